// What the intersection and projection code calls of its neighbours in the geometry
// mathematics and in the Gexa-kernel conversion: the edge marker's bisection, curve
// interpolation and the kernel offset-surface builder, declared with their own signatures.
// ZvRuvoMathPeers.cpp holds minimal working forms of them so that this folder links and runs on
// its own; where the neighbours' own definitions are built, they take the place of that file
// and of these declarations.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdVector.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkOffsetSurface.h"
#include "qk/QkSurface.h"
#include "qk/QkVector3d.h"

// A property along a parameter range, tested at a fraction of it; GetEdge finds where it stops
// holding.
class ZvEdgeMarker {
 public:
  ZvEdgeMarker() {}
  ZvEdgeMarker(const ZvEdgeMarker&) {}
  ZvEdgeMarker& operator=(const ZvEdgeMarker&) { return *this; }
  virtual ~ZvEdgeMarker() {}

  // Whether the property holds at the fraction (0 to 1) of the marker's range.
  virtual ZvResultCode IsValid(double fraction, bool& valid) const = 0;

  // Bisection for the largest fraction found valid: steps 0.25, 0.125, ... while the step
  // exceeds the tolerance, from 0.5; the property must hold at 0 and not at 1.
  static ZvResultCode GetEdge(const ZvEdgeMarker& marker, double tolerance, double& edge);
};

// The clamped, non-rational spline of the degree through the points at the parameters (knots
// by averaging); at most 1,000 points.
ZvResultCode InterpolateCurve(const QkContext& context, unsigned dimension, unsigned degree,
                              const ZvStdVector<double>& parameters,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve);
// The same at chord-length parameters, which `parameters` receives when given.
ZvResultCode InterpolateCurve(const QkContext& context, unsigned dimension, unsigned degree,
                              const ZvStdVector<QkVector3d>& points, QkBSplineCurve*& curve,
                              ZvStdVector<double>* parameters = nullptr);

// A kernel offset surface of the surface at the distance; with ownsBase 0 the surface is not
// owned (an offset surface is then rebuilt over a copy of its base at the summed distance).
ZvResultCode ZvRuvoOffsetSurface(const QkContext& context, QkSurface* surface, int ownsBase,
                                 double distance, QkOffsetSurface*& result);
