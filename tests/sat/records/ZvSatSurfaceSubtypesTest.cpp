// Spline-surface subtypes: whole files with every subtype word, deep copies, typed casts and the
// fields that versions switch on and off.
#include "ZvTestPaths.h"
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZvSatSurfaceSubtypesTestUtil.h"
#include "ZvSatFactories.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceSubtypes.h"
#include "ZvSatUnknown.h"
#include "ZvTestHooks.h"

using namespace sattest;
using namespace surftest;

namespace {

// The 22 subtype words each fixture must contain once; the count matches the size checked in
// CopiesOutliveTheirSources.
const char* const kSubtypeWords[] = {
    "spl_sur",  "exactsur",    "rotsur",       "offsur",        "rulesur",  "sumsur",
    "sweepsur", "tubesur",     "netsur",       "pipesur",       "skinsur",  "blendsur",
    "rbblnsur", "varblendsur", "srfsrfblndsur", "vertexblendsur", "offsetvbsur", "tapersur",
    "edgetapersur", "swepttapersur", "orthosur", "lawsur"};

// Record tokens of a whole text: what follows the three header lines, index words dropped.
std::vector<std::string> RecordTokens(const std::string& text) {
  // Skips the three header lines by moving past three newlines; tokens then run up to
  // End-of-ACIS-data, which is not kept.
  size_t at = 0;
  for (int line = 0; line < 3; ++line) at = text.find('\n', at) + 1;
  std::vector<std::string> records;
  bool recordStart = true;
  for (const std::string& token : Tokens(text.substr(at))) {
    if (token == "End-of-ACIS-data") break;
    // A word such as -12 is dropped only at the start of a record, that is first in the text or
    // right after #, so a negative number inside a record stays. Example: -0 body $1 # gives body
    // $1 #.
    bool indexWord = recordStart && token.size() >= 2 && token[0] == '-' && isdigit(token[1]);
    if (!indexWord) records.push_back(token);
    recordStart = token == "#";
  }
  return records;
}

// Puts a space after every token, so the result ends in a space; it only feeds SameTokens.
std::string Join(const std::vector<std::string>& tokens) {
  std::string s;
  for (const std::string& t : tokens) s += t + " ";
  return s;
}

// Words of unknown records and unknown subtypes of a file.
std::set<std::string> UnknownWords(const ZvSatFile& file) {
  std::set<std::string> words;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second && e->second->GetType() == kZvSatTagEntityUnknown)
      words.insert(e->second->GetTypeName());
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s)
    if (*s && (*s)->GetType() == kZvSatTagSubtypeUnknown) words.insert((*s)->GetTypeName());
  return words;
}

// The parameter picks the fixture all_subtypes_<version>.sat, so each parameterized test runs once
// per instantiated version.
class AllSubtypesFixture : public ::testing::TestWithParam<unsigned> {
 protected:
  std::string Text() {
    return ReadWholeFile(FixturePath("all_subtypes_" + std::to_string(GetParam()) + ".sat"));
  }
};

TEST_P(AllSubtypesFixture, ReadsEveryWordTypedAndRoundTrips) {
  std::string original = Text();
  ASSERT_FALSE(original.empty());
  ZvSatFile file;
  ASSERT_EQ(ReadText(original, file), ZV_OK);
  // The message dereferences begin(), but gtest builds it only when the expectation fails, that is
  // when the set is not empty.
  EXPECT_TRUE(UnknownWords(file).empty()) << *UnknownWords(file).begin();

  // Every subtype word of the family stands in the table with its own class; the last record
  // refers to the first subtype.
  std::set<std::string> seen;
  // Every slot of the subtype table must be filled, and each word must appear once among the 22
  // subtypes.
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s) {
    ASSERT_NE(*s, nullptr);
    seen.insert((*s)->GetTypeName());
  }
  for (const char* word : kSubtypeWords) EXPECT_EQ(seen.count(word), 1u) << word;
  // Records 0 and 22 are spline entities; the last reads its definition as a reference to the
  // first subtype, so both point at one object.
  const ZvSatEntitySpline* first = ZvSatEntitySpline::Get(file, 0);
  const ZvSatEntitySpline* last = ZvSatEntitySpline::Get(file, 22);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(first->m_definition.subtype, last->m_definition.subtype);

  std::string once;
  // The first write is compared by record tokens only, so header lines and index words may differ
  // from the fixture; the second write must match the first byte for byte.
  ASSERT_EQ(WriteText(file, once), ZV_OK);
  EXPECT_TRUE(SameTokens(Join(RecordTokens(original)), Join(RecordTokens(once))));

  ZvSatFile again;
  ASSERT_EQ(ReadText(once, again), ZV_OK);
  EXPECT_TRUE(UnknownWords(again).empty());
  std::string twice;
  ASSERT_EQ(WriteText(again, twice), ZV_OK);
  EXPECT_EQ(once, twice);
}

