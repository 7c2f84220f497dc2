/*
 * Tests ZvIdentifierNumbers, which holds a number and a list of owning numbers, and
 * ZvNoIdentifier. RecordId is the smallest concrete subclass: it gives a kind code and a
 * MakeSameType that builds an empty object of its own class. The copy and new-identifier tests
 * show that object arriving filled in with number and owners. Owner lists are built with Vector
 * and read back with Owners. The allocation hooks drive the out-of-memory loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvIdentifier.h"
#include "ZvStdAutoPtr.h"
#include "ZvTestHooks.h"

namespace {

// A concrete number identifier, as the SAT record identifier is one.
class RecordId : public ZvIdentifierNumbers {
 public:
  explicit RecordId(uint32_t number = 0) : ZvIdentifierNumbers(number) {}
  RecordId(uint32_t number, const ZvStdVector<uint32_t>& owners)
      : ZvIdentifierNumbers(number, owners) {}
  ZvTranslatorCode GetConcreteType() const override { return ZvTranslatorSat; }

 protected:
  // Returns a default RecordId. The number and owners that the copies show are put in after this
  // returns.
  ZvResultCode MakeSameType(ZvAbstractIdentifier*& id) const override {
    RecordId* made = new RecordId;
    if (!made) {
      ZV_REPORT(1002);
      return 1002;
    }
    id = made;
    return 1000;
  }
};

std::string Name(const ZvAbstractIdentifier& id) {
  ZvStdString name = id.GetName();
  EXPECT_EQ(name.IsOkay(), 1000);
  return name.c_str();
}

std::vector<uint32_t> Owners(const ZvIdentifierNumbers& id) {
  EXPECT_EQ(id.IsOkay(), 1000);
  std::vector<uint32_t> out;
  for (uint32_t k = 0; k < id.GetOwningDEs().size(); ++k) out.push_back(id.GetOwningDEs()[k]);
  return out;
}

ZvStdVector<uint32_t> Vector(std::vector<uint32_t> values) {
  ZvStdVector<uint32_t> v;
  for (uint32_t x : values) v.push_back(x);
  EXPECT_EQ(v.IsOkay(), 1000);
  return v;
}

TEST(ZvIdentifierNumbersTest, NamesOfNumbersAndOwners) {
  const struct {
    uint32_t number;
    std::vector<uint32_t> owners;
    const char* name;
  } rows[] = {
      {12, {}, "12"},
      {12, {4, 9}, "12 (9 4)"},
      {1, {8, 3}, "1 (3 8)"},
      {4294967295u, {2147483648u}, "-1 (-2147483648)"},
      {0, {0}, "0 (0)"},
  };
  // The name is the number followed, in parentheses, by the owners in reverse list order. Numbers
  // print as signed 32-bit values, so 4294967295 shows as -1 and 2147483648 as -2147483648. The
  // highest owner is the last list entry, or the number itself when the list is empty.
  for (const auto& row : rows) {
    RecordId id(row.number, Vector(row.owners));
    EXPECT_EQ(Name(id), row.name);
    EXPECT_EQ(id.GetDE(), row.number);
    EXPECT_EQ(id.GetHighestOwner(), row.owners.empty() ? row.number : row.owners.back());
  }
}

TEST(ZvIdentifierNumbersTest, SetAsOwnerPutsTheOwnersChainInFront) {
  RecordId id(1, Vector({5}));
  RecordId owner(3, Vector({1}));
  EXPECT_EQ(id.SetAsOwner(&owner), 1000);
  // The owner's own list comes first, then the owner's number, then the list the identifier held
  // before: {1} + 3 + {5}.
  EXPECT_EQ(Owners(id), (std::vector<uint32_t>{1, 3, 5}));

  RecordId plain(1);
  RecordId three(3), eight(8);
  EXPECT_EQ(plain.SetAsOwner(&three), 1000);
  EXPECT_EQ(plain.SetAsOwner(&eight), 1000);
  // Each call puts the new owner in front, so 3 then 8 gives {8, 3}, which the name shows reversed
  // as "1 (3 8)".
  EXPECT_EQ(Owners(plain), (std::vector<uint32_t>{8, 3}));
  EXPECT_EQ(Name(plain), "1 (3 8)");

  // Owning itself reads the list as it was before the call.
  RecordId self(2, Vector({7}));
  EXPECT_EQ(self.SetAsOwner(&self), 1000);
  // The result is the old list {7}, then the identifier's own number 2, then the old list {7}
  // again.
  EXPECT_EQ(Owners(self), (std::vector<uint32_t>{7, 2, 7}));
}

TEST(ZvIdentifierNumbersTest, SetAsOwnerRefusesOtherKindsOfOwner) {
  RecordId id(1, Vector({5}));
  ZvNoIdentifier none;
  qkos_ClearTrace();
  EXPECT_EQ(id.SetAsOwner(&none), 1001);
  EXPECT_EQ(id.SetAsOwner(nullptr), 1001);
  // Both refused calls return 1001 and leave the list at {5}.
  EXPECT_EQ(Owners(id), (std::vector<uint32_t>{5}));
  ASSERT_EQ(qkos_GetTrace().size(), 2u);
  EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
  EXPECT_EQ(qkos_GetTrace()[0].file, "ZvIdentifier.cpp");
}

TEST(ZvIdentifierNumbersTest, CopiesAndNewIdentifiers) {
  RecordId id(12, Vector({4, 9}));
  ZvAbstractIdentifier* raw = nullptr;
  ASSERT_EQ(id.MakeCopy(raw), 1000);
  ZvStdAutoPtr<ZvAbstractIdentifier> copy(raw);
  EXPECT_NE(dynamic_cast<RecordId*>(copy.get()), nullptr);
  EXPECT_EQ(Name(*copy.get()), "12 (9 4)");
  EXPECT_EQ(copy->GetConcreteType(), ZvTranslatorSat);

  raw = nullptr;
  // A new identifier of the same class carries only the given number, with no owners.
  ASSERT_EQ(MakeSameTypeNewId(&id, 33u, raw), 1000);
  ZvStdAutoPtr<ZvAbstractIdentifier> fresh(raw);
  EXPECT_NE(dynamic_cast<RecordId*>(fresh.get()), nullptr);
  EXPECT_EQ(Name(*fresh.get()), "33");

  ZvAbstractIdentifier* untouched = &id;
  // A number identifier cannot be made from a name: the call returns 1001 and the out-pointer
  // keeps its earlier value.
  EXPECT_EQ(MakeSameTypeNewId(&id, ZvStdString("name"), untouched), 1001);
  EXPECT_EQ(untouched, &id);

  // Identifiers have neither equality nor order, not even with themselves.
  EXPECT_FALSE(id == id);
  EXPECT_FALSE(id < id);
}

TEST(ZvIdentifierNumbersTest, CopyAndAssignmentCarryTheOwners) {
  RecordId id(12, Vector({4, 9}));
  // Copy construction and assignment both carry the owner list, and assignment also replaces the
  // number 1 with 12.
  RecordId copy(id);
  EXPECT_EQ(Owners(copy), (std::vector<uint32_t>{4, 9}));
  RecordId assigned(1);
  assigned = id;
  EXPECT_EQ(Name(assigned), "12 (9 4)");
}

TEST(ZvIdentifierNumbersTest, OutOfMemoryWhileTheOwnerListGrows) {
  for (uint32_t n = 1;; ++n) {
    ASSERT_LT(n, 50u);
    RecordId id(1);
    RecordId owner(3, Vector({1, 2}));
    // Each run fails a later allocation, and every run before the first success must report 1002.
    ZvFailAllocationAfter(n);
    ZvResultCode rc = id.SetAsOwner(&owner);
    ZvFailAllocationAfter(0);
    if (rc == 1000) {
      // The first successful run builds the same list as a call without any failure.
      EXPECT_EQ(Owners(id), (std::vector<uint32_t>{1, 2, 3}));
      break;
    }
    EXPECT_EQ(rc, 1002);
  }
  for (uint32_t n = 1;; ++n) {
    ASSERT_LT(n, 50u);
    RecordId id(5, Vector({1, 2}));
    ZvAbstractIdentifier* copy = nullptr;
    ZvFailAllocationAfter(n);
    ZvResultCode rc = id.MakeCopy(copy);
    ZvFailAllocationAfter(0);
    if (rc == 1000) {
      ZvStdAutoPtr<ZvAbstractIdentifier> held(copy);
      EXPECT_EQ(Name(*held.get()), "5 (2 1)");
      break;
    }
    EXPECT_EQ(rc, 1002);
    // A failed copy hands back no object, so the caller has nothing to delete.
    EXPECT_EQ(copy, nullptr);
  }
}

TEST(ZvNoIdentifierTest, EveryAnswer) {
  ZvNoIdentifier none;
  EXPECT_EQ(Name(none), "No name available");
  EXPECT_EQ(none.GetConcreteType(), ZvTranslatorUnknown);
  RecordId owner(3);
  // A ZvNoIdentifier accepts a number identifier as its owner, with 1000.
  EXPECT_EQ(none.SetAsOwner(&owner), 1000);
  ZvAbstractIdentifier* raw = nullptr;
  ASSERT_EQ(MakeSameTypeNewId(&none, 5u, raw), 1000);
  ZvStdAutoPtr<ZvAbstractIdentifier> byNumber(raw);
  EXPECT_NE(dynamic_cast<ZvNoIdentifier*>(byNumber.get()), nullptr);
  // Both forms of MakeSameTypeNewId give another ZvNoIdentifier, named by the fixed text whatever
  // number or name was passed.
  ASSERT_EQ(MakeSameTypeNewId(&none, ZvStdString("name"), raw), 1000);
  ZvStdAutoPtr<ZvAbstractIdentifier> byName(raw);
  EXPECT_EQ(Name(*byName.get()), "No name available");
}

}  // namespace
