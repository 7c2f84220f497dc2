// Translator attributes: the factory over its whole identifier range, the element views, the
// kinds, copies and the dump texts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "ZvGexaCommaLocale.h"
#include "ZvSatIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoTestSupport.h"

namespace {

using zvruvotest::MakeArray;
using zvruvotest::RuvoTest;

// All factory calls and hand-made attributes share this one behaviour, so the checks of
// GetBehavior after a factory call and after MakeCopy show that the value passed in is carried
// through.
constexpr QkAttributeBehaviorType kBehavior = QK_ATTRIBUTE_COPY_ONLY;

// The three element views of an attribute.
struct Elements {
  // Empty when the attribute reports no long elements; the same holds for the other two views.
  std::vector<int32_t> longs;
  std::vector<double> doubles;
  std::string chars;
};

// Copies each element view into a standard container only when its count is nonzero, so the
// address of a view with no elements is never read.
Elements ElementsOf(const QkAttribute& a) {
  Elements e;
  if (a.GetNumLongElements())
    e.longs.assign(a.GetLongElementsAddress(), a.GetLongElementsAddress() + a.GetNumLongElements());
  if (a.GetNumDoubleElements())
    e.doubles.assign(a.GetDoubleElementsAddress(),
                     a.GetDoubleElementsAddress() + a.GetNumDoubleElements());
  if (a.GetNumCharacterElements()) {
    // Taken by count rather than up to the terminator, so an embedded or missing zero shows up as
    // a mismatch; the terminator is checked separately below.
    e.chars.assign(a.GetCharacterElementsAddress(), a.GetNumCharacterElements());
    // The characters are followed by a zero.
    EXPECT_EQ(a.GetCharacterElementsAddress()[a.GetNumCharacterElements()], '\0');
  }
  return e;
}

// Gives `count` values from -1.0 in steps of 0.5, so Twelve(12) runs -1.0, -0.5, ..., 4.5. The
// cases for identifier 9505 expect only twelve doubles to be accepted, with 11 and 13 giving 1005.
std::vector<double> Twelve(int count) {
  std::vector<double> v;
  for (int i = 0; i < count; ++i) v.push_back(0.5 * i - 1.0);
  return v;
}

// One factory call and what it must give. Every attribute made holds, in its element views,
// exactly the arrays it was made from.
struct FactoryCase {
  // The identifier passed to the factory, which is not always the one the made attribute reports
  // (see `attributeId`).
  uint32_t id;
  std::vector<int32_t> longs;
  std::vector<double> doubles;
  std::string chars;
  // The status ZvRuvoCreateAttributeWithStatus must return for these arrays.
  ZvResultCode status;
  int32_t type;          // 0: no attribute
  // Differs from `id` for some inputs: 9509 and 9511 both give attribute identifier 103 with
  // kernel type 12073.
  uint32_t attributeId;  // of the attribute made
};

// Built once and shared by the table-driven test and the out-of-memory test. For 9504 the first
// long is tried at 4999, 5000, 9999, 10000 and -5000: only 5000 and 9999 make an attribute, and a
// missing or second long gives 1005. Rows such as 9500 and 9515 to 9517 expect status 1000 with no
// attribute made.
const std::vector<FactoryCase>& FactoryCases() {
  static const std::vector<FactoryCase> cases = {
      {9500, {1}, {1.0}, "x", 1000, 0, 0},
      {9501, {}, {}, "Beta", 1000, 12951, 9501},
      {9501, {}, {}, "", 1000, 12951, 9501},
      {9502, {}, {}, "a comment", 1000, 12951, 9502},
      {9503, {3, -1, 7}, {}, "", 1000, 12953, 9503},
      {9503, {}, {}, "", 1000, 12953, 9503},
      {9504, {4999}, {1.5}, "", 1001, 0, 0},
      {9504, {5000}, {1.5, -2.0}, "", 1000, 12954, 9504},
      {9504, {9999}, {}, "", 1000, 12954, 9504},
      {9504, {10000}, {1.5}, "", 1001, 0, 0},
      {9504, {-5000}, {1.5}, "", 1001, 0, 0},
      {9504, {}, {1.5}, "", 1005, 0, 0},
      {9504, {5000, 1}, {1.5}, "", 1005, 0, 0},
      {9505, {}, Twelve(11), "", 1005, 0, 0},
      {9505, {}, Twelve(12), "", 1000, 12955, 9505},
      {9505, {}, Twelve(13), "", 1005, 0, 0},
      {9506, {4}, {}, "label", 1000, 12956, 9506},
      {9506, {}, {}, "label", 1005, 0, 0},
      {9507, {}, {0.25}, "", 1000, 12952, 9507},
      {9507, {}, {}, "", 1005, 0, 0},
      {9507, {}, {0.25, 1.0}, "", 1005, 0, 0},
      {9508, {2}, {}, "", 1000, 12071, 9508},
      {9508, {}, {}, "", 1005, 0, 0},
      {9509, {1, 2}, {3.5}, "ab", 1000, 12073, 103},
      {9510, {7}, {}, "", 1000, 12071, 9510},
      {9510, {7, 8}, {}, "", 1005, 0, 0},
      {9511, {}, {}, "#12", 1000, 12073, 103},
      {9512, {}, {3.0}, "", 1000, 12952, 9512},
      {9513, {1}, {}, "", 1000, 12071, 9513},
      {9514, {0}, {}, "", 1000, 12071, 9514},
      {9515, {7}, {}, "", 1000, 0, 0},
      {9516, {7}, {}, "", 1000, 0, 0},
      {9517, {7}, {}, "", 1000, 0, 0},
      {9518, {3}, {}, "", 1000, 12071, 9518},
      {9518, {}, {}, "", 1005, 0, 0},
      {9519, {1, 2}, {}, "", 1000, 0, 0},
      {9520, {1}, {}, "", 1000, 0, 0},
  };
  return cases;
}

// A trace label such as "id 9504, 1 longs, 1 doubles, 0 characters"; rows sharing an identifier
// are told apart only by these counts.
std::string Describe(const FactoryCase& c) {
  return "id " + std::to_string(c.id) + ", " + std::to_string(c.longs.size()) + " longs, " +
         std::to_string(c.doubles.size()) + " doubles, " + std::to_string(c.chars.size()) +
         " characters";
}

// What an out parameter holds before the call, so that a call that leaves it alone shows.
QkAttribute* Unset() {
  // A static object whose address is never null, so a factory call that leaves the out parameter
  // untouched fails the null checks instead of passing by accident.
  static QkLongAttribute sentinel;
  return &sentinel;
}

// Turns the case's vectors into kernel arrays; the characters are taken without a terminating
// zero, and ElementsOf later checks that the attribute adds one.
QkAttribute* Create(const QkContext& context, const FactoryCase& c, ZvResultCode& status) {
  QkTA<int32_t> longs = MakeArray(c.longs);
  QkTA<double> doubles = MakeArray(c.doubles);
  QkTA<char> chars = MakeArray(std::vector<char>(c.chars.begin(), c.chars.end()));
  QkAttribute* attribute = Unset();
  status = ZvRuvoCreateAttributeWithStatus(context, c.id, kBehavior, longs, doubles, chars,
                                           attribute);
  return attribute;
}

using ZvRuvoAttributeFactoryTest = RuvoTest;

TEST_F(ZvRuvoAttributeFactoryTest, MakesEachIdentifiersClassFromTheArrays) {
  for (const FactoryCase& c : FactoryCases()) {
    SCOPED_TRACE(Describe(c));
    ZvResultCode status = 0;
    QkAttribute* a = Create(context, c, status);
    EXPECT_EQ(status, c.status);
    // Rows with type 0 must leave the out parameter null, whatever status they expect.
    if (c.type == 0) {
      EXPECT_EQ(a, nullptr);
      continue;
    }
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetType(), c.type);
    EXPECT_EQ(a->GetAttributeID(), c.attributeId);
    EXPECT_EQ(a->GetBehavior(), kBehavior);
    // The attribute must live in the context handed to the factory.
    EXPECT_EQ(a->GetContext(), &context);
    Elements e = ElementsOf(*a);
    // Only 9504 makes type 12954, and its rows that succeed carry exactly one long ({5000} or
    // {9999}), so indexing c.longs[0] reads that form.
    if (c.type == 12954) {
      // The IGES attribute shows its form as its one long.
      EXPECT_EQ(e.longs, std::vector<int32_t>{c.longs[0]});
    } else {
      EXPECT_EQ(e.longs, c.longs);
    }
    EXPECT_EQ(e.doubles, c.doubles);
    EXPECT_EQ(e.chars, c.chars);
    delete a;
  }
}

