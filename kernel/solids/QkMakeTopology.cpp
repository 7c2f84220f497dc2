// Stand-in for QkBrep::MakeTopologyFromData and QkBrep::ValidatePointers: the records of a
// QkBrepData are checked whole, then built into the radial-edge topology described in
// qk/QkBrep.h, and the pointers of a built B-rep can be checked ring by ring.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <vector>

#include "QkBrepBuilder.h"
#include "QkBrepEditor.h"
#include "QkCavityPlacement.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrepData.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

// Marks a slot that no record has claimed yet. The vectors that hold it are int64_t, so every
// uint32_t record index and this sentinel fit in the same slot without colliding.
constexpr int64_t kNone = -1;

// Reports the first fault of a check: 1001 with the text.
int32_t Fault(uint32_t line, const char* format, ...) {
  // vsnprintf writes at most sizeof text bytes including the terminator, so a longer message is
  // cut to 199 characters rather than written past the buffer.
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // The line passed in is the caller's, so the reported position is the check that failed and not
  // this helper.
  qkos_ErrorMessage(1001, __FILE__, line, text);
  return 1001;
}

// Expands at the call site, so __LINE__ names the line of the check that raised the fault.
#define QK_FAULT(...) Fault(__LINE__, __VA_ARGS__)

bool Finite(double v) { return std::isfinite(v); }
bool Finite(const QkVector3d& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
// NaN fails both the finiteness test and the comparison, so a NaN tolerance is rejected as well as
// a negative or infinite one.
bool FiniteTolerance(double t) { return Finite(t) && t >= 0.0; }

// A run (first, count) lies inside an array of `size` records.
bool RunInside(uint32_t first, uint32_t count, uint32_t size) {
  // first <= size is tested before size - first is formed, so the subtraction cannot wrap and
  // first + count is never computed. Example: first 3, count 0xFFFFFFFF, size 5 gives 3 <= 5, then
  // 0xFFFFFFFF <= 2, which is false.
  return first <= size && count <= size - first;
}

template <class T>
uint32_t SizeOf(const QkSArray<T>* a) {
  // An absent array counts as zero records, so every loop bounded by SizeOf runs no times over it.
  return a ? a->GetSize() : 0;
}

template <class T>
const T& At(const QkSArray<T>* a, uint32_t i) {
  // No bounds check is made here: the index must already be known to lie inside the array.
  return a->GetDataArray()[i];
}

}  // namespace

// What the check learnt, used by the build.
struct QkBrepBuilder::Plan {
  // After CheckData succeeds, no entry of the first four vectors is still kNone, because each is
  // passed through ClaimRun and CheckAllClaimed.
  std::vector<int64_t> regionOfShell;    // per shell record
  std::vector<int64_t> shellOfFaceuse;   // per face-use record
  std::vector<int64_t> faceOfLoop;       // per loop record
  std::vector<int64_t> loopOfEdgeuse;    // per edge-use record
  // Index 2*f holds the record whose m_orientation is 1, and 2*f+1 the record whose m_orientation
  // is 0. kNone means no record describes that side of the face.
  std::vector<int64_t> faceuseOfFace;    // per face, two slots: kernel orientation 1, then 2
  // MakeAll gives each shell set here a mate shell to receive the undescribed sides of its faces.
  std::vector<bool> shellNeedsMate;      // a shell record with a face whose other side no
                                         // record describes
};

// What the build made, by record.
struct QkBrepBuilder::Made {
  // Records outside the header's region run stay null. Void regions made for mate shells are not
  // listed here.
  std::vector<QkTopology*> regions;       // per region record (the infinite one for an open)
  std::vector<QkShell*> shells;           // per shell record
  // For a shell of an open region, this is the shell itself.
  std::vector<QkShell*> mateShells;       // per shell record, null when none is needed
  std::vector<QkVertex*> vertices;
  std::vector<QkEdge*> edges;
  std::vector<QkFace*> faces;
  std::vector<QkFaceuse*> faceuses;       // per face: orientation 1, then 2
  std::vector<QkLoop*> loops;             // per loop record
  std::vector<QkEdgeuse*> edgeuses;       // per edge-use record: the described use
};

namespace {

// ---- the check ---------------------------------------------------------------------------

int32_t CheckAttributeIndexes(const char* what, uint32_t index, const QkTopologyData& record,
                              const QkTA<QkAttribute*>& attributes) {
  // A record without an index list carries no attributes and passes.
  const QkTA<uint32_t>* list = record.m_attributeIndexes;
  if (!list) return 1000;
  for (uint32_t i = 0; i < list->GetSize(); ++i) {
    uint32_t a = list->GetDataArray()[i];
    // Each index must name an entry of the caller's attribute array, and that entry must be
    // non-null. Duplicates are not rejected here.
    if (a >= attributes.GetSize())
      return QK_FAULT("%s %u: attribute index %u out of range", what, index, a);
    if (!attributes.GetDataArray()[a])
      return QK_FAULT("%s %u: attribute %u is null", what, index, a);
  }
  return 1000;
}

template <class T>
int32_t CheckAttributesOf(const char* what, const QkSArray<T>* records,
                          const QkTA<QkAttribute*>& attributes) {
  // Stops at the first record with a bad index. The index in the message is the record's position
  // in its own array.
  for (uint32_t i = 0; i < SizeOf(records); ++i) {
    int32_t rc = CheckAttributeIndexes(what, i, At(records, i), attributes);
    if (rc != 1000) return rc;
  }
  return 1000;
}

// Marks the children of one parent's run: each child may be in one run only.
int32_t ClaimRun(std::vector<int64_t>& ownerOf, uint32_t first, uint32_t count, uint32_t parent,
                 const char* childWhat, const char* parentWhat) {
  // The caller must already have checked the run with RunInside. The first parent to claim a child
  // keeps it, and any later claim fails. Example: region 0 runs over shells 0..2 and region 1
  // starts at shell 2, so shell 2 is reported as being in both runs.
  for (uint32_t c = first; c < first + count; ++c) {
    if (ownerOf[c] != kNone)
      return QK_FAULT("%s %u: in the runs of %ss %lld and %u", childWhat, c, parentWhat,
                      static_cast<long long>(ownerOf[c]), parent);
    ownerOf[c] = parent;
  }
  return 1000;
}

int32_t CheckAllClaimed(const std::vector<int64_t>& ownerOf, const char* childWhat,
                        const char* parentWhat) {
  // Together with ClaimRun, this makes the parents' runs cover the child array exactly once, with
  // no gaps and no overlaps.
  for (size_t c = 0; c < ownerOf.size(); ++c)
    if (ownerOf[c] == kNone) return QK_FAULT("%s %zu: in no %s", childWhat, c, parentWhat);
  return 1000;
}

// Returns from the enclosing function with any result other than 1000. The do/while(0) wrapper
// makes the macro act as one statement after an unbraced if.
#define QK_CHECK(expr)                  \
  do {                                  \
    int32_t check_rc_ = (expr);         \
    if (check_rc_ != 1000) return check_rc_; \
  } while (0)

// Declared here so that the helpers below, which CheckData calls, can be defined between this
// point and its body.
int32_t CheckData(const QkBrepData& d, const QkTA<QkAttribute*>& attributes,
                  QkBrepBuilder::Plan& plan);

}  // namespace

