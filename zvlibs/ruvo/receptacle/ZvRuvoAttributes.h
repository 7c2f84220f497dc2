// The translator attributes: the values that travel on kernel objects beside the kernel's own
// attributes (names, comments, levels, IGES doubles, transforms, labels, line weights, plane
// sizes, source identifiers), and the factory that rebuilds a typed attribute from the three
// element arrays every kernel attribute exposes.
//
// Attribute identifiers (TranslatorAttributeId) and what carries each:
//   9501 name, 9502 comment                 ZvRuvoStringAttribute
//   9503 level numbers, 9519 Norla integers ZvRuvoLongsAttribute
//   9504 IGES form and doubles              ZvRuvoIgesDoublesAttribute
//   9505 transform                          ZvRuvoTransformAttribute
//   9506 label (text and subscript)         ZvRuvoStringAndIntAttribute
//   9507 line weight, 9512 plane size       ZvRuvoDoubleAttribute
//   9511 source identifier                  ZvRuvoIdAttribute
//   9508 line font, 9509 shell-convertor markup, 9510 blanked, 9513 exploded, 9514 annotation,
//   9515 Gexa major type of the source, 9518 face number: the kernel's QkLongAttribute
//   9516 not used; 9517 Gexa type of a source surface (debugging messages only)
// The kernel's colour (identifier 100, a QkVector3dAttribute) travels beside them.
//
// Each class is a kernel attribute: allocated in a kernel context (`new (context)`), owned by
// the kernel objects that carry it, copied onto other objects through MakeCopy. A copy takes the
// identifier, behaviour and value, never the users. Assignment is not offered.
#pragma once
#include <cstdint>

#include "qk/QkAttribute.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class ZvAbstractIdentifier;

typedef uint32_t TranslatorAttributeId;

enum : TranslatorAttributeId {
  ZV_ATTRIBUTE_NAME = 9501,
  ZV_ATTRIBUTE_COMMENT = 9502,
  ZV_ATTRIBUTE_LEVEL = 9503,
  ZV_ATTRIBUTE_IGES_DOUBLES = 9504,
  ZV_ATTRIBUTE_TRANSFORM = 9505,
  ZV_ATTRIBUTE_LABEL = 9506,
  ZV_ATTRIBUTE_LINE_WEIGHT = 9507,
  ZV_ATTRIBUTE_LINE_FONT = 9508,
  ZV_ATTRIBUTE_SHELL_MARKUP = 9509,
  ZV_ATTRIBUTE_BLANKED = 9510,
  ZV_ATTRIBUTE_IDENTIFIER = 9511,
  ZV_ATTRIBUTE_PLANE_SIZE = 9512,
  ZV_ATTRIBUTE_EXPLODED = 9513,
  ZV_ATTRIBUTE_ANNOTATION = 9514,
  ZV_ATTRIBUTE_GEXA_TYPE = 9515,
  ZV_ATTRIBUTE_UNUSED = 9516,
  ZV_ATTRIBUTE_SURFACE_TYPE = 9517,
  ZV_ATTRIBUTE_FACE_NUMBER = 9518,
  ZV_ATTRIBUTE_NORLA = 9519,
};

// The attribute identifier the factory gives the kernel generic attributes it makes for 9509
// and 9511.
enum : uint32_t { ZV_GENERIC_ATTRIBUTE_ID = 103 };

// Class types (GetType) of the seven classes.
enum : int32_t {
  ZV_STRING_ATTRIBUTE_TYPE = 12951,
  ZV_DOUBLE_ATTRIBUTE_TYPE = 12952,
  ZV_LONGS_ATTRIBUTE_TYPE = 12953,
  ZV_IGES_DOUBLES_ATTRIBUTE_TYPE = 12954,
  ZV_TRANSFORM_ATTRIBUTE_TYPE = 12955,
  ZV_STRING_AND_INT_ATTRIBUTE_TYPE = 12956,
  ZV_ID_ATTRIBUTE_TYPE = 12957,
};

// A text (names and comments). Character elements: the text without its terminating zero.
class ZvRuvoStringAttribute : public QkAttribute {
 public:
  ZvRuvoStringAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior) {}
  // A text that gets no memory leaves the copy's value in its error state (MakeCopy refuses it).
  ZvRuvoStringAttribute(const ZvRuvoStringAttribute& other)
      : QkAttribute(other), m_value(other.m_value) {
    static_cast<void>(m_value.IsOkay());
  }
  ZvRuvoStringAttribute& operator=(const ZvRuvoStringAttribute&) = delete;
  ~ZvRuvoStringAttribute() override;

  int32_t GetType() const override { return ZV_STRING_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  // "ZvRuvoStringAttribute - ", the text, a line end.
  void Dump() const override;
  uint32_t GetNumCharacterElements() const override;
  const char* GetCharacterElementsAddress() const override;
  // Null when there is no memory for the copy or its text.
  QkAttribute* MakeCopy(const QkContext& context) const override;

  const ZvStdString& GetValue() const { return m_value; }
  // 1002 for a source in the error state, or when the copy gets no memory (the value is then
  // in the error state).
  ZvResultCode SetValue(const ZvStdString& text);

 private:
  ZvStdString m_value;
};

