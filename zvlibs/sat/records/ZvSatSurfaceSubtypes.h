// Spline-surface subtypes: how a spline surface is defined. The approximation block "spl_sur"
// (an approximating B-spline surface in full, summary or range form) is a subtype of its own and
// the member that nearly every other surface subtype carries. The procedural forms: exact,
// revolved, offset, ruled, sum, tube, swept, net, pipe and skin surfaces; blends rolling between
// two supports and vertex blends closed by a list of boundaries; taper surfaces and law
// surfaces.
//
// The fields are public data members; lists whose length the text gives before the items hold
// exactly the items read, so their lengths are the counts written. Copies are deep and go
// through MakeCopy and CopyTo; copy construction and assignment are withheld (a copy can fail).
// Nested subtypes are not involved: nothing here points to a shared subtype or a record.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatBSpline.h"
#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvSatLaw.h"
#include "ZvSatRecord.h"
#include "ZvSatValues.h"
#include "ZvShieldedPointerVector.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

#define ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(Class)                                   \
 public:                                                                         \
  Class() = default;                                                             \
  Class(const Class&) = delete;                                                  \
  Class& operator=(const Class&) = delete;                                       \
  ~Class() override;                                                             \
  ZvSatTypeTag GetType() const override;                                         \
  const char* GetTypeName() const override;                                      \
  ZvResultCode Create(ZvSatSubtype*& out) const override;                        \
  ZvResultCode MakeCopy(ZvSatSubtype*& out) const override;                      \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override;                     \
  ZvResultCode Read(ZvSatAbstractInput& input) override;                         \
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;                \
  /* Copies every field into the target, base fields first; nothing is shared. */ \
  ZvResultCode CopyTo(Class* target) const;                                      \
  /* Subtypes are never records of the table: always null. */                    \
  static const Class* Get(const ZvSatFile& file, int index);

// ---- The approximation block ------------------------------------------------------------------

// "spl_sur". From version 500 a form word comes first: "full" gives the approximating B-spline
// surface and its fit tolerance; "summary" the summary surface, its tolerance and four
// closure and singularity words; any other word the u and v ranges and the four words. Below
// 500 there is no word and the block is always in the full form. A block read below 500 keeps
// an empty form word and is written from 500 with "full", so that its surface is kept.
class ZvSatSubtypeSplsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSplsur)

  enum Form { kFullForm, kSummaryForm, kRangeForm };
  // The form of the block in a stream of the version: the full form below 500 and for the
  // word "full" or an empty word.
  Form GetForm(unsigned int version) const;

  ZvStdString m_formWord;                         // from version 500
  ZvSatBSplineSurface* m_fullSurface = nullptr;   // full form; owned, may be null ("nullbs")
  double m_fullTolerance = 0.0;                   // full form, from version 103
  ZvSatSummaryBSplineSurface m_summary;           // summary form
  double m_summaryTolerance = 0.0;                // summary form
  ZvSatInterval m_uRange;                         // range form
  ZvSatInterval m_vRange;                         // range form
  ZvStdString m_uClosure;                         // summary and range forms
  ZvStdString m_vClosure;
  ZvStdString m_uSingularity;
  ZvStdString m_vSingularity;
  ZvSatDiscontinuityInfo m_uDiscontinuities;      // from version 300
  ZvSatDiscontinuityInfo m_vDiscontinuities;      // from version 300
};

// ---- Exact, revolved, offset, ruled, sum and tube surfaces ------------------------------------

// "exactsur": the block, then from version 201 the exact u and v ranges.
class ZvSatSubtypeExactsur : public ZvSatSubtypeSplsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeExactsur)

  ZvSatInterval m_exactURange;
  ZvSatInterval m_exactVRange;
};

// "tubesur": the block, then a real and a curve.
class ZvSatSubtypeTubesur : public ZvSatSubtypeSplsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeTubesur)

  double m_tubeReal = 0.0;
  ZvSatCurveBase* m_tubeCurve = nullptr;  // owned, may be null
};

