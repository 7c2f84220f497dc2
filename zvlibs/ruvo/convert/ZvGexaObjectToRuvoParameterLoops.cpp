// Trimmed surfaces by their parameter-space loops: the kernel surface keeps the Gexa (u, v), each
// UV curve is carried onto the surface's NURBS parameterisation where that differs, and a single
// outer rectangle of iso lines cuts the surface back instead of trimming it. The loops go through
// the trimming layer: one UV trim loop each, cleaned up together, then the face assembler.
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
#include "ZvRuvoQkFaceAssembler.h"
#include "ZvRuvoTrimLoop2d.h"

namespace {

void DeleteLoops(ZvStdVector<ZvRuvoTrimLoop2d*>& loops) {
  for (ZvRuvoTrimLoop2d* loop : loops) delete loop;
  loops.clear();
}

void DeleteCurves(ZvStdVector<QkBSplineCurve*>& curves) {
  for (QkBSplineCurve* c : curves) delete c;
  curves.clear();
}

// Owns the loops made so far; every early return deletes them.
struct LoopList {
  ZvStdVector<ZvRuvoTrimLoop2d*> loops;
  LoopList() {}
  ~LoopList() { DeleteLoops(loops); }
  LoopList(const LoopList&) = delete;
  LoopList& operator=(const LoopList&) = delete;
  // Takes the loop; on 1002 it is deleted.
  ZvResultCode Append(ZvRuvoTrimLoop2d* loop) {
    loops.push_back(loop);
    if (loops.IsOkay() == ZV_OK) return ZV_OK;
    delete loop;
    return ZV_OUT_OF_MEMORY;
  }
};

}  // namespace

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedSurfaceParameterLoops(
    const ZvGexaTrimmedSurface* trimmed, QkBrep*& brep) {
  brep = nullptr;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* base = trimmed->GetSurface();
  ZvRuvoContext context(Context, Logger, Tolerance3D, UVTolerance);
  ZvStdAutoPtr<ZvRuvoSurface> surface(new ZvRuvoSurface(context));
  if (surface.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // An offset surface takes its parameters from the surface it offsets.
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
  const bool natural = trimmed->IsOuterTrimLoopNatural();
  ZV_RGO_CHECK(ZV_RGO_ASSERT2(gexaLoops.size() != 0 || natural));
  if (gexaLoops.size() != 0 && !trimmed->HasParameterSpaceLoops()) ZV_RGO_FAIL_WITH(2310);
  if (!parameterizationRight && !base->CanCorrectForNurbsParameterization())
    ZV_RGO_FAIL_WITH(2312);

  LoopList list;
  if (natural) {
    ZvRuvoTrimLoop2d* outer = new ZvRuvoTrimLoop2d(context, surface.get());
    if (outer == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvResultCode rc = outer->SetupNaturalOuterTrimLoop();
    if (rc == ZV_OK) rc = outer->CleanUp();
    if (rc != ZV_OK) {
      delete outer;
      ZV_RGO_FAIL_WITH(rc);
    }
    ZV_RGO_CHECK(list.Append(outer));
  }
  const bool ordered = trimmed->AreTrimLoopsCorrectlyOrdered();
  for (uint32_t i = 0; i < gexaLoops.size(); ++i) {
    ZvStdAutoPtr<ZvRuvoTrimLoop2d> loop(new ZvRuvoTrimLoop2d(context, surface.get()));
    if (loop.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (gexaLoops[i] == nullptr) ZV_RGO_FAIL_WITH(2310);
    const ZvGexaCurve* uvCurve = gexaLoops[i]->GetParameterSpaceLoop();
    ZvStdVector<QkBSplineCurve*> curves;
    ZvResultCode rc;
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
      DeleteCurves(curves);
      ZV_RGO_FAIL_WITH(rc);
    }
    if (i == 0 && gexaLoops.size() == 1 && !natural && ordered && loop->TestForIsoRectangle() &&
        base->NurbsParameterizationCorrect()) {
      // The loop is a rectangle of the surface's own parameters: cut the surface back and take
      // it whole.
      ZV_RGO_CHECK(Logger.Send(ZvSeverityInfoDetail,
                               "Outer loop was rectangle on iso curves, trimming back surface"));
      QkExtent2d box;
      ZV_RGO_CHECK(loop->IsoRectangleBounds(box));
      ZvGexaRectangularTrimmedSurface rectangle;
      ZV_RGO_CHECK(rectangle.Set(base, box.GetMin().x, box.GetMax().x, box.GetMin().y,
                                 box.GetMax().y));
      ZV_RGO_CHECK(ConvertSurface(&rectangle, brep));
      return ZV_OK;
    }
    ZV_RGO_CHECK(list.Append(loop.release()));
  }
  if (list.loops.size() == 0) ZV_RGO_FAIL_WITH(ZV_FAIL);
  // The natural outer loop is cleaned a second time here, with the others.
  for (ZvRuvoTrimLoop2d* loop : list.loops) ZV_RGO_CHECK(loop->CleanUp());

  ZvRuvoQkFaceAssembler assembler(context);
  assembler.SetSurface(surface.release());
  ZV_RGO_CHECK(assembler.SetLoops(list.loops, ordered, trimmed->AreTrimLoopsCorrectlyOriented()));
  ZV_RGO_CHECK(assembler.AdjustSurface());
  ZV_RGO_CHECK(assembler.MakeFace());
  ZV_RGO_CHECK(assembler.CheckFace());
  brep = assembler.ReleaseBrep();
  if (brep == nullptr) ZV_RGO_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}
