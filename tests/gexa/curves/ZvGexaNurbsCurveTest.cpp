// The NURBS curve: evaluation at and just beyond its ends, its pieces in every mode, chord-length
// knots, knot thinning, moving an end, and records of a missing record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

const double kNone = GX_NO_Z;
// Every pole in these tests carries kPlain as its fourth value, so the records are non-rational
// unless a test reads one in.
const double kPlain = GX_NO_WEIGHT;

class ZvGexaNurbsCurveTest : public GexaTest {
 protected:
  // One cubic span over [0, 1] with four poles and end knots of multiplicity four, so it starts at
  // pole 0 (0, 0, 0) and ends at pole 3 (4, 0, 1). Its end derivative is 3 * (P3 - P2) = 3 * (1,
  // -2, 0) = (3, -6, 0), which the first test checks.
  curve* Cubic() {
    return MakeCurve(m_stack(), 3,
                     {{0, 0, 0, kPlain}, {1, 2, 0, kPlain}, {3, 2, 1, kPlain}, {4, 0, 1, kPlain}},
                     {0, 0, 0, 0, 1, 1, 1, 1});
  }
  // A polyline through the points, its knots 0, 0, 1, 2 ... n - 1, n - 1.
  curve* Polyline(const std::vector<point>& points) {
    std::vector<cpoint> poles;
    // The leading 0 and the loop's first pushed 0 make the doubled start knot.
    std::vector<double> knots = {0};
    for (size_t i = 0; i < points.size(); ++i) {
      poles.push_back({points[i].x, points[i].y, points[i].z, kPlain});
      knots.push_back(static_cast<double>(i));
    }
    // Repeating the last pushed index closes the clamped end. For three points the knots come out
    // 0, 0, 1, 2, 2: n + 2 knots for n poles of degree 1.
    knots.push_back(knots.back());
    return MakeCurve(m_stack(), 1, poles, knots);
  }
  // The stack whose call result is passed to MakeCurve and to every ZvGexaCURVE a test builds.
  ZvGexaStack m_stack;
};

TEST_F(ZvGexaNurbsCurveTest, ParametersJustOutsideTheRangeAreTakenAsItsEnds) {
  ZvGexaCURVE c(Cubic(), m_stack());
  point p, end, start;
  ASSERT_EQ(c.GetEndPoints(start, end), ZV_OK);
  ASSERT_EQ(c.Evaluate(1.00005, p), ZV_OK);
  // memcmp asks for a bit-identical point, not just a near one: a parameter 5e-5 past an end is
  // taken as that end exactly.
  EXPECT_EQ(std::memcmp(&p, &end, sizeof p), 0);
  ASSERT_EQ(c.Evaluate(-0.00005, p), ZV_OK);
  EXPECT_EQ(std::memcmp(&p, &start, sizeof p), 0);
  // Further out the library extrapolates the end span.
  ASSERT_EQ(c.Evaluate(1.0002, p), ZV_OK);
  // At 2e-4 past the end there is no snapping, so the snapping band is narrower than that.
  EXPECT_GT(Distance(p, end), 1e-4);
  point v, w;
  ASSERT_EQ(c.EvaluateDeriv(1.00005, v), ZV_OK);
  ASSERT_EQ(c.EvaluateDeriv(1, w), ZV_OK);
  // With tolerance 0 the derivative just outside the end must equal the one at the end exactly.
  EXPECT_TRUE(Near(v, w, 0));
  EXPECT_TRUE(Near(w, P(3, -6, 0)));
  EXPECT_TRUE(Near(start, P(0, 0, 0), 0));
  EXPECT_TRUE(Near(end, P(4, 0, 1), 0));
}

