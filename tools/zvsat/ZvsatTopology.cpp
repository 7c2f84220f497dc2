/*
 * Compares two topologies, a reference and another view of it, by pairing their vertices by
 * distance, their edges by paired end vertices and, when measuring, by how near a curve's midpoint
 * lies, and their faces by the set of paired edges in their loops, with surface distance breaking
 * ties. Run fixes the order: vertex pairs feed edge pairing through m_nearA, and edge pairs with
 * their directions feed face signatures and loop steps. Only after that are surfaces, curves,
 * loops and wires compared. Every finding goes into a ZvsatComparison as a failure, an extra or a
 * missing name, along with deviation statistics.
 */
#include "ZvsatTopology.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <set>
#include <tuple>

namespace {

// Samples taken on each edge curve in CompareEdge, in both directions.
constexpr int kEdgeSamples = 17;

// Three significant digits; for example 0.0012345 prints as "0.00123".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// The vertices of `to` within `match` of each vertex of `from`, nearest first.
std::vector<std::vector<int>> NearVertices(const std::vector<ZvsatVec>& from,
                                           const std::vector<ZvsatVec>& to, double match) {
  // Indices of `to` are sorted by x, so each query scans only the slab from p.x - match to p.x +
  // match that lower_bound finds. Gap then filters by true distance. For example, with match 0.1
  // and p.x = 5, only the entries with x from 4.9 to 5.1 are tried.
  std::vector<int> order(to.size());
  for (size_t i = 0; i < to.size(); ++i) order[i] = static_cast<int>(i);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return to[a].x < to[b].x; });
  std::vector<double> xs;
  for (int i : order) xs.push_back(to[i].x);
  std::vector<std::vector<int>> near(from.size());
  for (size_t k = 0; k < from.size(); ++k) {
    const ZvsatVec& p = from[k];
    // A non-finite vertex gets an empty list, so it pairs with nothing.
    if (!Finite(p)) continue;
    auto at = std::lower_bound(xs.begin(), xs.end(), p.x - match);
    std::vector<std::pair<double, int>> found;
    for (size_t i = at - xs.begin(); i < xs.size() && xs[i] <= p.x + match; ++i) {
      const double d = Gap(p, to[order[i]]);
      if (d <= match) found.emplace_back(d, order[i]);
    }
    // Pairs sort by distance first, then by the lower index on a tie.
    std::sort(found.begin(), found.end());
    for (const auto& f : found) near[k].push_back(f.second);
  }
  return near;
}

// The middle sample of a curve, with its tangent; false when it cannot be sampled.
bool Middle(const ZvsatCurveView* curve, ZvsatVec& p, ZvsatVec& t) {
  std::vector<ZvsatVec> points, tangents;
  // Three samples are asked for, so index 1 is the middle one. A curve whose Why() is non-empty is
  // refused.
  if (!curve || !curve->Why().empty() || !curve->Sample(3, points, tangents)) return false;
  p = points[1];
  t = tangents[1];
  return Finite(p);
}

// The points of a face's edges, for the surface samples over its region: at most 32 of them,
// spread over the boundary.
std::vector<ZvsatVec> Boundary(const ZvsatTopology& view, const ZvsatTopology::Face& face) {
  std::vector<ZvsatVec> points;
  std::set<int> done;
  for (const auto& loop : face.loops)
    for (const auto& use : loop.uses) {
      // A use of a vertex alone adds that vertex's point.
      if (use.edge < 0) {
        if (use.vertex >= 0) points.push_back(view.vertices[use.vertex]);
        continue;
      }
      // An edge used twice by the face, such as a seam, is sampled only once.
      if (!done.insert(use.edge).second) continue;
      const auto& edge = view.edges[use.edge];
      std::vector<ZvsatVec> samples, tangents;
      // Nine samples per usable curve. Otherwise only the edge's end vertices are used.
      if (edge.curve && edge.curve->Why().empty() && edge.curve->Sample(9, samples, tangents)) {
        points.insert(points.end(), samples.begin(), samples.end());
      } else {
        if (edge.start >= 0) points.push_back(view.vertices[edge.start]);
        if (edge.end >= 0) points.push_back(view.vertices[edge.end]);
      }
    }
  const size_t most = 32;
  if (points.size() <= most) return points;
  std::vector<ZvsatVec> spread;
  // The points are thinned by an even stride. For example, 100 points keep indices 0, 3, 6 and so
  // on up to 96.
  for (size_t i = 0; i < most; ++i) spread.push_back(points[i * points.size() / most]);
  return spread;
}

