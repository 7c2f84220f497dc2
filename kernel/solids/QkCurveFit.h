// The curve fit that the approximation of curves, the lift of UV curves onto surfaces
// (QkCurveFit.cpp) and the drop of curves into a surface's parameter space (QkCurveDrop.cpp)
// share: a polynomial cubic following a function, one fit per stretch between its breaks.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace qkfit {

// A polynomial cubic following f over [a, b] within the tolerance, one fit per stretch between
// the breaks, joined at them with the break a knot of multiplicity 3. Into `out` (from `stk`).
// With `scales` (one per stretch), each stretch is fitted to f scaled by its own factors (x and
// y; a direction held to the tolerance in its own measure), then scaled back and its ends put
// on f's own values, so that the stretches meet exactly.
int32_t Fit(const std::function<bool(double, QkVector3d&)>& f, const std::vector<double>& cuts,
            double tolerance, curve& out, stacks* stk,
            const std::vector<QkVector2d>* scales = nullptr);

// The sorted distinct cuts: the ends and the breaks strictly inside.
std::vector<double> Cuts(double a, double b, const std::vector<double>& breaks);

// 1000 for a finite tolerance above 0, else 1001 or 1007 reported.
int32_t CheckTolerance(double tolerance);

}  // namespace qkfit
