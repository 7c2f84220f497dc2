// The tokenising text reader and the text writer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ZvLowLevelTestSupport.h"
#include "ZvLowLevelAscii.h"
#include "ZvLowLevelAscii80Reader.h"
#include "ZvLowLevelBinary.h"

// Readers, sources and sinks own files, blocks and borrowed streams that a memberwise copy
// would release twice: none of them can be copied.
template <class... T>
constexpr bool kNoneCopyable =
    ((!std::is_copy_constructible_v<T> && !std::is_copy_assignable_v<T>) && ...);
// Compilation stops here if any listed type gains a copy constructor or a copy assignment, because
// the fold expression must be true for every type in the pack.
static_assert(kNoneCopyable<ZvFileReadBuffer, ZvLowLevelAsciiFileInput, ZvSmarterLowLevelAsciiInput,
                            ZvLowLevelAsciiFileOutput, ZvLowLevelAsciiStreamOutput,
                            ZvLowLevelAsciiReader, ZvLowLevelAsciiWriter, ZvLowLevelAscii80Reader,
                            ZvLowLevelBinaryFileInput, ZvLowLevelBinaryConversionInput,
                            ZvLowLevelBinaryReader>);

using zvtest::MemoryInput;
using zvtest::Name;
using zvtest::Text;

namespace {

class ZvLowLevelAsciiReaderTest : public zvtest::StreamTest {};

// Each operation selects one branch of the switch in RunCase; kSkip and kPutBack produce no value
// that is read.
enum Op { kInt, kLong, kDouble, kWord, kChar, kSkip, kPutBack };
// Bits that combine with |, so kSkipNewlines | kComments is 5; kComments goes to the reader's
// constructor, and the other two are switched on in RunCase before the first step.
enum Options : unsigned { kComments = 1, kWsInDoubles = 2, kSkipNewlines = 4 };

// One call on the reader and the code it must return; value is compared only when that code is
// ZV_OK, so failing steps leave it empty.
struct Step {
  Op op;
  ZvResultCode code;
  std::string value;  // the value read, as text; for kPutBack the character put back
};

struct TokenCase {
  std::string input;
  unsigned options;
  std::vector<Step> steps;
  std::string next;  // what GetChar gives afterwards; empty: 1001 at the end of input
};

// Seventeen significant digits tell any two distinct doubles apart, so equal strings mean equal
// values; for example 0.1 prints as 0.10000000000000001 and -0.0 prints as -0.
std::string D(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof(buffer), "%.17g", v);
  return buffer;
}

// Builders for the table rows; each one except Fails and Skip expects ZV_OK with the given text,
// and Dbl turns its double into text through D so that it matches what RunCase produces.
Step Int(const std::string& v) { return {kInt, ZV_OK, v}; }
Step Long(const std::string& v) { return {kLong, ZV_OK, v}; }
Step Dbl(double v) { return {kDouble, ZV_OK, D(v)}; }
Step Word(const std::string& v) { return {kWord, ZV_OK, v}; }
Step Char(const std::string& v) { return {kChar, ZV_OK, v}; }
Step Fails(Op op) { return {op, ZV_FAIL, ""}; }
Step Skip() { return {kSkip, ZV_OK, ""}; }
Step PutBack(char c) { return {kPutBack, ZV_OK, std::string(1, c)}; }

