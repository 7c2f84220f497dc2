// The kernel's exact curves and surfaces: lines, ellipses, planes, cones, cylinders, spheres and
// tori keep their fields beside an exact NURBS record, which every evaluation uses. Their own
// edits keep both in step; an edit the fields cannot follow (a scale that is not uniform, a
// change of a control point) leaves the record alone in charge, and GetCanonical then answers
// 1001.
#include <cmath>

#include "QkGeomSupport.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkContext.h"
#include "qk/QkEllipse.h"
#include "qk/QkLine.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"

namespace {

// kDeg turns degrees into radians by multiplying and radians into degrees by dividing: 180 * kDeg
// is kPi, and kPi / kDeg is 180. The fields below keep angles in degrees, while the records take
// radians.
constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

// Builds a placement with SetCanonical from an origin and X and Y directions, for the constructors
// that take bare vectors.
QkAxis2Placement Frame(const QkVector3d& origin, const QkVector3d& xAxis,
                       const QkVector3d& yAxis) {
  QkAxis2Placement frame;
  frame.SetCanonical(origin, xAxis, yAxis);
  return frame;
}

// Whether the box spans a finite, non-empty domain (an exact surface without one holds no
// record: it keeps its fields and answers its geometry with 1001).
bool Spans(const QkExtent2d& d) {
  const QkVector2d lo = d.GetMin(), hi = d.GetMax();
  return qkg::Finite(lo) && qkg::Finite(hi) && lo.x < hi.x && lo.y < hi.y;
}

// Gives the direction at `angle` radians from the frame's X axis towards its Y axis. It is used
// for the generator's half plane at the start angle and for the torus tube's centre.
QkVector3d Radial(const QkAxis2Placement& frame, double angle) {
  return frame.GetXAxis() * std::cos(angle) + frame.GetYAxis() * std::sin(angle);
}

// The placement moved by a similarity (axes re-made unit); false for another map.
bool MovePlacement(const qkg::Affine& affine, QkAxis2Placement& frame) {
  if (!affine.similarity) return false;
  const QkVector3d x = affine.Vector(frame.GetXAxis()), y = affine.Vector(frame.GetYAxis());
  // A mapped frame that SetCanonical rejects also counts as false, so the caller leaves its fields
  // unsynced.
  return frame.SetCanonical(affine.Point(frame.GetOrigin()), x, y) == 1000;
}

}  // namespace

// ---- Line ------------------------------------------------------------------------------------

QkLine::QkLine(const QkVector3d& start, const QkVector3d& end)
    : QkBSplineCurve(3), m_point(start), m_vector(end - start), m_domain(0.0, 1.0), m_scale(1.0) {
  // The fields describe start + t * (end - start) over [0, 1]. For example, start (1,1,1) and end
  // (3,1,1) give m_vector (2,0,0).
  BuildRecord();
}

// Any dimension other than 2 gives a 3-D curve. The interval is the parameter domain, and scale is
// kept for IsLine, which measures m_vector * m_scale.
QkLine::QkLine(const QkVector3d& origin, const QkVector3d& direction, const QkExtent1d& interval,
               double scale, uint32_t dimension)
    : QkBSplineCurve(dimension == 2 ? 2 : 3), m_point(origin), m_vector(direction),
      m_domain(interval), m_scale(scale) {
  BuildRecord();
}

// Makes the record from the points that the fields give at the two ends of m_domain, with the
// record's knots spanning that same domain. On a rejected interval or a failing NURBS call,
// LoadRecord is never reached.
void QkLine::BuildRecord() {
  QkExtent1d range = m_domain;
  if (QKG_CHECK_INTERVAL(range) != 1000) return;
  QkVector3d a, b;
  EvaluatePointFast(range.GetMin(), a);
  EvaluatePointFast(range.GetMax(), b);
  qkg::WorkStack work;
  curve record;
  U_inicur(&record);
  const double span[2] = {range.GetMin(), range.GetMax()};
  if (N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, &record, work.get()) != 0 ||
      U_curkts(&record, span) != 0 || (m_dimension == 2 && U_cur3t2(&record) != 0)) {
    QKG_NURBS_FAIL();
    return;
  }
  LoadRecord(&record);
}

// Reads the point, vector and domain back from the record after a record edit. It acts only on a
// two-point, degree-one record for which U_iscurr answers false; otherwise the fields stay as they
// were.
void QkLine::SyncFields() {
  const curve* c = GetGwNurbPointer();
  if (!c || c->n != 1 || c->p != 1 || U_iscurr(c)) return;
  double x0, y0, z0, x1, y1, z1, a, b;
  A_exteco(&c->P[0], &x0, &y0, &z0);
  A_exteco(&c->P[1], &x1, &y1, &z1);
  U_curpar(c, &a, &b);
  // The record runs from P0 at a to P1 at b, so the speed is (P1 - P0) / (b - a) and the point at
  // t = 0 is P0 - a * speed. For example, P0 (0,0,0) and P1 (2,0,0) over [1, 2] give vector
  // (2,0,0) and point (-2,0,0).
  m_vector = (QkVector3d(x1, y1, z1) - QkVector3d(x0, y0, z0)) * (1.0 / (b - a));
  m_point = QkVector3d(x0, y0, z0) - m_vector * a;
  m_domain.SetMinMax(a, b);
  // The vector now carries the whole speed, so the scale goes back to 1.
  m_scale = 1.0;
}

