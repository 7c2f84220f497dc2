// Helpers of the projection and intersection tests: kernel surfaces owned by the test, vectors
// from lists, and the distance checks.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ZvStdVector.h"
#include "qk/QkCurve.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkVector3d.h"
#include "ZvRuvoTestSupport.h"

namespace zvmathtest {

using zvruvotest::Distance;

inline QkAxis2Placement Placement(const QkVector3d& origin, const QkVector3d& x,
                                  const QkVector3d& y) {
  QkAxis2Placement p;
  EXPECT_EQ(p.SetCanonical(origin, x, y), 1000);
  return p;
}

// The plane through the origin point with axes x and y over [-10, 10]^2.
inline QkPlane* MakePlane(const QkContext& context, const QkVector3d& origin, const QkVector3d& x,
                          const QkVector3d& y, double half = 10.0) {
  return new (context) QkPlane(origin, x, y, QkVector2d(1, 1),
                               QkExtent2d(QkVector2d(-half, -half), QkVector2d(half, half)));
}

inline QkSphere* MakeSphere(const QkContext& context, const QkVector3d& centre, double r) {
  return new (context) QkSphere(Placement(centre, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), r,
                                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
}

inline ZvStdVector<QkVector3d> Vector(const std::vector<QkVector3d>& points) {
  ZvStdVector<QkVector3d> v;
  for (const QkVector3d& p : points) v.push_back(p);
  EXPECT_EQ(v.IsOkay(), 1000);
  return v;
}

inline void ExpectNear(const QkVector3d& a, const QkVector3d& b, double tolerance) {
  EXPECT_LE(Distance(a, b), tolerance) << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

// Deletes a kernel object through its virtual destructor.
struct KernelDelete {
  template <class T>
  void operator()(T* p) const {
    delete p;
  }
};
template <class T>
using Owned = std::unique_ptr<T, KernelDelete>;

}  // namespace zvmathtest
