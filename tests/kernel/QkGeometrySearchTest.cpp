// Searches on the kernel's curves and surfaces: point solves (feet, seams, pole rows, UV boxes,
// bounds, ties), closest points through an offset surface's base, edits seen through the bridge's
// caches, the working scale of tiny and huge geometry, hostile input and failures of OCCT and of
// memory.
#include <chrono>
#include <functional>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "OcctCheck.h"
#include "QkCurvedFixtures.h"
#include "QkGeometryCases.h"
#include "QkOcctGeometry.h"
#include "QkSearchSupport.h"
#include "qk/QkEllipse.h"
#include "qk/QkLine.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkUserDefinedArc.h"
#include "qk/Varnex_Gexa_Fenn.h"
#include "ZvTestBuild.h"

namespace {

using namespace qkcases;

class QkGeometrySearchTest : public PooledKernelTest {};

struct Hit {
  double u, v;
  QkVector3d point;
  double d;
};

std::vector<Hit> Hits(const QkSolutionArray& solutions) {
  std::vector<Hit> out;
  for (uint32_t i = 0; i < solutions.GetSize(); ++i) {
    const QkSolutionEnd& e = solutions.GetDataArray()[i].m_ends[0];
    EXPECT_EQ(solutions.GetDataArray()[i].m_kind, 1);
    out.push_back({e[0], e[1], QkVector3d(e[2], e[3], e[4]), e[5]});
  }
  return out;
}

std::vector<Hit> Solve(const QkSurface& s, const QkExtent2d& box, const QkVector3d& p, int requested,
                       const double* bound = nullptr, double tolerance = 1e-9) {
  QkSolutionArray solutions;
  EXPECT_EQ(s.GlobalPointSolve(box, 3, p, tolerance, bound, requested, solutions), 1000);
  return Hits(solutions);
}

std::vector<Hit> Solve(const QkCurve& c, const QkVector3d& p, int requested) {
  QkSolutionArray solutions;
  EXPECT_EQ(c.GlobalPointSolve(c.GetNaturalInterval(), 3, p, 1e-9, nullptr, nullptr, requested,
                               solutions),
            1000);
  return Hits(solutions);
}

// A cubic B-spline record of the line from the origin to (1, 1, 1), on its own NURBS stacks.
void CubicLine(stacks& stk, curve& out) {
  N_inurbs(&stk);
  U_inicur(&out);
  ASSERT_EQ(N_igs110(0, 0, 0, 1, 1, 1, &out, &stk), 0);
  ASSERT_EQ(N_curdel(&out, 3, &out, &stk), 0);
}

// The point at uv moved off the surface by `off` along its normal.
QkVector3d Off(const QkSurface& s, const QkVector2d& uv, double off) {
  QkVector3d p, n;
  EXPECT_EQ(s.EvaluatePoint(uv, p), 1000);
  EXPECT_EQ(s.EvaluateNormal(uv, 2, 2, n), 1000);
  return p + n * off;
}

TEST_F(QkGeometrySearchTest, PointsOffEachSurfaceReachTheAnalyticFoot) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // How far off the points lie (inside the focal distance) and the stretch of v sampled.
  const struct {
    double off, v0, v1;
  } reach[] = {{1.0, 0, 1}, {1.5, 0.02, 0.98}, {0.5, 0, 1}, {0.2, 0.5, 1}};
  const std::vector<SurfaceCase> cases = SurfaceCases();
  for (size_t k = 0; k < cases.size(); ++k) {
    for (bool plain : {false, true}) {
      SCOPED_TRACE(std::string(cases[k].name) + (plain ? " as a plain B-spline" : ""));
      Owned<QkSurface> s = MakeCase(cases[k], context, plain);
      const QkExtent2d d = s->GetNaturalUVDomain();
      double worst = 0.0, worstDistance = 0.0;
      for (int i = 0; i < (plain ? 250 : 1000); ++i) {
        const QkVector2d uv = d.Evaluate(unit(random), reach[k].v0 + (reach[k].v1 - reach[k].v0) * unit(random));
        const double off = reach[k].off * (2.0 * unit(random) - 1.0);
        QkVector3d foot;
        ASSERT_EQ(s->EvaluatePoint(uv, foot), 1000);
        const std::vector<Hit> hits = Solve(*s, d, Off(*s, uv, off), 0);
        ASSERT_EQ(hits.size(), 1u);
        worst = std::fmax(worst, hits[0].point.DistanceBetween(foot));
        worstDistance = std::fmax(worstDistance, std::fabs(hits[0].d - std::fabs(off)));
        QkVector3d at;
        ASSERT_EQ(s->EvaluatePoint(QkVector2d(hits[0].u, hits[0].v), at), 1000);
        EXPECT_EQ(at.DistanceBetween(hits[0].point), 0.0);
      }
      EXPECT_LE(worst, 1e-9);
      EXPECT_LE(worstDistance, 1e-9);
      ExpectNoTrace();
    }
  }
}

TEST_F(QkGeometrySearchTest, SeamsPoleRowsBoxesAndBoundsAnswerAsTheTableSays) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> cylinder = MakeCase(cases[0], context, false);
  Owned<QkSurface> sphere = MakeCase(cases[1], context, false);
  const QkExtent2d dc = cylinder->GetNaturalUVDomain(), ds = sphere->GetNaturalUVDomain();
  const double u0 = dc.GetMin().x, u1 = dc.GetMax().x, vm = dc.Evaluate(0.5, 0.3).y;
  // The cylinder's closed form answers the points up to the one on its axis (that one too)
  // without OCCT's search.
  const uint32_t copies = qkgeo::CachedCopies(context.GetMemPool());
  // Over the seam: both copies, the lower u first.
  std::vector<Hit> hits = Solve(*cylinder, dc, Off(*cylinder, QkVector2d(u0, vm), 0.7), 1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].u, u0);
  EXPECT_EQ(hits[1].u, u1);
  EXPECT_NEAR(hits[0].v, vm, 1e-9);
  EXPECT_LE(hits[0].point.DistanceBetween(hits[1].point), 1e-12);
  EXPECT_NEAR(hits[0].d, 0.7, 1e-12);
  // Kind 0: the best only (the lower u of the tie).
  hits = Solve(*cylinder, dc, Off(*cylinder, QkVector2d(u0, vm), 0.7), 0);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].u, u0);
  // On the cylinder's axis: the row of equal minima around it, as its two ends.
  QkVector3d onAxis;
  cylinder->EvaluatePoint(QkVector2d(u0, vm), onAxis);
  QkVector3d opposite;
  cylinder->EvaluatePoint(QkVector2d(0.5 * (u0 + u1), vm), opposite);
  hits = Solve(*cylinder, dc, (onAxis + opposite) * 0.5, 1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].u, u0);
  EXPECT_EQ(hits[1].u, u1);
  EXPECT_NEAR(hits[0].v, vm, 1e-9);
  EXPECT_NEAR(hits[0].d, 2.0, 1e-12);
  EXPECT_EQ(qkgeo::CachedCopies(context.GetMemPool()), copies);
  // On the sphere's axis beyond a pole: the pole row's two ends.
  for (double pv : {ds.GetMin().y, ds.GetMax().y}) {
    SCOPED_TRACE(pv);
    const QkVector2d pole(ds.Evaluate(0.3, 0).x, pv);
    hits = Solve(*sphere, ds, Off(*sphere, pole, 1.0), 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].u, ds.GetMin().x);
    EXPECT_EQ(hits[1].u, ds.GetMax().x);
    EXPECT_EQ(hits[0].v, pv) << hits[0].v - pv;
    EXPECT_EQ(hits[1].v, pv) << hits[1].v - pv << " " << hits[1].u;
    EXPECT_NEAR(hits[0].d, 1.0, 1e-12);
  }
  // A UV box that leaves the foot out: the best point of the box, on its edge.
  const QkVector2d far(dc.Evaluate(0.5, 0).x, vm);
  const QkExtent2d box(QkVector2d(u0, dc.GetMin().y), QkVector2d(dc.Evaluate(0.25, 0).x, dc.GetMax().y));
  const QkVector3d p = Off(*cylinder, far, 0.5);
  hits = Solve(*cylinder, box, p, 1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].u, box.GetMax().x);
  EXPECT_NEAR(hits[0].v, vm, 1e-9);
  QkVector3d edge;
  cylinder->EvaluatePoint(QkVector2d(box.GetMax().x, vm), edge);
  EXPECT_NEAR(hits[0].d, edge.DistanceBetween(p), 1e-12);
  // A bound below the distance: a miss, no solution, 1000.
  const double below = 0.49, above = 0.51;
  EXPECT_TRUE(Solve(*cylinder, dc, p, 0, &below).empty());
  EXPECT_EQ(Solve(*cylinder, dc, p, 0, &above).size(), 1u);
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, CurveSolvesFindTiesAtBothEndsOfAClosedCurve) {
  const QkAxis2Placement f = Tilted();
  QkEllipse circle(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  const QkExtent1d range = circle.GetNaturalInterval();
  QkVector3d start;
  circle.EvaluatePoint(range.GetMin(), start);
  const QkVector3d out = f.GetOrigin() + (start - f.GetOrigin()) * 1.5;
  std::vector<Hit> hits = Solve(circle, out, 1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].u, range.GetMin());
  EXPECT_EQ(hits[1].u, range.GetMax());
  EXPECT_NEAR(hits[0].d, 1.0, 1e-12);
  // The centre: every point is as near; the row's two ends.
  hits = Solve(circle, f.GetOrigin(), 1);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].u, range.GetMin());
  EXPECT_EQ(hits[1].u, range.GetMax());
  // Points off the circle reach its foot; the drop gives the same, near the guess on a tie.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 200; ++i) {
    const double t = range.Evaluate(unit(random));
    QkVector3d on, values[2];
    circle.Evaluate(t, 1, 2, values);
    on = values[0];
    QkVector3d side = (on - f.GetOrigin()) * (1.0 / 2.0);
    const double off = 3.0 * unit(random) - 1.5;
    const QkVector3d p = on + side * off + f.GetZAxis() * (unit(random) - 0.5);
    hits = Solve(circle, p, 0);
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_LE(hits[0].point.DistanceBetween(on), 1e-9);
    int found = 0;
    double dropped = -1, distance = -1;
    ASSERT_EQ(circle.DropPoint(range, p, nullptr, 1e-9, nullptr, found, dropped, distance), 1000);
    EXPECT_EQ(found, 1);
    EXPECT_NEAR(dropped, hits[0].u, 1e-9);
  }
  int found = 0;
  double t = -1, distance = -1;
  const double guess = range.GetMax() - 0.1;
  ASSERT_EQ(circle.DropPoint(range, out, nullptr, 1e-9, &guess, found, t, distance), 1000);
  EXPECT_EQ(t, range.GetMax());
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, ClosestPointsThroughTheBaseOfAnOffsetSphere) {
  const QkAxis2Placement f = Tilted();
  QkSphere* base = new (context) QkSphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  QkOffsetSurface offset(0.5, base, 1);
  std::mt19937 random(5);
  std::normal_distribution<double> gauss;
  for (int i = 0; i < 50; ++i) {
    QkVector3d dir(gauss(random), gauss(random), gauss(random));
    dir = dir * (1.0 / dir.Length());
    const double r = 0.5 + 8.0 * (i % 10) / 10.0;
    const QkVector3d p = f.GetOrigin() + dir * r;
    QkSolutionArray solutions;
    ASSERT_EQ(offset.ClosestPointUsingBaseSurface(offset.GetNaturalUVDomain(), p, 1e-9, 0, solutions), 1000);
    const std::vector<Hit> hits = Hits(solutions);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_LE(hits[0].point.DistanceBetween(f.GetOrigin() + dir * 3.5), 1e-9);
    EXPECT_NEAR(hits[0].d, std::fabs(r - 3.5), 1e-9);
  }
  // ClosestPoint answers the same foot on the base.
  int found = 0;
  QkVector2d uv;
  QkVector3d closest;
  double distance = -1;
  const QkVector3d p = f.GetOrigin() + f.GetXAxis() * 5.0;
  ASSERT_EQ(base->ClosestPoint(p, found, uv, closest, distance), 1000);
  EXPECT_EQ(found, 1);
  EXPECT_LE(closest.DistanceBetween(f.GetOrigin() + f.GetXAxis() * 3.0), 1e-9);
  EXPECT_NEAR(distance, 2.0, 1e-9);
  ExpectNoTrace();
}

