// The fillet classes: the members the system runs (orientation arrays, the spine solver with
// its generators and a radius law of its own, the geometry records it hands out), the fillet
// topology and B-rep, copies of records, corners, solvers and the executive, and the error
// record's ownership.
#include <cstring>
#include <type_traits>

#include "KernelTestSupport.h"
#include "QkBrepTestSupport.h"
#include "qk/QkFilletCorner.h"
#include "qk/QkFilletExecutive.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkLine.h"
#include "qk/QkPlane.h"

namespace {

class QkFilletTest : public PooledKernelTest {};

// A radius law of the caller's: 1 + t, with its derivatives.
class TestLaw : public QkFilletLaw {
 public:
  // Ignores the interval and answers 1000 in every case. out must hold derivatives + 1 values; at
  // t = 0.5 it writes 1.5, then the slope 1, then 0, as checked below.
  int32_t Evaluate(double t, const QkExtent1d& interval, int derivatives,
                   double* out) const override {
    (void)interval;
    out[0] = 1.0 + t;
    if (derivatives > 0) out[1] = 1.0;
    if (derivatives > 1) out[2] = 0.0;
    return 1000;
  }
};

// The array comes from the pool. SetSize(3) leaves index 1 at QK_OR_UNKNOWN, and Append adds two
// more values after the three.
TEST_F(QkFilletTest, OrientationArraysHoldThirtyTwoBitValues) {
  QkTA<QkOrTy>* orientations = new (context) QkTA<QkOrTy>(context);
  orientations->SetSize(3);
  (*orientations)[0] = QK_OR_SAME;
  (*orientations)[2] = QK_OR_OPPOSITE;
  QkTA<QkOrTy> more;
  more.Add(QK_OR_OPPOSITE);
  more.Add(QK_OR_SAME);
  // Append answers 3, the old size, and puts the two values at indices 3 and 4.
  EXPECT_EQ(orientations->Append(more), 3u);
  EXPECT_EQ(Elements(*orientations),
            (std::vector<QkOrTy>{QK_OR_SAME, QK_OR_UNKNOWN, QK_OR_OPPOSITE, QK_OR_OPPOSITE,
                                 QK_OR_SAME}));
  // Each orientation value must take four bytes, the thirty-two bits the test name asks for.
  static_assert(sizeof(QkOrTy) == 4);
  orientations->Dump();
  // Only the first 34 characters of the dump are compared. They show 5 elements held in an
  // allocation of 16.
  EXPECT_EQ(qkos_GetDumpOutput().substr(0, 34), "QkTArray size=5, alloc size=16  Qk");
  // While the array is alive the pool holds more than it did at the fixture's start.
  EXPECT_GT(InUse(), startInUse);
  delete orientations;  // storage and array back to the pool
  ExpectNoTrace();
}

TEST_F(QkFilletTest, SpineSolverKeepsItsArgumentsAndHandsOutNothingWithoutAFillet) {
  QkPlane first(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkPlane second(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0));
  QkLine spine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  TestLaw law;
  const QkFilletLaw& base = law;
  // Three zeroed slots, because Evaluate with derivatives = 2 writes out[0] to out[2].
  double radius[3] = {};
  EXPECT_EQ(base.Evaluate(0.5, QkExtent1d(0, 1), 2, radius), 1000);
  EXPECT_EQ(radius[0], 1.5);
  EXPECT_EQ(radius[1], 1.0);
  EXPECT_EQ(law.GetEdgeArcLength(), 0.0);  // the base's default construction
  EXPECT_EQ(law.GetExtendedEdgeCurve(), nullptr);

  QkLinearCrossSectionFSG linear;
  QkCircularCrossSectionFSG circular(0, 1e-3, 0, 0);
  QkFilletSurfaceGenerator* generators[] = {&linear, &circular};
  for (QkFilletSurfaceGenerator* generator : generators) {
    // A fresh solver is made for each generator. The tolerances and the two -1 orientations are
    // passed straight in, and the getters below must hand them back exactly.
    QkVariableRadiusSpineFS* solver = new (context) QkVariableRadiusSpineFS(
        context, 2e-6, 0.5235987755982988, 0.017453292519943295, &first, &second, -1, -1,
        &spine, law, 0);
    ASSERT_NE(solver, nullptr);
    solver->SetSurfaceExtensionFactor(0);
    solver->SetFilletSurfaceGenerator(generator);
    EXPECT_EQ(solver->GetSurfaceExtensionFactor(), 0.0);
    EXPECT_EQ(solver->GetFilletSurfaceGenerator(), generator);
    EXPECT_EQ(&solver->GetCreationContext(), &context);
    // Exact equality: the tolerances are stored, not rounded or derived.
    EXPECT_EQ(solver->GetApproximationTol(), 2e-6);
    EXPECT_EQ(solver->GetAngleTolerance(), 0.5235987755982988);
    EXPECT_EQ(solver->GetTangencyTolerance(), 0.017453292519943295);
    EXPECT_EQ(solver->GetSupport(0), &first);
    EXPECT_EQ(solver->GetSupport(1), &second);
    // The integer orientations come back as doubles.
    EXPECT_EQ(solver->GetOrientation(0), -1.0);
    EXPECT_EQ(solver->GetOrientation(1), -1.0);
    EXPECT_EQ(solver->GetOriginalCurve(), &spine);
    EXPECT_EQ(solver->GetLaw(), &law);
    double throughSolver[3] = {};
    // The law reached through the solver is the caller's own object: at t = 0.25 it gives 1 + 0.25
    // = 1.25.
    EXPECT_EQ(solver->GetLaw()->Evaluate(0.25, QkExtent1d(0, 1), 0, throughSolver), 1000);
    EXPECT_EQ(throughSolver[0], 1.25);

    QkTA<QkFilletGeom*> geoms;
    EXPECT_EQ(solver->GetFilletGeoms(geoms), 1000);
    // Before any calculation the solver lists no records.
    EXPECT_EQ(geoms.GetSize(), 0u);
    // Planes without a domain: the ball finds no foot; each calculation leaves one record
    // without a surface.
    EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpine(QkExtent1d(0, 1)), 1001);
    // A second failing calculation, in the stepping form, replaces the first one's record rather
    // than adding to it, so exactly one record is listed below.
    EXPECT_EQ(solver->CalcSurfaceFilletGeomWSpineSteping(QkExtent1d(0, 1), 100), 1001);
    EXPECT_FALSE(qkos_GetTrace().empty());
    // The failure traces are cleared here, so the ExpectNoTrace that follows shows that
    // GetFilletGeoms and the getters report nothing.
    qkos_ClearTrace();
    EXPECT_EQ(solver->GetFilletGeoms(geoms), 1000);
    ASSERT_EQ(geoms.GetSize(), 1u);
    EXPECT_EQ(geoms[0]->GetFilletSurface(), nullptr);
    EXPECT_EQ(geoms[0]->GetStatus(), QK_FIL_STATUS_FAILED);
    EXPECT_EQ(solver->GetStatus(), QK_FIL_STATUS_FAILED);
    EXPECT_EQ(solver->GetFirstFilletGeom(), geoms[0]);
    EXPECT_EQ(solver->GetLastFilletGeom(), geoms[0]);
    // Empties only the local list; the records stay with the solver.
    geoms.RemoveAll();
    ExpectNoTrace();

    // A section whose contacts coincide with its centre is refused.
    QkBSplineCurve* section = nullptr;
    // Both contacts and the centre are the same point, the degenerate section that must be
    // refused.
    QkVector3d p(0, 0, 0);
    EXPECT_EQ(generator->CreateCrossSection(context, &first, &second, nullptr, nullptr, p, p, p,
                                            1, section),
              1001);
    // On refusal the output pointer stays null and exactly one trace entry is written, from the
    // sections source.
    EXPECT_EQ(section, nullptr);
    ASSERT_EQ(qkos_GetTrace().size(), 1u);
    EXPECT_EQ(qkos_GetTrace()[0].file, std::string("QkFilletSections.cpp"));
    qkos_ClearTrace();
    delete solver;
  }
  // A default-made curve serves as all three rails; the circular generator refuses it with 1001
  // and leaves the output null.
  QkBSplineCurve rail;
  QkBSplineSurface* made = nullptr;
  EXPECT_EQ(circular.CreateSurfaceFromCurves(context, rail, rail, rail, 1e-3, 0, nullptr, nullptr,
                                             nullptr, nullptr, made),
            1001);
  EXPECT_EQ(made, nullptr);
  EXPECT_FALSE(qkos_GetTrace().empty());
  qkos_ClearTrace();
}

