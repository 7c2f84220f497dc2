// Swept, pipe and sum surfaces: the tube around a straight spine, a circle swept along a quarter
// circle onto a torus, transforms, the sum of two curves, the refusals, and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "ZvGexaCircle.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceFixtures.h"
#include "ZvGexaSweptSurface.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::kPi;
using zvgexatest::Near;
using zvgexatest::P;

constexpr double kTol = 1e-4;

class ZvGexaSweptSurfaceTest : public GexaTest {
 protected:
  ZvGexaStack m_stack;
};

// The largest f(p) over a 21 x 21 grid of the record's knot box; rows u = u0 and u = u1 apart.
template <class F>
double WorstOn(const surface* record, F f) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  double worst = 0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 20; ++j) {
      point p;
      EXPECT_EQ(N_surevn(record, u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * j / 20, i < 20 ? 1 : 2,
                         j < 20 ? 1 : 2, &p),
                0);
      worst = std::max(worst, f(p));
    }
  return worst;
}

// The largest f(p) along the row u = u of the record.
template <class F>
double WorstOnRow(const surface* record, bool atEnd, F f) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  double worst = 0;
  for (int j = 0; j <= 20; ++j) {
    point p;
    EXPECT_EQ(N_surevn(record, atEnd ? u1 : u0, v0 + (v1 - v0) * j / 20, atEnd ? 2 : 1,
                       j < 20 ? 1 : 2, &p),
              0);
    worst = std::max(worst, f(p));
  }
  return worst;
}

// A straight of length 10 from a along the unit direction d.
const point kStart = P(1, 2, 3);
const point kDirection = P(1 / 3.0, 2 / 3.0, 2 / 3.0);

double FromAxis(const point& p) {
  const point w = P(p.x - kStart.x, p.y - kStart.y, p.z - kStart.z);
  const double along = w.x * kDirection.x + w.y * kDirection.y + w.z * kDirection.z;
  return std::sqrt(std::max(0.0, w.x * w.x + w.y * w.y + w.z * w.z - along * along));
}

double Along(const point& p) {
  return (p.x - kStart.x) * kDirection.x + (p.y - kStart.y) * kDirection.y +
         (p.z - kStart.z) * kDirection.z;
}

ZvGexaStraight Spine() {
  return ZvGexaStraight(kStart, P(kStart.x + 10 * kDirection.x, kStart.y + 10 * kDirection.y,
                                  kStart.z + 10 * kDirection.z));
}

TEST_F(ZvGexaSweptSurfaceTest, APipeAroundAStraightIsATubeStartingPerpendicular) {
  const ZvGexaStraight spine = Spine();
  ZvGexaPipeSurface pipe;
  ASSERT_EQ(pipe.Create(&spine, 2), ZV_OK);
  EXPECT_NE(pipe.GetSpine(), &spine);  // a copy: the caller keeps its own
  EXPECT_FALSE(pipe.CanEvaluate());
  EXPECT_FALSE(pipe.NurbsParameterizationCorrect());
  EXPECT_FALSE(pipe.IsInfinite());
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(pipe.GetParameterRange(u0, u1, v0, v1), ZV_OK);
  double t0 = 0, t1 = 0;
  ASSERT_EQ(spine.GetParameterRange(t0, t1), ZV_OK);
  EXPECT_EQ(u0, t0);
  EXPECT_EQ(u1, t1);
  EXPECT_EQ(v0, 0);
  EXPECT_EQ(v1, 6.283185307179586);

  // Around a straight the sweep is exact: the form lies on the tube, and the conversion measures
  // as much.
  surface* record = nullptr;
  double deviation = -1;
  ASSERT_EQ(pipe.MakeMeasuredNurbs(m_stack(), kTol, record, deviation), ZV_OK);
  EXPECT_LE(deviation, 1e-12);
  EXPECT_LE(WorstOn(record, [](const point& p) { return std::fabs(FromAxis(p) - 2); }), 1e-12);
  // One end row is the section at the spine's start, the other the one 10 further.
  const double first = WorstOnRow(record, false, [](const point& p) { return std::fabs(Along(p)); });
  const double last = WorstOnRow(record, true, [](const point& p) { return std::fabs(Along(p)); });
  EXPECT_LE(std::min(first, last), 1e-12);
  EXPECT_NEAR(std::max(first, last), 10, 1e-12);
  // The plain form is the same surface.
  surface* plain = nullptr;
  ASSERT_EQ(pipe.MakeNurbs(m_stack(), kTol, plain), ZV_OK);
  EXPECT_EQ(plain->n, record->n);
  EXPECT_EQ(plain->m, record->m);
  // The normal faces away from the spine.
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  ASSERT_EQ(U_surpar(record, &a0, &a1, &b0, &b1), 0);
  const ZvGexaSURFACE form(record, m_stack());
  point at, normal;
  ASSERT_EQ(form.EvaluateUnitNormal((a0 + a1) / 2, (b0 + b1) / 3, at, normal), ZV_OK);
  const double along = Along(at);
  const point radial = P(at.x - kStart.x - along * kDirection.x,
                         at.y - kStart.y - along * kDirection.y,
                         at.z - kStart.z - along * kDirection.z);
  EXPECT_GT(radial.x * normal.x + radial.y * normal.y + radial.z * normal.z, 1.9);
}

