// Face groups, material pairs, meshes and their point lists.
#include <array>

#include "LauncherHarness.h"
#include "SkpSceneReader.h"

namespace pondrel::test {
namespace {

using Ints = std::vector<int32_t>;
using Points = std::vector<std::array<double, 3>>;

TEST(PointKey, SamePointExactlyWhenKeysAreEqual) {
  SkpPointList list;
  bool added = false;
  EXPECT_EQ(list.Add({1.0, 2.0, 3.0}, &added), 0);
  EXPECT_TRUE(added);
  EXPECT_EQ(list.Add({1.000000001, 2.0, 3.0}, &added), 0);  // the same at 8 decimals
  EXPECT_FALSE(added);
  EXPECT_EQ(list.Add({1.00000001, 2.0, 3.0}, &added), 1);
  EXPECT_TRUE(added);
  EXPECT_EQ(list.Add({-0.0, 0.0, 0.0}), 2);
  EXPECT_EQ(list.Add({0.0, 0.0, 0.0}), 3);  // "-0.00000000" is another key
  EXPECT_EQ(SkpPointKey({1.5, -2.0, 0.0}), "x1.50000000y-2.00000000z0.00000000");
}

TEST(PointKey, HugeCoordinatesKeepDistinctKeys) {
  // Such keys are longer than 131 characters; they are never cut.
  SkpPoint a{1e300, 1e300, 1e300}, b{1e300, 1e300, 2e300};
  EXPECT_GT(SkpPointKey(a).size(), 131u);
  EXPECT_NE(SkpPointKey(a), SkpPointKey(b));
  SkpPointList list;
  EXPECT_EQ(list.Add(a), 0);
  EXPECT_EQ(list.Add(b), 1);
  EXPECT_EQ(list.Add(a), 0);
}

struct MeshView {
  int32_t Index = 0;
  Points Positions, Normals, FrontUvs, BackUvs;
  std::vector<SkpFaceRecord> FaceRecords;
};

struct GroupView {
  SkpFaceGroupRecord Group{};
  Ints Front, Back;
  std::vector<MeshView> Meshes;
};

// Reassembles face groups from the records of a run.
std::vector<GroupView> Groups(const LaunchResult& run) {
  std::vector<GroupView> groups;
  for (const Event* event : run.OfKind("rec")) {
    switch (event->RecordKind) {
      case SKPCD_FACE_GROUP:
        groups.push_back({Decode<SkpFaceGroupRecord>(*event), {}, {}, {}});
        break;
      case SKPCD_FACE_GROUP_INDICES: {
        auto r = Decode<SkpFaceGroupIndicesRecord>(*event);
        for (int k = 0; k < r.Count; ++k) {
          groups.back().Front.push_back(r.FrontMaterial[k]);
          groups.back().Back.push_back(r.BackMaterial[k]);
        }
        break;
      }
      case SKPCD_FACE_VALUE:
        groups.back().Meshes.push_back({Decode<SkpFaceValueRecord>(*event).MeshIndex, {}, {}, {}, {}, {}});
        break;
      case SKPCD_FACE_POINTS:
      case SKPCD_FACE_NORMALS:
      case SKPCD_FACE_FRONT_UV:
      case SKPCD_FACE_BACK_UV: {
        auto r = Decode<SkpFacePointsRecord>(*event);
        MeshView& mesh = groups.back().Meshes.back();
        Points* lists[] = {&mesh.Positions, &mesh.Normals, &mesh.FrontUvs, &mesh.BackUvs};
        for (int k = 0; k < r.Count; ++k)
          lists[event->RecordKind - SKPCD_FACE_POINTS]->push_back({r.Point[k][0], r.Point[k][1], r.Point[k][2]});
        break;
      }
      case SKPCD_FACE:
        groups.back().Meshes.back().FaceRecords.push_back(Decode<SkpFaceRecord>(*event));
        break;
      default:
        break;
    }
  }
  return groups;
}

Ints Slots(const MeshView& mesh) {
  Ints slots;
  for (const auto& r : mesh.FaceRecords)
    for (int k = 0; k < r.Count; ++k) slots.push_back(r.MaterialSlot[k]);
  return slots;
}

const char* kThreeMaterials =
    "{v7}\nlayer 1 Layer0\nmaterial 3 A\nmaterial 4 B\n"
    "face 10 front=3 points=0,0,0;1,0,0;1,1,0\n"
    "face 11 front=4 points=0,0,1;1,0,1;1,1,1\n"
    "face 12 front=3 points=0,0,2;1,0,2;1,1,2\n";

TEST(MaterialPairs, OneMeshPerPair) {
  auto groups = Groups(RunFixture(kThreeMaterials, {"--set", "MeshPerMaterialPair=1"}));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].Group.MeshPerMaterialPair, 1);
  EXPECT_EQ(groups[0].Front, (Ints{3, 4}));
  ASSERT_EQ(groups[0].Meshes.size(), 2u);
  EXPECT_EQ(groups[0].Meshes[0].Index, 0);
  EXPECT_EQ(groups[0].Meshes[1].Index, 1);
  EXPECT_EQ(Slots(groups[0].Meshes[0]), (Ints{0, 0}));
  EXPECT_EQ(Slots(groups[0].Meshes[1]), (Ints{1}));
  EXPECT_EQ(groups[0].Meshes[0].Positions.size(), 6u);
}

