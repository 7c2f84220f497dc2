// Sorting shells into classes and into one body.
#include "ZvGexaShellSorter.h"

#include "ZvGexaTopologySupport.h"

#include "ZvGexaTopology.h"
#include "ZvShieldVector.h"
#include "ZvStdMap.h"

ZvResultCode SortFacesIntoShells(const ZvGexaSolidComponents& store,
                                 const ZvGexaOrientedFaces& faces,
                                 ZvStdVector<ZvGexaShell*>& shells) {
  // Face senses go into a map keyed by face, so a face listed twice keeps the sense of its last
  // entry. For example, (5,true),(2,false),(5,false) gives face 2 false and face 5 false.
  ZvGexaTopology topology(store);
  ZvTopologyAnalyzer analyzer(topology);
  ZvStdVector<unsigned> indices;
  ZvStdMap<unsigned, bool> senses;
  for (uint32_t i = 0; i < faces.size(); ++i) {
    indices.push_back(faces[i].first);
    senses[faces[i].first] = faces[i].second;
    if (senses.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  if (indices.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(analyzer.BuildMaps(indices));
  ZvStdMap<unsigned, unsigned> componentOfFace;
  unsigned count = 0;
  // Components are numbered 1 to count. Each pass below scans the whole map, which yields that
  // component's faces in ascending order.
  ZV_CHECK(analyzer.SortFacesIntoConnectedComponents(indices, componentOfFace, count));
  for (unsigned n = 1; n <= count; ++n) {
    ZvGexaOrientedFaces list;
    for (const ZvStdPair<unsigned, unsigned>* it = componentOfFace.begin();
         it != componentOfFace.end(); ++it) {
      if (it->second != n) continue;
      const ZvStdPair<unsigned, bool>* sense = senses.find(it->first);
      // Every face the analyzer placed came from the list, so it must have a sense.
      ZV_CHECK(zv_assert2(sense != senses.end(), __FILE__, __LINE__, ZV_ASSERT_FAILURE));
      list.push_back(ZvStdPair<unsigned, bool>(it->first, sense->second));
    }
    if (list.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvStdAutoPtr<ZvGexaShell> shell(new ZvGexaShell(store));
    if (!shell.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    bool manifold = false, closed = false;
    // If this fails, the call returns with earlier shells already in the caller's list, and the
    // guard deletes this one.
    ZV_CHECK(CalculateSingleShellStatus(store, list, manifold, closed));
    ZV_CHECK(shell->SetFaces(list, manifold, closed));
    ZV_CHECK(ZvAppendKeeping(shells, shell.get()));
    // Released only once the list holds it, so a failed append still deletes the shell.
    shell.release();
  }
  return ZV_OK;
}

ZvResultCode SortShellsIntoClasses(ZvStdVector<ZvGexaShell*>& shells,
                                   ZvStdVector<ZvGexaShell*>& closedManifold,
                                   ZvStdVector<ZvGexaShell*>& openManifold,
                                   ZvGexaShellsAndSenses& nonManifold) {
  for (uint32_t i = 0; i < shells.size(); ++i) {
    ZvGexaShell* shell = shells[i];
    ZvResultCode rc = ZV_OK;
    // Each shell lands in exactly one list. On an allocation failure, the shells already sorted
    // stay where they are.
    if (!shell->IsManifold()) {
      nonManifold.push_back(ZvStdPair<ZvGexaShell*, bool>(shell, true));
      rc = nonManifold.IsOkay();
    } else {
      ZvStdVector<ZvGexaShell*>& list = shell->IsClosed() ? closedManifold : openManifold;
      list.push_back(shell);
      rc = list.IsOkay();
    }
    if (rc != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

ZvResultCode SortShellsIntoSolid(ZvGexaSolidComponents& store, ZvStdVector<ZvGexaShell*>& shells,
                                 ZvStdAutoPtr<ZvGexaAbstractSolid>& solid) {
  // The guard deletes the listed shells on every return, success included.
  ZvShieldVector<ZvGexaShell> guard(shells);
  if (shells.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdVector<ZvGexaShell*> closed, open;
  ZvGexaShellsAndSenses nonManifold;
  ZV_CHECK(SortShellsIntoClasses(shells, closed, open, nonManifold));
  uint32_t c = closed.size(), o = open.size(), n = nonManifold.size();

  // A plain B-rep is built when no shell is non-manifold, at most one shell is closed, and a
  // closed shell has no open one beside it. That covers c=1,o=0 and c=0,o≥1. Cases such as
  // c=1,o=1, or any non-manifold shell, go to the NMT branch.
  if (n == 0 && c <= 1 && (c == 0 || o == 0)) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (c == 1) {
      ZV_CHECK(brep->Create(closed[0], true, true));
    } else {
      // This holds because the list is not empty and, with n and c both zero, every shell is open.
      ZV_CHECK(zv_assert2(o != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
      ZV_CHECK(brep->CreateOpenShell(open, true));
    }
    // The holder changes only here, after the body is complete, so a failed build leaves it as it
    // was.
    solid.reset(brep.release());
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaNMTBrep> nmt(new ZvGexaNMTBrep(store));
  if (!nmt.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Shells are added in class order: closed, then open, then non-manifold with their recorded
  // sense.
  for (uint32_t i = 0; i < c; ++i) ZV_CHECK(nmt->AddShell(closed[i], true, true));
  for (uint32_t i = 0; i < o; ++i) ZV_CHECK(nmt->AddShell(open[i], true, true));
  for (uint32_t i = 0; i < n; ++i)
    ZV_CHECK(nmt->AddShell(nonManifold[i].first, nonManifold[i].second, true));
  solid.reset(nmt.release());
  return ZV_OK;
}
