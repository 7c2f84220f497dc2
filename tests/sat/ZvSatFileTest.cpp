// The SAT file: header, record envelope, record-count rule, record table and typed lookup.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <unistd.h>

#include <string>

#include "ZvSatTestUtil.h"
#include "ZvProgressTracker.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatIdentifier.h"
#include "ZvSatUnknown.h"
#include "ZvStdSet.h"
#include "ZvTestHooks.h"

using namespace sattest;

namespace {

// A version 700 header of three lines that the tests append records to; its record count of 0
// means records are read up to the end marker or the end of the text.
const std::string kHeader700 =
    "700 0 1 0 \n12 Varnex tests 7 SAT 7.0 24 Sat Dec 12 18:00:00 2026 \n"
    "1 1.000000000000000e-06 1.000000000000000e-10 \n";

// Reads a file under the data directory's sat folder; the tests take an empty result as a fixture
// that could not be read.
std::string Fixture(const char* name) {
  return ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/sat/" + name);
}

// Hand-written files in the writer's own form: reading and writing gives them back byte for
// byte, and so does a second round.
TEST(ZvSatFile, FixturesRoundTripExactly) {
  // Each fixture is already in the writer's form, so the first round trip must give back the
  // source byte for byte.
  const char* names[] = {"v106.sat", "v700.sat", "keelform.sat", "gaps.sat", "strings.sat",
                         "subtypes.sat"};
  for (const char* name : names) {
    std::string text = Fixture(name);
    ASSERT_FALSE(text.empty()) << name;
    // The second round trip checks that the writer's output is a fixed point: reading it again and
    // writing gives the same text.
    std::string once = RoundTrip(text);
    EXPECT_EQ(once, text) << name;
    EXPECT_EQ(RoundTrip(once), once) << name;
  }
}

// The sample is not in the writer's form, so only the text written once is compared with its own
// round trip, never with the source.
TEST(ZvSatFile, SampleBlockReadsAndRoundTrips) {
  std::string text = Fixture("block.sat");
  ZvSatFile file;
  ASSERT_EQ(ReadText(text, file), ZV_OK);
  EXPECT_EQ(file.GetVersion(), 700u);
  EXPECT_EQ(file.GetNumberEntities(), 85u);
  std::string once;
  ASSERT_EQ(WriteText(file, once), ZV_OK);
  EXPECT_EQ(RoundTrip(once), once);
}

// A version above 20000 sets m_keelform and is read as the number less 20000: 21800 becomes 1800
// and 20001 becomes 1. 20000 itself stays 20000 with no flag. Each is written back with its first
// number unchanged.
TEST(ZvSatFile, HeaderVersionsAndKeelform) {
  struct Case {
    const char* text;
    int version;
    bool keelform;
    const char* writtenFirstLine;
  };
  // The 20000 case carries extra zeros on its first line, but only four fields are written back.
  const Case cases[] = {
      {"20000 0 0 0 0 0 0 0 0 0 End-of-ACIS-data\n", 20000, false, "20000 0 0 0 "},
      {"20001 0 0 0 End-of-ACIS-data\n", 1, true, "20001 0 0 0 "},
      {"21800 0 1 0 0  0  0  1 1e-06 1e-10 End-of-ACIS-data\n", 1800, true, "21800 0 1 0 "},
      {"199 0 1 0 End-of-ACIS-data\n", 199, false, "199 0 1 0 "},
  };
  for (const Case& c : cases) {
    ZvSatFile file;
    ASSERT_EQ(ReadText(c.text, file), ZV_OK) << c.text;
    EXPECT_EQ(file.GetHeader().m_version, c.version) << c.text;
    EXPECT_EQ(file.GetHeader().m_keelform, c.keelform) << c.text;
    std::string out;
    ASSERT_EQ(WriteText(file, out), ZV_OK);
    EXPECT_EQ(out.substr(0, out.find('\n')), c.writtenFirstLine) << c.text;
  }
  // A version 199 file has no product or tolerance lines, so the header keeps its defaults: an
  // empty product, units -1, tolerance 1e-6 and resnor 1e-10.
  ZvSatFile old;
  ASSERT_EQ(ReadText("199 0 1 0 End-of-ACIS-data\n", old), ZV_OK);
  EXPECT_EQ(Str(old.GetHeader().m_product), "");
  EXPECT_EQ(old.GetHeader().m_units, -1.0);
  EXPECT_EQ(old.GetTolerance3d(), 1e-6);
  EXPECT_EQ(old.GetHeader().m_resnor, 1e-10);
}

// The writer takes its version and flag from the header: 21800 gives the output version 1800 and
// the flag 1.
TEST(ZvSatFile, KeelformRecordsAreWrittenUnderTheKeelformFlag) {
  ZvSatFile file;
  ASSERT_EQ(ReadText("21800 0 1 0 0  0  0  1 1e-06 1e-10 End-of-ACIS-data\n", file), ZV_OK);
  StringOutput sink;
  ZvSatStandardASCIIOutput output;
  output.AttachOutput(sink);
  ASSERT_EQ(file.Write(output), ZV_OK);
  EXPECT_EQ(output.GetVersion(), 1800u);
  EXPECT_EQ(output.IsTarnwickKeelformFile(), 1u);
}

// Reading stops at the End-of-ASM-data marker, so the trailing line is never read and only two
// records are held.
TEST(ZvSatFile, KeelformFilesEndWithTheirOwnMarker) {
  std::string text =
      "21500 0 2 24 \n@8 Keelform @7 ASM 1.0 @0  \n1 1e-06 1e-10 \n"
      "asmheader $-1 -1 @11 231.0.0.0.0 #\n"
      "xbody $-1 -1 $-1 $-1 $-1 $-1 #\n"
      "End-of-ASM-data\n"
      "trailing text that is never read\n";
  ZvSatFile file;
  ASSERT_EQ(ReadText(text, file), ZV_OK);
  EXPECT_EQ(file.GetNumberEntities(), 2u);
  EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "asmheader");
  std::string out;
  ASSERT_EQ(WriteText(file, out), ZV_OK);
  // 17 is the length of "End-of-ASM-data \n": 15 characters, a space and the newline.
  EXPECT_NE(out.find("-0 asmheader $-1 -1 @11 231.0.0.0.0 #\n"), std::string::npos) << out;
  // Written back with the marker it ended with.
  EXPECT_EQ(out.substr(out.size() - 17), "End-of-ASM-data \n") << out;
  // A file that ends with the standard marker, or with none, is written with the standard one.
  for (const char* end : {"End-of-ACIS-data\n", ""}) {
    ZvSatFile other;
    ASSERT_EQ(ReadText("700 0 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n-0 a $-1 -1 #\n" +
                           std::string(end),
                       other),
              ZV_OK);
    // The same out string is reused; WriteText must replace its contents rather than append, or
    // the end check would see the earlier text.
    ASSERT_EQ(WriteText(other, out), ZV_OK);
    EXPECT_EQ(out.substr(out.size() - 18), "End-of-ACIS-data \n") << out;
  }
}