int32_t QkLine::Copy(const QkContext& context, QkCurve*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

// The samples and tolerance are ignored because the line answers exactly. The negated test returns
// 0 for a zero, tiny or NaN length; otherwise point is the curve at the start of its domain and
// direction is the unit vector of m_vector * m_scale.
int QkLine::IsLine(uint32_t samples, double tolerance, QkVector3d& point,
                   QkVector3d& direction) const {
  (void)samples;
  (void)tolerance;
  const double length = (m_vector * m_scale).Length();
  if (!(length > 1e-300)) return 0;
  EvaluatePointFast(m_domain.GetMin(), point);
  direction = m_vector * (m_scale / length);
  return 1;
}

// Each record edit below runs on the base class first and refreshes the fields from the changed
// record only when it returns 1000.
int32_t QkLine::ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) {
  const int32_t rc = QkBSplineCurve::ReverseParameterization(interval, result);
  if (rc == 1000) SyncFields();
  return rc;
}

int32_t QkLine::EditParameterization(const QkExtent1d& interval) {
  const int32_t rc = QkBSplineCurve::EditParameterization(interval);
  if (rc == 1000) SyncFields();
  return rc;
}

int32_t QkLine::Transform(const QkMatrix& matrix) {
  const int32_t rc = QkBSplineCurve::Transform(matrix);
  if (rc == 1000) SyncFields();
  return rc;
}

int32_t QkLine::Trim(QkExtent1d& interval) {
  const int32_t rc = QkBSplineCurve::Trim(interval);
  if (rc == 1000) SyncFields();
  return rc;
}

// ---- Ellipse ---------------------------------------------------------------------------------

QkEllipse::QkEllipse(const QkAxis2Placement& position, double xRadius, double yRadius,
                     const QkExtent1d& domainDeg)
    : QkBSplineCurve(3), m_synced(0), m_position(position), m_domain(domainDeg),
      m_xRadius(xRadius), m_yRadius(yRadius), m_polar(GetContext()) {
  // The record is built over the domain in radians, while m_domain keeps the degrees it was given:
  // 90 to 180 degrees becomes about 1.5708 to 3.1416.
  QkExtent1d radians;
  radians.SetMinMax(domainDeg.GetMin() * kDeg, domainDeg.GetMax() * kDeg);
  BuildRecord(radians);
}

// This form takes the interval in radians and stores m_domain in degrees by dividing by kDeg. Any
// dimension other than 2 gives a 3-D curve.
QkEllipse::QkEllipse(const QkVector3d& centre, const QkVector3d& majorAxis,
                     const QkVector3d& minorAxis, const QkExtent1d& interval, double majorRadius,
                     double minorRadius, uint32_t dimension)
    : QkBSplineCurve(dimension == 2 ? 2 : 3), m_synced(0),
      m_position(Frame(centre, majorAxis, minorAxis)), m_xRadius(majorRadius),
      m_yRadius(minorRadius), m_polar(GetContext()) {
  m_domain.SetMinMax(interval.GetMin() / kDeg, interval.GetMax() / kDeg);
  BuildRecord(interval);
}

// Makes the record from the frame and radii over the interval in radians: N_conell gets the angles
// in degrees, while the knots span the radians. Radii that are not positive, or are NaN or
// infinite, are reported with 1001 and no record is loaded.
void QkEllipse::BuildRecord(const QkExtent1d& interval) {
  if (QKG_CHECK_INTERVAL(interval) != 1000) return;
  if (!(m_xRadius > 0.0) || !(m_yRadius > 0.0) || !std::isfinite(m_xRadius) ||
      !std::isfinite(m_yRadius)) {
    QKG_FAIL(1001, "ellipse radius not positive");
    return;
  }
  qkg::WorkStack work;
  curve record;
  U_inicur(&record);
  const point O = qkg::ToPoint(m_position.GetOrigin());
  const point X = qkg::ToPoint(m_position.GetXAxis()), Y = qkg::ToPoint(m_position.GetYAxis());
  const double span[2] = {interval.GetMin(), interval.GetMax()};
  if (N_conell(&O, &X, &Y, m_xRadius, m_yRadius, interval.GetMin() / kDeg,
               interval.GetMax() / kDeg, 0, &record, work.get()) != 0 ||
      U_curkts(&record, span) != 0 || (m_dimension == 2 && U_cur3t2(&record) != 0)) {
    QKG_NURBS_FAIL();
    return;
  }
  // The print is taken only when the record loads, so a failed load leaves the fields unconfirmed.
  if (LoadRecord(&record) == 1000) m_synced = RecordPrint();
}

// Recomputes the angles from the end points after a record edit that moved the ends. It maps both
// ends into the frame and divides out the radii before calling atan2. If an evaluation fails, it
// returns without renewing the print.
void QkEllipse::SyncDomain() {
  // The parametric angles of the record's ends in the ellipse's frame.
  const QkExtent1d natural = GetNaturalInterval();
  QkVector3d a, b;
  if (EvaluatePoint(natural.GetMin(), a) != 1000 || EvaluatePoint(natural.GetMax(), b) != 1000)
    return;
  const QkVector3d la = m_position.InvertPoint3d(a), lb = m_position.InvertPoint3d(b);
  double t0 = std::atan2(la.y / m_yRadius, la.x / m_xRadius);
  double t1 = std::atan2(lb.y / m_yRadius, lb.x / m_xRadius);
  // atan2 answers in (-180, 180] degrees, so an arc that crosses that cut wraps. Ends at 170 and
  // 190 degrees give t0 = 170 and t1 = -170, which is raised to 190; equal ends, as on a closed
  // ellipse, give t0 to t0 + 360.
  if (t1 <= t0 + 1e-12) t1 += 2.0 * kPi;
  m_domain.SetMinMax(t0 / kDeg, t1 / kDeg);
  m_synced = RecordPrint();
}

