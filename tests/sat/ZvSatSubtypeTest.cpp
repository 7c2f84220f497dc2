// Subtype numbering, shared subtypes, references, unknown subtypes kept whole, and the type-word
// factories.
#include <gtest/gtest.h>

#include <string>

#include "ZvSatTestUtil.h"
#include "ZvFactory.h"
#include "ZvSatFactories.h"
#include "ZvSatKeptText.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

// Header line put before the records of every whole-file test so that ReadText sees a complete
// file.
const std::string kHeader = "700 0 1 0 0  0  0  1 1e-06 1e-10 \n";

// The static_cast checks nothing, so the entity at index must really be a ZvSatEntityUnknown; the
// tests call it only on records they expect to be kept as unknown.
const ZvSatKeptText& Kept(const ZvSatFile& file, int index) {
  return static_cast<const ZvSatEntityUnknown*>(file.GetEntity(index))->GetKeptText();
}

// Record 0 defines the subtype, which takes number 0, and record 1 names it with "ref 0"; the
// brace glued to "ref" still reads as a subtype start.
TEST(ZvSatSubtypes, AReferenceSharesTheSubtype) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader + "-0 a $-1 -1 { xexactcur 1 2 } #\n-1 b $-1 -1 {ref 0} #\n", file),
            ZV_OK);
  // The reference adds no entry: both records share the one object the table owns.
  EXPECT_EQ(file.GetSubtypes().GetCount(), 1u);
  EXPECT_EQ(Kept(file, 0).GetSubtype(0), Kept(file, 1).GetSubtype(0));
  EXPECT_EQ(Kept(file, 0).GetSubtype(0), file.GetSubtypes().GetSubtype(0));
}

// Subtypes are numbered in the order their opening braces appear in the file, with an owner
// numbered before its nested ones: "first"=0, "outer"=1, "one"=2, "two"=3, "three"=4, so "ref 3"
// names "two" and "ref 1" names "outer".
TEST(ZvSatSubtypes, NestedSubtypesTakeTheNumbersAfterTheirOwner) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader +
                         "-0 a $-1 -1 { first } #\n"
                         "-1 b $-1 -1 { outer 1 { one } 2 { two { three } } } #\n"
                         "-2 c $-1 -1 { ref 3 } { ref 1 } #\n",
                     file),
            ZV_OK);
  const ZvSatSubtypeData& table = file.GetSubtypes();
  ASSERT_EQ(table.GetCount(), 5u);
  const char* words[] = {"first", "outer", "one", "two", "three"};
  for (unsigned i = 0; i < 5; ++i) EXPECT_STREQ(table.GetSubtype(i)->GetTypeName(), words[i]);
  // Index 0 of the kept text is the first subtype in record c's text, here "ref 3", so it points
  // at the table's entry 3.
  EXPECT_EQ(Kept(file, 2).GetSubtype(0), table.GetSubtype(3));
  EXPECT_EQ(Kept(file, 2).GetSubtype(1), table.GetSubtype(1));
}

