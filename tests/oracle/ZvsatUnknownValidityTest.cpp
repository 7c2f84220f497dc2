// A validity that OCCT's check did not give is unknown in every command that prints or counts
// validity: never "not valid" or a mismatch, never valid either. The check's time limit is set far
// below what OCCT's validity check of anything takes (a nanosecond), and each command runs in this
// process, as the driver runs it, on the block fixture (one solid of six planes, 10 x 20 x 30): its
// text names the validity unknown and says what did not finish, its closing line counts it apart
// from the valid and the invalid ones, and a command that must confirm its bodies (ksolid
// --strict, ksew, ruvo repair, ruvo trim, ruvo convert --back, export --check) exits 1 and names
// it on stderr as unknown rather than as invalid or differing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvScratchFolderTest.h"
#include "ZvTestPaths.h"
#include "ZvsatCommand.h"

namespace {

constexpr const char* kUnfinished = "OCCT's validity check did not finish within ";
constexpr const char* kUnconfirmed = "could not be confirmed: their validity is unknown";

// One command on the block (block.sat in the scratch folder) and what it must and must not say.
struct UnknownValidityCase {
  const char* name;
  ZvsatCommand (*row)();  // the driver's row of the command
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> options;
  int status;
  std::vector<std::string> says;     // in its output
  std::vector<std::string> saysNot;  // nowhere in its output
  const char* stderrSays;            // in its stderr, or nullptr
};

void PrintTo(const UnknownValidityCase& c, std::ostream* os) { *os << c.name; }

class ZvsatUnknownValidity : public ZvInScratchFolder<UnknownValidityCase> {
 protected:
  ZvsatUnknownValidity() : ZvInScratchFolder("zvunknown", "ZV_KEEP_VARIANTS") {}
  void SetUp() override {
    ZvInScratchFolder::SetUp();
    if (!qkcheck::OcctAvailable()) GTEST_SKIP() << "the check's time limit needs OCCT";
    std::error_code error;
    std::filesystem::copy_file(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat", "block.sat",
                               error);
    ASSERT_FALSE(error) << error.message();
    ASSERT_TRUE(qkcheck::SetOcctTimeLimit({1e-9, 0, 0}));
  }
  void TearDown() override {
    qkcheck::SetOcctTimeLimit({});
    ZvInScratchFolder::TearDown();
  }
};

TEST_P(ZvsatUnknownValidity, SaysUnknownAndCountsItApart) {
  const UnknownValidityCase& c = GetParam();
  const ZvsatCommand command = c.row();
  ZvsatArgs args;
  args.files = c.files;
  args.options = c.options;
  ASSERT_TRUE(command.check == nullptr || command.check(args));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = command.run(args);
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, c.status) << out << err;
  for (const std::string& text : c.says)
    EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  for (const std::string& text : c.saysNot)
    EXPECT_EQ(out.find(text), std::string::npos) << text << "\n" << out;
  EXPECT_NE(out.find(kUnfinished), std::string::npos) << out;
  if (c.stderrSays) {
    EXPECT_NE(err.find(c.stderrSays), std::string::npos) << err;
  }
  // Unknown is never named a failure on stderr.
  EXPECT_EQ(err.find("not valid"), std::string::npos) << err;
  EXPECT_EQ(err.find("differ"), std::string::npos) << err;
  EXPECT_EQ(err.find("failed"), std::string::npos) << err;
}

const UnknownValidityCase kUnknownValidityCases[] = {
    {"import", ZvsatImportCommand, {"block.sat"}, {}, 0,
     {"brep 0: faces 6 shells 2 regions 2 solid manifold 1 valid unknown volume 6000 (native) ",
      std::string(" problem: ") + kUnfinished, "\nsolids: 1 valid: 0 unknown: 1\n"},
     {"valid 0", "valid 1"}, nullptr},
    {"ksolid", ZvsatKsolidCommand, {"block.sat"}, {}, 0,
     {"manifold solid, validity unknown, volume native 6000, ",
      " 0 not valid or not built, 0 left out, 0 valid measured natively only, 1 of unknown "
      "validity\n"},
     {"not valid,"}, nullptr},
    {"ksolid_strict", ZvsatKsolidCommand, {"block.sat"}, {{"--strict", ""}}, 1,
     {"manifold solid, validity unknown, ", ", 1 of unknown validity\n"}, {"not valid,"},
     kUnconfirmed},
    {"ksew", ZvsatKsewCommand, {"block.sat"}, {}, 1,
     {"manifold solid, validity unknown, ",
      "0 as ksolid builds them, 0 differing from ksolid, 0 left out, 1 of unknown validity\n"},
     {"not valid,", "[differs from ksolid]"}, kUnconfirmed},
    {"ruvo_repair", ZvsatRuvoTrimCommands, {"repair", "block.sat"}, {}, 1,
     {"manifold solid, validity unknown, ",
      " 0 failed a repair step or the check, 0 not built, 0 left out, 0 valid measured natively "
      "only, 1 of unknown validity\n"},
     {"not valid,"}, kUnconfirmed},
    {"ruvo_trim", ZvsatRuvoTrimCommands, {"trim", "block.sat"}, {{"--uv", ""}}, 1,
     {std::string(", result 1000, validity unknown (") + kUnfinished,
      "ruvo trim: 6 faces, 0 valid, 0 failed, 6 of unknown validity; 0 not made"},
     {"INVALID", "DIFFERS", "uv result"}, kUnconfirmed},
    {"ruvo_convert", ZvsatRuvoTrimCommands, {"convert", "block.sat"}, {}, 0,
     {", pointers 1000, validity unknown, volume 6000 (native), ",
      "ruvo convert: 1 B-reps, 1 solids, 0 valid, 1 of unknown validity, 0 exceptions\n"},
     {"not valid"}, nullptr},
    {"ruvo_convert_back", ZvsatRuvoTrimCommands, {"convert", "block.sat"}, {{"--back", "back.sat"}},
     1,
     {"solid validity unknown -> validity unknown, native volume 6000 -> 6000",
      std::string("names kept: not confirmed: ") + kUnfinished, ", 1 of unknown validity\n"},
     {"FAILED", "not valid"}, kUnconfirmed},
    {"export_check", ZvsatExportCommand, {"block.sat", "out.sat"}, {{"--check", ""}}, 1,
     {std::string("\nunchecked: B-rep 0: validity not checked (") + kUnfinished,
      "\ncheck: 0 faces, 1 solids, 0 mismatches, 1 unchecked\n"},
     {"mismatch:"}, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Block, ZvsatUnknownValidity, ::testing::ValuesIn(kUnknownValidityCases),
                         [](const ::testing::TestParamInfo<UnknownValidityCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
