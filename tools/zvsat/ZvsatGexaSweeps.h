// zvsat gexa sample: the kinds that measure the points of their NURBS form by their own geometry,
// having no projection of their own: a pipe by the distance from its spine less the radius, an
// ortho surface by the distance from its point at the form's u and at the v that the form's v
// box maps onto its range.
#pragma once
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"

class ZvsatSweepMeasure {
 public:
  // Prepares the measure of `s` against its NURBS form `form`; other kinds do not apply.
  ZvResultCode Prepare(const ZvGexaSurface& s, const surface* form);
  bool Applies() const { return m_surface != nullptr; }
  // The distance of the form's point p at (u, v) from the surface.
  ZvResultCode Distance(double u, double v, const point& p, double& distance) const;

 private:
  const ZvGexaSurface* m_surface = nullptr;
  mutable ZvGexaStack m_stack;
  curve* m_spine = nullptr;
  double m_v0 = 0, m_v1 = 1;
};
