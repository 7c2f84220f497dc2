// Curve classification: where points lie against a face (QkPointClass), a parameter interval
// of a curve with the classification of its points (QkCurveInterval), and a curve cut into
// such intervals (QkCurveClass, which owns its intervals: a copy owns a copy of them).
#pragma once
#include <cstdint>
#include <vector>

#include "qk/QkDefs.h"
#include "qk/QkExtent1d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"
#include "qk/QkVector2d.h"

class QkCurve;
class QkEdge;
class QkSurface;
class QkVertex;

class QkPointClass {
 public:
  QkPointClass()
      : m_pointClass(QK_POINT_UNCLASSIFIED), m_object(nullptr), m_deviation(0.0), m_t(0.0),
        m_uv(0.0, 0.0) {}
  QkPointClass(const QkPointClass&) = default;
  QkPointClass& operator=(const QkPointClass&) = default;
  ~QkPointClass() {}

  QkPointClassType GetPointClass() const { return m_pointClass; }
  void SetPointClass(QkPointClassType c) { m_pointClass = c; }
  QkObject* GetObject() const { return m_object; }
  void SetObject(QkObject* object) { m_object = object; }
  double GetDeviation() const { return m_deviation; }
  void SetDeviation(double d) { m_deviation = d; }
  double GetTParam() const { return m_t; }
  void SetTParam(double t) { m_t = t; }
  QkVector2d GetUVParam() const { return m_uv; }
  void SetUVParam(const QkVector2d& uv) { m_uv = uv; }

 private:
  QkPointClassType m_pointClass;
  QkObject* m_object;
  double m_deviation;
  double m_t;
  QkVector2d m_uv;
};

class QkCurveInterval {
 public:
  // An empty interval; each point class unclassified (100), everything else 0.
  QkCurveInterval() {}
  explicit QkCurveInterval(const QkExtent1d& interval) : m_interval(interval) {}
  QkCurveInterval(const QkCurveInterval&) = default;
  QkCurveInterval& operator=(const QkCurveInterval&) = default;
  ~QkCurveInterval() {}

  const QkExtent1d& GetInterval() const { return m_interval; }
  QkPointClass& GetPointClass(uint32_t i) { return m_classes[i < 3 ? i : 2]; }

 private:
  QkExtent1d m_interval;
  QkPointClass m_classes[3];
};

class QkCurveClass : public QkObject {
 public:
  // The curve cut into `count` intervals, copied from `intervals` into the classification's
  // own storage (in its context's pool). When the copy cannot be made, 1002 is reported and
  // the classification holds no intervals.
  QkCurveClass(const QkCurve* curve, const QkExtent1d& interval, const QkCurve* second,
               double tolerance, uint32_t count, const QkCurveInterval* intervals);
  // Every member from the curve on, with a copy of the intervals; no context (the copy's own
  // allocation gives it one).
  QkCurveClass(const QkCurveClass& other);
  QkCurveClass& operator=(const QkCurveClass& other);
  ~QkCurveClass() override;

  int32_t GetType() const override { return 16200; }
  int IsKindOf(int32_t id) const override { return id == 16200 || id == 11001; }
  // Classification of the curve (three-dimensional, on the surface) over the interval against
  // a face on the surface: IntersectVertices notes where the curve passes within the tolerance
  // of a vertex, IntersectEdges where it meets an edge elsewhere; the interval is then cut at
  // those parameters into intervals (at most the count given at construction, when not 0),
  // each with the classes of its start (point class 0), its inside (1) and its end (2): 104 at
  // a vertex (object the vertex), 103 on an edge (object the edge, T the edge's parameter),
  // and inside the face 101 or outside 100 (found in the face's (u, v) from its UV curves, or
  // its edges' images on a plane; 100 when the face has neither). A run of the curve along an
  // edge is met at its ends. `flag` and `other` are accepted and not needed. 1001 when a
  // curve does not evaluate, 1007 beyond the count of intervals.
  virtual int32_t IntersectVertices(const QkTA<QkVertex*>& vertices, const QkSurface& surface, int flag, QkSurface* other);
  virtual int32_t IntersectEdges(const QkTA<QkEdge*>& edges, const QkSurface& surface, int flag, QkSurface* other);

