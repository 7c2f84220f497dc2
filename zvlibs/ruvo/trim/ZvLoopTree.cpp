// The loop tree: closed planar loops sorted into outer loops, holes and islands by classifying
// a point of one loop against the planar face of another.
#include "ZvLoopTree.h"

#include <cstdio>

#include "ZvRuvoKernelCopies.h"
#include "ZvRuvoTrimTrace.h"
#include "ZvRuvoTrimmingTools.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent3d.h"
#include "qk/QkKernelTypes.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurface.h"

namespace {

// Process-wide and unguarded: trees are built in one thread at a time.
uint32_t g_nextSerialNumber = 0;

constexpr int32_t kClosestPointOperation = 3;
constexpr int32_t kRequestBest = 0;

}  // namespace

// The curve pointers are taken over from the caller's array, which keeps its entries, so the
// caller must not delete them as well. The range is clamped to the array's size, and a start at or
// past the end gives a node with no curves, which GetFace refuses. Every node, the root included,
// draws the next serial number.
ZvLoopTree::ZvLoopTree(const QkContext& context, double tolerance, QkTA<QkBSplineCurve*>& curves,
                       uint32_t start, uint32_t end)
    : m_isRoot(false), m_context(&context), m_tolerance(tolerance), m_faceBrep(nullptr),
      m_face(nullptr), m_serialNumber(g_nextSerialNumber++) {
  for (uint32_t i = start; i < end && i < curves.GetSize(); ++i) m_curves.Add(curves[i]);
}

ZvLoopTree::ZvLoopTree(const QkContext& context, double tolerance)
    : m_isRoot(true), m_context(&context), m_tolerance(tolerance), m_faceBrep(nullptr),
      m_face(nullptr), m_serialNumber(g_nextSerialNumber++) {}

// m_face belongs to m_faceBrep, so only the B-rep is deleted. Curves handed out by ReleaseLoops
// were cleared from m_curves and are not deleted here.
ZvLoopTree::~ZvLoopTree() {
  for (uint32_t i = 0; i < m_curves.GetSize(); ++i) delete m_curves[i];
  for (uint32_t i = 0; i < m_children.size(); ++i) delete m_children[i];
  delete m_faceBrep;
}

