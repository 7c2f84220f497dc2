// Attribute records: every class read from fixtures at the versions where fields change,
// written back at its own and at other versions, copies, casts, typed lookups along the chain,
// renumbering and hostile texts.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZvSatDefsAttributesTestUtil.h"
#include "ZvSatAttributes.h"

namespace {

using defsattr::Input;
using defsattr::Output;
using defsattr::Str;
using defsattr::Tokens;

// The tests below expect each fixture to hold 26 records: record 0, which owns the chain, then
// attributes 1 to 25.
const char* const kFixtures[] = {
    "attributes/attributes_v400.sat",  "attributes/attributes_v700.sat",
    "attributes/attributes_v1501.sat", "attributes/attributes_v1600.sat",
    "attributes/attributes_keelform_v700.sat",
};

// The target versions of the cross-version writes; the last one is written as a Keelform file.
struct Target {
  int version;
  bool keelform;
};
// Version 1600 appears twice, once written as a plain file and once as a Keelform file.
const Target kTargets[] = {{106, false}, {400, false},  {700, false}, {1100, false},
                           {1501, false}, {1600, false}, {1600, true}};

// The comment of the fixtures: escapes as the SAT creator stores them, and characters that
// matter to the SAT text (number sign, dollar, at-sign, braces, a tab, a line end).
const char kComment[] =
    "line\\none\\ttab \\\\ back \\\"quoted\\\" \\x41 # $-1 @3 {x} } % end\tTAB\nsecond line ";

// The version-independent fields of an attribute record, as one text; looked up through the
// typed lookups of its class.
std::string Fields(const ZvSatFile& file, int index) {
  // The line is the type name, attribute pointer, next, previous and owner, then the fields of the
  // exact class. Base classes and unknown records add nothing after the owner.
  std::ostringstream s;
  const ZvSatEntityAttribBase* base = ZvSatEntityAttribBase::Get(file, index);
  // Record 0 of each fixture takes this branch, since it is the owner, not an attribute.
  if (!base) return "not an attribute";
  s << base->GetTypeName() << " " << base->GetAttributePointer() << " " << base->next << " "
    << base->previous << " " << base->owner;
  switch (base->GetType()) {
    case kZvSatTagEntityColor: {
      const auto* r = ZvSatEntityColor::Get(file, index);
      s << " " << r->red << " " << r->green << " " << r->blue;
      break;
    }
    case kZvSatTagEntityDisplayAttrib:
      s << " " << ZvSatEntityDisplayAttrib::Get(file, index)->displayFlag;
      break;
    case kZvSatTagEntityGSSLColor: {
      const auto* r = ZvSatEntityGSSLColor::Get(file, index);
      s << " " << r->colourNumber << " " << r->red << " " << r->green << " " << r->blue << " ["
        << Str(r->colourName) << "]";
      break;
    }
    case kZvSatTagEntityGSSLLayer: {
      const auto* r = ZvSatEntityGSSLLayer::Get(file, index);
      r->levels.IsOkay();
      s << " " << r->levelCount << " " << r->levelFlag << " n=" << r->levels.size();
      for (uint32_t i = 0; i < r->levels.size(); ++i) s << " " << r->levels[i];
      break;
    }
    case kZvSatTagEntityRVOColor:
      s << " " << ZvSatEntityRVOColor::Get(file, index)->colourNumber;
      break;
    case kZvSatTagEntitySGColor: {
      const auto* r = ZvSatEntitySGColor::Get(file, index);
      s << " " << r->formFlag;
      // The form integers are printed only when the flag is 1. In the v700 fixture record 7 has
      // four (11 12 13 14) and record 8, with flag 2, has none.
      if (r->formFlag == 1)
        for (int v : r->formIntegers) s << " " << v;
      s << " " << r->red << " " << r->green << " " << r->blue;
      break;
    }
    case kZvSatTagEntityZVComment:
      s << " [" << Str(ZvSatEntityZVComment::Get(file, index)->comment) << "]";
      break;
    case kZvSatTagEntityZVFaceNumber:
      s << " " << ZvSatEntityZVFaceNumber::Get(file, index)->faceNumber;
      break;
    case kZvSatTagEntityTwickColor:
      s << " " << ZvSatEntityTwickColor::Get(file, index)->colourIndex;
      break;
    case kZvSatTagEntityTwickTrueColor:
      s << " " << ZvSatEntityTwickTrueColor::Get(file, index)->packedColour;
      break;
    case kZvSatTagEntityNameGenAttrib:
      s << " [" << Str(ZvSatEntityNameGenAttrib::Get(file, index)->name) << "]";
      break;
    case kZvSatTagEntityStringGenAttrib: {
      const auto* r = ZvSatEntityStringGenAttrib::Get(file, index);
      s << " [" << Str(r->name) << "] [" << Str(r->value) << "]";
      break;
    }
    case kZvSatTagEntityIntegerGenAttrib: {
      const auto* r = ZvSatEntityIntegerGenAttrib::Get(file, index);
      s << " [" << Str(r->name) << "] " << r->value;
      break;
    }
    default:
      break;
  }
  return s.str();
}

// One line per record in file order, prefixed with its index, so two files compare as one vector.
std::vector<std::string> AllFields(const ZvSatFile& file) {
  std::vector<std::string> all;
  for (const auto* e = file.BeginData(); e != file.EndData(); ++e)
    all.push_back(std::to_string(e->first) + ": " + Fields(file, static_cast<int>(e->first)));
  return all;
}

// Reads a fixture; fails the test when it does not read.
std::unique_ptr<ZvSatFile> ReadFixture(const std::string& name) {
  // This returns a value, so EXPECT is used rather than ASSERT, which gtest allows only in void
  // functions. A file that fails to read is still returned to the caller.
  std::string text = defsattr::Fixture(name);
  EXPECT_FALSE(text.empty()) << name;
  auto file = std::make_unique<ZvSatFile>();
  EXPECT_EQ(defsattr::ReadFileText(text, *file), ZV_OK) << name;
  return file;
}

// The attribute words of this family that the file holds as unknown records (none expected).
std::vector<std::string> UnknownAttributeWords(const ZvSatFile& file) {
  // Words that this family reads as typed classes. A record holding one of these words but stored
  // as unknown means its typed reader refused it. Unknown words merely ending in "-attrib" are not
  // listed and do not count.
  static const char* const kWords[] = {
      "attrib", "st-attrib", "rgb_color-st-attrib", "display_attribute-st-attrib",
      "attrib_gssl_iges-attrib", "attrib_gssl_iges_color-attrib_gssl_iges-attrib",
      "attrib_gssl_iges_layer-attrib_gssl_iges-attrib", "rvo-attrib", "colour-rvo-attrib",
      "sg-attrib", "sti_colour_lwattr-sg-attrib", "lorandel-attrib", "comment-lorandel-attrib",
      "face_number-lorandel-attrib", "twick-attrib", "color-twick-attrib",
      "truecolor-twick-attrib", "gen-attrib", "name_attrib-gen-attrib",
      "string_attrib-name_attrib-gen-attrib", "integer_attrib-name_attrib-gen-attrib"};
  std::vector<std::string> found;
  for (const auto* e = file.BeginData(); e != file.EndData(); ++e) {
    if (e->second->GetType() != kZvSatTagEntityUnknown) continue;
    for (const char* w : kWords)
      if (std::string(e->second->GetTypeName()) == w) found.push_back(w);
  }
  return found;
}

// Each fixture must read with no known word left unknown, and its written text must match the
// fixture token for token.
TEST(ZvSatAttributes, FixturesReadTypedAndWriteBackTokenForToken) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    std::string text = defsattr::Fixture(name);
    auto file = ReadFixture(name);
    EXPECT_TRUE(UnknownAttributeWords(*file).empty());
    EXPECT_EQ(file->GetNumberEntities(), 26u);
    std::string written;
    ASSERT_EQ(defsattr::WriteFileText(*file, written), ZV_OK);
    EXPECT_EQ(Tokens(written), Tokens(text));
  }
}

