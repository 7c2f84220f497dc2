// Curved faces, loop orientation, classification of curves against faces, and edge and face
// splits: a cylinder solid with a seam measured natively and through OCCT, loops judged outer,
// inner or wrapping, projected loops, oriented trim boundaries, edges split with their UV curves
// cut, faces split along a diagonal, across a hole and by closed curves.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepCheck.h"
#include "QkSolidFixtures.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCurveClass.h"
#include "qk/QkLine.h"
#include "qk/QkSurfOfRevolution.h"

namespace {

// Fixture that adds helpers on top of PooledKernelTest: the first three copy kernel arrays into
// std::vectors so tests can index them and loop with range-for, and Cylinder builds a seamed or
// seamless cylinder straight from raw topology data, with the band's UV curves set by hand.
class QkBrepSplitTest : public PooledKernelTest {
 protected:
  // Faces come back in the order GetFaces reports them. The tests index this result on the
  // assumption that it follows build order, for example Faces(*brep)[0] being the band that
  // Cylinder adds first.
  static std::vector<QkFace*> Faces(const QkBrep& b) {
    QkTA<QkFace*> f;
    b.GetFaces(f);
    std::vector<QkFace*> out;
    for (uint32_t i = 0; i < f.GetSize(); ++i) out.push_back(f[i]);
    return out;
  }
  // Copies the edgeuses of a loopuse in the order GetEdgeuses gives them; Cylinder walks these to
  // attach one UV curve to each use.
  static std::vector<QkEdgeuse*> Uses(const QkLoopuse* lu) {
    QkTA<QkEdgeuse*> u;
    lu->GetEdgeuses(u);
    std::vector<QkEdgeuse*> out;
    for (uint32_t i = 0; i < u.GetSize(); ++i) out.push_back(u[i]);
    return out;
  }
  // Copies a face's loops; callers pick a loop by its index, where 0 is the first loop built, such
  // as the block's outer loop and 1 its hole.
  static std::vector<QkLoop*> Loops(const QkFace* f) {
    QkTA<QkLoop*> l;
    f->GetLoops(l);
    std::vector<QkLoop*> out;
    for (uint32_t i = 0; i < l.GetSize(); ++i) out.push_back(l[i]);
    return out;
  }
  // The meaning of `what` is 1 for edges, 2 for vertices and any other value for faces, so
  // Count(b, 0) counts faces. Only the array that matches the request is filled.
  static uint32_t Count(const QkBrep& b, int what) {
    QkTA<QkEdge*> e;
    QkTA<QkVertex*> v;
    if (what == 1) {
      b.GetEdges(e);
      return e.GetSize();
    }
    if (what == 2) {
      b.GetVertices(v);
      return v.GetSize();
    }
    return static_cast<uint32_t>(Faces(b).size());
  }
  // Starts at -1 so that a failed native measure also fails any later EXPECT_NEAR against a
  // positive area. The EXPECT records the failure without ending the test.
  static double FaceArea(const QkFace& f) {
    double a = -1;
    EXPECT_EQ(qkcheck::NativeFaceArea(f, a), 1000) << DescribeTrace();
    return a;
  }
  // A straight UV curve from p to q over the interval.
  QkBSplineCurve* UVLine(QkVector2d p, QkVector2d q, double a, double b) {
    // Both ends get z = 0, so the segment carries only (u, v). The curve is then reparameterised
    // onto [a, b] so that it runs over the same interval as the edge it will trim.
    QkBSplineCurve* c = nullptr;
    EXPECT_EQ(QkBSplineCurve::CreateLineSegment(context, 2, QkVector3d(p.x, p.y, 0),
                                                QkVector3d(q.x, q.y, 0), c, 0),
              1000);
    EXPECT_EQ(c->EditParameterization(QkExtent1d(a, b)), 1000);
    return c;
  }