namespace {

// The vertices a use may run between (the edge's start and end; a vertex use's vertex twice).
std::pair<uint64_t, uint64_t> EndsOf(const QkBrepData& d, const QkEUData& use) {
  // Kind 0 is the use of an edge. Every other kind that CheckData accepts is a vertex use, whose
  // start and end are the same vertex.
  if (use.m_kind == 0) {
    const QkEdgeData& edge = At(d.m_edges, use.m_edge);
    return {edge.m_startVertex, edge.m_endVertex};
  }
  return {use.m_vertex, use.m_vertex};
}

// Every loop of edge uses can be joined end to start by some choice of senses (the given
// senses may break the joins: FixBadEdgeOrientations turns them).
int32_t CheckJoins(const QkBrepData& d) {
  // These buffers are reused across loops and cleared per loop, so their capacity carries over.
  std::vector<std::pair<uint64_t, uint64_t>> ends;
  std::vector<int> senses, joined;
  for (uint32_t l = 0; l < SizeOf(d.m_loops); ++l) {
    const QkLoopData& loop = At(d.m_loops, l);
    // Vertex loops hold exactly one vertex use, so they have nothing to join.
    if (loop.m_vertexLoop == 1) continue;
    ends.clear();
    senses.clear();
    for (uint32_t k = 0; k < loop.m_edgeuseCount; ++k) {
      const QkEUData& use = At(d.m_edgeuses, loop.m_firstEdgeuse + k);
      ends.push_back(EndsOf(d, use));
      // Record sense 1 is passed as 1 and sense 0 as 2, the form JoinLoop takes.
      senses.push_back(use.m_sense == 1 ? 1 : 2);
    }
    const size_t n = ends.size();
    // Each use is compared with the next, including the last with the first. Example: uses (0,1),
    // (1,2) and (2,0) each share a vertex with the next and pass; (0,1) followed by (2,3) fails. A
    // loop of one use is compared with itself and always passes.
    for (size_t k = 0; k < n; ++k) {
      const auto& a = ends[k];
      const auto& b = ends[(k + 1) % n];
      if (a.first != b.first && a.first != b.second && a.second != b.first &&
          a.second != b.second)
        return QK_FAULT("loop %u: edge uses %u and %u meet at no vertex", l,
                        loop.m_firstEdgeuse + static_cast<uint32_t>(k),
                        loop.m_firstEdgeuse + static_cast<uint32_t>((k + 1) % n));
    }
    uint32_t changes = 0;
    // Only whether a consistent choice of senses exists matters here. The chosen senses in
    // `joined` and the number of changes are discarded.
    if (!QkBrepEditor::JoinLoop(ends, senses, joined, changes))
      return QK_FAULT("loop %u: its edge uses cannot be joined end to start", l);
  }
  return 1000;
}

// Each shell of a closed region uses every edge of its faces exactly twice.
int32_t CheckClosedShells(const QkBrepData& d) {
  // The counts are indexed by edge and zeroed again after each shell through `touched`, so the
  // vector is never cleared in full between shells.
  std::vector<uint32_t> count(SizeOf(d.m_edges), 0);
  std::vector<uint32_t> touched;
  for (uint32_t r = d.m_firstRegion; r < d.m_firstRegion + d.m_regionCount; ++r) {
    const QkRegionData& region = At(d.m_regions, r);
    // Only closed regions are checked: an open region's shells may have edges used once.
    if (region.m_twoSided != 0) continue;
    for (uint32_t s = region.m_firstShell; s < region.m_firstShell + region.m_shellCount; ++s) {
      const QkShellData& shell = At(d.m_shells, s);
      touched.clear();
      for (uint32_t u = shell.m_firstFaceuse; u < shell.m_firstFaceuse + shell.m_faceuseCount;
           ++u) {
        const QkFaceData& face = At(d.m_faces, At(d.m_faceuses, u).m_face);
        for (uint32_t l = face.m_firstLoop; l < face.m_firstLoop + face.m_loopCount; ++l) {
          const QkLoopData& loop = At(d.m_loops, l);
          for (uint32_t k = 0; k < loop.m_edgeuseCount; ++k) {
            const QkEUData& use = At(d.m_edgeuses, loop.m_firstEdgeuse + k);
            if (use.m_kind != 0) continue;
            // The edge is remembered the first time it is seen, so `touched` lists each edge of
            // the shell once.
            if (count[use.m_edge]++ == 0) touched.push_back(use.m_edge);
          }
        }
      }
      int32_t rc = 1000;
      for (uint32_t e : touched) {
        // Only the first edge with a wrong count is reported, but the loop runs on to zero every
        // touched count. Example: a box shell uses each of its 12 edges twice and passes; a single
        // square face uses its 4 edges once and fails.
        if (rc == 1000 && count[e] != 2)
          rc = QK_FAULT("shell %u: edge %u used %u times in a closed region (2 expected)", s, e,
                        count[e]);
        count[e] = 0;
      }
      if (rc != 1000) return rc;
    }
  }
  return 1000;
}

}  // namespace

