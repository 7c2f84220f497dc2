// The 80-column record reader and the fixed-width field helpers.
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <climits>
#include <string>
#include <vector>

#include "ZvLowLevelTestSupport.h"
#include "ZvLowLevelAscii80Reader.h"

using zvtest::MemoryInput;
using zvtest::Name;
using zvtest::Text;

namespace {

class ZvLowLevelAscii80ReaderTest : public zvtest::StreamTest {};

const char* const kAssertion = "Assertation failure in .*ZvLowLevelAscii80Reader\\.cpp, line [0-9]+";

// An 80-column line that differs from its neighbours.
std::string Card(int i) {
  // Builds 72 copies of a letter cycling A to Z, then i + 1 right-aligned in 8 columns. For
  // example, Card(27) is 72 'B' followed by six spaces and "28", 80 characters in all.
  std::string s(72, static_cast<char>('A' + i % 26));
  char seq[16];
  std::snprintf(seq, sizeof(seq), "%8d", i + 1);
  return s + seq;
}

std::string Cards(int count, const std::string& terminator) {
  std::string s;
  // Each card is followed by the same terminator, the last one included.
  for (int i = 0; i < count; ++i) s += Card(i) + terminator;
  return s;
}

std::vector<std::string> CardRecords(int count) {
  std::vector<std::string> r;
  for (int i = 0; i < count; ++i) r.push_back(Card(i));
  return r;
}

struct RecordCase {
  const char* name;
  std::string input;
  std::vector<std::string> records;
  bool endRightAfterLast;  // EndOfFile() already true after the last record
};

const std::vector<RecordCase>& RecordCases() {
  // wide is 100 characters on one line, and the reader keeps only its first 80 as the record.
  // stream2400 has no terminator at all, its letter changes every 80 characters, and it is
  // expected back as 30 records of 80.
  const std::string wide = std::string(80, 'w') + "0123456789ABCDEFGHIJ";
  const std::string cut = std::string(80, 'w');
  const std::string stream2400 = [] {
    std::string s;
    for (int i = 0; i < 2400; ++i) s += static_cast<char>('a' + (i / 80) % 26);
    return s;
  }();
  std::vector<std::string> streamRecords;
  for (int i = 0; i < 30; ++i) streamRecords.push_back(stream2400.substr(80 * i, 80));

  // Built on the first call only. Empty lines are skipped, while a line of spaces is a record.
  // endRightAfterLast is true for CRLF and LFCR. It is false for LF and CR, where the end only
  // shows after one more read.
  static const std::vector<RecordCase> cases = {
      {"cards with LF", Cards(3, "\n"), CardRecords(3), false},
      {"cards with CRLF", Cards(3, "\r\n"), CardRecords(3), true},
      {"cards with LFCR", Cards(3, "\n\r"), CardRecords(3), true},
      {"cards with CR", Cards(3, "\r"), CardRecords(3), false},
      {"short lines with LF", "AB\nCD\n", {"AB", "CD"}, false},
      {"short lines with CRLF", "AB\r\nCD\r\n", {"AB", "CD"}, true},
      {"short lines with LFCR", "AB\n\rCD\n\r", {"AB", "CD"}, true},
      {"short lines with CR", "AB\rCD\r", {"AB", "CD"}, false},
      {"unterminated last line", "AB\nCD", {"AB", "CD"}, true},
      {"unterminated last line after CRLF", "AB\r\nCD", {"AB", "CD"}, true},
      {"over-wide line with LF", wide + "\nXY\n", {cut, "XY"}, false},
      {"over-wide line with CRLF", wide + "\r\nXY\r\n", {cut, "XY"}, true},
      {"over-wide line with CR", wide + "\rXY\r", {cut, "XY"}, false},
      {"over-wide unterminated last line", "AB\n" + wide, {"AB", cut}, true},
      {"empty lines after the first", "AB\n\n\nCD\n", {"AB", "CD"}, true},
      {"empty lines later", "AB\nCD\n\n\r\nEF\n", {"AB", "CD", "EF"}, false},
      {"leading empty lines", "\n\nAB\n", {"AB"}, true},
      {"blank lines are records", "AB\n   \nCD\n", {"AB", "   ", "CD"}, false},
      {"mixed terminators", "A\nB\r\nC\rD\n", {"A", "B", "C", "D"}, false},
      {"NUL bytes", std::string("A\0B\nC\n", 6), {std::string("A\0B", 3), "C"}, false},
      {"many cards with LF", Cards(40, "\n"), CardRecords(40), false},
      {"many cards with CRLF", Cards(40, "\r\n"), CardRecords(40), true},
      {"many cards with CR", Cards(40, "\r"), CardRecords(40), false},
      {"stream of 2400 characters", stream2400, streamRecords, false},
      {"one card without terminator", Card(0), {Card(0)}, false},
      {"short text without terminator", "HELLO", {"HELLO"}, true},
      {"empty file", "", {}, true},
  };
  return cases;
}

// Reads every record and the end; checks them against the case. When a source of its own
// decides the terminator mode, the moment the end is known depends on that source.
void CheckRecords(ZvLowLevelAscii80Reader& reader, const RecordCase& t, bool checkEndTiming = true) {
  ZvStdString record;
  for (size_t i = 0; i < t.records.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "record " << i);
    // Each expected record must read with ZV_OK.
    ASSERT_EQ(reader.ReadLine(record), ZV_OK);
    EXPECT_EQ(Text(record), t.records[i]);
    // The end must not be reported before the last record; after the last record the timing is
    // checked against the case.
    if (i + 1 < t.records.size()) {
      EXPECT_FALSE(reader.EndOfFile());
    }
  }
  if (!t.records.empty() && checkEndTiming) {
    EXPECT_EQ(reader.EndOfFile(), t.endRightAfterLast);
  }
  // Reading past the end is not an error. Each further read gives ZV_OK, an empty record and
  // EndOfFile true, and two reads show that this state lasts.
  for (int k = 0; k < 2; ++k) {
    ASSERT_EQ(reader.ReadLine(record), ZV_OK);
    EXPECT_EQ(Text(record), "");
    EXPECT_TRUE(reader.EndOfFile());
  }
}

