// The torus.
#include "ZvGexaTorus.h"

#include <cmath>

#include "ZvGexaFramedRecord.h"
#include "ZvGexaStack.h"

namespace {

// Tag that opens and identifies the torus record written by Serialize and read back by
// UnSerialize.
const char kTag[] = "ZvGexaTorus";
// Absolute difference of the radii below which the torus counts as a horn torus, both in
// ClosesAlongTube and in MakeNurbs.
constexpr double kHorn = 1e-10;
// A local point whose x and y both lie within this of zero is taken to be on the axis, where the
// angle u is undefined.
constexpr double kOnAxis = 1e-12;
// Relative tolerance of CheckNurbsPoint, multiplied by |R| + |r|: a torus with R = 2 and r = 1
// allows 3e-8 in each local coordinate.
constexpr double kCheckTolerance = 1e-8;
// The points each way at which the NURBS form is measured against the torus.
constexpr unsigned kMeasureGrid = 33;

ZvResultCode CheckRadii(double major, double minor) {
  // The tests are negated so that NaN radii are refused along with zero and negative ones.
  if (!(major > 0) || !(minor > 0)) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

}  // namespace

ZvGexaTorus::ZvGexaTorus() : m_major(0), m_minor(0), m_selectOuter(false), m_tubeSeam(0) {}

bool ZvGexaTorus::ClosesAlongTube() const {
  // Uses the same kHorn test as MakeNurbs, so this is true exactly when MakeNurbs starts the tube
  // circle at m_tubeSeam.
  return !IsDegenerate() && !(std::fabs(m_minor - m_major) < kHorn);
}

// ---- Setters ---------------------------------------------------------------------------------

ZvResultCode ZvGexaTorus::SetTorus(const ZvCoordinateSystem& frame, double major, double minor) {
  // Defaults to the inner sheet, and like every frame form it makes no comparison of the radii.
  ZV_CHECK(SetTorus(frame, major, minor, false));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetTorus(const ZvCoordinateSystem& frame, double major, double minor,
                                   bool selectOuter) {
  // The radii are checked before anything is assigned, so a refusal leaves the torus unchanged.
  ZV_CHECK(CheckRadii(major, minor));
  m_frame = frame;
  m_major = major;
  m_minor = minor;
  m_selectOuter = selectOuter;
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetTorus(const point& origin, const point& x, const point& y,
                                   const point& z, double major, double minor, bool selectOuter) {
  ZV_CHECK(CheckRadii(major, minor));
  ZvCoordinateSystem frame;
  // The frame is built in a local first, so a frame that cannot be built also leaves the torus
  // unchanged.
  ZV_CHECK(frame.SetSystem(origin, x, y, z));
  ZV_CHECK(SetTorus(frame, major, minor, selectOuter));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetTorus(const point& origin, const point& x, const point& y,
                                   const point& z, double major, double minor) {
  ZV_CHECK(SetTorus(origin, x, y, z, major, minor, false));
  if (minor > major) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetTorus(const point& origin, const point& axis, double major,
                                   double minor) {
  point x, y;
  ZV_CHECK(MakePerpendicularAxes(axis, x, y));
  ZV_CHECK(SetTorus(origin, x, y, axis, major, minor, false));
  if (minor > major) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetDegenerateTorus(const ZvCoordinateSystem& frame, double major,
                                             double minor, bool selectOuter) {
  ZV_CHECK(SetTorus(frame, major, minor, selectOuter));
  // This is the inverse of the ordinary setters' test, so equal radii (a horn torus) are refused
  // here.
  if (!(minor > major)) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetDegenerateTorus(const point& origin, const point& x, const point& y,
                                             const point& z, double major, double minor,
                                             bool selectOuter) {
  ZV_CHECK(SetTorus(origin, x, y, z, major, minor, selectOuter));
  if (!(minor > major)) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetDegenerateTorus(const point& origin, const point& axis, double major,
                                             double minor, bool selectOuter) {
  point x, y;
  ZV_CHECK(MakePerpendicularAxes(axis, x, y));
  ZV_CHECK(SetDegenerateTorus(origin, x, y, axis, major, minor, selectOuter));
  return ZV_OK;
}

// ---- Projection, sheets and frame ------------------------------------------------------------

void ZvGexaTorus::LocalParameters(double x, double y, double z, bool outer, double& u,
                                  double& v) const {
  // With the inner choice, u points away from the point, so the distance from the axis computed
  // next comes out negative and v is measured from the far side of the tube.
  u = outer ? std::atan2(y, x) : std::atan2(-y, -x);
  const double c = std::cos(u);
  // Divides by whichever of cos u and sin u is larger in size; when |cos u| <= 0.5, |sin u| is at
  // least about 0.87. Example on the outer sheet with R = 2 and the local point (3, 0, 1): u = 0,
  // rho = 3 / 1 - 2 = 1, and v = atan2(1, 1) = pi / 4.
  const double rho = std::fabs(c) > 0.5 ? x / c - m_major : y / std::sin(u) - m_major;
  v = std::atan2(z, rho);
}

ZvResultCode ZvGexaTorus::ProjectToTorus(const point& p, double& u, double& v) const {
  double x = 0, y = 0, z = 0;
  ZV_CHECK(m_frame.GlobalToLocal(p, x, y, z));
  LocalParameters(x, y, z, m_selectOuter, u, v);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::SetSelectOuterFlag(const ZvStdVector<point>& points) {
  uint32_t outerVotes = 0, innerVotes = 0;
  // Each point is taken to local coordinates, given parameters on both sheets, and compared with
  // the two surface points those parameters evaluate to.
  for (uint32_t i = 0; i < points.size(); ++i) {
    const point& p = points[i];
    double x = 0, y = 0, z = 0;
    ZV_CHECK(m_frame.GlobalToLocal(p, x, y, z));
    double distance[2];
    for (int sheet = 0; sheet < 2; ++sheet) {
      double u = 0, v = 0;
      // Sheet 0 is the outer choice and sheet 1 the inner one.
      LocalParameters(x, y, z, sheet == 0, u, v);
      point on;
      ZV_CHECK(Evaluate(u, v, on));
      distance[sheet] = Distance(p, on);
    }
    // A tie counts as a vote for the outer sheet.
    if (distance[0] > distance[1])
      ++innerVotes;
    else
      ++outerVotes;
  }
  // Assigned only after every point succeeded, so a failure part way through leaves the flag as it
  // was; an empty list gives 0 >= 0, which selects the outer sheet.
  m_selectOuter = outerVotes >= innerVotes;
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::Realign(double a, double b) {
  point p;
  // Evaluated in the old frame at v = 0 (the outer equator), so the vector from the origin to this
  // point lies in the old xy-plane and points towards u = (a + b) / 2.
  ZV_CHECK(Evaluate((a + b) * 0.5, 0, p));
  const point& origin = m_frame.GetOrigin();
  const point& z = m_frame.GetZAxis();
  const point x = ZvMakeVector(p.x - origin.x, p.y - origin.y, p.z - origin.z);
  point y;
  // y = z x x completes a right-handed frame about the same axis, so the points of the torus stay
  // where they are and only u shifts.
  G_veccro(&z, &x, &y);
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystem(origin, x, y, z));
  m_frame = frame;
  return ZV_OK;
}

// ---- Surface operations ----------------------------------------------------------------------

ZvResultCode ZvGexaTorus::Transform(const rmatrix* matrix) {
  double s = 0;
  bool mirrored = false;
  // s receives the uniform scale of the matrix, and mirrored reports whether the matrix reverses
  // orientation.
  ZV_CHECK(TransformFrameMirrorable(matrix, m_frame, s, &mirrored));
  m_major *= s;
  m_minor *= s;
  // The frame stays right-handed under a mirror, so v changes sign, and the tube seam turns with
  // it to stay on the same circle of the tube.
  if (mirrored) m_tubeSeam = -m_tubeSeam;
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::Serialize(ZvLowLevelAsciiOutput& output) const {
  const double radii[] = {m_major, m_minor};
  const int32_t flag = m_selectOuter ? 1 : 0;
  // The frame is followed by two doubles and one integer flag; the tube seam is not written.
  ZV_CHECK(ZvGexaWriteFramedRecord(output, kTag, m_frame, radii, 2, &flag));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  double radii[2];
  int32_t flag = 0;
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvGexaReadFramedRecord(reader, frame, radii, 2, &flag));
  // The values are read into locals first, and the frame form of SetTorus makes no comparison of
  // the radii, so both ordinary and degenerate records are accepted.
  ZV_CHECK(SetTorus(frame, radii[0], radii[1], flag == 1));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, IsDegenerate() ? "degenerate torus" : "torus"));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::MakeCopy(ZvGexaSurface*& copy) const {
  ZvStdAutoPtr<ZvGexaTorus> made(new ZvGexaTorus);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetTorus(m_frame, m_major, m_minor, m_selectOuter));
  // Set separately because SetTorus leaves the tube seam alone.
  made->SetTubeSeam(m_tubeSeam);
  // The auto pointer gives up ownership only at the hand-over, so if an earlier check fails it
  // deletes the new torus.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::GetParameterRange(double& umin, double& umax, double& vmin,
                                            double& vmax) const {
  umin = 0;
  umax = kZvTwoPi;
  if (!IsDegenerate()) {
    vmin = 0;
    vmax = kZvTwoPi;
    return ZV_OK;
  }
  // For r > R > 0, -R / r lies in (-1, 0), so a lies in (pi / 2, pi), and there rho = R + r cos a
  // = 0, which puts the point on the axis. Example R = 1, r = 2: a = 2 pi / 3, so the outer sheet
  // has v in [-2 pi / 3, 2 pi / 3] and the inner one v in [2 pi / 3, 4 pi / 3].
  const double a = std::acos(-m_major / m_minor);
  vmin = m_selectOuter ? -a : a;
  vmax = m_selectOuter ? a : kZvTwoPi - a;
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::Evaluate(double u, double v, point& p) const {
  const double rho = m_major + m_minor * std::cos(v);
  m_frame.LocalToGlobal(rho * std::cos(u), rho * std::sin(u), m_minor * std::sin(v), p);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::EvaluateDeriv(double u, double v, point& su, point& sv,
                                        point& suv) const {
  const double rho = m_major + m_minor * std::cos(v);
  const double cu = std::cos(u), sinU = std::sin(u), cv = std::cos(v), sinV = std::sin(v);
  const double r = m_minor;
  m_frame.LocalVectorToGlobal(-rho * sinU, rho * cu, 0, su);
  m_frame.LocalVectorToGlobal(-r * sinV * cu, -r * sinV * sinU, r * cv, sv);
  // suv is the v-derivative of su; only rho depends on v, with d rho / dv = -r sin v.
  m_frame.LocalVectorToGlobal(r * sinV * sinU, -r * sinV * cu, 0, suv);
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::CheckNurbsPoint(const point& p) const {
  // Points on the axis are accepted without a test, since u is undefined there.
  if (std::fabs(p.x) < kOnAxis && std::fabs(p.y) < kOnAxis) return ZV_OK;
  double U = 0, V = 0;
  // An ordinary torus is always checked against the outer choice, a degenerate one against its
  // selected sheet.
  LocalParameters(p.x, p.y, p.z, !IsDegenerate() || m_selectOuter, U, V);
  const double m = (std::fabs(m_major) + std::fabs(m_minor)) * kCheckTolerance;
  const double rho = m_minor * std::cos(V) + m_major;
  const bool on = std::fabs(std::cos(U) * rho - p.x) < m &&
                  std::fabs(std::sin(U) * rho - p.y) < m &&
                  std::fabs(m_minor * std::sin(V) - p.z) < m;
  ZV_CHECK(zv_assert2(on, __FILE__, __LINE__, kZvFailsCorrectnessCheck));
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                            double& deviation) const {
  surface* made = nullptr;
  ZV_CHECK(MakeNurbs(stack, tol, made));
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(made, &u0, &u1, &v0, &v1)));
  double worst = 0;
  for (unsigned i = 0; i < kMeasureGrid; ++i)
    for (unsigned j = 0; j < kMeasureGrid; ++j) {
      // Takes 33 evenly spaced values from u0 to u1 and from v0 to v1, both ends included.
      const double u = u0 + (u1 - u0) * i / (kMeasureGrid - 1);
      const double v = v0 + (v1 - v0) * j / (kMeasureGrid - 1);
      point p, l;
      ZV_CHECK(ZvNurbsResult(N_surevn(made, u, v, u < u1 ? 1 : 2, v < v1 ? 1 : 2, &p)));
      ZV_CHECK(m_frame.GlobalToLocal(p, l.x, l.y, l.z));
      // The foot of a point on the axis is the whole circle of the tube's centres' nearest
      // points: any angle about the axis does.
      double U = 0, V = 0;
      // On the axis U stays 0 and V comes from the direction of the point seen from the tube's
      // centre at u = 0.
      if (std::fabs(l.x) < kOnAxis && std::fabs(l.y) < kOnAxis)
        V = std::atan2(l.z, -m_major);
      else
        LocalParameters(l.x, l.y, l.z, !IsDegenerate() || m_selectOuter, U, V);
      const double rho = m_minor * std::cos(V) + m_major;
      // The deviation of a sample is its distance, in local coordinates, to the torus point at the
      // parameters found for it; the largest over the grid is kept.
      worst = std::fmax(worst, std::hypot(std::hypot(std::cos(U) * rho - l.x,
                                                     std::sin(U) * rho - l.y),
                                          m_minor * std::sin(V) - l.z));
    }
  // Assigned only after the whole grid was measured, so on a failing check the caller receives no
  // record.
  record = made;
  deviation = worst;
  return ZV_OK;
}

ZvResultCode ZvGexaTorus::MakeNurbs(stacks* stack, double, surface*& record) const {
  point centre;
  // The centre of the generating circle lies on the local x-axis, at distance R from the axis.
  m_frame.LocalToGlobal(m_major, 0, 0, centre);
  // The circle lives on a local stack that is released on return; only the revolved surface goes
  // on the caller's stack.
  ZvGexaStack own;
  curve* circle = nullptr;
  ZV_CHECK(MakeRawCurve(own(), circle));
  // Angles around the tube are in degrees, measured about the centre in the plane of the local x-
  // and z-axes.
  double a0 = 0, a1 = 360;
  if (IsDegenerate()) {
    const double a = std::acos(-m_major / m_minor) * kZvDegreesPerRadian;
    // Example R = 1, r = 2: a = 120, so the outer sheet runs from 240 to 480 (v from -120 to 120
    // degrees) and the inner one from 120 to 240.
    a0 = m_selectOuter ? 360 - a : a;
    a1 = m_selectOuter ? 360 + a : 360 - a;
  } else if (std::fabs(m_minor - m_major) < kHorn) {
    // The seam of the NURBS form then lies on the axis.
    a0 = 180;
    a1 = 540;
  } else {
    // An ordinary torus starts the tube circle at the tube seam, converted from radians.
    a0 = m_tubeSeam * kZvDegreesPerRadian;
    a1 = a0 + 360;
  }
  const point& origin = m_frame.GetOrigin();
  const point& z = m_frame.GetZAxis();
  ZV_CHECK(ZvNurbsResult(
      N_concir(&centre, &m_frame.GetXAxis(), &z, m_minor, a0, a1, 2, circle, own())));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // Revolving the circle a full turn about the axis through the frame's origin gives the exact
  // form of the torus.
  ZV_CHECK(ZvNurbsResult(N_cmsrev(circle, &origin, &z, 360, 2, made, stack)));
  // Assigned before the check, so a form with a point off the torus is still handed out, along
  // with the failing code.
  record = made;
  ZV_CHECK(ZvCheckNurbsInLocalFrame(made, m_frame, [this](const point& p) {
    return CheckNurbsPoint(p);
  }));
  return ZV_OK;
}
