// Walks of the topology of SAT bodies: body to lumps, lump to shells, shell to faces and wires,
// face to loops, loop or wire to coedges, coedge to edge, edge to vertices, vertex to point,
// each step through the typed lookup of the expected class.
//
// Every walk visits each record at most once and ends with a result code: a pointer to a
// missing record or to a record of another class, or a chain that runs back into itself
// anywhere but at the start of a coedge ring, fails with 1001 (traced), never loops.
#pragma once
#include <cstdint>
#include <cstdio>

#include "ZvCommon.h"

class ZvSatFile;

// Numbers of topology records reached. Edges and vertices are counted once however many
// coedges and edges reach them.
struct ZvSatTopologyCounts {
  uint32_t bodies = 0;
  uint32_t lumps = 0;
  uint32_t shells = 0;
  uint32_t wires = 0;
  uint32_t faces = 0;
  uint32_t loops = 0;
  uint32_t coedges = 0;
  uint32_t edges = 0;
  uint32_t vertices = 0;

  void Add(const ZvSatTopologyCounts& other);
};

// The counts of the body record under the index (its bodies count is 1). 1001 when the index
// holds no body or the walk meets a broken pointer; the counts then hold what was reached.
ZvResultCode ZvSatCountBodyTopology(const ZvSatFile& file, int bodyIndex,
                                    ZvSatTopologyCounts& counts);

// The counts of every body of the file added together.
ZvResultCode ZvSatCountTopology(const ZvSatFile& file, ZvSatTopologyCounts& total);

// Prints the topology tree of every body, in index order, with the counts of each body and
// the total, to the stream. On a broken pointer it prints an error line naming the record and
// returns 1001.
ZvResultCode ZvSatPrintTopologyTree(const ZvSatFile& file, FILE* out);
