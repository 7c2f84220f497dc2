// The intersection chart of two kernel surfaces: an ordered list of chart points, each a 3D
// point with its UV on either surface, where a UV that is not trusted is marked unusable
// (1e50, 1e50). A chart is filled from the rough samples of an intersection curve, refined where
// usability changes along it and subdivided until its points lie close enough together. Each
// surface is seen through a chart surface, which may switch once to an extended copy of its
// surface (an offset at distance 0 allowed to run beyond the domain) for drops near the
// boundary. Points of the common curve are found by alternating drops onto both surfaces, along
// a segment by bisection of an edge marker, and between two chart points by a search over
// fractions of the segment.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvCurveInterpolation.h"
#include "ZvEdgeMarker.h"
#include "ZvRuvoKernelCopies.h"
#include "ZvStdMap.h"
#include "ZvStdSet.h"
#include "ZvStdVector.h"
#include "ZvSurfaceSurfaceIntersectionPoint.h"
#include "qk/QkContext.h"
#include "qk/QkExtent2d.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

// The mark of an unset value; an unusable UV is (kZvUnset, kZvUnset).
constexpr double kZvUnset = 1e50;

// Usability of a chart point on the first surface, the second, and both.
bool ZvUsableOnFirst(const ZvSurfaceSurfaceIntersectionPoint& point);
bool ZvUsableOnSecond(const ZvSurfaceSurfaceIntersectionPoint& point);
bool ZvFullyUsable(const ZvSurfaceSurfaceIntersectionPoint& point);

// One surface of the intersection as the chart sees it. Owns its extended surface; not
// copyable.
class ZvIntersectionChartSurface : public ZvNewDelete {
 public:
  // The surface (not owned) with its natural UV domain as the UV box.
  ZvIntersectionChartSurface(const QkContext& context, const QkSurface* surface);
  ~ZvIntersectionChartSurface();
  ZvIntersectionChartSurface(const ZvIntersectionChartSurface&) = delete;
  ZvIntersectionChartSurface& operator=(const ZvIntersectionChartSurface&) = delete;

  // The extended surface once it exists and is in use, else the surface.
  const QkSurface* GetSurface() const;
  // The UV box while the extended surface is in use, else the surface's natural UV domain.
  QkExtent2d GetChartSurfaceUVDomain() const;
  const QkExtent2d& GetUVBox() const { return m_uvBox; }
  const QkContext& GetContext() const { return *m_context; }
  bool IsUsingExtendedSurface() const { return m_useExtended; }
  bool IsExtendedSurface(const QkSurface* surface) const {
    return m_extended != nullptr && surface == m_extended;
  }

  // Builds the extended surface once and widens the UV box by a quarter of its diagonal on
  // every side; on failure nothing is kept.
  ZvResultCode MakeExtendedSurface();
  // Drops the point onto the current surface over its natural domain, or onto the extended
  // surface within the UV box. Usable: nearer than 10 x tolerance, or (not on the extended
  // surface) anywhere but within 1e-6 of the box's sides.
  ZvResultCode DropPointOnSurface(const QkVector3d& point, bool useExtended, double tolerance,
                                  bool& usable, QkVector3d& dropped, QkVector2d& uv,
                                  double& distance);
  // A drop onto the surface, then (once) onto the extended surface, which stays in use when it
  // serves; a usable drop raises the tolerance to its distance.
  ZvResultCode CarefulDropPoint(const QkVector3d& point, double& tolerance, bool& usable,
                                QkVector3d& dropped, QkVector2d& uv, double& distance);
  // The UV box becomes the surface's natural UV domain widened to hold every UV; gives the
  // number of UVs.
  uint32_t ExpandDomainToUVPoints(const QkTA<QkVector2d>& uvs);
  // Switches to the extended surface (kept from then on).
  void UseExtendedSurface() { m_useExtended = true; }

 private:
  const QkContext* m_context;
  const QkSurface* m_surface;
  QkExtent2d m_uvBox;
  QkOffsetSurface* m_extended;
  bool m_useExtended;
};

// The chart point of `point` from its drops onto both chart surfaces (result code, UV and
// distance of each), with the working tolerance and the step; `error` receives the larger drop
// distance.
ZvSurfaceSurfaceIntersectionPoint ZvChartPointFromDrops(
    const ZvIntersectionChartSurface& a, const ZvIntersectionChartSurface& b, ZvResultCode aResult,
    const QkVector2d& aUV, double aDistance, ZvResultCode bResult, const QkVector2d& bUV,
    double bDistance, const QkVector3d& point, double tolerance, double step, double& error);

