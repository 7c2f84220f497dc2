// Character sources and sinks, the wrapper with line reads, put-back and rewind, and the
// temporary-file guards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>

#include "ZvLowLevelTestSupport.h"
#include "ZvLowLevelAscii.h"

using zvtest::MemoryInput;
using zvtest::Name;
using zvtest::Text;

namespace {

class ZvLowLevelAsciiInputTest : public zvtest::StreamTest {};

// All characters of a source read through GetChar until the end flag turns true.
std::string Drain(ZvLowLevelAsciiInput& in) {
  std::string s;
  for (;;) {
    char c = '?';
    EXPECT_EQ(in.GetChar(c), ZV_OK);
    if (in.EndOfFile()) break;
    s += c;
  }
  return s;
}

// ---- File source ------------------------------------------------------------------------------

TEST_F(ZvLowLevelAsciiInputTest, FileSourceOverEmptyFileLearnsItsEndFromTheFirstRead) {
  std::string path = zvtest::WriteScratchFile("empty.txt", "");
  ZvLowLevelAsciiFileInput in;
  ASSERT_EQ(in.Open(Name(path)), ZV_OK);
  EXPECT_FALSE(in.EndOfFile());
  char c = 'q';
  EXPECT_EQ(in.GetChar(c), ZV_OK);
  EXPECT_EQ(c, 'q');
  EXPECT_TRUE(in.EndOfFile());
  EXPECT_EQ(in.GetChar(c), ZV_OK);  // reading on at the end stays harmless
  EXPECT_EQ(c, 'q');
  EXPECT_TRUE(in.EndOfFile());
}

TEST_F(ZvLowLevelAsciiInputTest, FileSourceDeliversEveryByteUntranslated) {
  std::string bytes = "a\r\nb\n\r";
  bytes += '\0';
  bytes += "\x80\xff\x1a z";
  std::string path = zvtest::WriteScratchFile("bytes.txt", bytes);
  ZvLowLevelAsciiFileInput in;
  ASSERT_EQ(in.Open(Name(path)), ZV_OK);
  EXPECT_EQ(Drain(in), bytes);
}

TEST_F(ZvLowLevelAsciiInputTest, FileSourceReadsAcrossItsBlocks) {
  std::string bytes;
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>('a' + (i * 7) % 26);
  std::string path = zvtest::WriteScratchFile("large.txt", bytes);
  ZvLowLevelAsciiFileInput in;
  ASSERT_EQ(in.Open(Name(path)), ZV_OK);
  EXPECT_EQ(Drain(in), bytes);
}

TEST_F(ZvLowLevelAsciiInputTest, FileSourceOpenFailures) {
  ZvLowLevelAsciiFileInput in;
  EXPECT_EQ(in.Open(Name(zvtest::ScratchPath("no-such-file"))), ZV_FAIL);
  EXPECT_TRUE(zvtest::TraceStartsAt(ZV_FAIL, "ZvLowLevelAsciiInput.cpp"));

  ZvStdString broken(static_cast<const char*>(nullptr));
  ASSERT_EQ(broken.IsOkay(), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(in.Open(broken), ZV_OUT_OF_MEMORY);

  std::string path = zvtest::WriteScratchFile("small.txt", "xy");
  ZvStdString name = Name(path);
  ZvFailAllocationAfter(1);  // no memory for the read block
  EXPECT_EQ(in.Open(name), ZV_OUT_OF_MEMORY);
  ZvFailAllocationAfter(0);

  // A source that was never opened, or whose open failed, refuses to read and is at its end.
  char c = 'k';
  EXPECT_EQ(in.GetChar(c), ZV_FAIL);
  EXPECT_EQ(c, 'k');
  EXPECT_TRUE(in.EndOfFile());

  // Opening again replaces the earlier state.
  ASSERT_EQ(in.Open(Name(path)), ZV_OK);
  EXPECT_EQ(Drain(in), "xy");
}

TEST_F(ZvLowLevelAsciiInputTest, BaseSourceOffersNoOptionalService) {
  MemoryInput in("abc");
  ZvLowLevelAsciiInput& base = in;
  ZvStdString out;
  EXPECT_FALSE(base.IsGetStringAvailable());
  EXPECT_FALSE(base.IsPutBackCharAvailable());
  EXPECT_FALSE(base.IsRewindAvailable());
  EXPECT_EQ(base.GetString(5, out), ZV_FAIL);
  EXPECT_EQ(base.PutBackChar('x'), ZV_FAIL);
  EXPECT_EQ(base.Rewind(), ZV_FAIL);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{ZV_FAIL, ZV_FAIL, ZV_FAIL}));
  EXPECT_EQ(qkos_GetTrace().front().file, "ZvLowLevelAsciiInput.cpp");
}