TEST(MaterialPairs, OneMeshForTheGroup) {
  for (const char* value : {"0", "2"}) {  // only exactly 1 makes a mesh per pair
    auto groups = Groups(RunFixture(kThreeMaterials, {"--set", std::string("MeshPerMaterialPair=") + value}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Group.MeshPerMaterialPair, 0);
    EXPECT_EQ(groups[0].Front, (Ints{3, 4, 3}));
    ASSERT_EQ(groups[0].Meshes.size(), 1u);
    EXPECT_EQ(groups[0].Meshes[0].Index, 0);
    EXPECT_EQ(Slots(groups[0].Meshes[0]), (Ints{0, 1, 0}));
  }
}

TEST(FaceGroups, KeyedByLayerAndVisibility) {
  auto groups =
      Groups(RunFixture("{v7}\nlayer 1 Layer0\nlayer 2 Walls\n"
                        "face 10 points=0,0,0;1,0,0;1,1,0\n"
                        "face 11 layer=2 points=0,0,0;1,0,0;1,1,0\n"
                        "face 12 points=1,0,0;2,0,0;1,1,0\n"));
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_STREQ(groups[0].Group.Name, "Layer0");
  EXPECT_STREQ(groups[1].Group.Name, "Walls");
  EXPECT_EQ(Slots(groups[0].Meshes[0]).size(), 2u);
  // The corners that two faces share are stored once.
  EXPECT_EQ(groups[0].Meshes[0].Positions.size(), 4u);
  EXPECT_EQ(groups[1].Meshes[0].Positions.size(), 3u);
}

// The front of a face painted only on its back shows the back material when
// that material's sides are shared, also when the group is one-sided.
TEST(SharedSides, BackOnlyPaintShowsOnTheFront) {
  std::string model =
      "{v7}\nlayer 1 Layer0\nmaterial 20 Paint scalar=0.5\nmaterial 21 Plain\n"
      "face 10 back=20 points=0,0,0;1,0,0;1,1,0\n"
      "face 11 back=21 points=0,0,1;1,0,1;1,1,1\n";
  for (const char* twoSided : {"0", "1"}) {
    SCOPED_TRACE(twoSided);
    auto groups = Groups(RunFixture(model, {"--set", std::string("TwoSided=") + twoSided}));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Front, (Ints{20, -1}));
    if (twoSided[0] == '1') {
      EXPECT_EQ(groups[0].Back, (Ints{20, 21}));
      EXPECT_EQ(groups[0].Meshes[1].FaceRecords[0].BackMaterial[0], 21);
    } else {
      EXPECT_EQ(groups[0].Meshes[0].FaceRecords[0].BackMaterial[0], -2);
    }
    EXPECT_EQ(groups[0].Meshes[0].FaceRecords[0].FrontMaterial[0], 20);
  }
}

TEST(SharedSides, TwoSidedFrontOnlyPaintShowsOnTheBack) {
  std::string model =
      "{v7}\nlayer 1 Layer0\nmaterial 20 Paint scalar=0.5\n"
      "face 10 front=20 points=0,0,0;1,0,0;1,1,0\n";
  auto groups = Groups(RunFixture(model, {"--set", "TwoSided=1"}));
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].Group.TwoSided, 1);
  EXPECT_EQ(groups[0].Front, (Ints{20}));
  EXPECT_EQ(groups[0].Back, (Ints{20}));
  auto oneSided = Groups(RunFixture(model));
  EXPECT_EQ(oneSided[0].Group.TwoSided, 0);
  EXPECT_EQ(oneSided[0].Meshes[0].FaceRecords[0].BackMaterial[0], -2);
}

