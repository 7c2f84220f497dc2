// The offset curve (minor type 8): the planar offset of a base curve as an IGES offset curve
// (entity 130) gives it: a constant distance, a distance varying linearly with the parameter, or
// a distance read from one coordinate of a function curve, taken along V × B'(t) for the plane
// normal V. The curve keeps these values as given and becomes geometry only in its NURBS form,
// where the offset is approximated; transforms and reversal are recorded and applied to that
// form. It cannot be evaluated point by point.
//
// Record "ZvGexaOffsetCurve_v2": the base curve's record, "type coordinate arcLength", the
// function curve's record (the null record when there is none), "D1 TD1 D2 TD2", "VX VY VZ",
// "TT1 TT2", the reversed flag, then "0" or "1" followed by the recorded matrix. The earlier
// record "ZvGexaOffsetCurve" is the tag alone and reads back as an empty offset curve, which
// writes that record again.
#pragma once
#include <cstdint>

#include "ZvGexaCurve.h"
#include "ZvGexaStack.h"

enum ZvGexaOffsetCurveDistanceType : int32_t {
  kZvGexaOffsetConstant = 0,   // D1
  kZvGexaOffsetLinear = 1,     // D1 at TD1 to D2 at TD2
  kZvGexaOffsetFunction = 2,   // one coordinate of the function curve
  kZvGexaOffsetUndefined = 3,  // constructed, nothing to offset
};

class ZvGexaOffsetCurve : public ZvGexaCurve {
 public:
  // Type 3, no curves, every number 0, not reversed, no transform.
  ZvGexaOffsetCurve();
  ~ZvGexaOffsetCurve() override;

  // Stores a copy of the base, the type, for type 2 a copy of the function curve (required:
  // 1001 without; any other type with one is 1001 too), then the coordinate, the flag and the
  // nine numbers. A linear law with TD1 = TD2 has no slope: 1001. Reversal and transform stay.
  // A refusal after the base copy leaves the new base and the type stored.
  ZvResultCode Create(const ZvGexaCurve* base, ZvGexaOffsetCurveDistanceType type,
                      const ZvGexaCurve* function, uint32_t coordinate, bool arcLengthLaw,
                      double D1, double TD1, double D2, double TD2, double VX, double VY,
                      double VZ, double TT1, double TT2);
  void ToggleReverseFlag() { m_reversed = !m_reversed; }

  const ZvGexaCurve* GetBaseCurve() const { return m_base; }
  ZvGexaOffsetCurveDistanceType GetDistanceType() const { return m_type; }
  bool IsReversed() const { return m_reversed; }
  const rmatrix* GetTransform() const { return &m_transform; }

  using ZvGexaCurve::MakeCopy;
  // Composed into the recorded transform; the curves and numbers stay.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  // The earlier record: the tag alone, an empty offset curve.
  static ZvResultCode UnSerialize_v1(ZvLowLevelAsciiReader& reader, stacks* stack,
                                     ZvStdAutoPtr<ZvGexaObject>& holder);

  ZvGexaCurveMinorType GetMinorType() const override { return kZvGexaCurveOffset; }
  // "offset " and the base's words; 1001 without a base.
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // Both copies carry the attributes and the recorded transform; 1001 without a base.
  ZvResultCode MakeCopy(ZvGexaCurve*& copy) const override;
  ZvResultCode MakeReversedCopy(ZvGexaCurve*& copy) const override;
  // [TT1, TT2].
  ZvResultCode GetParameterRange(double& t0, double& t1) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // 1001.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double t0, double t1,
                               double tolerance, curve*& record) const override;
  // Modes 0 and 1 only (else 1001): the approximated offset, reversed and transformed as
  // recorded.
  ZvResultCode MakeSingleNurbs(stacks* stack, ZvGexaCurveNurbsMode mode, double tolerance,
                               curve*& record) const override;

 private:
  ZvResultCode Base() const;

  ZvGexaCurve* m_base;
  ZvGexaOffsetCurveDistanceType m_type;
  ZvGexaCurve* m_function;
  uint32_t m_coordinate;
  bool m_arcLengthLaw;
  double m_D1, m_TD1, m_D2, m_TD2;
  double m_VX, m_VY, m_VZ;
  double m_TT1, m_TT2;
  bool m_reversed;
  ZvGexaStack m_stack;  // the recorded transform's storage
  rmatrix m_transform;
};