// Copy, destroy the source, write the copy: the text of the source.
TEST_P(AllSubtypesFixture, CopiesOutliveTheirSources) {
  unsigned version = GetParam();
  std::string text = Text();
  std::vector<std::unique_ptr<ZvSatSubtype>> copies;
  std::vector<std::string> expected;
  {
    // The source file lives in this block and is destroyed before the copies are written, so they
    // are written only after everything they were made from is gone.
    auto source = std::make_unique<ZvSatFile>();
    ASSERT_EQ(ReadText(text, *source), ZV_OK);
    for (ZvSatSubtype* const* s = source->GetSubtypes().Begin();
         s != source->GetSubtypes().End(); ++s) {
      ZvSatSubtype* copy = nullptr;
      ASSERT_EQ((*s)->MakeCopy(copy), ZV_OK) << (*s)->GetTypeName();
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->GetType(), (*s)->GetType());
      copies.emplace_back(copy);
      // The expected text is written from the source while it still exists.
      expected.push_back(WriteSubtypeText(*s, version));
    }
  }
  ASSERT_EQ(copies.size(), 22u);
  for (size_t k = 0; k < copies.size(); ++k)
    EXPECT_EQ(WriteSubtypeText(copies[k].get(), version), expected[k]) << copies[k]->GetTypeName();
}

