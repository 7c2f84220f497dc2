// Ellipses, hyperbolas and parabolas, and the arc builders beneath them: the NURBS forms lie on
// the implicit curves in tilted frames, with the sector counts, knots, poles and weights of the
// exact arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ZvGexaArcNurbs.h"
#include "ZvGexaCurveTestSupport.h"

namespace {

using namespace zvgexatest;

class ZvGexaConicArcTest : public GexaTest {};

// The largest relative residual of the implicit equation over n points of the record, the
// equation taking local coordinates and giving the residual and a scale to compare it with.
double WorstResidual(const curve* record, const ZvCoordinateSystem& frame, int n,
                     const std::function<void(double, double, double&, double&)>& equation) {
  // U_curpar reads the record's parameter range. The n samples run from one end to the other
  // inclusive, so n must be at least 2.
  double t0 = 0, t1 = 0;
  U_curpar(record, &t0, &t1);
  double worst = 0;
  for (int k = 0; k < n; ++k) {
    const point l = Local(frame, At(record, t0 + (t1 - t0) * k / (n - 1)));
    // The conic lies in the frame's xy-plane, so every local z must vanish.
    EXPECT_NEAR(l.z, 0, 1e-12);
    double residual = 0, scale = 0;
    equation(l.x, l.y, residual, scale);
    worst = std::fmax(worst, std::fabs(residual) / scale);
  }
  return worst;
}

TEST_F(ZvGexaConicArcTest, NurbsFormsLieOnTheirConicsInTiltedFrames) {
  ZvGexaStack stack;
  const ZvCoordinateSystem frames[] = {StandardFrame(), TiltedFrame(P(1, 2, -3), 0.8),
                                       TiltedFrame(P(-5, 0.5, 2), 4)};
  for (const ZvCoordinateSystem& frame : frames) {
    const double a = 2.5, b = 0.75;
    // Equal ends such as (1.0, 1.0) stand for a whole turn, as the full ellipse built from (0, 0)
    // further down shows.
    for (const auto& range : {std::make_pair(0.3, 1.2), std::make_pair(-2.0, 3.5),
                              std::make_pair(1.0, 1.0)}) {
      ZvGexaEllipse ellipse;
      ASSERT_EQ(ellipse.SetEllipse(frame, a, b, range.first, range.second), ZV_OK);
      EXPECT_LE(WorstResidual(ExactForm(ellipse, stack()), frame, 1000,
                              [&](double x, double y, double& r, double& s) {
                                r = x * x / (a * a) + y * y / (b * b) - 1;
                                s = 1;
                              }),
                1e-12);
    }
    ZvGexaHyperbola hyperbola;
    ASSERT_EQ(hyperbola.SetHyperbola(frame, a, b, -1.5, 2), ZV_OK);
    EXPECT_LE(WorstResidual(ExactForm(hyperbola, stack()), frame, 1000,
                            [&](double x, double y, double& r, double& s) {
                              r = x * x / (a * a) - y * y / (b * b) - 1;
                              // The hyperbola's terms grow without bound, so the residual is made
                              // relative to their sum plus one. The x > 0 check confirms every
                              // sample is on the right-hand branch.
                              s = x * x / (a * a) + y * y / (b * b) + 1;
                              EXPECT_GT(x, 0);
                            }),
              1e-12);
    const double f = 0.4;
    ZvGexaParabola parabola;
    ASSERT_EQ(parabola.SetParabola(frame, f, -3, 1.5), ZV_OK);
    EXPECT_LE(WorstResidual(ExactForm(parabola, stack()), frame, 1000,
                            [&](double x, double y, double& r, double& s) {
                              r = y * y - 4 * f * x;
                              // The scale adds f² so it stays positive at the vertex, where y and
                              // x are both 0.
                              s = y * y + 4 * f * std::fabs(x) + f * f;
                            }),
              1e-12);
  }
}

TEST_F(ZvGexaConicArcTest, AFullEllipseHasFourSectorsAndEndsOnItsFirstPole) {
  ZvGexaStack stack;
  curve* record = nullptr;
  ASSERT_EQ(MakeRawCurve(stack(), record), ZV_OK);
  // The axis vectors (2,0,0) and (0,3,0) only give directions; their lengths do not scale the
  // radii 3 and 2. So the start pole is (1+3, 1) = (4,1), the 90° pole is (1, 1+2) = (1,3), the
  // 180° pole is (-2,1), and the corner pole between the first two is (4,3).
  ASSERT_EQ(MakeEllipse(P(1, 1, 0), P(2, 0, 0), P(0, 3, 0), 3, 2, 0, 360, record, stack()),
            ZV_OK);
  // n = 8 means poles 0 through 8: four quadratic sectors that share end poles. Each sector joint
  // is a doubled knot at a quarter of [0,1].
  ASSERT_EQ(record->n, 8);
  EXPECT_TRUE(KnotsNear(record, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, 0));
  // The first and last poles are compared bit for bit, so the curve closes exactly, not just
  // within a tolerance.
  EXPECT_EQ(std::memcmp(&record->P[0], &record->P[8], sizeof(cpoint)), 0);
  EXPECT_TRUE(Near(Pole(record, 0), P(4, 1, 0)));
  EXPECT_TRUE(Near(Pole(record, 4), P(-2, 1, 0)));
  EXPECT_TRUE(Near(Pole(record, 2), P(1, 3, 0)));
  EXPECT_TRUE(Near(Pole(record, 1), P(4, 3, 0)));
  // The ellipse object: the same poles over [0, 2π].
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(StandardFrame(), 3, 2, 0, 0), ZV_OK);
  curve* whole = ExactForm(ellipse, stack());
  const double q = kPi / 2;
  // The ellipse object keeps its angle as the parameter, so its knots sit at quarters of 2π
  // instead of quarters of 1.
  EXPECT_TRUE(KnotsNear(whole, {0, 0, 0, q, q, 2 * q, 2 * q, 3 * q, 3 * q, 4 * q, 4 * q, 4 * q}));
}

