#include "CExportData.h"

#include "qk/QkBrep.h"
#include "ZvEntryTrace.h"
#include "ZvHeaderInfo.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoSat.h"

namespace {

constexpr int32_t kSatFileType = 3;

// The ZvUnits code of a host unit code; no units outside the table.
ZvUnits HostUnits(int32_t hostUnits) {
  static const ZvUnits table[] = {ZvUnitsInches,      ZvUnitsFeet,   ZvUnitsMiles,
                                  ZvUnitsMillimeters, ZvUnitsCentimeters, ZvUnitsMeters,
                                  ZvUnitsKilometers};
  if (hostUnits < 0 || hostUnits > 6) return ZvUnitsNoUnitsSpecified;
  return table[hostUnits];
}

}  // namespace

void ZvSplitManifoldSolids(const QkTA<QkBrep*>& breps, QkTA<QkBrep*>& solids,
                           QkTA<QkBrep*>& others) {
  // The walk stays on the element that moved into the place of one taken out.
  others.ReSet();
  solids.Copy(breps);
  for (uint32_t i = 0; i < solids.GetSize();) {
    if (solids[i] != nullptr && solids[i]->IsManifoldSolid() != 0) {
      ++i;
      continue;
    }
    if (solids[i] != nullptr) others.Add(solids[i]);
    solids.RemoveAt(i);
  }
}

int32_t CExportData::ExportFile(const char* fileName, const QkTA<QkVector3d>* points,
                                const QkTA<QkCurve*>* curves, const QkTA<QkSurface*>* surfaces,
                                const QkTA<QkAssemblyInstance*>* instances,
                                const QkTA<QkBrep*>& breps) {
  (void)points;
  (void)curves;
  (void)surfaces;
  (void)instances;
  if (fileType != kSatFileType) ZV_ENTRY_FAIL_WITH(ZV_FAIL);

  ZvHeaderInfo header;
  if (header.SetGlobalUnits(HostUnits(hostUnits), scale) != ZV_OK) ZV_ENTRY_REPORT(ZV_FAIL);
  if (header.SetSoftwareName(ZvStdString(kZvExportSoftwareName)) != ZV_OK)
    ZV_ENTRY_REPORT(ZV_OUT_OF_MEMORY);
  if (header.SetOrganization(ZvStdString(kZvExportOrganization)) != ZV_OK)
    ZV_ENTRY_REPORT(ZV_OUT_OF_MEMORY);
  ZvNullLogger logger;
  const ZvExportOptions options;

  // Manifold solids are written whole, every other B-rep face by face; both keep their order.
  QkTA<QkBrep*> solids;
  QkTA<QkBrep*> others;
  ZvSplitManifoldSolids(breps, solids, others);
  const int32_t rc = ZvRuvoSatWrite(fileName, logger, options, header, nullptr, nullptr, nullptr,
                                    &others, &solids, nullptr, nullptr);
  if (rc != ZV_OK) ZV_ENTRY_REPORT(rc);
  return rc;
}