TEST_F(ZvLowLevelAscii80ReaderTest, RecordsFromAFile) {
  int n = 0;
  for (const RecordCase& t : RecordCases()) {
    SCOPED_TRACE(t.name);
    // Each case gets its own scratch file, named by the counter.
    std::string path = zvtest::WriteScratchFile("cards" + std::to_string(n++), t.input);
    ZvLowLevelAscii80Reader reader;
    ASSERT_EQ(reader.Open(Name(path)), ZV_OK);
    CheckRecords(reader, t);
  }
}

TEST_F(ZvLowLevelAscii80ReaderTest, RecordsFromASourceWithoutServices) {
  for (const RecordCase& t : RecordCases()) {
    SCOPED_TRACE(t.name);
    // MemoryInput built from the text alone, the form the test name calls a source without
    // services.
    MemoryInput source(t.input);
    ZvLowLevelAscii80Reader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    CheckRecords(reader, t);
  }
}

TEST_F(ZvLowLevelAscii80ReaderTest, RecordsFromASourceWithItsOwnServices) {
  for (const RecordCase& t : RecordCases()) {
    if (t.input.empty()) continue;  // this source fails a line read at its end
    SCOPED_TRACE(t.name);
    for (unsigned services : {unsigned(MemoryInput::kAll), unsigned(MemoryInput::kLineReads)}) {
      MemoryInput source(t.input, services);
      ZvLowLevelAscii80Reader reader;
      ASSERT_EQ(reader.AttachInput(source), ZV_OK);
      if (services == MemoryInput::kAll) {
        EXPECT_EQ(source.Rewinds(), 1u);  // not wrapped
      }
      CheckRecords(reader, t, false);
    }
  }
}

