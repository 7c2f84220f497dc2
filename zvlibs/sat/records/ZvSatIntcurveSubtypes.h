// Intcurve subtypes: the procedural curves of a SAT file (exact splines, offsets, surface
// intersections, spring curves, curves on surfaces, projections, law curves). Every one carries
// the base fields of "int_cur" (approximating B-spline, defining surfaces with the curve's
// images in their parameter spaces, range, discontinuities) and then fields of its own. The
// fields are public data members.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatBSpline.h"
#include "ZvSatLaw.h"
#include "ZvSatRecord.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatValues.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The subtype protocol of one class below `Base`. Copies are deep and go through MakeCopy and
// CopyTo; the copy constructor and assignment are withheld since the classes own members.
#define ZV_SAT_CURVE_SUBTYPE_PROTOCOL(Class, Base, Tag, Word)                         \
 public:                                                                        \
  Class() = default;                                                            \
  Class(const Class&) = delete;                                                 \
  Class& operator=(const Class&) = delete;                                      \
  ~Class() override;                                                            \
  ZvSatTypeTag GetType() const override { return Tag; }                         \
  const char* GetTypeName() const override { return ZvSatSubtypeWord(*this, Tag, Word); } \
  ZvResultCode Create(ZvSatSubtype*& out) const override;                       \
  ZvResultCode MakeCopy(ZvSatSubtype*& out) const override;                     \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override {                   \
    return tag == Tag || Base::CanSafelyCastToType(tag);                        \
  }                                                                             \
  ZvResultCode Read(ZvSatAbstractInput& input) override;                        \
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;               \
  /* Copies every field into a default-constructed target; nothing is shared */ \
  /* but the subtypes that nested definitions refer to. */                      \
  ZvResultCode CopyTo(Class* target) const;                                     \
  /* Subtypes are never records of the table: always null. */                   \
  static const Class* Get(const ZvSatFile& file, int index);

// "int_cur": the base of the family.
//
// Form rule: from version 500 a form word comes first. "full" gives the full curve and its fit
// tolerance; "summary" the summary curve, its tolerance and a second form word; any other word
// a form interval and a second form word. Below 500 there is no word and the full curve is
// always present. A subtype read below 500 (empty word) is written from 500 with "full".
class ZvSatSubtypeIntcur : public ZvSatSubtype {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeIntcur, ZvSatSubtype, kZvSatTagSubtypeIntcur, "int_cur")

  // True when the full curve is the curve: version below 500 or form word "full" (an empty
  // word counts as the full form).
  bool HasFullForm(unsigned int version) const;

  ZvStdString m_formWord;                           // from version 500
  ZvStdAutoPtr<ZvSatBSplineCurve> m_fullCurve;       // model space
  double m_fullTolerance = 0.0;
  ZvStdAutoPtr<ZvSatBSplineCurve> m_summaryCurve;    // form word "summary"
  double m_summaryTolerance = 0.0;
  ZvSatInterval m_formInterval;                     // any other form word
  ZvStdString m_secondFormWord;                     // with the summary and the interval
  ZvSatSurfaceBase* m_surface1 = nullptr;           // owned
  ZvSatSurfaceBase* m_surface2 = nullptr;           // owned
  ZvStdAutoPtr<ZvSatBSplineCurve> m_pcurve1;         // parameter space of surface 1
  ZvStdAutoPtr<ZvSatBSplineCurve> m_pcurve2;         // parameter space of surface 2
  double m_extraReal1 = 0.0;                        // from 1100, not Keelform
  double m_extraReal2 = 0.0;                        // from 1100, not Keelform
  ZvSatInterval m_range;                            // from 107
  ZvSatDiscontinuityInfo m_discontinuities;         // from 300
  double m_extraReal3 = 0.0;                        // from 1200, not Keelform; long forms
  ZvStdAutoPtr<ZvSatBSplineCurve> m_pcurve3;         // from 1200, not Keelform
  // The word after "none" where a block place held "none" instead of a block (empty for
  // "nullbs" or a block): the place is written back as it stood.
  ZvStdString m_fullCurveNone;
  ZvStdString m_pcurve1None;
  ZvStdString m_pcurve2None;
  ZvStdString m_pcurve3None;
};

