// Surfaces of revolution and revolved line surfaces: angle snapping and limits, turning, the
// NURBS forms with their parameter correction and the closing of near-full turns, bounding,
// transforms and records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZvGexaBlendTestSupport.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaTestSupport.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;

// Radians per degree. The NURBS forms of these surfaces carry v in degrees, as the 30 and 250
// bounds below show.
constexpr double kDegree = kPi / 180;

// Stack for NURBS records and for reading records back.
class ZvGexaSurfaceOfRevolutionTest : public GexaTest {
 protected:
  ZvGexaStack m_stack;
};

// The line from (1, 0, 0) to (2, 0, 3) turned about the z axis.
std::unique_ptr<ZvGexaSurfaceOfRevolution> TurnedLine(double start, double end) {
  // The generatrix; its point at u = 0.5 is (1.5, 0, 1.5), the point the later tests turn.
  ZvGexaStraight line(1, 0, 0, 2, 0, 3);
  auto s = std::make_unique<ZvGexaSurfaceOfRevolution>();
  // EXPECT rather than ASSERT, because a helper returning a value cannot use ASSERT.
  EXPECT_EQ(s->Create(P(0, 0, 0), P(0, 0, 1), &line, start, end), ZV_OK);
  return s;
}

// A revolved line about the z axis through Q along L.
std::unique_ptr<ZvGexaRevolvedLineSurface> RevolvedLine(const point& Q, const point& L,
                                                        double start, double end, double umin,
                                                        double umax) {
  auto s = std::make_unique<ZvGexaRevolvedLineSurface>();
  // The line is Q + u·L over [umin, umax]. With Q (1, 0, 0) and L (1, 0, 3) it matches TurnedLine;
  // umin = umax = 0 leaves it unbounded.
  EXPECT_EQ(s->Create(P(0, 0, 0), P(0, 0, 1), Q, L, start, end, umin, umax), ZV_OK);
  return s;
}

// Upper v bound of a NURBS record, in degrees for these forms.
double LastV(const surface* record) {
  double u0, u1, v0, v1;
  EXPECT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  return v1;
}

// Angles within 1e-9 of 0 or 2π snap to them exactly, while 1e-7 past 2π is kept. A revolved line
// may span up to 6π; a larger span is refused and leaves the old angles.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AnglesNearAFullTurnSnapAndTheLineSpanIsLimited) {
  const struct {
    double start, end, storedStart, storedEnd;
  } rows[] = {
      {1e-9, 2 * kPi + 1e-9, 0, 2 * kPi},
      {-1e-9, 2 * kPi - 1e-9, 0, 2 * kPi},
      {0.1, 2 * kPi, 0.1, 2 * kPi},
      {0, 2 * kPi + 1e-7, 0, 2 * kPi + 1e-7},
  };
  // Both kinds must store the same snapped angles, compared with exact equality.
  for (const auto& row : rows) {
    auto turned = TurnedLine(row.start, row.end);
    auto line = RevolvedLine(P(1, 0, 0), P(0, 0, 1), row.start, row.end, 0, 1);
    EXPECT_EQ(turned->GetStartAngle(), row.storedStart) << row.start;
    EXPECT_EQ(turned->GetEndAngle(), row.storedEnd) << row.end;
    EXPECT_EQ(line->GetStartAngle(), row.storedStart) << row.start;
    EXPECT_EQ(line->GetEndAngle(), row.storedEnd) << row.end;
  }
  ZvGexaRevolvedLineSurface line;
  EXPECT_EQ(line.Create(P(0, 0, 0), P(0, 0, 1), P(1, 0, 0), P(0, 0, 1), 0, 6 * kPi, 0, 1), ZV_OK);
  EXPECT_EQ(line.GetEndAngle(), 6 * kPi);
  // 6π + 0.001 is refused, and the end stays at 6π.
  EXPECT_EQ(line.SetAnglesRadians(0, 6 * kPi + 0.001), ZV_FAIL);
  EXPECT_EQ(line.GetEndAngle(), 6 * kPi);
  // The limit is on end − start: from 1 to 1 + 6π + 0.001 is refused as well.
  EXPECT_EQ(line.SetAnglesRadians(1, 1 + 6 * kPi + 0.001), ZV_FAIL);
  // Written with 15 digits a span of 6 pi ends a little above it, and still reads back.
  const std::string record = zvgexatest::RecordOf(&line);
  // The last number row is start, end, umin, umax. 6π = 18.84955592153876 rounds to
  // 18.8495559215388 at 15 digits, slightly above 6π.
  EXPECT_NE(record.find("0 18.8495559215388 0 1\n"), std::string::npos) << record;
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str(record), m_stack(), holder), ZV_OK);
  // Reading the record and writing it again gives the same text, so the rounded span is accepted
  // on reading.
  EXPECT_EQ(zvgexatest::RecordOf(holder.get()), record);
}

