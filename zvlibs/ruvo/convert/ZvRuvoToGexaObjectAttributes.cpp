// Kernel attributes as Gexa attributes: the kernel colour (id 100, fractions 0 to 1) as a Gexa
// colour in percent, the translator attributes 9501 to 9518 as their Gexa properties. An
// attribute whose kernel class is not the one its id stands for is skipped; a generic kernel
// attribute (one that lost its class on the way through the kernel) is rebuilt first.
#include <cstdint>

#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaObject.h"
#include "ZvIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoExportTrace.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvStdAutoPtr.h"

namespace {

// The kernel colour's attribute id, and the kernel class codes that ConvertQkAttribute matches
// against GetType().
constexpr uint32_t kColorAttributeId = 100;
constexpr int32_t kQkLongAttributeType = 12071;
constexpr int32_t kQkVector3dAttributeType = 12072;
constexpr int32_t kQkGenericAttributeType = 12073;

// One row: the kernel class the id must carry and the converter that makes the Gexa form.
typedef ZvResultCode (*Converter)(const QkAttribute& attribute, ZvStdAutoPtr<ZvGexaAttribute>& out);

// Hands the new object to out at once, so any later early return in a converter leaves out to free
// it; the caller takes it only with release() on success.
template <class Made>
Made* Allocate(ZvStdAutoPtr<ZvGexaAttribute>& out) {
  Made* made = new Made();
  out.reset(made);
  return made;
}

// Declares name as the new attribute and returns out of memory when allocation gives null; it
// works only where the converter's parameter is called out.
#define ZV_ALLOCATE(Type, name)          \
  Type* name = Allocate<Type>(out);      \
  if (!name) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY)

ZvResultCode ConvertQkColorAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  const QkVector3d value = static_cast<const QkVector3dAttribute&>(a).GetValue();
  ZV_ALLOCATE(ZvGexaColor, made);
  // Kernel components are fractions and Gexa takes percent: (0.2, 0.5, 1.0) becomes red 20, green
  // 50, blue 100.
  made->SetRed(value.x * 100.0);
  made->SetGreen(value.y * 100.0);
  made->SetBlue(value.z * 100.0);
  return ZV_OK;
}

ZvResultCode ConvertQkNameAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaNameProperty, made);
  ZV_RTG_CHECK(made->SetName(static_cast<const ZvRuvoStringAttribute&>(a).GetValue()));
  return ZV_OK;
}

ZvResultCode ConvertQkCommentAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaCommentProperty, made);
  ZV_RTG_CHECK(made->SetComment(static_cast<const ZvRuvoStringAttribute&>(a).GetValue()));
  return ZV_OK;
}

ZvResultCode ConvertQkLevelAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaLevel, made);
  ZV_RTG_CHECK(made->SetLevels(static_cast<const ZvRuvoLongsAttribute&>(a).GetValue()));
  return ZV_OK;
}

ZvResultCode ConvertQkIgesDoublesAttribute(const QkAttribute& a,
                                           ZvStdAutoPtr<ZvGexaAttribute>& out) {
  const ZvRuvoIgesDoublesAttribute& doubles = static_cast<const ZvRuvoIgesDoublesAttribute&>(a);
  ZV_ALLOCATE(ZvGexaDoublesProperty, made);
  ZV_RTG_CHECK(made->SetDoubles(doubles.GetForm(), doubles.GetDoubles()));
  return ZV_OK;
}

ZvResultCode ConvertQkTransformAttribute(const QkAttribute& a,
                                         ZvStdAutoPtr<ZvGexaAttribute>& out) {
  const ZvRuvoTransformAttribute& transform = static_cast<const ZvRuvoTransformAttribute&>(a);
  double rotation[3][3];
  transform.GetRotation(rotation);
  const QkVector3d p = transform.GetPosition();
  const double position[3] = {p.x, p.y, p.z};
  // Built directly rather than through ZV_ALLOCATE because the property takes rotation and
  // position in its constructor; out owns it only from reset on.
  ZvGexaTransformProperty* made = new ZvGexaTransformProperty(rotation, position);
  if (!made) ZV_RTG_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out.reset(made);
  return ZV_OK;
}

ZvResultCode ConvertQkLabelAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  const ZvRuvoStringAndIntAttribute& label = static_cast<const ZvRuvoStringAndIntAttribute&>(a);
  ZV_ALLOCATE(ZvGexaLabel, made);
  ZV_RTG_CHECK(made->SetLabel(label.GetString(), label.GetSubscript()));
  return ZV_OK;
}

ZvResultCode ConvertQkLineWeightAttribute(const QkAttribute& a,
                                          ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaLineWeight, made);
  ZV_RTG_CHECK(made->SetLineWeight(static_cast<const ZvRuvoDoubleAttribute&>(a).GetValue()));
  return ZV_OK;
}

