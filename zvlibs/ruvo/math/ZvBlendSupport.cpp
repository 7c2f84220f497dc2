// The blend supports, the spine evaluation and the spine foot.
#include "ZvBlendSupport.h"

#include "ZvRuvoPointProjection.h"

#include <cmath>

#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "ZvGexaErrorStatus.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoMathCheck.h"

namespace {

// Kernel class identifiers and selector values (passed as they are).
constexpr int32_t kBSplineSurfaceType = 15002;
constexpr int32_t kOffsetSurfaceType = 15400;
constexpr int32_t kPlaneCrossingProperty = 16;
constexpr int32_t kClosestPointOperation = 3;
constexpr int32_t kRequestSurfacePoints = 1;
constexpr int32_t kRequestOffsetSurfacePoints = 0;

// The least number of samples any support asks for.
constexpr uint32_t kLeastSamples = 15;

// Fits a 64-bit count into [least, uint32 max]. Example: 2 * 5 = 10 becomes 15, 80 stays 80, and
// anything above 2^32 - 1 becomes the maximum.
uint32_t AtLeast(uint64_t value, uint32_t least) {
  if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
  return value < least ? least : static_cast<uint32_t>(value);
}

// The torus angles of local coordinates about the major radius: the meridian angle theta of the
// point (or, `opposite`, of the meridian across the axis) and the angle phi about the tube's
// circle, both formed from the same x, y, z.
void TorusAngles(double x, double y, double z, double majorRadius, bool opposite, double& theta,
                 double& phi) {
  // With `opposite`, theta is the meridian half a turn away, atan2(-y, -x).
  theta = opposite ? std::atan2(-y, -x) : std::atan2(y, x);
  const double c = std::cos(theta);
  // rho is the radial distance less the major radius. It divides by cos or sin, whichever has the
  // larger magnitude, since |cos| > 0.5 keeps the divisor away from 0. Example: x = 0, y = 7, R =
  // 5 gives theta = π/2 and rho = 7 - 5 = 2. With `opposite`, theta = -π/2 and rho = -7 - 5 = -12.
  const double rho = std::fabs(c) > 0.5 ? x / c - majorRadius : y / std::sin(theta) - majorRadius;
  // A negative rho from the opposite meridian puts phi on the far side of the tube.
  phi = std::atan2(z, rho);
}

}  // namespace

// ---- Base ----------------------------------------------------------------------------------------

ZvResultCode ZvBlendSupportBase::GetSupportIntersection(const QkVector3d&, const QkVector3d&,
                                                        double, bool&, QkVector3d&,
                                                        QkVector2d&) const {
  // Each of the three base methods reports failure through ZV_RMC_FAILURE; the support kinds below
  // override the ones they provide.
  ZV_RMC_FAILURE("Pure virtual function ZvBlendSupportBase::GetSupportIntersection called");
}

uint32_t ZvBlendSupportBase::EstimateSamplesNeeded() const {
  ZV_RMC_FAILURE("Pure virtual function ZvBlendSupportBase::EstimateSamplesNeeded called");
}

ZvResultCode ZvBlendSupportBase::DumpForDebuggingOutput(QkTA<QkCurve*>&,
                                                        QkTA<QkSurface*>&) const {
  ZV_RMC_FAILURE("Pure virtual function ZvBlendSupportBase::DumpForDebuggingOutput called");
}

// By default there is no support surface, and the caller receives null.
QkSurface* ZvBlendSupportBase::CreateSupportSurface(const QkContext&, double) { return nullptr; }

// ---- Curve ---------------------------------------------------------------------------------------

ZvBlendSupportCurve::~ZvBlendSupportCurve() { delete m_curve; }

