// Trim loops.
#include "ZvGexaTrimLoop.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaTopologySupport.h"

namespace {

// Copies of the curves that are present (null stays null); nothing is left on failure.
ZvResultCode CopyBoth(const ZvGexaCurve* model, const ZvGexaCurve* parameter,
                      ZvGexaCurve*& modelCopy, ZvGexaCurve*& parameterCopy) {
  ZvGexaCurve* m = nullptr;
  ZvGexaCurve* p = nullptr;
  // If the parameter-space copy fails, the model-space copy already made is deleted, so the
  // outputs are untouched.
  if (model) ZV_CHECK(ZvCopyCurve(model, m));
  if (parameter) {
    ZvResultCode rc = ZvCopyCurve(parameter, p);
    if (rc != ZV_OK) {
      delete m;
      ZV_FAIL_WITH(rc);
    }
  }
  modelCopy = m;
  parameterCopy = p;
  return ZV_OK;
}

ZvResultCode ReversedCopy(const ZvGexaCurve* curve, ZvGexaCurve*& reversed) {
  reversed = nullptr;
  // A missing curve gives a null copy and success.
  if (!curve) return ZV_OK;
  ZvGexaCurve* made = nullptr;
  ZvResultCode rc = curve->MakeReversedCopy(made);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  reversed = made;
  return ZV_OK;
}

}  // namespace

ZvGexaTrimLoop::~ZvGexaTrimLoop() {
  // Borrowed curves stay with their owner.
  if (!p_owns_curves) return;
  delete p_model_space_loop;
  delete p_parameter_space_loop;
}

ZvResultCode ZvGexaTrimLoop::MakeTrimLoop(ZvGexaCurve* modelSpace, ZvGexaCurve* parameterSpace,
                                          uint32_t preference, bool ownsCurves,
                                          ZvGexaTrimLoop*& loop) {
  loop = new ZvGexaTrimLoop(modelSpace, parameterSpace, preference, ownsCurves);
  if (!loop) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaTrimLoop::IsOkay() const {
  if (p_model_space_loop) ZV_CHECK(p_model_space_loop->IsOkay());
  if (p_parameter_space_loop) ZV_CHECK(p_parameter_space_loop->IsOkay());
  return ZV_OK;
}

ZvResultCode ZvGexaTrimLoop::MakeCopy(ZvGexaTrimLoop*& copy) const {
  ZvGexaCurve* model = nullptr;
  ZvGexaCurve* parameter = nullptr;
  ZV_CHECK(CopyBoth(p_model_space_loop, p_parameter_space_loop, model, parameter));
  // The copy always owns its curves, even when this loop only borrows its own.
  ZvGexaTrimLoop* made = new ZvGexaTrimLoop(model, parameter, p_preference, true);
  if (!made) {
    delete model;
    delete parameter;
  }
  ZV_CHECK(ZvGexaHandOverCopy(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimLoop::MakeCopy(ZvGexaObject*& copy) const {
  return ZvGexaForwardCopy(*this, copy);
}

ZvResultCode ZvGexaTrimLoop::GetMinMaxBox(minmaxbox& box) const {
  // Without a model-space loop, the box is the single point at the origin.
  if (p_model_space_loop) {
    ZV_CHECK(p_model_space_loop->GetMinMaxBox(box));
    return ZV_OK;
  }
  SetBoxToPoint(ZvMakePoint(0, 0, 0), box);
  return ZV_OK;
}

ZvResultCode ZvGexaTrimLoop::Transform(const rmatrix* matrix) {
  // Borrowed curves are copied first so that the transform never moves the owner's curves. Only
  // the model-space curve is transformed; the parameter-space curve is kept as it is.
  if (!p_owns_curves) {
    ZvGexaCurve* model = nullptr;
    ZvGexaCurve* parameter = nullptr;
    ZV_CHECK(CopyBoth(p_model_space_loop, p_parameter_space_loop, model, parameter));
    p_model_space_loop = model;
    p_parameter_space_loop = parameter;
    p_owns_curves = true;
  }
  if (p_model_space_loop) ZV_CHECK(p_model_space_loop->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaTrimLoop::Invert() {
  // Both reversed copies exist before the old curves go, so a failure leaves the loop unchanged.
  // Afterwards the loop owns its curves.
  ZvGexaCurve* model = nullptr;
  ZvGexaCurve* parameter = nullptr;
  ZV_CHECK(ReversedCopy(p_model_space_loop, model));
  ZvResultCode rc = ReversedCopy(p_parameter_space_loop, parameter);
  if (rc != ZV_OK) {
    delete model;
    ZV_FAIL_WITH(rc);
  }
  if (p_owns_curves) {
    delete p_model_space_loop;
    delete p_parameter_space_loop;
  }
  p_model_space_loop = model;
  p_parameter_space_loop = parameter;
  p_owns_curves = true;
  return ZV_OK;
}

void ZvGexaTrimLoop::InvalidateParameterSpaceLoop() {
  // A borrowed curve is only dropped, not deleted. The preference is set to 2 along with it.
  if (p_owns_curves) delete p_parameter_space_loop;
  p_parameter_space_loop = nullptr;
  p_preference = 2;
}

bool ZvGexaTrimLoop::DoesParameterSpaceLoopLookOkay() const {
  if (!p_parameter_space_loop) return false;
  point start, end;
  if (p_parameter_space_loop->GetEndPoints(start, end) != ZV_OK) return false;
  // The loop counts as closed when its ends lie within 0.1. For example, (0, 0) to (0.05, 0.05) is
  // about 0.071 and passes.
  return Distance(start, end) <= 0.1;
}

bool ZvGexaTrimLoop::AreAllParameterCurvesIsoCurves() const {
  // A loop with no parameter-space curve counts as all iso-curves.
  return !p_parameter_space_loop || p_parameter_space_loop->IsIsoParameterCurveLoop();
}
