// Helpers of the model-space loop and face assembler tests: a trimming context over a logger
// that keeps its lines, set-up surfaces (plane, cylinder, cone, sphere, torus), model-space
// curves and the door to the loop's private members.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoSurface.h"
#include "ZvRuvoTestSupport.h"
#include "ZvRuvoTrimLoop3d.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"

struct ZvRuvoTrimLoop3dAccess {
  using L = ZvRuvoTrimLoop3d;
  static ZvResultCode FindDistanceFromSurface(L& l, double& d) {
    return l.FindDistanceFromSurface(d);
  }
  static ZvResultCode CrudeDropCurve(const L& l, const QkBSplineCurve* c, QkBSplineCurve*& uv) {
    return l.CrudeDropCurve(c, uv);
  }
  static ZvResultCode GetMidpointOnSurface(L& l, const QkVector3d& a, const QkVector3d& b,
                                           QkVector3d& m) {
    return l.GetMidpointOnSurface(a, b, m);
  }
  static ZvResultCode Careful(L& l, const QkVector3d& a, const QkVector3d& b, QkVector2d ua,
                              QkVector2d ub, QkBSplineCurve*& c) {
    return l.CreateConnectorOnSurfaceCareful(a, b, ua, ub, c);
  }
  static void SetReversed(L& l, bool reversed) { l.m_reversed = reversed; }
  static ZvResultCode Guts(L& l, const QkVector3d& a, const QkVector3d& b, QkVector2d ua,
                           QkVector2d ub, QkBSplineCurve*& c) {
    return l.CreateConnectorOnSurfaceGuts(a, b, ua, ub, c);
  }
};

namespace zvloop3dtest {

constexpr double kPi3 = 3.14159265358979323846;

// A logger that keeps its lines as "SEVERITY TEXT" and fails from its n-th line on when asked.
class KeepingLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    ++sent;
    if (failAt != 0 && sent >= failAt) return 1001;
    if (text.IsOkay() != 1000) return 1002;
    lines.push_back(std::to_string(static_cast<int>(severity)) + " " + text.c_str());
    return 1000;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return 1000; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return 1000; }
  void SendEndEntity() override {}
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
  }
  std::string All() const {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
  }
  std::vector<std::string> lines;
  uint32_t sent = 0;
  uint32_t failAt = 0;
};

inline QkPlane* MakeFloor(const QkContext& context, double half = 10.0) {
  return zvmathtest::MakePlane(context, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                               QkVector3d(0, 1, 0), half);
}
// Radius r about the z axis, heights 0 to h.
inline QkCylinder* MakeCylinder(const QkContext& context, double r, double h) {
  auto* c = new (context) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                     QkVector3d(0, 1, 0), r, 0, 0);
  QkExtent2d d(QkVector2d(0, 0), QkVector2d(360, h));
  EXPECT_EQ(c->AdjustSTEPUVDomain(d), 1000);
  return c;
}
// The surface point at unit coordinates (a, b) of the natural domain.
inline QkVector3d At(const QkSurface* s, double a, double b) {
  QkExtent2d d = s->GetNaturalUVDomain();
  QkVector3d p;
  EXPECT_EQ(s->EvaluatePoint(d.EvaluateExtended(a, b), p), 1000);
  return p;
}
// The largest distance of 50 points of the curve from the surface.
inline double OffSurface(const QkCurve* c, const QkSurface* s) {
  double worst = 0.0;
  QkExtent1d iv = c->GetNaturalInterval();
  for (int i = 0; i <= 50; ++i) {
    QkVector3d p;
    EXPECT_EQ(c->EvaluatePoint(iv.GetMin() + (iv.GetMax() - iv.GetMin()) * i / 50.0, p), 1000);
    QkSolutionArray sol;
    EXPECT_EQ(s->GlobalPointSolve(s->GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0, sol), 1000);
    if (sol.GetSize() == 0) return 1e9;
    QkSolution x = sol.GetAt(0);
    QkVector3d q;
    EXPECT_EQ(s->EvaluatePoint(QkVector2d(x.m_ends[0][0], x.m_ends[0][1]), q), 1000);
    worst = std::fmax(worst, (p - q).Length());
  }
  return worst;
}
// The length of the curve as a polyline of 400 chords.
inline double Length(const QkCurve* c) {
  double length = 0.0;
  QkExtent1d iv = c->GetNaturalInterval();
  QkVector3d last;
  for (int i = 0; i <= 400; ++i) {
    QkVector3d p;
    EXPECT_EQ(c->EvaluatePoint(iv.GetMin() + (iv.GetMax() - iv.GetMin()) * i / 400.0, p), 1000);
    if (i > 0) length += (p - last).Length();
    last = p;
  }
  return length;
}
inline QkVector3d P3(double x, double y) { return QkVector3d(x, y, 0); }
inline QkBSplineCurve* Segment(const QkContext& context, const QkVector3d& a,
                               const QkVector3d& b) {
  QkBSplineCurve* c = nullptr;
  EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, a, b, c, 0), 1000);
  return c;
}

// A trimming context (3D tolerance 1e-3 unless given, UV tolerance 1e-6) over a kept logger and
// a set-up surface that the test owns.
class Loop3dTest : public zvruvotest::RuvoTest {
 protected:
  KeepingLogger logger;
  std::unique_ptr<ZvRuvoContext> ruvo;
  std::unique_ptr<ZvRuvoSurface> surface;

  void SetUp() override {
    RuvoTest::SetUp();
    ruvo.reset(new ZvRuvoContext(context, logger, 1e-3, 1e-6));
  }
  void TearDown() override {
    surface.reset();
    RuvoTest::TearDown();
  }
  void Use(QkSurface* s, double tolerance = 1e-3) {
    ruvo->OverrideTolerance3d(tolerance);
    surface.reset(new ZvRuvoSurface(*ruvo));
    ASSERT_EQ(surface->SetupSurface(s), 1000);
    ruvo->OverrideTolerance3d(tolerance);  // whatever a narrow surface made of it
    logger.lines.clear();
  }
  const QkSurface* S() const { return surface->GetSurface(); }
  // A loop over the surface holding the curves.
  std::unique_ptr<ZvRuvoTrimLoop3d> Loop(const std::vector<QkBSplineCurve*>& curves) {
    std::unique_ptr<ZvRuvoTrimLoop3d> loop(new ZvRuvoTrimLoop3d(*ruvo, surface.get()));
    ZvStdVector<QkBSplineCurve*> v;
    for (QkBSplineCurve* c : curves) v.push_back(c);
    EXPECT_EQ(v.IsOkay(), 1000);
    EXPECT_EQ(loop->SetupTrimLoop(v), 1000);
    return loop;
  }
  // The closed polygon through the points as straight curves.
  std::vector<QkBSplineCurve*> Polygon(const std::vector<QkVector3d>& points) {
    std::vector<QkBSplineCurve*> curves;
    for (size_t i = 0; i < points.size(); ++i)
      curves.push_back(Segment(context, points[i], points[(i + 1) % points.size()]));
    return curves;
  }
};

}  // namespace zvloop3dtest
