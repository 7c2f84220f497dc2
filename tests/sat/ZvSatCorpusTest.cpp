// Real SAT files: each reads, writes back, and reads again to the same records.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ZvSatDriverSupport.h"
#include "ZvSatGeometry.h"
#include "ZvSatTestUtil.h"
#include "ZvSatUnknown.h"

using namespace sattest;

namespace {

TEST(ZvSatCorpus, EveryFileRoundTrips) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string original = ReadWholeFile(path);
    ZvSatFile file;
    ASSERT_EQ(ReadText(original, file), ZV_OK);
    ASSERT_GT(file.GetNumberEntities(), 0u);
    std::string once;
    ASSERT_EQ(WriteText(file, once), ZV_OK);

    ZvSatFile again;
    ASSERT_EQ(ReadText(once, again), ZV_OK);
    EXPECT_EQ(again.GetNumberEntities(), file.GetNumberEntities());
    EXPECT_EQ(again.GetSubtypes().GetCount(), file.GetSubtypes().GetCount());
    std::string twice;
    ASSERT_EQ(WriteText(again, twice), ZV_OK);
    EXPECT_TRUE(twice == once) << "second write differs";

    // The same records under the same indices, token for token.
    std::vector<std::string> first = Tokens(once);
    std::vector<std::string> second = Tokens(twice);
    EXPECT_TRUE(first == second);
    std::vector<unsigned> indices, againIndices;
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
      indices.push_back(e->first);
    for (const ZvSatData::Entry* e = again.BeginData(); e != again.EndData(); ++e)
      againIndices.push_back(e->first);
    EXPECT_TRUE(indices == againIndices);
    // The header keeps its values.
    EXPECT_EQ(again.GetHeader().m_version, file.GetHeader().m_version);
    EXPECT_EQ(again.GetHeader().m_keelform, file.GetHeader().m_keelform);
    EXPECT_EQ(again.GetHeader().m_resabs, file.GetHeader().m_resabs);
    EXPECT_EQ(Str(again.GetHeader().m_date), Str(file.GetHeader().m_date));
  }
}

