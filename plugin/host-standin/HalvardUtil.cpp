// The host's utility library, stand-in: the heap operators count the blocks they hand out.
#include <cstdlib>
#include <new>

#include "HostSdk.h"

namespace {
int32_t g_liveBlocks = 0;

void* Take(size_t size) {
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  ++g_liveBlocks;
  return block;
}

void Give(void* block) {
  if (!block) return;
  --g_liveBlocks;
  std::free(block);
}
}  // namespace

void* HalvardHeapOperators::operator new(size_t size) { return Take(size); }
void HalvardHeapOperators::operator delete(void* block) { Give(block); }
void* HalvardHeapOperators::operator new[](size_t size) { return Take(size); }
void HalvardHeapOperators::operator delete[](void* block) { Give(block); }

extern "C" int32_t HalvardUtilStandinLiveBlocks() { return g_liveBlocks; }
