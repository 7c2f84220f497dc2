// A free frame (major type 2).
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaObject.h"

class ZvGexaCoordinateSystem : public ZvGexaObject {
 public:
  // The standard global frame until it is set.
  ZvGexaCoordinateSystem() {}
  explicit ZvGexaCoordinateSystem(const ZvCoordinateSystem& frame) : m_frame(frame) {}

  void SetSystem(const ZvCoordinateSystem& frame) { m_frame = frame; }
  ZvResultCode SetSystem(const point& origin, const point& x, const point& y, const point& z);
  ZvResultCode SetStandardGlobalSystem() { return m_frame.SetStandardGlobalSystem(); }
  const ZvCoordinateSystem& GetSystem() const { return m_frame; }
  const point& GetOrigin() const { return m_frame.GetOrigin(); }
  const point& GetXAxis() const { return m_frame.GetXAxis(); }
  const point& GetYAxis() const { return m_frame.GetYAxis(); }
  const point& GetZAxis() const { return m_frame.GetZAxis(); }
  // A copy with a copy of the attributes.
  ZvResultCode MakeCopy(ZvGexaCoordinateSystem*& copy) const;

  ZvGexaObjectMajorType GetMajorType() const override { return kZvGexaMajorCoordinateSystem; }
  ZvResultCode MakeCopy(ZvGexaObject*& copy) const override;
  // Both corners at the origin.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // Moves the frame (the scales are not kept).
  ZvResultCode Transform(const rmatrix* matrix) override;
  // "ZvGexaCoordinateSystem", then the frame record.
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;

 private:
  ZvCoordinateSystem m_frame;
};
