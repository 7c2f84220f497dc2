// Attribute records.
#include "ZvSatAttributes.h"

#include <new>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvStdAutoPtr.h"

#include "ZvSatLowerDefinitionBody.h"

// Creation, copying, casting and lookup of one attribute class over its base.
#define ZV_SAT_ATTRIBUTE_BODY(Class, Base, Tag, Word)                         \
  ZV_SAT_RECORD_PROTOCOL_BODY(Class, ZvSatEntityBase, Base, Tag, Word)       \
  const Class* Class::Get(const ZvSatFile& file, int index) {                \
    return static_cast<const Class*>(ZvSatLookupEntity(file, index, Tag));   \
  }

// A class without fields of its own: its base's reading, writing and copying.
#define ZV_SAT_PLAIN_ATTRIBUTE_BODY(Class, Base, Tag, Word)                   \
  ZV_SAT_ATTRIBUTE_BODY(Class, Base, Tag, Word)                              \
  ZvResultCode Class::Read(ZvSatAbstractInput& input) {                      \
    ZV_CHECK(Base::Read(input));                                             \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::Write(ZvSatAbstractOutput& output) const {             \
    ZV_CHECK(Base::Write(output));                                           \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::CopyTo(Class* target) const {                          \
    ZV_CHECK(Base::CopyTo(target));                                          \
    return ZV_OK;                                                            \
  }

// A class with one integer field after its base's fields.
#define ZV_SAT_INT_ATTRIBUTE_BODY(Class, Base, Tag, Word, Field)              \
  ZV_SAT_ATTRIBUTE_BODY(Class, Base, Tag, Word)                              \
  ZvResultCode Class::Read(ZvSatAbstractInput& input) {                      \
    ZV_CHECK(Base::Read(input));                                             \
    ZV_CHECK(input.ReadInt(Field));                                          \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::Write(ZvSatAbstractOutput& output) const {             \
    ZV_CHECK(Base::Write(output));                                           \
    ZV_CHECK(output.WriteInt(static_cast<int>(Field)));                      \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::CopyTo(Class* target) const {                          \
    ZV_CHECK(Base::CopyTo(target));                                          \
    target->Field = Field;                                                   \
    return ZV_OK;                                                            \
  }

// A class with one string field after its base's fields.
#define ZV_SAT_STRING_ATTRIBUTE_BODY(Class, Base, Tag, Word, Field)           \
  ZV_SAT_ATTRIBUTE_BODY(Class, Base, Tag, Word)                              \
  ZvResultCode Class::Read(ZvSatAbstractInput& input) {                      \
    ZV_CHECK(Base::Read(input));                                             \
    ZV_CHECK(input.ReadString(Field));                                       \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::Write(ZvSatAbstractOutput& output) const {             \
    ZV_CHECK(Base::Write(output));                                           \
    ZV_CHECK(output.WriteString(Field));                                     \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::CopyTo(Class* target) const {                          \
    ZV_CHECK(Base::CopyTo(target));                                          \
    ZV_CHECK(CopyString(Field, target->Field));                              \
    return ZV_OK;                                                            \
  }

namespace {

// Assigns a string and checks it; 1002 when the copy is left in its error state.
ZvResultCode CopyString(const ZvStdString& source, ZvStdString& target) {
  // When a record copies into itself, source and target are the same string, so nothing is
  // assigned and the call succeeds.
  if (&source == &target) return ZV_OK;
  // The assignment has no result of its own; the string's state is checked right after, and a
  // failed copy answers ZV_OUT_OF_MEMORY.
  target = source;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// Reads the three reals of a colour.
ZvResultCode ReadRgb(ZvSatAbstractInput& input, double& red, double& green, double& blue) {
  // The components are read in the order red, green, blue. The first failure stops the reading, so
  // the components after it keep the values they held.
  ZV_CHECK(input.ReadReal(red));
  ZV_CHECK(input.ReadReal(green));
  ZV_CHECK(input.ReadReal(blue));
  return ZV_OK;
}

// Writes the components in the same order that ReadRgb reads them, so a colour written here reads
// back into the same three fields.
ZvResultCode WriteRgb(ZvSatAbstractOutput& output, double red, double green, double blue) {
  ZV_CHECK(output.WriteReal(red));
  ZV_CHECK(output.WriteReal(green));
  ZV_CHECK(output.WriteReal(blue));
  return ZV_OK;
}

}  // namespace

// ---- Attribute base --------------------------------------------------------------------------

ZV_SAT_ATTRIBUTE_BODY(ZvSatEntityAttribBase, ZvSatEntityBase, kZvSatTagEntityAttribBase, "attrib")

ZvResultCode ZvSatEntityAttribBase::Read(ZvSatAbstractInput& input) {
  // After the entity base's own fields come the next, previous and owner pointers, in that order.
  // Write and RenumberSatPointers handle the same three.
  ZV_CHECK(ZvSatEntityBase::Read(input));
  ZV_CHECK(input.ReadPointer(next));
  ZV_CHECK(input.ReadPointer(previous));
  ZV_CHECK(input.ReadPointer(owner));
  // The kept integers are present only when the version and the file kind call for them. Otherwise
  // none are read, and keptIntegers keeps the values it held.
  if (ZvSatAttribCarriesKeptIntegers(input.GetVersion(), input.IsTarnwickKeelformFile())) {
    for (int i = 0; i < kZvSatAttribKeptIntegers; ++i) ZV_CHECK(input.ReadInt(keptIntegers[i]));
  }
  return ZV_OK;
}

// Mirrors Read field for field. The test for the kept integers uses the output's version, so a
// record read at one version and written at another can gain or lose those integers.
ZvResultCode ZvSatEntityAttribBase::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityBase::Write(output));
  ZV_CHECK(output.WritePointer(next));
  ZV_CHECK(output.WritePointer(previous));
  ZV_CHECK(output.WritePointer(owner));
  if (ZvSatAttribCarriesKeptIntegers(output.GetVersion(), output.IsTarnwickKeelformFile())) {
    for (int i = 0; i < kZvSatAttribKeptIntegers; ++i)
      ZV_CHECK(output.WriteInt(static_cast<int>(keptIntegers[i])));
  }
  return ZV_OK;
}

// All the kept integers are copied, whether or not the version they were read at carried them.
ZvResultCode ZvSatEntityAttribBase::CopyTo(ZvSatEntityAttribBase* target) const {
  ZV_CHECK(ZvSatEntityBase::CopyTo(target));
  target->next = next;
  target->previous = previous;
  target->owner = owner;
  for (int i = 0; i < kZvSatAttribKeptIntegers; ++i) target->keptIntegers[i] = keptIntegers[i];
  return ZV_OK;
}

// Only the three pointers are renumbered; the kept integers are left as they are.
ZvResultCode ZvSatEntityAttribBase::RenumberSatPointers(const ZvSatRenumberer& renumberer) {
  ZV_CHECK(ZvSatEntityBase::RenumberSatPointers(renumberer));
  ZV_CHECK(renumberer.Renumber(next));
  ZV_CHECK(renumberer.Renumber(previous));
  ZV_CHECK(renumberer.Renumber(owner));
  return ZV_OK;
}

// ---- "st" family -----------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntitySTAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntitySTAttribBase, "st-attrib")

ZV_SAT_ATTRIBUTE_BODY(ZvSatEntityColor, ZvSatEntitySTAttribBase, kZvSatTagEntityColor,
                      "rgb_color-st-attrib")

ZvResultCode ZvSatEntityColor::Read(ZvSatAbstractInput& input) {
  // The colour follows the st-attrib fields: three reals, then an optional opacity.
  ZV_CHECK(ZvSatEntitySTAttribBase::Read(input));
  ZV_CHECK(ReadRgb(input, red, green, blue));
  // Anything but the terminator after blue is the opacity.
  char next = 0;
  // The next character decides whether an opacity follows. For "0.5 0.5 0.5 #" hasOpacity is
  // false; for "0.5 0.5 0.5 0.25 #" the opacity is read as 0.25.
  ZV_CHECK(input.PeekChar(next));
  hasOpacity = next != '#';
  // The opacity is reset first, so a record read without one holds 1.0 and not an older value.
  opacity = 1.0;
  if (hasOpacity) ZV_CHECK(input.ReadReal(opacity));
  return ZV_OK;
}

// The opacity is written only when the record was read with one, so its text keeps the same shape
// when read back.
ZvResultCode ZvSatEntityColor::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntitySTAttribBase::Write(output));
  ZV_CHECK(WriteRgb(output, red, green, blue));
  if (hasOpacity) ZV_CHECK(output.WriteReal(opacity));
  return ZV_OK;
}

// Both the flag and the opacity are copied, so a copy writes exactly what the original would
// write.
ZvResultCode ZvSatEntityColor::CopyTo(ZvSatEntityColor* target) const {
  ZV_CHECK(ZvSatEntitySTAttribBase::CopyTo(target));
  target->red = red;
  target->green = green;
  target->blue = blue;
  target->hasOpacity = hasOpacity;
  target->opacity = opacity;
  return ZV_OK;
}

// The record holds a single integer, displayFlag, read after the st-attrib fields.
ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityDisplayAttrib, ZvSatEntitySTAttribBase,
                          kZvSatTagEntityDisplayAttrib, "display_attribute-st-attrib", displayFlag)

// ---- IGES family -----------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntityGSSLAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntityGSSLAttribBase, "attrib_gssl_iges-attrib")

ZV_SAT_ATTRIBUTE_BODY(ZvSatEntityGSSLColor, ZvSatEntityGSSLAttribBase,
                      kZvSatTagEntityGSSLColor, "attrib_gssl_iges_color-attrib_gssl_iges-attrib")

ZvResultCode ZvSatEntityGSSLColor::Read(ZvSatAbstractInput& input) {
  // The order is colour number, then the three components, then the colour name; Write keeps the
  // same order.
  ZV_CHECK(ZvSatEntityGSSLAttribBase::Read(input));
  ZV_CHECK(input.ReadInt(colourNumber));
  ZV_CHECK(ReadRgb(input, red, green, blue));
  ZV_CHECK(input.ReadString(colourName));
  return ZV_OK;
}

ZvResultCode ZvSatEntityGSSLColor::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityGSSLAttribBase::Write(output));
  ZV_CHECK(output.WriteInt(static_cast<int>(colourNumber)));
  ZV_CHECK(WriteRgb(output, red, green, blue));
  ZV_CHECK(output.WriteString(colourName));
  return ZV_OK;
}

