// Renumbering, top-level order and copies of records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvSatTestUtil.h"
#include "ZvSatUnknown.h"
#include "ZvStdSet.h"

using namespace sattest;

namespace {

// A version 700 header written on one line; each record then starts a line of its own, so the
// record lines can be picked out of a written text.
const std::string kHeader = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";

// Keeps only the lines that start with '-' and end with '#', so the header and the end marker drop
// out. A last line with no newline is still taken, and empty lines are skipped.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find('\n', from);
    if (to == std::string::npos) to = text.size();
    std::string line = text.substr(from, to - from);
    if (!line.empty() && line[0] == '-' && line.back() == '#') lines.push_back(line);
    from = to + 1;
  }
  return lines;
}

// Writes the file and returns its record lines in the order written. A failed write is reported by
// the EXPECT but still returns whatever lines were produced.
std::vector<std::string> Records(const ZvSatFile& file) {
  std::string out;
  EXPECT_EQ(WriteText(file, out), ZV_OK);
  return Lines(out);
}

// Checks IsOkay after each insert. An ASSERT in a void helper leaves only the helper, so the
// caller goes on with a partly filled set.
void Set(ZvStdSet<unsigned>& set, std::initializer_list<unsigned> values) {
  for (unsigned v : values) {
    set.insert(v);
    ASSERT_EQ(set.IsOkay(), ZV_OK);
  }
}

// -1 passes through unchanged, and an unmapped index fails and is left as it was. A second map for
// the same old index replaces the first (4→1, then 4→2, reads back 2). Negative indices on either
// side are refused with an assertion failure and a trace entry.
TEST(ZvSatRenumberer, Mapping) {
  ZvSatRenumberer r;
  int index = -1;
  EXPECT_EQ(r.Renumber(index), ZV_OK);
  EXPECT_EQ(index, -1);
  index = 7;
  EXPECT_EQ(r.Renumber(index), ZV_FAIL);
  EXPECT_EQ(index, 7);
  ASSERT_EQ(r.EstablishMap(7, 3), ZV_OK);
  EXPECT_TRUE(r.MappingPresent(7));
  EXPECT_EQ(r.Renumber(index), ZV_OK);
  EXPECT_EQ(index, 3);
  ASSERT_EQ(r.EstablishMap(4, 1), ZV_OK);
  ASSERT_EQ(r.EstablishMap(4, 2), ZV_OK);
  int mapped = 0;
  ASSERT_EQ(r.LookupMapping(4, mapped), ZV_OK);
  EXPECT_EQ(mapped, 2);
  qkos_ClearTrace();
  EXPECT_EQ(r.EstablishMap(-1, 0), ZV_ASSERT_FAILURE);
  EXPECT_EQ(r.EstablishMap(0, -1), ZV_ASSERT_FAILURE);
  EXPECT_FALSE(r.MappingPresent(-1));
  EXPECT_TRUE(TraceHas(ZV_ASSERT_FAILURE));
}

TEST(ZvSatRenumber, MoveEntitiesUp) {
  struct Case {
    std::initializer_list<unsigned> first;
    std::vector<std::string> expected;
  };
  const std::string text = kHeader +
                           "-0 a $2 -1 $5 $-1 @4 $5 x #\n"
                           "-2 b $-1 -1 $0 1.#INF { s $-7 } #\n"
                           "-5 c $-1 -1 $2 $5 #\n";
  // The set's indices come first in ascending order, then the rest in their old order. For {5}:
  // c(5)→0, a(0)→1, b(2)→2, so a's $5 becomes $0 while "@4 $5" and "$-7" are left as text.
  const Case cases[] = {
      // No set: the records close up, every pointer follows, null pointers and pointers in
      // counted strings or subtypes stay.
      {{},
       {"-0 a $1 -1 $2 $-1 @4 $5 x #", "-1 b $-1 -1 $0 1.#INF { s $-7 } #",
        "-2 c $-1 -1 $1 $2 #"}},
      {{5},
       {"-0 c $-1 -1 $2 $0 #", "-1 a $2 -1 $0 $-1 @4 $5 x #",
        "-2 b $-1 -1 $1 1.#INF { s $-7 } #"}},
      // The set's order is its ascending order, whatever order it was filled in.
      {{5, 2},
       {"-0 b $-1 -1 $2 1.#INF { s $-7 } #", "-1 c $-1 -1 $0 $1 #",
        "-2 a $0 -1 $1 $-1 @4 $5 x #"}},
  };
  for (const Case& c : cases) {
    ZvSatFile file;
    ASSERT_EQ(ReadText(text, file), ZV_OK);
    ZvStdSet<unsigned> set;
    Set(set, c.first);
    ASSERT_EQ(file.MoveEntitiesUp(set), ZV_OK);
    EXPECT_EQ(Records(file), c.expected);
  }
}

// Index 4 names no record, so the move fails before anything changes. A renumberer that maps 0 but
// not 1 likewise fails and leaves the records as they were.
TEST(ZvSatRenumber, FailuresBeforeTheMoveLeaveTheTable) {
  const std::string text = kHeader + "-0 a $-1 -1 $1 #\n-1 b $-1 -1 $0 #\n";
  ZvSatFile file;
  ASSERT_EQ(ReadText(text, file), ZV_OK);
  std::vector<std::string> before = Records(file);
  ZvStdSet<unsigned> set;
  Set(set, {1, 4});
  EXPECT_EQ(file.MoveEntitiesUp(set), ZV_FAIL);
  EXPECT_EQ(Records(file), before);

  ZvSatRenumberer partial;
  ASSERT_EQ(partial.EstablishMap(0, 1), ZV_OK);
  EXPECT_EQ(file.RenumberData(partial), ZV_FAIL);
  EXPECT_EQ(Records(file), before);
}

