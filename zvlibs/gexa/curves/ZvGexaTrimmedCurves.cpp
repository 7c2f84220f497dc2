// 3-D trimmed curves and charted curves.
#include "ZvGexaTrimmedCurves.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCurveApproximation.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvSwap.h"

namespace {

// Pieces shorter than this in parameter are left out of a wrap-around join.
constexpr double kEmptyPiece = 1e-12;

// The parameter and point of the record nearest to p: first within 5 · tolerance, then without
// a limit; nothing found is 1001. The parameter is moved onto a knot it nearly meets.
ZvResultCode ClosestPoint(const curve* record, const point& p, double tolerance, double& t,
                          point& nearest) {
  // The search's scratch work comes from the local stack own(), not from any caller's stack.
  ZvGexaStack own;
  gcprec settings;
  U_inigcp(&settings);
  short found = 0;
  // First pass: the search is limited to 5 · tolerance, for example 5e-3 for a tolerance of 1e-3.
  // Only when it finds nothing is the unlimited pass run.
  ZV_CHECK(ZvNurbsResult(N_gprgcp(record, &p, 5 * tolerance, tolerance, 1e-5, &settings, &t,
                                  &nearest, &found, own())));
  if (!found)
    ZV_CHECK(ZvNurbsResult(
        N_gprgcp(record, &p, -1.0, tolerance, 1e-5, &settings, &t, &nearest, &found, own())));
  if (!found) ZV_FAIL_WITH(ZV_FAIL);
  ZvAdjustIfNearKnot(record, t);
  return ZV_OK;
}

// The closed record from ts over its end and on from its start to te, as one new record.
ZvResultCode WrapAroundJoin(const curve* record, double ts, double te, double tolerance,
                            stacks* stack, curve*& joined) {
  double t0 = 0, t1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(record, &t0, &t1)));
  ZvGexaStack own;
  curve* pieces[2] = {nullptr, nullptr};
  int32_t count = 0;
  // For a record over [0, 1] with ts = 0.8 and te = 0.2, the pieces are [0.8, 1] and [0, 0.2],
  // joined in that order. A range of zero length, such as ts = t1, is skipped, so only the other
  // piece is used.
  const double ranges[2][2] = {{ts, t1}, {t0, te}};
  for (const auto& range : ranges) {
    if (range[1] - range[0] <= kEmptyPiece) continue;
    curve* piece = nullptr;
    // The pieces are made on the local stack. Only the joined result goes on the caller's stack.
    ZV_CHECK(MakeRawCurve(own(), piece));
    ZV_CHECK(ZvNurbsResult(N_toocsg(record, range[0], range[1], piece, own(), own())));
    pieces[count++] = piece;
  }
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  // Both ranges are empty when ts = t1 and te = t0. In that case there is nothing to join.
  if (count == 0) ZV_FAIL_WITH(ZV_FAIL);
  if (count == 1) {
    // With one piece left, the result is a plain copy of it and no join is needed.
    ZV_CHECK(ZvNurbsResult(U_curcop(pieces[0], made, stack)));
  } else {
    ZV_CHECK(ZvNurbsResult(N_igs102(1, pieces, 6, tolerance, made, own(), stack)));
  }
  joined = made;
  return ZV_OK;
}

