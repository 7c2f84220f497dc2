// Records whose fields cannot be read are kept whole: their word and their whole text, written
// back as they came, with the subtypes inside them numbered as in the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvSatTestUtil.h"
#include "ZvSatKeptText.h"
#include "ZvSatGeometry.h"
#include "ZvSatUnknown.h"
#include "ZvStdSet.h"

using namespace sattest;

namespace {

struct Version {
  const char* name;
  const char* header;
  // The fields that stand between the attribute pointer and a point's position.
  const char* pointFields;
  // The history number of a plain entity record.
  const char* history;
};

const Version kVersions[] = {
    {"106", "106 0 1 0 \n", "", ""},
    {"700", "700 0 1 0 \n0  0  0  \n1 1e-06 1e-10 \n", " -1 $-1", " -1"},
    {"Keelform 1800", "21800 0 1 0 \n0  0  0  \n1 1e-06 1e-10 \n", " -1 $-1", " -1"},
};

// A valid exact curve body at version 700.
const std::string kExactcur =
    "exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 1 1 0 null_surface null_surface nullbs nullbs "
    "I I 0 0 0 F 0 F 1";

// The text of the records after the header.
std::string Records(const std::string& text) {
  size_t at = text.find("\n-0 ");
  return at == std::string::npos ? text : text.substr(at + 1);
}

// Replaces every "{P}" by the point fields and every "{H}" by the history number.
std::string Fill(std::string text, const Version& v) {
  for (size_t at; (at = text.find("{P}")) != std::string::npos;) text.replace(at, 3, v.pointFields);
  for (size_t at; (at = text.find("{H}")) != std::string::npos;) text.replace(at, 3, v.history);
  return text;
}

struct Case {
  const char* name;
  // Record 0 cannot be read; record 1 points to it (attribute pointer) and may refer to the
  // subtypes defined in it. Record 0's attribute pointer names record 1.
  std::string records;
  const char* word;
  // Subtypes the file defines, and the type tag of each.
  std::vector<ZvSatTypeTag> subtypes;
  bool onlyAt700;
};

std::vector<Case> Cases() {
  const std::string refer = "-1 xref $0{H} #\n";
  return {
      {"too few fields", "-0 point $1{P} 1 2 #\n" + refer, "point", {}, false},
      {"bad token in the middle", "-0 point $1{P} 1 x 3 #\n" + refer, "point", {}, false},
      {"bad first field", "-0 point 12{P} 1 2 3 #\n" + refer, "point", {}, false},
      {"bad subtype inside an unknown record",
       "-0 xfoo-point $1{P} 1 2 3 { exactcur 7 } { s1 { s2 } } #\n"
       "-1 xref $0{H} { ref 2 } { ref 0 } #\n",
       "xfoo-point",
       {kZvSatTagSubtypeUnknown, kZvSatTagSubtypeUnknown, kZvSatTagSubtypeUnknown},
       false},
      {"bad subtype inside a typed record",
       "-0 intcurve-curve $1 -1 $-1 forward { exactcur full nubs 9 open 2147483648 0 1 } I I #\n"
       "-1 xref $0 -1 { ref 0 } #\n",
       "intcurve-curve",
       {kZvSatTagSubtypeUnknown},
       true},
      {"good subtype, then a bad field",
       "-0 intcurve-curve $1 -1 $-1 forward { " + kExactcur + " } X I #\n"
       "-1 intcurve-curve $0 -1 $-1 reversed { ref 0 } I I #\n",
       "intcurve-curve",
       {kZvSatTagSubtypeExactcur},
       true},
      {"a reader that runs past the terminator",
       "-0 intcurve-curve $1 -1 $-1 #\n-1 xref $0 -1 { s0 } #\n", "intcurve-curve",
       {kZvSatTagSubtypeUnknown}, true},
      // Longer than a block of the reader: the text is read again across refills.
      {"a long record", "-0 xfoo-point $1{P} 1 2 3 " + [] {
         std::string run;
         for (int i = 0; i < 60000; ++i) run += "$1 7 ";
         return run;
       }() + "{ exactcur 7 } #\n" + refer,
       "xfoo-point", {kZvSatTagSubtypeUnknown}, false},
  };
}

TEST(ZvSatKeptWhole, RecordsThatCannotBeReadAreKeptAndWrittenBackAsTheyCame) {
  for (const Version& v : kVersions) {
    for (const Case& c : Cases()) {
      if (c.onlyAt700 && std::string(v.name) != "700") continue;
      const std::string records = Fill(c.records, v);
      const std::string text = v.header + records + "End-of-ACIS-data\n";
      SCOPED_TRACE(std::string(v.name) + ": " + c.name);
      qkos_ClearTrace();
      ZvSatFile file;
      ASSERT_EQ(ReadText(text, file), ZV_OK);
      // The failure is still in the trace.
      EXPECT_TRUE(TraceHas(ZV_FAIL));
      ASSERT_EQ(file.GetNumberEntities(), 2u);
      const ZvSatEntityBase* record = file.GetEntity(0);
      ASSERT_EQ(record->GetType(), kZvSatTagEntityUnknown);
      EXPECT_STREQ(record->GetTypeName(), c.word);
      EXPECT_TRUE(static_cast<const ZvSatEntityUnknown*>(record)->IsKeptWhole());
      // The record pointing to it still finds a record there.
      const ZvSatEntityBase* pointing = ZvSatEntityBase::Get(file, 1);
      ASSERT_NE(pointing, nullptr);
      EXPECT_NE(ZvSatEntityBase::Get(file, pointing->GetAttributePointer()), nullptr);
      // The subtype table numbers what the text defines.
      ASSERT_EQ(file.GetSubtypes().GetCount(), c.subtypes.size());
      for (size_t i = 0; i < c.subtypes.size(); ++i)
        EXPECT_EQ(file.GetSubtypes().GetSubtype(static_cast<uint32_t>(i))->GetType(),
                  c.subtypes[i])
            << i;
      // Written back: the same tokens, and stable.
      std::string once;
      ASSERT_EQ(WriteText(file, once), ZV_OK);
      EXPECT_EQ(Tokens(Records(once)), Tokens(records + "End-of-ACIS-data")) << once;
      EXPECT_EQ(RoundTrip(once), once);
      // The unknown-records report lists the word.
      testing::internal::CaptureStdout();
      EXPECT_EQ(file.ReportUnknownEntityTypes(), ZV_OK);
      EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string(c.word) + " (1 times)"),
                std::string::npos);
    }
  }
}

