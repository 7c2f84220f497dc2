// SAT files of other eras, one small hand-made file per format fact (tests/data/sat/eras): each
// reads with typed records and subtypes, writes back token for token at its own version, and
// written at older versions still reads back with the same topology.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ZvSatGeometry.h"
#include "ZvSatTestUtil.h"
#include "ZvSatTopology.h"
#include "ZvSatTopologyTree.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

std::string Era(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/sat/eras/" + name; }

// Two tokens are the same token: the same text, the same count of a counted string with or
// without its "@", or numbers of the same value.
bool SameToken(const std::string& a, const std::string& b) {
  if (a == b) return true;
  auto count = [](const std::string& t) { return t.size() > 1 && t[0] == '@' ? t.substr(1) : t; };
  if (count(a) == count(b)) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  double x = std::strtod(a.c_str(), &endA);
  double y = std::strtod(b.c_str(), &endB);
  return *endA == 0 && *endB == 0 && endA != a.c_str() && endB != b.c_str() && x == y;
}

// "" when the texts hold the same tokens, else where they part.
std::string TokenDifference(const std::string& expected, const std::string& actual) {
  std::vector<std::string> e = Tokens(expected);
  std::vector<std::string> a = Tokens(actual);
  for (size_t i = 0; i < e.size() || i < a.size(); ++i) {
    std::string x = i < e.size() ? e[i] : "<end>";
    std::string y = i < a.size() ? a[i] : "<end>";
    if (!SameToken(x, y)) return "token " + std::to_string(i) + ": '" + x + "' became '" + y + "'";
  }
  return "";
}

// The topology walk as `zvsat info --tree` prints it.
std::string Tree(const ZvSatFile& file) {
  FILE* out = std::tmpfile();
  if (!out) return "no temporary file";
  ZvResultCode rc = ZvSatPrintTopologyTree(file, out);
  std::rewind(out);
  std::string text = "result " + std::to_string(rc) + "\n";
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) text.append(buffer, n);
  std::fclose(out);
  return text;
}

// Writes the file at a version (Keelform above 20000), as `zvsat roundtrip --version` does.
// The type words of unknown records and subtypes.
std::vector<std::string> UnknownWords(const ZvSatFile& file) {
  std::vector<std::string> words;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second->GetType() == kZvSatTagEntityUnknown) words.push_back(e->second->GetTypeName());
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s)
    if (*s && (*s)->GetType() == kZvSatTagSubtypeUnknown) words.push_back((*s)->GetTypeName());
  return words;
}

struct EraCase {
  const char* file;
  // Unknown words allowed: subtype words that no factory lists.
  std::vector<std::string> unknown;
  // Replacements that turn the file into what is written back at its own version: the old
  // files' logicals "0" (interval ends, the plane's v sense) are written as words.
  std::vector<std::pair<std::string, std::string>> writtenAs;
};

const EraCase kEras[] = {
    {"fourth_line_v2600.sat", {}, {}},
    {"subtype_integers_v2600.sat", {}, {}},
    {"keelform_v22700.sat", {}, {}},
    {"old_intervals_v106.sat",
     {},
     {{"0 0 1 1 0 0 0 0 0 0 0 #", "0 0 1 1 0 0 forward_v I I I I #"},
      {"1 0 0 0 0 #", "1 0 0 I I #"}}},
    {"body_integer_v3000.sat", {}, {}},
    {"asm_end_marker_v21800.sat", {}, {}},
};

TEST(ZvSatEras, EachFileReadsTypedAndWritesBackTokenForToken) {
  for (const EraCase& c : kEras) {
    SCOPED_TRACE(c.file);
    std::string original = ReadWholeFile(Era(c.file));
    ASSERT_FALSE(original.empty());
    ZvSatFile file;
    ASSERT_EQ(ReadText(original, file), ZV_OK);
    EXPECT_EQ(UnknownWords(file), c.unknown);
    ZvSatTopologyCounts counts;
    ASSERT_EQ(ZvSatCountTopology(file, counts), ZV_OK);
    EXPECT_EQ(counts.bodies, 1u);
    EXPECT_EQ(counts.faces, 1u);
    EXPECT_EQ(counts.vertices, 4u);

    std::string expected = original;
    for (const auto& [from, to] : c.writtenAs) {
      ASSERT_NE(expected.find(from), std::string::npos) << from;
      expected.replace(expected.find(from), from.size(), to);
    }
    std::string written;
    ASSERT_EQ(WriteText(file, written), ZV_OK);
    EXPECT_EQ(TokenDifference(expected, written), "") << written;
  }
}