// Runs the steps of a case on a reader; returns a description of the first difference.
void RunCase(ZvLowLevelAsciiReader& reader, const TokenCase& t) {
  // The options are set before any step, so they hold for every character the case reads.
  if (t.options & kWsInDoubles) reader.AllowWhitespaceInDoubles();
  if (t.options & kSkipNewlines) reader.SkipNewlines();
  for (size_t i = 0; i < t.steps.size(); ++i) {
    const Step& s = t.steps[i];
    SCOPED_TRACE(::testing::Message() << "step " << i);
    ZvResultCode rc = ZV_OK;
    std::string got;
    switch (s.op) {
      case kInt: {
        int v = -777;
        rc = reader.ReadInt(v);
        if (rc == ZV_OK) got = std::to_string(v);
        break;
      }
      case kLong: {
        int32_t v = -777;
        rc = reader.ReadLong(v);
        if (rc == ZV_OK) got = std::to_string(v);
        break;
      }
      case kDouble: {
        double v = -777;
        rc = reader.ReadDouble(v);
        if (rc == ZV_OK) got = D(v);
        break;
      }
      case kWord: {
        ZvStdString w;
        rc = reader.ReadWord(w);
        if (rc == ZV_OK) got = Text(w);
        break;
      }
      case kChar: {
        char c = 0;
        rc = reader.GetChar(c);
        if (rc == ZV_OK) got = std::string(1, c);
        break;
      }
      case kSkip:
        rc = reader.SkipWhitespace();
        break;
      // got is set to the character itself, so for a put-back only the returned code is actually
      // tested.
      case kPutBack:
        rc = reader.PutBackChar(s.value[0]);
        got = s.value;
        break;
    }
    // A step expected to succeed that fails leaves got empty, so it is reported twice: once for
    // the code and once for the value.
    EXPECT_EQ(rc, s.code);
    if (s.code == ZV_OK) {
      EXPECT_EQ(got, s.value);
    }
  }
  // One more character read after the steps shows where the reader stands: an empty next means
  // this read must fail with ZV_FAIL and the end flag must be true.
  char c = 0;
  ZvResultCode rc = reader.GetChar(c);
  if (t.next.empty()) {
    EXPECT_EQ(rc, ZV_FAIL) << "next character " << int(c);
    EXPECT_TRUE(reader.EndOfFile());
  } else {
    EXPECT_EQ(rc, ZV_OK);
    EXPECT_EQ(std::string(1, c), t.next);
  }
}

