// Chart points kept by value in the translator's containers.
#include "ZvSurfaceSurfaceIntersectionPoint.h"

#include <gtest/gtest.h>

#include "ZvStdMap.h"
#include "ZvStdPair.h"
#include "ZvSwap.h"

namespace {

typedef ZvSurfaceSurfaceIntersectionPoint ChartPoint;

// Each coordinate is a distinct multiple of t: point is (t, 2t, 3t), uvFirst is (t, -t), uvSecond
// is (-t, t), so any field shows which record it came from.
ChartPoint MakePoint(double t) {
  ChartPoint p;
  p.point = QkVector3d(t, 2 * t, 3 * t);
  p.uvFirst = QkVector2d(t, -t);
  p.uvSecond = QkVector2d(-t, t);
  return p;
}

// Reversing records 1, 2, 3 puts record 3 first and record 1 last; swapping slots 0 and 1 then
// leaves record 2 first (point.z 6) and record 3 second (uvSecond.y 3).
TEST(ZvSurfaceSurfaceIntersectionPointTest, ReversedAndSwappedAsWholeRecords) {
  ChartPoint points[3] = {MakePoint(1), MakePoint(2), MakePoint(3)};
  ZvReverseRange(points, points + 3);
  EXPECT_EQ(points[0].point.x, 3.0);
  EXPECT_EQ(points[0].uvFirst.y, -3.0);
  EXPECT_EQ(points[2].uvSecond.x, -1.0);
  ZvSwap(points[0], points[1]);
  EXPECT_EQ(points[0].point.z, 6.0);
  EXPECT_EQ(points[1].uvSecond.y, 3.0);
}

// Chart points keyed by a curve parameter.
TEST(ZvSurfaceSurfaceIntersectionPointTest, MapByParameterKeepsEveryRecordIntact) {
  ZvStdMap<double, ChartPoint> chart;
  const double parameters[] = {0.5, 0.1, 0.9, 0.3, 0.7};
  for (int round = 0; round < 8; ++round) {
    for (double t : parameters) {
      // Five fractions plus rounds 0 to 7 give 40 distinct keys, from 0.1 to 7.9.
      double key = t + round;
      chart[key] = MakePoint(key);
      ASSERT_EQ(chart.IsOkay(), ZV_OK);
    }
  }
  ASSERT_EQ(chart.size(), 40u);
  double previous = -1;
  // Strictly rising keys, each checked against its record's fields, show that no record was lost,
  // duplicated or mixed.
  for (const ZvStdPair<double, ChartPoint>* e = chart.begin(); e != chart.end(); ++e) {
    EXPECT_LT(previous, e->first);
    previous = e->first;
    EXPECT_EQ(e->second.point.y, 2 * e->first);
    EXPECT_EQ(e->second.uvFirst.x, e->first);
    EXPECT_EQ(e->second.uvSecond.x, -e->first);
  }
}

}  // namespace
