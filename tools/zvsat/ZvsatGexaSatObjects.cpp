/*
 * Reads a SAT file through the Gexa reader, keeping copies of what it hands over and noting, by
 * record, why things were not made. ZvsatGexaReadSat wraps a log file in ReasonLogger, which
 * forwards every message and tracks the open entity blocks to file failures under the outermost
 * record. KeepingImporter stores the tolerance and copies each object into the contents through
 * ZvsatGexaKeep. ZvsatGexaFlattenAssemblies then walks the kept objects in arrival order,
 * replacing each assembly instance by parts that PartKeeper takes ownership of. Flat entries
 * borrow pointers from both the contents and flat.parts, so both must outlive them.
 */
#include "ZvsatGexaSatObjects.h"

#include <cstdlib>

#include "ZvGexaAssembly.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaImporterInterface.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvMessageLogger.h"
#include "ZvOptions.h"

namespace {

// Keeps a copy of each object; the reader deletes its own after the pass.
class KeepingImporter : public ZvGexaImporterInterface {
 public:
  explicit KeepingImporter(ZvsatGexaSatContents& contents) : m_contents(contents) {}

  ZvResultCode PassTolerance(double tolerance) override {
    m_contents.tolerance = tolerance;
    m_contents.hasTolerance = true;
    return ZV_OK;
  }
  ZvResultCode PassPoint(const ZvAbstractIdentifier& id, const ZvGexaPoint* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassCurve(const ZvAbstractIdentifier& id, const ZvGexaCurve* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassSurface(const ZvAbstractIdentifier& id, const ZvGexaSurface* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassTrimmedSurface(const ZvAbstractIdentifier& id,
                                  const ZvGexaTrimmedSurface* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier& id, const ZvGexaBrep* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassNMTBrep(const ZvAbstractIdentifier& id, const ZvGexaNMTBrep* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassMesh(const ZvAbstractIdentifier& id, const ZvGexaMesh* o) override {
    return Keep(id, o);
  }
  ZvResultCode PassAssemblyInstance(const ZvAbstractIdentifier& id,
                                    const ZvGexaAssemblyInstance* o) override {
    return Keep(id, o);
  }

 private:
  ZvResultCode Keep(const ZvAbstractIdentifier& id, const ZvGexaObject* object) {
    return ZvsatGexaKeep(m_contents, id, object);
  }

  ZvsatGexaSatContents& m_contents;
};

// Passes everything on to the log file and keeps, per record, what was not made and why.
class ReasonLogger : public ZvAbstractMessageLogger {
 public:
  ReasonLogger(ZvAbstractMessageLogger& log, ZvsatReadProblems& problems)
      : m_log(log), m_problems(problems) {}

  using ZvAbstractMessageLogger::Send;
  using ZvAbstractMessageLogger::SendWithReason;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    Note(severity, text, 0);
    return m_log.Send(severity, text);
  }
  ZvResultCode SendWithReason(ZvMessageSeverityClass severity, const ZvStdString& text,
                              ZvResultCode code) override {
    Note(severity, text, code);
    return m_log.SendWithReason(severity, text, code);
  }
  ZvResultCode SendWithReason(ZvMessageSeverityClass severity, const ZvStdString& text,
                              ZvResultCode code, const ZvStdString& reason) override {
    Note(severity, text, code);
    return m_log.SendWithReason(severity, text, code, reason);
  }
  void SendBeginEntity(ZvMessageEntityType kind, const ZvAbstractIdentifier& id) override {
    int number = -1;
    const ZvStdString& name = id.GetName();
    // A name that does not start with a digit pushes -1, so the stack depth still matches the
    // begin and end calls.
    if (name.IsOkay() == ZV_OK) number = ZvsatRecordOfName(std::string(name.begin(), name.end()));
    m_stack.push_back(number);
    // Opening an outermost block drops errors left from earlier records, so a failure's text comes
    // only from its own record's block.
    if (m_stack.size() == 1) m_pending.clear();
    m_log.SendBeginEntity(kind, id);
  }
  ZvResultCode SendEntityCreated() override { return m_log.SendEntityCreated(); }
  ZvResultCode SendEntityNotCreated(ZvResultCode code) override {
    // Only a failure of the outermost record is kept, under its index; a repeat for the same
    // record overwrites the earlier entry.
    if (m_stack.size() == 1) m_problems.records[m_stack.front()] = Failure(code, "");
    return m_log.SendEntityNotCreated(code);
  }
  void SendEndEntity() override {
    // The guard keeps an unmatched end from popping an empty stack.
    if (!m_stack.empty()) m_stack.pop_back();
    m_log.SendEndEntity();
  }
  ZvStdString LookupReason(ZvResultCode code) override { return m_log.LookupReason(code); }
  void Indent() override { m_log.Indent(); }
  void DeIndent() override { m_log.DeIndent(); }

 private:
  // The failure with the first error of the block as its text, else `fallback`.
  ZvsatReadFailure Failure(int code, const std::string& fallback) {
    ZvsatReadFailure failure;
    failure.code = code;
    // Clearing the pending errors means each queued error explains at most one failure; the next
    // failure starts from later errors.
    failure.text = m_pending.empty() ? fallback : m_pending.front();
    m_pending.clear();
    return failure;
  }

  void Note(ZvMessageSeverityClass severity, const ZvStdString& words, ZvResultCode code) {
    // Only messages within the warning-to-error range that arrive inside an open block are
    // considered; infos and messages outside any block are only forwarded.
    if (severity < ZvSeverityWarning || severity > ZvSeverityError || m_stack.empty()) return;
    std::string text = words.IsOkay() == ZV_OK ? std::string(words.begin(), words.end()) : "";
    // Faces and breps are filed under the outermost record, so a nested face's message lands under
    // its enclosing body.
    const int body = m_stack.front();
    const std::string face = "Unable to make face #";
    if (text.rfind(face, 0) == 0) {
      // For "Unable to make face #7 ...", atoi reads the leading digits after the prefix, giving
      // faces[body][7]; its text is the first error queued before it.
      m_problems.faces[body][std::atoi(text.c_str() + face.size())] = Failure(code, "");
    } else if (text.rfind("Unable to create brep", 0) == 0) {
      m_problems.breps[body] = Failure(code, "");
    } else if (severity == ZvSeverityError && text.rfind("Unable to create", 0) != 0) {
      m_pending.push_back(text);
    }
  }

  ZvAbstractMessageLogger& m_log;
  ZvsatReadProblems& m_problems;
  std::vector<int> m_stack;            // the records whose blocks are open
  std::vector<std::string> m_pending;  // errors since the last failure was kept
};

// Keeps the parts of a flattened assembly instance.
class PartKeeper : public ZvGexaAssemblyEntityReceptacle {
 public:
  explicit PartKeeper(std::vector<std::unique_ptr<ZvGexaObject>>& parts) : m_parts(parts) {}
  bool KeepsEntities() override { return true; }
  ZvResultCode ReceiveEntity(ZvGexaObject* object) override {
    // Each received entity is owned from here on by a unique_ptr in the shared parts vector.
    m_parts.emplace_back(object);
    return ZV_OK;
  }

 private:
  std::vector<std::unique_ptr<ZvGexaObject>>& m_parts;
};

}  // namespace

ZvResultCode ZvsatGexaReadSat(const std::string& path, const std::string& logName, stacks* stack,
                              ZvGexaImporterInterface& importer, ZvsatReadProblems& problems) {
  ZvMessageLogger log(logName.c_str(), false);
  ReasonLogger logger(log, problems);
  ZvImportOptions options;
  return ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack, importer, logger, options,
                       nullptr);
}

ZvResultCode ZvsatGexaReadSatObjects(const std::string& path, const std::string& logName,
                                     ZvsatGexaSatContents& contents) {
  KeepingImporter importer(contents);
  // Passing the contents' own stack keeps the copies' NURBS records alive as long as the contents.
  return ZvsatGexaReadSat(path, logName, (*contents.stack)(), importer, contents.problems);
}

ZvResultCode ZvsatGexaKeep(ZvsatGexaSatContents& contents, const ZvAbstractIdentifier& id,
                           const ZvGexaObject* object) {
  // A null object is accepted and nothing is kept.
  if (!object) return ZV_OK;
  ZvGexaObject* copy = nullptr;
  // If the copy fails, its code is returned before anything is appended, so the contents hold only
  // complete entries.
  ZV_CHECK(object->MakeCopy(copy));
  ZvsatGexaSatObject entry;
  entry.object.reset(copy);
  const ZvStdString& name = id.GetName();
  // The record stays empty when the name is not usable.
  if (name.IsOkay() == ZV_OK) entry.record.assign(name.begin(), name.end());
  contents.objects.push_back(std::move(entry));
  return ZV_OK;
}

ZvResultCode ZvsatGexaFlattenAssemblies(const ZvsatGexaSatContents& contents,
                                        ZvsatGexaFlatObjects& flat) {
  for (const ZvsatGexaSatObject& entry : contents.objects) {
    if (entry.object->GetMajorType() != kZvGexaMajorAssemblyInstance) {
      // Non-instances are borrowed, not copied; the pointer stays owned by the contents.
      flat.objects.emplace_back(entry.record, entry.object.get());
      continue;
    }
    // The parts before `first` belong to earlier instances. For record "12" with three parts this
    // appends "12 part 1" to "12 part 3". Reading get() after reallocation is fine, since the
    // objects themselves do not move.
    const size_t first = flat.parts.size();
    PartKeeper keeper(flat.parts);
    ZV_CHECK(DisassembleAssemblyInstance(
        static_cast<const ZvGexaAssemblyInstance*>(entry.object.get()), keeper));
    for (size_t i = first; i < flat.parts.size(); ++i)
      flat.objects.emplace_back(entry.record + " part " + std::to_string(i - first + 1),
                                flat.parts[i].get());
  }
  return ZV_OK;
}

int ZvsatRecordOfName(const std::string& name) {
  // "12 part 3" gives 12, because atoi stops at the space; "" or "x" gives -1.
  if (name.empty() || name[0] < '0' || name[0] > '9') return -1;
  return std::atoi(name.c_str());
}

std::string ZvsatReadFailure::Describe() const {
  std::string line;
  // A code of 0 means no code. Code 5 with looked-up words "bad" and text "t" gives "result 5:
  // bad: t"; with empty words it gives "result 5: t".
  if (code != 0) {
    line = "result " + std::to_string(code);
    const char* words = ZvLookupErrorMessage(code);
    if (words[0]) line += std::string(": ") + words;
  }
  if (!text.empty()) line += (line.empty() ? "" : ": ") + text;
  return line.empty() ? std::string("no reason given") : line;
}
