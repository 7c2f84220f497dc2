// zvsat gexa check FILE.sat [--tolerance T]: the integrity checks of the topology on every body
// the SAT reader hands over. Each distinct components store of a body (its member B-reps' and
// non-manifold shells' too) goes through the edge check over all edges, the loop check, the
// orientation check of every loop and the planar-face check at T (default: the tolerance the
// reader passed, the file's resabs); what they find beyond T is held to the tolerances the file
// gives its edges (an edge's curve may end its own tolerance from its vertices, a vertex lie the
// largest tolerance of its edges from a plane), and only what lies beyond those is a fault. Each
// shell's manifold test is compared with the shell's own flag. A distance that is not a number
// or infinite is a fault of its own. Prints per body what
// was found with the largest distances, then a summary; exits 1 when a check finds a fault,
// refuses a store, or disagrees with a shell's flag, when reading failed, when the file has
// bodies and none was checked, and (unless --allow-loss) when a body, face or edge of the file
// did not arrive (ZvsatGexaArrivals.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "ZvGexaBrep.h"
#include "ZvGexaIntegrity.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatRead.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatRecordGeometry.h"

namespace {

// The code with its table text.
std::string Code(ZvResultCode code) {
  std::string text = std::to_string(code);
  const char* words = ZvLookupErrorMessage(code);
  if (words[0]) text += std::string(" (") + words + ")";
  return text;
}

// Up to ten indices, then how many more.
std::string Indices(const std::vector<uint32_t>& indices) {
  std::string text;
  for (size_t i = 0; i < indices.size() && i < 10; ++i)
    text += (i ? " " : "") + std::to_string(indices[i]);
  if (indices.size() > 10) text += " and " + std::to_string(indices.size() - 10) + " more";
  return text;
}

// The largest distances behind the checks: of edge curve ends from their vertices, between the
// end of a use and the start of the next one in a loop, and of the vertices of faces on plain
// planes from their planes. Records whose vertex indices lie beyond the store are left to the
// checks, which refuse them.
struct StoreDistances {
  ZvsatWorst curveEnds;
  ZvsatWorst loopGaps;
  ZvsatWorst planarVertices;
  std::vector<uint32_t> gappedLoops;  // loops with a gap beyond the tolerance

  std::vector<uint32_t> offPlanes;  // vertices off their planes beyond their own tolerances

  // The tolerance an edge's curve ends are held to: T, or the edge's own when larger.
  static double EdgeAllowance(const ZvGexaSolidComponents& store, uint32_t e, double tolerance) {
    const double own = store.GetEdge(e).p_tolerance;
    return std::isfinite(own) && own > tolerance ? own : tolerance;
  }

  void Measure(const ZvGexaSolidComponents& store, double tolerance) {
    const uint32_t vertices = store.GetNumberVertices();
    // Each vertex's tolerance: the largest of its edges'.
    std::vector<double> allowance(vertices, tolerance);
    for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
      const ZvGexaSolidEdge& edge = store.GetEdge(e);
      for (uint32_t v : {edge.p_start_vertex, edge.p_end_vertex})
        if (v < vertices) allowance[v] = std::max(allowance[v], EdgeAllowance(store, e, tolerance));
    }
    for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
      const ZvGexaSolidEdge& edge = store.GetEdge(e);
      point start{}, end{};
      if (!edge.p_curve || edge.p_start_vertex >= vertices || edge.p_end_vertex >= vertices ||
          edge.p_curve->GetEndPoints(start, end) != ZV_OK)
        continue;
      curveEnds.Add(Distance(start, store.GetVertex(edge.p_start_vertex)));
      curveEnds.Add(Distance(end, store.GetVertex(edge.p_end_vertex)));
    }
    for (uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
      const ZvStdVector<ZvGexaSolidEdgeUse*>& uses = store.GetLoop(l)->p_edge_uses;
      ZvsatWorst gap;
      for (uint32_t j = 0; j < uses.size(); ++j) {
        point before[2], here[2];
        if (!Ends(store, *uses[j == 0 ? uses.size() - 1 : j - 1], before) ||
            !Ends(store, *uses[j], here))
          continue;
        gap.Add(Distance(before[1], here[0]));
      }
      loopGaps.Add(gap.value);
      if (!gap.Within(tolerance)) gappedLoops.push_back(l);
    }
    for (uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
      const ZvGexaSolidFace* face = store.GetFace(f);
      if (!face->p_surface || face->p_surface->GetMinorType() != kZvGexaSurfacePlane) continue;
      const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(face->p_surface);
      for (uint32_t l : face->p_loop_indices) {
        for (const ZvGexaSolidEdgeUse* use : store.GetLoop(l)->p_edge_uses) {
          point ends[2];
          uint32_t indices[2];
          if (!Ends(store, *use, ends, indices)) continue;
          for (int k = 0; k < 2; ++k) {
            const double d = plane->DistanceToPlane(ends[k]);
            planarVertices.Add(d);
            if (!(d <= allowance[indices[k]]) &&
                std::find(offPlanes.begin(), offPlanes.end(), indices[k]) == offPlanes.end())
              offPlanes.push_back(indices[k]);
          }
        }
      }
    }
  }

 private:
  // Where the use starts and ends in its running direction, and the vertices there; false for an
  // index beyond the store.
  static bool Ends(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use,
                   point ends[2], uint32_t indices[2]) {
    const uint32_t vertices = store.GetNumberVertices();
    if (!use.p_is_edge) {
      if (use.p_index >= vertices) return false;
      indices[0] = indices[1] = use.p_index;
    } else {
      if (use.p_index >= store.GetNumberEdges()) return false;
      const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
      if (edge.p_start_vertex >= vertices || edge.p_end_vertex >= vertices) return false;
      indices[use.p_forward ? 0 : 1] = edge.p_start_vertex;
      indices[use.p_forward ? 1 : 0] = edge.p_end_vertex;
    }
    for (int k = 0; k < 2; ++k) ends[k] = store.GetVertex(indices[k]);
    return true;
  }
  static bool Ends(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use,
                   point ends[2]) {
    uint32_t indices[2];
    return Ends(store, use, ends, indices);
  }
};

