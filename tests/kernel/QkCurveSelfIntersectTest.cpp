// The self-intersections of long curves: a UV figure eight and a UV circle written as polylines
// and cubic splines of up to thousands of spans (as loops dropped from a file's edges come) are
// searched whole, not refused for their length.
#include <cmath>
#include <memory>

#include "KernelTestSupport.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"

namespace {

class QkCurveSelfIntersectTest : public PooledKernelTest {
 protected:
  // A spline of the degree through (or, for degree 3, controlled by) n + 1 points of the closed
  // UV curve f over [0, 2 pi], uniform knots over [0, 2 pi].
  template <class F>
  QkBSplineCurve* Spline(uint32_t degree, uint32_t spans, F f) {
    QkTA<QkVector3d> points;
    const uint32_t count = spans + degree;
    for (uint32_t k = 0; k < count; ++k) points.Add(f(2 * kPi * k / (count - 1)));
    QkTA<double> knots;
    QkTA<uint32_t> mults;
    for (uint32_t k = 0; k <= spans; ++k) {
      knots.Add(2 * kPi * k / spans);
      mults.Add(k == 0 || k == spans ? degree + 1 : 1);
    }
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, 2, degree, points, 0, mults, knots, 0,
                                              nullptr, nullptr, c),
              1000);
    return c;
  }
};

TEST_F(QkCurveSelfIntersectTest, LongCurvesAreSearchedWhole) {
  const auto eight = [](double t) { return QkVector3d(std::sin(t), std::sin(t) * std::cos(t), 0); };
  const auto circle = [](double t) { return QkVector3d(std::cos(t), std::sin(t), 0); };
  struct Case {
    const char* name;
    bool isEight;
    uint32_t degree, spans;
    uint32_t crossings;
  };
  const Case cases[] = {
      {"eight, 100 straight spans", true, 1, 100, 1},
      {"eight, 1000 straight spans", true, 1, 1000, 1},
      {"eight, 3000 straight spans", true, 1, 3000, 1},
      {"eight, 2000 cubic spans", true, 3, 2000, 1},
      {"circle, 3000 straight spans", false, 1, 3000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QkBSplineCurve> curve(c.isEight ? Spline(c.degree, c.spans, eight)
                                                    : Spline(c.degree, c.spans, circle));
    ASSERT_TRUE(curve);
    QkSolutionArray solutions;
    ASSERT_EQ(curve->GlobalCurveSelfIntersect(curve->GetNaturalInterval(), 1e-7, solutions), 1000)
        << DescribeTrace();
    ASSERT_EQ(solutions.GetSize(), c.crossings);
    if (c.crossings == 1) {
      // Near the origin, half the curve apart.
      const QkSolutionEnd& e = solutions.GetDataArray()[0].m_ends[0];
      EXPECT_NEAR(std::fabs(e[1] - e[0]), kPi, 0.05);
      QkVector3d p;
      ASSERT_EQ(curve->EvaluatePoint(e[0], p), 1000);
      EXPECT_LT(p.Length(), 0.01);
    }
  }
}

}  // namespace
