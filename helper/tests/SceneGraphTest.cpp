// The tree walk: visibility, layers, nesting, points, edges and face groups.
#include <array>
#include <cstring>

#include "LauncherHarness.h"
#include "SkpSceneGraph.h"

namespace pondrel::test {
namespace {

using Strings = std::vector<std::string>;

// Nodes as "id<parent", face groups as "name/layer/visible", edge sets as
// "edges name/layer/visible", in the order they were sent.
Strings Tree(const LaunchResult& run) {
  Strings tree;
  for (const Event* event : run.OfKind("rec")) {
    if (event->RecordKind == SKPCD_NODE) {
      auto node = Decode<SkpNodeRecord>(*event);
      tree.push_back(std::to_string(node.NodeId) + "<" + std::to_string(node.ParentId));
    } else if (event->RecordKind == SKPCD_FACE_GROUP) {
      auto group = Decode<SkpFaceGroupRecord>(*event);
      tree.push_back(std::string(group.Name) + "/" + std::to_string(group.LayerIndex) + "/" +
                     std::to_string(group.Visible));
    } else if (event->RecordKind == SKPCD_EDGE_SET) {
      auto set = Decode<SkpEdgeSetRecord>(*event);
      tree.push_back("edges " + std::string(set.Name) + "/" + std::to_string(set.LayerIndex) + "/" +
                     std::to_string(set.Visible));
    }
  }
  return tree;
}

// Layer0 (the first layer) is hidden; Attic is hidden; Walls is visible.
std::string LayersModel() {
  std::string face = " points=0,0,0;1,0,0;1,1,0\n";
  return "{v7}\n"
         "layer 10 Layer0 hidden\n"
         "layer 11 Walls\n"
         "layer 12 Attic hidden\n"
         "group 30 name=Outer layer=11\n"
         "  face 31 layer=10" +
         face +                         // first layer inside a visible group: visible
         "  face 32 layer=12" + face +  // hidden layer
         "  edge 39 layer=12 from=0,0,0 to=2,2,2\n"
         "  group 33 name=Inner layer=12\n"  // hidden group
         "    face 34 layer=11" +
         face +
         "  end\n"
         "  group 36 name=- layer=11\n"
         "    face 37 layer=10" +
         face +
         "  end\n"
         "end\n"
         "face 35 layer=10" +
         face +  // first layer at the top level: invisible
         "edge 38 layer=12 from=0,0,0 to=1,1,1\n";
}

TEST(Visibility, SkipHiddenOffKeepsHiddenElementsMarked) {
  LaunchResult run = RunFixture(LayersModel(), {"--set", "SkipHidden=0"});
  EXPECT_EQ(Tree(run), (Strings{"0<-1", "edges Attic/12/0", "Layer0/10/0",              //
                                "1<0", "edges Outer/12/0", "Outer/10/1", "Outer/12/0",  //
                                "2<1", "Inner/11/0",                                    //
                                "3<1", "_G_/10/1"}));
}

TEST(Visibility, SkipHiddenOnLeavesThemOut) {
  LaunchResult run = RunFixture(LayersModel(), {"--set", "SkipHidden=1"});
  EXPECT_EQ(Tree(run), (Strings{"0<-1", "1<0", "Outer/10/1", "2<1", "_G_/10/1"}));
  // The count skips hidden groups but takes every face of a list it enters.
  EXPECT_TRUE(run.HasLine("msg 1045 0 4"));
}

TEST(Layers, OwnOrInheritedLayerOfNestedFacesAndEdges) {
  const Strings own = {"0<-1",       "edges Attic/12/0", "Layer0/10/0", "1<0",        "edges Outer/12/0",
                       "Outer/10/1", "Outer/12/0",       "2<1",         "Inner/11/0", "3<1",
                       "_G_/10/1"};
  struct Case {
    int Keep, Inherit;
    Strings Tree;
  } cases[] = {
      {1, 1, own},
      {0, 0, own},
      {1, 0, own},
      // Faces and edges in groups take the layer of the enclosing group; the
      // top level keeps its own.
      {0,
       1,
       {"0<-1", "edges Attic/12/0", "Layer0/10/0", "1<0", "edges Outer/11/0", "Outer/11/1", "Outer/11/0", "2<1",
        "Inner/12/0", "3<1", "_G_/11/1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("KeepOwnLayer " + std::to_string(c.Keep) + " InheritParentLayer " + std::to_string(c.Inherit));
    LaunchResult run = RunFixture(LayersModel(), {"--set", "KeepOwnLayer=" + std::to_string(c.Keep), "--set",
                                                  "InheritParentLayer=" + std::to_string(c.Inherit)});
    EXPECT_EQ(Tree(run), c.Tree);
    // Layers that carry a face group with triangles or a loose edge are used.
    std::vector<int> used;
    for (const Event* event : run.Records(SKPCD_LAYER)) used.push_back(Decode<SkpLayerRecord>(*event).Used);
    EXPECT_EQ(used, (std::vector<int>{1, 1, 1}));
  }
}

TEST(Nesting, InstancesCarryTheirDefinitionAndTransform) {
  std::string model =
      "{v7}\nlayer 1 Layer0\n"
      "definition 40 Chair\n"
      "  group 41 name=Leg transform=1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1\n"
      "    face 42 points=0,0,0;1,0,0;1,1,0\n"
      "  end\n"
      "end\n"
      "group 43 name=Top transform=1,0,0,0,0,1,0,0,0,0,1,0,1,0,0,1\n"
      "  face 44 points=0,0,0;1,0,0;1,1,0\n"
      "end\n"
      "instance 45 def=40 transform=0,1,0,0,-1,0,0,0,0,0,1,0,0,0,3,1\n";
  LaunchResult run = RunFixture(model);
  auto nodes = run.Records(SKPCD_NODE);
  ASSERT_EQ(nodes.size(), 4u);
  auto top = Decode<SkpNodeRecord>(*nodes[1]);
  auto chair = Decode<SkpNodeRecord>(*nodes[2]);
  auto leg = Decode<SkpNodeRecord>(*nodes[3]);
  // A group at the top level has no definition index; inside a component it has its own.
  EXPECT_EQ(top.DefinitionIndex, -1);
  EXPECT_EQ(chair.DefinitionIndex, 40);
  EXPECT_EQ(leg.DefinitionIndex, 41);
  EXPECT_EQ(top.NodeId, 1);
  EXPECT_EQ(chair.NodeId, 2);
  EXPECT_EQ(leg.ParentId, 2);
  EXPECT_EQ(top.Transform[12], 1.0);
  EXPECT_EQ(chair.Transform[1], 1.0);
  EXPECT_EQ(chair.Transform[4], -1.0);
  // Accumulated: the instance's rotation and lift applied to the leg's own shift.
  EXPECT_EQ(leg.Transform[12], 0.0);
  EXPECT_EQ(leg.Transform[13], 1.0);
  EXPECT_EQ(leg.Transform[14], 3.0);
  auto groups = run.Records(SKPCD_FACE_GROUP);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_STREQ(Decode<SkpFaceGroupRecord>(*groups[1]).Name, "Leg");
}

// A component that contains itself ends with an error instead of a hang or
// a crash, also when it contains itself twice (which a depth limit alone
// would walk 2^depth times); so does nesting beyond 64 levels.
std::string NestedGroups(int levels) {
  std::string model = "{v7}\nlayer 1 Layer0\n";
  for (int i = 0; i < levels; ++i) model += "group " + std::to_string(100 + i) + " name=g\n";
  model += "face 1 points=0,0,0;1,0,0;1,1,0\n";
  for (int i = 0; i < levels; ++i) model += "end\n";
  return model;
}

TEST(Nesting, SelfContainingOrTooDeepEndsWithAnError) {
  struct Case {
    const char* Name;
    std::string Model;
  } cases[] = {
      {"contains itself",
       "{v7}\nlayer 1 Layer0\ndefinition 40 Loop\n  face 41 points=0,0,0;1,0,0;1,1,0\n  instance 42 def=40\nend\n"
       "instance 43 def=40\n"},
      {"contains itself twice",
       "{v7}\nlayer 1 Layer0\ndefinition 40 Loop\n  instance 41 def=40\n  instance 42 def=40\n"
       "  face 43 points=0,0,0;1,0,0;1,1,0\nend\ninstance 44 def=40\n"},
      {"through another definition",
       "{v7}\nlayer 1 Layer0\ndefinition 40 A\n  instance 41 def=50\nend\n"
       "definition 50 B\n  group 51\n    instance 52 def=40\n  end\nend\ninstance 53 def=40\n"},
      {"65 levels", NestedGroups(65)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LaunchResult run = RunFixture(c.Model);
    ASSERT_FALSE(run.Sequence().empty());
    EXPECT_EQ(run.Sequence().back(), "msg 1048 8 0");
    EXPECT_FALSE(run.HasLine("timeout"));
    EXPECT_EQ(run.HelperExitCode(), 0);
  }
}

TEST(Nesting, DeepButFiniteNestingIsRead) {
  for (int levels : {20, 64}) {
    LaunchResult run = RunFixture(NestedGroups(levels));
    EXPECT_TRUE(run.HasLine("msg 1038 0 0")) << levels;
    EXPECT_EQ(run.Records(SKPCD_NODE).size(), static_cast<size_t>(levels) + 1) << levels;
  }
  // The same definition twice side by side is no cycle.
  LaunchResult twice = RunFixture(
      "{v7}\nlayer 1 Layer0\ndefinition 40 Leaf\n  face 41 points=0,0,0;1,0,0;1,1,0\nend\n"
      "definition 50 Pair\n  instance 51 def=40\n  instance 52 def=40\nend\n"
      "instance 53 def=50\ninstance 54 def=50\n");
  EXPECT_TRUE(twice.HasLine("msg 1038 0 0"));
  EXPECT_EQ(twice.Records(SKPCD_NODE).size(), 7u);
  EXPECT_TRUE(twice.HasLine("msg 1045 0 4"));  // four faces counted
}

// Out of memory for a face group inside a group reaches the launcher as 5,
// not as a cancel.
TEST(Nesting, NestedOutOfMemoryKeepsItsCode) {
  std::string model =
      "{v7}\nlayer 1 Layer0\n"
      "group 30\n"
      "  face 31 points=0,0,0;1,0,0;1,1,0\n"
      "end\n";
  LaunchResult nested = RunFixture(model, {"--env", "PONDREL_FAIL_FACE_GROUP=1"});
  EXPECT_EQ(nested.Sequence().back(), "msg 1048 5 0");
  LaunchResult top = RunFixture("{v7}\nface 31 points=0,0,0;1,0,0;1,1,0\n", {"--env", "PONDREL_FAIL_FACE_GROUP=1"});
  EXPECT_EQ(top.Sequence().back(), "msg 1048 5 0");
}

// Points are sent in world coordinates; element 15 of a transform is its
// homogeneous weight (a uniform scale by 2 stores 0.5 there).
TEST(Points, WorldCoordinatesThroughTheNodeTransform) {
  std::string model =
      "{v7}\nlayer 1 Layer0\n"
      "definition 40 Marker\n"
      "  point 41 at=1,2,3\n"
      "end\n"
      "instance 42 def=40 transform=1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1\n"
      "instance 43 def=40 transform=1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,0.5\n"
      "instance 44 def=40 transform=2,0,0,0,0,2,0,0,0,0,2,0,0,0,0,1\n"
      "point 45 hidden at=7,8,9\n";
  LaunchResult run = RunFixture(model);
  std::vector<std::array<double, 3>> points;
  for (const Event* event : run.Records(SKPCD_POINT)) {
    auto point = Decode<SkpPointRecord>(*event);
    points.push_back({point.X, point.Y, point.Z});
  }
  EXPECT_EQ(points, (std::vector<std::array<double, 3>>{{6, 2, 3}, {2, 4, 6}, {2, 4, 6}, {7, 8, 9}}));
  EXPECT_EQ(RunFixture(model, {"--set", "ReadPoints=0"}).Records(SKPCD_POINT).size(), 0u);
  EXPECT_EQ(RunFixture(model, {"--set", "SkipHidden=1"}).Records(SKPCD_POINT).size(), 3u);
}

TEST(Points, TransformOfAPoint) {
  double scaled[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, 1, 0.5};
  SkpPoint p = SkpTransformPoint(scaled, {1, 2, 3});
  EXPECT_EQ(p.x, 4.0);
  EXPECT_EQ(p.y, 6.0);
  EXPECT_EQ(p.z, 8.0);
}

TEST(Edges, LooseEdgesColoursAndSlots) {
  std::string model =
      "{v7}\nrender EdgeColorMode i 2\nlayer 1 Layer0\n"
      "edge 10 from=0,0,0 to=0,0,5\n"           // along z: -6
      "edge 11 from=0,0,0 to=4,0,0\n"           // along x: -4
      "edge 12 from=1,1,1 to=1,1,1\n"           // degenerate: -4
      "edge 13 from=0,0,0 to=1,1,0\n"           // no axis: -3
      "edge 14 faceuse from=0,0,0 to=0,3,0\n";  // used by a face: left out
  LaunchResult run = RunFixture(model);
  auto indices = run.Records(SKPCD_EDGE_SET_INDICES);
  ASSERT_EQ(indices.size(), 2u);
  auto first = Decode<SkpEdgeSetIndicesRecord>(*indices[0]);
  auto second = Decode<SkpEdgeSetIndicesRecord>(*indices[1]);
  EXPECT_EQ(first.Count, 2);
  EXPECT_EQ(first.ColourIndex[0], -6);
  EXPECT_EQ(first.ColourIndex[1], -4);
  EXPECT_EQ(second.Count, 1);
  EXPECT_EQ(second.ColourIndex[0], -3);
  std::vector<int> slots;
  for (const Event* event : run.Records(SKPCD_EDGE_SEGMENT))
    slots.push_back(Decode<SkpEdgeSegmentRecord>(*event).ColourSlot);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(RunFixture(model, {"--set", "ReadEdges=0"}).Records(SKPCD_EDGE_SEGMENT).size(), 0u);
}

TEST(Edges, MaterialColourWithEdgeColorModeZero) {
  std::string model =
      "{v7}\nrender EdgeColorMode i 0\nlayer 1 Layer0\nmaterial 20 Red\n"
      "edge 10 material=20 from=0,0,0 to=0,0,5\n"
      "edge 11 from=0,0,0 to=4,0,0\n";
  LaunchResult run = RunFixture(model);
  auto indices = Decode<SkpEdgeSetIndicesRecord>(*run.Records(SKPCD_EDGE_SET_INDICES).at(0));
  EXPECT_EQ(indices.Count, 2);
  EXPECT_EQ(indices.ColourIndex[0], -3);
  EXPECT_EQ(indices.ColourIndex[1], 20);
  // The material is marked as used on edges.
  for (const Event* event : run.Records(SKPCD_MATERIAL)) {
    auto m = Decode<SkpMaterialRecord>(*event);
    if (m.MaterialIndex == 20) {
      EXPECT_EQ(m.UsedOnEdges, 1);
    }
  }
}

}  // namespace
}  // namespace pondrel::test
