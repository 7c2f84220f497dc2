/*
 * Tests the message logger. It writes a start line, messages with severity prefixes and four
 * spaces per indent level, entity blocks with their created or not-created lines, reason lines and
 * a finish line, to a file or a stream. Results are compared line for line, with a golden file for
 * a whole import log, after MaskTimes replaces the run-dependent clock and elapsed-time values.
 * Further tests cover the answer 2004 when output cannot be written, appending versus truncating,
 * a minimal logger built on the abstract base, the null logger, and process exit on an unknown
 * severity or entity kind.
 */
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ZvLowLevelTestSupport.h"
#include "qk/qkos.h"
#include "ZvMessageLogger.h"

namespace {

// A record identifier as the readers make them.
class RecordId : public ZvIdentifierNumbers {
 public:
  // Identifier used to name entity blocks. MakeSameType makes a fresh RecordId and answers 1000
  // when one was made.
  explicit RecordId(uint32_t number = 0) : ZvIdentifierNumbers(number) {}
  ZvTranslatorCode GetConcreteType() const override { return ZvTranslatorSat; }

 protected:
  ZvResultCode MakeSameType(ZvAbstractIdentifier*& id) const override {
    id = new RecordId;
    return id ? 1000 : 1002;
  }
};

// An identifier whose name cannot be made.
class NamelessId : public ZvNoIdentifier {
 public:
  // Answers a string already marked in error, so a line built from this name cannot be made.
  ZvStdString GetName() const override {
    ZvStdString name;
    name.MarkInError();
    return name;
  }
};

using zvtest::TempFolder;

std::string ReadFile(const std::string& path) { return zvtest::ReadWholeFile(path); }

// The times of the start, finish and elapsed-time lines vary from run to run. A time is
// masked only when it has the expected shape, so a malformed time still fails the comparison.
bool LooksLikeLocalTime(const std::string& t) {
  // In the shape, 'A' is an uppercase letter, 'a' a lowercase letter and '#' a digit. Index 8 may
  // also be a space, for a day of the month below 10.
  static const char kShape[] = "Aaa Aaa ## ##:##:## ####";
  if (t.size() != 24) return false;
  for (size_t k = 0; k < 24; ++k) {
    char s = kShape[k], c = t[k];
    bool ok = s == 'A'   ? (c >= 'A' && c <= 'Z')
              : s == 'a' ? (c >= 'a' && c <= 'z')
              : s == '#' ? ((c >= '0' && c <= '9') || (k == 8 && c == ' '))
                         : c == s;
    if (!ok) return false;
  }
  return true;
}

// Accepts digits, point, signs and 'e', so fixed and exponent forms of a seconds value both mask.
bool LooksLikeSeconds(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e')) return false;
  }
  return true;
}

// Works line by line. A newline is added back only where one was found, so a log ending in a
// newline keeps it and a log without one gains none.
std::string MaskTimes(const std::string& log) {
  std::string out;
  size_t begin = 0;
  while (begin < log.size()) {
    size_t end = log.find('\n', begin);
    std::string line = log.substr(begin, end == std::string::npos ? std::string::npos
                                                                   : end - begin);
    for (const char* head : {"Started logging messages at ", "Finished logging messages at "}) {
      std::string h = head;
      if (line.compare(0, h.size(), h) == 0 && LooksLikeLocalTime(line.substr(h.size()))) {
        line = h + "<time>";
      }
    }
    // Takes the last ": " so that a label holding ": " stays unmasked and only the trailing
    // seconds value is replaced.
    size_t colon = line.rfind(": ");
    if (line.find("Elapsed time") != std::string::npos && colon != std::string::npos &&
        LooksLikeSeconds(line.substr(colon + 2))) {
      line = line.substr(0, colon + 2) + "<seconds>";
    }
    out += line;
    if (end == std::string::npos) break;
    out += '\n';
    begin = end + 1;
  }
  return out;
}