// The largest allowance of the edges of a face.
double EdgeAllowance(const ZvsatTopology& view, const ZvsatTopology::Face& face) {
  // A face with no edge uses gives 0.
  double largest = 0;
  for (const auto& loop : face.loops)
    for (const auto& use : loop.uses)
      if (use.edge >= 0) largest = std::max(largest, view.edges[use.edge].allowance);
  return largest;
}

// One element of a loop as the reference sees it: an edge with the direction the use runs in,
// or a vertex (edge -1).
struct Step {
  // Steps builds every Step with vertex -1. Edge is the reference's index, or -2 minus the other's
  // index for an edge that has no counterpart.
  int edge;
  int vertex;
  bool forward;
  bool operator==(const Step& o) const {
    return edge == o.edge && vertex == o.vertex && forward == o.forward;
  }
  bool operator<(const Step& o) const {
    return std::tie(edge, vertex, forward) < std::tie(o.edge, o.vertex, o.forward);
  }
};

// The loop's elements with the direction left out, sorted: what two loops must share.
std::vector<std::pair<int, int>> Content(const std::vector<Step>& steps) {
  // Dropping the direction makes a loop and its reversed twin share content. Duplicates stay, so
  // an edge used twice counts twice.
  std::vector<std::pair<int, int>> content;
  for (const Step& s : steps) content.emplace_back(s.edge, s.vertex);
  std::sort(content.begin(), content.end());
  return content;
}

// True when b is a rotation of a.
bool Rotation(const std::vector<Step>& a, const std::vector<Step>& b) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  // Each shift r is tried in turn. For example, a = [e1,e2,e3] and b = [e2,e3,e1] match at r = 1.
  // Directions must agree too, so a loop traversed backwards is not a rotation.
  for (size_t r = 0; r < a.size(); ++r) {
    bool same = true;
    for (size_t i = 0; i < a.size() && same; ++i) same = b[i] == a[(i + r) % a.size()];
    if (same) return true;
  }
  return false;
}

// Holds references to both topologies, so they must outlive it. Run moves the result out, so one
// Comparer yields one result.
class Comparer {
 public:
  Comparer(const ZvsatTopology& a, const ZvsatTopology& b, double limit, double match,
           bool measure)
      : m_a(a), m_b(b), m_limit(limit), m_match(match), m_measure(measure) {}

  ZvsatComparison Run() {
    // The order is required: MatchEdges reads m_nearA, and MatchFaces and every later step read
    // m_edge and m_same.
    MatchVertices();
    MatchEdges();
    MatchFaces();
    // Surfaces and curves are measured only in measuring mode.
    if (m_measure) {
      for (size_t f = 0; f < m_b.faces.size(); ++f)
        if (m_face[f] >= 0) CompareFace(m_a.faces[m_face[f]], m_b.faces[f]);
      for (size_t e = 0; e < m_b.edges.size(); ++e)
        if (m_edge[e] >= 0) CompareEdge(m_a.edges[m_edge[e]], m_b.edges[e], m_same[e]);
    }
    // Loops are checked in both modes.
    for (size_t f = 0; f < m_b.faces.size(); ++f)
      if (m_face[f] >= 0) CompareLoops(m_a.faces[m_face[f]], m_b.faces[f]);
    // Wires are compared only when both sides have some.
    if (!m_a.wires.empty() && !m_b.wires.empty()) CompareWires();
    return std::move(m_result);
  }

 private:
  void Fail(const std::string& line) { m_result.failures.push_back(line); }
  void Extra(const std::string& line) { m_result.extras.push_back(line); }

