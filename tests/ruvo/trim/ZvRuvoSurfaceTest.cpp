// The analysed surface: set-up of planes and B-spline surfaces (validity, continuity, narrow
// surfaces, singular sides), late singularities, plane finding, distances and copies.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvRuvoTrimContextTestSupport.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"

namespace zvtrimtest {
namespace {

// A B-spline surface whose continuity the test decides.
class ContinuityControlled : public QkBSplineSurface {
 public:
  // Keeps the geometry of base and adds the two continuities that CalculateContinuities reports
  // instead of computing them.
  ContinuityControlled(const QkBSplineSurface& base, QkContinuityType inU, QkContinuityType inV)
      : QkBSplineSurface(base), m_inU(inU), m_inV(inV) {}
  // Reports the stored continuity for the asked direction as the overall one and leaves the
  // per-knot list untouched. It returns 1000, the code these tests treat as success.
  int32_t CalculateContinuities(QkSurfParamType direction, QkContinuityType& overall,
                                QkTA<QkContinuityType>&) const override {
    overall = direction == QK_U_PARAM ? m_inU : m_inV;
    return 1000;
  }

 private:
  QkContinuityType m_inU, m_inV;
};

// The floor plane offset by 1: a surface that is not a B-spline surface.
QkSurface* NotBSpline(const QkContext& c) { return new (c) QkOffsetSurface(1.0, FloorPlane(c), 1); }

// A flat 10 by 10 patch in z = 0. The corners go (u0, v0), (u0, v1), (u1, v0), (u1, v1), so u runs
// along x and v along y, and the FindPlane cases rely on that order.
QkSurface* Square(const QkContext& c) {
  return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0));
}

// base only supplies the geometry: the unique_ptr deletes it on return, after the returned surface
// has been built from it.
QkSurface* WithContinuity(const QkContext& c, QkContinuityType inU, QkContinuityType inV) {
  std::unique_ptr<QkBSplineSurface> base(
      Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0)));
  return new (c) ContinuityControlled(*base, inU, inV);
}

// Degree 2 across u over a single span, degree 1 along v: the rungs along v are 0.1 long at
// u = 0 and u = 1 and 1.05 long at u = 0.5.
QkSurface* BulgingInTheMiddle(const QkContext& c) {
  // The middle row pulls the v = 0 side to y = -0.95 and the v = 1 side to y = 1.05. At u = 0.5
  // the quadratic weights 0.25, 0.5, 0.25 give y = -0.475 and y = 0.575, so the rung is 1.05 long.
  QkTA<QkVector3d> net;
  for (const QkVector3d& p : {P(0, 0, 0), P(0, 0.1, 0), P(1, -0.95, 0), P(1, 1.05, 0),
                              P(2, 0, 0), P(2, 0.1, 0)})
    net.Add(p);
  // End multiplicities of degree + 1 over the knots 0 and 1 give one Bézier span in each
  // direction: 3 for degree 2 in u, 2 for degree 1 in v.
  QkTA<uint32_t> um, vm;
  um.Add(3);
  um.Add(3);
  vm.Add(2);
  vm.Add(2);
  QkTA<double> uk, vk;
  uk.Add(0);
  uk.Add(1);
  vk.Add(0);
  vk.Add(1);
  QkBSplineSurface* s = nullptr;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
  // returning void.
  EXPECT_EQ(QkBSplineSurface::CreateCanonical(c, 2, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                              nullptr, s),
            1000);
  return s;
}

struct SetupCase {
  const char* name;
  std::function<QkSurface*(const QkContext&)> make;
  // The 3D tolerance put into ruvo before set-up.
  double tolerance;
  ZvResultCode code;
  // The 3D tolerance expected after set-up; it differs from tolerance only where the surface is
  // reported narrow.
  double toleranceAfter;
  std::vector<std::string> singularities;  // "u=value [start, end]"
  // The test first sets the width to 7, so every case shows that set-up replaces it. With no
  // singularity it becomes 0; with two it becomes 2e-5, the larger and also the later of the
  // logged widths.
  double singularityWidth;
  // Each expected line is the severity number, a space and the message, as the test logger records
  // them.
  std::vector<std::string> log;
  bool noBetterThanC0 = false;
};

// gtest prints a parameter with this in failure messages, instead of dumping the struct's bytes.
void PrintTo(const SetupCase& c, std::ostream* os) { *os << c.name; }