// A new copy (or reversed copy) of the curve; the holder is emptied on failure.
ZvResultCode CopyCurve(const ZvGexaCurve* curve, bool reversed, ZvStdAutoPtr<ZvGexaCurve>& out) {
  // Same ownership pattern as ZvCopyCurveAndSurface: the holder takes whatever was made and is
  // emptied on a failing code.
  out.reset();
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* made = nullptr;
  ZvResultCode rc = reversed ? curve->MakeReversedCopy(made) : curve->MakeCopy(made);
  out.reset(made);
  if (rc != ZV_OK) {
    out.reset();
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

}  // namespace

// ---- ZvGexa3DTrimmedCurve ---------------------------------------------------------------------

ZvGexa3DTrimmedCurve::ZvGexa3DTrimmedCurve()
    : m_base(nullptr), m_start(ZvMakePoint(0, 0, 0)), m_end(ZvMakePoint(0, 0, 0)) {}

// The trimmed curve owns its base copy. Copies of this curve make their own base copies, so no two
// curves share one.
ZvGexa3DTrimmedCurve::~ZvGexa3DTrimmedCurve() { delete m_base; }

// Every method that reaches m_base calls this guard first. A curve that was never given a base
// fails with 1001 instead.
ZvResultCode ZvGexa3DTrimmedCurve::Base() const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::SetBaseCurve(const ZvGexaCurve* curve, point start,
                                                point end) {
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(CopyCurve(curve, false, copy));
  // The old base is deleted only after the new copy succeeded. A failing copy returns at the line
  // before this one, leaving base and points untouched.
  delete m_base;
  m_base = copy.release();
  m_start = start;
  m_end = end;
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::SetReversedBaseCurve(const ZvGexaCurve* curve, point start,
                                                        point end) {
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(CopyCurve(curve, true, copy));
  delete m_base;
  m_base = copy.release();
  m_start = start;
  m_end = end;
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::IsOkay() const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->IsOkay());
  return ZV_OK;
}

// The innermost base is sampled. For each trim point, the sample segment nearest to it is found.
// The box is then built from the start point, the samples between the two segments, and the end
// point. Example: with samples 0..10, start nearest segment 2 (samples 2–3) and end nearest
// segment 6, lo = 2 and hi = 6. The box holds start, samples 3..6 and end.
ZvResultCode ZvGexa3DTrimmedCurve::GetApproximateMinMaxBox(const ZvGexaCurve* base,
                                                           const point& start, const point& end,
                                                           minmaxbox& box) {
  // Nested trimmed curves are unwrapped down to a base that is not trimmed. Only the outermost
  // pair of points bounds the box.
  while (base && base->GetMinorType() == kZvGexaCurve3DTrimmed)
    base = static_cast<const ZvGexa3DTrimmedCurve*>(base)->m_base;
  ZvStdVector<point> samples;
  ZV_CHECK(ZvSampleCurveForBox(base, samples));
  const uint32_t last = samples.size() - 1;
  uint32_t lo = 0, hi = last;
  // Trim points within 1e-5 of each other leave lo = 0 and hi = last, so every sample goes into
  // the box.
  if (Distance(start, end) > 1e-5) {
    uint32_t nearest[2] = {0, 0};
    const point* ends[2] = {&start, &end};
    for (int k = 0; k < 2; ++k) {
      double best = 0;
      for (uint32_t i = 0; i < last; ++i) {
        double d = 0;
        G_dispab(ends[k], &samples[i], &samples[i + 1], &d);
        // i == 0 seeds best, so the first segment is always a candidate.
        if (i == 0 || d < best) {
          best = d;
          nearest[k] = i;
        }
      }
    }
    // Taking min and max means the box is the same whichever trim point comes first along the
    // base.
    lo = std::min(nearest[0], nearest[1]);
    hi = std::max(nearest[0], nearest[1]);
  }
  minmaxbox made;
  SetBoxToPoint(start, made);
  for (uint32_t i = lo + 1; i <= hi; ++i) AddPointToBox(samples[i], made);
  AddPointToBox(end, made);
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(Base());
  minmaxbox made;
  // Without evaluation there are no samples. The base's whole box is grown by the two points
  // instead, which can be larger than the trimmed part.
  if (m_base->CanEvaluate()) {
    ZV_CHECK(GetApproximateMinMaxBox(m_base, m_start, m_end, made));
    ExpandBoxRelative(made, 1);
  } else {
    ZV_CHECK(m_base->GetMinMaxBox(made));
    AddPointToBox(m_start, made);
    AddPointToBox(m_end, made);
  }
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::Transform(const rmatrix* matrix) {
  ZV_CHECK(Base());
  // The points are moved only after the base's transform succeeded.
  ZV_CHECK(m_base->Transform(matrix));
  A_trapoi(&m_start, matrix, &m_start);
  A_trapoi(&m_end, matrix, &m_end);
  return ZV_OK;
}

// Order: tag, the base's full record, start point, end point. UnSerialize reads the base and the
// two points in the same order.
ZvResultCode ZvGexa3DTrimmedCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(Base());
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexa3DTrimmedCurve"));
  ZV_CHECK(::Serialize(m_base, output));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_start));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_end));
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> base;
  ZV_CHECK(::UnSerialize(reader, stack, base));
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordReader fields(reader);
  point start, end;
  ZV_CHECK(ZvGexaWalkPoint(fields, start));
  ZV_CHECK(ZvGexaWalkPoint(fields, end));
  // SetBaseCurve stores its own copy of the base that was read. The read base stays with the
  // holder `base`.
  ZV_CHECK(SetBaseCurve(base.get(), start, end));
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(Base());
  ZvStdString base;
  ZV_CHECK(m_base->GetTypeString(base));
  text = "3D trimmed ";
  text += base;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvStdAutoPtr<ZvGexa3DTrimmedCurve> made(new ZvGexa3DTrimmedCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetBaseCurve(m_base, m_start, m_end));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvStdAutoPtr<ZvGexa3DTrimmedCurve> made(new ZvGexa3DTrimmedCurve);
  ZV_CHECK(made.IsOkay());
  // The base is reversed and the points are exchanged, so the copy runs from the old end to the
  // old start.
  ZV_CHECK(made->SetReversedBaseCurve(m_base, m_end, m_start));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::GetParameterRange(double&, double&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

bool ZvGexa3DTrimmedCurve::CanEvaluate() const { return m_base && m_base->CanEvaluate(); }

// t is a parameter of the base. Nothing limits it to the trimmed part.
ZvResultCode ZvGexa3DTrimmedCurve::Evaluate(double t, point& p) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->Evaluate(t, p));
  return ZV_OK;
}

