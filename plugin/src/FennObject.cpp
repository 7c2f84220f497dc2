// The plug-in module Fenn_Object: its load and unload work and its four entry points. The
// classes it offers, and what they do, are Fenn_Tools'.
#include "FennObject.h"

#include "FennTools.h"

#if defined(_WIN32)
#include <commctrl.h>
#endif

namespace {

// Written only by the entry routine.
HostInstance g_module = nullptr;
bool g_controlsInitialised = false;

// The class table, in the host's order.
ClassDesc* (*const kClassTable[])() = {
    [] { return static_cast<ClassDesc*>(GetSATImportDesc()); },
    [] { return static_cast<ClassDesc*>(GetMorvathDesc()); },
    [] { return static_cast<ClassDesc*>(GetEditableBrepDesc()); },
    [] { return GetMVSnapDesc(); },
    [] { return static_cast<ClassDesc*>(GetToMorvathDesc()); },
    [] { return static_cast<ClassDesc*>(GetSATExportDesc()); },
    [] { return static_cast<ClassDesc*>(GetMVCutterDesc()); },
};
constexpr int kClassCount = sizeof kClassTable / sizeof kClassTable[0];
static_assert(kClassCount == 7, "the host is told of seven classes");

constexpr uint32_t kProcessDetach = 0;

}  // namespace

// The module's entry routine: the first call initialises the host's custom controls and the
// common controls; a process detach has Fenn_Tools release its memory. Always succeeds.
[[maybe_unused]] static int PlugInDllMain(HostInstance instance, uint32_t reason, void*) {
  g_module = instance;
  if (!g_controlsInitialised) {
    g_controlsInitialised = true;
    InitCustomControls(g_module);
#if defined(_WIN32)
    InitCommonControls();
#endif
  }
  if (reason == kProcessDetach) CalimorCleanMemory();
  return 1;
}

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return PlugInDllMain(instance, reason, reserved);
}
#endif

extern "C" const char* LibDescription() { return GetString3(1); }

extern "C" int LibNumberClasses() { return kClassCount; }

extern "C" ClassDesc* LibClassDesc(int i) {
  return i >= 0 && i < kClassCount ? kClassTable[i]() : nullptr;
}

extern "C" uint32_t LibVersion() { return kFennObjectSdkVersion; }
