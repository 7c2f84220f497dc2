// The view of a SAT body made from its records: the topology walked through the typed lookups of
// the record classes, the geometry read by the probes' own evaluator (ZvsatRecordGeometry).
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvSatTransform.h"
#include "ZvsatTopology.h"

namespace {

std::string Name(const char* what, int index) {
  return std::string(what) + " #" + std::to_string(index);
}

// t - a taken into (-period / 2, period / 2].
double Centred(double t, double a, double period) {
  double d = std::remainder(t - a, period);
  return a + d;
}

// An edge's curve record over the stretch between its vertices.
class RecordEdgeCurve : public ZvsatCurveView {
 public:
  // A whole curve record, from the start of its domain to its end.
  RecordEdgeCurve(const ZvSatFile& file, int index) {
    if (!m_curve.Make(file, index, ZvsatPlacement())) return;
    m_ok = std::isfinite(m_curve.First()) && std::isfinite(m_curve.Last());
    if (!m_ok) m_why = "it has no bounded domain";
    m_start = m_curve.Direction() > 0 ? m_curve.First() : m_curve.Last();
    m_span = m_curve.Direction() * (m_curve.Last() - m_curve.First());
  }

  RecordEdgeCurve(const ZvSatFile& file, const ZvSatEntityEdge& edge, const ZvsatVec& start,
                  const ZvsatVec& end, bool closed, const ZvsatPlacement& placement) {
    if (!m_curve.Make(file, edge.m_curve, placement)) return;
    m_ok = true;
    double ts = 0, te = 0;
    const double ds = m_curve.Foot(start, ts);
    const double de = m_curve.Foot(end, te);
    if (!std::isfinite(ds) || !std::isfinite(de)) {
      m_why = "its vertices cannot be placed on its curve";
      m_ok = false;
      return;
    }
    closed = closed || Gap(start, end) == 0;
    // The direction along the curve's parameter: the curve's own, against it for a reversed edge.
    const int direction = m_curve.Direction() * (edge.m_reversed ? -1 : 1);
    if (m_curve.Periodic()) {
      const double period = m_curve.Last() - m_curve.First();
      double span = direction > 0 ? std::fmod(te - ts, period) : -std::fmod(ts - te, period);
      if (direction > 0 && span < 0) span += period;
      if (direction < 0 && span > 0) span -= period;
      if (closed || span == 0) span = direction * period;
      m_start = ts;
      m_span = span;
    } else if (Gap(m_curve.At(m_curve.First()), m_curve.At(m_curve.Last())) <=
               1e-9 * (1 + Length(start))) {
      // A curve whose ends meet: a closed edge runs all of it; a vertex where the ends meet
      // stands at either end, the one from which (or to which) the edge runs its own way.
      const double first = m_curve.First(), last = m_curve.Last();
      if (closed) {
        ts = direction > 0 ? first : last;
        te = direction > 0 ? last : first;
      } else if (direction * (te - ts) < 0) {
        // The feet run against the edge: one of them, the nearer to an end, stands for the
        // other end.
        const bool endMoves = direction > 0 ? te - first < last - ts : last - te < ts - first;
        if (endMoves)
          te = direction > 0 ? last : first;
        else
          ts = direction > 0 ? first : last;
      }
      m_start = ts;
      m_span = te - ts;
    } else {
      m_start = ts;
      m_span = te - ts;
    }
    if (!std::isfinite(m_span)) {
      m_why = "its stretch of the curve is not finite";
      m_ok = false;
    }
  }

