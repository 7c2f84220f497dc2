// Failures met on the model-space road after the surface's set-up: the loop's clean-up (with a
// connector and smoothing), the assembler's SetLoops, MakeFace and CheckFace, with kernel-pool,
// translator and NURBS-stack allocations failing in turn, and with the logger
// failing at each of its lines: each ends with a code and leaves nothing behind (the fixture's
// pool check; the sanitizer build finds leaks and double frees). Hostile loops end with a code.
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZvRuvoQkFaceAssembler.h"
#include "ZvRuvoTrimLoop3dSupport.h"
#include "ZvRuvoTrimInjections.h"
#include "ZvTestHooks.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

using namespace zvloop3dtest;

using zvtrimfailure::Injection;
using zvtrimfailure::Injections;

class AssemblerFailureTest : public Loop3dTest {
 protected:
  // A square on the floor plane: three sides in ten straight pieces each (smoothed), the fourth
  // stopping 0.5 short of the first corner (a connector closes it).
  std::vector<QkBSplineCurve*> Curves() {
    std::vector<QkBSplineCurve*> curves;
    const QkVector3d c[4] = {P3(0, 0), P3(10, 0), P3(10, 10), P3(0, 10)};
    for (int side = 0; side < 3; ++side)
      for (int k = 0; k < 10; ++k)
        curves.push_back(Segment(context, c[side] + (c[side + 1] - c[side]) * (k / 10.0),
                                 c[side] + (c[side + 1] - c[side]) * ((k + 1) / 10.0)));
    curves.push_back(Segment(context, c[3], P3(0, 0.5)));
    return curves;
  }

  // The road after the surface's set-up, on fresh objects: `before` runs just before the
  // clean-up, `after` just after the last step (before injected failures are stopped).
  ZvResultCode Road(const std::function<void()>& before,
                    const std::function<void()>& after = [] {}) {
    ZvRuvoQkFaceAssembler assembler(*ruvo);
    auto* s = new ZvRuvoSurface(*ruvo);
    assembler.SetSurface(s);
    EXPECT_EQ(s->SetupSurface(MakeFloor(context, 20)), 1000);
    ruvo->OverrideTolerance3d(1e-3);
    std::unique_ptr<ZvRuvoTrimLoop3d> loop(new ZvRuvoTrimLoop3d(*ruvo, s));
    ZvStdVector<QkBSplineCurve*> v;
    for (QkBSplineCurve* c : Curves()) v.push_back(c);
    EXPECT_EQ(v.IsOkay(), 1000);
    EXPECT_EQ(loop->SetupTrimLoop(v), 1000);
    ZvStdVector<ZvRuvoTrimLoop3d*> loops;
    loops.push_back(loop.get());
    EXPECT_EQ(loops.IsOkay(), 1000);
    qkos_ClearTrace();
    before();
    ZvResultCode rc = loop->CleanUp(false);
    if (rc == 1000) rc = assembler.SetLoops(loops, true, true);
    if (rc == 1000) rc = assembler.MakeFace();
    if (rc == 1000) rc = assembler.CheckFace();
    after();
    if (rc == 1000) {
      std::unique_ptr<QkBrep> brep(assembler.ReleaseBrep());
      EXPECT_NE(brep, nullptr);
    }
    zvruvotest::StopInjecting();
    logger.failAt = 0;
    return rc;
  }
};

TEST_F(AssemblerFailureTest, TheRoadSucceedsWithItsRepairs) {
  EXPECT_EQ(Road([] {}), 1000) << logger.All() << zvruvotest::DescribeTrace();
  EXPECT_TRUE(logger.Has("1     Inserting connecting curve")) << logger.All();
  EXPECT_TRUE(logger.Has("1 Loop replaced with smooth approximation")) << logger.All();
}

// The first 64 allocations of each kind fail in turn, then every ninth-or-so further one (the
// step grows by an eighth each time), until the road no longer reaches the failure.
TEST_F(AssemblerFailureTest, FailingAllocationsEndWithACode) {
  for (const Injection& injection : Injections()) {
    for (uint32_t n = 1;; n += n < 64 ? 1 : n / 8) {
      SCOPED_TRACE(std::string(injection.name) + " allocation " + std::to_string(n));
      uint64_t start = 0;
      bool reached = false;
      // Whether the n-th allocation came is read before the injection is stopped.
      const ZvResultCode rc = Road(
          [&] {
            start = injection.count();
            injection.inject(n);
          },
          [&] { reached = injection.reached(n, start); });
      if (!reached) {
        EXPECT_EQ(rc, 1000) << zvruvotest::DescribeTrace();
        break;
      }
      EXPECT_NE(rc, 0);
      ASSERT_LT(n, 10000000u);
    }
  }
}

TEST_F(AssemblerFailureTest, AFailingLoggerFailsTheRoad) {
  for (uint32_t n = 1;; ++n) {
    SCOPED_TRACE("log line " + std::to_string(n));
    logger.lines.clear();
    logger.sent = 0;
    const ZvResultCode rc = Road([&] {
      logger.sent = 0;
      logger.failAt = n;
    });
    if (logger.sent < n) {
      EXPECT_EQ(rc, 1000);
      break;
    }
    EXPECT_EQ(rc, 1001);
    ASSERT_LT(n, 1000u);
  }
}

// Hostile loops: a control point that is not a number, an empty loop, ten thousand tiny pieces;
// each ends with a code in bounded time.
TEST_F(AssemblerFailureTest, HostileLoopsEndWithACode) {
  Use(MakeFloor(context, 20));
  {
    QkBSplineCurve* bad = Segment(context, P3(0, 0), P3(10, 0));
    bad->GetGwNurbPointer()->P[1].x = std::numeric_limits<double>::quiet_NaN();
    auto loop = Loop(
        {bad, Segment(context, P3(10, 0), P3(0, 10)), Segment(context, P3(0, 10), P3(0, 0))});
    EXPECT_NE(loop->CleanUp(false), 1000);
  }
  {
    auto loop = Loop({});
    EXPECT_EQ(loop->CleanUp(false), 2309);
  }
  {
    const auto begin = std::chrono::steady_clock::now();
    std::vector<QkBSplineCurve*> tiny;
    for (int i = 0; i < 10000; ++i)
      tiny.push_back(Segment(context, P3(i * 1e-6, 0), P3((i + 1) * 1e-6, 0)));
    auto loop = Loop(tiny);
    // Smoothed into one straight run, whose open ends a connector joins: a loop again.
    const ZvResultCode rc = loop->CleanUp(false);
    EXPECT_TRUE(rc == 1000 || rc == 1001 || rc == 2309) << rc;
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(120));
  }
}

}  // namespace