// One double (line weights, plane display sizes).
class ZvRuvoDoubleAttribute : public QkAttribute {
 public:
  ZvRuvoDoubleAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_value(0.0) {}
  ZvRuvoDoubleAttribute(const ZvRuvoDoubleAttribute& other)
      : QkAttribute(other), m_value(other.m_value) {}
  ZvRuvoDoubleAttribute& operator=(const ZvRuvoDoubleAttribute&) = delete;
  ~ZvRuvoDoubleAttribute() override;

  int32_t GetType() const override { return ZV_DOUBLE_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  uint32_t GetNumDoubleElements() const override { return 1; }
  const double* GetDoubleElementsAddress() const override { return &m_value; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  double GetValue() const { return m_value; }
  ZvResultCode SetValue(double value) {
    m_value = value;
    return ZV_OK;
  }

 private:
  double m_value;
};

// A list of 32-bit integers (level numbers, Norla integers).
class ZvRuvoLongsAttribute : public QkAttribute {
 public:
  ZvRuvoLongsAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior) {}
  ZvRuvoLongsAttribute(const ZvRuvoLongsAttribute& other)
      : QkAttribute(other), m_values(other.m_values) {
    static_cast<void>(m_values.IsOkay());
  }
  ZvRuvoLongsAttribute& operator=(const ZvRuvoLongsAttribute&) = delete;
  ~ZvRuvoLongsAttribute() override;

  int32_t GetType() const override { return ZV_LONGS_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  uint32_t GetNumLongElements() const override;
  const int32_t* GetLongElementsAddress() const override;
  QkAttribute* MakeCopy(const QkContext& context) const override;

  const ZvStdVector<int32_t>& GetValue() const { return m_values; }
  // Element `index`, which must lie below the size (asserted).
  int32_t GetValue(uint32_t index) const { return m_values[index]; }
  // The list becomes the one value, the element-by-element conversion of the unsigned values,
  // or a copy of the list. 1002 when the list cannot grow (it is then in its error state).
  ZvResultCode SetValue(int32_t value);
  ZvResultCode SetValue(const ZvStdVector<uint32_t>& values);
  ZvResultCode SetValue(const ZvStdVector<int32_t>& values);

 private:
  ZvStdVector<int32_t> m_values;
};

// An IGES form number (5000 to 9999) and doubles. Long elements: the form.
class ZvRuvoIgesDoublesAttribute : public QkAttribute {
 public:
  ZvRuvoIgesDoublesAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_form(0) {}
  ZvRuvoIgesDoublesAttribute(const ZvRuvoIgesDoublesAttribute& other)
      : QkAttribute(other), m_form(other.m_form), m_values(other.m_values) {
    static_cast<void>(m_values.IsOkay());
  }
  ZvRuvoIgesDoublesAttribute& operator=(const ZvRuvoIgesDoublesAttribute&) = delete;
  ~ZvRuvoIgesDoublesAttribute() override;

  int32_t GetType() const override { return ZV_IGES_DOUBLES_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  uint32_t GetNumLongElements() const override { return 1; }
  const int32_t* GetLongElementsAddress() const override {
    return reinterpret_cast<const int32_t*>(&m_form);
  }
  uint32_t GetNumDoubleElements() const override;
  const double* GetDoubleElementsAddress() const override;
  QkAttribute* MakeCopy(const QkContext& context) const override;

  uint32_t GetForm() const { return m_form; }
  const ZvStdVector<double>& GetDoubles() const { return m_values; }
  // A form below 5000 or above 9999 is 1001 and changes nothing; 1002 when the doubles cannot
  // be copied (the list is then in its error state).
  ZvResultCode SetValue(uint32_t form, const ZvStdVector<double>& values);

 private:
  uint32_t m_form;
  ZvStdVector<double> m_values;
};

// A placement as twelve doubles: a 3 x 3 rotation row by row, then the translation. The identity
// until set.
class ZvRuvoTransformAttribute : public QkAttribute {
 public:
  ZvRuvoTransformAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior);
  ZvRuvoTransformAttribute(TranslatorAttributeId id, const double rotation[3][3],
                           const double translation[3], QkAttributeBehaviorType behavior);
  ZvRuvoTransformAttribute(const ZvRuvoTransformAttribute& other);
  ZvRuvoTransformAttribute& operator=(const ZvRuvoTransformAttribute&) = delete;
  ~ZvRuvoTransformAttribute() override;

  int32_t GetType() const override { return ZV_TRANSFORM_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  uint32_t GetNumDoubleElements() const override { return 12; }
  const double* GetDoubleElementsAddress() const override { return m_elements; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  void SetTransform(const double rotation[3][3], const double translation[3]);
  void SetTransform(const double elements[12]);
  void GetRotation(double rotation[3][3]) const;
  // Elements 9 to 11.
  QkVector3d GetPosition() const { return QkVector3d(m_elements[9], m_elements[10], m_elements[11]); }

 private:
  double m_elements[12];
};

// A label: a text and a subscript. Long elements: the subscript; character elements: the text.
class ZvRuvoStringAndIntAttribute : public QkAttribute {
 public:
  ZvRuvoStringAndIntAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_subscript(0) {}
  ZvRuvoStringAndIntAttribute(const ZvRuvoStringAndIntAttribute& other)
      : QkAttribute(other), m_text(other.m_text), m_subscript(other.m_subscript) {
    static_cast<void>(m_text.IsOkay());
  }
  ZvRuvoStringAndIntAttribute& operator=(const ZvRuvoStringAndIntAttribute&) = delete;
  ~ZvRuvoStringAndIntAttribute() override;

  int32_t GetType() const override { return ZV_STRING_AND_INT_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  uint32_t GetNumLongElements() const override { return 1; }
  const int32_t* GetLongElementsAddress() const override { return &m_subscript; }
  uint32_t GetNumCharacterElements() const override;
  const char* GetCharacterElementsAddress() const override;
  QkAttribute* MakeCopy(const QkContext& context) const override;

  const ZvStdString& GetString() const { return m_text; }
  int32_t GetSubscript() const { return m_subscript; }
  // As ZvRuvoStringAttribute::SetValue; the subscript is stored only once the text is.
  ZvResultCode SetValue(const ZvStdString& text, int32_t subscript);

 private:
  ZvStdString m_text;
  int32_t m_subscript;
};

// The identifier of the source entity, owned: deleted with the attribute or when replaced. No
// elements.
class ZvRuvoIdAttribute : public QkAttribute {
 public:
  ZvRuvoIdAttribute(TranslatorAttributeId id, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_id(nullptr) {}
  // Copies are made by MakeCopy, which copies the identifier and can fail.
  ZvRuvoIdAttribute(const ZvRuvoIdAttribute&) = delete;
  ZvRuvoIdAttribute& operator=(const ZvRuvoIdAttribute&) = delete;
  ~ZvRuvoIdAttribute() override;

  int32_t GetType() const override { return ZV_ID_ATTRIBUTE_TYPE; }
  int IsKindOf(int32_t id) const override;
  void Dump() const override;
  // A copy holding a copy of the identifier (none when this holds none); null when there is no
  // memory for either.
  QkAttribute* MakeCopy(const QkContext& context) const override;

  const ZvAbstractIdentifier* GetId() const { return m_id; }
  // Deletes the identifier held so far and takes `id` (may be null).
  void SetId(ZvAbstractIdentifier* id);
  // Makes the other attribute's identifier the owner of this one's (the identifier's
  // SetAsOwner); 1001 when either attribute holds no identifier.
  ZvResultCode SetAsOwner(const ZvRuvoIdAttribute* other);

 private:
  ZvAbstractIdentifier* m_id;
};

// Builds the attribute of `attributeId` in `context` from the three element arrays:
//   9501, 9502  a string attribute of the characters (all of them; no terminator expected)
//   9503        a longs attribute of all the longs
//   9504        one long, the form (5000 to 9999, else 1001), and the doubles
//   9505        a transform of exactly 12 doubles
//   9506        a label of the characters and exactly one long
//   9507, 9512  a double attribute of exactly one double
//   9508, 9510, 9513, 9514, 9518  a kernel long attribute of exactly one long
//   9509, 9511  a kernel generic attribute with identifier 103 holding the three arrays
// Any other identifier (9515 to 9517, 9519, outside 9501-9519) makes nothing and gives 1000.
// An array of the wrong size is 1005, no memory 1002. `attribute` is null unless one was made;
// one that a later step fails on is deleted.
ZvResultCode ZvRuvoCreateAttributeWithStatus(const QkContext& context, TranslatorAttributeId attributeId,
                                             QkAttributeBehaviorType behavior,
                                             const QkTA<int32_t>& longs, const QkTA<double>& doubles,
                                             const QkTA<char>& chars, QkAttribute*& attribute);
// The same, giving the attribute, or null on failure or when nothing is made.
QkAttribute* ZvRuvoCreateAttribute(const QkContext& context, TranslatorAttributeId attributeId,
                                   QkAttributeBehaviorType behavior, const QkTA<int32_t>& longs,
                                   const QkTA<double>& doubles, const QkTA<char>& chars);
