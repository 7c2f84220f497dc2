// Intcurve subtypes: fields by version and Keelform flag, the form rule across versions,
// copies, shared subtypes in files, hostile bodies and the corpus.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZvSatBSplineTestUtil.h"
#include "ZvSatDriverSupport.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatUnknown.h"
#include "ZvTestHooks.h"

using namespace bsplinetest;

namespace {

// Base fields at version 700 with nothing in them.
const std::string kBase700 = "full nullbs 0 null_surface null_surface nullbs nullbs I I 0 0 0";
// A base with a full curve, surfaces and parameter-space curves.
const std::string kRichBase700 =
    "full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0.001 "
    "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I null_surface "
    "nubs 1 open 2 0 1 1 1 0 0 1 1 nullbs F 0 F 1 1 0.5 0 0";
// A straight-curve body, used wherever a subtype or an edge law in these texts needs a nested
// curve, so every test spells it the same way.
const std::string kStraight = "straight 0 0 0 1 0 0 I I";
// An edge law with one law-data entry. Strings are length-prefixed (4 EDGE, 3 abc, 5 OTHER), and
// the 1 before 5 OTHER is the entry count, as in ZvSatLawTest.
const std::string kEdgeLaw = "4 EDGE " + kStraight + " 0 1 3 abc 1 5 OTHER";

// One round-trip row: the body in braces, the version and Keelform flag used for both the read and
// the write, and the type tag the reader must build.
struct BodyCase {
  const char* name;
  std::string text;
  unsigned version;
  bool keelform;
  ZvSatTypeTag tag;
};

// Each body reads and writes back token for token at the versions where its fields change.
TEST(ZvSatSubtypeIntcur, BodiesRoundTrip) {
  // Several rows sit at a version where a field appears, with a row just below it. A reader that
  // took or skipped one token too many at that version would leave the body misaligned, and that
  // row would fail.
  const BodyCase cases[] = {
      {"int_cur at 400: no form word", "{ int_cur nullbs 0 null_surface null_surface nullbs "
                                       "nullbs I I 0 0 0 }", 400, false, kZvSatTagSubtypeIntcur},
      {"int_cur at 106: no range, no discontinuities",
       "{ int_cur nullbs 0 null_surface null_surface nullbs nullbs }", 106, false,
       kZvSatTagSubtypeIntcur},
      {"int_cur at 299: range, no discontinuities",
       "{ int_cur nullbs 0 null_surface null_surface nullbs nullbs I F 2 }", 299, false,
       kZvSatTagSubtypeIntcur},
      {"summary form", "{ int_cur summary 3 0 0.5 1 0.001 sumword null_surface null_surface "
                       "nullbs nullbs I I 0 0 0 }", 700, false, kZvSatTagSubtypeIntcur},
      {"summary form from 1600", "{ int_cur summary 2 3 0 0.5 1 0.001 sumword null_surface "
                                 "null_surface nullbs nullbs 5 6 I I 0 0 0 7 nullbs }",
       1600, false, kZvSatTagSubtypeIntcur},
      {"interval form", "{ int_cur none F 0 F 1 second null_surface null_surface nullbs nullbs "
                        "I I 0 0 0 }", 700, false, kZvSatTagSubtypeIntcur},
      {"rich base", "{ int_cur " + kRichBase700 + " }", 700, false, kZvSatTagSubtypeIntcur},
      {"exactcur at 1200", "{ exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0.001 "
                           "null_surface null_surface nullbs nullbs 5 6 I F 1 0 1 0.5 0 7 "
                           "nullbs F 0 F 1 }", 1200, false, kZvSatTagSubtypeExactcur},
      {"exactcur at 1200, Keelform", "{ exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0.001 "
                                     "null_surface null_surface nullbs nullbs I F 1 0 1 0.5 0 "
                                     "F 0 F 1 }", 1200, true, kZvSatTagSubtypeExactcur},
      {"exactcur at 1100", "{ exactcur " + std::string("full nullbs 0 null_surface null_surface "
                           "nullbs nullbs 5 6 I I 0 0 0 F 0 F 1 }"), 1100, false,
       kZvSatTagSubtypeExactcur},
      {"exactcur at 1900 with none", "{ exactcur full nullbs 0 null_surface null_surface nullbs "
                                     "nullbs -1 -1 I I 0 0 0 -1 none F F 1 F 0 }", 1900, false,
       kZvSatTagSubtypeExactcur},
      {"exactcur at 200: no exact range",
       "{ exactcur nullbs 0 null_surface null_surface nullbs nullbs I I }", 200, false,
       kZvSatTagSubtypeExactcur},
      {"exactcur at 201", "{ exactcur nullbs 0 null_surface null_surface nullbs nullbs I I "
                          "F 0 F 1 }", 201, false, kZvSatTagSubtypeExactcur},
      {"offsetintcur at 400: laws", "{ offsetintcur " + kBase700 + " " + kStraight +
                                        " 1 2 0 0 1 3 x+1 0 " + kEdgeLaw + " }", 700, false,
       kZvSatTagSubtypeOffsetIntcur},
      {"offsetintcur at 399: reals", "{ offsetintcur nullbs 0 null_surface null_surface nullbs "
                                     "nullbs I I 0 0 0 null_curve 1 2 0 0 1 3 4 }", 399, false,
       kZvSatTagSubtypeOffsetIntcur},
      {"surfintcur", "{ surfintcur " + kRichBase700 + " }", 700, false,
       kZvSatTagSubtypeIntintcur},
      {"blndsprngcur", "{ blndsprngcur " + kBase700 + " right }", 700, false,
       kZvSatTagSubtypeSpringintcur},
      {"parcur at 105", "{ parcur " + kBase700 + " surf2 }", 700, false,
       kZvSatTagSubtypeParintcur},
      {"parcur at 104: no choice",
       "{ parcur nullbs 0 null_surface null_surface nullbs nullbs }", 104, false,
       kZvSatTagSubtypeParintcur},
      {"bldcur", "{ bldcur " + kBase700 + " surf1 }", 700, false, kZvSatTagSubtypeBlendintcur},
      {"surfcur at 1499", "{ surfcur full nullbs 0 null_surface null_surface nullbs nullbs 5 6 "
                          "I I 0 0 0 7 nullbs surf1 }", 1499, false, kZvSatTagSubtypeSurfintcur},
      {"surfcur at 1500", "{ surfcur full nullbs 0 null_surface null_surface nullbs nullbs 5 6 "
                          "I I 0 0 0 7 nullbs surf1 T }", 1500, false,
       kZvSatTagSubtypeSurfintcur},
      {"offintcur", "{ offintcur " + kBase700 + " 1.5 2.5 }", 700, false,
       kZvSatTagSubtypeOffintcur},
      {"projcur", "{ projcur " + kBase700 + " " + kStraight + " F 0 I surf1 }", 700, false,
       kZvSatTagSubtypeProjcur},
      {"lawintcur at 499: two reals", "{ lawintcur nullbs 0 null_surface null_surface nullbs "
                                      "nullbs I I 0 0 0 1 2 3 x+1 0 0 }", 499, false,
       kZvSatTagSubtypeLawintcur},
      {"lawintcur at 500, three laws", "{ lawintcur " + kBase700 + " 3 x+1 0 3 8 null_law " +
                                           kEdgeLaw + " 1 x 0 }", 700, false,
       kZvSatTagSubtypeLawintcur},
      {"offsurfintcur", "{ offsurfintcur " + kBase700 + " I I F 0 F 1 intcurve forward "
                        "{ exactcur " + kBase700 + " I I } I I I I 0.25 1 2 }", 700, false,
       kZvSatTagSubtypeOffSurfIntcur},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SubtypeRead parses the text with the row's version and flag. rc and subtype are asserted
    // before subtype is dereferenced.
    SubtypeRead r(c.text, c.version, c.keelform);
    ASSERT_EQ(r.rc, ZV_OK);
    ASSERT_NE(r.subtype, nullptr);
    EXPECT_EQ(r.subtype->GetType(), c.tag);
    // The write is compared token by token, so spacing may differ but no token may be added,
    // dropped or changed.
    EXPECT_TRUE(SameTokens(c.text, WriteSubtype(r.subtype, c.version, c.keelform)));
  }
}

// Checks that tokens land in the right members, not only that they round-trip.
TEST(ZvSatSubtypeIntcur, FieldsByVersion) {
  {
    SubtypeRead r("{ parcur nullbs 0 null_surface null_surface nullbs nullbs }", 104);
    ASSERT_EQ(r.rc, ZV_OK);
    // At 104 a parcur has no choice token, so the flag keeps its default.
    EXPECT_FALSE(static_cast<ZvSatSubtypeParintcur*>(r.subtype)->m_surfaceChoice);
  }
  {
    SubtypeRead r("{ parcur " + kBase700 + " surf1 }", 700);
    ASSERT_EQ(r.rc, ZV_OK);
    EXPECT_TRUE(static_cast<ZvSatSubtypeParintcur*>(r.subtype)->m_surfaceChoice);
  }
  // The three spellings all read as a true side. Each is written back as "right", so for "1" and
  // "T" only the meaning round-trips, not the token.
  for (const char* word : {"right", "1", "T"}) {
    SubtypeRead r("{ blndsprngcur " + kBase700 + " " + word + " }", 700);
    ASSERT_EQ(r.rc, ZV_OK);
    EXPECT_TRUE(static_cast<ZvSatSubtypeSpringintcur*>(r.subtype)->m_side);
    EXPECT_NE(WriteSubtype(r.subtype, 700).find(" right }"), std::string::npos);
  }
  {
    // In the summary form, the 3 after "summary" is the knot count checked below (knots 0, 0.5 and
    // 1). No full curve is read.
    SubtypeRead r("{ int_cur summary 3 0 0.5 1 0.001 sumword null_surface null_surface nullbs "
                  "nullbs I I 0 0 0 }", 700);
    ASSERT_EQ(r.rc, ZV_OK);
    auto* s = static_cast<ZvSatSubtypeIntcur*>(r.subtype);
    EXPECT_EQ(s->m_fullCurve.get(), nullptr);
    ASSERT_NE(s->m_summaryCurve.get(), nullptr);
    EXPECT_EQ(s->m_summaryCurve->m_knots.size(), 3u);
    EXPECT_EQ(sattest::Str(s->m_secondFormWord), "sumword");
    // With only a summary curve, the subtype reports no full form at 700.
    EXPECT_FALSE(s->HasFullForm(700));
    // Written below 500: no form word, no full curve, the full curve's tolerance.
    EXPECT_TRUE(SameTokens("{ int_cur nullbs 0 null_surface null_surface nullbs nullbs I I 0 0 "
                           "0 }", WriteSubtype(r.subtype, 400)));
  }
  {
    // The rich base plus an exact range of F -1 F 2. Each asserted member below comes from one
    // part of kRichBase700.
    SubtypeRead r("{ exactcur " + kRichBase700 + " F -1 F 2 }", 700);
    ASSERT_EQ(r.rc, ZV_OK);
    auto* s = static_cast<ZvSatSubtypeExactcur*>(r.subtype);
    ASSERT_NE(s->m_fullCurve.get(), nullptr);
    EXPECT_EQ(s->m_fullCurve->m_dimension, 3u);
    EXPECT_EQ(s->m_fullTolerance, 0.001);
    ASSERT_NE(s->m_surface1, nullptr);
    EXPECT_EQ(s->m_surface1->GetType(), kZvSatTagSurfacePlane);
    EXPECT_EQ(s->m_surface2, nullptr);
    ASSERT_NE(s->m_pcurve1.get(), nullptr);
    EXPECT_EQ(s->m_pcurve1->m_dimension, 2u);
    EXPECT_EQ(s->m_pcurve2.get(), nullptr);
    // The base's range tokens are F 0 F 1, which read as bounded at both ends. With I I, as in
    // kBase700, both ends would be unbounded.
    EXPECT_TRUE(s->m_range.lowBounded && s->m_range.highBounded);
    // The discontinuity tokens 1 0.5 0 0 give one order-1 entry. The vector's state is checked
    // with IsOkay before its size is trusted.
    ASSERT_EQ(s->m_discontinuities.IsOkay(), ZV_OK);
    EXPECT_EQ(s->m_discontinuities.m_order1.size(), 1u);
    EXPECT_EQ(s->m_exactRange.low, -1.0);
  }
}

// A subtype read at one version and written at another reads back with the same curve.
TEST(ZvSatSubtypeIntcur, CrossVersionWrites) {
  // A body read at `from` and then written and re-read at `to`.
  struct Case {
    const char* name;
    std::string text;
    unsigned from;
    unsigned to;
  };
  // The rows cross version boundaries in both directions, so fields are both added and dropped on
  // the way.
  const Case cases[] = {
      {"400 to 700: the full curve keeps its word",
       "{ exactcur nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0.001 null_surface null_surface nullbs "
       "nullbs I I 0 0 0 F 0 F 1 }", 400, 700},
      {"1501 to 1500", "{ surfcur full nurbs 1 open 2 0 1 1 1 0 0 0 1 1 1 1 1 0.001 null_surface "
                       "null_surface nullbs nullbs 5 6 I I 0 0 0 7 nullbs surf1 T }", 1501, 1500},
      {"1200 to 1100", "{ exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0.001 null_surface "
                       "null_surface nullbs nullbs 5 6 I I 0 0 0 7 nullbs F 0 F 1 }", 1200, 1100},
      {"700 to 106", "{ lawintcur " + kBase700 + " 3 x+1 0 1 8 null_law }", 700, 106},
      {"399 to 400", "{ offsetintcur nullbs 0 null_surface null_surface nullbs nullbs I I 0 0 0 "
                     "null_curve 1 2 0 0 1 3 4 }", 399, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SubtypeRead first(c.text, c.from);
    ASSERT_EQ(first.rc, ZV_OK);
    // The first write is at the target version. Reading it back at that same version checks that
    // the writer emits exactly what the reader expects there.
    std::string written = WriteSubtype(first.subtype, c.to);
    SubtypeRead second(written, c.to);
    ASSERT_EQ(second.rc, ZV_OK) << written;
    // The second write must match the first string exactly, not just token for token, so the
    // conversion settles after one pass.
    EXPECT_EQ(WriteSubtype(second.subtype, c.to), written);
    // Every class in these rows accepts int_cur's own tag in Protocol, so both subtypes are viewed
    // through the base class to reach the shared fields.
    auto* a = static_cast<ZvSatSubtypeIntcur*>(first.subtype);
    auto* b = static_cast<ZvSatSubtypeIntcur*>(second.subtype);
    // A full curve must survive the conversion, or be absent on both sides.
    ASSERT_EQ(a->m_fullCurve.get() != nullptr, b->m_fullCurve.get() != nullptr);
    if (a->m_fullCurve.get()) {
      ZvStdString none;
      // Both curves are written with one fixed version and dimension 3. Equal text means the curve
      // itself came through, whatever the subtype versions were.
      TextOutput ta(700), tb(700);
      ASSERT_EQ(ZvSatBSplineCurve::Write(ta.output, 3, a->m_fullCurve.get()), ZV_OK);
      ASSERT_EQ(ZvSatBSplineCurve::Write(tb.output, 3, b->m_fullCurve.get()), ZV_OK);
      EXPECT_EQ(ta.Text(), tb.Text());
      // A subtype that still holds its full curve must report the full form at the version it was
      // written for.
      EXPECT_TRUE(b->HasFullForm(c.to));
    }
  }
  // The word written for a subtype read below 500 is "full".
  SubtypeRead old("{ int_cur nullbs 0.5 null_surface null_surface nullbs nullbs I I 0 0 0 }",
                  400);
  ASSERT_EQ(old.rc, ZV_OK);
  // A body read at 400 has no form word. Written at 700 it must gain "full" right after the
  // subtype word. rfind with position 0 acts as a starts-with test.
  std::string written = WriteSubtype(old.subtype, 700);
  EXPECT_EQ(written.rfind("{ int_cur full nullbs ", 0), 0u) << written;
}

TEST(ZvSatSubtypeIntcur, CopiesShareNothing) {
  // Every body uses the rich base, so the curve, surface and pcurve pointers compared below are
  // non-null. Two null pointers would make EXPECT_NE fail.
  const std::string texts[] = {
      "{ lawintcur " + kRichBase700 + " 3 x+1 0 3 8 null_law " + kEdgeLaw + " 1 x 0 }",
      "{ offsetintcur " + kRichBase700 + " " + kStraight + " 1 2 0 0 1 " + kEdgeLaw + " " +
          kEdgeLaw + " }",
      "{ exactcur " + kRichBase700 + " F 0 F 1 }",
      "{ projcur " + kRichBase700 + " " + kStraight + " F 0 I surf1 }",
      "{ offsurfintcur " + kRichBase700 + " I I F 0 F 1 " + kStraight + " I I 0.25 1 2 }",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    SubtypeRead r(text, 700);
    ASSERT_EQ(r.rc, ZV_OK);
    // The original's text is captured before any copying, to compare against the second-generation
    // copy.
    std::string before = WriteSubtype(r.subtype, 700);
    ZvSatSubtype* copy = nullptr;
    ASSERT_EQ(r.subtype->MakeCopy(copy), ZV_OK);
    ASSERT_EQ(copy->GetType(), r.subtype->GetType());
    auto* a = static_cast<ZvSatSubtypeIntcur*>(r.subtype);
    auto* b = static_cast<ZvSatSubtypeIntcur*>(copy);
    // Distinct pointers show that the copy holds its own curve, surface and pcurve objects.
    EXPECT_NE(a->m_fullCurve.get(), b->m_fullCurve.get());
    EXPECT_NE(a->m_surface1, b->m_surface1);
    EXPECT_NE(a->m_pcurve1.get(), b->m_pcurve1.get());
    ZvSatSubtype* second = nullptr;
    // Copying the copy and then deleting the first copy checks that the second copy borrows
    // nothing from it.
    ASSERT_EQ(copy->MakeCopy(second), ZV_OK);
    delete copy;  // a copy may go before the subtype made from it
    EXPECT_EQ(WriteSubtype(second, 700), before);
    delete second;
  }
}

TEST(ZvSatSubtypeIntcur, Protocol) {
  // Each row has a fresh subtype, its type word, and the set of tags it must accept. Base tags are
  // listed with smaller numbers than the class's own tag.
  struct Case {
    ZvSatSubtype* subtype;
    const char* word;
    // Because the tags are in a std::set, the largest one, reached by rbegin below, is the class's
    // own type.
    std::set<int> tags;
  };
  std::vector<Case> cases = {
      {new ZvSatSubtypeIntcur(), "int_cur", {21, 22}},
      {new ZvSatSubtypeExactcur(), "exactcur", {21, 22, 23}},
      {new ZvSatSubtypeOffsetIntcur(), "offsetintcur", {21, 22, 24}},
      {new ZvSatSubtypeIntintcur(), "surfintcur", {21, 22, 25}},
      {new ZvSatSubtypeSpringintcur(), "blndsprngcur", {21, 22, 26}},
      {new ZvSatSubtypeParintcur(), "parcur", {21, 22, 27}},
      {new ZvSatSubtypeBlendintcur(), "bldcur", {21, 22, 28}},
      {new ZvSatSubtypeSurfintcur(), "surfcur", {21, 22, 29}},
      {new ZvSatSubtypeOffintcur(), "offintcur", {21, 22, 30}},
      {new ZvSatSubtypeProjcur(), "projcur", {21, 22, 31}},
      {new ZvSatSubtypeLawintcur(), "lawintcur", {21, 22, 32}},
      {new ZvSatSubtypeOffSurfIntcur(), "offsurfintcur", {21, 22, 33}},
      {new ZvSatSubtypeParcur(), "par_cur_abstract_base", {21, 61}},
      {new ZvSatSubtypeExpParcur(), "exppc", {21, 61, 62}},
      {new ZvSatSubtypeImpParcur(), "imppc", {21, 61, 63}},
  };
  // An empty file, used only by the Get calls after the loop.
  ZvSatFile file;
  for (Case& c : cases) {
    SCOPED_TRACE(c.word);
    // owner frees this row's subtype when the iteration ends.
    std::unique_ptr<ZvSatSubtype> owner(c.subtype);
    EXPECT_STREQ(c.subtype->GetTypeName(), c.word);
    EXPECT_EQ(static_cast<int>(c.subtype->GetType()), *c.tags.rbegin());
    // Every tag in the range is tried, so a class that accepted one extra or one fewer tag would
    // fail here.
    for (int tag = 0; tag < kZvSatTypeTagCount; ++tag)
      EXPECT_EQ(c.subtype->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)),
                c.tags.count(tag) == 1)
          << tag;
    ZvSatSubtype* made = nullptr;
    // Create must build a new object of the same class.
    ASSERT_EQ(c.subtype->Create(made), ZV_OK);
    EXPECT_EQ(made->GetType(), c.subtype->GetType());
    delete made;
    // Every class is registered under its word.
    SubtypeRead r(std::string("{ ") + c.word + " }", 700);
    // The table holds an entry for the word even when the body fails to read.
    ASSERT_NE(r.in.table.GetCount(), 0u);
    // The body above is empty, so only the abstract base reads; the others fail, but the
    // subtype table made them through the factory, not as unknown subtypes.
    if (std::string(c.word) == "par_cur_abstract_base") {
      ASSERT_EQ(r.rc, ZV_OK);
      EXPECT_EQ(r.subtype->GetType(), kZvSatTagSubtypeParcur);
    } else {
      EXPECT_EQ(r.rc, ZV_FAIL);
    }
  }
  // On an empty file, Get returns null for these indexes.
  EXPECT_EQ(ZvSatSubtypeIntcur::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatSubtypeLawintcur::Get(file, 1), nullptr);
  EXPECT_EQ(ZvSatSubtypeImpParcur::Get(file, 0), nullptr);
}