// The chart point of `point`: plain drops within the chart surfaces' UV boxes, or (careful)
// drops that may switch a chart surface to its extended surface and grow the tolerance.
ZvSurfaceSurfaceIntersectionPoint MakeSurfaceSurfaceIntersectionPoint(
    ZvIntersectionChartSurface& a, ZvIntersectionChartSurface& b, bool careful,
    const QkVector3d& point, double tolerance, double step, double& error);

class ZvIntersectionChart : public ZvNewDelete {
 public:
  ZvIntersectionChart(const QkContext& context, ZvIntersectionChartSurface& a,
                      ZvIntersectionChartSurface& b, double tolerance, double step,
                      double largestError);
  ZvIntersectionChart(const ZvIntersectionChart&) = delete;
  ZvIntersectionChart& operator=(const ZvIntersectionChart&) = delete;

  // Subdivision stops with 1001 rather than make a chart of more points than this.
  static constexpr uint32_t kMostPoints = 1000;

  const QkContext& GetContext() const { return *m_context; }
  ZvIntersectionChartSurface& GetSurfaceA() const { return *m_a; }
  ZvIntersectionChartSurface& GetSurfaceB() const { return *m_b; }
  double GetTolerance() const { return m_tolerance; }
  double GetStep() const { return m_step; }
  double GetLargestError() const { return m_largestError; }

  uint32_t GetNumberOfPoints() const { return m_points.size(); }
  const ZvSurfaceSurfaceIntersectionPoint& GetChartPoint(uint32_t i) const { return m_points[i]; }
  // Appends a point as it is (1002 without memory).
  ZvResultCode AppendPoint(const ZvSurfaceSurfaceIntersectionPoint& point);

  // The chart point of `point`; a fully usable one may raise the largest error. Never fails.
  ZvResultCode MakeChartPoint(const QkVector3d& point, bool careful,
                              ZvSurfaceSurfaceIntersectionPoint& result);
  // Careful chart points of the samples in order, leaving out those closer than 5 x tolerance
  // to the last chart point.
  ZvResultCode AddSamplePoints(const ZvStdVector<QkVector3d>& samples);
  // Appends the 3D point of every chart point.
  ZvResultCode GetPoints(ZvStdVector<QkVector3d>& points) const;
  double GetLength() const;
  // The length over the gaps (0 with fewer than two points).
  double GetMeanSpacing() const;
  // The smallest gap (1e50 with fewer than two points).
  double GetMinimumSpacing() const;
  // The first and last fully usable points; 1001 unless first < last.
  ZvResultCode FindUsableRange(unsigned& first, unsigned& last) const;
  // A chart point between a and b through one surface's parameters, a drop of their middle, or
  // their middle.
  ZvResultCode MakeMidPoint(const ZvSurfaceSurfaceIntersectionPoint& a,
                            const ZvSurfaceSurfaceIntersectionPoint& b,
                            ZvSurfaceSurfaceIntersectionPoint& result);
  // The point of the common curve between a and b most nearly as far from both.
  ZvResultCode MakeIntersectionMidPoint(const ZvSurfaceSurfaceIntersectionPoint& a,
                                        const ZvSurfaceSurfaceIntersectionPoint& b,
                                        ZvSurfaceSurfaceIntersectionPoint& result);
  // Between each fully usable point and a neighbour that is not, a chart point where the
  // segment stops lying on both surfaces.
  ZvResultCode RefineAtUsabilityChanges(double distance);
  // Midpoints until no two neighbours lie the spacing or more apart. 1001 when the chart would
  // pass kMostPoints or a midpoint does not shorten its gap.
  ZvResultCode Subdivide(double spacing);
  // The tolerance becomes at least twice the largest error.
  void GrowTolerance();
  void ClearPoints() { m_points.clear(); }

 private:
  // Inserts the point before index i (1002 without memory).
  ZvResultCode InsertPoint(uint32_t i, const ZvSurfaceSurfaceIntersectionPoint& point);

  const QkContext* m_context;
  ZvIntersectionChartSurface* m_a;
  ZvIntersectionChartSurface* m_b;
  double m_tolerance;
  double m_step;
  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint> m_points;
  double m_largestError;
};

