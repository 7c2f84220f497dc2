// Support of the SAT benchmarks: a heap counter over the process's allocations, the synthetic
// SAT file generator, and small file helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace zvbench {

// ---- Heap counting ---------------------------------------------------------------------------
// Every malloc, calloc, realloc, memalign and free of the process (the library's included) is
// counted by usable block size. ResetPeak starts a new peak from the bytes in use now.
size_t HeapInUse();
size_t HeapPeak();
void ResetHeapPeak();

// The process's peak resident set size in bytes (getrusage), for reference.
size_t MaxResidentBytes();

// ---- Synthetic SAT file ------------------------------------------------------------------------
// Writes a version 700 SAT file of about `targetBytes` bytes: one sheet body whose faces form a
// square grid; each face carries a loop of four coedges, a bicubic B-spline surface
// ("spline-surface" with an "exactsur" subtype of 8 x 8 control points) and a string
// attribute; each edge a straight curve and an integer attribute; each grid node a vertex and
// a point. Edges and vertices are shared between neighbouring faces, coedges have partners.
// Returns false (with a message on stderr) when the file cannot be written.
bool WriteSyntheticSatFile(const std::string& path, uint64_t targetBytes);

// Size of a file in bytes, 0 when it does not exist.
uint64_t FileSize(const std::string& path);
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace zvbench