  std::string Kind() const override { return m_curve.Kind(); }
  std::string Why() const override {
    if (m_ok) return "";
    return m_why.empty() ? m_curve.Why() : m_why;
  }
  bool Sample(int n, std::vector<ZvsatVec>& points,
              std::vector<ZvsatVec>& tangents) const override {
    if (!m_ok) return false;
    points.clear();
    tangents.clear();
    const double sign = m_span < 0 ? -1 : 1;
    for (int i = 0; i < n; ++i) {
      ZvsatVec p, d;
      m_curve.Evaluate(m_start + m_span * i / (n - 1), p, d);
      points.push_back(p);
      tangents.push_back(sign * d);
    }
    return true;
  }
  // The nearest point of the edge's own stretch of the curve, not of the whole curve: two edges
  // on one curve record (the two halves of a circle) must not stand for each other.
  bool Near(const ZvsatVec& p, double& distance, ZvsatVec& tangent) const override {
    if (!m_ok) return false;
    double t = 0;
    distance = m_curve.Foot(p, t);
    if (!Within(t)) {
      distance = CurveFoot(
          [&](double s, ZvsatVec& q, ZvsatVec& d) {
            m_curve.Evaluate(s, q, d);
            return true;
          },
          m_start, m_start + m_span, p, t);
    }
    ZvsatVec q, d;
    m_curve.Evaluate(t, q, d);
    tangent = (m_span < 0 ? -1.0 : 1.0) * d;
    return true;
  }
  double Allowance() const override { return m_curve.FitTolerance(); }

 private:
  // Whether the curve's parameter t lies on the stretch, a whole period away counting for a
  // periodic curve.
  bool Within(double t) const {
    const double low = std::min(m_start, m_start + m_span),
                 high = std::max(m_start, m_start + m_span);
    const double slack = 1e-12 * (1 + std::fabs(low) + std::fabs(high));
    if (m_curve.Periodic()) {
      const double period = m_curve.Last() - m_curve.First();
      if (high - low >= period - slack) return true;
      t = low + std::fmod(std::fmod(t - low, period) + period, period);
    }
    return t >= low - slack && t <= high + slack;
  }

  ZvsatRecordCurve m_curve;
  bool m_ok = false;
  std::string m_why;
  double m_start = 0, m_span = 0;
};

// A face's surface record with the face's sense.
class RecordFaceSurface : public ZvsatSurfaceView {
 public:
  RecordFaceSurface(const ZvSatFile& file, const ZvSatEntityFace& face,
                    const ZvsatPlacement& placement)
      : m_sense(face.m_reversed ? -1 : 1) {
    m_ok = m_surface.Make(file, face.m_surface, placement);
  }
  std::string Kind() const override { return m_surface.Kind(); }
  std::string Why() const override { return m_ok ? "" : m_surface.Why(); }
  bool Near(const ZvsatVec& p, double& distance, ZvsatVec& normal) const override {
    if (!m_ok) return false;
    double u = 0, v = 0;
    distance = m_surface.Foot(p, u, v);
    normal = m_sense * m_surface.Normal(u, v);
    return true;
  }
  bool Sample(const std::vector<ZvsatVec>& boundary, std::vector<ZvsatVec>& points,
              std::vector<ZvsatVec>& normals) const override {
    if (!m_ok) return false;
    double u0, u1, v0, v1;
    m_surface.Domain(u0, u1, v0, v1);
    const double pu = m_surface.PeriodU(), pv = m_surface.PeriodV();
    if (!boundary.empty()) {
      // The box of the boundary's feet, each periodic direction unrolled round the first foot.
      bool first = true;
      double a = 0, b = 0;
      for (const ZvsatVec& p : boundary) {
        double u = 0, v = 0;
        m_surface.Foot(p, u, v);
        if (!std::isfinite(u) || !std::isfinite(v)) continue;
        if (first) {
          a = u, b = v;
          u0 = u1 = u, v0 = v1 = v;
          first = false;
          continue;
        }
        if (pu > 0) u = Centred(u, a, pu);
        if (pv > 0) v = Centred(v, b, pv);
        u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
      }
      if (first) return false;
    }
    if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1))
      return false;
    points.clear();
    normals.clear();
    const int n = 7;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double u = u0 + (u1 - u0) * i / (n - 1), v = v0 + (v1 - v0) * j / (n - 1);
        points.push_back(m_surface.At(u, v));
        normals.push_back(m_sense * m_surface.Normal(u, v));
      }
    return true;
  }
  double Allowance() const override { return m_surface.FitTolerance(); }

 private:
  ZvsatRecordSurface m_surface;
  bool m_ok = false;
  double m_sense;
};

// Walks the records of one body into a view.
class Walker {
 public:
  Walker(const ZvSatFile& file, ZvsatTopology& view, int part, ZvsatTake take)
      : m_file(file), m_view(view), m_part(part), m_take(take) {}

