// The NURBS curve, and the knot operations of its arc-length forms.
#include "ZvGexaNurbsCurve.h"

#include <cmath>
#include <cstring>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurveSupport.h"
#include "ZvGexaRecords.h"
#include "ZvGexaStack.h"

namespace {

// A parameter this close outside the range is taken as its end.
constexpr double kRangeSnap = 1e-4;
// An end already this close to the point is not moved.
constexpr double kEndPointMove = 1e-12;
// The shortest leg of a polyline that chord-length knots accept.
constexpr double kShortestLeg = 1e-6;
// Knots this close to the first of their run are merged into it.
constexpr double kKnotMerge = 1e-6;
// Tolerance handed to ZvTestForIsoCurve when deciding whether the record is an iso-parameter curve
// loop.
constexpr double kIsoTolerance = 1e-6;

// Arc-length samples: parameters at every hundredth of the length.
constexpr int32_t kLengthSteps = 100;
// Equals 1 / kLengthSteps, so sample i asks for the parameter at i * 0.01 of the length, from 0 up
// to 0.99; the end parameter is appended separately.
constexpr double kLengthStep = 0.01;
// Search step given to N_gprpal for each sample, half the spacing between samples.
constexpr double kLengthSearchStep = 0.005;
// Degree of the function fitted through the sampled parameters.
constexpr int16_t kLengthFunctionDegree = 3;

// A polyline here means degree at most 1 and non-rational (U_iscurr gives 0); only such records
// get chord-length knots.
bool IsPolyline(const curve* record) { return record->p <= 1 && U_iscurr(record) == 0; }

// One run of equal knots longer than the degree + 1: the index of its last knot and its length.
struct KnotRun {
  int32_t last;
  int32_t length;
};

}  // namespace

