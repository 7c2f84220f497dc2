// One closed boundary of a trimmed surface (major type 6), in model space, in the parameter space
// of its surface (x is u, y is v, z is 0), or both, with a preference code that tells consumers
// which form to trust (2: the model-space curve). The code is stored and copied, never read here.
#pragma once
#include <cstdint>

#include "ZvGexaCurve.h"
#include "ZvGexaObject.h"
#include "ZvStdAutoPtr.h"

class ZvGexaTrimLoop : public ZvGexaObject {
 public:
  // With ownsCurves false the curves are borrowed: never changed or deleted through the loop.
  ZvGexaTrimLoop(ZvGexaCurve* modelSpace, ZvGexaCurve* parameterSpace, uint32_t preference,
                 bool ownsCurves)
      : p_owns_curves(ownsCurves), p_model_space_loop(modelSpace),
        p_parameter_space_loop(parameterSpace), p_preference(preference) {}
  ~ZvGexaTrimLoop() override;
  // A new loop; 1002 with the curves left to the caller when it cannot be allocated.
  static ZvResultCode MakeTrimLoop(ZvGexaCurve* modelSpace, ZvGexaCurve* parameterSpace,
                                   uint32_t preference, bool ownsCurves, ZvGexaTrimLoop*& loop);

  const ZvGexaCurve* GetModelSpaceLoop() const { return p_model_space_loop; }
  const ZvGexaCurve* GetParameterSpaceLoop() const { return p_parameter_space_loop; }
  uint32_t GetPreference() const { return p_preference; }
  bool OwnsCurves() const { return p_owns_curves; }

  ZvResultCode IsOkay() const override;
  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorTrimLoop; }
  // A loop owning copies of both curves, with the preference and attributes.
  ZvResultCode MakeCopy(ZvGexaTrimLoop*& copy) const;
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // The model-space curve's box; six zeros without one.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Moves the model-space curve (a borrowing loop first takes copies of both curves).
  ZvResultCode Transform(const rmatrix* matrix) override;
  // The text record: tag, model-space curve, parameter-space curve (each a record or the null
  // record), preference.
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // Changes the loop only when the whole record was read.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

  // Both curves replaced by reversed copies; unchanged on failure.
  ZvResultCode Invert();
  // Drops the parameter-space curve and prefers the model-space one (2).
  void InvalidateParameterSpaceLoop();
  // A parameter-space curve whose ends lie at most 0.1 apart.
  bool DoesParameterSpaceLoopLookOkay() const;
  // No parameter-space curve, or one running along lines of constant u or v only.
  bool AreAllParameterCurvesIsoCurves() const;

 private:
  bool p_owns_curves;
  ZvGexaCurve* p_model_space_loop;
  ZvGexaCurve* p_parameter_space_loop;
  uint32_t p_preference;
};

// One whole record that must be a trim loop (the null record empties the holder); 1001 for
// another object, which is deleted.
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaTrimLoop>& holder);
