// Curve and surface bases with their defaults, placements, the arc, matrices and LU solving,
// solution arrays, curve classification, the exact curves and surfaces, the small vector
// helpers and the flat topology records.
#include <cmath>
#include <random>
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrepData.h"
#include "qk/QkCache.h"
#include "qk/QkObjectList.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkCurveClass.h"
#include "qk/QkEllipse.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkMatrix.h"
#include "qk/QkMemPool.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/QkUserDefinedArc.h"
#include "qk/ZvPlane.h"
#include "qk/ZvSampling.h"

namespace {

// Empty fixture; every test below runs on KernelTest and its ExpectTrace, ExpectNoTrace and
// ExpectVec helpers.
class QkGeometryTest : public KernelTest {};

// A curve subclass that overrides nothing.
class BareCurve : public QkCurve {
 public:
  // The 3 handed to the base comes back from GetDegree, as the first test checks.
  BareCurve() : QkCurve(3) {}
};

// A straight curve over [2, 4] whose evaluation can be made to fail.
class TestCurve : public QkCurve {
 public:
  TestCurve() : QkCurve(3) {}
  // When set, both evaluation overrides return 1007 before writing any output, so callers can be
  // checked for passing the code on and leaving their outputs untouched.
  bool fail = false;
  // The interval [2, 4] makes the normalised mapping visible: a normalised s lands on 2 + 2s, so
  // 0.25 gives 2.5.
  QkExtent1d GetNaturalInterval() const override { return QkExtent1d(2.0, 4.0); }
  int32_t EvaluatePoint(double t, QkVector3d& p) const override {
    if (fail) return 1007;
    p = QkVector3d(t, 0, 0);
    return 1000;
  }
  // Writes the point and the first derivative whatever order is asked for, so the caller must
  // supply room for two values.
  int32_t Evaluate(double t, uint32_t, int, QkVector3d* values) const override {
    if (fail) return 1007;
    values[0] = QkVector3d(t, 0, 0);
    values[1] = QkVector3d(1, 0, 0);
    return 1000;
  }
};

TEST_F(QkGeometryTest, BareCurveAnswersTheBaseDefaults) {
  BareCurve c;
  QkVector3d values[2];
  // The base Evaluate answers 1001 and records one trace entry naming QkCurve.h.
  EXPECT_EQ(c.Evaluate(0.5, 0, 1, values), 1001);
  ExpectTrace({{1001, "QkCurve.h", ""}});
  EXPECT_EQ(c.GetDegree(), 3u);
  EXPECT_EQ(c.GetNumberNaturalKnots(), 2u);
  // The checks around here show which defaults trace: IsRational records an entry, while
  // GetDegree, IsBounded and WriteToFile record none.
  EXPECT_TRUE(c.IsBounded());
  ExpectNoTrace();
  EXPECT_FALSE(c.IsRational());
  ExpectTrace({{1001, "QkCurve.h", ""}});
  EXPECT_EQ(c.WriteToFile("x", 0), 1001);
  ExpectNoTrace();
  QkExtent1d natural = c.GetNaturalInterval();
  EXPECT_EQ(natural.GetMin(), 0.0);
  EXPECT_EQ(natural.GetMax(), 0.0);
  c.DrawPolygon();
  // DrawPolygon on the base leaves two ERR entries.
  ExpectTrace({{1001, "QkCurve.h", "ERR"}, {1001, "QkCurve.h", "ERR"}});
  // A non-null pointer is planted so the test can see CreateAnalyticCurve overwrite it with
  // nullptr while still returning 1000.
  QkCurve* made = reinterpret_cast<QkCurve*>(0x1);
  QkContext context;
  EXPECT_EQ(c.CreateAnalyticCurve(context, natural, made), 1000);
  EXPECT_EQ(made, nullptr);
  QkTA<double> parameters;
  // Pre-filling the array shows that GetNullSegments empties it rather than leaving old entries
  // behind.
  parameters.Add(1.0);
  EXPECT_EQ(c.GetNullSegments(parameters), 1000);
  EXPECT_EQ(parameters.GetSize(), 0u);
  QkSolutionArray solutions;
  int flag = 0;
  QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  EXPECT_EQ(c.IntersectWithLine(line, 0.1, flag, solutions), 1000);
  EXPECT_EQ(flag, 1);
  // Set to a value other than the one checked, so the assertion shows a passing check leaves the
  // output as it was.
  QkValidityCheckType failed = QK_VALIDITY_GEOMETRY;
  EXPECT_TRUE(c.PassesValidityCheck(QK_VALIDITY_NONE, failed));
  EXPECT_EQ(failed, QK_VALIDITY_GEOMETRY);
  // The curve accepts this kind id while a solution array does not, so IsKindOf separates the two
  // hierarchies.
  EXPECT_TRUE(c.IsKindOf(12060));
  EXPECT_FALSE(solutions.IsKindOf(12060));

  // A failed evaluation passes its code on and leaves the outputs as they were.
  QkVector3d point(9, 9, 9), derivative(8, 8, 8);
  EXPECT_EQ(c.Evaluate1stApprox(0.5, 1, point, derivative), 1001);
  ExpectVec(point, 9, 9, 9);
  EXPECT_EQ(c.EvaluatePointNormalized(0.5, point), 1001);
  ExpectVec(point, 9, 9, 9);
  qkos_ClearTrace();
}

TEST_F(QkGeometryTest, NormalisedEvaluationClampsToTheInterval) {
  TestCurve c;
  QkVector3d p, d;
  // The normalised parameter is clamped to [0, 1] before mapping onto [2, 4]: 1.5 gives 4, -0.5
  // gives 2 and 0.25 gives 2.5.
  EXPECT_EQ(c.EvaluatePointNormalized(1.5, p), 1000);
  EXPECT_EQ(p.x, 4.0);
  EXPECT_EQ(c.EvaluatePointNormalized(-0.5, p), 1000);
  EXPECT_EQ(p.x, 2.0);
  EXPECT_EQ(c.EvaluatePointNormalized(0.25, p), 1000);
  EXPECT_EQ(p.x, 2.5);
  // The derivative comes from the second value Evaluate writes, here the unit x direction.
  EXPECT_EQ(c.Evaluate1stApprox(3.0, 1, p, d), 1000);
  ExpectVec(d, 1, 0, 0);
  c.fail = true;
  p = QkVector3d(5, 5, 5);
  EXPECT_EQ(c.EvaluatePointNormalized(0.25, p), 1007);
  EXPECT_EQ(c.Evaluate1stApprox(3.0, 1, p, d), 1007);
  ExpectVec(p, 5, 5, 5);
  // GetUniformSampleParameter(c, i, n) picks sample i of n across [2, 4]: i = 1, n = 4 gives 2 +
  // 2/4 = 2.5, while n = 0 or i beyond n yields the end, 4.
  EXPECT_EQ(GetUniformSampleParameter(c, 3, 3), 4.0);
  EXPECT_EQ(GetUniformSampleParameter(c, 0, 3), 2.0);
  EXPECT_EQ(GetUniformSampleParameter(c, 0, 0), 4.0);
  EXPECT_EQ(GetUniformSampleParameter(c, 1, 4), 2.5);
  EXPECT_EQ(GetUniformSampleParameter(c, 7, 4), 4.0);
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, PlacementsRoundTrip) {
  // A default placement has the global z axis.
  QkAxis2Placement p;
  ExpectVec(p.GetZAxis(), 0, 0, 1);
  // A fixed seed keeps the 200 random frames the same on every run.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> u(-10, 10);
  for (int i = 0; i < 200; ++i) {
    QkVector3d origin(u(random), u(random), u(random));
    QkVector3d x(u(random), u(random), u(random)), y(u(random), u(random), u(random));
    // SetCanonical turns arbitrary non-parallel x and y vectors into a unit, orthogonal pair,
    // checked to 1e-15.
    ASSERT_EQ(p.SetCanonical(origin, x, y), 1000);
    EXPECT_NEAR(p.GetXAxis().Length(), 1.0, 1e-15);
    EXPECT_NEAR(p.GetYAxis().Length(), 1.0, 1e-15);
    EXPECT_NEAR(p.GetXAxis().Dot(p.GetYAxis()), 0.0, 1e-15);
    QkVector3d local(u(random), u(random), u(random)), global;
    p.TransformPoint(local, global);
    QkVector3d back = p.InvertPoint3d(global);
    // The round-trip tolerance grows with the size of the global point, since rounding error grows
    // with coordinate magnitude.
    const double scale = 1.0 + global.Length();
    EXPECT_NEAR(back.x, local.x, 1e-12 * scale);
    EXPECT_NEAR(back.y, local.y, 1e-12 * scale);
    EXPECT_NEAR(back.z, local.z, 1e-12 * scale);
  }
  const QkVector3d before = p.GetXAxis();
  // A zero x axis and a y axis parallel to x are both refused with 1007, each with its own trace
  // message.
  EXPECT_EQ(p.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(0, 0, 0), QkVector3d(0, 1, 0)), 1007);
  EXPECT_EQ(p.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 1, 0), QkVector3d(2, 2, 0)), 1007);
  ExpectTrace({{1007, "QkAxis2Placement.cpp", "degenerate X axis"},
               {1007, "QkAxis2Placement.cpp", "Y axis parallel to the X axis"}});
  // The refused calls leave the axes set by the last good call.
  EXPECT_EQ(p.GetXAxis().x, before.x);  // unchanged
  QkAxis2Placement stretched;
  // Non-unit but orthogonal axes still give the unit z axis.
  stretched.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(2, 0, 0), QkVector3d(0, 3, 0));
  ExpectVec(stretched.GetZAxis(), 0, 0, 1);
}

