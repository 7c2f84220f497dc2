// A consumer of the whole kernel interface: one object of every concrete class, and a call of
// every member of the stand-in's stub table (QkStubTableCalls.inc, generated with the table)
// checked for its answer and its trace. The program links only if every member the interface
// declares is defined somewhere.
#include <string>
#include <type_traits>

#include "KernelObjectZoo.h"
#include "KernelTestSupport.h"
#include "QkBrepTestSupport.h"
#include "qk/QkAObject.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkBrepData.h"
#include "qk/QkCache.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkCurveClass.h"
#include "qk/QkEllipse.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkMatrix.h"
#include "qk/QkMeshContainer.h"
#include "qk/QkObjectList.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkPoly.h"
#include "qk/QkShape.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurface.h"
#include "qk/QkUserDefinedArc.h"
#include "qk/QkBezierPatch.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCrvOnSurf.h"
#include "qk/QkDatabaseIO.h"
#include "qk/QkDisplayParameters.h"
#include "qk/QkExtentNd.h"
#include "qk/QkFilletCorner.h"
#include "qk/QkFilletExecutive.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkGlobalSolver.h"
#include "qk/QkGrid.h"
#include "qk/QkHermiteCurve.h"
#include "qk/QkLocalSolve1d.h"
#include "qk/QkLocalSolveNd.h"
#include "qk/QkMemBlockMgr.h"
#include "qk/QkMerge.h"
#include "qk/QkMesh.h"
#include "qk/QkPolygonOutputCallback.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkSew.h"
#include "qk/QkSurfaceCache.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTList.h"
#include "qk/QkTree.h"
#include "qk/QkTriangleBag.h"

// Every member of the kernel arrays and lists on the element types of the kernel classes
// compiles and links.
template class QkTA<QkOrTy>;
template class QkTA<QkContinuityType>;
template class QkTA<unsigned int>;
template class QkTA<QkLoop*>;
template class QkTA<QkLoopuse*>;
template class QkTA<QkTreeNode*>;
template class QkTA<QkVertexList*>;
template class QkTA<QkCurveList*>;
template class QkTA<QkTsectPnt*>;
template class QkTA<QkCompositeCurve*>;
template class QkTA<QkPolyVertex*>;
template class QkTA<QkPolyEdge*>;
template class QkTA<QkPolyLoop*>;
template class QkTA<QkPolyFace*>;
template class QkTA<QkPolyBrep*>;
template class QkTA<QkTriangle*>;
template class QkTA<QkFilletVertex*>;
template class QkTA<QkFilletEdgeuse*>;
template class QkTA<QkFilletEdge*>;
template class QkTA<QkFilletGeom*>;
template class QkTA<QkFilletSolver*>;
template class QkTA<QkFilletCorner*>;
template class QkSArray<QkGridElement*>;
template class QkTList<QkVertexList>;
template class QkTList<QkCurveList>;
template class QkTList<QkTsectPnt>;

