// Faces built from loops in (u, v) that cross a closed surface's seam: loops that run on across
// it beyond the natural domain are lifted there, and loops whose pieces meet at the seam are cut
// along it; cut at the seam and given their trim curves, the faces measure the patch natively
// and through OCCT, and OCCT finds them valid.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkCurvedFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkGrid.h"
#include "qk/QkSurfOfRevolution.h"

namespace {

class QkFaceBuildSeamTest : public PooledKernelTest {
 protected:
  // The straight segment from a to b in (u, v).
  QkBSplineCurve* Segment(QkVector2d a, QkVector2d b) {
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(a.x, a.y, 0),
                                                QkVector3d(b.x, b.y, 0), c, 0),
              1000);
    return c;
  }

  // The torus of radii 5 and 1 about the z axis over [0, 360] x [0, 360].
  QkSurface* Torus() {
    QkAxis2Placement f;
    f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0));
    return new (context) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                 QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
  }

  using Segments = std::vector<std::pair<QkVector2d, QkVector2d>>;
  using OwnedBrep = std::unique_ptr<QkBrep, void (*)(QkBrep*)>;

  // Each face's trim curves made and its native area measured, in `areas`.
  void TrimAndMeasure(const QkTA<QkFace*>& faces, std::vector<double>& areas) {
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      double r[6];
      ASSERT_EQ(faces[i]->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]),
                1000)
          << DescribeTrace();
      double area = 0;
      ASSERT_EQ(qkcheck::NativeFaceArea(*faces[i], area), 1000) << DescribeTrace();
      areas.push_back(area);
    }
  }

  // A B-rep of tolerance 1e-7 holding one face on `surface` (taken over), bounded by loops of
  // straight UV segments of the given sizes; the face in `face` (null when it was not made).
  OwnedBrep FaceFromSegments(QkSurface* surface, std::vector<uint32_t> loopSizes,
                             const Segments& pieces, QkFace*& face) {
    QkTA<uint32_t> sizes;
    QkTA<QkBSplineCurve*> uv;
    QkTA<QkOrTy> orientations;
    for (uint32_t size : loopSizes) sizes.Add(size);
    for (const auto& p : pieces) {
      uv.Add(Segment(p.first, p.second));
      orientations.Add(QK_OR_SAME);
    }
    OwnedBrep brep(new (context) QkBrep(), [](QkBrep* b) { delete b; });
    brep->SetTolerance(1e-7);
    face = nullptr;
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    QkTA<QkVector3d> none;
    EXPECT_EQ(brep->MakeFaceWithCurves(brep->GetInfiniteRegion(), sizes, nullptr, &uv,
                                       orientations, none, surface, QkExtent2d(), QK_OR_SAME,
                                       region, shell, face),
              1000)
        << DescribeTrace();
    return brep;
  }
};

// The area of the surface over [u0, u1] x [v0, v1] inside its domain: Gauss-Legendre on cells
// between its knots, |Su x Sv| integrated.
double PatchArea(const QkSurface& s, double u0, double u1, double v0, double v1) {
  static const double x[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                              0.9602898564975363};
  static const double w[4] = {0.3626837833783620, 0.3137066238535037, 0.2223810344533745,
                              0.1012285362903763};
  auto cuts = [&](QkSurfParamType d, double from, double to) {
    std::vector<double> at{from};
    QkTA<double> knots;
    s.GetKnots(d, knots, nullptr);
    for (uint32_t i = 0; i < knots.GetSize(); ++i)
      if (knots[i] > at.back() + 1e-12 && knots[i] < to - 1e-12) at.push_back(knots[i]);
    at.push_back(to);
    return at;
  };
  const std::vector<double> us = cuts(QK_U_PARAM, u0, u1), vs = cuts(QK_V_PARAM, v0, v1);
  const int split = 16;
  double sum = 0;
  for (size_t i = 0; i + 1 < us.size(); ++i)
    for (size_t j = 0; j + 1 < vs.size(); ++j)
      for (int ci = 0; ci < split; ++ci)
        for (int cj = 0; cj < split; ++cj) {
          const double hu = (us[i + 1] - us[i]) / split, hv = (vs[j + 1] - vs[j]) / split;
          for (int a = 0; a < 8; ++a)
            for (int b = 0; b < 8; ++b) {
              const double xa = a < 4 ? -x[a] : x[a - 4], xb = b < 4 ? -x[b] : x[b - 4];
              const QkVector2d uv(us[i] + hu * (ci + 0.5 + 0.5 * xa),
                                  vs[j] + hv * (cj + 0.5 + 0.5 * xb));
              QkVector3d d[4];
              if (s.Evaluate(uv, 1, 1, 1, 1, 1, d) != 1000) return std::nan("");
              sum += w[a % 4] * w[b % 4] * (d[1] * d[2]).Length() * hu * hv / 4;
            }
        }
  return sum;
}

