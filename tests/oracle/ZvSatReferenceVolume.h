// The reference volume of SAT solids, for judging what the import makes of them. It shares only
// the SAT record model with the system (and the driver's own evaluation of the records): no Gexa
// object, NURBS record, kernel stand-in or OCCT.
//
// A body is a solid when in each of its lumps every edge has two coedges of opposite sense and
// no face is double-sided. Its volume comes from the divergence theorem,
//   V = 1/3 sum over faces of the integral of S . (S_u x S_v) du dv over the face's domain,
// each face's integral turned by Green's theorem into the integral of G dv along its loops, with
// G(u, v) the integral of S . (S_u x S_v) over u. Points of the edges map to (u, v) by the
// surface's nearest point, unwrapped across the seams; a loop that winds around a closed
// direction is closed along the seam lines (towards the pole on the face's side when the
// windings of the face do not cancel); a face without loops covers its whole domain; poles add
// nothing. The integrals are Gauss-Legendre sums on adaptively split pieces.
//
// Surfaces: planes, cones (cylinders and elliptic ones included), spheres and tori; curves:
// straights, ellipses and intcurves by their B-spline blocks. A body with anything else gets no
// reference.
#pragma once
#include <string>
#include <vector>

class ZvSatFile;

struct ZvSatReferenceBody {
  int record = -1;       // the body record's index
  bool solid = false;    // the topology of a solid
  bool checked = false;  // a reference volume was computed
  double volume = 0.0;
  int faces = 0;         // the faces of its lumps as the file has them (when read)
  std::string why;       // why it is not a solid or has no reference
};

// One entry per body record of the file, in record order.
std::vector<ZvSatReferenceBody> ZvSatReferenceVolumes(const ZvSatFile& file);
