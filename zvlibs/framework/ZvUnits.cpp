// Length units.
#include "ZvUnits.h"

#include <cmath>

#include "ZvStdString.h"

namespace {

// Feet and miles keep the products as double arithmetic forms them: a stored file factor and the
// unit search depend on these exact values.
const double kInch = 0.0254;
const double kFoot = 12.0 * kInch;
const double kMile = 63360.0 * kInch;

// The words are indexed by unit code, so their order must follow the enumeration 0 to 9.
const char* const kUnitWords[] = {
    "inches", "millimeters", "feet",    "miles",       "meters",
    "kilometers", "mils",    "microns", "centimeters", "microinches",
};

}  // namespace

double LengthInMeters(ZvUnits units) {
  switch (units) {
    case ZvUnitsInches: return kInch;
    case ZvUnitsMillimeters: return 0.001;
    case ZvUnitsFeet: return kFoot;
    case ZvUnitsMiles: return kMile;
    case ZvUnitsMeters: return 1.0;
    case ZvUnitsKilometers: return 1000.0;
    case ZvUnitsMils: return 2.54e-5;
    case ZvUnitsMicrons: return 1e-6;
    case ZvUnitsCentimeters: return 0.01;
    case ZvUnitsMicroinches: return 2.54e-8;
    case ZvUnitsNoUnitsSpecified: return 1.0;
  }
  ZV_FAILURE("Unknown unit type");
}

bool IsMetric(ZvUnits units) {
  switch (units) {
    case ZvUnitsMillimeters:
    case ZvUnitsMeters:
    case ZvUnitsKilometers:
    case ZvUnitsMicrons:
    case ZvUnitsCentimeters:
      return true;
    case ZvUnitsInches:
    case ZvUnitsFeet:
    case ZvUnitsMiles:
    case ZvUnitsMils:
    case ZvUnitsMicroinches:
      return false;
    case ZvUnitsNoUnitsSpecified:
      break;
  }
  ZV_FAILURE("Unknown unit type");
}

// Example: Millimeters and Inches give 0.0254 / 0.001 = 25.4, the millimetres in one inch.
double ConversionFactor(ZvUnits first, ZvUnits second) {
  if (first == second || first == ZvUnitsNoUnitsSpecified || second == ZvUnitsNoUnitsSpecified) {
    return 1.0;
  }
  return LengthInMeters(second) / LengthInMeters(first);
}

bool SimplifyUnits(ZvUnits units, double factor, ZvUnits& result) {
  // Returned before the search, so a factor of 1 keeps even "no units specified", which the search
  // never offers.
  if (std::fabs(factor - 1.0) < 1e-8) {
    result = units;
    return true;
  }
  const double target = LengthInMeters(units) * factor;
  // The tolerance is 1 percent of the target itself, so small units are matched as finely as large
  // ones.
  const double tolerance = target / 100.0;
  // Codes are tried from 0 up and the first match wins; example: Inches with factor 12 gives
  // 0.3048 m, which only Feet (code 2) matches.
  for (int32_t code = ZvUnitsInches; code <= ZvUnitsMicroinches; ++code) {
    ZvUnits candidate = static_cast<ZvUnits>(code);
    if (tolerance > std::fabs(target - LengthInMeters(candidate))) {
      result = candidate;
      return true;
    }
  }
  return false;
}

ZvResultCode UnitsName(ZvUnits units, ZvStdString& out) {
  // The range check keeps the code a valid index into the ten words.
  if (units >= ZvUnitsInches && units <= ZvUnitsMicroinches) {
    out = kUnitWords[units];
  } else {
    out = "no units specified";
  }
  // The string assignment itself may fail to allocate.
  if (out.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}