TEST(ZvMessageLoggerTest, GoldenImportLog) {
  TempFolder folder;
  const std::string path = folder.File("VintrelTrans_SAT_Log.msg");
  ::testing::internal::CaptureStderr();
  {
    // The false argument truncates any earlier log at this path, as AppendingKeepsTheEarlierLog
    // shows.
    ZvMessageLogger logger(path.c_str(), false);
    ASSERT_TRUE(logger.HasOutput());
    EXPECT_EQ(logger.Send(ZvSeverityStatus, "Reading part.sat"), 1000);
    // Covers every severity from 0 to 7. Of all these lines, the expected error stream shows only
    // the two status lines and the one for severity 2.
    for (int severity = 0; severity <= 7; ++severity) {
      std::string text = "severity " + std::to_string(severity);
      EXPECT_EQ(logger.Send(static_cast<ZvMessageSeverityClass>(severity), text.c_str()), 1000);
    }
    EXPECT_EQ(logger.SendWithReason(ZvSeverityWarning, "Tolerance too small", 1001), 1000);
    EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "Cannot write", 2004), 1000);
    {
      // Lines sent while this object lives are one level deeper.
      ZvLogIndent indent(logger);
      EXPECT_EQ(logger.Send(ZvSeverityInfoDetail, "indented detail"), 1000);
      RecordId brep(12);
      ZvMessageEntityIdentifierWrapper block(logger, ZvEntityBrep, brep);
      EXPECT_EQ(logger.Send(ZvSeverityInfo, "inside the B-rep"), 1000);
      {
        RecordId face(14);
        // Makes the B-rep the owner of the face before the face's block begins.
        ASSERT_EQ(face.SetAsOwner(&brep), 1000);
        ZvMessageEntityIdentifierWrapper inner(logger, ZvEntityTrimmedSurface, face);
        EXPECT_EQ(logger.SendEntityNotCreated(1002), 1000);
      }
      {
        // The begin line cannot be made; the block still keeps its levels paired.
        NamelessId nameless;
        // The begin line of this block cannot be made because the name is in error, yet the
        // created line must still come out and the levels stay paired.
        ZvMessageEntityIdentifierWrapper failing(logger, ZvEntityCurve, nameless);
        EXPECT_EQ(logger.SendEntityCreated(), 1000);
      }
      // The end of a block keeps the kind of the last block begun, so this line names a curve.
      EXPECT_EQ(logger.SendEntityCreated(), 1000);
    }
    {
      ZvNoIdentifier none;
      ZvMessageEntityIdentifierWrapper block(logger, ZvEntityCoordinateSystem, none);
      EXPECT_EQ(logger.SendEntityNotCreated(1001), 1000);
      EXPECT_EQ(logger.SendEntityNotCreated(1002), 1000);
    }
    {
      ZvNoIdentifier none;
      ZvMessageEntityIdentifierWrapper block(logger, ZvEntityNone, none);
      EXPECT_EQ(logger.SendEntityCreated(), 1000);
    }
    // Writes the six counts, framed by empty lines (see EntityCountsWithLargeValuesAndEmptyLines).
    EXPECT_EQ(ReportEntityCounts(logger, 1, 2, 3, 4, 5, 6), 1000);
    {
      // The timer writes its elapsed-time line when it is destroyed at the end of this scope.
      ZvTimeLogger timer(logger, "reading");
    }
    EXPECT_EQ(logger.Send(ZvSeverityStatus, "Finished with part.sat"), 1000);
    // Every indent and block above has been closed, so the level is back at zero.
    EXPECT_EQ(logger.GetIndentLevel(), 0u);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Reading part.sat\nseverity 2\nFinished with part.sat\n");
  // The golden file must not be empty, so a missing file fails here instead of being compared as
  // an empty log.
  const std::string golden = ReadFile(std::string(ZV_TEST_DATA_DIR) + "/framework/import_log.golden");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(MaskTimes(ReadFile(path)), golden);
}

// The log sits in a folder that does not exist. Each send answers 2004, nothing reaches the error
// stream, the logger's own trace entries all carry 2004, and the folder is not created.
TEST(ZvMessageLoggerTest, LogThatCannotBeOpenedAnswers2004) {
  TempFolder folder;
  const std::string path = folder.File("missing/folder/log.msg");
  qkos_ClearTrace();
  ::testing::internal::CaptureStderr();
  {
    ZvMessageLogger logger(path.c_str(), false);
    EXPECT_FALSE(logger.HasOutput());
    EXPECT_EQ(logger.Send(ZvSeverityStatus, "Reading part.sat"), 2004);
    EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "Cannot write", 1002), 2004);
    EXPECT_EQ(ReportEntityCounts(logger, 1, 2, 3, 4, 5, 6), 2004);
  }
  // Status lines do not reach the error stream either.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  int loggerReports = 0;
  for (const QkosTraceEntry& entry : qkos_GetTrace()) {
    if (entry.file == "ZvMessageLogger.cpp") {
      EXPECT_EQ(entry.code, 2004);
      ++loggerReports;
    }
  }
  EXPECT_GE(loggerReports, 3);
  EXPECT_NE(access(folder.File("missing").c_str(), F_OK), 0);
}

