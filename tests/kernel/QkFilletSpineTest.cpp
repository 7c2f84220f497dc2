// The variable-radius spine solver on the block [-4, 0] x [-4, 0] x [0, 10]: the supports x = 0
// and y = 0 (outward normals) as periodic wrappers, the spine the edge line, w = -1, the
// settings the variable-radius conversion passes. The circular generator gives the quarter
// cylinder (r = 1) and the quarter cone (r = 1 + z / 10), the linear one the plane
// x + y = -1; each calculation replaces the solver's records; hostile input gives 1001, a
// failed allocation 1002, and nothing is left behind.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkOcctGeometry.h"
#include "qk/QkCurve.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"

namespace {

// r(t) = a + b t over the spine's [0, 1] (z = 10 t); fails where t lies in [failFrom, failTo].
class TestLaw : public QkFilletLaw {
 public:
  TestLaw(double a, double b, double failFrom = 2, double failTo = 2)
      : m_a(a), m_b(b), m_failFrom(failFrom), m_failTo(failTo) {}
  int32_t Evaluate(double t, const QkExtent1d&, int derivatives, double* out) const override {
    if (t >= m_failFrom && t <= m_failTo) {
      qkos_ErrorMessage(1001, __FILE__, __LINE__, "law fails here");
      return 1001;
    }
    out[0] = m_a + m_b * t;
    if (derivatives > 0) out[1] = m_b;
    if (derivatives > 1) out[2] = 0.0;
    return 1000;
  }
  double Radius(double z) const { return m_a + m_b * z / 10.0; }

 private:
  double m_a, m_b, m_failFrom, m_failTo;
};

// A plane that claims degree 30.
class HighDegreePlane : public QkPlane {
 public:
  using QkPlane::QkPlane;
  int32_t GetDegree(QkSurfParamType) const override { return 30; }
};

class QkFilletSpineTest : public PooledKernelTest {
 protected:
  QkPlane xPlane{QkVector3d(0, -4, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1), QkVector2d(1, 1),
                 QkExtent2d(QkVector2d(0, 0), QkVector2d(4, 10))};
  QkPlane yPlane{QkVector3d(-4, 0, 0), QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector2d(1, 1),
                 QkExtent2d(QkVector2d(0, 0), QkVector2d(10, 4))};
  QkPeriodicSurface first{xPlane, xPlane.GetNaturalUVDomain()};
  QkPeriodicSurface second{yPlane, yPlane.GetNaturalUVDomain()};
  QkBSplineCurve* spine = nullptr;
  QkCircularCrossSectionFSG circular{0, 1e-3, 0, 0};
  QkLinearCrossSectionFSG linear;
  std::vector<QkSurface*> surfaces;

  void SetUp() override {
    PooledKernelTest::SetUp();
    MakeSpine(10.0);
  }
  void TearDown() override {
    for (QkSurface* s : surfaces) delete s;
    delete spine;
    PooledKernelTest::TearDown();
  }
  void MakeSpine(double top) {
    delete spine;
    spine = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(0, 0, top),
                                                spine, 0),
              1000);
  }
  // The solver as the variable-radius conversion makes it (m1 = 10, T = 1e-6).
  QkVariableRadiusSpineFS* Solver(QkFilletLaw& law, QkFilletSurfaceGenerator& generator,
                                  QkSurface* a = nullptr, QkSurface* b = nullptr) {
    QkVariableRadiusSpineFS* solver = new (context) QkVariableRadiusSpineFS(
        context, 10 * 1e-6, 0.5235987755982988, 0.017453292519943295, a ? a : &first,
        b ? b : &second, -1, -1, spine, law, 0);
    solver->SetSurfaceExtensionFactor(0);
    solver->SetFilletSurfaceGenerator(&generator);
    return solver;
  }
  // The one fillet surface of the solver's records, kept for deletion.
  QkBSplineSurface* TheSurface(QkFilletSolver& solver) {
    QkTA<QkFilletGeom*> geoms;
    EXPECT_EQ(solver.GetFilletGeoms(geoms), 1000);
    EXPECT_EQ(geoms.GetSize(), 1u);
    if (geoms.GetSize() != 1) return nullptr;
    QkBSplineSurface* s = geoms[0]->GetFilletSurface();
    EXPECT_NE(s, nullptr);
    if (s) surfaces.push_back(s);
    return s;
  }
  // Whether the solver holds one record, without a surface: what a failed calculation leaves.
  static ::testing::AssertionResult OneRecordWithoutSurface(QkFilletSolver& solver) {
    QkTA<QkFilletGeom*> geoms;
    if (solver.GetFilletGeoms(geoms) != 1000) return ::testing::AssertionFailure() << "no list";
    if (geoms.GetSize() != 1)
      return ::testing::AssertionFailure() << geoms.GetSize() << " records";
    if (geoms[0]->GetFilletSurface())
      return ::testing::AssertionFailure() << "the record holds a surface";
    if (geoms[0]->GetStatus() != QK_FIL_STATUS_FAILED || solver.GetStatus() != QK_FIL_STATUS_FAILED)
      return ::testing::AssertionFailure() << "not marked failed";
    return ::testing::AssertionSuccess();
  }
  // Largest value of f over a grid of the surface's domain.
  static double Worst(const QkSurface& s, const std::function<double(const QkVector3d&)>& f) {
    const QkExtent2d d = s.GetNaturalUVDomain();
    double worst = 0.0;
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 20; ++j) {
        QkVector3d p;
        if (s.EvaluatePoint(d.Evaluate(i / 40.0, j / 20.0), p) != 1000) return 1e300;
        worst = std::fmax(worst, f(p));
      }
    return worst;
  }
};

