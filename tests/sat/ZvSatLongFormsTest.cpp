// The long forms of subtype words that files of newer programs write ("int_int_cur" for
// "surfintcur", "par_int_cur" for "parcur", "exp_par_cur" for "exppc", "sweep_sur" for
// "sweepsur"): read by the short word's class, kept in the form read, and written back so, with
// the integer that follows three of them. The long forms of the intcurves add fields of their own
// (a real after the discontinuities, and a logical after the surface choice of "par_int_cur"),
// and "sweep_sur" has a body of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvSatCurveDefs.h"
#include "ZvSatGeometry.h"
#include "ZvSatPcurveSubtypes.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatTestUtil.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

const char kKeelformHeader[] = "22700 0 1 0 \n@4 test @3 ASM @4 date \n1 1e-06 1e-10 \n";

// A record whose subtype is written "{ WORD N BODY }": the word and the integer are filled in.
struct Form {
  const char* longWord;
  const char* shortWord;
  ZvSatTypeTag tag;
  // The record in the long form and in the short form, with "{W}" for the word and its integer.
  const char* longRecord;
  const char* shortRecord;
};

const Form kForms[] = {
    {"int_int_cur", "surfintcur", kZvSatTagSubtypeIntintcur,
     "intcurve-curve $-1 -1 $-1 forward { {W} full nubs 1 open 2 0 1 1 1 1 0 0 1 1 0 0 plane 0 0 "
     "0 0 0 1 1 0 0 forward_v I I I I null_surface nullbs nullbs F 0 F 1 0 0 0 2 } F 0 F 1",
     "intcurve-curve $-1 -1 $-1 forward { {W} full nubs 1 open 2 0 1 1 1 1 0 0 1 1 0 0 plane 0 0 "
     "0 0 0 1 1 0 0 forward_v I I I I null_surface nullbs nullbs F 0 F 1 0 0 0 } F 0 F 1"},
    {"par_int_cur", "parcur", kZvSatTagSubtypeParintcur,
     "intcurve-curve $-1 -1 $-1 forward { {W} full nubs 1 open 2 0 1 1 1 1 0 0 1 1 0 0 plane 0 0 "
     "0 0 0 1 1 0 0 forward_v I I I I null_surface nullbs nullbs F 0 F 1 0 0 0 0 surf2 T } F 0 F "
     "1",
     "intcurve-curve $-1 -1 $-1 forward { {W} full nubs 1 open 2 0 1 1 1 1 0 0 1 1 0 0 plane 0 0 "
     "0 0 0 1 1 0 0 forward_v I I I I null_surface nullbs nullbs F 0 F 1 0 0 0 surf2 } F 0 F 1"},
    {"exp_par_cur", "exppc", kZvSatTagSubtypeExpParcur,
     "pcurve $-1 -1 $-1 0 forward { {W} nubs 1 open 2 0 1 1 1 0 0 1 0 0 plane 0 0 0 0 0 1 1 0 0 "
     "forward_v I I I I } 0 0",
     "pcurve $-1 -1 $-1 0 forward { {W} nubs 1 open 2 0 1 1 1 0 0 1 0 0 plane 0 0 0 0 0 1 1 0 0 "
     "forward_v I I I I } 0 0"},
    {"sweep_sur", "sweepsur", kZvSatTagSubtypeSweepsur,
     "spline-surface $-1 -1 $-1 forward { {W} on_xy -2 straight 0 0 0 1 0 0 I I F 0 F 1 "
     "is_planar 0 0 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 6 -(2*X) 0 F 0 F 1 0 0 1 1 no_z straight 0 "
     "0 0 0 1 0 I I F 0 F 1 0 has_scale 10 VEC(1,1,1) 0 10 VEC(0,0,1) 0 no_twist_periodic none F "
     "0 F 1 F 0 F 1 open open none none 0 0 0 0 0 0 T } I I I I",
     "spline-surface $-1 -1 $-1 forward { {W} normal straight 0 0 0 1 0 0 I I straight 0 0 0 0 "
     "1 0 I I normal 0 0 1 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0 0 8 null_law 8 null_law 8 null_law "
     "none F 0 F 1 F 0 F 1 open open none none 0 0 0 0 0 0 } I I I I"},
};

