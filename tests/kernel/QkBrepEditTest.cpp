// B-reps edited and measured: hand-written bodies with exact geometry (a cube, a block with a
// square hole, sheets), their native volumes and areas, copies, transforms and mirrors, turned
// faces and loops, merged and deleted faces, wire edges and shell vertices, senses set right,
// non-manifold edges, the infinite region found from the volumes, and what ValidatePointers
// finds in a B-rep broken by hand.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KernelTestSupport.h"
#include "QkSolidFixtures.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkLine.h"
#include "qk/QkBrep.h"
#include "qk/QkMemPool.h"
#include "QkBrepCheck.h"

namespace {

class QkBrepEditTest : public PooledKernelTest {
 protected:
  // A fixture built with exact UV curves on its planar faces.
  QkBrep* Make(const solid::BodySpec& body, bool uvCurves = true) {
    QkBrep* brep = solid::Build(context, body);
    EXPECT_NE(brep, nullptr) << DescribeTrace();
    if (brep && uvCurves) {
      EXPECT_EQ(solid::SetPlanarUVCurves(*brep), 1000) << DescribeTrace();
    }
    return brep;
  }
  static uint32_t Count(const QkBrep& b, int what) {
    QkTA<QkFace*> f;
    QkTA<QkEdge*> e;
    QkTA<QkVertex*> v;
    QkTA<QkRegion*> r;
    switch (what) {
      case 0: b.GetFaces(f); return f.GetSize();
      case 1: b.GetEdges(e); return e.GetSize();
      case 2: b.GetVertices(v); return v.GetSize();
      default: b.GetRegions(r); return r.GetSize();
    }
  }
  static double Volume(const QkBrep& b) {
    double v = -1;
    EXPECT_EQ(qkcheck::NativeVolume(b, v), 1000) << DescribeTrace();
    return v;
  }
  static double Area(const QkBrep& b) {
    double a = -1;
    EXPECT_EQ(qkcheck::NativeArea(b, a), 1000) << DescribeTrace();
    return a;
  }
};

void ExpectNear(double got, double expected, double relative) {
  EXPECT_NEAR(got, expected, relative * std::fabs(expected)) << got;
}

template <class T>
std::vector<T*> Kids(const QkOwningTopology* owner) {
  std::vector<T*> out;
  QkTopology* c = owner->GetList();
  for (uint32_t i = 0; i < owner->GetSize() && c; ++i, c = c->GetNext())
    out.push_back(static_cast<T*>(c));
  return out;
}

std::vector<QkFace*> FacesOf(const QkBrep& b) {
  QkTA<QkFace*> f;
  b.GetFaces(f);
  std::vector<QkFace*> out;
  for (uint32_t i = 0; i < f.GetSize(); ++i) out.push_back(f[i]);
  return out;
}

std::vector<QkEdgeuse*> UsesOf(const QkLoopuse* lu) {
  QkTA<QkEdgeuse*> u;
  lu->GetEdgeuses(u);
  std::vector<QkEdgeuse*> out;
  for (uint32_t i = 0; i < u.GetSize(); ++i) out.push_back(u[i]);
  return out;
}

// The largest distance between an edge's points and its uses' UV curves mapped onto the face's
// surface, at 17 points of each (the fixtures' UV curves run with their edges' parameters).
double MaxUVDeviation(const QkBrep& b) {
  double worst = 0;
  for (QkFace* f : FacesOf(b)) {
    QkTA<QkLoopuse*> loops;
    f->GetUpwardLoopuses(loops);
    for (uint32_t l = 0; l < loops.GetSize(); ++l)
      for (QkEdgeuse* e : UsesOf(loops[l])) {
        const QkBSplineCurve* uv = e->GetUVTrimCurve();
        if (!e->GetEdge()) continue;
        if (!uv) return INFINITY;
        const QkExtent1d a = uv->GetNaturalInterval(), t = e->GetEdge()->GetInterval();
        for (int i = 0; i <= 16; ++i) {
          const double s = i / 16.0;
          QkVector3d p, q, r;
          if (uv->EvaluatePoint(a.GetMin() + s * (a.GetMax() - a.GetMin()), p) != 1000 ||
              f->GetSurface()->EvaluatePoint(QkVector2d(p.x, p.y), q) != 1000 ||
              e->GetEdge()->GetCurve()->EvaluatePoint(t.GetMin() + s * (t.GetMax() - t.GetMin()),
                                                      r) != 1000)
            return INFINITY;
          worst = std::max(worst, (q - r).Length());
        }
      }
  }
  return worst;
}

// Everything the edits may change, as text: per face its sense, its uses' orientations and
// shells, and per loop use its chain (uses, orientations, UV curves' control points); the
// surfaces' points and normals at a few parameters; the edges' rings.
std::string Snapshot(const QkBrep& b) {
  std::string s;
  char buf[160];
  auto put = [&](const void* p) {
    std::snprintf(buf, sizeof buf, "%p ", p);
    s += buf;
  };
  for (QkFace* f : FacesOf(b)) {
    QkFaceuse *up, *down;
    f->GetFaceuses(up, down);
    std::snprintf(buf, sizeof buf, "\nface sense %d up %d ", f->GetSense(), up->GetOrientation());
    s += buf;
    put(up);
    put(up->GetShell());
    put(down->GetShell());
    for (QkFaceuse* fu : {up, down})
      for (QkLoopuse* lu : Kids<QkLoopuse>(fu)) {
        s += "\n loop use ";
        put(lu);
        put(lu->GetLoop()->GetUpwardLoopuse());
        for (QkEdgeuse* e : UsesOf(lu)) {
          put(e);
          std::snprintf(buf, sizeof buf, "o%d ", e->GetOrientation());
          s += buf;
          if (const QkBSplineCurve* c = e->GetUVTrimCurve()) {
            QkVector3d p0, p1;
            c->EvaluatePoint(c->GetNaturalInterval().GetMin(), p0);
            c->EvaluatePoint(c->GetNaturalInterval().GetMax(), p1);
            std::snprintf(buf, sizeof buf, "[%.17g %.17g %.17g %.17g] ", p0.x, p0.y, p1.x, p1.y);
            s += buf;
          }
        }
      }
    for (double u : {0.25, 0.5}) {
      QkVector3d p, n;
      f->GetSurface()->EvaluatePoint(QkVector2d(u, 0.75 * u), p);
      f->GetSurface()->EvaluateNormal(QkVector2d(u, 0.75 * u), 1, 1, n);
      std::snprintf(buf, sizeof buf, "(%.17g %.17g %.17g | %.17g %.17g %.17g) ", p.x, p.y, p.z, n.x,
                    n.y, n.z);
      s += buf;
    }
  }
  QkTA<QkEdge*> edges;
  b.GetEdges(edges);
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    s += "\nring ";
    for (QkEdgeuse* e : Kids<QkEdgeuse>(edges[i])) put(e);
  }
  return s;
}