  // A cylinder of radius 2 and height 1 about +Z: a band with a seam at u = 0 and two discs.
  // With `seam` false, the band alone as a sheet bounded by its two circles (no seam edge).
  QkBrep* Cylinder(bool seam = true, bool discs = true) {
    // The surface is placed at the origin with the given x and y directions and radius 2. Per the
    // comment above, its axis is +Z and v runs with height.
    QkCylinder* surface =
        new (context) QkCylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0), 2.0, 0, 0);
    // U is the top of the natural u range. The two sides of the seam lie at u = 0 and u = U, and
    // the circles run across the whole of [0, U].
    const QkExtent2d d = surface->GetNaturalUVDomain();
    const double U = d.GetMax().x;
    QkBSplineCurve *bottom = nullptr, *top = nullptr, *line = nullptr;
    // Iso-curves at v = 0 and v = 1 give the bottom and top circles, and the one at u = 0 gives
    // the straight seam line. All three are made at 1e-9.
    EXPECT_EQ(surface->CreateIsoParametricCurve(context, QK_V_PARAM, 0.0, 1e-9, bottom, nullptr), 1000);
    EXPECT_EQ(surface->CreateIsoParametricCurve(context, QK_V_PARAM, 1.0, 1e-9, top, nullptr), 1000);
    EXPECT_EQ(surface->CreateIsoParametricCurve(context, QK_U_PARAM, 0.0, 1e-9, line, nullptr), 1000);
    QkTA<QkAttribute*> attributes;
    // m_closed is set only when the discs close the band into a solid. The seamless sheet variant
    // stays open.
    QkBrepData* data = new (context) QkBrepData(1);
    data->m_closed = discs ? 1 : 0;
    data->m_tolerance = 1e-7;
    // Vertex 0 at (2, 0, 0) and vertex 1 at (2, 0, 1) both lie on the seam line. Each circle
    // starts and ends at one of them.
    for (const QkVector3d& p : {QkVector3d(2, 0, 0), QkVector3d(2, 0, 1)}) {
      QkVertexData v;
      v.m_tolerance = 1e-7;
      v.m_point = p;
      data->m_vertices->Add(v);
    }
    // Registers the curve in the data, gives the edge the curve's whole natural interval, and
    // returns the new edge's index for use in loop lists.
    auto edge = [&](QkCurve* c, uint32_t s, uint32_t e) {
      QkEdgeData r;
      r.m_tolerance = 1e-7;
      r.m_interval = c->GetNaturalInterval();
      r.m_curve = data->m_curves->Add(c);
      r.m_startVertex = s;
      r.m_endVertex = e;
      return data->m_edges->Add(r);
    };
    // Each circle is a closed edge whose start and end vertex are the same. Later, at the UV step,
    // this is how circles are told apart from the seam.
    const uint32_t e0 = edge(bottom, 0, 0), e1 = edge(top, 1, 1);
    // With no seam, e2 is a dummy 0 that no loop uses. The line was never added to data->m_curves,
    // so it is deleted here.
    const uint32_t e2 = seam ? edge(line, 0, 1) : 0;
    if (!seam) delete line;
    // Each loop is a list of (edge index, sense) pairs. Loops and edgeuses are appended one after
    // another, so the current array sizes become the face's first-loop index and each loop's
    // first-edgeuse index.
    auto face = [&](QkSurface* s, std::vector<std::vector<std::pair<uint32_t, uint32_t>>> loops) {
      QkFaceData f;
      f.m_surface = data->m_surfaces->Add(s);
      f.m_firstLoop = data->m_loops->GetSize();
      f.m_loopCount = static_cast<uint32_t>(loops.size());
      for (const auto& l : loops) {
        QkLoopData loop;
        loop.m_firstEdgeuse = data->m_edgeuses->GetSize();
        loop.m_edgeuseCount = static_cast<uint32_t>(l.size());
        const uint32_t li = data->m_loops->Add(loop);
        for (const auto& u : l) {
          QkEUData use;
          use.m_edge = u.first;
          use.m_loop = li;
          use.m_sense = u.second;
          data->m_edgeuses->Add(use);
        }
      }
      // A solid face gets one faceuse with orientation 0. A seamless sheet face gets two faceuses,
      // first 1 and then 0, to go with the region marked two-sided below.
      const uint32_t fi = data->m_faces->Add(f);
      QkFaceuseData use;
      use.m_face = fi;
      use.m_orientation = discs ? 0 : 1;
      data->m_faceuses->Add(use);
      if (!discs) {
        use.m_orientation = 0;
        data->m_faceuses->Add(use);
      }
    };
    // The seamed band is one loop: bottom circle forward, seam up, top circle backward, seam down.
    // The seam edge is used twice, once with each sense. Without a seam, each circle forms its own
    // loop.
    if (seam)
      face(surface, {{{e0, 1}, {e2, 1}, {e1, 0}, {e2, 0}}});
    else
      face(surface, {{{e0, 1}}, {{e1, 0}}});
    // Each disc uses its circle with the sense opposite to the band's use: e0 with 0 against the
    // band's 1, and e1 with 1 against the band's 0. So each circle has one use in each sense.
    if (discs) {
      face(new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)), {{{e0, 0}}});
      face(new (context) QkPlane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 1)), {{{e1, 1}}});
    }
    // The shell holds every faceuse added so far: three for the solid and two for the seamless
    // sheet.
    QkShellData shell;
    shell.m_faceuseCount = data->m_faceuses->GetSize();
    data->m_shells->Add(shell);
    QkRegionData region;
    region.m_shellCount = 1;
    region.m_twoSided = discs ? 0 : 1;
    data->m_regions->Add(region);
    data->m_regionCount = 1;
    QkBrep* brep = new (context) QkBrep();
    // data is freed whether or not the build succeeded. On failure the partial brep is deleted and
    // nullptr is returned, so the caller's ASSERT_NE stops the test.
    const int32_t rc = brep->MakeTopologyFromData(data, attributes, 0, 1);
    delete data;
    EXPECT_EQ(rc, 1000) << DescribeTrace();
    if (rc != 1000) {
      delete brep;
      return nullptr;
    }
    // The band's UV curves by hand: each runs with its edge.
    QkFace* band = Faces(*brep)[0];
    const QkLoopuse* lu = band->GetUpwardFaceuse()->GetList() ? static_cast<QkLoopuse*>(band->GetUpwardFaceuse()->GetList()) : nullptr;
    for (QkLoop* loop : Loops(band)) {
      for (QkEdgeuse* e : Uses(loop->GetUpwardLoopuse())) {
        const QkEdge* edge = e->GetEdge();
        QkBSplineCurve* uv = nullptr;
        const QkExtent1d i = edge->GetInterval();
        if (edge->GetStartVertex() != edge->GetEndVertex()) {
          const double u = e->GetOrientation() == QK_OR_SAME ? U : 0.0;  // the seam's two sides
          uv = UVLine(QkVector2d(u, 0), QkVector2d(u, 1), i.GetMin(), i.GetMax());
        } else {
          // The vertex height doubles as the circle's v: the bottom vertex (2, 0, 0) gives v = 0
          // and the top one gives v = 1, matching the iso-curves made above.
          const double v = edge->GetStartVertex()->GetPoint().z;
          uv = UVLine(QkVector2d(0, v), QkVector2d(U, v), i.GetMin(), i.GetMax());
        }
        // Each UV curve is attached to its use with the 0.0 value passed here. The call must
        // return 1000, the same result every successful call in these tests is checked for.
        EXPECT_EQ(e->SetUVTrimCurve(uv, 0.0), 1000);
      }
    }
    (void)lu;
    // The remaining UV curves, those of the discs, are left to SetPlanarUVCurves.
    EXPECT_EQ(solid::SetPlanarUVCurves(*brep), 1000);
    return brep;
  }
};

