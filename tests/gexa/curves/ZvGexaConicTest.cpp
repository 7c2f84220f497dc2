// General conics: classification, parameter ranges, evaluation of the ellipse kind (reversed and
// transformed), and the NURBS forms of the three kinds on their implicit curves.
#include <gtest/gtest.h>

#include <cmath>

#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

// Adds nothing to GexaTest; each test here gets that fixture's setup through TEST_F.
class ZvGexaConicTest : public GexaTest {};

// The six coefficients of A x² + B xy + C y² + D x + E y + F = 0, in the order the ZvGexaConic
// constructor takes them.
struct Coefficients {
  double A, B, C, D, E, F;
};

TEST_F(ZvGexaConicTest, ConicsAreClassifiedOnceFromTheirCoefficients) {
  struct Case {
    Coefficients k;
    ZvGexaConicKind kind;
  };
  const Case cases[] = {
      {{1, 0, 1, 0, 0, -1}, kZvGexaConicEllipse},   // the unit circle
      {{-1, 0, -1, 0, 0, 1}, kZvGexaConicEllipse},  // the same, negated
      {{1, 0, -1, 0, 0, -1}, kZvGexaConicHyperbola},
      {{1, 0, 0, 0, -1, 0}, kZvGexaConicParabola},
      {{0, 0, 0, 0, 0, 0}, kZvGexaConicNone},
      {{1, 0, 1, 0, 0, 1}, kZvGexaConicNone},  // no real point
      {{1, 0, -1, 0, 0, 0}, kZvGexaConicNone},  // two crossing lines
  };
  for (const Case& c : cases) {
    const Coefficients& k = c.k;
    // After F come the height and the two end points, here (1, 0) and (0, 1); the kind must come
    // from the coefficients alone, whatever the ends.
    ZvGexaConic conic(k.A, k.B, k.C, k.D, k.E, k.F, 0, 1, 0, 0, 1);
    EXPECT_EQ(conic.GetKind(), c.kind) << k.A << " " << k.C << " " << k.F;
    // Only the ellipse kind evaluates on its own, and a negated ellipse counts as one too; the
    // other kinds are reached through their NURBS forms.
    EXPECT_EQ(conic.CanEvaluate(), c.kind == kZvGexaConicEllipse);
    EXPECT_EQ(conic.CanEvaluateDeriv(), c.kind == kZvGexaConicEllipse);
    // Every kind, the failed ones included, reports the same conic minor type.
    EXPECT_EQ(conic.GetMinorType(), kZvGexaCurveConic);
  }
}

