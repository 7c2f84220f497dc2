// A hit record of the solid objects: the host's hit record with one pointer of Fenn_Tools'
// (what was hit). Kept on the host's heap.
#pragma once
#include "FennObjectApi.h"
#include "HostSdk.h"

class FENN_OBJECT_API MVHitData : public HitData {
 public:
  FENN_OBJECT_INLINE explicit MVHitData(void* hit) : HitData(), m_hit(hit) {}
  FENN_OBJECT_INLINE ~MVHitData() override {}
  FENN_OBJECT_INLINE void* GetHit() const { return m_hit; }

 private:
  void* m_hit;
};
