// Replays every saved input of the import fuzz target (tests/data/fuzz-import) through its own
// entry: each once made the host's import crash, hang or leak. Each must now end with a result
// code or an import whose outputs free back to the kernel context's starting pool. The
// sanitizer build of this program catches memory faults and leaks on the same inputs.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ZvFuzzInputs.h"
#include "ZvImportFuzzEntry.h"

namespace {

namespace fs = std::filesystem;

TEST(ZvImportFuzzRegression, SavedInputsEndWithACodeOrAWholeImport) {
  const std::vector<fs::path> files = zvfuzztest::Inputs(
      std::string(ZV_TEST_DATA_DIR) + "/fuzz-import",
      [](const std::string& extension) { return extension == ".sat"; });
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const zvimportfuzz::Result result =
        zvimportfuzz::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_NE(result.outcome, zvimportfuzz::Outcome::kBroken) << result.reason;
  }
}

}  // namespace
