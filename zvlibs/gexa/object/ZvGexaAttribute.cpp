// Attribute chains and the seventeen attribute kinds.
#include "ZvGexaAttribute.h"

#include <new>

namespace {

// Reported by AddAttribute for each element whose kind equals that of the attribute being
// appended.
constexpr ZvResultCode kDuplicateAttribute = 2339;

// Number of attribute allocations left before the failing one; 0 means no allocation is made to
// fail.
uint32_t g_failAttributeCountdown = 0;

// A new attribute made by the kind's copy constructor, which copies the data by value.
template <class Kind>
ZvResultCode CopyByValue(const Kind& source, ZvGexaAttribute*& copy) {
  // The base copy constructor gives the copy no successor, so only this one attribute is copied.
  // Because the class's operator new is noexcept, a failed allocation makes this expression null
  // instead of throwing, which is why the check below can be reached.
  Kind* made = new Kind(source);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  copy = made;
  return ZV_OK;
}

// A new empty attribute of a kind, filled by `fill` (its setters); deleted when they fail.
template <class Kind, class Fill>
ZvResultCode CopyThroughSetters(ZvGexaAttribute*& copy, Fill fill) {
  // The kind is built empty and then filled through its own setters, so their checks (error-state
  // strings, list status, form range) also apply to the copy.
  Kind* made = new Kind();
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvResultCode rc = fill(*made);
  if (rc != ZV_OK) {
    // The new attribute has no successor yet, so this deletes it alone; `copy` stays untouched.
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}

// The string setters' rule: a source in its error state changes nothing; a copy that gets no
// memory leaves the target in its error state. Both give 1002.
ZvResultCode AssignString(ZvStdString& target, const ZvStdString& source) {
  // The source is checked first so that a source in its error state leaves the target as it was.
  if (source.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  target = source;
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

// Example: n = 2 lets the next allocation succeed and makes the one after it return null.
void ZvGexaFailAttributeAllocationAfter(uint32_t n) { g_failAttributeCountdown = n; }

// ---- ZvGexaAttribute -------------------------------------------------------------------------

void* ZvGexaAttribute::operator new(size_t size) noexcept {
  // The countdown is decremented only while it is non-zero. It fails exactly the allocation that
  // brings it to 0, after which it stays 0 and is switched off again, so one call fails one
  // allocation.
  if (g_failAttributeCountdown != 0 && --g_failAttributeCountdown == 0) return nullptr;
  return ::operator new(size, std::nothrow);
}

void ZvGexaAttribute::operator delete(void* p) noexcept { ::operator delete(p); }

// The loop keeps stack depth constant however long the chain is.
ZvGexaAttribute::~ZvGexaAttribute() {
  // One element at a time: each is unlinked before it is deleted, so no destructor recurses.
  ZvGexaAttribute* next = m_next;
  m_next = nullptr;
  while (next) {
    ZvGexaAttribute* after = next->m_next;
    // Clearing the link before the delete gives each destroyed element an empty chain, so its
    // destructor does not walk any further.
    next->m_next = nullptr;
    delete next;
    next = after;
  }
}

// Walks to the last element, comparing kinds along the way. Only the type of `attribute` itself is
// compared, not the types of the chain it carries.
void ZvGexaAttribute::AddAttribute(ZvGexaAttribute* attribute) {
  ZvGexaAttribute* element = this;
  for (;;) {
    // Appending an element of the chain would close it into a cycle.
    ZV_ASSERT(attribute != nullptr && attribute != element);
    if (element->GetType() == attribute->GetType()) ZV_REPORT(kDuplicateAttribute);
    if (!element->m_next) break;
    element = element->m_next;
  }
  element->m_next = attribute;
}

// Looks for the predecessor of `attribute`, because a singly linked element cannot unlink itself.
// Since the search returns as soon as the attribute is found as a successor, the assertion below
// can only trip when `attribute` is this attribute.
void ZvGexaAttribute::RemoveAttribute(ZvGexaAttribute* attribute) {
  ZV_ASSERT(attribute != nullptr);
  for (ZvGexaAttribute* element = this; element; element = element->m_next) {
    ZV_ASSERT(attribute != element);
    if (element->m_next == attribute) {
      element->m_next = attribute->m_next;
      attribute->m_next = nullptr;
      return;
    }
  }
}

// If the head copy fails, the code is returned with `copy` untouched. Example: for A→B→C where C
// fails, A' and B' have been made; deleting B' also destroys anything behind it, so A' is handed
// out alone.
ZvResultCode ZvGexaAttribute::MakeCopyChain(ZvGexaAttribute*& copy) const {
  ZvGexaAttribute* head = nullptr;
  ZV_CHECK(MakeCopySingle(head));
  ZvGexaAttribute* tail = head;
  for (const ZvGexaAttribute* source = m_next; source; source = source->m_next) {
    ZvGexaAttribute* made = nullptr;
    ZvResultCode rc = source->MakeCopySingle(made);
    if (rc != ZV_OK) {
      // The copies behind the head go; the head copy alone is handed out.
      delete head->m_next;
      head->m_next = nullptr;
      copy = head;
      ZV_FAIL_WITH(rc);
    }
    tail->m_next = made;
    tail = made;
  }
  copy = head;
  return ZV_OK;
}

// ---- Kinds copied by value -------------------------------------------------------------------

ZvResultCode ZvGexaColor::MakeCopySingle(ZvGexaAttribute*& copy) const {
  // These kinds hold only plain values, so copying them is a straight copy-construct.
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaTransformProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaLineWeight::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaLineFont::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBlankedProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPlaneDisplaySize::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaExplodedProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaAnnotationProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaFaceNumberProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaInternalSurfaceNumberProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

// The five integers are copied by value like the other plain kinds.
ZvResultCode ZvGexaNorlaIntegerProperties::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyByValue(*this, copy));
  return ZV_OK;
}

// ---- Kinds copied through their setters ------------------------------------------------------

ZvResultCode ZvGexaNameProperty::SetName(const ZvStdString& name) {
  ZV_CHECK(AssignString(m_name, name));
  return ZV_OK;
}

// Copying through SetName means that a source name in its error state, or a copy that gets no
// memory, surfaces as 1002 and no copy is made.
ZvResultCode ZvGexaNameProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyThroughSetters<ZvGexaNameProperty>(
      copy, [this](ZvGexaNameProperty& made) { return made.SetName(m_name); }));
  return ZV_OK;
}

ZvResultCode ZvGexaCommentProperty::SetComment(const ZvStdString& comment) {
  ZV_CHECK(AssignString(m_comment, comment));
  return ZV_OK;
}

ZvResultCode ZvGexaCommentProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyThroughSetters<ZvGexaCommentProperty>(
      copy, [this](ZvGexaCommentProperty& made) { return made.SetComment(m_comment); }));
  return ZV_OK;
}

