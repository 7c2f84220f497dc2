// Faces built from loops of curves (model-space and parameter-space forms), the argument checks
// that come before anything is built, loops moved between faces and points classified against a
// face: a square with a round hole measured natively and through OCCT, a cylinder's natural
// boundary whose seam sides become one edge used twice, and a pool failure at every step.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkPlane.h"
#include "qk/QkSurfOfRevolution.h"

namespace {

// Loops for a face builder: sizes, curves, orientations; the curves belong to the builder once
// handed over.
struct Loops {
  QkTA<uint32_t> sizes;
  QkTA<QkCurve*> curves;
  QkTA<QkBSplineCurve*> uv;
  QkTA<QkOrTy> orientations;
  void Delete() {
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
    for (uint32_t i = 0; i < uv.GetSize(); ++i) delete uv[i];
    curves.SetSize(0);
    uv.SetSize(0);
  }
};

class QkFaceBuildTest : public PooledKernelTest {
 protected:
  QkBSplineCurve* Segment(uint32_t dim, QkVector3d a, QkVector3d b) {
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, dim, a, b, c, 0), 1000);
    return c;
  }
  QkBSplineCurve* Circle(uint32_t dim, QkVector3d centre, double r) {
    QkAxis2Placement p;
    EXPECT_EQ(p.SetCanonical(centre, QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
    uint32_t count = 0;
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::ApproximateArc(context, dim, count, p, r, 0.0, 360.0, 0, c), 1000);
    return c;
  }
  // The 10 x 10 square at the origin of z = 0 counter-clockwise, and a circle of radius 2 about
  // (5, 5) run clockwise (orientation 2): in (u, v) for the parameter-space form, in space for
  // the model-space form (the plane's (u, v) is its (x, y)).
  Loops SquareWithHole(bool uv) {
    Loops l;
    const uint32_t dim = uv ? 2 : 3;
    const QkVector3d c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    l.sizes.Add(4);
    l.sizes.Add(1);
    for (int i = 0; i < 4; ++i) Add(l, uv, Segment(dim, c[i], c[(i + 1) % 4]), QK_OR_SAME);
    Add(l, uv, Circle(dim, QkVector3d(5, 5, 0), 2.0), QK_OR_OPPOSITE);
    return l;
  }
  static void Add(Loops& l, bool uv, QkBSplineCurve* c, QkOrTy o) {
    if (uv)
      l.uv.Add(c);
    else
      l.curves.Add(c);
    l.orientations.Add(o);
  }
  QkPlane* Plane() {
    return new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                                 QkVector2d(1, 1),
                                 QkExtent2d(QkVector2d(-100, -100), QkVector2d(100, 100)));
  }
  int32_t Build(QkBrep& brep, Loops& l, bool uv, QkSurface* surface, QkFace*& face,
                const QkTA<QkVector3d>* points = nullptr) {
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    QkTA<QkVector3d> none;
    return brep.MakeFaceWithCurves(brep.GetInfiniteRegion(), l.sizes, uv ? nullptr : &l.curves,
                                   uv ? &l.uv : nullptr, l.orientations, points ? *points : none,
                                   surface, QkExtent2d(), QK_OR_SAME, region, shell, face);
  }
  static std::vector<QkLoopuse*> Upward(const QkFace* f) {
    QkTA<QkLoopuse*> lu;
    f->GetUpwardLoopuses(lu);
    std::vector<QkLoopuse*> out;
    for (uint32_t i = 0; i < lu.GetSize(); ++i) out.push_back(lu[i]);
    return out;
  }
  static uint32_t FaceCount(const QkBrep& b) {
    QkTA<QkFace*> f;
    b.GetFaces(f);
    return f.GetSize();
  }
};