// The second logger appends, so both start and finish pairs remain. The third truncates, leaving
// one pair.
TEST(ZvMessageLoggerTest, AppendingKeepsTheEarlierLog) {
  TempFolder folder;
  const std::string path = folder.File("log.msg");
  { ZvMessageLogger first(path.c_str(), false); }
  { ZvMessageLogger second(path.c_str(), true); }
  EXPECT_EQ(MaskTimes(ReadFile(path)),
            "Started logging messages at <time>\nFinished logging messages at <time>\n"
            "Started logging messages at <time>\nFinished logging messages at <time>\n");
  { ZvMessageLogger third(path.c_str(), false); }
  EXPECT_EQ(MaskTimes(ReadFile(path)),
            "Started logging messages at <time>\nFinished logging messages at <time>\n");
}

// Prefixes are padded to nine columns and each level adds four spaces. Detail lines add two more
// and reason lines four more: "Reason:" plus six spaces makes 13 columns at level 0, and Summary
// at level 2 makes 9 + 8 = 17.
TEST(ZvMessageLoggerTest, LinePrefixesAndIndentation) {
  const struct {
    ZvMessageSeverityClass severity;
    int levels;
    const char* line;
  } rows[] = {
      {ZvSeverityInfo, 0, "Info:    x\n"},
      {ZvSeverityInfoDetail, 0, "Info:      x\n"},
      {ZvSeverityInfoOther, 0, "Info:    x\n"},
      {ZvSeverityWarning, 0, "Warning: x\n"},
      {ZvSeverityError, 1, "Error:       x\n"},
      {ZvSeverityReason, 0, "Reason:      x\n"},
      {ZvSeveritySummary, 2, "Info:            x\n"},
  };
  for (const auto& row : rows) {
    std::ostringstream stream;
    ZvMessageLogger logger(&stream);
    for (int k = 0; k < row.levels; ++k) logger.Indent();
    // Clears the start line the constructor wrote, so only the sent line is compared.
    stream.str("");
    EXPECT_EQ(logger.Send(row.severity, "x"), 1000);
    EXPECT_EQ(stream.str(), row.line) << row.severity;
  }
}

TEST(ZvMessageLoggerTest, EntityWords) {
  const struct {
    ZvMessageEntityType kind;
    const char* created;
    const char* failed;
  } rows[] = {
      {ZvEntityNone, "Created ", "Unable to create"},
      {ZvEntityPoint, "Created point ", "Unable to create point"},
      {ZvEntityCoordinateSystem, "Created coordinate system ",
       "Unable to create coordinate system "},
      {ZvEntityAnnotation, "Created annotation ", "Unable to create annotation "},
      {ZvEntityCurve, "Created curve ", "Unable to create curve"},
      {ZvEntitySurface, "Created surface ", "Unable to create surface"},
      {ZvEntityTrimmedSurface, "Created trimmed surface ", "Unable to create trimmed surface"},
      {ZvEntityBrep, "Created BRep ", "Unable to create BRep"},
      {ZvEntityMesh, "Created mesh ", "Unable to create mesh"},
  };
  for (const auto& row : rows) {
    std::ostringstream stream;
    ZvMessageLogger logger(&stream);
    RecordId id(7);
    // Begins a block, which writes its own line and indents. DeIndent drops the level back to 0
    // and the clear removes the lines written so far, so only the words of this kind are checked.
    logger.SendBeginEntity(row.kind, id);
    logger.DeIndent();
    stream.str("");
    EXPECT_EQ(logger.SendEntityCreated(), 1000);
    EXPECT_EQ(logger.SendEntityNotCreated(1001), 1000);
    EXPECT_EQ(stream.str(), std::string("Info:    ") + row.created + "\nError:   " + row.failed +
                                ":\nReason:      result code 1001, no reason given\n");
  }
}