TEST_F(QkGeometryTest, ArcSamplesLieOnTheCircle) {
  QkAxis2Placement frame;
  frame.SetCanonical(QkVector3d(1, -2, 3), QkVector3d(1, 1, 0.5), QkVector3d(-1, 2, 0.25));
  const double r = 2.0;
  // Radius 2 over 30 to 250 degrees; GetAngles later reports the bounds in radians.
  QkUserDefinedArc arc(3, 0.0, 0.0, frame, r, 30.0, 250.0);
  EXPECT_EQ(arc.GetType(), 14001);
  ExpectNoTrace();
  const QkVector3d z = frame.GetZAxis();
  const double h = 1e-6;
  // Each of 1001 samples must lie at distance r from the origin and in the plane normal to the
  // frame's z axis.
  for (int i = 0; i <= 1000; ++i) {
    const double t = i / 1000.0;
    QkVector3d values[2];
    ASSERT_EQ(arc.Evaluate(t, 1, 1, values), 1000);
    const QkVector3d d = values[0] - frame.GetOrigin();
    EXPECT_NEAR(d.Length(), r, 1e-12 * r);
    EXPECT_NEAR(d.Dot(z), 0.0, 1e-12 * r);
    // The end samples are skipped because t plus or minus h would fall outside [0, 1], where
    // evaluation is clamped and a central difference would be wrong.
    if (i > 0 && i < 1000) {
      QkVector3d a, b;
      arc.EvaluatePoint(t + h, a);
      arc.EvaluatePoint(t - h, b);
      const QkVector3d central = (a - b) / (2 * h);
      EXPECT_NEAR(central.x, values[1].x, 1e-6);
      EXPECT_NEAR(central.y, values[1].y, 1e-6);
      EXPECT_NEAR(central.z, values[1].z, 1e-6);
    }
  }
  // Beyond [0, 1] the ends; the derivative at the clamped angle.
  QkVector3d start, end, beyond[2], at[2];
  arc.EvaluatePoint(0.0, start);
  arc.EvaluatePoint(1.0, end);
  arc.Evaluate(-1.0, 1, 1, beyond);
  arc.Evaluate(0.0, 1, 1, at);
  ExpectVec(beyond[0], start.x, start.y, start.z);
  ExpectVec(beyond[1], at[1].x, at[1].y, at[1].z);
  arc.EvaluatePoint(2.0, beyond[0]);
  ExpectVec(beyond[0], end.x, end.y, end.z);
  ExpectNoTrace();
  // Angles the wrong way round are reported and swapped.
  QkUserDefinedArc reversed(3, 0, 0, frame, r, 250.0, 30.0);
  // The swap goes through QkExtent1d, which records one 1001 entry.
  ExpectTrace({{1001, "QkExtent1d.h", ""}});
  // After the swap the minimum is the smaller angle, 30 degrees in radians.
  EXPECT_NEAR(reversed.GetAngles().GetMin(), 30.0 * kPi / 180.0, 1e-15);
}

