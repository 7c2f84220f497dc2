// The SAT processor's attributes and colours, and the transform of a body: the attribute chain
// of a point record converted on its own, the palette rows, comment escapes and the matrix of a
// transform record.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvSatGeometry.h"
#include "ZvSatGexaRecordTestSupport.h"

using namespace satgexatest;

// The processor's private conversions that the tests reach directly.
class ZvGexaSatProcessorTestAccess {
 public:
  // Forwards to the processor's private ProcessAttributes, which fills chain with the converted
  // attribute list of the record; the caller owns what comes back, which ChainOf deletes and
  // OpacityTravelsWithCopies holds in auto pointers.
  static ZvResultCode Attributes(ZvGexaSatProcessor& p, const ZvSatEntityBase* entity,
                                 ZvGexaAttribute*& chain) {
    return p.ProcessAttributes(entity, chain);
  }
  // A row outside the palette still returns ZV_OK but leaves the colour null, which Describe turns
  // into an empty string; PaletteRows expects exactly that for -1 and 256.
  static ZvResultCode Palette(ZvGexaSatProcessor& p, int index, ZvGexaColor*& colour) {
    return p.BuildColorIndexPalette(index, colour);
  }
  // Only a transform record yields a matrix: in RowsBecomeScaledColumns index 1, a point, and
  // index 9, past the last record, both give ZV_FAIL.
  static ZvResultCode Transform(ZvGexaSatProcessor& p, int index, rmatrix*& matrix) {
    return p.MakeTransform(index, matrix);
  }
};

namespace {

// A point record at 0 whose attribute chain starts at record 1, then the attribute records
// given (each without its leading "-N "), linked in order unless they carry their own links:
// "%n" and "%p" in a record stand for the next and previous indices.
std::string ChainFile(const std::vector<std::string>& attributes, int firstAttribute = 1) {
  // Record 0 is the point whose attribute pointer names firstAttribute; its coordinates are zero
  // because only its chain is converted.
  std::vector<std::string> records = {"point $" + std::to_string(firstAttribute) +
                                      " -1 $-1 0 0 0 #"};
  for (size_t i = 0; i < attributes.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    std::string record = attributes[i];
    // The last attribute gets -1 as next and the first gets -1 as previous; with three attributes,
    // i = 1 is record 2 with next "3" and previous "1".
    const std::string next = i + 1 < attributes.size() ? std::to_string(index + 1) : "-1";
    const std::string previous = i == 0 ? "-1" : std::to_string(index - 1);
    // Every placeholder is replaced, not only the first; rescanning from the start is enough
    // because the replacements are digits or "-1" and hold no "%".
    for (size_t at; (at = record.find("%n")) != std::string::npos;) record.replace(at, 2, next);
    for (size_t at; (at = record.find("%p")) != std::string::npos;) record.replace(at, 2, previous);
    records.push_back(record);
  }
  return SatText(700, records);
}

// One attribute record of the given type word and fields, linked by position.
std::string Attribute(const std::string& word, const std::string& fields) {
  // The two links come before "$0", which names record 0, the point, so each built attribute sits
  // between its neighbours by position.
  return word + " $-1 -1 $%n $%p $0 " + fields + " #";
}

// The chain as text: one entry per attribute, "colour r g b", "blanked", "level n n",
// "comment text", "face n", "norla e c m s o".
std::string Describe(const ZvGexaAttribute* chain) {
  // Entries are joined by "; " so a whole chain, its order included, compares as one string.
  std::string text;
  // 160 bytes hold three %.15g values and the word; snprintf truncates rather than overflows if a
  // value were longer.
  char buffer[160];
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) {
    if (!text.empty()) text += "; ";
    switch (a->GetType()) {
      case kZvGexaAttrColor: {
        const ZvGexaColor* c = static_cast<const ZvGexaColor*>(a);
        // The components print as stored, which the rows show on a 0 to 100 scale: rgb "1 0.5 0"
        // reads back as "colour 100 50 0".
        std::snprintf(buffer, sizeof buffer, "colour %.15g %.15g %.15g", c->GetRed(),
                      c->GetGreen(), c->GetBlue());
        text += buffer;
        if (c->HasOpacity()) {
          // %.17g prints the opacity at full double precision, so an rgb opacity of 0.3 shows as
          // 0.29999999999999999, proving it was stored as read and not rounded.
          std::snprintf(buffer, sizeof buffer, " opacity %.17g", c->GetOpacity());
          text += buffer;
        }
        break;
      }
      case kZvGexaAttrBlanked:
        text += "blanked";
        break;
      case kZvGexaAttrLevel: {
        text += "level";
        const ZvGexaLevel* l = static_cast<const ZvGexaLevel*>(a);
        // A level attribute with no entries prints as the bare word, as the layer record "0 1"
        // does in ChainsOfRecords.
        for (uint32_t i = 0; i < l->GetLevels().size(); ++i) {
          text += " " + std::to_string(l->GetLevels()[i]);
        }
        break;
      }
      case kZvGexaAttrComment: {
        const ZvStdString& comment = static_cast<const ZvGexaCommentProperty*>(a)->GetComment();
        text += "comment " + std::string(comment.begin(), comment.end());
        break;
      }
      case kZvGexaAttrFaceNumber:
        text += "face " +
                std::to_string(static_cast<const ZvGexaFaceNumberProperty*>(a)->GetFaceNumber());
        break;
      case kZvGexaAttrNorlaIntegers: {
        const ZvGexaNorlaIntegerProperties* n = static_cast<const ZvGexaNorlaIntegerProperties*>(a);
        std::snprintf(buffer, sizeof buffer, "norla %d %d %d %d %d", n->GetElementId(),
                      n->GetCategoryId(), n->GetMaterialId(), n->GetSubcategoryId(),
                      n->GetMaterialOverriden());
        text += buffer;
        break;
      }
      // Any other type prints its numeric code, so an unexpected attribute shows up in the
      // mismatch instead of being hidden.
      default:
        text += "type " + std::to_string(a->GetType());
    }
  }
  return text;
}