// Hostile bodies: 1001 and trace entries, the subtype's entry emptied, nothing leaked.
TEST(ZvSatSubtypeIntcur, HostileBodiesFail) {
  // Each row gives the source file whose trace entry marks where its failure was first found.
  struct Case {
    const char* name;
    std::string text;
    const char* source;
  };
  // The counts probe each limit. The examples are -1, 2^31 (past a 32-bit signed int), and
  // 2147483647 followed by too few entries. There is also a bad side word and a body with no
  // closing brace.
  const Case cases[] = {
      {"law count -1", "{ lawintcur " + kBase700 + " 3 x+1 0 -1 }", "ZvSatLaw.cpp"},
      {"law count 2^31", "{ lawintcur " + kBase700 + " 3 x+1 0 2147483648 }", "ZvSatInput.cpp"},
      {"huge law count, truncated", "{ lawintcur " + kBase700 + " 3 x+1 0 2147483647 8 null_law }",
       "ZvSatIntcurveSubtypes.cpp"},
      {"law data count -1", "{ offsetintcur " + kBase700 + " null_curve 1 2 0 0 1 3 x+1 -1 "
                            "8 null_law }", "ZvSatLaw.cpp"},
      {"knot count 2^31", "{ exactcur full nubs 1 open 2147483648 0 1 1 1 0 0 0 1 1 1 }",
       "ZvSatBSpline.cpp"},
      {"degree above the multiplicities",
       "{ exactcur full nubs 7 open 2 0 1 1 1 0 0 0 1 1 1 0 }", "ZvSatBSpline.cpp"},
      {"truncated block", "{ exactcur full nubs 1 open 2 0 1 1 1 0 0 0 }", "ZvSatBSpline.cpp"},
      {"discontinuity count -1", "{ exactcur full nullbs 0 null_surface null_surface nullbs "
                                 "nullbs I I 0 -1 0 F 0 F 1 }", "ZvSatInput.cpp"},
      {"bad side word", "{ blndsprngcur " + kBase700 + " up }", "ZvSatIntcurveSubtypes.cpp"},
      {"truncated body", "{ offintcur " + kBase700 + " 1.5", "ZvSatIntcurveSubtypes.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trace is cleared per row, so an entry left by an earlier row cannot satisfy this row's
    // checks.
    qkos_ClearTrace();
    SubtypeRead r(c.text, 700);
    EXPECT_EQ(r.rc, ZV_FAIL);
    // A failed read leaves no subtype, not a partly filled one.
    EXPECT_EQ(r.subtype, nullptr);
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, c.source));
    // The subtype reader must add its own entry on top of the inner one, whatever file found the
    // failure.
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatIntcurveSubtypes.cpp"));
  }
}

