// The general-fuse bridge of the kernel stand-in: OCCT's general fuse (BOPAlgo_Builder, run
// serially) of two bridged B-reps, its result written back as a flat B-rep description that
// MakeTopologyFromData builds. No OCCT types; not part of the kernel's interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class QkBrep;
class QkBrepData;
class QkContext;
class QkFace;

namespace qkfusebridge {

// The fuse of `primary` and `other` as a description in `context`: its vertices, its edges
// with their curves (lines stay lines, other curves B-splines), its faces on copies of the
// surfaces of the faces they are images of (`origins[i]` is the kernel face that face i of the
// description is an image of), each solid of the result a solid region, faces outside every
// solid one two-sided region. Loops wind counter-clockwise about the surface's normal; a face
// between two solids is used by both. The B-reps are only read. 1001 with `why` when a B-rep
// cannot be bridged, the fuse fails (OCCT's exceptions caught) or a face has no origin, and
// "not available in this build" without OCCT; 1002 without memory.
int32_t Fuse(const QkBrep& primary, const QkBrep& other, const QkContext& context,
             QkBrepData*& data, std::vector<QkFace*>& origins, std::string& why);

}  // namespace qkfusebridge