// "rotsur": a profile revolved about an axis. From version 500 the block, below 500 the ranges
// and (from 300) the discontinuities.
class ZvSatSubtypeRotsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeRotsur)

  ZvSatCurveBase* m_profile = nullptr;  // owned, may be null
  ZvSatPosition m_axisPoint;
  ZvSatVector m_axisDirection;
  ZvSatSubtypeSplsur m_approximation;   // from version 500
  ZvSatInterval m_uRange;               // below 500: profile parameter range
  ZvSatInterval m_vRange;               // below 500: rotation angle range
  ZvSatDiscontinuityInfo m_uDiscontinuities;  // 300 to 499
  ZvSatDiscontinuityInfo m_vDiscontinuities;  // 300 to 499
};

// "offsur": a base surface offset by a distance.
class ZvSatSubtypeOffsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeOffsur)

  ZvSatSurfaceBase* m_baseSurface = nullptr;  // owned, may be null
  double m_distance = 0.0;
  double m_reals[4] = {0.0, 0.0, 0.0, 0.0};   // below 500
  bool m_baseReversed = false;                // "forward" / "reversed"
  bool m_secondSense = false;                 // from 202: "forward" / "reversed"
  ZvSatSubtypeSplsur m_approximation;         // from 500
  ZvStdString m_trailingWord;                 // from 1300, not in Keelform files
};

// "rulesur": the surface ruled between two curves.
class ZvSatSubtypeRulesur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeRulesur)

  ZvSatCurveBase* m_curve1 = nullptr;  // owned, may be null
  ZvSatCurveBase* m_curve2 = nullptr;  // owned, may be null
  ZvSatSubtypeSplsur m_approximation;
};

// "sumsur": the sum surface of two curves. From version 500 the block, below 500 the ranges and
// (from 300) the discontinuities.
class ZvSatSubtypeSumsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSumsur)

  ZvSatCurveBase* m_curve1 = nullptr;  // owned, may be null; along u
  ZvSatCurveBase* m_curve2 = nullptr;  // owned, may be null; along v
  ZvSatPosition m_point;
  ZvSatSubtypeSplsur m_approximation;         // from 500
  ZvSatInterval m_uRange;                     // below 500
  ZvSatInterval m_vRange;                     // below 500
  ZvSatDiscontinuityInfo m_uDiscontinuities;  // 300 to 499
  ZvSatDiscontinuityInfo m_vDiscontinuities;  // 300 to 499
};

// ---- Swept, net, pipe and skin surfaces -------------------------------------------------------

// "sweepsur": a profile swept along a path.
//
// Its long form "sweep_sur", which files of current programs write, has a body of its own, read
// and written at every version and Keelform flag (the fields below marked "long form"; the others
// are those of "sweepsur" and serve both where both have them), in token order:
//   leading word ("on_xy"), an integer, the profile curve and its range, a planarity word
//   ("is_planar"), the profile's start point and plane normal, the frame (origin and three axes),
//   the first law, the path range, the sweep vector, an integer and a word ("1 no_z"), the path
//   curve, its range and start parameter, a scale word ("has_scale"), the second and third laws,
//   a twist word ("no_twist_periodic"), the approximation, and a closing logical ("F").
// The words are kept as read, the laws as their text; the approximation is the geometry.
class ZvSatSubtypeSweepsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSweepsur)

  ZvStdString m_leadingWord;             // from 1600, not in Keelform files; long form
  bool m_normal1 = false;                // "angled" / "normal"
  ZvSatCurveBase* m_profile = nullptr;   // owned, may be null
  ZvSatCurveBase* m_path = nullptr;      // owned, may be null
  bool m_normal2 = false;                // "angled" / "normal"
  ZvSatVector m_sweepVector;
  ZvSatPosition m_frameOrigin;
  ZvSatVector m_frameX;
  ZvSatVector m_frameY;
  ZvSatVector m_frameZ;
  double m_ranges[4] = {0.0, 0.0, 0.0, 0.0};  // below 500: profile start, end, path start, end
  double m_reals500[2] = {0.0, 0.0};          // from 500
  double m_reals[2] = {0.0, 0.0};
  ZvSatLaw m_laws[3];                         // from 400; long form
  ZvSatSubtypeSplsur m_approximation;         // both forms
  // Long form only.
  int32_t m_leadingInteger = 0;
  ZvSatInterval m_profileRange;
  ZvStdString m_planarWord;
  ZvSatPosition m_profileStart;
  ZvSatVector m_profileNormal;
  ZvSatInterval m_pathRange;
  int32_t m_pathInteger = 0;
  ZvStdString m_pathWord;
  ZvSatInterval m_pathCurveRange;
  double m_pathStart = 0.0;
  ZvStdString m_scaleWord;
  ZvStdString m_twistWord;
  bool m_closingLogical = false;              // "F" / "T"
};

