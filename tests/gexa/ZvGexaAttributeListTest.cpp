// Attribute list operations: lookups, identifiers, merging, arrays and temporary attributes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAttributeList.h"
#include "ZvGexaTestSupport.h"
#include "ZvSatIdentifier.h"

namespace {

using zvgexatest::BareObject;
using zvgexatest::GexaTest;
using zvgexatest::Named;
using zvgexatest::Std;
using zvgexatest::Str;
using zvgexatest::Types;

// The setter's result is only recorded by EXPECT, and the attribute is returned either way.
ZvGexaAttribute* Leveled(unsigned level) {
  ZvGexaLevel* a = new ZvGexaLevel;
  EXPECT_EQ(a->SetLevel(level), ZV_OK);
  return a;
}

ZvGexaAttribute* Commented(const char* text) {
  ZvGexaCommentProperty* a = new ZvGexaCommentProperty;
  EXPECT_EQ(a->SetComment(Str(text)), ZV_OK);
  return a;
}

ZvGexaAttribute* Identified(uint32_t number) {
  return new ZvGexaIdProperty(new ZvSatIdentifier(number));
}

// A chain made of the given attributes in order (null for none).
ZvGexaAttribute* Chain(std::vector<ZvGexaAttribute*> attributes) {
  // The first element becomes the head, and each later element is appended to it. An empty list
  // gives null, and deleting the head deletes the whole chain.
  ZvGexaAttribute* first = nullptr;
  for (ZvGexaAttribute* a : attributes) {
    if (!first)
      first = a;
    else
      first->AddAttribute(a);
  }
  return first;
}

// A short description of a chain: the kinds and their distinguishing data.
std::string Describe(const ZvGexaAttribute* chain) {
  // Elements are joined with ", ". Colour shows its red part as an integer, and level shows only
  // its first value. An id shows the identifier's name, which for number identifiers looks like "9
  // (7)" once an owner is recorded.
  std::string out;
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) {
    if (!out.empty()) out += ", ";
    switch (a->GetType()) {
      case kZvGexaAttrColor:
        out += "colour " + std::to_string(static_cast<int>(
                               static_cast<const ZvGexaColor*>(a)->GetRed()));
        break;
      case kZvGexaAttrName:
        out += "name " + Std(static_cast<const ZvGexaNameProperty*>(a)->GetName());
        break;
      case kZvGexaAttrComment:
        out += "comment " + Std(static_cast<const ZvGexaCommentProperty*>(a)->GetComment());
        break;
      case kZvGexaAttrLevel:
        out += "level " + std::to_string(static_cast<const ZvGexaLevel*>(a)->GetLevels()[0]);
        break;
      case kZvGexaAttrId:
        out += "id " + Std(static_cast<const ZvGexaIdProperty*>(a)->GetId()->GetName());
        break;
      default:
        out += "kind " + std::to_string(a->GetType());
    }
  }
  return out;
}

class ZvGexaAttributeListTest : public GexaTest {};

// The chain holds two colours, and FindColor returns the first one, red 1. Search on a chain
// without that kind, or on null, gives null.
TEST_F(ZvGexaAttributeListTest, FindReturnsTheFirstOfItsKind) {
  std::unique_ptr<ZvGexaAttribute> chain(
      Chain({Named("a"), new ZvGexaColor(1, 0, 0), new ZvGexaColor(2, 0, 0), Identified(3)}));
  EXPECT_EQ(FindColor(chain.get())->GetRed(), 1.0);
  EXPECT_EQ(Std(FindNameProperty(chain.get())->GetName()), "a");
  EXPECT_NE(FindIdProperty(chain.get()), nullptr);
  std::unique_ptr<ZvGexaAttribute> plain(Chain({Named("b")}));
  EXPECT_EQ(FindColor(plain.get()), nullptr);
  // The cast selects the const overload of FindColor.
  EXPECT_EQ(FindColor(static_cast<const ZvGexaAttribute*>(nullptr)), nullptr);
}

