// The declarations every record class of a family carries: construction, copying, type, name,
// creation through its family root, casting, reading, writing and copying of its fields.
#pragma once
#include "ZvCommon.h"
#include "ZvSatRecord.h"

// `Root` is the type that Create and MakeCopy hand out.
#define ZV_SAT_CLASS_PROTOCOL(Class, Root)                                 \
 public:                                                                   \
  Class() = default;                                                       \
  Class(const Class&) = default;                                           \
  Class& operator=(const Class&) = default;                                \
  ~Class() override = default;                                             \
  ZvSatTypeTag GetType() const override;                                   \
  const char* GetTypeName() const override;                                \
  ZvResultCode Create(Root*& out) const override;                          \
  ZvResultCode MakeCopy(Root*& out) const override;                        \
  bool CanSafelyCastToType(ZvSatTypeTag tag) const override;               \
  ZvResultCode Read(ZvSatAbstractInput& input) override;                   \
  ZvResultCode Write(ZvSatAbstractOutput& output) const override;          \
  ZvResultCode CopyTo(Class* target) const;
