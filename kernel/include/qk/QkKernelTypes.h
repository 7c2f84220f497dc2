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
//
// Selector values and rules of the curve and surface members, as the stand-in answers them:
//
//   what                          value                 meaning
//   ----------------------------  --------------------  -----------------------------------------
//   records (B-spline classes)    IsNurbBorrowed() 0    every record is copied in; the object owns
//                                                       its copy (GetGwNurbPointer), which callers
//                                                       may edit in place: heavy members check it
//                                                       again on every use
//   load from a record            mode 3                a copy of the record (other modes 1001)
//   natural interval / domain     the record's          only EditParameterization and
//                                                       Reparameterize remap them
//   side flag (curves, surfaces)  1 / 2                 the limit from below / above a knot
//   curve Evaluate                values[k]             the k-th derivative, k = 0 .. n
//   surface Evaluate              (nu, nv) <= (1, 1)    values[0] the point; one asked derivative
//                                                       in values[1]; both: dv in values[1], du in
//                                                       values[2], the mixed one in values[3]
//                                                       unless noMixed
//   EvaluateNormal                unit du x dv          at a pole, the limit from inside
//   CalculateContinuities         1 / 2 / 3 / 4         gap / tangent break above 1e-6 rad /
//                                                       G1 or C1 / C2 or better (QkContinuityType);
//                                                       exact circles, cylinders, spheres, tori: >= 3
//   IsClosed                      1e-9 of the size      curves: the interval's end points; surfaces:
//                                                       the domain's boundary iso-curves
//   IsSingularity                 1                     uv on a side of the domain that collapses
//   PassesValidityCheck           kind 1 (geometry)     0 with the failed kind for a record that
//                                                       breaks: degree 1 .. 25, at least degree + 1
//                                                       poles, finite non-decreasing clamped knots,
//                                                       inner multiplicity <= degree, finite poles,
//                                                       positive weights
//   Trim                          interval              clipped to the natural interval; a reversed
//                                                       pair swapped; the empty interval
//                                                       [1e20, -1e20] keeps the whole curve (1000);
//                                                       a zero-length one is 1001, curve unchanged
//   Transform                     3 x 4 or 4 x 4        p' = O + X sx x + Y sy y + Z sz z (affine;
//                                                       1007 for projective, singular, not finite);
//                                                       parameters kept, so a negative determinant
//                                                       turns du x dv against the mapped normal;
//                                                       after a map that is not a similarity an
//                                                       exact class still evaluates but GetCanonical
//                                                       answers 1001; an offset surface answers 1001
//                                                       and stays unchanged
//   Copy                          deep                  the same class, a record of its own
//   point solves (operation)      3                     closest points
//   point solves (requested)      1 / 0                 every global minimum within tolerance of
//                                                       the best, best first, ties by u then v /
//                                                       the best only; none is a miss, 1000
//   solution type                 1 / 3                 a point / an overlap (two ends)
//   solution end values           0-1, 2-4, 5           the parameters (t; u and v; for two
//                                                       curves value 0 on the first, 1 on the
//                                                       second), the point, the distance
//   failures                      1001 / 1002 / 1007    failed or not built (with a trace text) /
//                                                       out of memory / invalid input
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

// Where a point lies against a face or curve. The curve classification (QkCurveClass) answers
// 100 for outside the face (or not classified), 101 inside, 103 on an edge, 104 at a vertex.
enum QkPointClassType : int32_t {
  QK_POINT_UNCLASSIFIED = 100,
  QK_POINT_INSIDE = 101,
  QK_POINT_OUTSIDE = 102,
  QK_POINT_ON_BOUNDARY = 103,
  QK_POINT_AT_VERTEX = 104,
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