// The second number of the first line is the record count. A count larger than the records found
// is accepted only when the end marker closes the text, and a negative count reads nothing.
TEST(ZvSatFile, RecordCountRule) {
  const std::string five =
      "-0 a $-1 -1 #\n-1 b $-1 -1 #\n-2 c $-1 -1 #\n-3 d $-1 -1 #\n-4 e $-1 -1 #\n";
  const std::string three = "-0 a $-1 -1 #\n-1 b $-1 -1 #\n-2 c $-1 -1 #\n";
  struct Case {
    std::string text;
    ZvResultCode rc;
    unsigned records;
  };
  // In the first case the record after the end marker is never read, so three records are held,
  // not four.
  const Case cases[] = {
      // Count 0: up to the end marker or the end of the text.
      {"700 0 1 0 0  0  0  1 1e-06 1e-10 " + three + "End-of-ACIS-data\n-3 d $-1 -1 #\n",
       ZV_OK, 3},
      {"700 0 1 0 0  0  0  1 1e-06 1e-10 " + three, ZV_OK, 3},
      {"700 0 1 0 0  0  0  1 1e-06 1e-10 " + three + "End-of-ACIS-data", ZV_OK, 3},
      // Count 3 of five: three read, the rest left.
      {"700 3 1 0 0  0  0  1 1e-06 1e-10 " + five + "End-of-ACIS-data\n", ZV_OK, 3},
      // Count 5 with three records and the end marker.
      {"700 5 1 0 0  0  0  1 1e-06 1e-10 " + three + "End-of-ACIS-data\n", ZV_OK, 3},
      // Count 5 with three records and no end marker: the text was cut short.
      {"700 5 1 0 0  0  0  1 1e-06 1e-10 " + three, ZV_FAIL, 3},
      {"700 -1 1 0 0  0  0  1 1e-06 1e-10 " + three, ZV_FAIL, 0},
  };
  for (const Case& c : cases) {
    ZvSatFile file;
    qkos_ClearTrace();
    EXPECT_EQ(ReadText(c.text, file), c.rc) << c.text;
    EXPECT_EQ(file.GetNumberEntities(), c.records) << c.text;
    // A failed read also leaves an entry in the trace carrying the same result code.
    if (c.rc != ZV_OK) {
      EXPECT_TRUE(TraceHas(c.rc));
    }
  }
}