// The chain of the point record of the file, with the code of the conversion.
std::string ChainOf(const std::string& file, ZvResultCode expected = ZV_OK,
                    std::vector<std::string>* log = nullptr) {
  // A failed read is reported but does not stop the conversion, so later expectations still run.
  ProcessorFixture f(file);
  EXPECT_EQ(f.readResult, ZV_OK);
  ZvGexaAttribute* chain = nullptr;
  EXPECT_EQ(ZvGexaSatProcessorTestAccess::Attributes(*f.processor, ZvSatEntityPoint::Get(f.file, 0),
                                                     chain),
            expected);
  // The chain is described before it is deleted, since Describe walks its next pointers.
  std::string text = Describe(chain);
  delete chain;
  // The log lines are copied out before the fixture goes out of scope.
  if (log) *log = f.logger.lines;
  return text;
}

const char kRgb[] = "rgb_color-st-attrib";
const char kDisplay[] = "display_attribute-st-attrib";
const char kGsslColour[] = "attrib_gssl_iges_color-attrib_gssl_iges-attrib";
const char kLayer[] = "attrib_gssl_iges_layer-attrib_gssl_iges-attrib";
const char kRvo[] = "colour-rvo-attrib";
const char kSg[] = "sti_colour_lwattr-sg-attrib";
const char kComment[] = "comment-lorandel-attrib";
const char kFaceNumber[] = "face_number-lorandel-attrib";
const char kTwick[] = "color-twick-attrib";
const char kTrueColour[] = "truecolor-twick-attrib";
const char kInteger[] = "integer_attrib-name_attrib-gen-attrib";

// The name is preceded by its length because names hold spaces: "NORLA ELEMENT ID" is written as
// "16 NORLA ELEMENT ID" followed by the value.
std::string Integer(const std::string& name, int value) {
  return Attribute(kInteger, "keep keep_kept ignore copy " + std::to_string(name.size()) + " " +
                                 name + " " + std::to_string(value));
}

}  // namespace

