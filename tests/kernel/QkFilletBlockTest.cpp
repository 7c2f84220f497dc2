// End to end: the block [-4, 0] x [-4, 0] x [0, 10] with its edge along z rounded by the spine
// solver (radius 1, radius 1 + z / 10) or chamfered (the linear generator, 1). The fillet surface,
// reversed in v as the variable-radius conversion reverses it, becomes a face over its natural
// domain; the block's six planes become faces trimmed to it from UV loops; the seven one-face
// B-reps are merged and sewn with the import's sequence into one closed solid whose native and
// OCCT volumes meet the closed forms.
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSewSequence.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkPlane.h"
#include "qk/QkSew.h"
#include "qk/QkSurface.h"

namespace {

using kerneltest::SewLikeTheImport;

constexpr double kTolerance = 1e-5;

// r(t) = a + b t over the spine's [0, 1] (z = 10 t).
class LinearLaw : public QkFilletLaw {
 public:
  LinearLaw(double a, double b) : m_a(a), m_b(b) {}
  int32_t Evaluate(double t, const QkExtent1d&, int derivatives, double* out) const override {
    out[0] = m_a + m_b * t;
    if (derivatives > 0) out[1] = m_b;
    if (derivatives > 1) out[2] = 0.0;
    return 1000;
  }

 private:
  double m_a, m_b;
};

// One side of a UV loop: a straight to `to`, or the quarter arc about `centre` to `to`.
struct Side {
  QkVector3d to;
  bool arc = false;
  QkVector3d centre = QkVector3d(0, 0, 0);
};

class QkFilletBlockTest : public PooledKernelTest {
 protected:
  void SetUp() override {
    PooledKernelTest::SetUp();
    if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "the fillet solver and sewing need OCCT";
  }

  QkPlane* Plane(QkVector3d o, QkVector3d x, QkVector3d y) {
    return new (context) QkPlane(o, x, y, QkVector2d(1, 1),
                                 QkExtent2d(QkVector2d(-1, -1), QkVector2d(11, 11)));
  }