// A solver whose records the test can fill, as the kernel's computation does.
class FilledSolver : public QkCurveBasedFS {
 public:
  // Passes fixed tolerances to the base. AddGeom pushes onto the base's record list without
  // copying the record.
  explicit FilledSolver(const QkContext& context) : QkCurveBasedFS(context, 1e-6, 0.5, 0.01) {}
  void AddGeom(QkFilletGeom* geom) { m_geoms.Add(geom); }
};

TEST_F(QkFilletTest, GeometryRecordsGiveBackTheirSurfaces) {
  QkBSplineSurface surface;
  // Made with plain new and deleted by the test at the end, so the solver and its copy must not
  // delete it.
  QkFilletGeom* geom = new QkFilletGeom;
  geom->SetFilletSurface(&surface);
  FilledSolver solver(context);
  solver.AddGeom(geom);
  QkTA<QkFilletGeom*> geoms;
  EXPECT_EQ(solver.GetFilletGeoms(geoms), 1000);
  ASSERT_EQ(geoms.GetSize(), 1u);
  EXPECT_EQ(geoms[0]->GetFilletSurface(), &surface);
  EXPECT_EQ(solver.GetFirstFilletGeom(), geom);
  EXPECT_EQ(solver.GetLastFilletGeom(), geom);
  {
    // The copy, made in the pool, lists the same record pointers. Deleting it leaves the record
    // alive for the test's own delete.
    FilledSolver* copy = new (context) FilledSolver(solver);
    QkTA<QkFilletGeom*> copied;
    copy->GetFilletGeoms(copied);
    EXPECT_EQ(Elements(copied), Elements(geoms));  // the records are listed, not owned
    delete copy;
  }
  delete geom;
  ExpectNoTrace();
}

