// Enumerations and forward declarations shared by the kernel's class headers.
//
// How these headers are written (decisions of the kernel interface layer):
// - Virtual operations are declared in the slot order the kernel's interface gives; memory
//   layouts follow it where a member's width is known, but no code relies on a layout.
// - The kernel's 32-bit `long` and `unsigned long` are `int32_t` and `uint32_t`. Result codes
//   are `int32_t` (1000 success); predicates answer `int` (0 or 1).
// - Every `Qk` class is exported from the solids library Varnex_TrovixPP_Fenn; callers test
//   classes with `IsKindOf` only (no RTTI across the boundary).
// - Members that are the kernel's own are defined in kernel/solids. Those the stand-in does not
//   build yet are marked "stub: later" (the stand-in is to build them) or "stub: none" (no
//   caller needs them); kernel/solids/QkStubTable.cpp, generated from these marks, defines them:
//   each reports 1001 with "not built yet in the kernel stand-in" or "not supported by the
//   kernel stand-in" and answers 1001, null, 0 or false, leaving its outputs untouched.
#pragma once
#include <cstdint>

// Parameter direction of a surface.
enum QkSurfParamType : int32_t {
  QK_U_PARAM = 0,
  QK_V_PARAM = 1,
};

// Orientation of a use against the element it uses: 1 with it, 2 against it.
enum QkOrTy : int32_t {
  QK_OR_UNKNOWN = 0,
  QK_OR_SAME = 1,
  QK_OR_OPPOSITE = 2,
};

// What happens to an attribute when the kernel copies, splits or merges the objects carrying
// it: 0 copied on copy and split (the survivor's kept on merge), 1 never copied, 2 copied on
// copy only.
enum QkAttributeBehaviorType : int32_t {
  QK_ATTRIBUTE_COPY_AND_SPLIT = 0,
  QK_ATTRIBUTE_NO_COPY = 1,
  QK_ATTRIBUTE_COPY_ONLY = 2,
};

// Attribute identifiers the kernel itself gives meaning to.
enum : uint32_t {
  QK_COLOR_ATTRIBUTE_ID = 100,  // a QkVector3dAttribute: red, green, blue, each 0 to 1
  QK_TAG_ATTRIBUTE_ID = 106,    // the default identifier of QkTagAttribute
};

// Kinds of validity check of curves and surfaces.
enum QkValidityCheckType : int32_t {
  QK_VALIDITY_NONE = 0,
  QK_VALIDITY_GEOMETRY = 1,
  QK_VALIDITY_CONTINUITY = 2,
  QK_VALIDITY_SELF_INTERSECTION = 3,
};

// Form of a B-spline surface.
enum QkBSplineSurfaceForm : int32_t {
  QK_SURFACE_FORM_UNSPECIFIED = 0,
  QK_SURFACE_FORM_PLANE = 1,
};

// Where a point lies against a face or curve (100: not classified).
enum QkPointClassType : int32_t {
  QK_POINT_UNCLASSIFIED = 100,
  QK_POINT_INSIDE = 101,
  QK_POINT_OUTSIDE = 102,
  QK_POINT_ON_BOUNDARY = 103,
};

// Continuity of a curve or surface at a knot, and the least over all its knots (what
// CalculateContinuities answers; geometric, so that exact circles, cylinders, spheres and tori,
// whose rational sectors meet with G1 and C1 joins, answer at least 3):
//   1 a gap (the pieces do not meet within 1e-9 of the size), 2 a tangent break above 1e-6 rad,
//   3 tangent-continuous (G1 or C1), 4 curvature-continuous (C2 or better).
enum QkContinuityType : int32_t {
  QK_CONTINUITY_GAP = 1,
  QK_CONTINUITY_C0 = 2,
  QK_CONTINUITY_G1 = 3,
  QK_CONTINUITY_C2 = 4,
};

// Records of the NURBS library Varnex_Gexa_Fenn that the kernel's interface names.
struct curve;
struct surface;
struct point;
struct stacks;

// Kernel classes that the headers of this layer name by pointer or reference only; the
// kernel's periphery headers define them.
class QkTree;
class QkMesh;
class QkDisplayParameters;
class QkUVWProjector;
