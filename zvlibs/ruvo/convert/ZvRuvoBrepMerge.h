// Merging the kernel pieces of a non-manifold B-rep: shared edges and vertices are found by the
// Gexa index that the shell convertor's markup (attribute 9509) carries.
#pragma once
#include "ZvCommon.h"

class QkBrep;
class QkContext;

// Merges `piece` into `result`: the non-manifold merge first; when it fails, `result` becomes a
// copy of itself taken before the attempt (the B-rep the merge worked on is deleted) and the
// piece's copy is merged into it piecewise. The piece itself stays the caller's.
ZvResultCode ZvMergeBrepIntoResult(const QkContext& context, QkBrep*& result, QkBrep* piece);
// Relates every edge and vertex of B to the one of A with the same markup, then merges B into A
// (operation 3). 1001 for an edge or vertex of either without markup.
ZvResultCode ZvNonManifoldMergeBreps(const QkContext& context, QkBrep* a, QkBrep* b);
// Merges B into A piece by piece.
ZvResultCode ZvPiecewiseMergeBreps(const QkContext& context, QkBrep* a, QkBrep* b);
