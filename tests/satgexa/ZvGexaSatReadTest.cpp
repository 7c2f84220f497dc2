// The SAT read entry points: the main form with its log lines, the collecting forms and the plain
// form, in a scratch folder because the collecting forms rewrite their log in the current one.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "../gexa/ZvGexaCommaLocale.h"
#include "ZvGexaImporters.h"
#include "ZvGexaSatRead.h"
#include "ZvOptions.h"
#include "ZvSatGexaTestSupport.h"

using namespace satgexatest;

namespace {

// Neither record makes an object, so a read of them exercises only the frame and the log.
const char kCurves[] =
    "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
    "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I #\n"
    "End-of-ACIS-data\n";

// Runs each test in a scratch folder because the collecting forms write ZvGexaSat.msg into the
// current folder.
class ZvGexaSatReadTest : public satgexatest::ScratchFolderTest {};

}  // namespace

// The main form hands the parsed records to the caller's file. The importer gets four calls:
// counts, header, counts again, and one more left unchecked.
TEST_F(ZvGexaSatReadTest, MainFormLogsItsStepsAndPassesCountsTwice) {
  WriteFile("two.sat", Header700(2) + kCurves);
  ZvSatFile kept;
  ZvGexaStack stack;
  RecordingImporter importer;
  RecordingLogger logger;
  ZvImportOptions options;
  ASSERT_EQ(
      ZvGexaSatRead(ZvStdString("two.sat"), &kept, stack(), importer, logger, options, nullptr),
      ZV_OK);
  // Both records stay present in the caller's file after the call returns.
  EXPECT_TRUE(kept.EntityPresent(0) && kept.EntityPresent(1));  // the caller keeps the records
  ASSERT_EQ(importer.calls.size(), 4u);
  EXPECT_EQ(importer.calls[0], "PassEntityCounts 0 0 0 0 0 0");
  EXPECT_EQ(importer.calls[1], "PassHeader");
  EXPECT_EQ(importer.calls[2], importer.calls[0]);
  std::vector<std::string> progress;
  for (const std::string& line : logger.lines)
    if (line.rfind("2 ", 0) == 0) progress.push_back(line);
  EXPECT_EQ(progress, std::vector<std::string>({"2 ZV SAT v1.2.6-maint", "2 Reading two.sat",
                                                "2 Processing two.sat", "2 Transferring two.sat",
                                                "2 Finished with two.sat"}));
}

// A record that cannot be read is kept whole and named in a warning with its reason; the read
// goes on.
TEST_F(ZvGexaSatReadTest, RecordsKeptWholeAreNamedWithTheirReasonInTheLog) {
  // The value 1e999 overflows a double, so record 0 cannot be read while record 1 is fine.
  WriteFile("kept.sat", Header700(2) +
                            "straight-curve $-1 -1 $-1 0 0 1e999 1 0 0 I I #\n"
                            "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
                            "End-of-ACIS-data\n");
  ZvGexaStack stack;
  RecordingImporter importer;
  RecordingLogger logger;
  ZvImportOptions options;
  // Passing nullptr for the file means the caller keeps no records.
  ASSERT_EQ(ZvGexaSatRead(ZvStdString("kept.sat"), nullptr, stack(), importer, logger, options,
                          nullptr),
            ZV_OK);
  std::vector<std::string> warnings;
  for (const std::string& line : logger.lines)
    if (line.rfind("4 ", 0) == 0) warnings.push_back(line);
  // Exactly one warning appears: the unreadable record, naming its type and the offending number.
  // Record 1 adds none.
  EXPECT_EQ(warnings, std::vector<std::string>({"4 Record #0 could not be read and is kept whole: "
                                                "straight-curve, the number \"1e999\" is not "
                                                "finite"}));
}

