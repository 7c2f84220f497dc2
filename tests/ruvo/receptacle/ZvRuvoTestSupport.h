// Helpers of the receptacle tests (beside the kernel tests' own): a kernel context whose pool
// must be back at its start when a test ends, a clean trace and no pending injected failure
// around every test, kernel arrays from lists, and B-reps that hold only vertices, as the
// markers of points and frames do.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "qk/qkos.h"
#include "KernelTestSupport.h"
#include "ZvTestHooks.h"

namespace zvruvotest {

using ::DescribeTrace;

inline void StopInjecting() {
  qkos_FailAllocationAfter(0);
  ZvFailAllocationAfter(0);
  S_failnt(0);
}

// True when the trace holds an entry with the code reported under the file name.
inline bool TraceHas(int32_t code, const std::string& file) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && e.file == file) return true;
  return false;
}

// A test with a kernel context whose pool must hold, when the test ends, what it held at the
// start (every kernel object made in it during the test was deleted), with no injected failure
// of any kind pending around it.
class RuvoTest : public PooledKernelTest {
 protected:
  uint32_t startBlocks = 0;

  void SetUp() override {
    StopInjecting();
    PooledKernelTest::SetUp();
    startBlocks = Blocks();
  }
  void TearDown() override {
    StopInjecting();
    EXPECT_EQ(Blocks(), startBlocks) << "blocks of the context's pool are left";
    PooledKernelTest::TearDown();
  }
  uint32_t Blocks() const { return context.GetMemPool()->GetBlockCount(); }
};

// A kernel array holding the values.
template <class T>
QkTA<T> MakeArray(const std::vector<T>& values) {
  QkTA<T> a;
  for (const T& v : values) a.Add(v);
  return a;
}

// A B-rep in `context` that holds the points as its vertices (no faces, no edges), as the
// markers of points and frames do.
inline QkBrep* MakeVertexBrep(const QkContext& context, const std::vector<QkVector3d>& points) {
  QkBrepData data(1);
  for (const QkVector3d& p : points) {
    QkVertexData vertex;
    vertex.m_point = p;
    data.m_vertices->Add(vertex);
  }
  data.m_regionCount = 0;
  QkBrep* brep = new (context) QkBrep;
  QkTA<QkAttribute*> attributes;
  EXPECT_EQ(brep->MakeTopologyFromData(&data, attributes, 0, 1), 1000) << DescribeTrace();
  return brep;
}

inline double Distance(const QkVector3d& a, const QkVector3d& b) { return (a - b).Length(); }

}  // namespace zvruvotest
