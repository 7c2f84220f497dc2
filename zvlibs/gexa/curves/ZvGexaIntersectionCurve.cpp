// Intersection curves and the kernel evaluation adapter.
#include "ZvGexaIntersectionCurve.h"

#include <algorithm>

#include "ZvCoordinateSystem.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceCurveParts.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvSwap.h"

namespace {

// This is the least widening of the chart box, so a chart with one point, or with very short
// steps, still gives a box with some size.
constexpr double kSmallestChartStep = 1e-5;

}  // namespace

ZvGexaIntersectionCurve::~ZvGexaIntersectionCurve() {
  // The curve owns both surfaces, and either pointer may be null.
  delete m_first;
  delete m_second;
}

ZvResultCode ZvGexaIntersectionCurve::AssumeSurfaces(ZvGexaSurface* first, ZvGexaSurface* second,
                                                     const ZvStdVector<point>& chart) {
  // A surface is deleted only when a different pointer replaces it, so passing in the surface
  // already held does not free it.
  if (first != m_first) delete m_first;
  if (second != m_second) delete m_second;
  m_first = first;
  m_second = second;
  // The chart is copied into a local and then swapped in, so a failed copy keeps the old chart. By
  // that point, however, the surfaces have already been replaced.
  ZvStdVector<point> copy;
  copy = chart;
  ZV_CHECK(copy.IsOkay());
  m_chart.swap(copy);
  // The check comes after the surfaces are taken, so an empty chart returns 1005 and the surfaces
  // are kept.
  ZV_CHECK(zv_assert2(m_chart.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // Infinite surfaces are bounded to the chart's widened box; finite ones are left as they are.
  if ((m_first && m_first->IsInfinite()) || (m_second && m_second->IsInfinite())) {
    minmaxbox box;
    ZV_CHECK(GetChartMinMaxBox(box));
    for (ZvGexaSurface* surface : {m_first, m_second})
      if (surface && surface->IsInfinite()) ZV_CHECK(surface->BoundInfinite(&box));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::SetSurfaces(const ZvGexaSurface* first,
                                                  const ZvGexaSurface* second,
                                                  const ZvStdVector<point>& chart) {
  // A null surface gives 1001 before anything is copied or changed.
  if (!first || !second) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaSurface> copies[2];
  const ZvGexaSurface* sources[2] = {first, second};
  for (int i = 0; i < 2; ++i) {
    ZvGexaSurface* copy = nullptr;
    // Each copy goes into its auto pointer before the result code is checked. A partly made copy,
    // or the first copy when the second one fails, is therefore deleted.
    ZvResultCode rc = sources[i]->MakeCopy(copy);
    copies[i].reset(copy);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  }
  // Ownership of both copies passes to AssumeSurfaces.
  ZV_CHECK(AssumeSurfaces(copies[0].release(), copies[1].release(), chart));
  return ZV_OK;
}

const ZvGexaSurface* ZvGexaIntersectionCurve::GetSurface(unsigned index) const {
  ZV_ASSERT(index < 2);
  return index == 0 ? m_first : m_second;
}

ZvResultCode ZvGexaIntersectionCurve::GetChartMinMaxBox(minmaxbox& box) const {
  ZV_CHECK(zv_assert2(m_chart.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  minmaxbox made;
  SetBoxToPoint(m_chart[0], made);
  // The widening is the longest step between neighbouring chart points, and never less than 1e-5.
  // For the chart (0,0,0), (3,4,0) the step is 5.
  double step = kSmallestChartStep;
  for (uint32_t i = 1; i < m_chart.size(); ++i) {
    AddPointToBox(m_chart[i], made);
    step = std::max(step, Distance(m_chart[i - 1], m_chart[i]));
  }
  ExpandBoxAbsolute(made, step);
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::GetMinMaxBox(minmaxbox& box) const {
  // The box needs both surfaces; if either is missing the result is 1001.
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox made, other;
  ZV_CHECK(m_first->GetMinMaxBox(made));
  ZV_CHECK(m_second->GetMinMaxBox(other));
  // The second box is merged into the first, so the result covers both surfaces.
  AccumlateBoxes(made, other);
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::Transform(const rmatrix* matrix) {
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  // Both surfaces are transformed first and the chart points only afterwards, each point in place.
  // A failing surface returns before the chart changes.
  ZV_CHECK(m_first->Transform(matrix));
  ZV_CHECK(m_second->Transform(matrix));
  for (point& p : m_chart) A_trapoi(&p, matrix, &p);
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaIntersectionCurve"));
  // The record order is first surface, second surface, then chart, which is the order UnSerialize
  // reads.
  ZV_CHECK(::Serialize(m_first, output));
  ZV_CHECK(::Serialize(m_second, output));
  ZV_CHECK(ZvGexaWriteChart(writer, m_chart));
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> first, second;
  // Each surface read goes into an auto pointer, so it is freed if a later read fails.
  ZV_CHECK(::UnSerialize(reader, stack, first));
  ZV_CHECK(::UnSerialize(reader, stack, second));
  ZvGexaRecordReader fields(reader);
  ZvStdVector<point> chart;
  ZV_CHECK(ZvGexaReadChart(fields, chart));
  // An empty chart is refused by AssumeSurfaces; a chart needs both surfaces.
  if (chart.size() > 0 && (!first.get() || !second.get())) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(AssumeSurfaces(first.release(), second.release(), chart));
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::GetTypeString(ZvStdString& text) const {
  ZvStdString firstText, secondText;
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_first->GetTypeString(firstText));
  ZV_CHECK(m_second->GetTypeString(secondText));
  text = "intersection of ";
  text += firstText;
  text += " and ";
  text += secondText;
  ZV_CHECK(text.IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::MakeCopy(bool reversed, ZvGexaCurve*& copy) const {
  ZvStdVector<point> chart;
  chart = m_chart;
  ZV_CHECK(chart.IsOkay());
  // A reversed copy only reverses the order of the chart points. The surfaces are copied unchanged
  // by SetSurfaces.
  if (reversed) ZvReverseRange(chart.begin(), chart.end());
  ZvStdAutoPtr<ZvGexaIntersectionCurve> made(new ZvGexaIntersectionCurve);
  ZV_CHECK(made.IsOkay());
  ZV_CHECK(made->SetSurfaces(m_first, m_second, chart));
  // The copy is handed out directly, without the hand-over that the ellipse and the hyperbola use,
  // so it carries no attributes.
  copy = made.release();
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::MakeCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(MakeCopy(false, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::MakeReversedCopy(ZvGexaCurve*& copy) const {
  ZV_CHECK(MakeCopy(true, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::GetParameterRange(double& t0, double& t1) const {
  // The range is fixed at [0, 1] whatever the chart holds.
  t0 = 0;
  t1 = 1;
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double,
                                                      double, double, curve*&) const {
  // This always fails: the curve has no single NURBS segment.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaIntersectionCurve::MakeSingleNurbs(stacks*, ZvGexaCurveNurbsMode, double,
                                                      curve*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaIntersectionCurve::MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode, double,
                                                ZvStdVector<curve*>& records) const {
  // An empty chart gives 1001 before any memory is taken.
  const uint32_t n = m_chart.size();
  if (n == 0) ZV_FAIL_WITH(ZV_FAIL);
  // The scratch point array lives on a local stack that is freed on return. Only the result record
  // goes on the caller's stack.
  ZvGexaStack own;
  // The array is asked for with highest index n − 1, matching the n chart points copied into it.
  point* points = S_getp1d(static_cast<int32_t>(n - 1), own());
  if (!points) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < n; ++i) points[i] = m_chart[i];
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs106(static_cast<int32_t>(n - 1), points, 6, made, stack)));
  records.push_back(made);
  // A failed push_back leaves the record out and returns ZV_OUT_OF_MEMORY.
  if (records.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaIntersectionCurve::GetEndPoints(point& start, point& end) const {
  // With a one-point chart the start and the end are the same point.
  ZV_CHECK(zv_assert2(m_chart.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  start = m_chart[0];
  end = m_chart[m_chart.size() - 1];
  return ZV_OK;
}

// ---- TempCurveEvalClass -----------------------------------------------------------------------

namespace {

QkVector3d ToKernel(const point& p) { return QkVector3d(p.x, p.y, p.z); }

}  // namespace

int32_t TempCurveEvalClass::Evaluate(double t, uint32_t derivatives, int side,
                                     QkVector3d* results) const {
  // The adapter uses the kernel's own evaluation when two or more derivatives are asked for, or
  // when the Gexa curve has no derivatives.
  if (derivatives >= 2 || !m_curve->CanEvaluateDeriv())
    return QkUserDefinedCurve::Evaluate(t, derivatives, side, results);
  point p;
  // A failing Gexa evaluation returns its code as the kernel result, and results is left partly
  // filled.
  ZV_CHECK(m_curve->Evaluate(t, p));
  results[0] = ToKernel(p);
  if (derivatives == 1) {
    point d;
    ZV_CHECK(m_curve->EvaluateDeriv(t, d));
    // The derivative is written only when one was asked for; with zero derivatives results holds
    // just the point.
    results[1] = ToKernel(d);
  }
  return ZV_OK;
}

int32_t TempCurveEvalClass::EvaluatePoint(double t, QkVector3d& result) const {
  point p;
  ZV_CHECK(m_curve->Evaluate(t, p));
  result = ToKernel(p);
  return ZV_OK;
}

int32_t TempCurveEvalClass::GetKnots(QkTA<double>& knots) const {
  return GetKnots(knots, nullptr);
}

int32_t TempCurveEvalClass::GetKnots(QkTA<double>& knots,
                                     QkTA<uint32_t>* multiplicities) const {
  const QkExtent1d interval = GetNaturalInterval();
  // knots is cleared first, but multiplicities is only appended to. For the interval [0, 1] the
  // result is knots {0, 1} and two entries of 2 added to multiplicities.
  knots.ReSet();
  knots.Add(interval.GetMin());
  knots.Add(interval.GetMax());
  if (multiplicities) {
    multiplicities->Add(2);
    multiplicities->Add(2);
  }
  return ZV_OK;
}
