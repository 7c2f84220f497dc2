// Surface definitions: plane, sphere, torus, cone and the surface given by a spline subtype, on
// their root. They are the geometric content of surface records and of nested surfaces inside
// subtypes.
//
// Field order in the text: a definition's own fields, then the u and v ranges that the surface
// root holds (from version 106): each definition's Read and Write call the root's last. The
// fields are public data members; the conversion reads the ranges through a root pointer.
#pragma once
#include <cstdint>

#include "ZvSatCurveDefs.h"

// Root of the surface definitions: the u and v ranges, from version 106. Never created on its
// own.
class ZvSatSurfaceBase {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatSurfaceBase, kZvSatTagSurfaceBase, "lower-surface-base")
  ZvSatSurfaceBase() = default;
  ZvSatSurfaceBase(const ZvSatSurfaceBase&) = default;
  ZvSatSurfaceBase& operator=(const ZvSatSurfaceBase&) = default;
  virtual ~ZvSatSurfaceBase() = default;

  ZvSatInterval uRange;  // from version 106; both ends unbounded after construction
  ZvSatInterval vRange;  // from version 106; both ends unbounded after construction
};

// "plane". Refused below version 103 (1001 after the normal).
class ZvSatSurfacePlane : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfacePlane, ZvSatSurfaceBase)

  ZvSatPosition rootPoint;
  ZvSatUnitVector normal;
  ZvSatVector uDirection;  // its length is the u scale; zero: no parameterisation of its own
  bool reverseV = false;   // "forward_v" / "reverse_v"
};

// "sphere". A negative radius marks a sphere whose normal points inwards.
class ZvSatSurfaceSphere : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceSphere, ZvSatSurfaceBase)

  ZvSatPosition centre;
  double radius = 0.0;
  // From version 103. A sphere read below 103 takes the x axis as origin direction and the z
  // axis as pole direction, so that it can be written at any later version.
  ZvSatUnitVector uvOrigin{1.0, 0.0, 0.0};
  ZvSatUnitVector poleDirection{0.0, 0.0, 1.0};
  bool reverseV = false;  // "forward_v" / "reverse_v", from version 103
};

// "torus". Radii are kept with their signs.
class ZvSatSurfaceTorus : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceTorus, ZvSatSurfaceBase)

  ZvSatPosition centre;
  ZvSatUnitVector normal;  // the axis
  double majorRadius = 0.0;
  double minorRadius = 0.0;
  // From version 103. A torus read below 103 takes a unit direction perpendicular to its
  // axis, so that it can be written at any later version.
  ZvSatUnitVector uvOrigin{1.0, 0.0, 0.0};
  bool reverseV = false;  // "forward_v" / "reverse_v", from version 103
};

// "cone": a cone or cylinder over a base ellipse held by value (written without its word).
class ZvSatSurfaceCone : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceCone, ZvSatSurfaceBase)

  ZvSatCurveEllipse base;
  double sineAngle = 0.0;    // sine of the half angle; 0 makes a cylinder
  double cosineAngle = 1.0;  // cosine of the half angle
  double uScale = 1.0;       // from version 400; below it reading sets 1.0
  bool reversed = false;     // "forward" / "reversed", from version 103
};

// "spline": a surface given by a subtype, which the file's subtype table owns.
class ZvSatSurfaceSpline : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceSpline, ZvSatSurfaceBase)

  bool reversed = false;            // "forward" / "reversed": reverses the normal
  ZvSatSubtype* subtype = nullptr;  // shared, not owned
};
