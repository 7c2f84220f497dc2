// The receptacle interface's defaults and the bodies of its pure queries.
#include "ZvRuvoReceptacleInterface.h"

#include "qk/QkAssembly.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkPoly.h"
#include "qk/QkSurface.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaAnnotation.h"
#include "ZvRuvoAssemblyWalk.h"
#include "ZvRuvoConversions.h"
#include "ZvRuvoGeneric.h"
#include "ZvScopedObjectDelete.h"

namespace {

// Deletes every element of the vector and leaves null in its place.
template <class T>
void DeleteElements(ZvStdVector<T*>& objects) {
  // Leaving null behind means an owner that later walks the vector deletes nothing twice.
  for (T*& object : objects) {
    delete object;
    object = nullptr;
  }
}

// Deletes what the default annotation passing was handed, whichever way it ends.
class ConsumedAnnotation {
 public:
  // Owns the annotation and the attribute pointers from construction.
  ConsumedAnnotation(ZvGexaAnnotation* annotation, ZvStdVector<QkAttribute*>& attributes)
      : m_annotation(annotation), m_attributes(attributes) {}
  // Runs on every return from PassAnnotation, including the failures inside its loop.
  ~ConsumedAnnotation() {
    delete m_annotation;
    DeleteElements(m_attributes);
  }
  ConsumedAnnotation(const ConsumedAnnotation&) = delete;
  ConsumedAnnotation& operator=(const ConsumedAnnotation&) = delete;

 private:
  ZvGexaAnnotation* m_annotation;
  ZvStdVector<QkAttribute*>& m_attributes;
};

// The context of the annotation lines: made on first use, kept until the program ends.
const QkContext& AnnotationContext() {
  // A function-local static, built on the first call and shared by every annotation passed
  // afterwards.
  static QkContext context(1000, 200, 200, 200);
  return context;
}

}  // namespace

// Copying a receptacle is a programming error, and this ends the process.
ZvRuvoReceptacleInterface::ZvRuvoReceptacleInterface(const ZvRuvoReceptacleInterface&) {
  ZV_RUVO_FAILURE("ZvRuvoReceptacleInterface private stub constructor executed!");
}

ZvRuvoReceptacleInterface::~ZvRuvoReceptacleInterface() {}

ZvTranslatorCode ZvRuvoReceptacleInterface::GetReceptacleType() const {
  return ZvTranslatorUnknown;
}

// ---- Queries -------------------------------------------------------------------------------------

bool ZvRuvoReceptacleInterface::ShouldMakePoints() const {
  // Queries with no default end the process when reached, so every concrete receptacle must
  // override them; the others answer a fixed default.
  ZV_RUVO_FAILURE("Pure virtual function ZvRuvoReceptacleInterface::ShouldMakePoints called");
}

bool ZvRuvoReceptacleInterface::ShouldMakeCoordinateSystems() const { return true; }

bool ZvRuvoReceptacleInterface::ShouldMakeAnnotations() const { return true; }

bool ZvRuvoReceptacleInterface::ShouldMakeCurves() const {
  ZV_RUVO_FAILURE("Pure virtual function ZvRuvoReceptacleInterface::ShouldMakeCurves called");
}

bool ZvRuvoReceptacleInterface::ShouldMakeSurfaces() const {
  ZV_RUVO_FAILURE("Pure virtual function ZvRuvoReceptacleInterface::ShouldMakeSurfaces called");
}

bool ZvRuvoReceptacleInterface::ShouldMakeBreps() const {
  ZV_RUVO_FAILURE("Pure virtual function ZvRuvoReceptacleInterface::ShouldMakeBreps called");
}

bool ZvRuvoReceptacleInterface::ShouldAllSurfacesBeBreps() const {
  ZV_RUVO_FAILURE(
      "Pure virtual function ZvRuvoReceptacleInterface::ShouldAllSurfacesBeBreps called");
}

bool ZvRuvoReceptacleInterface::ShouldAllSolidsBeSolids() const {
  ZV_RUVO_FAILURE(
      "Pure virtual function ZvRuvoReceptacleInterface::ShouldAllSolidsBeSolids called");
}

bool ZvRuvoReceptacleInterface::ShouldAllSolidsBeExploded() const { return false; }

bool ZvRuvoReceptacleInterface::ShouldMakeComponentsOfFailedTrim() const {
  ZV_RUVO_FAILURE(
      "Pure virtual function ZvRuvoReceptacleInterface::ShouldMakeComponentsOfFailedTrim called");
}

bool ZvRuvoReceptacleInterface::ShouldMakeFacesOfFailedBrep() const { return true; }

bool ZvRuvoReceptacleInterface::ShouldPassExtendedCurves() const {
  ZV_RUVO_FAILURE(
      "Pure virtual function ZvRuvoReceptacleInterface::ShouldPassExtendedCurves called");
}

bool ZvRuvoReceptacleInterface::ShouldOverride3DTolerance(double&) const {
  ZV_RUVO_FAILURE(
      "Pure virtual function ZvRuvoReceptacleInterface::ShouldOverride3DTolerance called");
}

bool ZvRuvoReceptacleInterface::ShouldScale3DTolerance(double&) const { return false; }

bool ZvRuvoReceptacleInterface::ShouldPreserveSingleCurves() const { return false; }

// ---- Passing -----------------------------------------------------------------------------------

ZvResultCode ZvRuvoReceptacleInterface::PassHeader(const ZvHeaderInfo&) { return ZV_OK; }

