// The solids stand-in's bridge to Open CASCADE for its curve and surface searches, without OCCT
// types, so that the members using it build with and without OCCT (KERNEL_WITH_OCCT).
//
// Bridged copies: a record-backed curve or surface (the B-spline classes and the exact classes
// built on them) becomes an OCCT B-spline made from its record; an offset surface a
// Geom_OffsetSurface over its bridged base; a periodic wrapper its wrapped surface; any other
// subclass an adaptor that evaluates points and first derivatives through its virtual slots
// (second derivatives, which some OCCT searches ask, by differences of the first). A copy made
// from a record is kept in a cache of the object's context, keyed by the object and a
// fingerprint of its record (sizes, knots, poles, weights) taken again on every use, so that an
// edit through GetGwNurbPointer is seen; the context's finaliser frees the cache.
//
// Working scale: for a tolerance below 1e-6, or a box diagonal above 1e7, OCCT works on copies
// scaled by 10^k (k chosen to bring both into range); only parameters come back, and points are
// evaluated again on the object itself, so no result carries the scale.
//
// Every OCCT call runs inside one guard: Standard_Failure or any other exception gives 1001 with
// its message as trace text, running out of memory 1002; no signal handler is installed. Each
// search runs under a work budget and ends in 1001 beyond it.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkVector2d.h"
#include "qk/QkVector3d.h"

class QkCurve;
class QkSurface;

namespace qkgeo {

// True when the stand-in was built with OCCT and no test has switched it off.
bool Available();
// Test hook: while off, every OCCT-backed member answers as the build without OCCT does.
void SetAvailableForTests(bool available);
// Reports 1001 "not available in this build" from the file and line; returns 1001.
int32_t Unavailable(const char* file, uint32_t line);
#define QKGEO_UNAVAILABLE() qkgeo::Unavailable(__FILE__, __LINE__)

// The power of ten OCCT's copies are scaled by for this tolerance and box diagonal.
double WorkingScale(double tolerance, double diagonal);

// OCCT's extrema of the distance from `point` to the curve over the interval: the parameters of
// its candidate feet (appended). 1000, or the guard's code.
int32_t CurveFeet(const QkCurve& curve, const QkExtent1d& interval, const QkVector3d& point,
                  double tolerance, double diagonal, std::vector<double>& parameters);
// The same on a surface over the UV box.
int32_t SurfaceFeet(const QkSurface& surface, const QkExtent2d& box, const QkVector3d& point,
                    double tolerance, double diagonal, std::vector<QkVector2d>& parameters);
// OCCT's extrema between two curves over their intervals: parameter pairs of candidate nearest
// points (appended).
int32_t CurveCurveExtrema(const QkCurve& a, const QkExtent1d& ia, const QkCurve& b,
                          const QkExtent1d& ib, double tolerance, double diagonal,
                          std::vector<std::pair<double, double>>& pairs);
// OCCT's tangential deflection of the curve over the interval: parameters (in order, both ends
// included) whose chords stay within `chord` of the curve (not above 0: no chord limit) and
// turn by at most `angle` radians, at least `minimum` + 1 of them.
int32_t Deflection(const QkCurve& curve, const QkExtent1d& interval, double chord, double angle,
                   uint32_t minimum, double diagonal, std::vector<double>& parameters);

// Cached bridged copies held for the context of the object (for tests): their number.
uint32_t CachedCopies(const void* contextPool);

}  // namespace qkgeo
