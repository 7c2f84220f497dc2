// Approximation of point functions through the NURBS library.
#include "ZvGexaCurveApproximation.h"

#include "ZvCoordinateSystem.h"
#include "ZvGexaCurve.h"

namespace {

// The point function and its context, kept together so the library's context-free evaluator can
// reach both.
struct PointFunctionSlot {
  ZvGexaPointFunction function;
  const void* context;
};

// Empty until a SlotHolder fills it; EvaluateSlot returns 1 while it is empty.
thread_local PointFunctionSlot t_slot = {nullptr, nullptr};

// The library's evaluator: 0 on success, 1 on failure.
int EvaluateSlot(double t, point* out) {
  const PointFunctionSlot slot = t_slot;
  if (!slot.function || !out) return 1;
  point p;
  // `out` is written only when the point function succeeds.
  if (slot.function(slot.context, t, p) != ZV_OK) return 1;
  *out = p;
  return 0;
}

// Puts the function into the slot for the lifetime of the holder, then restores what was there.
class SlotHolder {
 public:
  // The previous slot is saved on construction and put back by the destructor, which also runs on
  // the early returns of ZV_CHECK. Copying is deleted, so each restore happens once.
  SlotHolder(ZvGexaPointFunction function, const void* context) : m_saved(t_slot) {
    t_slot = {function, context};
  }
  ~SlotHolder() { t_slot = m_saved; }
  SlotHolder(const SlotHolder&) = delete;
  SlotHolder& operator=(const SlotHolder&) = delete;

 private:
  PointFunctionSlot m_saved;
};

// The context must be a ZvGexaCurve, as ZvApproximateByEvaluation passes it.
ZvResultCode EvaluateCurve(const void* context, double t, point& p) {
  return static_cast<const ZvGexaCurve*>(context)->Evaluate(t, p);
}

}  // namespace

ZvResultCode ZvApproximatePointFunction(ZvGexaPointFunction function, const void* context,
                                        double t0, double t1, const double* breaks,
                                        int32_t breakCount, double tolerance, stacks* stack,
                                        curve*& record) {
  if (!function) ZV_FAIL_WITH(ZV_FAIL);
  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  // The holder lives until return, so the slot stays filled for the whole library call and is
  // emptied again afterwards.
  SlotHolder holder(function, context);
  ZV_CHECK(ZvNurbsResult(N_apppca(EvaluateSlot, t0, t1, breaks, breakCount, 3, 2, nullptr,
                                  tolerance, 1.0, 1e-6, made, stack)));
  // On a library failure, `record` is left as the caller had it.
  record = made;
  return ZV_OK;
}

ZvResultCode ZvApproximateByEvaluation(const ZvGexaCurve* source, double t0, double t1,
                                       double tolerance, stacks* stack, curve*& record) {
  if (!source) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvApproximatePointFunction(EvaluateCurve, source, t0, t1, nullptr, 0, tolerance, stack,
                                      record));
  return ZV_OK;
}

ZvResultCode ZvSampleCurveForBox(const ZvGexaCurve* source, ZvStdVector<point>& samples) {
  constexpr int kSteps = 23;
  if (!source) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(source->GetParameterRange(t0, t1));
  // For example, a range of [0, 23] gives a step of 1 and samples at t = 0, 1, … 22. The 24th
  // sample uses t1 itself rather than the accumulated t, so rounding in the sum cannot move the
  // last point.
  const double step = (t1 - t0) / kSteps;
  ZvStdVector<point> made;
  double t = t0;
  for (int i = 0; i <= kSteps; ++i) {
    point p;
    ZV_CHECK(source->Evaluate(i == kSteps ? t1 : t, p));
    made.push_back(p);
    ZV_CHECK(made.IsOkay());
    t += step;
  }
  // Swapping only after every evaluation succeeds leaves `samples` unchanged on failure.
  samples.swap(made);
  return ZV_OK;
}
