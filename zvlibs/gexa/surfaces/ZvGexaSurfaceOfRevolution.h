// Surfaces that turn a generating curve about an axis through A along D (kept as a unit vector,
// whatever length it is given at): the surface of revolution (minor type 7) turns any curve, the
// revolved line surface (minor type 23) the straight line Q + u L, which may be unbounded. u runs
// along the generating curve, v is the turning angle in radians, right-handed about D. Their
// NURBS forms come from the library's surface of revolution, whose angles are degrees.
//
// Angle snapping: a pair whose start lies within 1e-8 of 0 and whose end within 1e-8 of 2 pi is
// stored as exactly 0 and 2 pi.
//
// Closing a near-full turn (the whole form of MakeNurbs): a span above 180 degrees whose missing
// arc, measured at the generating curve's middle point, is shorter than the tolerance becomes a
// full turn in the NURBS form.
//
// Records:
//   "ZvGexaSurfaceOfRevolution": A, D (point lines), the generatrix's object record, then
//   "start end".
//   "ZvGexaRevolvedLineSurface": A, D, Q, L (point lines), then "start end umin umax".
#pragma once
#include "ZvCommon.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"

class ZvNurbsCircleParameterizationCorrector;

class ZvGexaSurfaceOfRevolution : public ZvGexaSurface {
 public:
  ZvGexaSurfaceOfRevolution();
  ~ZvGexaSurfaceOfRevolution() override;
  ZvGexaSurfaceOfRevolution(const ZvGexaSurfaceOfRevolution&) = delete;
  ZvGexaSurfaceOfRevolution& operator=(const ZvGexaSurfaceOfRevolution&) = delete;

  // Stores A, D normalised, a copy of the generatrix (the caller keeps its own) and the snapped
  // angles. A direction that is not finite or has no length, or an angle that is not finite,
  // gives 1001 with nothing changed; a null generatrix or a failing copy is returned with A and
  // D already stored.
  ZvResultCode Create(const point& A, const point& D, const ZvGexaCurve* generatrix, double start,
                      double end);
  // The axis from the axis curve's start point towards its end point, as the form above.
  ZvResultCode Create(const ZvGexaCurve* axis, const ZvGexaCurve* generatrix, double start,
                      double end);
  // Stores the snapped angles; the parameter correction follows them. Angles that are not finite
  // give 1001 with nothing changed.
  ZvResultCode SetAnglesRadians(double start, double end);

  const point& GetAxisPoint() const { return m_axisPoint; }
  const point& GetAxisDirection() const { return m_axisDirection; }
  const ZvGexaCurve* GetGeneratrix() const { return m_generatrix; }
  double GetStartAngle() const { return m_start; }
  double GetEndAngle() const { return m_end; }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // A moved by the matrix, D turned and normalised, the generatrix transformed.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // A null generatrix gives 1001.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceOfRevolution; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // u: the generatrix's range; v: the angles.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override;
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override;
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override;
  // u through the generatrix's correction, v onto the NURBS form's angle in degrees (through
  // the arc's sectors). 1001 when the angles give no sectors.
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  // The generatrix's exact NURBS over [umin, umax] turned from vmin to vmax; never closed.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  void CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const override;

 private:
  ZvResultCode Revolve(stacks* stack, double tol, bool whole, double umin, double umax,
                       double start, double end, surface*& record) const;

  point m_axisPoint;
  point m_axisDirection;
  ZvGexaCurve* m_generatrix;
  double m_start;
  double m_end;
  // Made on the first correction for the stored angles.
  mutable ZvNurbsCircleParameterizationCorrector* m_corrector;
};

class ZvGexaRevolvedLineSurface : public ZvGexaSurface {
 public:
  ZvGexaRevolvedLineSurface();

  // Stores the points (D normalised) and the line range, then SetAnglesRadians, whose refusal
  // is returned with the rest already stored. A direction D that is not finite or has no length,
  // or an angle that is not finite, gives 1001 with nothing changed.
  ZvResultCode Create(const point& A, const point& D, const point& Q, const point& L, double start,
                      double end, double umin, double umax);
  // 1001 for angles that are not finite, and when end - start exceeds 6 pi (by more than 1e-12 times the larger of 1 and the
  // angles, which a record's digits may add); otherwise the snapped angles are stored.
  ZvResultCode SetAnglesRadians(double start, double end);

  const point& GetAxisPoint() const { return m_axisPoint; }
  const point& GetAxisDirection() const { return m_axisDirection; }
  const point& GetLinePoint() const { return m_linePoint; }
  const point& GetLineDirection() const { return m_lineDirection; }
  double GetStartAngle() const { return m_start; }
  double GetEndAngle() const { return m_end; }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // A and Q moved, D turned and normalised, L turned with its length.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceRevolvedLine; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  // u: the line range, 0 to 1 while unbounded; v: the angles.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool CanEvaluate() const override { return true; }
  ZvResultCode Evaluate(double u, double v, point& p) const override;
  bool CanEvaluateDeriv() const override { return true; }
  ZvResultCode EvaluateDeriv(double u, double v, point& su, point& sv,
                             point& suv) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  bool CanCorrectForNurbsParameterization() const override { return false; }
  // Always 1001.
  ZvResultCode CorrectForNurbsParameterization(double u, double v, double& nu,
                                               double& nv) const override;
  bool IsInfinite() const override { return m_umin == m_umax; }
  // Stores the line range and the angles as given.
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // The line range between the heights along the axis of the box's corners. A line
  // perpendicular to the axis reaches no height: 1001, the surface stays as it was.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // The line from Q + umin L to Q + umax L (NURBS u over [0, 1]) turned from vmin to vmax.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  // 2326 while unbounded.
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // The same form, measured against the surface on a grid of 33 x 33 of its parameters: the
  // form runs along the line in proportion and about the axis in the sectors of its arcs.
  ZvResultCode MakeMeasuredNurbs(stacks* stack, double tol, surface*& record,
                                 double& deviation) const override;

 private:
  ZvResultCode Revolve(stacks* stack, double tol, bool whole, double umin, double umax,
                       double start, double end, surface*& record) const;

  point m_axisPoint;
  point m_axisDirection;
  point m_linePoint;
  point m_lineDirection;
  double m_umin;
  double m_umax;
  double m_start;
  double m_end;
};
