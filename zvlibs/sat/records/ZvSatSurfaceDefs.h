// Surface definitions: plane, sphere, torus, cone and the surface given by a spline subtype.
// They are the geometric content of surface records and of nested surfaces inside subtypes.
//
// Field order in the text: a definition's own fields, then the u and v ranges of the surface
// root (from version 106). The fields are public data members.
#pragma once
#include <cstdint>

#include "ZvSatCurveDefs.h"

// "plane". Refused below version 103 (1001 after the normal).
class ZvSatSurfacePlane : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfacePlane, ZvSatSurfaceBase)

  ZvSatPosition rootPoint;
  ZvSatUnitVector normal;
  ZvSatVector uDirection;  // its length is the u scale; zero: no parameterisation of its own
  bool reverseV = false;   // "forward_v" / "reverse_v"
  ZvSatInterval uRange;    // from version 106
  ZvSatInterval vRange;    // from version 106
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
  ZvSatInterval uRange;   // from version 106
  ZvSatInterval vRange;   // from version 106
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
  ZvSatInterval uRange;   // from version 106
  ZvSatInterval vRange;   // from version 106
};

// "cone": a cone or cylinder over a base ellipse held by value (written without its word).
class ZvSatSurfaceCone : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceCone, ZvSatSurfaceBase)

  ZvSatCurveEllipse base;
  double sineAngle = 0.0;    // sine of the half angle; 0 makes a cylinder
  double cosineAngle = 1.0;  // cosine of the half angle
  double uScale = 1.0;       // from version 400; below it reading sets 1.0
  bool reversed = false;     // "forward" / "reversed", from version 103
  ZvSatInterval uRange;      // from version 106
  ZvSatInterval vRange;      // from version 106
};

// "spline": a surface given by a subtype, which the file's subtype table owns.
class ZvSatSurfaceSpline : public ZvSatSurfaceBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatSurfaceSpline, ZvSatSurfaceBase)

  bool reversed = false;            // "forward" / "reversed": reverses the normal
  ZvSatSubtype* subtype = nullptr;  // shared, not owned
  ZvSatInterval uRange;             // from version 106
  ZvSatInterval vRange;             // from version 106
};
