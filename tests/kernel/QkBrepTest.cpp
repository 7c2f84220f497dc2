// B-reps built from QkBrepData: the radial-edge topology of a cube walked ring by ring, the
// checks on hostile records, allocation failures during the build, and ValidatePointers.
#include <functional>
#include <set>
#include <string>

#include "KernelTestSupport.h"
#include "QkBrepTestSupport.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"

namespace {

// Fixture owning one QkContext. Each test allocates through it and, at its end, compares the
// pool's memory in use with the figure taken in SetUp, so every block a test makes must be freed
// by then.
class QkBrepTest : public KernelTest {
 protected:
  // Every B-rep, record set, curve, surface and attribute in these tests is placed in this context
  // with placement new.
  QkContext context;
  uint32_t startInUse = 0;
  void SetUp() override {
    KernelTest::SetUp();
    // Taken after the base set-up, so whatever that allocates is part of the baseline rather than
    // a leak.
    startInUse = context.GetMemPool()->GetMemoryInUse();
  }
  // Current pool usage; it equals startInUse again once everything the test made has been deleted.
  uint32_t InUse() const { return context.GetMemPool()->GetMemoryInUse(); }
};

// The children of an owner through its list operations: GetList then GetNext, checked against
// GetAll and walked back up with GetOwner.
template <class T>
std::vector<T*> Children(const QkOwningTopology* owner) {
  // Walks exactly GetSize() steps from the list head by GetNext. Each child must name this owner.
  // The returned order is the ring order, which callers then index by position.
  std::vector<T*> viaNext;
  QkTopology* child = owner->GetList();
  for (uint32_t i = 0; i < owner->GetSize(); ++i, child = child->GetNext()) {
    EXPECT_EQ(child->GetOwner(), owner);
    viaNext.push_back(static_cast<T*>(child));
  }
  // After GetSize() steps the cursor must be back at the head, so the list is a closed ring of
  // exactly that length. With a size of 0 the loop never runs and this compares the head with
  // itself.
  EXPECT_EQ(child, owner->GetList());
  QkTA<QkTopology*> all;
  // GetAll must return 1000 and give the same children in the same order as the GetNext walk.
  EXPECT_EQ(owner->GetAll(all), 1000);
  EXPECT_EQ(all.GetSize(), viaNext.size());
  // Bounded by both sizes so that a length mismatch, already reported above, cannot index past
  // either container.
  for (uint32_t i = 0; i < all.GetSize() && i < viaNext.size(); ++i) EXPECT_EQ(all[i], viaNext[i]);
  return viaNext;
}

template <class Array>
auto ToVector(const Array& a) {
  std::vector<decltype(a.GetAt(0))> v;
  for (uint32_t i = 0; i < a.GetSize(); ++i) v.push_back(a.GetAt(i));
  return v;
}

TEST_F(QkBrepTest, NewBrepHoldsItsInfiniteRegionOnly) {
  QkBrep* brep = new (context) QkBrep();
  ASSERT_NE(brep, nullptr);
  EXPECT_EQ(brep->GetContext(), &context);
  ASSERT_NE(brep->GetInfiniteRegion(), nullptr);
  EXPECT_TRUE(brep->GetInfiniteRegion()->IsInfinite());
  // GetSize counts the B-rep's regions, so 1 means construction made the infinite region and
  // nothing else.
  EXPECT_EQ(brep->GetSize(), 1u);
  EXPECT_EQ(brep->GetInfiniteRegion()->GetBrep(), brep);
  EXPECT_EQ(brep->ValidatePointers(), 1000);
  // Called with null on a B-rep holding only its own infinite region, it must still return 1000.
  EXPECT_EQ(brep->FindAndSetInfiniteRegion(nullptr), 1000);
  EXPECT_EQ(brep->GetType(), 16011);
  EXPECT_FALSE(brep->IsKindOf(16001));
  EXPECT_FALSE(brep->IsKindOf(16010));
  EXPECT_TRUE(brep->IsKindOf(16050));
  // Deleting the B-rep must also free its infinite region, or the pool check below fails.
  delete brep;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

TEST_F(QkBrepTest, CubeFromRecordsHasTheRadialEdgeTopology) {
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = cube::MakeCubeData(context, attributes);
  QkBrep* brep = new (context) QkBrep();
  ASSERT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000) << DescribeTrace();
  ASSERT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  // The build empties the data's curve and surface arrays, and each face's surface and each edge's
  // curve then names its owner. Deleting data afterwards therefore cannot free that geometry a
  // second time.
  EXPECT_EQ(data->m_curves->GetSize(), 0u);
  EXPECT_EQ(data->m_surfaces->GetSize(), 0u);
  // The B-rep takes the header tolerance of 1e-6 that MakeCubeData writes.
  EXPECT_DOUBLE_EQ(brep->GetTolerance(), 1e-6);

  // Regions: the infinite one and the solid.
  std::vector<QkRegion*> regions = Children<QkRegion>(brep);
  // In ring order the infinite region comes first (checked next), then the solid.
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0], brep->GetInfiniteRegion());
  EXPECT_FALSE(regions[1]->IsInfinite());
  EXPECT_FALSE(regions[1]->IsVoid());
  std::vector<QkShell*> shells;
  std::vector<QkFaceuse*> faceuses;
  std::vector<QkLoopuse*> loopuses;
  std::vector<QkEdgeuse*> edgeuses;
  // Both regions are walked alike: each holds one shell of six face uses, one loop per use and
  // four edge uses per loop. That gives the totals 2, 12, 12 and 48 checked after the loop.
  for (QkRegion* region : regions) {
    std::vector<QkShell*> s = Children<QkShell>(region);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0]->GetRegion(), region);
    EXPECT_EQ(s[0]->GetBrep(), brep);
    EXPECT_TRUE(s[0]->IsFaceuseShell());
    shells.push_back(s[0]);
    std::vector<QkFaceuse*> f = Children<QkFaceuse>(s[0]);
    ASSERT_EQ(f.size(), 6u);
    for (QkFaceuse* fu : f) {
      // Uses of orientation 1 (the normal's side) lie in the infinite region.
      EXPECT_EQ(fu->GetOrientation(), region == brep->GetInfiniteRegion() ? 1 : 2);
      EXPECT_EQ(fu->GetShell(), s[0]);
      faceuses.push_back(fu);
      std::vector<QkLoopuse*> l = Children<QkLoopuse>(fu);
      ASSERT_EQ(l.size(), 1u);
      EXPECT_EQ(l[0]->GetFaceuse(), fu);
      EXPECT_EQ(l[0]->GetOrientation(), 1);  // the outer loop
      EXPECT_FALSE(l[0]->IsVertexLoopuse());
      loopuses.push_back(l[0]);
      QkTA<QkEdgeuse*> uses;
      ASSERT_EQ(l[0]->GetEdgeuses(uses), 1000);
      ASSERT_EQ(uses.GetSize(), 4u);
      for (uint32_t k = 0; k < 4; ++k) {
        QkEdgeuse* e = uses[k];
        EXPECT_EQ(e->GetLoopuse(), l[0]);
        EXPECT_EQ(e->GetShell(), s[0]);
        // GetNextInLoop must follow the array order and wrap around: for k = 3, (3 + 1) % 4 = 0,
        // so the last use leads back to the first.
        EXPECT_EQ(e->GetNextInLoop(), uses[(k + 1) % 4]);
        // Each use ends where the next starts.
        QkVertex* end = e->GetOrientation() == 1 ? e->GetEdge()->GetEndVertex()
                                                  : e->GetEdge()->GetStartVertex();
        // end is the use's far vertex: the edge's end vertex for orientation 1, otherwise its
        // start vertex. Matching the next use's start vertex closes the four uses into one ring of
        // corners.
        EXPECT_EQ(end, uses[(k + 1) % 4]->GetStartVertex());
        edgeuses.push_back(e);
      }
    }
  }
  EXPECT_EQ(shells.size(), 2u);
  EXPECT_EQ(faceuses.size(), 12u);
  EXPECT_EQ(loopuses.size(), 12u);
  // 48 = 2 shells × 6 face uses × 4 edge uses, so each of the 12 edges must carry four uses; this
  // is checked per edge below.
  EXPECT_EQ(edgeuses.size(), 48u);

  // Faces: two uses each, mates, one per region; the described loops on the use of
  // orientation 1.
  QkTA<QkFace*> faces;
  ASSERT_EQ(brep->GetFaces(faces), 1000);
  ASSERT_EQ(faces.GetSize(), 6u);
  std::set<QkFaceuse*> seenFaceuses;
  for (uint32_t i = 0; i < faces.GetSize(); ++i) {
    QkFace* face = faces[i];
    EXPECT_EQ(face->GetBrep(), brep);
    ASSERT_NE(face->GetSurface(), nullptr);
    EXPECT_EQ(face->GetSurface()->GetOwner(), face);
    EXPECT_EQ(face->GetSurface()->GetType(), 15011);
    QkFaceuse *first, *second;
    // The pair comes back through the two references: first has orientation 1, second has
    // orientation 2, and they lie in different regions.
    face->GetFaceuses(first, second);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetOtherFaceuse(), second);
    EXPECT_EQ(second->GetOtherFaceuse(), first);
    EXPECT_EQ(first->GetOrientation(), 1);
    EXPECT_EQ(second->GetOrientation(), 2);
    EXPECT_NE(first->GetShell()->GetRegion(), second->GetShell()->GetRegion());
    EXPECT_EQ(first->GetFace(), face);
    seenFaceuses.insert(first);
    seenFaceuses.insert(second);
    QkTA<QkLoop*> loops;
    ASSERT_EQ(face->GetLoops(loops), 1000);
    ASSERT_EQ(loops.GetSize(), 1u);
    QkTA<QkLoopuse*> loopUses;
    // The one loop of the face is used twice, once under each face use, and those two loop uses
    // are mates.
    loops[0]->GetLoopuses(loopUses);
    ASSERT_EQ(loopUses.GetSize(), 2u);
    EXPECT_EQ(loopUses[0]->GetFaceuse(), first);
    EXPECT_EQ(loopUses[1]->GetFaceuse(), second);
    EXPECT_EQ(loopUses[0]->GetMate(), loopUses[1]);
    EXPECT_EQ(loops[0]->GetFace(), face);
    QkTA<QkEdge*> faceEdges;
    face->GetEdges(faceEdges);
    EXPECT_EQ(faceEdges.GetSize(), 4u);
    QkTA<QkVertex*> faceVertices;
    face->GetVertices(faceVertices);
    EXPECT_EQ(faceVertices.GetSize(), 4u);
  }
  // Six faces with two uses each give 12 distinct uses only if no face use is shared between
  // faces.
  EXPECT_EQ(seenFaceuses.size(), 12u);
  // The colour is on the first two faces only.
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(faces[i]->FindAttribute(QK_COLOR_ATTRIBUTE_ID) != nullptr, i < 2) << i;

  // Edges: four uses each, two described (under the uses of orientation 1) and their mates,
  // which run the other way.
  QkTA<QkEdge*> edges;
  ASSERT_EQ(brep->GetEdges(edges), 1000);
  ASSERT_EQ(edges.GetSize(), 12u);
  // Twelve edges, each with two uses under orientation-1 face uses and two under the others, give
  // 24 of each.
  uint32_t described = 0, mates = 0;
  for (uint32_t i = 0; i < edges.GetSize(); ++i) {
    QkEdge* edge = edges[i];
    EXPECT_EQ(edge->GetBrep(), brep);
    EXPECT_EQ(edge->GetCurve()->GetOwner(), edge);
    std::vector<QkEdgeuse*> uses = Children<QkEdgeuse>(edge);
    ASSERT_EQ(uses.size(), 4u);
    // The ring head is the primary use, and it must lie under an orientation-1 face use.
    EXPECT_EQ(edge->GetPrimaryEdgeuse(), uses[0]);
    EXPECT_EQ(uses[0]->GetLoopuse()->GetFaceuse()->GetOrientation(), 1);
    for (QkEdgeuse* e : uses) {
      EXPECT_EQ(e->GetEdge(), edge);
      ASSERT_NE(e->GetMate(), nullptr);
      EXPECT_EQ(e->GetMate()->GetMate(), e);
      // Mates run opposite ways and sit in mated loop uses, so each edge's four uses form two
      // pairs.
      EXPECT_NE(e->GetMate()->GetOrientation(), e->GetOrientation());
      EXPECT_EQ(e->GetMate()->GetLoopuse(), e->GetLoopuse()->GetMate());
      // The cube records carry no curves in parameter space, so every use must have no trim curve.
      EXPECT_EQ(e->GetUVTrimCurve(), nullptr);
      if (e->GetLoopuse()->GetFaceuse()->GetOrientation() == 1)
        ++described;
      else
        ++mates;
    }
    // Each of its two faces uses the edge once.
    QkFace* face = uses[0]->GetLoopuse()->GetFaceuse()->GetFace();
    // The face of the primary use touches this edge once, and looking the edge up by that face
    // gives back the primary use.
    EXPECT_EQ(edge->GetNumberFaceOccurances(face), 1u);
    EXPECT_EQ(edge->GetEdgeuseOfFace(face), uses[0]);
    EXPECT_EQ(edge->GetOtherVertex(edge->GetStartVertex()), edge->GetEndVertex());
  }
  EXPECT_EQ(described, 24u);
  EXPECT_EQ(mates, 24u);

  QkTA<QkVertex*> vertices;
  ASSERT_EQ(brep->GetVertices(vertices), 1000);
  ASSERT_EQ(vertices.GetSize(), 8u);
  // Vertices come back in record order, so index i matches kCorners[i].
  for (uint32_t i = 0; i < 8; ++i) {
    ExpectVec(vertices[i]->GetPoint(), cube::kCorners[i].x, cube::kCorners[i].y,
              cube::kCorners[i].z);
    EXPECT_EQ(vertices[i]->GetBrep(), brep);
    EXPECT_EQ(vertices[i]->GetSize(), 0u);  // no vertex uses: every loop has edges
  }
  QkTA<QkFace*> regionFaces;
  // Only the solid's side is collected here: six faces, one for each of its face uses.
  regions[1]->GetFaces(regionFaces);
  EXPECT_EQ(regionFaces.GetSize(), 6u);

  delete brep;
  delete data;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