TEST_F(QkFaceBuildTest, SquareWithAHoleFromEitherFormIsOneValidFace) {
  for (bool uv : {true, false}) {
    SCOPED_TRACE(uv ? "UV loops" : "model-space loops");
    QkBrep brep;
    brep.SetTolerance(1e-7);
    Loops l = SquareWithHole(uv);
    QkFace* face = nullptr;
    QkRegion* region = nullptr;
    QkShell* shell = nullptr;
    QkTA<QkVector3d> none;
    ASSERT_EQ(brep.MakeFaceWithCurves(brep.GetInfiniteRegion(), l.sizes, uv ? nullptr : &l.curves,
                                      uv ? &l.uv : nullptr, l.orientations, none, Plane(),
                                      QkExtent2d(), QK_OR_SAME, region, shell, face),
              1000)
        << DescribeTrace();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(region, brep.GetInfiniteRegion());
    EXPECT_EQ(shell->GetRegion(), brep.GetInfiniteRegion());
    EXPECT_EQ(FaceCount(brep), 1u);
    EXPECT_EQ(face->GetSense(), QK_OR_SAME);
    const std::vector<QkLoopuse*> loops = Upward(face);
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0]->GetOrientation(), QK_OR_SAME);
    EXPECT_EQ(loops[1]->GetOrientation(), QK_OR_OPPOSITE);
    QkTA<QkVertex*> vertices;
    brep.GetVertices(vertices);
    EXPECT_EQ(vertices.GetSize(), 5u);
    QkTA<QkEdgeuse*> uses;
    loops[0]->GetEdgeuses(uses);
    EXPECT_EQ(uses[0]->GetUVTrimCurve() != nullptr, uv);
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
    double area = 0;
    ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
    const double expected = 100 - 4 * kPi;
    EXPECT_NEAR(area, expected, 1e-9 * expected);
    if (qkcheck::OcctAvailable()) {
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtArea, expected, 1e-9 * expected);
    }
    QkPointClassType c = QK_POINT_UNCLASSIFIED;
    EXPECT_EQ(face->Point3DClassify(QkVector3d(1, 1, 0), 1e-6, 0, c), 1000);
    EXPECT_EQ(c, QK_POINT_INSIDE);
    qkos_ClearTrace();
  }
}

// Refused before anything is built: the B-rep keeps nothing of the call but the curves in its
// deleted-curves array (the surface is deleted), and nothing leaks.
TEST_F(QkFaceBuildTest, BadLoopSizesOrNoSurfaceAreRefusedBeforeBuilding) {
  struct Case {
    const char* what;
    std::vector<uint32_t> sizes;
    bool surface;
    bool orientations;
  };
  const Case cases[] = {
      {"a loop of size 0", {4, 0, 1}, true, true},
      {"sizes short of the curves", {4}, true, true},
      {"sizes beyond the curves", {4, 2}, true, true},
      {"no loops", {}, true, true},
      {"no surface", {4, 1}, false, true},
      {"an orientation missing", {4, 1}, true, false},
  };
  for (const Case& k : cases) {
    for (bool uv : {true, false}) {
      SCOPED_TRACE(std::string(k.what) + (uv ? " (UV)" : " (model space)"));
      QkBrep brep;
      Loops kept = SquareWithHole(false);
      QkFace* existing = nullptr;
      ASSERT_EQ(Build(brep, kept, false, Plane(), existing), 1000);
      QkTA<QkCurve*> deleted;
      brep.SetDeletedCurvesArray(&deleted);
      Loops l = SquareWithHole(uv);
      l.sizes.SetSize(0);
      for (uint32_t s : k.sizes) l.sizes.Add(s);
      if (!k.orientations) l.orientations.SetSize(l.orientations.GetSize() - 1);
      QkFace* face = nullptr;
      EXPECT_EQ(Build(brep, l, uv, k.surface ? Plane() : nullptr, face), 1001);
      EXPECT_EQ(face, nullptr);
      EXPECT_EQ(FaceCount(brep), 1u);
      EXPECT_EQ(brep.ValidatePointers(), 1000);
      EXPECT_EQ(deleted.GetSize(), 5u);
      for (uint32_t i = 0; i < deleted.GetSize(); ++i) delete deleted[i];
      brep.SetDeletedCurvesArray(nullptr);
      qkos_ClearTrace();
    }
  }
}

// The two sides of a cylinder's seam in a natural boundary given in (u, v) become one edge used
// twice; the face measures 2 pi r h.
TEST_F(QkFaceBuildTest, NaturalBoundaryOfACylinderPairsItsSeamSides) {
  QkCylinder* cylinder =
      new (context) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0, 0, 0);
  const QkExtent2d d = cylinder->GetNaturalUVDomain();
  const QkVector3d c[4] = {{d.GetMin().x, d.GetMin().y, 0}, {d.GetMax().x, d.GetMin().y, 0},
                           {d.GetMax().x, d.GetMax().y, 0}, {d.GetMin().x, d.GetMax().y, 0}};
  Loops l;
  l.sizes.Add(4);
  for (int i = 0; i < 4; ++i) Add(l, true, Segment(2, c[i], c[(i + 1) % 4]), QK_OR_SAME);
  QkBrep brep;
  brep.SetTolerance(1e-7);
  QkFace* face = nullptr;
  ASSERT_EQ(Build(brep, l, true, cylinder, face), 1000) << DescribeTrace();
  QkTA<QkEdge*> edges;
  brep.GetEdges(edges);
  ASSERT_EQ(edges.GetSize(), 3u);
  uint32_t seams = 0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i)
    if (edges[i]->GetNumberFaceOccurances(face) == 2) {
      ++seams;
      EXPECT_EQ(edges[i]->IsSeam(cylinder, 0), 1);
    }
  EXPECT_EQ(seams, 1u);
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  double area = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
  const double h = (d.GetMax().y - d.GetMin().y);
  EXPECT_NEAR(area, 2 * kPi * 2.0 * h, 1e-9 * area);
  if (qkcheck::OcctAvailable()) {
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_NEAR(check.occtArea, area, 1e-7 * area);
  }
}

