// Rendering options, shadow settings and views.
#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

// SkpBreakDownTime is called directly, without the launcher. The cases cover the epoch, day
// boundaries, a leap day, negative seconds and both ends of the signed 32-bit range. Results such
// as 86399 giving 23:59 show that seconds are dropped, not rounded.
TEST(ShadowTime, BrokenDownInUtc) {
  struct Case {
    int64_t Seconds;
    int32_t Year, Month, Day, Hour, Minute;
  } cases[] = {
      {0, 1970, 1, 1, 0, 0},
      {86399, 1970, 1, 1, 23, 59},
      {86400, 1970, 1, 2, 0, 0},
      {951782400, 2000, 2, 29, 0, 0},
      {1700000000, 2023, 11, 14, 22, 13},
      {-1, 1969, 12, 31, 23, 59},
      {2147483647, 2038, 1, 19, 3, 14},
      {-2147483647 - 1, 1901, 12, 13, 20, 45},
  };
  for (const Case& c : cases) {
    SkpShadowInfoRecord record{};
    SkpBreakDownTime(c.Seconds, record);
    EXPECT_EQ(record.Year, c.Year) << c.Seconds;
    EXPECT_EQ(record.Month, c.Month) << c.Seconds;
    EXPECT_EQ(record.Day, c.Day) << c.Seconds;
    EXPECT_EQ(record.Hour, c.Hour) << c.Seconds;
    EXPECT_EQ(record.Minute, c.Minute) << c.Seconds;
  }
}

// Expects exactly one rendering options record. When none arrives, it returns a zeroed record so
// that the caller's field checks fail instead of dereferencing an empty list.
SkpRenderingOptionsRecord Options(const std::string& model) {
  LaunchResult run = RunFixture("{v7}\n" + model);
  auto records = run.Records(SKPCD_RENDERING_OPTIONS);
  EXPECT_EQ(records.size(), 1u);
  return records.empty() ? SkpRenderingOptionsRecord{} : Decode<SkpRenderingOptionsRecord>(*records[0]);
}

TEST(RenderingOptions, OnlyTheExactDictionaryAndKeysAreRead) {
  // Another letter case of the dictionary name or of a key is not read, nor
  // a name or key that only begins with the right text up to a zero.
  const std::string zero(1, '\0');
  // The zero survives because the literal is joined to a std::string, and a std::string keeps
  // embedded zeros.
  const std::string nameWithZero = "dictionary RenderingOptions" + zero + "x\nentry Texture b 1\n";
  const std::string keyWithZero = "entry SilhouetteWidth" + zero + "x i 5\n";
  auto options = Options("dictionary renderingoptions\nentry EdgeColorMode i 2\n" + nameWithZero +
                         "dictionary RenderingOptions\nentry edgecolormode i 3\nentry RenderMode i 4\n"
                         "entry Unknown i 9\n" +
                         keyWithZero);
  // EdgeColorMode stays 0 even though two dictionaries set it, because one dictionary name and one
  // key differ only in letter case.
  EXPECT_EQ(options.EdgeColorMode, 0);
  EXPECT_EQ(options.Texture, 0);
  EXPECT_EQ(options.SilhouetteWidth, 0);
  // Only RenderMode, spelled exactly and inside the exactly named dictionary, is read; the unknown
  // key is skipped without effect.
  EXPECT_EQ(options.RenderMode, 4);
}

// A second dictionary of the same name overwrites only the keys it sets, so SilhouetteWidth keeps
// the 7 from the first one.
TEST(RenderingOptions, LaterDictionaryOverwritesAndValuesConvert) {
  auto options = Options(
      "dictionary RenderingOptions\nentry RenderMode i 1\nentry SilhouetteWidth i 7\n"
      "dictionary RenderingOptions\nentry RenderMode i 2\n"
      "entry EdgeDisplayMode d -3.0\n"       // converted, then stored as 1
      "entry DrawSilhouettes i 5\n"          // to a boolean
      "entry Texture s 1\n"                  // text converts to a boolean too
      "entry ForegroundColor i 0x10203\n"    // to an unsigned integer
      "entry FaceFrontColor s notanumber\n"  // conversion fails: stays 0
      "entry FaceBackColor u 4294967295\n");
  EXPECT_EQ(options.RenderMode, 2);
  EXPECT_EQ(options.SilhouetteWidth, 7);
  EXPECT_EQ(options.EdgeDisplayMode, 1);
  EXPECT_EQ(options.DrawSilhouettes, 1);
  EXPECT_EQ(options.Texture, 1);
  EXPECT_EQ(options.ForegroundColor, 0x10203u);
  EXPECT_EQ(options.FaceFrontColor, 0u);
  // 4294967295 fills the unsigned field with all bits set.
  EXPECT_EQ(options.FaceBackColor, 0xFFFFFFFFu);
}