TEST_F(QkFilletSpineTest, CircularConstantRadiusGivesTheQuarterCylinder) {
  TestLaw law(1.0, 0.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000) << DescribeTrace();
  QkBSplineSurface* s = TheSurface(*solver);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(solver->GetFirstFilletGeom()->GetFilletSurface(), s);
  EXPECT_LT(Worst(*s, [](const QkVector3d& p) {
              return std::fmax(std::fabs(std::hypot(p.x + 1, p.y + 1) - 1.0),
                               std::fmax(std::fmax(p.x, p.y), 0.0));
            }),
            1e-6);
  // u along the spine over the range, v from the first support's contact to the second's.
  const QkExtent2d d = s->GetNaturalUVDomain();
  EXPECT_DOUBLE_EQ(d.GetMin().x, 0.0);
  EXPECT_DOUBLE_EQ(d.GetMax().x, 1.0);
  QkVector3d p0, p1;
  ASSERT_EQ(s->EvaluatePoint(QkVector2d(0.3, d.GetMin().y), p0), 1000);
  ASSERT_EQ(s->EvaluatePoint(QkVector2d(0.3, d.GetMax().y), p1), 1000);
  EXPECT_NEAR(p0.x, 0.0, 1e-9);
  EXPECT_NEAR(p1.y, 0.0, 1e-9);
  EXPECT_NEAR(p0.z, 3.0, 1e-9);
  // Reversed in v, as the conversion does, the normal agrees with both supports at the contacts.
  ASSERT_EQ(s->Reverse(QK_V_PARAM), 1000);
  for (double u : {0.0, 0.5, 1.0}) {
    QkVector3d n0, n1;
    ASSERT_EQ(s->EvaluateNormal(QkVector2d(u, d.GetMin().y), 0, 0, n0), 1000);
    ASSERT_EQ(s->EvaluateNormal(QkVector2d(u, d.GetMax().y), 0, 0, n1), 1000);
    EXPECT_LT(n0.DistanceBetween(QkVector3d(0, 1, 0)), 1e-6) << u;
    EXPECT_LT(n1.DistanceBetween(QkVector3d(1, 0, 0)), 1e-6) << u;
  }
  delete solver;
  ExpectNoTrace();
}

TEST_F(QkFilletSpineTest, CircularLinearLawGivesTheQuarterCone) {
  TestLaw law(1.0, 1.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000) << DescribeTrace();
  QkBSplineSurface* s = TheSurface(*solver);
  ASSERT_NE(s, nullptr);
  EXPECT_LT(Worst(*s, [&](const QkVector3d& p) {
              const double r = law.Radius(p.z);
              return std::fabs(std::hypot(p.x + r, p.y + r) - r);
            }),
            1e-6);
  // Each section's contacts on the supports at r from its centre (-r, -r, z).
  const QkExtent2d d = s->GetNaturalUVDomain();
  double contacts = 0.0;
  for (int i = 0; i <= 50; ++i) {
    QkVector3d a, b;
    ASSERT_EQ(s->EvaluatePoint(QkVector2d(i / 50.0, d.GetMin().y), a), 1000);
    ASSERT_EQ(s->EvaluatePoint(QkVector2d(i / 50.0, d.GetMax().y), b), 1000);
    const double r = law.Radius(a.z);
    contacts = std::fmax(contacts, std::fmax(std::fabs(a.x), std::fabs(b.y)));
    contacts = std::fmax(contacts, std::fmax(std::fabs(a.y + r), std::fabs(b.x + r)));
    contacts = std::fmax(contacts, std::fabs(a.z - 10.0 * i / 50.0));
  }
  EXPECT_LT(contacts, 1e-7);
  delete solver;
  ExpectNoTrace();
}