// The patch u in [lo, hi], v in [v0, v1], in degrees of the surface's periods (360 the whole
// domain), crossing the seam u = 360, counter-clockwise in (u, v) and running on across the
// seam: its sides along u either cut at the seam, the pieces past it a period beyond the domain,
// or whole, across the seam.
struct Patch {
  const char* what;
  std::function<QkSurface*(const QkContext&)> make;
  double lo, hi, v0, v1;
  bool cutAtSeam;
};

TEST_F(QkFaceBuildSeamTest, LoopsRunningOnAcrossTheSeamAreLiftedAndCutThere) {
  QkAxis2Placement f;
  ASSERT_EQ(f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
  auto cylinder = [&](const QkContext& c) -> QkSurface* {
    return new (c) QkCylinder(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(), 2.0, 0, 0);
  };
  auto torus = [&](const QkContext& c) -> QkSurface* {
    return new (c) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                           QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
  };
  const Patch patches[] = {
      {"cylinder, pieces cut at the seam", cylinder, 330, 390, 0, 360, true},
      {"cylinder, sides across the seam", cylinder, 330, 390, 0, 360, false},
      {"torus, pieces cut at the seam", torus, 300, 400, 60, 120, true},
      {"torus, sides across the seam", torus, 300, 400, 60, 120, false},
  };
  for (const Patch& given : patches) {
    SCOPED_TRACE(given.what);
    // Degrees taken onto the surface's own parameters.
    QkSurface* surface = given.make(context);
    const QkExtent2d domain = surface->GetNaturalUVDomain();
    const double su = domain.GetSize().x / 360, sv = domain.GetSize().y / 360;
    const double lo = domain.GetMin().x + given.lo * su, hi = domain.GetMin().x + given.hi * su;
    const double v0 = domain.GetMin().y + given.v0 * sv, v1 = domain.GetMin().y + given.v1 * sv;
    const double seam = domain.GetMax().x, period = domain.GetSize().x;
    const double expected = PatchArea(*surface, lo, seam, v0, v1) +
                            PatchArea(*surface, domain.GetMin().x, hi - period, v0, v1);
    Segments sides;
    if (given.cutAtSeam) {
      sides = {{{lo, v0}, {seam, v0}}, {{seam, v0}, {hi, v0}}, {{hi, v0}, {hi, v1}},
               {{hi, v1}, {seam, v1}}, {{seam, v1}, {lo, v1}}, {{lo, v1}, {lo, v0}}};
    } else {
      sides = {{{lo, v0}, {hi, v0}}, {{hi, v0}, {hi, v1}}, {{hi, v1}, {lo, v1}}, {{lo, v1}, {lo, v0}}};
    }
    QkFace* face = nullptr;
    OwnedBrep kept =
        FaceFromSegments(surface, {static_cast<uint32_t>(sides.size())}, sides, face);
    QkBrep* brep = kept.get();
    ASSERT_NE(face, nullptr);
    // The given UV curves installed; every edge's curve on the surface where its UV curve is.
    QkTA<QkLoopuse*> loops;
    face->GetUpwardLoopuses(loops);
    ASSERT_EQ(loops.GetSize(), 1u);
    QkTA<QkEdgeuse*> uses;
    loops[0]->GetEdgeuses(uses);
    ASSERT_EQ(uses.GetSize(), sides.size());
    for (uint32_t i = 0; i < uses.GetSize(); ++i) {
      const QkBSplineCurve* c = uses[i]->GetUVTrimCurve();
      ASSERT_NE(c, nullptr);
      const QkExtent1d range = c->GetNaturalInterval();
      QkVector3d start, middle;
      ASSERT_EQ(c->EvaluatePoint(range.GetMin(), start), 1000);
      EXPECT_NEAR(start.x, sides[i].first.x, 1e-12) << "use " << i;
      ASSERT_EQ(c->EvaluatePoint(0.5 * (range.GetMin() + range.GetMax()), middle), 1000);
      const QkEdge* edge = uses[i]->GetEdge();
      QkVector3d onSurface;
      const double u = middle.x > seam ? middle.x - period : middle.x;
      ASSERT_EQ(surface->EvaluatePoint(QkVector2d(u, middle.y), onSurface), 1000);
      QkVector3d foot;
      ASSERT_EQ(edge->GetCurve()->EvaluatePoint(0.5 * (edge->GetInterval().GetMin() +
                                                        edge->GetInterval().GetMax()),
                                                 foot),
                1000);
      EXPECT_LE((foot - onSurface).Length(), 1e-6) << "use " << i;
    }
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    // Cut at the seam, with trim curves: two faces measuring the patch.
    QkTA<QkFace*> split;
    ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, brep, split, 0), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 2u);
    double total = 0;
    for (uint32_t i = 0; i < faces.GetSize(); ++i) {
      double rr[6];
      ASSERT_EQ(faces[i]->CreateTrimCurves(1, nullptr, nullptr, rr[0], rr[1], rr[2], rr[3], rr[4],
                                           rr[5]),
                1000)
          << DescribeTrace();
      double area = 0;
      ASSERT_EQ(qkcheck::NativeFaceArea(*faces[i], area), 1000) << DescribeTrace();
      total += area;
    }
    EXPECT_NEAR(total, expected, 1e-6 * expected);
    if (qkcheck::OcctAvailable()) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
    }
    qkos_ClearTrace();
  }
}