TEST(ZvSatKeptWhole, PointersInsideFollowRenumbering) {
  for (const Version& v : kVersions) {
    SCOPED_TRACE(v.name);
    ZvSatFile file;
    ASSERT_EQ(ReadText(v.header + Fill("-0 point $1{P} 1 x 3 $1 #\n-1 xref $0{H} #\n", v), file),
              ZV_OK);
    // Record 1 goes first: the pointers to 1 in the kept text now name 0, and record 1's
    // pointer to 0 names 1.
    ZvStdSet<unsigned int> first;
    first.insert(1);
    ASSERT_EQ(file.MoveEntitiesUp(first), ZV_OK);
    std::string out;
    ASSERT_EQ(WriteText(file, out), ZV_OK);
    EXPECT_NE(out.find(Fill("-0 xref $1{H} #\n-1 point $0{P} 1 x 3 $0 #\n", v)),
              std::string::npos)
        << out;
  }
}

TEST(ZvSatKeptWhole, CopiesAreDeepAndWriteTheSameText) {
  ZvSatFile file;
  ASSERT_EQ(ReadText(std::string(kVersions[1].header) + "-0 point $-1 -1 $-1 1 2 #\n", file),
            ZV_OK);
  ZvSatEntityBase* copy = nullptr;
  ASSERT_EQ(file.GetEntity(0)->MakeCopy(copy), ZV_OK);
  ZvSatFile other;
  other.GetHeader() = file.GetHeader();
  int index = -1;
  ASSERT_EQ(other.AddEntity(copy, index), ZV_OK);
  std::string a, b;
  ASSERT_EQ(WriteText(file, a), ZV_OK);
  ASSERT_EQ(WriteText(other, b), ZV_OK);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(static_cast<const ZvSatEntityUnknown*>(other.GetEntity(0))->IsKeptWhole());
}