// The radii count as equal within 1e-12 of the larger one: 2 and 2 + 1e-13 differ by 1e-13, which
// is under 2e-12, so the answer is 1.
int QkEllipse::IsCircle() const {
  return std::fabs(m_xRadius - m_yRadius) <= 1e-12 * std::fmax(m_xRadius, m_yRadius) ? 1 : 0;
}

// Answers the fields only while m_synced still equals the record's print. Any record edit that did
// not renew the print, such as a transform that is not a similarity, gives 1001.
int32_t QkEllipse::GetCanonical(QkAxis2Placement& placement, double& majorRadius,
                                double& minorRadius) const {
  if (!GetGwNurbPointer()) return QKG_FAIL(1001, "ellipse without a record");
  if (m_synced != RecordPrint())
    return QKG_FAIL(1001, "the curve is no longer an exact ellipse");
  placement = m_position;
  majorRadius = m_xRadius;
  minorRadius = m_yRadius;
  return 1000;
}

int32_t QkEllipse::Copy(const QkContext& context, QkCurve*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

int32_t QkEllipse::ReverseParameterization(const QkExtent1d& interval, QkExtent1d& result) {
  // synced is read before the base edit, because the edit changes the print and a comparison made
  // afterwards would not match.
  const bool synced = m_synced == RecordPrint();
  const int32_t rc = QkBSplineCurve::ReverseParameterization(interval, result);
  if (rc != 1000 || !synced) return rc;
  // Running the other way round: the frame's Y axis turns over.
  m_position.SetCanonical(m_position.GetOrigin(), m_position.GetXAxis(), -m_position.GetYAxis());
  SyncDomain();
  return 1000;
}

int32_t QkEllipse::EditParameterization(const QkExtent1d& interval) {
  // A new parameter range leaves the angles that the ellipse covers in m_domain as they are, so
  // only the print is renewed.
  const bool synced = m_synced == RecordPrint();
  const int32_t rc = QkBSplineCurve::EditParameterization(interval);
  if (rc == 1000 && synced) m_synced = RecordPrint();
  return rc;
}

int32_t QkEllipse::Trim(QkExtent1d& interval) {
  const bool synced = m_synced == RecordPrint();
  const int32_t rc = QkBSplineCurve::Trim(interval);
  // Trimming moves the ends, so the angles are read back from the new end points.
  if (rc == 1000 && synced) SyncDomain();
  return rc;
}

// The matrix is read first, so one that QKG_READ_AFFINE rejects returns before the record changes.
// For a similarity, the frame moves and both radii scale by maxScale; for any other map, the
// record is left alone in charge.
int32_t QkEllipse::Transform(const QkMatrix& matrix) {
  const bool synced = m_synced == RecordPrint();
  qkg::Affine affine;
  int32_t rc = QKG_READ_AFFINE(matrix, affine);
  if (rc != 1000) return rc;
  if ((rc = QkBSplineCurve::Transform(matrix)) != 1000) return rc;
  if (synced && MovePlacement(affine, m_position)) {
    m_xRadius *= affine.maxScale;
    m_yRadius *= affine.maxScale;
    m_synced = RecordPrint();
  }
  return 1000;
}

// ---- Plane -----------------------------------------------------------------------------------

namespace {

// The bilinear record over [u0, u1] x [v0, v1] with the four corner points.
int32_t BilinearRecord(const QkVector3d corners[2][2], const QkExtent2d& d, surface& out,
                       stacks* stk) {
  // The knots are clamped and of degree one, u0 u0 u1 u1 and v0 v0 v1 v1, with unit weights.
  // corners[i][j] is the corner at the i-th u end and the j-th v end.
  const double U[4] = {d.GetMin().x, d.GetMin().x, d.GetMax().x, d.GetMax().x};
  const double V[4] = {d.GetMin().y, d.GetMin().y, d.GetMax().y, d.GetMax().y};
  const point rows[2][2] = {{qkg::ToPoint(corners[0][0]), qkg::ToPoint(corners[0][1])},
                            {qkg::ToPoint(corners[1][0]), qkg::ToPoint(corners[1][1])}};
  const point* P[2] = {rows[0], rows[1]};
  const double wrow[2] = {1.0, 1.0};
  const double* W[2] = {wrow, wrow};
  // The arguments U[1], U[2], V[1] and V[2] pass the bounds of the domain again.
  if (N_igs128(1, 1, 1, 1, U, V, W, P, U[1], U[2], V[1], V[2], &out, stk) != 0)
    return QKG_NURBS_FAIL();
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) out.P[i][j].w = GX_NO_WEIGHT;
  return 1000;
}

}  // namespace

