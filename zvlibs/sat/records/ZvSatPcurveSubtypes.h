// Parameter-curve subtypes: the subtype of a pcurve definition. "exppc" keeps the curve in the
// parameter space of a surface as a two-dimensional B-spline; "imppc" names one of the two
// parameter-space curves of an intcurve subtype. The fields are public data members.
#pragma once
#include "ZvCommon.h"
#include "ZvSatBSpline.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatRecord.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvStdAutoPtr.h"

// "par_cur_abstract_base": the base of the family; no fields.
class ZvSatSubtypeParcur : public ZvSatSubtype {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeParcur, ZvSatSubtype, kZvSatTagSubtypeParcur,
                                "par_cur_abstract_base")
};

// "exppc": an explicit parameter-space curve and the surface it lies on.
class ZvSatSubtypeExpParcur : public ZvSatSubtypeParcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeExpParcur, ZvSatSubtypeParcur,
                                kZvSatTagSubtypeExpParcur, "exppc")

  ZvStdAutoPtr<ZvSatBSplineCurve> m_curve;  // dimension 2
  double m_fitTolerance = 0.0;
  double m_extraReal = 0.0;                 // from version 1100, not Keelform
  ZvSatSurfaceBase* m_surface = nullptr;    // owned
  // The word after "none" where the curve's place held "none" (see ZvSatSubtypeIntcur).
  ZvStdString m_curveNone;
};

// "imppc": one of the parameter-space curves of an intcurve subtype, which the file's subtype
// table owns and which may be shared.
class ZvSatSubtypeImpParcur : public ZvSatSubtypeParcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeImpParcur, ZvSatSubtypeParcur,
                                kZvSatTagSubtypeImpParcur, "imppc")

  ZvSatCurveIntcurve m_intcurve;
  bool m_surfaceChoice = false;  // "surf2" / "surf1": true for surface 1 and pcurve 1
};