// Every not-created line says why: the code's text and what the failure trace was told while the
// entity was worked on (never before it), else the bare code. A message with a reason takes the
// same words; a reason given in words stands as it is.
TEST(ZvMessageLoggerTest, AFailureSaysWhatTheTraceWasToldDuringItsEntity) {
  std::ostringstream stream;
  {
    ZvMessageLogger logger(&stream);
    qkos_ErrorMessage(1001, "Kernel.cpp", 1, "told before the entity began");
    RecordId outer(1);
    ZvMessageEntityIdentifierWrapper solid(logger, ZvEntityBrep, outer);
    // The message told before the block began is not used, so the reason is the bare code text.
    EXPECT_EQ(logger.SendEntityNotCreated(1001), 1000);
    qkos_ErrorMessage(1001, "Kernel.cpp", 2, "the edge crosses a seam of the surface");
    qkos_ErrorMessage(1001, "Kernel.cpp", 3, nullptr);
    // The reason is the worded trace message told during the block; the later entry without words
    // is not chosen.
    EXPECT_EQ(logger.SendWithReason(ZvSeverityInfo, "Model space trim failed", 1001), 1000);
    {
      RecordId inner(2);
      ZvMessageEntityIdentifierWrapper face(logger, ZvEntityTrimmedSurface, inner);
      qkos_ErrorMessage(2202, "Kernel.cpp", 4, "the loop crosses itself");
      // For 2202 the reason starts with the code's own text, "Could not make QkFace(s): ",
      // followed by what the trace was told inside this inner block.
      EXPECT_EQ(logger.SendEntityNotCreated(2202), 1000);
    }
    // The kind is still the trimmed surface of the last block begun. The reason comes back to the
    // outer block's trace message, not the inner one.
    EXPECT_EQ(logger.SendEntityNotCreated(1001), 1000);
    EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "Unable to read", 1001, "the file is empty"),
              1000);
    // Code 1000 with an empty reason writes the message alone, with no colon and no reason line.
    EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "Nothing to say", 1000, ""), 1000);
  }
  EXPECT_EQ(MaskTimes(stream.str()),
            "Started logging messages at <time>\n"
            "Info:    Working on BRep 1\n"
            "Error:       Unable to create BRep:\n"
            "Reason:          result code 1001, no reason given\n"
            "Info:        Model space trim failed:\n"
            "Reason:          the edge crosses a seam of the surface\n"
            "Info:        Working on trimmed surface 2\n"
            "Error:           Unable to create trimmed surface:\n"
            "Reason:              Could not make QkFace(s): the loop crosses itself\n"
            "Error:       Unable to create trimmed surface:\n"
            "Reason:          the edge crosses a seam of the surface\n"
            "Error:       Unable to read:\n"
            "Reason:          the file is empty\n"
            "Error:       Nothing to say\n"
            "Finished logging messages at <time>\n");
  // These tests do not use the fixture, so the trace is cleared here before later tests run.
  qkos_ClearTrace();
}

// A logger of its own that does not say why: the reason in words follows its not-created line.
TEST(ZvMessageLoggerTest, AnyLoggerGetsTheReasonInWords) {
  // Records each line as its severity number and text. The created and block calls write nothing,
  // so only the not-created path and its reason show up.
  struct Lines : ZvAbstractMessageLogger {
    using ZvAbstractMessageLogger::Send;
    ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
      EXPECT_EQ(text.IsOkay(), ZV_OK);
      lines += std::to_string(severity) + " " + text.c_str() + "\n";
      return ZV_OK;
    }
    void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
    ZvResultCode SendEntityCreated() override { return ZV_OK; }
    ZvResultCode SendEntityNotCreated(ZvResultCode code) override {
      return Send(ZvSeverityError, ("not created " + std::to_string(code)).c_str());
    }
    void SendEndEntity() override {}
    std::string lines;
  } logger;
  // The not-created line comes first, then the worded reason at severity 6. For 1002 the reason is
  // dropped because it repeats the code's text, which the null logger test shows is "Out of
  // memory".
  EXPECT_EQ(logger.SendEntityNotCreatedBecause(1001, "the curve fit gives up"), 1000);
  // The code's own text says it already.
  EXPECT_EQ(logger.SendEntityNotCreatedBecause(1002, "Out of memory"), 1000);
  EXPECT_EQ(logger.lines,
            "5 not created 1001\n6 the curve fit gives up\n5 not created 1002\n");
}

// With no block begun, the kind is none, so the created line is "Created " with its trailing
// space.
TEST(ZvMessageLoggerTest, EntityKindStartsAtNone) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  stream.str("");
  EXPECT_EQ(logger.SendEntityCreated(), 1000);
  EXPECT_EQ(stream.str(), "Info:    Created \n");
}

TEST(ZvMessageLoggerTest, LevelNeverGoesBelowZero) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  // Both calls at level zero leave it at zero. The single Indent below then gives 9 + 4 columns
  // before the text.
  logger.DeIndent();
  logger.SendEndEntity();
  EXPECT_EQ(logger.GetIndentLevel(), 0u);
  logger.Indent();
  stream.str("");
  EXPECT_EQ(logger.Send(ZvSeverityInfo, "one level"), 1000);
  EXPECT_EQ(stream.str(), "Info:        one level\n");
}

