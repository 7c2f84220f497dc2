// The object reader and the entry points that write and read whole records.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ZvGexaSerialize.h"
#include "ZvGexaTestSupport.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::BareObject;
using zvgexatest::GexaTest;
using zvgexatest::RecordOf;
using zvgexatest::Std;
using zvgexatest::Str;

// Reads the first record of `text` into a holder that starts with a bare object.
struct ReadOutcome {
  ZvResultCode code;
  // Starting the holder with a BareObject shows whether a read replaced it, cleared it, or left it
  // alone.
  bool holderUnchanged;
  bool holderEmpty;
};

ReadOutcome ReadText(const std::string& text) {
  ZvStdAutoPtr<ZvGexaObject> holder(new BareObject);
  ZvGexaObject* before = holder.get();
  ZvResultCode rc = UnSerializeFromString(Str(text), nullptr, holder);
  return {rc, holder.get() == before, holder.get() == nullptr};
}

std::string ScratchPath(const std::string& name) {
  return ::testing::TempDir() + "zvgexa_" + std::to_string(getpid()) + "_" + name;
}

class ZvGexaSerializeTest : public GexaTest {};

TEST_F(ZvGexaSerializeTest, TheNullRecordStandsForAMissingObject) {
  EXPECT_EQ(RecordOf(nullptr), "ZvGexaObjectNull\n");
  ZvStdString text = Str("before\n");
  ASSERT_EQ(SerializeToString(nullptr, text), ZV_OK);
  EXPECT_EQ(Std(text), "before\nZvGexaObjectNull\n");

  // The null tag is accepted after blanks, before CR LF or a trailing blank, and after a block
  // comment; only the first record is read, so the following ZvGexaPoint is ignored.
  for (const char* record : {"ZvGexaObjectNull\n", "  ZvGexaObjectNull\r\n", "\n\tZvGexaObjectNull ",
                             "/* none */ZvGexaObjectNull\nZvGexaPoint\n"}) {
    ReadOutcome r = ReadText(record);
    EXPECT_EQ(r.code, ZV_OK) << record;
    EXPECT_TRUE(r.holderEmpty) << record;
  }
}

TEST_F(ZvGexaSerializeTest, TagsThatCannotBeReadLeaveTheHolderUnchanged) {
  struct Case {
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"", "no tag"},
      {"ZvGexaObjectNull", "the tag runs into the end"},
      {"zvgexapoint\n1 2 3\n", "tags are compared exactly"},
      {"ZvGexaPOINT\n1 2 3\n", "tags are compared exactly"},
      {"ZvGexaConic\n", "conics write a tag that no reader knows"},
      {"ZvGexaNoSuchThing\n", "unknown tag"},
      {"ZvGexaNSidedSurface\n", "a class that cannot be read here"},
      {"/* an unclosed comment", "a comment that runs into the end"},
  };
  // Every unreadable tag fails with ZV_FAIL and the holder keeps its BareObject.
  for (const Case& c : cases) {
    ReadOutcome r = ReadText(c.text);
    EXPECT_EQ(r.code, ZV_FAIL) << c.why;
    EXPECT_TRUE(r.holderUnchanged) << c.why;
  }
}

TEST_F(ZvGexaSerializeTest, ObjectsThatWriteNothingGiveTheEmptyRecord) {
  BareObject object;
  EXPECT_EQ(RecordOf(&object), "");
  ZvStdString text;
  // SerializeToString appends, as the "before\n" text above shows, so an object that writes
  // nothing leaves the text empty.
  EXPECT_EQ(SerializeToString(&object, text), ZV_OK);
  EXPECT_EQ(Std(text), "");
}

TEST_F(ZvGexaSerializeTest, RecordsGoToFilesAndComeBack) {
  const std::string path = ScratchPath("null.gexa");
  // The cast picks the overload that takes an object pointer for the null argument.
  ASSERT_EQ(Serialize(static_cast<const ZvGexaObject*>(nullptr), Str(path)), ZV_OK);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "ZvGexaObjectNull\n");
  ZvStdAutoPtr<ZvGexaObject> holder(new BareObject);
  EXPECT_EQ(UnSerialize(Str(path), nullptr, holder), ZV_OK);
  EXPECT_EQ(holder.get(), nullptr);
  std::remove(path.c_str());

  // An unwritable path gives 2004, a missing file ZV_FAIL, and a string built from a null pointer
  // ZV_OUT_OF_MEMORY for both the file and the string reader.
  EXPECT_EQ(Serialize(static_cast<const ZvGexaObject*>(nullptr), Str("/no/such/folder/x.gexa")),
            2004);
  EXPECT_EQ(UnSerialize(Str(ScratchPath("missing.gexa")), nullptr, holder), ZV_FAIL);
  ZvStdString broken(static_cast<const char*>(nullptr));
  EXPECT_EQ(UnSerialize(broken, nullptr, holder), ZV_OUT_OF_MEMORY);
  EXPECT_EQ(UnSerializeFromString(broken, nullptr, holder), ZV_OUT_OF_MEMORY);
}

TEST_F(ZvGexaSerializeTest, TheTaggedReaderGivesTheTagItRead) {
  ZvStdString text = Str("ZvGexaNoSuchThing\n");
  ZvInternalStringInput input(text);
  ZvLowLevelAsciiReader reader(true);
  ASSERT_EQ(reader.AttachInput(input), ZV_OK);
  ZvStdAutoPtr<ZvGexaObject> holder;
  ZvStdString tag;
  // The tag read is handed back even when no reader knows it and the call fails.
  EXPECT_EQ(UnSerializeTagged(reader, nullptr, holder, tag), ZV_FAIL);
  EXPECT_EQ(Std(tag), "ZvGexaNoSuchThing");
}

}  // namespace