// A band round a torus between two of its circles, each circle in two pieces that meet at the
// seam and half way round (as circles dropped onto it come when they start away from the seam):
// the cut that opens the band runs along the seam, so the trim curves of its two sides lie a
// period apart inside the domain, and the band measures its area natively and through OCCT.
TEST_F(QkFaceBuildSeamTest, ABandWhoseCirclesPassTheSeamAtVerticesIsCutAlongTheSeam) {
  QkSurface* surface = Torus();
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double P = d.GetSize().x, lo = d.GetMin().x;
  const double v0 = d.GetMin().y + 0.25 * d.GetSize().y, v1 = d.GetMin().y + 0.5 * d.GetSize().y;
  const double expected = PatchArea(*surface, lo, lo + P, v0, v1);
  const double half = lo + 0.5 * P;
  // The lower circle along +u, the upper along -u: the band lies between them.
  const Segments pieces = {
      {{half, v0}, {lo + P, v0}}, {{lo, v0}, {half, v0}},
      {{half, v1}, {lo, v1}},     {{lo + P, v1}, {half, v1}},
  };
  QkFace* face = nullptr;
  OwnedBrep kept = FaceFromSegments(surface, {2, 2}, pieces, face);
  QkBrep& brep = *kept;
  ASSERT_NE(face, nullptr);
  QkTA<QkFace*> split;
  ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, &brep, split, 0), 1000) << DescribeTrace();
  // One face, its two circles joined by a cut used on both sides, on the seam.
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 1u);
  double r[6];
  ASSERT_EQ(face->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1000)
      << DescribeTrace();
  QkTA<QkEdge*> edges;
  brep.GetEdges(edges);
  uint32_t cuts = 0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    if (edges[i]->GetNumberFaceOccurances(face) != 2) continue;
    ++cuts;
    EXPECT_EQ(edges[i]->IsSeam(surface, 0), 1);
  }
  EXPECT_EQ(cuts, 1u);
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  double area = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
  EXPECT_NEAR(area, expected, 1e-6 * expected);
  if (qkcheck::OcctAvailable()) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
  }
  qkos_ClearTrace();
}

// The same band with both circles along +u: loops that turn the same way about the face, as a
// file whose coedges run against their face's sense gives them (hostile, or a face of the wrong
// sense). Cut open at the seam, two cycles walk the seam's one stretch the same way; linked, one
// use would sit in two loops and neither would close (a walk round either would run on for
// ever, growing). The cut answers 1001 with its reason and leaves the B-rep as it was.
TEST_F(QkFaceBuildSeamTest, ABandWhoseCirclesTurnTheSameWayIsRefusedWithItsReason) {
  QkSurface* surface = Torus();
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double P = d.GetSize().x, lo = d.GetMin().x;
  const double v0 = d.GetMin().y + 0.25 * d.GetSize().y, v1 = d.GetMin().y + 0.5 * d.GetSize().y;
  const double half = lo + 0.5 * P;
  const Segments pieces = {
      {{half, v0}, {lo + P, v0}}, {{lo, v0}, {half, v0}},
      {{half, v1}, {lo + P, v1}}, {{lo, v1}, {half, v1}},
  };
  QkFace* face = nullptr;
  OwnedBrep kept = FaceFromSegments(surface, {2, 2}, pieces, face);
  QkBrep& brep = *kept;
  ASSERT_NE(face, nullptr);
  QkTA<QkEdge*> edgesBefore;
  brep.GetEdges(edgesBefore);
  qkos_ClearTrace();
  QkTA<QkFace*> split;
  EXPECT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, &brep, split, 0), 1001);
  const std::vector<QkosTraceEntry> trace = qkos_GetTrace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front().text, "the loops of a face cut open at its seams run against each other");
  qkos_ClearTrace();
  QkTA<QkFace*> faces;
  QkTA<QkEdge*> edges;
  brep.GetFaces(faces);
  brep.GetEdges(edges);
  EXPECT_EQ(faces.GetSize(), 1u);
  EXPECT_EQ(edges.GetSize(), edgesBefore.GetSize());
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  qkos_ClearTrace();
}

