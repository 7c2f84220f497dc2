// zvsat kbrep FILE.sat: builds a kernel B-rep from the topology of each body of the file and
// checks it. Per body the SAT topology is written as the kernel's flat description (a region
// per lump, closed when every edge of the lump has two coedges and no face is double-sided,
// else open with both uses of each face; a face use per face, an edge use per coedge; faces,
// edges and vertices once), with placeholder geometry (a plane per face, a line between the
// vertex points per edge). The kernel builds it (MakeTopologyFromData) and checks its pointers
// (ValidatePointers); the line of the body gives the counts found by walking the kernel
// topology, or the failing code and trace text. The counts are held against the SAT topology's:
// faces, loops, edges or vertices of the body that the kernel B-rep lacks are lost. Bodies with
// wires are left out (the kernel B-rep holds no wires).
//
// Exit status 1 when the file could not be read, when a body failed to build, and (unless
// --allow-loss is given) when a body was left out or lost faces, loops, edges or vertices; else 0.
#include <cinttypes>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "ZvCommon.h"
#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvSatTopologyTree.h"
#include "ZvsatCommand.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"
#include "qk/qkos.h"

namespace {

// Why a body was not written: the record and what is wrong with it.
struct Refusal {
  std::string text;
};

// Writes one body's topology into a QkBrepData.
class BodyWriter {
 public:
  BodyWriter(const ZvSatFile& file, const QkContext& context, QkBrepData& data)
      : m_file(file), m_context(context), m_data(data) {}

  bool Write(const ZvSatEntityBody& body, Refusal& refusal) {
    m_data.m_firstRegion = m_data.m_regions->GetSize();
    m_data.m_closed = 1;
    for (int lump = body.m_lump; lump >= 0;) {
      const ZvSatEntityLump* record = ZvSatEntityLump::Get(m_file, lump);
      if (!record) return Refuse(refusal, "no lump at $%d", lump);
      if (!Lump(*record, refusal)) return false;
      lump = record->m_next;
    }
    return true;
  }

 private:
  template <class... Args>
  static bool Refuse(Refusal& refusal, const char* format, Args... args) {
    char text[160];
    std::snprintf(text, sizeof text, format, args...);
    refusal.text = text;
    return false;
  }

  // The faces of the lump's shells, in order.
  bool FacesOfLump(const ZvSatEntityLump& lump, std::vector<std::vector<int>>& shells,
                   Refusal& refusal) {
    for (int shell = lump.m_shell; shell >= 0;) {
      const ZvSatEntityShell* record = ZvSatEntityShell::Get(m_file, shell);
      if (!record) return Refuse(refusal, "no shell at $%d", shell);
      shells.emplace_back();
      for (int face = record->m_face; face >= 0;) {
        const ZvSatEntityFace* f = ZvSatEntityFace::Get(m_file, face);
        if (!f) return Refuse(refusal, "no face at $%d", face);
        shells.back().push_back(face);
        face = f->m_next;
      }
      shell = record->m_next;
    }
    return true;
  }

  // The coedges of a loop, from the first along the next pointers until the ring closes.
  bool Coedges(int first, std::vector<int>& coedges, Refusal& refusal) {
    for (int coedge = first; coedge >= 0;) {
      const ZvSatEntityCoedge* record = ZvSatEntityCoedge::Get(m_file, coedge);
      if (!record) return Refuse(refusal, "no coedge at $%d", coedge);
      coedges.push_back(coedge);
      const int next = record->m_next;
      if (next == first || next == coedge) break;
      coedge = next;
    }
    return true;
  }