class Checker {
 public:
  explicit Checker(double tolerance) : m_tolerance(tolerance) {}

  // Checks one object when it is a body.
  void Object(const std::string& record, const ZvGexaObject& object) {
    const ZvGexaObjectMajorType major = object.GetMajorType();
    if (major == kZvGexaMajorBrep || major == kZvGexaMajorNMTBrep)
      Body(record, static_cast<const ZvGexaAbstractSolid&>(object));
  }
  // Counts a failure found outside the bodies.
  void Failed() { ++m_failed; }

  unsigned bodies() const { return m_bodies; }
  unsigned failed() const { return m_failed; }

 private:
  void Body(const std::string& record, const ZvGexaAbstractSolid& body) {
    ++m_bodies;
    m_faults = 0;
    const bool nmt = body.GetMajorType() == kZvGexaMajorNMTBrep;
    std::printf("record %s %s\n", record.c_str(), nmt ? "NMT B-rep" : "B-rep");
    ZvStdVector<const ZvGexaShell*> shells;
    ZvResultCode rc = body.GetShells(shells);
    if (rc != ZV_OK) {
      Fault("  shells refused " + Code(rc));
    } else {
      // The body's store first, then any other store a member or shell views.
      std::vector<const ZvGexaSolidComponentsInternal*> seen;
      Store(body.GetComponents(), seen);
      for (const ZvGexaShell* shell : shells) Store(shell->GetComponents(), seen);
      for (uint32_t s = 0; s < shells.size(); ++s) Shell(s, *shells[s]);
    }
    if (m_faults) ++m_failed;
    std::printf("  %s\n", m_faults ? "failed" : "passed");
  }

