// Seams for fault-injection tests. Not for production use.
#pragma once
#include <cstdint>

// The n-th next ZvAllocate (or ZvStrDup) fails and returns null; 0 switches injection off.
void ZvFailAllocationAfter(uint32_t n);

// Number of successful ZvAllocate calls (string buffers, container arrays, ZvStrDup) since the
// library was loaded, and the size in bytes of the last one.
uint64_t ZvAllocationCount();
uint64_t ZvLastAllocationBytes();