// A reference that names no subtype, or one still being read, cannot be kept even as text (its
// number would name another subtype once written): the file fails with 1001, and the listing of
// the table is printed once.
TEST(ZvSatSubtypes, BadReferencesFail) {
  // records is the text placed after the header; listing is what the reader must print to standard
  // output when it fails.
  struct Case {
    const char* records;
    const char* listing;
  };
  // Traced cases: s0 and s1 take 0 and 1, so "ref 2" names nothing yet. An empty table makes "ref
  // 0" unknown. "outer" holds 0 while its body is read, and "inner" holds 1. The last three are
  // not a usable number: negative, not a number at all, or too large for a 32-bit integer.
  const Case cases[] = {
      {"-0 a $-1 -1 { s0 } { s1 } { ref 2 } #\n", "ref 0 = s0\nref 1 = s1\n"},
      {"-0 a $-1 -1 { ref 0 } #\n", ""},
      // A reference to the subtype whose body is being read would make it contain itself.
      {"-0 a $-1 -1 { outer { ref 0 } } #\n", ""},
      {"-0 a $-1 -1 { outer { inner { ref 1 } } } #\n", ""},
      {"-0 a $-1 -1 { ref -1 } #\n", ""},
      {"-0 a $-1 -1 { ref x } #\n", ""},
      {"-0 a $-1 -1 { ref 99999999999 } #\n", ""},
  };
  for (const Case& c : cases) {
    ZvSatFile file;
    // Cleared so that TraceHas sees only the entries this read leaves.
    qkos_ClearTrace();
    // The listing of the table goes to standard output, so it is captured and compared.
    testing::internal::CaptureStdout();
    // A second, valid record follows, so the failure comes from the bad reference and not from the
    // input ending.
    EXPECT_EQ(ReadText(kHeader + c.records + "-1 b $-1 -1 #\n", file), ZV_FAIL) << c.records;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.listing) << c.records;
    EXPECT_TRUE(TraceHas(ZV_FAIL)) << c.records;
    // A failed read keeps neither the record nor any of its subtypes.
    EXPECT_FALSE(file.EntityPresent(0)) << c.records;
    EXPECT_EQ(file.GetSubtypes().GetCount(), 0u) << c.records;
  }
  // Read on its own, the reference fails.
  ZvSatSubtypeData table;
  // Outside a file the same self-reference fails: "outer" has taken number 0 before its body is
  // read.
  TextInput in("{ outer { ref 0 } } ");
  in.input.SetSubtypeData(&table);
  ZvSatSubtype* subtype = nullptr;
  EXPECT_EQ(in.input.ReadSubtype(subtype), ZV_FAIL);
  EXPECT_EQ(subtype, nullptr);
  // The number stays reserved and its entry is left null.
  ASSERT_EQ(table.GetCount(), 1u);
  EXPECT_EQ(table.GetSubtype(0), nullptr);
}

TEST(ZvSatSubtypes, AFailedSubtypeLeavesAnEmptyEntry) {
  ZvSatSubtypeData table;
  // The body of the second subtype ends with the input: it fails and its entry is emptied; the
  // number stays used.
  TextInput in("{ good } { bad 1 2");
  // Two reads share one table, so the second subtype takes number 1.
  in.input.SetSubtypeData(&table);
  ZvSatSubtype* subtype = nullptr;
  ASSERT_EQ(in.input.ReadSubtype(subtype), ZV_OK);
  EXPECT_EQ(in.input.ReadSubtype(subtype), ZV_FAIL);
  EXPECT_EQ(subtype, nullptr);
  ASSERT_EQ(table.GetCount(), 2u);
  EXPECT_EQ(table.GetSubtype(1), nullptr);
  // A reference to the emptied entry fails as well; the listing it prints is captured only to keep
  // it off the test output.
  TextInput again("{ ref 1 } ");
  again.input.SetSubtypeData(&table);
  testing::internal::CaptureStdout();
  EXPECT_EQ(again.input.ReadSubtype(subtype), ZV_FAIL);
  testing::internal::GetCapturedStdout();
  // Number 2 is past the table, so the listing is printed, and the emptied entry appears in it as
  // NULL.
  TextInput listing("{ ref 2 } ");
  listing.input.SetSubtypeData(&table);
  testing::internal::CaptureStdout();
  EXPECT_EQ(listing.input.ReadSubtype(subtype), ZV_FAIL);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ref 0 = good\nref 1 = NULL\n");
}

TEST(ZvSatSubtypes, DeepNestingIsRefused) {
  std::string deep = kHeader + "-0 a $-1 -1 ";
  // One hundred thousand opening braces that are never closed: the reader must refuse this depth
  // with ZV_FAIL.
  for (int i = 0; i < 100000; ++i) deep += "{ s ";
  ZvSatFile file;
  qkos_ClearTrace();
  EXPECT_EQ(ReadText(deep, file), ZV_FAIL);
  std::string fine = kHeader + "-0 a $-1 -1 ";
  // 150 levels, each properly closed, are accepted, and each level takes its own number.
  for (int i = 0; i < 150; ++i) fine += "{ s ";
  for (int i = 0; i < 150; ++i) fine += "} ";
  fine += "#\n";
  ZvSatFile nested;
  ASSERT_EQ(ReadText(fine, nested), ZV_OK);
  EXPECT_EQ(nested.GetSubtypes().GetCount(), 150u);
  // Writing what was written gives the same text, so the output is stable after the first write.
  EXPECT_EQ(RoundTrip(RoundTrip(fine)), RoundTrip(fine));
}

