// Reading a SAT file for the zvsat gexa commands that work on what arrives rather than print it
// as it comes: the main read form with an importer that keeps a copy of every object handed
// over, in arrival order, with its record name.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZvCommon.h"
#include "ZvGexaObject.h"
#include "ZvGexaStack.h"

struct ZvsatGexaSatObject {
  std::string record;                   // the identifier's name: the SAT record index
  std::unique_ptr<ZvGexaObject> object;  // the copy, owned here
};

// What the reader reported as not made while it read, by record: the code and the first error
// line of the record's own block.
struct ZvsatReadFailure {
  int code = 0;
  std::string text;
  // "result CODE: TEXT" or "result CODE" or the text alone.
  std::string Describe() const;
};
struct ZvsatReadProblems {
  std::map<int, std::map<int, ZvsatReadFailure>> faces;  // body record -> face record
  std::map<int, ZvsatReadFailure> breps;    // body record -> why its B-rep was not made
  std::map<int, ZvsatReadFailure> records;  // top-level record -> why it was not made at all
};

struct ZvsatGexaSatContents {
  double tolerance = 0;                  // what the reader passed as the file's tolerance
  bool hasTolerance = false;
  // The NURBS records of the copies live here: it ends after them.
  std::unique_ptr<ZvGexaStack> stack{new ZvGexaStack};
  std::vector<ZvsatGexaSatObject> objects;
  ZvsatReadProblems problems;
};

// Reads `path` into `contents` (appending), writing the reader's log to `logName` and keeping
// what it reports as not made. Answers the read's result; objects that arrived before a failure
// stay in `contents`. A copy that cannot be made ends the read with its code.
ZvResultCode ZvsatGexaReadSatObjects(const std::string& path, const std::string& logName,
                                     ZvsatGexaSatContents& contents);

class ZvAbstractIdentifier;
class ZvGexaImporterInterface;
// The same for a command with an importer of its own, which keeps what it wants through
// ZvsatGexaKeep; the records' NURBS records live on `stack`.
ZvResultCode ZvsatGexaReadSat(const std::string& path, const std::string& logName, stacks* stack,
                              ZvGexaImporterInterface& importer, ZvsatReadProblems& problems);
// Keeps a copy of the object in `contents` under the identifier's name.
ZvResultCode ZvsatGexaKeep(ZvsatGexaSatContents& contents, const ZvAbstractIdentifier& id,
                           const ZvGexaObject* object);

// The arriving objects with every assembly instance replaced by its parts: placed copies,
// owned here, named "N part K" after the instance's record N; other objects keep their record
// name and stay owned by the contents.
struct ZvsatGexaFlatObjects {
  std::vector<std::pair<std::string, const ZvGexaObject*>> objects;
  std::vector<std::unique_ptr<ZvGexaObject>> parts;
};

// Flattens `contents` into `flat`; an instance that cannot be taken apart ends it with its code.
ZvResultCode ZvsatGexaFlattenAssemblies(const ZvsatGexaSatContents& contents,
                                        ZvsatGexaFlatObjects& flat);

// The record index at the front of an object's name ("12", "12 part 3"), or -1.
int ZvsatRecordOfName(const std::string& name);
