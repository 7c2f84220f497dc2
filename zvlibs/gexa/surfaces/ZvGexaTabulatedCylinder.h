// Extrusions: surfaces that move a generating curve along a straight direction.
//
// The tabulated cylinder (minor type 8) moves any curve, the directrix C over [t0, t1], along the
// vector D: S(u, v) = C(t0 + u (t1 - t0)) + v D, u in [0, 1], v in [vmin, vmax]. The length of D
// is the scale of v; vmin = vmax means unbounded.
//
// The extruded line surface (minor type 24) is a plane strip with its own parameter scale s:
// S(u, v) = P + s u L + s v E over [umin, umax] x [vmin, vmax], L and E unit vectors; an empty
// interval in either direction means unbounded.
//
// Records:
//   "ZvGexaTabulatedCylinder": the directrix's object record, D (point line), then "vmin vmax".
//   "ZvGexaExtrudedLineSurface": P, L, E (point lines), then "umin umax vmin vmax s".
#pragma once
#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"

class ZvGexaTabulatedCylinder : public ZvGexaSurface {
 public:
  ZvGexaTabulatedCylinder();
  ~ZvGexaTabulatedCylinder() override;
  ZvGexaTabulatedCylinder(const ZvGexaTabulatedCylinder&) = delete;
  ZvGexaTabulatedCylinder& operator=(const ZvGexaTabulatedCylinder&) = delete;

  // A copy of the directrix (the caller keeps its own), D, vmin and vmax; a null directrix or a
  // failing copy is returned with nothing changed.
  ZvResultCode CreateVector(const ZvGexaCurve* directrix, const point& D, double vmin,
                            double vmax);
  // D from the directrix's start point to `end`, v from 0 to 1.
  ZvResultCode CreatePoint(const ZvGexaCurve* directrix, const point& end);
  // Unbounded: v from 0 to 0.
  ZvResultCode CreateInfinite(const ZvGexaCurve* directrix, const point& D);

  const ZvGexaCurve* GetDirectrix() const { return m_directrix; }
  const point& GetDirection() const { return m_direction; }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The directrix transformed; D through the linear part, keeping its stretch.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null directrix gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceTabulatedCylinder; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // u 0 to 1, v vmin to vmax.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override;
  bool CanCorrectForNurbsParameterization() const override;
  // u through the directrix's correction at its relative parameter, v unchanged.
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  bool IsInfinite() const override { return m_vmin == m_vmax; }
  // Stores vmin and vmax; u is always [0, 1].
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // Widens v so that the extrusion of the directrix reaches past every corner of the box: each
  // corner's height along D, widened by the directrix box's diagonal over |D| on both sides. The
  // stored range takes part.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // The directrix's exact NURBS over the part [umin, umax] of its relative range, extruded from
  // vmin to vmax; knots on [umin, umax] x [vmin, vmax].
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // Knots on [0, 1] x [vmin, vmax]; 2326 while unbounded.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  ZvResultCode Extrude(stacks* stack, curve* directrix, double umin, double umax, double vmin,
                       double vmax, surface*& record) const;

  ZvGexaCurve* m_directrix;
  point m_direction;
  double m_vmin;
  double m_vmax;
};

class ZvGexaExtrudedLineSurface : public ZvGexaSurface {
 public:
  ZvGexaExtrudedLineSurface();

  // Stores the values unchanged; always 1000.
  ZvResultCode Create(const point& P, const point& L, const point& E, double umin, double umax,
                      double vmin, double vmax, double s);

  const point& GetOrigin() const { return m_origin; }
  const point& GetLineDirection() const { return m_line; }
  const point& GetExtrusionDirection() const { return m_extrusion; }
  double GetScale() const { return m_scale; }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // P moved; L and E turned and normalised, s multiplied by L's stretch.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Nothing is stored unless every field was read.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceExtrudedLine; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override { return true; }
  bool IsInfinite() const override { return m_umin == m_umax || m_vmin == m_vmax; }
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The rectangle of the box's corners projected onto the strip's plane along L x E. Parallel
  // directions, a zero scale or an extrusion direction along L give a code with nothing changed.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // The exact bilinear patch over the rectangle; a rectangle that is empty or reversed in either
  // direction gives 1001.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // The stored rectangle; 2326 while unbounded.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  point m_origin;
  point m_line;
  point m_extrusion;
  double m_umin;
  double m_umax;
  double m_vmin;
  double m_vmax;
  double m_scale;
};
