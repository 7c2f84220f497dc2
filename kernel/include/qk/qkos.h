// Operating-system layer of the geometry kernel: failure trace, pooled allocation, dump output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QkMemPool;

// Records one entry of the failure trace. `text` may be null.
void qkos_ErrorMessage(int32_t code, const char* file, uint32_t line, const char* text);

// A zero-filled block of count*size bytes from `pool` (the default memory when null), or null.
void* qkos_Calloc(uint32_t count, uint32_t size, const QkMemPool* pool);
// Returns a block to the pool it came from. A null block is ignored.
void qkos_Free(void* block, const QkMemPool* pool);

// Dump output: a text, or a label followed by a value.
void qkos_WriteBuffer(const char* text);
void qkos_WriteLong(const char* label, unsigned long value);

// ---- Inspection of the stand-in, for tests and diagnostics ------------------------------------

struct QkosTraceEntry {
  int32_t code;
  std::string file;  // base name of the reporting source file
  uint32_t line;
  std::string text;  // empty when the reporter passed null
};

// Entries recorded since the last clear, oldest first. At most qkos_TraceCapacity() are kept;
// older ones are dropped.
const std::vector<QkosTraceEntry>& qkos_GetTrace();
void qkos_ClearTrace();
size_t qkos_TraceCapacity();
// When on, every new entry is also printed to the standard error stream. Off by default; the
// environment variable QKOS_TRACE=1 switches it on at start-up.
void qkos_SetTracePrinting(bool on);

// Dump output is collected here (and printed to stdout when dump printing is on).
const std::string& qkos_GetDumpOutput();
void qkos_ClearDumpOutput();
void qkos_SetDumpPrinting(bool on);

// Fault injection: the n-th next allocation through qkos_Calloc fails (1 = the next one);
// 0 switches injection off. Returns nothing; the countdown is consumed by failing once.
void qkos_FailAllocationAfter(uint32_t n);
// The allocations left before the injected failure (0 once it was made, or when off): a sweep
// over every n ends where the failure no longer comes.
uint32_t qkos_AllocationFailurePending();