// The name goes through CopyString, which leaves it alone when target is this and reports a failed
// copy.
ZvResultCode ZvSatEntityGSSLColor::CopyTo(ZvSatEntityGSSLColor* target) const {
  ZV_CHECK(ZvSatEntityGSSLAttribBase::CopyTo(target));
  target->colourNumber = colourNumber;
  target->red = red;
  target->green = green;
  target->blue = blue;
  ZV_CHECK(CopyString(colourName, target->colourName));
  return ZV_OK;
}

// Creation and lookup come from the macro. Reading, writing and copying are written out below,
// because the record holds a list.
ZV_SAT_ATTRIBUTE_BODY(ZvSatEntityGSSLLayer, ZvSatEntityGSSLAttribBase,
                      kZvSatTagEntityGSSLLayer, "attrib_gssl_iges_layer-attrib_gssl_iges-attrib")

ZvResultCode ZvSatEntityGSSLLayer::Read(ZvSatAbstractInput& input) {
  // The record's text is: count, level flag, then count level numbers.
  ZV_CHECK(ZvSatEntityGSSLAttribBase::Read(input));
  // The count is checked before the flag is read, so a negative count fails without touching
  // levelFlag.
  int32_t count = 0;
  ZV_CHECK(input.ReadInt(count));
  // A negative count is no count. The list grows only as numbers are actually read, so that
  // a huge count in a short file fails at the end of the text instead of sizing the list.
  if (count < 0) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(input.ReadInt(levelFlag));
  // Both the count and the list are cleared, so reading the record again does not append to the
  // levels of an earlier read.
  levelCount = 0;
  levels = ZvStdVector<int32_t>();
  // levelCount always equals the number of levels held. With a count of 3 and a file that ends
  // after two numbers, the list holds 2 levels, levelCount is 2, and the read fails.
  for (int32_t i = 0; i < count; ++i) {
    int32_t level = 0;
    ZV_CHECK(input.ReadInt(level));
    levels.push_back(level);
    if (levels.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    levelCount = i + 1;
  }
  return ZV_OK;
}

// The count written comes from levels.size() and not from levelCount. Two levels in the list write
// "2 flag l0 l1", whatever levelCount says.
ZvResultCode ZvSatEntityGSSLLayer::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityGSSLAttribBase::Write(output));
  // The list's state is checked before its size is trusted.
  if (levels.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The count written is that of the levels written, so the text always reads back.
  uint32_t count = levels.size();
  ZV_CHECK(output.WriteInt(static_cast<int>(count)));
  ZV_CHECK(output.WriteInt(static_cast<int>(levelFlag)));
  for (uint32_t i = 0; i < count; ++i) ZV_CHECK(output.WriteInt(static_cast<int>(levels[i])));
  return ZV_OK;
}

