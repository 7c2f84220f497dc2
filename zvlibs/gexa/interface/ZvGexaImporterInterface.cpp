// The importer interface's defaults and PassObject.
#include "ZvGexaImporterInterface.h"

#include "ZvGexaAnnotation.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaColoredCollection.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurve.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaMesh.h"
#include "ZvGexaObject.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTransformedObject.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvIdentifier.h"
#include "ZvStdAutoPtr.h"


ZvResultCode ZvGexaImporterInterface::PassHeader(const ZvHeaderInfo&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassTolerance(double) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassEntityCounts(uint32_t, uint32_t, uint32_t, uint32_t,
                                                       uint32_t, uint32_t) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassStartGroup(const ZvAbstractIdentifier&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassEndGroup(const ZvAbstractIdentifier&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::PassPoint(const ZvAbstractIdentifier&, const ZvGexaPoint*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassCoordinateSystem(const ZvAbstractIdentifier&,
                                                           const ZvGexaCoordinateSystem*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassAnnotation(const ZvAbstractIdentifier&,
                                                     const ZvGexaAnnotation*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassCurve(const ZvAbstractIdentifier&, const ZvGexaCurve*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassSurface(const ZvAbstractIdentifier&,
                                                  const ZvGexaSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassTrimmedSurface(const ZvAbstractIdentifier&,
                                                         const ZvGexaTrimmedSurface*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::PassMesh(const ZvAbstractIdentifier&, const ZvGexaMesh*) {
  return ZV_OK;
}
ZvResultCode ZvGexaImporterInterface::StartAssembly(const ZvStdString&) { return ZV_OK; }
ZvResultCode ZvGexaImporterInterface::EndAssembly(const ZvStdString&) { return ZV_OK; }

namespace {

// Deletes every trimmed surface of the list when it goes.
class ZvTrimmedSurfaceList {
 public:
  ZvTrimmedSurfaceList() = default;
  ~ZvTrimmedSurfaceList() {
    for (uint32_t i = 0; i < surfaces.size(); ++i) delete surfaces[i];
  }
  ZvTrimmedSurfaceList(const ZvTrimmedSurfaceList&) = delete;
  ZvTrimmedSurfaceList& operator=(const ZvTrimmedSurfaceList&) = delete;

  ZvStdVector<ZvGexaTrimmedSurface*> surfaces;
};

}  // namespace

namespace {

// The importer operation of an object that arrives on its own: a point, coordinate system,
// annotation, curve, surface, trimmed surface, B-rep, non-manifold B-rep or mesh. `passed` is
// false, and nothing called, for any other kind.
ZvResultCode PassSingle(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& id,
                        const ZvGexaObject* object, bool& passed) {
  passed = true;
  switch (object->GetMajorType()) {
    case kZvGexaMajorPoint:
      ZV_CHECK(importer.PassPoint(id, static_cast<const ZvGexaPoint*>(object)));
      return ZV_OK;
    case kZvGexaMajorCoordinateSystem:
      ZV_CHECK(importer.PassCoordinateSystem(id,
                                             static_cast<const ZvGexaCoordinateSystem*>(object)));
      return ZV_OK;
    case kZvGexaMajorAnnotation:
      ZV_CHECK(importer.PassAnnotation(id, static_cast<const ZvGexaAnnotation*>(object)));
      return ZV_OK;
    case kZvGexaMajorCurve:
      ZV_CHECK(importer.PassCurve(id, static_cast<const ZvGexaCurve*>(object)));
      return ZV_OK;
    case kZvGexaMajorSurface:
      ZV_CHECK(importer.PassSurface(id, static_cast<const ZvGexaSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorTrimmedSurface:
      ZV_CHECK(importer.PassTrimmedSurface(id, static_cast<const ZvGexaTrimmedSurface*>(object)));
      return ZV_OK;
    case kZvGexaMajorBrep:
      ZV_CHECK(importer.PassBrep(id, static_cast<const ZvGexaBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorNMTBrep:
      ZV_CHECK(importer.PassNMTBrep(id, static_cast<const ZvGexaNMTBrep*>(object)));
      return ZV_OK;
    case kZvGexaMajorMesh:
      ZV_CHECK(importer.PassMesh(id, static_cast<const ZvGexaMesh*>(object)));
      return ZV_OK;
    default:
      passed = false;
      return ZV_OK;
  }
}

}  // namespace

ZvResultCode ZvGexaImporterInterface::PassBrep(const ZvAbstractIdentifier& id,
                                               const ZvGexaBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  // One trimmed surface per face, each passed in turn; all of them go, passed or not.
  ZvTrimmedSurfaceList list;
  ZV_CHECK(brep->MakeTrimmedSurfaces(list.surfaces));
  for (uint32_t i = 0; i < list.surfaces.size(); ++i)
    ZV_CHECK(PassTrimmedSurface(id, list.surfaces[i]));
  return ZV_OK;
}

ZvResultCode ZvGexaImporterInterface::PassNMTBrep(const ZvAbstractIdentifier& id,
                                                  const ZvGexaNMTBrep* brep) {
  if (!brep) ZV_FAIL_WITH(ZV_FAIL);
  // Each member with the body's attributes under its own: the member's kind wins.
  for (const ZvGexaBrep* member : brep->GetBreps()) {
    ZvGexaBrep* made = nullptr;
    ZV_CHECK(member->MakeCopy(made));
    ZvStdAutoPtr<ZvGexaBrep> copy(made);
    ZvGexaAttribute* merged = nullptr;
    const ZvResultCode rc =
        MergeAttributeLists(brep->GetFirstAttribute(), copy->GetFirstAttribute(), false, merged);
    copy->ResetAttributes(merged);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    ZV_CHECK(PassBrep(id, copy.get()));
  }
  // Then the faces of the non-manifold shells as trimmed surfaces, each with the body's
  // attributes under its own.
  ZvTrimmedSurfaceList list;
  const ZvGexaShellsAndSenses& shells = brep->GetNMTShells();
  for (uint32_t i = 0; i < shells.size(); ++i)
    ZV_CHECK(shells[i].first->MakeTrimmedSurfaces(list.surfaces));
  for (uint32_t i = 0; i < list.surfaces.size(); ++i) {
    ZvGexaTrimmedSurface* surface = list.surfaces[i];
    ZvGexaAttribute* merged = nullptr;
    const ZvResultCode rc =
        MergeAttributeLists(brep->GetFirstAttribute(), surface->GetFirstAttribute(), false, merged);
    surface->ResetAttributes(merged);
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    ZV_CHECK(PassTrimmedSurface(id, surface));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaImporterInterface::PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                                           const ZvGexaAssemblyInstance* instance) {
  if (!instance) ZV_FAIL_WITH(ZV_FAIL);
  ZvGIIAssemblyEntityReceptacle receptacle(*this, id);
  ZV_CHECK(DisassembleAssemblyInstance(instance, receptacle));
  return ZV_OK;
}

// ---- The importer's assembly receptacle ------------------------------------------------------

namespace {

// The identifier of the chain's last id property, or `fallback` when it has none.
const ZvAbstractIdentifier& LastIdentifier(const ZvGexaAttribute* chain,
                                           const ZvAbstractIdentifier& fallback) {
  const ZvAbstractIdentifier* id = &fallback;
  for (const ZvGexaAttribute* a = chain; a; a = a->GetNextAttribute()) {
    if (a->GetType() != kZvGexaAttrId) continue;
    const ZvAbstractIdentifier* own = static_cast<const ZvGexaIdProperty*>(a)->GetId();
    if (own) id = own;
  }
  return *id;
}

// The members of an IGES or VDAFS collection inside an assembly, in key order: each a copy
// named after the collection's identifier and its key when it has no identifier of its own,
// with the collection's attributes over its own, handed back to the receptacle.
template <class Collection>
ZvResultCode ReceiveMembers(ZvGexaAssemblyEntityReceptacle& receptacle,
                            const Collection* collection) {
  for (const auto* entry = collection->Begin(); entry != collection->End(); ++entry) {
    if (!entry->second) continue;
    ZvGexaObject* made = nullptr;
    ZvResultCode rc = entry->second->MakeCopy(made);
    ZvStdAutoPtr<ZvGexaObject> copy(made);
    ZV_CHECK(rc);
    ZV_CHECK(AddSameTypeId(entry->first, collection, copy.get()));
    ZvGexaAttribute* merged = nullptr;
    rc = MergeAttributeLists(collection->GetFirstAttribute(), copy->GetFirstAttribute(), true,
                             merged);
    copy->ResetAttributes(merged);
    ZV_CHECK(rc);
    ZV_CHECK(receptacle.ReceiveEntity(copy.get()));
  }
  return ZV_OK;
}

// The instance's first name, or the empty string.
ZvResultCode InstanceName(const ZvGexaAssemblyInstance* instance, ZvStdString& name) {
  const ZvGexaNameProperty* property = FindNameProperty(instance->GetFirstAttribute());
  if (property) name = property->GetName();
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGIIAssemblyEntityReceptacle::ReceiveEntity(ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  const ZvAbstractIdentifier& id = LastIdentifier(object->GetFirstAttribute(), *m_identifier);
  switch (object->GetMajorType()) {
    case kZvGexaMajorIgesCollection:
      ZV_CHECK(ReceiveMembers(*this, static_cast<const ZvGexaIgesCollection*>(object)));
      return ZV_OK;
    case kZvGexaMajorVdafsCollection:
      ZV_CHECK(ReceiveMembers(*this, static_cast<const ZvGexaVdafsCollection*>(object)));
      return ZV_OK;
    case kZvGexaMajorAssemblyInstance:
      return zv_assert2(false, __FILE__, __LINE__, ZV_ASSERT_FAILURE);
    default:
      break;
  }
  bool passed = false;
  ZV_CHECK(PassSingle(*m_importer, id, object, passed));
  // Shells, transformed objects, trim loops, coloured collections: traced and skipped.
  if (!passed) ZV_REPORT(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGIIAssemblyEntityReceptacle::StartAssembly(const ZvGexaAssemblyInstance* instance) {
  ZvStdString name;
  ZV_CHECK(InstanceName(instance, name));
  ZV_CHECK(m_importer->StartAssembly(name));
  return ZV_OK;
}

ZvResultCode ZvGIIAssemblyEntityReceptacle::EndAssembly(const ZvGexaAssemblyInstance* instance) {
  ZvStdString name;
  ZV_CHECK(InstanceName(instance, name));
  ZV_CHECK(m_importer->EndAssembly(name));
  return ZV_OK;
}

namespace {

// The inner object of a transformed object, copied and moved by the matrix when it has one.
ZvResultCode PassTransformed(ZvGexaImporterInterface& importer,
                             const ZvAbstractIdentifier& identifier,
                             const ZvGexaTransformedObject* transformed) {
  const ZvGexaObject* inner = transformed->GetObject();
  if (!inner) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaObject* made = nullptr;
  ZV_CHECK(inner->MakeCopy(made));
  ZvStdAutoPtr<ZvGexaObject> copy(made);
  if (!M_isrman(transformed->GetTransform()))
    ZV_CHECK(copy->Transform(transformed->GetTransform()));
  ZV_CHECK(PassObject(importer, identifier, copy.get()));
  return ZV_OK;
}

// Every entry of an IGES or VDAFS collection in key order; entries without an object are
// passed over.
template <class Collection>
ZvResultCode PassMembers(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& identifier,
                         const Collection* collection) {
  for (const auto* entry = collection->Begin(); entry != collection->End(); ++entry)
    if (entry->second) ZV_CHECK(PassObject(importer, identifier, entry->second));
  return ZV_OK;
}

// The members of a coloured collection in order, each given the colour of its index first.
ZvResultCode PassColored(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& identifier,
                         const ZvGexaColoredCollection* collection) {
  // Percent red, green and blue of the colour indices 0 to 3.
  static const double kColours[4][3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}};
  for (unsigned i = 0; i < collection->GetNumberObjects(); ++i) {
    unsigned colour = 0;
    ZvGexaObject* member = nullptr;
    ZV_CHECK(collection->GetObject(i, colour, member));
    if (!member) continue;
    if (colour < 4) {
      ZvGexaColor* attribute =
          new ZvGexaColor(kColours[colour][0], kColours[colour][1], kColours[colour][2]);
      if (!attribute) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      member->AddAttribute(attribute);
    }
    ZV_CHECK(PassObject(importer, identifier, member));
  }
  return ZV_OK;
}

// The kinds that cannot be passed on their own.
ZvResultCode Unpassable() { return zv_assert2(false, __FILE__, __LINE__, ZV_ASSERT_FAILURE); }

}  // namespace

ZvResultCode PassObject(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& identifier,
                        ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  switch (object->GetMajorType()) {
    case kZvGexaMajorTransformedObject:
      ZV_CHECK(PassTransformed(importer, identifier,
                               static_cast<const ZvGexaTransformedObject*>(object)));
      return ZV_OK;
    case kZvGexaMajorIgesCollection:
      ZV_CHECK(PassMembers(importer, identifier, static_cast<const ZvGexaIgesCollection*>(object)));
      return ZV_OK;
    case kZvGexaMajorVdafsCollection:
      ZV_CHECK(
          PassMembers(importer, identifier, static_cast<const ZvGexaVdafsCollection*>(object)));
      return ZV_OK;
    case kZvGexaMajorColoredCollection:
      ZV_CHECK(
          PassColored(importer, identifier, static_cast<const ZvGexaColoredCollection*>(object)));
      return ZV_OK;
    case kZvGexaMajorAssemblyInstance:
      ZV_CHECK(importer.PassAssemblyInstance(identifier,
                                             static_cast<const ZvGexaAssemblyInstance*>(object)));
      return ZV_OK;
    default:
      break;
  }
  bool passed = false;
  ZV_CHECK(PassSingle(importer, identifier, object, passed));
  // Trim loops, shells and unknown kinds cannot be passed on their own.
  if (!passed) return Unpassable();
  return ZV_OK;
}

ZvResultCode PassObject(ZvGexaImporterInterface& importer, ZvGexaObject* object) {
  if (!object) ZV_FAIL_WITH(ZV_FAIL);
  const ZvGexaIdProperty* property = FindIdProperty(object->GetFirstAttribute());
  if (property && property->GetId()) {
    ZV_CHECK(PassObject(importer, *property->GetId(), object));
    return ZV_OK;
  }
  ZvNoIdentifier none;
  ZV_CHECK(PassObject(importer, none, object));
  return ZV_OK;
}