ZvResultCode ZvGexaCURVE::IsOkay() const {
  // A negative pole count is refused like a missing record.
  if (!m_record || m_record->n < 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(ZvNurbsResult(N_curbox(m_record, &box)));
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::Transform(const rmatrix* matrix) {
  N_curtra(m_record, matrix);
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(::Serialize(m_record, output));
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  // An object that already has a stack keeps it; the given stack is used only when it has none,
  // and the new record is placed on that stack.
  if (!m_stack) m_stack = stack;
  curve* read = nullptr;
  ZV_CHECK(UnSerializeCurveFields(reader, m_stack, read));
  // The record is replaced only after a successful read; the previous one is not freed because it
  // lives on the stack.
  m_record = read;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::GetTypeString(ZvStdString& text) const {
  text = "NURBS curve";
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::MakeCopy(ZvGexaCurve*& copy) const {
  curve* record = nullptr;
  ZV_CHECK(MakeRawCurve(m_stack, record));
  ZV_CHECK(ZvNurbsResult(U_curcop(m_record, record, m_stack)));
  // ZvGexaHandOverCopy moves the attributes onto the new object, unlike MakeReversedCopy below.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaCurve>(new ZvGexaCURVE(record, m_stack), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::MakeReversedCopy(ZvGexaCurve*& copy) const {
  curve* record = nullptr;
  ZV_CHECK(MakeRawCurve(m_stack, record));
  ZV_CHECK(ZvNurbsResult(N_currev(m_record, record, m_stack)));
  ZvGexaCURVE* made = new ZvGexaCURVE(record, m_stack);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::GetParameterRange(double& t0, double& t1) const {
  if (U_curpar(m_record, &t0, &t1) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::EvaluationParameter(double& t, short& side) const {
  double t0 = 0, t1 = 0;
  ZV_CHECK(GetParameterRange(t0, t1));
  // Snaps a parameter slightly outside the range onto its end, e.g. range [0, 1]: t = -5e-5
  // becomes 0 and t = 1.00005 becomes 1, while 1.5 is left as it is.
  if (t0 - kRangeSnap < t && t < t0) t = t0;
  if (t1 < t && t < t1 + kRangeSnap) t = t1;
  // Side 2 is chosen at t1 or beyond and side 1 everywhere below it, so the end of the range is
  // evaluated from inside the curve.
  side = t < t1 ? 1 : 2;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::Evaluate(double t, point& p) const {
  short side = 1;
  ZV_CHECK(EvaluationParameter(t, side));
  ZV_CHECK(ZvNurbsResult(N_curevn(m_record, t, side, &p)));
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::EvaluateDeriv(double t, point& v) const {
  short side = 1;
  ZV_CHECK(EvaluationParameter(t, side));
  point derivatives[2];
  ZV_CHECK(ZvNurbsResult(N_curder(m_record, t, side, 1, derivatives)));
  // Index 0 holds the point, index 1 the first derivative.
  v = derivatives[1];
  return ZV_OK;
}

// The record's parameter already is the NURBS parameter, so no correction is needed.
ZvResultCode ZvGexaCURVE::CorrectForNurbsParameterization(double t, double& corrected) const {
  corrected = t;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0,
                                          double t1, double, curve*& record) const {
  ZV_CHECK(IsOkay());
  // Arc-length knots over a sub-range are offered only for polylines, where chord length equals
  // arc length.
  if (mode == kZvGexaNurbsArcLength && !IsPolyline(m_record)) ZV_FAIL_WITH(2317);
  int16_t degree = 0;
  int32_t n = 0, k = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  // Only the degree and the knots are needed, to snap t0 and t1 to nearby knots before cutting.
  ZV_CHECK(ZvBreakUpRecord(m_record, degree, n, poles, k, knots));
  AdjustParametersToKnotVector(static_cast<unsigned>(degree), static_cast<unsigned>(k) + 1, knots,
                               t0, t1);
  curve* piece = nullptr;
  ZV_CHECK(MakeRawCurve(stack, piece));
  ZV_CHECK(ZvNurbsResult(N_toocsg(m_record, t0, t1, piece, m_stack, stack)));
  // The piece is reparameterised after cutting, so its knots start at 0 and measure length along
  // the piece itself.
  if (mode == kZvGexaNurbsArcLength) ZV_CHECK(ReparameterizePolylineByChordLength(piece));
  record = piece;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                          double tolerance, curve*& record) const {
  ZV_CHECK(IsOkay());
  if (mode == kZvGexaNurbsArcLength && !IsPolyline(m_record)) {
    ZvResultCode rc = ReparameterizeByArcLength(stack, m_record, tolerance, record);
    // A plain failure of the arc-length fit is reported as 2317; any other code is passed on
    // unchanged.
    if (rc == ZV_FAIL) rc = 2317;
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    return ZV_OK;
  }
  curve* copy = nullptr;
  ZV_CHECK(MakeRawCurve(stack, copy));
  ZV_CHECK(ZvNurbsResult(U_curcop(m_record, copy, stack)));
  if (mode == kZvGexaNurbsArcLength) ZV_CHECK(ReparameterizePolylineByChordLength(copy));
  record = copy;
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                                    ZvStdVector<curve*>& records) const {
  curve* whole = nullptr;
  ZV_CHECK(MakeSingleNurbs(stack, mode, tolerance, whole));
  switch (mode) {
    case kZvGexaNurbsExact:
    case kZvGexaNurbsPolynomial:
    case kZvGexaNurbsArcLength:
      records.push_back(whole);
      ZV_CHECK(records.IsOkay());
      return ZV_OK;
    case kZvGexaNurbsSplitAtBreaks:
      break;
    default:
      ZV_FAILURE("Unknown case in ZvGexaCURVE::MakeNurbs");
  }
  ZvGexaStack work;
  double* intervals = nullptr;
  int32_t count = 0;
  // N_curg1s reports count breaks as count + 1 parameter intervals, stored as start and end pairs
  // on the work stack.
  ZV_CHECK(ZvNurbsResult(N_curg1s(whole, 1, &intervals, &count, work())));
  if (count == 0) {
    records.push_back(whole);
    ZV_CHECK(records.IsOkay());
    return ZV_OK;
  }
  // Each interval becomes its own record on the caller's stack; the unsplit record is not added to
  // the result in this case.
  for (int32_t i = 0; i <= count; ++i) {
    curve* piece = nullptr;
    ZV_CHECK(MakeRawCurve(stack, piece));
    ZV_CHECK(ZvNurbsResult(
        N_toocsg(whole, intervals[2 * i], intervals[2 * i + 1], piece, work(), stack)));
    records.push_back(piece);
    ZV_CHECK(records.IsOkay());
  }
  return ZV_OK;
}

ZvResultCode ZvGexaCURVE::GetEndPoints(point& start, point& end) const {
  double t0 = 0, t1 = 0;
  ZV_CHECK(GetParameterRange(t0, t1));
  // The start is evaluated with side 2 and the end with side 1, so each end is taken from inside
  // the range.
  ZV_CHECK(ZvNurbsResult(N_curevn(m_record, t0, 2, &start)));
  ZV_CHECK(ZvNurbsResult(N_curevn(m_record, t1, 1, &end)));
  return ZV_OK;
}

bool ZvGexaCURVE::IsIsoParameterCurveLoop() const {
  return ZvTestForIsoCurve(m_record, kIsoTolerance);
}

ZvResultCode ZvGexaCURVE::ChangeEndPoint(bool atStart, const point& p) {
  point start, end;
  ZV_CHECK(GetEndPoints(start, end));
  const double d = Distance(atStart ? start : end, p);
  // An end already within 1e-12 of the point is left alone, which also keeps a zero distance out
  // of N_curmep.
  if (d < kEndPointMove) return ZV_OK;
  ZV_CHECK(ZvNurbsResult(
      N_curmep(m_record, &p, atStart ? 1 : 2, 4 * d, 1, &p, 1, m_record, m_stack, m_stack)));
  return ZV_OK;
}

// ---- Knot operations -------------------------------------------------------------------------

ZvResultCode ReparameterizePolylineByChordLength(curve* record) {
  int16_t degree = 0;
  int32_t n = 0, k = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  ZV_CHECK(ZvBreakUpRecord(record, degree, n, poles, k, knots));
  // Fails with ZV_FAIL for any non-polyline.
  if (!IsPolyline(record)) ZV_FAIL_WITH(ZV_FAIL);
  // Two poles are one leg like any other: their knots become 0, 0, length, length.
  ZV_CHECK(zv_assert2(k >= 3, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  knots[0] = 0;
  knots[1] = 0;
  for (int32_t i = 0; i < n; ++i) {
    double d = 0;
    G_discpp(&poles[i], &poles[i + 1], &d);
    // A near-zero leg would give two equal inner knots, so it is refused.
    if (d < kShortestLeg) ZV_FAIL_WITH(ZV_FAIL);
    knots[i + 2] = knots[i + 1] + d;
  }
  // Repeats the final knot so the end stays clamped.
  knots[k] = knots[k - 1];
  return ZV_OK;
}

ZvResultCode ReduceKnotMultiplicities(curve* record) {
  int16_t degree = 0;
  int32_t n = 0, k = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  ZV_CHECK(ZvBreakUpRecord(record, degree, n, poles, k, knots));
  ZvStdVector<KnotRun> runs;
  int32_t first = 0;
  // Records a finished run only when it holds more than degree + 1 equal knots.
  auto endRun = [&](int32_t last) {
    const int32_t length = last - first + 1;
    if (length > degree + 1) runs.push_back(KnotRun{last, length});
  };
  for (int32_t i = 1; i <= k; ++i) {
    // Compares against the run's first knot, not its neighbour, so a slow drift of steps just
    // under 1e-6 cannot chain into one long run.
    if (std::fabs(knots[i] - knots[first]) < kKnotMerge) {
      knots[i] = knots[first];
      continue;
    }
    endRun(i - 1);
    first = i;
  }
  endRun(k);
  ZV_CHECK(runs.IsOkay());
  // Runs are thinned from the last to the first, so the memmove shifts never move the indices of
  // runs still to be handled.
  for (uint32_t r = runs.size(); r-- > 0;) {
    const KnotRun& run = runs[r];
    const int32_t from = run.last - run.length + 1;
    // A run at either end keeps degree + 1 knots, so that the record stays clamped.
    const bool atEnd = from == 0 || run.last == k;
    // E.g. degree 3: an inner run of 5 loses 2 knots and keeps 3, while an end run of 6 loses 2
    // and keeps 4.
    const int32_t removed = run.length - degree - (atEnd ? 1 : 0);
    // A removal that would reach past the pole array is skipped.
    if (removed <= 0 || from + removed > n + 1) continue;
    std::memmove(knots + from, knots + from + removed,
                 sizeof(double) * static_cast<size_t>(k + 1 - from - removed));
    std::memmove(poles + from, poles + from + removed,
                 sizeof(cpoint) * static_cast<size_t>(n + 1 - from - removed));
    n -= removed;
    k -= removed;
  }
  // Only the pole count is written back.
  record->n = n;
  bool rising = true;
  // Checks that the knots still never decrease after merging and removal.
  for (int32_t i = 1; i <= k; ++i) rising = rising && knots[i - 1] <= knots[i];
  ZV_CHECK(zv_assert2(rising, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  return ZV_OK;
}

ZvResultCode ReparameterizeByArcLength(stacks* stack, const curve* source, double tolerance,
                                       curve*& record) {
  ZvGexaStack work;
  double* parameters = S_getr1d(kLengthSteps, work());
  if (!parameters) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  double length = -1.0;
  for (int32_t i = 0; i < kLengthSteps; ++i)
    ZV_CHECK(ZvNurbsResult(N_gprpal(source, i * kLengthStep, kLengthSearchStep, tolerance, 2,
                                    &length, &parameters[i], work())));
  double t0 = 0;
  // The last slot takes the end parameter, so the table covers the whole curve from start to end.
  if (U_curpar(source, &t0, &parameters[kLengthSteps]) != 0) ZV_FAIL_WITH(ZV_FAIL);
  bool increasing = true;
  for (int32_t i = 1; i <= kLengthSteps; ++i)
    increasing = increasing && parameters[i - 1] < parameters[i];
  // The fit needs strictly increasing parameters; equal samples would mean a stretch of zero
  // length.
  ZV_CHECK(zv_assert2(increasing, __FILE__, __LINE__, ZV_ASSERT_FAILURE));

  cfunction function;
  U_inicfn(&function);
  ZV_CHECK(ZvNurbsResult(
      N_fitgfi(parameters, kLengthSteps, kLengthFunctionDegree, 2, &function, work())));
  curve* copy = nullptr;
  ZV_CHECK(MakeRawCurve(work(), copy));
  // The source is copied onto the work stack first, so N_gprcrp never touches the caller's record.
  ZV_CHECK(ZvNurbsResult(U_curcop(source, copy, work())));
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(N_gprcrp(copy, &function, made, work(), stack)));
  // The knots are scaled to run from 0 to the measured length, so the parameter reads as distance
  // along the curve.
  ZV_CHECK(ZvSetKnotRange(made, 0, length));
  // Composing with the fitted function can leave long runs of repeated knots; these are thinned
  // before the record is returned.
  ZV_CHECK(ReduceKnotMultiplicities(made));
  record = made;
  return ZV_OK;
}
