// Laws, law data and their holders.
#include <gtest/gtest.h>

#include <string>

#include "ZvSatBSplineTestUtil.h"
#include "ZvSatLaw.h"

using namespace bsplinetest;

namespace {

// A count of 4 followed by four length-prefixed law-data entries: TRANS, EDGE, SURF and OTHER, in
// that order.
const char kEntries[] =
    "4 5 TRANS 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear "
    "4 EDGE straight 0 0 0 1 0 0 I I 0 1 "
    "4 SURF plane 0 0 0 0 0 1 1 0 0 forward_v I I I I F 0 F 1 I I "
    "5 OTHER";

// Laws read and written back token for token at the versions where they change.
TEST(ZvSatLaw, LawsRoundTrip) {
  // count is the value m_count must hold after the read.
  struct Case {
    const char* name;
    std::string text;
    unsigned version;
    int32_t count;
  };
  // The 500 and 501 rows differ only by "3 abc", which an edge law carries from 501.
  const Case cases[] = {
      {"null law", "8 null_law", 700, 0},
      {"edge law at 500", "4 EDGE straight 0 0 0 1 0 0 I I 0 1 0", 500, 0},
      {"edge law at 501", "4 EDGE straight 0 0 0 1 0 0 I I 0 1 3 abc 0", 501, 0},
      {"edge law with no curve", "4 EDGE null_curve 0 1 3 abc 0", 700, 0},
      {"other text, no data", "3 x+1 0", 700, 0},
      {"every kind of law data", std::string("3 x+1 ") + kEntries, 700, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The law text is followed by " #". The written text is compared without that token.
    TextInput in(c.text + " #", c.version);
    ZvSatLaw law;
    ASSERT_EQ(law.Read(in.input), ZV_OK);
    EXPECT_EQ(law.m_count, c.count);
    TextOutput out(c.version);
    ASSERT_EQ(law.Write(out.output), ZV_OK);
    // The write must give back the law's tokens, ignoring spacing.
    EXPECT_TRUE(SameTokens(c.text, out.Text()));
  }
}

TEST(ZvSatLaw, FieldsOfLawData) {
  TextInput in(std::string("3 x+1 ") + kEntries + " #", 700);
  ZvSatLaw law;
  ASSERT_EQ(law.Read(in.input), ZV_OK);
  ASSERT_EQ(law.m_data.IsOkay(), ZV_OK);
  ASSERT_EQ(law.m_data.size(), 4u);
  // The entries keep the order of kEntries.
  const ZvSatLawData* trans = law.m_data[0].m_data;
  const ZvSatLawData* edge = law.m_data[1].m_data;
  const ZvSatLawData* surf = law.m_data[2].m_data;
  const ZvSatLawData* other = law.m_data[3].m_data;
  ASSERT_TRUE(trans && edge && surf && other);
  EXPECT_EQ(sattest::Str(trans->m_kind), "TRANS");
  EXPECT_EQ(trans->m_transf.m_scale, 1.0);
  ASSERT_NE(edge->m_curve, nullptr);
  EXPECT_EQ(edge->m_curve->GetType(), kZvSatTagCurveStraight);
  EXPECT_EQ(edge->m_secondReal, 1.0);
  ASSERT_NE(surf->m_surface, nullptr);
  EXPECT_EQ(surf->m_surface->GetType(), kZvSatTagSurfacePlane);
  // The SURF entry's first interval is F 0 F 1, so it is bounded below, with 1 as its high end.
  EXPECT_TRUE(surf->m_firstInterval.lowBounded);
  EXPECT_EQ(surf->m_firstInterval.high, 1.0);
  // An OTHER entry holds neither a curve nor a surface.
  EXPECT_EQ(other->m_curve, nullptr);
  EXPECT_EQ(other->m_surface, nullptr);

  // An entry of another kind writes its kind alone.
  TextOutput out(700);
  // One entry can be written on its own, without its law.
  ASSERT_EQ(other->Write(out.output), ZV_OK);
  EXPECT_TRUE(SameTokens("5 OTHER", out.Text()));
}

TEST(ZvSatLaw, CopiesShareNothing) {
  TextInput in(std::string("4 EDGE straight 0 0 0 1 0 0 I I 0 1 3 abc ") + kEntries + " #", 700);
  ZvSatLaw* law = new ZvSatLaw();
  ASSERT_EQ(law->Read(in.input), ZV_OK);
  TextOutput before(700);
  ASSERT_EQ(law->Write(before.output), ZV_OK);
  ZvSatLaw* copy = nullptr;
  ASSERT_EQ(law->MakeCopy(copy), ZV_OK);
  // The copy holds its own edge curve, its own entry, and that entry's own curve.
  EXPECT_NE(copy->m_edgeCurve, law->m_edgeCurve);
  EXPECT_NE(copy->m_data[1].m_data, law->m_data[1].m_data);
  EXPECT_NE(copy->m_data[1].m_data->m_curve, law->m_data[1].m_data->m_curve);
  // The original is deleted before the copy is written, so the copy's text cannot depend on it.
  delete law;
  TextOutput after(700);
  ASSERT_EQ(copy->Write(after.output), ZV_OK);
  EXPECT_EQ(after.Text(), before.Text());

  ZvSatLawData* data = nullptr;
  // A copy of one entry must outlive the law that held its source.
  ASSERT_EQ(copy->m_data[2].m_data->MakeCopy(data), ZV_OK);
  EXPECT_NE(data->m_surface, copy->m_data[2].m_data->m_surface);
  delete copy;
  TextOutput alone(700);
  ASSERT_EQ(data->Write(alone.output), ZV_OK);
  EXPECT_TRUE(SameTokens("4 SURF plane 0 0 0 0 0 1 1 0 0 forward_v I I I I F 0 F 1 I I",
                         alone.Text()));
  delete data;
}

TEST(ZvSatLaw, Protocol) {
  ZvSatLaw law;
  ZvSatLawData data;
  EXPECT_EQ(law.GetType(), kZvSatTagLaw);
  EXPECT_STREQ(law.GetTypeName(), "law");
  EXPECT_EQ(data.GetType(), kZvSatTagLawData);
  EXPECT_STREQ(data.GetTypeName(), "lawdata");
  // Each class accepts only its own tag, out of every tag in the range.
  for (int tag = 0; tag < kZvSatTypeTagCount; ++tag) {
    EXPECT_EQ(law.CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), tag == kZvSatTagLaw);
    EXPECT_EQ(data.CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), tag == kZvSatTagLawData);
  }
  ZvSatFile file;
  // On an empty file, Get returns null.
  EXPECT_EQ(ZvSatLaw::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatLawData::Get(file, 3), nullptr);
  ZvSatLaw* made = nullptr;
  ASSERT_EQ(law.Create(made), ZV_OK);
  delete made;
  ZvSatLawData* madeData = nullptr;
  ASSERT_EQ(data.Create(madeData), ZV_OK);
  delete madeData;
}