TEST_F(ZvLowLevelAscii80ReaderTest, OpenAndAttachFailures) {
  ZvLowLevelAscii80Reader reader;
  ZvStdString record;
  // A reader with no input reports the end and refuses to read with ZV_FAIL.
  EXPECT_TRUE(reader.EndOfFile());
  EXPECT_EQ(reader.ReadLine(record), ZV_FAIL);

  EXPECT_EQ(reader.Open(Name(zvtest::ScratchPath("no-such-file"))), ZV_FAIL);
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  // A name in the error state gives ZV_OUT_OF_MEMORY rather than ZV_FAIL.
  EXPECT_EQ(reader.Open(broken), ZV_OUT_OF_MEMORY);

  std::string path = zvtest::WriteScratchFile("attach.txt", "AB\nCD\n");
  ZvStdString name = Name(path);
  qkos_FailAllocationAfter(1);  // no memory for the file source
  EXPECT_EQ(reader.Open(name), ZV_OUT_OF_MEMORY);
  qkos_FailAllocationAfter(2);  // no memory for the wrapper
  EXPECT_EQ(reader.Open(name), ZV_OUT_OF_MEMORY);
  qkos_FailAllocationAfter(0);

  // A source already at its end.
  MemoryInput finished("");
  char c;
  // One GetChar on the empty text leaves the source at its end, and a source at its end cannot be
  // attached.
  ASSERT_EQ(finished.GetChar(c), ZV_OK);
  qkos_ClearTrace();
  EXPECT_EQ(reader.AttachInput(finished), ZV_FAIL);
  EXPECT_TRUE(zvtest::TraceStartsAt(ZV_FAIL, "ZvLowLevelAscii80Reader.cpp"));

  // Reopening and attaching release what the reader owned.
  ASSERT_EQ(reader.Open(name), ZV_OK);
  // Opening a second time starts again from the beginning, so the first record is still "AB".
  ASSERT_EQ(reader.Open(name), ZV_OK);
  ASSERT_EQ(reader.ReadLine(record), ZV_OK);
  EXPECT_EQ(Text(record), "AB");
  MemoryInput other("XY\n");
  // Attaching replaces the file the reader had opened.
  ASSERT_EQ(reader.AttachInput(other), ZV_OK);
  ASSERT_EQ(reader.ReadLine(record), ZV_OK);
  EXPECT_EQ(Text(record), "XY");
}

TEST_F(ZvLowLevelAscii80ReaderTest, SourceFailuresArePassedOn) {
  // During preparation.
  {
    MemoryInput source("AB\nCD\nEF\n", 0, 1);
    ZvLowLevelAscii80Reader reader;
    // The source is set to fail within the reader's preparation, so AttachInput already reports
    // ZV_FAIL.
    EXPECT_EQ(reader.AttachInput(source), ZV_FAIL);
  }
  // During a record read: the source fails after the sample was replayed.
  {
    std::string text = Cards(20, "\n");
    MemoryInput source(text, 0, 1000);
    ZvLowLevelAscii80Reader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    ZvStdString record;
    ZvResultCode rc = ZV_OK;
    int records = 0;
    // There are twenty cards and at most 30 reads. Without the source's failure the loop would end
    // on the bound with ZV_OK, since reads past the end succeed.
    while (rc == ZV_OK && records < 30) {
      rc = reader.ReadLine(record);
      record.IsOkay();
      ++records;
    }
    EXPECT_EQ(rc, ZV_FAIL);
    // The first trace entry names the source, so the reader passes on the source's failure.
    EXPECT_EQ(qkos_GetTrace().front().file, "MemoryInput");
  }
}

// ---- Fixed-width fields ---------------------------------------------------------------------

