// Attribute chains and the seventeen attribute kinds.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaTestSupport.h"
#include "ZvSatIdentifier.h"

namespace {

using zvgexatest::CountInTrace;
using zvgexatest::GexaTest;
using zvgexatest::Named;
using zvgexatest::Std;
using zvgexatest::Str;
using zvgexatest::Types;

// An attribute that counts the live instances of its class.
class CountedAttribute : public ZvGexaAttribute {
 public:
  // Every constructor increments s_alive and the destructor decrements it, so tests can count how
  // many chain elements are still alive. The type defaults to 99, and other values create distinct
  // kinds.
  explicit CountedAttribute(uint32_t type = 99) : m_type(type) { ++s_alive; }
  CountedAttribute(const CountedAttribute& other) : ZvGexaAttribute(other), m_type(other.m_type) {
    ++s_alive;
  }
  ~CountedAttribute() override { --s_alive; }
  uint32_t GetType() const override { return m_type; }
  // This copies this element alone as a new counted instance.
  ZvResultCode MakeCopySingle(ZvGexaAttribute*& copy) const override {
    CountedAttribute* made = new CountedAttribute(*this);
    if (!made) return ZV_OUT_OF_MEMORY;
    copy = made;
    return ZV_OK;
  }
  static int s_alive;

 private:
  uint32_t m_type;
};
// The counter is shared by all tests, so each test must bring it back to 0.
int CountedAttribute::s_alive = 0;

class ZvGexaAttributeTest : public GexaTest {};

TEST_F(ZvGexaAttributeTest, EveryKindAnswersItsTypeCode) {
  const double orientation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double position[3] = {0, 0, 0};
  // Each kind must answer its own code from 1 to 17 and start unlinked.
  const std::vector<std::pair<std::function<ZvGexaAttribute*()>, uint32_t>> kinds = {
      {[] { return new ZvGexaColor; }, 1},
      {[] { return new ZvGexaNameProperty; }, 2},
      {[] { return new ZvGexaCommentProperty; }, 3},
      {[&] { return new ZvGexaTransformProperty(orientation, position); }, 4},
      {[] { return new ZvGexaLevel; }, 5},
      {[] { return new ZvGexaDoublesProperty; }, 6},
      {[] { return new ZvGexaLabel; }, 7},
      {[] { return new ZvGexaLineWeight; }, 8},
      {[] { return new ZvGexaLineFont; }, 9},
      {[] { return new ZvGexaBlankedProperty; }, 10},
      {[] { return new ZvGexaIdProperty; }, 11},
      {[] { return new ZvGexaPlaneDisplaySize; }, 12},
      {[] { return new ZvGexaExplodedProperty; }, 13},
      {[] { return new ZvGexaAnnotationProperty; }, 14},
      {[] { return new ZvGexaFaceNumberProperty; }, 15},
      {[] { return new ZvGexaInternalSurfaceNumberProperty; }, 16},
      {[] { return new ZvGexaNorlaIntegerProperties; }, 17},
  };
  for (const auto& kind : kinds) {
    std::unique_ptr<ZvGexaAttribute> a(kind.first());
    EXPECT_EQ(a->GetType(), kind.second);
    EXPECT_EQ(a->GetNextAttribute(), nullptr);
  }
}

TEST_F(ZvGexaAttributeTest, DefaultsOfTheValueKinds) {
  // The value kinds default to zeros, and an id property built without an identifier returns null.
  ZvGexaColor colour;
  EXPECT_EQ(colour.GetRed(), 0.0);
  EXPECT_EQ(colour.GetGreen(), 0.0);
  EXPECT_EQ(colour.GetBlue(), 0.0);
  ZvGexaNorlaIntegerProperties norla;
  EXPECT_EQ(norla.GetMaterialId(), 0);
  EXPECT_EQ(norla.GetMaterialOverriden(), 0);
  EXPECT_EQ(norla.GetCategoryId(), 0);
  EXPECT_EQ(norla.GetSubcategoryId(), 0);
  EXPECT_EQ(norla.GetElementId(), 0);
  EXPECT_EQ(ZvGexaIdProperty().GetId(), nullptr);
}

TEST_F(ZvGexaAttributeTest, DestroyingTheFirstAttributeDestroysTheChainUnlessUnlinked) {
  CountedAttribute* first = new CountedAttribute;
  first->AddAttribute(new CountedAttribute(98));
  first->AddAttribute(new CountedAttribute(97));
  EXPECT_EQ(CountedAttribute::s_alive, 3);
  // Deleting the head of the three-element chain brings the count from 3 to 0.
  delete first;
  EXPECT_EQ(CountedAttribute::s_alive, 0);

  first = new CountedAttribute;
  ZvGexaAttribute* second = new CountedAttribute(98);
  first->AddAttribute(second);
  // Unlink detaches the head from the rest of the chain. Deleting the head then frees only itself,
  // and the second element is freed separately.
  first->Unlink();
  delete first;
  EXPECT_EQ(CountedAttribute::s_alive, 1);
  delete second;
  EXPECT_EQ(CountedAttribute::s_alive, 0);
}

TEST_F(ZvGexaAttributeTest, LongChainsAreCopiedAndDestroyedWithoutRecursion) {
  // Deep enough that one stack frame per element would overflow the stack.
  const int length = 1000000;
  CountedAttribute* first = new CountedAttribute;
  ZvGexaAttribute* last = first;
  for (int i = 1; i < length; ++i) {
    // Types alternate between 98 and 99 along the chain of a million elements.
    ZvGexaAttribute* a = new CountedAttribute(i % 2 ? 98 : 99);
    // Linked at the known end: AddAttribute on the first would walk the chain every time.
    last->AddAttribute(a);
    last = a;
  }
  qkos_ClearTrace();
  ZvGexaAttribute* copy = nullptr;
  // The copy doubles the live count, and deleting both heads must bring it back to zero.
  ASSERT_EQ(first->MakeCopyChain(copy), ZV_OK);
  EXPECT_EQ(CountedAttribute::s_alive, 2 * length);
  delete copy;
  delete first;
  EXPECT_EQ(CountedAttribute::s_alive, 0);
}

TEST_F(ZvGexaAttributeTest, AddingAKindAlreadyPresentReportsOncePerClashAndAppends) {
  std::unique_ptr<ZvGexaAttribute> chain(new ZvGexaColor(1, 2, 3));
  chain->AddAttribute(Named("a"));
  chain->AddAttribute(Named("b"));
  // Adding "b" already clashed with "a", so the trace is cleared beforehand. That way it counts
  // only the clashes from adding "c", one for each of the two names present.
  qkos_ClearTrace();
  chain->AddAttribute(Named("c"));
  EXPECT_EQ(CountInTrace(2339), 2);
  // The clashing name is still appended, giving three names after the colour.
  EXPECT_EQ(Types(chain.get()), (std::vector<uint32_t>{1, 2, 2, 2}));
}

TEST_F(ZvGexaAttributeTest, RemoveAttributeUnlinksOneElementOrNothing) {
  std::unique_ptr<ZvGexaAttribute> chain(new ZvGexaColor);
  ZvGexaAttribute* name = Named("n");
  ZvGexaAttribute* level = new ZvGexaLevel;
  chain->AddAttribute(name);
  chain->AddAttribute(level);

  ZvGexaLineFont stranger;
  // An attribute that is not in the chain leaves the chain unchanged.
  chain->RemoveAttribute(&stranger);
  EXPECT_EQ(Types(chain.get()), (std::vector<uint32_t>{1, 2, 5}));

  // After removing the middle element, level follows colour. The removed name comes back unlinked
  // and is the caller's to delete.
  chain->RemoveAttribute(name);
  EXPECT_EQ(Types(chain.get()), (std::vector<uint32_t>{1, 5}));
  EXPECT_EQ(name->GetNextAttribute(), nullptr);
  delete name;
}

TEST_F(ZvGexaAttributeTest, MakeCopyChainCopiesEveryElementInOrder) {
  std::unique_ptr<ZvGexaAttribute> single(new ZvGexaColor(10, 20, 30));
  ZvGexaAttribute* copy = nullptr;
  ASSERT_EQ(single->MakeCopyChain(copy), ZV_OK);
  std::unique_ptr<ZvGexaAttribute> owned(copy);
  // The copy is a new object, unlinked, with the same colour values.
  EXPECT_NE(copy, single.get());
  EXPECT_EQ(copy->GetNextAttribute(), nullptr);
  EXPECT_EQ(static_cast<ZvGexaColor*>(copy)->GetGreen(), 20.0);

  std::unique_ptr<ZvGexaAttribute> chain(new ZvGexaColor(1, 2, 3));
  chain->AddAttribute(Named("part"));
  ZvGexaLevel* level = new ZvGexaLevel;
  ASSERT_EQ(level->SetLevel(4), ZV_OK);
  ASSERT_EQ(level->AddLevel(9), ZV_OK);
  chain->AddAttribute(level);
  // The level's two values, 4 and 9, must both survive the chain copy.
  ASSERT_EQ(chain->MakeCopyChain(copy), ZV_OK);
  owned.reset(copy);
  EXPECT_EQ(Types(copy), (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_EQ(static_cast<ZvGexaColor*>(copy)->GetBlue(), 3.0);
  const ZvGexaAttribute* second = copy->GetNextAttribute();
  EXPECT_EQ(Std(static_cast<const ZvGexaNameProperty*>(second)->GetName()), "part");
  const ZvGexaLevel* third = static_cast<const ZvGexaLevel*>(second->GetNextAttribute());
  ASSERT_EQ(third->GetLevels().size(), 2u);
  EXPECT_EQ(third->GetLevels()[1], 9u);
}

TEST_F(ZvGexaAttributeTest, CopiesOfEveryKindCarryTheirData) {
  const double orientation[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
  const double position[3] = {4, 5, 6};
  ZvGexaTransformProperty transform(orientation, position);
  ZvGexaAttribute* copy = nullptr;
  ASSERT_EQ(transform.MakeCopySingle(copy), ZV_OK);
  std::unique_ptr<ZvGexaAttribute> owned(copy);
  auto* t = static_cast<ZvGexaTransformProperty*>(copy);
  EXPECT_EQ(t->GetOrientation(1, 0), -1.0);
  EXPECT_EQ(t->GetPosition(2), 6.0);

  ZvGexaLabel label;
  // A negative subscript must be copied as given.
  ASSERT_EQ(label.SetLabel(Str("L"), -7), ZV_OK);
  ASSERT_EQ(label.MakeCopySingle(copy), ZV_OK);
  owned.reset(copy);
  EXPECT_EQ(Std(static_cast<ZvGexaLabel*>(copy)->GetLabel()), "L");
  EXPECT_EQ(static_cast<ZvGexaLabel*>(copy)->GetSubscript(), -7);

  ZvGexaDoublesProperty doubles;
  ZvStdVector<double> values;
  values.push_back(0.5);
  values.push_back(-2);
  ASSERT_EQ(values.IsOkay(), ZV_OK);
  // The form 6001 lies inside the accepted range.
  ASSERT_EQ(doubles.SetDoubles(6001, values), ZV_OK);
  ASSERT_EQ(doubles.MakeCopySingle(copy), ZV_OK);
  owned.reset(copy);
  auto* d = static_cast<ZvGexaDoublesProperty*>(copy);
  EXPECT_EQ(d->GetForm(), 6001u);
  ASSERT_EQ(d->GetDoubles().size(), 2u);
  EXPECT_EQ(d->GetDoubles()[1], -2.0);

  ZvGexaNorlaIntegerProperties norla;
  norla.SetMaterialId(1);
  norla.SetMaterialOverriden(2);
  norla.SetCategoryId(3);
  norla.SetSubcategoryId(4);
  norla.SetElementId(5);
  ASSERT_EQ(norla.MakeCopySingle(copy), ZV_OK);
  owned.reset(copy);
  auto* n = static_cast<ZvGexaNorlaIntegerProperties*>(copy);
  // The expression 2·10 + 5 = 25 checks the overridden flag and the element id together.
  EXPECT_EQ(n->GetMaterialOverriden() * 10 + n->GetElementId(), 25);

  // The copy gets its own identifier object, at a different address, with the same number 42.
  ZvGexaIdProperty id(new ZvSatIdentifier(42));
  ASSERT_EQ(id.MakeCopySingle(copy), ZV_OK);
  owned.reset(copy);
  const ZvAbstractIdentifier* copiedId = static_cast<ZvGexaIdProperty*>(copy)->GetId();
  ASSERT_NE(copiedId, nullptr);
  EXPECT_NE(copiedId, id.GetId());
  EXPECT_EQ(static_cast<const ZvIdentifierNumbers*>(copiedId)->GetDE(), 42u);
}

TEST_F(ZvGexaAttributeTest, TransformFromAMatrixTakesRowsAndTheLastColumn) {
  ZvGexaStack stack;
  // The position is the last column of the first three rows, (1,2,3), and the orientation is the
  // upper-left 3×3. The bottom row (7,8,9) is not used.
  const double rows[4][4] = {{0, -1, 0, 1}, {1, 0, 0, 2}, {0, 0, 1, 3}, {7, 8, 9, 1}};
  ZvGexaTransformProperty transform(zvgexatest::Matrix(stack(), rows));
  EXPECT_EQ(transform.GetPosition(0), 1.0);
  EXPECT_EQ(transform.GetPosition(1), 2.0);
  EXPECT_EQ(transform.GetPosition(2), 3.0);
  EXPECT_EQ(transform.GetOrientation(0, 1), -1.0);
  EXPECT_EQ(transform.GetOrientation(1, 0), 1.0);
  EXPECT_EQ(transform.GetOrientation(2, 2), 1.0);
}

TEST_F(ZvGexaAttributeTest, DoublesFormMustLieBetween5000And9999) {
  ZvStdVector<double> values;
  values.push_back(1.0);
  ASSERT_EQ(values.IsOkay(), ZV_OK);
  struct Case {
    unsigned form;
    ZvResultCode code;
  };
  // The boundary values are tested: 4999 and 10000 are refused, 5000 and 9999 are accepted. A
  // refusal leaves the form at 0 with no values.
  for (const Case& c : {Case{4999, 1001}, Case{5000, 1000}, Case{9999, 1000}, Case{10000, 1001}}) {
    ZvGexaDoublesProperty doubles;
    EXPECT_EQ(doubles.SetDoubles(c.form, values), c.code) << c.form;
    EXPECT_EQ(doubles.GetForm(), c.code == ZV_OK ? c.form : 0u);
    EXPECT_EQ(doubles.GetDoubles().size(), c.code == ZV_OK ? 1u : 0u);
  }
}

TEST_F(ZvGexaAttributeTest, LevelSettersReplaceOrAppend) {
  ZvGexaLevel level;
  ZvStdVector<int32_t> signedLevels;
  // SetLevels keeps −3 as its unsigned bit pattern. SetLevel then replaces the whole list with one
  // value, and AddLevel appends to it.
  for (int32_t v : {1, 2, -3}) signedLevels.push_back(v);
  ASSERT_EQ(signedLevels.IsOkay(), ZV_OK);
  ASSERT_EQ(level.SetLevels(signedLevels), ZV_OK);
  ASSERT_EQ(level.GetLevels().size(), 3u);
  EXPECT_EQ(level.GetLevels()[2], static_cast<unsigned>(-3));
  ASSERT_EQ(level.SetLevel(7), ZV_OK);
  ASSERT_EQ(level.GetLevels().size(), 1u);
  EXPECT_EQ(level.GetLevels()[0], 7u);
  ASSERT_EQ(level.AddLevel(4), ZV_OK);
  ASSERT_EQ(level.GetLevels().size(), 2u);
  EXPECT_EQ(level.GetLevels()[1], 4u);
}

TEST_F(ZvGexaAttributeTest, StringSettersRefuseAStringInItsErrorState) {
  // A string built from a null pointer is in its error state. Setters refuse it with out-of-memory
  // and keep their previous value ("kept", subscript 3).
  ZvStdString broken(static_cast<const char*>(nullptr));
  ZvGexaNameProperty name;
  ASSERT_EQ(name.SetName(Str("kept")), ZV_OK);
  EXPECT_EQ(name.SetName(broken), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(Std(name.GetName()), "kept");
  ZvGexaLabel label;
  ASSERT_EQ(label.SetLabel(Str("x"), 3), ZV_OK);
  EXPECT_EQ(label.SetLabel(broken, 9), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(label.GetSubscript(), 3);
  ZvGexaCommentProperty comment;
  EXPECT_EQ(comment.SetComment(broken), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvGexaAttributeTest, IdPropertiesOwnTheirIdentifierAndRecordOwners) {
  ZvGexaIdProperty child(new ZvSatIdentifier(5));
  ZvGexaIdProperty owner(new ZvSatIdentifier(2));
  // SetAsOwner records the owner's number 2 in the child identifier's owning list. SetId then
  // replaces the identifier.
  ASSERT_EQ(child.SetAsOwner(&owner), ZV_OK);
  const auto* numbers = static_cast<const ZvIdentifierNumbers*>(child.GetId());
  ASSERT_EQ(numbers->GetOwningDEs().size(), 1u);
  EXPECT_EQ(numbers->GetOwningDEs()[0], 2u);
  child.SetId(new ZvSatIdentifier(6));
  EXPECT_EQ(static_cast<const ZvIdentifierNumbers*>(child.GetId())->GetDE(), 6u);

  ZvGexaIdProperty empty;
  ZvGexaAttribute* copy = nullptr;
  // With no identifier, both copying and SetAsOwner fail, and copy stays null.
  EXPECT_EQ(empty.MakeCopySingle(copy), ZV_FAIL);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(empty.SetAsOwner(&owner), ZV_FAIL);
}

// Every allocation a copy makes is failed in turn: the copy ends with 1002 and nothing leaks.
TEST_F(ZvGexaAttributeTest, CopiesFailCleanlyWhenAnyAllocationFails) {
  std::unique_ptr<ZvGexaAttribute> chain(new ZvGexaColor(1, 2, 3));
  chain->AddAttribute(Named("a name"));
  ZvGexaLevel* level = new ZvGexaLevel;
  ASSERT_EQ(level->SetLevel(3), ZV_OK);
  chain->AddAttribute(level);
  chain->AddAttribute(new ZvGexaIdProperty(new ZvSatIdentifier(8)));
  qkos_ClearTrace();

  const std::vector<std::function<void(uint32_t)>> injectors = {
      ZvGexaFailAttributeAllocationAfter, ZvFailAllocationAfter, qkos_FailAllocationAfter};
  // Each injector is swept in turn, failing allocation 1, 2 and so on until the chain copy
  // succeeds, with fewer than 100 tries allowed per injector.
  for (size_t which = 0; which < injectors.size(); ++which) {
    for (uint32_t n = 1;; ++n) {
      injectors[which](n);
      ZvGexaAttribute* copy = nullptr;
      ZvResultCode rc = chain->MakeCopyChain(copy);
      zvgexatest::StopInjecting();
      // owned takes any partial copy, so a failed round frees what it built.
      std::unique_ptr<ZvGexaAttribute> owned(copy);
      if (rc == ZV_OK) {
        EXPECT_EQ(Types(copy), (std::vector<uint32_t>{1, 2, 5, 11}));
        break;
      }
      EXPECT_EQ(rc, ZV_OUT_OF_MEMORY) << which << " " << n;
      // A failure after the first element leaves that element's copy alone.
      if (copy) {
        EXPECT_EQ(copy->GetNextAttribute(), nullptr);
      }
      ASSERT_LT(n, 100u);
    }
  }
}

using ZvGexaAttributeDeathTest = ZvGexaAttributeTest;

TEST_F(ZvGexaAttributeDeathTest, TransformsNeedA4x4Matrix) {
  ZvGexaStack stack;
  rmatrix* small = nullptr;
  ASSERT_EQ(MakeRawTransform(stack(), small), ZV_OK);
  // The matrix is resized to 2×3. Building a transform property from it triggers the assertion
  // message matched below and exits with code 1, which EXPECT_EXIT observes from a child process.
  ASSERT_EQ(M_getrma(small, 2, 3, 0, 0, stack()), 0);
  EXPECT_EXIT(ZvGexaTransformProperty{small}, ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("^Assertation failure in [^\n]*ZvGexaAttribute\\.cpp, line [0-9]+\n$"));
}

}  // namespace
