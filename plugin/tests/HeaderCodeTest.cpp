// The members that the plug-in module compiles for its host, called through the module's own
// exports (their mangled names), on objects of Fenn_Tools and of the kernel.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "FennTools.h"
#include "MVHitData.h"
#include "MapSurface.h"
#include "Morvath.h"
#include "PluginModule.h"
#include "VarnexObject.h"
#include "qk/QkAttribute.h"
#include "qk/QkContext.h"
#include "qk/QkCurveClass.h"
#include "qk/QkPolygonOutputCallback.h"
#include "qk/QkSAGObject.h"
#include "qk/QkSelectionGroup.h"
#include "qk/QkSelectionTag.h"
#include "qk/qkos.h"

namespace {

// The exported names of the members, by what they are.
namespace name {
// Itanium-ABI mangled names, looked up in the module's export table. Each must match its
// declaration in the shared header exactly, so a change to a member's signature there means a
// change to its string here.
const char* const kTangentRatio = "_ZN12VarnexObject28GetDefaultTangentLengthRatioEv";
const char* const kInvalidate = "_ZN12VarnexObject10InvalidateEv";
const char* const kNotify = "_ZN12VarnexObject6NotifyEjPv";
// The entry reached when Notify is called through a HostNotifyTarget pointer. It adjusts that
// pointer to the whole VarnexObject before Notify runs, which
// NotifyThroughTheSecondBaseReachesTheWholeObject checks.
const char* const kNotifyThroughSecondBase = "_ZThn8_N12VarnexObject6NotifyEjPv";
const char* const kSetFlag = "_ZN12VarnexObject7SetFlagEj";
const char* const kClearFlag = "_ZN12VarnexObject9ClearFlagEj";
const char* const kTestFlag = "_ZNK12VarnexObject8TestFlagEj";
const char* const kSubObjectLevel = "_ZN12VarnexObject17GetSubObjectLevelEv";
const char* const kSubselState = "_ZN12VarnexObject14GetSubselStateEv";
const char* const kSubObjectPoints = "_ZN12VarnexObject18GetSubObjectPointsEiR4QkTAI10QkVector3dE";
const char* const kVertList = "_ZN7Morvath19GetNamedVertSelListEv";
const char* const kEdgeList = "_ZN7Morvath19GetNamedEdgeSelListEv";
const char* const kFaceList = "_ZN7Morvath19GetNamedFaceSelListEv";
// C1 is the complete-object constructor. D1 is the complete-object destructor, which leaves the
// storage alone. D0 is the deleting destructor, which also returns the block through the class's
// operator delete.
const char* const kHitDataMake = "_ZN9MVHitDataC1EPv";
const char* const kHitDataEnd = "_ZN9MVHitDataD1Ev";
const char* const kHitDataDelete = "_ZN9MVHitDataD0Ev";
const char* const kMapInitExtent = "_ZN10MapSurface4InitE10QkExtent2d";
const char* const kMapInit = "_ZN10MapSurface4InitEv";
const char* const kAuxMake = "_ZN18QkSelectionAuxDataC1Ev";
const char* const kAuxCopy = "_ZN18QkSelectionAuxDataC1ERKS_";
const char* const kTagSetId = "_ZN14QkSelectionTag5SetIDEj";
const char* const kTagAuxData = "_ZN14QkSelectionTag10GetAuxDataEv";
const char* const kTagCopy = "_ZN14QkSelectionTagC1ERKS_";
const char* const kGroupAdd = "_ZN16QkSelectionGroup15AddSelectionTagEP14QkSelectionTag";
const char* const kGroupTags = "_ZNK16QkSelectionGroup16GetSelectionTagsER4QkTAIP14QkSelectionTagE";
const char* const kGroupCopy = "_ZN16QkSelectionGroupC1ERKS_";
const char* const kGroupAssign = "_ZN16QkSelectionGroupaSERKS_";
const char* const kTagsFromContext = "_ZN4QkTAIP14QkSelectionTagEC1ERK9QkContext";
const char* const kTagsCopy = "_ZN4QkTAIP14QkSelectionTagEC1ERKS2_";
// Built as the tests call it: buffer length, caller's buffer, then size.
const char* const kTagsOverBuffer = "_ZN4QkTAIP14QkSelectionTagEC1EjPS1_j";
const char* const kTagsEnd = "_ZN4QkTAIP14QkSelectionTagED1Ev";
const char* const kTagsTranspose = "_ZN4QkTAIP14QkSelectionTagE9TransposeEj";
const char* const kPointersEnd = "_ZN4QkTAIPvED1Ev";
const char* const kUserIndex1 = "_ZN10QkTopology13SetUserIndex1Ej";
const char* const kUserIndex2 = "_ZN10QkTopology13SetUserIndex2Ej";
const char* const kLongValue = "_ZN15QkLongAttribute8SetValueEi";
const char* const kWhichArray = "_ZN11QkSAGObject13SetWhichArrayEj";
const char* const kTParam = "_ZN12QkPointClass9SetTParamEd";
const char* const kPointerValue = "_ZN18QkPointerAttribute8SetValueEPv";
const char* const kSmooth = "_ZN23QkPolygonOutputCallback9SetSmoothEj";
const char* const kProjectors =
    "_ZN21QkPolygonToMESHOutput16SetUVWProjectorsEP8QkSArrayIP14QkUVWProjectorE";
}  // namespace name

using TagArray = QkTA<QkSelectionTag*>;

// One PluginModule serves the whole suite. Each test stops in SetUp if the module failed to load,
// and the qkos trace is cleared before and after each test, so trace checks see only that test's
// messages.
class HeaderCodeTest : public ::testing::Test {
 protected:
  // Created once per suite, so every test shares the same loaded module and any global state it
  // keeps.
  static void SetUpTestSuite() { s_module = new PluginModule; }
  static void TearDownTestSuite() {
    // The pointer is reset after deletion, so a later suite starts from null.
    delete s_module;
    s_module = nullptr;
  }
  void SetUp() override {
    // An ASSERT in SetUp skips the test body. The message names the module by PluginModule::kName.
    ASSERT_TRUE(s_module->IsLoaded()) << PluginModule::kName;
    // Clears entries left by loading or by earlier tests, so counts such as the single 1001 entry
    // cover only this test.
    qkos_ClearTrace();
  }
  void TearDown() override { qkos_ClearTrace(); }