// Point-and-normal form: the frame's Z comes from the unit normal. A zero or NaN normal is
// reported with 1007, and the plane falls back to the world X and Y axes at point.
QkPlane::QkPlane(const QkVector3d& point, const QkVector3d& normal)
    : m_synced(0), m_uvScale(1.0, 1.0) {
  QkVector3d n = normal;
  if (!(n.Length() >= 1e-12)) {
    qkos_ErrorMessage(1007, __FILE__, __LINE__, "zero plane normal");
    m_position.SetCanonical(point, QkVector3d(1.0, 0.0, 0.0), QkVector3d(0.0, 1.0, 0.0));
    BuildRecord();
    return;
  }
  n.Unitize();
  // An X axis perpendicular to the normal, from the coordinate axis least along it.
  QkVector3d seed = std::fabs(n.x) <= std::fabs(n.y) && std::fabs(n.x) <= std::fabs(n.z)
                        ? QkVector3d(1.0, 0.0, 0.0)
                        : (std::fabs(n.y) <= std::fabs(n.z) ? QkVector3d(0.0, 1.0, 0.0)
                                                            : QkVector3d(0.0, 0.0, 1.0));
  // Removes the seed's part along n. For n = (0,0,1) the ties pick the X seed, so x = (1,0,0), and
  // the Y axis is n * x.
  QkVector3d x = seed - n * seed.Dot(n);
  x.Unitize();
  m_position.SetCanonical(point, x, n * x);
  BuildRecord();
}

// Full form: the frame is taken as given, and uvScale sets the length that one unit of u or v
// covers, since ProjectPointToUVDomain divides by it.
QkPlane::QkPlane(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
                 const QkVector2d& uvScale, const QkExtent2d& uvDomain)
    : m_synced(0), m_domain(uvDomain), m_uvScale(uvScale) {
  m_position.SetCanonical(origin, xAxis, yAxis);
  BuildRecord();
}

void QkPlane::BuildRecord() {
  // An unbounded plane's record spans [0, 1]^2; the record is exact beyond its domain too.
  const QkVector2d lo = m_domain.GetMin(), hi = m_domain.GetMax();
  const bool bounded = qkg::Finite(lo) && qkg::Finite(hi) && lo.x < hi.x && lo.y < hi.y;
  QkExtent2d d = m_domain;
  // An unbounded plane, including one whose domain has a NaN bound or zero width, uses [0,1]^2 for
  // the record while m_domain keeps its own values.
  if (!bounded) d.SetMinMax(QkVector2d(0.0, 0.0), QkVector2d(1.0, 1.0));
  QkVector3d corners[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      EvaluatePointFast(QkVector2d(i ? d.GetMax().x : d.GetMin().x, j ? d.GetMax().y : d.GetMin().y),
                        corners[i][j]);
  qkg::WorkStack work;
  surface record;
  U_inisur(&record);
  if (BilinearRecord(corners, d, record, work.get()) != 1000) return;
  // Only a loaded record sets the print. If BilinearRecord fails, the method returns with the old
  // record and print in place.
  if (LoadRecord(&record) == 1000) m_synced = RecordPrint();
}

namespace {

// The plane's frame, scales and origin read back from its record: false when the record is no
// longer a plane with perpendicular parameter directions.
bool ReadPlane(const QkBSplineSurface& s, QkAxis2Placement& frame, QkVector2d& scale) {
  // Accepts only a degree-one, two-by-two record for which U_issurr answers false.
  const surface* r = s.GetGwNurbPointer();
  if (!r || r->p != 1 || r->q != 1 || r->n != 1 || r->m != 1 || U_issurr(r)) return false;
  double u0, u1, v0, v1;
  U_surpar(r, &u0, &u1, &v0, &v1);
  QkVector3d c[2][2];
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      double x, y, z;
      A_exteco(&r->P[i][j], &x, &y, &z);
      c[i][j] = QkVector3d(x, y, z);
    }
  // su and sv are the lengths per unit parameter along the two edges from c[0][0]. Corners
  // (0,0,0), (4,0,0), (0,3,0) and (4,3,0) over u in [0,2] and v in [0,1] give su (2,0,0), sv
  // (0,3,0), no twist and scale (2, 3).
  const QkVector3d su = (c[1][0] - c[0][0]) * (1.0 / (u1 - u0));
  const QkVector3d sv = (c[0][1] - c[0][0]) * (1.0 / (v1 - v0));
  const QkVector3d twist = c[1][1] - c[1][0] - c[0][1] + c[0][0];
  const double a = su.Length(), b = sv.Length();
  if (!(a > 0.0) || !(b > 0.0)) return false;
  // Both tests are relative to the sizes, so the same shape passes at any scale. A skewed
  // parameterization, or four corners that are not a parallelogram, is not read as a plane.
  if (std::fabs(su.Dot(sv)) > 1e-12 * a * b) return false;
  if (twist.Length() > 1e-12 * (a * (u1 - u0) + b * (v1 - v0))) return false;
  // The origin is the surface point at (0, 0), even when the domain does not hold it. With su
  // (2,0,0) and sv (0,3,0), corner (4,3,0) at (u0, v0) = (2, 1) gives origin (0,0,0).
  const QkVector3d origin = c[0][0] - su * u0 - sv * v0;
  if (frame.SetCanonical(origin, su, sv) != 1000) return false;
  scale = QkVector2d(a, b);
  return true;
}

}  // namespace

// Like the other GetCanonical methods, it answers the frame only while the record still carries
// the same print.
int32_t QkPlane::GetCanonical(QkAxis2Placement& placement) const {
  if (!GetGwNurbPointer()) return QKG_FAIL(1001, "plane without a record");
  if (m_synced != RecordPrint())
    return QKG_FAIL(1001, "the surface is no longer an exact plane");
  placement = m_position;
  return 1000;
}