TEST_F(QkBrepTest, OpenSheetIsOneTwoSidedShellOfTheInfiniteRegion) {
  QkTA<QkAttribute*> attributes;
  QkBrepData* data = cube::MakeCubeData(context, attributes);
  // Keep the bottom face only, used from both sides, in an open region.
  QkBrepData* sheet = new (context) QkBrepData(1);
  // All eight vertex records are copied so that the edge records, which keep the cube's vertex
  // indexes, stay in range.
  sheet->m_vertices->Append(*data->m_vertices);
  // Cube edges 3, 2, 1, 0 become sheet edges 0 to 3, matching the bottom face's loop order. Each
  // edge gets a new line, since one curve used by two edges is refused.
  for (uint32_t e : {3u, 2u, 1u, 0u}) {
    QkEdgeData edge = data->m_edges->GetAt(e);
    edge.m_curve = sheet->m_curves->Add(new (context) QkLine(cube::kCorners[edge.m_startVertex],
                                                            cube::kCorners[edge.m_endVertex]));
    sheet->m_edges->Add(edge);
  }
  QkFaceData face = data->m_faces->GetAt(0);
  // The copied list indexes the cube's attribute table, but the sheet is built with an empty
  // table, where any index would be out of range.
  face.m_attributeIndexes = nullptr;
  face.m_surface = sheet->m_surfaces->Add(new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(0, 0, -1)));
  // The copied record keeps the cube's loop count of 1; only its first loop is reset to 0.
  face.m_firstLoop = 0;
  sheet->m_faces->Add(face);
  QkLoopData loop;
  loop.m_firstEdgeuse = 0;
  loop.m_edgeuseCount = 4;
  sheet->m_loops->Add(loop);
  for (uint32_t k = 0; k < 4; ++k) {
    QkEUData use;
    use.m_edge = k;
    use.m_loop = 0;
    // Sense 0 on all four uses, as the cube's bottom face has.
    use.m_sense = 0;
    sheet->m_edgeuses->Add(use);
  }
  // Two uses of face 0 with stored orientations 1 and 0; built, they must come out as 1 and 2.
  for (uint32_t o : {1u, 0u}) {
    QkFaceuseData use;
    use.m_face = 0;
    use.m_orientation = o;
    sheet->m_faceuses->Add(use);
  }
  QkShellData shell;
  shell.m_faceuseCount = 2;
  sheet->m_shells->Add(shell);
  QkRegionData region;
  region.m_shellCount = 1;
  // The region is marked two-sided (open); the checks below expect its shell to land in the
  // infinite region, with no second region made.
  region.m_twoSided = 1;
  sheet->m_regions->Add(region);
  sheet->m_regionCount = 1;
  delete data;
  // The cube's records and colours are no longer needed: the sheet has its own curves and plane
  // and names no attributes.
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) delete attributes[i];

  QkBrep* brep = new (context) QkBrep();
  QkTA<QkAttribute*> none;
  ASSERT_EQ(brep->MakeTopologyFromData(sheet, none, 0, 1), 1000) << DescribeTrace();
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
  ASSERT_EQ(brep->GetSize(), 1u);
  std::vector<QkShell*> shells = Children<QkShell>(brep->GetInfiniteRegion());
  ASSERT_EQ(shells.size(), 1u);
  std::vector<QkFaceuse*> uses = Children<QkFaceuse>(shells[0]);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0]->GetOtherFaceuse(), uses[1]);
  EXPECT_EQ(uses[0]->GetOrientation(), 1);
  EXPECT_EQ(uses[1]->GetOrientation(), 2);
  delete brep;
  delete sheet;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

