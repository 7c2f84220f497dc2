// Where the bodies of a merge go: a closed shell that faced the outside of its B-rep but lies
// inside a cavity of the other B-rep's solids belongs to that cavity's region. Not part of the
// kernel's interface.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "qk/QkBrep.h"

namespace qkcavity {

// For the closed shells of face uses in the infinite region of `a` that lie in a void region of
// `b`, and the other way round: (shell, the innermost such void region). A shell is placed by the
// winding of the void region's closed shells about one of its vertices that lies clearly inside
// or outside; a shell with no such vertex, or one whose faces cannot be measured, stays where it
// is. Reads both B-reps only. 1002 when memory runs out.
int32_t FindCavityPlaces(const QkBrep& a, const QkBrep& b,
                         std::vector<std::pair<QkShell*, QkRegion*>>& places);
// The same within one B-rep: the closed shells of its infinite region that lie in one of its own
// void regions.
int32_t FindCavityPlaces(const QkBrep& brep, std::vector<std::pair<QkShell*, QkRegion*>>& places);

}  // namespace qkcavity
