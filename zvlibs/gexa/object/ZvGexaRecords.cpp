// The point, frame, matrix and NURBS curve records.
#include "ZvGexaRecords.h"

#include <cstdint>

namespace {

// Indexed by the matrix's kind value 0 to 3; the reader maps a word back to its index.
const char* const kKindWords[] = {"full", "lowerleft", "upperright", "banded"};
constexpr int32_t kMaxDegree = 25;
const char kCurveTag[] = "ZvGexaCURVE";
const char kCurveReader[] = "ZvGexaCURVE::UnSerialize";

}  // namespace

// ---- Frames ----------------------------------------------------------------------------------

ZvResultCode ZvGexaWriteFrame(ZvGexaRecordWriter& writer, const ZvCoordinateSystem& frame) {
  // The order origin, x, y, z must match ZvGexaReadFrame, which hands p[0] to p[3] to SetSystem in
  // that order.
  ZV_CHECK(ZvGexaWalkPoint(writer, frame.GetOrigin()));
  ZV_CHECK(ZvGexaWalkPoint(writer, frame.GetXAxis()));
  ZV_CHECK(ZvGexaWalkPoint(writer, frame.GetYAxis()));
  ZV_CHECK(ZvGexaWalkPoint(writer, frame.GetZAxis()));
  return ZV_OK;
}

ZvResultCode ZvGexaReadFrame(ZvGexaRecordReader& reader, ZvCoordinateSystem& frame) {
  point p[4];
  // All four points are read before SetSystem, so a failed read leaves the frame unchanged.
  for (point& each : p) ZV_CHECK(ZvGexaWalkPoint(reader, each));
  ZV_CHECK(frame.SetSystem(p[0], p[1], p[2], p[3]));
  return ZV_OK;
}

// ---- Matrices --------------------------------------------------------------------------------

