// Trimmed surfaces by their parameter-space loops: the kernel surface keeps the Gexa (u, v), each
// UV curve is carried onto the surface's NURBS parameterisation where that differs, and a single
// outer rectangle of iso lines cuts the surface back instead of trimming it.
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvNurbsParameterization.h"
#include "ZvRuvoConvertTrace.h"
#include "ZvRuvoImportFaces.h"

namespace {

void DeleteLoops(ZvStdVector<ZvRuvoImportUVLoop*>& loops) {
  for (ZvRuvoImportUVLoop* loop : loops) delete loop;
  loops.clear();
}

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedSurfaceParameterLoops(
    const ZvGexaTrimmedSurface* trimmed, QkBrep*& brep) {
  brep = nullptr;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* base = trimmed->GetSurface();
  ZvRuvoContext context(Context, Logger, Tolerance3D, UVTolerance);
  ZvStdAutoPtr<ZvRuvoSurface> surface(new ZvRuvoSurface(context));
  if (surface.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvGexaSurface* offsetBase =
      base->GetMinorType() == kZvGexaSurfaceOffset
          ? static_cast<const ZvGexaOffsetSurface*>(base)->GetBaseSurface()
          : nullptr;
  const bool parameterizationRight = offsetBase != nullptr
                                         ? offsetBase->NurbsParameterizationCorrect()
                                         : base->NurbsParameterizationCorrect();
  QkSurface* kernelSurface = nullptr;
  ZV_RGO_CHECK(ConvertSurface(base, true, kernelSurface));
  ZV_RGO_CHECK(surface->SetupSurface(kernelSurface));

  const ZvStdVector<ZvGexaTrimLoop*>& gexaLoops = trimmed->GetTrimLoops();
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(gexaLoops.size() != 0 || trimmed->IsOuterTrimLoopNatural()));
  if (gexaLoops.size() != 0 && !trimmed->HasParameterSpaceLoops()) ZV_RGO_FAIL_WITH(2310);
  if (!parameterizationRight && !base->CanCorrectForNurbsParameterization())
    ZV_RGO_FAIL_WITH(2312);

  ZvStdVector<ZvRuvoImportUVLoop*> loops;
  ZvResultCode rc = ZV_OK;
  auto keep = [&loops](ZvRuvoImportUVLoop* loop) {
    loops.push_back(loop);
    if (loops.IsOkay() == ZV_OK) return ZV_OK;
    delete loop;
    return ZV_OUT_OF_MEMORY;
  };
  if (trimmed->IsOuterTrimLoopNatural()) {
    ZvRuvoImportUVLoop* natural = new ZvRuvoImportUVLoop;
    if (natural == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    rc = natural->SetupNaturalOuterTrimLoop(Context, surface->GetNaturalUVDomain());
    if (rc != ZV_OK) delete natural;
    if (rc == ZV_OK) rc = keep(natural);
  }
  for (uint32_t i = 0; i < gexaLoops.size() && rc == ZV_OK; ++i) {
    ZvStdAutoPtr<ZvRuvoImportUVLoop> loop(new ZvRuvoImportUVLoop);
    if (loop.get() == nullptr) {
      rc = ZV_OUT_OF_MEMORY;
      break;
    }
    ZvStdVector<QkBSplineCurve*> curves;
    const ZvGexaCurve* uvCurve = gexaLoops[i]->GetParameterSpaceLoop();
    if (parameterizationRight) {
      rc = ConvertCurve(2, uvCurve, curves);
    } else {
      ZvGexaStack work;
      ZvStdAutoPtr<ZvGexaCurve> corrected;
      rc = CorrectForNurbsParameterization(base, uvCurve, UVTolerance, work(), corrected);
      if (rc == ZV_OK) rc = ConvertCurve(2, corrected.get(), curves);
    }
    if (rc == ZV_OK) rc = loop->SetupTrimLoop(curves);
    if (rc != ZV_OK) {
      for (QkBSplineCurve* c : curves) delete c;
      break;
    }
    if (i == 0 && gexaLoops.size() == 1 && !trimmed->IsOuterTrimLoopNatural() &&
        trimmed->AreTrimLoopsCorrectlyOrdered() && loop->TestForIsoRectangle(UVTolerance) &&
        base->NurbsParameterizationCorrect()) {
      // The loop is the surface's rectangle: cut the surface back and take it whole.
      DeleteLoops(loops);
      ZV_RGO_CHECK(Logger.Send(ZvSeverityInfoDetail,
                               "Outer loop was rectangle on iso curves, trimming back surface"));
      const QkExtent2d box = loop->IsoRectangleBounds();
      ZvGexaRectangularTrimmedSurface rectangle;
      ZV_RGO_CHECK(rectangle.Set(base, box.GetMin().x, box.GetMax().x, box.GetMin().y,
                                 box.GetMax().y));
      ZV_RGO_CHECK(ConvertSurface(&rectangle, brep));
      return ZV_OK;
    }
    rc = keep(loop.release());
  }
  if (rc == ZV_OK && loops.size() == 0) rc = ZV_FAIL;
  if (rc != ZV_OK) {
    DeleteLoops(loops);
    ZV_RGO_FAIL_WITH(rc);
  }
  ZV_RGO_CHECK(ZvRuvoMakeParameterSpaceFace(context, surface.release(), loops,
                                            trimmed->AreTrimLoopsCorrectlyOrdered(),
                                            trimmed->AreTrimLoopsCorrectlyOriented(), brep));
  return ZV_OK;
}
