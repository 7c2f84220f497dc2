// Helpers of the kernel tests: reading the failure trace, comparing vectors, listing arrays.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/qkos.h"

constexpr double kPi = 3.141592653589793;

inline void ExpectVec(const QkVector3d& v, double x, double y, double z) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
  EXPECT_DOUBLE_EQ(v.z, z);
}
inline void ExpectVec(const QkVector2d& v, double x, double y) {
  EXPECT_DOUBLE_EQ(v.x, x);
  EXPECT_DOUBLE_EQ(v.y, y);
}

// The elements of a kernel array, in order.
template <class Array>
auto Elements(const Array& a) {
  std::vector<decltype(a.GetAt(0))> v;
  for (uint32_t i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAt(i));
  return v;
}

// Makes `source` hold 20 zero elements with allocation failures off, then makes the next
// allocation fail: the operation that reads the source is the one that meets the failure.
template <class Array>
void MakeSourceThenFailNextAllocation(Array& source) {
  qkos_FailAllocationAfter(0);
  source.SetSize(20);
  qkos_FailAllocationAfter(1);
}

// A kernel array holding the given values.
template <class Array, class T>
Array MakeArray(std::initializer_list<T> values) {
  Array a;
  for (const T& v : values) a.Add(v);
  return a;
}

struct TraceExpect {
  int32_t code;
  const char* file;  // base name
  const char* text;  // "" for none
  uint32_t line = 0;  // checked when not 0: only the fixed lines a kernel header reports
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
    if (expected[i].line) {
      EXPECT_EQ(t[i].line, expected[i].line) << DescribeTrace();
    }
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

// A kernel test with a context whose pool must be back at its start when the test ends.
class PooledKernelTest : public KernelTest {
 protected:
  QkContext context;
  uint32_t startInUse = 0;
  void SetUp() override {
    KernelTest::SetUp();
    startInUse = InUse();
  }
  void TearDown() override {
    EXPECT_EQ(InUse(), startInUse) << "the context's pool is not back at its start";
    KernelTest::TearDown();
  }
  uint32_t InUse() const { return context.GetMemPool()->GetMemoryInUse(); }
};
