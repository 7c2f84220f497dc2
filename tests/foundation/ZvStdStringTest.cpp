// The translator's string, the text-pointer wrapper and the string accumulator.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qk/QkMemPool.h"
#include "qk/qkos.h"
#include "ZvStdString.h"
#include "ZvStringAccumulator.h"
#include "ZvTestHooks.h"

namespace {

// Matches the whole output of a failed string check: the anchors allow exactly one assertion line
// naming ZvStdString.h or ZvStdString.cpp.
const char* const kStringAssertion =
    "^Assertation failure in .*ZvStdString\\.(h|cpp), line [0-9]+\n$";

// The contents of a checked string.
std::string Text(const ZvStdString& s) {
  // IsOkay is called before the iterators are read, because the death tests below show that
  // reading a string whose last fallible operation went unchecked ends the process.
  EXPECT_EQ(s.IsOkay(), ZV_OK);
  return std::string(s.begin(), s.end());
}

// Counts the buffer allocations made by `op`; `bytes` gets the size of the last one.
int Allocations(const std::function<void()>& op, uint64_t* bytes = nullptr) {
  // The count covers every allocation made while op runs, not only string buffers; the bytes
  // reported belong to the last allocation even when op made none, so callers compare it only when
  // the count is nonzero.
  uint64_t before = ZvAllocationCount();
  op();
  if (bytes) *bytes = ZvLastAllocationBytes();
  return static_cast<int>(ZvAllocationCount() - before);
}

class ZvStdStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Zero turns injected allocation failures off, so no test inherits a failure point or trace
    // entries from the one before it.
    ZvFailAllocationAfter(0);
    qkos_ClearTrace();
  }
  void TearDown() override {
    ZvFailAllocationAfter(0);
    qkos_ClearTrace();
  }
};

using ZvStdStringDeathTest = ZvStdStringTest;

// ---- Construction ---------------------------------------------------------------------------

