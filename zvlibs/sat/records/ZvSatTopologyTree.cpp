// Walks of body topology: counting and the printed tree.
#include "ZvSatTopologyTree.h"

#include <cinttypes>

#include "ZvSatFile.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvStdVector.h"

// Adds field by field in unsigned 32-bit arithmetic. WalkAll uses it to fold each body's counts
// into the total, including the partial counts of a body whose walk failed.
void ZvSatTopologyCounts::Add(const ZvSatTopologyCounts& other) {
  bodies += other.bodies;
  lumps += other.lumps;
  shells += other.shells;
  wires += other.wires;
  faces += other.faces;
  loops += other.loops;
  coedges += other.coedges;
  edges += other.edges;
  vertices += other.vertices;
}

namespace {

// One walk over the bodies of a file. Records are marked as they are visited, by their place
// in the record table, so that no record is entered twice.
class TopologyWalker {
 public:
  // The file is held by reference and must outlive the walker. A null `out` silences both Line and
  // Broken, so the same walk serves plain counting and printing.
  TopologyWalker(const ZvSatFile& file, FILE* out) : m_file(file), m_out(out) {}
  TopologyWalker(const TopologyWalker&) = delete;
  TopologyWalker& operator=(const TopologyWalker&) = delete;

  // Must run before Body: Mark rejects any record whose place in the table is past the end of
  // m_visited. With no flags, every record would be reported as broken.
  ZvResultCode Start() {
    m_visited.resize(m_file.GetNumberEntities());
    if (m_visited.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Every flag starts at 0, meaning not visited; Mark sets a flag to 1 at the first visit.
    for (uint32_t i = 0; i < m_visited.size(); ++i) m_visited[i] = 0;
    return ZV_OK;
  }

  // Counts go straight into the caller's struct, so a failure leaves what was reached. Flags
  // persist across Body calls on one walker, so a lump, shell, face, loop, coedge or wire shared
  // with an earlier body fails. A shared edge or vertex is only skipped in the count.
  ZvResultCode Body(int index, ZvSatTopologyCounts& counts) {
    m_counts = &counts;
    const ZvSatEntityBody* body = ZvSatEntityBody::Get(m_file, index);
    if (!body) return Broken("body", index);
    bool seen = false;
    ZV_CHECK(Mark(index, "body", seen));
    if (seen) return Broken("body", index);
    ++counts.bodies;
    Line(0, "body $%d\n", index);
    // The lump chain ends at a negative index. Enter fails on a repeated lump, so a chain that
    // cycles ends with an error instead of looping.
    for (int lump = body->m_lump; lump >= 0;) {
      const ZvSatEntityLump* record = nullptr;
      ZV_CHECK(Enter<ZvSatEntityLump>(lump, "lump", record));
      ++counts.lumps;
      Line(1, "lump $%d\n", lump);
      ZV_CHECK(Shells(record->m_shell));
      lump = record->m_next;
    }
    // Wires hung on the body print at depth 1 beside its lumps; those of a shell print at depth 3
    // beside its faces.
    ZV_CHECK(Wires(body->m_wire, 1));
    return ZV_OK;
  }

 private:
  ZvResultCode Shells(int first) {
    for (int shell = first; shell >= 0;) {
      const ZvSatEntityShell* record = nullptr;
      ZV_CHECK(Enter<ZvSatEntityShell>(shell, "shell", record));
      ++m_counts->shells;
      Line(2, "shell $%d\n", shell);
      ZV_CHECK(Faces(record->m_face));
      ZV_CHECK(Wires(record->m_wire, 3));
      shell = record->m_next;
    }
    return ZV_OK;
  }

  ZvResultCode Faces(int first) {
    for (int face = first; face >= 0;) {
      const ZvSatEntityFace* record = nullptr;
      ZV_CHECK(Enter<ZvSatEntityFace>(face, "face", record));
      ++m_counts->faces;
      // The surface is only named by its type word, never entered or marked. Many faces may share
      // one surface, and a missing surface prints "none" rather than failing.
      Line(3, "face $%d %s %s $%d\n", face, record->m_reversed ? "reversed" : "forward",
           WordOf(record->m_surface), record->m_surface);
      for (int loop = record->m_loop; loop >= 0;) {
        const ZvSatEntityLoop* loopRecord = nullptr;
        ZV_CHECK(Enter<ZvSatEntityLoop>(loop, "loop", loopRecord));
        ++m_counts->loops;
        uint32_t coedges = 0;
        ZV_CHECK(Coedges(loopRecord->m_coedge, coedges));
        // Printed after Coedges has run, because the line shows how many coedges the ring held.
        // Edges and vertices reached on the way print nothing.
        Line(4, "loop $%d coedges %" PRIu32 "\n", loop, coedges);
        loop = loopRecord->m_next;
      }
      face = record->m_next;
    }
    return ZV_OK;
  }

  ZvResultCode Wires(int first, int depth) {
    for (int wire = first; wire >= 0;) {
      const ZvSatEntityWire* record = nullptr;
      ZV_CHECK(Enter<ZvSatEntityWire>(wire, "wire", record));
      ++m_counts->wires;
      uint32_t coedges = 0;
      ZV_CHECK(Coedges(record->m_coedge, coedges));
      Line(depth, "wire $%d coedges %" PRIu32 "\n", wire, coedges);
      wire = record->m_next;
    }
    return ZV_OK;
  }

  // The coedges from the first along their next pointers, until the ring closes at the first
  // or, in an open chain, the next pointer is null or points to the coedge itself.
  ZvResultCode Coedges(int first, uint32_t& count) {
    // Example: ring 10→11→12→10 enters 10, 11 and 12, then stops at 12 because next equals first
    // (count 3). Open chain 10→11→11 stops at 11 because next equals the coedge itself.
    // 10→11→12→11 re-enters 11 and fails.
    for (int coedge = first; coedge >= 0;) {
      const ZvSatEntityCoedge* record = nullptr;
      ZV_CHECK(Enter<ZvSatEntityCoedge>(coedge, "coedge", record));
      ++m_counts->coedges;
      ++count;
      // A coedge with a negative edge index is still counted, but reaches no edge.
      if (record->m_edge >= 0) ZV_CHECK(Edge(record->m_edge));
      const int next = record->m_next;
      // This test must come before the next Enter, which would meet the first coedge again and
      // report a cycle.
      if (next == first || next == coedge) break;
      coedge = next;
    }
    return ZV_OK;
  }

  // An edge and its vertices, counted at the first coedge that reaches them.
  ZvResultCode Edge(int index) {
    // Each coedge of an edge reaches it, so a second visit is not an error, unlike the chain
    // records. The edge and its vertices are counted only at the first visit.
    const ZvSatEntityEdge* record = ZvSatEntityEdge::Get(m_file, index);
    if (!record) return Broken("edge", index);
    bool seen = false;
    ZV_CHECK(Mark(index, "edge", seen));
    if (seen) return ZV_OK;
    ++m_counts->edges;
    ZV_CHECK(Vertex(record->m_startVertex));
    ZV_CHECK(Vertex(record->m_endVertex));
    return ZV_OK;
  }

  ZvResultCode Vertex(int index) {
    // A negative index means no vertex and is not an error. The point is only checked to exist,
    // not marked, so several vertices may share it.
    if (index < 0) return ZV_OK;
    const ZvSatEntityVertex* record = ZvSatEntityVertex::Get(m_file, index);
    if (!record) return Broken("vertex", index);
    bool seen = false;
    ZV_CHECK(Mark(index, "vertex", seen));
    if (seen) return ZV_OK;
    ++m_counts->vertices;
    if (record->m_point >= 0 && !ZvSatEntityPoint::Get(m_file, record->m_point))
      return Broken("point", record->m_point);
    return ZV_OK;
  }

  // Looks the record of a chain up and marks it; a record met before closes a cycle.
  template <class T>
  ZvResultCode Enter(int index, const char* what, const T*& record) {
    // Get yields null when the index holds no record of class T, which makes a wrong class fail
    // just like a missing record.
    record = T::Get(m_file, index);
    if (!record) return Broken(what, index);
    bool seen = false;
    ZV_CHECK(Mark(index, what, seen));
    if (seen) return Broken(what, index);
    return ZV_OK;
  }

  // Marks the record under the index as visited; `seen` tells whether it was before.
  ZvResultCode Mark(int index, const char* what, bool& seen) {
    // Binary search for the first entry whose index is not below the key, which relies on the
    // entries being sorted by index. Example: indices 2, 5, 9 and key 5 give place 1; key 6 stops
    // at 9 and fails the match below.
    const ZvSatData::Entry* begin = m_file.BeginData();
    const ZvSatData::Entry* end = m_file.EndData();
    const ZvSatData::Entry* low = begin;
    const ZvSatData::Entry* high = end;
    const unsigned int key = static_cast<unsigned int>(index);
    while (low < high) {
      const ZvSatData::Entry* middle = low + (high - low) / 2;
      if (middle->first < key)
        low = middle + 1;
      else
        high = middle;
    }
    // A negative index cast to unsigned becomes a large key. It is rejected here together with
    // absent indices.
    if (index < 0 || low == end || low->first != key) return Broken(what, index);
    const uint32_t place = static_cast<uint32_t>(low - begin);
    // Guards against a table that grew after Start sized the flags.
    if (place >= m_visited.size()) return Broken(what, index);
    seen = m_visited[place] != 0;
    m_visited[place] = 1;
    return ZV_OK;
  }

  ZvResultCode Broken(const char* what, int index) {
    // A single message covers a missing record, a wrong class and a cycle, since Enter and Mark
    // cannot tell the caller which one occurred.
    if (m_out) std::fprintf(m_out, "error: no %s at $%d, or a cycle through it\n", what, index);
    ZV_FAIL_WITH(ZV_FAIL);
  }

  // The type word of the record under the index, or "none".
  const char* WordOf(int index) const {
    // Presence is tested before GetEntity, so an absent index is never looked up.
    if (index < 0 || !m_file.EntityPresent(index)) return "none";
    const ZvSatEntityBase* record = m_file.GetEntity(index);
    return record ? record->GetTypeName() : "none";
  }

  template <class... Args>
  void Line(int depth, const char* format, Args... args) {
    if (!m_out) return;
    // Indents two spaces per level with an empty string padded to width 2 * depth; depth 3 gives
    // six spaces.
    std::fprintf(m_out, "%*s", 2 * depth, "");
    std::fprintf(m_out, format, args...);
  }

  const ZvSatFile& m_file;
  FILE* m_out;
  ZvSatTopologyCounts* m_counts = nullptr;
  ZvStdVector<uint8_t> m_visited;
};

void PrintCounts(FILE* out, const char* label, const ZvSatTopologyCounts& c) {
  std::fprintf(out,
               "%s: bodies %" PRIu32 ", lumps %" PRIu32 ", shells %" PRIu32 ", wires %" PRIu32
               ", faces %" PRIu32 ", loops %" PRIu32 ", coedges %" PRIu32 ", edges %" PRIu32
               ", vertices %" PRIu32 "\n",
               label, c.bodies, c.lumps, c.shells, c.wires, c.faces, c.loops, c.coedges, c.edges,
               c.vertices);
}

// Walks every body of the file; prints when a stream is given.
ZvResultCode WalkAll(const ZvSatFile& file, FILE* out, ZvSatTopologyCounts& total) {
  TopologyWalker walker(file, out);
  ZV_CHECK(walker.Start());
  // Goes through the table in data order, and each entry holding a body starts a Body walk. One
  // walker serves the whole file, so marks carry over from earlier bodies.
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    if (!ZvSatEntityBody::Get(file, index)) continue;
    ZvSatTopologyCounts counts;
    const ZvResultCode rc = walker.Body(index, counts);
    // Added before the result is checked, so the total includes the partial counts of the body
    // that failed.
    total.Add(counts);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    if (out) {
      char label[32];
      // The fixed text is 18 characters, plus at most 11 for an int, plus the terminator, which
      // fits the 32 bytes.
      std::snprintf(label, sizeof label, "  counts of body $%d", index);
      PrintCounts(out, label, counts);
    }
  }
  if (out) PrintCounts(out, "total", total);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvSatCountBodyTopology(const ZvSatFile& file, int bodyIndex,
                                    ZvSatTopologyCounts& counts) {
  // A fresh walker has no marks from any other walk. An index that holds no body fails inside
  // Body.
  TopologyWalker walker(file, nullptr);
  ZV_CHECK(walker.Start());
  ZV_CHECK(walker.Body(bodyIndex, counts));
  return ZV_OK;
}

ZvResultCode ZvSatCountTopology(const ZvSatFile& file, ZvSatTopologyCounts& total) {
  // The total is added to, never reset, so it keeps whatever values the caller passed in.
  ZV_CHECK(WalkAll(file, nullptr, total));
  return ZV_OK;
}

ZvResultCode ZvSatPrintTopologyTree(const ZvSatFile& file, FILE* out) {
  // Printing needs a stream; a null stream is refused rather than walked silently.
  if (!out) ZV_FAIL_WITH(ZV_INVALID_INPUT);
  ZvSatTopologyCounts total;
  ZV_CHECK(WalkAll(file, out, total));
  return ZV_OK;
}
