// Texture file names and the write-and-accept hand-shake.
#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

using Sequence = std::vector<std::string>;

// Each reported name keeps only its last component after '\', '/' or a one-letter drive colon. Its
// extension is tested case-blind: .tga, .tif, .tiff and .psd become .png, any other extension
// stays. Only the last dot counts, so "a.b.tga" gives "a.b.png" and "scan.tiff2" is kept. A name
// ending in a separator, or a bare drive, gives "".
TEST(TextureFileName, FromTheReportedName) {
  struct Case {
    const char* Reported;
    const char* Name;
  } cases[] = {
      {"C:\\maps\\stone.tga", "stone.png"},
      {"d:stone.bmp", "stone.bmp"},  // drive-relative
      {"a?b.jpg", "a_b.jpg"},        // '?' cannot be in a file name
      {"maps/a??.jpg", "a__.jpg"},
      {"wood.TIF", "wood.png"},
      {"x.tiff", "x.png"},
      {"y.PSD", "y.png"},
      {"z.Tga", "z.png"},
      {"a.b.tga", "a.b.png"},
      {"scan.tiff2", "scan.tiff2"},
      {"noext", "noext"},
      {"dir.tga/file", "file"},
      {"C:\\maps\\", ""},  // trailing separator
      {"maps/", ""},
      {"", ""},
      {"c:", ""},
      {"/abs/unix/path.png", "path.png"},
      // Other characters that cannot be in a file name (':' would name a
      // stream of another file).
      {"maps\\a:b*c<d>e|f\"g.jpg", "a_b_c_d_e_f_g.jpg"},
      {"x\x01y.png", "x_y.png"},
      {"ab:stream.png", "ab_stream.png"},
  };
  // The reported name is streamed on failure so the failing case can be told apart.
  for (const Case& c : cases) EXPECT_EQ(SkpTextureFileName(c.Reported), c.Name) << c.Reported;
}

// The folder is joined as given, with no separator added. So 249 'f' plus the ten-character name
// give exactly 259 characters and pass, while 250 give 260 and are refused.
TEST(TextureFileName, JoinedPathMustFitItsField) {
  std::string path;
  ASSERT_TRUE(SkpJoinTexturePath("D:\\out\\", "stone.png", path));
  EXPECT_EQ(path, "D:\\out\\stone.png");
  EXPECT_TRUE(SkpJoinTexturePath(std::string(249, 'f'), "0123456789", path));
  EXPECT_EQ(path.size(), 259u);
  // The sentinel shows that a refused join leaves the output string untouched.
  path = "unchanged";
  EXPECT_FALSE(SkpJoinTexturePath(std::string(250, 'f'), "0123456789", path));
  EXPECT_EQ(path, "unchanged");
  // No name: no path, not the folder itself.
  EXPECT_FALSE(SkpJoinTexturePath("D:\\out\\", "", path));
  EXPECT_EQ(path, "unchanged");
}

// Two materials whose texture paths differ only in letter case and folder. The extra material text
// goes after them and before the faces.
std::string TextureModel(const std::string& extraMaterial = "") {
  return "{v7}\n"
         "layer 1 Layer0\n"
         "material 20 Stone textured texture=C:\\maps\\Stone.tga width=2 height=2\n"
         "material 21 Rock textured texture=D:\\other\\STONE.TGA\n" +
         extraMaterial +
         "face 30 front=20 points=0,0,0;1,0,0;1,1,0\n"
         "face 31 front=21 points=0,0,1;1,0,1;1,1,1\n";
}

// Keeps only records of list 0. That list starts with the two default materials (indices -2 and
// -1, see DefaultsWithoutModelMaterials), so a model's first material is at position 2.
std::vector<SkpMaterialRecord> FaceMaterials(const LaunchResult& run) {
  std::vector<SkpMaterialRecord> result;
  for (const Event* event : run.Records(SKPCD_MATERIAL)) {
    auto record = Decode<SkpMaterialRecord>(*event);
    if (record.ListId == 0) result.push_back(record);
  }
  return result;
}