TEST(ZvSatAttributes, FieldsOfEveryClassAsRead) {
  auto file = ReadFixture("attributes/attributes_v700.sat");
  std::vector<std::string> fields = AllFields(*file);
  ASSERT_EQ(fields.size(), 26u);
  // Worked row 1: attribute pointer -1, next 2, previous -1, owner 0, then red 1, green 0, blue
  // 0.5. Row 4 is level count 2 and flag 1, then its list of two levels, 10 and 20.
  const std::vector<std::string> expected = {
      "0: not an attribute",
      "1: rgb_color-st-attrib -1 2 -1 0 1 0 0.5",
      "2: display_attribute-st-attrib -1 3 1 0 0",
      "3: attrib_gssl_iges_color-attrib_gssl_iges-attrib -1 4 2 0 7 100 50 0 [orange]",
      "4: attrib_gssl_iges_layer-attrib_gssl_iges-attrib -1 5 3 0 2 1 n=2 10 20",
      "5: attrib_gssl_iges_layer-attrib_gssl_iges-attrib -1 6 4 0 0 1 n=0",
      "6: colour-rvo-attrib -1 7 5 0 -3",
      "7: sti_colour_lwattr-sg-attrib -1 8 6 0 1 11 12 13 14 0.2 0.4 0.6",
      "8: sti_colour_lwattr-sg-attrib -1 9 7 0 2 1 1 1",
      std::string("9: comment-lorandel-attrib -1 10 8 0 [") + kComment + "]",
      "10: face_number-lorandel-attrib -1 11 9 0 42",
      "11: color-twick-attrib -1 12 10 0 300",
      "12: truecolor-twick-attrib -1 13 11 0 33488896",
      "13: name_attrib-gen-attrib -1 14 12 0 [bdm_uid]",
      "14: string_attrib-name_attrib-gen-attrib -1 15 13 0 [Label with blanks] "
      "[Hello # $7 world\\n]",
      "15: integer_attrib-name_attrib-gen-attrib -1 16 14 0 [NORLA ELEMENT ID] -5",
      "16: attrib -1 17 15 0",
      "17: st-attrib -1 18 16 0",
      "18: attrib_gssl_iges-attrib -1 19 17 0",
      "19: rvo-attrib -1 20 18 0",
      "20: sg-attrib -1 21 19 0",
      "21: lorandel-attrib -1 22 20 0",
      "22: twick-attrib -1 23 21 0",
      "23: gen-attrib -1 24 22 0",
      // Unknown words ending in "-attrib" are seen as their nearest known class.
      "24: attrib -1 25 23 0",
      "25: st-attrib -1 -1 24 0",
  };
  EXPECT_EQ(fields, expected);
  // At version 700 a name attribute holds four action words, read here from record 13.
  const auto* name = ZvSatEntityNameGenAttrib::Get(*file, 13);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(Str(name->words[0]), "copy");
  EXPECT_EQ(Str(name->words[1]), "custom");
  EXPECT_EQ(Str(name->words[2]), "ignore");
  EXPECT_EQ(Str(name->words[3]), "copy");
  EXPECT_EQ(file->GetEntity(1)->GetHistoryNumber(), -1);
}