// The static table is built on the first call and shared by the memory-source and file tests. The
// row "+-5 " shows that a lone sign reads as 0 and leaves the next sign for the following read.
const std::vector<TokenCase>& TokenCases() {
  static const std::vector<TokenCase> cases = {
      // Integers: a number must be followed by a character, which stays next.
      {"12", 0, {Fails(kInt)}, ""},
      {"12 ", 0, {Int("12")}, " "},
      {"12abc", 0, {Int("12")}, "a"},
      {"+-5 ", 0, {Int("0"), Int("-5")}, " "},
      {"x1", 0, {Fails(kInt)}, "1"},
      {"- ", 0, {Int("0")}, " "},
      {"  \n\t 42;", 0, {Int("42")}, ";"},
      {"007,", 0, {Int("7")}, ","},
      {"   ", 0, {Fails(kInt)}, ""},
      {std::string(200, '0') + "1 ", 0, {Int("1")}, " "},
      // Values outside the 32-bit range fail the token; the reader stands after it.
      {"2147483647 -2147483648 ", 0, {Int("2147483647"), Int("-2147483648")}, " "},
      {"2147483648 ", 0, {Fails(kInt)}, " "},
      {"-2147483649 ", 0, {Fails(kInt)}, " "},
      {"99999999999999999999 7 ", 0, {Fails(kInt), Int("7")}, " "},
      {"+2147483647 -7 ", 0, {Long("2147483647"), Long("-7")}, " "},
      {"2147483648 ", 0, {Fails(kLong)}, " "},
      // Reals: the longest numeric prefix of the token.
      {"l.5 ", 0, {Dbl(1.5)}, " "},
      {".5 ", 0, {Dbl(0.5)}, " "},
      {"1e5 ", 0, {Dbl(100000)}, " "},
      {"1.2.3 ", 0, {Dbl(1.2)}, " "},
      {"e5", 0, {Fails(kDouble)}, "5"},
      {"1 2 3;", 0, {Dbl(1)}, " "},
      {"1 2 3;", kWsInDoubles, {Dbl(123)}, ";"},
      {"-1.5e-3,", 0, {Dbl(-0.0015)}, ","},
      {"+.5e1 ", 0, {Dbl(5)}, " "},
      {"1E+2)", 0, {Dbl(100)}, ")"},
      {"1e5e3 ", 0, {Dbl(100000)}, " "},
      {"lx", 0, {Dbl(1)}, "x"},
      {"1l ", 0, {Dbl(1)}, "l"},
      {"- ", 0, {Dbl(0)}, " "},
      {"1.5", 0, {Fails(kDouble)}, ""},
      {"1e999 -1e999 1e-999 ", 0, {Dbl(HUGE_VAL), Dbl(-HUGE_VAL), Dbl(0)}, " "},
      {"0.1000000000000000055511151231257827 ", 0, {Dbl(0.1)}, " "},
      {"1" + std::string(300, '0') + " ", 0, {Dbl(1e300)}, " "},
      // Words: runs of non-whitespace characters, punctuation included.
      {"abc", 0, {Fails(kWord)}, ""},
      {"$12 { ", 0, {Word("$12"), Word("{")}, " "},
      {"  hello\tworld\n", 0, {Word("hello"), Word("world")}, "\n"},
      {std::string("a\0b ", 4), 0, {Word(std::string("a\0b", 3))}, " "},
      {std::string(300, 'w') + " ", 0, {Word(std::string(300, 'w'))}, " "},
      // Characters come as they stand, whitespace included.
      {" a", 0, {Char(" "), Char("a")}, ""},
      {"   ", 0, {Skip()}, ""},
      {" \t\r\n x", 0, {Skip()}, "x"},
      {"z", 0, {PutBack('a'), PutBack('b'), Char("b"), Char("a")}, "z"},
      // C-style comments.
      {"12/*c*/34 ", kComments, {Int("1234")}, " "},
      {"a/b ", kComments, {Word("a/b")}, " "},
      {"a//b ", kComments, {Word("a//b")}, " "},
      {"/**/x", kComments, {Char("x")}, ""},
      {"/***/y", kComments, {Char("y")}, ""},
      {"/*a**/q", kComments, {Char("q")}, ""},
      {"/*/ x*/z", kComments, {Char("z")}, ""},
      {"1/*a*//*b*/2 ", kComments, {Int("12")}, " "},
      {"1./*c*/5 ", kComments, {Dbl(1.5)}, " "},
      {"/* unclosed", kComments, {}, ""},
      {"7/* unclosed", kComments, {Fails(kInt)}, ""},
      {"7 /* unclosed", kComments, {Int("7")}, " "},
      {"x/", kComments, {Char("x")}, ""},
      {"/*x*/", 0, {Char("/")}, "*"},
      // Line ends skipped.
      {"\r\na\n\rb", kSkipNewlines, {Char("a"), Char("b")}, ""},
      {"xy", kSkipNewlines, {PutBack('\n'), Char("x")}, "y"},
      {"a\n/*c*/\n/*d*/b", kSkipNewlines | kComments, {Char("a"), Char("b")}, ""},
  };
  return cases;
}

// The comments flag goes to the constructor, and GetInput must return the attached source itself.
TEST_F(ZvLowLevelAsciiReaderTest, TokenTableOverAMemorySource) {
  for (const TokenCase& t : TokenCases()) {
    SCOPED_TRACE(::testing::Message() << "input \"" << t.input << "\" options " << t.options);
    MemoryInput source(t.input);
    ZvLowLevelAsciiReader reader((t.options & kComments) != 0);
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    EXPECT_EQ(reader.GetInput(), &source);
    RunCase(reader, t);
  }
}