TEST_F(ZvGexaNurbsCurveTest, ModeOneSplitsAtG1Breaks) {
  // A polyline turns at each inner point: two breaks, three pieces.
  ZvGexaCURVE bent(Polyline({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(2, 1, 0)}), m_stack());
  ZvStdVector<curve*> pieces;
  ASSERT_EQ(bent.MakeNurbs(m_stack(), kZvGexaNurbsSplitAtBreaks, 1e-6, pieces), ZV_OK);
  ASSERT_EQ(pieces.size(), 3u);
  // The pieces keep the source's parameters: piece 1 runs over 1 .. 2 and piece 2 over 2 .. 3,
  // with no shift back to 0.
  EXPECT_TRUE(Near(At(pieces[0], 0), P(0, 0, 0), 0));
  EXPECT_TRUE(Near(At(pieces[1], 1), P(1, 0, 0), 0));
  EXPECT_TRUE(Near(At(pieces[1], 2), P(1, 1, 0), 0));
  EXPECT_TRUE(Near(At(pieces[2], 2), P(1, 1, 0), 0));
  EXPECT_TRUE(Near(At(pieces[2], 3), P(2, 1, 0), 0));
  ZvStdVector<ZvGexaCurve*> curves;
  // BreakUpCurve wraps each piece in a new curve object that the caller owns, which is why the
  // loop deletes them.
  ASSERT_EQ(BreakUpCurve(&bent, m_stack(), 1e-6, curves), ZV_OK);
  ASSERT_EQ(curves.size(), 3u);
  for (ZvGexaCurve* c : curves) {
    EXPECT_EQ(c->GetMinorType(), kZvGexaCurveNurbs);
    delete c;
  }
  // A smooth curve stays whole, in every mode but 3.
  ZvGexaCURVE smooth(Cubic(), m_stack());
  // Modes 0 to 2 are cast straight from their integer values; each must hand back the Bezier knots
  // unchanged, tolerance 0.
  for (int mode = 0; mode <= 2; ++mode) {
    ZvStdVector<curve*> whole;
    ASSERT_EQ(smooth.MakeNurbs(m_stack(), static_cast<ZvGexaCurveNurbsMode>(mode), 1e-6, whole),
              ZV_OK);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_TRUE(KnotsNear(whole[0], {0, 0, 0, 0, 1, 1, 1, 1}, 0));
  }
}

TEST_F(ZvGexaNurbsCurveTest, ModeThreeGivesPolylinesChordLengthKnots) {
  ZvGexaCURVE polyline(Polyline({P(0, 0, 0), P(3, 0, 0), P(3, 4, 0)}), m_stack());
  curve* record = nullptr;
  ASSERT_EQ(polyline.MakeSingleNurbs(m_stack(), kZvGexaNurbsArcLength, 1e-6, record), ZV_OK);
  // The chords are 3 and 4 long, so the inner knot is 3 and the end knots are 3 + 4 = 7.
  EXPECT_TRUE(KnotsNear(record, {0, 0, 3, 7, 7}, 0));
  // The range form cuts first: the piece from (1.5, 0, 0) to (3, 2, 0).
  ASSERT_EQ(polyline.MakeSingleNurbs(m_stack(), kZvGexaNurbsArcLength, 0.5, 1.5, 1e-6, record),
            ZV_OK);
  // Parameter 0.5 lies halfway along the first chord, at (1.5, 0, 0), and 1.5 halfway along the
  // second, at (3, 2, 0). The chords left are 1.5 and 2, giving 1.5 and 3.5.
  EXPECT_TRUE(KnotsNear(record, {0, 0, 1.5, 3.5, 3.5}));
  // A line of two poles runs over its length as well.
  ZvGexaCURVE line(Polyline({P(1, 1, 1), P(4, 5, 1)}), m_stack());
  ASSERT_EQ(line.MakeSingleNurbs(m_stack(), kZvGexaNurbsArcLength, 1e-6, record), ZV_OK);
  // The chord from (1, 1, 1) to (4, 5, 1) is (3, 4, 0) long, which is 5.
  EXPECT_TRUE(KnotsNear(record, {0, 0, 5, 5}, 0));
  // Coincident poles have no length to measure; a cubic is no polyline.
  ZvGexaCURVE stuck(Polyline({P(0, 0, 0), P(3, 0, 0), P(3, 0, 0), P(3, 4, 0)}), m_stack());
  // The zero-length chord between the two (3, 0, 0) poles makes chord-length knots fail.
  EXPECT_EQ(stuck.MakeSingleNurbs(m_stack(), kZvGexaNurbsArcLength, 1e-6, record), ZV_FAIL);
  ZvGexaCURVE cubic(Cubic(), m_stack());
  // The range form on a cubic answers with the specific code 2317, not ZV_FAIL.
  EXPECT_EQ(cubic.MakeSingleNurbs(m_stack(), kZvGexaNurbsArcLength, 0, 1, 1e-6, record), 2317);
  // Called directly, the reparameterization refuses a degree-3 record.
  EXPECT_EQ(ReparameterizePolylineByChordLength(Cubic()), ZV_FAIL);
}