  void Body(int index) {
    const ZvSatEntityBody* body = ZvSatEntityBody::Get(m_file, index);
    if (!body) return Problem("no body record at $" + std::to_string(index));
    if (body->m_transform >= 0) {
      const ZvSatEntityTransform* transform = ZvSatEntityTransform::Get(m_file, body->m_transform);
      if (!transform) return Problem(Name("body", index) + " names no transform");
      m_placement = ZvsatPlacement(transform->m_transf);
    }
    // Each shell counts as a part of its own: faces written as shells of their own (an
    // exploded body) hold copies of the edges they shared.
    const int part = m_part;
    int shells = 0;
    Ring<ZvSatEntityLump>("lump", body->m_lump, [&](int, const ZvSatEntityLump* lump) {
      Ring<ZvSatEntityShell>("shell", lump->m_shell, [&](int, const ZvSatEntityShell* shell) {
        m_part = ZvsatTopology::Part(part, shells++);
        if (m_take != ZvsatTake::kWires)
          Ring<ZvSatEntityFace>("face", shell->m_face,
                                [&](int f, const ZvSatEntityFace* face) { Face(f, *face); });
        if (m_take != ZvsatTake::kFaces) Wires(shell->m_wire);
      });
    });
    m_part = ZvsatTopology::Part(part, shells);
    if (m_take != ZvsatTake::kFaces) Wires(body->m_wire);
    m_part = part;
  }

 private:
  void Problem(const std::string& text) { m_view.problems.push_back(text); }

  // Visits each record of a ring once; a ring that runs back into itself is a problem.
  template <class Record, class Visit>
  void Ring(const char* what, int first, Visit visit) {
    std::set<int> seen;
    for (int index = first; index >= 0;) {
      const Record* record = Record::Get(m_file, index);
      if (!record) return Problem("the " + std::string(what) + " ring from #" +
                                  std::to_string(first) + " names no " + what + " at #" +
                                  std::to_string(index));
      if (!seen.insert(index).second)
        return Problem("the " + std::string(what) + " ring from #" + std::to_string(first) +
                       " runs back into #" + std::to_string(index));
      visit(index, record);
      index = record->m_next;
      if (index == first) break;
    }
  }

  int Vertex(int index) {
    auto found = m_vertices.find(index);
    if (found != m_vertices.end()) return found->second;
    const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(m_file, index);
    const ZvSatEntityPoint* point =
        vertex ? ZvSatEntityPoint::Get(m_file, vertex->m_point) : nullptr;
    int made = -1;
    if (!point) {
      Problem(Name("vertex", index) + " has no point");
    } else {
      const ZvSatPosition& p = point->m_position;
      const double tolerance =
          vertex->CanSafelyCastToType(kZvSatTagEntityTVertex)
              ? std::fmax(0.0, static_cast<const ZvSatEntityTVertex*>(vertex)->m_tolerance)
              : 0.0;
      made = m_view.AddVertex(m_placement.Point({p.x, p.y, p.z}), Name("vertex", index), m_part,
                              tolerance);
    }
    m_vertices[index] = made;
    return made;
  }

  // The view's edge of an edge record, -1 for one without curve or vertices.
  int Edge(int index, const ZvSatEntityEdge& edge) {
    auto found = m_edges.find(index);
    if (found != m_edges.end()) return found->second;
    m_edges[index] = -1;
    const int start = Vertex(edge.m_startVertex), end = Vertex(edge.m_endVertex);
    if (start < 0 || end < 0) return -1;
    ZvsatTopology::Edge made;
    made.start = start;
    made.end = end;
    made.name = Name("edge", index);
    made.part = m_part;
    // A tolerant edge's curve need only lie within its tolerance of where its faces meet, and
    // near a tolerant vertex within the vertex's.
    if (edge.CanSafelyCastToType(kZvSatTagEntityTEdge))
      made.allowance = std::fmax(0.0, static_cast<const ZvSatEntityTEdge&>(edge).m_tolerance);
    made.allowance = std::max({made.allowance, m_view.vertexAllowances[start],
                               m_view.vertexAllowances[end]});
    made.curve.reset(new RecordEdgeCurve(m_file, edge, m_view.vertices[start], m_view.vertices[end],
                                         edge.m_startVertex == edge.m_endVertex, m_placement));
    m_view.edges.push_back(std::move(made));
    return m_edges[index] = static_cast<int>(m_view.edges.size() - 1);
  }

