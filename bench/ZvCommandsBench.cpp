// What the driver's time limit on OCCT's part of the B-rep checks costs: the commands that check
// B-reps (export --check, ruvo trim, ruvo convert, ksolid, import), each run in this process
// through its row of the driver's command table as zvsat runs it, on the largest corpus file,
// Door_Lock and the main job's file. Each iteration runs the command once under the driver's
// limit (ZvsatOcctTimeLimit) and once without a limit, alternating which goes first, and times
// each by the wall clock: with the limit, OCCT's part may run in other processes.
//
// The program pins itself to the first core of the set it was started on (`taskset -c N`
// chooses it), and every process it starts inherits that. A command's standard output and error
// go to /dev/null, except in the first iteration, where each mode's go to files in the scratch
// folder (build-bench/commands/, or build/bench/commands/ in the main tree), which is the
// command's working folder too (the logs of import and convert, export's OUT.sat).
//
// Counters: limited_s and unlimited_s (the mean wall time of one run with and without the limit),
// ratio (their quotient: the total time with the limit over the total without), status (the
// command's exit status) and timeouts (the lines of the limited run's output that name the limit:
// OCCT did not finish within it). The reported time is the limited run's. A benchmark fails when
// the two modes exit differently or print differently outside the lines that name the limit.
// Files absent from the corpus are skipped with a message.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvBenchSupport.h"
#include "ZvsatCommand.h"

namespace {

// The scratch folder, the commands' working folder.
std::string g_work;

// One benchmark: a command of the driver's table with its command line.
struct Case {
  std::string name;  // command/file
  ZvsatCommand row;
  ZvsatArgs args;
  int iterations;
};

// The process's standard output and error sent to files (or /dev/null) and its working folder
// changed for the life of the object; both restored after everything written is flushed.
class Redirection {
 public:
  Redirection(const std::string& out, const std::string& err) {
    Flush();
    m_here = open(".", O_RDONLY | O_DIRECTORY);
    m_saved[0] = dup(STDOUT_FILENO);
    m_saved[1] = dup(STDERR_FILENO);
    Send(out, STDOUT_FILENO);
    Send(err, STDERR_FILENO);
    m_ok = m_here >= 0 && m_saved[0] >= 0 && m_saved[1] >= 0 && chdir(g_work.c_str()) == 0;
  }
  ~Redirection() {
    Flush();
    if (m_here >= 0 && fchdir(m_here) != 0) std::perror("zv_bench_commands: fchdir");
    for (int i = 0; i < 2; ++i) {
      if (m_saved[i] < 0) continue;
      dup2(m_saved[i], i == 0 ? STDOUT_FILENO : STDERR_FILENO);
      close(m_saved[i]);
    }
    if (m_here >= 0) close(m_here);
  }
  Redirection(const Redirection&) = delete;
  Redirection& operator=(const Redirection&) = delete;
  bool Ok() const { return m_ok; }

  static void Flush() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
  }

 private:
  void Send(const std::string& path, int fd) {
    const int to = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (to < 0 || dup2(to, fd) < 0) m_ok = false;
    if (to >= 0) close(to);
  }

  int m_here = -1;
  int m_saved[2] = {-1, -1};
  bool m_ok = true;
};

struct Outcome {
  int status = 0;
  double seconds = 0;
};

// Runs the case's command once as the driver does (its row's check, then its run), with or
// without the driver's limit, its output into `out` and `err`.
Outcome RunOnce(const Case& c, bool limited, const std::string& out, const std::string& err) {
  static const qkcheck::OcctTimeLimit kNone;
  // The heap that earlier runs freed goes back to the system first, so that the run starts about
  // as small as the driver's process does: the check process the limit starts is a copy of this
  // process, at a cost that grows with its resident size.
  malloc_trim(0);
  qkcheck::SetOcctTimeLimit(limited ? ZvsatOcctTimeLimit() : kNone);
  Outcome outcome;
  using Clock = std::chrono::steady_clock;
  Redirection redirection(out, err);
  if (!redirection.Ok()) {
    outcome.status = -1;
    return outcome;
  }
  const Clock::time_point start = Clock::now();
  outcome.status = c.row.check && !c.row.check(c.args) ? 2 : c.row.run(c.args);
  Redirection::Flush();
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return outcome;
}

// A line that names the limit: OCCT's part did not finish within it.
bool NamesLimit(const std::string& line) {
  return line.find("did not finish within") != std::string::npos;
}

// The lines of a file other than those that name the limit, and how many did.
std::vector<std::string> Lines(const std::string& path, int& namingLimit) {
  std::string text;
  std::vector<std::string> lines;
  if (!zvbench::ReadWholeFile(path, text)) return lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (NamesLimit(line))
      ++namingLimit;
    else
      lines.push_back(std::move(line));
    from = end + 1;
  }
  return lines;
}