// A record without an index word takes one more than the index read last. Traced: a is 0, b is 1,
// "-7 xpoint" is 7, c is 8, "-3 #" is 3, "-x" is 4 and "-" is 5. The table is then walked in
// ascending order.
TEST(ZvSatFile, RecordIndices) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader700 +
                         "a $-1 -1 #\nb $-1 -1 #\n-7 xpoint $-1 -1 1 2 3 #\nc $-1 -1 #\n"
                         "-3 #\n-x $-1 -1 #\n- $-1 -1 #\nEnd-of-ACIS-data\n",
                     file),
            ZV_OK);
  std::vector<unsigned> indices;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    indices.push_back(e->first);
  // Records without an index word follow the index read last.
  EXPECT_EQ(indices, (std::vector<unsigned>{0, 1, 3, 4, 5, 7, 8}));
  EXPECT_STREQ(file.GetEntity(8)->GetTypeName(), "c");
  // The index word of 3 followed by "#" is a plain entity record.
  EXPECT_EQ(file.GetEntity(3)->GetType(), kZvSatTagEntityBase);
  EXPECT_EQ(file.GetEntity(3)->GetAttributePointer(), -1);
  // "-x" and "-" are type words.
  EXPECT_STREQ(file.GetEntity(4)->GetTypeName(), "-x");
  EXPECT_STREQ(file.GetEntity(5)->GetTypeName(), "-");
}

// A second record with index 0 fails the read, but the first record stored under 0 stays.
TEST(ZvSatFile, ARepeatedIndexFails) {
  ZvSatFile file;
  qkos_ClearTrace();
  EXPECT_EQ(ReadText(kHeader700 + "-0 a $-1 -1 #\n-1 b $-1 -1 #\n-0 c $-1 -1 #\n", file),
            ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
  EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "a");
  // An unnumbered record after "-1" would land on 2, a numbered one on 1 again.
  ZvSatFile second;
  EXPECT_EQ(ReadText(kHeader700 + "-1 a $-1 -1 #\nb $-1 -1 #\n-1 c $-1 -1 #\n", second),
            ZV_FAIL);
  // "-2 a", "-1 b", then c follows 1 and lands on 2, which a already holds.
  ZvSatFile third;
  EXPECT_EQ(ReadText(kHeader700 + "-2 a $-1 -1 #\n-1 b $-1 -1 #\nc $-1 -1 #\n", third),
            ZV_FAIL);
}

// A second read adds to the records already held. Index 0 is replaced, d follows 0 and lands on 1,
// and 4 is left as it was.
TEST(ZvSatFile, ReadingIntoAFileThatHoldsRecords) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader700 + "-0 a $-1 -1 #\n-4 b $-1 -1 #\n", file), ZV_OK);
  StringInput source(kHeader700 + "-0 c $-1 -1 #\nd $-1 -1 #\n");
  ZvSatStandardASCIIInput input;
  input.AttachInput(source);
  ASSERT_EQ(file.Read(input, nullptr), ZV_OK);
  EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "c");  // replaced
  EXPECT_STREQ(file.GetEntity(1)->GetTypeName(), "d");
  EXPECT_STREQ(file.GetEntity(4)->GetTypeName(), "b");
}

