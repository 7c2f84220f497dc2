// General conics.
#include "ZvGexaConic.h"

#include <cmath>
#include <utility>

#include "ZvCoordinateSystem.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaRecords.h"

namespace {

// Indices into the eleven numbers in m_data, in the order the constructor takes them and the
// record stores them; kCount sizes the read buffer in UnSerialize.
enum : int { kA, kB, kC, kD, kE, kF, kZT, kX1, kY1, kX2, kY2, kCount };

// Coefficient combinations smaller than this count as zero.
constexpr double kZero = 1e-14;
// Returned when the coefficients give no usable axes or range, or the kind is none.
constexpr ZvResultCode kUnstableConic = 2314;
// Returned by the whole-curve conversion for the polynomial and arc-length modes.
constexpr ZvResultCode kCannotCreateNurbs = 2317;

}  // namespace

// With every coefficient 0, q1 and q2 are both 0, so Classify finds none of its tests true and
// sets the kind none.
ZvGexaConic::ZvGexaConic() : m_data{}, m_reversed(false), m_kind(kZvGexaConicNone) {
  // The transform starts unset (M_isrman true), which Serialize and MakeCopy test to skip writing
  // or replaying it.
  M_inirma(&m_transform);
  Classify();
}

ZvGexaConic::ZvGexaConic(double A, double B, double C, double D, double E, double F, double ZT,
                         double X1, double Y1, double X2, double Y2)
    : m_data{A, B, C, D, E, F, ZT, X1, Y1, X2, Y2}, m_reversed(false), m_kind(kZvGexaConicNone) {
  M_inirma(&m_transform);
  // The kind is fixed here from the raw coefficients; Transform never reclassifies, since it
  // leaves m_data as it is.
  Classify();
}

// Worked example: x²/4 + y² − 1 = 0 (A = 0.25, C = 1, F = −1, the rest 0) gives q1 = −0.25, q2 =
// 0.25, q3 = 1.25, so q3·q1 < 0 and the kind is ellipse. x² − y² − 1 gives q2 = −1 and q1 = 1, a
// hyperbola.
void ZvGexaConic::Classify() {
  const double A = m_data[kA], B = m_data[kB], C = m_data[kC];
  const double D = m_data[kD], E = m_data[kE], F = m_data[kF];
  // The determinant of the conic's symmetric matrix, the one of its quadratic part, its trace.
  const double q1 = A * (C * F - E * E / 4) - (B / 2) * (B * F / 2 - D * E / 4) +
                    (D / 2) * (B * E / 4 - C * D / 2);
  const double q2 = A * C - B * B / 4;
  const double q3 = A + C;
  // Parabola is tested first: the quadratic part is degenerate while the whole conic is not. For
  // example, x² − y = 0 (A = 1, E = −1) gives q2 = 0 and q1 = −0.25.
  if (std::fabs(q2) < kZero && std::fabs(q1) > kZero)
    m_kind = kZvGexaConicParabola;
  else if (q2 > 0 && q3 * q1 < 0)
    m_kind = kZvGexaConicEllipse;
  else if (q2 < 0 && std::fabs(q1) > kZero)
    m_kind = kZvGexaConicHyperbola;
  else
    m_kind = kZvGexaConicNone;
}

ZvResultCode ZvGexaConic::Transform(const rmatrix* matrix) {
  ZV_CHECK(TransformTransform(m_transform, matrix, m_stack()));
  return ZV_OK;
}

ZvResultCode ZvGexaConic::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaConic_v2"));
  for (double value : m_data) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  ZV_CHECK(writer.Int(m_reversed ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  // An unset transform is written as 0 with no matrix record, so a record read back has no matrix
  // for it either.
  const bool transformed = !M_isrman(&m_transform);
  ZV_CHECK(writer.Int(transformed ? 1 : 0));
  ZV_CHECK(writer.EndLine());
  if (transformed) ZV_CHECK(ZvGexaWriteMatrix(writer, m_transform));
  return ZV_OK;
}

// Everything is read into locals first, and m_data, m_reversed and m_transform are assigned only
// after the last field. A failing read therefore leaves them as they were.
ZvResultCode ZvGexaConic::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  double data[kCount];
  for (double& value : data) ZV_CHECK(fields.Real(value));
  int32_t reversed = 0, transformed = 0;
  ZV_CHECK(fields.Int(reversed));
  // Only 0 and 1 are accepted; any other flag value fails the read.
  if (reversed != 0 && reversed != 1) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(fields.Int(transformed));
  if (transformed != 0 && transformed != 1) ZV_FAIL_WITH(ZV_FAIL);
  rmatrix matrix;
  M_inirma(&matrix);
  if (transformed) {
    // The matrix needs storage on the conic's own stack before ZvGexaReadMatrix can fill it.
    ZV_CHECK(ZvNurbsResult(M_getrma(&matrix, 3, 3, 0, 4, m_stack())));
    ZV_CHECK(ZvGexaReadMatrix(fields, matrix));
  }
  for (int i = 0; i < kCount; ++i) m_data[i] = data[i];
  m_reversed = reversed == 1;
  m_transform = matrix;
  // Needed because the coefficients were replaced.
  Classify();
  return ZV_OK;
}