ZvResultCode ZvRuvoReceptacleInterface::PassEntityCounts(uint32_t points, uint32_t curves,
                                                         uint32_t surfaces,
                                                         uint32_t trimmedSurfaces,
                                                         uint32_t breps, uint32_t) {
  // The two B-rep counts are added in 64 bits and capped at 0xFFFFFFFF, so 0xFFFFFFFF trimmed
  // surfaces plus 1 B-rep give 0xFFFFFFFF instead of wrapping to 0. The last count is not
  // forwarded.
  const uint64_t sum = static_cast<uint64_t>(trimmedSurfaces) + breps;
  const uint32_t allBreps = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
  // A receptacle that overrides only the four-count overload gets trimmed surfaces counted among
  // its B-reps.
  ZV_RUVO_CHECK(PassEntityCounts(points, curves, surfaces, allBreps));
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassEntityCounts(uint32_t, uint32_t, uint32_t, uint32_t) {
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassPoint(const ZvAbstractIdentifier&, const QkVector3d&) {
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassPoint(const ZvAbstractIdentifier& id,
                                                  const QkVector3d& point,
                                                  ZvStdVector<QkAttribute*>& attributes) {
  // The attributes are deleted first, so a receptacle that overrides only the overload without
  // attributes still gets the point.
  DeleteElements(attributes);
  ZV_RUVO_CHECK(PassPoint(id, point));
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassCoordinateSystem(
    const ZvAbstractIdentifier&, const QkVector3d&, const QkVector3d&, const QkVector3d&,
    const QkVector3d&, ZvStdVector<QkAttribute*>& attributes) {
  // By default the frame is discarded and its attributes deleted.
  DeleteElements(attributes);
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassAnnotation(const ZvAbstractIdentifier& id,
                                                       ZvGexaAnnotation* annotation,
                                                       ZvStdVector<QkAttribute*>& attributes) {
  ConsumedAnnotation consumed(annotation, attributes);
  // A null annotation passes nothing, but the guard still deletes the attributes.
  if (!annotation) return ZV_OK;
  const QkContext& context = AnnotationContext();
  // Each anchor becomes a line from the annotation system's origin to the anchor, passed as a
  // curve, followed by the anchor itself as a point, both under the annotation's identifier.
  const QkVector3d origin = ZvConvertPoint(annotation->GetSystem().GetOrigin());
  const ZvStdVector<point>& anchors = annotation->GetAnchorPoints();
  for (uint32_t i = 0; i < anchors.size(); ++i) {
    const QkVector3d anchor = ZvConvertPoint(anchors[i]);
    QkBSplineCurve* line = nullptr;
    ZV_RUVO_CHECK(QkBSplineCurve::CreateLineSegment(context, 3, origin, anchor, line, 0));
    // A fresh vector for each line, because the curve passing takes over whatever it is handed.
    ZvStdVector<QkBSplineCurve*> curves;
    curves.push_back(line);
    // The line is not in the vector when the push fails, so it is deleted here.
    if (curves.IsOkay() != ZV_OK) {
      delete line;
      ZV_RUVO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
    // This calls the virtual PassCurve, so a subclass's curve passing receives the lines. A
    // failure ends the loop, and the guard cleans up.
    ZV_RUVO_CHECK(PassCurve(id, curves));
    ZV_RUVO_CHECK(PassPoint(id, anchor));
  }
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassCurve(const ZvAbstractIdentifier&,
                                                  ZvStdVector<QkBSplineCurve*>& curves) {
  // The passing defaults delete what they are handed. A receptacle that ignores a kind of object
  // therefore still owns and frees each one it receives.
  DeleteElements(curves);
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassLine(const ZvAbstractIdentifier&,
                                                 QkBSplineCurve* curve, const QkVector3d&,
                                                 const QkVector3d&) {
  delete curve;
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassCircle(const ZvAbstractIdentifier&,
                                                   QkBSplineCurve* curve, const QkVector3d&,
                                                   const QkVector3d&, const QkVector3d&, double,
                                                   double) {
  delete curve;
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassSurface(const ZvAbstractIdentifier&,
                                                    QkSurface* surface) {
  delete surface;
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                                           QkBrep* brep) {
  // A trimmed surface goes to PassBrep by default, which then owns the B-rep.
  ZV_RUVO_CHECK(PassBrep(id, brep));
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) {
  delete brep;
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassPolyBrep(const ZvAbstractIdentifier&,
                                                     QkPolyBrep* polyBrep) {
  delete polyBrep;
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                                             QkAssemblyInstance* instance) {
  // The instance is deleted when the scope ends, whether or not the walk succeeds.
  ZvScopedObjectDelete consumed(instance);
  // components is built on this receptacle and the identifier, and receives what
  // DisassembleAssemblyInstance finds in the instance.
  ZvRuvoReceptacleInterfaceReceptacle components(id, *this);
  ZV_RUVO_CHECK(DisassembleAssemblyInstance(instance, components));
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::PassException(const ZvAbstractIdentifier&,
                                                      ZvMessageEntityType, ZvResultCode) {
  // Exceptions are ignored by default.
  return ZV_OK;
}

ZvResultCode ZvRuvoReceptacleInterface::StartAssembly(const ZvStdString&) { return ZV_OK; }

ZvResultCode ZvRuvoReceptacleInterface::EndAssembly(const ZvStdString&) { return ZV_OK; }

// ---- ZvRuvoAssemblyEntityReceptacle ------------------------------------------------------------

ZvResultCode ZvRuvoAssemblyEntityReceptacle::StartAssembly(const QkAssemblyInstance*) {
  // Assembly start and end are no-ops by default.
  return ZV_OK;
}

ZvResultCode ZvRuvoAssemblyEntityReceptacle::EndAssembly(const QkAssemblyInstance*) {
  return ZV_OK;
}
