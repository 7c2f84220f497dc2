// The parameter-space trim loop: natural outer loops, degenerate curves, curves outside the
// domain, iso rectangles, orientation and hand-over, the tolerance bump, gap filling and the
// whole clean-up.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvRuvoTrimContextTestSupport.h"
#include "ZvRuvoTrimLoop2d.h"
#include "ZvRuvoTrimTestSupport.h"
#include "qk/QkSurfOfRevolution.h"

namespace zvtrimtest {
namespace {

// Builds a single-span curve through three poles. With multiplicity 3 at both knots 0 and 1, the
// pole count 3 = 6 − degree − 1 gives degree 2, so the curve starts at a and ends at c. If
// creation fails, the EXPECT records it and the null curve is returned.
QkBSplineCurve* Quadratic(const QkContext& context, const QkVector3d& a, const QkVector3d& b,
                          const QkVector3d& c) {
  QkTA<QkVector3d> poles;
  poles.Add(a);
  poles.Add(b);
  poles.Add(c);
  QkTA<uint32_t> mults;
  mults.Add(3);
  mults.Add(3);
  QkTA<double> knots;
  knots.Add(0);
  knots.Add(1);
  QkBSplineCurve* curve = nullptr;
  EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, 2, 2, poles, 0, mults, knots, 0, nullptr,
                                            nullptr, curve),
            1000);
  return curve;
}

// A flat 10 by 10 patch; the expected strings in the tests show its parameters running over 0 to 1
// in u and v.
QkSurface* Square(const QkContext& c) {
  return Bilinear(c, P(0, 0, 0), P(0, 10, 0), P(10, 0, 0), P(10, 10, 0));
}

// The side u = 0 collapses onto the origin.
QkSurface* OnePole(const QkContext& c) {
  // The first two corners coincide, so the side at u = 0 has zero length in model space.
  return Bilinear(c, P(0, 0, 0), P(0, 0, 0), P(10, 0, 0), P(10, 10, 0));
}

std::string Ends(const QkBSplineCurve* c) {
  QkVector3d s, e;
  EXPECT_EQ(c->GetEnds(s, e), 1000);
  char text[160];
  std::snprintf(text, sizeof text, "(%.7g,%.7g)-(%.7g,%.7g)", s.x, s.y, e.x, e.y);
  return text;
}

// Each test rebuilds the surface and loop through Make. The loop keeps a pointer to the surface,
// so TearDown must destroy the loop before the surface.
class TrimLoop2dTest : public TrimContextTest {
 protected:
  std::unique_ptr<ZvRuvoSurface> surface;
  std::unique_ptr<ZvRuvoTrimLoop2d> loop;

  void TearDown() override {
    loop.reset();
    surface.reset();
    TrimContextTest::TearDown();
  }
  // Clears the logger after set-up so that each test compares only the messages of the step it
  // calls.
  void Make(QkSurface* s) {
    surface.reset(new ZvRuvoSurface(ruvo));
    ASSERT_EQ(surface->SetupSurface(s), 1000) << DescribeTrace();
    loop.reset(new ZvRuvoTrimLoop2d(ruvo, surface.get()));
    logger.lines.clear();
  }
  // The container is checked after every push so that a failed allocation stops the helper. The
  // ASSERTs here leave only this helper, not the calling test.
  void SetCurves(const std::vector<QkBSplineCurve*>& list) {
    ZvStdVector<QkBSplineCurve*> v;
    for (QkBSplineCurve* c : list) {
      v.push_back(c);
      ASSERT_EQ(v.IsOkay(), ZV_OK);
    }
    ASSERT_EQ(loop->SetupTrimLoop(v), 1000);
  }
  // Lines through the points in order, closed back to the first.
  void SetPolygon(const std::vector<QkVector3d>& points) {
    std::vector<QkBSplineCurve*> list;
    // The modulo closes the polygon: three points give three lines, the last running back to the
    // first point.
    for (size_t i = 0; i < points.size(); ++i)
      list.push_back(Line(context, points[i], points[(i + 1) % points.size()]));
    SetCurves(list);
  }
  std::vector<std::string> Describe() const {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < loop->GetCurveCount(); ++i) out.push_back(Ends(loop->GetCurve(i)));
    return out;
  }
};

