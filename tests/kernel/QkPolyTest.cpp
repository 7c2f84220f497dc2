// Polygon B-reps: a cube built facet by facet as the mesh conversion builds one (shared
// vertices, radial rings, Newell normals, corner data), and the navigation of its elements.
#include <vector>

#include "KernelTestSupport.h"
#include "qk/QkContext.h"
#include "qk/QkMemPool.h"
#include "qk/QkPoly.h"

namespace {

// Uses a plain context rather than the pooled one. TearDown deletes the brep and then expects the
// pool to be empty, so everything a test places in the brep or the context must be released by
// then, corner data included.
class QkPolyTest : public KernelTest {
 protected:
  QkContext context;
  QkPolyBrep* brep = nullptr;
  void SetUp() override {
    KernelTest::SetUp();
    brep = new (context) QkPolyBrep(1e-6, 50, 50, 30, 30, 30, 30, 30);
  }
  void TearDown() override {
    delete brep;
    EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), 0u);
    KernelTest::TearDown();
  }

  // One facet over the given poly vertices: a face in `shell` (a new shell when null), one
  // loop, an edge per corner with the corner's own corner data (normal `cornerNormal`).
  QkPolyFace* Facet(const std::vector<QkPolyVertex*>& corners, QkPolyShell* shell,
                    const QkVector3d& cornerNormal, int32_t serial) {
    // A null shell makes the face start a new shell; every later facet of the cube passes that
    // shell back in.
    QkPolyFace* face = new (brep) QkPolyFace(1e-6, brep, nullptr, shell);
    EXPECT_NE(face, nullptr);
    face->SetLongValue(serial);
    QkPolyLoop* loop = new (brep) QkPolyLoop(face);
    // The Newell normal sum builds up over every AddEdge call, and FinishEdgeLoop turns it into
    // the face normal.
    QkVector3d normalSum(0, 0, 0);
    for (size_t i = 0; i < corners.size(); ++i) {
      QkPolyVertex* from = corners[i];
      // The index wraps, so with four corners the edge for i = 3 runs from corner 3 back to corner
      // 0 and closes the loop.
      QkPolyVertex* to = corners[(i + 1) % corners.size()];
      QkPolyEdge* edge = nullptr;
      QkPolyVertex* vertex = nullptr;
      EXPECT_EQ(loop->AddEdge(1e-6, from->GetPoint(), to->GetPoint(), from, to, brep, edge,
                              normalSum, vertex),
                1000);
      // Edge serials run 1 to n in loop order; the cube test checks them against the edge's
      // position.
      edge->SetLongValue(static_cast<int32_t>(i) + 1);
      // Each edge gets a corner datum of its own, so its user count is 1.
      QkPolyVertAuxData* aux = new (context) QkPolyVertAuxData();
      aux->SetNormal(cornerNormal);
      edge->AddAuxData(aux);
    }
    EXPECT_EQ(loop->FinishEdgeLoop(brep, normalSum), 1000);
    return face;
  }
};

