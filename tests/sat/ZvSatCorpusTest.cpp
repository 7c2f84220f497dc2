// Real SAT files: each reads, writes back, and reads again to the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <string>
#include <vector>

#include "ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"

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

}  // namespace
