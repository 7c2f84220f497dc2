// The allocation failures the trimming layer's failure sweeps inject in turn: the kernel's pool,
// the translator's pool and the NURBS library's stacks, each with its counter and its test of
// whether the n-th allocation was reached.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ZvTestHooks.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/qkos.h"

namespace zvtrimfailure {

struct Injection {
  const char* name;
  std::function<uint64_t()> count;
  std::function<void(uint32_t)> inject;
  std::function<bool(uint32_t, uint64_t)> reached;
};

inline const std::vector<Injection>& Injections() {
  static const std::vector<Injection> injections = {
      {"kernel", [] { return uint64_t(0); }, [](uint32_t n) { qkos_FailAllocationAfter(n); },
       [](uint32_t, uint64_t) { return qkos_AllocationFailurePending() == 0; }},
      {"translator", [] { return ZvAllocationCount(); },
       [](uint32_t n) { ZvFailAllocationAfter(n); },
       [](uint32_t n, uint64_t start) { return ZvAllocationCount() - start >= n - 1; }},
      {"NURBS stacks", [] { return static_cast<uint64_t>(S_allocs()); },
       [](uint32_t n) { S_failnt(static_cast<int64_t>(n)); },
       [](uint32_t n, uint64_t start) { return static_cast<uint64_t>(S_allocs()) - start >= n; }},
  };
  return injections;
}

}  // namespace zvtrimfailure
