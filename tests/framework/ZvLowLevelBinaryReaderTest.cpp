// Byte sources and the binary scalar reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZvLowLevelTestSupport.h"
#include "ZvLowLevelBinary.h"

using zvtest::MemoryInput;
using zvtest::Name;

namespace {

// Fixture from the shared support header, which clears the trace and any pending allocation
// failure before and after each test.
class ZvLowLevelBinaryReaderTest : public zvtest::StreamTest {};

// Builds a string whose chars are the given values in order, so case tables can spell bytes at or
// above 0x80 directly; Bytes({0x01, 0x02}) is the two chars 1 and 2.
std::string Bytes(std::initializer_list<unsigned> values) {
  std::string s;
  for (unsigned v : values) s += static_cast<char>(v);
  return s;
}

// Chooses which reader method ReadOne calls.
enum Kind { kShort, kInt, kDouble };

// One reading case: the input bytes, whether NeedToFlip is called first, and the expected value as
// a double, which holds every short and int exactly so one field serves all three kinds.
struct ValueCase {
  std::string bytes;
  bool flip;
  Kind kind;
  double value;
};

// Reads one value of the case's kind, starting from `seed` for every byte of the value.
double ReadOne(ZvLowLevelBinaryReader& reader, Kind kind, ZvResultCode& rc, unsigned char seed = 0) {
  // Each branch fills the value with `seed` before the read, so any byte the reader leaves
  // untouched has a known content; kDouble falls to the default branch.
  switch (kind) {
    case kShort: {
      short v;
      std::memset(&v, seed, sizeof v);
      rc = reader.ReadShortInt(v);
      return v;
    }
    case kInt: {
      int v;
      std::memset(&v, seed, sizeof v);
      rc = reader.ReadInt(v);
      return v;
    }
    default: {
      double v;
      std::memset(&v, seed, sizeof v);
      rc = reader.ReadDouble(v);
      return v;
    }
  }
}

// Each case is read from a scratch file and from a converted character source. Unflipped, the
// first byte is the low one: 0x01 0x02 gives 0x0201 = 513. Flipped, it is the high one: 0x0102 =
// 258.
TEST_F(ZvLowLevelBinaryReaderTest, ValuesInBothByteOrders) {
  const ValueCase cases[] = {
      {Bytes({0x01, 0x02}), false, kShort, 513},
      {Bytes({0x01, 0x02}), true, kShort, 258},
      {Bytes({0xFF, 0xFF}), false, kShort, -1},
      {Bytes({0xFF, 0xFF}), true, kShort, -1},
      {Bytes({0x00, 0x80}), false, kShort, -32768},
      {Bytes({0x80, 0x00}), true, kShort, -32768},
      {Bytes({0x78, 0x56, 0x34, 0x12}), false, kInt, 0x12345678},
      {Bytes({0x12, 0x34, 0x56, 0x78}), true, kInt, 0x12345678},
      {Bytes({0xFE, 0xFF, 0xFF, 0xFF}), false, kInt, -2},
      {Bytes({0xFF, 0xFF, 0xFF, 0xFE}), true, kInt, -2},
      {Bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), false, kDouble, 1.0},
      {Bytes({0x3F, 0xF0, 0, 0, 0, 0, 0, 0}), true, kDouble, 1.0},
      {Bytes({0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0xC0}), false, kDouble, -3.141592653589793},
      {Bytes({0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}), true, kDouble, -3.141592653589793},
  };
  // Numbers the cases for the trace label and gives each case its own scratch file name.
  int n = 0;
  for (const ValueCase& t : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << n);
    // From a file and from a character source, which delivers bytes from 0x80 upward unchanged.
    std::string path = zvtest::WriteScratchFile("value" + std::to_string(n++), t.bytes);
    ZvLowLevelBinaryReader fromFile;
    ASSERT_EQ(fromFile.Open(Name(path)), ZV_OK);
    MemoryInput chars(t.bytes);
    ZvLowLevelBinaryConversionInput converted(chars);
    ZvLowLevelBinaryReader fromChars;
    ASSERT_EQ(fromChars.AttachInput(converted), ZV_OK);
    // The same checks run on both readers, so the two sources must agree byte for byte.
    for (ZvLowLevelBinaryReader* reader : {&fromFile, &fromChars}) {
      if (t.flip) reader->NeedToFlip();
      ZvResultCode rc;
      EXPECT_EQ(ReadOne(*reader, t.kind, rc), t.value);
      EXPECT_EQ(rc, ZV_OK);
      // Reading exactly all the bytes does not set the end. The extra GetChar below answers ZV_OK,
      // leaves the byte at 0x5A and only then sets it.
      EXPECT_FALSE(reader->EndOfFile());  // no read met the end yet
      unsigned char byte = 0x5A;
      EXPECT_EQ(reader->GetChar(byte), ZV_OK);
      EXPECT_EQ(byte, 0x5A);
      EXPECT_TRUE(reader->EndOfFile());
    }
  }
}

