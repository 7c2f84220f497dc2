// Hyperbolas.
#include "ZvGexaHyperbola.h"

#include <cmath>

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveSupport.h"

ZvGexaHyperbola::ZvGexaHyperbola() : m_a(1), m_b(1), m_t0(0), m_t1(1) {}

ZvResultCode ZvGexaHyperbola::SetHyperbola(const ZvCoordinateSystem& frame, double a, double b,
                                           double t0, double t1) {
  // The values are stored before the check, so a range with t0 ≥ t1 still replaces the old one
  // while 1005 is returned.
  m_frame = frame;
  m_a = a;
  m_b = b;
  m_t0 = t0;
  m_t1 = t1;
  // A range that is only empty, with t0 equal to t1, is refused as well.
  ZV_CHECK(zv_assert2(t0 < t1, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::SetHyperbola(const point& origin, const point& xAxis,
                                           const point& yAxis, double a, double b, double t0,
                                           double t1) {
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemTolerantly(origin, xAxis, yAxis));
  ZV_CHECK(SetHyperbola(frame, a, b, t0, t1));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::Transform(const rmatrix* matrix) {
  point O, U, V;
  // The image is computed before any member changes, so a map that flattens the hyperbola leaves
  // it untouched.
  ZV_CHECK(ZvFrameImage(matrix, m_frame, O, U, V));
  ZvCoordinateSystem frame;
  double a = 0, b = 0, shift = 0;
  ZV_CHECK(ZvHyperbolaImage(O, U, V, m_a, m_b, frame, a, b, shift));
  m_frame = frame;
  m_a = a;
  m_b = b;
  // Hyperbolic parameters have no whole turns, so the range is only shifted and not normalised:
  // [0, 1] with shift 0.5 becomes [−0.5, 0.5].
  m_t0 -= shift;
  m_t1 -= shift;
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::Serialize(ZvLowLevelAsciiOutput& output) const {
  const double numbers[] = {m_a, m_b, m_t0, m_t1};
  ZV_CHECK(ZvGexaWriteFramedCurve(output, "ZvGexaHyperbola", m_frame, numbers, 4));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvCoordinateSystem frame;
  double d[4] = {};  // a, b, t0, t1
  ZV_CHECK(ZvGexaReadFramedCurve(reader, frame, d, 4));
  // A record whose range does not rise still loads its values but returns 1005 through the
  // assertion in SetHyperbola.
  ZV_CHECK(SetHyperbola(frame, d[0], d[1], d[2], d[3]));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::GetTypeString(ZvStdString& text) const {
  text = "hyperbola";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::MakeCopy(ZvGexaCurve*& copy) const {
  ZvStdAutoPtr<ZvGexaHyperbola> made(new ZvGexaHyperbola);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetHyperbola(m_frame, m_a, m_b, m_t0, m_t1));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvReversedFrame(m_frame, frame));
  ZvStdAutoPtr<ZvGexaHyperbola> made(new ZvGexaHyperbola);
  ZV_CHECK(made.IsOkay());
  // cosh is even and sinh is odd, so with the y axis negated the point at t lies at −t. The range
  // [t0, t1] becomes [−t1, −t0], and [0, 1] turns into [−1, 0] running backwards.
  ZV_CHECK(made->SetHyperbola(frame, m_a, m_b, -m_t1, -m_t0));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::GetParameterRange(double& t0, double& t1) const {
  t0 = m_t0;
  t1 = m_t1;
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::Evaluate(double t, point& p) const {
  // There is no range check: any t gives a point on the branch.
  m_frame.LocalToGlobal(m_a * std::cosh(t), m_b * std::sinh(t), 0, p);
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                              double t1, double, curve*& record) const {
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsSplitAtBreaks:
      break;
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      ZV_FAIL_WITH(ZV_FAIL);
    default:
      ZV_FAILURE("Unknown case in ZvGexaHyperbola::MakeSingleNurbs");
  }
  // The unit hyperbola, stretched to a and b afterwards.
  const double m = (t0 + t1) / 2;
  // The first four entries are the end points and their tangents, the derivative of (cosh t, sinh
  // t) being (sinh t, cosh t). The fifth is the point at the middle parameter m: for t0 = 0 and t1
  // = 2, m = 1 gives roughly (1.543, 1.175).
  const point local[5] = {
      ZvMakePoint(std::cosh(t0), std::sinh(t0), 0), ZvMakeVector(std::sinh(t0), std::cosh(t0), 0),
      ZvMakePoint(std::cosh(t1), std::sinh(t1), 0), ZvMakeVector(std::sinh(t1), std::cosh(t1), 0),
      ZvMakePoint(std::cosh(m), std::sinh(m), 0)};
  ZV_CHECK(ZvMakeConicArcInFrame(m_frame, local, t0, t1, m_a, m_b, stack, record));
  return ZV_OK;
}

ZvResultCode ZvGexaHyperbola::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                              double tolerance, curve*& record) const {
  ZV_CHECK(MakeSingleNurbs(stack, mode, m_t0, m_t1, tolerance, record));
  return ZV_OK;
}