  bool Lump(const ZvSatEntityLump& lump, Refusal& refusal) {
    std::vector<std::vector<int>> shells;
    if (!FacesOfLump(lump, shells, refusal)) return false;
    // Closed when every edge has two coedges and no face is double-sided.
    std::unordered_map<int, int> coedgesOfEdge;
    bool closed = true;
    for (const std::vector<int>& faces : shells) {
      for (int face : faces) {
        const ZvSatEntityFace* f = ZvSatEntityFace::Get(m_file, face);
        if (f->m_doubleSided) closed = false;
        for (int loop = f->m_loop; loop >= 0;) {
          const ZvSatEntityLoop* l = ZvSatEntityLoop::Get(m_file, loop);
          if (!l) return Refuse(refusal, "no loop at $%d", loop);
          std::vector<int> coedges;
          if (!Coedges(l->m_coedge, coedges, refusal)) return false;
          for (int c : coedges) coedgesOfEdge[ZvSatEntityCoedge::Get(m_file, c)->m_edge] += 1;
          loop = l->m_next;
        }
      }
    }
    for (const auto& entry : coedgesOfEdge)
      if (entry.second != 2) closed = false;
    if (!closed) m_data.m_closed = 0;

    const uint32_t firstShell = m_data.m_shells->GetSize();
    for (const std::vector<int>& faces : shells) {
      const uint32_t firstUse = m_data.m_faceuses->GetSize();
      for (int face : faces) {
        uint32_t k;
        if (!Face(face, k, refusal)) return false;
        const bool reversed = ZvSatEntityFace::Get(m_file, face)->m_reversed;
        QkFaceuseData use;
        use.m_face = k;
        // The material lies on the side the face's normal points away from.
        use.m_orientation = closed ? (reversed ? 1 : 0) : 1;
        m_data.m_faceuses->Add(use);
        if (!closed) {
          use.m_orientation = 0;
          m_data.m_faceuses->Add(use);
        }
      }
      QkShellData shell;
      shell.m_firstFaceuse = firstUse;
      shell.m_faceuseCount = m_data.m_faceuses->GetSize() - firstUse;
      m_data.m_shells->Add(shell);
    }
    QkRegionData region;
    region.m_firstShell = firstShell;
    region.m_shellCount = m_data.m_shells->GetSize() - firstShell;
    region.m_twoSided = closed ? 0 : 1;
    m_data.m_regions->Add(region);
    m_data.m_regionCount += 1;
    return true;
  }

  bool Face(int face, uint32_t& k, Refusal& refusal) {
    const ZvSatEntityFace* f = ZvSatEntityFace::Get(m_file, face);
    QkFaceData record;
    record.m_firstLoop = m_data.m_loops->GetSize();
    QkVector3d anchor(0, 0, 0);
    for (int loop = f->m_loop; loop >= 0;) {
      const ZvSatEntityLoop* l = ZvSatEntityLoop::Get(m_file, loop);
      std::vector<int> coedges;
      if (!Coedges(l->m_coedge, coedges, refusal)) return false;
      QkLoopData loopRecord;
      loopRecord.m_firstEdgeuse = m_data.m_edgeuses->GetSize();
      loopRecord.m_edgeuseCount = static_cast<uint32_t>(coedges.size());
      const uint32_t loopIndex = m_data.m_loops->Add(loopRecord);
      for (int c : coedges) {
        const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(m_file, c);
        QkEUData use;
        use.m_kind = 0;
        use.m_loop = loopIndex;
        use.m_sense = coedge->m_reversed ? 0 : 1;
        if (!Edge(coedge->m_edge, use.m_edge, refusal)) return false;
        m_data.m_edgeuses->Add(use);
      }
      if (!coedges.empty() && record.m_loopCount == 0)
        anchor = m_data.m_vertices
                     ->GetAt(m_data.m_edges
                                 ->GetAt(m_data.m_edgeuses->GetAt(loopRecord.m_firstEdgeuse).m_edge)
                                 .m_startVertex)
                     .m_point;
      record.m_loopCount += 1;
      loop = l->m_next;
    }
    record.m_surface = m_data.m_surfaces->Add(new (m_context) QkPlane(anchor, QkVector3d(0, 0, 1)));
    k = m_data.m_faces->Add(record);
    return true;
  }

  bool Edge(int edge, uint32_t& k, Refusal& refusal) {
    auto found = m_edges.find(edge);
    if (found != m_edges.end()) {
      k = found->second;
      return true;
    }
    const ZvSatEntityEdge* e = ZvSatEntityEdge::Get(m_file, edge);
    if (!e) return Refuse(refusal, "coedge without an edge ($%d)", edge);
    int start = e->m_startVertex >= 0 ? e->m_startVertex : e->m_endVertex;
    int end = e->m_endVertex >= 0 ? e->m_endVertex : e->m_startVertex;
    if (start < 0) return Refuse(refusal, "edge $%d has no vertex", edge);
    QkEdgeData record;
    if (!Vertex(start, record.m_startVertex, refusal)) return false;
    if (!Vertex(end, record.m_endVertex, refusal)) return false;
    if (const ZvSatEntityTEdge* tolerant = ZvSatEntityTEdge::Get(m_file, edge))
      record.m_tolerance = tolerant->m_tolerance > 0 ? tolerant->m_tolerance : 0.0;
    record.m_interval = QkExtent1d(0.0, 1.0);
    record.m_curve = m_data.m_curves->Add(new (m_context) QkLine(
        m_data.m_vertices->GetAt(record.m_startVertex).m_point,
        m_data.m_vertices->GetAt(record.m_endVertex).m_point));
    k = m_data.m_edges->Add(record);
    m_edges[edge] = k;
    return true;
  }

