// The one entry through which fuzzing and the regression replay drive the host's import: the
// bytes are written to "fuzz.sat" in a scratch folder of the process's own (the current folder
// while the import runs, so the import's log lands there too) and read through
// CImportData::ImportFile as the host reads it, in a fresh kernel context with the host's
// progress object over a double. Every output is then freed as the host frees it: the first
// `brepCount` B-reps, the instances, the curves, the surfaces and the layer names.
//
// Rejected input is fine (a result code and a log). What must never happen: a crash, a hang, a
// leak, a sanitizer report, a process exit, a success with a B-rep missing from the outputs, or
// kernel memory left in the context's pool once the outputs are freed (reported as kBroken; the
// fuzz target aborts on it).
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkMemPool.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"
#include "CDecimalTrackerInterface.h"
#include "CImportData.h"

namespace zvimportfuzz {

enum class Outcome {
  kRejected,  // the import ended with a result code
  kImported,  // imported, every output freed
  kBroken,    // one of the faults above
};

struct Result {
  Outcome outcome = Outcome::kRejected;
  int32_t code = 1000;  // ImportFile's result
  std::string reason;   // for kBroken
  uint32_t brepCount = 0;
};

// The scratch folder of this process, made once ("" when it cannot be made), and removed with
// what lies in it when the process ends.
inline const std::string& ScratchFolder() {
  struct Folder {
    std::string path;
    Folder() {
      const char* root = std::getenv("TMPDIR");
      std::string pattern = std::string(root && *root ? root : "/tmp") + "/zvimportfuzz.XXXXXX";
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder;
  return folder.path;
}

// Runs one import of `data`; `request` sets the import's options (the host's defaults when
// left alone).
inline Result Run(const uint8_t* data, size_t size, CImportData request = CImportData()) {
  Result result;
  const std::string& folder = ScratchFolder();
  if (folder.empty()) {
    result.outcome = Outcome::kBroken;
    result.reason = "no scratch folder";
    return result;
  }
  const std::string path = folder + "/fuzz.sat";
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written) {
      result.outcome = Outcome::kBroken;
      result.reason = "the input cannot be written to " + path;
      return result;
    }
  }
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0) {
    result.outcome = Outcome::kBroken;
    result.reason = "cannot enter " + folder;
    return result;
  }
  {
    QkContext context;
    const uint32_t startInUse = context.GetMemPool()->GetMemoryInUse();
    double progress = 0.0;
    CDecimalTrackerInterface tracker(0.0, 100.0, progress);
    QkTA<QkVector3d> points;
    QkTA<QkCurve*> curves;
    QkTA<QkSurface*> surfaces;
    QkTA<QkBrep*> breps;
    QkTA<QkPolyBrep*> polyBreps;
    QkTA<QkAssemblyInstance*> instances;
    QkTA<char*> layerNames;
    uint32_t brepCount = 0;
    double scale = 0.0;
    result.code = request.ImportFile(context, path.c_str(), tracker, &points, &curves, &surfaces,
                                     breps, polyBreps, brepCount, instances, scale, &layerNames,
                                     0);
    result.brepCount = brepCount;
    if (result.code == 1000) {
      result.outcome = Outcome::kImported;
      if (brepCount > breps.GetSize()) {
        result.outcome = Outcome::kBroken;
        result.reason = "brepCount " + std::to_string(brepCount) + " past the " +
                        std::to_string(breps.GetSize()) + " B-reps handed over";
        brepCount = breps.GetSize();
      }
      for (uint32_t i = 0; i < brepCount; ++i) {
        if (breps[i] == nullptr && result.outcome != Outcome::kBroken) {
          result.outcome = Outcome::kBroken;
          result.reason = "B-rep " + std::to_string(i) + " is null";
        }
      }
    } else if (breps.GetSize() != 0 || brepCount != 0) {
      result.outcome = Outcome::kBroken;
      result.reason = "the failed import left B-reps in the outputs";
      brepCount = 0;  // whatever is there is not ours to free
    }
    for (uint32_t i = 0; i < brepCount; ++i) delete breps[i];
    for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    for (uint32_t i = 0; i < layerNames.GetSize(); ++i)
      if (layerNames[i]) qkos_Free(layerNames[i], context.GetMemPool());
    const uint32_t inUse = context.GetMemPool()->GetMemoryInUse();
    if (inUse != startInUse && result.outcome != Outcome::kBroken) {
      result.outcome = Outcome::kBroken;
      result.reason = "the context's pool holds " + std::to_string(inUse - startInUse) +
                      " bytes more once the outputs are freed (result " +
                      std::to_string(result.code) + ")";
    }
  }
  if (chdir(previous) != 0 && result.outcome != Outcome::kBroken) {
    result.outcome = Outcome::kBroken;
    result.reason = "cannot return to the previous folder";
  }
  qkos_ClearTrace();
  return result;
}

}  // namespace zvimportfuzz