// A geometry record whose arrays the test reads.
struct GeomView : QkFilletGeom {
  // The defaulted copy and assignment forward to QkFilletGeom's own, so the tests exercise the
  // base class's copying.
  GeomView() = default;
  GeomView(const GeomView&) = default;
  GeomView& operator=(const GeomView&) = default;
  std::vector<QkFilletEdgeuse*> Referenced() const { return Elements(m_referencedUses); }
  std::vector<QkFilletEdgeuse*> Side() const { return Elements(m_sideUses); }
  QkTA<QkFilletEdgeuse*>& ReferencedArray() { return m_referencedUses; }
};

TEST_F(QkFilletTest, GeometryRecordCopiesHaveArraysOfTheirOwn) {
  QkFilletEdge edges[2];
  QkFilletEdgeuse uses[3];
  using Uses = std::vector<QkFilletEdgeuse*>;
  GeomView geom;
  geom.SetRail(0, &edges[0]);
  geom.SetRail(1, &edges[1]);
  geom.SetSplitFlag(4);
  geom.SetStatus(QK_FIL_STATUS_PROCESSED);
  geom.AddReferencedFilletEdgeuse(&uses[0]);
  geom.AddReferencedFilletEdgeuse(&uses[1]);
  // Adding a use already present leaves the list at two entries.
  geom.AddReferencedFilletEdgeuse(&uses[0]);  // present: unchanged
  geom.AddSideFilletEdgeuse(&uses[2]);
  EXPECT_EQ(geom.Referenced(), (Uses{&uses[0], &uses[1]}));

  GeomView copy(geom);
  EXPECT_EQ(copy.GetRail(0), &edges[0]);
  EXPECT_EQ(copy.GetRail(1), &edges[1]);
  EXPECT_EQ(copy.GetRail(7), &edges[1]);  // an index beyond 1 reads rail 1
  EXPECT_EQ(copy.GetSplitFlag(), 4);
  EXPECT_EQ(copy.GetStatus(), QK_FIL_STATUS_PROCESSED);
  // The copied array is a new array with no context, not a share of the original's storage.
  EXPECT_EQ(copy.ReferencedArray().GetContext(), nullptr);
  copy.RemoveReferencedFilletEdgeuse(&uses[0]);
  EXPECT_EQ(copy.Referenced(), (Uses{&uses[1]}));
  // Removing from the copy leaves the original's array untouched.
  EXPECT_EQ(geom.Referenced(), (Uses{&uses[0], &uses[1]}));  // its own array

  GeomView& self = geom;
  geom = self;  // assigning a record to itself keeps its arrays, after their reports
  std::vector<TraceExpect> selfAssigned(6, {1005, "QkTArray.h", "QK_ASSERT", 673});
  // The six asserts from the self-assignment must be consumed here, or the final ExpectNoTrace
  // fails.
  ExpectTrace(selfAssigned);
  EXPECT_EQ(geom.Referenced(), (Uses{&uses[0], &uses[1]}));
  EXPECT_EQ(geom.Side(), (Uses{&uses[2]}));
  GeomView assigned;
  assigned.AddSideFilletEdgeuse(&uses[0]);
  // Assignment replaces the side array instead of appending: uses[0] is gone and only uses[2]
  // remains.
  assigned = geom;
  EXPECT_EQ(assigned.Side(), (Uses{&uses[2]}));
  EXPECT_EQ(assigned.GetRail(0), &edges[0]);

  geom.ReferencedArray().Add(&uses[1]);  // listed twice: the first goes
  geom.RemoveReferencedFilletEdgeuse(&uses[1]);
  // The list {0, 1, 1} loses one entry to become {0, 1}.
  EXPECT_EQ(geom.Referenced(), (Uses{&uses[0], &uses[1]}));
  geom.RemoveReferencedFilletEdgeuse(&uses[2]);  // absent: nothing
  EXPECT_EQ(geom.Referenced(), (Uses{&uses[0], &uses[1]}));
  QkTA<QkFilletEdge*> listed;
  listed.Add(&edges[1]);
  geom.GetFilletEdges(listed);  // appends (none)
  EXPECT_EQ(listed.GetSize(), 1u);
  ExpectNoTrace();
}