TEST(ZvSatSubtypes, UnknownSubtypesAreWrittenWholeWithTheirNestedSubtypes) {
  // The second subtype's body holds a third; the later reference to 2 must still name it.
  const std::string text = kHeader +
                           "-0 a $-1 -1 { s0 7 } #\n"
                           "-1 b $-1 -1 { mysur 3 { xexactcur 1 2 } 4 } I I #\n"
                           "-2 c $-1 -1 { ref 2 } #\n";
  // Numbering: "s0"=0, "mysur"=1, the nested "xexactcur"=2. The unknown "mysur" is written back
  // word for word, and its nested subtype keeps number 2.
  std::string once = RoundTrip(text);
  EXPECT_NE(once.find("-1 b $-1 -1 { mysur 3 { xexactcur 1 2 } 4 } I I #\n"), std::string::npos)
      << once;
  EXPECT_NE(once.find("-2 c $-1 -1 { ref 2 } #\n"), std::string::npos) << once;
  ZvSatFile file;
  ASSERT_EQ(ReadText(once, file), ZV_OK);
  // After the written text is read again, "ref 2" still finds "xexactcur".
  EXPECT_STREQ(Kept(file, 2).GetSubtype(0)->GetTypeName(), "xexactcur");
}

TEST(ZvSatSubtypes, AReferenceBeforeItsDefinitionIsWrittenInFull) {
  // After reordering, the record that referred to the subtype comes first: it now carries the
  // definition, and the record that defined it carries the reference.
  ZvSatFile file;
  // "shared" takes 0 and "inner" takes 1; record 1 refers to both.
  ASSERT_EQ(ReadText(kHeader + "-0 def $-1 -1 { shared 1 { inner } } #\n"
                                "-1 use $-1 -1 { ref 1 } { ref 0 } #\n",
                     file),
            ZV_OK);
  // The set holds record index 1, which MoveEntitiesUp brings to the front.
  ZvStdSet<unsigned> first;
  first.insert(1u);
  ASSERT_EQ(first.IsOkay(), ZV_OK);
  ASSERT_EQ(file.MoveEntitiesUp(first), ZV_OK);
  std::string out;
  ASSERT_EQ(WriteText(file, out), ZV_OK);
  // The writer numbers subtypes in the order it writes them. "use" now comes first, so "inner" is
  // written in full as 0. "shared" follows as 1, and its nested "inner" becomes "ref 0". "def"
  // then only refers to "shared" with "ref 1".
  EXPECT_NE(out.find("-0 use $-1 -1 { inner } { shared 1 { ref 0 } } #\n"
                     "-1 def $-1 -1 { ref 1 } #\n"),
            std::string::npos)
      << out;
  ZvSatFile back;
  ASSERT_EQ(ReadText(out, back), ZV_OK);
  // Reading back gives two entries: neither subtype was written twice.
  EXPECT_EQ(back.GetSubtypes().GetCount(), 2u);
}

TEST(ZvSatSubtypes, CopiesOfUnknownSubtypesKeepTheirBody) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(kHeader + "-0 a $-1 -1 { mysur 3 { xexactcur 1 2 } 4 } #\n", file), ZV_OK);
  ZvSatSubtype* copy = nullptr;
  // The copy belongs to the caller, which deletes it below.
  ASSERT_EQ(file.GetSubtypes().GetSubtype(0)->MakeCopy(copy), ZV_OK);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetType(), kZvSatTagSubtypeUnknown);
  TextOutput out;
  ASSERT_EQ(out.output.WriteSubtype(copy), ZV_OK);
  // The copy writes the same body as the original, nested subtype included.
  EXPECT_EQ(out.Text(), "{ mysur 3 { xexactcur 1 2 } 4 } ");
  delete copy;
  EXPECT_FALSE(file.GetSubtypes().GetSubtype(0)->CanSafelyCastToType(kZvSatTagSubtypeUnknown));
  EXPECT_TRUE(file.GetSubtypes().GetSubtype(0)->CanSafelyCastToType(kZvSatTagSubtype));
}

// ---- Factories -------------------------------------------------------------------------------

class Proto {
 public:
  // The counter, when given, counts how many prototypes are destroyed; it lets the test see which
  // objects the factory deletes.
  explicit Proto(int* deaths = nullptr) : m_deaths(deaths) {}
  virtual ~Proto() {
    if (m_deaths) ++*m_deaths;
  }
  // Create gives a new default Proto without a counter, so the objects made are told apart from
  // the prototype and their deletion counts nothing.
  virtual ZvResultCode Create(Proto*& out) const {
    out = new Proto();
    return ZV_OK;
  }
  int* m_deaths;
};

