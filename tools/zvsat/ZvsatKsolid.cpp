// zvsat ksolid FILE.sat [--body N] [--strict]: kernel solids from what the SAT reader hands over.
// Each body (the placed parts of assembly instances too; with --body only the body of record N)
// gets the kernel geometry of zvsat kgeom (ZvsatKernelGeometry.h) and is written as the
// kernel's flat description with it: a solid region per closed shell that bounds material
// (with the closed shells of cavities after the first), an open two-sided region per other
// shell; a face per face on its surface, its loops running counter-clockwise about the
// surface's normal (a face whose normal opposes its surface's has its loops turned), its use
// on the material's side; an edge per edge on its curve between its vertices. The kernel builds
// it (MakeTopologyFromData) and readies it as the shell convertor does: FixBadEdgeOrientations,
// QkTrimmingTools::SplitAtSeams, CreateTrimCurves per face, ValidatePointers,
// FindAndSetInfiniteRegion, IsManifoldSolid. The B-rep is then bridged to OCCT and measured
// both ways (qkcheck::CheckBrep).
//
// Prints per body its faces, edges and regions, whether it is a manifold solid and valid ("valid",
// "not valid", or "validity unknown" where OCCT's validity check did not finish within the
// driver's time limit or could not run, the reason at the end of the line), the OCCT and native
// volumes (areas for open bodies) and their relative difference (the native alone, with the
// reason, where OCCT's did not finish within the driver's time limit), or why it was not built:
// "non-manifold" for an edge of more than two uses, "left to the face builders" for a one-face
// body without loops. The closing line counts the closed manifold bodies and those of them valid
// with volumes within 1e-6 relative, the bodies not valid or not built, those left out, the valid
// ones measured natively only and, when there are any, the built ones of unknown validity
// (", N of unknown validity"), which are neither valid nor failed. Exits 1 when the file cannot
// be read and, with --strict, when a body could not be built or readied, is not valid, is of
// unknown validity (it could not be confirmed; stderr names these apart), or its volumes differ
// by more than 1e-6 relative; with --body, when the file has no such body.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvGexaSatRead.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaArrivals.h"
#include "ZvsatGexaSatObjects.h"
#include "ZvsatKernelGeometry.h"
#include "ZvsatKsolid.h"
#include "ZvsatMeasures.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkGrid.h"
#include "qk/qkos.h"

namespace {

// The kernel's trace since it was last cleared, after the code.
std::string Refusal(int32_t code) {
  std::string text = "result " + std::to_string(code);
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  qkos_ClearTrace();
  return text;
}

// Writes a body's topology with its kernel geometry into the data (the geometry passes to it).
class SolidWriter {
 public:
  SolidWriter(ZvsatKernelBody& body, double tolerance, QkBrepData& data)
      : m_body(body), m_tolerance(tolerance), m_data(data) {}

