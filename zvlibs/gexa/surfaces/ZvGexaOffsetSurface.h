// The offset surface (minor type 13): the points at a signed distance from a base surface along
// the base's unit normal. It keeps the base's parameters; its NURBS form is an approximation
// that shares the base form's parameter box, refused beforehand when its estimated memory is
// excessive. An explicit normal may be kept with it; no geometric operation uses it.
//
// Record "ZvGexaOffsetSurface": the base as a complete object record, then "1 nx ny nz d" with an
// explicit normal or "0 d" without ("%.15g"); any nonzero integer reads as an explicit normal.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaWrapperSurface.h"

// The estimate above which the approximation is refused.
constexpr uint64_t kZvOffsetMemoryLimit = 64000000;
// "Offset surface creation would require excessive memory".
constexpr ZvResultCode kZvExcessiveOffsetMemory = 2324;

class ZvGexaOffsetSurface : public ZvGexaWrapperSurface {
 public:
  // No base; normal and distance the largest double.
  ZvGexaOffsetSurface();

  // Copies the base (the caller keeps its own); no explicit normal, the normal (0, 0, 0). A copy
  // failure leaves the offset surface unchanged.
  ZvResultCode Create(const ZvGexaSurface* base, double distance);
  // The same with an explicit normal.
  ZvResultCode Create(const ZvGexaSurface* base, double nx, double ny, double nz,
                      double distance);

  double GetOffsetDistance() const { return m_distance; }
  bool IsNormalExplicit() const { return m_normalExplicit; }
  void GetNormal(double& x, double& y, double& z) const;

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The base's box widened by |distance| on every side.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Moves the base and scales the distance (1001 for a matrix without a uniform scale).
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceOffset; }
  // "offset " or, for a negative distance, "negative offset " before the base's words.
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  // Where the base has a unit normal.
  bool CanEvaluate() const override;
  // The base point plus distance times the base's unit normal.
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  bool IsInfinite() const override;
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The box widened by |distance| handed to the base.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // The approximation over the base form's parameter box; 2324 when its estimate exceeds
  // kZvOffsetMemoryLimit, with nothing taken from `stack`.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same approximation, measured against the offset of the base's measured form (its points
  // moved by the distance along its normals) on a grid of 33 x 33 of their common box; the
  // deviation is that measure plus the base form's own.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;

 private:
  ZvResultCode Approximate(stacks* stack, double tol, surface*& record, double* deviation) const;

  bool m_normalExplicit;
  double m_normal[3];
  double m_distance;
};

// The bytes the approximation of an offset of the NURBS form B would take (du, dv the raised
// degrees), estimated from the curvature bounds of B's Bezier patches; 0 for a planar B or a
// tolerance that cannot be divided by. Sums saturate instead of wrapping.
ZvResultCode EstimateOffsetApproximationMemory(const surface* B, double distance, int16_t du,
                                               int16_t dv, double tolU, double tolV,
                                               uint64_t& estimate);
// The arithmetic of the estimate, saturating at the largest uint64_t: the tables of a split into
// (g + 1) x (h + 1) patches, and the approximation with W x U segments.
uint64_t ZvOffsetTableBytes(uint64_t g, uint64_t h);
uint64_t ZvOffsetNetBytes(uint64_t W, uint64_t U);
uint64_t ZvSaturatingAdd(uint64_t a, uint64_t b);
uint64_t ZvSaturatingMul(uint64_t a, uint64_t b);
// 2324 when the estimate exceeds kZvOffsetMemoryLimit.
ZvResultCode ZvCheckOffsetMemory(uint64_t estimate);

// The inverse of an offset surface: the offset of the inverted base by the negated distance, an
// explicit normal negated (used by ZvGexaInvertedSurface::MakeInvertedSurface).
ZvResultCode ZvGexaInvertOffsetSurface(const ZvGexaSurface* offset, ZvGexaSurface*& inverse);
