// Circles.
#include "ZvGexaCircle.h"

#include <cmath>

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaStack.h"
#include "ZvNurbsCircleParameterizationCorrector.h"

namespace {

// An arc flatter than this (sweep and sagitta) is converted as a straight line.
constexpr double kFlatSweep = kZvPi / 10;
constexpr double kFlatSagitta = 1e-10;
// Frames scaled differently along x and y by more than this are not circles any more.
constexpr double kSimilarity = 1e-4;
// An IGES start angle this little below 0 is taken as 0.
constexpr double kIgesStartSnap = 1e-12;
// A range this many degrees beyond a turn is one turn (rounding on the way into degrees); the
// NURBS library's arcs allow as much.
constexpr double kTurnSlack = 1e-9;

}  // namespace

ZvGexaCircle::ZvGexaCircle() : m_radius(0), m_start(0), m_end(0), m_corrector(nullptr) {}

ZvGexaCircle::~ZvGexaCircle() { DropCorrector(); }

void ZvGexaCircle::DropCorrector() {
  delete m_corrector;
  m_corrector = nullptr;
}

ZvResultCode ZvGexaCircle::SetCircle(const ZvCoordinateSystem& frame, double radius, double start,
                                     double end) {
  ZV_CHECK(ZvNormalizeAngleRange(start, end));
  m_frame = frame;
  m_radius = radius;
  m_start = start;
  m_end = end;
  DropCorrector();
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::SetCircle(const point& origin, const point& xAxis, const point& yAxis,
                                     double radius, double start, double end) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemTolerantly(origin, xAxis, yAxis));
  ZV_CHECK(SetCircle(frame, radius, start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::SetCircle(double zt, double x0, double y0, double x1, double y1,
                                     double x2, double y2) {
  ZvCoordinateSystem frame;
  frame.SetStandardSystem(ZvMakePoint(x0, y0, zt));
  const double radius = std::hypot(x1 - x0, y1 - y0);
  double start = std::atan2(y1 - y0, x1 - x0);
  double end = std::atan2(y2 - y0, x2 - x0);
  if (-kIgesStartSnap < start && start < 0) {
    end -= start;
    start = 0;
  }
  ZV_CHECK(SetCircle(frame, radius, start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::Transform(const rmatrix* matrix) {
  // The moved frame is kept only when the map keeps the circle a circle.
  ZvCoordinateSystem frame = m_frame;
  double sx = 0, sy = 0, sz = 0;
  ZV_CHECK(frame.Transform(matrix, sx, sy, sz));
  if (!(std::fabs(sx - sy) <= kSimilarity) || !(sx > 0)) ZV_FAIL_WITH(ZV_FAIL);
  m_frame = frame;
  m_radius *= sx;
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::Serialize(ZvLowLevelAsciiOutput& output) const {
  const double numbers[] = {m_radius, m_start, m_end};
  ZV_CHECK(ZvGexaWriteFramedCurve(output, "ZvGexaCircle", m_frame, numbers, 3));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvCoordinateSystem frame;
  double d[3] = {};  // radius, start, end
  ZV_CHECK(ZvGexaReadFramedCurve(reader, frame, d, 3));
  ZV_CHECK(SetCircle(frame, d[0], d[1], d[2]));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::GetTypeString(ZvStdString& text) const {
  text = "circle";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaCircle> made(new ZvGexaCircle);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetCircle(m_frame, m_radius, m_start, m_end));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvReversedFrame(m_frame, frame));
  double start = 0, end = 0;
  ZV_CHECK(ZvReversedAngleRange(m_start, m_end, start, end));
  ZvStdAutoPtr<ZvGexaCircle> made(new ZvGexaCircle);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetCircle(frame, m_radius, start, end));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::GetParameterRange(double& t0, double& t1) const {
  t0 = m_start;
  t1 = m_end;
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::Evaluate(double t, point& p) const {
  m_frame.LocalToGlobal(m_radius * std::cos(t), m_radius * std::sin(t), 0, p);
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::CorrectForNurbsParameterization(double t, double& corrected) const {
  if (!m_corrector) {
    m_corrector = new ZvNurbsCircleParameterizationCorrector(m_start, m_end);
    if (!m_corrector) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (m_corrector->IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_FAIL);
  uint32_t sector = 0;
  double offset = 0;
  ZV_CHECK(m_corrector->FindSectorAndParameter(t, sector, offset));
  double u = 0;
  ZV_CHECK(m_corrector->CorrectForNurbsParameterization(offset, u));
  corrected = (sector + u) * m_corrector->GetSectorSize() + m_start;
  return ZV_OK;
}

namespace {

// The polynomial approximation of the arc of radius r from a0 over `sweep` degrees (more than a
// turn): the library approximates a turn at most, so the sweep is cut into equal pieces of a turn
// at most, each approximated within the tolerance and placed after the one before, and the
// pieces are joined into one record.
ZvResultCode ApproximateTurns(stacks* stack, const point& o, const point& x, const point& y,
                              double r, double a0, double sweep, double tolerance,
                              curve*& record) {
  const double count = std::ceil(sweep / 360 - kTurnSlack);
  const int32_t pieces = static_cast<int32_t>(count);
  ZvGexaStack own;
  curve** array = S_getcua(pieces - 1, own());
  if (!array) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const double each = sweep / pieces;
  for (int32_t i = 0; i < pieces; ++i) {
    curve* piece = nullptr;
    ZV_CHECK(MakeRawCurve(own(), piece));
    ZV_CHECK(ZvNurbsResult(N_appcir(&o, &x, &y, r, a0 + i * each, a0 + (i + 1) * each, nullptr,
                                    nullptr, 4, tolerance, 1, piece, own())));
    ZV_CHECK(ZvSetKnotRange(piece, i * each, (i + 1) * each));
    array[i] = piece;
  }
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs102(pieces - 1, array, 6, tolerance, made, own(), stack)));
  record = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaCircle::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                           double t1, double tolerance, curve*& record) const {
  // A negative radius evaluates the circle of its size half a turn round: the same points as that
  // circle in the frame turned half a turn about its z axis. No radius, no form.
  const double r = std::fabs(m_radius);
  if (!(r > 0) || !std::isfinite(r)) {
    qkos_ErrorMessage(ZV_FAIL, __FILE__, static_cast<uint32_t>(__LINE__),
                      "a circle without a finite radius");
    return ZV_FAIL;
  }
  const double d = t1 - t0;
  const bool arcLength = mode == kZvGexaNurbsArcLength;
  if (d < kFlatSweep && (1 - std::cos(d / 2)) * r < kFlatSagitta) {
    // Too flat to matter: the chord, over the range the arc would have had.
    point p, q;
    Evaluate(t0, p);
    Evaluate(t1, q);
    curve* line = nullptr;
    ZV_CHECK(ZvMakeLineRecord(stack, p, q, line));
    ZV_CHECK(ZvSetKnotRange(line, arcLength ? 0 : t0, arcLength ? r * d : t1));
    record = line;
    return ZV_OK;
  }
  const double a0 = t0 * kZvDegreesPerRadian;
  double a1 = t1 * kZvDegreesPerRadian;
  // A range of more than a turn goes round as often as it says; one that reaches beyond a turn
  // by no more than rounding is one turn.
  const bool turns = a1 - a0 > 360 + kTurnSlack;
  if (turns && ZvArcSectorCount(a1 - a0) > kZvMostArcSectors) ZV_FAIL_WITH(ZV_FAIL);
  if (!turns && a1 - a0 > 360) a1 = a0 + 360;
  const point& o = m_frame.GetOrigin();
  const double sign = m_radius < 0 ? -1 : 1;
  const point x = ZvMakeVector(sign * m_frame.GetXAxis().x, sign * m_frame.GetXAxis().y,
                               sign * m_frame.GetXAxis().z);
  const point y = ZvMakeVector(sign * m_frame.GetYAxis().x, sign * m_frame.GetYAxis().y,
                               sign * m_frame.GetYAxis().z);
  curve* made = nullptr;
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsSplitAtBreaks:
      ZV_CHECK(MakeRawCurve(stack, made));
      if (turns)
        ZV_CHECK(ZvMakeArcSectors(o, x, y, r, a0, a1 - a0, made, stack));
      else
        ZV_CHECK(ZvNurbsResult(N_concir(&o, &x, &y, r, a0, a1, 2, made, stack)));
      break;
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      if (turns) {
        ZV_CHECK(ApproximateTurns(stack, o, x, y, r, a0, a1 - a0, tolerance, made));
      } else {
        ZV_CHECK(MakeRawCurve(stack, made));
        ZV_CHECK(ZvNurbsResult(
            N_appcir(&o, &x, &y, r, a0, a1, nullptr, nullptr, 4, tolerance, 1, made, stack)));
      }
      break;
    default:
      ZV_FAILURE("Unknown case in ZvGexaCircle::MakeSingleNurbs");
  }
  const double range[2] = {arcLength ? 0 : t0, arcLength ? r * d : t1};
  U_curkts(made, range);
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                           double tolerance, curve*& record) const {
  ZV_CHECK(MakeSingleNurbs(stack, mode, m_start, m_end, tolerance, record));
  return ZV_OK;
}

ZvResultCode ZvGexaCircle::GetEndPoints(point& start, point& end) const {
  Evaluate(m_start, start);
  Evaluate(m_end, end);
  return ZV_OK;
}
