// The analysed surface: set-up, singular sides, narrowness, planarity and late singularities.
#include "ZvRuvoSurface.h"

#include <cmath>

#include "ZvRuvoTrimTrace.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkSurface.h"

namespace {

// Used only through IsKindOf. The B-spline-only steps (knot values, width ladders, planarity) run
// only when the kernel reports this class.
constexpr int32_t kBSplineSurfaceClass = 15002;
// FindDistanceToSingularity returns this when no singularity is recorded, so any real pole
// distance compares smaller.
constexpr double kNoSingularityDistance = 1e51;

// Pins x into [lo, hi]. Because lo is tested first, an empty range (lo > hi) yields lo.
double Clamp(double x, double lo, double hi) {
  if (x < lo) return lo;
  if (x > hi) return hi;
  return x;
}

// Converts the analysis steps' constantU flag to the kernel's parameter type: true means a line of
// constant u.
QkSurfParamType ConstantParameter(bool constantU) { return constantU ? QK_U_PARAM : QK_V_PARAM; }

}  // namespace

// On a constant-u side u is fixed and only v is clamped to the side's stretch. Example: side u = 0
// with v in [0.2, 0.6] and uv = (0.3, 0.9) give (0, 0.6). On a constant-v side the roles swap.
QkVector2d ZvSingularity::NearestUVOnSide(const QkVector2d& uv) const {
  if (m_constant == QK_U_PARAM) return QkVector2d(m_value, Clamp(uv.y, m_start, m_end));
  return QkVector2d(Clamp(uv.x, m_start, m_end), m_value);
}

// Starts with no surface and not set up. The context is held by pointer, so it must outlive this
// object.
ZvRuvoSurface::ZvRuvoSurface(ZvRuvoContext& context)
    : m_context(&context),
      m_surface(nullptr),
      m_noBetterThanC0(false),
      m_setUp(false),
      m_singularityRoom(0),
      m_lateSingularities(false) {}

ZvRuvoSurface::~ZvRuvoSurface() { DeleteSurface(); }

// Called before every replacement and by the destructor, so the owned surface is deleted once and
// the pointer never dangles.
void ZvRuvoSurface::DeleteSurface() {
  delete m_surface;
  m_surface = nullptr;
}

// After this the destructor deletes nothing, and the caller owns the kernel surface.
QkSurface* ZvRuvoSurface::ReleaseSurface() {
  QkSurface* surface = m_surface;
  m_surface = nullptr;
  return surface;
}

