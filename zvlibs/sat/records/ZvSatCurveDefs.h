// Curve definitions (straight line, ellipse, curve given by a subtype, degenerate curve) on their
// root, and the definition of a parameter-space curve. They are the geometric content of curve
// and pcurve records and of nested curves inside subtypes; they carry no index and no record
// pointers.
//
// Field order in the text: a definition's own fields, then the parameter range that the curve
// root holds (from version 106): each definition's Read and Write call the root's last. The
// fields are public data members; the conversion reads the range through a root pointer.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatClassProtocol.h"
#include "ZvSatRecord.h"
#include "ZvSatValues.h"

// Root of the curve definitions: the parameter range, from version 106. Never created on its own.
class ZvSatCurveBase {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatCurveBase, kZvSatTagCurveBase, "lower-curve-base")
  ZvSatCurveBase() = default;
  ZvSatCurveBase(const ZvSatCurveBase&) = default;
  ZvSatCurveBase& operator=(const ZvSatCurveBase&) = default;
  virtual ~ZvSatCurveBase() = default;

  ZvSatInterval range;  // from version 106; both ends unbounded after construction
};

// The definition of a parameter-space curve ("lower-pcurve"), the root of its family and its
// only class: the by-value content of a pcurve record of form 0. No type word is ever read or
// written for it.
class ZvSatPcurveBase {
  ZV_SAT_DEFINITION_ROOT_PROTOCOL(ZvSatPcurveBase, kZvSatTagPcurveBase, "lower-pcurve")
  ZvSatPcurveBase() = default;
  ZvSatPcurveBase(const ZvSatPcurveBase&) = default;
  ZvSatPcurveBase& operator=(const ZvSatPcurveBase&) = default;
  virtual ~ZvSatPcurveBase() = default;

  bool reversed = false;            // "forward" / "reversed"
  ZvSatSubtype* subtype = nullptr;  // "exppc" or "imppc"; shared, not owned
  double firstReal = 0.0;           // from version 105
  double secondReal = 0.0;          // from version 105
};

// The protocol of one definition class over its family root.
#define ZV_SAT_LOWER_DEFINITION_PROTOCOL(Class, Root)                      \
  ZV_SAT_CLASS_PROTOCOL(Class, Root)                                       \
  /* Definitions are never records of the table: always null. */          \
  static const Class* Get(const ZvSatFile& file, int index);

// "straight": a line through a root point along a direction (a plain vector, not normalised).
class ZvSatCurveStraight : public ZvSatCurveBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatCurveStraight, ZvSatCurveBase)

  ZvSatPosition rootPoint;
  ZvSatVector direction;
};

// "ellipse": an ellipse or circle.
class ZvSatCurveEllipse : public ZvSatCurveBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatCurveEllipse, ZvSatCurveBase)

  ZvSatPosition centre;
  ZvSatUnitVector normal;  // normal of the ellipse's plane
  ZvSatVector majorAxis;   // its length is the major radius
  double radiusRatio = 0.0;  // minor radius / major radius
};

// "intcurve": a curve given by a subtype, which the file's subtype table owns.
class ZvSatCurveIntcurve : public ZvSatCurveBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatCurveIntcurve, ZvSatCurveBase)

  bool reversed = false;  // "forward" / "reversed": runs against the subtype's direction
  ZvSatSubtype* subtype = nullptr;  // shared, not owned
};

// "degenerate_curve": a curve collapsed to a point.
class ZvSatCurveDegenerate : public ZvSatCurveBase {
  ZV_SAT_LOWER_DEFINITION_PROTOCOL(ZvSatCurveDegenerate, ZvSatCurveBase)

  ZvSatPosition point;
};
