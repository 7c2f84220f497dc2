// Guarded math functions and the kernel's 2D and 3D vectors: values computed by hand.
#include <cmath>
#include <functional>

#include "KernelTestSupport.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/qkos_math.h"

namespace {

class QkVectorTest : public KernelTest {};


// Each case stores its call as a deferred function, so the trace check that follows in the loop
// sees only the report from that one call.
TEST_F(QkVectorTest, GuardedMathReportsAndClampsOutOfDomainArguments) {
  struct Case {
    const char* name;
    std::function<double()> call;
    double expected;
    bool reported;
  };
  // Out-of-domain arguments are clamped to the edge of the domain and reported: sqrt of -4 gives
  // 0, acos of 1.0000001 gives acos(1) = 0, acos of -1.5 gives acos(-1), and asin of 2 and -2
  // gives asin(1) and asin(-1). Arguments inside the domain, including -0 for sqrt, pass through
  // with no report.
  const Case cases[] = {
      {"sqrt 9", [] { return qkos_Sqrt(9.0); }, 3.0, false},
      {"sqrt -4", [] { return qkos_Sqrt(-4.0); }, 0.0, true},
      {"sqrt -0", [] { return qkos_Sqrt(-0.0); }, -0.0, false},
      {"acos 1.0000001", [] { return qkos_ACos(1.0000001); }, 0.0, true},
      {"acos 1", [] { return qkos_ACos(1.0); }, 0.0, false},
      {"acos -1", [] { return qkos_ACos(-1.0); }, kPi, false},
      {"acos -1.5", [] { return qkos_ACos(-1.5); }, std::acos(-1.0), true},
      {"acos 0.5", [] { return qkos_ACos(0.5); }, std::acos(0.5), false},
      {"asin 2", [] { return qkos_ASin(2.0); }, std::asin(1.0), true},
      {"asin -2", [] { return qkos_ASin(-2.0); }, std::asin(-1.0), true},
      {"asin 0.5", [] { return qkos_ASin(0.5); }, std::asin(0.5), false},
      {"abs -3", [] { return qkos_Abs(-3.0); }, 3.0, false},
      {"abs 2", [] { return qkos_Abs(2.0); }, 2.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double r = c.call();
    // EXPECT_EQ counts -0.0 and 0.0 as equal, so the sign bit is compared on the next line; only
    // that check proves the sqrt -0 case returns -0 unchanged.
    EXPECT_EQ(r, c.expected);
    EXPECT_EQ(std::signbit(r), std::signbit(c.expected));
    // The reported cases expect exactly one trace, with code 1001 from qkos_math.h tagged ERR.
    if (c.reported)
      ExpectTrace({{1001, "qkos_math.h", "ERR"}});
    else
      ExpectNoTrace();
  }
  // NaN is not treated as out of domain here: qkos_ACos returns NaN and leaves no trace.
  EXPECT_TRUE(std::isnan(qkos_ACos(NAN)));
  ExpectNoTrace();
}

TEST_F(QkVectorTest, UnitizeTable) {
  struct Case {
    QkVector3d in;
    int32_t rc;
    QkVector3d out;
  };
  // (3, 0, 4) has length 5, so it becomes (0.6, 0, 0.8). Vectors of length 1e-13 and 0 return 1007
  // instead and are left exactly as they were.
  const Case cases[] = {
      {{3, 0, 4}, 1000, {0.6, 0, 0.8}},
      {{0, 0, -2}, 1000, {0, 0, -1}},
      {{0, 1, 0}, 1000, {0, 1, 0}},
      {{1e-13, 0, 0}, 1007, {1e-13, 0, 0}},
      {{0, 0, 0}, 1007, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The input coordinates label each case in a failure message, because the loop runs the same
    // assertions for every row.
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    QkVector3d v = c.in;
    EXPECT_EQ(v.Unitize(), c.rc);
    ExpectVec(v, c.out.x, c.out.y, c.out.z);
    if (c.rc == 1007)
      ExpectTrace({{1007, "QkVector3d.h", ""}});
    else
      ExpectNoTrace();
  }

  // In 2D, (3, 4) has length 5 and becomes (0.6, 0.8), as in the 3D case.
  QkVector2d a(3, 4);
  EXPECT_EQ(a.Unitize(), 1000);
  EXPECT_DOUBLE_EQ(a.x, 0.6);
  EXPECT_DOUBLE_EQ(a.y, 0.8);
  // The zero 2D vector returns 1007, is not written to, and leaves a trace from QkVector2d.h.
  QkVector2d z(0, 0);
  EXPECT_EQ(z.Unitize(), 1007);
  EXPECT_EQ(z.x, 0.0);
  ExpectTrace({{1007, "QkVector2d.h", ""}});
}

TEST_F(QkVectorTest, AngleBetween) {
  // Starting angle at -1 makes the exact 0.0 below prove that the output was written.
  double angle = -1;
  EXPECT_EQ(QkVector3d(1, 0, 0).AngleBetween(QkVector3d(1, 1e-9, 0), angle), 1000);
  EXPECT_EQ(angle, 0.0);  // cosine clamped to 1
  EXPECT_EQ(QkVector3d(1, 0, 0).AngleBetween(QkVector3d(-1, 0, 0), angle), 1000);
  EXPECT_EQ(angle, kPi);
  EXPECT_EQ(QkVector3d(1, 0, 0).AngleBetween(QkVector3d(0, 3, 0), angle), 1000);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  ExpectNoTrace();

  // Setting angle to 42 before the refused call shows that a 1007 result leaves the output
  // untouched.
  angle = 42;
  EXPECT_EQ(QkVector3d(1, 0, 0).AngleBetween(QkVector3d(0, 0, 0), angle), 1007);
  EXPECT_EQ(angle, 42);
  ExpectTrace({{1007, "QkVector3d.h", ""}});

  // The 2D form gives the same answer: (1, 0) and (0, 2) are kPi / 2 apart, whatever the lengths.
  EXPECT_EQ(QkVector2d(1, 0).AngleBetween(QkVector2d(0, 2), angle), 1000);
  EXPECT_DOUBLE_EQ(angle, kPi / 2);
  angle = 42;
  EXPECT_EQ(QkVector2d(0, 0).AngleBetween(QkVector2d(0, 2), angle), 1007);
  EXPECT_EQ(angle, 42);
  ExpectTrace({{1007, "QkVector2d.h", ""}});
}

TEST_F(QkVectorTest, ParallelAndPerpendicular) {
  struct Case {
    QkVector3d a, b;
    double tolerance;
    int parallel, perpendicular;
  };
  // The second vector is atan(0.1), about 5.71 degrees, off the x axis, so a tolerance of 1
  // rejects it and 6 accepts it. Zero and near-zero vectors are neither parallel nor
  // perpendicular, even at a tolerance of 90.
  const Case cases[] = {
      {{1, 0, 0}, {-3, 0, 0}, 1, 1, 0},      // antiparallel counts as parallel
      {{1, 0, 0}, {1, 0.1, 0}, 1, 0, 0},     // about 5.7 degrees apart
      {{1, 0, 0}, {1, 0.1, 0}, 6, 1, 0},
      {{1, 0, 0}, {0, 0, 5}, 0.001, 0, 1},
      {{1, 0, 0}, {1e-12, 0, 0}, 90, 0, 0},  // squared length 1e-24 is too short
      {{0, 0, 0}, {1, 0, 0}, 90, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y << "," << c.b.z << " tol "
                                    << c.tolerance);
    EXPECT_EQ(c.a.IsParallelTo(c.b, c.tolerance), c.parallel);
    EXPECT_EQ(c.a.IsPerpendicularTo(c.b, c.tolerance), c.perpendicular);
  }
  ExpectNoTrace();
}

TEST_F(QkVectorTest, DivideRefusesSmallDivisors) {
  // out is prefilled with 7s, so a refused division shows up as an output that was never written.
  QkVector3d out(7, 7, 7);
  // The division is component by component: (2/2, 4/2, 6/3) = (1, 2, 2).
  EXPECT_EQ(QkVector3d(2, 4, 6).Divide(QkVector3d(2, 2, 3), out), 1000);
  ExpectVec(out, 1, 2, 2);
  out.Set(7, 7, 7);
  // One divisor component of 1e-13 refuses the whole division, and no component of out is written.
  EXPECT_EQ(QkVector3d(2, 4, 6).Divide(QkVector3d(2, 1e-13, 1), out), 1007);
  ExpectVec(out, 7, 7, 7);
  ExpectTrace({{1007, "QkVector3d.h", ""}});

  QkVector2d o2(7, 7);
  EXPECT_EQ(QkVector2d(1, 3).Divide(QkVector2d(2, 3), o2), 1000);
  EXPECT_EQ(o2.x, 0.5);
  EXPECT_EQ(o2.y, 1.0);
  // A tiny negative divisor is refused as well; o2.x still holds 0.5 from the call before.
  EXPECT_EQ(QkVector2d(1, 3).Divide(QkVector2d(-1e-13, 3), o2), 1007);
  EXPECT_EQ(o2.x, 0.5);
  ExpectTrace({{1007, "QkVector2d.h", ""}});

  // The 2D quotient by zero is a continuing assertion: the division still happens.
  QkVector2d q = QkVector2d(1, -1) / 0.0;
  // 1 / 0.0 gives +inf and -1 / 0.0 gives -inf, which shows the division went ahead after the
  // assertion.
  EXPECT_TRUE(std::isinf(q.x) && q.x > 0);
  EXPECT_TRUE(std::isinf(q.y) && q.y < 0);
  ExpectTrace({{1005, "QkVector2d.h", "QK_ASSERT"}});
}

TEST_F(QkVectorTest, IndexingOutsideTheCoordinates) {
  QkVector3d v(1, 2, 3);
  const QkVector3d& cv = v;
  EXPECT_EQ(cv[0], 1);
  EXPECT_EQ(cv[2], 3);
  // A const read past index 2 returns 0.0 and leaves a 1001 trace.
  EXPECT_EQ(cv[3], 0.0);
  ExpectTrace({{1001, "QkVector3d.h", ""}});
  v[1] = 5;
  v[7] = 9;  // lands outside the vector
  // The out-of-range write changed none of x, y and z.
  ExpectVec(v, 1, 5, 3);
  ExpectTrace({{1001, "QkVector3d.h", ""}});

  QkVector2d w(1, 2);
  const QkVector2d& cw = w;
  EXPECT_EQ(cw[1], 2);
  EXPECT_EQ(cw[2], 0.0);
  w[2] = 4;
  EXPECT_EQ(w.x, 1);
  EXPECT_EQ(w.y, 2);
  // Two traces are expected in order: one from the const read at index 2 and one from the write at
  // index 2.
  ExpectTrace({{1001, "QkVector2d.h", ""}, {1001, "QkVector2d.h", ""}});
}

TEST_F(QkVectorTest, ProjectPointToPlane) {
  QkVector3d p(1, 2, 3);
  // (1, 2, 3) projected onto the plane through (0, 0, 1) with normal z gives z = 1. ProjectToPlane
  // takes the plane through the origin, so z becomes 0.
  ExpectVec(p.ProjectPointToPlane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 1)), 1, 2, 1);
  ExpectVec(p.ProjectToPlane(QkVector3d(0, 0, 1)), 1, 2, 0);
  ExpectVec(QkVector3d(0, 0, 5).ProjectPointToPlane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 1)), 0,
            0, 1);
  ExpectNoTrace();
  // A normal that is not of unit length is reported and the projection still made.
  ExpectVec(p.ProjectPointToPlane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 2)), 1, 2, 1);
  ExpectTrace({{1005, "QkVector3d.h", "QK_ASSERT"}});
}