// Texture coordinates: an inherited material is scaled by its texture size;
// the back side is read from the back of the mapping.
TEST(TextureCoordinates, InheritedFrontAndOwnBack) {
  std::string model =
      "{v7}\nlayer 1 Layer0\n"
      "material 21 Wood textured texture=wood.png width=2 height=4\n"
      "group 30 material=21\n"
      "  face 31 points=0,0,0;2,0,0;2,4,0\n"
      "end\n"
      "face 32 back=21 points=0,0,0;1,0,0;1,3,0\n";
  std::vector<std::string> args = {"--folder", ScratchDir(), "--set", "TwoSided=1"};
  auto groups = Groups(RunFixture(model, args));
  ASSERT_EQ(groups.size(), 2u);
  // The top-level face (sent first): own back, two-sided: (u, v, q) = (2y, 2x, 2).
  const MeshView& top = groups[0].Meshes[0];
  EXPECT_EQ(top.FrontUvs, (Points{{0, 0, 0}}));
  EXPECT_EQ(top.BackUvs, (Points{{0, 0, 0}, {0, 1, 0}, {3, 1, 0}}));
  EXPECT_EQ(top.FaceRecords[0].BackUv[0][0], 0);
  EXPECT_EQ(top.FaceRecords[0].BackUv[0][1], 1);
  EXPECT_EQ(top.FaceRecords[0].BackUv[0][2], 2);
  // The face in the group inherits the group's material: u / 2, v / 4.
  const MeshView& inner = groups[1].Meshes[0];
  EXPECT_EQ(inner.FrontUvs, (Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(groups[1].Front, (Ints{21}));
  // Without texture coordinates only the (0, 0, 0) entries remain.
  args.insert(args.end(), {"--set", "TextureCoordinates=0"});
  auto plain = Groups(RunFixture(model, args));
  EXPECT_EQ(plain[1].Meshes[0].FrontUvs, (Points{{0, 0, 0}}));
  EXPECT_EQ(plain[1].Meshes[0].FaceRecords[0].FrontUv[0][2], 0);
}

// Edge flags from the loops when the face reports no edge chains: either
// direction matches, each loop segment once.
TEST(EdgeFlags, LoopsMatchInEitherDirection) {
  auto groups = Groups(RunFixture("{v7}\nface 10 nochains points=0,0,0;2,0,0;2,2,0;0,2,0\n"));
  ASSERT_EQ(groups.size(), 1u);
  const SkpFaceRecord& r = groups[0].Meshes[0].FaceRecords.at(0);
  ASSERT_EQ(r.Count, 2);
  EXPECT_EQ((Ints{r.EdgeFlag[0][0], r.EdgeFlag[0][1], r.EdgeFlag[0][2]}), (Ints{1, 1, 0}));
  EXPECT_EQ((Ints{r.EdgeFlag[1][0], r.EdgeFlag[1][1], r.EdgeFlag[1][2]}), (Ints{0, 1, 1}));
}

TEST(FaceGroups, FaceGroupWithoutTrianglesStillCountsInTheTransfer) {
  // A degenerate face (two points) gives a face group without triangles.
  LaunchResult run = RunFixture(
      "{v7}\nlayer 1 Layer0\nlayer 2 Walls\n"
      "face 10 points=0,0,0;1,0,0\n"
      "face 11 layer=2 points=0,0,0;1,0,0;1,1,0\n");
  std::vector<std::string> sequence = run.Sequence();
  auto transfer = std::find(sequence.begin(), sequence.end(), "msg 1035 80 0");
  ASSERT_NE(transfer, sequence.end());
  EXPECT_NE(std::find(transfer, sequence.end(), "msg 1045 0 2"), sequence.end());
  auto first = std::find(transfer, sequence.end(), "msg 1037 0 0");
  ASSERT_NE(first, sequence.end());
  EXPECT_EQ(*(first + 1), "msg 1037 0 1");  // no record 9 for the empty group
  EXPECT_EQ(run.Records(SKPCD_FACE_GROUP).size(), 1u);
  // Only Walls carries triangles.
  auto layers = run.Records(SKPCD_LAYER);
  EXPECT_EQ(Decode<SkpLayerRecord>(*layers[0]).Used, 0);
  EXPECT_EQ(Decode<SkpLayerRecord>(*layers[1]).Used, 1);
}

}  // namespace
}  // namespace pondrel::test