// Yields strings such as "u=0 [0, 1]", the form used in the singularities lists. %g drops trailing
// zeros, and snprintf truncates anything past 119 characters.
std::string Describe(const ZvSingularity& s) {
  char text[120];
  std::snprintf(text, sizeof text, "%c=%g [%g, %g]",
                s.GetConstantParameter() == QK_U_PARAM ? 'u' : 'v', s.GetValue(),
                s.GetRangeStart(), s.GetRangeEnd());
  return text;
}

// A function-local static, built once and read by INSTANTIATE_TEST_SUITE_P when the tests are
// registered.
const std::vector<SetupCase>& SetupCases() {
  static const std::vector<SetupCase> cases = {
      {"not a B-spline surface", NotBSpline,
       1e-3, 1000, 1e-3, {}, 0.0, {}},
      {"sides of normal length", Square, 1e-3, 1000, 1e-3, {}, 0.0, {}},
      {"one collapsed side",
       [](const QkContext& c) -> QkSurface* {
         // The side u = 0 spans y from 0 to 1e-5, far under the 1e-3 tolerance, so it becomes a
         // singularity of width 1e-5. The side u = 1 is 10 long.
         return DegreeOneNet(c, {{P(0, 0, 0), P(0, 0.5e-5, 0), P(0, 1e-5, 0)},
                                 {P(10, 0, 0), P(10, 5, 0), P(10, 10, 0)}},
                             {0, 1}, {0, 0.5, 1});
       },
       1e-3, 1000, 1e-3, {"u=0 [0, 1]"}, 1e-5,
       {"0 Singularity found at u = 0, v = [0, 1], width = 1e-05"}},
      {"two collapsed stretches on one side",
       [](const QkContext& c) -> QkSurface* {
         // Along u = 0 the stretches v in [0, 1] (1e-5 long) and [2, 3] (2e-5 long) collapse,
         // while [1, 2] is about 5 long. This yields two separate singularities on the one side.
         return DegreeOneNet(c, {{P(0, 0, 0), P(0, 1e-5, 0), P(0, 5, 0), P(0, 5.00002, 0)},
                                 {P(10, 0, 0), P(10, 2, 0), P(10, 4, 0), P(10, 6, 0)}},
                             {0, 1}, {0, 1, 2, 3});
       },
       1e-3, 1000, 1e-3, {"u=0 [0, 1]", "u=0 [2, 3]"}, 2e-5,
       {"0 Singularity found at u = 0, v = [0, 1], width = 1e-05",
        "0 Singularity found at u = 0, v = [2, 3], width = 2e-05"}},
      // 0.5 across u: the tolerance is shrunk before the sides are examined, so that the side
      // v = 1, 0.0015 long, is not taken for a singularity (it would be at 0.001).
      {"0.5 wide at 0.001",
       [](const QkContext& c) -> QkSurface* {
         // Rungs across u shrink linearly from 0.5 at v = 0 to 0.0015 at v = 1; the logged width
         // is the 0.5 one.
         return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(0.5, 0, 0), P(0.0015, 10, 0));
       },
       1e-3, 1000, 5e-4, {}, 0.0,
       {"0 Surface width of 0.5 is narrow relative to tolerance of 0.001",
        "1 Shrinking 3D tolerance from 0.001 to 0.0005 for this trimmed surface"}},
      // Measured at u = 0 and u = 1 only it would be 0.1 wide and narrow at 0.0005.
      {"single-span direction measured at its middle", BulgingInTheMiddle, 5e-4, 1000, 5e-4, {},
       0.0, {}},
      {"a gap in u", [](const QkContext& c) {
         // A gap in either direction refuses the surface with 1001 and leaves it not set up.
         return WithContinuity(c, QK_CONTINUITY_GAP, QK_CONTINUITY_C2);
       },
       1e-3, 1001, 1e-3, {}, 0.0, {}},
      {"a gap in v", [](const QkContext& c) {
         return WithContinuity(c, QK_CONTINUITY_C2, QK_CONTINUITY_GAP);
       },
       1e-3, 1001, 1e-3, {}, 0.0, {}},
      {"C0 in v", [](const QkContext& c) {
         // C0 alone does not refuse the surface: set-up still returns 1000, logs a severity-0 line
         // and raises the no-better-than-C0 flag.
         return WithContinuity(c, QK_CONTINUITY_G1, QK_CONTINUITY_C0);
       },
       1e-3, 1000, 1e-3, {}, 0.0, {"0 Surface fails C1/G1 continuity check"}, true},
      // Every rung across u has length 0: no width to shrink the tolerance to.
      {"zero width",
       [](const QkContext& c) -> QkSurface* {
         // The u0 and u1 corners coincide pairwise, so the surface is a line segment.
         return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(0, 0, 0), P(0, 10, 0));
       },
       1e-3, 1007, 1e-3, {}, 0.0, {}},
  };
  return cases;
}