ZvResultCode ZvGexaLabel::SetLabel(const ZvStdString& label, int32_t subscript) {
  ZV_CHECK(AssignString(m_label, label));
  // Assigned only after the text is stored, so a failure leaves the old subscript in place.
  m_subscript = subscript;
  return ZV_OK;
}

ZvResultCode ZvGexaLabel::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyThroughSetters<ZvGexaLabel>(
      copy, [this](ZvGexaLabel& made) { return made.SetLabel(m_label, m_subscript); }));
  return ZV_OK;
}

ZvResultCode ZvGexaLevel::SetLevel(unsigned int level) {
  // Clearing first makes the list hold exactly the one level.
  m_levels.clear();
  m_levels.push_back(level);
  ZV_CHECK(ZvGexaListStatus(m_levels));
  return ZV_OK;
}

ZvResultCode ZvGexaLevel::SetLevels(const ZvStdVector<unsigned int>& levels) {
  // The assignment may leave the list in its error state, which the status check turns into 1002.
  m_levels = levels;
  ZV_CHECK(ZvGexaListStatus(m_levels));
  return ZV_OK;
}

ZvResultCode ZvGexaLevel::SetLevels(const ZvStdVector<int32_t>& levels) {
  m_levels.clear();
  m_levels.reserve(levels.size());
  // A reserve that gets no memory is caught here, before any level is appended.
  ZV_CHECK(ZvGexaListStatus(m_levels));
  // Where unsigned int is 32 bits, the cast keeps the bit pattern, for example -1 becomes
  // 4294967295.
  for (int32_t level : levels) m_levels.push_back(static_cast<unsigned int>(level));
  ZV_CHECK(ZvGexaListStatus(m_levels));
  return ZV_OK;
}

