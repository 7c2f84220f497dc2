// Reading a SAT file into a ZvSatFile and writing it back, on the largest real file of the
// corpus and on a synthetic file of about 100 MB made at start-up.
//
// Counters: bytes_per_second (MB/s of SAT text read or written), peak_heap_MB (the most heap in
// use during one iteration above what was in use before it), peak_heap_x_file (that divided by
// the file size) and maxrss_MB (the process's peak resident size so far, for reference).
//
// Rates are per CPU second of the process (user and system), so that other work on a busy
// machine does not count; the Time column shows the wall-clock time as well.
//
// Environment: ZV_BENCH_SYNTHETIC_MB (default 100) sets the synthetic file's size; the file is
// kept in the build folder and made again when its size setting changes. ZV_BENCH_SKIP_CHECK=1
// skips the round-trip check of the synthetic file at start-up (for profiling).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZvBenchSupport.h"
#include "qk/qkos.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"

namespace {

struct Input {
  std::string name;
  std::string path;
  uint64_t size = 0;
};

std::string g_outputPath;

ZvResultCode ReadSat(const std::string& path, ZvSatFile& file) {
  ZvStdString name(path.c_str());
  ZvSatStandardASCIIInput input;
  ZvResultCode rc = input.Open(name);
  if (rc != ZV_OK) return rc;
  return file.Read(input, nullptr);
}

ZvResultCode WriteSat(const ZvSatFile& file, const std::string& path) {
  ZvStdString name(path.c_str());
  ZvSatStandardASCIIOutput output;
  ZvResultCode rc = output.Open(name);
  if (rc != ZV_OK) return rc;
  return file.Write(output);
}

void SetMemoryCounters(benchmark::State& state, size_t peak, uint64_t fileSize) {
  state.counters["peak_heap_MB"] = static_cast<double>(peak) / 1e6;
  state.counters["peak_heap_x_file"] = static_cast<double>(peak) / static_cast<double>(fileSize);
  state.counters["maxrss_MB"] = static_cast<double>(zvbench::MaxResidentBytes()) / 1e6;
}

void BM_ReadSat(benchmark::State& state, const Input& input) {
  size_t peak = 0;
  for (auto _ : state) {
    size_t before = zvbench::HeapInUse();
    zvbench::ResetHeapPeak();
    {
      ZvSatFile file;
      ZvResultCode rc = ReadSat(input.path, file);
      if (rc != ZV_OK) {
        state.SkipWithError(("reading failed with " + std::to_string(rc)).c_str());
        break;
      }
      size_t used = zvbench::HeapPeak() - before;
      if (used > peak) peak = used;
      state.PauseTiming();  // destroying the file is not timed as reading
    }
    qkos_ClearTrace();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size));
  SetMemoryCounters(state, peak, input.size);
}

void BM_WriteSat(benchmark::State& state, const Input& input) {
  ZvSatFile file;
  ZvResultCode rc = ReadSat(input.path, file);
  if (rc != ZV_OK) {
    state.SkipWithError(("reading failed with " + std::to_string(rc)).c_str());
    return;
  }
  size_t peak = 0;
  for (auto _ : state) {
    size_t before = zvbench::HeapInUse();
    zvbench::ResetHeapPeak();
    rc = WriteSat(file, g_outputPath);
    if (rc != ZV_OK) {
      state.SkipWithError(("writing failed with " + std::to_string(rc)).c_str());
      break;
    }
    size_t used = zvbench::HeapPeak() - before;
    if (used > peak) peak = used;
  }
  uint64_t written = zvbench::FileSize(g_outputPath);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * written));
  state.counters["written_MB"] = static_cast<double>(written) / 1e6;
  SetMemoryCounters(state, peak, input.size);
}

// The synthetic file read, written, read again and written again must give the same text the
// second time, and the same records (count and type words) as the first reading.
bool CheckRoundTrip(const Input& input) {
  ZvSatFile first;
  ZvResultCode rc = ReadSat(input.path, first);
  if (rc != ZV_OK) {
    std::fprintf(stderr, "round trip: reading %s failed with %d\n", input.path.c_str(), rc);
    return false;
  }
  std::string once = g_outputPath + ".1", twice = g_outputPath + ".2";
  ZvSatFile second;
  rc = WriteSat(first, once);
  if (rc == ZV_OK) rc = ReadSat(once, second);
  if (rc == ZV_OK) rc = WriteSat(second, twice);
  if (rc != ZV_OK) {
    std::fprintf(stderr, "round trip of %s failed with %d\n", input.name.c_str(), rc);
    return false;
  }
  bool same = first.GetNumberEntities() == second.GetNumberEntities();
  for (const ZvSatData::Entry *a = first.BeginData(), *b = second.BeginData();
       same && a != first.EndData(); ++a, ++b) {
    same = a->first == b->first &&
           std::string(a->second->GetTypeName()) == std::string(b->second->GetTypeName());
  }
  std::string textOnce, textTwice;
  same = same && zvbench::ReadWholeFile(once, textOnce) &&
         zvbench::ReadWholeFile(twice, textTwice) && textOnce == textTwice;
  std::printf("round trip of %s: %u records, %s\n", input.name.c_str(), first.GetNumberEntities(),
              same ? "same records and text" : "DIFFERENT");
  std::remove(once.c_str());
  std::remove(twice.c_str());
  qkos_ClearTrace();
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const std::string work = ZV_BENCH_WORK_DIR;
  g_outputPath = work + "/written.sat";
  std::vector<Input> inputs;

  const std::string huge = std::string(ZV_CORPUS_DIR) + "/vibraphone__cgma__huge.sat";
  if (zvbench::FileSize(huge) != 0) {
    inputs.push_back({"corpus_huge", huge, zvbench::FileSize(huge)});
  } else {
    std::printf("skipping the corpus benchmarks: %s is absent\n", huge.c_str());
  }

  uint64_t megabytes = 100;
  if (const char* env = std::getenv("ZV_BENCH_SYNTHETIC_MB"))
    megabytes = std::strtoull(env, nullptr, 10);
  if (megabytes == 0) megabytes = 100;
  const std::string synthetic = work + "/synthetic-" + std::to_string(megabytes) + "MB.sat";
  if (zvbench::FileSize(synthetic) == 0) {
    std::printf("writing the synthetic file %s\n", synthetic.c_str());
    if (!zvbench::WriteSyntheticSatFile(synthetic, megabytes * 1000000ull)) return 1;
  }
  Input synth{"synthetic", synthetic, zvbench::FileSize(synthetic)};
  std::printf("synthetic file: %.1f MB\n", static_cast<double>(synth.size) / 1e6);
  const char* skipCheck = std::getenv("ZV_BENCH_SKIP_CHECK");
  if (!(skipCheck && skipCheck[0] == '1') && !CheckRoundTrip(synth)) return 1;
  std::fflush(stdout);
  inputs.push_back(synth);

  for (const Input& input : inputs) {
    benchmark::RegisterBenchmark(("BM_ReadSat/" + input.name).c_str(), BM_ReadSat, input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_WriteSat/" + input.name).c_str(), BM_WriteSat, input)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_outputPath.c_str());
  return 0;
}
