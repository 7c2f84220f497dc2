// The stand-in's native measures of B-reps, independent of OCCT: face areas and volumes by the
// divergence theorem, each surface integral turned by Green's theorem into a line integral
// along the face's UV trim loops, integrated by adaptive Gauss-Kronrod quadrature (an inner
// integral across u at each point of the loop, split at the surface's u knots). Accurate to
// about 1e-12 relative on smooth faces. Not part of the kernel's interface.
#pragma once
#include <cstdint>

#include "qk/QkBrep.h"
#include "qk/QkVector3d.h"

namespace qkmeasure {

// The area of the trimmed face (always positive for a face whose loops follow the face-sense
// rule). 1001 (reported) when it cannot be measured: a face without a surface, an edge use
// without a UV curve on a surface other than a plane (a plane's face is measured from its
// edges' curves), a gap in (u, v) between consecutive uses that is neither along a collapsed
// side nor a step across the seam of a closed surface (a loop that winds around a closed u
// direction by such steps included), or quadrature that does not converge to within its noise
// floor (the rounding of the integrands, so that faces whose shares cancel to zero converge).
int32_t FaceArea(const QkFace& face, double& area);
// One third of the integral of (x - reference) . n over the face, n the face's normal: the
// face's share of the volume of a closed shell whose outside n points to.
int32_t FaceVolume(const QkFace& face, const QkVector3d& reference, double& volume);
// The volume of a shell of face uses seen from its region: each use of orientation 2 adds its
// face's share, each use of orientation 1 takes it away (both uses of a face cancel). Positive
// for a shell that bounds its region from outside, negative for the boundary of a cavity or of
// the space outside.
int32_t ShellVolume(const QkShell& shell, double& volume);
// How often the closed shell winds about the point, in the sign of ShellVolume: about 1 for a
// point inside a shell that bounds its region from outside, 0 for a point outside it (the solid
// angle under which the shell is seen, over 4 pi). Meant for points away from the shell.
int32_t ShellWinding(const QkShell& shell, const QkVector3d& point, double& winding);
// True when the shell is closed: a shell of face uses that holds each face once and uses every
// edge of its faces exactly twice.
bool IsClosedShell(const QkShell& shell);
// The volume of the region: the sum of its closed shells' volumes (open shells take no part);
// `closedShells` receives how many there were.
int32_t RegionVolume(const QkRegion& region, double& volume, uint32_t& closedShells);
// The material volume of the B-rep: the sum of its solid regions' volumes.
int32_t BrepVolume(const QkBrep& brep, double& volume);
// The sum of the areas of the B-rep's faces.
int32_t BrepArea(const QkBrep& brep, double& area);
// Both at once, each face integrated once (its area and its volume share come from the same
// integrals): the area, and with `volume` the material volume, about `reference` when given
// (else each shell's own centre). Where tolerant edges leave cracks between their faces (within
// their tolerances) the volume depends on the point by what the cracks add: two measures about
// the same point measure the same thing.
int32_t BrepMeasures(const QkBrep& brep, const QkVector3d* reference, double& area,
                     double* volume);

}  // namespace qkmeasure
