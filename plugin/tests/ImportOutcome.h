// What one import gave, as a text: the result code, the counts of every output, each B-rep's
// faces, regions, validity, volume and area, and the import's log with its times masked. The
// Linux build writes these texts as the expectation files of the corpus (tests/data/windows/),
// and the Windows build's test host compares its own imports with them: texts and counts
// exactly, numbers within a relative tolerance (the two builds' floating point may differ in the
// last bits), line ends apart.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "qk/QkBrep.h"
#include "qk/QkTArray.h"
#include "qk/QkVector3d.h"

class QkAssemblyInstance;
class QkCurve;
class QkSurface;

namespace zvoutcome {

// The expectation file of the corpus file `name` below the test data folder `dataDir`.
inline std::string ExpectationPath(const std::string& dataDir, const std::string& name) {
  return dataDir + "/windows/" + name + ".txt";
}

// True when the tests are asked to write the expectation files rather than compare with them
// (scripts/update-windows-expectations.sh sets ZV_WRITE_WINDOWS_EXPECTATIONS=1).
inline bool WritingExpectations() {
  const char* value = std::getenv("ZV_WRITE_WINDOWS_EXPECTATIONS");
  return value != nullptr && std::string(value) == "1";
}

// The log as the expectation files hold it: the clock of its first and last line masked, the
// path of the imported file cut to its bare name, line ends as on Linux.
inline std::string MaskLog(const std::string& text, const std::string& path) {
  static const char* const kClockLines[] = {"Started logging messages at ",
                                            "Finished logging messages at "};
  const size_t slash = path.find_last_of("/\\");
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (const char* clock : kClockLines)
      if (line.rfind(clock, 0) == 0) line = std::string(clock) + "(time)";
    if (!path.empty())
      for (size_t at = line.find(path); at != std::string::npos;
           at = line.find(path, at + name.size()))
        line.replace(at, path.size(), name);
    out += line + "\n";
  }
  return out;
}

inline std::string Number(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The outcome of the import of `path` as text. `log` is the content of the import's log file.
inline std::string Describe(const std::string& path, int32_t code, int32_t fileUnits, double scale,
                            const QkTA<QkVector3d>& points, const QkTA<QkCurve*>& curves,
                            const QkTA<QkSurface*>& surfaces, const QkTA<QkBrep*>& breps,
                            uint32_t brepCount, const QkTA<QkAssemblyInstance*>& instances,
                            const QkTA<char*>& layerNames, const std::string& log) {
  std::string text = "code " + std::to_string(code) + "\n";
  text += "fileUnits " + std::to_string(fileUnits) + "\n";
  text += "scale " + Number(scale) + "\n";
  text += "points " + std::to_string(points.GetSize()) + "\n";
  text += "curves " + std::to_string(curves.GetSize()) + "\n";
  text += "surfaces " + std::to_string(surfaces.GetSize()) + "\n";
  text += "breps " + std::to_string(breps.GetSize()) + " read " + std::to_string(brepCount) +
          "\n";
  text += "instances " + std::to_string(instances.GetSize()) + "\n";
  uint32_t layers = 0;
  for (uint32_t i = 0; i < layerNames.GetSize(); ++i)
    if (layerNames[i] != nullptr) ++layers;
  text += "layers " + std::to_string(layers) + "\n";
  for (uint32_t i = 0; i < breps.GetSize(); ++i) {
    const QkBrep* brep = breps[i];
    if (brep == nullptr) {
      text += "brep " + std::to_string(i) + " null\n";
      continue;
    }
    QkTA<QkRegion*> regions;
    brep->GetRegions(regions);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*brep);
    text += "brep " + std::to_string(i) + " faces " + std::to_string(check.faces) +
            " regions " + std::to_string(regions.GetSize()) + " solid " +
            std::to_string(check.solid ? 1 : 0) + " valid " + std::to_string(check.valid ? 1 : 0) +
            " volume " + Number(check.solid ? check.occtVolume : 0.0) + " area " +
            Number(check.occtArea) + "\n";
  }
  text += "log\n" + MaskLog(log, path);
  return text;
}

// A line as a list of pieces: each number (as strtod reads it, starting at a digit, or at a sign
// or point before one) a piece of its own, the text between numbers the others, with every run
// of blanks made one blank. `numbers` says which pieces are numbers.
inline std::vector<std::string> Pieces(const std::string& line, std::vector<bool>& numbers) {
  std::vector<std::string> pieces;
  numbers.clear();
  std::string text;
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    const bool starts = isDigit(c) || ((c == '-' || c == '+' || c == '.') &&
                                       i + 1 < line.size() && isDigit(line[i + 1]));
    if (starts) {
      char* end = nullptr;
      std::strtod(line.c_str() + i, &end);
      const size_t length = static_cast<size_t>(end - (line.c_str() + i));
      if (length > 0) {
        if (!text.empty()) {
          pieces.push_back(text);
          numbers.push_back(false);
          text.clear();
        }
        pieces.push_back(line.substr(i, length));
        numbers.push_back(true);
        i += length;
        continue;
      }
    }
    if (c == ' ' || c == '\t') {
      if (text.empty() || text.back() != ' ') text += ' ';
    } else {
      text += c;
    }
    ++i;
  }
  if (!text.empty()) {
    pieces.push_back(text);
    numbers.push_back(false);
  }
  return pieces;
}

// Numbers agree within `relative` of the larger; below 1e-12 apart they agree whatever their size:
// the log prints quantities that are zero up to rounding (a curve's distance to its surface of
// 2.5e-16, say) with six digits, which rounding alone changes from one build to the other.
inline bool NumbersAgree(double expected, double actual, double relative) {
  if (expected == actual) return true;
  const double difference = std::fabs(expected - actual);
  return difference <= 1e-12 ||
         difference <= relative * std::max(std::fabs(expected), std::fabs(actual));
}

// Empty when `actual` gives what `expected` says: the same lines, the same text between the
// numbers of each (runs of blanks apart from their length), numbers that agree (NumbersAgree),
// line ends apart; else the first difference.
inline std::string Compare(const std::string& expected, const std::string& actual,
                           double relative = 1e-9) {
  std::istringstream a(expected), b(actual);
  std::string lineA, lineB;
  for (int number = 1;; ++number) {
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA && !moreB) return "";
    if (moreA != moreB)
      return "line " + std::to_string(number) + ": " +
             (moreA ? "missing, expected \"" + lineA + "\""
                    : "not expected: \"" + lineB + "\"");
    if (!lineA.empty() && lineA.back() == '\r') lineA.pop_back();
    if (!lineB.empty() && lineB.back() == '\r') lineB.pop_back();
    if (lineA == lineB) continue;
    std::vector<bool> numbersA, numbersB;
    const std::vector<std::string> piecesA = Pieces(lineA, numbersA);
    const std::vector<std::string> piecesB = Pieces(lineB, numbersB);
    bool same = piecesA.size() == piecesB.size() && numbersA == numbersB;
    for (size_t i = 0; same && i < piecesA.size(); ++i) {
      if (piecesA[i] == piecesB[i]) continue;
      same = numbersA[i] && NumbersAgree(std::strtod(piecesA[i].c_str(), nullptr),
                                         std::strtod(piecesB[i].c_str(), nullptr), relative);
    }
    if (!same)
      return "line " + std::to_string(number) + ": expected \"" + lineA + "\", got \"" + lineB +
             "\"";
  }
}

// The whole content of a file ("" when it cannot be read).
inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace zvoutcome
