// The four parameter wrappers that change the orientation or the parameterisation of one base
// surface without changing its point set:
//   inverted (14)        same points and parameters; the normal points the other way
//   swapped (15)         u and v of the base exchanged
//   reparameterized (16) base u = su u + ou, base v = sv v + ov
//   periodic (19)        the base made periodic in u, v or both, its range as the period
// Wrappers nest. Every setter copies the surface it is given.
//
// Records: the tag line, the base as a complete object record, then for the reparameterized
// surface "su ou sv ov" ("%.15g") and for the periodic surface the two flags ("%d", a flag is
// set exactly when its integer is 1). A null base record fails to read (1001).
#pragma once
#include "ZvCommon.h"
#include "ZvGexaWrapperSurface.h"
#include "ZvStdAutoPtr.h"

class ZvGexaInvertedSurface : public ZvGexaForwardingSurface {
 public:
  ZvGexaInvertedSurface() {}

  // Copies the surface and replaces the base; a failed copy leaves the wrapper as it was.
  ZvResultCode SetBaseSurface(const ZvGexaSurface* base) { return CopyBase(base); }

  // The inverse of any surface: an offset surface becomes the offset of its inverted base by the
  // negated distance, an inverted surface a copy of its base, anything else an inverted wrapper
  // over a copy. The raw form overwrites the pointer without deleting what it held.
  static ZvResultCode MakeInvertedSurface(const ZvGexaSurface* surface, ZvGexaSurface*& inverse);
  static ZvResultCode MakeInvertedSurface(const ZvGexaSurface* surface,
                                          ZvStdAutoPtr<ZvGexaSurface>& inverse);
  // Replaces the held surface by its inverse; on failure the holder is unchanged.
  static ZvResultCode InvertSurface(ZvStdAutoPtr<ZvGexaSurface>& surface);

  using ZvGexaSurface::MakeCopy;

  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceInverted; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // No derivatives: their signs would not match the reversed normal.
  bool CanEvaluateDeriv() const override { return false; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanEvaluateUnitNormal() const override;
  // The base's normal, negated.
  ZvResultCode EvaluateUnitNormal(double u, double v, point& p, point& n) const override;
  // The NURBS form is reversed in u: neither correct nor correctable, so the rectangle form
  // refuses (1001).
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override { return false; }
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The base's form reversed in u, so that its normal points like the wrapper's.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The base's measured form, reversed alike.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;
};

class ZvGexaSwappedSurface : public ZvGexaForwardingSurface {
 public:
  ZvGexaSwappedSurface() {}

  ZvResultCode SetBaseSurface(const ZvGexaSurface* base) { return CopyBase(base); }
  // Wraps a copy of the held surface; on failure the holder is unchanged.
  static ZvResultCode SwapSurface(ZvStdAutoPtr<ZvGexaSurface>& surface);

  using ZvGexaSurface::MakeCopy;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceSwapped; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The base's v range as u, its u range as v.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  using ZvGexaForwardingSurface::BoundInfinite;
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;
  void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const override;
};

class ZvGexaReparameterizedSurface : public ZvGexaForwardingSurface {
 public:
  ZvGexaReparameterizedSurface() : m_su(1), m_ou(0), m_sv(1), m_ov(0) {}

  // 1001 when |su| or |sv| is below 1e-8; otherwise copies the surface and keeps the numbers.
  ZvResultCode Set(const ZvGexaSurface* base, double su, double ou, double sv, double ov);
  // The map that carries [u0, u1] x [v0, v1] onto the base's range, end for end (1001 for a
  // box narrower than 1e-8 in a direction).
  ZvResultCode SetNewBounds(const ZvGexaSurface* base, double u0, double u1, double v0,
                            double v1);
  // Wraps the held surface with Set; on failure the holder is unchanged.
  static ZvResultCode ReparameterizeSurface(ZvStdAutoPtr<ZvGexaSurface>& surface, double su,
                                            double ou, double sv, double ov);

  double UScale() const { return m_su; }
  double UOffset() const { return m_ou; }
  double VScale() const { return m_sv; }
  double VOffset() const { return m_ov; }
  bool SenseReversedU() const { return m_su < 0; }
  bool SenseReversedV() const { return m_sv < 0; }

  using ZvGexaSurface::MakeCopy;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceReparameterized; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The base's range mapped back; a direction with a negative scale comes out reversed.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  // The base's, and both scales positive.
  bool NurbsParameterizationCorrect() const override;
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  using ZvGexaForwardingSurface::BoundInfinite;
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The base's form over the mapped rectangle, re-knotted onto the requested rectangle when the
  // parameterisation is correct, reversed in each direction whose scale is negative.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The base's form, re-knotted onto the own range when the parameterisation is correct,
  // reversed in each direction whose scale is negative.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  double TranslateU(double t) const { return m_su * t + m_ou; }
  double TranslateV(double t) const { return m_sv * t + m_ov; }
  double InvertU(double t) const { return (t - m_ou) / m_su; }
  double InvertV(double t) const { return (t - m_ov) / m_sv; }
  // Re-knots (when correct) and reverses a form made in base parameters.
  ZvResultCode Finish(double u0, double u1, double v0, double v1, surface*& record) const;

  double m_su, m_ou, m_sv, m_ov;
};

class ZvGexaPeriodicSurface : public ZvGexaForwardingSurface {
 public:
  ZvGexaPeriodicSurface() : m_periodicInU(false), m_periodicInV(false) {}

  ZvResultCode Set(const ZvGexaSurface* base, bool periodicInU, bool periodicInV);
  // Wraps the held surface with Set; on failure the holder is unchanged.
  static ZvResultCode PeriodicSurface(ZvStdAutoPtr<ZvGexaSurface>& surface, bool periodicInU,
                                      bool periodicInV);

  bool GetPeriodicInU() const { return m_periodicInU; }
  bool GetPeriodicInV() const { return m_periodicInV; }

  using ZvGexaSurface::MakeCopy;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfacePeriodic; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The base at the parameters moved into its range by whole periods; a periodic direction of
  // zero length, or a parameter that is not finite, gives 1001.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  // No projection: it would not know which period to answer in (1001).
  bool CanDropPoint() const override { return false; }
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  // The base's answer, cleared for each periodic direction.
  void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const override;

 private:
  // Moves (u, v) into the base's range by whole periods in each periodic direction.
  ZvResultCode FixParameters(double& u, double& v) const;

  bool m_periodicInU, m_periodicInV;
};

// Moves t into [t0, t1] by whole periods t1 - t0, as repeated addition (below t0) or subtraction
// (above t1) would, but in one step: below t0 it lands in [t0, t1), above t1 in (t0, t1]. A
// period that is not positive and finite, or a t that is not finite, gives 1001.
ZvResultCode ZvShiftIntoPeriod(double t0, double t1, double& t);