// The unknown record is read into an inner base record. "12" is not a pointer, so the inner read
// fails and the record's whole text is kept and written back unchanged. The inner record keeps its
// default attribute pointer -1.
TEST(ZvSatFile, RecordsThatCannotBeReadAreKeptWhole) {
  ZvSatFile file;
  // The unknown record's inner record expects a pointer first.
  ASSERT_EQ(ReadText(kHeader700 + "-0 xbody 12 $3 #\n-1 xlump $-1 -1 $0 #\n", file), ZV_OK);
  ASSERT_TRUE(file.EntityPresent(0));
  ASSERT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
  EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "xbody");
  EXPECT_TRUE(static_cast<const ZvSatEntityUnknown*>(file.GetEntity(0))->IsKeptWhole());
  EXPECT_EQ(ZvSatEntityBase::Get(file, 0)->GetAttributePointer(), -1);
  EXPECT_STREQ(file.GetEntity(1)->GetTypeName(), "xlump");
  std::string out;
  ASSERT_EQ(WriteText(file, out), ZV_OK);
  EXPECT_NE(out.find("-0 xbody 12 $3 #\n"), std::string::npos) << out;
}

// Below 700 a record carries no history number, so the "7" after the pointer is kept as leftover
// text of the unknown record. At 700 it is read as the history number.
TEST(ZvSatFile, HistoryNumberFollowsTheVersion) {
  std::string at600 = "600 0 1 0 0  0  0  1 1e-06 1e-10 -0 entity $5 7 #\n";
  ZvSatFile file;
  ASSERT_EQ(ReadText(at600, file), ZV_OK);
  const auto* record = static_cast<const ZvSatEntityUnknown*>(file.GetEntity(0));
  EXPECT_EQ(record->GetInner()->GetAttributePointer(), 5);
  EXPECT_EQ(Str(record->GetKeptText().GetText()), "7");

  std::string at700 = "700 0 1 0 0  0  0  1 1e-06 1e-10 -0 entity $5 7 #\n";
  ZvSatFile later;
  ASSERT_EQ(ReadText(at700, later), ZV_OK);
  const auto* inner = static_cast<const ZvSatEntityUnknown*>(later.GetEntity(0))->GetInner();
  EXPECT_EQ(inner->GetHistoryNumber(), 7);
  // Written at 600, the inner record leaves out its history number and gives only the pointer.
  TextOutput out(600);
  ASSERT_EQ(inner->Write(out.output), ZV_OK);
  EXPECT_EQ(out.Text(), "$5 ");
}

// Records at indices 0, 2 and 5 are written under their own index words, so the gaps survive. At
// version 106 only the first header line is written.
TEST(ZvSatFile, WritingKeepsGapsAndEndsWithTheMarker) {
  ZvSatFile file;
  ZvSatHeader& h = file.GetHeader();
  h.m_version = 106;
  for (int index : {0, 2, 5}) ASSERT_EQ(file.AddEntity(index, new ZvSatEntityBase()), ZV_OK);
  std::string out;
  ASSERT_EQ(WriteText(file, out), ZV_OK);
  EXPECT_EQ(out,
            "106 0 0 0 \n-0 entity $-1 #\n-2 entity $-1 #\n-5 entity $-1 #\n"
            "End-of-ACIS-data \n");
}

// An index-less add takes one past the highest index held: 0 first, then 10 once 9 is present.
TEST(ZvSatFile, RecordTable) {
  ZvSatData data;
  int index = -1;
  ASSERT_EQ(data.AddEntity(new ZvSatEntityBase(), index), ZV_OK);
  EXPECT_EQ(index, 0);
  ASSERT_EQ(data.AddEntity(9, new ZvSatEntityBase()), ZV_OK);
  ASSERT_EQ(data.AddEntity(new ZvSatEntityBase(), index), ZV_OK);
  EXPECT_EQ(index, 10);
  // A record stored under an index already used replaces (and frees) the old one.
  ASSERT_EQ(data.AddEntity(9, new ZvSatEntityBase()), ZV_OK);
  EXPECT_EQ(data.GetNumberEntities(), 3u);
  ZvSatEntityBase* record = new ZvSatEntityBase();
  // A negative index is refused with ZV_ASSERT_FAILURE and the record stays the caller's, so the
  // test frees it.
  EXPECT_EQ(data.AddEntity(-1, record), ZV_ASSERT_FAILURE);
  delete record;
  EXPECT_FALSE(data.EntityPresent(-1));
  EXPECT_FALSE(data.EntityPresent(5));
  EXPECT_TRUE(data.EntityPresent(9));
}

