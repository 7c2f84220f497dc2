/*
 * Turns a Gexa B-rep into a ZvsatKernelBody whose faces carry kernel B-spline surfaces and whose
 * edges carry kernel B-spline curves made from NURBS forms, then measures points and edges against
 * a face's Gexa surface. Make runs a Maker, which walks each shell's faces. A face pulls in the
 * edges of its loops, and an edge pulls in its two vertices, each memoised by store and index so
 * that an item with several users is made once. An item whose geometry fails keeps a reason built
 * from a result code or the kernel's trace. OwnFoot caches one surface view per face, and
 * OwnOffset and StraysBetweenEnds reuse it.
 */
#include "ZvsatKernelGeometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "ZvGexaCurve.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvsatGexaTopology.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

// Joins the label and the numeric code, and adds the library's message in parentheses only when
// that message is non-empty.
std::string CodeText(const char* what, ZvResultCode code) {
  std::string text = std::string(what) + " " + std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}

// The kernel's trace since it was last cleared, as one text.
std::string KernelTrace(const char* what) {
  std::string text = what;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  // Clearing here keeps one refusal's messages out of the next refusal's text.
  qkos_ClearTrace();
  return text;
}

// The object's type string, or the fallback when the library will not give one.
template <class Gexa>
std::string TypeOf(const Gexa& object, const char* fallback) {
  ZvStdString text;
  if (object.GetTypeString(text) != ZV_OK) return fallback;
  return text.c_str();
}

// Fills one body from one Gexa object; its maps tie (store, index) keys to the body's indices and
// last only for that one Make call.
class Maker {
 public:
  Maker(const QkContext& context, ZvsatKernelBody& body) : m_context(context), m_body(body) {}

  // A shell taken in reverse (second false) is marked inverted and flips the sense of each of its
  // faces, so a face used reversed in a reversed shell ends up with sense true. Faces whose index
  // is out of range are left out of the shell.
  void Solid(const ZvGexaObject& object) {
    std::vector<std::pair<const ZvGexaShell*, bool>> shells;
    ZvsatGexaShells(object, shells);
    for (const auto& shell : shells) {
      const ZvGexaSolidComponents& store = shell.first->GetComponents();
      ZvsatKernelShell kernelShell;
      kernelShell.closed = shell.first->IsClosed();
      kernelShell.inverted = !shell.second;
      for (const auto& face : shell.first->GetFaces()) {
        const int k = Face(store, face.first, shell.second ? face.second : !face.second);
        if (k >= 0) kernelShell.faces.push_back(k);
      }
      m_body.shells.push_back(std::move(kernelShell));
    }
  }

 private:
  // A store's internal pointer and an item's index in it, so items of different stores with the
  // same index stay apart.
  typedef std::pair<const void*, uint32_t> Key;

  // Numbers stores in the order they are first met: the first gets 0 and an empty suffix, the next
  // " of store 1", and so on, so a body from a single store carries bare names.
  std::string Of(const ZvGexaSolidComponents& store) {
    auto found = m_stores.find(store.GetInternal());
    if (found == m_stores.end())
      found = m_stores.emplace(store.GetInternal(), static_cast<int>(m_stores.size())).first;
    return found->second == 0 ? "" : " of store " + std::to_string(found->second);
  }

  // Returns -1 for an index out of range; otherwise the vertex is appended once, and later calls
  // with the same key return its first index.
  int Vertex(const ZvGexaSolidComponents& store, uint32_t index) {
    if (index >= store.GetNumberVertices()) return -1;
    const Key key(store.GetInternal(), index);
    auto found = m_vertices.find(key);
    if (found != m_vertices.end()) return found->second;
    const point p = store.GetVertex(index);
    m_body.vertices.push_back(
        {"vertex " + std::to_string(index) + Of(store), QkVector3d(p.x, p.y, p.z)});
    return m_vertices[key] = static_cast<int>(m_body.vertices.size() - 1);
  }

