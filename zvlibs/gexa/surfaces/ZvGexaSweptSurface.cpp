// Swept, pipe and sum surfaces.
#include "ZvGexaSweptSurface.h"

#include <cfloat>
#include <cmath>

#include "ZvGexaCircle.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"

namespace {

// A curve record that must be there (the null record gives 1001).
ZvResultCode ReadCurve(ZvLowLevelAsciiReader& reader, stacks* stack,
                       ZvStdAutoPtr<ZvGexaCurve>& curve) {
  // A failure of the record reader is returned as it is; a record that reads well but holds the
  // null curve leaves `curve` empty, and that is turned into a failure so that callers can use the
  // curve without checking it.
  ZV_CHECK(UnSerialize(reader, stack, curve));
  if (!curve.get()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// ---- Measuring a sweep ---------------------------------------------------------------------------

// Steps of the frame's march between two parameters at which the sweep is measured, and the
// points along the profile.
constexpr int kMarchSteps = 16;
// It counts both ends of the profile's range, so there are 32 equal steps: j = 16 lands on the
// middle parameter.
constexpr unsigned kProfilePoints = 33;

point Sub(const point& a, const point& b) { return ZvMakeVector(a.x - b.x, a.y - b.y, a.z - b.z); }
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A rotation as its three columns, the images of the x, y and z axes.
struct Frame {
  point column[3];
  // The product of the column matrix with q, that is q.x column[0] + q.y column[1] + q.z
  // column[2].
  point Apply(const point& q) const {
    return ZvMakeVector(q.x * column[0].x + q.y * column[1].x + q.z * column[2].x,
                        q.x * column[0].y + q.y * column[1].y + q.z * column[2].y,
                        q.x * column[0].z + q.y * column[1].z + q.z * column[2].z);
  }
};

// v reflected in the plane square to n (n not zero).
point Reflect(const point& v, const point& n, double nn) {
  // The Householder form v - 2 (n.v / n.n) n. For example, v = (1, 1, 0) and n = (1, 0, 0) with nn
  // = 1 give f = 2 and the result (-1, 1, 0).
  const double f = 2 * Dot(n, v) / nn;
  return ZvMakeVector(v.x - f * n.x, v.y - f * n.y, v.z - f * n.z);
}

// The path's point and unit tangent at t.
ZvResultCode PathAt(const curve* path, double t, double t1, point& at, point& tangent) {
  point d[2];
  // d[0] is the point and d[1] the first derivative. The flag passed to the library changes only
  // at t1, the end of the path's range.
  ZV_CHECK(ZvNurbsResult(N_curder(path, t, t < t1 ? 2 : 1, 1, d)));
  point unit = d[1];
  ZV_CHECK(ZvNurbsResult(G_vecnip(&unit)));
  at = d[0];
  tangent = unit;
  return ZV_OK;
}

// Carries the frame from a to b along the path by double reflections (Wang, Juettler, Zheng and
// Liu), in kMarchSteps steps; `at` and `tangent` are the path's at a on entry and at b on return.
ZvResultCode March(const curve* path, double a, double b, double t1, Frame& R, point& at,
                   point& tangent) {
  for (int i = 1; i <= kMarchSteps; ++i) {
    point nextAt, nextTangent;
    // The last step asks for b itself rather than a + (b - a) * 16 / 16, so the march ends exactly
    // on b whatever rounding the division gives.
    ZV_CHECK(PathAt(path, i == kMarchSteps ? b : a + (b - a) * i / kMarchSteps, t1, nextAt,
                    nextTangent));
    // The first reflection is in the plane halfway between the old and the new point, so it
    // carries `at` onto `nextAt`. It turns the frame and the old tangent alike.
    const point v1 = Sub(nextAt, at);
    const double c1 = Dot(v1, v1);
    point t = tangent;
    // When two samples coincide, c1 is 0 and no reflection is made; dividing by it would break the
    // frame.
    if (c1 > 0) {
      for (point& c : R.column) c = Reflect(c, v1, c1);
      t = Reflect(t, v1, c1);
    }
    // Both tangents are unit length, so reflecting in the plane square to their difference maps
    // the reflected tangent exactly onto nextTangent. With c2 equal to 0 they already agree.
    const point v2 = Sub(nextTangent, t);
    const double c2 = Dot(v2, v2);
    if (c2 > 0)
      for (point& c : R.column) c = Reflect(c, v2, c2);
    // These are carried forward so that the next step, and the caller, start from b's point and
    // tangent.
    at = nextAt;
    tangent = nextTangent;
  }
  return ZV_OK;
}

// The largest distance between the sweep's form (u along the path, v along the profile) and the
// profile carried along the path by its rotation-minimising frame from the identity at the path's
// start: at the ends and quarter points of every span of the form in u, kProfilePoints along v.
ZvResultCode MeasureSweep(const curve* path, const curve* profile, const surface* form,
                          double& deviation) {
  double t0 = 0, t1 = 0, s0 = 0, s1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(path, &t0, &t1)));
  ZV_CHECK(ZvNurbsResult(U_curpar(profile, &s0, &s1)));
  ZvSurfaceNet net;
  // The net's U holds the form's knots; spans run from index p to n.
  ZV_CHECK(ZvBreakUpSurface(form, net));
  point at, tangent, start;
  ZV_CHECK(PathAt(path, t0, t1, at, tangent));
  // Profile points are taken relative to the path's start point and then moved to the frame's
  // current point. At t0 the frame is the identity, so the profile is compared where it was given.
  start = at;
  Frame R = {{ZvMakeVector(1, 0, 0), ZvMakeVector(0, 1, 0), ZvMakeVector(0, 0, 1)}};
  double worst = 0, here = t0;
  // The lambda only marches forward from `here`. Calls must therefore come in order of u that does
  // not decrease; an equal u measures again without moving.
  auto measure = [&](double u) -> ZvResultCode {
    if (u > here) ZV_CHECK(March(path, here, u, t1, R, at, tangent));
    here = u;
    for (unsigned j = 0; j < kProfilePoints; ++j) {
      // j = 0 gives s0 and j = 32 gives s1 exactly.
      const double v = s0 + (s1 - s0) * j / (kProfilePoints - 1);
      point q, got;
      // The same side flags as in PathAt, switching only at the end of each range.
      ZV_CHECK(ZvNurbsResult(N_curevn(profile, v, v < s1 ? 1 : 2, &q)));
      ZV_CHECK(ZvNurbsResult(N_surevn(form, u, v, u < t1 ? 1 : 2, v < s1 ? 1 : 2, &got)));
      // The carried point is R (q - start) + at. It is compared with the form's point at the same
      // (u, v).
      const point moved = R.Apply(Sub(q, start));
      worst = std::fmax(worst, Distance(ZvMakePoint(at.x + moved.x, at.y + moved.y, at.z + moved.z),
                                        got));
    }
    return ZV_OK;
  };
  for (int32_t k = net.p; k <= net.n; ++k) {
    const double a = net.U[k], b = net.U[k + 1];
    // Repeated knots make spans of no length; they are skipped.
    if (!(a < b)) continue;
    // Each span is measured at its start and at its quarter points. The end of a span is the start
    // of the next, so knots [0, 1, 2] give samples at 0, .25, .5, .75, 1, 1.25, 1.5, 1.75. The
    // last end, 2, comes from the call below.
    for (int i = 0; i < 4; ++i) ZV_CHECK(measure(a + (b - a) * i / 4));
  }
  ZV_CHECK(measure(t1));
  deviation = worst;
  return ZV_OK;
}

}  // namespace

