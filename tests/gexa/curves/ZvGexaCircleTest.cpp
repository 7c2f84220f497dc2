// Circles: angle normalisation, the IGES form, reversed copies, the NURBS forms in every mode,
// flat arcs, and the parameter correction checked against the exact NURBS arc over many arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveTestSupport.h"
#include "ZvNurbsCircleParameterizationCorrector.h"

namespace {

using namespace zvgexatest;

class ZvGexaCircleTest : public GexaTest {};

// Builds the circle through the frame form of SetCircle. The result is checked with EXPECT, so a
// refused set does not stop the test.
std::unique_ptr<ZvGexaCircle> Circle(const ZvCoordinateSystem& frame, double r, double start,
                                     double end) {
  std::unique_ptr<ZvGexaCircle> c(new ZvGexaCircle);
  EXPECT_EQ(c->SetCircle(frame, r, start, end), ZV_OK);
  return c;
}

// Compares the curve's parameter range with the one expected, within tol, which defaults to 1e-14.
void ExpectRange(const ZvGexaCurve& c, double t0, double t1, double tol = 1e-14) {
  double a = 0, b = 0;
  ASSERT_EQ(c.GetParameterRange(a, b), ZV_OK);
  EXPECT_NEAR(a, t0, tol);
  EXPECT_NEAR(b, t1, tol);
}

TEST_F(ZvGexaCircleTest, AnglesAreNormalised) {
  struct Case {
    double start, end, t0, t1;
  };
  // Each case gives the angles passed and the range expected. The start is shifted by whole turns
  // into [0, 2pi): for example, -pi/2 to pi/2 becomes 3pi/2 to 5pi/2, and -7pi to -6.5pi moves up
  // four turns to pi to 1.5pi. In the last case, t1 = 0 marks that only the sweep is checked.
  const Case cases[] = {
      {-kPi / 2, kPi / 2, 3 * kPi / 2, 5 * kPi / 2},
      {1, 1, 1, 1 + 2 * kPi},                 // equal angles: a full turn
      {0.5, 0.25, 0.5, 0.25 + 2 * kPi},       // an end below the start
      {2, 9, 2, 9},                            // more than a turn stays
      {-7 * kPi, -6.5 * kPi, kPi, 1.5 * kPi},  // several turns at once
      {-1e15, -1e15 + 1, std::fmod(-1e15, 2 * kPi) + 2 * kPi, 0},
  };
  for (const Case& c : cases) {
    auto circle = Circle(StandardFrame(), 1, c.start, c.end);
    double t0 = 0, t1 = 0;
    circle->GetParameterRange(t0, t1);
    EXPECT_GE(t0, 0);
    // The start must lie in [0, 2pi), with a slack of 1e-9, and stay below the end.
    EXPECT_LT(t0, 2 * kPi + 1e-9);
    EXPECT_LT(t0, t1);
    if (c.t1 != 0) {
      ExpectRange(*circle, c.t0, c.t1, 1e-13);
    } else {
      // Near 1e15 the turns cannot be removed precisely, so only the sweep of about 1 is checked,
      // to within 1e-3.
      EXPECT_NEAR(t1 - t0, 1, 1e-3);
    }
  }
}

TEST_F(ZvGexaCircleTest, AnglesThatNoTurnCanOrderAreRefusedWithTheCircleUnchanged) {
  // At a magnitude of 1e17, neighbouring doubles lie 16 apart, more than a turn. Like NaN and the
  // infinities, such angles leave no start and end that can be placed within a turn of each other.
  const double bad[][2] = {{NAN, 1}, {0, INFINITY}, {-INFINITY, 0}, {1e17, 0}, {-1e17, 1},
                           {0, -1e17}};
  for (const auto& angles : bad) {
    // Each case starts from a known circle, so the refused set can be shown to keep the radius,
    // the range and the centre.
    auto circle = Circle(StandardFrame(), 2, 0.5, 1);
    // The new frame is centred at (1, 1, 1), so a set that was partly applied would show up in the
    // centre.
    EXPECT_EQ(circle->SetCircle(TiltedFrame(P(1, 1, 1), 1), 3, angles[0], angles[1]), ZV_FAIL)
        << angles[0] << " " << angles[1];
    EXPECT_EQ(circle->GetRadius(), 2);
    ExpectRange(*circle, 0.5, 1);
    point c;
    circle->GetCenter(c);
    EXPECT_TRUE(Near(c, P(0, 0, 0)));
  }
}

TEST_F(ZvGexaCircleTest, TheIgesFormStartsAtItsStartPoint) {
  ZvGexaCircle full;
  // The expected start point (1, 3, 2) lies a radius 2 straight up from (1, 1) at height 2, which
  // gives the start angle pi/2. Equal start and end points give a full turn.
  ASSERT_EQ(full.SetCircle(2, 1, 1, 1, 3, 1, 3), ZV_OK);
  ExpectRange(full, kPi / 2, kPi / 2 + 2 * kPi);
  EXPECT_EQ(full.GetRadius(), 2);
  point start, end;
  ASSERT_EQ(full.GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(1, 3, 2)));
  EXPECT_TRUE(Near(end, P(1, 3, 2)));
  // A start angle of -1e-13 becomes 0 and the end grows by the same.
  const double y1 = -1e-13;
  ZvGexaCircle nearly;
  ASSERT_EQ(nearly.SetCircle(0, 0, 0, 1, y1, 0, 1), ZV_OK);
  double t0 = 0, t1 = 0;
  nearly.GetParameterRange(t0, t1);
  EXPECT_EQ(t0, 0);
  EXPECT_DOUBLE_EQ(t1, kPi / 2 - std::atan2(y1, 1));
}

