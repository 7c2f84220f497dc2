// Call counts and injected call failures of the kernel stand-in's marked members (see
// qk/qkosCallHooks.h). The counts are process-wide and guarded: sewing and the general fuse
// may run in threads of OCCT but mark no member from them.
#include <map>
#include <mutex>
#include <string>

#include "QkosInternal.h"
#include "qk/qkosCallHooks.h"

namespace {

struct CallHooks {
  std::mutex lock;
  std::map<std::string, uint32_t> counts;
  std::string failing;
  uint32_t countdown = 0;
};

CallHooks& Hooks() {
  static CallHooks hooks;
  return hooks;
}

}  // namespace

uint32_t qkos_CallCount(const char* member) {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  const auto it = member ? h.counts.find(member) : h.counts.end();
  return it == h.counts.end() ? 0 : it->second;
}

void qkos_ClearCallCounts() {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  h.counts.clear();
  h.failing.clear();
  h.countdown = 0;
}

void qkos_FailCallAfter(const char* member, uint32_t n) {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  h.failing = member && n ? member : "";
  h.countdown = member ? n : 0;
}

bool qkos_MarkCall(const char* member) {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  try {
    ++h.counts[member];
  } catch (...) {
  }
  if (h.countdown == 0 || h.failing != member) return false;
  return --h.countdown == 0;
}
