// Attribute records: the attribute base, the standard ("st" and IGES) attributes, and the
// vendor and named attributes. Every attribute lies in the doubly linked chain of its owner's
// attributes; the classes move fields between text and memory and interpret nothing.
//
// Text of every attribute: the entity fields (attribute pointer, history number from 700), next,
// previous and owner pointers, eighteen kept integers above version 1500 in files that are not
// Keelform files, then the class's own fields. The fields are public data members.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvSatClassProtocol.h"
#include "ZvSatRecord.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

// The protocol of one attribute class (slot 8, renumbering, is the attribute base's).
#define ZV_SAT_ATTRIBUTE_PROTOCOL(Class)                                   \
  ZV_SAT_CLASS_PROTOCOL(Class, ZvSatEntityBase)                            \
  static const Class* Get(const ZvSatFile& file, int index);

// Number of kept integers of an attribute record above version 1500.
constexpr int kZvSatAttribKeptIntegers = 18;

// Whether the attributes of a file carry the kept integers after their owner: above version 1500
// in files that are not Keelform files (every attribute of the files of 1600 to 2100 has them).
// Keelform files have none at any version: a current program's 22600 file writes a colour as
// "rgb_color-st-attrib $-1 -1 $5 $-1 $1 r g b 1 #", its reals right after the owner.
inline bool ZvSatAttribCarriesKeptIntegers(unsigned int version, unsigned int keelform) {
  return version > 1500 && keelform == 0;
}

// "attrib": the base of every attribute, also the inner record of unknown "...-attrib" words.
class ZvSatEntityAttribBase : public ZvSatEntityBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityAttribBase)
  // The entity's attribute pointer, then next, previous and owner.
  ZvResultCode RenumberSatPointers(const ZvSatRenumberer& renumberer) override;

  int32_t next = -1;      // following attribute of the owner; -1 for the last
  int32_t previous = -1;  // preceding attribute of the owner; -1 for the first
  int32_t owner = -1;     // the entity the attribute belongs to
  // Above version 1500 in files that are not Keelform files, kept as read; 0 for a record read
  // without them or built anew.
  int32_t keptIntegers[kZvSatAttribKeptIntegers] = {};
};

// ---- "st" family -----------------------------------------------------------------------------

// "st-attrib": no fields of its own.
class ZvSatEntitySTAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntitySTAttribBase)
};

// "rgb_color-st-attrib": components as fractions 0 to 1 (not checked). Files of newer programs
// write a fourth real, the opacity (1 for opaque): read when a field follows blue, and written
// back only for a record that has one.
class ZvSatEntityColor : public ZvSatEntitySTAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityColor)

  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  bool hasOpacity = false;
  double opacity = 1.0;
};

// "display_attribute-st-attrib": 0 means the owner is blanked.
class ZvSatEntityDisplayAttrib : public ZvSatEntitySTAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityDisplayAttrib)

  int32_t displayFlag = 0;
};

// ---- IGES family -----------------------------------------------------------------------------

// "attrib_gssl_iges-attrib": no fields of its own.
class ZvSatEntityGSSLAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityGSSLAttribBase)
};

// "attrib_gssl_iges_color-attrib_gssl_iges-attrib": components as percentages 0 to 100.
class ZvSatEntityGSSLColor : public ZvSatEntityGSSLAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityGSSLColor)

  int32_t colourNumber = 0;  // kept, not interpreted
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
  ZvStdString colourName;  // kept, not interpreted
};

// "attrib_gssl_iges_layer-attrib_gssl_iges-attrib": a level count, a flag and the levels.
class ZvSatEntityGSSLLayer : public ZvSatEntityGSSLAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityGSSLLayer)

  int32_t levelCount = 0;  // equals the number of levels
  int32_t levelFlag = 0;   // kept, not interpreted
  ZvStdVector<int32_t> levels;
};

// ---- "rvo" family ----------------------------------------------------------------------------

// "rvo-attrib": no fields of its own.
class ZvSatEntityRVOAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityRVOAttribBase)
};

// "colour-rvo-attrib": a colour number (modulo 8 one of eight basic colours).
class ZvSatEntityRVOColor : public ZvSatEntityRVOAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityRVOColor)

  int32_t colourNumber = 0;
};

// ---- "sg" family -----------------------------------------------------------------------------

// "sg-attrib": no fields of its own.
class ZvSatEntitySGAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntitySGAttribBase)
};

// "sti_colour_lwattr-sg-attrib": a form flag, four kept integers when the flag is 1, then the
// components as fractions 0 to 1.
class ZvSatEntitySGColor : public ZvSatEntitySGAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntitySGColor)

  int32_t formFlag = 0;
  int32_t formIntegers[4] = {};
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

// ---- "lorandel" family -----------------------------------------------------------------------

// "lorandel-attrib": no fields of its own.
class ZvSatEntityZVAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityZVAttribBase)
};

// "comment-lorandel-attrib": the owner's comment, held and written exactly as the counted
// string carries it. Derives from the attribute base directly.
class ZvSatEntityZVComment : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityZVComment)

  ZvStdString comment;
};

// "face_number-lorandel-attrib": the owning face's number. Derives from the attribute base.
class ZvSatEntityZVFaceNumber : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityZVFaceNumber)

  int32_t faceNumber = 0;
};

// ---- "twick" family --------------------------------------------------------------------------

// "twick-attrib": no fields of its own.
class ZvSatEntityTwickAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityTwickAttribBase)
};

// "color-twick-attrib": an index into a palette of 256 colours.
class ZvSatEntityTwickColor : public ZvSatEntityTwickAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityTwickColor)

  int32_t colourIndex = 0;
};

// "truecolor-twick-attrib": red in bits 16-23, green in 8-15, blue in 0-7; kept whole.
class ZvSatEntityTwickTrueColor : public ZvSatEntityTwickAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityTwickTrueColor)

  int32_t packedColour = 0;
};

// ---- "gen" family ----------------------------------------------------------------------------

// "gen-attrib": no fields of its own.
class ZvSatEntityGenAttribBase : public ZvSatEntityAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityGenAttribBase)
};

// Number of action words of a named attribute.
constexpr int kZvSatNameAttribWords = 4;

// "name_attrib-gen-attrib": below version 1600 three action words (four from 600), then the
// name. A word that the record does not hold (read at a version without it, or never set) is
// written as its default: "keep", "keep_kept", "ignore", "copy".
class ZvSatEntityNameGenAttrib : public ZvSatEntityGenAttribBase {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityNameGenAttrib)

  static const char* DefaultWord(int position);

  ZvStdString words[kZvSatNameAttribWords];
  ZvStdString name;
};

// "string_attrib-name_attrib-gen-attrib": a named string value.
class ZvSatEntityStringGenAttrib : public ZvSatEntityNameGenAttrib {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityStringGenAttrib)

  ZvStdString value;
};

// "integer_attrib-name_attrib-gen-attrib": a named integer value.
class ZvSatEntityIntegerGenAttrib : public ZvSatEntityNameGenAttrib {
  ZV_SAT_ATTRIBUTE_PROTOCOL(ZvSatEntityIntegerGenAttrib)

  int32_t value = 0;
};

#undef ZV_SAT_ATTRIBUTE_PROTOCOL