// A hostile change to the cube's records, and the start of the text it must be refused with.
struct HostileCase {
  const char* name;
  // Receives the fresh cube records and their attribute table, and makes exactly one change to
  // them before the build.
  std::function<void(QkBrepData&, QkTA<QkAttribute*>&)> spoil;
  const char* text;
};

TEST_F(QkBrepTest, HostileRecordsAreRefusedNamingTheRecord) {
  const QkVector3d origin(0, 0, 0);
  // Each expected text is worked from the cube's numbers. Loop 5 starts at edge use 20 (four per
  // loop), so a count of 5 reaches 25, past the 24 uses. Face 5's loop is loop 5, so two loops run
  // to 7, past 6 loops. Edge use 4 lies on edge 4 (vertices 4 and 5), while edge 0 joins vertices
  // 0 and 1, so the two meet nowhere. Edge use 9 lies in loop 2's run, 8 to 11.
  const HostileCase cases[] = {
      {"edge out of range", [](QkBrepData& d, auto&) { d.m_edgeuses->GetDataArray()[17].m_edge = 40; },
       "edge use 17: edge 40 out of range"},
      {"loop run past its array",
       [](QkBrepData& d, auto&) { d.m_faces->GetDataArray()[5].m_loopCount = 2; },
       "face 5: loops 5 to 7 out of range"},
      {"edge-use run past its array",
       [](QkBrepData& d, auto&) { d.m_loops->GetDataArray()[5].m_edgeuseCount = 5; },
       "loop 5: edge uses 20 to 25 out of range"},
      {"loop that cannot join",
       [](QkBrepData& d, auto&) { d.m_edgeuses->GetDataArray()[5].m_edge = 0; },
       "loop 1: edge uses 4 and 5 meet at no vertex"},
      {"open region in a closed B-rep",
       [](QkBrepData& d, auto&) { d.m_regions->GetDataArray()[0].m_twoSided = 1; },
       "region 0: open in a B-rep marked closed"},
      {"closed flag out of range", [](QkBrepData& d, auto&) { d.m_closed = 7; },
       "header: closed flag 7 is neither 0 nor 1"},
      {"closed shell missing a face",
       [](QkBrepData& d, auto&) {
         // The last face leaves the shell for a second, open region.
         d.m_shells->GetDataArray()[0].m_faceuseCount = 5;
         // Face use 5 (the left face: edges 3, 8, 7 and 11) moves to a new shell in a new closed
         // region. Shell 0 then uses each of those edges once, and the message must name edge 3.
         QkShellData shell;
         shell.m_firstFaceuse = 5;
         shell.m_faceuseCount = 1;
         d.m_shells->Add(shell);
         QkRegionData region;
         region.m_firstShell = 1;
         region.m_shellCount = 1;
         region.m_twoSided = 0;
         d.m_regions->Add(region);
         d.m_regionCount = 2;
       },
       "shell 0: edge 3 used 1 times in a closed region (2 expected)"},
      {"vertex loop of two uses",
       [](QkBrepData& d, auto&) {
         // The loop keeps its edge uses but is marked a vertex loop, and its run is cut to two
         // uses.
         d.m_loops->GetDataArray()[0].m_vertexLoop = 1;
         d.m_loops->GetDataArray()[0].m_edgeuseCount = 2;
       },
       "loop 0: vertex loop of 2 uses"},
      {"shared curve", [](QkBrepData& d, auto&) { d.m_edges->GetDataArray()[3].m_curve = 2; },
       "curve 2: used by edges 2 and 3"},
      {"null curve",
       [](QkBrepData& d, auto&) {
         // The curve is deleted before its slot is nulled, so the pool still balances at the end
         // of the case.
         delete d.m_curves->GetDataArray()[4];
         d.m_curves->GetDataArray()[4] = nullptr;
       },
       "curve 4: null"},
      {"NaN point",
       [](QkBrepData& d, auto&) { d.m_vertices->GetDataArray()[6].m_point.y = std::nan(""); },
       "vertex 6: point not finite"},
      {"use naming another loop",
       [](QkBrepData& d, auto&) { d.m_edgeuses->GetDataArray()[9].m_loop = 0; },
       "edge use 9: names loop 0 but lies in the run of loop 2"},
      {"shell in no region", [](QkBrepData& d, auto&) { d.m_regions->GetDataArray()[0].m_shellCount = 0; },
       "shell 0: in no region"},
      {"face used from one side twice",
       [](QkBrepData& d, auto&) { d.m_faceuses->GetDataArray()[1].m_face = 0; },
       "face use 1: face 0 already used from that side by face use 0"},
      {"attribute index out of range",
       [](QkBrepData& d, auto&) { d.m_faces->GetDataArray()[0].m_attributeIndexes->GetDataArray()[0] = 7; },
       "face 0: attribute index 7 out of range"},
      {"header regions out of range", [](QkBrepData& d, auto&) { d.m_regionCount = 2; },
       "header: regions 0 to 2 out of range"},
      {"infinite tolerance",
       [](QkBrepData& d, auto&) { d.m_edges->GetDataArray()[1].m_tolerance = INFINITY; },
       "edge 1: tolerance not a finite number"},
  };
  (void)origin;
  // Each case starts from fresh cube records, so one case's change never leaks into the next.
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    QkTA<QkAttribute*> attributes;
    QkBrepData* data = cube::MakeCubeData(context, attributes);
    c.spoil(*data, attributes);
    // Counted after spoiling, so that the refusal must leave every curve slot in the data, null
    // ones included.
    const uint32_t curves = data->m_curves->GetSize();
    QkBrep* brep = new (context) QkBrep();
    EXPECT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1001);
    const std::vector<QkosTraceEntry>& trace = qkos_GetTrace();
    ASSERT_EQ(trace.size(), 1u) << DescribeTrace();
    EXPECT_EQ(trace[0].code, 1001);
    // rfind from position 0 can only match at the start, so this checks that the text begins with
    // the expected prefix.
    EXPECT_EQ(trace[0].text.rfind(c.text, 0), 0u) << trace[0].text;
    qkos_ClearTrace();
    // Nothing built; the geometry stays with the data; the unattached colours are gone.
    EXPECT_EQ(brep->GetSize(), 1u);
    EXPECT_EQ(brep->GetInfiniteRegion()->GetSize(), 0u);
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 0u);
    EXPECT_EQ(data->m_curves->GetSize(), curves);
    EXPECT_EQ(attributes.GetSize(), 0u);
    // The refused build must leave a B-rep that still passes validation and can be deleted
    // normally.
    EXPECT_EQ(brep->ValidatePointers(), 1000);
    delete brep;
    delete data;
    EXPECT_EQ(InUse(), startInUse);
  }
  ExpectNoTrace();
}

