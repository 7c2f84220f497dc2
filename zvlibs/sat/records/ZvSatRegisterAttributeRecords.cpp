// Registration of the attribute records with the entity factory, in the order of its word
// table.
#include "ZvSatAttributes.h"
#include "ZvSatRegistrations.h"

// Registers the attribute record classes with the entity factory, each under the type word it is
// looked up by, and answers ZV_OK once every call has passed ZV_CHECK. Each hyphenated word ends
// with the full word of a class registered earlier in this list. For example, "attrib" comes
// first, "st-attrib" comes before "rgb_color-st-attrib", and "gen-attrib",
// "name_attrib-gen-attrib" and "string_attrib-name_attrib-gen-attrib" follow in that order. A word
// added here keeps this pattern only if it goes after the word it ends with.
ZvResultCode ZvSatRegisterAttributeRecords(ZvFactory<ZvSatEntityBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatEntityAttribBase>("attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySTAttribBase>("st-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityColor>("rgb_color-st-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityDisplayAttrib>("display_attribute-st-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityGSSLAttribBase>("attrib_gssl_iges-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityGSSLColor>(
      "attrib_gssl_iges_color-attrib_gssl_iges-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityGSSLLayer>(
      "attrib_gssl_iges_layer-attrib_gssl_iges-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityRVOAttribBase>("rvo-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityRVOColor>("colour-rvo-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySGAttribBase>("sg-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySGColor>("sti_colour_lwattr-sg-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityZVAttribBase>("lorandel-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityZVComment>("comment-lorandel-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityZVFaceNumber>("face_number-lorandel-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTwickAttribBase>("twick-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTwickColor>("color-twick-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTwickTrueColor>("truecolor-twick-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityGenAttribBase>("gen-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityNameGenAttrib>("name_attrib-gen-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityStringGenAttrib>(
      "string_attrib-name_attrib-gen-attrib"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityIntegerGenAttrib>(
      "integer_attrib-name_attrib-gen-attrib"));
  return ZV_OK;
}