// A circle of radius 1 about the path's start tangent, swept along the quarter circle of radius
// 5 about the z axis: a quarter of the torus (5, 1).
std::unique_ptr<ZvGexaSweptSurface> QuarterTorus() {
  ZvCoordinateSystem pathFrame, start;
  EXPECT_EQ(pathFrame.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaCircle path;
  EXPECT_EQ(path.SetCircle(pathFrame, 5, 0, kPi / 2), ZV_OK);
  EXPECT_EQ(start.SetSystem(P(5, 0, 0), P(0, 0, 1), P(1, 0, 0), P(0, 1, 0)), ZV_OK);
  ZvGexaCircle profile;
  EXPECT_EQ(profile.SetCircle(start, 1, 0, 2 * kPi), ZV_OK);
  auto swept = std::make_unique<ZvGexaSweptSurface>();
  EXPECT_EQ(swept->Create(&profile, &path, start), ZV_OK);
  return swept;
}

double FromTorus(const point& p) { return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5, p.z) - 1); }

TEST_F(ZvGexaSweptSurfaceTest, ACircleSweptAlongAQuarterCircleLiesOnTheTorus) {
  const auto swept = QuarterTorus();
  EXPECT_EQ(swept->GetPathStartSystem().GetZAxis().y, 1);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(swept->GetParameterRange(u0, u1, v0, v1), ZV_OK);
  EXPECT_NEAR(u1 - u0, 2 * kPi, 1e-12);  // the profile's range
  EXPECT_NEAR(v1 - v0, kPi / 2, 1e-12);  // the path's
  // The sweep is approximated at 100 times the tolerance; the deviation the conversion measures
  // holds every point of the form on the torus, and is what the form achieves, not the tolerance.
  surface* record = nullptr;
  double deviation = -1;
  ASSERT_EQ(swept->MakeMeasuredNurbs(m_stack(), kTol, record, deviation), ZV_OK);
  const double onTorus = WorstOn(record, FromTorus);
  EXPECT_LE(onTorus, deviation * (1 + 1e-6) + 1e-12);
  EXPECT_GE(deviation, 0.5 * onTorus);
  EXPECT_LE(deviation, 100 * kTol);
  // The sweep covers the quarter: points at both ends of the path.
  EXPECT_LE(WorstOnRow(record, false, [](const point& p) { return std::fabs(p.y); }), deviation);
  EXPECT_LE(WorstOnRow(record, true, [](const point& p) { return std::fabs(p.x); }), deviation);
  // Moved as a whole, the sweep follows.
  ASSERT_EQ(swept->Transform(zvgexatest::Translation(m_stack(), 0, 0, 4)), ZV_OK);
  double moved = -1;
  ASSERT_EQ(swept->MakeMeasuredNurbs(m_stack(), kTol, record, moved), ZV_OK);
  EXPECT_NEAR(moved, deviation, 1e-9);
  EXPECT_LE(WorstOn(record, [](const point& p) { return FromTorus(P(p.x, p.y, p.z - 4)); }),
            moved * (1 + 1e-6) + 1e-12);
}

// A pipe around an arc: the tube of radius 1 around a quarter of the circle of radius 5, a quarter
// torus. Its form lies well beyond the tolerance asked (the sweep works to 100 times it); the
// deviation measured on the form is reported, it holds the form's points on the torus, and a
// finer tolerance gives a finer form.
TEST_F(ZvGexaSweptSurfaceTest, APipeAroundAnArcReportsTheDeviationItsFormAchieves) {
  ZvCoordinateSystem frame;
  ASSERT_EQ(frame.SetSystem(P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaCircle arc;
  ASSERT_EQ(arc.SetCircle(frame, 5, 0, kPi / 2), ZV_OK);
  ZvGexaPipeSurface pipe;
  ASSERT_EQ(pipe.Create(&arc, 1), ZV_OK);
  double previous = HUGE_VAL;
  for (double tol : {1e-3, 1e-5, 1e-7}) {
    SCOPED_TRACE(tol);
    surface* record = nullptr;
    double deviation = -1;
    ASSERT_EQ(pipe.MakeMeasuredNurbs(m_stack(), tol, record, deviation), ZV_OK);
    const double onTorus = WorstOn(record, FromTorus);
    EXPECT_LE(onTorus, deviation * (1 + 1e-6) + 1e-12);
    EXPECT_GT(deviation, tol);  // beyond the tolerance asked, and said so
    EXPECT_LE(deviation, 100 * tol);
    EXPECT_LT(deviation, previous);
    previous = deviation;
  }
}

TEST_F(ZvGexaSweptSurfaceTest, AUniformScaleScalesThePipeRadiusAndTheIdentityKeepsIt) {
  const ZvGexaStraight spine = Spine();
  ZvGexaPipeSurface pipe;
  ASSERT_EQ(pipe.Create(&spine, 2), ZV_OK);
  const double identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  ASSERT_EQ(pipe.Transform(zvgexatest::Matrix(m_stack(), identity)), ZV_OK);
  EXPECT_NEAR(pipe.GetRadius(), 2, 1e-15);
  const double triple[4][4] = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 1}};
  ASSERT_EQ(pipe.Transform(zvgexatest::Matrix(m_stack(), triple)), ZV_OK);
  EXPECT_NEAR(pipe.GetRadius(), 6, 1e-14);
  point s, e;
  ASSERT_EQ(pipe.GetSpine()->GetEndPoints(s, e), ZV_OK);
  EXPECT_TRUE(Near(s, P(3, 6, 9), 1e-12));
  // A rotation keeps it.
  ASSERT_EQ(pipe.Transform(zvgexatest::RotationZ(m_stack(), 37)), ZV_OK);
  EXPECT_NEAR(pipe.GetRadius(), 6, 1e-14);
}