TEST(ZvSatSubtypeIntcur, LawListWritesRequireTheCount) {
  // Two laws are read, so m_lawCount is 2.
  SubtypeRead r("{ lawintcur " + kBase700 + " 3 x+1 0 2 8 null_law 8 null_law }", 700);
  ASSERT_EQ(r.rc, ZV_OK);
  auto* s = static_cast<ZvSatSubtypeLawintcur*>(r.subtype);
  EXPECT_EQ(s->m_lawCount, 2);
  // Raising the count to 3 without adding a law must make the writer refuse. WriteSubtype's fourth
  // argument receives the write's result code.
  s->m_lawCount = 3;
  ZvResultCode rc = ZV_OK;
  WriteSubtype(r.subtype, 700, false, &rc);
  EXPECT_EQ(rc, ZV_ASSERT_FAILURE);
}

// Memory that runs out anywhere in a read or a copy: a result code, nothing leaked, and what
// was read stays writable or is refused whole.
TEST(ZvSatSubtypeIntcur, AllocationFailuresAreReported) {
  // Three laws, an edge law with law data, and a rich base make many allocations, so the failure
  // point can fall in many different places.
  const std::string text = "{ lawintcur " + kRichBase700 + " 3 x+1 0 3 8 null_law " + kEdgeLaw +
                           " 1 x 0 }";
  bool sawFailure = false;
  // Each pass moves the failing allocation one later, from the 1st to the 199th.
  for (uint32_t n = 1; n < 200; ++n) {
    SCOPED_TRACE(n);
    ZvFailAllocationAfter(n);
    SubtypeRead r(text, 700);
    ZvSatSubtype* copy = nullptr;
    // The copy is tried only if the read produced a subtype. Otherwise copied is ZV_FAIL, which
    // the check below accepts.
    ZvResultCode copied = r.subtype ? r.subtype->MakeCopy(copy) : ZV_FAIL;
    // The limit is set only around the read and the copy. It is set to 0 before the checks and
    // writes below.
    ZvFailAllocationAfter(0);
    EXPECT_TRUE(r.rc == ZV_OK || r.rc == ZV_OUT_OF_MEMORY) << r.rc;
    EXPECT_TRUE(copied == ZV_OK || copied == ZV_OUT_OF_MEMORY || copied == ZV_FAIL) << copied;
    sawFailure = sawFailure || r.rc != ZV_OK || copied != ZV_OK;
    // Whenever a copy exists, it must write the same text as its source.
    if (copy) {
      EXPECT_EQ(WriteSubtype(copy, 700), WriteSubtype(r.subtype, 700));
      delete copy;
    }
  }
  // At least one pass must have hit an injected failure; otherwise the loop checked nothing.
  EXPECT_TRUE(sawFailure);
}

