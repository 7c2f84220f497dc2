// Straight segments.
#include "ZvGexaStraight.h"

#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaRecords.h"

namespace {

// Tolerance used only by IsIsoParameterCurveLoop for the z test and the x or y comparison.
constexpr double kIsoTolerance = 1e-6;

// Linear interpolation: t = 0 gives a, t = 1 gives b, t = 0.5 the midpoint, and t outside [0, 1]
// extrapolates past the ends.
point Along(const point& a, const point& b, double t) {
  return ZvMakePoint(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z));
}

// The line from p to q over [0, 1], or over [0, length] in mode 3.
ZvResultCode MakeLine(stacks* stack, ZvGexaCurveNurbsMode mode, const point& p, const point& q,
                      curve*& record) {
  curve* line = nullptr;
  ZV_CHECK(ZvMakeLineRecord(stack, p, q, line));
  // For one segment this gives [0, length]; e.g. (0,0,0) to (3,4,0) is parameterised over [0, 5].
  if (mode == kZvGexaNurbsArcLength) ZV_CHECK(ReparameterizePolylineByChordLength(line));
  record = line;
  return ZV_OK;
}

}  // namespace

ZvGexaStraight::ZvGexaStraight() : m_start(ZvMakePoint(0, 0, 0)), m_end(ZvMakePoint(0, 0, 0)) {}

ZvGexaStraight::ZvGexaStraight(const point& start, const point& end)
    : m_start(start), m_end(end) {}

ZvGexaStraight::ZvGexaStraight(double x0, double y0, double z0, double x1, double y1, double z1)
    : m_start(ZvMakePoint(x0, y0, z0)), m_end(ZvMakePoint(x1, y1, z1)) {}

ZvResultCode ZvGexaStraight::ChangeEndPoint(bool atStart, const point& p) {
  (atStart ? m_start : m_end) = p;
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::Transform(const rmatrix* matrix) {
  A_trapoi(&m_start, matrix, &m_start);
  A_trapoi(&m_end, matrix, &m_end);
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaStraight"));
  // Written with the same point walker that UnSerialize reads with.
  ZV_CHECK(ZvGexaWalkPoint(writer, m_start));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_end));
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  point start, end;
  ZV_CHECK(ZvGexaWalkPoint(fields, start));
  ZV_CHECK(ZvGexaWalkPoint(fields, end));
  // Both ends are assigned only after both points were read.
  m_start = start;
  m_end = end;
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::GetTypeString(ZvStdString& text) const {
  text = "straight";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(new ZvGexaStraight(m_start, m_end), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::MakeReversedCopy(ZvGexaCurve*& copy) const {
  // Swapped ends: the reversed segment at t is the original at 1 − t.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(new ZvGexaStraight(m_end, m_start), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::GetParameterRange(double& t0, double& t1) const {
  // The range is fixed at [0, 1] whatever the segment's length.
  t0 = 0;
  t1 = 1;
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::Evaluate(double t, point& p) const {
  p = Along(m_start, m_end, t);
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::EvaluateDeriv(double, point& v) const {
  // The derivative is constant, the end minus the start; e.g. (0,0,0) to (3,4,0) gives (3,4,0) at
  // every t.
  v = ZvMakeVector(m_end.x - m_start.x, m_end.y - m_start.y, m_end.z - m_start.z);
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::CorrectForNurbsParameterization(double t, double& corrected) const {
  // The parameter is returned unchanged.
  corrected = t;
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                             double t1, double, curve*& record) const {
  // The tolerance is unused because the line is exact; e.g. t0 = 0.25 and t1 = 0.75 cut out the
  // middle half of the segment.
  ZV_CHECK(MakeLine(stack, mode, Along(m_start, m_end, t0), Along(m_start, m_end, t1), record));
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double,
                                             curve*& record) const {
  // The stored ends give the segment over its whole range.
  ZV_CHECK(MakeLine(stack, mode, m_start, m_end, record));
  return ZV_OK;
}

ZvResultCode ZvGexaStraight::GetEndPoints(point& start, point& end) const {
  start = m_start;
  end = m_end;
  return ZV_OK;
}

bool ZvGexaStraight::IsIsoParameterCurveLoop() const {
  // Both ends must lie in the z = 0 plane within the tolerance, and the segment must keep x or y
  // constant; e.g. (0.5,0,0) to (0.5,1,0) is true, (0,0,0) to (1,1,0) false.
  if (std::fabs(m_start.z) > kIsoTolerance || std::fabs(m_end.z) > kIsoTolerance) return false;
  return std::fabs(m_start.x - m_end.x) <= kIsoTolerance ||
         std::fabs(m_start.y - m_end.y) <= kIsoTolerance;
}