// Both kept readings of a surface record are named by its contents: the closed form of a
// torus, and OCCT's copy of a torus with one pole moved off its form (which only OCCT's search
// answers).
TEST_F(QkGeometrySearchTest, AnEditThroughTheRecordChangesTheNextSolve) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  for (const bool bumped : {false, true}) {
    SCOPED_TRACE(bumped ? "a torus with a bump" : "a torus");
    Owned<QkSurface> s = MakeCase(cases[2], context, true);
    surface* rec = static_cast<QkBSplineSurface*>(s.get())->GetGwNurbPointer();
    if (bumped) rec->P[rec->n * 4 / 5][rec->m / 10].z += 0.3;
    const QkExtent2d d = s->GetNaturalUVDomain();
    const QkVector3d p = Off(*s, d.Evaluate(0.3, 0.6), 0.25);
    const uint32_t copies = qkgeo::CachedCopies(context.GetMemPool());
    const std::vector<Hit> first = Solve(*s, d, p, 0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(qkgeo::CachedCopies(context.GetMemPool()) > copies, bumped);
    // Every pole one unit along x: the foot moves with them.
    for (int32_t i = 0; i <= rec->n; ++i)
      for (int32_t j = 0; j <= rec->m; ++j) rec->P[i][j].x += 1.0;
    const std::vector<Hit> second = Solve(*s, d, p + QkVector3d(1, 0, 0), 0);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_LE(second[0].point.DistanceBetween(first[0].point + QkVector3d(1, 0, 0)), 1e-9);
    const std::vector<Hit> third = Solve(*s, d, p, 0);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_GT(third[0].point.DistanceBetween(first[0].point), 0.1);
  }
  ExpectNoTrace();
}

// The same for a curve: its samples are kept between solves, and an edit of its poles in place
// must not leave the next solve on the old ones.
TEST_F(QkGeometrySearchTest, AnEditThroughTheCurvesRecordChangesTheNextSolve) {
  stacks stk;
  curve rec;
  ASSERT_NO_FATAL_FAILURE(CubicLine(stk, rec));
  QkBSplineCurve c(3, &rec);
  const QkVector3d p(0.2, 0.5, 0.1);
  const std::vector<Hit> first = Solve(c, p, 0);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_LE(first[0].point.DistanceBetween(QkVector3d(0.8, 0.8, 0.8) / 3.0), 1e-9);
  // Every pole one unit along x: the foot moves with them.
  curve* held = c.GetGwNurbPointer();
  for (int32_t i = 0; i <= held->n; ++i) held->P[i].x += 1.0;
  const std::vector<Hit> second = Solve(c, p + QkVector3d(1, 0, 0), 0);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_LE(second[0].point.DistanceBetween(first[0].point + QkVector3d(1, 0, 0)), 1e-9);
  // From the old point, the moved line's nearest point is its start.
  const std::vector<Hit> third = Solve(c, p, 0);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_LE(third[0].point.DistanceBetween(QkVector3d(1, 0, 0)), 1e-9);
  N_enurbs(&stk);
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, TinyAndHugeCylindersSolveAsTheUnitOneScaled) {
  const QkAxis2Placement f = Tilted();
  std::mt19937 random(13);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<QkVector2d> uvs;
  std::vector<double> offs;
  for (int i = 0; i < 40; ++i) {
    uvs.emplace_back(360 * unit(random), 6 * unit(random) - 3);
    offs.push_back(1.8 * unit(random) - 0.9);
  }
  auto feet = [&](double scale, std::vector<Hit>& out) {
    QkCylinder* c = new (context) QkCylinder(f.GetOrigin() * scale, f.GetXAxis(), f.GetYAxis(), 2.0 * scale, 0, 0);
    Owned<QkSurface> s(c);
    QkExtent2d d(QkVector2d(0, -3 * scale), QkVector2d(360, 3 * scale));
    c->AdjustSTEPUVDomain(d);
    const QkExtent2d dom = s->GetNaturalUVDomain();
    for (size_t i = 0; i < uvs.size(); ++i) {
      const QkVector2d uv = dom.Evaluate(uvs[i].x / 360, (uvs[i].y + 3) / 6);
      const std::vector<Hit> h = Solve(*s, dom, Off(*s, uv, offs[i] * scale), 0, nullptr, 1e-9 * scale);
      ASSERT_EQ(h.size(), 1u);
      out.push_back(h[0]);
    }
  };
  std::vector<Hit> unitFeet, tiny, huge;
  feet(1.0, unitFeet);
  feet(1e-6, tiny);
  feet(1e3, huge);
  ASSERT_EQ(tiny.size(), unitFeet.size());
  ASSERT_EQ(huge.size(), unitFeet.size());
  for (size_t i = 0; i < unitFeet.size(); ++i) {
    EXPECT_LE(tiny[i].point.DistanceBetween(unitFeet[i].point * 1e-6), 1e-9 * 1e-6 * 8);
    EXPECT_LE(huge[i].point.DistanceBetween(unitFeet[i].point * 1e3), 1e-9 * 1e3 * 8);
    EXPECT_NEAR(tiny[i].d, unitFeet[i].d * 1e-6, 1e-9 * 1e-6);
    EXPECT_NEAR(huge[i].d, unitFeet[i].d * 1e3, 1e-9 * 1e3);
  }
  EXPECT_EQ(qkgeo::WorkingScale(1e-15, 8e-6), 1e9);
  EXPECT_EQ(qkgeo::WorkingScale(1e-6, 1e9), 1e-2);
  EXPECT_EQ(qkgeo::WorkingScale(1e-3, 10), 1.0);
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, HostileInputAndFailuresAnswerWithACodeAndATrace) {
  stacks stk;
  curve good;
  ASSERT_NO_FATAL_FAILURE(CubicLine(stk, good));
  const QkVector3d p(0.2, 0.5, 0.1);
  // Records spoiled in place after the curve took them.
  const struct {
    const char* name;
    void (*spoil)(curve&);
  } records[] = {
      {"degree 30", [](curve& c) { c.p = 30; }},
      {"a multiplicity above the degree", [](curve& c) { c.U[4] = c.U[0]; c.U[1] = c.U[0]; }},
      {"a NaN pole", [](curve& c) { c.P[1].y = std::nan(""); }},
  };
  for (const auto& r : records) {
    SCOPED_TRACE(r.name);
    QkBSplineCurve c(3, &good);
    r.spoil(*c.GetGwNurbPointer());
    QkSolutionArray solutions;
    EXPECT_EQ(c.GlobalPointSolve(QkExtent1d(0, 1), 3, p, 1e-9, nullptr, nullptr, 1, solutions), 1001);
    EXPECT_EQ(solutions.GetSize(), 0u);
    ASSERT_FALSE(qkos_GetTrace().empty());
    EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
    EXPECT_FALSE(qkos_GetTrace()[0].text.empty());
    qkos_ClearTrace();
  }
  QkBSplineCurve line(3, &good);
  QkSolutionArray solutions;
  // A NaN point.
  EXPECT_EQ(line.GlobalPointSolve(QkExtent1d(0, 1), 3, QkVector3d(std::nan(""), 0, 0), 1e-9,
                                  nullptr, nullptr, 1, solutions), 1001);
  ExpectTrace({{1001, "QkPointSolve.cpp", "point not finite"}});
  // A million poles: the work budget ends the search at once.
  std::vector<point> many(1000000);
  for (size_t i = 0; i < many.size(); ++i) many[i] = point{double(i), std::sin(0.01 * i), 0};
  curve big;
  U_inicur(&big);
  ASSERT_EQ(N_igs106(static_cast<int32_t>(many.size() - 1), many.data(), 0, &big, &stk), 0);
  QkBSplineCurve huge(3, &big);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(huge.GlobalPointSolve(huge.GetNaturalInterval(), 3, p, 1e-9, nullptr, nullptr, 1, solutions), 1001);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0);
  ExpectTrace({{1001, "QkSearchSupport.cpp", "work budget of the search spent"}});
  // OCCT failing inside the search.
  qkocct::FailNextCall();
  EXPECT_EQ(line.GlobalPointSolve(QkExtent1d(0, 1), 3, p, 1e-9, nullptr, nullptr, 1, solutions), 1001);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_NE(qkos_GetTrace()[0].text.find("forced failure"), std::string::npos);
  qkos_ClearTrace();
  // The switch that makes the members answer as the build without OCCT does.
  qkgeo::SetAvailableForTests(false);
  EXPECT_EQ(line.GlobalPointSolve(QkExtent1d(0, 1), 3, p, 1e-9, nullptr, nullptr, 1, solutions), 1001);
  qkgeo::SetAvailableForTests(true);
  ExpectTrace({{1001, "QkPointSolve.cpp", "not available in this build"}});
  // Every pool allocation of a solve failing in turn: 1002 and nothing left behind (the
  // fixture checks the pool), or success.
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> cylinder = MakeCase(cases[0], context, false);
  const QkExtent2d d = cylinder->GetNaturalUVDomain();
  const QkVector3d seam = Off(*cylinder, d.GetMin() + QkVector2d(0, 1), 0.5);
  bool succeeded = false;
  for (uint32_t k = 1; k < 20 && !succeeded; ++k) {
    QkSolutionArray grown;
    grown.SetContext(&context);
    qkos_FailAllocationAfter(k);
    const int32_t rc = cylinder->GlobalPointSolve(d, 3, seam, 1e-9, nullptr, 1, grown);
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1002) << rc;
    succeeded = rc == 1000;
    if (succeeded) {
      EXPECT_EQ(grown.GetSize(), 2u);
    }
    qkos_ClearTrace();
  }
  EXPECT_TRUE(succeeded);
  N_enurbs(&stk);
}

}  // namespace

