// The kernel's attributes: small typed records (an identifier, a behaviour and a value) hung on
// attributed objects (QkAObject), with the six element views that let generic code read any
// attribute as arrays of 32-bit integers, doubles and characters.
//
// Attachments: an object keeps its attributes in insertion order; an attribute keeps the
// objects that carry it (its users; one attribute may be shared by several objects). The
// attribute is owned by its users: it is deleted when its last user lets it go with
// RemoveAttribute(a, 0) or is deleted. Deleting either side detaches both. Behaviour (see
// QkAttributeBehaviorType): Copy attaches a MakeCopy, made in the target's context, for
// behaviours 0 and 2; Split attaches copies to the pieces for behaviour 0; Merge keeps the
// survivor's attributes.
//
// Copies and assignments never take users over: a copy starts without users, and an
// assignment keeps the target's own users (taking the source's would leave the target listed
// nowhere and its users listed twice).
#pragma once
#include <cstdint>

#include "qk/QkKernelTypes.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkAObject;

class QkAttribute : public QkObject {
 public:
  // Identifier 0, behaviour 0, no users.
  QkAttribute() : m_attributeID(0), m_behavior(QK_ATTRIBUTE_COPY_AND_SPLIT) { TakeOwnContext(); }
  QkAttribute(uint32_t id, QkAttributeBehaviorType behavior)
      : m_attributeID(id), m_behavior(behavior) {
    TakeOwnContext();
  }
  // Identifier and behaviour of the source, no users.
  QkAttribute(const QkAttribute& other)
      : QkObject(other), m_attributeID(other.m_attributeID), m_behavior(other.m_behavior) {
    TakeOwnContext();
  }
  // Context, identifier and behaviour of the source; the users stay this attribute's own.
  QkAttribute& operator=(const QkAttribute& other) {
    QkObject::operator=(other);
    m_attributeID = other.m_attributeID;
    m_behavior = other.m_behavior;
    return *this;
  }
  // Detaches the attribute from every user.
  ~QkAttribute() override;

  int32_t GetType() const override { return 12070; }
  int IsKindOf(int32_t id) const override { return id == 12070 || id == 11001; }

  // Element views: counts and read-only addresses of the value as 32-bit integers, doubles
  // and characters (0 and null for a kind the attribute does not hold).
  virtual uint32_t GetNumLongElements() const { return 0; }
  virtual uint32_t GetNumDoubleElements() const { return 0; }
  virtual uint32_t GetNumCharacterElements() const { return 0; }
  virtual const int32_t* GetLongElementsAddress() const { return nullptr; }
  virtual const double* GetDoubleElementsAddress() const { return nullptr; }
  virtual const char* GetCharacterElementsAddress() const { return nullptr; }

  // The kernel's hooks, called when an object carrying the attribute is split into two
  // pieces, copied, merged into a survivor, edited or deleted.
  virtual int32_t Split(QkAObject* original, QkAObject* first, QkAObject* second);
  virtual int32_t Copy(const QkAObject* from, QkAObject* to);
  virtual int32_t Merge(QkAObject* survivor, QkAObject* absorbed, QkAObject* result);
  virtual int32_t Edit(QkAObject* object);
  virtual int32_t Destruction(QkAObject* object);
  // Takes the object off the users and off the object's attributes. With keep 0 the
  // attribute is deleted when no user is left; with keep 1 it stays for the caller.
  virtual int32_t RemoveUser(QkAObject* object, int keep);
  // Puts the attribute on the object (after its other attributes); 1000 also when it is there
  // already. 1002 when a list cannot grow (nothing changed).
  virtual int32_t AddUser(QkAObject* object);
  // The users in the order they took the attribute (the array is emptied first).
  virtual int32_t GetUsers(QkTA<QkAObject*>& users) const;
  // A new attribute of the same class and value without users, in `context`; null when there
  // is no memory.
  virtual QkAttribute* MakeCopy(const QkContext& context) const;

  uint32_t GetAttributeID() const { return m_attributeID; }
  QkAttributeBehaviorType GetBehavior() const { return m_behavior; }

 protected:
  // The users list takes the attribute's own context, so that an attribute made in a context
  // keeps all its storage in that context's pool.
  void TakeOwnContext() { m_users.SetContext(GetContext()); }

 private:
  friend class QkAObject;

  uint32_t m_attributeID;
  QkAttributeBehaviorType m_behavior;
  QkTA<QkAObject*> m_users;
};

