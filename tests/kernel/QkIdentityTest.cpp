// Identities and defaults of the kernel interface layer: one table of the type identity of
// every kernel object class; the kinds, names and default answers of the fillet corners,
// solvers, generators, laws and handlers; the reports of the other default slots; and the
// values the constructors set.
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "KernelObjectZoo.h"
#include "KernelTestSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkCache.h"
#include "qk/QkCompositeCurve.h"
#include "qk/QkCrvOnSurf.h"
#include "qk/QkCurveClass.h"
#include "qk/QkDisplayParameters.h"
#include "qk/QkEllipse.h"
#include "qk/QkExtentNd.h"
#include "qk/QkFilletCorner.h"
#include "qk/QkFilletExecutive.h"
#include "qk/QkFilletSolver.h"
#include "qk/QkFilletTopology.h"
#include "qk/QkGrid.h"
#include "qk/QkHermiteCurve.h"
#include "qk/QkIsoCurve.h"
#include "qk/QkLine.h"
#include "qk/QkLocalSolve1d.h"
#include "qk/QkLocalSolveNd.h"
#include "qk/QkMapPtrToPtr.h"
#include "qk/QkMeshContainer.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkPlane.h"
#include "qk/QkPoly.h"
#include "qk/QkPolygonOutputCallback.h"
#include "qk/QkPseudoBox.h"
#include "qk/QkShape.h"
#include "qk/QkSolutionArray.h"
#include "qk/QkSurfOfRevolution.h"
#include "qk/QkSurfaceCache.h"
#include "qk/QkSurfaceIntersector.h"
#include "qk/QkTList.h"
#include "qk/QkTree.h"
#include "qk/QkTriangleBag.h"
#include "qk/QkUserDefinedArc.h"

namespace {

// Message text the tests expect on every trace entry attributed to QkStubTable.cpp.
constexpr const char* kNone = "not supported by the kernel stand-in";

// The tests below use the fixture's context member and its trace checks ExpectTrace and
// ExpectNoTrace.
class QkIdentityTest : public PooledKernelTest {};

// Every corner kind, made alike.
template <class C>
C MakeCorner(const QkContext& context) {
  // Builds a corner by value with null arguments, an approximation tolerance of 1e-6 and a
  // tangency tolerance of 0.01 radians, which the corner test reads back through
  // GetApproximationTol and GetTangencyTolRadians.
  return C(context, nullptr, nullptr, nullptr, nullptr, 1e-6, 0.01);
}
template <class C>
QkFilletCorner* NewCorner(const QkContext& context) {
  // Same arguments as MakeCorner, but allocated with the context's placement new so the loop can
  // delete it through the QkFilletCorner base pointer.
  return new (context) C(context, nullptr, nullptr, nullptr, nullptr, 1e-6, 0.01);
}
// Every solver kind but the spine one, made alike.
template <class C>
QkFilletSolver* NewSolver(const QkContext& context) {
  // The spine solver also needs a spine curve and a law, so its test builds it in its own lambda
  // instead of here.
  return new (context) C(context, 1e-6, 0.5, 0.01);
}

// Every object in the zoo is probed with every identifier in the table, so a class must answer
// IsKindOf yes for exactly its listed kinds and no for all others.
TEST_F(QkIdentityTest, EveryKernelObjectClassAnswersItsIdentity) {
  KernelObjectZoo zoo(context);
  // Building the zoo may leave trace entries; clearing them makes the final ExpectNoTrace cover
  // only the identity queries.
  qkos_ClearTrace();
  const std::vector<KernelIdentity> identities = zoo.Identities();
  // Gathers each type and each kind named anywhere in the table, so an IsKindOf that answers yes
  // to another class's kind is caught.
  std::set<int32_t> all;
  for (const KernelIdentity& c : identities) {
    all.insert(c.type);
    all.insert(c.kinds.begin(), c.kinds.end());
  }
  for (const KernelIdentity& c : identities) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.object->GetType(), c.type);
    // Because each object's own type is in the probe set too, IsKindOf on its own type must answer
    // yes only if its kinds list names it; any nonzero int counts as yes.
    for (int32_t id : all)
      EXPECT_EQ(c.object->IsKindOf(id) != 0,
                std::find(c.kinds.begin(), c.kinds.end(), id) != c.kinds.end())
          << id;
  }
  ExpectNoTrace();
}

