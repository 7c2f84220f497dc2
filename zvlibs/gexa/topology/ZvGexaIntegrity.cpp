// Geometric consistency checks of a components store.
#include "ZvGexaIntegrity.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaPlane.h"
#include "ZvGexaShell.h"
#include "ZvGexaTopology.h"

namespace {

// Where a use starts and ends in its running direction: the vertices of its edge, swapped for a
// reversed use, or its one vertex twice for a vertex use.
void GetEdgeUseEndPoints(const ZvGexaSolidComponents& store, const ZvGexaSolidEdgeUse& use,
                         point& start, point& end) {
  // A vertex use has no direction, so its start and end are the same point, and a joint through it
  // is judged against that one vertex.
  if (!use.p_is_edge) {
    start = end = store.GetVertex(use.p_index);
    return;
  }
  const ZvGexaSolidEdge& edge = store.GetEdge(use.p_index);
  // For a reversed use (p_forward false) the use begins at the edge's end vertex, so start and end
  // swap.
  start = store.GetVertex(use.p_forward ? edge.p_start_vertex : edge.p_end_vertex);
  end = store.GetVertex(use.p_forward ? edge.p_end_vertex : edge.p_start_vertex);
}

// Where use j of the loop starts, and where the use before it (cyclically) starts and ends.
struct ZvJoint {
  point beforeStart;
  point beforeEnd;
  point start;
};

// For j == 0 the use before is the last one, so the joint that closes the loop is checked too; in
// a one-use loop the use is compared with itself, its end against its own start.
ZvJoint GetJoint(const ZvGexaSolidComponents& store,
                 const ZvStdVector<ZvGexaSolidEdgeUse*>& uses, uint32_t j) {
  ZvJoint joint;
  point end;
  GetEdgeUseEndPoints(store, *uses[j == 0 ? uses.size() - 1 : j - 1], joint.beforeStart,
                      joint.beforeEnd);
  GetEdgeUseEndPoints(store, *uses[j], joint.start, end);
  return joint;
}

}  // namespace

ZvResultCode CheckEdgeIntegrity(const ZvGexaSolidComponents& store, unsigned edge,
                                double tolerance, bool& faulty) {
  // faulty is cleared before any failure can return, so a caller that ignores the result code
  // reads false.
  faulty = false;
  ZV_ASSERT(edge < store.GetNumberEdges());
  const ZvGexaSolidEdge& record = store.GetEdge(edge);
  // An edge without a curve fails rather than reporting a fault.
  if (!record.p_curve) ZV_FAIL_WITH(ZV_FAIL);
  point curveStart, curveEnd;
  ZV_CHECK(record.p_curve->GetEndPoints(curveStart, curveEnd));
  // Both vertex indices are range-checked before GetVertex reads them.
  if (record.p_start_vertex >= store.GetNumberVertices() ||
      record.p_end_vertex >= store.GetNumberVertices())
    ZV_FAIL_WITH(ZV_FAIL);
  // The ends are compared in the curve's own direction: on an edge recorded from vertex A to
  // vertex B, a curve running from B to A is faulty even though both of its ends touch vertices.
  faulty = Distance(curveStart, store.GetVertex(record.p_start_vertex)) > tolerance ||
           Distance(curveEnd, store.GetVertex(record.p_end_vertex)) > tolerance;
  return ZV_OK;
}

ZvResultCode CheckEdgeIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                bool& faulty) {
  faulty = false;
  // Every edge is checked even after a fault is found; only a failing check stops the pass, and
  // its code is returned.
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    bool edgeFaulty = false;
    ZV_CHECK(CheckEdgeIntegrity(store, e, tolerance, edgeFaulty));
    faulty = faulty || edgeFaulty;
  }
  return ZV_OK;
}

ZvResultCode CheckLoopEdgeIntegrity(const ZvGexaSolidComponents& store, unsigned loop,
                                    double tolerance, bool& faulty) {
  faulty = false;
  ZV_ASSERT(loop < store.GetNumberLoops());
  const ZvGexaSolidLoop* record = store.GetLoop(loop);
  for (uint32_t j = 0; j < record->p_edge_uses.size(); ++j) {
    const ZvGexaSolidEdgeUse* use = record->p_edge_uses[j];
    // Vertex uses carry no edge and are skipped; an edge used several times in the loop is checked
    // each time.
    if (!use->p_is_edge) continue;
    bool edgeFaulty = false;
    ZV_CHECK(CheckEdgeIntegrity(store, use->p_index, tolerance, edgeFaulty));
    faulty = faulty || edgeFaulty;
  }
  return ZV_OK;
}

ZvResultCode CheckLoopIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                bool& faulty) {
  faulty = false;
  for (uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
    const ZvStdVector<ZvGexaSolidEdgeUse*>& uses = store.GetLoop(l)->p_edge_uses;
    for (uint32_t j = 0; j < uses.size(); ++j) {
      ZvJoint joint = GetJoint(store, uses, j);
      // Example: a use ending at (1, 0, 0) followed by one starting at (1, 0.002, 0), with
      // tolerance 0.001, gives a distance of 0.002, which is a fault; later joints are still
      // examined.
      if (Distance(joint.beforeEnd, joint.start) > tolerance) faulty = true;
    }
  }
  return ZV_OK;
}