TEST_F(ZvGexaConicArcTest, ANinetyDegreeArcIsOneSectorWithWeightCos45) {
  ZvGexaStack stack;
  ZvGexaEllipse ellipse;
  // A sweep of π/2 fits one sector: three poles, with a middle weight of cos(π/4), the cosine of
  // half the sweep. The knots keep the angle range from 0.25 to 0.25 + π/2.
  ASSERT_EQ(ellipse.SetEllipse(TiltedFrame(P(0, 0, 1), 0.5), 4, 1, 0.25, 0.25 + kPi / 2), ZV_OK);
  curve* record = ExactForm(ellipse, stack());
  ASSERT_EQ(record->n, 2);
  EXPECT_NEAR(Weight(record, 1), std::cos(kPi / 4), 1e-15);
  EXPECT_TRUE(KnotsNear(record, {0.25, 0.25, 0.25, 0.25 + kPi / 2, 0.25 + kPi / 2,
                                 0.25 + kPi / 2}));
  // With a = b the poles are the circle's.
  ZvGexaEllipse round;
  ASSERT_EQ(round.SetEllipse(StandardFrame(), 2, 2, 0.5, 2), ZV_OK);
  curve* fromEllipse = ExactForm(round, stack());
  curve* arc = nullptr;
  ASSERT_EQ(MakeRawCurve(stack(), arc), ZV_OK);
  // MakeCircleArcNurbs takes degrees, so the radian range 0.5 to 2 is converted by 180/π. The
  // weights must then match exactly.
  ASSERT_EQ(MakeCircleArcNurbs(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), 2, 0.5 * 180 / kPi,
                               2 * 180 / kPi, arc, stack()),
            ZV_OK);
  ASSERT_EQ(fromEllipse->n, arc->n);
  for (int32_t i = 0; i <= arc->n; ++i) {
    EXPECT_TRUE(Near(Pole(fromEllipse, i), Pole(arc, i), 1e-15));
    EXPECT_EQ(Weight(fromEllipse, i), Weight(arc, i));
  }
}

