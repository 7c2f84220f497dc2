// Seams for fault-injection tests. Not for production use.
#pragma once
#include <cstdint>

// The n-th next ZvAllocate (or ZvStrDup) fails and returns null; 0 switches injection off.
void ZvFailAllocationAfter(uint32_t n);