TEST_F(ZvRuvoAttributeFactoryTest, TypedValuesAreReadable) {
  QkTA<int32_t> none;
  QkTA<double> noDoubles;
  QkTA<char> noChars;
  QkTA<double> twelve = MakeArray(Twelve(12));
  // Transform layout read back here: elements 0 to 8 are the rotation row by row (rotation[r][c]
  // is element 3*r+c, so [2][0] is element 6) and elements 9 to 11 are the position; with
  // Twelve(12) the x of the position is 0.5*9-1 = 3.5.
  QkAttribute* a = ZvRuvoCreateAttribute(context, 9505, kBehavior, none, twelve, noChars);
  ASSERT_NE(a, nullptr);
  auto* transform = static_cast<ZvRuvoTransformAttribute*>(a);
  QkVector3d position = transform->GetPosition();
  EXPECT_EQ(position.x, twelve[9]);
  EXPECT_EQ(position.y, twelve[10]);
  EXPECT_EQ(position.z, twelve[11]);
  double rotation[3][3];
  transform->GetRotation(rotation);
  EXPECT_EQ(rotation[0][1], twelve[1]);
  EXPECT_EQ(rotation[2][0], twelve[6]);
  delete a;

  QkTA<int32_t> seven = MakeArray(std::vector<int32_t>{7});
  // Made with QK_ATTRIBUTE_NO_COPY rather than kBehavior, to show that the factory keeps the
  // behaviour it is given.
  a = ZvRuvoCreateAttribute(context, 9510, QK_ATTRIBUTE_NO_COPY, seven, noDoubles, noChars);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<QkLongAttribute*>(a)->GetValue(), 7);
  EXPECT_EQ(a->GetBehavior(), QK_ATTRIBUTE_NO_COPY);
  delete a;

  QkTA<int32_t> form = MakeArray(std::vector<int32_t>{5000});
  a = ZvRuvoCreateAttribute(context, 9504, kBehavior, form, noDoubles, noChars);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(static_cast<ZvRuvoIgesDoublesAttribute*>(a)->GetForm(), 5000u);
  delete a;

  // A name made from no characters still holds a value, the empty string, not a null text.
  a = ZvRuvoCreateAttribute(context, 9501, kBehavior, none, noDoubles, noChars);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(static_cast<ZvRuvoStringAttribute*>(a)->GetValue().c_str(), "");
  delete a;
}