TEST_F(ZvGexaConicArcTest, AnEllipseRangeBeyondATurnBecomesOneTurnUpTo361Degrees) {
  ZvGexaStack stack;
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(StandardFrame(), 2, 1, 0, 0), ZV_OK);
  const double degree = kPi / 180;
  curve* record = nullptr;
  // A sweep of 360.5° from 0.1 is still accepted: it gets the four-sector form with matching end
  // poles, yet its parameter span stays 360.5°. A sweep of 361° is an assertion failure.
  ASSERT_EQ(ellipse.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0.1, 0.1 + 360.5 * degree, 0,
                                    record),
            ZV_OK);
  EXPECT_EQ(record->n, 8);
  EXPECT_TRUE(Near(Pole(record, 0), Pole(record, 8), 0));
  double t0 = 0, t1 = 0;
  U_curpar(record, &t0, &t1);
  EXPECT_NEAR(t1 - t0, 360.5 * degree, 1e-14);
  EXPECT_EQ(ellipse.MakeSingleNurbs(stack(), kZvGexaNurbsExact, 0.1, 0.1 + 361 * degree, 0,
                                    record),
            ZV_ASSERT_FAILURE);
  // The ellipse has only its exact form; the polynomial and arc-length modes are refused.
  for (ZvGexaCurveNurbsMode mode : {kZvGexaNurbsPolynomial, kZvGexaNurbsArcLength})
    EXPECT_EQ(ellipse.MakeSingleNurbs(stack(), mode, 0.1, record), ZV_FAIL);
}

TEST_F(ZvGexaConicArcTest, AParabolaFromMinusOneToOneIsOnePolynomialSegment) {
  ZvGexaStack stack;
  const double f = 0.75;
  ZvGexaParabola parabola;
  // The parabola's point at parameter t is (f·t², 2f·t), so t = ±1 gives (0.75, ±1.5). The
  // tangents there meet at (-0.75, 0), which is the middle pole, and a middle weight of 1 makes
  // this segment polynomial.
  ASSERT_EQ(parabola.SetParabola(StandardFrame(), f, -1, 1), ZV_OK);
  curve* record = ExactForm(parabola, stack());
  ASSERT_EQ(record->n, 2);
  EXPECT_TRUE(Near(Pole(record, 0), P(f, -2 * f, 0), 1e-15));
  EXPECT_TRUE(Near(Pole(record, 1), P(-f, 0, 0), 1e-15));
  EXPECT_TRUE(Near(Pole(record, 2), P(f, 2 * f, 0), 1e-15));
  EXPECT_EQ(Weight(record, 1), 1);
  EXPECT_TRUE(KnotsNear(record, {-1, -1, -1, 1, 1, 1}, 0));
}

TEST_F(ZvGexaConicArcTest, AHyperbolaArcIsOneSegmentOfWeightCoshOfHalfItsRange) {
  ZvGexaStack stack;
  for (const auto& range : {std::make_pair(-1.0, 1.0), std::make_pair(0.2, 2.7)}) {
    ZvGexaHyperbola hyperbola;
    ASSERT_EQ(hyperbola.SetHyperbola(TiltedFrame(P(1, 0, 0), 2), 3, 2, range.first,
                                     range.second),
              ZV_OK);
    curve* record = ExactForm(hyperbola, stack());
    ASSERT_EQ(record->n, 2);
    // For the range (-1, 1) the middle weight is cosh 1; for (0.2, 2.7) it is cosh 1.25.
    EXPECT_NEAR(Weight(record, 1), std::cosh((range.second - range.first) / 2), 1e-13);
    point start, end, p, q;
    ASSERT_EQ(hyperbola.GetEndPoints(start, end), ZV_OK);
    // The ends computed by GetEndPoints must match evaluating at the two ends of the range.
    hyperbola.Evaluate(range.first, p);
    hyperbola.Evaluate(range.second, q);
    EXPECT_TRUE(Near(start, p, 1e-12));
    EXPECT_TRUE(Near(end, q, 1e-12));
  }
}

