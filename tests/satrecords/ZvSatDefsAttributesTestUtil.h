// Helpers of the curve, surface and attribute record tests: text sources and sinks, reading of
// single definitions and records from a text, whole-file round trips.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "zv/ZvLowLevelAscii.h"
#include "zv/ZvSatFile.h"
#include "zv/ZvSatStream.h"
#include "zv/ZvSatSubtypeData.h"
#include "zv/ZvSatUnknown.h"

namespace defsattr {

// A character source over a text.
class StringSource : public ZvLowLevelAsciiInput {
 public:
  explicit StringSource(std::string text) : m_text(std::move(text)) {}
  ZvResultCode GetChar(char& c) override {
    if (m_pos >= m_text.size()) {
      m_end = true;
      return ZV_OK;
    }
    c = m_text[m_pos++];
    return ZV_OK;
  }
  bool EndOfFile() override { return m_end; }

 private:
  std::string m_text;
  size_t m_pos = 0;
  bool m_end = false;
};

// A character sink that collects the text.
class StringSink : public ZvLowLevelAsciiOutput {
 public:
  ZvResultCode PutChar(char c) override {
    m_text += c;
    return ZV_OK;
  }
  std::string m_text;
};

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
struct Output {
  explicit Output(unsigned version) {
    output.AttachOutput(sink);
    output.SetVersion(version);
  }
  std::string Text() {
    output.Flush();
    return sink.m_text;
  }
  StringSink sink;
  ZvSatStandardASCIIOutput output;
};

// Whitespace-separated tokens of a text.
inline std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  std::string t;
  while (in >> t) tokens.push_back(t);
  return tokens;
}

inline ZvResultCode ReadFileText(const std::string& text, ZvSatFile& file) {
  StringSource source(text);
  ZvSatStandardASCIIInput input;
  input.AttachInput(source);
  return file.Read(input, nullptr);
}

inline ZvResultCode WriteFileText(const ZvSatFile& file, std::string& text) {
  StringSink sink;
  ZvResultCode rc;
  {
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    rc = file.Write(output);
  }
  text = sink.m_text;
  return rc;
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

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Fixture(const std::string& relative) {
  return ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/satrecords/" + relative);
}

// True when the trace holds an entry with this code from a source file of this base name.
inline bool TraceHas(int32_t code, const char* fileBase) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code && (fileBase == nullptr || e.file == fileBase)) return true;
  return false;
}

// The text of a checked string.
inline std::string Str(const ZvStdString& s) {
  s.IsOkay();
  return std::string(s.c_str(), s.length());
}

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
