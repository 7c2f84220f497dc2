// Registration of the geometric entity base, the transform, the topology records and the
// geometry records with the entity factory, in the order of its word table.
#include "ZvSatGeometry.h"
#include "ZvSatRegistrations.h"
#include "ZvSatTopology.h"
#include "ZvSatTransform.h"

// Registers the geometric entity root, the transform, the topology records and the geometry
// records with the entity factory under their type words, and answers ZV_OK once every call has
// passed ZV_CHECK. Each derived word ends with the word of a class registered earlier:
// "tcoedge-coedge" follows "coedge", "tedge-edge" follows "edge", and "plane-surface" and the
// other surface words follow "surface". Likewise "straight-curve", "ellipse-curve" and
// "intcurve-curve" follow "curve". The pcurve record stands last under the bare word "pcurve",
// which has no "-curve" part.
ZvResultCode ZvSatRegisterTopologyRecords(ZvFactory<ZvSatEntityBase>& factory) {
  ZV_CHECK(factory.RegisterNew<ZvSatGeomEntityBase>("geomentity"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTransform>("transform"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityBody>("body"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityLump>("lump"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityWire>("wire"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityShell>("shell"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityFace>("face"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityLoop>("loop"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityCoedge>("coedge"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTCoedge>("tcoedge-coedge"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityEdge>("edge"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTEdge>("tedge-edge"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityVertex>("vertex"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTVertex>("tvertex-vertex"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityPoint>("point"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySurface>("surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityPlane>("plane-surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySphere>("sphere-surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityCone>("cone-surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityTorus>("torus-surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntitySpline>("spline-surface"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityCurve>("curve"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityStraight>("straight-curve"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityEllipse>("ellipse-curve"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityIntcurve>("intcurve-curve"));
  ZV_CHECK(factory.RegisterNew<ZvSatEntityPcurve>("pcurve"));
  return ZV_OK;
}