// The ruvo, context and logger members used below come from TrimContextTest.
class SurfaceSetupTest : public TrimContextTest, public ::testing::WithParamInterface<SetupCase> {
};

TEST_P(SurfaceSetupTest, AnalysesTheSurface) {
  const SetupCase& c = GetParam();
  ruvo.OverrideTolerance3d(c.tolerance);
  // 7 is a width no case produces, so the width checked afterwards must come from set-up.
  ruvo.SetSingularityWidth(7.0);
  ZvRuvoSurface surface(ruvo);
  EXPECT_EQ(surface.SetupSurface(c.make(context)), c.code) << DescribeTrace();
  // IsSetUp must follow the code exactly: true only on 1000.
  EXPECT_EQ(surface.IsSetUp(), c.code == 1000);
  EXPECT_DOUBLE_EQ(ruvo.GetTolerance3d(), c.toleranceAfter);
  EXPECT_EQ(logger.lines, c.log);
  EXPECT_EQ(surface.IsSurfaceNoBetterThanC0Continuous(), c.noBetterThanC0);
  // Singularities and width are read only from a surface that was set up.
  if (c.code != 1000) return;
  std::vector<std::string> found;
  for (const ZvSingularity* s = surface.BeginSingularities(); s != surface.EndSingularities(); ++s)
    found.push_back(Describe(*s));
  EXPECT_EQ(found, c.singularities);
  EXPECT_NEAR(ruvo.GetSingularityWidth(), c.singularityWidth, 1e-9);
  // Singularities found during set-up never count as late; only NoteSingularity sets this flag.
  EXPECT_FALSE(surface.WereLateSingularitiesFound());
}