TEST_F(QkVectorTest, SolveTwoLinearEquations) {
  struct Case {
    QkVector3d a, b;
    int32_t rc;
    double s, t;
  };
  // Each vector is one equation of the form x*s + y*t = z. For the first row, 1*2 + 1*1 = 3 and
  // 1*2 - 1*1 = 1. In the last row (2, 4, 6) is twice (1, 2, 3), so the system returns 1001 and st
  // keeps 99, 99.
  const Case cases[] = {
      {{1, 1, 3}, {1, -1, 1}, 1000, 2, 1},
      {{0, 1, 2}, {1, 1, 3}, 1000, 1, 2},  // s taken from the second equation
      {{1, 2, 3}, {2, 4, 6}, 1001, 99, 99},
  };
  for (const Case& c : cases) {
    QkVector2d st(99, 99);
    EXPECT_EQ(c.a.SolveTwoLinearEquations(c.b, st), c.rc);
    EXPECT_DOUBLE_EQ(st.x, c.s);
    EXPECT_DOUBLE_EQ(st.y, c.t);
  }
  ExpectNoTrace();
}

TEST_F(QkVectorTest, ToleranceEdges) {
  // A difference of 5e-10 at a magnitude of 1000 is accepted, but 2e-12 away from zero is
  // rejected, so no single absolute bound explains both results.
  EXPECT_TRUE(QkVector3d(1000, 0, 0).NearlyEquals(QkVector3d(1000 + 5e-10, 0, 0)));
  EXPECT_FALSE(QkVector3d(0, 0, 0).NearlyEquals(QkVector3d(2e-12, 0, 0)));
  // The zero-vector threshold lies between 1e-13 and 1e-12.
  EXPECT_FALSE(QkVector3d(1e-12, 0, 0).IsZeroVec());
  EXPECT_TRUE(QkVector3d(1e-13, 0, 0).IsZeroVec());
  // Neither vector is less than the other, so operator< does not order this pair.
  EXPECT_FALSE(QkVector3d(0, 0, 0) < QkVector3d(1, 1, 1));
  EXPECT_FALSE(QkVector3d(1, 1, 1) < QkVector3d(0, 0, 0));
  ExpectNoTrace();
}