TEST(ZvMessageLoggerTest, StreamLoggerWritesStartAtOnceAndFinishAtTheEnd) {
  std::ostringstream stream;
  {
    // The start line is already on the stream after construction; the finish line comes at
    // destruction.
    ZvMessageLogger logger(&stream);
    EXPECT_EQ(MaskTimes(stream.str()), "Started logging messages at <time>\n");
  }
  EXPECT_EQ(MaskTimes(stream.str()),
            "Started logging messages at <time>\nFinished logging messages at <time>\n");
}

TEST(ZvMessageLoggerTest, FailedStreamAnswers2004) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  // Once the stream is bad, plain and reasoned sends both answer 2004.
  stream.setstate(std::ios::badbit);
  EXPECT_EQ(logger.Send(ZvSeverityInfo, "lost"), 2004);
  EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "lost", 1002), 2004);
}

TEST(ZvMessageLoggerTest, LongTimerLabelIsWrittenWhole) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  const std::string label(500, 'L');
  stream.str("");
  {
    // A 500-character label must come out whole. Report writes one line and the destructor a
    // second, and the unlabelled timer writes "Elapsed time:" with no label.
    ZvTimeLogger timer(logger, label.c_str());
    EXPECT_EQ(timer.Report(), 1000);
  }
  {
    ZvTimeLogger timer(logger);
  }
  const std::string line = "Info:    Elapsed time " + label + ": <seconds>\n";
  EXPECT_EQ(MaskTimes(stream.str()), line + line + "Info:    Elapsed time: <seconds>\n");
}

TEST(ZvMessageLoggerTest, EntityCountsWithLargeValuesAndEmptyLines) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  stream.str("");
  // The counts come out as signed 32-bit values: 4294967295 prints as -1 and 2147483648 as
  // -2147483648.
  EXPECT_EQ(ReportEntityCounts(logger, 0, 4294967295u, 2147483648u, 7, 8, 9), 1000);
  EXPECT_EQ(stream.str(),
            "Info:    \n"
            "Info:    Found 0 points in file\n"
            "Info:    Found -1 curves in file\n"
            "Info:    Found -2147483648 surfaces in file\n"
            "Info:    Found 7 trimmed surfaces in file\n"
            "Info:    Found 8 B-reps in file\n"
            "Info:    Found 9 B-rep faces in file\n"
            "Info:    \n");
}

// Every call answers 1000 and writes nothing, while LookupReason still gives the code's text.
TEST(ZvNullLoggerTest, AnswersEverythingWithSuccess) {
  ZvNullLogger logger;
  ZvNoIdentifier none;
  EXPECT_EQ(logger.Send(ZvSeverityStatus, "x"), 1000);
  EXPECT_EQ(logger.SendWithReason(ZvSeverityError, "x", 2004), 1000);
  logger.SendBeginEntity(ZvEntityBrep, none);
  EXPECT_EQ(logger.SendEntityCreated(), 1000);
  EXPECT_EQ(logger.SendEntityNotCreated(1002), 1000);
  logger.SendEndEntity();
  EXPECT_EQ(ReportEntityCounts(logger, 1, 2, 3, 4, 5, 6), 1000);
  ZvStdString reason = logger.LookupReason(1002);
  ASSERT_EQ(reason.IsOkay(), 1000);
  EXPECT_STREQ(reason.c_str(), "Out of memory");
}

using ZvMessageLoggerDeathTest = ::testing::Test;

// Severity 8 and -1 lie outside 0 to 7, and entity type 9 lies outside the kinds listed in
// EntityWords; each ends the process with code 1 and its message.
TEST_F(ZvMessageLoggerDeathTest, UnknownSeverityOrEntityKindEndsTheProcess) {
  std::ostringstream stream;
  ZvMessageLogger logger(&stream);
  ZvNoIdentifier none;
  EXPECT_EXIT(logger.Send(static_cast<ZvMessageSeverityClass>(8), "x"),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Unknown severity level"));
  EXPECT_EXIT(logger.Send(static_cast<ZvMessageSeverityClass>(-1), "x"),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Unknown severity level"));
  EXPECT_EXIT(logger.SendBeginEntity(static_cast<ZvMessageEntityType>(9), none),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Unknown entity type"));
}

}  // namespace
