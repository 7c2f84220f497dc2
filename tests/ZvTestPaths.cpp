#include "ZvTestPaths.h"

namespace zvtest {
const char* TestDataDir() { return ZV_TEST_DATA_PATH; }
const char* CorpusDir() { return ZV_CORPUS_PATH; }
}  // namespace zvtest