// ---- Wrapper --------------------------------------------------------------------------------

TEST_F(ZvLowLevelAsciiInputTest, WrapperRewindReplaysTheHistoryThenContinuesFromTheFile) {
  std::string path = zvtest::WriteScratchFile("abcd.txt", "abcd");
  ZvLowLevelAsciiFileInput file;
  ASSERT_EQ(file.Open(Name(path)), ZV_OK);
  ZvSmarterLowLevelAsciiInput in(file);
  char c = 0;
  for (char expected : std::string("abc")) {
    ASSERT_EQ(in.GetChar(c), ZV_OK);
    EXPECT_EQ(c, expected);
  }
  ASSERT_EQ(in.Rewind(), ZV_OK);
  EXPECT_EQ(Drain(in), "abcd");
  // After the end a rewind replays everything once more.
  ASSERT_EQ(in.Rewind(), ZV_OK);
  EXPECT_EQ(Drain(in), "abcd");
}

TEST_F(ZvLowLevelAsciiInputTest, WrapperPutBackComesBeforeReplay) {
  MemoryInput source("abc");
  ZvSmarterLowLevelAsciiInput in(source);
  char c = 0;
  ASSERT_EQ(in.GetChar(c), ZV_OK);
  ASSERT_EQ(in.GetChar(c), ZV_OK);
  ASSERT_EQ(in.Rewind(), ZV_OK);
  ASSERT_EQ(in.PutBackChar('x'), ZV_OK);
  ASSERT_EQ(in.PutBackChar('y'), ZV_OK);
  EXPECT_EQ(Drain(in), "yxabc");

  // A character still on the stack at a rewind comes first afterwards.
  MemoryInput source2("pq");
  ZvSmarterLowLevelAsciiInput in2(source2);
  ASSERT_EQ(in2.GetChar(c), ZV_OK);
  ASSERT_EQ(in2.PutBackChar('z'), ZV_OK);
  ASSERT_EQ(in2.Rewind(), ZV_OK);
  EXPECT_FALSE(in2.EndOfFile());
  EXPECT_EQ(Drain(in2), "zpq");

  // A character put back after the end was met is a real character.
  ASSERT_TRUE(in2.EndOfFile());
  ASSERT_EQ(in2.PutBackChar('e'), ZV_OK);
  EXPECT_FALSE(in2.EndOfFile());
  EXPECT_EQ(Drain(in2), "e");
}

TEST_F(ZvLowLevelAsciiInputTest, WrapperPassesServicesToASourceThatOffersThem) {
  MemoryInput source("abc", MemoryInput::kAll);
  ZvSmarterLowLevelAsciiInput in(source);
  char c = 0;
  ASSERT_EQ(in.GetChar(c), ZV_OK);
  ASSERT_EQ(in.PutBackChar('Q'), ZV_OK);
  ASSERT_EQ(in.Rewind(), ZV_OK);
  EXPECT_EQ(source.Rewinds(), 1u);
  EXPECT_EQ(Drain(in), "Qabc");
}

struct LineReadCase {
  const char* input;
  unsigned services;  // of the wrapped source
  std::vector<uint64_t> sizes;
  std::vector<std::string> lines;
  std::vector<ZvResultCode> codes;
};

