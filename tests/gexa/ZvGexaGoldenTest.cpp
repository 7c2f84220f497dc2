// Golden records: the fixtures of tests/data/gexa are written byte for byte from objects built in
// code, read back and written again unchanged, read the same with extra blanks, tabs, comments
// and CR LF line ends, and all of it again under a decimal-comma locale.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaCommaLocale.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaRecords.h"
#include "ZvInternalStringStream.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::ReadFixture;
using zvgexatest::RecordOf;
using zvgexatest::Std;
using zvgexatest::TextSource;

// Owns what ReadAll reads, one entry per record, with a null pointer for the null record.
typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

ZvResultCode ReadAll(const std::string& text, stacks* stack, Objects& objects) {
  return zvgexatest::ReadRecords(text, stack, &objects);
}

// The same text with blanks and tabs between tokens, comments at line ends, CR LF line ends and
// blank lines.
std::string Noisy(const std::string& text) {
  // Puts a block comment and blank lines ahead of the first record.
  std::string out = "/* leading\n   comment */\r\n\r\n";
  // Each line end gains blanks, a tab, a comment and a CR before its LF, and each blank becomes
  // four blanks and tabs.
  for (char c : text) {
    if (c == '\n')
      out += " \t/* end of line */\r\n";
    else if (c == ' ')
      out += " \t \t";
    else
      out += c;
  }
  return out + "\r\n\t/* trailing */\r\n";
}

// The NURBS curve records of a text (the tag word, then the fields), written again.
std::string RewriteCurves(const std::string& text, stacks* stack) {
  TextSource source(text);
  ZvLowLevelAsciiReader reader(true);
  EXPECT_EQ(reader.AttachInput(source), ZV_OK);
  ZvStdString rewritten;
  ZvInternalStringOutput output(rewritten);
  for (;;) {
    // Skipping first lets the end-of-file check see past the line ends after the last record, so
    // no empty tag is read.
    EXPECT_EQ(reader.SkipWhitespace(), ZV_OK);
    if (reader.EndOfFile()) break;
    ZvStdString tag;
    EXPECT_EQ(reader.ReadWord(tag), ZV_OK);
    EXPECT_EQ(Std(tag), "ZvGexaCURVE");
    curve* c = nullptr;
    ZvResultCode rc = UnSerializeCurveFields(reader, stack, c);
    EXPECT_EQ(rc, ZV_OK);
    // Stops on a failed record so that the loop never serializes a curve that was not read.
    if (rc != ZV_OK) break;
    EXPECT_EQ(Serialize(c, output), ZV_OK);
  }
  return Std(rewritten);
}

void CheckObjectRecords() {
  const std::string golden = ReadFixture("records.gexa");
  // The objects built in code must write exactly the fixture bytes. Both the fixture and its noisy
  // form must then read back as eight records that write those same bytes again.
  EXPECT_EQ(zvgexatest::RecordsOf(zvgexatest::FixtureObjects()), golden);
  for (const std::string& text : {golden, Noisy(golden)}) {
    ZvGexaStack stack;
    Objects read;
    ASSERT_EQ(ReadAll(text, stack(), read), ZV_OK);
    EXPECT_EQ(read.size(), 8u);
    EXPECT_EQ(zvgexatest::RecordsOf(read), golden);
  }
}

void CheckCurveRecords() {
  const std::string golden = ReadFixture("nurbs-curves.gexa");
  ZvGexaStack stack;
  std::string written;
  for (curve* c : zvgexatest::FixtureCurves(stack())) {
    ZvStdString text;
    ZvInternalStringOutput output(text);
    EXPECT_EQ(Serialize(c, output), ZV_OK);
    written += Std(text);
  }
  EXPECT_EQ(written, golden);
  // Curves rewritten from the noisy text must match the golden bytes, so blanks, comments and CR
  // LF leave no trace in the fields.
  EXPECT_EQ(RewriteCurves(golden, stack()), golden);
  EXPECT_EQ(RewriteCurves(Noisy(golden), stack()), golden);
}

class ZvGexaGoldenTest : public GexaTest {};

TEST_F(ZvGexaGoldenTest, ObjectRecords) { CheckObjectRecords(); }

TEST_F(ZvGexaGoldenTest, NurbsCurveRecords) { CheckCurveRecords(); }