// Curve ends near a given point take its position.
TEST_F(QkFaceBuildTest, CurveEndsSnapToGivenPoints) {
  Loops l = SquareWithHole(false);
  QkTA<QkVector3d> points;
  points.Add(QkVector3d(10, 10, 5e-8));
  QkBrep brep;
  brep.SetTolerance(1e-7);
  QkFace* face = nullptr;
  ASSERT_EQ(Build(brep, l, false, Plane(), face, &points), 1000) << DescribeTrace();
  QkTA<QkVertex*> vertices;
  brep.GetVertices(vertices);
  bool snapped = false;
  for (uint32_t i = 0; i < vertices.GetSize(); ++i)
    snapped = snapped || vertices[i]->GetPoint().z == 5e-8;
  EXPECT_TRUE(snapped);
}

TEST_F(QkFaceBuildTest, PointsAgainstTheSquareWithAHole) {
  QkBrep brep;
  brep.SetTolerance(1e-7);
  Loops l = SquareWithHole(true);
  QkFace* face = nullptr;
  ASSERT_EQ(Build(brep, l, true, Plane(), face), 1000) << DescribeTrace();
  const double tol = 1e-6;
  struct Case {
    const char* what;
    QkVector3d p;
    QkPointClassType expected;
  };
  const Case cases[] = {
      {"in the hole", {5, 5, 0}, QK_POINT_UNCLASSIFIED},
      {"2 tol above the face", {1, 1, 2 * tol}, QK_POINT_UNCLASSIFIED},
      {"outside the square", {12, 5, 0}, QK_POINT_UNCLASSIFIED},
      {"on the face", {1, 1, 0}, QK_POINT_INSIDE},
      {"half tol above the face", {1, 1, 0.5 * tol}, QK_POINT_INSIDE},
      {"on a side", {5, 0, 0}, QK_POINT_ON_BOUNDARY},
      {"on the hole's rim", {5, 3, 0}, QK_POINT_ON_BOUNDARY},
      {"at a corner", {0, 0, 0}, QK_POINT_AT_VERTEX},
      {"near the hole's vertex", {7, 5, 0.5 * tol}, QK_POINT_AT_VERTEX},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QkPointClassType c = QK_POINT_UNCLASSIFIED;
    EXPECT_EQ(face->Point3DClassify(k.p, tol, 0, c), 1000) << DescribeTrace();
    EXPECT_EQ(c, k.expected);
  }
}

// A loop taken out of a face and put back: the face loses and regains the hole, the loop
// keeps its uses and UV curves; loops still in a face or of other faces are refused.
TEST_F(QkFaceBuildTest, LoopsMoveOutOfAndIntoFaces) {
  QkBrep brep;
  brep.SetTolerance(1e-7);
  Loops l = SquareWithHole(true);
  QkFace* face = nullptr;
  ASSERT_EQ(Build(brep, l, true, Plane(), face), 1000) << DescribeTrace();
  QkTA<QkLoop*> loops;
  face->GetLoops(loops);
  ASSERT_EQ(loops.GetSize(), 2u);
  QkLoop* hole = loops[1];
  QkLoop* outer = loops[0];
  EXPECT_EQ(face->InsertLoop(hole), 1001);  // still in the face
  qkos_ClearTrace();
  ASSERT_EQ(face->RemoveLoop(hole), 1000);
  EXPECT_EQ(face->RemoveLoop(hole), 1001);  // no longer the face's
  qkos_ClearTrace();
  double area = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000);
  EXPECT_NEAR(area, 100.0, 1e-9);
  ASSERT_EQ(face->InsertLoop(hole), 1000);
  EXPECT_EQ(Upward(face)[1]->GetOrientation(), QK_OR_OPPOSITE);
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000);
  EXPECT_NEAR(area, 100 - 4 * kPi, 1e-9);

  // The outer loop out: the hole's loop leads; both back in, the first inserted is outer.
  ASSERT_EQ(face->RemoveLoop(outer), 1000);
  ASSERT_EQ(face->RemoveLoop(hole), 1000);
  ASSERT_EQ(face->InsertLoop(outer), 1000);
  ASSERT_EQ(face->InsertLoop(hole), 1000);
  const std::vector<QkLoopuse*> uses = Upward(face);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0]->GetLoop(), outer);
  EXPECT_EQ(uses[0]->GetOrientation(), QK_OR_SAME);
  EXPECT_EQ(uses[1]->GetOrientation(), QK_OR_OPPOSITE);
  EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
}

