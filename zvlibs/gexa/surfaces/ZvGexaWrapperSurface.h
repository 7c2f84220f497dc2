// What every surface that wraps one base surface shares: the owned base (always a private copy
// made by the setter, deleted with the wrapper), the forwarding of Transform, the type words in
// front of the base's, and the record's nested base surface.
//
// Constructors leave the base null; a wrapper without a base may only be set or destroyed.
#pragma once
#include "ZvCommon.h"
#include "ZvGexaSurface.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdAutoPtr.h"

class ZvGexaWrapperSurface : public ZvGexaSurface {
 public:
  ZvGexaWrapperSurface() : m_base(nullptr) {}
  ~ZvGexaWrapperSurface() override;
  ZvGexaWrapperSurface(const ZvGexaWrapperSurface&) = delete;
  ZvGexaWrapperSurface& operator=(const ZvGexaWrapperSurface&) = delete;

  const ZvGexaSurface* GetBaseSurface() const { return m_base; }
  ZvGexaSurface* GetBaseSurface() { return m_base; }
  const ZvGexaSurface* GetWrappedSurface() const override { return m_base; }

  // The base moved in place.
  ZvResultCode Transform(const rmatrix* matrix) override;
  // 1001 without a base.
  ZvResultCode IsOkay() const override;

 protected:
  // Copies the surface (1001 for null) and replaces the base; a failed copy leaves the base.
  ZvResultCode CopyBase(const ZvGexaSurface* base);
  // `words` followed by the base's words.
  ZvResultCode PrefixTypeString(const char* words, ZvStdString& text) const;
  // The tag line and the base as a complete object record.
  ZvResultCode WriteTagAndBase(ZvLowLevelAsciiOutput& output, const char* tag) const;
  // The nested base record of a wrapper's record; the null record gives 1001, since every
  // wrapper needs a base.
  static ZvResultCode ReadBase(ZvLowLevelAsciiReader& reader, stacks* stack,
                               ZvStdAutoPtr<ZvGexaSurface>& base);

  ZvGexaSurface* m_base;
};

// A wrapper whose surface slots all answer as its base does, with the same arguments; the
// parameter wrappers override only the slots in which they differ.
class ZvGexaForwardingSurface : public ZvGexaWrapperSurface {
 public:
  using ZvGexaSurface::MakeCopy;

  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool CanDropPoint() const override;
  ZvResultCode DropPoint(const point& p, double& u, double& v) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  bool IsInfinite() const override;
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  ZvResultCode BoundInfinite(const minmaxbox* box, const ZvStdVector<point>& points) override;
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The wrapper's own form (MakeNurbs) and the deviation its base measures: a wrapper changes
  // parameters, never points.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;
  void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const override;
  uint32_t CanFindDistanceToSurface() const override;
  ZvResultCode FindDistanceToSurface(point p, double& distance) const override;
};

// The steps of a wrapper's creating operations: `made` (null when its allocation failed: 1002)
// is set by `set`; on failure it is deleted and the code returned, else it replaces what
// `holder` held.
template <class Wrapper, class Set>
ZvResultCode ZvGexaWrapInto(Wrapper* made, Set set, ZvStdAutoPtr<ZvGexaSurface>& holder) {
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = set(*made);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  holder.reset(made);
  return ZV_OK;
}

// The steps of a wrapper's MakeCopy: the new wrapper is set through `set` (so the base is copied
// again), handed over, and given the attributes.
template <class Wrapper, class Set>
ZvResultCode ZvGexaCopyWrapper(const Wrapper& source, Set set, ZvGexaSurface*& copy) {
  Wrapper* made = new Wrapper;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = set(*made);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, source, copy));
  return ZV_OK;
}
