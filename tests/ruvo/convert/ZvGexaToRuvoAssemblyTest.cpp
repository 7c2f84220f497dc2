// Assemblies and collections on import: kernel assemblies built once per definition, instances
// over them, components that fail, nesting, cycles, and the members of keyed collections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaCircle.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStraight.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvGexaAttributeList.h"
#include "ZvIdentifier.h"
#include "ZvSatIdentifier.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvRuvoObjectPassing.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

// Keeps the instances it is handed (or deletes them at once with `keep` false, as a receptacle
// that takes them apart does) and records the identifiers of points.
class KeepingReceptacle : public RecordingReceptacle {
 public:
  // With keep false each instance is deleted as soon as it is passed, so a later instance of the
  // same definition must reach its kernel assembly some other way; tests may flip this between
  // calls.
  bool keep = true;
  // Owned here until DeleteInstances; TearDown calls it, so instances kept by a test that stopped
  // on a failed assertion are still deleted.
  std::vector<QkAssemblyInstance*> instances;

  using RecordingReceptacle::PassPoint;
  // Records the call, then either takes the instance into `instances` or deletes it at once,
  // depending on `keep` at the moment of the call.
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier&,
                                    QkAssemblyInstance* instance) override {
    calls.push_back("PassAssemblyInstance");
    if (keep)
      instances.push_back(instance);
    else
      delete instance;
    return ZV_OK;
  }
  // Records "PassPoint " followed by the identifier's name, so the collection test can compare
  // identifier text such as "11 (100)"; the attributes it receives are deleted here.
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d&,
                         ZvStdVector<QkAttribute*>& attributes) override {
    ZvStdString name = id.GetName();
    // The name's status is checked before its text is appended to the recorded call.
    EXPECT_EQ(name.IsOkay(), ZV_OK);
    calls.push_back("PassPoint " + std::string(name.c_str()));
    for (QkAttribute* a : attributes) delete a;
    return ZV_OK;
  }
  void DeleteInstances() {
    for (QkAssemblyInstance* i : instances) delete i;
    instances.clear();
  }
};

// Each test gets a fresh line logger, a keeping receptacle and a ZvNoIdentifier for instances
// passed without a number.
class ZvGexaToRuvoAssemblyTest : public zvruvotest::RuvoTest {
 protected:
  LineLogger logger;
  KeepingReceptacle receptacle;
  ZvNoIdentifier id;

  // Kept instances are deleted before the base fixture's own teardown runs.
  void TearDown() override {
    receptacle.DeleteInstances();
    zvruvotest::RuvoTest::TearDown();
  }
};

// A named, empty assembly; a failing SetName is reported, but the assembly is still returned.
ZvGexaAssembly* MakeAssembly(const char* name) {
  ZvGexaAssembly* assembly = new ZvGexaAssembly;
  EXPECT_EQ(assembly->SetName(name), ZV_OK);
  return assembly;
}

// The name property set here becomes the kernel instance's name, so "front" arrives as "front" and
// an unnamed instance as "".
void Name(ZvGexaObject* object, const char* name) {
  ZvGexaNameProperty* property = new ZvGexaNameProperty;
  EXPECT_EQ(property->SetName(name), ZV_OK);
  object->AddAttribute(property);
}

// An identifier property holding a SAT number; in the failing-component test, number 7 is what
// appears in the log line "Could not add object 7 to assembly".
void Number(ZvGexaObject* object, uint32_t number) {
  object->AddAttribute(new ZvGexaIdProperty(new ZvSatIdentifier(number)));
}

// Maps a null kernel name to "", so the comparisons never build a std::string from a null pointer.
std::string KernelName(const char* name) { return name ? name : ""; }

// Copies the kernel assembly's component array into a vector for size checks and indexing.
std::vector<QkSAGObject*> Components(const QkAssembly* assembly) {
  QkTA<QkSAGObject*> components;
  assembly->GetComponents(components);
  std::vector<QkSAGObject*> list;
  for (uint32_t i = 0; i < components.GetSize(); ++i) list.push_back(components[i]);
  return list;
}

