// The host object class of Fenn_Tools' objects: sub-object level, validity, flags and the
// forwarding of the host's notifications. The inline members are the plug-in module's; the
// rest is Fenn_Tools'.
#pragma once
#include <cstdint>

#include "FennObjectApi.h"
#include "HostSdk.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"
#include "qk/qkos.h"

class FENN_OBJECT_API VarnexObject : public HostObjectBase, public HostNotifyTarget {
 public:
  FENN_TOOLS_MEMBER VarnexObject();
  FENN_TOOLS_MEMBER ~VarnexObject() override;
  VarnexObject(const VarnexObject&) = delete;
  VarnexObject& operator=(const VarnexObject&) = delete;

  // The share of an edge's length that its tangents get by default.
  FENN_OBJECT_INLINE static double GetDefaultTangentLengthRatio() { return 0.15; }

  // Marks the object's validity interval empty: both ends the smallest 32-bit value.
  FENN_OBJECT_INLINE virtual void Invalidate() {
    m_validity[0] = INT32_MIN;
    m_validity[1] = INT32_MIN;
  }

  // The host notifies through the second base; the call goes on, unchanged, to the whole
  // object's own operation.
  FENN_OBJECT_INLINE int32_t Notify(uint32_t message, void* partner) override {
    return HandleNotify(message, partner);
  }
  // What the object does on a notification (Fenn_Tools).
  FENN_TOOLS_MEMBER virtual int32_t HandleNotify(uint32_t message, void* partner);

  FENN_OBJECT_INLINE void SetFlag(uint32_t mask) { m_flags |= mask; }
  FENN_OBJECT_INLINE void ClearFlag(uint32_t mask) { m_flags &= ~mask; }
  FENN_OBJECT_INLINE int TestFlag(uint32_t mask) const { return (m_flags & mask) != 0 ? 1 : 0; }

  FENN_OBJECT_INLINE virtual int GetSubObjectLevel() { return m_subObjectLevel; }
  FENN_OBJECT_INLINE virtual uint32_t GetSubselState() { return m_subObjectLevel; }
  // The points of a sub-object: not offered by these objects (1001, points untouched).
  FENN_OBJECT_INLINE virtual int32_t GetSubObjectPoints(int, QkTA<QkVector3d>&) {
    qkos_ErrorMessage(1001, "Core\\inc\\VarnexObject", __LINE__, nullptr);
    return 1001;
  }

  // Fenn_Tools' accessors of the state above.
  FENN_TOOLS_MEMBER void SetSubObjectLevel(int32_t level);
  FENN_TOOLS_MEMBER int32_t GetValidityStart() const;
  FENN_TOOLS_MEMBER int32_t GetValidityEnd() const;

 protected:
  int32_t m_subObjectLevel;
  int32_t m_validity[2];
  uint32_t m_flags;
};
