// How the commands print the validity and the measures of a B-rep's check (qkcheck::CheckBrep),
// each figure named by whose it is: OCCT's, or the kernel stand-in's own (native). OCCT's part of
// a check runs under the driver's time limit (zvsat.cpp): where it did not finish, the native
// figures stand and the check's problem says what OCCT did not finish within how long. A validity
// that OCCT's check did not give (unfinished, not started, failed inside OCCT, or no OCCT in the
// build) is unknown: printed and counted as such, never as valid or not valid.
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

// The words a command prints for a validity: valid, not valid, unknown.
struct ZvsatValidityWords {
  const char* valid;
  const char* notValid;
  const char* unknown;
};
// The words of the lines that name the validity in words (ksolid, ksew, ruvo repair and convert).
inline constexpr ZvsatValidityWords kZvsatValidityWords = {"valid", "not valid",
                                                           "validity unknown"};
const char* ZvsatValidityWord(qkcheck::BrepCheck::Validity validity,
                              const ZvsatValidityWords& words = kZvsatValidityWords);

// The closing lines' count of what is of unknown validity: ", N of unknown validity", or nothing
// when N is 0 (the lines keep their form when everything was checked).
std::string ZvsatUnknownCount(unsigned count);
// Says on stderr that `count` of the `what` (bodies, B-reps, faces) of `path` could not be
// confirmed, their validity being unknown: "zvsat COMMAND: N WHAT of PATH could not be confirmed:
// their validity is unknown". Returns 1, the exit status of a command that must confirm them.
int ZvsatUnconfirmed(const char* command, unsigned count, const char* what,
                     const std::string& path);