bool ZvGexa3DTrimmedCurve::NurbsParameterizationCorrect() const {
  return m_base && m_base->NurbsParameterizationCorrect();
}

bool ZvGexa3DTrimmedCurve::CanCorrectForNurbsParameterization() const {
  return m_base && m_base->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexa3DTrimmedCurve::CorrectForNurbsParameterization(double t,
                                                                   double& corrected) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->CorrectForNurbsParameterization(t, corrected));
  return ZV_OK;
}

ZvResultCode ZvGexa3DTrimmedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                   double t0, double t1, double tolerance,
                                                   curve*& record) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, t0, t1, tolerance, record));
  return ZV_OK;
}

// Trimming happens only here. b and c are the gaps between the base's own end points and the trim
// points. When both gaps are below tolerance, the base's form in the requested mode is returned.
// Otherwise the base's exact form is made, each trim point is projected onto it, and that form is
// cut in place.
ZvResultCode ZvGexa3DTrimmedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                   double tolerance, curve*& record) const {
  ZV_CHECK(Base());
  point baseStart, baseEnd;
  ZV_CHECK(m_base->GetEndPoints(baseStart, baseEnd));
  const double b = Distance(baseStart, m_start);
  const double c = Distance(baseEnd, m_end);
  if (b < tolerance && c < tolerance) {
    // Only this branch honours `mode`. Every trimmed result is built from the exact form.
    ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, tolerance, record));
    return ZV_OK;
  }
  curve* whole = nullptr;
  ZV_CHECK(m_base->MakeSingleNurbs(stack, kZvGexaNurbsExact, tolerance, whole));
  double ts = 0, te = 0;
  point ps, pe;
  ZV_CHECK(ClosestPoint(whole, m_start, tolerance, ts, ps));
  ZV_CHECK(ClosestPoint(whole, m_end, tolerance, te, pe));
  // A trim point off the base and no nearer to it than the base's own end lies beyond that end:
  // the base is not trimmed there, and is trimmed at the other end all the same.
  const bool keepStart = b > tolerance && Distance(ps, m_start) >= b;
  const bool keepEnd = c > tolerance && Distance(pe, m_end) >= c;
  // Both trim points lie beyond the base's ends, so the whole exact form is the result.
  if (keepStart && keepEnd) {
    record = whole;
    return ZV_OK;
  }
  double t0 = 0, t1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(whole, &t0, &t1)));
  if (keepStart) ts = t0;
  if (keepEnd) te = t1;
  const bool closed = U_iscurc(whole) != 0;
  if (std::fabs(ts - te) < 1e-10) {
    // One point twice: the whole closed curve, restarted there.
    if (!closed) ZV_FAIL_WITH(ZV_FAIL);
    // A point at the parameter start needs no restart: the form already begins there.
    if (std::fabs(ts - t0) < 1e-6) {
      record = whole;
      return ZV_OK;
    }
    ZV_CHECK(WrapAroundJoin(whole, ts, te, tolerance, stack, record));
    return ZV_OK;
  }
  bool reverse = false;
  // Start after end. On a closed base, a trim point within 5 · tolerance of the base's end (or
  // start) was projected onto the seam's other side. For example, on [0, 1] with ts = 0.9, an end
  // at the base's end point can give te = 0; it is set to 1 and [0.9, 1] is cut. Otherwise the cut
  // crosses the seam. On an open base the two parameters are exchanged and the cut piece is
  // reversed afterwards, so the result still runs from start to end.
  if (ts > te) {
    if (closed) {
      if (c < 5 * tolerance) {
        te = t1;
      } else if (b < 5 * tolerance) {
        ts = t0;
      } else {
        ZV_CHECK(WrapAroundJoin(whole, ts, te, tolerance, stack, record));
        return ZV_OK;
      }
    } else {
      std::swap(ts, te);
      reverse = true;
    }
  }
  // `whole` is both input and output of the cut. The caller's stack serves for both stack
  // arguments.
  ZV_CHECK(ZvNurbsResult(N_toocsg(whole, ts, te, whole, stack, stack)));
  if (reverse) ZV_CHECK(ZvNurbsResult(N_currev(whole, whole, stack)));
  record = whole;
  return ZV_OK;
}

