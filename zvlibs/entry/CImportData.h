// The host's import request: one SAT file read into kernel points, curves, surfaces, B-reps and
// assembly instances in the host's units, with progress and abort through the host's tracker,
// optional sewing of open B-reps and removal of duplicate faces.
//
// Ownership of the outputs: everything placed in the caller's arrays, and the layer-name
// buffers (from the context's memory pool), is the caller's. Only the first `brepCount`
// entries of `breps` are owned through that array: the B-reps after them are borrowed from the
// assemblies of the instances, which own them, so the caller deletes the first `brepCount`
// B-reps and the instances, never the B-reps after `brepCount`.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"

class CDecimalTrackerInterface;
class QkAssemblyInstance;
class QkBrep;
class QkContext;
class QkCurve;
class QkPolyBrep;
class QkSurface;

// The import log, rewritten in the current folder by every import.
constexpr const char kZvImportLogName[] = "VintrelTrans_SAT_Log.msg";

class CImportData {
 public:
  // targetUnits 10 (none: no conversion), userScale 1, toleranceScale 1, skipInstances 1, the
  // other flags 0; fileUnits 10.
  CImportData();
  CImportData(const CImportData&) = default;
  CImportData& operator=(const CImportData&) = default;

  // Reads the SAT file `fileName` (its name must hold ".sat" or ".SAT") into the outputs, all
  // emptied first; null arrays are neither filled nor scaled. `polyBreps` and the last
  // argument are not used. 1000; 1001 for a refused name or a failed read (the B-reps read are
  // deleted, an abort through `progress` included); the kernel's code when scaling or the
  // duplicate search fails (the B-reps read are deleted, `breps` stays empty).
  int32_t ImportFile(const QkContext& context, const char* fileName,
                     CDecimalTrackerInterface& progress, QkTA<QkVector3d>* points,
                     QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>& breps,
                     QkTA<QkPolyBrep*>& polyBreps, uint32_t& brepCount,
                     QkTA<QkAssemblyInstance*>& instances, double& scale,
                     QkTA<char*>* layerNames, int32_t unused);

  int32_t targetUnits;
  int32_t fileUnits;
  double userScale;
  int32_t groupFaces;
  int32_t sewOpenBreps;
  double toleranceScale;
  int32_t skipInstances;
  int32_t colourSort;
  int32_t removeDuplicateFaces;
};

// Length of one unit of the ZvUnits code in metres; 1 for metres, "no units" and any code
// outside the table.
double ZvUnitsFactor(int32_t units);
// The factor of `to` divided by the factor of `from`.
double ZvUnitsConversionFactor(int32_t from, int32_t to);

// Deletes the objects of a list of owned pointers when the scope ends, unless released: every
// non-null element (or only the first `LimitTo` ones), through its virtual destructor, and the
// list is reset.
template <class T>
class ZvOwningArrayGuard {
 public:
  explicit ZvOwningArrayGuard(QkTA<T*>& list) : m_list(&list), m_limit(0xFFFFFFFFu) {}
  ~ZvOwningArrayGuard() {
    if (m_list == nullptr) return;
    const uint32_t size = m_list->GetSize();
    const uint32_t count = size < m_limit ? size : m_limit;
    for (uint32_t i = 0; i < count; ++i) delete (*m_list)[i];
    m_list->ReSet();
  }
  ZvOwningArrayGuard(const ZvOwningArrayGuard&) = delete;
  ZvOwningArrayGuard& operator=(const ZvOwningArrayGuard&) = delete;

  // Only the first `count` elements are owned; the others are borrowed.
  void LimitTo(uint32_t count) { m_limit = count; }
  void Release() { m_list = nullptr; }

 private:
  QkTA<T*>* m_list;
  uint32_t m_limit;
};
