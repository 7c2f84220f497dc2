// Two thin wrappers of a base curve, each owning a copy of it.
//
// ZvGexa3DTrimmedCurve (minor type 12): the part of the base between two model-space points. It
// evaluates with the base's parameters and has no range of its own; it trims only in its NURBS
// form, where the points are projected onto the base's NURBS form (across the seam of a closed
// base when the start lies after the end). Record "ZvGexa3DTrimmedCurve": the base's record,
// then the start and the end point, one point line each.
//
// ZvGexaChartedCurve (minor type 14): the base together with a chart of model-space points along
// it, transformed, reversed and written with it; every geometric query goes to the base. Record
// "ZvGexaChartedCurve": the base's record, the point count, then one point line per point.
#pragma once
#include "ZvGexaCurve.h"
#include "ZvGexaRecordText.h"

class ZvGexa3DTrimmedCurve : public ZvGexaCurve {
 public:
  ZvGexa3DTrimmedCurve();
  ~ZvGexa3DTrimmedCurve() override;

  // A copy of the curve (its reversed copy) and the two points as given; on failure nothing
  // changes.
  ZvResultCode SetBaseCurve(const ZvGexaCurve* curve, point start, point end);
  ZvResultCode SetReversedBaseCurve(const ZvGexaCurve* curve, point start, point end);
  const ZvGexaCurve* GetBaseCurve() const { return m_base; }

  // 1001 without a base, else the base's.
  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null base record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurve3DTrimmed; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Without attributes; the reversed copy exchanges the points.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  // 1001: the curve has no range of its own.
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double t, point& p) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // The base's NURBS form cut between the points' closest points.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // The stored points.
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  ZvResultCode Base() const;
  static ZvResultCode GetApproximateMinMaxBox(const ZvGexaCurve* base, const point& start,
                                              const point& end, minmaxbox& box);

  ZvGexaCurve* m_base;
  point m_start;
  point m_end;
};

class ZvGexaChartedCurve : public ZvGexaCurve {
 public:
  ZvGexaChartedCurve();
  ~ZvGexaChartedCurve() override;

  // A copy of the curve (its reversed copy) and of the chart as given. A failing copy of the
  // curve changes nothing; an empty chart is stored and then refused (1005).
  ZvResultCode SetBaseCurve(const ZvGexaCurve* curve, const ZvStdVector<point>& chart);
  ZvResultCode SetReversedBaseCurve(const ZvGexaCurve* curve, const ZvStdVector<point>& chart);
  const ZvGexaCurve* GetBaseCurve() const { return m_base; }
  const ZvStdVector<point>& GetChart() const { return m_chart; }

  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveCharted; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Without attributes; the reversed copy reverses the chart too.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double t, point& p) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  ZvResultCode Base() const;
  ZvResultCode Store(ZvGexaCurve* copy, const ZvStdVector<point>& chart);

  ZvGexaCurve* m_base;
  ZvStdVector<point> m_chart;
};

// The chart of a record: the point count on a line, then one point line per point.
ZvResultCode ZvGexaWriteChart(ZvGexaRecordWriter& writer, const ZvStdVector<point>& chart);
// Reads a chart into `chart` (replaced only on success; 1002 when it cannot grow).
ZvResultCode ZvGexaReadChart(ZvGexaRecordReader& reader, ZvStdVector<point>& chart);
