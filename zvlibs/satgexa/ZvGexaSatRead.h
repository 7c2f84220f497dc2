// The SAT read entry points: a SAT text file read into records, converted by the SAT processor
// and handed to an importer, or collected into vectors of Gexa objects or NURBS records.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvSatFile;
class ZvGexaImporterInterface;
class ZvAbstractMessageLogger;
struct ZvImportOptions;
class ZvProgressTrackerInterface;
class ZvGexaPoint;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaTrimmedSurface;
class ZvGexaBrep;

// The log file of the collecting forms, rewritten in the current directory.
constexpr const char kZvGexaSatLogName[] = "ZvGexaSat.msg";

// The main form. With a null satFile the records live only for the call; a given one keeps
// them. Only the options' OpenInput is read: when present the named file is not opened.
ZvResultCode ZvGexaSatRead(const ZvStdString& fileName, ZvSatFile* satFile, stacks* stack,
                           ZvGexaImporterInterface& importer, ZvAbstractMessageLogger& logger,
                           const ZvImportOptions& options, ZvProgressTrackerInterface* progress);

// Collects copies of the objects (B-reps whole) into the caller's vectors, which own them.
ZvResultCode ZvGexaSatRead(const char* fileName, stacks* stack, const ZvImportOptions& options,
                           double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                           ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                           ZvStdVector<ZvGexaBrep*>& breps, ZvProgressTrackerInterface* progress);

// The same without a B-rep vector: the faces of every body arrive as trimmed surfaces.
ZvResultCode ZvGexaSatRead(const char* fileName, stacks* stack, const ZvImportOptions& options,
                           double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                           ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                           ZvProgressTrackerInterface* progress);

// The plain form for callers without C++: points, curves and surfaces as NURBS records in
// arrays on the caller's stack. 0 on success, 1 on any failure (whose code goes to the trace).
extern "C" int16_t ZvGexaSatRead(const char* fileName, stacks* stack, double* tolerance,
                                 int32_t* pointCount, point** points, int32_t* curveCount,
                                 curve*** curves, int32_t* surfaceCount, surface*** surfaces);