// ---- Swept surface ---------------------------------------------------------------------------

ZvGexaSweptSurface::~ZvGexaSweptSurface() {
  // The surface owns both curves held in these members and deletes them here.
  delete m_path;
  delete m_profile;
}

ZvResultCode ZvGexaSweptSurface::Create(const ZvGexaCurve* profile, const ZvGexaCurve* path,
                                        const ZvCoordinateSystem& frame) {
  ZV_CHECK(ZvGexaCopyMember(profile, m_profile));
  ZV_CHECK(ZvGexaCopyMember(path, m_path));
  m_frame = frame;
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::Transform(const rmatrix* matrix) {
  // Either curve missing fails before anything changes. Past this check, a failure in the
  // profile's transform leaves the path already moved.
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_path->Transform(matrix));
  ZV_CHECK(m_profile->Transform(matrix));
  // The scale factors the frame reports are not used.
  double sx = 1, sy = 1, sz = 1;
  ZV_CHECK(m_frame.Transform(matrix, sx, sy, sz));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaSweptSurface"));
  // The record order is path, profile, frame; UnSerialize reads them back in that order.
  ZV_CHECK(::Serialize(m_path, output));
  ZV_CHECK(::Serialize(m_profile, output));
  ZV_CHECK(ZvGexaWriteFrame(writer, m_frame));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> path, profile;
  ZV_CHECK(ReadCurve(reader, stack, path));
  ZV_CHECK(ReadCurve(reader, stack, profile));
  ZvGexaRecordReader fields(reader);
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvGexaReadFrame(fields, frame));
  // Create takes the profile first, the reverse of the record's order.
  ZV_CHECK(Create(profile.get(), path.get(), frame));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "swept surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaSweptSurface* made = new ZvGexaSweptSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Create(m_profile, m_path, m_frame);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                   double& vmax) const {
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(m_profile->GetParameterRange(u0, u1));
  ZV_CHECK(m_path->GetParameterRange(v0, v1));
  // u is the profile's range and v the path's.
  umin = u0;
  umax = u1;
  vmin = v0;
  vmax = v1;
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                           surface*&) const {
  // The form over a given range is refused for every input.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSweptSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  // With no deviation pointer, Sweep skips the measurement.
  ZV_CHECK(Sweep(stack, tol, record, nullptr));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                                   double& deviation) const {
  ZV_CHECK(Sweep(stack, tol, record, &deviation));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::Sweep(stacks* stack, double tol, surface*& record,
                                       double* deviation) const {
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve *profile = nullptr, *path = nullptr;
  // Both curves are converted exactly into single NURBS curves on the local stack, which the
  // transforms below change in place.
  ZV_CHECK(m_profile->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, profile));
  ZV_CHECK(m_path->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, path));
  // The frame's z axis onto the world x axis, its XY plane onto the world YZ plane.
  ZvCoordinateSystem sweepFrame;
  ZV_CHECK(sweepFrame.SetSystem(ZvMakePoint(0, 0, 0), ZvMakeVector(0, 1, 0),
                                ZvMakeVector(0, 0, 1), ZvMakeVector(1, 0, 0)));
  rmatrix* there = nullptr;
  ZV_CHECK(m_frame.MakeTransformTo(local(), sweepFrame, there));
  ZV_CHECK(ZvNurbsResult(N_curtra(profile, there)));
  ZV_CHECK(ZvNurbsResult(N_curtra(path, there)));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // A fixed up direction along world z, which lies in the plane that the frame's XY plane is
  // carried to.
  const point up = ZvMakeVector(0, 0, 1);
  // The tolerance handed to the sweep is a hundred times tol.
  ZV_CHECK(ZvNurbsResult(
      N_ascsws(path, profile, &up, nullptr, nullptr, 0, 0.0, 3, 1, 100 * tol, made, stack)));
  // Measured where it was made: the motion back moves the form and the sweep alike.
  if (deviation) ZV_CHECK(MeasureSweep(path, profile, made, *deviation));
  rmatrix* back = nullptr;
  ZV_CHECK(m_frame.MakeTransformFrom(local(), sweepFrame, back));
  ZV_CHECK(ZvNurbsResult(N_surtra(made, back)));
  // `record` is set only when every step has succeeded.
  record = made;
  return ZV_OK;
}