// Walks the owner's chain forwards and backwards through the typed lookups.
TEST(ZvSatAttributes, ChainWalksFromTheOwner) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    auto file = ReadFixture(name);
    const ZvSatEntityBase* owner = ZvSatEntityBase::Get(*file, 0);
    ASSERT_NE(owner, nullptr);
    int index = owner->GetAttributePointer();
    int previous = -1, count = 0;
    while (index != -1 && count < 100) {
      const ZvSatEntityAttribBase* a = ZvSatEntityAttribBase::Get(*file, index);
      ASSERT_NE(a, nullptr) << index;
      EXPECT_EQ(a->owner, 0);
      EXPECT_EQ(a->previous, previous);
      previous = index;
      index = a->next;
      ++count;
    }
    EXPECT_EQ(count, 25);
  }
}

// Each fixture written at every target version reads back with the same class fields; the
// eighteen integers are present exactly above 1500 outside Keelform files and the action words
// exactly below 1600, with defaults where the source had none.
TEST(ZvSatAttributes, CrossVersionWritesReadBackWithTheFieldsOfThatVersion) {
  for (const char* name : kFixtures) {
    auto file = ReadFixture(name);
    // The source version decides which optional fields the fixture could carry, and so the values
    // expected after each rewrite.
    int from = file->GetHeader().m_version;
    std::vector<std::string> fields = AllFields(*file);
    for (const Target& t : kTargets) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(t.version) +
                   (t.keelform ? " keelform" : ""));
      std::string written;
      ASSERT_EQ(defsattr::WriteFileTextAt(*file, t.version, t.keelform, written), ZV_OK);
      ZvSatFile back;
      ASSERT_EQ(defsattr::ReadFileText(written, back), ZV_OK);
      EXPECT_EQ(static_cast<int>(back.GetHeader().m_version), t.version);
      EXPECT_EQ(back.GetHeader().m_keelform, t.keelform);
      EXPECT_TRUE(UnknownAttributeWords(back).empty());
      EXPECT_EQ(AllFields(back), fields);
      // Same tokens once more from the read-back file.
      std::string again;
      // Writing the read-back file again must give the same tokens, so each rewrite is stable
      // under a second round trip.
      ASSERT_EQ(defsattr::WriteFileText(back, again), ZV_OK);
      EXPECT_EQ(Tokens(again), Tokens(written));
      // Records 24 and 25 are unknown records, so only 1 to 23 are checked through the typed base
      // lookup.
      for (int i = 1; i <= 23; ++i) {
        const ZvSatEntityAttribBase* a = ZvSatEntityAttribBase::Get(back, i);
        const ZvSatEntityAttribBase* s = ZvSatEntityAttribBase::Get(*file, i);
        ASSERT_NE(a, nullptr);
        for (int k = 0; k < kZvSatAttribKeptIntegers; ++k) {
          // Kept integers survive only when both the source and the target carry them; otherwise
          // all are read back as 0. For example, a v700 source written at 1600 has only zeros.
          const bool carried = ZvSatAttribCarriesKeptIntegers(t.version, t.keelform) &&
                               ZvSatAttribCarriesKeptIntegers(from, file->GetHeader().m_keelform);
          int expected = carried ? s->keptIntegers[k] : 0;
          EXPECT_EQ(a->keptIntegers[k], expected) << i << " " << k;
        }
      }
      // Records 13 to 15 are the name attribute and the string and integer attributes derived from
      // it, all carrying the action words.
      for (int i = 13; i <= 15; ++i) {
        const auto* a = ZvSatEntityNameGenAttrib::Get(back, i);
        const auto* s = ZvSatEntityNameGenAttrib::Get(*file, i);
        ASSERT_NE(a, nullptr);
        // No words from 1600 on, four from 600, three below. A v400 source written at 700 keeps
        // its three words and gains the default for the fourth.
        int present = t.version >= 1600 ? 0 : t.version >= 600 ? 4 : 3;
        int sourcePresent = from >= 1600 ? 0 : from >= 600 ? 4 : 3;
        for (int k = 0; k < kZvSatNameAttribWords; ++k) {
          std::string expected;
          if (k < present)
            expected = k < sourcePresent ? Str(s->words[k])
                                         : ZvSatEntityNameGenAttrib::DefaultWord(k);
          EXPECT_EQ(Str(a->words[k]), expected) << i << " " << k;
        }
      }
    }
  }
}

