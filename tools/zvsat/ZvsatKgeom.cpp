// zvsat kgeom FILE.sat [--body N] [--allow-loss]: the kernel stand-in's geometry on what the SAT
// reader hands over. The file is read as zvsat gexa info reads it; every body (the placed parts
// of assembly instances too; with --body only the body of record N) has its face surfaces and
// edge curves made kernel B-splines from their NURBS forms (ZvsatKernelGeometry.h). Per edge:
// both vertices solve onto the edge curve inside its interval and onto the surface of every
// face that uses the edge, within 1e-6 of max(1, the body's size) or the tolerance the file
// gives (an edge's own; a vertex the largest of its edges'); the edge curve dropped onto
// each of those surfaces gives parameter-space pieces that, lifted back onto the surface, stay
// within the same distance of the edge curve at 17 points of its interval (of the feet of those
// points on the surface, by the probes' own view of it, for an edge whose ends lie on the face
// and whose middle strays from it, as an intersection approximated between its ends does), held
// to the tolerance the file gives the edge or its vertices where that is larger. The kernel
// works at 1e-7 of max(1, size).
//
// Prints per body the counts (faces, edges, vertices; solves, drops, the pieces they gave and
// how many of those are straight lines in parameter space) and the largest deviations, then a
// line for every miss: an item whose geometry cannot be made, a solve or drop the kernel
// refuses or that finds nothing, a distance beyond the limit. Exits 1 on a miss, a failed read,
// a file with bodies of which none was checked, and (unless --allow-loss) a body, face or edge
// of the file that did not arrive (ZvsatGexaArrivals.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ZvGexaSatRead.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// The kernel's trace since it was last cleared, after the code.
std::string Refusal(int32_t code) {
  std::string text = "result " + std::to_string(code);
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  qkos_ClearTrace();
  return text;
}

// The largest of a kind of deviation and where it was found.
struct Largest {
  double value = 0;
  std::string where;
  void Add(double d, const std::string& at) {
    if (std::isnan(value)) return;
    if (std::isnan(d) || d > value) value = d, where = at;
  }
  std::string Text() const {
    return where.empty() ? Number(value) : Number(value) + " at " + where;
  }
};

// Owns the curves a kernel member hands over.
struct OwnedCurves {
  std::vector<QkCurve*> curves;
  ~OwnedCurves() {
    for (QkCurve* c : curves) delete c;
  }
};

class BodyCheck {
 public:
  BodyCheck(const QkContext& context, const ZvsatKernelBody& body)
      : m_context(context), m_body(body) {
    m_size = body.Size();
    m_limit = 1e-6 * std::max(1.0, m_size);
    m_tolerance = 1e-7 * std::max(1.0, m_size);
    // What the file lets each vertex lie off: the largest tolerance of its edges.
    m_vertexAllowed.assign(body.vertices.size(), m_limit);
    for (const ZvsatKernelEdge& edge : body.edges)
      for (int v : {edge.start, edge.end})
        if (v >= 0) m_vertexAllowed[v] = std::max(m_vertexAllowed[v], edge.tolerance);
  }

  void Run() {
    for (const ZvsatKernelFace& face : m_body.faces)
      if (!face.surface) Miss(face.name + " (" + face.kind + "): " + face.why);
    for (const ZvsatKernelEdge& edge : m_body.edges) Edge(edge);
  }

  // The body's line after its name, and its misses.
  std::string Line() const {
    std::string kinds;
    for (const auto& k : m_kinds)
      kinds += (kinds.empty() ? "" : ", ") + k.first + " " + std::to_string(k.second);
    return "faces " + std::to_string(m_body.faces.size()) + " edges " +
           std::to_string(m_body.edges.size()) + " vertices " +
           std::to_string(m_body.vertices.size()) + " size " + Number(m_size) + "; edge kinds " +
           (kinds.empty() ? "none" : kinds) + "; vertex solves " + std::to_string(m_curveSolves) +
           " on curves largest " + m_onCurve.Text() + ", " + std::to_string(m_surfaceSolves) +
           " on surfaces largest " + m_onSurface.Text() + "; drops " + std::to_string(m_drops) +
           " into " + std::to_string(m_pieces) + " pieces, " + std::to_string(m_straight) +
           " straight, lifted back within " + m_lifted.Text() + "; " +
           (m_misses.empty() ? "passed" : "FAILED");
  }
  const std::vector<std::string>& Misses() const { return m_misses; }