// Each row converts a fresh file, so the rows show which colour wins when several are given, that
// the colour comes after layers, face numbers and after the norla properties' position, and that a
// later norla key replaces an earlier one (78 over 77).
TEST(ZvGexaSatAttributes, ChainsOfRecords) {
  struct Row {
    const char* name;
    std::vector<std::string> records;
    const char* expected;
  } rows[] = {
      {"rgb wins over rvo", {Attribute(kRvo, "3"), Attribute(kRgb, "1 0.5 0")}, "colour 100 50 0"},
      {"rgb with its opacity", {Attribute(kRvo, "3"), Attribute(kRgb, "1 0.5 0 0.3")},
       "colour 100 50 0 opacity 0.29999999999999999"},
      {"an opaque rgb keeps its opacity", {Attribute(kRgb, "0 0 1 1")}, "colour 0 0 100 opacity 1"},
      {"a clear rgb", {Attribute(kRgb, "0 0 1 0")}, "colour 0 0 100 opacity 0"},
      {"the later rgb counts",
       {Attribute(kRgb, "1 0 0"), Attribute(kRgb, "0 0 1")},
       "colour 0 0 100"},
      {"rvo wins over true colour, twick and gssl",
       {Attribute(kGsslColour, "7 10 20 30 6 orange"), Attribute(kTwick, "30"),
        Attribute(kTrueColour, "16744448"), Attribute(kRvo, "13")},
       "colour 100 100 0"},
      {"true colour wins over twick",
       {Attribute(kTwick, "30"), Attribute(kTrueColour, "16744448")},
       "colour 100 50.1960784313726 0"},
      {"twick palette", {Attribute(kTwick, "30")}, "colour 100 50.7936507936508 0"},
      {"twick beyond the palette", {Attribute(kTwick, "256")}, ""},
      {"gssl colour unchanged", {Attribute(kGsslColour, "7 10 20 30 6 orange")},
       "colour 10 20 30"},
      {"rvo -8 is black", {Attribute(kRvo, "-8")}, "colour 0 0 0"},
      {"sg colour ignored", {Attribute(kSg, "2 0.1 0.2 0.3")}, ""},
      {"display", {Attribute(kDisplay, "1"), Attribute(kDisplay, "0")}, "blanked"},
      {"layers in record order, colour after them",
       {Attribute(kRgb, "0 1 0"), Attribute(kLayer, "2 1 10 20"), Attribute(kLayer, "0 1"),
        Attribute(kFaceNumber, "42")},
       "level 10 20; level; face 42; colour 0 100 0"},
      {"comment escapes", {Attribute(kComment, "11 a~0b~5c~2~1")}, "comment a~b@c{}"},
      {"norla keys after the colour",
       {Integer("NORLA ELEMENT ID", 77), Attribute(kRgb, "1 1 1"), Integer("NORLA CATEGORY ID", 5),
        Integer("NORLA ELEMENT ID", 78)},
       "colour 100 100 100; norla 78 5 0 0 0"},
      {"all five norla keys",
       {Integer("NORLA MATERIAL OVERRIDDEN", 1), Integer("NORLA MATERIAL ID", 2),
        Integer("NORLA SUBCATEGORY ID", 3), Integer("NORLA CATEGORY ID", 4),
        Integer("NORLA ELEMENT ID", 5)},
       "norla 5 4 2 3 1"},
      {"an unknown norla name still makes the properties",
       {Integer("NORLA COLOUR", 9)},
       "norla 0 0 0 0 0"},
      {"short and other names are no keys", {Integer("NORL", 9), Integer("ELEMENT ID", 3)}, ""},
  };
  // SCOPED_TRACE puts the row's name on any failure inside the loop.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(ChainOf(ChainFile(row.records)), row.expected);
  }
}