// The form without a status returns null both when the arrays are refused and when an identifier
// makes no attribute, so null alone cannot tell these apart.
TEST_F(ZvRuvoAttributeFactoryTest, TheStatusFreeFormGivesNullForFailuresAndForNothingMade) {
  QkTA<int32_t> none;
  QkTA<double> eleven = MakeArray(Twelve(11));
  QkTA<char> noChars;
  EXPECT_EQ(ZvRuvoCreateAttribute(context, 9505, kBehavior, none, eleven, noChars), nullptr);
  for (uint32_t id : {9500u, 9515u, 9519u, 9520u})
    EXPECT_EQ(ZvRuvoCreateAttribute(context, id, kBehavior, none, eleven, noChars), nullptr);
}

// 4999 lies just below the lowest form (5000) that the table shows is accepted for 9504.
TEST_F(ZvRuvoAttributeFactoryTest, FailuresAreTracedUnderTheSourceName) {
  QkTA<int32_t> low = MakeArray(std::vector<int32_t>{4999});
  QkTA<double> noDoubles;
  QkTA<char> noChars;
  QkAttribute* a = nullptr;
  EXPECT_EQ(ZvRuvoCreateAttributeWithStatus(context, 9504, kBehavior, low, noDoubles, noChars, a),
            1001);
  EXPECT_TRUE(zvruvotest::TraceHas(1001, "ZvRuvoGeneric")) << zvruvotest::DescribeTrace();
}

