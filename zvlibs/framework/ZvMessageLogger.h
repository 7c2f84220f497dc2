// Message loggers: the interface every reader, writer and converter reports to, the logger that
// writes the import log, the logger that discards everything, and scopes around them.
#pragma once
#include <cstdint>
#include <iosfwd>

#include "qk/qkosFailureTexts.h"
#include "ZvCommon.h"
#include "ZvIdentifier.h"
#include "ZvStdString.h"

class ZvLowLevelAsciiOutput;

// The severity of a message; it selects the prefix of its log line.
enum ZvMessageSeverityClass : int32_t {
  ZvSeverityInfo = 0,        // "Info:    "     information, entity lines
  ZvSeverityInfoDetail = 1,  // "Info:      "   detail lines under an information line
  ZvSeverityStatus = 2,      // "Info:    "     status lines; also echoed to the error stream
  ZvSeverityInfoOther = 3,   // "Info:    "
  ZvSeverityWarning = 4,     // "Warning: "
  ZvSeverityError = 5,       // "Error:   "
  ZvSeverityReason = 6,      // "Reason:      " the reason line after a message with a reason
  ZvSeveritySummary = 7,     // "Info:    "     summaries
};

// The kind of entity an entity block is about.
enum ZvMessageEntityType : int32_t {
  ZvEntityNone = 0,
  ZvEntityPoint = 1,
  ZvEntityCoordinateSystem = 2,
  ZvEntityAnnotation = 3,
  ZvEntityCurve = 4,
  ZvEntitySurface = 5,
  ZvEntityTrimmedSurface = 6,
  ZvEntityBrep = 7,
  ZvEntityMesh = 8,
};

// Abstract base of all loggers.
class ZvAbstractMessageLogger {
 public:
  ZvAbstractMessageLogger() = default;
  virtual ~ZvAbstractMessageLogger() {}

  // Makes a string of the text and sends it through the string form.
  virtual ZvResultCode Send(ZvMessageSeverityClass severity, const char* text);
  virtual ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) = 0;
  // A message followed by the reason text of `code`: with a known reason the message gets a
  // colon and the reason follows on a line of severity 6; without one the message goes alone.
  virtual ZvResultCode SendWithReason(ZvMessageSeverityClass severity, const char* text,
                                      ZvResultCode code);
  virtual ZvResultCode SendWithReason(ZvMessageSeverityClass severity, const ZvStdString& text,
                                      ZvResultCode code);
  // The same with the reason in words (see ZvFailureReason) in place of the code's text: the
  // message gets a colon and the reason its line of severity 6; an empty reason sends the
  // message as the form above does. The code stays for loggers that keep it.
  virtual ZvResultCode SendWithReason(ZvMessageSeverityClass severity, const ZvStdString& text,
                                      ZvResultCode code, const ZvStdString& reason);
  // Entity blocks: begin (a "Working on" line, then one level deeper), the outcome, end.
  virtual void SendBeginEntity(ZvMessageEntityType kind, const ZvAbstractIdentifier& id) = 0;
  virtual ZvResultCode SendEntityCreated() = 0;
  virtual ZvResultCode SendEntityNotCreated(ZvResultCode code) = 0;
  // The not-created line with the reason in words in place of the code's text. This base sends
  // the not-created line, then the reason on its own line when it says more than the code's text.
  virtual ZvResultCode SendEntityNotCreatedBecause(ZvResultCode code, const ZvStdString& reason);
  virtual void SendEndEntity() = 0;
  // The text of a result code from the error-message table; empty for a code without one.
  virtual ZvStdString LookupReason(ZvResultCode code);
  virtual void Indent() {}
  virtual void DeIndent() {}
};

// The logger that writes lines to a file or an output stream.
class ZvMessageLogger : public ZvAbstractMessageLogger {
 public:
  // Opens (creates, empties, or appends to) the named file and writes the start line. A file
  // that cannot be opened leaves the logger without output: every Send then answers 2004.
  ZvMessageLogger(const char* fileName, bool append);
  // Writes to a stream the caller keeps; the start line goes out at once.
  explicit ZvMessageLogger(std::ostream* stream);
  // Writes the finish line when there is an output, then closes it.
  ~ZvMessageLogger() override;

  ZvMessageLogger(const ZvMessageLogger&) = delete;
  ZvMessageLogger& operator=(const ZvMessageLogger&) = delete;

