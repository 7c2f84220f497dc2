// The sewing bridge: OCCT's sewing on a bridged copy, read back as groups of the B-rep's edges.
#include "QkSewBridge.h"

#include <algorithm>
#include <mutex>

#include "qk/QkBrep.h"

#if KERNEL_WITH_OCCT
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "OcctBridge.h"
#include "OcctBrep.h"
#endif

namespace qksewbridge {

namespace {
// Held by ClearRecordedCalls and RecordCall while they change the list of recorded calls.
std::mutex g_lock;
std::vector<SewCall> g_calls;
// The limit FaceCap answers: 200000 until SetFaceCap changes it.
uint32_t g_faceCap = 200000;
}  // namespace

const std::vector<SewCall>& RecordedCalls() { return g_calls; }
void ClearRecordedCalls() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_calls.clear();
}
void RecordCall(const SewCall& call) {
  std::lock_guard<std::mutex> hold(g_lock);
  // At 1000 recorded calls the oldest is dropped before the new one is added, so the list holds
  // the latest 1000 in order of arrival.
  if (g_calls.size() >= 1000) g_calls.erase(g_calls.begin());
  g_calls.push_back(call);
}
uint32_t FaceCap() { return g_faceCap; }
void SetFaceCap(uint32_t cap) { g_faceCap = cap; }

#if KERNEL_WITH_OCCT
int32_t SewEdges(const QkBrep& brep, double tolerance, bool cutting, std::vector<SewnEdges>& groups,
                 std::string& why, std::vector<EdgeCuts>* cuts) {
  // Both outputs start empty, so a return before any result leaves nothing behind.
  groups.clear();
  if (cuts) cuts->clear();
  try {
    // A failure forced by the bridge's test hook goes down the same catch path as a real OCCT
    // failure.
    if (qkocct::TakeForcedFailure()) throw Standard_Failure("forced failure of the OCCT bridge");
    TopoDS_Shape shape;
    qkocct::BrepMaps maps;
    if (qkocct::BridgeBrep(brep, shape, maps, why) != 1000) return 1001;
    // Cutting is switched on whenever `cuts` is given, even if `cutting` is false, so that OCCT
    // reports the edges it would cut; the last flag keeps non-manifold mode off.
    BRepBuilderAPI_Sewing sewing(tolerance, true, true, cutting || cuts != nullptr, false);
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      auto found = maps.faces.find(faces[i]);
      // Faces that have no bridged copy are not handed to the sewing.
      if (found != maps.faces.end()) sewing.Add(found->second);
    }
    sewing.Perform();
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdges;
    // This edge-to-face map is built only when cuts are wanted; it gives how many sewn faces each
    // piece of a cut edge bounds.
    if (cuts) TopExp::MapShapesAndAncestors(sewing.SewedShape(), TopAbs_EDGE, TopAbs_FACE, facesOfEdges);
    TopTools_IndexedMapOfShape sewn;
    std::vector<SewnEdges> byShape;
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      auto found = maps.edges.find(edges[i]);
      if (found == maps.edges.end()) continue;
      TopoDS_Shape result = found->second;
      // An edge the sewing replaced is followed to its replacement; otherwise the bridged edge
      // itself stands.
      if (sewing.IsModifiedSubShape(result)) result = sewing.ModifiedSubShape(result);
      if (!result.IsNull() && result.ShapeType() != TopAbs_EDGE && cuts) {
        // Cut into pieces: the pieces' ends other than the edge's own are the cuts.
        TopTools_IndexedMapOfShape ends;
        TopExp::MapShapes(result, TopAbs_VERTEX, ends);
        EdgeCuts cut;
        cut.edge = edges[i];
        const QkVector3d a = edges[i]->GetStartVertex()->GetPoint();
        const QkVector3d b = edges[i]->GetEndVertex()->GetPoint();
        for (int k = 1; k <= ends.Extent(); ++k) {
          const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(ends(k)));
          // A vertex within the larger of the sewing tolerance and its own tolerance of either end
          // counts as that end, not a cut: with tolerance 1e-3 and vertex tolerance 5e-3, a vertex
          // 2e-3 from the start is skipped.
          const double reach = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(ends(k))));
          const QkVector3d q(p.X(), p.Y(), p.Z());
          if ((q - a).Length() <= reach || (q - b).Length() <= reach) continue;
          cut.points.push_back({p.X(), p.Y(), p.Z()});
        }
        cut.covered = true;
        TopTools_IndexedMapOfShape pieces;
        TopExp::MapShapes(result, TopAbs_EDGE, pieces);
        // `covered` stays true only while every piece bounds two or more faces, and the loop stops
        // at the first piece that does not.
        for (int k = 1; k <= pieces.Extent() && cut.covered; ++k) {
          const int at = facesOfEdges.FindIndex(pieces(k));
          cut.covered = at > 0 && facesOfEdges(at).Extent() >= 2;
        }
        // An edge whose vertices all lie at its own ends yields no cut points and is not reported.
        if (!cut.points.empty()) cuts->push_back(std::move(cut));
      }
      if (result.IsNull() || result.ShapeType() != TopAbs_EDGE) continue;
      // Add returns the shape's 1-based index, the earlier one for a shape already added, so edges
      // sewn into one OCCT edge share an index. A new index is always one past byShape's size,
      // which then grows by one and takes that edge's tolerance. Example: e1 and e2 both map to S,
      // giving index 1 twice, so byShape[0].edges is {e1, e2}.
      const int index = sewn.Add(result);
      if (static_cast<size_t>(index) > byShape.size()) {
        byShape.resize(index);
        byShape[index - 1].tolerance = BRep_Tool::Tolerance(TopoDS::Edge(result));
      }
      byShape[index - 1].edges.push_back(edges[i]);
    }
    for (SewnEdges& g : byShape)
      if (g.edges.size() >= 2) groups.push_back(std::move(g));
    return 1000;
  } catch (const Standard_Failure& failure) {
    why = std::string("OCCT's sewing failed: ") + failure.GetMessageString();
  } catch (const std::exception& failure) {
    why = std::string("OCCT's sewing failed: ") + failure.what();
  } catch (...) {
    why = "OCCT's sewing failed";
  }
  // Cleared again so that a throw part way through the loop leaves no partial groups or cuts.
  groups.clear();
  if (cuts) cuts->clear();
  return 1001;
}
#else
int32_t SewEdges(const QkBrep&, double, bool, std::vector<SewnEdges>& groups, std::string& why,
                 std::vector<EdgeCuts>* cuts) {
  groups.clear();
  if (cuts) cuts->clear();
  why = "not available in this build";
  return 1001;
}
#endif

}  // namespace qksewbridge