TEST_F(ZvLowLevelAsciiInputTest, WrapperLineReads) {
  const LineReadCase cases[] = {
      {"ab\ncd", 0, {5, 5, 5}, {"ab\n", "cd", ""}, {ZV_OK, ZV_OK, ZV_FAIL}},
      {"ab\ncd", MemoryInput::kLineReads, {5, 5, 5}, {"ab\n", "cd", ""}, {ZV_OK, ZV_OK, ZV_FAIL}},
      {"abcdef\n", 0, {0, 1, 4, 4, 4}, {"", "", "abc", "def", "\n"}, {ZV_OK, ZV_OK, ZV_OK, ZV_OK, ZV_OK}},
      {"\n\nx", 0, {9, 9, 9, 9}, {"\n", "\n", "x", ""}, {ZV_OK, ZV_OK, ZV_OK, ZV_FAIL}},
      {"", 0, {9, 9}, {"", ""}, {ZV_OK, ZV_FAIL}},
  };
  for (const LineReadCase& t : cases) {
    SCOPED_TRACE(::testing::Message() << "input \"" << t.input << "\" services " << t.services);
    MemoryInput source(t.input, t.services);
    ZvSmarterLowLevelAsciiInput in(source);
    for (size_t i = 0; i < t.sizes.size(); ++i) {
      ZvStdString line;
      EXPECT_EQ(in.GetString(t.sizes[i], line), t.codes[i]) << "read " << i;
      EXPECT_EQ(Text(line), t.lines[i]) << "read " << i;
    }
    // Everything read is replayed after a rewind, line reads included.
    ASSERT_EQ(in.Rewind(), ZV_OK);
    std::string all = t.input;
    EXPECT_EQ(Drain(in), all);
  }
}

TEST_F(ZvLowLevelAsciiInputTest, WrapperLineReadReplaysBeforeReadingOn) {
  MemoryInput source("abcdefg\nhij\n");
  ZvSmarterLowLevelAsciiInput in(source);
  char c = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(in.GetChar(c), ZV_OK);
  ASSERT_EQ(in.Rewind(), ZV_OK);
  ASSERT_EQ(in.PutBackChar('>'), ZV_OK);
  ZvStdString line;
  ASSERT_EQ(in.GetString(100, line), ZV_OK);
  EXPECT_EQ(Text(line), ">abcdefg\n");
  ASSERT_EQ(in.GetString(100, line), ZV_OK);
  EXPECT_EQ(Text(line), "hij\n");
}

TEST_F(ZvLowLevelAsciiInputTest, WrapperRewindIsExactOrRefused) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += static_cast<char>('A' + i % 23);

  // Exactly the history's capacity: the rewind replays everything.
  {
    MemoryInput source(text);
    ZvSmarterLowLevelAsciiInput in(source);
    char c = 0;
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(in.GetChar(c), ZV_OK);
    ASSERT_EQ(in.Rewind(), ZV_OK);
    EXPECT_EQ(Drain(in), text);
  }
  // One character more than the history holds: a rewind would lose it, so it is refused and
  // reading goes on where it stood.
  {
    MemoryInput source(text);
    ZvSmarterLowLevelAsciiInput in(source);
    char c = 0;
    for (int i = 0; i < 1001; ++i) ASSERT_EQ(in.GetChar(c), ZV_OK);
    EXPECT_EQ(in.Rewind(), ZV_FAIL);
    EXPECT_TRUE(zvtest::TraceStartsAt(ZV_FAIL, "ZvLowLevelAsciiInput.cpp"));
    EXPECT_EQ(Drain(in), text.substr(1001));
  }
  // A line read from a source with line reads is recorded whole while room is left, and a
  // later one that finds no room cuts the history.
  {
    std::string lines = std::string(990, 'x') + "\n" + std::string(30, 'y') + "\n" + "zz\n";
    MemoryInput source(lines, MemoryInput::kLineReads);
    ZvSmarterLowLevelAsciiInput in(source);
    ZvStdString line;
    ASSERT_EQ(in.GetString(2000, line), ZV_OK);
    ASSERT_EQ(in.GetString(2000, line), ZV_OK);
    ASSERT_EQ(in.Rewind(), ZV_OK);  // 1022 characters recorded
    ASSERT_EQ(in.GetString(2000, line), ZV_OK);
    EXPECT_EQ(Text(line).size(), 991u);
    ASSERT_EQ(in.GetString(2000, line), ZV_OK);
    ASSERT_EQ(in.GetString(2000, line), ZV_OK);
    EXPECT_EQ(Text(line), "zz\n");
    EXPECT_EQ(in.Rewind(), ZV_FAIL);
  }
  // Reads that run out of memory, swept over the allocation that fails, by characters and by
  // lines: afterwards a rewind either replays exactly what was read or is refused; it never
  // skips characters silently (a history lost for want of memory counts as cut).
  const std::string lines = "abcdef\nghijkl\nmnopqr\nstuvwx\n";
  for (unsigned services : {0u, unsigned(MemoryInput::kLineReads)}) {
    int refused = 0;
    for (uint32_t n = 1; n <= 12; ++n) {
      SCOPED_TRACE(::testing::Message() << "services " << services << ", allocation " << n);
      MemoryInput source(lines, services);
      ZvSmarterLowLevelAsciiInput in(source);
      char c = 0;
      for (int i = 0; i < 3; ++i) ASSERT_EQ(in.GetChar(c), ZV_OK);
      ZvStdString line;
      ZvFailAllocationAfter(n);
      ZvResultCode rc = ZV_OK;
      for (int i = 0; i < 16 && rc == ZV_OK; ++i)
        rc = services ? in.GetString(100, line) : in.GetChar(c);
      ZvFailAllocationAfter(0);
      if (rc != ZV_OUT_OF_MEMORY) continue;
      qkos_ClearTrace();
      if (in.Rewind() == ZV_OK) {
        EXPECT_EQ(Drain(in), lines);
      } else {
        ++refused;
        EXPECT_TRUE(zvtest::TraceStartsAt(ZV_FAIL, "ZvLowLevelAsciiInput.cpp"));
      }
      qkos_ClearTrace();
    }
    EXPECT_GT(refused, 0) << "services " << services;
  }
}

