// Sorting shells by their flags, and into exactly one body over a components store.
#pragma once
#include "ZvGexaBrep.h"
#include "ZvStdAutoPtr.h"

// Appends one new shell per edge-connected component of the face list, in the order of their
// smallest faces; a shell lists its faces once each, ascending, with the sense of their last
// entry. No faces give no shells.
ZvResultCode SortFacesIntoShells(const ZvGexaSolidComponents& store,
                                 const ZvGexaOrientedFaces& faces,
                                 ZvStdVector<ZvGexaShell*>& shells);

// Appends each shell to the list of its class: closed manifold, open manifold, or (with sense
// true) non-manifold. Moves no ownership.
ZvResultCode SortShellsIntoClasses(ZvStdVector<ZvGexaShell*>& shells,
                                   ZvStdVector<ZvGexaShell*>& closedManifold,
                                   ZvStdVector<ZvGexaShell*>& openManifold,
                                   ZvGexaShellsAndSenses& nonManifold);

// One body of copies of the shells: a B-rep for one closed shell or for open shells only, a
// non-manifold B-rep otherwise. The shells of the list are deleted on every return; the holder
// takes the body on success and is untouched on failure (1001 for an empty list).
ZvResultCode SortShellsIntoSolid(ZvGexaSolidComponents& store, ZvStdVector<ZvGexaShell*>& shells,
                                 ZvStdAutoPtr<ZvGexaAbstractSolid>& solid);