// A table that cannot grow keeps every record it holds: the write that ran out of memory
// answers 1002, the caller keeps the record it offered, and the table still frees the others.
// Every size up to a few blocks, each allocation of the write failing in turn (a full block is
// replaced once it fills and again when it doubles: both must keep the records).
TEST(ZvSatFile, RecordTableKeepsItsRecordsWhenItCannotGrow) {
  // Counts the adds refused across all runs; more than 3 shows that the injected failures really
  // hit the table's growth.
  uint32_t refused = 0;
  for (int held = 0; held <= 70; ++held) {
    // Each pass makes a later allocation of the add fail, until one add succeeds without touching
    // the failing allocation.
    for (uint32_t failing = 1;; ++failing) {
      SCOPED_TRACE(std::to_string(held) + " held, allocation " + std::to_string(failing));
      ZvSatData data;
      int index = -1;
      for (int i = 0; i < held; ++i)
        ASSERT_EQ(data.AddEntity(new ZvSatEntityBase(), index), ZV_OK);
      ZvSatEntityBase* record = new ZvSatEntityBase();
      ZvFailAllocationAfter(failing);
      const ZvResultCode rc = data.AddEntity(record, index);
      // Injection is switched off with 0 before anything else allocates, so the checks and the
      // next add run with memory available.
      ZvFailAllocationAfter(0);
      // On failure the record is still the caller's; on success the table owns it.
      if (rc != ZV_OK) delete record;
      ASSERT_EQ(data.GetNumberEntities(), static_cast<unsigned int>(held + (rc == ZV_OK)));
      for (int i = 0; i < held; ++i) EXPECT_TRUE(data.EntityPresent(i)) << i;
      if (rc == ZV_OK) break;
      ASSERT_EQ(rc, ZV_OUT_OF_MEMORY);
      // Bounds the loop: an add still refused by the eighth allocation stops the test instead of
      // looping on.
      ASSERT_LT(failing, 8u);
      ++refused;
      // And it grows when memory is there again.
      ASSERT_EQ(data.AddEntity(new ZvSatEntityBase(), index), ZV_OK);
      // The retried add lands on index held, so the refused add used up no index.
      EXPECT_EQ(index, held);
    }
  }
  EXPECT_GT(refused, 3u);
}

// The subtype table holds the only pointers to its subtypes as well: one that cannot grow
// answers 1002, keeps every subtype it held and still frees them.
TEST(ZvSatFile, SubtypeTableKeepsItsSubtypesWhenItCannotGrow) {
  uint32_t refused = 0;
  for (unsigned held = 0; held <= 70; ++held) {
    for (uint32_t failing = 1;; ++failing) {
      SCOPED_TRACE(std::to_string(held) + " held, allocation " + std::to_string(failing));
      ZvSatSubtypeData table;
      unsigned number = 0;
      for (unsigned i = 0; i < held; ++i)
        ASSERT_EQ(table.AddSubtype(new ZvSatSubtype(), number), ZV_OK);
      ZvSatSubtype* subtype = new ZvSatSubtype();
      ZvFailAllocationAfter(failing);
      const ZvResultCode rc = table.AddSubtype(subtype, number);
      ZvFailAllocationAfter(0);
      if (rc != ZV_OK) delete subtype;
      // As with records, a refused subtype leaves the count at held, and the retry below takes
      // number held.
      ASSERT_EQ(table.GetCount(), held + (rc == ZV_OK));
      for (unsigned i = 0; i < held; ++i) EXPECT_NE(table.GetSubtype(i), nullptr) << i;
      if (rc == ZV_OK) break;
      ASSERT_EQ(rc, ZV_OUT_OF_MEMORY);
      ASSERT_LT(failing, 8u);
      ++refused;
      ASSERT_EQ(table.AddSubtype(new ZvSatSubtype(), number), ZV_OK);
      EXPECT_EQ(number, held);
    }
  }
  EXPECT_GT(refused, 3u);
}