// Radius 2 and height 1 give a volume of pi·4·1 = 4·pi. The side area is 2·pi·2·1 = 4·pi and the
// two discs add 2·4·pi, for a total area of 12·pi. OCCT must agree and count 3 faces and 3 edges:
// two circles and the seam.
TEST_F(QkBrepSplitTest, CylinderWithASeamMeasuresItsClosedForms) {
  QkBrep* brep = Cylinder();
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(brep->IsManifoldSolid(), 1);
  double volume = 0, area = 0;
  ASSERT_EQ(qkcheck::NativeVolume(*brep, volume), 1000) << DescribeTrace();
  ASSERT_EQ(qkcheck::NativeArea(*brep, area), 1000) << DescribeTrace();
  EXPECT_NEAR(volume, 4 * kPi, 1e-10 * 4 * kPi);
  EXPECT_NEAR(area, 12 * kPi, 1e-10 * 12 * kPi);
  EXPECT_NEAR(FaceArea(*Faces(*brep)[0]), 4 * kPi, 1e-10 * 4 * kPi);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  ASSERT_EQ(check.occtCode, 1000) << check.problem;
  EXPECT_TRUE(check.valid);
  EXPECT_NEAR(check.occtVolume, 4 * kPi, 1e-9 * 4 * kPi);
  EXPECT_LE(check.RelativeDifference(), 1e-9);
  EXPECT_EQ(check.occtFaces, 3u);
  EXPECT_EQ(check.occtEdges, 3u);
  // The band bulges beyond its two vertices: the box of flag 1 holds the geometry, that of
  // flag 0 only the vertices.
  QkExtent3d geometry, corners;
  // Both vertices sit at x = 2, so the box with flag 0 has a minimum x of exactly 2. The geometry
  // box with flag 1 must reach the far side of the circles, at x = -2 and y = 2.
  ASSERT_EQ(brep->CalculateBoundingBox(geometry, 1), 1000);
  ASSERT_EQ(brep->CalculateBoundingBox(corners, 0), 1000);
  EXPECT_LE(geometry.GetMin().x, -2 + 1e-9);
  EXPECT_GE(geometry.GetMax().y, 2 - 1e-9);
  EXPECT_EQ(corners.GetMin().x, 2.0);
  // The seam is a seam of the band's surface; the circles are not.
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  const QkSurface* band = Faces(*brep)[0]->GetSurface();
  EXPECT_EQ(edges[2]->IsSeam(band, 0), 1);
  EXPECT_EQ(edges[0]->IsSeam(band, 0), 0);
  EXPECT_EQ(edges[2]->IsSeam(Faces(*brep)[1]->GetSurface(), 0), 0);
  // Inside out, the volumes read the other way until the infinite region is found again.
  delete brep;
  // Every call in this test must have left the trace empty.
  ExpectNoTrace();
}