namespace {

// An argument for a parameter of type T: zero for values, null for pointers, a long-lived
// object for references.
template <class T>
T& StubLvalue() {
  // One value-initialised object per type T: zero for arithmetic types. Every stub call that takes
  // T by reference shares it, and it lives until the program ends.
  static T value{};
  return value;
}
template <>
QkCurve& StubLvalue<QkCurve>() {
  // Object<QkCurve>() returns this same line, so QkCurve stubs are both called on it and given it
  // as an argument.
  static QkLine line(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  return line;
}
template <>
QkLine& StubLvalue<QkLine>() {
  static QkLine line(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0));
  return line;
}
template <>
QkEllipse& StubLvalue<QkEllipse>() {
  static QkEllipse ellipse(QkAxis2Placement(), 1, 1, QkExtent1d(0, 360));
  return ellipse;
}
template <>
QkMatrix& StubLvalue<QkMatrix>() {
  static QkMatrix matrix(4, 4);
  return matrix;
}
template <>
QkPolyFace& StubLvalue<QkPolyFace>() {
  static QkPolyFace face(0.0, nullptr, nullptr, nullptr);
  return face;
}
template <>
QkSurfOfRevolution& StubLvalue<QkSurfOfRevolution>() {
  static QkSurfOfRevolution surface(QkAxis2Placement(), nullptr, QkExtent2d());
  return surface;
}
// The context of the objects the stubs are called on and given.
QkContext& StubContext() {
  // A program-lifetime context, separate from the fixture's member. The static solvers, corners
  // and merge built from it must outlive every test's fixture.
  static QkContext context;
  return context;
}
template <>
QkExtentNd& StubLvalue<QkExtentNd>() {
  static QkExtentNd extent(2);
  return extent;
}
template <>
QkFilletSolver& StubLvalue<QkFilletSolver>() {
  static QkConstantRadiusFS solver(StubContext(), 1e-6, 0.1, 0.01);
  return solver;
}
// Every corner kind is made alike.
template <class C>
C& StubCorner() {
  // All four pointer arguments are null, so the corner is never attached to any fillet topology.
  static C corner(StubContext(), nullptr, nullptr, nullptr, nullptr, 1e-6, 0.01);
  return corner;
}
// Every solver kind but the spine one is made alike.
template <class C>
C& StubSolver() {
  // QkVariableRadiusSpineFS takes extra arguments, so Object() builds it on its own; every other
  // QkFilletSolver-derived class comes through here.
  static C solver(StubContext(), 1e-6, 0.1, 0.01);
  return solver;
}

// Chooses an argument by the parameter's form: by value, by reference or by pointer.
template <class T>
struct StubArgOf {
  static T Get() { return T{}; }
};
template <class T>
struct StubArgOf<T&> {
  // The const is stripped so that const T& and T& share one object. Example: StubArg<const
  // QkCurve&>() matches this specialisation with T = const QkCurve and returns
  // StubLvalue<QkCurve>(), the line along X.
  static T& Get() { return StubLvalue<std::remove_const_t<T>>(); }
};
template <class T>
struct StubArgOf<T*> {
  static T* Get() { return nullptr; }
};
template <class T>
T StubArg() {
  return StubArgOf<T>::Get();
}

// Fixture that builds a fresh cube for each test and keeps its first face, edge and vertex. Stubs
// on topology classes are called on these; every other class gets a function-local object from
// Object().
class QkStubTableTest : public KernelTest {
 protected:
  QkContext context;
  QkBrep* brep = nullptr;
  QkBrepData* data = nullptr;
  QkFace* face = nullptr;
  QkEdge* edge = nullptr;
  QkVertex* vertex = nullptr;

  void SetUp() override {
    KernelTest::SetUp();
    // BuildCube fills data through its second argument; TearDown deletes both the brep and data.
    brep = cube::BuildCube(context, data);
    // A fatal failure here ends SetUp and skips the test body. TearDown still runs, and deleting a
    // null brep does nothing.
    ASSERT_NE(brep, nullptr);
    QkTA<QkFace*> faces;
    brep->GetFaces(faces);
    // The first entry of each list is used; the cube always supplies it.
    face = faces[0];
    QkTA<QkEdge*> edges;
    brep->GetEdges(edges);
    edge = edges[0];
    QkTA<QkVertex*> vertices;
    brep->GetVertices(vertices);
    vertex = vertices[0];
  }
  void TearDown() override {
    delete brep;
    delete data;
    KernelTest::TearDown();
  }

