// Geometric consistency checks of a components store: edge curves that end at their vertices,
// loops whose consecutive uses meet, uses that seem to run the wrong way, vertices on their
// planar faces, faces on infinite surfaces and the manifold test of a shell. The checks report
// what they find through `faulty` (cleared first) and never change the store. An edge or loop
// index at or above its count ends the process.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaSolidComponents.h"

class ZvGexaShell;

// Faulty when an end of the edge's curve lies farther than `tolerance` from its vertex (a curve
// stored from the end vertex to the start vertex is a fault); 1001 when a vertex index is
// beyond the vertex count.
ZvResultCode CheckEdgeIntegrity(const ZvGexaSolidComponents& store, unsigned edge,
                                double tolerance, bool& faulty);
// The one-edge check over every edge; the first failure is returned.
ZvResultCode CheckEdgeIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                bool& faulty);
// The one-edge check over the edges the loop's edge uses run along.
ZvResultCode CheckLoopEdgeIntegrity(const ZvGexaSolidComponents& store, unsigned loop,
                                    double tolerance, bool& faulty);
// Faulty when, in any loop, a use does not start within `tolerance` of the end of the use
// before it (cyclically).
ZvResultCode CheckLoopIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                bool& faulty);
// Faulty when, in the loop, the start of a use lies nearer to the start of the use before it
// than half the gap from that use's end.
ZvResultCode CheckLoopForEdgeOrientation(const ZvGexaSolidComponents& store, unsigned loop,
                                         bool& faulty);
// Faulty when a vertex used by a face on a plain plane lies farther than `tolerance` from it.
ZvResultCode CheckPlanarFaceIntegrity(const ZvGexaSolidComponents& store, double tolerance,
                                      bool& faulty);
// The edge, loop and planar-face checks as continuing assertions: 1005 at the first fault.
ZvResultCode AssertIntegrity(const ZvGexaSolidComponents& store, double tolerance);
// True when some face's surface is infinite.
bool CheckForInfiniteFace(const ZvGexaSolidComponents& store);
// Whether every edge-connected component of the shell's faces is manifold (a shell without
// faces is); 1001 for a null shell.
ZvResultCode CheckForManifoldEdges(const ZvGexaShell* shell, bool& manifold);