// ---- the fixtures ---------------------------------------------------------------------------

TEST_F(QkBrepEditTest, FixturesBuildValidAndMeasureTheirClosedForms) {
  const struct {
    const char* name;
    solid::BodySpec body;
    int manifold;
    double volume;  // < 0: open, not measured
    double area;
    uint32_t faces, edges, vertices, regions;
  } cases[] = {
      {"unit cube", solid::UnitCube(), 1, 1.0, 6.0, 6, 12, 8, 2},
      {"block with a square hole", solid::BlockWithHole(), 1, 840.0, 728.0, 10, 24, 16, 2},
      {"open sheet of two squares", solid::TwoSquares(), 0, -1, 2.0, 2, 7, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool uv : {false, true}) {
      SCOPED_TRACE(uv ? "with UV curves" : "from the edges' curves");
      QkBrep* brep = Make(c.body, uv);
      ASSERT_NE(brep, nullptr);
      EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
      EXPECT_EQ(brep->IsManifoldSolid(), c.manifold);
      EXPECT_EQ(Count(*brep, 0), c.faces);
      EXPECT_EQ(Count(*brep, 1), c.edges);
      EXPECT_EQ(Count(*brep, 2), c.vertices);
      EXPECT_EQ(Count(*brep, 3), c.regions);
      if (c.volume > 0) ExpectNear(Volume(*brep), c.volume, 1e-12);
      ExpectNear(Area(*brep), c.area, 1e-12);
      EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
      // OCCT as oracle: valid, the same volume or area, the same counts.
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      EXPECT_EQ(check.nativeCode, 1000);
      ASSERT_EQ(check.occtCode, 1000) << check.problem;
      EXPECT_TRUE(check.valid);
      EXPECT_EQ(check.solid, c.volume > 0);
      if (c.volume > 0) ExpectNear(check.occtVolume, c.volume, 1e-9);
      ExpectNear(check.occtArea, c.area, 1e-9);
      EXPECT_LE(check.RelativeDifference(), 1e-9);
      EXPECT_EQ(check.occtSolids, c.volume > 0 ? 1u : 0u);
      EXPECT_EQ(check.occtFaces, c.faces);
      EXPECT_EQ(check.occtEdges, c.edges);
      EXPECT_EQ(check.occtVertices, c.vertices);
      delete brep;
    }
  }
  ExpectNoTrace();
}