TEST_F(QkBrepTest, RefusesDataWithoutArraysOtherOptionsAndABrepInUse) {
  QkTA<QkAttribute*> attributes;
  QkBrep* brep = new (context) QkBrep();
  QkBrepData empty(0);
  // An empty record set and a null pointer are both refused, and so is a call with 1 as the third
  // argument; the trace these leave is cleared below.
  EXPECT_EQ(brep->MakeTopologyFromData(&empty, attributes, 0, 1), 1001);
  EXPECT_EQ(brep->MakeTopologyFromData(nullptr, attributes, 0, 1), 1001);
  EXPECT_EQ(brep->MakeTopologyFromData(&empty, attributes, 1, 1), 1001);
  qkos_ClearTrace();
  QkBrepData* data = cube::MakeCubeData(context, attributes);
  // The same B-rep then accepts the cube, so the refusals left it usable.
  ASSERT_EQ(brep->MakeTopologyFromData(data, attributes, 0, 1), 1000);
  QkTA<QkAttribute*> more;
  QkBrepData* again = cube::MakeCubeData(context, more);
  EXPECT_EQ(brep->MakeTopologyFromData(again, more, 0, 1), 1001);
  ExpectTrace({{1001, "QkMakeTopology.cpp", "the B-rep already holds topology"}});
  // The refused data's attributes, carried by nothing, went with the refusal.
  EXPECT_EQ(more.GetSize(), 0u);
  // Refused data keeps its geometry, so deleting it frees its curves and surfaces.
  delete again;
  delete data;
  delete brep;
  EXPECT_EQ(InUse(), startInUse);
}

