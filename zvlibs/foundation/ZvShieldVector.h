// Scope guard over somebody else's vector of object pointers (as a rule a local vector filled
// by a call): while armed, the end of the scope deletes the objects pointed to.
#pragma once
#include "ZvStdVector.h"

template <class T>
class ZvShieldVector {
 public:
  explicit ZvShieldVector(ZvStdVector<T*>& guarded) : m_guarded(&guarded), m_armed(true) {}

  // Deletes every non-null element while armed; the vector's elements and size stay as they
  // are. The vector is read through its checked accessors: call its IsOkay after its last
  // change, before the guard ends.
  ~ZvShieldVector() {
    if (!m_armed) return;
    const ZvStdVector<T*>& guarded = *m_guarded;
    for (T* const* it = guarded.begin(); it != guarded.end(); ++it) {
      if (*it) delete *it;
    }
  }

  ZvShieldVector(const ZvShieldVector&) = delete;
  ZvShieldVector& operator=(const ZvShieldVector&) = delete;

  // Disarms the guard: the objects belong to whoever took them from the vector.
  void Release() { m_armed = false; }

 private:
  ZvStdVector<T*>* m_guarded;
  bool m_armed;
};
