// The NURBS curve (minor type 0): a curve around one NURBS `curve` record of the NURBS library.
// It is what spline curves become and the form every other curve reaches when it is converted.
//
// The object neither owns nor frees its record: the record lives on the work stack given with
// it, and every record the object makes (copies, reversed copies, records read from text) goes
// onto that stack, which must outlive the object. Transform and ChangeEndPoint change the record
// in place, so every object sharing it sees the change.
//
// Record: the NURBS curve record ("ZvGexaCURVE", counts, poles, knots).
#pragma once
#include "ZvGexaCurve.h"

class ZvGexaCURVE : public ZvGexaCurve {
 public:
  // Wraps the record (not copied); the object reader makes it with a null record and its stack.
  ZvGexaCURVE(curve* record, stacks* stack) : m_record(record), m_stack(stack) {}

  curve* GetCurve() const { return m_record; }
  stacks* GetStack() const { return m_stack; }
  // Moves the start (true) or the end (false) onto p, in place; nothing changes when the end is
  // already within 1e-12 of p.
  ZvResultCode ChangeEndPoint(bool atStart, const point& p);

  // 1001 without a record.
  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  // The box of the poles, not grown.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A new record on the object's stack (the given stack when it has none).
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveNurbs; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // A new record on the object's stack, with the attributes.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  // A new reversed record on the object's stack, without attributes.
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override { return true; }
  // A parameter less than 1e-4 outside the range is taken as its end; the limit is taken from
  // above at the end of the range and from below elsewhere.
  ZvResultCode Evaluate(double t, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double t, point& v) const override;
  bool NurbsParameterizationCorrect() const override { return true; }
  bool CanCorrectForNurbsParameterization() const override { return true; }
  ZvResultCode CorrectForNurbsParameterization(double t, double& corrected) const override;
  // The piece over [t0, t1] (snapped to near knots and clamped to the domain). Mode 3 takes
  // only polylines (degree 1, polynomial; else 2317) and gives them chord-length knots.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // A copy of the record; in mode 3 a polyline gets chord-length knots and any other curve is
  // reparameterised by arc length within the tolerance (2317 when that cannot be done).
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // Mode 1 splits the record at its G1 breaks; a mode outside 0 to 3 ends the process.
  ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                         ZvStdVector<curve*>& records) const override;
  ZvResultCode GetEndPoints(point& start, point& end) const override;
  bool IsIsoParameterCurveLoop() const override;

 private:
  // The range with the evaluation parameter and side that belong to t.
  ZvResultCode EvaluationParameter(double& t, short& side) const;

  curve* m_record;
  stacks* m_stack;
};

// Gives a polyline (degree 1, polynomial; else 1001) knots that measure the length along it
// from its start: knots 0 and 1 are 0, each next knot adds the length of one leg, and the last
// repeats the one before. A leg shorter than 1e-6 gives 1001.
ZvResultCode ReparameterizePolylineByChordLength(curve* record);
// Merges knots within 1e-6 of the first knot of their run and thins runs longer than the
// degree + 1: an inner run keeps `degree` knots, a run at either end degree + 1 (the record
// stays clamped), and as many poles as knots go with them.
ZvResultCode ReduceKnotMultiplicities(curve* record);
// A new record on `stack`: the curve reparameterised by arc length (knots from 0 to its length)
// within the tolerance.
ZvResultCode ReparameterizeByArcLength(stacks* stack, const curve* source, double tolerance,
                                       curve*& record);
