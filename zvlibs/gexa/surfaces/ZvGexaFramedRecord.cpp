// Text records of the analytic surfaces.
#include "ZvGexaFramedRecord.h"

#include "ZvGexaRecords.h"

// Writes the tag, the frame, count reals, the integer only when flag is given, and one end of
// line; any failing step stops the record where it is.
ZvResultCode ZvGexaWriteFramedRecord(ZvLowLevelAsciiOutput& output, const char* tag,
                                     const ZvCoordinateSystem& frame, const double* reals,
                                     unsigned count, const int32_t* flag) {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  ZV_CHECK(ZvGexaWriteFrame(writer, frame));
  for (unsigned i = 0; i < count; ++i) ZV_CHECK(writer.Real(reals[i]));
  if (flag) ZV_CHECK(writer.Int(*flag));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaReadFramedRecord(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame,
                                    double* reals, unsigned count, int32_t* flag) {
  // count must fit the fixed local buffer below.
  ZV_ASSERT(count <= kZvGexaMaxFramedReals);
  ZvGexaRecordReader fields(reader);
  ZvCoordinateSystem readFrame;
  ZV_CHECK(ZvGexaReadFrame(fields, readFrame));
  double readReals[kZvGexaMaxFramedReals];
  // Every field is read into locals; a failing field returns before any output is touched.
  for (unsigned i = 0; i < count; ++i) ZV_CHECK(fields.Real(readReals[i]));
  int32_t readFlag = 0;
  if (flag) ZV_CHECK(fields.Int(readFlag));
  // The caller's frame, reals and flag are written only here, after every field has been read.
  frame = readFrame;
  for (unsigned i = 0; i < count; ++i) reals[i] = readReals[i];
  if (flag) *flag = readFlag;
  return ZV_OK;
}