// levelCount is copied as a field of its own, apart from the list.
ZvResultCode ZvSatEntityGSSLLayer::CopyTo(ZvSatEntityGSSLLayer* target) const {
  ZV_CHECK(ZvSatEntityGSSLAttribBase::CopyTo(target));
  target->levelCount = levelCount;
  target->levelFlag = levelFlag;
  // A copy into itself skips the vector assignment; the other fields have already been assigned to
  // themselves harmlessly.
  if (target != this) {
    target->levels = levels;
    if (target->levels.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  return ZV_OK;
}

// ---- "rvo" family ----------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntityRVOAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntityRVOAttribBase, "rvo-attrib")

ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityRVOColor, ZvSatEntityRVOAttribBase,
                          kZvSatTagEntityRVOColor, "colour-rvo-attrib", colourNumber)

// ---- "sg" family -----------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntitySGAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntitySGAttribBase, "sg-attrib")

ZV_SAT_ATTRIBUTE_BODY(ZvSatEntitySGColor, ZvSatEntitySGAttribBase, kZvSatTagEntitySGColor,
                      "sti_colour_lwattr-sg-attrib")

ZvResultCode ZvSatEntitySGColor::Read(ZvSatAbstractInput& input) {
  // Only a formFlag of exactly 1 brings the four form integers; any other value goes straight on
  // to the colour.
  ZV_CHECK(ZvSatEntitySGAttribBase::Read(input));
  ZV_CHECK(input.ReadInt(formFlag));
  // With formFlag 1 the text reads "1 i0 i1 i2 i3 r g b"; with 0 it reads "0 r g b".
  if (formFlag == 1) {
    for (int32_t& value : formIntegers) ZV_CHECK(input.ReadInt(value));
  }
  ZV_CHECK(ReadRgb(input, red, green, blue));
  return ZV_OK;
}

ZvResultCode ZvSatEntitySGColor::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntitySGAttribBase::Write(output));
  ZV_CHECK(output.WriteInt(static_cast<int>(formFlag)));
  // The form integers are written under the same test as Read, so they appear in the text only
  // when they were read from it.
  if (formFlag == 1) {
    for (int32_t value : formIntegers) ZV_CHECK(output.WriteInt(static_cast<int>(value)));
  }
  ZV_CHECK(WriteRgb(output, red, green, blue));
  return ZV_OK;
}

