// The text records of the analytic surfaces (plane, cylinder, cone, sphere, torus): the tag line,
// the frame record (origin, x, y and z axis, one point a line), then one line of reals as
// "%.15g" that the torus ends with one integer.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvLowLevelAscii.h"

// The most reals one line holds.
constexpr unsigned kZvGexaMaxFramedReals = 8;

ZvResultCode ZvGexaWriteFramedRecord(ZvLowLevelAsciiOutput& output, const char* tag,
                                     const ZvCoordinateSystem& frame, const double* reals,
                                     unsigned count, const int32_t* flag = nullptr);
// Reads the fields after the tag. Frame, reals and flag are written only when every field was
// read (a frame that breaks the frame rule is a failure too); on failure the code of the step.
ZvResultCode ZvGexaReadFramedRecord(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame,
                                    double* reals, unsigned count, int32_t* flag = nullptr);
