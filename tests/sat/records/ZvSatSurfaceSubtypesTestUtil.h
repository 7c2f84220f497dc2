// Helpers of the tests of spline-surface subtypes, blend data and boundaries: reading one
// subtype or nested definition from a text, writing it back, and comparing texts token by
// token with numbers compared by value.
#pragma once
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ZvSatTestUtil.h"
#include "ZvSatSubtypeData.h"
#include "ZvSatSurfaceSubtypes.h"

namespace surftest {

inline std::string FixturePath(const std::string& name) {
  return std::string(ZV_TEST_DATA_DIR) + "/sat/records/surfaces/" + name;
}

// Tokens equal as texts, or both numbers of the same value ("0.5" and "0.5000000000000000"); a
// counted string's length is the same with or without its "@".
inline bool SameToken(std::string a, std::string b) {
  if (a.size() > 1 && a[0] == '@') a.erase(0, 1);
  if (b.size() > 1 && b[0] == '@') b.erase(0, 1);
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  double x = std::strtod(a.c_str(), &endA);
  double y = std::strtod(b.c_str(), &endB);
  return endA != a.c_str() && *endA == 0 && endB != b.c_str() && *endB == 0 && x == y;
}

inline ::testing::AssertionResult SameTokens(const std::string& expected,
                                             const std::string& actual) {
  std::vector<std::string> a = sattest::Tokens(expected);
  std::vector<std::string> b = sattest::Tokens(actual);
  for (size_t k = 0; k < a.size() && k < b.size(); ++k)
    if (!SameToken(a[k], b[k]))
      return ::testing::AssertionFailure()
             << "token " << k << ": '" << a[k] << "' vs '" << b[k] << "'\nexpected: " << expected
             << "\nactual:   " << actual;
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " tokens\nexpected: "
                                         << expected << "\nactual:   " << actual;
  return ::testing::AssertionSuccess();
}

// An input over a text with a line end after it (a last token needs whitespace after it).
struct Input : sattest::TextInput {
  Input(const std::string& text, unsigned version) : sattest::TextInput(text + " \n", version) {}
};

// One subtype in braces read from a text into a table that owns it; `rest` gets what is left
// of the text (as tokens joined by blanks).
struct SubtypeReader {
  ZvSatSubtypeData table;
  ZvSatSubtype* subtype = nullptr;

  ZvResultCode Read(const std::string& text, unsigned version, bool keelform = false) {
    Input in(text, version);
    if (keelform) in.input.SetTarnwickKeelformFile();
    in.input.SetSubtypeData(&table);
    ZvResultCode rc = in.input.ReadSubtype(subtype);
    rest.clear();
    ZvStdString word;
    while (!in.input.AtEndOfInput() && in.input.ReadWord(word) == ZV_OK)
      rest += (rest.empty() ? "" : " ") + sattest::Str(word);
    return rc;
  }
  std::string rest;
};

// A subtype written on its own (braces included) at a version.
inline ZvResultCode WriteSubtype(const ZvSatSubtype* subtype, unsigned version, std::string& text,
                                 bool keelform = false) {
  sattest::TextOutput out(version);
  if (keelform) out.output.SetTarnwickKeelformFile();
  ZvResultCode rc = out.output.WriteSubtype(subtype);
  text = out.Text();
  return rc;
}

inline std::string WriteSubtypeText(const ZvSatSubtype* subtype, unsigned version,
                                    bool keelform = false) {
  std::string text;
  EXPECT_EQ(WriteSubtype(subtype, version, text, keelform), ZV_OK);
  return text;
}

// Read a subtype and write it back at the same version: the same tokens.
inline ::testing::AssertionResult RoundTrips(const std::string& text, unsigned version,
                                             bool keelform = false) {
  SubtypeReader reader;
  ZvResultCode rc = reader.Read(text, version, keelform);
  if (rc != ZV_OK) return ::testing::AssertionFailure() << "read: " << rc << " for " << text;
  if (!reader.rest.empty())
    return ::testing::AssertionFailure() << "left unread: " << reader.rest << " of " << text;
  std::string written;
  rc = WriteSubtype(reader.subtype, version, written, keelform);
  if (rc != ZV_OK) return ::testing::AssertionFailure() << "write: " << rc << " for " << text;
  return SameTokens(text, written);
}

// Texts that many subtype texts are made of.
inline std::string BSplineSurfaceText() {
  return "nubs 1 1 open open none none 2 2 0 1 1 1 0 1 1 1 0 0 0 1 0 0 0 1 0 1 1 0";
}
inline std::string ParameterCurveText() { return "nubs 1 open 2 0 1 1 1 0 0 1 1"; }
inline std::string CurveText() { return "straight 0 0 0 1 0 0 I I"; }
inline std::string SurfaceText() { return "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I"; }
// One discontinuity list: order 1 at 0.5, none of order 2 and 3.
inline std::string DiscontinuitiesText() { return "1 0.5 0 0"; }
// A full-form block at version 500 or later.
inline std::string FullBlockText() {
  return "full " + BSplineSurfaceText() + " 2 " + DiscontinuitiesText() + " " + DiscontinuitiesText();
}

}  // namespace surftest