  int Edge(const ZvGexaSolidComponents& store, uint32_t index) {
    if (index >= store.GetNumberEdges()) return -1;
    const Key key(store.GetInternal(), index);
    auto found = m_edges.find(key);
    if (found != m_edges.end()) return found->second;
    const ZvGexaSolidEdge& record = store.GetEdge(index);
    ZvsatKernelEdge edge;
    edge.name = "edge " + std::to_string(index) + Of(store);
    // Vertices are made before the edge is appended; an out-of-range vertex index leaves start or
    // end at -1 rather than failing the edge.
    edge.start = Vertex(store, record.p_start_vertex);
    edge.end = Vertex(store, record.p_end_vertex);
    // A NaN, infinite, zero or negative tolerance leaves the default 0.
    if (std::isfinite(record.p_tolerance) && record.p_tolerance > 0)
      edge.tolerance = record.p_tolerance;
    if (!record.p_curve) {
      edge.kind = "no curve";
      edge.why = "the edge has no curve";
    } else {
      edge.kind = TypeOf(*record.p_curve, "curve");
      Curve(*record.p_curve, edge);
    }
    m_body.edges.push_back(std::move(edge));
    return m_edges[key] = static_cast<int>(m_body.edges.size() - 1);
  }

  // The curve's exact NURBS form as a kernel B-spline curve.
  void Curve(const ZvGexaCurve& gexa, ZvsatKernelEdge& edge) {
    ZvGexaStack stack;
    curve* record = nullptr;
    // A refusal keeps the code in why and leaves the edge without a curve.
    const ZvResultCode rc = gexa.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 1e-9, record);
    if (rc != ZV_OK) {
      edge.why = CodeText("its NURBS form is refused with", rc);
      return;
    }
    // Cleared so that a refusal's text holds only what this construction traced.
    qkos_ClearTrace();
    QkBSplineCurve* made = new (m_context) QkBSplineCurve(3, record);
    // A failed allocation and a curve without its NURBS data both count as refused; deleting a
    // null pointer does nothing.
    if (!made || !made->GetGwNurbPointer()) {
      delete made;
      edge.why = KernelTrace("the kernel refuses its NURBS form");
      return;
    }
    edge.curve.reset(made);
  }

  // The surface's NURBS form within the face's tolerance as a kernel B-spline surface.
  void Surface(const ZvGexaSurface& gexa, ZvsatKernelFace& face) {
    ZvGexaStack stack;
    surface* record = nullptr;
    // Uses face.tolerance, so Face must set it before calling here.
    const ZvResultCode rc = gexa.MakeNurbs(stack(), face.tolerance, record);
    if (rc != ZV_OK) {
      face.why = CodeText("its NURBS form is refused with", rc);
      return;
    }
    qkos_ClearTrace();
    QkBSplineSurface* made = new (m_context) QkBSplineSurface(record);
    if (!made || !made->GetGwNurbPointer()) {
      delete made;
      face.why = KernelTrace("the kernel refuses its NURBS form");
      return;
    }
    face.surface.reset(made);
  }

  // The body's index of the face (-1 for an index out of range).
  int Face(const ZvGexaSolidComponents& store, uint32_t index, bool sense) {
    if (index >= store.GetNumberFaces()) return -1;
    // The index is reserved as the one the face gets when it is appended at the end; nothing below
    // appends faces, so it equals self.
    const auto placed =
        m_faces.emplace(Key(store.GetInternal(), index), static_cast<int>(m_body.faces.size()));
    if (!placed.second) return placed.first->second;
    const ZvGexaSolidFace* record = store.GetFace(index);
    ZvsatKernelFace face;
    face.name = "face " + std::to_string(index) + Of(store);
    face.sense = sense;
    // A tolerance that is zero, negative or NaN becomes 1e-6 for the NURBS fit.
    face.tolerance = record->p_tolerance > 0 ? record->p_tolerance : 1e-6;
    if (!record->p_surface) {
      face.kind = "no surface";
      face.why = "the face has no surface";
    } else {
      face.kind = TypeOf(*record->p_surface, "surface");
      face.gexa = record->p_surface;
      Surface(*record->p_surface, face);
    }
    const int self = static_cast<int>(m_body.faces.size());
    for (uint32_t l : record->p_loop_indices) {
      // Loop indices out of range are skipped; each remaining loop gets a list, and lists left
      // empty are dropped after the walk.
      if (l >= store.GetNumberLoops()) continue;
      face.loops.emplace_back();
      for (const ZvGexaSolidEdgeUse* use : store.GetLoop(l)->p_edge_uses) {
        // A vertex use still makes the vertex in the body but adds nothing to the loop.
        if (!use->p_is_edge) {
          Vertex(store, use->p_index);
          continue;
        }
        const int e = Edge(store, use->p_index);
        if (e < 0) continue;
        face.loops.back().emplace_back(e, use->p_forward);
        // A linear scan keeps face.edges and each edge's faces free of repeats, so an edge used
        // twice by one face's loops is listed once in both.
        bool known = false;
        for (int f : face.edges) known = known || f == e;
        if (!known) {
          face.edges.push_back(e);
          m_body.edges[e].faces.push_back(self);
        }
      }
    }
    // Loops whose every use was a vertex or an out-of-range edge are removed, so each kept loop
    // has at least one edge.
    face.loops.erase(
        std::remove_if(face.loops.begin(), face.loops.end(),
                       [](const std::vector<std::pair<int, bool>>& l) { return l.empty(); }),
        face.loops.end());
    m_body.faces.push_back(std::move(face));
    return self;
  }

  const QkContext& m_context;
  ZvsatKernelBody& m_body;
  std::map<const void*, int> m_stores;
  std::map<Key, int> m_vertices, m_edges;
  std::map<Key, int> m_faces;
};

}  // namespace