// Each case gets its own scratch file, tokens0, tokens1 and so on, so that no file's content is
// left over from an earlier case.
TEST_F(ZvLowLevelAsciiReaderTest, TokenTableOverAFile) {
  int n = 0;
  for (const TokenCase& t : TokenCases()) {
    SCOPED_TRACE(::testing::Message() << "input \"" << t.input << "\" options " << t.options);
    std::string path = zvtest::WriteScratchFile("tokens" + std::to_string(n++), t.input);
    ZvLowLevelAsciiReader reader((t.options & kComments) != 0);
    ASSERT_EQ(reader.Open(Name(path)), ZV_OK);
    RunCase(reader, t);
  }
}

TEST_F(ZvLowLevelAsciiReaderTest, RealsAgreeWithTheCLibrary) {
#if defined(_WIN32)
  // GTEST_SKIP ends the test here on Windows, so the loop below never runs there.
  GTEST_SKIP() << "the Windows C library's strtod is not correctly rounded (it reads "
                  "\"3.297868170033732e-229\" as 2^-759); the reader's std::from_chars is";
#endif
  const char* tokens[] = {"0",        "-0",        "1",          ".5",        "5.",
                          "-.5e-2",   "1e",        "1e+",        "1e-",       "1.e3",
                          "00012.50", "+1.25E+02", "1.7976931348623157e308", "2.2250738585072014e-308",
                          "4.9e-324", "2e-324",    "1.8e308",    "-1.8e308",  "123456789012345678901234567890",
                          ".",        "+",         "-.",         "1-2",       "3+4e5",
                          "0.30000000000000004",   "9007199254740993",       "1e-400",    "-1e-400"};
  // Each token is followed by a space, because the table shows that a number at the very end of
  // input fails.
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    MemoryInput source(std::string(token) + " ");
    ZvLowLevelAsciiReader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    double v = -777;
    ASSERT_EQ(reader.ReadDouble(v), ZV_OK);
    // strtod reads the same longest prefix, so "1e" and "1-2" give 1, and "." and "+" give 0
    // because nothing converts.
    double expected = std::strtod(token, nullptr);
    EXPECT_EQ(D(v), D(expected));
    // The sign is checked separately so that -0, and values such as "-1e-400" that underflow to
    // -0, must keep their sign.
    EXPECT_EQ(std::signbit(v), std::signbit(expected));
  }
}

// The source fails on its fifth read. The six leading spaces mean every operation that skips
// whitespace hits the failure on its first call, and the first trace entry comes from the source,
// the second from the reader.
TEST_F(ZvLowLevelAsciiReaderTest, SourceFailuresArePassedOnWithATrace) {
  const Op ops[] = {kInt, kLong, kDouble, kWord, kChar, kSkip};
  for (Op op : ops) {
    SCOPED_TRACE(op);
    qkos_ClearTrace();
    MemoryInput source("      123456 ", 0, 4);
    ZvLowLevelAsciiReader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    ZvResultCode rc = ZV_OK;
    // Five tries are needed because kChar takes one character per call, so only its fifth call
    // reaches the failing read.
    for (int i = 0; i < 5 && rc == ZV_OK; ++i) {
      int iv;
      int32_t lv;
      double dv;
      ZvStdString w;
      char c;
      switch (op) {
        case kInt: rc = reader.ReadInt(iv); break;
        case kLong: rc = reader.ReadLong(lv); break;
        case kDouble: rc = reader.ReadDouble(dv); break;
        case kWord: rc = reader.ReadWord(w); w.IsOkay(); break;
        case kChar: rc = reader.GetChar(c); break;
        default: rc = reader.SkipWhitespace(); break;
      }
    }
    EXPECT_EQ(rc, ZV_FAIL);
    ASSERT_GE(qkos_GetTrace().size(), 3u);
    EXPECT_EQ(qkos_GetTrace()[0].file, "MemoryInput");
    EXPECT_EQ(qkos_GetTrace()[1].file, "ZvLowLevelAsciiReader.cpp");
  }
}

