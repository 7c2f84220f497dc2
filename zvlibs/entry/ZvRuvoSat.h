// The SAT read and write chains of the kernel side: one SAT file read into kernel objects
// (through the SAT reader, the importer receptacle and its Gexa-to-kernel driver), and kernel
// objects written to one SAT file (through the kernel-to-Gexa adaptor and the SAT creator).
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvRuvoReceptacleInterface.h"

class QkAssemblyInstance;
class QkBrep;
class QkContext;
class QkCurve;
class QkSurface;
class ZvAbstractMessageLogger;
class ZvHeaderInfo;
class ZvProgressTrackerInterface;
class ZvSatFile;
struct ZvExportOptions;
struct ZvImportOptions;

// The log file of the plain read form, rewritten in the current folder.
constexpr const char kZvRuvoSatLogName[] = "ZvRuvoSat.msg";

// A receptacle that also wants the parsed SAT file: the reader fills the file it names.
// Only subclasses that give the pure queries can be made.
class ZvRuvoSatReceptacleInterface : public ZvRuvoReceptacleInterface {
 public:
  ZvRuvoSatReceptacleInterface() {}
  // Copies nothing.
  ZvRuvoSatReceptacleInterface& operator=(const ZvRuvoSatReceptacleInterface&) { return *this; }
  ~ZvRuvoSatReceptacleInterface() override {}

  // 4 (ZvTranslatorSat).
  ZvTranslatorCode GetReceptacleType() const override { return ZvTranslatorSat; }
  // The SAT file the reader fills (it stays the receptacle's), or null for none.
  virtual ZvSatFile* ShouldFillThisSatFile() { return nullptr; }
};

// Receptacle form: the kernel objects go to the caller's receptacle. The option block is
// logged before anything is read, the count block after a successful read. A receptacle of type
// 4 that derives from ZvRuvoSatReceptacleInterface is asked for a SAT file to fill.
ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvRuvoReceptacleInterface& receptacle,
                           ZvProgressTrackerInterface* progress);

// Arrays form: the kernel objects go to the caller's arrays (any may be null) through a simple
// receptacle set from the options; the header receives the file's header information.
ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                           QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                           QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                           ZvProgressTrackerInterface* progress);

// SAT-file form: as the arrays form without instances; the parsed file stays in `satFile`.
ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName,
                           ZvAbstractMessageLogger& logger, const ZvImportOptions& options,
                           ZvSatFile& satFile, ZvHeaderInfo& header, QkTA<QkVector3d>* points,
                           QkTA<QkCurve*>* curves, QkTA<QkSurface*>* surfaces,
                           QkTA<QkBrep*>* breps, ZvProgressTrackerInterface* progress);

// Plain form: its own log "ZvRuvoSat.msg" in the current folder and default options. Surfaces
// become B-reps only when `surfacesAsBreps` is 1, B-reps are sorted only when `sortBreps` is 1.
ZvResultCode ZvRuvoSatRead(const QkContext& context, const char* fileName, ZvHeaderInfo& header,
                           QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                           QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* breps,
                           int32_t surfacesAsBreps, int32_t sortBreps,
                           ZvProgressTrackerInterface* progress);

// Writes kernel objects to one SAT file: every face of `trimmedSurfaceBreps` as an open
// one-face body, each surface of `surfaces` as a one-face body over its natural domain carrying
// the surface's attributes (before the B-reps of `breps`), and each B-rep of `breps` whole.
// Points, curves and instances go to the exporter as they are. Every array may be null; the
// caller's objects are only read. The SAT text is built whole in memory first: a named file is
// then written beside the target and replaces it only once complete (a failure leaves an
// existing target as it was); an output stream in the options is written directly. `logger` is
// told of each vertex that goes out plain though its edges' curves end farther from it than the
// file's resabs, because the version written (below 500) has no tolerant records; edges go out
// plain whatever their tolerance, and no edge is named. 1000, 2352 (the file is complete, with
// significant problems), or the first failure.
ZvResultCode ZvRuvoSatWrite(const char* fileName, ZvAbstractMessageLogger& logger,
                            const ZvExportOptions& options, ZvHeaderInfo& header,
                            QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                            QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaceBreps,
                            QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                            ZvProgressTrackerInterface* progress);
