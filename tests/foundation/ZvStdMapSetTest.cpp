// ZvStdMap<K,V> and ZvStdSet<T>: order, lookups, the unchecked flags, the entry check, the
// tolerant lookup of point keys, fault injection and agreement with the standard containers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "qk/QkVector3d.h"
#include "qk/qkos.h"
#include "ZvCommon.h"
#include "ZvStdMap.h"
#include "ZvStdSet.h"
#include "ZvStdString.h"
#include "ZvMisuseCases.h"
#include "ZvTestHooks.h"

namespace {

// A string that has been checked once, ready to be used as a key.
struct Text {
  ZvStdString s;
  // IsOkay runs in the constructor, so the string's check is already done before any map reads or
  // copies it.
  explicit Text(const char* t) : s(t) { EXPECT_EQ(s.IsOkay(), ZV_OK); }
};

std::string Str(const ZvStdString& s) { return std::string(s.c_str()); }

template <class K, class V>
std::vector<K> Keys(const ZvStdMap<K, V>& m) {
  // Walks the entries from begin to end, which the tests compare as key order.
  std::vector<K> keys;
  for (const auto* e = m.begin(); e != m.end(); ++e) keys.push_back(e->first);
  return keys;
}

template <class K, class V>
void Put(ZvStdMap<K, V>& m, const K& key, const V& value) {
  // operator[] leaves the map unchecked until IsOkay runs, so Put checks at once; a second
  // operator[] before that check ends the process.
  m[key] = value;
  ASSERT_EQ(m.IsOkay(), ZV_OK);
}

// An object pointed to by map values: its IsOkay is the member check of the entry.
struct Failing {
  // Always reports out of memory, so every entry whose value points here fails the map's entry
  // check.
  ZvResultCode IsOkay() const { return ZV_OUT_OF_MEMORY; }
};

// Owned values of a map, deleted through their virtual destructor.
struct Owned {
  static int alive;
  Owned() { ++alive; }
  virtual ~Owned() { --alive; }
};
int Owned::alive = 0;

class ZvStdMapSetTest : public ::testing::Test {
 protected:
  void SetUp() override { qkos_ClearTrace(); }
  // Clears any fault injection a test left on, so later tests allocate normally.
  void TearDown() override { ZvFailAllocationAfter(0); }
};

}  // namespace

// ---- Lookups ---------------------------------------------------------------------------------

TEST_F(ZvStdMapSetTest, EmptyMap) {
  ZvStdMap<uint32_t, uint32_t> m;
  // On an empty map the lower-bound index is 0, and begin, end and find all coincide.
  EXPECT_EQ(m.LowerBoundIndex(7), 0u);
  EXPECT_EQ(m.find(7), m.end());
  EXPECT_EQ(m.end(), m.begin());
  EXPECT_EQ(m.size(), 0u);
  EXPECT_TRUE(m.empty());
  m[7] = 70;
  ASSERT_EQ(m.IsOkay(), ZV_OK);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.begin()->first, 7u);
  EXPECT_EQ(m.begin()->second, 70u);
}

