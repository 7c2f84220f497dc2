// Assemblies and assembly instances: shared ownership, placements, boxes, copies, the flattening
// of nested instances with their names and placements, self-containing assemblies, the dumps,
// and allocation failures throughout.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAssembly.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTextDumps.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvSatIdentifier.h"

using zvgexatest::Named;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::Std;
using zvgexatest::Str;

namespace {

// A point that counts the live objects of its class.
class CountedPoint : public ZvGexaPoint {
 public:
  // The count rises on construction and falls on destruction, so tests can see when an assembly
  // has deleted its objects.
  explicit CountedPoint(const point& p) : ZvGexaPoint(p) { ++s_live; }
  ~CountedPoint() override { --s_live; }
  static int s_live;
};
int CountedPoint::s_live = 0;

// What a receptacle saw, one line per call: "start NAME", "end NAME", "object NAME (x, y, z)".
class RecordingReceptacle : public ZvGexaAssemblyEntityReceptacle {
 public:
  explicit RecordingReceptacle(bool keeps = false) : m_keeps(keeps) {}
  // When true, ReceiveEntity takes ownership of each object in kept; when false, it keeps nothing.
  bool KeepsEntities() override { return m_keeps; }
  // Objects without a name property are recorded as "object -". Point coordinates go into points
  // in the order the objects arrive.
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    const ZvGexaNameProperty* name = FindNameProperty(object->GetFirstAttribute());
    std::string line = "object " + (name ? Std(name->GetName()) : std::string("-"));
    if (object->GetMajorType() == kZvGexaMajorPoint) {
      const point& p = static_cast<ZvGexaPoint*>(object)->GetPoint();
      points.push_back(p);
    }
    calls.push_back(line);
    if (m_keeps) kept.emplace_back(object);
    return ZV_OK;
  }
  ZvResultCode StartAssembly(const ZvGexaAssemblyInstance* instance) override {
    calls.push_back("start " + Std(instance->GetName()));
    return ZV_OK;
  }
  ZvResultCode EndAssembly(const ZvGexaAssemblyInstance* instance) override {
    calls.push_back("end " + Std(instance->GetName()));
    return ZV_OK;
  }

  std::vector<std::string> calls;
  std::vector<point> points;
  std::vector<std::unique_ptr<ZvGexaObject>> kept;

 private:
  bool m_keeps;
};

// Applies a placement to a point the way the objects apply it.
point Moved(const rmatrix* placement, const point& p) {
  // Transforms a throwaway point, so expected values use the same arithmetic as the objects under
  // test.
  ZvGexaPoint moved(p);
  EXPECT_EQ(moved.Transform(placement), ZV_OK);
  return moved.GetPoint();
}

// A new assembly with the name and the objects.
ZvGexaAssembly* Assembly(const char* name, std::vector<ZvGexaObject*> objects) {
  // The caller owns the assembly, usually by passing it to an instance. Failures are reported as
  // expectations and do not stop the test.
  ZvGexaAssembly* assembly = new ZvGexaAssembly;
  EXPECT_EQ(assembly->SetName(Str(name)), ZV_OK);
  for (ZvGexaObject* object : objects) EXPECT_EQ(assembly->AddObject(object), ZV_OK);
  return assembly;
}

ZvGexaPoint* NamedPoint(const point& p, const char* name) {
  ZvGexaPoint* made = new ZvGexaPoint(p);
  made->AddAttribute(Named(name));
  return made;
}

class ZvGexaAssemblyTest : public zvgexatest::GexaTest {
 protected:
  // The matrices made by Translation and RotationZ are taken from this stack.
  ZvGexaStack stack;
};

TEST_F(ZvGexaAssemblyTest, TheLastInstanceFreesTheAssembly) {
  ZvGexaAssembly* assembly = Assembly("A", {new CountedPoint(P(1, 2, 3))});
  EXPECT_EQ(CountedPoint::s_live, 1);
  auto* first = new ZvGexaAssemblyInstance(assembly);
  ZvGexaAssemblyInstance* second = nullptr;
  // MakeCopy refers to the same assembly and raises its instance count to 2.
  ASSERT_EQ(first->MakeCopy(second), ZV_OK);
  EXPECT_EQ(assembly->GetInstanceCount(), 2u);
  EXPECT_TRUE(M_isrman(second->GetTransform()));
  EXPECT_EQ(second->GetAssembly(), assembly);
  // The point stays alive because the second instance still refers to the assembly. Deleting the
  // second, last instance frees the assembly and the point, bringing the count to 0.
  delete first;
  EXPECT_EQ(CountedPoint::s_live, 1);
  // With no name of its own, the copy reports its assembly's name.
  EXPECT_EQ(Std(second->GetName()), "A");
  delete second;
  EXPECT_EQ(CountedPoint::s_live, 0);

  // Removing from a count of 0 says so and tells nobody to delete.
  ZvGexaAssembly unplaced;
  bool last = true;
  unplaced.RemoveInstance(last);
  EXPECT_FALSE(last);
  EXPECT_EQ(unplaced.GetInstanceCount(), 0u);
  // The failed removal leaves exactly one ZV_FAIL in the trace.
  EXPECT_EQ(zvgexatest::CountInTrace(ZV_FAIL), 1);
}