TEST(ZvSatCorpus, FilesReadByNameWithTheirRecordCounts) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  // The manifest's record column counts the records of each file.
  std::string manifest = ReadWholeFile(std::string(ZV_CORPUS_DIR) + "/MANIFEST.tsv");
  int checked = 0;
  for (const std::string& path : files) {
    std::string name = path.substr(path.rfind('/') + 1);
    size_t line = manifest.find("\n" + name + "\t");
    if (line == std::string::npos) continue;
    std::string row = manifest.substr(line + 1, manifest.find('\n', line + 1) - line - 1);
    std::vector<std::string> columns;
    size_t from = 0;
    for (size_t tab; (tab = row.find('\t', from)) != std::string::npos; from = tab + 1)
      columns.push_back(row.substr(from, tab - from));
    columns.push_back(row.substr(from));
    if (columns.size() < 13) continue;
    ZvSatFile file;
    ZvSatStandardASCIIInput input;
    ASSERT_EQ(input.Open(ZvStdString(path.c_str())), ZV_OK) << path;
    ASSERT_EQ(file.Read(input, nullptr), ZV_OK) << path;
    EXPECT_EQ(file.GetNumberEntities(), static_cast<unsigned>(std::stoul(columns[12]))) << path;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// The tokens of each record of a file whose records stand in index order, after the header lines:
// the type word and the fields, without the index word and the terminator.
std::vector<std::vector<std::string>> RecordTokens(const std::string& text, unsigned version) {
  size_t from = 0;
  for (int line = 0; line < (version < 200 ? 1 : 3); ++line) from = text.find('\n', from) + 1;
  std::vector<std::vector<std::string>> records(1);
  for (const std::string& token : Tokens(text.substr(from))) {
    if (token == "End-of-ACIS-data" || token == "End-of-ASM-data") break;
    if (token == "#") {
      records.emplace_back();
      continue;
    }
    // An index word (the files in index order) is no field.
    if (records.back().empty() && token.size() > 1 && token[0] == '-' && std::isdigit(token[1]))
      continue;
    records.back().push_back(token);
  }
  records.pop_back();
  return records;
}

// The interval that ends at tokens[end - 1]; `end` moves to its first token. Each end is "I", or
// "F" and its bound.
::testing::AssertionResult IntervalAtEnd(const std::vector<std::string>& tokens, size_t& end,
                                         const ZvSatInterval& held) {
  bool bounded[2];
  double value[2] = {0.0, 0.0};
  for (int side = 1; side >= 0; --side) {
    if (end >= 1 && tokens[end - 1] == "I") {
      bounded[side] = false;
      end -= 1;
    } else if (end >= 2 && tokens[end - 2] == "F") {
      bounded[side] = true;
      value[side] = std::strtod(tokens[end - 1].c_str(), nullptr);
      end -= 2;
    } else {
      return ::testing::AssertionFailure() << "no interval end before token " << end;
    }
  }
  if (held.lowBounded != bounded[0] || held.highBounded != bounded[1] ||
      (bounded[0] && held.low != value[0]) || (bounded[1] && held.high != value[1]))
    return ::testing::AssertionFailure() << "the range held differs from the text";
  return ::testing::AssertionSuccess();
}

// Every curve, surface and pcurve record of every corpus file (and of the files of other eras,
// which hold pcurve records), seen through the root of its definition: the ranges (curves one,
// surfaces two, the last fields of the record; unbounded below version 106, whose files have
// none), and of a pcurve its sense, subtype and two reals, are those of the text.
TEST(ZvSatCorpus, RootFieldsOfEveryCurveSurfaceAndPcurveRecord) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  for (const char* name : {"subtype_integers_v2600.sat", "keelform_v22700.sat"})
    files.push_back(std::string(ZV_TEST_DATA_DIR) + "/sat/eras/" + name);
  unsigned curves = 0, surfaces = 0, pcurves = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string text = ReadWholeFile(path);
    ZvSatFile file;
    ASSERT_EQ(ReadText(text, file), ZV_OK);
    std::vector<std::vector<std::string>> records = RecordTokens(text, file.GetVersion());
    ASSERT_EQ(records.size(), file.GetNumberEntities());
    for (int i = 0; i < static_cast<int>(records.size()); ++i) {
      const std::vector<std::string>& tokens = records[i];
      SCOPED_TRACE("record " + std::to_string(i) + " " + tokens[0]);
      size_t end = tokens.size();
      const ZvSatCurveBase* curve = nullptr;
      const ZvSatSurfaceBase* surface = nullptr;
      if (auto* r = ZvSatEntityStraight::Get(file, i)) curve = &r->m_definition;
      if (auto* r = ZvSatEntityEllipse::Get(file, i)) curve = &r->m_definition;
      if (auto* r = ZvSatEntityIntcurve::Get(file, i)) curve = &r->m_definition;
      if (auto* r = ZvSatEntityPlane::Get(file, i)) surface = &r->m_definition;
      if (auto* r = ZvSatEntitySphere::Get(file, i)) surface = &r->m_definition;
      if (auto* r = ZvSatEntityCone::Get(file, i)) surface = &r->m_definition;
      if (auto* r = ZvSatEntityTorus::Get(file, i)) surface = &r->m_definition;
      if (auto* r = ZvSatEntitySpline::Get(file, i)) surface = &r->m_definition;
      const bool ranges = file.GetVersion() >= 106;
      if (curve) {
        if (ranges) {
          EXPECT_TRUE(IntervalAtEnd(tokens, end, curve->range));
        } else {
          EXPECT_FALSE(curve->range.lowBounded || curve->range.highBounded);
        }
        ++curves;
      }
      if (surface) {
        if (ranges) {
          EXPECT_TRUE(IntervalAtEnd(tokens, end, surface->vRange));
          EXPECT_TRUE(IntervalAtEnd(tokens, end, surface->uRange));
        } else {
          EXPECT_FALSE(surface->uRange.lowBounded || surface->vRange.highBounded);
        }
        ++surfaces;
      }
      const ZvSatEntityPcurve* record = ZvSatEntityPcurve::Get(file, i);
      if (record && record->m_form == 0) {
        const ZvSatPcurveBase* pcurve = &record->m_definition;
        // The word, the attribute, the history number (from 700), the geometry integer (from
        // 1100 outside Keelform files) and pointer (from 700), the form, then the sense.
        const unsigned v = file.GetVersion();
        size_t sense = 3 + (v >= 700 ? 2 : 0) + (v >= 1100 && !file.GetHeader().m_keelform);
        ASSERT_GE(tokens.size(), sense + 5);
        EXPECT_EQ(tokens[sense], pcurve->reversed ? "reversed" : "forward");
        ASSERT_EQ(tokens[sense + 1], "{");
        ASSERT_NE(pcurve->subtype, nullptr);
        if (tokens[sense + 2] != "ref") {
          EXPECT_EQ(tokens[sense + 2], pcurve->subtype->GetTypeName());
        }
        EXPECT_EQ(std::strtod(tokens[end - 2].c_str(), nullptr), pcurve->firstReal);
        EXPECT_EQ(std::strtod(tokens[end - 1].c_str(), nullptr), pcurve->secondReal);
        ++pcurves;
      }
    }
  }
  std::printf("checked through their roots: %u curves, %u surfaces, %u pcurves\n", curves,
              surfaces, pcurves);
  EXPECT_GT(curves, 0u);
  EXPECT_GT(surfaces, 0u);
}