TEST_F(ZvGexaNurbsCurveTest, TheRangeFormSnapsAndClampsToTheKnots) {
  ZvGexaCURVE c(Cubic(), m_stack());
  curve* record = nullptr;
  // The start -1 is clamped to the first knot and 1 - 1e-12 snaps to the last one, so the exact
  // form covers the whole span with the source knots unchanged.
  ASSERT_EQ(c.MakeSingleNurbs(m_stack(), kZvGexaNurbsExact, -1, 1 - 1e-12, 0, record), ZV_OK);
  EXPECT_TRUE(KnotsNear(record, {0, 0, 0, 0, 1, 1, 1, 1}, 0));
  ASSERT_EQ(c.MakeSingleNurbs(m_stack(), kZvGexaNurbsPolynomial, 0.25, 0.75, 0, record), ZV_OK);
  point p;
  c.Evaluate(0.25, p);
  // The polynomial range form keeps the source's parameters, so both ends match the source at 0.25
  // and 0.75 to 1e-14.
  EXPECT_TRUE(Near(At(record, 0.25), p, 1e-14));
  c.Evaluate(0.75, p);
  EXPECT_TRUE(Near(At(record, 0.75), p, 1e-14));
}

TEST_F(ZvGexaNurbsCurveTest, ChangeEndPointMovesAnEndInPlace) {
  curve* record = Cubic();
  ZvGexaCURVE c(record, m_stack());
  // Both objects hold the same record, so an edit through c must show through sharing.
  ZvGexaCURVE sharing(record, m_stack());
  const cpoint before = record->P[3];
  ASSERT_EQ(c.ChangeEndPoint(false, P(4, 1e-13, 1)), ZV_OK);
  // A move of 1e-13 leaves the last pole bit-identical: moves that small are not applied.
  EXPECT_EQ(std::memcmp(&before, &record->P[3], sizeof before), 0);
  ASSERT_EQ(c.ChangeEndPoint(false, P(4, 0.1, 1)), ZV_OK);
  // false moves the end and true moves the start. Both edits land in the shared record, as the
  // reads through sharing show.
  ASSERT_EQ(c.ChangeEndPoint(true, P(-0.2, 0, 0)), ZV_OK);
  point start, end;
  ASSERT_EQ(sharing.GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(-0.2, 0, 0), 0));
  EXPECT_TRUE(Near(end, P(4, 0.1, 1), 0));
}

TEST_F(ZvGexaNurbsCurveTest, CopiesAndReversedCopiesTakeNewRecords) {
  ZvGexaCURVE c(Cubic(), m_stack());
  c.AddAttribute(Named("spline"));
  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(c.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> ownedCopy(copy);
  ZvGexaCurve* reversed = nullptr;
  ASSERT_EQ(c.MakeReversedCopy(reversed), ZV_OK);
  std::unique_ptr<ZvGexaCurve> ownedReversed(reversed);
  EXPECT_NE(static_cast<ZvGexaCURVE*>(copy)->GetCurve(), c.GetCurve());
  // The copy takes the attributes' types along; the reversed copy below carries none.
  EXPECT_EQ(Types(copy->GetFirstAttribute()), Types(c.GetFirstAttribute()));
  EXPECT_EQ(reversed->GetFirstAttribute(), nullptr);
  // Moving the source leaves the copy where it was.
  ASSERT_EQ(c.Transform(Translation(m_stack(), 0, 0, 5)), ZV_OK);
  point start, end;
  ASSERT_EQ(copy->GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(0, 0, 0), 0));
  ASSERT_EQ(reversed->GetEndPoints(start, end), ZV_OK);
  EXPECT_TRUE(Near(start, P(4, 0, 1), 0));
  EXPECT_TRUE(Near(end, P(0, 0, 0), 0));
  minmaxbox box;
  ASSERT_EQ(c.GetMinMaxBox(box), ZV_OK);
  // The box matches the poles' extremes: x runs from 0 to 4, and z from the poles' 0 .. 1 lifted
  // by 5 to 5 .. 6.
  EXPECT_EQ(box.xmin, 0);
  EXPECT_EQ(box.xmax, 4);
  EXPECT_EQ(box.zmin, 5);
  EXPECT_EQ(box.zmax, 6);
}

