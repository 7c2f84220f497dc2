// The surface side of the zvsat gexa probe: what its sub-commands do with an object of the
// surface major type.
#pragma once
#include <string>

#include "ZvCommon.h"
#include "ZvGexaSurface.h"
#include "ZvLowLevelAscii.h"

// The minor type and the type words of a surface, for the listings.
void ZvsatDescribeSurface(const ZvGexaSurface& surface, std::string& minor,
                          std::string& typeString);

// convert: the surface's NURBS form (made at tolerance 0.001) written as a NURBS surface record.
ZvResultCode ZvsatConvertSurface(const ZvGexaSurface& surface, ZvLowLevelAsciiOutput& output);

// sample: the NURBS form evaluated on a grid of its knot box. Each point's distance from the
// surface is measured by the surface's own distance, else by the point of its projection; where
// the parameters are those of the NURBS form (or can be corrected to them) the surface's point at
// the same parameters is compared too. Distances are relative to the size (the diagonal of the
// form's pole box).
struct ZvsatSurfaceSamples {
  unsigned grid = 20;              // grid x grid points
  double size = 0;                 // the diagonal of the NURBS form's pole box
  bool distanceChecked = false;    // a distance from the surface could be measured
  double largestDistance = 0;      // from the surface
  bool parametersChecked = false;  // the surface could be evaluated at the form's parameters
  double largestParameterDistance = 0;
};
ZvResultCode ZvsatSampleSurface(const ZvGexaSurface& surface, ZvsatSurfaceSamples& samples);