INSTANTIATE_TEST_SUITE_P(Cases, SurfaceSetupTest, ::testing::ValuesIn(SetupCases()),
                         [](const ::testing::TestParamInfo<SetupCase>& info) {
                           std::string n = info.param.name;
                           // gtest accepts only letters, digits and underscores in test names. The
                           // cast avoids passing a negative char to isalnum, which is undefined.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

using SurfaceTest = TrimContextTest;

TEST_F(SurfaceTest, PolePointsAndDistances) {
  ZvRuvoSurface surface(ruvo);
  double d = 0;
  // Before set-up the query fails with 1005 and leaves a trace entry, which is cleared next.
  EXPECT_EQ(surface.FindDistanceToSingularity(P(0, 0, 0), d), 1005);
  qkos_ClearTrace();
  // The side u = 0 is 1e-5 long, so its pole is its midpoint (0, 0.5e-5, 0).
  ASSERT_EQ(surface.SetupSurface(DegreeOneNet(
                context, {{P(0, 0, 0), P(0, 1e-5, 0)}, {P(10, 0, 0), P(10, 10, 0)}}, {0, 1},
                {0, 1})),
            1000);
  ASSERT_EQ(surface.CountSingularities(), 1u);
  ExpectVec(surface.BeginSingularities()->GetPole(), 0, 0.5e-5, 0);
  // From (3, 4.000005, 0) to the pole (0, 0.000005, 0) the offsets are 3 and 4, so the distance is
  // 5.
  EXPECT_EQ(surface.FindDistanceToSingularity(P(3, 4.000005, 0), d), 1000);
  EXPECT_NEAR(d, 5.0, 1e-9);
  // The side u = 0 over v in [0, 1]: points off the stretch are clamped onto it.
  const ZvSingularity& s = *surface.BeginSingularities();
  // The u of the result is the side's constant u = 0, and v is clamped into [0, 1]: 0.4 stays, 1.4
  // becomes 1 and -1 becomes 0.
  EXPECT_EQ(s.NearestUVOnSide(QkVector2d(0.3, 0.4)).x, 0.0);
  EXPECT_EQ(s.NearestUVOnSide(QkVector2d(0.3, 0.4)).y, 0.4);
  EXPECT_EQ(s.NearestUVOnSide(QkVector2d(0.3, 1.4)).y, 1.0);
  EXPECT_EQ(s.NearestUVOnSide(QkVector2d(0.3, -1)).y, 0.0);
  // Seven chords of the straight UV segment's image.
  EXPECT_EQ(surface.FindDistanceOnSurface(QkVector2d(1, 0), QkVector2d(1, 1), d), 1000);
  EXPECT_NEAR(d, 10.0, 1e-9);

  ZvRuvoSurface plane(ruvo);
  ASSERT_EQ(plane.SetupSurface(NotBSpline(context)), 1000);
  // With no singularity the call still succeeds and reports 1e51 as the distance.
  EXPECT_EQ(plane.FindDistanceToSingularity(P(0, 0, 0), d), 1000);
  EXPECT_EQ(d, 1e51);
}

TEST_F(SurfaceTest, LateSingularities) {
  struct Case {
    QkVector2d a, b;
    ZvResultCode code;
    const char* singularity;
  };
  // A stretch is noted when the two UV points share one parameter within the UV tolerance and
  // differ in the other. In the first case u differs by 5e-7 and the stretch is recorded at u = 1.
  // The range is ordered, so v from 0.9 to 0.3 becomes [0.3, 0.9].
  const std::vector<Case> cases = {
      {{1, 0.2}, {1 + 5e-7, 0.7}, 1000, "u=1 [0.2, 0.7]"},
      {{0.9, 1}, {0.3, 1}, 1000, "v=1 [0.3, 0.9]"},
      {{0.5, 0.5}, {0.5 + 5e-7, 0.5 + 5e-7}, 1001, nullptr},  // both below the UV tolerance
      {{0.1, 0.1}, {0.6, 0.6}, 1001, nullptr},                // both above
  };
  for (const Case& c : cases) {
    // A fresh surface for each case, so earlier notes cannot add to the count.
    ZvRuvoSurface surface(ruvo);
    ASSERT_EQ(surface.SetupSurface(Square(context)), 1000);
    // Drops set-up's lines so that only the note's own line is counted.
    logger.lines.clear();
    EXPECT_EQ(surface.NoteSingularity(c.a, c.b), c.code);
    EXPECT_EQ(surface.WereLateSingularitiesFound(), c.code == 1000);
    if (c.singularity) {
      ASSERT_EQ(surface.CountSingularities(), 1u);
      EXPECT_EQ(Describe(*surface.BeginSingularities()), c.singularity);
      EXPECT_EQ(logger.lines.size(), 1u);
    } else {
      EXPECT_EQ(surface.CountSingularities(), 0u);
      EXPECT_TRUE(logger.lines.empty());
    }
  }
  qkos_ClearTrace();
}

TEST_F(SurfaceTest, FindPlane) {
  struct Case {
    const char* name;
    std::function<QkSurface*(const QkContext&)> make;
    bool planar;
    QkVector3d normal;
  };
  const std::vector<Case> cases = {
      // u along x, v along y: du x dv is +z.
      {"normal up", Square, true, P(0, 0, 1)},
      // u along y, v along x: the surface's normal is -z, and so is the plane's.
      {"normal down",
       [](const QkContext& c) -> QkSurface* {
         return Bilinear(c, P(0, 0, 0), P(10, 0, 0), P(0, 10, 0), P(10, 10, 0));
       },
       true, P(0, 0, -1)},
      {"within the tolerance",
       [](const QkContext& c) -> QkSurface* {
         // Lifts of 0.0009 and 0.0011 straddle the 3D tolerance that the fixture leaves in force.
         return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0.0009));
       },
       true, P(0, 0, 1)},
      {"a corner lifted beyond the tolerance",
       [](const QkContext& c) -> QkSurface* {
         return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0.0011));
       },
       false, P(0, 0, 0)},
      {"not a B-spline surface", NotBSpline,
       false, P(0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvRuvoSurface surface(ruvo);
    ASSERT_EQ(surface.SetupSurface(c.make(context)), 1000);
    // Both outputs are preset to values FindPlane must overwrite, so a call that writes nothing
    // fails.
    bool planar = !c.planar;
    ZvPlane plane(P(9, 9, 9), P(9, 9, 9));
    EXPECT_EQ(surface.FindPlane(planar, plane), 1000);
    EXPECT_EQ(planar, c.planar);
    if (!c.planar) continue;
    // The margin leaves room for the 0.0009 lift to tilt the normal slightly.
    EXPECT_NEAR((plane.GetNormal() - c.normal).Length(), 0.0, 1e-4);
    // Each planar case has its first corner at the origin, and the plane's point is expected
    // there.
    ExpectVec(plane.GetPoint(), 0, 0, 0);
  }
}

