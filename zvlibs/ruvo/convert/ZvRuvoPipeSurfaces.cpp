// Pipes around a spine: the skinned pipe of 101 circles that the intersection of a blend with
// its supports uses, and the exact tube as a kernel surface, both on one moving frame.
#include <cmath>

#include "qk/QkCurve.h"
#include "qk/QkExtent2d.h"
#include "ZvBlendSupport.h"
#include "ZvCoordinateSystem.h"
#include "ZvCurveInterpolation.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoIdealPipeSurface.h"
#include "ZvSkinning.h"

namespace {

// One full turn; the tube's v runs from 0 to this in GetKnots and GetNaturalUVDomain.
constexpr double kTwoPi = 6.283185307179586;
// Number of frame intervals: ZvPipeMovingFrame makes kSteps + 1 = 101 frames at the fractions i /
// 100, so MakePipeSurface skins 101 circles.
constexpr uint32_t kSteps = 100;

// Maps a fraction of the spine's natural interval linearly to a spine parameter, clamped at both
// ends; e.g. interval [2, 6] and f = 0.25 give 2 + 0.25 * 4 = 3, while f = 1.3 gives 6.
double FractionParameter(const QkBSplineCurve* spine, double f) {
  const QkExtent1d interval = spine->GetNaturalInterval();
  if (f <= 0.0) return interval.GetMin();
  if (f >= 1.0) return interval.GetMax();
  return interval.GetMin() + f * (interval.GetMax() - interval.GetMin());
}

// A zero-length vector comes back unchanged instead of being divided by zero.
QkVector3d Unit(const QkVector3d& v) {
  const double length = v.Length();
  return length > 0.0 ? v * (1.0 / length) : v;
}

}  // namespace

