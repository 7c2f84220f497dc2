// Failures met inside the surface set-up and the clean-up of parameter-space loops: every
// kernel-pool, translator and NURBS-stack allocation failing in turn, and the logger failing at
// each of its lines, end with a code and leave nothing behind; hostile loops end with a code.
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ZvRuvoLoopRepair.h"
#include "ZvRuvoTrimContextTestSupport.h"
#include "ZvRuvoTrimLoop2d.h"
#include "ZvRuvoTrimTestSupport.h"
#include "ZvRuvoTrimInjections.h"
#include "ZvTestHooks.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace zvtrimtest {
namespace {

using zvtrimfailure::Injection;
using zvtrimfailure::Injections;

// A narrow surface with a collapsed side: its set-up logs, shrinks and records a singularity.
QkSurface* NarrowWithPole(const QkContext& c) {
  // The first row's three points lie within 1e-7 of one another, so that side of the net is
  // collapsed, while the second row spans 10 along y.
  return DegreeOneNet(c, {{P(0, 0, 0), P(0, 0.5e-7, 0), P(0, 1e-7, 0)},
                          {P(0.5, 0, 0), P(0.5, 5, 0), P(0.5, 10, 0)}},
                      {0, 1}, {0, 0.5, 1});
}

// A flat 10 by 10 patch in z = 0, which the clean-up and snip sweeps set up before they run their
// step.
QkSurface* Square(const QkContext& c) {
  return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0));
}

// A half disc whose arc is tessellated into 24 pieces, with a gap of half a UV tolerance and a
// UV gap to bridge.
std::vector<QkBSplineCurve*> MessyLoop(const QkContext& context) {
  // Piece 10 starts 0.01 above where piece 9 ends, which leaves a gap to bridge. Piece 23's end
  // and the closing line's start are both lifted by 5e-7, so they meet each other but sit off the
  // arc.
  std::vector<QkBSplineCurve*> list;
  const double pi = 3.14159265358979;
  auto at = [&](int i) {
    const double a = pi * i / 24;
    return P(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a));
  };
  for (int i = 0; i < 24; ++i) {
    QkVector3d a = at(i), b = at(i + 1);
    if (i == 23) b = b + P(0, 5e-7);
    if (i == 10) a = a + P(0, 0.01);
    list.push_back(Line(context, a, b));
  }
  list.push_back(Line(context, at(24) + P(0, 5e-7), at(0)));
  return list;
}

// Each round of both sweeps builds its surface, kernel surface and loop afresh, so no failure from
// an earlier round carries into the next.
class TrimLoopFailureTest : public TrimContextTest {
 protected:
  // Runs `step` on fresh objects with the n-th allocation of each kind failing, n = 1, 2, ...,
  // until the failure is no longer reached; then the step must give `success`.
  void Sweep(const char* name, const std::function<QkSurface*(const QkContext&)>& make,
             const std::function<std::vector<QkBSplineCurve*>(const QkContext&)>& curves,
             const std::function<ZvResultCode(ZvRuvoSurface&, ZvRuvoTrimLoop2d&)>& step,
             bool setUpFirst) {
    for (const Injection& injection : Injections()) {
      for (uint32_t n = 1;; ++n) {
        SCOPED_TRACE(std::string(name) + " " + injection.name + " allocation " +
                     std::to_string(n));
        // The 3D tolerance is reset each round because a set-up or step in an earlier round may
        // have changed it on the shared context.
        ruvo.OverrideTolerance3d(1e-3);
        ZvRuvoSurface surface(ruvo);
        QkSurface* kernelSurface = make(context);
        ZvResultCode rc = ZV_OK;
        // With setUpFirst false, the surface set-up is itself the step under test, so it must not
        // run before the injection.
        if (setUpFirst) {
          ASSERT_EQ(surface.SetupSurface(kernelSurface), 1000);
        }
        ZvRuvoTrimLoop2d loop(ruvo, &surface);
        if (curves) {
          ZvStdVector<QkBSplineCurve*> v;
          for (QkBSplineCurve* c : curves(context)) {
            v.push_back(c);
            ASSERT_EQ(v.IsOkay(), ZV_OK);
          }
          ASSERT_EQ(loop.SetupTrimLoop(v), 1000);
        }
        // The trace is cleared so DescribeTrace shows only this round. The count taken before
        // injecting lets reached tell whether the n-th allocation happened.
        qkos_ClearTrace();
        const uint64_t start = injection.count();
        injection.inject(n);
        rc = setUpFirst ? step(surface, loop) : surface.SetupSurface(kernelSurface);
        const bool reached = injection.reached(n, start);
        // Injection stops before the checks and before the round's locals are destroyed, so their
        // clean-up is never failed.
        zvruvotest::StopInjecting();
        // The step needed fewer than n allocations of this kind, so it must succeed, and the sweep
        // moves on to the next kind.
        if (!reached) {
          EXPECT_EQ(rc, ZV_OK) << zvruvotest::DescribeTrace();
          break;
        }
        // A reached failure may be absorbed into ZV_OK or end with one of these codes; no other
        // outcome is accepted.
        EXPECT_TRUE(rc == ZV_OK || rc == ZV_OUT_OF_MEMORY || rc == 2159 || rc == ZV_FAIL)
            << rc << zvruvotest::DescribeTrace();
        // This bound ends a sweep whose step keeps reaching the injected allocation.
        ASSERT_LT(n, 20000u);
      }
    }
    qkos_ClearTrace();
  }