// ---- files -------------------------------------------------------------------------------------

const char kHeader[] =
    "700 0 1 0 \n12 Varnex tests 7 SAT 7.0 24 Sat Dec 12 18:00:00 2026 \n"
    "1 1.000000000000000e-06 1.000000000000000e-10 \n";

// A shared subtype used three times is written once in full and then as references to its
// number; the file reads back to the same sharing.
TEST(ZvSatSubtypeIntcur, SharedSubtypesAreWrittenOnce) {
  // Records 0, 1, 3 and 4 each give a subtype in full, so the table ends with 4 entries. Record
  // 2's ref 1 and the nested ref 1 inside record 3 both reuse table entry 1. The nested ref 0
  // inside record 4 reuses entry 0.
  const std::string records =
      "-0 intcurve-curve $-1 -1 $-1 forward { int_cur " + kBase700 + " } I I #\n"
      "-1 intcurve-curve $-1 -1 $-1 forward { exactcur " + kBase700 + " F 0 F 1 } I I #\n"
      "-2 intcurve-curve $-1 -1 $-1 reversed { ref 1 } I I #\n"
      "-3 zz-pcurve-thing $-1 -1 { imppc forward { ref 1 } I I surf1 } #\n"
      "-4 intcurve-curve $-1 -1 $-1 forward { offsurfintcur " + kBase700 +
      " I I I I intcurve forward { ref 0 } I I I I 0.25 1 2 } I I #\n";
  std::string text = std::string(kHeader) + records + "End-of-ACIS-data\n";
  ZvSatFile file;
  ASSERT_EQ(sattest::ReadText(text, file), ZV_OK);
  const ZvSatSubtypeData& table = file.GetSubtypes();
  // References add no entries: three refs, four full subtypes, four entries.
  ASSERT_EQ(table.GetCount(), 4u);
  EXPECT_EQ(table.GetSubtype(1)->GetType(), kZvSatTagSubtypeExactcur);
  ASSERT_EQ(table.GetSubtype(2)->GetType(), kZvSatTagSubtypeImpParcur);
  const auto* imppc = static_cast<const ZvSatSubtypeImpParcur*>(table.GetSubtype(2));
  // imppc's curve holds the very table object for entry 1, not a copy of it.
  EXPECT_EQ(imppc->m_intcurve.subtype, table.GetSubtype(1));
  EXPECT_TRUE(imppc->m_surfaceChoice);
  const auto* offsurf = static_cast<const ZvSatSubtypeOffSurfIntcur*>(table.GetSubtype(3));
  ASSERT_NE(offsurf->m_baseCurve, nullptr);
  ASSERT_EQ(offsurf->m_baseCurve->GetType(), kZvSatTagCurveIntcurve);
  // The offset curve's base is an intcurve whose subtype is table entry 0, reached through ref 0.
  EXPECT_EQ(static_cast<const ZvSatCurveIntcurve*>(offsurf->m_baseCurve)->subtype,
            table.GetSubtype(0));

  std::string once;
  ASSERT_EQ(sattest::WriteText(file, once), ZV_OK);
  EXPECT_TRUE(SameTokens(text, once));
  // exactcur must appear in full exactly once, at its first use.
  size_t full = once.find("{ exactcur ");
  ASSERT_NE(full, std::string::npos);
  EXPECT_EQ(once.find("{ exactcur ", full + 1), std::string::npos);
  // Its two later uses, in record 2 and nested in record 3, must be written as "{ ref 1 }".
  size_t refs = 0;
  for (size_t at = once.find("{ ref 1 } "); at != std::string::npos;
       at = once.find("{ ref 1 } ", at + 1))
    ++refs;
  EXPECT_EQ(refs, 2u);

  ZvSatFile again;
  ASSERT_EQ(sattest::ReadText(once, again), ZV_OK);
  EXPECT_EQ(again.GetSubtypes().GetCount(), 4u);
  std::string twice;
  ASSERT_EQ(sattest::WriteText(again, twice), ZV_OK);
  // Reading the written file and writing again gives identical text, so the sharing survives a
  // second pass.
  EXPECT_EQ(twice, once);
}