  void Worst(double d, const std::string& item) {
    // Once a NaN is recorded it stays. A NaN replaces any value, and the first call always records
    // because worstItem is still empty.
    if (std::isnan(m_result.worst)) return;
    if (std::isnan(d) || d > m_result.worst || m_result.worstItem.empty()) {
      m_result.worst = d;
      m_result.worstItem = item;
    }
  }

  void MatchVertices() {
    m_vertex.assign(m_b.vertices.size(), -1);
    // Each vertex of the other takes its nearest reference vertex within match. Several may take
    // the same one, since nothing here makes the choice exclusive.
    m_nearA = NearVertices(m_b.vertices, m_a.vertices, m_match);
    for (size_t v = 0; v < m_b.vertices.size(); ++v) {
      if (m_nearA[v].empty()) {
        Extra(m_b.vertexNames[v] + " has no counterpart within " + Number(m_match));
        continue;
      }
      const int chosen = m_nearA[v].front();
      m_vertex[v] = chosen;
      const double d = Gap(m_b.vertices[v], m_a.vertices[chosen]);
      m_result.vertexDeviation.Add(d);
      m_result.parts[m_b.vertexParts[v]].vertices.Add(d);
      // The negated test makes a NaN distance count as a failure.
      if (!(d <= m_limit)) {
        Fail(m_a.vertexNames[chosen] + " moved by " + Number(d) + " (" + m_b.vertexNames[v] + ")");
        Worst(d, m_a.vertexNames[chosen]);
      }
    }
    // A vertex of the reference is missing when no vertex of the other lies within reach.
    const auto reached = NearVertices(m_a.vertices, m_b.vertices, m_match);
    // Missing vertices are found by searching the other way round, whatever each other vertex
    // chose.
    for (size_t v = 0; v < m_a.vertices.size(); ++v)
      if (reached[v].empty()) m_result.missingVertices.push_back(m_a.vertexNames[v]);
  }

  // True when the reference vertex is one that the other view's vertex may stand for.
  bool Near(int bVertex, int aVertex) const {
    // Two absent ends (-1) count as matching, so edges with no start or end can still pair. One
    // absent end never matches a present one. Any vertex within reach qualifies, not only the
    // nearest.
    if (bVertex < 0 || aVertex < 0) return bVertex < 0 && aVertex < 0;
    const auto& list = m_nearA[bVertex];
    return std::find(list.begin(), list.end(), aVertex) != list.end();
  }

