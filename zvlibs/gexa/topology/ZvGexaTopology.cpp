// The store read by the face-adjacency analyser, and the manifold status of face lists.
#include "ZvGexaTopology.h"

#include "ZvStdMap.h"

namespace {

// Calls `visit` with every use of every loop of the face.
template <class Visit>
ZvResultCode ForEachUse(const ZvGexaSolidComponents& store, unsigned face, Visit visit) {
  // Loops are visited in the face's order, and the walk stops at the first visit that returns a
  // failure.
  const ZvGexaSolidFace* record = store.GetFace(face);
  for (uint32_t l = 0; l < record->p_loop_indices.size(); ++l) {
    const ZvGexaSolidLoop* loop = store.GetLoop(record->p_loop_indices[l]);
    for (uint32_t u = 0; u < loop->p_edge_uses.size(); ++u) ZV_CHECK(visit(*loop->p_edge_uses[u]));
  }
  return ZV_OK;
}

// Inserting a value already present leaves the set as it was. Growth failure is read back from the
// set after the insert.
ZvResultCode Insert(ZvStdSet<unsigned>& set, unsigned value) {
  set.insert(value);
  if (set.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaTopology::CountEdgeUses(unsigned face, unsigned edge, unsigned& forward,
                                           unsigned& reverse) const {
  // The counters start at zero so that they count only this face. Vertex uses are skipped. A seam
  // edge used once each way gives forward 1 and reverse 1.
  forward = 0;
  reverse = 0;
  return ForEachUse(*p_components, face, [&](const ZvGexaSolidEdgeUse& use) {
    if (use.p_is_edge && use.p_index == edge) ++(use.p_forward ? forward : reverse);
    return ZvResultCode(ZV_OK);
  });
}

ZvResultCode ZvGexaTopology::GetFaceEdges(unsigned face, ZvStdSet<unsigned>& edges) const {
  // The caller's set is not cleared, so edges gather across calls.
  ZV_CHECK(ForEachUse(*p_components, face, [&](const ZvGexaSolidEdgeUse& use) {
    return use.p_is_edge ? Insert(edges, use.p_index) : ZvResultCode(ZV_OK);
  }));
  return ZV_OK;
}

ZvResultCode ZvGexaTopology::GetFaceVertices(unsigned face, ZvStdSet<unsigned>& vertices) const {
  // An edge use adds both ends of its edge, and a vertex use adds its own vertex. The caller's set
  // is not cleared.
  ZV_CHECK(ForEachUse(*p_components, face, [&](const ZvGexaSolidEdgeUse& use) {
    return use.p_is_edge ? GetEdgeVertices(use.p_index, vertices) : Insert(vertices, use.p_index);
  }));
  return ZV_OK;
}

ZvResultCode ZvGexaTopology::GetEdgeVertices(unsigned edge, ZvStdSet<unsigned>& vertices) const {
  const ZvGexaSolidEdge& record = p_components->GetEdge(edge);
  ZV_CHECK(Insert(vertices, record.p_start_vertex));
  ZV_CHECK(Insert(vertices, record.p_end_vertex));
  return ZV_OK;
}

ZvResultCode CalculateManifoldStatus(const ZvGexaSolidComponents& store,
                                     const ZvStdVector<ZvStdPair<unsigned, bool>>& faces,
                                     ZvStdVector<ZvStdPair<bool, bool>>& status) {
  typedef ZvStdVector<ZvStdPair<unsigned, bool>> FaceList;
  ZvGexaTopology topology(store);
  ZvTopologyAnalyzer analyzer(topology);
  // The maps are built before the faces are sorted into components.
  ZV_CHECK(analyzer.BuildMaps(faces));
  ZvStdMap<unsigned, unsigned> componentOfFace;
  unsigned count = 0;
  ZV_CHECK(analyzer.SortFacesIntoConnectedComponents(faces, componentOfFace, count));
  // No components (an empty list) is reported as a failure.
  if (count == 0) ZV_FAIL_WITH(ZV_FAIL);

  ZvStdVector<FaceList> lists;
  // A single component takes the whole list as it stands, with no lookups.
  if (count == 1) {
    // The one component is the whole list.
    lists.push_back(faces);
  } else {
    lists.resize(count);
    if (lists.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t i = 0; i < lists.size(); ++i) lists[i].clear();
    for (uint32_t i = 0; i < faces.size(); ++i) {
      const ZvStdPair<unsigned, unsigned>* component = componentOfFace.find(faces[i].first);
      ZV_CHECK(zv_assert2(component != componentOfFace.end(), __FILE__, __LINE__,
                          ZV_ASSERT_FAILURE));
      // Component numbers start at 1, hence the minus one. Faces keep their list order within each
      // component.
      FaceList& list = lists[component->second - 1];
      list.push_back(faces[i]);
      if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  // This also catches a failed append in the single-component branch.
  if (lists.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t c = 0; c < lists.size(); ++c) {
    ZvStdPair<bool, bool> flags(false, false);
    ZV_CHECK(analyzer.IsManifoldSolid(lists[c], flags.first, flags.second));
    // One pair is appended per component. `status` is not cleared, so earlier entries stay in
    // front.
    status.push_back(flags);
    if (status.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}
