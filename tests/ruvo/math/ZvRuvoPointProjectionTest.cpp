// Points dropped onto kernel surfaces and curves, and the frame of a sweep path.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoPointProjection.h"
#include "qk/QkOffsetSurface.h"

namespace {

using namespace zvmathtest;
using zvruvotest::RuvoTest;
using zvruvotest::TraceHas;

using ZvRuvoPointProjectionTest = RuvoTest;

struct Foot {
  const char* name;
  QkSurface* surface;
  QkVector3d point;
  QkVector3d expected;
};

// Each row's expected foot comes from a closed form: for example the sphere row's point (5, 4, 1)
// is 5 from the centre (1, 1, 1), so its foot is the centre plus 3/5 of (4, 3, 0), which is (3.4,
// 2.8, 1) at distance 2.
TEST_F(ZvRuvoPointProjectionTest, FeetLieWhereTheClosedFormsPutThem) {
  const QkVector3d ex(1, 0, 0), ey(0, 1, 0);
  Owned<QkSurface> plane(MakePlane(context, QkVector3d(1, 2, 3), ex, ey));
  // The cylinder row's expected foot treats this cylinder as having radius 2 about the z axis.
  Owned<QkSurface> cylinder(new (context) QkCylinder(QkVector3d(0, 0, 0), ex, ey, 2.0, 0, 0));
  Owned<QkSurface> sphere(MakeSphere(context, QkVector3d(1, 1, 1), 3.0));
  Owned<QkSurface> torus(new (context) QkTorus(QkVector3d(0, 0, 0), ex, ey,
                                               QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)),
                                               5.0, 1.0, 0));
  const QkVector3d q(4, 3, 0.5);
  // rho is 5, so the cylinder's foot for q is (1.6, 1.2, 0.5) at distance 3; the z coordinate
  // carries over unchanged.
  const double rho = std::hypot(4.0, 3.0);
  const Foot feet[] = {
      {"plane", plane.get(), QkVector3d(2, -1, 7), QkVector3d(2, -1, 3)},
      {"cylinder", cylinder.get(), q, QkVector3d(4 / rho * 2, 3 / rho * 2, 0.5)},
      {"sphere", sphere.get(), QkVector3d(5, 4, 1),
       QkVector3d(1, 1, 1) + QkVector3d(4, 3, 0) * (3.0 / 5.0)},
      // The torus's foot lies on the tube circle's closest point in the meridian plane.
      {"torus", torus.get(), QkVector3d(8, 0, 2),
       QkVector3d(5, 0, 0) + QkVector3d(3, 0, 2) * (1.0 / std::sqrt(13.0))},
  };
  for (const Foot& f : feet) {
    SCOPED_TRACE(f.name);
    QkVector3d dropped;
    QkVector2d uv;
    double distance = -1;
    // DropPoint fills the foot, its surface parameters and the distance. The plane row drops (2,
    // -1, 7) onto z = 3, which gives (2, -1, 3) at distance 4.
    ASSERT_EQ(DropPoint(f.surface, f.point, 1e-10, dropped, uv, distance), 1000);
    ExpectNear(dropped, f.expected, 1e-9);
    EXPECT_NEAR(distance, Distance(f.point, f.expected), 1e-9);
    QkVector3d back;
    // Evaluating the returned uv must give the foot again. The tolerance is tighter than for the
    // closed form because no solver error is involved.
    ASSERT_EQ(f.surface->EvaluatePoint(uv, back), 1000);
    ExpectNear(back, dropped, 1e-12);

    // The first ZvDropPoint form gives the same parameters with a third coordinate 0, the
    // third form also the distance.
    bool found = false;
    // The 9s are seeded so that a third coordinate of exactly 0 shows it was written, not left
    // over.
    QkVector3d uv3(9, 9, 9);
    double d3 = -1;
    ASSERT_EQ(ZvDropPoint(f.surface, f.point, 1e-10, found, uv3, d3), 1000);
    EXPECT_TRUE(found);
    EXPECT_EQ(uv3.z, 0.0);
    EXPECT_NEAR(d3, distance, 1e-9);

    // A point on the surface is its own foot.
    ASSERT_EQ(DropPoint(f.surface, dropped, 1e-10, back, uv, distance), 1000);
    // The previous call's foot is dropped again, so the solver must find a distance of nearly
    // zero.
    EXPECT_LE(distance, 1e-12);
  }
}