// The block's bottom face has an outer loop and a hole. The seamless band's circles each wrap once
// around the closed u direction and enclose nothing in (u, v), so their orientation must come back
// unknown.
TEST_F(QkBrepSplitTest, LoopsAreOuterInnerOrWrapping) {
  QkBrep* block = solid::Build(context, solid::BlockWithHole());
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(solid::SetPlanarUVCurves(*block), 1000);
  QkBrep* cylinder = Cylinder();
  QkBrep* band = Cylinder(false, false);
  ASSERT_TRUE(cylinder && band);
  const struct {
    const char* name;
    const QkFace* face;
    uint32_t loop;
    QkOrTy expected;
  } cases[] = {
      {"the block's outer loop", Faces(*block)[0], 0, QK_OR_SAME},
      {"the block's hole", Faces(*block)[0], 1, QK_OR_OPPOSITE},
      {"the top's hole", Faces(*block)[1], 1, QK_OR_OPPOSITE},
      {"the seamed band's loop", Faces(*cylinder)[0], 0, QK_OR_SAME},
      {"a disc's circle", Faces(*cylinder)[1], 0, QK_OR_SAME},
      {"the bottom circle of a band without a seam", Faces(*band)[0], 0, QK_OR_UNKNOWN},
      {"the top circle of a band without a seam", Faces(*band)[0], 1, QK_OR_UNKNOWN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument takes 0 and then 1, and both passes must give the same orientation and an
    // extent that is not inverted.
    for (int pass : {0, 1}) {
      QkOrTy orientation = QK_OR_SAME;
      QkExtent2d extent;
      ASSERT_EQ(c.face->ComputeLoopOrientation(Loops(c.face)[c.loop], orientation, &extent, pass), 1000)
          << DescribeTrace();
      EXPECT_EQ(orientation, c.expected);
      EXPECT_LE(extent.GetMin().x, extent.GetMax().x);
    }
  }
  // Turned over, the outer loop reads inner.
  QkFace* bottom = Faces(*block)[0];
  // Flipping the face reverses the sense of its loops, so the outer loop reads opposite. The
  // second flip restores the face before the next check.
  ASSERT_EQ(bottom->FlipFaceOrientation(), 1000);
  QkOrTy orientation;
  ASSERT_EQ(bottom->ComputeLoopOrientation(Loops(bottom)[0], orientation, nullptr, 0), 1000);
  EXPECT_EQ(orientation, QK_OR_OPPOSITE);
  ASSERT_EQ(bottom->FlipFaceOrientation(), 1000);
  // A loop that belongs to another face, here the band's, is rejected with 1001. That expected
  // trace entry is then cleared.
  EXPECT_EQ(bottom->ComputeLoopOrientation(Loops(Faces(*band)[0])[0], orientation, nullptr, 0), 1001);
  qkos_ClearTrace();
  delete band;
  delete cylinder;
  delete block;
}

// The unit square in z = 0 is traversed counter-clockwise when seen from +Z. The reversed list
// with flags of 2 is expected to read clockwise about the same direction.
TEST_F(QkBrepSplitTest, ProjectedLoopsTurnAboutTheDirection) {
  std::vector<QkLine*> sides;
  const QkVector3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int i = 0; i < 4; ++i) sides.push_back(new (context) QkLine(corners[i], corners[(i + 1) % 4]));
  QkTA<QkCurve*> curves;
  for (QkLine* l : sides) curves.Add(l);
  QkTA<QkCurve*> reversed;
  for (int i = 3; i >= 0; --i) reversed.Add(sides[i]);
  QkTA<int> forward, backward, shortList;
  for (int i = 0; i < 4; ++i) {
    forward.Add(1);
    backward.Add(2);
  }
  shortList.Add(1);
  const struct {
    const char* name;
    const QkTA<QkCurve*>* curves;
    const QkTA<int>* flags;
    QkVector3d direction;
    QkOrTy expected;
  } cases[] = {
      {"counter-clockwise about +Z", &curves, &forward, {0, 0, 1}, QK_OR_SAME},
      {"the same about -Z", &curves, &forward, {0, 0, -1}, QK_OR_OPPOSITE},
      {"clockwise about +Z", &reversed, &backward, {0, 0, 1}, QK_OR_OPPOSITE},
      {"seen edge-on", &curves, &forward, {1, 0, 0}, QK_OR_UNKNOWN},
  };
  // Seen along +X, the square projects onto a line segment with no area, which is why that case
  // expects QK_OR_UNKNOWN.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkOrTy orientation = QK_OR_UNKNOWN;
    QkExtent2d extent;
    ASSERT_EQ(QkCompositeCurve::ComputeProjectedLoopOrientation(*c.curves, *c.flags, c.direction,
                                                                orientation, &extent),
              1000);
    EXPECT_EQ(orientation, c.expected);
  }
  // Both calls must return 1007: the first because its flag list has 1 entry for 4 curves, the
  // second because the direction is the zero vector.
  QkOrTy orientation;
  EXPECT_EQ(QkCompositeCurve::ComputeProjectedLoopOrientation(curves, shortList, QkVector3d(0, 0, 1),
                                                              orientation, nullptr),
            1007);
  EXPECT_EQ(QkCompositeCurve::ComputeProjectedLoopOrientation(curves, forward, QkVector3d(0, 0, 0),
                                                              orientation, nullptr),
            1007);
  qkos_ClearTrace();
  for (QkLine* l : sides) delete l;
}

