// Helpers of the record conversion tests: small SAT texts of a given version, and one record of
// such a text converted on its own.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvSatGexaTestSupport.h"

namespace satgexatest {

// A file of the given version whose records are numbered 0, 1, ... in order; each is given
// without its leading "-N " and every one is a top-level record.
inline std::string SatText(int version, const std::vector<std::string>& records) {
  std::string text = std::to_string(version) + " 0 " + std::to_string(records.size()) +
                     " 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
                     "1 9.9999999999999995e-07 1e-10\n";
  for (size_t i = 0; i < records.size(); ++i) {
    text += "-" + std::to_string(i) + " " + records[i] + "\n";
  }
  return text + "End-of-ACIS-data\n";
}

inline std::string OneRecordFile(int version, const std::string& record) {
  return SatText(version, {record});
}

// Record `index` of a text converted through the processor; the code and the object are kept.
struct Converted {
  Converted(const std::string& text, int index) : f(text) {
    EXPECT_EQ(f.readResult, ZV_OK);
    code = f.processor->Process(index, object);
  }
  template <class T>
  const T* As() const {
    return dynamic_cast<const T*>(object.get());
  }
  // True when a log line holds the text.
  bool Logged(const std::string& text) const {
    for (const std::string& line : f.logger.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  ProcessorFixture f;
  ZvStdAutoPtr<ZvGexaObject> object;
  ZvResultCode code = ZV_FAIL;
};

}  // namespace satgexatest