namespace {

int32_t CheckData(const QkBrepData& d, const QkTA<QkAttribute*>& attributes,
                  QkBrepBuilder::Plan& plan) {
  // m_curves and m_surfaces are dereferenced without a test. Build calls this only after HasArrays
  // succeeded.
  const uint32_t R = SizeOf(d.m_regions), S = SizeOf(d.m_shells), FU = SizeOf(d.m_faceuses),
                 F = SizeOf(d.m_faces), L = SizeOf(d.m_loops), EU = SizeOf(d.m_edgeuses),
                 E = SizeOf(d.m_edges), V = SizeOf(d.m_vertices),
                 C = d.m_curves->GetSize(), SF = d.m_surfaces->GetSize();
  if (!FiniteTolerance(d.m_tolerance)) return QK_FAULT("header: tolerance not a finite number");
  if (d.m_closed > 1) return QK_FAULT("header: closed flag %u is neither 0 nor 1", d.m_closed);
  // Only the regions in the header's run are part of the B-rep; region records outside it are
  // never read.
  if (!RunInside(d.m_firstRegion, d.m_regionCount, R))
    return QK_FAULT("header: regions %u to %u out of range (%u region records)", d.m_firstRegion,
                    d.m_firstRegion + d.m_regionCount, R);

  // Every plan vector is resized and reset, so entries left by an earlier call do not survive.
  plan.regionOfShell.assign(S, kNone);
  plan.shellOfFaceuse.assign(FU, kNone);
  plan.faceOfLoop.assign(L, kNone);
  plan.loopOfEdgeuse.assign(EU, kNone);
  plan.faceuseOfFace.assign(2 * static_cast<size_t>(F), kNone);
  plan.shellNeedsMate.assign(S, false);

  for (uint32_t r = d.m_firstRegion; r < d.m_firstRegion + d.m_regionCount; ++r) {
    const QkRegionData& region = At(d.m_regions, r);
    if (region.m_twoSided > 1)
      return QK_FAULT("region %u: open flag %u is neither 0 nor 1", r, region.m_twoSided);
    // A B-rep marked closed cannot contain an open region.
    if (region.m_twoSided == 1 && d.m_closed == 1)
      return QK_FAULT("region %u: open in a B-rep marked closed", r);
    if (!RunInside(region.m_firstShell, region.m_shellCount, S))
      return QK_FAULT("region %u: shells %u to %u out of range (%u shell records)", r,
                      region.m_firstShell, region.m_firstShell + region.m_shellCount, S);
    // After the claims and CheckAllClaimed, every shell record belongs to exactly one region of
    // the run.
    QK_CHECK(ClaimRun(plan.regionOfShell, region.m_firstShell, region.m_shellCount, r, "shell",
                      "region"));
  }
  QK_CHECK(CheckAllClaimed(plan.regionOfShell, "shell", "region"));

  // Every shell record is visited, since all of them are now known to lie in some region.
  for (uint32_t s = 0; s < S; ++s) {
    const QkShellData& shell = At(d.m_shells, s);
    if (!RunInside(shell.m_firstFaceuse, shell.m_faceuseCount, FU))
      return QK_FAULT("shell %u: face uses %u to %u out of range (%u face-use records)", s,
                      shell.m_firstFaceuse, shell.m_firstFaceuse + shell.m_faceuseCount, FU);
    QK_CHECK(ClaimRun(plan.shellOfFaceuse, shell.m_firstFaceuse, shell.m_faceuseCount, s,
                      "face use", "shell"));
  }
  QK_CHECK(CheckAllClaimed(plan.shellOfFaceuse, "face use", "shell"));

  for (uint32_t u = 0; u < FU; ++u) {
    const QkFaceuseData& use = At(d.m_faceuses, u);
    if (use.m_face >= F)
      return QK_FAULT("face use %u: face %u out of range (%u face records)", u, use.m_face, F);
    if (use.m_orientation > 1)
      return QK_FAULT("face use %u: orientation %u is neither 0 nor 1", u, use.m_orientation);
    // Orientation 1 is the kernel's 1 (slot 0), orientation 0 its 2 (slot 1).
    int64_t& slot = plan.faceuseOfFace[2 * static_cast<size_t>(use.m_face) +
                                       (use.m_orientation == 1 ? 0 : 1)];
    // Each face has at most one face-use record per side. A second record for the same side is
    // reported together with the first.
    if (slot != kNone)
      return QK_FAULT("face use %u: face %u already used from that side by face use %lld", u,
                      use.m_face, static_cast<long long>(slot));
    slot = u;
  }

  for (uint32_t f = 0; f < F; ++f) {
    const QkFaceData& face = At(d.m_faces, f);
    const int64_t up = plan.faceuseOfFace[2 * f], down = plan.faceuseOfFace[2 * f + 1];
    if (up == kNone && down == kNone) return QK_FAULT("face %u: used by no face use", f);
    // When only one side is described, the shell holding that use is marked as needing a mate
    // shell. Example: face 4 has only an orientation-1 use, held by shell 2, so shellNeedsMate[2]
    // is set.
    if (up == kNone || down == kNone) {
      const int64_t described = up == kNone ? down : up;
      // `described` is a valid face-use index and its shell entry is set, because all face uses
      // were claimed above.
      plan.shellNeedsMate[static_cast<size_t>(plan.shellOfFaceuse[described])] = true;
    }
    if (face.m_surface >= SF)
      return QK_FAULT("face %u: surface %u out of range (%u surfaces)", f, face.m_surface, SF);
    if (!FiniteTolerance(face.m_tolerance))
      return QK_FAULT("face %u: tolerance not a finite number of at least 0", f);
    // Both corners of the parameter domain must be finite.
    if (!Finite(face.m_domain.GetMin().x) || !Finite(face.m_domain.GetMin().y) ||
        !Finite(face.m_domain.GetMax().x) || !Finite(face.m_domain.GetMax().y))
      return QK_FAULT("face %u: domain not finite", f);
    if (!RunInside(face.m_firstLoop, face.m_loopCount, L))
      return QK_FAULT("face %u: loops %u to %u out of range (%u loop records)", f,
                      face.m_firstLoop, face.m_firstLoop + face.m_loopCount, L);
    // Every loop record must belong to exactly one face's run.
    QK_CHECK(ClaimRun(plan.faceOfLoop, face.m_firstLoop, face.m_loopCount, f, "loop", "face"));
  }
  QK_CHECK(CheckAllClaimed(plan.faceOfLoop, "loop", "face"));

  for (uint32_t l = 0; l < L; ++l) {
    const QkLoopData& loop = At(d.m_loops, l);
    if (loop.m_vertexLoop > 1)
      return QK_FAULT("loop %u: kind %u is neither 0 nor 1", l, loop.m_vertexLoop);
    if (!RunInside(loop.m_firstEdgeuse, loop.m_edgeuseCount, EU))
      return QK_FAULT("loop %u: edge uses %u to %u out of range (%u edge-use records)", l,
                      loop.m_firstEdgeuse, loop.m_firstEdgeuse + loop.m_edgeuseCount, EU);
    // A vertex loop must hold exactly one use and name an existing vertex. An edge loop must hold
    // at least one use.
    if (loop.m_vertexLoop == 1) {
      if (loop.m_edgeuseCount != 1)
        return QK_FAULT("loop %u: vertex loop of %u uses (1 expected)", l, loop.m_edgeuseCount);
      if (loop.m_vertex >= V)
        return QK_FAULT("loop %u: vertex %u out of range (%u vertex records)", l, loop.m_vertex,
                        V);
    } else if (loop.m_edgeuseCount == 0) {
      return QK_FAULT("loop %u: no edge uses", l);
    }
    QK_CHECK(ClaimRun(plan.loopOfEdgeuse, loop.m_firstEdgeuse, loop.m_edgeuseCount, l,
                      "edge use", "loop"));
  }
  QK_CHECK(CheckAllClaimed(plan.loopOfEdgeuse, "edge use", "loop"));

  for (uint32_t u = 0; u < EU; ++u) {
    const QkEUData& use = At(d.m_edgeuses, u);
    // The edge uses are fully claimed at this point, so `owner` is a real loop index.
    const uint32_t owner = static_cast<uint32_t>(plan.loopOfEdgeuse[u]);
    const QkLoopData& loop = At(d.m_loops, owner);
    // The use's own loop index must agree with the loop whose run contains it.
    if (use.m_loop != owner)
      return QK_FAULT("edge use %u: names loop %u but lies in the run of loop %u", u, use.m_loop,
                      owner);
    if (use.m_sense > 1)
      return QK_FAULT("edge use %u: sense %u is neither 0 nor 1", u, use.m_sense);
    // Kind 0 names an edge, while kinds 1 and 3 name a vertex. Kind 1 is allowed only alone in a
    // loop of one use, and kind 3 only in a loop of two or more uses. A vertex loop therefore
    // holds a single kind-1 use, which must name the loop's own vertex.
    switch (use.m_kind) {
      case 0:
        if (loop.m_vertexLoop == 1)
          return QK_FAULT("edge use %u: use of an edge in vertex loop %u", u, owner);
        if (use.m_edge >= E)
          return QK_FAULT("edge use %u: edge %u out of range", u, use.m_edge);
        break;
      case 1:
      case 3:
        if (use.m_vertex >= V)
          return QK_FAULT("edge use %u: vertex %u out of range", u, use.m_vertex);
        if (use.m_kind == 1 && loop.m_edgeuseCount != 1)
          return QK_FAULT("edge use %u: lone-vertex use in loop %u of %u uses", u, owner,
                          loop.m_edgeuseCount);
        if (use.m_kind == 3 && loop.m_edgeuseCount < 2)
          return QK_FAULT("edge use %u: vertex use inside loop %u of one use", u, owner);
        if (loop.m_vertexLoop == 1 && use.m_vertex != loop.m_vertex)
          return QK_FAULT("edge use %u: vertex %u, its vertex loop %u names vertex %u", u,
                          use.m_vertex, owner, loop.m_vertex);
        break;
      default:
        return QK_FAULT("edge use %u: kind %u is not 0, 1 or 3", u, use.m_kind);
    }
  }

  // Each curve belongs to exactly one edge. A second edge naming the same curve fails here, and an
  // unused curve fails in the next loop.
  std::vector<int64_t> edgeOfCurve(C, kNone);
  for (uint32_t e = 0; e < E; ++e) {
    const QkEdgeData& edge = At(d.m_edges, e);
    if (edge.m_curve >= C)
      return QK_FAULT("edge %u: curve %u out of range (%u curves)", e, edge.m_curve, C);
    if (edge.m_startVertex >= V || edge.m_endVertex >= V)
      return QK_FAULT("edge %u: vertex %u out of range (%u vertex records)", e,
                      edge.m_startVertex >= V ? edge.m_startVertex : edge.m_endVertex, V);
    if (!FiniteTolerance(edge.m_tolerance))
      return QK_FAULT("edge %u: tolerance not a finite number of at least 0", e);
    if (!Finite(edge.m_interval.GetMin()) || !Finite(edge.m_interval.GetMax()))
      return QK_FAULT("edge %u: interval not finite", e);
    int64_t& user = edgeOfCurve[edge.m_curve];
    if (user != kNone)
      return QK_FAULT("curve %u: used by edges %lld and %u", edge.m_curve,
                      static_cast<long long>(user), e);
    user = e;
  }
  // Both arrays are checked after the edge pass: every curve slot must be non-null and used by
  // some edge.
  for (uint32_t c = 0; c < C; ++c) {
    if (!d.m_curves->GetDataArray()[c]) return QK_FAULT("curve %u: null", c);
    if (edgeOfCurve[c] == kNone) return QK_FAULT("curve %u: used by no edge", c);
  }

  // Both checks index the records without bounds tests, so they run only after every run and index
  // above has been verified.
  QK_CHECK(CheckJoins(d));
  QK_CHECK(CheckClosedShells(d));

  // Surfaces and faces are matched one to one in the same way as curves and edges.
  std::vector<int64_t> faceOfSurface(SF, kNone);
  for (uint32_t f = 0; f < F; ++f) {
    const uint32_t s = At(d.m_faces, f).m_surface;
    if (faceOfSurface[s] != kNone)
      return QK_FAULT("surface %u: used by faces %lld and %u", s,
                      static_cast<long long>(faceOfSurface[s]), f);
    faceOfSurface[s] = f;
  }
  for (uint32_t s = 0; s < SF; ++s) {
    if (!d.m_surfaces->GetDataArray()[s]) return QK_FAULT("surface %u: null", s);
    if (faceOfSurface[s] == kNone) return QK_FAULT("surface %u: used by no face", s);
  }

  for (uint32_t v = 0; v < V; ++v) {
    const QkVertexData& vertex = At(d.m_vertices, v);
    if (!Finite(vertex.m_point)) return QK_FAULT("vertex %u: point not finite", v);
    if (!FiniteTolerance(vertex.m_tolerance))
      return QK_FAULT("vertex %u: tolerance not a finite number of at least 0", v);
  }

  // Attribute indexes are checked last. The region records outside the header's run are checked
  // too, because all records are visited.
  QK_CHECK(CheckAttributesOf("region", d.m_regions, attributes));
  QK_CHECK(CheckAttributesOf("shell", d.m_shells, attributes));
  QK_CHECK(CheckAttributesOf("face use", d.m_faceuses, attributes));
  QK_CHECK(CheckAttributesOf("face", d.m_faces, attributes));
  QK_CHECK(CheckAttributesOf("loop", d.m_loops, attributes));
  QK_CHECK(CheckAttributesOf("edge use", d.m_edgeuses, attributes));
  QK_CHECK(CheckAttributesOf("edge", d.m_edges, attributes));
  QK_CHECK(CheckAttributesOf("vertex", d.m_vertices, attributes));
  return 1000;
}

// Deletes the attributes of the array that no object carries (each once), and empties the
// array.
void DeleteUnattached(QkTA<QkAttribute*>& attributes) {
  // An attribute listed at several positions is handled only at its first position, which the scan
  // over the earlier entries finds, so it is deleted at most once.
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    QkAttribute* a = attributes.GetDataArray()[i];
    if (!a) continue;
    bool earlier = false;
    for (uint32_t k = 0; k < i && !earlier; ++k) earlier = attributes.GetDataArray()[k] == a;
    if (earlier) continue;
    QkTA<QkAObject*> users;
    a->GetUsers(users);
    // Only an attribute that no object carries is deleted. Carried attributes stay with their
    // carriers.
    if (users.GetSize() == 0) delete a;
  }
  // The array is emptied whatever was deleted, so the caller keeps no entries after the call.
  attributes.ReSet();
}

}  // namespace