// The unbounded foot of (0, 3, 1) is uv (0, 3), which lies outside u in [2, 4]. The best point
// inside clamps u to 2 and keeps v = 3, at distance sqrt(2^2 + 1^2) = sqrt(5).
TEST_F(ZvRuvoPointProjectionTest, ABoxThatExcludesTheNearestPointGivesTheBestInsideIt) {
  Owned<QkSurface> plane(MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                   QkVector3d(0, 1, 0)));
  const QkExtent2d box(QkVector2d(2, 2), QkVector2d(4, 5));
  QkVector3d dropped;
  QkVector2d uv;
  double distance = 0;
  ASSERT_EQ(DropPoint(plane.get(), box, QkVector3d(0, 3, 1), 1e-10, dropped, uv, distance), 1000);
  EXPECT_NEAR(uv.x, 2.0, 1e-9);
  EXPECT_NEAR(uv.y, 3.0, 1e-9);
  ExpectNear(dropped, QkVector3d(2, 3, 0), 1e-9);
  EXPECT_NEAR(distance, std::sqrt(5.0), 1e-9);
}

// The offset of 0.5 over a sphere of radius 2 has radius 2.5, so (0, 6, 0) lies 3.5 away. The
// parameters are those of the base, and evaluating them on the base gives (0, 2, 0).
TEST_F(ZvRuvoPointProjectionTest, AnOffsetSurfaceAnswersThroughItsBase) {
  QkSphere* base = MakeSphere(context, QkVector3d(0, 0, 0), 2.0);
  Owned<QkOffsetSurface> offset(new (context) QkOffsetSurface(0.5, base, 1));
  const QkVector3d p(0, 6, 0);
  bool found = false;
  QkVector3d uv;
  double distance = -1;
  ASSERT_EQ(ZvDropPoint(offset.get(), p, 1e-10, found, uv, distance), 1000);
  ASSERT_TRUE(found);
  EXPECT_EQ(uv.z, 0.0);
  EXPECT_NEAR(distance, 3.5, 1e-9);
  QkVector3d onBase;
  ASSERT_EQ(base->EvaluatePoint(QkVector2d(uv.x, uv.y), onBase), 1000);
  ExpectNear(onBase, QkVector3d(0, 2, 0), 1e-9);
  // The second form answers the same parameters.
  QkVector3d again;
  ASSERT_EQ(ZvDropPoint(offset.get(), p, 1e-10, again), 1000);
  ExpectNear(again, uv, 1e-12);
}

// A plane whose solver finds nothing: ZvDropPoint's miss, and DropPoint's failure.
class SolutionlessPlane : public QkPlane {
 public:
  using QkPlane::QkPlane;
  // Clearing the solutions and returning success gives a solve that succeeds with zero answers.
  // That is the miss the test needs, as opposed to a failing call.
  int32_t GlobalPointSolve(const QkExtent2d&, int32_t, const QkVector3d&, double, const double*,
                           int32_t, QkSolutionArray& solutions) const override {
    solutions.ReSet();
    return 1000;
  }
};

TEST_F(ZvRuvoPointProjectionTest, AMissIsNotFoundInTheFirstFormAndAFailureInTheOthers) {
  Owned<QkSurface> plane(new (context) SolutionlessPlane(
      QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
      QkExtent2d(QkVector2d(-1, -1), QkVector2d(1, 1))));
  bool found = true;
  QkVector3d uv(7, 7, 7);
  double distance = 42;
  // The outputs are seeded with sentinels (found true, distance 42) so the test can see which ones
  // a miss writes.
  ASSERT_EQ(ZvDropPoint(plane.get(), QkVector3d(0, 0, 1), 1e-9, found, uv, distance), 1000);
  EXPECT_FALSE(found);
  EXPECT_EQ(distance, 42) << "the distance is left untouched on a miss";
  // On the same miss the second form and DropPoint report 1001, and the failure is recorded in the
  // trace under "ZvRuvoMath".
  EXPECT_EQ(ZvDropPoint(plane.get(), QkVector3d(0, 0, 1), 1e-9, uv), 1001);
  QkVector3d dropped;
  QkVector2d uv2;
  EXPECT_EQ(DropPoint(plane.get(), QkVector3d(0, 0, 1), 1e-9, dropped, uv2, distance), 1001);
  EXPECT_TRUE(TraceHas(1001, "ZvRuvoMath"));
}

