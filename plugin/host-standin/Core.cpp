// The host's core library, stand-in: InitCustomControls records each call.
#include "HostSdk.h"

namespace {
int32_t g_calls = 0;
HostInstance g_lastInstance = nullptr;
}  // namespace

extern "C" void InitCustomControls(HostInstance instance) {
  ++g_calls;
  g_lastInstance = instance;
}

extern "C" int32_t CoreStandinInitCustomControlsCalls() { return g_calls; }
extern "C" HostInstance CoreStandinLastInstance() { return g_lastInstance; }
