// What the solids stand-in's OCCT bridge sources share beyond QkOcctGeometry.h: OCCT types,
// so included by the bridge's .cpp files only.
#pragma once
#if KERNEL_WITH_OCCT
#include <Adaptor3d_Surface.hxx>

#include <cstdint>
#include <functional>

#include "qk/QkExtent2d.h"

class QkSurface;

namespace qkgeo {

// The surface over the box as OCCT's algorithms see it: its bridged copy bounded to the box
// (kept inside the copy's own domain), or an adaptor over its virtual slots.
Handle(Adaptor3d_Surface) SurfaceOver(const QkSurface& s, const QkExtent2d& box, double scale);
// Runs f inside the bridge's guard (OCCT failures become 1001 or 1002, reported).
int32_t GuardCall(const char* file, uint32_t line, const std::function<int32_t()>& f) noexcept;

}  // namespace qkgeo
#endif
