// The receiver of Gexa objects on every import: one operation per kind of object, with defaults
// that take B-reps, non-manifold B-reps and assembly instances apart into the simpler kinds, and
// PassObject, which hands any object to the operation of its kind.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaAssembly.h"
#include "ZvStdString.h"

class ZvAbstractIdentifier;
class ZvHeaderInfo;
class ZvGexaObject;
class ZvGexaPoint;
class ZvGexaCoordinateSystem;
class ZvGexaAnnotation;
class ZvGexaCurve;
class ZvGexaSurface;
class ZvGexaTrimmedSurface;
class ZvGexaBrep;
class ZvGexaNMTBrep;
class ZvGexaMesh;
class ZvGexaAssemblyInstance;

// Objects are lent for the call; an importer that keeps one keeps its own copy.
class ZvGexaImporterInterface : public ZvNewDelete {
 public:
  ZvGexaImporterInterface() = default;
  ZvGexaImporterInterface(const ZvGexaImporterInterface&) = default;
  ZvGexaImporterInterface& operator=(const ZvGexaImporterInterface&) = default;
  virtual ~ZvGexaImporterInterface() {}

  virtual ZvResultCode PassHeader(const ZvHeaderInfo& header);
  virtual ZvResultCode PassTolerance(double tolerance);
  virtual ZvResultCode PassEntityCounts(uint32_t points, uint32_t curves, uint32_t surfaces,
                                        uint32_t trimmedSurfaces, uint32_t breps, uint32_t faces);
  virtual ZvResultCode PassStartGroup(const ZvAbstractIdentifier& id);
  virtual ZvResultCode PassEndGroup(const ZvAbstractIdentifier& id);
  virtual ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point);
  virtual ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id,
                                            const ZvGexaCoordinateSystem* system);
  virtual ZvResultCode PassAnnotation(const ZvAbstractIdentifier& id,
                                      const ZvGexaAnnotation* annotation);
  virtual ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve);
  virtual ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface);
  virtual ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                          const ZvGexaTrimmedSurface* surface);
  // Default: the B-rep's faces, one trimmed surface each, through PassTrimmedSurface.
  virtual ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep);
  // Default: the member B-reps through PassBrep (their attributes merged over the body's), then
  // the faces of the non-manifold shells through PassTrimmedSurface.
  virtual ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* brep);
  virtual ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh);
  // Default: the instance flattened into its components, between StartAssembly and EndAssembly.
  virtual ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                            const ZvGexaAssemblyInstance* instance);
  virtual ZvResultCode StartAssembly(const ZvStdString& name);
  virtual ZvResultCode EndAssembly(const ZvStdString& name);
};

// The receptacle through which the default PassAssemblyInstance flattens an instance: each
// component reaches the importer operation of its kind, under the identifier of its last id
// property (the instance's identifier when it has none); the members of IGES and VDAFS
// collections arrive one by one with the collection's attributes over their own. Kinds the
// importer cannot take one by one (shells, transformed objects, trim loops, coloured
// collections) are traced as 1001 and skipped; a nested instance is a failed assertion (1005).
// It lives for one flattening and keeps none of the components.
class ZvGIIAssemblyEntityReceptacle : public ZvGexaAssemblyEntityReceptacle {
 public:
  ZvGIIAssemblyEntityReceptacle(ZvGexaImporterInterface& importer,
                                const ZvAbstractIdentifier& identifier)
      : m_importer(&importer), m_identifier(&identifier) {}

  bool KeepsEntities() override { return false; }
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override;
  // The importer's StartAssembly and EndAssembly with the instance's first name (empty when it
  // has none).
  ZvResultCode StartAssembly(const ZvGexaAssemblyInstance* instance) override;
  ZvResultCode EndAssembly(const ZvGexaAssemblyInstance* instance) override;

 private:
  ZvGexaImporterInterface* m_importer;
  const ZvAbstractIdentifier* m_identifier;
};

// Hands `object` to the importer operation of its major type, unpacking transformed objects and
// collections; the members of a coloured collection get their colour attribute in place (0
// black, 1 red, 2 green, 3 blue, any other index none). Collection entries without an object
// are passed over.
ZvResultCode PassObject(ZvGexaImporterInterface& importer, const ZvAbstractIdentifier& identifier,
                        ZvGexaObject* object);
// The same under the object's own first identifier (an empty one when it has none).
ZvResultCode PassObject(ZvGexaImporterInterface& importer, ZvGexaObject* object);