// A straight curve whose own drop finds nothing, and optionally whose global solve finds
// nothing either.
class BlindCurve : public QkBSplineCurve {
 public:
  BlindCurve(const QkBSplineCurve& line, bool solveFindsNothing)
      : QkBSplineCurve(line), m_solveFindsNothing(solveFindsNothing) {}
  // found is cleared on every call, so GetParameterValue has to fall back on GlobalPointSolve.
  int32_t DropPoint(const QkExtent1d&, const QkVector3d&, const QkVector3d*, double, const double*,
                    int& found, double&, double&) const override {
    found = 0;
    return 1000;
  }
  int32_t GlobalPointSolve(const QkExtent1d& interval, int32_t operation, const QkVector3d& point,
                           double tolerance, const double* bound, const QkVector3d* direction,
                           int32_t requested, QkSolutionArray& solutions) const override {
    // With the flag set, the fallback also comes back empty, leaving no way to a parameter.
    if (m_solveFindsNothing) {
      solutions.ReSet();
      return 1000;
    }
    return QkBSplineCurve::GlobalPointSolve(interval, operation, point, tolerance, bound,
                                            direction, requested, solutions);
  }

 private:
  bool m_solveFindsNothing;
};

// The plain segment from (0, 0, 0) to (4, 0, 0) maps x to t = x / 4 in this test, so (1, 2, 0)
// gives t = 0.25 at distance 2.
TEST_F(ZvRuvoPointProjectionTest, ACurveWhoseDropFindsNothingAnswersThroughItsGlobalSolve) {
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(4, 0, 0),
                                              line, 0),
            1000);
  Owned<QkBSplineCurve> owned(line);
  double t = -1, distance = -1;
  QkVector3d onCurve;
  ASSERT_EQ(GetParameterValue(line, QkVector3d(1, 2, 0), 1e-10, t, onCurve, distance), 1000);
  EXPECT_NEAR(t, 0.25, 1e-12);
  EXPECT_NEAR(distance, 2.0, 1e-12);

  // The drop finds nothing here, but the inherited global solve still puts (3, -1, 0) at t = 0.75
  // with foot (3, 0, 0) and distance 1.
  BlindCurve falls(*line, false);
  ASSERT_EQ(GetParameterValue(&falls, QkVector3d(3, -1, 0), 1e-10, t, onCurve, distance), 1000);
  EXPECT_NEAR(t, 0.75, 1e-9);
  ExpectNear(onCurve, QkVector3d(3, 0, 0), 1e-9);
  EXPECT_NEAR(distance, 1.0, 1e-9);

  BlindCurve empty(*line, true);
  // Both searches are empty, so the call fails with 1001.
  EXPECT_EQ(GetParameterValue(&empty, QkVector3d(3, -1, 0), 1e-10, t, onCurve, distance), 1001);
}

// A curve whose own drop answers a fixed parameter.
class FixedDropCurve : public QkBSplineCurve {
 public:
  FixedDropCurve(const QkBSplineCurve& curve, double t) : QkBSplineCurve(curve), m_t(t) {}
  int32_t DropPoint(const QkExtent1d&, const QkVector3d&, const QkVector3d*, double, const double*,
                    int& found, double& t, double& distance) const override {
    found = 1;
    t = m_t;
    // The distance of 123 is deliberately wrong so the test can show the caller recomputes it.
    distance = 123.0;
    return 1000;
  }

 private:
  double m_t;
};