// A missing file fails before anything is read: the log has the banner and an error line that
// names the file, with the reason; no "Reading" line.
TEST_F(ZvGexaSatReadTest, AMissingFileFailsAndTheLogSaysWhichAndWhy) {
  // The read fails before any importer call is made.
  ZvGexaStack stack;
  RecordingImporter importer;
  RecordingLogger logger;
  ZvImportOptions options;
  EXPECT_EQ(ZvGexaSatRead(ZvStdString("missing.sat"), nullptr, stack(), importer, logger, options,
                          nullptr),
            ZV_FAIL);
  // Three lines appear: the banner, the severity-5 error and the severity-6 reason. The system's
  // text after the colon varies, so only the prefix is checked.
  ASSERT_EQ(logger.lines.size(), 3u);
  EXPECT_EQ(logger.lines[0], "2 ZV SAT v1.2.6-maint");
  EXPECT_EQ(logger.lines[1], "5 Unable to read the SAT file \"missing.sat\":");
  EXPECT_EQ(logger.lines[2].rfind("6 the file cannot be opened: ", 0), 0u) << logger.lines[2];
  EXPECT_TRUE(importer.calls.empty());

  // The collecting log holds the banner and the error line, and no "Reading" line.
  double tolerance = 0;
  // These are output arrays of the collecting form; they stay unchecked here because the read
  // fails.
  ZvStdVector<ZvGexaPoint*> points;
  ZvStdVector<ZvGexaCurve*> curves;
  ZvStdVector<ZvGexaSurface*> surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  EXPECT_EQ(ZvGexaSatRead("missing.sat", stack(), options, tolerance, points, curves, surfaces,
                          trimmed, nullptr),
            ZV_FAIL);
  // The collecting form writes its log as text with "Error:" and "Reason:" labels instead of
  // severity numbers.
  const std::string log = ReadFile("ZvGexaSat.msg");
  EXPECT_NE(log.find("ZV SAT v1.2.6-maint"), std::string::npos);
  EXPECT_NE(log.find("Error:   Unable to read the SAT file \"missing.sat\":\nReason:      the file "
                     "cannot be opened: "),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Reading"), std::string::npos);
}

// With OpenInput set, the bytes come from the string source, and the named file need not exist.
// The run matches the main form's four calls.
TEST_F(ZvGexaSatReadTest, OpenInputIsReadInsteadOfTheNamedFile) {
  StringInput source(Header700(2) + kCurves);
  ZvImportOptions options;
  options.OpenInput.Set(&source);
  ZvGexaStack stack;
  RecordingImporter importer;
  RecordingLogger logger;
  EXPECT_EQ(ZvGexaSatRead(ZvStdString("not-there.sat"), nullptr, stack(), importer, logger, options,
                          nullptr),
            ZV_OK);
  EXPECT_EQ(importer.calls.size(), 4u);
}

// The plain form returns 0 on success and 1 on failure, and reports counts and arrays through
// pointers.
TEST_F(ZvGexaSatReadTest, PlainFormAnswersZeroWithEmptyArraysForAFileWithoutLooseObjects) {
  WriteFile("two.sat", Header700(2) + kCurves);
  ZvGexaStack stack;
  double tolerance = 0;
  int32_t pointCount = -1, curveCount = -1, surfaceCount = -1;
  // points starts out non-null, pointing at tolerance, so that the later check shows the read
  // reset it to nullptr.
  point* points = reinterpret_cast<point*>(&tolerance);
  curve** curves = nullptr;
  surface** surfaces = nullptr;
  EXPECT_EQ(ZvGexaSatRead("two.sat", stack(), &tolerance, &pointCount, &points, &curveCount,
                          &curves, &surfaceCount, &surfaces),
            0);
  EXPECT_EQ(pointCount, 0);
  EXPECT_EQ(curveCount, 0);
  EXPECT_EQ(surfaceCount, 0);
  EXPECT_EQ(points, nullptr);
  // The resabs 1e-06 from Header700, as a double.
  EXPECT_EQ(tolerance, 9.9999999999999995e-07);
  EXPECT_NE(ReadFile("ZvGexaSat.msg").find("Finished with two.sat"), std::string::npos);
  // A missing file returns 1 with the same outputs passed in.
  EXPECT_EQ(ZvGexaSatRead("missing.sat", stack(), &tolerance, &pointCount, &points, &curveCount,
                          &curves, &surfaceCount, &surfaces),
            1);
}

// A resabs of 1.5e-06 must parse as written even while the process locale uses a decimal comma.
TEST_F(ZvGexaSatReadTest, NumbersAreReadWithAPointUnderACommaLocale) {
  WriteFile("half.sat",
            "700 0 2 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
            "1 1.5e-06 1e-10\n" +
                std::string(kCurves));
  zvgexatest::CommaLocaleScope comma;
  // Machines without such a locale skip the test.
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma on this machine";
  // The locale is captured inside the comma scope, so the final check shows the read restores the
  // locale it found.
  const std::string before = zvgexatest::ProcessLocale();
  ZvGexaStack stack;
  CollectedRead read;
  EXPECT_EQ(read.ReadBreps("half.sat", stack()), ZV_OK);
  EXPECT_EQ(read.tolerance, 1.5e-06);
  EXPECT_EQ(zvgexatest::ProcessLocale(), before);
}