class QkLongAttribute : public QkAttribute {
 public:
  QkLongAttribute() : m_value(0) {}
  QkLongAttribute(uint32_t id, int32_t value, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_value(value) {}
  QkLongAttribute(const QkLongAttribute&) = default;
  QkLongAttribute& operator=(const QkLongAttribute&) = default;
  ~QkLongAttribute() override {}

  int32_t GetType() const override { return 12071; }
  int IsKindOf(int32_t id) const override { return id == 12071 || id == 12070 || id == 11001; }
  uint32_t GetNumLongElements() const override { return 1; }
  const int32_t* GetLongElementsAddress() const override { return &m_value; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  void SetValue(int32_t value) { m_value = value; }
  int32_t GetValue() const { return m_value; }

 private:
  int32_t m_value;
};

// A pointer value, not owned; not exposed as elements.
class QkPointerAttribute : public QkAttribute {
 public:
  QkPointerAttribute() : m_value(nullptr) {}
  QkPointerAttribute(uint32_t id, void* value, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_value(value) {}
  QkPointerAttribute(const QkPointerAttribute&) = default;
  QkPointerAttribute& operator=(const QkPointerAttribute&) = default;
  ~QkPointerAttribute() override {}

  int32_t GetType() const override { return 12074; }
  int IsKindOf(int32_t id) const override { return id == 12074 || id == 12070 || id == 11001; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  void SetValue(void* value) { m_value = value; }
  void* GetValue() const { return m_value; }

 private:
  void* m_value;
};

// A vector value; the kernel's colour (identifier 100) is one, red, green and blue from 0 to 1.
class QkVector3dAttribute : public QkAttribute {
 public:
  QkVector3dAttribute() : m_value(0.0, 0.0, 0.0) {}
  QkVector3dAttribute(uint32_t id, const QkVector3d& value, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior), m_value(value) {}
  QkVector3dAttribute(const QkVector3dAttribute&) = default;
  QkVector3dAttribute& operator=(const QkVector3dAttribute&) = default;
  ~QkVector3dAttribute() override {}

  int32_t GetType() const override { return 12072; }
  int IsKindOf(int32_t id) const override { return id == 12072 || id == 12070 || id == 11001; }
  uint32_t GetNumDoubleElements() const override { return 3; }
  const double* GetDoubleElementsAddress() const override { return &m_value.x; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  void SetValue(const QkVector3d& value) { m_value = value; }
  QkVector3d GetValue() const { return m_value; }

 private:
  QkVector3d m_value;
};

// Fourteen doubles made from one vector v: v, (1, 1, 1), v, v, 1, 0.
class QkDrawingAttribute : public QkAttribute {
 public:
  QkDrawingAttribute() : m_values{} {}
  QkDrawingAttribute(uint32_t id, const QkVector3d& v, QkAttributeBehaviorType behavior)
      : QkAttribute(id, behavior),
        m_values{v.x, v.y, v.z, 1.0, 1.0, 1.0, v.x, v.y, v.z, v.x, v.y, v.z, 1.0, 0.0} {}
  QkDrawingAttribute(const QkDrawingAttribute&) = default;
  QkDrawingAttribute& operator=(const QkDrawingAttribute&) = default;
  ~QkDrawingAttribute() override {}

  int32_t GetType() const override { return 12077; }
  int IsKindOf(int32_t id) const override { return id == 12077 || id == 12070 || id == 11001; }
  uint32_t GetNumDoubleElements() const override { return 14; }
  const double* GetDoubleElementsAddress() const override { return m_values; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

 private:
  double m_values[14];
};

// Eight 32-bit integers; by default identifier 106, all zero, behaviour 0.
class QkTagAttribute : public QkAttribute {
 public:
  QkTagAttribute() : QkTagAttribute(QK_TAG_ATTRIBUTE_ID, kZeroTags, QK_ATTRIBUTE_COPY_AND_SPLIT) {}
  QkTagAttribute(uint32_t id, const int32_t values[8], QkAttributeBehaviorType behavior);
  QkTagAttribute(const QkTagAttribute&) = default;
  QkTagAttribute& operator=(const QkTagAttribute&) = default;
  ~QkTagAttribute() override {}

  int32_t GetType() const override { return 12076; }
  int IsKindOf(int32_t id) const override { return id == 12076 || id == 12070 || id == 11001; }
  uint32_t GetNumLongElements() const override { return 8; }
  const int32_t* GetLongElementsAddress() const override { return m_values; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

 private:
  static constexpr int32_t kZeroTags[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t m_values[8];
};

// Three arrays: 32-bit integers, doubles and characters. The element views are the arrays'
// sizes and storage (null while an array has none).
class QkGenericAttribute : public QkAttribute {
 public:
  QkGenericAttribute() { TakeArraysContext(); }
  // Copies of the three arrays; an array that cannot be copied is reported (1002) and empty.
  QkGenericAttribute(uint32_t id, QkAttributeBehaviorType behavior, const QkTA<int32_t>& longs,
                     const QkTA<double>& doubles, const QkTA<char>& characters);
  QkGenericAttribute(const QkGenericAttribute& other) : QkAttribute(other) {
    TakeArraysContext();
    AppendArraysOf(other);
  }
  QkGenericAttribute& operator=(const QkGenericAttribute& other) {
    QkAttribute::operator=(other);
    m_longs.ReSet();
    m_doubles.ReSet();
    m_characters.ReSet();
    AppendArraysOf(other);
    return *this;
  }
  ~QkGenericAttribute() override {}

  int32_t GetType() const override { return 12073; }
  int IsKindOf(int32_t id) const override { return id == 12073 || id == 12070 || id == 11001; }
  uint32_t GetNumLongElements() const override { return m_longs.GetSize(); }
  uint32_t GetNumDoubleElements() const override { return m_doubles.GetSize(); }
  uint32_t GetNumCharacterElements() const override { return m_characters.GetSize(); }
  const int32_t* GetLongElementsAddress() const override { return m_longs.GetDataArray(); }
  const double* GetDoubleElementsAddress() const override { return m_doubles.GetDataArray(); }
  const char* GetCharacterElementsAddress() const override {
    return m_characters.GetDataArray();
  }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  QkTA<int32_t>& GetLongs() { return m_longs; }
  QkTA<double>& GetDoubles() { return m_doubles; }
  QkTA<char>& GetCharacters() { return m_characters; }

 private:
  void TakeArraysContext() {
    m_longs.SetContext(GetContext());
    m_doubles.SetContext(GetContext());
    m_characters.SetContext(GetContext());
  }
  void AppendArraysOf(const QkGenericAttribute& other) {
    m_longs.Append(other.m_longs);
    m_doubles.Append(other.m_doubles);
    m_characters.Append(other.m_characters);
  }
  // Destroyed characters first, then doubles, then longs.
  QkTA<int32_t> m_longs;
  QkTA<double> m_doubles;
  QkTA<char> m_characters;
};

// Where the offsets of a fillet map onto the composite curves: a corner offset, a left-hand
// offset, a composite index and two curve numbers. Behaviour 0.
class QkOffsetMapAttribute : public QkAttribute {
 public:
  QkOffsetMapAttribute(uint32_t id, int32_t cornerOffset, int32_t leftHandOffset,
                       uint32_t compositeIndex, uint32_t curve, uint32_t otherCurve)
      : QkAttribute(id, QK_ATTRIBUTE_COPY_AND_SPLIT), m_cornerOffset(cornerOffset),
        m_leftHandOffset(leftHandOffset), m_compositeIndex(compositeIndex), m_curve(curve),
        m_otherCurve(otherCurve) {}
  QkOffsetMapAttribute(const QkOffsetMapAttribute&) = default;
  QkOffsetMapAttribute& operator=(const QkOffsetMapAttribute&) = default;
  ~QkOffsetMapAttribute() override {}

  int32_t GetType() const override { return 14200; }
  int IsKindOf(int32_t id) const override { return id == 14200 || id == 12070 || id == 11001; }
  QkAttribute* MakeCopy(const QkContext& context) const override;

  int32_t GetCornerOffset() const { return m_cornerOffset; }
  int32_t GetLeftHandOffset() const { return m_leftHandOffset; }
  uint32_t GetCompositeIndex() const { return m_compositeIndex; }
  uint32_t GetCurve() const { return m_curve; }
  uint32_t GetOtherCurve() const { return m_otherCurve; }

 private:
  int32_t m_cornerOffset;
  int32_t m_leftHandOffset;
  uint32_t m_compositeIndex;
  uint32_t m_curve;
  uint32_t m_otherCurve;
};
