// Where the tests find their fixtures (tests/data) and the real SAT files beside the checkout.
// The folders are compiled into one small source of their own, so that the test sources stay
// the same text in every clone and a compiler cache shared between clones serves them.
#pragma once

namespace zvtest {
const char* TestDataDir();
const char* CorpusDir();
}  // namespace zvtest

#define ZV_TEST_DATA_DIR (::zvtest::TestDataDir())
#define ZV_CORPUS_DIR (::zvtest::CorpusDir())