TEST_F(QkVectorTest, ArithmeticAndDerivatives) {
  QkVector3d a(1, 0, 0), b(0, 1, 0);
  // With vectors as operands, * is the cross product: x × y = z, and reversing the order flips the
  // sign.
  ExpectVec(a * b, 0, 0, 1);
  ExpectVec(b * a, 0, 0, -1);
  ExpectVec(a + b, 1, 1, 0);
  ExpectVec(a - b, 1, -1, 0);
  ExpectVec(2.0 * QkVector3d(1, 2, 3), 2, 4, 6);
  ExpectVec(QkVector3d(1, 2, 3) * 2.0, 2, 4, 6);
  ExpectVec(QkVector3d(2, 4, 6) / 2.0, 1, 2, 3);
  ExpectVec(QkVector3d(1, 2, 3).Multiply(QkVector3d(2, 3, 4)), 2, 6, 12);
  // GetMaxDimension returns the largest absolute component, 7 from -7.
  EXPECT_EQ(QkVector3d(1, -7, 3).GetMaxDimension(), 7);
  // The distance is sqrt(1 + 4 + 4) = 3, and the squared form skips the root and gives 9.
  EXPECT_EQ(QkVector3d(0, 0, 0).DistanceBetween(QkVector3d(1, 2, 2)), 3);
  EXPECT_EQ(QkVector3d(0, 0, 0).DistanceBetweenSquared(QkVector3d(1, 2, 2)), 9);
  EXPECT_EQ(QkVector2d(0, 0).DistanceBetween(QkVector2d(3, 4)), 5);
  ExpectVec(QkVector3d(QkVector2d(4, 5)), 4, 5, 0);
  double raw[3] = {7, 8, 9};
  ExpectVec(QkVector3d(raw), 7, 8, 9);
  QkVector3d s(1, 2, 3), t(4, 5, 6);
  s.Swap(t);
  ExpectVec(s, 4, 5, 6);
  ExpectVec(t, 1, 2, 3);
  QkVector2d w(1, 2);
  w.SwapXY();
  EXPECT_EQ(w.x, 2);
  EXPECT_EQ(w.y, 1);
  EXPECT_EQ(QkVector2d(-3, 2).GetMaxDimension(), 3);

  // d/dt (v/|v|) at v = (2, 0, 0) moving along y: (0, 0.5, 0).
  ExpectVec(QkVector3d(2, 0, 0).UnitizedDerivative(QkVector3d(0, 1, 0)), 0, 0.5, 0);
  // d/dt (a x v) = da x v + a x dv.
  ExpectVec(a.DerivativeOfCrossProduct(b, QkVector3d(0, 0, 1), QkVector3d(1, 0, 0)), -1, 0, 0);
  ExpectNoTrace();
  // The derivative at the zero vector comes out as NaN and leaves an assertion trace.
  QkVector3d nan = QkVector3d(0, 0, 0).UnitizedDerivative(QkVector3d(0, 1, 0));
  EXPECT_TRUE(std::isnan(nan.y));
  ExpectTrace({{1005, "QkVector3d.h", "QK_ASSERT"}});
}

}  // namespace
