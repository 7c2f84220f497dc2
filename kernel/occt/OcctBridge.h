// The private bridge between the NURBS library's records and Open CASCADE: records become OCCT
// B-spline curves and surfaces and come back bit-exact, and every OCCT call runs inside one guard
// that turns OCCT's exceptions into the NURBS library's error types. Included by .cpp files of the
// kernel stand-ins only (kernel/nurbs, kernel/solids); no public header includes it.
#pragma once

#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <Standard_OutOfMemory.hxx>
#include <new>

#include "OcctCheck.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace qkocct {

// Error types, as the NURBS library numbers them.
enum : short {
  kOk = 0,
  kCurveDef = 1,
  kSurfaceDef = 2,
  kDegree = 3,
  kWeight = 5,
  kCalledRoutine = 13,
  kCorrupt = 14,
  kMemory = 15,
  kMultiplicity = 21,
};

// True (once) when a test asked the next guarded call to fail (FailNextCall).
bool TakeForcedFailure();

// Runs f, which returns an error type (0 on success), with OCCT's failures turned into types:
// Standard_OutOfMemory and std::bad_alloc give 15, Standard_Failure and anything else 13.
template <class F>
short Guard(F&& f) noexcept {
  try {
    if (TakeForcedFailure()) throw Standard_Failure("forced failure of the OCCT bridge");
    return f();
  } catch (const Standard_OutOfMemory&) {
    return kMemory;
  } catch (const std::bad_alloc&) {
    return kMemory;
  } catch (const Standard_Failure&) {
    return kCalledRoutine;
  } catch (...) {
    return kCalledRoutine;
  }
}

// Records to OCCT (non-periodic). Polynomial poles make a non-rational curve or surface; a
// two-dimensional record becomes a Geom2d curve, or a Geom curve in the plane z = 0. Equal knots
// (within 1e-12 * max(1, |t|)) are grouped into one knot of their multiplicity. Records that OCCT
// would refuse are refused first: null arrays or a non-finite value 14, a degree outside 1 .. 25
// 3, too few poles 1 (2 for a surface), a weight not above 0 5, an inner multiplicity above the
// degree or an end one above degree + 1 21. May throw (call inside Guard).
short ToOcct(const curve* c, Handle(Geom_BSplineCurve)& out);
short ToOcct2d(const curve* c, Handle(Geom2d_BSplineCurve)& out);
short ToOcct(const surface* s, Handle(Geom_BSplineSurface)& out);

// OCCT to records, with arrays from `stk` (the record's former arrays stay where they were). A
// periodic input is made non-periodic first. The result is checked before it becomes a record
// (finite poles, positive weights, degree 1 .. 25, knots increasing): a failed check is 13. A
// non-rational input gets polynomial poles; `is3d` false gives two-dimensional poles when every z
// is 0. May throw (call inside Guard).
short FromOcct(const Handle(Geom_BSplineCurve)& in, bool is3d, curve* out, stacks* stk);
short FromOcct(const Handle(Geom2d_BSplineCurve)& in, curve* out, stacks* stk);
short FromOcct(const Handle(Geom_BSplineSurface)& in, surface* out, stacks* stk);

}  // namespace qkocct