// Renumbering closes -3 up to -1 first, then fails on $9, which has no mapping.
TEST(ZvSatRenumber, APointerToAMissingRecordFailsInTheLastStep) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader + "-0 a $-1 -1 $9 #\n-3 b $-1 -1 $0 #\n", file), ZV_OK);
  ZvStdSet<unsigned> none;
  EXPECT_EQ(file.MoveEntitiesUp(none), ZV_FAIL);
  // The records have moved; the failing record kept its pointer.
  EXPECT_TRUE(file.EntityPresent(1));
  EXPECT_FALSE(file.EntityPresent(3));
}

// Records are written in ascending new index, so b (old 1, now 4) comes before a (old 0, now 10).
// Every pointer follows its record.
TEST(ZvSatRenumber, RenumberData) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader + "-0 a $1 -1 $1 #\n-1 b $-1 -1 $0 #\n", file), ZV_OK);
  ZvSatRenumberer r;
  ASSERT_EQ(r.EstablishMap(0, 10), ZV_OK);
  ASSERT_EQ(r.EstablishMap(1, 4), ZV_OK);
  ASSERT_EQ(file.RenumberData(r), ZV_OK);
  EXPECT_EQ(Records(file),
            (std::vector<std::string>{"-4 b $-1 -1 $10 #", "-10 a $4 -1 $4 #"}));
  // Two old indices on one new index: the record of the higher old index stays.
  ZvSatRenumberer both;
  ASSERT_EQ(both.EstablishMap(4, 0), ZV_OK);
  ASSERT_EQ(both.EstablishMap(10, 0), ZV_OK);
  ASSERT_EQ(file.RenumberData(both), ZV_OK);
  EXPECT_EQ(Records(file), (std::vector<std::string>{"-0 a $0 -1 $0 #"}));
}

// The copy must own its own inner data. It is checked after the original is replaced in its file,
// and after it is renumbered in another file.
TEST(ZvSatRenumber, CopiesOfUnknownRecordsAreDeep) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader + "-0 thing-xattrib $3 7 $1 @2 #! { s 1 } end #\n-1 x $-1 -1 #\n"
                               "-3 y $-1 -1 #\n",
                     file),
            ZV_OK);
  ZvSatEntityBase* copy = nullptr;
  ASSERT_EQ(file.GetEntity(0)->MakeCopy(copy), ZV_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), kZvSatTagEntityUnknown);
  auto* unknown = static_cast<ZvSatEntityUnknown*>(copy);
  EXPECT_NE(unknown->GetInner(),
            static_cast<const ZvSatEntityUnknown*>(file.GetEntity(0))->GetInner());
  // The copy outlives the record it was made from and renumbers on its own.
  ASSERT_EQ(file.AddEntity(0, new ZvSatEntityBase()), ZV_OK);
  ZvSatFile other;
  ASSERT_EQ(other.AddEntity(5, copy), ZV_OK);
  ZvSatRenumberer r;
  ASSERT_EQ(r.EstablishMap(1, 11), ZV_OK);
  ASSERT_EQ(r.EstablishMap(3, 13), ZV_OK);
  ASSERT_EQ(copy->RenumberSatPointers(r), ZV_OK);
  // The new file's header carries no version yet; 700 is the version the record was read at. Only
  // the $3 and $1 pointers map, to 13 and 11, while "@2 #!" and the subtype stay as text.
  other.GetHeader().m_version = 700;
  EXPECT_EQ(Records(other),
            (std::vector<std::string>{"-5 thing-xattrib $13 7 $11 @2 #! { s 1 } end #"}));
}

}  // namespace

namespace {

// Create gives a default object, while MakeCopy carries pointers and the history number over
// unchanged. An empty renumberer leaves null pointers as they are, and neither base type claims to
// be an unknown.
TEST(ZvSatRecords, RootProtocol) {
  ZvSatEntityBase prototype;
  prototype.SetAttributePointer(4);
  prototype.SetHistoryNumber(9);
  ZvSatEntityBase* made = nullptr;
  ASSERT_EQ(prototype.Create(made), ZV_OK);
  EXPECT_EQ(made->GetAttributePointer(), -1);  // a new default object
  delete made;
  ZvSatEntityBase* copy = nullptr;
  ASSERT_EQ(prototype.MakeCopy(copy), ZV_OK);
  EXPECT_EQ(copy->GetAttributePointer(), 4);  // pointers are copied as they are
  EXPECT_EQ(copy->GetHistoryNumber(), 9);
  delete copy;
  ZvSatEntityBase nulls;
  ZvSatRenumberer empty;
  EXPECT_EQ(nulls.RenumberSatPointers(empty), ZV_OK);
  EXPECT_EQ(nulls.GetAttributePointer(), -1);
  EXPECT_FALSE(nulls.CanSafelyCastToType(kZvSatTagEntityUnknown));
  EXPECT_FALSE(nulls.CanSafelyCastToType(kZvSatTagSubtypeUnknown));
  ZvSatSubtype subtype;
  EXPECT_TRUE(subtype.CanSafelyCastToType(kZvSatTagSubtype));
  EXPECT_FALSE(subtype.CanSafelyCastToType(kZvSatTagSubtypeUnknown));
  EXPECT_STREQ(subtype.GetTypeName(), "internal_subtype_base");
}

}  // namespace