// "netsur": a surface through two families of curves. The crossing pairs number the product of
// the two family sizes.
class ZvSatSubtypeNetsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeNetsur)

  ZvStdVector<double> m_parameters1;
  ZvShieldedPointerVector<ZvSatCurveBase> m_curves1;  // null entries allowed
  ZvStdVector<double> m_parameters2;
  ZvShieldedPointerVector<ZvSatCurveBase> m_curves2;  // null entries allowed
  ZvStdVector<double> m_crossing1;  // first real of each pair
  ZvStdVector<double> m_crossing2;  // second real of each pair
  ZvSatLaw m_laws[4];               // from 700
  ZvSatSubtypeSplsur m_approximation;
};

// "pipesur": a pipe around a spine curve; no approximation block.
class ZvSatSubtypePipesur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypePipesur)

  double m_radius = 0.0;  // signed
  ZvSatCurveBase* m_spine = nullptr;   // owned, may be null
  ZvSatCurveBase* m_second = nullptr;  // owned, may be null
  ZvSatInterval m_range;
  ZvSatDiscontinuityInfo m_uDiscontinuities;  // from 300
  ZvSatDiscontinuityInfo m_vDiscontinuities;  // from 300
};

// "skinsur": a surface skinned through a list of sections; every section list below holds one
// entry per section (the laws from version 400, the words from 600).
class ZvSatSubtypeSkinsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSkinsur)

  static constexpr uint32_t kRealsPerSection = 6;

  uint32_t GetSectionCount() const { return m_sectionCurves.Size(); }

  bool m_flag1 = false;  // from 202: "FALSE" / "TRUE"
  bool m_flag2 = false;  // from 202: "ISO" / "ARC"
  bool m_flag3 = false;  // from 202: "SKIN" / "PERPENDICULAR"
  // Per section: five reals before the curve and the sixth after the surface.
  ZvStdVector<double> m_sectionReals;
  ZvShieldedPointerVector<ZvSatCurveBase> m_sectionCurves;      // null entries allowed
  ZvStdVector<ZvSatVector> m_sectionVectors;
  ZvShieldedPointerVector<ZvSatSurfaceBase> m_sectionSurfaces;  // null entries allowed
  ZvStdVector<ZvSatLawWrapper> m_sectionLaws;                   // from 400; laws owned
  ZvStdVector<ZvStdString> m_sectionWords;                      // from 600
  ZvShieldedPointerVector<ZvSatCurveBase> m_extraCurves;        // from 400
  ZvSatSubtypeSplsur m_approximation;
};

// ---- Blends -----------------------------------------------------------------------------------

// "blendsur": a blend rolling along a spine between a left and a right support. The radius
// form word decides which radius holders and whether the cross-section follow.
class ZvSatSubtypeBlendsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeBlendsur)

  ZvSatBlendSupportBase* m_leftSupport = nullptr;   // owned
  ZvSatBlendSupportBase* m_rightSupport = nullptr;  // owned
  double m_leadingReals[2] = {0.0, 0.0};            // from 1500
  ZvSatCurveBase* m_spine = nullptr;                // owned, may be null
  ZvSatCurveBase* m_addedCurves[4] = {nullptr, nullptr, nullptr, nullptr};  // from 1500; owned
  double m_leftOffset = 0.0;
  double m_rightOffset = 0.0;
  ZvStdString m_radiusForm;  // "no_radius", "one_radius", "single_radius", "two_radii" ...
  ZvSatRadius m_leftRadius;   // one_radius, single_radius, two_radii
  ZvSatRadius m_rightRadius;  // two_radii
  ZvSatVarCrossSection m_crossSection;  // every form but no_radius
  ZvSatInterval m_interval1;  // below 500
  ZvSatInterval m_interval2;
  ZvSatInterval m_interval3;  // below 500
  int32_t m_int1 = 0;         // below 500
  int32_t m_int2 = 0;         // below 500
  ZvSatInterval m_interval4;  // from 201
  int32_t m_int3 = 0;         // from 201
  double m_fitTolerance = 0.0;  // from 201
  double m_trailingReal = 0.0;  // from 201
  bool m_flag = false;          // from 1500: "F" / "T"
  int32_t m_lastInt = 0;
  ZvSatSubtypeSplsur m_approximation;  // from 500, in place
};