TEST_F(QkGeometryTest, LUSolvesWithSmallResidualsAndRefusesSingularMatrices) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> u(-1, 1);
  // Random systems of size 1 to 12 with entries in [-1, 1]; the max-norm residual must stay below
  // 1e-10 times the largest right-hand side.
  for (uint32_t n = 1; n <= 12; ++n) {
    QkMatrix a(n, n);
    QkTA<double> b;
    for (uint32_t r = 0; r < n; ++r) {
      b.Add(u(random));
      for (uint32_t c = 0; c < n; ++c) a.SetAt(r, c, u(random));
    }
    QkTA<double> x;
    ASSERT_EQ(a.SolveLinearSystem(b, x), 1000) << n;
    QkTA<double> ax;
    ASSERT_EQ(a.MultiplyVector(x, ax), 1000);
    double residual = 0, norm = 0;
    for (uint32_t r = 0; r < n; ++r) {
      residual = std::fmax(residual, std::fabs(ax[r] - b[r]));
      norm = std::fmax(norm, std::fabs(b[r]));
    }
    EXPECT_LT(residual, 1e-10 * norm) << n;
    // The same through the factors.
    QkMatrix factors(a);
    QkTA<uint32_t> pivots;
    ASSERT_EQ(factors.LUDecompose(pivots), 1000);
    QkTA<double> y;
    ASSERT_EQ(factors.SolveWithLUMatrix(pivots, b, y), 1000);
    for (uint32_t r = 0; r < n; ++r) EXPECT_NEAR(y[r], x[r], 1e-9);
  }
  // Row 1 is twice row 0 (1, 2, 3 and 2, 4, 6), so the matrix has rank two and LUDecompose answers
  // 1001.
  QkMatrix singular(3, 3);
  for (uint32_t c = 0; c < 3; ++c) {
    singular.SetAt(0, c, c + 1.0);
    singular.SetAt(1, c, 2.0 * (c + 1.0));
    singular.SetAt(2, c, c * c);
  }
  QkTA<uint32_t> pivots;
  EXPECT_EQ(singular.LUDecompose(pivots), 1001);
  ExpectTrace({{1001, "QkMatrix.cpp", "singular matrix"}});
  QkMatrix product(1, 1);
  // A 3 by 3 times a 2 by 3 has inner sizes 3 and 2, so Multiply refuses with 1007.
  EXPECT_EQ(singular.Multiply(QkMatrix(2, 3), product), 1007);
  ExpectTrace({{1007, "QkMatrix.cpp", "matrix sizes do not fit"}});
}

