// Message loggers and the log file.
#include "ZvMessageLogger.h"

#include <cstdio>
#include <ctime>
#include <new>

#include "qk/qkosFailureTexts.h"
#include "ZvFailureReason.h"
#include "ZvLocalTime.h"
#include "ZvLowLevelAscii.h"
#include "ZvTempLocale.h"

namespace {

// Warning, Error and the four ordinary info severities get 9-character prefixes, so their text
// starts in the same column. Detail text and reason text start further right.
const char* SeverityPrefix(ZvMessageSeverityClass severity) {
  switch (severity) {
    case ZvSeverityInfo:
    case ZvSeverityStatus:
    case ZvSeverityInfoOther:
    case ZvSeveritySummary:
      return "Info:    ";
    case ZvSeverityInfoDetail: return "Info:      ";
    case ZvSeverityWarning: return "Warning: ";
    case ZvSeverityError: return "Error:   ";
    case ZvSeverityReason: return "Reason:      ";
  }
  ZV_FAILURE("Unknown severity level");
}

// The word after "Working on " and "Created ".
const char* EntityWord(ZvMessageEntityType kind) {
  switch (kind) {
    case ZvEntityNone: return "";
    case ZvEntityPoint: return "point ";
    case ZvEntityCoordinateSystem: return "coordinate system ";
    case ZvEntityAnnotation: return "annotation ";
    case ZvEntityCurve: return "curve ";
    case ZvEntitySurface: return "surface ";
    case ZvEntityTrimmedSurface: return "trimmed surface ";
    case ZvEntityBrep: return "BRep ";
    case ZvEntityMesh: return "mesh ";
  }
  ZV_FAILURE("Unknown entity type");
}

// The word after "Unable to create".
const char* FailedEntityWord(ZvMessageEntityType kind) {
  switch (kind) {
    case ZvEntityNone: return "";
    case ZvEntityPoint: return " point";
    case ZvEntityCoordinateSystem: return " coordinate system ";
    case ZvEntityAnnotation: return " annotation ";
    case ZvEntityCurve: return " curve";
    case ZvEntitySurface: return " surface";
    case ZvEntityTrimmedSurface: return " trimmed surface";
    case ZvEntityBrep: return " BRep";
    case ZvEntityMesh: return " mesh";
  }
  ZV_FAILURE("Unknown entity type");
}

// The current local time in the 24-character layout "Thu Dec 10 19:54:05 2026", followed by a
// line feed, written without the locale.
ZvStdString LocalTimeLine() {
  char text[64];
  // When the time cannot be formatted the line is only a line feed, so the start and finish lines
  // still end their line.
  if (!ZvLocalTimeText(std::time(nullptr), text, sizeof text)) return ZvStdString("\n");
  return ZvStdString(text);
}

}  // namespace

// ---- ZvAbstractMessageLogger -----------------------------------------------------------------