// On the square, the natural loop runs counter-clockwise round the unit domain. On the one-pole
// patch, the zero-length side (0,1)-(0,0) is the one left out.
TEST_F(TrimLoop2dTest, NaturalOuterLoopLeavesDegenerateSidesOut) {
  struct Case {
    const char* name;
    std::function<QkSurface*(const QkContext&)> make;
    std::vector<std::string> curves;
  };
  const std::vector<Case> cases = {
      {"square", Square, {"(0,0)-(1,0)", "(1,0)-(1,1)", "(1,1)-(0,1)", "(0,1)-(0,0)"}},
      {"one pole", OnePole, {"(0,0)-(1,0)", "(1,0)-(1,1)", "(1,1)-(0,1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.make(context));
    ASSERT_EQ(loop->SetupNaturalOuterTrimLoop(), 1000);
    EXPECT_TRUE(loop->IsSetUp());
    EXPECT_EQ(Describe(), c.curves);
    EXPECT_TRUE(loop->CheckDimension());
  }
}

TEST_F(TrimLoop2dTest, DegenerateCurves) {
  // The first curve is 1e-6 long in UV. The second lies on u = 0, which the one-pole patch
  // collapses to a point. Only the third survives, and each removal logs one line.
  Make(OnePole(context));
  // Within twice the UV tolerance in UV, and along the collapsed side on the surface.
  SetCurves({Line(context, P(0.5, 0.5), P(0.5 + 1e-6, 0.5)),
             Line(context, P(0, 0.2), P(0, 0.9)),
             Line(context, P(0.2, 0.2), P(0.9, 0.2))});
  EXPECT_EQ(loop->RemoveDegenerateCurves(), 1000);
  EXPECT_EQ(Describe(), std::vector<std::string>{"(0.2,0.2)-(0.9,0.2)"});
  EXPECT_EQ(logger.lines,
            (std::vector<std::string>{
                "1 UV Curve was degenerate -- deleting",
                "1 UV Curve (~length 0) was degenerate in model space -- deleting"}));

  // Both curves are degenerate in UV, so removal leaves an empty loop, which is refused with 2309
  // after both log lines.
  Make(Square(context));
  SetCurves({Line(context, P(0.5, 0.5), P(0.5 + 1e-6, 0.5)),
             Line(context, P(0.5 + 1e-6, 0.5), P(0.5, 0.5 + 1e-6))});
  EXPECT_EQ(loop->RemoveDegenerateCurves(), 2309);
  EXPECT_EQ(loop->GetCurveCount(), 0u);
  EXPECT_EQ(logger.lines.size(), 2u);
  qkos_ClearTrace();
}

TEST_F(TrimLoop2dTest, CurvesOutsideTheDomain) {
  // Wholly outside: a straight line between the clamped ends of its tessellation.
  Make(Square(context));
  // All three poles lie above v = 1, so the whole curve is outside the domain. It is replaced by a
  // degree-1 line.
  SetCurves({Quadratic(context, P(0.2, 1.2), P(0.5, 1.5), P(0.8, 1.2))});
  EXPECT_EQ(loop->CheckForCurvesOutsideUVSpace(), 1000);
  EXPECT_EQ(Describe(), std::vector<std::string>{"(0.2,1)-(0.8,1)"});
  EXPECT_EQ(loop->GetCurve(0)->GetDegree(), 1u);

  // Crossing an open surface's border: clamped into the domain.
  Make(Square(context));
  // At t = 0.5 this curve reaches v = 0.25·0.5 + 0.5·2 + 0.25·0.5 = 1.25, above the border. After
  // clamping, its box stays between 0.9 and 1 at the top, and the loop lies on the surface.
  SetCurves({Quadratic(context, P(0.2, 0.5), P(0.5, 2.0), P(0.8, 0.5))});
  EXPECT_EQ(loop->CheckForCurvesOutsideUVSpace(), 1000);
  QkExtent2d box;
  ASSERT_EQ(loop->Bounds(box), 1000);
  EXPECT_LE(box.GetMax().y, 1.0 + 1e-12);
  EXPECT_GT(box.GetMax().y, 0.9);
  EXPECT_EQ(loop->VerifyLoopOnSurface(), 1000);

  // Crossing a closed surface's border by more than a hundredth of the larger side: 2318.
  Make(new (context) QkCylinder(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 2.0, 0, 0));
  ASSERT_TRUE(surface->IsClosed());
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double du = d.GetMax().x - d.GetMin().x, dv = d.GetMax().y - d.GetMin().y;
  const double vm = d.GetMin().y + 0.5 * dv;
  // At t = 0.5 the curve reaches u = min + (0.25·0.8 + 0.5·1.4 + 0.25·0.8)·du = min + 1.1·du, a
  // tenth of the period past the closed border.
  SetCurves({Quadratic(context, P(d.GetMin().x + 0.8 * du, vm),
                       P(d.GetMin().x + 1.4 * du, vm + 0.1 * dv),
                       P(d.GetMin().x + 0.8 * du, vm + 0.2 * dv))});
  EXPECT_EQ(loop->CheckForCurvesOutsideUVSpace(), 2318);
  qkos_ClearTrace();
}

TEST_F(TrimLoop2dTest, IsoRectangles) {
  struct Case {
    const char* name;
    std::function<QkSurface*(const QkContext&)> make;
    std::vector<std::pair<QkVector3d, QkVector3d>> lines;
    bool iso;
  };
  // The unjoined rectangle has a 0.1 gap at (0.9, 0.1)-(0.9, 0.2). It is rejected on the square
  // but accepted on the one-pole patch. Splitting a side into two lines, or slanting one, also
  // fails the test.
  const std::vector<Case> cases = {
      {"joined",
       Square,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.1), P(0.9, 0.9)}, {P(0.9, 0.9), P(0.1, 0.9)},
        {P(0.1, 0.9), P(0.1, 0.1)}},
       true},
      {"unjoined without a pole",
       Square,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.2), P(0.9, 0.9)}, {P(0.9, 0.9), P(0.1, 0.9)},
        {P(0.1, 0.9), P(0.1, 0.1)}},
       false},
      {"unjoined at a pole",
       OnePole,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.2), P(0.9, 0.9)}, {P(0.9, 0.9), P(0.1, 0.9)},
        {P(0.1, 0.9), P(0.1, 0.1)}},
       true},
      {"five iso lines",
       OnePole,
       {{P(0.1, 0.1), P(0.5, 0.1)}, {P(0.5, 0.1), P(0.9, 0.1)}, {P(0.9, 0.1), P(0.9, 0.9)},
        {P(0.9, 0.9), P(0.1, 0.9)}, {P(0.1, 0.9), P(0.1, 0.1)}},
       false},
      {"a slanted line",
       Square,
       {{P(0.1, 0.1), P(0.9, 0.2)}, {P(0.9, 0.2), P(0.9, 0.9)}, {P(0.9, 0.9), P(0.1, 0.9)},
        {P(0.1, 0.9), P(0.1, 0.1)}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(c.make(context));
    std::vector<QkBSplineCurve*> list;
    for (const auto& l : c.lines) list.push_back(Line(context, l.first, l.second));
    SetCurves(list);
    EXPECT_EQ(loop->TestForIsoRectangle(), c.iso);
  }
  // These bounds come from the last case's loop, the slanted one; its corners still span 0.1 to
  // 0.9 both ways.
  QkExtent2d box;
  EXPECT_EQ(loop->IsoRectangleBounds(box), 1000);
  ExpectVec(box.GetMin(), 0.1, 0.1);
  ExpectVec(box.GetMax(), 0.9, 0.9);
}

