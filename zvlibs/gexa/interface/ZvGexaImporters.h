// Ready-made importers: one that collects copies of what it receives into the caller's vectors,
// one that turns it into NURBS records on the caller's work stack, one that counts, and one
// that gathers copies into an assembly. The first three keep the interface's defaults for
// everything else, so B-reps reach them face by face.
#pragma once
#include <cstdint>

#include "ZvGexaImporterInterface.h"
#include "ZvGexaNurbs.h"
#include "ZvStdVector.h"

class ZvHeaderInfo;
class ZvGexaAssembly;

// Every field points at the caller's storage; the importer frees nothing.
class ZvGexaSimpleImporter : public ZvGexaImporterInterface {
 public:
  ZvGexaSimpleImporter(ZvStdVector<ZvGexaPoint*>& points, ZvStdVector<ZvGexaCurve*>& curves,
                       ZvStdVector<ZvGexaSurface*>& surfaces,
                       ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces, ZvHeaderInfo* header);
  ZvGexaSimpleImporter(ZvStdVector<ZvGexaPoint*>& points, ZvStdVector<ZvGexaCurve*>& curves,
                       ZvStdVector<ZvGexaSurface*>& surfaces,
                       ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                       ZvStdVector<ZvGexaBrep*>& breps);
  ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                       ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                       ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces, ZvHeaderInfo* header);
  ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                       ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                       ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                       ZvStdVector<ZvGexaBrep*>& breps);
  ZvGexaSimpleImporter(double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                       ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                       ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                       ZvStdVector<ZvGexaBrep*>& breps, ZvStdVector<ZvGexaMesh*>& meshes);

  ZvResultCode PassHeader(const ZvHeaderInfo& header) override;
  ZvResultCode PassTolerance(double tolerance) override;
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) override;
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface) override;
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* surface) override;
  // Without a B-rep vector, the default: the faces arrive as trimmed surfaces.
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override;
  // Without a mesh vector the mesh is dropped.
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* mesh) override;

 private:
  double* m_tolerance = nullptr;
  ZvStdVector<ZvGexaPoint*>* m_points;
  ZvStdVector<ZvGexaCurve*>* m_curves;
  ZvStdVector<ZvGexaSurface*>* m_surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*>* m_trimmedSurfaces;
  ZvStdVector<ZvGexaBrep*>* m_breps = nullptr;
  ZvStdVector<ZvGexaMesh*>* m_meshes = nullptr;
  ZvHeaderInfo* m_header = nullptr;
};

// Points as records, curves and surfaces as NURBS records on the caller's work stack. A curve or
// surface without a NURBS form is left out without a failure.
class ZvGexaBaseGexaImporter : public ZvGexaImporterInterface {
 public:
  ZvGexaBaseGexaImporter(stacks* stack, ZvStdVector<point>& points, ZvStdVector<curve*>& curves,
                         ZvStdVector<surface*>& surfaces);
  ZvGexaBaseGexaImporter(stacks* stack, double& tolerance, ZvStdVector<point>& points,
                         ZvStdVector<curve*>& curves, ZvStdVector<surface*>& surfaces);

  ZvResultCode PassTolerance(double tolerance) override;
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) override;
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface) override;
  // The base surface and the model-space curve of each trim loop that has one.
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* surface) override;

  // The collected records as arrays on the work stack; a kind with nothing collected gives a
  // count of 0 and a null array.
  ZvResultCode GetGexaStructures(int32_t& pointCount, point*& points, int32_t& curveCount,
                                 curve**& curves, int32_t& surfaceCount, surface**& surfaces);

 private:
  double ConversionTolerance() const { return m_tolerance ? *m_tolerance : 0.001; }

  double* m_tolerance = nullptr;
  stacks* m_stack;
  ZvStdVector<point>* m_points;
  ZvStdVector<curve*>* m_curves;
  ZvStdVector<surface*>* m_surfaces;
};

// Adds to the caller's counters; never fails.
class ZvGexaImporterCounter : public ZvGexaImporterInterface {
 public:
  ZvGexaImporterCounter(unsigned& points, unsigned& curves, unsigned& surfaces,
                        unsigned& trimmedSurfaces, unsigned& breps, unsigned& faces)
      : m_points(&points),
        m_curves(&curves),
        m_surfaces(&surfaces),
        m_trimmedSurfaces(&trimmedSurfaces),
        m_breps(&breps),
        m_faces(&faces) {}

  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) override;
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface) override;
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* surface) override;
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override;

 private:
  unsigned* m_points;
  unsigned* m_curves;
  unsigned* m_surfaces;
  unsigned* m_trimmedSurfaces;
  unsigned* m_breps;
  unsigned* m_faces;
};

// Adds a copy of each point, coordinate system, curve, surface, trimmed surface, B-rep,
// non-manifold B-rep and assembly instance it receives to the caller's assembly, whole (an
// instance is added as one object, not flattened); annotations and meshes are dropped. The
// header and the tolerance go on to the forwarding importer.
class ZvGexaImportToAssembly : public ZvGexaImporterInterface {
 public:
  ZvGexaImportToAssembly(ZvGexaAssembly* assembly, ZvGexaImporterInterface& importer)
      : m_assembly(assembly), m_importer(&importer) {}

  ZvResultCode PassHeader(const ZvHeaderInfo& header) override;
  ZvResultCode PassTolerance(double tolerance) override;
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* point) override;
  ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id,
                                    const ZvGexaCoordinateSystem* system) override;
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* curve) override;
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* surface) override;
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* surface) override;
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* brep) override;
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* brep) override;
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* instance) override;

 private:
  ZvResultCode Add(const ZvGexaObject* object);

  ZvGexaAssembly* m_assembly;
  ZvGexaImporterInterface* m_importer;
};