  // The module's member `exported`; the test stops when the module does not export it.
  template <class F>
  F Member(const char* exported) {
    // F is a plain function pointer whose first parameter is the object the member works on.
    F member = s_module->Get<F>(exported);
    // EXPECT, not ASSERT: a missing export is recorded and null is returned. Each test then checks
    // all its pointers with one ASSERT before calling any of them.
    EXPECT_NE(member, nullptr) << exported;
    return member;
  }

  // Owned by the fixture between SetUpTestSuite and TearDownTestSuite.
  static PluginModule* s_module;
};
PluginModule* HeaderCodeTest::s_module = nullptr;

// Checks every name of the namespace above by raw lookup, so each missing export is reported by
// name, even where other tests stop at their first ASSERT.
TEST_F(HeaderCodeTest, TheModuleExportsEveryMember) {
  const char* const all[] = {
      name::kTangentRatio, name::kInvalidate, name::kNotify, name::kNotifyThroughSecondBase,
      name::kSetFlag, name::kClearFlag, name::kTestFlag, name::kSubObjectLevel,
      name::kSubselState, name::kSubObjectPoints, name::kVertList, name::kEdgeList,
      name::kFaceList, name::kHitDataMake, name::kHitDataEnd, name::kHitDataDelete,
      name::kMapInitExtent, name::kMapInit, name::kAuxMake, name::kAuxCopy, name::kTagSetId,
      name::kTagAuxData, name::kTagCopy, name::kGroupAdd, name::kGroupTags, name::kGroupCopy,
      name::kGroupAssign, name::kTagsFromContext, name::kTagsCopy, name::kTagsOverBuffer,
      name::kTagsEnd, name::kTagsTranspose, name::kPointersEnd, name::kUserIndex1,
      name::kUserIndex2, name::kLongValue, name::kWhichArray, name::kTParam,
      name::kPointerValue, name::kSmooth, name::kProjectors};
  // Symbol gives the bare address, so presence is checked without casting to a member type.
  for (const char* exported : all) EXPECT_NE(s_module->Symbol(exported), nullptr) << exported;
}

TEST_F(HeaderCodeTest, FlagsAndValidityOfAHostObject) {
  auto setFlag = Member<void (*)(VarnexObject*, uint32_t)>(name::kSetFlag);
  auto clearFlag = Member<void (*)(VarnexObject*, uint32_t)>(name::kClearFlag);
  auto testFlag = Member<int (*)(const VarnexObject*, uint32_t)>(name::kTestFlag);
  auto invalidate = Member<void (*)(VarnexObject*)>(name::kInvalidate);
  auto ratio = Member<double (*)()>(name::kTangentRatio);
  ASSERT_TRUE(setFlag && clearFlag && testFlag && invalidate && ratio);

  Morvath solid;
  // The exported members take the VarnexObject base, so every call goes through that pointer.
  // Morvath supplies a complete object, built by Fenn_Tools' constructor.
  VarnexObject* object = &solid;
  // TestFlag(0) is 0 whatever the flags hold.
  for (uint32_t flags : {0u, 1u, 0x80000000u, 0xffffffffu}) {
    // Mask 0 ANDs to 0, so TestFlag reports 0 even when all 32 bits are set.
    setFlag(object, flags);
    EXPECT_EQ(testFlag(object, 0), 0) << flags;
    // Clearing with all bits set returns the flags to 0, both for the next round and for the steps
    // below.
    clearFlag(object, 0xffffffffu);
  }
  struct Step {
    bool set;
    uint32_t mask;
    uint32_t probe;
    int expected;
  };
  // Traced from flags 0. Set 0x5 gives 0x5: probe 0x1 gives 1, probe 0x2 gives 0. Set 0x8 gives
  // 0xd: probe 0xa gives 1, since any shared bit counts. Clear 0x1 gives 0xc: probe 0x1 gives 0,
  // probe 0x4 gives 1. Clear 0xc gives 0. Set the top bit gives 1. Clearing 0 ANDs with all ones,
  // so the top bit stays and the probe still gives 1.
  const Step steps[] = {{true, 0x5, 0x1, 1},   {true, 0x5, 0x2, 0},  {true, 0x8, 0xa, 1},
                        {false, 0x1, 0x1, 0},  {false, 0x1, 0x4, 1}, {false, 0xc, 0xc, 0},
                        {true, 0x80000000u, 0x80000000u, 1}, {false, 0x0, 0x80000000u, 1}};
  for (const Step& s : steps) {
    (s.set ? setFlag : clearFlag)(object, s.mask);
    EXPECT_EQ(testFlag(object, s.probe), s.expected) << s.mask << " " << s.probe;
  }

  // The start is 0 before Invalidate, so the checks below show that Invalidate changed it.
  EXPECT_EQ(solid.GetValidityStart(), 0);
  invalidate(object);
  EXPECT_EQ(solid.GetValidityStart(), INT32_MIN);
  EXPECT_EQ(solid.GetValidityEnd(), INT32_MIN);
  // INT32_MIN read as unsigned is the top bit alone, 0x80000000.
  EXPECT_EQ(static_cast<uint32_t>(solid.GetValidityEnd()), 0x80000000u);
  // Exact equality holds because the member returns the same literal 0.15 that the test compares
  // with.
  EXPECT_EQ(ratio(), 0.15);
}

TEST_F(HeaderCodeTest, SubObjectLevelAndUnsupportedPoints) {
  auto level = Member<int (*)(VarnexObject*)>(name::kSubObjectLevel);
  auto state = Member<uint32_t (*)(VarnexObject*)>(name::kSubselState);
  auto points = Member<int32_t (*)(VarnexObject*, int, QkTA<QkVector3d>&)>(name::kSubObjectPoints);
  ASSERT_TRUE(level && state && points);
  Morvath solid;
  // Both exported getters read m_subObjectLevel. GetSubselState returns it as unsigned, hence 3
  // and 3u.
  solid.SetSubObjectLevel(3);
  EXPECT_EQ(level(&solid), 3);
  EXPECT_EQ(state(&solid), 3u);

  // The array is filled first, so the test can show that GetSubObjectPoints leaves a non-empty
  // array as it was.
  QkTA<QkVector3d> held;
  held.Add(QkVector3d(1.0, 2.0, 3.0));
  held.Add(QkVector3d(4.0, 5.0, 6.0));
  // The index parameter is unnamed and unused, so any index gives 1001.
  EXPECT_EQ(points(&solid, 2, held), 1001);
  ASSERT_EQ(held.GetSize(), 2u);  // untouched
  EXPECT_EQ(held[1].y, 5.0);
  // Exactly one trace entry, from the qkos_ErrorMessage call inside GetSubObjectPoints; SetUp
  // cleared everything before it.
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
  // The recorded file is expected as the part after the last backslash of the path passed in.
  EXPECT_EQ(qkos_GetTrace()[0].file, "VarnexObject");  // Core\inc\VarnexObject
}

TEST_F(HeaderCodeTest, NotifyThroughTheSecondBaseReachesTheWholeObject) {
  auto notify = Member<int32_t (*)(HostNotifyTarget*, uint32_t, void*)>(
      name::kNotifyThroughSecondBase);
  ASSERT_NE(notify, nullptr);
  Morvath solid;
  HostNotifyTarget* target = &solid;
  // The second base sits at its own address inside the object. Without that difference the pointer
  // adjustment would go untested.
  ASSERT_NE(static_cast<void*>(target), static_cast<void*>(&solid));  // a base of its own
  // Counted relative to the value before the call, since the counter is not reset between tests.
  const int32_t before = FennToolsStandinNotifications();
  int partner = 0;
  // The result of HandleNotify comes back unchanged; 1000 is the value the test expects from it.
  EXPECT_EQ(notify(target, 42, &partner), 1000);
  EXPECT_EQ(FennToolsStandinNotifications(), before + 1);
  // The recorded object must be the whole object's VarnexObject address, not the address of the
  // HostNotifyTarget part.
  EXPECT_EQ(FennToolsStandinLastNotifiedObject(), static_cast<VarnexObject*>(&solid));
  EXPECT_EQ(FennToolsStandinLastNotifiedMessage(), 42u);
  EXPECT_EQ(FennToolsStandinLastNotifiedPartner(), &partner);
}

TEST_F(HeaderCodeTest, TheSolidsThreeNamedSelectionListsAreDistinct) {
  auto vertices = Member<GenericNamedSelSetList& (*)(Morvath*)>(name::kVertList);
  auto edges = Member<GenericNamedSelSetList& (*)(Morvath*)>(name::kEdgeList);
  auto faces = Member<GenericNamedSelSetList& (*)(Morvath*)>(name::kFaceList);
  ASSERT_TRUE(vertices && edges && faces);
  Morvath solid;
  // The returned references are turned into byte addresses so their offsets can be compared.
  const char* v = reinterpret_cast<const char*>(&vertices(&solid));
  const char* e = reinterpret_cast<const char*>(&edges(&solid));
  const char* f = reinterpret_cast<const char*>(&faces(&solid));
  // Consecutive, in the order vertices, edges, faces, inside the object.
  EXPECT_EQ(e - v, static_cast<std::ptrdiff_t>(sizeof(GenericNamedSelSetList)));
  EXPECT_EQ(f - e, static_cast<std::ptrdiff_t>(sizeof(GenericNamedSelSetList)));
  // The first list lies past the object's start, after the base-class parts.
  EXPECT_GT(v, reinterpret_cast<const char*>(&solid));
  // The last list ends within the object's own size.
  EXPECT_LE(f + sizeof(GenericNamedSelSetList), reinterpret_cast<const char*>(&solid + 1));
}

TEST_F(HeaderCodeTest, HitRecordsLiveOnTheHostsHeap) {
  auto make = Member<void (*)(MVHitData*, void*)>(name::kHitDataMake);
  auto end = Member<void (*)(MVHitData*)>(name::kHitDataEnd);
  auto remove = Member<void (*)(MVHitData*)>(name::kHitDataDelete);
  ASSERT_TRUE(make && end && remove);
  // The baseline is taken first, so the checks hold whatever blocks are already live.
  const int32_t live = HalvardUtilStandinLiveBlocks();
  int hit = 0;

  // One record, freed by its deleting destructor through the host's delete.
  auto* one = static_cast<MVHitData*>(HalvardHeapOperators::operator new(sizeof(MVHitData)));
  // Constructs in place in raw host memory. The block was counted when operator new handed it out.
  make(one, &hit);
  EXPECT_EQ(one->GetHit(), &hit);
  EXPECT_EQ(HalvardUtilStandinLiveBlocks(), live + 1);
  // D0 runs the destructor and then HalvardHeapOperators' operator delete, which brings the count
  // back to the baseline.
  remove(one);
  EXPECT_EQ(HalvardUtilStandinLiveBlocks(), live);

  // An array, made and freed through the host's array operators.
  const int count = 5;
  // One array allocation is a single block, so five records count as live + 1.
  auto* records =
      static_cast<MVHitData*>(HalvardHeapOperators::operator new[](count * sizeof(MVHitData)));
  // Each record gets a distinct pointer &hit + i. These pointers are only stored and compared,
  // never dereferenced.
  for (int i = 0; i < count; ++i) make(records + i, &hit + i);
  EXPECT_EQ(HalvardUtilStandinLiveBlocks(), live + 1);
  for (int i = 0; i < count; ++i) EXPECT_EQ(records[i].GetHit(), &hit + i);
  // Destroyed in reverse order with D1, which keeps the storage until operator delete[] frees it
  // once.
  for (int i = count - 1; i >= 0; --i) end(records + i);
  HalvardHeapOperators::operator delete[](records);
  EXPECT_EQ(HalvardUtilStandinLiveBlocks(), live);
}

TEST_F(HeaderCodeTest, MapSurfaceCornersAndSides) {
  auto initUnit = Member<void (*)(MapSurface*)>(name::kMapInit);
  auto initExtent = Member<void (*)(MapSurface*, QkExtent2d)>(name::kMapInitExtent);
  ASSERT_TRUE(initUnit && initExtent);
  struct Case {
    bool unit;
    double u0, v0, u1, v1;
  };
  // The cases are the unit square, a positive extent and an extent with negative u. For (2, 3) to
  // (6, 11), the corners are (2,3,0), (6,3,0), (2,11,0) and (6,11,0); bottom and top are (4,0,0),
  // and left and right are (0,8,0).
  const Case cases[] = {{true, 0, 0, 1, 1}, {false, 2, 3, 6, 11}, {false, -7.5, 0.25, -1, 4}};
  for (const Case& c : cases) {
    MapSurface map;
    if (c.unit)
      initUnit(&map);
    else
      initExtent(&map, QkExtent2d(QkVector2d(c.u0, c.v0), QkVector2d(c.u1, c.v1)));
    // Init subtracts corners, so each side equals a difference of the extent's ends.
    const double du = c.u1 - c.u0, dv = c.v1 - c.v0;
    const QkVector3d corners[] = {map.GetCorner00(), map.GetCorner10(), map.GetCorner01(),
                                  map.GetCorner11()};
    const double expected[4][3] = {{c.u0, c.v0, 0}, {c.u1, c.v0, 0}, {c.u0, c.v1, 0},
                                   {c.u1, c.v1, 0}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(corners[k].x, expected[k][0]) << k;
      EXPECT_EQ(corners[k].y, expected[k][1]) << k;
      EXPECT_EQ(corners[k].z, 0.0) << k;
    }
    // bottom and top (du, 0, 0), left and right (0, dv, 0), each pair twice.
    const double sides[4][3] = {{du, 0, 0}, {du, 0, 0}, {0, dv, 0}, {0, dv, 0}};
    // GetSide's indices are bottom, top, left and right, and each side holds two equal vectors.
    for (int side = 0; side < 4; ++side)
      for (int which = 0; which < 2; ++which) {
        const QkVector3d& s = map.GetSide(side, which);
        EXPECT_EQ(s.x, sides[side][0]) << side << which;
        EXPECT_EQ(s.y, sides[side][1]) << side << which;
        EXPECT_EQ(s.z, 0.0) << side << which;
      }
  }
  // Neither Init adds anything to the trace.
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(HeaderCodeTest, SelectionAuxDataAndTagCopies) {
  auto auxMake = Member<void (*)(QkSelectionAuxData*)>(name::kAuxMake);
  auto auxCopy = Member<void (*)(QkSelectionAuxData*, const QkSelectionAuxData&)>(name::kAuxCopy);
  auto setId = Member<void (*)(QkSelectionTag*, uint32_t)>(name::kTagSetId);
  auto auxData = Member<QkSelectionAuxData& (*)(QkSelectionTag*)>(name::kTagAuxData);
  auto tagCopy = Member<void (*)(QkSelectionTag*, const QkSelectionTag&)>(name::kTagCopy);
  ASSERT_TRUE(auxMake && auxCopy && setId && auxData && tagCopy);

  alignas(QkSelectionAuxData) unsigned char raw[sizeof(QkSelectionAuxData)];
  // The bytes are filled with 0xab first, so any word or value the constructor left unset would
  // fail the zero checks.
  std::memset(raw, 0xab, sizeof raw);
  auto* zero = reinterpret_cast<QkSelectionAuxData*>(raw);
  auxMake(zero);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zero->GetWord(i), 0u) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(zero->GetValue(i), 0u) << i;

  QkContext context;
  QkSelectionTag tag;
  // OnStack ties the tag to the context. The copy below is expected to carry that same context
  // pointer.
  tag.OnStack(&context);
  // An ID with high bits set shows that all 32 bits are kept.
  setId(&tag, 0xfeedbeefu);
  EXPECT_EQ(tag.GetID(), 0xfeedbeefu);
  // The exported accessor must return a reference into the tag itself, the same object the inline
  // GetAuxData gives.
  QkSelectionAuxData& aux = auxData(&tag);
  EXPECT_EQ(&aux, &tag.GetAuxData());
  // Distinct patterns, 10+i for the aux data's words and 20+i for the tag's own words, let each
  // check tell which part a copy came from.
  for (int i = 0; i < 3; ++i) {
    aux.SetWord(i, 10u + i);
    tag.SetWord(i, 20u + i);
  }
  // Values above 2^32 show that 64-bit values are copied whole, not truncated.
  for (int i = 0; i < 5; ++i) aux.SetValue(i, (uint64_t{1} << 40) + i);
  for (int i = 0; i < 2; ++i) tag.SetValue(i, (uint64_t{3} << 50) + i);

  QkSelectionAuxData auxBack;
  auxCopy(&auxBack, aux);
  // Raw storage: the exported copy constructor builds the object here, and the test destroys it by
  // hand.
  alignas(QkSelectionTag) unsigned char storage[sizeof(QkSelectionTag)];
  auto* copy = reinterpret_cast<QkSelectionTag*>(storage);
  tagCopy(copy, tag);
  EXPECT_EQ(copy->GetID(), 0xfeedbeefu);
  EXPECT_EQ(copy->GetContext(), &context);
  for (const QkSelectionAuxData* a : {&auxBack, &copy->GetAuxData()}) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a->GetWord(i), 10u + i);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a->GetValue(i), (uint64_t{1} << 40) + i);
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(copy->GetWord(i), 20u + i);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(copy->GetValue(i), (uint64_t{3} << 50) + i);
  // An explicit destructor call, since the object was built in raw storage.
  copy->~QkSelectionTag();
}

