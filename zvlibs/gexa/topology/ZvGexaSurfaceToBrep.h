// One untrimmed surface as a one-face B-rep: the face's loop runs around the four sides of the
// surface's parameter rectangle; a side that collapses to a point becomes a vertex use, and the
// sides of a closed direction share one seam edge, used once each way.
#pragma once
#include "ZvGexaBrep.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

// The B-rep (solid when the surface closes on itself, else open) over a new store holding a
// copy of `surface`. Its edge curves are NURBS records from `stack`, which must outlive it.
// When only the last step fails, `result` holds the incomplete B-rep for the caller to discard.
ZvResultCode SurfaceToBrep(stacks* stack, const ZvGexaSurface* surface,
                           ZvStdAutoPtr<ZvGexaBrep>& result);
