// Intervals and boxes: values computed by hand.
#include <cmath>
#include <limits>

#include "KernelTestSupport.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkExtent3d.h"

namespace {

class QkExtentTest : public KernelTest {};


// ---- 1D ----

TEST_F(QkExtentTest, IntervalConstructionAndEmptyInterval) {
  QkExtent1d empty;
  // A default interval starts with min 1e20 above max -1e20, so the first AddValue sets both ends
  // to the added value: 3 < 1e20 and 3 > -1e20 give [3, 3].
  EXPECT_EQ(empty.GetMin(), 1e20);
  EXPECT_EQ(empty.GetMax(), -1e20);
  empty.AddValue(3);
  EXPECT_EQ(empty.GetMin(), 3);
  EXPECT_EQ(empty.GetMax(), 3);
  ExpectNoTrace();

  // Bounds given in reverse order are stored as min 2 and max 5, and one 1001 entry from
  // QkExtent1d.h is left in the trace.
  QkExtent1d swapped(5, 2);
  EXPECT_EQ(swapped.GetMin(), 2);
  EXPECT_EQ(swapped.GetMax(), 5);
  ExpectTrace({{1001, "QkExtent1d.h", ""}});
  // SetMinMax with reversed bounds returns 1007 rather than swapping silently, and the interval
  // still reads [2, 5] afterwards.
  EXPECT_EQ(swapped.SetMinMax(5, 2), 1007);
  EXPECT_EQ(swapped.GetMin(), 2);
  EXPECT_EQ(swapped.GetMax(), 5);
  ExpectTrace({{1007, "QkExtent1d.h", ""}});
  EXPECT_EQ(swapped.SetMinMax(-1, 1), 1000);
  EXPECT_EQ(swapped.GetLength(), 2);
  // Each end moves outward by the amount: [-1, 1] becomes [-1.5, 1.5].
  swapped.ExpandAbsolute(0.5);
  EXPECT_EQ(swapped.GetMin(), -1.5);
  EXPECT_EQ(swapped.GetMax(), 1.5);
  swapped.ExpandAbsolute(-1);  // reported, carried out all the same
  EXPECT_EQ(swapped.GetMin(), -0.5);
  ExpectTrace({{1005, "QkExtent1d.h", "QK_ASSERT"}});
  // A temporary default interval has min above max, so AssertValid reports it through QK_ASSERT.
  QkExtent1d().AssertValid();
  ExpectTrace({{1005, "QkExtent1d.h", "QK_ASSERT"}});
}

TEST_F(QkExtentTest, IntervalInversionTable) {
  struct Case {
    double lo, hi, t;
    int32_t rc;
    double s;  // 99 = untouched
  };
  // Parameters are (t - lo) / (hi - lo), so 5 in [0, 10] gives 0.5. Values a hair past an end snap
  // to 0 or 1. Values out of range, and NaN, return 1001 and leave s at 99.
  const Case cases[] = {
      {0, 10, 5, 1000, 0.5},
      {0, 10, 10.0000000000001, 1000, 1},  // snapped onto the end
      {0, 10, -5e-13, 1000, 0},
      {0, 10, 11, 1001, 99},
      {0, 10, -1, 1001, 99},
      {0, 10, std::numeric_limits<double>::quiet_NaN(), 1001, 99},
      {3, 3, 3, 1000, 0},           // a degenerate interval gives 0, not NaN
      {3, 3 + 1e-13, 3 + 5e-14, 1000, 0},
      {3, 3, 3.5, 1001, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.lo << "," << c.hi << "] t=" << c.t);
    // Every case has lo <= hi, so construction leaves no trace. This is why the whole table ends
    // with ExpectNoTrace even though some calls return 1001.
    QkExtent1d e(c.lo, c.hi);
    // s is preset to 99 so each case can tell whether Inversion wrote it.
    double s = 99;
    EXPECT_EQ(e.Inversion(c.t, s), c.rc);
    EXPECT_EQ(s, c.s);
  }
  ExpectNoTrace();
}

TEST_F(QkExtentTest, IntervalEvaluationSnappingAndTests) {
  QkExtent1d e(0, 10);
  // Evaluate is min + t * (max - min) with t clamped to [0, 1]: 0.25 gives 2.5, -1 gives 0 and 2
  // gives 10.
  EXPECT_EQ(e.Evaluate(-1), 0);
  EXPECT_EQ(e.Evaluate(0.25), 2.5);
  EXPECT_EQ(e.Evaluate(2), 10);
  EXPECT_EQ(e.ClampValue(-3), 0);
  EXPECT_EQ(e.ClampValue(12), 10);
  EXPECT_EQ(e.ClampValue(4), 4);
  EXPECT_TRUE(e.ContainsValue(10));
  EXPECT_FALSE(e.ContainsValue(10.000001));
  // The results fit a snapping distance of tolerance times length, 0.1 * 10 = 1. So 0.5 snaps to
  // 0, 9.5 snaps to 10 and 5 stays. With tolerance 0, values outside the interval are still
  // clamped onto its ends.
  EXPECT_EQ(e.SnapToEnd(0.5, 0.1), 0);
  EXPECT_EQ(e.SnapToEnd(5, 0.1), 5);
  EXPECT_EQ(e.SnapToEnd(-3, 0), 0);
  EXPECT_EQ(e.SnapToEnd(9.5, 0.1), 10);
  EXPECT_EQ(e.SnapToEnd(12, 0), 10);
  // True at the midpoint 5, false just above it.
  EXPECT_TRUE(e.GetTLeftEval(5));
  EXPECT_FALSE(e.GetTLeftEval(5.0001));
  // Here 0.1 acts as an absolute distance, not one scaled by the length. 0.05 and 9.95 lie within
  // it of an end, and 0.1 exactly does not, because the comparison is strict.
  EXPECT_TRUE(e.IsValueOnBoundary(0.05, 0.1));
  EXPECT_FALSE(e.IsValueOnBoundary(0.1, 0.1));  // strict
  EXPECT_TRUE(e.IsValueOnBoundary(9.95, 0.1));
  EXPECT_TRUE(QkExtent1d(-1e-12, 10).IsContainedBy(e));   // within (0 + 1 + 10) * 1e-12
  // -1e-10 lies beyond the 11e-12 allowance, so containment fails.
  EXPECT_FALSE(QkExtent1d(-1e-10, 10).IsContainedBy(e));
  // [10, 12] shares the end 10 with [0, 10], so it is not disjoint.
  EXPECT_TRUE(QkExtent1d(11, 12).AreDisjoint(e));
  EXPECT_FALSE(QkExtent1d(10, 12).AreDisjoint(e));
  ExpectNoTrace();
}

TEST_F(QkExtentTest, IntervalUnionIntersectionDistances) {
  // out is preset to [7, 7] so a failed Intersect can be seen to leave it untouched.
  QkExtent1d a(0, 1), out(7, 7);
  EXPECT_EQ(a.Intersect(QkExtent1d(2, 3), out), 1001);
  EXPECT_EQ(out.GetMin(), 7);
  ExpectTrace({{1001, "QkExtent1d.h", ""}});
  EXPECT_EQ(a.Intersect(QkExtent1d(0.5, 3), out), 1000);
  EXPECT_EQ(out.GetMin(), 0.5);
  EXPECT_EQ(out.GetMax(), 1);
  a.Union(QkExtent1d(2, 3), out);
  EXPECT_EQ(out.GetMin(), 0);
  EXPECT_EQ(out.GetMax(), 3);
  // The gap between [0, 1] and [2, 3] is 2 - 1 = 1 in either order, and overlapping intervals give
  // 0. The maximum distance spans the farthest ends, 3 - 0 = 3.
  EXPECT_EQ(a.MinimumDistance(QkExtent1d(2, 3)), 1);
  EXPECT_EQ(QkExtent1d(2, 3).MinimumDistance(a), 1);
  EXPECT_EQ(a.MinimumDistance(QkExtent1d(0.5, 3)), 0);
  EXPECT_EQ(a.MaximumDistance(QkExtent1d(2, 3)), 3);
  ExpectNoTrace();
  a.Union(QkExtent1d(), out);  // the empty interval is not valid: reported
  ExpectTrace({{1005, "QkExtent1d.h", "QK_ASSERT"}});
}

// The period is the length 2: -0.5 + 2 = 1.5 and 4.5 - 4 = 0.5. Exact multiples keep their side: 4
// maps to 2 but -2 maps to 0.
TEST_F(QkExtentTest, PeriodicWrapTable) {
  struct Case {
    double lo, hi, t, expected;
  };
  const Case cases[] = {
      {0, 2, -0.5, 1.5}, {0, 2, 4.5, 0.5}, {0, 2, 2, 2},     {0, 2, 0, 0},
      {0, 2, -2, 0},     {0, 2, 4, 2},     {0, 2, 1e9 + 0.5, 0.5},
      {0, 2, -1e9 - 0.5, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "t=" << c.t);
    // Near-equality is used because wrapping 1e9 + 0.5 involves subtracting large multiples of the
    // period.
    EXPECT_DOUBLE_EQ(QkExtent1d(c.lo, c.hi).PeriodicWrap(c.t), c.expected);
  }
  ExpectNoTrace();

  // Whole periods go at once: a distant value is wrapped without a long walk.
  double far = QkExtent1d(0, 1).PeriodicWrap(1e15 + 0.25);
  // Only the range is checked for a value fifteen orders of magnitude beyond the period.
  EXPECT_GE(far, 0.0);
  EXPECT_LE(far, 1.0);
  ExpectNoTrace();

  // No usable period, or no finite value: reported, value unchanged.
  const double inf = std::numeric_limits<double>::infinity();
  // The refused cases are: zero length [1, 1], a default interval (min above max), infinite t, an
  // infinite max, and 1e300 / 1e-300, a period count of 1e600 that overflows double.
  struct Refused {
    QkExtent1d e;
    double t;
  };
  const Refused refused[] = {
      {QkExtent1d(1, 1), 5},  {QkExtent1d(), 5},       {QkExtent1d(0, 2), inf},
      {QkExtent1d(0, 2), -inf}, {QkExtent1d(0, inf), 5}, {QkExtent1d(0, 1e-300), 1e300},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(testing::Message() << "t=" << r.t);
    // Each refusal returns t unchanged and leaves exactly one 1007 entry.
    EXPECT_EQ(r.e.PeriodicWrap(r.t), r.t);
    ExpectTrace({{1007, "QkExtent1d.h", ""}});
  }
  double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN never compares equal to itself, so it is checked with isnan.
  EXPECT_TRUE(std::isnan(QkExtent1d(0, 2).PeriodicWrap(nan)));
  ExpectTrace({{1007, "QkExtent1d.h", ""}});
}

// ---- 2D ----

TEST_F(QkExtentTest, BoxConstruction2d) {
  QkExtent2d empty;
  ExpectVec(empty.GetMin(), 1e20, 1e20);
  ExpectVec(empty.GetMax(), -1e20, -1e20);
  // Corners (1, 0) and (0, 1) are sorted per axis into [0, 1] x [0, 1], and one 1007 entry is
  // recorded.
  QkExtent2d covering(QkVector2d(1, 0), QkVector2d(0, 1));
  ExpectVec(covering.GetMin(), 0, 0);
  ExpectVec(covering.GetMax(), 1, 1);
  ExpectTrace({{1007, "QkExtent2d.h", ""}});
  // Building from a 3D box keeps x and y and drops z.
  QkExtent2d box(QkExtent3d(QkVector3d(1, 2, 3), QkVector3d(4, 5, 6)));
  ExpectVec(box.GetMin(), 1, 2);
  ExpectVec(box.GetMax(), 4, 5);
  // x is reversed (1 > 0), so the call returns 1007 and min still reads (1, 2).
  EXPECT_EQ(box.SetMinMax(QkVector2d(1, 1), QkVector2d(0, 2)), 1007);
  ExpectVec(box.GetMin(), 1, 2);
  EXPECT_EQ(box.SetMinMaxX(3, 2), 1007);
  EXPECT_EQ(box.SetMinMaxY(3, 2), 1007);
  // The three reversed calls accumulate three 1007 entries, checked together here.
  ExpectTrace({{1007, "QkExtent2d.h", ""}, {1007, "QkExtent2d.h", ""}, {1007, "QkExtent2d.h", ""}});
  EXPECT_EQ(box.SetMinMaxX(-1, 1), 1000);
  EXPECT_EQ(box.SetInterval(7, QkExtent1d(10, 20)), 1000);
  ExpectVec(box.GetMin(), -1, 10);
  ExpectVec(box.GetMax(), 1, 20);
  // The size is x [-1, 1] -> 2 and y [10, 20] -> 10.
  ExpectVec(box.GetSize(), 2, 10);
  box.ExpandAbsolute(1);
  ExpectVec(box.GetMin(), -2, 9);
  ExpectNoTrace();
  box.ExpandAbsolute(-1);
  ExpectTrace({{1005, "QkExtent2d.h", "QK_ASSERT"}});
  QkExtent2d().AssertValid();
  ExpectTrace({{1005, "QkExtent2d.h", "QK_ASSERT"}});
}

TEST_F(QkExtentTest, BoxUnionIntersectionContainment2d) {
  QkExtent2d unit(QkVector2d(0, 0), QkVector2d(1, 1));
  // The 5e-13 gap is within tolerance, so the boxes count as touching. Their intersection is a
  // sliver whose min x exceeds its max x by that gap.
  QkExtent2d touching(QkVector2d(1 + 5e-13, 0), QkVector2d(2, 1));
  EXPECT_FALSE(unit.AreDisjoint(touching));
  QkExtent2d out;
  EXPECT_EQ(unit.Intersect(touching, out), 1000);
  EXPECT_NEAR(out.GetMin().x - out.GetMax().x, 5e-13, 1e-15);
  QkExtent2d apart(QkVector2d(1.5, 0), QkVector2d(2, 1));
  EXPECT_TRUE(unit.AreDisjoint(apart));
  // out is set to unit first, so the refused Intersect can be seen to leave max at (1, 1).
  out = unit;
  EXPECT_EQ(unit.Intersect(apart, out), 1007);
  ExpectVec(out.GetMax(), 1, 1);
  ExpectTrace({{1007, "QkExtent2d.h", ""}});

  unit.Union(apart, out);
  ExpectVec(out.GetMin(), 0, 0);
  ExpectVec(out.GetMax(), 2, 1);
  EXPECT_DOUBLE_EQ(unit.MinimumDistance(apart), 0.5);
  // The x gap is 4 - 1 = 3 and the y gap is 5 - 1 = 4, so the squared distance is 9 + 16 = 25.
  EXPECT_DOUBLE_EQ(unit.MinimumDistanceSquared(QkExtent2d(QkVector2d(4, 5), QkVector2d(6, 6))),
                   9 + 16);
  // The farthest pair runs from corner (0, 0) to the point (3, 4), a distance of 5.
  EXPECT_DOUBLE_EQ(unit.MaximumDistance(QkExtent2d(QkVector2d(3, 4), QkVector2d(3, 4))), 5);
  // From (0, 0) to (2, 1): 4 + 1 = 5.
  EXPECT_DOUBLE_EQ(unit.MaximumDistanceSquared(apart), 5);

  // -1e-12 falls within the containment allowance and -1e-11 does not.
  EXPECT_TRUE(QkExtent2d(QkVector2d(-1e-12, 0), QkVector2d(1, 1)).IsContainedBy(unit));
  EXPECT_FALSE(QkExtent2d(QkVector2d(-1e-11, 0), QkVector2d(1, 1)).IsContainedBy(unit));
  EXPECT_TRUE(unit.ContainsPoint2d(QkVector2d(1.05, 0.5), 0.1));
  EXPECT_FALSE(unit.ContainsPoint2d(QkVector2d(1.2, 0.5), 0.1));
  ExpectVec(unit.ClampPoint2d(QkVector2d(-1, 2)), 0, 1);
  EXPECT_TRUE(unit.IsPoint2dOnBoundary(QkVector2d(5, 0.99), 0.1));  // edge lines taken whole
  EXPECT_FALSE(unit.IsPoint2dOnBoundary(QkVector2d(0.5, 0.5), 0.1));
  // True at the middle of u; false for v at 0.6, past its middle.
  EXPECT_TRUE(unit.GetULeftEval(0.5));
  EXPECT_FALSE(unit.GetVLeftEval(0.6));
  ExpectNoTrace();
}

TEST_F(QkExtentTest, BoxInversionAndEvaluation2d) {
  QkExtent2d box(QkVector2d(0, 0), QkVector2d(2, 4));
  struct Case {
    QkVector2d p;
    int32_t rc;
    QkVector2d uv;  // (99, 99) = untouched
  };
  // (1, 1) in [0, 2] x [0, 4] gives (0.5, 0.25). A point 5e-13 past the corner snaps to (1, 1).
  // Points outside return 1001 and leave uv at 99.
  const Case cases[] = {
      {{1, 1}, 1000, {0.5, 0.25}},
      {{2 + 5e-13, 4}, 1000, {1, 1}},
      {{3, 1}, 1001, {99, 99}},
      {{1, -1}, 1001, {99, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y);
    QkVector2d uv(99, 99);
    EXPECT_EQ(box.Inversion(c.p, uv), c.rc);
    ExpectVec(uv, c.uv.x, c.uv.y);
  }
  // A flat box gives 0 across its flat side instead of NaN.
  QkVector2d uv(99, 99);
  // The v side has zero height, so v comes out 0 while u is 0.5.
  EXPECT_EQ(QkExtent2d(QkVector2d(0, 1), QkVector2d(2, 1)).Inversion(QkVector2d(1, 1), uv), 1000);
  ExpectVec(uv, 0.5, 0);

  QkVector2d mapped;
  // (1, 1) inverts to (0.5, 0.25). Flag 1 places these swapped into [10, 20]^2: x = 10 + 0.25 * 10
  // = 12.5 and y = 10 + 0.5 * 10 = 15. Flag 0 gives (15, 12.5).
  EXPECT_EQ(box.Point2dMapToDomain(QkVector2d(1, 1), QkExtent2d(QkVector2d(10, 10), QkVector2d(20, 20)),
                                   1, mapped),
            1000);
  ExpectVec(mapped, 12.5, 15);
  EXPECT_EQ(box.Point2dMapToDomain(QkVector2d(1, 1), QkExtent2d(QkVector2d(10, 10), QkVector2d(20, 20)),
                                   0, mapped),
            1000);
  ExpectVec(mapped, 15, 12.5);
  // (5, 1) lies outside box, so the mapping returns 1001.
  EXPECT_EQ(box.Point2dMapToDomain(QkVector2d(5, 1), box, 0, mapped), 1001);
  ExpectNoTrace();

  ExpectVec(box.Evaluate(0.5, 0.25), 1, 1);
  ExpectNoTrace();
  // u = 1.5 is clamped to 1, giving x = 2, and is reported. v = -1 is clamped to 0 the same way.
  ExpectVec(box.Evaluate(1.5, 0.5), 2, 2);
  ExpectTrace({{1005, "QkExtent2d.h", "QK_ASSERT"}});
  ExpectVec(box.Evaluate(0.5, -1), 1, 0);
  ExpectTrace({{1005, "QkExtent2d.h", "QK_ASSERT"}});
  // EvaluateExtended does not clamp: 0 + 1.5 * 2 = 3, and nothing is reported.
  ExpectVec(box.EvaluateExtended(1.5, 0.5), 3, 2);
  ExpectNoTrace();
}

// ---- 3D ----

TEST_F(QkExtentTest, BoxConstruction3d) {
  QkExtent3d empty;
  ExpectVec(empty.GetMin(), 1e20, 1e20, 1e20);
  ExpectVec(empty.GetMax(), -1e20, -1e20, -1e20);
  empty.AddPoint3d(QkVector3d(1, 2, 3));
  ExpectVec(empty.GetMin(), 1, 2, 3);
  ExpectVec(empty.GetMax(), 1, 2, 3);

  QkExtent3d box(QkVector3d(0, 0, 0), QkVector3d(1, 2, 3));
  ExpectVec(box.GetMin(), 0, 0, 0);
  ExpectVec(box.GetMax(), 1, 2, 3);
  // An x inversion of 1e-13 is within tolerance. Both ends take the smaller value 1 - 1e-13, and
  // nothing is reported.
  QkExtent3d nearly(QkVector3d(1, 0, 0), QkVector3d(1 - 1e-13, 1, 1));
  ExpectVec(nearly.GetMin(), 1 - 1e-13, 0, 0);
  ExpectVec(nearly.GetMax(), 1 - 1e-13, 1, 1);
  ExpectNoTrace();
  // Corners are sorted per axis into (1, 0, 1) and (2, 1, 5), with one 1007 entry.
  QkExtent3d covering(QkVector3d(2, 0, 5), QkVector3d(1, 1, 1));
  ExpectVec(covering.GetMin(), 1, 0, 1);
  ExpectVec(covering.GetMax(), 2, 1, 5);
  ExpectTrace({{1007, "QkExtent3d.h", ""}});

  // z is reversed (4 > 1), so the call returns 1007 and max still reads (1, 2, 3).
  EXPECT_EQ(box.SetMinMax(QkVector3d(0, 0, 4), QkVector3d(1, 1, 1)), 1007);
  ExpectVec(box.GetMax(), 1, 2, 3);
  ExpectTrace({{1007, "QkExtent3d.h", ""}});
  QkExtent3d().AssertValid();
  ExpectTrace({{1005, "QkExtent3d.h", "QK_ASSERT"}});
}

TEST_F(QkExtentTest, BoxUnionIntersectionInversion3d) {
  QkExtent3d a(QkVector3d(0, 0, 0), QkVector3d(2, 2, 2));
  QkExtent3d b(QkVector3d(1, 1, 1), QkVector3d(3, 4, 5));
  QkExtent3d out;
  a.Union(b, out);
  ExpectVec(out.GetMin(), 0, 0, 0);
  ExpectVec(out.GetMax(), 3, 4, 5);
  EXPECT_EQ(a.Intersect(b, out), 1000);
  ExpectVec(out.GetMin(), 1, 1, 1);
  ExpectVec(out.GetMax(), 2, 2, 2);
  QkExtent3d far(QkVector3d(5, 6, 2), QkVector3d(6, 7, 3));
  EXPECT_TRUE(a.AreDisjoint(far));
  // The refused Intersect leaves out as the [1, 2]^3 from the successful one, which is later
  // checked to lie in a.
  EXPECT_EQ(a.Intersect(far, out), 1007);
  ExpectVec(out.GetMin(), 1, 1, 1);
  ExpectTrace({{1007, "QkExtent3d.h", ""}});
  // Touching boxes are not disjoint (strict test).
  EXPECT_FALSE(a.AreDisjoint(QkExtent3d(QkVector3d(2, 0, 0), QkVector3d(3, 1, 1))));

  EXPECT_DOUBLE_EQ(a.MinimumDistance(far), 5);  // gaps 3, 4, 0
  EXPECT_DOUBLE_EQ(a.MinimumDistanceSquared(far), 25);
  // The farthest spans per axis are 3 - 0, 4 - 0 and 5 - 0: 9 + 16 + 25.
  EXPECT_DOUBLE_EQ(a.MaximumDistanceSquared(b), 9 + 16 + 25);
  // From a's corner (2, 2, 2) to (0, 0, 0) the distance is sqrt(12) = 2 * sqrt(3).
  EXPECT_DOUBLE_EQ(a.MaximumDistance(QkExtent3d(QkVector3d(0, 0, 0), QkVector3d(2, 0, 1))), 2 * std::sqrt(3.0));
  EXPECT_TRUE(out.IsContainedBy(a));
  EXPECT_FALSE(b.IsContainedBy(a));
  EXPECT_TRUE(a.ContainsPoint3d(QkVector3d(2.05, 1, 1), 0.1));
  EXPECT_FALSE(a.ContainsPoint3d(QkVector3d(2.2, 1, 1), 0.1));

  QkVector3d uvw;
  // Over [1, 3] x [1, 4] x [1, 5]: (2 - 1) / 2, (2.5 - 1) / 3 and (3 - 1) / 4 are all 0.5.
  EXPECT_EQ(b.Invert(QkVector3d(2, 2.5, 3), uvw), 1000);
  ExpectVec(uvw, 0.5, 0.5, 0.5);
  // (4 - 1) / 2 = 1.5 is written out even though the point lies outside, and 1001 is returned.
  EXPECT_EQ(b.Invert(QkVector3d(4, 1, 1), uvw), 1001);
  ExpectVec(uvw, 1.5, 0, 0);  // written even when outside
  QkExtent3d flat(QkVector3d(0, 0, 1), QkVector3d(2, 2, 1));
  EXPECT_EQ(flat.Invert(QkVector3d(1, 1, 1), uvw), 1000);
  ExpectVec(uvw, 0.5, 0.5, 0);  // flat side: the raw difference
  ExpectVec(b.Evaluate(0.5, 0.5, 0.5), 2, 2.5, 3);
  ExpectNoTrace();
  // 1 + 2 * (3 - 1) = 5 is returned as is, and the reported u of 2 is not clamped.
  ExpectVec(b.Evaluate(2, 0, 0), 5, 1, 1);  // reported, not clamped
  ExpectTrace({{1005, "QkExtent3d.h", "QK_ASSERT"}});

  QkVector3d center;
  double radius;
  // The center is the box middle (1, 1, 1). The radius is half the diagonal, sqrt(12) / 2 =
  // sqrt(3).
  a.ComputeSphereBound(center, radius);
  ExpectVec(center, 1, 1, 1);
  EXPECT_DOUBLE_EQ(radius, std::sqrt(3.0));
  QkExtent3d grown = a;
  grown.ExpandAbsolute(1);
  ExpectVec(grown.GetMin(), -1, -1, -1);
  QkExtent3d rel(QkVector3d(0, 0, 0), QkVector3d(3, 0, 4));
  rel.ExpandRelative(0.2);  // diagonal 5
  // 0.2 times diagonal 5 gives 1, and each side moves out by that absolute amount.
  ExpectVec(rel.GetMin(), -1, -1, -1);
  ExpectVec(rel.GetMax(), 4, 1, 5);
  ExpectNoTrace();
}

TEST_F(QkExtentTest, LineIntersectionTable) {
  QkExtent3d unit(QkVector3d(0, 0, 0), QkVector3d(1, 1, 1));
  struct Case {
    const char* name;
    QkVector3d point, direction;
    int32_t rc;
    uint32_t count;
    double t0, t1;  // 99 = untouched
  };
  // Along x from -1 with unit speed, the line enters at t = 1 and leaves at t = 2. From (2, 0,
  // 0.5) along (1, -1, 0), t = -1 reaches corner (1, 1), so negative parameters count. From (3, 0)
  // every point has x + y = 3 > 2, so the line misses.
  const Case cases[] = {
      {"through along x", {-1, 0.5, 0.5}, {1, 0, 0}, 1000, 2, 1, 2},
      {"through backwards", {2, 0.5, 0.5}, {-2, 0, 0}, 1000, 2, 0.5, 1},
      {"diagonal", {0, 0, 0}, {1, 1, 1}, 1000, 2, 0, 1},
      {"short direction", {-1, 0.5, 0.5}, {1e-4, 0, 0}, 1007, 77, 99, 99},
      {"misses", {-1, 5, 0.5}, {1, 0, 0}, 1000, 0, 99, 99},
      {"tangent at an edge", {1, 1, 0.5}, {1, -1, 0}, 1000, 1, 0, 0},
      {"passes a corner", {3, 0, 0.5}, {1, -1, 0}, 1000, 0, 99, 99},
      {"touches a corner", {2, 0, 0.5}, {1, -1, 0}, 1000, 1, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // count and t are preset so cases that leave them untouched can be told apart.
    uint32_t count = 77;
    double t0 = 99, t1 = 99;
    EXPECT_EQ(unit.IntersectLine(c.point, c.direction, count, t0, t1), c.rc);
    EXPECT_EQ(count, c.count);
    EXPECT_DOUBLE_EQ(t0, c.t0);
    EXPECT_DOUBLE_EQ(t1, c.t1);
  }
  ExpectNoTrace();
}

TEST_F(QkExtentTest, ConeBound) {
  QkExtent3d a(QkVector3d(0, 0, 0), QkVector3d(1, 1, 1));
  QkExtent3d b(QkVector3d(10, 0, 0), QkVector3d(11, 1, 1));
  QkVector3d axis;
  double half = 0;
  EXPECT_EQ(a.ComputeConeBoundTo(b, axis, half), 1000);
  ExpectVec(axis, 10, 0, 0);
  // The centers lie 10 apart along x. Each box's bounding radius is sqrt(3) / 2, so the half-angle
  // is asin(sqrt(3) / 10).
  EXPECT_DOUBLE_EQ(half, std::asin(std::sqrt(3.0) / 10));

  // Overlapping boxes: every direction.
  QkExtent3d c(QkVector3d(0.5, 0, 0), QkVector3d(1.5, 1, 1));
  EXPECT_EQ(a.ComputeConeBoundTo(c, axis, half), 1000);
  // Overlapping boxes, or a box with itself, give a half-angle of kPi, covering every direction.
  EXPECT_EQ(half, kPi);
  ExpectVec(axis, 1, 0, 0);
  EXPECT_EQ(a.ComputeConeBoundTo(a, axis, half), 1000);
  EXPECT_EQ(half, kPi);
  ExpectVec(axis, 0, 0, 1);
  ExpectNoTrace();
}

TEST_F(QkExtentTest, SubdivideLargestDirection) {
  struct Case {
    QkVector3d max;
    uint32_t direction;
  };
  // The result covers ties as well: (1, 2, 2) picks 2 and (4, 1, 4) picks 0.
  const Case cases[] = {
      {{1, 1, 1}, 0}, {{1, 2, 2}, 2}, {{1, 3, 2}, 1}, {{2, 1, 3}, 2}, {{4, 1, 4}, 0},
  };
  for (const Case& c : cases) {
    QkExtent3d box(QkVector3d(0, 0, 0), c.max);
    QkExtent3d first, second;
    uint32_t direction = 9;
    EXPECT_EQ(box.SubdivideLargestDirection(first, second, direction), 1000);
    EXPECT_EQ(direction, c.direction);
    // The box is halved at the middle of the chosen axis: first runs from 0 to mid, second from
    // mid to max.
    double mid = c.max[direction] / 2;
    EXPECT_EQ(first.GetMax()[direction], mid);
    EXPECT_EQ(second.GetMin()[direction], mid);
    EXPECT_EQ(first.GetMin()[direction], 0);
    EXPECT_EQ(second.GetMax()[direction], c.max[direction]);
  }
  ExpectNoTrace();
}

}  // namespace