  void MatchEdges() {
    m_edge.assign(m_b.edges.size(), -1);
    m_same.assign(m_b.edges.size(), true);
    // An index of reference edges by vertex. A closed edge (start == end) is listed once.
    std::vector<std::vector<int>> edgesAt(m_a.vertices.size());
    for (size_t e = 0; e < m_a.edges.size(); ++e) {
      const auto& edge = m_a.edges[e];
      if (edge.start >= 0) edgesAt[edge.start].push_back(static_cast<int>(e));
      if (edge.end >= 0 && edge.end != edge.start) edgesAt[edge.end].push_back(static_cast<int>(e));
    }
    struct Candidate {
      double score;
      int b, a;
      bool same;
      bool operator<(const Candidate& o) const {
        return std::tie(score, b, a) < std::tie(o.score, o.b, o.a);
      }
    };
    std::vector<Candidate> candidates;
    for (size_t b = 0; b < m_b.edges.size(); ++b) {
      const auto& edge = m_b.edges[b];
      std::set<int> seen;
      ZvsatVec mid, tangent;
      // Without sampling every score is 0, so ties fall to the lower other index and then the
      // lower reference index.
      const bool sampled = m_measure && Middle(edge.curve.get(), mid, tangent);
      const std::vector<int> none;
      // A crowd of coincident vertices (a broken file) is weighed by the first few only.
      size_t weighed = 0;
      // Candidates are the reference edges at any vertex near this edge's start. An edge without a
      // start gets none and ends up an extra.
      for (int av : edge.start >= 0 ? m_nearA[edge.start] : none)
        for (int a : edgesAt[av]) {
          // At most 4096 distinct reference edges are weighed per edge of the other.
          if (!seen.insert(a).second || seen.size() > 4096) continue;
          const auto& other = m_a.edges[a];
          // Forward means the ends correspond in order; backward means they correspond swapped.
          const bool forward = Near(edge.start, other.start) && Near(edge.end, other.end);
          const bool backward = Near(edge.start, other.end) && Near(edge.end, other.start);
          if (!forward && !backward) continue;
          double score = 0;
          // The direction defaults to forward, and the tangents decide only when both readings
          // fit.
          bool same = forward;
          if (sampled && other.curve && other.curve->Why().empty()) {
            ZvsatVec direction;
            // Past 64 measured candidates, the rest score 1e300. They rank last but can still be
            // chosen. Otherwise the score is the distance from this edge's midpoint to the
            // reference curve.
            if (++weighed > 64 || !other.curve->Near(mid, score, direction) ||
                !std::isfinite(score)) {
              score = 1e300;
            } else if (forward && backward) {
              // A closed edge or two edges between the same vertices: the tangents decide.
              same = Dot(direction, tangent) >= 0;
            }
          }
          candidates.push_back({score, static_cast<int>(b), a, same});
        }
    }
    // A greedy assignment, taking the lowest score first. The ordering ignores `same`.
    std::sort(candidates.begin(), candidates.end());
    std::vector<std::set<int>> takenBy(m_a.edges.size());  // the parts that took each edge
    std::vector<bool> used(m_a.edges.size(), false);
    for (const Candidate& c : candidates) {
      if (m_edge[c.b] >= 0) continue;
      const int part = m_b.edges[c.b].part;
      // A reference edge can be claimed once per part of the other, so edges of different parts
      // may stand for the same reference edge.
      if (takenBy[c.a].count(part)) continue;
      m_edge[c.b] = c.a;
      m_same[c.b] = c.same;
      takenBy[c.a].insert(part);
      used[c.a] = true;
    }
    for (size_t b = 0; b < m_b.edges.size(); ++b)
      if (m_edge[b] < 0) Extra(m_b.edges[b].name + " has no counterpart");
    for (size_t a = 0; a < m_a.edges.size(); ++a)
      if (!used[a]) m_result.missingEdges.push_back(m_a.edges[a].name);
  }

  // A loop's edge uses in the reference's terms. Uses of a vertex alone (a cone's apex, a
  // sphere's pole) are left out: a file may write them or leave them out for the same face.
  std::vector<Step> Steps(const ZvsatTopology::Loop& loop, bool other) const {
    std::vector<Step> steps;
    for (const auto& use : loop.uses) {
      if (use.edge < 0) continue;
      if (!other) {
        // The reference side keeps its own index and direction.
        steps.push_back({use.edge, -1, use.forward});
      } else {
        const int a = m_edge[use.edge];
        // An unmatched edge becomes -2 minus its index, so edge 0 gives -2 and edge 3 gives -5.
        // That value never equals a reference index or -1, and distinct unmatched edges stay
        // distinct. The direction flips when the paired edge runs the other way: forward use with
        // same false gives false.
        steps.push_back({a < 0 ? -2 - use.edge : a, -1, m_same[use.edge] == use.forward});
      }
    }
    return steps;
  }

  // Loops are merged and sorted, so neither loop boundaries nor loop order matter. A face with an
  // unmatched edge carries a negative index and cannot find a reference signature.
  std::vector<std::pair<int, int>> Signature(const ZvsatTopology::Face& face, bool other) const {
    std::vector<std::pair<int, int>> signature;
    for (const auto& loop : face.loops) {
      const auto content = Content(Steps(loop, other));
      signature.insert(signature.end(), content.begin(), content.end());
    }
    std::sort(signature.begin(), signature.end());
    return signature;
  }

  // How far points of the other face's surface lie from the reference face's surface.
  double SurfaceScore(const ZvsatTopology::Face& a, const ZvsatTopology::Face& b) const {
    // Returns 0 when either surface cannot be used, so such candidates tie with the best.
    if (!m_measure || !a.surface || !b.surface || !a.surface->Why().empty() ||
        !b.surface->Why().empty())
      return 0;
    std::vector<ZvsatVec> points, normals;
    if (!b.surface->Sample(Boundary(m_b, b), points, normals) || points.empty()) return 0;
    double worst = 0;
    // The stride checks about five or six points. For example, 23 points give stride 4, which
    // checks i = 0, 4, …, 20.
    for (size_t i = 0; i < points.size(); i += std::max<size_t>(1, points.size() / 5)) {
      double d = 0;
      ZvsatVec n;
      // A failed or non-finite Near scores 1e300, so that candidate loses to any measurable one.
      if (!a.surface->Near(points[i], d, n) || !std::isfinite(d)) return 1e300;
      worst = std::max(worst, d);
    }
    return worst;
  }

