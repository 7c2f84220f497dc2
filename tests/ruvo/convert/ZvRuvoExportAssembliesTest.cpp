// Kernel assembly instances as Gexa assembly instances: placement, mirror and scale in the
// instance's matrix as the kernel applies them, one Gexa assembly per kernel assembly kept alive
// by the converter, marker B-reps as points, frames and curves, and the refused cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkLine.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaPoint.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"

namespace {

using namespace zvexporttest;

using ZvRuvoExportAssembliesTest = ExportTest;

QkAxis2Placement Turned() {
  QkAxis2Placement p;
  // Origin (1, 2, 3); x axis along (0, 1, 0), y axis along (-1, 0, 0).
  p.SetCanonical(QkVector3d(1, 2, 3), QkVector3d(0, 1, 0), QkVector3d(-1, 0, 0));
  return p;
}

// The point moved by a 4 x 4 matrix record.
QkVector3d Apply(const rmatrix& m, const QkVector3d& p) {
  const double x[4] = {p.x, p.y, p.z, 1.0};
  double r[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r[i] += m.rows[i][j] * x[j];
  return QkVector3d(r[0] / r[3], r[1] / r[3], r[2] / r[3]);
}

// The instance's matrix moves every vertex of the part where the kernel's own placing, mirroring
// and scaling of the part puts it.
TEST_F(ZvRuvoExportAssembliesTest, PlacementMirrorAndScaleAreTheInstancesMatrix) {
  struct Row {
    QkVector3d scale;
    int mirrored;
  } rows[] = {{QkVector3d(1, 1, 1), 0}, {QkVector3d(2, 3, 4), 0}, {QkVector3d(2, 3, 4), 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.scale.y) + (r.mirrored ? " mirrored" : ""));
    QkAssembly* assembly = new (context) QkAssembly("part");
    assembly->PostInsert(solid::Build(context, solid::UnitCube()));
    QkAssemblyInstance* instance =
        new (context) QkAssemblyInstance("placed", assembly, Turned(), r.scale, r.mirrored);
    // The kernel's own way: a copy of the part placed, mirrored, then scaled.
    QkBrep* expected = solid::Build(context, solid::UnitCube());
    ASSERT_EQ(expected->Transform(Turned(), nullptr), 1000);
    if (r.mirrored) {
      ASSERT_EQ(expected->Mirror(Turned()), 1000);
    }
    ASSERT_EQ(expected->Transform(QkAxis2Placement(), &r.scale), 1000);
    QkTA<QkVertex*> moved;
    expected->GetVertices(moved);

    ZvGexaAssemblyInstance* gexa = nullptr;
    {
      ZvRuvoToGexaObject converter(stack(), 1e-6);
      ASSERT_EQ(converter.ConvertQkAssemblyInstance(instance, gexa), ZV_OK);
    }
    ZvStdAutoPtr<ZvGexaAssemblyInstance> owned(gexa);
    // The part's store holds the cube's vertices in the kernel's order.
    ASSERT_EQ(gexa->End() - gexa->Begin(), 1);
    const ZvGexaAbstractSolid* part = static_cast<const ZvGexaAbstractSolid*>(*gexa->Begin());
    const ZvGexaSolidComponents& store = part->GetComponents();
    ASSERT_EQ(store.GetNumberVertices(), moved.GetSize());
    QkBrep* source = solid::Build(context, solid::UnitCube());
    QkTA<QkVertex*> original;
    source->GetVertices(original);
    for (uint32_t i = 0; i < moved.GetSize(); ++i) {
      const QkVector3d p = Apply(*gexa->GetTransform(), original[i]->GetPoint());
      EXPECT_LT((p - moved[i]->GetPoint()).Length(), 1e-12) << i;
    }
    delete source;
    delete expected;
    delete instance;
  }
}

// Two instances of one kernel assembly share one Gexa assembly, which outlives the first of
// them while the converter lives and goes with the last reference.
TEST_F(ZvRuvoExportAssembliesTest, OneKernelAssemblyIsOneGexaAssembly) {
  QkAssembly* assembly = new (context) QkAssembly("part");
  assembly->PostInsert(solid::Build(context, solid::UnitCube()));
  QkAssemblyInstance* first =
      new (context) QkAssemblyInstance("a", assembly, QkAxis2Placement(), {1, 1, 1}, 0);
  QkAssemblyInstance* second =
      new (context) QkAssemblyInstance("b", assembly, Turned(), {1, 1, 1}, 0);
  ZvGexaAssemblyInstance* a = nullptr;
  ZvGexaAssemblyInstance* b = nullptr;
  {
    ZvRuvoToGexaObject converter(stack(), 1e-6);
    ASSERT_EQ(converter.ConvertQkAssemblyInstance(first, a), ZV_OK);
    // The first instance goes before the second is made: the assembly must not go with it.
    ZvGexaAssembly* shared = a->GetAssembly();
    delete a;
    ASSERT_EQ(converter.ConvertQkAssemblyInstance(second, b), ZV_OK);
    EXPECT_EQ(b->GetAssembly(), shared);
    EXPECT_EQ(b->GetAssembly()->GetInstanceCount(), 2u);
    ASSERT_EQ(converter.ConvertQkAssemblyInstance(first, a), ZV_OK);
    EXPECT_EQ(a->GetAssembly(), shared);
    EXPECT_EQ(shared->GetInstanceCount(), 3u);
  }
  EXPECT_EQ(b->GetAssembly()->GetInstanceCount(), 2u);
  EXPECT_EQ(b->GetAssembly()->End() - b->GetAssembly()->Begin(), 1);
  const ZvGexaAttribute* name = b->GetFirstAttribute();
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(static_cast<const ZvGexaNameProperty*>(name)->GetName().c_str(), "b");
  delete a;
  delete b;
  delete first;
  delete second;
}

// A B-rep of vertices or wire edges marked with 9515.
QkBrep* Marker(const QkContext& context, int32_t kind, const std::vector<QkVector3d>& points,
               uint32_t wires) {
  QkBrep* brep = new (context) QkBrep();
  for (const QkVector3d& p : points) {
    QkVertex* v = nullptr;
    EXPECT_EQ(brep->MakeShellVertex(p, v), 1000);
  }
  for (uint32_t i = 0; i < wires; ++i) {
    QkEdge* e = nullptr;
    QkLine* line = new (context) QkLine(QkVector3d(i, 0, 0), QkVector3d(i, 1, 0));
    EXPECT_EQ(brep->CreateWireEdgeFromCurve(line, QkExtent1d(0, 1), e), 1000);
  }
  brep->AddAttribute(new (context) QkLongAttribute(9515, kind, QK_ATTRIBUTE_COPY_AND_SPLIT));
  return brep;
}

// Marker B-reps become a point, a coordinate system and three curves; a point marker without a
// vertex, a component that is neither a B-rep nor an instance and an instance without an
// assembly are refused with 1001.
TEST_F(ZvRuvoExportAssembliesTest, MarkersBecomeWhatTheyMark) {
  struct Row {
    const char* name;
    int32_t kind;
    std::vector<QkVector3d> points;
    uint32_t wires;
    ZvResultCode rc;
    std::vector<ZvGexaObjectMajorType> made;
  } rows[] = {
      {"point", 1, {QkVector3d(1, 2, 3)}, 0, ZV_OK, {kZvGexaMajorPoint}},
      {"frame", 2,
       {QkVector3d(0, 0, 0), QkVector3d(2, 0, 0), QkVector3d(0, 1, 0), QkVector3d(0, 0, 1)}, 0,
       ZV_OK, {kZvGexaMajorCoordinateSystem}},
      {"curves", 4, {}, 3, ZV_OK, {kZvGexaMajorCurve, kZvGexaMajorCurve, kZvGexaMajorCurve}},
      {"empty point", 1, {}, 0, ZV_FAIL, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QkAssembly* assembly = new (context) QkAssembly("markers");
    assembly->PostInsert(Marker(context, r.kind, r.points, r.wires));
    QkAssemblyInstance* instance =
        new (context) QkAssemblyInstance("i", assembly, QkAxis2Placement(), {1, 1, 1}, 0);
    ZvGexaAssemblyInstance* gexa = nullptr;
    {
      ZvRuvoToGexaObject converter(stack(), 1e-6);
      EXPECT_EQ(converter.ConvertQkAssemblyInstance(instance, gexa), r.rc);
    }
    delete instance;
    if (r.rc != ZV_OK) {
      EXPECT_EQ(gexa, nullptr);
      continue;
    }
    ZvStdAutoPtr<ZvGexaAssemblyInstance> owned(gexa);
    std::vector<ZvGexaObjectMajorType> kinds;
    for (ZvGexaObject* const* o = gexa->Begin(); o != gexa->End(); ++o)
      kinds.push_back((*o)->GetMajorType());
    EXPECT_EQ(kinds, r.made);
    if (r.kind == 2) {
      const auto* frame = static_cast<const ZvGexaCoordinateSystem*>(*gexa->Begin());
      EXPECT_NEAR(frame->GetXAxis().x, 1, 1e-12);
      EXPECT_NEAR(frame->GetZAxis().z, 1, 1e-12);
    }
  }
  // A component of another kind.
  QkAssembly* outer = new (context) QkAssembly("outer");
  outer->PostInsert(new (context) QkAssembly("inner"));
  QkAssemblyInstance* instance =
      new (context) QkAssemblyInstance("i", outer, QkAxis2Placement(), {1, 1, 1}, 0);
  // An instance without an assembly.
  QkAssemblyInstance empty;
  ZvRuvoToGexaObject converter(stack(), 1e-6);
  ZvGexaAssemblyInstance* gexa = nullptr;
  EXPECT_EQ(converter.ConvertQkAssemblyInstance(instance, gexa), ZV_FAIL);
  EXPECT_EQ(converter.ConvertQkAssemblyInstance(&empty, gexa), ZV_FAIL);
  EXPECT_EQ(gexa, nullptr);
  delete instance;
}

}  // namespace