TEST_F(QkGeometryTest, MatricesOwnTheirValues) {
  // Copy construction and assignment are checked at two row counts; each copy keeps its own values
  // after the source changes.
  for (uint32_t rows : {2u, 7u}) {
    QkMatrix m(rows, 2);
    m.SetAt(1, 1, 5.0);
    QkMatrix copy(m);
    copy.SetAt(1, 1, 6.0);
    EXPECT_EQ(m.GetAt(1, 1), 5.0);
    QkMatrix assigned(1, 1);
    assigned = m;
    m.SetAt(1, 1, 7.0);
    EXPECT_EQ(assigned.GetAt(1, 1), 5.0);
    EXPECT_EQ(assigned.GetNumRows(), rows);
    EXPECT_EQ(m[1][1], 7.0);
  }
  QkMatrix m(2, 2);
  // Out-of-range GetAt, SetAt and row indexing each record one QK_ASSERT entry; the reads here
  // come back as 0.
  EXPECT_EQ(m.GetAt(2, 0), 0.0);
  m.SetAt(0, 5, 1.0);
  double* row = m[9];
  EXPECT_EQ(row[1], 0.0);
  ExpectTrace({{1005, "QkMatrix.h", "QK_ASSERT"},
               {1005, "QkMatrix.h", "QK_ASSERT"},
               {1005, "QkMatrix.h", "QK_ASSERT"}});
  // With a[i][k] = i + k and b all ones, c[1][0] sums row 1 of a: 1 + 2 + 3 = 6, and c takes the 2
  // by 2 result shape although it was built 1 by 1.
  QkMatrix a(2, 3), b(3, 2), c(1, 1);
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t k = 0; k < 3; ++k) {
      a.SetAt(i, k, i + k);
      b.SetAt(k, i, 1.0);
    }
  ASSERT_EQ(a.Multiply(b, c), 1000);
  EXPECT_EQ(c.GetNumRows(), 2u);
  EXPECT_EQ(c.GetAt(1, 0), 1.0 + 2.0 + 3.0);
  QkPointMatrix points(3, 9);
  points.SetAt(2, 8, QkVector3d(1, 2, 3));
  QkPointMatrix pointsCopy(points);
  ExpectVec(pointsCopy.GetAt(2, 8), 1, 2, 3);
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, SolutionArraysGrowAndCopyTheirSolutions) {
  QkSolutionEnd end;
  const QkSolutionEnd& constEnd = end;
  // Indexing past the end of a const solution end returns 0.0 and records an assert entry.
  EXPECT_EQ(constEnd[10], 0.0);
  ExpectTrace({{1005, "QkSolutionArray.h", "QK_ASSERT"}});
  end[3] = 2.5;
  EXPECT_EQ(constEnd[3], 2.5);

  QkSolution buffer[2];
  buffer[0].m_status = 9;
  // Building on a caller's buffer resets its entries (m_status 9 becomes 0) and starts with that
  // buffer's capacity of 2.
  QkSolutionArray array(2, buffer);
  EXPECT_EQ(buffer[0].m_status, 0);  // the caller's buffer is set up
  EXPECT_EQ(array.GetDataSize(), 2u);
  QkSolution s;
  // Add returns the index of the new solution.
  for (int i = 0; i < 5; ++i) {
    s.m_kind = i;
    EXPECT_EQ(array.Add(s), static_cast<uint32_t>(i));
  }
  EXPECT_EQ(array.GetSize(), 5u);
  // After five adds the capacity is 16 and the data now lives off the caller's buffer.
  EXPECT_EQ(array.GetDataSize(), 16u);
  EXPECT_NE(array.GetDataArray(), buffer);  // left the caller's storage by copying
  EXPECT_EQ(array.GetAt(1).m_kind, 1);
  // Copies and assignments get their own storage, so edits to one leave the other alone.
  QkSolutionArray copy(array);
  copy[0].m_kind = 42;
  EXPECT_EQ(array.GetAt(0).m_kind, 0);
  QkSolutionArray assigned;
  assigned = array;
  EXPECT_EQ(assigned.GetSize(), 5u);
  EXPECT_NE(assigned.GetDataArray(), array.GetDataArray());
  // Reading or writing slot 7, beyond the size of 5 but within the capacity, records an assert
  // entry each time and leaves the size unchanged.
  EXPECT_EQ(array.GetAt(7).m_kind, 0);
  array[7].m_kind = 3;  // a scratch solution
  EXPECT_EQ(array.GetSize(), 5u);
  ExpectTrace({{1005, "QkSolutionArray.h", "QK_ASSERT"}, {1005, "QkSolutionArray.h", "QK_ASSERT"}});
  // ReSet only drops the size; RemoveAll also releases the storage, bringing the capacity to 0.
  array.ReSet();
  EXPECT_EQ(array.GetSize(), 0u);
  array.RemoveAll();
  EXPECT_EQ(array.GetDataSize(), 0u);
  // Asking for 20 with no buffer gives an owned array with capacity 32 and size 0.
  QkSolutionArray owned(20, nullptr);
  EXPECT_EQ(owned.GetSize(), 0u);
  EXPECT_EQ(owned.GetDataSize(), 32u);
  EXPECT_EQ(owned.GetType(), 12020);
  ExpectNoTrace();
}

