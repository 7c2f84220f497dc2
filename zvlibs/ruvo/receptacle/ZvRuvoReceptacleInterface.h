// The receptacle interface: the one consumer of the import side. A reader converts each entity
// of a file into kernel objects and hands them, one call per entity, to a receptacle; before
// converting it asks the receptacle which kinds it wants and in which form (the Should queries).
//
// Ownership: every kernel object (and annotation) handed to a passing operation by pointer
// becomes the receptacle's, on every path, failures included: it keeps it or deletes it through
// its virtual destructor, and the caller does not touch it again. Vectors of attributes or
// curves are passed by reference: their elements are handed over (a default that deletes them
// sets them to null), the vector stays the caller's. Identifiers stay the caller's.
//
// Every passing operation has a default that consumes and releases what it is handed, so a
// receptacle overrides only what it keeps. The defaults that pass things on call this
// receptacle's own operations virtually, so overrides are honoured. The pure queries must be
// overridden; their bodies end the process with "Pure virtual function
// ZvRuvoReceptacleInterface::NAME called" when reached.
#pragma once
#include <cstdint>

#include "qk/QkVector3d.h"
#include "ZvCommon.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvStdString.h"
#include "ZvStdVector.h"

class QkAssemblyInstance;
class QkAttribute;
class QkBSplineCurve;
class QkBrep;
class QkPolyBrep;
class QkSurface;
class ZvGexaAnnotation;
class ZvHeaderInfo;

class ZvRuvoReceptacleInterface {
 public:
  ZvRuvoReceptacleInterface() {}
  // Copies nothing.
  ZvRuvoReceptacleInterface& operator=(const ZvRuvoReceptacleInterface&) { return *this; }
  virtual ~ZvRuvoReceptacleInterface();

  // 0; a SAT receptacle answers 4 (ZvTranslatorSat).
  virtual ZvTranslatorCode GetReceptacleType() const;

  // Whether points, frames, annotations, curves, surfaces and B-reps are converted and passed
  // at all (frames and annotations: true).
  virtual bool ShouldMakePoints() const = 0;
  virtual bool ShouldMakeCoordinateSystems() const;
  virtual bool ShouldMakeAnnotations() const;
  virtual bool ShouldMakeCurves() const = 0;
  virtual bool ShouldMakeSurfaces() const = 0;
  virtual bool ShouldMakeBreps() const = 0;
  // Untrimmed surfaces arrive as one-face B-reps instead of through PassSurface.
  virtual bool ShouldAllSurfacesBeBreps() const = 0;
  // A solid arrives as one B-rep rather than as one B-rep per face.
  virtual bool ShouldAllSolidsBeSolids() const = 0;
  // Every solid takes the reader's exploded road (false).
  virtual bool ShouldAllSolidsBeExploded() const;
  // What the reader salvages when trimming a surface fails, and when assembling a solid fails
  // (the second: true).
  virtual bool ShouldMakeComponentsOfFailedTrim() const = 0;
  virtual bool ShouldMakeFacesOfFailedBrep() const;
  // A single straight or circular curve is offered to PassLine or PassCircle.
  virtual bool ShouldPassExtendedCurves() const = 0;
  // True: the value stored in `tolerance` replaces the file's 3D tolerance.
  virtual bool ShouldOverride3DTolerance(double& tolerance) const = 0;
  // True: the file's 3D tolerance is multiplied by the value stored in `factor` (false, the
  // factor untouched).
  virtual bool ShouldScale3DTolerance(double& factor) const;
  // A source curve becomes one kernel curve instead of a vector of pieces (false).
  virtual bool ShouldPreserveSingleCurves() const;