// ---- the build ------------------------------------------------------------------------------

template <class T>
T* QkBrepBuilder::Make(const QkContext* context) {
  // Allocates from the B-rep's context. A null result is passed back, and every caller turns it
  // into 1002.
  T* t = new (context) T();
  // The flag marks objects made by this build, so Undo can take attributes off exactly these
  // objects and Build can clear the flag once the build succeeds.
  if (t) t->SetFlag(kBuildingFlag);
  return t;
}

// Builds regions and shells first, then vertices, edges, faces and face uses, then fills the
// shells and finally the loops and edge uses. On a failed allocation it returns 1002 at once,
// leaving whatever was made in `made` for Undo.
int32_t QkBrepBuilder::MakeAll(QkBrep& brep, QkBrepData& d, const Plan& plan, Made& made) {
  const QkContext* context = brep.GetContext();
  const uint32_t S = SizeOf(d.m_shells), F = SizeOf(d.m_faces), L = SizeOf(d.m_loops),
                 EU = SizeOf(d.m_edgeuses), E = SizeOf(d.m_edges), V = SizeOf(d.m_vertices);
  // Every slot starts null, so Undo and the flag clearing in Build can skip whatever was never
  // made.
  made.regions.assign(SizeOf(d.m_regions), nullptr);
  made.shells.assign(S, nullptr);
  made.mateShells.assign(S, nullptr);
  made.vertices.assign(V, nullptr);
  made.edges.assign(E, nullptr);
  made.faces.assign(F, nullptr);
  made.faceuses.assign(2 * static_cast<size_t>(F), nullptr);
  made.loops.assign(L, nullptr);
  made.edgeuses.assign(EU, nullptr);

  // Regions and shells, with the mate shells the kernel adds.
  for (uint32_t r = d.m_firstRegion; r < d.m_firstRegion + d.m_regionCount; ++r) {
    const QkRegionData& record = At(d.m_regions, r);
    // Open region records do not get a region of their own: their shells go into the B-rep's
    // infinite region.
    QkRegion* region = brep.m_infiniteRegion;
    if (record.m_twoSided == 0) {
      region = Make<QkRegion>(context);
      if (!region) return 1002;
      brep.PostInsert(region);
    }
    made.regions[r] = region;
    for (uint32_t i = 0; i < record.m_shellCount; ++i) {
      const uint32_t s = record.m_firstShell + i;
      QkShell* shell = Make<QkShell>(context);
      if (!shell) return 1002;
      region->PostInsert(shell);
      made.shells[s] = shell;
      // In an open region, the shell serves as its own mate, so both sides of a one-sided face
      // land in the same shell.
      if (record.m_twoSided == 1) {
        made.mateShells[s] = shell;
        continue;
      }
      // A closed shell whose faces are all described on both sides needs no mate shell.
      if (!plan.shellNeedsMate[s]) continue;
      QkRegion* mateRegion = brep.m_infiniteRegion;
      // The first shell's mate goes into the infinite region, the space outside. Each later
      // shell's mate gets a new void region. Example: for a solid with outer shell 0 and inner
      // shell 1, the mate of shell 0 goes into the infinite region and the mate of shell 1 into a
      // new void region. Build may later move these shells.
      if (i > 0) {
        mateRegion = Make<QkRegion>(context);
        if (!mateRegion) return 1002;
        mateRegion->m_kind = QkRegion::kVoid;
        brep.PostInsert(mateRegion);
      }
      QkShell* mate = Make<QkShell>(context);
      if (!mate) return 1002;
      mateRegion->PostInsert(mate);
      made.mateShells[s] = mate;
    }
  }

  for (uint32_t v = 0; v < V; ++v) {
    const QkVertexData& record = At(d.m_vertices, v);
    QkVertex* vertex = Make<QkVertex>(context);
    if (!vertex) return 1002;
    vertex->m_point = record.m_point;
    vertex->m_tolerance = record.m_tolerance;
    brep.m_vertexHolder->PostInsert(vertex);
    made.vertices[v] = vertex;
  }
  for (uint32_t e = 0; e < E; ++e) {
    const QkEdgeData& record = At(d.m_edges, e);
    QkEdge* edge = Make<QkEdge>(context);
    if (!edge) return 1002;
    edge->m_interval = record.m_interval;
    edge->m_tolerance = record.m_tolerance;
    // The vertex indexes were range-checked, so these entries of made.vertices exist.
    edge->m_start = made.vertices[record.m_startVertex];
    edge->m_end = made.vertices[record.m_endVertex];
    brep.m_edgeHolder->PostInsert(edge);
    made.edges[e] = edge;
  }

  // Faces with their two uses, which go into the shells in face-use record order: the
  // described uses, then the mates that no record describes into the mate shell.
  for (uint32_t f = 0; f < F; ++f) {
    const QkFaceData& record = At(d.m_faces, f);
    QkFace* face = Make<QkFace>(context);
    if (!face) return 1002;
    face->m_tolerance = record.m_tolerance;
    face->m_domain = record.m_domain;
    brep.m_faceHolder->PostInsert(face);
    made.faces[f] = face;
    // Every face gets both uses, whether or not a record describes each side. Slot 2f is
    // orientation QK_OR_SAME, slot 2f+1 QK_OR_OPPOSITE, and the face names the QK_OR_SAME use.
    QkFaceuse* up = Make<QkFaceuse>(context);
    if (!up) return 1002;
    made.faceuses[2 * f] = up;
    QkFaceuse* down = Make<QkFaceuse>(context);
    if (!down) return 1002;
    made.faceuses[2 * f + 1] = down;
    up->m_face = down->m_face = face;
    up->m_orientation = QK_OR_SAME;
    down->m_orientation = QK_OR_OPPOSITE;
    up->m_mate = down;
    down->m_mate = up;
    face->m_faceuse = up;
  }
  for (uint32_t s = 0; s < S; ++s) {
    const QkShellData& shell = At(d.m_shells, s);
    // Pass 0 inserts the described uses in record order, and pass 1 the undescribed opposite uses.
    // So in an open region's single shell, all described uses come before any mate.
    for (uint32_t pass = 0; pass < 2; ++pass) {
      for (uint32_t u = shell.m_firstFaceuse; u < shell.m_firstFaceuse + shell.m_faceuseCount;
           ++u) {
        const QkFaceuseData& use = At(d.m_faceuses, u);
        const size_t side = use.m_orientation == 1 ? 0 : 1;
        const size_t f = use.m_face;
        if (pass == 0) {
          made.shells[s]->PostInsert(made.faceuses[2 * f + side]);
        } else if (plan.faceuseOfFace[2 * f + (1 - side)] == kNone) {
          made.mateShells[s]->PostInsert(made.faceuses[2 * f + (1 - side)]);
        }
      }
    }
  }

  // Loops: the described one on the face use of orientation 1 (the outer first), the mate on
  // the other; edge uses in record order, mates in the opposite order and direction.
  for (uint32_t f = 0; f < F; ++f) {
    const QkFaceData& face = At(d.m_faces, f);
    QkFaceuse* up = made.faceuses[2 * f];
    QkFaceuse* down = made.faceuses[2 * f + 1];
    // The first loop of each face is given QK_OR_SAME and every later loop QK_OR_OPPOSITE.
    for (uint32_t j = 0; j < face.m_loopCount; ++j) {
      const uint32_t l = face.m_firstLoop + j;
      const QkLoopData& loopRecord = At(d.m_loops, l);
      QkLoop* loop = Make<QkLoop>(context);
      // Each object is made only if the one before it succeeded. On failure the objects of this
      // step are deleted here, because they are not yet linked to anything that Undo reaches.
      QkLoopuse* upUse = loop ? Make<QkLoopuse>(context) : nullptr;
      QkLoopuse* downUse = upUse ? Make<QkLoopuse>(context) : nullptr;
      if (!downUse) {
        delete upUse;
        delete loop;
        return 1002;
      }
      made.loops[l] = loop;
      loop->m_loopuse = upUse;
      upUse->m_loop = downUse->m_loop = loop;
      upUse->m_mate = downUse;
      downUse->m_mate = upUse;
      upUse->m_orientation = downUse->m_orientation = j == 0 ? QK_OR_SAME : QK_OR_OPPOSITE;
      // The loop's use goes on the orientation-1 face use, and its mate on the other.
      up->PostInsert(upUse);
      down->PostInsert(downUse);

      for (uint32_t u = loopRecord.m_firstEdgeuse;
           u < loopRecord.m_firstEdgeuse + loopRecord.m_edgeuseCount; ++u) {
        const QkEUData& use = At(d.m_edgeuses, u);
        const bool vertexUse = use.m_kind != 0;
        QkEdgeuse* described = Make<QkEdgeuse>(context);
        QkEdgeuse* mate = described ? Make<QkEdgeuse>(context) : nullptr;
        QkVertexuse* describedAt = mate && vertexUse ? Make<QkVertexuse>(context) : nullptr;
        QkVertexuse* mateAt = describedAt ? Make<QkVertexuse>(context) : nullptr;
        // The two vertex uses are needed only when the record is a vertex use. Anything made in
        // this step is deleted before returning.
        if (!mate || (vertexUse && !mateAt)) {
          delete describedAt;
          delete mate;
          delete described;
          return 1002;
        }
        made.edgeuses[u] = described;
        described->m_mate = mate;
        mate->m_mate = described;
        described->m_loopuse = upUse;
        mate->m_loopuse = downUse;
        // Sense 1 makes the described use QK_OR_SAME and its mate QK_OR_OPPOSITE, and sense 0 the
        // reverse, so the pair always runs in opposite directions.
        described->m_orientation = use.m_sense == 1 ? QK_OR_SAME : QK_OR_OPPOSITE;
        mate->m_orientation = use.m_sense == 1 ? QK_OR_OPPOSITE : QK_OR_SAME;
        // Both uses of a vertex-use pair are linked to the same vertex. Both uses of an edge-use
        // pair join that edge's ring.
        if (vertexUse) {
          QkVertex* vertex = made.vertices[use.m_vertex];
          vertex->PostInsert(describedAt);
          vertex->PostInsert(mateAt);
          describedAt->m_property = described;
          mateAt->m_property = mate;
          described->m_vertexuse = describedAt;
          mate->m_vertexuse = mateAt;
        } else {
          QkEdge* edge = made.edges[use.m_edge];
          edge->PostInsert(described);
          edge->PostInsert(mate);
        }
        // The described chain grows at its end; the mate chain runs backwards, so each new
        // mate follows the mate of the first use.
        if (!upUse->m_first) {
          upUse->m_first = described;
          described->m_nextInLoop = described->m_lastInLoop = described;
          downUse->m_first = mate;
          mate->m_nextInLoop = mate->m_lastInLoop = mate;
        } else {
          // The described use goes in before the first use, that is, at the end of its ring. The
          // mate goes in right after the first mate. Example: uses a, b, c give a→b→c, while the
          // mates give a'→c'→b', which is the reverse order.
          QkEdgeuse* first = upUse->m_first;
          QkEdgeuse* last = first->m_lastInLoop;
          described->m_lastInLoop = last;
          described->m_nextInLoop = first;
          last->m_nextInLoop = described;
          first->m_lastInLoop = described;
          QkEdgeuse* mateFirst = downUse->m_first;
          QkEdgeuse* after = mateFirst->m_nextInLoop;
          mate->m_lastInLoop = mateFirst;
          mate->m_nextInLoop = after;
          mateFirst->m_nextInLoop = mate;
          after->m_lastInLoop = mate;
        }
      }
    }
  }
  return 1000;
}