// Inverts the plane's map: uv = (d . X / scale.x, d . Y / scale.y), with d measured from the
// origin. With scale (2, 3), the point origin + 4X + 3Y gives (2, 1).
int32_t QkPlane::ProjectPointToUVDomain(const QkVector3d& point, QkVector2d& uv) const {
  if (!qkg::Finite(point)) return QKG_FAIL(1001, "point not finite");
  // The negated tests also reject NaN scales.
  if (!(std::fabs(m_uvScale.x) > 0.0) || !(std::fabs(m_uvScale.y) > 0.0))
    return QKG_FAIL(1001, "plane with a zero UV scale");
  const QkVector3d d = point - m_position.GetOrigin();
  uv = QkVector2d(d.Dot(m_position.GetXAxis()) / m_uvScale.x,
                  d.Dot(m_position.GetYAxis()) / m_uvScale.y);
  return 1000;
}

// The point on the surface is the plane evaluated at the projected uv, and uv is written only when
// the projection succeeds.
int32_t QkPlane::DropPointFast(const QkVector3d& point, QkVector2d& uv,
                               QkVector3d& onSurface) const {
  QkVector2d at;
  const int32_t rc = ProjectPointToUVDomain(point, at);
  if (rc != 1000) return rc;
  uv = at;
  EvaluatePointFast(at, onSurface);
  return 1000;
}

int QkPlane::IsBounded() const {
  const QkVector2d lo = m_domain.GetMin(), hi = m_domain.GetMax();
  return qkg::Finite(lo) && qkg::Finite(hi) && lo.x < hi.x && lo.y < hi.y ? 1 : 0;
}