// The examples as the record texts show them at version 400.
TEST(ZvSatAttributes, RecordTextsAtVersion400) {
  auto file = ReadFixture("attributes/attributes_v400.sat");
  std::string written;
  ASSERT_EQ(defsattr::WriteFileText(*file, written), ZV_OK);
  // At 400 no integer follows the first pointer, whereas from 700 a -1 stands there. Blue is
  // written in the sixteen-digit real form.
  EXPECT_NE(written.find("-1 rgb_color-st-attrib $-1 $2 $-1 $0 1 0 0.5000000000000000 #"),
            std::string::npos);
  EXPECT_NE(written.find("-4 attrib_gssl_iges_layer-attrib_gssl_iges-attrib $-1 $5 $3 $0 2 1 "
                         "10 20 #"),
            std::string::npos);
  // At 400 only three action words are written, then the name as a counted string, "7 bdm_uid".
  EXPECT_NE(written.find("-13 name_attrib-gen-attrib $-1 $14 $12 $0 copy custom ignore 7 "
                         "bdm_uid #"),
            std::string::npos);
}

// A record that no reader filled writes defined values at every version.
TEST(ZvSatAttributes, NewRecordsWriteDefinedFieldsAtEveryVersion) {
  // A record made directly has never been read, so the expected rows show what the writer supplies
  // by default.
  ZvSatEntityStringGenAttrib fresh;
  fresh.name = "n";
  fresh.value = "v";
  fresh.name.IsOkay();
  fresh.value.IsOkay();
  struct Row {
    unsigned version;
    const char* tokens;
  };
  // The defaults are "keep keep_kept ignore", with "copy" added from 700. At 1501 eighteen zero
  // integers come first, and 1600 drops the words entirely.
  const Row rows[] = {
      {400, "$-1 $-1 $-1 $-1 keep keep_kept ignore 1 n 1 v"},
      {700, "$-1 -1 $-1 $-1 $-1 keep keep_kept ignore copy 1 n 1 v"},
      {1501, "$-1 -1 $-1 $-1 $-1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 keep keep_kept ignore copy "
             "1 n 1 v"},
      {1600, "$-1 -1 $-1 $-1 $-1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1 n 1 v"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    Output out(row.version);
    ASSERT_EQ(fresh.Write(out.output), ZV_OK);
    EXPECT_EQ(Tokens(out.Text()), Tokens(row.tokens));
  }
}

// The texts include markers, braces, a lone backslash, a tab, a line end, multibyte bytes and
// trailing spaces. Each is written at every target version and read back by a single record's
// Read.
TEST(ZvSatAttributes, CommentWithEveryEscapeSurvivesRoundTrips) {
  // Built directly, written at every version and read back.
  const std::string texts[] = {kComment, "", " ", "#", "$-1 #", "@5 x", "}", "{ ref 0 }",
                               "\\", "tab\there", "a\nb", "caf\xc3\xa9", "trailing  "};
  for (const std::string& text : texts) {
    for (const Target& t : kTargets) {
      SCOPED_TRACE("[" + text + "] at " + std::to_string(t.version));
      ZvSatEntityZVComment comment;
      // Built from data and size, so the empty text and the trailing blanks keep their exact
      // length.
      comment.comment = ZvStdString(text.data(), static_cast<uint32_t>(text.size()));
      ASSERT_EQ(comment.comment.IsOkay(), ZV_OK);
      comment.owner = 4;
      // Only the version is passed here, so the Keelform target is written as a plain 1600 record.
      Output out(t.version);
      ASSERT_EQ(comment.Write(out.output), ZV_OK);
      std::string written = out.Text();
      Input in(written, t.version);
      ZvSatEntityZVComment back;
      ASSERT_EQ(back.Read(in.input), ZV_OK) << written;
      EXPECT_EQ(Str(back.comment), text);
      EXPECT_EQ(back.owner, 4);
      // The reader must stop exactly where the writer stopped, with no token left over or read
      // past.
      EXPECT_TRUE(in.input.AtEndOfInput());
    }
  }
}

TEST(ZvSatAttributes, CopiesAreDeepAndIndependent) {
  auto file = ReadFixture("attributes/attributes_v1501.sat");
  for (int i = 1; i <= 25; ++i) {
    SCOPED_TRACE(i);
    const ZvSatEntityBase* record = file->GetEntity(i);
    // Unknown records are skipped, as are 24 and 25 in the other fixtures, so only typed classes
    // are copied.
    if (record->GetType() == kZvSatTagEntityUnknown) continue;
    Output original(1501);
    ASSERT_EQ(record->Write(original.output), ZV_OK);
    ZvSatEntityBase* copy = nullptr;
    ASSERT_EQ(record->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvSatEntityBase> owned(copy);
    EXPECT_EQ(copy->GetType(), record->GetType());
    EXPECT_STREQ(copy->GetTypeName(), record->GetTypeName());
    // The source's text is captured before anything else happens, so it stays the reference for
    // the copy's output.
    std::string expected = original.Text();
    // The source goes away with its file: the copy owns all it holds.
    if (i == 25) file.reset();
    Output copied(1501);
    ASSERT_EQ(copy->Write(copied.output), ZV_OK);
    EXPECT_EQ(copied.Text(), expected);
  }
  // Strings and the level list of a copy do not follow changes to the source.
  ZvSatEntityGSSLLayer layer;
  layer.levels.push_back(5);
  layer.levels.IsOkay();
  layer.levelCount = 1;
  ZvSatEntityBase* raw = nullptr;
  ASSERT_EQ(layer.MakeCopy(raw), ZV_OK);
  std::unique_ptr<ZvSatEntityBase> copy(raw);
  // The source's list is changed after copying; a copy that shared the list would now show 6.
  layer.levels[0] = 6;
  const auto* copiedLayer = static_cast<const ZvSatEntityGSSLLayer*>(copy.get());
  copiedLayer->levels.IsOkay();
  ASSERT_EQ(copiedLayer->levels.size(), 1u);
  EXPECT_EQ(copiedLayer->levels[0], 5);
}

// Create gives a new object of the same class with default fields. The owner 7 and red 1 set on
// the source are not carried over.
TEST(ZvSatAttributes, CreateGivesANewDefaultObject) {
  ZvSatEntityColor colour;
  colour.red = 1.0;
  colour.owner = 7;
  ZvSatEntityBase* raw = nullptr;
  ASSERT_EQ(colour.Create(raw), ZV_OK);
  std::unique_ptr<ZvSatEntityBase> fresh(raw);
  ASSERT_EQ(fresh->GetType(), kZvSatTagEntityColor);
  const auto* c = static_cast<const ZvSatEntityColor*>(fresh.get());
  EXPECT_EQ(c->owner, -1);
  EXPECT_EQ(c->next, -1);
  EXPECT_EQ(c->previous, -1);
  EXPECT_EQ(c->GetAttributePointer(), -1);
  EXPECT_EQ(c->red, 0.0);
}

// Each row gives a class, its tag, its word and every tag it may be cast to. The loop over all
// tags makes any extra cast fail as well as a missing one.
TEST(ZvSatAttributes, TypesWordsAndCasts) {
  struct Row {
    std::unique_ptr<ZvSatEntityBase> record;
    ZvSatTypeTag tag;
    const char* word;
    std::vector<int> casts;
  };
  std::vector<Row> rows;
  auto add = [&rows](ZvSatEntityBase* r, ZvSatTypeTag tag, const char* word,
                     std::vector<int> casts) {
    rows.push_back(Row{std::unique_ptr<ZvSatEntityBase>(r), tag, word, std::move(casts)});
  };
  // The two tags in every row are shared by all attribute classes; each row then adds the tags
  // along its own chain.
  add(new ZvSatEntityAttribBase, kZvSatTagEntityAttribBase, "attrib", {71, 98});
  add(new ZvSatEntitySTAttribBase, kZvSatTagEntitySTAttribBase, "st-attrib", {71, 98, 99});
  add(new ZvSatEntityColor, kZvSatTagEntityColor, "rgb_color-st-attrib", {71, 98, 99, 100});
  add(new ZvSatEntityDisplayAttrib, kZvSatTagEntityDisplayAttrib, "display_attribute-st-attrib",
      {71, 98, 99, 101});
  add(new ZvSatEntityGSSLAttribBase, kZvSatTagEntityGSSLAttribBase, "attrib_gssl_iges-attrib",
      {71, 98, 102});
  add(new ZvSatEntityGSSLColor, kZvSatTagEntityGSSLColor,
      "attrib_gssl_iges_color-attrib_gssl_iges-attrib", {71, 98, 102, 103});
  add(new ZvSatEntityGSSLLayer, kZvSatTagEntityGSSLLayer,
      "attrib_gssl_iges_layer-attrib_gssl_iges-attrib", {71, 98, 102, 104});
  add(new ZvSatEntityRVOAttribBase, kZvSatTagEntityRVOAttribBase, "rvo-attrib", {71, 98, 105});
  add(new ZvSatEntityRVOColor, kZvSatTagEntityRVOColor, "colour-rvo-attrib",
      {71, 98, 105, 106});
  add(new ZvSatEntitySGAttribBase, kZvSatTagEntitySGAttribBase, "sg-attrib", {71, 98, 107});
  add(new ZvSatEntitySGColor, kZvSatTagEntitySGColor, "sti_colour_lwattr-sg-attrib",
      {71, 98, 107, 108});
  add(new ZvSatEntityZVAttribBase, kZvSatTagEntityZVAttribBase, "lorandel-attrib",
      {71, 98, 109});
  // The comment and face-number classes list their own tag but not 109, the "lorandel-attrib" tag,
  // although their words end in that word.
  add(new ZvSatEntityZVComment, kZvSatTagEntityZVComment, "comment-lorandel-attrib",
      {71, 98, 110});
  add(new ZvSatEntityZVFaceNumber, kZvSatTagEntityZVFaceNumber, "face_number-lorandel-attrib",
      {71, 98, 111});
  add(new ZvSatEntityTwickAttribBase, kZvSatTagEntityTwickAttribBase, "twick-attrib",
      {71, 98, 112});
  add(new ZvSatEntityTwickColor, kZvSatTagEntityTwickColor, "color-twick-attrib",
      {71, 98, 112, 113});
  add(new ZvSatEntityTwickTrueColor, kZvSatTagEntityTwickTrueColor, "truecolor-twick-attrib",
      {71, 98, 112, 114});
  add(new ZvSatEntityGenAttribBase, kZvSatTagEntityGenAttribBase, "gen-attrib", {71, 98, 115});
  add(new ZvSatEntityNameGenAttrib, kZvSatTagEntityNameGenAttrib, "name_attrib-gen-attrib",
      {71, 98, 115, 116});
  add(new ZvSatEntityStringGenAttrib, kZvSatTagEntityStringGenAttrib,
      "string_attrib-name_attrib-gen-attrib", {71, 98, 115, 116, 117});
  add(new ZvSatEntityIntegerGenAttrib, kZvSatTagEntityIntegerGenAttrib,
      "integer_attrib-name_attrib-gen-attrib", {71, 98, 115, 116, 118});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.record->GetType(), row.tag);
    EXPECT_STREQ(row.record->GetTypeName(), row.word);
    for (int tag = 0; tag < kZvSatTypeTagCount; ++tag) {
      bool expected = false;
      for (int c : row.casts) expected = expected || c == tag;
      EXPECT_EQ(row.record->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), expected)
          << tag;
    }
  }
}