TEST_F(TrimLoop2dTest, OrientationAndTransfer) {
  Make(Square(context));
  SetPolygon({P(0.1, 0.1), P(0.9, 0.1), P(0.5, 0.9)});  // counter-clockwise
  // Starting from the opposite value makes the check that FindOrientation yields outer meaningful.
  ZvTTLLoopStatus status = ZvTTLInnerLoop;
  ASSERT_EQ(loop->FindOrientation(status), 1000);
  EXPECT_EQ(status, ZvTTLOuterLoop);
  const std::vector<QkBSplineCurve*> before = {loop->GetCurve(0), loop->GetCurve(1),
                                               loop->GetCurve(2)};
  ASSERT_EQ(loop->SelectOrientation(ZvTTLInnerLoop), 1000);
  EXPECT_TRUE(loop->IsReversed());
  ASSERT_EQ(loop->FindOrientation(status), 1000);
  EXPECT_EQ(status, ZvTTLInnerLoop);

  QkTA<unsigned long> counts;
  QkTA<QkBSplineCurve*> curves;
  QkTA<QkOrTy> orientations;
  // After the loop is reversed, the hand-over gives one loop of three curves in reverse order,
  // each marked opposite. It also logs one line.
  ASSERT_EQ(loop->TransferLoop(counts, curves, orientations), 1000);
  ASSERT_EQ(counts.GetSize(), 1u);
  EXPECT_EQ(counts[0], 3u);
  ASSERT_EQ(curves.GetSize(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(curves[i], before[2 - i]);
    EXPECT_EQ(orientations[i], QK_OR_OPPOSITE);
  }
  EXPECT_EQ(logger.lines, std::vector<std::string>{"1 Using loop in opposite direction"});
  // The curves are the receiver's now: a second transfer is refused.
  EXPECT_EQ(loop->TransferLoop(counts, curves, orientations), 1005);
  // Ownership of the curves passed with the first transfer, so the loop is destroyed first and the
  // test deletes the curves exactly once.
  loop.reset();
  for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  qkos_ClearTrace();
}

TEST_F(TrimLoop2dTest, SmallToleranceIsBumped) {
  // The patch is 1000 by 1000. The check raises the context's 3D tolerance tenfold, from 0.001 to
  // 0.01, and logs the change.
  Make(Bilinear(context, P(0, 0, 0), P(0, 1000, 0), P(1000, 0, 0), P(1000, 1000, 0)));
  SetCurves({Line(context, P(0, 0.5), P(1, 0.5))});
  EXPECT_EQ(loop->CheckForSmallTolerance(), 1000);
  EXPECT_NEAR(ruvo.GetTolerance3d(), 0.01, 1e-15);
  EXPECT_EQ(logger.lines, std::vector<std::string>{
                              "1 Bumping 3D tolerance from 0.001 to 0.01 for this trimmed surface"});
}

TEST_F(TrimLoop2dTest, ReparameterizesAndVerifies) {
  Make(Square(context));
  SetPolygon({P(0.25, 0.25), P(0.75, 0.25), P(0.5, 0.75)});
  EXPECT_EQ(loop->VerifyLoopInsideUVInterior(), 1000);
  // Maps the unit box onto [2, 4] × [0, 1], so u' = 2 + 2u: 0.25 becomes 2.5, 0.75 becomes 3.5 and
  // 0.5 becomes 3, while v is unchanged.
  ASSERT_EQ(loop->ReparameterizeUVSpace(QkExtent2d(QkVector2d(0, 0), QkVector2d(1, 1)),
                                        QkExtent2d(QkVector2d(2, 0), QkVector2d(4, 1))),
            1000);
  EXPECT_EQ(Describe(), (std::vector<std::string>{"(2.5,0.25)-(3.5,0.25)", "(3.5,0.25)-(3,0.75)",
                                                  "(3,0.75)-(2.5,0.25)"}));
  EXPECT_TRUE(loop->CheckDimension());
  // The mapped loop lies outside the surface's domain, so the interior check gives 1001 and the
  // on-surface check gives 2318.
  EXPECT_EQ(loop->VerifyLoopInsideUVInterior(), 1001);
  EXPECT_EQ(loop->VerifyLoopOnSurface(), 2318);
  qkos_ClearTrace();
}

// One gap-filling scenario: the expected result code, the curve ends afterwards, the logged lines,
// and whether the surface reports a late singularity.
struct GapCase {
  const char* name;
  std::function<QkSurface*(const QkContext&)> make;
  std::vector<std::vector<QkVector3d>> curves;  // lines (two points) or quadratics (three)
  ZvResultCode code;
  std::vector<std::string> after;
  std::vector<std::string> log;
  bool late = false;
};

// Lets gtest print a parameter by its name instead of dumping its bytes. The overload is found
// because it shares GapCase's namespace.
void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

// Rows u = 0, 0.5 and 1; the row at u = 0.5 is only 1e-4 long: a degenerate stretch inside the
// domain that the set-up does not look for.
QkSurface* PinchedInTheMiddle(const QkContext& c) {
  return DegreeOneNet(c, {{P(0, 0, 0), P(0, 10, 0)}, {P(5, 5, 0), P(5, 5.0001, 0)},
                          {P(10, 0, 0), P(10, 10, 0)}},
                      {0, 0.5, 1}, {0, 1});
}

const std::vector<GapCase>& GapCases() {
  // Kept static so that ValuesIn and the name generator read the same storage. A 5e-7 gap is
  // closed at its midpoint 0.10000025. A 0.01 gap gets a new line. Ends 2e-5 from the pole move
  // onto u = 0. In the pinched case, the reported width 6e-05 is the 0.6 span of v times the 1e-4
  // row length.
  static const std::vector<GapCase> cases = {
      {"exact meets are untouched", Square,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.1), P(0.5, 0.9)}, {P(0.5, 0.9), P(0.1, 0.1)}},
       1000, {"(0.1,0.1)-(0.9,0.1)", "(0.9,0.1)-(0.5,0.9)", "(0.5,0.9)-(0.1,0.1)"}, {}},
      {"half a UV tolerance is closed at its midpoint", Square,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.1 + 5e-7), P(0.5, 0.9)}, {P(0.5, 0.9), P(0.1, 0.1)}},
       1000, {"(0.1,0.1)-(0.9,0.1000003)", "(0.9,0.1000003)-(0.5,0.9)", "(0.5,0.9)-(0.1,0.1)"},
       {"1     Tweaking curve ends"}},
      {"a UV line is inserted", Square,
       {{P(0.1, 0.1), P(0.9, 0.1)}, {P(0.9, 0.11), P(0.5, 0.9)}, {P(0.5, 0.9), P(0.1, 0.1)}},
       1000,
       {"(0.1,0.1)-(0.9,0.1)", "(0.9,0.1)-(0.9,0.11)", "(0.9,0.11)-(0.5,0.9)",
        "(0.5,0.9)-(0.1,0.1)"},
       {"1 Inserted curve from (0.9, 0.1) to (0.9, 0.11)"}},
      {"ends near a pole move onto its side", OnePole,
       {{P(2e-5, 0.8), P(1, 0.5)}, {P(1, 0.5), P(2e-5, 0.2)}}, 1000,
       {"(0,0.8)-(1,0.5)", "(1,0.5)-(0,0.2)"},
       {"1 Editted end point to close gap", "1 Editted end point to close gap"}},
      {"an unrecorded degenerate stretch becomes a late singularity", PinchedInTheMiddle,
       {{P(0.5, 0.8), P(0.9, 0.5)}, {P(0.9, 0.5), P(0.5, 0.2)}}, 1000,
       {"(0.5,0.8)-(0.9,0.5)", "(0.9,0.5)-(0.5,0.2)"},
       {"1     Tweaking curve ends", "0 Unexpected singularity found:",
        "0 Singularity found at u = 0.5, v = [0.2, 0.8], width = 6e-05"},
       true},
      {"one curve forming the whole loop", Square,
       {{P(0.1, 0.1), P(0.9, 0.5), P(0.1, 0.1 + 5e-7)}}, 1000,
       {"(0.1,0.1000003)-(0.1,0.1000003)"}, {"1     Tweaking curve ends"}},
  };
  return cases;
}

