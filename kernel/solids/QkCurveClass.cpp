// Stand-in for the kernel's curve classification: its own copy of the intervals.
#include "qk/QkCurveClass.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "QkBrepEditor.h"
#include "QkGeomSupport.h"
#include "QkTopologySearch.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurface.h"

// Holds the curve, the optional second curve, the tolerance and the interval; `count` becomes the
// limit that Rebuild checks against the number of intervals, whether or not `intervals` is given.
QkCurveClass::QkCurveClass(const QkCurve* curve, const QkExtent1d& interval,
                           const QkCurve* second, double tolerance, uint32_t count,
                           const QkCurveInterval* intervals)
    : m_curve(curve), m_second(second), m_tolerance(tolerance), m_interval(interval),
      m_value(0), m_intervals(nullptr), m_count(0), m_value2(0), m_ignoreTangency(0),
      m_rayFire(0), m_refine3D(0), m_limit(count) {
  // The intervals are copied only when a list is given; a failed allocation is reported with 1002
  // and leaves the object with no intervals.
  if (!TakeIntervals(intervals ? count : 0, intervals))
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

// Copies every field, but the copy gets its own block of intervals rather than the other's
// pointer; m_intervals starts null, so a zero count leaves it empty.
QkCurveClass::QkCurveClass(const QkCurveClass& other)
    : QkObject(other), m_curve(other.m_curve), m_second(other.m_second),
      m_tolerance(other.m_tolerance), m_interval(other.m_interval), m_value(other.m_value),
      m_intervals(nullptr), m_count(0), m_value2(other.m_value2),
      m_ignoreTangency(other.m_ignoreTangency), m_rayFire(other.m_rayFire),
      m_refine3D(other.m_refine3D), m_hits(other.m_hits), m_limit(other.m_limit) {
  if (!TakeIntervals(other.m_count, other.m_intervals))
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

// Copies the intervals first and changes the other fields only once that succeeds, so on failure
// the old intervals, count and context stay.
QkCurveClass& QkCurveClass::operator=(const QkCurveClass& other) {
  if (&other == this) return *this;
  QkCurveInterval* keptIntervals = m_intervals;
  uint32_t keptCount = m_count;
  const QkContext* keptContext = m_context;
  QkObject::operator=(other);
  // TakeIntervals does nothing for a zero count, so the members are emptied here; otherwise
  // assigning an empty list would keep the old block.
  m_intervals = nullptr;
  m_count = 0;
  if (!TakeIntervals(other.m_count, other.m_intervals)) {
    m_context = keptContext;
    m_intervals = keptIntervals;
    m_count = keptCount;
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return *this;
  }
  // Freed only now, after the new block is in place.
  qkos_Free(keptIntervals, nullptr);
  m_curve = other.m_curve;
  m_second = other.m_second;
  m_tolerance = other.m_tolerance;
  m_interval = other.m_interval;
  m_value = other.m_value;
  m_value2 = other.m_value2;
  m_ignoreTangency = other.m_ignoreTangency;
  m_rayFire = other.m_rayFire;
  m_refine3D = other.m_refine3D;
  m_hits = other.m_hits;
  m_limit = other.m_limit;
  return *this;
}

QkCurveClass::~QkCurveClass() { FreeIntervals(); }

// Allocates a zeroed block from the object's pool and copy-constructs each interval into it; the
// count is set only after all are built. Callers must clear m_intervals first, since the old
// pointer is overwritten.
bool QkCurveClass::TakeIntervals(uint32_t count, const QkCurveInterval* intervals) {
  // Zero count: nothing is allocated and the members are left as they are.
  if (count == 0) return true;
  void* block = qkos_Calloc(count, sizeof(QkCurveInterval), GetMemPool());
  if (!block) return false;
  m_intervals = static_cast<QkCurveInterval*>(block);
  for (uint32_t i = 0; i < count; ++i) new (&m_intervals[i]) QkCurveInterval(intervals[i]);
  m_count = count;
  return true;
}

void QkCurveClass::FreeIntervals() {
  qkos_Free(m_intervals, nullptr);
  m_intervals = nullptr;
  m_count = 0;
}

// ---- Classification against a face's vertices and edges ------------------------------------

namespace {

// The face on the surface that uses one of the edges (upward), or null.
const QkFace* FaceOn(const QkSurface& surface, const QkTA<QkEdge*>& edges) {
  // Each edge's uses are walked through its list for GetSize steps; the surface is matched by
  // address, so an equal but separate surface is not found.
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkTopology* u = edges[i] ? edges[i]->GetList() : nullptr;
    for (uint32_t k = 0; u && k < edges[i]->GetSize(); ++k, u = u->GetNext()) {
      const QkFace* face = QkBrepEditor::FaceOf(static_cast<const QkEdgeuse*>(u));
      if (face && face->GetSurface() == &surface) return face;
    }
  }
  return nullptr;
}

}  // namespace

// Records a vertex hit at each curve parameter within the larger of the class and vertex
// tolerances; flag and other are unused. Rebuild gets no edges, so no face is found and no point
// is marked inside.
int32_t QkCurveClass::IntersectVertices(const QkTA<QkVertex*>& vertices, const QkSurface& surface,
                                        int flag, QkSurface* other) {
  (void)flag;
  (void)other;
  if (!m_curve) return QKG_FAIL(1001, "no curve to classify");
  std::vector<double> ts;
  for (uint32_t i = 0; i < vertices.GetSize(); ++i) {
    const QkVertex* v = vertices[i];
    if (!v) continue;
    const int32_t rc = qksearch::ParametersNear(*m_curve, m_interval, v->GetPoint(),
                                                std::max(m_tolerance, v->GetTolerance()), ts);
    if (rc != 1000) return rc;
    for (double t : ts)
      m_hits.push_back({t, QK_POINT_AT_VERTEX, const_cast<QkVertex*>(v), 0.0});
  }
  // Hits from earlier calls stay in m_hits, so vertices and edges can be added in separate calls
  // and are rebuilt together.
  return Rebuild(surface, nullptr);
}

int32_t QkCurveClass::IntersectEdges(const QkTA<QkEdge*>& edges, const QkSurface& surface, int flag,
                                     QkSurface* other) {
  (void)flag;
  (void)other;
  if (!m_curve) return QKG_FAIL(1001, "no curve to classify");
  std::vector<std::pair<double, double>> meetings;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    const QkEdge* e = edges[i];
    if (!e || !e->GetCurve()) continue;
    const double tolerance = std::max(m_tolerance, e->GetTolerance());
    // Each meeting pairs the curve's parameter with the edge's.
    const int32_t rc = qksearch::Meetings(*m_curve, m_interval, *e->GetCurve(), e->GetInterval(),
                                          tolerance, meetings);
    if (rc != 1000) return rc;
    for (const auto& m : meetings) {
      // Where the curve passes a vertex it is at the vertex, not on the edge.
      QkVector3d p;
      if (m_curve->EvaluatePoint(m.first, p) != 1000) return QKG_FAIL(1001, "the curve does not evaluate");
      bool atVertex = false;
      for (const QkVertex* v : {e->GetStartVertex(), e->GetEndVertex()})
        if (v && (v->GetPoint() - p).Length() <= std::max(tolerance, v->GetTolerance()))
          atVertex = true;
      // A vertex hit already recorded also claims the meeting, tested with the edge-level
      // tolerance only.
      for (const Hit& h : m_hits)
        if (h.kind == QK_POINT_AT_VERTEX &&
            (static_cast<const QkVertex*>(h.object)->GetPoint() - p).Length() <= tolerance)
          atVertex = true;
      if (atVertex) continue;
      // The edge parameter is kept so that an interval end can report where on the edge the curve
      // passes.
      m_hits.push_back({m.first, QK_POINT_ON_BOUNDARY, const_cast<QkEdge*>(e), m.second});
    }
  }
  return Rebuild(surface, &edges);
}