// u runs along the generatrix and v is the turning angle in radians. A quarter turn about +z takes
// (1.5, 0, 1.5) to (0, 1.5, 1.5), which is right-handed.
TEST_F(ZvGexaSurfaceOfRevolutionTest, PointsTurnRightHandedAboutTheAxisWithTheirDerivatives) {
  auto turned = TurnedLine(0, 2 * kPi);
  auto line = RevolvedLine(P(1, 0, 0), P(1, 0, 3), 0, 2 * kPi, 0, 1);
  for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(turned.get()),
                                 static_cast<const ZvGexaSurface*>(line.get())}) {
    point p;
    ASSERT_EQ(s->Evaluate(0.5, 0, p), ZV_OK);
    EXPECT_TRUE(Near(p, P(1.5, 0, 1.5), 1e-12));
    ASSERT_EQ(s->Evaluate(0.5, kPi / 2, p), ZV_OK);
    EXPECT_TRUE(Near(p, P(0, 1.5, 1.5), 1e-12));
    // Derivatives against central differences.
    const double h = 1e-6, u = 0.3, v = 1.1;
    point su, sv, suv, a, b, c, d;
    ASSERT_EQ(s->EvaluateDeriv(u, v, su, sv, suv), ZV_OK);
    ASSERT_EQ(s->Evaluate(u + h, v, a), ZV_OK);
    ASSERT_EQ(s->Evaluate(u - h, v, b), ZV_OK);
    EXPECT_TRUE(Near(su, P((a.x - b.x) / (2 * h), (a.y - b.y) / (2 * h), (a.z - b.z) / (2 * h)),
                     1e-6));
    ASSERT_EQ(s->Evaluate(u, v + h, c), ZV_OK);
    ASSERT_EQ(s->Evaluate(u, v - h, d), ZV_OK);
    EXPECT_TRUE(Near(sv, P((c.x - d.x) / (2 * h), (c.y - d.y) / (2 * h), (c.z - d.z) / (2 * h)),
                     1e-6));
    point su2, sv2, unused;
    ASSERT_EQ(s->EvaluateDeriv(u, v + h, su2, sv2, unused), ZV_OK);
    // suv is checked by a forward difference of su in v, whose error is first order in h, so its
    // tolerance is 1e-5 instead of 1e-6.
    EXPECT_TRUE(Near(suv, P((su2.x - su.x) / h, (su2.y - su.y) / h, (su2.z - su.z) / h), 1e-5));
  }
}

