// The assembly walk: placed copies of every B-rep component under the composed transforms of the
// enclosing instances, their merged attributes, the order of the receptacle calls, and every
// copy released exactly once whichever side fails.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkAxis2Placement.h"
#include "qk/QkBrep.h"
#include "QkSolidFixtures.h"
#include "ZvRuvoAssemblyWalk.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoSimpleReceptacle.h"
#include "ZvRuvoTestSupport.h"
#include "ZvSatIdentifier.h"
#include "ZvHeaderInfo.h"
#include "ZvOptions.h"

namespace {

using zvruvotest::RuvoTest;

std::vector<QkVector3d> Vertices(const QkBrep& brep) {
  QkTA<QkVertex*> vertices;
  EXPECT_EQ(brep.GetVertices(vertices), 1000);
  std::vector<QkVector3d> out;
  for (uint32_t i = 0; i < vertices.GetSize(); ++i) out.push_back(vertices[i]->GetPoint());
  return out;
}

// Records the calls and keeps (or deletes, when it does not keep) the copies it is handed;
// the copies' vertices and attributes are noted before.
class Walker : public ZvRuvoAssemblyEntityReceptacle {
 public:
  bool keeps = true;
  int failAtEntity = 0;
  std::vector<std::string> calls;
  std::vector<std::vector<QkVector3d>> vertices;
  std::vector<std::string> names;
  std::vector<double> weights;
  std::vector<QkBrep*> kept;

  ~Walker() {
    for (QkBrep* b : kept) delete b;
  }
  bool KeepsPassedEntity() const override { return keeps; }
  ZvResultCode PassEntity(QkBrep* copy) override {
    calls.push_back("entity");
    vertices.push_back(Vertices(*copy));
    const QkAttribute* name = copy->FindAttribute(ZV_ATTRIBUTE_NAME);
    names.push_back(name ? static_cast<const ZvRuvoStringAttribute*>(name)->GetValue().c_str()
                         : "");
    const QkAttribute* weight = copy->FindAttribute(ZV_ATTRIBUTE_LINE_WEIGHT);
    weights.push_back(weight ? static_cast<const ZvRuvoDoubleAttribute*>(weight)->GetValue() : 0);
    if (keeps) {
      // A keeping receptacle that fails has still taken the copy: it deletes it itself.
      if (static_cast<int>(vertices.size()) == failAtEntity) {
        delete copy;
        return ZV_FAIL;
      }
      kept.push_back(copy);
    }
    return static_cast<int>(vertices.size()) == failAtEntity ? ZV_FAIL : ZV_OK;
  }
  ZvResultCode StartAssembly(const QkAssemblyInstance* instance) override {
    calls.push_back(std::string("start ") + instance->GetName());
    return ZV_OK;
  }
  ZvResultCode EndAssembly(const QkAssemblyInstance* instance) override {
    calls.push_back(std::string("end ") + instance->GetName());
    return ZV_OK;
  }
};

QkAxis2Placement Placement(const QkVector3d& origin, const QkVector3d& x, const QkVector3d& y) {
  QkAxis2Placement p;
  EXPECT_EQ(p.SetCanonical(origin, x, y), 1000);
  return p;
}

// Where a point goes under one instance: placed, mirrored about the placement's XY plane when
// mirrored, then scaled about the origin.
QkVector3d Apply(const QkAxis2Placement& p, bool mirrored, const QkVector3d& s,
                 const QkVector3d& v) {
  const QkVector3d z = p.GetZAxis();
  QkVector3d q = p.GetOrigin() + v.x * p.GetXAxis() + v.y * p.GetYAxis() + v.z * z;
  if (mirrored) q = q - 2.0 * (q - p.GetOrigin()).Dot(z) * z;
  return QkVector3d(q.x * s.x, q.y * s.y, q.z * s.z);
}

QkAttribute* Name(const QkContext& context, const char* text) {
  auto* a = new (context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_NAME, QK_ATTRIBUTE_COPY_AND_SPLIT);
  EXPECT_EQ(a->SetValue(text), ZV_OK);
  return a;
}

QkAttribute* Weight(const QkContext& context, double w) {
  auto* a =
      new (context) ZvRuvoDoubleAttribute(ZV_ATTRIBUTE_LINE_WEIGHT, QK_ATTRIBUTE_COPY_AND_SPLIT);
  a->SetValue(w);
  return a;
}

class ZvRuvoAssemblyWalkTest : public RuvoTest {
 protected:
  // outer (placement P0, scale S0) places assembly "outside", which holds the instance inner
  // (P1, mirrored, S1) of assembly "inside", which holds the unit cube (named Beta, weight 0.5)
  // and a second cube.
  QkAxis2Placement p0 = Placement({1, 2, 3}, {0, 1, 0}, {-1, 0, 0});
  QkAxis2Placement p1 = Placement({0.5, -1, 2}, {1, 1, 0}, {-1, 1, 1});
  QkVector3d s0{2, 2, 2};
  QkVector3d s1{0.5, 3, 1.5};
  QkAssemblyInstance* outer = nullptr;
  QkBrep* cube = nullptr;
  std::vector<QkVector3d> source;