ZvResultCode ZvGexaLevel::AddLevel(unsigned int level) {
  m_levels.push_back(level);
  ZV_CHECK(ZvGexaListStatus(m_levels));
  return ZV_OK;
}

ZvResultCode ZvGexaLevel::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyThroughSetters<ZvGexaLevel>(
      copy, [this](ZvGexaLevel& made) { return made.SetLevels(m_levels); }));
  return ZV_OK;
}

ZvResultCode ZvGexaDoublesProperty::SetDoubles(unsigned int form,
                                               const ZvStdVector<double>& doubles) {
  // The range is checked before anything is stored. For example, form 4999 gives 1001 and leaves
  // the property as it was. When the later list copy fails, the new form has already been stored.
  if (form < 5000 || form > 9999) ZV_FAIL_WITH(ZV_FAIL);
  m_form = form;
  m_doubles = doubles;
  ZV_CHECK(ZvGexaListStatus(m_doubles));
  return ZV_OK;
}

ZvResultCode ZvGexaDoublesProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  ZV_CHECK(CopyThroughSetters<ZvGexaDoublesProperty>(
      copy, [this](ZvGexaDoublesProperty& made) { return made.SetDoubles(m_form, m_doubles); }));
  return ZV_OK;
}

// ---- ZvGexaTransformProperty -----------------------------------------------------------------

ZvGexaTransformProperty::ZvGexaTransformProperty(const double (*const orientation)[3],
                                                 const double* const position) {
  SetTransform(orientation, position);
}

void ZvGexaTransformProperty::SetTransform(const double (*const orientation)[3],
                                           const double* const position) {
  // Each pass copies one orientation row and one position coordinate.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m_orientation[i][j] = orientation[i][j];
    m_position[i] = position[i];
  }
}

ZvGexaTransformProperty::ZvGexaTransformProperty(const rmatrix* matrix) { SetTransform(matrix); }

// Columns 0 to 2 of rows 0 to 2 give the orientation, and column 3 gives the position.
void ZvGexaTransformProperty::SetTransform(const rmatrix* matrix) {
  ZV_ASSERT(matrix != nullptr && matrix->rows != nullptr);
  ZV_ASSERT(matrix->nr == 3);
  ZV_ASSERT(matrix->nc == 3);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m_orientation[i][j] = matrix->rows[i][j];
    m_position[i] = matrix->rows[i][3];
  }
}

double ZvGexaTransformProperty::GetOrientation(unsigned int row, unsigned int column) const {
  ZV_ASSERT(row < 3 && column < 3);
  return m_orientation[row][column];
}

double ZvGexaTransformProperty::GetPosition(unsigned int index) const {
  ZV_ASSERT(index < 3);
  return m_position[index];
}

// ---- ZvGexaIdProperty ------------------------------------------------------------------------

ZvGexaIdProperty::~ZvGexaIdProperty() { delete m_id; }

void ZvGexaIdProperty::SetId(ZvAbstractIdentifier* id) {
  // Without this check, passing the identifier already held would delete it and then keep a
  // dangling pointer.
  if (id == m_id) return;
  delete m_id;
  m_id = id;
}

ZvResultCode ZvGexaIdProperty::SetAsOwner(const ZvGexaIdProperty* other) {
  // Both identifiers must exist, because the owner link is set in this property's identifier and
  // points to the other's.
  if (!m_id || !other || !other->m_id) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_id->SetAsOwner(other->m_id));
  return ZV_OK;
}

// The identifier is copied through MakeCopy and SetId, since this kind's copy constructor is
// deleted.
ZvResultCode ZvGexaIdProperty::MakeCopySingle(ZvGexaAttribute*& copy) const {
  if (!m_id) ZV_FAIL_WITH(ZV_FAIL);
  auto copyId = [this](ZvGexaIdProperty& made) -> ZvResultCode {
    ZvAbstractIdentifier* id = nullptr;
    ZV_CHECK(m_id->MakeCopy(id));
    // Ownership of the new identifier passes to the copy. If the identifier copy fails, `made`
    // still has no identifier and is deleted by CopyThroughSetters.
    made.SetId(id);
    return ZV_OK;
  };
  ZV_CHECK(CopyThroughSetters<ZvGexaIdProperty>(copy, copyId));
  return ZV_OK;
}