ZvResultCode ZvGexaConic::GetTypeString(ZvStdString& text) const {
  text = "conic";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

// Rebuilding through the constructor reclassifies from the same coefficients. The flag and the
// accumulated transform are then replayed onto the copy.
ZvResultCode ZvGexaConic::MakeCopy(ZvGexaCurve*& copy) const {
  const double* d = m_data;
  ZvStdAutoPtr<ZvGexaConic> made(new ZvGexaConic(d[kA], d[kB], d[kC], d[kD], d[kE], d[kF], d[kZT],
                                                 d[kX1], d[kY1], d[kX2], d[kY2]));
  ZV_CHECK(made.IsOkay());
  made->m_reversed = m_reversed;
  // An unset transform is not applied, so the copy's transform also stays unset and its record
  // writes 0.
  if (!M_isrman(&m_transform)) ZV_CHECK(made->Transform(&m_transform));
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(made.release(), *this, copy));
  return ZV_OK;
}

// Whatever MakeCopy left in `made` is flagged and handed to the caller even when the code is a
// failure. The caller then owns it, as ReverseCurve does when it deletes it.
ZvResultCode ZvGexaConic::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZvGexaCurve* made = nullptr;
  ZvResultCode rc = MakeCopy(made);
  if (made) static_cast<ZvGexaConic*>(made)->ToggleReverseFlag();
  copy = made;
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

// Reads the standard position A·x² + C·y² + F = 0, whose semi-axes are √(−F/A) and √(−F/C); B, D
// and E are not used. For example, A = 0.25, C = 1, F = −1 gives a = 2 and b = 1. A negative ratio
// gives NaN, which fails the `> 0` test.
ZvResultCode ZvGexaConic::EllipseAxes(double& a, double& b) const {
  a = std::sqrt(-m_data[kF] / m_data[kA]);
  b = std::sqrt(-m_data[kF] / m_data[kC]);
  if (!(a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b))) ZV_FAIL_WITH(kUnstableConic);
  return ZV_OK;
}

// Eccentric angles of the two end points. For example, with a = 2 and b = 1, start (2, 0) gives t0
// = 0 and end (0, 1) gives t1 = π/2.
ZvResultCode ZvGexaConic::GetParameterRangeEllipse(double& t0, double& t1) const {
  double a = 0, b = 0;
  ZV_CHECK(EllipseAxes(a, b));
  t0 = std::atan2(m_data[kY1] / b, m_data[kX1] / a);
  t1 = std::atan2(m_data[kY2] / b, m_data[kX2] / a);
  // atan2 returns values in (−π, π]; t0 is moved into [0, 2π) before t1 is raised by whole turns
  // above it.
  if (t0 < 0) t0 += kZvTwoPi;
  ZV_CHECK(ZvRaiseAboveByTurns(t0, t1, kZvTwoPi));
  return ZV_OK;
}

// The signs of A·F and C·F tell which axis the branches open along. For example, x² − y² − 1 (A =
// 1, C = −1, F = −1) gives d = √(F/C) = 1, and the parameter is atan(y / 1) of each end.
ZvResultCode ZvGexaConic::GetParameterRangeHyperpbola(double& t0, double& t1) const {
  const double A = m_data[kA], C = m_data[kC], F = m_data[kF];
  if (A * F < 0 && C * F > 0) {
    const double d = std::sqrt(F / C);
    t0 = std::atan(m_data[kY1] / d);
    t1 = std::atan(m_data[kY2] / d);
  } else if (A * F > 0 && C * F < 0) {
    const double d = std::sqrt(F / A);
    t0 = std::atan(m_data[kX1] / d);
    t1 = std::atan(m_data[kX2] / d);
  } else {
    ZV_FAIL_WITH(kUnstableConic);
  }
  // The range always ascends, whichever end point is stored first.
  if (t0 > t1) std::swap(t0, t1);
  return ZV_OK;
}

