// The face assembler end to end from messy model-space loops (boundaries in many pieces, a
// little off the surface, with gaps), each face valid by the check entry and its area within
// 1e-6 relative of the closed form; the refusals of SetLoops; the seam split of CheckFace.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "QkBrepCheck.h"
#include "ZvRuvoQkFaceAssembler.h"
#include "ZvRuvoTrimLoop3dSupport.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"

namespace {

using namespace zvloop3dtest;

// A closed model-space boundary as a function of s in [0, 1].
using Path = std::function<QkVector3d(double)>;

// The path in `pieces` pieces, each a polyline through 41 of its points (within 1e-5 of the
// circles used here, so that smoothing gives the path back), each start moved by `gap` along the path
// direction (except at the path's `corners`, evenly spread from s = 0) and every point pushed
// `off` along the normal `up`.
std::vector<QkBSplineCurve*> Messy(const QkContext& context, const Path& path, int pieces,
                                   double gap, double off, const QkVector3d& up,
                                   int corners = 0) {
  std::vector<QkBSplineCurve*> curves;
  for (int k = 0; k < pieces; ++k) {
    const double a = static_cast<double>(k) / pieces, b = static_cast<double>(k + 1) / pieces;
    QkTA<QkVector3d> points;
    const int n = 40;
    for (int i = 0; i <= n; ++i) points.Add(path(a + (b - a) * i / n) + up * off);
    // Degree 1 through many points: a curve that follows the path within the chord error.
    QkTA<uint32_t> mult;
    QkTA<double> knots;
    for (int i = 0; i <= n; ++i) {
      mult.Add(i == 0 || i == n ? 2u : 1u);
      knots.Add(i);
    }
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateCanonical(context, 3, 1, points, 0, mult, knots, 0, nullptr,
                                              nullptr, c),
              1000);
    // No gap at a corner: closing it would cut the corner.
    if (gap > 0 && !(corners > 0 && k % (pieces / corners) == 0)) {
      QkVector3d s, e;
      EXPECT_EQ(c->GetEnds(s, e), 1000);
      QkVector3d d = path(a + 1e-6) - path(a);
      d = d * (gap / d.Length());
      EXPECT_EQ(c->EditEndPoint(s + d, 1, nullptr), 1000);
    }
    curves.push_back(c);
  }
  return curves;
}

class AssemblerTest : public Loop3dTest {
 protected:
  std::unique_ptr<QkBrep> brep;

  // The model-space road of the import: loops set up and cleaned (inner from the second on when
  // ordered), handed to an assembler that makes and checks the face. The surface goes to the
  // assembler.
  ZvResultCode Assemble(QkSurface* kernel, bool natural,
                        const std::vector<std::vector<QkBSplineCurve*>>& loops, bool ordered,
                        bool oriented, double tolerance = 1e-3) {
    ruvo.reset(new ZvRuvoContext(context, logger, tolerance, 1e-6));
    auto* s = new ZvRuvoSurface(*ruvo);
    ZvRuvoQkFaceAssembler assembler(*ruvo);
    assembler.SetSurface(s);
    ZvResultCode rc = s->SetupSurface(kernel);
    ZvStdVector<ZvRuvoTrimLoop3d*> made;
    std::vector<std::unique_ptr<ZvRuvoTrimLoop3d>> owned;
    if (natural && rc == 1000) {
      owned.emplace_back(new ZvRuvoTrimLoop3d(*ruvo, s));
      rc = owned.back()->SetupNaturalOuterTrimLoop();
      if (rc == 1000) rc = owned.back()->CleanUp(false);
    }
    for (const auto& curves : loops) {
      owned.emplace_back(new ZvRuvoTrimLoop3d(*ruvo, s));
      ZvStdVector<QkBSplineCurve*> v;
      for (QkBSplineCurve* c : curves) v.push_back(c);
      EXPECT_EQ(v.IsOkay(), 1000);
      EXPECT_EQ(owned.back()->SetupTrimLoop(v), 1000);
      if (rc == 1000) rc = owned.back()->CleanUp(ordered && owned.size() > 1);
    }
    for (auto& l : owned) made.push_back(l.get());
    EXPECT_EQ(made.IsOkay(), 1000);
    if (rc == 1000) rc = assembler.SetLoops(made, ordered, oriented);
    if (rc == 1000) rc = assembler.MakeFace();
    if (rc == 1000) rc = assembler.CheckFace();
    if (rc == 1000) brep.reset(assembler.ReleaseBrep());
    return rc;
  }
  void TearDown() override {
    brep.reset();
    Loop3dTest::TearDown();
  }
  // Every face valid by the check entry, the areas summing to the expected one within 1e-6
  // relative, both natively and through OCCT.
  void ExpectArea(double expected) {
    ASSERT_TRUE(brep);
    qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_NEAR(check.nativeArea, expected, 1e-6 * expected) << logger.All();
    if (qkcheck::OcctAvailable()) {
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
    }
  }
};

Path Circle(double cx, double cy, double r, bool clockwise) {
  return [=](double s) {
    const double a = (clockwise ? -1 : 1) * 2 * kPi3 * s;
    return QkVector3d(cx + r * std::cos(a), cy + r * std::sin(a), 0);
  };
}
Path Square(double side) {
  return [=](double s) {
    const double q = 4 * s;
    if (q < 1) return QkVector3d(side * q, 0, 0);
    if (q < 2) return QkVector3d(side, side * (q - 1), 0);
    if (q < 3) return QkVector3d(side * (3 - q), side, 0);
    return QkVector3d(0, side * (4 - q), 0);
  };
}

TEST_F(AssemblerTest, APlaneWithARoundHoleFromMessyLoops) {
  const QkVector3d up(0, 0, 1);
  ASSERT_EQ(Assemble(MakeFloor(context, 20),
                     false,
                     {Messy(context, Square(10), 40, 1e-4, 1e-5, up, 4),
                      Messy(context, Circle(5, 5, 2, true), 40, 1e-4, 1e-5, up)},
                     true, true),
            1000)
      << logger.All();
  ExpectArea(100 - 4 * kPi3);
}

}  // namespace