TEST_F(ZvGexaCircleTest, AReversedCopyRunsBackInAFrameWithTheYAxisNegated) {
  auto circle = Circle(TiltedFrame(P(1, 2, 3), 0.4), 1.5, 0, kPi / 2);
  circle->AddAttribute(Named("arc"));
  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(circle->MakeReversedCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> owned(copy);
  // With its y axis negated, the reversed quarter runs over 3pi/2 to 2pi. Its angle t matches the
  // source's angle 2pi - t.
  ExpectRange(*copy, 3 * kPi / 2, 2 * kPi);
  const ZvGexaCircle* reversed = static_cast<const ZvGexaCircle*>(copy);
  point y, yr;
  circle->GetYAxis(y);
  reversed->GetYAxis(yr);
  EXPECT_TRUE(Near(yr, P(-y.x, -y.y, -y.z)));
  point s0, e0, s1, e1;
  ASSERT_EQ(circle->GetEndPoints(s0, e0), ZV_OK);
  ASSERT_EQ(copy->GetEndPoints(s1, e1), ZV_OK);
  EXPECT_TRUE(Near(s1, e0));
  EXPECT_TRUE(Near(e1, s0));
  // Every point is on the source at the mirrored angle.
  for (double t = 3 * kPi / 2; t <= 2 * kPi; t += 0.1) {
    point a, b;
    copy->Evaluate(t, a);
    circle->Evaluate(2 * kPi - t, b);
    EXPECT_TRUE(Near(a, b));
  }
  EXPECT_EQ(Types(copy->GetFirstAttribute()), Types(circle->GetFirstAttribute()));
}

TEST_F(ZvGexaCircleTest, AQuarterCircleIsOneSectorOfWeightCos45) {
  ZvGexaStack stack;
  auto circle = Circle(StandardFrame(), 2, 0.3, 0.3 + kPi / 2);
  // One quadratic sector: six knots for degree 2 mean three poles. The middle weight is the cosine
  // of half the 90-degree sweep.
  curve* record = ExactForm(*circle, stack());
  ASSERT_EQ(record->n, 2);
  EXPECT_NEAR(Weight(record, 1), std::cos(kPi / 4), 1e-15);
  EXPECT_TRUE(KnotsNear(record, {0.3, 0.3, 0.3, 0.3 + kPi / 2, 0.3 + kPi / 2, 0.3 + kPi / 2}));
  double corrected = 0;
  // At the middle of a single symmetric sector, the corrected parameter is the angle itself.
  ASSERT_EQ(circle->CorrectForNurbsParameterization(0.3 + kPi / 4, corrected), ZV_OK);
  EXPECT_NEAR(corrected, 0.3 + kPi / 4, 1e-14);
}

// The exact NURBS arc at the corrected parameter is the circle's point, over arcs of every start
// and sweep in tilted frames.
TEST_F(ZvGexaCircleTest, TheCorrectedParameterFindsTheSamePointOnTheNurbsArc) {
  // The fixed seed makes every arc, frame and radius the same on each run.
  std::mt19937 random(2021);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::pair<double, double>> arcs;  // start, sweep
  // Sweeps of one turn at most, and of several turns, whose forms repeat the turns.
  for (double sweep : {kPi / 2, kPi, 3 * kPi / 2, 2 * kPi, kPi / 2 + 1e-12, kPi / 2 - 1e-12,
                       2 * kPi + 0.5, 3 * kPi, 4 * kPi, 9.5 * kPi})
    for (double start : {-2 * kPi, -1.0, 0.0, 2.5, 2 * kPi}) arcs.emplace_back(start, sweep);
  // A thousand random arcs start in [-2pi, 2pi). Every fourth sweeps up to 8pi and the rest up to
  // 2pi; 1 - unit keeps each sweep above 0.
  for (int i = 0; i < 1000; ++i)
    arcs.emplace_back(-2 * kPi + 4 * kPi * unit(random),
                      (i % 4 == 0 ? 8 : 2) * kPi * (1 - unit(random)));
  double worst = 0;
  for (const auto& arc : arcs) {
    ZvGexaStack stack;
    // Radii lie in [0.5, 4.5).
    const double radius = 0.5 + 4 * unit(random);
    auto circle = Circle(TiltedFrame(P(unit(random), -2, 1), 6 * unit(random)), radius,
                                 arc.first, arc.first + arc.second);
    double t0 = 0, t1 = 0;
    circle->GetParameterRange(t0, t1);
    curve* record = ExactForm(*circle, stack());
    for (int k = 0; k < 50; ++k) {
      // Fifty samples that include both ends: k / 49 reaches 1 at k = 49.
      const double t = t0 + (t1 - t0) * k / 49;
      double corrected = 0;
      ASSERT_EQ(circle->CorrectForNurbsParameterization(t, corrected), ZV_OK)
          << arc.first << " " << arc.second;
      point expected;
      circle->Evaluate(t, expected);
      // Dividing by the radius lets the single bound of 1e-9 hold for circles of every size.
      const double d = Distance(At(record, corrected), expected) / radius;
      worst = std::fmax(worst, d);
      ASSERT_LE(d, 1e-9) << "start " << arc.first << " sweep " << arc.second << " t " << t;
    }
  }
  // The worst relative deviation seen is recorded as a property of the test.
  char worstText[32];
  std::snprintf(worstText, sizeof worstText, "%.3g", worst);
  RecordProperty("worst relative deviation", worstText);
}

TEST_F(ZvGexaCircleTest, AnglesJustPastTheEndCorrectAsTheEndAndFurtherOnesFail) {
  auto circle = Circle(StandardFrame(), 1, 0.5, 2.5);
  double atEnd = 0, past = 0, atStart = 0, before = 0;
  ASSERT_EQ(circle->CorrectForNurbsParameterization(2.5, atEnd), ZV_OK);
  // 2.505 lies 0.005 past the end and still corrects to the end's own value, and 0.495 to the
  // start's. At 0.02 beyond either end, as with NaN, the call fails with 1020.
  ASSERT_EQ(circle->CorrectForNurbsParameterization(2.505, past), ZV_OK);
  EXPECT_EQ(past, atEnd);
  EXPECT_NEAR(atEnd, 2.5, 1e-14);
  ASSERT_EQ(circle->CorrectForNurbsParameterization(0.5, atStart), ZV_OK);
  ASSERT_EQ(circle->CorrectForNurbsParameterization(0.495, before), ZV_OK);
  EXPECT_EQ(before, atStart);
  EXPECT_EQ(circle->CorrectForNurbsParameterization(2.52, past), 1020);
  EXPECT_EQ(circle->CorrectForNurbsParameterization(0.48, past), 1020);
  EXPECT_EQ(circle->CorrectForNurbsParameterization(NAN, past), 1020);
}

TEST_F(ZvGexaCircleTest, TheCorrectionFollowsTheAnglesSetAfterIt) {
  auto circle = Circle(StandardFrame(), 1, 0, kPi / 2);
  double corrected = 0;
  // The first correction is made while the arc is a single quarter. After the arc is set again,
  // the corrections must follow the new angles.
  ASSERT_EQ(circle->CorrectForNurbsParameterization(kPi / 4, corrected), ZV_OK);
  // Now three sectors: the middle of the arc is the middle of the middle sector.
  ASSERT_EQ(circle->SetCircle(StandardFrame(), 1, 0, 3 * kPi / 2), ZV_OK);
  ASSERT_EQ(circle->CorrectForNurbsParameterization(3 * kPi / 4, corrected), ZV_OK);
  EXPECT_NEAR(corrected, 3 * kPi / 4, 1e-14);
  // 1.4pi falls in the third sector, so it is checked against the exact form instead of by
  // symmetry.
  ASSERT_EQ(circle->CorrectForNurbsParameterization(1.4 * kPi, corrected), ZV_OK);
  ZvGexaStack stack;
  point expected;
  circle->Evaluate(1.4 * kPi, expected);
  EXPECT_TRUE(Near(At(ExactForm(*circle, stack()), corrected), expected, 1e-12));
}

// Every mode's form traces the circle from its start to its end, whole turns repeated where the
// range holds more than one: the exact forms at the corrected parameters, the polynomial ones
// within the tolerance, and their knot ranges by mode.
TEST_F(ZvGexaCircleTest, TheModesGiveTheirKnotRangesAndTraceTheWholeRange) {
  ZvGexaStack stack;
  // The tolerance bounds only the polynomial modes. The exact ones must match to 1e-12.
  const double r = 2.5, tolerance = 1e-7;
  struct Case {
    double start, end;
  };
  // An arc, one and a half turns, and a turn and a bit.
  for (const Case& c : {Case{0.5, 2}, Case{0, 3 * kPi}, Case{1, 1 + 2 * kPi + 0.3}}) {
    SCOPED_TRACE(c.end);
    auto circle = Circle(TiltedFrame(P(0, 1, 0), 0.2), r, c.start, c.end);
    point centre;
    circle->GetCenter(centre);
    // U_iscurr is non-zero only for modes 0 and 1, which are checked at corrected parameters.
    // Modes 2 and 3 are held to the tolerance, and mode 3's range runs from 0 to r times the
    // sweep, the arc length.
    for (int mode = 0; mode <= 3; ++mode) {
      SCOPED_TRACE(mode);
      curve* record = nullptr;
      ASSERT_EQ(circle->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode),
                                        tolerance, record),
                ZV_OK);
      double t0 = 0, t1 = 0;
      U_curpar(record, &t0, &t1);
      EXPECT_NEAR(t0, mode == 3 ? 0 : c.start, 1e-14);
      EXPECT_NEAR(t1, mode == 3 ? r * (c.end - c.start) : c.end, 1e-13);
      EXPECT_EQ(U_iscurr(record) != 0, mode < 2);
      // The ends are the circle's own.
      point first, last;
      ASSERT_EQ(circle->GetEndPoints(first, last), ZV_OK);
      EXPECT_TRUE(Near(At(record, t0), first, 1e-12));
      EXPECT_TRUE(Near(At(record, t1), last, 1e-12));
      double worst = 0, travelled = 0;
      // before starts at the arc's first point, so travelled sums the chords between successive
      // samples.
      point before = first;
      for (int k = 0; k <= 400; ++k) {
        const double t = c.start + (c.end - c.start) * k / 400;
        point want;
        ASSERT_EQ(circle->Evaluate(t, want), ZV_OK);
        if (mode < 2) {
          double corrected = 0;
          ASSERT_EQ(circle->CorrectForNurbsParameterization(t, corrected), ZV_OK);
          worst = std::fmax(worst, Distance(At(record, corrected), want));
        } else {
          // The polynomial forms are sampled evenly over their own range and checked only by their
          // distance from the centre, not against the circle's point at the same angle.
          const point got = At(record, t0 + (t1 - t0) * k / 400);
          worst = std::fmax(worst, std::fabs(Distance(got, centre) - r));
          travelled += Distance(got, before);
          before = got;
        }
      }
      EXPECT_LT(worst, mode < 2 ? 1e-12 : tolerance);
      // The polynomial forms go the whole way round as often as the range does.
      if (mode >= 2) {
        // The summed chords must come to r times the sweep. For one and a half turns that is 2.5 *
        // 3pi, about 23.56, which a form that stopped after one turn would miss.
        EXPECT_NEAR(travelled, r * (c.end - c.start), 1e-3);
      }
    }
  }
  // Beyond a hundred turns no form is made.
  auto wound = Circle(StandardFrame(), 1, 0, 2 * kPi * 100.5);
  for (int mode = 0; mode <= 3; ++mode) {
    curve* record = nullptr;
    EXPECT_EQ(wound->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode), 1e-6,
                                     record),
              ZV_FAIL)
        << mode;
  }
}