// For each face, the boundary comes back flattened: counts holds one entry per loop, and curves
// holds that many 2D curves per loop, one after another.
TEST_F(QkBrepSplitTest, OrientedTrimBoundariesJoinEndToStart) {
  QkBrep* cylinder = Cylinder();
  QkBrep* block = solid::Build(context, solid::BlockWithHole());
  ASSERT_TRUE(cylinder && block);
  const struct {
    const char* name;
    const QkFace* face;
    std::vector<uint32_t> counts;
  } cases[] = {
      {"the seamed band", Faces(*cylinder)[0], {4}},
      {"a planar face with a hole, no UV curves", Faces(*block)[0], {4, 4}},
  };
  // `at` is the offset of the current loop inside the flat curve array. Indexing with (i + 1) %
  // counts[k] also checks that the loop's last curve ends where its first begins, within 1e-9.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkTA<uint32_t> counts;
    QkTA<QkBSplineCurve*> curves;
    ASSERT_EQ(c.face->CreateOrientedTrimBoundary(context, 1, 1, counts, curves), 1000) << DescribeTrace();
    ASSERT_EQ(counts.GetSize(), c.counts.size());
    uint32_t at = 0;
    for (uint32_t k = 0; k < counts.GetSize(); ++k) {
      EXPECT_EQ(counts[k], c.counts[k]);
      for (uint32_t i = 0; i < counts[k]; ++i) {
        const QkBSplineCurve* a = curves[at + i];
        const QkBSplineCurve* b = curves[at + (i + 1) % counts[k]];
        EXPECT_EQ(a->GetDim(), 2u);
        QkVector3d end, start;
        ASSERT_EQ(a->EvaluatePoint(a->GetNaturalInterval().GetMax(), end), 1000);
        ASSERT_EQ(b->EvaluatePoint(b->GetNaturalInterval().GetMin(), start), 1000);
        EXPECT_LE((end - start).Length(), 1e-9) << i;
      }
      at += counts[k];
    }
    // The returned curves belong to the caller, who frees them here.
    for (uint32_t i = 0; i < curves.GetSize(); ++i) delete curves[i];
  }
  QkTA<uint32_t> counts;
  QkTA<QkBSplineCurve*> curves;
  // With 2 in place of the first 1 the call fails with 1001 and returns no loop counts.
  EXPECT_EQ(Faces(*block)[0]->CreateOrientedTrimBoundary(context, 2, 1, counts, curves), 1001);
  EXPECT_EQ(counts.GetSize(), 0u);
  qkos_ClearTrace();
  delete block;
  delete cylinder;
}