// Every pool allocation of the builder failed in turn: each run ends in 1002 (or succeeds
// once none is left to fail), nothing leaks and the B-rep validates.
TEST_F(QkFaceBuildTest, EveryAllocationFailureInTheBuilderEndsWith1002) {
  for (bool uv : {true, false}) {
    for (uint32_t k = 1;; ++k) {
      SCOPED_TRACE(k);
      QkBrep* brep = new (context) QkBrep();
      brep->SetTolerance(1e-7);
      QkTA<QkCurve*> deleted;
      Loops l = SquareWithHole(uv);
      QkPlane* plane = Plane();
      qkos_FailAllocationAfter(k);
      QkFace* face = nullptr;
      const int32_t rc = Build(*brep, l, uv, plane, face);
      const bool failed = qkos_AllocationFailurePending() == 0;
      qkos_FailAllocationAfter(0);
      EXPECT_TRUE(rc == 1000 || rc == 1002) << rc << DescribeTrace();
      EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
      EXPECT_EQ(FaceCount(*brep), rc == 1000 ? 1u : 0u);
      delete brep;
      qkos_ClearTrace();
      if (!failed) {
        EXPECT_EQ(rc, 1000);
        break;
      }
      ASSERT_LT(k, 5000u);
    }
  }
}

// Faces over a surface's natural domain: a sphere's poles left out and its seam one edge used
// twice, a torus's two seams, a plane's four sides; domains empty or beyond the natural one are
// refused.
TEST_F(QkFaceBuildTest, FacesFromSurfacesTakeTheirNaturalBoundary) {
  QkAxis2Placement f;
  ASSERT_EQ(f.SetCanonical(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
  struct Case {
    const char* what;
    std::function<QkSurface*()> make;
    uint32_t edges, vertices, seams;
    double area;
  };
  const Case cases[] = {
      {"sphere r 3",
       [&] { return new (context) QkSphere(f, 3.0, QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 180)), 0); },
       1, 2, 1, 36 * kPi},
      {"torus 5, 1",
       [&] {
         return new (context) QkTorus(f.GetOrigin(), f.GetXAxis(), f.GetYAxis(),
                                      QkExtent2d(QkVector2d(0, 0), QkVector2d(360, 360)), 5.0, 1.0, 0);
       },
       2, 1, 2, 20 * kPi * kPi},
      {"plane", [&] { return Plane(); }, 4, 4, 0, 200.0 * 200.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QkBrep brep;
    brep.SetTolerance(1e-7);
    QkSurface* surface = k.make();
    const QkExtent2d natural = surface->GetNaturalUVDomain();
    QkFace* face = nullptr;
    ASSERT_EQ(brep.CreateFaceFromSurface(surface, natural, face), 1000) << DescribeTrace();
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    EXPECT_EQ(edges.GetSize(), k.edges);
    QkTA<QkVertex*> vertices;
    brep.GetVertices(vertices);
    EXPECT_EQ(vertices.GetSize(), k.vertices);
    uint32_t seams = 0;
    for (uint32_t i = 0; i < edges.GetSize(); ++i) seams += edges[i]->GetNumberFaceOccurances(face) == 2;
    EXPECT_EQ(seams, k.seams);
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
    double area = 0;
    ASSERT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
    EXPECT_NEAR(area, k.area, 1e-6 * k.area);
    if (qkcheck::OcctAvailable()) {
      const qkcheck::BrepCheck check = qkcheck::CheckFace(*face);
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtArea, k.area, 1e-6 * k.area);
    }
    // Domains empty or beyond the natural one: nothing built.
    const QkVector2d lo = natural.GetMin(), hi = natural.GetMax();
    const QkExtent2d wrong[] = {QkExtent2d(), QkExtent2d(lo, QkVector2d(lo.x, hi.y)),
                                QkExtent2d(lo - QkVector2d(1, 0), hi)};
    for (const QkExtent2d& d : wrong) {
      QkFace* none = nullptr;
      EXPECT_EQ(brep.CreateFaceFromSurface(k.make(), d, none), 1001);
      EXPECT_EQ(none, nullptr);
    }
    EXPECT_EQ(brep.CreateFaceFromSurface(nullptr, natural, face), 1001);
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 1u);
    qkos_ClearTrace();
  }
}

