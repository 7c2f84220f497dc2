// Writing Gexa objects to a SAT file through the SAT creator.
#include "ZvGexaSatWrite.h"

#include "ZvGexaBrep.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceToBrep.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatFileReplace.h"
#include "ZvSatStream.h"
#include "ZvShieldedPointerVector.h"


ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance, const ZvExportOptions& options,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            const ZvStdVector<ZvGexaBrep*>& breps,
                            ZvProgressTrackerInterface* progress) {
  // A null name fails before the log file is created or any surface is converted.
  if (!fileName) ZV_FAIL_WITH(ZV_FAIL);
  ZvSatFile satFile;
  ZvMessageLogger logger(kZvGexaSatLogName, false);
  ZvGexaStack stack;
  // The caller's B-reps, then one one-face B-rep per surface, which this call owns.
  ZvStdVector<ZvGexaBrep*> working(breps);
  if (working.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Each new B-rep is recorded here before the auto pointer releases it. If PushBack fails, the
  // auto pointer still owns the B-rep and frees it; `working` only borrows.
  ZvShieldedPointerVector<ZvGexaBrep> made;
  for (uint32_t i = 0; i < surfaces.size(); ++i) {
    ZvStdAutoPtr<ZvGexaBrep> brep;
    ZV_CHECK(SurfaceToBrep(stack(), surfaces[i], brep));
    ZV_CHECK(made.PushBack(brep.get()));
    working.push_back(brep.release());
    if (working.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvGexaSatCreator creator(satFile, tolerance, options);
  // The surfaces go in as an empty vector because each one is already in `working` as a one-face
  // B-rep; passing them as well would export them twice.
  const ZvStdVector<ZvGexaSurface*> noSurfaces;
  ZV_CHECK(ZvGexaExport(creator, fileName, points, curves, noSurfaces, trimmedSurfaces, working,
                        progress));
  // The in-memory file is written only after the whole export succeeded, so an earlier failure
  // returns before the target is touched.
  ZV_CHECK(ZvWriteSatFileReplacing(satFile, fileName, options, &logger));
  return ZV_OK;
}

ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            ZvProgressTrackerInterface* progress) {
  // Default export options carry no output stream, so the text goes to the named file through a
  // replacement.
  const ZvExportOptions options;
  const ZvStdVector<ZvGexaBrep*> noBreps;
  ZV_CHECK(ZvGexaSatWrite(fileName, tolerance, options, points, curves, surfaces,
                          trimmedSurfaces, noBreps, progress));
  return ZV_OK;
}

ZvResultCode WriteSatFileInternal(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces) {
  // A null name fails before any SAT file or creator is made.
  if (!fileName) ZV_FAIL_WITH(ZV_FAIL);
  const ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatFile satFile;
  const ZvExportOptions options;
  ZvGexaSatCreator creator(satFile, tolerance, options);
  ZV_CHECK(ZvGexaExport(creator, fileName, pointCount, points, curveCount, curves, surfaceCount,
                        surfaces));
  // No logger is given, so a failed write leaves only its trace line and writes no log file.
  ZV_CHECK(ZvWriteSatFileReplacing(satFile, fileName, options, nullptr));
  return ZV_OK;
}

extern "C" int16_t ZvGexaSatWrite(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces) {
  // ZV_OK becomes 0, and every other code becomes 1.
  return WriteSatFileInternal(fileName, tolerance, pointCount, points, curveCount, curves,
                              surfaceCount, surfaces) == ZV_OK
             ? 0
             : 1;
}
