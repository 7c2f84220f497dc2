// The intersection curve (minor type 13): the intersection of two surfaces, carried as the two
// surfaces and a chart, the polyline of sample points along the intersection. Its parameter
// range is [0, 1]; it cannot be evaluated point by point, and its NURBS form is the polyline
// through the chart.
//
// Record: "ZvGexaIntersectionCurve", both surfaces' records, the chart's point count, then one
// point line per chart point.
//
// TempCurveEvalClass: a kernel user-defined curve whose points come from a Gexa curve, so that
// kernel algorithms can work on any Gexa curve. The Gexa curve must outlive the adapter.
#pragma once
#include <cstdint>

#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "qk/QkCurve.h"

class ZvGexaIntersectionCurve : public ZvGexaCurve {
 public:
  ZvGexaIntersectionCurve() : m_first(nullptr), m_second(nullptr) {}
  ~ZvGexaIntersectionCurve() override;

  // Takes both surfaces (deleting those held before) and a copy of the chart, which must not be
  // empty (1005 with the surfaces kept); infinite surfaces are bounded to the chart's box.
  ZvResultCode AssumeSurfaces(ZvGexaSurface* first, ZvGexaSurface* second,
                              const ZvStdVector<point>& chart);
  // The same with copies of the surfaces.
  ZvResultCode SetSurfaces(const ZvGexaSurface* first, const ZvGexaSurface* second,
                           const ZvStdVector<point>& chart);
  // The first surface for 0, the second for 1.
  const ZvGexaSurface* GetSurface(unsigned index) const;
  const ZvStdVector<point>& GetChart() const { return m_chart; }

  using ZvGexaCurve::MakeCopy;
  // The union of the surfaces' boxes.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // An empty chart gives 1005; a null surface record with a chart 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveIntersection; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Without attributes; the reversed copy reverses the chart.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return false; }
  bool CanEvaluateDeriv() const override { return false; }
  bool NurbsParameterizationCorrect() const override { return false; }
  // Both 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // The polyline through the chart, whatever the mode and tolerance.
  ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                         ZvStdVector<curve*>& records) const override;
  // The first and the last chart point (1005 for an empty chart).
  ZvResultCode GetEndPoints(point& start, point& end) const override;
  // The chart's box widened by the longest step between chart points (at least 1e-5): the box
  // infinite surfaces are bounded to (1005 for an empty chart).
  ZvResultCode GetChartMinMaxBox(minmaxbox& box) const;

 private:
  ZvResultCode MakeCopy(bool reversed, ZvGexaCurve*& copy) const;

  ZvGexaSurface* m_first;
  ZvGexaSurface* m_second;
  ZvStdVector<point> m_chart;
};

class TempCurveEvalClass : public QkUserDefinedCurve {
 public:
  TempCurveEvalClass(const ZvGexaCurve* curve, const QkExtent1d& interval)
      : QkUserDefinedCurve(3, 1e-6, 1e-6, interval), m_curve(curve) {}
  ~TempCurveEvalClass() override {}

  // The point, and with one derivative asked for the first derivative, from the Gexa curve when
  // it evaluates derivatives; otherwise the kernel's own evaluation. A failing Gexa evaluation
  // is returned.
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* results) const override;
  // The Gexa curve's point; its failure is returned.
  int32_t EvaluatePoint(double t, QkVector3d& p) const override;
  // The ends of the natural interval.
  int32_t GetKnots(QkTA<double>& knots) const;
  // The same, with multiplicity 2 for each appended to `multiplicities` when given.
  int32_t GetKnots(QkTA<double>& knots, QkTA<uint32_t>* multiplicities) const override;

 private:
  const ZvGexaCurve* m_curve;
};