ZvResultCode ZvAbstractMessageLogger::Send(ZvMessageSeverityClass severity, const char* text) {
  // The text goes through the virtual string form, so a derived logger's Send receives it.
  ZvStdString line(text);
  ZvResultCode rc = Send(severity, line);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvAbstractMessageLogger::Send(ZvMessageSeverityClass, const ZvStdString&) {
  return ZV_OK;
}

ZvResultCode ZvAbstractMessageLogger::SendWithReason(ZvMessageSeverityClass severity,
                                                     const char* text, ZvResultCode code) {
  ZvStdString line(text);
  ZvResultCode rc = SendWithReason(severity, line, code);
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvAbstractMessageLogger::SendWithReason(ZvMessageSeverityClass severity,
                                                     const ZvStdString& text,
                                                     ZvResultCode code) {
  // LookupReason is virtual: a ZvMessageLogger adds what the failure trace was told to the table
  // text.
  ZvStdString reason = LookupReason(code);
  if (reason.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString line(text);
  // Example: text "Bad curve" with reason "No knots" sends "Bad curve:" at the given severity,
  // then "No knots" at severity 6.
  if (reason.size() != 0) {
    line += ':';
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(Send(severity, line));
    ZV_CHECK(Send(ZvSeverityReason, reason));
  } else {
    if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK(Send(severity, line));
  }
  return ZV_OK;
}

ZvResultCode ZvAbstractMessageLogger::SendWithReason(ZvMessageSeverityClass severity,
                                                     const ZvStdString& text, ZvResultCode code,
                                                     const ZvStdString& reason) {
  if (reason.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // With an empty reason the code's own text is looked up instead, so the code still gets a reason
  // line when it has text.
  if (reason.size() == 0) {
    ZV_CHECK(SendWithReason(severity, text, code));
    return ZV_OK;
  }
  ZvStdString line(text);
  line += ':';
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(Send(severity, line));
  ZV_CHECK(Send(ZvSeverityReason, reason));
  return ZV_OK;
}

ZvResultCode ZvAbstractMessageLogger::SendEntityNotCreatedBecause(ZvResultCode code,
                                                                  const ZvStdString& reason) {
  if (reason.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The not-created line goes out first, whatever the reason, through the virtual
  // SendEntityNotCreated.
  ZV_CHECK(SendEntityNotCreated(code));
  if (reason.size() == 0) return ZV_OK;
  // The qualified call skips any override, so the comparison is with the plain table text: a
  // reason that only repeats it is not sent twice.
  ZvStdString own = ZvAbstractMessageLogger::LookupReason(code);
  if (own.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!(own == reason)) ZV_CHECK(Send(ZvSeverityReason, reason));
  return ZV_OK;
}

void ZvAbstractMessageLogger::SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) {}

ZvResultCode ZvAbstractMessageLogger::SendEntityCreated() { return ZV_OK; }

ZvResultCode ZvAbstractMessageLogger::SendEntityNotCreated(ZvResultCode) { return ZV_OK; }

void ZvAbstractMessageLogger::SendEndEntity() {}

ZvStdString ZvAbstractMessageLogger::LookupReason(ZvResultCode code) {
  return ZvStdString(ZvLookupErrorMessage(code));
}

// ---- ZvMessageLogger -------------------------------------------------------------------------

ZvMessageLogger::ZvMessageLogger(const char* fileName, bool append)
    : m_output(nullptr), m_level(0), m_kind(ZvEntityNone) {
  ZvLowLevelAsciiFileOutput* file = new ZvLowLevelAsciiFileOutput;
  if (file) {
    ZvStdString name(fileName);
    // When the name is in the error state or the file does not open, m_output stays null. The
    // start line is then skipped and every Send answers 2004.
    if (name.IsOkay() == ZV_OK && file->Open(name, append) == ZV_OK) {
      m_output = file;
    } else {
      delete file;
    }
  }
  LogStartOfLogging();
}

ZvMessageLogger::ZvMessageLogger(std::ostream* stream)
    : m_output(nullptr), m_level(0), m_kind(ZvEntityNone) {
  // The wrapper is owned and deleted in the destructor; the stream itself is only borrowed.
  if (stream) m_output = new ZvLowLevelAsciiStreamOutput(*stream);
  LogStartOfLogging();
}

ZvMessageLogger::~ZvMessageLogger() {
  // The finish line must go out before the output is deleted.
  LogEndOfLogging();
  delete m_output;
}

void ZvMessageLogger::LogStartOfLogging() {
  if (!m_output) return;
  ZvStdString line = "Started logging messages at " + LocalTimeLine();
  if (line.IsOkay() == ZV_OK) (void)m_output->PutString(line);
}

void ZvMessageLogger::LogEndOfLogging() {
  if (!m_output) return;
  ZvStdString line = "Finished logging messages at " + LocalTimeLine();
  if (line.IsOkay() == ZV_OK) (void)m_output->PutString(line);
}

ZvResultCode ZvMessageLogger::Send(ZvMessageSeverityClass severity, const ZvStdString& text) {
  if (!m_output) ZV_FAIL_WITH(2004);
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString prefix(SeverityPrefix(severity));
  if (prefix.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(m_output->PutString(prefix));
  // Each level adds four blanks after the prefix. Example: at level 2, an info line is "Info:    "
  // followed by eight blanks, then the text.
  if (m_level != 0) {
    ZvStdString blanks("    ");
    if (blanks.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    for (uint32_t k = 0; k < m_level; ++k) ZV_CHECK(m_output->PutString(blanks));
  }
  ZV_CHECK(m_output->PutString(text));
  ZV_CHECK(m_output->PutChar('\n'));
  // Status lines are also copied to the error stream, without prefix or indentation, and flushed
  // at once.
  if (severity == ZvSeverityStatus) {
    std::fwrite(text.begin(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  return ZV_OK;
}

void ZvMessageLogger::SendBeginEntity(ZvMessageEntityType kind, const ZvAbstractIdentifier& id) {
  ZvStdString line("Working on ");
  line += EntityWord(kind);
  line += id.GetName();
  if (line.IsOkay() != ZV_OK) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
  } else {
    (void)Send(ZvSeverityInfo, line);
  }
  // The block is open even when its first line could not be made: the matching
  // SendEndEntity brings the level back to where it was.
  Indent();
  // m_kind holds the kind of the most recently begun block; SendEndEntity does not restore it.
  m_kind = kind;
  // The failure-text count at the start of the block is recorded, so reasons later drawn from the
  // trace hold only texts told while this entity was worked on. Only the outermost 32 depths get
  // their own mark.
  if (m_entities < kMarkedEntities) m_marks[m_entities] = qkos_FailureTextNumber();
  // The depth saturates rather than wrapping to 0.
  if (m_entities != UINT32_MAX) ++m_entities;
}

uint64_t ZvMessageLogger::EntityMark() const {
  if (m_entities == 0) return m_startMark;
  // Example: at depth 3 the mark is m_marks[2]; at depth 40 it is m_marks[31], the deepest mark
  // kept.
  return m_marks[(m_entities < kMarkedEntities ? m_entities : kMarkedEntities) - 1];
}

ZvStdString ZvMessageLogger::LookupReason(ZvResultCode code) {
  return ZvFailureReason(EntityMark()).Text(code, false);
}

ZvResultCode ZvMessageLogger::SendEntityCreated() {
  ZvStdString line("Created ");
  line += EntityWord(m_kind);
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(Send(ZvSeverityInfo, line));
  return ZV_OK;
}

ZvResultCode ZvMessageLogger::SendEntityNotCreated(ZvResultCode code) {
  // The reason comes from the failure trace since the open entity began, together with the code.
  ZvStdString reason = ZvFailureReason(EntityMark()).Text(code);
  if (reason.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(SendEntityNotCreatedBecause(code, reason));
  return ZV_OK;
}

ZvResultCode ZvMessageLogger::SendEntityNotCreatedBecause(ZvResultCode code,
                                                          const ZvStdString& reason) {
  if (reason.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZvStdString line("Unable to create");
  line += FailedEntityWord(m_kind);
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The four-argument form gives the line a colon and the reason its own severity-6 line. An empty
  // reason falls back to the virtual LookupReason.
  ZV_CHECK(SendWithReason(ZvSeverityError, line, code, reason));
  return ZV_OK;
}

void ZvMessageLogger::SendEndEntity() {
  // Both counters stop at 0, so an unmatched SendEndEntity cannot wrap them.
  if (m_entities != 0) --m_entities;
  DeIndent();
}

void ZvMessageLogger::Indent() {
  // The level saturates at the largest value instead of wrapping to 0.
  if (m_level != UINT32_MAX) ++m_level;
}

void ZvMessageLogger::DeIndent() {
  if (m_level != 0) --m_level;
}

// ---- ZvTimeLogger ----------------------------------------------------------------------------

ZvTimeLogger::ZvTimeLogger(ZvAbstractMessageLogger& logger)
    : m_logger(logger), m_start(static_cast<uint32_t>(std::clock())), m_label(nullptr) {}

ZvTimeLogger::ZvTimeLogger(ZvAbstractMessageLogger& logger, const char* label)
    : m_logger(logger), m_start(static_cast<uint32_t>(std::clock())), m_label(label) {}

ZvTimeLogger::~ZvTimeLogger() { (void)Report(); }

ZvResultCode ZvTimeLogger::Report() {
  // The unsigned difference survives a wrap of the 32-bit clock value. Example: a start of
  // 4294967000 and a current value of 296 give 592 ticks.
  const int32_t ticks = static_cast<int32_t>(static_cast<uint32_t>(std::clock()) - m_start);
  const double seconds = static_cast<double>(ticks) / static_cast<double>(CLOCKS_PER_SEC);
  char number[64];
  {
    // The "C" locale is held only inside the braces, so the seconds are formatted with a dot as
    // decimal point.
    ZvTempLocale numbers("C");
    // A failed conversion leaves the number empty; the line is still sent.
    if (ZvDoubleToString(number, "%g", seconds) != ZV_OK) number[0] = '\0';
  }
  ZvStdString line("Elapsed time");
  if (m_label) {
    line += ' ';
    line += m_label;
  }
  line += ": ";
  line += number;
  if (line.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(m_logger.Send(ZvSeverityInfo, line));
  return ZV_OK;
}

// ---- Entity counts ---------------------------------------------------------------------------

ZvResultCode ReportEntityCounts(ZvAbstractMessageLogger& logger, uint32_t points,
                                uint32_t curves, uint32_t surfaces, uint32_t trimmedSurfaces,
                                uint32_t breps, uint32_t brepFaces) {
  static const char* const kFormats[] = {
      "Found %d points in file",           "Found %d curves in file",
      "Found %d surfaces in file",         "Found %d trimmed surfaces in file",
      "Found %d B-reps in file",           "Found %d B-rep faces in file",
  };
  const uint32_t counts[] = {points, curves, surfaces, trimmedSurfaces, breps, brepFaces};
  // An empty summary line before the counts and an empty info line after them set the block apart.
  ZV_CHECK(logger.Send(ZvSeveritySummary, ""));
  for (int k = 0; k < 6; ++k) {
    char line[112];
    // Each count is cast to int32_t to match %d, and snprintf cuts a line at 111 characters.
    std::snprintf(line, sizeof line, kFormats[k], static_cast<int32_t>(counts[k]));
    ZV_CHECK(logger.Send(ZvSeveritySummary, line));
  }
  ZV_CHECK(logger.Send(ZvSeverityInfo, ""));
  return ZV_OK;
}