TEST_F(ZvStdStringTest, ConstructionGivesContentsOrTheErrorState) {
  // make returns a heap string so that the allocations of the construction alone are counted;
  // blockBytes is the capacity plus one terminator byte.
  struct Case {
    const char* name;
    std::function<ZvStdString*()> make;
    ZvResultCode rc;
    std::string text;
    int allocations;
    uint64_t blockBytes;  // size of the block when one is allocated
  };
  // The rows show the sizing rule: any allocating construction takes at least capacity 7 (8
  // bytes), even for "" or a fill of zero, and longer texts get their exact length, so "abcdefgh"
  // takes 9 bytes and ten dashes take 11. A null text, or null bytes with a nonzero count, gives
  // the error state without allocating.
  const Case cases[] = {
      {"default", [] { return new ZvStdString; }, ZV_OK, "", 0, 0},
      {"empty text", [] { return new ZvStdString(""); }, ZV_OK, "", 1, 8},
      {"text", [] { return new ZvStdString("abc"); }, ZV_OK, "abc", 1, 8},
      {"seven", [] { return new ZvStdString("abcdefg"); }, ZV_OK, "abcdefg", 1, 8},
      {"eight", [] { return new ZvStdString("abcdefgh"); }, ZV_OK, "abcdefgh", 1, 9},
      {"null text", [] { return new ZvStdString(static_cast<const char*>(nullptr)); },
       ZV_OUT_OF_MEMORY, "", 0, 0},
      {"null bytes, none", [] { return new ZvStdString(nullptr, 0u); }, ZV_OK, "", 0, 0},
      {"null bytes, three", [] { return new ZvStdString(nullptr, 3u); }, ZV_OUT_OF_MEMORY, "", 0,
       0},
      {"bytes with NUL", [] { return new ZvStdString("a\0b", 3u); }, ZV_OK, std::string("a\0b", 3),
       1, 8},
      {"fill", [] { return new ZvStdString(3u, 'x'); }, ZV_OK, "xxx", 1, 8},
      {"fill none", [] { return new ZvStdString(0u, 'x'); }, ZV_OK, "", 1, 8},
      {"fill ten", [] { return new ZvStdString(10u, '-'); }, ZV_OK, "----------", 1, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZvStdString* s = nullptr;
    uint64_t bytes = 0;
    EXPECT_EQ(Allocations([&] { s = c.make(); }, &bytes), c.allocations);
    ASSERT_NE(s, nullptr);
    if (c.allocations) {
      EXPECT_EQ(bytes, c.blockBytes);
    }
    EXPECT_EQ(s->IsOkay(), c.rc);
    // Asking again gives the same code, so checking does not clear the error.
    EXPECT_EQ(s->IsOkay(), c.rc);  // reported every time
    EXPECT_EQ(s->InError(), c.rc != ZV_OK);
    EXPECT_EQ(std::string(s->begin(), s->end()), c.text);
    delete s;
  }
  // Construction failures leave no qkos trace entry; only the returned code reports them.
  EXPECT_TRUE(qkos_GetTrace().empty());  // the string leaves reporting to its caller
}

TEST_F(ZvStdStringTest, CopiesAndSubstrings) {
  ZvStdString source("abcdef");
  ASSERT_EQ(source.IsOkay(), ZV_OK);
  struct Case {
    uint32_t position, count;
    const char* text;
  };
  // A count of npos takes the rest of the source, and a position equal to the length gives an
  // empty string.
  const Case cases[] = {{0, ZvStdString::npos, "abcdef"},
                        {2, ZvStdString::npos, "cdef"},
                        {1, 3, "bcd"},
                        {6, ZvStdString::npos, ""},
                        {6, 0, ""},
                        {0, 6, "abcdef"}};
  for (const Case& c : cases) {
    ZvStdString sub(source, c.position, c.count);
    EXPECT_EQ(Text(sub), c.text) << c.position << "," << c.count;
  }
  ZvStdString copy(source);
  EXPECT_EQ(Text(copy), "abcdef");
  copy[0] = 'X';  // copies do not share the buffer
  EXPECT_EQ(Text(source), "abcdef");

  ZvStdString broken(static_cast<const char*>(nullptr));  // flag set, not checked
  // Copying a broken string carries its error into the copy, and reading the source's flag is not
  // a precondition of the copy.
  ZvStdString copyOfBroken(broken);                       // the source flag is not tested
  EXPECT_EQ(copyOfBroken.IsOkay(), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvStdStringTest, PoolObject) {
  // The object is created with the ZV pool in place; the block count rises by exactly one for the
  // construction, and delete returns it.
  ZvNewDelete::CreateZVPool();
  QkMemPool* pool = ZvNewDelete::GetZVPool();
  ASSERT_NE(pool, nullptr);
  uint32_t blocks = pool->GetBlockCount();
  ZvStdString* s = new ZvStdString("pooled");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pool->GetBlockCount(), blocks + 1);
  delete s;
  EXPECT_EQ(pool->GetBlockCount(), blocks);
  ZvNewDelete::CleanZVPool();
}

// ---- Growth ---------------------------------------------------------------------------------

TEST_F(ZvStdStringTest, CapacityStartsAtSevenThenDoubles) {
  // Appending one character at a time: a block is taken when the length reaches the capacity
  // (a new block of the same size) and on the append after it (doubled).
  ZvStdString s;
  std::vector<std::pair<uint32_t, uint64_t>> moves;  // (new length, block bytes)
  // Each append that allocated is recorded with the new length and the block size.
  for (uint32_t n = 1; n <= 60; ++n) {
    uint64_t bytes = 0;
    if (Allocations([&] { s += char('a' + n % 26); }, &bytes) == 1) moves.push_back({n, bytes});
    ASSERT_EQ(s.IsOkay(), ZV_OK);
  }
  // Capacity 7 is taken on the first append. At length 7 a new block of the same size is taken,
  // and at length 8 a doubled one of 14. The same pair of moves repeats at 14/15, 28/29 and 56/57,
  // which gives nine allocations in 60 appends.
  const std::vector<std::pair<uint32_t, uint64_t>> expected = {
      {1, 8}, {7, 8}, {8, 15}, {14, 15}, {15, 29}, {28, 29}, {29, 57}, {56, 57}, {57, 113}};
  EXPECT_EQ(moves, expected);
  EXPECT_EQ(s.size(), 60u);

  ZvStdString seven("abcdefg");
  uint64_t bytes = 0;
  // A string built with exactly seven characters skips the same-size step: the eighth character
  // doubles straight to capacity 14 in one allocation.
  EXPECT_EQ(Allocations([&] { seven += 'h'; }, &bytes), 1);
  EXPECT_EQ(bytes, 15u);  // capacity 14
  EXPECT_EQ(Text(seven), "abcdefgh");
}

TEST_F(ZvStdStringTest, ReserveGrowsFromSevenByDoubling) {
  struct Case {
    uint32_t capacity;
    uint64_t needed;
    uint32_t grown;
    bool moves;
  };
  // ZvStringReserve from capacity 0 takes 7, or the need when larger (8 gives 8). A need below the
  // capacity keeps the block. A need equal to it moves to a new block of the same capacity. A
  // larger need doubles until it fits: 14 needing 57 goes 28, 56, 112.
  const Case cases[] = {
      {0, 0, 7, true},    {0, 3, 7, true},     {0, 8, 8, true},     {7, 6, 7, false},
      {7, 7, 7, true},    {7, 8, 14, true},    {14, 57, 112, true}, {100, 99, 100, false},
      {100, 101, 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.capacity << " -> " << c.needed);
    uint32_t capacity = c.capacity;
    // The block holds capacity plus a terminator; "keep" marks the first four bytes so a move can
    // be seen to carry the kept prefix.
    char* buffer = capacity ? ZvAllocate(capacity + 1, 1) : nullptr;
    if (capacity) std::memcpy(buffer, "keep", 4);
    char* old = buffer;
    // Nothing is kept from a null buffer, and four bytes from any real one.
    uint32_t keep = capacity >= 4 ? 4 : 0;
    EXPECT_EQ(Allocations([&] { EXPECT_TRUE(ZvStringReserve(capacity, buffer, keep, c.needed)); }),
              c.moves ? 1 : 0);
    EXPECT_EQ(capacity, c.grown);
    EXPECT_EQ(buffer != old, c.moves);
    if (keep) {
      EXPECT_EQ(std::string(buffer, 4), "keep");
    }
    ZvFree(buffer);
  }
  // Without memory nothing changes.
  uint32_t capacity = 7;
  char* buffer = ZvAllocate(8, 1);
  char* old = buffer;
  // With the next allocation made to fail, reserve returns false and leaves both capacity and
  // buffer as they were, and it writes nothing to the trace.
  ZvFailAllocationAfter(1);
  EXPECT_FALSE(ZvStringReserve(capacity, buffer, 7, 8));
  EXPECT_EQ(capacity, 7u);
  EXPECT_EQ(buffer, old);
  ZvFree(buffer);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvStdStringDeathTest, ReserveOfTwoGigabytesEndsTheProcess) {
  const char* expected =
      "^qkos: 1005 ZvCommon\\.cpp:[0-9]+ Assert Failure - Unrecoverable\n"
      "Assertation failure in .*ZvCommon\\.cpp, line [0-9]+\n$";
  // Needs from 0x7FFFFFFF upward are rejected by an unrecoverable assert in ZvCommon.cpp that
  // exits with code 1; trace printing is switched on so that the qkos line appears in the output
  // the regex expects.
  for (uint64_t needed : {uint64_t(0x7FFFFFFF), uint64_t(0xFFFFFFFF), uint64_t(1) << 40}) {
    EXPECT_EXIT(
        {
          qkos_SetTracePrinting(true);
          uint32_t capacity = 0;
          char* buffer = nullptr;
          ZvStringReserve(capacity, buffer, 0, needed);
        },
        ::testing::ExitedWithCode(1), ZV_DEATH_RE(expected));
  }
}

// ---- Assignment and append ------------------------------------------------------------------

TEST_F(ZvStdStringTest, AssignAndAppend) {
  ZvStdString s("abc");
  s = "xy";
  EXPECT_EQ(Text(s), "xy");
  s = ZvStdString("a longer text than before");
  EXPECT_EQ(Text(s), "a longer text than before");
  s = "";
  EXPECT_EQ(Text(s), "");
  s += 'a';
  s += "bc";
  s += ZvStdString("de");
  s += "";
  EXPECT_EQ(Text(s), "abcde");
  // Self-assignment must not free the text before it is copied.
  s = s;  // self-assignment
  EXPECT_EQ(Text(s), "abcde");
  EXPECT_EQ(Text("<" + s), "<abcde");
  EXPECT_EQ(Text(s + ">"), "abcde>");
  ZvStdString embedded("a\0b", 3);
  ZvStdString joined("x");
  joined += embedded;
  // Appending copies bytes by length, so the embedded NUL survives and the result has four bytes.
  EXPECT_EQ(Text(joined), std::string("xa\0b", 4));
}

TEST_F(ZvStdStringTest, ArgumentsInsideTheOwnBufferAreReadBeforeItIsFreed) {
  // Lengths 3 (room left), 7 (length equals capacity: the next reserve moves the block) and
  // 14 (the same after one doubling).
  for (const std::string start : {"abc", "abcdefg", "abcdefghijklmn"}) {
    SCOPED_TRACE(start);
    // Running k up to the full length also covers a pointer at the terminator, which is an empty
    // argument.
    for (uint32_t k = 0; k <= start.size(); ++k) {
      ZvStdString s(start.c_str());
      ASSERT_EQ(s.IsOkay(), ZV_OK);
      s = s.c_str() + k;
      EXPECT_EQ(Text(s), start.substr(k));

      ZvStdString t(start.c_str());
      ASSERT_EQ(t.IsOkay(), ZV_OK);
      t += t.c_str() + k;
      EXPECT_EQ(Text(t), start + start.substr(k));
    }
    ZvStdString u(start.c_str());
    ASSERT_EQ(u.IsOkay(), ZV_OK);
    // Appending a string to itself must read the old length and text before the buffer grows.
    u += u;  // appending a string to itself doubles it
    EXPECT_EQ(Text(u), start + start);
    u += u;
    EXPECT_EQ(Text(u), start + start + start + start);
  }
}

TEST_F(ZvStdStringTest, ErrorStateIsSticky) {
  ZvStdString s(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.IsOkay(), ZV_OUT_OF_MEMORY);
  // Each operation is tried on the same broken string; none may clear the error, and none may
  // allocate beyond a temporary such as ZvStdString("abc").
  const std::function<void(ZvStdString&)> ops[] = {
      [](ZvStdString& x) { x = "abc"; },
      [](ZvStdString& x) { x = ZvStdString("abc"); },
      [](ZvStdString& x) { x += 'c'; },
      [](ZvStdString& x) { x += "abc"; },
      [](ZvStdString& x) { x += ZvStdString("abc"); },
      [](ZvStdString& x) { x += x; },
  };
  for (const auto& op : ops) {
    EXPECT_EQ(Allocations([&] { op(s); }) <= 1, true);  // at most the temporary argument
    EXPECT_EQ(s.IsOkay(), ZV_OUT_OF_MEMORY);
    EXPECT_TRUE(s.InError());
  }
  // Once checked, it reads as an empty string.
  EXPECT_EQ(s.size(), 0u);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_TRUE(s == "");
  EXPECT_TRUE(s == ZvStdString());
  ZvStdString a("a");
  ASSERT_EQ(a.IsOkay(), ZV_OK);
  EXPECT_TRUE(s < a);
  EXPECT_FALSE(ZvStdString() < s);
  EXPECT_EQ(s.find('a'), ZvStdString::npos);
}

TEST_F(ZvStdStringTest, ErrorsCarryOverFromOtherStrings) {
  ZvStdString broken(static_cast<const char*>(nullptr));
  ASSERT_EQ(broken.IsOkay(), ZV_OUT_OF_MEMORY);
  ZvStdString a("abc"), b("abc"), c("abc");
  // Assigning, appending and copy-constructing from a broken string all pass its error on to the
  // target.
  a = broken;
  b += broken;
  ZvStdString d(broken);
  EXPECT_EQ(a.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(b.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(d.IsOkay(), ZV_OUT_OF_MEMORY);
  c += static_cast<const char*>(nullptr);  // a null text is taken like a null construction
  EXPECT_EQ(c.IsOkay(), ZV_OUT_OF_MEMORY);
  ZvStdString e("abc");
  // MarkInError puts a good string into the error state and drops its contents, so its size reads
  // 0.
  e.MarkInError();
  EXPECT_EQ(e.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(e.size(), 0u);
}

// ---- Access ---------------------------------------------------------------------------------

TEST_F(ZvStdStringTest, FindAndErase) {
  struct FindCase {
    const char* text;
    char c;
    uint32_t index;
  };
  // find returns the index of the first match, or npos. The '\xff' row shows a high byte is
  // matched like any other.
  const FindCase finds[] = {{"", 'x', ZvStdString::npos},
                            {"axbx", 'x', 1},
                            {"axbx", 'a', 0},
                            {"axbx", 'q', ZvStdString::npos},
                            {"ab\xff", '\xff', 2}};
  for (const FindCase& f : finds) {
    ZvStdString s(f.text);
    ASSERT_EQ(s.IsOkay(), ZV_OK);
    EXPECT_EQ(s.find(f.c), f.index) << f.text << " " << f.c;
  }
  ZvStdString embedded("a\0x", 3);
  ASSERT_EQ(embedded.IsOkay(), ZV_OK);
  // The search runs over the whole length, past an embedded NUL.
  EXPECT_EQ(embedded.find('x'), 2u);

  struct EraseCase {
    const char* text;
    uint32_t position, count;
    const char* rest;
  };
  const EraseCase erases[] = {{"abcde", 1, 2, "ade"},
                              {"abcde", 0, 5, ""},
                              {"abcde", 5, 0, "abcde"},
                              {"abcde", 3, 2, "abc"},
                              {"abcde", 0, 1, "bcde"}};
  for (const EraseCase& e : erases) {
    ZvStdString s(e.text);
    ASSERT_EQ(s.IsOkay(), ZV_OK);
    s.erase(e.position, e.count);
    EXPECT_EQ(Text(s), e.rest) << e.position << "," << e.count;
    ZvStdString t(e.text);
    ASSERT_EQ(t.IsOkay(), ZV_OK);
    // The iterator form of erase takes the same count and must give the same result as the index
    // form.
    t.erase(t.begin() + e.position, e.count);
    EXPECT_EQ(Text(t), e.rest) << e.position << "," << e.count;
  }
  ZvStdString empty;
  // Erasing nothing from an empty, unallocated string is allowed.
  empty.erase(0u, 0u);
  EXPECT_EQ(empty.size(), 0u);
}

TEST_F(ZvStdStringTest, ComparisonsAndIndexing) {
  struct Case {
    std::string a, b;
    bool less;
  };
  // Order is by unsigned bytes, then by length: "a" sorts before "\x80", and "a" sorts before
  // "a\0", so a trailing NUL still counts.
  const Case cases[] = {
      {"ab", "abc", true},
      {"abc", "abd", true},
      {"", "a", true},
      {"", "", false},
      {"abc", "abc", false},
      {"b", "ab", false},
      {"a", "\x80", true},
      {"\x80", "a", false},
      {std::string("a\0", 2), "a", false},
      {"a", std::string("a\0", 2), true},
  };
  for (const Case& c : cases) {
    // The strings are built from data and size so that embedded NULs are kept.
    ZvStdString a(c.a.data(), uint32_t(c.a.size())), b(c.b.data(), uint32_t(c.b.size()));
    ASSERT_EQ(a.IsOkay(), ZV_OK);
    ASSERT_EQ(b.IsOkay(), ZV_OK);
    EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
    EXPECT_EQ(a == b, c.a == c.b) << c.a << " == " << c.b;
    EXPECT_EQ(a != b, c.a != c.b) << c.a << " != " << c.b;
  }
  ZvStdString abc("abc");
  ASSERT_EQ(abc.IsOkay(), ZV_OK);
  EXPECT_TRUE(abc == "abc");
  EXPECT_FALSE(abc == "ab");
  EXPECT_TRUE(abc != "abd");
  EXPECT_EQ(abc.length(), 3u);
  EXPECT_EQ(abc[1], 'b');
  const ZvStdString& view = abc;
  EXPECT_EQ(view[2], 'c');
  EXPECT_EQ(view.end() - view.begin(), 3);
  abc[1] = 'B';
  EXPECT_EQ(Text(abc), "aBc");
}

TEST_F(ZvStdStringTest, TextForms) {
  ZvStdString empty, alsoEmpty("");
  ASSERT_EQ(alsoEmpty.IsOkay(), ZV_OK);
  EXPECT_STREQ(empty.c_str(), "");
  // Every empty string hands out one and the same empty text, whether or not it was built from "".
  EXPECT_EQ(empty.c_str(), alsoEmpty.c_str());  // one shared empty text
  ZvStdString s("abc");
  ASSERT_EQ(s.IsOkay(), ZV_OK);
  EXPECT_STREQ(s.c_str(), "abc");
  s.erase(1u, 1u);
  // After an erase the terminator is written at the new length.
  EXPECT_STREQ(s.c_str(), "ac");  // the terminator follows the current length
  ZvStdString embedded("x\0y", 3);
  ASSERT_EQ(embedded.IsOkay(), ZV_OK);
  std::ostringstream out;
  out << s << "|" << empty << "|" << embedded;
  // Stream output stops at the first NUL, so "x\0y" prints as "x".
  EXPECT_EQ(out.str(), "ac||x");
}

// ---- Unchecked flag -------------------------------------------------------------------------

TEST_F(ZvStdStringDeathTest, ReadingBeforeIsOkayEndsTheProcess) {
  struct Case {
    const char* name;
    std::function<void(ZvStdString&)> read;
  };
  // Every accessor, comparison, substring and stream read listed here is guarded: after the
  // fallible "abc" construction, each one ends the process unless IsOkay came first.
  const Case reads[] = {
      {"length", [](ZvStdString& s) { (void)s.length(); }},
      {"size", [](ZvStdString& s) { (void)s.size(); }},
      {"begin", [](ZvStdString& s) { (void)s.begin(); }},
      {"end", [](ZvStdString& s) { (void)s.end(); }},
      {"const begin", [](ZvStdString& s) { (void)static_cast<const ZvStdString&>(s).begin(); }},
      {"const end", [](ZvStdString& s) { (void)static_cast<const ZvStdString&>(s).end(); }},
      {"index", [](ZvStdString& s) { (void)s[0]; }},
      {"const index", [](ZvStdString& s) { (void)static_cast<const ZvStdString&>(s)[0]; }},
      {"c_str", [](ZvStdString& s) { (void)s.c_str(); }},
      {"find", [](ZvStdString& s) { (void)s.find('a'); }},
      {"erase", [](ZvStdString& s) { s.erase(0u, 1u); }},
      {"erase at", [](ZvStdString& s) { s.erase(s.begin(), 0u); }},
      {"equal", [](ZvStdString& s) { (void)(s == ZvStdString()); }},
      {"equal other", [](ZvStdString& s) { (void)(ZvStdString() == s); }},
      {"equal text", [](ZvStdString& s) { (void)(s == "abc"); }},
      {"less", [](ZvStdString& s) { (void)(s < ZvStdString()); }},
      {"substring", [](ZvStdString& s) { ZvStdString sub(s, 0); }},
      {"stream",
       [](ZvStdString& s) {
         std::ostringstream out;
         out << s;
       }},
  };
  // Every operation that may fail sets the flag, also when it succeeds.
  const std::function<void(ZvStdString&)> fallible[] = {
      [](ZvStdString& s) { s = ZvStdString("abc"); },
      [](ZvStdString& s) { s = "abc"; },
      [](ZvStdString& s) { s += 'a'; },
      [](ZvStdString& s) { s += "bc"; },
      [](ZvStdString& s) { s += ZvStdString("bc"); },
  };
  for (const Case& c : reads) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          ZvStdString s("abc");
          c.read(s);
        },
        ::testing::ExitedWithCode(1), ZV_DEATH_RE(kStringAssertion));
    for (const auto& op : fallible) {
      ZvStdString s("abc");
      op(s);
      ASSERT_EQ(s.IsOkay(), ZV_OK);
      // The same read is allowed once the preceding fallible operation has been checked.
      c.read(s);  // fine once checked
    }
  }
  // An earlier check does not carry over: the fallible operation sets the flag again, and the
  // unchecked size() then ends the process.
  for (const auto& op : fallible) {
    EXPECT_EXIT(
        {
          ZvStdString s("abc");
          (void)s.IsOkay();
          op(s);
          (void)s.size();
        },
        ::testing::ExitedWithCode(1), ZV_DEATH_RE(kStringAssertion));
  }
  // A string reached after a failed operation, read before IsOkay.
  EXPECT_EXIT(
      {
        ZvStdString s("abc");
        (void)s.IsOkay();
        ZvFailAllocationAfter(1);
        s += "defghijk";
        (void)s.size();
      },
      ::testing::ExitedWithCode(1), ZV_DEATH_RE(kStringAssertion));
  // The results of operator+ and of an empty byte construction carry the flag too.
  EXPECT_EXIT((void)(ZvStdString("a") + "b").size(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(kStringAssertion));
  // Building from null bytes with count zero gives an empty string without allocating, yet it
  // still has to be checked before it is read.
  EXPECT_EXIT((void)ZvStdString(nullptr, 0u).size(), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(kStringAssertion));
}

TEST_F(ZvStdStringDeathTest, RangeAssertions) {
  // With "abcde" (length 5), indexing at 5 or 7, erasing from 3 for 3 or from 5 for 0xFFFFFFFF, a
  // substring starting at 6, and one spanning 2..6 all run out of range. Comparing with a null
  // text and erasing before begin() are rejected as well. Each may be caught in ZvStdString or in
  // ZvCommon.h.
  const std::function<void(ZvStdString&)> misuses[] = {
      [](ZvStdString& s) { s.erase(3u, 3u); },           // past the end
      [](ZvStdString& s) { s.erase(5u, 0xFFFFFFFFu); },  // would wrap in 32 bits
      [](ZvStdString& s) { (void)s[5]; },
      [](ZvStdString& s) { (void)static_cast<const ZvStdString&>(s)[7]; },
      [](ZvStdString& s) { (void)(s == static_cast<const char*>(nullptr)); },
      [](ZvStdString& s) { ZvStdString sub(s, 6); },
      [](ZvStdString& s) { ZvStdString sub(s, 2, 4); },
      [](ZvStdString& s) { s.erase(s.begin() - 1, 1u); },  // before the buffer
  };
  for (const auto& misuse : misuses) {
    EXPECT_EXIT(
        {
          ZvStdString s("abcde");
          (void)s.IsOkay();
          misuse(s);
        },
        ::testing::ExitedWithCode(1),
        ZV_DEATH_RE("^Assertation failure in .*(ZvStdString\\.(h|cpp)|ZvCommon\\.h), line [0-9]+\n$"));
  }
}

// ---- Fault injection ------------------------------------------------------------------------

TEST_F(ZvStdStringTest, FailedAllocationsAlwaysGiveTheStickyErrorState) {
  const ZvStdString tail("-tail-of-some-length-");
  ASSERT_EQ(tail.IsOkay(), ZV_OK);
  // Steps on one target string, with the expected text as a model.
  const std::function<void(ZvStdString&, std::string&)> steps[] = {
      [](ZvStdString& s, std::string& m) {
        for (int i = 0; i < 9; ++i) {
          s += char('a' + i);
          m += char('a' + i);
        }
      },
      [](ZvStdString& s, std::string& m) {
        s += "0123456789";
        m += "0123456789";
      },
      [&](ZvStdString& s, std::string& m) {
        s += tail;
        m += tail.c_str();
      },
      [](ZvStdString& s, std::string& m) {
        s += s;
        m += m;
      },
      [](ZvStdString& s, std::string& m) {
        s = s.c_str() + 3;
        m = m.substr(3);
      },
      [](ZvStdString& s, std::string& m) {
        s += s.c_str() + 1;
        m += m.substr(1);
      },
      [](ZvStdString& s, std::string& m) {
        s = "x" + s;
        m = "x" + m;
      },
      [](ZvStdString& s, std::string& m) {
        s = s + "y";
        m = m + "y";
      },
      [](ZvStdString& s, std::string& m) {
        ZvStdString copy(s);
        s += copy;
        m += m;
      },
      [](ZvStdString& s, std::string& m) {
        s = ZvStdString(100u, 'z');
        m = std::string(100, 'z');
      },
  };
  bool sawSuccess = false, sawFailure = false;
  // Each value of n moves the injected failure to a different point in the same step sequence;
  // sawSuccess and sawFailure confirm that both outcomes were reached.
  for (uint32_t n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    ZvStdString s("start");
    std::string model = "start";
    ASSERT_EQ(s.IsOkay(), ZV_OK);
    ZvFailAllocationAfter(n);
    bool failed = false;
    for (const auto& step : steps) {
      step(s, model);
      ZvResultCode rc = s.IsOkay();
      // After the first failure every later step must still report out of memory, even a step that
      // assigns a freshly built string.
      if (failed) {
        ASSERT_EQ(rc, ZV_OUT_OF_MEMORY);  // sticky
      } else if (rc != ZV_OK) {
        ASSERT_EQ(rc, ZV_OUT_OF_MEMORY);
        failed = true;
      }
    }
    ZvFailAllocationAfter(0);
    // Injection is turned off before the checks, so reading the result cannot itself fail.
    if (failed) {
      sawFailure = true;
      // A string that failed reads as empty, while one that never failed must match the model text
      // exactly.
      EXPECT_TRUE(s.InError());
      EXPECT_EQ(s.size(), 0u);
      EXPECT_STREQ(s.c_str(), "");
    } else {
      sawSuccess = true;
      EXPECT_EQ(Text(s), model);
    }
  }
  EXPECT_TRUE(sawSuccess);
  EXPECT_TRUE(sawFailure);
}

// ---- ZvOrderedCharPointer -------------------------------------------------------------------

TEST_F(ZvStdStringTest, OrderedCharPointerFollowsByteOrder) {
  struct Case {
    const char* a;
    const char* b;
    bool less, equal;
  };
  // Order is by unsigned bytes with a prefix first: "b" sorts before "ba", "z" before "\x80", and
  // "\xff" after "\x80".
  const Case cases[] = {{"b", "ba", true, false},      {"ba", "b", false, false},
                        {"a", "b", true, false},       {"abc", "abc", false, true},
                        {"", "a", true, false},        {"z", "\x80", true, false},
                        {"\xff", "\x80", false, false}};
  for (const Case& c : cases) {
    // The copy gives b a different address from any literal, so equality has to compare the texts;
    // get must still return the pointer that was stored.
    std::string copyOfB = c.b;  // equality compares texts, not addresses
    ZvOrderedCharPointer a(c.a), b;
    b = copyOfB.c_str();
    EXPECT_EQ(a < b, c.less) << c.a << " < " << c.b;
    EXPECT_EQ(a == b, c.equal) << c.a << " == " << c.b;
    EXPECT_EQ(b.get(), copyOfB.c_str());
  }
}

// ---- ZvStringAccumulator --------------------------------------------------------------------

TEST_F(ZvStdStringTest, AccumulatorCollectsAndReuses) {
  ZvStringAccumulator acc;
  EXPECT_EQ(acc.Length(), 0u);
  // With no buffer yet, c_str still returns an empty text.
  EXPECT_STREQ(acc.c_str(), "");  // nothing appended yet: no buffer to write into
  uint64_t bytes = 0;
  // The first append takes one 8-byte block (capacity 7), and the next two characters fit in it.
  EXPECT_EQ(Allocations(
                [&] {
                  EXPECT_EQ(acc += 'a', ZV_OK);
                  EXPECT_EQ(acc += 'b', ZV_OK);
                  EXPECT_EQ(acc += 'c', ZV_OK);
                },
                &bytes),
            1);
  EXPECT_EQ(bytes, 8u);  // capacity 7
  EXPECT_EQ(acc.Length(), 3u);
  EXPECT_STREQ(acc.c_str(), "abc");
  acc.Clear();
  EXPECT_EQ(acc.Length(), 0u);
  EXPECT_STREQ(acc.c_str(), "");
  // Clear keeps the buffer, so six characters fit in the existing capacity 7 with no new
  // allocation.
  EXPECT_EQ(Allocations([&] { EXPECT_EQ(acc += "abcdef", ZV_OK); }), 0);  // the buffer is reused
  EXPECT_STREQ(acc.c_str(), "abcdef");

  ZvStringAccumulator eight;
  // A first append longer than 7 sizes the block to fit exactly: 8 characters take 9 bytes, as the
  // string's construction does.
  EXPECT_EQ(Allocations([&] { EXPECT_EQ(eight += "abcdefgh", ZV_OK); }, &bytes), 1);
  EXPECT_EQ(bytes, 9u);  // capacity 8
  EXPECT_EQ(eight += "", ZV_OK);
  EXPECT_STREQ(eight.c_str(), "abcdefgh");
  // Successful appends leave no trace entries.
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvStdStringTest, AccumulatorAppendsItsOwnText) {
  ZvStringAccumulator acc;
  std::string model;
  for (const char* chunk : {"abc", "defg", "h"}) {
    ASSERT_EQ(acc += chunk, ZV_OK);
    model += chunk;
    // The argument points into the accumulator's own block; the growth must copy it before the old
    // block is freed.
    ASSERT_EQ(acc += acc.c_str(), ZV_OK);  // grows past the block the text lies in
    model += model;
    ASSERT_EQ(acc += acc.c_str() + 2, ZV_OK);
    model += model.substr(2);
    EXPECT_EQ(std::string(acc.c_str()), model);
  }
}

TEST_F(ZvStdStringTest, AccumulatorKeepsItsContentsWhenItCannotGrow) {
  // Each run moves the failure point within twelve appends that alternate a single character and
  // seven characters.
  for (uint32_t n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    qkos_ClearTrace();
    ZvStringAccumulator acc;
    std::string model;
    ZvFailAllocationAfter(n);
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
      const bool text = i % 2;
      ZvResultCode rc = text ? (acc += "0123456") : (acc += char('a' + i));
      if (rc == ZV_OK) {
        model += text ? "0123456" : std::string(1, char('a' + i));
      } else {
        // A failed append returns out of memory and leaves exactly one trace entry, from
        // ZvStringAccumulator.h; the trace is cleared so the next failure can be counted alone.
        ASSERT_EQ(rc, ZV_OUT_OF_MEMORY);
        ++failures;
        ASSERT_EQ(qkos_GetTrace().size(), 1u);
        EXPECT_EQ(qkos_GetTrace()[0].code, ZV_OUT_OF_MEMORY);
        EXPECT_EQ(qkos_GetTrace()[0].file, "ZvStringAccumulator.h");
        qkos_ClearTrace();
      }
      // Unlike ZvStdString, the accumulator keeps all it had on failure: length and text still
      // match the model, which holds only the appends that succeeded.
      ASSERT_EQ(acc.Length(), model.size());
      ASSERT_EQ(std::string(acc.c_str()), model);
    }
    ZvFailAllocationAfter(0);
    // At most one append fails in each run.
    EXPECT_LE(failures, 1);
  }
}

}  // namespace