std::string Fill(const char* record, const std::string& word) {
  std::string text = record;
  text.replace(text.find("{W}"), 3, word);
  return text;
}

// The one subtype of a file read from the text.
const ZvSatSubtype* OnlySubtype(const ZvSatFile& file) {
  if (file.GetSubtypes().GetCount() == 0) return nullptr;
  return file.GetSubtypes().GetSubtype(0);
}

// What stands after the opening brace when written: the word, and the integer where it has one.
struct Written {
  const char* header;
  std::string word;     // as written in the record
  std::string written;  // as the writer gives it back at the file's version
  int integer;
  bool longForm;
};

TEST(ZvSatLongForms, EachReadsByTheShortWordsClassAndComesBackAsRead) {
  for (const Form& f : kForms) {
    const bool stamped = std::string(f.longWord) != "exp_par_cur";
    const std::string longWord = std::string(f.longWord) + (stamped ? " 22140" : "");
    const Written cases[] = {
        // Keelform 22700: the long form with its stamp (exp_par_cur has none), the short form
        // with the integer of version 2600 on.
        {kKeelformHeader, longWord, longWord, stamped ? 22140 : 0, true},
        {kKeelformHeader, std::string(f.shortWord) + " 3", std::string(f.shortWord) + " 3", 3,
         false},
        // Version 700, not Keelform: the long form keeps its stamp, the short form has none.
        {"700 0 1 0 \n@4 test @3 ASM @4 date \n1 1e-06 1e-10 \n",
         std::string(f.longWord) + (stamped ? " 7" : ""),
         std::string(f.longWord) + (stamped ? " 7" : ""), stamped ? 7 : 0, true},
        {"700 0 1 0 \n@4 test @3 ASM @4 date \n1 1e-06 1e-10 \n", f.shortWord, f.shortWord, 0,
         false},
    };
    for (const Written& c : cases) {
      // The short sweep's body differs below Keelform from 1600 only; 700 has the same fields.
      const char* body = c.longForm ? f.longRecord : f.shortRecord;
      const std::string record = "-0 " + Fill(body, c.word) + " #\n";
      SCOPED_TRACE(std::string(c.header).substr(0, 5) + record);
      ZvSatFile file;
      ASSERT_EQ(ReadText(c.header + record + "End-of-ACIS-data\n", file), ZV_OK);
      const ZvSatEntityBase* read = file.GetEntity(0);
      ASSERT_NE(read->GetType(), kZvSatTagEntityUnknown) << "the record was not read";
      const ZvSatSubtype* subtype = OnlySubtype(file);
      ASSERT_NE(subtype, nullptr);
      EXPECT_EQ(subtype->GetType(), f.tag);
      EXPECT_EQ(subtype->m_longForm, c.longForm);
      EXPECT_STREQ(subtype->GetTypeName(), c.longForm ? f.longWord : f.shortWord);
      EXPECT_EQ(subtype->m_subtypeInteger, c.integer);
      std::string out;
      ASSERT_EQ(WriteText(file, out), ZV_OK);
      EXPECT_EQ(Tokens(out.substr(out.find("-0 "))),
                Tokens("-0 " + Fill(body, c.written) + " # End-of-ACIS-data"))
          << out;
      // A copy keeps the form.
      ZvSatSubtype* copy = nullptr;
      ASSERT_EQ(subtype->MakeCopy(copy), ZV_OK);
      EXPECT_EQ(copy->m_longForm, c.longForm);
      EXPECT_STREQ(copy->GetTypeName(), subtype->GetTypeName());
      delete copy;
    }
  }
}

