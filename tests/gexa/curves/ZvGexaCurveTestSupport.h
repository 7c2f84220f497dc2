// Helpers of the curve tests: tilted frames, NURBS records evaluated and inspected, and the
// curves of the curve fixtures built in code.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaCircle.h"
#include "ZvGexaConic.h"
#include "ZvGexaCurve.h"
#include "ZvGexaEllipse.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaHyperbola.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaParabola.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"

namespace zvgexatest {

constexpr double kPi = 3.14159265358979323846;

// The standard frame at the origin.
inline ZvCoordinateSystem StandardFrame() { return ZvCoordinateSystem(); }

// A frame at `origin` turned about a slanted axis: none of its axes lies along a model axis.
inline ZvCoordinateSystem TiltedFrame(const point& origin, double turn) {
  const double c = std::cos(turn), s = std::sin(turn);
  // x and y turned in the model's xy plane, then tipped about the model x axis by 0.7 rad.
  const double tip = 0.7, ct = std::cos(tip), st = std::sin(tip);
  const point x = P(c, s * ct, s * st);
  const point y = P(-s, c * ct, c * st);
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(origin, x, y), ZV_OK);
  return frame;
}

// The point of a record at t (side 1 below the end, 2 at it).
inline point At(const curve* record, double t) {
  double t0 = 0, t1 = 0;
  EXPECT_EQ(U_curpar(record, &t0, &t1), 0);
  point p = P(0, 0, 0);
  EXPECT_EQ(N_curevn(record, t, t < t1 ? 1 : 2, &p), 0);
  return p;
}

inline std::vector<double> Knots(const curve* record) {
  return std::vector<double>(record->U, record->U + record->n + record->p + 2);
}

inline point Pole(const curve* record, int32_t i) {
  point p;
  A_euclid(&record->P[i], &p);
  return p;
}

inline double Weight(const curve* record, int32_t i) {
  double w = 0;
  A_extwei(&record->P[i], &w);
  return w;
}

inline ::testing::AssertionResult KnotsNear(const curve* record, const std::vector<double>& want,
                                            double tol = 1e-12) {
  const std::vector<double> got = Knots(record);
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i) same = std::fabs(got[i] - want[i]) <= tol;
  if (same) return ::testing::AssertionSuccess();
  ::testing::AssertionResult r = ::testing::AssertionFailure() << "knots";
  for (double k : got) r << " " << k;
  return r;
}

// The local coordinates of p in the frame.
inline point Local(const ZvCoordinateSystem& frame, const point& p) {
  point l = P(0, 0, 0);
  EXPECT_EQ(frame.GlobalToLocal(p, l.x, l.y, l.z), ZV_OK);
  return l;
}

// The mode-0 form of a curve on the stack.
inline curve* ExactForm(const ZvGexaCurve& c, stacks* stack) {
  curve* record = nullptr;
  EXPECT_EQ(c.MakeSingleNurbs(stack, kZvGexaNurbsExact, 1e-6, record), ZV_OK);
  return record;
}

// The curves of curves.gexa, in order: every kind of this share in several frames.
inline std::vector<std::unique_ptr<ZvGexaCurve>> FixtureCurveObjects(stacks* stack) {
  std::vector<std::unique_ptr<ZvGexaCurve>> curves;
  std::vector<curve*> records = FixtureCurves(stack);
  curves.emplace_back(new ZvGexaCURVE(records[0], stack));
  curves.emplace_back(new ZvGexaCURVE(records[1], stack));
  curves.emplace_back(new ZvGexaStraight(1, 2, 3, -4, 0.5, 6));
  auto circle = [&](const ZvCoordinateSystem& frame, double r, double a, double b) {
    ZvGexaCircle* c = new ZvGexaCircle;
    EXPECT_EQ(c->SetCircle(frame, r, a, b), ZV_OK);
    curves.emplace_back(c);
  };
  circle(StandardFrame(), 2, 0, kPi);
  circle(TiltedFrame(P(1, -2, 0.5), 0.3), 1.5, -kPi / 2, kPi / 3);
  circle(TiltedFrame(P(0, 0, 4), 2.1), 0.75, 1, 1);
  auto ellipse = [&](const ZvCoordinateSystem& frame, double a, double b, double s, double e) {
    ZvGexaEllipse* c = new ZvGexaEllipse;
    EXPECT_EQ(c->SetEllipse(frame, a, b, s, e), ZV_OK);
    curves.emplace_back(c);
  };
  ellipse(StandardFrame(), 3, 1, 0, 0);
  ellipse(TiltedFrame(P(-1, 1, 2), 1.2), 2, 0.5, 0.25, 2.5);
  ZvGexaHyperbola* h = new ZvGexaHyperbola;
  EXPECT_EQ(h->SetHyperbola(TiltedFrame(P(2, 0, -1), -0.4), 1.5, 0.8, -1, 1.25), ZV_OK);
  curves.emplace_back(h);
  ZvGexaParabola* q = new ZvGexaParabola;
  EXPECT_EQ(q->SetParabola(TiltedFrame(P(0, 3, 0), 0.9), 0.5, -1.5, 2), ZV_OK);
  curves.emplace_back(q);
  ZvGexaConic* conic = new ZvGexaConic(1, 0, 4, 0, 0, -4, 0.5, 2, 0, 0, 1);
  EXPECT_EQ(conic->Transform(Translation(stack, 1, 2, 3)), ZV_OK);
  curves.emplace_back(conic);
  ZvGexaConic* reversed = new ZvGexaConic(1, 0, -1, 0, 0, -1, 0, 1, 0, 1.25, 0.75);
  reversed->ToggleReverseFlag();
  curves.emplace_back(reversed);
  ZvGexaReparameterizedCurve* wrapped = new ZvGexaReparameterizedCurve;
  ZvGexaStraight straight(0, 0, 0, 10, 0, 0);
  EXPECT_EQ(wrapped->Create(&straight, 10, 20), ZV_OK);
  curves.emplace_back(wrapped);
  ZvGexaReparameterizedCurve* aroundCurve = new ZvGexaReparameterizedCurve;
  EXPECT_EQ(aroundCurve->Create(curves[0].get(), -1, 3), ZV_OK);
  curves.emplace_back(aroundCurve);
  return curves;
}

}  // namespace zvgexatest