TEST(ZvSatEras, WrittenAtOlderVersionsTheyReadBackWithTheSameTopology) {
  for (const EraCase& c : kEras) {
    SCOPED_TRACE(c.file);
    ZvSatFile file;
    ASSERT_EQ(ReadText(ReadWholeFile(Era(c.file)), file), ZV_OK);
    const std::string tree = Tree(file);
    for (int version : {1600, 700}) {
      SCOPED_TRACE(version);
      std::string text = WriteAt(file, version);
      ZvSatFile back;
      ASSERT_EQ(ReadText(text, back), ZV_OK) << text;
      EXPECT_EQ(UnknownWords(back), c.unknown);
      EXPECT_EQ(Tree(back), tree);
    }
  }
}

// The fourth header line is kept from version 2600 on and left out below.
TEST(ZvSatEras, FourthHeaderLineFrom2600) {
  for (const char* name : {"fourth_line_v2600.sat", "body_integer_v3000.sat"}) {
    SCOPED_TRACE(name);
    ZvSatFile file;
    ASSERT_EQ(ReadText(ReadWholeFile(Era(name)), file), ZV_OK);
    const ZvSatHeader& h = file.GetHeader();
    EXPECT_EQ(Str(h.m_fourthLineWord), "T");
    EXPECT_TRUE(h.m_fourthLineHasText);
    EXPECT_EQ(h.m_fourthLineText.length(), 77u);
    EXPECT_EQ(Str(h.m_fourthLineText).substr(0, 10), "EB6YJ69E3Z");
    // The body follows the line, not swallowed by it.
    EXPECT_NE(ZvSatEntityBody::Get(file, 0), nullptr);
    for (int version : {2600, 3100}) {
      std::string text = WriteAt(file, version);
      size_t third = 0;
      for (int line = 0; line < 3; ++line) third = text.find('\n', third) + 1;
      EXPECT_EQ(text.compare(third, 15, "T 77 EB6YJ69E3Z"), 0)
          << "the fourth line at " << version << ":\n" << text.substr(0, 300);
    }
    for (int version : {2599, 1600, 700, 22500})
      EXPECT_EQ(WriteAt(file, version).find("EB6YJ69E3Z"), std::string::npos) << version;
  }
  // A lone "F", with or without a string, and a first record (without its index word) whose word
  // only starts with "T".
  struct Case {
    const char* fourth;
    const char* word;
    bool hasText;
  } cases[] = {{"F @3 abc\n", "F", true}, {"F\n", "F", false}, {"", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fourth);
    const std::string header = "2600 0 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n";
    const std::string records = "Tpoint $-1 -1 -1 $-1 0 0 0 #\n-1 point $-1 -1 -1 $-1 1 2 3 #\n";
    const std::string end = "End-of-ACIS-data\n";
    ZvSatFile file;
    ASSERT_EQ(ReadText(header + c.fourth + records + end, file), ZV_OK);
    EXPECT_EQ(Str(file.GetHeader().m_fourthLineWord), c.word);
    EXPECT_EQ(file.GetHeader().m_fourthLineHasText, c.hasText);
    EXPECT_EQ(file.GetNumberEntities(), 2u);
    EXPECT_STREQ(file.GetEntity(0)->GetTypeName(), "Tpoint");
    std::string written;
    ASSERT_EQ(WriteText(file, written), ZV_OK);
    EXPECT_EQ(TokenDifference(header + c.fourth + "-0 " + records + end, written), "");
  }
}

// From version 2600 a subtype's definition carries an integer after its word: kept, and left out
// below 2600.
TEST(ZvSatEras, SubtypeIntegersFrom2600) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(Era("subtype_integers_v2600.sat")), file), ZV_OK);
  std::vector<std::pair<std::string, int>> integers;
  for (ZvSatSubtype* const* s = file.GetSubtypes().Begin(); s != file.GetSubtypes().End(); ++s)
    integers.emplace_back((*s)->GetTypeName(), (*s)->m_subtypeInteger);
  EXPECT_EQ(integers, (std::vector<std::pair<std::string, int>>{
                          {"exactsur", 0}, {"exactcur", 11}, {"exppc", 2}}));
  std::string at2600 = WriteAt(file, 2600);
  EXPECT_NE(at2600.find("{ exactcur 11 full"), std::string::npos);
  std::string at1600 = WriteAt(file, 1600);
  EXPECT_NE(at1600.find("{ exactcur full"), std::string::npos);
  EXPECT_NE(at1600.find("{ exppc nubs"), std::string::npos);
  // A subtype read below 2600 gains the integer 0 when written at 2600, and reads back.
  ZvSatFile old;
  ASSERT_EQ(ReadText(at1600, old), ZV_OK);
  std::string again = WriteAt(old, 2600);
  EXPECT_NE(again.find("{ exactcur 0 full"), std::string::npos);
  ZvSatFile back;
  ASSERT_EQ(ReadText(again, back), ZV_OK);
  EXPECT_TRUE(UnknownWords(back).empty());
}