// The unit cube whose first edge runs on a curve of degree 1 that ends in a piece of no length at
// its end vertex, rational or not (one of Door_Lock's edges arrives so, placed by a body
// transform). Its planar faces' UV curves carry that piece, so they are only C0 at its knot.
// OCCT's same-parameter step makes such a curve C1 piece by piece, and a rational piece shorter
// than 1e-7 made it read a pole count it never wrote and allocate by it (an exception, or
// gigabytes on end): the bridge must not hand such an edge to that step. The check must find the
// cube valid, whole and of volume 1 either way. The read shows only to valgrind's memcheck:
// test_kernel.Memcheck runs this case under it.
TEST_F(QkBrepEditTest, AnEdgeWithAShortRationalPieceBridgesWhole) {
  const struct {
    const char* name;
    double piece;
    bool rational;
  } cases[] = {
      {"rational, a piece of 1e-8", 1e-8, true},
      {"rational, a piece of 1e-7", 1e-7, true},
      {"rational, a piece of 1e-3", 1e-3, true},
      {"polynomial, a piece of 1e-8", 1e-8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool uv : {false, true}) {
      SCOPED_TRACE(uv ? "with UV curves" : "from the edges' curves");
      const solid::BodySpec body = solid::UnitCube();
      QkTA<QkAttribute*> attributes;
      QkBrepData* data = solid::MakeData(context, body, attributes);
      const QkVector3d a = body.vertices[body.edges[0].first];
      const QkVector3d b = body.vertices[body.edges[0].second];
      QkTA<QkVector3d> points;
      for (const QkVector3d& p : {a, b, b}) points.Add(p);
      QkTA<uint32_t> mults;
      for (uint32_t m : {2u, 1u, 2u}) mults.Add(m);
      QkTA<double> knots, weights;
      for (double k : {0.0, 1.0, 1.0 + c.piece}) knots.Add(k);
      for (double w : {1.0, 2.0, 1.0}) weights.Add(w);
      QkBSplineCurve* curve = nullptr;
      ASSERT_EQ(QkBSplineCurve::CreateCanonical(context, 3, 1, points, 0, mults, knots, 0,
                                                c.rational ? &weights : nullptr, nullptr, curve),
                1000)
          << DescribeTrace();
      QkEdgeData& edge = data->m_edges->GetDataArray()[0];
      QkCurve*& slot = data->m_curves->GetDataArray()[edge.m_curve];
      delete slot;
      slot = curve;
      edge.m_interval = QkExtent1d(0.0, 1.0 + c.piece);
      QkBrep* brep = new (context) QkBrep();
      ASSERT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
      delete data;
      if (uv) {
        EXPECT_EQ(solid::SetPlanarUVCurves(*brep), 1000) << DescribeTrace();
      }
      ExpectNear(Volume(*brep), 1.0, 1e-12);
      const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
      ASSERT_EQ(check.occtCode, 1000) << check.problem;
      EXPECT_TRUE(check.valid);
      EXPECT_EQ(check.occtSolids, 1u);
      EXPECT_EQ(check.occtFaces, 6u);
      EXPECT_EQ(check.occtEdges, 12u);
      ExpectNear(check.occtVolume, 1.0, 1e-9);
      delete brep;
    }
  }
  ExpectNoTrace();
}

// The block with three edge-use senses written the wrong way: it builds (the loops can be
// joined), fails ValidatePointers, and FixBadEdgeOrientations turns exactly those three pairs.
TEST_F(QkBrepEditTest, SensesWrittenWrongAreCountedAndTurnedBack) {
  solid::BodySpec body = solid::BlockWithHole();
  body.faces[2].loops[0][0].second ^= 1;  // front: edge 0
  body.faces[6].loops[0][1].second ^= 1;  // hole wall: edge 16
  body.faces[1].loops[1][0].second ^= 1;  // top's hole: edge 19
  QkBrep* brep = Make(body);
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->ValidatePointers(), 1001);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_NE(qkos_GetTrace()[0].text.find("does not end where the next use starts"),
            std::string::npos)
      << DescribeTrace();
  qkos_ClearTrace();
  uint32_t fixed = 99;
  EXPECT_EQ(brep->FixBadEdgeOrientations(fixed), 1000);
  EXPECT_EQ(fixed, 3u);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(brep->IsManifoldSolid(), 1);
  ExpectNear(Volume(*brep), 840.0, 1e-12);
  EXPECT_EQ(brep->FixBadEdgeOrientations(fixed), 1000);
  EXPECT_EQ(fixed, 0u);
  delete brep;
  ExpectNoTrace();
}

// Four pages of a book on one spine edge: the edge's uses form a ring of pairs.
TEST_F(QkBrepEditTest, EdgesOfMoreThanTwoFacesFormRingsOfPairs) {
  solid::BodySpec book;
  book.closed = false;
  using solid::V;
  book.vertices = {V(0, 0, 0), V(0, 0, 1), V(1, 0, 0), V(1, 0, 1), V(0, 1, 0), V(0, 1, 1),
                   V(-1, 0, 0), V(-1, 0, 1), V(0, -1, 0), V(0, -1, 1)};
  book.edges = {{0, 1}};
  for (uint32_t page = 0; page < 4; ++page) {
    const uint32_t a = 2 + 2 * page, b = a + 1;
    const uint32_t e = static_cast<uint32_t>(book.edges.size());
    book.edges.push_back({0, a});
    book.edges.push_back({a, b});
    book.edges.push_back({b, 1});
    const QkVector3d dir = book.vertices[a];
    book.faces.push_back({V(0, 0, 0), dir * V(0, 0, 1), {{{e, 1}, {e + 1, 1}, {e + 2, 1}, {0, 0}}}});
  }
  QkBrep* brep = Make(book);
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(brep->IsManifoldSolid(), 0);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);
  std::vector<QkEdgeuse*> ring = Kids<QkEdgeuse>(edges[0]);
  ASSERT_EQ(ring.size(), 8u);
  EXPECT_EQ(ring[0], edges[0]->GetPrimaryEdgeuse());
  std::vector<const QkFace*> pages;
  for (size_t i = 0; i < ring.size(); i += 2) {
    EXPECT_EQ(ring[i + 1], ring[i]->GetMate());
    pages.push_back(ring[i]->GetLoopuse()->GetFaceuse()->GetFace());
    EXPECT_EQ(edges[0]->GetNumberFaceOccurances(pages.back()), 1u);
  }
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(std::unique(pages.begin(), pages.end()) - pages.begin(), 4);
  ExpectNear(Area(*brep), 4.0, 1e-12);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
  EXPECT_EQ(check.occtCode, 1000) << check.problem;
  ExpectNear(check.occtArea, 4.0, 1e-9);
  delete brep;
  ExpectNoTrace();
}

