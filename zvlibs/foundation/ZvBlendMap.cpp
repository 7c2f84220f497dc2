// Work done when the library is loaded and unloaded.
//
// Loading builds the blend map below; it is the library's only object made at load. Objects
// that functions make on first use (function-local statics) are registered for destruction at
// that moment, so at unload they go first, in reverse order of first use, and the blend map
// last. No thread notifications exist on this platform, so there is nothing to switch off.
#include "ZvBlendMap.h"

#include "qk/QkMapPtrToPtr.h"

namespace {

// Built without a context; its storage is made at the first insertion, so loading cannot fail.
QkMapPtrToPtr g_blendMap(100, nullptr);

}  // namespace

QkMapPtrToPtr& ZvGetBlendMap() { return g_blendMap; }
