// Texts far longer than any real file holds: a word, a number, a counted string, a record or
// a kept text of hundreds of megabytes fails with 1001 and a trace entry (or reads, where it
// costs only time), long before the translator's strings and containers would end the process.
// The input is generated as it is read, never stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ZvSatTestUtil.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

// A character source made of segments, each a text repeated a number of times.
class GeneratedInput : public ZvLowLevelAsciiInput {
 public:
  struct Segment {
    std::string text;
    uint64_t times;
  };
  explicit GeneratedInput(std::vector<Segment> segments) : m_segments(std::move(segments)) {}

  ZvResultCode GetChar(char& c) override {
    uint32_t n = 0;
    GetChars(&c, 1, n);
    return ZV_OK;
  }
  bool EndOfFile() override { return m_end; }
  ZvResultCode GetChars(char* buffer, uint32_t capacity, uint32_t& count) override {
    count = 0;
    while (count < capacity) {
      if (m_segment == m_segments.size()) {
        m_end = true;
        break;
      }
      const Segment& p = m_segments[m_segment];
      if (p.text.empty() || m_repeat == p.times) {
        ++m_segment;
        m_repeat = 0;
        m_offset = 0;
        continue;
      }
      size_t n = std::min<size_t>(p.text.size() - m_offset, capacity - count);
      std::memcpy(buffer + count, p.text.data() + m_offset, n);
      count += static_cast<uint32_t>(n);
      m_offset += n;
      if (m_offset == p.text.size()) {
        m_offset = 0;
        ++m_repeat;
      }
    }
    return ZV_OK;
  }

 private:
  std::vector<Segment> m_segments;
  size_t m_segment = 0;
  uint64_t m_repeat = 0;
  size_t m_offset = 0;
  bool m_end = false;
};

const std::string kHeader = "700 0 1 0 \n0  0  0  \n1 1e-06 1e-10 \n";

ZvResultCode ReadGenerated(std::vector<GeneratedInput::Segment> segments, ZvSatFile& file) {
  GeneratedInput source(std::move(segments));
  ZvSatStandardASCIIInput input;
  input.AttachInput(source);
  return file.Read(input, nullptr);
}

bool TraceHasFrom(int32_t code, const char* file) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && std::string(e.file) == file) return true;
  return false;
}

TEST(ZvSatLimits, OversizedTokensFail) {
  const uint64_t over = kZvSatMaxTokenLength + 1ull;
  struct Case {
    const char* name;
    std::vector<GeneratedInput::Segment> segments;
  };
  const Case cases[] = {
      {"a type word", {{kHeader + "-0 ", 1}, {"w", over}, {" $-1 -1 #\n", 1}}},
      {"an index word", {{kHeader + "-", 1}, {"1", over}, {" a $-1 -1 #\n", 1}}},
      {"a header number", {{"700 ", 1}, {"0", over}, {" 1 0 \n", 1}}},
      {"a header real", {{"700 0 1 0 \n0  0  0  \n", 1}, {"1", over}, {" 1 1 \n", 1}}},
      // Counted strings whose length is more than a file may hold are refused at once.
      {"a counted string", {{"700 0 1 0 @2147483647 abc 0  0  \n", 1}}},
      {"a counted string, no at-sign", {{"700 0 1 0 16777217 abc 0  0  \n", 1}}},
  };
  for (const Case& c : cases) {
    qkos_ClearTrace();
    ZvSatFile file;
    EXPECT_EQ(ReadGenerated(c.segments, file), ZV_FAIL) << c.name;
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatInput.cpp")) << c.name;
    EXPECT_EQ(file.GetNumberEntities(), 0u) << c.name;
  }
}

TEST(ZvSatLimits, AnOversizedNumberInARecordKeepsTheRecordWhole) {
  // The number cannot be read as one; the record, far below the limit of kept text, is kept.
  qkos_ClearTrace();
  ZvSatFile file;
  ASSERT_EQ(ReadGenerated({{kHeader + "-0 point $-1 -1 $-1 1 ", 1},
                           {"5", kZvSatMaxTokenLength + 1ull},
                           {" 3 #\n-1 a $0 -1 #\n", 1}},
                          file),
            ZV_OK);
  EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatInput.cpp"));
  ASSERT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
  EXPECT_EQ(static_cast<const ZvSatEntityUnknown*>(file.GetEntity(0))->GetKeptText().GetLength(),
            kZvSatMaxTokenLength + 17);
  EXPECT_TRUE(file.EntityPresent(1));
}

TEST(ZvSatLimits, OversizedKeptTextFails) {
  const uint64_t pairs = kZvSatMaxKeptLength / 2 + 1;
  struct Case {
    const char* name;
    std::vector<GeneratedInput::Segment> segments;
  };
  const Case cases[] = {
      // The kept text of an unknown record.
      {"an unknown record", {{kHeader + "-0 xfoo $-1 -1 ", 1}, {"7 ", pairs}, {"#\n", 1}}},
      // A record that fails at its end, too long to be read again and kept.
      {"a failing record", {{kHeader + "-0 point $-1 -1 $-1 1 2 ", 1}, {"  ", pairs},
                            {"x #\n", 1}}},
  };
  for (const Case& c : cases) {
    qkos_ClearTrace();
    ZvSatFile file;
    EXPECT_EQ(ReadGenerated(c.segments, file), ZV_FAIL) << c.name;
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatInput.cpp")) << c.name;
    EXPECT_FALSE(file.EntityPresent(0)) << c.name;
  }
}

TEST(ZvSatLimits, ALongRecordThatReadsNeedsNoCopy) {
  // Blanks beyond the length that the reader keeps for reading again: the record reads, and the
  // next one after it.
  ZvSatFile file;
  ASSERT_EQ(ReadGenerated({{kHeader + "-0 point $-1 -1 $-1 1 ", 1},
                           {"        ", kZvSatMaxKeptLength / 8 + 1},
                           {"2 3 #\n-1 point $-1 -1 $-1 4 5 6 #\n", 1}},
                          file),
            ZV_OK);
  ASSERT_EQ(file.GetNumberEntities(), 2u);
  EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "point");
  EXPECT_STREQ(file.GetEntity(1)->GetTypeName(), "point");
}

}  // namespace