// "rbblnsur": the rolling-ball blend; the fields of "blendsur".
class ZvSatSubtypeRollingBallBlendsur : public ZvSatSubtypeBlendsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeRollingBallBlendsur)
};

// "varblendsur": the fields of "blendsur", then a curve and two logicals.
class ZvSatSubtypeVarBlendsur : public ZvSatSubtypeBlendsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeVarBlendsur)

  ZvSatCurveBase* m_varCurve = nullptr;  // owned, may be null
  bool m_convex = false;                 // "concave" / "convex"
  bool m_envelope = false;               // "rb_snapshot" / "rb_envelope"
};

// "srfsrfblndsur": the fields of "varblendsur".
class ZvSatSubtypeSrfSrfVBlendsur : public ZvSatSubtypeVarBlendsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSrfSrfVBlendsur)
};

// "vertexblendsur": a patch closed by a counted list of boundaries.
class ZvSatSubtypeVertexBlendsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeVertexBlendsur)

  uint32_t GetBoundaryCount() const { return m_boundaries.Size(); }

  ZvShieldedPointerVector<ZvSatBoundaryGeomBase> m_boundaries;  // no null entries once read
  int32_t m_vertexInt = 0;
  double m_vertexReal = 0.0;
};

// "offsetvbsur": the fields of "vertexblendsur", then the offset.
class ZvSatSubtypeOffsetVertexBlendsur : public ZvSatSubtypeVertexBlendsur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeOffsetVertexBlendsur)

  double m_offset = 0.0;
};

// ---- Taper and law surfaces -------------------------------------------------------------------

// "tapersur": the fields of the taper family. Below 500 two ranges and an integer (and from 300
// the discontinuities); from 500 a parameter-space curve, a real and the block.
class ZvSatSubtypeTapersur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeTapersur)

  ZvSatSurfaceBase* m_baseSurface = nullptr;  // owned, may be null
  ZvSatCurveBase* m_taperCurve = nullptr;     // owned, may be null
  ZvSatInterval m_range1;                     // below 500
  ZvSatInterval m_range2;                     // below 500
  int32_t m_taperInt = 0;                     // below 500
  ZvSatBSplineCurve* m_pcurve = nullptr;      // from 500; owned, dimension 2, may be null
  double m_taperReal = 0.0;                   // from 500
  ZvSatSubtypeSplsur m_approximation;         // from 500
  ZvSatDiscontinuityInfo m_uDiscontinuities;  // 300 to 499
  ZvSatDiscontinuityInfo m_vDiscontinuities;  // 300 to 499
};

// "edgetapersur": the taper fields, then the draft direction.
class ZvSatSubtypeEdgeTapersur : public ZvSatSubtypeTapersur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeEdgeTapersur)

  ZvSatUnitVector m_draftDirection;
};

// "swepttapersur": the edge-taper fields, then the sine and cosine of the taper angle.
class ZvSatSubtypeSweptTapersur : public ZvSatSubtypeEdgeTapersur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeSweptTapersur)

  double m_angleSine = 0.0;
  double m_angleCosine = 0.0;
};

// "orthosur": the taper fields, then the forward flag.
class ZvSatSubtypeOrthosur : public ZvSatSubtypeTapersur {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeOrthosur)

  bool m_forward = false;  // "reversed" / "forward"
};

// "lawsur": a surface given by laws: below 500 four reals, then the main law, a counted list of
// further laws and the block.
class ZvSatSubtypeLawsur : public ZvSatSubtype {
  ZV_SAT_SURFACE_SUBTYPE_PROTOCOL(ZvSatSubtypeLawsur)

  double m_reals[4] = {0.0, 0.0, 0.0, 0.0};  // below 500
  ZvSatLaw m_mainLaw;
  int32_t m_lawCount = 0;                   // the length of m_laws
  ZvStdVector<ZvSatLawWrapper> m_laws;      // laws owned
  ZvSatSubtypeSplsur m_approximation;
};

#undef ZV_SAT_SURFACE_SUBTYPE_PROTOCOL