// GetEntity on an index with no record fails an assertion that exits the process with code 1 and
// names ZvSatFile.cpp.
TEST(ZvSatFileDeathTest, GetEntityOfAMissingIndexEndsTheProcess) {
  EXPECT_EXIT(
      {
        ZvSatData data;
        data.GetEntity(3);
      },
      ::testing::ExitedWithCode(1), ZV_DEATH_RE("Assertation failure in .*ZvSatFile.cpp"));
}

// Typed Get sees an unknown record through its inner record and gives null for an absent or
// negative index or a wrong tag.
TEST(ZvSatFile, TypedLookup) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader700 + "-0 xbody $-1 -1 #\n-2 #\n", file), ZV_OK);
  // An unknown record is seen as its inner record.
  EXPECT_EQ(ZvSatEntityBase::Get(file, 0),
            static_cast<const ZvSatEntityUnknown*>(file.GetEntity(0))->GetInner());
  EXPECT_EQ(ZvSatEntityBase::Get(file, 2), file.GetEntity(2));
  EXPECT_EQ(ZvSatEntityBase::Get(file, 1), nullptr);
  EXPECT_EQ(ZvSatEntityBase::Get(file, -1), nullptr);
  EXPECT_EQ(ZvSatLookupEntity(file, 0, kZvSatTagEntityFace), nullptr);
  EXPECT_EQ(ZvSatSubtype::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatCurveBase::Get(file, 2), nullptr);
  // The unknown record does not answer to its own unknown tag, only to the base tag of what it
  // wraps.
  EXPECT_FALSE(file.GetEntity(0)->CanSafelyCastToType(kZvSatTagEntityUnknown));
  EXPECT_TRUE(file.GetEntity(0)->CanSafelyCastToType(kZvSatTagEntityBase));
}

// Words are listed in sorted order with their counts. A subtype word is counted at each place it
// appears, so sub-a counts twice. The plain record "-3 #" is not unknown and is not listed.
TEST(ZvSatFile, ReportsUnknownTypeWords) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader700 +
                         "-0 foo $-1 -1 { sub-a 1 } #\n-1 bar $-1 -1 { sub-b } { sub-a } #\n"
                         "-2 foo $-1 -1 #\n-3 #\n",
                     file),
            ZV_OK);
  testing::internal::CaptureStdout();
  ASSERT_EQ(file.ReportUnknownEntityTypes(), ZV_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nUnknown entities in file:\nbar (1 times)\nfoo (2 times)\n"
            "\nUnknown subtypes in file:\nsub-a (2 times)\nsub-b (1 times)\n");
  // A file with no unknown records or subtypes prints nothing at all, not even the headings.
  ZvSatFile empty;
  ASSERT_EQ(ReadText("700 0 1 0 0  0  0  1 1e-06 1e-10 -0 #\n", empty), ZV_OK);
  testing::internal::CaptureStdout();
  ASSERT_EQ(empty.ReportUnknownEntityTypes(), ZV_OK);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A tracker that counts its calls and can stop the read.
class CountingTracker : public ZvProgressTrackerInterface {
 public:
  // Returns 3001 on the stopAt-th call; the default -1 never matches, so the read is never
  // stopped.
  ZvResultCode Heartbeat() override {
    ++beats;
    return beats == stopAt ? 3001 : ZV_OK;
  }
  ZvResultCode StartCountdown(uint32_t n) override {
    started = n;
    return ZV_OK;
  }
  ZvResultCode Tick() override {
    ++ticks;
    return ticks == stopAt ? 3001 : ZV_OK;
  }
  ZvResultCode EndCountdown() override {
    ++ended;
    return ZV_OK;
  }
  int beats = 0, ticks = 0, ended = 0, stopAt = -1;
  uint32_t started = 0;
};