// An octant of a sphere from the equator to a pole, its side along the seam dropped onto the far
// side of the domain (a curve along the seam drops onto either alike): the builder takes it over
// to the side its neighbour meets it on (at the pole the neighbours say nothing), so the loop
// bounds the octant, not the rest of the sphere, natively and through OCCT.
TEST_F(QkFaceBuildSeamTest, APieceAlongTheSeamTakesTheSideItsNeighbourMeetsItOn) {
  QkAxis2Placement f;
  ASSERT_EQ(f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
  QkSurface* surface =
      new (context) QkSphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0);
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double u0 = d.GetMin().x, P = d.GetSize().x, vm = d.GetMin().y + 0.5 * d.GetSize().y;
  const double top = d.GetMax().y;
  QkSurfParamType collapsed = QK_U_PARAM;
  ASSERT_TRUE(surface->IsSingularity(QkVector2d(u0 + 0.1 * P, top), collapsed));
  const double expected = PatchArea(*surface, u0, u0 + 0.25 * P, vm, top);
  const Segments pieces = {
      {{u0, vm}, {u0 + 0.25 * P, vm}},
      {{u0 + 0.25 * P, vm}, {u0 + 0.25 * P, top}},
      {{u0 + P, top}, {u0 + P, vm}},  // along the seam, on the far side
  };
  QkFace* face = nullptr;
  OwnedBrep kept = FaceFromSegments(surface, {3}, pieces, face);
  QkBrep& brep = *kept;
  ASSERT_NE(face, nullptr);
  QkTA<QkLoopuse*> loops;
  face->GetUpwardLoopuses(loops);
  ASSERT_EQ(loops.GetSize(), 1u);
  QkTA<QkEdgeuse*> uses;
  loops[0]->GetEdgeuses(uses);
  ASSERT_EQ(uses.GetSize(), 3u);
  QkVector3d start;
  const QkBSplineCurve* seam = uses[2]->GetUVTrimCurve();
  ASSERT_NE(seam, nullptr);
  ASSERT_EQ(seam->EvaluatePoint(seam->GetNaturalInterval().GetMin(), start), 1000);
  EXPECT_NEAR(start.x, u0, 1e-9 * P);
  QkTA<QkFace*> split;
  ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, &brep, split, 0), 1000) << DescribeTrace();
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  ASSERT_EQ(faces.GetSize(), 1u);
  double r[6];
  ASSERT_EQ(face->CreateTrimCurves(1, nullptr, nullptr, r[0], r[1], r[2], r[3], r[4], r[5]), 1000)
      << DescribeTrace();
  double area = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
  EXPECT_NEAR(area, expected, 1e-6 * expected);
  if (qkcheck::OcctAvailable()) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
  }
  qkos_ClearTrace();
}

// The band again with a hole across the seam between its circles, the hole's sides along u cut
// at the seam as well: the band's cut along the seam stops at the hole (which takes that
// stretch), so the face is cut on both sides of it, and measures the band less the hole.
TEST_F(QkFaceBuildSeamTest, ABandsCutAlongTheSeamStopsAtAHoleAcrossIt) {
  QkAxis2Placement f;
  ASSERT_EQ(f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
  QkSurface* surface = new (context) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                             QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)),
                                             5.0, 1.0, 0);
  const QkExtent2d d = surface->GetNaturalUVDomain();
  const double P = d.GetSize().x, lo = d.GetMin().x, hi = lo + P, V = d.GetSize().y;
  const double v0 = d.GetMin().y + 0.25 * V, v1 = d.GetMin().y + 0.5 * V;
  const double a = v0 + 0.3 * (v1 - v0), b = v0 + 0.6 * (v1 - v0), w = 0.05 * P;
  const double expected = PatchArea(*surface, lo, hi, v0, v1) - PatchArea(*surface, hi - w, hi, a, b) -
                          PatchArea(*surface, lo, lo + w, a, b);
  const double half = lo + 0.5 * P;
  const Segments pieces = {
      // the lower circle along +u, the upper along -u
      {{half, v0}, {hi, v0}}, {{lo, v0}, {half, v0}},
      {{half, v1}, {lo, v1}}, {{hi, v1}, {half, v1}},
      // the hole, clockwise
      {{hi - w, a}, {hi - w, b}}, {{hi - w, b}, {hi, b}}, {{lo, b}, {lo + w, b}},
      {{lo + w, b}, {lo + w, a}}, {{lo + w, a}, {lo, a}}, {{hi, a}, {hi - w, a}},
  };
  QkFace* face = nullptr;
  OwnedBrep kept = FaceFromSegments(surface, {2, 2, 6}, pieces, face);
  QkBrep& brep = *kept;
  ASSERT_NE(face, nullptr);
  QkTA<QkFace*> split;
  ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, &brep, split, 0), 1000) << DescribeTrace();
  QkTA<QkFace*> faces;
  brep.GetFaces(faces);
  std::vector<double> areas;
  TrimAndMeasure(faces, areas);
  ASSERT_EQ(areas.size(), faces.GetSize());
  double total = 0;
  for (uint32_t i = 0; i < areas.size(); ++i) {
    EXPECT_GT(areas[i], 1e-6 * expected) << "a sliver face " << i;
    total += areas[i];
  }
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_NEAR(total, expected, 1e-6 * expected);
  if (qkcheck::OcctAvailable()) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, expected, 1e-6 * expected);
  }
  qkos_ClearTrace();
}

