// Writing Gexa objects to a SAT file through the SAT creator.
#include "ZvGexaSatWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "ZvGexaBrep.h"
#include "ZvGexaExporterInterface.h"
#include "ZvGexaSatCreator.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurfaceToBrep.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvShieldedPointerVector.h"

namespace {

constexpr ZvResultCode kCannotCreateFile = 2004;

// The characters that end a folder's name in a path.
#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

// The folder part of a path ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves the file `from` onto `to`, which it replaces when it exists (rename does that on POSIX;
// on Windows it refuses an existing target).
bool MoveOnto(const char* from, const char* to) {
#if defined(_WIN32)
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from, to) == 0;
#endif
}

// Writes the file's text to `output` and flushes it.
ZvResultCode WriteText(const ZvSatFile& file, ZvSatStandardASCIIOutput& output) {
  ZV_CHECK(file.Write(output));
  ZV_CHECK(output.Flush());
  return ZV_OK;
}

// The whole text into a new file beside the target, which then replaces the target: a failed
// write leaves the target as it was. An output stream in the options takes the text instead.
ZvResultCode WriteSatText(const ZvSatFile& file, const char* fileName,
                          const ZvExportOptions& options) {
  if (options.OpenOutput.IsDataPresent() && options.OpenOutput.Get() != nullptr) {
    ZvSatStandardASCIIOutput output;
    ZV_CHECK(output.Open(ZvStdString(fileName), options));
    ZV_CHECK(WriteText(file, output));
    return ZV_OK;
  }
  const std::string target(fileName);
  const size_t slash = target.find_last_of(kSeparators);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string pattern = FolderOf(target) + "/." + base + ".zvtmp-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());
  if (fd < 0) ZV_FAIL_WITH(kCannotCreateFile);
#if !defined(_WIN32)
  // The permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  close(fd);
  ZvResultCode rc = ZV_OK;
  {
    ZvSatStandardASCIIOutput output;
    rc = output.Open(ZvStdString(temp.data()));
    if (rc == ZV_OK) rc = WriteText(file, output);
  }
  if (rc == ZV_OK && !MoveOnto(temp.data(), fileName)) rc = kCannotCreateFile;
  if (rc != ZV_OK) {
    unlink(temp.data());
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance, const ZvExportOptions& options,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            const ZvStdVector<ZvGexaBrep*>& breps,
                            ZvProgressTrackerInterface* progress) {
  if (!fileName) ZV_FAIL_WITH(ZV_FAIL);
  ZvSatFile satFile;
  ZvMessageLogger logger(kZvGexaSatLogName, false);
  ZvGexaStack stack;
  // The caller's B-reps, then one one-face B-rep per surface, which this call owns.
  ZvStdVector<ZvGexaBrep*> working(breps);
  if (working.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvShieldedPointerVector<ZvGexaBrep> made;
  for (uint32_t i = 0; i < surfaces.size(); ++i) {
    ZvStdAutoPtr<ZvGexaBrep> brep;
    ZV_CHECK(SurfaceToBrep(stack(), surfaces[i], brep));
    ZV_CHECK(made.PushBack(brep.get()));
    working.push_back(brep.release());
    if (working.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  ZvGexaSatCreator creator(satFile, tolerance, options);
  const ZvStdVector<ZvGexaSurface*> noSurfaces;
  ZV_CHECK(ZvGexaExport(creator, fileName, points, curves, noSurfaces, trimmedSurfaces, working,
                        progress));
  ZV_CHECK(WriteSatText(satFile, fileName, options));
  return ZV_OK;
}

ZvResultCode ZvGexaSatWrite(const char* fileName, double tolerance,
                            const ZvStdVector<ZvGexaPoint*>& points,
                            const ZvStdVector<ZvGexaCurve*>& curves,
                            const ZvStdVector<ZvGexaSurface*>& surfaces,
                            const ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                            ZvProgressTrackerInterface* progress) {
  const ZvExportOptions options;
  const ZvStdVector<ZvGexaBrep*> noBreps;
  ZV_CHECK(ZvGexaSatWrite(fileName, tolerance, options, points, curves, surfaces,
                          trimmedSurfaces, noBreps, progress));
  return ZV_OK;
}

ZvResultCode WriteSatFileInternal(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces) {
  if (!fileName) ZV_FAIL_WITH(ZV_FAIL);
  const ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvSatFile satFile;
  const ZvExportOptions options;
  ZvGexaSatCreator creator(satFile, tolerance, options);
  ZV_CHECK(ZvGexaExport(creator, fileName, pointCount, points, curveCount, curves, surfaceCount,
                        surfaces));
  ZV_CHECK(WriteSatText(satFile, fileName, options));
  return ZV_OK;
}

extern "C" int16_t ZvGexaSatWrite(const char* fileName, double tolerance, int32_t pointCount,
                                  point* points, int32_t curveCount, curve** curves,
                                  int32_t surfaceCount, surface** surfaces) {
  return WriteSatFileInternal(fileName, tolerance, pointCount, points, curveCount, curves,
                              surfaceCount, surfaces) == ZV_OK
             ? 0
             : 1;
}