ZvResultCode ConvertQkLineFontAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaLineFont, made);
  ZV_RTG_CHECK(made->SetLineFont(static_cast<const QkLongAttribute&>(a).GetValue()));
  return ZV_OK;
}

// Blanked, exploded and annotation carry no value across: the Gexa property's presence is the
// whole conversion, and the kernel long's value is not read.
ZvResultCode ConvertQkBlankedAttribute(const QkAttribute&, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaBlankedProperty, made);
  (void)made;
  return ZV_OK;
}

ZvResultCode ConvertQkIdAttribute(const QkAttribute& a, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  const ZvAbstractIdentifier* id = static_cast<const ZvRuvoIdAttribute&>(a).GetId();
  ZV_ALLOCATE(ZvGexaIdProperty, made);
  // A null id gives an id property with no id set; otherwise the property gets the copy from
  // MakeCopy, and a failed copy fails the attribute while out frees the property.
  if (id) {
    ZvAbstractIdentifier* copy = nullptr;
    ZV_RTG_CHECK(id->MakeCopy(copy));
    made->SetId(copy);
  }
  return ZV_OK;
}

ZvResultCode ConvertQkPlaneDisplaySizeAttribute(const QkAttribute& a,
                                                ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaPlaneDisplaySize, made);
  ZV_RTG_CHECK(
      made->SetPlaneDisplaySize(static_cast<const ZvRuvoDoubleAttribute&>(a).GetValue()));
  return ZV_OK;
}

ZvResultCode ConvertQkExplodedAttribute(const QkAttribute&, ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaExplodedProperty, made);
  (void)made;
  return ZV_OK;
}

ZvResultCode ConvertQkAnnotationAttribute(const QkAttribute&,
                                          ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaAnnotationProperty, made);
  (void)made;
  return ZV_OK;
}

ZvResultCode ConvertQkFaceNumberAttribute(const QkAttribute& a,
                                          ZvStdAutoPtr<ZvGexaAttribute>& out) {
  ZV_ALLOCATE(ZvGexaFaceNumberProperty, made);
  ZV_RTG_CHECK(made->SetFaceNumber(static_cast<const QkLongAttribute&>(a).GetValue()));
  return ZV_OK;
}

#undef ZV_ALLOCATE

struct Row {
  // Matched against GetAttributeID(); the table is searched in order and the first row with this
  // id decides.
  uint32_t id;
  // Must equal the attribute's GetType(); otherwise the attribute yields no Gexa attribute.
  int32_t kernelClass;
  Converter convert;
};

// Ids not listed here convert to nothing, without error.
const Row kRows[] = {
    {kColorAttributeId, kQkVector3dAttributeType, ConvertQkColorAttribute},
    {ZV_ATTRIBUTE_NAME, ZV_STRING_ATTRIBUTE_TYPE, ConvertQkNameAttribute},
    {ZV_ATTRIBUTE_COMMENT, ZV_STRING_ATTRIBUTE_TYPE, ConvertQkCommentAttribute},
    {ZV_ATTRIBUTE_LEVEL, ZV_LONGS_ATTRIBUTE_TYPE, ConvertQkLevelAttribute},
    {ZV_ATTRIBUTE_IGES_DOUBLES, ZV_IGES_DOUBLES_ATTRIBUTE_TYPE, ConvertQkIgesDoublesAttribute},
    {ZV_ATTRIBUTE_TRANSFORM, ZV_TRANSFORM_ATTRIBUTE_TYPE, ConvertQkTransformAttribute},
    {ZV_ATTRIBUTE_LABEL, ZV_STRING_AND_INT_ATTRIBUTE_TYPE, ConvertQkLabelAttribute},
    {ZV_ATTRIBUTE_LINE_WEIGHT, ZV_DOUBLE_ATTRIBUTE_TYPE, ConvertQkLineWeightAttribute},
    {ZV_ATTRIBUTE_LINE_FONT, kQkLongAttributeType, ConvertQkLineFontAttribute},
    {ZV_ATTRIBUTE_BLANKED, kQkLongAttributeType, ConvertQkBlankedAttribute},
    {ZV_ATTRIBUTE_IDENTIFIER, ZV_ID_ATTRIBUTE_TYPE, ConvertQkIdAttribute},
    {ZV_ATTRIBUTE_PLANE_SIZE, ZV_DOUBLE_ATTRIBUTE_TYPE, ConvertQkPlaneDisplaySizeAttribute},
    {ZV_ATTRIBUTE_EXPLODED, kQkLongAttributeType, ConvertQkExplodedAttribute},
    {ZV_ATTRIBUTE_ANNOTATION, kQkLongAttributeType, ConvertQkAnnotationAttribute},
    {ZV_ATTRIBUTE_FACE_NUMBER, kQkLongAttributeType, ConvertQkFaceNumberAttribute},
};

}  // namespace

