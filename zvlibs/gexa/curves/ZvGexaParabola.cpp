// Parabolas.
#include "ZvGexaParabola.h"

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveSupport.h"

ZvGexaParabola::ZvGexaParabola() : m_f(1), m_t0(0), m_t1(1) {}

ZvResultCode ZvGexaParabola::SetParabola(const ZvCoordinateSystem& frame, double f, double t0,
                                         double t1) {
  m_frame = frame;
  m_f = f;
  m_t0 = t0;
  m_t1 = t1;
  // The members are already assigned when the check runs; ZV_CHECK returns its failure code.
  ZV_CHECK(zv_assert2(t0 < t1, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::Transform(const rmatrix* matrix) {
  point O, U, V;
  // ZvFrameImage maps the frame's origin and axes; ZvParabolaImage rebuilds a vertex frame and
  // focal length from them and reports how the parameter changed.
  ZV_CHECK(ZvFrameImage(matrix, m_frame, O, U, V));
  ZvCoordinateSystem frame;
  double f = 0, shift = 0, stretch = 1;
  ZV_CHECK(ZvParabolaImage(O, U, V, m_f, frame, f, shift, stretch));
  // Members change only after both helpers succeed.
  m_frame = frame;
  m_f = f;
  // Example: with shift 1 and stretch 2 the range [1, 3] becomes [0, 1].
  m_t0 = (m_t0 - shift) / stretch;
  m_t1 = (m_t1 - shift) / stretch;
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::Serialize(ZvLowLevelAsciiOutput& output) const {
  // The order f, t0, t1 matches the array d that UnSerialize reads.
  const double numbers[] = {m_f, m_t0, m_t1};
  ZV_CHECK(ZvGexaWriteFramedCurve(output, "ZvGexaParabola", m_frame, numbers, 3));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvCoordinateSystem frame;
  double d[3] = {};  // f, t0, t1
  ZV_CHECK(ZvGexaReadFramedCurve(reader, frame, d, 3));
  ZV_CHECK(SetParabola(frame, d[0], d[1], d[2]));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::GetTypeString(ZvStdString& text) const {
  text = "parabola";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaParabola> made(new ZvGexaParabola);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetParabola(m_frame, m_f, m_t0, m_t1));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvReversedFrame(m_frame, frame));
  ZvStdAutoPtr<ZvGexaParabola> made(new ZvGexaParabola);
  ZV_CHECK(made.IsOkay());
  // With the y axis negated, the point at s = −t is f·t²·x + 2f·t·y, the original point at t, so
  // [−t1, −t0] traces the same arc from t1 back to t0.
  ZV_CHECK(made->SetParabola(frame, m_f, -m_t1, -m_t0));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::GetParameterRange(double& t0, double& t1) const {
  t0 = m_t0;
  t1 = m_t1;
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::Evaluate(double t, point& p) const {
  // Local coordinates (f·t², 2f·t, 0); e.g. f = 1, t = 2 gives (4, 4, 0), and 4² = 4·1·4 puts it
  // on y² = 4f·x.
  m_frame.LocalToGlobal(m_f * t * t, 2 * m_f * t, 0, p);
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                             double t1, double, curve*& record) const {
  // The tolerance is unused because the arc is exact; the polynomial and arc-length modes fail,
  // and any other value raises a failure.
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsSplitAtBreaks:
      break;
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      ZV_FAIL_WITH(ZV_FAIL);
    default:
      ZV_FAILURE("Unknown case in ZvGexaParabola::MakeSingleNurbs");
  }
  const double f = m_f;
  const double m = (t0 + t1) / 2;
  // Start point and tangent, end point and tangent (the derivative (2f·t, 2f, 0)), then the point
  // at the middle parameter; e.g. f = 1 over [0, 2] gives (0,0), (0,2), (4,4), (4,2) and (1,2).
  const point local[5] = {
      ZvMakePoint(f * t0 * t0, 2 * f * t0, 0), ZvMakeVector(2 * f * t0, 2 * f, 0),
      ZvMakePoint(f * t1 * t1, 2 * f * t1, 0), ZvMakeVector(2 * f * t1, 2 * f, 0),
      ZvMakePoint(f * m * m, 2 * f * m, 0)};
  ZV_CHECK(ZvMakeConicArcInFrame(m_frame, local, t0, t1, 1, 1, stack, record));
  return ZV_OK;
}

ZvResultCode ZvGexaParabola::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                             double tolerance, curve*& record) const {
  // Covers the whole stored range.
  ZV_CHECK(MakeSingleNurbs(stack, mode, m_t0, m_t1, tolerance, record));
  return ZV_OK;
}