class GapFillingTest : public TrimLoop2dTest, public ::testing::WithParamInterface<GapCase> {};

// Two points make a line and three make a quadratic. Every case must leave the loop with a
// consistent dimension.
TEST_P(GapFillingTest, FillsGaps) {
  const GapCase& c = GetParam();
  Make(c.make(context));
  std::vector<QkBSplineCurve*> list;
  for (const auto& p : c.curves)
    list.push_back(p.size() == 2 ? Line(context, p[0], p[1]) : Quadratic(context, p[0], p[1], p[2]));
  SetCurves(list);
  EXPECT_EQ(loop->FillInGaps(), c.code) << DescribeTrace();
  EXPECT_EQ(Describe(), c.after);
  EXPECT_EQ(logger.lines, c.log);
  EXPECT_EQ(surface->WereLateSingularitiesFound(), c.late);
  EXPECT_TRUE(loop->CheckDimension());
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_'.
// The cast avoids passing a negative char to isalnum, whose behaviour for such values is
// undefined.
INSTANTIATE_TEST_SUITE_P(Cases, GapFillingTest, ::testing::ValuesIn(GapCases()),
                         [](const ::testing::TestParamInfo<GapCase>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// A tweaked degree-1 curve becomes a curve of higher degree.
TEST_F(TrimLoop2dTest, TweakedLinesAreRaised) {
  Make(Square(context));
  SetPolygon({P(0.1, 0.1), P(0.9, 0.1), P(0.5, 0.9)});
  QkBSplineCurve* second = loop->GetCurve(1);
  // Moves the shared end of the first two lines to a point 4e-7 off their meet. Both lines then
  // come back as degree-3 curves.
  ASSERT_EQ(ZvRuvoTrimLoop2d::JoinCurveEnds(loop->GetCurve(0), second, P(0.9, 0.1000004)), 1000);
  EXPECT_EQ(loop->GetCurve(0)->GetDegree(), 3u);
  EXPECT_EQ(second->GetDegree(), 3u);
}

TEST_F(TrimLoop2dTest, CleanUpOfATessellatedLoop) {
  Make(Square(context));
  // A circle of 40 pieces with one gap of half a UV tolerance.
  std::vector<QkBSplineCurve*> list;
  const double pi = 3.14159265358979;
  // Angles grow with i, so the circle runs counter-clockwise and the cleaned loop must still be
  // outer. For i = 39 the end at(40) returns to at(0) before the 5e-7 shift.
  auto at = [&](int i) {
    const double a = 2 * pi * i / 40;
    return P(0.5 + 0.3 * std::cos(a), 0.5 + 0.3 * std::sin(a));
  };
  for (int i = 0; i < 40; ++i) {
    QkVector3d a = at(i), b = at(i + 1);
    if (i == 39) b = b + P(0, 5e-7);
    list.push_back(Line(context, a, b));
  }
  SetCurves(list);
  ASSERT_EQ(loop->CleanUp(), 1000) << DescribeTrace();
  // Fewer than 40 curves show that the pieces were replaced by an approximation, not just joined,
  // and the first log line must say so.
  EXPECT_LT(loop->GetCurveCount(), 40u);
  EXPECT_TRUE(loop->CheckDimension());
  ASSERT_FALSE(logger.lines.empty());
  EXPECT_EQ(logger.lines[0], "1 Loop replaced with smooth approximation");
  ZvTTLLoopStatus status = ZvTTLInnerLoop;
  ASSERT_EQ(loop->FindOrientation(status), 1000);
  EXPECT_EQ(status, ZvTTLOuterLoop);
}

TEST_F(TrimLoop2dTest, UVGapTolerance) {
  double g = 0;
  std::unique_ptr<QkSurface> square(Square(context));
  // Sides 10 long over unit parameters: the larger of 1/1000 and 0.001 / 10.
  EXPECT_EQ(ZvRuvoTrimLoop2d::EstimateUVGapTolerance(square.get(), 1e-3, g), 1000);
  // 0.001 / 10 = 1e-4 is below 1e-3, so the thousandth wins.
  EXPECT_DOUBLE_EQ(g, 1e-3);
  EXPECT_EQ(ZvRuvoTrimLoop2d::EstimateUVGapTolerance(square.get(), 0.5, g), 1000);
  // Here 0.5 / 10 = 0.05 exceeds 1e-3.
  EXPECT_DOUBLE_EQ(g, 0.05);
  // A side shorter than 10 tolerances keeps the thousandth.
  std::unique_ptr<QkSurface> pole(OnePole(context));
  EXPECT_EQ(ZvRuvoTrimLoop2d::EstimateUVGapTolerance(pole.get(), 0.5, g), 1000);
  EXPECT_DOUBLE_EQ(g, 1e-3);
}

}  // namespace
}  // namespace zvtrimtest

namespace zvtrimtest {
namespace {

// The loops' box decides the used width: a thin loop across a square narrows it.
TEST_F(TrimLoop2dTest, UsedWidthOfTheLoops) {
  Make(Square(context));
  // A band 0.0005 wide in v spans the whole width in u; the patch's 10-unit side stretches that
  // width to 0.005.
  SetPolygon({P(0, 0.5), P(1, 0.5), P(1, 0.5005), P(0, 0.5005)});
  ZvStdVector<ZvRuvoTrimLoop2d*> loops;
  loops.push_back(loop.get());
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  ASSERT_EQ(CheckSurfaceWidthUsed(ruvo, surface.get(), loops), 1000);
  // Across v the box is 0.005 long on the surface; the factor is 2 + 2 + 11.
  EXPECT_NEAR(ruvo.GetTolerance3d(), 0.005 / 15, 1e-12);
  EXPECT_EQ(logger.lines.size(), 2u);
}

// A polyline with a corner becomes two straight curves.
TEST_F(TrimLoop2dTest, SplitsAtCorners) {
  Make(Square(context));
  QkTA<QkVector3d> poles;
  QkTA<uint32_t> mults;
  QkTA<double> knots;
  const std::vector<QkVector3d> points = {P(0.1, 0.1), P(0.9, 0.1), P(0.9, 0.9)};
  // Knots 0, 1, 2 with multiplicities 2, 1, 2 give 5 − 1 − 1 = 3 poles for degree 1. The single
  // interior knot makes a corner at (0.9, 0.1).
  for (size_t i = 0; i < points.size(); ++i) {
    poles.Add(points[i]);
    knots.Add(static_cast<double>(i));
    mults.Add(i == 0 || i + 1 == points.size() ? 2u : 1u);
  }
  QkBSplineCurve* corner = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 2, 1, poles, 0, mults, knots, 0, nullptr,
                                            nullptr, corner),
            1000);
  SetCurves({corner, Line(context, P(0.9, 0.9), P(0.1, 0.1))});
  // Splitting at the corner turns the one polyline into two lines, so the loop holds three curves
  // in order.
  ASSERT_EQ(loop->SplitAtDiscontinuities(), 1000);
  EXPECT_EQ(Describe(), (std::vector<std::string>{"(0.1,0.1)-(0.9,0.1)", "(0.9,0.1)-(0.9,0.9)",
                                                  "(0.9,0.9)-(0.1,0.1)"}));
  EXPECT_TRUE(loop->CheckDimension());
}

}  // namespace
}  // namespace zvtrimtest
