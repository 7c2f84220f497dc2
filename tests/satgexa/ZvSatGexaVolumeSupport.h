// The volume that a closed face surface encloses, measured from its NURBS form alone, and the
// closed-form volumes of tori, apples and lemons to compare it with.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ZvGexaNurbs.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"

namespace satgexatest {

// The distinct knot values of a knot vector inside [low, high].
inline std::vector<double> Breaks(const double* knots, int32_t last, double low, double high) {
  std::vector<double> breaks;
  for (int32_t k = 0; k <= last; ++k)
    if (knots[k] >= low && knots[k] <= high && (breaks.empty() || knots[k] > breaks.back()))
      breaks.push_back(knots[k]);
  return breaks;
}

// The volume that a closed surface encloses, from its NURBS form alone: by the divergence
// theorem one third of the flux of the position through the surface, integrated with 8 Gauss
// points per knot span each way. Positive when the normals Su x Sv point out of the volume.
inline double EnclosedVolume(const ZvGexaSurface* s) {
  ZvGexaStack stack;
  surface* nurbs = nullptr;
  EXPECT_EQ(s->MakeNurbs(stack(), 1e-9, nurbs), ZV_OK);
  if (!nurbs) return NAN;
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(U_surpar(nurbs, &u0, &u1, &v0, &v1), 0);
  int32_t r = 0, t = 0;
  double* U = nullptr;
  double* V = nullptr;
  EXPECT_EQ(U_surknt(nurbs, &r, &t, &U, &V), 0);
  const std::vector<double> us = Breaks(U, r, u0, u1), vs = Breaks(V, t, v0, v1);
  static const double kX[8] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                               -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                               0.7966664774136267,  0.9602898564975363};
  static const double kW[8] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                               0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                               0.2223810344533745, 0.1012285362903763};
  double flux = 0;
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j) {
      const double hu = (us[i + 1] - us[i]) / 2, hv = (vs[j + 1] - vs[j]) / 2;
      for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b) {
          point rows[2][2];
          point* d[2] = {rows[0], rows[1]};
          EXPECT_EQ(N_surder(nurbs, us[i] + hu * (1 + kX[a]), vs[j] + hv * (1 + kX[b]), 2, 2, 0,
                             1, 1, d),
                    0);
          const point& p = rows[0][0];
          const point& su = rows[1][0];
          const point& sv = rows[0][1];
          const double nx = su.y * sv.z - su.z * sv.y, ny = su.z * sv.x - su.x * sv.z,
                       nz = su.x * sv.y - su.y * sv.x;
          flux += kW[a] * kW[b] * hu * hv * (p.x * nx + p.y * ny + p.z * nz);
        }
    }
  return flux / 3;
}

// The volume swept by the part x >= 0 of the disc of radius b about (c, 0) in the (x, z) plane
// turned about the z axis (Pappus over strips): a torus for c >= b, an apple for 0 < c < b, a
// lemon for -b < c < 0.
inline double TurnedDiscVolume(double c, double b) {
  const double h = std::sqrt(std::max(0.0, b * b - c * c));
  const double pi = std::acos(-1.0);
  if (c >= b) return 2 * pi * pi * c * b * b;
  return 2 * pi * (2.0 / 3.0 * h * h * h + c * (pi / 2 * b * b + c * h + b * b * std::asin(c / b)));
}

}  // namespace satgexatest
