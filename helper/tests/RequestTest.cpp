// Request intake: the copy of the request record and hostile requests.
#include <cstring>

#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

SkpRequestRecord SampleRequest() {
  SkpRequestRecord record{};
  record.SkipHidden = 1;
  record.KeepOwnLayer = 0;
  record.ReadViews = 0;
  std::strcpy(record.TextureFolder, "C:\\out\\");
  record.TwoSided = 1;
  record.InheritParentLayer = 0;
  record.ReadEdges = 0;
  record.TextureCoordinates = 0;
  record.ReadMaterials = 0;
  record.TextureFiles = 0;
  record.ReadPoints = 0;
  record.MeshPerMaterialPair = 0;
  std::strcpy(record.ModelPath, "C:\\m.skp");
  return record;
}

TEST(RequestRecord, CopiesEveryFieldOfAFullRecord) {
  SkpRequestRecord record = SampleRequest();
  record.Reserved1 = record.Reserved2 = 77;
  SkpSettings settings;
  ASSERT_TRUE(CopyRequestRecord(&record, sizeof record, settings));
  EXPECT_EQ(settings.SkipHidden, 1);
  EXPECT_EQ(settings.KeepOwnLayer, 0);
  EXPECT_EQ(settings.ReadViews, 0);
  EXPECT_EQ(settings.TextureFolder, "C:\\out\\");
  EXPECT_EQ(settings.TwoSided, 1);
  EXPECT_EQ(settings.InheritParentLayer, 0);
  EXPECT_EQ(settings.ReadEdges, 0);
  EXPECT_EQ(settings.TextureCoordinates, 0);
  EXPECT_EQ(settings.ReadMaterials, 0);
  EXPECT_EQ(settings.TextureFiles, 0);
  EXPECT_EQ(settings.ReadPoints, 0);
  EXPECT_EQ(settings.MeshPerMaterialPair, 0);
  EXPECT_EQ(settings.ModelPath, "C:\\m.skp");
}

TEST(RequestRecord, DefaultsBeforeAnyRequest) {
  SkpSettings settings;
  EXPECT_EQ(settings.SkipHidden, 0);
  EXPECT_EQ(settings.KeepOwnLayer, 1);
  EXPECT_EQ(settings.ReadViews, 1);
  EXPECT_EQ(settings.TwoSided, 0);
  EXPECT_EQ(settings.InheritParentLayer, 1);
  EXPECT_EQ(settings.MeshPerMaterialPair, 1);
  EXPECT_TRUE(settings.ModelPath.empty());
}

// Sizes and string contents: a record is taken only when every field it
// reads is inside cbData and both strings end within their fields.
TEST(RequestRecord, SizesAndTerminators) {
  struct Case {
    const char* Name;
    size_t Size;
    bool FolderUnterminated;
    bool PathUnterminated;
    bool Accepted;
    const char* Path;
  } cases[] = {
      {"empty", 0, false, false, false, ""},
      {"fields without path", kRequestFixedSize, false, false, false, ""},
      {"short path with its zero", kRequestFixedSize + 9, false, false, true, "C:\\m.skp"},
      {"one byte of path: the zero", kRequestMinSize, false, false, true, ""},
      {"path cut before its zero", kRequestFixedSize + 5, false, false, false, ""},
      {"full record", sizeof(SkpRequestRecord), false, false, true, "C:\\m.skp"},
      {"longer than the record", sizeof(SkpRequestRecord) + 100, false, false, true, "C:\\m.skp"},
      {"folder without zero", sizeof(SkpRequestRecord), true, false, false, ""},
      {"path without zero in 260 bytes", sizeof(SkpRequestRecord) + 100, false, true, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<char> bytes(std::max(c.Size, sizeof(SkpRequestRecord)) + 1, 'q');
    SkpRequestRecord record = SampleRequest();
    if (c.FolderUnterminated) std::memset(record.TextureFolder, 'f', sizeof record.TextureFolder);
    if (std::strcmp(c.Name, "one byte of path: the zero") == 0) record.ModelPath[0] = '\0';
    std::memcpy(bytes.data(), &record, sizeof record);
    if (c.PathUnterminated) std::memset(bytes.data() + kRequestFixedSize, 'p', bytes.size() - kRequestFixedSize);
    SkpSettings settings;
    settings.ModelPath = "unchanged";
    bool accepted = CopyRequestRecord(bytes.data(), c.Size, settings);
    EXPECT_EQ(accepted, c.Accepted);
    EXPECT_EQ(settings.ModelPath, accepted ? c.Path : "unchanged");
  }
  SkpSettings settings;
  EXPECT_FALSE(CopyRequestRecord(nullptr, sizeof(SkpRequestRecord), settings));
}

constexpr const char* kOneFace =
    "{v7 pondrel fixture}\n"
    "layer 10 Layer0\n"
    "face 30 points=0,0,0;1,0,0;1,1,0\n";

// Refused requests: the helper sends nothing and waits until it is closed.
TEST(HostileRequest, RefusedRequestsSendNothing) {
  const std::vector<std::vector<std::string>> refused = {
      {"--request-size", "300"},
      {"--request-size", std::to_string(kRequestFixedSize)},
      {"--request-size", std::to_string(kRequestFixedSize + 4)},  // the path is cut before its zero
      {"--unterminated", "folder"},
      {"--unterminated", "path"},
  };
  for (auto args : refused) {
    SCOPED_TRACE(args.back());
    args.insert(args.end(), {"--close-after", "700"});
    LaunchResult run = RunFixture(kOneFace, args);
    EXPECT_TRUE(run.HasLine("request-answer 1"));
    EXPECT_TRUE(run.OfKind("msg").empty()) << run.OfKind("msg").front()->Line;
    EXPECT_TRUE(run.OfKind("rec").empty());
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

TEST(HostileRequest, SecondRequestIsNotServed) {
  LaunchResult run = RunFixture(kOneFace, {"--second-request"});
  std::vector<std::string> sequence = run.Sequence();
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1035 21 0"), 1);
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1035 80 0"), 1);
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "rec 8"), 1);
  EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1038 0 0"), 1);
  EXPECT_EQ(run.HelperExitCode(), 0);
}

TEST(HostileRequest, RecordOfAnotherKindIsIgnored) {
  LaunchResult run = RunFixture(kOneFace, {"--other-kind"});
  EXPECT_EQ(run.OfKind("request-answer").size(), 2u);
  EXPECT_TRUE(run.HasLine("msg 1038 0 0"));
  EXPECT_EQ(run.HelperExitCode(), 0);
}

}  // namespace
}  // namespace pondrel::test
