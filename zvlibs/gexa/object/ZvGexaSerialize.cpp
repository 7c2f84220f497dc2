// Writing and reading whole Gexa records: the entry points and the object reader's tag table.
#include "ZvGexaSerialize.h"

#include <cstring>

#include "ZvGexaAnnotation.h"
#include "ZvGexaBlendSurface.h"
#include "ZvGexaColoredCollection.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCompositeCurve.h"
#include "ZvGexaCone.h"
#include "ZvGexaConic.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaCurveOnSurface.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaEllipse.h"
#include "ZvGexaHyperbola.h"
#include "ZvGexaIntersectionCurve.h"
#include "ZvGexaNurbsCurve.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaOffsetCurve.h"
#include "ZvGexaOffsetSurface.h"
#include "ZvGexaOffsetSurfaceCurve.h"
#include "ZvGexaOrthoSurface.h"
#include "ZvGexaParabola.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaPlane.h"
#include "ZvGexaPoint.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaReparameterizedCurve.h"
#include "ZvGexaRestrictedSurfaces.h"
#include "ZvGexaRuledSurface.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaSurfaceOfRevolution.h"
#include "ZvGexaSweptSurface.h"
#include "ZvGexaSweptTaperSurface.h"
#include "ZvGexaTabulatedCylinder.h"
#include "ZvGexaTorus.h"
#include "ZvGexaTransformedObject.h"
#include "ZvGexaTrimmedCurves.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvInternalStringStream.h"