 private:
  void Miss(const std::string& line) { m_misses.push_back(line); }
  // The limit a distance was held to, where the file's tolerance raised it.
  std::string Beyond(double allowed) const {
    return allowed > m_limit ? ", beyond the file's tolerance " + Number(allowed) : "";
  }

  std::string Name(const ZvsatKernelEdge& edge) const { return edge.name + " (" + edge.kind + ")"; }

  // The best foot of p on the curve over its interval: its distance, or a miss.
  bool OnCurve(const QkCurve& curve, const QkVector3d& p, double& distance, std::string& why) {
    QkSolutionArray solutions;
    const QkExtent1d range = curve.GetNaturalInterval();
    qkos_ClearTrace();
    const int32_t rc =
        curve.GlobalPointSolve(range, 3, p, m_tolerance, nullptr, nullptr, 0, solutions);
    if (rc != 1000) {
      why = "the solve is refused: " + Refusal(rc);
      return false;
    }
    if (solutions.GetSize() == 0) {
      why = "the solve finds no point";
      return false;
    }
    const double t = solutions.GetDataArray()[0].m_ends[0][0];
    if (!(t >= range.GetMin() && t <= range.GetMax())) {
      why = "the solve answers " + Number(t) + ", outside the interval";
      return false;
    }
    distance = solutions.GetDataArray()[0].m_ends[0][5];
    return true;
  }

  bool OnSurface(const QkSurface& surface, const QkVector3d& p, double& distance,
                 std::string& why) {
    QkSolutionArray solutions;
    qkos_ClearTrace();
    const int32_t rc = surface.GlobalPointSolve(surface.GetNaturalUVDomain(), 3, p, m_tolerance,
                                                nullptr, 0, solutions);
    if (rc != 1000) {
      why = "the solve is refused: " + Refusal(rc);
      return false;
    }
    if (solutions.GetSize() == 0) {
      why = "the solve finds no point";
      return false;
    }
    distance = solutions.GetDataArray()[0].m_ends[0][5];
    return true;
  }

  void Vertex(const ZvsatKernelEdge& edge, int index, const char* which) {
    const std::string at = Name(edge) + " " + which + " vertex";
    if (index < 0) {
      Miss(at + ": the edge has none");
      return;
    }
    const QkVector3d p = m_body.vertices[index].point;
    const double allowed = m_vertexAllowed[index];
    double d = 0;
    std::string why;
    ++m_curveSolves;
    if (!OnCurve(*edge.curve, p, d, why))
      Miss(at + " onto its curve: " + why);
    else if (m_onCurve.Add(d, at), !(d <= allowed))
      Miss(at + " lies " + Number(d) + " from its curve" + Beyond(allowed));
    for (int f : edge.faces) {
      const ZvsatKernelFace& face = m_body.faces[f];
      if (!face.surface) continue;
      ++m_surfaceSolves;
      const std::string on = at + " on " + face.name;
      if (!OnSurface(*face.surface, p, d, why))
        Miss(on + ": " + why);
      else if (m_onSurface.Add(d, on), !(d <= allowed))
        Miss(on + ": it lies " + Number(d) + " from the surface" + Beyond(allowed));
    }
  }