// Alternating drops onto a and b (over their natural domains) from `start`, each time from the
// surface the point lies farther from, until it lies within the tolerance of both (found; the
// point itself is kept, not a drop) or 20 passes have run. A failing drop is a miss.
ZvResultCode DropPointToIntersection(const QkSurface* a, const QkSurface* b, double tolerance,
                                     const QkVector3d& start, bool& found,
                                     ZvSurfaceSurfaceIntersectionPoint& result);
// The same, giving only the 3D point.
ZvResultCode FindIntersectionPoint(const QkSurface* a, const QkSurface* b, double tolerance,
                                   const QkVector3d& start, bool& found, QkVector3d& result);

// Valid at a fraction of the segment from start to end when a point of the common curve lies
// within the maximum distance of the segment's point there.
class ZvIntersectionEdgeMarker : public ZvEdgeMarker {
 public:
  ZvIntersectionEdgeMarker(double tolerance, const QkSurface* a, const QkSurface* b,
                           const QkVector3d& start, const QkVector3d& end, double maximumDistance)
      : m_tolerance(tolerance), m_a(a), m_b(b), m_start(start), m_end(end),
        m_maximumDistance(maximumDistance) {}
  ZvResultCode IsValid(double fraction, bool& valid) const override;
  QkVector3d PointAt(double fraction) const { return m_start + (m_end - m_start) * fraction; }

 private:
  double m_tolerance;
  const QkSurface* m_a;
  const QkSurface* m_b;
  QkVector3d m_start;
  QkVector3d m_end;
  double m_maximumDistance;
};

// The point of the common curve where the segment from start to end stops lying on both
// surfaces; found when it lies 10 x tolerance or more from the start.
ZvResultCode FindIntersectionAlongSegment(const QkContext& context, const QkSurface* a,
                                          const QkSurface* b, double tolerance,
                                          const QkVector3d& start, const QkVector3d& end,
                                          double maximumDistance, bool& found,
                                          QkVector3d& result);
// The best start between p0 and p1 at fraction s (through a's parameters, b's, or the chord).
ZvResultCode StartPointAtFraction(const QkSurface* a, const QkSurface* b, double tolerance,
                                  const ZvSurfaceSurfaceIntersectionPoint& p0,
                                  const ZvSurfaceSurfaceIntersectionPoint& p1, double s,
                                  QkVector3d& start);
// A point of the common curve between p0 and p1 from the start at fraction s.
ZvResultCode IntersectAtFraction(const QkSurface* a, const QkSurface* b, double tolerance,
                                 const ZvSurfaceSurfaceIntersectionPoint& p0,
                                 const ZvSurfaceSurfaceIntersectionPoint& p1, double s, bool& ok,
                                 ZvSurfaceSurfaceIntersectionPoint& result);

// Points of the common curve between two chart points, by fraction of the segment.
class ZvIntersectionSegmentSearch : public ZvNewDelete {
 public:
  ZvIntersectionSegmentSearch(const QkSurface* a, const QkSurface* b, double tolerance)
      : m_a(a), m_b(b), m_tolerance(tolerance) {}
  ZvIntersectionSegmentSearch(const ZvIntersectionSegmentSearch&) = delete;
  ZvIntersectionSegmentSearch& operator=(const ZvIntersectionSegmentSearch&) = delete;

  typedef ZvStdMap<double, ZvSurfaceSurfaceIntersectionPoint>::value_type Entry;

  // The entries found on either side of t (1005 when t is not strictly inside).
  ZvResultCode Bracket(double t, const Entry*& lower, const Entry*& upper) const;
  ZvResultCode ComputeAtFraction(double t, bool& done, bool& ok,
                                 ZvSurfaceSurfaceIntersectionPoint& result) const;
  ZvResultCode ProcessFraction(double t, bool lowSide, ZvStdSet<double>& pending);
  // The points found strictly between a and b, in order.
  ZvResultCode FindInteriorPoints(const ZvSurfaceSurfaceIntersectionPoint& a,
                                  const ZvSurfaceSurfaceIntersectionPoint& b,
                                  ZvStdVector<ZvSurfaceSurfaceIntersectionPoint>& result);

 private:
  const QkSurface* m_a;
  const QkSurface* m_b;
  double m_tolerance;
  ZvStdMap<double, ZvSurfaceSurfaceIntersectionPoint> m_points;
};