TEST(ZvSatFactories, FactoryOwnsItsPrototypes) {
  int deaths = 0;
  {
    // Counting: registering "b" and "a" destroys nothing; registering "b" again destroys the first
    // "b" (1). The null-named registration below destroys its prototype (2). Leaving the scope
    // destroys the two kept prototypes (4).
    ZvFactory<Proto> factory;
    EXPECT_TRUE(factory.IsEmpty());
    ASSERT_EQ(factory.Register(ZvStdString("b"), new Proto(&deaths)), ZV_OK);
    ASSERT_EQ(factory.Register(ZvStdString("a"), new Proto(&deaths)), ZV_OK);
    ASSERT_EQ(factory.Register(ZvStdString("b"), new Proto(&deaths)), ZV_OK);  // replaces
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(factory.GetCount(), 2u);
    Proto* made = nullptr;
    ASSERT_EQ(factory.Create(ZvStdString("a"), made), ZV_OK);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_deaths, nullptr);  // a new default object, not the prototype
    delete made;
    // An unknown name is no error: Create returns ZV_OK and leaves the pointer null.
    ASSERT_EQ(factory.Create(ZvStdString("zzz"), made), ZV_OK);
    EXPECT_EQ(made, nullptr);
    // A null prototype is refused with ZV_OUT_OF_MEMORY, and nothing is destroyed.
    EXPECT_EQ(factory.Register(ZvStdString("c"), nullptr), ZV_OUT_OF_MEMORY);
    // A string built from a null pointer is refused with ZV_OUT_OF_MEMORY, and the prototype
    // passed in is destroyed, which raises deaths to 2.
    EXPECT_EQ(factory.Register(ZvStdString(static_cast<const char*>(nullptr)),
                               new Proto(&deaths)),
              ZV_OUT_OF_MEMORY);
    EXPECT_EQ(deaths, 2);
  }
  EXPECT_EQ(deaths, 4);
}

TEST(ZvSatFactories, UnknownWords) {
  ZvSatObjectFactories* set = nullptr;
  // A null pointer gets a new set; a second call with a pointer that is already set leaves it as
  // it is.
  ASSERT_EQ(ZvSatObjectFactories::EnsureCreated(set), ZV_OK);
  ZvSatObjectFactories* same = set;
  ASSERT_EQ(ZvSatObjectFactories::EnsureCreated(same), ZV_OK);
  EXPECT_EQ(same, set);

  // None of these words is expected to be registered. Each gives an unknown record that keeps the
  // full word and wraps a plain base entity.
  const char* entityWords[] = {"xbody", "xper-xacad-xattrib", "abc-", "-", "x"};
  for (const char* w : entityWords) {
    ZvSatEntityBase* record = nullptr;
    ASSERT_EQ(set->CreateEntity(ZvStdString(w), record), ZV_OK) << w;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetType(), kZvSatTagEntityUnknown);
    EXPECT_STREQ(record->GetTypeName(), w);
    EXPECT_EQ(static_cast<ZvSatEntityUnknown*>(record)->GetInner()->GetType(),
              kZvSatTagEntityBase);
    delete record;
  }
  // Stripping reaches the nearest registered word, when the library registers one.
  ZvSatEntityBase* vertex = nullptr;
  // The stripping check runs only when "vertex" yields a record of its own type.
  ASSERT_EQ(set->CreateEntity(ZvStdString("vertex"), vertex), ZV_OK);
  if (vertex->GetType() != kZvSatTagEntityUnknown) {
    ZvSatEntityBase* stripped = nullptr;
    // The dash-separated prefixes are removed down to "vertex", while the outer record still keeps
    // the whole word.
    ASSERT_EQ(set->CreateEntity(ZvStdString("aa-bb-vertex"), stripped), ZV_OK);
    EXPECT_EQ(stripped->GetType(), kZvSatTagEntityUnknown);
    EXPECT_STREQ(stripped->GetTypeName(), "aa-bb-vertex");
    EXPECT_EQ(static_cast<ZvSatEntityUnknown*>(stripped)->GetInner()->GetType(),
              vertex->GetType());
    delete stripped;
  }
  delete vertex;
  ZvSatSubtype* subtype = nullptr;
  // For subtypes the word is kept as given, even with a dash in it.
  ASSERT_EQ(set->CreateSubtype(ZvStdString("my-sub"), subtype), ZV_OK);
  EXPECT_STREQ(subtype->GetTypeName(), "my-sub");  // nothing stripped
  delete subtype;

  // Starting from a non-null value shows that CreateCurve itself writes the null for "null_curve";
  // the value is never dereferenced.
  ZvSatCurveBase* curve = reinterpret_cast<ZvSatCurveBase*>(1);
  EXPECT_EQ(set->CreateCurve(ZvStdString("null_curve"), curve), ZV_OK);
  EXPECT_EQ(curve, nullptr);
  ZvSatSurfaceBase* surface = reinterpret_cast<ZvSatSurfaceBase*>(1);
  EXPECT_EQ(set->CreateSurface(ZvStdString("null_surface"), surface), ZV_OK);
  EXPECT_EQ(surface, nullptr);
  // The null words are accepted only for their own kind. Unknown or wrong-kind words fail for
  // geometry kinds, so these kinds have no unknown fallback.
  EXPECT_EQ(set->CreateCurve(ZvStdString("null_surface"), curve), ZV_FAIL);
  EXPECT_EQ(set->CreateSurface(ZvStdString("sphere-x"), surface), ZV_FAIL);
  ZvSatPcurveBase* pcurve = nullptr;
  EXPECT_EQ(set->CreatePcurve(ZvStdString("exppc"), pcurve), ZV_FAIL);
  ZvSatBlendSupportBase* support = nullptr;
  EXPECT_EQ(set->CreateBlendSupport(ZvStdString("x"), support), ZV_FAIL);
  ZvSatBoundaryGeomBase* geom = nullptr;
  EXPECT_EQ(set->CreateBoundaryGeom(ZvStdString("x"), geom), ZV_FAIL);
  ZvSatVarRadius* radius = nullptr;
  EXPECT_EQ(set->CreateVarRadius(ZvStdString("x"), radius), ZV_FAIL);
  // The test owns the set created by EnsureCreated.
  delete set;
}