TEST_F(ZvLowLevelAsciiInputTest, WrapperPassesSourceFailuresOn) {
  MemoryInput source("abcdef", 0, 2);
  ZvSmarterLowLevelAsciiInput in(source);
  char c = 0;
  ASSERT_EQ(in.GetChar(c), ZV_OK);
  ASSERT_EQ(in.GetChar(c), ZV_OK);
  EXPECT_EQ(in.GetChar(c), ZV_FAIL);
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{ZV_FAIL, ZV_FAIL}));

  MemoryInput source2("abcdef", 0, 3);
  ZvSmarterLowLevelAsciiInput in2(source2);
  ZvStdString line;
  EXPECT_EQ(in2.GetString(10, line), ZV_FAIL);

  // No memory for the put-back stack.
  MemoryInput source3("abc");
  ZvSmarterLowLevelAsciiInput in3(source3);
  ZvFailAllocationAfter(1);
  EXPECT_EQ(in3.PutBackChar('x'), ZV_OUT_OF_MEMORY);
}

// ---- Sinks ------------------------------------------------------------------------------------

TEST_F(ZvLowLevelAsciiInputTest, FileSinkReplacesOrAppends) {
  std::string path = zvtest::WriteScratchFile("sink.txt", "old\n");
  {
    ZvLowLevelAsciiFileOutput out;
    ASSERT_EQ(out.Open(Name(path), true), ZV_OK);
    ASSERT_EQ(out.PutString(Name("more")), ZV_OK);
  }
  EXPECT_EQ(zvtest::ReadWholeFile(path), "old\nmore");
  {
    ZvLowLevelAsciiFileOutput out;
    ASSERT_EQ(out.Open(Name(path), false), ZV_OK);
    ASSERT_EQ(out.PutChar('n'), ZV_OK);
  }
  EXPECT_EQ(zvtest::ReadWholeFile(path), "n");
}

TEST_F(ZvLowLevelAsciiInputTest, FileSinkFailures) {
  ZvLowLevelAsciiFileOutput out;
  EXPECT_EQ(out.PutChar('a'), 2004);
  EXPECT_EQ(out.PutString(Name("ab")), 2004);
  EXPECT_EQ(out.Open(Name(zvtest::ScratchPath("no-dir/x.txt")), false), 2004);
  EXPECT_TRUE(zvtest::TraceStartsAt(2004, "ZvLowLevelAsciiInput.cpp"));
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  EXPECT_EQ(out.Open(broken, false), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(out.PutString(broken), ZV_OUT_OF_MEMORY);
  // A write that fails: the device refuses every byte once the buffer is flushed.
  if (zvtest::FileExists("/dev/full")) {
    ASSERT_EQ(out.Open(Name("/dev/full"), false), ZV_OK);
    ZvResultCode rc = ZV_OK;
    for (int i = 0; i < 100000 && rc == ZV_OK; ++i) rc = out.PutChar('x');
    EXPECT_EQ(rc, 2004);
  }
}

// A sink that refuses its third character.
class ThirdCharFails : public ZvLowLevelAsciiOutput {
 public:
  ZvResultCode PutChar(char c) override {
    if (++m_count == 3) return 2004;
    m_text += c;
    return ZV_OK;
  }
  std::string m_text;
  int m_count = 0;
};

TEST_F(ZvLowLevelAsciiInputTest, BaseSinkStopsAtTheFirstFailure) {
  ThirdCharFails out;
  EXPECT_EQ(out.PutString(Name("abcde")), 2004);
  EXPECT_EQ(out.m_text, "ab");
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{2004}));
}