// MakeNurbs with tolerance 0.001 over 30°..250°. At the corrected parameters, a 20 × 20 grid must
// match Evaluate within 1e-9.
TEST_F(ZvGexaSurfaceOfRevolutionTest, TheNurbsFormAtTheCorrectedParametersIsTheTurnedPoint) {
  auto s = TurnedLine(30 * kDegree, 250 * kDegree);
  ASSERT_TRUE(s->CanCorrectForNurbsParameterization());
  surface* record = nullptr;
  ASSERT_EQ(s->MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  double u0, u1, v0, v1;
  ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  EXPECT_NEAR(v0, 30, 1e-12);
  EXPECT_NEAR(v1, 250, 1e-12);
  double worst = 0;
  for (int i = 0; i < 20; ++i)
    for (int j = 0; j < 20; ++j) {
      // u from 0 to 1 and v from 30° to 250° in 19 steps each.
      const double u = i / 19.0, v = (30 + 220 * j / 19.0) * kDegree;
      double nu = 0, nv = 0;
      ASSERT_EQ(s->CorrectForNurbsParameterization(u, v, nu, nv), ZV_OK);
      point p, q;
      // The two side flags are 1 below the record's upper bound and 2 at it, switching when nu or
      // nv reaches u1 or v1.
      ASSERT_EQ(N_surevn(record, nu, nv, nu < u1 ? 1 : 2, nv < v1 ? 1 : 2, &p), 0);
      ASSERT_EQ(s->Evaluate(u, v, q), ZV_OK);
      worst = std::max(worst, Distance(p, q));
    }
  EXPECT_LT(worst, 1e-9);
  // The rectangle form turns the part of the line from 30 to 90 degrees and never closes.
  ASSERT_EQ(s->MakeNurbs(m_stack(), 0.001, 0.25, 0.5, 30 * kDegree, 90 * kDegree, record), ZV_OK);
  point corner, want;
  // The form's corner at u = 1, v = 90 is the surface point at u = 0.5 and 90°, where both ranges
  // end.
  ASSERT_EQ(N_surevn(record, 1, 90, 2, 2, &corner), 0);
  ASSERT_EQ(s->Evaluate(0.5, 90 * kDegree, want), ZV_OK);
  EXPECT_TRUE(Near(corner, want, 1e-12));
}

// For a half turn, the middle angle π/2 corrects to 90 degrees, and u passes through unchanged.
// With equal angles there is no correction, however often it is asked for.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AHalfTurnHasTwoSectorsAndEqualAnglesNone) {
  auto half = TurnedLine(0, kPi);
  double nu = 0, nv = 0;
  ASSERT_EQ(half->CorrectForNurbsParameterization(0.5, kPi / 2, nu, nv), ZV_OK);
  EXPECT_NEAR(nv, 90, 1e-9);
  EXPECT_EQ(nu, 0.5);
  auto none = TurnedLine(1, 1);
  for (int call = 0; call < 2; ++call)
    EXPECT_EQ(none->CorrectForNurbsParameterization(0.5, 1, nu, nv), ZV_FAIL);
  // New angles bring a correction of their own.
  ASSERT_EQ(none->SetAnglesRadians(0, kPi), ZV_OK);
  ASSERT_EQ(none->CorrectForNurbsParameterization(0.5, kPi / 2, nu, nv), ZV_OK);
  EXPECT_NEAR(nv, 90, 1e-9);
  ZvGexaRevolvedLineSurface line;
  // The revolved line never corrects its parameters.
  EXPECT_FALSE(line.CanCorrectForNurbsParameterization());
  EXPECT_EQ(line.CorrectForNurbsParameterization(0, 0, nu, nv), ZV_FAIL);
}

TEST_F(ZvGexaSurfaceOfRevolutionTest, ANearFullTurnClosesWhenTheMissingArcIsBelowTheTolerance) {
  // The missing arc is distance × (360 − end) in radians. 0.1 × 0.1° = 1.7e-4 is below 0.001 and
  // closes; 10 × 0.1° = 0.17 does not. With distance 0 the arc is 0, yet 180° stays open while
  // 180.5° closes.
  const struct {
    double distance, end;
    double closedEnd;
  } rows[] = {
      {0.1, 359.9, 360},  // missing arc 0.1 * pi / 1800, about 0.000175
      {10, 359.9, 359.9},
      {0, 180, 180},  // a half turn is never closed
      {0, 180.5, 360},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.distance);
    SCOPED_TRACE(row.end);
    // A line parallel to the axis at the row's distance from it.
    ZvGexaStraight generatrix(row.distance, 0, 0, row.distance, 0, 1);
    ZvGexaSurfaceOfRevolution turned;
    ASSERT_EQ(turned.Create(P(0, 0, 0), P(0, 0, 1), &generatrix, 0, row.end * kDegree), ZV_OK);
    auto line =
        RevolvedLine(P(row.distance, 0, 0), P(0, 0, 1), 0, row.end * kDegree, 0, 1);
    for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(&turned),
                                   static_cast<const ZvGexaSurface*>(line.get())}) {
      surface* record = nullptr;
      ASSERT_EQ(s->MakeNurbs(m_stack(), 0.001, record), ZV_OK);
      EXPECT_NEAR(LastV(record), row.closedEnd, 1e-9);
      // The rectangle form keeps the given end angle and never closes.
      ASSERT_EQ(s->MakeNurbs(m_stack(), 0.001, 0, 1, 0, row.end * kDegree, record), ZV_OK);
      EXPECT_NEAR(LastV(record), row.end, 1e-9);
    }
  }
}