TEST_F(HeaderCodeTest, SelectionGroupsCopyAndAssign) {
  auto add = Member<void (*)(QkSelectionGroup*, QkSelectionTag*)>(name::kGroupAdd);
  auto tagsOf = Member<void (*)(const QkSelectionGroup*, TagArray&)>(name::kGroupTags);
  auto copyMake = Member<void (*)(QkSelectionGroup*, const QkSelectionGroup&)>(name::kGroupCopy);
  auto assign =
      Member<QkSelectionGroup& (*)(QkSelectionGroup*, const QkSelectionGroup&)>(name::kGroupAssign);
  ASSERT_TRUE(add && tagsOf && copyMake && assign);

  QkSelectionTag tags[40];
  QkContext context;
  QkSelectionGroup group;
  group.OnStack(&context);
  group.SetValue(77);
  for (QkSelectionTag& t : tags) add(&group, &t);  // grows past its first 16 slots
  auto expectTags = [&](const TagArray& got, uint32_t count, QkSelectionTag* first) {
    ASSERT_EQ(got.GetSize(), count);
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(got[i], first + i) << i;
  };

  // Onto a non-empty array: exactly the group's tags, in order.
  TagArray out;
  // Fifty placeholders, more than the group holds. The check then shows that GetSelectionTags
  // leaves only the group's 40 tags, with no placeholder left over.
  for (int i = 0; i < 50; ++i) out.Add(nullptr);
  tagsOf(&group, out);
  expectTags(out, 40, tags);

  alignas(QkSelectionGroup) unsigned char storage[sizeof(QkSelectionGroup)];
  auto* copy = reinterpret_cast<QkSelectionGroup*>(storage);
  // The copy must keep the word 77, the context and all 40 tags in order.
  copyMake(copy, group);
  EXPECT_EQ(copy->GetValue(), 77u);
  EXPECT_EQ(copy->GetContext(), &context);
  tagsOf(copy, out);
  expectTags(out, 40, tags);

  // Assigned to itself, a group keeps its tags and word.
  EXPECT_EQ(&assign(copy, *copy), copy);
  tagsOf(copy, out);
  expectTags(out, 40, tags);
  EXPECT_EQ(copy->GetValue(), 77u);

  // Assigned another group, it takes that one's context, tags and word.
  QkContext other;
  QkSelectionGroup small;
  small.OnStack(&other);
  small.SetValue(5);
  // Added as 7 then 3, so the assigned copy must keep insertion order rather than sort by address.
  add(&small, &tags[7]);
  add(&small, &tags[3]);
  // Assignment returns the object assigned to.
  EXPECT_EQ(&assign(copy, small), copy);
  EXPECT_EQ(copy->GetContext(), &other);
  EXPECT_EQ(copy->GetValue(), 5u);
  tagsOf(copy, out);
  ASSERT_EQ(out.GetSize(), 2u);
  EXPECT_EQ(out[0], &tags[7]);
  EXPECT_EQ(out[1], &tags[3]);
  // Destroyed by hand because it was built in raw storage.
  copy->~QkSelectionGroup();
  // None of the group operations wrote to the trace.
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(HeaderCodeTest, SelectionTagArrays) {
  auto fromContext = Member<void (*)(TagArray*, const QkContext&)>(name::kTagsFromContext);
  auto copyMake = Member<void (*)(TagArray*, const TagArray&)>(name::kTagsCopy);
  auto overBuffer =
      Member<void (*)(TagArray*, uint32_t, QkSelectionTag**, uint32_t)>(name::kTagsOverBuffer);
  auto end = Member<void (*)(TagArray*)>(name::kTagsEnd);
  auto transpose = Member<void (*)(TagArray*, uint32_t)>(name::kTagsTranspose);
  ASSERT_TRUE(fromContext && copyMake && overBuffer && end && transpose);
  QkSelectionTag tags[6];
  alignas(TagArray) unsigned char storage[sizeof(TagArray)];
  // This storage is reused: built from a context, ended, then built twice over a buffer.
  auto* array = reinterpret_cast<TagArray*>(storage);

  QkContext context;
  // A context-built array starts empty and records the context pointer.
  fromContext(array, context);
  EXPECT_EQ(array->GetContext(), &context);
  EXPECT_EQ(array->GetSize(), 0u);
  for (QkSelectionTag& t : tags) array->Add(&t);
  // Three rows of two read as two rows of three.
  transpose(array, 2);
  const int order[] = {0, 2, 4, 1, 3, 5};
  for (int i = 0; i < 6; ++i) EXPECT_EQ((*array)[i], &tags[order[i]]) << i;
  alignas(TagArray) unsigned char copyStorage[sizeof(TagArray)];
  auto* copy = reinterpret_cast<TagArray*>(copyStorage);
  copyMake(copy, *array);
  ASSERT_EQ(copy->GetSize(), 6u);
  // Position 5 holds tag 5 because the transpose leaves the last element in place.
  EXPECT_EQ((*copy)[5], &tags[5]);
  end(copy);
  // Both arrays are ended through the exported destructor before array's storage is reused.
  end(array);

  // Over a caller's buffer: the buffer is the storage; a size beyond it fails the continuing
  // assertion (1005) and is cut to the buffer.
  QkSelectionTag* buffer[4] = {&tags[0], &tags[1], &tags[2], &tags[3]};
  // Size 3 fits in a buffer of length 4, so no assertion fires.
  overBuffer(array, 4, buffer, 3);
  // The array uses the caller's buffer itself rather than a copy of it.
  EXPECT_EQ(array->GetDataArray(), buffer);
  EXPECT_EQ(array->GetSize(), 3u);
  end(array);
  EXPECT_TRUE(qkos_GetTrace().empty());
  // Size 5 exceeds buffer length 2: one 1005 entry with text QK_ASSERT is logged, and the size is
  // cut to 2.
  overBuffer(array, 2, buffer, 5);
  EXPECT_EQ(array->GetSize(), 2u);
  ASSERT_EQ(qkos_GetTrace().size(), 1u);
  EXPECT_EQ(qkos_GetTrace()[0].code, 1005);
  EXPECT_EQ(qkos_GetTrace()[0].text, "QK_ASSERT");
  end(array);
  EXPECT_EQ(buffer[1], &tags[1]);  // never freed nor changed

  auto pointersEnd = Member<void (*)(QkTA<void*>*)>(name::kPointersEnd);
  ASSERT_NE(pointersEnd, nullptr);
  alignas(QkTA<void*>) unsigned char pointerStorage[sizeof(QkTA<void*>)];
  // ::new selects the global placement form, whatever operator new QkTA may declare.
  auto* pointers = ::new (pointerStorage) QkTA<void*>;
  // Holds one element when the exported QkTA<void*> destructor runs.
  pointers->Add(buffer);
  pointersEnd(pointers);
}

TEST_F(HeaderCodeTest, KernelSettersStoreTheirArgument) {
  auto index1 = Member<void (*)(QkTopology*, uint32_t)>(name::kUserIndex1);
  auto index2 = Member<void (*)(QkTopology*, uint32_t)>(name::kUserIndex2);
  auto longValue = Member<void (*)(QkLongAttribute*, int32_t)>(name::kLongValue);
  auto whichArray = Member<void (*)(QkSAGObject*, uint32_t)>(name::kWhichArray);
  auto tParam = Member<void (*)(QkPointClass*, double)>(name::kTParam);
  auto pointerValue = Member<void (*)(QkPointerAttribute*, void*)>(name::kPointerValue);
  auto smooth = Member<void (*)(QkPolygonOutputCallback*, uint32_t)>(name::kSmooth);
  auto projectors =
      Member<void (*)(QkPolygonToMESHOutput*, QkSArray<QkUVWProjector*>*)>(name::kProjectors);
  ASSERT_TRUE(index1 && index2 && longValue && whichArray && tParam && pointerValue && smooth &&
              projectors);

  // One QkSAGObject also serves the two QkTopology setters, through its QkTopology base.
  QkSAGObject sag;
  // A value with the top bits set shows that the full unsigned 32 bits are stored.
  index1(&sag, 0xfffffff1u);
  index2(&sag, 12);
  whichArray(&sag, 3);
  EXPECT_EQ(sag.GetUserIndex1(), 0xfffffff1u);
  EXPECT_EQ(sag.GetUserIndex2(), 12u);
  EXPECT_EQ(sag.GetWhichArray(), 3u);
  QkLongAttribute number;
  // A negative value shows that the sign survives.
  longValue(&number, -42);
  EXPECT_EQ(number.GetValue(), -42);
  QkPointerAttribute pointer;
  pointerValue(&pointer, &sag);
  EXPECT_EQ(pointer.GetValue(), &sag);
  QkPointClass point;
  // 0.375 is exact in binary, so comparing doubles for equality is exact here.
  tParam(&point, 0.375);
  EXPECT_EQ(point.GetTParam(), 0.375);
  QkPolygonToMESHOutput output;
  // Called on a QkPolygonToMESHOutput through its QkPolygonOutputCallback base.
  smooth(&output, 1);
  EXPECT_EQ(output.GetSmooth(), 1u);
  QkSArray<QkUVWProjector*> list;
  projectors(&output, &list);
  // Only the pointer is stored: the getter returns the list's own address.
  EXPECT_EQ(output.GetUVWProjectors(), &list);
}

}  // namespace