  void Store(const ZvGexaSolidComponents& store,
             std::vector<const ZvGexaSolidComponentsInternal*>& seen) {
    if (std::find(seen.begin(), seen.end(), store.GetInternal()) != seen.end()) return;
    seen.push_back(store.GetInternal());
    std::printf("  store %zu vertices %u edges %u loops %u faces %u\n", seen.size() - 1,
                store.GetNumberVertices(), store.GetNumberEdges(), store.GetNumberLoops(),
                store.GetNumberFaces());
    StoreDistances distances;
    distances.Measure(store, m_tolerance);

    for (uint32_t v = 0; v < store.GetNumberVertices(); ++v) {
      const point p = store.GetVertex(v);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        Fault("    vertex " + std::to_string(v) + " is not finite");
        break;
      }
    }
    bool faulty = false;
    ZvResultCode rc = CheckEdgeIntegrity(store, m_tolerance, faulty);
    std::string line =
        "    edges largest curve-end distance " + ZvsatGexaNumber(distances.curveEnds.value);
    if (!std::isfinite(distances.curveEnds.value)) {
      Fault(line + ", not a finite distance");
    } else if (rc != ZV_OK) {
      Fault(line + ", check refused " + Code(rc));
    } else if (faulty) {
      // Beyond T: faulty where beyond the edge's own tolerance too.
      std::vector<uint32_t> edges;
      for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
        bool edgeFaulty = false;
        const double allowed = StoreDistances::EdgeAllowance(store, e, m_tolerance);
        if (CheckEdgeIntegrity(store, e, allowed, edgeFaulty) != ZV_OK || edgeFaulty)
          edges.push_back(e);
      }
      if (edges.empty())
        std::printf("%s, within the edges' own tolerances\n", line.c_str());
      else
        Fault(line + ", faulty edges " + Indices(edges));
    } else {
      std::printf("%s\n", line.c_str());
    }

    line = "    loops largest gap " + ZvsatGexaNumber(distances.loopGaps.value);
    rc = CheckLoopIntegrity(store, m_tolerance, faulty);
    if (!std::isfinite(distances.loopGaps.value))
      Fault(line + ", not a finite distance");
    else if (rc != ZV_OK)
      Fault(line + ", check refused " + Code(rc));
    else if (faulty)
      Fault(line + ", loops not joined " + Indices(distances.gappedLoops));
    else
      std::printf("%s\n", line.c_str());

    std::vector<uint32_t> reversed;
    for (uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
      rc = CheckLoopForEdgeOrientation(store, l, faulty);
      if (rc != ZV_OK || faulty) reversed.push_back(l);
    }
    if (!reversed.empty()) Fault("    loops with uses running the wrong way " + Indices(reversed));

    line = "    planar faces largest vertex distance " +
           ZvsatGexaNumber(distances.planarVertices.value);
    rc = CheckPlanarFaceIntegrity(store, m_tolerance, faulty);
    if (!std::isfinite(distances.planarVertices.value))
      Fault(line + ", not a finite distance");
    else if (rc != ZV_OK)
      Fault(line + ", check refused " + Code(rc));
    else if (faulty && !distances.offPlanes.empty())
      Fault(line + ", faulty");
    else if (faulty)
      std::printf("%s, within the vertices' tolerances\n", line.c_str());
    else
      std::printf("%s\n", line.c_str());
  }

  void Shell(uint32_t index, const ZvGexaShell& shell) {
    bool manifold = false;
    ZvResultCode rc = CheckForManifoldEdges(&shell, manifold);
    std::string line = "  shell " + std::to_string(index) + " faces " +
                       std::to_string(shell.CountFaces()) +
                       (shell.IsClosed() ? " closed" : " open") +
                       " flag " + (shell.IsManifold() ? "manifold" : "non-manifold");
    if (rc != ZV_OK)
      Fault(line + ", manifold test refused " + Code(rc));
    else if (manifold != shell.IsManifold())
      Fault(line + ", manifold test disagrees: " + (manifold ? "manifold" : "non-manifold"));
    else
      std::printf("%s, manifold test agrees\n", line.c_str());
  }

  void Fault(const std::string& line) {
    ++m_faults;
    std::printf("%s\n", line.c_str());
  }

  double m_tolerance;
  unsigned m_bodies = 0;
  unsigned m_failed = 0;
  unsigned m_faults = 0;  // of the body being checked
};

}  // namespace

int ZvsatGexaCheck(const std::vector<std::string>& files, const ZvsatGexaOptions& options) {
  const std::string& path = files[0];
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  double tolerance = options.checkTolerance;
  const char* whose = "given";
  if (tolerance <= 0) {
    tolerance = contents.hasTolerance ? contents.tolerance : 1e-5;
    whose = "the file's";
  }
  std::printf("tolerance %s (%s)\n", ZvsatGexaNumber(tolerance).c_str(), whose);
  Checker checker(tolerance);
  // Bodies inside assembly instances are checked as their placed parts.
  ZvsatGexaFlatObjects flat;
  const ZvResultCode flattened = ZvsatGexaFlattenAssemblies(contents, flat);
  if (flattened != ZV_OK) {
    std::printf("taking apart the assemblies refused %s\n", Code(flattened).c_str());
    checker.Failed();
  }
  for (const auto& entry : flat.objects) checker.Object(entry.first, *entry.second);
  // What of the file's bodies did not arrive.
  ZvsatArrivals arrivals;
  const ZvResultCode audited = rc == ZV_OK ? arrivals.Make(path, contents, flat) : rc;
  if (audited == ZV_OK) {
    arrivals.FindLosses();
    arrivals.PrintLosses();
  }
  std::printf("checked %u bodies, %u failed, %u lost\n", checker.bodies(), checker.failed(),
              audited == ZV_OK ? arrivals.Losses() : 0u);
  std::fflush(stdout);
  if (rc != ZV_OK) {
    std::fprintf(stderr, "zvsat: gexa check %s failed: result %d: %s\n", path.c_str(),
                 static_cast<int>(rc), ZvLookupErrorMessage(rc));
    return 1;
  }
  if (audited != ZV_OK) return ZvsatFailure("reading the records of", path.c_str(), audited);
  if (checker.failed() != 0) {
    std::fprintf(stderr, "zvsat gexa check: %u of %u bodies of %s failed at tolerance %s\n",
                 checker.failed(), checker.bodies(), path.c_str(),
                 ZvsatGexaNumber(tolerance).c_str());
    return 1;
  }
  size_t withFaces = 0;
  for (ZvsatBodyArrival& body : arrivals.Bodies()) withFaces += body.source.faces.empty() ? 0 : 1;
  if (checker.bodies() == 0 && withFaces != 0 && arrivals.Losses() == 0) {
    std::fprintf(stderr, "zvsat gexa check: checked 0 bodies of %s, which has %zu with faces\n",
                 path.c_str(), withFaces);
    return 1;
  }
  return ZvsatLossStatus("gexa check", path, arrivals.Losses(), options.allowLoss);
}