TEST_F(ZvStdMapSetTest, BoundsAndFindOnThreeKeys) {
  ZvStdMap<uint32_t, uint32_t> m;
  // Keys inserted as 30, 10, 20 are stored as 10, 20, 30, each with ten times the key as its
  // value, which the cases below rely on.
  for (uint32_t k : {30u, 10u, 20u}) Put(m, k, k * 10);
  struct Case {
    uint32_t key, lowerIndex;
    bool found;
  };
  // For a missing key the lower-bound index is where the key would go: 25 falls between 20 and 30
  // at index 2, and 35 past the end at index 3.
  const Case cases[] = {{5, 0, false}, {10, 0, true}, {20, 1, true}, {25, 2, false},
                        {30, 2, true}, {35, 3, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(m.LowerBoundIndex(c.key), c.lowerIndex) << c.key;
    // The const find is checked against end, and the non-const find against begin plus the
    // lower-bound index.
    const auto* f = static_cast<const ZvStdMap<uint32_t, uint32_t>&>(m).find(c.key);
    if (c.found) {
      ASSERT_NE(f, m.end()) << c.key;
      EXPECT_EQ(f->second, c.key * 10);
      EXPECT_EQ(m.find(c.key), m.begin() + c.lowerIndex);
    } else {
      EXPECT_EQ(f, m.end()) << c.key;
    }
    const auto* lb = m.lower_bound(c.key);
    EXPECT_EQ(lb, m.begin() + c.lowerIndex) << c.key;
  }
  // lower_bound of an absent key returns the next larger entry.
  EXPECT_EQ(m.lower_bound(25)->first, 30u);
}

TEST_F(ZvStdMapSetTest, OperatorIndexFindsOrInsertsInOrder) {
  ZvStdMap<uint32_t, uint32_t> m;
  for (uint32_t k : {10u, 20u, 30u}) Put(m, k, k);
  // operator[] on a present key returns its value for update and inserts nothing: size stays 3 and
  // 20 becomes 21.
  m[20] += 1;
  ASSERT_EQ(m.IsOkay(), ZV_OK);
  EXPECT_EQ(m.size(), 3u);
  EXPECT_EQ(m.find(20)->second, 21u);
  Put(m, 15u, 15u);
  EXPECT_EQ(Keys(m), (std::vector<uint32_t>{10, 15, 20, 30}));
  EXPECT_EQ(m.LowerBoundIndex(15), 1u);
}

TEST_F(ZvStdMapSetTest, NewValuesAreValueInitialised) {
  // Many insertions in descending order, so new entries land on slots that held other entries.
  ZvStdMap<uint32_t, double> numbers;
  ZvStdMap<uint32_t, Owned*> pointers;
  // k counts down from 39 to 0, so each new key is the smallest yet and is inserted at the front,
  // shifting the earlier entries.
  for (uint32_t k = 40; k-- > 0;) {
    double& d = numbers[k];
    EXPECT_EQ(d, 0.0) << k;
    d = 1.5 * k;
    ASSERT_EQ(numbers.IsOkay(), ZV_OK);
    EXPECT_EQ(pointers[k], nullptr) << k;
    ASSERT_EQ(pointers.IsOkay(), ZV_OK);
  }
  // The value stored under 39 is 1.5 * 39 = 58.5.
  EXPECT_EQ(numbers.find(39)->second, 58.5);
}

TEST_F(ZvStdMapSetTest, KeyOrders) {
  ZvStdMap<ZvStdString, int> texts;
  // Strings order character by character, with a prefix before its extensions: ab, then abc, then
  // b.
  for (const char* t : {"b", "abc", "ab"}) Put(texts, Text(t).s, 1);
  std::vector<std::string> order;
  for (const auto* e = texts.begin(); e != texts.end(); ++e) order.push_back(Str(e->first));
  EXPECT_EQ(order, (std::vector<std::string>{"ab", "abc", "b"}));
  EXPECT_NE(texts.find(Text("abc").s), texts.end());
  EXPECT_EQ(texts.find(Text("a").s), texts.end());

  ZvStdSet<int32_t> signedSet;
  ZvStdSet<uint32_t> unsignedSet;
  for (int32_t k : {1, -1, 0}) {
    signedSet.insert(k);
    ASSERT_EQ(signedSet.IsOkay(), ZV_OK);
    unsignedSet.insert(static_cast<uint32_t>(k));
    ASSERT_EQ(unsignedSet.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(std::vector<int32_t>(signedSet.begin(), signedSet.end()), (std::vector<int32_t>{-1, 0, 1}));
  // Cast to unsigned, -1 becomes 0xFFFFFFFF and sorts last.
  EXPECT_EQ(std::vector<uint32_t>(unsignedSet.begin(), unsignedSet.end()),
            (std::vector<uint32_t>{0, 1, 0xFFFFFFFFu}));

  // Pointer keys follow the addresses.
  int cells[3];
  ZvStdMap<int*, int> byAddress;
  for (int k : {2, 0, 1}) Put(byAddress, &cells[k], k);
  EXPECT_EQ(Keys(byAddress), (std::vector<int*>{&cells[0], &cells[1], &cells[2]}));
}

TEST_F(ZvStdMapSetTest, StringKeysSurviveGrowthWithTheirFlagsClear) {
  ZvStdMap<ZvStdString, int> m;
  char name[16];
  for (int k = 99; k >= 0; --k) {  // descending: every insertion moves the tail
    std::snprintf(name, sizeof name, "key%03d", k);
    Put(m, Text(name).s, k);
  }
  ASSERT_EQ(m.size(), 100u);
  int k = 0;
  for (const auto* e = m.begin(); e != m.end(); ++e, ++k) {
    std::snprintf(name, sizeof name, "key%03d", k);
    EXPECT_EQ(e->first.size(), 6u);  // asserts the key's flag clear
    EXPECT_EQ(Str(e->first), name);
    EXPECT_EQ(e->second, k);
  }
  // None of the 100 insertions that moved strings failed an entry check.
  EXPECT_TRUE(qkos_GetTrace().empty());
}

// ---- The tolerant lookup of point keys ---------------------------------------------------------

TEST_F(ZvStdMapSetTest, PointKeysHaveOneEntryEach) {
  // Colours as kernel points: they have no order (operator< is constantly false), so a colour
  // met again, exactly or within the tolerance, must find its entry wherever it stands and each
  // colour is grouped once.
  const QkVector3d red(1, 0, 0), green(0, 1, 0), blue(0, 0, 1);
  // Differs from green by 1e-13, which the tolerant lookup matches to green.
  const QkVector3d nearlyGreen(0, 1 + 1e-13, 0);
  int groupOf[3];
  ZvStdMap<QkVector3d, int*> groups;
  ZvStdMap<QkVector3d, int> counts;
  const QkVector3d sequence[] = {red, green, blue, red, green, nearlyGreen, blue, red};
  int next = 0;
  for (const QkVector3d& c : sequence) {
    // A null group marks a colour seen for the first time, so groupOf slots go out in order of
    // first sight: red, green, blue.
    int*& group = groups[c];
    if (!group) group = &groupOf[next++];
    ASSERT_EQ(groups.IsOkay(), ZV_OK);
    counts[c] += 1;
    ASSERT_EQ(counts.IsOkay(), ZV_OK);
  }
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(next, 3);
  EXPECT_EQ(groups.find(red)->second, &groupOf[0]);
  EXPECT_EQ(groups.find(green)->second, &groupOf[1]);
  EXPECT_EQ(groups.find(blue)->second, &groupOf[2]);
  EXPECT_EQ(counts.find(red)->second, 3);
  // Green counts 3 because nearlyGreen was counted under green's entry.
  EXPECT_EQ(counts.find(nearlyGreen)->second, 3);
  EXPECT_EQ(counts.find(blue)->second, 2);
  EXPECT_EQ(counts.find(QkVector3d(0.5, 0.5, 0)), counts.end());
  // New colours go to the front, as the keys have no order.
  EXPECT_EQ(counts.begin()->first.z, 1.0);

  ZvStdSet<QkVector3d> set;
  for (const QkVector3d& c : sequence) {
    set.insert(c);
    ASSERT_EQ(set.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(set.size(), 3u);
  // Erasing by a nearby key removes the green entry: the set drops to 2 and green is no longer
  // found.
  set.erase(nearlyGreen);
  ASSERT_EQ(set.IsOkay(), ZV_OK);
  EXPECT_EQ(set.size(), 2u);
  EXPECT_EQ(set.find(green), set.end());
}

// ---- Entry check and owned values ------------------------------------------------------------

TEST_F(ZvStdMapSetTest, EntryCheckReportsEachFailingEntryMovedByGrowth) {
  Failing failing;
  ZvStdMap<uint32_t, Failing*> m;
  for (uint32_t k = 0; k < 15; ++k) Put(m, k, &failing);
  // The first 15 insertions fit without moving any entry, so none has been checked yet.
  EXPECT_TRUE(qkos_GetTrace().empty());
  Put(m, 15u, &failing);  // the 16th entry replaces the block and moves 15 entries
  const auto& trace = qkos_GetTrace();
  // One trace entry per moved entry: each of the 15 is checked and fails through Failing, while
  // the newly inserted 16th is not reported.
  ASSERT_EQ(trace.size(), 15u);
  for (const QkosTraceEntry& e : trace) {
    EXPECT_EQ(e.code, ZV_OUT_OF_MEMORY);
    EXPECT_EQ(e.file, "ZvStdMap.h");
    EXPECT_EQ(e.line, 56u);  // the second member failed
    // The entry check logs its code with an empty text.
    EXPECT_EQ(e.text, "");
  }
  EXPECT_EQ(m.size(), 16u);  // the map itself is fine
}

TEST_F(ZvStdMapSetTest, DeleteValuesAndDestroy) {
  Owned::alive = 0;
  ZvStdMap<uint32_t, Owned*> m;
  // k % 3 is zero for 0, 3, ..., 18, which is seven of the twenty keys, so 13 values are objects
  // and 7 are null.
  for (uint32_t k = 0; k < 20; ++k) Put(m, k, k % 3 ? new Owned : static_cast<Owned*>(nullptr));
  EXPECT_EQ(Owned::alive, 13);
  // Deletes each non-null value, skips the nulls and empties the map.
  m.DeleteValuesAndDestroy();
  EXPECT_EQ(Owned::alive, 0);
  EXPECT_EQ(m.size(), 0u);
}

TEST_F(ZvStdMapSetTest, SwapExchangesEntriesAndFlags) {
  ZvStdMap<uint32_t, uint32_t> a, b;
  Put(a, 1u, 1u);
  b[2] = 2;  // b's flag stays set and goes to a
  a.swap(b);
  EXPECT_EQ(b.size(), 1u);
  EXPECT_EQ(b.begin()->first, 1u);
  // After the swap, a holds b's unchecked entry: NotDirty is false until IsOkay runs, and IsOkay
  // then gives ZV_OK because the insertion itself succeeded.
  EXPECT_FALSE(a.NotDirty());
  EXPECT_EQ(a.IsOkay(), ZV_OK);
  EXPECT_EQ(a.begin()->first, 2u);
}

// ---- Sets ------------------------------------------------------------------------------------

TEST_F(ZvStdMapSetTest, SetInsertFindErase) {
  ZvStdSet<double> s;
  // The second 0.5 is a duplicate and is stored only once.
  for (double d : {0.5, -2.0, 3.25, 0.5}) {
    s.insert(d);
    ASSERT_EQ(s.IsOkay(), ZV_OK);
  }
  EXPECT_EQ(std::vector<double>(s.begin(), s.end()), (std::vector<double>{-2.0, 0.5, 3.25}));
  EXPECT_EQ(s.find(3.25), s.begin() + 2);
  EXPECT_EQ(static_cast<const ZvStdSet<double>&>(s).find(1.0), s.end());
  // 1.0 falls between 0.5 and 3.25, so its lower-bound index is 2.
  EXPECT_EQ(s.LowerBoundIndex(1.0), 2u);
  s.erase(0.5);
  ASSERT_EQ(s.IsOkay(), ZV_OK);
  EXPECT_EQ(std::vector<double>(s.begin(), s.end()), (std::vector<double>{-2.0, 3.25}));
}

// ---- Agreement with the standard containers ----------------------------------------------------

TEST_F(ZvStdMapSetTest, RandomKeysAgreeWithStandardContainers) {
  for (uint32_t seed : {1u, 7u, 2024u}) {
    std::mt19937 rng(seed);
    // Only 601 distinct keys are drawn over 3000 steps, so updates of present keys and erasures of
    // present values happen often.
    std::uniform_int_distribution<int32_t> keyOf(-300, 300);
    ZvStdMap<int32_t, uint32_t> m;
    std::map<int32_t, uint32_t> refMap;
    ZvStdSet<int32_t> s;
    std::set<int32_t> refSet;
    ZvStdMap<ZvStdString, int32_t> named;
    std::map<std::string, int32_t> refNamed;
    for (uint32_t step = 0; step < 3000; ++step) {
      int32_t key = keyOf(rng);
      // Out of five outcomes, two update the maps, one inserts into the set, one erases when
      // present and one compares lookups.
      switch (rng() % 5) {
        case 0:
        case 1: {
          m[key] += step;
          ASSERT_EQ(m.IsOkay(), ZV_OK);
          refMap[key] += step;
          char text[16];
          std::snprintf(text, sizeof text, "n%d", key);
          // The string map gets the same key as text, so its order is checked against std::string
          // ordering of that text.
          named[Text(text).s] = key;
          ASSERT_EQ(named.IsOkay(), ZV_OK);
          refNamed[text] = key;
          break;
        }
        case 2:
          s.insert(key);
          ASSERT_EQ(s.IsOkay(), ZV_OK);
          refSet.insert(key);
          break;
        case 3:
          // Erase is called only for present values, because erasing an absent value ends the
          // process.
          if (refSet.count(key)) {
            s.erase(key);
            ASSERT_EQ(s.IsOkay(), ZV_OK);
            refSet.erase(key);
          } else {
            EXPECT_EQ(s.find(key), s.end());
          }
          break;
        default: {
          const auto* f = m.find(key);
          auto rf = refMap.find(key);
          ASSERT_EQ(f == m.end(), rf == refMap.end()) << key;
          if (f != m.end()) {
            EXPECT_EQ(f->second, rf->second);
          }
          const auto* lb = m.lower_bound(key);
          auto rlb = refMap.lower_bound(key);
          ASSERT_EQ(lb == m.end(), rlb == refMap.end()) << key;
          if (lb != m.end()) {
            EXPECT_EQ(lb->first, rlb->first);
          }
          EXPECT_EQ(m.LowerBoundIndex(key),
                    static_cast<uint32_t>(std::distance(refMap.begin(), rlb)));
          EXPECT_EQ(s.find(key) != s.end(), refSet.count(key) == 1);
        }
      }
    }
    ASSERT_EQ(m.size(), refMap.size());
    auto r = refMap.begin();
    // After the run, the map is compared entry by entry, in order, with the reference.
    for (const auto* e = m.begin(); e != m.end(); ++e, ++r) {
      EXPECT_EQ(e->first, r->first);
      EXPECT_EQ(e->second, r->second);
    }
    EXPECT_EQ(std::vector<int32_t>(s.begin(), s.end()),
              std::vector<int32_t>(refSet.begin(), refSet.end()));
    ASSERT_EQ(named.size(), refNamed.size());
    auto rn = refNamed.begin();
    for (const auto* e = named.begin(); e != named.end(); ++e, ++rn) {
      EXPECT_EQ(Str(e->first), rn->first);
      EXPECT_EQ(e->second, rn->second);
    }
  }
}

// ---- Fault injection -------------------------------------------------------------------------

TEST_F(ZvStdMapSetTest, FaultInjectionSweepOverInserts) {
  // The n-th allocation fails somewhere among the insertions: the failing insertion leaves the
  // container in the error state, reported by IsOkay as 1002 from then on; nothing ends the
  // process and nothing leaks.
  for (uint32_t n = 1; n <= 12; ++n) {
    ZvStdMap<uint32_t, uint32_t> numbers;
    ZvStdMap<ZvStdString, uint32_t> names;
    ZvStdSet<uint32_t> set;
    std::vector<Text> keys;
    keys.reserve(80);  // no copies: a copied string would need checking again
    char text[16];
    for (uint32_t k = 0; k < 80; ++k) {
      // 37 and 80 share no factor, so (k * 37) % 80 visits every key from 0 to 79 exactly once, in
      // scrambled order.
      std::snprintf(text, sizeof text, "name%u", (k * 37) % 80);
      keys.emplace_back(text);
    }
    // n selects the allocation that fails.
    ZvFailAllocationAfter(n);
    ZvResultCode rc = ZV_OK;
    uint32_t k = 0;
    // The loop stops at the first container that reports an error, and checking each container
    // right after its own insertion keeps every call legal.
    for (; k < 80 && rc == ZV_OK; ++k) {
      uint32_t key = (k * 37) % 80;
      numbers[key] = k;
      rc = numbers.IsOkay();
      if (rc != ZV_OK) break;
      names[keys[k].s] = k;
      rc = names.IsOkay();
      if (rc != ZV_OK) break;
      set.insert(key);
      rc = set.IsOkay();
    }
    ZvFailAllocationAfter(0);
    EXPECT_EQ(rc, ZV_OUT_OF_MEMORY) << n;
    // Exactly one container failed; its state sticks through further insertions.
    int inError = (numbers.IsOkay() != ZV_OK) + (names.IsOkay() != ZV_OK) + (set.IsOkay() != ZV_OK);
    EXPECT_EQ(inError, 1) << n;
    numbers[1] = 1;
    names[keys[0].s] = 1;
    set.insert(1);
    EXPECT_EQ((numbers.IsOkay() != ZV_OK) + (names.IsOkay() != ZV_OK) + (set.IsOkay() != ZV_OK), 1)
        << n;
    const uint32_t sizes[] = {numbers.size(), names.size(), set.size()};
    EXPECT_EQ((sizes[0] == 0) + (sizes[1] == 0) + (sizes[2] == 0), 1) << n;
  }
  EXPECT_TRUE(true);
}

// ---- Misuse ends the process -------------------------------------------------------------------

// Each misuse ends the process with the assertion line of the header and the line that the
// translator's assertion texts give for that operation.
TEST_F(ZvStdMapSetTest, MisuseDiesNamingTheOperationsLine) {
  using NumberMap = ZvStdMap<uint32_t, uint32_t>;
  using NumberSet = ZvStdSet<uint32_t>;
  // Each case gives a name, a body that has to end the process, the header its assertion message
  // names and the position that message gives.
  const ZvMisuseCase cases[] = {
      {"map size after operator[]", [] { NumberMap m; m[3] = 4; (void)m.size(); }, "ZvStdMap", 97},
      {"map empty after operator[]", [] { NumberMap m; m[3] = 4; (void)m.empty(); }, "ZvStdMap",
       97},
      {"map begin after operator[]", [] { NumberMap m; m[3] = 4; (void)m.begin(); }, "ZvStdMap",
       99},
      {"map end after operator[]", [] { NumberMap m; m[3] = 4; (void)m.end(); }, "ZvStdMap", 101},
      {"second operator[] without IsOkay", [] { NumberMap m; m[3] = 4; m[5] = 6; }, "ZvStdMap",
       103},
      {"map const end after operator[]",
       [] {
         NumberMap m;
         m[3] = 4;
         (void)static_cast<const NumberMap&>(m).end();
       },
       "ZvStdMap", 105},
      {"map const find after operator[]",
       [] {
         NumberMap m;
         m[3] = 4;
         (void)static_cast<const NumberMap&>(m).find(3);
       },
       "ZvStdMap", 110},
      {"map lower_bound after operator[]", [] { NumberMap m; m[3] = 4; (void)m.lower_bound(3); },
       "ZvStdMap", 118},
      {"map find after operator[]", [] { NumberMap m; m[3] = 4; (void)m.find(3); }, "ZvStdMap",
       193},
      {"set size after insert", [] { NumberSet s; s.insert(1); (void)s.size(); }, "ZvStdSet", 50},
      {"set begin after insert", [] { NumberSet s; s.insert(1); (void)s.begin(); }, "ZvStdSet",
       52},
      {"set end after insert", [] { NumberSet s; s.insert(1); (void)s.end(); }, "ZvStdSet", 54},
      {"second insert without IsOkay, even of a present value",
       [] {
         NumberSet s;
         // Re-inserting the present value 1 still leaves the set unchecked, so the insert of 2
         // that follows ends the process.
         s.insert(1);
         (void)s.IsOkay();
         s.insert(1);
         s.insert(2);
       },
       "ZvStdSet", 56},
      {"set const end after insert",
       [] {
         NumberSet s;
         s.insert(1);
         (void)static_cast<const NumberSet&>(s).end();
       },
       "ZvStdSet", 58},
      {"set const find after insert",
       [] {
         NumberSet s;
         s.insert(1);
         (void)static_cast<const NumberSet&>(s).find(1);
       },
       "ZvStdSet", 63},
      {"set find after insert", [] { NumberSet s; s.insert(1); (void)s.find(1); }, "ZvStdSet",
       115},
      {"erase of a value not in the set",
       [] {
         NumberSet s;
         s.insert(1);
         (void)s.IsOkay();
         // 2 was never inserted, so this erase targets an absent value.
         s.erase(2);
       },
       "ZvStdSet", 155},
  };
  ExpectEachMisuseEndsTheProcess(cases);
}

// Maps and sets made with new live in the translator's pool: when the pool has no memory the
// new gives null, never an exception.
TEST_F(ZvStdMapSetTest, NewUnderAFailingPoolGivesNull) {
  // Each new is made while a failure is armed, so both give null.
  qkos_FailAllocationAfter(1);
  ZvStdMap<uint32_t, uint32_t>* map = new ZvStdMap<uint32_t, uint32_t>;
  qkos_FailAllocationAfter(1);
  ZvStdSet<uint32_t>* set = new ZvStdSet<uint32_t>;
  qkos_FailAllocationAfter(0);
  EXPECT_EQ(map, nullptr);
  EXPECT_EQ(set, nullptr);
  // With injection off, the same allocations succeed and the containers work normally.
  map = new ZvStdMap<uint32_t, uint32_t>;
  set = new ZvStdSet<uint32_t>;
  ASSERT_NE(map, nullptr);
  ASSERT_NE(set, nullptr);
  (*map)[2] = 3;
  set->insert(4);
  EXPECT_EQ(map->IsOkay(), ZV_OK);
  EXPECT_EQ(set->IsOkay(), ZV_OK);
  delete map;
  delete set;
}
