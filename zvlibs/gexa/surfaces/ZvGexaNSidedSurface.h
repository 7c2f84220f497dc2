// The N-sided surface (minor type 12): the definition of a patch bounded by N sides, each side
// a curve in model space, the same side as a curve in the parameter plane of the surface it
// lies on, and that surface. Like the blend surface it is a carrier of the definition for the
// kernel conversion: it cannot be evaluated and has no parameter range and no NURBS form.
//
// Record "ZvGexaNSidedSurface": the side count, then each side's curve, parameter-plane curve
// and surface records. It is written so that records holding one stay readable and distinct;
// the object reader knows the tag and refuses it (1001): the surface is not read back.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdVector.h"

// One side: owned copies of its three objects. Allocated with the global allocator.
class ZvGexaPatchSide {
 public:
  ZvGexaPatchSide() : m_curve(nullptr), m_uvCurve(nullptr), m_surface(nullptr) {}
  // Deletes the surface, then the parameter-plane curve, then the curve.
  ~ZvGexaPatchSide();
  // Sides are copied only by filling a new side from one (Fill).
  ZvGexaPatchSide(const ZvGexaPatchSide&) = delete;
  ZvGexaPatchSide& operator=(const ZvGexaPatchSide&) = delete;

  // Copies the curve, then the parameter-plane curve, then the surface, each replacing what the
  // side held. All three must be given (else 1001, nothing changed); on a failed copy the
  // members copied before it stay.
  ZvResultCode Fill(const ZvGexaCurve* curve, const ZvGexaCurve* uvCurve,
                    const ZvGexaSurface* surface);

  const ZvGexaCurve* GetCurve() const { return m_curve; }
  const ZvGexaCurve* GetUVCurve() const { return m_uvCurve; }
  const ZvGexaSurface* GetSurface() const { return m_surface; }
  ZvGexaCurve* GetCurve() { return m_curve; }
  ZvGexaSurface* GetSurface() { return m_surface; }

 private:
  ZvGexaCurve* m_curve;
  ZvGexaCurve* m_uvCurve;
  ZvGexaSurface* m_surface;
};

class ZvGexaNSidedSurface : public ZvGexaSurface {
 public:
  ZvGexaNSidedSurface() = default;
  // Deletes every side.
  ~ZvGexaNSidedSurface() override;

  // Appends a copy of each given side, in order; the caller keeps its sides. Sides appended
  // before a failure stay.
  ZvResultCode Create(const ZvStdVector<ZvGexaPatchSide*>& sides);
  // Appends one side holding copies of the three objects.
  ZvResultCode AddSide(const ZvGexaCurve* curve, const ZvGexaCurve* uvCurve,
                       const ZvGexaSurface* surface);

  uint32_t GetNumberSides() const { return m_sides.size(); }
  // Side i's objects; an index at or beyond the number of sides ends the process.
  const ZvGexaCurve* GetCurve(uint32_t i) const { return m_sides[i]->GetCurve(); }
  const ZvGexaCurve* GetUVCurve(uint32_t i) const { return m_sides[i]->GetUVCurve(); }
  const ZvGexaSurface* GetSurface(uint32_t i) const { return m_sides[i]->GetSurface(); }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The union of the boxes of the side curves (the surfaces and parameter-plane curves play no
  // part); without sides a continuing assertion, 1005.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Each side's curve, then its surface; the parameter-plane curves stay.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Not readable: 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceNSided; }
  // "N-sided surface".
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // No NURBS form: 1001 (and so IsClosed, which asks for it, fails too).
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  // A new side filled with copies of the three objects, appended.
  ZvResultCode AppendSide(const ZvGexaCurve* curve, const ZvGexaCurve* uvCurve,
                          const ZvGexaSurface* surface);

  ZvStdVector<ZvGexaPatchSide*> m_sides;
};
