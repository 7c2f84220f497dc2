// The zvsat gexa probe's work per object family: each family (curves, surfaces ...) lives in a
// source file of its own and is listed once in the family table of ZvsatGexa.cpp, which hands
// every object of its major type to it.
#pragma once
#include <string>
#include <vector>

#include "ZvGexaObject.h"
#include "ZvLowLevelAscii.h"

// The options of the sub-commands, with their defaults.
struct ZvsatGexaOptions {
  int mode = 0;                 // --mode: the NURBS mode of convert
  double tolerance = 1e-6;      // --tol: the tolerance of convert
  unsigned count = 100;         // --count: the parameters sample takes per object
  double maxDeviation = 1e-9;   // --max-dev: the largest deviation sample accepts
  std::string log;              // --log: the log file of info on a SAT file
  bool check = false;           // --check: info on a SAT file measures its bodies
  double checkTolerance = 0;    // --tolerance: the tolerance of check (0: the file's)
  unsigned version = 500;       // --version: the SAT version roundtrip writes
  bool allowLoss = false;       // --allow-loss: a body, face or edge that does not arrive is
                                // reported without failing the command
  std::string mutation;         // --mutation: roundtrip's test hook (ZvsatGexaRoundtrip.cpp)
};

// What sample found for one object.
struct ZvsatGexaSample {
  bool checked = false;   // false: the object and its NURBS form cannot be related
  double deviation = 0;   // the largest distance found
  double size = 0;        // what the deviation is relative to; 0 when it is a distance
  std::string text;       // what the listing shows after the index and tag
};

// Each operation returns 0, or 1 after it printed the failure (naming `where`, "record N (TAG)
// of FILE").
struct ZvsatGexaFamily {
  ZvGexaObjectMajorType major;
  // The minor type and the type string for the info listing.
  void (*describe)(const ZvGexaObject& object, std::string& minor, std::string& typeString);
  // Writes the object's NURBS records, as records, to the output.
  int (*convert)(const ZvGexaObject& object, const ZvsatGexaOptions& options,
                 ZvLowLevelAsciiOutput& output, const std::string& where);
  // Compares the object with its mode-0 NURBS form.
  int (*sample)(const ZvGexaObject& object, const ZvsatGexaOptions& options,
                ZvsatGexaSample& result, const std::string& where);
  // Prints the object's own dump; null for a family without one.
  int (*dump)(const ZvGexaObject& object, const std::string& where);
};

// A real in the listings: 15 significant digits.
std::string ZvsatGexaNumber(double value);
// The listings' name of a major type ("B-rep", "NMT B-rep", "curve" ...).
const char* ZvsatGexaMajorName(ZvGexaObjectMajorType major);

const ZvsatGexaFamily& ZvsatGexaCurveFamily();
const ZvsatGexaFamily& ZvsatGexaSurfaceFamily();

// zvsat gexa info on a SAT file: what the SAT reader hands over, in arrival order.
int ZvsatGexaSatInfo(const std::string& path, const ZvsatGexaOptions& options);
// zvsat gexa check FILE.sat: the integrity checks on every body of a SAT file (ZvsatGexaCheck.cpp).
int ZvsatGexaCheck(const std::vector<std::string>& files, const ZvsatGexaOptions& options);

// zvsat gexa sample on a SAT file: every face surface and edge curve of each arriving body
// against its NURBS form, per body relative to the body's size.
int ZvsatGexaSatSample(const std::string& path, const ZvsatGexaOptions& options);
// zvsat gexa roundtrip IN.sat OUT.sat: SAT to Gexa to SAT, read back and compared.
int ZvsatGexaRoundtrip(const std::vector<std::string>& files, const ZvsatGexaOptions& options);
// The mutations of roundtrip's test hook: whether a name is one, and the names for the usage.
bool ZvsatGexaMutationKnown(const std::string& name);
const char* ZvsatGexaMutations();