// Writes null first, so every return without a conversion leaves gexaAttribute null and reports
// ZV_OK: null input, an unknown id, a class mismatch, or a rebuilt attribute that stays generic;
// only converter or rebuild failures return an error.
ZvResultCode ZvRuvoToGexaObject::ConvertQkAttribute(const QkAttribute* attribute,
                                                    ZvGexaAttribute*& gexaAttribute) {
  gexaAttribute = nullptr;
  if (!attribute) return ZV_OK;
  // A generic attribute holds only raw long, double and character arrays;
  // ZvRuvoCreateAttributeWithStatus rebuilds a typed attribute from its id, behaviour and those
  // arrays, and that attribute is then converted like any other.
  if (attribute->GetType() == kQkGenericAttributeType) {
    // The arrays are lent to the factory, not copied.
    QkTA<int32_t> longs(attribute->GetNumLongElements(),
                        const_cast<int32_t*>(attribute->GetLongElementsAddress()),
                        attribute->GetNumLongElements());
    QkTA<double> doubles(attribute->GetNumDoubleElements(),
                         const_cast<double*>(attribute->GetDoubleElementsAddress()),
                         attribute->GetNumDoubleElements());
    QkTA<char> chars(attribute->GetNumCharacterElements(),
                     const_cast<char*>(attribute->GetCharacterElementsAddress()),
                     attribute->GetNumCharacterElements());
    QkAttribute* rebuilt = nullptr;
    ZV_RTG_CHECK(ZvRuvoCreateAttributeWithStatus(*attribute->GetContext(),
                                                 attribute->GetAttributeID(),
                                                 attribute->GetBehavior(), longs, doubles, chars,
                                                 rebuilt));
    // A null result means the factory made nothing for this id, which is not an error.
    if (!rebuilt) return ZV_OK;
    // A rebuilt attribute that is generic again has no Gexa form.
    ZvResultCode rc = ZV_OK;
    // The recursion goes at most one level, because a rebuilt attribute that is not generic goes
    // straight to the table lookup.
    if (rebuilt->GetType() != kQkGenericAttributeType)
      rc = ConvertQkAttribute(rebuilt, gexaAttribute);
    // The rebuilt attribute belongs to this call and is deleted whether or not its conversion
    // worked, before the status is passed on.
    delete rebuilt;
    if (rc != ZV_OK) ZV_RTG_FAIL_WITH(rc);
    return ZV_OK;
  }
  for (const Row& row : kRows) {
    if (row.id != attribute->GetAttributeID()) continue;
    // Another class under a translator id is not read as the id's class.
    if (attribute->GetType() != row.kernelClass) return ZV_OK;
    ZvStdAutoPtr<ZvGexaAttribute> made;
    // made owns the result until release(), so a converter that fails after allocating leaves
    // nothing behind.
    ZV_RTG_CHECK(row.convert(*attribute, made));
    gexaAttribute = made.release();
    return ZV_OK;
  }
  return ZV_OK;
}

// Builds a standalone chain: the first converted attribute becomes its head and each later one is
// appended through the head's AddAttribute. Attributes with no Gexa form are skipped, and an
// object with none convertible leaves chain null.
ZvResultCode ZvRuvoToGexaObject::ConvertQkAttributes(const QkAObject* object,
                                                     ZvGexaAttribute*& chain) {
  chain = nullptr;
  if (!object) return ZV_OK;
  QkTA<QkAttribute*> attributes;
  ZV_RTG_CHECK(object->GetAttributes(attributes));
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    ZvGexaAttribute* converted = nullptr;
    // The first failing attribute stops the walk; attributes converted before it stay in the
    // chain.
    ZV_RTG_CHECK(ConvertQkAttribute(attributes[i], converted));
    if (!converted) continue;
    if (!chain) {
      chain = converted;
    } else {
      chain->AddAttribute(converted);
    }
  }
  return ZV_OK;
}

// The same walk as the chain form, but each converted attribute is attached to target in kernel
// order; a null object or target does nothing and succeeds.
ZvResultCode ZvRuvoToGexaObject::ConvertQkAttributes(const QkAObject* object,
                                                     ZvGexaObject* target) {
  if (!object || !target) return ZV_OK;
  QkTA<QkAttribute*> attributes;
  ZV_RTG_CHECK(object->GetAttributes(attributes));
  for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
    ZvGexaAttribute* converted = nullptr;
    ZV_RTG_CHECK(ConvertQkAttribute(attributes[i], converted));
    if (converted) target->AddAttribute(converted);
  }
  return ZV_OK;
}
