// The road of zvsat ksolid for one body, for the commands that compare their own kernel B-reps
// with it (zvsat ksew).
#pragma once
#include <cstdint>
#include <string>

#include "QkBrepCheck.h"

class QkBrep;
class QkContext;
class ZvsatKernelBody;

struct ZvsatKsolidResult {
  // Built valid with agreeing volumes (or with OCCT's measure unfinished); left out (a one-face
  // body without loops, or one with an edge of more than two uses); failed (not built, not
  // readied, not valid or disagreeing); or built, nothing found against it, but of unknown
  // validity (OCCT's validity check did not finish within the driver's time limit or could not
  // run: the check's problem says which), so neither valid nor failed.
  enum Outcome { kBuilt, kLeftOut, kFailed, kUnchecked };
  Outcome outcome = kFailed;
  std::string line;      // what zvsat ksolid prints for the body
  bool solid = false;    // built, and IsManifoldSolid
  bool good = false;     // built valid with volumes (areas) within 1e-6 relative
  // Built valid, OCCT's measure not had within the driver's time limit: its volumes (areas)
  // not compared; built all the same.
  bool unmeasured = false;
  uint32_t faces = 0;    // the faces of the built B-rep
  qkcheck::BrepCheck check;  // its measures, when built
};

// A further step on the readied B-rep before it is measured (the repairs of zvsat ruvo repair):
// `text` goes before the measures in the body's line; false fails the body with it.
struct ZvsatKsolidStep {
  virtual ~ZvsatKsolidStep() = default;
  virtual bool Run(const QkContext& context, QkBrep& brep, std::string& text) = 0;
};

// Writes the body as the kernel's flat description, builds and readies it and measures it both
// ways. The body's geometry passes to the B-rep (the body keeps null pointers for it).
ZvsatKsolidResult ZvsatBuildKsolid(const QkContext& context, ZvsatKernelBody& body,
                                   double tolerance, ZvsatKsolidStep* step = nullptr);
