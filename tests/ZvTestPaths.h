// Where the tests find their fixtures (tests/data) and the real SAT files beside the checkout,
// and where they make scratch folders. The folders are compiled into one small source of their
// own, so that the test sources stay the same text in every clone and a compiler cache shared
// between clones serves them.
#pragma once
#include <string>
#include <vector>

namespace zvtest {
const char* TestDataDir();
const char* CorpusDir();
// A new empty folder named `prefix` followed by six random characters (as mkdtemp makes, on
// every platform), or "" when none could be made.
std::string MakeScratchFolder(const std::string& prefix);
// The names of the real SAT files (".sat") in CorpusDir(), sorted; empty when there are none.
std::vector<std::string> CorpusSatFiles();
}  // namespace zvtest

#define ZV_TEST_DATA_DIR (::zvtest::TestDataDir())
#define ZV_CORPUS_DIR (::zvtest::CorpusDir())
