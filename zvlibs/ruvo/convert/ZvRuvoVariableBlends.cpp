// Variable-radius blends through the kernel's spine-driven fillet solver: the blend's radius law
// as a kernel fillet law, its supports as kernel surfaces, the spine extended to the law and
// cut to the stretch where the ball touches both supports.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkSurface.h"
#include "ZvBlendSupport.h"
#include "ZvGexaBlendCrossSection.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoGexaEvaluators.h"

namespace {

// Angle arguments handed to the fillet solver: π/6 and one degree, in radians.
constexpr double kSixthOfPi = 0.5235987755982988;
constexpr double kDegree = 0.017453292519943295;

// The largest absolute component of the box's size, and of its maximum corner.
ZvResultCode BoxMeasures(const QkCurve* curve, double& size, double& corner) {
  // Example: a box from (0, 0, 0) to (4, 2, 1) gives size 4 and corner 4; one from (10, 0, 0) to
  // (11, 1, 1) gives size 1 and corner 11.
  QkExtent3d box;
  ZV_RGO_CHECK(curve->CalculateBoundingBox(curve->GetNaturalInterval(), box, nullptr));
  size = box.GetSize().GetMaxDimension();
  corner = box.GetMax().GetMaxDimension();
  return ZV_OK;
}

// Everything one conversion holds, freed on every exit.
struct VariableParts {
  QkBSplineCurve* spine = nullptr;
  QkCurve* extended[2] = {nullptr, nullptr};
  ZvGexaBlendRadiusBase* madeRadius = nullptr;
  QkSurface* left = nullptr;
  QkSurface* right = nullptr;
  // Extensions are freed before the spine they came from; madeRadius is the constant law made when
  // the blend has no left radius.
  ~VariableParts() {
    delete extended[1];
    delete extended[0];
    delete spine;
    delete madeRadius;
    delete left;
    delete right;
  }
  // The most extended spine: extended[1], which may itself have been built from extended[0], then
  // extended[0], then the converted spine.
  QkCurve* Spine() const {
    return extended[1] ? extended[1] : extended[0] ? extended[0] : spine;
  }
};

}  // namespace

// A spine parameter is usable when the law gives a radius there and each support has a closest
// point within 1.1 times that radius of the spine point; for radius 2 that is 2.2. Evaluation
// failures are reported and count as unusable.
bool ZvBlendSpineProbe(double t, const QkCurve* spine, const ZvFilletLaw& law,
                       const QkSurface* left, const QkSurface* right) {
  double radius[3] = {0.0, 0.0, 0.0};
  if (law.Evaluate(t, QkExtent1d(t, t), 0, radius) != ZV_OK) {
    ZV_RGO_REPORT(ZV_FAIL);
    return false;
  }
  QkVector3d point;
  if (spine->EvaluatePoint(t, point) != ZV_OK) {
    ZV_RGO_REPORT(ZV_FAIL);
    return false;
  }
  const QkSurface* supports[2] = {left, right};
  for (const QkSurface* support : supports) {
    int found = 0;
    QkVector2d uv;
    QkVector3d closest;
    double distance = 0.0;
    int32_t rc = support->ClosestPoint(point, found, uv, closest, distance);
    if (rc != ZV_OK) {
      ZV_RGO_REPORT(rc);
      return false;
    }
    // Written as a negated <= so that a NaN distance or radius also counts as too far.
    if (!found || !((closest - point).Length() <= 1.1 * radius[0])) return false;
  }
  return true;
}

namespace {

// One scan over [a, b] in `steps` steps from both ends: d the last invalid parameter before the
// first valid one from the start, c likewise from the end.
void Scan(double a, double b, uint32_t steps, const QkCurve* spine, const ZvFilletLaw& law,
          const QkSurface* left, const QkSurface* right, double& d, double& c, bool& met) {
  bool fromStart = false, fromEnd = false;
  d = a;
  c = b;
  // Each pass moves one sample in from each end. For steps = 100 on [0, 1] with usable parameters
  // 0.3 to 0.8, the start side stops at 0.3 leaving d = 0.29 and the end side stops at 0.8 leaving
  // c = 0.81; the loop ends once both sides have met a usable sample.
  for (uint32_t i = 0; i <= steps && !(fromStart && fromEnd); ++i) {
    const double f = static_cast<double>(i) / steps;
    if (!fromStart) {
      const double t = a + f * (b - a);
      if (ZvBlendSpineProbe(t, spine, law, left, right))
        fromStart = true;
      else
        d = t;
    }
    if (!fromEnd) {
      const double t = a + (1.0 - f) * (b - a);
      if (ZvBlendSpineProbe(t, spine, law, left, right))
        fromEnd = true;
      else
        c = t;
    }
  }
  // met is false only when no sample from either end was usable.
  met = fromStart || fromEnd;
}

}  // namespace

