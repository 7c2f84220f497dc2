// The translator attributes and their factory.
#include "ZvRuvoAttributes.h"

#include <cstdio>

#include "qk/QkContext.h"
#include "qk/qkos.h"
#include "ZvIdentifier.h"
#include "ZvRuvoGeneric.h"
#include "ZvTempLocale.h"

namespace {

// A translator attribute is of its own class, a kernel attribute and a kernel object.
bool IsAttributeKind(int32_t id, int32_t ownType) {
  // Each of the seven classes answers IsKindOf through this one test. A string attribute, for
  // example, answers true for 12951, 12070 and 11001, and false for 12952, which is the double
  // attribute's type.
  return id == ownType || id == 12070 || id == 11001;
}

// "\t[index] = value\n", the value with 16 decimals under the C locale. A double's text with 16
// decimals is at most 327 characters.
void WriteIndexedDouble(long index, double value) {
  // The C locale is held for this function's scope, so the number is formatted under it and not
  // under the process's locale.
  ZvTempLocale numbers("C");
  char number[360];
  // If the conversion fails, nothing at all is written for this element, not even its index.
  if (ZvDoubleToString(number, sizeof number, "%16.16lf", value) != ZV_OK) return;
  char text[400];
  // The index is printed with %ld, so callers pass unsigned loop counters through the long
  // parameter.
  std::snprintf(text, sizeof text, "\t[%ld] = %s\n", index, number);
  qkos_WriteBuffer(text);
}

void WriteIndexedLong(long index, long value) {
  char text[64];
  std::snprintf(text, sizeof text, "\t[%ld] = %ld\n", index, value);
  qkos_WriteBuffer(text);
}

// A copy made by the class's copy constructor in `context`, or null.
template <class T>
T* NewCopy(const T& attribute, const QkContext& context) {
  return new (context) T(attribute);
}

}  // namespace

// ---- ZvRuvoStringAttribute ---------------------------------------------------------------------

ZvRuvoStringAttribute::~ZvRuvoStringAttribute() {}

// All seven IsKindOf overrides pass their own GetType, so each class also answers to the two
// kernel identifiers.
int ZvRuvoStringAttribute::IsKindOf(int32_t id) const { return IsAttributeKind(id, GetType()); }

void ZvRuvoStringAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoStringAttribute - ");
  // Only the text is written between the prefix and the line end; it has no quotes and no length.
  qkos_WriteBuffer(m_value.c_str());
  qkos_WriteBuffer("\n");
}

// The string's size excludes the terminating zero, which matches the character-element count the
// kernel reads.
uint32_t ZvRuvoStringAttribute::GetNumCharacterElements() const { return m_value.size(); }

const char* ZvRuvoStringAttribute::GetCharacterElementsAddress() const { return m_value.c_str(); }

// The copy constructor does not report failure, so MakeCopy checks the copied text's state itself.
// A copy whose text got no memory is deleted instead of being returned.
QkAttribute* ZvRuvoStringAttribute::MakeCopy(const QkContext& context) const {
  ZvRuvoStringAttribute* copy = NewCopy(*this, context);
  if (copy && copy->m_value.IsOkay() != ZV_OK) {
    delete copy;
    return nullptr;
  }
  return copy;
}

ZvResultCode ZvRuvoStringAttribute::SetValue(const ZvStdString& text) {
  // The source is checked first, so a text already in its error state is refused before m_value is
  // touched.
  if (text.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_value = text;
  // The assignment itself can fail to get memory, and that is only visible afterwards through
  // IsOkay.
  if (m_value.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// ---- ZvRuvoDoubleAttribute ---------------------------------------------------------------------

ZvRuvoDoubleAttribute::~ZvRuvoDoubleAttribute() {}

int ZvRuvoDoubleAttribute::IsKindOf(int32_t id) const { return IsAttributeKind(id, GetType()); }

void ZvRuvoDoubleAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoDoubleAttribute - ");
  // WriteIndexedDouble ends with its own line end, so the output is, for 1.5,
  // "ZvRuvoDoubleAttribute - \t[0] = 1.5000000000000000\n" followed by a second blank line end.
  WriteIndexedDouble(0, m_value);
  qkos_WriteBuffer("\n");
}

QkAttribute* ZvRuvoDoubleAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}

// ---- ZvRuvoLongsAttribute ----------------------------------------------------------------------

ZvRuvoLongsAttribute::~ZvRuvoLongsAttribute() {}

int ZvRuvoLongsAttribute::IsKindOf(int32_t id) const { return IsAttributeKind(id, GetType()); }

void ZvRuvoLongsAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoLongsAttribute - ");
  char text[64];
  // The size is cast to long to match %ld. Its line has no line end, so the first indexed element
  // follows on the same line.
  std::snprintf(text, sizeof text, "size=%ld  ", static_cast<long>(m_values.size()));
  qkos_WriteBuffer(text);
  for (uint32_t i = 0; i < m_values.size(); ++i) WriteIndexedLong(i, m_values[i]);
  qkos_WriteBuffer("\n");
}