// ---- Pipe ------------------------------------------------------------------------------------

ZvGexaPipeSurface::~ZvGexaPipeSurface() { delete m_spine; }

ZvResultCode ZvGexaPipeSurface::Create(const ZvGexaCurve* spine, double radius) {
  ZV_CHECK(ZvGexaCopyMember(spine, m_spine));
  // The radius is stored as given, without any check.
  m_radius = radius;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::Transform(const rmatrix* matrix) {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_spine->Transform(matrix));
  // The radius is multiplied by the length that TransformVector reports for the unit diagonal
  // vector. Under a uniform scale by 2 that length is 2, so the radius doubles.
  const double third = 1 / std::sqrt(3.0);
  point diagonal = ZvMakeVector(third, third, third);
  double length = 1;
  TransformVector(matrix, diagonal, length);
  m_radius *= length;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaPipeSurface"));
  // The spine's record comes first, then a line with the radius, which is the order UnSerialize
  // reads.
  ZV_CHECK(::Serialize(m_spine, output));
  ZV_CHECK(writer.Real(m_radius));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> spine;
  ZV_CHECK(ReadCurve(reader, stack, spine));
  ZvGexaRecordReader fields(reader);
  double radius = 0;
  ZV_CHECK(fields.Real(radius));
  ZV_CHECK(Create(spine.get(), radius));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "pipe surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaPipeSurface* made = new ZvGexaPipeSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Create(m_spine, m_radius);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                  double& vmax) const {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_spine->GetParameterRange(t0, t1));
  umin = t0;
  umax = t1;
  // v is always a full turn, matching the full circle that MakeSweep builds as the section.
  vmin = 0;
  vmax = kZvTwoPi;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                          surface*&) const {
  // Like the swept surface, a form over a given range is always refused.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaPipeSurface::MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                                  double& deviation) const {
  ZvGexaSweptSurface swept;
  ZV_CHECK(MakeSweep(tol, swept));
  // As the inverted sweep of MakeNurbs makes it: the sweep's form reversed in u.
  surface* made = nullptr;
  double measured = 0;
  // The deviation is measured on the sweep's own form. Reversing u reorders the parameters without
  // moving the surface's points, so the measured number still holds.
  ZV_CHECK(swept.MakeMeasuredNurbs(stack, tol, made, measured));
  ZV_CHECK(ZvReverseSurfaceU(made));
  record = made;
  deviation = measured;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeSweep(double tol, ZvGexaSweptSurface& swept) const {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve* spine = nullptr;
  // The spine is converted here only to find its start point and tangent. The sweep itself is
  // given m_spine.
  ZV_CHECK(m_spine->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, spine));
  double t0 = 0, t1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(spine, &t0, &t1)));
  point start, derivatives[2];
  ZV_CHECK(ZvNurbsResult(N_curevn(spine, t0, 1, &start)));
  // derivatives[1] is the first derivative at t0, used as the frame's normal. The circle therefore
  // lies square to the spine at its start.
  ZV_CHECK(ZvNurbsResult(N_curder(spine, t0, 1, 1, derivatives)));
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemNormal(start, derivatives[1]));
  ZvGexaCircle section;
  // A full circle of m_radius centred on the spine's start point.
  ZV_CHECK(section.SetCircle(frame, m_radius, 0, kZvTwoPi));
  ZV_CHECK(swept.Create(&section, m_spine, frame));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  ZvGexaSweptSurface swept;
  ZV_CHECK(MakeSweep(tol, swept));
  ZvStdAutoPtr<ZvGexaSurface> inverted;
  // The swept form is made through its inverted surface; MakeMeasuredNurbs copies the effect by
  // reversing u.
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(&swept, inverted));
  ZV_CHECK(inverted->MakeNurbs(stack, tol, record));
  return ZV_OK;
}