  // The edge dropped onto the face's surface and its pieces lifted back.
  void Drop(const ZvsatKernelEdge& edge, int faceIndex) {
    const ZvsatKernelFace& face = m_body.faces[faceIndex];
    const QkCurve& curve = *edge.curve;
    const QkSurface& surface = *face.surface;
    const std::string at = Name(edge) + " on " + face.name;
    const QkExtent1d range = curve.GetNaturalInterval();
    const QkExtent2d domain = surface.GetNaturalUVDomain();
    ++m_drops;
    QkTA<QkBSplineCurve*> uvs;
    double distance = 0, second = 0;
    qkos_ClearTrace();
    const int32_t rc = surface.DropCurve(m_context, domain, curve, range, m_tolerance, distance,
                                         second, uvs);
    OwnedCurves pieces;
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) pieces.curves.push_back(uvs[i]);
    if (rc != 1000) {
      Miss(at + " (" + face.kind + "): the drop is refused: " + Refusal(rc));
      return;
    }
    if (uvs.GetSize() == 0) {
      Miss(at + ": the drop gives no piece");
      return;
    }
    m_pieces += uvs.GetSize();
    if (uvs.GetSize() == 1) {
      QkVector3d start, along;
      const double uvTolerance = 1e-9 * std::max(domain.GetSize().x, domain.GetSize().y);
      if (uvs[0]->IsLine(64, uvTolerance, start, along)) ++m_straight;
    }
    OwnedCurves lifted;
    std::vector<QkExtent1d> spans;
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) {
      const QkExtent1d span = uvs[i]->GetNaturalInterval();
      double achieved = 0;
      QkBSplineCurve* made = nullptr;
      qkos_ClearTrace();
      const int32_t lift = surface.LiftCurve(m_context, domain, *uvs[i], span, m_tolerance,
                                             achieved, made, 0);
      if (lift != 1000) {
        Miss(at + ": piece " + std::to_string(i) + " cannot be lifted back: " + Refusal(lift));
        return;
      }
      lifted.curves.push_back(made);
      spans.push_back(span);
    }
    // 17 points of the edge against the lifted piece whose span holds them. An edge whose ends
    // lie on the face and whose middle strays from it (an intersection approximated, as files
    // write them; the import raises such an edge's tolerance to what it strays) drops onto the
    // feet of its points: each lifted point at its point's foot, by the probes' own view of the
    // surface. An edge whose ends miss the face is held to the face itself.
    bool endsOn = true;
    for (int v : {edge.start, edge.end}) {
      QkVector3d foot;
      double own = 0;
      endsOn = endsOn && v >= 0 && m_body.OwnFoot(faceIndex, m_body.vertices[v].point, foot, own) &&
               own <= m_limit;
    }
    double worst = 0;
    for (int i = 0; i <= 16; ++i) {
      const double t = range.GetMin() + (range.GetMax() - range.GetMin()) * i / 16;
      size_t k = 0;
      while (k + 1 < spans.size() && t > spans[k].GetMax()) ++k;
      const double s = std::min(std::max(t, spans[k].GetMin()), spans[k].GetMax());
      QkVector3d p, q;
      if (curve.EvaluatePoint(t, p) != 1000 || lifted.curves[k]->EvaluatePoint(s, q) != 1000) {
        Miss(at + ": the lifted piece cannot be evaluated: " + Refusal(1001));
        return;
      }
      QkVector3d foot = p;
      double own = 0;
      if (!endsOn || !m_body.OwnFoot(faceIndex, p, foot, own)) foot = p;
      const double d = foot.DistanceBetween(q);
      if (std::isnan(d) || d > worst) worst = d;
    }
    m_lifted.Add(worst, at);
    // Near a tolerant vertex the edge may lie as far off as the vertex.
    double allowed = std::max(m_limit, edge.tolerance);
    for (int v : {edge.start, edge.end})
      if (v >= 0) allowed = std::max(allowed, m_vertexAllowed[v]);
    if (!(worst <= allowed))
      Miss(at + ": dropped and lifted back it lies " + Number(worst) + " from the edge" +
           Beyond(allowed));
  }

  void Edge(const ZvsatKernelEdge& edge) {
    ++m_kinds[edge.kind];
    if (!edge.curve) {
      Miss(Name(edge) + ": " + edge.why);
      return;
    }
    Vertex(edge, edge.start, "start");
    Vertex(edge, edge.end, "end");
    for (int f : edge.faces)
      if (m_body.faces[f].surface) Drop(edge, f);
  }

  const QkContext& m_context;
  const ZvsatKernelBody& m_body;
  double m_size = 1, m_limit = 1e-6, m_tolerance = 1e-7;
  std::vector<double> m_vertexAllowed;
  std::map<std::string, unsigned> m_kinds;
  unsigned m_curveSolves = 0, m_surfaceSolves = 0, m_drops = 0, m_pieces = 0, m_straight = 0;
  Largest m_onCurve, m_onSurface, m_lifted;
  std::vector<std::string> m_misses;
};