// The contact is where the curve crosses the plane through the centre normal to the spine
// direction. The uv output is left untouched.
ZvResultCode ZvBlendSupportCurve::GetSupportIntersection(const QkVector3d& centre,
                                                         const QkVector3d& direction,
                                                         double tolerance, bool& found,
                                                         QkVector3d& contact, QkVector2d&) const {
  found = false;
  if (!m_curve) ZV_RMC_FAIL_WITH(ZV_FAIL);
  QkVector3d normal = direction;
  ZV_RMC_CHECK(normal.Unitize());
  // The normal plane through the centre, normal . X + c = 0, as the kernel's crossing analysis
  // takes it.
  const double c = -normal.Dot(centre);
  const QkExtent1d interval = m_curve->GetNaturalInterval();
  // Crossings are collected into a fixed 16-entry buffer on the stack.
  QkSolution buffer[16];
  QkSolutionArray solutions(16, buffer);
  ZV_RMC_CHECK(m_curve->GlobalPropertyAnalysis(interval, kPlaneCrossingProperty, c, normal,
                                               tolerance, solutions));
  // A second analysis at ten times the tolerance runs only when the first finds nothing.
  if (solutions.GetSize() == 0)
    ZV_RMC_CHECK(m_curve->GlobalPropertyAnalysis(interval, kPlaneCrossingProperty, c, normal,
                                                 10.0 * tolerance, solutions));
  if (solutions.GetSize() == 0) {
    // No crossing: an end of the curve near the plane, the start first.
    ZvCoordinateSystem frame;
    ZV_RMC_CHECK(frame.SetSystemNormal(ZvConvertPoint(centre), ZvConvertVector(normal)));
    QkVector3d start, end;
    ZV_RMC_CHECK(m_curve->GetEnds(start, end));
    point startFoot, endFoot;
    const point s = ZvConvertPoint(start), e = ZvConvertPoint(end);
    frame.ProjectToXYPlane(s, startFoot);
    frame.ProjectToXYPlane(e, endFoot);
    // Each distance runs from a curve end to its foot on the plane. An end within 50 times the
    // tolerance is taken, the start first. Example: tolerance 0.01 accepts ends within 0.5.
    const double startDistance = Distance(s, startFoot), endDistance = Distance(e, endFoot);
    double t;
    if (50.0 * tolerance > startDistance)
      t = interval.GetMin();
    else if (50.0 * tolerance > endDistance)
      t = interval.GetMax();
    else
      return ZV_OK;
    QkVector3d values[2];
    ZV_RMC_CHECK(m_curve->Evaluate(t, 1, 1, values));
    contact = values[0];
    found = true;
    return ZV_OK;
  }
  // Of all crossings, the one whose distance to the centre comes closest to m_radius wins.
  // Example: with radius 2, crossings at distances 1.9 and 3 score 0.1 and 1, so the first is
  // taken.
  double best = 1e20;
  for (uint32_t i = 0; i < solutions.GetSize(); ++i) {
    QkVector3d q;
    ZV_RMC_CHECK(m_curve->EvaluatePoint(solutions[i].m_ends[0][0], q));
    const double w = std::fabs(q.DistanceBetween(centre) - m_radius);
    if (w < best) {
      best = w;
      contact = q;
      found = true;
    }
  }
  return ZV_OK;
}

uint32_t ZvBlendSupportCurve::EstimateSamplesNeeded() const {
  // Two samples per control point, at least 15; a null curve gives 15.
  return AtLeast(m_curve ? 2ull * m_curve->GetNumberControlPoints() : 0, kLeastSamples);
}

ZvResultCode ZvBlendSupportCurve::DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                                         QkTA<QkSurface*>&) const {
  curves.Add(const_cast<QkBSplineCurve*>(m_curve));
  return ZV_OK;
}

// ---- Surface -------------------------------------------------------------------------------------

ZvBlendSupportSurface::~ZvBlendSupportSurface() {
  // Both the surface and its offset are owned by the support and deleted with it.
  delete m_offsetSurface;
  delete m_surface;
}

// The spine direction is not used. The centre is dropped onto the offset surface, and the base
// surface is evaluated at the drop's uv, so the contact is the base point under the nearest offset
// point.
ZvResultCode ZvBlendSupportSurface::GetSupportIntersection(const QkVector3d& centre,
                                                           const QkVector3d&, double tolerance,
                                                           bool& found, QkVector3d& contact,
                                                           QkVector2d&) const {
  found = false;
  if (!m_surface || !m_offsetSurface) ZV_RMC_FAIL_WITH(ZV_FAIL);
  bool dropped = false;
  QkVector3d dropUv(0.0, 0.0, 0.0);
  double distance = 0.0;
  ZV_RMC_CHECK(ZvDropPoint(m_offsetSurface, centre, tolerance, dropped, dropUv, distance));
  if (!dropped) return ZV_OK;
  const QkVector2d drop(dropUv.x, dropUv.y);
  // Example: tolerance 0.001 and m_dropScale 0.01 give 100 * max(0.015, 0.1) = 10. Drops within
  // this distance are accepted without the further checks.
  const double limit = 100.0 * std::fmax(15.0 * tolerance, 10.0 * m_dropScale);
  if (distance > limit) {
    // Far from the centre: a drop that stopped at the domain's edge, or that lies beyond a tenth
    // of the radius, is no contact.
    const QkExtent2d domain = m_offsetSurface->GetNaturalUVDomain();
    const QkVector2d lo = domain.GetMin(), hi = domain.GetMax();
    if (std::fabs(drop.x - lo.x) < 1e-6 || std::fabs(drop.y - lo.y) < 1e-6 ||
        std::fabs(drop.x - hi.x) < 1e-6 || std::fabs(drop.y - hi.y) < 1e-6)
      return ZV_OK;
    if (distance > m_radius / 10.0) return ZV_OK;
  }
  // The uv output is left untouched.
  ZV_RMC_CHECK(m_surface->EvaluatePoint(drop, contact));
  found = true;
  return ZV_OK;
}