TEST_F(ZvLowLevelAscii80ReaderTest, HasProperLineNumber) {
  // 72 filler columns, then "    1234" in columns 72 to 79.
  const std::string card = std::string(72, 'x') + "    1234";
  struct Case {
    std::string record;
    unsigned first, end;
    bool expected;
  } cases[] = {
      {card, 72, 80, true},
      {std::string(72, 'x') + "12345678", 72, 80, true},
      {std::string(72, 'x') + "  12 345", 72, 80, false},
      {std::string(72, 'x') + "        ", 72, 80, false},
      {std::string(72, 'x') + "   1234 ", 72, 80, false},
      {std::string(72, 'x') + "  -1234", 72, 79, false},
      {std::string(72, 'x') + "  x1234", 72, 79, false},
      {card, 72, 81, false},
      {card, 79, 80, true},
      {"7", 0, 1, true},
      {"", 0, 1, false},
  };
  // The field from first up to end must be optional leading spaces followed by digits that reach
  // its last column. A field fails if it has an inner or trailing space, is all blank, or holds a
  // minus or a letter. It also fails if end lies past the record, such as 81 on an 80-column card,
  // or if the record is empty.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.record + " " + std::to_string(t.first) + ".." + std::to_string(t.end));
    EXPECT_EQ(ZvLowLevelAscii80Reader::HasProperLineNumber(Name(t.record), t.first, t.end), t.expected);
  }
  // An empty range, with first equal to end, trips the assertion, and the process exits with code
  // 1.
  EXPECT_EXIT(ZvLowLevelAscii80Reader::HasProperLineNumber(Name(card), 5, 5), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE(kAssertion));
}

TEST_F(ZvLowLevelAscii80ReaderTest, FixedStringToIntReadsFromTheFirstDigitOrMinus) {
  struct Case {
    std::string text;
    int value;
    bool refused;  // out of range: 0 and a trace entry
  } cases[] = {
      {"  12 34", 12, false},       {"abc7x", 7, false},      {"  -12", -12, false},
      {"", 0, false},               {"none", 0, false},       {"x-5", -5, false},
      {"- 5", 0, false},            {"--5", 0, false},        {"+5", 5, false},
      {"2147483647", INT_MAX, false}, {"-2147483648", INT_MIN, false},
      {"2147483648", 0, true},      {"-99999999999", 0, true}, {"00000000000000000042", 42, false},
  };
  // Reading starts at the first digit or minus and stops at the next non-digit, so "  12 34" gives
  // 12 and "abc7x" gives 7. A minus not followed by a digit gives 0, and a plus is skipped like
  // any other character. Leading zeros do not count toward the range. A value outside int gives 0
  // and two trace entries.
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    qkos_ClearTrace();
    EXPECT_EQ(FixedStringToInt(t.text.c_str()), t.value);
    EXPECT_EQ(FixedStringToInt(Name(t.text)), t.value);
    EXPECT_EQ(qkos_GetTrace().size(), t.refused ? 2u : 0u);
  }
  // A null text gives 0.
  EXPECT_EQ(FixedStringToInt(static_cast<const char*>(nullptr)), 0);
  // The string form stops at a NUL byte as the text form does.
  ZvStdString withNul("12\0" "34", 5);
  ASSERT_EQ(withNul.IsOkay(), ZV_OK);
  // Only "12" counts, although the string holds five bytes.
  EXPECT_EQ(FixedStringToInt(withNul), 12);
}

TEST_F(ZvLowLevelAscii80ReaderTest, FixedStringToIntChecksTheWholeField) {
  struct Case {
    std::string field;
    unsigned width;
    bool ok;
    int value;
  } cases[] = {
      {" -12", 4, true, -12},   {" +12", 4, false, 0},    {"-12", 4, false, 0},
      {"    ", 4, true, 0},     {"", 0, true, 0},         {"   -", 4, true, 0},
      {"  12", 4, true, 12},    {"12  ", 4, false, 0},    {"1 2 ", 4, false, 0},
      {"-  1", 4, false, 0},    {" 2147483647", 11, true, INT_MAX},
      {" 2147483648", 11, false, 0},                      {"-2147483648", 11, true, INT_MIN},
      {"-2147483649", 11, false, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE("\"" + t.field + "\"");
    int value = 4242;
    // The whole field of the given width must be spaces, then an optional minus, then digits up to
    // its end. An all-blank field or a lone minus gives true and 0. A field shorter than the width
    // (such as "-12" for width 4), a plus, trailing or inner spaces, or a value beyond int gives
    // false and leaves value at 4242.
    EXPECT_EQ(FixedStringToInt(Name(t.field), t.width, value), t.ok);
    EXPECT_EQ(value, t.ok ? t.value : 4242);
  }
}

TEST_F(ZvLowLevelAscii80ReaderTest, FieldToInt) {
  // Columns 0 to 7 hold "     123" and columns 8 to 13 hold "   -45"; from column 14 only "  9" is
  // left.
  const ZvStdString record = Name("     123   -45  9");
  EXPECT_EQ(FieldToInt(record, 0, 8), 123);
  EXPECT_EQ(FieldToInt(record, 8, 6), -45);
  EXPECT_EQ(FieldToInt(record, 14, 8), 9);   // the record ends first
  EXPECT_EQ(FieldToInt(record, 40, 8), 0);   // beyond the record
  EXPECT_EQ(FieldToInt(record, 0, 0), 0);
  // Fourteen digits overflow int, so the result is 0. Width 14 is still accepted, while width 15
  // trips the assertion below.
  EXPECT_EQ(FieldToInt(Name("12345678901234"), 0, 14), 0);  // out of range
  EXPECT_EXIT(FieldToInt(record, 0, 15), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));
}