  // False with the reason when the body cannot be written.
  bool Write(std::string& why) {
    // Each shell closed when every edge of it has two uses within it.
    std::vector<bool> closed(m_body.shells.size(), false);
    std::map<int, int> usesOfEdge;
    for (size_t s = 0; s < m_body.shells.size(); ++s) {
      std::map<int, int> uses;
      for (int f : m_body.shells[s].faces)
        for (const auto& loop : m_body.faces[f].loops)
          for (const auto& use : loop) {
            ++uses[use.first];
            ++usesOfEdge[use.first];
          }
      // (A shell of faces without loops, a cavity's sphere, is closed too.)
      bool twice = !m_body.shells[s].faces.empty();
      for (const auto& u : uses) twice = twice && u.second == 2;
      closed[s] = twice;
    }
    for (const auto& u : usesOfEdge)
      if (u.second > 2) {
        why = "non-manifold";
        return false;
      }
    // Solid regions: the store does not say which closed shells bound cavities, so their boxes
    // do: a closed shell inside another's box at an odd depth bounds a cavity of the innermost
    // one at an even depth (a shell the store inverts is a cavity too); the others bound
    // material each.
    std::vector<std::vector<size_t>> solids, open;
    std::vector<size_t> closedShells;
    std::vector<QkExtent3d> boxes(m_body.shells.size());
    for (size_t s = 0; s < m_body.shells.size(); ++s) {
      if (m_body.shells[s].faces.empty()) continue;
      if (!closed[s]) {
        open.push_back({s});
        continue;
      }
      boxes[s] = BoxOf(m_body.shells[s]);
      closedShells.push_back(s);
    }
    auto inside = [&](size_t a, size_t b) {  // a's box strictly within b's
      const QkExtent3d& p = boxes[a];
      const QkExtent3d& q = boxes[b];
      return a != b && p.GetMin().x > q.GetMin().x && p.GetMin().y > q.GetMin().y &&
             p.GetMin().z > q.GetMin().z && p.GetMax().x < q.GetMax().x &&
             p.GetMax().y < q.GetMax().y && p.GetMax().z < q.GetMax().z;
    };
    std::map<size_t, size_t> regionOf;
    // Outer ones first: by depth (the number of boxes holding it).
    std::vector<std::pair<int, size_t>> byDepth;
    for (size_t s : closedShells) {
      int depth = 0;
      for (size_t t : closedShells) depth += inside(s, t) ? 1 : 0;
      byDepth.emplace_back(depth, s);
    }
    std::sort(byDepth.begin(), byDepth.end());
    for (const auto& entry : byDepth) {
      const size_t s = entry.second;
      const bool cavity = (entry.first % 2 == 1) || m_body.shells[s].inverted;
      // The innermost holder at one depth less.
      size_t holder = s;
      for (const auto& other : byDepth)
        if (other.first == entry.first - 1 && inside(s, other.second)) holder = other.second;
      if (cavity && holder != s && regionOf.count(holder)) {
        solids[regionOf[holder]].push_back(s);
      } else {
        regionOf[s] = solids.size();
        solids.push_back({s});
      }
    }
    m_data.m_closed = open.empty() ? 1 : 0;
    m_data.m_tolerance = m_tolerance;
    for (const auto& region : solids)
      if (!Region(region, true, why)) return false;
    for (const auto& region : open)
      if (!Region(region, false, why)) return false;
    return true;
  }

 private:
  // The box of a shell's vertices, edge curves and surfaces (at 5 x 5 points of their domains).
  QkExtent3d BoxOf(const ZvsatKernelShell& shell) const {
    QkExtent3d box;
    for (int f : shell.faces) {
      const ZvsatKernelFace& face = m_body.faces[f];
      if (face.loops.empty() && face.surface) {
        const QkExtent2d d = face.surface->GetNaturalUVDomain();
        for (int i = 0; i <= 4; ++i)
          for (int j = 0; j <= 4; ++j) {
            QkVector3d p;
            if (face.surface->EvaluatePoint(d.Evaluate(i / 4.0, j / 4.0), p) == 1000)
              box.AddPoint3d(p);
          }
      }
      for (const auto& loop : face.loops)
        for (const auto& use : loop) {
          const ZvsatKernelEdge& edge = m_body.edges[use.first];
          if (edge.start >= 0) box.AddPoint3d(m_body.vertices[edge.start].point);
          if (!edge.curve) continue;
          const QkExtent1d r = edge.curve->GetNaturalInterval();
          for (int i = 0; i <= 8; ++i) {
            QkVector3d p;
            if (edge.curve->EvaluatePoint(r.GetMin() + (r.GetMax() - r.GetMin()) * i / 8, p) ==
                1000)
              box.AddPoint3d(p);
          }
        }
    }
    qkos_ClearTrace();
    return box;
  }