  // Fails the logger at its n-th line, n = 1, 2, ..., until the step logs fewer lines: each
  // reached failure ends the step with the logger's 1001.
  void LoggerSweep(const char* name, const std::function<QkSurface*(const QkContext&)>& make,
                   const std::function<std::vector<QkBSplineCurve*>(const QkContext&)>& curves,
                   const std::function<ZvResultCode(ZvRuvoSurface&, ZvRuvoTrimLoop2d&)>& step,
                   bool setUpFirst) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(name) + " log line " + std::to_string(n));
      ruvo.OverrideTolerance3d(1e-3);
      // The set-up runs with failAt at 0, and it is set back to 0 after the step, so only the
      // step's own lines are counted against n.
      logger.failAt = 0;
      ZvRuvoSurface surface(ruvo);
      QkSurface* kernelSurface = make(context);
      if (setUpFirst) {
        ASSERT_EQ(surface.SetupSurface(kernelSurface), 1000);
      }
      ZvRuvoTrimLoop2d loop(ruvo, &surface);
      if (curves) {
        ZvStdVector<QkBSplineCurve*> v;
        for (QkBSplineCurve* c : curves(context)) {
          v.push_back(c);
          ASSERT_EQ(v.IsOkay(), ZV_OK);
        }
        ASSERT_EQ(loop.SetupTrimLoop(v), 1000);
      }
      logger.sent = 0;
      logger.failAt = n;
      const ZvResultCode rc = setUpFirst ? step(surface, loop) : surface.SetupSurface(kernelSurface);
      logger.failAt = 0;
      // Fewer than n lines sent means the n-th line was never logged, so the step must succeed.
      // Requiring n above 1 ensures the step logs at least one line.
      if (logger.sent < n) {
        EXPECT_EQ(rc, ZV_OK);
        EXPECT_GT(n, 1) << "nothing was logged";
        break;
      }
      // Every reached logger failure must end the step with ZV_FAIL and with no other code.
      EXPECT_EQ(rc, ZV_FAIL) << zvruvotest::DescribeTrace();
      ASSERT_LT(n, 1000);
    }
    qkos_ClearTrace();
  }
};

TEST_F(TrimLoopFailureTest, SurfaceSetUp) {
  // With no curves and no step, both sweeps run the surface set-up itself under the failures.
  Sweep("set-up", NarrowWithPole, nullptr, nullptr, false);
  LoggerSweep("set-up", NarrowWithPole, nullptr, nullptr, false);
}

TEST_F(TrimLoopFailureTest, CleanUpOfAMessyLoop) {
  auto cleanUp = [](ZvRuvoSurface&, ZvRuvoTrimLoop2d& loop) { return loop.CleanUp(); };
  Sweep("clean-up", Square, MessyLoop, cleanUp, true);
  LoggerSweep("clean-up", Square, MessyLoop, cleanUp, true);
}