TEST_F(ZvGexaAssemblyTest, ObjectsNamesAndCleaning) {
  ZvGexaAssembly assembly;
  // A null object is refused with ZV_FAIL.
  EXPECT_EQ(assembly.AddObject(nullptr), ZV_FAIL);
  ZvGexaPoint original(P(1, 0, 0));
  original.AddAttribute(Named("p"));
  // Stores a distinct copy that carries the original's name attribute.
  ASSERT_EQ(assembly.AddCopyOfObject(&original), ZV_OK);
  ASSERT_EQ(assembly.End() - assembly.Begin(), 1);
  EXPECT_NE(*assembly.Begin(), &original);
  EXPECT_NE(FindNameProperty((*assembly.Begin())->GetFirstAttribute()), nullptr);

  ZvStdString broken;
  // A string marked in error makes SetName return ZV_OUT_OF_MEMORY.
  broken.MarkInError();
  EXPECT_EQ(assembly.SetName(broken), ZV_OUT_OF_MEMORY);
  ASSERT_EQ(assembly.SetName(Str("named")), ZV_OK);
  EXPECT_EQ(Std(assembly.GetName()), "named");

  // After cleaning, the assembly is empty but still accepts objects.
  assembly.CleanMemory();
  EXPECT_EQ(assembly.Begin(), assembly.End());
  ASSERT_EQ(assembly.AddObject(new CountedPoint(P(0, 0, 0))), ZV_OK);
  EXPECT_EQ(assembly.End() - assembly.Begin(), 1);
}

TEST_F(ZvGexaAssemblyTest, BoxesOfAssembliesAndInstances) {
  ZvGexaAssembly* empty = new ZvGexaAssembly;
  minmaxbox box;
  box.xmin = 7;
  // An empty assembly's box is all zeros, overwriting the 7 set above.
  ASSERT_EQ(empty->GetMinMaxBox(box), ZV_OK);
  for (double v : {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax}) EXPECT_EQ(v, 0);
  // An empty assembly placed elsewhere: the image of the origin.
  ZvGexaAssemblyInstance placedEmpty(empty);
  // After translation by (1,2,3), the box collapses to that single point.
  ASSERT_EQ(placedEmpty.Transform(zvgexatest::Translation(stack(), 1, 2, 3)), ZV_OK);
  ASSERT_EQ(placedEmpty.GetMinMaxBox(box), ZV_OK);
  EXPECT_TRUE(Near(P(box.xmin, box.ymin, box.zmin), P(1, 2, 3)));
  EXPECT_TRUE(Near(P(box.xmax, box.ymax, box.zmax), P(1, 2, 3)));

  // The points (1,0,0) and (-1,2,5) give min (-1,0,0) and max (1,2,5). Scale(2) then doubles both
  // corners to (-2,0,0) and (2,4,10).
  ZvGexaAssemblyInstance points(Assembly("", {new ZvGexaPoint(P(1, 0, 0)),
                                             new ZvGexaPoint(P(-1, 2, 5))}));
  ASSERT_EQ(points.GetMinMaxBox(box), ZV_OK);
  EXPECT_TRUE(Near(P(box.xmin, box.ymin, box.zmin), P(-1, 0, 0)));
  EXPECT_TRUE(Near(P(box.xmax, box.ymax, box.zmax), P(1, 2, 5)));
  ASSERT_EQ(points.Scale(2), ZV_OK);
  ASSERT_EQ(points.GetMinMaxBox(box), ZV_OK);
  EXPECT_TRUE(Near(P(box.xmin, box.ymin, box.zmin), P(-2, 0, 0)));
  EXPECT_TRUE(Near(P(box.xmax, box.ymax, box.zmax), P(2, 4, 10)));
}

