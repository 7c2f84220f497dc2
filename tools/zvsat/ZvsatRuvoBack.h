// zvsat ruvo convert FILE.sat --back OUT.sat [--analytic]: the road back of the import. The
// B-reps that the import's main road makes of FILE are converted with the export converter
// (analytic curves and surfaces with --analytic), written through the SAT creator to OUT, and OUT
// is imported again the same way; body for body, the face counts, validity, native volumes
// (areas for open bodies, 1e-7 relative), face colours and names must agree. Prints the largest
// deviations; a validity that is unknown at either end ("validity unknown": OCCT's check did not
// finish within the driver's time limit or could not run) where nothing else differs is "not
// confirmed" with the reason, and counted apart (", N of unknown validity"). 0 when everything
// agrees, 1 otherwise (a B-rep not confirmed too, named so on stderr).
#pragma once
#include <string>

int ZvsatRuvoConvertBack(const std::string& in, const std::string& out, bool analytic);
