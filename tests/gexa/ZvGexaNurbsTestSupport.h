// Helpers of the Gexa tests that work with the NURBS library's records: points, matrices on a
// work stack, and comparisons.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ZvCoordinateSystem.h"
#include "ZvGexaStack.h"

namespace zvgexatest {

inline point P(double x, double y, double z) { return ZvMakePoint(x, y, z); }

inline ::testing::AssertionResult Near(const point& a, const point& b, double tol = 1e-12) {
  if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// A translation by (x, y, z) on the stack.
inline rmatrix* Translation(stacks* stack, double x, double y, double z) {
  rmatrix* m = nullptr;
  EXPECT_EQ(MakeRawTransform(stack, m), ZV_OK);
  const point from = P(0, 0, 0);
  const point to = P(x, y, z);
  EXPECT_EQ(G_tratrl(&from, &to, m, stack), 0);
  return m;
}

// A rotation by `degrees` about the z axis through the origin.
inline rmatrix* RotationZ(stacks* stack, double degrees) {
  rmatrix* m = nullptr;
  EXPECT_EQ(MakeRawTransform(stack, m), ZV_OK);
  const point at = P(0, 0, 0);
  const point axis = P(0, 0, 1);
  EXPECT_EQ(G_tragnr(&at, &axis, degrees, m, stack), 0);
  return m;
}

// A 4 x 4 matrix of the given rows on the stack.
inline rmatrix* Matrix(stacks* stack, const double (&rows)[4][4]) {
  rmatrix* m = nullptr;
  EXPECT_EQ(MakeRawTransform(stack, m), ZV_OK);
  EXPECT_EQ(M_getrma(m, 3, 3, 0, 4, stack), 0);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m->rows[i][j] = rows[i][j];
  return m;
}

inline bool SameElements(const rmatrix& a, const rmatrix& b) {
  if (a.nr != b.nr || a.nc != b.nc || !a.rows || !b.rows) return false;
  for (int i = 0; i <= a.nr; ++i)
    for (int j = 0; j <= a.nc; ++j)
      if (a.rows[i][j] != b.rows[i][j]) return false;
  return true;
}

}  // namespace zvgexatest
