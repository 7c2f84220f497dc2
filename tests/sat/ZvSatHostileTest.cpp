// Hostile input: every malformed, truncated or oversized text ends with a result code in
// bounded time, without a crash, a leak or an exit.
#include <gtest/gtest.h>

#include <string>

#include "ZvSatTestUtil.h"
#include "ZvTestHooks.h"

using namespace sattest;

namespace {

// A small file with a record count, subtypes, references, counted strings and gaps.
const std::string kCounted =
    "700 4 1 0 \n@5 tests 7 SAT 7.0 0  \n1 1e-06 1e-10 \n"
    "-0 xbody $-1 -1 $-1 $1 $-1 $-1 #\n"
    "-1 xintcurve-xcurve $-1 -1 $-1 forward { xexactcur full { inner 1.5 } 2 } I F 2.5 #\n"
    "-3 name-xattrib $-1 -1 $0 @6 a#b}{c 1.#INF #\n"
    "-4 xintcurve-xcurve $-1 -1 $-1 forward { ref 1 } { ref 0 } I I #\n";

TEST(ZvSatHostile, EveryTruncationOfACountedFileFails) {
  // With a record count, the text must hold every record: any cut before the last "#" fails.
  const size_t complete = kCounted.rfind('#') + 1;
  for (size_t n = 0; n <= kCounted.size(); ++n) {
    ZvSatFile file;
    ZvResultCode rc = ReadText(kCounted.substr(0, n), file);
    if (n < complete) {
      EXPECT_NE(rc, ZV_OK) << "cut at " << n << ": " << kCounted.substr(0, n);
    } else {
      EXPECT_EQ(rc, ZV_OK) << n;
    }
  }
}

TEST(ZvSatHostile, EveryTruncationOfAnUncountedFileEnds) {
  std::string text = RoundTrip(kCounted);
  text.replace(0, 5, "700 0");
  for (size_t n = 0; n <= text.size(); ++n) {
    ZvSatFile file;
    ZvResultCode rc = ReadText(text.substr(0, n), file);
    EXPECT_TRUE(rc == ZV_OK || rc == ZV_FAIL) << n << " " << rc;
    if (rc == ZV_OK) {
      // What was read writes and reads back.
      std::string out;
      ASSERT_EQ(WriteText(file, out), ZV_OK);
      ZvSatFile back;
      EXPECT_EQ(ReadText(out, back), ZV_OK) << out;
    }
  }
}

TEST(ZvSatHostile, MalformedTexts) {
  struct Case {
    const char* name;
    std::string text;
    ZvResultCode rc;
  };
  const std::string h = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";
  const Case cases[] = {
      {"empty", "", ZV_FAIL},
      {"not a number", "abc 0 1 0 \n", ZV_FAIL},
      {"huge version", "99999999999 0 1 0 \n", ZV_FAIL},
      {"negative version", "-5 0 1 0 \n", ZV_FAIL},
      {"negative count", "700 -3 1 0 0  0  0  1 1e-06 1e-10 \n", ZV_FAIL},
      {"huge count", "700 99999999999 1 0 0  0  0  1 1e-06 1e-10 \n", ZV_FAIL},
      {"largest count, short text", "700 2147483647 1 0 0  0  0  1 1e-06 1e-10 -0 a $-1 -1 #\n",
       ZV_FAIL},
      {"largest count, end marker",
       "700 2147483647 1 0 0  0  0  1 1e-06 1e-10 -0 a $-1 -1 #\nEnd-of-ACIS-data\n", ZV_OK},
      {"huge string length", "700 0 1 0 @2147483647 abc", ZV_FAIL},
      {"string length past the end", "700 0 1 0 @999999 abc 0  0  1 1e-6 1e-10 \n", ZV_FAIL},
      {"huge index word", h + "-99999999999 a $-1 -1 #\n", ZV_FAIL},
      {"largest index word", h + "-2147483647 a $-1 -1 #\nb $-1 -1 #\n", ZV_FAIL},
      {"duplicate index", h + "-4 a $-1 -1 #\n-4 b $-1 -1 #\n", ZV_FAIL},
      {"duplicate index, apart", h + "-4 a $-1 -1 #\n-9 b $-1 -1 #\n-4 c $-1 -1 #\n", ZV_FAIL},
      {"no terminator", h + "-0 a $-1 -1 $5 $6", ZV_FAIL},
      {"open subtype", h + "-0 a $-1 -1 { xexactcur 1 2 #\n-1 b $-1 -1 #\n", ZV_FAIL},
      {"counted string past the end", h + "-0 a $-1 -1 @99 short #\n", ZV_FAIL},
      {"index word then nothing", h + "-5", ZV_OK},
      {"index word then end", h + "-5 ", ZV_FAIL},
      {"stray closing braces", h + "-0 a $-1 -1 } } #\n", ZV_OK},
      {"nul bytes", h + std::string("-0 a\0b $-1 -1 \0 #\n", 18), ZV_OK},
      {"binary noise", h + "\xff\xfe\x01\x02 #\n", ZV_OK},
      {"bare terminators", h + "# # # #\n", ZV_OK},
  };
  for (const Case& c : cases) {
    ZvSatFile file;
    qkos_ClearTrace();
    testing::internal::CaptureStdout();
    ZvResultCode rc = ReadText(c.text, file);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, c.rc) << c.name;
    if (rc != ZV_OK) {
      EXPECT_FALSE(qkos_GetTrace().empty()) << c.name;
    }
  }
}

