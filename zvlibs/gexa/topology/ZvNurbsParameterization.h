// Parameter-space curves carried into the parameterisation of their surface's NURBS form.
#pragma once
#include "ZvGexaCurve.h"
#include "ZvGexaSurface.h"
#include "ZvStdAutoPtr.h"

// A new record on `stack`: an iso line (within the tolerance) becomes the straight between its
// mapped ends, any other curve an approximation within the tolerance of its mapped points. 1005
// for a surface that cannot correct its parameters.
ZvResultCode CorrectForNurbsParameterization(const ZvGexaSurface* surface, const curve* record,
                                             double tolerance, stacks* stack, curve*& corrected);
// The same for any curve, piece by piece of its NURBS form: a composite (the caller's) of NURBS
// curves whose records lie on `stack`.
ZvResultCode CorrectForNurbsParameterization(const ZvGexaSurface* surface,
                                             const ZvGexaCurve* source, double tolerance,
                                             stacks* stack, ZvStdAutoPtr<ZvGexaCurve>& corrected);