  void SetUp() override {
    RuvoTest::SetUp();
    QkAssembly* inside = new (context) QkAssembly("inside");
    cube = solid::Build(context, solid::UnitCube());
    ASSERT_EQ(cube->AddAttribute(Name(context, "Beta")), 1000);
    ASSERT_EQ(cube->AddAttribute(Weight(context, 0.5)), 1000);
    inside->PostInsert(cube);
    inside->PostInsert(solid::Build(context, solid::UnitCube()));
    source = Vertices(*cube);
    QkAssembly* outside = new (context) QkAssembly("outside");
    auto* inner = new (context) QkAssemblyInstance("inner", inside, p1, s1, 1);
    outside->PostInsert(inner);
    outer = new (context) QkAssemblyInstance("outer", outside, p0, s0, 0);
    ASSERT_EQ(outer->AddAttribute(Name(context, "Alpha")), 1000);
    ASSERT_EQ(outer->AddAttribute(Weight(context, 2.0)), 1000);
  }
  void TearDown() override {
    delete outer;
    RuvoTest::TearDown();
  }
};

TEST_F(ZvRuvoAssemblyWalkTest, CopiesArePlacedByEveryEnclosingInstanceInnermostFirst) {
  Walker w;
  ASSERT_EQ(DisassembleAssemblyInstance(outer, w), ZV_OK) << zvruvotest::DescribeTrace();
  EXPECT_EQ(w.calls, (std::vector<std::string>{"start outer", "start inner", "entity", "entity",
                                               "end inner", "end outer"}));
  ASSERT_EQ(w.vertices.size(), 2u);
  ASSERT_EQ(w.vertices[0].size(), source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const QkVector3d expected = Apply(p0, false, s0, Apply(p1, true, s1, source[i]));
    EXPECT_LT(zvruvotest::Distance(w.vertices[0][i], expected), 1e-12) << i;
  }
  // The source is unchanged.
  const std::vector<QkVector3d> after = Vertices(*cube);
  for (size_t i = 0; i < source.size(); ++i) EXPECT_EQ(zvruvotest::Distance(after[i], source[i]), 0);
  // The outer name comes first, the outer line weight wins.
  EXPECT_EQ(w.names, (std::vector<std::string>{"Alpha: Beta", "Alpha"}));
  EXPECT_EQ(w.weights, (std::vector<double>{2.0, 2.0}));
}

TEST_F(ZvRuvoAssemblyWalkTest, EveryCopyIsReleasedOnceWhicheverSideFails) {
  for (bool keeps : {true, false}) {
    for (int failAt = 1; failAt <= 2; ++failAt) {
      SCOPED_TRACE(std::to_string(keeps) + " " + std::to_string(failAt));
      Walker w;
      w.keeps = keeps;
      w.failAtEntity = failAt;
      EXPECT_EQ(DisassembleAssemblyInstance(outer, w), ZV_FAIL);
      EXPECT_EQ(static_cast<int>(w.vertices.size()), failAt);
    }
  }
}

TEST_F(ZvRuvoAssemblyWalkTest, ARepeatedAttributeIsReportedAndTheLaterOneCounts) {
  ASSERT_EQ(outer->AddAttribute(Weight(context, 7.0)), 1000);
  qkos_ClearTrace();
  Walker w;
  ASSERT_EQ(DisassembleAssemblyInstance(outer, w), ZV_OK);
  EXPECT_TRUE(zvruvotest::TraceHas(2339, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
  EXPECT_EQ(w.weights, (std::vector<double>{7.0, 7.0}));
}

TEST_F(ZvRuvoAssemblyWalkTest, BadComponentsAndCyclesAreRefused) {
  // An assembly placed inside itself.
  QkAssembly* loop = new (context) QkAssembly("loop");
  loop->PostInsert(solid::Build(context, solid::UnitCube()));
  auto* self = new (context) QkAssemblyInstance("self", loop, QkAxis2Placement(), {1, 1, 1}, 0);
  auto* top = new (context) QkAssemblyInstance("top", loop, QkAxis2Placement(), {1, 1, 1}, 0);
  loop->PostInsert(self);
  Walker w;
  EXPECT_EQ(DisassembleAssemblyInstance(top, w), ZV_FAIL);
  EXPECT_EQ(w.vertices.size(), 1u);
  delete top;
  delete loop;  // the loop keeps itself alive through `self`

  // A component that is an assembly, not an instance or a B-rep.
  QkAssembly* odd = new (context) QkAssembly("odd");
  odd->PostInsert(new (context) QkAssembly("bare"));
  QkAssemblyInstance holder("holder", odd, QkAxis2Placement(), {1, 1, 1}, 0);
  Walker v;
  EXPECT_EQ(DisassembleAssemblyInstance(&holder, v), ZV_FAIL);
  EXPECT_EQ(v.calls, std::vector<std::string>{"start holder"});

  // An instance whose definition is no assembly: start and end, nothing between.
  QkAssemblyInstance empty;
  empty.SetName(const_cast<char*>("empty"));
  Walker e;
  EXPECT_EQ(DisassembleAssemblyInstance(&empty, e), ZV_OK);
  EXPECT_EQ(e.calls, (std::vector<std::string>{"start empty", "end empty"}));
}

TEST_F(ZvRuvoAssemblyWalkTest, IdentifiersAreOwnedByTheEnclosingOne) {
  auto* outerId = new (context) ZvRuvoIdAttribute(ZV_ATTRIBUTE_IDENTIFIER, QK_ATTRIBUTE_COPY_AND_SPLIT);
  outerId->SetId(new ZvSatIdentifier(2));
  auto* innerId = new (context) ZvRuvoIdAttribute(ZV_ATTRIBUTE_IDENTIFIER, QK_ATTRIBUTE_COPY_AND_SPLIT);
  innerId->SetId(new ZvSatIdentifier(5));
  QkTA<QkAttribute*> first, second, out;
  first.Add(outerId);
  second.Add(innerId);
  second.Add(Name(context, "Beta"));
  ASSERT_EQ(MergeKernelAttributeLists(first, second, true, out), ZV_OK);
  ASSERT_EQ(out.GetSize(), 2u);
  EXPECT_EQ(out[0]->GetAttributeID(), ZV_ATTRIBUTE_NAME);
  const auto* id = static_cast<const ZvIdentifierNumbers*>(
      static_cast<ZvRuvoIdAttribute*>(out[1])->GetId());
  EXPECT_EQ(id->GetDE(), 5u);
  EXPECT_EQ(id->GetHighestOwner(), 2u);
  for (QkTA<QkAttribute*>* list : {&first, &second, &out})
    for (uint32_t i = 0; i < list->GetSize(); ++i) delete (*list)[i];
}

// A simple receptacle without an instance array receives the placed B-reps; with one, the
// instance itself.
TEST_F(ZvRuvoAssemblyWalkTest, TheSimpleReceptacleTakesInstancesApartOrKeepsThem) {
  ZvNoIdentifier id;
  {
    QkTA<QkBrep*> breps;
    ZvRuvoSimpleReceptacle r(nullptr, true, false, nullptr, nullptr, nullptr, &breps);
    QkAssemblyInstance* copy = new (context) QkAssemblyInstance(*outer);
    EXPECT_EQ(r.PassAssemblyInstance(id, copy), ZV_OK);
    ASSERT_EQ(breps.GetSize(), 2u);
    const std::vector<QkVector3d> placed = Vertices(*breps[0]);
    EXPECT_LT(zvruvotest::Distance(placed[0], Apply(p0, false, s0, Apply(p1, true, s1, source[0]))),
              1e-12);
    for (uint32_t i = 0; i < breps.GetSize(); ++i) delete breps[i];
  }
  {
    QkTA<QkBrep*> breps;
    QkTA<QkAssemblyInstance*> instances;
    ZvImportOptions options;
    ZvHeaderInfo header;
    ZvRuvoSimpleReceptacle r(options, header, nullptr, nullptr, nullptr, &breps, &instances);
    QkAssemblyInstance* copy = new (context) QkAssemblyInstance(*outer);
    EXPECT_EQ(r.PassAssemblyInstance(id, copy), ZV_OK);
    EXPECT_EQ(breps.GetSize(), 0u);
    ASSERT_EQ(instances.GetSize(), 1u);
    EXPECT_EQ(instances[0], copy);
    delete copy;
  }
}

}  // namespace