TEST_F(ZvGexaConicArcTest, ReversedCopiesStartWhereTheirSourcesEnd) {
  ZvGexaStack stack;
  const ZvCoordinateSystem frame = TiltedFrame(P(2, -1, 0), 1.3);
  ZvGexaParabola parabola;
  ASSERT_EQ(parabola.SetParabola(frame, 0.5, 0, 2), ZV_OK);
  ZvGexaHyperbola hyperbola;
  ASSERT_EQ(hyperbola.SetHyperbola(frame, 1, 2, -0.5, 1.5), ZV_OK);
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(frame, 1, 2, 0, kPi / 2), ZV_OK);
  struct Case {
    ZvGexaCurve* curve;
    double t0, t1;  // the reversed range
  };
  // Reversing negates the parabola's range [0,2] to [-2,0] and the hyperbola's [-0.5,1.5] to
  // [-1.5,0.5]. The ellipse's [0,π/2] becomes [3π/2, 2π], the old ends taken from 2π.
  const Case cases[] = {{&parabola, -2, 0}, {&hyperbola, -1.5, 0.5},
                        {&ellipse, 3 * kPi / 2, 2 * kPi}};
  for (const Case& c : cases) {
    c.curve->AddAttribute(Named("x"));
    ZvGexaCurve* copy = nullptr;
    ASSERT_EQ(c.curve->MakeReversedCopy(copy), ZV_OK);
    std::unique_ptr<ZvGexaCurve> owned(copy);
    double t0 = 0, t1 = 0;
    copy->GetParameterRange(t0, t1);
    EXPECT_NEAR(t0, c.t0, 1e-14);
    EXPECT_NEAR(t1, c.t1, 1e-14);
    point s0, e0, s1, e1;
    ASSERT_EQ(c.curve->GetEndPoints(s0, e0), ZV_OK);
    ASSERT_EQ(copy->GetEndPoints(s1, e1), ZV_OK);
    EXPECT_TRUE(Near(s1, e0, 1e-12));
    EXPECT_TRUE(Near(e1, s0, 1e-12));
    point a, b;
    // A point 30% of the way through the copy must be the source's point 70% of the way through.
    copy->Evaluate(t0 + 0.3 * (t1 - t0), a);
    double u0 = 0, u1 = 0;
    c.curve->GetParameterRange(u0, u1);
    c.curve->Evaluate(u1 - 0.3 * (u1 - u0), b);
    EXPECT_TRUE(Near(a, b, 1e-12));
    // The attribute is added before copying, and the copy must carry attributes of the same types.
    EXPECT_EQ(Types(copy->GetFirstAttribute()), Types(c.curve->GetFirstAttribute()));
  }
}