// Every memory failure the factory meets ends in 1002 with no attribute and nothing left over.
TEST_F(ZvRuvoAttributeFactoryTest, RunningOutOfMemoryLeavesNoAttribute) {
  // Two allocators are failed in turn, the kernel pool and the translator heap, because the
  // factory may draw on either.
  const std::vector<std::pair<const char*, void (*)(uint32_t)>> injectors = {
      {"pool", qkos_FailAllocationAfter}, {"heap", ZvFailAllocationAfter}};
  for (const FactoryCase& c : FactoryCases()) {
    if (c.type == 0) continue;
    for (const auto& injector : injectors) {
      SCOPED_TRACE(Describe(c) + ", " + injector.first);
      // n counts which allocation from now is failed; the loop ends at the first n the call
      // survives, and the bound of 100 stops a factory that never stops allocating from looping
      // forever.
      for (uint32_t n = 1;; ++n) {
        // Taken before the input arrays are built, which is why the arrays are emptied below
        // before the count is compared.
        const uint32_t inUse = InUse();
        ZvResultCode status = 0;
        // The input arrays are made before the failure is armed.
        QkTA<int32_t> longs = MakeArray(c.longs);
        QkTA<double> doubles = MakeArray(c.doubles);
        QkTA<char> chars = MakeArray(std::vector<char>(c.chars.begin(), c.chars.end()));
        // Starts from the sentinel, so the null check below proves the factory cleared the out
        // parameter on failure.
        QkAttribute* a = Unset();
        injector.second(n);
        status = ZvRuvoCreateAttributeWithStatus(context, c.id, kBehavior, longs, doubles, chars,
                                                 a);
        // Stopped before any assertion, so allocations made by the test's own checks cannot fail.
        zvruvotest::StopInjecting();
        if (status == ZV_OK) {
          ASSERT_NE(a, nullptr);
          delete a;
          break;
        }
        ASSERT_EQ(status, ZV_OUT_OF_MEMORY) << "allocation " << n;
        ASSERT_EQ(a, nullptr) << "allocation " << n;
        // Frees the input arrays' storage, which would otherwise count as in use and hide or fake
        // a leak.
        longs.RemoveAll();
        doubles.RemoveAll();
        chars.RemoveAll();
        ASSERT_EQ(InUse(), inUse) << "allocation " << n;
        ASSERT_LT(n, 100u);
      }
    }
  }
}

// ---- The seven classes -------------------------------------------------------------------------

// One attribute of each class with a value, made in `context`.
std::vector<QkAttribute*> OneOfEach(const QkContext& context) {
  // The order here (string, double, longs, IGES, transform, label, identifier) is the order of the
  // type list in the kind test and of kDumps, both indexed by position.
  std::vector<QkAttribute*> all;
  auto* s = new (context) ZvRuvoStringAttribute(9501, kBehavior);
  EXPECT_EQ(s->SetValue("Beta"), ZV_OK);
  all.push_back(s);
  auto* d = new (context) ZvRuvoDoubleAttribute(9507, kBehavior);
  EXPECT_EQ(d->SetValue(0.25), ZV_OK);
  all.push_back(d);
  auto* l = new (context) ZvRuvoLongsAttribute(9503, kBehavior);
  ZvStdVector<uint32_t> levels;
  levels.push_back(3);
  // A level that does not fit a signed 32-bit value; the element view shows it as -1.
  levels.push_back(0xFFFFFFFFu);
  EXPECT_EQ(levels.IsOkay(), ZV_OK);
  EXPECT_EQ(l->SetValue(levels), ZV_OK);
  all.push_back(l);
  auto* g = new (context) ZvRuvoIgesDoublesAttribute(9504, kBehavior);
  ZvStdVector<double> values;
  values.push_back(1.5);
  values.push_back(-2.0);
  EXPECT_EQ(values.IsOkay(), ZV_OK);
  // Form 5001 sits inside the range SetValue accepts (5000 accepted, 4999 and 10000 refused).
  EXPECT_EQ(g->SetValue(5001, values), ZV_OK);
  all.push_back(g);
  // The rotation is a quarter turn about z; the element view lists its nine entries row by row,
  // then the three translation values.
  const double rotation[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
  const double translation[3] = {10, 20, 30.125};
  all.push_back(new (context) ZvRuvoTransformAttribute(9505, rotation, translation, kBehavior));
  auto* t = new (context) ZvRuvoStringAndIntAttribute(9506, kBehavior);
  EXPECT_EQ(t->SetValue("lbl", 4), ZV_OK);
  all.push_back(t);
  auto* id = new (context) ZvRuvoIdAttribute(9511, kBehavior);
  // The identifier attribute exposes no element views; the number 12 is checked again after
  // copying.
  id->SetId(new ZvSatIdentifier(12));
  all.push_back(id);
  return all;
}

void DeleteAll(std::vector<QkAttribute*>& all) {
  for (QkAttribute* a : all) delete a;
  all.clear();
}

using ZvRuvoAttributeTest = RuvoTest;

TEST_F(ZvRuvoAttributeTest, EachClassIsItselfAKernelAttributeAndAKernelObjectOnly) {
  std::vector<QkAttribute*> all = OneOfEach(context);
  // Translator types in OneOfEach order, so entry i is the only type attribute i may be a kind of.
  const std::vector<int32_t> types = {12951, 12952, 12953, 12954, 12955, 12956, 12957};
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(all[i]->GetType(), types[i]);
    // Every class is a kind of both 12070 and 11001, yet none is a kind of another class in this
    // list, nor of 12071 or 12073, the kernel types some factory identifiers produce instead.
    EXPECT_TRUE(all[i]->IsKindOf(12070));
    EXPECT_TRUE(all[i]->IsKindOf(11001));
    for (int32_t other : types) EXPECT_EQ(all[i]->IsKindOf(other) != 0, other == types[i]);
    EXPECT_FALSE(all[i]->IsKindOf(12071));  // a kernel long attribute
    EXPECT_FALSE(all[i]->IsKindOf(12073));  // a kernel generic attribute
  }
  DeleteAll(all);
}