// Anything but a B-rep or non-manifold B-rep adds nothing. The body's vectors are appended to, not
// cleared.
bool ZvsatKernelBody::Make(const QkContext& context, const ZvGexaObject& object) {
  const ZvGexaObjectMajorType major = object.GetMajorType();
  if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) return false;
  Maker maker(context, *this);
  maker.Solid(object);
  return true;
}

double ZvsatKernelBody::Size() const {
  QkExtent3d box;
  bool any = false;
  auto add = [&](const QkVector3d& p) {
    // Non-finite points are ignored, so one bad vertex cannot spoil the box.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return;
    box.AddPoint3d(p);
    any = true;
  };
  for (const ZvsatKernelVertex& v : vertices) add(v.point);
  for (const ZvsatKernelEdge& e : edges) {
    if (!e.curve) continue;
    const QkExtent1d range = e.curve->GetNaturalInterval();
    // Nine points per curve at eighths of its interval, ends included; only evaluations returning
    // 1000 count.
    for (int i = 0; i <= 8; ++i) {
      QkVector3d p;
      if (e.curve->EvaluatePoint(range.GetMin() + (range.GetMax() - range.GetMin()) * i / 8, p) ==
          1000)
        add(p);
    }
  }
  // Evaluations may leave trace entries; clearing them keeps them out of later refusal texts.
  qkos_ClearTrace();
  if (!any) return 1;
  // For example, vertices at (0,0,0) and (3,4,0) alone give 5; a single point or no point gives 1.
  const double d = box.GetMin().DistanceBetween(box.GetMax());
  return d > 0 ? d : 1;
}

bool ZvsatKernelBody::OwnFoot(int face, const QkVector3d& p, QkVector3d& foot,
                              double& distance) const {
  if (face < 0 || face >= static_cast<int>(faces.size()) || !faces[face].gexa) return false;
  // The view is made once per face and kept in the mutable cache, with a tolerance of 1e-9 of the
  // body's size.
  std::unique_ptr<ZvsatSurfaceView>& view = m_views[face];
  if (!view) {
    const ZvsatKernelFace& f = faces[face];
    view = ZvsatGexaSurfaceView(f.gexa, f.sense, f.tolerance, 1e-9 * Size(), false);
    if (!view || !view->Why().empty()) return false;
  }
  const ZvsatVec q{p.x, p.y, p.z};
  ZvsatVec normal;
  if (!view->Near(q, distance, normal) || !std::isfinite(distance)) return false;
  // The foot lies along the normal one way or the other: the way whose point is on the surface.
  foot = p;
  // Near gives a distance and a normal but not the foot, so both points that distance along the
  // normal are tried and the nearer one is kept. For example, with p = (0,0,1) over the plane z =
  // 0 and distance 1, (0,0,0) lies 0 off and (0,0,2) lies 2 off, so the foot is (0,0,0).
  if (distance > 0) {
    double best = HUGE_VAL;
    for (double side : {-1.0, 1.0}) {
      const ZvsatVec at = q + (side * distance) * normal;
      double off = 0;
      ZvsatVec n;
      if (view->Near(at, off, n) && off < best) {
        best = off;
        foot = QkVector3d(at.x, at.y, at.z);
      }
    }
    // Neither side's Near succeeded, so best is still HUGE_VAL.
    if (!std::isfinite(best)) return false;
  }
  return true;
}