int32_t QkBrepBuilder::AttachAll(QkBrepData& d, QkTA<QkAttribute*>& attributes,
                                 const Made& made, std::vector<char>& placed) {
  // `placed` records which attribute entries were actually attached, so that Build can empty them
  // after success.
  placed.assign(attributes.GetSize(), 0);
  // Records whose object was not built (a null entry) and records without an index list are
  // skipped. The first failing AddAttribute stops the whole attachment.
  auto attach = [&](const QkTopologyData& record, QkTopology* object) -> int32_t {
    const QkTA<uint32_t>* list = record.m_attributeIndexes;
    if (!list || !object) return 1000;
    for (uint32_t i = 0; i < list->GetSize(); ++i) {
      // The indexes were verified by CheckData, so they are used without further tests.
      int32_t rc = object->AddAttribute(attributes.GetDataArray()[list->GetDataArray()[i]]);
      if (rc != 1000) return rc;
      placed[list->GetDataArray()[i]] = 1;
    }
    return 1000;
  };
  const uint32_t F = SizeOf(d.m_faces);
  for (uint32_t r = d.m_firstRegion; r < d.m_firstRegion + d.m_regionCount; ++r)
    QK_CHECK(attach(At(d.m_regions, r), made.regions[r]));
  // Only the described shells receive attributes; mate shells have no record.
  for (uint32_t s = 0; s < made.shells.size(); ++s)
    QK_CHECK(attach(At(d.m_shells, s), made.shells[s]));
  for (uint32_t u = 0; u < SizeOf(d.m_faceuses); ++u) {
    const QkFaceuseData& use = At(d.m_faceuses, u);
    // A face-use record's attributes go to the built use on the side that the record describes.
    QK_CHECK(attach(use, made.faceuses[2 * static_cast<size_t>(use.m_face) +
                                       (use.m_orientation == 1 ? 0 : 1)]));
  }
  for (uint32_t f = 0; f < F; ++f) QK_CHECK(attach(At(d.m_faces, f), made.faces[f]));
  for (uint32_t l = 0; l < made.loops.size(); ++l)
    QK_CHECK(attach(At(d.m_loops, l), made.loops[l]));
  for (uint32_t u = 0; u < made.edgeuses.size(); ++u)
    QK_CHECK(attach(At(d.m_edgeuses, u), made.edgeuses[u]));
  for (uint32_t e = 0; e < made.edges.size(); ++e)
    QK_CHECK(attach(At(d.m_edges, e), made.edges[e]));
  for (uint32_t v = 0; v < made.vertices.size(); ++v)
    QK_CHECK(attach(At(d.m_vertices, v), made.vertices[v]));
  return 1000;
}

// Moves each surface and curve to the face or edge that names it and sets it as their owner. The
// data arrays are then emptied, so the data no longer lists geometry that the B-rep now holds.
void QkBrepBuilder::HandOverGeometry(QkBrep& brep, QkBrepData& d, const Made& made) {
  for (uint32_t f = 0; f < made.faces.size(); ++f) {
    QkSurface* surface = d.m_surfaces->GetDataArray()[At(d.m_faces, f).m_surface];
    made.faces[f]->m_surface = surface;
    surface->SetOwner(made.faces[f]);
  }
  for (uint32_t e = 0; e < made.edges.size(); ++e) {
    QkCurve* curve = d.m_curves->GetDataArray()[At(d.m_edges, e).m_curve];
    made.edges[e]->m_curve = curve;
    curve->SetOwner(made.edges[e]);
  }
  d.m_surfaces->ReSet();
  d.m_curves->ReSet();
  brep.m_tolerance = d.m_tolerance;
  brep.m_closed = d.m_closed;
}

