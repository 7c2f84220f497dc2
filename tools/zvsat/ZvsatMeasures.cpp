// How the commands print a check's validity and measures (see ZvsatMeasures.h).
#include "ZvsatMeasures.h"

#include <cstdio>

namespace {

// Prints one number with the caller's printf format into a 48-character buffer; snprintf cuts any
// longer output short rather than overrunning it.
std::string Figure(const char* format, double value) {
  char text[48];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// A solid check's measure is a volume; any other check's is an area.
const char* Kind(const qkcheck::BrepCheck& check) { return check.solid ? "volume" : "area"; }

}  // namespace

std::string ZvsatShownMeasure(const qkcheck::BrepCheck& check, const char* format) {
  const bool occt = check.HasOcctMeasure();
  return std::string(Kind(check)) + " " +
         Figure(format, occt ? check.OcctMeasure() : check.NativeMeasure()) +
         (occt ? " (OCCT)" : " (native)");
}

std::string ZvsatBothMeasures(const qkcheck::BrepCheck& check, const char* format) {
  std::string text = Kind(check);
  if (check.HasOcctMeasure()) text += " OCCT " + Figure(format, check.OcctMeasure());
  return text + " native " + Figure(format, check.NativeMeasure());
}

void ZvsatComparableMeasures(const qkcheck::BrepCheck& a, const qkcheck::BrepCheck& b,
                             double& first, double& second, const char*& by) {
  // OCCT's figures are used only when both checks have one; if either lacks it, both fall back to
  // native so the two numbers come from the same measurer.
  const bool occt = a.HasOcctMeasure() && b.HasOcctMeasure();
  first = occt ? a.OcctMeasure() : a.NativeMeasure();
  second = occt ? b.OcctMeasure() : b.NativeMeasure();
  by = occt ? "OCCT" : "native";
}

const char* ZvsatValidityWord(qkcheck::BrepCheck::Validity validity,
                              const ZvsatValidityWords& words) {
  switch (validity) {
    case qkcheck::BrepCheck::Validity::kValid:
      return words.valid;
    case qkcheck::BrepCheck::Validity::kNotValid:
      return words.notValid;
    // Unknown falls out of the switch to the final return, which also catches any value outside
    // the three enumerators.
    case qkcheck::BrepCheck::Validity::kUnknown:
      break;
  }
  return words.unknown;
}

std::string ZvsatUnknownCount(unsigned count) {
  // With a count of 0 this returns an empty string, so a closing line keeps its usual form.
  return count == 0 ? "" : ", " + std::to_string(count) + " of unknown validity";
}

int ZvsatUnconfirmed(const char* command, unsigned count, const char* what,
                     const std::string& path) {
  std::fprintf(stderr, "zvsat %s: %u %s of %s could not be confirmed: their validity is unknown\n",
               command, count, what, path.c_str());
  return 1;
}