TEST(ZvSatAttributes, TypedLookups) {
  auto file = ReadFixture("attributes/attributes_v700.sat");
  // A comment is an attribute and a comment, but not a "lorandel-attrib".
  EXPECT_EQ(ZvSatEntityZVAttribBase::Get(*file, 9), nullptr);
  EXPECT_NE(ZvSatEntityZVComment::Get(*file, 9), nullptr);
  EXPECT_NE(ZvSatEntityAttribBase::Get(*file, 9), nullptr);
  // An "st" colour is found as such, a display attribute is no colour.
  EXPECT_NE(ZvSatEntitySTAttribBase::Get(*file, 1), nullptr);
  EXPECT_EQ(ZvSatEntityColor::Get(*file, 2), nullptr);
  // Unknown words ending in "-attrib" are found through their inner records.
  EXPECT_EQ(file->GetEntity(24)->GetType(), kZvSatTagEntityUnknown);
  EXPECT_NE(ZvSatEntityAttribBase::Get(*file, 24), nullptr);
  EXPECT_NE(ZvSatEntitySTAttribBase::Get(*file, 25), nullptr);
  EXPECT_EQ(ZvSatEntitySTAttribBase::Get(*file, 24), nullptr);
  // Not an attribute, a negative index, an empty slot.
  EXPECT_EQ(ZvSatEntityAttribBase::Get(*file, 0), nullptr);
  EXPECT_EQ(ZvSatEntityAttribBase::Get(*file, -1), nullptr);
  EXPECT_EQ(ZvSatEntityAttribBase::Get(*file, 99), nullptr);
  // Attributes are no geometric entities.
  EXPECT_FALSE(file->GetEntity(1)->CanSafelyCastToType(kZvSatTagGeomEntityBase));
}