TEST_F(ZvGexaNurbsCurveTest, IsoParameterLoopsLieAlongUOrV) {
  struct Case {
    std::vector<point> points;
    bool iso;
  };
  const Case cases[] = {
      {{P(0, 0, 0), P(1, 0.5, 0)}, false},
      {{P(0, 0, 0), P(1, 1e-7, 0)}, true},
      {{P(0.5, 0, 0), P(0.5, 0.3, 0), P(0.5, 1, 0)}, true},
      {{P(0, 0, 0), P(0.5, 0.2, 0), P(1, 0, 0)}, false},
  };
  for (const Case& c : cases) {
    ZvGexaCURVE curve(Polyline(c.points), m_stack());
    // The point count is streamed only to help tell a failing case apart.
    EXPECT_EQ(curve.IsIsoParameterCurveLoop(), c.iso) << c.points.size();
  }
}

TEST_F(ZvGexaNurbsCurveTest, KnotRunsAreThinnedAndTheEndsStayClamped) {
  // An inner run of five knots within 1e-6 keeps three (the degree); its poles go with them.
  const double e = 2e-7;
  std::vector<cpoint> poles;
  // Nine poles, pole i at (i, i % 2, 0), for 13 knots of degree 3.
  for (int i = 0; i < 9; ++i) poles.push_back({double(i), double(i % 2), 0, kPlain});
  curve* inner = MakeCurve(m_stack(), 3, poles,
                           {0, 0, 0, 0, 0.5, 0.5 + e, 0.5 + 2 * e, 0.5 + 3 * e, 0.5 + 4 * e, 1, 1,
                            1, 1});
  ASSERT_EQ(ReduceKnotMultiplicities(inner), ZV_OK);
  // The 11 knots left carry seven poles and n reads 6: two knots and two poles have gone.
  EXPECT_EQ(inner->n, 6);
  EXPECT_TRUE(KnotsNear(inner, {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1}, 0));
  // Pole 4 is now the source's pole 6, so both dropped poles lay before it.
  EXPECT_TRUE(Near(Pole(inner, 4), P(6, 0, 0), 0));
  // A knot within 1e-6 of the start joins the end run, which keeps degree + 1 knots.
  poles.resize(6);
  // Six poles and ten knots; the knot 1e-7 joins the four zeros to make a start run of five.
  curve* start = MakeCurve(m_stack(), 3, poles, {0, 0, 0, 0, 1e-7, 0.5, 1, 1, 1, 1});
  ASSERT_EQ(ReduceKnotMultiplicities(start), ZV_OK);
  // One knot and one pole go: nine knots and five poles remain, and n reads 4.
  EXPECT_EQ(start->n, 4);
  EXPECT_TRUE(KnotsNear(start, {0, 0, 0, 0, 0.5, 1, 1, 1, 1}, 0));
  // Runs no longer than degree + 1 stay.
  curve* cubic = Cubic();
  ASSERT_EQ(ReduceKnotMultiplicities(cubic), ZV_OK);
  EXPECT_TRUE(KnotsNear(cubic, {0, 0, 0, 0, 1, 1, 1, 1}, 0));
}

