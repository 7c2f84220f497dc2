// The curve on a surface (minor type 10): a curve in the parameter plane of a surface (x is u,
// y is v) lifted onto the surface. The point at t is the surface's point at the UV curve's point
// at t, clamped into the surface's range where the surface evaluates only inside it. The NURBS
// form approximates the lifted image of each parameter-space piece of the UV curve.
//
// Record: "ZvGexaCurveOnSurface", the UV curve's record, then the surface's record.
#pragma once
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"

class ZvGexaCurveOnSurface : public ZvGexaCurve {
 public:
  ZvGexaCurveOnSurface() : m_curve(nullptr), m_surface(nullptr) {}
  ~ZvGexaCurveOnSurface() override;

  // Takes both parts, deleting those held before. A surface that contains an inverted surface is
  // refused (1005) and nothing is taken.
  ZvResultCode AssumeCurveAndSurface(ZvGexaCurve* curve, ZvGexaSurface* surface);
  // Stores copies of both parts; both are made first, so on failure nothing changes (a null
  // part gives 1001).
  ZvResultCode SetCurveAndSurface(const ZvGexaCurve* curve, const ZvGexaSurface* surface);
  // A new curve on a surface from the owned parts: an infinite surface (other than a blend) is
  // first bounded to the UV curve's box (each side at least 0.001), inverted layers are left
  // out. `result` drops what it held; on failure the parts stay with the caller.
  static ZvResultCode CreateByAssuming(ZvStdAutoPtr<ZvGexaSurface>& surface,
                                       ZvStdAutoPtr<ZvGexaCurve>& curve,
                                       ZvStdAutoPtr<ZvGexaCurve>& result);
  const ZvGexaCurve* GetCurve() const { return m_curve; }
  const ZvGexaSurface* GetSurface() const { return m_surface; }

  ZvResultCode IsOkay() const override;
  using ZvGexaCurve::MakeCopy;
  // The lifted samples' box grown by 1 % of its diagonal; the surface's box when either part
  // cannot evaluate.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // The surface only.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null curve or surface record gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveOnSurface; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Without attributes; the reversed copy reverses the UV curve only.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double t, point& p) const override;
  bool CanEvaluateDeriv() const override;
  ZvResultCode EvaluateDeriv(double t, point& v) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // The pieces of MakeNurbs joined.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;
  // One lifted piece per mode-1 piece of the UV curve; modes 0 and 1 only, and only when the
  // curve can evaluate (else 1001).
  ZvResultCode MakeNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                         ZvStdVector<curve*>& records) const override;
  // 1001 when the surface cannot evaluate.
  ZvResultCode GetEndPoints(point& start, point& end) const override;

 private:
  ZvResultCode Parts() const;
  ZvResultCode MoveUVToSurface(point& uv) const;
  ZvResultCode Lift(const point& onUVCurve, point& p) const;
  ZvResultCode LiftCurve(stacks* stack, double tolerance, const curve* piece,
                         curve*& record) const;
  static ZvResultCode GetApproximateMinMaxBox(const ZvGexaCurveOnSurface& source,
                                              minmaxbox& box);

  ZvGexaCurve* m_curve;
  ZvGexaSurface* m_surface;
};