// umin = umax = 0 leaves the line unbounded. Its range still reports u 0..1, and MakeNurbs refuses
// it with kZvInfiniteSurface.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AnUnboundedLineIsBoundedByTheHeightsOfTheBoxCorners) {
  auto line = RevolvedLine(P(1, 0, 0), P(0, 0, 2), 0, kPi, 0, 0);
  EXPECT_TRUE(line->IsInfinite());
  double u0, u1, v0, v1;
  ASSERT_EQ(line->GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_EQ(u0, 0);
  EXPECT_EQ(u1, 1);
  surface* record = nullptr;
  EXPECT_EQ(line->MakeNurbs(m_stack(), 0.001, record), kZvInfiniteSurface);
  const minmaxbox box = zvgexatest::Box(-4, 4, -4, 4, -3, 5);
  // The line's height is z = 2u, so the box heights −3 and 5 give u from −1.5 to 2.5. The angle
  // range 0..π is kept.
  ASSERT_EQ(line->BoundInfinite(&box), ZV_OK);
  ASSERT_EQ(line->GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_NEAR(u0, -1.5, 1e-12);
  EXPECT_NEAR(u1, 2.5, 1e-12);
  EXPECT_EQ(v1, kPi);
  ASSERT_EQ(line->MakeNurbs(m_stack(), 0.001, record), ZV_OK);
  // A line square to the axis reaches no height: refused, still unbounded.
  auto flat = RevolvedLine(P(1, 0, 0), P(1, 0, 0), 0, kPi, 0, 0);
  EXPECT_EQ(flat->BoundInfinite(&box), ZV_FAIL);
  EXPECT_TRUE(flat->IsInfinite());
}

// Scaling by 2 about the origin, where the axis passes, keeps the axis direction unit but doubles
// the line direction (1, 0, 3) to (2, 0, 6). Every point doubles.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AUniformScaleKeepsTheAxisUnitAndStretchesTheLine) {
  auto line = RevolvedLine(P(1, 0, 0), P(1, 0, 3), 0, kPi, 0, 1);
  auto turned = TurnedLine(0, kPi);
  rmatrix* scale = nullptr;
  ASSERT_EQ(MakeScalingTransform(m_stack(), 2, scale), ZV_OK);
  point before[2];
  ASSERT_EQ(line->Evaluate(0.5, 1, before[0]), ZV_OK);
  ASSERT_EQ(turned->Evaluate(0.5, 1, before[1]), ZV_OK);
  ASSERT_EQ(line->Transform(scale), ZV_OK);
  ASSERT_EQ(turned->Transform(scale), ZV_OK);
  EXPECT_TRUE(Near(line->GetAxisDirection(), P(0, 0, 1), 1e-15));
  EXPECT_TRUE(Near(turned->GetAxisDirection(), P(0, 0, 1), 1e-15));
  EXPECT_TRUE(Near(line->GetLineDirection(), P(2, 0, 6), 1e-14));
  point after;
  ASSERT_EQ(line->Evaluate(0.5, 1, after), ZV_OK);
  EXPECT_TRUE(Near(after, P(2 * before[0].x, 2 * before[0].y, 2 * before[0].z), 1e-12));
  ASSERT_EQ(turned->Evaluate(0.5, 1, after), ZV_OK);
  EXPECT_TRUE(Near(after, P(2 * before[1].x, 2 * before[1].y, 2 * before[1].z), 1e-12));
}

// The axis curve's start (1, 1, 0) becomes the axis point, and its length-4 direction becomes
// unit. Turning (2, 1, 0) a quarter turn about it gives (1, 2, 0).
TEST_F(ZvGexaSurfaceOfRevolutionTest, AnAxisCurveGivesAUnitDirectionAndAZeroAxisIsRefused) {
  ZvGexaStraight axis(1, 1, 0, 1, 1, 4), point_axis(1, 1, 1, 1, 1, 1);
  ZvGexaStraight generatrix(2, 1, 0, 2, 1, 1);
  ZvGexaSurfaceOfRevolution s;
  ASSERT_EQ(s.Create(&axis, &generatrix, 0, kPi), ZV_OK);
  EXPECT_TRUE(Near(s.GetAxisPoint(), P(1, 1, 0)));
  EXPECT_TRUE(Near(s.GetAxisDirection(), P(0, 0, 1), 1e-15));
  point p;
  ASSERT_EQ(s.Evaluate(0, kPi / 2, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(1, 2, 0), 1e-12));
  // A zero-length axis curve is refused and the earlier axis point stays. A null generatrix is
  // refused too.
  EXPECT_EQ(s.Create(&point_axis, &generatrix, 0, 1), ZV_FAIL);
  EXPECT_TRUE(Near(s.GetAxisPoint(), P(1, 1, 0)));
  EXPECT_EQ(s.Create(P(0, 0, 0), P(0, 0, 1), nullptr, 0, 1), ZV_FAIL);
}