TEST_F(ZvLowLevelAsciiReaderTest, OutOfMemoryFailsTheReadAndTheNextReadRecovers) {
  // The put-back stack cannot grow: the character is lost, so every later read fails too.
  {
    MemoryInput source("ab");
    ZvLowLevelAsciiReader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    // The put-back is made while allocation is set to fail; allocation is restored before GetChar,
    // so that call's OUT_OF_MEMORY comes from the lost character and not from a fresh allocation.
    ZvFailAllocationAfter(1);
    EXPECT_EQ(reader.PutBackChar('x'), ZV_OUT_OF_MEMORY);
    ZvFailAllocationAfter(0);
    char c = 0;
    EXPECT_EQ(reader.GetChar(c), ZV_OUT_OF_MEMORY);
  }
  // The shared number token cannot grow: this number fails, the next one reads again.
  {
    // The token of 100000 zeros is longer than any token read before it, so the shared buffer must
    // grow to hold it, and that growth is what fails.
    MemoryInput source("7 " + std::string(100000, '0') + "1 5 ");
    ZvLowLevelAsciiReader reader;
    ASSERT_EQ(reader.AttachInput(source), ZV_OK);
    int v = 0;
    ASSERT_EQ(reader.ReadInt(v), ZV_OK);
    ZvFailAllocationAfter(1);
    EXPECT_EQ(reader.ReadInt(v), ZV_OUT_OF_MEMORY);
    ZvFailAllocationAfter(0);
    // The long token was consumed by the failed read, so reading goes on with 5 rather than with
    // the rest of the zeros.
    ASSERT_EQ(reader.ReadInt(v), ZV_OK);
    EXPECT_EQ(v, 5);
  }
}

// The three reads before the count grow the buffers. After that, 6000 reads must leave the
// allocation count unchanged; the largest integer, 1999 × 7919 = 15830081, fits in an int, and
// each i × 0.25 prints exactly through to_string.
TEST_F(ZvLowLevelAsciiReaderTest, TokensCostNoAllocationOnceTheBuffersHaveGrown) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::to_string(i * 7919) + " " + std::to_string(i * 0.25) + " w" + std::to_string(i) + " ";
  std::string path = zvtest::WriteScratchFile("alloc.txt", "1 1.5 word " + text);
  ZvLowLevelAsciiReader reader;
  ASSERT_EQ(reader.Open(Name(path)), ZV_OK);
  int iv = 0;
  double dv = 0;
  ZvStdString word;
  ASSERT_EQ(reader.ReadInt(iv), ZV_OK);
  ASSERT_EQ(reader.ReadDouble(dv), ZV_OK);
  ASSERT_EQ(reader.ReadWord(word), ZV_OK);
  uint64_t before = ZvAllocationCount();
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(reader.ReadInt(iv), ZV_OK);
    ASSERT_EQ(iv, i * 7919);
    ASSERT_EQ(reader.ReadDouble(dv), ZV_OK);
    ASSERT_EQ(dv, i * 0.25);
    ASSERT_EQ(reader.ReadWord(word), ZV_OK);
  }
  EXPECT_EQ(ZvAllocationCount(), before);
}