// A file whose curve subtypes carry hostile counts reads to its end: each bad record is
// reported and kept whole as an unknown record, the good one after them is read in full.
TEST(ZvSatSubtypeIntcur, HostileCountsInAFile) {
  // The expectations below fix this file's shape: five entities and five subtypes. The first four
  // are bad, and the fifth is a good exactcur.
  std::string text =
      sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/sat/records/curves/hostile_counts.sat");
  ASSERT_FALSE(text.empty());
  qkos_ClearTrace();
  ZvSatFile file;
  // Anything printed during the read is captured and discarded.
  testing::internal::CaptureStdout();
  ZvResultCode rc = sattest::ReadText(text, file);
  testing::internal::GetCapturedStdout();
  // Bad records do not fail the file read as a whole. Their failures show only in the trace.
  EXPECT_EQ(rc, ZV_OK);
  EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatBSpline.cpp"));
  EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatLaw.cpp"));
  EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatIntcurveSubtypes.cpp"));
  ASSERT_EQ(file.GetNumberEntities(), 5u);
  const ZvSatSubtypeData& table = file.GetSubtypes();
  ASSERT_EQ(table.GetCount(), 5u);
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_EQ(table.GetSubtype(i)->GetType(), kZvSatTagSubtypeUnknown) << i;
  ASSERT_NE(table.GetSubtype(4), nullptr);
  EXPECT_EQ(table.GetSubtype(4)->GetType(), kZvSatTagSubtypeExactcur);
  std::string once;
  // A file holding unknown subtypes must still write.
  EXPECT_EQ(sattest::WriteText(file, once), ZV_OK);
}

