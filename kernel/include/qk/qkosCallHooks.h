// Test hooks of the kernel stand-in: members that mark themselves count their calls, and a test
// can make the n-th next calls of them fail (1001 "failure injected for a test"), as the
// allocation countdown of qkos.h does for memory. Members mark themselves by name
// ("QkFace::CreateOrientedTrimBoundary"); the list is in the source that keeps the counts.
#pragma once
#include <cstdint>

// Calls of the member counted since the last clear (0 for a member never called or not marked).
uint32_t qkos_CallCount(const char* member);
// Forgets every count and switches every armed failure off.
void qkos_ClearCallCounts();
// The n-th next call of the member fails (1 = the next one); 0 switches the member off. Several
// members may be armed at once; a member armed again forgets its earlier arming.
void qkos_FailCallAfter(const char* member, uint32_t n);
// The same for `count` calls in a row from the n-th next one on (a count of 0 switches it off).
void qkos_FailCallsAfter(const char* member, uint32_t n, uint32_t count);