ZvResultCode ZvFindBlendSpineRange(const QkCurve* spine, const ZvFilletLaw& law,
                                   const QkSurface* left, const QkSurface* right, int refine,
                                   QkExtent1d& range) {
  if (spine == nullptr || left == nullptr || right == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  double a = spine->GetNaturalInterval().GetMin();
  double b = spine->GetNaturalInterval().GetMax();
  // When both ends are usable, the whole natural interval is taken without scanning.
  if (ZvBlendSpineProbe(a, spine, law, left, right) &&
      ZvBlendSpineProbe(b, spine, law, left, right)) {
    range = QkExtent1d(a, b);
    return ZV_OK;
  }
  double d = a, c = b;
  bool met = false;
  Scan(a, b, 100, spine, law, left, right, d, c, met);
  if (!met) ZV_RGO_FAIL_WITH(ZV_FAIL);
  // A refining pass rescans with 1000 steps, over [d, c] when the coarse result is in order and
  // otherwise over the whole interval after reporting.
  if (refine != 0) {
    if (c < d) {
      ZV_RGO_REPORT(1007);
    } else {
      a = d;
      b = c;
    }
    Scan(a, b, 1000, spine, law, left, right, d, c, met);
  }
  // Crossed ends are reported but are not an error; range is left as the caller set it.
  if (c < d) {
    ZV_RGO_REPORT(1007);
    return ZV_OK;
  }
  range = QkExtent1d(d, c);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertSurfaceVariableRadius(const ZvGexaBlendSurface* blend,
                                                              QkBSplineSurface*& out) {
  out = nullptr;
  if (blend == nullptr || blend->GetSpine() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  VariableParts parts;
  ZV_RGO_CHECK(ConvertCurve(3, blend->GetSpine(), parts.spine));
  double s0 = parts.spine->GetNaturalInterval().GetMin();
  double s1 = parts.spine->GetNaturalInterval().GetMax();

  const ZvGexaBlendRadiusBase* radius = blend->GetLeftRadius();
  // With no left radius, the law is constant over the spine's interval and uses the absolute left
  // offset as its radius.
  if (radius == nullptr) {
    parts.madeRadius =
        new ZvGexaBlendRadiusConstant(false, s0, s1, std::fabs(blend->GetLeftOffset()));
    if (parts.madeRadius == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    radius = parts.madeRadius;
  }
  ZvFilletLaw law(radius);
  double r0 = radius->GetStartParameter();
  double r1 = radius->GetEndParameter();
  // A reversed law interval is reported and swapped so that r0 <= r1.
  if (r1 < r0) {
    ZV_RGO_REPORT(ZV_FAIL);
    const double swap = r0;
    r0 = r1;
    r1 = swap;
  }
  // w is +1 only for a constant-offset blend with a positive left offset, and every law-driven
  // blend gets -1; both supports receive the same w.
  const double w = (blend->GetLeftRadius() == nullptr && blend->GetLeftOffset() > 0.0) ? 1.0 : -1.0;

  double size = 0.0, corner = 0.0;
  ZV_RGO_CHECK(BoxMeasures(parts.spine, size, corner));
  // m1 comes from the unextended spine and scales Tolerance3D into the solver's tolerance.
  const double m1 = size > corner ? size : corner;

  // The spine reaches as far as the law does.
  if (r0 < s0 - 1e-12) {
    ZV_RGO_CHECK(parts.spine->CreateExtendedCurve(Context, r0, 3, parts.extended[0], 0));
    if (parts.extended[0] == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    s0 = r0;
  }
  if (r1 > s1 + 1e-12) {
    ZV_RGO_CHECK(parts.Spine()->CreateExtendedCurve(Context, r1, 3, parts.extended[1], 0));
    if (parts.extended[1] == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    s1 = r1;
  }
  QkCurve* spine = parts.Spine();
  double m2 = 0.0;
  // m2 measures the extended spine and sets the 10 × m2 size passed to CreateSupportSurface;
  // corner is overwritten here and not used again.
  ZV_RGO_CHECK(BoxMeasures(spine, m2, corner));

  // The supports at offset 0: the law alone sets the distance.
  QkSurface** surfaces[2] = {&parts.left, &parts.right};
  const ZvGexaBlendSupportBase* gexaSupports[2] = {blend->GetLeftSupport(),
                                                   blend->GetRightSupport()};
  for (int side = 0; side < 2; ++side) {
    ZvStdAutoPtr<ZvBlendSupportBase> support;
    ZV_RGO_CHECK(ConvertBlendSupport(parts.spine, 0.0, gexaSupports[side], Tolerance3D,
                                     blend->GetFitTolerance(), true, support));
    *surfaces[side] = support->CreateSupportSurface(Context, 10.0 * m2);
    // When the first support conversion yields no surface, the support is converted again with the
    // last flag false, and that surface is used instead.
    if (*surfaces[side] == nullptr) {
      ZvStdAutoPtr<ZvBlendSupportBase> general;
      ZV_RGO_CHECK(ConvertBlendSupport(parts.spine, 0.0, gexaSupports[side], Tolerance3D,
                                       blend->GetFitTolerance(), false, general));
      *surfaces[side] = general->CreateSupportSurface(Context, 10.0 * m2);
    }
  }
  if (parts.left == nullptr || parts.right == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);

  const bool chamfer = blend->GetCrossSection() != nullptr &&
                       blend->GetCrossSection()->GetType() == kZvGexaCrossSectionRoundedChamfer;
  QkBSplineSurface* result = nullptr;
  // Up to three attempts: the first searches the range without refinement and later ones refine.
  // The third also falls back to a stepping solve over 100 steps when the regular solve gives no
  // surface.
  for (int attempt = 0; attempt < 3 && result == nullptr; ++attempt) {
    QkExtent1d range(1e20, -1e20);
    if (blend->GetLeftRadius() != nullptr) {
      ZV_RGO_CHECK(ZvFindBlendSpineRange(spine, law, parts.left, parts.right,
                                         attempt == 0 ? 0 : 1, range));
      // Only a range that was found cuts the spine.
      if (range.GetMin() <= range.GetMax()) (void)spine->Trim(range);
    }
    // The solve covers the spine's current interval, trimmed or not.
    range = spine->GetNaturalInterval();
    QkPeriodicSurface leftPeriodic(*parts.left, parts.left->GetNaturalUVDomain());
    QkPeriodicSurface rightPeriodic(*parts.right, parts.right->GetNaturalUVDomain());
    QkVariableRadiusSpineFS solver(Context, m1 * Tolerance3D, kSixthOfPi, kDegree, &leftPeriodic,
                                   &rightPeriodic, w, w, spine, law, 0);
    solver.SetSurfaceExtensionFactor(0.0);
    QkLinearCrossSectionFSG linear;
    QkCircularCrossSectionFSG circular(0, Tolerance3D, 0, 0);
    if (chamfer)
      solver.SetFilletSurfaceGenerator(&linear);
    else
      solver.SetFilletSurfaceGenerator(&circular);
    (void)solver.CalcSurfaceFilletGeomWSpine(range);
    QkTA<QkFilletGeom*> geoms;
    ZV_RGO_CHECK(solver.GetFilletGeoms(geoms));
    // Any number of fillet geometries other than one fails the blend.
    if (geoms.GetSize() != 1) ZV_RGO_FAIL_WITH(ZV_FAIL);
    result = geoms[0]->GetFilletSurface();
    if (result != nullptr) {
      // The surface is detached from the fillet geometry before the solver goes out of scope.
      geoms[0]->SetFilletSurface(nullptr);
      break;
    }
    if (attempt == 2) {
      (void)solver.CalcSurfaceFilletGeomWSpineSteping(range, 100);
      QkFilletGeom* first = solver.GetFirstFilletGeom();
      if (first != nullptr) {
        result = first->GetFilletSurface();
        first->SetFilletSurface(nullptr);
      }
    }
  }
  if (result == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  // The fillet surface is reversed in v before attributes are copied, and a failure in either step
  // deletes it.
  ZvResultCode rc = result->Reverse(QK_V_PARAM);
  if (rc == ZV_OK) rc = ConvertAttributes(blend->GetFirstAttribute(), result);
  if (rc != ZV_OK) {
    delete result;
    ZV_RGO_FAIL_WITH(rc);
  }
  out = result;
  return ZV_OK;
}
