// The B-spline curve and surface blocks of a SAT file, and their records of the NURBS library
// built as the SAT processor builds them (the expanded knot array, weights 1 for a polynomial
// block, z 0 for a two-dimensional one, the block's whole knot range).
#pragma once

#include <cstdint>
#include <vector>

#include "OcctCheck.h"
#include "ZvCommon.h"
#include "qk/Varnex_Gexa_Fenn.h"

class ZvSatBSplineCurve;
class ZvSatBSplineSurface;
class ZvSatFile;

struct ZvsatBlock {
  int record;         // the record whose definition opens the subtype; -1 when none does
  uint32_t subtype;   // the subtype's number in the file's subtype table
  const char* place;  // where the block stands in the subtype ("curve", "pcurve 1" ...)
  const ZvSatBSplineCurve* curveBlock;  // one of the two is set
  const ZvSatBSplineSurface* surfaceBlock;
};

// Every full block of the file, in the order of the subtype table (summary forms are skipped).
ZvResultCode ZvsatCollectBlocks(const ZvSatFile& file, std::vector<ZvsatBlock>& blocks);

// The NURBS record of a block on the stack. A block whose control values do not fit its knots
// is refused with 1001 before the library sees it; a refusal of the library gives its error
// type + 2150.
ZvResultCode ZvsatBuildCurve(const ZvSatBSplineCurve& block, stacks* s, curve*& out);
ZvResultCode ZvsatBuildSurface(const ZvSatBSplineSurface& block, stacks* s, surface*& out);

// The bridge cross-check of a block's record (converted to OCCT and back bit-exact, and both forms
// evaluated alike at 1,000 parameters): `built` false when the library refuses the block, which
// leaves nothing to check (`code` then holds the refusal).
struct ZvsatCrossCheck {
  bool built = false;
  ZvResultCode code = ZV_OK;
  qkocct::CrossCheck check;
};
ZvsatCrossCheck ZvsatCrossCheckBlock(const ZvsatBlock& block);

// The expanded knot array of a knot list: each value repeated by its multiplicity, and one more
// copy of the first and of the last value.
template <class KnotList>
std::vector<double> ZvsatExpandKnots(const KnotList& knots) {
  std::vector<double> out;
  for (const auto* k = knots.begin(); k != knots.end(); ++k)
    for (uint32_t i = 0; i < k->second + (k == knots.begin()) + (k + 1 == knots.end()); ++i)
      out.push_back(k->first);
  return out;
}
