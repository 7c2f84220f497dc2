// The plug-in module's entry points, which the host finds by these names.
#pragma once
#include <cstdint>

#include "HostSdk.h"

extern "C" {
// The module's description: string 1 of Fenn_Tools (its text).
const char* LibDescription();
// How many classes the module offers: 7.
int LibNumberClasses();
// The descriptor of class i of the class table (0 to 6), else null.
ClassDesc* LibClassDesc(int i);
// The host SDK version the module was built for.
uint32_t LibVersion();
}

// The host SDK version word: 12000 in the upper 16 bits, 33 in the next 8, 0 in the lowest 8.
constexpr uint32_t kFennObjectSdkVersion = (12000u << 16) | (33u << 8) | 0u;
