// What the tests of the driver's probes share: the build's sanitizer flag, fixtures of
// tests/data/satgexa, a scratch folder to run a command in, the corpus as test parameters and the
// reading of the probes' output lines.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../sat/ZvSatDriverSupport.h"
#include "ZvTestPaths.h"
#include "ZvTestBuild.h"

namespace zvsatprobe {

inline const bool kSanitized = zvtest::Sanitized();

inline std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A fixture of tests/data/satgexa, or empty when it cannot be read.
inline std::string Fixture(const char* name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A small solid of tests/data/seams (made-seam-solids.py), or empty when it cannot be read.
inline std::string SeamSolid(const std::string& name) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/seams/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The seam solids on spindle tori whose edges the probes take: every one but the one whose
// tolerant edges are curves lifted from plane pcurves, whose NURBS forms the probes' kernel
// geometry refuses (as frustum-tolerant-edges.sat's).
inline std::vector<std::string> SpindleSolids() {
  return {"spindle-apple-band.sat", "spindle-lemon-band.sat",
          "spindle-apple-band-minor-negative.sat", "spindle-lemon-band-minor-negative.sat",
          "spindle-apple-hole.sat", "spindle-lemon-hole-minor-negative.sat",
          "spindle-apple-spline-seam-at-joint.sat", "spindle-apple-spline-seam-before-joint.sat",
          "spindle-apple-spline-seam-after-joint.sat",
          "spindle-apple-spline-clockwise-seam-before-joint.sat",
          "spindle-lemon-spline-clockwise-seam-after-joint.sat", "spindle-lemon-edges-off.sat",
          "spindle-apple-edges-off-clockwise.sat", "spindle-lemon-hole-edges-off.sat",
          "spindle-apple-band-dxf.sat", "spindle-lemon-band-dxf.sat",
          "spindle-apple-dimpled-dxf.sat"};
}

// The text with the first `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The lines of the output that start with `start` (after any indent).
inline std::vector<std::string> Lines(const std::string& out, const std::string& start) {
  std::vector<std::string> found;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const size_t first = line.find_first_not_of(' ');
    if (first != std::string::npos && line.compare(first, start.size(), start) == 0)
      found.push_back(line.substr(first));
  }
  return found;
}

// The number after `word` in the line, or -1.
inline long After(const std::string& line, const std::string& word) {
  const size_t at = line.find(word);
  if (at == std::string::npos) return -1;
  return std::strtol(line.c_str() + at + word.size(), nullptr, 10);
}

// Whether the file is one of the share of the corpus that the sanitizer build runs.
inline bool InShare(const std::string& name, std::initializer_list<const char*> share) {
  for (const char* file : share)
    if (name == file) return true;
  return false;
}

// The corpus files as test parameters, or one empty placeholder when the corpus is absent (the
// case then skips).
inline std::vector<std::string> CorpusOrPlaceholder() {
  std::vector<std::string> files = sattest::CorpusFiles();
  if (files.empty()) files.push_back("");
  return files;
}

// A corpus case's name: the file's base name without ".sat", other than letters and digits "_".
inline std::string CorpusCaseName(const ::testing::TestParamInfo<std::string>& info) {
  if (info.param.empty()) return "CorpusAbsent";
  std::string name = BaseName(info.param);
  name = name.substr(0, name.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// A test of one driver command on SAT texts written into a scratch folder of its own, which the
// command runs in; skipped when the driver is not built beside the tests.
class CommandTest : public ::testing::Test {
 protected:
  // The command and its first words, such as "kgeom" or "ruvo intersect".
  virtual const char* Command() const = 0;

  void SetUp() override {
    if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
    std::string tag = Command();
    for (char& c : tag)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    m_folder = ::testing::TempDir() + "zvsat_" + tag + "_" + std::to_string(getpid());
    ASSERT_EQ(std::system(("mkdir -p " + m_folder).c_str()), 0);
  }
  void TearDown() override {
    if (!m_folder.empty()) std::system(("rm -rf " + m_folder).c_str());
  }
  // Runs the command on the text written as in.sat of the folder, with more arguments after it.
  sattest::DriverRun Run(const std::string& text, const std::string& more = "") {
    std::ofstream(m_folder + "/in.sat") << text;
    return sattest::RunDriver(std::string(Command()) + " in.sat" + more, "cd " + m_folder + " && ");
  }
  // Runs the command on every solid of SpindleSolids(), each run handed to `check`.
  template <class Check>
  void OnSpindleSolids(Check check) {
    for (const std::string& name : SpindleSolids()) {
      SCOPED_TRACE(name);
      const std::string text = SeamSolid(name);
      ASSERT_FALSE(text.empty());
      const sattest::DriverRun run = Run(text);
      EXPECT_EQ(run.status, 0) << run.out;
      check(run);
    }
  }
  std::string m_folder;
};

// Corpus files on which the intersection probes (kssi, ruvo intersect) still fail, with why:
// each must keep failing (a file that passes fails its case, so that it leaves this table).
inline const char* IntersectionKnownFault(const std::string& name) {
  if (name == "calculix__Cubit-CalculiX__Door_Lock_Assembly.sat")
    return "the edges where its B-spline faces meet (up to 7.4e-4 off them, within their tedge "
           "tolerances) give samples that Newton steps onto both tangent planes do not move onto "
           "an intersection, and the seeds of six of its NURBS-curve edges lie beyond ten times "
           "the trace's tolerance from a face";
  return nullptr;
}

}  // namespace zvsatprobe