// The axis direction may come at any length, from the point form, the record or the axis curve:
// the surfaces turn about the unit axis, and their points stay on their own NURBS forms.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AnAxisOfAnyLengthTurnsAsItsUnitAxis) {
  ZvGexaStraight generatrix(1, 0, 0, 2, 0, 3);
  // Axis point then axis direction, with direction length 2.
  const std::string axisLines = "0 0 0\n0 0 2\n";
  ZvStdAutoPtr<ZvGexaObject> fromRecord, lineFromRecord;
  ASSERT_EQ(UnSerializeFromString(
                zvgexatest::Str("ZvGexaSurfaceOfRevolution\n" + axisLines +
                                zvgexatest::RecordOf(&generatrix) + "0 4.5\n"),
                m_stack(), fromRecord),
            ZV_OK);
  // After the axis come Q, L, then start, end, umin and umax.
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str("ZvGexaRevolvedLineSurface\n" + axisLines +
                                                  "1 0 0\n1 0 3\n0 4.5 0 1\n"),
                                  m_stack(), lineFromRecord),
            ZV_OK);
  ZvGexaSurfaceOfRevolution given;
  ASSERT_EQ(given.Create(P(0, 0, 0), P(0, 0, 2), &generatrix, 0, 4.5), ZV_OK);
  ZvGexaRevolvedLineSurface line;
  ASSERT_EQ(line.Create(P(0, 0, 0), P(0, 0, 2), P(1, 0, 0), P(1, 0, 3), 0, 4.5, 0, 1), ZV_OK);
  const auto* read = static_cast<const ZvGexaSurfaceOfRevolution*>(fromRecord.get());
  const auto* lineRead = static_cast<const ZvGexaRevolvedLineSurface*>(lineFromRecord.get());
  for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(&given),
                                 static_cast<const ZvGexaSurface*>(read),
                                 static_cast<const ZvGexaSurface*>(&line),
                                 static_cast<const ZvGexaSurface*>(lineRead)}) {
    // Label naming which of the four surfaces is under test.
    SCOPED_TRACE(s == &given ? "given" : s == read ? "read" : s == &line ? "line" : "line read");
    // The generating point at u = 0.5 is (1.5, 0, 1.5): a quarter turn takes it to (0, 1.5, 1.5).
    point p;
    ASSERT_EQ(s->Evaluate(0.5, kPi / 2, p), ZV_OK);
    EXPECT_TRUE(Near(p, P(0, 1.5, 1.5), 1e-12));
    surface* record = nullptr;
    ASSERT_EQ(s->MakeNurbs(m_stack(), 1e-6, record), ZV_OK);
    double worst = 0;
    for (int i = 0; i <= 8; ++i)
      for (int j = 0; j <= 8; ++j) {
        const double u = i / 8.0, v = 4.5 * j / 8;
        point q, on;
        ASSERT_EQ(s->Evaluate(u, v, q), ZV_OK);
        // On the form: its point at the corrected parameters, or (the revolved line, whose
        // parameters are not corrected) the form's point at the same height and angle.
        double nu = u, nv = v * 180 / kPi;
        if (s->CanCorrectForNurbsParameterization()) {
          ASSERT_EQ(s->CorrectForNurbsParameterization(u, v, nu, nv), ZV_OK);
        }
        ASSERT_EQ(N_surevn(record, nu, nv, 2, nv < LastV(record) ? 2 : 1, &on), 0);
        if (s->CanCorrectForNurbsParameterization())
          worst = std::max(worst, Distance(q, on));
        else
          worst = std::max(worst, std::fabs(std::hypot(q.x, q.y) - std::hypot(on.x, on.y)) +
                                      std::fabs(q.z - on.z));
      }
    EXPECT_LT(worst, 1e-12);
  }
  // Tolerance 0: normalising (0, 0, 2) must give exactly (0, 0, 1) on every path.
  EXPECT_TRUE(Near(given.GetAxisDirection(), P(0, 0, 1), 0));
  EXPECT_TRUE(Near(read->GetAxisDirection(), P(0, 0, 1), 0));
  EXPECT_TRUE(Near(line.GetAxisDirection(), P(0, 0, 1), 0));
  EXPECT_TRUE(Near(lineRead->GetAxisDirection(), P(0, 0, 1), 0));
}