// A line across the square with a hole, and the diagonal through its corners.
TEST_F(QkBrepSplitTest, CurvesClassifyAgainstAFace) {
  solid::BodySpec body = solid::BlockWithHole();
  solid::BodySpec sheet;
  sheet.closed = false;
  sheet.vertices = body.vertices;
  sheet.edges = body.edges;
  sheet.faces = {body.faces[1]};  // the top: outer square and the hole
  QkBrep* brep = solid::Build(context, sheet);
  ASSERT_NE(brep, nullptr);
  QkFace* face = Faces(*brep)[0];
  QkTA<QkVertex*> vertices;
  QkTA<QkEdge*> edges;
  face->GetVertices(vertices);
  face->GetEdges(edges);
  QkLine across(QkVector3d(-1, 5, 10), QkVector3d(11, 5, 10));
  QkCurveClass classes(&across, across.GetNaturalInterval(), nullptr, 1e-7, 20, nullptr);
  ASSERT_EQ(classes.IntersectVertices(vertices, *face->GetSurface(), 1, nullptr), 1000);
  ASSERT_EQ(classes.IntersectEdges(edges, *face->GetSurface(), 1, nullptr), 1000) << DescribeTrace();
  // Five intervals result: before the square, inside it, across the hole, inside again, and past
  // the far side. Only the two stretches of face report QK_POINT_INSIDE at their middle, which is
  // point class 1.
  ASSERT_EQ(classes.GetSize(), 5u);
  const QkPointClassType inside[5] = {QK_POINT_UNCLASSIFIED, QK_POINT_INSIDE, QK_POINT_UNCLASSIFIED,
                                      QK_POINT_INSIDE, QK_POINT_UNCLASSIFIED};
  const double x[6] = {-1, 0, 3, 7, 10, 11};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    QkCurveInterval interval = classes.GetAt(i);
    EXPECT_NEAR(interval.GetInterval().GetMin(), (x[i] + 1) / 12, 1e-12);
    EXPECT_NEAR(interval.GetInterval().GetMax(), (x[i + 1] + 1) / 12, 1e-12);
    EXPECT_EQ(interval.GetPointClass(1).GetPointClass(), inside[i]);
    // Each interval end found on the boundary names an edge, and evaluating that edge at the
    // reported parameter must land at (x, 5, 10). Only the line's own start and end stay
    // unclassified.
    for (uint32_t end : {0u, 2u}) {
      const QkPointClass c = interval.GetPointClass(end);
      const bool onBoundary = !((i == 0 && end == 0) || (i == 4 && end == 2));
      EXPECT_EQ(c.GetPointClass(), onBoundary ? QK_POINT_ON_BOUNDARY : QK_POINT_UNCLASSIFIED);
      if (!onBoundary) continue;
      const QkEdge* edge = static_cast<const QkEdge*>(c.GetObject());
      ASSERT_NE(edge, nullptr);
      QkVector3d p;
      ASSERT_EQ(edge->GetCurve()->EvaluatePoint(c.GetTParam(), p), 1000);
      ExpectVec(p, x[end == 0 ? i : i + 1], 5, 10);
    }
  }
  // The diagonal passes through the corners at 0, 3, 7 and 10 along x = y. So intervals 1 to 4
  // each start at a vertex, not on an edge's interior.
  QkLine diagonal(QkVector3d(-1, -1, 10), QkVector3d(11, 11, 10));
  QkCurveClass corners(&diagonal, diagonal.GetNaturalInterval(), nullptr, 1e-7, 20, nullptr);
  ASSERT_EQ(corners.IntersectVertices(vertices, *face->GetSurface(), 1, nullptr), 1000);
  ASSERT_EQ(corners.IntersectEdges(edges, *face->GetSurface(), 1, nullptr), 1000);
  ASSERT_EQ(corners.GetSize(), 5u);
  for (uint32_t i = 1; i < 5; ++i) {
    const QkPointClass c = corners.GetAt(i).GetPointClass(0);
    EXPECT_EQ(c.GetPointClass(), QK_POINT_AT_VERTEX);
    ASSERT_NE(c.GetObject(), nullptr);
    const QkVector3d p = static_cast<const QkVertex*>(c.GetObject())->GetPoint();
    EXPECT_EQ(p.x, p.y);
  }
  // More intervals than the count given.
  QkCurveClass few(&across, across.GetNaturalInterval(), nullptr, 1e-7, 3, nullptr);
  EXPECT_EQ(few.IntersectEdges(edges, *face->GetSurface(), 1, nullptr), 1007);
  qkos_ClearTrace();
  delete brep;
}

