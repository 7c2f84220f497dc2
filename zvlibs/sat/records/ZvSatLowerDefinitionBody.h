// Shared bodies of the record classes' protocol (creation, copying, casting, lookup). Used by
// the curve and surface definition and the attribute sources only.
#pragma once
#include <new>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvStdAutoPtr.h"

// Type, name, creation, copying and casting of a record class. `Root` is the type that Create
// and MakeCopy hand out, `Base` the class whose casts this one extends.
#define ZV_SAT_RECORD_PROTOCOL_BODY(Class, Root, Base, Tag, Word)             \
  ZvSatTypeTag Class::GetType() const { return Tag; }                        \
  const char* Class::GetTypeName() const { return Word; }                    \
  ZvResultCode Class::Create(Root*& out) const {                             \
    out = new (std::nothrow) Class();                                        \
    if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                                \
    return ZV_OK;                                                            \
  }                                                                          \
  ZvResultCode Class::MakeCopy(Root*& out) const {                           \
    ZvStdAutoPtr<Class> copy(new (std::nothrow) Class());                    \
    if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                         \
    ZV_CHECK(CopyTo(copy.get()));                                            \
    out = copy.release();                                                    \
    return ZV_OK;                                                            \
  }                                                                          \
  bool Class::CanSafelyCastToType(ZvSatTypeTag tag) const {                  \
    return tag == Tag || Base::CanSafelyCastToType(tag);                     \
  }

#define ZV_SAT_LOWER_DEFINITION_BODY(Class, Root, Tag, Word)                  \
  ZV_SAT_RECORD_PROTOCOL_BODY(Class, Root, Root, Tag, Word)                  \
  ZvResultCode Class::CopyTo(Class* target) const {                          \
    if (!target) ZV_FAIL_WITH(ZV_ASSERT_FAILURE);                            \
    if (target != this) *target = *this;                                     \
    return ZV_OK;                                                            \
  }                                                                          \
  const Class* Class::Get(const ZvSatFile&, int) { return nullptr; }
