/*
 * Checks how file names map to translator kind codes, how the lower-cased extension is cut from a
 * name, how an ambiguous extension yields several candidate kinds, and how GetIntColor maps an
 * integer index to a colour. Each table row goes through the function under test, and the row's
 * name or index is streamed into the failure message. Out-parameters are seeded with values that
 * no row expects, so each check also proves whether the function wrote them. Trace checks call
 * qkos_ClearTrace first, so only the entries of the current call are counted.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "qk/qkos.h"
#include "ZvFileKinds.h"

namespace {

// Matching ignores capitals in the extension, so "PART.STEP" and "a.stp" agree. Several rows are
// edge cases. "model.ZVO.bak" differs from "model.zvo.bak" only in capitals, yet it gets 0 instead
// of 15. A name that is only ".sat" still maps to 4. A trailing space in "a.sat " makes the
// extension unknown.
TEST(ZvFileKindsTest, KindOfEveryExtension) {
  const struct {
    const char* name;
    int kind;
  } rows[] = {
      {"part.IGS", 1},          {"a.iges", 1},          {"a.vda", 2},
      {"a.VDS", 2},             {"a.vdafs", 2},         {"PART.STEP", 3},
      {"a.stp", 3},             {"a.ste", 3},           {"a.b.sat", 4},
      {"a.qk", 5},              {"a.qkb", 5},           {"a.qkp", 6},
      {"a.zof", 7},             {"a.3DM", 8},           {"a.dlv", 9},
      {"a.model", 9},           {"a.exp", 9},           {"a.session", 9},
      {"a.CATPart", 10},        {"a.catproduct", 10},   {"a.catdrawing", 10},
      {"a.x_t", 11},            {"a.X_B", 11},          {"a.xmt_txt", 11},
      {"a.xmt_bin", 11},        {"a.p_t", 11},          {"a.p_b", 11},
      {"a.xmp_txt", 11},        {"a.xmp_bin", 11},      {"a.SLDPRT", 14},
      {"a.sldasm", 14},         {"model.zvo.bak", 15},  {"MODEL.ZVO", 15},
      {"x.zvo", 15},            {"a.prt", 16},          {"a.ASM", 16},
      {"model.ZVO.bak", 0},     {"C:\\data.v2\\part", 0}, {"part.", 0},
      {"a.txt", 0},             {".sat", 4},            {"a.sat ", 0},
  };
  for (const auto& row : rows) {
    // No row expects 99, so the next check also proves that the kind is written for every name, 0
    // included.
    ZvTranslatorCode kind = static_cast<ZvTranslatorCode>(99);
    // Every name in the table holds a point and returns 1000, even when the extension is unknown
    // and the kind is 0.
    EXPECT_EQ(ZvDetermineFileType(ZvStdString(row.name), kind), 1000) << row.name;
    EXPECT_EQ(kind, row.kind) << row.name;
  }
}

TEST(ZvFileKindsTest, NamesWithoutAPoint) {
  // "zvo" is refused although ".zvo" is a known extension, because without a point there is no
  // extension at all.
  for (const char* name : {"part", "", "zvo"}) {
    qkos_ClearTrace();
    ZvTranslatorCode kind = ZvTranslatorSat;
    // This result leaves the kind as it was, unlike an unknown extension, which writes 0.
    EXPECT_EQ(ZvDetermineFileType(ZvStdString(name), kind), 1001) << name;
    EXPECT_EQ(kind, ZvTranslatorSat) << name;
    // Reported where the extension is missing and again by the caller.
    ASSERT_EQ(qkos_GetTrace().size(), 2u);
    EXPECT_EQ(qkos_GetTrace()[0].code, 1001);
    EXPECT_EQ(qkos_GetTrace()[0].file, "ZvFileKinds.cpp");
  }
}

// The extension runs from the last point to the end. "a.b.C" gives ".c". A path whose only point
// is in a folder name gives ".v2\\part" with the backslash kept. "part." gives ".". The byte 0xC4
// passes through while the Z after it is lowered.
TEST(ZvFileKindsTest, ExtensionKeepsEverythingButCapitals) {
  const struct {
    const char* name;
    const char* extension;
  } rows[] = {{"A.TXT", ".txt"}, {"C:\\data.v2\\Part", ".v2\\part"}, {"part.", "."},
              {"x.\xC4Z", ".\xC4z"}, {"a.b.C", ".c"}};
  for (const auto& row : rows) {
    // Seeded with "old" so that an output the call failed to write would show.
    ZvStdString extension("old");
    EXPECT_EQ(ZvGetExtensionLC(ZvStdString(row.name), extension), 1000) << row.name;
    EXPECT_STREQ(extension.c_str(), row.extension) << row.name;
  }
  ZvStdString extension("old");
  // A name without a point returns 1001 and leaves the output holding its earlier text, still in a
  // usable state.
  EXPECT_EQ(ZvGetExtensionLC(ZvStdString("none"), extension), 1001);
  ASSERT_EQ(extension.IsOkay(), 1000);
  EXPECT_STREQ(extension.c_str(), "old");
}

TEST(ZvFileKindsTest, CandidateKindsOfAmbiguousExtensions) {
  ZvStdVector<ZvTranslatorCode> kinds;
  // ".ASM" has two candidates, and they come back in this fixed order.
  EXPECT_EQ(ZvDetermineFileTypeMultiple(ZvStdString("engine.ASM"), kinds), 1000);
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], ZvTranslatorPrtAsmFirst);
  EXPECT_EQ(kinds[1], ZvTranslatorPrtAsmSecond);

  EXPECT_EQ(ZvDetermineFileTypeMultiple(ZvStdString("engine.sat"), kinds), 1000);
  EXPECT_EQ(kinds.size(), 2u);

  ZvStdVector<ZvTranslatorCode> twice;
  // Results are appended: two lookups of "a.prt" into the same vector give four entries, 13 then
  // 12 each time.
  EXPECT_EQ(ZvDetermineFileTypeMultiple(ZvStdString("a.prt"), twice), 1000);
  EXPECT_EQ(ZvDetermineFileTypeMultiple(ZvStdString("a.prt"), twice), 1000);
  ASSERT_EQ(twice.size(), 4u);
  const int expected[] = {13, 12, 13, 12};
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(twice[k], expected[k]);

  // Without a point the lookup returns 1001 and appends nothing.
  EXPECT_EQ(ZvDetermineFileTypeMultiple(ZvStdString("noextension"), twice), 1001);
  EXPECT_EQ(twice.size(), 4u);
}

TEST(ZvFileKindsTest, NameInTheErrorState) {
  ZvStdString broken;
  broken.MarkInError();
  ZvTranslatorCode kind = ZvTranslatorSat;
  // A name in the error state gives 1002 from both lookups, and the single-kind form leaves the
  // kind unchanged.
  EXPECT_EQ(ZvDetermineFileType(broken, kind), 1002);
  EXPECT_EQ(kind, ZvTranslatorSat);
  ZvStdVector<ZvTranslatorCode> kinds;
  EXPECT_EQ(ZvDetermineFileTypeMultiple(broken, kinds), 1002);
}

struct Rgb {
  unsigned r, g, b;
};

Rgb Color(int index) {
  // 999 lies outside the allowed component set checked below, so any component GetIntColor left
  // unwritten fails the checks.
  Rgb c{999, 999, 999};
  GetIntColor(index, c.r, c.g, c.b);
  return c;
}

// Index 10 repeats index 1, 50 repeats 2, 90 repeats 3, 130 repeats 4, 170 repeats 5 and 210
// repeats 6. Indexes 250 to 254 are greys rising in brightness, and 255 matches 7.
TEST(ZvPaletteTest, RowsOfThePalette) {
  const struct {
    int index;
    Rgb rgb;
  } rows[] = {
      {0, {0, 0, 0}},         {1, {254, 0, 0}},       {2, {254, 254, 0}},
      {3, {0, 254, 0}},       {4, {0, 254, 254}},     {5, {0, 0, 254}},
      {6, {254, 0, 254}},     {7, {254, 254, 254}},   {8, {84, 84, 84}},
      {9, {170, 170, 170}},   {10, {254, 0, 0}},      {11, {254, 129, 129}},
      {12, {206, 0, 0}},      {13, {206, 105, 105}},  {19, {52, 28, 28}},
      {20, {254, 64, 0}},     {21, {254, 157, 129}},  {29, {52, 32, 28}},
      {50, {254, 254, 0}},    {90, {0, 254, 0}},      {130, {0, 254, 254}},
      {170, {0, 0, 254}},     {210, {254, 0, 254}},   {101, {129, 254, 157}},
      {249, {52, 28, 32}},    {250, {72, 72, 72}},    {251, {109, 109, 109}},
      {252, {145, 145, 145}}, {253, {182, 182, 182}}, {254, {218, 218, 218}},
      {255, {254, 254, 254}},
  };
  for (const auto& row : rows) {
    Rgb c = Color(row.index);
    EXPECT_EQ(c.r, row.rgb.r) << row.index;
    EXPECT_EQ(c.g, row.rgb.g) << row.index;
    EXPECT_EQ(c.b, row.rgb.b) << row.index;
  }
}

// The index is reduced modulo 256 into 0..255, negative ones included. For example, -1 gives 255
// and -155 + 256 = 101. INT_MIN is a multiple of 256 and gives 0, and INT_MAX = 2^31 - 1 leaves
// 255.
TEST(ZvPaletteTest, IndexesOutsideZeroTo255Wrap) {
  const struct {
    int index;
    int same;
  } rows[] = {{256, 0},   {263, 7},   {511, 255}, {512 + 101, 101}, {-1, 255},
              {-256, 0},  {-249, 7},  {-155, 101}, {INT_MIN, 0},    {INT_MAX, 255}};
  for (const auto& row : rows) {
    Rgb a = Color(row.index);
    Rgb b = Color(row.same);
    EXPECT_EQ(a.r, b.r) << row.index;
    EXPECT_EQ(a.g, b.g) << row.index;
    EXPECT_EQ(a.b, b.b) << row.index;
  }
}

TEST(ZvPaletteTest, EveryComponentIsOneOfTheThirtyLevelValues) {
  const std::set<unsigned> allowed = {0,   12,  24,  28,  32,  40,  44,  52,  64,  72,
                                      76,  84,  89,  97,  101, 105, 109, 117, 129, 133,
                                      145, 153, 157, 170, 182, 190, 206, 218, 222, 254};
  std::set<unsigned> seen;
  for (int index = 0; index < 256; ++index) {
    Rgb c = Color(index);
    for (unsigned v : {c.r, c.g, c.b}) {
      // Every component of all 256 entries must lie in the thirty-value set.
      EXPECT_TRUE(allowed.count(v)) << index << " " << v;
      seen.insert(v);
    }
  }
  // Comparing the whole set also proves that each of the thirty values occurs in at least one
  // entry.
  EXPECT_EQ(seen, allowed);
}

}  // namespace
