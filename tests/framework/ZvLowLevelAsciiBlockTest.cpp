// Block reads of character sources and block writes of character sinks: the same characters,
// the end and the failures as one character at a time.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ZvLowLevelTestSupport.h"

using namespace zvtest;

namespace {

// Reads the whole source in blocks of the given size; the text, or the failure code.
ZvResultCode ReadInBlocks(ZvLowLevelAsciiInput& input, uint32_t block, std::string& text) {
  std::string buffer(block, '\0');
  for (;;) {
    uint32_t got = 0;
    ZvResultCode rc = input.GetChars(buffer.data(), block, got);
    text.append(buffer.data(), got);
    if (rc != ZV_OK) return rc;
    if (got < block) {
      EXPECT_TRUE(input.EndOfFile());
      return ZV_OK;
    }
  }
}

ZvStdString Name(const std::string& path) {
  ZvStdString name(path.c_str());
  name.IsOkay();
  return name;
}

std::string Sample(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 % 256);
  return s;
}

TEST(ZvLowLevelAsciiBlocks, FileSourceGivesTheFileInAnyBlockSize) {
  // Larger than the file source's own block, so that reads go through it and around it.
  const std::string data = Sample(200000);
  const std::string path = WriteScratchFile("blocks.txt", data);
  for (uint32_t block : {1u, 7u, 4096u, 65536u, 100000u, 300000u}) {
    ZvLowLevelAsciiFileInput input;
    ASSERT_EQ(input.Open(Name(path)), ZV_OK);
    // One character first, so that the block read starts inside the source's buffer.
    char first = 0;
    ASSERT_EQ(input.GetChar(first), ZV_OK);
    std::string text(1, first);
    EXPECT_EQ(ReadInBlocks(input, block, text), ZV_OK) << block;
    EXPECT_EQ(text, data) << block;
    uint32_t got = 5;
    EXPECT_EQ(input.GetChars(&first, 1, got), ZV_OK);
    EXPECT_EQ(got, 0u);
  }
  std::remove(path.c_str());
}

TEST(ZvLowLevelAsciiBlocks, BaseFormStopsAtTheEndAndAtAFailure) {
  MemoryInput plain("abcdefghij");
  std::string text;
  EXPECT_EQ(ReadInBlocks(plain, 4, text), ZV_OK);
  EXPECT_EQ(text, "abcdefghij");

  // The fifth read fails: the four characters before it are counted.
  MemoryInput failing("abcdefghij", 0, 4);
  char buffer[8];
  uint32_t got = 0;
  qkos_ClearTrace();
  EXPECT_EQ(failing.GetChars(buffer, 8, got), ZV_FAIL);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  EXPECT_FALSE(qkos_GetTrace().empty());
}

TEST(ZvLowLevelAsciiBlocks, SinksWriteBlocksWhole) {
  const std::string data = Sample(70000);
  const std::string path = ScratchPath("written.txt");
  {
    ZvLowLevelAsciiFileOutput output;
    ASSERT_EQ(output.Open(Name(path), false), ZV_OK);
    EXPECT_EQ(output.PutChars(data.data(), 3), ZV_OK);
    EXPECT_EQ(output.PutChars(data.data() + 3, static_cast<uint32_t>(data.size() - 3)), ZV_OK);
    EXPECT_EQ(output.PutChars(data.data(), 0), ZV_OK);
  }
  EXPECT_EQ(ReadWholeFile(path), data);
  std::remove(path.c_str());

  ZvLowLevelAsciiFileOutput closed;
  EXPECT_EQ(closed.PutChars("x", 1), 2004);

  std::ostringstream stream;
  ZvLowLevelAsciiStreamOutput streamed(stream);
  EXPECT_EQ(streamed.PutChars(data.data(), static_cast<uint32_t>(data.size())), ZV_OK);
  EXPECT_EQ(stream.str(), data);

  // Through the writer, to a sink that has only the character form.
  struct CharSink : ZvLowLevelAsciiOutput {
    ZvResultCode PutChar(char c) override {
      if (text.size() == 5) return 2004;
      text += c;
      return ZV_OK;
    }
    std::string text;
  } sink;
  ZvLowLevelAsciiWriter writer;
  ASSERT_EQ(writer.AttachOutput(sink), ZV_OK);
  EXPECT_EQ(writer.PutChars("abc", 3), ZV_OK);
  EXPECT_EQ(writer.PutChars("defg", 4), 2004);
  EXPECT_EQ(sink.text, "abcde");
  ZvLowLevelAsciiWriter unattached;
  EXPECT_EQ(unattached.PutChars("a", 1), 2004);
}

}  // namespace
