// Enumerations and forward declarations shared by the kernel's fillet classes. Values that
// the kernel's interface fixes are marked so; the others are the stand-in's own.
#pragma once
#include <cstdint>

// The state of a fillet element. Fixed: 1 processed.
enum QkFilStatus : int32_t {
  QK_FIL_STATUS_NONE = 0,
  QK_FIL_STATUS_PROCESSED = 1,
  QK_FIL_STATUS_FAILED = 2,
};

// What a fillet vertex stands for.
enum QkFilletVertexType : int32_t {
  QK_FILLET_VERTEX_NONE = 0,
  QK_FILLET_VERTEX_RAIL_END = 1,
  QK_FILLET_VERTEX_CORNER = 2,
};

// What a fillet edge stands for.
enum QkFilletEdgeType : int32_t {
  QK_FILLET_EDGE_NONE = 0,
  QK_FILLET_EDGE_RAIL = 1,
  QK_FILLET_EDGE_CROSS_SECTION = 2,
  QK_FILLET_EDGE_CORNER = 3,
};

// The kind of surface a fillet geometry record holds.
enum QkFilletGeomType : int32_t {
  QK_FILLET_GEOM_NONE = 0,
  QK_FILLET_GEOM_SURFACE = 1,
  QK_FILLET_GEOM_CORNER = 2,
};

// The kinds of corner. Fixed: every value listed; there is no 11.
enum QkFilletCornerType : int32_t {
  QK_FILLET_OPEN_CORNER = 1,
  QK_FILLET_DEGENERATE_CORNER = 2,
  QK_FILLET_1X1_CORNER = 3,
  QK_FILLET_2X2_CORNER = 4,
  QK_FILLET_3X2_CORNER = 5,
  QK_FILLET_3X2_MIXED_CONVEXITY_CORNER = 6,
  QK_FILLET_4X2_CORNER = 7,
  QK_FILLET_4X3_CORNER = 8,
  QK_FILLET_NX1_CLOSED_CORNER = 9,
  QK_FILLET_NX1_CORNER = 10,
  QK_FILLET_CONVEX_NXN_CORNER = 12,
  QK_FILLET_CONCAVE_NXN_CORNER = 13,
};

// The kinds of fillet solver. Fixed: every value listed; there are no 3, 4 and 5.
enum QkFilletSolverType : int32_t {
  QK_CONSTANT_RADIUS_FS = 1,
  QK_VARIABLE_RADIUS_FS = 2,
  QK_VARIABLE_RADIUS_SURFACE_SURFACE_FS = 6,
  QK_CONSTANT_DISTANCE_FS = 7,
  QK_CURVE_BASED_FS = 8,
  QK_CONSTANT_RADIUS_ASSISTED_FS = 9,
  QK_VARIABLE_RADIUS_SPINE_FS = 10,
};

// The kinds of fillet surface generator. Fixed: every value listed.
enum QkFilletSurfaceGeneratorType : int32_t {
  QK_FILLET_SURFACE_GENERATOR = 0,
  QK_LINEAR_CROSS_SECTION_FSG = 1,
  QK_CIRCULAR_CROSS_SECTION_FSG = 2,
  QK_BLEND_CURVE_CROSS_SECTION_FSG = 3,
};

// How a self-intersection handler resolves fillets that run into each other. Fixed: every
// value listed.
enum QkHandlingAlgorithmType : int32_t {
  QK_MAKE_CURVE_BLEND = 1,
  QK_MAKE_SURFACE_BLEND = 2,
};

// How a fillet surface is trimmed at its ends.
enum QkBoundaryTrimmingType : int32_t {
  QK_BOUNDARY_TRIMMING_NONE = 0,
  QK_BOUNDARY_TRIMMING_BOTH = 1,
};

class QkFilletBrep;
class QkFilletCorner;
class QkFilletEdge;
class QkFilletEdgeuse;
class QkFilletExecutive;
class QkFilletGeom;
class QkFilletLaw;
class QkFilletSolver;
class QkFilletSurfaceGenerator;
class QkFilletVertex;
class QkFilletVertexuse;
class QkSelfIntersectionHandler;
