// The SAT processor's frame: counting, the run over the top-level records, the guard and the
// dispatch.
#include <gtest/gtest.h>

#include <algorithm>

#include "ZvHeaderInfo.h"

#include "ZvSatGexaTestSupport.h"
#include "ZvSatSolidText.h"

using namespace satgexatest;

namespace {

// Records that make no object: a straight curve and an ellipse.
const char kTwoCurves[] =
    "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
    "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I #\n"
    "End-of-ACIS-data\n";

}  // namespace

TEST(ZvGexaSatProcessor, RecordsWithoutObjectAreCreatedAndPassNothing) {
  // The two curve records make no object; the processor still reports each one created, and
  // nothing reaches the importer.
  ProcessorFixture f(Header700(2) + kTwoCurves);
  ASSERT_EQ(f.readResult, ZV_OK);
  RecordingImporter importer;
  EXPECT_EQ(f.ProcessOne(0, importer), ZV_OK);
  EXPECT_TRUE(importer.calls.empty());
  ASSERT_GE(f.logger.lines.size(), 2u);
  EXPECT_EQ(f.logger.lines[0], "Working on 0");
  EXPECT_EQ(f.logger.lines[1], "  Created");
  EXPECT_EQ(f.ProcessOne(7, importer), ZV_FAIL);  // no such record
}

namespace {

// An importer that keeps what the header says about units and tolerance.
class HeaderImporter : public RecordingImporter {
 public:
  // The flags and values are taken before the call is forwarded, so the base class still records
  // "PassHeader" in the call list that the test checks.
  ZvResultCode PassHeader(const ZvHeaderInfo& header) override {
    hasUnits = header.IsGlobalUnitsPresent();
    // Units and factor are read only when the header reports them. Otherwise they keep the
    // defaults below, which the test then leaves unchecked.
    if (hasUnits) header.GetGlobalUnits(units, factor);
    hasTolerance = header.IsGlobalTolerancePresent();
    // An absent software name is stored as the empty string, so that an older file can be compared
    // against "".
    software = header.IsSoftwareNamePresent() ? Text(header.GetSoftwareName()) : "";
    return RecordingImporter::PassHeader(header);
  }
  // The defaults stand whenever the header lacks the matching entry.
  bool hasUnits = false;
  ZvUnits units = ZvUnitsInches;
  double factor = 0.0;
  bool hasTolerance = false;
  std::string software;
};

// A file of the given version, unit scale, resabs and body count holding the two curves.
std::string CurvesFile(int version, const char* scale, const char* resabs, int bodyCount) {
  // Header layout: the version, a 0, the body count and a 0. Next comes a line of counted strings.
  // Last comes the unit scale, then resabs, then a fixed 1e-10. The two curve records follow.
  return std::to_string(version) + " 0 " + std::to_string(bodyCount) +
         " 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n" + scale + " " +
         resabs + " 1e-10\n" + kTwoCurves;
}

}  // namespace

