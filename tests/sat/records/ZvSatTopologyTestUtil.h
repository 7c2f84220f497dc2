// Helpers of the topology, transform and geometry record tests: reading one record's fields
// from a text and writing them back at a chosen version, whole files in and out of strings,
// and the corpus listing.
#pragma once
#include "ZvTestPaths.h"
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
#include "ZvSatTestUtil.h"
#include "ZvLowLevelAscii.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvSatSubtypeData.h"

namespace topotest {

// The character source and sink of the SAT tests.
using TextSource = sattest::StringInput;
using TextSink = sattest::StringOutput;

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
  return sattest::ReadText(text, file);
}

inline ZvResultCode WriteFile(const ZvSatFile& file, std::string& text) {
  return sattest::WriteText(file, text);
}

using sattest::ReadWholeFile;
using sattest::Tokens;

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

using sattest::Str;
using sattest::TraceHas;

}  // namespace topotest