// ---- Approximation, lifting and dropping -----------------------------------------------------

namespace {

// A helix about the frame's Z axis: radius r, `turns` turns from angle a0, rising h per turn,
// over [0, 1]; its points only (the derivative by differences).
class Helix : public QkUserDefinedCurve {
 public:
  Helix(const QkAxis2Placement& f, double r, double a0, double turns, double h)
      : QkUserDefinedCurve(3, 1e-10, 0.0, QkExtent1d(0.0, 1.0)), m_f(f), m_r(r), m_a0(a0),
        m_turns(turns), m_h(h) {}
  int32_t EvaluatePoint(double t, QkVector3d& p) const override {
    const double a = m_a0 + 2 * kPi * m_turns * t;
    m_f.TransformPoint(QkVector3d(m_r * std::cos(a), m_r * std::sin(a), m_h * m_turns * t), p);
    return 1000;
  }

 private:
  QkAxis2Placement m_f;
  double m_r, m_a0, m_turns, m_h;
};

}  // namespace

TEST_F(QkGeometrySearchTest, ApproximationsFollowTheCurveAndKeepTheirBreaksAsKnots) {
  const QkAxis2Placement f = Tilted();
  QkUserDefinedArc arc(3, 0, 0, f, 2.0, 0.0, 90.0);
  Helix helix(f, 2.0, 0.3, 1.0, 1.5);
  const struct {
    const char* name;
    const QkCurve* curve;
  } cases[] = {{"90 degree arc", &arc}, {"helix, one derivative", &helix}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkTA<double> breaks;
    breaks.Add(0.0);
    breaks.Add(0.35);
    breaks.Add(1.0);
    double achieved = -1;
    QkBSplineCurve* fit = nullptr;
    ASSERT_EQ(c.curve->ApproximateCurve(context, 0, breaks, 1e-6, achieved, fit, 0), 1000);
    Owned<QkCurve> owned(fit);
    EXPECT_GT(achieved, 0.0);
    EXPECT_LE(achieved, 1e-6);
    QkTA<double> knots;
    ASSERT_EQ(fit->GetKnots(knots, nullptr), 1000);
    bool kept = false;
    for (uint32_t i = 0; i < knots.GetSize(); ++i) kept = kept || std::fabs(knots[i] - 0.35) <= 1e-12;
    EXPECT_TRUE(kept);
    EXPECT_EQ(fit->GetNaturalInterval().GetMin(), 0.0);
    EXPECT_EQ(fit->GetNaturalInterval().GetMax(), 1.0);
    double worst = 0.0;
    for (int i = 0; i <= 1000; ++i) {
      QkVector3d a, b;
      c.curve->EvaluatePoint(i / 1000.0, a);
      fit->EvaluatePoint(i / 1000.0, b);
      worst = std::fmax(worst, a.DistanceBetween(b));
    }
    EXPECT_LE(worst, 1e-6);
    EXPECT_LE(worst, achieved * 1.0000001);
  }
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, LiftsFollowTheUVParameterAndIsoLinesAreExact) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> torus = MakeCase(cases[2], context, false);
  const QkExtent2d d = torus->GetNaturalUVDomain();
  const struct {
    const char* name;
    QkVector2d from, to;
    double within;
  } lines[] = {
      {"v = 0.3", QkVector2d(d.GetMin().x, 0.3), QkVector2d(d.GetMax().x, 0.3), 1e-12},
      {"u = 1, backwards", QkVector2d(1.0, d.GetMax().y), QkVector2d(1.0, d.GetMin().y), 1e-12},
      {"diagonal", d.Evaluate(0.1, 0.2), d.Evaluate(0.7, 0.9), 1e-7},
  };
  for (const auto& l : lines) {
    SCOPED_TRACE(l.name);
    QkBSplineCurve* segment = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(l.from.x, l.from.y, 0),
                                                QkVector3d(l.to.x, l.to.y, 0), segment, 0), 1000);
    Owned<QkCurve> uv(segment);
    double achieved = -1;
    QkBSplineCurve* lifted = nullptr;
    ASSERT_EQ(torus->LiftCurve(context, d, *segment, segment->GetNaturalInterval(), 1e-7, achieved,
                               lifted, 0), 1000);
    Owned<QkCurve> owned(lifted);
    EXPECT_LE(achieved, l.within);
    double worst = 0.0;
    for (int i = 0; i <= 100; ++i) {
      QkVector3d q, on, p;
      segment->EvaluatePoint(i / 100.0, q);
      torus->EvaluatePoint(QkVector2d(q.x, q.y), on);
      lifted->EvaluatePoint(i / 100.0, p);
      worst = std::fmax(worst, on.DistanceBetween(p));
    }
    EXPECT_LE(worst, l.within);
  }
  ExpectNoTrace();
}

// On a B-spline plane of degree 1 (as planes arrive) a lift is the UV curve's poles mapped:
// a UV circle of radius 1219.2 held to 1e-8 (which a fit of cubics meets only past its limit of
// spans) comes back exactly, with as many poles as it has and the arc's weights. A twisted
// bilinear patch is no plane: its lift is fitted.
TEST_F(QkGeometrySearchTest, LiftsOntoABSplinePlaneMapTheUVPoles) {
  struct Case {
    const char* name;
    QkVector3d corner11;  // the pole opposite the origin; (2000, 2000, 800) keeps the plane
    bool exact;
  } cases[] = {{"plane", QkVector3d(2000, 2000, 800), true},
               {"twisted", QkVector3d(2000, 2000, 810), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QkTA<QkVector3d> poles;
    for (const QkVector3d& p : {QkVector3d(0, 0, 0), QkVector3d(0, 2000, 300),
                                QkVector3d(2000, 0, 500), c.corner11})
      poles.Add(p);
    QkTA<uint32_t> mult;
    QkTA<double> knots;
    mult.Add(2);
    mult.Add(2);
    knots.Add(0);
    knots.Add(3000);
    QkBSplineSurface* plane = nullptr;
    ASSERT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, poles, 0, mult, mult, knots, knots,
                                                0, nullptr, nullptr, plane),
              1000);
    Owned<QkSurface> owned(plane);
    QkAxis2Placement frame;
    ASSERT_EQ(frame.SetCanonical(QkVector3d(1500, 1500, 0), QkVector3d(1, 0, 0),
                                 QkVector3d(0, 1, 0)),
              1000);
    uint32_t count = 0;
    QkBSplineCurve* circle = nullptr;
    ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 2, count, frame, 1219.2, 0, 360, 0, circle),
              1000);
    Owned<QkCurve> uv(circle);
    double achieved = -1;
    QkBSplineCurve* lifted = nullptr;
    const int32_t rc = plane->LiftCurve(context, plane->GetNaturalUVDomain(), *circle,
                                        circle->GetNaturalInterval(), 1e-8, achieved, lifted, 0);
    Owned<QkCurve> result(lifted);
    if (!c.exact) {
      // A fit or its refusal: never a curve off the patch.
      if (rc == 1000) {
        EXPECT_LE(achieved, 1.5e-8);
      }
      qkos_ClearTrace();
      continue;
    }
    ASSERT_EQ(rc, 1000);
    EXPECT_LE(achieved, 1e-9);
    uint32_t degree = 0, n = 0, liftedDegree = 0, liftedCount = 0;
    QkTA<QkVector3d> points, liftedPoints;
    int32_t form = 0, knotType = 0;
    QkTA<uint32_t> m1, m2;
    QkTA<double> k1, k2, w1, w2;
    ASSERT_EQ(circle->GetCanonical(degree, n, points, form, m1, k1, knotType, w1), 1000);
    ASSERT_EQ(lifted->GetCanonical(liftedDegree, liftedCount, liftedPoints, form, m2, k2,
                                   knotType, w2),
              1000);
    EXPECT_EQ(liftedDegree, degree);
    EXPECT_EQ(liftedCount, n);
    ASSERT_EQ(w2.GetSize(), w1.GetSize());
    for (uint32_t i = 0; i < w1.GetSize(); ++i) EXPECT_EQ(w2[i], w1[i]);
  }
  ExpectNoTrace();
}

