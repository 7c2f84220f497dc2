// What the elliptic cylinder and the cone share: their fields and the operations that do not
// depend on the semi-angle, their point and derivatives, the arcs of their sections and their
// NURBS form ruled between two section arcs.
//
// Both are P(u, v) = origin + (r1 + h t) cos u X + (r2 + h t) sin u Y + h Z with u in degrees
// over [0, 360], h = v scale and t the tangent of the semi-angle (0 for the cylinder): a frame
// whose z axis is the axis, radii r1 along x and r2 along y at height 0, a v range along the
// axis and a v scale. Infinite exactly while vmin and vmax are both 0 (a negative zero counts as
// 0). Their NURBS forms do not keep the parameters.
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaSurface.h"

struct ZvAxialShape {
  const ZvCoordinateSystem* frame;
  double r1;     // radius along x at h = 0
  double r2;     // radius along y at h = 0
  double slope;  // growth of both radii per unit of height
  double scale;  // height per v unit
};

void ZvAxialEvaluate(const ZvAxialShape& shape, double u, double v, point& p);
void ZvAxialEvaluateDeriv(const ZvAxialShape& shape, double u, double v, point& su, point& sv,
                          point& suv);

// The arc of the frame's section at height h from a0 to a1 degrees with radius ra along x and
// rb along y, as a new curve from the stack. A negative ra builds the same points from the other
// side; a radius within 1e-10 of 0 collapses every pole onto the centre (weights kept); a full
// ellipse gets its last pole equal to the first.
ZvResultCode MakeFrameArc(stacks* stack, const ZvCoordinateSystem& frame, double a0, double a1,
                          double h, double ra, double rb, curve*& arc);

// The NURBS form over [umin, umax] x [vmin, vmax] (u in degrees): the surface ruled between the
// section arcs at vmin and vmax, checked against the shape in local coordinates (with local y
// multiplied by yScale, which makes the sections circular) and at its corners against the
// surface's own Evaluate within (|origin| + r1 + cornerSlack) x 1e-8. A failed check is 2329,
// the record handed out all the same.
ZvResultCode ZvMakeAxialNurbs(const ZvGexaSurface& gexa, const ZvAxialShape& shape,
                              double yScale, double cornerSlack, stacks* stack, double umin,
                              double umax, double vmin, double vmax, surface*& record);

class ZvGexaAxialSurface : public ZvGexaSurface {
 public:
  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  double GetRadius() const { return m_r1; }
  double GetMinorRadius() const { return m_r2; }
  double GetVScale() const { return m_scale; }
  // |r1 - r2| < 1e-12.
  bool IsCircular() const;

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeNurbs;

  // 0, 360, vmin, vmax.
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  bool IsInfinite() const override { return m_vmin == 0 && m_vmax == 0; }
  // u is ignored; each end of v within 1e-12 of 0 becomes 0.
  ZvResultCode BoundInfinite(double umin, double umax, double vmin, double vmax) override;
  // 2326 while infinite, else the form over the whole rectangle (the rectangle form).
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 protected:
  // The standard frame, radii 0, infinite, scale 1.
  ZvGexaAxialSurface();
  void SetAxial(const ZvCoordinateSystem& frame, double r1, double r2, double vmin, double vmax,
                double scale);
  // Moves the frame; r1, r2 and the scale follow the axes' scale factors, the third of which
  // (negative for a mirror) is given back.
  ZvResultCode TransformAxial(const rmatrix* matrix, double& s3);
  ZvAxialShape Shape(double slope) const { return {&m_frame, m_r1, m_r2, slope, m_scale}; }
  // The point's local coordinates and its v (local z / scale).
  ZvResultCode Local(const point& p, double& x, double& y, double& v) const;

  ZvCoordinateSystem m_frame;
  double m_r1;
  double m_r2;
  double m_vmin;
  double m_vmax;
  double m_scale;
};