// Two textures that differ only in letter case are written once; the
// second material takes the first one's acceptance.
TEST(TextureFiles, SameFileInOtherCaseIsWrittenOnce) {
  // Runs once with the acceptance answered 1 and once with 0; both textured materials must end
  // with that answer.
  for (int accept : {1, 0}) {
    SCOPED_TRACE(accept);
    std::string folder = ScratchDir();
    LaunchResult run = RunFixture(TextureModel(), {"--folder", folder, "--accept", std::to_string(accept)});
    ASSERT_TRUE(run.HasLine("msg 1038 0 0"));
    auto textures = run.Records(SKPCD_TEXTURE_FILE);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_STREQ(Decode<SkpTextureFileRecord>(*textures[0]).Path, (folder + "Stone.png").c_str());
    Sequence sequence = run.Sequence();
    // One 1035 22 1 and one 1052 message mean the hand-shake ran once for both materials.
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1035 22 1"), 1);
    EXPECT_EQ(std::count(sequence.begin(), sequence.end(), "msg 1052 0 0"), 1);
    auto materials = FaceMaterials(run);
    // Four entries: the two defaults, then Stone and Rock.
    ASSERT_EQ(materials.size(), 4u);
    EXPECT_STREQ(materials[2].TextureFile, (folder + "Stone.png").c_str());
    // The second material carries its own spelling of the name, although only Stone.png was
    // written.
    EXPECT_STREQ(materials[3].TextureFile, (folder + "STONE.png").c_str());
    EXPECT_EQ(materials[2].SharedSides, accept);
    EXPECT_EQ(materials[3].SharedSides, accept);
    // The written file must exist on disk, not only be reported.
    EXPECT_NE(GetFileAttributesA((folder + "Stone.png").c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

// Without --accept the fixture never answers, and the material ends with SharedSides 0.
TEST(TextureFiles, UnansweredFileIsNotAccepted) {
  LaunchResult run = RunFixture(TextureModel(), {"--folder", ScratchDir()});
  auto materials = FaceMaterials(run);
  ASSERT_EQ(materials.size(), 4u);
  EXPECT_EQ(materials[2].SharedSides, 0);
}

// An acceptance that arrives outside the hand-shake is not taken: the
// written list belongs to the worker.
TEST(TextureFiles, LateAcceptanceIsIgnored) {
  // The fixture sends its acceptance only when it sees msg 1037 0 2, after the hand-shake. The
  // "ack" line proves it was delivered, so the 0 results come from ignoring it.
  LaunchResult run = RunFixture(TextureModel(), {"--folder", ScratchDir(), "--ack-at", "msg 1037 0 2"});
  EXPECT_TRUE(run.HasLine("ack"));
  auto materials = FaceMaterials(run);
  ASSERT_EQ(materials.size(), 4u);
  EXPECT_EQ(materials[2].SharedSides, 0);
  EXPECT_EQ(materials[3].SharedSides, 0);
}

// The material is marked writefails, so the write step is entered and then fails.
TEST(TextureFiles, FailedWriteAnnouncesNothingButEndsTheStep) {
  std::string model =
      "{v7}\nlayer 1 Layer0\n"
      "material 22 Broken textured texture=broken.png writefails\n"
      "face 30 front=22 points=0,0,0;1,0,0;1,1,0\n";
  LaunchResult run = RunFixture(model, {"--folder", ScratchDir(), "--accept", "1"});
  Sequence sequence = run.Sequence();
  auto at = std::find(sequence.begin(), sequence.end(), "msg 1035 22 1");
  ASSERT_NE(at, sequence.end());
  // The step's opening 1035 22 1 must be followed directly by the closing 1035 23 0, even though
  // nothing was written.
  EXPECT_EQ(*(at + 1), "msg 1035 23 0");
  EXPECT_TRUE(run.Records(SKPCD_TEXTURE_FILE).empty());
  EXPECT_FALSE(run.HasLine("msg 1052"));
  // The run still reaches its 1038 0 0 message after the failed write.
  EXPECT_TRUE(run.HasLine("msg 1038 0 0"));
}

// A path that does not fit 259 characters, or a reported name that ends
// with a separator, gets no texture file at all.
TEST(TextureFiles, PathsThatGiveNoFile) {
  struct Case {
    const char* Name;
    std::string Folder, Texture;
  } cases[] = {
      {"overlong path", ScratchDir() + std::string(250, 'd') + "\\", "C:\\maps\\Stone.tga"},
      {"trailing separator", ScratchDir(), "C:\\maps\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string model = "{v7}\nlayer 1 Layer0\nmaterial 20 Stone textured texture=" + c.Texture +
                        " width=2 height=2\nface 30 front=20 points=0,0,0;1,0,0;1,1,0\n";
    LaunchResult run = RunFixture(model, {"--folder", c.Folder, "--accept", "1"});
    ASSERT_TRUE(run.HasLine("msg 1038 0 0"));
    EXPECT_TRUE(run.Records(SKPCD_TEXTURE_FILE).empty());
    EXPECT_FALSE(run.HasLine("msg 1035 22"));
    auto materials = FaceMaterials(run);
    // Two defaults plus the single model material.
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_STREQ(materials[2].TextureFile, "");
    EXPECT_EQ(materials[2].TextureWidth, 2.0);  // the size is still read
  }
}

// TextureFiles=0 skips the hand-shake and leaves every TextureFile empty.
TEST(TextureFiles, SwitchedOffTextureFiles) {
  LaunchResult run = RunFixture(TextureModel(), {"--folder", ScratchDir(), "--set", "TextureFiles=0"});
  EXPECT_TRUE(run.Records(SKPCD_TEXTURE_FILE).empty());
  EXPECT_FALSE(run.HasLine("msg 1035 22"));
  for (const auto& material : FaceMaterials(run)) EXPECT_STREQ(material.TextureFile, "");
}

// Names longer than their 128-character fields are cut, in every record
// that carries one.
TEST(Materials, LongNamesAreCutToTheirField) {
  // Every record kind is given the same 300-character name: layer, material, page, group, face and
  // edge.
  std::string name(300, 'n');
  LaunchResult run = RunFixture("{v7}\nlayer 1 " + name + "\nmaterial 20 " + name + "\npages\npage " + name +
                                " eye=0,0,1 target=0,0,0\ngroup 30 name=" + name +
                                "\n  face 31 points=0,0,0;1,0,0;1,1,0\n  edge 32 from=0,0,0 to=1,1,1\nend\n");
  ASSERT_TRUE(run.HasLine("msg 1038 0 0"));
  // 127 characters plus the terminator fill a 128-character field.
  const std::string cut = name.substr(0, 127);
  auto materials = FaceMaterials(run);
  ASSERT_EQ(materials.size(), 3u);
  EXPECT_EQ(std::string(materials[2].Name), cut);
  EXPECT_EQ(std::string(Decode<SkpLayerRecord>(*run.Records(SKPCD_LAYER).at(0)).Name), cut);
  EXPECT_EQ(std::string(Decode<SkpViewRecord>(*run.Records(SKPCD_VIEW).at(0)).Name), cut);
  EXPECT_EQ(std::string(Decode<SkpFaceGroupRecord>(*run.Records(SKPCD_FACE_GROUP).at(0)).Name), cut);
  EXPECT_EQ(std::string(Decode<SkpEdgeSetRecord>(*run.Records(SKPCD_EDGE_SET).at(0)).Name), cut);
}

TEST(Materials, DefaultsWithoutModelMaterials) {
  // With no model materials, only the defaults remain. The EdgeColorMode setting of 1 adds a third
  // one in list 1.
  LaunchResult run = RunFixture("{v7}\nrender EdgeColorMode i 1\n");
  std::vector<std::pair<int, int>> lists;
  for (const Event* event : run.Records(SKPCD_MATERIAL)) {
    auto record = Decode<SkpMaterialRecord>(*event);
    lists.push_back({record.ListId, record.MaterialIndex});
  }
  EXPECT_EQ(lists, (std::vector<std::pair<int, int>>{{0, -2}, {0, -1}, {1, -3}}));
}

TEST(Materials, ScalarValueAndReadMaterialsSwitch) {
  std::string model = "{v7}\nmaterial 20 Glass colour=0x123456 scalar=0.25\n";
  auto with = FaceMaterials(RunFixture(model));
  ASSERT_EQ(with.size(), 3u);
  EXPECT_EQ(with[2].ScalarValue, 0.25);
  EXPECT_EQ(with[2].SharedSides, 1);
  EXPECT_EQ(with[2].SdkColour, 0x123456u);
  EXPECT_EQ(with[2].Colour, 0xDCFFFFu);  // the material does not use its colour
  // ReadMaterials=0 drops the model's material, leaving only the two defaults of list 0.
  EXPECT_EQ(FaceMaterials(RunFixture(model, {"--set", "ReadMaterials=0"})).size(), 2u);
}

}  // namespace
}  // namespace pondrel::test
