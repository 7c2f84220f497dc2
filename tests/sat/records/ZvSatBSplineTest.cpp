// B-spline curve and surface blocks, discontinuity lists and the summary surface record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ZvSatBSplineTestUtil.h"
#include "ZvSatBSpline.h"
#include "ZvStdAutoPtr.h"

using namespace bsplinetest;

namespace {

// Owns the block produced by one curve read and deletes it on scope exit, so a failing ASSERT that
// returns early does not leak it. The none string keeps the form of a block that was read as
// absent, so WriteCurve can hand it back and reproduce text such as "none F".
struct CurveRead {
  ZvResultCode rc = ZV_OK;
  ZvSatBSplineCurve* block = nullptr;
  ZvStdString none;
  ~CurveRead() { delete block; }
};

// The appended " #" gives the reader a terminator. Truncated hostile inputs then meet "#" where a
// number is expected, instead of the end of the text, and the empty case becomes just " #".
void ReadCurve(const std::string& text, unsigned version, unsigned dimension, CurveRead& r) {
  TextInput in(text + " #", version);
  r.rc = ZvSatBSplineCurve::ReadKeepingNone(in.input, dimension, r.block, r.none);
}

// rc is optional. The text is returned even when the write fails, so callers can check that a
// refused block produced no output at all.
std::string WriteCurve(const ZvSatBSplineCurve* block, const ZvStdString& none, unsigned version,
                       ZvResultCode* rc = nullptr) {
  TextOutput out(version);
  ZvResultCode code = ZvSatBSplineCurve::WriteKeepingNone(out.output, 3, block, none);
  if (rc) *rc = code;
  return out.Text();
}

// Blocks that read and write back token for token, at the versions where their form changes.
TEST(ZvSatBSplineCurve, BlocksRoundTrip) {
  // present says whether the read yields a block or null. points is the expected control point
  // count, left at 0 for absent and summary blocks.
  struct Case {
    const char* text;
    unsigned version;
    unsigned dimension;
    bool present;
    uint64_t points;
  };
  // The point counts here follow the sum of multiplicities minus the degree plus one. For example,
  // "nubs 3 open 2 0 3 1 3" sums to 6, and 6 - 3 + 1 gives 4 points of 3 values. "nurbs 3 open 3 0
  // 3 0.5 1 1 3" sums to 7, giving 5 points of 2 + 1 values each.
  const Case cases[] = {
      {"nullbs", 700, 3, false, 0},
      {"none F", 1900, 2, false, 0},
      {"nubs 3 open 2 0 3 1 3 0 0 0 1 1 1 2 2 2 3 3 3", 700, 3, true, 4},
      {"nurbs 1 closed 2 0 1 1 1 0 0 1 1 1 1", 400, 2, true, 2},
      {"nubs 1 periodic 2 0 1 4 1 5 6 7 8", 150, 2, true, 2},
      {"nurbs 3 open 3 0 3 0.5 1 1 3 1 2 1 3 4 1 5 6 1 7 8 1 9 10 1", 700, 2, true, 5},
      {"summary T 3 0 0.5 1", 700, 3, true, 0},
      {"summary F 3 3 0 0.5 1", 1600, 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CurveRead r;
    ReadCurve(c.text, c.version, c.dimension, r);
    ASSERT_EQ(r.rc, ZV_OK);
    ASSERT_EQ(r.block != nullptr, c.present);
    // Summary blocks carry knots without control points, so they skip the count check.
    if (r.block && !r.block->m_summary) {
      uint64_t points = 0;
      ASSERT_EQ(r.block->GetControlPointCount(points), ZV_OK);
      EXPECT_EQ(points, c.points);
      // Values per point is the dimension, plus one weight when rational. So 4 points at dimension
      // 3 need 12 values.
      EXPECT_EQ(r.block->m_controlValues.size(), points * r.block->GetValuesPerPoint());
    }
    // SameTokens ignores spacing and line breaks, so this checks content only; layout is covered
    // in LineLayout. The version is passed so the writer emits the same version-specific form that
    // was read.
    EXPECT_TRUE(SameTokens(c.text, WriteCurve(r.block, r.none, c.version)));
  }
}

TEST(ZvSatBSplineCurve, FieldsOfABlock) {
  CurveRead r;
  // The run of extra spaces between knots and control values shows the reader does not depend on
  // the layout the writer produces.
  ReadCurve("nurbs 3 periodic 3 0 3 0.5 1 1 3 " + std::string(15, ' ') +
                "1 2 1 3 4 1 5 6 1 7 8 1 9 10 1",
            700, 2, r);
  ASSERT_EQ(r.rc, ZV_OK);
  ASSERT_NE(r.block, nullptr);
  EXPECT_TRUE(r.block->m_rational);
  EXPECT_EQ(r.block->m_dimension, 2u);
  EXPECT_EQ(r.block->m_degree, 3u);
  EXPECT_TRUE(r.block->m_closed);
  // "periodic" sets both flags, while "closed" below sets only m_closed.
  EXPECT_TRUE(r.block->m_periodic);
  ASSERT_EQ(r.block->m_knots.IsOkay(), ZV_OK);
  ASSERT_EQ(r.block->m_knots.size(), 3u);
  EXPECT_EQ(r.block->m_knots[1].first, 0.5);
  EXPECT_EQ(r.block->m_knots[1].second, 1u);
  EXPECT_EQ(r.block->m_controlValues.size(), 15u);

  // "closed" alone is not periodic.
  CurveRead closed;
  // Multiplicities sum to 2, so degree 1 gives 2 points; that is 4 values at dimension 2, not
  // rational.
  ReadCurve("nubs 1 closed 2 0 1 1 1 0 0 1 1", 700, 2, closed);
  ASSERT_EQ(closed.rc, ZV_OK);
  EXPECT_TRUE(closed.block->m_closed);
  EXPECT_FALSE(closed.block->m_periodic);
}

TEST(ZvSatBSplineCurve, SummaryForms) {
  for (unsigned version : {700u, 1600u}) {
    SCOPED_TRACE(version);
    // From 1600 a degree precedes the knot count, which is why only that version checks m_degree.
    std::string text = version >= 1600 ? "3 3 0 0.5 1" : "3 0 0.5 1";
    TextInput in(text + " #", version);
    ZvSatBSplineCurve* block = nullptr;
    ASSERT_EQ(ZvSatBSplineCurve::ReadSummary(in.input, 3, block), ZV_OK);
    // Takes ownership so the block is freed on every exit path, including ASSERT failures.
    ZvStdAutoPtr<ZvSatBSplineCurve> hold(block);
    ASSERT_EQ(block->m_knots.IsOkay(), ZV_OK);
    ASSERT_EQ(block->m_knots.size(), 3u);
    // Summary knots are given as bare values, and each is read with multiplicity 1.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(block->m_knots[i].second, 1u);
    EXPECT_EQ(block->m_knots[1].first, 0.5);
    if (version >= 1600) {
      EXPECT_EQ(block->m_degree, 3u);
    }
    TextOutput out(version);
    ASSERT_EQ(ZvSatBSplineCurve::WriteSummary(out.output, 3, block), ZV_OK);
    EXPECT_TRUE(SameTokens(text, out.Text()));
  }
}

// Knot lines break after every fifth knot; each control point stands on its own line.
TEST(ZvSatBSplineCurve, LineLayout) {
  CurveRead cubic;
  ReadCurve("nubs 3 open 2 0 3 1 3 0 0 0 1 1 1 2 2 2 3 3 3", 700, 3, cubic);
  ASSERT_EQ(cubic.rc, ZV_OK);
  // The header ends its own line, all knot pairs fit on one line, then each 3-value control point
  // takes a line.
  EXPECT_EQ(WriteCurve(cubic.block, cubic.none, 700),
            "nubs 3 open 2 \n0 3 1 3 \n0 0 0 \n1 1 1 \n2 2 2 \n3 3 3 \n");

  CurveRead five;
  ReadCurve("nubs 1 open 5 0 1 1 1 2 1 3 1 4 1 0 0 1 1 2 2 3 3 4 4", 700, 2, five);
  ASSERT_EQ(five.rc, ZV_OK);
  std::string text = WriteCurve(five.block, five.none, 700);
  // Five knot pairs fill a line, and the line break after the fifth knot is followed by the end of
  // the knot section. This leaves an empty line before the first point.
  EXPECT_NE(text.find("nubs 1 open 5 \n0 1 1 1 2 1 3 1 4 1 \n\n0 0 \n"), std::string::npos)
      << text;

  CurveRead six;
  ReadCurve("nubs 1 open 6 0 1 1 1 2 1 3 1 4 1 5 1 0 0 1 1 2 2 3 3 4 4 5 5", 700, 2, six);
  ASSERT_EQ(six.rc, ZV_OK);
  text = WriteCurve(six.block, six.none, 700);
  // With six knots the break after the fifth leaves "5 1" on a line of its own, and no empty line
  // follows.
  EXPECT_NE(text.find("\n0 1 1 1 2 1 3 1 4 1 \n5 1 \n0 0 \n"), std::string::npos) << text;
}

// Counts from a hostile file: a result code and a trace entry, never a process exit.
TEST(ZvSatBSplineCurve, HostileBlocksFail) {
  struct Case {
    const char* name;
    const char* text;
  };
  // Each case must fail through the reader's own checks. For example, three multiplicities of
  // 2147483647 overflow a 32-bit sum, and degree 9 against a sum of 2 gives a negative point
  // count.
  const Case cases[] = {
      {"knot count 2^31", "nubs 1 open 2147483648 0 1 1 1"},
      {"negative knot count", "nubs 1 open -1 0 1 1 1"},
      {"huge knot count, truncated", "nubs 1 open 2147483647 0 2 1 2"},
      {"knot count beyond what a block holds", "nubs 1 open 300000000 0 2"},
      {"degree above the multiplicities", "nubs 9 open 2 0 1 1 1 0 0"},
      {"degree 2^32 - 1", "nubs 4294967295 open 2 0 1 1 1 0 0"},
      {"multiplicities that sum beyond 32 bits",
       "nubs 1 open 3 0 2147483647 1 2147483647 2 2147483647 0 0"},
      {"negative multiplicity", "nubs 1 open 2 0 -2 1 2 0 0 1 1"},
      {"truncated control points", "nubs 1 open 2 0 2 1 2 0 0 1"},
      {"truncated knots", "nurbs 2 open 3 0 3 1"},
      {"unknown type word", "bspline 1 open 2 0 2 1 2 0 0 1 1"},
      {"unknown closure word", "nubs 1 ajar 2 0 2 1 2 0 0 1 1"},
      {"negative degree", "nubs -1 open 2 0 2 1 2 0 0 1 1"},
      {"summary with a bad logical", "summary X 3 0 0.5 1"},
      {"summary with a negative count", "summary T -3 0 0.5 1"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before each case so TraceHasFrom sees only entries from this read, not from earlier
    // cases.
    qkos_ClearTrace();
    CurveRead r;
    ReadCurve(c.text, 700, 2, r);
    EXPECT_EQ(r.rc, ZV_FAIL);
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatBSpline.cpp"));
  }
}

// A block whose control values do not match its knots is refused before anything is written.
TEST(ZvSatBSplineCurve, InconsistentBlocksAreNotWritten) {
  // Built by hand: 2 knots of multiplicity 1 at degree 1 need 2 points, that is 6 values, but only
  // 5 are given. IsOkay still passes, so the check against the knots happens in the writer.
  ZvSatBSplineCurve block;
  block.m_dimension = 3;
  block.m_degree = 1;
  block.m_knots.push_back(ZvSatKnot(0.0, 1u));
  block.m_knots.push_back(ZvSatKnot(1.0, 1u));
  for (double v : {0.0, 0.0, 0.0, 1.0, 1.0})  // one value short of two points
    block.m_controlValues.push_back(v);
  ASSERT_EQ(block.IsOkay(), ZV_OK);
  // Variants change the same block in turn. Variant 1 has 6 values but degree 7, giving a point
  // count of 2 - 7 + 1. Variant 2 restores degree 1 and adds a seventh value.
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    if (variant == 1) block.m_controlValues.push_back(1.0), block.m_degree = 7;  // degree
    if (variant == 2) block.m_degree = 1, block.m_controlValues.push_back(2.0);  // one too many
    ASSERT_EQ(block.IsOkay(), ZV_OK);
    qkos_ClearTrace();
    ZvResultCode rc = ZV_OK;
    ZvStdString none;
    std::string text = WriteCurve(&block, none, 700, &rc);
    EXPECT_EQ(rc, ZV_ASSERT_FAILURE);
    // The whole block is checked before output starts, so a refused block leaves no partial text.
    EXPECT_EQ(text, "");
    EXPECT_TRUE(TraceHasFrom(ZV_ASSERT_FAILURE, "ZvSatBSpline.cpp"));
  }
}

TEST(ZvSatBSplineCurve, CopiesAreIndependent) {
  CurveRead r;
  ReadCurve("nurbs 1 closed 2 0 1 1 1 0 0 1 1 1 1", 700, 2, r);
  ASSERT_EQ(r.rc, ZV_OK);
  std::string before = WriteCurve(r.block, r.none, 700);
  ZvSatBSplineCurve* copy = nullptr;
  // The original is deleted before the copy is written, so a copy that shared storage with it
  // would not reproduce the earlier text. Nulling r.block keeps CurveRead from deleting it again.
  ASSERT_EQ(r.block->MakeCopy(copy), ZV_OK);
  delete r.block;
  r.block = nullptr;
  ZvStdString none;
  EXPECT_EQ(WriteCurve(copy, none, 700), before);
  delete copy;
}

// ---- surfaces ----------------------------------------------------------------------------------

struct SurfaceRead {
  ZvResultCode rc = ZV_OK;
  ZvSatBSplineSurface* block = nullptr;
  ~SurfaceRead() { delete block; }
};

void ReadSurface(const std::string& text, unsigned version, SurfaceRead& r) {
  TextInput in(text + " #", version);
  r.rc = ZvSatBSplineSurface::Read(in.input, r.block);
}

std::string WriteSurface(const ZvSatBSplineSurface* block, unsigned version,
                         ZvResultCode* rc = nullptr) {
  TextOutput out(version);
  ZvResultCode code = ZvSatBSplineSurface::Write(out.output, block);
  if (rc) *rc = code;
  return out.Text();
}

TEST(ZvSatBSplineSurface, BlocksRoundTrip) {
  struct Case {
    const char* text;
    // When set, written is the expected output where the writer normalises what was read.
    const char* written;  // null: as read
    unsigned version;
  };
  const Case cases[] = {
      {"nullbs", nullptr, 700},
      {"nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0", nullptr, 700},
      {"nubs 1 1 closed periodic low high 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0", nullptr,
       150},
      // The rational direction is always written as "both".
      {"nurbs 1 1 u open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1",
       "nurbs 1 1 both open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1",
       700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SurfaceRead r;
    ReadSurface(c.text, c.version, r);
    ASSERT_EQ(r.rc, ZV_OK);
    EXPECT_TRUE(SameTokens(c.written ? c.written : c.text, WriteSurface(r.block, c.version)));
  }
}

TEST(ZvSatBSplineSurface, FieldsAndLayout) {
  SurfaceRead r;
  // u knots "0 1 1 1" sum to 2, so degree 1 gives 2 points. v knots "0 2 1 2" sum to 4, so degree
  // 2 gives 3 points. 6 points at 3 coordinates plus a weight give the 24 values checked below.
  ReadSurface("nurbs 1 2 both closed periodic low none 2 2 0 1 1 1 0 2 1 2 " +
                  std::string("0 0 0 1 1 0 0 1 0 1 0 1 1 1 0 1 2 2 2 1 3 3 3 1"),
              700, r);
  ASSERT_EQ(r.rc, ZV_OK);
  ASSERT_NE(r.block, nullptr);
  EXPECT_TRUE(r.block->m_rational);
  EXPECT_EQ(r.block->m_degreeU, 1u);
  EXPECT_EQ(r.block->m_degreeV, 2u);
  EXPECT_TRUE(r.block->m_closedU && !r.block->m_periodicU);
  EXPECT_TRUE(r.block->m_closedV && r.block->m_periodicV);
  EXPECT_EQ(sattest::Str(r.block->m_singularityU), "low");
  EXPECT_EQ(sattest::Str(r.block->m_singularityV), "none");
  uint64_t u = 0, v = 0, total = 0;
  ASSERT_EQ(r.block->GetControlPointCounts(u, v, total), ZV_OK);
  EXPECT_EQ(u, 2u);
  EXPECT_EQ(v, 3u);
  EXPECT_EQ(r.block->m_controlValues.size(), 24u);
  // Each direction's knots take their own line, then each control point takes a line.
  EXPECT_EQ(WriteSurface(r.block, 700),
            "nurbs 1 2 both closed periodic low none 2 2 \n0 1 1 1 \n0 2 1 2 \n"
            "0 0 0 1 \n1 0 0 1 \n0 1 0 1 \n1 1 0 1 \n2 2 2 1 \n3 3 3 1 \n");
}

TEST(ZvSatBSplineSurface, HostileBlocksFail) {
  struct Case {
    const char* name;
    const char* text;
  };
  // In the second case, degree 0 with one knot of multiplicity 2147483647 gives 2^31 points per
  // direction. Their product does not fit in 32 bits, and the read must fail rather than allocate.
  const Case cases[] = {
      {"n x m overflow", "nubs 1 1 open open none none 2 2 0 65536 1 65536 0 65536 1 65536 0 0 0"},
      {"product beyond 32 bits",
       "nubs 0 0 open open none none 1 1 0 2147483647 0 2147483647 0 0 0"},
      {"knot count 2^31", "nubs 1 1 open open none none 2147483648 2 0 2 1 2"},
      {"negative knot count", "nubs 1 1 open open none none 2 -2 0 2 1 2"},
      {"degree above the multiplicities", "nubs 5 1 open open none none 2 2 0 2 1 2 0 2 1 2"},
      {"truncated control points", "nubs 1 1 open open none none 2 2 0 2 1 2 0 2 1 2 0 0 0 1"},
      {"unknown closure word", "nubs 1 1 open shut none none 2 2 0 2 1 2 0 2 1 2"},
      {"unknown type word", "nurb 1 1 open open none none 2 2 0 2 1 2 0 2 1 2"},
      {"truncated header", "nurbs 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearTrace();
    SurfaceRead r;
    ReadSurface(c.text, 700, r);
    EXPECT_EQ(r.rc, ZV_FAIL);
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatBSpline.cpp"));
  }
}

TEST(ZvSatBSplineSurface, InconsistentBlocksAreNotWrittenAndCopiesAreIndependent) {
  SurfaceRead r;
  ReadSurface("nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0", 700,
              r);
  ASSERT_EQ(r.rc, ZV_OK);
  std::string before = WriteSurface(r.block, 700);
  ZvSatBSplineSurface* copy = nullptr;
  ASSERT_EQ(r.block->MakeCopy(copy), ZV_OK);
  // Owns the copy for the rest of the test; r.block is deleted by hand first to show the copy does
  // not depend on it.
  ZvStdAutoPtr<ZvSatBSplineSurface> hold(copy);
  delete r.block;
  r.block = nullptr;
  EXPECT_EQ(WriteSurface(copy, 700), before);

  // Leaves the values one short of the knots, so the writer must refuse and emit nothing.
  copy->m_controlValues.pop_back();
  qkos_ClearTrace();
  ZvResultCode rc = ZV_OK;
  EXPECT_EQ(WriteSurface(copy, 700, &rc), "");
  EXPECT_EQ(rc, ZV_ASSERT_FAILURE);
}

// ---- discontinuities and summary surfaces ------------------------------------------------------

TEST(ZvSatDiscontinuityInfo, ListsRoundTrip) {
  // Three lists are read in order, each as a count followed by that many values: none, two, none.
  TextInput in("0 2 0.25 0.75 0 #", 700);
  ZvSatDiscontinuityInfo info;
  ASSERT_EQ(info.Read(in.input), ZV_OK);
  ASSERT_EQ(info.IsOkay(), ZV_OK);
  EXPECT_EQ(info.m_order1.size(), 0u);
  ASSERT_EQ(info.m_order2.size(), 2u);
  EXPECT_EQ(info.m_order2[1], 0.75);
  EXPECT_EQ(info.m_order3.size(), 0u);
  TextOutput out(700);
  ASSERT_EQ(info.Write(out.output), ZV_OK);
  std::string text = out.Text();
  EXPECT_TRUE(SameTokens("0 2 0.25 0.75 0", text));
  // The writer puts each list on a line of its own, hence three line breaks.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);

  // These inputs fail by a negative count, a count larger than the values given, a lone count with
  // no values, and a missing third list. They carry no " #" terminator.
  for (const char* hostile : {"0 -1 0", "0 2147483647 1 2", "1", "0 0"}) {
    SCOPED_TRACE(hostile);
    TextInput bad(hostile, 700);
    ZvSatDiscontinuityInfo other;
    EXPECT_EQ(other.Read(bad.input), ZV_FAIL);
  }
}

TEST(ZvSatSummaryBSplineSurface, RecordProtocol) {
  // Reads a u count of 2 with values 0 and 1, then a v count of 0 with no values.
  TextInput in("2 0 1 0 #", 700);
  ZvSatSummaryBSplineSurface record;
  ASSERT_EQ(record.Read(in.input), ZV_OK);
  EXPECT_EQ(record.m_uCount, 2);
  EXPECT_EQ(record.m_vCount, 0);
  TextOutput out(700);
  ASSERT_EQ(record.Write(out.output), ZV_OK);
  EXPECT_EQ(out.Text(), "2 0 1 0 ");

  EXPECT_EQ(record.GetType(), kZvSatTagSummaryBSplineSurface);
  EXPECT_STREQ(record.GetTypeName(), "summary_bspline_surface");
  EXPECT_TRUE(record.CanSafelyCastToType(kZvSatTagSummaryBSplineSurface));
  EXPECT_FALSE(record.CanSafelyCastToType(kZvSatTagSubtypeUnknown));
  EXPECT_FALSE(record.CanSafelyCastToType(kZvSatTagEntityUnknown));
  ZvSatFile file;
  // An empty file has no record at index 0, so Get returns null.
  EXPECT_EQ(ZvSatSummaryBSplineSurface::Get(file, 0), nullptr);

  ZvSatSummaryBSplineSurface* copy = nullptr;
  ASSERT_EQ(record.MakeCopy(copy), ZV_OK);
  ZvSatSummaryBSplineSurface* fresh = nullptr;
  // Create on the copy yields a new empty record, not another copy.
  ASSERT_EQ(copy->Create(fresh), ZV_OK);
  EXPECT_EQ(fresh->m_uValues.size(), 0u);
  delete fresh;
  TextOutput copied(700);
  ASSERT_EQ(copy->Write(copied.output), ZV_OK);
  EXPECT_EQ(copied.Text(), "2 0 1 0 ");

  // A count that is not the length of its list is refused before anything is written.
  copy->m_uCount = 5;
  TextOutput refused(700);
  EXPECT_EQ(copy->Write(refused.output), ZV_ASSERT_FAILURE);
  EXPECT_EQ(refused.Text(), "");
  delete copy;

  // "2 0 1 -5" fails on a negative v count, and "3 1 2" promises three u values but holds two.
  for (const char* hostile : {"-1 0", "2147483647 1 2", "2 0 1 -5", "3 1 2"}) {
    SCOPED_TRACE(hostile);
    TextInput bad(hostile, 700);
    ZvSatSummaryBSplineSurface other;
    EXPECT_EQ(other.Read(bad.input), ZV_FAIL);
  }
}

}  // namespace