// Takes the attributes off the objects being built (keeping them), deletes the attributes no
// one else carries, and deletes everything built, with the uses that never reached a shell.
void QkBrepBuilder::Undo(QkBrep& brep, Made& made, QkTA<QkAttribute*>& attributes) {
  // Only users still flagged as being built are removed, so attributes carried by objects outside
  // this build keep those users.
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    QkAttribute* a = attributes.GetDataArray()[i];
    if (!a) continue;
    QkTA<QkAObject*> users;
    a->GetUsers(users);
    for (uint32_t k = 0; k < users.GetSize(); ++k) {
      QkAObject* user = users.GetDataArray()[k];
      if (user->IsKindOf(16001) && static_cast<QkTopology*>(user)->TestFlag(kBuildingFlag))
        a->RemoveUser(user, 1);
    }
  }
  // Attributes left with no user are deleted, and the caller's array is emptied.
  DeleteUnattached(attributes);
  // A face use that never reached a shell has no owner and is not reached by DeleteTopology, so it
  // is deleted here. Its mate's back pointer is cleared first, so the mate no longer points at the
  // deleted use.
  for (QkFaceuse*& use : made.faceuses) {
    if (!use || use->GetOwner()) continue;
    if (use->m_mate) use->m_mate->m_mate = nullptr;
    delete use;
    use = nullptr;
  }
  DeleteTopology(brep, false);
}

int32_t QkBrepBuilder::Build(QkBrep& brep, QkBrepData* data, QkTA<QkAttribute*>& attributes) {
  // The basic objects (infinite region and holders) must exist before the emptiness test below
  // reads them.
  if (brep.MakeBasics() != 1000) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  Plan plan;
  Made made;
  std::vector<char> placed;
  int32_t rc = 1000;
  try {
    // Only an empty B-rep is accepted: one region, the infinite one, holding nothing, and holders
    // with no faces, edges or vertices.
    if (brep.GetSize() != 1 || brep.m_infiniteRegion->GetSize() != 0 ||
        brep.m_faceHolder->GetSize() != 0 || brep.m_edgeHolder->GetSize() != 0 ||
        brep.m_vertexHolder->GetSize() != 0)
      rc = QK_FAULT("the B-rep already holds topology");
    else if (!data)
      rc = QK_FAULT("no data");
    else if (!data->HasArrays())
      rc = QK_FAULT("data without its record arrays");
    else
      rc = CheckData(*data, attributes, plan);
    // Nothing has been built yet, so there is nothing to undo. The attributes that no object
    // carries are deleted and the array is emptied.
    if (rc != 1000) {
      DeleteUnattached(attributes);
      return rc;
    }
    rc = MakeAll(brep, *data, plan, made);
    if (rc == 1000) rc = AttachAll(*data, attributes, made, placed);
  } catch (const std::bad_alloc&) {
    rc = 1002;
  }
  if (rc != 1000) {
    // `made` may be only partly filled; Undo skips the null slots.
    Undo(brep, made, attributes);
    qkos_ErrorMessage(rc, __FILE__, __LINE__, nullptr);
    return rc;
  }
  // Geometry is handed over only after the whole build has succeeded, so on any earlier failure
  // the data still holds its curves and surfaces.
  HandOverGeometry(brep, *data, made);
  // The attributes now carried belong to the objects that carry them (deleting the B-rep deletes
  // them): their entries are emptied, so that the caller is not left holding them.
  for (uint32_t i = 0; i < attributes.GetSize() && i < placed.size(); ++i)
    if (placed[i]) attributes.GetDataArray()[i] = nullptr;
  // The edges' rings of uses are put in order before the flags are cleared.
  QkBrepEditor::OrderRings(made.edges);
  // Clear the build flag everywhere.
  for (QkTopology* r : made.regions)
    if (r) r->ClearFlag(kBuildingFlag);
  auto clear = [](auto& list) {
    for (auto* object : list)
      if (object) object->ClearFlag(kBuildingFlag);
  };
  clear(made.shells);
  clear(made.mateShells);
  clear(made.vertices);
  clear(made.edges);
  clear(made.faces);
  clear(made.faceuses);
  clear(made.loops);
  // Edge-use mates, vertex uses and loop uses are not listed in `made`, so they are reached
  // through each described use.
  for (QkEdgeuse* use : made.edgeuses) {
    if (!use) continue;
    use->ClearFlag(kBuildingFlag);
    use->m_mate->ClearFlag(kBuildingFlag);
    for (QkEdgeuse* u : {use, use->m_mate})
      if (u->m_vertexuse) u->m_vertexuse->ClearFlag(kBuildingFlag);
    use->m_loopuse->ClearFlag(kBuildingFlag);
    use->m_mate->m_loopuse->ClearFlag(kBuildingFlag);
  }
  // Walks the B-rep's ring of regions, which also covers the infinite region and the void regions
  // made for mate shells. The ring is followed until the next region is the first again.
  for (QkTopology* r = brep.GetList(); r; r = r->GetNext()) {
    r->ClearFlag(kBuildingFlag);
    if (r->GetNext() == brep.GetList()) break;
  }
  // The uses on the outside of a described solid face the space around it: the outside, or the
  // cavity of another described solid that holds it.
  uint32_t solids = 0;
  // Only closed regions count as solids. With one solid, the mate shells already sit where MakeAll
  // put them.
  for (uint32_t r = data->m_firstRegion; r < data->m_firstRegion + data->m_regionCount; ++r)
    if (At(data->m_regions, r).m_twoSided == 0) ++solids;
  if (solids > 1) {
    std::vector<std::pair<QkShell*, QkRegion*>> places;
    // Each pair moves a shell out of its present region and appends it to the region that holds
    // it. Example: for a small solid inside another's cavity, its outer mate shell moves from the
    // infinite region into that cavity's void region.
    if (qkcavity::FindCavityPlaces(brep, places) != 1000) {
      // If the places cannot be found, the whole built topology is deleted and 1002 returned.
      DeleteTopology(brep, false);
      return 1002;
    }
    for (const auto& [shell, region] : places) {
      shell->GetRegion()->Remove(shell);
      region->PostInsert(shell);
    }
  }
  return 1000;
}

// ---- ValidatePointers -------------------------------------------------------------------------

namespace {

// The ring of an owner: the first child and the count agree, every child names the owner and
// is the previous of its next, and the ring closes after `count` children.
int32_t CheckRing(const QkOwningTopology* owner, const char* what, uint32_t index) {
  // Walks exactly `count` steps from the first child. Example: with count 3 on a ring of 4
  // children, the fourth child is reached instead of the first, and the check fails.
  const QkTopology* first = owner->GetList();
  const uint32_t count = owner->GetSize();
  // A null first child must go with a zero count, and a set first child with a non-zero count.
  if ((first == nullptr) != (count == 0))
    return QK_FAULT("%s %u: count %u and first child %s disagree", what, index, count,
                    first ? "set" : "null");
  const QkTopology* child = first;
  for (uint32_t i = 0; i < count; ++i) {
    if (!child) return QK_FAULT("%s %u: ring breaks after %u children", what, index, i);
    if (child->GetOwner() != owner)
      return QK_FAULT("%s %u: child %u names another owner", what, index, i);
    // A child whose next does not point back to it breaks the ring's double links.
    if (!child->GetNext() || child->GetNext()->GetLast() != child)
      return QK_FAULT("%s %u: child %u is not the previous of its next", what, index, i);
    child = child->GetNext();
  }
  if (child != first)
    return QK_FAULT("%s %u: ring does not close after %u children", what, index, count);
  return 1000;
}

}  // namespace

