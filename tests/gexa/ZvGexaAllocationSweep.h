// Allocation failures swept one by one: a step is run with the n-th allocation of each kind
// failing (the translator's pool, its heap blocks, NURBS work stacks, attributes), n = 1, 2 ...
// until it succeeds.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ZvGexaTestSupport.h"

namespace zvgexatest {

struct Injector {
  const char* name;
  std::function<void(uint32_t)> failAfter;
};

inline const std::vector<Injector>& Injectors() {
  static const std::vector<Injector> injectors = {
      {"pool", qkos_FailAllocationAfter},
      {"heap", ZvFailAllocationAfter},
      {"stack", [](uint32_t n) { S_failnt(n); }},
      {"attribute", ZvGexaFailAttributeAllocationAfter},
  };
  return injectors;
}

// Runs `step` with the n-th allocation of each kind failing, n = 1, 2, ... until it succeeds:
// every failing run must answer 1002; `check` looks at the successful one.
inline void Sweep(const std::function<ZvResultCode()>& step, const std::function<void()>& check) {
  for (const Injector& injector : Injectors()) {
    for (uint32_t n = 1;; ++n) {
      injector.failAfter(n);
      ZvResultCode rc = step();
      zvgexatest::StopInjecting();
      if (rc == ZV_OK) {
        check();
        break;
      }
      ASSERT_EQ(rc, ZV_OUT_OF_MEMORY) << injector.name << " allocation " << n;
      ASSERT_LT(n, 10000u) << injector.name;
    }
  }
}

}  // namespace zvgexatest