TEST_F(ZvRuvoPointProjectionTest, AParameterNearAKnotIsSnappedOntoIt) {
  // Two segments joined at parameter 1.
  QkBSplineCurve* a = nullptr;
  QkBSplineCurve* b = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                              a, 0),
            1000);
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(1, 0, 0), QkVector3d(1, 1, 0),
                                              b, 0),
            1000);
  // first and second own both segments. The joins below only change a, and each case curve is a
  // copy of it.
  Owned<QkBSplineCurve> first(a), second(b);
  ASSERT_EQ(a->JoinWith(1, b, 1, 0), 1000);
  struct Case {
    double dropped;
    double expected;
  };
  // Offsets of 1e-11 lie within the tolerance 1e-10 of the knot at 1 and are snapped to it
  // exactly. The value 1.25 is 0.25 from the knot and is kept.
  for (const Case& c : {Case{1.0 + 1e-11, 1.0}, Case{1.0 - 1e-11, 1.0}, Case{1.25, 1.25}}) {
    FixedDropCurve curve(*a, c.dropped);
    double t = -1, distance = -1;
    QkVector3d onCurve;
    ASSERT_EQ(GetParameterValue(&curve, QkVector3d(2, 0, 0), 1e-10, t, onCurve, distance), 1000);
    EXPECT_EQ(t, c.expected);
    // The distance is measured again at the snapped parameter, never the drop's own.
    EXPECT_NEAR(distance, Distance(onCurve, QkVector3d(2, 0, 0)), 1e-15);
  }
}

// A path that notes the side flag of its evaluations.
class SidePath : public QkBSplineCurve {
 public:
  explicit SidePath(const QkBSplineCurve& line) : QkBSplineCurve(line) {}
  // The side flag is recorded before the base evaluation, so the entries in sides follow the order
  // of the calls.
  int32_t Evaluate(double t, uint32_t derivatives, int side, QkVector3d* values) const override {
    sides.push_back(side);
    return QkBSplineCurve::Evaluate(t, derivatives, side, values);
  }
  // The list is mutable because Evaluate is const.
  mutable std::vector<int> sides;
};

// The path runs from (0, 0, 0) to (0, 0, 2), so its point at t is (0, 0, 2t) and its tangent is
// (0, 0, 1). The orientation curve is the fixed point (0, 3, 0), whose direction is (0, 1, 0).
TEST_F(ZvRuvoPointProjectionTest, TheSweepFrameFollowsThePathAndTheSideFlagTurnsAtTheMiddle) {
  QkBSplineCurve* line = nullptr;
  QkBSplineCurve* up = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(0, 0, 2),
                                              line, 0),
            1000);
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 3, 0), QkVector3d(0, 3, 0),
                                              up, 0),
            1000);
  Owned<QkBSplineCurve> l(line), u(up);
  SidePath path(*line);
  QkAxis2Placement frame;
  for (double t : {0.25, 0.5, 0.75}) {
    ASSERT_EQ(MakeFrameAtParameter(&path, up, t, frame), 1000);
    QkVector3d origin, x, y;
    ASSERT_EQ(frame.GetCanonical(origin, x, y), 1000);
    ExpectNear(origin, QkVector3d(0, 0, 2 * t), 1e-12);
    ExpectNear(x, QkVector3d(0, 0, 1), 1e-12);
    ExpectNear(y, QkVector3d(1, 0, 0), 1e-12);  // (0, 1, 0) x (0, 0, 1)
  }
  // Each of the three parameters evaluates the path once: 0.25 uses side 1, while 0.5 and 0.75 use
  // side 0.
  ASSERT_EQ(path.sides.size(), 3u);
  EXPECT_EQ(path.sides[0], 1);
  EXPECT_EQ(path.sides[1], 0) << "the exact middle evaluates with the side flag false";
  EXPECT_EQ(path.sides[2], 0);

  // An orientation along the tangent has no frame.
  QkBSplineCurve* along = nullptr;
  // The orientation (0, 0, 1) is parallel to the tangent, so no perpendicular axis exists and any
  // code but 1000 passes.
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 1), QkVector3d(0, 0, 1),
                                              along, 0),
            1000);
  Owned<QkBSplineCurve> a(along);
  EXPECT_NE(MakeFrameAtParameter(line, along, 0.5, frame), 1000);
}

}  // namespace