TEST_F(TrimLoopFailureTest, GapsAtAPoleAndLateSingularities) {
  auto fill = [](ZvRuvoSurface&, ZvRuvoTrimLoop2d& loop) { return loop.FillInGaps(); };
  auto poleLoop = [](const QkContext& c) {
    // The loop's open ends at (2e-5, 0.8) and (2e-5, 0.2) lie just beside the side that onePole
    // collapses to a point, because its first two corners coincide.
    return std::vector<QkBSplineCurve*>{Line(c, P(2e-5, 0.8), P(1, 0.5)),
                                        Line(c, P(1, 0.5), P(2e-5, 0.2))};
  };
  auto onePole = [](const QkContext& c) -> QkSurface* {
    return Bilinear(c, P(0, 0, 0), P(0, 0, 0), P(10, 0, 0), P(10, 10, 0));
  };
  Sweep("pole", onePole, poleLoop, fill, true);
  LoggerSweep("pole", onePole, poleLoop, fill, true);
}

TEST_F(TrimLoopFailureTest, SnippingALobe) {
  auto snip = [this](ZvRuvoSurface&, ZvRuvoTrimLoop2d& loop) {
    return RemoveLoopIntersections(ruvo, loop.GetCurves(), 1e-6, false);
  };
  auto lobed = [](const QkContext& c) {
    QkTA<QkVector3d> poles;
    QkTA<uint32_t> mults;
    QkTA<double> knots;
    // The polyline goes out to x = 1.0005 and crosses back over x = 1 near y = 1.00033, inside the
    // span of the side line up to 1.001. The loop therefore crosses itself and cuts off a small
    // lobe.
    const std::vector<QkVector3d> top = {P(1, 1.001), P(1.0005, 1.0005), P(0.999, 1), P(0, 1)};
    for (size_t i = 0; i < top.size(); ++i) {
      poles.Add(top[i]);
      knots.Add(static_cast<double>(i));
      // Knots 0 to 3, with multiplicity 2 at the ends and 1 inside.
      mults.Add(i == 0 || i + 1 == top.size() ? 2u : 1u);
    }
    QkBSplineCurve* t = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateCanonical(c, 2, 1, poles, 0, mults, knots, 0, nullptr,
                                              nullptr, t),
              1000);
    return std::vector<QkBSplineCurve*>{Line(c, P(0, 0), P(1, 0)), Line(c, P(1, 0), P(1, 1.001)),
                                        t, Line(c, P(0, 1), P(0, 0))};
  };
  Sweep("snip", Square, lobed, snip, true);
  LoggerSweep("snip", Square, lobed, snip, true);
}

// Hostile loops end with a code, in bounded time.
TEST_F(TrimLoopFailureTest, HostileLoops) {
  struct Case {
    const char* name;
    std::function<std::vector<QkBSplineCurve*>(const QkContext&)> curves;
    std::vector<ZvResultCode> codes;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<Case> cases = {
      {"an empty loop", [](const QkContext&) { return std::vector<QkBSplineCurve*>{}; }, {2309}},
      {"a control point that is not a number",
       [nan](const QkContext& c) {
         QkBSplineCurve* bad = Line(c, P(0.2, 0.2), P(0.8, 0.2));
         // Only one coordinate of the second control point becomes NaN; the curve's other values
         // stay finite.
         bad->GetGwNurbPointer()->P[1].x = nan;
         return std::vector<QkBSplineCurve*>{Line(c, P(0.8, 0.5), P(0.2, 0.2)), bad};
       },
       {1001, 1005, 1007, 2307, 2309, 2318, 2320, 2321}},
      {"ten thousand tiny pieces",
       [](const QkContext& c) {
         std::vector<QkBSplineCurve*> list;
         for (int i = 0; i < 10000; ++i)
           list.push_back(Line(c, P(0.5 + 1e-8 * i, 0.5), P(0.5 + 1e-8 * (i + 1), 0.5)));
         return list;
       },
       {2309}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvRuvoSurface surface(ruvo);
    ASSERT_EQ(surface.SetupSurface(Square(context)), 1000);
    ZvRuvoTrimLoop2d loop(ruvo, &surface);
    ZvStdVector<QkBSplineCurve*> v;
    for (QkBSplineCurve* k : c.curves(context)) {
      v.push_back(k);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
    }
    ASSERT_EQ(loop.SetupTrimLoop(v), 1000);
    const ZvResultCode rc = loop.CleanUp();
    bool known = false;
    // rc passes if it equals any of the case's listed codes. The NaN case lists several.
    for (ZvResultCode code : c.codes) known = known || rc == code;
    EXPECT_TRUE(known) << rc << zvruvotest::DescribeTrace();
  }
  // The trace is cleared so the codes left by the hostile loops do not carry into later tests.
  qkos_ClearTrace();
}

}  // namespace
}  // namespace zvtrimtest
