// How the commands print the measures of a B-rep's check (qkcheck::CheckBrep), each figure named
// by whose it is: OCCT's, or the kernel stand-in's own (native). OCCT's part of a check runs
// under the driver's time limit (zvsat.cpp): where it did not finish, the native figures stand
// and the check's problem says what OCCT did not finish within how long.
#pragma once
#include <string>

#include "QkBrepCheck.h"

// The figure a command shows for a B-rep: "volume X (OCCT)", or "volume X (native)" where OCCT's
// was not had; "area" for a B-rep that is not solid. `format` prints the number.
std::string ZvsatShownMeasure(const qkcheck::BrepCheck& check, const char* format);

// Both figures: "volume OCCT X native Y", or "volume native Y" where OCCT's was not had; "area"
// for a B-rep that is not solid.
std::string ZvsatBothMeasures(const qkcheck::BrepCheck& check, const char* format);

// The figures of two checks that can be compared: OCCT's where both had them, else both native
// ones; `by` says which ("OCCT" or "native").
void ZvsatComparableMeasures(const qkcheck::BrepCheck& a, const qkcheck::BrepCheck& b,
                             double& first, double& second, const char*& by);
