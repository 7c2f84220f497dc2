/*
 * Builds the exact conic in which a plane cuts a sphere, a circular cylinder or a circular cone,
 * in closed form from the surfaces' frames and radii, and passes it to an arc builder that trims
 * it to run from the start through the middle to the end. Circles and ellipses go through the
 * kernel's circle and ellipse constructors, with a direction chosen by GetArcSense. Parabolas and
 * hyperbolas take their local end tangents from the curve's equation and become rational conic
 * arcs built on the stack, then moved into world space. Straights answer the cases where the plane
 * holds surface lines.
 */
#include "ZvPlaneQuadricIntersection.h"

#include <cmath>

#include "ZvGexaCone.h"
#include "ZvGexaCurveConstruction.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaErrorStatus.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvRuvoMathCheck.h"

namespace {

// Used only by GetArcSense, which checks that the start lies at angle pi.
constexpr double kPi = 3.14159265358979323846;

// Component-wise vector arithmetic on points for the closed-form constructions; Cross is the
// right-handed cross product.
point Add(const point& a, const point& b) { return ZvMakePoint(a.x + b.x, a.y + b.y, a.z + b.z); }
point Sub(const point& a, const point& b) { return ZvMakePoint(a.x - b.x, a.y - b.y, a.z - b.z); }
point Scale(const point& a, double s) { return ZvMakePoint(a.x * s, a.y * s, a.z * s); }
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point Cross(const point& a, const point& b) {
  return ZvMakePoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Length(const point& a) { return std::sqrt(Dot(a, a)); }
point Negate(const point& a) { return Scale(a, -1.0); }

// The unit vector along a; 1001 for a vector of length 0.
ZvResultCode Unit(const point& a, point& unit) {
  const double length = Length(a);
  // The negated test also refuses a NaN length, which fails every comparison.
  if (!(length > 0.0)) ZV_RMC_FAIL_WITH(ZV_FAIL);
  unit = Scale(a, 1.0 / length);
  return ZV_OK;
}

// A new straight from start to end into the slot.
ZvResultCode Straight(const point& start, const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZvGexaStraight* straight = new ZvGexaStraight(start, end);
  if (!straight) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  curve.reset(straight);
  return ZV_OK;
}

// Local coordinates of a point in the frame, with z set to 0.
ZvResultCode LocalInPlane(const ZvCoordinateSystem& frame, const point& p, point& local) {
  // Dropping the local z flattens the point into the frame's xy-plane, where the conic arc is
  // built.
  double a = 0.0, b = 0.0, c = 0.0;
  ZV_RMC_CHECK(frame.GlobalToLocal(p, a, b, c));
  local = ZvMakePoint(a, b, 0.0);
  return ZV_OK;
}

// The frame (origin, x, y) and the start, end and middle points in it with z set to 0.
ZvResultCode LocalArcPoints(const point& origin, const point& xDirection, const point& yDirection,
                            const point& start, const point& middle, const point& end,
                            ZvCoordinateSystem& frame, point& P0, point& P2, point& P) {
  // P0 is the start, P2 the end and P the middle, in MakeConicArc's parameter order.
  ZV_RMC_CHECK(frame.SetSystem(origin, xDirection, yDirection));
  ZV_RMC_CHECK(LocalInPlane(frame, start, P0));
  ZV_RMC_CHECK(LocalInPlane(frame, end, P2));
  ZV_RMC_CHECK(LocalInPlane(frame, middle, P));
  return ZV_OK;
}

}  // namespace

ZvResultCode GetArcSense(const point& centre, const point& normal, const point& start,
                         const point& middle, const point& end, bool& sense) {
  ZvCoordinateSystem frame;
  // The local x axis points from the start to the centre, so the start lies on the negative x axis
  // at angle pi, and atan2 gives every other point an angle in (-pi, pi].
  ZV_RMC_CHECK(frame.SetSystemNormal(centre, normal, Sub(centre, start)));
  double x = 0.0, y = 0.0, z = 0.0;
  ZV_RMC_CHECK(frame.GlobalToLocal(start, x, y, z));
  // atan2 can return +pi or -pi here, so the absolute value is compared.
  ZV_RMC_REQUIRE(kPi - std::fabs(std::atan2(y, x)) < 1e-10);
  ZV_RMC_CHECK(frame.GlobalToLocal(middle, x, y, z));
  const double middleAngle = std::atan2(y, x);
  ZV_RMC_CHECK(frame.GlobalToLocal(end, x, y, z));
  const double endAngle = std::atan2(y, x);
  // Turning counter-clockwise from the start at pi wraps to -pi and then rises, so the middle
  // comes first exactly when its angle is smaller. Example: middle at -pi/2 and end at 0 gives
  // true; middle at pi/2 and end at 0 gives false.
  sense = middleAngle < endAngle;
  return ZV_OK;
}

ZvResultCode MakeCircularArc(const point& centre, const point& normal, double radius,
                             const point& start, const point& middle, const point& end,
                             ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZvCoordinateSystem frame;
  // This frame's x axis points from the centre to the start, so the start is at parameter 0.
  ZV_RMC_CHECK(frame.SetSystemNormal(centre, normal, Sub(start, centre)));
  bool sense = true;
  ZV_RMC_CHECK(GetArcSense(centre, normal, start, middle, end, sense));
  // The sense picks which of the two arcs between start and end is built: the one through the
  // middle.
  ZV_RMC_CHECK(MakeSTEPCircle(frame, radius, true, start, 0.0, true, end, 0.0, sense, curve));
  return ZV_OK;
}

ZvResultCode MakeEllipticalArc(const point& centre, const point& xDirection,
                               const point& yDirection, double a, double b, const point& start,
                               const point& middle, const point& end,
                               ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZvCoordinateSystem frame;
  ZV_RMC_CHECK(frame.SetSystem(centre, xDirection, yDirection));
  point normal;
  G_veccro(&xDirection, &yDirection, &normal);
  bool sense = true;
  ZV_RMC_CHECK(GetArcSense(centre, normal, start, middle, end, sense));
  // A clockwise arc is handled by flipping the frame, so the ellipse is always built with sense
  // true.
  if (!sense) ZV_RMC_CHECK(frame.FlipSystem());
  ZvGexaCurve* made = nullptr;
  ZV_RMC_CHECK(MakeEllipse(frame, a, b, true, start, 0.0, true, end, 0.0, true, made));
  curve.reset(made);
  return ZV_OK;
}

ZvResultCode MakeConicArc(stacks* stack, const ZvCoordinateSystem& frame, const point& P0,
                          const point& T0, const point& P2, const point& T2, const point& P,
                          ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ::curve* record = nullptr;
  ZV_RMC_CHECK(MakeRawCurve(stack, record));
  // A nonzero return becomes a result code through the kernel's error status; when that status
  // maps to success, the record is used as filled.
  if (N_conarc(&P0, &T0, &P2, &T2, &P, record, stack) != 0) {
    const ZvResultCode rc = ConvertGexaErrorToQkStatus();
    if (rc != ZV_OK) ZV_RMC_FAIL_WITH(rc);
  }
  ZvGexaCURVE* made = new ZvGexaCURVE(record, stack);
  if (!made) ZV_RMC_FAIL_WITH(ZV_OUT_OF_MEMORY);
  curve.reset(made);
  // The transform matrix goes on a separate work stack, not on the curve's stack.
  ZvGexaStack work;
  rmatrix* matrix = nullptr;
  ZV_RMC_CHECK(frame.LocalToGlobalTransform(work(), matrix));
  ZV_RMC_CHECK(curve->Transform(matrix));
  return ZV_OK;
}

ZvResultCode MakeParabolicArc(stacks* stack, const point& vertex, const point& xDirection,
                              const point& yDirection, double a, const point& start,
                              const point& middle, const point& end,
                              ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZvCoordinateSystem frame;
  point P0, P2, P;
  ZV_RMC_CHECK(
      LocalArcPoints(vertex, xDirection, yDirection, start, middle, end, frame, P0, P2, P));
  // For y = x^2 / (4a), dy/dx = x / (2a), so (1, x / (2a)) is the tangent. Example: a = 1 and P0.x
  // = 2 give T0 = (1, 1, 0).
  point T0 = ZvMakeVector(1.0, P0.x / (2.0 * a), 0.0);
  point T2 = ZvMakeVector(1.0, P2.x / (2.0 * a), 0.0);
  // These tangents point towards growing x; when the start has the larger x, both are reversed so
  // that they point along the arc from start to end.
  if (P0.x > P2.x) {
    T0 = Negate(T0);
    T2 = Negate(T2);
  }
  ZV_RMC_CHECK(MakeConicArc(stack, frame, P0, T0, P2, T2, P, curve));
  return ZV_OK;
}

ZvResultCode MakeHyperbolicArc(stacks* stack, const point& centre, const point& xDirection,
                               const point& yDirection, double a, double b, const point& start,
                               const point& middle, const point& end,
                               ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZvCoordinateSystem frame;
  point P0, P2, P;
  ZV_RMC_CHECK(
      LocalArcPoints(centre, xDirection, yDirection, start, middle, end, frame, P0, P2, P));
  // The branch of the start: x = d sqrt(y^2/b^2 + 1), so dx/dy = d y / (sqrt(y^2/b^2 + 1) b^2).
  const double d = P0.x >= 0.0 ? a : -a;
  // The tangent is written as (dx/dy, 1), which stays finite at the vertex. Example: y = 0 gives
  // (0, 1, 0).
  auto tangent = [&](double y) {
    return ZvMakeVector(d * y / (std::sqrt(y * y / (b * b) + 1.0) * b * b), 1.0, 0.0);
  };
  point T0 = tangent(P0.y);
  point T2 = tangent(P2.y);
  // These tangents point towards growing y; when the start lies above the end, both are reversed
  // so that they follow the travel from start to end.
  if (P0.y > P2.y) {
    T0 = Negate(T0);
    T2 = Negate(T2);
  }
  ZV_RMC_CHECK(MakeConicArc(stack, frame, P0, T0, P2, T2, P, curve));
  return ZV_OK;
}

ZvResultCode SpherePlaneIntersection(const ZvGexaPlane* plane, const ZvGexaSphere* sphere,
                                     double tolerance, const point& start, const point& middle,
                                     const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve) {
  const point& P = plane->GetSystem().GetOrigin();
  const point& N = plane->GetSystem().GetZAxis();
  const point& S = sphere->GetSystem().GetOrigin();
  const double R = sphere->GetRadius();
  // m is the signed distance of the sphere's centre from the plane along N. The circle's centre is
  // the centre's foot on the plane, and its radius is sqrt(R^2 - m^2). Example: R = 5 and m = 3
  // give radius 4.
  const double m = Dot(Sub(S, P), N);
  if (R < std::fabs(m) + tolerance) ZV_RMC_FAIL_WITH(ZV_FAIL);
  ZV_RMC_CHECK(MakeCircularArc(Sub(S, Scale(N, m)), N, std::sqrt(R * R - m * m), start, middle,
                                 end, curve));
  return ZV_OK;
}

ZvResultCode CylinderPlaneIntersection(const ZvGexaPlane* plane, const ZvGexaCylinder* cylinder,
                                       double tolerance, const point& start, const point& middle,
                                       const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve) {
  const point& P = plane->GetSystem().GetOrigin();
  const point& N = plane->GetSystem().GetZAxis();
  const point& O = cylinder->GetSystem().GetOrigin();
  const point& A = cylinder->GetSystem().GetZAxis();
  const double r = cylinder->GetRadius();
  // l is the signed distance along N from the cylinder's origin to the plane, so Q = O + N l lies
  // on the plane. B is the cosine of the angle between the axis and the normal.
  const double l = Dot(Sub(P, O), N);
  const point Q = Add(O, Scale(N, l));
  const double B = Dot(A, N);
  if (std::fabs(B) < tolerance) {
    // The axis runs along the plane: two surface lines, or none.
    if (std::fabs(l) > r + tolerance) ZV_RMC_FAIL_WITH(ZV_FAIL);
    ZV_RMC_CHECK(Straight(start, end, curve));
    return ZV_OK;
  }
  // With the axis along the normal, the cut is a circle of the cylinder's radius about Q, the
  // point where the axis meets the plane.
  if (std::fabs(B) > 1.0 - tolerance) {
    ZV_RMC_CHECK(MakeCircularArc(Q, A, r, start, middle, end, curve));
    return ZV_OK;
  }
  // E is where the axis meets the plane, since (E - P) . N = -l + (l / B) B = 0. M, the axis's
  // component within the plane, carries the major semi-axis r / |B|; the minor semi-axis r lies
  // along N x M. Example: B = 0.5 and r = 2 give semi-axes 4 and 2.
  const point E = Add(O, Scale(A, l / B));
  const point M = Sub(A, Scale(N, B));
  ZV_RMC_CHECK(
      MakeEllipticalArc(E, M, Cross(N, M), r / std::fabs(B), r, start, middle, end, curve));
  return ZV_OK;
}

ZvResultCode ConePlaneIntersection(stacks* stack, const ZvGexaPlane* plane, const ZvGexaCone* cone,
                                   double tolerance, const point& start, const point& middle,
                                   const point& end, ZvStdAutoPtr<ZvGexaCurve>& curve) {
  const double r = cone->GetRadius();
  const double s = cone->GetVScale();
  point V;
  // The apex is evaluated at u 0 and at the v where, starting from radius r at v 0, the radius
  // would fall to zero: -(r / tan semi-angle) / vscale.
  ZV_RMC_CHECK(cone->Evaluate(0.0, -(r / std::tan(cone->GetSemiAngle())) / s, V));
  // The double cone about the apex has the half-angle |alpha|: a cone that narrows along its
  // axis (a negative semi-angle) cuts the same conics.
  const double alpha = std::fabs(cone->GetSemiAngle());
  point N = plane->GetSystem().GetZAxis();
  point A = cone->GetSystem().GetZAxis();
  // N is flipped so that m, the plane's distance from the apex, is not negative; A is then flipped
  // so that c = A . N is not negative. After that, c alone decides the conic type against sigma =
  // sin(alpha).
  double m = Dot(N, Sub(plane->GetSystem().GetOrigin(), V));
  if (m < 0.0) {
    N = Negate(N);
    m = -m;
  }
  double c = Dot(A, N);
  if (c < 0.0) {
    A = Negate(A);
    c = -c;
  }
  const double sigma = std::sin(alpha);
  if (std::fabs(m) < 1e-12) {
    // Through the apex: the apex alone, or surface lines.
    if (c > sigma) ZV_RMC_FAIL_WITH(ZV_FAIL);
    ZV_RMC_CHECK(Straight(start, end, curve));
    return ZV_OK;
  }
  if (std::fabs(c) > 1.0 - tolerance) {
    // With the plane across the axis, the circle lies at height m above the apex and has radius m
    // tan(alpha). Example: alpha of 45 degrees and m = 3 give radius 3.
    ZV_RMC_CHECK(
        MakeCircularArc(Add(V, Scale(N, m)), A, m * std::tan(alpha), start, middle, end, curve));
    return ZV_OK;
  }
  point D;
  // D is the unit direction of the axis's component within the plane; the conic's main axis runs
  // along it.
  ZV_RMC_CHECK(Unit(Sub(A, Scale(N, c)), D));
  if (std::fabs(c - sigma) < 1e-12) {
    // Parallel to a surface line: a parabola opening along D.
    const double k = std::sqrt(1.0 - c * c) / c;
    const point vertex = Add(Add(V, Scale(N, m)), Scale(D, (k - 1.0 / k) * (m / 2.0)));
    ZV_RMC_CHECK(MakeParabolicArc(stack, vertex, Cross(D, N), D, (m / 2.0) / k, start, middle,
                                    end, curve));
    return ZV_OK;
  }
  // For the central conics, f = m / (c^2 - sigma^2) sets the centre's offset from the apex, a lies
  // along D and b across it. Example: sigma = 0.5, c = 0.8 and m = 1 give e = 0.39, f of about
  // 2.564, a of about 1.110 and b of about 0.801.
  const double e = c * c - sigma * sigma;
  const double f = m / e;
  const point centre = Sub(Add(V, Scale(A, f * c)), Scale(N, f * sigma * sigma));
  const double a = std::sqrt(1.0 - sigma * sigma) * std::fabs(f) * sigma;
  const double b = m * sigma / std::sqrt(std::fabs(e));
  // A normal at least 90 degrees minus alpha away from the axis (c <= sin alpha) cuts both nappes,
  // giving a hyperbola; otherwise the cut is a closed ellipse.
  if (c <= sigma) {
    ZV_RMC_CHECK(
        MakeHyperbolicArc(stack, centre, D, Cross(N, D), a, b, start, middle, end, curve));
  } else {
    ZV_RMC_CHECK(MakeEllipticalArc(centre, D, Cross(N, D), a, b, start, middle, end, curve));
  }
  return ZV_OK;
}