// A damaged curve thrown far off its surface: from a point of the sphere r 3 straight out to a
// distance of 1e13. Its drop measures how far it strays as the sphere's closed form gives it
// (the distance of its far end from the centre less the radius), its far samples standing on
// feet polished from the ones before.
TEST_F(QkGeometrySearchTest, ACurveThrownFarOffItsSurfaceDropsWithItsDistance) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> sphere = MakeCase(cases[1], context, false);
  const QkExtent2d d = sphere->GetNaturalUVDomain();
  const QkVector3d centre = Tilted().GetOrigin();
  const QkVector3d out = QkVector3d(2, -1, 2) * (1.0 / 3.0);  // a unit direction
  QkLine line(centre + out * 3.0, centre + out * 1e13);
  QkTA<QkBSplineCurve*> uvs;
  double distance = -1, second = -1;
  ASSERT_EQ(sphere->DropCurve(context, d, line, line.GetNaturalInterval(), 1e-7, distance,
                              second, uvs), 1000);
  for (uint32_t i = 0; i < uvs.GetSize(); ++i) delete uvs[i];
  EXPECT_NEAR(distance, 1e13 - 3.0, 1e-9 * 1e13);
}

TEST_F(QkGeometrySearchTest, DropsGiveOneUVCurvePerPieceBetweenSeamCrossings) {
  const QkAxis2Placement f = Tilted();
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> cylinder = MakeCase(cases[0], context, false);
  const QkExtent2d d = cylinder->GetNaturalUVDomain();
  // A circle around the cylinder: one straight UV line at one v.
  QkEllipse circle(f.GetOrigin() + f.GetZAxis() * 1.0, f.GetXAxis(), f.GetYAxis(),
                   QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  QkTA<QkBSplineCurve*> uvs;
  double distance = -1, second = -1;
  ASSERT_EQ(cylinder->DropCurve(context, d, circle, circle.GetNaturalInterval(), 1e-7, distance,
                                second, uvs), 1000);
  ASSERT_EQ(uvs.GetSize(), 1u);
  Owned<QkCurve> only(uvs[0]);
  EXPECT_LE(distance, 1e-9);
  EXPECT_LE(second, 1e-7);
  QkVector3d at, along;
  EXPECT_EQ(uvs[0]->IsLine(64, 1e-9, at, along), 1);
  EXPECT_LE(std::fabs(along.y), 1e-9);
  // A helix of two turns starting off the seam: three pieces, each inside the domain, meeting
  // across the seam.
  Helix helix(f, 2.0, 0.5 * kPi, 2.0, 1.0);
  QkTA<QkBSplineCurve*> pieces;
  ASSERT_EQ(cylinder->DropCurve(context, d, helix, helix.GetNaturalInterval(), 1e-7, distance,
                                second, pieces), 1000);
  std::vector<Owned<QkCurve>> owned;
  for (uint32_t i = 0; i < pieces.GetSize(); ++i) owned.emplace_back(pieces[i]);
  ASSERT_EQ(pieces.GetSize(), 3u);
  EXPECT_LE(second, 1e-7);
  for (uint32_t i = 0; i < pieces.GetSize(); ++i) {
    QkExtent3d box;
    ASSERT_EQ(pieces[i]->CalculateBoundingBox(pieces[i]->GetNaturalInterval(), box, nullptr), 1000);
    QkTA<QkVector3d> polygon;
    ASSERT_EQ(pieces[i]->GetPolygon(pieces[i]->GetNaturalInterval(), polygon), 1000);
    for (uint32_t k = 0; k < polygon.GetSize(); ++k) {
      EXPECT_TRUE(d.ContainsPoint2d(QkVector2d(polygon[k].x, polygon[k].y), 0.0));
    }
    if (i + 1 < pieces.GetSize()) {
      QkVector3d end, start, a, b;
      pieces[i]->GetEnds(start, end);
      pieces[i + 1]->GetEnds(a, b);
      QkVector3d p, q;
      cylinder->EvaluatePoint(QkVector2d(end.x, end.y), p);
      cylinder->EvaluatePoint(QkVector2d(a.x, a.y), q);
      EXPECT_LE(p.DistanceBetween(q), 1e-7);
      EXPECT_NEAR(std::fabs(end.x - a.x), d.GetSize().x, 1e-7);
    }
  }
  ExpectNoTrace();
}

// A cubic arc of few spans (poles on a half circle of radius r, as an approximated edge comes)
// inside a plane patch bounded to the box of the arc's points, as a face's plane is bounded round
// its loops, at sizes from a thousandth to a thousand and from the origin to 5,000 out. The
// arc's poles lie up to a quarter of r beyond the patch, so the plane's closed form leaves it to
// the fit, which follows the same poles. The dropped curve lifts back onto the arc within the
// tolerance and its points stay inside the patch (its poles brought inside, it was pulled off
// the arc by about as far as they stuck out, 0.1 r).
TEST_F(QkGeometrySearchTest, AnArcInAPlanePatchBoundedToItsPointsDropsOntoIt) {
  const QkAxis2Placement f = Tilted();
  for (const double r : {1e-3, 1.0, 1e3})
    for (const double out : {0.0, 5000.0}) {
      SCOPED_TRACE("radius " + std::to_string(r) + ", " + std::to_string(out) + " out");
      const QkVector3d centre = f.GetOrigin() + QkVector3d(0.6, -0.48, 0.64) * out;
      Owned<QkBSplineCurve> arc(
          curved::SparseHalfCircle(context, centre, f.GetXAxis(), f.GetYAxis(), r));
      ASSERT_TRUE(arc) << DescribeTrace();
      // The box of the arc's points in the frame's x and y.
      double low[2] = {HUGE_VAL, HUGE_VAL}, high[2] = {-HUGE_VAL, -HUGE_VAL};
      for (int i = 0; i <= 4000; ++i) {
        QkVector3d p;
        ASSERT_EQ(arc->EvaluatePoint(i / 4000.0, p), 1000);
        const double at[2] = {(p - centre).Dot(f.GetXAxis()), (p - centre).Dot(f.GetYAxis())};
        for (int k = 0; k < 2; ++k) low[k] = std::fmin(low[k], at[k]), high[k] = std::fmax(high[k], at[k]);
      }
      auto corner = [&](double x, double y) { return centre + f.GetXAxis() * x + f.GetYAxis() * y; };
      QkBSplineSurface* made = nullptr;
      ASSERT_EQ(QkBSplineSurface::CreateBilinearSurface(
                    context, corner(low[0], low[1]), corner(low[0], high[1]),
                    corner(high[0], low[1]), corner(high[0], high[1]), made),
                1000);
      Owned<QkBSplineSurface> patch(made);
      const double tolerance = 1e-7 * r;
      QkTA<QkBSplineCurve*> uvs;
      double distance = -1, second = -1;
      ASSERT_EQ(patch->DropCurve(context, patch->GetNaturalUVDomain(), *arc,
                                 arc->GetNaturalInterval(), tolerance, distance, second, uvs),
                1000);
      std::vector<Owned<QkCurve>> owned;
      for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
      ASSERT_EQ(uvs.GetSize(), 1u);
      EXPECT_LE(second, tolerance);
      const QkExtent2d d = patch->GetNaturalUVDomain();
      const QkExtent1d in = uvs[0]->GetNaturalInterval(), on = arc->GetNaturalInterval();
      double worst = 0.0;
      for (int i = 0; i <= 1000; ++i) {
        const double s = i / 1000.0;
        QkVector3d uv, lifted, want;
        ASSERT_EQ(uvs[0]->EvaluatePoint(in.GetMin() + (in.GetMax() - in.GetMin()) * s, uv), 1000);
        EXPECT_TRUE(d.ContainsPoint2d(QkVector2d(uv.x, uv.y), 1e-6)) << uv.x << " " << uv.y;
        ASSERT_EQ(patch->EvaluatePoint(QkVector2d(uv.x, uv.y), lifted), 1000);
        ASSERT_EQ(arc->EvaluatePoint(on.GetMin() + (on.GetMax() - on.GetMin()) * s, want), 1000);
        worst = std::fmax(worst, lifted.DistanceBetween(want));
      }
      EXPECT_LE(worst, 2 * tolerance);
    }
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, DropsThatStartOnASeamEndAtAPoleOrCrossASeamAtASampleStayWhole) {
  const QkAxis2Placement f = Tilted();
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> cylinder = MakeCase(cases[0], context, false);
  Owned<QkSurface> sphere = MakeCase(cases[1], context, false);
  const QkVector3d o = f.GetOrigin(), x = f.GetXAxis(), y = f.GetYAxis(), z = f.GetZAxis();
  const QkVector3d diagonal = (x + y) * (1.0 / std::sqrt(2.0));
  // Circles and arcs with their surfaces, the pieces they drop to, and whether each piece is a
  // straight parameter line.
  QkEllipse backwards(o + z, x, y * -1.0, QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  QkEllipse opposite(o + z, x * -1.0, y * -1.0, QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  QkEllipse meridian(o, diagonal, z, QkExtent1d(0, kPi / 2), 3.0, 3.0, 3);
  QkEllipse fromPole(o, z, diagonal * -1.0, QkExtent1d(0, kPi / 2), 3.0, 3.0, 3);
  const struct {
    const char* name;
    const QkSurface* surface;
    const QkCurve* curve;
    uint32_t pieces;
  } drops[] = {
      {"a circle from the seam against u", cylinder.get(), &backwards, 1},
      {"a circle crossing the seam at its middle sample", cylinder.get(), &opposite, 2},
      {"a meridian from the equator to the pole", sphere.get(), &meridian, 1},
      {"a meridian from the pole down", sphere.get(), &fromPole, 1},
  };
  for (const auto& c : drops) {
    SCOPED_TRACE(c.name);
    const QkExtent2d d = c.surface->GetNaturalUVDomain();
    QkTA<QkBSplineCurve*> uvs;
    double distance = -1, second = -1;
    ASSERT_EQ(c.surface->DropCurve(context, d, *c.curve, c.curve->GetNaturalInterval(), 1e-7,
                                   distance, second, uvs), 1000) << DescribeTrace();
    std::vector<Owned<QkCurve>> owned;
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
    ASSERT_EQ(uvs.GetSize(), c.pieces);
    EXPECT_LE(distance, 1e-9);
    EXPECT_LE(second, 1e-7);
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) {
      QkVector3d at, along;
      EXPECT_EQ(uvs[i]->IsLine(64, 1e-9 * d.GetSize().x, at, along), 1) << i;
      double achieved = -1;
      QkBSplineCurve* lifted = nullptr;
      ASSERT_EQ(c.surface->LiftCurve(context, d, *uvs[i], uvs[i]->GetNaturalInterval(), 1e-7,
                                     achieved, lifted, 0), 1000);
      Owned<QkCurve> back(lifted);
      const QkExtent1d span = uvs[i]->GetNaturalInterval();
      for (int k = 0; k <= 16; ++k) {
        const double t = span.Evaluate(k / 16.0);
        QkVector3d p, q;
        ASSERT_EQ(c.curve->EvaluatePoint(t, p), 1000);
        ASSERT_EQ(lifted->EvaluatePoint(t, q), 1000);
        EXPECT_LE(p.DistanceBetween(q), 2e-7) << t;
      }
    }
  }
  ExpectNoTrace();
}

// A fitted curve (a B-spline, no circle) that starts on the cylinder's seam and runs into the
// seam's upper side, its first span a hair long (a curve split where it crosses a seam a hair
// before one of its knots, as the seam cut splits an edge): the samples of that span lie within
// a billionth of the seam, where the search's feet on either side of it tie, and the polish from
// a foot on the seam cannot pass it. On the surface, and 5e-4 off it at a tolerance that takes
// that in, the drop is one piece on the upper side, no piece of no length on the lower one.
TEST_F(QkGeometrySearchTest, ADropThatStartsOnASeamKeepsToTheSideItRunsInto) {
  const QkAxis2Placement f = Tilted();
  Owned<QkSurface> cylinder = MakeCase(SurfaceCases()[0], context, false);
  const QkExtent2d d = cylinder->GetNaturalUVDomain();
  const struct {
    const char* name;
    double radius, tolerance;
  } cases[] = {{"on the surface", 2.0, 1e-7}, {"5e-4 off the surface", 2.0 + 5e-4, 2e-3}};
  for (const auto& c : cases) {
    for (double first : {4e-8, 1e-3}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", first span " << first);
      // A quarter turn backwards from the seam (angle 0 of the frame), rising 1.
      Helix helix(f, c.radius, 0.0, -0.25, -4.0);
      QkTA<double> breaks;
      for (double t : {0.0, first, 0.5, 1.0}) breaks.Add(t);
      double achieved = -1;
      QkBSplineCurve* fit = nullptr;
      ASSERT_EQ(helix.ApproximateCurve(context, 0, breaks, 1e-10, achieved, fit, 0), 1000);
      Owned<QkCurve> curve(fit);
      QkTA<QkBSplineCurve*> uvs;
      double distance = -1, second = -1;
      ASSERT_EQ(cylinder->DropCurve(context, d, *fit, fit->GetNaturalInterval(), c.tolerance,
                                    distance, second, uvs), 1000) << DescribeTrace();
      std::vector<Owned<QkCurve>> owned;
      for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
      ASSERT_EQ(uvs.GetSize(), 1u);
      const QkExtent1d span = uvs[0]->GetNaturalInterval();
      EXPECT_EQ(span.GetMin(), 0.0);
      EXPECT_EQ(span.GetMax(), 1.0);
      // From the seam's upper end down a quarter of the turn.
      QkVector3d start, end;
      ASSERT_EQ(uvs[0]->EvaluatePoint(0.0, start), 1000);
      ASSERT_EQ(uvs[0]->EvaluatePoint(1.0, end), 1000);
      EXPECT_NEAR(start.x, d.GetMax().x, 1e-9 * d.GetSize().x);
      EXPECT_NEAR(end.x, d.GetMax().x - 0.25 * d.GetSize().x, 1e-6 * d.GetSize().x);
      EXPECT_LE(distance, c.radius - 2.0 + 1e-9);
    }
  }
  ExpectNoTrace();
}

// Parameters of very different speeds (degrees round a sphere beside a latitude over [0, 1]):
// each direction of the dropped curve is held to what the tolerance means in space, not to a
// share fit for the other one, so the drop succeeds and lies within the tolerance.
TEST_F(QkGeometrySearchTest, DropsOnSurfacesWhoseParametersRunAtVeryDifferentSpeeds) {
  const QkAxis2Placement f = Tilted();
  const QkVector3d o = f.GetOrigin(), x = f.GetXAxis(), y = f.GetYAxis(), z = f.GetZAxis();
  // The sphere r 3 as a B-spline surface, its latitude over [0, 1].
  Owned<QkSurface> sphere = MakeCase(SurfaceCases()[1], context, true);
  ASSERT_EQ(sphere->Reparameterize(QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 1))), 1000);
  // A circle about the seam's direction, 20 degrees wide, from the seam: it touches the seam
  // at both ends of each half.
  const double c = 3.0 * std::cos(20.0 * kPi / 180.0), rho = std::sqrt(9.0 - c * c);
  QkEllipse aboutSeam(o + x * c, y, z, QkExtent1d(0.5 * kPi, 2.5 * kPi), rho, rho, 3);
  const struct {
    const char* name;
    const QkSurface* surface;
    const QkCurve* curve;
    double tolerance;  // the seam cut drops at a thousandth of the B-rep's tolerance
    uint32_t pieces;
  } cases[] = {
      {"a circle touching the seam of a sphere whose latitude runs over [0, 1]", sphere.get(),
       &aboutSeam, 1e-9, 2},
      {"the same circle at a tolerance a hundred times wider", sphere.get(), &aboutSeam, 1e-7, 2},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const QkExtent2d d = k.surface->GetNaturalUVDomain();
    QkTA<QkBSplineCurve*> uvs;
    double distance = -1, second = -1;
    ASSERT_EQ(k.surface->DropCurve(context, d, *k.curve, k.curve->GetNaturalInterval(),
                                   k.tolerance, distance, second, uvs), 1000) << DescribeTrace();
    std::vector<Owned<QkCurve>> owned;
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) owned.emplace_back(uvs[i]);
    EXPECT_EQ(uvs.GetSize(), k.pieces);
    EXPECT_LE(distance, k.tolerance);
    EXPECT_LE(second, k.tolerance);
    // Each UV curve follows the curve's parameter: its point lifted is the curve's point.
    for (uint32_t i = 0; i < uvs.GetSize(); ++i) {
      const QkExtent1d span = uvs[i]->GetNaturalInterval();
      for (int n = 0; n <= 32; ++n) {
        const double t = span.Evaluate(n / 32.0);
        QkVector3d uv, on, p;
        ASSERT_EQ(uvs[i]->EvaluatePoint(t, uv), 1000);
        ASSERT_EQ(k.surface->EvaluatePoint(QkVector2d(uv.x, uv.y), on), 1000);
        ASSERT_EQ(k.curve->EvaluatePoint(t, p), 1000);
        EXPECT_LE(on.DistanceBetween(p), k.tolerance) << t;
      }
    }
  }
  ExpectNoTrace();
}