uint32_t ZvBlendSupportSurface::EstimateSamplesNeeded() const {
  const QkSurface* s = m_surface;
  // Offset layers are unwrapped down to their base. Only a B-spline base yields an estimate from
  // its poles; any other base, or none, gives 15.
  while (s && s->IsKindOf(kOffsetSurfaceType))
    s = static_cast<const QkOffsetSurface*>(s)->GetBaseSurface();
  if (!s || !s->IsKindOf(kBSplineSurfaceType)) return kLeastSamples;
  const QkBSplineSurface* spline = static_cast<const QkBSplineSurface*>(s);
  const uint64_t poles = static_cast<uint64_t>(spline->GetNumberControlPoints(QK_U_PARAM)) +
                         spline->GetNumberControlPoints(QK_V_PARAM);
  // Example: 8 poles in u and 6 in v give 28.
  return AtLeast(2 * poles, kLeastSamples);
}

ZvResultCode ZvBlendSupportSurface::DumpForDebuggingOutput(QkTA<QkCurve*>&,
                                                           QkTA<QkSurface*>& surfaces) const {
  surfaces.Add(const_cast<QkSurface*>(m_surface));
  surfaces.Add(const_cast<QkSurface*>(m_offsetSurface));
  return ZV_OK;
}

QkSurface* ZvBlendSupportSurface::CreateSupportSurface(const QkContext& context, double) {
  if (!m_surface) return nullptr;
  QkSurface* copy = nullptr;
  // The caller owns the copy; a failed copy gives null.
  if (m_surface->Copy(context, copy) != ZV_OK) return nullptr;
  return copy;
}

// ---- Sphere --------------------------------------------------------------------------------------

ZvResultCode ZvBlendSupportSphere::GetSupportIntersection(const QkVector3d& centre,
                                                          const QkVector3d&, double, bool& found,
                                                          QkVector3d& contact,
                                                          QkVector2d&) const {
  found = false;
  // The contact lies on the ray from the sphere centre towards the ball centre. Example: sphere at
  // the origin with radius 3 and centre (0, 0, 5) give (0, 0, 3). A ball centre at the sphere
  // centre fails in Unitize.
  QkVector3d u = centre - m_centre;
  ZV_RMC_CHECK(u.Unitize());
  contact = m_centre + u * m_sphereRadius;
  found = true;
  return ZV_OK;
}

ZvResultCode ZvBlendSupportSphere::DumpForDebuggingOutput(QkTA<QkCurve*>&,
                                                          QkTA<QkSurface*>&) const {
  // Nothing is dumped for a sphere.
  return ZV_OK;
}

// ---- Frame kinds ---------------------------------------------------------------------------------

ZvBlendSupportSystemSurface::ZvBlendSupportSystemSurface(const ZvCoordinateSystem& frame)
    : m_frame(frame), m_globalToLocal(nullptr) {
  rmatrix* matrix = nullptr;
  // The global-to-local matrix is computed once. On failure it stays null, and every later
  // GetLocalCoordinates call fails.
  if (m_frame.GlobalToLocalTransform(m_stack(), matrix) == ZV_OK) m_globalToLocal = matrix;
}

ZvResultCode ZvBlendSupportSystemSurface::DumpForDebuggingOutput(QkTA<QkCurve*>&,
                                                                 QkTA<QkSurface*>&) const {
  return ZV_OK;
}

