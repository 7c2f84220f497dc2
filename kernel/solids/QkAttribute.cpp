// Stand-in for the kernel's attribute machinery: attaching attributes to attributed objects,
// sharing, detaching, and the copy, split and merge hooks with their behaviours.
#include "qk/QkAttribute.h"

#include "qk/QkAObject.h"
#include "qk/QkContext.h"

namespace {

// The context in which copies are made for objects that have none.
const QkContext& DefaultContext() {
  // A function-local static: it is built on the first call and then shared by every copy made for
  // an object whose GetContext returns null.
  static QkContext context;
  return context;
}

// The copy of `attribute` made for `target`, in the target's context; null without memory
// (reported).
QkAttribute* CopyFor(const QkAttribute& attribute, const QkAObject* target) {
  // A null context falls back to the shared default, so MakeCopy is always handed a context.
  const QkContext* context = target->GetContext();
  QkAttribute* copy = attribute.MakeCopy(context ? *context : DefaultContext());
  // The failed copy is reported here, so AttachCopy passes the 1002 on without a second report.
  if (!copy) qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
  return copy;
}

// Puts a copy of `attribute` on `target`; the copy is deleted when it cannot be attached.
int32_t AttachCopy(const QkAttribute& attribute, QkAObject* target) {
  QkAttribute* copy = CopyFor(attribute, target);
  if (!copy) return 1002;
  // AddAttribute hands over to AddUser. The fresh copy has no users yet, so the refusals left are
  // the memory failures in AddUser.
  int32_t rc = target->AddAttribute(copy);
  if (rc != 1000) {
    // Nothing else refers to the refused copy, so it is deleted here rather than leaked.
    delete copy;
    qkos_ErrorMessage(rc, __FILE__, __LINE__, nullptr);
  }
  return rc;
}

template <class T>
QkAttribute* NewCopy(const T& attribute, const QkContext& context) {
  // The copy is allocated through the context's operator new and built by T's copy constructor.
  // Each MakeCopy override passes its own type, so the copy keeps that type.
  return new (context) T(attribute);
}

}  // namespace

// ---- QkAObject ---------------------------------------------------------------------------

QkAObject::QkAObject(const QkAObject& other) : QkObject(other), m_attributes(nullptr) {
  // The new object starts without a list and shares no list with the source. Each source attribute
  // decides through its Copy hook whether a copy is attached. With the default hook, a NO_COPY
  // attribute is skipped and any other gets a new copy attached through AppendToList.
  if (!other.m_attributes) return;
  // Offered in order; a copy that fails is reported and the others still come.
  for (uint32_t i = 0; i < other.m_attributes->GetSize(); ++i)
    (*other.m_attributes)[i]->Copy(&other, this);
}

QkAObject::~QkAObject() {
  // Each pass works on the first attachment and removes it, through Destruction or through the
  // fallback below, so the loop ends with an empty list. With the default Destruction, the
  // attribute is deleted when this object was its last user.
  while (m_attributes && m_attributes->GetSize() > 0) {
    QkAttribute* a = (*m_attributes)[0];
    a->Destruction(this);
    // A Destruction that left the attachment in place (a replaced hook) still ends it here.
    if (m_attributes->GetSize() > 0 && (*m_attributes)[0] == a) {
      DropFromList(a);
      uint32_t index;
      // The hook did not call RemoveUser, so both sides of the link are cleared by hand here.
      if (a->m_users.FindElement(this, index)) a->m_users.RemoveAt(index, 1);
    }
  }
  delete m_attributes;
  m_attributes = nullptr;
}

void QkAObject::Notify(QkNotifyOperation, void*, void*) {}

int32_t QkAObject::GetAttributes(QkTA<QkAttribute*>& attributes) const {
  // The output is emptied first, so it never keeps earlier entries. A shorter result after Append
  // is taken as a memory failure.
  attributes.ReSet();
  if (!m_attributes || m_attributes->GetSize() == 0) return 1000;
  attributes.Append(*m_attributes);
  if (attributes.GetSize() != m_attributes->GetSize()) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  return 1000;
}

// This is a linear search in attach order; when several attributes share an ID, the first one
// attached is returned.
QkAttribute* QkAObject::FindAttribute(uint32_t id) const {
  if (!m_attributes) return nullptr;
  for (uint32_t i = 0; i < m_attributes->GetSize(); ++i)
    if ((*m_attributes)[i]->GetAttributeID() == id) return (*m_attributes)[i];
  return nullptr;
}

// With keep 0 the attribute is deleted when this object was its last user, so the caller's pointer
// must not be used after the call.
int32_t QkAObject::RemoveAttribute(QkAttribute* attribute, int keep) {
  uint32_t index;
  if (!attribute || !m_attributes || !m_attributes->FindElement(attribute, index)) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "the object does not carry the attribute");
    return 1001;
  }
  return attribute->RemoveUser(this, keep);
}

// Attributes can be shared: one attribute may be added to several objects. Adding it twice to one
// object returns 1000 without a second entry.
int32_t QkAObject::AddAttribute(QkAttribute* attribute) {
  if (!attribute) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "null attribute");
    return 1001;
  }
  return attribute->AddUser(this);
}

// Only this object's list is edited; callers keep the attribute's m_users in step themselves.
void QkAObject::DropFromList(QkAttribute* attribute) {
  uint32_t index;
  if (m_attributes && m_attributes->FindElement(attribute, index)) m_attributes->RemoveAt(index, 1);
}

