// The records that many Gexa records embed: the point (one line "%.15g %.15g %.15g"), the frame
// (four point lines: origin, x axis, y axis, z axis), the matrix and the NURBS curve.
//
// Matrix record: "nr nc size3" (highest row and column index, the third size value), one line
// per row with each entry followed by a blank, then the storage kind as a word ("full",
// "lowerleft", "upperright", "banded").
//
// NURBS curve record: the tag "ZvGexaCURVE", then "n p rational dimension" (n the highest pole
// index, p the degree, rational 1 or 0, dimension 3 or 2), one line per pole with x and y, z for
// a three-dimensional curve and the weight for a rational one, then the knots 0 to n + p + 1,
// one per line; every number of the poles and knots as "%18.16f".
#pragma once
#include "ZvCommon.h"
#include "ZvCoordinateSystem.h"
#include "ZvGexaNurbs.h"
#include "ZvGexaRecordText.h"
#include "ZvLowLevelAscii.h"
#include "ZvStdString.h"

// The fields of a point on one line, in both directions (Point is `point` when reading and
// `const point` when writing).
template <class Walk, class Point>
ZvResultCode ZvGexaWalkPoint(Walk& walk, Point& p) {
  ZV_CHECK(walk.Real(p.x));
  ZV_CHECK(walk.Real(p.y));
  ZV_CHECK(walk.Real(p.z));
  ZV_CHECK(walk.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaWriteFrame(ZvGexaRecordWriter& writer, const ZvCoordinateSystem& frame);
// The four points go to ZvCoordinateSystem::SetSystem; its refusal is returned.
ZvResultCode ZvGexaReadFrame(ZvGexaRecordReader& reader, ZvCoordinateSystem& frame);
// An unset matrix (the identity) is written as the 4 x 4 identity.
ZvResultCode ZvGexaWriteMatrix(ZvGexaRecordWriter& writer, const rmatrix& matrix);
// Reads into the matrix's own storage, which must have the sizes of the record (else 1001,
// also for a matrix without storage). A kind word that is none of the four keeps the kind.
ZvResultCode ZvGexaReadMatrix(ZvGexaRecordReader& reader, rmatrix& matrix);
ZvResultCode ZvGexaWriteCurve(ZvGexaRecordWriter& writer, const curve* record);
// A knot vector read from a record must not fall: 1001 when a knot lies below the one before it
// (such a record would read, but nothing could be computed on it, and its text written back
// would read differently).
ZvResultCode ZvGexaCheckKnotsRise(const double* knots, int64_t count);

ZvResultCode Serialize(const point& p, ZvLowLevelAsciiOutput& output);
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, point& p);
ZvResultCode Serialize(const ZvCoordinateSystem& frame, ZvLowLevelAsciiOutput& output);
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame);
ZvResultCode Serialize(const rmatrix& matrix, ZvLowLevelAsciiOutput& output);
ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, rmatrix& matrix);

// The NURBS curve record, tag included (1001 for a null or empty record).
ZvResultCode Serialize(const curve* record, ZvLowLevelAsciiOutput& output);
// The same into the file of that name, replacing it (2004 when it cannot be opened).
ZvResultCode Serialize(const curve* record, const ZvStdString& fileName);
// The fields of a NURBS curve record after its tag: a new curve on the stack in `record`. The
// degree must lie in 1 to 25 and not exceed n (else 1001); the library refuses other sizes
// with its own code. On failure `record` is not written.
ZvResultCode UnSerializeCurveFields(ZvLowLevelAsciiReader& reader, stacks* stack, curve*& record);