// Compares what the limited and the unlimited run printed on one stream (their files); returns
// what differs first, or "" when they agree. `timeouts` counts the limited run's lines that name
// the limit.
std::string Compare(const std::string& limited, const std::string& unlimited, int& timeouts) {
  int ignored = 0;
  const std::vector<std::string> a = Lines(limited, timeouts);
  const std::vector<std::string> b = Lines(unlimited, ignored);
  for (size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string x = i < a.size() ? a[i] : "(end)";
    const std::string y = i < b.size() ? b[i] : "(end)";
    if (x != y)
      return "the two modes print differently (" + limited + " and " + unlimited +
             "), first at line " + std::to_string(i + 1) + ": '" +
             x.substr(0, 120) + "' with the limit, '" + y.substr(0, 120) + "' without";
  }
  return "";
}

void BM_Command(benchmark::State& state, const Case* c) {
  if (!qkcheck::SetOcctTimeLimit(ZvsatOcctTimeLimit())) {
    state.SkipWithError("this build cannot bound OCCT's check (no OCCT or no child processes)");
    return;
  }
  std::string base = c->name;  // command.file
  for (char& ch : base)
    if (ch == '/') ch = '.';
  const std::string stem = g_work + "/" + base;
  double limitedTotal = 0, unlimitedTotal = 0;
  int status = 0, iteration = 0;
  std::string error;
  for (auto _ : state) {
    const bool first = iteration == 0;
    Outcome limited, unlimited;
    for (int k = 0; k < 2; ++k) {
      const bool withLimit = (k == 0) == (iteration % 2 == 0);
      const std::string mode = withLimit ? ".limited" : ".unlimited";
      const Outcome o = RunOnce(*c, withLimit, first ? stem + mode + ".out" : "/dev/null",
                                first ? stem + mode + ".err" : "/dev/null");
      (withLimit ? limited : unlimited) = o;
    }
    limitedTotal += limited.seconds;
    unlimitedTotal += unlimited.seconds;
    if (first) status = limited.status;
    if (limited.status < 0 || unlimited.status < 0)
      error = "cannot redirect the output or enter the scratch folder " + g_work;
    else if (error.empty() && limited.status != unlimited.status)
      error = "exit status " + std::to_string(limited.status) + " with the limit, " +
              std::to_string(unlimited.status) + " without (iteration " +
              std::to_string(iteration + 1) + ")";
    state.SetIterationTime(limited.seconds);
    ++iteration;
  }
  int timeouts = 0;
  for (const char* stream : {".out", ".err"}) {
    const std::string found =
        Compare(stem + ".limited" + stream, stem + ".unlimited" + stream, timeouts);
    if (error.empty()) error = found;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["limited_s"] = limitedTotal / n;
  state.counters["unlimited_s"] = unlimitedTotal / n;
  state.counters["ratio"] = unlimitedTotal > 0 ? limitedTotal / unlimitedTotal : 0.0;
  state.counters["status"] = status;
  state.counters["timeouts"] = timeouts;
  if (!error.empty()) state.SkipWithError(error.c_str());
}

// Pins the process to the first CPU of the set it inherited; returns that CPU, or -1.
int PinToFirstCpu() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &set)) continue;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0 ? cpu : -1;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int cpu = PinToFirstCpu();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (cpu < 0) {
    std::perror("zv_bench_commands: cannot pin the process to one core");
    return 1;
  }
  benchmark::AddCustomContext("core", std::to_string(cpu));

  g_work = std::string(ZV_BENCH_WORK_DIR) + "/commands";
  mkdir(g_work.c_str(), 0755);
  const struct {
    const char* name;
    std::string path;
    int iterations;
  } files[] = {
      {"huge", std::string(ZV_CORPUS_DIR) + "/vibraphone__cgma__huge.sat", 2},
      {"Door_Lock",
       std::string(ZV_CORPUS_DIR) + "/calculix__Cubit-CalculiX__Door_Lock_Assembly.sat", 2},
      {"geom", std::string(ZV_TEST_DATA_DIR) + "/entry/svalinn__DAGMC__geom.sat", 10},
  };
  const struct {
    const char* name;
    ZvsatCommand (*row)();
    const char* before;  // a word before the file (a subcommand), or null
    const char* option;  // an option, or null
    bool out;            // a second file: OUT.sat in the scratch folder
  } commands[] = {
      {"export_check", ZvsatExportCommand, nullptr, "--check", true},
      {"ruvo_trim", ZvsatRuvoTrimCommands, "trim", nullptr, false},
      {"ruvo_convert", ZvsatRuvoTrimCommands, "convert", nullptr, false},
      {"ksolid", ZvsatKsolidCommand, nullptr, nullptr, false},
      {"import", ZvsatImportCommand, nullptr, nullptr, false},
  };
  static std::vector<Case> cases;
  cases.reserve(std::size(files) * std::size(commands));
  for (const auto& f : files) {
    if (zvbench::FileSize(f.path) == 0) {
      std::printf("skipping %s: %s is absent\n", f.name, f.path.c_str());
      continue;
    }
    for (const auto& c : commands) {
      Case one{std::string(c.name) + "/" + f.name, c.row(), {}, f.iterations};
      if (c.before) one.args.files.emplace_back(c.before);
      one.args.files.push_back(f.path);
      if (c.out) one.args.files.push_back(g_work + "/" + f.name + ".out.sat");
      if (c.option) one.args.options.emplace_back(c.option, "");
      cases.push_back(std::move(one));
    }
  }
  std::fflush(stdout);
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(c.name.c_str(), BM_Command, &c)
        ->Iterations(c.iterations)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