TEST_F(ZvGexaNurbsCurveTest, TwoDimensionalRecordsKeepTheMarksOfMissingValues) {
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(UnSerializeFromString(Str("ZvGexaCURVE\n1 1 0 2\n0 0\n1 2\n0\n0\n1\n1\n"), m_stack(),
                                  holder),
            ZV_OK);
  const curve* record = static_cast<const ZvGexaCURVE*>(holder.get())->GetCurve();
  for (int i = 0; i <= 1; ++i) {
    // Each pole read from the two-coordinate record has its z marked GX_NO_Z and its weight marked
    // GX_NO_WEIGHT.
    EXPECT_EQ(record->P[i].z, GX_NO_Z);
    EXPECT_EQ(record->P[i].w, GX_NO_WEIGHT);
  }
}

TEST_F(ZvGexaNurbsCurveTest, ACurveWithoutARecordAnswersWithCodes) {
  // Every query on a curve with a null record has to answer with a code rather than touch the
  // record.
  ZvGexaCURVE empty(nullptr, m_stack());
  EXPECT_EQ(empty.IsOkay(), ZV_FAIL);
  double t0 = 0, t1 = 0;
  EXPECT_EQ(empty.GetParameterRange(t0, t1), ZV_FAIL);
  point p;
  EXPECT_NE(empty.Evaluate(0, p), ZV_OK);
  EXPECT_NE(empty.EvaluateDeriv(0, p), ZV_OK);
  EXPECT_NE(empty.GetEndPoints(p, p), ZV_OK);
  minmaxbox box;
  EXPECT_NE(empty.GetMinMaxBox(box), ZV_OK);
  curve* record = nullptr;
  EXPECT_NE(empty.MakeSingleNurbs(m_stack(), kZvGexaNurbsExact, 0, record), ZV_OK);
  EXPECT_NE(empty.MakeSingleNurbs(m_stack(), kZvGexaNurbsExact, 0, 1, 0, record), ZV_OK);
  ZvGexaCurve* copy = nullptr;
  EXPECT_NE(empty.MakeCopy(copy), ZV_OK);
  EXPECT_NE(empty.MakeReversedCopy(copy), ZV_OK);
  EXPECT_FALSE(empty.IsIsoParameterCurveLoop());
  EXPECT_NE(empty.ChangeEndPoint(true, p), ZV_OK);
  // A null record writes no text at all.
  EXPECT_EQ(RecordOf(&empty), "");
  // A failing reversal leaves the holder's curve in place.
  ZvStdAutoPtr<ZvGexaCurve> holder(new ZvGexaCURVE(nullptr, m_stack()));
  ZvGexaCurve* held = holder.get();
  EXPECT_NE(ReverseCurve(holder), ZV_OK);
  // The holder must still own the same object after the failed reversal.
  EXPECT_EQ(holder.get(), held);
}

}  // namespace

