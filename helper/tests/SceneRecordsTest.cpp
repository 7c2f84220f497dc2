// The record stream of a whole model, byte for byte.
#include <array>
#include <cstring>

#include "LauncherHarness.h"

namespace pondrel::test {
namespace {

using Sequence = std::vector<std::string>;

// Copies the whole object representation, so the comparison covers every byte of a record, not
// only its named fields.
template <class Record>
std::vector<uint8_t> Bytes(const Record& record) {
  std::vector<uint8_t> bytes(sizeof record);
  std::memcpy(bytes.data(), &record, sizeof record);
  return bytes;
}

// Zero-fills the field first and copies at most size - 1 characters. The field therefore always
// ends with a zero, and its unused tail is zero for the byte comparison.
void Name(char* field, size_t size, const char* text) {
  std::memset(field, 0, size);
  std::strncpy(field, text, size - 1);
}

// Sets the values shared by every expected material: colour 0xDCFFFF and 1.0 for the scalar and
// both texture sizes. Callers override what differs.
SkpMaterialRecord Material(uint8_t list, int32_t index, const char* name) {
  SkpMaterialRecord m{};
  m.ListId = list;
  m.MaterialIndex = index;
  Name(m.Name, sizeof m.Name, name);
  m.Colour = 0xDCFFFF;
  m.ScalarValue = m.TextureWidth = m.TextureHeight = 1.0;
  return m;
}

SkpViewRecord View(const char* name, std::array<double, 3> eye, double a, int32_t flag, double b, double c) {
  SkpViewRecord v{};
  Name(v.Name, sizeof v.Name, name);
  std::memcpy(v.Eye, eye.data(), sizeof v.Eye);
  v.CameraValueA = a;
  v.CameraFlag = flag;
  v.CameraValueB = b;
  v.CameraValueC = c;
  return v;
}

// i % 5 == 0 selects elements 0, 5, 10 and 15, the diagonal of a 4×4 matrix, giving identity.
// Elements 12 to 14 hold the translation, e.g. {5, 6, 7} for the group "Box".
SkpNodeRecord Node(int32_t id, int32_t parent, std::array<double, 3> translation) {
  SkpNodeRecord n{};
  for (int i = 0; i < 16; ++i) n.Transform[i] = (i % 5 == 0) ? 1.0 : 0.0;
  n.Transform[12] = translation[0];
  n.Transform[13] = translation[1];
  n.Transform[14] = translation[2];
  n.DefinitionIndex = -1;
  n.NodeId = id;
  n.ParentId = parent;
  return n;
}

SkpFaceGroupRecord FaceGroup(const char* name, int32_t layer) {
  SkpFaceGroupRecord g{};
  Name(g.Name, sizeof g.Name, name);
  g.LayerIndex = layer;
  g.Visible = 1;
  g.MeshPerMaterialPair = 1;
  return g;
}

// One material pair, with only its front index set.
SkpFaceGroupIndicesRecord Pairs(int32_t front) {
  SkpFaceGroupIndicesRecord r{};
  r.Count = 1;
  r.FrontMaterial[0] = front;
  return r;
}

SkpFacePointsRecord Points(std::vector<std::array<double, 3>> points) {
  SkpFacePointsRecord r{};
  r.Count = static_cast<int32_t>(points.size());
  for (size_t k = 0; k < points.size(); ++k) std::memcpy(r.Point[k], points[k].data(), sizeof r.Point[k]);
  return r;
}

struct Tri {
  std::array<int32_t, 3> Position, FrontUv, Edge;
  int32_t Front;
};

// Every triangle gets back material -2, the index of "_B_" in the expected material list.
SkpFaceRecord Faces(std::vector<Tri> triangles) {
  SkpFaceRecord r{};
  r.Count = static_cast<int32_t>(triangles.size());
  for (size_t k = 0; k < triangles.size(); ++k) {
    for (int c = 0; c < 3; ++c) {
      r.Position[k][c] = triangles[k].Position[static_cast<size_t>(c)];
      r.FrontUv[k][c] = triangles[k].FrontUv[static_cast<size_t>(c)];
      r.EdgeFlag[k][c] = triangles[k].Edge[static_cast<size_t>(c)];
    }
    r.FrontMaterial[k] = triangles[k].Front;
    r.BackMaterial[k] = -2;
  }
  return r;
}

TEST(GoldenStream, EveryRecordOfTheFixtureModel) {
  std::string folder = ScratchDir();
  // "--accept 1" makes the launcher accept the texture file, which the wood material's SharedSides
  // = 1 reflects.
  LaunchResult run = RunLauncher({"--model", FixtureDir() + "golden.skp", "--folder", folder, "--accept", "1"});

  const Sequence expectedSequence = {
      "msg 1035 21 0", "msg 1035 0 0", "msg 1035 23 0", "msg 1037 0 0", "msg 1036 0 0", "msg 1036 1 0", "msg 1045 0 2",
      // The face in the group: progress, then its texture file is written and accepted.
      "msg 1037 0 1", "msg 1036 0 0", "msg 1036 1 0", "msg 1035 22 1", "rec 3", "msg 1052 0 0", "msg 1035 23 0",
      // The top-level face.
      "msg 1037 0 2", "msg 1036 0 3", "msg 1036 1 1",
      // Transfer.
      "msg 1035 80 0", "rec 2", "rec 4", "rec 4", "rec 4", "rec 4", "rec 4", "rec 4", "rec 4", "rec 4", "rec 5",
      "rec 5", "rec 6", "rec 6", "rec 7", "msg 1045 0 2",
      // Root: its edge set, its face group.
      "rec 8", "rec 18", "rec 20", "rec 19", "msg 1037 0 0", "rec 9", "rec 10", "rec 11", "rec 12", "rec 12", "rec 13",
      "rec 14", "rec 15", "rec 16",
      // The group's node.
      "rec 8", "msg 1037 0 1", "rec 9", "rec 10", "rec 11", "rec 12", "rec 12", "rec 13", "rec 14", "rec 14", "rec 15",
      "rec 16",
      // The point, then done.
      "rec 17", "msg 1038 0 0"};
  // ASSERT stops the test here, because a different order would misalign every byte comparison
  // below.
  ASSERT_EQ(run.Sequence(), expectedSequence);

  std::string texturePath = folder + "Wood.png";
  SkpTextureFileRecord texture{};
  Name(texture.Path, sizeof texture.Path, texturePath.c_str());

  SkpRenderingOptionsRecord options{};
  options.EdgeDisplayMode = 1;
  options.DrawSilhouettes = 1;
  options.SilhouetteWidth = 3;
  options.EdgeColorMode = 2;
  options.RenderMode = 2;
  options.Texture = 1;
  options.ForegroundColor = 0x010203;
  options.FaceFrontColor = 0xAABBCC;
  options.FaceBackColor = 0x112233;

  // List 0 holds the face materials (-2, -1, 20, 21) and list 1 the edge colours (-3 to -6). Only
  // -4 is marked used, matching the root edge set's single colour index.
  SkpMaterialRecord back = Material(0, -2, "_B_");
  back.Colour = 0x112233;
  SkpMaterialRecord front = Material(0, -1, "_F_");
  front.Colour = 0xAABBCC;
  SkpMaterialRecord brick = Material(0, 20, "Brick");
  brick.Used = brick.UsedOnFront = 1;
  brick.Colour = brick.SdkColour = 0x0000FF;
  SkpMaterialRecord wood = Material(0, 21, "Wood");
  wood.Used = wood.UsedOnFront = 1;
  wood.SdkColour = 0x00FF00;
  Name(wood.TextureFile, sizeof wood.TextureFile, texturePath.c_str());
  wood.TextureWidth = 2.0;
  wood.TextureHeight = 4.0;
  wood.SharedSides = 1;  // the launcher accepted its texture file
  SkpMaterialRecord line = Material(1, -3, "_L_");
  line.SdkColour = 0x010203;
  SkpMaterialRecord x = Material(1, -4, "_X_");
  x.SdkColour = 0x0000FF;
  x.Used = x.UsedOnEdges = 1;
  SkpMaterialRecord y = Material(1, -5, "_Y_");
  y.SdkColour = 0x00FF00;
  SkpMaterialRecord z = Material(1, -6, "_Z_");
  z.SdkColour = 0xFF0000;

  // Walls stays unused because no face group or loose edge lies on it; the Box face lies on
  // Layer0.
  SkpLayerRecord layer0{}, walls{};
  Name(layer0.Name, sizeof layer0.Name, "Layer0");
  layer0.LayerIndex = 10;
  layer0.Used = layer0.Visible = 1;
  Name(walls.Name, sizeof walls.Name, "Walls");
  walls.LayerIndex = 11;
  walls.Visible = 1;

  SkpShadowInfoRecord shadow{};
  shadow.DisplayShadows = 1;
  shadow.Latitude = 47.5f;
  shadow.Longitude = 8.25f;
  shadow.NorthAngle = 10.0f;
  shadow.Year = 1970;
  shadow.Month = 1;
  shadow.Day = 1;
  shadow.Hour = 23;
  shadow.Minute = 59;
  shadow.TZOffset = 1.0f;
  shadow.BoxCorner[0] = -1.0;
  shadow.BoxCorner[1] = -2.0;
  shadow.BoxDiagonal = 13.0f;

  SkpEdgeSetRecord edgeSet{};
  Name(edgeSet.Name, sizeof edgeSet.Name, "Layer0");
  edgeSet.LayerIndex = 10;
  edgeSet.Visible = 1;
  SkpEdgeSetIndicesRecord colours{};
  colours.Count = 1;
  colours.ColourIndex[0] = -4;
  // Runs from the origin to (3, 0, 0), along x, which is why its edge set uses colour -4.
  SkpEdgeSegmentRecord segment{};
  segment.End[0] = 3.0;
  // The face value record expected for each face group is all zero.
  SkpFaceValueRecord mesh0{};
  SkpPointRecord point{};
  point.X = 1.0;
  point.Y = 2.0;
  point.Z = 3.0;

  const std::vector<std::vector<uint8_t>> expectedRecords = {
      Bytes(texture), Bytes(options), Bytes(back), Bytes(front), Bytes(brick), Bytes(wood), Bytes(line), Bytes(x),
      Bytes(y), Bytes(z), Bytes(layer0), Bytes(walls), Bytes(View("Front", {0, -10, 0}, 35, 1, 2, 3)),
      Bytes(View("Top", {0, 0, 10}, 30, 0, 0, 0)), Bytes(shadow),
      // Root.
      Bytes(Node(0, -1, {0, 0, 0})), Bytes(edgeSet), Bytes(colours), Bytes(segment), Bytes(FaceGroup("Layer0", 10)),
      Bytes(Pairs(20)), Bytes(mesh0), Bytes(Points({{0, 0, 0}, {2, 0, 0}})), Bytes(Points({{2, 2, 0}, {0, 2, 0}})),
      Bytes(Points({{0, 0, 1}})), Bytes(Points({{0, 0, 0}})), Bytes(Points({{0, 0, 0}})),
      Bytes(Faces({{{0, 1, 2}, {0, 0, 0}, {1, 1, 0}, 20}, {{0, 2, 3}, {0, 0, 0}, {0, 1, 1}, 20}})),
      // The group "Box", translated by (5, 6, 7); its face lies on Layer0.
      Bytes(Node(1, 0, {5, 6, 7})), Bytes(FaceGroup("Box", 10)), Bytes(Pairs(21)), Bytes(mesh0),
      Bytes(Points({{0, 0, 0}, {1, 0, 0}})), Bytes(Points({{1, 1, 0}})), Bytes(Points({{0, 0, 1}})),
      Bytes(Points({{0, 0, 0}, {1, 0, 0}})), Bytes(Points({{1, 1, 0}})), Bytes(Points({{0, 0, 0}})),
      Bytes(Faces({{{0, 1, 2}, {0, 1, 2}, {1, 1, 1}, 21}})), Bytes(point)};

  // Records are compared in stream order. A failure names the index and the first 12 characters of
  // the logged line.
  auto records = run.OfKind("rec");
  ASSERT_EQ(records.size(), expectedRecords.size());
  for (size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i]->Bytes, expectedRecords[i]) << "record " << i << ": " << records[i]->Line.substr(0, 12);

  // The texture file was written through the SDK at the announced path.
  EXPECT_NE(GetFileAttributesA(texturePath.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace pondrel::test