TEST_F(QkFilletSpineTest, LinearGeneratorGivesTheChamferPlane) {
  TestLaw law(1.0, 0.0);
  QkVariableRadiusSpineFS* solver = Solver(law, linear);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000) << DescribeTrace();
  QkBSplineSurface* s = TheSurface(*solver);
  ASSERT_NE(s, nullptr);
  EXPECT_LT(Worst(*s, [](const QkVector3d& p) {
              return std::fmax(std::fabs(p.x + p.y + 1.0), std::fmax(std::fmax(p.x, p.y), -1.0 - std::fmin(p.x, p.y)));
            }),
            1e-9);
  delete solver;
  ExpectNoTrace();
}

// The stepping form in 100 equal steps gives the same surfaces.
TEST_F(QkFilletSpineTest, HundredStepsGiveTheSameSurfaces) {
  TestLaw constant(1.0, 0.0), growing(1.0, 1.0);
  const struct {
    QkFilletLaw* law;
    QkFilletSurfaceGenerator* generator;
  } cases[] = {{&constant, &circular}, {&growing, &circular}, {&constant, &linear}};
  for (const auto& c : cases) {
    QkVariableRadiusSpineFS* solver = Solver(*c.law, *c.generator);
    ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000) << DescribeTrace();
    QkBSplineSurface* adaptive = TheSurface(*solver);
    ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 1), 100), 1000) << DescribeTrace();
    QkBSplineSurface* stepped = TheSurface(*solver);
    ASSERT_NE(adaptive, nullptr);
    ASSERT_NE(stepped, nullptr);
    EXPECT_NE(adaptive, stepped);
    double apart = 0.0;
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 10; ++j) {
        QkVector3d a, b;
        ASSERT_EQ(adaptive->EvaluatePoint(QkVector2d(i / 40.0, j / 10.0), a), 1000);
        ASSERT_EQ(stepped->EvaluatePoint(QkVector2d(i / 40.0, j / 10.0), b), 1000);
        apart = std::fmax(apart, a.DistanceBetween(b));
      }
    EXPECT_LT(apart, 1e-5);
    delete solver;
  }
  ExpectNoTrace();
}

// Each calculation replaces the solver's records: after a success, a stepping calculation's
// record is the first (and only) one, and a failing calculation leaves one without a surface.
TEST_F(QkFilletSpineTest, EachCalculationReplacesTheRecords) {
  TestLaw law(1.0, 0.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000);
  QkBSplineSurface* before = TheSurface(*solver);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 0.5), 10), 1000);
  QkBSplineSurface* after = TheSurface(*solver);
  EXPECT_NE(after, before);
  EXPECT_EQ(solver->GetFirstFilletGeom()->GetFilletSurface(), after);
  EXPECT_EQ(solver->GetFirstFilletGeom(), solver->GetLastFilletGeom());
  EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 2)), 1001);
  EXPECT_TRUE(OneRecordWithoutSurface(*solver));
  ExpectTrace({{1001, "QkFilletSpine.cpp", "the fillet's range runs beyond the spine"}});
  delete solver;
}

// A spine running beyond the block: the ball leaves the supports, 1001 and a record without a
// surface; a second calculation over a good range gives one new geometry.
TEST_F(QkFilletSpineTest, ASpineBeyondTheBlockGivesNoGeometryThenAGoodRangeGivesOne) {
  MakeSpine(15.0);
  TestLaw law(1.0, 0.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1001);
  EXPECT_TRUE(OneRecordWithoutSurface(*solver));
  ExpectTrace({{1001, "QkFilletSpine.cpp", "the ball cannot touch both supports at a station"}});
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 0.6)), 1000) << DescribeTrace();
  QkBSplineSurface* s = TheSurface(*solver);
  ASSERT_NE(s, nullptr);
  QkVector3d top;
  ASSERT_EQ(s->EvaluatePoint(s->GetNaturalUVDomain().Evaluate(1.0, 0.5), top), 1000);
  EXPECT_NEAR(top.z, 9.0, 1e-9);
  delete solver;
  ExpectNoTrace();
}