  void Face(int index, const ZvSatEntityFace& face) {
    ZvsatTopology::Face made;
    made.name = Name("face", index);
    made.part = m_part;
    made.surface.reset(new RecordFaceSurface(m_file, face, m_placement));
    Ring<ZvSatEntityLoop>("loop", face.m_loop, [&](int l, const ZvSatEntityLoop* loop) {
      ZvsatTopology::Loop ring;
      ring.name = Name("loop", l);
      Ring<ZvSatEntityCoedge>("coedge", loop->m_coedge,
                              [&](int c, const ZvSatEntityCoedge* coedge) {
        const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(m_file, coedge->m_edge);
        if (!edge) return Problem(Name("coedge", c) + " names no edge");
        ZvsatTopology::Use use;
        use.name = Name("coedge", c);
        use.forward = !coedge->m_reversed;
        if (edge->m_curve < 0)
          use.vertex = Vertex(edge->m_startVertex);
        else
          use.edge = Edge(coedge->m_edge, *edge);
        if (use.edge >= 0 || use.vertex >= 0) ring.uses.push_back(use);
      });
      made.loops.push_back(std::move(ring));
    });
    m_view.faces.push_back(std::move(made));
  }

  // The wires of a ring, their edges loose edges of the view. A wire's coedges are those its
  // first coedge reaches along the next pointers and along the previous ones (a wire may name
  // any of its coedges first, and the coedge at a free end points to itself).
  void Wires(int first) {
    Ring<ZvSatEntityWire>("wire", first, [&](int w, const ZvSatEntityWire* wire) {
      ZvsatTopology::Wire made;
      made.name = Name("wire", w);
      std::set<int> seen;
      auto walk = [&](int from, bool next) {
        for (int c = from; c >= 0 && seen.insert(c).second;) {
          const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, c);
          if (!coedge) break;
          const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(m_file, coedge->m_edge);
          if (edge && edge->m_curve >= 0) {
            const int e = Edge(coedge->m_edge, *edge);
            if (e >= 0) made.edges.push_back(e);
          }
          c = next ? coedge->m_next : coedge->m_previous;
        }
      };
      walk(wire->m_coedge, true);
      if (const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, wire->m_coedge))
        walk(coedge->m_previous, false);
      m_view.wires.push_back(std::move(made));
    });
  }

  const ZvSatFile& m_file;
  ZvsatTopology& m_view;
  int m_part;
  ZvsatTake m_take;
  ZvsatPlacement m_placement;
  std::map<int, int> m_vertices, m_edges;
};

}  // namespace

void ZvsatRecordBody(const ZvSatFile& file, int index, ZvsatTopology& view, int part,
                     ZvsatTake take) {
  Walker(file, view, part, take).Body(index);
}

void ZvsatRecordLooseCurves(const ZvSatFile& file, ZvsatTopology& view, int part) {
  std::set<int> named;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, static_cast<int>(e->first)))
      named.insert(edge->m_curve);
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    if (named.count(index) || !ZvSatEntityCurve::Get(file, index)) continue;
    ZvsatTopology::Edge edge;
    edge.curve.reset(new RecordEdgeCurve(file, index));
    edge.name = Name("curve", index);
    edge.part = part;
    std::vector<ZvsatVec> ends, tangents;
    if (!edge.curve->Sample(2, ends, tangents)) continue;
    edge.start = view.AddVertex(ends[0], "start of " + edge.name, part);
    edge.end = view.AddVertex(ends[1], "end of " + edge.name, part);
    view.edges.push_back(std::move(edge));
  }
}

std::vector<int> ZvsatBodyRecords(const ZvSatFile& file) {
  std::vector<int> bodies;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (ZvSatEntityBody::Get(file, static_cast<int>(e->first)))
      bodies.push_back(static_cast<int>(e->first));
  return bodies;
}
