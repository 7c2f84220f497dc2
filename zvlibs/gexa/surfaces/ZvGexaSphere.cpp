// The sphere.
#include "ZvGexaSphere.h"

#include <cmath>

#include "ZvGexaFramedRecord.h"
#include "ZvGexaStack.h"

namespace {

const char kTag[] = "ZvGexaSphere";
// Below this |cos u|, ProjectToSphere divides by sin u instead of cos u.
constexpr double kSmallCosine = 0.1;
// Relative tolerance of the self-check in ProjectToSphere, scaled by the centre's distance from
// the global origin plus the radius.
constexpr double kProjectionTolerance = 1e-8;
// Normal components at or below this size are skipped in MakeNurbs's orientation check.
constexpr double kSignificantNormal = 1e-4;

double Length(const point& p) {
  double length = 0;
  G_vecmag(&p, &length);
  return length;
}

point Minus(const point& a, const point& b) { return ZvMakeVector(a.x - b.x, a.y - b.y, a.z - b.z); }

}  // namespace

ZvGexaSphere::ZvGexaSphere() : m_r(0) {}

// The radius is not checked; zero and negative values are kept.
ZvResultCode ZvGexaSphere::SetSphere(const ZvCoordinateSystem& frame, double r) {
  m_frame = frame;
  m_r = r;
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::SetSphere(const point& origin, const point& x, const point& y,
                                     const point& z, double r) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(origin, x, y, z));
  ZV_CHECK(SetSphere(frame, r));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::SetSphere(const point& centre, double r) {
  ZV_CHECK(SetSphere(centre, ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0), ZvMakeVector(0, 0, 1),
                     r));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::ProjectToSphere(const point& p, double& u, double& v) const {
  double x = 0, y = 0, z = 0;
  ZV_CHECK(m_frame.GlobalToLocal(p, x, y, z));
  // atan2 yields u in (-pi, pi]; rho is the distance from the polar axis, taken through whichever
  // of cos u and sin u is not near zero. Local (0, 3, 4) gives u = pi/2, rho = 3 / 1 = 3 and v =
  // atan2(4, 3) ≈ 0.927. A point on the axis gives u = 0, rho = 0 and v = ±pi/2.
  double pu = std::atan2(y, x);
  const double rho = std::fabs(std::cos(pu)) < kSmallCosine ? y / std::sin(pu) : x / std::cos(pu);
  const double pv = std::atan2(z, rho);
  // Moves u into [0, 2 pi): -pi/2 becomes 3 pi/2.
  if (pu < 0) pu += kZvTwoPi;
  // The point where p's direction from the centre meets the sphere must be the surface point.
  const point& origin = m_frame.GetOrigin();
  point direction = Minus(p, origin);
  ZV_CHECK(ZvNurbsResult(G_vecnip(&direction)));
  point q;
  A_compoi(1, &origin, m_r, &direction, &q);
  point e;
  ZV_CHECK(Evaluate(pu, pv, e));
  // With the centre 100 from the global origin and r = 10, the allowed gap is 1.1e-6.
  ZV_CHECK(zv_assert2(Distance(q, e) < (Length(origin) + m_r) * kProjectionTolerance, __FILE__,
                      __LINE__, kZvFailsCorrectnessCheck));
  u = pu;
  v = pv;
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::Realign(double umin, double umax, double vmin, double vmax) {
  // The frame's new x axis points at the rectangle's middle; W = A x B becomes the polar axis and
  // W x A the y axis, orthogonal to A even when vm is not 0 and b is not a quarter turn from a.
  const double um = (umin + umax) / 2;
  const double vm = (vmin + vmax) / 2;
  point a, b;
  ZV_CHECK(Evaluate(um, vm, a));
  ZV_CHECK(Evaluate(um + kZvHalfPi, vm, b));
  const point& origin = m_frame.GetOrigin();
  const point A = Minus(a, origin);
  const point B = Minus(b, origin);
  point W, B1;
  G_veccro(&A, &B, &W);
  G_veccro(&W, &A, &B1);
  ZvCoordinateSystem frame;
  // The frame is replaced only after the new one was built, so a failure keeps the old one.
  ZV_CHECK(frame.SetSystem(origin, A, B1, W));
  m_frame = frame;
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::Transform(const rmatrix* matrix) {
  double s = 0;
  // The returned uniform scale multiplies the radius, keeping its sign.
  ZV_CHECK(TransformFrameMirrorable(matrix, m_frame, s));
  m_r *= s;
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(ZvGexaWriteFramedRecord(output, kTag, m_frame, &m_r, 1));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  double r = 0;
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvGexaReadFramedRecord(reader, frame, &r, 1));
  ZV_CHECK(SetSphere(frame, r));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "sphere"));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaSphere* made = new ZvGexaSphere;
  // The result of SetSphere is ignored; this overload always returns ZV_OK.
  if (made) made->SetSphere(m_frame, m_r);
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::GetParameterRange(double& umin, double& umax, double& vmin,
                                             double& vmax) const {
  umin = 0;
  umax = kZvTwoPi;
  vmin = -kZvHalfPi;
  vmax = kZvHalfPi;
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::Evaluate(double u, double v, point& p) const {
  const double cv = std::cos(v);
  // At v = pi/2 every u gives origin + r Z, the north pole.
  m_frame.LocalToGlobal(m_r * cv * std::cos(u), m_r * cv * std::sin(u), m_r * std::sin(v), p);
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::EvaluateDeriv(double u, double v, point& su, point& sv,
                                         point& suv) const {
  // The trailing underscores keep the sines apart from the output points su and sv. At a pole cos
  // v = 0, so the u derivative is the zero vector.
  const double cu = std::cos(u), su_ = std::sin(u), cv = std::cos(v), sv_ = std::sin(v);
  const double r = m_r;
  m_frame.LocalVectorToGlobal(-r * cv * su_, r * cv * cu, 0, su);
  m_frame.LocalVectorToGlobal(-r * sv_ * cu, -r * sv_ * su_, r * cv, sv);
  m_frame.LocalVectorToGlobal(r * sv_ * su_, -r * sv_ * cu, 0, suv);
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::DropPoint(const point& p, double& u, double& v) const {
  ZV_CHECK(ProjectToSphere(p, u, v));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::MakeNurbs(stacks* stack, double, surface*& record) const {
  ZvGexaStack own;
  curve* half = nullptr;
  ZV_CHECK(MakeRawCurve(own(), half));
  const point& origin = m_frame.GetOrigin();
  const point& z = m_frame.GetZAxis();
  // From the north pole over the +x side to the south pole.
  ZV_CHECK(ZvNurbsResult(N_concir(&origin, &z, &m_frame.GetXAxis(), m_r, 0, 180, 2, half, own())));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // Turns the half circle a full 360 degrees about z.
  ZV_CHECK(ZvNurbsResult(N_cmsrev(half, &origin, &z, 360, 2, made, stack)));
  ZV_CHECK(ZvReverseSurfaceU(made));
  // The record is set before the orientation check, so it already points at the surface when the
  // check fails.
  record = made;
  point at, normal;
  ZV_CHECK(ZvNurbsResult(N_surnor(made, 0.5, 0.5, 1, 1, &at, &normal)));
  const double n[] = {normal.x, normal.y, normal.z};
  const double d[] = {at.x - origin.x, at.y - origin.y, at.z - origin.z};
  // Each significant normal component must share its sign with the matching component of the
  // radial vector from the centre to the surface point; a normal (0.7, 0, 0.7) with a radial
  // vector (3, 0, 4) passes, its zero y component being skipped.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(n[k]) > kSignificantNormal)
      ZV_CHECK(zv_assert2(n[k] * d[k] > 0, __FILE__, __LINE__, kZvFailsCorrectnessCheck));
  return ZV_OK;
}

ZvResultCode ZvGexaSphere::FindDistanceToSurface(point p, double& distance) const {
  // A negative radius counts by its size: a point 7 from the centre of a sphere with r = -5 is at
  // distance 2.
  distance = std::fabs(Distance(p, m_frame.GetOrigin()) - std::fabs(m_r));
  return ZV_OK;
}