  // The file header (1000).
  virtual ZvResultCode PassHeader(const ZvHeaderInfo& header);
  // The counts the reader will pass: calls the four-count form with the trimmed surfaces and
  // B-reps added up (at most 4294967295); the face count is not used.
  virtual ZvResultCode PassEntityCounts(uint32_t points, uint32_t curves, uint32_t surfaces,
                                        uint32_t trimmedSurfaces, uint32_t breps,
                                        uint32_t brepFaces);
  virtual ZvResultCode PassEntityCounts(uint32_t points, uint32_t curves, uint32_t surfaces,
                                        uint32_t breps);
  // 1000.
  virtual ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d& point);
  // Deletes the attributes, then passes the point to the two-argument form.
  virtual ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const QkVector3d& point,
                                 ZvStdVector<QkAttribute*>& attributes);
  // Deletes the attributes; 1000.
  virtual ZvResultCode PassCoordinateSystem(const ZvAbstractIdentifier& id,
                                            const QkVector3d& origin, const QkVector3d& xAxis,
                                            const QkVector3d& yAxis, const QkVector3d& zAxis,
                                            ZvStdVector<QkAttribute*>& attributes);
  // For each anchor point in order, a straight line from the origin of the annotation's frame
  // to the anchor through PassCurve, then the anchor through the two-argument PassPoint; the
  // first failure stops and is returned. The annotation and the attributes are deleted on
  // every path.
  virtual ZvResultCode PassAnnotation(const ZvAbstractIdentifier& id,
                                      ZvGexaAnnotation* annotation,
                                      ZvStdVector<QkAttribute*>& attributes);
  // Deletes the curves; 1000.
  virtual ZvResultCode PassCurve(const ZvAbstractIdentifier& id,
                                 ZvStdVector<QkBSplineCurve*>& curves);
  // A straight line with its end points, and a circular arc with its centre, two unit axes in
  // its plane, its radius and its sweep angle (radians from the x axis towards the y axis, in
  // (0, 2 pi]): the curve is deleted; 1000.
  virtual ZvResultCode PassLine(const ZvAbstractIdentifier& id, QkBSplineCurve* curve,
                                const QkVector3d& start, const QkVector3d& end);
  virtual ZvResultCode PassCircle(const ZvAbstractIdentifier& id, QkBSplineCurve* curve,
                                  const QkVector3d& centre, const QkVector3d& xAxis,
                                  const QkVector3d& yAxis, double radius, double sweepAngle);
  // Deletes the surface; 1000.
  virtual ZvResultCode PassSurface(const ZvAbstractIdentifier& id, QkSurface* surface);
  // Passes the B-rep to PassBrep.
  virtual ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id, QkBrep* brep);
  // Deletes the B-rep; 1000.
  virtual ZvResultCode PassBrep(const ZvAbstractIdentifier& id, QkBrep* brep);
  // Deletes the polygon B-rep; 1000.
  virtual ZvResultCode PassPolyBrep(const ZvAbstractIdentifier& id, QkPolyBrep* polyBrep);
  // Takes the instance apart into placed B-reps, each passed on as if on its own
  // (DisassembleAssemblyInstance), then deletes the instance, also when the walk fails.
  virtual ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                            QkAssemblyInstance* instance);
  // The reader failed to convert entity `id` of the kind with the code (1000).
  virtual ZvResultCode PassException(const ZvAbstractIdentifier& id, ZvMessageEntityType kind,
                                     ZvResultCode code);
  // Bracket the entities of a named group of the source file (1000).
  virtual ZvResultCode StartAssembly(const ZvStdString& name);
  virtual ZvResultCode EndAssembly(const ZvStdString& name);

 private:
  // A receptacle is not copied: the body only ends the process.
  ZvRuvoReceptacleInterface(const ZvRuvoReceptacleInterface&);
  // The tests reach the copy constructor through it.
  friend struct ZvRuvoReceptacleInterfaceCopyTest;
};

// The callback through which DisassembleAssemblyInstance hands out the components of a kernel
// assembly instance: StartAssembly(instance), PassEntity(copy) for each B-rep component
// (placed in model space and carrying its merged attributes), nested instances in between in
// component order, then EndAssembly(instance). It is not deleted through this class.
class ZvRuvoAssemblyEntityReceptacle {
 public:
  ZvRuvoAssemblyEntityReceptacle() {}
  ZvRuvoAssemblyEntityReceptacle(const ZvRuvoAssemblyEntityReceptacle&) {}
  // Copies nothing.
  ZvRuvoAssemblyEntityReceptacle& operator=(const ZvRuvoAssemblyEntityReceptacle&) {
    return *this;
  }

  // True when the receptacle keeps the B-rep handed to PassEntity; false makes the caller
  // delete it after the call.
  virtual bool KeepsPassedEntity() const = 0;
  virtual ZvResultCode PassEntity(QkBrep* component) = 0;
  // 1000.
  virtual ZvResultCode StartAssembly(const QkAssemblyInstance* instance);
  virtual ZvResultCode EndAssembly(const QkAssemblyInstance* instance);

 protected:
  ~ZvRuvoAssemblyEntityReceptacle() {}
};