ZvResultCode ZvBlendSupportSystemSurface::GetLocalCoordinates(const QkVector3d& p, double& x,
                                                              double& y, double& z) const {
  if (!m_globalToLocal) ZV_RMC_FAIL_WITH(ZV_FAIL);
  const point global = ZvConvertPoint(p);
  point local = ZvMakePoint(0.0, 0.0, 0.0);
  // A non-zero return is converted to a status. If the conversion yields ZV_OK, the call goes on
  // with the local point as written.
  if (A_trapoi(&global, m_globalToLocal, &local) != 0) {
    const ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RMC_FAIL_WITH(rc);
  }
  x = local.x;
  y = local.y;
  z = local.z;
  return ZV_OK;
}

QkVector3d ZvBlendSupportSystemSurface::LocalToGlobal(double x, double y, double z) const {
  point global;
  m_frame.LocalToGlobal(x, y, z, global);
  return ZvConvertPoint(global);
}

QkVector3d ZvBlendSupportSystemSurface::TorusPoint(double majorRadius, double minorRadius,
                                                   double theta, double phi) const {
  // A point of the torus in local coordinates: the distance from the axis is R + r cos phi and the
  // height is r sin phi, then it is taken to global.
  const double r = majorRadius + minorRadius * std::cos(phi);
  return LocalToGlobal(std::cos(theta) * r, std::sin(theta) * r, minorRadius * std::sin(phi));
}

ZvResultCode ZvBlendSupportPlane::GetSupportIntersection(const QkVector3d& centre,
                                                         const QkVector3d&, double, bool& found,
                                                         QkVector3d& contact, QkVector2d&) const {
  found = false;
  double x, y, z;
  ZV_RMC_CHECK(GetLocalCoordinates(centre, x, y, z));
  // The plane is local z = 0, so the contact is the centre with its local z dropped.
  contact = LocalToGlobal(x, y, 0.0);
  found = true;
  return ZV_OK;
}

QkSurface* ZvBlendSupportPlane::CreateSupportSurface(const QkContext& context, double size) {
  // A square patch of half-width `size` about the frame origin, with unit scale in both
  // directions.
  return new (context)
      QkPlane(ZvConvertPoint(m_frame.GetOrigin()), ZvConvertVector(m_frame.GetXAxis()),
              ZvConvertVector(m_frame.GetYAxis()), QkVector2d(1.0, 1.0),
              QkExtent2d(QkVector2d(-size, -size), QkVector2d(size, size)));
}

ZvResultCode ZvBlendSupportCylinder::GetSupportIntersection(const QkVector3d& centre,
                                                            const QkVector3d&, double,
                                                            bool& found, QkVector3d& contact,
                                                            QkVector2d&) const {
  found = false;
  double x, y, z;
  ZV_RMC_CHECK(GetLocalCoordinates(centre, x, y, z));
  // Radial projection at the same height. Example: radius 2 and local (3, 4, 1) give (1.2, 1.6,
  // 1). A centre on the axis gets theta = atan2(0, 0) = 0.
  const double theta = std::atan2(y, x);
  contact = LocalToGlobal(m_radius * std::cos(theta), m_radius * std::sin(theta), z);
  found = true;
  return ZV_OK;
}

QkSurface* ZvBlendSupportCylinder::CreateSupportSurface(const QkContext& context, double size) {
  QkCylinder* cylinder = new (context)
      QkCylinder(ZvConvertPoint(m_frame.GetOrigin()), ZvConvertVector(m_frame.GetXAxis()),
                 ZvConvertVector(m_frame.GetYAxis()), m_radius, 0, 0);
  if (!cylinder) return nullptr;
  // A negative or NaN size is reported, and the cylinder is returned with its default domain.
  if (!(size >= 0.0)) {
    ZV_RMC_REPORT(ZV_INVALID_INPUT);
    return cylinder;
  }
  QkExtent2d domain = cylinder->GetSTEPUVDomain();
  // The u range is kept, and v is set to [-size, size].
  domain = QkExtent2d(QkVector2d(domain.GetMin().x, -size), QkVector2d(domain.GetMax().x, size));
  if (cylinder->AdjustSTEPUVDomain(domain) != ZV_OK) ZV_RMC_REPORT(ZV_INVALID_INPUT);
  return cylinder;
}