// An axis without a direction and angles that are not numbers make no surface: 1001, and the
// surface keeps what it held.
TEST_F(ZvGexaSurfaceOfRevolutionTest, AZeroAxisOrAnAngleThatIsNoNumberIsRefused) {
  ZvGexaStraight generatrix(1, 0, 0, 2, 0, 3);
  const struct {
    const char* name;
    point D;
    double start, end;
  } rows[] = {
      {"zero axis", P(0, 0, 0), 0, 1},
      {"axis below the zero vector", P(0, 1e-300, 0), 0, 1},
      {"axis not a number", P(0, NAN, 1), 0, 1},
      {"infinite axis", P(INFINITY, 0, 1), 0, 1},
      {"start not a number", P(0, 0, 1), NAN, 1},
      {"end not a number", P(0, 0, 1), 0, NAN},
      {"infinite end", P(0, 0, 1), 0, INFINITY},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from surfaces with angles 0.25..1, so a failed Create can be seen to keep
    // them and the points they evaluate.
    auto turned = TurnedLine(0.25, 1);
    auto line = RevolvedLine(P(1, 0, 0), P(1, 0, 3), 0.25, 1, 0, 1);
    EXPECT_EQ(turned->Create(P(5, 5, 5), row.D, &generatrix, row.start, row.end), ZV_FAIL);
    EXPECT_EQ(line->Create(P(5, 5, 5), row.D, P(2, 0, 0), P(0, 0, 1), row.start, row.end, 0, 1),
              ZV_FAIL);
    for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(turned.get()),
                                   static_cast<const ZvGexaSurface*>(line.get())}) {
      double u0, u1, v0, v1;
      ASSERT_EQ(s->GetParameterRange(u0, u1, v0, v1), ZV_OK);
      EXPECT_EQ(v0, 0.25);
      EXPECT_EQ(v1, 1);
      point p;
      ASSERT_EQ(s->Evaluate(0.5, kPi / 2, p), ZV_OK);
      EXPECT_TRUE(Near(p, P(0, 1.5, 1.5), 1e-12));
    }
    // Only the angle rows try SetAnglesRadians; it fails too and the end stays 1.
    if (std::isnan(row.start) || std::isnan(row.end) || std::isinf(row.end)) {
      EXPECT_EQ(turned->SetAnglesRadians(row.start, row.end), ZV_FAIL);
      EXPECT_EQ(line->SetAnglesRadians(row.start, row.end), ZV_FAIL);
      EXPECT_EQ(turned->GetEndAngle(), 1);
      EXPECT_EQ(line->GetEndAngle(), 1);
    }
  }
  // The same through a record.
  const std::string zeroAxis = "ZvGexaSurfaceOfRevolution\n0 0 0\n0 0 0\n" +
                               zvgexatest::RecordOf(&generatrix) + "0 1\n";
  ZvStdAutoPtr<ZvGexaObject> holder;
  EXPECT_EQ(UnSerializeFromString(zvgexatest::Str(zeroAxis), m_stack(), holder), ZV_FAIL);
}

TEST_F(ZvGexaSurfaceOfRevolutionTest, HostileRecordsEndWithACode) {
  // The generatrix record text, reused in the truncated cases.
  const std::string line = zvgexatest::RecordOf(std::make_unique<ZvGexaStraight>(1, 0, 0, 2, 0, 3).get());
  const std::string axis = "0 0 0\n0 0 1\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"no generatrix", "ZvGexaSurfaceOfRevolution\n" + axis + "ZvGexaObjectNull\n0 1\n"},
      {"a point as generatrix", "ZvGexaSurfaceOfRevolution\n" + axis + "ZvGexaPoint\n1 2 3\n0 1\n"},
      {"angles cut", "ZvGexaSurfaceOfRevolution\n" + axis + line + "0\n"},
      {"axis cut", "ZvGexaSurfaceOfRevolution\n0 0 0\n0 0\n"},
      {"generatrix cut", "ZvGexaSurfaceOfRevolution\n" + axis + "ZvGexaStraight\n1 0 0\n"},
      {"line span above 6 pi",
       "ZvGexaRevolvedLineSurface\n" + axis + "1 0 0\n0 0 1\n0 18.8505559215388 0 1\n"},
      {"line numbers cut", "ZvGexaRevolvedLineSurface\n" + axis + "1 0 0\n0 0 1\n0 1 0\n"},
      {"line angle not a number",
       "ZvGexaRevolvedLineSurface\n" + axis + "1 0 0\n0 0 1\n0 nan 0 1\n"},
  };
  for (const auto& c : cases) {
    ZvStdAutoPtr<ZvGexaObject> holder;
    // Only a result other than ZV_OK is required, not a particular code.
    EXPECT_NE(UnSerializeFromString(zvgexatest::Str(c.text), m_stack(), holder), ZV_OK) << c.name;
  }
}

}  // namespace
