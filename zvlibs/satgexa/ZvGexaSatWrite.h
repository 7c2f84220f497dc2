// Writing Gexa objects, or plain NURBS records, to one SAT file without the kernel: the objects
// fill an in-memory SAT file through the SAT creator, which is written only when complete.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdVector.h"

struct ZvExportOptions;
class ZvProgressTrackerInterface;
class ZvGexaPoint;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaTrimmedSurface;
class ZvGexaBrep;

// Points, curves (as wire bodies), surfaces (as one-face bodies), trimmed surfaces (nothing) and
// B-reps; the caller's objects are only read. Writes "ZvGexaSat.msg" in the current folder. The
// file appears, or replaces the one there, only once it is complete.
ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance, const ZvExportOptions& options,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            const ZvStdVector<ZvGexaBrep*>& breps,
                            ZvProgressTrackerInterface* progress);
// The same with default options and no B-reps.
ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            ZvProgressTrackerInterface* progress);
// Free point, curve and surface records (none of them a body); the work of the plain form.
ZvResultCode WriteSatFileInternal(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces);

// The plain C form: 0 when the file was written, 1 for any failure.
extern "C" int16_t ZvGexaSatWrite(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces);