// Two instances of one definition: the first conversion builds the kernel assembly and empties
// `wheel`, the second reuses that assembly, so it counts two instances and two components.
TEST_F(ZvGexaToRuvoAssemblyTest, TwoInstancesOfADefinitionShareOneKernelAssembly) {
  ZvGexaAssembly* wheel = MakeAssembly("wheel");
  ASSERT_EQ(wheel->AddObject(new ZvGexaPoint(1, 2, 3)), ZV_OK);
  ASSERT_EQ(wheel->AddObject(new ZvGexaStraight(0, 0, 0, 1, 0, 0)), ZV_OK);
  ZvGexaAssemblyInstance* front = new ZvGexaAssemblyInstance(wheel);
  ZvGexaAssemblyInstance* back = new ZvGexaAssemblyInstance(wheel);
  Name(front, "front");
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-3);
    ASSERT_EQ(driver.CreateAssemblyInstance(id, front), ZV_OK);
    // The definition lives on in the kernel assembly only.
    EXPECT_EQ(wheel->Begin(), wheel->End());
    ASSERT_EQ(driver.CreateAssemblyInstance(id, back), ZV_OK);
  }
  delete front;
  delete back;
  ASSERT_EQ(receptacle.instances.size(), 2u);
  EXPECT_EQ(receptacle.calls,
            (std::vector<std::string>{"PassAssemblyInstance", "PassAssemblyInstance"}));
  // Both instances must point at the same kernel assembly object, not merely at equal copies.
  QkAssembly* kernel = receptacle.instances[0]->GetAssembly();
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(receptacle.instances[1]->GetAssembly(), kernel);
  EXPECT_EQ(KernelName(kernel->GetName()), "wheel");
  EXPECT_EQ(kernel->GetInstances().GetSize(), 2u);
  EXPECT_EQ(KernelName(receptacle.instances[0]->GetName()), "front");
  EXPECT_EQ(KernelName(receptacle.instances[1]->GetName()), "");
  std::vector<QkSAGObject*> components = Components(kernel);
  ASSERT_EQ(components.size(), 2u);
  for (QkSAGObject* c : components) EXPECT_TRUE(c->IsKindOf(16011));
}

TEST_F(ZvGexaToRuvoAssemblyTest, ALaterInstanceFindsItsAssemblyWhenTheFirstIsGone) {
  // The receptacle takes each instance apart and deletes it: the kernel assembly must outlive
  // the first instance for the second.
  receptacle.keep = false;
  ZvGexaAssembly* wheel = MakeAssembly("wheel");
  ASSERT_EQ(wheel->AddObject(new ZvGexaPoint(1, 2, 3)), ZV_OK);
  ZvGexaAssemblyInstance* first = new ZvGexaAssemblyInstance(wheel);
  ZvGexaAssemblyInstance* second = new ZvGexaAssemblyInstance(wheel);
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    ASSERT_EQ(driver.CreateAssemblyInstance(id, first), ZV_OK);
    // Only the second instance is kept, so exactly one instance is seen, and it still reaches the
    // "wheel" assembly with its single point although the first instance was deleted.
    receptacle.keep = true;
    ASSERT_EQ(driver.CreateAssemblyInstance(id, second), ZV_OK);
    ASSERT_EQ(receptacle.instances.size(), 1u);
    QkAssembly* kernel = receptacle.instances[0]->GetAssembly();
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(KernelName(kernel->GetName()), "wheel");
    EXPECT_EQ(Components(kernel).size(), 1u);
  }
  delete first;
  delete second;
}