TEST_F(ZvGexaSweptSurfaceTest, TheSumOfTwoLinesIsThePlanePatchAndAFullCircleIsRefused) {
  const ZvGexaStraight first(P(0, 0, 0), P(1, 0, 0));
  const ZvGexaStraight second(P(5, 5, 5), P(5, 6, 5));
  ZvStdAutoPtr<ZvGexaSurface> sum(new ZvGexaPlane);
  ASSERT_EQ(MakeSumSurface(m_stack(), &first, &second, kTol, sum), ZV_OK);
  ASSERT_NE(sum.get(), nullptr);
  ASSERT_EQ(sum->GetMinorType(), kZvGexaSurfaceNurbs);
  const surface* record = static_cast<const ZvGexaSURFACE*>(sum.get())->GetSurface();
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(U_surpar(record, &u0, &u1, &v0, &v1), 0);
  const struct {
    double u, v;
    point p;
  } corners[] = {{u0, v0, P(0, 0, 0)}, {u1, v0, P(1, 0, 0)}, {u0, v1, P(0, 1, 0)},
                 {u1, v1, P(1, 1, 0)}};
  for (const auto& c : corners) {
    point p;
    ASSERT_EQ(N_surevn(record, c.u, c.v, c.u < u1 ? 1 : 2, c.v < v1 ? 1 : 2, &p), 0);
    EXPECT_TRUE(Near(p, c.p, 1e-12)) << c.u << " " << c.v;
  }
  // A full circle's parameters are not those of its form.
  ZvGexaCircle full;
  ZvCoordinateSystem frame;
  ASSERT_EQ(full.SetCircle(frame, 1, 0, 2 * kPi), ZV_OK);
  ZvGexaSurface* before = sum.get();
  EXPECT_EQ(MakeSumSurface(m_stack(), &full, &second, kTol, sum), ZV_FAIL);
  EXPECT_EQ(MakeSumSurface(m_stack(), &first, &full, kTol, sum), ZV_FAIL);
  EXPECT_EQ(sum.get(), before);
}

TEST_F(ZvGexaSweptSurfaceTest, BothClassesRefuseRectanglesAndEvaluation) {
  const ZvGexaStraight spine = Spine();
  ZvGexaPipeSurface pipe;
  ASSERT_EQ(pipe.Create(&spine, 2), ZV_OK);
  const auto swept = QuarterTorus();
  for (const ZvGexaSurface* s : {static_cast<const ZvGexaSurface*>(&pipe),
                                 static_cast<const ZvGexaSurface*>(swept.get())}) {
    surface* record = nullptr;
    EXPECT_EQ(s->MakeNurbs(m_stack(), kTol, 0, 1, 0, 1, record), ZV_FAIL);
    EXPECT_FALSE(s->CanEvaluate());
    point p;
    EXPECT_EQ(s->Evaluate(0, 0, p), ZV_FAIL);
  }
  ZvStdString text;
  ASSERT_EQ(pipe.GetTypeString(text), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(text), "pipe surface");
  ASSERT_EQ(swept->GetTypeString(text), ZV_OK);
  EXPECT_EQ(zvgexatest::Std(text), "swept surface");
  // Without their curves they answer with a code.
  ZvGexaPipeSurface empty;
  ZvGexaSweptSurface bare;
  double a = 0, b = 0, c = 0, d = 0;
  surface* record = nullptr;
  EXPECT_EQ(empty.GetParameterRange(a, b, c, d), ZV_FAIL);
  EXPECT_EQ(bare.GetParameterRange(a, b, c, d), ZV_FAIL);
  EXPECT_EQ(empty.MakeNurbs(m_stack(), kTol, record), ZV_FAIL);
  EXPECT_EQ(bare.MakeNurbs(m_stack(), kTol, record), ZV_FAIL);
  EXPECT_EQ(empty.Transform(zvgexatest::Translation(m_stack(), 1, 0, 0)), ZV_FAIL);
  EXPECT_EQ(empty.Create(nullptr, 1), ZV_FAIL);
  // Copies keep the curves in their roles and the attributes.
  ZvGexaSurface* copy = nullptr;
  ASSERT_EQ(swept->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaSurface> owned(copy);
  EXPECT_EQ(zvgexatest::RecordOf(copy), zvgexatest::RecordOf(swept.get()));
}

}  // namespace