TEST_F(ZvLowLevelAscii80ReaderTest, IntToFixedString) {
  struct Case {
    int value;
    unsigned width;
    bool zeros;
    const char* text;
  } cases[] = {
      {-5, 4, true, "-005"},   {-5, 4, false, "  -5"},  {5, 4, true, "0005"},
      {0, 3, true, "000"},     {0, 1, false, "0"},      {-1, 2, true, "-1"},
      {12345, 5, false, "12345"}, {INT_MIN, 11, true, "-2147483648"},
      {INT_MIN, 13, true, "-002147483648"}, {INT_MAX, 11, false, " 2147483647"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    // The value is right-aligned in the width. With zeros, the padding goes between the minus and
    // the digits, so -5 in 4 gives "-005" and INT_MIN in 13 gives "-002147483648". Without zeros,
    // the padding is spaces before the minus.
    EXPECT_EQ(Text(IntToFixedString(t.value, t.width, t.zeros)), t.text);
  }
  // A value wider than its field asserts. With zeros, -5 needs width 2, so width 1 asserts.
  EXPECT_EXIT(IntToFixedString(12345, 4, false), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));
  EXPECT_EXIT(IntToFixedString(-5, 1, true), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));

  // The first allocation fails, which gives a string in the error state and a single
  // ZV_OUT_OF_MEMORY trace entry.
  ZvFailAllocationAfter(1);
  ZvStdString failed = IntToFixedString(7, 3, true);
  EXPECT_EQ(failed.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{ZV_OUT_OF_MEMORY}));
}

TEST_F(ZvLowLevelAscii80ReaderTest, PaddingAndTruncation) {
  // PadString fills with spaces on the right up to the width, and it asserts when the text is
  // already longer. PadStringRightJustified fills on the left. PadTruncateString cuts a longer
  // text to the width instead of asserting.
  EXPECT_EQ(Text(PadString("ab", 4)), "ab  ");
  EXPECT_EQ(Text(PadString(Name("abcd"), 4)), "abcd");
  EXPECT_EQ(Text(PadString("", 2)), "  ");
  EXPECT_EQ(Text(PadStringRightJustified(Name("ab"), 5)), "   ab");
  EXPECT_EQ(Text(PadTruncateString(Name("abcdefghij"), 4)), "abcd");
  EXPECT_EQ(Text(PadTruncateString(Name("ab"), 4)), "ab  ");
  EXPECT_EQ(Text(PadTruncateString(Name("ab"), 0)), "");
  EXPECT_EXIT(PadString("abcde", 4), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));
  EXPECT_EXIT(PadString(Name("abcde"), 4), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));
  EXPECT_EXIT(PadStringRightJustified(Name("abcde"), 4), ::testing::ExitedWithCode(1), ZV_DEATH_RE(kAssertion));

  // A text in the error state is reported and handed back in the error state.
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  // Each of the four calls with a broken or null text returns an error-state string and adds one
  // trace entry, four in all.
  for (ZvStdString r : {PadString(broken, 4), PadStringRightJustified(broken, 4), PadTruncateString(broken, 4),
                        PadString(static_cast<const char*>(nullptr), 4)}) {
    EXPECT_EQ(r.IsOkay(), ZV_OUT_OF_MEMORY);
  }
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>(4, ZV_OUT_OF_MEMORY)));
}

}  // namespace