TEST_F(ZvGexaConicArcTest, HyperbolaAndParabolaRangesMustRise) {
  ZvGexaHyperbola hyperbola;
  // The failed call still leaves radii 1 and 2 and the range 1 to 1 in the object; MakeCopy then
  // refuses it with an assertion failure and leaves the output null.
  EXPECT_EQ(hyperbola.SetHyperbola(StandardFrame(), 1, 2, 1, 1), ZV_ASSERT_FAILURE);
  double a = 0, b = 0, t0 = 0, t1 = 0;
  hyperbola.GetRadius(a, b);
  hyperbola.GetParameterRange(t0, t1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(t0, 1);
  EXPECT_EQ(t1, 1);
  ZvGexaCurve* copy = nullptr;
  EXPECT_EQ(hyperbola.MakeCopy(copy), ZV_ASSERT_FAILURE);
  EXPECT_EQ(copy, nullptr);
  ZvGexaParabola parabola;
  EXPECT_EQ(parabola.SetParabola(StandardFrame(), 1, 3, 2), ZV_ASSERT_FAILURE);
  parabola.GetParameterRange(t0, t1);
  EXPECT_EQ(t0, 3);
  EXPECT_EQ(t1, 2);
  // The frame form of the hyperbola refuses a frame it cannot build, keeping what it had.
  EXPECT_NE(hyperbola.SetHyperbola(P(0, 0, 0), P(1, 0, 0), P(2, 0, 0), 5, 5, 0, 1), ZV_OK);
  hyperbola.GetRadius(a, b);
  EXPECT_EQ(a, 1);
}

// The implicit residual of a point (local coordinates of the conic's own frame) and a scale to
// compare it with, for each kind.
void ConicResidual(const ZvGexaCurve& c, const point& p, double& residual, double& scale) {
  // Any drift out of the plane is folded in with hypot: local z divided by b for the ellipse and
  // hyperbola, and times f for the parabola. Anything that is neither an ellipse nor a hyperbola
  // goes through a reference cast to the parabola, which throws std::bad_cast for any other type.
  ZvCoordinateSystem frame;
  double a = 0, b = 0;
  if (const auto* e = dynamic_cast<const ZvGexaEllipse*>(&c)) {
    frame = e->GetSystem();
    e->GetRadius(a, b);
    const point l = Local(frame, p);
    residual = std::hypot(l.x * l.x / (a * a) + l.y * l.y / (b * b) - 1, l.z / b);
    scale = 1;
  } else if (const auto* h = dynamic_cast<const ZvGexaHyperbola*>(&c)) {
    h->GetSystem(frame);
    h->GetRadius(a, b);
    const point l = Local(frame, p);
    residual = std::hypot(l.x * l.x / (a * a) - l.y * l.y / (b * b) - 1, l.z / b);
    scale = l.x * l.x / (a * a) + l.y * l.y / (b * b) + 1;
    if (!(l.x > 0)) residual = 1;  // the other branch
  } else {
    const auto& q = dynamic_cast<const ZvGexaParabola&>(c);
    q.GetSystem(frame);
    const double f = q.GetFocalLength();
    const point l = Local(frame, p);
    residual = std::hypot(l.y * l.y - 4 * f * l.x, f * l.z);
    scale = l.y * l.y + 4 * f * std::fabs(l.x) + f * f;
  }
}

// An affine image of a conic is a conic of its kind: after Transform every image point of the
// curve is the transformed curve's point at the parameter placed alike in its new range (the
// same parameter shifted for the ellipse and the hyperbola, stretched and shifted for the
// parabola), and the exact NURBS form of the transformed curve lies on it end to end.
TEST_F(ZvGexaConicArcTest, TransformsCarryEveryPointOntoAConicOfTheSameKind) {
  ZvGexaStack stack;
  // Each matrix is 4×4 in rows, with the translation in the last column, as in the sheared row
  // that moves by (3, -1, 2). Matrix builds the library matrix on the stack, and A_trapoi applies
  // it to a point.
  const double maps[][4][4] = {
      {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},     // a stretch along x
      {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},     // along x and y
      {{1, 0.8, 0, 3}, {0, 1, 0.3, -1}, {0, 0, 1, 2}, {0, 0, 0, 1}},  // sheared and moved
      {{-1, 0, 0, 0}, {0, 0.5, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}},  // mirrored and pressed
      {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}},    // a quarter turn
  };
  const ZvCoordinateSystem turned = TiltedFrame(P(1, -2, 0.5), 0.9);
  for (size_t m = 0; m < sizeof maps / sizeof maps[0]; ++m) {
    SCOPED_TRACE(m);
    rmatrix* matrix = Matrix(stack(), maps[m]);
    ZvGexaEllipse ellipse, flat;
    ASSERT_EQ(ellipse.SetEllipse(turned, 3, 1, 0.4, 2.9), ZV_OK);
    ZvCoordinateSystem level;
    ASSERT_EQ(level.SetSystem(P(0, 0, 0), P(std::cos(0.5), std::sin(0.5), 0),
                              P(-std::sin(0.5), std::cos(0.5), 0)),
              ZV_OK);
    ASSERT_EQ(flat.SetEllipse(level, 3, 1, 0, 0), ZV_OK);  // the whole turned ellipse
    ZvGexaHyperbola hyperbola;
    ASSERT_EQ(hyperbola.SetHyperbola(turned, 2, 0.5, -1.2, 0.7), ZV_OK);
    ZvGexaParabola parabola, standard;
    ASSERT_EQ(parabola.SetParabola(turned, 0.75, -1.5, 2), ZV_OK);
    ASSERT_EQ(standard.SetParabola(StandardFrame(), 1, 0, 2), ZV_OK);
    for (ZvGexaCurve* c : std::initializer_list<ZvGexaCurve*>{&ellipse, &flat, &hyperbola,
                                                             &parabola, &standard}) {
      ZvStdString type;
      c->GetTypeString(type);
      SCOPED_TRACE(type.c_str());
      ZvGexaCurve* copy = nullptr;
      ASSERT_EQ(c->MakeCopy(copy), ZV_OK);
      std::unique_ptr<ZvGexaCurve> before(copy);
      ASSERT_EQ(c->Transform(matrix), ZV_OK);
      double t0 = 0, t1 = 0, s0 = 0, s1 = 0;
      before->GetParameterRange(t0, t1);
      c->GetParameterRange(s0, s1);
      // The ellipse and hyperbola keep the length of their parameter span under any of these maps;
      // the parabola's span is rescaled.
      if (c != &parabola && c != &standard) {
        EXPECT_NEAR(s1 - s0, t1 - t0, 1e-12);
      }
      double worst = 0;
      for (int k = 0; k <= 40; ++k) {
        point p, image, got;
        ASSERT_EQ(before->Evaluate(t0 + (t1 - t0) * k / 40, p), ZV_OK);
        A_trapoi(&p, matrix, &image);
        ASSERT_EQ(c->Evaluate(s0 + (s1 - s0) * k / 40, got), ZV_OK);
        worst = std::fmax(worst, Distance(image, got));
      }
      EXPECT_LT(worst, 1e-12);
      // The exact form of the transformed curve must start and end at the curve's end points and
      // stay on the new conic at 201 samples.
      curve* form = ExactForm(*c, stack());
      point first, last;
      ASSERT_EQ(c->GetEndPoints(first, last), ZV_OK);
      double u0 = 0, u1 = 0;
      U_curpar(form, &u0, &u1);
      EXPECT_TRUE(Near(At(form, u0), first, 1e-12));
      EXPECT_TRUE(Near(At(form, u1), last, 1e-12));
      double off = 0;
      for (int k = 0; k <= 200; ++k) {
        double residual = 0, scale = 1;
        ConicResidual(*c, At(form, u0 + (u1 - u0) * k / 200), residual, scale);
        off = std::fmax(off, residual / scale);
      }
      EXPECT_LT(off, 1e-12);
    }
    if (m == 1) {
      // The parabola y^2 = 4x stretched by 2 and 3 is y^2 = 18x: focal length 4.5, over
      // [0, 2 / 1.5].
      EXPECT_DOUBLE_EQ(standard.GetFocalLength(), 4.5);
      // The image of the point (t², 2t) is (2t², 6t). The new parabola's point (4.5s², 9s) equals
      // it when s = t/1.5, so the old end t = 2 becomes 2/1.5.
      double t0 = 0, t1 = 0;
      standard.GetParameterRange(t0, t1);
      EXPECT_NEAR(t0, 0, 1e-15);
      EXPECT_NEAR(t1, 2 / 1.5, 1e-15);
      double a = 0, b = 0;
      flat.GetRadius(a, b);
      // The whole ellipse, with radii 3 and 1 and turned by 0.5, is stretched by 2 in x and 3 in
      // y, so its major radius grows past 3.
      EXPECT_GT(a, 3);
    }
  }
  // Under a similarity the parameters stay: every point moves with the matrix.
  ZvGexaEllipse moved;
  ASSERT_EQ(moved.SetEllipse(TiltedFrame(P(1, 1, 1), 0.5), 2, 1, 0, 2), ZV_OK);
  point before;
  moved.Evaluate(1.1, before);
  // A rotation about z is a similarity, so the parameter 1.1 must land on the rotated image of its
  // old point.
  rmatrix* turn = RotationZ(stack(), 40);
  ASSERT_EQ(moved.Transform(turn), ZV_OK);
  point after, expected;
  moved.Evaluate(1.1, after);
  A_trapoi(&before, turn, &expected);
  EXPECT_TRUE(Near(after, expected));
}