// Every pool allocation of a lift or a drop failing in turn: 1002 with nothing left behind (the
// fixture checks the pool; the sanitizer build the heap), until the operation succeeds.
TEST_F(QkGeometrySearchTest, EveryFailedPoolAllocationOfALiftOrADropAnswers1002) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> torus = MakeCase(cases[2], context, false);
  const QkExtent2d d = torus->GetNaturalUVDomain();
  QkBSplineCurve* made = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(d.Evaluate(0.1, 0.2).x, d.Evaluate(0.1, 0.2).y, 0),
                                              QkVector3d(d.Evaluate(0.7, 0.9).x, d.Evaluate(0.7, 0.9).y, 0), made, 0),
            1000);
  Owned<QkCurve> uv(made);
  const QkAxis2Placement f = Tilted();
  // A circle around the torus's tube: it crosses the seam of v once.
  QkEllipse tube(f.GetOrigin() + f.GetXAxis() * 5.0, f.GetXAxis(), f.GetZAxis(),
                 QkExtent1d(0, 2 * kPi), 1.0, 1.0, 3);
  const struct {
    const char* name;
    std::function<int32_t(std::vector<Owned<QkCurve>>&)> run;
  } operations[] = {
      {"lift",
       [&](std::vector<Owned<QkCurve>>& out) {
         double achieved = 0;
         QkBSplineCurve* lifted = nullptr;
         const int32_t rc = torus->LiftCurve(context, d, *made, made->GetNaturalInterval(), 1e-7,
                                             achieved, lifted, 0);
         if (rc == 1000) out.emplace_back(lifted);
         return rc;
       }},
      {"drop",
       [&](std::vector<Owned<QkCurve>>& out) {
         QkTA<QkBSplineCurve*> uvs;
         double distance = 0, second = 0;
         const int32_t rc = torus->DropCurve(context, d, tube, tube.GetNaturalInterval(), 1e-7,
                                             distance, second, uvs);
         for (uint32_t i = 0; i < uvs.GetSize(); ++i) out.emplace_back(uvs[i]);
         return rc;
       }},
  };
  for (const auto& op : operations) {
    SCOPED_TRACE(op.name);
    const uint32_t before = InUse();
    bool succeeded = false;
    uint32_t failures = 0;
    for (uint32_t k = 1; k < 1000 && !succeeded; ++k) {
      std::vector<Owned<QkCurve>> out;
      qkos_FailAllocationAfter(k);
      const int32_t rc = op.run(out);
      qkos_FailAllocationAfter(0);
      EXPECT_TRUE(rc == 1000 || rc == 1002) << k << ": " << rc << "\n" << DescribeTrace();
      succeeded = rc == 1000;
      if (!succeeded) {
        ++failures;
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(InUse(), before) << k;
      } else {
        EXPECT_FALSE(out.empty());
      }
      qkos_ClearTrace();
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GE(failures, 1u);
  }
}