// For each of the twelve corner kinds, checks the type enum, the name GetName writes, which slots
// report through QkStubTable.cpp, and that the constructor's tolerances are kept.
TEST_F(QkIdentityTest, CornerKindsAndTheirDefaultAnswers) {
  struct Case {
    QkFilletCorner* (*make)(const QkContext&);
    QkFilletCornerType type;
    const char* name;
    bool adjustsItself;  // AdjustTopology is the kind's own kernel member
  };
  // Names are what GetName writes, not always the class name: the 4x2 kind expects
  // QkFilletNx2Corner.
  const Case cases[] = {
      {NewCorner<QkFilletOpenCorner>, QK_FILLET_OPEN_CORNER, "QkFilletOpenCorner", false},
      {NewCorner<QkFilletDegenerateCorner>, QK_FILLET_DEGENERATE_CORNER,
       "QkFilletDegenerateCorner", false},
      {NewCorner<QkFillet1x1Corner>, QK_FILLET_1X1_CORNER, "QkFillet1x1Corner", false},
      {NewCorner<QkFillet2x2Corner>, QK_FILLET_2X2_CORNER, "QkFillet2x2Corner", false},
      {NewCorner<QkFillet3x2Corner>, QK_FILLET_3X2_CORNER, "QkFillet3x2Corner", true},
      {NewCorner<QkFillet3x2MixedConvexityCorner>, QK_FILLET_3X2_MIXED_CONVEXITY_CORNER,
       "QkFillet3x2MixedConvexityCorner", false},
      {NewCorner<QkFillet4x2Corner>, QK_FILLET_4X2_CORNER, "QkFilletNx2Corner", true},
      {NewCorner<QkFillet4x3Corner>, QK_FILLET_4X3_CORNER, "QkFillet4x3Corner", false},
      {NewCorner<QkFilletNx1ClosedCorner>, QK_FILLET_NX1_CLOSED_CORNER,
       "QkFilletNx1ClosedCorner", false},
      {NewCorner<QkFilletNx1Corner>, QK_FILLET_NX1_CORNER, "QkFilletNx1Corner", false},
      {NewCorner<QkFilletConvexNxNCorner>, QK_FILLET_CONVEX_NXN_CORNER,
       "QkFilletConvexNxNCorner", true},
      {NewCorner<QkFilletConcaveNxNCorner>, QK_FILLET_CONCAVE_NXN_CORNER,
       "QkFilletConcaveNxNCorner", true},
  };
  // The twelve cases must yield twelve distinct types, none of them the value 11.
  std::set<int32_t> types;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    QkFilletCorner* corner = k.make(context);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->GetCornerType(), k.type);
    types.insert(corner->GetCornerType());
    char buffer[33];
    // Filling with 'x' means the comparison passes only if GetName wrote the whole name and its
    // terminating zero; the strlen check then requires both to fit in 32 bytes.
    std::memset(buffer, 'x', sizeof buffer);
    corner->GetName(buffer);
    EXPECT_STREQ(buffer, k.name);
    EXPECT_LE(std::strlen(buffer) + 1, 32u);
    // Kinds flagged adjustsItself return 1001 and leave one QkStubTable.cpp entry; the others
    // return 1000.
    EXPECT_EQ(corner->AdjustTopology(), k.adjustsItself ? 1001 : 1000);
    if (k.adjustsItself)
      ExpectTrace({{1001, "QkStubTable.cpp", kNone}});
    // Passing a failed status to InterpreteStatus must leave GetStatus at QK_FIL_STATUS_NONE.
    corner->InterpreteStatus(QK_FIL_STATUS_FAILED);
    EXPECT_EQ(corner->GetStatus(), QK_FIL_STATUS_NONE);
    EXPECT_EQ(corner->MakeCornerTopology(), 1001);
    ExpectTrace({{1001, "QkStubTable.cpp", kNone}});
    EXPECT_EQ(&corner->GetContext(), &context);
    EXPECT_EQ(corner->GetApproximationTol(), 1e-6);
    EXPECT_EQ(corner->GetTangencyTolRadians(), 0.01);
    delete corner;
  }
  EXPECT_EQ(types.size(), 12u);
  EXPECT_EQ(types.count(11), 0u);
  // The abstract NxN kind names itself and adjusts nothing.
  QkFilletConvexNxNCorner convex = MakeCorner<QkFilletConvexNxNCorner>(context);
  char buffer[32];
  // The qualified calls skip the convex kind's overrides and reach the shared base's own GetName
  // and AdjustTopology.
  convex.QkFilletNxNCorner::GetName(buffer);
  EXPECT_STREQ(buffer, "QkFilletNxNCorner");
  EXPECT_EQ(convex.QkFilletNxNCorner::AdjustTopology(), 1000);
  ExpectNoTrace();
}