// All four form integers are copied whatever formFlag holds; Write leaves them out unless the flag
// is 1.
ZvResultCode ZvSatEntitySGColor::CopyTo(ZvSatEntitySGColor* target) const {
  ZV_CHECK(ZvSatEntitySGAttribBase::CopyTo(target));
  target->formFlag = formFlag;
  for (int i = 0; i < 4; ++i) target->formIntegers[i] = formIntegers[i];
  target->red = red;
  target->green = green;
  target->blue = blue;
  return ZV_OK;
}

// ---- "lorandel" family -----------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntityZVAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntityZVAttribBase, "lorandel-attrib")

ZV_SAT_STRING_ATTRIBUTE_BODY(ZvSatEntityZVComment, ZvSatEntityAttribBase,
                             kZvSatTagEntityZVComment, "comment-lorandel-attrib", comment)

ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityZVFaceNumber, ZvSatEntityAttribBase,
                          kZvSatTagEntityZVFaceNumber, "face_number-lorandel-attrib", faceNumber)

// ---- "twick" family --------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntityTwickAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntityTwickAttribBase, "twick-attrib")

ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityTwickColor, ZvSatEntityTwickAttribBase,
                          kZvSatTagEntityTwickColor, "color-twick-attrib", colourIndex)

ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityTwickTrueColor, ZvSatEntityTwickAttribBase,
                          kZvSatTagEntityTwickTrueColor, "truecolor-twick-attrib", packedColour)

