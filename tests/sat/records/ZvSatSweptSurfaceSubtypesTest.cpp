// Counted lists of the net, skin, vertex-blend and law surfaces: hostile counts end in a result
// code and a trace entry, never in a process exit; copies keep every list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZvSatSurfaceSubtypesTestUtil.h"
#include "ZvSatSurfaceSubtypes.h"

using namespace sattest;
using namespace surftest;

namespace {

// Each count sits where a list length is read. It is either -1, or a value near or past the
// largest 32-bit int, followed by only a token or a few. The read must return ZV_FAIL, leave the
// subtype null and leave a ZV_FAIL entry in the trace. "2147483648" is one past 2147483647, so it
// cannot be held as an int at all.
TEST(ZvSatSurfaceSubtypeLists, HostileCountsFailWithoutSizingAnything) {
  struct Case {
    const char* name;
    unsigned version;
    std::string text;
  };
  // A complete curve text, so "net second count -1" gets through the first family (one pair of
  // parameter 0 and this curve) and stops only at the second family's count.
  const std::string c = CurveText();
  const Case cases[] = {
      {"net count -1", 700, "{ netsur -1 }"},
      {"net second count -1", 700, "{ netsur 1 0 " + c + " -1 }"},
      {"net count 2^31-1", 700, "{ netsur 2147483647 0 null_curve }"},
      {"net count beyond int", 700, "{ netsur 2147483648 }"},
      {"skin count -1", 700, "{ skinsur TRUE ISO SKIN -1 }"},
      {"skin count 2^31-1", 700, "{ skinsur TRUE ISO SKIN 2147483647 1 2 3 }"},
      {"skin extra count -1", 700, "{ skinsur TRUE ISO SKIN 0 -1 }"},
      {"skin extra count 2^31-1", 700, "{ skinsur TRUE ISO SKIN 0 2147483647 null_curve }"},
      {"vertex blend count -1", 700, "{ vertexblendsur -1 5 6 }"},
      {"vertex blend count 2^31-1", 700, "{ vertexblendsur 2147483647 deg }"},
      {"law count -1", 700, "{ lawsur @8 null_law -1 }"},
      {"law count 2^31-1", 700, "{ lawsur @8 null_law 2147483647 @8 null_law }"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Cleared for each case, so TraceHas sees only entries left by this case's read.
    qkos_ClearTrace();
    SubtypeReader reader;
    EXPECT_EQ(reader.Read(k.text, k.version), ZV_FAIL);
    EXPECT_EQ(reader.subtype, nullptr);
    EXPECT_TRUE(TraceHas(ZV_FAIL));
  }
}

// n times m crossing pairs beyond a 32-bit count are refused after the two families.
TEST(ZvSatSurfaceSubtypeLists, NetCrossingProductBeyondAnIntFails) {
  // 46341 × 46341 = 2147488281, just over 2147483647, while each family alone holds only 46341
  // pairs. Both families therefore read, and only the crossing count n × n is out of range.
  const int n = 46341;  // n * n > 2^31 - 1
  std::string family = std::to_string(n);
  for (int k = 0; k < n; ++k) family += " 0 null_curve";
  qkos_ClearTrace();
  SubtypeReader reader;
  // The two "1 2" values after the families are far fewer than any crossing list would need; the
  // failure must come from the count, not from running out of text.
  EXPECT_EQ(reader.Read("{ netsur " + family + " " + family + " 1 2 }", 700), ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
}

TEST(ZvSatSurfaceSubtypeLists, NetPairsFollowTheFamilies) {
  const std::string c = CurveText();
  // Families of 2 and 3 pairs of parameter and curve, then twelve numbers for 2 × 3 = 6 crossings,
  // then a full block. The second pair of the first family has null_curve.
  const std::string text = "{ netsur 2 0 " + c + " 1 null_curve 3 0 " + c + " 1 " + c + " 2 " + c +
                           " 1 2 3 4 5 6 7 8 9 10 11 12 " + FullBlockText() + " }";
  // Held by pointer so the reader, and the table that owns the read subtype, can be destroyed
  // before the copy is written.
  auto reader = std::make_unique<SubtypeReader>();
  ASSERT_EQ(reader->Read(text, 600), ZV_OK);
  EXPECT_EQ(reader->rest, "");
  auto* net = static_cast<ZvSatSubtypeNetsur*>(reader->subtype);
  EXPECT_EQ(net->m_curves1.Size(), 2u);
  EXPECT_EQ(net->m_curves2.Size(), 3u);
  ASSERT_EQ(net->m_crossing2.IsOkay(), ZV_OK);
  ASSERT_EQ(net->m_crossing2.size(), 6u);
  // The twelve numbers fill two lists of six, so the second list ends with 12.
  EXPECT_EQ(net->m_crossing2[5], 12.0);
  // The second pair's curve was null_curve, which is held as a null pointer.
  EXPECT_EQ(net->m_curves1.Get(1), nullptr);

  ZvSatSubtype* made = nullptr;
  ASSERT_EQ(net->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> copy(made);
  std::string expected = WriteSubtypeText(net, 600);
  // Destroying the source first shows that the copy's text depends on nothing the source owned.
  reader.reset();
  EXPECT_EQ(WriteSubtypeText(copy.get(), 600), expected);
  // The source's written text matches the input token by token, with numbers compared by value.
  EXPECT_TRUE(SameTokens(text, expected));
}

TEST(ZvSatSurfaceSubtypeLists, SkinSectionsKeepTheirLists) {
  const std::string c = CurveText();
  const std::string text = "{ skinsur FALSE ARC SKIN 2 1 2 3 4 5 " + c + " 0 0 1 " + SurfaceText() +
                           " 6 @1 x 0 first 7 8 9 10 11 null_curve 0 1 0 null_surface 12 "
                           "@8 null_law second 2 " + c + " null_curve " + FullBlockText() + " }";
  auto reader = std::make_unique<SubtypeReader>();
  ASSERT_EQ(reader->Read(text, 700), ZV_OK);
  auto* skin = static_cast<ZvSatSubtypeSkinsur*>(reader->subtype);
  EXPECT_EQ(skin->GetSectionCount(), 2u);
  EXPECT_TRUE(skin->m_flag2);
  ASSERT_EQ(skin->m_sectionReals.IsOkay(), ZV_OK);
  // The two sections hold twelve reals in total; the last one read is 12.
  EXPECT_EQ(skin->m_sectionReals[11], 12.0);
  ASSERT_EQ(skin->m_sectionWords.IsOkay(), ZV_OK);
  EXPECT_EQ(Str(skin->m_sectionWords[1]), "second");
  // The two extra curves are the curve text and null_curve, so a null entry still counts.
  EXPECT_EQ(skin->m_extraCurves.Size(), 2u);
  std::string expected = WriteSubtypeText(skin, 700);
  EXPECT_TRUE(SameTokens(text, expected));
  ZvSatSubtype* made = nullptr;
  ASSERT_EQ(skin->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> copy(made);
  reader.reset();
  EXPECT_EQ(WriteSubtypeText(copy.get(), 700), expected);
}

// A record whose lists disagree with each other is refused before anything is written.
TEST(ZvSatSurfaceSubtypeLists, ListsThatDisagreeAreNotWritten) {
  SubtypeReader reader;
  const std::string text = "{ skinsur 1 1 2 3 4 5 null_curve 0 0 1 null_surface 6 " +
                           BSplineSurfaceText() + " 2 }";
  // Read at 201, the sections carry no laws.
  ASSERT_EQ(reader.Read(text, 201), ZV_OK);
  // Read below 400 the sections carry no laws, which a version-400 text needs.
  std::string written;
  qkos_ClearTrace();
  // The write at 400 fails with ZV_ASSERT_FAILURE. The text stops after the brace and the type
  // word, so no field of the mismatched lists appears.
  EXPECT_EQ(WriteSubtype(reader.subtype, 400, written), ZV_ASSERT_FAILURE);
  EXPECT_EQ(Tokens(written), (std::vector<std::string>{"{", "skinsur"}));

  // A curve without its parameter.
  ZvSatSubtypeNetsur net;
  ASSERT_EQ(net.m_curves1.PushBack(nullptr), ZV_OK);
  // One curve with no matching parameter makes the lists disagree, and the write stops at the same
  // point.
  EXPECT_EQ(WriteSubtype(&net, 700, written), ZV_ASSERT_FAILURE);
  EXPECT_EQ(Tokens(written), (std::vector<std::string>{"{", "netsur"}));
}

}  // namespace
