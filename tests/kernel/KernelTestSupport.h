// Helpers of the kernel tests: reading the failure trace.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/qkos.h"

struct TraceExpect {
  int32_t code;
  const char* file;  // base name
  const char* text;  // "" for none
};

inline std::string DescribeTrace() {
  std::string s;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    s += std::to_string(e.code) + " " + e.file + ":" + std::to_string(e.line) + " \"" + e.text +
         "\"\n";
  return s.empty() ? std::string("(empty trace)") : s;
}

// The trace holds exactly the given entries (codes, file base names, texts), then is cleared.
inline void ExpectTrace(const std::vector<TraceExpect>& expected) {
  const std::vector<QkosTraceEntry>& t = qkos_GetTrace();
  EXPECT_EQ(t.size(), expected.size()) << DescribeTrace();
  for (size_t i = 0; i < t.size() && i < expected.size(); ++i) {
    EXPECT_EQ(t[i].code, expected[i].code) << DescribeTrace();
    EXPECT_EQ(t[i].file, expected[i].file) << DescribeTrace();
    EXPECT_EQ(t[i].text, expected[i].text) << DescribeTrace();
  }
  qkos_ClearTrace();
}

inline void ExpectNoTrace() { ExpectTrace({}); }

// Clears the trace and the dump output before each test and switches fault injection off
// after it.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qkos_ClearTrace();
    qkos_ClearDumpOutput();
    qkos_FailAllocationAfter(0);
  }
  void TearDown() override { qkos_FailAllocationAfter(0); }
};