TEST_F(QkFilletSpineTest, HostileInputGives1001WithATrace) {
  TestLaw good(1.0, 0.0), failing(1.0, 0.0, 0.45, 0.55), negative(-1.0, 0.0);
  HighDegreePlane high(QkVector3d(0, -4, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1),
                       QkVector2d(1, 1), QkExtent2d(QkVector2d(0, 0), QkVector2d(4, 10)));
  QkPeriodicSurface highFirst(high, high.GetNaturalUVDomain());
  const double nan = std::nan("");
  const struct {
    const char* name;
    QkFilletLaw* law;
    QkSurface* first;
    QkExtent1d range;
    uint32_t steps;  // 0: the refining form, except in the "no step" row
    std::vector<std::string> texts;
  } cases[] = {
      {"a law failing at one station", &failing, nullptr, QkExtent1d(0, 1), 10,
       {"law fails here", "the fillet law fails at a station"}},
      {"a radius that is not positive", &negative, nullptr, QkExtent1d(0, 1), 0,
       {"the fillet law gives no positive radius"}},
      {"10^4 sections", &good, nullptr, QkExtent1d(0, 1), 10000, {"more fillet steps than 999"}},
      {"no step", &good, nullptr, QkExtent1d(0, 1), 0, {"the stepping fillet needs at least one step"}},
      {"a degree-30 support", &good, &highFirst, QkExtent1d(0, 1), 0,
       {"a fillet support's degree is above 25"}},
      {"a NaN range", &good, nullptr, QkExtent1d(nan, 1), 0,
       {"the fillet's spine range is empty or not finite"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkVariableRadiusSpineFS* solver = Solver(*c.law, circular, c.first);
    const bool stepping = c.steps || std::string(c.name) == "no step";
    const int32_t rc = stepping ? solver->CalcSurfaceFilletGeomWSpineSteping(c.range, c.steps)
                                : solver->CalcSurfaceFilletGeomWSpine(c.range);
    EXPECT_EQ(rc, 1001);
    EXPECT_TRUE(OneRecordWithoutSurface(*solver));
    std::vector<std::string> texts;
    for (const QkosTraceEntry& e : qkos_GetTrace()) texts.push_back(e.text);
    EXPECT_EQ(texts, c.texts) << DescribeTrace();
    qkos_ClearTrace();
    delete solver;
  }
}

// Every pool allocation failing in turn: 1002, no surface and nothing left behind (beyond the
// list that holds the record of a failed calculation), until the calculation succeeds.
TEST_F(QkFilletSpineTest, EveryFailedPoolAllocationAnswers1002) {
  TestLaw law(1.0, 1.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 1), 0), 1001);
  EXPECT_TRUE(OneRecordWithoutSurface(*solver));
  qkos_ClearTrace();
  const uint32_t before = InUse();
  bool succeeded = false;
  uint32_t failures = 0;
  for (uint32_t k = 1; k < 2000 && !succeeded; ++k) {
    qkos_FailAllocationAfter(k);
    const int32_t rc = solver->CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 1), 4);
    qkos_FailAllocationAfter(0);
    ASSERT_TRUE(rc == 1000 || rc == 1002) << k << ": " << rc << "\n" << DescribeTrace();
    succeeded = rc == 1000;
    if (!succeeded) {
      ++failures;
      QkTA<QkFilletGeom*> geoms;
      EXPECT_EQ(solver->GetFilletGeoms(geoms), 1000);
      EXPECT_LE(geoms.GetSize(), 1u);
      if (geoms.GetSize() == 1) {
        EXPECT_EQ(geoms[0]->GetFilletSurface(), nullptr);
      }
      geoms.RemoveAll();
      EXPECT_LE(InUse(), before) << k;
    }
    qkos_ClearTrace();
  }
  EXPECT_TRUE(succeeded);
  EXPECT_GE(failures, 1u);
  TheSurface(*solver);
  delete solver;
}

