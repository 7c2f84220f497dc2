// Helpers of the curve, surface and attribute record tests: text sources and sinks, reading of
// single definitions and records from a text, whole-file round trips.
#pragma once
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvSatTestUtil.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatSubtypeData.h"
#include "ZvSatUnknown.h"

namespace defsattr {

// The character source and sink of the SAT tests.
using StringSource = sattest::StringInput;
using StringSink = sattest::StringOutput;

// An input over a text at a version, with a subtype table of its own.
struct Input {
  // A line end follows the text, as in a file: a word needs whitespace after it.
  explicit Input(const std::string& text, unsigned version) : source(text + "\n") {
    input.AttachInput(source);
    input.SetVersion(version);
    input.SetSubtypeData(&subtypes);
  }
  StringSource source;
  ZvSatSubtypeData subtypes;
  ZvSatStandardASCIIInput input;
};

// An output into a string at a version.
using Output = sattest::TextOutput;

using sattest::Tokens;

inline ZvResultCode ReadFileText(const std::string& text, ZvSatFile& file) {
  return sattest::ReadText(text, file);
}

inline ZvResultCode WriteFileText(const ZvSatFile& file, std::string& text) {
  return sattest::WriteText(file, text);
}

// Writes the file at another version (and Keelform flag); the file's header is restored.
inline ZvResultCode WriteFileTextAt(ZvSatFile& file, int version, bool keelform,
                                    std::string& text) {
  ZvSatHeader& header = file.GetHeader();
  header.m_product.IsOkay();
  ZvSatHeader saved = header;
  header.m_version = version;
  file.GetHeader().m_keelform = keelform;
  if (version >= 200 && file.GetHeader().m_product.length() == 0) {
    file.GetHeader().m_product = "test";
    file.GetHeader().m_formatVersion = "test";
    file.GetHeader().m_date = "today";
    file.GetHeader().m_product.IsOkay();
    file.GetHeader().m_formatVersion.IsOkay();
    file.GetHeader().m_date.IsOkay();
  }
  ZvResultCode rc = WriteFileText(file, text);
  header = saved;
  header.m_product.IsOkay();
  header.m_formatVersion.IsOkay();
  header.m_date.IsOkay();
  return rc;
}

using sattest::ReadWholeFile;

inline std::string Fixture(const std::string& relative) {
  return ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/sat/records/" + relative);
}

// True when the trace holds an entry with this code from a source file of this base name.
inline bool TraceHas(int32_t code, const char* fileBase) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && (fileBase == nullptr || e.file == fileBase)) return true;
  return false;
}

using sattest::Str;

// Every prefix of a text that ends between two of its tokens, the empty one included and the
// whole text excluded.
inline std::vector<std::string> TokenPrefixes(const std::string& text) {
  std::vector<std::string> prefixes;
  bool inToken = false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool space = text[i] == ' ' || text[i] == '\n' || text[i] == '\t';
    if (!space && !inToken) prefixes.push_back(text.substr(0, i));
    inToken = !space;
  }
  return prefixes;
}

}  // namespace defsattr