// A loop on a torus (radii 5 and 1, and a hundred times that) that crosses the seam at one vertex
// and comes back across it at another, about 10 tolerances further along the seam round the tube
// (a wedge beyond the seam): the cut runs a seam edge between the two vertices, which both faces
// take. The two lie within a millionth of a period of each other but farther apart than the
// tolerance, so they are two breaks of the seam; without the edge between them neither face's
// loop would close.
TEST_F(QkFaceBuildSeamTest, ALoopBackAcrossTheSeamATenToleranceStepAlongItIsJoinedByASeamEdge) {
  constexpr double kPi = 3.14159265358979323846;
  for (const double scale : {1.0, 100.0}) {
    SCOPED_TRACE(scale);
    QkAxis2Placement f;
    ASSERT_EQ(f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
    QkSurface* surface = new (context) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                               QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)),
                                               5.0 * scale, 1.0 * scale, 0);
    const QkExtent2d d = surface->GetNaturalUVDomain();
    const double su = d.GetSize().x / 360, sv = d.GetSize().y / 360;
    auto at = [&](double u, double v) {
      return QkVector2d(d.GetMin().x + u * su, d.GetMin().y + v * sv);
    };
    // About 1e-6 along the tube's circle, in degrees.
    const double step = 1e-6 / scale * 180 / kPi;
    const QkVector2d a = at(340, 80), v1 = at(360, 100), beyond = at(380, 110),
                     v2 = at(360, 100 + step), c = at(340, 120);
    QkVector3d p1, p2;
    ASSERT_EQ(surface->EvaluatePoint(v1, p1), 1000);
    ASSERT_EQ(surface->EvaluatePoint(v2, p2), 1000);
    const double apart = p1.DistanceBetween(p2);
    ASSERT_GT(apart, 5e-7);
    QkFace* face = nullptr;
    OwnedBrep kept = FaceFromSegments(
        surface, {5}, {{a, v1}, {v1, beyond}, {beyond, v2}, {v2, c}, {c, a}}, face);
    QkBrep& brep = *kept;
    ASSERT_NE(face, nullptr);
    QkTA<QkFace*> split;
    ASSERT_EQ(QkTrimmingTools::SplitAtSeams(context, 1e-7, &brep, split, 0), 1000)
        << DescribeTrace();
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 2u);
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    ASSERT_EQ(edges.GetSize(), 6u);
    curved::ExpectEdgesEndOnTheirVertices(edges, 1e-7);
    uint32_t seams = 0;
    for (uint32_t e = 0; e < edges.GetSize(); ++e) {
      QkVector3d start, end;
      ASSERT_TRUE(curved::CurveEnds(*edges[e], start, end)) << e;
      if (start.DistanceBetween(end) < 2e-6) {
        ++seams;
        EXPECT_NEAR(start.DistanceBetween(end), apart, 1e-7) << e;
      }
    }
    EXPECT_EQ(seams, 1u);
    std::vector<double> areas;
    TrimAndMeasure(faces, areas);
    ASSERT_EQ(areas.size(), faces.GetSize());
    double native = 0;
    for (const double area : areas) native += area;
    if (qkcheck::OcctAvailable()) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtArea, native, 1e-6 * native);
    }
    qkos_ClearTrace();
  }
}

}  // namespace
