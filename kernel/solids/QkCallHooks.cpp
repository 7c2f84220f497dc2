// Call counts and injected call failures of the kernel stand-in's marked members (see
// qk/qkosCallHooks.h). The counts are process-wide and guarded: sewing and the general fuse
// may run in threads of OCCT but mark no member from them.
#include <map>
#include <mutex>
#include <string>

#include "QkosInternal.h"
#include "qk/qkosCallHooks.h"

namespace {

// An armed member: the calls still to pass before the first failing one, and the failing calls.
struct Armed {
  uint32_t countdown = 0;
  uint32_t failures = 0;
};

struct CallHooks {
  std::mutex lock;
  std::map<std::string, uint32_t> counts;
  std::map<std::string, Armed> armed;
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
  h.armed.clear();
}

void qkos_FailCallAfter(const char* member, uint32_t n) { qkos_FailCallsAfter(member, n, 1); }

void qkos_FailCallsAfter(const char* member, uint32_t n, uint32_t count) {
  if (!member) return;
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  try {
    if (n == 0 || count == 0)
      h.armed.erase(member);
    else
      h.armed[member] = Armed{n, count};
  } catch (...) {
  }
}

bool qkos_MarkCall(const char* member) {
  CallHooks& h = Hooks();
  std::lock_guard<std::mutex> guard(h.lock);
  try {
    ++h.counts[member];
  } catch (...) {
  }
  const auto it = h.armed.find(member);
  if (it == h.armed.end()) return false;
  Armed& a = it->second;
  if (a.countdown > 1) {
    --a.countdown;
    return false;
  }
  if (--a.failures == 0) h.armed.erase(it);
  return true;
}
