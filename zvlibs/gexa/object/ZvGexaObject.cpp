// The Gexa object base and its attribute chain.
#include "ZvGexaObject.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaStack.h"

namespace {

const char kAbstractCall[] = "Abstract base function should never be called";

}  // namespace

ZvGexaObject::~ZvGexaObject() {
  delete m_firstAttribute;
  m_firstAttribute = nullptr;
}

ZvResultCode ZvGexaObject::IsOkay() const { return ZV_OK; }

// Pure virtual yet defined: reaching these bodies ends in ZV_FAILURE with kAbstractCall.
ZvGexaObjectMajorType ZvGexaObject::GetMajorType() const { ZV_FAILURE(kAbstractCall); }

ZvResultCode ZvGexaObject::MakeCopy(ZvGexaObject*&) const { ZV_FAILURE(kAbstractCall); }

ZvResultCode ZvGexaObject::Transform(const rmatrix*) { ZV_FAILURE(kAbstractCall); }

// The base record is empty, so reading and writing it always succeed.
ZvResultCode ZvGexaObject::Serialize(ZvLowLevelAsciiOutput&) const { return ZV_OK; }

ZvResultCode ZvGexaObject::UnSerialize(ZvLowLevelAsciiReader&, stacks*) { return ZV_OK; }

ZvGexaAttribute* ZvGexaObject::ReleaseAttributes() {
  ZvGexaAttribute* chain = m_firstAttribute;
  m_firstAttribute = nullptr;
  return chain;
}

void ZvGexaObject::ResetAttributes(ZvGexaAttribute* chain) {
  // Handing back the current chain must not delete it before it is reinstalled.
  if (chain == m_firstAttribute) return;
  delete m_firstAttribute;
  m_firstAttribute = chain;
}

void ZvGexaObject::AddAttribute(ZvGexaAttribute* attribute) {
  ZV_ASSERT(attribute != nullptr);
  // An empty chain takes the attribute as its head; otherwise the head appends it.
  if (!m_firstAttribute)
    m_firstAttribute = attribute;
  else
    m_firstAttribute->AddAttribute(attribute);
}

void ZvGexaObject::RemoveAttribute(ZvGexaAttribute* attribute) {
  ZV_ASSERT(attribute != nullptr);
  if (attribute == m_firstAttribute) {
    // The head advances to the successor before Unlink, so the rest of the chain stays attached.
    m_firstAttribute = attribute->GetNextAttribute();
    attribute->Unlink();
  } else if (m_firstAttribute) {
    m_firstAttribute->RemoveAttribute(attribute);
  }
}

namespace {

// A copy of a whole chain (null for null); on failure nothing is handed out.
ZvResultCode CopyChain(const ZvGexaAttribute* chain, ZvGexaAttribute*& copy) {
  copy = nullptr;
  if (!chain) return ZV_OK;
  ZvGexaAttribute* made = nullptr;
  ZvResultCode rc = chain->MakeCopyChain(made);
  if (rc != ZV_OK) {
    // A partial copy is deleted, so the caller receives either a whole chain or null.
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaObject::MimicAttributes(const ZvGexaAttribute* chain) {
  ZvGexaAttribute* copy = nullptr;
  // The copy is made before the old chain is deleted, so a failed copy leaves the chain as it was;
  // a null chain simply deletes it.
  ZV_CHECK(CopyChain(chain, copy));
  delete m_firstAttribute;
  m_firstAttribute = copy;
  return ZV_OK;
}

ZvResultCode ZvGexaObject::MimicAttributes(const ZvGexaObject* other) {
  ZV_ASSERT(other != nullptr);
  ZV_CHECK(MimicAttributes(other->GetFirstAttribute()));
  return ZV_OK;
}

ZvResultCode ZvGexaObject::AddMimickedAttributes(const ZvGexaAttribute* chain) {
  // Returning early also keeps null away from AddAttribute, which asserts against it.
  if (!chain) return ZV_OK;
  ZvGexaAttribute* copy = nullptr;
  ZV_CHECK(CopyChain(chain, copy));
  AddAttribute(copy);
  return ZV_OK;
}

ZvResultCode ZvGexaObject::AddMimickedAttributes(const ZvGexaObject* other) {
  ZV_ASSERT(other != nullptr);
  ZV_CHECK(AddMimickedAttributes(other->GetFirstAttribute()));
  return ZV_OK;
}

ZvResultCode ZvGexaObject::SystemTransform(const ZvCoordinateSystem& frame) {
  // The matrix is built on this local work stack, which lasts only for the call, matching
  // Transform's rule that the matrix lives only for the call.
  ZvGexaStack stack;
  rmatrix* matrix = nullptr;
  ZV_CHECK(frame.LocalToGlobalTransform(stack(), matrix));
  ZV_CHECK(Transform(matrix));
  return ZV_OK;
}
