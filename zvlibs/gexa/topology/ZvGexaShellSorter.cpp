// Sorting shells into classes and into one body.
#include "ZvGexaShellSorter.h"

#include "ZvShieldVector.h"

ZvResultCode SortShellsIntoClasses(ZvStdVector<ZvGexaShell*>& shells,
                                   ZvStdVector<ZvGexaShell*>& closedManifold,
                                   ZvStdVector<ZvGexaShell*>& openManifold,
                                   ZvGexaShellsAndSenses& nonManifold) {
  for (uint32_t i = 0; i < shells.size(); ++i) {
    ZvGexaShell* shell = shells[i];
    ZvResultCode rc = ZV_OK;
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
  ZvShieldVector<ZvGexaShell> guard(shells);
  if (shells.size() == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdVector<ZvGexaShell*> closed, open;
  ZvGexaShellsAndSenses nonManifold;
  ZV_CHECK(SortShellsIntoClasses(shells, closed, open, nonManifold));
  uint32_t c = closed.size(), o = open.size(), n = nonManifold.size();

  if (n == 0 && c <= 1 && (c == 0 || o == 0)) {
    ZvStdAutoPtr<ZvGexaBrep> brep(new ZvGexaBrep(store));
    if (!brep.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (c == 1) {
      ZV_CHECK(brep->Create(closed[0], true, true));
    } else {
      ZV_CHECK(zv_assert2(o != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
      ZV_CHECK(brep->CreateOpenShell(open, true));
    }
    solid.reset(brep.release());
    return ZV_OK;
  }
  ZvStdAutoPtr<ZvGexaNMTBrep> nmt(new ZvGexaNMTBrep(store));
  if (!nmt.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < c; ++i) ZV_CHECK(nmt->AddShell(closed[i], true, true));
  for (uint32_t i = 0; i < o; ++i) ZV_CHECK(nmt->AddShell(open[i], true, true));
  for (uint32_t i = 0; i < n; ++i)
    ZV_CHECK(nmt->AddShell(nonManifold[i].first, nonManifold[i].second, true));
  solid.reset(nmt.release());
  return ZV_OK;
}