ZvResultCode ZvGexaWriteMatrix(ZvGexaRecordWriter& writer, const rmatrix& matrix) {
  const bool unset = M_isrman(&matrix) != 0;
  // nr and nc are the highest indices, so the loops below run up to them inclusively: 3 gives 4
  // rows of 4 entries.
  const int32_t nr = unset ? 3 : matrix.nr;
  const int32_t nc = unset ? 3 : matrix.nc;
  ZV_CHECK(writer.Int(nr));
  ZV_CHECK(writer.Int(nc));
  ZV_CHECK(writer.Int(unset ? 4 : matrix.size3));
  ZV_CHECK(writer.EndLine());
  for (int32_t i = 0; i <= nr; ++i) {
    for (int32_t j = 0; j <= nc; ++j)
      ZV_CHECK(writer.Real(unset ? (i == j ? 1.0 : 0.0) : matrix.rows[i][j]));
    ZV_CHECK(writer.EndLineAfterBlank());
  }
  const int kind = unset ? 0 : matrix.kind;
  // Guards the index into kKindWords; a kind outside 0 to 3 fails after the rows are already
  // written.
  if (kind < 0 || kind > 3) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(writer.Word(kKindWords[kind]));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaReadMatrix(ZvGexaRecordReader& reader, rmatrix& matrix) {
  int32_t nr = 0, nc = 0, size3 = 0;
  ZV_CHECK(reader.Int(nr));
  ZV_CHECK(reader.Int(nc));
  ZV_CHECK(reader.Int(size3));
  // The entries go into the storage the matrix has; a record of another size cannot.
  if (M_isrman(&matrix) || nr != matrix.nr || nc != matrix.nc) ZV_FAIL_WITH(ZV_FAIL);
  for (int32_t i = 0; i <= nr; ++i)
    for (int32_t j = 0; j <= nc; ++j) ZV_CHECK(reader.Real(matrix.rows[i][j]));
  // size3 is taken as read, with no check against the storage.
  matrix.size3 = size3;
  ZvStdString word;
  ZV_CHECK(reader.Word(word));
  // A word that matches none of the four leaves kind unchanged.
  for (int16_t kind = 0; kind < 4; ++kind)
    if (word == kKindWords[kind]) matrix.kind = kind;
  return ZV_OK;
}

// ---- NURBS curves ----------------------------------------------------------------------------

ZvResultCode ZvGexaWriteCurve(ZvGexaRecordWriter& writer, const curve* record) {
  int32_t n = 0, k = 0;
  int16_t p = 0;
  cpoint* poles = nullptr;
  double* knots = nullptr;
  // U_curbre gives the highest pole index n, the degree p, the highest knot index k and pointers
  // to poles and knots; a nonzero result fails before anything is written.
  if (U_curbre(record, &n, &poles, &p, &k, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  const bool rational = U_iscurr(record) != 0;
  const bool threeD = U_iscur3(record) != 0;
  ZV_CHECK(writer.Tag(kCurveTag));
  ZV_CHECK(writer.Int(n));
  ZV_CHECK(writer.Int(p));
  // The rational flag and the dimension decide which numbers each pole line holds; the reader uses
  // the same two values to know how many to take per pole.
  ZV_CHECK(writer.Int(rational ? 1 : 0));
  ZV_CHECK(writer.Int(threeD ? 3 : 2));
  ZV_CHECK(writer.EndLine());
  for (int32_t i = 0; i <= n; ++i) {
    double x = 0, y = 0, z = 0, w = 0;
    A_extcpc(&poles[i], &x, &y, &z, &w);
    ZV_CHECK(writer.NurbsReal(x));
    ZV_CHECK(writer.NurbsReal(y));
    if (threeD) ZV_CHECK(writer.NurbsReal(z));
    if (rational) ZV_CHECK(writer.NurbsReal(w));
    ZV_CHECK(writer.EndLine());
  }
  // Knot indices 0 to k inclusive, one per line.
  for (int32_t i = 0; i <= k; ++i) {
    ZV_CHECK(writer.NurbsReal(knots[i]));
    ZV_CHECK(writer.EndLine());
  }
  return ZV_OK;
}

ZvResultCode ZvGexaCheckKnotsRise(const double* knots, int64_t count) {
  // Equal neighbours pass, and the negated test also fails on NaN. Example: 0 0 1 0.5 fails at
  // index 3, where 0.5 is below 1. A count of 0 or 1 always passes.
  for (int64_t i = 1; i < count; ++i)
    if (!(knots[i] >= knots[i - 1])) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode UnSerializeCurveFields(ZvLowLevelAsciiReader& reader, stacks* stack,
                                    curve*& record) {
  ZvGexaRecordReader fields(reader);
  int32_t n = 0, p = 0, rational = 0, dimension = 0;
  ZV_CHECK(fields.Int(n));
  ZV_CHECK(fields.Int(p));
  ZV_CHECK(fields.Int(rational));
  ZV_CHECK(fields.Int(dimension));
  // The degree is checked as read (a 16-bit degree field would cut 65539 to 3); the knot
  // count n + p + 1 must not run past the 32-bit range.
  if (p < 1 || p > kMaxDegree || p > n || n > INT32_MAX - kMaxDegree - 1) ZV_FAIL_WITH(ZV_FAIL);
  // Any value other than 1 reads as non-rational and any value other than 3 as two-dimensional;
  // those flags choose how many numbers each pole line has.
  const bool isRational = rational == 1;
  const bool threeD = dimension == 3;

  curve* made = nullptr;
  ZV_CHECK(MakeRawCurve(stack, made));
  // The sizes go to U_curchk (n, p and the highest knot index n + p + 1), and ZvNurbsResult turns
  // its refusal into a result code.
  ZV_CHECK(ZvNurbsResult(U_curchk(made, n, p, n + p + 1, kCurveReader, stack)));
  cpoint* poles = nullptr;
  double* knots = nullptr;
  if (U_curpwu(made, &poles, &knots) != 0) ZV_FAIL_WITH(ZV_FAIL);
  for (int32_t i = 0; i <= n; ++i) {
    // Fields the record does not hold keep GX_NO_Z and GX_NO_WEIGHT when the pole is built.
    double x = 0, y = 0, z = GX_NO_Z, w = GX_NO_WEIGHT;
    ZV_CHECK(fields.NurbsReal(x));
    ZV_CHECK(fields.NurbsReal(y));
    if (threeD) ZV_CHECK(fields.NurbsReal(z));
    if (isRational) ZV_CHECK(fields.NurbsReal(w));
    A_getcpt(x, y, z, w, &poles[i]);
  }
  // n + p + 2 knots, indices 0 to n + p + 1, which is the count checked next; that sum is taken in
  // 64 bits.
  for (int32_t i = 0; i <= n + p + 1; ++i) ZV_CHECK(fields.NurbsReal(knots[i]));
  ZV_CHECK(ZvGexaCheckKnotsRise(knots, int64_t(n) + p + 2));
  // record is written only here, after every field has been read and checked.
  record = made;
  return ZV_OK;
}

// ---- Entry points ----------------------------------------------------------------------------

ZvResultCode Serialize(const point& p, ZvLowLevelAsciiOutput& output) {
  // Each entry point builds its own writer or reader around the stream for this one record.
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(ZvGexaWalkPoint(writer, p));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, point& p) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaWalkPoint(fields, p));
  return ZV_OK;
}

ZvResultCode Serialize(const ZvCoordinateSystem& frame, ZvLowLevelAsciiOutput& output) {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(ZvGexaWriteFrame(writer, frame));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, ZvCoordinateSystem& frame) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaReadFrame(fields, frame));
  return ZV_OK;
}

ZvResultCode Serialize(const rmatrix& matrix, ZvLowLevelAsciiOutput& output) {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(ZvGexaWriteMatrix(writer, matrix));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, rmatrix& matrix) {
  ZvGexaRecordReader fields(reader);
  ZV_CHECK(ZvGexaReadMatrix(fields, matrix));
  return ZV_OK;
}

ZvResultCode Serialize(const curve* record, ZvLowLevelAsciiOutput& output) {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(ZvGexaWriteCurve(writer, record));
  return ZV_OK;
}

ZvResultCode Serialize(const curve* record, const ZvStdString& fileName) {
  // The lambda writes the curve record into the opened file through the stream entry point.
  ZV_CHECK(ZvGexaWriteFile(fileName, [record](ZvLowLevelAsciiOutput& output) {
    return Serialize(record, output);
  }));
  return ZV_OK;
}