TEST_F(ZvGexaGoldenTest, RecordsAreTheSameUnderADecimalCommaLocale) {
  // Keeps the locale seen before the scope, so it can be compared after the scope has restored it.
  std::string before;
  {
    zvgexatest::CommaLocaleScope comma;
    before = comma.Before();
    // GTEST_SKIP returns from the test body, and leaving the block this way still runs the scope's
    // destructor.
    if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale could be had on this machine";
    CheckObjectRecords();
    CheckCurveRecords();
    // Inside the scope the process runs under the locale that CommaLocale found.
    EXPECT_EQ(zvgexatest::ProcessLocale(), zvgexatest::CommaLocale());
  }
  // Once the destructor has run, the former locale is back.
  EXPECT_EQ(zvgexatest::ProcessLocale(), before);
}

TEST_F(ZvGexaGoldenTest, TheEarlierAnnotationRecordReadsAsAnEmptyAnnotation) {
  ZvStdAutoPtr<ZvGexaObject> holder;
  // No stack is passed here, and the earlier annotation form still reads without error.
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str(ReadFixture("annotation-v1.gexa")), nullptr,
                                  holder),
            ZV_OK);
  ASSERT_NE(holder.get(), nullptr);
  ASSERT_EQ(holder->GetMajorType(), kZvGexaMajorAnnotation);
  auto* a = static_cast<ZvGexaAnnotation*>(holder.get());
  EXPECT_EQ(a->GetText().size(), 0u);
  EXPECT_EQ(a->GetAnchorPoints().size(), 0u);
  EXPECT_EQ(a->GetAssociatedFDTs().size(), 0u);
  // It is written in the current form.
  EXPECT_EQ(RecordOf(holder.get()), RecordOf(zvgexatest::FixtureObjects()[3].get()));
}

TEST_F(ZvGexaGoldenTest, AnnotationsKeepEveryFieldThroughTheirRecord) {
  std::unique_ptr<ZvGexaAnnotation> a = zvgexatest::FixtureAnnotation();
  ZvStdAutoPtr<ZvGexaObject> holder;
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str(RecordOf(a.get())), nullptr, holder), ZV_OK);
  auto* read = static_cast<ZvGexaAnnotation*>(holder.get());
  EXPECT_EQ(read->GetType(), 4);
  EXPECT_EQ(read->GetPlacementType(), 1);
  ASSERT_EQ(read->GetText().size(), 2u);
  EXPECT_STREQ(read->GetText()[0]->GetText(), "A-1");
  EXPECT_STREQ(read->GetText()[0]->GetFont(), "Arial");
  // The second text was built wide, so only its wide text and font come back, and its narrow text
  // is null.
  EXPECT_EQ(read->GetText()[1]->GetText(), nullptr);
  EXPECT_EQ(std::u16string(read->GetText()[1]->GetWText()), u"\u20ac 5");
  EXPECT_EQ(std::u16string(read->GetText()[1]->GetWFont()), u"Sym");
  EXPECT_EQ(read->GetText()[1]->GetSlant(), 0.1);
  ASSERT_EQ(read->GetAnchorPoints().size(), 2u);
  EXPECT_EQ(read->GetAnchorPoints()[1].x, 6);
  ASSERT_EQ(read->GetAssociatedFDTs().size(), 1u);
  EXPECT_EQ(Std(read->GetAssociatedFDTs()[0]), "FCF 12");
}

TEST_F(ZvGexaGoldenTest, ATransformedObjectAroundTheNullRecordReadsItsMatrix) {
  ZvStdAutoPtr<ZvGexaObject> holder;
  // Record 5 of the fixtures is a transformed object around no object, built with the doubling
  // scale matrix.
  ASSERT_EQ(UnSerializeFromString(zvgexatest::Str(RecordOf(zvgexatest::FixtureObjects()[5].get())),
                                  nullptr, holder),
            ZV_OK);
  auto* t = static_cast<ZvGexaTransformedObject*>(holder.get());
  EXPECT_EQ(t->GetObject(), nullptr);
  ASSERT_EQ(M_isrman(t->GetTransform()), 0);
  // The doubling matrix reads back with 0.5 in rows[3][3].
  EXPECT_EQ(t->GetTransform()->rows[3][3], 0.5);
}

}  // namespace