// The opacity travels with the colour through copies of the chain; a colour without one is
// opaque.
TEST(ZvGexaSatAttributes, OpacityTravelsWithCopies) {
  // The face number comes first and the colour second, so the copy must keep both the order and
  // the opacity.
  ProcessorFixture f(ChainFile({Attribute(kFaceNumber, "7"), Attribute(kRgb, "1 0 0 0.25")}));
  ASSERT_EQ(f.readResult, ZV_OK);
  ZvGexaAttribute* chain = nullptr;
  ASSERT_EQ(ZvGexaSatProcessorTestAccess::Attributes(*f.processor,
                                                     ZvSatEntityPoint::Get(f.file, 0), chain),
            ZV_OK);
  // The auto pointers free the chain and its copy even when a later assertion returns early.
  ZvStdAutoPtr<ZvGexaAttribute> owned(chain);
  ZvGexaAttribute* copy = nullptr;
  ASSERT_EQ(chain->MakeCopyChain(copy), ZV_OK);
  ZvStdAutoPtr<ZvGexaAttribute> ownedCopy(copy);
  EXPECT_EQ(Describe(copy), "face 7; colour 100 0 0 opacity 0.25");
  // A colour built from three components alone has no opacity and reports 1, which is what opaque
  // means here.
  const ZvGexaColor plain(1, 2, 3);
  EXPECT_FALSE(plain.HasOpacity());
  EXPECT_EQ(plain.GetOpacity(), 1.0);
}

// A malformed attribute is logged and dropped; the rest of the chain stays.
TEST(ZvGexaSatAttributes, MalformedAttributesAreDropped) {
  struct Row {
    const char* name;
    std::vector<std::string> records;
    const char* expected;
  } rows[] = {
      {"negative rvo remainder", {Attribute(kFaceNumber, "7"), Attribute(kRvo, "-3")}, "face 7"},
      {"lone tilde", {Attribute(kComment, "2 a~"), Attribute(kFaceNumber, "7")}, "face 7"},
      {"unknown escape", {Attribute(kComment, "3 a~9"), Attribute(kFaceNumber, "7")}, "face 7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> log;
    // The rows expect the good face number to survive while the malformed attribute, wherever it
    // sits in the chain, is dropped.
    EXPECT_EQ(ChainOf(ChainFile(row.records), ZV_OK, &log), row.expected);
    ASSERT_FALSE(log.empty());
    // rfind from position 0 matches only at the start, so this checks that the first log line
    // begins with the message.
    EXPECT_EQ(log[0].rfind("4 Ignoring malformed attribute #", 0), 0u) << log[0];
  }
}

// Chains that loop end: back at the first attribute, or anywhere else.
TEST(ZvGexaSatAttributes, LoopingChainsEnd) {
  // Attributes 1 and 2 point at each other; the conversion stops on reaching attribute 1 again and
  // yields each once.
  const std::vector<std::string> backToFirst = {
      "face_number-lorandel-attrib $-1 -1 $2 $-1 $0 1 #",
      "face_number-lorandel-attrib $-1 -1 $1 $1 $0 2 #",
  };
  EXPECT_EQ(ChainOf(ChainFile(backToFirst)), "face 1; face 2");
  // Attribute 3 points back to 2, already visited, so the chain ends after three entries rather
  // than cycling.
  const std::vector<std::string> loopBehind = {
      "face_number-lorandel-attrib $-1 -1 $2 $-1 $0 1 #",
      "face_number-lorandel-attrib $-1 -1 $3 $1 $0 2 #",
      "face_number-lorandel-attrib $-1 -1 $2 $2 $0 3 #",
  };
  EXPECT_EQ(ChainOf(ChainFile(loopBehind)), "face 1; face 2; face 3");
  // A chain whose pointer names a record that is not an attribute ends there.
  const std::vector<std::string> intoGeometry = {
      "face_number-lorandel-attrib $-1 -1 $0 $-1 $0 1 #",
  };
  EXPECT_EQ(ChainOf(ChainFile(intoGeometry)), "face 1");
}

TEST(ZvGexaSatAttributes, PaletteRows) {
  struct Row {
    int index;
    const char* expected;
  } rows[] = {
      {0, "colour 0 0 0"},
      {1, "colour 100 0 0"},
      {7, "colour 100 100 100"},
      {8, "colour 33.3333333333333 33.3333333333333 33.3333333333333"},
      {9, "colour 66.6666666666667 66.6666666666667 66.6666666666667"},
      {10, "colour 100 0 0"},
      {11, "colour 100 50.7936507936508 50.7936507936508"},
      {12, "colour 80.9523809523809 0 0"},
      {19, "colour 20.6349206349206 11.1111111111111 11.1111111111111"},
      {44, "colour 60.3174603174603 46.031746031746 0"},
      {249, "colour 20.6349206349206 11.1111111111111 12.6984126984127"},
      {250, "colour 28.5714285714286 28.5714285714286 28.5714285714286"},
      {255, "colour 100 100 100"},
      {-1, ""},
      {256, ""},
  };
  // An empty chain file is enough, since palette rows are looked up by index and no record is
  // read.
  ProcessorFixture f(ChainFile({}));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.index);
    ZvGexaColor* colour = nullptr;
    ASSERT_EQ(ZvGexaSatProcessorTestAccess::Palette(*f.processor, row.index, colour), ZV_OK);
    EXPECT_EQ(Describe(colour), row.expected);
    delete colour;
  }
}