TEST_F(ZvRuvoAttributeTest, ValuesAndTheirElementViews) {
  std::vector<QkAttribute*> all = OneOfEach(context);
  EXPECT_EQ(ElementsOf(*all[0]).chars, "Beta");
  EXPECT_EQ(ElementsOf(*all[1]).doubles, std::vector<double>{0.25});
  // Unsigned levels are stored element by element as 32-bit signed values.
  EXPECT_EQ(ElementsOf(*all[2]).longs, (std::vector<int32_t>{3, -1}));
  EXPECT_EQ(static_cast<ZvRuvoLongsAttribute*>(all[2])->GetValue(1), -1);
  EXPECT_EQ(ElementsOf(*all[3]).longs, std::vector<int32_t>{5001});
  EXPECT_EQ(ElementsOf(*all[3]).doubles, (std::vector<double>{1.5, -2.0}));
  EXPECT_EQ(ElementsOf(*all[4]).doubles,
            (std::vector<double>{0, -1, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30.125}));
  Elements label = ElementsOf(*all[5]);
  EXPECT_EQ(label.longs, std::vector<int32_t>{4});
  EXPECT_EQ(label.chars, "lbl");
  Elements id = ElementsOf(*all[6]);
  EXPECT_TRUE(id.longs.empty() && id.doubles.empty() && id.chars.empty());

  auto* longs = static_cast<ZvRuvoLongsAttribute*>(all[2]);
  // Setting a single value replaces the whole list: two levels become one element, -8.
  EXPECT_EQ(longs->SetValue(-8), ZV_OK);
  EXPECT_EQ(ElementsOf(*longs).longs, std::vector<int32_t>{-8});
  ZvStdVector<int32_t> list;
  list.push_back(1);
  list.push_back(2);
  ASSERT_EQ(list.IsOkay(), ZV_OK);
  // A list of levels replaces the single value in the same way.
  EXPECT_EQ(longs->SetValue(list), ZV_OK);
  EXPECT_EQ(ElementsOf(*longs).longs, (std::vector<int32_t>{1, 2}));
  DeleteAll(all);
}

