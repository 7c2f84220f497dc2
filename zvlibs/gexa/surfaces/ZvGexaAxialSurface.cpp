// Evaluation, section arcs and NURBS forms of the cylinder and the cone.
#include "ZvGexaAxialSurface.h"

#include <cmath>

#include "ZvGexaStack.h"
#include "ZvRounding.h"

namespace {

// Radii of smaller magnitude count as 0 in MakeFrameArc, and ra and rb closer than this give a
// circle rather than an ellipse.
constexpr double kTinyRadius = 1e-10;
constexpr double kTinyRangeEnd = 1e-12;
constexpr double kCircular = 1e-12;
constexpr double kCornerTolerance = 1e-8;
constexpr double kFullTurn = 1e-8;
constexpr double kShapeAbsolute = 1e-8;
// A point is on the shape when S and R differ by less than 1e-8 or by less than (S + R) / 1e7,
// whichever is larger.
constexpr double kShapeRelative = 1e7;

// A local point of the NURBS form lies on the shape: with y multiplied by yScale, its squared
// distance from the axis is the squared radius at its height.
ZvResultCode CheckLocalPoint(const ZvAxialShape& shape, double yScale, const point& p) {
  const double y = p.y * yScale;
  const double S = p.x * p.x + y * y;
  const double r = shape.r1 + p.z * shape.slope;
  const double R = r * r;
  // With r1 = 2 and slope 0, a point (2, 0, z) gives S = R = 4, and the allowed gap is max(1e-8,
  // 8e-7) = 8e-7.
  const bool onShape = std::fabs(S - R) < std::fmax(kShapeAbsolute, (S + R) / kShapeRelative);
  ZV_CHECK(zv_assert2(onShape, __FILE__, __LINE__, kZvFailsCorrectnessCheck));
  return ZV_OK;
}

// The corners of the NURBS form against the surface's own corners.
ZvResultCode CheckNurbsCorners(const ZvGexaSurface& gexa, double umin, double umax, double vmin,
                               double vmax, const surface* record, double e) {
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(record, &a0, &a1, &b0, &b1)));
  const double nurbs[2][2] = {{a0, a1}, {b0, b1}};
  const double own[2][2] = {{umin, umax}, {vmin, vmax}};
  // The four corners of the NURBS parameter rectangle are matched, in order, with the four corners
  // of the surface's own rectangle, since the NURBS form does not keep the parameters.
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      point p, q;
      ZV_CHECK(ZvNurbsResult(
          N_surevn(record, nurbs[0][i], nurbs[1][j], short(i + 1), short(j + 1), &p)));
      ZV_CHECK(gexa.Evaluate(own[0][i], own[1][j], q));
      ZV_CHECK(zv_assert2(Distance(p, q) < e, __FILE__, __LINE__, kZvFailsCorrectnessCheck));
    }
  return ZV_OK;
}

}  // namespace

void ZvAxialEvaluate(const ZvAxialShape& shape, double u, double v, point& p) {
  const double h = v * shape.scale;
  const double a = u * kZvRadiansPerDegree;
  // Example: u = 90, v = 1, scale 2, slope 0.5 and r1 = r2 = 1 give h = 2 and the local point
  // (about 0, 2, 2).
  shape.frame->LocalToGlobal((shape.r1 + h * shape.slope) * std::cos(a),
                             (shape.r2 + h * shape.slope) * std::sin(a), h, p);
}

void ZvAxialEvaluateDeriv(const ZvAxialShape& shape, double u, double v, point& su, point& sv,
                          point& suv) {
  const double h = v * shape.scale;
  const double a = u * kZvRadiansPerDegree;
  // Each u derivative carries this factor because u is in degrees while the sine and cosine take
  // radians.
  const double d = kZvRadiansPerDegree;
  const double t = shape.slope;
  const double c = std::cos(a), s = std::sin(a);
  shape.frame->LocalVectorToGlobal(-(shape.r1 + h * t) * s * d, (shape.r2 + h * t) * c * d, 0,
                                   su);
  // Along v both radii grow by slope per unit of height and the height by scale per v unit, so
  // this derivative does not depend on v.
  shape.frame->LocalVectorToGlobal(t * shape.scale * c, t * shape.scale * s, shape.scale, sv);
  shape.frame->LocalVectorToGlobal(-t * shape.scale * s * d, t * shape.scale * c * d, 0, suv);
}