TEST_F(QkFilletTest, FilletTopologyAccessors) {
  QkFilletVertexuse vertexuse;
  QkFilletEdge edge;
  // The property ID is 16005 whatever object is passed.
  vertexuse.SetProperty(&edge);  // not an edge use: still 16005
  EXPECT_EQ(vertexuse.GetPropertyID(), 16005u);
  EXPECT_EQ(vertexuse.GetProperty(), &edge);
  QkVector2d uv(0.25, 0.75);
  vertexuse.SetUVPoint(uv);
  ExpectVec(vertexuse.GetUVPoint(), 0.25, 0.75);
  QkTsectPnt point;
  point.m_value = 9;
  // The point links to itself, so the copy below shows whether the pointer is carried over as it
  // stands.
  point.m_next = &point;
  vertexuse.SetTsectPnt(point);
  EXPECT_EQ(vertexuse.GetTsectPnt().m_value, 9);
  QkFilletVertexuse copy(vertexuse);
  EXPECT_EQ(copy.GetTsectPnt().m_next, &point);  // the march point's links are copied
  EXPECT_EQ(copy.GetPropertyID(), 16005u);

  QkFilletVertex vertex;
  // Only status 1 counts as processed; 0, 2 and -1 all give 0.
  for (int32_t status : {0, 1, 2, -1}) {
    vertex.SetStatus(static_cast<QkFilStatus>(status));
    EXPECT_EQ(vertex.IsProcessed(), status == 1 ? 1 : 0) << status;
  }
  vertex.SetPointClass(QK_POINT_ON_BOUNDARY, &edge);
  vertex.SetOriginalTParam(0.5);
  vertex.SetOriginalUV(QkVector2d(1, 2));
  EXPECT_EQ(vertex.GetPointClass(), QK_POINT_ON_BOUNDARY);
  EXPECT_EQ(vertex.GetOriginalTParam(), 0.5);
  ExpectVec(vertex.GetOriginalUV(), 1, 2);
  QkPointClass fresh;
  // Copying a default-made point class resets the vertex to QK_POINT_UNCLASSIFIED.
  vertex.CopyPointClass(fresh);
  EXPECT_EQ(vertex.GetPointClass(), QK_POINT_UNCLASSIFIED);
  vertex.SetMate(0, &vertex);
  EXPECT_EQ(vertex.GetMate(0), &vertex);
  // Mate 1 was never set and reads null.
  EXPECT_EQ(vertex.GetMate(1), nullptr);
  vertex.SetFilletVertexType(QK_FILLET_VERTEX_CORNER);
  // The type is read through a const reference to check the const getter.
  const QkFilletVertex& asBase = vertex;
  EXPECT_EQ(asBase.GetFilletVertexType(), QK_FILLET_VERTEX_CORNER);

  QkFilletEdgeuse use;
  QkBSplineCurve uvCurve;
  use.SetUVCurve(&uvCurve);
  use.SetFilletVertexuse(&vertexuse);
  EXPECT_EQ(use.GetUVTrimCurve(), &uvCurve);
  EXPECT_EQ(use.GetVertexuse(), &vertexuse);
  EXPECT_EQ(use.GetFilletGeom(), nullptr);
  EXPECT_EQ(edge.GetOriginalUVCurve(), nullptr);  // no edge uses
  ExpectNoTrace();
}

