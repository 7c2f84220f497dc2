// A free point (major type 1).
#pragma once
#include "ZvCommon.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaObject.h"

class ZvGexaPoint : public ZvGexaObject {
 public:
  // The origin (what the record reader starts from).
  ZvGexaPoint();
  explicit ZvGexaPoint(const point& p);
  ZvGexaPoint(double x, double y, double z);

  void SetPoint(const point& p) { m_point = p; }
  const point& GetPoint() const { return m_point; }
  // A copy with a copy of the attributes.
  ZvResultCode MakeCopy(ZvGexaPoint*& copy) const;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorPoint; }
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // Both corners at the point.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // 1001 when the matrix cannot move the point (a zero weight for it).
  ZvResultCode Transform(const rmatrix* matrix) override;
  // "ZvGexaPoint", then the point record.
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

 private:
  point m_point;
};
