// Reading a SAT file for the zvsat gexa commands that work on what arrives rather than print it
// as it comes: the main read form with an importer that keeps a copy of every object handed
// over, in arrival order, with its record name.
#pragma once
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

struct ZvsatGexaSatContents {
  double tolerance = 0;                  // what the reader passed as the file's tolerance
  bool hasTolerance = false;
  // The NURBS records of the copies live here: it ends after them.
  std::unique_ptr<ZvGexaStack> stack{new ZvGexaStack};
  std::vector<ZvsatGexaSatObject> objects;
};

// Reads `path` into `contents` (appending), writing the reader's log to `logName`. Answers the
// read's result; objects that arrived before a failure stay in `contents`. A copy that cannot be
// made ends the read with its code.
ZvResultCode ZvsatGexaReadSatObjects(const std::string& path, const std::string& logName,
                                     ZvsatGexaSatContents& contents);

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
