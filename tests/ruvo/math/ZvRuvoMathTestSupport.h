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

// The plane z = 0 over [-10, 10]^2 and, against it, the plane y = 1 whose x runs over [-2, 2]
// (common line y = 1, z = 0 for x in [-2, 2]) or the sphere of radius 2 about the origin
// (common circle of radius 2 in z = 0).
class ChartSurfacesTest : public zvruvotest::RuvoTest {
 protected:
  void SetUp() override {
    RuvoTest::SetUp();
    floor.reset(MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)));
    wall.reset(new (context) QkPlane(QkVector3d(0, 1, 0), QkVector3d(1, 0, 0),
                                     QkVector3d(0, 0, 1), QkVector2d(1, 1),
                                     QkExtent2d(QkVector2d(-2, -2), QkVector2d(2, 2))));
    ball.reset(MakeSphere(context, QkVector3d(0, 0, 0), 2.0));
  }
  void TearDown() override {
    floor.reset();
    wall.reset();
    ball.reset();
    RuvoTest::TearDown();
  }
  // The point of the common circle of floor and ball at the angle.
  static QkVector3d OnCircle(double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    return QkVector3d(2 * std::cos(a), 2 * std::sin(a), 0);
  }
  Owned<QkSurface> floor, wall, ball;
};

}  // namespace zvmathtest