// The list is created on first use, in the object's context when it has one. The size check after
// Add is how a failed addition shows.
bool QkAObject::AppendToList(QkAttribute* attribute) {
  if (!m_attributes) {
    const QkContext* context = GetContext();
    m_attributes = context ? new (context) QkTA<QkAttribute*>(*context)
                           : new (context) QkTA<QkAttribute*>();
    if (!m_attributes) return false;
  }
  uint32_t before = m_attributes->GetSize();
  m_attributes->Add(attribute);
  return m_attributes->GetSize() == before + 1;
}

// ---- QkAttribute -------------------------------------------------------------------------

QkAttribute::~QkAttribute() {
  // Every user still attached loses its pointer to this attribute, so deleting an attribute
  // directly leaves no object holding it.
  for (uint32_t i = 0; i < m_users.GetSize(); ++i) m_users[i]->DropFromList(this);
  m_users.ReSet();
}

int32_t QkAttribute::Split(QkAObject* original, QkAObject* first, QkAObject* second) {
  // Only COPY_AND_SPLIT attributes spread to the pieces; a piece that is the original or already
  // carries this attribute is skipped. The first failure stops the loop, so the first piece keeps
  // its copy when the second piece fails.
  if (m_behavior != QK_ATTRIBUTE_COPY_AND_SPLIT) return 1000;
  QkAObject* pieces[2] = {first, second};
  for (QkAObject* piece : pieces) {
    if (!piece || piece == original) continue;
    uint32_t index;
    if (m_users.FindElement(piece, index)) continue;
    int32_t rc = AttachCopy(*this, piece);
    if (rc != 1000) return rc;
  }
  return 1000;
}

int32_t QkAttribute::Copy(const QkAObject*, QkAObject* to) {
  // A NO_COPY attribute stays behind: the target gets nothing and the call still returns 1000.
  if (m_behavior == QK_ATTRIBUTE_NO_COPY) return 1000;
  if (!to) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "null target");
    return 1001;
  }
  return AttachCopy(*this, to);
}

// The default merge and edit hooks accept without changing anything.
int32_t QkAttribute::Merge(QkAObject*, QkAObject*, QkAObject*) { return 1000; }

int32_t QkAttribute::Edit(QkAObject*) { return 1000; }

// The default destruction hook detaches with keep 0, so the attribute dies with its last user.
int32_t QkAttribute::Destruction(QkAObject* object) { return RemoveUser(object, 0); }

int32_t QkAttribute::RemoveUser(QkAObject* object, int keep) {
  uint32_t index;
  if (!object || !m_users.FindElement(object, index)) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "the object is not a user of the attribute");
    return 1001;
  }
  // The attribute's list is edited before the object's list, and both before the possible delete,
  // which must come last because it ends this object's life.
  m_users.RemoveAt(index, 1);
  object->DropFromList(this);
  // A nonzero keep lets a caller hold on to an attribute that no object carries any more; with
  // keep 0 the attribute frees itself.
  if (keep == 0 && m_users.GetSize() == 0) delete this;
  return 1000;
}

int32_t QkAttribute::AddUser(QkAObject* object) {
  if (!object) {
    qkos_ErrorMessage(1001, __FILE__, __LINE__, "null object");
    return 1001;
  }
  uint32_t index;
  // An existing user is accepted again without a duplicate entry.
  if (m_users.FindElement(object, index)) return 1000;
  // The object's list is grown first. If m_users then fails to grow, that entry is taken back so
  // that the two lists stay in step.
  if (!object->AppendToList(this)) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  uint32_t before = m_users.GetSize();
  m_users.Add(object);
  if (m_users.GetSize() != before + 1) {
    object->DropFromList(this);
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  return 1000;
}

int32_t QkAttribute::GetUsers(QkTA<QkAObject*>& users) const {
  // This follows the same pattern as GetAttributes: the output is emptied first, and a short
  // result after Append is reported as a memory failure.
  users.ReSet();
  if (m_users.GetSize() == 0) return 1000;
  users.Append(m_users);
  if (users.GetSize() != m_users.GetSize()) {
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return 1002;
  }
  return 1000;
}

// Each class overrides MakeCopy with its own type, so NewCopy copies through the most derived copy
// constructor and the copy keeps the dynamic type.
QkAttribute* QkAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkLongAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkPointerAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkVector3dAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkDrawingAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkTagAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}
QkAttribute* QkOffsetMapAttribute::MakeCopy(const QkContext& context) const {
  return NewCopy(*this, context);
}

// A generic attribute whose arrays could not all be copied is not a copy: it is deleted.
QkAttribute* QkGenericAttribute::MakeCopy(const QkContext& context) const {
  QkGenericAttribute* copy = new (context) QkGenericAttribute(*this);
  // The sizes are compared because a constructor has no way to return a code when an array fails
  // to grow.
  if (copy && (copy->m_longs.GetSize() != m_longs.GetSize() ||
               copy->m_doubles.GetSize() != m_doubles.GetSize() ||
               copy->m_characters.GetSize() != m_characters.GetSize())) {
    delete copy;
    return nullptr;
  }
  return copy;
}

QkTagAttribute::QkTagAttribute(uint32_t id, const int32_t values[8],
                               QkAttributeBehaviorType behavior)
    : QkAttribute(id, behavior) {
  // A null values pointer gives eight zeros.
  for (int i = 0; i < 8; ++i) m_values[i] = values ? values[i] : 0;
}

QkGenericAttribute::QkGenericAttribute(uint32_t id, QkAttributeBehaviorType behavior,
                                       const QkTA<int32_t>& longs, const QkTA<double>& doubles,
                                       const QkTA<char>& characters)
    : QkAttribute(id, behavior) {
  TakeArraysContext();
  m_longs.Append(longs);
  m_doubles.Append(doubles);
  m_characters.Append(characters);
}