TEST_F(ZvGexaConicTest, RangesFollowTheKind) {
  struct Case {
    Coefficients k;
    double X1, Y1, X2, Y2;
    ZvResultCode code;
    double t0, t1;
  };
  // A quarter turn, so the circle rows read as quarters of 2π.
  const double q = kPi / 2;
  // Each expected range can be traced from its ends. On x² − y² = 1 the point (1.25, 0.75) has tan
  // t = 0.75 and 1/cos t = 1.25, so it sits at atan(0.75). On 4x² − y² = 4 the ends (1.25, ±1.5)
  // give y/2 = ±0.75. On y² = 4x the range is the y of the ends, −1 to 4. On y = x² it is −2 to 1
  // for ends at x = 2 and x = −1. On the unit circle an end at angle 0 that follows 3π/2 becomes
  // 2π.
  const Case cases[] = {
      {{1, 0, 1, 0, 0, -1}, 1, 0, 0, 1, ZV_OK, 0, q},
      {{1, 0, 1, 0, 0, -1}, 1, 0, 1, 0, ZV_OK, 0, 4 * q},  // equal ends: the whole ellipse
      {{1, 0, 1, 0, 0, -1}, 0, -1, 1, 0, ZV_OK, 3 * q, 4 * q},
      {{1, 0, -1, 0, 0, -1}, 1, 0, 1.25, 0.75, ZV_OK, 0, std::atan(0.75)},
      {{1, 0, -1, 0, 0, 1}, 0, 1, 0.75, 1.25, ZV_OK, 0, std::atan(0.75)},
      {{1, 0, -1, 1, 0, 0}, 1, 0, 1.25, 0.75, 2314, 0, 0},  // F = 0: no standard position
      {{4, 0, -1, 0, 0, -4}, 1.25, 1.5, 1.25, -1.5, ZV_OK, std::atan(-0.75), std::atan(0.75)},
      {{1, 0, 0, 0, -1, 0}, 2, 4, -1, 1, ZV_OK, -2, 1},
      {{0, 0, 1, -4, 0, 0}, 0.25, -1, 4, 4, ZV_OK, -1, 4},
      {{0, 0, 0, 0, 0, 0}, 1, 0, 0, 1, 2314, 0, 0},
      {{4, 0, -1, 0, 0, -4}, 1.25, 1.5, 1.25, 1.5, 2314, 0, 0},  // an empty hyperbola range
      {{1, 0, 0, 0, -1, 0}, 2, 4, 2, 4, 2314, 0, 0},             // an empty parabola range
      {{1, 0, 1, -2, 0, 0}, 2, 0, 1, 1, 2314, 0, 0},  // an ellipse off its standard position
  };
  for (const Case& c : cases) {
    const Coefficients& k = c.k;
    ZvGexaConic conic(k.A, k.B, k.C, k.D, k.E, k.F, 0, c.X1, c.Y1, c.X2, c.Y2);
    double t0 = 0, t1 = 0;
    // ASSERT stops the loop at the first wrong code, since a wrong code leaves t0 and t1 without
    // meaning.
    ASSERT_EQ(conic.GetParameterRange(t0, t1), c.code) << k.A << " " << k.C << " " << c.X1;
    // Rows with an error code give no range, so only their code is checked.
    if (c.code != ZV_OK) continue;
    // 1e-15 leaves room for little more than rounding in atan and π/2.
    EXPECT_NEAR(t0, c.t0, 1e-15);
    EXPECT_NEAR(t1, c.t1, 1e-15);
  }
}

