// Stand-in for the kernel's operating-system layer.
#include "qk/qkos.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "QkosInternal.h"
#include "qk/qkosFailureTexts.h"

namespace {

constexpr size_t kTraceCapacity = 4096;

// Process-wide trace of every report; printing starts on only when the QKOS_TRACE environment
// variable begins with '1', read once when Trace() first builds the state.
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

// Returns the part after the last '/' or '\\', so "a/b\\c.cpp" gives "c.cpp"; a null path gives an
// empty string.
const char* BaseName(const char* path) {
  if (!path) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// The latest reports with a text made on this thread, numbered; a ring of kFailureTexts.
constexpr size_t kFailureTexts = 16;
struct FailureTexts {
  QkosTraceEntry entries[kFailureTexts];
  // Texts reported on this thread; text number n sits at (n - 1) % kFailureTexts.
  uint64_t count = 0;
};
thread_local FailureTexts t_failureTexts;

// Once 16 texts exist each new one overwrites the oldest: the 17th report (count 16) lands in slot
// 0. If copying the strings throws, the slot keeps code and line with empty file and text, and is
// still counted.
void NoteFailureText(int32_t code, const char* file, uint32_t line, const char* text) {
  FailureTexts& t = t_failureTexts;
  QkosTraceEntry& slot = t.entries[t.count % kFailureTexts];
  slot.code = code;
  slot.line = line;
  try {
    slot.file = BaseName(file);
    slot.text = text;
  } catch (...) {
    slot.file.clear();
    slot.text.clear();
  }
  ++t.count;
}

std::atomic<uint32_t> g_failCountdown{0};
std::mutex g_traceLock;

}  // namespace

void qkos_ErrorMessage(int32_t code, const char* file, uint32_t line, const char* text) {
  // Only non-empty texts enter this thread's ring; every report, with or without text, still goes
  // to the shared trace.
  if (text != nullptr && text[0] != '\0') NoteFailureText(code, file, line, text);
  TraceState& t = Trace();
  std::lock_guard<std::mutex> guard(g_traceLock);
  // Once the trace holds kTraceCapacity entries, each new report first drops the oldest.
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

uint64_t qkos_FailureTextNumber() { return t_failureTexts.count; }

std::vector<QkosTraceEntry> qkos_FailureTextsSince(uint64_t since) {
  const FailureTexts& t = t_failureTexts;
  std::vector<QkosTraceEntry> texts;
  if (since >= t.count) return texts;
  // With count 20 and since 2, more texts are newer than the ring holds, so first is 4 and texts 5
  // to 20 come back; texts 3 and 4 are lost.
  const uint64_t first = t.count - since > kFailureTexts ? t.count - kFailureTexts : since;
  try {
    // A throw partway through the copy yields an empty result rather than a partial one.
    for (uint64_t n = first; n < t.count; ++n) texts.push_back(t.entries[n % kFailureTexts]);
  } catch (...) {
    texts.clear();
  }
  return texts;
}

size_t qkos_FailureTextCapacity() { return kFailureTexts; }

// With n = 3, the third later call of qkos_InjectedFailureDue returns true; 0 disarms it.
void qkos_FailAllocationAfter(uint32_t n) { g_failCountdown = n; }
uint32_t qkos_AllocationFailurePending() { return g_failCountdown.load(); }

// Returns true when the injected failure is due now.
bool qkos_InjectedFailureDue() {
  // Each call takes one step off the countdown even with concurrent callers; a failed exchange
  // reloads n, and only the call that moves it from 1 to 0 reports the failure due.
  uint32_t n = g_failCountdown.load();
  while (n != 0) {
    if (g_failCountdown.compare_exchange_weak(n, n - 1)) return n == 1;
  }
  return false;
}

void qkos_WriteBuffer(const char* text) {
  DumpState& d = Dump();
  if (!text) return;
  // Text accumulates until qkos_ClearDumpOutput.
  d.text += text;
  if (d.print) std::fputs(text, stdout);
}

void qkos_WriteLong(const char* label, unsigned long value) {
  char buf[64];
  // Label "blocks" with value 7 is written as "blocks 7\n".
  std::snprintf(buf, sizeof buf, " %lu\n", value);
  qkos_WriteBuffer(label);
  qkos_WriteBuffer(buf);
}

const std::string& qkos_GetDumpOutput() { return Dump().text; }
void qkos_ClearDumpOutput() { Dump().text.clear(); }
void qkos_SetDumpPrinting(bool on) { Dump().print = on; }
