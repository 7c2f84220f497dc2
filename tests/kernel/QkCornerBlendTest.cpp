// Corner filling: a corner bounded by arcs of great circles of a unit sphere, each arc the
// tangency curve of a cylinder of radius 1 about the sphere's centre (so the sphere's cap is
// the exact filling). The box corner with its three edges rounded gives one patch near the
// sphere's octant, a five-sided corner five patches; every side lies on a patch within T and
// the patch is tangent to the side's cylinder within 2 degrees; sides that do not close give
// 1001 and no patch.
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "QkOcctGeometry.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkCurve.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"

namespace {

constexpr double kT = 1e-5;
constexpr double kTwoDegrees = 0.03490658503988659;

QkVector3d Unit(QkVector3d v) {
  v.Unitize();
  return v;
}

class QkCornerBlendTest : public PooledKernelTest {
 protected:
  QkVector3d centre;
  QkTA<QkCurve*> curves;
  QkTA<QkOrTy> orientations;
  QkTA<QkBSplineCurve*> uvCurves;
  QkTA<QkSurface*> supports;
  QkTA<QkBSplineSurface*> patches;

  void TearDown() override {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < uvCurves.GetSize(); ++i) delete uvCurves[i];
    for (uint32_t i = 0; i < supports.GetSize(); ++i) delete supports[i];
    for (uint32_t i = 0; i < patches.GetSize(); ++i) delete patches[i];
    curves.RemoveAll();
    orientations.RemoveAll();
    uvCurves.RemoveAll();
    supports.RemoveAll();
    patches.RemoveAll();
    PooledKernelTest::TearDown();
  }

  // Side i: the arc of the great circle perpendicular to axes[i] from its crossing with the
  // previous circle to its crossing with the next, on the cylinder about axes[i].
  void MakeCorner(const QkVector3d& c, const std::vector<QkVector3d>& axes) {
    centre = c;
    const size_t n = axes.size();
    std::vector<QkVector3d> vertex(n);  // between side i and side i + 1
    for (size_t i = 0; i < n; ++i) vertex[i] = Unit(axes[i] * axes[(i + 1) % n]);
    for (size_t i = 0; i < n; ++i) {
      const QkVector3d a = vertex[(i + n - 1) % n], b = vertex[i];
      const QkVector3d k = Unit(axes[i]);
      const QkVector3d x = -Unit(a + b);
      QkCylinder* cylinder = new (context) QkCylinder(c - k * 0.5, x, k * x, 1.0, 0, 0);
      supports.Add(cylinder);
      // The arc is the cylinder's iso-line through the ends' feet; its UV image the straight
      // between them, over the same interval.
      QkVector2d uv[2];
      for (int e = 0; e < 2; ++e) {
        int found = 0;
        QkVector3d foot;
        double distance = 0;
        ASSERT_EQ(cylinder->ClosestPoint(c + (e ? b : a), found, uv[e], foot, distance), 1000);
        ASSERT_EQ(found, 1);
        ASSERT_LT(distance, 1e-9);
      }
      ASSERT_NEAR(uv[0].y, uv[1].y, 1e-9);
      const bool rising = uv[0].x < uv[1].x;
      const QkExtent1d range(std::fmin(uv[0].x, uv[1].x), std::fmax(uv[0].x, uv[1].x));
      QkBSplineCurve* arc = nullptr;
      ASSERT_EQ(cylinder->CreateIsoParametricCurve(context, QK_V_PARAM, uv[0].y, 1e-9, arc, &range), 1000);
      QkVector3d start;
      ASSERT_EQ(arc->EvaluatePoint(rising ? range.GetMin() : range.GetMax(), start), 1000);
      ASSERT_LT(start.DistanceBetween(c + a), 1e-9);
      QkTA<QkVector3d> points;
      points.Add(QkVector3d(range.GetMin(), uv[0].y, 0));
      points.Add(QkVector3d(range.GetMax(), uv[0].y, 0));
      QkTA<uint32_t> mults;
      mults.Add(2);
      mults.Add(2);
      QkTA<double> knots;
      knots.Add(0.0);
      knots.Add(1.0);
      QkBSplineCurve* uvCurve = nullptr;
      ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 2, 1, points, 0, mults, knots, 0, nullptr,
                                                &range, uvCurve),
                1000);
      curves.Add(arc);
      orientations.Add(rising ? QK_OR_SAME : QK_OR_OPPOSITE);
      uvCurves.Add(uvCurve);
    }
  }

  int32_t Fill() {
    return QkBSplineSurface::CreateCornerBlend(context, curves, orientations, uvCurves, supports,
                                               kT, kTwoDegrees, patches);
  }

  // Every side's 20 points lie within T of a patch whose normal is parallel to the cylinder's.
  void ExpectSidesOnPatchesAndTangent() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) {
      const QkExtent1d range = curves[i]->GetNaturalInterval();
      for (int k = 0; k <= 20; ++k) {
        const double t = range.Evaluate(k / 20.0);
        QkVector3d p, uv, n;
        ASSERT_EQ(curves[i]->EvaluatePoint(t, p), 1000);
        ASSERT_EQ(uvCurves[i]->EvaluatePoint(t, uv), 1000);
        ASSERT_EQ(supports[i]->EvaluateNormal(QkVector2d(uv.x, uv.y), 0, 0, n), 1000);
        double best = 1e300, turn = 0;
        for (uint32_t j = 0; j < patches.GetSize(); ++j) {
          int found = 0;
          QkVector2d at;
          QkVector3d foot, normal;
          double distance = 0;
          ASSERT_EQ(patches[j]->ClosestPoint(p, found, at, foot, distance), 1000);
          if (!found || distance >= best) continue;
          ASSERT_EQ(patches[j]->EvaluateNormal(at, 0, 0, normal), 1000);
          best = distance;
          turn = std::acos(std::fmin(1.0, std::fabs(normal.Dot(n))));
        }
        EXPECT_LT(best, kT) << "side " << i << " at " << k;
        EXPECT_LT(turn, kTwoDegrees) << "side " << i << " at " << k;
      }
    }
  }

  // Largest distance of the patches' points from the unit sphere about the centre.
  double OffSphere() const {
    double worst = 0;
    for (uint32_t j = 0; j < patches.GetSize(); ++j) {
      const QkExtent2d d = patches[j]->GetNaturalUVDomain();
      for (int a = 0; a <= 20; ++a)
        for (int b = 0; b <= 20; ++b) {
          QkVector3d p;
          if (patches[j]->EvaluatePoint(d.Evaluate(a / 20.0, b / 20.0), p) != 1000) return 1e300;
          worst = std::fmax(worst, std::fabs(p.DistanceBetween(centre) - 1.0));
        }
    }
    return worst;
  }
};