ZvResultCode ZvBlendSupportTorus::GetSupportIntersection(const QkVector3d& centre,
                                                         const QkVector3d&, double, bool& found,
                                                         QkVector3d& contact, QkVector2d&) const {
  found = false;
  double x, y, z;
  ZV_RMC_CHECK(GetLocalCoordinates(centre, x, y, z));
  double theta, phi;
  // The nearest point on the tube circle in the centre's own meridian, found with phi measured
  // about that circle.
  TorusAngles(x, y, z, m_majorRadius, false, theta, phi);
  contact = TorusPoint(m_majorRadius, m_minorRadius, theta, phi);
  found = true;
  return ZV_OK;
}

namespace {

QkSurface* MakeTorus(const QkContext& context, const ZvCoordinateSystem& frame, double major,
                     double minor) {
  // The full 0 to 360 range in both parameters.
  return new (context)
      QkTorus(ZvConvertPoint(frame.GetOrigin()), ZvConvertVector(frame.GetXAxis()),
              ZvConvertVector(frame.GetYAxis()),
              QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(360.0, 360.0)), major, minor, 0);
}

}  // namespace

QkSurface* ZvBlendSupportTorus::CreateSupportSurface(const QkContext& context, double) {
  return MakeTorus(context, m_frame, m_majorRadius, m_minorRadius);
}

ZvResultCode ZvBlendSupportDegenerateTorus::GetSupportIntersection(const QkVector3d& centre,
                                                                   const QkVector3d&, double,
                                                                   bool& found,
                                                                   QkVector3d& contact,
                                                                   QkVector2d&) const {
  found = false;
  double x, y, z;
  ZV_RMC_CHECK(GetLocalCoordinates(centre, x, y, z));
  double theta1, phi1, theta2, phi2;
  TorusAngles(x, y, z, m_majorRadius, false, theta1, phi1);
  // The candidates lie in the centre's meridian and in the opposite one. The one whose offset
  // point, at minor radius plus m_offset, is nearer the centre picks the angles, and the contact
  // is then the plain torus point at those angles.
  TorusAngles(x, y, z, m_majorRadius, true, theta2, phi2);
  const double offsetMinor = m_minorRadius + m_offset;
  const QkVector3d q1 = TorusPoint(m_majorRadius, offsetMinor, theta1, phi1);
  const QkVector3d q2 = TorusPoint(m_majorRadius, offsetMinor, theta2, phi2);
  if (q1.DistanceBetween(centre) < q2.DistanceBetween(centre))
    contact = TorusPoint(m_majorRadius, m_minorRadius, theta1, phi1);
  else
    contact = TorusPoint(m_majorRadius, m_minorRadius, theta2, phi2);
  found = true;
  return ZV_OK;
}

QkSurface* ZvBlendSupportDegenerateTorus::CreateSupportSurface(const QkContext& context, double) {
  return MakeTorus(context, m_frame, m_majorRadius, m_minorRadius);
}

ZvResultCode ZvBlendSupportDegenerateTorus::CheckOffsetOrientation(const QkVector3d& p,
                                                                   double tolerance,
                                                                   bool& decided,
                                                                   bool& flipped) {
  decided = false;
  double x, y, z;
  ZV_RMC_CHECK(GetLocalCoordinates(p, x, y, z));
  double theta1, phi1, theta2, phi2;
  TorusAngles(x, y, z, m_majorRadius, false, theta1, phi1);
  TorusAngles(x, y, z, m_majorRadius, true, theta2, phi2);
  // Four candidates: plus and minus offset in each of the two meridians. Even indices are plus and
  // odd indices are minus.
  const double plus = m_minorRadius + m_offset, minus = m_minorRadius - m_offset;
  const double d[4] = {TorusPoint(m_majorRadius, plus, theta1, phi1).DistanceBetween(p),
                       TorusPoint(m_majorRadius, minus, theta1, phi1).DistanceBetween(p),
                       TorusPoint(m_majorRadius, plus, theta2, phi2).DistanceBetween(p),
                       TorusPoint(m_majorRadius, minus, theta2, phi2).DistanceBetween(p)};
  int hits = 0, hit = -1;
  // The tolerance is tried first, then 15 times the tolerance, but only if the first pass matched
  // nothing.
  for (double limit : {tolerance, 15.0 * tolerance}) {
    for (int k = 0; k < 4; ++k) {
      if (d[k] < limit) {
        ++hits;
        hit = k;
      }
    }
    if (hits != 0) break;
  }
  // With no match or several matches, decided stays false, flipped is untouched and the offset
  // keeps its sign.
  if (hits != 1) return ZV_OK;
  decided = true;
  flipped = (hit % 2) == 1;
  // Only a minus match flips the sign, so that minor radius plus m_offset in
  // GetSupportIntersection matches the offset side found here. Example: only d[3] within the
  // tolerance flips it.
  if (flipped) m_offset = -m_offset;
  return ZV_OK;
}