  void MatchFaces() {
    m_face.assign(m_b.faces.size(), -1);
    // Reference faces are grouped by signature; faces with the same edge multiset share a group.
    std::map<std::vector<std::pair<int, int>>, std::vector<int>> bySignature;
    for (size_t a = 0; a < m_a.faces.size(); ++a)
      bySignature[Signature(m_a.faces[a], false)].push_back(static_cast<int>(a));
    std::vector<bool> used(m_a.faces.size(), false);
    for (size_t b = 0; b < m_b.faces.size(); ++b) {
      // Every face of the other is counted for its part, matched or not.
      ++m_result.parts[m_b.faces[b].part].faces;
      auto found = bySignature.find(Signature(m_b.faces[b], true));
      if (found == bySignature.end()) {
        Extra(m_b.faces[b].name + " has no counterpart");
        continue;
      }
      int best = -1;
      double bestScore = 0;
      for (int a : found->second) {
        if (used[a]) continue;
        // Surfaces are scored only when the group offers more than one face.
        const double score =
            found->second.size() > 1 ? SurfaceScore(m_a.faces[a], m_b.faces[b]) : 0;
        // The strict < gives a tie to the first unused face in reference order.
        if (best < 0 || score < bestScore) best = a, bestScore = score;
      }
      // Every face in the group has already been taken.
      if (best < 0) {
        Extra(m_b.faces[b].name + " stands for a face that another one stands for already");
        continue;
      }
      m_face[b] = best;
      used[best] = true;
      ++m_result.parts[m_b.faces[b].part].matched;
    }
    for (size_t a = 0; a < m_a.faces.size(); ++a)
      if (!used[a]) m_result.missingFaces.push_back(m_a.faces[a].name);
  }

  void CompareFace(const ZvsatTopology::Face& a, const ZvsatTopology::Face& b) {
    const std::string names = a.name + " (" + b.name + ")";
    // An unusable surface marks the pair unchecked. It is tallied under the kind and Why() of the
    // reference surface when that one is at fault, and otherwise under the other's.
    if (!a.surface || !a.surface->Why().empty() || !b.surface || !b.surface->Why().empty()) {
      ++m_result.uncheckedFaces;
      const bool ours = !a.surface || !a.surface->Why().empty();
      const auto& surface = ours ? a.surface : b.surface;
      ++m_result.uncheckedKinds[(surface ? surface->Kind() : std::string("no surface")) + " (" +
                                (surface ? surface->Why() : std::string("none")) + ")"];
      return;
    }
    ++m_result.facesCompared;
    ++m_result.checkedKinds[a.surface->Kind()];
    // Each surface is sampled over the region its face's edges span: edges that may lie off
    // their place widen that region by as much.
    const double allowed = m_limit + a.surface->Allowance() + b.surface->Allowance() +
                           std::max(EdgeAllowance(m_a, a), EdgeAllowance(m_b, b));
    ZvsatWorst worst;
    unsigned opposite = 0, agreeing = 0;
    std::vector<ZvsatVec> points, normals;
    // Points sampled over the other face's region are measured against the reference surface.
    if (!b.surface->Sample(Boundary(m_b, b), points, normals)) {
      Fail(names + ": its surface cannot be sampled");
      return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
      double d = 0;
      ZvsatVec n;
      if (!a.surface->Near(points[i], d, n)) d = NAN;
      worst.Add(d);
      // Normals are compared only at points within the allowance where both normals have length of
      // at least 0.5.
      if (!(d <= allowed) || Length(n) < 0.5 || Length(normals[i]) < 0.5) continue;
      (Dot(n, normals[i]) < 0 ? opposite : agreeing) += 1;
    }
    std::vector<ZvsatVec> back, backNormals;
    // Measuring the other way round catches reference regions that the other surface does not
    // reach. A failure to sample this way is passed over.
    if (a.surface->Sample(Boundary(m_a, a), back, backNormals)) {
      for (const ZvsatVec& p : back) {
        double d = 0;
        ZvsatVec n;
        if (!b.surface->Near(p, d, n)) d = NAN;
        worst.Add(d);
      }
    }
    m_result.faceDeviation.Add(worst.value);
    m_result.parts[b.part].surfaces.Add(worst.value);
    Worst(worst.value, a.name + " (" + a.surface->Kind() + ")");
    if (!worst.Within(allowed))
      Fail(names + ": surfaces " + Number(worst.value) + " apart");
    // A single opposite point is enough to fail.
    if (opposite != 0)
      Fail(names + ": sense differs, the normals are opposite at " + std::to_string(opposite) +
           " of " + std::to_string(opposite + agreeing) + " points");
  }