// A map that flattens the conic's plane leaves no conic: 1001, and the curve is as it was. A circle
// takes no map that is not a similarity in its plane, with the same answer.
TEST_F(ZvGexaConicArcTest, TransformsThatLeaveNoConicAreRefusedWithNothingChanged) {
  ZvGexaStack stack;
  // flatten zeroes the y row and so presses the xy-plane onto a line. stretch scales x and y
  // unequally, which a circle cannot take.
  const double flatten[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const double stretch[4][4] = {{1, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ZvGexaEllipse ellipse;
  ASSERT_EQ(ellipse.SetEllipse(StandardFrame(), 3, 1, 0.4, 2.9), ZV_OK);
  ZvGexaHyperbola hyperbola;
  ASSERT_EQ(hyperbola.SetHyperbola(StandardFrame(), 2, 0.5, -1.2, 0.7), ZV_OK);
  ZvGexaParabola parabola;
  ASSERT_EQ(parabola.SetParabola(StandardFrame(), 0.75, -1.5, 2), ZV_OK);
  ZvGexaCircle circle;
  ASSERT_EQ(circle.SetCircle(TiltedFrame(P(1, 0, 0), 0.3), 2, 0, 1), ZV_OK);
  const struct {
    ZvGexaCurve* curve;
    const double (*matrix)[4];
  } rows[] = {{&ellipse, flatten}, {&hyperbola, flatten}, {&parabola, flatten},
              {&circle, stretch},  {&circle, flatten}};
  for (const auto& row : rows) {
    const std::string record = RecordOf(row.curve);
    double m[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] = row.matrix[i][j];
    EXPECT_EQ(row.curve->Transform(Matrix(stack(), m)), ZV_FAIL) << record;
    // The record taken before the refused Transform must be unchanged afterwards.
    EXPECT_EQ(RecordOf(row.curve), record);
  }
}

TEST_F(ZvGexaConicArcTest, ConicArcsTakeOneTwoOrFourSegments) {
  ZvGexaStack stack;
  // Arcs of the unit circle through their middle point: the angle at the middle pole decides.
  struct Case {
    double sweepDegrees;
    int32_t n;
  };
  // n is the pole count minus one, so 2, 4 and 8 mean one, two and four quadratic segments. 100°
  // fits one segment, 150° and 250° need two, and 300° needs four.
  const Case cases[] = {{100, 2}, {150, 4}, {250, 4}, {300, 8}};
  for (const Case& c : cases) {
    const double s = c.sweepDegrees * kPi / 180;
    const point P0 = P(1, 0, 0), T0 = P(0, 1, 0);
    const point P2 = P(std::cos(s), std::sin(s), 0), T2 = P(-std::sin(s), std::cos(s), 0);
    // The point at half the sweep picks, among the conics through both ends with those tangents,
    // the unit circle.
    const point mid = P(std::cos(s / 2), std::sin(s / 2), 0);
    curve* record = nullptr;
    ASSERT_EQ(MakeRawCurve(stack(), record), ZV_OK);
    ASSERT_EQ(MakeConicArcNurbs(P0, T0, P2, T2, mid, record, stack()), ZV_OK) << c.sweepDegrees;
    EXPECT_EQ(record->n, c.n) << c.sweepDegrees;
    EXPECT_EQ(record->p, 2);
    // The record's knots run over [0,1], and every sample must lie on the unit circle.
    for (int k = 0; k <= 100; ++k) {
      const point p = At(record, k / 100.0);
      EXPECT_NEAR(p.x * p.x + p.y * p.y, 1, 1e-13);
    }
    // The start must match exactly, and the end must match within 1e-15.
    EXPECT_TRUE(Near(At(record, 0), P0, 0));
    EXPECT_TRUE(Near(At(record, 1), P2, 1e-15));
  }
}

TEST_F(ZvGexaConicArcTest, ConicArcsThatCannotBeBuiltAreRefused) {
  ZvGexaStack stack;
  curve* record = nullptr;
  ASSERT_EQ(MakeRawCurve(stack(), record), ZV_OK);
  // A further point beyond the middle pole: the middle weight falls to -1 or below.
  EXPECT_EQ(MakeConicArcNurbs(P(1, 0, 0), P(0, 1, 0), P(0, 1, 0), P(-1, 0, 0), P(2, 2, 0), record,
                              stack()),
            ZV_FAIL);
  // The line from the middle pole through the further point misses the chord.
  point P1;
  double w1 = 0;
  EXPECT_EQ(MakeOneConicArc(P(1, 0, 0), P(0, 1, 0), P(0, 1, 0), P(-1, 0, 0), P(3, 0, 0), P1, w1),
            ZV_FAIL);
  // Parallel tangents: the library's numerical failure (11 + 2150).
  EXPECT_EQ(MakeOneConicArc(P(1, 0, 0), P(0, 1, 0), P(-1, 0, 0), P(0, -1, 0), P(0, 1, 0), P1, w1),
            2161);
  // After the failure, the library's error label is expected to be G_INTLNL.
  EXPECT_EQ(E_errlab(), std::string("G_INTLNL"));
}

TEST_F(ZvGexaConicArcTest, IntersectTwoLinesMeetsAtTheMidpointOfTheClosestPoints) {
  line a, b;
  G_makln2(&(const point&)P(0, 0, 0), &(const point&)P(2, 0, 0), 0, &a);
  G_makln2(&(const point&)P(1, -1, 1), &(const point&)P(0, 4, 0), 1, &b);
  point at;
  double s = 0, t = 0;
  int16_t found = 0;
  // Line a runs along x from the origin; bounded line b starts at (1,-1,1) along (0,4,0). Their
  // closest points are (1,0,0), at s = 1/2 of (2,0,0), and (1,0,1), at t = 1/4 of (0,4,0), with
  // midpoint (1,0,0.5).
  ASSERT_EQ(IntersectTwoLines(&a, &b, &at, &s, &t, &found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_DOUBLE_EQ(s, 0.5);   // in lengths of the direction (2, 0, 0)
  EXPECT_DOUBLE_EQ(t, 0.25);  // and of (0, 4, 0)
  EXPECT_TRUE(Near(at, P(1, 0, 0.5)));
  // A bounded line whose parameter falls outside [0, 1]: no point, nothing set.
  G_makln2(&(const point&)P(1, 1, 0), &(const point&)P(0, 4, 0), 1, &b);
  point untouched = P(7, 7, 7);
  ASSERT_EQ(IntersectTwoLines(&a, &b, &untouched, &s, &t, &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(Near(untouched, P(7, 7, 7), 0));
  // Parallel lines and a zero direction.
  G_makln2(&(const point&)P(0, 1, 0), &(const point&)P(-3, 0, 0), 0, &b);
  // A direction parallel to a, and then a zero direction, both make the call return 1.
  EXPECT_EQ(IntersectTwoLines(&a, &b, &at, &s, &t, &found), 1);
  EXPECT_EQ(E_errtyp(), 11);
  G_makln2(&(const point&)P(0, 1, 0), &(const point&)P(0, 0, 0), 0, &b);
  EXPECT_EQ(IntersectTwoLines(&a, &b, &at, &s, &t, &found), 1);
}

TEST_F(ZvGexaConicArcTest, ArcAnglesAreBroughtToOneTurnAtMost) {
  struct Case {
    double s, e, expectedEnd;
  };
  // Whole turns go while the sweep reaches 360.1; a sweep still above 360 becomes 360.
  const Case cases[] = {{10, 100, 100}, {100, 10, 370}, {0, 720.05, 360}, {0, 360.5, 0.5},
                        {0, 1000, 280}, {5, 5, 365},    {-1e9, 0, -1e9 + 280}};
  for (const Case& c : cases) {
    double s = c.s, e = c.e;
    // The start always stays fixed, and the end moves so that 0 < e - s ≤ 360. Traces: (100, 10)
    // gains a turn and becomes 370. 1000 loses two turns and becomes 280. 360.5 loses one turn and
    // becomes 0.5. (5, 5) becomes a full turn ending at 365. A sweep of 1e9 leaves 280, since 1e9
    // - 2777777·360 = 280.
    ASSERT_EQ(ZvNormalizeArcDegrees(s, e), ZV_OK) << c.s << " " << c.e;
    EXPECT_EQ(s, c.s);
    EXPECT_GT(e, s);
    EXPECT_LE(e - s, 360);
    EXPECT_NEAR(e, c.expectedEnd, 1e-6) << c.s << " " << c.e;
  }
  double s = 0, e = 1e300;
  // Ends that are too large to reduce, and a NaN start, are both refused.
  EXPECT_EQ(ZvNormalizeArcDegrees(s, e), ZV_FAIL);
  s = NAN;
  e = 1;
  EXPECT_EQ(ZvNormalizeArcDegrees(s, e), ZV_FAIL);
}

}  // namespace