  bool Region(const std::vector<size_t>& shells, bool solid, std::string& why) {
    QkRegionData region;
    region.m_firstShell = m_data.m_shells->GetSize();
    for (size_t s : shells) {
      QkShellData shell;
      shell.m_firstFaceuse = m_data.m_faceuses->GetSize();
      for (int f : m_body.shells[s].faces) {
        uint32_t k = 0;
        if (!Face(f, k, why)) return false;
        QkFaceuseData use;
        use.m_face = k;
        // The use on the material's side: the face's normal points away from the material.
        use.m_orientation = solid ? (m_body.faces[f].sense ? 0 : 1) : 1;
        m_data.m_faceuses->Add(use);
        if (!solid) {
          use.m_orientation = 0;
          m_data.m_faceuses->Add(use);
        }
      }
      shell.m_faceuseCount = m_data.m_faceuses->GetSize() - shell.m_firstFaceuse;
      m_data.m_shells->Add(shell);
    }
    region.m_shellCount = static_cast<uint32_t>(shells.size());
    region.m_twoSided = solid ? 0 : 1;
    m_data.m_regions->Add(region);
    m_data.m_regionCount += 1;
    return true;
  }

  bool Face(int f, uint32_t& k, std::string& why) {
    ZvsatKernelFace& face = m_body.faces[f];
    if (!face.surface) {
      why = face.name + ": " + face.why;
      return false;
    }
    QkFaceData record;
    record.m_tolerance = m_tolerance;
    record.m_firstLoop = m_data.m_loops->GetSize();
    for (const auto& loop : face.loops) {
      QkLoopData l;
      l.m_firstEdgeuse = m_data.m_edgeuses->GetSize();
      l.m_edgeuseCount = static_cast<uint32_t>(loop.size());
      const uint32_t li = m_data.m_loops->Add(l);
      // Counter-clockwise about the surface's normal: a reversed face's loops turned.
      for (size_t i = 0; i < loop.size(); ++i) {
        const auto& use = face.sense ? loop[i] : loop[loop.size() - 1 - i];
        QkEUData u;
        u.m_kind = 0;
        u.m_loop = li;
        u.m_sense = (use.second == face.sense) ? 1 : 0;
        if (!Edge(use.first, u.m_edge, why)) return false;
        m_data.m_edgeuses->Add(u);
      }
      record.m_loopCount += 1;
    }
    record.m_surface = m_data.m_surfaces->Add(face.surface.release());
    k = m_data.m_faces->Add(record);
    return true;
  }

  bool Edge(int e, uint32_t& k, std::string& why) {
    auto found = m_edges.find(e);
    if (found != m_edges.end()) {
      k = found->second;
      return true;
    }
    ZvsatKernelEdge& edge = m_body.edges[e];
    if (!edge.curve) {
      why = edge.name + ": " + edge.why;
      return false;
    }
    if (edge.start < 0 || edge.end < 0) {
      why = edge.name + ": an edge without its vertices";
      return false;
    }
    QkEdgeData record;
    record.m_tolerance = m_tolerance;
    record.m_startVertex = Vertex(edge.start);
    record.m_endVertex = Vertex(edge.end);
    record.m_interval = edge.curve->GetNaturalInterval();
    record.m_curve = m_data.m_curves->Add(edge.curve.release());
    k = m_data.m_edges->Add(record);
    m_edges[e] = k;
    return true;
  }

  uint32_t Vertex(int v) {
    auto found = m_vertices.find(v);
    if (found != m_vertices.end()) return found->second;
    QkVertexData record;
    record.m_point = m_body.vertices[v].point;
    record.m_tolerance = m_tolerance;
    const uint32_t k = m_data.m_vertices->Add(record);
    m_vertices[v] = k;
    return k;
  }