  void CompareEdge(const ZvsatTopology::Edge& a, const ZvsatTopology::Edge& b, bool same) {
    const std::string names = a.name + " (" + b.name + ")";
    if (!a.curve || !a.curve->Why().empty() || !b.curve || !b.curve->Why().empty()) {
      ++m_result.uncheckedEdges;
      const bool ours = !a.curve || !a.curve->Why().empty();
      const auto& curve = ours ? a.curve : b.curve;
      ++m_result.uncheckedKinds[(curve ? curve->Kind() : std::string("no curve")) + " (" +
                                (curve ? curve->Why() : std::string("none")) + ")"];
      return;
    }
    ++m_result.edgesCompared;
    ++m_result.checkedKinds[a.curve->Kind()];
    // Both curves' allowances and both edges' own allowances widen the limit.
    const double allowed =
        m_limit + a.curve->Allowance() + b.curve->Allowance() + a.allowance + b.allowance;
    ZvsatWorst worst;
    unsigned against = 0;
    std::vector<ZvsatVec> points, tangents;
    if (!b.curve->Sample(kEdgeSamples, points, tangents)) {
      Fail(names + ": its curve cannot be sampled");
      return;
    }
    for (size_t i = 0; i < points.size(); ++i) {
      double d = 0;
      ZvsatVec t;
      if (!a.curve->Near(points[i], d, t)) d = NAN;
      worst.Add(d);
      // Counts points whose tangents contradict `same`. When same is true, that is a negative dot
      // product. When same is false, it is a non-negative one.
      if (d <= allowed && Length(t) > 0 && Length(tangents[i]) > 0 &&
          (Dot(t, tangents[i]) < 0) == same)
        ++against;
    }
    // The curve runs from its start vertex to its end vertex.
    if (b.start >= 0 && b.end >= 0) {
      // The other curve's first and last samples are checked against its own start and end
      // vertices.
      const double ends = std::max(Gap(points.front(), m_b.vertices[b.start]),
                                   Gap(points.back(), m_b.vertices[b.end]));
      if (!(ends <= allowed))
        Fail(b.name + ": its curve ends " + Number(ends) + " from its vertices");
    }
    std::vector<ZvsatVec> back, backTangents;
    if (a.curve->Sample(kEdgeSamples, back, backTangents))
      for (const ZvsatVec& p : back) {
        double d = 0;
        ZvsatVec t;
        if (!b.curve->Near(p, d, t)) d = NAN;
        worst.Add(d);
      }
    m_result.edgeDeviation.Add(worst.value);
    m_result.parts[b.part].edges.Add(worst.value);
    Worst(worst.value, a.name + " (" + a.curve->Kind() + ")");
    if (!worst.Within(allowed)) Fail(names + ": curves " + Number(worst.value) + " apart");
    // One stray point is tolerated; two or more fail.
    if (against > 1)
      Fail(names + ": the " + b.curve->Kind() + " runs against the " + a.curve->Kind() + " at " +
           std::to_string(against) + " of " + std::to_string(points.size()) + " points");
  }