// After the split, the 10-long first edge ends at the new vertex (3, 0, 0), which is 0.3 of its
// length. The second edge takes over from there, along with the copy-and-split attribute. One new
// edge and one new vertex take the counts to 25 and 17.
TEST_F(QkBrepSplitTest, EdgeSplitsKeepEveryUsePairedAndCutTheUVCurves) {
  QkBrep* block = solid::Build(context, solid::BlockWithHole());
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(solid::SetPlanarUVCurves(*block), 1000);
  QkTA<QkEdge*> edges;
  block->GetEdges(edges);
  QkEdge* edge = edges[0];  // (0, 0, 0) to (10, 0, 0)
  ASSERT_EQ(edge->AddAttribute(new (context) QkLongAttribute(9509, 7, QK_ATTRIBUTE_COPY_AND_SPLIT)),
            1000);
  QkVertex* vertex = nullptr;
  QkEdge* second = nullptr;
  QkEdgeuse* use = nullptr;
  ASSERT_EQ(block->SplitEdge(edge, 0.3, vertex, second, use), 1000) << DescribeTrace();
  EXPECT_EQ(block->ValidatePointers(), 1000) << DescribeTrace();
  ExpectVec(vertex->GetPoint(), 3, 0, 0);
  EXPECT_EQ(edge->GetEndVertex(), vertex);
  EXPECT_EQ(second->GetStartVertex(), vertex);
  EXPECT_EQ(second->GetPrimaryEdgeuse(), use);
  EXPECT_EQ(second->GetSize(), 4u);
  EXPECT_NE(second->FindAttribute(9509), nullptr);
  EXPECT_EQ(Count(*block, 1), 25u);
  EXPECT_EQ(Count(*block, 2), 17u);
  // Each UV curve ends where its edge does.
  for (QkEdge* e : {edge, second}) {
    // An edge's uses form a ring through GetNext, which is left once it returns to the head. Every
    // use's UV curve must map, through its face's surface, onto its edge's end vertices within
    // 1e-12.
    for (QkTopology* t = e->GetList(); t; t = t->GetNext()) {
      const QkEdgeuse* u = static_cast<const QkEdgeuse*>(t);
      const QkBSplineCurve* uv = u->GetUVTrimCurve();
      ASSERT_NE(uv, nullptr);
      const QkSurface* s = u->GetLoopuse()->GetFaceuse()->GetFace()->GetSurface();
      for (int end = 0; end < 2; ++end) {
        QkVector3d q, p;
        ASSERT_EQ(uv->EvaluatePoint(end ? uv->GetNaturalInterval().GetMax() : uv->GetNaturalInterval().GetMin(), q), 1000);
        ASSERT_EQ(s->EvaluatePoint(QkVector2d(q.x, q.y), p), 1000);
        const QkVertex* v = end ? e->GetEndVertex() : e->GetStartVertex();
        EXPECT_LE((p - v->GetPoint()).Length(), 1e-12);
      }
      if (t->GetNext() == e->GetList()) break;
    }
  }
  // The split moves no geometry, so the volume stays 840, the same value as (100 - 16) · 10.
  double volume = 0;
  ASSERT_EQ(qkcheck::NativeVolume(*block, volume), 1000);
  EXPECT_NEAR(volume, 840.0, 1e-9);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*block);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_NEAR(check.occtVolume, 840.0, 840e-9);
  // 0.0 does not lie strictly inside the edge's interval, so the split is refused with the trace
  // entry quoted below.
  EXPECT_EQ(block->SplitEdge(edge, 0.0, vertex, second, use), 1007);
  ExpectTrace({{1007, "QkBrepSplit.cpp", "a split parameter outside the inside of the edge's interval"}});
  delete block;

  // A wire edge splits into two wire edges; with the first switch set, a vertex left without
  // uses by a deleted face stays.
  QkBrep* wire = new (context) QkBrep();
  QkEdge* w = nullptr;
  ASSERT_EQ(wire->CreateWireEdgeFromCurve(new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)),
                                          QkExtent1d(0, 1), w),
            1000);
  ASSERT_EQ(wire->SplitEdge(w, 0.25, vertex, second, use), 1000);
  EXPECT_EQ(wire->ValidatePointers(), 1000) << DescribeTrace();
  QkTA<QkEdge*> wires;
  wire->GetWireEdges(wires);
  EXPECT_EQ(wires.GetSize(), 2u);
  delete wire;
  // The square has four vertices plus the one the split adds. With the first switch set, all five
  // survive deleting the face; without it, none are left.
  for (int keep : {0, 1}) {
    QkBrep* sheet = solid::Build(context, solid::Square(10));
    sheet->GetEdges(edges);
    ASSERT_EQ(sheet->SplitEdge(edges[0], 0.5, vertex, second, use), 1000);
    sheet->SetFirstSwitch(keep);
    ASSERT_EQ(sheet->DeleteFace(Faces(*sheet)[0]), 1000);
    EXPECT_EQ(Count(*sheet, 2), keep ? 5u : 0u);
    EXPECT_EQ(sheet->ValidatePointers(), 1000) << DescribeTrace();
    delete sheet;
  }
  ExpectNoTrace();
}