TEST_F(ZvLowLevelAsciiInputTest, StreamSink) {
  std::ostringstream os;
  ZvLowLevelAsciiStreamOutput out(os);
  EXPECT_EQ(out.PutChar('a'), ZV_OK);
  EXPECT_EQ(out.PutString(Name("bc")), ZV_OK);
  EXPECT_EQ(os.str(), "abc");

  std::ostringstream failed;
  failed.setstate(std::ios::failbit);
  ZvLowLevelAsciiStreamOutput bad(failed);
  EXPECT_EQ(bad.PutChar('a'), 2004);
  EXPECT_EQ(bad.PutString(Name("bc")), 2004);
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  EXPECT_EQ(out.PutString(broken), ZV_OUT_OF_MEMORY);
}

// A stream buffer that takes no character.
class RefusingBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST_F(ZvLowLevelAsciiInputTest, StreamSinkWritesNulBytesAndNeverThrows) {
  std::ostringstream os;
  ZvLowLevelAsciiStreamOutput out(os);
  ZvStdString withNul("a\0b", 3);
  ASSERT_EQ(withNul.IsOkay(), ZV_OK);
  EXPECT_EQ(out.PutString(withNul), ZV_OK);
  EXPECT_EQ(os.str(), std::string("a\0b", 3));

  // The stream's owner asked for exceptions: a refused write is still 2004, nothing thrown.
  for (std::ios::iostate mask : {std::ios::badbit, std::ios::failbit | std::ios::badbit}) {
    RefusingBuffer buffer;
    std::ostream refusing(&buffer);
    refusing.exceptions(mask);
    ZvLowLevelAsciiStreamOutput sink(refusing);
    qkos_ClearTrace();
    EXPECT_EQ(sink.PutChar('a'), 2004);
    EXPECT_EQ(sink.PutString(Name("bc")), 2004);
    ASSERT_EQ(qkos_GetTrace().size(), 2u);
    EXPECT_EQ(qkos_GetTrace()[0].code, 2004);
    EXPECT_EQ(qkos_GetTrace()[0].file, "ZvLowLevelAsciiInput.cpp");
  }
}

// ---- Temporary files --------------------------------------------------------------------------

TEST_F(ZvLowLevelAsciiInputTest, DeleteFileDuringDestruction) {
  std::string path = zvtest::WriteScratchFile("doomed.txt", "x");
  {
    ZvDeleteFileDuringDestruction empty;
    ZvDeleteFileDuringDestruction missing;
    EXPECT_EQ(missing.SetFile(Name(zvtest::ScratchPath("never-made"))), ZV_OK);
    ZvDeleteFileDuringDestruction guard;
    EXPECT_EQ(guard.SetFile(Name(path)), ZV_OK);
    EXPECT_TRUE(zvtest::FileExists(path));
  }
  EXPECT_FALSE(zvtest::FileExists(path));

  ZvDeleteFileDuringDestruction guard;
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  EXPECT_EQ(guard.SetFile(broken), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvLowLevelAsciiInputTest, RandomTemporaryFilenameMakesAPrivateFileAndRemovesIt) {
  std::string first;
  std::string second;
  {
    ZvRandomTemporaryFilename a;
    ZvRandomTemporaryFilename b;
    ZvStdString name;
    ASSERT_EQ(a.GetFilename(name), ZV_OK);
    first = Text(name);
    ASSERT_EQ(b.GetFilename(name), ZV_OK);
    second = Text(name);
    EXPECT_NE(first, second);
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
#if !defined(_WIN32)  // Windows has no such permission bits
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    // The name is usable for writing.
    ZvLowLevelAsciiFileOutput out;
    ASSERT_EQ(out.Open(Name(first), false), ZV_OK);
    EXPECT_EQ(out.PutChar('t'), ZV_OK);
  }
  EXPECT_FALSE(zvtest::FileExists(first));
  EXPECT_FALSE(zvtest::FileExists(second));
}

}  // namespace