TEST_F(ZvGexaAssemblyTest, PlacementsComposeInCallOrder) {
  ZvGexaAssemblyInstance instance(new ZvGexaAssembly);
  rmatrix* m = zvgexatest::Translation(stack(), 1, 2, 3);
  // RotationZ(90) turns x into y, as the two-level tree shows: (1,0,0) ends at (0,1,0) before the
  // outer shift.
  rmatrix* n = zvgexatest::RotationZ(stack(), 90);
  ASSERT_EQ(instance.Transform(m), ZV_OK);
  EXPECT_TRUE(zvgexatest::SameElements(*instance.GetTransform(), *m));
  // The second placement composes after the first. For p = (1,1,0), M gives (2,3,3) and N then
  // gives (-3,2,3).
  ASSERT_EQ(instance.Transform(n), ZV_OK);
  const point p = P(1, 1, 0);
  // N acts after M.
  EXPECT_TRUE(Near(Moved(instance.GetTransform(), p), Moved(n, Moved(m, p))));

  ZvGexaAssemblyInstance* copy = nullptr;
  instance.AddAttribute(Named("copied"));
  ASSERT_EQ(instance.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaAssemblyInstance> owned(copy);
  EXPECT_TRUE(zvgexatest::SameElements(*copy->GetTransform(), *instance.GetTransform()));
  // The copy gets its own matrix storage instead of sharing the original's rows.
  EXPECT_NE(copy->GetTransform()->rows, instance.GetTransform()->rows);
  EXPECT_NE(FindNameProperty(copy->GetFirstAttribute()), nullptr);
  EXPECT_EQ(instance.GetAssembly()->GetInstanceCount(), 2u);

  // Scale(2) after M: p goes to 2·(M p). Factor 0 is refused and changes nothing.
  ZvGexaAssemblyInstance scaled(new ZvGexaAssembly);
  ASSERT_EQ(scaled.Transform(m), ZV_OK);
  ASSERT_EQ(scaled.Scale(2), ZV_OK);
  // M q = (1.5, 1, 7), so after Scale(2) the placement must give (3, 2, 14).
  const point q = P(0.5, -1, 4);
  const point mq = Moved(m, q);
  EXPECT_TRUE(Near(Moved(scaled.GetTransform(), q), P(2 * mq.x, 2 * mq.y, 2 * mq.z)));
  const point before = Moved(scaled.GetTransform(), q);
  EXPECT_EQ(scaled.Scale(0), ZV_FAIL);
  EXPECT_TRUE(Near(Moved(scaled.GetTransform(), q), before));
  // Scale on an unset placement is a plain scaling.
  ZvGexaAssemblyInstance fresh(new ZvGexaAssembly);
  // With no placement yet, Scale(3) sends q to (1.5, -3, 12).
  ASSERT_EQ(fresh.Scale(3), ZV_OK);
  EXPECT_TRUE(Near(Moved(fresh.GetTransform(), q), P(1.5, -3, 12)));
}

// I1 (assembly A, no name of its own) holds X named x and I2 (assembly B) holding Y.
struct TwoLevels {
  // Once added, I2 is owned by assembly A, and i1 owns the whole tree. s2 points into I2's matrix
  // and is valid while the tree lives. Y goes (1,0,0) → (0,1,0) → (10,1,0), and X goes (0,0,1) →
  // (10,0,1).
  explicit TwoLevels(stacks* stack) {
    ZvGexaAssemblyInstance* i2 =
        new ZvGexaAssemblyInstance(Assembly("B", {new ZvGexaPoint(P(1, 0, 0))}));
    EXPECT_EQ(i2->Transform(zvgexatest::RotationZ(stack, 90)), ZV_OK);
    i1 = std::make_unique<ZvGexaAssemblyInstance>(
        Assembly("A", {NamedPoint(P(0, 0, 1), "x"), i2}));
    EXPECT_EQ(i1->Transform(zvgexatest::Translation(stack, 10, 0, 0)), ZV_OK);
    s2 = i2->GetTransform();
  }
  std::unique_ptr<ZvGexaAssemblyInstance> i1;
  const rmatrix* s2;
};

TEST_F(ZvGexaAssemblyTest, FlatteningWalksDepthFirstWithJoinedNamesAndPlacements) {
  TwoLevels tree(stack());
  // Both passes run on the same tree, so the first walk must leave it unchanged for the second.
  for (bool keeps : {false, true}) {
    RecordingReceptacle receptacle(keeps);
    ASSERT_EQ(DisassembleAssemblyInstance(tree.i1.get(), receptacle), ZV_OK);
    // Object names join the top instance's name with the object's own name. Y has no name, so it
    // takes its assembly's name B. I1 has no name, so A is used.
    EXPECT_EQ(receptacle.calls, (std::vector<std::string>{"start A", "object A: x", "start B",
                                                           "object A: B", "end B", "end A"}));
    ASSERT_EQ(receptacle.points.size(), 2u);
    // X under I1's translation; Y under I2's rotation first, then I1's translation.
    EXPECT_TRUE(Near(receptacle.points[0], P(10, 0, 1)));
    EXPECT_TRUE(Near(receptacle.points[1], P(10, 1, 0), 1e-12));
    // Objects are kept only when the receptacle asks for them.
    EXPECT_EQ(receptacle.kept.size(), keeps ? 2u : 0u);
  }
  // The originals are untouched.
  const ZvGexaObject* x = *tree.i1->Begin();
  EXPECT_TRUE(Near(static_cast<const ZvGexaPoint*>(x)->GetPoint(), P(0, 0, 1)));
  EXPECT_EQ(Std(FindNameProperty(x->GetFirstAttribute())->GetName()), "x");
}

TEST_F(ZvGexaAssemblyTest, AnInstanceNameWinsOverItsAssemblyName) {
  TwoLevels tree(stack());
  // The start and end calls still record A from GetName, while object names take the instance's
  // name attribute.
  tree.i1->AddAttribute(Named("own"));
  tree.i1->AddAttribute(new ZvGexaColor(10, 20, 30));
  RecordingReceptacle receptacle(true);
  ASSERT_EQ(DisassembleAssemblyInstance(tree.i1.get(), receptacle), ZV_OK);
  EXPECT_EQ(receptacle.calls, (std::vector<std::string>{"start A", "object own: x", "start B",
                                                         "object own: B", "end B", "end A"}));
  // The instance's other attributes reach every object below it.
  for (const auto& object : receptacle.kept)
    EXPECT_NE(FindColor(object->GetFirstAttribute()), nullptr);
}

// A receptacle that fails one kind of call.
class FailingReceptacle : public RecordingReceptacle {
 public:
  // Calls are counted as they are recorded; the call that brings the count to failAt returns 2399
  // after being recorded.
  FailingReceptacle(int failAt) : RecordingReceptacle(false), m_failAt(failAt) {}
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    RecordingReceptacle::ReceiveEntity(object);
    return Answer();
  }
  ZvResultCode StartAssembly(const ZvGexaAssemblyInstance* instance) override {
    RecordingReceptacle::StartAssembly(instance);
    return Answer();
  }
  ZvResultCode EndAssembly(const ZvGexaAssemblyInstance* instance) override {
    RecordingReceptacle::EndAssembly(instance);
    return Answer();
  }

 private:
  ZvResultCode Answer() { return static_cast<int>(calls.size()) == m_failAt ? 2399 : ZV_OK; }
  int m_failAt;
};

