// Result codes, the failure trace, assertion handlers, error texts and raw allocation.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cstring>
#include <string>
#include <vector>

#include "qk/QkMemPool.h"
#include "qk/qkos.h"
#include "ZvCommon.h"
#include "ZvTestHooks.h"

namespace {

// A regular expression that matches exactly `text` (the whole error stream of a dead child).
std::string Exactly(const std::string& text) {
  std::string re = "^";
  for (char c : text) {
    if (std::strchr(".[]{}()\\*+?|^$", c)) re += '\\';
    re += c;
  }
  return re + "$";
}

// One trace record without its line number, so expected traces don't depend on source lines.
// operator== compares all three fields, and operator<< lets gtest print a mismatch.
struct Entry {
  int32_t code;
  std::string file;
  std::string text;
  bool operator==(const Entry& o) const {
    return code == o.code && file == o.file && text == o.text;
  }
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << "{" << e.code << ", " << e.file << ", \"" << e.text << "\"}";
}

// The trace without line numbers.
std::vector<Entry> Trace() {
  std::vector<Entry> out;
  for (const QkosTraceEntry& e : qkos_GetTrace()) out.push_back({e.code, e.file, e.text});
  return out;
}

class ZvCommonTest : public ::testing::Test {
 protected:
  // Every test starts and ends with an empty trace and with allocation-failure injection reset.
  // TearDown also resets the kernel-side injection that the pool test sets.
  void SetUp() override {
    qkos_ClearTrace();
    ZvFailAllocationAfter(0);
  }
  void TearDown() override {
    ZvFailAllocationAfter(0);
    qkos_FailAllocationAfter(0);
    qkos_ClearTrace();
  }
};

using ZvCommonDeathTest = ZvCommonTest;

// ---- Assertion handlers ---------------------------------------------------------------------

TEST_F(ZvCommonTest, HoldingConditionsLeaveNoTrace) {
  // A holding condition, whether nonzero or true, records nothing. zv_assert2 then returns ZV_OK
  // whatever code it was given.
  zv_assert(1, "f.cpp", 3);
  zv_assert(true, "f.cpp", 3);
  EXPECT_EQ(zv_assert2(7, "f.cpp", 4, ZV_ASSERT_FAILURE), ZV_OK);
  EXPECT_EQ(zv_assert2(true, "f.cpp", 4, 2329), ZV_OK);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvCommonTest, ContinuingAssertionReportsAndReturnsTheGivenCode) {
  struct Case {
    ZvResultCode code;
    std::vector<Entry> trace;
  };
  // The continuing entry always records only the base name of the caller's file (dir/f.cpp becomes
  // f.cpp), while the error stream shows the full path. A nonzero code adds a second entry from
  // ZvCommon.cpp carrying the code.
  const Entry continuing{1005, "f.cpp", "Assert Failure - Continuing"};
  const Case cases[] = {
      {ZV_OK, {continuing}},  // a pure warning
      {ZV_ASSERT_FAILURE, {continuing, {1005, "ZvCommon.cpp", ""}}},
      {2329, {continuing, {2329, "ZvCommon.cpp", ""}}},
      {ZV_INVALID_INPUT, {continuing, {1007, "ZvCommon.cpp", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The trace builds up across calls, so each case clears it first.
    qkos_ClearTrace();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(zv_assert2(0, "dir/f.cpp", 12, c.code), c.code);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Assertation failure in dir/f.cpp, line 12\n");
    EXPECT_EQ(Trace(), c.trace);
    EXPECT_EQ(qkos_GetTrace()[0].line, 12u);  // the line the caller named
  }
  qkos_ClearTrace();
  ::testing::internal::CaptureStderr();
  // false behaves like 0, giving the continuing entry plus the ZvCommon.cpp entry.
  EXPECT_EQ(zv_assert2(false, "f.cpp", 12, ZV_ASSERT_FAILURE), ZV_ASSERT_FAILURE);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Trace().size(), 2u);
}

TEST_F(ZvCommonDeathTest, UnrecoverableAssertionEndsTheProcess) {
  // An unrecoverable assertion writes exactly one error-stream line, with the full path as given,
  // and exits with code 1.
  EXPECT_EXIT(zv_assert(0, "src/f.cpp", 42), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(Exactly("Assertation failure in src/f.cpp, line 42\n")));
  EXPECT_EXIT(zv_assert(false, "g.h", 7), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(Exactly("Assertation failure in g.h, line 7\n")));
  // The trace entry is made before the error-stream line.
  EXPECT_EXIT(
      {
        qkos_SetTracePrinting(true);
        zv_assert(0, "src/f.cpp", 42);
      },
      ::testing::ExitedWithCode(1),
      ZV_DEATH_RE("1005 f\\.cpp:42 Assert Failure - Unrecoverable\nAssertation failure in src/f\\.cpp, line 42\n$"));
}

TEST_F(ZvCommonDeathTest, FailureWritesItsMessageOnASecondLine) {
  // zv_failure adds a colon to the header line and puts the message on its own line, indented four
  // spaces. ZV_FAILURE supplies this file's path and its own line.
  EXPECT_EXIT(zv_failure("Unknown unit type", "f", 1026), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(Exactly("Assertation failure in f, line 1026:\n    Unknown unit type\n")));
  EXPECT_EXIT(
      ZV_FAILURE("Pure virtual function ZvProgressTrackerInterface::Heartbeat called"),
      ::testing::ExitedWithCode(1),
      ZV_DEATH_RE("^Assertation failure in .*ZvCommonTest\\.cpp, line [0-9]+:\n    Pure virtual function "
      "ZvProgressTrackerInterface::Heartbeat called\n$"));
  // Its trace entry carries no text.
  EXPECT_EXIT(
      {
        qkos_SetTracePrinting(true);
        zv_failure("Unknown entity type", "f.cpp", 9);
      },
      ::testing::ExitedWithCode(1),
      ZV_DEATH_RE("^qkos: 1005 f\\.cpp:9\nAssertation failure in f\\.cpp, line 9:\n"));
}

// ---- Failure trace --------------------------------------------------------------------------

ZvResultCode Innermost(ZvResultCode code) {
  // Each level that sees the failure records one entry with the same code. ZV_FAIL_WITH records
  // where the failure starts, ZV_CHECK records it again as it passes up through Middle, and
  // ZV_REPORT records it in Outer.
  if (code != ZV_OK) ZV_FAIL_WITH(code);
  return ZV_OK;
}

ZvResultCode Middle(ZvResultCode code) {
  ZV_CHECK(Innermost(code));
  return ZV_OK;
}

ZvResultCode Outer(ZvResultCode code) {
  ZvResultCode rc = Middle(code);
  if (rc != ZV_OK) ZV_REPORT(rc);
  return rc;
}

TEST_F(ZvCommonTest, EachFailingLevelAddsOneEntry) {
  EXPECT_EQ(Outer(ZV_OK), ZV_OK);
  EXPECT_TRUE(qkos_GetTrace().empty());

  EXPECT_EQ(Outer(2319), 2319);
  // Three levels give three identical entries for code 2319, each naming this file's base name.
  const std::vector<Entry> expected(3, Entry{2319, "ZvCommonTest.cpp", ""});
  EXPECT_EQ(Trace(), expected);
}

TEST_F(ZvCommonTest, WideTextOverloadForwardsCodeFileAndLine) {
  // The wide-text overload keeps the code, the file's base name and the given line. It stores no
  // text, whether the text is null or not.
  qkos_ErrorMessage(1007, "dir/w.cpp", int32_t(5), static_cast<const char16_t*>(nullptr));
  qkos_ErrorMessage(1002, "w.cpp", int32_t(6), u"ignored");
  EXPECT_EQ(Trace(), (std::vector<Entry>{{1007, "w.cpp", ""}, {1002, "w.cpp", ""}}));
  EXPECT_EQ(qkos_GetTrace()[0].line, 5u);
}

// ---- ZvPointerDifference ---------------------------------------------------------------------

TEST_F(ZvCommonTest, PointerDifferenceCountsElements) {
  // The result counts elements, not bytes. For example, values+10 minus values gives 10 doubles,
  // and text+5 minus text+1 gives 4 chars.
  double values[10] = {};
  EXPECT_EQ(ZvPointerDifference(values + 3, values + 3), 0u);
  EXPECT_EQ(ZvPointerDifference(values + 10, values), 10u);
  const char* text = "abcdef";
  EXPECT_EQ(ZvPointerDifference(text + 5, text + 1), 4u);
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvCommonDeathTest, NegativePointerDifferenceFailsTheAssertion) {
  // With the first pointer before the second the difference would be negative, and an
  // unrecoverable assertion in ZvCommon.h ends the process.
  int values[4] = {};
  EXPECT_EXIT(ZvPointerDifference(values + 1, values + 2), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("^Assertation failure in .*ZvCommon\\.h, line [0-9]+\n$"));
}

// ---- Error texts ----------------------------------------------------------------------------

TEST_F(ZvCommonTest, ErrorTextsAreReturnedExactly) {
  struct Row {
    ZvResultCode code;
    const char* text;
  };
  // Codes without a text, and codes outside the table (0, -1, 99999 and the int32 limits), give an
  // empty string, never null. The lookups leave no trace.
  const Row rows[] = {
      {1000, ""},
      {1001, ""},
      {1002, "Out of memory"},
      {1003, "Unknown error"},
      {1005, "Assert failure"},
      {1006, "(Ruvo internal error) NULL pointer"},
      {1007, "(Ruvo internal error) Invalid input"},
      {1008, ""},
      {1025, "(Ruvo internal error) Axis inside face"},
      {2004, "Error writing file to disk - Try Removing (ReadOnly) protection in Current Folder"},
      {2021, "Type mismatch in free-formated data"},
      {2101, "Linear path type not defined by IGES spec" "ification"},
      {2151, "Curve definition error (e.g. n+p+1!=m)"},
      {2158, "Derivative value error (e.g. C'(u)=0.0)"},
      {2171, "Knot multiplicity error (kml > degree)"},
      {2203, "Loops must be correctly ordered or correctly orientated."},
      {2308, ""},
      {2319, "User signaled an abort"},
      {2328, "Entity requires Ostrel or TROVIX++ to process"},
      {2336,
       "Parasolid and UG translators must have (correct) path to schema set in ZvImportOptions"},
      {2340, ""},
      {2342, "Creating a blend surface required negating one of it's offsets"},
      {2347, ""},
      {2352,
       "Data was exported, but there were significant problems doing so, which may lead to missing "
       "or incorrect topology"},
      {2353, "We do not know how to process variable blends yet"},
      {2354, ""},
      {0, ""},
      {-1, ""},
      {99999, ""},
      {INT32_MIN, ""},
      {INT32_MAX, ""},
  };
  for (const Row& r : rows) {
    const char* text = ZvLookupErrorMessage(r.code);
    ASSERT_NE(text, nullptr) << r.code;
    EXPECT_STREQ(text, r.text) << r.code;
  }
  EXPECT_TRUE(qkos_GetTrace().empty());
}

// ---- Raw allocation -------------------------------------------------------------------------

TEST_F(ZvCommonTest, AllocateGivesWritableBlocksOfCountTimesSize) {
  uint64_t before = ZvAllocationCount();
  // 16 × 24 gives a 384-byte block counted as one allocation. Writing all 384 bytes lets the
  // sanitizer catch a block that is too small.
  char* p = ZvAllocate(16, 24);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(ZvLastAllocationBytes(), 384u);
  EXPECT_EQ(ZvAllocationCount(), before + 1);
  std::memset(p, 0x5A, 384);  // the sanitizer build checks the bounds
  ZvFree(p);
  ZvFree(nullptr);

  // An empty string still needs one byte, for its terminator.
  char* empty = ZvStrDup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ZvLastAllocationBytes(), 1u);
  EXPECT_EQ(empty[0], '\0');
  ZvFree(empty);

  char* copy = ZvStrDup("abc");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "abc");
  ZvFree(copy);
  EXPECT_EQ(ZvStrDup(nullptr), nullptr);  // nothing to copy, nothing allocated
}

TEST_F(ZvCommonTest, AllocationSizeOverflowGivesNull) {
  // The product is formed in 64 bits; a product past 32 bits is refused, not wrapped.
  const uint32_t pairs[][2] = {
      {0x10000, 0x10000}, {0xFFFFFFFF, 2}, {2, 0x80000000}, {0xFFFFFFFF, 0xFFFFFFFF}};
  for (const auto& pair : pairs)
    EXPECT_EQ(ZvAllocate(pair[0], pair[1]), nullptr) << pair[0] << "x" << pair[1];
}

TEST_F(ZvCommonTest, InjectedAllocationFailureHitsTheNthAllocation) {
  ZvFailAllocationAfter(2);
  char* first = ZvAllocate(4, 1);
  EXPECT_NE(first, nullptr);
  // ZvStrDup draws on the same injected counter as ZvAllocate.
  EXPECT_EQ(ZvStrDup("abc"), nullptr);  // the second one fails
  char* third = ZvAllocate(4, 1);
  EXPECT_NE(third, nullptr);  // injection is used up
  ZvFree(first);
  ZvFree(third);
}

// ---- Translator pool ------------------------------------------------------------------------

struct PooledRecord : public ZvNewDelete {
  int32_t a;
  double b;
  char c[13];
};

TEST_F(ZvCommonTest, PoolFunctionsBeforeCreationDoNotFail) {
  // Cleaning and compacting with no pool are harmless, and cleaning twice is too.
  ZvNewDelete::CleanZVPool();  // no pool from here on, whatever ran before
  ZvNewDelete::CompactZVPool();
  ZvNewDelete::CleanZVPool();
  ZvNewDelete::CleanZVPool();
  EXPECT_EQ(ZvNewDelete::GetZVPool(), nullptr);
  // Without a pool, objects come from the kernel's general memory.
  PooledRecord* r = new PooledRecord;
  ASSERT_NE(r, nullptr);
  delete r;
}

TEST_F(ZvCommonTest, PoolObjectsAreZeroFilledAndReturnedToThePool) {
  ZvNewDelete::CreateZVPool();
  QkMemPool* pool = ZvNewDelete::GetZVPool();
  ASSERT_NE(pool, nullptr);
  // The pool's block count rises by one per live object and falls back when the object is deleted.
  ZvNewDelete::CreateZVPool();  // a second creation keeps the pool
  EXPECT_EQ(ZvNewDelete::GetZVPool(), pool);

  uint32_t blocks = pool->GetBlockCount();
  // Calling operator new directly runs no constructor, so the bytes read are exactly as the pool
  // handed them out.
  void* raw = PooledRecord::operator new(sizeof(PooledRecord));
  ASSERT_NE(raw, nullptr);
  const unsigned char* bytes = static_cast<const unsigned char*>(raw);
  for (size_t i = 0; i < sizeof(PooledRecord); ++i) ASSERT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(pool->GetBlockCount(), blocks + 1);
  PooledRecord::operator delete(raw);
  EXPECT_EQ(pool->GetBlockCount(), blocks);

  PooledRecord* kept = new PooledRecord;  // destroying the pool releases what is left in it
  ASSERT_NE(kept, nullptr);
  ZvNewDelete::CompactZVPool();
  ZvNewDelete::CleanZVPool();
  EXPECT_EQ(ZvNewDelete::GetZVPool(), nullptr);
}

TEST_F(ZvCommonTest, PoolAllocationFailureGivesNullWithoutConstruction) {
  // The kernel allocator's injected failure reaches this class's operator new, which yields null,
  // and no constructor runs. The next new succeeds because the injection is spent.
  qkos_FailAllocationAfter(1);
  PooledRecord* r = new PooledRecord;
  EXPECT_EQ(r, nullptr);
  r = new PooledRecord;
  EXPECT_NE(r, nullptr);
  delete r;
}

// ---- Guard bytes ----------------------------------------------------------------------------

TEST_F(ZvCommonTest, GuardIsThirtyTwoZs) {
  // A fresh guard holds 32 'Z' bytes. Assignment overwrites the 'x' in other, so its check passes.
  static_assert(sizeof(ZvGuardedBorderSpace) == 32);
  ZvGuardedBorderSpace guard;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(guard.Bytes()[i], 'Z');
  guard.AssertValid();
  ZvGuardedBorderSpace other;
  other.Bytes()[3] = 'x';
  other = guard;  // assignment copies the 32 bytes
  other.AssertValid();
  EXPECT_TRUE(qkos_GetTrace().empty());
}

TEST_F(ZvCommonDeathTest, ChangedGuardByteEndsTheProcess) {
  // Any changed byte fails an unrecoverable assertion in ZvCommon.cpp. Here the 17th byte and the
  // first fail through AssertValid, and the last fails in the destructor.
  const char* expected = "^Assertation failure in .*ZvCommon\\.cpp, line [0-9]+\n$";
  EXPECT_EXIT(
      {
        ZvGuardedBorderSpace guard;
        guard.Bytes()[16] = 0;  // the 17th byte
        guard.AssertValid();
      },
      ::testing::ExitedWithCode(1), ZV_DEATH_RE(expected));
  EXPECT_EXIT(
      {
        ZvGuardedBorderSpace guard;
        guard.Bytes()[31] = 'z';
      },  // checked by the destructor
      ::testing::ExitedWithCode(1), ZV_DEATH_RE(expected));
  EXPECT_EXIT(
      {
        qkos_SetTracePrinting(true);
        ZvGuardedBorderSpace guard;
        guard.Bytes()[0] = 'Y';
        guard.AssertValid();
      },
      ::testing::ExitedWithCode(1),
      ZV_DEATH_RE("^qkos: 1005 ZvCommon\\.cpp:[0-9]+ Assert Failure - Unrecoverable\n"));
}

}  // namespace