// In each case the zero-radius circle fails and the point is added, so the assembly keeps one
// component and exactly one error line is logged, with or without the number 7.
TEST_F(ZvGexaToRuvoAssemblyTest, AComponentThatFailsIsLoggedAndLeftOut) {
  struct Case {
    const char* name;
    bool numbered;
    std::string line;
  } cases[] = {
      {"with an identifier", true, "5 Could not add object 7 to assembly"},
      {"without one", false, "5 Could not add object to assembly"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    logger.lines.clear();
    ZvGexaAssembly* parts = MakeAssembly("parts");
    ZvGexaCircle* bad = new ZvGexaCircle;  // radius 0: no NURBS form
    if (c.numbered) Number(bad, 7);
    ASSERT_EQ(parts->AddObject(bad), ZV_OK);
    ASSERT_EQ(parts->AddObject(new ZvGexaPoint(0, 0, 1)), ZV_OK);
    ZvGexaAssemblyInstance* instance = new ZvGexaAssemblyInstance(parts);
    {
      ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
      driver.Set3DTolerance(1e-3);
      ASSERT_EQ(driver.CreateAssemblyInstance(id, instance), ZV_OK);
    }
    delete instance;
    // 1001 has no reason text, so no reason line follows.
    std::vector<std::string> errors;
    // Only lines beginning with "5 " or "6 " are kept, so any extra line of either kind would
    // break the one-line expectation.
    for (const std::string& line : logger.lines)
      if (line.rfind("5 ", 0) == 0 || line.rfind("6 ", 0) == 0) errors.push_back(line);
    EXPECT_EQ(errors, std::vector<std::string>{c.line});
    ASSERT_EQ(receptacle.instances.size(), 1u);
    EXPECT_EQ(Components(receptacle.instances[0]->GetAssembly()).size(), 1u);
    // Instances are cleared between cases, so the next case's size check sees only its own
    // instance.
    receptacle.DeleteInstances();
  }
}

// The outer assembly's components come in insertion order: the point first, then the nested
// instance whose kernel assembly is "bolt" with one component.
TEST_F(ZvGexaToRuvoAssemblyTest, ANestedInstanceIsAComponentOfTheOuterAssembly) {
  ZvGexaAssembly* inner = MakeAssembly("bolt");
  ASSERT_EQ(inner->AddObject(new ZvGexaPoint(0, 0, 0)), ZV_OK);
  ZvGexaAssembly* outer = MakeAssembly("plate");
  ASSERT_EQ(outer->AddObject(new ZvGexaPoint(5, 0, 0)), ZV_OK);
  ASSERT_EQ(outer->AddObject(new ZvGexaAssemblyInstance(inner)), ZV_OK);
  ZvGexaAssemblyInstance* top = new ZvGexaAssemblyInstance(outer);
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    ASSERT_EQ(driver.CreateAssemblyInstance(id, top), ZV_OK);
  }
  delete top;
  ASSERT_EQ(receptacle.instances.size(), 1u);
  std::vector<QkSAGObject*> components = Components(receptacle.instances[0]->GetAssembly());
  ASSERT_EQ(components.size(), 2u);
  EXPECT_TRUE(components[0]->IsKindOf(16011));
  ASSERT_EQ(components[1]->GetType(), 16056);
  // The static_cast relies on the type check on the line before, which has already stopped the
  // test if the type differed.
  const QkAssembly* nested = static_cast<QkAssemblyInstance*>(components[1])->GetAssembly();
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(KernelName(nested->GetName()), "bolt");
  EXPECT_EQ(Components(nested).size(), 1u);
}

// "loop" holds an instance of itself; conversion still ends, the self-instance is logged as not
// added, and only the point remains as a component.
TEST_F(ZvGexaToRuvoAssemblyTest, AnAssemblyHoldingItselfEndsWithItsCycleLeftOut) {
  ZvGexaAssembly* loop = MakeAssembly("loop");
  ASSERT_EQ(loop->AddObject(new ZvGexaPoint(0, 0, 0)), ZV_OK);
  ASSERT_EQ(loop->AddObject(new ZvGexaAssemblyInstance(loop)), ZV_OK);
  ZvGexaAssemblyInstance* top = new ZvGexaAssemblyInstance(loop);
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    ASSERT_EQ(driver.CreateAssemblyInstance(id, top), ZV_OK);
  }
  delete top;
  ASSERT_EQ(receptacle.instances.size(), 1u);
  EXPECT_EQ(Components(receptacle.instances[0]->GetAssembly()).size(), 1u);
  EXPECT_NE(std::find(logger.lines.begin(), logger.lines.end(),
                      "5 Could not add object to assembly"),
            logger.lines.end());
}

