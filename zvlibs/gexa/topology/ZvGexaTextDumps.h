// Diagnostic text dumps of assembly instances and of the faces of a components store, written
// to the standard output with six significant digits per number. The library does not call
// them itself.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

class ZvGexaAssemblyInstance;
class ZvGexaSolidComponents;

// Two blanks per level.
void WriteDumpIndent(uint32_t count);
// The instance, its placement's 3 x 3 part and, one level deeper each, the objects of its
// assembly (nested instances the same way), each with its id, name and colour.
ZvResultCode DumpAssemblyInstance(const ZvGexaAssemblyInstance* instance);
// Every face with its names, tolerance, surface kind, loops, uses, edges, vertices and
// parameter-space curves.
ZvResultCode DumpFaces(const ZvGexaSolidComponents& store);