// These are the stored trim points. They are not the base's ends, and they need not lie exactly on
// the base.
ZvResultCode ZvGexa3DTrimmedCurve::GetEndPoints(point& start, point& end) const {
  start = m_start;
  end = m_end;
  return ZV_OK;
}

// ---- ZvGexaChartedCurve -----------------------------------------------------------------------

ZvGexaChartedCurve::ZvGexaChartedCurve() : m_base(nullptr) {}

ZvGexaChartedCurve::~ZvGexaChartedCurve() { delete m_base; }

ZvResultCode ZvGexaChartedCurve::Base() const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The holder owns the new base at once, so the base is freed if copying the chart fails. The old
// state is replaced only after the chart copy is checked. The empty-chart check comes after the
// replacement, so its failure leaves the new base and chart in place.
ZvResultCode ZvGexaChartedCurve::Store(ZvGexaCurve* copy, const ZvStdVector<point>& chart) {
  ZvStdAutoPtr<ZvGexaCurve> held(copy);
  ZvStdVector<point> chartCopy;
  chartCopy = chart;
  ZV_CHECK(chartCopy.IsOkay());
  delete m_base;
  m_base = held.release();
  // The swap moves the new chart in. The old chart leaves with chartCopy.
  m_chart.swap(chartCopy);
  ZV_CHECK(zv_assert2(m_chart.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::SetBaseCurve(const ZvGexaCurve* curve,
                                              const ZvStdVector<point>& chart) {
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(CopyCurve(curve, false, copy));
  ZV_CHECK(Store(copy.release(), chart));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::SetReversedBaseCurve(const ZvGexaCurve* curve,
                                                      const ZvStdVector<point>& chart) {
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(CopyCurve(curve, true, copy));
  ZV_CHECK(Store(copy.release(), chart));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::IsOkay() const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->IsOkay());
  return ZV_OK;
}

// The box is the base's alone. Chart points are not added to it.
ZvResultCode ZvGexaChartedCurve::GetMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->GetMinMaxBox(box));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::Transform(const rmatrix* matrix) {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->Transform(matrix));
  // The chart points take the same matrix as the base, so they stay placed along it.
  for (point& p : m_chart) A_trapoi(&p, matrix, &p);
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(Base());
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaChartedCurve"));
  ZV_CHECK(::Serialize(m_base, output));
  // The chart follows the base's record, as ZvGexaReadChart expects after the base in UnSerialize.
  ZV_CHECK(ZvGexaWriteChart(writer, m_chart));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> base;
  ZV_CHECK(::UnSerialize(reader, stack, base));
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordReader fields(reader);
  ZvStdVector<point> chart;
  ZV_CHECK(ZvGexaReadChart(fields, chart));
  ZV_CHECK(SetBaseCurve(base.get(), chart));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(Base());
  ZvStdString base;
  ZV_CHECK(m_base->GetTypeString(base));
  text = "charted ";
  text += base;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvStdAutoPtr<ZvGexaChartedCurve> made(new ZvGexaChartedCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetBaseCurve(m_base, m_chart));
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(Base());
  ZvStdVector<point> reversed;
  reversed = m_chart;
  ZV_CHECK(reversed.IsOkay());
  // The chart is reversed so that its order follows the reversed base: the first point becomes the
  // last.
  ZvReverseRange(reversed.begin(), reversed.end());
  ZvStdAutoPtr<ZvGexaChartedCurve> made(new ZvGexaChartedCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetReversedBaseCurve(m_base, reversed));
  copy = made.release();
  return ZV_OK;
}

// Unlike the 3-D trimmed curve, the charted curve reports the base's parameter range.
ZvResultCode ZvGexaChartedCurve::GetParameterRange(double& t0, double& t1) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->GetParameterRange(t0, t1));
  return ZV_OK;
}