TEST_F(QkBrepTest, EveryAllocationFailureLeavesOnlyTheInfiniteRegion) {
  uint32_t k = 1;
  for (;; ++k) {
    SCOPED_TRACE(k);
    QkTA<QkAttribute*> attributes;
    QkBrepData* data = cube::MakeCubeData(context, attributes);
    QkBrep* brep = new (context) QkBrep();
    // Set before the build and set back to 0 right after it, so the checks and deletes below run
    // under the normal setting.
    qkos_FailAllocationAfter(k);
    int32_t rc = brep->MakeTopologyFromData(data, attributes, 0, 1);
    qkos_FailAllocationAfter(0);
    // The first k under which the build returns 1000 ends the loop, after the same validity and
    // memory checks.
    if (rc == 1000) {
      EXPECT_EQ(brep->ValidatePointers(), 1000);
      delete brep;
      delete data;
      EXPECT_EQ(InUse(), startInUse);
      break;
    }
    // Every earlier k must fail with 1002 and leave the B-rep with its infinite region alone and
    // no shells.
    EXPECT_EQ(rc, 1002);
    EXPECT_EQ(brep->GetSize(), 1u);
    EXPECT_EQ(brep->GetInfiniteRegion()->GetSize(), 0u);
    EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();
    EXPECT_EQ(attributes.GetSize(), 0u);
    // All 12 of the cube's lines must still be in the data after a failed build.
    EXPECT_EQ(data->m_curves->GetSize(), 12u);
    delete brep;
    delete data;
    EXPECT_EQ(InUse(), startInUse);
    // Each failing round leaves trace entries; clearing them keeps later rounds and the final
    // ExpectNoTrace check clean.
    qkos_ClearTrace();
  }
  EXPECT_GT(k, 100u);  // the build makes well over a hundred blocks
  ExpectNoTrace();
}

