// The kernel stand-ins built without OCCT (KERNEL_WITH_OCCT off): every NURBS function that needs
// OCCT fails with type 13 ("error in called routine") under its own label and leaves its outputs
// and its input record alone; the bridge says it is absent and its checks answer type 13.
#include <functional>
#include <vector>

#include "NurbsTestSupport.h"
#include "OcctCheck.h"

using namespace nurbstest;

namespace {

TEST(KernelWithoutOcct, TheBridgeSaysItIsAbsent) {
  EXPECT_FALSE(qkocct::Available());
  Stack s;
  qkocct::FailNextCall();  // nothing to fail: the next check answers as every one does
  EXPECT_EQ(qkocct::CrossCheckCurve(WavyCurve(s()), 10).type, 13);
  EXPECT_EQ(qkocct::CrossCheckSurface(WavyPatch(s()), 10).type, 13);
  EXPECT_FALSE(qkocct::CrossCheckCurve(WavyCurve(s()), 10).Passed());
}

// The values a call may write, set beforehand to values no answer has.
struct Outputs {
  double u = -77, v = -77, t = -77, length = -1;
  point nearest{-77, -77, -77};
  short found = -77;
  surface** patches = nullptr;
  int32_t g = -77, h = -77;
  bool Untouched() const {
    return u == -77 && v == -77 && t == -77 && length == -1 && nearest.x == -77 && found == -77 &&
           patches == nullptr && g == -77 && h == -77;
  }
};

TEST(KernelWithoutOcct, NurbsFunctionsThatNeedOcctFailWithType13) {
  Stack s;
  curve* wavy = WavyCurve(s());
  surface* sphere = SphereOf(s(), 2);
  ASSERT_NE(wavy, nullptr);
  ASSERT_NE(sphere, nullptr);
  const int32_t poles = wavy->n;
  const double* const knotArray = wavy->U;
  const double innerKnot = wavy->U[4], firstPole = wavy->P[0].x;
  const point p = Pt(1, 2, 3), up = Pt(0, 0, 1);
  const point ring[5] = {Pt(1, 0), Pt(0, 1), Pt(-1, 0), Pt(0, -1.5), Pt(2, -2)};
  Outputs o;
  curve* out = S_getcus(s());
  const struct {
    const char* label;
    std::function<short()> call;
  } cases[] = {
      {"N_GPRSIN", [&] { return N_gprsin(sphere, &p, 0, 0, 1e-9, 1e-9, &o.u, &o.v, &o.nearest); }},
      {"N_GPRGCP",
       [&] { return N_gprgcp(wavy, &p, -1, 1e-9, 1e-12, nullptr, &o.t, &o.nearest, &o.found, s()); }},
      {"N_GPRPAL", [&] { return N_gprpal(wavy, 0.5, 0, 1e-9, 0, &o.length, &o.t, s()); }},
      {"N_APPOCS", [&] { return N_appocs(wavy, &up, 0.5, 3, 0, 0, 1e-6, out, s()); }},
      {"N_TOOSDC", [&] { return N_toosdc(sphere, &o.patches, &o.g, &o.h, s()); }},
      {"N_FITCAE", [&] { return N_fitcae(ring, 4, 0, 0, 0, 1e-6, 0, out, s()); }},
      {"N_FITCAE", [&] { return N_fitcae(ring, 4, 1, 0, 0, 1e-6, 0, out, s()); }},
      {"N_TOOCRA", [&] { return N_toocra(wavy, 1e-3, s()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    E_clrerr();
    EXPECT_NE(c.call(), 0);
    EXPECT_TRUE(ErrorIs(13, c.label));
    EXPECT_TRUE(o.Untouched());
    EXPECT_EQ(wavy->n, poles);
    EXPECT_EQ(wavy->U, knotArray);
    EXPECT_EQ(wavy->U[4], innerKnot);
    EXPECT_EQ(wavy->P[0].x, firstPole);
  }
  E_clrerr();
}

// What needs no OCCT still works in this build: the same curve evaluates and splits.
TEST(KernelWithoutOcct, TheRestOfTheLibraryWorks) {
  Stack s;
  curve* wavy = WavyCurve(s());
  ASSERT_NE(wavy, nullptr);
  const point own = OwnEval(wavy, 1.25);
  point p{};
  EXPECT_EQ(N_curevn(wavy, 1.25, 2, &p), 0);
  EXPECT_LT(Dist(p, own), 1e-12);
  EXPECT_TRUE(NoError());
}

}  // namespace

// The kernel's searches that run on OCCT answer 1001 "not available in this build"; the fits
// that need no OCCT still work.
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

TEST(KernelWithoutOcct, SearchesOnOcctAnswerNotAvailable) {
  QkContext context;
  QkCylinder cylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0, 0, 0);
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(3, 0, 0), QkVector3d(3, 0, 1),
                                              line, 0), 1000);
  const QkExtent2d d = cylinder.GetNaturalUVDomain();
  QkSolutionArray solutions;
  QkTA<QkVector3d> points;
  QkTA<QkBSplineCurve*> uvs;
  double distance = 0, second = 0;
  int found = 0;
  double t = 0;
  qkos_ClearTrace();
  EXPECT_EQ(cylinder.GlobalPointSolve(d, 3, QkVector3d(3, 0, 0), 1e-9, nullptr, 1, solutions), 1001);
  EXPECT_EQ(line->GlobalPointSolve(line->GetNaturalInterval(), 3, QkVector3d(0, 0, 0), 1e-9, nullptr,
                                   nullptr, 0, solutions), 1001);
  EXPECT_EQ(line->DropPoint(line->GetNaturalInterval(), QkVector3d(0, 0, 0), nullptr, 1e-9, nullptr,
                            found, t, distance), 1001);
  EXPECT_EQ(line->Tessellate(line->GetNaturalInterval(), 1e-3, 10.0, 0, nullptr, points), 1001);
  EXPECT_EQ(line->GlobalCurveIntersect(line->GetNaturalInterval(), *line, line->GetNaturalInterval(),
                                       1e-9, solutions), 1001);
  EXPECT_EQ(line->GlobalCurveSelfIntersect(line->GetNaturalInterval(), 1e-9, solutions), 1001);
  EXPECT_EQ(cylinder.DropCurve(context, d, *line, line->GetNaturalInterval(), 1e-7, distance,
                               second, uvs), 1001);
  const std::vector<QkosTraceEntry> trace = qkos_GetTrace();
  ASSERT_EQ(trace.size(), 7u);
  for (const QkosTraceEntry& e : trace) {
    EXPECT_EQ(e.code, 1001);
    EXPECT_EQ(e.text, "not available in this build");
  }
  qkos_ClearTrace();
  // Approximation and lifting need no OCCT.
  QkTA<double> breaks;
  double achieved = 0;
  QkBSplineCurve* fit = nullptr;
  EXPECT_EQ(line->ApproximateCurve(context, 0, breaks, 1e-6, achieved, fit, 0), 1000);
  delete fit;
  delete line;
}

}  // namespace