// Renumbering maps the attribute pointer, next, previous and owner through the map. A -1 stays -1
// with no map entry, as the attribute pointer and previous show here.
TEST(ZvSatAttributes, RenumberingMapsTheFourPointers) {
  ZvSatEntityZVFaceNumber record;
  record.SetAttributePointer(-1);
  record.next = 3;
  record.previous = -1;
  record.owner = 7;
  ZvSatRenumberer map;
  ASSERT_EQ(map.EstablishMap(3, 30), ZV_OK);
  ASSERT_EQ(map.EstablishMap(7, 70), ZV_OK);
  ASSERT_EQ(record.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(record.GetAttributePointer(), -1);
  EXPECT_EQ(record.next, 30);
  EXPECT_EQ(record.previous, -1);
  EXPECT_EQ(record.owner, 70);
  // An unmapped pointer fails; the pointers after it stay as they were.
  record.SetAttributePointer(5);
  record.next = 3;
  qkos_ClearTrace();
  // The attribute pointer 5 has no entry in the map, so the call fails before next is mapped.
  EXPECT_EQ(record.RenumberSatPointers(map), ZV_FAIL);
  EXPECT_EQ(record.next, 3);
  // The trace entry names the attributes source file, so the failure is reported where the record
  // is renumbered.
  EXPECT_TRUE(defsattr::TraceHas(ZV_FAIL, "ZvSatAttributes.cpp"));
}

// A layer whose count disagrees with its list writes the list it has, never past it.
TEST(ZvSatAttributes, LayerWritesTheLevelsItHolds) {
  for (int32_t count : {5, 0, -1}) {
    SCOPED_TRACE(count);
    ZvSatEntityGSSLLayer layer;
    layer.owner = 2;
    layer.levelFlag = 1;
    layer.levels.push_back(10);
    layer.levels.push_back(20);
    ASSERT_EQ(layer.levels.IsOkay(), ZV_OK);
    layer.levelCount = count;
    Output out(400);
    ASSERT_EQ(layer.Write(out.output), ZV_OK);
    std::string written = out.Text();
    // Whatever the count field says, the written count is the list's size, 2, followed by the flag
    // and then both levels.
    EXPECT_EQ(Tokens(written), Tokens("$-1 $-1 $-1 $2 2 1 10 20"));
    Input in(written, 400);
    ZvSatEntityGSSLLayer back;
    ASSERT_EQ(back.Read(in.input), ZV_OK);
    // The count read back is the written 2, not the 5, 0 or -1 that was set.
    EXPECT_EQ(back.levelCount, 2);
    EXPECT_TRUE(in.input.AtEndOfInput());
  }
}

// Files of newer programs write an opacity after blue: read when a field follows blue, kept, and
// written back only by a colour that has one, at any version.
TEST(ZvSatAttributes, ColourOpacityWhereTheFileHasOne) {
  struct Case {
    const char* fields;  // after the attribute base fields
    ZvResultCode code;
    bool hasOpacity;
    double opacity;
  };
  // A fifth real after blue sets hasOpacity; without one, opacity is 1.0. A "#" stuck to the value
  // still ends the record. A word, an out-of-range real or a record cut after blue all fail.
  const Case cases[] = {
      {"1 0 0.5000000000000000 #", ZV_OK, false, 1.0},
      {"1 0 0.5000000000000000 0.2500000000000000 #", ZV_OK, true, 0.25},
      {"1 0 0.5000000000000000 1 #", ZV_OK, true, 1.0},
      {"1 0 0.5000000000000000 0 #", ZV_OK, true, 0.0},
      {"1 0 0.5000000000000000 0.2500000000000000#", ZV_OK, true, 0.25},
      {"1 0 0.5000000000000000 clear #", ZV_FAIL, false, 1.0},
      {"1 0 0.5000000000000000 1e999 #", ZV_FAIL, false, 1.0},
      {"1 0 0.5000000000000000", ZV_FAIL, false, 1.0},
  };
  for (unsigned version : {700u, 1600u, 2700u}) {
    for (const Case& c : cases) {
      std::string head = "$-1 -1 $-1 $-1 $0 ";
      // Above 1500 the eighteen kept integers sit between the base pointers and the colour fields.
      if (version > 1500)
        for (int i = 0; i < kZvSatAttribKeptIntegers; ++i) head += "0 ";
      SCOPED_TRACE(std::to_string(version) + ": " + c.fields);
      Input in(head + c.fields, version);
      ZvSatEntityColor colour;
      ASSERT_EQ(colour.Read(in.input), c.code);
      if (c.code != ZV_OK) continue;
      EXPECT_EQ(colour.hasOpacity, c.hasOpacity);
      EXPECT_EQ(colour.opacity, c.opacity);
      // Written back as read, also by a copy.
      ZvSatEntityBase* copy = nullptr;
      ASSERT_EQ(colour.MakeCopy(copy), ZV_OK);
      std::unique_ptr<ZvSatEntityBase> owned(copy);
      const ZvSatEntityBase* both[] = {&colour, copy};
      for (const ZvSatEntityBase* record : both) {
        Output out(version);
        ASSERT_EQ(record->Write(out.output), ZV_OK);
        std::string expected = head + c.fields;
        // The expected text is the input without its "#". An opacity that was read, even 1 or 0,
        // is written back, while a colour read without one writes none.
        expected = expected.substr(0, expected.find('#'));
        EXPECT_EQ(Tokens(out.Text()), Tokens(expected));
      }
    }
  }
}

struct HostileCase {
  const char* text;
  ZvResultCode code;
};

// Records with broken fields fail with a code and a trace entry in bounded time.
TEST(ZvSatAttributes, HostileRecordTextsFail) {
  // Each case must fail with ZV_FAIL and leave a trace entry naming the attributes source file.
  const HostileCase cases[] = {
      // Level counts: negative, huge (the list is never sized from it), short.
      {"$-1 -1 $-1 $-1 $0 -1 1", ZV_FAIL},
      {"$-1 -1 $-1 $-1 $0 2147483647 1 5 6", ZV_FAIL},
      {"$-1 -1 $-1 $-1 $0 3 1 5 6", ZV_FAIL},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.text);
    qkos_ClearTrace();
    Input in(c.text, 700);
    ZvSatEntityGSSLLayer layer;
    EXPECT_EQ(layer.Read(in.input), c.code);
    EXPECT_TRUE(defsattr::TraceHas(c.code, "ZvSatAttributes.cpp"));
  }
  // Counted strings with bad counts: longer than the text, glued to the text, not a number.
  const char* strings[] = {"$-1 -1 $-1 $-1 $0 2147483647 abc", "$-1 -1 $-1 $-1 $0 99 abc",
                           "$-1 -1 $-1 $-1 $0 3abc", "$-1 -1 $-1 $-1 $0 x abc"};
  for (const char* text : strings) {
    SCOPED_TRACE(text);
    qkos_ClearTrace();
    Input in(text, 700);
    ZvSatEntityZVComment comment;
    EXPECT_EQ(comment.Read(in.input), ZV_FAIL);
    EXPECT_TRUE(defsattr::TraceHas(ZV_FAIL, "ZvSatAttributes.cpp"));
  }
}