using sattest::CorpusFiles;

// The tokens inside subtype braces, in text order.
std::vector<std::string> SubtypeTokens(const std::string& text) {
  // depth is raised before a token is kept and lowered after. Both braces and everything nested
  // are kept. For example, "a { b { c } } d" yields "{ b { c } }".
  std::vector<std::string> out;
  int depth = 0;
  for (const std::string& t : Tokens(text)) {
    if (t == "{") ++depth;
    if (depth > 0) out.push_back(t);
    if (t == "}") --depth;
  }
  return out;
}

// The fifteen words from Protocol. Only a subtype with one of these words is required to be read
// as a known class.
bool IsCurveSubtypeWord(const std::string& word) {
  static const std::set<std::string> words = {
      "int_cur",   "exactcur", "offsetintcur", "surfintcur", "blndsprngcur", "parcur",
      "bldcur",    "surfcur",  "offintcur",    "projcur",    "lawintcur",    "offsurfintcur",
      "par_cur_abstract_base", "exppc",        "imppc"};
  return words.count(word) == 1;
}

// Every corpus file reads with its curve subtypes typed and writes them back token for token.
TEST(ZvSatSubtypeIntcur, CorpusFilesRoundTrip) {
  std::vector<std::string> files = CorpusFiles();
  // The test is skipped, not failed, when no corpus is present.
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  int typed = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string original = sattest::ReadWholeFile(path);
    ZvSatFile file;
    ASSERT_EQ(sattest::ReadText(original, file), ZV_OK);
    const ZvSatSubtypeData& table = file.GetSubtypes();
    for (uint32_t i = 0; i < table.GetCount(); ++i) {
      const ZvSatSubtype* s = table.GetSubtype(i);
      ASSERT_NE(s, nullptr) << "subtype " << i << " failed to read";
      // An unknown subtype is tolerated only when its word is not a curve word. Subtypes of other
      // families may stay unknown.
      EXPECT_FALSE(s->GetType() == kZvSatTagSubtypeUnknown && IsCurveSubtypeWord(s->GetTypeName()))
          << s->GetTypeName();
      // typed counts every subtype across all files that accepts int_cur's tag. The final check
      // needs at least one, so the corpus did exercise these classes.
      if (s->CanSafelyCastToType(kZvSatTagSubtypeIntcur)) ++typed;
    }
    std::string once;
    ASSERT_EQ(sattest::WriteText(file, once), ZV_OK);
    ZvSatFile again;
    ASSERT_EQ(sattest::ReadText(once, again), ZV_OK);
    EXPECT_EQ(again.GetSubtypes().GetCount(), table.GetCount());
    std::string twice;
    ASSERT_EQ(sattest::WriteText(again, twice), ZV_OK);
    // The second write must equal the first exactly, so output is stable after one round trip.
    EXPECT_TRUE(twice == once) << "second write differs";
    std::vector<std::string> before = SubtypeTokens(original), after = SubtypeTokens(once);
    // Only the tokens inside braces are compared with the original file.
    EXPECT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
      double x = 0, y = 0;
      // Tokens that both parse as numbers are compared by value, so two spellings of one number
      // match. All other tokens must match as text.
      bool same = AsNumber(before[i], x) && AsNumber(after[i], y) ? x == y : before[i] == after[i];
      if (!same) {
        ADD_FAILURE() << "subtype token " << i << ": '" << before[i] << "' vs '" << after[i]
                      << "'";
        // The first mismatch ends this file's comparison, since every later token would likely be
        // shifted.
        break;
      }
    }
  }
  EXPECT_GT(typed, 0);
}

}  // namespace