// Two bilinear patches meeting at a crease as one surface, only C0 across u = 0.5: the face
// builder of several faces and the subdivision of a face give the same two faces sharing the
// crease edge; the surface with the crease flattened stays one face.
TEST_F(QkFaceBuildTest, FacesAreSplitAtTheSurfacesTangentBreaks) {
  auto patches = [&](double z) {
    QkTA<QkVector3d> net;
    for (QkVector3d p : {QkVector3d(0, 0, 0), QkVector3d(0, 1, 0), QkVector3d(1, 0, 0), QkVector3d(1, 1, 0),
                         QkVector3d(2, 0, z), QkVector3d(2, 1, z)})
      net.Add(p);
    QkTA<uint32_t> um, vm;
    QkTA<double> uk, vk;
    for (uint32_t m : {2u, 1u, 2u}) um.Add(m);
    for (uint32_t m : {2u, 2u}) vm.Add(m);
    for (double k : {0.0, 0.5, 1.0}) uk.Add(k);
    for (double k : {0.0, 1.0}) vk.Add(k);
    QkBSplineSurface* surface = nullptr;
    EXPECT_EQ(QkBSplineSurface::CreateCanonical(context, 1, 1, net, 0, um, vm, uk, vk, 0, nullptr,
                                                nullptr, surface),
              1000);
    return surface;
  };
  auto boundary = [&](Loops& l) {
    const QkVector3d c[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    l.sizes.Add(4);
    for (int i = 0; i < 4; ++i) Add(l, true, Segment(2, c[i], c[(i + 1) % 4]), QK_OR_SAME);
  };
  auto expectCrease = [&](QkBrep& brep, const QkTA<QkFace*>& faces) {
    ASSERT_EQ(faces.GetSize(), 2u);
    QkTA<QkEdge*> edges;
    brep.GetEdges(edges);
    uint32_t shared = 0;
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      if (edges[i]->GetNumberFaceOccurances(faces[0]) != 1 || edges[i]->GetNumberFaceOccurances(faces[1]) != 1)
        continue;
      ++shared;
      QkVector3d a = edges[i]->GetStartVertex()->GetPoint(), b = edges[i]->GetEndVertex()->GetPoint();
      EXPECT_NEAR(a.x, 1.0, 1e-9);
      EXPECT_NEAR(b.x, 1.0, 1e-9);
    }
    EXPECT_EQ(shared, 1u);
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
  };
  {
    SCOPED_TRACE("MakeFacesWithCurves");
    QkBrep* owned = new (context) QkBrep();
    QkBrep& brep = *owned;
    brep.SetTolerance(1e-7);
    Loops l;
    boundary(l);
    QkTA<QkFace*> faces;
    QkTA<QkVector3d> none;
    ASSERT_EQ(brep.MakeFacesWithCurves(brep.GetInfiniteRegion(), l.sizes, nullptr, &l.uv, l.orientations,
                                       none, patches(1.0), QkExtent2d(), QK_OR_SAME, faces),
              1000)
        << DescribeTrace();
    expectCrease(brep, faces);
    delete owned;
  }
  {
    SCOPED_TRACE("SubdivideFaceAtDiscontinuities");
    QkBrep* owned = new (context) QkBrep();
    QkBrep& brep = *owned;
    brep.SetTolerance(1e-7);
    QkSurface* surface = patches(1.0);
    QkFace* face = nullptr;
    ASSERT_EQ(brep.CreateFaceFromSurface(surface, surface->GetNaturalUVDomain(), face), 1000) << DescribeTrace();
    QkTA<QkFace*> faces;
    ASSERT_EQ(brep.SubdivideFaceAtDiscontinuities(face, faces, 2, nullptr, nullptr), 1000) << DescribeTrace();
    EXPECT_EQ(faces[0], face);
    expectCrease(brep, faces);
    delete owned;
  }
  {
    SCOPED_TRACE("no crease");
    QkBrep* owned = new (context) QkBrep();
    QkBrep& brep = *owned;
    brep.SetTolerance(1e-7);
    Loops l;
    boundary(l);
    QkTA<QkFace*> faces;
    QkTA<QkVector3d> none;
    ASSERT_EQ(brep.MakeFacesWithCurves(brep.GetInfiniteRegion(), l.sizes, nullptr, &l.uv, l.orientations,
                                       none, patches(0.0), QkExtent2d(), QK_OR_SAME, faces),
              1000)
        << DescribeTrace();
    EXPECT_EQ(faces.GetSize(), 1u);
    delete owned;
  }
}

}  // namespace