// Every attribute record of every corpus file and of every fixture (but the fuzzing inputs, which
// are damaged on purpose) is read by its class, or as an unknown word over a read attribute base:
// none is kept whole, so the rule of the integers after the owner (eighteen above version 1500
// outside Keelform files, none in Keelform files) fits them all.
TEST(ZvSatCorpus, EveryAttributeRecordIsRead) {
  std::vector<std::string> files = CorpusFiles();
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator entry(ZV_TEST_DATA_DIR, ec), end;
       !ec && entry != end; entry.increment(ec)) {
    // '/' on Windows too, whatever separators the folder walk gives there.
    const std::string path = entry->path().generic_string();
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".sat") == 0 &&
        path.find("/fuzz") == std::string::npos)
      files.push_back(path);
  }
  std::map<std::string, unsigned> read;  // per version and Keelform flag
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ZvSatFile file;
    if (ReadText(ReadWholeFile(path), file) != ZV_OK) continue;  // hostile fixtures
    const std::string era = std::to_string(file.GetVersion()) +
                            (file.GetHeader().m_keelform ? " Keelform" : "");
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
      const ZvSatEntityBase* record = e->second;
      std::string word = record->GetTypeName();
      if (record->GetType() == kZvSatTagEntityUnknown) {
        const auto* unknown = static_cast<const ZvSatEntityUnknown*>(record);
        word = Str(unknown->GetWord());
        if (word.size() < 7 || word.compare(word.size() - 7, 7, "-attrib") != 0) continue;
        EXPECT_FALSE(unknown->IsKeptWhole()) << "record " << e->first << " " << word;
        EXPECT_TRUE(unknown->GetInner()->CanSafelyCastToType(kZvSatTagEntityAttribBase))
            << "record " << e->first << " " << word;
      } else if (!record->CanSafelyCastToType(kZvSatTagEntityAttribBase)) {
        continue;
      }
      ++read[era];
    }
  }
  for (const auto& [era, count] : read) std::printf("attributes of %s: %u\n", era.c_str(), count);
  EXPECT_GT(read.size(), 1u);
}

}  // namespace