// A context's finaliser frees the bridged copies its searches cached, with the context: nothing
// of them is left (the sanitizer build asks LeakSanitizer at once).
TEST(QkGeometryBridgeCaches, ADestroyedContextFreesTheCopiesItsSearchesCached) {
  const void* pool = nullptr;
  {
    QkContext own;
    pool = own.GetMemPool();
    const std::vector<SurfaceCase> cases = SurfaceCases();
    Owned<QkSurface> surface = MakeCase(cases[1], own, true);
    QkBSplineCurve* made = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(own, 3, QkVector3d(0, 0, 0), QkVector3d(1, 2, 3), made, 0), 1000);
    Owned<QkCurve> curve(made);
    QkSolutionArray solutions;
    ASSERT_EQ(surface->GlobalPointSolve(surface->GetNaturalUVDomain(), 3, QkVector3d(9, 9, 9), 1e-9,
                                        nullptr, 0, solutions), 1000);
    ASSERT_EQ(curve->GlobalPointSolve(curve->GetNaturalInterval(), 3, QkVector3d(9, 9, 9), 1e-9,
                                      nullptr, nullptr, 0, solutions), 1000);
    EXPECT_GE(qkgeo::CachedCopies(pool), 2u);
    // The objects go first; their copies stay in the cache until the context ends.
    surface.reset();
    curve.reset();
    EXPECT_GE(qkgeo::CachedCopies(pool), 2u);
  }
  EXPECT_EQ(qkgeo::CachedCopies(pool), 0u);
  EXPECT_EQ(zvtest::LeakCheckNow(), 0);
}

// ---- Tessellation, plane crossings, intersections --------------------------------------------

// Straight segments and chains of rational arcs of circles (OCCT answers them as lines and
// circles, in closed form): their nearest points come back in each curve's own parameter, over a
// part of its interval too; parallel segments give none (the samples find their touches).
TEST_F(QkGeometrySearchTest, SegmentsAndArcsNearestPointsComeBackInTheirOwnParameters) {
  auto segment = [&](QkVector3d a, QkVector3d b, double t0, double t1) {
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, a, b, c, 0), 1000);
    EXPECT_EQ(c->EditParameterization(QkExtent1d(t0, t1)), 1000);
    return Owned<QkBSplineCurve>(c);
  };
  auto arc = [&](const QkVector3d& centre, double r, double a0, double a1, double t0, double t1) {
    stacks stk;
    N_inurbs(&stk);
    curve c;
    U_inicur(&c);
    const point C{centre.x, centre.y, centre.z}, X{1, 0, 0}, Y{0, 1, 0};
    EXPECT_EQ(N_concir(&C, &X, &Y, r, a0, a1, 2, &c, &stk), 0);
    QkBSplineCurve* made = nullptr;
    EXPECT_EQ(qkg::NewCurve(context, 3, &c, made), 1000);
    N_enurbs(&stk);
    EXPECT_EQ(made->EditParameterization(QkExtent1d(t0, t1)), 1000);
    return Owned<QkBSplineCurve>(made);
  };
  // line runs along x from 0 to 4 over [2, 6]; above passes 1 above it at x = 3, over [-1, 1].
  Owned<QkBSplineCurve> line = segment(QkVector3d(0, 0, 0), QkVector3d(4, 0, 0), 2.0, 6.0);
  Owned<QkBSplineCurve> above = segment(QkVector3d(3, -2, 1), QkVector3d(3, 2, 1), -1.0, 1.0);
  Owned<QkBSplineCurve> parallel = segment(QkVector3d(0, 1, 0), QkVector3d(4, 1, 0), 0.0, 1.0);
  // round: radius 2 about the origin, from 20 to 340 degrees (several arcs), over [1, 4]; other:
  // radius 2 about (3, 0, 0), from 100 to 260 degrees, over [-2, 0]. They cross at x = 1.5,
  // y = +-sqrt(1.75) (round at 41.4 and 318.6 degrees); line meets other at (1, 0, 0), where two
  // of other's spans join.
  Owned<QkBSplineCurve> round = arc(QkVector3d(0, 0, 0), 2.0, 20.0, 340.0, 1.0, 4.0);
  Owned<QkBSplineCurve> other = arc(QkVector3d(3, 0, 0), 2.0, 100.0, 260.0, -2.0, 0.0);
  const QkVector3d up(1.5, std::sqrt(1.75), 0), down(1.5, -std::sqrt(1.75), 0);
  const struct {
    const char* name;
    const QkBSplineCurve *a, *b;
    QkExtent1d ia, ib;
    std::vector<std::pair<QkVector3d, QkVector3d>> want;  // pairs of nearest points, at least
    size_t most;  // extrema at most
  } cases[] = {
      {"segments", line.get(), above.get(), QkExtent1d(2, 6), QkExtent1d(-1, 1),
       {{QkVector3d(3, 0, 0), QkVector3d(3, 0, 1)}}, 1},
      {"parts of segments", line.get(), above.get(), QkExtent1d(4, 6), QkExtent1d(-0.5, 0.5),
       {{QkVector3d(3, 0, 0), QkVector3d(3, 0, 1)}}, 1},
      {"parallel segments", line.get(), parallel.get(), QkExtent1d(2, 6), QkExtent1d(0, 1), {}, 0},
      {"arcs", round.get(), other.get(), QkExtent1d(1, 4), QkExtent1d(-2, 0), {{up, up}, {down, down}}, 4},
      {"parts of arcs", round.get(), other.get(), QkExtent1d(1, 2), QkExtent1d(-2, -1), {{up, up}}, 4},
      {"a segment and an arc", line.get(), other.get(), QkExtent1d(2, 6), QkExtent1d(-2, 0),
       {{QkVector3d(1, 0, 0), QkVector3d(1, 0, 0)}}, 4},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<std::pair<double, double>> pairs;
    ASSERT_EQ(qkgeo::CurveCurveExtrema(*k.a, k.ia, *k.b, k.ib, 1e-7, 10.0, pairs), 1000);
    EXPECT_LE(pairs.size(), k.most);
    std::vector<std::pair<QkVector3d, QkVector3d>> points;
    for (const auto& pr : pairs) {
      EXPECT_GE(pr.first, k.ia.GetMin() - 1e-12);
      EXPECT_LE(pr.first, k.ia.GetMax() + 1e-12);
      EXPECT_GE(pr.second, k.ib.GetMin() - 1e-12);
      EXPECT_LE(pr.second, k.ib.GetMax() + 1e-12);
      QkVector3d pa, pb;
      ASSERT_EQ(k.a->EvaluatePoint(pr.first, pa), 1000);
      ASSERT_EQ(k.b->EvaluatePoint(pr.second, pb), 1000);
      points.emplace_back(pa, pb);
    }
    for (const auto& w : k.want) {
      bool found = false;
      for (const auto& q : points)
        found = found || (q.first.DistanceBetween(w.first) <= 1e-9 && q.second.DistanceBetween(w.second) <= 1e-9);
      EXPECT_TRUE(found) << w.first.x << " " << w.first.y << " " << w.first.z;
    }
  }
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, TessellationKeepsItsChordAndTurnLimits) {
  const QkAxis2Placement f = Tilted();
  QkEllipse circle(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), QkExtent1d(0, 2 * kPi), 2.0, 2.0, 3);
  const QkExtent1d range = circle.GetNaturalInterval();
  QkTA<QkVector3d> points;
  QkTA<double> parameters;
  ASSERT_EQ(circle.Tessellate(range, 1e-3, 20.0, 0, &parameters, points), 1000);
  ASSERT_GE(points.GetSize(), 3u);
  ASSERT_EQ(parameters.GetSize(), points.GetSize());
  EXPECT_EQ(parameters[0], range.GetMin());
  EXPECT_EQ(parameters[parameters.GetSize() - 1], range.GetMax());
  for (uint32_t i = 0; i + 1 < points.GetSize(); ++i) {
    // Sagitta of a chord of a circle of radius 2.
    const double c = points[i].DistanceBetween(points[i + 1]);
    EXPECT_LE(2.0 - std::sqrt(4.0 - 0.25 * c * c), 1e-3);
    if (i + 2 < points.GetSize()) {
      const QkVector3d a = points[i + 1] - points[i], b = points[i + 2] - points[i + 1];
      EXPECT_LE(std::atan2((a * b).Length(), a.Dot(b)), 20.0 * kPi / 180.0 + 1e-12);
    }
  }
  // A straight line with no chord limit: its two ends.
  QkBSplineCurve* line = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(1, 2, 3), line, 0), 1000);
  Owned<QkCurve> owned(line);
  ASSERT_EQ(line->Tessellate(line->GetNaturalInterval(), 0.0, 10.0, 0, nullptr, points), 1000);
  EXPECT_EQ(points.GetSize(), 2u);
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, PlaneCrossingsOfAHelixAreFoundEveryOne) {
  const QkAxis2Placement f = Tilted();
  Helix helix(f, 2.0, 0.0, 2.0, 1.0);
  // Planes normal . X + constant = 0 through the axis: each turn crosses twice; across it: once.
  const QkVector3d x = f.GetXAxis(), z = f.GetZAxis();
  const struct {
    const char* name;
    QkVector3d normal;
    double constant;
    size_t crossings;
  } planes[] = {
      {"through the axis", f.GetYAxis(), -f.GetYAxis().Dot(f.GetOrigin()), 5},
      {"across the axis", z, -(z.Dot(f.GetOrigin()) + 0.7), 1},
      {"beside the helix", x, -(x.Dot(f.GetOrigin()) + 5.0), 0},
  };
  for (const auto& p : planes) {
    SCOPED_TRACE(p.name);
    QkSolutionArray solutions;
    ASSERT_EQ(helix.GlobalPropertyAnalysis(helix.GetNaturalInterval(), 16, p.constant, p.normal,
                                           1e-9, solutions), 1000);
    EXPECT_EQ(solutions.GetSize(), p.crossings);
    for (uint32_t i = 0; i < solutions.GetSize(); ++i) {
      QkVector3d q;
      helix.EvaluatePoint(solutions.GetDataArray()[i].m_ends[0][0], q);
      EXPECT_NEAR(p.normal.Dot(q) + p.constant, 0.0, 1e-9);
    }
  }
  ExpectNoTrace();
}

