// Free points.
#include "ZvGexaPoint.h"

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaRecords.h"

// The reader fills fields into a default-constructed point, so the default is the origin.
ZvGexaPoint::ZvGexaPoint() : m_point(ZvMakePoint(0, 0, 0)) {}

ZvGexaPoint::ZvGexaPoint(const point& p) : m_point(p) {}

ZvGexaPoint::ZvGexaPoint(double x, double y, double z) : m_point(ZvMakePoint(x, y, z)) {}

ZvResultCode ZvGexaPoint::MakeCopy(ZvGexaPoint*& copy) const {
  // ZvGexaHandOverCopy hands the new point to the caller before the attributes are copied.
  ZV_CHECK(ZvGexaHandOverCopy(new ZvGexaPoint(m_point), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPoint::MakeCopy(ZvGexaObject*& copy) const {
  ZV_CHECK(ZvGexaForwardCopy(*this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPoint::GetMinMaxBox(minmaxbox& box) const {
  // A point's box has zero extent, with both corners at the point.
  SetBoxToPoint(m_point, box);
  return ZV_OK;
}

ZvResultCode ZvGexaPoint::Transform(const rmatrix* matrix) {
  // A_trapoi writes its result over its input; any nonzero return becomes ZV_FAIL.
  if (A_trapoi(&m_point, matrix, &m_point) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaPoint::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaPoint"));
  // The same ZvGexaWalkPoint drives both writing and reading, so the field order always matches.
  ZV_CHECK(ZvGexaWalkPoint(writer, m_point));
  return ZV_OK;
}

// The stack is unused because a point builds no NURBS records.
ZvResultCode ZvGexaPoint::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaWalkPoint(fields, m_point));
  return ZV_OK;
}