TEST_F(QkFilletSpineTest, WithoutOcctItIsNotAvailable) {
  TestLaw law(1.0, 0.0);
  QkVariableRadiusSpineFS* solver = Solver(law, circular);
  qkgeo::SetAvailableForTests(false);
  const int32_t rc = solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1));
  qkgeo::SetAvailableForTests(true);
  EXPECT_EQ(rc, 1001);
  EXPECT_TRUE(OneRecordWithoutSurface(*solver));
  ExpectTrace({{1001, "QkFilletSpine.cpp", "not available in this build"}});
  delete solver;
}

// A curved support: the fillet of radius 0.25 between a boss (the cylinder of radius 5 about z)
// and the floor z = 0, both on their normal sides (w = +1), along a third of the boss's foot:
// a piece of the torus about z with radii 5.25 and 0.25 at height 0.25, within the setting.
TEST_F(QkFilletSpineTest, AFilletBetweenABossAndItsFloorIsATorusPiece) {
  QkCylinder boss(QkVector3d(0, 0, -0.25), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 5.0, 0, 0);
  QkPlane floor(QkVector3d(-10, -10, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector2d(1, 1),
                QkExtent2d(QkVector2d(0, 0), QkVector2d(20, 20)));
  QkPeriodicSurface wall(boss, boss.GetNaturalUVDomain()), ground(floor, floor.GetNaturalUVDomain());
  QkBSplineCurve* foot = nullptr;
  uint32_t count = 0;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, QkAxis2Placement(), 5.0, 30, 150, 0, foot), 1000);
  TestLaw law(0.25, 0.0);
  QkVariableRadiusSpineFS* solver = new (context) QkVariableRadiusSpineFS(
      context, 10 * 1e-6, 0.5235987755982988, 0.017453292519943295, &wall, &ground, 1, 1, foot,
      law, 0);
  solver->SetSurfaceExtensionFactor(0);
  solver->SetFilletSurfaceGenerator(&circular);
  ASSERT_EQ(solver->CalcSurfaceFilletGeomWSpine(foot->GetNaturalInterval()), 1000) << DescribeTrace();
  QkBSplineSurface* s = TheSurface(*solver);
  ASSERT_NE(s, nullptr);
  EXPECT_LT(Worst(*s, [](const QkVector3d& p) {
              return std::fabs(std::hypot(std::hypot(p.x, p.y) - 5.25, p.z - 0.25) - 0.25);
            }),
            1e-5);
  // Its contacts: on the boss at v = 0, on the floor at v = 1.
  const QkExtent2d d = s->GetNaturalUVDomain();
  QkVector3d a, b;
  ASSERT_EQ(s->EvaluatePoint(d.Evaluate(0.5, 0.0), a), 1000);
  ASSERT_EQ(s->EvaluatePoint(d.Evaluate(0.5, 1.0), b), 1000);
  EXPECT_NEAR(std::hypot(a.x, a.y), 5.0, 1e-7);
  EXPECT_NEAR(b.z, 0.0, 1e-7);
  delete solver;
  delete foot;
  ExpectNoTrace();
}

// The circular generator's surface from a centre line and two rails: the quarter cone again.
TEST_F(QkFilletSpineTest, CircularSurfaceFromCurvesFollowsItsRails) {
  QkBSplineCurve *centre = nullptr, *a = nullptr, *b = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(-1, -1, 0), QkVector3d(-2, -2, 10), centre, 0), 1000);
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, -1, 0), QkVector3d(0, -2, 10), a, 0), 1000);
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(-1, 0, 0), QkVector3d(-2, 0, 10), b, 0), 1000);
  QkBSplineSurface* made = nullptr;
  ASSERT_EQ(circular.CreateSurfaceFromCurves(context, *centre, *a, *b, 1e-6, 0, nullptr, nullptr,
                                             nullptr, nullptr, made),
            1000)
      << DescribeTrace();
  surfaces.push_back(made);
  TestLaw law(1.0, 1.0);
  EXPECT_LT(Worst(*made, [&](const QkVector3d& p) {
              const double r = law.Radius(p.z);
              return std::fabs(std::hypot(p.x + r, p.y + r) - r);
            }),
            1e-6);
  delete centre;
  delete a;
  delete b;
  ExpectNoTrace();
}

}  // namespace