TEST_F(QkGeometrySearchTest, CurveIntersectionsFindCrossingsOverlapsAndTouches) {
  auto segment = [&](QkVector3d a, QkVector3d b) {
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, a, b, c, 0), 1000);
    return Owned<QkCurve>(c);
  };
  Owned<QkCurve> a = segment(QkVector3d(0, 0, 0), QkVector3d(4, 0, 0));
  Owned<QkCurve> crossing = segment(QkVector3d(1, -1, 0), QkVector3d(1, 3, 0));
  Owned<QkCurve> along = segment(QkVector3d(2, 0, 0), QkVector3d(6, 0, 0));
  Owned<QkCurve> skew = segment(QkVector3d(1, -1, 1), QkVector3d(1, 3, 1));
  QkEllipse circle(QkVector3d(2, 1, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkExtent1d(0, 2 * kPi), 1.0, 1.0, 3);
  const struct {
    const char* name;
    const QkCurve* other;
    std::vector<int> kinds;
  } cases[] = {{"crossing lines", crossing.get(), {1}},
               {"overlapping collinear lines", along.get(), {3}},
               {"a circle and its tangent", &circle, {1}},
               {"skew lines", skew.get(), {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkSolutionArray solutions;
    ASSERT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *c.other, c.other->GetNaturalInterval(),
                                      1e-7, solutions), 1000);
    ASSERT_EQ(solutions.GetSize(), c.kinds.size());
    for (uint32_t i = 0; i < solutions.GetSize(); ++i)
      EXPECT_EQ(solutions.GetDataArray()[i].m_kind, c.kinds[i]);
  }
  // Crossing lines: A's parameter in value 0, B's in value 1.
  QkSolutionArray solutions;
  ASSERT_EQ(a->GlobalCurveIntersect(a->GetNaturalInterval(), *crossing, crossing->GetNaturalInterval(),
                                    1e-7, solutions), 1000);
  ASSERT_EQ(solutions.GetSize(), 1u);
  EXPECT_NEAR(solutions.GetDataArray()[0].m_ends[0][0], 0.25, 1e-12);
  EXPECT_NEAR(solutions.GetDataArray()[0].m_ends[0][1], 0.25, 1e-12);
  // A UV figure-eight meets itself once.
  class Eight : public QkUserDefinedCurve {
   public:
    Eight() : QkUserDefinedCurve(2, 1e-10, 0.0, QkExtent1d(0.0, 2 * kPi)) {}
    int32_t EvaluatePoint(double t, QkVector3d& p) const override {
      p = QkVector3d(std::sin(t), std::sin(t) * std::cos(t), 0.0);
      return 1000;
    }
  } eight;
  ASSERT_EQ(eight.GlobalCurveSelfIntersect(eight.GetNaturalInterval(), 1e-7, solutions), 1000);
  ASSERT_EQ(solutions.GetSize(), 1u);
  const QkSolutionEnd& e = solutions.GetDataArray()[0].m_ends[0];
  // At the origin, reached at 0 (and 2 pi) and at pi: one pair half a period apart.
  EXPECT_NEAR(std::fabs(e[1] - e[0]), kPi, 1e-6);
  EXPECT_NEAR(e[2], 0.0, 1e-7);
  EXPECT_NEAR(e[3], 0.0, 1e-7);
  ExpectNoTrace();
}

namespace {

// A surface answering through another and counting its evaluations.
class CountedSurface : public QkSurface {
 public:
  explicit CountedSurface(const QkSurface& inner) : m_inner(inner) {}
  QkExtent2d GetNaturalUVDomain() const override { return m_inner.GetNaturalUVDomain(); }
  int32_t GetKnots(QkSurfParamType direction, QkTA<double>& knots,
                   QkTA<uint32_t>* multiplicities) const override {
    return m_inner.GetKnots(direction, knots, multiplicities);
  }
  int32_t EvaluatePoint(const QkVector2d& uv, QkVector3d& p) const override {
    ++evaluations;
    return m_inner.EvaluatePoint(uv, p);
  }
  int32_t Evaluate(const QkVector2d& uv, uint32_t nu, uint32_t nv, int uSide, int vSide,
                   int noMixed, QkVector3d* values) const override {
    ++evaluations;
    return m_inner.Evaluate(uv, nu, nv, uSide, vSide, noMixed, values);
  }
  mutable long evaluations = 0;

 private:
  const QkSurface& m_inner;
};

}  // namespace

// A foot polished from a pole row of a sphere of r 3, for points on the axis through it (2
// inside the pole, at the centre, on the opposite pole): the distance stands still there, and
// the polish leaves the foot on the row at once. Along the row the derivative is rounding only,
// so a step along it spanned the row's whole width and moved the point not at all: the foot
// bounced from end to end until the step limit (801 evaluations).
TEST_F(QkGeometrySearchTest, APolishFromAPoleRowStopsWhereThePointNoLongerMoves) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  for (bool plain : {false, true}) {
    Owned<QkSurface> sphere = MakeCase(cases[1], context, plain);
    const CountedSurface counted(*sphere);
    const QkExtent2d d = sphere->GetNaturalUVDomain();
    for (double pole : {0.0, 1.0})
      for (double along : {0.0, 0.3, 1.0})
        for (double off : {-2.0, -3.0, -6.0}) {
          SCOPED_TRACE(::testing::Message() << (plain ? "plain B-spline, " : "") << "pole " << pole
                                            << ", along " << along << ", off " << off);
          const QkVector2d start = d.Evaluate(along, pole);
          const QkVector3d p = Off(*sphere, start, off);
          qks::Foot f;
          f.u = start.x;
          f.v = start.y;
          counted.evaluations = 0;
          qks::PolishOnSurface(counted, d, p, f);
          EXPECT_LE(counted.evaluations, 8);
          EXPECT_EQ(f.v, start.y);
          EXPECT_NEAR(f.d, -off, 1e-12);
        }
  }
}

// Feet of points a little off a free-form B-spline surface far from the origin (an elliptic
// cylinder of size 0.05 about 2,500 from it), polished from a start a little beside them, as a
// curve's drop polishes each foot from the one its neighbours give: inside the surface, and on
// its bounding row for points beyond it. There the distances carry rounding of the coordinates'
// size, more than the decrease the last Newton step brings; a polish that trusted the distance
// alone could stop where it started, up to 1e-8 beside the foot.
TEST_F(QkGeometrySearchTest, APolishFarFromTheOriginReachesTheFootBelowTheDistancesRounding) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  Owned<QkSurface> s = MakeCase(cases[0], context, true);
  surface* rec = static_cast<QkBSplineSurface*>(s.get())->GetGwNurbPointer();
  for (int32_t i = 0; i <= rec->n; ++i)
    for (int32_t j = 0; j <= rec->m; ++j) {
      cpoint& q = rec->P[i][j];
      q = cpoint{1001.0 + 0.015 * q.x, -2002.0 + 0.01 * q.y + 0.004 * q.x, 1503.0 + 0.02 * q.z, q.w};
    }
  const QkExtent2d d = s->GetNaturalUVDomain();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (bool beyond : {false, true}) {
    SCOPED_TRACE(beyond ? "beyond the bounding row" : "inside");
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
      const QkVector2d uv = d.Evaluate(0.1 + 0.8 * unit(random), beyond ? 0.0 : 0.1 + 0.8 * unit(random));
      QkVector3d foot, p;
      ASSERT_EQ(s->EvaluatePoint(uv, foot), 1000);
      if (beyond) {
        // Off the row along the surface's own direction across it, and off the surface.
        QkVector3d D[3];
        ASSERT_EQ(s->Evaluate(uv, 1, 1, 1, 1, 1, D), 1000);
        const QkVector3d across = D[1] - D[2] * (D[1].Dot(D[2]) / D[2].Dot(D[2]));
        p = Off(*s, uv, (2.0 * unit(random) - 1.0) * 2.5e-6) - across * (2e-6 / across.Length());
      } else {
        p = Off(*s, uv, (2.0 * unit(random) - 1.0) * 2.5e-6);
      }
      qks::Foot f;
      f.u = uv.x + (2.0 * unit(random) - 1.0) * 4e-7 * d.GetSize().x;
      f.v = beyond ? uv.y : uv.y + (2.0 * unit(random) - 1.0) * 4e-7 * d.GetSize().y;
      qks::PolishOnSurface(*s, d, p, f);
      worst = std::fmax(worst, f.point.DistanceBetween(foot));
    }
    EXPECT_LE(worst, 1e-11);
  }
  ExpectNoTrace();
}