// A surface closed in u only.
class ClosedInU : public QkSurface {
 public:
  // Reports closed for the U direction only, whatever domain is passed.
  int IsClosed(const QkExtent2d&, QkSurfParamType direction, double*) const override {
    return direction == QK_U_PARAM;
  }
};

TEST_F(QkGeometryTest, SurfaceDefaultsAndThePeriodicWrapper) {
  QkSurface s;
  QkExtent2d domain = s.GetNaturalUVDomain();
  EXPECT_EQ(domain.GetMax().x, 0.0);
  QkContext context;
  QkSurface* copy = nullptr;
  // The base CopyAndAddAnalytics answers 1001 after three trace entries.
  EXPECT_EQ(s.CopyAndAddAnalytics(context, copy), 1001);
  ExpectTrace({{1001, "QkSurface.h", "ERR"}, {1001, "QkSurface.h", "ERR"}, {1001, "QkSurface.h", ""}});
  QkVector2d out;
  // The base STEP-to-NURBS conversion passes the parameters through unchanged.
  EXPECT_EQ(s.ConvertUVFromSTEPToNURBS(QkVector2d(1, 2), out), 1000);
  ExpectVec(out, 1, 2);
  EXPECT_FALSE(s.IsParallelToVector(QkVector3d(0, 0, 1)));
  EXPECT_TRUE(s.IsBounded());

  // Objects made with the context come from its memory pool, which must be empty again once both
  // are deleted.
  ClosedInU* inner = new (context) ClosedInU();
  QkExtent2d box(QkVector2d(0, 0), QkVector2d(1, 2));
  // The wrapper takes its closedness per direction from the inner surface and its domain from the
  // box.
  QkPeriodicSurface* wrapper = new (context) QkPeriodicSurface(*inner, box);
  EXPECT_EQ(wrapper->IsClosedInU(), 1);
  EXPECT_EQ(wrapper->IsClosedInV(), 0);
  EXPECT_EQ(wrapper->GetNaturalUVDomain().GetMax().y, 2.0);
  QkSurfParamType direction = QK_U_PARAM;
  EXPECT_FALSE(wrapper->IsSingularity(QkVector2d(0, 0), direction));
  // Deleting the wrapper leaves the inner surface alive; it is freed separately.
  delete wrapper;
  EXPECT_EQ(inner->GetType(), 15001);  // still alive
  delete inner;
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, ExactCurvesAndSurfacesStoreTheirFields) {
  QkContext context;
  QkLine line(QkVector3d(1, 2, 3), QkVector3d(3, 2, 1));
  QkVector3d p;
  // Parameter 0 gives the first point and 1 the second.
  line.EvaluatePointFast(0, p);
  ExpectVec(p, 1, 2, 3);
  line.EvaluatePointFast(1, p);
  ExpectVec(p, 3, 2, 1);
  QkExtent1d reversed(0.0, 1.0);
  QkExtent3d box;
  // Over [0, 1] the box is the componentwise min and max of the two end points: (1, 2, 1) to (3,
  // 2, 3).
  line.CalculateBoundingBoxFast(&reversed, box);
  ExpectVec(box.GetMin(), 1, 2, 1);
  ExpectVec(box.GetMax(), 3, 2, 3);
  EXPECT_EQ(line.GetDegree(), 1u);
  EXPECT_TRUE(line.IsAnalytic());
  EXPECT_FALSE(line.IsRational());
  EXPECT_EQ(line.GetSTEPInterval().GetMax(), 1.0);

  QkAxis2Placement frame;
  QkEllipse ellipse(frame, 3, 2, QkExtent1d(0, 90));
  EXPECT_EQ(ellipse.GetDegree(), 2u);
  EXPECT_EQ(ellipse.GetXRadius(), 3.0);
  EXPECT_EQ(ellipse.GetEndAngleDeg(), 90.0);
  // Assignment copies the polar-conversion values and flag along with the radii.
  ellipse.GetPolarConversion().GetFirstValues().Add(1.5);
  ellipse.GetPolarConversion().SetPolarConversionPossible(1);
  QkEllipse other(frame, 1, 1, QkExtent1d(0, 10));
  other = ellipse;
  EXPECT_EQ(other.GetPolarConversion().GetFirstValues().GetSize(), 1u);
  EXPECT_EQ(other.GetPolarConversion().IsPolarConversionPossible(), 1);
  EXPECT_EQ(other.GetYRadius(), 2.0);

  // Origin (1, 1, 1), unit x and y axes and uv scale (2, 3): uv (1, 1) maps to (1 + 2, 1 + 3, 1) =
  // (3, 4, 1).
  QkPlane plane(QkVector3d(1, 1, 1), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(2, 3),
                QkExtent2d(QkVector2d(-1, -1), QkVector2d(1, 1)));
  plane.EvaluatePointFast(QkVector2d(0, 0), p);
  ExpectVec(p, 1, 1, 1);
  plane.EvaluatePointFast(QkVector2d(1, 1), p);
  ExpectVec(p, 3, 4, 1);
  ExpectVec(plane.GetUVScale(), 2, 3);
  EXPECT_EQ(plane.GetNaturalUVDomain().GetMin().x, -1.0);
  // Built from a point and a non-unit normal, the plane's z axis is the normalised normal.
  QkPlane byNormal(QkVector3d(0, 0, 2), QkVector3d(0, 0, 5));
  ExpectVec(byNormal.GetPosition().GetZAxis(), 0, 0, 1);

  // A half-angle of 1e-13 still counts as a cylinder while 1e-11 does not.
  QkCone cone(frame, 1.0, 1e-13, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 2)), 1);
  EXPECT_TRUE(cone.IsCylinder());
  // With radius 1, half-angle 45 degrees and height 2, the top radius is 1 + 2 tan 45 degrees = 3.
  QkCone wide(frame, 1.0, 45.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 2)), 0);
  EXPECT_FALSE(wide.IsCylinder());
  EXPECT_NEAR(wide.GetTopRadius(), 3.0, 1e-12);
  QkCone slight(frame, 1.0, 1e-11, QkExtent2d(), 0);
  EXPECT_FALSE(slight.IsCylinder());
  QkCylinder cylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.5, 0, 0);
  EXPECT_TRUE(cylinder.IsCylinder());
  EXPECT_EQ(cylinder.GetRadius(), 2.5);
  QkTorus torus(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 3, 1, 0);
  EXPECT_EQ(torus.GetMajorRadius(), 3.0);
  EXPECT_EQ(torus.GetEndAngleDeg(), 360.0);
  QkSphere sphere(frame, 4, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 1);
  EXPECT_EQ(sphere.GetInsideOut(), 1);
  EXPECT_EQ(sphere.GetEndAngleDegFromNorthPole(), 180.0);

  // The offset surface is given a base made with the context; deleting the offset frees both, as
  // the empty pool shows.
  QkOffsetSurface* offset =
      new (context) QkOffsetSurface(0.5, new (context) QkPlane(plane), 1);
  // The offset's domain comes from its base plane.
  EXPECT_EQ(offset->GetNaturalUVDomain().GetMax().x, 1.0);  // the base's
  EXPECT_EQ(offset->GetDegree(QK_V_PARAM), 3);
  delete offset;  // with the base it owns
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);

  // Each entry lists an object's type and every id its IsKindOf accepts; the loop checks all
  // listed ids, so an id must be accepted exactly when it appears.
  struct Ids {
    const QkObject* object;
    int32_t type;
    std::vector<int32_t> kinds;
  };
  QkIsoCurve iso(plane, QK_U_PARAM, 0.5, 0);
  const Ids ids[] = {
      {&line, 14010, {14010, 14033, 14001, 12060, 11001}},
      {&ellipse, 14022, {14022, 14033, 14001, 12060, 11001}},
      {&iso, 15200, {15200, 14001, 12060, 11001}},
      {&plane, 15011, {15011, 15002, 15001, 12060, 11001}},
      {&cone, 15012, {15012, 15020, 15002, 15001, 12060, 11001}},
      {&cylinder, 15013, {15013, 15012, 15020, 15002, 15001, 12060, 11001}},
      {&sphere, 15014, {15014, 15020, 15002, 15001, 12060, 11001}},
      {&torus, 15015, {15015, 15020, 15002, 15001, 12060, 11001}},
  };
  const int32_t all[] = {11001, 12060, 14001, 14010, 14022, 14033, 15001, 15002, 15011,
                         15012, 15013, 15014, 15015, 15020, 15200, 15400};
  for (const Ids& c : ids) {
    EXPECT_EQ(c.object->GetType(), c.type);
    for (int32_t id : all)
      EXPECT_EQ(c.object->IsKindOf(id) != 0,
                std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end())
          << c.type << " " << id;
  }
  // Without a base, the offset surface still answers to 15400 but not to 15002.
  QkOffsetSurface bareOffset(1.0, nullptr, 0);
  EXPECT_FALSE(bareOffset.IsKindOf(15002));
  EXPECT_TRUE(bareOffset.IsKindOf(15400));
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, CurveClassificationOwnsItsIntervals) {
  // A fresh interval is empty (min above max) and holds three point classes, each reporting class
  // 100.
  QkCurveInterval fresh;
  EXPECT_GT(fresh.GetInterval().GetMin(), fresh.GetInterval().GetMax());
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(fresh.GetPointClass(i).GetPointClass(), 100);
  QkCurveInterval intervals[2] = {QkCurveInterval(QkExtent1d(0, 1)),
                                  QkCurveInterval(QkExtent1d(1, 2))};
  intervals[1].GetPointClass(0).SetUVParam(QkVector2d(0.5, 0.25));
  QkContext context;
  // The class copies the two intervals it is given, including the uv parameter set on the second.
  QkCurveClass* c =
      new (context) QkCurveClass(nullptr, QkExtent1d(0, 2), nullptr, 1e-6, 2, intervals);
  ASSERT_EQ(c->GetSize(), 2u);
  ExpectVec(c->GetAt(1).GetPointClass(0).GetUVParam(), 0.5, 0.25);
  QkCurveClass copy(*c);
  copy[0] = QkCurveInterval(QkExtent1d(5, 6));
  EXPECT_EQ((*c)[0].GetInterval().GetMax(), 1.0);  // the copy has its own intervals
  // Reading past the end returns an interval with minimum 1e20 and records an assert entry.
  EXPECT_EQ(c->GetAt(2).GetInterval().GetMin(), 1e20);
  ExpectTrace({{1005, "QkCurveClass.h", "QK_ASSERT"}});
  // A fillet side class built from null inputs still answers IntersectEdges with 1000.
  QkFilletSideEdgeCurveClass side(nullptr, QkExtent1d(0, 1), nullptr, 0.1, 0, nullptr);
  QkTA<QkEdge*> edges;
  EXPECT_EQ(side.IntersectEdges(edges, QkSurface(), 0, nullptr), 1000);
  EXPECT_EQ(side.GetType(), 16200);
  delete c;
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, VectorHelpersAndPlanes) {
  // Unary minus negates every component, so the 0 becomes a negative zero.
  QkVector3d minus = -QkVector3d(0, 1, -2);
  EXPECT_TRUE(std::signbit(minus.x));
  ExpectVec(minus, 0, -1, 2);
  ExpectVec(QkVector2d(1, 2) + QkVector2d(3, 4), 4, 6);
  ExpectVec(QkVector2d(1, 2) * 2.0, 2, 4);
  ExpectVec(3.0 * QkVector2d(1, 2), 3, 6);
  const QkVector3d a(0, 0, 0), b(2, 0, 0);
  // A point off the segment but inside its span counts; either end point, or a segment of zero
  // length, does not.
  EXPECT_TRUE(PointIsBetween(a, b, QkVector3d(1, 0.5, 0)));
  EXPECT_FALSE(PointIsBetween(a, b, a));
  EXPECT_FALSE(PointIsBetween(a, b, b));
  EXPECT_FALSE(PointIsBetween(a, a, a));
  struct Crossing {
    QkVector3d point;
    QkVector2d uv1, uv2;
  };
  // Any struct with a point member can be passed; the uv members play no part in these two checks.
  EXPECT_TRUE(PointIsBetween(a, b, Crossing{QkVector3d(0.5, 0, 0), {}, {}}));
  EXPECT_FALSE(PointIsBetween(a, b, Crossing{QkVector3d(3, 0, 0), {}, {}}));
  QkTA<double> values;
  // Empty and single-value arrays are left as they are; 0, 1, 3 gains a midpoint in each gap,
  // giving 0, 0.5, 1, 2, 3.
  EXPECT_EQ(InsertMidpoints(values), 1000);
  values.Add(0);
  EXPECT_EQ(InsertMidpoints(values), 1000);
  EXPECT_EQ(values.GetSize(), 1u);
  values.Add(1);
  values.Add(3);
  InsertMidpoints(values);
  EXPECT_EQ(Elements(values), (std::vector<double>{0, 0.5, 1, 2, 3}));
  ZvPlane plane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 1));
  // A point 3 units below the plane z = 1 yields a distance of 3.
  EXPECT_EQ(plane.DistanceTo(QkVector3d(5, 5, -2)), 3.0);
  ExpectVec(plane.GetNormal(), 0, 0, 1);
  ExpectNoTrace();
}