  void CompareLoops(const ZvsatTopology::Face& a, const ZvsatTopology::Face& b) {
    std::vector<bool> used(a.loops.size(), false);
    // Reference loops with no edge uses, such as a lone apex, are marked used up front so they are
    // never reported missing.
    for (size_t k = 0; k < a.loops.size(); ++k) used[k] = Steps(a.loops[k], false).empty();
    for (const auto& loop : b.loops) {
      const std::vector<Step> steps = Steps(loop, true);
      // The other's vertex-only loops are skipped in the same way.
      if (steps.empty()) continue;
      const auto content = Content(steps);
      int found = -1;
      // The first unused reference loop with equal content is taken.
      for (size_t k = 0; k < a.loops.size() && found < 0; ++k)
        if (!used[k] && Content(Steps(a.loops[k], false)) == content) found = static_cast<int>(k);
      if (found < 0) {
        Fail(loop.name + " of " + b.name + ": its edges differ from every loop of " + a.name);
        continue;
      }
      used[found] = true;
      const auto& reference = a.loops[found];
      const std::vector<Step> expected = Steps(reference, false);
      // A rotation means the same order and direction, just a different starting use.
      if (Rotation(expected, steps)) continue;
      // Name the uses whose direction differs from the reference's use of the same edge.
      std::string differing;
      unsigned count = 0;
      for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].edge < 0) continue;
        bool match = false;
        // A step matches if any reference step has the same edge and direction.
        for (const Step& s : expected) match = match || s == steps[i];
        if (match) continue;
        ++count;
        // Only the first four differing uses are named.
        if (count <= 4) {
          for (const auto& use : reference.uses)
            if (use.edge == steps[i].edge) {
              differing += (differing.empty() ? "" : ", ") + use.name;
              break;
            }
        }
      }
      // When every direction agrees, only the order can differ.
      if (count != 0)
        Fail(reference.name + " of " + a.name + ": " + std::to_string(count) +
             " coedges run the other way (" + differing + (count > 4 ? " ..." : "") + ")");
      else
        Fail(reference.name + " of " + a.name + ": its edges come in another order");
    }
    for (size_t k = 0; k < a.loops.size(); ++k)
      if (!used[k]) Fail(a.loops[k].name + " of " + a.name + " has no counterpart in " + b.name);
  }

  // Each wire of the reference comes back as one wire holding the counterparts of its edges
  // and nothing else; a wire of the other that stands for none is an extra.
  void CompareWires() {
    // An edge listed in several wires keeps the last one.
    std::vector<int> wireOf(m_b.edges.size(), -1);  // the other's wire of each of its edges
    for (size_t w = 0; w < m_b.wires.size(); ++w)
      for (int e : m_b.wires[w].edges) wireOf[e] = static_cast<int>(w);
    std::vector<bool> used(m_b.wires.size(), false);
    for (const auto& wire : m_a.wires) {
      std::multiset<int> expected(wire.edges.begin(), wire.edges.end());
      // The other's wire that holds a counterpart of the wire's first edge stands for it.
      int found = -1;
      // Edges of the other are scanned in index order. The wire of the first one whose counterpart
      // lies in the reference wire is taken. A wire already taken may be taken again.
      for (size_t e = 0; e < m_b.edges.size() && found < 0; ++e)
        if (m_edge[e] >= 0 && expected.count(m_edge[e]) && wireOf[e] >= 0) found = wireOf[e];
      if (found < 0) {
        if (!wire.edges.empty()) m_result.missingWires.push_back(wire.name);
        continue;
      }
      used[found] = true;
      std::multiset<int> back;
      // Unmatched edges insert -1, which no reference edge equals.
      for (int e : m_b.wires[found].edges) back.insert(m_edge[e]);
      // Multiset equality ignores order but counts repeats.
      if (back != expected)
        Fail(wire.name + ": its " + std::to_string(expected.size()) + " edges come back in " +
             m_b.wires[found].name + " of " + std::to_string(back.size()) +
             " edges, not the same ones");
    }
    for (size_t w = 0; w < m_b.wires.size(); ++w)
      if (!used[w] && !m_b.wires[w].edges.empty())
        Extra(m_b.wires[w].name + " stands for no wire");
  }

  const ZvsatTopology& m_a;
  const ZvsatTopology& m_b;
  double m_limit, m_match;
  bool m_measure;
  ZvsatComparison m_result;
  std::vector<std::vector<int>> m_nearA;  // per vertex of b, the vertices of a within reach
  std::vector<int> m_vertex, m_edge, m_face;  // of b, in a
  std::vector<bool> m_same;                   // per edge of b: runs as its edge of a
};

}  // namespace

