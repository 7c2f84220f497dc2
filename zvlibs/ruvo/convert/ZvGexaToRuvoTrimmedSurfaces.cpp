// The driver's trimmed surfaces and nested surfaces: a trimmed surface becomes a one-face B-rep
// tagged 7, or, when it fails and the receptacle asks for them, its surface and model-space loop
// curves as separate tagged B-reps; the faces of exploded solids get a second try on a sphere
// realigned to their loops.
#include "qk/QkBrep.h"
#include "ZvGexaSphere.h"
#include "ZvGexaSurfaceRealign.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvGexaWrapperSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoObjectPassing.h"
#include "ZvRuvoReceptacleInterface.h"

ZvResultCode ZvGexaToRuvo::CreateTrimmedSurface(const ZvAbstractIdentifier& id,
                                                const ZvGexaTrimmedSurface* trimmed) {
  BlendMapScope blends;
  ZvStdVector<QkTopology*> made;
  ZvResultCode rc = ConvertTrimmedSurface(trimmed, made, &id);
  if (rc == ZV_OK) {
    // The receptacle owns the objects from here on, failures included.
    rc = PassTopologyObjects(Receptacle, made);
  } else {
    for (QkTopology* object : made) delete object;
  }
  made.clear();
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertTrimmedSurface(const ZvGexaTrimmedSurface* trimmed,
                                                 ZvStdVector<QkTopology*>& out,
                                                 const ZvAbstractIdentifier* id) {
  if (!Receptacle.ShouldMakeBreps()) return ZV_OK;
  if (trimmed == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++TrimmedSurfacesFound;
  ZvFindObjectIdentifier(trimmed, id);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntityTrimmedSurface, *id);
  QkBrep* brep = nullptr;
  ZvResultCode rc = ZvGexaObjectToRuvo::ConvertTrimmedSurface(trimmed, brep);
  if (rc == ZV_OK) {
    ZV_RGO_CHECK(ZvTagAndAppendBrep(trimmed, brep, out));
    ZV_RGO_CHECK(Logger.SendEntityCreated());
    ++TrimmedSurfacesCreated;
    return ZV_OK;
  }
  ZV_RGO_CHECK(Receptacle.PassException(*id, ZvEntityTrimmedSurface, rc));
  ZV_RGO_CHECK(Logger.SendEntityNotCreated(rc));
  if (Receptacle.ShouldMakeComponentsOfFailedTrim()) {
    // What the components give is all there is; their failures are logged by them.
    ConvertSurface(trimmed->GetSurface(), out, id);
    for (const ZvGexaTrimLoop* loop : trimmed->GetTrimLoops())
      if (loop != nullptr && loop->GetModelSpaceLoop() != nullptr)
        ConvertCurve(loop->GetModelSpaceLoop(), out, id);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertSurface(const ZvGexaSurface* surface,
                                          ZvStdVector<QkTopology*>& out,
                                          const ZvAbstractIdentifier* id) {
  const bool asBrep = Receptacle.ShouldAllSurfacesBeBreps();
  if (asBrep ? !Receptacle.ShouldMakeBreps() : !Receptacle.ShouldMakeSurfaces()) return ZV_OK;
  if (surface == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ++SurfacesFound;
  ZvFindObjectIdentifier(surface, id);
  ZvMessageEntityIdentifierWrapper scope(Logger, ZvEntitySurface, *id);
  QkBrep* brep = nullptr;
  ZV_RGO_CHECK(ZvGexaObjectToRuvo::ConvertSurface(surface, brep));
  ZV_RGO_CHECK(ZvTagAndAppendBrep(surface, brep, out));
  // Made and on its way to the receptacle, as a nested curve is: counted as created.
  ++SurfacesCreated;
  return ZV_OK;
}

ZvResultCode ZvGexaToRuvo::ConvertFallbackTrimmedSurface(const ZvGexaTrimmedSurface* trimmed,
                                                         QkBrep*& brep) {
  brep = nullptr;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  ZvResultCode rc = ZvGexaObjectToRuvo::ConvertTrimmedSurface(trimmed, brep);
  if (rc == ZV_OK) return ZV_OK;
  if (GetBaseType(trimmed->GetSurface()) == kZvGexaSurfaceSphere &&
      trimmed->HasModelSpaceLoops()) {
    // The sphere turned so that its poles and seam keep clear of the loops; the caller's
    // trimmed surface is left as it was.
    ZvGexaTrimmedSurface* copy = nullptr;
    ZvResultCode again = trimmed->MakeCopy(copy);
    ZvStdAutoPtr<ZvGexaTrimmedSurface> held(copy);
    if (again == ZV_OK && copy == nullptr) again = ZV_OUT_OF_MEMORY;
    // The sphere under the wrappers.
    ZvGexaSurface* sphere = again == ZV_OK ? copy->GetSurface() : nullptr;
    while (sphere != nullptr && sphere->GetMinorType() != kZvGexaSurfaceSphere) {
      ZvGexaWrapperSurface* wrapper = dynamic_cast<ZvGexaWrapperSurface*>(sphere);
      sphere = wrapper != nullptr ? wrapper->GetBaseSurface() : nullptr;
    }
    if (again == ZV_OK && sphere != nullptr)
      again = RealignSphere(copy, static_cast<ZvGexaSphere*>(sphere));
    if (again == ZV_OK && sphere != nullptr) {
      rc = ZvGexaObjectToRuvo::ConvertTrimmedSurface(copy, brep);
      if (rc == ZV_OK) return ZV_OK;
    } else if (again != ZV_OK) {
      rc = again;
    }
  }
  ZV_RGO_FAIL_WITH(rc);
}
