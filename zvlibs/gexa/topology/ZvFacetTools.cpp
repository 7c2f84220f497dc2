// Tools over triangle lists on a components store.
#include "ZvFacetTools.h"

#include <cmath>

#include "ZvGexaIntegrity.h"
#include "ZvGexaPlane.h"
#include "ZvGexaShell.h"
#include "ZvGexaTopologySupport.h"
#include "ZvStdAutoPtr.h"

namespace {

// The tolerance at which a new shell's edges and loops must hold together.
constexpr double kShellIntegrityTolerance = 1e-5;

}  // namespace

// Returns the first other triangle that holds both vertex indices a and b, or null if there is
// none. Any two corners of a triangle are next to each other in its cycle, so the other triangle
// runs the side either a to b or b to a. When more than two triangles share the side, only the
// first match counts.
void ZvFacetTools::FindAdjacentFacet(const ZvFacet* facet, const ZvStdVector<ZvFacet*>& facets,
                                     unsigned a, unsigned b, ZvFacet*& neighbour,
                                     bool& agrees) {
  neighbour = nullptr;
  agrees = false;
  for (uint32_t i = 0; i < facets.size(); ++i) {
    ZvFacet* other = facets[i];
    if (other == facet) continue;
    int at = -1, bt = -1;
    for (int k = 0; k < 3; ++k) {
      if (at < 0 && other->GetVertex(k) == a) at = k;
      if (bt < 0 && other->GetVertex(k) == b) bt = k;
    }
    if (at < 0 || bt < 0) continue;
    neighbour = other;
    // The neighbour runs the side from b to a: b stands just before a.
    agrees = (bt + 1) % 3 == at;
    return;
  }
}

void ZvFacetTools::FindFacetMinimumX(const ZvGexaSolidComponents& store, const ZvFacet* facet,
                                     double& leastX, double& ratio) {
  point corners[3];
  for (int k = 0; k < 3; ++k) corners[k] = store.GetVertex(facet->GetVertex(k));
  // The corner with the least x is taken; on ties the first such corner wins, because the
  // comparison is strict.
  int least = 0;
  for (int k = 1; k < 3; ++k)
    if (corners[k].x < corners[least].x) least = k;
  const point& l = corners[least];
  const point& a = corners[(least + 1) % 3];
  const point& b = corners[(least + 2) % 3];
  leastX = l.x;
  // The ratio compares the x and y offsets from the extreme corner to the midpoint of the opposite
  // side. Example: corners (0,0), (1,4) and (1,2) give midpoint (1,3) and ratio |-1 / -3| = 1/3.
  ratio = std::fabs((l.x - (a.x + b.x) / 2) / (l.y - (a.y + b.y) / 2));
}

