// The SAT read entry points.
#include "ZvGexaSatRead.h"

#include "ZvFailureReason.h"
#include "ZvGexaImporters.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaStack.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSat.h"
#include "ZvSatUnknown.h"
#include "ZvTempLocale.h"

#include <cstdio>

namespace {

// Sent as the first status line of every read, before the input is opened, so that the log carries
// it even when opening the file fails.
constexpr const char kBanner[] = "ZV SAT v1.2.6-maint";

// Sends "<what><file name>" as a progress line.
ZvResultCode SendProgress(ZvAbstractMessageLogger& logger, const char* what,
                          const ZvStdString& fileName) {
  ZvStdString line(what);
  line += fileName;
  // Both appends are checked together: if either could not allocate, the call fails as out of
  // memory and no partial line is sent.
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(logger.Send(ZvSeverityStatus, line));
  return ZV_OK;
}

// A record whose fields could not be read (a number that is not finite, a field cut short) is
// kept whole and plays no part in the model: a warning names it and why, so that what it takes
// with it (a face, a body) can be traced to it.
ZvResultCode ReportRecordsKeptWhole(const ZvSatFile& satFile, ZvAbstractMessageLogger& logger) {
  // Walks every data entry in file order, skipping empty entries and records of any type other
  // than the unknown tag, and reports only unknown records marked kept whole, one warning each; a
  // failing send stops the walk and returns its code.
  for (const ZvSatData::Entry* entry = satFile.BeginData(); entry != satFile.EndData(); ++entry) {
    const ZvSatEntityBase* record = entry->second;
    if (!record || record->GetType() != kZvSatTagEntityUnknown) continue;
    const ZvSatEntityUnknown* kept = static_cast<const ZvSatEntityUnknown*>(record);
    if (!kept->IsKeptWhole()) continue;
    char head[96];
    // The head names the record by its index in the data: index 12 gives "Record #12 could not be
    // read and is kept whole: ", followed by the record's word and its failure text.
    std::snprintf(head, sizeof head, "Record #%u could not be read and is kept whole: ",
                  entry->first);
    ZvStdString line(head);
    line += kept->GetWord();
    line += ", ";
    // An empty failure text is replaced by a general phrase, so the line never ends in a bare
    // comma.
    line += kept->GetReadFailure().length() == 0 ? ZvStdString("its fields cannot be read")
                                             : kept->GetReadFailure();
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(logger.Send(ZvSeverityWarning, line));
  }
  return ZV_OK;
}

// Why the text could not be read into `satFile`, which failed with `code`: traced with the code
// (ZvFailureReason finds it) when the reader said nothing more specific itself.
void ExplainReadFailure(ZvResultCode code, ZvSatFile& satFile, ZvSatAbstractInput& input,
                        const ZvFailureReason& said) {
  // Out of memory, and any code that already has a registered message, need no further
  // explanation.
  if (code == ZV_OUT_OF_MEMORY || ZvLookupErrorMessage(code)[0] != '\0') return;
  const ZvStdString known = said.Text(code, false);
  // Text from the reason captured before the read means the reader traced something more specific
  // itself; a reason string that could not be built is also taken as nothing to add, so no second
  // message is traced.
  if (known.IsOkay() != ZV_OK || known.size() != 0) return;
  char text[256];
  const char* refusal = input.GetRefusal();
  const bool ended = input.AtEndOfInput();
  // A negative stop index means reading stopped before the first data record, in the header. Those
  // cases are told apart by whether the input ended, whether a version was read and whether the
  // input recorded a refusal: ended with version 0 is an empty file, while ended with a version is
  // a header cut short.
  const int64_t record = satFile.GetReadStopIndex();
  if (record < 0) {
    if (ended && satFile.GetVersion() == 0) {
      std::snprintf(text, sizeof text, "the file is empty");
    } else if (ended) {
      std::snprintf(text, sizeof text, "the file ends inside its header: it is cut short");
    } else if (refusal[0] != '\0') {
      std::snprintf(text, sizeof text, "its header cannot be read: %s", refusal);
    } else {
      std::snprintf(text, sizeof text,
                    "it does not begin with a SAT header: it is not a SAT text file");
    }
  } else if (ended) {
    std::snprintf(text, sizeof text,
                  "the file ends at record %lld, before the end of its data: it is cut short",
                  static_cast<long long>(record));
  } else if (refusal[0] != '\0') {
    std::snprintf(text, sizeof text, "record %lld cannot be read: %s",
                  static_cast<long long>(record), refusal);
  } else {
    std::snprintf(text, sizeof text, "record %lld cannot be read", static_cast<long long>(record));
  }
  qkos_ErrorMessage(code, __FILE__, static_cast<uint32_t>(__LINE__), text);
}

// The steps run in a fixed order: read the records, warn about records kept whole, count the
// entities and pass the counts to the importer, then transfer. The importer therefore has the
// totals before any object arrives. Any failing step returns its code at once, and the later
// progress lines are not sent.
ZvResultCode ReadSatFileInternal(const ZvStdString& fileName, ZvSatFile& satFile, stacks* stack,
                                 ZvGexaImporterInterface& importer, ZvAbstractMessageLogger& logger,
                                 const ZvImportOptions& options,
                                 ZvProgressTrackerInterface* progress) {
  ZV_CHECK(logger.Send(ZvSeverityStatus, kBanner));
  // Numbers are read with a decimal point whatever this thread's locale is; other threads are
  // not touched.
  ZvTempLocale numbers("C");
  ZvSatStandardASCIIInput input;
  // An input given in the options is attached instead of opening fileName; fileName still names
  // the file in the progress lines.
  if (options.OpenInput.IsDataPresent()) {
    ZV_CHECK(input.AttachInput(*options.OpenInput.Get()));
  } else {
    ZV_CHECK(input.Open(fileName));
  }
  ZV_CHECK(SendProgress(logger, "Reading ", fileName));
  {
    // Captured before Read so that ExplainReadFailure can tell whether Read recorded its own
    // reason; the inner scope ends its life once the failure is handled.
    const ZvFailureReason said;
    const ZvResultCode rc = satFile.Read(input, progress);
    if (rc != ZV_OK) {
      ExplainReadFailure(rc, satFile, input, said);
      ZV_FAIL_WITH(rc);
    }
  }
  ZV_CHECK(ReportRecordsKeptWhole(satFile, logger));
  ZV_CHECK(SendProgress(logger, "Processing ", fileName));

  ZvGexaSatProcessor processor(satFile, stack, logger, progress);
  unsigned points = 0, curves = 0, surfaces = 0, trimmedSurfaces = 0, breps = 0, faces = 0;
  // The counters start at zero and CountAll fills them; all six, faces included, go to the
  // importer.
  ZV_CHECK(processor.CountAll(points, curves, surfaces, trimmedSurfaces, breps, faces));
  ZV_CHECK(importer.PassEntityCounts(points, curves, surfaces, trimmedSurfaces, breps, faces));
  ZV_CHECK(SendProgress(logger, "Transferring ", fileName));
  ZV_CHECK(processor.SendToInterface(importer));
  ZV_CHECK(SendProgress(logger, "Finished with ", fileName));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatRead(const ZvStdString& fileName, ZvSatFile* satFile, stacks* stack,
                           ZvGexaImporterInterface& importer, ZvAbstractMessageLogger& logger,
                           const ZvImportOptions& options, ZvProgressTrackerInterface* progress) {
  // Captured before the read, so that on failure its Text gives the reason attached to the error
  // line.
  const ZvFailureReason why;
  ZvStdAutoPtr<ZvSatFile> own;
  // With no file given, one is allocated and held by `own`, which frees it when this call returns.
  if (!satFile) {
    own.reset(new ZvSatFile);
    if (!own.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    satFile = own.get();
  }
  const ZvResultCode rc =
      ReadSatFileInternal(fileName, *satFile, stack, importer, logger, options, progress);
  if (rc != ZV_OK) {
    // The log says which file could not be read and why (a log that cannot be written has
    // traced that already).
    ZvStdString line("Unable to read the SAT file \"");
    line += fileName;
    line += "\"";
    // If the line cannot be built, the error line is skipped. The send's own result is ignored, so
    // the caller always gets the read's code.
    if (line.IsOkay() == ZV_OK) {
      const ZvStdString reason = why.Text(rc);
      (void)logger.SendWithReason(ZvSeverityError, line, rc, reason);
    }
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

namespace {

// Forms 2 and 3: the main form into a collecting importer, logged to the collecting log file.
ZvResultCode ReadIntoSimpleImporter(const char* fileName, stacks* stack,
                                    const ZvImportOptions& options, ZvGexaSimpleImporter& importer,
                                    ZvProgressTrackerInterface* progress) {
  // A null name fails before the log file is created.
  if (!fileName) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Every collecting call writes to the same log name. The main form gets a null satFile, so the
  // records are freed before return and only the importer's copies remain.
  ZvMessageLogger logger(kZvGexaSatLogName, false);
  ZV_CHECK(ZvGexaSatRead(name, nullptr, stack, importer, logger, options, progress));
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvGexaSatRead(const char* fileName, stacks* stack, const ZvImportOptions& options,
                           double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                           ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                           ZvStdVector<ZvGexaBrep*>& breps, ZvProgressTrackerInterface* progress) {
  // The importer writes the tolerance it reads into the caller's variable and pushes the objects
  // into the caller's vectors.
  ZvGexaSimpleImporter importer(tolerance, points, curves, surfaces, trimmedSurfaces, breps);
  ZV_CHECK(ReadIntoSimpleImporter(fileName, stack, options, importer, progress));
  return ZV_OK;
}

ZvResultCode ZvGexaSatRead(const char* fileName, stacks* stack, const ZvImportOptions& options,
                           double& tolerance, ZvStdVector<ZvGexaPoint*>& points,
                           ZvStdVector<ZvGexaCurve*>& curves, ZvStdVector<ZvGexaSurface*>& surfaces,
                           ZvStdVector<ZvGexaTrimmedSurface*>& trimmedSurfaces,
                           ZvProgressTrackerInterface* progress) {
  // The typed null selects the importer constructor that takes no B-rep vector.
  ZvGexaSimpleImporter importer(tolerance, points, curves, surfaces, trimmedSurfaces,
                                static_cast<ZvHeaderInfo*>(nullptr));
  ZV_CHECK(ReadIntoSimpleImporter(fileName, stack, options, importer, progress));
  return ZV_OK;
}

namespace {

ZvResultCode ReadSatIntoVectors(const char* fileName, stacks* stack, double* tolerance,
                                int32_t* pointCount, point** points, int32_t* curveCount,
                                curve*** curves, int32_t* surfaceCount, surface*** surfaces) {
  // All seven out-pointers must be non-null; this is checked before the work stack or log file is
  // created.
  if (!tolerance || !pointCount || !points || !curveCount || !curves || !surfaceCount || !surfaces)
    ZV_FAIL_WITH(ZV_FAIL);
  // The SAT processing runs on this local stack, which is released on return; only the importer
  // uses the caller's stack.
  ZvGexaStack work;
  if (!fileName) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString name(fileName);
  if (name.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvMessageLogger logger(kZvGexaSatLogName, false);
  // Default options carry no input, so the named file is opened.
  ZvImportOptions options;
  // The tolerance is collected here and copied out only after the structures are handed over, so
  // on any failure *tolerance is unchanged.
  double read = 0.0;
  ZvStdVector<point> pointRecords;
  ZvStdVector<curve*> curveRecords;
  ZvStdVector<surface*> surfaceRecords;
  // The records are made on the caller's stack, so that they outlive the read.
  ZvGexaBaseGexaImporter importer(stack, read, pointRecords, curveRecords, surfaceRecords);
  ZV_CHECK(ZvGexaSatRead(name, nullptr, work(), importer, logger, options, nullptr));
  ZV_CHECK(importer.GetGexaStructures(*pointCount, *points, *curveCount, *curves, *surfaceCount,
                                      *surfaces));
  *tolerance = read;
  return ZV_OK;
}

}  // namespace

extern "C" int16_t ZvGexaSatRead(const char* fileName, stacks* stack, double* tolerance,
                                 int32_t* pointCount, point** points, int32_t* curveCount,
                                 curve*** curves, int32_t* surfaceCount, surface*** surfaces) {
  const ZvResultCode rc = ReadSatIntoVectors(fileName, stack, tolerance, pointCount, points,
                                             curveCount, curves, surfaceCount, surfaces);
  if (rc != ZV_OK) {
    // The code goes to the trace before it is reduced to 1, since the caller sees only 0 or 1.
    ZV_REPORT(rc);
    return 1;
  }
  return 0;
}
