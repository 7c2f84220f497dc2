// Loading one model: the order of messages and records, the load errors,
// cancel and a vanished launcher.
#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

using Sequence = std::vector<std::string>;

// The cases set the probe's rules. The file is read in text mode, and the first '{' must lie
// within the first 62 characters. The result is the character two past it minus '0', taken as a
// signed char, so the byte 0xF0 gives -16 - 48 = -64. No brace or an empty file gives 0.
TEST(VersionProbe, DigitTwoAfterTheFirstBrace) {
  std::string dir = ScratchDir();
  struct Case {
    std::string Content;
    int32_t Version;
  } cases[] = {
      {"{v7 model", 7},
      {"{v8 model", 8},
      {"{v0", 0},
      {"no brace in the first bytes", 0},
      {"", 0},
      {"abc{x3", 3},
      {"{\r\n7", 7},                      // text mode drops the carriage return
      {std::string(62, 'a') + "{x9", 0},  // '{' only at position 62
      {std::string(61, 'a') + "{x9", 9},
      {"\x1a{x9", 0},  // byte 26 ends the data in text mode
      {"{x\xf0", static_cast<int32_t>(static_cast<signed char>('\xf0')) - '0'},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own file, v0.skp, v1.skp and so on, so no case can read content left by
    // an earlier one.
    std::string path = WriteFile(dir, std::string("v").append(std::to_string(n++)).append(".skp"), c.Content);
    EXPECT_EQ(ReadSkpVersion(path), c.Version) << c.Content;
  }
  EXPECT_EQ(ReadSkpVersion(dir + "missing.skp"), 0);
}

// A triangle and a quad. The quad splits into two triangles, giving 3 triangles and 7 distinct
// corner points; the expected counts in the tests below rely on these numbers.
constexpr const char* kTwoFaces =
    "{v7 pondrel fixture}\n"
    "layer 10 Layer0\n"
    "face 30 points=0,0,0;1,0,0;1,1,0\n"
    "face 31 points=0,0,1;1,0,1;1,1,1;0,1,1\n";

// Both faces are on Layer0, so they form one face group with one mesh. The report after face 2
// shows 3 vertices and 1 triangle, which are the totals stored before that face.
TEST(LoadOrder, MessagesAndRecordsOfOneModel) {
  LaunchResult run = RunFixture(kTwoFaces);
  const Sequence expected = {
      "msg 1035 21 0", "msg 1035 0 0",                                  // loading, model open
      "msg 1035 23 0", "msg 1037 0 0", "msg 1036 0 0", "msg 1036 1 0",  // counted
      "msg 1045 0 2",                                                   // two faces
      "msg 1037 0 1",  "msg 1036 0 0", "msg 1036 1 0",                  // after face 1
      "msg 1037 0 2",  "msg 1036 0 3", "msg 1036 1 1",                  // after face 2
      "msg 1035 80 0",                                                  // transfer
      "rec 2",                                                          // rendering options
      "rec 4",         "rec 4",        "rec 4",                         // _B_, _F_, _L_
      "rec 5",                                                          // Layer0
      "rec 7",                                                          // shadows
      "msg 1045 0 1",                                                   // one face group
      "rec 8",                                                          // root
      "msg 1037 0 0",  "rec 9",        "rec 10",       "rec 11",        // the face group, its mesh
      "rec 12",        "rec 12",       "rec 12",       "rec 12",        // 7 positions
      "rec 13",        "rec 14",       "rec 15",                        // 1 normal, 1 + 1 uv
      "rec 16",        "rec 16",                                        // 3 triangles
      "msg 1038 0 0",
  };
  EXPECT_EQ(run.Sequence(), expected);
  // Every record must be marked as sent by the helper, not by the launcher.
  for (const Event* record : run.OfKind("rec")) EXPECT_TRUE(record->FromHelper);
  EXPECT_EQ(run.HelperExitCode(), 0);

  // The root node has id 0, parent -1 and definition -1, and its transform is checked at its first
  // and last diagonal entries for the identity value 1.
  auto root = Decode<SkpNodeRecord>(*run.Records(SKPCD_NODE).front());
  EXPECT_EQ(root.NodeId, 0);
  EXPECT_EQ(root.ParentId, -1);
  EXPECT_EQ(root.DefinitionIndex, -1);
  EXPECT_EQ(root.Transform[0], 1.0);
  EXPECT_EQ(root.Transform[15], 1.0);
  auto shadow = Decode<SkpShadowInfoRecord>(*run.Records(SKPCD_SHADOW_INFO).front());
  EXPECT_EQ(shadow.BoxDiagonal, 1000.0f);  // the fixture has no bounding box
}