// Every prefix of a file reads to a result code, never to a crash or a hang.
TEST_P(AllSubtypesFixture, TruncatedTextFailsCleanly) {
  std::string text = Text();
  // The body starts after the first index word -0; cuts run from just past it up to the end
  // marker.
  size_t body = text.find("-0 ");
  size_t end = text.find("End-of-ACIS-data");
  ASSERT_NE(body, std::string::npos);
  int checked = 0;
  // Cuts step by eleven characters and are kept only where they land on a space or line break, so
  // no token is split; at least 21 kept cuts must be checked.
  for (size_t cut = body + 3; cut < end; cut += 11) {
    if (text[cut] != ' ' && text[cut] != '\n') continue;
    ZvSatFile file;
    // Whatever the record table makes of a cut record, the read ends with a code.
    ZvResultCode rc = ReadText(text.substr(0, cut), file);
    EXPECT_TRUE(rc == ZV_OK || rc == ZV_FAIL) << rc;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  // Traces left by the failed reads are cleared so they do not reach later tests.
  qkos_ClearTrace();
}

// A file read at one version and written at another reads back and writes the same text again.
// Going up, fields that only newer versions carry must have been read: 400 goes to 500 (every
// block written "full"), but a skin surface read below 600 has no section words for 600.
TEST(ZvSatSurfaceSubtypes, FilesMoveBetweenVersions) {
  struct Case {
    unsigned from;
    unsigned to;
  };
  // 700 to 1500 is the one move expected to fail; every other move must write, read back with the
  // same subtype count and rewrite the same bytes.
  const Case cases[] = {{1500, 700}, {1500, 400}, {700, 400}, {400, 500}, {700, 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    ZvSatFile file;
    ASSERT_EQ(ReadText(ReadWholeFile(FixturePath("all_subtypes_" + std::to_string(c.from) +
                                                 ".sat")),
                       file),
              ZV_OK);
    // Only the header version changes; WriteText then writes the data read at the old version in
    // the layout of the new one.
    file.GetHeader().m_version = static_cast<int32_t>(c.to);
    std::string written;
    ZvResultCode rc = WriteText(file, written);
    if (c.from == 700 && c.to == 1500) {
      // The offset surface read at 700 has no trailing word, the swept one no leading word.
      EXPECT_EQ(rc, ZV_FAIL);
      continue;
    }
    ASSERT_EQ(rc, ZV_OK);
    ZvSatFile back;
    ASSERT_EQ(ReadText(written, back), ZV_OK);
    EXPECT_TRUE(UnknownWords(back).empty());
    EXPECT_EQ(back.GetSubtypes().GetCount(), file.GetSubtypes().GetCount());
    std::string again;
    ASSERT_EQ(WriteText(back, again), ZV_OK);
    // Rereading and rewriting at the target must give the same bytes, so the written text holds
    // every field the target reads.
    EXPECT_EQ(again, written);
  }
  qkos_ClearTrace();
}

// Copies and reads that run out of memory midway answer 1002 and leave nothing behind (the
// sanitizer build checks for leaks).
TEST_P(AllSubtypesFixture, MemoryFailuresAnswer1002) {
  unsigned version = GetParam();
  std::string text = Text();
  ZvSatFile source;
  ASSERT_EQ(ReadText(text, source), ZV_OK);
  for (ZvSatSubtype* const* s = source.GetSubtypes().Begin(); s != source.GetSubtypes().End();
       ++s) {
    SCOPED_TRACE((*s)->GetTypeName());
    std::string expected = WriteSubtypeText(*s, version);
    bool succeeded = false;
    // Allocation is made to fail after n allocations, for growing n, until a copy first succeeds;
    // every earlier attempt must answer ZV_OUT_OF_MEMORY and leave copy null. If no n below 400
    // lets a copy through, succeeded stays false and the test fails.
    for (uint32_t n = 1; n < 400 && !succeeded; ++n) {
      ZvFailAllocationAfter(n);
      ZvSatSubtype* copy = nullptr;
      ZvResultCode rc = (*s)->MakeCopy(copy);
      // The hook is called with 0 before anything is checked, so gtest and the later write
      // allocate normally.
      ZvFailAllocationAfter(0);
      if (rc == ZV_OK) {
        succeeded = true;
        std::unique_ptr<ZvSatSubtype> owned(copy);
        // The first copy that succeeds must write the same text as its source.
        EXPECT_EQ(WriteSubtypeText(owned.get(), version), expected);
      } else {
        EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
        EXPECT_EQ(copy, nullptr);
      }
    }
    EXPECT_TRUE(succeeded);
  }
  // Reading the whole file with a failing allocation somewhere along the way.
  for (uint32_t n = 1; n < 3000; n += 37) {
    ZvSatFile file;
    // Whole-file reads are probed at allocation counts 1, 38, 75 and so on below 3000; any of the
    // three codes is accepted.
    ZvFailAllocationAfter(n);
    ZvResultCode rc = ReadText(text, file);
    ZvFailAllocationAfter(0);
    EXPECT_TRUE(rc == ZV_OK || rc == ZV_OUT_OF_MEMORY || rc == ZV_FAIL) << rc;
  }
  qkos_ClearTrace();
}

// Each parameterized test runs against the fixtures at 400, 700 and 1500.
INSTANTIATE_TEST_SUITE_P(Versions, AllSubtypesFixture, ::testing::Values(400u, 700u, 1500u));

// ---- Typed casts ---------------------------------------------------------------------------------

TEST(ZvSatSurfaceSubtypes, CastsToTheirOwnTagAndTheirBasesOnly) {
  struct Case {
    const char* word;
    std::vector<ZvSatTypeTag> tags;
  };
  // A word's expected tags list its own tag first, then its bases. Every tag is probed, and only
  // these plus kZvSatTagSubtype may answer true, so srfsrfblndsur answers true for four tags.
  const Case cases[] = {
      {"spl_sur", {kZvSatTagSubtypeSplsur}},
      {"exactsur", {kZvSatTagSubtypeExactsur, kZvSatTagSubtypeSplsur}},
      {"tubesur", {kZvSatTagSubtypeTubesur, kZvSatTagSubtypeSplsur}},
      {"rotsur", {kZvSatTagSubtypeRotsur}},
      {"offsur", {kZvSatTagSubtypeOffsur}},
      {"rulesur", {kZvSatTagSubtypeRulesur}},
      {"sumsur", {kZvSatTagSubtypeSumsur}},
      {"sweepsur", {kZvSatTagSubtypeSweepsur}},
      {"netsur", {kZvSatTagSubtypeNetsur}},
      {"pipesur", {kZvSatTagSubtypePipesur}},
      {"skinsur", {kZvSatTagSubtypeSkinsur}},
      {"blendsur", {kZvSatTagSubtypeBlendsur}},
      {"rbblnsur", {kZvSatTagSubtypeRollingBallBlendsur, kZvSatTagSubtypeBlendsur}},
      {"varblendsur", {kZvSatTagSubtypeVarBlendsur, kZvSatTagSubtypeBlendsur}},
      {"srfsrfblndsur",
       {kZvSatTagSubtypeSrfSrfVBlendsur, kZvSatTagSubtypeVarBlendsur, kZvSatTagSubtypeBlendsur}},
      {"vertexblendsur", {kZvSatTagSubtypeVertexBlendsur}},
      {"offsetvbsur", {kZvSatTagSubtypeOffsetVertexBlendsur, kZvSatTagSubtypeVertexBlendsur}},
      {"tapersur", {kZvSatTagSubtypeTapersur}},
      {"edgetapersur", {kZvSatTagSubtypeEdgeTapersur, kZvSatTagSubtypeTapersur}},
      {"swepttapersur",
       {kZvSatTagSubtypeSweptTapersur, kZvSatTagSubtypeEdgeTapersur, kZvSatTagSubtypeTapersur}},
      {"orthosur", {kZvSatTagSubtypeOrthosur, kZvSatTagSubtypeTapersur}},
      {"lawsur", {kZvSatTagSubtypeLawsur}},
  };
  ZvSatObjectFactories* factories = nullptr;
  // EnsureCreated hands back a factory set that the test then owns and deletes.
  ASSERT_EQ(ZvSatObjectFactories::EnsureCreated(factories), ZV_OK);
  std::unique_ptr<ZvSatObjectFactories> owner(factories);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    ZvSatSubtype* made = nullptr;
    ASSERT_EQ(factories->CreateSubtype(c.word, made), ZV_OK);
    std::unique_ptr<ZvSatSubtype> subtype(made);
    EXPECT_STREQ(subtype->GetTypeName(), c.word);
    // front() is the word's own tag, so GetType must report the most derived class.
    EXPECT_EQ(subtype->GetType(), c.tags.front());
    std::set<ZvSatTypeTag> yes(c.tags.begin(), c.tags.end());
    yes.insert(kZvSatTagSubtype);
    for (int32_t tag = 0; tag < kZvSatTypeTagCount; ++tag)
      EXPECT_EQ(subtype->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), yes.count(
                static_cast<ZvSatTypeTag>(tag)) == 1) << tag;
    // Create gives a fresh object of the same class.
    ZvSatSubtype* fresh = nullptr;
    ASSERT_EQ(subtype->Create(fresh), ZV_OK);
    EXPECT_EQ(fresh->GetType(), subtype->GetType());
    delete fresh;
  }
}