int ZvsatTopology::AddVertex(const ZvsatVec& p, const std::string& name, int part,
                             double allowance) {
  // The four vertex arrays stay parallel. The return value is the new vertex's index.
  vertices.push_back(p);
  vertexNames.push_back(name);
  vertexParts.push_back(part);
  vertexAllowances.push_back(allowance);
  return static_cast<int>(vertices.size() - 1);
}

double ZvsatTopology::Size() const {
  // A bounding box over the vertices, five samples of each usable edge curve, and the surfaces of
  // faces with no loops sampled without a boundary.
  ZvsatVec low{HUGE_VAL, HUGE_VAL, HUGE_VAL}, high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  auto take = [&](const ZvsatVec& p) {
    if (!Finite(p)) return;
    low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
  };
  for (const ZvsatVec& p : vertices) take(p);
  for (const Edge& edge : edges) {
    std::vector<ZvsatVec> points, tangents;
    if (edge.curve && edge.curve->Why().empty() && edge.curve->Sample(5, points, tangents))
      for (const ZvsatVec& p : points) take(p);
  }
  for (const Face& face : faces) {
    if (!face.loops.empty() || !face.surface || !face.surface->Why().empty()) continue;
    std::vector<ZvsatVec> points, normals;
    if (face.surface->Sample({}, points, normals))
      for (const ZvsatVec& p : points) take(p);
  }
  // With no finite point, low.x stays HUGE_VAL, so 1 is returned.
  if (!(low.x <= high.x)) return 1;
  const double size = Gap(low, high);
  // The box diagonal. A single point gives 0, which falls back to 1.
  return size > 0 ? size : 1;
}

double ZvsatTopology::OwnDeviation() const {
  ZvsatWorst worst;
  // The end-vertex gaps are checked once per edge, however many uses it has.
  std::vector<bool> ends(edges.size(), false);
  for (const Face& face : faces) {
    const bool surface = face.surface && face.surface->Why().empty();
    for (const Loop& loop : face.loops)
      for (const Use& use : loop.uses) {
        if (use.edge < 0) {
          double d = 0;
          ZvsatVec n;
          // A vertex-only use is measured against its face's surface.
          if (surface && use.vertex >= 0 && face.surface->Near(vertices[use.vertex], d, n))
            worst.Add(d);
          continue;
        }
        const Edge& edge = edges[use.edge];
        std::vector<ZvsatVec> points, tangents;
        if (!edge.curve || !edge.curve->Why().empty() || !edge.curve->Sample(9, points, tangents))
          continue;
        if (!ends[use.edge]) {
          ends[use.edge] = true;
          if (edge.start >= 0) worst.Add(Gap(points.front(), vertices[edge.start]));
          if (edge.end >= 0) worst.Add(Gap(points.back(), vertices[edge.end]));
        }
        if (!surface) continue;
        // Edge samples are measured against the surface of each face that uses the edge.
        for (const ZvsatVec& p : points) {
          double d = 0;
          ZvsatVec n;
          if (face.surface->Near(p, d, n)) worst.Add(d);
        }
      }
  }
  return worst.value;
}

ZvsatComparison ZvsatCompare(const ZvsatTopology& reference, const ZvsatTopology& other,
                             double limit, double match) {
  // Measures surfaces and curves, failing where they part by more than limit plus the allowances.
  return Comparer(reference, other, limit, match, true).Run();
}

ZvsatComparison ZvsatFindMissing(const ZvsatTopology& reference, const ZvsatTopology& other,
                                 double match) {
  // Nothing is measured. Since limit equals match, a vertex paired within reach can never exceed
  // the limit, so only loop and wire failures arise, along with extras and missing names.
  return Comparer(reference, other, match, match, false).Run();
}
