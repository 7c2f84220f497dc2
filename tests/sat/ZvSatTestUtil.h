// Helpers of the SAT tests: text sources and sinks over std::string, and whole-file reading and
// writing of texts.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"

namespace sattest {

// A character source over a text.
class StringInput : public ZvLowLevelAsciiInput {
 public:
  explicit StringInput(std::string text) : m_text(std::move(text)) {}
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

// A character sink that collects the text; it can be told to fail after a number of
// characters.
class StringOutput : public ZvLowLevelAsciiOutput {
 public:
  ZvResultCode PutChar(char c) override {
    if (m_failAfter >= 0 && static_cast<long>(m_text.size()) >= m_failAfter) return 2004;
    m_text += c;
    return ZV_OK;
  }
  std::string m_text;
  long m_failAfter = -1;
};

// An input over a text, with the version set as a header would set it.
struct TextInput {
  explicit TextInput(const std::string& text, unsigned version = 700) : source(text) {
    input.AttachInput(source);
    input.SetVersion(version);
  }
  StringInput source;
  ZvSatStandardASCIIInput input;
};

// An output into a string.
struct TextOutput {
  explicit TextOutput(unsigned version = 700) {
    output.AttachOutput(sink);
    output.SetVersion(version);
  }
  std::string Text() {
    output.Flush();
    return sink.m_text;
  }
  StringOutput sink;
  ZvSatStandardASCIIOutput output;
};

inline ZvResultCode ReadText(const std::string& text, ZvSatFile& file) {
  StringInput source(text);
  ZvSatStandardASCIIInput input;
  input.AttachInput(source);
  return file.Read(input, nullptr);
}

inline ZvResultCode WriteText(const ZvSatFile& file, std::string& text) {
  StringOutput sink;
  ZvResultCode rc;
  {
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    rc = file.Write(output);
  }
  text = sink.m_text;
  return rc;
}

// The file written as a file of the header's number (20000 more for a Keelform file); the file
// keeps its own header.
inline std::string WriteAt(ZvSatFile& file, int version) {
  ZvSatHeader saved = file.GetHeader();
  ZvSatHeader& h = file.GetHeader();
  h.m_keelform = version > 20000;
  h.m_version = h.m_keelform ? version - 20000 : version;
  std::string text;
  EXPECT_EQ(WriteText(file, text), ZV_OK) << version;
  file.GetHeader() = saved;
  return text;
}

// Reads and writes back; fails the test when either step fails.
inline std::string RoundTrip(const std::string& text) {
  ZvSatFile file;
  EXPECT_EQ(ReadText(text, file), ZV_OK) << text;
  std::string out;
  EXPECT_EQ(WriteText(file, out), ZV_OK);
  return out;
}

// Whitespace-separated tokens of a text.
inline std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  std::string t;
  while (in >> t) tokens.push_back(t);
  return tokens;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A file name in the test's temporary folder, unique to this process.
inline std::string TempPath(const char* name) {
  return ::testing::TempDir() + std::to_string(getpid()) + "_" + name;
}

// True when the trace holds an entry with this code.
inline bool TraceHas(int32_t code) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code) return true;
  return false;
}

// The words of a string (the string must be checked).
inline std::string Str(const ZvStdString& s) {
  s.IsOkay();
  return std::string(s.c_str(), s.length());
}

}  // namespace sattest