TEST_F(ZvGexaAttributeListTest, MergeTakesOnePerKindInCodeOrder) {
  struct Case {
    std::vector<ZvGexaAttribute*> first;
    std::vector<ZvGexaAttribute*> second;
    bool preferFirst;
    const char* merged;
  };
  // The merge takes one attribute per kind, ordered by type code regardless of input order.
  // preferFirst picks whose colour wins, 10 or 20, but names from both lists are joined either
  // way. A kind found in only one list is taken from it. Two colours in one list give its last
  // one, 2, and two ids give the second list's 9 with 7 in parentheses.
  std::vector<Case> cases = {
      {{new ZvGexaColor(10, 0, 0), Named("N1")},
       {Named("N2"), new ZvGexaColor(20, 0, 0), Leveled(3)},
       true,
       "colour 10, name N1: N2, level 3"},
      {{new ZvGexaColor(10, 0, 0), Named("N1")},
       {Named("N2"), new ZvGexaColor(20, 0, 0), Leveled(3)},
       false,
       "colour 20, name N1: N2, level 3"},
      {{new ZvGexaColor(1, 0, 0), new ZvGexaColor(2, 0, 0)}, {}, true, "colour 2"},
      {{}, {}, true, ""},
      {{Leveled(1), new ZvGexaColor(5, 0, 0)}, {Commented("c")}, false,
       "colour 5, comment c, level 1"},
      {{Identified(7)}, {Identified(9)}, true, "id 9 (7)"},
  };
  for (Case& c : cases) {
    std::unique_ptr<ZvGexaAttribute> first(Chain(c.first));
    std::unique_ptr<ZvGexaAttribute> second(Chain(c.second));
    // The output starts as a bogus non-null pointer, so every case, the empty one included, passes
    // only if the merge overwrites it.
    ZvGexaAttribute* merged = reinterpret_cast<ZvGexaAttribute*>(1);
    ASSERT_EQ(MergeAttributeLists(first.get(), second.get(), c.preferFirst, merged), ZV_OK);
    std::unique_ptr<ZvGexaAttribute> owned(merged);
    EXPECT_EQ(Describe(merged), c.merged);
    // The inputs stay as they were.
    EXPECT_EQ(Types(first.get()).size(), c.first.size());
  }
}

TEST_F(ZvGexaAttributeListTest, AFailingMergeLeavesWhatWasMergedSoFar) {
  std::unique_ptr<ZvGexaAttribute> first(Chain({new ZvGexaColor(1, 0, 0), Named("a")}));
  std::unique_ptr<ZvGexaAttribute> second(Chain({Leveled(4), Named("b"), Identified(2)}));
  bool sawPartial = false;
  // The n-th heap allocation fails on each round until the merge succeeds. At least one failed
  // round must hand back a non-null partial chain, which owned frees.
  for (uint32_t n = 1;; ++n) {
    ZvGexaAttribute* merged = nullptr;
    ZvFailAllocationAfter(n);
    ZvResultCode rc = MergeAttributeLists(first.get(), second.get(), true, merged);
    zvgexatest::StopInjecting();
    std::unique_ptr<ZvGexaAttribute> owned(merged);
    if (rc == ZV_OK) {
      EXPECT_EQ(Describe(merged), "colour 1, name a: b, level 4, id 2");
      break;
    }
    EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
    sawPartial = sawPartial || merged != nullptr;
    ASSERT_LT(n, 200u);
  }
  EXPECT_TRUE(sawPartial);
}

TEST_F(ZvGexaAttributeListTest, AddSameTypeIdDerivesAnIdentifierOnce) {
  BareObject source;
  BareObject target;
  // The source has no id yet, so the call fails and the target stays empty.
  EXPECT_EQ(AddSameTypeId(5u, &source, &target), ZV_FAIL);
  EXPECT_EQ(target.GetFirstAttribute(), nullptr);

  source.AddAttribute(Identified(1));
  // The target gets an identifier of the source's type numbered 5. Asking again with 6 leaves it
  // at 5, because the id is added only once.
  ASSERT_EQ(AddSameTypeId(5u, &source, &target), ZV_OK);
  EXPECT_EQ(Describe(target.GetFirstAttribute()), "id 5");
  ASSERT_EQ(AddSameTypeId(6u, &source, &target), ZV_OK);
  EXPECT_EQ(Describe(target.GetFirstAttribute()), "id 5");

  // Number identifiers cannot be made from a name.
  BareObject named;
  EXPECT_EQ(AddSameTypeId(Str("part"), &source, &named), ZV_FAIL);
  ZvGexaAttribute* made = nullptr;
  // On failure, MakeSameTypeId leaves its output null.
  EXPECT_EQ(MakeSameTypeId(Str("part"), &source, made), ZV_FAIL);
  EXPECT_EQ(made, nullptr);
}