// A foot polished onto the seam of the cone of half-angle 30, from beside it, for points 1 and
// 6 outside: at the foot the steps are rounding that goes to and fro across the seam between two
// parameter values, which ran on to the step limit (801 evaluations); the polish ends at the
// foot instead.
TEST_F(QkGeometrySearchTest, APolishEndsWhereRoundingGoesToAndFro) {
  const std::vector<SurfaceCase> cases = SurfaceCases();
  const struct {
    double off, fromU, fromV;
  } starts[] = {{1.0, 0.01, 0.0}, {1.0, 0.0, 0.01}, {1.0, -0.02, 0.01}, {6.0, 0.01, 0.0}};
  for (bool plain : {false, true}) {
    Owned<QkSurface> cone = MakeCase(cases[3], context, plain);
    const CountedSurface counted(*cone);
    const QkExtent2d d = cone->GetNaturalUVDomain();
    const QkVector2d foot = d.Evaluate(0.0, 0.1);  // on the seam
    for (const auto& s : starts) {
      SCOPED_TRACE(::testing::Message() << (plain ? "plain B-spline, " : "") << "off " << s.off
                                        << ", from " << s.fromU << " " << s.fromV);
      const QkVector3d p = Off(*cone, foot, s.off);
      qks::Foot f;
      f.u = d.Evaluate(std::clamp(s.fromU, 0.0, 1.0), 0.1).x;
      f.v = d.Evaluate(0.0, 0.1 + s.fromV).y;
      counted.evaluations = 0;
      qks::PolishOnSurface(counted, d, p, f);
      EXPECT_LE(counted.evaluations, 64);
      // On the seam: either copy.
      EXPECT_LE(std::fmin(f.u - d.GetMin().x, d.GetMax().x - f.u), 1e-12 * d.GetSize().x);
      EXPECT_NEAR(f.v, foot.y, 1e-12 * d.GetSize().y);
      EXPECT_NEAR(f.d, s.off, 1e-12);
    }
  }
}

// ---- Spindle tori ----------------------------------------------------------------------------

namespace {

// A sheet of the spindle torus of radii R < r about the z axis as the import makes it (the
// generator arc turned by the NURBS library): the outer one (an apple) the arc of the tube's
// circle about (R, 0) between the two points on the axis through its outside, the inner one (a
// lemon) the rest of that circle, which turned lies on the axis's other side.
QkSurface* SpindleSheet(const QkContext& context, double R, double r, bool outer) {
  QkAxis2Placement plain;
  plain.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
  const double a = std::acos(-R / r) * 180.0 / kPi;
  return TurnedArc(context, plain, R, r, outer ? 360 - a : a, outer ? 360 + a : 360 - a, 360);
}

// The distance of p from the sheet in closed form: in p's half plane through the axis the sheet
// is an arc of the tube's circle about (R, 0) (the apple) or (-R, 0) (the lemon), with the two
// points on the axis (0, +-c) for its ends; the nearest point is the arc's along the ray from
// the circle's centre through p when that ray meets the arc, else the nearer end.
double SheetDistance(double R, double r, bool outer, const QkVector3d& p) {
  const double rho = std::hypot(p.x, p.y), h = p.z, c = std::sqrt(r * r - R * R);
  const double centre = outer ? R : -R;
  const double angle = std::atan2(h, rho - centre);
  const double reach = outer ? std::acos(-R / r) : std::acos(R / r);
  const double ends = std::fmin(std::hypot(rho, h - c), std::hypot(rho, h + c));
  if (std::fabs(angle) > reach) return ends;
  return std::fmin(std::fabs(std::hypot(rho - centre, h) - r), ends);
}

}  // namespace

// Point solves on both sheets of spindle tori (the knuckle's radii 9.02 and 20, and those of a
// file written from a DXF, 617.36 and 4036.91, whose tube is six times the major radius): points
// on each sheet, off it on either side, about the points on the axis, in the apple's dimples
// (above and below those points, where the apple folds in to them), on the axis, across the seam
// and far away. Every solve's distance is the closed form's to a billionth of the torus's size.
TEST_F(QkGeometrySearchTest, PointSolvesOnSpindleToriReachTheClosedFormFeet) {
  const struct {
    double R, r;
  } tori[] = {{9.02, 20.0}, {617.3635277726542, 4036.9108949266224}};
  std::mt19937 random(17);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (const auto& t : tori)
    for (bool outer : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (outer ? "apple" : "lemon") << " of " << t.R << ", "
                                        << t.r);
      Owned<QkSurface> s(SpindleSheet(context, t.R, t.r, outer));
      const QkExtent2d d = s->GetNaturalUVDomain();
      const double size = t.R + t.r, c = std::sqrt(t.r * t.r - t.R * t.R);
      std::vector<QkVector3d> points;
      // Off the sheet along its normal, in and out, at shares of the tube's radius.
      for (int i = 0; i < 60; ++i) {
        const QkVector2d uv = d.Evaluate(unit(random), 0.02 + 0.96 * unit(random));
        points.push_back(Off(*s, uv, t.r * (i % 3 == 0 ? 0.0 : (i % 3 == 1 ? 1e-4 : -0.3)) *
                                         (i % 2 ? 1.0 : -1.0)));
      }
      // Near the points on the axis, in the dimples, on the axis, across the seam (angle 0),
      // and far.
      for (double h : {c * (1 - 1e-6), c * (1 + 1e-3), 0.5 * (c + t.r), t.r * 0.999, 0.0, -c * 0.7})
        for (double rho : {0.0, 1e-3 * t.R, 0.5 * t.R, t.R, 2.0 * t.R})
          for (double angle : {0.0, 1e-9, 2.0, kPi - 1e-7})
            points.push_back(QkVector3d(rho * std::cos(angle), -rho * std::sin(angle), h));
      points.push_back(QkVector3d(3 * size, 2 * size, -size));
      // The DXF file's vertex, on the apple about its upper dimple.
      if (t.R > 100) points.push_back(QkVector3d(893.7005489386961, 0.0, 4027.44229641738));
      double worst = 0.0;
      for (const QkVector3d& p : points) {
        const std::vector<Hit> hits = Solve(*s, d, p, 0);
        ASSERT_EQ(hits.size(), 1u) << p.x << " " << p.y << " " << p.z;
        const double want = SheetDistance(t.R, t.r, outer, p);
        EXPECT_NEAR(hits[0].d, want, 1e-9 * size) << p.x << " " << p.y << " " << p.z;
        worst = std::fmax(worst, std::fabs(hits[0].d - want));
      }
      EXPECT_LE(worst, 1e-9 * size);
    }
  ExpectNoTrace();
}

// Feet polished from the pole rows of a spindle torus's sheets (the points on its axis, where a
// search's corner seeds lie) for points off the axis, as a drop's searches polish every seed: the
// row's gradient along the row is rounding only, so that a step along it moves the point by
// rounding alone and ends the polish there (or it leaves the row for a foot nearby). Such a step
// came back to the row's point only to rounding, not to the digit, and the foot walked up and
// down the row to the step limit (801 evaluations; the drop of an edge of a spindle torus's face
// 5e-4 off it ran 470,000 such polishes).
TEST_F(QkGeometrySearchTest, APolishFromTheRowOfASpindleTorussAxisPointStops) {
  for (bool outer : {true, false}) {
    Owned<QkSurface> s(SpindleSheet(context, 9.02, 20.0, outer));
    const CountedSurface counted(*s);
    const QkExtent2d d = s->GetNaturalUVDomain();
    for (double row : {0.0, 1.0})
      for (double along : {0.0, 0.45, 0.9}) {
        SCOPED_TRACE(::testing::Message() << (outer ? "apple" : "lemon") << ", row " << row
                                          << ", along " << along);
        const QkVector2d start = d.Evaluate(row, along);
        QkVector3d pole;
        ASSERT_EQ(s->EvaluatePoint(start, pole), 1000);
        // A point of such an edge, off the axis.
        for (const QkVector3d& p : {QkVector3d(7.49, 0.0, -2.2), QkVector3d(-7.49, 1.0, 2.2)}) {
          qks::Foot f;
          f.u = start.x;
          f.v = start.y;
          counted.evaluations = 0;
          qks::PolishOnSurface(counted, d, p, f);
          EXPECT_LE(counted.evaluations, 200) << p.x << " " << p.y << " " << p.z;
          EXPECT_LE(f.d, p.DistanceBetween(pole) * (1 + 1e-12)) << p.x << " " << p.y << " " << p.z;
        }
      }
  }
  ExpectNoTrace();
}
