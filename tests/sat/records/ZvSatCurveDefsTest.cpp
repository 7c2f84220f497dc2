// Curve definitions and the parameter-space curve definition: reading and writing by version,
// copies, casts and lookups, truncated texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZvSatDefsAttributesTestUtil.h"
#include "ZvSatCurveDefs.h"

namespace {

using defsattr::Input;
using defsattr::Output;
using defsattr::Tokens;

// Reads one nested curve (type word and fields) at a version.
struct CurveRead {
  // The read happens in the constructor body, after the Input member has been built over the text;
  // ReadCurve fills raw, which then passes to curve, so any object it stored is deleted with this
  // struct whatever the code.
  CurveRead(const std::string& text, unsigned version) : in(text, version) {
    code = in.input.ReadCurve(raw);
    curve.reset(raw);
  }
  // Declared before curve, so it is destroyed after it: the curve is released while the input and
  // its subtype table still exist.
  Input in;
  // Stays nullptr unless ReadCurve stores an object; a "null_curve" text reads with ZV_OK and
  // leaves it null.
  ZvSatCurveBase* raw = nullptr;
  std::unique_ptr<ZvSatCurveBase> curve;
  // Kept rather than asserted here, so tests can check failing reads as well as good ones.
  ZvResultCode code = ZV_OK;
};

// Each call writes through a fresh Output, so two calls share nothing, unlike two writes into one
// Output as in the copy test; the text is returned whatever code says.
std::string WriteCurveAt(const ZvSatCurveBase* curve, unsigned version, ZvResultCode& code) {
  Output out(version);
  code = out.output.WriteCurve(curve);
  return out.Text();
}

struct CurveCase {
  const char* text;
  unsigned version;
  // The tag GetType must report for the curve read from text.
  ZvSatTypeTag tag;
};

// Texts as files carry them, each written back token for token at its own version.
const CurveCase kCurveCases[] = {
    {"straight 0 0 0 1 0 0 I I", 106, kZvSatTagCurveStraight},
    {"straight 1 2 3 0 0 1", 105, kZvSatTagCurveStraight},
    {"straight 1.500000000000000 -2 3 0 0.7071067811865476 0.7071067811865476 F -1 F 10", 1600,
     kZvSatTagCurveStraight},
    {"ellipse 0 0 0 0 0 1 2 0 0 0.5000000000000000 F 0 F 6.283185307179586", 700,
     kZvSatTagCurveEllipse},
    {"ellipse 1 1 1 0 1 0 0 0 3 1", 102, kZvSatTagCurveEllipse},
    {"intcurve reversed { zz_test_subtype 1 2 3 } I I", 700, kZvSatTagCurveIntcurve},
    {"intcurve forward { zz_test_subtype 4 }", 105, kZvSatTagCurveIntcurve},
    {"degenerate_curve 1 2 3 I F 1", 400, kZvSatTagCurveDegenerate},
    {"degenerate_curve 0 0 0", 100, kZvSatTagCurveDegenerate},
};

// Each case is read, checked for its tag, written at the same version and compared token by token
// with its source, so a field read but not written, or written but not read, shows as a token
// difference.
TEST(ZvSatCurveDefs, ReadsAndWritesBackEachKindAtItsVersion) {
  for (const CurveCase& c : kCurveCases) {
    SCOPED_TRACE(c.text);
    CurveRead r(c.text, c.version);
    // ASSERT stops the whole test at the first bad case, since the lines after it use the curve.
    ASSERT_EQ(r.code, ZV_OK);
    ASSERT_NE(r.curve, nullptr);
    EXPECT_EQ(r.curve->GetType(), c.tag);
    ZvResultCode code = ZV_OK;
    std::string text = WriteCurveAt(r.curve.get(), c.version, code);
    EXPECT_EQ(code, ZV_OK);
    EXPECT_EQ(Tokens(text), Tokens(c.text));
  }
}

TEST(ZvSatCurveDefs, FieldsLandWhereTheyBelong) {
  CurveRead s("straight 1 2 3 4 5 6 I F 2.5", 700);
  ASSERT_EQ(s.code, ZV_OK);
  const auto* straight = static_cast<const ZvSatCurveStraight*>(s.curve.get());
  EXPECT_EQ(straight->rootPoint.z, 3.0);
  EXPECT_EQ(straight->direction.x, 4.0);
  // The range is the root's: read through the root pointer.
  const ZvSatCurveBase* root = s.curve.get();
  EXPECT_FALSE(root->range.lowBounded);
  EXPECT_TRUE(root->range.highBounded);
  EXPECT_EQ(root->range.high, 2.5);

  // Centre 1 2 3, normal 0 0 1, major axis 4 0 0, radius ratio 0.25, then an unbounded range I I.
  CurveRead e("ellipse 1 2 3 0 0 1 4 0 0 0.25 I I", 700);
  ASSERT_EQ(e.code, ZV_OK);
  const auto* ellipse = static_cast<const ZvSatCurveEllipse*>(e.curve.get());
  EXPECT_EQ(ellipse->centre.y, 2.0);
  EXPECT_EQ(ellipse->normal.z, 1.0);
  EXPECT_EQ(ellipse->majorAxis.x, 4.0);
  EXPECT_EQ(ellipse->radiusRatio, 0.25);

  // The braces hold only the subtype word; the subtype object reports that word as its type name.
  CurveRead i("intcurve reversed { zz_test_subtype } I I", 700);
  ASSERT_EQ(i.code, ZV_OK);
  const auto* intcurve = static_cast<const ZvSatCurveIntcurve*>(i.curve.get());
  EXPECT_TRUE(intcurve->reversed);
  ASSERT_NE(intcurve->subtype, nullptr);
  EXPECT_STREQ(intcurve->subtype->GetTypeName(), "zz_test_subtype");

  // A degenerate curve holds one point, here 7 8 9, followed by its range.
  CurveRead d("degenerate_curve 7 8 9 I I", 700);
  ASSERT_EQ(d.code, ZV_OK);
  EXPECT_EQ(static_cast<const ZvSatCurveDegenerate*>(d.curve.get())->point.x, 7.0);
}

// A curve read at one version and written at another reads back there with the fields of that
// version: ranges appear (unbounded when none was read) from 106 and vanish below it.
TEST(ZvSatCurveDefs, CrossVersionWritesReadBack) {
  // Each text carries a range, bounded or not, as read at 700.
  const char* texts[] = {
      "straight 1 2 3 0 0 1 F 0 F 5",
      "ellipse 0 0 0 0 0 1 2 0 0 0.5 F 1 F 2",
      "degenerate_curve 1 2 3 I F 1",
      "intcurve reversed { zz_test_subtype 9 } F 0 I",
  };
  // Versions on both sides of 106: 105 writes no range, every other one does.
  const unsigned versions[] = {105, 106, 400, 700, 1100, 1501, 1600};
  for (const char* text : texts) {
    CurveRead r(text, 700);
    ASSERT_EQ(r.code, ZV_OK) << text;
    ZvResultCode code = ZV_OK;
    // Token count with no range, the baseline: writings at 106 or above must be longer, at 105 the
    // same length.
    size_t withoutRange = Tokens(WriteCurveAt(r.curve.get(), 105, code)).size();
    for (unsigned to : versions) {
      SCOPED_TRACE(std::string(text) + " to " + std::to_string(to));
      std::string written = WriteCurveAt(r.curve.get(), to, code);
      ASSERT_EQ(code, ZV_OK);
      CurveRead back(written, to);
      ASSERT_EQ(back.code, ZV_OK);
      // The reader must consume every token written, so the fields written at a version are
      // exactly those read at it.
      EXPECT_TRUE(back.in.input.AtEndOfInput()) << written;
      // Writing the read-back curve at the same version reproduces the text token for token.
      EXPECT_EQ(Tokens(WriteCurveAt(back.curve.get(), to, code)), Tokens(written));
      size_t n = Tokens(written).size();
      if (to >= 106)
        EXPECT_GT(n, withoutRange);
      else
        EXPECT_EQ(n, withoutRange);
      // And from that version up again to the newest one.
      std::string up = WriteCurveAt(back.curve.get(), 1600, code);
      // The text written at 1600 must itself be readable at 1600.
      CurveRead upBack(up, 1600);
      EXPECT_EQ(upBack.code, ZV_OK) << up;
      if (to >= 106) {
        EXPECT_EQ(Tokens(up), Tokens(WriteCurveAt(r.curve.get(), 1600, code)));
      }
    }
  }
}

TEST(ZvSatCurveDefs, RangeReadBelow106IsWrittenUnboundedLater) {
  // A 105 text has no range; written at 106 it gains I I, both ends unbounded.
  CurveRead r("straight 1 2 3 0 0 1", 105);
  ASSERT_EQ(r.code, ZV_OK);
  ZvResultCode code = ZV_OK;
  EXPECT_EQ(Tokens(WriteCurveAt(r.curve.get(), 106, code)),
            Tokens("straight 1 2 3 0 0 1 I I"));
}

TEST(ZvSatCurveDefs, NullCurveReadsAsNoObjectAndWritesItsWord) {
  CurveRead r("null_curve", 700);
  EXPECT_EQ(r.code, ZV_OK);
  EXPECT_EQ(r.curve, nullptr);
  ZvResultCode code = ZV_OK;
  // Compared as a whole string, not by tokens: the word and one trailing space.
  EXPECT_EQ(WriteCurveAt(nullptr, 700, code), "null_curve ");
  EXPECT_EQ(code, ZV_OK);
}

TEST(ZvSatCurveDefs, CopiesAreIndependentAndShareTheSubtype) {
  for (const CurveCase& c : kCurveCases) {
    SCOPED_TRACE(c.text);
    // Held on the heap so its curve can be dropped first while the input, and with it the subtype
    // table, lives on until the delete at the end of the pass.
    auto* r = new CurveRead(c.text, c.version);
    ASSERT_EQ(r->code, ZV_OK);
    ZvResultCode code = ZV_OK;
    std::string original = WriteCurveAt(r->curve.get(), c.version, code);
    ZvSatCurveBase* copy = nullptr;
    // MakeCopy hands back a new object through the reference; owned deletes it at the end of each
    // loop pass.
    ASSERT_EQ(r->curve->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvSatCurveBase> owned(copy);
    EXPECT_EQ(copy->GetType(), c.tag);
    r->curve.reset();  // the source goes; the subtype table stays with the input
    std::string copied = WriteCurveAt(copy, c.version, code);
    EXPECT_EQ(code, ZV_OK);
    // The copy's writing equals the source's exactly, even with the source gone.
    EXPECT_EQ(copied, original);
    if (c.tag == kZvSatTagCurveIntcurve) {
      // Both copies point to the one subtype: the second writing is a reference.
      CurveRead again(c.text, c.version);
      ZvSatCurveBase* second = nullptr;
      ASSERT_EQ(again.curve->MakeCopy(second), ZV_OK);
      std::unique_ptr<ZvSatCurveBase> ownedSecond(second);
      EXPECT_EQ(static_cast<ZvSatCurveIntcurve*>(second)->subtype,
                static_cast<ZvSatCurveIntcurve*>(again.curve.get())->subtype);
      // One Output for both writes: the first writes the subtype in full, the second, sharing the
      // pointer, writes a reference to it.
      Output out(c.version);
      ASSERT_EQ(out.output.WriteCurve(again.curve.get()), ZV_OK);
      ASSERT_EQ(out.output.WriteCurve(second), ZV_OK);
      EXPECT_NE(out.Text().find("{ ref 0 }"), std::string::npos) << out.Text();
    }
    delete r;
  }
}

// Create yields a new ellipse with default fields, none taken from e; CopyTo then brings over each
// field set on e, the base's range included.
TEST(ZvSatCurveDefs, CreateGivesDefaultsAndCopyToCopiesEveryField) {
  ZvSatCurveEllipse e;
  e.centre = {1, 2, 3};
  e.radiusRatio = 0.5;
  e.range.lowBounded = true;
  ZvSatCurveBase* fresh = nullptr;
  ASSERT_EQ(e.Create(fresh), ZV_OK);
  std::unique_ptr<ZvSatCurveBase> owned(fresh);
  auto* created = static_cast<ZvSatCurveEllipse*>(fresh);
  EXPECT_EQ(created->centre.x, 0.0);
  EXPECT_FALSE(created->range.lowBounded);
  EXPECT_FALSE(created->range.highBounded);
  ASSERT_EQ(e.CopyTo(created), ZV_OK);
  EXPECT_EQ(created->centre.z, 3.0);
  EXPECT_EQ(created->radiusRatio, 0.5);
  EXPECT_TRUE(created->range.lowBounded);
}

TEST(ZvSatCurveDefs, TypesCastsAndLookups) {
  struct Row {
    std::unique_ptr<ZvSatCurveBase> curve;
    ZvSatTypeTag tag;
    const char* word;
  };
  Row rows[] = {
      {std::make_unique<ZvSatCurveStraight>(), kZvSatTagCurveStraight, "straight"},
      {std::make_unique<ZvSatCurveEllipse>(), kZvSatTagCurveEllipse, "ellipse"},
      {std::make_unique<ZvSatCurveIntcurve>(), kZvSatTagCurveIntcurve, "intcurve"},
      {std::make_unique<ZvSatCurveDegenerate>(), kZvSatTagCurveDegenerate, "degenerate_curve"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.curve->GetType(), row.tag);
    EXPECT_STREQ(row.curve->GetTypeName(), row.word);
    // Every tag of the enumeration is tried: a curve casts only to its own tag and to the curve
    // base tag, so a straight is neither an ellipse nor any record tag.
    for (int tag = 0; tag < kZvSatTypeTagCount; ++tag) {
      bool expected = tag == row.tag || tag == kZvSatTagCurveBase;
      EXPECT_EQ(row.curve->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), expected) << tag;
    }
  }
  // The pcurve definition stands apart from the curve definitions: it casts to its own tag and not
  // to the unknown-entity tag.
  ZvSatPcurveBase pcurve;
  EXPECT_EQ(pcurve.GetType(), kZvSatTagPcurveBase);
  EXPECT_STREQ(pcurve.GetTypeName(), "lower-pcurve");
  EXPECT_TRUE(pcurve.CanSafelyCastToType(kZvSatTagPcurveBase));
  EXPECT_FALSE(pcurve.CanSafelyCastToType(kZvSatTagEntityUnknown));

  // Definitions are never records of the table.
  ZvSatFile file;
  // A one-record file at 700 whose only record, index 0, has an unrecognized word.
  ASSERT_EQ(defsattr::ReadFileText("700 0 1 0\n4 test 4 test 5 today\n1 1e-06 1e-10\n"
                                   "-0 zz_record $-1 -1 #\nEnd-of-ACIS-data\n",
                                   file),
            ZV_OK);
  // The typed definition lookups return null for that record, and for index -1.
  EXPECT_EQ(ZvSatCurveStraight::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatCurveIntcurve::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatPcurveBase::Get(file, -1), nullptr);
}

// The pcurve definition: sense, subtype, and from 105 two reals.
TEST(ZvSatCurveDefs, PcurveDefinitionByVersion) {
  {
    // At 105 the definition holds a sense, a subtype in braces and the two reals 0.5 and -2.
    Input in("reversed { zz_test_pc 1 } 0.5000000000000000 -2", 105);
    ZvSatPcurveBase def;
    ASSERT_EQ(def.Read(in.input), ZV_OK);
    EXPECT_TRUE(def.reversed);
    ASSERT_NE(def.subtype, nullptr);
    EXPECT_EQ(def.firstReal, 0.5);
    EXPECT_EQ(def.secondReal, -2.0);
    Output out(105);
    ASSERT_EQ(def.Write(out.output), ZV_OK);
    EXPECT_EQ(Tokens(out.Text()), Tokens("reversed { zz_test_pc 1 } 0.5000000000000000 -2"));
    // Written below 105: sense and subtype only; read back there.
    Output old(104);
    ASSERT_EQ(def.Write(old.output), ZV_OK);
    EXPECT_EQ(Tokens(old.Text()), Tokens("reversed { zz_test_pc 1 }"));
  }
  {
    // A 104 text stops after the subtype.
    Input in("forward { zz_test_pc }", 104);
    ZvSatPcurveBase def;
    ASSERT_EQ(def.Read(in.input), ZV_OK);
    EXPECT_FALSE(def.reversed);
    EXPECT_EQ(def.firstReal, 0.0);  // a new definition carries 0 in both reals
    EXPECT_EQ(def.secondReal, 0.0);
    // Written at 700, the reals come out as the 0 0 they were left at.
    Output out(700);
    ASSERT_EQ(def.Write(out.output), ZV_OK);
    EXPECT_EQ(Tokens(out.Text()), Tokens("forward { zz_test_pc } 0 0"));
  }
  {
    // A definition without subtype cannot be written (no half-written text).
    ZvSatPcurveBase def;
    Output out(700);
    EXPECT_EQ(def.Write(out.output), ZV_ASSERT_FAILURE);
  }
}

// Every text cut between two tokens fails with a code and a trace entry, never more.
TEST(ZvSatCurveDefs, TruncatedTextsFailWithACode) {
  // Each proper prefix ending at a token boundary: for "degenerate_curve 0 0 0" these are "",
  // "degenerate_curve ", "degenerate_curve 0 " and "degenerate_curve 0 0 ".
  for (const CurveCase& c : kCurveCases) {
    for (const std::string& prefix : defsattr::TokenPrefixes(c.text)) {
      if (prefix.empty()) continue;  // no word at all: not a definition
      SCOPED_TRACE("'" + prefix + "'");
      // The trace is cleared before each read so the check below sees only entries from this one.
      qkos_ClearTrace();
      CurveRead r(prefix, c.version);
      EXPECT_NE(r.code, ZV_OK);
      EXPECT_FALSE(qkos_GetTrace().empty());
    }
  }
  // Wrong tokens: a word where a number stands, a bad sense word, an unknown curve word.
  const char* bad[] = {"straight 0 0 x 1 0 0 I I", "intcurve sideways { zz } I I",
                       "ellipse 0 0 0 0 0 1 1 0 0 0.5 Q I", "circle 0 0 0"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    qkos_ClearTrace();
    CurveRead r(text, 700);
    // These must fail with ZV_FAIL itself, not just any code other than ZV_OK.
    EXPECT_EQ(r.code, ZV_FAIL);
  }
}

}  // namespace
