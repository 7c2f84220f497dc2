// The kernel's attributed object: every topology object, curve, surface and assembly can carry
// attributes (QkAttribute.h tells how attachments, sharing and behaviours work).
#pragma once
#include <cstdint>

#include "qk/QkAttribute.h"
#include "qk/QkObject.h"
#include "qk/QkTArray.h"

class QkAObject : public QkObject {
 public:
  QkAObject() : m_attributes(nullptr) {}
  // No attributes of its own yet; then each attribute of the source is offered to the copy
  // (QkAttribute::Copy), which puts copies of those of behaviour 0 and 2 on it.
  QkAObject(const QkAObject& other);
  // Copies the context. The attributes stay the target's own: sharing the source's list would
  // let both objects release it.
  QkAObject& operator=(const QkAObject& other) {
    QkObject::operator=(other);
    return *this;
  }
  // Lets every attribute go (QkAttribute::Destruction): an attribute whose last user this was
  // is deleted.
  ~QkAObject() override;

  void Notify(QkNotifyOperation operation, void* a, void* b) override;
  int32_t GetType() const override { return 12060; }
  int IsKindOf(int32_t id) const override { return id == 12060 || id == 11001; }

  // The object's attributes in insertion order (the array is emptied first). 1002 when the
  // array cannot grow.
  int32_t GetAttributes(QkTA<QkAttribute*>& attributes) const;
  // The first attribute with the identifier, or null.
  QkAttribute* FindAttribute(uint32_t id) const;
  // Takes the attribute off this object: keep 0 deletes it when no other object carries it,
  // keep 1 leaves it to the caller. 1001 when the object does not carry it.
  int32_t RemoveAttribute(QkAttribute* attribute, int keep);
  // Puts the attribute on this object after its others (shared when other objects carry it
  // too); 1000 also when it is there already. 1001 for a null attribute, 1002 when a list
  // cannot grow (nothing changed).
  int32_t AddAttribute(QkAttribute* attribute);
  // Number of attributes carried.
  uint32_t GetNumberAttributes() const { return m_attributes ? m_attributes->GetSize() : 0; }

  // Copies every attribute of this object onto target, replacing the target's attributes of
  // the same identifier: each is removed (RemoveAttribute(found, 0)) and then offered to the
  // target through the attribute's Copy, which follows its behaviour.
  void CopyAttributesTo(QkAObject* target) const {
    QkTA<QkAttribute*> attributes;
    GetAttributes(attributes);
    for (uint32_t i = 0; i < attributes.GetSize(); ++i) {
      QkAttribute* a = attributes[i];
      QkAttribute* found = target->FindAttribute(a->GetAttributeID());
      if (found) target->RemoveAttribute(found, 0);
      a->Copy(this, target);
    }
  }

 private:
  friend class QkAttribute;
  // Takes the attribute off the list only (the attribute's side is the caller's).
  void DropFromList(QkAttribute* attribute);
  // Appends to the list, made in the object's context on first use; false without memory.
  bool AppendToList(QkAttribute* attribute);

  QkTA<QkAttribute*>* m_attributes;  // null until the first attribute
};