namespace {

// A null object is written as this tag alone on a line, and reading it back gives an empty holder.
const char kNullTag[] = "ZvGexaObjectNull";

// Makes the empty object of a tag, bound to the stack where the class keeps NURBS records;
// null without memory.
typedef ZvGexaObject* (*ZvGexaMakeEmpty)(stacks* stack);
// Reads an earlier record version whole; the holder takes the object only on success.
typedef ZvResultCode (*ZvGexaReadEarlierVersion)(ZvLowLevelAsciiReader& reader, stacks* stack,
                                                 ZvStdAutoPtr<ZvGexaObject>& holder);

// The maker of the classes whose default constructor needs no stack.
template <class Object>
ZvGexaObject* MakeEmpty(stacks*) {
  // ReadTagged treats a null result from any maker as out of memory.
  return new Object;
}

// The readers of trim loops and trimmed surfaces fill blank objects that own nothing yet.
ZvGexaObject* MakeEmptyTrimLoop(stacks*) { return new ZvGexaTrimLoop(nullptr, nullptr, 0, false); }
ZvGexaObject* MakeEmptyTrimmedSurface(stacks*) { return new ZvGexaTrimmedSurface(nullptr, false); }

// The NURBS curve keeps its records on the reading stack.
ZvGexaObject* MakeEmptyNurbsCurve(stacks* stack) { return new ZvGexaCURVE(nullptr, stack); }

// A row of the tag table: tag is compared with the whole word read, make creates the object that
// then reads its own fields, and readEarlier reads a whole earlier-version record instead.
struct ZvGexaTagRow {
  const char* tag;
  ZvGexaMakeEmpty make;                  // null: not built yet
  ZvGexaReadEarlierVersion readEarlier;  // earlier record versions of a class
};

// Every tag the reader knows. A class fills its row when it is built; a row without a maker
// or reader is a tag whose class cannot be read yet (1001).
const ZvGexaTagRow kTagTable[] = {
    {"ZvGexaTransformedObject", MakeEmpty<ZvGexaTransformedObject>, nullptr},
    {"ZvGexaPoint", MakeEmpty<ZvGexaPoint>, nullptr},
    {"ZvGexaCoordinateSystem", MakeEmpty<ZvGexaCoordinateSystem>, nullptr},
    {"ZvGexaAnnotation", nullptr, ZvGexaAnnotation::UnSerialize_v1},
    {"ZvGexaAnnotation_v2", MakeEmpty<ZvGexaAnnotation>, nullptr},
    {"ZvGexaCURVE", MakeEmptyNurbsCurve, nullptr},
    {"ZvGexaStraight", MakeEmpty<ZvGexaStraight>, nullptr},
    {"ZvGexaCircle", MakeEmpty<ZvGexaCircle>, nullptr},
    {"ZvGexaEllipse", MakeEmpty<ZvGexaEllipse>, nullptr},
    {"ZvGexaHyperbola", MakeEmpty<ZvGexaHyperbola>, nullptr},
    {"ZvGexaParabola", MakeEmpty<ZvGexaParabola>, nullptr},
    {"ZvGexaCompositeCurve", MakeEmpty<ZvGexaCompositeCurve>, nullptr},
    {"ZvGexaOffsetCurve", nullptr, ZvGexaOffsetCurve::UnSerialize_v1},
    {"ZvGexaOffsetCurve_v2", MakeEmpty<ZvGexaOffsetCurve>, nullptr},
    {"ZvGexaOffsetSurfaceCurve", MakeEmpty<ZvGexaOffsetSurfaceCurve>, nullptr},
    {"ZvGexaCurveOnSurface", MakeEmpty<ZvGexaCurveOnSurface>, nullptr},
    {"ZvGexaIntersectionCurve", MakeEmpty<ZvGexaIntersectionCurve>, nullptr},
    {"ZvGexa3DTrimmedCurve", MakeEmpty<ZvGexa3DTrimmedCurve>, nullptr},
    {"ZvGexaChartedCurve", MakeEmpty<ZvGexaChartedCurve>, nullptr},
    {"ZvGexaReparameterizedCurve", MakeEmpty<ZvGexaReparameterizedCurve>, nullptr},
    {"ZvGexaConic_v2", MakeEmpty<ZvGexaConic>, nullptr},
    {"ZvGexaSURFACE", ZvGexaSURFACE::MakeEmptyForReading, nullptr},
    {"ZvGexaPlane", MakeEmpty<ZvGexaPlane>, nullptr},
    {"ZvGexaCylinder", MakeEmpty<ZvGexaCylinder>, nullptr},
    {"ZvGexaCone", MakeEmpty<ZvGexaCone>, nullptr},
    {"ZvGexaSphere", MakeEmpty<ZvGexaSphere>, nullptr},
    {"ZvGexaTorus", MakeEmpty<ZvGexaTorus>, nullptr},
    {"ZvGexaRuledSurface", MakeEmpty<ZvGexaRuledSurface>, nullptr},
    {"ZvGexaSurfaceOfRevolution", MakeEmpty<ZvGexaSurfaceOfRevolution>, nullptr},
    {"ZvGexaExtrudedLineSurface", MakeEmpty<ZvGexaExtrudedLineSurface>, nullptr},
    {"ZvGexaRevolvedLineSurface", MakeEmpty<ZvGexaRevolvedLineSurface>, nullptr},
    {"ZvGexaTabulatedCylinder", MakeEmpty<ZvGexaTabulatedCylinder>, nullptr},
    {"ZvGexaPipeSurface", MakeEmpty<ZvGexaPipeSurface>, nullptr},
    {"ZvGexaSweptSurface", MakeEmpty<ZvGexaSweptSurface>, nullptr},
    {"ZvGexaBlendSurface", nullptr,
     ZvGexaBlendSurface::ReadEarlierVersion<&ZvGexaBlendSurface::UnSerialize_v1>},
    {"ZvGexaBlendSurface_v2", nullptr,
     ZvGexaBlendSurface::ReadEarlierVersion<&ZvGexaBlendSurface::UnSerialize_v2>},
    {"ZvGexaBlendSurface_v3", nullptr,
     ZvGexaBlendSurface::ReadEarlierVersion<&ZvGexaBlendSurface::UnSerialize_v3>},
    {"ZvGexaBlendSurface_v4", MakeEmpty<ZvGexaBlendSurface>, nullptr},
    // Written so that records holding one stay distinct, but never read back.
    {"ZvGexaNSidedSurface", nullptr, nullptr},
    {"ZvGexaOffsetSurface", MakeEmpty<ZvGexaOffsetSurface>, nullptr},
    {"ZvGexaOrthoSurface", MakeEmpty<ZvGexaOrthoSurface>, nullptr},
    {"ZvGexaSweptTaperSurface", MakeEmpty<ZvGexaSweptTaperSurface>, nullptr},
    {"ZvGexaInvertedSurface", MakeEmpty<ZvGexaInvertedSurface>, nullptr},
    {"ZvGexaIgnoreParameterizationSurface", MakeEmpty<ZvGexaIgnoreParameterizationSurface>,
     nullptr},
    {"ZvGexaSwappedSurface", MakeEmpty<ZvGexaSwappedSurface>, nullptr},
    {"ZvGexaReparameterizedSurface", MakeEmpty<ZvGexaReparameterizedSurface>, nullptr},
    {"ZvGexaRectangularTrimmedSurface", MakeEmpty<ZvGexaRectangularTrimmedSurface>, nullptr},
    {"ZvGexaExtendedSurface", MakeEmpty<ZvGexaExtendedSurface>, nullptr},
    {"ZvGexaPeriodicSurface", MakeEmpty<ZvGexaPeriodicSurface>, nullptr},
    {"ZvGexaTrimLoop", MakeEmptyTrimLoop, nullptr},
    {"ZvGexaTrimmedSurface", MakeEmptyTrimmedSurface, nullptr},
    {"ZvGexaColoredCollection", MakeEmpty<ZvGexaColoredCollection>, nullptr},
};

// Linear scan in table order with an exact match on the whole word, so "ZvGexaAnnotation" and
// "ZvGexaAnnotation_v2" are separate rows and a prefix never matches; an unknown tag gives null.
const ZvGexaTagRow* FindTag(const ZvStdString& tag) {
  for (const ZvGexaTagRow& row : kTagTable)
    if (tag == row.tag) return &row;
  return nullptr;
}

// Counts the records being read on this thread, one level per nested record.
class ZvNestingGuard {
 public:
  // Counted on entry, so the depth includes the record about to be read: 1 for the outermost.
  ZvNestingGuard() { ++t_depth; }
  // Runs on every return path of ReadTagged, failures included, so the count drops back even when
  // a nested read fails.
  ~ZvNestingGuard() { --t_depth; }
  ZvNestingGuard(const ZvNestingGuard&) = delete;
  ZvNestingGuard& operator=(const ZvNestingGuard&) = delete;
  // True once the depth passes kZvGexaMaxRecordNesting, so at most that many records can be open
  // at once on one thread.
  bool TooDeep() const { return t_depth > kZvGexaMaxRecordNesting; }

