// Surfaces of revolution and revolved line surfaces.
#include "ZvGexaSurfaceOfRevolution.h"

#include <cmath>

#include "ZvGexaCopyInto.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvNurbsCircleParameterizationCorrector.h"

namespace {

// Radians within which a start near 0 and an end near 2 pi are snapped to an exact full turn.
constexpr double kSnapAngle = 1e-8;
// Largest angular span a revolved line surface accepts: three full turns, 6 pi radians.
constexpr double kLargestLineSpan = 3 * kZvTwoPi;
// Relative slack on that limit, scaled by the larger of 1 and the angles' magnitudes.
constexpr double kRecordRounding = 1e-12;
// Only spans above this many degrees are candidates for CloseNearFullTurn.
constexpr double kHalfTurnDegrees = 180;
// Relative size of the line direction's axial component below which the line counts as square to
// the axis.
constexpr double kParallelToAxis = 1e-12;
// The points each way at which a NURBS form is measured against the surface.
constexpr unsigned kMeasureGrid = 33;

void SnapAngles(double start, double end, double& storedStart, double& storedEnd) {
  // Example: start 1e-10 and end 2 pi - 3e-9 are stored as exactly 0 and 2 pi; any other pair is
  // stored as given.
  if (std::fabs(start) < kSnapAngle && std::fabs(end - kZvTwoPi) < kSnapAngle) {
    start = 0;
    end = kZvTwoPi;
  }
  storedStart = start;
  storedEnd = end;
}

// The unit axis along D: 1001 for a direction that is not finite or has no length.
ZvResultCode UnitAxis(const point& D, point& unit) {
  point d = D;
  // G_vecnip normalises d in place; a non-zero return or a non-finite component gives 1001, and
  // unit is written only on success.
  if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z) || G_vecnip(&d) != 0)
    ZV_FAIL_WITH(ZV_FAIL);
  unit = d;
  return ZV_OK;
}

// Angles that are not finite turn through nothing that can be drawn: 1001.
ZvResultCode CheckAngles(double start, double end) {
  if (!std::isfinite(start) || !std::isfinite(end)) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

point Plus(const point& a, const point& b) { return ZvMakePoint(a.x + b.x, a.y + b.y, a.z + b.z); }
point Minus(const point& a, const point& b) {
  return ZvMakePoint(a.x - b.x, a.y - b.y, a.z - b.z);
}
point Scaled(double s, const point& a) { return ZvMakePoint(s * a.x, s * a.y, s * a.z); }

// w turned about the unit axis d by the angle v (radians), and its derivative in v.
point Turned(double v, const point& d, const point& w) {
  double dot = 0;
  point cross;
  G_vecdot(&w, &d, &dot);
  G_veccro(&d, &w, &cross);
  const double c = std::cos(v), s = std::sin(v);
  // Rodrigues' rotation formula, w cos v + d (d.w)(1 - cos v) + (d x w) sin v, which needs d of
  // unit length. Example: d = (0, 0, 1), w = (1, 0, 0), v = pi/2 gives (0, 1, 0).
  return Plus(Plus(Scaled(c, w), Scaled((1 - c) * dot, d)), Scaled(s, cross));
}
point TurnedDeriv(double v, const point& d, const point& w) {
  double dot = 0;
  point cross;
  G_vecdot(&w, &d, &dot);
  G_veccro(&d, &w, &cross);
  const double c = std::cos(v), s = std::sin(v);
  // Term by term the v derivative of Turned: w takes -sin v, the axial term sin v, the cross
  // product cos v.
  return Plus(Plus(Scaled(-s, w), Scaled(s * dot, d)), Scaled(c, cross));
}

// Closes a span above a half turn (degrees) into a full turn when the arc it misses at the
// point `middle` is shorter than the tolerance.
ZvResultCode CloseNearFullTurn(const point& A, const point& D, const point& middle, double tol,
                               double s, double& e) {
  // e is changed in place and s never; spans of a half turn or less return untouched.
  if (!(e - s > kHalfTurnDegrees)) return ZV_OK;
  line axis;
  G_makln2(&A, &D, 0, &axis);
  double r = 0;
  ZV_CHECK(ZvNurbsResult(G_displn(&middle, &axis, &r)));
  // The missed arc is (s + 360 - e) degrees at radius r, the middle point's distance from the
  // axis. Example: s = 0, e = 359.9, r = 10 misses about 0.01745; tol 0.02 sets e to 360, tol 0.01
  // leaves it.
  if (tol > std::fabs((s + 360 - e) / 180 * kZvPi * r)) e = s + 360;
  return ZV_OK;
}

// The generating NURBS turned about the axis from s to e degrees, from the caller's stack.
ZvResultCode TurnNurbs(stacks* stack, const point& A, const point& D, const curve* generatrix,
                       double s, double e, surface*& record) {
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  // N_igs120 takes the axis as two points, so B is A plus the direction; s and e are degrees here,
  // and the record comes from the caller's stack.
  const point B = Plus(A, D);
  ZV_CHECK(ZvNurbsResult(N_igs120(&A, &B, generatrix, s, e, made, stack)));
  record = made;
  return ZV_OK;
}

}  // namespace