// The shear makes the top-level instance fail: nothing is kept, a single PassException call is
// recorded with the codes 7 and 1001, and the last log line names the identifier 42.
TEST_F(ZvGexaToRuvoAssemblyTest, AFailedTopLevelInstanceIsLoggedAndPassedAsAnException) {
  ZvGexaAssembly* parts = MakeAssembly("parts");
  ASSERT_EQ(parts->AddObject(new ZvGexaPoint(0, 0, 0)), ZV_OK);
  ZvGexaAssemblyInstance* sheared = new ZvGexaAssemblyInstance(parts);
  // The 0.5 off the diagonal in the first row makes this matrix a shear rather than a rotation or
  // translation.
  double values[4][4] = {{1, 0.5, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  double* rows[4] = {values[0], values[1], values[2], values[3]};
  rmatrix shear{3, 3, rows, 0, 0};
  ASSERT_EQ(sheared->Transform(&shear), ZV_OK);
  ZvSatIdentifier number(42);
  {
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    ASSERT_EQ(driver.CreateAssemblyInstance(number, sheared), ZV_OK);
  }
  delete sheared;
  EXPECT_TRUE(receptacle.instances.empty());
  EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassException 7 1001"});
  ASSERT_FALSE(logger.lines.empty());
  EXPECT_EQ(logger.lines.back(), "5 Could not convert assembly instance 42");
}

// The driver's collection members, with the points of the result passed on so that their
// identifiers can be seen.
class CollectionDriver : public ZvGexaToRuvo {
 public:
  using ZvGexaToRuvo::ConvertObject;
  using ZvGexaToRuvo::ZvGexaToRuvo;
};

// IGES members are named from their key and the collection's number ("11 (100)"); the VDAFS member
// has no identifier to show, and the empty collection passes nothing.
TEST_F(ZvGexaToRuvoAssemblyTest, CollectionMembersGetIdentifiersFromTheirKeys) {
  ZvGexaIgesCollection iges(true);
  Number(&iges, 100);
  ASSERT_EQ(iges.AddObject(11, new ZvGexaPoint(1, 0, 0)), ZV_OK);
  ASSERT_EQ(iges.AddObject(12, new ZvGexaPoint(2, 0, 0)), ZV_OK);
  ZvGexaVdafsCollection vdafs(true);
  ASSERT_EQ(vdafs.AddObject("P1", new ZvGexaPoint(3, 0, 0)), ZV_OK);
  ZvGexaVdafsCollection empty(true);
  struct Case {
    const char* name;
    const ZvGexaObject* collection;
    std::vector<std::string> calls;
  } cases[] = {
      {"IGES", &iges, {"PassPoint 11 (100)", "PassPoint 12 (100)"}},
      {"VDAFS without an identifier", &vdafs, {"PassPoint No name available"}},
      {"empty", &empty, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receptacle.calls.clear();
    // A fresh driver for each case, built through ConvertObject, which CollectionDriver makes
    // public.
    CollectionDriver driver(context, logger, receptacle, nullptr);
    ZvStdVector<QkTopology*> out;
    ASSERT_EQ(driver.ConvertObject(c.collection, out), ZV_OK);
    // Hands the converted points to the receptacle, which is what records the identifier names
    // compared below.
    ASSERT_EQ(PassTopologyObjects(receptacle, out), ZV_OK);
    EXPECT_EQ(receptacle.calls, c.calls);
  }
  // The collection itself is unchanged.
  ZvGexaObject* member = nullptr;
  // After conversion, member 11 still has no identifier property: the identifier built from its
  // key is not stored back on the member.
  ASSERT_EQ(iges.GetObject(11, member), ZV_OK);
  EXPECT_EQ(FindIdProperty(member->GetFirstAttribute()), nullptr);
}

}  // namespace