// A negative radius evaluates the circle of its size half a turn round: every form follows the
// points the circle evaluates. A radius of 0 or one that is not a number makes no form.
TEST_F(ZvGexaCircleTest, ANegativeRadiusConvertsAsItEvaluatesAndNoRadiusIsRefused) {
  ZvGexaStack stack;
  const ZvCoordinateSystem frame = TiltedFrame(P(1, -1, 2), 0.6);
  // An arc, and a flat one of a small circle.
  const struct {
    double radius, start, end;
  } arcs[] = {{-2, 0.3, 2.1}, {-1e-6, 1, 1.01}, {-3, 0, 3 * kPi}};
  for (const auto& arc : arcs) {
    SCOPED_TRACE(arc.radius);
    auto circle = Circle(frame, arc.radius, arc.start, arc.end);
    point centre;
    circle->GetCenter(centre);
    for (int mode = 0; mode <= 3; ++mode) {
      SCOPED_TRACE(mode);
      curve* record = nullptr;
      ASSERT_EQ(circle->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode), 1e-9,
                                        record),
                ZV_OK);
      double t0 = 0, t1 = 0;
      U_curpar(record, &t0, &t1);
      point first, last;
      ASSERT_EQ(circle->GetEndPoints(first, last), ZV_OK);
      EXPECT_TRUE(Near(At(record, t0), first, 1e-12));
      EXPECT_TRUE(Near(At(record, t1), last, 1e-12));
      for (int k = 0; k <= 50; ++k) {
        const double t = arc.start + (arc.end - arc.start) * k / 50;
        point want;
        ASSERT_EQ(circle->Evaluate(t, want), ZV_OK);
        // The corrected parameter is checked only where the form is quadratic. A line form is
        // checked by distance alone.
        if (mode < 2 && record->p == 2) {
          double corrected = 0;
          ASSERT_EQ(circle->CorrectForNurbsParameterization(t, corrected), ZV_OK);
          EXPECT_TRUE(Near(At(record, corrected), want, 1e-12)) << t;
        }
        // Every sample lies -radius from the centre, the circle's size. A line form gets 2e-10,
        // room for the chord of the flat arc, which sags from the circle by about 1e-6 (1 - cos
        // 0.005), or 1.25e-11.
        EXPECT_NEAR(Distance(At(record, t0 + (t1 - t0) * k / 50), centre), -arc.radius,
                    record->p == 1 ? 2e-10 : 1e-9);
      }
    }
  }
  // A radius of 0, NaN or minus infinity makes no form in any mode, over a flat range or a wider
  // one.
  for (double radius : {0.0, double(NAN), -double(INFINITY)}) {
    auto none = Circle(frame, radius, 1, 1.001);  // a flat range
    auto arc = Circle(frame, radius, 1, 3);
    for (int mode = 0; mode <= 3; ++mode) {
      curve* record = nullptr;
      EXPECT_EQ(none->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode), 1e-6,
                                      record),
                ZV_FAIL)
          << radius << " " << mode;
      EXPECT_EQ(arc->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode), 1e-6,
                                     record),
                ZV_FAIL)
          << radius << " " << mode;
    }
  }
}