// ---- "gen" family ----------------------------------------------------------------------------

ZV_SAT_PLAIN_ATTRIBUTE_BODY(ZvSatEntityGenAttribBase, ZvSatEntityAttribBase,
                            kZvSatTagEntityGenAttribBase, "gen-attrib")

ZV_SAT_ATTRIBUTE_BODY(ZvSatEntityNameGenAttrib, ZvSatEntityGenAttribBase,
                      kZvSatTagEntityNameGenAttrib, "name_attrib-gen-attrib")

const char* ZvSatEntityNameGenAttrib::DefaultWord(int position) {
  // Split, merge, transform and copy actions of a plain named attribute.
  static const char* const kDefaults[kZvSatNameAttribWords] = {"keep", "keep_kept", "ignore",
                                                               "copy"};
  // Positions 0 to 3 give "keep", "keep_kept", "ignore" and "copy". Any position outside that
  // range gives "keep": 5 gives "keep", and so does -1.
  return position >= 0 && position < kZvSatNameAttribWords ? kDefaults[position] : "keep";
}

namespace {

// Number of action words present at a version: three below 600, four from 600 to 1599, none
// from 1600.
int NameWordCount(unsigned int version) {
  // Worked examples: version 500 gives 3, 700 gives 4, 1600 gives 0.
  if (version >= 1600) return 0;
  return version >= 600 ? 4 : 3;
}

}  // namespace

// Only the first NameWordCount words are read. The words after them keep whatever they held, so at
// version 500 words[3] is not touched.
ZvResultCode ZvSatEntityNameGenAttrib::Read(ZvSatAbstractInput& input) {
  ZV_CHECK(ZvSatEntityGenAttribBase::Read(input));
  int count = NameWordCount(input.GetVersion());
  // At 1600 and later no words are read and the name follows the gen-attrib fields directly.
  for (int i = 0; i < count; ++i) ZV_CHECK(input.ReadEnum(words[i]));
  ZV_CHECK(input.ReadString(name));
  return ZV_OK;
}

// The number of words written follows the output's version, not the version the record was read
// at.
ZvResultCode ZvSatEntityNameGenAttrib::Write(ZvSatAbstractOutput& output) const {
  ZV_CHECK(ZvSatEntityGenAttribBase::Write(output));
  int count = NameWordCount(output.GetVersion());
  for (int i = 0; i < count; ++i) {
    // Each word's state is checked before its length is used.
    if (words[i].IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    // A record read at 500 and written at 700 writes four words. If words[3] is empty, its default
    // "copy" is written in its place.
    if (words[i].length() != 0) {
      ZV_CHECK(output.WriteEnum(words[i]));
    } else {
      // A word the record does not hold (read at a version without it) gets its default, so
      // that the text never holds an empty word.
      ZvStdString word(DefaultWord(i));
      if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_CHECK(output.WriteEnum(word));
    }
  }
  ZV_CHECK(output.WriteString(name));
  return ZV_OK;
}

// Every word is copied up to kZvSatNameAttribWords, not only those that the version read, so the
// copy writes the same text at any version.
ZvResultCode ZvSatEntityNameGenAttrib::CopyTo(ZvSatEntityNameGenAttrib* target) const {
  ZV_CHECK(ZvSatEntityGenAttribBase::CopyTo(target));
  for (int i = 0; i < kZvSatNameAttribWords; ++i) ZV_CHECK(CopyString(words[i], target->words[i]));
  ZV_CHECK(CopyString(name, target->name));
  return ZV_OK;
}

// The string value comes after the action words and the name of the named attribute; the integer
// subclass below places its value the same way.
ZV_SAT_STRING_ATTRIBUTE_BODY(ZvSatEntityStringGenAttrib, ZvSatEntityNameGenAttrib,
                             kZvSatTagEntityStringGenAttrib, "string_attrib-name_attrib-gen-attrib",
                             value)

ZV_SAT_INT_ATTRIBUTE_BODY(ZvSatEntityIntegerGenAttrib, ZvSatEntityNameGenAttrib,
                          kZvSatTagEntityIntegerGenAttrib, "integer_attrib-name_attrib-gen-attrib",
                          value)