  // A one-face B-rep on the plane bounded by the UV loop from `start` along the sides, its
  // vertices at the loop's corners' images.
  QkBrep* PlaneFace(QkPlane* plane, QkVector3d start, const std::vector<Side>& sides) {
    QkBrep* brep = new (context) QkBrep();
    brep->SetTolerance(kTolerance);
    QkTA<uint32_t> sizes;
    sizes.Add(static_cast<uint32_t>(sides.size()));
    QkTA<QkBSplineCurve*> uv;
    QkTA<QkOrTy> orientations;
    QkTA<QkVector3d> points;
    QkVector3d from = start;
    for (const Side& side : sides) {
      QkBSplineCurve* c = nullptr;
      if (side.arc) {
        // Counter-clockwise about the centre from `from` to `to`.
        const double r = from.DistanceBetween(side.centre);
        const double a0 = std::atan2(from.y - side.centre.y, from.x - side.centre.x) * 180 / kPi;
        double a1 = std::atan2(side.to.y - side.centre.y, side.to.x - side.centre.x) * 180 / kPi;
        if (a1 < a0) a1 += 360;
        QkAxis2Placement p;
        EXPECT_EQ(p.SetCanonical(side.centre, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
        uint32_t count = 0;
        EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, 2, count, p, r, a0, a1, 0, c), 1000);
      } else {
        EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, from, side.to, c, 0), 1000);
      }
      uv.Add(c);
      orientations.Add(QK_OR_SAME);
      QkVector3d p;
      plane->EvaluatePoint(QkVector2d(from.x, from.y), p);
      points.Add(p);
      from = side.to;
    }
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    QkFace* face = nullptr;
    EXPECT_EQ(brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, nullptr, &uv, orientations,
                                       points, plane, QkExtent2d(), QK_OR_SAME, region, shell, face),
              1000)
        << DescribeTrace();
    return brep;
  }

  // The fillet surface of the solver on the block's edge, reversed in v; null on failure.
  QkBSplineSurface* FilletSurface(QkFilletLaw& law, bool chamfer) {
    QkPlane xPlane(QkVector3d(0, -4, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1), QkVector2d(1, 1),
                   QkExtent2d(QkVector2d(0, 0), QkVector2d(4, 10)));
    QkPlane yPlane(QkVector3d(-4, 0, 0), QkVector3d(0, 0, 1), QkVector3d(1, 0, 0), QkVector2d(1, 1),
                   QkExtent2d(QkVector2d(0, 0), QkVector2d(10, 4)));
    QkPeriodicSurface first(xPlane, xPlane.GetNaturalUVDomain());
    QkPeriodicSurface second(yPlane, yPlane.GetNaturalUVDomain());
    QkBSplineCurve* spine = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(0, 0, 10), spine, 0),
              1000);
    QkCircularCrossSectionFSG circular(0, 1e-3, 0, 0);
    QkLinearCrossSectionFSG linear;
    QkVariableRadiusSpineFS* solver = new (context) QkVariableRadiusSpineFS(
        context, 10 * 1e-6, 0.5235987755982988, 0.017453292519943295, &first, &second, -1, -1,
        spine, law, 0);
    solver->SetSurfaceExtensionFactor(0);
    if (chamfer)
      solver->SetFilletSurfaceGenerator(&linear);
    else
      solver->SetFilletSurfaceGenerator(&circular);
    QkBSplineSurface* s = nullptr;
    EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1000) << DescribeTrace();
    if (solver->GetFirstFilletGeom()) s = solver->GetFirstFilletGeom()->GetFilletSurface();
    if (s) {
      EXPECT_EQ(s->Reverse(QK_V_PARAM), 1000);
    }
    delete solver;
    delete spine;
    return s;
  }

  // The block's seven faces, each a one-face B-rep, merged into one. r0 and r1: the fillet's
  // radius at z = 0 and z = 10.
  QkBrep* Block(QkBSplineSurface* fillet, double r0, double r1, bool chamfer) {
    QkBrep* all = new (context) QkBrep();
    all->SetTolerance(kTolerance);
    std::vector<QkBrep*> ones;
    // x = 0 (normal +x): u = y + 4, v = z; y from -4 to -r.
    ones.push_back(PlaneFace(Plane({0, -4, 0}, {0, 1, 0}, {0, 0, 1}), {0, 0, 0},
                             {{{4 - r0, 0, 0}}, {{4 - r1, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}}));
    // y = 0 (normal +y): u = z, v = x + 4; x from -4 to -r.
    ones.push_back(PlaneFace(Plane({-4, 0, 0}, {0, 0, 1}, {1, 0, 0}), {0, 0, 0},
                             {{{10, 0, 0}}, {{10, 4 - r1, 0}}, {{0, 4 - r0, 0}}, {{0, 0, 0}}}));
    // x = -4 (normal -x) and y = -4 (normal -y): whole.
    const std::vector<Side> whole = {{{4, 0, 0}}, {{4, 10, 0}}, {{0, 10, 0}}, {{0, 0, 0}}};
    ones.push_back(PlaneFace(Plane({-4, 0, 0}, {0, -1, 0}, {0, 0, 1}), {0, 0, 0}, whole));
    ones.push_back(PlaneFace(Plane({-4, -4, 0}, {1, 0, 0}, {0, 0, 1}), {0, 0, 0}, whole));
    // Bottom (normal -z: u = y + 4, v = x + 4) and top (normal +z: u = x + 4, v = y + 4): the
    // square less the corner at (4, 4), cut by the fillet's arc or the chamfer's straight.
    for (int top = 0; top < 2; ++top) {
      const double r = top ? r1 : r0;
      Side cut{{4 - r, 4, 0}, !chamfer, {4 - r, 4 - r, 0}};
      const std::vector<Side> sides = {{{4, 0, 0}}, {{4, 4 - r, 0}}, cut, {{0, 4, 0}}, {{0, 0, 0}}};
      QkPlane* plane = top ? Plane({-4, -4, 10}, {1, 0, 0}, {0, 1, 0}) : Plane({-4, -4, 0}, {0, 1, 0}, {1, 0, 0});
      ones.push_back(PlaneFace(plane, {0, 0, 0}, sides));
    }
    QkBrep* round = new (context) QkBrep();
    round->SetTolerance(kTolerance);
    QkFace* face = nullptr;
    EXPECT_EQ(round->CreateFaceFromSurface(fillet, fillet->GetNaturalUVDomain(), face), 1000) << DescribeTrace();
    ones.push_back(round);
    for (QkBrep* one : ones) {
      EXPECT_EQ(all->MergeBrep(one, 0, 0, 0), 1000) << DescribeTrace();
      delete one;
    }
    return all;
  }

};

TEST_F(QkFilletBlockTest, TheRoundedOrChamferedBlockSewsIntoOneClosedSolid) {
  const struct {
    const char* name;
    double a, b;  // the law: r = a + b t
    bool chamfer;
    double volume;
  } cases[] = {
      {"radius 1", 1.0, 0.0, false, 160 - 10 + 2.5 * kPi},
      {"radius 1 + z / 10", 1.0, 1.0, false, 160 - (1 - kPi / 4) * 70 / 3},
      {"chamfer 1", 1.0, 0.0, true, 155},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinearLaw law(c.a, c.b);
    QkBSplineSurface* fillet = FilletSurface(law, c.chamfer);
    ASSERT_NE(fillet, nullptr);
    QkBrep* brep = Block(fillet, c.a, c.a + c.b, c.chamfer);
    ASSERT_EQ(SewLikeTheImport(*brep), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 7u);
    QkTA<QkRegion*> regions;
    brep->GetRegions(regions);
    EXPECT_EQ(regions.GetSize(), 2u);
    EXPECT_EQ(brep->IsManifoldSolid(), 1);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_TRUE(check.solid) << check.problem;
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_EQ(check.occtSolids, 1u);
    EXPECT_EQ(check.edges, 15u);  // 12 of the block, 3 more for the fillet face
    EXPECT_NEAR(check.nativeVolume, c.volume, 1e-6 * c.volume);
    EXPECT_NEAR(check.occtVolume, c.volume, 1e-6 * c.volume);
    delete brep;
    qkos_ClearTrace();
  }
}

}  // namespace