// ---- Sum surface -----------------------------------------------------------------------------

namespace {

// One curve's NURBS form broken up for the sum.
struct SumFactor {
  int16_t degree = 0;
  // A curve of degree p with last pole index n has n + 1 poles.
  int32_t last = 0;  // the last pole's index
  cpoint* poles = nullptr;
  int32_t lastKnot = 0;
  double* knots = nullptr;
};

ZvResultCode BreakUpFactor(const curve* c, SumFactor& f) {
  ZV_CHECK(ZvNurbsResult(U_curdeg(c, &f.degree)));
  ZV_CHECK(ZvNurbsResult(U_curpol(c, &f.last, &f.poles)));
  ZV_CHECK(ZvNurbsResult(U_curknt(c, &f.lastKnot, &f.knots)));
  // A curve needs at least degree + 1 poles, and knots up to index last + 1, which the ranges
  // passed to N_igs128 read. A cubic with 4 poles has degree 3 and last 3, so it needs knots[4].
  if (f.last < f.degree || f.lastKnot < f.last + 1) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The Euclidean point and the weight of a pole, the library's unset marks read as 0 and 1.
void PoleOf(const cpoint& c, point& e, double& w) {
  A_euccpt(&c, &e, &w);
  if (e.z == DBL_MAX) e.z = 0;
  if (w == -DBL_MAX) w = 1;
}

}  // namespace

ZvResultCode MakeSumSurface(stacks* stack, const ZvGexaCurve* c1, const ZvGexaCurve* c2,
                            double tol, ZvStdAutoPtr<ZvGexaSurface>& out) {
  // Both curves must have a NURBS form that matches their own parameters, so the sum's (u, v) are
  // the curves' own.
  if (!c1 || !c2 || !c1->NurbsParameterizationCorrect() || !c2->NurbsParameterizationCorrect())
    ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve *n1 = nullptr, *n2 = nullptr;
  ZV_CHECK(c1->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, n1));
  ZV_CHECK(c2->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, n2));
  SumFactor f1, f2;
  ZV_CHECK(BreakUpFactor(n1, f1));
  ZV_CHECK(BreakUpFactor(n2, f2));
  // The loops below index both grids from 0 to last in each direction.
  point** net = S_getp2d(f1.last, f2.last, local());
  double** weights = S_getr2d(f1.last, f2.last, local());
  if (!net || !weights) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  point s2, e2;
  // s2, the second curve's start point, is subtracted so that the sum passes through c1 where c2
  // starts.
  ZV_CHECK(c2->GetEndPoints(s2, e2));
  for (int32_t i = 0; i <= f1.last; ++i) {
    point a;
    double wa = 1;
    PoleOf(f1.poles[i], a, wa);
    for (int32_t j = 0; j <= f2.last; ++j) {
      point b;
      double wb = 1;
      PoleOf(f2.poles[j], b, wb);
      // Each pole is a + b - s2 with weight wa wb. The tensor product then evaluates to c1(u) +
      // c2(v) - s2, even for rational curves. For example, a = (1, 0, 0), b = (0, 2, 0) and s2 =
      // (0, 1, 0) give (1, 1, 0).
      net[i][j] = ZvMakePoint(a.x + b.x - s2.x, a.y + b.y - s2.y, a.z + b.z - s2.z);
      weights[i][j] = wa * wb;
    }
  }
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // The parameter bounds are each curve's active range, from knots[degree] to knots[last + 1].
  ZV_CHECK(ZvNurbsResult(N_igs128(f1.last, f2.last, f1.degree, f2.degree, f1.knots, f2.knots,
                                  weights, net, f1.knots[f1.degree], f1.knots[f1.last + 1],
                                  f2.knots[f2.degree], f2.knots[f2.last + 1], made, stack)));
  ZvGexaSURFACE* wrapped = new ZvGexaSURFACE(made, stack);
  if (!wrapped) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // `out` is replaced only after the surface has been built and wrapped.
  out.reset(wrapped);
  return ZV_OK;
}
