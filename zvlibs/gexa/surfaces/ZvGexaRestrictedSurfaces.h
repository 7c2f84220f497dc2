// Three wrappers that change what may be asked of one base surface:
//   ignore-parameterization (20)  the base's geometry and NURBS form, but no evaluation by
//                                 parameters and a parameterisation reported as not correct
//   rectangular-trimmed (21)      the base restricted to a parameter rectangle
//   extended (22)                 a NURBS surface with a larger parameter box, evaluated by
//                                 extension outside the base's own range
// Every setter copies the surface it is given.
//
// Records: the tag line, the base as a complete object record, then for the rectangular-trimmed
// and the extended surface "u0 u1 v0 v1" ("%.15g"). A null base record fails to read (1001).
#pragma once
#include "ZvCommon.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaWrapperSurface.h"
#include "ZvStdAutoPtr.h"

class ZvGexaIgnoreParameterizationSurface : public ZvGexaWrapperSurface {
 public:
  ZvGexaIgnoreParameterizationSurface() {}

  // Copies the surface and replaces the base; a failed copy leaves the wrapper as it was.
  ZvResultCode SetBaseSurface(const ZvGexaSurface* base) { return CopyBase(base); }
  // A new wrapper over a copy; the raw pointer's previous value is not deleted.
  static ZvResultCode MakeIgnoreParameterizationSurface(const ZvGexaSurface* surface,
                                                        ZvGexaSurface*& made);
  // The same into the holder, whose old content is deleted.
  static ZvResultCode MakeIgnoreParameterizationSurface(const ZvGexaSurface* surface,
                                                        ZvStdAutoPtr<ZvGexaSurface>& made);
  // Replaces the held surface by a wrapper over a copy of it; on failure it is unchanged.
  static ZvResultCode MarkParameterizationBad(ZvStdAutoPtr<ZvGexaSurface>& surface);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override {
    return kZvGexaSurfaceIgnoreParameterization;
  }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  // No evaluation by parameters (Evaluate answers 1001).
  bool CanEvaluate() const override { return false; }
  // Not correct and not correctable: the rectangle form of MakeNurbs refuses (1001).
  bool NurbsParameterizationCorrect() const override { return false; }
  bool IsInfinite() const override;
  ZvResultCode BoundInfinite(const minmaxbox* box, const ZvStdVector<point>& points) override;
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  using ZvGexaSurface::BoundInfinite;
  // The base's form.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The base's, as MakeNurbs.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;
  uint32_t CanFindDistanceToSurface() const override;
  ZvResultCode FindDistanceToSurface(point p, double& distance) const override;
};

class ZvGexaRectangularTrimmedSurface : public ZvGexaWrapperSurface {
 public:
  ZvGexaRectangularTrimmedSurface() : m_u0(0), m_u1(0), m_v0(0), m_v1(0) {}

  // The rectangle as given for an infinite surface, else intersected with the surface's range;
  // an empty result (u0 > u1 or v0 > v1, or a bound that is not a number) gives 1001 and leaves
  // the wrapper as it was.
  ZvResultCode Set(const ZvGexaSurface* base, double u0, double u1, double v0, double v1);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override {
    return kZvGexaSurfaceRectangularTrimmed;
  }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The stored rectangle.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  // The base at the same parameters, inside the rectangle or not.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  // The base's rectangle form over the stored rectangle.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  double m_u0, m_u1, m_v0, m_v1;
};

class ZvGexaExtendedSurface : public ZvGexaWrapperSurface {
 public:
  ZvGexaExtendedSurface() : m_u0(0), m_u1(0), m_v0(0), m_v1(0) {}

  // Copies the NURBS surface and keeps the box; nothing is checked.
  ZvResultCode Set(const ZvGexaSURFACE* base, double u0, double u1, double v0, double v1);
  // Wraps the held surface, which must be a NURBS surface (else 1001); on failure the holder is
  // unchanged.
  static ZvResultCode MakeExtendedSurface(ZvStdAutoPtr<ZvGexaSurface>& surface, double u0,
                                          double u1, double v0, double v1);

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // There is no NURBS form: the box fails (1001).
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceExtended; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // The stored box.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  // The base inside its own range (ends included), its extension outside it; the stored box is
  // not consulted.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  // 1001: the extension has no NURBS form.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  const ZvGexaSURFACE* Nurbs() const { return static_cast<const ZvGexaSURFACE*>(m_base); }
  // Whether (u, v) lies in the base's own range.
  ZvResultCode InsideBase(double u, double v, bool& inside) const;

  double m_u0, m_u1, m_v0, m_v1;
};