// Keelform coedges and vertices of 22700 carry an integer before their last pointer where the
// file has one, and are written with it only then.
TEST(ZvSatEras, KeelformIntegersAreKeptWhereTheyStand) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(Era("keelform_v22700.sat")), file), ZV_OK);
  struct Expected {
    int index;
    bool held;
    int value;
  };
  for (const Expected& e : {Expected{6, true, 0}, {7, true, 0}, {8, true, 3}, {9, false, 0}}) {
    const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, e.index);
    ASSERT_NE(coedge, nullptr) << e.index;
    EXPECT_EQ(coedge->m_hasKeelformInteger, e.held) << e.index;
    EXPECT_EQ(coedge->m_keelformInteger, e.value) << e.index;
  }
  for (const Expected& e : {Expected{14, false, 0}, {15, true, 1}}) {
    const ZvSatEntityVertex* vertex = ZvSatEntityVertex::Get(file, e.index);
    ASSERT_NE(vertex, nullptr) << e.index;
    EXPECT_EQ(vertex->m_hasKeelformInteger, e.held) << e.index;
    EXPECT_EQ(vertex->m_keelformInteger, e.value) << e.index;
  }
  std::string text = WriteAt(file, 22700);
  EXPECT_NE(text.find("-9 coedge $-1 -1 $-1 $6 $8 $-1 $13 forward $4 $-1 #"), std::string::npos);
  EXPECT_NE(text.find("-14 vertex $-1 -1 $-1 $10 $18 #"), std::string::npos);
  EXPECT_NE(text.find("-15 vertex $-1 -1 $-1 $11 1 $19 #"), std::string::npos);
  EXPECT_NE(text.find("{ int_int_cur 22140 full"), std::string::npos);
  // The long form of "surfintcur" is read by its class and keeps its stamp.
  const ZvSatEntityIntcurve* intcurve = ZvSatEntityIntcurve::Get(file, 25);
  ASSERT_NE(intcurve, nullptr);
  const ZvSatSubtype* subtype = intcurve->m_definition.subtype;
  ASSERT_NE(subtype, nullptr);
  EXPECT_EQ(subtype->GetType(), kZvSatTagSubtypeIntintcur);
  EXPECT_TRUE(subtype->m_longForm);
  EXPECT_EQ(subtype->m_subtypeInteger, 22140);
  EXPECT_EQ(text.substr(text.size() - 17), "End-of-ASM-data \n");
}

// Old files write an interval end as the logical "0" (unbounded), and so "1" and the bound for
// a bounded one; the writer keeps "I" and "F".
TEST(ZvSatEras, OldIntervalEnds) {
  struct Case {
    const char* text;
    bool ok;
    const char* written;
  } cases[] = {
      {"0 0 ", true, "I I "},
      {"1 2.5 0 ", true, "F 2.500000000000000 I "},
      {"0 1 -1 ", true, "I F -1 "},
      {"2 0 ", false, ""},
      {"1 x ", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TextInput in(c.text, 106);
    ZvSatInterval interval;
    ASSERT_EQ(in.input.ReadInterval(interval) == ZV_OK, c.ok);
    if (!c.ok) continue;
    TextOutput out(106);
    ASSERT_EQ(out.output.WriteInterval(interval), ZV_OK);
    EXPECT_EQ(out.Text(), c.written);
  }
}

// From version 3000 the body carries an integer before its lump pointer.
TEST(ZvSatEras, BodyIntegerFrom3000) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(Era("body_integer_v3000.sat")), file), ZV_OK);
  const ZvSatEntityBody* body = ZvSatEntityBody::Get(file, 0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->m_bodyInteger, 0);
  EXPECT_EQ(body->m_lump, 1);
  EXPECT_NE(WriteAt(file, 3100).find("-0 body $-1 -1 -1 $-1 0 $1 $-1 $23 F #"), std::string::npos);
  EXPECT_NE(WriteAt(file, 2999).find("-0 body $-1 -1 -1 $-1 $1 $-1 $23 F #"), std::string::npos);
}

}  // namespace
