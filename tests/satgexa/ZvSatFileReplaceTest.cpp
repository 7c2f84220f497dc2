// Writing a SAT file by name through a file beside the target that replaces it once complete:
// the text arrives whole, and a write that cannot complete leaves the target byte for byte with
// nothing beside it, with 2004 and an error line in the log.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatFileReplace.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

namespace {

namespace fs = std::filesystem;

// Keeps the lines sent to it.
class LinesLogger : public ZvAbstractMessageLogger {
 public:
  using ZvAbstractMessageLogger::Send;
  ZvResultCode Send(ZvMessageSeverityClass severity, const ZvStdString& text) override {
    text.IsOkay();
    lines += std::to_string(severity) + " " + std::string(text.begin(), text.end()) + "\n";
    return ZV_OK;
  }
  void SendBeginEntity(ZvMessageEntityType, const ZvAbstractIdentifier&) override {}
  ZvResultCode SendEntityCreated() override { return ZV_OK; }
  ZvResultCode SendEntityNotCreated(ZvResultCode) override { return ZV_OK; }
  void SendEndEntity() override {}
  std::string lines;
};

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  return names;
}

class ZvSatFileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = zvtest::MakeScratchFolder("zvsatreplace");
    ASSERT_FALSE(folder.empty());
    text = sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
    ASSERT_EQ(sattest::ReadText(text, file), ZV_OK);
    qkos_ClearTrace();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
    qkos_ClearTrace();
  }
  std::string folder;
  std::string text;
  ZvSatFile file;
};

TEST_F(ZvSatFileReplaceTest, ACompleteTextReplacesTheTarget) {
  const std::string target = folder + "/out.sat";
  std::FILE* old = std::fopen(target.c_str(), "wb");
  ASSERT_TRUE(old);
  std::fputs("old\n", old);
  std::fclose(old);
  LinesLogger logger;
  EXPECT_EQ(ZvWriteSatFileReplacing(file, target.c_str(), ZvExportOptions(), &logger), ZV_OK);
  std::string written;
  ASSERT_EQ(sattest::WriteText(file, written), ZV_OK);
  EXPECT_GT(written.size(), 3000u);
  EXPECT_EQ(sattest::ReadWholeFile(target), written);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
  EXPECT_EQ(logger.lines, "");
}

TEST_F(ZvSatFileReplaceTest, AnIncompleteWriteLeavesTheTargetAndSaysSo) {
#if defined(_WIN32)
  GTEST_SKIP() << "no file-size limit on Windows";
#else
  struct Case {
    const char* what;
    std::string target;
    rlim_t limit;  // 0: none
  };
  const Case cases[] = {
      {"a file-size limit below the text", folder + "/out.sat", 1000},
      {"a folder that does not exist", folder + "/missing/out.sat", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old = "the old file\n";
    if (c.limit != 0) {
      std::FILE* out = std::fopen(c.target.c_str(), "wb");
      ASSERT_TRUE(out);
      std::fputs(old.c_str(), out);
      std::fclose(out);
    }
    LinesLogger logger;
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    if (c.limit != 0) {
      rlimit small = saved;
      small.rlim_cur = c.limit;
      ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const ZvResultCode rc =
        ZvWriteSatFileReplacing(file, c.target.c_str(), ZvExportOptions(), &logger);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(rc, 2004);
    EXPECT_NE(logger.lines.find("5 Unable to write the SAT file \"" + c.target + "\""),
              std::string::npos)
        << logger.lines;
    if (c.limit != 0) {
      EXPECT_EQ(sattest::ReadWholeFile(c.target), old);
      EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
    }
  }
#endif
}

}  // namespace