ZvResultCode CheckLoopForEdgeOrientation(const ZvGexaSolidComponents& store, unsigned loop,
                                         bool& faulty) {
  faulty = false;
  ZV_ASSERT(loop < store.GetNumberLoops());
  const ZvStdVector<ZvGexaSolidEdgeUse*>& uses = store.GetLoop(loop)->p_edge_uses;
  for (uint32_t j = 0; j < uses.size(); ++j) {
    ZvJoint joint = GetJoint(store, uses, j);
    // Example, with no tolerance involved: the use before runs from (0,0,0) to (1,0,0) and use j
    // starts at (0,0,0); gap is 1 and back is 0, below 0.5, so the use before looks reversed. A
    // loop whose joints meet exactly has gap 0 and is never faulty.
    double gap = Distance(joint.beforeEnd, joint.start);
    double back = Distance(joint.beforeStart, joint.start);
    if (back < 0.5 * gap) faulty = true;
  }
  return ZV_OK;
}

ZvResultCode CheckPlanarFaceIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                      bool& faulty) {
  faulty = false;
  for (uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
    const ZvGexaSolidFace* face = store.GetFace(f);
    // Only faces whose surface is itself a plane are measured; a plane behind a wrapper such as an
    // inverted surface has another minor type and is skipped, as is a face without a surface.
    if (!face->p_surface || face->p_surface->GetMinorType() != kZvGexaSurfacePlane) continue;
    const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(face->p_surface);
    for (uint32_t l = 0; l < face->p_loop_indices.size(); ++l) {
      const ZvStdVector<ZvGexaSolidEdgeUse*>& uses =
          store.GetLoop(face->p_loop_indices[l])->p_edge_uses;
      for (uint32_t j = 0; j < uses.size(); ++j) {
        uint32_t vertices[2];
        uint32_t count = 1;
        // Both end vertices of an edge use are tested, so a vertex shared by consecutive uses is
        // measured more than once, which does not change the result.
        if (uses[j]->p_is_edge) {
          const ZvGexaSolidEdge& edge = store.GetEdge(uses[j]->p_index);
          vertices[0] = edge.p_start_vertex;
          vertices[1] = edge.p_end_vertex;
          count = 2;
        } else {
          vertices[0] = uses[j]->p_index;
        }
        for (uint32_t k = 0; k < count; ++k)
          if (plane->DistanceToPlane(store.GetVertex(vertices[k])) > tolerance) faulty = true;
      }
    }
  }
  return ZV_OK;
}

ZvResultCode AssertIntegrity(const ZvGexaSolidComponents& store, double tolerance) {
  typedef ZvResultCode (*Check)(const ZvGexaSolidComponents&, double, bool&);
  static const Check kChecks[] = {
      static_cast<Check>(&CheckEdgeIntegrity), &CheckLoopIntegrity, &CheckPlanarFaceIntegrity};
  for (Check check : kChecks) {
    bool faulty = false;
    ZV_CHECK(check(store, tolerance, faulty));
    // A fault makes zv_assert2 answer with a failure, so the checks after it do not run.
    ZV_CHECK(zv_assert2(!faulty, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  }
  return ZV_OK;
}

bool CheckForInfiniteFace(const ZvGexaSolidComponents& store) {
  for (uint32_t f = 0; f < store.GetNumberFaces(); ++f) {
    const ZvGexaSurface* surface = store.GetFace(f)->p_surface;
    // Faces with a null surface are passed over.
    if (surface && surface->IsInfinite()) return true;
  }
  return false;
}

ZvResultCode CheckForManifoldEdges(const ZvGexaShell* shell, bool& manifold) {
  if (!shell) ZV_FAIL_WITH(ZV_FAIL);
  // An empty shell is answered without calling CalculateManifoldStatus.
  if (shell->CountFaces() == 0) {
    manifold = true;
    return ZV_OK;
  }
  ZvStdVector<ZvStdPair<bool, bool>> status;
  ZV_CHECK(CalculateManifoldStatus(shell->GetComponents(), shell->GetFaces(), status));
  bool all = true;
  for (uint32_t i = 0; i < status.size(); ++i) all = all && status[i].first;
  // The connection check runs only when status has more than one entry and each of them is
  // manifold; a single entry, or any non-manifold one, decides alone.
  if (all && status.size() > 1) {
    // Parts that meet at a vertex are not manifold there, as the shell's own flags say; parts
    // that share nothing are.
    bool whole = true, closed = false;
    const ZvResultCode rc =
        CalculateSingleShellStatus(shell->GetComponents(), shell->GetFaces(), whole, closed);
    if (rc == ZV_OK) {
      all = whole;
    } else if (rc != kZvShellNotConnected) {
      ZV_FAIL_WITH(rc);
    }
  }
  manifold = all;
  return ZV_OK;
}