TEST(ZvGexaSatAttributes, UnescapeCommentText) {
  struct Row {
    const char* text;
    ZvResultCode code;
    const char* result;
  } rows[] = {
      {"plain", ZV_OK, "plain"},     {"~0~1~2~3~4~5", ZV_OK, "~}{$#@"},
      {"end~", ZV_FAIL, nullptr},    {"~6", ZV_FAIL, nullptr},
      {"", ZV_OK, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // The result starts as "kept:" so the rows check that unescaped text is appended to it, not
    // written over it.
    ZvStdString result("kept:");
    EXPECT_EQ(UnescapeCommentText(ZvStdString(row.text), result), row.code);
    // Even after a failure the string must still be usable.
    ASSERT_EQ(result.IsOkay(), ZV_OK);
    if (row.result) {
      EXPECT_EQ(std::string(result.begin(), result.end()), std::string("kept:") + row.result);
    }
  }
}

// The columns of the matrix are the stored rows times the scale; the translation is not scaled.
TEST(ZvGexaSatTransforms, RowsBecomeScaledColumns) {
  // The transform record holds three stored rows (0 1 0, -1 0 0, 0 0 1), then the translation 5 0
  // 0, then the scale 2.
  ProcessorFixture f(
      SatText(700, {"transform $-1 -1 0 1 0 -1 0 0 0 0 1 5 0 0 2 rotate no_reflect no_shear #",
                    "point $-1 -1 $-1 0 0 0 #"}));
  ASSERT_EQ(f.readResult, ZV_OK);
  rmatrix* matrix = nullptr;
  ASSERT_EQ(ZvGexaSatProcessorTestAccess::Transform(*f.processor, 0, matrix), ZV_OK);
  // Stored row (0, 1, 0) times 2 becomes column 0, so rows[1][0] is 2; stored row (-1, 0, 0)
  // becomes column 1, so rows[0][1] is -2; the translation 5 stays unscaled in column 3.
  const double expected[3][4] = {{0, -2, 0, 5}, {2, 0, 0, 0}, {0, 0, 2, 0}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(matrix->rows[i][j], expected[i][j], 1e-15) << i << j;
  }
  EXPECT_EQ(ZvGexaSatProcessorTestAccess::Transform(*f.processor, 1, matrix), ZV_FAIL);
  EXPECT_EQ(ZvGexaSatProcessorTestAccess::Transform(*f.processor, 9, matrix), ZV_FAIL);
}
