// The protocol members that every entity record class declares and defines the same way:
// tag and type word, creation, deep copy, typed casting and the typed lookup by record index.
#pragma once
#include <new>

#include "ZvCommon.h"
#include "ZvSatRecord.h"
#include "ZvStdAutoPtr.h"

// In a class body (opens a public section).
#define ZV_SAT_TOPOLOGY_ENTITY_DECLARE(Class, Base, Tag, Word)                    \
 public:                                                                          \
  static constexpr ZvSatTypeTag kTag = Tag;                                       \
  Class() = default;                                                              \
  Class(const Class&) = default;                                                  \
  Class& operator=(const Class&) = default;                                       \
  ~Class() override = default;                                                    \
  ZvSatTypeTag GetType() const override { return Tag; }                           \
  const char* GetTypeName() const override { return Word; }                       \
  ZvResultCode Create(ZvSatEntityBase*& out) const override;                      \
  ZvResultCode MakeCopy(ZvSatEntityBase*& out) const override;                    \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override {                     \
    return tag == Tag || Base::CanSafelyCastToType(tag);                          \
  }                                                                               \
  /* The record under the index when it is of this class (or derives from it). */ \
  static const Class* Get(const ZvSatFile& file, int index);

// In a source file: Create, MakeCopy (through the class's CopyTo) and Get.
#define ZV_SAT_TOPOLOGY_ENTITY_DEFINE(Class)                                       \
  ZvResultCode Class::Create(ZvSatEntityBase*& out) const {                        \
    out = new (std::nothrow) Class();                                              \
    if (!out) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                                      \
    return ZV_OK;                                                                  \
  }                                                                                \
  ZvResultCode Class::MakeCopy(ZvSatEntityBase*& out) const {                      \
    ZvStdAutoPtr<Class> copy(new (std::nothrow) Class());                          \
    if (!copy.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);                               \
    ZV_CHECK(CopyTo(copy.get()));                                                  \
    out = copy.release();                                                          \
    return ZV_OK;                                                                  \
  }                                                                                \
  const Class* Class::Get(const ZvSatFile& file, int index) {                      \
    return static_cast<const Class*>(ZvSatLookupEntity(file, index, Class::kTag)); \
  }