// What a solver slot answers: its inline value, a default's report (line of the solver
// header) or the stub table's.
struct SlotAnswer {
  // The slot's return value converted to double, so int and unsigned slots compare alike.
  double value;
  uint32_t line;  // 0: no report; 1: the stub table's report; else the header's line
};

// Each solver kind is checked against a nine-entry table of slot answers, built from the defaults
// with only the slots that kind changes replaced.
TEST_F(QkIdentityTest, SolverKindsAndTheirDefaultSlots) {
  QkFilletLaw law;
  QkLine spine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  constexpr uint32_t S = 1;  // the stub table answers
  const SlotAnswer defaults[9] = {{0, 0}, {0, 253}, {1001, 265}, {1001, 275}, {1, 0},
                                  {1001, 318}, {1, 0}, {1, 0}, {2, 0}};
  // Copies the defaults and replaces the listed positions; constantRadius differs in seven slots,
  // and the curve-based kind's with({}) uses the table unchanged.
  auto with = [&defaults](std::initializer_list<std::pair<int, SlotAnswer>> changes) {
    std::vector<SlotAnswer> v(defaults, defaults + 9);
    for (const auto& [slot, answer] : changes) v[slot] = answer;
    return v;
  };
  const std::vector<SlotAnswer> constantRadius =
      with({{0, {1, 0}}, {1, {0, S}}, {2, {1001, S}}, {3, {1001, S}}, {4, {0, 0}},
            {5, {1001, S}}, {6, {0, 0}}});
  const std::vector<SlotAnswer> constantDistance =
      with({{0, {1, 0}}, {1, {0, S}}, {2, {1001, S}}, {3, {1001, S}}, {5, {1001, S}}});
  const std::vector<SlotAnswer> variableRadius =
      with({{0, {0, S}}, {1, {0, S}}, {2, {1001, S}}, {3, {1001, S}}, {5, {1001, S}}});
  // The spine kind also changes slots 7 and 8, to 0 extra parameters and 1 extra equation.
  const std::vector<SlotAnswer> spineSlots =
      with({{0, {0, S}}, {1, {0, S}}, {2, {1001, S}}, {3, {1001, S}}, {5, {1001, S}},
            {7, {0, 0}}, {8, {1, 0}}});
  struct Kind {
    std::function<QkFilletSolver*(const QkContext&)> make;
    QkFilletSolverType type;
    const char* name;
    const QkCurve* originalCurve;
    std::vector<SlotAnswer> slots;
  };
  // The spine solver takes the spine line and law, so it cannot use NewSolver; its
  // GetOriginalCurve must then return &spine.
  auto newSpine = [&](const QkContext& c) -> QkFilletSolver* {
    return new (c)
        QkVariableRadiusSpineFS(c, 1e-6, 0.5, 0.01, nullptr, nullptr, -1, -1, &spine, law, 0);
  };
  // The assisted constant-radius kind names itself QkConstantRadiusFS and shares that kind's
  // slots; only its type differs.
  const Kind kinds[] = {
      {NewSolver<QkConstantRadiusFS>, QK_CONSTANT_RADIUS_FS, "QkConstantRadiusFS", nullptr,
       constantRadius},
      {NewSolver<QkConstantRadiusAssistedFS>, QK_CONSTANT_RADIUS_ASSISTED_FS,
       "QkConstantRadiusFS", nullptr, constantRadius},
      {NewSolver<QkConstantDistanceFS>, QK_CONSTANT_DISTANCE_FS, "QkConstantDistanceFS", nullptr,
       constantDistance},
      {NewSolver<QkCurveBasedFS>, QK_CURVE_BASED_FS, "QkCurveBasedFS", nullptr, with({})},
      {NewSolver<QkVariableRadiusFS>, QK_VARIABLE_RADIUS_FS, "QkVariableRadiusFS", nullptr,
       variableRadius},
      {newSpine, QK_VARIABLE_RADIUS_SPINE_FS, "QkVariableRadiusSpineFS", &spine, spineSlots},
      {NewSolver<QkVariableRadiusSurfaceSurfaceFS>, QK_VARIABLE_RADIUS_SURFACE_SURFACE_FS,
       "QkVariableRadiusSurfaceSurfaceFS", nullptr, variableRadius},
  };
  std::set<int32_t> types;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    QkFilletSolver* solver = k.make(context);
    ASSERT_NE(solver, nullptr);
    EXPECT_EQ(solver->GetSolverType(), k.type);
    types.insert(solver->GetSolverType());
    char buffer[33];
    solver->GetName(buffer);
    EXPECT_STREQ(buffer, k.name);
    EXPECT_EQ(solver->GetOriginalCurve(), k.originalCurve);
    // Outputs start at zero or null so the checks after the slots can tell that no default entry
    // wrote to them.
    uint32_t u = 0, v = 0, w = 0;
    QkSurface* s1 = nullptr;
    QkSurface* s2 = nullptr;
    QkTA<double> values, results;
    QkTA<int> flags;
    QkExtentNd extent(3);
    QkTsectPnt point;
    int status = 0;
    // calls[i] pairs with slotNumbers[i] and k.slots[i]; each call returns double to match
    // SlotAnswer::value.
    const std::function<double()> calls[9] = {
        [&] { return double(solver->CanMakeAnalytic()); },
        [&] { return double(solver->GetJacobianSize()); },
        [&] {
          return double(solver->LoadJacobian(u, v, 0, s1, w, s2, w, values, results, nullptr,
                                             status));
        },
        [&] {
          return double(solver->LoadInitialValues(u, 0, plane, 0, s1, w, extent, flags,
                                                  values));
        },
        [&] { return double(solver->OffsetRadiiCanChange()); },
        [&] { return double(solver->SetupOffsetValues(point, nullptr)); },
        [&] { return double(solver->SurfaceOffsetsCanChange()); },
        [&] { return double(solver->GetNumExtraParameters()); },
        [&] { return double(solver->GetNumExtraEquations()); },
    };
    // These numbers only label the SCOPED_TRACE output; the checks go by array position.
    const int slotNumbers[9] = {11, 18, 19, 20, 21, 25, 31, 32, 33};
    for (int i = 0; i < 9; ++i) {
      SCOPED_TRACE(testing::Message() << "slot " << slotNumbers[i]);
      EXPECT_EQ(calls[i](), k.slots[i].value);
      // line picks the expected trace: 0 none, S one QkStubTable.cpp entry with kNone, anything
      // else one QkFilletSolver.h entry at that line with an empty message.
      if (k.slots[i].line == 0)
        ExpectNoTrace();
      else if (k.slots[i].line == S)
        ExpectTrace({{1001, "QkStubTable.cpp", kNone}});
      else
        ExpectTrace({{1001, "QkFilletSolver.h", "", k.slots[i].line}});
    }
    EXPECT_EQ(u, 0u);  // the default entries leave their outputs alone
    EXPECT_EQ(s1, nullptr);
    delete solver;
  }
  // Seven distinct type values across seven kinds, so no two kinds share one.
  EXPECT_EQ(types, (std::set<int32_t>{1, 2, 6, 7, 8, 9, 10}));
}

