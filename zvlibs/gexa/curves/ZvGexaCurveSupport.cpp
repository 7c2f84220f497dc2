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
