// Trimmed surfaces on import: which trimming methods apply to a Gexa trimmed surface and in what
// order they are tried (model-space loops, parameter-space loops, parameter-space loops carried
// into model space), the log lines of every attempt, and the attributes of the one-face B-rep.
#include "qk/QkBrep.h"
#include "ZvFailureReason.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaObjectToRuvo.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaStack.h"
#include "ZvGexaTrimLoop.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvMessageLogger.h"
#include "ZvRuvoConvertTrace.h"

namespace {

// These are the three trimming methods, as stored in the order array of ConvertTrimmedSurface.
enum TrimMethod : unsigned { kModelLoops = 0, kParameterLoops = 1, kParameterToModel = 2 };

// The base of an offset surface, or null for any other surface.
const ZvGexaSurface* OffsetBase(const ZvGexaSurface* surface) {
  // Only one level is looked through, so an offset over an offset gives the inner offset.
  if (surface == nullptr || surface->GetMinorType() != kZvGexaSurfaceOffset) return nullptr;
  return static_cast<const ZvGexaOffsetSurface*>(surface)->GetBaseSurface();
}

// Whether every loop has the curve; a trimmed surface without loops has both kinds.
bool HasModelLoops(const ZvGexaTrimmedSurface* trimmed) {
  // A surface with no loops counts as having both kinds. This keeps both loop-based methods open
  // for it and means ConvertTrimmedSurface always finds at least one method for such a surface.
  return trimmed->GetTrimLoops().size() == 0 || trimmed->HasModelSpaceLoops();
}
bool HasParameterLoops(const ZvGexaTrimmedSurface* trimmed) {
  return trimmed->GetTrimLoops().size() == 0 || trimmed->HasParameterSpaceLoops();
}

}  // namespace

// The loops are tested directly here, without the no-loops rule of HasModelLoops that
// ConvertTrimmedSurface applies.
bool ZvGexaObjectToRuvo::CanUseModelLoops(const ZvGexaTrimmedSurface* trimmed) const {
  return trimmed != nullptr && trimmed->HasModelSpaceLoops();
}

bool ZvGexaObjectToRuvo::CanUseParameterLoops(const ZvGexaTrimmedSurface* trimmed) const {
  // Parameter loops are usable only if their parameters hold on the kernel surface. That is the
  // case when the offset's base or the surface itself keeps its NURBS parameterisation, or when
  // the surface can be corrected for it.
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr || !HasParameterLoops(trimmed))
    return false;
  const ZvGexaSurface* surface = trimmed->GetSurface();
  const ZvGexaSurface* base = OffsetBase(surface);
  if (base != nullptr && base->NurbsParameterizationCorrect()) return true;
  if (surface->NurbsParameterizationCorrect()) return true;
  return surface->CanCorrectForNurbsParameterization();
}