// An unattached reader has no input, reports its end, and refuses to read.
TEST_F(ZvLowLevelAsciiReaderTest, OpenAndAttach) {
  ZvLowLevelAsciiReader reader;
  char c = 0;
  EXPECT_EQ(reader.GetInput(), nullptr);
  EXPECT_TRUE(reader.EndOfFile());
  EXPECT_EQ(reader.GetChar(c), ZV_FAIL);

  qkos_ClearTrace();
  // A failed Open leaves three ZV_FAIL entries in the trace, and no input is attached afterwards.
  EXPECT_EQ(reader.Open(Name(zvtest::ScratchPath("no-such-file"))), ZV_FAIL);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{ZV_FAIL, ZV_FAIL, ZV_FAIL}));
  EXPECT_EQ(reader.GetInput(), nullptr);

  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  EXPECT_EQ(reader.Open(broken), ZV_OUT_OF_MEMORY);

  std::string path = zvtest::WriteScratchFile("open.txt", "first ");
  ZvStdString name = Name(path);
  qkos_FailAllocationAfter(1);  // no memory for the file source itself
  EXPECT_EQ(reader.Open(name), ZV_OUT_OF_MEMORY);
  qkos_FailAllocationAfter(0);

  // Opening twice and attaching afterwards release the sources the reader owned.
  ASSERT_EQ(reader.Open(name), ZV_OK);
  // The second Open replaces the first, and the word read afterwards must still be the file's
  // first word.
  ASSERT_EQ(reader.Open(name), ZV_OK);
  ZvStdString w;
  ASSERT_EQ(reader.ReadWord(w), ZV_OK);
  EXPECT_EQ(Text(w), "first");
  ASSERT_EQ(reader.PutBackChar('!'), ZV_OK);
  MemoryInput source("second ");
  // Attaching a new source drops the '!' that was put back, so the next word is "second" and not
  // "!second".
  ASSERT_EQ(reader.AttachInput(source), ZV_OK);
  ASSERT_EQ(reader.ReadWord(w), ZV_OK);
  EXPECT_EQ(Text(w), "second");  // characters put back stayed with the earlier source
}

// ---- Writer -----------------------------------------------------------------------------------

TEST_F(ZvLowLevelAsciiReaderTest, WriterWritesToItsFile) {
  // The file already has content, and Open replaces it, so only what this writer writes remains;
  // WriteComma contributes ", ".
  std::string path = zvtest::WriteScratchFile("writer.txt", "old content that goes away");
  {
    ZvLowLevelAsciiWriter writer;
    EXPECT_EQ(writer.GetOutput(), nullptr);
    ASSERT_EQ(writer.Open(Name(path)), ZV_OK);
    EXPECT_NE(writer.GetOutput(), nullptr);
    EXPECT_EQ(writer.PutChar('a'), ZV_OK);
    EXPECT_EQ(writer.WriteComma(), ZV_OK);
    EXPECT_EQ(writer.PutString(Name("bc\n")), ZV_OK);
  }
  // The writer's block has ended and the writer is destroyed before the file is read back.
  EXPECT_EQ(zvtest::ReadWholeFile(path), "a, bc\n");
}

TEST_F(ZvLowLevelAsciiReaderTest, WriterFailures) {
  // With no output attached, every write returns 2004, and a failed Open leaves the writer still
  // without an output.
  ZvLowLevelAsciiWriter writer;
  EXPECT_EQ(writer.PutChar('a'), 2004);
  EXPECT_EQ(writer.WriteComma(), 2004);
  EXPECT_EQ(writer.Open(Name(zvtest::ScratchPath("no-dir/out.txt"))), 2004);
  EXPECT_EQ(writer.GetOutput(), nullptr);

  std::ostringstream failed;
  failed.setstate(std::ios::badbit);
  ZvLowLevelAsciiStreamOutput sink(failed);
  ASSERT_EQ(writer.AttachOutput(sink), ZV_OK);
  EXPECT_EQ(writer.GetOutput(), &sink);
  qkos_ClearTrace();
  // WriteComma passes the sink's failure on without adding a trace entry of its own, whereas
  // PutChar below adds a second entry.
  EXPECT_EQ(writer.WriteComma(), 2004);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{2004}));  // reported by the sink only
  qkos_ClearTrace();
  EXPECT_EQ(writer.PutChar('x'), 2004);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{2004, 2004}));

  std::ostringstream good;
  ZvLowLevelAsciiStreamOutput goodSink(good);
  ASSERT_EQ(writer.AttachOutput(goodSink), ZV_OK);
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  // The unreadable string writes nothing and leaves the writer usable, so the stream ends up
  // holding only the comma and space.
  EXPECT_EQ(writer.PutString(broken), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(writer.WriteComma(), ZV_OK);
  EXPECT_EQ(good.str(), ", ");
}

}  // namespace