ZvResultCode MakeFrameArc(stacks* stack, const ZvCoordinateSystem& frame, double a0, double a1,
                          double h, double ra, double rb, curve*& arc) {
  point centre;
  frame.LocalToGlobal(0, 0, h, centre);
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  const point& X = frame.GetXAxis();
  const point& Y = frame.GetYAxis();
  // For ra below -1e-10, ra cos a equals -ra cos(a + 180), so the arc is rebuilt with both radii
  // negated and both angles turned half a turn.
  if (ra < -kTinyRadius) {
    // The same points seen from the other side of the centre.
    ra = -ra;
    rb = -rb;
    a0 += 180;
    a1 += 180;
  }
  const bool elliptic = std::fabs(ra - rb) >= kTinyRadius;
  if (ra > kTinyRadius) {
    if (elliptic)
      ZV_CHECK(ZvNurbsResult(N_conell(&centre, &X, &Y, ra, rb, a0, a1, 2, made, stack)));
    else
      ZV_CHECK(ZvNurbsResult(N_concir(&centre, &X, &Y, ra, a0, a1, 2, made, stack)));
  } else {
    // Collapsed radius: a unit circle supplies the knots and weights, then each pole is moved onto
    // the centre with its own weight kept, so the curve is a single point.
    ZV_CHECK(ZvNurbsResult(N_concir(&centre, &X, &Y, 1.0, a0, a1, 2, made, stack)));
    int32_t n = 0, k = 0;
    int16_t p = 0;
    cpoint* poles = nullptr;
    double* knots = nullptr;
    U_curbre(made, &n, &poles, &p, &k, &knots);
    for (int32_t i = 0; i <= n; ++i) {
      double w = 1;
      A_extwei(&poles[i], &w);
      A_weight(&centre, w, &poles[i]);
    }
  }
  if (elliptic && std::fabs(a1 - a0 - 360) < kFullTurn) made->P[made->n] = made->P[0];
  arc = made;
  return ZV_OK;
}

ZvResultCode ZvMakeAxialNurbs(const ZvGexaSurface& gexa, const ZvAxialShape& shape,
                              double yScale, double cornerSlack, stacks* stack, double umin,
                              double umax, double vmin, double vmax, surface*& record) {
  // A work stack of its own holds the two section arcs and releases them when it goes out of
  // scope; only the surface comes from the caller's stack.
  ZvGexaStack own;
  const double h0 = vmin * shape.scale;
  const double h1 = vmax * shape.scale;
  curve* c0 = nullptr;
  curve* c1 = nullptr;
  ZV_CHECK(MakeFrameArc(own(), *shape.frame, umin, umax, h0, shape.r1 + h0 * shape.slope,
                        shape.r2 + h0 * shape.slope, c0));
  ZV_CHECK(MakeFrameArc(own(), *shape.frame, umin, umax, h1, shape.r1 + h1 * shape.slope,
                        shape.r2 + h1 * shape.slope, c1));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_cmsrls(c0, c1, 2, made, own(), stack)));
  // The record is handed out before the checks, so a failed check still leaves the caller holding
  // the surface.
  record = made;
  ZV_CHECK(ZvCheckNurbsInLocalFrame(made, *shape.frame, [&](const point& p) {
    return CheckLocalPoint(shape, yScale, p);
  }));
  double origin = 0;
  G_vecmag(&shape.frame->GetOrigin(), &origin);
  // Example: an origin 100 away, r1 = 5 and no slack give e = 105 x 1e-8 = 1.05e-6.
  const double e = (origin + shape.r1 + cornerSlack) * kCornerTolerance;
  ZV_CHECK(CheckNurbsCorners(gexa, umin, umax, vmin, vmax, made, e));
  return ZV_OK;
}

// ---- ZvGexaAxialSurface ----------------------------------------------------------------------

ZvGexaAxialSurface::ZvGexaAxialSurface()
    : m_r1(0), m_r2(0), m_vmin(0), m_vmax(0), m_scale(1.0) {}

void ZvGexaAxialSurface::SetAxial(const ZvCoordinateSystem& frame, double r1, double r2,
                                  double vmin, double vmax, double scale) {
  m_frame = frame;
  m_r1 = r1;
  m_r2 = r2;
  m_vmin = vmin;
  m_vmax = vmax;
  m_scale = scale;
}

// Radii that a transform scales along the frame's two axes differ by their rounding where the
// file's were equal: circular within that.
bool ZvGexaAxialSurface::IsCircular() const {
  return std::fabs(m_r1 - m_r2) <
         ZvAtLeastRounding(kCircular, std::fmax(std::fabs(m_r1), std::fabs(m_r2)));
}

ZvResultCode ZvGexaAxialSurface::TransformAxial(const rmatrix* matrix, double& s3) {
  double s1 = 0, s2 = 0;
  ZV_CHECK(m_frame.Transform(matrix, s1, s2, s3));
  // Each radius follows its own axis's scale factor and the v scale follows the axis's, so the
  // stored v range itself stays unchanged.
  m_r1 *= s1;
  m_r2 *= s2;
  m_scale *= s3;
  return ZV_OK;
}

ZvResultCode ZvGexaAxialSurface::Local(const point& p, double& x, double& y, double& v) const {
  double z = 0;
  ZV_CHECK(m_frame.GlobalToLocal(p, x, y, z));
  // Dividing by the scale turns local height back into v, the inverse of h = v scale in
  // evaluation.
  v = z / m_scale;
  return ZV_OK;
}

ZvResultCode ZvGexaAxialSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                   double& vmax) const {
  umin = 0;
  umax = 360;
  vmin = m_vmin;
  vmax = m_vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaAxialSurface::BoundInfinite(double, double, double vmin, double vmax) {
  // Snapping both ends to 0 makes IsInfinite true again: bounding to [-1e-13, 5e-13] leaves the
  // surface infinite.
  m_vmin = std::fabs(vmin) < kTinyRangeEnd ? 0 : vmin;
  m_vmax = std::fabs(vmax) < kTinyRangeEnd ? 0 : vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaAxialSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  // An infinite surface has no bounded v range to build the section arcs from.
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  ZV_CHECK(MakeNurbs(stack, tol, 0, 360, m_vmin, m_vmax, record));
  return ZV_OK;
}