// Record 1 is a spline entity, yet the typed subtype lookups find nothing at any index from -1 to
// 24, since the subtypes stand in their own table rather than among the records.
TEST(ZvSatSurfaceSubtypes, TypedLookupFindsNoSubtypeInTheRecordTable) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(FixturePath("all_subtypes_700.sat")), file), ZV_OK);
  ASSERT_NE(ZvSatEntitySpline::Get(file, 1), nullptr);
  for (int index = -1; index < 25; ++index) {
    EXPECT_EQ(ZvSatSubtypeExactsur::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatSubtypeSplsur::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatSubtypeLawsur::Get(file, index), nullptr);
  }
}

// ---- The approximation block -----------------------------------------------------------------

TEST(ZvSatSubtypeSplsur, ReadsTheFormsOfEachVersion) {
  struct Case {
    unsigned version;
    std::string body;
  };
  // The rows show the block's layout growing: at 102 only the B-spline, at 299 a fit tolerance
  // after it, at 400 two discontinuity lists as well, and at 700 a form word first. The form words
  // none and anything must round-trip too.
  const std::string bs = BSplineSurfaceText();
  const Case cases[] = {
      {102, bs},                                     // no fit tolerance, no discontinuities
      {299, bs + " 2"},                              // tolerance, no discontinuities
      {400, bs + " 2 " + DiscontinuitiesText() + " " + DiscontinuitiesText()},  // no form word
      {700, FullBlockText()},
      {700, "full nullbs 2 0 0 0 0 0 0"},
      {700, "summary 2 0 1 0 3 open periodic none low 0 0 0 0 0 0"},
      {700, "none F 0 F 1 I I open open none high 0 0 0 0 0 0"},
      {700, "anything F 0 F 1 I I closed open low none 0 0 0 0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string text = "{ spl_sur " + c.body + " }";
    EXPECT_TRUE(RoundTrips(text, c.version));
  }
}

TEST(ZvSatSubtypeSplsur, KeepsTheFormItRead) {
  SubtypeReader summary;
  // Reading summary keeps that form and its own fields, here tolerance 3 and v closure periodic,
  // with no full surface.
  ASSERT_EQ(summary.Read("{ spl_sur summary 2 0 1 1 5 3 open periodic none low 0 0 0 0 0 0 }",
                         700),
            ZV_OK);
  auto* block = static_cast<ZvSatSubtypeSplsur*>(summary.subtype);
  EXPECT_EQ(block->GetForm(700), ZvSatSubtypeSplsur::kSummaryForm);
  EXPECT_EQ(block->m_summaryTolerance, 3.0);
  EXPECT_EQ(Str(block->m_vClosure), "periodic");
  EXPECT_EQ(block->m_fullSurface, nullptr);

  SubtypeReader old;
  // At 400 the form word is empty, and the surface and tolerance 2 go into the full-form fields.
  ASSERT_EQ(old.Read("{ spl_sur " + BSplineSurfaceText() + " 2 0 0 0 0 0 0 }", 400), ZV_OK);
  block = static_cast<ZvSatSubtypeSplsur*>(old.subtype);
  EXPECT_EQ(Str(block->m_formWord), "");
  ASSERT_NE(block->m_fullSurface, nullptr);
  EXPECT_EQ(block->m_fullTolerance, 2.0);
}

// A block read below 500 has no form word. Written at 500 or later it is written as "full" with
// its surface, so the surface is not lost on the way to a newer version.
TEST(ZvSatSubtypeSplsur, BlockReadBelow500KeepsItsSurfaceWhenWrittenLater) {
  // An exactsur block read at 400 with its ranges after the block; each later write must turn it
  // into the full form with the same trailing ranges.
  const std::string old = "{ exactsur " + BSplineSurfaceText() + " 2 " + DiscontinuitiesText() +
                          " " + DiscontinuitiesText() + " F 0 F 1 F 0 F 2 }";
  for (unsigned later : {500u, 700u, 1500u}) {
    SCOPED_TRACE(later);
    SubtypeReader reader;
    ASSERT_EQ(reader.Read(old, 400), ZV_OK);
    std::string written = WriteSubtypeText(reader.subtype, later);
    EXPECT_TRUE(SameTokens("{ exactsur " + FullBlockText() + " F 0 F 1 F 0 F 2 }", written));
    SubtypeReader back;
    ASSERT_EQ(back.Read(written, later), ZV_OK);
    auto* block = static_cast<ZvSatSubtypeExactsur*>(back.subtype);
    ASSERT_NE(block->m_fullSurface, nullptr);
    // The test expects the 12 control values of BSplineSurfaceText after the move, so the whole
    // surface came through.
    EXPECT_EQ(block->m_fullSurface->m_controlValues.size(), 12u);
  }
  // A new block with nothing in it writes the full form with "nullbs" and reads back.
  ZvSatSubtypeSplsur empty;
  // A default block with no surface writes the full form with nullbs followed by zeros.
  std::string written = WriteSubtypeText(&empty, 700);
  EXPECT_TRUE(SameTokens("{ spl_sur full nullbs 0 0 0 0 0 0 0 }", written));
}

TEST(ZvSatSubtypeSplsur, WritesANewLineAfterTheFormPartAtEveryVersion) {
  SubtypeReader reader;
  ASSERT_EQ(reader.Read("{ spl_sur " + BSplineSurfaceText() + " 2 }", 299), ZV_OK);
  std::string written = WriteSubtypeText(reader.subtype, 299);
  // Even at 299, where there is no form word, a line break follows the fit tolerance.
  EXPECT_NE(written.find("2 \n"), std::string::npos) << written;
}

// ---- Procedural forms ----------------------------------------------------------------------------

TEST(ZvSatSurfaceSubtypes, FieldsFollowTheVersion) {
  struct Case {
    unsigned version;
    std::string text;
  };
  const std::string full = FullBlockText();
  const std::string bs = BSplineSurfaceText();
  const std::string c = CurveText();
  const std::string s = SurfaceText();
  const std::string d = DiscontinuitiesText();
  // Each row sets a record's layout at one version, often next to the version just below it, and
  // every row must read and write back to the same tokens.
  const Case cases[] = {
      // exactsur: nothing after the block below 201.
      {200, "{ exactsur " + bs + " 2 }"},
      {201, "{ exactsur " + bs + " 2 F 0 F 1 I I }"},
      // tubesur: the block, a real and a curve.
      {700, "{ tubesur " + full + " 3 " + c + " }"},
      // rotsur: ranges below 500, discontinuities from 300, the block from 500.
      {299, "{ rotsur " + c + " 0 0 0 0 0 1 F 0 F 1 F 0 F 6 }"},
      {300, "{ rotsur " + c + " 0 0 0 0 0 1 F 0 F 1 F 0 F 6 " + d + " " + d + " }"},
      {700, "{ rotsur " + c + " 0 0 0 0 0 1 " + full + " }"},
      // offsur: four reals below 500, the second sense from 202, the trailing word from 1300.
      {201, "{ offsur " + s + " 2 1 2 3 4 reversed }"},
      {202, "{ offsur " + s + " 2 1 2 3 4 forward reversed }"},
      {1299, "{ offsur " + s + " 2 forward forward " + full + " }"},
      {1300, "{ offsur null_surface 2 forward forward " + full + " word }"},
      // rulesur: the block at every version.
      {400, "{ rulesur " + c + " null_curve " + bs + " 2 " + d + " " + d + " }"},
      {700, "{ rulesur " + c + " null_curve " + full + " }"},
      // sumsur as rotsur.
      {400, "{ sumsur " + c + " " + c + " 1 2 3 I I F 0 F 1 " + d + " " + d + " }"},
      {700, "{ sumsur " + c + " " + c + " 1 2 3 " + full + " }"},
      // taper family: int below 500, pcurve, real and block from 500; discontinuities 300-499.
      {299, "{ tapersur " + s + " " + c + " I I I I 3 }"},
      {300, "{ tapersur " + s + " " + c + " I I I I 3 " + d + " " + d + " }"},
      {500, "{ tapersur " + s + " " + c + " " + ParameterCurveText() + " 4 " + full + " }"},
      {500, "{ edgetapersur " + s + " " + c + " nullbs 4 " + full + " 0 0 1 }"},
      {400, "{ swepttapersur " + s + " " + c + " I I I I 3 " + d + " " + d + " 0 0 1 0 1 }"},
      {700, "{ orthosur " + s + " " + c + " nullbs 4 " + full + " reversed }"},
      // lawsur: four reals below 500; a count of 0 goes straight to the block.
      {400, "{ lawsur 1 2 3 4 @8 null_law 0 " + bs + " 2 " + d + " " + d + " }"},
      {700, "{ lawsur @8 null_law 2 @1 x 0 @8 null_law " + full + " }"},
      // pipesur: no block; discontinuities from 300.
      {299, "{ pipesur -2 " + c + " null_curve F 0 F 1 }"},
      {700, "{ pipesur 2 " + c + " " + c + " I I " + d + " " + d + " }"},
      // sweepsur: ranges below 500, two reals from 500, laws from 400, leading word from 1600.
      {399, "{ sweepsur normal " + c + " " + c + " angled 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 1 2 3 4 7 8 " +
                bs + " 2 " + d + " " + d + " }"},
      {450, "{ sweepsur normal " + c + " " + c + " angled 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 1 2 3 4 7 8 " +
                "@8 null_law @8 null_law @8 null_law " + bs + " 2 " + d + " " + d + " }"},
      {1600, "{ sweepsur lead normal " + c + " " + c + " angled 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 5 6 7 8 "
                 "@8 null_law @8 null_law @8 null_law " + full + " }"},
      // netsur: n = 2, m = 0: no pairs; laws from 700.
      {600, "{ netsur 2 0 " + c + " 1 null_curve 0 " + full + " }"},
      {700, "{ netsur 1 0 " + c + " 2 0 " + c + " 1 null_curve 1 2 3 4 @8 null_law @8 null_law "
                "@8 null_law @8 null_law " + full + " }"},
      // skinsur: flags from 202, laws and extra curves from 400, words from 600.
      {201, "{ skinsur 1 1 2 3 4 5 " + c + " 0 0 1 " + s + " 6 " + bs + " 2 }"},
      {400, "{ skinsur TRUE ISO SKIN 1 1 2 3 4 5 " + c + " 0 0 1 null_surface 6 @8 null_law 0 " +
                bs + " 2 " + d + " " + d + " }"},
      {600, "{ skinsur FALSE ARC PERPENDICULAR 2 1 2 3 4 5 null_curve 0 0 1 " + s +
                " 6 @8 null_law w1 1 2 3 4 5 " + c + " 0 1 0 " + s + " 6 @1 x 0 w2 1 " + c + " " +
                full + " }"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.version) + ": " + k.text);
    EXPECT_TRUE(RoundTrips(k.text, k.version));
  }
}