 private:
  // thread_local, so reads on different threads keep separate depths.
  static thread_local uint32_t t_depth;
};

thread_local uint32_t ZvNestingGuard::t_depth = 0;

ZvResultCode ReadTagged(ZvLowLevelAsciiReader& reader, stacks* stack,
                        ZvStdAutoPtr<ZvGexaObject>& holder, ZvStdString& tag) {
  // The guard lives for the whole call, so any record read through ReadTagged while this one is
  // being read counts one level deeper.
  ZvNestingGuard nesting;
  // Checked before the tag is read, so an over-deep record fails without consuming input.
  if (nesting.TooDeep()) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(reader.ReadWord(tag));
  // The null tag gives an empty holder and success; tag still holds the word, so callers can tell
  // it from a real record.
  if (tag == kNullTag) {
    holder.reset();
    return ZV_OK;
  }
  const ZvGexaTagRow* row = FindTag(tag);
  // An unknown tag fails; tag holds the word that was read.
  if (!row) ZV_FAIL_WITH(ZV_FAIL);
  // A row with an earlier-version reader is read whole by it, and make is not used for that row.
  if (row->readEarlier) {
    ZV_CHECK(row->readEarlier(reader, stack, holder));
    return ZV_OK;
  }
  // Rows with neither a maker nor a reader, such as "ZvGexaNSidedSurface", fail here.
  if (!row->make) ZV_FAIL_WITH(ZV_FAIL);
  // The holder's old content is released here; if UnSerialize then fails, the holder keeps the
  // partly read object and only the result code tells the caller.
  holder.reset(row->make(stack));
  if (!holder.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The empty object reads its own fields, with the stack for its records.
  ZV_CHECK(holder->UnSerialize(reader, stack));
  return ZV_OK;
}

}  // namespace

// ---- Writing ---------------------------------------------------------------------------------

ZvResultCode Serialize(const ZvGexaObject* object, ZvLowLevelAsciiOutput& output) {
  // A null object cannot write itself, so its record is written here as the null tag line.
  if (!object) {
    ZvGexaRecordWriter writer(output);
    ZV_CHECK(writer.Tag(kNullTag));
    return ZV_OK;
  }
  ZV_CHECK(object->Serialize(output));
  return ZV_OK;
}

ZvResultCode Serialize(const ZvGexaObject* object, const ZvStdString& fileName) {
  // The file is opened and replaced through ZvGexaWriteFile; a failure to open or to write is
  // returned as it is.
  ZV_CHECK(ZvGexaWriteFile(fileName, [object](ZvLowLevelAsciiOutput& output) {
    return Serialize(object, output);
  }));
  return ZV_OK;
}

ZvResultCode SerializeToString(const ZvGexaObject* object, ZvStdString& text) {
  // text receives what Serialize writes through this output.
  ZvInternalStringOutput output(text);
  ZV_CHECK(Serialize(object, output));
  return ZV_OK;
}

// ---- Reading ---------------------------------------------------------------------------------

ZvResultCode UnSerializeTagged(ZvLowLevelAsciiReader& reader, stacks* stack,
                               ZvStdAutoPtr<ZvGexaObject>& holder, ZvStdString& tag) {
  // Like UnSerialize, but the tag word that was read is handed back, also for the null tag.
  ZV_CHECK(ReadTagged(reader, stack, holder, tag));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaObject>& holder) {
  ZvStdString tag;
  ZV_CHECK(ReadTagged(reader, stack, holder, tag));
  return ZV_OK;
}

ZvResultCode ZvGexaReadNextRecord(ZvLowLevelAsciiReader& reader, stacks* stack,
                                  ZvStdAutoPtr<ZvGexaObject>& holder, ZvStdString& tag,
                                  bool& end) {
  end = false;
  // Skipping whitespace first makes blank lines after the last record count as the end of input
  // rather than as a failed ReadWord.
  ZV_CHECK(reader.SkipWhitespace());
  if (reader.EndOfFile()) {
    // At the end, holder and tag are left as they were; only end tells the caller to stop.
    end = true;
    return ZV_OK;
  }
  ZV_CHECK(ReadTagged(reader, stack, holder, tag));
  return ZV_OK;
}

ZvResultCode UnSerialize(const ZvStdString& fileName, stacks* stack,
                         ZvStdAutoPtr<ZvGexaObject>& holder) {
  // Captured by reference, so the read inside the opened file fills the caller's holder directly.
  ZV_CHECK(ZvGexaReadFile(fileName, [&](ZvLowLevelAsciiReader& reader) {
    return UnSerialize(reader, stack, holder);
  }));
  return ZV_OK;
}

ZvResultCode UnSerializeFromString(const ZvStdString& text, stacks* stack,
                                   ZvStdAutoPtr<ZvGexaObject>& holder) {
  // A string whose own storage failed is refused before any reading starts.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvInternalStringInput input(text);
  // Block comments on, as for files read through ZvGexaReadFile.
  ZvLowLevelAsciiReader reader(true);
  ZV_CHECK(reader.AttachInput(input));
  ZV_CHECK(UnSerialize(reader, stack, holder));
  return ZV_OK;
}

ZvResultCode ZvGexaReadObjectOfMajorType(ZvLowLevelAsciiReader& reader, stacks* stack,
                                         ZvGexaObjectMajorType majorType,
                                         ZvStdAutoPtr<ZvGexaObject>& holder) {
  // Read into a local holder, so the caller's holder changes only after the type check passes.
  ZvStdAutoPtr<ZvGexaObject> read;
  ZV_CHECK(UnSerialize(reader, stack, read));
  // A null record has no type and passes, leaving holder empty; a record of another major type
  // fails and is destroyed with the local holder.
  if (read.get() && read->GetMajorType() != majorType) ZV_FAIL_WITH(ZV_FAIL);
  // Ownership moves to holder, which releases whatever it held before.
  holder.reset(read.release());
  return ZV_OK;
}
