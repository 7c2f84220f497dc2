// Whole turns, record read-back checks and small record helpers of the curve classes.
#include "ZvGexaCurveSupport.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "ZvCoordinateSystem.h"
#include "ZvGexaRecords.h"

namespace {

// Digits of the analytic reals of records.
constexpr int kRecordDigits = 15;
// Estimates of a turn count that rounding put off by a few are corrected by at most this many
// single steps each way.
constexpr int kTurnFixups = 4;

// One more turn still changes the value.
bool Turnable(double x, double turn) { return x + turn != x && x - turn != x; }

// Moves `value` by whole steps (each `step`, positive or negative) to the first position at
// which `reached` holds; `estimate` is the count of steps worked out in one go, and `bound` the
// value the walk heads for. `also` moves by the same steps.
template <class Reached>
ZvResultCode WalkByTurns(double& value, double bound, double step, double estimate,
                         Reached reached, double* also) {
  if (reached(value)) return ZV_OK;
  if (!std::isfinite(value) || !std::isfinite(bound) || !Turnable(value, step) ||
      !Turnable(bound, step))
    ZV_FAIL_WITH(ZV_FAIL);
  double count = std::fmax(estimate, 1.0);
  double moved = value + count * step;
  for (int i = 0; i < kTurnFixups && !reached(moved); ++i) {
    moved += step;
    count += 1;
  }
  for (int i = 0; i < kTurnFixups && count > 1 && reached(moved - step); ++i) {
    moved -= step;
    count -= 1;
  }
  if (!reached(moved)) ZV_FAIL_WITH(ZV_FAIL);
  value = moved;
  if (also) *also += count * step;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvLiftByTurns(double& value, double floor, double turn, double* also) {
  ZV_CHECK(WalkByTurns(
      value, floor, turn, std::ceil((floor - value) / turn), [floor](double v) { return v >= floor; },
      also));
  return ZV_OK;
}

ZvResultCode ZvRaiseAboveByTurns(double start, double& end, double turn) {
  ZV_CHECK(WalkByTurns(
      end, start, turn, std::floor((start - end) / turn) + 1, [start](double v) { return v > start; },
      nullptr));
  return ZV_OK;
}

ZvResultCode ZvLowerBelowByTurns(double limit, double& value, double turn) {
  ZV_CHECK(WalkByTurns(
      value, limit, -turn, std::floor((value - limit) / turn) + 1,
      [limit](double v) { return v < limit; }, nullptr));
  return ZV_OK;
}

ZvResultCode ZvNormalizeAngleRange(double& start, double& end) {
  if (!std::isfinite(start) || !std::isfinite(end)) ZV_FAIL_WITH(ZV_FAIL);
  double s = start, e = end;
  ZV_CHECK(ZvLiftByTurns(s, 0.0, kZvTwoPi));
  ZV_CHECK(ZvRaiseAboveByTurns(s, e, kZvTwoPi));
  start = s;
  end = e;
  return ZV_OK;
}

ZvResultCode ZvReversedAngleRange(double start, double end, double& reversedStart,
                                  double& reversedEnd) {
  double a = -start, b = -end;
  ZV_CHECK(ZvLiftByTurns(b, 0.0, kZvTwoPi, &a));
  ZV_CHECK(ZvRaiseAboveByTurns(b, a, kZvTwoPi));
  reversedStart = b;
  reversedEnd = a;
  return ZV_OK;
}

double ZvGexaRealAsRead(double value) {
  char text[48];
  std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, kRecordDigits);
  if (r.ec != std::errc()) return value;
  double back = value;
  std::from_chars(text, r.ptr, back);
  return back;
}

ZvResultCode ZvGexaCheckRangeReadsBack(double t0, double t1) {
  if (!(ZvGexaRealAsRead(t0) < ZvGexaRealAsRead(t1))) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaWriteFramedCurve(ZvLowLevelAsciiOutput& output, const char* tag,
                                    const ZvCoordinateSystem& frame, const double* numbers,
                                    int count) {
  ZV_CHECK(zv_assert2(count >= 2, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(ZvGexaCheckRangeReadsBack(numbers[count - 2], numbers[count - 1]));
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  ZV_CHECK(ZvGexaWriteFrame(writer, frame));
  for (int i = 0; i < count; ++i) ZV_CHECK(writer.Real(numbers[i]));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaReadFramedCurve(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame,
                                   double* numbers, int count) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaReadFrame(fields, frame));
  for (int i = 0; i < count; ++i) ZV_CHECK(fields.Real(numbers[i]));
  return ZV_OK;
}

ZvResultCode ZvSetKnotRange(curve* record, double t0, double t1) {
  const double range[2] = {t0, t1};
  ZV_CHECK(ZvNurbsResult(U_curkts(record, range)));
  return ZV_OK;
}

ZvResultCode ZvBreakUpRecord(const curve* record, int16_t& degree, int32_t& n, cpoint*& poles,
                             int32_t& k, double*& knots) {
  if (U_curbre(record, &n, &poles, &degree, &k, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvMakeLineRecord(stacks* stack, const point& p, const point& q, curve*& record) {
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs110(p.x, p.y, p.z, q.x, q.y, q.z, made, stack)));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvReversedFrame(const ZvCoordinateSystem& frame, ZvCoordinateSystem& reversed) {
  const point& y = frame.GetYAxis();
  ZV_CHECK(reversed.SetSystem(frame.GetOrigin(), frame.GetXAxis(), ZvMakeVector(-y.x, -y.y, -y.z)));
  return ZV_OK;
}

// ---- Affine images of conics ----------------------------------------------------------------

namespace {

// Conjugate diameters whose cosine is below this are taken as square to each other; vectors
// shorter than this part of the diameters' size leave no conic.
constexpr double kSquare = 1e-12;
constexpr double kVanishing = 1e-12;

double DotOf(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point Mix(double s, const point& a, double t, const point& b) {
  return ZvMakeVector(s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z);
}
double LengthOf(const point& a) { return std::sqrt(DotOf(a, a)); }

// The frame at O with axes along E1 and E2 (square to each other up to rounding), and their
// lengths; 1001 when either is too short against `size` or not finite.
ZvResultCode FrameAlong(const point& O, const point& E1, const point& E2, double size,
                        ZvCoordinateSystem& frame, double& l1, double& l2) {
  l1 = LengthOf(E1);
  l2 = LengthOf(E2);
  if (!std::isfinite(l1) || !std::isfinite(l2) || !std::isfinite(size) ||
      !(l1 > kVanishing * size) || !(l2 > kVanishing * size))
    ZV_FAIL_WITH(ZV_FAIL);
  ZvCoordinateSystem made;
  ZV_CHECK(made.SetSystemTolerantly(O, Mix(1 / l1, E1, 0, E1), Mix(1 / l2, E2, 0, E2)));
  frame = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvFrameImage(const rmatrix* matrix, const ZvCoordinateSystem& frame, point& O,
                          point& U, point& V) {
  if (A_trapoi(&frame.GetOrigin(), matrix, &O) != 0) ZV_FAIL_WITH(ZV_FAIL);
  U = frame.GetXAxis();
  V = frame.GetYAxis();
  TransformVector(matrix, U);
  TransformVector(matrix, V);
  return ZV_OK;
}

ZvResultCode ZvEllipseImage(const point& O, const point& U, const point& V, double a, double b,
                            ZvCoordinateSystem& frame, double& a2, double& b2, double& shift) {
  // With t = s + phi: cos t A + sin t B = cos s (cos phi A + sin phi B) + sin s (-sin phi A +
  // cos phi B), whose two vectors are square to each other for tan 2 phi = 2 A.B / (A.A - B.B).
  const point A = Mix(a, U, 0, U), B = Mix(b, V, 0, V);
  const double ab = DotOf(A, B), aa = DotOf(A, A), bb = DotOf(B, B);
  const double phi =
      std::fabs(ab) <= kSquare * std::sqrt(aa * bb) ? 0 : 0.5 * std::atan2(2 * ab, aa - bb);
  const double c = std::cos(phi), s = std::sin(phi);
  ZV_CHECK(FrameAlong(O, Mix(c, A, s, B), Mix(-s, A, c, B), std::sqrt(aa + bb), frame, a2, b2));
  shift = phi;
  return ZV_OK;
}

ZvResultCode ZvHyperbolaImage(const point& O, const point& U, const point& V, double a, double b,
                              ZvCoordinateSystem& frame, double& a2, double& b2, double& shift) {
  // With t = s + phi: cosh t A + sinh t B = cosh s (cosh phi A + sinh phi B) + sinh s (sinh phi A
  // + cosh phi B), square to each other for tanh 2 phi = -2 A.B / (A.A + B.B).
  const point A = Mix(a, U, 0, U), B = Mix(b, V, 0, V);
  const double ab = DotOf(A, B), aa = DotOf(A, A), bb = DotOf(B, B);
  double phi = 0;
  if (std::fabs(ab) > kSquare * std::sqrt(aa * bb)) {
    const double q = -2 * ab / (aa + bb);
    // |q| reaches 1 only for A and B along one line: a flattened hyperbola.
    if (!(std::fabs(q) < 1)) ZV_FAIL_WITH(ZV_FAIL);
    phi = 0.5 * std::atanh(q);
  }
  const double c = std::cosh(phi), s = std::sinh(phi);
  ZV_CHECK(FrameAlong(O, Mix(c, A, s, B), Mix(s, A, c, B), std::sqrt(aa + bb), frame, a2, b2));
  shift = phi;
  return ZV_OK;
}

ZvResultCode ZvParabolaImage(const point& O, const point& U, const point& V, double f,
                             ZvCoordinateSystem& frame, double& f2, double& shift,
                             double& stretch) {
  // O + t^2 A + t B with A = f U, B = 2 f V. Its tangent 2 t A + B is square to the axis A at the
  // vertex t* = -A.B / (2 A.A); from there, with t = t* + l s and C = 2 t* A + B (square to A),
  // the point is vertex + l^2 |A| s^2 (A / |A|) + l |C| s (C / |C|), the standard form for
  // l = |C| / (2 |A|), with focal length |C|^2 / (4 |A|).
  const point A = Mix(f, U, 0, U), B = Mix(2 * f, V, 0, V);
  const double aa = DotOf(A, A), ab = DotOf(A, B);
  const double size = std::sqrt(aa + DotOf(B, B));
  if (!(aa > kVanishing * kVanishing * size * size) || !std::isfinite(size)) ZV_FAIL_WITH(ZV_FAIL);
  const double vertex = std::fabs(ab) <= kSquare * std::sqrt(aa * DotOf(B, B)) ? 0 : -ab / (2 * aa);
  const point C = Mix(2 * vertex, A, 1, B);
  const point top = ZvMakePoint(O.x + vertex * vertex * A.x + vertex * B.x,
                                O.y + vertex * vertex * A.y + vertex * B.y,
                                O.z + vertex * vertex * A.z + vertex * B.z);
  double la = 0, lc = 0;
  ZV_CHECK(FrameAlong(top, A, C, size, frame, la, lc));
  f2 = lc * lc / (4 * la);
  shift = vertex;
  stretch = lc / (2 * la);
  return ZV_OK;
}
