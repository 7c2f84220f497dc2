// Free frames.
#include "ZvGexaCoordinateSystem.h"

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaRecords.h"

ZvResultCode ZvGexaCoordinateSystem::SetSystem(const point& origin, const point& x,
                                               const point& y, const point& z) {
  // Validation of the axes is left to the frame's own SetSystem, whose code is returned unchanged.
  ZV_CHECK(m_frame.SetSystem(origin, x, y, z));
  return ZV_OK;
}

ZvResultCode ZvGexaCoordinateSystem::MakeCopy(ZvGexaCoordinateSystem*& copy) const {
  // The new object copies the frame; ZvGexaHandOverCopy hands it to the caller and then copies the
  // attributes.
  ZV_CHECK(ZvGexaHandOverCopy(new ZvGexaCoordinateSystem(m_frame), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCoordinateSystem::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaCoordinateSystem::GetMinMaxBox(minmaxbox& box) const {
  // Only the origin is boxed, so the axes never widen the box.
  SetBoxToPoint(m_frame.GetOrigin(), box);
  return ZV_OK;
}

ZvResultCode ZvGexaCoordinateSystem::Transform(const rmatrix* matrix) {
  double sx = 0, sy = 0, sz = 0;
  // The frame reports the scale factors it removed, and they are discarded here.
  ZV_CHECK(m_frame.Transform(matrix, sx, sy, sz));
  return ZV_OK;
}

ZvResultCode ZvGexaCoordinateSystem::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  // The tag is written before the frame record, while UnSerialize reads only the frame.
  ZV_CHECK(writer.Tag("ZvGexaCoordinateSystem"));
  ZV_CHECK(ZvGexaWriteFrame(writer, m_frame));
  return ZV_OK;
}

// The stack is unused because a frame builds no NURBS records.
ZvResultCode ZvGexaCoordinateSystem::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaReadFrame(fields, m_frame));
  return ZV_OK;
}