// Splitting the 10 x 10 square along its diagonal leaves two triangles of area 50. The original
// face stays first in Faces and keeps its colour, and the new face is the only entry in `faces`.
// The new edge is used once by each face.
TEST_F(QkBrepSplitTest, FacesSplitAlongCurves) {
  // The 10 x 10 square along its diagonal: two faces of area 50 sharing the new edge, the
  // original first with its colour.
  QkBrep* square = solid::Build(context, solid::Square(10));
  ASSERT_NE(square, nullptr);
  ASSERT_EQ(solid::SetPlanarUVCurves(*square), 1000);
  QkFace* face = Faces(*square)[0];
  square->SetSecondSwitch(1);
  QkLine diagonal(QkVector3d(0, 0, 0), QkVector3d(10, 10, 0));
  QkTA<QkCurve*> curves;
  curves.Add(&diagonal);
  QkTA<QkFace*> faces;
  QkTA<QkEdge*> edges;
  ASSERT_EQ(square->SplitFace(face, 1e-7, curves, nullptr, faces, edges, 0), 1000) << DescribeTrace();
  EXPECT_EQ(square->ValidatePointers(), 1000) << DescribeTrace();
  ASSERT_EQ(faces.GetSize(), 1u);
  ASSERT_EQ(edges.GetSize(), 1u);
  EXPECT_EQ(Faces(*square)[0], face);
  EXPECT_NE(face->FindAttribute(QK_COLOR_ATTRIBUTE_ID), nullptr);
  EXPECT_NEAR(FaceArea(*face), 50.0, 1e-9);
  EXPECT_NEAR(FaceArea(*faces[0]), 50.0, 1e-9);
  EXPECT_EQ(edges[0]->GetNumberFaceOccurances(face), 1u);
  EXPECT_EQ(edges[0]->GetNumberFaceOccurances(faces[0]), 1u);
  EXPECT_TRUE(qkcheck::CheckBrep(*square).valid);
  delete square;

  // Across the square with a hole: the first stretch joins the outer loop and the hole, the
  // second cuts the joined loop in two.
  solid::BodySpec body = solid::BlockWithHole();
  solid::BodySpec holed;
  holed.closed = false;
  holed.vertices = body.vertices;
  holed.edges = body.edges;
  holed.faces = {body.faces[1]};
  QkBrep* sheet = solid::Build(context, holed);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(solid::SetPlanarUVCurves(*sheet), 1000);
  QkLine across(QkVector3d(-1, 5, 10), QkVector3d(11, 5, 10));
  curves.SetSize(0);
  curves.Add(&across);
  faces.SetSize(0);
  edges.SetSize(0);
  ASSERT_EQ(sheet->SplitFace(Faces(*sheet)[0], 1e-7, curves, nullptr, faces, edges, 0), 1000)
      << DescribeTrace();
  EXPECT_EQ(sheet->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(Count(*sheet, 0), 2u);
  for (QkFace* f : Faces(*sheet)) EXPECT_NEAR(FaceArea(*f), 42.0, 1e-9);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*sheet);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_NEAR(check.occtArea, 84.0, 84e-9);
  delete sheet;

  // A closed curve inside the face, crossing no loop, becomes a seam loop (mode 1).
  QkBrep* plain = solid::Build(context, solid::Square(10));
  ASSERT_EQ(solid::SetPlanarUVCurves(*plain), 1000);
  QkAxis2Placement centre;
  ASSERT_EQ(centre.SetCanonical(QkVector3d(5, 5, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)), 1000);
  uint32_t count = 0;
  QkBSplineCurve* circle = nullptr;
  ASSERT_EQ(QkBSplineCurve::ApproximateArc(context, 3, count, centre, 1.0, 0.0, 360.0, 0, circle), 1000);
  curves.SetSize(0);
  curves.Add(circle);
  faces.SetSize(0);
  edges.SetSize(0);
  QkFace* f = Faces(*plain)[0];
  ASSERT_EQ(plain->SplitFace(f, 1e-7, curves, nullptr, faces, edges, 1), 1000) << DescribeTrace();
  EXPECT_EQ(plain->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(faces.GetSize(), 0u);
  ASSERT_EQ(edges.GetSize(), 1u);
  EXPECT_EQ(edges[0]->GetNumberFaceOccurances(f), 2u);
  EXPECT_EQ(Loops(f).size(), 2u);
  EXPECT_NEAR(FaceArea(*f), 100.0, 1e-9);
  delete circle;
  delete plain;
  ExpectNoTrace();
}

}  // namespace