// Faults put into a built cube by hand, through the public list operations.
TEST_F(QkBrepEditTest, ValidatePointersFindsAShellThatNoLongerCloses) {
  QkBrep* brep = Make(solid::UnitCube());
  ASSERT_NE(brep, nullptr);
  QkRegion* solidRegion = Kids<QkRegion>(brep)[1];
  QkShell* inner = Kids<QkShell>(solidRegion)[0];
  QkShell* outer = Kids<QkShell>(brep->GetInfiniteRegion())[0];
  QkFaceuse* moved = Kids<QkFaceuse>(inner)[0];
  inner->Remove(moved);
  outer->PostInsert(moved);
  EXPECT_EQ(brep->ValidatePointers(), 1001);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_NE(qkos_GetTrace()[0].text.find("closed shell"), std::string::npos) << DescribeTrace();
  qkos_ClearTrace();
  outer->Remove(moved);
  inner->PreInsert(moved);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();

  // A UV slot takes only two-dimensional B-spline curves of its own.
  QkFace* face = FacesOf(*brep)[0];
  QkEdgeuse* use = UsesOf(Kids<QkLoopuse>(face->GetUpwardFaceuse())[0])[0];
  QkBSplineCurve* spatial = nullptr;
  ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, 0), QkVector3d(1, 0, 0),
                                              spatial, 0),
            1000);
  EXPECT_EQ(use->SetUVTrimCurve(spatial, 0.0), 1007);
  QkEdgeuse* other = UsesOf(Kids<QkLoopuse>(face->GetUpwardFaceuse())[0])[1];
  EXPECT_EQ(use->SetUVTrimCurve(other->GetUVTrimCurve(), 0.0), 1007);
  ExpectTrace({{1007, "QkBrepEdit.cpp", "a UV trim curve must be a two-dimensional B-spline curve"},
               {1007, "QkBrepEdit.cpp", "the UV trim curve belongs to another slot"}});
  delete spatial;
  // The mate reads the same slot; emptying it deletes the curve.
  EXPECT_EQ(use->GetMate()->GetUVTrimCurve(), use->GetUVTrimCurve());
  EXPECT_EQ(use->GetMate()->SetUVTrimCurve(nullptr, 0.0), 1000);
  EXPECT_EQ(use->GetUVTrimCurve(), nullptr);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  delete brep;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, CopiesAreDeepAndOutliveTheirSource) {
  QkBrep* source = Make(solid::BlockWithHole());
  ASSERT_NE(source, nullptr);
  source->SetTolerance(2e-6);
  source->SetFirstSwitch(1);
  const std::string before = Snapshot(*source);
  QkBrep* copy = new (context) QkBrep(*source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Snapshot(*source), before);
  delete source;
  EXPECT_EQ(copy->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(copy->GetTolerance(), 2e-6);
  EXPECT_EQ(copy->GetFirstSwitch(), 1);
  EXPECT_EQ(Count(*copy, 0), 10u);
  ExpectNear(Volume(*copy), 840.0, 1e-12);
  EXPECT_NE(FacesOf(*copy)[0]->FindAttribute(QK_COLOR_ATTRIBUTE_ID), nullptr);
  EXPECT_EQ(MaxUVDeviation(*copy), 0.0);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*copy);
  EXPECT_TRUE(check.valid) << check.problem;
  ExpectNear(check.occtVolume, 840.0, 1e-9);

  // Assignment releases the target's own topology first; self-assignment changes nothing.
  QkBrep* target = Make(solid::UnitCube());
  ASSERT_NE(target, nullptr);
  *target = *copy;
  EXPECT_EQ(target->ValidatePointers(), 1000) << DescribeTrace();
  ExpectNear(Volume(*target), 840.0, 1e-12);
  const std::string assigned = Snapshot(*target);
  *target = *target;
  EXPECT_EQ(Snapshot(*target), assigned);
  QkBrep* made = nullptr;
  ASSERT_EQ(target->MakeCopy(context, made), 1000);
  ExpectNear(Volume(*made), 840.0, 1e-12);
  delete made;
  delete target;
  delete copy;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, TransformsAndMirrorsKeepTheShapeValid) {
  QkAxis2Placement identity;
  QkAxis2Placement turned;
  ASSERT_EQ(turned.SetCanonical(QkVector3d(5, -2, 1), QkVector3d(0, 1, 0), QkVector3d(-1, 0, 0)),
            1000);
  QkAxis2Placement tilted;
  ASSERT_EQ(tilted.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(1, 1, 0), QkVector3d(0, 1, 1)),
            1000);
  const struct {
    const char* name;
    std::function<int32_t(QkBrep&)> edit;
    double volume, tolerance;
  } cases[] = {
      {"scale 2", [&](QkBrep& b) { QkVector3d s(2, 2, 2); return b.Transform(identity, &s); },
       840.0 * 8, 2e-7},
      {"placement", [&](QkBrep& b) { return b.Transform(turned, nullptr); }, 840.0, 1e-7},
      {"scale 1, 2, 3", [&](QkBrep& b) { QkVector3d s(1, 2, 3); return b.Transform(identity, &s); },
       840.0 * 6, 3e-7},
      {"scale -1, 1, 1 (turns space over)",
       [&](QkBrep& b) { QkVector3d s(-1, 1, 1); return b.Transform(identity, &s); }, 840.0, 1e-7},
      {"mirror in a tilted plane", [&](QkBrep& b) { return b.Mirror(tilted); }, 840.0, 1e-7},
      {"mirror twice",
       [&](QkBrep& b) {
         const int32_t rc = b.Mirror(tilted);
         return rc == 1000 ? b.Mirror(turned) : rc;
       },
       840.0, 1e-7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkBrep* brep = Make(solid::BlockWithHole());
    ASSERT_NE(brep, nullptr);
    ASSERT_EQ(c.edit(*brep), 1000) << DescribeTrace();
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    ExpectNear(Volume(*brep), c.volume, 1e-12);
    EXPECT_LE(MaxUVDeviation(*brep), 1e-7);
    ExpectNear(brep->GetTolerance(), c.tolerance, 1e-12);
    const std::string before = Snapshot(*brep);
    EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
    EXPECT_EQ(Snapshot(*brep), before);  // the volumes read right already
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_TRUE(check.valid) << check.problem;
    ExpectNear(check.occtVolume, c.volume, 1e-9);
    delete brep;
  }
  // A degenerate placement or scale changes nothing.
  QkBrep* brep = Make(solid::UnitCube());
  const std::string before = Snapshot(*brep);
  QkVector3d zero(1, 0, 1);
  EXPECT_EQ(brep->Transform(identity, &zero), 1007);
  EXPECT_EQ(Snapshot(*brep), before);
  ExpectTrace({{1007, "QkBrepEdit.cpp", "a scale that is zero or not finite"}});
  delete brep;
}