  ZvsatKernelBody& m_body;
  double m_tolerance;
  QkBrepData& m_data;
  std::map<int, uint32_t> m_edges, m_vertices;
};

// The convertor's readying of a built B-rep; the first failure's text, or empty.
std::string Ready(const QkContext& context, QkBrep& brep, double tolerance) {
  uint32_t fixed = 0;
  int32_t rc = brep.FixBadEdgeOrientations(fixed);
  if (rc != 1000) return "FixBadEdgeOrientations: " + Refusal(rc);
  QkTA<QkFace*> split;
  rc = QkTrimmingTools::SplitAtSeams(context, tolerance, &brep, split, 0);
  if (rc != 1000) return "SplitAtSeams: " + Refusal(rc);
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    double r[6];
    rc = faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]);
    if (rc != 1000) return "CreateTrimCurves of face " + std::to_string(i) + ": " + Refusal(rc);
  }
  if ((rc = brep.ValidatePointers()) != 1000) return "ValidatePointers: " + Refusal(rc);
  if ((rc = brep.FindAndSetInfiniteRegion(nullptr)) != 1000)
    return "FindAndSetInfiniteRegion: " + Refusal(rc);
  return "";
}

std::string Number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

}  // namespace

ZvsatKsolidResult ZvsatBuildKsolid(const QkContext& context, ZvsatKernelBody& body,
                                   double tolerance, ZvsatKsolidStep* step) {
  ZvsatKsolidResult result;
  std::string& line = result.line;
  if (body.faces.size() == 1 && body.faces[0].loops.empty()) {
    line = "left to the face builders";
    result.outcome = ZvsatKsolidResult::kLeftOut;
  } else {
    qkos_ClearTrace();
    QkBrepData* data = new (context) QkBrepData(1);
    QkBrep* brep = new (context) QkBrep();
    std::string why;
    SolidWriter writer(body, tolerance, *data);
    if (!data || !brep || !data->HasArrays()) {
      line = "failed: out of memory";
      result.outcome = ZvsatKsolidResult::kFailed;
    } else if (!writer.Write(why)) {
      line = why == "non-manifold" ? why : "failed: " + why;
      result.outcome =
          why == "non-manifold" ? ZvsatKsolidResult::kLeftOut : ZvsatKsolidResult::kFailed;
    } else {
      QkTA<QkAttribute*> attributes;
      const int32_t built = brep->MakeTopologyFromData(data, attributes, 0, 1);
      std::string ready = built == 1000 ? Ready(context, *brep, tolerance)
                                        : "MakeTopologyFromData: " + Refusal(built);
      std::string stepText;
      if (ready.empty() && step && !step->Run(context, *brep, stepText)) ready = stepText;
      if (!ready.empty()) {
        line = "failed: " + ready;
        result.outcome = ZvsatKsolidResult::kFailed;
      } else {
        QkTA<QkFace*> faces;
        QkTA<QkEdge*> edges;
        QkTA<QkRegion*> regions;
        brep->GetFaces(faces);
        brep->GetEdges(edges);
        brep->GetRegions(regions);
        const int solid = brep->IsManifoldSolid();
        const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
        const qkcheck::BrepCheck::Validity validity = check.GetValidity();
        const double diff = check.RelativeDifference();
        const bool agree = check.occtCode == 1000 && check.nativeCode == 1000 && diff <= 1e-6;
        line = (stepText.empty() ? "" : stepText + "; ") + "faces " +
               std::to_string(faces.GetSize()) + ", edges " +
               std::to_string(edges.GetSize()) + ", regions " +
               std::to_string(regions.GetSize()) + (solid ? ", manifold solid" : ", open") +
               ", " + ZvsatValidityWord(validity);
        line += ", " + ZvsatBothMeasures(check, "%.10g");
        line += ", relative difference " + Number(diff);
        if (!check.problem.empty()) line += " (" + check.problem + ")";
        // Valid, with only the native measure: OCCT's did not finish within the time limit.
        const bool unmeasured = check.valid && check.occtTimedOut && check.nativeCode == 1000;
        // Of unknown validity, with nothing against it: the native measure taken, and OCCT's
        // agreeing with it where OCCT had one.
        const bool unchecked = validity == qkcheck::BrepCheck::Validity::kUnknown &&
                               check.nativeCode == 1000 && (agree || !check.HasOcctMeasure());
        result.outcome = check.valid && (agree || unmeasured) ? ZvsatKsolidResult::kBuilt
                         : unchecked                          ? ZvsatKsolidResult::kUnchecked
                                                              : ZvsatKsolidResult::kFailed;
        result.solid = solid != 0;
        result.good = check.valid && agree;
        result.unmeasured = unmeasured;
        result.check = check;
        result.faces = faces.GetSize();
      }
    }
    qkos_ClearTrace();
    delete brep;
    delete data;
  }
  return result;
}