ZvResultCode ZvLoopTree::AddChild(ZvLoopTree* child) {
  ZV_RTR_REQUIRE(child != nullptr && child != this);
  m_children.push_back(child);
  if (m_children.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// A depth-first search over all levels below this node; the node itself does not count as its own
// descendant.
bool ZvLoopTree::IsDescendant(const ZvLoopTree* node) const {
  for (uint32_t i = 0; i < m_children.size(); ++i)
    if (m_children[i] == node || m_children[i]->IsDescendant(node)) return true;
  return false;
}

// The children are taken from the back, and each child's descendants are moved out before the
// child itself. For example, with children [B, C] where C holds D, `out` receives D, C, B, and
// every moved node is left with no children.
void ZvLoopTree::ReleaseAllChildren(ZvStdVector<ZvLoopTree*>& out) {
  while (m_children.size() > 0) {
    ZvLoopTree* last = m_children.back();
    last->ReleaseAllChildren(out);
    out.push_back(last);
    if (out.IsOkay() != ZV_OK) {
      // No room to hand it out: it stays here, whole, and the caller sees the error state.
      ZV_RTR_REPORT(ZV_OUT_OF_MEMORY);
      return;
    }
    m_children.pop_back();
  }
}

// A loop goes under the first holder found, not the tightest one, so nesting is only one level
// right. For example, with loops [A, B, C] where A holds B and C, and B holds C, both B and C end
// up directly under A; SortChildren then fixes this by sorting again below A.
ZvResultCode ZvLoopTree::FindOuterLoops(const ZvStdVector<ZvLoopTree*>& loops,
                                        ZvStdVector<ZvLoopTree*>& outer) {
  ZvResultCode rc = ZV_OK;
  for (uint32_t i = 0; i < loops.size(); ++i) {
    ZvLoopTree* loop = loops[i];
    bool placed = false;
    for (uint32_t j = 0; j < loops.size() && rc == ZV_OK && !placed; ++j) {
      ZvLoopTree* other = loops[j];
      // Never under itself or under one of its own descendants (coincident loops hold each
      // other): that would make a cycle.
      if (other == loop || loop->IsDescendant(other)) continue;
      bool contained = false;
      rc = other->SimpleContainmentCheck(loop, contained);
      if (rc == ZV_OK && contained) {
        rc = other->AddChild(loop);
        placed = rc == ZV_OK;
      }
    }
    // Once rc has failed, the inner search no longer runs, so every loop still to come is listed
    // in `outer` and none is left without an owner.
    if (!placed) {
      outer.push_back(loop);
      if (outer.IsOkay() != ZV_OK && rc == ZV_OK) rc = ZV_OUT_OF_MEMORY;
    }
  }
  if (rc != ZV_OK) ZV_RTR_FAIL_WITH(rc);
  return ZV_OK;
}

// Continuing the example, A's children come out as [C, B]. C is put under B, and B, which cannot
// go under its own descendant C, becomes A's only child. The recursion below then sorts B's
// children in turn.
ZvResultCode ZvLoopTree::SortChildren() {
  ZvStdVector<ZvLoopTree*> work;
  ReleaseAllChildren(work);
  if (work.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_RTR_CHECK(FindOuterLoops(work, m_children));
  for (uint32_t i = 0; i < m_children.size(); ++i) ZV_RTR_CHECK(m_children[i]->SortChildren());
  return ZV_OK;
}

// Each island first hands out the islands below its own holes and then itself, so `out` receives
// the deepest islands first. An island keeps its own holes, and on a push failure it stays under
// its hole.
ZvResultCode ZvLoopTree::ExtractContainedOuterLoops(ZvStdVector<ZvLoopTree*>& out) {
  for (uint32_t i = 0; i < m_children.size(); ++i) {
    ZvLoopTree* hole = m_children[i];
    while (hole->m_children.size() > 0) {
      ZvLoopTree* island = hole->m_children.back();
      ZV_RTR_CHECK(island->ExtractContainedOuterLoops(out));
      out.push_back(island);
      if (out.IsOkay() != ZV_OK) ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
      hole->m_children.pop_back();
    }
  }
  return ZV_OK;
}

// Nodes are handed out in pre-order, this node first. Only this node gets `kind`; every descendant
// at any depth gets 2. For example, a node of 3 curves with one child of 2 curves, called with
// kind 1, appends counts 3, 2 and kinds 1, 2.
ZvResultCode ZvLoopTree::ReleaseLoops(QkTA<QkBSplineCurve*>& curves, QkTA<uint32_t>& counts,
                                      QkTA<uint32_t>& kinds, uint32_t kind) {
  const uint32_t n = m_curves.GetSize();
  const uint32_t before = curves.GetSize();
  counts.Add(n);
  kinds.Add(kind);
  for (uint32_t i = 0; i < n; ++i) curves.Add(m_curves[i]);
  if (curves.GetSize() != before + n) {
    curves.SetSize(before);
    ZV_RTR_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Emptying the array stops the destructor from deleting the curves now held in `curves`.
  m_curves.SetSize(0);
  for (uint32_t i = 0; i < m_children.size(); ++i)
    ZV_RTR_CHECK(m_children[i]->ReleaseLoops(curves, counts, kinds, 2));
  return ZV_OK;
}

void ZvLoopTree::PrintTree(uint32_t depth) const {
  for (uint32_t i = 0; i < depth; ++i) std::fputs("  ", stdout);
  std::printf("%u\n", m_serialNumber);
  for (uint32_t i = 0; i < m_children.size(); ++i) m_children[i]->PrintTree(depth + 1);
}

// The face is built once and reused by every later containment test against this loop.
ZvResultCode ZvLoopTree::GetFace(QkFace*& face) {
  if (m_face) {
    face = m_face;
    return ZV_OK;
  }
  ZV_RTR_REQUIRE(!m_isRoot && m_curves.GetSize() > 0);
  QkVector3d start, end;
  ZV_RTR_CHECK(m_curves[0]->GetEnds(start, end));
  // The plane is placed at the height of the first curve's start.
  const double z0 = start.z;
  // The loop's sense about +Z: a loop running clockwise is handed to the face builder
  // backwards (its curves in reverse order, each against its parameter), so that it bounds the
  // face as its outer loop. Handed over as it runs, a clockwise loop would bound a hole in the
  // plane rather than the face inside it, and every containment test against it would answer
  // the other way.
  QkOrTy sense = QK_OR_SAME;
  ZV_RTR_CHECK(ZvRuvoTrimmingTools::ComputeLoopOrientation(m_curves, QkTA<QkOrTy>(), 0,
                                                           m_curves.GetSize(), sense));
  const bool backwards = sense != QK_OR_SAME;
  const uint32_t n = m_curves.GetSize();
  QkExtent3d box;
  QkTA<QkCurve*> copies;
  QkTA<QkOrTy> orientations;
  ZvResultCode rc = ZV_OK;
  for (uint32_t k = 0; k < n && rc == ZV_OK; ++k) {
    const QkBSplineCurve* curve = m_curves[backwards ? n - 1 - k : k];
    QkExtent3d one;
    rc = curve->CalculateBoundingBox(curve->GetNaturalInterval(), one, nullptr);
    if (rc != ZV_OK) break;
    // The union over all the curves gives the plane's XY extent; only the box's x and y are used
    // below.
    box.Union(one, box);
    QkBSplineCurve* copy = nullptr;
    rc = ZvRuvoCopyBSplineCurve(*m_context, curve, copy);
    if (rc != ZV_OK) break;
    copies.Add(copy);
    orientations.Add(backwards ? QK_OR_OPPOSITE : QK_OR_SAME);
    // If only the orientation failed to be added, the copy is already in `copies` and is deleted
    // with them below.
    if (copies.GetSize() != k + 1 || orientations.GetSize() != k + 1) {
      if (copies.GetSize() != k + 1) delete copy;
      rc = ZV_OUT_OF_MEMORY;
    }
  }
  QkBSplineSurface* plane = nullptr;
  if (rc == ZV_OK) {
    const QkVector3d lo = box.GetMin(), hi = box.GetMax();
    rc = QkBSplineSurface::CreateBilinearSurface(*m_context, QkVector3d(lo.x, lo.y, z0),
                                                 QkVector3d(lo.x, hi.y, z0),
                                                 QkVector3d(hi.x, lo.y, z0),
                                                 QkVector3d(hi.x, hi.y, z0), plane);
  }
  QkBrep* brep = nullptr;
  if (rc == ZV_OK) {
    brep = new (*m_context) QkBrep();
    if (!brep) rc = ZV_OUT_OF_MEMORY;
  }
  if (rc != ZV_OK) {
    for (uint32_t i = 0; i < copies.GetSize(); ++i) delete copies[i];
    delete plane;
    ZV_RTR_FAIL_WITH(rc);
  }
  brep->SetTolerance(m_tolerance);
  QkTA<uint32_t> sizes;
  sizes.Add(copies.GetSize());
  const QkTA<QkVector3d> points;
  // The pipeline takes the surface and the copies whatever it answers.
  rc = sizes.GetSize() == 1
           ? ZvRuvoTrimmingTools::TrimSurfaceWithModelSpaceCurves(
                 *m_context, brep->GetInfiniteRegion(), m_tolerance, sizes, copies,
                 orientations, points, plane, plane->GetNaturalUVDomain(), QK_OR_SAME, 1, 0, 0,
                 m_tolerance)
           : ZV_OUT_OF_MEMORY;
  // The pipeline never ran in this case, so the copies and the plane are still this method's to
  // delete.
  if (sizes.GetSize() != 1) {
    for (uint32_t i = 0; i < copies.GetSize(); ++i) delete copies[i];
    delete plane;
  }
  QkTA<QkFace*> faces;
  if (rc == ZV_OK) rc = brep->GetFaces(faces);
  // The trim must leave exactly one face; anything else is a failure, and the B-rep is dropped.
  if (rc == ZV_OK && faces.GetSize() != 1) rc = ZV_FAIL;
  if (rc != ZV_OK) {
    delete brep;
    ZV_RTR_FAIL_WITH(rc);
  }
  m_faceBrep = brep;
  m_face = faces[0];
  face = m_face;
  return ZV_OK;
}

// The root holds every loop, and no loop holds the root.
ZvResultCode ZvLoopTree::SimpleContainmentCheck(ZvLoopTree* other, bool& contained) {
  if (m_isRoot) {
    contained = true;
    return ZV_OK;
  }
  ZV_RTR_REQUIRE(other != nullptr);
  if (other->m_isRoot) {
    contained = false;
    return ZV_OK;
  }
  QkFace* face = nullptr;
  ZV_RTR_CHECK(GetFace(face));
  ZV_RTR_REQUIRE(other->m_curves.GetSize() > 0);
  QkVector3d p, q;
  // The test point is the start of the other loop's first curve. If no closest-point solution is
  // found on this loop's plane, the other loop counts as outside.
  ZV_RTR_CHECK(other->m_curves[0]->GetEnds(p, q));
  const QkSurface* surface = face->GetSurface();
  const double bound = 100.0 * m_tolerance;
  QkSolutionArray solutions;
  ZV_RTR_CHECK(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), kClosestPointOperation, p,
                                         m_tolerance, &bound, kRequestBest, solutions));
  if (solutions.GetSize() == 0) {
    contained = false;
    return ZV_OK;
  }
  QkPointClassType classification = QK_POINT_UNCLASSIFIED;
  ZV_RTR_CHECK(face->Point3DClassify(p, m_tolerance, 0, classification));
  // Any classification other than QK_POINT_UNCLASSIFIED counts as contained.
  contained = classification != QK_POINT_UNCLASSIFIED;
  return ZV_OK;
}
