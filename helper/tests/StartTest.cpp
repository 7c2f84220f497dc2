// Launch check and window of the helper.
#include "LauncherHarness.h"
#include "SkpHelperUi.h"

namespace pondrel::test {
namespace {

TEST(LaunchToken, ComparedWholeAndWithoutCase) {
  std::string lower = kLaunchToken, upper = kLaunchToken;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    std::string Line;
    bool Accepted;
  } cases[] = {
      {kLaunchToken, true},
      {lower, true},
      {upper, true},
      {std::string(kLaunchToken) + " ", false},
      {std::string(" ") + kLaunchToken, false},
      {std::string(kLaunchToken).substr(0, 16), false},
      {std::string(kLaunchToken) + "x", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLaunchToken(c.Line.c_str()), c.Accepted) << '"' << c.Line << '"';
  EXPECT_FALSE(IsLaunchToken(nullptr));
}

// The token after the program name, or as the whole command line (the
// runtime then leaves WinMain's argument empty).
TEST(LaunchToken, EitherFormOfTheCommandLine) {
  const std::string program = "\"C:\\x\\Pondrel_x32.exe\"";
  struct Case {
    std::string Argument, Whole;
    bool Accepted;
  } cases[] = {
      {kLaunchToken, program + " " + kLaunchToken, true},
      {"", kLaunchToken, true},
      {"", program, false},
      {"", "", false},
      {"", program + " " + kLaunchToken + " ", false},
      {"wrong", program + " wrong", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsLaunchRequest(c.Argument.c_str(), c.Whole.c_str()), c.Accepted) << c.Whole;
  EXPECT_FALSE(IsLaunchRequest(nullptr, nullptr));
}

// A refused start: exit code 0, no window, nothing sent.
TEST(LaunchCheck, RefusedCommandLinesEndWithoutWindow) {
  const std::vector<std::vector<std::string>> refused = {
      {"--args", "WrongToken1234567"},
      {"--args", std::string(kLaunchToken) + " "},
      {"--args", ""},
      {"--no-args"},
  };
  for (const auto& args : refused) {
    LaunchResult run = RunLauncher(args);
    SCOPED_TRACE(args.back());
    EXPECT_TRUE(run.HasLine("no-window"));
    EXPECT_EQ(run.HelperExitCode(), 0);
    EXPECT_TRUE(run.OfKind("msg").empty());
    EXPECT_TRUE(run.OfKind("rec").empty());
  }
}

// Both launch forms start the helper: the token after the program name, and
// the token as the complete command line of the new process.
TEST(LaunchCheck, BothLaunchFormsOpenTheWindow) {
  for (bool whole : {false, true}) {
    std::vector<std::string> args = {"--no-request", "--wait", "100"};
    if (whole) args.push_back("--whole-line");
    LaunchResult run = RunLauncher(args);
    SCOPED_TRACE(whole ? "whole command line" : "after the program name");
    EXPECT_TRUE(run.HasLine("window class=PONDREL_X32 title=Pondrel_x32 width=200 height=20"));
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
  // The whole command line is still compared whole.
  LaunchResult refused = RunLauncher({"--whole-line", "--args", std::string(kLaunchToken) + " x"});
  EXPECT_TRUE(refused.HasLine("no-window"));
  EXPECT_EQ(refused.HelperExitCode(), 0);
}

TEST(LaunchCheck, TokenInOtherCaseOpensTheWindow) {
  std::string upper = kLaunchToken;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  LaunchResult run = RunLauncher({"--args", upper, "--no-request", "--wait", "100"});
  EXPECT_TRUE(run.HasLine("window class=PONDREL_X32 title=Pondrel_x32 width=200 height=20"))
      << (run.Events.size() > 1 ? run.Events[1].Line : std::string());
  // Closed by the launcher before any request: nothing was sent.
  EXPECT_TRUE(run.OfKind("msg").empty());
  EXPECT_EQ(run.HelperExitCode(), 0);
}

}  // namespace
}  // namespace pondrel::test