TEST_F(SurfaceTest, UsedWidthAndTrim) {
  ZvRuvoSurface surface(ruvo);
  ASSERT_EQ(surface.SetupSurface(Square(context)), 1000);
  // Across v the used box is 0.01 long; the factor is 2 + 2 + 11.
  EXPECT_EQ(surface.CheckSurfaceWidthUsed(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 0.001))),
            1000);
  EXPECT_EQ(logger.lines,
            (std::vector<std::string>{
                "0 Used surface width of 0.01 is narrow relative to tolerance of 0.001",
                "1 Shrinking 3D tolerance from 0.001 to 0.000666667 for this trimmed surface"}));
  // 0.01 / 15 = 0.000666667, the value printed in the second log line.
  EXPECT_NEAR(ruvo.GetTolerance3d(), 0.01 / 15, 1e-15);
  logger.lines.clear();
  // The whole domain is 10 wide, which is not narrow at the shrunk tolerance, so nothing is
  // logged.
  EXPECT_EQ(surface.CheckSurfaceWidthUsed(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1))), 1000);
  EXPECT_TRUE(logger.lines.empty());

  // The box reaches below the domain in v. The domain keeps u in [0.25, 0.5] but clamps v to [0,
  // 0.5].
  EXPECT_EQ(surface.Trim(QkExtent2d(QkVector2d(0.25, -1), QkVector2d(0.5, 0.5))), 1000);
  const QkExtent2d d = surface.GetNaturalUVDomain();
  ExpectVec(d.GetMin(), 0.25, 0);
  ExpectVec(d.GetMax(), 0.5, 0.5);
  EXPECT_FALSE(surface.IsClosed());
}

TEST_F(SurfaceTest, CopiesASetUpSurface) {
  ZvRuvoSurface empty(ruvo), copy(ruvo);
  // A surface that was never set up cannot serve as a source: 1005.
  EXPECT_EQ(copy.SetupSurface(empty), 1005);
  qkos_ClearTrace();
  ZvRuvoSurface original(ruvo);
  ASSERT_EQ(original.SetupSurface(DegreeOneNet(
                context, {{P(0, 0, 0), P(0, 1e-5, 0)}, {P(10, 0, 0), P(10, 10, 0)}}, {0, 1},
                {0, 1})),
            1000);
  ASSERT_EQ(copy.SetupSurface(original), 1000);
  EXPECT_TRUE(copy.IsSetUp());
  // The copy owns its own surface object, yet it evaluates to the same point as the original at
  // (1, 1).
  EXPECT_NE(copy.GetSurface(), original.GetSurface());
  ASSERT_EQ(copy.CountSingularities(), 1u);
  EXPECT_EQ(Describe(*copy.BeginSingularities()), "u=0 [0, 1]");
  QkVector3d a, b;
  ASSERT_EQ(copy.GetSurface()->EvaluatePoint(QkVector2d(1, 1), a), 1000);
  ASSERT_EQ(original.GetSurface()->EvaluatePoint(QkVector2d(1, 1), b), 1000);
  ExpectVec(a, b.x, b.y, b.z);
  // A released surface is the caller's.
  std::unique_ptr<QkSurface> released(copy.ReleaseSurface());
  EXPECT_EQ(copy.GetSurface(), nullptr);
}

TEST_F(SurfaceTest, FailingLoggerFailsTheSetUp) {
  // This narrow surface logs two lines, as in the 0.5-wide case. Failing at the first send and
  // then at the second both turn set-up into 1001.
  for (int n = 1; n <= 2; ++n) {
    logger.failAt = n;
    logger.sent = 0;
    // Reset each round, so each run starts from 1e-3 whatever the previous run left.
    ruvo.OverrideTolerance3d(1e-3);
    ZvRuvoSurface surface(ruvo);
    EXPECT_EQ(surface.SetupSurface(
                  Bilinear(context, P(0, 0, 0), P(0, 10, 0), P(0.5, 0, 0), P(0.0015, 10, 0))),
              1001);
    EXPECT_FALSE(surface.IsSetUp());
  }
  qkos_ClearTrace();
}

TEST_F(SurfaceTest, ReadingSingularitiesBeforeSetUpIsAnAssertion) {
  ZvRuvoSurface surface(ruvo);
  // Reading before set-up yields nullptr and records a 1005 trace entry from ZvRuvoTrim, not a
  // crash.
  EXPECT_EQ(surface.BeginSingularities(), nullptr);
  EXPECT_TRUE(zvruvotest::TraceHas(1005, "ZvRuvoTrim"));
  qkos_ClearTrace();
}

}  // namespace
}  // namespace zvtrimtest