double ZvsatKernelBody::OwnOffset(int edge, int face, int n) const {
  // An n below 2 returns 0, which also keeps the division by n - 1 below from dividing by zero.
  if (edge < 0 || edge >= static_cast<int>(edges.size()) || !edges[edge].curve || n < 2) return 0;
  const QkCurve& c = *edges[edge].curve;
  const QkExtent1d range = c.GetNaturalInterval();
  double far = 0;
  // Takes n evenly spread points, both ends included; n = 3 samples the start, the middle and the
  // end.
  for (int i = 0; i < n; ++i) {
    QkVector3d p, foot;
    double d = 0;
    if (c.EvaluatePoint(range.GetMin() + (range.GetMax() - range.GetMin()) * i / (n - 1), p) ==
            1000 &&
        OwnFoot(face, p, foot, d))
      far = std::max(far, d);
  }
  qkos_ClearTrace();
  return far;
}

double ZvsatKernelBody::StraysBetweenEnds(int edge, int faceA, int faceB, double limit,
                                          int n) const {
  if (edge < 0 || edge >= static_cast<int>(edges.size())) return 0;
  const ZvsatKernelEdge& e = edges[edge];
  // Each end must have a foot on both faces within limit, and !(d <= limit) also rejects a NaN
  // distance; any failure gives 0 at once.
  for (int v : {e.start, e.end})
    for (int f : {faceA, faceB}) {
      QkVector3d foot;
      double d = 0;
      if (v < 0 || !OwnFoot(f, vertices[v].point, foot, d) || !(d <= limit)) return 0;
    }
  return std::max(OwnOffset(edge, faceA, n), OwnOffset(edge, faceB, n));
}

bool ZvsatOntoIntersection(const QkSurface& a, const QkSurface& b, double tolerance,
                           QkVector3d& p) {
  // Finds the first solution's foot on s, with its uv at e[0], e[1] and its point at e[2]..e[4],
  // plus the unit normal there. Returns false when the solve fails, finds nothing or the normal
  // vanishes.
  auto foot = [&](const QkSurface& s, const QkVector3d& q, QkVector3d& at, QkVector3d& normal) {
    QkSolutionArray solutions;
    if (s.GlobalPointSolve(s.GetNaturalUVDomain(), 3, q, 0.1 * tolerance, nullptr, 0, solutions) !=
            1000 ||
        solutions.GetSize() == 0)
      return false;
    const QkSolutionEnd& e = solutions.GetDataArray()[0].m_ends[0];
    at = QkVector3d(e[2], e[3], e[4]);
    if (s.EvaluateNormal(QkVector2d(e[0], e[1]), 1, 1, normal) != 1000 || !(normal.Length() > 0))
      return false;
    normal.Unitize();
    return true;
  };
  QkVector3d q = p;
  // Runs at most 30 steps; q moves, and p changes only on success after at least one step.
  for (int step = 0; step < 30; ++step) {
    QkVector3d fa, fb, na, nb;
    if (!foot(a, q, fa, na) || !foot(b, q, fb, nb)) return false;
    if (fa.DistanceBetween(fb) <= tolerance && fa.DistanceBetween(q) <= tolerance &&
        fb.DistanceBetween(q) <= tolerance) {
      if (step > 0) p = q;
      return true;
    }
    // q + x na + y nb on both tangent planes: na . (q' - fa) = 0, nb . (q' - fb) = 0.
    const double c = na.Dot(nb), det = 1.0 - c * c;
    // det is 1 minus the squared cosine between the normals; near zero the tangent planes are
    // almost parallel and the step has no unique answer.
    if (!(det > 1e-12)) return false;
    const double ra = na.Dot(fa - q), rb = nb.Dot(fb - q);
    // Solves x + c y = ra and c x + y = rb. For example, with planes z = 0 and x = 0 and q =
    // (1,2,3): ra = -3, rb = -1 and c = 0, so q moves to (0,2,0), which lies on both.
    const double x = (ra - c * rb) / det, y = (rb - c * ra) / det;
    q = q + na * x + nb * y;
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
  }
  // The steps did not settle within 30 tries.
  return false;
}