TEST(ZvSatFactories, NestedDefinitionReaders) {
  // Each read consumes one word whether it succeeds or fails, so the reads below walk the input
  // token by token.
  TextInput in("null_curve null_surface null_curve nothing @5 blend word ");
  ZvSatCurveBase* curve = nullptr;
  ZvSatSurfaceBase* surface = nullptr;
  ASSERT_EQ(in.input.ReadCurve(curve), ZV_OK);
  EXPECT_EQ(curve, nullptr);
  ASSERT_EQ(in.input.ReadSurface(surface), ZV_OK);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(in.input.ReadSurface(surface), ZV_FAIL);  // "null_curve" is no surface word
  ZvSatVarRadius* radius = nullptr;
  EXPECT_EQ(in.input.ReadVarRadius(radius), ZV_FAIL);  // consumes "nothing"
  // A blend support's word is read in both forms.
  ZvSatBlendSupportBase* support = nullptr;
  // The first call reads "@5 blend" as a counted string and the second reads "word" as a plain
  // word. Neither word is accepted, but both are consumed, which leaves the input at its end.
  EXPECT_EQ(in.input.ReadBlendSupport(support), ZV_FAIL);
  EXPECT_EQ(in.input.ReadBlendSupport(support), ZV_FAIL);
  EXPECT_TRUE(in.input.AtEndOfInput());
}

}  // namespace

namespace {

TEST(ZvSatSubtypes, SubtypesInRecordsKeptWholeAreNumbered) {
  // The first record cannot be read (its first field is no pointer); it is kept whole, and the
  // subtype in it takes number 0, so the reference in the next record finds "s1".
  const std::string text = kHeader + "-0 xbody 12 { s0 } #\n-1 x $-1 -1 { s1 } { ref 1 } #\n";
  ZvSatFile file;
  ASSERT_EQ(ReadText(text, file), ZV_OK);
  EXPECT_EQ(file.GetEntity(0)->GetType(), kZvSatTagEntityUnknown);
  ASSERT_EQ(file.GetSubtypes().GetCount(), 2u);
  EXPECT_EQ(Kept(file, 0).GetSubtype(0), file.GetSubtypes().GetSubtype(0));
  EXPECT_STREQ(Kept(file, 1).GetSubtype(1)->GetTypeName(), "s1");
  // The record kept whole and the reference are written back unchanged.
  EXPECT_NE(RoundTrip(text).find("-0 xbody 12 { s0 } #\n-1 x $-1 -1 { s1 } { ref 1 } #\n"),
            std::string::npos);
}

}  // namespace