TEST_F(ZvGexaAttributeListTest, AddIdRecordsASecondIdentifierAsOwner) {
  BareObject object;
  // The second identifier is recorded as the owner of the first, shown as "(8)", and no second id
  // attribute is added.
  ASSERT_EQ(AddId(new ZvSatIdentifier(4), &object), ZV_OK);
  ASSERT_EQ(CopyAndAddId(ZvSatIdentifier(8), &object), ZV_OK);
  EXPECT_EQ(Describe(object.GetFirstAttribute()), "id 4 (8)");
  EXPECT_EQ(Types(object.GetFirstAttribute()).size(), 1u);
}

TEST_F(ZvGexaAttributeListTest, AttributeListToArrayMovesEveryAttribute) {
  ZvGexaAttribute* chain = Chain({new ZvGexaColor, Named("n"), Leveled(1)});
  // The pointers are taken before the move, to show that the array holds the same objects rather
  // than copies.
  ZvGexaAttribute* expected[] = {chain, chain->GetNextAttribute(),
                                 chain->GetNextAttribute()->GetNextAttribute()};
  ZvStdVector<ZvGexaAttribute*> array;
  ASSERT_EQ(AttributeListToArray(chain, array), ZV_OK);
  ASSERT_EQ(array.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(array[i], expected[i]);
    // Each element comes out unlinked, so each one is deleted on its own.
    EXPECT_EQ(array[i]->GetNextAttribute(), nullptr);
    delete array[i];
  }
}

TEST_F(ZvGexaAttributeListTest, AttributeListToArrayMovesNothingWhenItCannotReserve) {
  std::unique_ptr<ZvGexaAttribute> chain(Chain({new ZvGexaColor, Named("n"), Leveled(1)}));
  ZvStdVector<ZvGexaAttribute*> array;
  // Failing the first heap allocation makes the reserve fail, and the chain keeps all of its types
  // 1, 2 and 5.
  ZvFailAllocationAfter(1);
  EXPECT_EQ(AttributeListToArray(chain.get(), array), ZV_OUT_OF_MEMORY);
  zvgexatest::StopInjecting();
  EXPECT_EQ(Types(chain.get()), (std::vector<uint32_t>{1, 2, 5}));
}

TEST_F(ZvGexaAttributeListTest, TemporaryAttributesRestoreTheChain) {
  struct Case {
    std::vector<ZvGexaAttribute*> before;
    std::vector<uint32_t> during;
  };
  // The temporary name, colour and id are appended after whatever the object already has, even
  // when a name is already there. In the third case that gives 2, 5, 2, 1, 11.
  std::vector<Case> cases = {
      {{Leveled(2)}, {5, 2, 1, 11}},
      {{}, {2, 1, 11}},
      {{Named("x"), Leveled(2)}, {2, 5, 2, 1, 11}},
  };
  for (Case& c : cases) {
    BareObject object;
    if (ZvGexaAttribute* chain = Chain(c.before)) object.AddAttribute(chain);
    const std::vector<uint32_t> before = Types(object.GetFirstAttribute());
    {
      // When the object's scope ends, the chain returns to exactly its earlier types.
      ZvGexaTemporaryAttributes temporary(&object);
      ASSERT_EQ(temporary.AddAttribute(Named("temp")), ZV_OK);
      ASSERT_EQ(temporary.AddAttribute(new ZvGexaColor), ZV_OK);
      ASSERT_EQ(temporary.AddIdAttribute(ZvSatIdentifier(3)), ZV_OK);
      EXPECT_EQ(Types(object.GetFirstAttribute()), c.during);
    }
    EXPECT_EQ(Types(object.GetFirstAttribute()), before);
  }
}

TEST_F(ZvGexaAttributeListTest, TemporaryAttributesThatCannotBeRecordedAreNotAttached) {
  BareObject object;
  object.AddAttribute(Leveled(2));
  {
    ZvGexaTemporaryAttributes temporary(&object);
    ZvGexaAttribute* name = Named("lost");
    // The heap failure stops the name from being recorded, and it is not attached: the chain still
    // holds only level 5.
    ZvFailAllocationAfter(1);
    EXPECT_EQ(temporary.AddAttribute(name), ZV_OUT_OF_MEMORY);
    zvgexatest::StopInjecting();
    EXPECT_EQ(Types(object.GetFirstAttribute()), (std::vector<uint32_t>{5}));
    // A failing attribute allocation makes AddIdAttribute fail too, and it also leaves nothing
    // attached.
    ZvGexaFailAttributeAllocationAfter(1);
    EXPECT_EQ(temporary.AddIdAttribute(ZvSatIdentifier(3)), ZV_OUT_OF_MEMORY);
    zvgexatest::StopInjecting();
  }
  EXPECT_EQ(Types(object.GetFirstAttribute()), (std::vector<uint32_t>{5}));
}

}  // namespace