// Without faces, "msg 1045 0 0" appears both while counting and before the tree, and only the root
// node record follows it.
TEST(LoadOrder, ModelWithoutFacesSendsOnlyTheRoot) {
  LaunchResult run = RunFixture("{v7}\nlayer 1 Layer0\nbbox min=1,2,3 max=4,6,3\n");
  const Sequence expected = {
      "msg 1035 21 0", "msg 1035 0 0",  "msg 1035 23 0", "msg 1037 0 0", "msg 1036 0 0", "msg 1036 1 0",
      "msg 1045 0 0",  "msg 1035 80 0", "rec 2",         "rec 4",        "rec 4",        "rec 4",
      "rec 5",         "rec 7",         "msg 1045 0 0",  "rec 8",        "msg 1038 0 0",
  };
  EXPECT_EQ(run.Sequence(), expected);
  // The box runs from (1,2,3) to (4,6,3). The corner keeps x and y of the minimum, but its z is 0,
  // and the diagonal is sqrt(3² + 4² + 0²) = 5.
  auto shadow = Decode<SkpShadowInfoRecord>(*run.Records(SKPCD_SHADOW_INFO).front());
  EXPECT_EQ(shadow.BoxCorner[0], 1.0);
  EXPECT_EQ(shadow.BoxCorner[1], 2.0);
  EXPECT_EQ(shadow.BoxCorner[2], 0.0);
  EXPECT_EQ(shadow.BoxDiagonal, 5.0f);
}

TEST(LoadOrder, TreeWithoutFaceGroupsOrEdgesSendsOnlyTheRootNode) {
  // The point inside the group and the point at top level give two rec 17 records after the root,
  // and no face group records are sent because the model has no faces.
  LaunchResult run = RunFixture("{v7}\nlayer 1 Layer0\ngroup 10\n  point 11 at=1,1,1\nend\npoint 12 at=2,2,2\n");
  Sequence sequence = run.Sequence();
  auto transfer = std::find(sequence.begin(), sequence.end(), "msg 1035 80 0");
  ASSERT_NE(transfer, sequence.end());
  auto tree = std::find(transfer, sequence.end(), "msg 1045 0 0");
  ASSERT_NE(tree, sequence.end());
  EXPECT_EQ(Sequence(tree, sequence.end()), (Sequence{"msg 1045 0 0", "rec 8", "rec 17", "rec 17", "msg 1038 0 0"}));
}

