// The import entry's speed on real files: each file of the corpus below read through
// CImportData::ImportFile as the host reads it (no unit conversion, a fresh kernel context per
// import, the log in the benchmark's own folder), beside Open CASCADE's own STEP reader on the
// same bodies: the B-reps of the file's last import, bridged to OCCT shapes by the kernel
// stand-in's bridge and written as one STEP file through OCCT, read back by STEPControl_Reader
// and transferred to shapes.
//
// Counters: faces_per_second (faces that arrive, over every B-rep, per CPU second of the
// process), faces, breps, peak_heap_MB (the most heap in use during one iteration above what
// was in use before it) and maxrss_MB (the process's peak resident size so far).
//
// The largest file (vibraphone__cgma__huge.sat) and the assembly of tolerant B-spline faces
// (calculix__Cubit-CalculiX__Door_Lock_Assembly.sat) are imported once per run; the others as often as
// Google Benchmark asks. OCCT's reader is timed on the bodies of the file's import in the same
// run (imported once more, untimed, when a filter left the import out). Files absent from the corpus are skipped with a message. The STEP side
// is built only when OCCT's data-exchange toolkits are installed (libocct-data-exchange-dev).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "ZvBenchSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

#if ZV_BENCH_WITH_STEP
#include <BRep_Builder.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <STEPControl_Reader.hxx>
#include <STEPControl_Writer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>

#include "OcctBrep.h"
#endif

namespace {

struct Input {
  std::string name;  // the benchmark's name for it
  std::string path;
  bool once = false;  // imported once per run (the largest file)
  std::string step;   // the STEP file of its bodies, once written
  uint64_t stepFaces = 0;
};

// The outputs of one import, in a kernel context of its own; the caller's share is deleted.
struct Imported {
  std::unique_ptr<QkContext> context = std::make_unique<QkContext>();
  QkTA<QkVector3d> points;
  QkTA<QkCurve*> curves;
  QkTA<QkSurface*> surfaces;
  QkTA<QkBrep*> breps;
  QkTA<QkPolyBrep*> polyBreps;
  uint32_t brepCount = 0;
  QkTA<QkAssemblyInstance*> instances;
  QkTA<char*> layerNames;
  double scale = 0.0;
  int32_t code = 0;

  Imported() = default;
  Imported(const Imported&) = delete;
  Imported& operator=(const Imported&) = delete;
  ~Imported() {
    for (uint32_t i = 0; i < brepCount && i < breps.GetSize(); ++i) delete breps[i];
    for (uint32_t i = 0; i < instances.GetSize(); ++i) delete instances[i];
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < surfaces.GetSize(); ++i) delete surfaces[i];
    for (uint32_t i = 0; i < layerNames.GetSize(); ++i)
      if (layerNames[i]) qkos_Free(layerNames[i], context->GetMemPool());
  }

  uint64_t Faces() const {
    uint64_t faces = 0;
    for (uint32_t i = 0; i < breps.GetSize(); ++i) {
      QkTA<QkFace*> list;
      breps[i]->GetFaces(list);
      faces += list.GetSize();
    }
    return faces;
  }
};

std::string g_work;  // the folder the imports run in (their log lands there)

// One import of the file in the work folder (the current folder restored after).
std::unique_ptr<Imported> Import(const std::string& path) {
  std::unique_ptr<Imported> out(new Imported);
  char here[4096];
  const bool back = getcwd(here, sizeof here) != nullptr;
  if (chdir(g_work.c_str()) != 0) {
    out->code = -1;
    return out;
  }
  CImportData request;
  double progress = 0.0;
  CDecimalTrackerInterface tracker(0.0, 100.0, progress);
  out->code = request.ImportFile(*out->context, path.c_str(), tracker, &out->points, &out->curves,
                                 &out->surfaces, out->breps, out->polyBreps, out->brepCount,
                                 out->instances, out->scale, &out->layerNames, 0);
  if (back && chdir(here) != 0) std::perror("chdir");
  return out;
}

void SetMemoryCounters(benchmark::State& state, size_t peak) {
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["maxrss_MB"] = static_cast<double>(zvbench::MaxResidentBytes()) / 1e6;
}

#if ZV_BENCH_WITH_STEP
// The bodies of an import as one STEP file written by OCCT; its face count. False with a message.
bool WriteStep(const Imported& imported, const std::string& path, uint64_t& faces) {
  try {
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (uint32_t i = 0; i < imported.breps.GetSize(); ++i) {
      TopoDS_Shape shape;
      qkocct::BrepMaps maps;
      std::string why;
      if (qkocct::BridgeBrep(*imported.breps[i], shape, maps, why) != 1000) {
        std::fprintf(stderr, "B-rep %u cannot be bridged: %s\n", i, why.c_str());
        return false;
      }
      builder.Add(all, shape);
    }
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(all, TopAbs_FACE, map);
    faces = static_cast<uint64_t>(map.Extent());
    STEPControl_Writer writer;
    if (writer.Transfer(all, STEPControl_AsIs) != IFSelect_RetDone ||
        writer.Write(path.c_str()) != IFSelect_RetDone) {
      std::fprintf(stderr, "OCCT cannot write %s\n", path.c_str());
      return false;
    }
    return true;
  } catch (const Standard_Failure& failure) {
    std::fprintf(stderr, "OCCT failed writing %s: %s\n", path.c_str(),
                 failure.GetMessageString());
    return false;
  }
}
#endif