ZvResultCode ZvFacetTools::IsOrientationCorrect(ZvGexaSolidComponents& store,
                                                ZvStdVector<ZvFacet*>& facets, bool& correct) {
  ZV_CHECK(zv_assert2(facets.size() != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  uint32_t chosen = 0;
  double bestX = 0, bestRatio = 0;
  FindFacetMinimumX(store, facets[0], bestX, bestRatio);
  for (uint32_t i = 1; i < facets.size(); ++i) {
    double x = 0, ratio = 0;
    FindFacetMinimumX(store, facets[i], x, ratio);
    // The triangle with the least extreme x wins. Among equal x the smaller ratio wins, and the
    // earliest triangle wins full ties, since both comparisons are strict.
    if (x < bestX || (x == bestX && ratio < bestRatio)) {
      chosen = i;
      bestX = x;
      bestRatio = ratio;
    }
  }
  const ZvFacet* facet = facets[chosen];
  point p0 = store.GetVertex(facet->GetVertex(0));
  point p1 = store.GetVertex(facet->GetVertex(1));
  point p2 = store.GetVertex(facet->GetVertex(2));
  point u = ZvMakePoint(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  point v = ZvMakePoint(p2.x - p0.x, p2.y - p0.y, p2.z - p0.z);
  point n;
  G_veccro(&u, &v, &n);
  // u and v are the sides leaving corner 0 towards corners 1 and 2. The set counts as correct only
  // when the x part of the G_veccro result is negative; zero counts as not correct.
  correct = n.x < 0;
  return ZV_OK;
}

ZvResultCode ZvFacetTools::OrientNeighbourFacet(ZvFacet* neighbour, bool agrees,
                                                ZvStdVector<ZvFacet*>& stack) {
  // A triangle that is already fixed is never flipped again, so a disagreeing one means the set
  // has no consistent direction.
  if (neighbour->IsOriented()) {
    if (!agrees) ZV_FAIL_WITH(ZV_FAIL);
    return ZV_OK;
  }
  if (!agrees) neighbour->SwitchOrientation();
  // The triangle is marked before it is pushed, so each triangle enters the stack at most once and
  // the walk ends.
  neighbour->SetOriented(true);
  ZV_CHECK(ZvAppendKeeping(stack, neighbour));
  return ZV_OK;
}

ZvResultCode ZvFacetTools::MakeOrientationsAgree(ZvStdVector<ZvFacet*>& facets) {
  if (facets.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(zv_assert2(facets.size() != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // Depth-first spread from the first triangle. Triangles already marked oriented on entry are
  // treated as fixed and never pushed, so their marks must be cleared beforehand for a fresh run.
  ZvStdVector<ZvFacet*> stack;
  facets[0]->SetOriented(true);
  ZV_CHECK(ZvAppendKeeping(stack, facets[0]));
  while (stack.size() != 0) {
    ZvFacet* facet = stack.back();
    stack.pop_back();
    for (unsigned side = 0; side < 3; ++side) {
      ZvFacet* neighbour = nullptr;
      bool agrees = false;
      // Side k runs from corner k to corner k + 1; the third side closes back to corner 0.
      FindAdjacentFacet(facet, facets, facet->GetVertex(side), facet->GetVertex((side + 1) % 3),
                        neighbour, agrees);
      if (neighbour) ZV_CHECK(OrientNeighbourFacet(neighbour, agrees, stack));
    }
  }
  // A triangle never reached is not joined to the first through shared sides, so the list is not
  // one piece.
  for (uint32_t i = 0; i < facets.size(); ++i)
    if (!facets[i]->IsOriented()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvFacetTools::AddTriangleFace(ZvGexaSolidComponents& store,
                                           ZvStdVector<ZvFacet*>& facets, ZvFacet* facet,
                                           uint32_t& face) {
  uint32_t loop = 0;
  ZV_CHECK(store.AddLoop(loop));
  for (unsigned side = 0; side < 3; ++side) {
    unsigned from = facet->GetVertex(side);
    unsigned to = facet->GetVertex((side + 1) % 3);
    // Reference 0 means no edge yet. r > 0 means edge r - 1 used forward; r < 0 means edge -(r +
    // 1) used backward, so -3 is edge 2 reversed.
    int32_t reference = facet->GetEdgeReference(side);
    uint32_t edge = 0;
    bool forward = true;
    if (reference != 0) {
      forward = reference > 0;
      edge = static_cast<uint32_t>(forward ? reference - 1 : -(reference + 1));
      // A reference must name an existing edge whose ends, read in the used direction, are this
      // side's from and to.
      bool joins = edge < store.GetNumberEdges();
      if (joins) {
        const ZvGexaSolidEdge& record = store.GetEdge(edge);
        joins = (forward ? record.p_start_vertex : record.p_end_vertex) == from &&
                (forward ? record.p_end_vertex : record.p_start_vertex) == to;
      }
      ZV_CHECK(zv_assert2(joins, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
    } else {
      ZV_CHECK(store.AddStraightEdge(from, to, 0, edge));
      // Edge indices must stay below 2^31 so that -edge - 1 fits in the signed reference.
      if (edge >= 0x7FFFFFFFu) ZV_FAIL_WITH(ZV_FAIL);
      ZvFacet* neighbour = nullptr;
      bool agrees = false;
      FindAdjacentFacet(facet, facets, from, to, neighbour, agrees);
      // The neighbour must run this side as to then from. Its side that starts at `to` is this
      // same side, so it gets the edge marked backward and does not make it a second time.
      // Example: edge 4 is stored as -5.
      if (neighbour) {
        if (!agrees) ZV_FAIL_WITH(ZV_FAIL);
        for (unsigned k = 0; k < 3; ++k) {
          if (neighbour->GetVertex(k) != to) continue;
          neighbour->SetEdgeReference(k, -static_cast<int32_t>(edge) - 1);
          break;
        }
      }
    }
    ZV_CHECK(store.AddLoopEdge(loop, true, edge, forward));
  }

  ZvStdAutoPtr<ZvGexaPlane> plane(new ZvGexaPlane);
  if (!plane.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(plane->SetPlaneFromPoints(store.GetVertex(facet->GetVertex(0)),
                                     store.GetVertex(facet->GetVertex(1)),
                                     store.GetVertex(facet->GetVertex(2))));
  ZvGexaFaceNumberProperty* number = nullptr;
  if (facet->HasFaceNumber()) {
    number = new ZvGexaFaceNumberProperty;
    if (!number) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    number->SetFaceNumber(static_cast<int32_t>(facet->GetFaceNumber()));
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  // The store has not taken the property yet, so it is deleted here by hand; the plane is still
  // freed by its holder.
  if (loops.IsOkay() != ZV_OK) {
    delete number;
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // The store takes the plane and the property from here on, also when adding fails.
  ZV_CHECK(store.AddNewFace(plane.release(), true, true, loops, 0, number, face));
  ZV_CHECK(store.BindInfiniteFace(face));
  return ZV_OK;
}

ZvResultCode ZvFacetTools::MakeShell(ZvGexaSolidComponents& store,
                                     ZvStdVector<ZvFacet*>& facets, unsigned start,
                                     unsigned end, ZvGexaShell*& shell) {
  // start == end is allowed and gives a shell over no faces.
  if (end > facets.size() || start > end) ZV_FAIL_WITH(ZV_FAIL);
  // Clearing the references makes every triangle in the range start with no edges. Sides are then
  // shared only through references set by earlier triangles of this run.
  for (unsigned i = start; i < end; ++i)
    for (unsigned side = 0; side < 3; ++side) facets[i]->SetEdgeReference(side, 0);

  ZvGexaOrientedFaces faces;
  for (unsigned i = start; i < end; ++i) {
    uint32_t face = 0;
    ZV_CHECK(AddTriangleFace(store, facets, facets[i], face));
    ZV_CHECK(ZvAppendKeeping(faces, ZvStdPair<unsigned, bool>(face, true)));
  }

  bool faulty = false;
  // Edges, loops and faces added before a failing step stay in the store.
  ZV_CHECK(CheckEdgeIntegrity(store, kShellIntegrityTolerance, faulty));
  ZV_CHECK(zv_assert2(!faulty, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(CheckLoopIntegrity(store, kShellIntegrityTolerance, faulty));
  ZV_CHECK(zv_assert2(!faulty, __FILE__, __LINE__, ZV_ASSERT_FAILURE));

  ZvGexaShell* made = new ZvGexaShell(store);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // shell is set before SetFaces, so the caller holds the new shell even when SetFaces fails.
  shell = made;
  ZV_CHECK(made->SetFaces(faces));
  return ZV_OK;
}
