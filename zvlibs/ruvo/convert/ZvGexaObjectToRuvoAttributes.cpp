// Gexa attributes into kernel attributes: colour as the kernel's vector attribute 100 with
// fractions 0 to 1, every other property as a translator attribute.
#include <utility>

#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvIdentifier.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConvertTrace.h"

namespace {

constexpr QkAttributeBehaviorType kBehavior = QK_ATTRIBUTE_COPY_AND_SPLIT;
constexpr uint32_t kColorAttributeId = 100;

// Hands a filled attribute out, or deletes it and returns the code of the step that failed.
ZvResultCode HandOut(QkAttribute* made, ZvResultCode rc, QkAttribute*& out) {
  // Callers pass in the code of the SetValue or copy step. On failure the attribute never reached
  // out, so deleting it here leaves nothing pointing at freed memory, and out keeps the null that
  // ConvertAttribute put there.
  if (rc != ZV_OK) {
    delete made;
    ZV_RGO_FAIL_WITH(rc);
  }
  out = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertAttribute(const ZvGexaAttribute* attribute,
                                                  QkAttribute*& kernelAttribute) {
  // Set to null first, so a null attribute and a kind that is not carried over both end with ZV_OK
  // and no attribute. The ConvertAttributes loops test for null and skip it.
  kernelAttribute = nullptr;
  if (attribute == nullptr) return ZV_OK;
  ZvResultCode rc = ZV_OK;
  // The alias only shortens the calls below. Each converter writes straight into the caller's
  // pointer.
  QkAttribute*& out = kernelAttribute;
  // Each case casts to the Gexa class that its type tag names. The cast is only valid while the
  // tag matches the object's real class.
  switch (attribute->GetType()) {
    case kZvGexaAttrColor:
      rc = ConvertColorAttribute(static_cast<const ZvGexaColor*>(attribute), out);
      break;
    case kZvGexaAttrName:
      rc = ConvertNameAttribute(static_cast<const ZvGexaNameProperty*>(attribute), out);
      break;
    case kZvGexaAttrComment:
      rc = ConvertCommentAttribute(static_cast<const ZvGexaCommentProperty*>(attribute), out);
      break;
    case kZvGexaAttrTransform:
      rc = ConvertTransformAttribute(static_cast<const ZvGexaTransformProperty*>(attribute), out);
      break;
    case kZvGexaAttrLevel:
      rc = ConvertLevelAttribute(static_cast<const ZvGexaLevel*>(attribute), out);
      break;
    case kZvGexaAttrDoubles:
      rc = ConvertDoublesAttribute(static_cast<const ZvGexaDoublesProperty*>(attribute), out);
      break;
    case kZvGexaAttrLabel:
      rc = ConvertLabelAttribute(static_cast<const ZvGexaLabel*>(attribute), out);
      break;
    case kZvGexaAttrLineWeight:
      rc = ConvertLineWeightAttribute(static_cast<const ZvGexaLineWeight*>(attribute), out);
      break;
    case kZvGexaAttrLineFont:
      rc = ConvertLineFontAttribute(static_cast<const ZvGexaLineFont*>(attribute), out);
      break;
    case kZvGexaAttrBlanked:
      rc = ConvertBlankedAttribute(static_cast<const ZvGexaBlankedProperty*>(attribute), out);
      break;
    case kZvGexaAttrId:
      rc = ConvertIdAttribute(static_cast<const ZvGexaIdProperty*>(attribute), out);
      break;
    case kZvGexaAttrPlaneDisplaySize:
      rc = ConvertPlaneDisplaySizeAttribute(
          static_cast<const ZvGexaPlaneDisplaySize*>(attribute), out);
      break;
    case kZvGexaAttrExploded:
      rc = ConvertExplodedAttribute(static_cast<const ZvGexaExplodedProperty*>(attribute), out);
      break;
    case kZvGexaAttrAnnotation:
      rc = ConvertAnnotationAttribute(static_cast<const ZvGexaAnnotationProperty*>(attribute),
                                      out);
      break;
    case kZvGexaAttrFaceNumber:
      rc = ConvertFaceNumberAttribute(static_cast<const ZvGexaFaceNumberProperty*>(attribute),
                                      out);
      break;
    case kZvGexaAttrNorlaIntegers:
      rc = ConvertNorlaIntegersAttribute(
          static_cast<const ZvGexaNorlaIntegerProperties*>(attribute), out);
      break;
    default:  // the internal surface number and unknown kinds are not carried over
      return ZV_OK;
  }
  // The converters set out only after they succeed, so on this path kernelAttribute is still null.
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertAttributes(const ZvGexaAttribute* first,
                                                   ZvStdVector<QkAttribute*>& attributes) {
  // Walks the linked list from first. A null first gives an empty run that returns ZV_OK.
  for (const ZvGexaAttribute* a = first; a != nullptr; a = a->GetNextAttribute()) {
    QkAttribute* made = nullptr;
    ZV_RGO_CHECK(ConvertAttribute(a, made));
    // Null here means the kind is not carried over, not an error.
    if (made == nullptr) continue;
    attributes.push_back(made);
    // On any failure, attributes pushed earlier stay in the vector for the caller to free. Only
    // the attribute that could not be stored is deleted here.
    if (attributes.IsOkay() != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertAttributes(const ZvGexaAttribute* first,
                                                   QkAObject* target) {
  // Checked before the loop, so no attribute is made for a missing target.
  if (target == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  for (const ZvGexaAttribute* a = first; a != nullptr; a = a->GetNextAttribute()) {
    QkAttribute* made = nullptr;
    ZV_RGO_CHECK(ConvertAttribute(a, made));
    if (made == nullptr) continue;
    // On failure the attribute is deleted here and the loop stops. Attributes added on earlier
    // passes stay on target.
    int32_t rc = target->AddAttribute(made);
    if (rc != ZV_OK) {
      delete made;
      ZV_RGO_FAIL_WITH(rc);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertAttributes(const ZvGexaObject* object, QkAObject* target) {
  // target is checked by the overload called next.
  if (object == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZV_RGO_CHECK(ConvertAttributes(object->GetFirstAttribute(), target));
  return ZV_OK;
}

// ---- The converters ----------------------------------------------------------------------------

namespace {

// A new long attribute with the id and value; null without memory.
ZvResultCode MakeLong(const QkContext& context, uint32_t id, int32_t value, QkAttribute*& out) {
  // new takes the context as its placement argument, and a null result is taken as out of memory.
  QkAttribute* made = new (context) QkLongAttribute(id, value, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertColorAttribute(const ZvGexaColor* a, QkAttribute*& out) {
  // Gexa channels are divided by 100. For example, red 50, green 25 and blue 100 give (0.5, 0.25,
  // 1.0).
  QkVector3d fractions(a->GetRed() / 100.0, a->GetGreen() / 100.0, a->GetBlue() / 100.0);
  QkAttribute* made = new (Context) QkVector3dAttribute(kColorAttributeId, fractions, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out = made;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertNameAttribute(const ZvGexaNameProperty* a,
                                                      QkAttribute*& out) {
  // The attribute is allocated before its value is set, so a failed SetValue has to go through
  // HandOut to free it. The same holds for the other converters that use HandOut.
  ZvRuvoStringAttribute* made = new (Context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_NAME, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return HandOut(made, made->SetValue(a->GetName()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertCommentAttribute(const ZvGexaCommentProperty* a,
                                                         QkAttribute*& out) {
  ZvRuvoStringAttribute* made =
      new (Context) ZvRuvoStringAttribute(ZV_ATTRIBUTE_COMMENT, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return HandOut(made, made->SetValue(a->GetComment()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTransformAttribute(const ZvGexaTransformProperty* a,
                                                           QkAttribute*& out) {
  ZvRuvoTransformAttribute* made =
      new (Context) ZvRuvoTransformAttribute(ZV_ATTRIBUTE_TRANSFORM, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The 3×3 orientation and the position are copied element by element into plain arrays, with
  // rotation[i][j] taken from GetOrientation(i, j), for SetTransform.
  double rotation[3][3];
  double translation[3];
  for (unsigned int i = 0; i < 3; ++i) {
    for (unsigned int j = 0; j < 3; ++j) rotation[i][j] = a->GetOrientation(i, j);
    translation[i] = a->GetPosition(i);
  }
  // Nothing that SetTransform returns is read, so once allocation succeeds this converter always
  // returns ZV_OK.
  made->SetTransform(rotation, translation);
  out = made;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertLevelAttribute(const ZvGexaLevel* a, QkAttribute*& out) {
  ZvRuvoLongsAttribute* made = new (Context) ZvRuvoLongsAttribute(ZV_ATTRIBUTE_LEVEL, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return HandOut(made, made->SetValue(a->GetLevels()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertDoublesAttribute(const ZvGexaDoublesProperty* a,
                                                         QkAttribute*& out) {
  ZvRuvoIgesDoublesAttribute* made =
      new (Context) ZvRuvoIgesDoublesAttribute(ZV_ATTRIBUTE_IGES_DOUBLES, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The form number and the doubles go into one attribute together.
  return HandOut(made, made->SetValue(a->GetForm(), a->GetDoubles()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertLabelAttribute(const ZvGexaLabel* a, QkAttribute*& out) {
  ZvRuvoStringAndIntAttribute* made =
      new (Context) ZvRuvoStringAndIntAttribute(ZV_ATTRIBUTE_LABEL, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The label text and its subscript are kept together in one attribute.
  return HandOut(made, made->SetValue(a->GetLabel(), a->GetSubscript()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertLineWeightAttribute(const ZvGexaLineWeight* a,
                                                            QkAttribute*& out) {
  ZvRuvoDoubleAttribute* made =
      new (Context) ZvRuvoDoubleAttribute(ZV_ATTRIBUTE_LINE_WEIGHT, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return HandOut(made, made->SetValue(a->GetLineWeight()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertLineFontAttribute(const ZvGexaLineFont* a,
                                                          QkAttribute*& out) {
  // The font value goes into a long attribute through MakeLong.
  return MakeLong(Context, ZV_ATTRIBUTE_LINE_FONT, a->GetLineFont(), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertBlankedAttribute(const ZvGexaBlankedProperty*,
                                                         QkAttribute*& out) {
  // The property's contents are not read. Its presence alone becomes a long attribute holding 0,
  // and the same holds for exploded and annotation below.
  return MakeLong(Context, ZV_ATTRIBUTE_BLANKED, 0, out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertIdAttribute(const ZvGexaIdProperty* a,
                                                    QkAttribute*& out) {
  ZvRuvoIdAttribute* made = new (Context) ZvRuvoIdAttribute(ZV_ATTRIBUTE_IDENTIFIER, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // With no identifier, the attribute is still returned, just without an id.
  if (a->GetId() != nullptr) {
    ZvAbstractIdentifier* copy = nullptr;
    // The identifier is copied, so the Gexa property keeps its own.
    ZvResultCode rc = a->GetId()->MakeCopy(copy);
    // If the copy fails, the new attribute is freed and the copy's code is returned.
    if (rc != ZV_OK) return HandOut(made, rc, out);
    made->SetId(copy);
  }
  out = made;
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertPlaneDisplaySizeAttribute(const ZvGexaPlaneDisplaySize* a,
                                                                  QkAttribute*& out) {
  ZvRuvoDoubleAttribute* made =
      new (Context) ZvRuvoDoubleAttribute(ZV_ATTRIBUTE_PLANE_SIZE, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return HandOut(made, made->SetValue(a->GetPlaneDisplaySize()), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertExplodedAttribute(const ZvGexaExplodedProperty*,
                                                          QkAttribute*& out) {
  return MakeLong(Context, ZV_ATTRIBUTE_EXPLODED, 0, out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertAnnotationAttribute(const ZvGexaAnnotationProperty*,
                                                            QkAttribute*& out) {
  return MakeLong(Context, ZV_ATTRIBUTE_ANNOTATION, 0, out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertFaceNumberAttribute(const ZvGexaFaceNumberProperty* a,
                                                            QkAttribute*& out) {
  return MakeLong(Context, ZV_ATTRIBUTE_FACE_NUMBER, a->GetFaceNumber(), out);
}

ZvResultCode ZvGexaObjectToRuvo::ConvertNorlaIntegersAttribute(
    const ZvGexaNorlaIntegerProperties* a, QkAttribute*& out) {
  ZvRuvoLongsAttribute* made = new (Context) ZvRuvoLongsAttribute(ZV_ATTRIBUTE_NORLA, kBehavior);
  if (made == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The order of the pushes fixes each value's position: 0 is the overridden flag, 1 the material
  // id, 2 the subcategory, 3 the category and 4 the element.
  ZvStdVector<int32_t> values;
  values.push_back(a->GetMaterialOverriden());
  values.push_back(a->GetMaterialId());
  values.push_back(a->GetSubcategoryId());
  values.push_back(a->GetCategoryId());
  values.push_back(a->GetElementId());
  // Allocation is checked once after all five pushes rather than after each one.
  if (values.IsOkay() != ZV_OK) return HandOut(made, ZV_OUT_OF_MEMORY, out);
  return HandOut(made, made->SetValue(values), out);
}