TEST_F(QkPolyTest, CubeSharesVerticesWithManifoldEdgesAndOutwardNormals) {
  const QkVector3d corners[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<QkPolyVertex*> v;
  for (const QkVector3d& p : corners) {
    v.push_back(new (brep) QkPolyVertex(p, 1e-6));
    ASSERT_EQ(brep->AddVertex(v.back()), 1000);
  }
  struct Side {
    int corners[4];
    QkVector3d normal;
  };
  // Corners are listed counterclockwise as seen from outside, so each Newell normal points
  // outward. For the bottom side 0, 3, 2, 1 the points are (0,0), (0,1), (1,1), (1,0). The z sum
  // of (x_i − x_next)(y_i + y_next) is 0 − 2 + 0 + 0 = −2, which normalises to (0, 0, −1).
  const Side sides[6] = {{{0, 3, 2, 1}, {0, 0, -1}}, {{4, 5, 6, 7}, {0, 0, 1}},
                         {{0, 1, 5, 4}, {0, -1, 0}}, {{1, 2, 6, 5}, {1, 0, 0}},
                         {{2, 3, 7, 6}, {0, 1, 0}},  {{3, 0, 4, 7}, {-1, 0, 0}}};
  QkPolyShell* shell = nullptr;
  for (int f = 0; f < 6; ++f) {
    std::vector<QkPolyVertex*> facet;
    for (int c : sides[f].corners) facet.push_back(v[static_cast<size_t>(c)]);
    QkPolyFace* face = Facet(facet, shell, sides[f].normal, f + 1);
    // Only the first facet creates a shell; that shell is captured here and passed to the other
    // five.
    if (!shell) shell = face->GetPolyShell();
    EXPECT_EQ(face->GetPolyShell(), shell);
    QkVector3d n = face->GetNormal(1, 1);
    ExpectVec(n, sides[f].normal.x, sides[f].normal.y, sides[f].normal.z);
  }

  QkTA<QkPolyVertex*> vertices;
  brep->GetPolyVertices(vertices);
  EXPECT_EQ(vertices.GetSize(), 8u);
  QkTA<QkPolyFace*> faces;
  ASSERT_EQ(brep->GetPolyFaces(faces), 1000);
  ASSERT_EQ(faces.GetSize(), 6u);
  uint32_t edgeCount = 0;
  for (uint32_t f = 0; f < faces.GetSize(); ++f) {
    QkPolyFace* face = faces[f];
    // Faces come back in creation order, since face f carries serial f + 1.
    EXPECT_EQ(face->GetLongValue(), f + 1);
    EXPECT_EQ(face->GetPolyBrep(), brep);
    QkTA<QkPolyLoop*> loops;
    face->GetPolyLoops(loops);
    ASSERT_EQ(loops.GetSize(), 1u);
    EXPECT_EQ(face->GetOuterLoop(), loops[0]);
    EXPECT_FALSE(loops[0]->IsVertexLoop());
    EXPECT_EQ(loops[0]->GetPolyBrep(), brep);
    QkTA<QkPolyEdge*> edges;
    ASSERT_EQ(face->GetPolyEdges(edges), 1000);
    ASSERT_EQ(edges.GetSize(), 4u);
    for (uint32_t i = 0; i < edges.GetSize(); ++i) {
      QkPolyEdge* e = edges[i];
      ++edgeCount;
      EXPECT_TRUE(e->IsManifold()) << f << " " << i;
      // Neighbouring facets run over their shared side in opposite directions, so the AddEdge
      // calls pair each edge with a reversed radial.
      ASSERT_NE(e->GetRadial(), nullptr);
      // The radial edge runs the other way.
      EXPECT_EQ(e->GetRadial()->GetStartVertex(), e->GetEndVertex());
      EXPECT_EQ(e->GetRadial()->GetEndVertex(), e->GetStartVertex());
      EXPECT_EQ(e->GetPolyFace(), face);
      EXPECT_EQ(e->GetPolyBrep(), brep);
      // In loop order, the counterclockwise neighbour is the next edge, i + 1, and the clockwise
      // one is the previous edge: i + 3 mod 4 is i − 1.
      EXPECT_EQ(e->GetCCWPolyEdge(), edges[(i + 1) % 4]);
      EXPECT_EQ(e->GetCWPolyEdge(), edges[(i + 3) % 4]);
      EXPECT_DOUBLE_EQ(e->Length(), 1.0);
      EXPECT_EQ(e->GetLongValue(), i + 1);
      ASSERT_NE(e->GetAuxData(), nullptr);
      EXPECT_EQ(e->GetAuxData()->GetUsers(), 1);
      EXPECT_EQ(e->GetOtherVertex(e->GetStartVertex()), e->GetEndVertex());
    }
    // Point 2 of a face is the start of its edge 2, its third corner.
    ExpectVec(face->GetPoint(2), edges[2]->GetStartPoint().x, edges[2]->GetStartPoint().y,
              edges[2]->GetStartPoint().z);
  }
  // The count is 6 faces × 4 edges. Each of the cube's 12 sides is counted twice, once from each
  // facet of its radial pair.
  EXPECT_EQ(edgeCount, 24u);
  QkExtent3d box;
  // faces[1] is the top side at z = 1, so its box is flat in z.
  ASSERT_EQ(faces[1]->CalculateBoundingBox(box), 1000);
  ExpectVec(box.GetMin(), 0, 0, 1);
  ExpectVec(box.GetMax(), 1, 1, 1);

  // A collinear facet has the normal exactly (0, 0, 0); deleting it lets go of its shared
  // corner data.
  std::vector<QkPolyVertex*> line;
  for (double x : {0.0, 1.0, 2.0}) {
    line.push_back(new (brep) QkPolyVertex(QkVector3d(x, 0, 5), 1e-6));
    brep->AddVertex(line.back());
  }
  QkPolyFace* flat = new (brep) QkPolyFace(1e-6, brep, nullptr, shell);
  QkPolyLoop* loop = nullptr;
  ASSERT_EQ(flat->StartEdgeLoop(loop), 1000);
  ASSERT_NE(loop, nullptr);
  QkPolyVertAuxData* shared = new (context) QkPolyVertAuxData();
  QkVector3d sum(0, 0, 0);
  // All three edges share one corner datum, which gives it the 3 users checked below.
  for (size_t i = 0; i < 3; ++i) {
    QkPolyEdge* edge = nullptr;
    QkPolyVertex* vertex = nullptr;
    loop->AddEdge(1e-6, line[i]->GetPoint(), line[(i + 1) % 3]->GetPoint(), line[i],
                  line[(i + 1) % 3], brep, edge, sum, vertex);
    edge->AddAuxData(shared);
  }
  loop->FinishEdgeLoop(brep, sum);
  QkVector3d zero = flat->GetNormal(1, 1);
  // The points share y = 0 and z = 5, so every Newell term (y_i − y_next)(…), (z_i − z_next)(…)
  // and (x_i − x_next)(y_i + y_next) is zero. The normal is exactly zero, not just small.
  EXPECT_EQ(zero.x, 0.0);
  EXPECT_EQ(zero.y, 0.0);
  EXPECT_EQ(zero.z, 0.0);
  EXPECT_EQ(shared->GetUsers(), 3);
  const uint32_t before = context.GetMemPool()->GetMemoryInUse();
  ASSERT_EQ(brep->DeletePolyFace(flat), 1000);
  // Deleting the face releases the shared corner datum along with the face, so pool use falls.
  EXPECT_LT(context.GetMemPool()->GetMemoryInUse(), before);
  brep->GetPolyFaces(faces);
  // GetPolyFaces refills the array rather than appending to it: the count is 6, not 13.
  EXPECT_EQ(faces.GetSize(), 6u);
  ExpectNoTrace();
}

TEST_F(QkPolyTest, VerticesMadeForMissingCornersAreShared) {
  // Corners without poly vertices: the first edge makes its start vertex, the next edge takes
  // the end vertex the previous one named, and the closing edge names the first start.
  QkPolyFace* face = new (brep) QkPolyFace(1e-6, brep, nullptr, nullptr);
  QkPolyLoop* loop = new (brep) QkPolyLoop(face);
  const QkVector3d p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  QkVector3d sum(0, 0, 0);
  std::vector<QkPolyVertex*> made;
  QkPolyVertex* first = nullptr;
  for (int i = 0; i < 3; ++i) {
    QkPolyEdge* edge = nullptr;
    QkPolyVertex* vertex = nullptr;
    // Only the closing edge names an end vertex, the one the first edge made, so the loop closes
    // on three vertices and not four.
    ASSERT_EQ(loop->AddEdge(1e-6, p[i], p[(i + 1) % 3], nullptr, i == 2 ? first : nullptr, brep,
                            edge, sum, vertex),
              1000);
    if (!first) first = vertex;
    made.push_back(vertex);
  }
  EXPECT_EQ(loop->FinishEdgeLoop(brep, sum), 1000);
  QkTA<QkPolyVertex*> vertices;
  brep->GetPolyVertices(vertices);
  EXPECT_EQ(vertices.GetSize(), 3u);
  // The triangle (0,0), (1,0), (0,1) runs counterclockwise in the xy plane, so its normal is +z.
  ExpectVec(face->GetNormal(1, 1), 0, 0, 1);
  QkTA<QkPolyEdge*> edges;
  loop->GetPolyEdges(edges);
  // Only one face uses each edge, so none has a radial and all of them are lamina edges.
  for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(edges[i]->IsLamina());

  // A loop whose last edge names another end than the first start does not close.
  QkPolyLoop* open = new (brep) QkPolyLoop(face);
  QkPolyEdge* edge = nullptr;
  QkPolyVertex* vertex = nullptr;
  open->AddEdge(1e-6, p[0], p[1], made[0], made[1], brep, edge, sum, vertex);
  // The loop's only edge runs from made[0] to made[1] and never returns to made[0].
  EXPECT_EQ(open->FinishEdgeLoop(brep, sum), 1001);
  ExpectTrace({{1001, "QkPoly.cpp", "the loop's last edge ends at another vertex than its first starts"}});
  // With a null B-rep, AddEdge reports 1001.
  EXPECT_EQ(loop->AddEdge(1e-6, p[0], p[1], nullptr, nullptr, nullptr, edge, sum, vertex), 1001);
  ExpectTrace({{1001, "QkPoly.cpp", "AddEdge without a polygon B-rep"}});
}

TEST_F(QkPolyTest, EdgeNavigationCases) {
  QkPolyVertex a(QkVector3d(0, 0, 0), 0);
  // A face without a shell has no B-rep to make a loop in; a loop without edges is a vertex
  // loop; a loose edge is a lamina edge without an end.
  QkPolyLoop loop(nullptr);
  QkPolyFace face(0, nullptr, nullptr, nullptr);
  EXPECT_EQ(face.GetPolyBrep(), nullptr);
  // A non-null placeholder is set first, so the test can see that the failing StartEdgeLoop sets
  // its out pointer to null.
  QkPolyLoop* started = reinterpret_cast<QkPolyLoop*>(0x1);
  EXPECT_EQ(face.StartEdgeLoop(started), 1002);  // no shell, so no B-rep
  EXPECT_EQ(started, nullptr);
  ExpectTrace({{1002, "QkPoly.h", ""}});
  EXPECT_TRUE(loop.IsVertexLoop());  // no edges

  QkPolyEdge loose;
  EXPECT_TRUE(loose.IsLamina());
  EXPECT_EQ(loose.GetRadial(), nullptr);
  EXPECT_FALSE(loose.IsManifold());
  EXPECT_EQ(loose.GetPolyLoop(), nullptr);
  EXPECT_EQ(loose.GetPolyBrep(), nullptr);
  EXPECT_EQ(loose.GetEndVertex(), nullptr);
  // The loose-edge queries above produce exactly one 1001 report from QkPoly.h.
  ExpectTrace({{1001, "QkPoly.h", ""}});

  // Corner data: the last user's going deletes it; adding a second datum leaves the first's
  // count alone.
  QkPolyVertAuxData* first = new (context) QkPolyVertAuxData();
  QkPolyVertAuxData* second = new (context) QkPolyVertAuxData();
  EXPECT_EQ(first->GetValue(0), -1.0);
  loose.AddAuxData(first);
  loose.AddAuxData(second);
  EXPECT_EQ(first->GetUsers(), 1);
  EXPECT_EQ(second->GetUsers(), 1);
  const uint32_t before = context.GetMemPool()->GetMemoryInUse();
  second->DeleteIfNoUsers();  // one user: stays
  EXPECT_EQ(context.GetMemPool()->GetMemoryInUse(), before);
  // Dropping each datum's only user frees it, so both are gone before TearDown checks the pool.
  first->RemoveUser();
  second->RemoveUser();
  EXPECT_LT(context.GetMemPool()->GetMemoryInUse(), before);

  // The long value of a vertex is its mark.
  a.SetContext(&context);
  context.SetCurrentMark(77);
  a.Mark();
  EXPECT_EQ(a.GetLongValue(), 77u);
  a.SetLongValue(5);
  // The long value 5 no longer equals the context's current mark of 77, so the vertex counts as
  // unmarked.
  EXPECT_FALSE(a.IsMarked());
  ExpectNoTrace();
}

TEST_F(QkPolyTest, ShellsAndRegionsGoLastAndCompositeFacesGroupFaces) {
  QkPolyRegion* region = new (context) QkPolyRegion(brep);
  QkPolyShell* s1 = new (context) QkPolyShell(region);
  QkPolyShell* s2 = new (context) QkPolyShell(region);
  QkPolyShell* s3 = new (context) QkPolyShell(region);
  QkTA<QkPolyShell*> shells;
  region->GetPolyShells(shells);
  // A region lists its shells in creation order, and GetList returns the first one.
  EXPECT_EQ(Elements(shells), (std::vector<QkPolyShell*>{s1, s2, s3}));
  EXPECT_EQ(region->GetList(), s1);
  EXPECT_EQ(s3->GetPolyBrep(), brep);
  QkTA<QkPolyRegion*> regions;
  brep->GetPolyRegions(regions);
  EXPECT_EQ(regions.GetSize(), 1u);

  QkPolyFace* face = nullptr;
  ASSERT_EQ(brep->MakeEmptyPolyFace(1e-6, region, s2, face), 1000);
  EXPECT_EQ(face->GetPolyShell(), s2);
  QkCPolyFace* composite = new (brep) QkCPolyFace(1e-6, brep);
  ASSERT_EQ(composite->AddFace(face), 1000);
  EXPECT_EQ(face->GetCPolyFace(), composite);
  // A composite face reports itself as its own composite.
  EXPECT_EQ(composite->GetCPolyFace(), composite);
  QkTA<QkPolyFace*> grouped;
  face->GetFacesOfComposite(grouped);
  EXPECT_EQ(Elements(grouped), (std::vector<QkPolyFace*>{face}));
  QkTA<QkCPolyFace*> composites;
  brep->GetCPolyFaces(composites);
  EXPECT_EQ(composites.GetSize(), 1u);
  EXPECT_EQ(face->GetType(), 18005);
  // The composite is a kind of the plain face's type, while its own type differs.
  EXPECT_TRUE(composite->IsKindOf(18005));
  EXPECT_EQ(composite->GetType(), 18004);

  // The next allocation fails. MakeEmptyPolyFace then returns 1006 and sets its placeholder out
  // pointer to null.
  qkos_FailAllocationAfter(1);
  QkPolyFace* none = reinterpret_cast<QkPolyFace*>(0x1);
  EXPECT_EQ(brep->MakeEmptyPolyFace(1e-6, region, s2, none), 1006);
  EXPECT_EQ(none, nullptr);
  ExpectTrace({{1006, "QkPoly.h", ""}});
  brep->SetUseBlockManager();
  EXPECT_EQ(brep->GetUseBlockManager(), 1);
  EXPECT_DOUBLE_EQ(brep->GetTolerance(), 1e-6);
}

}  // namespace