// A number that is not finite is refused where its record is read, in every kind of record
// that reads reals: the record is kept whole (its text comes back as it stood, nothing in it is
// taken for a value), and the trace names its index, its word and the number.
TEST(ZvSatKeptWhole, NumbersThatAreNotFiniteAreRefusedWithTheRecordIndex) {
  struct Case {
    const char* family;
    // One record at version 700; "{X}" marks a real field.
    const char* record;
  };
  const Case cases[] = {
      {"point", "point $-1 -1 $-1 0 {X} 0"},
      {"straight position", "straight-curve $-1 -1 $-1 {X} 0 0 1 0 0 I I"},
      {"straight range", "straight-curve $-1 -1 $-1 0 0 0 1 0 0 F -1 F {X}"},
      {"ellipse ratio", "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 2 0 0 {X} F 0 F 6"},
      {"plane normal", "plane-surface $-1 -1 $-1 0 0 0 0 0 {X} 1 0 0 forward_v I I I I"},
      {"sphere radius", "sphere-surface $-1 -1 $-1 0 0 0 {X} 1 0 0 0 0 1 reverse_v I I I I"},
      {"torus minor radius",
       "torus-surface $-1 -1 $-1 0 0 0 0 0 1 10 {X} 1 0 0 forward_v I I F 0 F 1"},
      {"cone angle",
       "cone-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 F 0 F 1 0.5 {X} 2 reversed I I I I"},
      {"intcurve control point",
       "intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 1 open 2 0 1 1 1 0 0 0 {X} 1 1 0 "
       "null_surface null_surface nullbs nullbs I I 0 0 0 F 0 F 1 } I I"},
      {"intcurve knot",
       "intcurve-curve $-1 -1 $-1 forward { exactcur full nubs 1 open 2 {X} 1 1 1 0 0 0 1 1 1 0 "
       "null_surface null_surface nullbs nullbs I I 0 0 0 F 0 F 1 } I I"},
      {"offset intcurve real",
       "intcurve-curve $-1 -1 $-1 forward { offsetintcur full nullbs 0 null_surface "
       "null_surface nullbs nullbs I I 0 0 0 null_curve 1 {X} 0 0 1 3 x+1 2 5 OTHER } I I"},
      {"spline surface control point",
       "spline-surface $-1 -1 $-1 forward { exactsur full nubs 1 1 open open none none 2 2 "
       "0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 {X} 1 1 0 2 1 0.5 0 0 1 0.5 0 0 F 0 F 1 F 0 F 1 } "
       "I I I I"},
      {"revolved surface axis",
       "spline-surface $-1 -1 $-1 forward { rotsur straight 0 0 0 1 0 0 I I 0 0 0 0 0 {X} none "
       "F 0 F 1 F 0 F 2 open open none none 1 0.5 0 0 1 0.5 0 0 } I I I I"},
      {"pcurve", "pcurve $-1 -1 $-1 0 forward { exppc nubs 2 open 2 0 2 1 2 0 0 0 0.5 0 1 {X} "
                 "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I } 0 0"},
      {"pcurve parameters", "pcurve $-1 -1 $-1 1 $-1 0 {X}"},
      {"edge parameter", "edge $-1 -1 $-1 $-1 {X} $-1 1 $-1 $-1 forward @7 unknown"},
      {"tolerant edge", "tedge-edge $-1 -1 $-1 $-1 0 $-1 1 $-1 $-1 forward @7 unknown {X}"},
      {"tolerant vertex", "tvertex-vertex $-1 -1 $-1 $-1 $-1 {X}"},
      {"transform", "transform $-1 -1 1 0 0 0 {X} 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear"},
      {"rgb colour", "rgb_color-st-attrib $-1 -1 $-1 $-1 $-1 1 {X} 0"},
      {"IGES colour", "attrib_gssl_iges_color-attrib_gssl_iges-attrib $-1 -1 $-1 $-1 $-1 7 100 "
                      "{X} 0 6 orange"},
      {"sg colour", "sti_colour_lwattr-sg-attrib $-1 -1 $-1 $-1 $-1 2 1 {X} 1"},
      {"a known part of an unknown word", "xfoo-point $-1 -1 $-1 0 {X} 0"},
  };
  const char* numbers[] = {"1e999", "-1e400", "inf", "-NaN", "1.#INF", "-1.#IND"};
  const std::string header = kVersions[1].header;
  for (const Case& c : cases) {
    for (const char* number : numbers) {
      std::string record = c.record;
      record.replace(record.find("{X}"), 3, number);
      const std::string word = record.substr(0, record.find(' '));
      SCOPED_TRACE(record);
      // The record under index 5, between two sound ones.
      const std::string records = "-4 point $-1 -1 $-1 1 2 3 #\n-5 " + record +
                                  " #\n-6 point $-1 -1 $-1 4 5 6 #\nEnd-of-ACIS-data";
      qkos_ClearTrace();
      ZvSatFile file;
      testing::internal::CaptureStdout();
      ASSERT_EQ(ReadText(header + records + "\n", file), ZV_OK);
      testing::internal::GetCapturedStdout();
      const ZvSatEntityBase* refused = file.GetEntity(5);
      ASSERT_EQ(refused->GetType(), kZvSatTagEntityUnknown);
      const ZvSatEntityUnknown* kept = static_cast<const ZvSatEntityUnknown*>(refused);
      EXPECT_TRUE(kept->IsKeptWhole());
      const std::string reason = std::string("the number \"") + number + "\" is not finite";
      EXPECT_EQ(Str(kept->GetReadFailure()), reason);
      bool traced = false;
      for (const QkosTraceEntry& e : qkos_GetTrace())
        traced = traced || (e.code == ZV_FAIL &&
                            e.text == "record 5 (" + word + ") kept whole: " + reason);
      EXPECT_TRUE(traced) << "no trace entry names record 5 and the number";
      // The records around it are read as they are.
      ASSERT_NE(ZvSatEntityPoint::Get(file, 4), nullptr);
      ASSERT_NE(ZvSatEntityPoint::Get(file, 6), nullptr);
      EXPECT_EQ(ZvSatEntityPoint::Get(file, 6)->m_position.z, 6.0);
      // Written back as it stood.
      std::string out;
      ASSERT_EQ(WriteText(file, out), ZV_OK);
      EXPECT_EQ(Tokens(out.substr(out.find("-4 point"))), Tokens(records)) << out;
    }
  }
  // A record that fails for another reason says so without a number.
  qkos_ClearTrace();
  ZvSatFile file;
  ASSERT_EQ(ReadText(header + "-3 point $-1 -1 $-1 1 x 3 #\n", file), ZV_OK);
  EXPECT_EQ(Str(static_cast<const ZvSatEntityUnknown*>(file.GetEntity(3))->GetReadFailure()), "");
  bool traced = false;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    traced = traced || e.text == "record 3 (point) kept whole: its fields cannot be read";
  EXPECT_TRUE(traced);
  // In the header a number that is not finite stops the reading there.
  ZvSatFile badHeader;
  EXPECT_EQ(ReadText("700 0 1 0 \n0  0  0  \n1 1e999 1e-10 \n", badHeader), ZV_FAIL);
  EXPECT_EQ(badHeader.GetReadStopIndex(), -1);
}

TEST(ZvSatKeptWhole, TextThatCannotBeKeptFails) {
  // Cut inside the record: no terminator to keep the text up to.
  const std::string h = kVersions[1].header;
  const char* texts[] = {
      "-0 point $-1 -1 $-1 1 2",
      "-0 point $-1 -1 $-1 1 x 3 { s0 ",
      // A reference that names no subtype cannot be written back with its meaning.
      "-0 point $-1 -1 $-1 1 x 3 { ref 4 } #\n",
  };
  for (const char* t : texts) {
    ZvSatFile file;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadText(h + t, file), ZV_FAIL) << t;
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(file.EntityPresent(0)) << t;
    EXPECT_EQ(file.GetSubtypes().GetCount(), 0u) << t;
  }
}

}  // namespace