// Each case checks the header values the importer sees and the fixed order of the calls:
// PassHeader, then PassEntityCounts, then PassTolerance.
TEST(ZvGexaSatProcessor, RunPassesHeaderCountsAndTolerance) {
  struct Case {
    int version;
    const char* scale;
    const char* resabs;
    bool hasUnits;
    ZvUnits units;
    double factor;
    const char* tolerance;
  };
  // Scale 25.4 reads as inches with factor 1, and scale 3.0 as millimetres with factor 3. Scale -1
  // gives no units. Version 106 gives none even with 25.4. The tolerance is resabs written with 17
  // significant digits, and resabs 0 falls back to 1e-5.
  const Case cases[] = {
      {700, "25.4", "1e-06", true, ZvUnitsInches, 1.0, "9.9999999999999995e-07"},
      {700, "3.0", "1e-06", true, ZvUnitsMillimeters, 3.0, "9.9999999999999995e-07"},
      {700, "-1", "0", false, ZvUnitsInches, 0.0, "1.0000000000000001e-05"},
      {106, "25.4", "1e-06", false, ZvUnitsInches, 0.0, "9.9999999999999995e-07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + c.scale + " " + c.resabs);
    ProcessorFixture f(CurvesFile(c.version, c.scale, c.resabs, 0));
    ASSERT_EQ(f.readResult, ZV_OK);
    HeaderImporter importer;
    ASSERT_EQ(f.processor->SendToInterface(importer), ZV_OK);
    EXPECT_EQ(importer.hasUnits, c.hasUnits);
    if (c.hasUnits) {
      EXPECT_EQ(importer.units, c.units);
      EXPECT_EQ(importer.factor, c.factor);
    }
    // A resabs of 0 counts as no tolerance in the header.
    EXPECT_EQ(importer.hasTolerance, std::string(c.resabs) != "0");
    // Version 106 yields no software name and 700 does; the test puts the threshold at 200.
    EXPECT_EQ(importer.software, c.version >= 200 ? "Lorandel Tests" : "");
    // All six counts are 0 because the file holds only the two curves.
    ASSERT_EQ(importer.calls.size(), 3u);
    EXPECT_EQ(importer.calls[0], "PassHeader");
    EXPECT_EQ(importer.calls[1], "PassEntityCounts 0 0 0 0 0 0");
    EXPECT_EQ(importer.calls[2], std::string("PassTolerance ") + c.tolerance);
    // The fallback to 1e-5 is announced as a severity-4 line, and only when resabs is 0.
    const bool warned =
        std::find(f.logger.lines.begin(), f.logger.lines.end(),
                  "4 Unable to find tolerance in file.  Using 1e-5.") != f.logger.lines.end();
    EXPECT_EQ(warned, std::string(c.resabs) == "0");
  }
}

// Only the leading records, as many as the header's body count, are worked on. The count is
// clipped to the records that exist.
TEST(ZvGexaSatProcessor, TakesTheHeadersBodyCountOfLeadingRecords) {
  // Body count 1 takes the first record only; a count beyond the records stops at the last;
  // a count of 0 with no body records takes none.
  const struct {
    int bodyCount;
    std::vector<std::string> worked;
  } cases[] = {{1, {"Working on 0"}}, {9, {"Working on 0", "Working on 1"}}, {0, {}}};
  for (const auto& c : cases) {
    ProcessorFixture f(CurvesFile(700, "1", "1e-06", c.bodyCount));
    ASSERT_EQ(f.readResult, ZV_OK);
    RecordingImporter importer;
    ASSERT_EQ(f.processor->SendToInterface(importer), ZV_OK);
    std::vector<std::string> worked;
    // rfind with position 0 tests for a prefix only.
    for (const std::string& line : f.logger.lines)
      if (line.rfind("Working on", 0) == 0) worked.push_back(line);
    EXPECT_EQ(worked, c.worked) << c.bodyCount;
  }
}

// Faces without loops still count: one body and two faces.
TEST(ZvGexaSatProcessor, CountsBodiesAndFaces) {
  ProcessorFixture f(Header700(1) +
                     "body $-1 -1 $-1 $-1 $-1 $-1 #\n"
                     "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\n"
                     "face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\n"
                     "End-of-ACIS-data\n");
  ASSERT_EQ(f.readResult, ZV_OK);
  // The outputs are pre-filled with 9 so that any count left unset fails the comparison.
  unsigned p = 9, c = 9, s = 9, t = 9, b = 9, fa = 9;
  EXPECT_EQ(f.processor->CountAll(p, c, s, t, b, fa), ZV_OK);
  // The order is (p, c, s, t, b, fa), so the body and face counts are the last two.
  EXPECT_EQ(std::vector<unsigned>({p, c, s, t, b, fa}), std::vector<unsigned>({0, 0, 0, 0, 1, 2}));
}

namespace {

// The cube file with its records renumbered so that the body comes last: every index moves one
// down, the body's 0 becoming the largest.
std::string CubeWithTheBodyLast() {
  SatSolidText text;
  text.Body(CubePoints(), {{CubeFaces()}});
  const int n = static_cast<int>(text.records.size());
  // Each index shifts down by one, cyclically. With n = 10, index 3 becomes 2 and the body's 0
  // becomes 9.
  auto moved = [n](int index) { return (index + n - 1) % n; };
  std::vector<std::string> records(n);
  for (int i = 0; i < n; ++i) {
    std::string r = text.records[i];
    std::string out;
    // Only a '$' followed by a digit is renumbered; "$-1" stays a null pointer because '-' is not
    // a digit.
    for (size_t at = 0; at < r.size();) {
      if (r[at] == '$' && at + 1 < r.size() && std::isdigit(static_cast<unsigned char>(r[at + 1]))) {
        size_t end = at + 1;
        while (end < r.size() && std::isdigit(static_cast<unsigned char>(r[end]))) ++end;
        out += "$" + std::to_string(moved(std::stoi(r.substr(at + 1, end - at - 1))));
        at = end;
      } else {
        out += r[at++];
      }
    }
    // Record i is stored at its new position, so its place agrees with every reference that now
    // names it.
    records[moved(i)] = out;
  }
  std::string file = Header700(1);
  for (const std::string& r : records) file += r + "\n";
  return file + "End-of-ACIS-data\n";
}

}  // namespace

// The body sits outside the header's count of top-level records. It is still found, processed and
// passed, with a warning logged.
TEST(ZvGexaSatProcessor, BodyBehindTheTopLevelRecordsIsTakenWithAWarning) {
  ProcessorFixture f(CubeWithTheBodyLast());
  ASSERT_EQ(f.readResult, ZV_OK);
  RecordingImporter importer;
  ASSERT_EQ(f.processor->SendToInterface(importer), ZV_OK);
  // The body's objects (a B-rep, or its faces as the passing options say) under its index.
  const std::string body = " " + std::to_string(f.file.GetNumberEntities() - 1);
  size_t passed = 0;
  // Counts the Pass calls whose text ends in " <body index>".
  for (const std::string& call : importer.calls)
    if (call.rfind("Pass", 0) == 0 && call.size() > body.size() &&
        call.compare(call.size() - body.size(), body.size(), body) == 0)
      ++passed;
  EXPECT_GE(passed, 1u) << ::testing::PrintToString(importer.calls);
  // Every object passed for the body is also kept by the importer.
  EXPECT_EQ(importer.kept.size(), passed);
  EXPECT_NE(std::find(f.logger.lines.begin(), f.logger.lines.end(),
                      "4 Bodies found after the top-level records"),
            f.logger.lines.end());
}