TEST(RenderingOptions, MissingDictionaryGivesBlackDefaults) {
  LaunchResult run = RunFixture("{v7}\n");
  auto options = Decode<SkpRenderingOptionsRecord>(*run.Records(SKPCD_RENDERING_OPTIONS).at(0));
  EXPECT_EQ(options.FaceFrontColor, 0u);
  // The second material record has index -1 and colour 0 when the model has no rendering options.
  auto front = Decode<SkpMaterialRecord>(*run.Records(SKPCD_MATERIAL).at(1));
  EXPECT_EQ(front.MaterialIndex, -1);
  EXPECT_EQ(front.Colour, 0u);
}

// Shadow keys match without regard to letter case, but only with their own type. Longitude and
// DaylightSavings given as i are skipped, and so is the Longitude key followed by a zero. Year
// stays 0 because ShadowTime_time_t came as d.
TEST(ShadowInfo, KeysWithoutCaseAndOnlyTheirOwnType) {
  const std::string keyWithZero = "shadow Longitude" + std::string(1, '\0') + "x d 3\n";
  LaunchResult run =
      RunFixture("{v7}\n" + keyWithZero +
                 "shadow LATITUDE d 12.5\n"
                 "shadow Longitude i 7\n"  // wrong type: ignored
                 "shadow displayshadows b 1\n"
                 "shadow DaylightSavings i 1\n"    // wrong type: ignored
                 "shadow ShadowTime_time_t d 0\n"  // wrong type: ignored
                 "shadow tzoffset d -5\n"
                 "shadow North-Angle d 33\n");  // not the same key, whatever a linguistic comparison says
  auto shadow = Decode<SkpShadowInfoRecord>(*run.Records(SKPCD_SHADOW_INFO).at(0));
  EXPECT_EQ(shadow.Latitude, 12.5f);
  EXPECT_EQ(shadow.Longitude, 0.0f);
  EXPECT_EQ(shadow.DisplayShadows, 1);
  EXPECT_EQ(shadow.DaylightSavings, 0);
  EXPECT_EQ(shadow.Year, 0);
  EXPECT_EQ(shadow.TZOffset, -5.0f);
  EXPECT_EQ(shadow.NorthAngle, 0.0f);
}

// Collects the Name of every view record, in the order the records arrived.
std::vector<std::string> ViewNames(const LaunchResult& run) {
  std::vector<std::string> names;
  for (const Event* event : run.Records(SKPCD_VIEW)) names.push_back(Decode<SkpViewRecord>(*event).Name);
  return names;
}

// With pages, there is one view per page that has a camera. With no pages, or pages without
// cameras, there is one unnamed view from the current camera. A model with neither gives no views.
TEST(Views, PagesOrCurrentCamera) {
  const std::string camera = "camera eye=1,2,3 target=4,5,6 a=50 flag=1 b=0.5 c=0.25\n";
  struct Case {
    const char* Name;
    std::string Model;
    std::vector<std::string> Views;
  } cases[] = {
      {"pages",
       "pages\npage A eye=0,0,1 target=0,0,0\npage B nocamera\npage C eye=0,0,2 target=0,0,0\n" + camera,
       {"A", "C"}},
      {"no pages", camera, {""}},
      {"pages without cameras", "pages\npage B nocamera\n" + camera, {""}},
      {"nothing", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ViewNames(RunFixture("{v7}\n" + c.Model)), c.Views);
  }
  LaunchResult run = RunFixture("{v7}\n" + camera);
  // The camera's eye, target and extra values arrive unchanged in the first view record.
  auto view = Decode<SkpViewRecord>(*run.Records(SKPCD_VIEW).at(0));
  EXPECT_EQ(view.Eye[2], 3.0);
  EXPECT_EQ(view.Target[0], 4.0);
  EXPECT_EQ(view.CameraValueA, 50.0);
  EXPECT_EQ(view.CameraFlag, 1);
  EXPECT_EQ(view.CameraValueB, 0.5);
  EXPECT_EQ(view.CameraValueC, 0.25);
  // ReadViews=0 sends no view record, even though the model has a camera.
  EXPECT_TRUE(ViewNames(RunFixture("{v7}\n" + camera, {"--set", "ReadViews=0"})).empty());
}

}  // namespace
}  // namespace pondrel::test