// ---- Blend surface -------------------------------------------------------------------------------

ZvBlendSupportBlendSurface::~ZvBlendSupportBlendSurface() { delete m_spine; }

ZvResultCode ZvBlendSupportBlendSurface::GetSupportIntersection(const QkVector3d& centre,
                                                                const QkVector3d&, double,
                                                                bool& found, QkVector3d& contact,
                                                                QkVector2d&) const {
  found = false;
  QkVector3d foot, tangent;
  // A foot that cannot be found is no contact (its own failure is in the trace).
  if (FindSpineFoot(m_spine, centre, foot, tangent) != ZV_OK) return ZV_OK;
  QkVector3d u = foot - centre;
  ZV_RMC_CHECK(u.Unitize());
  // The two points on the pipe along the line to the centre. Example: the centre 5 from the foot,
  // pipe radius 1 and m_radius 4 give a at 6 and b at 4, so b is taken.
  const QkVector3d a = foot + u * m_pipeRadius, b = foot - u * m_pipeRadius;
  contact = std::fabs(a.DistanceBetween(centre) - m_radius) <
                    std::fabs(b.DistanceBetween(centre) - m_radius)
                ? a
                : b;
  found = true;
  return ZV_OK;
}

uint32_t ZvBlendSupportBlendSurface::EstimateSamplesNeeded() const {
  // Four samples per spine control point, at least 15.
  return AtLeast(m_spine ? 4ull * m_spine->GetNumberControlPoints() : 0, kLeastSamples);
}

ZvResultCode ZvBlendSupportBlendSurface::DumpForDebuggingOutput(QkTA<QkCurve*>& curves,
                                                                QkTA<QkSurface*>&) const {
  curves.Add(const_cast<QkBSplineCurve*>(m_spine));
  return ZV_OK;
}

// ---- Spine ---------------------------------------------------------------------------------------

ZvResultCode EvaluateSpine(const QkBSplineCurve* spine, double t, QkVector3d& point,
                           QkVector3d& derivative) {
  if (!spine) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  const QkExtent1d interval = spine->GetNaturalInterval();
  const double s = interval.GetMin(), e = interval.GetMax();
  // Only t past the end is adjusted, by at most one period on a closed spine. Example: [0, 10]
  // with t = 13 gives 3 when closed and 10 when open. A t below s is passed on unchanged.
  if (t > e) {
    if (spine->IsClosed(interval, 0.0))
      t -= e - s;
    else
      t = e;
  }
  QkVector3d values[2];
  // Only the point and the first derivative are used; the third argument is 1 in the first half of
  // the interval and 0 in the second.
  ZV_RMC_CHECK(spine->Evaluate(t, 1, t < s + 0.5 * (e - s) ? 1 : 0, values));
  point = values[0];
  derivative = values[1];
  return ZV_OK;
}

ZvResultCode FindSpineFoot(const QkBSplineCurve* spine, const QkVector3d& point, QkVector3d& foot,
                           QkVector3d& tangent) {
  if (!spine) ZV_RMC_FAIL_WITH(ZV_INVALID_INPUT);
  const QkExtent1d interval = spine->GetNaturalInterval();
  const double s = interval.GetMin(), e = interval.GetMax();
  // A bisection on the fraction of the natural interval for where (foot - point) · tangent changes
  // sign. A negative value moves the fraction forward and a positive one moves it back, with the
  // step halved each pass. This finds the foot when the sign changes once. After 35 passes the
  // step is 0.25 / 2^34 of the interval, and the call fails if |d| has not fallen below 1e-8.
  double a = 0.5, step = 0.25;
  for (int pass = 0; pass < 35; ++pass) {
    const double t = a <= 0.0 ? s : a >= 1.0 ? e : s + a * (e - s);
    ZV_RMC_CHECK(EvaluateSpine(spine, t, foot, tangent));
    ZV_RMC_CHECK(tangent.Unitize());
    const double d = (foot - point).Dot(tangent);
    if (std::fabs(d) < 1e-8) return ZV_OK;
    a += d < 0.0 ? step : -step;
    step /= 2.0;
  }
  ZV_RMC_FAIL_WITH(ZV_FAIL);
}