TEST_F(ZvGexaAssemblyTest, AReceptacleFailureEndsTheWalk) {
  TwoLevels tree(stack());
  // A full walk makes six calls. Failing at each one in turn must end the walk there and pass 2399
  // back unchanged.
  for (int failAt = 1; failAt <= 6; ++failAt) {
    FailingReceptacle receptacle(failAt);
    EXPECT_EQ(DisassembleAssemblyInstance(tree.i1.get(), receptacle), 2399) << failAt;
    EXPECT_EQ(receptacle.calls.size(), static_cast<size_t>(failAt));
  }
}

TEST_F(ZvGexaAssemblyTest, SelfContainingAssembliesAreRefused) {
  // A holds an instance of itself, directly; C holds D, which holds an instance of C.
  ZvGexaAssembly* a = new ZvGexaAssembly;
  // This outer instance is made before A contains an instance of itself, so A's count is 2 once
  // the inner instance is added.
  auto* outer = new ZvGexaAssemblyInstance(a);
  ASSERT_EQ(a->AddObject(new ZvGexaPoint(P(0, 0, 0))), ZV_OK);
  ASSERT_EQ(a->AddObject(new ZvGexaAssemblyInstance(a)), ZV_OK);

  ZvGexaAssembly* c = new ZvGexaAssembly;
  ZvGexaAssembly* d = new ZvGexaAssembly;
  auto* top = new ZvGexaAssemblyInstance(c);
  ASSERT_EQ(c->AddObject(new ZvGexaAssemblyInstance(d)), ZV_OK);
  ASSERT_EQ(d->AddObject(new ZvGexaAssemblyInstance(c)), ZV_OK);

  for (ZvGexaAssemblyInstance* instance : {outer, top}) {
    RecordingReceptacle receptacle;
    // Walking, boxing and dumping all detect the cycle and return ZV_FAIL. The dump's output is
    // captured and discarded.
    EXPECT_EQ(DisassembleAssemblyInstance(instance, receptacle), ZV_FAIL);
    minmaxbox box;
    EXPECT_EQ(instance->GetMinMaxBox(box), ZV_FAIL);
    testing::internal::CaptureStdout();
    EXPECT_EQ(DumpAssemblyInstance(instance), ZV_FAIL);
    testing::internal::GetCapturedStdout();
  }

  // The cycles keep the assemblies alive after their outer instances go; cleaning an assembly
  // breaks its cycle, also when the object deleted is the assembly's last instance.
  delete outer;
  EXPECT_EQ(a->GetInstanceCount(), 1u);
  // The extra count keeps A alive while CleanMemory deletes its self-instance. RemoveInstance then
  // reports the last reference, and the test deletes A itself.
  a->AddInstance();
  a->CleanMemory();
  bool last = false;
  a->RemoveInstance(last);
  EXPECT_TRUE(last);
  delete a;
  delete top;
  c->CleanMemory();  // deletes the instance of D, the last one, which deletes D and with it C's
  EXPECT_EQ(c->GetInstanceCount(), 0u);
  delete c;
}

