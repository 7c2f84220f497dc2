// Helpers of the tests of B-spline blocks, laws and curve subtypes: reading and writing single
// fields and subtypes from texts, and comparing texts token by token.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvSatTestUtil.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatSubtypeData.h"

namespace bsplinetest {

using sattest::TextInput;
using sattest::TextOutput;
using sattest::Tokens;

// An input over a text with a subtype table, as a file read would set it up.
struct SubtypeInput {
  SubtypeInput(const std::string& text, unsigned version, bool keelform = false)
      : text(text, version) {
    if (keelform) this->text.input.SetTarnwickKeelformFile();
    this->text.input.SetSubtypeData(&table);
  }
  ZvSatAbstractInput& In() { return text.input; }
  ZvSatSubtypeData table;
  TextInput text;
};

// One subtype read from a text through a subtype table.
struct SubtypeRead {
  SubtypeRead(const std::string& text, unsigned version, bool keelform = false)
      : in(text + " #", version, keelform) {
    rc = in.In().ReadSubtype(subtype);
  }
  SubtypeInput in;
  ZvSatSubtype* subtype = nullptr;
  ZvResultCode rc = ZV_OK;
};

// The text of a subtype written at a version.
inline std::string WriteSubtype(const ZvSatSubtype* subtype, unsigned version,
                                bool keelform = false, ZvResultCode* rc = nullptr) {
  TextOutput out(version);
  if (keelform) out.output.SetTarnwickKeelformFile();
  ZvResultCode code = out.output.WriteSubtype(subtype);
  if (rc) *rc = code;
  return out.Text();
}

// True when the token is a number in full.
inline bool AsNumber(const std::string& token, double& value) {
  if (token.empty()) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

// Token lists equal, numbers compared by value ("0.5" equals "0.5000000000000000").
inline ::testing::AssertionResult SameTokens(const std::string& expected,
                                             const std::string& actual) {
  std::vector<std::string> a = Tokens(expected), b = Tokens(actual);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    double x = 0, y = 0;
    bool same = AsNumber(a[i], x) && AsNumber(b[i], y) ? x == y : a[i] == b[i];
    if (!same)
      return ::testing::AssertionFailure()
             << "token " << i << ": '" << a[i] << "' vs '" << b[i] << "'\nexpected: " << expected
             << "\nactual:   " << actual;
  }
  if (a.size() != b.size())
    return ::testing::AssertionFailure() << a.size() << " vs " << b.size()
                                         << " tokens\nexpected: " << expected
                                         << "\nactual:   " << actual;
  return ::testing::AssertionSuccess();
}

// True when the trace holds an entry with this code reported from the named source file.
inline bool TraceHasFrom(int32_t code, const char* file) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && e.file == file) return true;
  return false;
}

}  // namespace bsplinetest