  using ZvAbstractMessageLogger::Send;
  using ZvAbstractMessageLogger::SendWithReason;

  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override;
  void SendBeginEntity(ZvMessageEntityType kind, const ZvAbstractIdentifier& id) override;
  ZvResultCode SendEntityCreated() override;
  // "Unable to create" and the entity word, with the reason of the failure: the code's text and
  // what the failure trace was told while the entity was worked on (ZvFailureReason), else
  // "result code N, no reason given". Every entity that fails says why.
  ZvResultCode SendEntityNotCreated(ZvResultCode code) override;
  ZvResultCode SendEntityNotCreatedBecause(ZvResultCode code, const ZvStdString& reason) override;
  void SendEndEntity() override;
  // The code's text, and what the failure trace was told while the open entity was worked on
  // (since the logger was made, outside every entity); empty when neither says anything.
  ZvStdString LookupReason(ZvResultCode code) override;
  void Indent() override;
  // One level less; the level never goes below 0.
  void DeIndent() override;

  bool HasOutput() const { return m_output != nullptr; }
  uint32_t GetIndentLevel() const { return m_level; }

 private:
  void LogStartOfLogging();
  void LogEndOfLogging();

  // Where the failure texts of the innermost open entity begin (qkos_FailureTextNumber).
  uint64_t EntityMark() const;

  static constexpr uint32_t kMarkedEntities = 32;

  ZvLowLevelAsciiOutput* m_output;
  uint32_t m_level;
  ZvMessageEntityType m_kind;
  // The failure-text marks of the open entities, outermost first; entities nested deeper than
  // kMarkedEntities share the deepest mark kept. m_startMark: the logger's own.
  uint64_t m_marks[kMarkedEntities] = {};
  uint32_t m_entities = 0;
  uint64_t m_startMark = qkos_FailureTextNumber();
};

// Discards everything; a message with a reason still looks its reason up.
class ZvNullLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass, const ZvStdString&) override { return ZV_OK; }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}
};

// A scope for one entity block: begins it at construction and ends it at destruction.
class ZvMessageEntityIdentifierWrapper {
 public:
  ZvMessageEntityIdentifierWrapper(ZvAbstractMessageLogger& logger, ZvMessageEntityType kind,
                                   const ZvAbstractIdentifier& id)
      : m_logger(logger) {
    m_logger.SendBeginEntity(kind, id);
  }
  ~ZvMessageEntityIdentifierWrapper() { m_logger.SendEndEntity(); }
  ZvMessageEntityIdentifierWrapper(const ZvMessageEntityIdentifierWrapper&) = delete;
  ZvMessageEntityIdentifierWrapper& operator=(const ZvMessageEntityIdentifierWrapper&) = delete;

 private:
  ZvAbstractMessageLogger& m_logger;
};

// A scope of one more indentation level.
class ZvLogIndent {
 public:
  explicit ZvLogIndent(ZvAbstractMessageLogger& logger) : m_logger(logger) { m_logger.Indent(); }
  ~ZvLogIndent() { m_logger.DeIndent(); }
  ZvLogIndent(const ZvLogIndent&) = delete;
  ZvLogIndent& operator=(const ZvLogIndent&) = delete;

 private:
  ZvAbstractMessageLogger& m_logger;
};

// Reports the time that passed since its construction, at destruction or on request.
class ZvTimeLogger {
 public:
  explicit ZvTimeLogger(ZvAbstractMessageLogger& logger);
  // `label` is not copied and must outlive the object.
  ZvTimeLogger(ZvAbstractMessageLogger& logger, const char* label);
  ~ZvTimeLogger();
  ZvTimeLogger(const ZvTimeLogger&) = delete;
  ZvTimeLogger& operator=(const ZvTimeLogger&) = delete;

  // Sends "Elapsed time <label>: <seconds>" (or "Elapsed time: <seconds>") at severity 0.
  ZvResultCode Report();

 private:
  ZvAbstractMessageLogger& m_logger;
  uint32_t m_start;
  const char* m_label;
};

// Sends the eight lines of entity counts: an empty summary line, the six "Found" lines and an
// empty information line.
ZvResultCode ReportEntityCounts(ZvAbstractMessageLogger& logger, uint32_t points,
                                uint32_t curves, uint32_t surfaces, uint32_t trimmedSurfaces,
                                uint32_t breps, uint32_t brepFaces);
