// Exploded B-reps, open faces and copies of vertices and edges between stores.
#include "ZvGexaExplodedBrep.h"

#include "ZvGexaTopology.h"
#include "ZvGexaTopologySupport.h"
#include "ZvShieldVector.h"

ZvResultCode MakeExplodedBrep(ZvGexaSolidComponents& store,
                              ZvStdAutoPtr<ZvGexaAbstractSolid>& result) {
  // The count is read before ExplodeFaces, and faces 0 to faceCount - 1 are the ones used below.
  uint32_t faceCount = store.GetNumberFaces();
  ZV_CHECK(zv_assert2(faceCount != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(store.ExplodeFaces());

  ZvStdVector<ZvGexaBrep*> solids;
  ZvShieldVector<ZvGexaBrep> guard(solids);
  ZvStdAutoPtr<ZvGexaBrep> open(new ZvGexaBrep(store));
  if (!open.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Every face becomes its own one-face shell with sense true.
  for (unsigned f = 0; f < faceCount; ++f) {
    ZvGexaOrientedFaces one;
    one.push_back(ZvStdPair<unsigned, bool>(f, true));
    if (one.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(store));
    if (!shell.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(shell->SetFaces(one));
    // Open one-face shells all collect in the single open body, while each closed one becomes a
    // solid of its own.
    if (!shell->IsClosed()) {
      ZV_CHECK(open->AddOpenShell(shell.release(), false));
      continue;
    }
    ZvStdAutoPtr<ZvGexaBrep> solid(new ZvGexaBrep(store));
    if (!solid.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(solid->Create(shell.release(), true, false));
    // The pointer is released only once it is in the list.
    ZV_CHECK(ZvAppendKeeping(solids, solid.get()));
    solid.release();
  }

  // With no closed faces the open body is the result; for example, three open faces give one open
  // body of three shells.
  if (solids.size() == 0) {
    result.reset(open.release());
  } else {
    // When solids exist, an open body without faces is left out.
    if (open->CountFaces() != 0) {
      ZV_CHECK(ZvAppendKeeping(solids, open.get()));
      open.release();
    }
    ZvStdAutoPtr<ZvGexaNMTBrep> nmt(new ZvGexaNMTBrep(store));
    if (!nmt.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // Create stores copies of the listed bodies in the non-manifold B-rep.
    ZV_CHECK(nmt->Create(solids, ZvGexaShellsAndSenses()));
    result.reset(nmt.release());
  }

  ZvGexaExplodedProperty* marker = new ZvGexaExplodedProperty;
  if (!marker) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  result->AddAttribute(marker);

  // No two faces may share an edge any more.
  ZvGexaTopology topology(store);
  ZvTopologyAnalyzer analyzer(topology);
  ZvStdVector<unsigned> all;
  for (unsigned f = 0; f < faceCount; ++f) all.push_back(f);
  if (all.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(analyzer.BuildMaps(all));
  ZvStdMap<unsigned, unsigned> componentOfFace;
  unsigned count = 0;
  // When every face forms its own component, count equals faceCount; for example, 4 faces must
  // give 4 components.
  ZV_CHECK(analyzer.SortFacesIntoConnectedComponents(all, componentOfFace, count));
  ZV_CHECK(zv_assert2(count == faceCount, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  return ZV_OK;
}

// Each oriented face of every shell becomes an open body over the solid's store, carrying the
// solid's attributes. The bodies are appended to breps, which is not cleared first.
ZvResultCode MakeOpenFaces(const ZvGexaAbstractSolid* solid, ZvStdVector<ZvGexaBrep*>& breps) {
  ZvStdVector<const ZvGexaShell*> shells;
  ZV_CHECK(solid->GetShells(shells));
  for (uint32_t s = 0; s < shells.size(); ++s) {
    const ZvGexaOrientedFaces& faces = shells[s]->GetFaces();
    for (uint32_t i = 0; i < faces.size(); ++i) {
      ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(solid->GetComponents()));
      if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_CHECK(brep->AddOpenFace(faces[i].first, faces[i].second));
      ZV_CHECK(brep->MimicAttributes(solid));
      ZV_CHECK(ZvAppendKeeping(breps, brep.get()));
      brep.release();
    }
  }
  return ZV_OK;
}

ZvResultCode AddVerticesAndEdges(ZvGexaSolidComponents& target,
                                 const ZvGexaSolidComponents& source,
                                 ZvStdMap<unsigned, unsigned>& vertexMap,
                                 ZvStdMap<unsigned, unsigned>& edgeMap) {
  for (uint32_t v = 0; v < source.GetNumberVertices(); ++v) {
    uint32_t index = 0;
    ZV_CHECK(target.AddVertex(source.GetVertex(v), index));
    // The map records each source vertex index against the index the target returned for it.
    vertexMap[v] = index;
    if (vertexMap.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // Vertices go first because each edge's ends are looked up in vertexMap.
  for (uint32_t e = 0; e < source.GetNumberEdges(); ++e) {
    const ZvGexaSolidEdge& edge = source.GetEdge(e);
    const ZvStdPair<unsigned, unsigned>* start = vertexMap.find(edge.p_start_vertex);
    const ZvStdPair<unsigned, unsigned>* end = vertexMap.find(edge.p_end_vertex);
    ZV_CHECK(zv_assert2(start != vertexMap.end() && end != vertexMap.end(), __FILE__, __LINE__,
                        ZV_ASSERT_FAILURE));
    ZvGexaCurve* curve = nullptr;
    // The curve is copied, so the target does not share it with the source; the edge keeps the
    // source edge's tolerance.
    ZV_CHECK(ZvCopyCurve(edge.p_curve, curve));
    uint32_t index = 0;
    ZV_CHECK(target.AddEdge(start->second, curve, true, end->second, edge.p_tolerance, index));
    edgeMap[e] = index;
    if (edgeMap.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}