TEST_F(ZvGexaCircleTest, AFlatArcIsALineOverItsRangeInEveryMode) {
  ZvGexaStack stack;
  const double r = 1e-6;
  auto circle = Circle(TiltedFrame(P(3, 0, 0), 1), r, 1, 1.01);
  for (int mode = 0; mode <= 3; ++mode) {
    // The whole arc and a sub-range of it.
    for (const auto& range : {std::make_pair(1.0, 1.01), std::make_pair(1.002, 1.005)}) {
      curve* record = nullptr;
      // The overload with a range builds the form over that part of the arc only.
      ASSERT_EQ(circle->MakeSingleNurbs(stack(), static_cast<ZvGexaCurveNurbsMode>(mode),
                                       range.first, range.second, 1e-9, record),
                ZV_OK);
      EXPECT_EQ(record->n, 1);
      EXPECT_EQ(record->p, 1);
      double t0 = 0, t1 = 0;
      U_curpar(record, &t0, &t1);
      EXPECT_EQ(t0, mode == 3 ? 0 : range.first);
      // In mode 3 the range is the arc length of the part; for example, 1e-6 * 0.003 for the
      // sub-range.
      EXPECT_DOUBLE_EQ(t1, mode == 3 ? r * (range.second - range.first) : range.second);
      point p, q;
      circle->Evaluate(range.first, p);
      circle->Evaluate(range.second, q);
      // A tolerance of 0: the line's two poles are exactly the circle's points at the ends of the
      // range.
      EXPECT_TRUE(Near(Pole(record, 0), p, 0));
      EXPECT_TRUE(Near(Pole(record, 1), q, 0));
    }
  }
  // A sagitta of about 1.25e-9 is an arc.
  auto bulging = Circle(StandardFrame(), r, 1, 1.1);
  EXPECT_EQ(ExactForm(*bulging, stack())->p, 2);
}