void BM_ImportFile(benchmark::State& state, Input* input) {
  uint64_t faces = 0, breps = 0;
  size_t peak = 0;
  std::unique_ptr<Imported> last;
  for (auto _ : state) {
    last.reset();
    zvbench::ResetHeapPeak();
    const size_t before = zvbench::HeapInUse();
    last = Import(input->path);
    peak = std::max(peak, zvbench::HeapPeak() - before);
    if (last->code != 1000) {
      state.SkipWithError(("ImportFile gave " + std::to_string(last->code)).c_str());
      return;
    }
    breps = last->breps.GetSize();
    faces = last->Faces();
    state.counters["faces_per_second"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
  }
  state.counters["faces"] = static_cast<double>(faces);
  state.counters["breps"] = static_cast<double>(breps);
  SetMemoryCounters(state, peak);
#if ZV_BENCH_WITH_STEP
  // The same bodies for OCCT's reader (not timed).
  const std::string step = g_work + "/" + input->name + ".step";
  if (last && WriteStep(*last, step, input->stepFaces)) input->step = step;
#endif
}

#if ZV_BENCH_WITH_STEP
void BM_OcctStepRead(benchmark::State& state, Input* input) {
  if (input->step.empty()) {
    // Its import has not run in this process: once more, untimed.
    const std::unique_ptr<Imported> imported = Import(input->path);
    const std::string step = g_work + "/" + input->name + ".step";
    if (imported->code == 1000 && WriteStep(*imported, step, input->stepFaces)) input->step = step;
  }
  if (input->step.empty()) {
    state.SkipWithError("no STEP file of the bodies (their import or the STEP writer failed)");
    return;
  }
  uint64_t faces = 0;
  size_t peak = 0;
  for (auto _ : state) {
    zvbench::ResetHeapPeak();
    const size_t before = zvbench::HeapInUse();
    try {
      STEPControl_Reader reader;
      if (reader.ReadFile(input->step.c_str()) != IFSelect_RetDone) {
        state.SkipWithError("OCCT cannot read the STEP file");
        return;
      }
      reader.TransferRoots();
      const TopoDS_Shape shape = reader.OneShape();
      TopTools_IndexedMapOfShape map;
      TopExp::MapShapes(shape, TopAbs_FACE, map);
      faces = static_cast<uint64_t>(map.Extent());
    } catch (const Standard_Failure& failure) {
      state.SkipWithError(failure.GetMessageString());
      return;
    }
    peak = std::max(peak, zvbench::HeapPeak() - before);
    state.counters["faces_per_second"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
  }
  if (faces != input->stepFaces)
    std::fprintf(stderr, "%s: OCCT read %llu faces of the %llu written\n", input->name.c_str(),
                 static_cast<unsigned long long>(faces),
                 static_cast<unsigned long long>(input->stepFaces));
  state.counters["faces"] = static_cast<double>(faces);
  SetMemoryCounters(state, peak);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  g_work = std::string(ZV_BENCH_WORK_DIR) + "/import";
  mkdir(g_work.c_str(), 0755);
  static std::vector<Input> inputs;
  const struct {
    const char* name;
    const char* file;
    bool once;
  } files[] = {
      {"huge", "vibraphone__cgma__huge.sat", true},
      {"door_lock", "calculix__Cubit-CalculiX__Door_Lock_Assembly.sat", true},
      {"pyne_test_1", "pyne__pyne__test_1.sat", false},
      {"moab_dum", "vijaysm__MOAB2__dum.sat", false},
      {"cgma_s5", "vibraphone__cgma__s5.sat", false},
      {"dagmc_geom", "svalinn__DAGMC__geom.sat", false},
      {"dagmc_cubes", "svalinn__DAGMC__cubes.sat", false},
  };
  for (const auto& f : files) {
    const std::string path = std::string(ZV_CORPUS_DIR) + "/" + f.file;
    if (zvbench::FileSize(path) == 0) {
      std::printf("skipping %s: %s is absent\n", f.name, path.c_str());
      continue;
    }
    inputs.push_back({f.name, path, f.once, "", 0});
  }
  std::fflush(stdout);
  // Imports first, so that each file's STEP copy exists when OCCT's reader is timed.
  for (Input& input : inputs) {
    auto* b = benchmark::RegisterBenchmark(("BM_ImportFile/" + input.name).c_str(), BM_ImportFile,
                                           &input);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    if (input.once) b->Iterations(1);
  }
#if ZV_BENCH_WITH_STEP
  for (Input& input : inputs) {
    auto* b = benchmark::RegisterBenchmark(("BM_OcctStepRead/" + input.name).c_str(),
                                           BM_OcctStepRead, &input);
    b->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  }
#endif
#if ZV_BENCH_WITH_STEP
  // OCCT's translators report every transfer on the standard output: not here.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
#endif
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