// With a count of 0 the read beats once per record and once at the end marker. With a count of 3
// it starts a countdown of 3 and ticks once per record instead.
TEST(ZvSatFile, ProgressAndAbort) {
  const std::string records = "-0 a $-1 -1 #\n-1 b $-1 -1 #\n-2 c $-1 -1 #\nEnd-of-ACIS-data\n";
  {
    CountingTracker tracker;
    StringInput source("700 0 1 0 0  0  0  1 1e-06 1e-10 " + records);
    ZvSatStandardASCIIInput input;
    input.AttachInput(source);
    ZvSatFile file;
    ASSERT_EQ(file.Read(input, &tracker), ZV_OK);
    EXPECT_EQ(tracker.beats, 4);  // three records and the end
  }
  {
    CountingTracker tracker;
    StringInput source("700 3 1 0 0  0  0  1 1e-06 1e-10 " + records);
    ZvSatStandardASCIIInput input;
    input.AttachInput(source);
    ZvSatFile file;
    ASSERT_EQ(file.Read(input, &tracker), ZV_OK);
    EXPECT_EQ(tracker.started, 3u);
    EXPECT_EQ(tracker.ticks, 3);
    EXPECT_EQ(tracker.ended, 1);
  }
  {
    // Stopping at the second tick makes Read return 3001 with two records held, and EndCountdown
    // is still called once.
    CountingTracker tracker;
    tracker.stopAt = 2;
    StringInput source("700 3 1 0 0  0  0  1 1e-06 1e-10 " + records);
    ZvSatStandardASCIIInput input;
    input.AttachInput(source);
    ZvSatFile file;
    EXPECT_EQ(file.Read(input, &tracker), 3001);
    EXPECT_EQ(tracker.ended, 1);
    EXPECT_EQ(file.GetNumberEntities(), 2u);
  }
}

TEST(ZvSatFile, WriteFailuresAreReturned) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(Fixture("v700.sat"), file), ZV_OK);
  StringOutput sink;
  // The sink fails once m_failAfter is reached, and the writer passes the failure on as 2004.
  sink.m_failAfter = 10;
  ZvSatStandardASCIIOutput output;
  output.AttachOutput(sink);
  EXPECT_EQ(file.Write(output), 2004);
  // A negative version is refused after the header line.
  ZvSatFile bad;
  // The header line is written before the negative version is checked, so it is the only text in
  // the output.
  bad.GetHeader().m_version = -5;
  std::string out;
  EXPECT_EQ(WriteText(bad, out), ZV_FAIL);
  EXPECT_EQ(out, "-5 0 0 0 \n");
}

// Each stream sits in its own block and is gone before the written file is compared with the
// fixture byte for byte.
TEST(ZvSatFile, ReadsAndWritesFilesByName) {
  std::string path = TempPath("zvsat_file_test.sat");
  ZvSatFile file;
  {
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString((std::string(ZV_TEST_DATA_DIR) + "/sat/v700.sat").c_str())),
              ZV_OK);
    ASSERT_EQ(file.Read(input, nullptr), ZV_OK);
  }
  {
    ZvSatStandardASCIIOutput output;
    ASSERT_EQ(output.Open(ZvStdString(path.c_str())), ZV_OK);
    ASSERT_EQ(file.Write(output), ZV_OK);
  }
  EXPECT_EQ(ReadWholeFile(path), Fixture("v700.sat"));
  std::remove(path.c_str());
}

}  // namespace

namespace {

// The name is the number followed by the owners in reverse order: owners 4 then 9 give "12 (9 4)".
TEST(ZvSatIdentifier, NumbersAndKind) {
  ZvStdVector<uint32_t> owners;
  owners.push_back(4);
  owners.push_back(9);
  ASSERT_EQ(owners.IsOkay(), ZV_OK);
  ZvSatIdentifier id(12, owners);
  EXPECT_EQ(id.GetConcreteType(), ZvTranslatorSat);
  EXPECT_EQ(sattest::Str(id.GetName()), "12 (9 4)");
  ZvAbstractIdentifier* copy = nullptr;
  ASSERT_EQ(id.MakeCopy(copy), ZV_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetConcreteType(), ZvTranslatorSat);
  EXPECT_EQ(sattest::Str(copy->GetName()), "12 (9 4)");
  delete copy;
  ZvAbstractIdentifier* fresh = nullptr;
  // An identifier made with a new number carries no owners, so its name is just "7" and GetDE
  // answers 7.
  ASSERT_EQ(id.MakeSameTypeNewId(7u, fresh), ZV_OK);
  EXPECT_EQ(sattest::Str(fresh->GetName()), "7");
  EXPECT_EQ(dynamic_cast<ZvSatIdentifier*>(fresh)->GetDE(), 7u);
  delete fresh;
}

}  // namespace