// The long forms of the intcurves and the pcurve hold the short forms' fields and more: made
// short, a long one writes what the short one writes.
TEST(ZvSatLongForms, LongFormsHoldTheShortFormsFields) {
  for (const Form& f : kForms) {
    if (f.tag == kZvSatTagSubtypeSweepsur) continue;  // a body of its own
    SCOPED_TRACE(f.longWord);
    const bool stamped = std::string(f.longWord) != "exp_par_cur";
    ZvSatFile longFile, shortFile;
    ASSERT_EQ(ReadText(kKeelformHeader + ("-0 " + Fill(f.longRecord, std::string(f.longWord) +
                                                                       (stamped ? " 22140" : "")) +
                                          " #\n"),
                       longFile),
              ZV_OK);
    ASSERT_EQ(ReadText(kKeelformHeader +
                           ("-0 " + Fill(f.shortRecord, std::string(f.shortWord) + " 0") + " #\n"),
                       shortFile),
              ZV_OK);
    ZvSatSubtype* longSubtype = longFile.GetSubtypes().GetSubtype(0);
    ASSERT_EQ(longSubtype->GetType(), shortFile.GetSubtypes().GetSubtype(0)->GetType());
    longSubtype->m_longForm = false;
    longSubtype->m_subtypeInteger = 0;
    std::string a, b;
    ASSERT_EQ(WriteText(longFile, a), ZV_OK);
    ASSERT_EQ(WriteText(shortFile, b), ZV_OK);
    EXPECT_EQ(a, b);
  }
}

// A long form written at another version keeps its word and stamp and reads back the same.
TEST(ZvSatLongForms, WrittenAtOtherVersionsTheyReadBackInTheirForm) {
  for (const Form& f : kForms) {
    SCOPED_TRACE(f.longWord);
    const bool stamped = std::string(f.longWord) != "exp_par_cur";
    ZvSatFile file;
    const std::string record =
        "-0 " + Fill(f.longRecord, std::string(f.longWord) + (stamped ? " 22140" : "")) + " #\n";
    ASSERT_EQ(ReadText(kKeelformHeader + record, file), ZV_OK);
    const std::string own = WriteAt(file, 22700);
    for (int version : {21500, 22700, 2700, 1600, 700, 400}) {
      SCOPED_TRACE(version);
      const std::string text = WriteAt(file, version);
      ZvSatFile back;
      ASSERT_EQ(ReadText(text, back), ZV_OK) << text;
      const ZvSatSubtype* subtype = OnlySubtype(back);
      ASSERT_NE(subtype, nullptr);
      EXPECT_EQ(subtype->GetType(), f.tag) << text;
      EXPECT_TRUE(subtype->m_longForm);
      EXPECT_EQ(subtype->m_subtypeInteger, stamped ? 22140 : 0);
      // Written again at the file's own version, the same text; below 500 a sweep's
      // approximation has no range form to keep.
      if (version < 500 && f.tag == kZvSatTagSubtypeSweepsur) continue;
      EXPECT_EQ(WriteAt(back, 22700), own);
    }
  }
}

// A long form whose body cannot be read is kept whole under its long word.
TEST(ZvSatLongForms, ABodyThatCannotBeReadIsKeptUnderTheLongWord) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(std::string(kKeelformHeader) +
                         "-0 intcurve-curve $-1 -1 $-1 forward { int_int_cur 22140 full x } "
                         "F 0 F 1 #\n",
                     file),
            ZV_OK);
  const ZvSatSubtype* subtype = OnlySubtype(file);
  ASSERT_NE(subtype, nullptr);
  ASSERT_EQ(subtype->GetType(), kZvSatTagSubtypeUnknown);
  EXPECT_STREQ(subtype->GetTypeName(), "int_int_cur");
  std::string out;
  ASSERT_EQ(WriteText(file, out), ZV_OK);
  EXPECT_NE(out.find("{ int_int_cur 22140 full x } F 0 F 1 #"), std::string::npos) << out;
}

}  // namespace
