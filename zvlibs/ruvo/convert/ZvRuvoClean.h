// Cleaning geometry by sending it once through the other representation and back: a kernel
// B-rep rebuilt from its own Gexa form, a Gexa curve rebuilt from its kernel form, and every edge
// curve of a Gexa solid rebuilt that way. Nothing in the library calls them.
#pragma once

#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvStdAutoPtr.h"

class QkBrep;
class QkContext;
class ZvGexaAbstractSolid;
class ZvGexaCurve;

// A new B-rep in the context (the caller's) made from the B-rep's Gexa form with the import's
// conversion of B-reps or non-manifold B-reps; the B-rep itself is not changed.
ZvResultCode ZvRuvoBrepClean(const QkContext& context, const QkBrep* brep, double tolerance,
                             QkBrep*& result);

// The curve through a kernel B-spline of a private kernel context and back, its records on
// `stack`; the import's tolerance rules apply (0 becomes 0.001, below 1e-6 becomes 1e-6). On
// success `result` holds the new curve (what it held before is deleted).
ZvResultCode ZvGexaCurveCleanViaRuvo(const ZvGexaCurve* curve, double tolerance, stacks* stack,
                                     ZvStdAutoPtr<ZvGexaCurve>& result);

// Every edge curve of the solid's store, in index order, replaced by its cleaned form (every
// solid sharing the store sees the new curves). The first failure stops: the edges cleaned
// before keep their new curves, the failing one and the later ones their old ones.
ZvResultCode ZvGexaBrepEdgesCleanViaRuvo(ZvGexaAbstractSolid* solid, double tolerance,
                                         stacks* stack);
