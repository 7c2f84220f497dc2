// The SAT processor's attributes: the chain of attribute records of an entity becomes a chain of
// Gexa attributes (display, layers, comments, face numbers, one colour, the NORLA integers).
#include <charconv>
#include <cmath>
#include <cstring>

#include "ZvGexaAttribute.h"
#include "ZvGexaSatProcessor.h"
#include "ZvMessageLogger.h"
#include "ZvSatAttributes.h"
#include "ZvSatFile.h"
#include "ZvSatRecord.h"
#include "ZvStdSet.h"

namespace {

// Palette codes and their pure and pale values at the five levels, in 63rds.
struct ZvPaletteCode {
  // Matched against one component of a kPaletteHues entry; the hues use only 0, 16, 32, 47 and 63,
  // and each of these has a row here.
  int code;
  // Indexed by level 0 to 4; level 0 equals the code itself and the later levels fall toward zero.
  int pure[5];
  // The pale value of a level lies toward 63; for code 63 the pale and pure values coincide.
  int pale[5];
};

// Searched linearly by PaletteLevelValue, so the order of the rows does not matter.
constexpr ZvPaletteCode kPaletteCodes[] = {
    {0, {0, 0, 0, 0, 0}, {32, 26, 19, 13, 7}},
    {16, {16, 13, 10, 6, 3}, {39, 32, 24, 16, 8}},
    {32, {32, 26, 19, 13, 7}, {47, 38, 29, 19, 10}},
    {47, {47, 38, 29, 19, 10}, {55, 45, 33, 22, 11}},
    {63, {63, 51, 38, 25, 13}, {63, 51, 38, 25, 13}},
};

// The hue of each group of ten entries, one group per 15 degrees of hue.
constexpr int kPaletteHues[24][3] = {
    {63, 0, 0},  {63, 16, 0}, {63, 32, 0}, {63, 47, 0}, {63, 63, 0}, {47, 63, 0},
    {32, 63, 0}, {16, 63, 0}, {0, 63, 0},  {0, 63, 16}, {0, 63, 32}, {0, 63, 47},
    {0, 63, 63}, {0, 47, 63}, {0, 32, 63}, {0, 16, 63}, {0, 0, 63},  {16, 0, 63},
    {32, 0, 63}, {47, 0, 63}, {63, 0, 63}, {63, 0, 47}, {63, 0, 32}, {63, 0, 16},
};

// The eight basic colours of the rvo colour numbers.
constexpr double kRvoColours[8][3] = {
    {0, 0, 0},   {100, 0, 0},   {0, 100, 0}, {0, 0, 100},
    {0, 100, 100}, {100, 100, 0}, {100, 0, 100}, {100, 100, 100},
};

// numerator / denominator × 100, rounded to 15 significant decimal digits.
double PalettePercent(int numerator, int denominator) {
  const double exact = numerator * 100.0 / denominator;
  char text[40];
  // Printing with 15 significant digits and parsing back drops the last binary digits: 1 over 3
  // gives 33.333333333333336, the text 33.3333333333333, and that value is returned.
  const std::to_chars_result written =
      std::to_chars(text, text + sizeof(text), exact, std::chars_format::general, 15);
  // If parsing fails, from_chars leaves rounded untouched, so the unrounded quotient is returned.
  double rounded = exact;
  std::from_chars(text, written.ptr, rounded);
  return rounded;
}

// Returns 0 for a code without a row; level must lie in 0 to 4, which BuildColorIndexPalette
// ensures by halving a remainder mod 10.
int PaletteLevelValue(int code, int level, bool pale) {
  for (const ZvPaletteCode& row : kPaletteCodes) {
    if (row.code == code) return pale ? row.pale[level] : row.pure[level];
  }
  return 0;
}

// The escape digits of comment text and the characters they stand for.
constexpr char kCommentEscapes[] = {'~', '}', '{', '$', '#', '@'};

// Builds a colour from three percentages and stores it through out, whose pointer type may be the
// colour itself or its attribute base; out is untouched when the allocation check fails.
template <class Out>
ZvResultCode NewColor(double red, double green, double blue, Out*& out) {
  ZvGexaColor* colour = new ZvGexaColor(red, green, blue);
  if (colour == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out = colour;
  return ZV_OK;
}

// Index of a colour tag in the order of precedence, or -1 for another tag.
int ColourRank(ZvSatTypeTag tag) {
  // A lower index wins: ProcessAttributes keeps one record per rank and converts only the lowest
  // filled rank.
  static constexpr ZvSatTypeTag kPrecedence[] = {kZvSatTagEntityColor, kZvSatTagEntityRVOColor,
                                                 kZvSatTagEntityTwickTrueColor,
                                                 kZvSatTagEntityTwickColor,
                                                 kZvSatTagEntityGSSLColor};
  for (int i = 0; i < 5; ++i) {
    if (kPrecedence[i] == tag) return i;
  }
  return -1;
}

// The NORLA keys and their setters.
struct ZvNorlaKey {
  // The exact full name a NORLA integer attribute must carry for its value to reach set.
  const char* name;
  // Member setter applied to the shared NORLA property object with the attribute's integer value.
  void (ZvGexaNorlaIntegerProperties::*set)(int);
};

// Each key is compared in full, so a name that starts with NORLA but matches no key still creates
// the property object yet sets nothing.
constexpr ZvNorlaKey kNorlaKeys[] = {
    {"NORLA MATERIAL OVERRIDDEN", &ZvGexaNorlaIntegerProperties::SetMaterialOverriden},
    {"NORLA MATERIAL ID", &ZvGexaNorlaIntegerProperties::SetMaterialId},
    {"NORLA SUBCATEGORY ID", &ZvGexaNorlaIntegerProperties::SetSubcategoryId},
    {"NORLA CATEGORY ID", &ZvGexaNorlaIntegerProperties::SetCategoryId},
    {"NORLA ELEMENT ID", &ZvGexaNorlaIntegerProperties::SetElementId},
};

}  // namespace

// Turns each tilde followed by a digit 0 to 5 into the kCommentEscapes entry at that digit, so ~3
// becomes $ and ~0 a tilde; other characters are copied. Appends to result without clearing it,
// and a failure with ZV_FAIL is treated by ProcessAttributes as a malformed attribute.
ZvResultCode UnescapeCommentText(const ZvStdString& text, ZvStdString& result) {
  ZV_CHECK(text.IsOkay());
  const char* chars = text.c_str();
  const uint32_t length = text.size();
  for (uint32_t i = 0; i < length; ++i) {
    char c = chars[i];
    if (c == '~') {
      // A tilde as the last character has no digit to read.
      if (i + 1 >= length) ZV_FAIL_WITH(ZV_FAIL);
      const char digit = chars[++i];
      if (digit < '0' || digit > '5') ZV_FAIL_WITH(ZV_FAIL);
      c = kCommentEscapes[digit - '0'];
    }
    result += c;
    // Checked after every append so an allocation failure surfaces as ZV_OUT_OF_MEMORY, which
    // ProcessAttributes propagates rather than logs.
    if (result.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// Maps a 0 to 255 palette index to percentages num / denominator × 100: 0 is black, 1 to 7 the
// basic colours, 8 and 9 greys of 1/3 and 2/3, 250 to 255 greys of 2/7 up to 7/7, and 10 to 249
// ten shades for each of 24 hues.
ZvResultCode ZvGexaSatProcessor::BuildColorIndexPalette(int index, ZvGexaColor*& out) {
  // Outside 0 to 255 no colour is made, out keeps its value and success is returned.
  if (index < 0 || index > 255) return ZV_OK;
  int num[3] = {0, 0, 0};
  int denominator = 63;
  // Index 0 keeps all numerators at 0 over 63, giving black.
  if (index == 0) {
  } else if (index <= 7) {
    static constexpr int kBasic[8][3] = {{0, 0, 0},   {63, 0, 0},  {63, 63, 0}, {0, 63, 0},
                                         {0, 63, 63}, {0, 0, 63},  {63, 0, 63}, {63, 63, 63}};
    for (int c = 0; c < 3; ++c) num[c] = kBasic[index][c];
  } else if (index <= 9) {
    denominator = 3;
    num[0] = num[1] = num[2] = index - 7;
  } else if (index >= 250) {
    denominator = 7;
    // Example: 250 gives 2/7, about 28.57 percent in each component; 255 gives 7/7, full white.
    num[0] = num[1] = num[2] = index - 248;
  } else {
    // Example: index 23 gives offset 13, group 1 (hue 63, 16, 0), level 1 and pale; the rows give
    // 51, 32 and 26 over 63, about 80.95, 50.79 and 41.27 percent.
    const int group = (index - 10) / 10;
    const int level = ((index - 10) % 10) / 2;
    // Even offsets take the pure value and odd offsets the pale value of the same level.
    const bool pale = (index - 10) % 2 == 1;
    for (int c = 0; c < 3; ++c) num[c] = PaletteLevelValue(kPaletteHues[group][c], level, pale);
  }
  ZV_CHECK(NewColor(PalettePercent(num[0], denominator), PalettePercent(num[1], denominator),
                    PalettePercent(num[2], denominator), out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityColor* record,
                                              ZvGexaAttribute*& out) {
  ZvGexaColor* colour = nullptr;
  // Components are fractions scaled by 100 to percentages.
  ZV_CHECK(NewColor(record->red * 100.0, record->green * 100.0, record->blue * 100.0, colour));
  // The opacity is a fraction in both models.
  if (record->hasOpacity) colour->SetOpacity(record->opacity);
  out = colour;
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntitySGColor* record,
                                              ZvGexaAttribute*& out) {
  // The same scaling by 100 as the entity colour, with no opacity.
  ZV_CHECK(NewColor(record->red * 100.0, record->green * 100.0, record->blue * 100.0, out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityGSSLColor* record,
                                              ZvGexaAttribute*& out) {
  // GSSL components go to the colour unscaled, unlike the entity and SG colours.
  ZV_CHECK(NewColor(record->red, record->green, record->blue, out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityTwickColor* record,
                                              ZvGexaAttribute*& out) {
  ZvGexaColor* colour = nullptr;
  ZV_CHECK(BuildColorIndexPalette(record->colourIndex, colour));
  // An index outside 0 to 255 yields no colour, so out stays as ProcessAttribute set it and the
  // record adds nothing.
  if (colour != nullptr) out = colour;
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityTwickTrueColor* record,
                                              ZvGexaAttribute*& out) {
  const int32_t value = record->packedColour;
  // The packed value holds red, green and blue bytes from bit 16 down; dividing by 2.55 maps 0 to
  // 255 onto percent, so 0x336699 gives 20, 40 and 60.
  ZV_CHECK(NewColor(((value >> 16) & 255) / 2.55, ((value >> 8) & 255) / 2.55,
                    (value & 255) / 2.55, out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessColor(const ZvSatEntityRVOColor* record,
                                              ZvGexaAttribute*& out) {
  // Only the remainder mod 8 chooses the colour, so 13 gives entry 5 (100, 100, 0); a negative
  // number leaves a negative remainder in C++, which fails and is logged and dropped by
  // ProcessAttributes.
  const int32_t remainder = record->colourNumber % 8;
  if (remainder < 0) ZV_FAIL_WITH(ZV_FAIL);
  const double* rgb = kRvoColours[remainder];
  ZV_CHECK(NewColor(rgb[0], rgb[1], rgb[2], out));
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessLayer(const ZvSatEntityGSSLLayer* record,
                                              ZvGexaAttribute*& out) {
  ZV_CHECK(record->levels.IsOkay());
  ZvStdAutoPtr<ZvGexaLevel> level(new ZvGexaLevel());
  ZV_CHECK(level.IsOkay());
  for (uint32_t i = 0; i < record->levels.size(); ++i) {
    // Each level number is cast to unsigned and added in record order.
    ZV_CHECK(level->AddLevel(static_cast<unsigned int>(record->levels[i])));
  }
  // Ownership passes to out only after every level was added; on an earlier failure the auto
  // pointer still holds the level.
  out = level.release();
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessZVComment(const ZvSatEntityZVComment* record,
                                                  ZvGexaAttribute*& out) {
  ZvStdString text;
  // A bad escape fails here, before any property is allocated.
  ZV_CHECK(UnescapeCommentText(record->comment, text));
  ZvStdAutoPtr<ZvGexaCommentProperty> comment(new ZvGexaCommentProperty());
  ZV_CHECK(comment.IsOkay());
  ZV_CHECK(comment->SetComment(text));
  out = comment.release();
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessZVFaceNumber(const ZvSatEntityZVFaceNumber* record,
                                                     ZvGexaAttribute*& out) {
  ZvGexaFaceNumberProperty* number = new ZvGexaFaceNumberProperty();
  if (number == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  number->SetFaceNumber(record->faceNumber);
  out = number;
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessDisplayAttribute(const ZvSatEntityDisplayAttrib* record,
                                                         ZvGexaAttribute*& out) {
  // Only a display flag of 0 yields a blanked property; any other flag yields no attribute.
  if (record->displayFlag != 0) return ZV_OK;
  ZvGexaBlankedProperty* blanked = new ZvGexaBlankedProperty();
  if (blanked == nullptr) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out = blanked;
  return ZV_OK;
}

ZvResultCode ZvGexaSatProcessor::ProcessAttribute(const ZvSatEntityAttribBase* record,
                                                  ZvGexaAttribute*& out) {
  // Cleared first so unknown tags, including the integer attributes ProcessAttributes also passes
  // here, yield no attribute.
  out = nullptr;
  if (record == nullptr) return ZV_OK;
  // Each static_cast relies on GetType naming the record's real type.
  switch (record->GetType()) {
    case kZvSatTagEntityColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntityColor*>(record), out));
      break;
    case kZvSatTagEntityDisplayAttrib:
      ZV_CHECK(ProcessDisplayAttribute(static_cast<const ZvSatEntityDisplayAttrib*>(record), out));
      break;
    case kZvSatTagEntityGSSLColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntityGSSLColor*>(record), out));
      break;
    case kZvSatTagEntityGSSLLayer:
      ZV_CHECK(ProcessLayer(static_cast<const ZvSatEntityGSSLLayer*>(record), out));
      break;
    case kZvSatTagEntityRVOColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntityRVOColor*>(record), out));
      break;
    case kZvSatTagEntitySGColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntitySGColor*>(record), out));
      break;
    case kZvSatTagEntityZVComment:
      ZV_CHECK(ProcessZVComment(static_cast<const ZvSatEntityZVComment*>(record), out));
      break;
    case kZvSatTagEntityZVFaceNumber:
      ZV_CHECK(ProcessZVFaceNumber(static_cast<const ZvSatEntityZVFaceNumber*>(record), out));
      break;
    case kZvSatTagEntityTwickColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntityTwickColor*>(record), out));
      break;
    case kZvSatTagEntityTwickTrueColor:
      ZV_CHECK(ProcessColor(static_cast<const ZvSatEntityTwickTrueColor*>(record), out));
      break;
    default:
      break;
  }
  return ZV_OK;
}

// Links the results onto the first attribute built: every other attribute in chain order, then a
// single colour of the highest precedence found, then the NORLA property object if any NORLA
// integer was seen; chain is null when nothing was built.
ZvResultCode ZvGexaSatProcessor::ProcessAttributes(const ZvSatEntityBase* entity,
                                                   ZvGexaAttribute*& chain) {
  chain = nullptr;
  if (entity == nullptr) return ZV_OK;
  // One record of the chain converted on its own. A malformed attribute (a negative rvo colour,
  // a bad comment escape) is logged and dropped, so that a cosmetic record never costs the
  // entity; running out of memory still fails.
  auto convert = [this](int32_t index, const ZvSatEntityAttribBase* record,
                        ZvGexaAttribute*& out) -> ZvResultCode {
    const ZvResultCode rc = ProcessAttribute(record, out);
    if (rc == ZV_OK || rc == ZV_OUT_OF_MEMORY) return rc;
    out = nullptr;
    ZvStdString text("Ignoring malformed attribute #");
    char number[16];
    // The chain index is written in decimal; 16 characters hold any int32 value with its sign.
    const std::to_chars_result written = std::to_chars(number, number + sizeof(number), index);
    text += ZvStdString(number, static_cast<uint32_t>(written.ptr - number));
    text += " of type ";
    text += record->GetTypeName();
    if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(logger.SendWithReason(ZvSeverityWarning, text, rc));
    return ZV_OK;
  };
  ZvStdAutoPtr<ZvGexaAttribute> built;
  ZvStdAutoPtr<ZvGexaNorlaIntegerProperties> norla;
  // One slot per colour rank; a later record of the same tag overwrites an earlier one, so the
  // last of each kind counts.
  const ZvSatEntityAttribBase* colours[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int32_t colourIndices[5] = {-1, -1, -1, -1, -1};
  const int32_t first = entity->GetAttributePointer();
  // Records already walked: a chain that loops anywhere ends where it closes.
  ZvStdSet<int32_t> visited;
  // The walk stops at -1, at a record already visited, at an index Get cannot resolve, or when
  // next returns to the first index.
  for (int32_t index = first; index != -1;) {
    if (visited.find(index) != visited.end()) break;
    visited.insert(index);
    ZV_CHECK(visited.IsOkay());
    const ZvSatEntityAttribBase* record = ZvSatEntityAttribBase::Get(satFile, index);
    // An unresolved index ends the walk; attributes built so far are kept.
    if (record == nullptr) break;
    const ZvSatTypeTag tag = record->GetType();
    const int rank = ColourRank(tag);
    if (rank >= 0) {
      colours[rank] = record;
      colourIndices[rank] = index;
    } else if (tag != kZvSatTagEntitySGColor) {
      if (tag == kZvSatTagEntityIntegerGenAttrib) {
        const ZvSatEntityIntegerGenAttrib* integer =
            static_cast<const ZvSatEntityIntegerGenAttrib*>(record);
        ZV_CHECK(integer->name.IsOkay());
        // Every name starting with NORLA shares one property object, created on the first such
        // name.
        if (integer->name.size() >= 5 && std::strncmp(integer->name.c_str(), "NORLA", 5) == 0) {
          if (norla.get() == nullptr) {
            norla.reset(new ZvGexaNorlaIntegerProperties());
            ZV_CHECK(norla.IsOkay());
          }
          for (const ZvNorlaKey& key : kNorlaKeys) {
            if (std::strcmp(integer->name.c_str(), key.name) == 0) {
              (norla.get()->*key.set)(integer->value);
            }
          }
        }
      }
      ZvGexaAttribute* attribute = nullptr;
      // Integer records also pass through convert; ProcessAttribute builds nothing for their tag,
      // so they contribute only through the NORLA object.
      ZV_CHECK(convert(index, record, attribute));
      if (attribute != nullptr) {
        if (built.get() == nullptr) {
          // The first attribute built becomes the head, and later ones are appended to it with
          // AddAttribute.
          built.reset(attribute);
        } else {
          built->AddAttribute(attribute);
        }
      }
    }
    index = record->next;
    if (index == first) break;
  }
  // Only the lowest filled rank is converted: the break means a colour that converts to nothing or
  // is dropped as malformed is not replaced by one of lower precedence.
  for (int rank = 0; rank < 5; ++rank) {
    if (colours[rank] == nullptr) continue;
    ZvGexaAttribute* colour = nullptr;
    ZV_CHECK(convert(colourIndices[rank], colours[rank], colour));
    if (colour != nullptr) {
      if (built.get() == nullptr) {
        built.reset(colour);
      } else {
        built->AddAttribute(colour);
      }
    }
    break;
  }
  // The NORLA properties are attached last, after the colour.
  if (norla.get() != nullptr) {
    if (built.get() == nullptr) {
      built.reset(norla.release());
    } else {
      built->AddAttribute(norla.release());
    }
  }
  // Ownership of the whole chain passes to the caller.
  chain = built.release();
  return ZV_OK;
}