TEST_F(QkBrepEditTest, BoxesHoldTheGeometryAndTheSwitchesShareOneWord) {
  QkBrep* block = Make(solid::BlockWithHole());
  ASSERT_NE(block, nullptr);
  QkVector3d two(2, 2, 2);
  ASSERT_EQ(block->Transform(QkAxis2Placement(), &two), 1000);
  for (int flag : {0, 1}) {
    QkExtent3d box;
    ASSERT_EQ(block->CalculateBoundingBox(box, flag), 1000) << DescribeTrace();
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(box.GetMin()[i], 0.0, 1e-9);
      EXPECT_NEAR(box.GetMax()[i], 20.0, 1e-9);
    }
  }
  EXPECT_EQ(block->GetEditingWord(), 0u);
  block->SetSecondSwitch(1);
  EXPECT_EQ(block->GetEditingWord(), 2u);
  block->SetFirstSwitch(1);
  block->SetSecondSwitch(0);
  EXPECT_EQ(block->GetFirstSwitch(), 1);
  EXPECT_EQ(block->GetSecondSwitch(), 0);
  block->SetEditingWord(3);
  EXPECT_EQ(block->GetSecondSwitch(), 1);
  delete block;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, DeletedFacesMergeTheirRegionsAndOrphansGo) {
  QkBrep* cube = Make(solid::UnitCube());
  ASSERT_NE(cube, nullptr);
  ASSERT_EQ(cube->DeleteFace(FacesOf(*cube)[1]), 1000) << DescribeTrace();
  EXPECT_EQ(cube->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(Count(*cube, 0), 5u);
  EXPECT_EQ(Count(*cube, 3), 1u);
  EXPECT_EQ(cube->GetInfiniteRegion()->GetSize(), 1u);  // one two-sided shell
  EXPECT_EQ(Count(*cube, 1), 12u);
  EXPECT_EQ(cube->IsManifoldSolid(), 0);
  ExpectNear(Area(*cube), 5.0, 1e-12);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*cube);
  EXPECT_TRUE(check.valid) << check.problem;
  EXPECT_FALSE(check.solid);
  ExpectNear(check.occtArea, 5.0, 1e-9);
  QkBrep* other = Make(solid::Square(1));
  EXPECT_EQ(cube->DeleteFace(FacesOf(*other)[0]), 1001);
  ExpectTrace({{1001, "QkBrepEdit.cpp", "not a face of this B-rep"}});
  delete cube;

  // The only face of a sheet: its edges and vertices go with it, unless the first switch is
  // set; their curves go to the deleted-curves array when there is one.
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    QkBrep* sheet = Make(solid::Square(10));
    QkTA<QkCurve*> deleted;
    sheet->SetDeletedCurvesArray(&deleted);
    sheet->SetFirstSwitch(keep);
    ASSERT_EQ(sheet->DeleteFace(FacesOf(*sheet)[0]), 1000);
    EXPECT_EQ(sheet->ValidatePointers(), 1000) << DescribeTrace();
    EXPECT_EQ(Count(*sheet, 0), 0u);
    EXPECT_EQ(Count(*sheet, 1), keep ? 4u : 0u);
    EXPECT_EQ(Count(*sheet, 2), keep ? 4u : 0u);
    EXPECT_EQ(deleted.GetSize(), keep ? 0u : 4u);
    for (uint32_t i = 0; i < deleted.GetSize(); ++i) delete deleted[i];
    delete sheet;
  }
  delete other;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, TurningFacesAndLoopsTwiceRestoresEveryValue) {
  const struct {
    const char* name;
    std::function<int32_t(QkBrep&)> edit;
  } cases[] = {
      {"FlipFaceOrientation", [](QkBrep& b) { return FacesOf(b)[0]->FlipFaceOrientation(); }},
      {"SwapUV", [](QkBrep& b) { return FacesOf(b)[1]->SwapUV(); }},
      {"FlipLoopOrientation",
       [](QkBrep& b) {
         QkTA<QkLoop*> loops;
         FacesOf(b)[0]->GetLoops(loops);
         return loops[1]->FlipLoopOrientation();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QkBrep* brep = Make(solid::BlockWithHole());
    ASSERT_NE(brep, nullptr);
    const std::string before = Snapshot(*brep);
    ASSERT_EQ(c.edit(*brep), 1000) << DescribeTrace();
    EXPECT_NE(Snapshot(*brep), before);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    ASSERT_EQ(c.edit(*brep), 1000) << DescribeTrace();
    EXPECT_EQ(Snapshot(*brep), before);
    ExpectNear(Volume(*brep), 840.0, 1e-12);
    delete brep;
  }
  ExpectNoTrace();
}

// SwapUV turns the face's normal over and keeps its loops counter-clockwise about it; the
// area stays.
TEST_F(QkBrepEditTest, SwappedFaceKeepsItsAreaAndTurnsItsNormal) {
  QkBrep* sheet = Make(solid::Square(10));
  QkFace* face = FacesOf(*sheet)[0];
  QkVector3d before, after;
  ASSERT_EQ(face->GetSurface()->EvaluateNormal(QkVector2d(1, 2), 1, 1, before), 1000);
  ASSERT_EQ(face->SwapUV(), 1000);
  ASSERT_EQ(face->GetSurface()->EvaluateNormal(QkVector2d(2, 1), 1, 1, after), 1000);
  ExpectVec(after, -before.x, -before.y, -before.z);
  EXPECT_EQ(face->GetSense(), QK_OR_SAME);
  double area = 0;
  EXPECT_EQ(qkcheck::NativeFaceArea(*face, area), 1000) << DescribeTrace();
  ExpectNear(area, 100.0, 1e-12);
  EXPECT_LE(MaxUVDeviation(*sheet), 1e-12);
  const qkcheck::BrepCheck check = qkcheck::CheckFace(*face);
  EXPECT_TRUE(check.valid) << check.problem;
  ExpectNear(check.occtArea, 100.0, 1e-9);
  // Turned over: the loop runs the wrong way for the face's new sense; turned again it is back.
  ASSERT_EQ(face->FlipFaceOrientation(), 1000);
  EXPECT_EQ(face->GetSense(), QK_OR_OPPOSITE);
  EXPECT_EQ(qkcheck::NativeFaceArea(*face, area), 1000);
  ExpectNear(area, -100.0, 1e-12);
  ASSERT_EQ(face->FlipFaceOrientation(), 1000);
  delete sheet;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, MergedBrepsMoveEverythingAndLeaveTheSourcesEmpty) {
  // The cube's six faces as six one-face sheets, merged into the first.
  const solid::BodySpec cube = solid::UnitCube();
  std::vector<QkBrep*> pieces;
  for (const solid::FaceSpec& f : cube.faces) {
    solid::BodySpec one;
    one.closed = false;
    one.vertices = cube.vertices;
    std::vector<std::pair<uint32_t, uint32_t>> loop;
    for (const auto& use : f.loops[0]) {
      loop.push_back({static_cast<uint32_t>(one.edges.size()), use.second});
      one.edges.push_back(cube.edges[use.first]);
    }
    one.faces = {{f.point, f.normal, {loop}}};
    pieces.push_back(Make(one));
    ASSERT_NE(pieces.back(), nullptr);
  }
  pieces[3]->SetTolerance(1e-4);
  for (size_t i = 1; i < pieces.size(); ++i)
    ASSERT_EQ(pieces[0]->MergeBrep(pieces[i], 0, 0, 0), 1000) << DescribeTrace();
  EXPECT_EQ(pieces[0]->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(Count(*pieces[0], 0), 6u);
  EXPECT_EQ(Count(*pieces[0], 3), 1u);
  EXPECT_EQ(pieces[0]->GetTolerance(), 1e-4);
  ExpectNear(Area(*pieces[0]), 6.0, 1e-12);
  for (size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_EQ(Count(*pieces[i], 0) + Count(*pieces[i], 1) + Count(*pieces[i], 2), 0u);
    EXPECT_EQ(Count(*pieces[i], 3), 1u);
    EXPECT_EQ(pieces[i]->ValidatePointers(), 1000);
  }
  // Solids keep their regions; the merged B-rep holds both bodies.
  QkBrep* block = Make(solid::BlockWithHole());
  QkBrep* unit = Make(solid::UnitCube());
  ASSERT_EQ(block->MergeBrep(unit, 0, 0, 0), 1000);
  EXPECT_EQ(Count(*block, 3), 3u);
  ExpectNear(Volume(*block), 841.0, 1e-12);
  EXPECT_EQ(block->MergeBrep(block, 0, 0, 0), 1001);
  EXPECT_EQ(block->MergeBrep(unit, 1, 0, 0), 1001);
  qkos_ClearTrace();
  delete block;
  delete unit;
  for (QkBrep* b : pieces) delete b;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, ShellVerticesAndWireEdgesLiveInTheInfiniteRegion) {
  QkBrep* brep = new (context) QkBrep();
  const QkVector3d marker[4] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  QkVertex* vertex = nullptr;
  for (const QkVector3d& p : marker) ASSERT_EQ(brep->MakeShellVertex(p, vertex), 1000);
  QkLine* line = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(3, 4, 0));
  QkEdge* edge = nullptr;
  ASSERT_EQ(brep->CreateWireEdgeFromCurve(line, QkExtent1d(0.0, 0.5), edge), 1000);
  EXPECT_EQ(edge->GetCurve(), line);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  QkTA<QkVertex*> vertices;
  ASSERT_EQ(brep->GetShellVertices(vertices), 1000);
  ASSERT_EQ(vertices.GetSize(), 4u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(vertices[i]->GetPoint().x, marker[i].x);
  QkTA<QkEdge*> wires;
  ASSERT_EQ(brep->GetWireEdges(wires), 1000);
  ASSERT_EQ(wires.GetSize(), 1u);
  ExpectVec(wires[0]->GetEndVertex()->GetPoint(), 1.5, 2, 0);
  // Copied, moved and bridged with the rest.
  QkBrep* copy = new (context) QkBrep(*brep);
  QkAxis2Placement shifted;
  ASSERT_EQ(shifted.SetCanonical(QkVector3d(0, 0, 5), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0)),
            1000);
  ASSERT_EQ(copy->Transform(shifted, nullptr), 1000);
  EXPECT_EQ(copy->ValidatePointers(), 1000) << DescribeTrace();
  copy->GetShellVertices(vertices);
  ExpectVec(vertices[3]->GetPoint(), 0, 0, 6);
  const qkcheck::BrepCheck check = qkcheck::CheckBrep(*copy);
  EXPECT_EQ(check.occtCode, 1000) << check.problem;
  EXPECT_EQ(check.occtEdges, 1u);
  EXPECT_EQ(check.occtVertices, 6u);
  // Refusals leave the B-rep as it was.
  QkLine* other = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  EXPECT_EQ(brep->MakeShellVertex(QkVector3d(NAN, 0, 0), vertex), 1007);
  EXPECT_EQ(brep->CreateWireEdgeFromCurve(other, QkExtent1d(0.5, 2.0), edge), 1007);
  EXPECT_EQ(brep->CreateWireEdgeFromCurve(line, QkExtent1d(0.0, 1.0), edge), 1007);
  ExpectTrace({{1007, "QkBrepEdit.cpp", "a point that is not finite"},
               {1007, "QkBrepEdit.cpp", "an interval that is empty, not finite or outside the curve"},
               {1007, "QkBrepEdit.cpp", "the curve belongs to something else"}});
  delete other;
  delete copy;
  delete brep;
}

TEST_F(QkBrepEditTest, TheInfiniteRegionIsFoundFromTheVolumes) {
  // The hole's faces take volume away (seen from the block's centre): listed first, a region's
  // sum that took any face's share for another's would come out with the wrong sign.
  solid::BodySpec holeFirst = solid::BlockWithHole();
  std::rotate(holeFirst.faces.begin(), holeFirst.faces.begin() + 6, holeFirst.faces.end());
  // A slab 1000 x 1000 x 0.01: its volume is a few millionths of its faces' shares' magnitudes,
  // too little for the volumes' quick rough pass to be trusted, so they are measured in full.
  solid::BodySpec slab = solid::UnitCube();
  auto scaled = [](const QkVector3d& p) { return QkVector3d(1000 * p.x, 1000 * p.y, 0.01 * p.z); };
  for (QkVector3d& v : slab.vertices) v = scaled(v);
  for (solid::FaceSpec& f : slab.faces) f.point = scaled(f.point);
  const struct {
    const char* name;
    solid::BodySpec body;
    double volume;
  } cases[] = {{"unit cube", solid::UnitCube(), 1.0},
               {"block with a hole", solid::BlockWithHole(), 840.0},
               {"block with a hole, the hole's faces first", holeFirst, 840.0},
               {"thin slab", slab, 1e4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    solid::BodySpec body = c.body;
    body.insideOut = true;
    QkBrep* brep = Make(body);
    ASSERT_NE(brep, nullptr);
    ExpectNear(Volume(*brep), -c.volume, 1e-12);  // the region made solid is the outside
    ASSERT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000) << DescribeTrace();
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    ExpectNear(Volume(*brep), c.volume, 1e-12);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    EXPECT_TRUE(check.valid) << check.problem;
    ExpectNear(check.occtVolume, c.volume, 1e-9);
    delete brep;
  }
  QkBrep* sheet = Make(solid::TwoSquares());
  const std::string before = Snapshot(*sheet);
  EXPECT_EQ(sheet->FindAndSetInfiniteRegion(nullptr), 1000);
  EXPECT_EQ(Snapshot(*sheet), before);
  // A shell facing the outside that already lies in it: nothing to change.
  EXPECT_EQ(sheet->FindAndSetInfiniteRegion(Kids<QkShell>(sheet->GetInfiniteRegion())[0]), 1000);
  EXPECT_EQ(Snapshot(*sheet), before);
  qkos_ClearTrace();
  delete sheet;
  ExpectNoTrace();
}

TEST_F(QkBrepEditTest, ALoopBecomesAFaceOfItsOwn) {
  solid::BodySpec twoOuter;
  twoOuter.closed = false;
  using solid::V;
  twoOuter.vertices = {V(0, 0, 0), V(1, 0, 0), V(1, 1, 0), V(0, 1, 0),
                       V(3, 0, 0), V(5, 0, 0), V(5, 2, 0), V(3, 2, 0)};
  twoOuter.edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  twoOuter.faces = {{V(0, 0, 0), V(0, 0, 1),
                     {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}, {{4, 1}, {5, 1}, {6, 1}, {7, 1}}},
                     true}};
  QkBrep* brep = Make(twoOuter);
  ASSERT_NE(brep, nullptr);
  QkFace* face = FacesOf(*brep)[0];
  QkTA<QkLoop*> loops;
  face->GetLoops(loops);
  QkFace* made = nullptr;
  EXPECT_EQ(brep->MakeFaceFromLoopOnFace(face, loops[0], made), 1001);
  ExpectTrace({{1001, "QkBrepEdit.cpp", "the face's first loop stays with it"}});
  ASSERT_EQ(brep->MakeFaceFromLoopOnFace(face, loops[1], made), 1000) << DescribeTrace();
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  EXPECT_EQ(Count(*brep, 0), 2u);
  EXPECT_EQ(loops[1]->GetFace(), made);
  EXPECT_EQ(loops[1]->GetUpwardLoopuse()->GetOrientation(), QK_OR_SAME);
  EXPECT_NE(made->FindAttribute(QK_COLOR_ATTRIBUTE_ID), nullptr);
  double a = 0, b = 0;
  ASSERT_EQ(qkcheck::NativeFaceArea(*face, a), 1000);
  ASSERT_EQ(qkcheck::NativeFaceArea(*made, b), 1000);
  ExpectNear(a, 1.0, 1e-12);
  ExpectNear(b, 4.0, 1e-12);
  EXPECT_TRUE(qkcheck::CheckBrep(*brep).valid);
  EXPECT_EQ(brep->MakeFaceFromLoopOnFace(face, loops[1], made), 1001);
  qkos_ClearTrace();
  delete brep;
}

// Every allocation of the pool failed in turn through a sequence of edits of the block: each
// run ends with a code, nothing leaks and what is left validates.
TEST_F(QkBrepEditTest, EveryAllocationFailureThroughTheEditsEndsWithACode) {
  uint32_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(k);
    QkBrep* block = Make(solid::BlockWithHole());
    QkBrep* cube = Make(solid::UnitCube());
    ASSERT_TRUE(block && cube);
    qkos_FailAllocationAfter(k);
    int32_t rc = 1000;
    QkBrep* copy = nullptr;
    QkVector3d two(2, 2, 2);
    QkAxis2Placement identity;
    uint32_t fixed = 0;
    const std::function<int32_t()> steps[] = {
        [&] { return block->MakeCopy(context, copy); },
        [&] { return copy->Transform(identity, &two); },
        [&] { return copy->Mirror(identity); },
        [&] { return copy->FixBadEdgeOrientations(fixed); },
        [&] {
          const std::vector<QkFace*> faces = FacesOf(*copy);
          return faces.size() > 2 ? copy->DeleteFace(faces[2]) : 1002;
        },
        [&] { return block->MergeBrep(cube, 0, 0, 0); },
        [&] { return block->FindAndSetInfiniteRegion(nullptr); },
        [&] {
          QkBrep assigned;
          assigned = *block;
          return assigned.ValidatePointers();
        },
    };
    for (const auto& step : steps) {
      rc = step();
      if (rc != 1000) break;
    }
    const bool failed = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1002 || rc == 1001) << rc;
    EXPECT_EQ(block->ValidatePointers(), 1000) << DescribeTrace();
    if (copy) {
      EXPECT_EQ(copy->ValidatePointers(), 1000) << DescribeTrace();
    }
    delete copy;
    delete cube;
    delete block;
    qkos_ClearTrace();
    if (!failed) {
      EXPECT_EQ(rc, 1000);
      break;
    }
  }
  EXPECT_GT(k, 100u);
}

}  // namespace