TEST(ZvSatSubtypeOffsur, TrailingWordIsNotInKeelformFiles) {
  // In a Keelform file at 1300 the offsur has no trailing word after the block; forward then
  // reversed read as m_baseReversed false and m_secondSense true.
  const std::string text = "{ offsur null_surface 2 forward reversed " + FullBlockText() + " }";
  EXPECT_TRUE(RoundTrips(text, 1300, true));
  SubtypeReader reader;
  ASSERT_EQ(reader.Read(text, 1300, true), ZV_OK);
  auto* offsur = static_cast<ZvSatSubtypeOffsur*>(reader.subtype);
  EXPECT_FALSE(offsur->m_baseReversed);
  EXPECT_TRUE(offsur->m_secondSense);
}

TEST(ZvSatSubtypeOrthosur, ForwardIsTheTrueWord) {
  // The closing word sets m_forward true only for forward, and the writer prints the same word
  // back.
  for (const char* word : {"forward", "reversed"}) {
    SubtypeReader reader;
    ASSERT_EQ(reader.Read(std::string("{ orthosur null_surface null_curve nullbs 4 ") +
                              FullBlockText() + " " + word + " }",
                          700),
              ZV_OK);
    EXPECT_EQ(static_cast<ZvSatSubtypeOrthosur*>(reader.subtype)->m_forward,
              std::string(word) == "forward");
    EXPECT_NE(WriteSubtypeText(reader.subtype, 700).find(word), std::string::npos);
  }
}