// Every record of the fixture cut between two tokens fails with a code, never more.
TEST(ZvSatAttributes, TruncatedRecordsFail) {
  std::string text = defsattr::Fixture("attributes/attributes_v1501.sat");
  std::istringstream lines(text);
  std::string line;
  int records = 0;
  while (std::getline(lines, line)) {
    // Record lines start with "-" and their index; "-0 " is the owner record, which is not an
    // attribute, so it is skipped.
    if (line.rfind("-", 0) != 0 || line.rfind("-0 ", 0) == 0) continue;
    // Splits "-N word fields #" at the first two spaces into the index, the class word and the
    // fields.
    size_t space = line.find(' ', 1);
    size_t second = line.find(' ', space + 1);
    std::string word = line.substr(space + 1, second - space - 1);
    std::string fields = line.substr(second + 1);
    if (fields.find('\t') != std::string::npos) continue;  // the comment spans two lines
    fields = fields.substr(0, fields.rfind('#'));
    // This input holds no text; it is used only to turn the word into a record object of the right
    // class.
    Input probe("", 1501);
    ZvSatEntityBase* record = nullptr;
    ASSERT_EQ(probe.input.CreateEntityObjectFromName(ZvStdString(word.c_str()), record), ZV_OK);
    std::unique_ptr<ZvSatEntityBase> prototype(record);
    for (const std::string& prefix : defsattr::TokenPrefixes(fields)) {
      SCOPED_TRACE(word + " '" + prefix + "'");
      ZvSatEntityBase* fresh = nullptr;
      // A fresh object for each prefix keeps a partial read from one prefix away from the next.
      ASSERT_EQ(prototype->Create(fresh), ZV_OK);
      std::unique_ptr<ZvSatEntityBase> owned(fresh);
      qkos_ClearTrace();
      Input in(prefix, 1501);
      EXPECT_NE(fresh->Read(in.input), ZV_OK);
      EXPECT_FALSE(qkos_GetTrace().empty());
    }
    ++records;
  }
  // 24 records: attributes 1 to 25 less the comment, which spans two lines.
  EXPECT_EQ(records, 24);
  // In a whole file a broken attribute is kept whole as an unknown record; the rest reads on.
  ZvSatFile file;
  // Record 0 has "x" where its colour number belongs and record 1 is sound; the file still reads
  // with ZV_OK.
  ASSERT_EQ(defsattr::ReadFileText("700 0 1 0\n4 test 4 test 5 today\n1 1e-06 1e-10\n"
                                   "-0 colour-rvo-attrib $-1 -1 $-1 $-1 $1 x #\n"
                                   "-1 face_number-lorandel-attrib $-1 -1 $-1 $-1 $0 3 #\n"
                                   "End-of-ACIS-data\n",
                                   file),
            ZV_OK);
  // The broken record stays in the file as an unknown record rather than failing the whole file.
  EXPECT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
  ASSERT_NE(ZvSatEntityZVFaceNumber::Get(file, 1), nullptr);
  EXPECT_EQ(ZvSatEntityZVFaceNumber::Get(file, 1)->faceNumber, 3);
}

}  // namespace