TEST_F(ZvGexaAssemblyTest, DumpOfTwoLevels) {
  TwoLevels tree(stack());
  // The id 7 appears in the dump's first line.
  tree.i1->AddAttribute(new ZvGexaIdProperty(new ZvSatIdentifier(7)));
  const auto* i2 = static_cast<const ZvGexaAssemblyInstance*>(tree.i1->Begin()[1]);
  ZvGexaObject* point = *i2->Begin();
  point->AddAttribute(new ZvGexaColor(100, 50, 0));
  point->AddAttribute(Named("y"));
  testing::internal::CaptureStdout();
  ASSERT_EQ(DumpAssemblyInstance(tree.i1.get()), ZV_OK);
  // Only three rows of three are printed. I1's translation by 10 does not appear, and I2's 90°
  // rotation prints as [0 -1 0 || 1 0 0 || 0 0 1].
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Assembly Instance 7:\n"
            "[1 0 0 || 0 1 0 || 0 0 1 ]\n"
            "  Object:\n"
            "    ::x\n"
            "  Assembly Instance:\n"
            "  [0 -1 0 || 1 0 0 || 0 0 1 ]\n"
            "    Object:\n"
            "        ::y\n"
            "    ::Color (100, 50, 0)\n");
  ZvGexaAssemblyInstance unplaced(new ZvGexaAssembly);
  testing::internal::CaptureStdout();
  ASSERT_EQ(DumpAssemblyInstance(&unplaced), ZV_OK);
  // An instance with no placement prints [null] instead of a matrix.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Assembly Instance:\n[null]\n");
}

TEST_F(ZvGexaAssemblyTest, AllocationFailuresWhileBuildingAndFlattening) {
  // Building: name, objects, copies, placements.
  const rmatrix* shift = zvgexatest::Translation(stack(), 1, 0, 0);
  ZvGexaPoint original(P(1, 2, 3));
  original.AddAttribute(Named("p"));
  // Each run builds from scratch. The unique_ptr deletes the instance on every early return, and
  // with it the assembly it last referred to.
  zvgexatest::Sweep(
      [shift, &original]() -> ZvResultCode {
        ZvGexaAssembly* assembly = new ZvGexaAssembly;
        // These checks cover a new that yields null instead of throwing.
        if (!assembly) return ZV_OUT_OF_MEMORY;
        ZvGexaAssemblyInstance* instance = new ZvGexaAssemblyInstance(assembly);
        if (!instance) {
          delete assembly;
          return ZV_OUT_OF_MEMORY;
        }
        std::unique_ptr<ZvGexaAssemblyInstance> owned(instance);
        ZV_CHECK(assembly->SetName(ZvStdString("A")));
        for (int k = 0; k < 20; ++k) ZV_CHECK(assembly->AddCopyOfObject(&original));
        ZV_CHECK(instance->Transform(shift));
        ZV_CHECK(instance->Scale(2));
        ZvGexaAssemblyInstance* copy = nullptr;
        ZvResultCode rc = instance->MakeCopy(copy);
        // The copy is deleted whether or not MakeCopy succeeded; deleting a null pointer does
        // nothing.
        delete copy;
        return rc;
      },
      [] {});
  // Flattening two levels, keeping or not.
  TwoLevels tree(stack());
  tree.i1->AddAttribute(new ZvGexaIdProperty(new ZvSatIdentifier(7)));
  for (bool keeps : {false, true}) {
    zvgexatest::Sweep(
        [&tree, keeps]() -> ZvResultCode {
          RecordingReceptacle receptacle(keeps);
          return DisassembleAssemblyInstance(tree.i1.get(), receptacle);
        },
        [] {});
  }
}

}  // namespace
