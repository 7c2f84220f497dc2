// The NURBS tests' access to SAT files: the files whose B-spline blocks they convert, read through
// the translation library.
#include "ZvTestPaths.h"
#include "NurbsTestSupport.h"


#include <string>

#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvsatNurbsBlocks.h"

namespace nurbstest {

// The three fixture files always come first, then any corpus files.
std::vector<std::string> SatBlockFiles(bool* corpus) {
  std::vector<std::string> files;
  for (const char* name : {"all_subtypes_400.sat", "all_subtypes_700.sat", "all_subtypes_1500.sat"})
    files.push_back(std::string(ZV_TEST_DATA_DIR) + "/sat/records/surfaces/" + name);
  const std::vector<std::string> names = zvtest::CorpusSatFiles();
  // corpus is true only when the corpus lists at least one file.
  if (corpus) *corpus = !names.empty();
  for (const std::string& name : names) files.push_back(std::string(ZV_CORPUS_DIR) + "/" + name);
  return files;
}

bool ReadSat(const std::string& path, ZvSatFile& file) {
  ZvStdString name(path.c_str());
  ZvSatStandardASCIIInput input;
  // Read runs only after Open succeeds.
  return input.Open(name) == ZV_OK && file.Read(input, nullptr) == ZV_OK;
}

bool ReadBlocks(const std::string& path, ZvSatFile& file, std::vector<ZvsatBlock>& blocks) {
  // Blocks are collected only from a file that was read.
  return ReadSat(path, file) && ZvsatCollectBlocks(file, blocks) == ZV_OK;
}

}  // namespace nurbstest
