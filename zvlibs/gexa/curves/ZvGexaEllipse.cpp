// Ellipses.
#include "ZvGexaEllipse.h"

#include <cmath>

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveSupport.h"

namespace {

// The conversion refuses ranges of this many degrees and more.
constexpr double kLongestArc = 361;
// One whole turn in degrees: a converted range that is longer than this, but still under
// kLongestArc, is cut back to exactly one turn.
constexpr double kFullTurn = 360;
// A start angle, in degrees, that lies closer to zero than this is set to exactly 0 when a range
// is cut back to one turn.
constexpr double kZeroStart = 1e-8;

}  // namespace

ZvGexaEllipse::ZvGexaEllipse() : m_a(0), m_b(0), m_start(0), m_end(0) {}

ZvResultCode ZvGexaEllipse::SetEllipse(const ZvCoordinateSystem& frame, double a, double b,
                                       double start, double end) {
  // Normalising comes before anything is stored, so a failure leaves the ellipse unchanged. For
  // example, start −π/2 and end π/2 become 3π/2 and 5π/2, and start 1 with end 1 becomes a full
  // turn ending at 1 + 2π.
  ZV_CHECK(ZvNormalizeAngleRange(start, end));
  m_frame = frame;
  m_a = a;
  m_b = b;
  m_start = start;
  m_end = end;
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::SetEllipse(const point& origin, const point& xAxis,
                                       const point& yAxis, double a, double b, double start,
                                       double end) {
  ZvCoordinateSystem frame;
  // When the frame cannot be made, its failure is returned before SetEllipse runs.
  ZV_CHECK(frame.SetSystemTolerantly(origin, xAxis, yAxis));
  ZV_CHECK(SetEllipse(frame, a, b, start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::Transform(const rmatrix* matrix) {
  point O, U, V;
  // Every new value is computed in locals first and stored only after all three steps succeed, so
  // any 1001 leaves the ellipse as it was.
  ZV_CHECK(ZvFrameImage(matrix, m_frame, O, U, V));
  ZvCoordinateSystem frame;
  double a = 0, b = 0, shift = 0;
  ZV_CHECK(ZvEllipseImage(O, U, V, m_a, m_b, frame, a, b, shift));
  // The image's own parameter is t − shift, so the range moves by −shift. It is normalised again
  // because the start can drop below zero: [0, π] with shift 0.3 becomes [−0.3, π − 0.3], which is
  // then lifted to [2π − 0.3, 3π − 0.3].
  double start = m_start - shift, end = m_end - shift;
  ZV_CHECK(ZvNormalizeAngleRange(start, end));
  m_frame = frame;
  m_a = a;
  m_b = b;
  m_start = start;
  m_end = end;
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::Serialize(ZvLowLevelAsciiOutput& output) const {
  // The order here is a, b, start, end, the same order in which UnSerialize reads them back into
  // d.
  const double numbers[] = {m_a, m_b, m_start, m_end};
  ZV_CHECK(ZvGexaWriteFramedCurve(output, "ZvGexaEllipse", m_frame, numbers, 4));
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvCoordinateSystem frame;
  double d[4] = {};  // a, b, start, end
  ZV_CHECK(ZvGexaReadFramedCurve(reader, frame, d, 4));
  // The angles that are read go through SetEllipse, so a record with a negative start or a start
  // equal to its end still ends up in normalised form.
  ZV_CHECK(SetEllipse(frame, d[0], d[1], d[2], d[3]));
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::GetTypeString(ZvStdString& text) const {
  text = "ellipse";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaEllipse> made(new ZvGexaEllipse);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetEllipse(m_frame, m_a, m_b, m_start, m_end));
  // made.release() gives the new ellipse to the hand-over, so the auto pointer no longer deletes
  // it.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvCoordinateSystem frame;
  // With the y axis negated, the point at angle t lies at −t in the new frame. The range [0, π/2]
  // therefore becomes [−π/2, 0], which is lifted to [3π/2, 2π].
  ZV_CHECK(ZvReversedFrame(m_frame, frame));
  double start = 0, end = 0;
  ZV_CHECK(ZvReversedAngleRange(m_start, m_end, start, end));
  ZvStdAutoPtr<ZvGexaEllipse> made(new ZvGexaEllipse);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetEllipse(frame, m_a, m_b, start, end));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::GetParameterRange(double& t0, double& t1) const {
  t0 = m_start;
  t1 = m_end;
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::Evaluate(double t, point& p) const {
  // No range check is made here: any t gives a point on the full ellipse.
  m_frame.LocalToGlobal(m_a * std::cos(t), m_b * std::sin(t), 0, p);
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                            double t1, double, curve*& record) const {
  // The conversion works in degrees, and the assertion and the one-turn cut below are measured in
  // degrees as well.
  double a0 = t0 * kZvDegreesPerRadian;
  double a1 = t1 * kZvDegreesPerRadian;
  ZV_CHECK(zv_assert2(a1 - a0 < kLongestArc, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // This covers a range a little over one turn, such as one that a rounded full turn produces. It
  // becomes exactly 360 degrees from a0, and a0 is first set to 0 when it is within 1e-8 of zero.
  if (a1 - a0 > kFullTurn) {
    if (std::fabs(a0) < kZeroStart) a0 = 0;
    a1 = a0 + kFullTurn;
  }
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsSplitAtBreaks:
      break;
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      ZV_FAIL_WITH(ZV_FAIL);
    default:
      ZV_FAILURE("Unknown case in ZvGexaEllipse::MakeSingleNurbs");
  }
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(MakeEllipse(m_frame.GetOrigin(), m_frame.GetXAxis(), m_frame.GetYAxis(), m_a, m_b, a0,
                       a1, made, stack));
  // The knots are set to [t0, t1], so the record spans the curve's own numbers even though its
  // parameter is not the angle.
  ZV_CHECK(ZvSetKnotRange(made, t0, t1));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaEllipse::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                            double tolerance, curve*& record) const {
  ZV_CHECK(MakeSingleNurbs(stack, mode, m_start, m_end, tolerance, record));
  return ZV_OK;
}