TEST_F(ZvRuvoAttributeTest, RefusedValuesChangeNothing) {
  // Forms outside the accepted range return ZV_FAIL and keep both the stored form and the stored
  // doubles.
  ZvRuvoIgesDoublesAttribute iges(9504, kBehavior);
  ZvStdVector<double> values;
  values.push_back(1.0);
  ASSERT_EQ(values.IsOkay(), ZV_OK);
  ASSERT_EQ(iges.SetValue(5000, values), ZV_OK);
  ZvStdVector<double> other;
  EXPECT_EQ(iges.SetValue(4999, other), ZV_FAIL);
  EXPECT_EQ(iges.SetValue(10000, other), ZV_FAIL);
  EXPECT_EQ(iges.GetForm(), 5000u);
  EXPECT_EQ(iges.GetDoubles().size(), 1u);

  // A text in the error state is refused; a label keeps its subscript then.
  ZvStdString broken(static_cast<const char*>(nullptr));
  ZvRuvoStringAndIntAttribute label(9506, kBehavior);
  ASSERT_EQ(label.SetValue("one", 1), ZV_OK);
  // The label's subscript must stay 1 after this refusal, so nothing of the new value is applied.
  EXPECT_EQ(label.SetValue(broken, 2), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(label.GetSubscript(), 1);
  ZvRuvoStringAttribute name(9501, kBehavior);
  EXPECT_EQ(name.SetValue(broken), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvRuvoAttributeTest, CopiesTakeClassIdentifierBehaviourAndValueButNoUsers) {
  QkContext other;
  std::vector<QkAttribute*> all = OneOfEach(context);
  // Holds every attribute, so each original reports one user while its copies must report none.
  QkAObject* carrier = new (context) QkAObject;
  for (QkAttribute* a : all) ASSERT_EQ(carrier->AddAttribute(a), ZV_OK);
  for (QkAttribute* a : all) {
    SCOPED_TRACE(a->GetType());
    // Copied into a second context, which the copy must report rather than the original's.
    QkAttribute* copy = a->MakeCopy(other);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, a);
    EXPECT_EQ(copy->GetType(), a->GetType());
    EXPECT_EQ(copy->GetAttributeID(), a->GetAttributeID());
    EXPECT_EQ(copy->GetBehavior(), a->GetBehavior());
    EXPECT_EQ(copy->GetContext(), &other);
    Elements original = ElementsOf(*a), copied = ElementsOf(*copy);
    EXPECT_EQ(copied.longs, original.longs);
    EXPECT_EQ(copied.doubles, original.doubles);
    EXPECT_EQ(copied.chars, original.chars);
    QkTA<QkAObject*> users;
    EXPECT_EQ(copy->GetUsers(users), ZV_OK);
    EXPECT_EQ(users.GetSize(), 0u);
    EXPECT_EQ(a->GetUsers(users), ZV_OK);
    EXPECT_EQ(users.GetSize(), 1u);
    // Copies are attached to nothing, so the test deletes them itself.
    delete copy;
  }
  // The identifier is copied, not shared.
  auto* id = static_cast<ZvRuvoIdAttribute*>(all[6]);
  auto* idCopy = static_cast<ZvRuvoIdAttribute*>(id->MakeCopy(context));
  ASSERT_NE(idCopy, nullptr);
  ASSERT_NE(idCopy->GetId(), nullptr);
  EXPECT_NE(idCopy->GetId(), id->GetId());
  EXPECT_EQ(static_cast<const ZvIdentifierNumbers*>(idCopy->GetId())->GetDE(), 12u);
  delete idCopy;
  // Deleting the carrier deletes the attributes it alone carries.
  delete carrier;
}

TEST_F(ZvRuvoAttributeTest, AnIdentifierAttributeWithoutIdentifierCopiesWithoutOne) {
  ZvRuvoIdAttribute* empty = new (context) ZvRuvoIdAttribute(9511, kBehavior);
  QkAttribute* copy = empty->MakeCopy(context);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(static_cast<ZvRuvoIdAttribute*>(copy)->GetId(), nullptr);
  delete copy;
  delete empty;
}

// For each class and each allocator, the n-th allocation of MakeCopy is failed; a null result must
// leave the in-use count unchanged, and the loop stops at the first copy that gets made.
TEST_F(ZvRuvoAttributeTest, CopiesThatGetNoMemoryAreNotMade) {
  std::vector<QkAttribute*> all = OneOfEach(context);
  for (QkAttribute* a : all) {
    SCOPED_TRACE(a->GetType());
    for (auto inject : {qkos_FailAllocationAfter, ZvFailAllocationAfter}) {
      for (uint32_t n = 1;; ++n) {
        const uint32_t inUse = InUse();
        inject(n);
        QkAttribute* copy = a->MakeCopy(context);
        zvruvotest::StopInjecting();
        if (copy) {
          delete copy;
          break;
        }
        ASSERT_EQ(InUse(), inUse) << "allocation " << n;
        ASSERT_LT(n, 100u);
      }
    }
  }
  DeleteAll(all);
}

// SetAsOwner succeeds only when both this attribute and the other hold an identifier; the owner's
// number is then appended to this identifier's owning list.
TEST_F(ZvRuvoAttributeTest, AnIdentifierTakesItsOwnerFromAnotherAttribute) {
  ZvRuvoIdAttribute* inner = new (context) ZvRuvoIdAttribute(9511, kBehavior);
  ZvRuvoIdAttribute* outer = new (context) ZvRuvoIdAttribute(9511, kBehavior);
  ZvRuvoIdAttribute* none = new (context) ZvRuvoIdAttribute(9511, kBehavior);
  EXPECT_EQ(inner->SetAsOwner(outer), ZV_FAIL);  // neither holds an identifier
  inner->SetId(new ZvSatIdentifier(5));
  EXPECT_EQ(inner->SetAsOwner(none), ZV_FAIL);
  outer->SetId(new ZvSatIdentifier(2));
  EXPECT_EQ(inner->SetAsOwner(outer), ZV_OK);
  const auto* numbers = static_cast<const ZvIdentifierNumbers*>(inner->GetId());
  EXPECT_EQ(numbers->GetDE(), 5u);
  ASSERT_EQ(numbers->GetOwningDEs().size(), 1u);
  EXPECT_EQ(numbers->GetOwningDEs()[0], 2u);
  // Setting a new identifier deletes the one held (the leak checker watches).
  inner->SetId(new ZvSatIdentifier(6));
  // Clearing with null releases the identifier held and leaves none.
  inner->SetId(nullptr);
  EXPECT_EQ(inner->GetId(), nullptr);
  delete inner;
  delete outer;
  delete none;
}

// ---- Dump texts --------------------------------------------------------------------------------

const char* const kDumps[] = {
    "ZvRuvoStringAttribute - Beta\n",
    "ZvRuvoDoubleAttribute - \t[0] = 0.2500000000000000\n\n",
    "ZvRuvoLongsAttribute - size=2  \t[0] = 3\n\t[1] = -1\n\n",
    "ZvRuvoIgesDoublesAttribute - Form=5001\nsize=2  \t[0] = 1.5000000000000000\n"
    "\t[1] = -2.0000000000000000\n\n",
    "ZvRuvoTransformAttribute - "
    "\t[0] = 0.0000000000000000\n\t[1] = -1.0000000000000000\n\t[2] = 0.0000000000000000\n"
    "\t[3] = 1.0000000000000000\n\t[4] = 0.0000000000000000\n\t[5] = 0.0000000000000000\n"
    "\t[6] = 0.0000000000000000\n\t[7] = 0.0000000000000000\n\t[8] = 1.0000000000000000\n"
    "\t[9] = 10.0000000000000000\n\t[10] = 20.0000000000000000\n\t[11] = 30.1250000000000000\n"
    "\n",
    "ZvRuvoStringAndIntAttribute - lbl subscript=4  \n",
    "ZvRuvoIdAttribute - \n",
};

// Each attribute's dump is compared against the entry of kDumps at the same index; doubles print
// with sixteen decimals.
TEST_F(ZvRuvoAttributeTest, DumpTexts) {
  std::vector<QkAttribute*> all = OneOfEach(context);
  for (size_t i = 0; i < all.size(); ++i) {
    qkos_ClearDumpOutput();
    all[i]->Dump();
    EXPECT_EQ(qkos_GetDumpOutput(), kDumps[i]);
  }
  DeleteAll(all);
}

// Only the double attribute is checked; its dump must still use a decimal point, and the test is
// skipped when no decimal-comma locale can be set.
TEST_F(ZvRuvoAttributeTest, DumpTextsKeepTheDecimalPointUnderACommaLocale) {
  zvgexatest::CommaLocaleScope comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma can be had";
  std::vector<QkAttribute*> all = OneOfEach(context);
  qkos_ClearDumpOutput();
  all[1]->Dump();
  EXPECT_EQ(qkos_GetDumpOutput(), kDumps[1]);
  DeleteAll(all);
}

}  // namespace