TEST_F(ZvGexaConicTest, TheEllipseKindEvaluatesThroughItsTransformation) {
  ZvGexaStack stack;
  ZvGexaConic conic(1, 0, 4, 0, 0, -4, 0.5, 2, 0, 0, 1);  // a = 2, b = 1 at height 0.5
  point p, v;
  // On x² + 4y² = 4 the point at π/2 is (0, b) = (0, 1), lifted to the height 0.5.
  ASSERT_EQ(conic.Evaluate(kPi / 2, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(0, 1, 0.5)));
  // The rotation comes first: (2, 0, 0.5) at t = 0 turns to (0, 2, 0.5) and then shifts to (10, 2,
  // 0.5). In the other order the point would land at (0, 12, 0.5).
  ASSERT_EQ(conic.Transform(RotationZ(stack(), 90)), ZV_OK);
  ASSERT_EQ(conic.Transform(Translation(stack(), 10, 0, 0)), ZV_OK);
  ASSERT_EQ(conic.Evaluate(0, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(10, 2, 0.5)));
  // The tangent at 0 is (0, 1, 0) before the transforms; the rotation turns it to (−1, 0, 0) and
  // the translation leaves it alone.
  ASSERT_EQ(conic.EvaluateDeriv(0, v), ZV_OK);
  EXPECT_TRUE(Near(v, P(-1, 0, 0)));
  // Copies keep the transformation; the data never change.
  ZvGexaCurve* copy = nullptr;
  ASSERT_EQ(conic.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaCurve> owned(copy);
  ASSERT_EQ(copy->Evaluate(0, p), ZV_OK);
  EXPECT_TRUE(Near(p, P(10, 2, 0.5)));
  // The copy writes the same record as the source, so the transformation is carried along with the
  // coefficients.
  EXPECT_EQ(RecordOf(copy), RecordOf(&conic));
  // The other kinds do not evaluate.
  ZvGexaConic hyperbola(1, 0, -1, 0, 0, -1, 0, 1, 0, 1.25, 0.75);
  // A hyperbola reports an assertion failure when asked to evaluate, not a plain failure.
  EXPECT_EQ(hyperbola.Evaluate(0, p), ZV_ASSERT_FAILURE);
  EXPECT_EQ(hyperbola.EvaluateDeriv(0, v), ZV_ASSERT_FAILURE);
}

TEST_F(ZvGexaConicTest, AReversedConicEvaluatesBackwardsLikeItsNurbsForm) {
  ZvGexaStack stack;
  // Both ends lie on x² + 4y² = 4: (2, 0) gives 4, and (−1.2, 0.8) gives 1.44 + 2.56 = 4.
  ZvGexaConic conic(1, 0, 4, 0, 0, -4, 0.5, 2, 0, -1.2, 0.8);
  ASSERT_EQ(conic.Transform(RotationZ(stack(), 30)), ZV_OK);
  // The named attribute checks that reversing keeps the attribute list.
  conic.AddAttribute(Named("c"));
  ZvGexaCurve* made = nullptr;
  ASSERT_EQ(conic.MakeReversedCopy(made), ZV_OK);
  std::unique_ptr<ZvGexaCurve> reversed(made);
  EXPECT_EQ(Types(reversed->GetFirstAttribute()), Types(conic.GetFirstAttribute()));
  double t0 = 0, t1 = 0;
  ASSERT_EQ(reversed->GetParameterRange(t0, t1), ZV_OK);
  // Eleven samples, both ends included.
  for (int k = 0; k <= 10; ++k) {
    const double t = t0 + (t1 - t0) * k / 10;
    point p, q, v, w;
    ASSERT_EQ(reversed->Evaluate(t, p), ZV_OK);
    // The reversed copy's own range is used for both curves, so the mirror t0 + t1 − t is only
    // right if reversing keeps the range.
    ASSERT_EQ(conic.Evaluate(t0 + t1 - t, q), ZV_OK);
    EXPECT_TRUE(Near(p, q, 1e-14));
    ASSERT_EQ(reversed->EvaluateDeriv(t, v), ZV_OK);
    ASSERT_EQ(conic.EvaluateDeriv(t0 + t1 - t, w), ZV_OK);
    // Running backwards negates the tangent at each mirrored parameter.
    EXPECT_TRUE(Near(v, P(-w.x, -w.y, -w.z), 1e-14));
  }
  // Its end points, taken from the NURBS form, agree with its evaluation.
  point start, end, p, q;
  ASSERT_EQ(reversed->GetEndPoints(start, end), ZV_OK);
  reversed->Evaluate(t0, p);
  reversed->Evaluate(t1, q);
  EXPECT_TRUE(Near(start, p, 1e-12));
  EXPECT_TRUE(Near(end, q, 1e-12));
  point s0, e0;
  ASSERT_EQ(conic.GetEndPoints(s0, e0), ZV_OK);
  // The reversed curve starts where the original ends, and ends where it starts.
  EXPECT_TRUE(Near(start, e0, 1e-12));
  EXPECT_TRUE(Near(end, s0, 1e-12));
}

TEST_F(ZvGexaConicTest, NurbsFormsOfTheThreeKindsLieOnTheConicInTiltedFrames) {
  ZvGexaStack stack;
  struct Case {
    Coefficients k;
    double X1, Y1, X2, Y2;
  };
  const Case cases[] = {
      {{1, 0, 4, 0, 0, -4}, 2, 0, -1.2, 0.8},
      {{1, 0, 4, 0, 0, -4}, -1.2, 0.8, -1.2, 0.8},  // the whole ellipse
      {{4, 0, -1, 0, 0, -4}, 1.25, -1.5, 1.25, 1.5},
      {{0, 0, 1, -4, 0, 0}, 0.25, -1, 4, 4},
  };
  for (const Case& c : cases) {
    const Coefficients& k = c.k;
    // The height every point of the NURBS form must keep in the local frame after the tilt is
    // undone.
    const double zt = 0.75;
    ZvGexaConic conic(k.A, k.B, k.C, k.D, k.E, k.F, zt, c.X1, c.Y1, c.X2, c.Y2);
    const ZvCoordinateSystem frame = TiltedFrame(P(1, -2, 3), 0.6);
    rmatrix* placing = nullptr;
    ASSERT_EQ(frame.LocalToGlobalTransform(stack(), placing), ZV_OK);
    ASSERT_EQ(conic.Transform(placing), ZV_OK);
    // The exact NURBS record is built after the placing transform, so the tilt shows up in its
    // poles.
    curve* record = ExactForm(conic, stack());
    ASSERT_NE(record, nullptr);
    double t0 = 0, t1 = 0;
    // The record's own parameter range, which can differ from the conic's range.
    U_curpar(record, &t0, &t1);
    double worst = 0;
    for (int i = 0; i < 1000; ++i) {
      // 1000 evenly spread samples, each taken back into the frame so the implicit equation can be
      // checked in the conic's own coordinates.
      const point l = Local(frame, At(record, t0 + (t1 - t0) * i / 999));
      EXPECT_NEAR(l.z, zt, 1e-12);
      const double terms[6] = {k.A * l.x * l.x, k.B * l.x * l.y, k.C * l.y * l.y,
                               k.D * l.x,       k.E * l.y,       k.F};
      // Relative to the size of the coefficients over the extent of the arc.
      const double extent = std::fmax(1, std::fmax(l.x * l.x, l.y * l.y));
      // For x² + 4y² = 4 the coefficient sum is 9; at (2, 0) the extent is 4, so a residual is
      // measured against 36.
      const double scale = (std::fabs(k.A) + std::fabs(k.B) + std::fabs(k.C) + std::fabs(k.D) +
                            std::fabs(k.E) + std::fabs(k.F)) *
                           extent;
      double sum = 0;
      for (double term : terms) sum += term;
      // Only the largest relative residual over the samples is kept and checked.
      worst = std::fmax(worst, std::fabs(sum) / scale);
    }
    EXPECT_LE(worst, 1e-12) << k.A << " " << k.C;
    // The NURBS form starts at the start point.
    const point start = Local(frame, At(record, t0));
    // For the whole ellipse the start and end coincide at (−1.2, 0.8), and the form must still
    // start there.
    EXPECT_NEAR(start.x, c.X1, 1e-12);
    EXPECT_NEAR(start.y, c.Y1, 1e-12);
  }
}

TEST_F(ZvGexaConicTest, OnlyTheWholeExactFormIsMade) {
  ZvGexaStack stack;
  ZvGexaConic conic(1, 0, 1, 0, 0, -1, 0, 1, 0, 0, 1);
  curve* record = nullptr;
  // The polynomial and arc-length modes are refused with their own code, distinct from ZV_FAIL.
  EXPECT_EQ(conic.MakeSingleNurbs(stack(), kZvGexaNurbsPolynomial, 0.1, record), 2317);
  EXPECT_EQ(conic.MakeSingleNurbs(stack(), kZvGexaNurbsArcLength, 0.1, record), 2317);
  // The form that takes an explicit subrange fails even for 0 to 1; only the whole exact form is
  // made.
  EXPECT_EQ(conic.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0, 1, 0.1, record), ZV_FAIL);
  // Splitting at breaks is accepted, like the exact form.
  ASSERT_EQ(conic.MakeSingleNurbs(stack(), kZvGexaNurbsSplitAtBreaks, 0.1, record), ZV_OK);
  // A conic that is none of the three has no arc.
  ZvGexaConic none(0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1);
  // The all-zero conic, classified as none, has no arc to convert and no box to give.
  EXPECT_NE(none.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0.1, record), ZV_OK);
  minmaxbox box;
  EXPECT_NE(none.GetMinMaxBox(box), ZV_OK);
}

}  // namespace