// First checks the B-rep's own rings, then walks regions, shells, face uses, loop uses and edge
// uses, counting uses as it goes. Finally it checks the face, edge and vertex holders and compares
// their use totals with the counts from the walk.
int32_t QkBrepBuilder::Validate(const QkBrep& brep) {
  if (!brep.m_infiniteRegion || !brep.m_faceHolder || !brep.m_edgeHolder || !brep.m_vertexHolder)
    return QK_FAULT("B-rep without its infinite region or holders");
  QK_CHECK(CheckRing(&brep, "B-rep", 0));
  if (brep.m_infiniteRegion->GetOwner() != &brep || !brep.m_infiniteRegion->IsInfinite())
    return QK_FAULT("the infinite region is not a region of the B-rep");
  QK_CHECK(CheckRing(brep.m_faceHolder, "face holder", 0));
  QK_CHECK(CheckRing(brep.m_edgeHolder, "edge holder", 0));
  QK_CHECK(CheckRing(brep.m_vertexHolder, "vertex holder", 0));

  uint64_t faceuses = 0, edgeUsesOfEdges = 0, vertexUsesInLoops = 0;
  // Bounds the walk of one loop's edge uses, so a chain that never returns to its first use ends
  // in a fault. Example: 10 edges and 3 vertices give 4*10 + 2*3 + 4 = 50 steps.
  const uint64_t chainLimit = 4 * static_cast<uint64_t>(brep.m_edgeHolder->GetSize()) +
                              2 * static_cast<uint64_t>(brep.m_vertexHolder->GetSize()) + 4;
  std::vector<const QkBSplineCurve*> uvCurves;
  // The edges of the uses within the shell being walked (for the shells of solid and void
  // regions), one entry per use.
  std::vector<const QkEdge*> shellUses;
  // Only regions other than the infinite one push edges, so the twice-per-shell test below applies
  // to solid and void shells only.
  auto countInShell = [&shellUses](const QkEdge* edge) { shellUses.push_back(edge); };
  const QkTopology* r = brep.GetList();
  for (uint32_t ri = 0; ri < brep.GetSize(); ++ri, r = r->GetNext()) {
    if (!r->IsKindOf(16012)) return QK_FAULT("region %u: not a region", ri);
    const QkRegion* region = static_cast<const QkRegion*>(r);
    if (region->m_kind > QkRegion::kInfinite)
      return QK_FAULT("region %u: kind %u out of range", ri, region->m_kind);
    // A region has the infinite kind exactly when it is the B-rep's infinite region.
    if ((region->m_kind == QkRegion::kInfinite) != (region == brep.m_infiniteRegion))
      return QK_FAULT("region %u: marked infinite but not the B-rep's infinite region, or the "
                      "reverse",
                      ri);
    const bool bounded = region->m_kind != QkRegion::kInfinite;
    QK_CHECK(CheckRing(region, "region", ri));
    const QkTopology* s = region->GetList();
    for (uint32_t si = 0; si < region->GetSize(); ++si, s = s->GetNext()) {
      if (!s->IsKindOf(16013)) return QK_FAULT("region %u: child %u is not a shell", ri, si);
      const QkShell* shell = static_cast<const QkShell*>(s);
      QK_CHECK(CheckRing(shell, "shell", si));
      // Shells that are not face-use shells must be wire or vertex shells, and they may lie only
      // in the infinite region.
      if (shell->m_shellKind != QkShell::kFaceuses) {
        if (shell->m_shellKind != QkShell::kWire && shell->m_shellKind != QkShell::kVertex)
          return QK_FAULT("shell %u of region %u: kind %u out of range", si, ri,
                          shell->m_shellKind);
        if (bounded)
          return QK_FAULT("shell %u of region %u: a wire or vertex shell outside the infinite "
                          "region",
                          si, ri);
        const QkTopology* l = shell->GetList();
        for (uint32_t li = 0; li < shell->GetSize(); ++li, l = l->GetNext()) {
          if (!l->IsKindOf(16004))
            return QK_FAULT("shell %u of region %u: child %u is not a loop use", si, ri, li);
          const QkLoopuse* lu = static_cast<const QkLoopuse*>(l);
          const QkEdgeuse* e = lu->m_first;
          if (shell->m_shellKind == QkShell::kWire) {
            const QkEdgeuse* m = e ? e->m_mate : nullptr;
            // A wire loop use must hold exactly the two uses of one edge. They are mates, linked
            // to each other both ways, belong to this loop use, have orientations 1 and 2, and
            // carry no UV curve.
            if (!e || !m || e->m_nextInLoop != m || m->m_nextInLoop != e ||
                m->m_lastInLoop != e || e->m_lastInLoop != m || e->m_loopuse != lu ||
                m->m_loopuse != lu || m->m_mate != e || !e->GetEdge() ||
                e->GetEdge() != m->GetEdge() || e->m_orientation + m->m_orientation != 3 ||
                e->m_uvCurve || m->m_uvCurve)
              return QK_FAULT("wire shell %u of region %u: loop use %u is not one wire edge's two "
                              "uses",
                              si, ri, li);
            // Both uses of a wire edge count toward the total that the edge rings must match.
            edgeUsesOfEdges += 2;
          } else {
            // A vertex shell's loop use must hold one use, linked to itself, that names no edge
            // and whose vertex use points back to it.
            if (!e || e->m_nextInLoop != e || e->m_loopuse != lu || e->GetEdge() ||
                !e->m_vertexuse || e->m_vertexuse->m_property != e ||
                !e->m_vertexuse->GetVertex())
              return QK_FAULT("vertex shell %u of region %u: loop use %u is not one vertex use",
                              si, ri, li);
            ++vertexUsesInLoops;
          }
        }
        // Wire and vertex shells have no face uses, so the face-use checks are skipped.
        continue;
      }
      shellUses.clear();
      const QkTopology* u = shell->GetList();
      // `faceuses` runs across every shell. It serves as the index in messages and as the total
      // that is checked against the face count.
      for (uint32_t ui = 0; ui < shell->GetSize(); ++ui, u = u->GetNext(), ++faceuses) {
        if (!u->IsKindOf(16022)) return QK_FAULT("shell %u: child %u is not a face use", si, ui);
        const QkFaceuse* fu = static_cast<const QkFaceuse*>(u);
        const QkFaceuse* mate = fu->m_mate;
        const QkFace* face = fu->m_face;
        const unsigned long long fui = static_cast<unsigned long long>(faceuses);
        if (!face || !mate || mate->m_mate != fu || mate->m_face != face)
          return QK_FAULT("face use %llu: face or mate missing or not mutual", fui);
        // The sum 3, together with the use's own orientation being 1 or 2, means the two uses have
        // orientations 1 and 2 in some order.
        if (fu->m_orientation + mate->m_orientation != 3 ||
            (fu->m_orientation != 1 && fu->m_orientation != 2))
          return QK_FAULT("face use %llu: orientations %u and %u are not 1 and 2", fui,
                          fu->m_orientation, mate->m_orientation);
        if (face->m_faceuse != (fu->m_orientation == 1 ? fu : mate))
          return QK_FAULT("face use %llu: its face does not name its use of orientation 1", fui);
        QK_CHECK(CheckRing(fu, "face use", static_cast<uint32_t>(faceuses)));
        const bool upward = fu->m_orientation == 1;
        const QkTopology* l = fu->GetList();
        for (uint32_t li = 0; li < fu->GetSize(); ++li, l = l->GetNext()) {
          if (!l->IsKindOf(16004))
            return QK_FAULT("face use %llu: child %u is not a loop use", fui, li);
          const QkLoopuse* lu = static_cast<const QkLoopuse*>(l);
          const QkLoopuse* luMate = lu->m_mate;
          // The mate loop use must lie in the mate face use and name the same loop.
          if (!lu->m_loop || !luMate || luMate->m_mate != lu || luMate->GetOwner() != mate ||
              luMate->m_loop != lu->m_loop)
            return QK_FAULT("loop use %u of face use %llu: loop or mate missing or not mutual",
                            li, fui);
          // The loop must name its use on the orientation-1 side.
          if (lu->m_loop->m_loopuse != (upward ? lu : luMate))
            return QK_FAULT("loop use %u of face use %llu: its loop names another use", li, fui);
          // A loop use and its mate share one orientation, unlike edge uses, whose mates run
          // opposite.
          if ((lu->m_orientation != 1 && lu->m_orientation != 2) ||
              lu->m_orientation != luMate->m_orientation)
            return QK_FAULT("loop use %u of face use %llu: orientations %u and %u are not both 1 "
                            "or both 2",
                            li, fui, lu->m_orientation, luMate->m_orientation);
          const QkEdgeuse* first = lu->m_first;
          if (!first)
            return QK_FAULT("loop use %u of face use %llu: no edge uses", li, fui);
          const QkEdgeuse* e = first;
          uint64_t steps = 0;
          do {
            const unsigned long long ei = static_cast<unsigned long long>(steps);
            // Steps are counted before any other test, so even a use whose links fail is counted
            // toward the limit.
            if (++steps > chainLimit)
              return QK_FAULT("loop use %u of face use %llu: chain of edge uses does not close",
                              li, fui);
            const QkEdgeuse* em = e->m_mate;
            if (e->m_loopuse != lu || !e->m_nextInLoop || e->m_nextInLoop->m_lastInLoop != e)
              return QK_FAULT("edge use %llu of loop use %u: loop links broken", ei, li);
            if (!em || em->m_mate != e || em->m_loopuse != luMate ||
                em->m_orientation + e->m_orientation != 3 ||
                (e->m_orientation != 1 && e->m_orientation != 2))
              return QK_FAULT("edge use %llu of loop use %u: mate missing, not mutual or not "
                              "opposite",
                              ei, li);
            // A use with an edge must have a mate on the same edge. A use without an edge must be
            // a vertex use whose vertex use points back to it.
            if (QkEdge* edge = e->GetEdge()) {
              if (em->GetEdge() != edge)
                return QK_FAULT("edge use %llu of loop use %u: its mate uses another edge", ei, li);
              ++edgeUsesOfEdges;
              if (bounded) countInShell(edge);
            } else {
              const QkVertexuse* vu = e->m_vertexuse;
              if (!vu || vu->m_property != e || !vu->GetVertex())
                return QK_FAULT("edge use %llu of loop use %u: neither an edge nor a vertex use",
                                ei, li);
              ++vertexUsesInLoops;
            }
            // Joined end to start through the senses.
            if (QkBrepEditor::EndOf(e) != QkBrepEditor::StartOf(e->m_nextInLoop))
              return QK_FAULT("edge use %llu of loop use %u of face use %llu: does not end where "
                              "the next use starts",
                              ei, li, fui);
            // The UV slot: the upward use's only, two-dimensional, held by no other slot.
            if (const QkBSplineCurve* uv = e->m_uvCurve) {
              if (!upward)
                return QK_FAULT("edge use %llu of loop use %u: a UV curve in the slot of a "
                                "use of orientation 2",
                                ei, li);
              if (!uv->IsKindOf(14033) || uv->GetDim() != 2)
                return QK_FAULT("edge use %llu of loop use %u: its UV curve is not a "
                                "two-dimensional B-spline",
                                ei, li);
              // The search runs over every UV curve seen so far in the whole B-rep, so a curve may
              // sit in only one slot.
              if (std::find(uvCurves.begin(), uvCurves.end(), uv) != uvCurves.end())
                return QK_FAULT("edge use %llu of loop use %u: its UV curve is held by another "
                                "slot too",
                                ei, li);
              uvCurves.push_back(uv);
            }
            e = e->m_nextInLoop;
          } while (e != first);
        }
      }
      // Sorting brings the uses of each edge together, and each group must hold exactly two.
      // Example: [e1, e1, e2] leaves a group of one for e2 and fails.
      std::sort(shellUses.begin(), shellUses.end());
      for (size_t a = 0; a < shellUses.size();) {
        size_t b = a;
        while (b < shellUses.size() && shellUses[b] == shellUses[a]) ++b;
        if (b - a != 2)
          return QK_FAULT("shell %u of region %u: an edge used %u times in a closed shell (2 "
                          "expected)",
                          si, ri, static_cast<uint32_t>(b - a));
        a = b;
      }
    }
  }

  // Both uses of every face must have been found in some shell, since wire and vertex shells add
  // no face uses.
  if (faceuses != 2 * static_cast<uint64_t>(brep.m_faceHolder->GetSize()))
    return QK_FAULT("%llu face uses in the shells for %u faces",
                    static_cast<unsigned long long>(faceuses), brep.m_faceHolder->GetSize());
  const QkTopology* f = brep.m_faceHolder->GetList();
  for (uint32_t fi = 0; fi < brep.m_faceHolder->GetSize(); ++fi, f = f->GetNext()) {
    if (!f->IsKindOf(16002)) return QK_FAULT("face %u: not a face", fi);
    const QkFace* face = static_cast<const QkFace*>(f);
    // The face's orientation-1 use must point back to the face and be held by a shell.
    if (!face->m_faceuse || face->m_faceuse->m_face != face ||
        face->m_faceuse->m_orientation != 1 || !face->m_faceuse->GetOwner())
      return QK_FAULT("face %u: its use of orientation 1 is missing or not in a shell", fi);
    if (face->m_sense != 1 && face->m_sense != 2)
      return QK_FAULT("face %u: sense %u is neither 1 nor 2", fi, face->m_sense);
    // A seam: the face's two uses of an edge run opposite ways.
    std::vector<const QkEdgeuse*> uses;
    const QkTopology* l = face->m_faceuse->GetList();
    for (uint32_t li = 0; li < face->m_faceuse->GetSize(); ++li, l = l->GetNext()) {
      const QkEdgeuse* first = static_cast<const QkLoopuse*>(l)->m_first;
      const QkEdgeuse* e = first;
      do {
        if (e->GetEdge()) uses.push_back(e);
        e = e->m_nextInLoop;
      } while (e != first);
    }
    // Sorting puts equal edge and orientation pairs next to each other. Two uses of one edge with
    // orientations 1 and 2 pass (a seam), while two with the same orientation fail.
    std::vector<std::pair<const QkEdge*, uint32_t>> runs;
    for (const QkEdgeuse* e : uses) runs.push_back({e->GetEdge(), e->m_orientation});
    std::sort(runs.begin(), runs.end());
    for (size_t a = 1; a < runs.size(); ++a)
      if (runs[a] == runs[a - 1])
        return QK_FAULT("face %u: uses an edge twice in the same direction", fi);
  }
  uint64_t ringUses = 0;
  const QkTopology* ed = brep.m_edgeHolder->GetList();
  for (uint32_t ei = 0; ei < brep.m_edgeHolder->GetSize(); ++ei, ed = ed->GetNext()) {
    if (!ed->IsKindOf(16016)) return QK_FAULT("edge %u: not an edge", ei);
    const QkEdge* edge = static_cast<const QkEdge*>(ed);
    QK_CHECK(CheckRing(edge, "edge", ei));
    if (!edge->m_start || !edge->m_end || edge->m_start->GetOwner() != brep.m_vertexHolder ||
        edge->m_end->GetOwner() != brep.m_vertexHolder)
      return QK_FAULT("edge %u: a vertex is missing or not the B-rep's", ei);
    const QkTopology* use = edge->GetList();
    // Each member of an edge's ring must be an edge use that belongs to a loop, with its mate in
    // the same ring. `ringUses` totals these members across all edges.
    for (uint32_t k = 0; k < edge->GetSize(); ++k, use = use->GetNext(), ++ringUses) {
      if (!use->IsKindOf(16005) || !static_cast<const QkEdgeuse*>(use)->m_loopuse)
        return QK_FAULT("edge %u: use %u is not an edge use of a loop", ei, k);
      const QkEdgeuse* e = static_cast<const QkEdgeuse*>(use);
      if (!e->m_mate || e->m_mate->GetOwner() != edge)
        return QK_FAULT("edge %u: use %u has no mate in the ring", ei, k);
    }
    // A non-empty ring must start at a use that QkBrepEditor::IsUpward accepts.
    if (edge->GetSize() && !QkBrepEditor::IsUpward(static_cast<const QkEdgeuse*>(edge->GetList())))
      return QK_FAULT("edge %u: its ring does not start at an upward use", ei);
  }
  // Every edge use found in a loop must be in some edge's ring, and the ring totals must equal the
  // loop totals.
  if (ringUses != edgeUsesOfEdges)
    return QK_FAULT("%llu edge uses in the edges' rings, %llu in the loops",
                    static_cast<unsigned long long>(ringUses),
                    static_cast<unsigned long long>(edgeUsesOfEdges));
  uint64_t vertexUses = 0;
  const QkTopology* v = brep.m_vertexHolder->GetList();
  for (uint32_t vi = 0; vi < brep.m_vertexHolder->GetSize(); ++vi, v = v->GetNext()) {
    if (!v->IsKindOf(16021)) return QK_FAULT("vertex %u: not a vertex", vi);
    QK_CHECK(CheckRing(static_cast<const QkVertex*>(v), "vertex", vi));
    const QkOwningTopology* vertex = static_cast<const QkVertex*>(v);
    const QkTopology* use = vertex->GetList();
    // Each member of a vertex's ring must be a vertex use that belongs to an edge use.
    // `vertexUses` totals them across all vertices.
    for (uint32_t k = 0; k < vertex->GetSize(); ++k, use = use->GetNext(), ++vertexUses) {
      if (!use->IsKindOf(16006) || !static_cast<const QkVertexuse*>(use)->GetEdgeuse())
        return QK_FAULT("vertex %u: use %u is not the vertex use of an edge use", vi, k);
    }
  }
  // The vertex uses found in the vertices' rings must equal those found in the loops and vertex
  // shells.
  if (vertexUses != vertexUsesInLoops)
    return QK_FAULT("%llu vertex uses in the vertices' rings, %llu in the loops",
                    static_cast<unsigned long long>(vertexUses),
                    static_cast<unsigned long long>(vertexUsesInLoops));
  return 1000;
}
