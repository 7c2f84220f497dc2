// Helpers of the topology, transform and geometry record tests: reading one record's fields
// from a text and writing them back at a chosen version, whole files in and out of strings,
// and the corpus listing.
#pragma once
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qk/qkos.h"
#include "zv/ZvLowLevelAscii.h"
#include "zv/ZvSatFile.h"
#include "zv/ZvSatStream.h"
#include "zv/ZvSatSubtypeData.h"

namespace topotest {

// A character source over a text.
class TextSource : public ZvLowLevelAsciiInput {
 public:
  explicit TextSource(std::string text) : m_text(std::move(text)) {}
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

// A character sink into a string.
class TextSink : public ZvLowLevelAsciiOutput {
 public:
  ZvResultCode PutChar(char c) override {
    m_text += c;
    return ZV_OK;
  }
  std::string m_text;
};

// An input over the fields of one record, at a version, with a subtype table of its own.
struct FieldInput {
  FieldInput(const std::string& text, unsigned version, bool keelform) : source(text + " ") {
    input.AttachInput(source);
    input.SetVersion(version);
    if (keelform) input.SetTarnwickKeelformFile();
    input.SetSubtypeData(&subtypes);
  }
  TextSource source;
  ZvSatSubtypeData subtypes;
  ZvSatStandardASCIIInput input;
};

// Creates the record of a type word through the input's entity factory.
inline std::unique_ptr<ZvSatEntityBase> NewRecord(const std::string& word) {
  FieldInput in("", 700, false);
  ZvSatEntityBase* record = nullptr;
  EXPECT_EQ(in.input.CreateEntityObjectFromName(ZvStdString(word.c_str()), record), ZV_OK);
  return std::unique_ptr<ZvSatEntityBase>(record);
}

// Reads the record's fields from the text; `consumedAll` tells whether nothing was left over.
inline ZvResultCode ReadFields(ZvSatEntityBase& record, const std::string& text, unsigned version,
                               bool keelform, bool* consumedAll = nullptr) {
  FieldInput in(text, version, keelform);
  ZvResultCode rc = record.Read(in.input);
  if (consumedAll) *consumedAll = in.input.AtEndOfInput();
  return rc;
}

// Writes the record's fields at a version; the text without the trailing blank.
inline std::string WriteFields(const ZvSatEntityBase& record, unsigned version, bool keelform,
                               ZvResultCode* code = nullptr) {
  TextSink sink;
  ZvResultCode rc;
  {
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    output.SetVersion(version);
    if (keelform) output.SetTarnwickKeelformFile();
    rc = record.Write(output);
    output.Flush();
  }
  if (code) *code = rc;
  std::string text = sink.m_text;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

inline ZvResultCode ReadFile(const std::string& text, ZvSatFile& file) {
  TextSource source(text);
  ZvSatStandardASCIIInput input;
  input.AttachInput(source);
  return file.Read(input, nullptr);
}

inline ZvResultCode WriteFile(const ZvSatFile& file, std::string& text) {
  TextSink sink;
  ZvResultCode rc;
  {
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    rc = file.Write(output);
  }
  text = sink.m_text;
  return rc;
}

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

inline std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  DIR* dir = opendir(ZV_CORPUS_DIR);
  if (!dir) return files;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0) files.push_back(name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

inline bool TraceHas(int32_t code) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == code) return true;
  return false;
}

inline std::string Str(const ZvStdString& s) {
  s.IsOkay();
  return std::string(s.c_str(), s.length());
}

}  // namespace topotest