// Three bytes read as an int. Unflipped, 0x11 0x22 0x33 fill the low three bytes and the top keeps
// the 0xAB seed: 0xAB332211. Flipped, they fill the high three: 0x112233AB.
TEST_F(ZvLowLevelBinaryReaderTest, TruncatedValuesKeepTheMissingBytesAndEndTheInput) {
  std::string path = zvtest::WriteScratchFile("three.bin", Bytes({0x11, 0x22, 0x33}));
  for (bool flip : {false, true}) {
    SCOPED_TRACE(flip);
    ZvLowLevelBinaryReader reader;
    ASSERT_EQ(reader.Open(Name(path)), ZV_OK);
    if (flip) reader.NeedToFlip();
    int v;
    std::memset(&v, 0xAB, sizeof v);
    EXPECT_EQ(reader.ReadInt(v), ZV_OK);
    EXPECT_TRUE(reader.EndOfFile());
    EXPECT_EQ(static_cast<uint32_t>(v), flip ? 0x112233ABu : 0xAB332211u);
    // Reading on at the end changes nothing and never fails.
    double d = 2.5;
    EXPECT_EQ(reader.ReadDouble(d), ZV_OK);
    EXPECT_EQ(d, 2.5);
    char c = 'k';
    EXPECT_EQ(reader.ReadChar(c), ZV_OK);
    EXPECT_EQ(c, 'k');
    // Reads past the end record nothing in the trace.
    EXPECT_TRUE(qkos_GetTrace().empty());
  }
  // An empty file.
  std::string empty = zvtest::WriteScratchFile("empty.bin", "");
  ZvLowLevelBinaryReader reader;
  ASSERT_EQ(reader.Open(Name(empty)), ZV_OK);
  short s = 77;
  // An empty file leaves the short at 77, answers ZV_OK and sets the end.
  EXPECT_EQ(reader.ReadShortInt(s), ZV_OK);
  EXPECT_EQ(s, 77);
  EXPECT_TRUE(reader.EndOfFile());
}

// Mixed reads share one byte stream: 'Z', the short 0x0102 from 02 01, the raw 0x80 through
// GetChar, and 0.5 from the last eight bytes. Nothing reads past the end, so EndOfFile stays
// false.
TEST_F(ZvLowLevelBinaryReaderTest, CharactersAndMixedValues) {
  std::string bytes = "Z" + Bytes({0x02, 0x01, 0x80, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F});
  MemoryInput chars(bytes);
  ZvLowLevelBinaryConversionInput in(chars);
  ZvLowLevelBinaryReader reader;
  ASSERT_EQ(reader.AttachInput(in), ZV_OK);
  char c = 0;
  short s = 0;
  unsigned char b = 0;
  double d = 0;
  ASSERT_EQ(reader.ReadChar(c), ZV_OK);
  ASSERT_EQ(reader.ReadShortInt(s), ZV_OK);
  ASSERT_EQ(reader.GetChar(b), ZV_OK);
  ASSERT_EQ(reader.ReadDouble(d), ZV_OK);
  EXPECT_EQ(c, 'Z');
  EXPECT_EQ(s, 0x0102);
  EXPECT_EQ(b, 0x80);
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(reader.EndOfFile());
}

TEST_F(ZvLowLevelBinaryReaderTest, FailuresAreTracedAndPassedOn) {
  ZvLowLevelBinaryReader reader;
  int v = 0;
  // A reader with no input reports the end at once, yet ReadInt fails.
  EXPECT_TRUE(reader.EndOfFile());
  EXPECT_EQ(reader.ReadInt(v), ZV_FAIL);

  qkos_ClearTrace();
  EXPECT_EQ(reader.Open(Name(zvtest::ScratchPath("no-such.bin"))), ZV_FAIL);
  // A missing file leaves three ZV_FAIL entries in the trace.
  EXPECT_EQ(zvtest::TraceCodes(), (std::vector<int32_t>{ZV_FAIL, ZV_FAIL, ZV_FAIL}));
  ZvStdString broken(static_cast<const char*>(nullptr));
  broken.IsOkay();
  // Open answers ZV_OUT_OF_MEMORY for a string built from a null pointer.
  EXPECT_EQ(reader.Open(broken), ZV_OUT_OF_MEMORY);
  std::string path = zvtest::WriteScratchFile("four.bin", Bytes({1, 0, 0, 0}));
  ZvStdString name = Name(path);
  // Making the next allocation fail turns Open into ZV_OUT_OF_MEMORY; the 0 below lifts that
  // again.
  qkos_FailAllocationAfter(1);
  EXPECT_EQ(reader.Open(name), ZV_OUT_OF_MEMORY);
  qkos_FailAllocationAfter(0);
  ASSERT_EQ(reader.Open(name), ZV_OK);
  ASSERT_EQ(reader.Open(name), ZV_OK);  // the first file source is released
  ASSERT_EQ(reader.ReadInt(v), ZV_OK);
  EXPECT_EQ(v, 1);

  // A character source that fails on its third read: the bytes before stay in the value.
  MemoryInput chars(Bytes({0x11, 0x22, 0x33, 0x44}), 0, 2);
  ZvLowLevelBinaryConversionInput in(chars);
  ASSERT_EQ(reader.AttachInput(in), ZV_OK);
  std::memset(&v, 0, sizeof v);
  qkos_ClearTrace();
  EXPECT_EQ(reader.ReadInt(v), ZV_FAIL);
  EXPECT_EQ(static_cast<uint32_t>(v), 0x00002211u);
  ASSERT_GE(qkos_GetTrace().size(), 3u);
  EXPECT_EQ(qkos_GetTrace()[0].file, "MemoryInput");
  EXPECT_EQ(qkos_GetTrace()[1].file, "ZvLowLevelBinaryReader.cpp");
}

}  // namespace
