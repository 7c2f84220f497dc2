// The SAT write chain: kernel objects through the kernel-to-Gexa adaptor into the SAT creator's
// in-memory file, which is written out only once it is complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#endif

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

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
#include "ZvSatStream.h"

namespace {

constexpr ZvResultCode kCouldNotMakeFaces = 2202;
constexpr ZvResultCode kExportedWithProblems = 2352;
constexpr ZvResultCode kCannotCreateFile = 2004;
constexpr double kDefaultTolerance = 1e-5;

#if defined(_WIN32)
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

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

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Moves `from` onto `to`, replacing it when it exists (Windows' rename refuses an existing
// target; the system call that replaces it is used there).
bool MoveOnto(const char* from, const char* to) {
#if defined(_WIN32)
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from, to) == 0;
#endif
}

ZvResultCode WriteTo(const ZvSatFile& file, ZvSatStandardASCIIOutput& output) {
  ZV_SAT_CHAIN_CHECK(file.Write(output));
  ZV_SAT_CHAIN_CHECK(output.Flush());
  return ZV_OK;
}

// Writes the whole text to the open file and closes it: false when any byte could not be
// written (a full disk, a file-size limit) or the close failed.
bool WriteAndClose(std::FILE* out, const std::string& text) {
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok = std::fflush(out) == 0 && ok;
#if !defined(_WIN32)
  ok = fsync(fileno(out)) == 0 && ok;
#endif
  ok = std::fclose(out) == 0 && ok;
  return ok;
}

// The text into the options' output stream when they carry one. Else the text is made in memory
// and written into a new file beside the target, which replaces the target only once every byte
// is on disk: a failed write leaves the target as it was and nothing beside it.
ZvResultCode WriteSatText(const ZvSatFile& file, const char* fileName,
                          const ZvExportOptions& options) {
  if (options.OpenOutput.IsDataPresent() && options.OpenOutput.Get() != nullptr) {
    ZvSatStandardASCIIOutput output;
    ZV_SAT_CHAIN_CHECK(output.Open(ZvStdString(fileName), options));
    ZV_SAT_CHAIN_CHECK(WriteTo(file, output));
    return ZV_OK;
  }
  std::ostringstream text;
  {
    ZvLowLevelAsciiStreamOutput sink(text);
    ZvExportOptions toMemory = options;
    toMemory.OpenOutput = static_cast<ZvLowLevelAsciiOutput*>(&sink);
    ZvSatStandardASCIIOutput output;
    ZV_SAT_CHAIN_CHECK(output.Open(ZvStdString(fileName), toMemory));
    ZV_SAT_CHAIN_CHECK(WriteTo(file, output));
  }
  if (!text) ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, ZV_OUT_OF_MEMORY);
  const std::string target(fileName);
  const size_t slash = target.find_last_of(kSeparators);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string pattern = FolderOf(target) + "/." + base + ".zvtmp-XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = mkstemp(temp.data());
  if (fd < 0) ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, kCannotCreateFile);
#if !defined(_WIN32)
  // The permissions a new file would get.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
#endif
  std::FILE* out = fdopen(fd, "w");
  if (out == nullptr) {
    close(fd);
    unlink(temp.data());
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, kCannotCreateFile);
  }
  if (!WriteAndClose(out, text.str()) || !MoveOnto(temp.data(), fileName)) {
    unlink(temp.data());
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, kCannotCreateFile);
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvRuvoSatWrite(const char* fileName, ZvAbstractMessageLogger& logger,
                            const ZvExportOptions& options, ZvHeaderInfo& header,
                            QkTA<QkVector3d>* points, QkTA<QkCurve*>* curves,
                            QkTA<QkSurface*>* surfaces, QkTA<QkBrep*>* trimmedSurfaceBreps,
                            QkTA<QkBrep*>* breps, QkTA<QkAssemblyInstance*>* instances,
                            ZvProgressTrackerInterface* progress) {
  (void)logger;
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
  ZvRuvoViaGexaExporter adaptor(creator, options, true);
  const ZvResultCode converted =
      ZvRuvoExport(adaptor, fileName, header, points, curves, nullptr, trimmedSurfaceBreps,
                   &wholeBreps, instances, progress);
  if (converted != ZV_OK && converted != kExportedWithProblems)
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, converted);

  ZV_SAT_CHAIN_CHECK(WriteSatText(satFile, fileName, options));
  if (converted == kExportedWithProblems)
    ZV_SOURCE_FAIL_WITH(kZvRuvoSatSource, kExportedWithProblems);
  return ZV_OK;
}
