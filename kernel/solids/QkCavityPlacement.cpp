// Stand-in for the kernel's placing of merged bodies: a body that lies inside a cavity of
// another solid is bounded by that cavity's region, not by the space outside every body.
#include "QkCavityPlacement.h"

#include <cmath>
#include <new>

#include "QkBrepEditor.h"
#include "QkBrepMeasure.h"
#include "QkGeomSupport.h"

using E = QkBrepEditor;

namespace qkcavity {

namespace {

struct Cavity {
  QkRegion* region;
  double volume;
};

// The void regions of the B-rep with their volumes; a region that cannot be measured is left
// out (nothing is placed in it).
int32_t Cavities(const QkBrep& brep, std::vector<Cavity>& out) {
  for (QkRegion* region : E::Children<QkRegion>(&brep)) {
    if (!region->IsVoid()) continue;
    double volume = 0;
    uint32_t closed = 0;
    const int32_t rc = qkmeasure::RegionVolume(*region, volume, closed);
    if (rc == 1002) return rc;
    if (rc == 1000 && closed > 0 && volume > 0) out.push_back({region, volume});
  }
  return 1000;
}

// How often the region's closed shells wind about the point: 1 inside the region, 0 outside.
int32_t RegionWinding(const QkRegion& region, const QkVector3d& point, double& winding) {
  winding = 0;
  for (QkShell* shell : E::Children<QkShell>(&region)) {
    if (!shell->IsFaceuseShell() || !qkmeasure::IsClosedShell(*shell)) continue;
    double w = 0;
    const int32_t rc = qkmeasure::ShellWinding(*shell, point, w);
    if (rc != 1000) return rc;
    winding += w;
  }
  return 1000;
}

// The innermost cavity that holds the shell, or null. Up to a few of the shell's vertices are
// tried, the first that lies clearly inside or outside each cavity deciding for it.
int32_t Place(const QkShell& shell, const std::vector<Cavity>& cavities, QkRegion*& place) {
  place = nullptr;
  std::vector<QkVertex*> vertices;
  for (QkFaceuse* fu : E::Children<QkFaceuse>(&shell)) {
    for (QkVertex* v : E::VerticesOf(fu->GetFace()))
      if (vertices.size() < 4) vertices.push_back(v);
    if (vertices.size() >= 4) break;
  }
  double least = HUGE_VAL;
  for (const Cavity& cavity : cavities) {
    if (!(cavity.volume < least)) continue;
    for (QkVertex* v : vertices) {
      double winding = 0;
      const int32_t rc = RegionWinding(*cavity.region, v->GetPoint(), winding);
      if (rc == 1002) return rc;
      if (rc != 1000) break;  // its faces cannot be measured: nothing goes into it
      if (std::fabs(winding - 1.0) < 0.25) {
        place = cavity.region;
        least = cavity.volume;
      }
      if (std::fabs(winding - 1.0) < 0.25 || std::fabs(winding) < 0.25) break;
    }
  }
  return 1000;
}

int32_t PlaceInto(const QkBrep& from, const std::vector<Cavity>& cavities,
                  std::vector<std::pair<QkShell*, QkRegion*>>& places) {
  if (cavities.empty() || !from.GetInfiniteRegion()) return 1000;
  for (QkShell* shell : E::Children<QkShell>(from.GetInfiniteRegion())) {
    if (!shell->IsFaceuseShell() || !qkmeasure::IsClosedShell(*shell)) continue;
    QkRegion* place = nullptr;
    const int32_t rc = Place(*shell, cavities, place);
    if (rc != 1000) return rc;
    if (place) places.push_back({shell, place});
  }
  return 1000;
}

}  // namespace

int32_t FindCavityPlaces(const QkBrep& a, const QkBrep& b,
                         std::vector<std::pair<QkShell*, QkRegion*>>& places) {
  places.clear();
  try {
    std::vector<Cavity> ofA, ofB;
    int32_t rc = Cavities(a, ofA);
    if (rc == 1000) rc = Cavities(b, ofB);
    if (rc == 1000) rc = PlaceInto(a, ofB, places);
    if (rc == 1000) rc = PlaceInto(b, ofA, places);
    if (rc != 1000) {
      places.clear();
      return QKG_FAIL(1002, "no memory to place the merged bodies");
    }
  } catch (const std::bad_alloc&) {
    places.clear();
    return QKG_FAIL(1002, "no memory to place the merged bodies");
  }
  return 1000;
}

int32_t FindCavityPlaces(const QkBrep& brep, std::vector<std::pair<QkShell*, QkRegion*>>& places) {
  places.clear();
  try {
    std::vector<Cavity> cavities;
    int32_t rc = Cavities(brep, cavities);
    if (rc == 1000) rc = PlaceInto(brep, cavities, places);
    if (rc != 1000) {
      places.clear();
      return QKG_FAIL(1002, "no memory to place the bodies");
    }
  } catch (const std::bad_alloc&) {
    places.clear();
    return QKG_FAIL(1002, "no memory to place the bodies");
  }
  return 1000;
}

}  // namespace qkcavity
