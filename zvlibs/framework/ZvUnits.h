// Length units: the unit codes, their lengths in metres, factors between units and the reduction
// of a unit with a scale factor to a plain unit.
#pragma once
#include <cstdint>

#include "ZvCommon.h"

class ZvStdString;

// The numbering is fixed: files and the host records use these codes.
enum ZvUnits : int32_t {
  ZvUnitsInches = 0,
  ZvUnitsMillimeters = 1,
  ZvUnitsFeet = 2,
  ZvUnitsMiles = 3,
  ZvUnitsMeters = 4,
  ZvUnitsKilometers = 5,
  ZvUnitsMils = 6,
  ZvUnitsMicrons = 7,
  ZvUnitsCentimeters = 8,
  ZvUnitsMicroinches = 9,
  ZvUnitsNoUnitsSpecified = 10,
};

// Length of one unit in metres; "no units specified" measures as one metre. A value outside the
// enumeration ends the process ("Unknown unit type").
double LengthInMeters(ZvUnits units);

// True for the metric units. Defined for the ten real units; "no units specified" and values
// outside the enumeration end the process ("Unknown unit type").
bool IsMetric(ZvUnits units);

// The number of `first` units in one `second` unit: the multiplier that turns a length given in
// `second` units into `first` units. 1 when the codes are equal or either is "no units
// specified".
double ConversionFactor(ZvUnits first, ZvUnits second);

// The plain unit whose length lies within 1 percent of `factor` times one `units` unit. A factor
// within 1e-8 of 1 gives `units` itself. False, with `result` untouched, when none matches
// (also for zero, negative and not-a-number factors).
bool SimplifyUnits(ZvUnits units, double factor, ZvUnits& result);

// The English word of a unit; every value but 0 to 9 gives "no units specified". 1002 when `out`
// cannot hold it.
ZvResultCode UnitsName(ZvUnits units, ZvStdString& out);
