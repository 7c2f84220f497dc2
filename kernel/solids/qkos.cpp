// Stand-in for the kernel's operating-system layer.
#include "qk/qkos.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "QkosInternal.h"

namespace {

constexpr size_t kTraceCapacity = 4096;

struct TraceState {
  std::vector<QkosTraceEntry> entries;
  bool print = false;
  TraceState() {
    const char* env = std::getenv("QKOS_TRACE");
    print = env && env[0] == '1';
  }
};

TraceState& Trace() {
  static TraceState state;
  return state;
}

struct DumpState {
  std::string text;
  bool print = false;
};

DumpState& Dump() {
  static DumpState state;
  return state;
}

std::atomic<uint32_t> g_failCountdown{0};
std::mutex g_traceLock;

const char* BaseName(const char* path) {
  if (!path) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

}  // namespace

void qkos_ErrorMessage(int32_t code, const char* file, uint32_t line, const char* text) {
  TraceState& t = Trace();
  std::lock_guard<std::mutex> guard(g_traceLock);
  if (t.entries.size() >= kTraceCapacity) t.entries.erase(t.entries.begin());
  try {
    t.entries.push_back(QkosTraceEntry{code, BaseName(file), line, text ? text : ""});
  } catch (...) {
    // No memory for the entry: the report is printed (when asked) but not kept.
  }
  if (t.print)
    std::fprintf(stderr, "qkos: %d %s:%u%s%s\n", static_cast<int>(code), BaseName(file),
                 static_cast<unsigned>(line), text ? " " : "", text ? text : "");
}

const std::vector<QkosTraceEntry>& qkos_GetTrace() { return Trace().entries; }
void qkos_ClearTrace() {
  std::lock_guard<std::mutex> guard(g_traceLock);
  Trace().entries.clear();
}
size_t qkos_TraceCapacity() { return kTraceCapacity; }
void qkos_SetTracePrinting(bool on) { Trace().print = on; }

void qkos_FailAllocationAfter(uint32_t n) { g_failCountdown = n; }
uint32_t qkos_AllocationFailurePending() { return g_failCountdown.load(); }

// Returns true when the injected failure is due now.
bool qkos_InjectedFailureDue() {
  uint32_t n = g_failCountdown.load();
  while (n != 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1)) return n == 1;
  }
  return false;
}

void qkos_WriteBuffer(const char* text) {
  DumpState& d = Dump();
  if (!text) return;
  d.text += text;
  if (d.print) std::fputs(text, stdout);
}

void qkos_WriteLong(const char* label, unsigned long value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " %lu\n", value);
  qkos_WriteBuffer(label);
  qkos_WriteBuffer(buf);
}

const std::string& qkos_GetDumpOutput() { return Dump().text; }
void qkos_ClearDumpOutput() { Dump().text.clear(); }
void qkos_SetDumpPrinting(bool on) { Dump().print = on; }