// ---- Surface of revolution -------------------------------------------------------------------

ZvGexaSurfaceOfRevolution::ZvGexaSurfaceOfRevolution()
    : m_axisPoint(), m_axisDirection(), m_generatrix(nullptr), m_start(0), m_end(0),
      m_corrector(nullptr) {}

// The surface owns both the generatrix copy and the corrector built on demand.
ZvGexaSurfaceOfRevolution::~ZvGexaSurfaceOfRevolution() {
  delete m_corrector;
  delete m_generatrix;
}

ZvResultCode ZvGexaSurfaceOfRevolution::Create(const point& A, const point& D,
                                               const ZvGexaCurve* generatrix, double start,
                                               double end) {
  point unit;
  // The axis and angles are checked before any member changes, so a rejected direction or angle
  // leaves the surface as it was.
  ZV_CHECK(UnitAxis(D, unit));
  ZV_CHECK(CheckAngles(start, end));
  m_axisPoint = A;
  m_axisDirection = unit;
  // Every surface of revolution turns a curve.
  if (!generatrix) ZV_FAIL_WITH(ZV_FAIL);
  // The curve is copied before the old one is deleted, so a failed copy keeps the old generatrix;
  // the surface never holds the caller's curve.
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(ZvGexaCopyInto(generatrix, copy));
  delete m_generatrix;
  m_generatrix = copy.release();
  // Setting the angles last also drops any corrector built for the old ones.
  ZV_CHECK(SetAnglesRadians(start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::Create(const ZvGexaCurve* axis,
                                               const ZvGexaCurve* generatrix, double start,
                                               double end) {
  if (!axis) ZV_FAIL_WITH(ZV_FAIL);
  point p0, p1;
  ZV_CHECK(axis->GetEndPoints(p0, p1));
  // The axis runs from the curve's first end point towards its last; ends that coincide give a
  // zero direction and fail in UnitAxis.
  ZV_CHECK(Create(p0, Minus(p1, p0), generatrix, start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::SetAnglesRadians(double start, double end) {
  ZV_CHECK(CheckAngles(start, end));
  SnapAngles(start, end, m_start, m_end);
  // The correction maps onto sectors of these angles.
  delete m_corrector;
  m_corrector = nullptr;
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::Transform(const rmatrix* matrix) {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  point moved;
  // Moved into a temporary so a failing transform leaves m_axisPoint untouched.
  if (A_trapoi(&m_axisPoint, matrix, &moved) != 0) ZV_FAIL_WITH(ZV_FAIL);
  m_axisPoint = moved;
  double length = 0;
  TransformVector(matrix, m_axisDirection, length);
  ZV_CHECK(m_generatrix->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  // Field order must match UnSerialize: axis point, axis direction, generatrix record, start, end,
  // the angles in radians.
  ZV_CHECK(writer.Tag("ZvGexaSurfaceOfRevolution"));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_axisPoint));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_axisDirection));
  ZV_CHECK(::Serialize(m_generatrix, output));
  ZV_CHECK(writer.Real(m_start));
  ZV_CHECK(writer.Real(m_end));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                    stacks* stack) {
  ZvGexaRecordReader fields(reader);
  point A, D;
  ZV_CHECK(ZvGexaWalkPoint(fields, A));
  ZV_CHECK(ZvGexaWalkPoint(fields, D));
  ZvStdAutoPtr<ZvGexaCurve> generatrix;
  // The generatrix is read from the raw reader, between the two groups of fields the record reader
  // handles.
  ZV_CHECK(::UnSerialize(reader, stack, generatrix));
  if (!generatrix.get()) ZV_FAIL_WITH(ZV_FAIL);
  double start = 0, end = 0;
  ZV_CHECK(fields.Real(start));
  ZV_CHECK(fields.Real(end));
  // Rebuilding through Create repeats every check, so a record with a zero axis or non-finite
  // angles is refused; Create takes its own copy and the auto pointer frees the one read.
  ZV_CHECK(Create(A, D, generatrix.get(), start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "surface of revolution"));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaSurfaceOfRevolution* made = new ZvGexaSurfaceOfRevolution;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Create copies the generatrix again, so the copy shares no curve with this surface; a failed
  // Create frees the half-built copy.
  const ZvResultCode rc = made->Create(m_axisPoint, m_axisDirection, m_generatrix, m_start, m_end);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::GetParameterRange(double& umin, double& umax,
                                                          double& vmin, double& vmax) const {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_generatrix->GetParameterRange(umin, umax));
  // u is the generatrix's own parameter, v the turning angle in radians.
  vmin = m_start;
  vmax = m_end;
  return ZV_OK;
}

bool ZvGexaSurfaceOfRevolution::CanEvaluate() const {
  return m_generatrix && m_generatrix->CanEvaluate();
}

ZvResultCode ZvGexaSurfaceOfRevolution::Evaluate(double u, double v, point& p) const {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  point g;
  ZV_CHECK(m_generatrix->Evaluate(u, g));
  // The generatrix point is turned about the axis through m_axisPoint. Example: axis point at the
  // origin along z, g = (2, 0, 5), v = pi/2 gives (0, 2, 5).
  p = Plus(m_axisPoint, Turned(v, m_axisDirection, Minus(g, m_axisPoint)));
  return ZV_OK;
}

bool ZvGexaSurfaceOfRevolution::CanEvaluateDeriv() const {
  return m_generatrix && m_generatrix->CanEvaluate() && m_generatrix->CanEvaluateDeriv();
}

ZvResultCode ZvGexaSurfaceOfRevolution::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                      point& suv) const {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  point t, g;
  ZV_CHECK(m_generatrix->EvaluateDeriv(u, t));
  ZV_CHECK(m_generatrix->Evaluate(u, g));
  // su is the turned tangent, sv the v derivative of the turned radius vector, suv the v
  // derivative of the turned tangent; all rely on the unit axis Create stores.
  su = Turned(v, m_axisDirection, t);
  sv = TurnedDeriv(v, m_axisDirection, Minus(g, m_axisPoint));
  suv = TurnedDeriv(v, m_axisDirection, t);
  return ZV_OK;
}

bool ZvGexaSurfaceOfRevolution::CanCorrectForNurbsParameterization() const {
  // u must either already match the generatrix's NURBS form or be mappable by it; v is left to the
  // sector corrector.
  return m_generatrix && (m_generatrix->NurbsParameterizationCorrect() ||
                          m_generatrix->CanCorrectForNurbsParameterization());
}

ZvResultCode ZvGexaSurfaceOfRevolution::CorrectForNurbsParameterization(double u, double v,
                                                                        double& nu,
                                                                        double& nv) const {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  double cu = u;
  if (!m_generatrix->NurbsParameterizationCorrect()) {
    ZV_CHECK(zv_assert2(m_generatrix->CanCorrectForNurbsParameterization(), __FILE__, __LINE__,
                        ZV_ASSERT_FAILURE));
    // Only u goes through the generatrix; the turning has no bearing on it.
    ZV_CHECK(m_generatrix->CorrectForNurbsParameterization(u, cu));
  }
  if (!m_corrector) {
    // Built on first use from the current angles and kept until SetAnglesRadians clears it.
    m_corrector = new ZvNurbsCircleParameterizationCorrector(m_start, m_end);
    if (!m_corrector) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (m_corrector->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_FAIL);
  uint32_t sector = 0;
  double offset = 0, t = 0;
  ZV_CHECK(m_corrector->FindSectorAndParameter(v, sector, offset));
  ZV_CHECK(m_corrector->CorrectForNurbsParameterization(offset, t));
  const double s = m_start * kZvDegreesPerRadian, e = m_end * kZvDegreesPerRadian;
  const double d = (e - s) / m_corrector->GetNumberSectors();
  nu = cu;
  // v is split into a sector and an offset, the offset mapped to t within that sector, and nv
  // rebuilt in degrees. Example: angles 0 to pi with 2 sectors give d = 90; sector 1 with t = 0.5
  // gives nv = 90 + 45 = 135.
  nv = s + sector * d + t * d;
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::Revolve(stacks* stack, double tol, bool whole,
                                                double umin, double umax, double start,
                                                double end, surface*& record) const {
  if (!m_generatrix) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve* generatrix = nullptr;
  // The whole generatrix or only its part [umin, umax] becomes one exact NURBS curve on the local
  // stack, which unwinds on return; the surface is made on the caller's stack.
  if (whole)
    ZV_CHECK(m_generatrix->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, generatrix));
  else
    ZV_CHECK(
        m_generatrix->MakeSingleNurbs(local(), kZvGexaNurbsExact, umin, umax, tol, generatrix));
  // The angles turn from radians into the degrees N_igs120 and CloseNearFullTurn take.
  const double s = start * kZvDegreesPerRadian;
  double e = end * kZvDegreesPerRadian;
  // Only the whole surface may be closed to a full turn, and only when the generatrix can supply
  // the midpoint of its range as the sample radius.
  if (whole && m_generatrix->CanEvaluate()) {
    double t0 = 0, t1 = 0;
    ZV_CHECK(m_generatrix->GetParameterRange(t0, t1));
    point middle;
    ZV_CHECK(m_generatrix->Evaluate((t0 + t1) / 2, middle));
    ZV_CHECK(CloseNearFullTurn(m_axisPoint, m_axisDirection, middle, tol, s, e));
  }
  ZV_CHECK(TurnNurbs(stack, m_axisPoint, m_axisDirection, generatrix, s, e, record));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::MakeNurbs(stacks* stack, double tol, double umin,
                                                  double umax, double vmin, double vmax,
                                                  surface*& record) const {
  // The range's v bounds are the turning angles in radians; a part is never closed to a full turn.
  ZV_CHECK(Revolve(stack, tol, false, umin, umax, vmin, vmax, record));
  return ZV_OK;
}

ZvResultCode ZvGexaSurfaceOfRevolution::MakeNurbs(stacks* stack, double tol,
                                                  surface*& record) const {
  ZV_CHECK(Revolve(stack, tol, true, 0, 0, m_start, m_end, record));
  return ZV_OK;
}

void ZvGexaSurfaceOfRevolution::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  // u follows the generatrix, refused when there is none; v is never restricted, since any angle
  // can be turned.
  inU = m_generatrix ? m_generatrix->CanOnlyEvaluateInParameterRange() : true;
  inV = false;
}

// ---- Revolved line surface -------------------------------------------------------------------

ZvGexaRevolvedLineSurface::ZvGexaRevolvedLineSurface()
    : m_axisPoint(), m_axisDirection(), m_linePoint(), m_lineDirection(), m_umin(0), m_umax(0),
      m_start(0), m_end(0) {}

ZvResultCode ZvGexaRevolvedLineSurface::Create(const point& A, const point& D, const point& Q,
                                               const point& L, double start, double end,
                                               double umin, double umax) {
  point unit;
  ZV_CHECK(UnitAxis(D, unit));
  ZV_CHECK(CheckAngles(start, end));
  m_axisPoint = A;
  m_axisDirection = unit;
  m_linePoint = Q;
  // The line direction is stored as given, not normalised, so u counts multiples of its length.
  m_lineDirection = L;
  m_umin = umin;
  m_umax = umax;
  // Repeats the angle check and adds the span limit.
  ZV_CHECK(SetAnglesRadians(start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::SetAnglesRadians(double start, double end) {
  ZV_CHECK(CheckAngles(start, end));
  // The record's 15 digits may round a span of exactly 6 pi a little above it: that much is
  // allowed, so that what is written reads back.
  const double slack = kRecordRounding * std::fmax(1, std::fmax(std::fabs(start), std::fabs(end)));
  // Example: start 0 and end 6 pi (about 18.85) give a slack near 1.9e-11, so a read-back end a
  // hair above 6 pi passes while more than three turns plus slack gives 1001; an end below the
  // start is not refused here.
  if (!(end - start <= kLargestLineSpan + slack)) ZV_FAIL_WITH(ZV_FAIL);
  SnapAngles(start, end, m_start, m_end);
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::Transform(const rmatrix* matrix) {
  point a, q;
  // Both points go into temporaries and are stored only when both transforms succeed.
  if (A_trapoi(&m_axisPoint, matrix, &a) != 0 || A_trapoi(&m_linePoint, matrix, &q) != 0)
    ZV_FAIL_WITH(ZV_FAIL);
  m_axisPoint = a;
  m_linePoint = q;
  double length = 0;
  TransformVector(matrix, m_axisDirection, length);
  TransformVector(matrix, m_lineDirection);
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaRevolvedLineSurface"));
  // Written order: axis point, axis direction, line point, line direction, then start, end, umin,
  // umax; UnSerialize reads the same order.
  for (const point* p : {&m_axisPoint, &m_axisDirection, &m_linePoint, &m_lineDirection})
    ZV_CHECK(ZvGexaWalkPoint(writer, *p));
  for (double value : {m_start, m_end, m_umin, m_umax}) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  point A, D, Q, L;
  for (point* p : {&A, &D, &Q, &L}) ZV_CHECK(ZvGexaWalkPoint(fields, *p));
  double start = 0, end = 0, umin = 0, umax = 0;
  for (double* value : {&start, &end, &umin, &umax}) ZV_CHECK(fields.Real(*value));
  // Create repeats the axis and angle checks on the values read.
  ZV_CHECK(Create(A, D, Q, L, start, end, umin, umax));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "revolved line surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaRevolvedLineSurface* made = new ZvGexaRevolvedLineSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Create(m_axisPoint, m_axisDirection, m_linePoint, m_lineDirection,
                                       m_start, m_end, m_umin, m_umax);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::GetParameterRange(double& umin, double& umax,
                                                          double& vmin, double& vmax) const {
  // While infinite, u is reported as [0, 1] in place of the stored bounds.
  umin = IsInfinite() ? 0 : m_umin;
  umax = IsInfinite() ? 1 : m_umax;
  vmin = m_start;
  vmax = m_end;
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::Evaluate(double u, double v, point& p) const {
  // The generatrix is the line Q + u L, turned as in the surface of revolution.
  const point g = Plus(m_linePoint, Scaled(u, m_lineDirection));
  p = Plus(m_axisPoint, Turned(v, m_axisDirection, Minus(g, m_axisPoint)));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                      point& suv) const {
  const point g = Plus(m_linePoint, Scaled(u, m_lineDirection));
  // The line's tangent is L at every u, so su and suv do not depend on u.
  su = Turned(v, m_axisDirection, m_lineDirection);
  sv = TurnedDeriv(v, m_axisDirection, Minus(g, m_axisPoint));
  suv = TurnedDeriv(v, m_axisDirection, m_lineDirection);
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::CorrectForNurbsParameterization(double, double, double&,
                                                                        double&) const {
  // Refuses unconditionally; MakeMeasuredNurbs maps the parameters itself instead.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaRevolvedLineSurface::BoundInfinite(double umin, double umax, double vmin,
                                                      double vmax) {
  // Stored without checks: the span limit of SetAnglesRadians is not applied here.
  m_umin = umin;
  m_umax = umax;
  m_start = vmin;
  m_end = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::BoundInfinite(const minmaxbox* box) {
  if (!box) ZV_FAIL_WITH(ZV_FAIL);
  ZvCoordinateSystem frame;
  // The frame sits at the line point with the axis as local z, so the line's local height at
  // parameter t is t times lz.
  ZV_CHECK(frame.SetSystemNormal(m_linePoint, m_axisDirection));
  double lx = 0, ly = 0, lz = 0, length = 0;
  ZV_CHECK(frame.GlobalVectorToLocal(m_lineDirection, lx, ly, lz));
  G_vecmag(&m_lineDirection, &length);
  // A line square to the axis keeps one height: the box gives it no range.
  if (!(std::fabs(lz) > kParallelToAxis * length)) ZV_FAIL_WITH(ZV_FAIL);
  // The line reaches height z along the axis at t = z / lz.
  double zMin = 0, zMax = 0;
  // Example: lz = 2 and box corners spanning local heights -4 to 6 give t from -2 to 3; with lz =
  // -2 the quotients are 2 and -3, which fmin and fmax reorder to [-3, 2].
  ZV_CHECK(GetLocalZRangeOfBox(box, frame, zMin, zMax));
  const double tMin = std::fmin(zMin / lz, zMax / lz), tMax = std::fmax(zMin / lz, zMax / lz);
  // The angles are kept; only the u range comes from the box.
  ZV_CHECK(BoundInfinite(tMin, tMax, m_start, m_end));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::Revolve(stacks* stack, double tol, bool whole,
                                                double umin, double umax, double start,
                                                double end, surface*& record) const {
  ZvGexaStack local;
  curve* generatrix = nullptr;
  ZV_CHECK(MakeRawCurve(local(), generatrix));
  // The line piece from umin to umax becomes a straight NURBS curve, whose u need not equal the
  // class's u; MakeMeasuredNurbs maps one onto the other.
  const point p0 = Plus(m_linePoint, Scaled(umin, m_lineDirection));
  const point p1 = Plus(m_linePoint, Scaled(umax, m_lineDirection));
  ZV_CHECK(ZvNurbsResult(N_igs110(p0.x, p0.y, p0.z, p1.x, p1.y, p1.z, generatrix, local())));
  const double s = start * kZvDegreesPerRadian;
  double e = end * kZvDegreesPerRadian;
  // The midpoint of the piece gives the radius for the near-full-turn check.
  if (whole)
    ZV_CHECK(CloseNearFullTurn(m_axisPoint, m_axisDirection, Scaled(0.5, Plus(p0, p1)), tol, s,
                               e));
  ZV_CHECK(TurnNurbs(stack, m_axisPoint, m_axisDirection, generatrix, s, e, record));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::MakeNurbs(stacks* stack, double tol, double umin,
                                                  double umax, double vmin, double vmax,
                                                  surface*& record) const {
  ZV_CHECK(Revolve(stack, tol, false, umin, umax, vmin, vmax, record));
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::MakeMeasuredNurbs(stacks* stack, double tol,
                                                          surface*& record,
                                                          double& deviation) const {
  surface* made = nullptr;
  ZV_CHECK(MakeNurbs(stack, tol, made));
  double fu0 = 0, fu1 = 0, fs = 0, fe = 0;
  // The form's range is read back: u in its own parameter, v in degrees, possibly widened to a
  // full turn by CloseNearFullTurn.
  ZV_CHECK(ZvNurbsResult(U_surpar(made, &fu0, &fu1, &fs, &fe)));
  // The form's angles (degrees) may close a near-full turn: its sectors are those of its own
  // range.
  ZvNurbsCircleParameterizationCorrector sectors(fs / kZvDegreesPerRadian,
                                                 fe / kZvDegreesPerRadian);
  // An unusable corrector, a zero u span or any failing step leaves tol as the deviation; the form
  // is still handed over.
  double measured = tol;
  if (sectors.IsOkay() != ZV_OK || m_umax == m_umin ||
      ZvMeasureNurbsAtMappedParameters(
          *this, made, kMeasureGrid,
          [&](double u, double v, double& nu, double& nv) -> ZvResultCode {
            uint32_t sector = 0;
            double offset = 0, t = 0;
            ZV_CHECK(sectors.FindSectorAndParameter(v, sector, offset));
            ZV_CHECK(sectors.CorrectForNurbsParameterization(offset, t));
            // u maps linearly between the two ranges; a zero u span was excluded above because it
            // divides here. Example: class u in [2, 6] onto form u in [0, 1] sends u = 3 to 0.25.
            nu = fu0 + (u - m_umin) / (m_umax - m_umin) * (fu1 - fu0);
            // v goes through the sectors of the form's own span, then back to degrees: fs plus
            // (sector + t) sector widths.
            nv = fs + (sector + t) * (fe - fs) / sectors.GetNumberSectors();
            return ZV_OK;
          },
          measured) != ZV_OK)
    measured = tol;
  record = made;
  deviation = measured;
  return ZV_OK;
}

ZvResultCode ZvGexaRevolvedLineSurface::MakeNurbs(stacks* stack, double tol,
                                                  surface*& record) const {
  // An unbounded line cannot become a finite record: kZvInfiniteSurface until BoundInfinite gives
  // it a range.
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  ZV_CHECK(Revolve(stack, tol, true, m_umin, m_umax, m_start, m_end, record));
  return ZV_OK;
}
