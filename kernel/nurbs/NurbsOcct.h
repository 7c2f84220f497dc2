// The NURBS functions' access to OCCT: the bridge's guard with the failure made the pending
// error of the running routine. Without OCCT (KERNEL_WITH_OCCT off) the functions that need it
// fail with type 13.
#pragma once

#include "NurbsInternal.h"

#if KERNEL_WITH_OCCT
#include "OcctBridge.h"

namespace gx {

// Runs f (answering an error type, 0 on success) inside the guard; false with the type pending.
template <class F>
bool Occt(F&& f) {
  const short type = qkocct::Guard(f);
  if (type == 0) return true;
  E_clrerr();
  Fail(type);
  return false;
}

}  // namespace gx
#endif