// A and E nonzero means y is a function of x, so the x coordinates are the parameters; C and D
// nonzero means the same with y. A falling end is negated: X1 = 3, X2 = 1 gives t0 = −3 and t1 =
// −1. Equal coordinates give an empty range, which GetParameterRange rejects.
ZvResultCode ZvGexaConic::GetParameterRangeParabola(double& t0, double& t1) const {
  const double X1 = m_data[kX1], Y1 = m_data[kY1], X2 = m_data[kX2], Y2 = m_data[kY2];
  if (std::fabs(m_data[kA]) > kZero && std::fabs(m_data[kE]) > kZero) {
    t0 = X2 > X1 ? X1 : -X1;
    t1 = X2 > X1 ? X2 : -X2;
  } else if (std::fabs(m_data[kC]) > kZero && std::fabs(m_data[kD]) > kZero) {
    t0 = Y2 > Y1 ? Y1 : -Y1;
    t1 = Y2 > Y1 ? Y2 : -Y2;
  } else {
    ZV_FAIL_WITH(kUnstableConic);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaConic::GetParameterRange(double& t0, double& t1) const {
  double first = 0, last = 0;
  // The kind set by Classify chooses the helper; the kind none fails at once.
  switch (m_kind) {
    case kZvGexaConicEllipse:
      ZV_CHECK(GetParameterRangeEllipse(first, last));
      break;
    case kZvGexaConicHyperbola:
      ZV_CHECK(GetParameterRangeHyperpbola(first, last));
      break;
    case kZvGexaConicParabola:
      ZV_CHECK(GetParameterRangeParabola(first, last));
      break;
    default:
      ZV_FAIL_WITH(kUnstableConic);
  }
  // An empty range (equal end coordinates) has no arc.
  if (!(first < last)) ZV_FAIL_WITH(kUnstableConic);
  t0 = first;
  t1 = last;
  return ZV_OK;
}

// Mirrors t about the middle of the range. For example, with a range of [0, π/2], t = 0 maps to
// π/2, so the reversed curve starts at the source's end. Unreversed, t is left alone and the range
// is not computed.
ZvResultCode ZvGexaConic::SourceParameter(double& t) const {
  if (!m_reversed) return ZV_OK;
  double t0 = 0, t1 = 0;
  ZV_CHECK(GetParameterRange(t0, t1));
  t = t0 + t1 - t;
  return ZV_OK;
}

// Order of steps: the axes are checked first, t is then mapped back to the source, and the point
// is found in standard position (centred at the origin, at height ZT) before it passes through the
// accumulated transform.
ZvResultCode ZvGexaConic::Evaluate(double t, point& p) const {
  ZV_CHECK(zv_assert2(m_kind == kZvGexaConicEllipse, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  double a = 0, b = 0;
  ZV_CHECK(EllipseAxes(a, b));
  ZV_CHECK(SourceParameter(t));
  // For example, a = 2, b = 1 and t = π/2 give the local point (0, 1, ZT).
  const point local = ZvMakePoint(a * std::cos(t), b * std::sin(t), m_data[kZT]);
  if (A_trapoi(&local, &m_transform, &p) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaConic::EvaluateDeriv(double t, point& v) const {
  ZV_CHECK(zv_assert2(m_kind == kZvGexaConicEllipse, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  double a = 0, b = 0;
  ZV_CHECK(EllipseAxes(a, b));
  ZV_CHECK(SourceParameter(t));
  // Since the source parameter is t0 + t1 − t, the chain rule multiplies the source derivative by
  // −1.
  const double sign = m_reversed ? -1 : 1;
  v = ZvMakeVector(-sign * a * std::sin(t), sign * b * std::cos(t), 0);
  TransformVector(&m_transform, v);
  return ZV_OK;
}

ZvResultCode ZvGexaConic::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double, double, double,
                                          curve*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaConic::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double,
                                          curve*& record) const {
  // Modes 0 and 1 give the same single arc; the tolerance is not used.
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsSplitAtBreaks:
      break;
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      ZV_FAIL_WITH(kCannotCreateNurbs);
    default:
      ZV_FAILURE("Unknown case in ZvGexaConic::MakeSingleNurbs");
  }
  const double* d = m_data;
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs104(d[kA], d[kB], d[kC], d[kD], d[kE], d[kF], d[kZT], d[kX1],
                                  d[kY1], d[kX2], d[kY2], 2, made, stack)));
  // The library record is reversed in place before the transform is applied to it.
  if (m_reversed) ZV_CHECK(ZvNurbsResult(N_currev(made, made, stack)));
  if (!M_isrman(&m_transform)) N_curtra(made, &m_transform);
  record = made;
  return ZV_OK;
}