// "exactcur": an exact spline curve.
class ZvSatSubtypeExactcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeExactcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeExactcur,
                          "exactcur")

  ZvSatInterval m_exactRange;  // above version 200
};

// "offsetintcur": an offset of a base curve.
class ZvSatSubtypeOffsetIntcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeOffsetIntcur, ZvSatSubtypeIntcur,
                          kZvSatTagSubtypeOffsetIntcur, "offsetintcur")

  ZvSatCurveBase* m_baseCurve = nullptr;  // owned
  double m_firstReal = 0.0;
  double m_secondReal = 0.0;
  ZvSatVector m_vector;
  ZvSatLaw m_firstLaw;     // from version 400
  ZvSatLaw m_secondLaw;    // from version 400
  double m_thirdReal = 0.0;   // below 400, in place of the first law
  double m_fourthReal = 0.0;  // below 400, in place of the second law
};

// "surfintcur": an intersection of two surfaces.
class ZvSatSubtypeIntintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeIntintcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeIntintcur,
                          "surfintcur")
};

// "blndsprngcur": a spring curve of a blend.
class ZvSatSubtypeSpringintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeSpringintcur, ZvSatSubtypeIntcur,
                          kZvSatTagSubtypeSpringintcur, "blndsprngcur")

  bool m_side = false;  // "left" / "right"
};

// "parcur": a curve given in the parameter space of one of its surfaces. Its long form
// "par_int_cur" ends with a second logical after the surface choice ("... 0 surf1 F }").
class ZvSatSubtypeParintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeParintcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeParintcur,
                          "parcur")

  bool m_surfaceChoice = false;  // "surf2" / "surf1", from version 105
  bool m_secondLogical = false;  // "F" / "T", in the long form
};

// "bldcur".
class ZvSatSubtypeBlendintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeBlendintcur, ZvSatSubtypeIntcur,
                          kZvSatTagSubtypeBlendintcur, "bldcur")

  bool m_surfaceChoice = false;  // "surf2" / "surf1", from version 105
};

// "surfcur": a curve on a surface.
class ZvSatSubtypeSurfintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeSurfintcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeSurfintcur,
                          "surfcur")

  bool m_surfaceChoice = false;  // "surf2" / "surf1", from version 105
  bool m_secondLogical = false;  // "F" / "T", from version 1500
};

// "offintcur".
class ZvSatSubtypeOffintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeOffintcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeOffintcur,
                          "offintcur")

  double m_firstReal = 0.0;
  double m_secondReal = 0.0;
};

// "projcur": a projection of a curve.
class ZvSatSubtypeProjcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeProjcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeProjcur,
                          "projcur")

  ZvSatCurveBase* m_curve = nullptr;  // owned
  ZvSatInterval m_rangeInterval;
  bool m_surfaceChoice = false;       // "surf2" / "surf1"
};

// "lawintcur": a curve given by laws.
class ZvSatSubtypeLawintcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeLawintcur, ZvSatSubtypeIntcur, kZvSatTagSubtypeLawintcur,
                          "lawintcur")

  double m_firstReal = 0.0;   // below version 500
  double m_secondReal = 0.0;  // below version 500
  ZvSatLaw m_law;
  int32_t m_lawCount = 0;     // the length of m_laws
  ZvStdVector<ZvSatLawWrapper> m_laws;  // each law owned
};

// "offsurfintcur": an offset of a curve on a surface.
class ZvSatSubtypeOffSurfIntcur : public ZvSatSubtypeIntcur {
  ZV_SAT_CURVE_SUBTYPE_PROTOCOL(ZvSatSubtypeOffSurfIntcur, ZvSatSubtypeIntcur,
                          kZvSatTagSubtypeOffSurfIntcur, "offsurfintcur")

  ZvSatInterval m_firstInterval;
  ZvSatInterval m_secondInterval;
  ZvSatCurveBase* m_baseCurve = nullptr;  // owned
  ZvSatInterval m_thirdInterval;
  double m_offsetDistance = 0.0;
  double m_secondReal = 0.0;
  double m_thirdReal = 0.0;
};