TEST_F(QkFilletTest, FilletBrepTakesEdgesAndVerticesLast) {
  QkFilletBrep* brep = new (context) QkFilletBrep();
  QkFilletEdge* edges[3];
  for (QkFilletEdge*& e : edges) e = new (context) QkFilletEdge();
  brep->AddEdge(edges[0]);
  QkTA<QkEdge*> listed;
  brep->GetEdges(listed);
  EXPECT_EQ(Elements(listed), (std::vector<QkEdge*>{edges[0]}));
  // A lone edge is its own next: the brep keeps its edges in a ring.
  EXPECT_EQ(edges[0]->GetNext(), edges[0]);
  brep->AddEdge(edges[1]);
  brep->AddEdge(edges[2]);
  brep->GetEdges(listed);
  EXPECT_EQ(Elements(listed), (std::vector<QkEdge*>{edges[0], edges[1], edges[2]}));
  EXPECT_EQ(edges[2]->GetBrep(), brep);
  brep->RemoveEdge(edges[1]);
  brep->GetEdges(listed);
  EXPECT_EQ(Elements(listed), (std::vector<QkEdge*>{edges[0], edges[2]}));
  // A removed edge has no owner, so the brep will not delete it; the test must.
  EXPECT_EQ(edges[1]->GetOwner(), nullptr);
  delete edges[1];  // the caller's again
  QkFilletVertex* vertices[2] = {new (context) QkFilletVertex(), new (context) QkFilletVertex()};
  brep->AddVertex(vertices[0]);
  brep->AddVertex(vertices[1]);
  QkTA<QkVertex*> held;
  brep->GetVertices(held);
  EXPECT_EQ(Elements(held), (std::vector<QkVertex*>{vertices[0], vertices[1]}));
  brep->AddEdge(nullptr);  // refused by the list
  // Adding null writes one 1001 trace from the owning list, with an empty text.
  ExpectTrace({{1001, "QkOwningTopology.h", ""}});
  delete brep;  // with the edges and vertices it holds
  ExpectNoTrace();
}

TEST_F(QkFilletTest, ErrorRecordsOwnTheirObjects) {
  struct Record : QkFilletErrorInfo {
    Record(QkObject* a, QkObject* b) {
      m_objects[0] = a;
      m_objects[1] = b;
      m_arrays[2].Add(7);
    }
    // Copies through the base. The copy gets null objects, so each object is deleted only by the
    // record that made it, while the arrays are copied into new arrays without a context.
    explicit Record(const Record& other) : QkFilletErrorInfo(other) {}
    QkObject* Object(int i) const { return m_objects[i]; }
    const QkTA<uint32_t>& Array(int i) const { return m_arrays[i]; }
  };
  {
    Record record(new (context) QkObject, new (context) QkObject);
    EXPECT_GT(InUse(), startInUse);
    Record copy(record);
    EXPECT_EQ(copy.Object(0), nullptr);
    EXPECT_EQ(copy.Object(1), nullptr);
    EXPECT_EQ(Elements(copy.Array(2)), (std::vector<uint32_t>{7}));
    EXPECT_EQ(copy.Array(2).GetContext(), nullptr);
  }  // each object deleted once, by the record that owns it
  // Error records cannot be assigned, only copy-constructed.
  static_assert(!std::is_copy_assignable_v<QkFilletErrorInfo>);
  ExpectNoTrace();
}

TEST_F(QkFilletTest, CornersKeepTheirSettingsAndCopyTheirArrays) {
  // An executive on the stack with no brep is enough to give the corner an owner to report.
  QkFilletExecutive executive(context, nullptr);
  // A pool-made corner with null supports; it is only a holder for its settings.
  QkFillet1x1Corner* corner = new (context)
      QkFillet1x1Corner(context, nullptr, nullptr, nullptr, &executive, 1e-6, 0.01);
  corner->SetBevel(5);
  corner->SetSetBackDist(0.5);
  corner->SetStatus(QK_FIL_STATUS_PROCESSED);
  // The bevel value comes back as stored (5), not folded to 0 or 1.
  EXPECT_EQ(corner->IsBevelCorner(), 5);
  EXPECT_EQ(corner->GetSetBackDist(), 0.5);
  EXPECT_EQ(corner->GetFilletExecutive(), &executive);
  EXPECT_EQ(corner->IsBlendingCorner(), 0);
  EXPECT_EQ(corner->IsDegenerateCorner(), 0);
  QkFillet1x1Corner copy(*corner);
  EXPECT_EQ(copy.IsBevelCorner(), 5);
  EXPECT_EQ(copy.GetStatus(), QK_FIL_STATUS_PROCESSED);
  EXPECT_EQ(copy.QkObject::GetContext(), nullptr);  // a copy on the stack has no context
  EXPECT_EQ(&copy.GetContext(), &context);          // the context it was made with
  QkTA<QkFilletEdge*> edges;
  copy.GetFilletEdges(edges);
  EXPECT_EQ(edges.GetSize(), 0u);
  // A convex corner with null pointers and zero tolerances, still able to hold a chamfer value,
  // which reads back as 3.
  QkFilletConvexNxNCorner convex(context, nullptr, nullptr, nullptr, nullptr, 0, 0);
  convex.SetChamfer(3);
  EXPECT_EQ(convex.IsChamferCorner(), 3);
  delete corner;
  ExpectNoTrace();
}