// Errors end the conversation with SKPMSG_ERROR right after loading began.
TEST(LoadErrors, VersionAboveSevenAndModelsThatCannotBeOpened) {
  // Version 8 and above give code 3, and anything the reader cannot open gives 6, a missing file
  // included; in every case the helper still exits with 0.
  std::string dir = ScratchDir();
  struct Case {
    const char* Name;
    std::string Model;
    int Code;
  } cases[] = {
      {"version 8", WriteFile(dir, "v8.skp", "{v8 pondrel fixture}\nlayer 1 Layer0\n"), 3},
      {"version 9", WriteFile(dir, "v9.skp", "{v9}\n"), 3},
      {"malformed fixture", WriteFile(dir, "bad.skp", "{v7}\nface 1 points=oops\n"), 6},
      {"not a fixture", WriteFile(dir, "text.skp", "no model here\n"), 6},
      {"empty file", WriteFile(dir, "empty.skp", ""), 6},
      {"missing file", dir + "missing.skp", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LaunchResult run = RunLauncher({"--model", c.Model});
    EXPECT_EQ(run.Sequence(), (Sequence{"msg 1035 21 0", "msg 1048 " + std::to_string(c.Code) + " 0"}));
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

// A fail line makes one step fail. The writer step fails before the model-open message and the
// faces step fails after it, and both report code 7.
TEST(LoadErrors, FailingSdkOperationIsReported) {
  LaunchResult writer = RunFixture("{v7}\nfail writer\n");
  EXPECT_EQ(writer.Sequence(), (Sequence{"msg 1035 21 0", "msg 1048 7 0"}));
  LaunchResult faces = RunFixture("{v7}\nfail faces\nface 1 points=0,0,0;1,0,0;1,1,0\n");
  EXPECT_EQ(faces.Sequence(), (Sequence{"msg 1035 21 0", "msg 1035 0 0", "msg 1048 7 0"}));
  EXPECT_EQ(faces.HelperExitCode(), 0);
}

// Only the helper executable is copied into a new folder and started there through --helper and
// --cwd, so the library it needs is absent from that folder.
TEST(LoadErrors, MissingSdkLibraryShowsOneMessageBox) {
  std::string dir = ScratchDir();
  ASSERT_TRUE(CopyInto(BinDir() + "Pondrel_x32.exe", dir, "Pondrel_x32.exe"));
  std::string model = WriteFile(dir, "m.skp", kTwoFaces);
  LaunchResult run = RunLauncher(
      {"--helper", dir + "Pondrel_x32.exe", "--cwd", dir, "--model", model, "--msgbox-log", dir + "boxes.bin"});
  EXPECT_EQ(run.Sequence(), (Sequence{"msg 1035 21 0", "msg 1048 2 0"}));
  auto boxes = run.OfKind("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  // ERROR_MOD_NOT_FOUND, then the system's text for it.
  EXPECT_EQ(boxes[0]->Line.rfind("msgbox title=Lumora Sketchup Importer text=The error was: 126\\n", 0), 0u)
      << boxes[0]->Line;
  // The line must go on past the error number, so some text has to follow it.
  EXPECT_GT(boxes[0]->Line.size(),
            std::string("msgbox title=Lumora Sketchup Importer text=The error was: 126\\n").size());
  EXPECT_EQ(run.HelperExitCode(), 0);
}

// Same setup, but with the library from the noentry folder copied beside the helper: the same code
// 2 is sent, yet no msgbox event is logged.
TEST(LoadErrors, SdkLibraryWithoutEntryPointShowsNoMessageBox) {
  std::string dir = ScratchDir();
  ASSERT_TRUE(CopyInto(BinDir() + "Pondrel_x32.exe", dir, "Pondrel_x32.exe"));
  ASSERT_TRUE(CopyInto(BinDir() + "noentry\\SketchUpReader.dll", dir, "SketchUpReader.dll"));
  std::string model = WriteFile(dir, "m.skp", kTwoFaces);
  LaunchResult run = RunLauncher(
      {"--helper", dir + "Pondrel_x32.exe", "--cwd", dir, "--model", model, "--msgbox-log", dir + "boxes.bin"});
  EXPECT_EQ(run.Sequence(), (Sequence{"msg 1035 21 0", "msg 1048 2 0"}));
  EXPECT_TRUE(run.OfKind("msgbox").empty());
}

// A cancel sets the abort flag; loading stops at its next check with 1.
TEST(Cancel, DuringLoadingStopsWithErrorOne) {
  struct Case {
    const char* At;
    Sequence Expected;
  } cases[] = {
      {"msg 1035 21", {"msg 1035 21 0", "msg 1035 0 0", "msg 1048 1 0"}},
      {"msg 1035 0 0", {"msg 1035 21 0", "msg 1035 0 0", "msg 1048 1 0"}},
      {"msg 1045 0 2",
       {"msg 1035 21 0", "msg 1035 0 0", "msg 1035 23 0", "msg 1037 0 0", "msg 1036 0 0", "msg 1036 1 0",
        "msg 1045 0 2", "msg 1048 1 0"}},
      // In the tree walk: the report after the first face.
      {"msg 1037 0 1",
       {"msg 1035 21 0", "msg 1035 0 0", "msg 1035 23 0", "msg 1037 0 0", "msg 1036 0 0", "msg 1036 1 0",
        "msg 1045 0 2", "msg 1037 0 1", "msg 1036 0 0", "msg 1036 1 0", "msg 1048 1 0"}},
  };
  // --cancel-at takes a log line prefix. A cancel at the first message or at model open both stop
  // right after model open, so the first abort check comes only after opening.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.At);
    LaunchResult run = RunFixture(kTwoFaces, {"--cancel-at", c.At});
    EXPECT_TRUE(run.HasLine("cancel"));
    EXPECT_EQ(run.Sequence(), c.Expected);
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

// Once the transfer has begun, a cancel has no effect: the end message arrives, no error is sent,
// and both face records are sent.
TEST(Cancel, DuringTransferDoesNotStopIt) {
  LaunchResult run = RunFixture(kTwoFaces, {"--cancel-at", "msg 1035 80"});
  EXPECT_TRUE(run.HasLine("cancel"));
  EXPECT_TRUE(run.HasLine("msg 1038 0 0"));
  EXPECT_FALSE(run.HasLine("msg 1048"));
  EXPECT_EQ(run.Records(SKPCD_FACE).size(), 2u);
}

void ExpectHelperEndsSoon(const LaunchResult& run) {
  unsigned long pid = run.HelperPid();
  ASSERT_NE(pid, 0u);
  // SYNCHRONIZE access is all that waiting on the handle needs; the helper gets up to 5 s to end.
  HANDLE helper = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (helper == nullptr) return;  // already gone
  EXPECT_EQ(WaitForSingleObject(helper, 5000), WAIT_OBJECT_0) << "the helper is still running";
  CloseHandle(helper);
}

// A launcher that disappears gets nothing more, and the helper ends.
TEST(VanishedLauncher, HelperStopsSendingAndEnds) {
  // The vanishing points cover loading, the face walk, the start of the transfer and the root node
  // record. In each case the log must end with vanish, so nothing was logged after the launcher
  // left.
  for (const char* at : {"msg 1035 21", "msg 1035 0 0", "msg 1037 0 1", "msg 1035 80", "rec 8"}) {
    SCOPED_TRACE(at);
    LaunchResult run = RunFixture(kTwoFaces, {"--vanish-at", at});
    ASSERT_FALSE(run.Events.empty());
    EXPECT_EQ(run.Events.back().Line, "vanish");
    ExpectHelperEndsSoon(run);
  }
}

// The window closed from outside while the worker runs: the helper still
// ends cleanly.
TEST(ClosedWindow, DuringLoadingEndsCleanly) {
  for (const char* at : {"msg 1035 21", "msg 1037 0 1", "msg 1035 80"}) {
    SCOPED_TRACE(at);
    LaunchResult run = RunFixture(kTwoFaces, {"--close-at", at});
    EXPECT_TRUE(run.HasLine("close"));
    // Without a timeout line, the helper ended by itself rather than being ended by the launcher's
    // limit.
    EXPECT_FALSE(run.HasLine("timeout"));
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

// Progress during the walk: a report each time more than total / 340 faces
// were processed since the last one.
TEST(Progress, ReportsEveryStepOfFaces) {
  std::string model = "{v7}\nlayer 1 Layer0\n";
  for (int i = 0; i < 1020; ++i)  // step 1020 / 340 = 3: a report every 4 faces
    model += "face " + std::to_string(100 + i) + " points=0,0," + std::to_string(i) + ";1,0," + std::to_string(i) +
             ";1,1," + std::to_string(i) + "\n";
  LaunchResult run = RunFixture(model);
  std::vector<long long> reported;
  for (const Event* event : run.OfKind("msg")) {
    if (event->Line == "msg 1035 80 0") break;
    if (event->Message == SKPMSG_ITEM_INDEX) reported.push_back(event->LParam);
  }
  // There are 256 reports: the one at 0, then one every 4, with values 0, 4, 8, up to 1020.
  ASSERT_EQ(reported.size(), 1u + 255u);
  EXPECT_EQ(reported[0], 0);
  for (size_t i = 1; i < reported.size(); ++i) EXPECT_EQ(reported[i], static_cast<long long>(4 * i));
  // Each report carries the vertices and triangles stored before the face it
  // was raised at: at face 4 three faces of three new points each.
  std::vector<std::string> sequence = run.Sequence();
  auto report = std::find(sequence.begin(), sequence.end(), "msg 1037 0 4");
  ASSERT_NE(report, sequence.end());
  EXPECT_EQ(*(report + 1), "msg 1036 0 9");
  EXPECT_EQ(*(report + 2), "msg 1036 1 3");
  EXPECT_TRUE(run.HasLine("msg 1038 0 0"));
}

}  // namespace
}  // namespace pondrel::test