namespace {

using namespace zvgexatest;

class ZvGexaArcLengthTest : public GexaTest {};

// The speed |C'(s)| at n + 1 parameters over the record's range: smallest and largest.
void SpeedRange(const curve* record, int n, double& lowest, double& highest) {
  double t0 = 0, t1 = 0;
  U_curpar(record, &t0, &t1);
  // Starting at 1e300 lets the first sample set the lowest speed.
  lowest = 1e300;
  highest = 0;
  for (int i = 0; i <= n; ++i) {
    point d[2];
    // d[1] is read as the first derivative C' at the sample parameter; the point itself goes in
    // d[0].
    ASSERT_EQ(N_curder(record, t0 + (t1 - t0) * i / n, i < n ? 1 : 2, 1, d), 0);
    const double speed = std::sqrt(d[1].x * d[1].x + d[1].y * d[1].y + d[1].z * d[1].z);
    lowest = std::fmin(lowest, speed);
    highest = std::fmax(highest, speed);
  }
}

// The length of the curve by a fine polyline through it.
double PolylineLength(const curve* record) {
  double t0 = 0, t1 = 0;
  U_curpar(record, &t0, &t1);
  double length = 0;
  point last = At(record, t0);
  // There are 20000 chords over the range. The sum approaches the length from below, close enough
  // for the 1e-6 relative check made on it.
  for (int i = 1; i <= 20000; ++i) {
    const point next = At(record, t0 + (t1 - t0) * i / 20000);
    length += Distance(last, next);
    last = next;
  }
  return length;
}

TEST_F(ZvGexaArcLengthTest, CurvesInModeThreeRunOverTheirLengthAtConstantSpeed) {
  ZvGexaStack stack;
  struct Case {
    curve* source;
    double speedSpread;  // relative; a fit through a hundred samples cannot follow kinks
  };
  const Case cases[] = {
      {MakeCurve(stack(), 3,
                 {{0, 0, 0, kPlain}, {1, 2, 0, kPlain}, {3, 2, 1, kPlain}, {4, 0, 1, kPlain}},
                 {0, 0, 0, 0, 1, 1, 1, 1}),
       1e-3},
      {FixtureCurves(stack())[1], 1e-3},  // rational, over [0, 2.5]
      {MakeCurve(stack(), 2,
                 {{0, 0, 0, kPlain}, {1, 1, 0, kPlain}, {2, 0, 0, kPlain}, {3, 2, 0, kPlain},
                  {5, 2, 1, kPlain}},
                 {0, 0, 0, 0.3, 0.5, 1, 1, 1}),
       0.05},  // only C1 at its inner knots
  };
  for (const Case& test : cases) {
    curve* source = test.source;
    ZvGexaCURVE c(source, stack());
    ZvStdVector<curve*> pieces;
    // Mode three must give a single piece even for the quadratic with inner knots.
    ASSERT_EQ(c.MakeNurbs(stack(), kZvGexaNurbsArcLength, 1e-7, pieces), ZV_OK);
    ASSERT_EQ(pieces.size(), 1u);
    const curve* record = pieces[0];
    double t0 = 0, t1 = 0;
    U_curpar(record, &t0, &t1);
    EXPECT_EQ(t0, 0);
    // The new range runs from 0 to the source's length, measured by the fine polyline.
    EXPECT_NEAR(t1, PolylineLength(source), 1e-6 * t1);
    double lowest = 0, highest = 0;
    SpeedRange(record, 2000, lowest, highest);
    // The spread of speed over 2001 samples must stay within the case's share of the highest
    // speed.
    EXPECT_LE(highest - lowest, test.speedSpread * highest) << lowest << " " << highest;
    point start, end;
    ASSERT_EQ(c.GetEndPoints(start, end), ZV_OK);
    EXPECT_TRUE(Near(At(record, t0), start, 1e-9));
    EXPECT_TRUE(Near(At(record, t1), end, 1e-9));
    // Every point of the new form lies on the curve.
    for (int i = 0; i <= 20; ++i) {
      const point p = At(record, t1 * i / 20);
      double u0 = 0, u1 = 0;
      U_curpar(source, &u0, &u1);
      double nearest = 1e300;
      // Nearness is judged against 4001 samples of the source, so the 1e-3 bound also allows for
      // the gaps between samples.
      for (int k = 0; k <= 4000; ++k)
        nearest = std::fmin(nearest, Distance(p, At(source, u0 + (u1 - u0) * k / 4000)));
      EXPECT_LE(nearest, 1e-3);
    }
  }
}

TEST_F(ZvGexaArcLengthTest, ACurveWithoutLengthIsRefused) {
  ZvGexaStack stack;
  // All three poles coincide, so every point of the curve is (1, 1, 1).
  curve* still = MakeCurve(stack(), 2, {{1, 1, 1, kPlain}, {1, 1, 1, kPlain}, {1, 1, 1, kPlain}},
                           {0, 0, 0, 1, 1, 1});
  ZvGexaCURVE c(still, stack());
  curve* record = nullptr;
  // Its samples do not rise: the continuing assertion's code.
  EXPECT_EQ(c.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 1e-6, record), ZV_ASSERT_FAILURE);
}

}  // namespace