  // The object of class C that the stubs of C are called on.
  template <class C>
  C& Object() {
    // Dispatch happens at compile time. Each instantiation Object<C> has its own statics, so each
    // class's object is built once, on first use, and reused by later tests; only the topology
    // objects change per test.
    if constexpr (std::is_same_v<C, QkBrep>) return *brep;
    else if constexpr (std::is_same_v<C, QkFace>) return *face;
    else if constexpr (std::is_same_v<C, QkEdge>) return *edge;
    else if constexpr (std::is_same_v<C, QkEdgeuse>) return *edge->GetPrimaryEdgeuse();
    else if constexpr (std::is_same_v<C, QkVertex>) return *vertex;
    else if constexpr (std::is_same_v<C, QkCurve>) return StubLvalue<QkCurve>();
    else if constexpr (std::is_same_v<C, QkUserDefinedCurve>) {
      static QkUserDefinedArc arc(3, 0, 0, QkAxis2Placement(), 1, 0, 90);
      return arc;
    } else if constexpr (std::is_same_v<C, QkBSplineCurve>) {
      static QkBSplineCurve spline;
      return spline;
    } else if constexpr (std::is_same_v<C, QkEllipse>) return StubLvalue<QkEllipse>();
    else if constexpr (std::is_same_v<C, QkPeriodicSurface>) {
      // Wraps the shared default-constructed QkSurface from StubLvalue, which is also what
      // QkSurface stubs are called on.
      static QkPeriodicSurface periodic(StubLvalue<QkSurface>(), QkExtent2d());
      return periodic;
    } else if constexpr (std::is_same_v<C, QkPlane>) {
      static QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
      return plane;
    } else if constexpr (std::is_same_v<C, QkCone>) {
      static QkCone cone(QkAxis2Placement(), 1, 10, QkExtent2d(), 0);
      return cone;
    } else if constexpr (std::is_same_v<C, QkCylinder>) {
      static QkCylinder cylinder(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(0, 1, 0),
                                 1, 0, 0);
      return cylinder;
    } else if constexpr (std::is_same_v<C, QkOffsetSurface>) {
      static QkOffsetSurface offset(1.0, &StubLvalue<QkSurface>(), 0);
      return offset;
    } else if constexpr (std::is_same_v<C, QkCurveClass> ||
                         std::is_same_v<C, QkFilletSideEdgeCurveClass>) {
      // Being a static of type C, this is one object for QkCurveClass and a separate one for
      // QkFilletSideEdgeCurveClass.
      static C classification(nullptr, QkExtent1d(0, 1), nullptr, 0.1, 0, nullptr);
      return classification;
    } else if constexpr (std::is_same_v<C, QkAssemblyInstance>) {
      static QkAssemblyInstance instance;
      return instance;
    } else if constexpr (std::is_same_v<C, QkCPolyFace>) {
      static QkCPolyFace composite(0.0, nullptr);
      return composite;
    } else if constexpr (std::is_same_v<C, QkPolyFace> || std::is_same_v<C, QkSurface> ||
                         std::is_same_v<C, QkSurfOfRevolution>)
      return StubLvalue<C>();
    else if constexpr (std::is_base_of_v<QkFilletCorner, C>) {
      // An abstract corner class cannot be built, so its stubs are called on a QkFillet1x1Corner.
      // The qualified call object.Class::Member in the macro bypasses virtual dispatch, so the
      // abstract class's own member still runs.
      if constexpr (std::is_abstract_v<C>)
        return StubCorner<QkFillet1x1Corner>();
      else
        return StubCorner<C>();
    } else if constexpr (std::is_same_v<C, QkFilletSolver>) {
      return StubLvalue<QkFilletSolver>();
    } else if constexpr (std::is_same_v<C, QkVariableRadiusSpineFS>) {
      // The law is declared before the solver that is given it. Statics are destroyed in reverse
      // order, so the law outlives the solver.
      static QkFilletLaw law;
      static QkVariableRadiusSpineFS spine(StubContext(), 1e-6, 0.1, 0.01, nullptr, nullptr, -1,
                                           -1, nullptr, law, 0);
      return spine;
    } else if constexpr (std::is_base_of_v<QkFilletSolver, C>) {
      return StubSolver<C>();
    } else if constexpr (std::is_same_v<C, QkDatabaseIO>) {
      static QkDatabaseIO io(QK_FILE_TYPE_NONE);
      return io;
    } else if constexpr (std::is_same_v<C, QkHermiteCurve>) {
      static QkHermiteCurve hermite(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0), QkVector3d(1, 1, 0),
                                    QkVector3d(0, 1, 0), 3);
      return hermite;
    } else if constexpr (std::is_same_v<C, QkLinearFilletLaw>) {
      static QkLinearFilletLaw law(1.0, 2.0);
      return law;
    } else if constexpr (std::is_same_v<C, QkBSplineFilletLaw>) {
      static QkBSplineFilletLaw law(nullptr);
      return law;
    } else if constexpr (std::is_same_v<C, QkMakeCurveBlendSIH> ||
                         std::is_same_v<C, QkMakeSurfaceBlendSIH>) {
      static C handler(0.5);
      return handler;
    } else if constexpr (std::is_same_v<C, QkMerge>) {
      static QkMerge merge(StubContext(), nullptr, nullptr, 1e-6, 0.35);
      return merge;
    } else if constexpr (std::is_same_v<C, QkSew>) {
      // The same ordering applies here: the callback is constructed before the sew that takes it
      // and is destroyed after it.
      static QkSewCallBack callBack;
      static QkSew sew(callBack, 1e-3, 1, 1);
      return sew;
    } else if constexpr (std::is_same_v<C, QkSurfaceCache>) {
      static QkSurfaceCache cache(StubLvalue<QkSurface>());
      return cache;
    } else if constexpr (std::is_same_v<C, QkSurfaceHierarchyElement>) {
      static QkSurfaceHierarchyElement element(nullptr, nullptr, 1.0);
      return element;
    } else if constexpr (std::is_same_v<C, QkTree>) {
      static QkTree tree(nullptr);
      return tree;
    }
    else {
      // Fallback for every class not listed above: a default-constructed object.
      static C object;
      return object;
    }
  }