// Faults that ValidatePointers finds in a built cube, each put in by hand.
TEST_F(QkBrepTest, ValidatePointersNamesBrokenRingsAndMates) {
  QkBrepData* data = nullptr;
  QkBrep* brep = cube::BuildCube(context, data);
  ASSERT_NE(brep, nullptr);
  QkTA<QkEdge*> edges;
  brep->GetEdges(edges);

  // An edge use taken out of its edge's ring.
  QkEdge* edge = edges[0];
  QkEdgeuse* use = edge->GetPrimaryEdgeuse();
  // With the primary use out of the edge's ring, validation must report a fault naming an edge
  // use; once PreInsert puts it back, validation passes again.
  edge->Remove(use);
  EXPECT_EQ(brep->ValidatePointers(), 1001);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_NE(qkos_GetTrace()[0].text.find("edge use"), std::string::npos) << DescribeTrace();
  qkos_ClearTrace();
  edge->PreInsert(use);
  EXPECT_EQ(brep->ValidatePointers(), 1000) << DescribeTrace();

  // A count that disagrees with the ring.
  QkRegion* solid = static_cast<QkRegion*>(brep->GetList()->GetNext());
  QkShell* shell = static_cast<QkShell*>(solid->GetList());
  QkFaceuse* faceuse = static_cast<QkFaceuse*>(shell->GetList());
  shell->Remove(faceuse);
  EXPECT_EQ(brep->ValidatePointers(), 1001);
  qkos_ClearTrace();
  shell->PreInsert(faceuse);
  EXPECT_EQ(brep->ValidatePointers(), 1000);
  delete brep;
  // BuildCube leaves both objects to the caller; the B-rep is deleted first, then the emptied
  // records.
  delete data;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

}  // namespace