TEST_F(QkGeometryTest, FlatRecordsAndVertexNodes) {
  // A default record holds null attribute pointers and all-zero words.
  QkEUData use;
  EXPECT_EQ(use.m_attributeIndexes, nullptr);
  EXPECT_EQ(use.m_group.m_attributeIndexes, nullptr);
  for (uint64_t w : use.m_words) EXPECT_EQ(w, 0u);
  QkFaceData face;
  // Default face and edge records carry empty ranges, with min above max.
  EXPECT_GT(face.m_domain.GetMin().x, face.m_domain.GetMax().x);
  EXPECT_EQ(face.m_tolerance, 0.0);
  QkEdgeData edge;
  EXPECT_GT(edge.m_interval.GetMin(), edge.m_interval.GetMax());
  QkTA<uint32_t> list;
  edge.m_attributeIndexes = &list;
  QkEdgeData copy(edge);
  EXPECT_EQ(copy.m_attributeIndexes, &list);  // shared, not duplicated
  // The constructor overload sets the kind: 0 for a 3D point, 1 for a parameter, 2 for a uv pair,
  // whose z is 0.
  QkVertexNode uv(QkVector2d(1, 2));
  EXPECT_EQ(uv.m_kind, 2);
  EXPECT_EQ(uv.m_point.z, 0.0);
  QkVertexNode t(0.5);
  EXPECT_EQ(t.m_kind, 1);
  QkVertexNode p(QkVector3d(1, 2, 3));
  EXPECT_EQ(p.m_kind, 0);
  QkSubdivisionTolerances tolerances;
  // Only indexes 1 and 5 hold non-zero defaults, 20 and 0.001.
  EXPECT_EQ(tolerances.GetValue(1), 20.0);
  EXPECT_EQ(tolerances.GetValue(5), 0.001);
  for (uint32_t i : {0u, 2u, 3u, 4u}) EXPECT_EQ(tolerances.GetValue(i), 0.0);
  QkObjectList objects;
  // A new object list starts with an empty box.
  EXPECT_GT(objects.GetBox().GetMin().x, objects.GetBox().GetMax().x);
  QkListNode node;
  EXPECT_EQ(node.GetFirst(), nullptr);
  QkCacheObj cache;
  EXPECT_EQ(cache.GetValue(0), 0u);
  EXPECT_EQ(cache.GetType(), 11001);
  QkBrepConstructor constructor;
  constructor.m_words[8] = 7;
  QkBrepConstructor other;
  // Assignment copies the constructor's raw words.
  other = constructor;
  EXPECT_EQ(other.m_words[8], 7u);
  ExpectNoTrace();
}

}  // namespace
