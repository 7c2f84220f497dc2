// Surfaces along a base surface's normal over a curve on it.
#include "ZvGexaCurveNormalSurface.h"

#include <cmath>

#include "ZvGexaCopyInto.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"

namespace {

// The number of curve points that GetWorkingPlane measures against the tangent plane when it sizes
// the margin.
constexpr int kWorkingPlaneSamples = 16;

}  // namespace

ZvGexaCurveNormalSurface::~ZvGexaCurveNormalSurface() {
  // The three members are owned raw pointers, so each is deleted here; any of them may be null,
  // for example in a surface whose CopyMembers never ran or stopped early.
  delete m_uvCurve;
  delete m_curve;
  delete m_base;
}

ZvResultCode ZvGexaCurveNormalSurface::CopyMembers(const ZvGexaSurface* base,
                                                   const ZvGexaCurve* curve,
                                                   const ZvGexaCurve* uvCurve) {
  // Each copy replaces and deletes the stored member only when it succeeds; an early return leaves
  // the members copied before it in place, so the surface can hold a new base with its old curves.
  ZV_CHECK(ZvGexaCopyMember(base, m_base));
  ZV_CHECK(ZvGexaCopyMember(curve, m_curve));
  ZV_CHECK(ZvGexaCopyMember(uvCurve, m_uvCurve));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::Transform(const rmatrix* matrix) {
  // The UV curve lies in the base's parameter plane, so the matrix does not move it; only the base
  // and the model-space curve are transformed.
  if (!m_base || !m_curve) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_base->Transform(matrix));
  ZV_CHECK(m_curve->Transform(matrix));
  // The scale is corrected by how much the matrix stretches a fixed unit direction, so that v
  // times the scale still gives the distance along the normal; for a uniform scaling by 3, length
  // becomes 3 and m_scale triples.
  point unit = ZvMakeVector(1, 2, 3);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&unit)));
  double length = 1;
  TransformVector(matrix, unit, length);
  m_scale *= length;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::GetParameterRange(double& umin, double& umax,
                                                         double& vmin, double& vmax) const {
  // u follows the interpolated curve's own parameter, so the surface has no u range without it.
  if (!m_curve) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_curve->GetParameterRange(t0, t1));
  umin = t0;
  umax = t1;
  vmin = m_vStart;
  vmax = m_vEnd;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::BoundInfinite(double, double, double vmin, double vmax) {
  // Only v is bounded: u always comes from the curve. Passing equal vmin and vmax makes the
  // surface infinite again.
  m_vStart = vmin;
  m_vEnd = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::BoundInfinite(const minmaxbox* box) {
  if (!box) ZV_FAIL_WITH(ZV_FAIL);
  ZvCoordinateSystem frame;
  double margin = 0;
  // The frame's z axis is the base normal under the middle of the curve, and the margin covers how
  // far the curve leaves that tangent plane.
  ZV_CHECK(GetWorkingPlane(frame, margin));
  double lo = 0, hi = 0;
  ZV_CHECK(GetLocalZRangeOfBox(box, frame, lo, hi));
  // Distances along z become v by dividing by the scale: with lo = -3, hi = 7, margin 1 and scale
  // 2, the range is [-2, 4].
  const double vStart = (lo - margin) / m_scale;
  const double vEnd = (hi + margin) / m_scale;
  // A zero scale gives infinities or NaN here; the check returns before either bound is stored.
  if (!std::isfinite(vStart) || !std::isfinite(vEnd)) ZV_FAIL_WITH(ZV_FAIL);
  m_vStart = vStart;
  m_vEnd = vEnd;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::IsClosed(bool& inU, bool& inV) const {
  inU = false;
  inV = false;
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::WriteMembers(ZvLowLevelAsciiOutput& output,
                                                    const char* tag) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  // The order base, interpolated curve, UV curve must match the order in which ReadMembers reads
  // them back.
  ZV_CHECK(::Serialize(m_base, output));
  ZV_CHECK(::Serialize(m_curve, output));
  ZV_CHECK(::Serialize(m_uvCurve, output));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::ReadMembers(ZvLowLevelAsciiReader& reader, stacks* stack,
                                                   ZvStdAutoPtr<ZvGexaSurface>& base,
                                                   ZvStdAutoPtr<ZvGexaCurve>& curve,
                                                   ZvStdAutoPtr<ZvGexaCurve>& uvCurve) {
  ZV_CHECK(::UnSerialize(reader, stack, base));
  // A record without a base is refused, so a surface built from these members always has one.
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  // Reads the interpolated curve, then the UV curve; each must be present, and the first missing
  // one stops the read.
  for (ZvStdAutoPtr<ZvGexaCurve>* c : {&curve, &uvCurve}) {
    ZV_CHECK(::UnSerialize(reader, stack, *c));
    if (!c->get()) ZV_FAIL_WITH(ZV_FAIL);
  }
  return ZV_OK;
}

bool ZvGexaCurveNormalSurface::CanFindNormalUnderCurve() const {
  // The null checks come first and short-circuit, so no capability query is made on a missing
  // member.
  return m_base && m_curve && m_curve->CanEvaluate() && m_base->CanEvaluateUnitNormal() &&
         m_base->CanDropPoint();
}

ZvResultCode ZvGexaCurveNormalSurface::NormalUnderCurve(double u, point& q, point& n) const {
  if (!m_base || !m_curve) ZV_FAIL_WITH(ZV_FAIL);
  point p;
  // The curve point is dropped onto the base to find its parameters (s, t), and the normal is then
  // taken at those parameters; so q is the base's point under p, which need not equal p.
  ZV_CHECK(m_curve->Evaluate(u, p));
  double s = 0, t = 0;
  ZV_CHECK(m_base->DropPoint(p, s, t));
  ZV_CHECK(m_base->EvaluateUnitNormal(s, t, q, n));
  return ZV_OK;
}

ZvResultCode ZvGexaCurveNormalSurface::GetWorkingPlane(ZvCoordinateSystem& frame,
                                                       double& margin) const {
  if (!m_curve) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_curve->GetParameterRange(t0, t1));
  point q, n;
  // The middle of the curve's parameter range, not the middle of its arc length, picks the plane's
  // origin and normal.
  ZV_CHECK(NormalUnderCurve((t0 + t1) * 0.5, q, n));
  ZvCoordinateSystem plane;
  ZV_CHECK(plane.SetSystemNormal(q, n));
  double largest = 0;
  for (int i = 0; i < kWorkingPlaneSamples; ++i) {
    point p;
    // Steps are a seventeenth of the range, starting at t0: over [0, 17] the samples are 0 through
    // 15, so the curve's last part is not sampled.
    ZV_CHECK(m_curve->Evaluate(t0 + i * (t1 - t0) / (kWorkingPlaneSamples + 1), p));
    double x = 0, y = 0, z = 0;
    ZV_CHECK(plane.GlobalToLocal(p, x, y, z));
    largest = std::fmax(largest, std::fabs(z));
  }
  frame = plane;
  // Twice the largest offset keeps curve points that lie off the plane inside the bounded range
  // with room to spare.
  margin = 2 * largest;
  return ZV_OK;
}
