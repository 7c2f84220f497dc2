// The Gexa object base: the attribute chain an object owns, and the fatal paths.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <memory>
#include <vector>

#include "ZvGexaObject.h"
#include "ZvGexaTestSupport.h"

namespace {

using zvgexatest::BareObject;
using zvgexatest::CountInTrace;
using zvgexatest::GexaTest;
using zvgexatest::Named;
using zvgexatest::Str;
using zvgexatest::Types;

// An object carrying colour, name, level.
std::unique_ptr<BareObject> Carrier() {
  // The chain order is colour, name, level, which Types reports as {1, 2, 5}.
  std::unique_ptr<BareObject> object(new BareObject);
  object->AddAttribute(new ZvGexaColor(1, 2, 3));
  object->AddAttribute(Named("n"));
  object->AddAttribute(new ZvGexaLevel);
  return object;
}

class ZvGexaObjectTest : public GexaTest {};

TEST_F(ZvGexaObjectTest, ReleaseResetAndMimicReplaceTheChain) {
  std::unique_ptr<BareObject> object = Carrier();
  // Release hands the whole chain to the caller and leaves the object empty, so a second release
  // returns null.
  ZvGexaAttribute* released = object->ReleaseAttributes();
  EXPECT_EQ(Types(released), (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_EQ(object->ReleaseAttributes(), nullptr);
  object->ResetAttributes(released);
  EXPECT_EQ(object->GetFirstAttribute(), released);
  object->ResetAttributes(nullptr);
  EXPECT_EQ(object->GetFirstAttribute(), nullptr);

  object = Carrier();
  // Mimicking a null chain clears the object's own chain.
  EXPECT_EQ(object->MimicAttributes(static_cast<const ZvGexaAttribute*>(nullptr)), ZV_OK);
  EXPECT_EQ(object->GetFirstAttribute(), nullptr);

  object = Carrier();
  // Adding a mimicked null chain leaves the existing chain as it was.
  EXPECT_EQ(object->AddMimickedAttributes(static_cast<const ZvGexaAttribute*>(nullptr)), ZV_OK);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5}));

  std::unique_ptr<BareObject> other = Carrier();
  // Copies of the other chain are appended after the object's own chain, doubling {1, 2, 5}.
  ASSERT_EQ(object->AddMimickedAttributes(other.get()), ZV_OK);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5, 1, 2, 5}));
  ASSERT_EQ(object->MimicAttributes(other.get()), ZV_OK);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5}));
  // The mimicked chain is made of new nodes, not shared with the source.
  EXPECT_NE(object->GetFirstAttribute(), other->GetFirstAttribute());
  // Mimicking its own chain leaves an equal chain.
  ASSERT_EQ(object->MimicAttributes(object.get()), ZV_OK);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5}));
}

TEST_F(ZvGexaObjectTest, RemoveAttributeOfTheHeadMakesItsSuccessorTheHead) {
  std::unique_ptr<BareObject> object = Carrier();
  ZvGexaAttribute* head = object->GetFirstAttribute();
  ZvGexaAttribute* second = head->GetNextAttribute();
  // Unlinking the head promotes its successor and clears the removed node's next pointer, so the
  // caller can delete it on its own.
  object->RemoveAttribute(head);
  EXPECT_EQ(object->GetFirstAttribute(), second);
  EXPECT_EQ(head->GetNextAttribute(), nullptr);
  delete head;

  ZvGexaColor stranger;
  // An attribute not in the chain is ignored, and the chain keeps {2, 5}.
  object->RemoveAttribute(&stranger);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{2, 5}));
}

TEST_F(ZvGexaObjectTest, ASecondColourIsAppendedAndReported) {
  std::unique_ptr<BareObject> object = Carrier();
  // The trace is cleared first so that CountInTrace counts only the report for this second colour.
  qkos_ClearTrace();
  object->AddAttribute(new ZvGexaColor(9, 9, 9));
  EXPECT_EQ(CountInTrace(2339), 1);
  EXPECT_EQ(Types(object->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5, 1}));
}

TEST_F(ZvGexaObjectTest, ACopyOwnsACopyOfTheChain) {
  std::unique_ptr<BareObject> object = Carrier();
  const ZvGexaAttribute* before = object->GetFirstAttribute();
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(object->MakeCopy(copy), ZV_OK);
  EXPECT_EQ(Types(copy->GetFirstAttribute()), (std::vector<uint32_t>{1, 2, 5}));
  EXPECT_NE(copy->GetFirstAttribute(), before);
  // Transform(nullptr) is accepted on the copy.
  ASSERT_EQ(copy->Transform(nullptr), ZV_OK);
  delete copy;
  // Deleting the copy leaves the source's chain in place and whole.
  EXPECT_EQ(object->GetFirstAttribute(), before);
  EXPECT_EQ(Types(before), (std::vector<uint32_t>{1, 2, 5}));
}

TEST_F(ZvGexaObjectTest, AFailedMimicLeavesTheChainAsItWas) {
  std::unique_ptr<BareObject> object = Carrier();
  const ZvGexaAttribute* before = object->GetFirstAttribute();
  std::unique_ptr<BareObject> other = Carrier();
  // Failing the attribute allocation at each of the first three copies checks that both methods
  // leave the chain untouched, whichever copy fails. The injection is re-armed before each call.
  for (uint32_t n = 1; n <= 3; ++n) {
    ZvGexaFailAttributeAllocationAfter(n);
    EXPECT_EQ(object->MimicAttributes(other.get()), ZV_OUT_OF_MEMORY);
    ZvGexaFailAttributeAllocationAfter(n);
    EXPECT_EQ(object->AddMimickedAttributes(other.get()), ZV_OUT_OF_MEMORY);
    zvgexatest::StopInjecting();
    EXPECT_EQ(object->GetFirstAttribute(), before);
    EXPECT_EQ(Types(before), (std::vector<uint32_t>{1, 2, 5}));
  }
}

using ZvGexaObjectDeathTest = ZvGexaObjectTest;

// Each misuse ends the process with exit code 1 and an assertion line naming the source file. The
// abstract GetMajorType call adds a second line of text.
TEST_F(ZvGexaObjectDeathTest, NullAttributesAndAbstractCallsEndTheProcess) {
  BareObject object;
  EXPECT_EXIT(object.AddAttribute(nullptr), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("^Assertation failure in [^\n]*ZvGexaObject\\.cpp, line [0-9]+\n$"));
  EXPECT_EXIT(object.RemoveAttribute(nullptr), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("^Assertation failure in [^\n]*ZvGexaObject\\.cpp, line [0-9]+\n$"));
  EXPECT_EXIT(object.ZvGexaObject::GetMajorType(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("^Assertation failure in [^\n]*ZvGexaObject\\.cpp, line [0-9]+:\n"
              "    Abstract base function should never be called\n$"));
  ZvGexaColor colour;
  // Adding an attribute to itself is caught by the attribute's own assertion.
  EXPECT_EXIT(colour.AddAttribute(&colour), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Assertation failure in [^\n]*ZvGexaAttribute\\.cpp"));
}

}  // namespace