// Odd texts that once read write back in a form that reads to the same records.
TEST(ZvSatHostile, OddTextsRoundTripStably) {
  const std::string h = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";
  const char* records[] = {
      "-0 a $-1 -1 @33#\n",                     // "@" and digits before the terminator
      "-0 a $-1 -1 { s 1 }@3  4 #\n",           // a counted string right after a subtype
      "-0 a $-1 -1 1.#INF 2.#IND -1.#QNAN #\n",  // "#" after "." is text
      "-0 a $-1 -1 x. #\n",
      "-0 a $-1 -1 {s}{t}{ref 0} #\n",
      "-0 a $-1 -1 \n\t{ s \n\t 1 \n }\n\t #\n",
      "-0 entity $-1 -1 #\n-1 #\n",
  };
  for (const char* r : records) {
    std::string once = RoundTrip(h + r);
    EXPECT_EQ(RoundTrip(once), once) << r;
  }
}

TEST(ZvSatHostile, LongRunsStayBounded) {
  const std::string h = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";
  // A very long word, a very long number and a very long record.
  std::string word = h + std::string(1 << 20, 'w') + " $-1 -1 #\n";
  std::string number = h + "-0 a $-1 -1 " + std::string(1 << 20, '7') + " #\n";
  std::string record = h + "-0 a $-1 -1";
  for (int i = 0; i < 100000; ++i) record += " $1";
  record += " #\n";
  for (const std::string* text : {&word, &number, &record}) {
    ZvSatFile file;
    EXPECT_EQ(ReadText(*text, file), ZV_OK);
    EXPECT_EQ(file.GetNumberEntities(), 1u);
  }
  // A huge integer where a pointer is read: the record is kept whole.
  ZvSatFile file;
  EXPECT_EQ(ReadText(h + "-0 a $" + std::string(5000, '9') + " #\n", file), ZV_OK);
  EXPECT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
}

TEST(ZvSatHostile, RecordsInDescendingOrderReadInBoundedTime) {
  // Each record would go in at the front of the table, moving all the others, if the table
  // were filled in the order of the file.
  std::string text = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";
  const int count = 300000;
  for (int i = count - 1; i >= 0; --i)
    text += "-" + std::to_string(i) + " a $" + std::to_string(count - 1 - i) + " -1 #\n";
  ZvSatFile file;
  ASSERT_EQ(ReadText(text, file), ZV_OK);
  ASSERT_EQ(file.GetNumberEntities(), static_cast<unsigned int>(count));
  EXPECT_EQ(ZvSatEntityBase::Get(file, 0)->GetAttributePointer(), count - 1);
  EXPECT_EQ(ZvSatEntityBase::Get(file, count - 1)->GetAttributePointer(), 0);
}

TEST(ZvSatHostile, WordsHoldingNulBytesAreWrittenWhole) {
  const std::string h = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";
  const char type[] = "-0 x\0y $-1 -1 #\n";
  const char subtype[] = "-0 a $-1 -1 { s\0t 1 } #\n";
  const std::string words[] = {std::string(type, sizeof type - 1),
                               std::string(subtype, sizeof subtype - 1)};
  for (const std::string& record : words) {
    std::string once = RoundTrip(h + record);
    EXPECT_NE(once.find(record), std::string::npos);
    EXPECT_EQ(RoundTrip(once), once);
  }
}

TEST(ZvSatHostile, AllocationFailuresAreReported) {
  // Each allocation of the read fails in turn: the read ends with 1000 or 1002, and the
  // sanitizer build finds nothing left behind.
  const std::string text = RoundTrip(kCounted);
  bool sawFailure = false;
  for (uint32_t n = 1; n < 400; ++n) {
    ZvSatFile file;
    ZvFailAllocationAfter(n);
    testing::internal::CaptureStdout();
    ZvResultCode rc = ReadText(text, file);
    testing::internal::GetCapturedStdout();
    ZvFailAllocationAfter(0);
    EXPECT_TRUE(rc == ZV_OK || rc == ZV_OUT_OF_MEMORY || rc == ZV_FAIL) << n << " " << rc;
    sawFailure = sawFailure || rc != ZV_OK;
    std::string out;
    WriteText(file, out);
  }
  EXPECT_TRUE(sawFailure);
}

}  // namespace
