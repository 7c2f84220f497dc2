// B-reps built from the faces of an existing store: the exploded B-rep (every face a shell of its
// own, the last resort of the SAT reader), one open B-rep per face of a solid, and the copy of a
// store's vertices and edges into another store.
#pragma once
#include "ZvGexaBrep.h"
#include "ZvStdAutoPtr.h"
#include "ZvStdMap.h"

// Explodes the store's faces; faces that close on themselves become solid B-reps and the others
// one open B-rep. The result (a B-rep, or a non-manifold B-rep when a face is closed) carries the
// exploded marker. 1005 for a store without faces.
ZvResultCode MakeExplodedBrep(ZvGexaSolidComponents& store,
                              ZvStdAutoPtr<ZvGexaAbstractSolid>& result);
// Appends one open one-face B-rep per face of the solid's shells, each with the solid's
// attributes; the caller owns them.
ZvResultCode MakeOpenFaces(const ZvGexaAbstractSolid* solid, ZvStdVector<ZvGexaBrep*>& breps);
// Appends every vertex and edge of the source to the target (no merging) and records where each
// went.
ZvResultCode AddVerticesAndEdges(ZvGexaSolidComponents& target,
                                 const ZvGexaSolidComponents& source,
                                 ZvStdMap<unsigned, unsigned>& vertexMap,
                                 ZvStdMap<unsigned, unsigned>& edgeMap);
