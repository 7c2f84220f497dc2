// The SAT text writer on a file opened by name: the text is complete only when Close answers
// 1000, and a file the system cuts short (a full disk, a file-size limit) is a failure with a
// trace line naming the file, never a success.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

using namespace sattest;

namespace {

// About 3 KB of words: less than stdio's own buffer, so that nothing reaches the system before
// the writer flushes it.
ZvResultCode WriteWords(ZvSatStandardASCIIOutput& output) {
  for (int i = 0; i < 300; ++i) {
    ZvResultCode rc = output.WriteWord("abcdefghi");
    if (rc != ZV_OK) return rc;
  }
  return ZV_OK;
}

// The trace entry of code 2004 whose text names `path` ("" when there is none).
std::string FailureLine(const std::string& path) {
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == 2004 && e.text.find(path) != std::string::npos) return e.text;
  return "";
}

TEST(ZvSatFileOutput, CompleteFileClosesWithSuccess) {
  const std::string path = TempPath("zvsat_file_output.sat");
  {
    ZvSatStandardASCIIOutput output;
    ASSERT_EQ(output.Open(ZvStdString(path.c_str())), ZV_OK);
    ASSERT_EQ(WriteWords(output), ZV_OK);
    EXPECT_EQ(output.Flush(), ZV_OK);
    EXPECT_EQ(output.Close(), ZV_OK);
    EXPECT_EQ(output.Close(), ZV_OK);  // closing twice changes nothing
  }
  EXPECT_EQ(ReadWholeFile(path).size(), 3000u);
  std::remove(path.c_str());
}

#if !defined(_WIN32)
// Keeps a file-size limit for the scope, with the signal that a write past it raises ignored
// (the write then fails with EFBIG); both are restored afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_previous);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_handler);
  }
  bool IsSet() const { return m_set; }

 private:
  rlimit m_previous{};
  void (*m_handler)(int) = SIG_DFL;
  bool m_set = false;
};
#endif

TEST(ZvSatFileOutput, FileCutShortIsAFailureThatNamesTheFile) {
#if defined(_WIN32)
  GTEST_SKIP() << "no /dev/full and no file-size limit on Windows";
#else
  struct Case {
    const char* what;
    std::string path;
    rlim_t limit;  // 0: none
  };
  const Case cases[] = {
      {"a full disk", "/dev/full", 0},
      {"a file-size limit", TempPath("zvsat_file_output_limit.sat"), 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.limit == 0) {
      std::FILE* full = std::fopen("/dev/full", "r");
      if (full == nullptr) {
        std::printf("skipped %s: no /dev/full here\n", c.what);
        continue;
      }
      std::fclose(full);
    }
    qkos_ClearTrace();
    ZvResultCode flushed = ZV_OK;
    ZvResultCode closed = ZV_OK;
    {
      FileSizeLimit limit(c.limit == 0 ? RLIM_INFINITY : c.limit);
      if (c.limit != 0) {
        ASSERT_TRUE(limit.IsSet());
      }
      ZvSatStandardASCIIOutput output;
      ASSERT_EQ(output.Open(ZvStdString(c.path.c_str())), ZV_OK);
      ASSERT_EQ(WriteWords(output), ZV_OK);  // still in the writer's buffer
      flushed = output.Flush();
      closed = output.Close();
      // Once failed, every later write fails too.
      EXPECT_EQ(output.WriteWord("more"), 2004);
    }
    EXPECT_EQ(flushed, 2004);
    EXPECT_EQ(closed, 2004);
    const std::string line = FailureLine(c.path);
    EXPECT_NE(line.find("cut short"), std::string::npos) << line;
    if (c.limit != 0) {
      EXPECT_LE(ReadWholeFile(c.path).size(), static_cast<size_t>(c.limit));
      std::remove(c.path.c_str());
    }
  }
#endif
}

}  // namespace
