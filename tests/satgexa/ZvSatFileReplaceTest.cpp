// Writing a SAT file by name through a file beside the target that replaces it once complete:
// the text arrives whole, and a write that cannot complete leaves the target byte for byte with
// nothing beside it, with 2004 and an error line in the log.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#if !defined(_WIN32)
#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "ZvMessageLogger.h"
#include "ZvOptions.h"
#include "ZvSatFile.h"
#include "ZvSatFileReplace.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

#if !defined(_WIN32)
// Every change of the process's file-creation mask in this program is counted: the replacement
// must give its new file a mode without touching the mask, which other threads of a host rely on.
std::atomic<int> g_umaskCalls{0};
extern "C" mode_t umask(mode_t mask) noexcept {
  ++g_umaskCalls;
  using Umask = mode_t (*)(mode_t);
  static const Umask real = reinterpret_cast<Umask>(dlsym(RTLD_NEXT, "umask"));
  return real(mask);
}
#endif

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

// A target that may not be written is refused with 2004 before anything is written, and stays
// as it was; a replaced file keeps its old permissions; a new one gets those of any new file.
TEST_F(ZvSatFileReplaceTest, ATargetKeepsItsPermissionsOrIsRefused) {
  constexpr fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read |
                                  fs::perms::others_read;
  constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read;
  struct Case {
    const char* what;
    const char* name;
    bool folder;        // the target is a folder
    bool exists;        // a file is there before
    fs::perms mode;     // its permissions
    ZvResultCode code;
    const char* reason; // in the log's reason line when refused
  };
  const Case cases[] = {
      {"a read-only file", "out.sat", false, true, kReadOnly, 2004, "the file is read-only"},
      {"a folder", "out.sat", true, false, fs::perms::none, 2004, "it is a folder"},
      {"a file only its owner may write", "out.sat", false, true, kOwnerOnly, ZV_OK, ""},
      {"a new file", "new.sat", false, false, fs::perms::none, ZV_OK, ""},
  };
#if !defined(_WIN32)
  const mode_t mask = ::umask(027);
  g_umaskCalls = 0;
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = folder + "/" + c.name;
    const std::string old = "the old file\n";
    if (c.folder) {
      ASSERT_TRUE(fs::create_directory(target));
    }
    if (c.exists) {
      std::FILE* out = std::fopen(target.c_str(), "wb");
      ASSERT_TRUE(out);
      std::fputs(old.c_str(), out);
      std::fclose(out);
      fs::permissions(target, c.mode);
    }
    LinesLogger logger;
    EXPECT_EQ(ZvWriteSatFileReplacing(file, target.c_str(), ZvExportOptions(), &logger), c.code);
    if (c.code != ZV_OK) {
      EXPECT_NE(logger.lines.find("5 Unable to write the SAT file \"" + target + "\":\n6 "),
                std::string::npos)
          << logger.lines;
      EXPECT_NE(logger.lines.find(c.reason), std::string::npos) << logger.lines;
      bool traced = false;
      for (const QkosTraceEntry& e : qkos_GetTrace())
        if (e.code == 2004 && e.text.find(c.reason) != std::string::npos) traced = true;
      EXPECT_TRUE(traced) << "the trace says why";
      if (c.exists) {
        EXPECT_EQ(sattest::ReadWholeFile(target), old);
        EXPECT_EQ(fs::status(target).permissions(), c.mode);
      }
      if (c.folder) {
        EXPECT_TRUE(fs::is_directory(target));
      }
    } else {
      std::string written;
      ASSERT_EQ(sattest::WriteText(file, written), ZV_OK);
      EXPECT_EQ(sattest::ReadWholeFile(target), written);
      EXPECT_EQ(logger.lines, "");
#if !defined(_WIN32)
      // A replaced file's own permissions; a new file's: 0666 less the mask 027.
      const fs::perms expected = c.exists ? c.mode
                                          : fs::perms::owner_read | fs::perms::owner_write |
                                                fs::perms::group_read;
      EXPECT_EQ(fs::status(target).permissions(), expected);
#endif
    }
    std::vector<std::string> names = Names(folder);
    EXPECT_EQ(names, std::vector<std::string>{c.name}) << "nothing is left beside it";
    std::error_code ec;
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(target, ec);
    qkos_ClearTrace();
  }
#if !defined(_WIN32)
  EXPECT_EQ(g_umaskCalls, 0) << "the file-creation mask was changed";
  ::umask(mask);
#endif
}

}  // namespace
