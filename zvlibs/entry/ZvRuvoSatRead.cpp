// The SAT read chain: the SAT reader feeding the importer receptacle, whose driver hands the
// kernel objects to a receptacle.
#include <optional>

#include "ZvEntryTrace.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvHeaderInfo.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvRuvoSat.h"
#include "ZvRuvoSimpleReceptacle.h"
#include "ZvSatFile.h"
#include "ZvStdString.h"

namespace {

// The chain over one receptacle; `satFile` given: always filled, else asked of a SAT receptacle.
ZvResultCode ReadInto(const QkContext& context, const char* fileName,
                      ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                      ZvRuvoReceptacleInterface& receptacle, ZvSatFile* satFile,
                      ZvProgressTrackerInterface* progress) {
  // A null file name is refused with the general failure code before the name copy, the importer
  // or the stack is made.
  if (fileName == nullptr) {
    ZV_SAT_CHAIN_REPORT(ZV_FAIL);
    return ZV_FAIL;
  }
  ZvStdString name(fileName);
  // When the library string cannot hold its copy of the name, its status is not ZV_OK, and this is
  // reported as out of memory rather than as a general failure.
  if (name.IsOkay() != ZV_OK) {
    ZV_SAT_CHAIN_REPORT(ZV_OUT_OF_MEMORY);
    return ZV_OUT_OF_MEMORY;
  }
  // The progress object goes to the reader only: the driver runs without one.
  ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
  // The options are reported through the importer before the reader runs at the read step below,
  // so they are logged ahead of anything the read produces.
  ZV_SAT_CHAIN_CHECK(importer.ReportOptions());
  ZvGexaStack stack;
  // A SAT file is looked up only when the caller gave none and the receptacle calls itself a SAT
  // receptacle; if the cast fails, satFile stays null and the reader gets null.
  if (satFile == nullptr && receptacle.GetReceptacleType() == ZvTranslatorSat) {
    if (auto* sat = dynamic_cast<ZvRuvoSatReceptacleInterface*>(&receptacle))
      satFile = sat->ShouldFillThisSatFile();
  }
  // The progress tracker reaches the chain only here; the importer's driver was built with null
  // for it.
  ZV_SAT_CHAIN_CHECK(
      ZvGexaSatRead(name, satFile, stack(), importer, logger, options, progress));
  // The counts are reported after the read, as the last step of the chain.
  ZV_SAT_CHAIN_CHECK(importer.ReportCounts());
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvRuvoReceptacleInterface& receptacle,
                           ZvProgressTrackerInterface* progress) {
  // No SAT file is passed, so whether one is filled depends only on the receptacle's type, as
  // decided in ReadInto.
  return ReadInto(context, fileName, logger, options, receptacle, nullptr, progress);
}

ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                           QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                           QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                           ZvProgressTrackerInterface* progress) {
  // A face sorter the receptacle makes for itself is deleted with it, and only there.
  ZvRuvoSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, instances);
  ZV_SAT_CHAIN_CHECK(
      ReadInto(context, fileName, logger, options, receptacle, nullptr, progress));
  return ZV_OK;
}

ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvSatFile& satFile, ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                           QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                           QkTA<QkBrep*>* breps, ZvProgressTrackerInterface* progress) {
  // This form keeps no assembly instances, since the receptacle gets null for them, and the
  // caller's SAT file is always handed to the reader.
  ZvRuvoSimpleReceptacle receptacle(options, header, points, curves, surfaces, breps, nullptr);
  ZV_SAT_CHAIN_CHECK(
      ReadInto(context, fileName, logger, options, receptacle, &satFile, progress));
  return ZV_OK;
}

ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName, ZvHeaderInfo& header,
                           QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                           QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                           int32_t surfacesAsBreps, int32_t sortBreps,
                           ZvProgressTrackerInterface* progress) {
  // The caller gives no logger or options, so a logger under the SAT log name and default import
  // options are made here and live for the length of the call.
  ZvMessageLogger logger(kZvRuvoSatLogName, false);
  const ZvImportOptions options;
  // Each flag is on only when it is exactly 1, so a value such as 2 or -1 turns it off just as 0
  // does.
  ZvRuvoSimpleReceptacle receptacle(nullptr, surfacesAsBreps == 1, sortBreps == 1, header,
                                    points, curves, surfaces, breps);
  ZV_SAT_CHAIN_CHECK(
      ReadInto(context, fileName, logger, options, receptacle, nullptr, progress));
  return ZV_OK;
}