TEST_F(QkCornerBlendTest, ABoxCornerWithRoundedEdgesGivesOnePatchNearTheSphereOctant) {
  MakeCorner(QkVector3d(-1, -1, -1), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  ASSERT_EQ(Fill(), 1000) << DescribeTrace();
  ASSERT_EQ(patches.GetSize(), 1u);
  ExpectSidesOnPatchesAndTangent();
  EXPECT_LT(OffSphere(), 1e-2);
  // Inside the octant the three edges bound.
  const QkExtent2d d = patches[0]->GetNaturalUVDomain();
  QkVector3d middle;
  ASSERT_EQ(patches[0]->EvaluatePoint(d.Evaluate(0.5, 0.5), middle), 1000);
  EXPECT_GT(middle.x, -1.0);
  EXPECT_GT(middle.y, -1.0);
  EXPECT_GT(middle.z, -1.0);
  ExpectNoTrace();
}

TEST_F(QkCornerBlendTest, AFiveSidedCornerGivesFivePatches) {
  std::vector<QkVector3d> axes;
  for (int i = 0; i < 5; ++i) {
    const double theta = 2 * kPi * i / 5;
    axes.push_back(Unit(QkVector3d(std::cos(theta), std::sin(theta), -0.4)));
  }
  MakeCorner(QkVector3d(2, 3, 4), axes);
  ASSERT_EQ(Fill(), 1000) << DescribeTrace();
  ASSERT_EQ(patches.GetSize(), 5u);
  ExpectSidesOnPatchesAndTangent();
  EXPECT_LT(OffSphere(), 1e-2);
  ExpectNoTrace();
}

TEST_F(QkCornerBlendTest, SidesThatDoNotCloseGive1001AndNoPatch) {
  MakeCorner(QkVector3d(0, 0, 0), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  orientations.SetAt(1, orientations[1] == QK_OR_SAME ? QK_OR_OPPOSITE : QK_OR_SAME);
  EXPECT_EQ(Fill(), 1001);
  EXPECT_EQ(patches.GetSize(), 0u);
  ExpectTrace({{1001, "QkCornerBlend.cpp", "the corner's sides do not close"}});
}

TEST_F(QkCornerBlendTest, WithoutOcctItIsNotAvailable) {
  MakeCorner(QkVector3d(0, 0, 0), {QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)});
  qkgeo::SetAvailableForTests(false);
  const int32_t rc = Fill();
  qkgeo::SetAvailableForTests(true);
  EXPECT_EQ(rc, 1001);
  EXPECT_EQ(patches.GetSize(), 0u);
  ExpectTrace({{1001, "QkCornerBlend.cpp", "not available in this build"}});
}

}  // namespace