namespace {

bool CheckBody(const ZvsatArgs& args) { return ZvsatCheckBodyOption(args, "ksolid"); }

int Ksolid(const ZvsatArgs& args) {
  const std::string& path = args.files[0];
  const int only = ZvsatBodyOption(args);
  const bool strict = args.Has("--strict");
  ZvsatGexaSatContents contents;
  const ZvResultCode rc = ZvsatGexaReadSatObjects(path, kZvGexaSatLogName, contents);
  if (rc != ZV_OK) return ZvsatFailure("reading", path.c_str(), rc);
  ZvsatGexaFlatObjects flat;
  const ZvResultCode flattened = ZvsatGexaFlattenAssemblies(contents, flat);
  if (flattened != ZV_OK)
    return ZvsatFailure("taking apart the assemblies of", path.c_str(), flattened);

  QkContext context;
  unsigned bodies = 0, manifold = 0, good = 0, bad = 0, skipped = 0, unmeasured = 0;
  unsigned unknown = 0;
  for (const auto& entry : flat.objects) {
    if (only >= 0 && ZvsatRecordOfName(entry.first) != only) continue;
    ZvsatKernelBody body;
    if (!body.Make(context, *entry.second)) continue;
    ++bodies;
    const double size = body.Size();
    const double tolerance = 1e-7 * std::fmax(1.0, size);
    const ZvsatKsolidResult result = ZvsatBuildKsolid(context, body, tolerance);
    const std::string& line = result.line;
    const bool failed = result.outcome == ZvsatKsolidResult::kFailed;
    if (result.outcome == ZvsatKsolidResult::kLeftOut) ++skipped;
    if (result.solid) {
      ++manifold;
      if (result.good) ++good;
    }
    if (failed) ++bad;
    if (result.outcome == ZvsatKsolidResult::kUnchecked) ++unknown;
    if (result.unmeasured) ++unmeasured;
    std::printf("record %s %s: %s\n", entry.first.c_str(),
                ZvsatGexaMajorName(entry.second->GetMajorType()), line.c_str());
    std::fflush(stdout);
  }
  if (only >= 0 && bodies == 0) {
    std::fprintf(stderr, "zvsat ksolid: %s has no body record %d\n", path.c_str(), only);
    return 1;
  }
  std::printf("ksolid: %u bodies, %u closed manifold of which %u valid with agreeing volumes, "
              "%u not valid or not built, %u left out, %u valid measured natively only%s\n",
              bodies, manifold, good, bad, skipped, unmeasured, ZvsatUnknownCount(unknown).c_str());
  std::fflush(stdout);
  if (!strict) return 0;
  if (bad != 0)
    std::fprintf(stderr, "zvsat ksolid: %u bodies of %s are not valid or not built\n", bad,
                 path.c_str());
  if (unknown != 0) ZvsatUnconfirmed("ksolid", unknown, "bodies", path);
  return bad != 0 || unknown != 0 ? 1 : 0;
}

}  // namespace

ZvsatCommand ZvsatKsolidCommand() {
  return {"ksolid", "FILE.sat", 1, 1,
          "kernel solids of each body with their real geometry, readied, checked and measured",
          {{"--body", "N", "only the body of record N"},
           {"--strict", nullptr,
            "fail when a body is not valid, of unknown validity or its volumes disagree"}},
          CheckBody, Ksolid};
}