  bool Vertex(int vertex, uint32_t& k, Refusal& refusal) {
    auto found = m_vertices.find(vertex);
    if (found != m_vertices.end()) {
      k = found->second;
      return true;
    }
    const ZvSatEntityVertex* v = ZvSatEntityVertex::Get(m_file, vertex);
    if (!v) return Refuse(refusal, "no vertex at $%d", vertex);
    const ZvSatEntityPoint* point = ZvSatEntityPoint::Get(m_file, v->m_point);
    if (!point) return Refuse(refusal, "vertex $%d without a point", vertex);
    QkVertexData record;
    record.m_point = QkVector3d(point->m_position.x, point->m_position.y, point->m_position.z);
    if (const ZvSatEntityTVertex* tolerant = ZvSatEntityTVertex::Get(m_file, vertex))
      record.m_tolerance = tolerant->m_tolerance > 0 ? tolerant->m_tolerance : 0.0;
    k = m_data.m_vertices->Add(record);
    m_vertices[vertex] = k;
    return true;
  }

  const ZvSatFile& m_file;
  const QkContext& m_context;
  QkBrepData& m_data;
  std::unordered_map<int, uint32_t> m_edges;
  std::unordered_map<int, uint32_t> m_vertices;
};

// True when the body or one of its shells holds wires.
bool HasWires(const ZvSatFile& file, const ZvSatEntityBody& body) {
  if (body.m_wire >= 0) return true;
  for (int lump = body.m_lump; lump >= 0;) {
    const ZvSatEntityLump* l = ZvSatEntityLump::Get(file, lump);
    if (!l) return false;
    for (int shell = l->m_shell; shell >= 0;) {
      const ZvSatEntityShell* s = ZvSatEntityShell::Get(file, shell);
      if (!s) return false;
      if (s->m_wire >= 0) return true;
      shell = s->m_next;
    }
    lump = l->m_next;
  }
  return false;
}

struct KernelCounts {
  uint32_t regions = 0, shells = 0, faceuses = 0, faces = 0, loopuses = 0, edgeuses = 0,
           edges = 0, vertices = 0;
};

// Counts the built topology by walking it from the B-rep down.
KernelCounts Count(const QkBrep& brep) {
  KernelCounts c;
  QkTA<QkRegion*> regions;
  brep.GetRegions(regions);
  c.regions = regions.GetSize();
  QkTA<QkShell*> shells;
  QkTA<QkFaceuse*> faceuses;
  QkTA<QkLoopuse*> loopuses;
  QkTA<QkEdgeuse*> edgeuses;
  for (uint32_t r = 0; r < regions.GetSize(); ++r) {
    regions[r]->GetShells(shells);
    c.shells += shells.GetSize();
    for (uint32_t s = 0; s < shells.GetSize(); ++s) {
      shells[s]->GetFaceuses(faceuses);
      c.faceuses += faceuses.GetSize();
      for (uint32_t u = 0; u < faceuses.GetSize(); ++u) {
        faceuses[u]->GetLoopuses(loopuses);
        c.loopuses += loopuses.GetSize();
        for (uint32_t l = 0; l < loopuses.GetSize(); ++l) {
          loopuses[l]->GetEdgeuses(edgeuses);
          c.edgeuses += edgeuses.GetSize();
        }
      }
    }
  }
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  c.faces = faces.GetSize();
  QkTA<QkEdge*> edges;
  brep.GetEdges(edges);
  c.edges = edges.GetSize();
  QkTA<QkVertex*> vertices;
  brep.GetVertices(vertices);
  c.vertices = vertices.GetSize();
  return c;
}

// The code and the texts of the kernel's trace since it was last cleared.
std::string Failure(int32_t code) {
  std::string text = "failed: result " + std::to_string(code);
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (!e.text.empty()) text += ": " + e.text;
  return text;
}

int Kbrep(const ZvsatArgs& args) {
  const char* path = args.files[0].c_str();
  ZvSatFile file;
  ZvResultCode rc = ZvsatReadSatFile(path, file);
  if (rc != ZV_OK) return ZvsatFailure("reading", path, rc);

  QkContext context;
  uint32_t built = 0, failed = 0, skipped = 0, lost = 0;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    const ZvSatEntityBody* body = ZvSatEntityBody::Get(file, index);
    if (!body) continue;
    if (HasWires(file, *body)) {
      std::printf("body $%d: left out: it holds wires, which a kernel B-rep does not take\n",
                  index);
      ++skipped;
      continue;
    }
    // A body whose pointers lead nowhere or round in circles is not written.
    ZvSatTopologyCounts sat;
    if (ZvSatCountBodyTopology(file, index, sat) != ZV_OK) {
      std::printf("body $%d: failed: its topology cannot be walked\n", index);
      ++failed;
      continue;
    }
    qkos_ClearTrace();
    QkBrepData* data = new (context) QkBrepData(1);
    QkBrep* brep = new (context) QkBrep();
    Refusal refusal;
    BodyWriter writer(file, context, *data);
    int32_t code = 1000;
    std::string line;
    if (!data || !brep || !data->HasArrays()) {
      code = 1002;
      line = "failed: result 1002: out of memory";
    } else if (!writer.Write(*body, refusal)) {
      code = 1001;
      line = "failed: " + refusal.text;
    } else {
      QkTA<QkAttribute*> attributes;
      code = brep->MakeTopologyFromData(data, attributes, 0, 1);
      if (code == 1000) code = brep->ValidatePointers();
      if (code != 1000) line = Failure(code);
    }
    if (code == 1000) {
      const KernelCounts c = Count(*brep);
      char text[256];
      std::snprintf(text, sizeof text,
                    "regions %" PRIu32 ", shells %" PRIu32 ", face uses %" PRIu32
                    ", faces %" PRIu32 ", loop uses %" PRIu32 ", edge uses %" PRIu32
                    ", edges %" PRIu32 ", vertices %" PRIu32,
                    c.regions, c.shells, c.faceuses, c.faces, c.loopuses, c.edgeuses, c.edges,
                    c.vertices);
      line = text;
      // Each face and loop of the body stands in the kernel B-rep with two uses.
      const struct {
        const char* what;
        uint32_t sat, kernel;
      } held[] = {{"faces", sat.faces, c.faces},
                  {"loops", 2 * sat.loops, c.loopuses},
                  {"edges", sat.edges, c.edges},
                  {"vertices", sat.vertices, c.vertices}};
      std::string missing;
      for (const auto& h : held)
        if (h.kernel < h.sat) {
          const uint32_t count = h.what[0] == 'l' ? (h.sat - h.kernel + 1) / 2 : h.sat - h.kernel;
          missing += (missing.empty() ? "" : ", ") + std::to_string(count) + " " + h.what +
                     " of " + std::to_string(h.what[0] == 'l' ? sat.loops : h.sat);
        }
      if (!missing.empty()) {
        line += "; lost " + missing;
        ++lost;
      }
      ++built;
    } else {
      ++failed;
    }
    std::printf("body $%d: %s\n", index, line.c_str());
    delete brep;
    delete data;
  }
  std::printf("kbrep: %" PRIu32 " bodies built, %" PRIu32 " failed, %" PRIu32 " lost part of "
              "their topology, %" PRIu32 " wire bodies left out\n",
              built, failed, lost, skipped);
  std::fflush(stdout);
  if (failed != 0) {
    std::fprintf(stderr, "zvsat kbrep: %" PRIu32 " bodies of %s failed to build\n", failed, path);
    return 1;
  }
  if (lost + skipped != 0) {
    const bool allowed = args.Has("--allow-loss");
    std::fprintf(stderr, "zvsat kbrep: %" PRIu32 " bodies of %s did not arrive whole%s\n",
                 lost + skipped, path,
                 allowed ? " (allowed by --allow-loss)" : " (--allow-loss accepts that)");
    return allowed ? 0 : 1;
  }
  return 0;
}

}  // namespace

ZvsatCommand ZvsatKbrepCommand() {
  return {"kbrep", "FILE.sat", 1, 1,
          "builds a kernel B-rep from each body's topology and checks it",
          {{"--allow-loss", nullptr,
            "report bodies left out and topology lost without failing"}},
          nullptr, Kbrep};
}