// Keeps the hits inside the interval, merges near duplicates, cuts the interval at each interior
// hit and builds three point classes per piece: start, middle and end.
int32_t QkCurveClass::Rebuild(const QkSurface& surface, const QkTA<QkEdge*>* edges) {
  const double a = m_interval.GetMin(), b = m_interval.GetMax();
  // The merge distance is relative to the interval length; the floor keeps it positive when the
  // interval has zero length.
  const double merge = 1e-9 * std::max(b - a, 1e-300);
  std::vector<Hit> hits;
  for (const Hit& h : m_hits)
    if (h.t >= a - merge && h.t <= b + merge) hits.push_back(h);
  std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.t < y.t; });
  std::vector<Hit> merged;
  for (const Hit& h : hits) {
    if (!merged.empty() && std::fabs(merged.back().t - h.t) <= merge) {
      // Within the merge distance a vertex hit replaces whatever was there, so a curve passing a
      // vertex is reported at the vertex.
      if (h.kind == QK_POINT_AT_VERTEX) merged.back() = h;
      continue;
    }
    merged.push_back(h);
  }
  m_hits = merged;
  // Inside or outside, through the face's loops in (u, v).
  const QkFace* face = edges ? FaceOn(surface, *edges) : nullptr;
  std::vector<qksearch::UVLoop> loops;
  bool canClassify = false;
  // Inside tests need the face's loops in (u, v), sampled with 16, and none of them may wrap;
  // otherwise points get no class.
  if (face && qksearch::FaceUVLoops(*face, 16, loops) == 1000) {
    canClassify = true;
    for (const auto& l : loops) canClassify = canClassify && !l.wraps;
  }
  // Kind 15011 is taken as a plane and projected directly; other surfaces are inverted over their
  // natural domain.
  const QkPlane* plane =
      surface.IsKindOf(15011) ? static_cast<const QkPlane*>(&surface) : nullptr;
  auto classify = [&](double t, QkPointClass& c) {
    c = QkPointClass();
    c.SetTParam(t);
    QkVector3d p;
    if (m_curve->EvaluatePoint(t, p) != 1000) return;
    QkVector2d uv(0, 0);
    bool haveUV = false;
    if (plane)
      haveUV = plane->ProjectPointToUVDomain(p, uv) == 1000;
    else
      haveUV = qksearch::Invert(surface, surface.GetNaturalUVDomain(), p,
                                std::max(m_tolerance, 1e-9), uv);
    if (haveUV) c.SetUVParam(uv);
    // A nonzero winding number marks the point inside; zero leaves it unclassified rather than
    // outside.
    if (canClassify && haveUV)
      c.SetPointClass(qksearch::Winding(loops, uv) != 0 ? QK_POINT_INSIDE
                                                       : QK_POINT_UNCLASSIFIED);
  };
  auto fromHit = [&](const Hit& h, QkPointClass& c) {
    c = QkPointClass();
    c.SetPointClass(h.kind);
    c.SetObject(h.object);
    // Boundary hits report the edge's parameter, vertex hits the curve's.
    c.SetTParam(h.kind == QK_POINT_ON_BOUNDARY ? h.objectT : h.t);
  };
  // Example: interval [0, 1] with hits at 0.3 and 0.7 gives cuts 0, 0.3, 0.7 and 1, so three
  // intervals, the first with its middle classified at 0.15. Hits within the merge distance of
  // either end supply end classes but make no cut.
  std::vector<double> cuts{a};
  for (const Hit& h : m_hits)
    if (h.t > a + merge && h.t < b - merge) cuts.push_back(h.t);
  cuts.push_back(b);
  const uint32_t count = static_cast<uint32_t>(cuts.size() - 1);
  // A zero limit means no limit.
  if (m_limit && count > m_limit)
    return QKG_FAIL(1007, "the curve falls into more intervals than the count given");
  std::vector<QkCurveInterval> made;
  for (uint32_t i = 0; i < count; ++i) {
    QkCurveInterval interval(QkExtent1d(cuts[i], cuts[i + 1]));
    const Hit* start = nullptr;
    const Hit* end = nullptr;
    for (const Hit& h : m_hits) {
      // When several hits lie within the merge distance of a cut, the last one in m_hits is used.
      if (std::fabs(h.t - cuts[i]) <= merge) start = &h;
      if (std::fabs(h.t - cuts[i + 1]) <= merge) end = &h;
    }
    if (start)
      fromHit(*start, interval.GetPointClass(0));
    else
      classify(cuts[i], interval.GetPointClass(0));
    classify(0.5 * (cuts[i] + cuts[i + 1]), interval.GetPointClass(1));
    if (end)
      fromHit(*end, interval.GetPointClass(2));
    else
      classify(cuts[i + 1], interval.GetPointClass(2));
    made.push_back(interval);
  }
  // Same keep-and-restore as the assignment: the old intervals survive a failed allocation.
  QkCurveInterval* keptIntervals = m_intervals;
  const uint32_t keptCount = m_count;
  m_intervals = nullptr;
  m_count = 0;
  if (!TakeIntervals(count, made.data())) {
    m_intervals = keptIntervals;
    m_count = keptCount;
    return QKG_FAIL(1002, "no memory for the intervals");
  }
  qkos_Free(keptIntervals, nullptr);
  return 1000;
}