bool CheckBody(const ZvsatArgs& args) { return ZvsatCheckBodyOption(args, "kgeom"); }

int Kgeom(const ZvsatArgs& args) {
  const std::string& path = args.files[0];
  const int only = ZvsatBodyOption(args);
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  ZvResultCode flattened = ZvsatGexaFlattenAssemblies(contents, flat);
  if (flattened != ZV_OK)
    return ZvsatFailure("taking apart the assemblies of", path.c_str(), flattened);
  ZvsatArrivals arrivals;
  const ZvResultCode audited = arrivals.Make(path, contents, flat);
  if (audited != ZV_OK) return ZvsatFailure("reading the records of", path.c_str(), audited);
  if (only >= 0) {
    bool known = false;
    for (const ZvsatBodyArrival& body : arrivals.Bodies()) known = known || body.record == only;
    if (!known) {
      std::fprintf(stderr, "zvsat kgeom: %s has no body record %d\n", path.c_str(), only);
      return 1;
    }
  }

  QkContext context;
  unsigned bodies = 0, failed = 0;
  for (const auto& entry : flat.objects) {
    if (only >= 0 && ZvsatRecordOfName(entry.first) != only) continue;
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    ++bodies;
    BodyCheck check(context, body);
    check.Run();
    std::printf("record %s %s: %s\n", entry.first.c_str(),
                ZvsatGexaMajorName(entry.second->GetMajorType()), check.Line().c_str());
    for (const std::string& miss : check.Misses()) std::printf("  miss: %s\n", miss.c_str());
    if (!check.Misses().empty()) ++failed;
    std::fflush(stdout);
  }

  arrivals.FindLosses();
  unsigned losses = 0;
  size_t withFaces = 0;
  for (const ZvsatBodyArrival& body : arrivals.Bodies()) {
    if (only >= 0 && body.record != only) continue;
    for (const std::string& line : body.losses) std::printf("lost: %s\n", line.c_str());
    losses += static_cast<unsigned>(body.losses.size());
    if (!body.source.faces.empty()) ++withFaces;
  }
  std::printf("kgeom: %u bodies checked, %u failed, %u lost\n", bodies, failed, losses);
  std::fflush(stdout);
  if (failed != 0) {
    std::fprintf(stderr, "zvsat kgeom: %u of %u bodies of %s missed\n", failed, bodies,
                 path.c_str());
    return 1;
  }
  if (bodies == 0 && withFaces != 0 && losses == 0) {
    std::fprintf(stderr, "zvsat kgeom: checked 0 bodies of %s, which has %zu with faces\n",
                 path.c_str(), withFaces);
    return 1;
  }
  return ZvsatLossStatus("kgeom", path, losses, args.Has("--allow-loss"));
}

}  // namespace

ZvsatCommand ZvsatKgeomCommand() {
  return {"kgeom", "FILE.sat", 1, 1,
          "the kernel's geometry of each body: vertex solves, drops and lifts of every edge",
          {{"--body", "N", "only the body of record N"},
           {"--allow-loss", nullptr,
            "report bodies, faces and edges that did not arrive without failing"}},
          CheckBody, Kgeom};
}
