// Two process-wide debugging hooks: a whole-model writer that debugging code may call to dump
// kernel objects to a CAD file, and a message logger for debugging lines. Both are null at
// start and read only by optional debugging output. They are plain pointers without a lock:
// set them while no other thread translates.
#pragma once
#include <cstdint>

#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"

class QkAssemblyInstance;
class QkBrep;
class QkCurve;
class QkSurface;
class ZvAbstractMessageLogger;
class ZvHeaderInfo;
class ZvProgressTrackerInterface;
struct ZvExportOptions;

// A whole-model writer, as the SAT write entry is: the file name, a logger, the export options,
// the header, the arrays of points, curves, surfaces, trimmed surfaces (B-reps), B-reps and
// assembly instances (each may be null) and a progress tracker (may be null).
typedef ZvResultCode (*ZvDebuggingCadExportInterface)(
    const char* fileName, ZvAbstractMessageLogger& logger, const ZvExportOptions& options,
    ZvHeaderInfo& header, QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
    QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaces, QkTA<QkBrep*>* breps,
    QkTA<QkAssemblyInstance*>* instances, ZvProgressTrackerInterface* progress);

void SetDebuggingCadExportInterface(ZvDebuggingCadExportInterface writer);
ZvDebuggingCadExportInterface GetDebuggingCadExportInterface();

// The current debugging logger (may be null).
ZvAbstractMessageLogger* GetDebuggingMessageLoggerInterface();

// Installs a debugging logger for its scope and puts back the one it found when it ends.
// Scopes nest: they must end in the reverse order of their start.
class ZvSetDebuggingMessageLogger {
 public:
  explicit ZvSetDebuggingMessageLogger(ZvAbstractMessageLogger* logger);
  ~ZvSetDebuggingMessageLogger();
  ZvSetDebuggingMessageLogger(const ZvSetDebuggingMessageLogger&) = delete;
  ZvSetDebuggingMessageLogger& operator=(const ZvSetDebuggingMessageLogger&) = delete;

 private:
  ZvAbstractMessageLogger* m_previous;
};
