// The offset-surface curve (minor type 11): a curve lying on a surface carried onto the offset
// of that surface. The point at t is the base curve's point dropped onto the surface and moved
// along the surface's unit normal by the offset; the parameter is the base curve's. The NURBS
// form is a cubic polynomial approximation of that evaluation.
//
// Record: "ZvGexaOffsetSurfaceCurve", the base curve's record, the surface's record, then the
// offset on a line of its own.
#pragma once
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"

class ZvGexaOffsetSurfaceCurve : public ZvGexaCurve {
 public:
  // No parts, offset 0.
  ZvGexaOffsetSurfaceCurve();
  ~ZvGexaOffsetSurfaceCurve() override;

  // Takes both parts (the previous ones are deleted) and the offset.
  void AssumeCurveAndSurface(ZvGexaCurve* curve, ZvGexaSurface* surface, double offset);
  // Stores copies of both parts and the offset. Both copies are made first: on failure nothing
  // changes (a null part gives 1001).
  ZvResultCode SetCurveAndSurface(const ZvGexaCurve* curve, const ZvGexaSurface* surface,
                                  double offset);
  // A new offset-surface curve from the owned parts into `result` (whose object is deleted); on
  // failure the parts stay with the caller.
  static ZvResultCode CreateByAssuming(ZvStdAutoPtr<ZvGexaSurface>& surface,
                                       ZvStdAutoPtr<ZvGexaCurve>& curve, double offset,
                                       ZvStdAutoPtr<ZvGexaCurve>& result);
  const ZvGexaCurve* GetCurve() const { return m_curve; }
  const ZvGexaSurface* GetSurface() const { return m_surface; }
  double GetOffset() const { return m_offset; }

  // 1001 without its parts, else the parts' own.
  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  // The base curve's box grown by |offset| on every side.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // The surface, then the base curve.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null curve or surface record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveOffsetSurface; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Neither copy carries the attributes; the reversed one reverses the base curve only.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override;
  // Does not consult CanEvaluate: the failing step's code is returned.
  ZvResultCode Evaluate(double t, point& p) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // The approximation over [t0, t1] of the curve's own parameters; every mode gives it.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // The approximation over the whole range; every mode gives it.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // The points at the ends of the range; 1001 when the curve cannot evaluate.
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  ZvResultCode Parts() const;

  ZvGexaCurve* m_curve;
  ZvGexaSurface* m_surface;
  double m_offset;
};