TEST(ZvSatLaw, Holders) {
  ZvSatLawWrapper holder;
  TextOutput out(700);
  qkos_ClearTrace();
  // An empty holder refuses to write, writes nothing, and leaves a trace entry.
  EXPECT_EQ(holder.Write(out.output), ZV_FAIL);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatLaw.cpp"));

  TextInput in("8 null_law #", 700);
  ASSERT_EQ(holder.Read(in.input), ZV_OK);
  ASSERT_NE(holder.m_law, nullptr);
  EXPECT_EQ(sattest::Str(holder.m_law->m_text), "null_law");
  // Destory (spelled as in the class) frees the law and resets the pointer to null.
  holder.Destory();
  EXPECT_EQ(holder.m_law, nullptr);

  ZvSatLawDataWrapper dataHolder;
  // The empty data holder refuses in the same way.
  EXPECT_EQ(dataHolder.Write(out.output), ZV_FAIL);
  TextInput dataIn("5 OTHER #", 700);
  ASSERT_EQ(dataHolder.Read(dataIn.input), ZV_OK);
  ASSERT_NE(dataHolder.m_data, nullptr);
  dataHolder.Destory();
  EXPECT_EQ(dataHolder.m_data, nullptr);
}

// Counts from a hostile file: 1001 and a trace entry, no exit and no leak.
TEST(ZvSatLaw, HostileLawsFail) {
  struct Case {
    const char* name;
    const char* text;
  };
  // The rows cover a negative count, 2^31, a count larger than the entries present, 300000000
  // entries, truncated entries, an unknown nested curve word, and an invalid transform word. A law
  // with no count at all is also included.
  const Case cases[] = {
      {"count -1", "3 x+1 -1"},
      {"count 2^31", "3 x+1 2147483648"},
      {"huge count, truncated", "3 x+1 2147483647 5 OTHER 5 OTHER"},
      {"count beyond what a list holds", "3 x+1 300000000 5 OTHER"},
      {"truncated entry", "3 x+1 1 4 EDGE straight 0 0"},
      {"unknown nested curve", "3 x+1 1 4 EDGE spiral 0 0 0 1"},
      {"truncated edge law", "4 EDGE straight 0 0 0 1 0 0 I I 0"},
      {"bad transform flag", "3 x+1 1 5 TRANS 1 0 0 0 1 0 0 0 1 0 0 0 1 turn no_reflect no_shear"},
      {"no count", "3 x+1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qkos_ClearTrace();
    TextInput in(c.text, 700);
    ZvSatLaw law;
    EXPECT_EQ(law.Read(in.input), ZV_FAIL);
    // Every failure, wherever it is found, leaves an entry from the law reader.
    EXPECT_TRUE(TraceHasFrom(ZV_FAIL, "ZvSatLaw.cpp"));
  }
}

// A stored count that is not the length of the list is refused before anything is written.
TEST(ZvSatLaw, WritersRequireTheCountToBeTheLength) {
  TextInput in(std::string("3 x+1 ") + kEntries + " #", 700);
  ZvSatLaw law;
  ASSERT_EQ(law.Read(in.input), ZV_OK);
  // The list holds 4 entries. Each stored count that differs must be refused with
  // ZV_ASSERT_FAILURE, with the output still empty.
  for (int32_t count : {5, 3, -1, 100000}) {
    SCOPED_TRACE(count);
    law.m_count = count;
    qkos_ClearTrace();
    TextOutput out(700);
    EXPECT_EQ(law.Write(out.output), ZV_ASSERT_FAILURE);
    EXPECT_EQ(out.Text(), "");
    EXPECT_TRUE(TraceHasFrom(ZV_ASSERT_FAILURE, "ZvSatLaw.cpp"));
  }
  // A null law has no list to check.
  ZvSatLaw null;
  null.m_text = "null_law";
  // A null law writes ZV_OK even with a count of 7, because it has no list to check it against.
  null.m_count = 7;
  TextOutput out(700);
  EXPECT_EQ(null.Write(out.output), ZV_OK);

  // The same for subtypes' lists of laws.
  ZvStdVector<ZvSatLawWrapper> laws;
  laws.push_back(ZvSatLawWrapper());
  ASSERT_EQ(laws.IsOkay(), ZV_OK);
  TextOutput listOut(700);
  // A count of 2 against one entry is refused before anything is written.
  EXPECT_EQ(ZvSatWriteLawList(listOut.output, 2, laws), ZV_ASSERT_FAILURE);
  EXPECT_EQ(listOut.Text(), "");
  // A list entry without a law fails the write.
  EXPECT_EQ(ZvSatWriteLawList(listOut.output, 1, laws), ZV_FAIL);
  // The list's entries are freed here.
  ZvSatDestroyLawList(laws);
}

}  // namespace