// Appends, without clearing, 101 frames and their fractions along the spine. The first x axis
// comes from a coordinate system whose normal is the start tangent; each later frame is set from
// the spine point and tangent with the previous frame's x axis as reference direction, so the x
// axis is carried along the spine rather than chosen anew at each step.
ZvResultCode ZvPipeMovingFrame(const QkBSplineCurve* spine, ZvStdVector<QkAxis2Placement>& frames,
                               ZvStdVector<double>& fractions) {
  if (spine == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  QkVector3d point, tangent;
  // Evaluated only to seed the first x axis; the loop evaluates fraction 0 again for frames[0].
  ZV_RGO_CHECK(EvaluateSpine(spine, FractionParameter(spine, 0.0), point, tangent));
  ZvCoordinateSystem start;
  ZV_RGO_CHECK(start.SetSystemNormal(ZvConvertPoint(point), ZvConvertVector(tangent)));
  QkAxis2Placement running;
  ZV_RGO_CHECK(running.SetCanonical(point, ZvConvertVector(start.GetXAxis()),
                                    ZvConvertVector(start.GetYAxis())));
  for (uint32_t i = 0; i <= kSteps; ++i) {
    const double f = static_cast<double>(i) / kSteps;
    ZV_RGO_CHECK(EvaluateSpine(spine, FractionParameter(spine, f), point, tangent));
    QkAxis2Placement next;
    ZV_RGO_CHECK(next.SetSTEPCanonical(point, tangent, running.GetXAxis()));
    running = next;
    frames.push_back(running);
    fractions.push_back(f);
    if (frames.IsOkay() != ZV_OK || fractions.IsOkay() != ZV_OK)
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Approximates a tube of the given radius as a skinned B-spline: a full 0 to 360 arc of the radius
// in each moving frame, skinned across the frame fractions, then with u and v swapped.
ZvResultCode ZvGexaObjectToRuvo::MakePipeSurface(const ZvGexaCurve* spine, double radius,
                                                 QkSurface*& out) {
  out = nullptr;
  QkBSplineCurve* kernelSpine = nullptr;
  ZV_RGO_CHECK(ConvertCurve(3, spine, kernelSpine));
  ZvStdAutoPtr<QkBSplineCurve> spineHolder(kernelSpine);
  ZvStdVector<QkAxis2Placement> frames;
  ZvStdVector<double> fractions;
  ZV_RGO_CHECK(ZvPipeMovingFrame(kernelSpine, frames, fractions));
  ZvStdVector<QkBSplineCurve*> circles;
  // Failures are held in rc instead of returning at once, so the circles made so far are deleted
  // below on every path.
  ZvResultCode rc = ZV_OK;
  for (uint32_t i = 0; i < frames.size() && rc == ZV_OK; ++i) {
    uint32_t count = 60;
    QkBSplineCurve* circle = nullptr;
    rc = QkBSplineCurve::ApproximateArc(Context, 3, count, frames[i], radius, 0.0, 360.0, 1,
                                        circle);
    if (rc == ZV_OK && circle == nullptr) rc = ZV_OUT_OF_MEMORY;
    if (rc != ZV_OK) break;
    circles.push_back(circle);
    if (circles.IsOkay() != ZV_OK) {
      delete circle;
      rc = ZV_OUT_OF_MEMORY;
    }
  }
  ZvStdVector<double> knots;
  ZvStdAutoPtr<QkBSplineSurface> surface;
  // The frame fractions are both the source of the knots and the skinning parameters of the
  // circles.
  if (rc == ZV_OK) rc = GetKnotsFromParameters(fractions, 3, knots);
  if (rc == ZV_OK) rc = SkinCompatiableCurves(Context, circles, fractions, 3, knots, surface);
  for (uint32_t i = 0; i < circles.size(); ++i) delete circles[i];
  if (rc == ZV_OK) rc = surface->SwapUV();
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  out = surface.release();
  return ZV_OK;
}

// ---- ZvRuvoIdealPipeSurface --------------------------------------------------------------------

double ZvRuvoIdealPipeSurface::SpineParameter(double u) const {
  return FractionParameter(m_spine, u);
}

// Builds m_seam through each frame's point at m_radius along its x axis, interpolated at the frame
// fractions, so the seam's parameter is the surface's u. EvaluatePoint and Evaluate fail while
// m_seam is null, so this must run first.
ZvResultCode ZvRuvoIdealPipeSurface::MakeV0Curve(const QkContext& context) {
  ZvStdVector<QkAxis2Placement> frames;
  ZvStdVector<double> fractions;
  ZV_RGO_CHECK(ZvPipeMovingFrame(m_spine, frames, fractions));
  ZvStdVector<QkVector3d> points;
  for (uint32_t i = 0; i < frames.size(); ++i) {
    QkVector3d seam;
    frames[i].TransformPoint(QkVector3d(m_radius, 0.0, 0.0), seam);
    points.push_back(seam);
    if (points.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  QkBSplineCurve* seam = nullptr;
  ZV_RGO_CHECK(InterpolateCurve(context, 3, 3, fractions, points, seam));
  m_seam = seam;
  return ZV_OK;
}

// Rebuilds the frame at u from the spine point, its tangent and the direction to the seam point,
// then places the point at angle v and radius m_radius in that frame; v = 0 lies toward the seam.
int32_t ZvRuvoIdealPipeSurface::EvaluatePoint(const QkVector2d& uv, QkVector3d& point) const {
  if (m_seam == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  QkVector3d p, t, q;
  ZV_RGO_CHECK(EvaluateSpine(m_spine, SpineParameter(uv.x), p, t));
  ZV_RGO_CHECK(m_seam->EvaluatePoint(uv.x, q));
  QkAxis2Placement placement;
  ZV_RGO_CHECK(placement.SetSTEPCanonical(p, t, q - p));
  placement.TransformPoint(
      QkVector3d(m_radius * std::cos(uv.y), m_radius * std::sin(uv.y), 0.0), point);
  return ZV_OK;
}

// Only first derivatives are served. values[0] is the point, then du alone, dv alone, or, when
// both are asked, dv, du and, unless noMixed, the mixed derivative. The frame of EvaluatePoint is
// rebuilt here and differentiated by hand.
int32_t ZvRuvoIdealPipeSurface::Evaluate(const QkVector2d& uv, uint32_t uDerivatives,
                                         uint32_t vDerivatives, int, int, int noMixed,
                                         QkVector3d* values) const {
  if (uDerivatives > 1 || vDerivatives > 1 || m_seam == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  const QkExtent1d spineInterval = m_spine->GetNaturalInterval();
  // The spine parameter is t = min + u * length, so each spine derivative in u is scaled by
  // length.
  const double length = spineInterval.GetMax() - spineInterval.GetMin();
  const double t = SpineParameter(uv.x);
  QkVector3d spine[3];
  ZV_RGO_CHECK(m_spine->Evaluate(
      t, 2, t < 0.5 * (spineInterval.GetMin() + spineInterval.GetMax()) ? 1 : 0, spine));
  const QkExtent1d seamInterval = m_seam->GetNaturalInterval();
  QkVector3d seam[2];
  ZV_RGO_CHECK(m_seam->Evaluate(
      uv.x, 1, uv.x < 0.5 * (seamInterval.GetMin() + seamInterval.GetMax()) ? 1 : 0, seam));

  // The frame: z along the spine, x towards the seam in the normal plane, y = z x x; and its
  // derivatives along u (t moves by `length` per unit of u).
  const QkVector3d& P = spine[0];
  const QkVector3d Tu = spine[2] * length;
  const double tangentLength = spine[1].Length();
  // The negated test also rejects NaN; a zero tangent leaves no frame.
  if (!(tangentLength > 1e-12)) ZV_RGO_FAIL_WITH(1007);
  const QkVector3d Z = spine[1] * (1.0 / tangentLength);
  // Derivative of the unit tangent Z = T / |T|: the part of Tu across Z, divided by |T|.
  const QkVector3d Zu = (Tu - Z * Tu.Dot(Z)) * (1.0 / tangentLength);
  const QkVector3d R = seam[0] - P;
  // The seam is parameterized by u itself, so seam[1] needs no scaling while the spine's velocity
  // does.
  const QkVector3d Ru = seam[1] - spine[1] * length;
  const QkVector3d W = R - Z * R.Dot(Z);
  const QkVector3d Wu = Ru - Z * (Ru.Dot(Z) + R.Dot(Zu)) - Zu * R.Dot(Z);
  const double wLength = W.Length();
  // Fails when the seam point lies on the spine's tangent line, where no x direction exists.
  if (!(wLength > 1e-12)) ZV_RGO_FAIL_WITH(1007);
  const QkVector3d X = W * (1.0 / wLength);
  const QkVector3d Xu = (Wu - X * Wu.Dot(X)) * (1.0 / wLength);
  // Z and X are orthonormal, so Y is already unit and Yu needs no normalization term.
  const QkVector3d Y = Unit(Z * X);
  const QkVector3d Yu = Zu * X + Z * Xu;
  const double c = std::cos(uv.y), s = std::sin(uv.y);

  values[0] = P + (X * c + Y * s) * m_radius;
  const QkVector3d du = spine[1] * length + (Xu * c + Yu * s) * m_radius;
  const QkVector3d dv = (X * -s + Y * c) * m_radius;
  if (uDerivatives == 1 && vDerivatives == 1) {
    values[1] = dv;
    values[2] = du;
    if (!noMixed) values[3] = (Xu * -s + Yu * c) * m_radius;
  } else if (uDerivatives == 1) {
    values[1] = du;
  } else if (vDerivatives == 1) {
    values[1] = dv;
  }
  return ZV_OK;
}

int32_t ZvRuvoIdealPipeSurface::GetDomainWithContinuity(int32_t, QkExtent2d& domain) const {
  domain = GetNaturalUVDomain();
  return ZV_OK;
}

// Reports only the two end knots of each direction, each with multiplicity 4: u over [0, 1], v
// over [0, 2 pi], one span each.
int32_t ZvRuvoIdealPipeSurface::GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                                         QkTA<uint32_t>* multiplicities) const {
  knots.SetSize(0);
  knots.Add(0.0);
  knots.Add(direction == QK_U_PARAM ? 1.0 : kTwoPi);
  if (multiplicities != nullptr) {
    multiplicities->SetSize(0);
    multiplicities->Add(4);
    multiplicities->Add(4);
  }
  if (knots.GetSize() != 2 || (multiplicities != nullptr && multiplicities->GetSize() != 2))
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

QkExtent2d ZvRuvoIdealPipeSurface::GetNaturalUVDomain() const {
  return QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(1.0, kTwoPi));
}