ZvResultCode ZvRuvoSurface::SetupSurface(QkSurface* surface) {
  // Passing in the surface already held must not delete it before it is stored again.
  if (surface != m_surface) DeleteSurface();
  m_surface = surface;
  // Cleared before any check, so a refused surface is still owned (and deleted later) but not
  // marked set up.
  m_setUp = false;
  ZV_RTR_REQUIRE(m_surface != nullptr);
  QkValidityCheckType failed = QK_VALIDITY_NONE;
  if (!m_surface->PassesValidityCheck(QK_VALIDITY_GEOMETRY, failed))
    ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  // Only the overall continuity per direction is read; the per-knot list is filled and ignored.
  QkTA<QkContinuityType> perKnot;
  QkContinuityType inU = QK_CONTINUITY_C2, inV = QK_CONTINUITY_C2;
  ZV_RTR_CHECK(m_surface->CalculateContinuities(QK_U_PARAM, inU, perKnot));
  ZV_RTR_CHECK(m_surface->CalculateContinuities(QK_V_PARAM, inV, perKnot));
  // A gap in either direction ends set-up with ZV_FAIL. C0 is accepted and only noted.
  if (inU == QK_CONTINUITY_GAP || inV == QK_CONTINUITY_GAP) ZV_RTR_FAIL_WITH(ZV_FAIL);
  m_noBetterThanC0 = inU == QK_CONTINUITY_C0 || inV == QK_CONTINUITY_C0;
  if (m_noBetterThanC0)
    ZV_RTR_CHECK(m_context->Send(kZvRuvoNote, "Surface fails C1/G1 continuity check"));
  // The magnitude is recorded before the singularity search, which measures widths against the
  // context's tolerance.
  m_context->NoteMagnitude(ZvRuvoMagnitudeOf(*m_surface));
  ZV_RTR_CHECK(FindSingularities());
  // Reached only when every step above passed.
  m_setUp = true;
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::SetupSurface(const ZvRuvoSurface& other) {
  // The other surface must have finished set-up, so its singularity list is complete.
  ZV_RTR_REQUIRE(other.m_setUp && other.m_surface != nullptr);
  QkSurface* copy = nullptr;
  // The copy is made before anything here is deleted, so a failed copy leaves this object's
  // surface unchanged.
  ZV_RTR_CHECK(other.m_surface->Copy(m_context->GetContext(), copy));
  ZV_RTR_REQUIRE(copy != nullptr);
  DeleteSurface();
  m_surface = copy;
  m_context->NoteMagnitude(ZvRuvoMagnitudeOf(*m_surface));
  m_noBetterThanC0 = other.m_noBetterThanC0;
  // Each append goes through the slot counter. An allocation failure keeps the singularities
  // already copied and reports out of memory.
  for (const ZvSingularity& s : other.m_singularities)
    if (ZvAppendKeepingOnFailure(m_singularities, m_singularityRoom, s) != ZV_OK)
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_setUp = other.m_setUp;
  return ZV_OK;
}

QkExtent2d ZvRuvoSurface::GetNaturalUVDomain() const { return m_surface->GetNaturalUVDomain(); }

bool ZvRuvoSurface::IsClosedU() const {
  return m_surface->IsClosed(m_surface->GetNaturalUVDomain(), QK_U_PARAM, nullptr) != 0;
}

bool ZvRuvoSurface::IsClosedV() const {
  return m_surface->IsClosed(m_surface->GetNaturalUVDomain(), QK_V_PARAM, nullptr) != 0;
}

bool ZvRuvoSurface::IsClosed() const { return IsClosedU() || IsClosedV(); }

// A null surface counts as not a B-spline surface, so the B-spline steps skip it instead of
// failing.
bool ZvRuvoSurface::IsBSplineSurface() const {
  return m_surface != nullptr && m_surface->IsKindOf(kBSplineSurfaceClass) != 0;
}

const ZvSingularity* ZvRuvoSurface::BeginSingularities() const {
  // If set-up has not finished, the assertion fires and a null pointer is returned instead of a
  // range.
  if (ZV_RTR_ASSERT2(m_setUp) != ZV_OK) return nullptr;
  return m_singularities.begin();
}

const ZvSingularity* ZvRuvoSurface::EndSingularities() const {
  if (ZV_RTR_ASSERT2(m_setUp) != ZV_OK) return nullptr;
  return m_singularities.end();
}

uint32_t ZvRuvoSurface::CountSingularities() const {
  if (ZV_RTR_ASSERT2(m_setUp) != ZV_OK) return 0;
  return m_singularities.size();
}

// The context's 3D tolerance sets how closely the kernel's curve must follow the surface.
ZvResultCode ZvRuvoSurface::CreateIsoParametricCurve(QkSurfParamType type, double value,
                                                     QkBSplineCurve*& curve) const {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  return m_surface->CreateIsoParametricCurve(m_context->GetContext(), type, value,
                                             m_context->GetTolerance3d(), curve, nullptr);
}

// Only the part of the box inside the natural domain is used. An error from the intersection is
// passed through and the surface is left untrimmed.
ZvResultCode ZvRuvoSurface::Trim(const QkExtent2d& box) {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  QkExtent2d overlap;
  ZV_RTR_CHECK(box.Intersect(m_surface->GetNaturalUVDomain(), overlap));
  ZV_RTR_CHECK(m_surface->TrimWithDomain(overlap));
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::GetKnotValues(QkTA<double>& uKnots, QkTA<double>& vKnots) const {
  // The static cast relies on the callers' IsBSplineSurface check. Of the canonical data, only the
  // two knot arrays are kept.
  const QkBSplineSurface* spline = static_cast<const QkBSplineSurface*>(m_surface);
  uint32_t uDegree = 0, vDegree = 0, uCount = 0, vCount = 0;
  QkTA<QkVector3d> points;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> uMultiplicities, vMultiplicities;
  QkTA<double> weights;
  ZV_RTR_CHECK(spline->GetCanonical(uDegree, vDegree, uCount, vCount, points, form,
                                    uMultiplicities, vMultiplicities, uKnots, vKnots, knotType,
                                    weights));
  // At least a first and a last knot are needed in each direction, because FindSingularities reads
  // both ends.
  if (uKnots.GetSize() < 2 || vKnots.GetSize() < 2) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::ShrinkTolerance(const char* narrowMessage, double width,
                                            double factor) {
  const double old = m_context->GetTolerance3d();
  // A surface without width would leave no tolerance at all.
  if (!(width > 0.0)) ZV_RTR_FAIL_WITH(ZV_INVALID_INPUT);
  // No lower than its coordinates can hold: a width within their rounding is no width, and a
  // tolerance below it nothing built afterwards could meet.
  const double shrunk = std::fmax(width / factor, m_context->GetToleranceFloor());
  // The tolerance only ever shrinks. If width / factor is not below the current value, nothing is
  // sent and nothing changes. Example: width 4, factor 1000 and tolerance 0.01 give 0.004, which
  // replaces 0.01 when the floor is lower.
  if (!(shrunk < old)) return ZV_OK;
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote, narrowMessage, width, old));
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoWarning,
                                   "Shrinking 3D tolerance from %g to %g for this trimmed surface",
                                   old, shrunk));
  m_context->OverrideTolerance3d(shrunk);
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindSingularities() {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  // Reset first so a repeated search does not keep the singular sides or widest width of an
  // earlier surface.
  m_context->SetSingularityWidth(0.0);
  m_singularities.clear();
  m_singularityRoom = 0;
  if (m_singularities.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Non-B-spline surfaces stop here, with no singularities and no narrowness test.
  if (!IsBSplineSurface()) return ZV_OK;
  QkTA<double> us, vs;
  ZV_RTR_CHECK(GetKnotValues(us, vs));
  const double uFirst = us[0], uLast = us[us.GetSize() - 1];
  const double vFirst = vs[0], vLast = vs[vs.GetSize() - 1];
  double wv = 0.0, wu = 0.0;
  // wv is the longest rung of constant v across the full u range, and wu the longest rung of
  // constant u across v. The smaller of the two is taken as the surface's width.
  ZV_RTR_CHECK(FindLadderMaxWidth(true, vs, uFirst, uLast, wv));
  ZV_RTR_CHECK(FindLadderMaxWidth(false, us, vFirst, vLast, wu));
  const double width = std::fmin(wu, wv);
  // A surface narrower than 1000 tolerances shrinks the tolerance. With tolerance 0.01, any width
  // under 10 triggers ShrinkTolerance, and width 4 gives 0.004.
  if (1000.0 * m_context->GetTolerance3d() > width)
    ZV_RTR_CHECK(ShrinkTolerance("Surface width of %g is narrow relative to tolerance of %g",
                                 width, 1000.0));
  // All four sides of the knot box are scanned: first and last u with the v knots as pieces, then
  // first and last v with the u knots.
  ZV_RTR_CHECK(CheckAndImproveSingularity(true, uFirst, vs));
  ZV_RTR_CHECK(CheckAndImproveSingularity(true, uLast, vs));
  ZV_RTR_CHECK(CheckAndImproveSingularity(false, vFirst, us));
  ZV_RTR_CHECK(CheckAndImproveSingularity(false, vLast, us));
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindLadderMaxWidth(bool rungsAtV, const QkTA<double>& values,
                                               double from, double to, double& width) const {
  width = 0.0;
  // With exactly two values, the rung at their mean is measured as well as the two end rungs, so a
  // surface pinched at both ends still shows its width.
  if (values.GetSize() == 2)
    ZV_RTR_CHECK(FindWidth(rungsAtV, 0.5 * (values[0] + values[1]), from, to, width));
  for (uint32_t i = 0; i < values.GetSize(); ++i)
    ZV_RTR_CHECK(FindWidth(rungsAtV, values[i], from, to, width));
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindWidth(bool atV, double value, double a, double b,
                                      double& width) const {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  const QkIsoCurve rung(*m_surface, atV ? QK_V_PARAM : QK_U_PARAM, value, 0);
  // Uses 13 samples. The range is sorted, so a reversed [from, to] measures the same.
  const double length = rung.ApproximateLength(QkExtent1d(std::fmin(a, b), std::fmax(a, b)), 13);
  // The width is only ever raised, so repeated calls collect the maximum over all rungs.
  if (length > width) width = length;
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::CheckAndImproveSingularity(bool constantU, double value,
                                                       const QkTA<double>& values) {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  if (values.GetSize() < 2) ZV_RTR_FAIL_WITH(ZV_FAIL);
  const QkIsoCurve side(*m_surface, ConstantParameter(constantU), value, 0);
  // If the whole side's image lies within 1e-12 of a point, every piece is marked without
  // measuring.
  const bool wholeSideDegenerate = ZvRuvoIsDegenerate3d(side, 1e-12);
  const double limit = 2.0 * m_context->GetTolerance3d();
  ZvStdVector<unsigned char> degenerate;
  uint32_t room = 0;
  for (uint32_t i = 1; i < values.GetSize(); ++i) {
    const QkExtent1d piece(std::fmin(values[i - 1], values[i]),
                           std::fmax(values[i - 1], values[i]));
    bool mark = wholeSideDegenerate;
    // A piece is marked only if both the 5-sample and 13-sample lengths are within twice the
    // tolerance, so a piece that looks short when coarsely sampled but bulges between samples is
    // not marked.
    if (!mark)
      mark = side.ApproximateLength(piece, 5) <= limit && side.ApproximateLength(piece, 13) <= limit;
    const unsigned char flag = mark ? 1 : 0;
    if (ZvAppendKeepingOnFailure(degenerate, room, flag) != ZV_OK)
      ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Each run of consecutive marked pieces becomes one singularity. Piece k spans values[k] to
  // values[k+1], so values {0, 1, 2, 3} with flags {1, 1, 0} give one singularity over [0, 2].
  uint32_t i = 0;
  while (i < degenerate.size()) {
    if (!degenerate[i]) {
      ++i;
      continue;
    }
    uint32_t last = i;
    while (last + 1 < degenerate.size() && degenerate[last + 1]) ++last;
    ZV_RTR_CHECK(NoteAndImproveSingularity(constantU, value, values[i], values[last + 1]));
    i = last + 1;
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::NoteAndImproveSingularity(bool constantU, double value, double a,
                                                      double b) {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  // The stretch is ordered so the recorded range keeps start <= end.
  if (a > b) {
    const double swap = a;
    a = b;
    b = swap;
  }
  const QkIsoCurve side(*m_surface, ConstantParameter(constantU), value, 0);
  const double width = side.ApproximateLength(QkExtent1d(a, b), 13);
  ZV_RTR_CHECK(ZvRuvoSendFormatted(*m_context, kZvRuvoNote,
                                   "Singularity found at %c = %g, %c = [%g, %g], width = %g",
                                   constantU ? 'u' : 'v', value, constantU ? 'v' : 'u', a, b,
                                   width));
  // The context keeps the widest singular side found since FindSingularities reset it to zero.
  if (width > m_context->GetSingularityWidth()) m_context->SetSingularityWidth(width);
  // The pole is the surface point at the middle of the stretch. Example: side u = 1 over v in [0,
  // 0.4] is evaluated at (1, 0.2).
  const double middle = 0.5 * (a + b);
  QkVector3d pole;
  ZV_RTR_CHECK(m_surface->EvaluatePoint(
      constantU ? QkVector2d(value, middle) : QkVector2d(middle, value), pole));
  const ZvSingularity singularity(pole, ConstantParameter(constantU), value, a, b);
  if (ZvAppendKeepingOnFailure(m_singularities, m_singularityRoom, singularity) != ZV_OK)
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::NoteSingularity(const QkVector2d& a, const QkVector2d& b) {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  // The segment must be iso-parametric in exactly one direction at the UV tolerance. With t =
  // 1e-6, a = (0.5, 0.1) and b = (0.5000001, 0.9) give a constant-u side at u = 0.5 over v in
  // [0.1, 0.9]. Two near-equal or two distinct coordinate pairs fail with ZV_FAIL.
  const double t = m_context->GetTolerance2d();
  const double du = std::fabs(a.x - b.x), dv = std::fabs(a.y - b.y);
  bool constantU;
  if (du < t && dv >= t)
    constantU = true;
  else if (du >= t && dv < t)
    constantU = false;
  else
    ZV_RTR_FAIL_WITH(ZV_FAIL);
  // The flag is set before the side is recorded, so a failure in NoteAndImproveSingularity still
  // leaves it raised.
  m_lateSingularities = true;
  if (constantU) ZV_RTR_CHECK(NoteAndImproveSingularity(true, a.x, a.y, b.y));
  else ZV_RTR_CHECK(NoteAndImproveSingularity(false, a.y, a.x, b.x));
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::CheckSurfaceWidthUsed(const QkExtent2d& usedBox) {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  if (!IsBSplineSurface()) return ZV_OK;
  QkTA<double> us, vs;
  ZV_RTR_CHECK(GetKnotValues(us, vs));
  double wv = 0.0, wu = 0.0;
  // Unlike FindSingularities, rungs are measured only across the used box, so unused wide parts of
  // the surface cannot hide a narrow trimmed region.
  ZV_RTR_CHECK(FindLadderMaxWidth(true, vs, usedBox.GetMin().x, usedBox.GetMax().x, wv));
  ZV_RTR_CHECK(FindLadderMaxWidth(false, us, usedBox.GetMin().y, usedBox.GetMax().y, wu));
  const double width = std::fmin(wu, wv);
  // The factor grows with the knot counts. Example: 4 u knots and 5 v knots give 20, so with
  // tolerance 0.01 a used width under 0.2 shrinks the tolerance to width / 20.
  const double g = static_cast<double>(us.GetSize()) + static_cast<double>(vs.GetSize()) + 11.0;
  if (g * m_context->GetTolerance3d() > width)
    ZV_RTR_CHECK(ShrinkTolerance("Used surface width of %g is narrow relative to tolerance of %g",
                                 width, g));
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindPlane(bool& isPlanar, ZvPlane& plane) const {
  isPlanar = false;
  if (!IsBSplineSurface()) return ZV_OK;
  const QkBSplineSurface* spline = static_cast<const QkBSplineSurface*>(m_surface);
  uint32_t uDegree = 0, vDegree = 0, uCount = 0, vCount = 0;
  QkTA<QkVector3d> p;
  int32_t form = 0, knotType = 0;
  QkTA<uint32_t> uMultiplicities, vMultiplicities;
  QkTA<double> uKnots, vKnots, weights;
  ZV_RTR_CHECK(spline->GetCanonical(uDegree, vDegree, uCount, vCount, p, form, uMultiplicities,
                                    vMultiplicities, uKnots, vKnots, knotType, weights));
  const uint32_t n = p.GetSize();
  // Fewer than three control points cannot span a plane, so isPlanar stays false.
  if (n < 3) return ZV_OK;
  uint32_t i = 1, j = 2;
  // Two spread-out control points are paired with the first. For n = 10 these are i = 2 and j = 8;
  // with up to four points, 1 and 2 are used.
  if (n > 4) {
    i = n / 4;
    j = n - n / 4;
  }
  QkVector3d normal = (p[0] - p[i]) * (p[0] - p[j]);
  // While the two chords from p[0] give too short a product, i steps toward j until the product is
  // long enough or the candidates run out.
  while (normal.LengthSquared() <= 1e-10 && i + 1 < j) {
    ++i;
    normal = (p[0] - p[i]) * (p[0] - p[j]);
  }
  // Written as a negated test so a NaN length also gives up with isPlanar false.
  if (!(normal.LengthSquared() >= 1e-10)) return ZV_OK;
  ZV_RTR_CHECK(normal.Unitize());
  const QkVector2d centre = m_surface->GetNaturalUVDomain().Evaluate(0.5, 0.5);
  QkVector3d surfaceNormal;
  ZV_RTR_CHECK(m_surface->EvaluateNormal(centre, 1, 1, surfaceNormal));
  const double candidate[3] = {normal.x, normal.y, normal.z};
  const double measured[3] = {surfaceNormal.x, surfaceNormal.y, surfaceNormal.z};
  // The sign comes from the first candidate component larger than 1e-6. If the measured normal's
  // component there is opposite or zero, the candidate is reversed.
  for (int k = 0; k < 3; ++k) {
    if (std::fabs(candidate[k]) > 1e-6) {
      if (!(candidate[k] * measured[k] > 0.0)) normal = normal * -1.0;
      break;
    }
  }
  plane = ZvPlane(p[0], normal);
  const double tolerance = m_context->GetTolerance3d();
  // Every control point must lie within the 3D tolerance of the plane. One outlier or a NaN
  // distance leaves isPlanar false.
  for (uint32_t k = 0; k < n; ++k)
    if (!(plane.DistanceTo(p[k]) <= tolerance)) return ZV_OK;
  isPlanar = true;
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindDistanceToSingularity(const QkVector3d& point,
                                                      double& distance) const {
  ZV_RTR_REQUIRE(m_setUp);
  // Takes the minimum over all pole distances; with no singularities the sentinel is returned.
  distance = kNoSingularityDistance;
  for (const ZvSingularity& s : m_singularities) {
    const double d = (s.GetPole() - point).Length();
    if (d < distance) distance = d;
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoSurface::FindDistanceOnSurface(const QkVector2d& a, const QkVector2d& b,
                                                  double& distance) const {
  ZV_RTR_REQUIRE(m_surface != nullptr);
  distance = 0.0;
  QkVector3d previous;
  ZV_RTR_CHECK(m_surface->EvaluatePoint(a, previous));
  for (int k = 1; k <= 7; ++k) {
    const QkVector2d uv =
        k == 7 ? b : QkVector2d(a.x + k * (b.x - a.x) / 7.0, a.y + k * (b.y - a.y) / 7.0);
    QkVector3d next;
    ZV_RTR_CHECK(m_surface->EvaluatePoint(uv, next));
    distance += (next - previous).Length();
    previous = next;
  }
  return ZV_OK;
}
