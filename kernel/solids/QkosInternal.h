// Shared between the stand-in's own sources; not part of the kernel's interface.
#pragma once
#include <cstddef>
#include <cstdint>

class QkContext;
class QkMemPool;

// True when the injected allocation failure is due now (consumes the countdown).
bool qkos_InjectedFailureDue();

// Counts a call of a marked member (qk/qkosCallHooks.h); true when the test armed this call to
// fail (consumes the countdown). Without memory for a new count the call is counted nowhere
// (never thrown).
bool qkos_MarkCall(const char* member);

// Records that `block` was allocated for an object of `context` (see
// qkos_TakeAllocationContext); a block that is freed before its object took it is forgotten.
void qkos_NoteAllocationContext(void* block, const QkContext* context);
void qkos_ForgetAllocationContext(void* block);

// Storage of `size` bytes for an object of `context`: the context's pool (the default memory
// for a null context), with the context noted for the object's constructor. Null when there is
// no memory.
void* qkos_AllocateObject(size_t size, const QkContext* context);