TEST_F(QkFilletTest, ExecutiveSettingsAndCopies) {
  QkBrepData* data = nullptr;
  // The cube supplies a real brep to serve as the executive's fillet brep and as a map key; data
  // is filled by the call and deleted at the end.
  QkBrep* brep = cube::BuildCube(context, data);
  ASSERT_NE(brep, nullptr);
  QkFilletExecutive* executive = new (context) QkFilletExecutive(context, brep);
  EXPECT_EQ(executive->GetContext(), &context);
  EXPECT_EQ(executive->GetFilletBrep(), brep);
  EXPECT_EQ(executive->GetPseudoBrep(), nullptr);
  executive->SetDoClassification(1);
  executive->SetDoGlobalMerge(2);
  EXPECT_EQ(executive->GetDoClassification(), 1);
  EXPECT_EQ(executive->GetDoGlobalMerge(), 2);
  QkFilletEdge edges[20];
  for (QkFilletEdge& e : edges) executive->AddTopoEdges(&e);  // grows past 16
  EXPECT_EQ(executive->GetTopoEdges().GetSize(), 20u);
  EXPECT_EQ(executive->GetTopoEdges()[19], &edges[19]);
  // The solver lives on the stack; the executive and its copy only list it.
  QkCurveBasedFS solver(context, 1e-6, 0.5, 0.01);
  executive->GetFilletSolvers().Add(&solver);
  // Map 0 pairs the brep with the solver, so the copy can be checked for an equal but separate
  // map.
  executive->GetMap(0).SetAt(brep, &solver);
  executive->SetKeepOperand(3);
  {
    QkFilletExecutive copy(*executive);
    EXPECT_EQ(copy.GetContext(), &context);
    EXPECT_EQ(copy.QkObject::GetContext(), nullptr);
    EXPECT_EQ(copy.GetDoGlobalMerge(), 2);
    EXPECT_EQ(copy.GetKeepOperand(), 3);
    EXPECT_EQ(copy.GetFilletSolvers()[0], &solver);
    EXPECT_EQ(copy.GetFilletSolvers().GetContext(), nullptr);
    EXPECT_EQ(copy.GetTopoEdges().GetSize(), 20u);
    EXPECT_EQ(copy.GetMap(0).GetValueAt(brep), &solver);
    copy.GetMap(0).RemoveAll();  // the copy's map is its own
  }
  // Clearing the copy's map left the original's entry in place.
  EXPECT_EQ(executive->GetMap(0).GetValueAt(brep), &solver);
  // The original's solver array keeps its context, unlike the copy's at 806.
  EXPECT_EQ(executive->GetFilletSolvers().GetContext(), &context);
  // The executive is deleted before the brep it refers to, and the brep before the data the cube
  // was built with.
  delete executive;
  delete brep;
  delete data;
  ExpectNoTrace();
}

// These are compile-time checks only: among the classes named, QkFilletGeom is the one required to
// be copy-constructible, and none of them may be copy-assigned.
TEST(QkFilletStatic, ClassesThatOwnStorageAreNotCopied) {
  static_assert(!std::is_copy_constructible_v<QkFilletBrep>);
  static_assert(!std::is_copy_assignable_v<QkFilletBrep>);
  static_assert(std::is_copy_constructible_v<QkFilletGeom>);
  static_assert(!std::is_copy_assignable_v<QkFilletSolver>);
  static_assert(!std::is_copy_assignable_v<QkFilletCorner>);
  static_assert(!std::is_copy_assignable_v<QkFilletExecutive>);
  static_assert(!std::is_copy_assignable_v<QkMerge>);
}

}  // namespace