  const QkCurve* GetCurve() const { return m_curve; }
  void SetCurve(const QkCurve* curve) { m_curve = curve; }
  QkExtent1d GetInterval() const { return m_interval; }
  double GetTolerance() const { return m_tolerance; }
  void SetTolerance(double tolerance) { m_tolerance = tolerance; }
  int GetIsRayfire() const { return m_rayFire; }
  void SetIsRayfire(int on) { m_rayFire = on; }
  int GetIgnoreTangency() const { return m_ignoreTangency; }
  void SetIgnoreTangency(int on) { m_ignoreTangency = on; }
  void SetDo3DRefinement(int on) { m_refine3D = on; }
  uint32_t GetSize() const { return m_count; }

  // An index at or past the count is reported; the access then gives a default interval or a
  // scratch one.
  QkCurveInterval GetAt(uint32_t i) const {
    QK_ASSERT(i < m_count, 258);
    return i < m_count ? m_intervals[i] : QkCurveInterval();
  }
  QkCurveInterval& operator[](uint32_t i) {
    QK_ASSERT(i < m_count, 262);
    if (i < m_count) return m_intervals[i];
    static thread_local QkCurveInterval scratch;
    scratch = QkCurveInterval();
    return scratch;
  }
  const QkCurveInterval& operator[](uint32_t i) const {
    QK_ASSERT(i < m_count, 265);
    if (i < m_count) return m_intervals[i];
    static thread_local QkCurveInterval scratch;
    scratch = QkCurveInterval();
    return scratch;
  }

 private:
  // Own storage holding a copy of `count` intervals; false (no intervals) without memory.
  bool TakeIntervals(uint32_t count, const QkCurveInterval* intervals);
  void FreeIntervals();
  // The intervals made from the hits noted so far, classified against the face of the edges.
  int32_t Rebuild(const QkSurface& surface, const QkTA<QkEdge*>* edges);

  // Where the curve meets the face's vertices and edges.
  struct Hit {
    double t;
    QkPointClassType kind;
    QkObject* object;
    double objectT;
  };

  const QkCurve* m_curve;
  const QkCurve* m_second;
  double m_tolerance;
  QkExtent1d m_interval;
  uint32_t m_value;
  QkCurveInterval* m_intervals;
  uint32_t m_count;
  uint32_t m_value2;
  int m_ignoreTangency;
  int m_rayFire;
  int m_refine3D;
  std::vector<Hit> m_hits;
  uint32_t m_limit = 0;  // the count given at construction (0: no limit)
};

class QkFilletSideEdgeCurveClass : public QkCurveClass {
 public:
  QkFilletSideEdgeCurveClass(const QkCurve* curve, const QkExtent1d& interval,
                             const QkCurve* second, double tolerance, uint32_t count,
                             const QkCurveInterval* intervals)
      : QkCurveClass(curve, interval, second, tolerance, count, intervals) {}
  QkFilletSideEdgeCurveClass(const QkFilletSideEdgeCurveClass&) = default;
  QkFilletSideEdgeCurveClass& operator=(const QkFilletSideEdgeCurveClass&) = default;
  ~QkFilletSideEdgeCurveClass() override {}

  int32_t IntersectVertices(const QkTA<QkVertex*>& vertices, const QkSurface& surface, int flag, QkSurface* other) override;  // stub: later
  int32_t IntersectEdges(const QkTA<QkEdge*>& edges, const QkSurface& surface, int flag,
                         QkSurface* other) override {
    (void)edges;
    (void)surface;
    (void)flag;
    (void)other;
    return 1000;
  }
};
