// The map between angles on a circular arc and the parameters at which its exact rational NURBS
// arc reaches the same points. The arc is modelled as a chain of equal sectors (the sector rule
// of ZvArcSectorCount, as the NURBS library splits its arcs), each a rational quadratic Bezier
// segment of the unit circle with the middle weight cos(sector / 2); every sector is the
// reference sector turned about z, so the map works on the reference sector only.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"

class ZvNurbsCircleParameterizationCorrector : public ZvNewDelete {
 public:
  // The sectors of the arc from `start` to `end` (radians); an arc of more than a turn has the
  // sectors of its turns repeated, as its NURBS form has.
  ZvNurbsCircleParameterizationCorrector(double start, double end);

  // 1000 when the sectors could be built (a positive sector size, and no more sectors than an
  // arc's form is made of: kZvMostArcSectors), else 1001 (not reported).
  ZvResultCode IsOkay() const;
  double GetStartAngle() const { return m_start; }
  uint32_t GetNumberSectors() const { return m_sectors; }
  double GetSectorSize() const { return m_sectorSize; }

  // The sector that holds the angle and the angle's offset from that sector's start. An angle
  // less than 0.01 outside the arc is taken as its end; one further out gives 1020.
  ZvResultCode FindSectorAndParameter(double angle, uint32_t& sector, double& offset) const;
  // The Bezier parameter in [0, 1] at which the reference sector reaches the angle `offset`
  // (1001 when none lies within 1e-5 of it).
  ZvResultCode CorrectForNurbsParameterization(const double& offset, double& t) const;

 private:
  // The point of the reference sector at parameter t.
  void CalculatePoint(double t, point& p) const;
  // The parameters at which one coordinate of the reference sector, whose control values are
  // a, b and c, equals d.
  void FindTrialParameters(double a, double b, double c, double d, uint32_t& count, double& r1,
                           double& r2) const;
  // The parameter whose point lies nearest the target.
  ZvResultCode FindParameter(const point& target, double& t) const;

  double m_start;
  double m_end;
  uint32_t m_sectors;
  double m_sectorSize;  // 0 when the sectors could not be built
  point m_p0;
  point m_p1;
  point m_p2;
  double m_weight;
};

// The real roots of a·x² + b·x + c = 0: none, one (a double root, or a linear equation) or two.
void SolveQuadratic(double a, double b, double c, uint32_t& count, double& r1, double& r2);