int32_t QkPlane::Copy(const QkContext& context, QkSurface*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

int32_t QkPlane::MakeNurb(const QkContext& context, QkBSplineSurface*& nurb) const {
  return QkBSplineSurface::MakeNurb(context, nurb);
}

// Unbounded planes are refused with 1001, since their record spans [0,1]^2 rather than a domain of
// their own.
int32_t QkPlane::Reparameterize(const QkExtent2d& domain) {
  if (!IsBounded()) return QKG_FAIL(1001, "an unbounded plane has no domain to map");
  const int32_t rc = QkBSplineSurface::Reparameterize(domain);
  if (rc != 1000) return rc;
  // m_domain follows the record's new natural domain, and ReadPlane reads the frame and scales
  // again, since new parameters change the length per unit. If ReadPlane fails, the print stays
  // old and GetCanonical answers 1001.
  m_domain = GetGwNurbPointer() ? QkBSplineSurface::GetNaturalUVDomain() : m_domain;
  if (ReadPlane(*this, m_position, m_uvScale)) m_synced = RecordPrint();
  return 1000;
}

int32_t QkPlane::Reverse(QkSurfParamType direction) {
  const int32_t rc = QkBSplineSurface::Reverse(direction);
  if (rc == 1000 && ReadPlane(*this, m_position, m_uvScale)) m_synced = RecordPrint();
  return rc;
}

int32_t QkPlane::SwapUV() {
  const int32_t rc = QkBSplineSurface::SwapUV();
  if (rc != 1000) return rc;
  // An unbounded plane keeps its own domain; a bounded one takes the swapped range from the
  // record.
  if (IsBounded()) m_domain = QkBSplineSurface::GetNaturalUVDomain();
  if (ReadPlane(*this, m_position, m_uvScale)) m_synced = RecordPrint();
  return 1000;
}

// Only a similarity has its fields read again from the moved record. After any other map, the
// print stays old and GetCanonical answers 1001.
int32_t QkPlane::Transform(const QkMatrix& matrix) {
  qkg::Affine affine;
  int32_t rc = QKG_READ_AFFINE(matrix, affine);
  if (rc != 1000) return rc;
  if ((rc = QkBSplineSurface::Transform(matrix)) != 1000) return rc;
  if (affine.similarity && ReadPlane(*this, m_position, m_uvScale))
    m_synced = RecordPrint();
  return 1000;
}

int32_t QkPlane::TrimWithDomain(const QkExtent2d& domain) {
  int32_t rc = QKG_CHECK_DOMAIN(domain);
  if (rc != 1000) return rc;
  const bool synced = m_synced == RecordPrint();
  // A synced unbounded plane is rebuilt from its fields over the new domain, instead of trimming a
  // record that spans only [0,1]^2. An unsynced plane, or a bounded one, is trimmed as a record.
  if (!IsBounded() && synced) {
    // An unbounded plane takes the domain as its own.
    m_domain = domain;
    BuildRecord();
    return GetGwNurbPointer() ? 1000 : QKG_FAIL(1002, "no memory for a surface record");
  }
  if ((rc = QkBSplineSurface::TrimWithDomain(domain)) != 1000) return rc;
  m_domain = QkBSplineSurface::GetNaturalUVDomain();
  if (synced) m_synced = RecordPrint();
  return 1000;
}

// ---- Surfaces of revolution ------------------------------------------------------------------

namespace {

// The record of a surface of revolution: the generator (a curve on the half plane at the start
// angle, its parameter mapped onto [v0, v1]) turned about the frame's Z axis from u0 to u1
// (radians, right-handed about Z); an inside-out surface runs u the other way.
int32_t Revolve(const QkAxis2Placement& frame, curve& generator, double u0, double u1, double v0,
                double v1, int insideOut, surface& out, stacks* stk) {
  // Empty, reversed or non-finite ranges are rejected with 1001 before any NURBS call.
  if (!(u1 > u0) || !(v1 > v0) || !std::isfinite(u0) || !std::isfinite(u1) ||
      !std::isfinite(v0) || !std::isfinite(v1))
    return QKG_FAIL(1001, "surface domain not finite or empty");
  const point A = qkg::ToPoint(frame.GetOrigin()), D = qkg::ToPoint(frame.GetZAxis());
  // N_cmsrev gets the sweep in degrees, (u1 - u0) / kDeg, about the frame's Z axis through its
  // origin. The record's ranges are then set to u0 to u1 in radians and to v0 to v1.
  if (N_cmsrev(&generator, &A, &D, (u1 - u0) / kDeg, 0, &out, stk) != 0) return QKG_NURBS_FAIL();
  const double range[4] = {u0, u1, v0, v1};
  if (U_surkts(&out, range, 3) != 0) return QKG_NURBS_FAIL();
  if (insideOut && N_surrev(&out, 1, &out, stk) != 0) return QKG_NURBS_FAIL();
  return 1000;
}

// The straight generator of a cone or cylinder at angle u0: radius r0 + h tan(angle) at height h.
int32_t ConeGenerator(const QkAxis2Placement& frame, double r0, double angleDeg, double u0,
                      double h0, double h1, curve& out, stacks* stk) {
  // Heights run along Z, and the radius grows by tan(angle) per unit of height. For example, r0 =
  // 1 at 45 degrees with heights 0 to 2 gives ends at radius 1 and radius 3; a negative angle
  // narrows the cone upwards.
  const double t = std::tan(angleDeg * kDeg);
  const QkVector3d radial = Radial(frame, u0), z = frame.GetZAxis();
  const QkVector3d a = frame.GetOrigin() + radial * (r0 + h0 * t) + z * h0;
  const QkVector3d b = frame.GetOrigin() + radial * (r0 + h1 * t) + z * h1;
  if (N_igs110(a.x, a.y, a.z, b.x, b.y, b.z, &out, stk) != 0) return QKG_NURBS_FAIL();
  return 1000;
}

// A circular generator about `centre` in the plane of the radial direction at u0 and the axis,
// from angle a0 to a1 (radians, from the radial direction towards the axis).
int32_t ArcGenerator(const QkAxis2Placement& frame, const QkVector3d& centre, double r, double u0,
                     double a0, double a1, curve& out, stacks* stk) {
  // The circle's X is the radial direction and its Y is the frame's Z axis, so angle 0 points
  // outwards and +90 degrees points along the axis.
  const point O = qkg::ToPoint(centre), X = qkg::ToPoint(Radial(frame, u0));
  const point Y = qkg::ToPoint(frame.GetZAxis());
  if (N_concir(&O, &X, &Y, r, a0 / kDeg, a1 / kDeg, 2, &out, stk) != 0) return QKG_NURBS_FAIL();
  return 1000;
}

}  // namespace

// stepDomain holds u as degrees of turn and v as heights along the axis, and BuildRecord reads
// both from it.
QkCone::QkCone(const QkAxis2Placement& position, double bottomRadius, double angleDeg,
               const QkExtent2d& stepDomain, int insideOut)
    : QkSurfOfRevolution(position, nullptr, stepDomain), m_bottomRadius(bottomRadius),
      m_angle(angleDeg), m_insideOut(insideOut) {
  BuildRecord();
}

// The height is the v extent of the STEP domain, not a field of its own.
double QkCone::GetHeight() const { return m_stepDomain.GetMax().y - m_stepDomain.GetMin().y; }

void QkCone::BuildRecord() {
  const QkVector2d lo = m_stepDomain.GetMin(), hi = m_stepDomain.GetMax();
  if (!Spans(m_stepDomain)) return;
  // Angles of 90 degrees or more are refused, as tan has no finite value at 90. The bottom radius
  // is only checked to be finite.
  if (!std::isfinite(m_bottomRadius) || !std::isfinite(m_angle) || std::fabs(m_angle) >= 90.0) {
    QKG_FAIL(1001, "cone radius or angle not valid");
    return;
  }
  qkg::WorkStack work;
  curve generator;
  U_inicur(&generator);
  surface record;
  U_inisur(&record);
  // The generator lies at the start angle lo.x and runs from height lo.y to hi.y. The same heights
  // become the record's v range, so v equals height.
  if (ConeGenerator(m_position, m_bottomRadius, m_angle, lo.x * kDeg, lo.y, hi.y, generator,
                    work.get()) != 1000 ||
      Revolve(m_position, generator, lo.x * kDeg, hi.x * kDeg, lo.y, hi.y, m_insideOut, record,
              work.get()) != 1000)
    return;
  if (LoadRecord(&record) == 1000) m_synced = RecordPrint();
}

int32_t QkCone::GetCanonical(QkAxis2Placement& placement, double& radius, double& angleDeg) const {
  if (!GetGwNurbPointer()) return QKG_FAIL(1001, "cone without a record");
  if (m_synced != RecordPrint()) return QKG_FAIL(1001, "the surface is no longer an exact cone");
  placement = m_position;
  radius = m_bottomRadius;
  angleDeg = m_angle;
  return 1000;
}

// A domain that QKG_CHECK_DOMAIN refuses returns 1007 without changes. Otherwise the new domain is
// tried, and a rebuild that ends with m_synced unequal to the print puts the old domain back,
// rebuilds from it and answers 1001.
int32_t QkCone::AdjustSTEPUVDomain(QkExtent2d& domain) {
  if (QKG_CHECK_DOMAIN(domain) != 1000) return 1007;
  const QkExtent2d before = m_stepDomain;
  m_stepDomain = domain;
  BuildRecord();
  if (m_synced != RecordPrint()) {
    m_stepDomain = before;
    BuildRecord();
    return QKG_FAIL(1001, "cone record not rebuilt");
  }
  return 1000;
}

int32_t QkCone::Copy(const QkContext& context, QkSurface*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

// Shared by the cone, sphere and torus transforms. The record moves whenever the base transform
// succeeds, but follows is 1 only for a similarity applied to a synced surface. scale and mirrored
// tell the caller how to update its radii and heights.
int32_t QkSurfOfRevolution::TransformFrame(const QkMatrix& matrix, double& scale, int& mirrored,
                                           int& follows) {
  const bool synced = m_synced == RecordPrint();
  qkg::Affine affine;
  int32_t rc = QKG_READ_AFFINE(matrix, affine);
  if (rc != 1000) return rc;
  if ((rc = QkBSplineSurface::Transform(matrix)) != 1000) return rc;
  follows = synced && MovePlacement(affine, m_position) ? 1 : 0;
  scale = affine.maxScale;
  // A negative det turns the handedness over, so the Z axis made from the mapped X and Y points
  // against the mapped old axis.
  mirrored = affine.det < 0.0 ? 1 : 0;
  return 1000;
}

// Renews the print after a successful edit only if the fields were synced before it; the fields
// themselves are left as they were.
int32_t QkSurfOfRevolution::KeepFields(int32_t rc, bool synced) {
  if (rc == 1000 && synced) m_synced = RecordPrint();
  return rc;
}

int32_t QkSurfOfRevolution::Reverse(QkSurfParamType direction) {
  const bool synced = m_synced == RecordPrint();
  return KeepFields(QkBSplineSurface::Reverse(direction), synced);
}

int32_t QkSurfOfRevolution::Reparameterize(const QkExtent2d& domain) {
  const bool synced = m_synced == RecordPrint();
  return KeepFields(QkBSplineSurface::Reparameterize(domain), synced);
}

int32_t QkSurfOfRevolution::SwapUV() {
  const bool synced = m_synced == RecordPrint();
  const int32_t rc = KeepFields(QkBSplineSurface::SwapUV(), synced);
  // m_swapUV toggles on each successful swap, so two swaps bring it back to 0.
  if (rc == 1000) m_swapUV = m_swapUV ? 0 : 1;
  return rc;
}

int32_t QkSurfOfRevolution::TrimWithDomain(const QkExtent2d& domain) {
  const bool synced = m_synced == RecordPrint();
  return KeepFields(QkBSplineSurface::TrimWithDomain(domain), synced);
}

int32_t QkCone::Transform(const QkMatrix& matrix) {
  double s = 1.0;
  int mirrored = 0, follows = 0;
  const int32_t rc = TransformFrame(matrix, s, mirrored, follows);
  if (rc != 1000 || !follows) return rc;
  m_bottomRadius *= s;
  QkVector2d lo = m_stepDomain.GetMin(), hi = m_stepDomain.GetMax();
  if (mirrored) {
    // A mirror turns the axis (X x Y) over: heights and the opening angle change sign.
    m_angle = -m_angle;
    // The heights are negated and swapped so that lo stays below hi: heights 1 to 3 become -3 to
    // -1, and with s = 2 they then become -6 to -2.
    const double a = -hi.y, b = -lo.y;
    lo.y = a;
    hi.y = b;
  }
  // Only v scales, since u stays in degrees of turn.
  m_stepDomain.SetMinMax(QkVector2d(lo.x, lo.y * s), QkVector2d(hi.x, hi.y * s));
  m_synced = RecordPrint();
  return 1000;
}

// A cone with angle 0 over a full turn of 0 to 360 degrees and heights 0 to 1. The flag is kept in
// m_revolutionValue.
QkCylinder::QkCylinder(const QkVector3d& origin, const QkVector3d& xAxis,
                       const QkVector3d& yAxis, double radius, int insideOut, int flag)
    : QkCone(Frame(origin, xAxis, yAxis), radius, 0.0,
             QkExtent2d(QkVector2d(0.0, 0.0), QkVector2d(360.0, 1.0)), insideOut) {
  m_revolutionValue = flag;
}

// The cone's angle is read and then dropped, so this answers 1001 in the same cases as the cone.
int32_t QkCylinder::GetCanonical(QkAxis2Placement& placement, double& radius) const {
  double angle = 0.0;
  return QkCone::GetCanonical(placement, radius, angle);
}

int32_t QkCylinder::Copy(const QkContext& context, QkSurface*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

// stepDomain holds u as degrees of turn and v as degrees from the north pole, as BuildRecord reads
// it.
QkSphere::QkSphere(const QkAxis2Placement& position, double radius, const QkExtent2d& stepDomain,
                   int insideOut)
    : QkSurfOfRevolution(position, nullptr, stepDomain), m_radius(radius),
      m_insideOut(insideOut) {
  BuildRecord();
}

void QkSphere::BuildRecord() {
  // v runs from the southern end of the STEP range (degrees from the north pole) northwards,
  // so that du x dv points outwards.
  const QkVector2d lo = m_stepDomain.GetMin(), hi = m_stepDomain.GetMax();
  if (!Spans(m_stepDomain)) return;
  if (!(m_radius > 0.0) || !std::isfinite(m_radius)) {
    QKG_FAIL(1001, "sphere radius not positive");
    return;
  }
  // The polar angles turn into elevations from the equator, in swapped order. v from 0 to 180
  // gives e0 = -90 and e1 = 90 degrees, south pole to north pole, while v from 30 to 60 gives 30
  // to 60 degrees of elevation.
  const double e0 = (90.0 - hi.y) * kDeg, e1 = (90.0 - lo.y) * kDeg;
  qkg::WorkStack work;
  curve generator;
  U_inicur(&generator);
  surface record;
  U_inisur(&record);
  // The arc is centred at the frame's origin and runs from elevation e0 to e1, and the record's v
  // range is those same radians.
  if (ArcGenerator(m_position, m_position.GetOrigin(), m_radius, lo.x * kDeg, e0, e1, generator,
                   work.get()) != 1000 ||
      Revolve(m_position, generator, lo.x * kDeg, hi.x * kDeg, e0, e1, m_insideOut, record,
              work.get()) != 1000)
    return;
  if (LoadRecord(&record) == 1000) m_synced = RecordPrint();
}

int32_t QkSphere::GetCanonical(QkAxis2Placement& placement, double& radius) const {
  if (!GetGwNurbPointer()) return QKG_FAIL(1001, "sphere without a record");
  if (m_synced != RecordPrint())
    return QKG_FAIL(1001, "the surface is no longer an exact sphere");
  placement = m_position;
  radius = m_radius;
  return 1000;
}

int32_t QkSphere::Copy(const QkContext& context, QkSurface*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

int32_t QkSphere::Transform(const QkMatrix& matrix) {
  double s = 1.0;
  int mirrored = 0, follows = 0;
  const int32_t rc = TransformFrame(matrix, s, mirrored, follows);
  if (rc != 1000 || !follows) return rc;
  m_radius *= s;
  m_synced = RecordPrint();
  return 1000;
}

// uvDomain holds u as degrees of turn and v as degrees round the tube; the flag goes to
// m_revolutionValue.
QkTorus::QkTorus(const QkVector3d& origin, const QkVector3d& xAxis, const QkVector3d& yAxis,
                 const QkExtent2d& uvDomain, double majorRadius, double minorRadius, int flag)
    : QkSurfOfRevolution(Frame(origin, xAxis, yAxis), nullptr, uvDomain),
      m_majorRadius(majorRadius), m_minorRadius(minorRadius) {
  m_revolutionValue = flag;
  BuildRecord();
}

void QkTorus::BuildRecord() {
  const QkVector2d lo = m_stepDomain.GetMin(), hi = m_stepDomain.GetMax();
  if (!Spans(m_stepDomain)) return;
  // Only the minor radius must be positive; the major radius need only be finite.
  if (!(m_minorRadius > 0.0) || !std::isfinite(m_minorRadius) || !std::isfinite(m_majorRadius)) {
    QKG_FAIL(1001, "torus radius not valid");
    return;
  }
  qkg::WorkStack work;
  curve generator;
  U_inicur(&generator);
  surface record;
  U_inisur(&record);
  // The tube circle's centre lies m_majorRadius out along the start angle. Its arc runs from lo.y
  // to hi.y degrees, measured from the outward direction towards the axis, and this record is
  // never built inside out.
  const QkVector3d centre = m_position.GetOrigin() + Radial(m_position, lo.x * kDeg) * m_majorRadius;
  if (ArcGenerator(m_position, centre, m_minorRadius, lo.x * kDeg, lo.y * kDeg, hi.y * kDeg,
                   generator, work.get()) != 1000 ||
      Revolve(m_position, generator, lo.x * kDeg, hi.x * kDeg, lo.y * kDeg, hi.y * kDeg, 0, record,
              work.get()) != 1000)
    return;
  if (LoadRecord(&record) == 1000) m_synced = RecordPrint();
}

int32_t QkTorus::GetCanonical(QkAxis2Placement& placement, double& majorRadius,
                              double& minorRadius) const {
  if (!GetGwNurbPointer()) return QKG_FAIL(1001, "torus without a record");
  if (m_synced != RecordPrint()) return QKG_FAIL(1001, "the surface is no longer an exact torus");
  placement = m_position;
  majorRadius = m_majorRadius;
  minorRadius = m_minorRadius;
  return 1000;
}

int32_t QkTorus::Copy(const QkContext& context, QkSurface*& copy) const {
  return qkg::CopyOf(*this, context, copy);
}

// Both radii scale by s, and the mirrored flag is not used.
int32_t QkTorus::Transform(const QkMatrix& matrix) {
  double s = 1.0;
  int mirrored = 0, follows = 0;
  const int32_t rc = TransformFrame(matrix, s, mirrored, follows);
  if (rc != 1000 || !follows) return rc;
  m_majorRadius *= s;
  m_minorRadius *= s;
  m_synced = RecordPrint();
  return 1000;
}

// ---- Offset and periodic surfaces ------------------------------------------------------------

QkOffsetSurface::~QkOffsetSurface() {
  // The base surface is deleted only when it is owned, while m_extendedBase is deleted in every
  // case.
  if (m_ownsBase) delete m_base;
  delete m_extendedBase;
}

// Answers the stored m_domain rather than the record's natural domain.
QkExtent2d QkPeriodicSurface::GetNaturalUVDomain() const { return m_domain; }