  // A void stub must be listed in the table as VOID; any other result goes to ExpectAnswer.
  template <class F>
  static void CallAndCheck(const char* kind, F call) {
    if constexpr (std::is_void_v<decltype(call())>) {
      call();
      EXPECT_STREQ(kind, "VOID");
    } else {
      ExpectAnswer(kind, call());
    }
  }

  template <class R>
  static void ExpectAnswer(const char* kind, R result) {
    const std::string k = kind;
    if constexpr (std::is_pointer_v<R>) {
      EXPECT_EQ(k, "NULLPTR");
      EXPECT_EQ(result, nullptr);
    } else if constexpr (std::is_arithmetic_v<R>) {
      if (k == "CODE")
        EXPECT_EQ(result, 1001);
      else
        EXPECT_EQ(result, 0);
    } else {
      EXPECT_EQ(k, "VALUE");
    }
  }
};

TEST_F(QkStubTableTest, EveryStubAnswersAndReportsItsReason) {
  uint32_t expectedCount = 0, calls = 0;
// The generated file expands QK_STUB_COUNT once with its entry count and QK_STUB_CALL once per
// stub.
#define QK_STUB_COUNT(n) expectedCount = n;
// Each entry clears the trace after the object is fetched. It calls the member with the class
// qualifier, so Class's own stub runs rather than an override. It then expects exactly one trace
// record: code 1001 from QkStubTable.cpp with the entry's text.
#define QK_STUB_CALL(Class, Member, text, kind, args)                                       \
  {                                                                                         \
    SCOPED_TRACE(#Class "::" #Member);                                                      \
    Class& object = Object<Class>();                                                        \
    qkos_ClearTrace(); /* making an object may itself meet stubs */                         \
    CallAndCheck(#kind, [&]() { return object.Class::Member args; });                      \
    ExpectTrace({{1001, "QkStubTable.cpp", text}});                                         \
    ++calls;                                                                                \
  }
#include "QkStubTableCalls.inc"
#undef QK_STUB_CALL
#undef QK_STUB_COUNT
  // Equal counts show that every generated entry ran. The lower bound fails if the generated file
  // expands to nothing.
  EXPECT_EQ(calls, expectedCount);
  EXPECT_GT(calls, 200u);
}

TEST_F(QkStubTableTest, StubsLeaveTheirOutputsUntouched) {
  // The solution array is given one element first, so a stub that cleared it or added to it would
  // change the size of 1.
  QkBSplineSurface empty;
  QkSolutionArray solutions;
  solutions.Add(QkSolution());
  const QkLine line(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  EXPECT_EQ(empty.GlobalCurveIntersect(line, 1e-6, solutions), 1001);
  EXPECT_EQ(solutions.GetSize(), 1u);
  // A non-null marker value that is only compared and never dereferenced; it shows that the stub
  // did not write the output pointer.
  QkSurface* copy = reinterpret_cast<QkSurface*>(0x10);
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  EXPECT_EQ(plane.CreateOffsetSurface(context, 1.0, copy), 1001);
  EXPECT_EQ(copy, reinterpret_cast<QkSurface*>(0x10));
  // The trace records are expected in call order: the intersection stub first, then the offset
  // stub.
  ExpectTrace({{1001, "QkStubTable.cpp", "not built yet in the kernel stand-in"},
               {1001, "QkStubTable.cpp", "not supported by the kernel stand-in"}});
}

TEST_F(QkStubTableTest, OneObjectOfEveryConcreteClass) {
  // Each object is made, asked its type and destroyed; classes the stub table does not name
  // are made here too, so the link covers their virtual tables.
  std::vector<int32_t> types;
  {
    // The zoo owns the kernel objects for the inner scope and destroys them when the scope ends.
    KernelObjectZoo zoo(context);
    qkos_ClearTrace();  // the periodic wrapper asks the base surface's closure, not built yet
    const std::vector<KernelIdentity> identities = zoo.Identities();
    // Each object is asked its type; the zero check below shows whether any object reports type 0.
    for (const KernelIdentity& identity : identities) types.push_back(identity.object->GetType());
    EXPECT_EQ(types.size(), identities.size());
    // Classes that are not kernel objects.
    QkMemBlockMgr blocks;
    QkPolygonOutputCallback output;
    QkPolygonDXFOutput dxf;
    QkWavefrontOBJOutput obj;
    QkPolygonSLPOutput slp;
    QkPolygonSLAOutput sla;
    QkPolygonToMESHOutput meshOutput;
    QkGlobalSolver globalSolver;
    QkDatabaseIO io(QK_FILE_TYPE_NONE);
    QkDisplayParameters display;
    QkTreeNode treeNode;
    QkPseudoBox pseudoBox;
    QkPolarBox polarBox;
    QkAuxData auxData;
    QkBezierPatch patch;
    QkCubicBezierSurface bezier;
    QkTopologyIntersector topologyIntersector;
    QkMergeCallBack mergeCallBack;
    QkSewCallBack sewCallBack;
    QkSew sew(sewCallBack, 1e-3, 1, 1);
    QkGridElement gridElement;
    QkGrid2DElement gridElement2;
    QkTessGridPoint tessPoint;
    QkTessCallback tessCallback;
    QkTrimmingTools trimmingTools;
    // The assignment makes the copy-assignment operator part of the link.
    trimmingTools = QkTrimmingTools();
    QkTriangle triangle;
    QkTsectPnt marchPoint;
    QkSurfaceIntersector intersector;
    QkAdvSurfaceIntersector advanced;
    QkFilletGeom filletGeom;
    QkFilletErrorInfo errorInfo;
    QkFilletSolverOffsetsData offsets;
    QkEvalFunctionObject function;
    QkEvalNFunctionsObject functions;
    // The solver takes the function object by reference; the function is declared earlier, so it
    // is destroyed after the solver.
    QkLocalSolve1d solve1d(function);
    QkLocalSolveNd solveNd(functions, nullptr, nullptr);
    QkExtentNd extent(12);
    QkMatrix matrix(2, 2);
    QkPointMatrix grid(2, 2);
    QkPolarConversion polar(&context);
    QkCurveInterval interval;
    QkPointClass point;
    QkVertexNode node(1.0);
    QkBrepConstructor constructor;
    QkSolution solution;
    QkObjectList list;
    QkListNode node2;
    QkPatchBoundaryBoundingPlanes planes;
    QkSubdivisionTolerances tolerances;
  }
  // Every object has been destroyed by this point, so ExpectNoTrace also covers construction after
  // the clear and all of the destructors.
  EXPECT_GT(types.size(), 100u);
  EXPECT_EQ(std::count(types.begin(), types.end(), 0), 0);
  ExpectNoTrace();
}

}  // namespace
