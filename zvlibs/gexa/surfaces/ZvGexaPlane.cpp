// The plane.
#include "ZvGexaPlane.h"

#include <cmath>

#include "ZvGexaFramedRecord.h"

namespace {

// Keyed so records written by Serialize can be told apart as planes.
const char kTag[] = "ZvGexaPlane";
// A plane-equation coefficient of magnitude 1e-10 or less counts as zero when choosing the origin,
// and a |d| below 1e-10 leaves the normal undivided.
constexpr double kTinyCoefficient = 1e-10;
// Ranges narrower than this count as degenerate in BoundRange and are widened by kRangeMargin on
// each side.
constexpr double kTinyRange = 1e-10;
constexpr double kRangeMargin = 0.1;

}  // namespace

ZvGexaPlane::ZvGexaPlane()
    : m_umin(0), m_umax(0), m_vmin(0), m_vmax(0), m_scale(1.0) {}

void ZvGexaPlane::SetInfinite(const ZvCoordinateSystem& frame) {
  m_frame = frame;
  // IsInfinite tests only for an empty u range, so zeroing all four bounds marks the plane
  // unbounded; the scale resets so that parameters equal frame lengths.
  m_umin = m_umax = m_vmin = m_vmax = 0;
  m_scale = 1.0;
}

ZvResultCode ZvGexaPlane::SetPlane(const ZvCoordinateSystem& frame) {
  SetInfinite(frame);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlane(const ZvCoordinateSystem& frame, double umin, double umax,
                                   double vmin, double vmax, double scale) {
  // Stores the rectangle and scale as given, with no order check; passing umin == umax makes the
  // plane infinite.
  m_frame = frame;
  m_umin = umin;
  m_umax = umax;
  m_vmin = vmin;
  m_vmax = vmax;
  m_scale = scale;
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlane(const point& origin, const point& x, const point& y,
                                   double umin, double umax, double vmin, double vmax) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(origin, x, y));
  ZV_CHECK(SetPlane(frame, umin, umax, vmin, vmax, 1.0));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlane(const point& origin, const point& x, const point& y) {
  // An all-zero rectangle leaves the plane infinite while its frame is still built from x and y.
  ZV_CHECK(SetPlane(origin, x, y, 0, 0, 0, 0));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlane(const point& origin, const point& normal) {
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvMakeAxisFrame(origin, normal, frame));
  SetInfinite(frame);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlane(double a, double b, double c, double d) {
  point origin;
  // The origin goes on the first axis whose coefficient exceeds 1e-10: for 0x + 2y + 0z = 6 it is
  // (0, 3, 0).
  if (std::fabs(a) > kTinyCoefficient)
    origin = ZvMakePoint(d / a, 0, 0);
  else if (std::fabs(b) > kTinyCoefficient)
    origin = ZvMakePoint(0, d / b, 0);
  else if (std::fabs(c) > kTinyCoefficient)
    origin = ZvMakePoint(0, 0, d / c);
  else
    ZV_FAIL_WITH(ZV_FAIL);
  // Dividing by d makes n · p = 1 for every point p of the plane, so the normal points away from
  // the world origin: for 2z = -4 the origin is (0, 0, -2) and the normal is (0, 0, -0.5).
  const point normal = std::fabs(d) < kTinyCoefficient ? ZvMakeVector(a, b, c)
                                                       : ZvMakeVector(a / d, b / d, c / d);
  ZV_CHECK(SetPlane(origin, normal));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::SetPlaneFromPoints(const point& p0, const point& p1, const point& p2) {
  const point x = ZvMakeVector(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  const point w = ZvMakeVector(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
  point n, y;
  // By the header's rule, n is the normal of the three points and y is rebuilt from n and x, so
  // that SetPlane receives a y at right angles to x in that plane.
  G_veccro(&x, &w, &n);
  G_veccro(&n, &x, &y);
  ZV_CHECK(SetPlane(p0, x, y));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::ProjectToPlane(const point& p, point& q) const {
  m_frame.ProjectToXYPlane(p, q);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::ProjectToPlane(const point& p, double& u, double& v) const {
  double a = 0, b = 0;
  ZV_CHECK(m_frame.ProjectToXYPlane(p, a, b));
  // This inverts Evaluate, which multiplies by the scale: with scale 2, a local coordinate of 6
  // gives u = 3.
  u = a / m_scale;
  v = b / m_scale;
  return ZV_OK;
}

double ZvGexaPlane::DistanceToPlane(const point& p) const {
  point q;
  m_frame.ProjectToXYPlane(p, q);
  return Distance(p, q);
}

ZvResultCode ZvGexaPlane::Transform(const rmatrix* matrix) {
  double s1 = 0, s2 = 0, s3 = 0;
  ZV_CHECK(m_frame.Transform(matrix, s1, s2, s3));
  // Only the first factor s1 is applied; s2 and s3 are read back and left unused.
  m_scale *= s1;
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::Serialize(ZvLowLevelAsciiOutput& output) const {
  const double numbers[] = {m_umin, m_umax, m_vmin, m_vmax, m_scale};
  // The five numbers are written in the order in which UnSerialize hands them to SetPlane: umin,
  // umax, vmin, vmax, scale.
  ZV_CHECK(ZvGexaWriteFramedRecord(output, kTag, m_frame, numbers, 5));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  double numbers[5];
  ZvCoordinateSystem frame;
  // Reads into locals so that a failed read leaves the plane's frame and numbers untouched.
  ZV_CHECK(ZvGexaReadFramedRecord(reader, frame, numbers, 5));
  ZV_CHECK(SetPlane(frame, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4]));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "plane"));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaPlane* made = new ZvGexaPlane;
  // This SetPlane overload only assigns fields and returns ZV_OK, so its result needs no check.
  if (made) made->SetPlane(m_frame, m_umin, m_umax, m_vmin, m_vmax, m_scale);
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::GetParameterRange(double& umin, double& umax, double& vmin,
                                            double& vmax) const {
  umin = m_umin;
  umax = m_umax;
  vmin = m_vmin;
  vmax = m_vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::Evaluate(double u, double v, point& p) const {
  m_frame.LocalToGlobal(m_scale * u, m_scale * v, 0, p);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::EvaluateDeriv(double, double, point& su, point& sv, point& suv) const {
  // The partial derivatives are the frame's x and y axes scaled by m_scale and are the same at
  // every (u, v); the mixed derivative is zero.
  m_frame.LocalVectorToGlobal(m_scale, 0, 0, su);
  m_frame.LocalVectorToGlobal(0, m_scale, 0, sv);
  suv = ZvMakeVector(0, 0, 0);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::DropPoint(const point& p, double& u, double& v) const {
  ZV_CHECK(ProjectToPlane(p, u, v));
  return ZV_OK;
}

namespace {

// A range narrower than 1e-10 widened on both sides.
void BoundRange(double lo, double hi, double& min, double& max) {
  // Example: lo = hi = 2 gives [1.9, 2.1]; a range of width 1e-10 or more is kept as given.
  if (std::fabs(lo - hi) < kTinyRange) {
    min = lo - kRangeMargin;
    max = hi + kRangeMargin;
  } else {
    min = lo;
    max = hi;
  }
}

}  // namespace

ZvResultCode ZvGexaPlane::BoundInfinite(double umin, double umax, double vmin, double vmax) {
  BoundRange(umin, umax, m_umin, m_umax);
  BoundRange(vmin, vmax, m_vmin, m_vmax);
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::BoundInfinite(const minmaxbox* box) {
  double x[2], y[2], z[2];
  G_boxbre(box, &x[0], &x[1], &y[0], &y[1], &z[0], &z[1]);
  // Sentinels that the first corner always replaces.
  double umin = 1e50, umax = -1e50, vmin = 1e50, vmax = -1e50;
  for (int corner = 0; corner < 8; ++corner) {
    double a = 0, b = 0;
    // Bit 0 of the corner index picks the x end, bit 1 the y end and bit 2 the z end: corner 5
    // (binary 101) is (x[1], y[0], z[1]).
    ZV_CHECK(m_frame.ProjectToXYPlane(
        ZvMakePoint(x[corner & 1], y[(corner >> 1) & 1], z[(corner >> 2) & 1]), a, b));
    a /= m_scale;
    b /= m_scale;
    umin = std::fmin(umin, a);
    umax = std::fmax(umax, a);
    vmin = std::fmin(vmin, b);
    vmax = std::fmax(vmax, b);
  }
  // The widening covers a box seen edge-on, whose projected range in u or v is nearly zero.
  ZV_CHECK(BoundInfinite(umin, umax, vmin, vmax));
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  // Checked first, because an infinite plane has an empty u range and no patch to build.
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  ZV_CHECK(zv_assert2(m_umax > m_umin, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(zv_assert2(m_vmax > m_vmin, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(U_surchk(made, 1, 1, 1, 1, 3, 3, "ZvGexaPlane::MakeNurbs", stack)));
  // Each end is repeated twice, giving one linear span per direction that covers exactly the
  // stored rectangle.
  const double knotsU[] = {m_umin, m_umin, m_umax, m_umax};
  const double knotsV[] = {m_vmin, m_vmin, m_vmax, m_vmax};
  for (int i = 0; i < 4; ++i) {
    made->U[i] = knotsU[i];
    made->V[i] = knotsV[i];
  }
  // The corners: P[i][j] at (u_i, v_j), evaluated back from the side of the patch they lie on.
  const double us[] = {m_umin, m_umax};
  const double vs[] = {m_vmin, m_vmax};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      point p;
      ZV_CHECK(Evaluate(us[i], vs[j], p));
      A_poicpt(&p, &made->P[i][j]);
    }
  // The patch is handed out before the checks below, so the caller receives it even when a corner
  // check fails.
  record = made;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      point p;
      ZV_CHECK(ZvNurbsResult(N_surevn(made, us[i], vs[j], short(i + 1), short(j + 1), &p)));
      // Each corner of the patch, evaluated from the patch itself, must lie closer than tol to the
      // plane; otherwise the method returns kZvFailsCorrectnessCheck.
      ZV_CHECK(zv_assert2(tol > DistanceToPlane(p), __FILE__, __LINE__,
                          kZvFailsCorrectnessCheck));
    }
  return ZV_OK;
}

ZvResultCode ZvGexaPlane::FindDistanceToSurface(point p, double& distance) const {
  distance = DistanceToPlane(p);
  return ZV_OK;
}