uint32_t ZvRuvoLongsAttribute::GetNumLongElements() const { return m_values.size(); }

// The pointer is into the list's own storage and stays usable only while the list is not changed
// by a later SetValue.
const int32_t* ZvRuvoLongsAttribute::GetLongElementsAddress() const { return m_values.begin(); }

QkAttribute* ZvRuvoLongsAttribute::MakeCopy(const QkContext& context) const {
  ZvRuvoLongsAttribute* copy = NewCopy(*this, context);
  if (copy && copy->m_values.IsOkay() != ZV_OK) {
    delete copy;
    return nullptr;
  }
  return copy;
}

ZvResultCode ZvRuvoLongsAttribute::SetValue(int32_t value) {
  // The old values are cleared before the push, so the list always ends with exactly the one value
  // or in its error state. One IsOkay check after both calls covers both.
  m_values.clear();
  m_values.push_back(value);
  if (m_values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvRuvoLongsAttribute::SetValue(const ZvStdVector<uint32_t>& values) {
  // The list is resized and checked before any element is written, so a failed resize never leads
  // to writes.
  m_values.resize(values.size());
  if (m_values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Each unsigned value is converted to int32_t. Under two's-complement conversion, values above
  // 2147483647 come out negative; for example, 4294967295 becomes -1.
  for (uint32_t i = 0; i < values.size(); ++i) m_values[i] = static_cast<int32_t>(values[i]);
  return ZV_OK;
}

ZvResultCode ZvRuvoLongsAttribute::SetValue(const ZvStdVector<int32_t>& values) {
  // Assignment replaces the whole list; its failure shows only in the list's state afterwards.
  m_values = values;
  if (m_values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

// ---- ZvRuvoIgesDoublesAttribute ----------------------------------------------------------------

ZvRuvoIgesDoublesAttribute::~ZvRuvoIgesDoublesAttribute() {}

int ZvRuvoIgesDoublesAttribute::IsKindOf(int32_t id) const {
  return IsAttributeKind(id, GetType());
}

void ZvRuvoIgesDoublesAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoIgesDoublesAttribute - ");
  char text[64];
  // The form and the size share one 64-byte buffer, which two longs and the fixed text fit in.
  std::snprintf(text, sizeof text, "Form=%ld\nsize=%ld  ", static_cast<long>(m_form),
                static_cast<long>(m_values.size()));
  qkos_WriteBuffer(text);
  for (uint32_t i = 0; i < m_values.size(); ++i) WriteIndexedDouble(i, m_values[i]);
  qkos_WriteBuffer("\n");
}

uint32_t ZvRuvoIgesDoublesAttribute::GetNumDoubleElements() const { return m_values.size(); }

const double* ZvRuvoIgesDoublesAttribute::GetDoubleElementsAddress() const {
  return m_values.begin();
}

QkAttribute* ZvRuvoIgesDoublesAttribute::MakeCopy(const QkContext& context) const {
  ZvRuvoIgesDoublesAttribute* copy = NewCopy(*this, context);
  if (copy && copy->m_values.IsOkay() != ZV_OK) {
    delete copy;
    return nullptr;
  }
  return copy;
}

ZvResultCode ZvRuvoIgesDoublesAttribute::SetValue(uint32_t form, const ZvStdVector<double>& values) {
  // The range check comes before any change, so a rejected form, such as 4999 or 10000, leaves the
  // old form and doubles as they were.
  if (form < 5000 || form > 9999) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  // The form is stored before the resize, so a failed resize leaves the new form beside a list in
  // its error state.
  m_form = form;
  m_values.resize(values.size());
  if (m_values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (uint32_t i = 0; i < values.size(); ++i) m_values[i] = values[i];
  return ZV_OK;
}

// ---- ZvRuvoTransformAttribute ------------------------------------------------------------------

ZvRuvoTransformAttribute::ZvRuvoTransformAttribute(TranslatorAttributeId id,
                                                   QkAttributeBehaviorType behavior)
    : QkAttribute(id, behavior), m_elements{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0} {}

// The base constructor leaves m_elements unset here; SetTransform then fills all twelve.
ZvRuvoTransformAttribute::ZvRuvoTransformAttribute(TranslatorAttributeId id,
                                                   const double rotation[3][3],
                                                   const double translation[3],
                                                   QkAttributeBehaviorType behavior)
    : QkAttribute(id, behavior) {
  SetTransform(rotation, translation);
}

// The copy constructor copies the base, then all twelve elements through the array overload of
// SetTransform.
ZvRuvoTransformAttribute::ZvRuvoTransformAttribute(const ZvRuvoTransformAttribute& other)
    : QkAttribute(other) {
  SetTransform(other.m_elements);
}

ZvRuvoTransformAttribute::~ZvRuvoTransformAttribute() {}

int ZvRuvoTransformAttribute::IsKindOf(int32_t id) const { return IsAttributeKind(id, GetType()); }

void ZvRuvoTransformAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoTransformAttribute - ");
  // Indices 0 to 8 print the rotation row by row, and 9 to 11 print the translation.
  for (int i = 0; i < 12; ++i) WriteIndexedDouble(i, m_elements[i]);
  qkos_WriteBuffer("\n");
}

QkAttribute* ZvRuvoTransformAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}

void ZvRuvoTransformAttribute::SetTransform(const double rotation[3][3],
                                            const double translation[3]) {
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) m_elements[3 * row + column] = rotation[row][column];
  // The translation fills elements 9, 10 and 11, which GetPosition reads back.
  for (int i = 0; i < 3; ++i) m_elements[9 + i] = translation[i];
}

void ZvRuvoTransformAttribute::SetTransform(const double elements[12]) {
  // The caller must supply at least twelve doubles; exactly twelve are read.
  for (int i = 0; i < 12; ++i) m_elements[i] = elements[i];
}

void ZvRuvoTransformAttribute::GetRotation(double rotation[3][3]) const {
  // This is the inverse of SetTransform's layout; the translation is not returned here.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) rotation[row][column] = m_elements[3 * row + column];
}

// ---- ZvRuvoStringAndIntAttribute ---------------------------------------------------------------

ZvRuvoStringAndIntAttribute::~ZvRuvoStringAndIntAttribute() {}

int ZvRuvoStringAndIntAttribute::IsKindOf(int32_t id) const {
  return IsAttributeKind(id, GetType());
}

void ZvRuvoStringAndIntAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoStringAndIntAttribute - ");
  qkos_WriteBuffer(m_text.c_str());
  char text[64];
  // The subscript follows the text on the same line, cast to long to match %ld.
  std::snprintf(text, sizeof text, " subscript=%ld  ", static_cast<long>(m_subscript));
  qkos_WriteBuffer(text);
  qkos_WriteBuffer("\n");
}

uint32_t ZvRuvoStringAndIntAttribute::GetNumCharacterElements() const { return m_text.size(); }

const char* ZvRuvoStringAndIntAttribute::GetCharacterElementsAddress() const {
  return m_text.c_str();
}

QkAttribute* ZvRuvoStringAndIntAttribute::MakeCopy(const QkContext& context) const {
  ZvRuvoStringAndIntAttribute* copy = NewCopy(*this, context);
  if (copy && copy->m_text.IsOkay() != ZV_OK) {
    delete copy;
    return nullptr;
  }
  return copy;
}

ZvResultCode ZvRuvoStringAndIntAttribute::SetValue(const ZvStdString& text, int32_t subscript) {
  if (text.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  m_text = text;
  if (m_text.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The subscript is stored only after the text succeeds, so a failed call leaves the old
  // subscript.
  m_subscript = subscript;
  return ZV_OK;
}

// ---- ZvRuvoIdAttribute -------------------------------------------------------------------------

ZvRuvoIdAttribute::~ZvRuvoIdAttribute() { delete m_id; }

int ZvRuvoIdAttribute::IsKindOf(int32_t id) const { return IsAttributeKind(id, GetType()); }

void ZvRuvoIdAttribute::Dump() const {
  qkos_WriteBuffer("ZvRuvoIdAttribute - ");
  qkos_WriteBuffer("\n");
}

QkAttribute* ZvRuvoIdAttribute::MakeCopy(const QkContext& context) const {
  // The copy constructor is deleted, so the copy is built new from this attribute's identifier and
  // behaviour, and then given its own identifier.
  ZvRuvoIdAttribute* copy = new (context) ZvRuvoIdAttribute(GetAttributeID(), GetBehavior());
  // An allocation failure returns null. An attribute holding no identifier gives a copy that also
  // holds none.
  if (!copy || !m_id) return copy;
  ZvAbstractIdentifier* id = nullptr;
  // The identifier's MakeCopy fills `id`. If it fails, the half-built copy is deleted, so the
  // caller gets null and no copy without its identifier.
  if (m_id->MakeCopy(id) != ZV_OK) {
    delete copy;
    return nullptr;
  }
  copy->m_id = id;
  return copy;
}

void ZvRuvoIdAttribute::SetId(ZvAbstractIdentifier* id) {
  // Without this guard, passing the identifier already held would delete it and then store the
  // deleted pointer.
  if (id == m_id) return;
  delete m_id;
  m_id = id;
}

ZvResultCode ZvRuvoIdAttribute::SetAsOwner(const ZvRuvoIdAttribute* other) {
  // Both attributes must hold an identifier; otherwise the call fails without touching either one.
  if (!m_id || !other || !other->m_id) ZV_RUVO_FAIL_WITH(ZV_FAIL);
  // Any result other than success from the identifier's own SetAsOwner goes out through
  // ZV_RUVO_CHECK.
  ZV_RUVO_CHECK(m_id->SetAsOwner(other->m_id));
  return ZV_OK;
}

// ---- The factory -------------------------------------------------------------------------------

namespace {

// Holds a new attribute until the factory hands it out; deletes it on every other way out.
class NewAttribute {
 public:
  NewAttribute() : m_attribute(nullptr) {}
  ~NewAttribute() { delete m_attribute; }
  NewAttribute(const NewAttribute&) = delete;
  NewAttribute& operator=(const NewAttribute&) = delete;

  template <class T>
  T* Hold(T* attribute) {
    // Hold returns the pointer with its own type, so each case can call that class's setters. Each
    // case calls Hold once, and a null from allocation is held harmlessly.
    m_attribute = attribute;
    return attribute;
  }
  // Release hands ownership to the caller; afterwards the destructor has nothing to delete.
  QkAttribute* Release() {
    QkAttribute* attribute = m_attribute;
    m_attribute = nullptr;
    return attribute;
  }

 private:
  QkAttribute* m_attribute;
};

// The characters of the array as a string (all of them; an empty array gives an empty string).
ZvStdString StringOf(const QkTA<char>& chars) {
  // The string is built from a pointer and a count, so the array needs no terminator and embedded
  // zero characters are kept.
  return ZvStdString(chars.GetDataArray(), chars.GetSize());
}

ZvResultCode MakeAttribute(const QkContext& context, TranslatorAttributeId id,
                           QkAttributeBehaviorType behavior, const QkTA<int32_t>& longs,
                           const QkTA<double>& doubles, const QkTA<char>& chars,
                           NewAttribute& made) {
  // Every case holds its attribute in `made` before setting values, so any later failure return
  // deletes it through NewAttribute's destructor.
  switch (id) {
    case ZV_ATTRIBUTE_NAME:
    case ZV_ATTRIBUTE_COMMENT: {
      ZvRuvoStringAttribute* a = made.Hold(new (context) ZvRuvoStringAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_RUVO_CHECK(a->SetValue(StringOf(chars)));
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_LEVEL: {
      ZvRuvoLongsAttribute* a = made.Hold(new (context) ZvRuvoLongsAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZvStdVector<int32_t> values;
      // The kernel array is copied into a ZvStdVector because that is what SetValue takes; every
      // long is kept.
      values.resize(longs.GetSize());
      if (values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      for (uint32_t i = 0; i < longs.GetSize(); ++i) values[i] = longs[i];
      ZV_RUVO_CHECK(a->SetValue(values));
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_IGES_DOUBLES: {
      // The size is checked before anything is allocated, so a wrong count fails without creating
      // an attribute.
      ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(longs.GetSize() == 1));
      ZvRuvoIgesDoublesAttribute* a =
          made.Hold(new (context) ZvRuvoIgesDoublesAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZvStdVector<double> values;
      values.resize(doubles.GetSize());
      if (values.IsOkay() != ZV_OK) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      for (uint32_t i = 0; i < doubles.GetSize(); ++i) values[i] = doubles[i];
      // The form arrives as a signed long and is converted to unsigned. A negative form, such as
      // -1, becomes 4294967295 and fails SetValue's range check.
      ZV_RUVO_CHECK(a->SetValue(static_cast<uint32_t>(longs[0]), values));
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_TRANSFORM: {
      // Twelve doubles are required because SetTransform reads exactly twelve from the array.
      ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(doubles.GetSize() == 12));
      ZvRuvoTransformAttribute* a = made.Hold(new (context) ZvRuvoTransformAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      a->SetTransform(doubles.GetDataArray());
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_LABEL: {
      ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(longs.GetSize() == 1));
      ZvRuvoStringAndIntAttribute* a =
          made.Hold(new (context) ZvRuvoStringAndIntAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ZV_RUVO_CHECK(a->SetValue(StringOf(chars), longs[0]));
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_LINE_WEIGHT:
    case ZV_ATTRIBUTE_PLANE_SIZE: {
      ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(doubles.GetSize() == 1));
      ZvRuvoDoubleAttribute* a = made.Hold(new (context) ZvRuvoDoubleAttribute(id, behavior));
      if (!a) ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      // The double SetValue always succeeds, so its result is not checked.
      a->SetValue(doubles[0]);
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_SHELL_MARKUP:
    case ZV_ATTRIBUTE_IDENTIFIER: {
      // The kernel's generic attribute reports an array it cannot copy and leaves it empty:
      // such a copy is not the attribute asked for.
      QkGenericAttribute* a = made.Hold(new (context) QkGenericAttribute(
          ZV_GENERIC_ATTRIBUTE_ID, behavior, longs, doubles, chars));
      if (!a || a->GetNumLongElements() != longs.GetSize() ||
          a->GetNumDoubleElements() != doubles.GetSize() ||
          a->GetNumCharacterElements() != chars.GetSize())
        ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      return ZV_OK;
    }
    case ZV_ATTRIBUTE_LINE_FONT:
    case ZV_ATTRIBUTE_BLANKED:
    case ZV_ATTRIBUTE_EXPLODED:
    case ZV_ATTRIBUTE_ANNOTATION:
    case ZV_ATTRIBUTE_FACE_NUMBER: {
      ZV_RUVO_CHECK(ZV_RUVO_ASSERT2(longs.GetSize() == 1));
      // QkLongAttribute takes the value between the identifier and the behaviour.
      if (!made.Hold(new (context) QkLongAttribute(id, longs[0], behavior)))
        ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
      return ZV_OK;
    }
    default:  // 9515 to 9517, 9519 and every identifier outside the range: nothing is made
      // The function succeeds with nothing held, so Release gives null.
      return ZV_OK;
  }
}

}  // namespace

ZvResultCode ZvRuvoCreateAttributeWithStatus(const QkContext& context,
                                             TranslatorAttributeId attributeId,
                                             QkAttributeBehaviorType behavior,
                                             const QkTA<int32_t>& longs,
                                             const QkTA<double>& doubles,
                                             const QkTA<char>& chars, QkAttribute*& attribute) {
  // The output is cleared first, so every failure return leaves it null.
  attribute = nullptr;
  NewAttribute made;
  // On failure this returns before Release, and `made` deletes any attribute it holds.
  ZV_RUVO_CHECK(MakeAttribute(context, attributeId, behavior, longs, doubles, chars, made));
  // Only after success does ownership pass from `made` to the caller.
  attribute = made.Release();
  return ZV_OK;
}

QkAttribute* ZvRuvoCreateAttribute(const QkContext& context, TranslatorAttributeId attributeId,
                                   QkAttributeBehaviorType behavior, const QkTA<int32_t>& longs,
                                   const QkTA<double>& doubles, const QkTA<char>& chars) {
  QkAttribute* attribute = nullptr;
  // Failure and the no-attribute case both end in null here, so a caller that must tell them apart
  // uses the status version.
  if (ZvRuvoCreateAttributeWithStatus(context, attributeId, behavior, longs, doubles, chars,
                                      attribute) != ZV_OK)
    return nullptr;
  return attribute;
}