// Checks generator kinds 0 to 3, their construction defaults, the base generator's refusing slots,
// the fillet laws and the two blend handlers.
TEST_F(QkIdentityTest, GeneratorsLawsAndHandlers) {
  QkFilletSurfaceGenerator base;
  QkLinearCrossSectionFSG linear;
  QkCircularCrossSectionFSG circular;
  QkBlendCurveCrossSectionFSG blend;
  const QkFilletSurfaceGenerator* generators[] = {&base, &linear, &circular, &blend};
  for (int i = 0; i < 4; ++i) {
    // Each generator's type equals its array position, base 0 up to blend 3, and every one has
    // rail usage 1.
    EXPECT_EQ(generators[i]->GetFilletSurfaceGeneratorType(), i);
    EXPECT_EQ(generators[i]->GetRailUsage(), 1u);
  }
  EXPECT_EQ(circular.GetApproximateArcs(), 1);
  EXPECT_EQ(circular.GetTolPercentRadius(), 0.05);
  EXPECT_EQ(blend.GetBlendScale(), 1.5);
  EXPECT_EQ(blend.GetContinuity(), 1u);
  // With explicit arguments, the first two replace the defaults 1 and 0.05 of GetApproximateArcs
  // and GetTolPercentRadius.
  QkCircularCrossSectionFSG given(0, 1e-3, 0, 0);
  EXPECT_EQ(given.GetApproximateArcs(), 0);
  EXPECT_EQ(given.GetTolPercentRadius(), 1e-3);

  // The base generator's slots 6 and 7 refuse, leaving the output alone.
  QkBSplineCurve* curve = reinterpret_cast<QkBSplineCurve*>(0x10);
  // Non-null addresses compared only by value, so the checks can see that the refusing slots leave
  // their output pointers as passed.
  QkBSplineSurface* surface = reinterpret_cast<QkBSplineSurface*>(0x20);
  QkVector3d p(0, 0, 0);
  EXPECT_EQ(base.CreateCrossSection(context, nullptr, nullptr, nullptr, nullptr, p, p, p, 1, curve),
            1001);
  EXPECT_EQ(curve, reinterpret_cast<QkBSplineCurve*>(0x10));
  // CreateSurface takes a solver reference, so a curve-based solver is built only to pass it.
  QkCurveBasedFS solver(context, 1e-6, 0.5, 0.01);
  QkTA<QkTsectPnt*> points;
  EXPECT_EQ(base.CreateSurface(solver, nullptr, nullptr, nullptr, points, nullptr, nullptr,
                               nullptr, nullptr, surface),
            1001);
  EXPECT_EQ(surface, reinterpret_cast<QkBSplineSurface*>(0x20));
  // Both refusals report from QkFilletSolver.h, in call order, with empty messages.
  ExpectTrace({{1001, "QkFilletSolver.h", "", 406}, {1001, "QkFilletSolver.h", "", 418}});

  // Laws: the base evaluation refuses; linearity by kind and by the law curve's degree.
  QkFilletLaw law;
  double out[3] = {7, 7, 7};
  // The base Evaluate returns 1001 without writing out, so out[0] keeps its 7.
  EXPECT_EQ(law.Evaluate(0.5, QkExtent1d(0, 1), 2, out), 1001);
  EXPECT_EQ(out[0], 7);
  ExpectTrace({{1001, "QkSurfaceIntersector.h", "", 77}});
  QkLinearFilletLaw linearLaw(1, 2);
  QkLine degreeOne(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkBSplineCurve degreeThree;
  // Linearity of a B-spline law follows its curve: the line counts as linear, a default B-spline
  // curve does not, and a null curve answers 0.
  QkBSplineFilletLaw curved(&degreeThree), straight(&degreeOne), none(nullptr);
  EXPECT_EQ(law.IsLinearLaw(), 0);
  EXPECT_EQ(linearLaw.IsLinearLaw(), 1);
  EXPECT_EQ(straight.IsLinearLaw(), 1);
  EXPECT_EQ(curved.IsLinearLaw(), 0);
  EXPECT_EQ(none.IsLinearLaw(), 0);

  QkMakeCurveBlendSIH curveBlend(0.5);
  QkMakeSurfaceBlendSIH surfaceBlend(0.5);
  QkTA<QkBSplineCurve*> a, b, c;
  EXPECT_EQ(curveBlend.GetAlgorithmType(), 1);
  EXPECT_EQ(surfaceBlend.GetAlgorithmType(), 2);
  // The default CreateBlends and SmoothOutIntersection return 1000 on null and empty input without
  // any trace entry.
  EXPECT_EQ(curveBlend.CreateBlends(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr),
            1000);
  EXPECT_EQ(surfaceBlend.SmoothOutIntersection(nullptr, a, b, c), 1000);
  ExpectNoTrace();
}

// Each refusal here reports its own header and line, except the two surface intersectors, which
// refuse without a trace entry.
TEST_F(QkIdentityTest, OtherDefaultSlotsReportFromTheirHeaders) {
  QkHierarchyElement element(0.5);
  EXPECT_EQ(element.ExpandHierarchy(nullptr), 1001);
  ExpectTrace({{1001, "QkGrid.h", "", 144}});

  QkPlane plane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkSurfaceCache cache(plane);
  int result = 0;
  // PointTest returns 1000 and sets result to 1, while PointClassify refuses and leaves both
  // outputs as passed.
  EXPECT_EQ(cache.PointTest(QkVector2d(0.3, 0.4), result), 1000);
  EXPECT_EQ(result, 1);
  QkPointClassType type = QK_POINT_INSIDE;
  QkObject* object = &cache;
  EXPECT_EQ(cache.PointClassify(QkVector2d(0.3, 0.4), type, object), 1001);
  EXPECT_EQ(type, QK_POINT_INSIDE);
  EXPECT_EQ(object, &cache);
  ExpectTrace({{1001, "QkSurfaceCache.h", "", 557}});

  QkEvalFunctionObject f;
  double value = 3, derivative = 4;
  int status = 5;
  EXPECT_EQ(f.Evaluate(1.0, value, derivative, status), 1001);
  // 3 + 4 + 5 = 12, so value, derivative and status all came back unchanged.
  EXPECT_EQ(value + derivative + status, 12);
  QkEvalNFunctionsObject g;
  QkTA<double> x, values;
  EXPECT_EQ(g.Evaluate(x, values, nullptr, status), 1001);
  ExpectTrace({{1001, "QkLocalSolve1d.h", "", 79}, {1001, "QkLocalSolveNd.h", "", 84}});

  QkSurfaceIntersector intersector;
  QkTA<QkVector2d> first, second;
  QkTsectPnt from, to;
  // Both intersectors return 1001 yet leave no trace entry, which the ExpectNoTrace below checks.
  EXPECT_EQ(intersector.ComputePointValuesDelta(first, second, from, to), 1001);
  QkAdvSurfaceIntersector advanced;
  EXPECT_EQ(advanced.ComputePointValuesDelta(first, second, from, to), 1001);
  ExpectNoTrace();  // silent
}

// Views of fields that only the kernel reads, for the defaults below.
struct TreeView : QkTree {
  using QkTree::QkTree;
  // Tree construction defaults, compared exactly: ten elements per node, size ratio 100, node
  // reduction 0.4545 and no top node.
  bool Defaults() const {
    return m_maxElementsPerNode == 10 && m_minSizeRatio == 100.0 && m_nodeReduction == 0.4545 &&
           m_topNode == nullptr;
  }
};
struct PseudoBoxView : QkPseudoBox {
  int Flag() const { return m_flag; }
};
struct GridElementView : QkGridElement {
  // A default element holds an inverted box, minimum 1e20 above maximum -1e20; the check samples
  // one coordinate of each corner.
  bool Defaults() const {
    return m_value == 0 && m_point.x == 0 && m_point.y == 0 && m_point.z == 0 &&
           m_word == nullptr && m_element == nullptr && m_box.GetMin().x == 1e20 &&
           m_box.GetMax().z == -1e20;
  }
};
struct Grid2DElementView : QkGrid2DElement {
  bool Defaults() const {
    return m_value == 0 && m_value2 == 0 && m_word == nullptr && m_box.GetMin().y == 1e20 &&
           m_box.GetMax().x == -1e20;
  }
};
struct DisplayView : QkDisplayParameters {
  using QkDisplayParameters::QkDisplayParameters;
  // Gathers nine display fields into one vector, casting mode, count and word to double, so a
  // single EXPECT_EQ compares them all.
  std::vector<double> Values() const {
    return {double(m_mode), double(m_count), m_a, m_b, double(m_word), double(m_values[0]),
            double(m_values[1]), m_c, m_d};
  }
};
struct Solve1dView : QkLocalSolve1d {
  using QkLocalSolve1d::QkLocalSolve1d;
  std::vector<double> Values() const {
    // The last entry holds the constructor's optional last argument, 4 in the test below.
    return {double(m_hasInterval), m_interval.GetMin(), m_interval.GetMax(),
            double(m_algorithm),   m_desiredAccuracy,   double(m_count),
            double(m_given)};
  }
};
struct SolveNdView : QkLocalSolveNd {
  using QkLocalSolveNd::QkLocalSolveNd;
  std::vector<double> Values() const {
    return {m_desiredAccuracy, m_acceptableAccuracy, double(m_maxIterations),
            double(m_boundaryHandler), double(m_boundaryHandlerCount), double(m_stepCutting)};
  }
};

TEST_F(QkIdentityTest, ConstructorDefaults) {
  QkPolygonOutputCallback output;
  EXPECT_EQ(output.GetOutputType(), 1);
  EXPECT_EQ(output.GetMinFanTriangles(), 2u);
  EXPECT_EQ(output.GetGenerateNormals(), 1);
  EXPECT_EQ(output.GetMatID(), 1u);
  EXPECT_EQ(output.GetSmooth(), 0u);
  EXPECT_EQ(output.GetCurrentFace(), nullptr);
  EXPECT_EQ(output.GetPolygonsOutputCount(), 0u);
  EXPECT_EQ(output.GetNumVerticesOutput(), 0u);

  // A default display has all nine fields zero; the four-argument constructor sets mode, count and
  // the two doubles, and also fills the values pair with 4 and m_c, m_d with 1.0 and 2.0.
  EXPECT_EQ(DisplayView().Values(), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(DisplayView(QK_GRAPHICS_MODE_NONE, 7, 0.25, 0.5).Values(),
            (std::vector<double>{0, 7, 0.25, 0.5, 0, 4, 4, 1.0, 2.0}));

  // Built with a null owner, which GetOwner returns.
  TreeView tree(nullptr);
  EXPECT_TRUE(tree.Defaults());
  EXPECT_EQ(tree.GetOwner(), nullptr);
  PseudoBoxView box;
  EXPECT_EQ(box.Flag(), 1);
  // Each axis i of a default pseudo-box is the unit vector along x, y or z, the bools converting
  // to 1 and 0, and its extent is inverted from 1e20 to -1e20.
  for (uint32_t i = 0; i < 3; ++i) {
    QkVector3d axis(i == 0, i == 1, i == 2);
    ExpectVec(box.GetAxis(i), axis.x, axis.y, axis.z);
    EXPECT_EQ(box.GetExtent(i).GetMin(), 1e20);
    EXPECT_EQ(box.GetExtent(i).GetMax(), -1e20);
  }
  EXPECT_TRUE(GridElementView().Defaults());
  EXPECT_TRUE(Grid2DElementView().Defaults());

  QkEvalFunctionObject f;
  // Without an interval the flag is 0 and the interval inverted; passing QkExtent1d(1, 2) and 4
  // sets the flag to 1, the bounds to 1 and 2 and the last field to 4, while accuracy 1e-12 and
  // count 100 stay.
  EXPECT_EQ(Solve1dView(f).Values(), (std::vector<double>{0, 1e20, -1e20, 0, 1e-12, 100, 0}));
  EXPECT_EQ(Solve1dView(f, QkExtent1d(1, 2), 4).Values(),
            (std::vector<double>{1, 1, 2, 0, 1e-12, 100, 4}));
  QkEvalNFunctionsObject g;
  // N-dimensional defaults: desired accuracy 1e-13, acceptable 1e-12, 100 iterations, boundary
  // handler 1 with count 3 and no step cutting.
  EXPECT_EQ(SolveNdView(g, nullptr, nullptr).Values(),
            (std::vector<double>{1e-13, 1e-12, 100, 1, 3, 0}));

  // Of twelve intervals, the first ten start inverted at 1e20 to -1e20, while indices 10 and 11
  // start at 0 to 0.
  QkExtentNd extent(12);
  EXPECT_EQ(extent.GetDimension(), 12u);
  // Reading through a const reference makes the const operator[] the one exercised.
  const QkExtentNd& read = extent;
  for (uint32_t i = 0; i < 12; ++i) {
    EXPECT_EQ(read[i].GetMin(), i < 10 ? 1e20 : 0.0) << i;
    EXPECT_EQ(read[i].GetMax(), i < 10 ? -1e20 : 0.0) << i;
  }
  ExpectNoTrace();
}

}  // namespace