bool ZvGexaObjectToRuvo::ShouldWePreferParameterLoops(const ZvGexaTrimmedSurface* trimmed) const {
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) return false;
  // The parameter loops must first look sound. Loops made only of iso curves on a usable
  // parameterisation then win at once.
  if (!trimmed->DoParameterSpaceLoopsLookOkay()) return false;
  if (CanUseParameterLoops(trimmed) && trimmed->AreAllParameterCurvesIsoCurves()) return true;
  const ZvGexaSurface* surface = trimmed->GetSurface();
  const ZvGexaSurface* base = OffsetBase(surface);
  // Beyond that, model loops stay first for an offset over a correctly parameterised base, a
  // tabulated cylinder, a simple-cone ruled surface, or a first loop with preference 2. Otherwise
  // the surface's own parameterisation decides.
  if (base != nullptr && base->NurbsParameterizationCorrect()) return false;
  const ZvGexaSurfaceMinorType type = surface->GetMinorType();
  if (type == kZvGexaSurfaceTabulatedCylinder) return false;
  if (type == kZvGexaSurfaceRuled && static_cast<const ZvGexaRuledSurface*>(surface)->IsSimpleCone())
    return false;
  const ZvStdVector<ZvGexaTrimLoop*>& loops = trimmed->GetTrimLoops();
  // Only the first loop's preference is read.
  if (loops.size() != 0 && loops[0] != nullptr && loops[0]->GetPreference() == 2) return false;
  return surface->NurbsParameterizationCorrect();
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedSurface(const ZvGexaTrimmedSurface* trimmed,
                                                       QkBrep*& brep) {
  brep = nullptr;
  if (trimmed == nullptr || trimmed->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  // A sphere whose poles lie near the loops, or a periodic surface whose seam passes a hair
  // beside a vertex, is trimmed in a frame of its own, by its model-space loops.
  ZvStdAutoPtr<ZvGexaTrimmedSurface> turned;
  // turned owns the reframed copy until the call returns. trimmed may point into it, so turned
  // must outlive every use of trimmed below.
  ZV_RGO_CHECK(ZvClearPolesAndSeamOfTrimmedSurface(*trimmed, Tolerance3D, turned));
  if (turned.get() != nullptr) trimmed = turned.get();
  unsigned methods[3];
  unsigned count = 0;
  // Methods are tried in this order: model loops, then parameter loops, with those two swapped
  // when parameter loops are preferred. Lifting the parameter loops into model space comes last. A
  // surface with both kinds of loops and that preference gives parameter, model, then lifted.
  if (HasModelLoops(trimmed)) methods[count++] = kModelLoops;
  if (CanUseParameterLoops(trimmed)) methods[count++] = kParameterLoops;
  if (count == 2 && ShouldWePreferParameterLoops(trimmed)) {
    methods[0] = kParameterLoops;
    methods[1] = kModelLoops;
  }
  // Lifting needs only parameter loops and an evaluable surface, so it can follow either of the
  // other two methods, and three slots always suffice.
  if (HasParameterLoops(trimmed) && trimmed->GetSurface()->CanEvaluate())
    methods[count++] = kParameterToModel;
  // The conversion fails with 2313 when no method applies. An example is a surface with parameter
  // loops only, which can be neither used in its parameterisation nor evaluated.
  if (count == 0) ZV_RGO_FAIL_WITH(2313);

  // rc starts at ZV_FAIL, but count is at least one here, so the loop always sets rc.
  ZvResultCode rc = ZV_FAIL;
  for (unsigned k = 0; k < count; ++k) {
    QkBrep* made = nullptr;
    switch (methods[k]) {
      case kModelLoops:
        // A failure to log ends the whole conversion, not just this attempt.
        ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, "Trying model space trim"));
        rc = ConvertTrimmedSurfaceModelLoops(trimmed, made);
        if (rc != ZV_OK)
          ZV_RGO_CHECK(Logger.SendWithReason(ZvSeverityInfo, "Model space trim failed", rc));
        break;
      case kParameterLoops:
        ZV_RGO_CHECK(Logger.Send(ZvSeverityInfo, "Trying parameter space trim"));
        rc = ConvertTrimmedSurfaceParameterLoops(trimmed, made);
        if (rc != ZV_OK)
          ZV_RGO_CHECK(Logger.SendWithReason(ZvSeverityInfo, "Parameter space trim failed", rc));
        break;
      default: {
        ZV_RGO_CHECK(
            Logger.Send(ZvSeverityInfo, "Trying to convert parameter space loop to model space"));
        ZvGexaStack work;
        ZvStdAutoPtr<ZvGexaTrimmedSurface> modelLoops;
        // A failure to build the lifted loops ends the search at once instead of being logged as a
        // failed attempt. work and modelLoops are destroyed when this case ends.
        ZV_RGO_CHECK(ConvertTrimmedSurfaceFromParameterToModel(trimmed, work(), modelLoops));
        rc = ConvertTrimmedSurfaceModelLoops(modelLoops.get(), made);
        if (rc != ZV_OK)
          ZV_RGO_CHECK(Logger.SendWithReason(ZvSeverityInfo,
                                             "Parameter to model space trim failed", rc));
        break;
      }
    }
    // The first method that works is kept, and later methods are not tried.
    if (rc == ZV_OK) {
      brep = made;
      break;
    }
    // A method that failed leaves nothing behind.
    delete made;
  }
  if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);

  // Attributes are taken from trimmed, which may be the reframed copy, and then the pointers are
  // validated. On failure the B-rep is deleted and brep reset, so the caller gets nothing.
  rc = ConvertAttributes(trimmed->GetFirstAttribute(), brep);
  if (rc == ZV_OK) rc = brep->ValidatePointers();
  if (rc != ZV_OK) {
    delete brep;
    brep = nullptr;
    ZV_RGO_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaObjectToRuvo::ConvertTrimmedSurfaceFromParameterToModel(
    const ZvGexaTrimmedSurface* source, stacks* workStacks,
    ZvStdAutoPtr<ZvGexaTrimmedSurface>& result) {
  if (source == nullptr || source->GetSurface() == nullptr) ZV_RGO_FAIL_WITH(ZV_INVALID_INPUT);
  const ZvGexaSurface* base = source->GetSurface();
  // Lifting the loops needs derivatives of the surface. Without them the assertion fires and the
  // call fails with a stated reason.
  if (!base->CanEvaluateDeriv()) {
    (void)ZV_RGO_ASSERT2(false);
    // What the assertion stands for, as the failure's reason.
    ZV_SOURCE_FAIL_BECAUSE(ZV_RUVO_GEXA_OBJECT, ZV_ASSERT_FAILURE,
                           "the surface gives no derivatives to lift its parameter-space loops "
                           "into model space with");
  }
  ZvGexaSurface* copy = nullptr;
  ZvResultCode rc = base->MakeCopy(copy);
  if (rc == ZV_OK && copy == nullptr) rc = ZV_OUT_OF_MEMORY;
  if (rc != ZV_OK) {
    delete copy;
    ZV_RGO_FAIL_WITH(rc);
  }
  // The new trimmed surface is built over a copy of the surface, with ownership passed as true,
  // unlike the false used for a borrowed surface.
  ZvGexaTrimmedSurface* made = new ZvGexaTrimmedSurface(copy, true);
  if (made == nullptr) {
    delete copy;
    ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  // From here result holds made, so any early return below frees it together with the loops added
  // so far.
  result.reset(made);
  // The natural-outer-loop, ordering and orientation marks are carried over from the source.
  if (source->IsOuterTrimLoopNatural()) ZV_RGO_CHECK(made->NaturalOuterTrimLoop());
  if (source->AreTrimLoopsCorrectlyOrdered()) made->MarkTrimLoopsCorrectlyOrdered();
  if (source->AreTrimLoopsCorrectlyOriented()) made->MarkTrimLoopsCorrectlyOriented();

  for (const ZvGexaTrimLoop* loop : source->GetTrimLoops()) {
    // A loop without a parameter-space curve makes the whole lift fail with 2310.
    if (loop == nullptr || loop->GetParameterSpaceLoop() == nullptr)
      ZV_RGO_FAIL_WITH(2310);
    ZvStdAutoPtr<ZvGexaCompositeCurve> composite(new ZvGexaCompositeCurve);
    if (composite.get() == nullptr) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZvStdVector<ZvGexaCurve*> pieces;
    // The parameter-space loop is broken into pieces at 1e-5. Each piece becomes a curve on the
    // source's surface, not on the copy, and is added to the composite.
    rc = BreakUpCurve(loop->GetParameterSpaceLoop(), workStacks, 1e-5, pieces);
    // Every piece is deleted whatever happened before. After the first failure no more wrappers
    // are made, and the error is returned only once all pieces are freed.
    for (uint32_t i = 0; i < pieces.size(); ++i) {
      if (rc == ZV_OK) {
        ZvGexaCurveOnSurface* onSurface = new ZvGexaCurveOnSurface;
        if (onSurface == nullptr) rc = ZV_OUT_OF_MEMORY;
        if (rc == ZV_OK) rc = onSurface->SetCurveAndSurface(pieces[i], base);
        if (rc == ZV_OK) {
          rc = composite->AddCurve(onSurface);
          // A wrapper the composite refused is deleted here. Once it has been added, the code
          // leaves it to the composite.
          if (rc != ZV_OK) delete onSurface;
        } else {
          delete onSurface;
        }
      }
      delete pieces[i];
    }
    pieces.clear();
    ZV_RGO_CHECK(rc);
    ZvGexaTrimLoop* made_loop = nullptr;
    rc = ZvGexaTrimLoop::MakeTrimLoop(composite.get(), nullptr, 2, true, made_loop);
    if (rc != ZV_OK) ZV_RGO_FAIL_WITH(rc);
    // The composite is released only after MakeTrimLoop succeeds, so on failure the auto pointer
    // still frees it.
    composite.release();
    ZV_RGO_CHECK(made->AddTrimLoop(made_loop, true));
  }
  return ZV_OK;
}
