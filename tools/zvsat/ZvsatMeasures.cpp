// How the commands print a check's measures (see ZvsatMeasures.h).
#include "ZvsatMeasures.h"

#include <cstdio>

namespace {

std::string Figure(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

const char* Kind(const qkcheck::BrepCheck& check) { return check.solid ? "volume" : "area"; }

bool HasOcct(const qkcheck::BrepCheck& check) {
  return check.solid ? check.occtVolumeTaken : check.occtAreaTaken;
}

double Native(const qkcheck::BrepCheck& check) {
  return check.solid ? check.nativeVolume : check.nativeArea;
}

}  // namespace

std::string ZvsatShownMeasure(const qkcheck::BrepCheck& check, const char* format) {
  bool byOcct = false;
  const double value = check.Measure(byOcct);
  return std::string(Kind(check)) + " " + Figure(format, value) + (byOcct ? " (OCCT)" : " (native)");
}

std::string ZvsatBothMeasures(const qkcheck::BrepCheck& check, const char* format) {
  std::string text = Kind(check);
  if (HasOcct(check))
    text += " OCCT " + Figure(format, check.solid ? check.occtVolume : check.occtArea);
  return text + " native " + Figure(format, Native(check));
}

void ZvsatComparableMeasures(const qkcheck::BrepCheck& a, const qkcheck::BrepCheck& b,
                             double& first, double& second, const char*& by) {
  const bool occt = HasOcct(a) && HasOcct(b);
  first = occt ? (a.solid ? a.occtVolume : a.occtArea) : Native(a);
  second = occt ? (b.solid ? b.occtVolume : b.occtArea) : Native(b);
  by = occt ? "OCCT" : "native";
}
