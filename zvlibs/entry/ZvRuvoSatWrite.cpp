// The SAT write chain: kernel objects through the kernel-to-Gexa adaptor into the SAT creator's
// in-memory file, which is written out only once it is complete.
#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkSurface.h"
#include "ZvEntryTrace.h"
#include "ZvGexaSatCreator.h"
#include "ZvHeaderInfo.h"
#include "ZvLowLevelAscii.h"
#include "ZvOptions.h"
#include "ZvRuvoExport.h"
#include "ZvRuvoSat.h"
#include "ZvRuvoViaGexaExporter.h"
#include "ZvSatFile.h"
#include "ZvSatFileReplace.h"
#include "ZvSatStream.h"

namespace {

constexpr ZvResultCode kCouldNotMakeFaces = 2202;
constexpr ZvResultCode kExportedWithProblems = 2352;
constexpr double kDefaultTolerance = 1e-5;

// Deletes the one-face B-reps made from loose surfaces when the call ends.
class MadeBreps {
 public:
  MadeBreps() = default;
  ~MadeBreps() {
    for (uint32_t i = 0; i < list.GetSize(); ++i) delete list[i];
  }
  MadeBreps(const MadeBreps&) = delete;
  MadeBreps& operator=(const MadeBreps&) = delete;
  QkTA<QkBrep*> list;
};

// One one-face B-rep over the whole natural domain of a copy of the surface, carrying the
// surface's attributes (shared with it: deleting the B-rep leaves them on the surface).
ZvResultCode MakeSurfaceBrep(const QkContext& context, const QkSurface& surface, QkBrep*& made) {
  made = nullptr;
  QkSurface* copy = nullptr;
  ZV_SAT_CHAIN_CHECK(surface.Copy(context, copy));
  QkBrep* brep = new (context) QkBrep();
  if (brep == nullptr) {
    delete copy;
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_OUT_OF_MEMORY);
  }
  QkFace* face = nullptr;
  // The B-rep takes the copy whatever the result.
  ZvResultCode rc = brep->CreateFaceFromSurface(copy, surface.GetNaturalUVDomain(), face);
  if (rc == ZV_FAIL) rc = kCouldNotMakeFaces;
  if (rc != ZV_OK) {
    delete brep;
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, rc);
  }
  QkTA<QkAttribute*> attributes;
  surface.GetAttributes(attributes);
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    rc = brep->AddAttribute(attributes[i]);
    if (rc != ZV_OK) {
      delete brep;
      ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, rc);
    }
  }
  made = brep;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoSatWrite(const char* fileName, ZvAbstractMessageLogger& logger,
                            const ZvExportOptions& options, ZvHeaderInfo& header,
                            QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                            QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaceBreps,
                            QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                            ZvProgressTrackerInterface* progress) {
  if (fileName == nullptr) ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_FAIL);
  double tolerance = kDefaultTolerance;
  ZV_SAT_CHAIN_CHECK(FindTolerance(options, header, trimmedSurfaceBreps, breps, instances,
                                   kDefaultTolerance, tolerance));

  MadeBreps made;
  QkTA<QkBrep*> wholeBreps;
  if (surfaces != nullptr && surfaces->GetSize() > 0 && (*surfaces)[0] != nullptr) {
    const QkContext* context = (*surfaces)[0]->GetContext();
    if (context == nullptr) ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_FAIL);
    for (uint32_t i = 0; i < surfaces->GetSize(); ++i) {
      if ((*surfaces)[i] == nullptr) continue;
      QkBrep* brep = nullptr;
      ZV_SAT_CHAIN_CHECK(MakeSurfaceBrep(*context, *(*surfaces)[i], brep));
      made.list.Add(brep);
      if (made.list.GetSize() == 0 || made.list.GetLast() != brep) {
        delete brep;
        ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_OUT_OF_MEMORY);
      }
      wholeBreps.Add(brep);
    }
  }
  if (breps != nullptr) wholeBreps.Append(*breps);
  const uint32_t expected = made.list.GetSize() + (breps ? breps->GetSize() : 0);
  if (wholeBreps.GetSize() != expected) ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_OUT_OF_MEMORY);

  ZvSatFile satFile;
  ZvGexaSatCreator creator(satFile, tolerance, options);
  creator.SetStandardOptions(options);
  // Tolerances that the version written cannot hold are named in the log.
  creator.SetLogger(&logger);
  ZvRuvoViaGexaExporter adaptor(creator, options, true);
  const ZvResultCode converted =
      ZvRuvoExport(adaptor, fileName, header, points, curves, nullptr, trimmedSurfaceBreps,
                   &wholeBreps, instances, progress);
  if (converted != ZV_OK && converted != kExportedWithProblems)
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, converted);

  ZV_SAT_CHAIN_CHECK(ZvWriteSatFileReplacing(satFile, fileName, options, &logger));
  if (converted == kExportedWithProblems)
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, kExportedWithProblems);
  return ZV_OK;
}