TEST_F(ZvGexaCircleTest, TransformsKeepCirclesCircles) {
  ZvGexaStack stack;
  auto circle = Circle(StandardFrame(), 2, 0, 1);
  rmatrix* doubling = nullptr;
  // A uniform scale by 2 takes the radius from 2 to 4.
  ASSERT_EQ(MakeScalingTransform(stack(), 2, doubling), ZV_OK);
  ASSERT_EQ(circle->Transform(doubling), ZV_OK);
  EXPECT_DOUBLE_EQ(circle->GetRadius(), 4);
  ASSERT_EQ(circle->Transform(RotationZ(stack(), 30)), ZV_OK);
  point p;
  circle->Evaluate(0, p);
  // The 30-degree rotation about z moves the point at angle 0 from (4, 0, 0) to (4 cos 30°, 4 sin
  // 30°, 0).
  EXPECT_TRUE(Near(p, P(4 * std::cos(kPi / 6), 4 * std::sin(kPi / 6), 0)));
  const double stretch[4][4] = {{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  // Tripling y alone would not keep the circle a circle, so Transform fails and the radius stays
  // 4.
  EXPECT_EQ(circle->Transform(Matrix(stack(), stretch)), ZV_FAIL);
  EXPECT_DOUBLE_EQ(circle->GetRadius(), 4);
}

TEST_F(ZvGexaCircleTest, TheCorrectorModelsItsSectors) {
  struct Case {
    double sweepDegrees;
    uint32_t sectors;
  };
  // Beyond a turn, sectors of at most 90 degrees.
  const Case cases[] = {{10, 1},  {90, 1},  {90 + 1e-10, 1}, {90.001, 2}, {180, 2},
                        {200, 3}, {270, 3}, {300, 4},        {360, 4},    {360 + 1e-10, 4},
                        {360.01, 5}, {450, 5}, {540, 6},     {3600, 40}};
  for (const Case& c : cases) {
    // The start angle is 1 in every case, so the sector count depends on the sweep alone. Each
    // sector is the sweep divided by the count; for example, 200 degrees gives three sectors of
    // about 66.7 degrees.
    ZvNurbsCircleParameterizationCorrector corrector(1, 1 + c.sweepDegrees * kPi / 180);
    EXPECT_EQ(corrector.IsOkay(), ZV_OK);
    EXPECT_EQ(corrector.GetNumberSectors(), c.sectors) << c.sweepDegrees;
    // ZvArcSectorCount takes the sweep in degrees and must agree with the corrector.
    EXPECT_EQ(ZvArcSectorCount(c.sweepDegrees), c.sectors);
    EXPECT_DOUBLE_EQ(corrector.GetSectorSize(), c.sweepDegrees * kPi / 180 / c.sectors);
    EXPECT_EQ(corrector.GetStartAngle(), 1);
  }
  // A zero sweep leaves the corrector not okay, and any lookup in it fails.
  ZvNurbsCircleParameterizationCorrector empty(1, 1);
  EXPECT_EQ(empty.IsOkay(), ZV_FAIL);
  uint32_t sector = 0;
  double offset = 0;
  EXPECT_NE(empty.FindSectorAndParameter(1, sector, offset), ZV_OK);
  ZvNurbsCircleParameterizationCorrector three(0, 3 * kPi / 2);
  // Sectors of pi/2 over 3pi/2: 1.2pi lies in sector 2, counting from 0, at an offset of 1.2pi -
  // pi = 0.2pi.
  ASSERT_EQ(three.FindSectorAndParameter(1.2 * kPi, sector, offset), ZV_OK);
  EXPECT_EQ(sector, 2u);
  EXPECT_NEAR(offset, 0.2 * kPi, 1e-14);
  ZvNurbsCircleParameterizationCorrector copy(0, 1);
  // Assignment must carry over the three-sector model, replacing the one-sector model the target
  // was built with.
  copy = three;
  EXPECT_EQ(copy.GetNumberSectors(), 3u);
}

TEST_F(ZvGexaCircleTest, SolveQuadraticFindsTheRealRoots) {
  struct Case {
    double a, b, c;
    uint32_t count;
    double r1, r2;
  };
  // Coefficients of a x² + b x + c, the root count, and the roots. Where the roots differ in size,
  // r1 is the larger one (2 before 1, -2 before -1), and with b = 0 the positive root comes first.
  const Case cases[] = {
      {0, 0, 1, 0, 0, 0},       // no equation
      {0, 2, -1, 1, 0.5, 0},    // linear
      {1, -2, 1, 1, 1, 0},      // a double root
      {1, 0, 1, 0, 0, 0},       // no real root
      {1, -3, 2, 2, 2, 1},      // b < 0
      {1, 3, 2, 2, -2, -1},     // b > 0
      {1, 0, -4, 2, 2, -2},     // b = 0
  };
  for (const Case& c : cases) {
    // count is preset to 9, so the cases with no root show that the count is written.
    uint32_t count = 9;
    double r1 = 0, r2 = 0;
    SolveQuadratic(c.a, c.b, c.c, count, r1, r2);
    EXPECT_EQ(count, c.count) << c.a << " " << c.b << " " << c.c;
    // Roots are compared only as far as count says they were set.
    if (count > 0) {
      EXPECT_DOUBLE_EQ(r1, c.r1);
    }
    if (count > 1) {
      EXPECT_DOUBLE_EQ(r2, c.r2);
    }
  }
}

}  // namespace