bool ZvGexaChartedCurve::CanEvaluate() const { return m_base && m_base->CanEvaluate(); }

ZvResultCode ZvGexaChartedCurve::Evaluate(double t, point& p) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->Evaluate(t, p));
  return ZV_OK;
}

bool ZvGexaChartedCurve::NurbsParameterizationCorrect() const {
  return m_base && m_base->NurbsParameterizationCorrect();
}

bool ZvGexaChartedCurve::CanCorrectForNurbsParameterization() const {
  return m_base && m_base->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexaChartedCurve::CorrectForNurbsParameterization(double t,
                                                                 double& corrected) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->CorrectForNurbsParameterization(t, corrected));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                 double t0, double t1, double tolerance,
                                                 curve*& record) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, t0, t1, tolerance, record));
  return ZV_OK;
}

ZvResultCode ZvGexaChartedCurve::MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode,
                                                 double tolerance, curve*& record) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->MakeSingleNurbs(stack, mode, tolerance, record));
  return ZV_OK;
}

// The base's end points are returned, not the first and last chart points.
ZvResultCode ZvGexaChartedCurve::GetEndPoints(point& start, point& end) const {
  ZV_CHECK(Base());
  ZV_CHECK(m_base->GetEndPoints(start, end));
  return ZV_OK;
}

ZvResultCode ZvGexaWriteChart(ZvGexaRecordWriter& writer, const ZvStdVector<point>& chart) {
  // The count is written as a 32-bit integer, and the reader reads it back through Count.
  ZV_CHECK(writer.Int(static_cast<int32_t>(chart.size())));
  ZV_CHECK(writer.EndLine());
  for (const point& p : chart) ZV_CHECK(ZvGexaWalkPoint(writer, p));
  return ZV_OK;
}

ZvResultCode ZvGexaReadChart(ZvGexaRecordReader& reader, ZvStdVector<point>& chart) {
  int32_t count = 0;
  ZV_CHECK(reader.Count(count));
  ZvStdVector<point> read;
  // If Count yields zero, no points are read and the chart ends up empty.
  for (int32_t i = 0; i < count; ++i) {
    point p;
    ZV_CHECK(ZvGexaWalkPoint(reader, p));
    read.push_back(p);
    // push_back reports running out of memory only through the vector's state, so that state is
    // checked after every point.
    if (read.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // The caller's chart changes only here. A failure part-way leaves it as it was.
  chart.swap(read);
  return ZV_OK;
}