// Copies of the records that own nested objects are deep: each owns its surfaces, curves,
// B-spline blocks and laws.
TEST(ZvSatSurfaceSubtypes, CopiesOwnTheirNestedObjects) {
  SubtypeReader reader;
  // A rotsur copy gets its own profile curve and its own full block surface.
  ASSERT_EQ(reader.Read("{ rotsur " + CurveText() + " 0 0 0 0 0 1 " + FullBlockText() + " }", 700),
            ZV_OK);
  ZvSatSubtype* made = nullptr;
  ASSERT_EQ(reader.subtype->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> copy(made);
  auto* a = static_cast<ZvSatSubtypeRotsur*>(reader.subtype);
  auto* b = static_cast<ZvSatSubtypeRotsur*>(copy.get());
  EXPECT_NE(a->m_profile, b->m_profile);
  ASSERT_NE(b->m_approximation.m_fullSurface, nullptr);
  EXPECT_NE(a->m_approximation.m_fullSurface, b->m_approximation.m_fullSurface);

  SubtypeReader laws;
  // Three laws follow the count 3; each copied law is a distinct object, and the copy writes the
  // same text as the source.
  ASSERT_EQ(laws.Read("{ lawsur @1 x 1 @4 NONE 3 @1 a 0 @1 b 0 @1 c 1 @4 EDGE " + CurveText() +
                          " 1 2 " + FullBlockText() + " }",
                      700),
            ZV_OK);
  ASSERT_EQ(laws.subtype->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> lawCopy(made);
  auto* source = static_cast<ZvSatSubtypeLawsur*>(laws.subtype);
  auto* target = static_cast<ZvSatSubtypeLawsur*>(lawCopy.get());
  EXPECT_EQ(target->m_lawCount, 3);
  // IsOkay is checked before size and indexing, so a failed container is not indexed.
  ASSERT_EQ(target->m_laws.IsOkay(), ZV_OK);
  ASSERT_EQ(target->m_laws.size(), 3u);
  ASSERT_EQ(source->m_laws.IsOkay(), ZV_OK);
  for (uint32_t k = 0; k < 3; ++k) EXPECT_NE(target->m_laws[k].m_law, source->m_laws[k].m_law);
  EXPECT_EQ(WriteSubtypeText(lawCopy.get(), 700), WriteSubtypeText(laws.subtype, 700));
}

}  // namespace

// ---- Real files ----------------------------------------------------------------------------------

namespace {

// Lists the .sat files in the corpus directory, sorted so they are read in a stable order; a
// missing directory gives an empty list, which skips the corpus test. A name must be longer than
// the extension alone.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  DIR* dir = opendir(ZV_CORPUS_DIR);
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0) files.push_back(name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

// Every type word of the entity and subtype factories.
const std::set<std::string>& FactoryWords() {
  // Built on first call; entity words carry their parent chain after hyphens, while subtype words
  // stand alone.
  static const std::set<std::string> words = {
      "geomentity", "transform", "body", "lump", "wire", "shell", "face", "loop", "coedge",
      "tcoedge-coedge", "edge", "tedge-edge", "vertex", "tvertex-vertex", "point", "surface",
      "plane-surface", "sphere-surface", "cone-surface", "torus-surface", "spline-surface",
      "curve", "straight-curve", "ellipse-curve", "intcurve-curve", "pcurve", "attrib",
      "st-attrib", "rgb_color-st-attrib", "display_attribute-st-attrib",
      "attrib_gssl_iges-attrib", "attrib_gssl_iges_color-attrib_gssl_iges-attrib",
      "attrib_gssl_iges_layer-attrib_gssl_iges-attrib", "rvo-attrib", "colour-rvo-attrib",
      "sg-attrib", "sti_colour_lwattr-sg-attrib", "lorandel-attrib", "comment-lorandel-attrib",
      "face_number-lorandel-attrib", "twick-attrib", "color-twick-attrib",
      "truecolor-twick-attrib", "gen-attrib", "name_attrib-gen-attrib",
      "string_attrib-name_attrib-gen-attrib", "integer_attrib-name_attrib-gen-attrib",
      "int_cur", "exactcur", "offsetintcur", "surfintcur", "blndsprngcur", "parcur", "bldcur",
      "surfcur", "offintcur", "projcur", "lawintcur", "offsurfintcur", "spl_sur", "exactsur",
      "rotsur", "offsur", "rulesur", "sumsur", "sweepsur", "tubesur", "netsur", "pipesur",
      "skinsur", "blendsur", "rbblnsur", "varblendsur", "srfsrfblndsur", "vertexblendsur",
      "offsetvbsur", "tapersur", "edgetapersur", "swepttapersur", "orthosur", "lawsur",
      "par_cur_abstract_base", "exppc", "imppc"};
  return words;
}

}  // namespace

// Every real file reads with no unknown record or subtype except words that no factory lists,
// and writes back to the same record tokens.
TEST(ZvSatSurfaceSubtypesCorpus, OnlyWordsNoFactoryListsStayUnknown) {
  // An unknown word found in a file must not be a factory word, and each file must write, read and
  // write again to the same bytes.
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  std::map<std::string, std::set<std::string>> unknownIn;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    ZvSatFile file;
    ASSERT_EQ(ReadText(ReadWholeFile(std::string(ZV_CORPUS_DIR) + "/" + name), file), ZV_OK);
    for (const std::string& word : UnknownWords(file)) {
      EXPECT_EQ(FactoryWords().count(word), 0u) << word;
      unknownIn[word].insert(name);
    }
    std::string once;
    ASSERT_EQ(WriteText(file, once), ZV_OK);
    ZvSatFile again;
    ASSERT_EQ(ReadText(once, again), ZV_OK);
    std::string twice;
    ASSERT_EQ(WriteText(again, twice), ZV_OK);
    EXPECT_EQ(once, twice);
  }
  // The listing is printed even when the test passes, one line per unknown word with the files it
  // appeared in, ordered by word and then by file name.
  for (const auto& [word, names] : unknownIn) {
    std::string list;
    for (const std::string& n : names) list += " " + n;
    std::printf("unknown word %s in%s\n", word.c_str(), list.c_str());
  }
}
