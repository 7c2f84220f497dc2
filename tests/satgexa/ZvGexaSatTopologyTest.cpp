// The body conversion of the SAT processor: bodies, lumps, shells, faces, loops, coedges, edges,
// vertices and wires into one components store and the object made of it; the exploded
// fallback; broken rings and wrong record types in hostile files; an abort from the progress.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ZvGexaAssembly.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
#include "ZvGexaCurve.h"
#include "ZvGexaSatProcessor.h"
#include "ZvGexaShell.h"
#include "ZvGexaSolidComponents.h"
#include "ZvProgressTracker.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatIntcurveSubtypes.h"
#include "ZvSatGeometry.h"
#include "ZvSatSolidText.h"
#include "ZvSatSurfaceSubtypes.h"

namespace satgexatest {
namespace {

// One body text converted through the processor's public Process.
struct BodyRun {
  // The fixture reads the text, and Process runs at once on record `index`. rc keeps the result,
  // and object stays null when nothing is made.
  explicit BodyRun(const std::string& text, int index = 0) : fixture(text) {
    EXPECT_EQ(ZV_OK, fixture.readResult);
    rc = fixture.processor->Process(index, object);
  }
  // Matches a substring of any log line, so a prefix such as a severity and message start is
  // enough.
  bool Logged(const std::string& part) const {
    for (const std::string& line : fixture.logger.lines)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }
  // The reason line after the line `line` (at any depth), without its severity ("" when there
  // is none).
  std::string ReasonAfter(const std::string& line) const {
    // Strips the leading spaces that mark nesting depth, so lines match at any depth.
    auto bare = [](const std::string& text) { return text.substr(text.find_first_not_of(' ')); };
    const std::vector<std::string>& lines = fixture.logger.lines;
    // The i + 1 bound keeps the following reason line inside the log.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      // Reason lines carry severity 6; substr(2) drops the "6 " prefix.
      if (bare(lines[i]) == line && bare(lines[i + 1]).rfind("6 ", 0) == 0)
        return bare(lines[i + 1]).substr(2);
    }
    return "";
  }
  std::string Log() const {
    std::string all;
    for (const std::string& line : fixture.logger.lines) all += line + "\n";
    return all;
  }
  // Only a manifold B-rep is returned here; Solid below also accepts a non-manifold one.
  const ZvGexaBrep* Brep() const {
    if (!object.get() || object->GetMajorType() != kZvGexaMajorBrep) return nullptr;
    return static_cast<const ZvGexaBrep*>(object.get());
  }
  const ZvGexaAbstractSolid* Solid() const {
    if (!object.get()) return nullptr;
    const ZvGexaObjectMajorType major = object->GetMajorType();
    if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) return nullptr;
    return static_cast<const ZvGexaAbstractSolid*>(object.get());
  }

  ProcessorFixture fixture;
  ZvStdAutoPtr<ZvGexaObject> object;
  ZvResultCode rc = ZV_FAIL;
};

// Gives the name of the object's id attribute, or "" when there is no id or the name cannot be
// read.
std::string Name(const ZvGexaObject* object) {
  const ZvGexaIdProperty* id = FindIdProperty(object->GetFirstAttribute());
  if (!id || !id->GetId()) return "";
  ZvStdString name = id->GetId()->GetName();
  if (name.IsOkay() != ZV_OK) return "";
  return std::string(name.begin(), name.end());
}

// An object made by the exploded fallback carries the exploded attribute in its chain.
bool IsExploded(const ZvGexaObject* object) {
  const ZvGexaAttribute* chain = object->GetFirstAttribute();
  return ZvFindAttribute<ZvGexaExplodedProperty, kZvGexaAttrExploded>(chain) != nullptr;
}

double Gap(const point& a, const point& b) { return Distance(a, b); }

// Gives the text of a single unit-cube body, used where only the text is needed.
std::string CubeText() {
  SatSolidText text;
  text.Body(CubePoints(), {{CubeFaces()}});
  return text.Text();
}

// Points the record's pointer number `position` (0 its attribute pointer) at `to`.
void Repoint(std::string& record, int position, int to) {
  // Each step finds the next '$' after the last. Position 0 is the record's first pointer, since
  // the record starts with its type name. In "body $-1 -1 $-1 $1 ...", position 2 is "$1".
  size_t at = 0;
  for (int k = 0; k <= position; ++k) at = record.find('$', at + 1);
  // The pointer token runs up to the next space and is replaced whole, whatever its length.
  const size_t end = record.find(' ', at);
  record.replace(at, end - at, SatSolidText::Ref(to));
}

// ---- Solids and sheets ----------------------------------------------------------------------

TEST(SatBodies, ClosedCubeIsOneSolidOverSharedEdgesAndVertices) {
  // A cube of six faces must come out as one closed manifold shell. Its vertices and edges are
  // stored once and shared by the faces.
  SatSolidText text;
  const std::vector<Vec3> corners = CubePoints(2.0, {1, 1, 1});
  text.Body(corners, {{CubeFaces()}});
  BodyRun run(text.Text());
  ASSERT_EQ(ZV_OK, run.rc) << run.Log();
  const ZvGexaBrep* brep = run.Brep();
  ASSERT_NE(nullptr, brep) << run.Log();
  EXPECT_FALSE(brep->IsOpenShell());
  ASSERT_EQ(1u, brep->GetClosedShells().size());
  const ZvGexaShell* shell = brep->GetClosedShells()[0].first;
  EXPECT_TRUE(shell->IsClosed());
  EXPECT_TRUE(shell->IsManifold());
  EXPECT_EQ(6u, shell->CountFaces());
  // The object is named by the body's record index.
  EXPECT_EQ("0", Name(run.object.get()));

  const ZvGexaSolidComponents& store = brep->GetComponents();
  // The store holds 8 vertices and 12 edges, so faces share them and do not copy them per face.
  EXPECT_EQ(8u, store.GetNumberVertices());
  EXPECT_EQ(12u, store.GetNumberEdges());
  EXPECT_EQ(6u, store.GetNumberLoops());
  EXPECT_EQ(6u, store.GetNumberFaces());
  // Each edge is used twice, once each way; its curve runs between its vertices.
  std::vector<int> forward(store.GetNumberEdges(), 0), backward(store.GetNumberEdges(), 0);
  for (uint32_t l = 0; l < store.GetNumberLoops(); ++l) {
    const ZvGexaSolidLoop* loop = store.GetLoop(l);
    EXPECT_EQ(4u, loop->p_edge_uses.size());
    for (const ZvGexaSolidEdgeUse* use : loop->p_edge_uses) {
      ASSERT_TRUE(use->p_is_edge);
      (use->p_forward ? forward : backward)[use->p_index]++;
    }
  }
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    EXPECT_EQ(1, forward[e]) << "edge " << e;
    EXPECT_EQ(1, backward[e]) << "edge " << e;
    const ZvGexaSolidEdge& edge = store.GetEdge(e);
    point s, t;
    ASSERT_EQ(ZV_OK, edge.p_curve->GetEndPoints(s, t));
    // The curve's ends agree with the vertices the edge names, within 1e-9.
    EXPECT_LT(Gap(s, store.GetVertex(edge.p_start_vertex)), 1e-9);
    EXPECT_LT(Gap(t, store.GetVertex(edge.p_end_vertex)), 1e-9);
  }
  // Every vertex is one of the cube's corners.
  for (uint32_t v = 0; v < store.GetNumberVertices(); ++v) {
    const point p = store.GetVertex(v);
    double nearest = 1e300;
    // Checks the vertex against every corner and keeps the closest distance.
    for (const Vec3& c : corners) nearest = std::min(nearest, Gap(p, ZvMakePoint(c.x, c.y, c.z)));
    EXPECT_LT(nearest, 1e-12);
  }
  // Created once, logged as nested scopes under the body.
  EXPECT_EQ("Working on 0", run.fixture.logger.lines.front());
}

TEST(SatBodies, BodyTransformMovesTheWholeBody) {
  SatSolidText text;
  text.Body(CubePoints(), {{CubeFaces()}});
  // The record holds a rotation and a translation; per the comment below, a quarter turn about z
  // followed by 10 along x.
  const int transform = text.Add(
      "transform $-1 -1 0 -1 0 1 0 0 0 0 1 10 0 0 1 rotate no_reflect no_shear #");
  // Position 4 of the body record is its transform pointer.
  Repoint(text.records[0], 4, transform);
  BodyRun run(text.Text());
  ASSERT_NE(nullptr, run.Brep()) << run.Log();
  EXPECT_EQ("0", Name(run.object.get()));
  const ZvGexaSolidComponents& store = run.Brep()->GetComponents();
  // Turned a quarter about z, then moved by 10 along x: (x, y, z) -> (10 + y, -x, z).
  for (uint32_t v = 0; v < store.GetNumberVertices(); ++v) {
    const point p = store.GetVertex(v);
    EXPECT_GE(p.x, 10.0 - 1e-12);
    EXPECT_LE(p.x, 11.0 + 1e-12);
    EXPECT_GE(p.y, -1.0 - 1e-12);
    EXPECT_LE(p.y, 1e-12);
  }
  // Edge curves are moved with the vertices, so each curve still starts at its start vertex.
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    point s, t;
    ASSERT_EQ(ZV_OK, store.GetEdge(e).p_curve->GetEndPoints(s, t));
    EXPECT_LT(Gap(s, store.GetVertex(store.GetEdge(e).p_start_vertex)), 1e-9);
  }
}

// A lump with two shells, an outer cube and a cube inside it, must give one B-rep with both
// shells.
TEST(SatBodies, LumpOfOuterShellAndVoidIsOneBrepWithBothShells) {
  SatSolidText text;
  std::vector<Vec3> points = CubePoints(3.0);
  for (const Vec3& p : CubePoints(1.0, {1, 1, 1})) points.push_back(p);
  // The inner cube's faces use the points from index 8, which are its corners, with the flag set.
  text.Body(points, {{CubeFaces(0), CubeFaces(8, true)}});
  BodyRun run(text.Text());
  ASSERT_EQ(ZV_OK, run.rc);
  const ZvGexaBrep* brep = run.Brep();
  ASSERT_NE(nullptr, brep) << run.Log();
  ASSERT_EQ(2u, brep->GetClosedShells().size());
  for (const auto& entry : brep->GetClosedShells()) {
    // Both shells are stored with their flag set.
    EXPECT_TRUE(entry.second);
    EXPECT_TRUE(entry.first->IsClosed());
    EXPECT_EQ(6u, entry.first->CountFaces());
  }
  // One store holds the faces of both shells: 6 + 6.
  EXPECT_EQ(12u, brep->GetComponents().GetNumberFaces());
}

// Sheet bodies give one open B-rep with one open shell per shell record, whether its faces meet
// along an edge or stand apart.
TEST(SatBodies, SheetsBecomeOneOpenBrep) {
  // Two squares sharing an edge in one shell; two separate squares in two shells of one lump.
  const std::vector<Vec3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                    {2, 0, 0}, {2, 1, 0}, {5, 0, 0}, {6, 0, 0},
                                    {6, 1, 0}, {5, 1, 0}};
  struct Case {
    const char* name;
    std::vector<SatSolidText::ShellFaces> shells;
    uint32_t openShells;
    uint32_t faces;
  } cases[] = {
      {"one face", {{{{0, 1, 2, 3}}}}, 1, 1},
      {"two faces along an edge", {{{{0, 1, 2, 3}}, {{1, 4, 5, 2}}}}, 1, 2},
      {"two shells", {{{{0, 1, 2, 3}}}, {{{6, 7, 8, 9}}}}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatSolidText text;
    text.Body(points, {c.shells});
    BodyRun run(text.Text());
    ASSERT_EQ(ZV_OK, run.rc);
    const ZvGexaBrep* brep = run.Brep();
    ASSERT_NE(nullptr, brep) << run.Log();
    EXPECT_TRUE(brep->IsOpenShell());
    // Each shell record gives its own open shell, even within one lump.
    EXPECT_EQ(c.openShells, brep->GetOpenShells().size());
    EXPECT_EQ(c.faces, brep->CountFaces());
    // An open sheet is a valid result and must not take the exploded fallback.
    EXPECT_FALSE(IsExploded(run.object.get()));
  }
}

// Faces of one shell that meet only at a vertex: a valid non-manifold shell, kept whole as a
// non-manifold B-rep of that one shell, not exploded.
TEST(SatBodies, ShellWhosePartsMeetAtAVertexIsKept) {
  // A second unit cube whose corner 0 is the first cube's corner 7, (1, 1, 1).
  std::vector<Vec3> points = CubePoints();
  const std::vector<Vec3> second = CubePoints(1.0, {1, 1, 1});
  // The second cube's corner 0 is the first cube's corner 7, so only its corners 1 to 7 are
  // appended, landing at indices 8 to 14.
  points.insert(points.end(), second.begin() + 1, second.end());
  SatSolidText::ShellFaces cubes = CubeFaces();
  for (SatSolidText::FaceLoops face : CubeFaces()) {
    // Corner 0 maps to the shared index 7, and corner k maps to k + 7. For example, corner 3
    // becomes index 10.
    for (int& v : face[0]) v = v == 0 ? 7 : v + 7;
    cubes.push_back(face);
  }
  // Two squares side by side in a plane that share the corner (1, 1, 0).
  const SatSolidText::ShellFaces squares = {{{0, 1, 3, 2}}, {{3, 15, 17, 16}}};
  std::vector<Vec3> squarePoints = CubePoints();
  for (const Vec3& p : std::vector<Vec3>{{1, 2, 0}, {2, 1, 0}, {2, 2, 0}}) {
    while (squarePoints.size() < 15) squarePoints.push_back({9, 9, 9});
    squarePoints.push_back(p);
  }
  // The expected vertex counts are 8 + 8 - 1 = 15 for the cubes, and 4 + 3 = 7 for the squares,
  // which share corner 3.
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    SatSolidText::ShellFaces faces;
    uint32_t vertices;
    bool closed;
  } cases[] = {
      {"two closed cubes", points, cubes, 15, true},
      {"two squares", squarePoints, squares, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatSolidText text;
    text.Body(c.points, {{c.faces}});
    BodyRun run(text.Text());
    ASSERT_EQ(ZV_OK, run.rc);
    ASSERT_NE(nullptr, run.object.get()) << run.Log();
    EXPECT_FALSE(run.Logged("Unable to create brep")) << run.Log();
    EXPECT_FALSE(IsExploded(run.object.get()));
    // One shell that touches itself only at a vertex becomes a non-manifold B-rep and is not split
    // into manifold ones.
    ASSERT_EQ(kZvGexaMajorNMTBrep, run.object->GetMajorType()) << run.Log();
    const ZvGexaNMTBrep* nmt = static_cast<const ZvGexaNMTBrep*>(run.object.get());
    // No manifold B-reps sit beside the one non-manifold shell.
    EXPECT_EQ(0u, nmt->GetBreps().size());
    ASSERT_EQ(1u, nmt->GetNMTShells().size());
    const ZvGexaShell* shell = nmt->GetNMTShells()[0].first;
    EXPECT_EQ(c.faces.size(), shell->CountFaces());
    EXPECT_FALSE(shell->IsManifold());
    EXPECT_EQ(c.closed, shell->IsClosed());
    EXPECT_EQ(c.vertices, nmt->GetComponents().GetNumberVertices());
  }
}

// The reversed sense lives in the face's surface; the shell's orientation flags stay unchanged.
TEST(SatBodies, ReversedFaceGetsAnInvertedSurface) {
  SatSolidText text;
  text.Body(CubePoints(), {{CubeFaces()}});
  const int face = text.faces[2];
  // Replaces the 7 characters "forward" of "forward single", which leaves " single" after
  // "reversed".
  text.records[face].replace(text.records[face].find("forward single"), 7, "reversed");
  BodyRun run(text.Text());
  ASSERT_NE(nullptr, run.Brep()) << run.Log();
  const ZvGexaSolidComponents& store = run.Brep()->GetComponents();
  for (uint32_t f = 0; f < store.GetNumberFaces(); ++f)
    EXPECT_EQ(f == 2 ? 14 : 1, static_cast<int>(store.GetFace(f)->p_surface->GetMinorType()));
  // Every face in the shell keeps its flag set, the reversed one included.
  for (const auto& entry : run.Brep()->GetClosedShells()[0].first->GetFaces())
    EXPECT_TRUE(entry.second);
}

TEST(SatBodies, CurvelessEdgeGivesTheLoopAVertexUse) {
  SatSolidText text;
  // The second loop of the face holds a single vertex, point 4 at (2, 2, 0), with no edge.
  text.Body({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}}, {{{{{0, 1, 2, 3}, {4}}}}});
  BodyRun run(text.Text());
  ASSERT_NE(nullptr, run.Brep()) << run.Log();
  const ZvGexaSolidComponents& store = run.Brep()->GetComponents();
  ASSERT_EQ(2u, store.GetNumberLoops());
  EXPECT_FALSE(store.GetLoop(0)->IsVertexLoop());
  ASSERT_TRUE(store.GetLoop(1)->IsVertexLoop());
  // In a vertex loop the single use's p_index names a vertex, not an edge.
  EXPECT_LT(Gap(store.GetVertex(store.GetLoop(1)->p_edge_uses[0]->p_index),
                ZvMakePoint(2, 2, 0)),
            1e-12);
  // The face keeps both the outer loop and the vertex loop.
  EXPECT_EQ(2u, store.GetFace(0)->p_loop_indices.size());
}

// One edge over the full circle, from 0 to 2π, starts and ends at the same vertex (2, 0, 0) on the
// radius-2 circle.
TEST(SatBodies, CircleEdgeIsTrimmedAtItsOneVertex) {
  const std::string text = Header700(1) +
                           "body $-1 -1 $-1 $1 $-1 $-1 #\n"
                           "lump $-1 -1 $-1 $-1 $2 $0 #\n"
                           "shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #\n"
                           "face $-1 -1 $-1 $-1 $4 $2 $-1 $5 forward single #\n"
                           "loop $-1 -1 $-1 $-1 $6 $3 #\n"
                           "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #\n"
                           "coedge $-1 -1 $-1 $6 $6 $-1 $7 forward $4 $-1 #\n"
                           "edge $-1 -1 $-1 $8 0 $8 6.2831853071795862 $6 $10 forward @7 unknown"
                           " #\n"
                           "vertex $-1 -1 $-1 $7 $9 #\n"
                           "point $-1 -1 $-1 2 0 0 #\n"
                           "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 2 0 0 1 I I #\n"
                           "End-of-ACIS-data\n";
  // Record 7 is the edge; it names vertex 8 at both ends and the ellipse record 10 as its curve.
  BodyRun run(text);
  ASSERT_NE(nullptr, run.Brep()) << run.Log();
  const ZvGexaSolidComponents& store = run.Brep()->GetComponents();
  ASSERT_EQ(1u, store.GetNumberEdges());
  const ZvGexaCurve* circle = store.GetEdge(0).p_curve;
  point s, t;
  ASSERT_EQ(ZV_OK, circle->GetEndPoints(s, t));
  EXPECT_LT(Gap(s, ZvMakePoint(2, 0, 0)), 1e-9);
  EXPECT_LT(Gap(t, ZvMakePoint(2, 0, 0)), 1e-9);
  double t0 = 0, t1 = 0;
  ASSERT_EQ(ZV_OK, circle->GetParameterRange(t0, t1));
  // Samples k = 1 to 7 lie strictly inside the range and must stay on the radius-2 circle in the
  // plane z = 0.
  for (int k = 1; k < 8; ++k) {
    point p;
    ASSERT_EQ(ZV_OK, circle->Evaluate(t0 + (t1 - t0) * k / 8.0, p));
    EXPECT_NEAR(2.0, std::hypot(p.x, p.y), 1e-9);
    EXPECT_NEAR(0.0, p.z, 1e-12);
  }
}

// ---- Tolerant edges -------------------------------------------------------------------------

// A unit square face on the plane z = 0 whose first edge, from (0, 0, 0) to (1, 0, 0), is a
// tolerant edge: its 3D curve comes from the parameter-space curve of its tolerant coedge,
// given as the B-spline block `pcurve` (the u, v control points after the knots), which the
// pcurve record runs with the sense `pcurveSense`. With `partner` the edge has a second face,
// below the first, whose tolerant coedge runs along it the other way with its own curve
// `partnerPcurve`. With a `vertexTolerance` the edge's vertices are tolerant vertices.
std::string TolerantSquare(const std::string& pcurve, const std::string& partnerPcurve = "",
                           const std::string& pcurveSense = "forward",
                           const std::string& vertexTolerance = "") {
  // A non-empty partner curve adds the second face as records 30 to 42 and links them in.
  const bool partner = !partnerPcurve.empty();
  std::string text = Header700(1);
  auto add = [&](const std::string& record) { text += record + "\n"; };
  const std::string lowerPlane = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
  const std::string plane = "plane-surface $-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I #";
  add("body $-1 -1 $-1 $1 $-1 $-1 #");                                   // 0
  add("lump $-1 -1 $-1 $-1 $2 $0 #");                                    // 1
  add("shell $-1 -1 $-1 $-1 $-1 $3 $-1 $1 #");                           // 2
  // With a partner, face 3's next-face pointer names face 30, so the shell walk reaches it.
  add(std::string("face $-1 -1 $-1 ") + (partner ? "$30" : "$-1") +
      " $4 $2 $-1 $5 forward single #");                                 // 3
  add("loop $-1 -1 $-1 $-1 $6 $3 #");                                    // 4
  add(plane);                                                            // 5
  // Pointer position 4 is the partner coedge, 33 when a partner exists. The trailing "0 1" is the
  // coedge's parameter range.
  add(std::string("tcoedge-coedge $-1 -1 $-1 $7 $9 ") + (partner ? "$33" : "$-1") +
      " $10 forward $4 $11 0 1 #");                                      // 6
  add("coedge $-1 -1 $-1 $8 $6 $-1 $12 forward $4 $-1 #");               // 7
  add("coedge $-1 -1 $-1 $9 $7 $-1 $13 forward $4 $-1 #");               // 8
  add("coedge $-1 -1 $-1 $6 $8 $-1 $14 forward $4 $-1 #");               // 9
  // The tolerant edge from vertex 15 to 16 has straight 23 as its curve and tolerance 1e-06 last.
  add("tedge-edge $-1 -1 $-1 $15 0 $16 1 $6 $23 forward @7 unknown 1e-06 #");  // 10
  // The given B-spline is wrapped in an exppc block over the plane z = 0, so its (u, v) points map
  // to (u, v, 0).
  add("pcurve $-1 -1 $-1 0 " + pcurveSense + " { exppc " + pcurve + " 0 " + lowerPlane +
      " } 0 0 #");                                                       // 11
  add("edge $-1 -1 $-1 $16 0 $17 1 $7 $24 forward @7 unknown #");        // 12
  add("edge $-1 -1 $-1 $17 0 $18 1 $8 $25 forward @7 unknown #");        // 13
  add("edge $-1 -1 $-1 $18 0 $15 1 $9 $26 forward @7 unknown #");        // 14
  // Tolerant vertices take the tvertex-vertex type and carry the tolerance as an extra field.
  const std::string tolerant = vertexTolerance.empty() ? "vertex" : "tvertex-vertex";
  const std::string after = vertexTolerance.empty() ? " #" : " " + vertexTolerance + " #";
  add(tolerant + " $-1 -1 $-1 $10 $19" + after);                        // 15
  add(tolerant + " $-1 -1 $-1 $10 $20" + after);                        // 16
  add("vertex $-1 -1 $-1 $12 $21 #");                                    // 17
  add("vertex $-1 -1 $-1 $13 $22 #");                                    // 18
  add("point $-1 -1 $-1 0 0 0 #");                                       // 19
  add("point $-1 -1 $-1 1 0 0 #");                                       // 20
  add("point $-1 -1 $-1 1 1 0 #");                                       // 21
  add("point $-1 -1 $-1 0 1 0 #");                                       // 22
  add("straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #");                    // 23
  add("straight-curve $-1 -1 $-1 1 0 0 0 1 0 I I #");                    // 24
  add("straight-curve $-1 -1 $-1 1 1 0 -1 0 0 I I #");                   // 25
  add("straight-curve $-1 -1 $-1 0 1 0 0 -1 0 I I #");                   // 26
  // These placeholder records keep the partner records numbered from 30. TolerantSquareOnIntcurve
  // replaces record 27 with an intcurve.
  for (int k = 27; k < 30; ++k) add("point $-1 -1 $-1 0 0 0 #");         // 27-29 unused
  if (partner) {
    add("face $-1 -1 $-1 $-1 $31 $2 $-1 $32 forward single #");          // 30
    add("loop $-1 -1 $-1 $-1 $33 $30 #");                                // 31
    add(plane);                                                          // 32
    // The partner coedge runs reversed on the same edge 10 and names coedge 6 as its partner,
    // closing the pair.
    add("tcoedge-coedge $-1 -1 $-1 $34 $35 $6 $10 reversed $31 $36 0 1 #");  // 33
    add("coedge $-1 -1 $-1 $35 $33 $-1 $37 forward $31 $-1 #");          // 34
    add("coedge $-1 -1 $-1 $33 $34 $-1 $38 forward $31 $-1 #");          // 35
    add("pcurve $-1 -1 $-1 0 forward { exppc " + partnerPcurve + " 0 " + lowerPlane +
        " } 0 0 #");                                                     // 36
    add("edge $-1 -1 $-1 $15 0 $39 1 $34 $41 forward @7 unknown #");     // 37
    add("edge $-1 -1 $-1 $39 0 $16 1 $35 $42 forward @7 unknown #");     // 38
    add("vertex $-1 -1 $-1 $37 $40 #");                                  // 39
    add("point $-1 -1 $-1 0.5 -1 0 #");                                  // 40
    add("straight-curve $-1 -1 $-1 0.5 -1 0 -0.5 1 0 I I #");            // 41
    add("straight-curve $-1 -1 $-1 0.5 -1 0 0.5 1 0 I I #");             // 42
  }
  return text + "End-of-ACIS-data\n";
}

TEST(SatTolerantEdges, CurveComesFromTheTolerantCoedge) {
  // The control points lie along v = 0.5, half a unit off the edge, so neither end reaches a
  // vertex.
  const std::string offLine = "nubs 2 open 2 0 2 1 2 0 0.5 0.5 0.5 1 0.5";
  struct Case {
    const char* name;
    std::string pcurve;
    std::string partner;
    // These flags say what the resulting edge curve must be; the defaulted fields apply only to
    // the last two cases.
    bool straight;        // the edge curve became a straight
    bool endsOnVertices;  // the edge curve runs from (0, 0, 0) to (1, 0, 0)
    std::vector<std::string> logged;
    std::string pcurveSense = "forward";
    std::string vertexTolerance = "";  // tolerant vertices, and the gap allowed at them
  } cases[] = {
      {"a line in the plane becomes a straight", "nubs 1 open 2 0 1 1 1 0 0 1 0", "", true, true,
       {}},
      {"a curve that runs from the end vertex is reversed",
       "nubs 2 open 2 0 2 1 2 1 0 0.5 0 0 0", "", false, true,
       {"0 Reversing curve to match vertex"}},
      {"a curve off its vertices without a partner is kept", offLine, "", false, false,
       {"4 Problem processing TCOEDGE", "0     Curve was type ", "No partner TCOEDGE found"}},
      {"the partner's curve replaces one off its vertices", offLine,
       "nubs 2 open 2 0 2 1 2 1 0 0.5 0 0 0", false, true,
       {"4 Problem processing TCOEDGE", "Attempting to use the partner TCOEDGE instead",
        "Using partner TCOEDGE"}},
      {"a partner that is also off leaves the first curve", offLine,
       "nubs 2 open 2 0 2 1 2 1 0.3 0.5 0.3 0 0.3", false, false,
       {"Partner TCOEDGE also bad"}},
      // A reversed pcurve runs its B-spline backwards, at the negated parameters: found as it
      // runs, with no turn, also where its ends lie off the vertices beyond the edge's own
      // tolerance (within the vertices').
      {"a reversed pcurve", "nubs 2 open 2 -1 2 0 2 1 0 0.5 0 0 0", "", false, true, {},
       "reversed"},
      {"a reversed pcurve between tolerant vertices",
       "nubs 2 open 2 -1 2 0 2 1.00005 0 0.5 0 0.00005 0", "", false, true, {}, "reversed",
       "1e-4"},
  };
  // Each case builds the square, converts it, checks the log lines, then checks the edge's type
  // and ends.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyRun run(TolerantSquare(c.pcurve, c.partner, c.pcurveSense, c.vertexTolerance));
    ASSERT_EQ(ZV_OK, run.rc) << run.Log();
    const ZvGexaAbstractSolid* solid = run.Solid();
    ASSERT_NE(nullptr, solid) << run.Log();
    for (const std::string& line : c.logged) EXPECT_TRUE(run.Logged(line)) << line;
    // When a case expects no log lines, neither the turn nor the TCOEDGE fallback may appear.
    if (c.logged.empty()) {
      EXPECT_FALSE(run.Logged("Reversing curve to match vertex")) << run.Log();
      EXPECT_FALSE(run.Logged("Problem processing TCOEDGE")) << run.Log();
    }
    const ZvGexaSolidEdge& edge = solid->GetComponents().GetEdge(0);
    // Only the degree-1 line becomes a straight; degree-2 curves keep their B-spline form.
    EXPECT_EQ(c.straight, edge.p_curve->GetMinorType() == kZvGexaCurveStraight) << run.Log();
    point s, t;
    ASSERT_EQ(ZV_OK, edge.p_curve->GetEndPoints(s, t));
    // The worse of the two ends decides whether the curve sits on its vertices.
    const double gap = std::max(Gap(s, ZvMakePoint(0, 0, 0)), Gap(t, ZvMakePoint(1, 0, 0)));
    if (c.vertexTolerance.empty()) {
      // The edge keeps the 1e-06 from its tedge record.
      EXPECT_DOUBLE_EQ(1e-6, edge.p_tolerance);
      EXPECT_EQ(c.endsOnVertices, gap < 1e-9) << run.Log();
    } else {
      // The edge takes on the gaps its tolerant vertices allow.
      const double allowed = std::stod(c.vertexTolerance);
      // In the last case the ends lie 5e-5 off the vertices. That is beyond the edge's 1e-6 but
      // within the vertices' 1e-4, so the edge tolerance must settle between 5e-5 and 1e-4.
      EXPECT_EQ(c.endsOnVertices, gap <= allowed) << run.Log();
      EXPECT_GE(edge.p_tolerance, gap);
      EXPECT_LE(edge.p_tolerance, allowed);
    }
  }
}

// The record `index` of a file's text (numbered from 0 after the three header lines) replaced.
std::string ReplaceRecord(const std::string& text, int index, const std::string& record) {
  // Skips index + 3 newlines, the three header lines plus the earlier records. This needs every
  // header line and record to fit on one line.
  size_t at = 0;
  for (int k = 0; k < index + 3; ++k) at = text.find('\n', at) + 1;
  const size_t end = text.find('\n', at);
  // The rest of the text starts at the old record's newline, so the line structure is kept.
  return text.substr(0, at) + record + text.substr(end);
}

// The tolerant square whose tolerant coedges hold no parameter-space curve of their own: their
// pcurve records (type `type`, and `partnerType` for the partner's) name the parameter-space curve
// of the intcurve record 27, which is also the tolerant edge's curve. The intcurve's subtype is
// `subtype`, its sense `sense`; the coedges' ranges are given.
std::string TolerantSquareOnIntcurve(const std::string& type, const std::string& range,
                                     const std::string& sense, const std::string& subtype,
                                     const std::string& partnerType = "",
                                     const std::string& partnerRange = "") {
  const std::string line = "nubs 1 open 2 0 1 1 1 0 0 1 0";
  // TolerantSquare builds the frame with a plain line, and the records below are then overwritten.
  std::string text = TolerantSquare(line, partnerType.empty() ? "" : line);
  // The coedge's trailing parameter range is replaced by `range`.
  text = ReplaceRecord(text, 6, "tcoedge-coedge $-1 -1 $-1 $7 $9 " +
                                    std::string(partnerType.empty() ? "$-1" : "$33") +
                                    " $10 forward $4 $11 " + range + " #");
  // The tolerant edge now names record 27, the intcurve, as its curve.
  text = ReplaceRecord(text, 10, "tedge-edge $-1 -1 $-1 $15 0 $16 1 $6 $27 forward @7 unknown 1e-06 #");
  // This pcurve form names the intcurve through a type number and a pointer instead of holding its
  // own B-spline.
  text = ReplaceRecord(text, 11, "pcurve $-1 -1 $-1 " + type + " $27 0 0 #");
  // Record 27, a placeholder until now, becomes the intcurve the pcurves name.
  text = ReplaceRecord(text, 27, "intcurve-curve $-1 -1 $-1 " + sense + " { " + subtype + " } I I #");
  if (!partnerType.empty()) {
    // The partner coedge gets its own range, and its pcurve names the same intcurve.
    text = ReplaceRecord(text, 33, "tcoedge-coedge $-1 -1 $-1 $34 $35 $6 $10 reversed $31 $36 " +
                                       partnerRange + " #");
    text = ReplaceRecord(text, 36, "pcurve $-1 -1 $-1 " + partnerType + " $27 0 0 #");
  }
  return text;
}

// Tolerant coedges whose pcurve names an intcurve's parameter-space curve make their faces, the
// curve taken over the coedge's range, on the named surface, running along the edge.
TEST(SatTolerantEdges, CurveComesFromTheIntcurveThePcurveNames) {
  const std::string plane = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
  // Degree 2 over straight control points: a curve on the plane that stays one.
  const auto bspline = [](double x0, double x1, double t0, double t1, bool threeD) {
    char text[200];
    const double xm = (x0 + x1) / 2;
    if (threeD)
      std::snprintf(text, sizeof text, "nubs 2 open 2 %g 2 %g 2 %g 0 0 %g 0 0 %g 0 0", t0, t1, x0,
                    xm, x1);
    else
      std::snprintf(text, sizeof text, "nubs 2 open 2 %g 2 %g 2 %g 0 %g 0 %g 0", t0, t1, x0, xm,
                    x1);
    return std::string(text);
  };
  // An exact curve with its model-space curve and parameter-space curves, from x0 to x1 over
  // [t0, t1]; `surfaces` and `pcurves` name what stands in the two places of each.
  const auto exact = [&](double x0, double x1, double t0, double t1, const std::string& surfaces,
                         const std::string& pcurves) {
    // Gives the model-space curve first, then the two surfaces and two parameter-space curves in
    // their slots.
    return "exactcur full " + bspline(x0, x1, t0, t1, true) + " 0 " + surfaces + " " + pcurves +
           " I I 0 0 0 I I";
  };
  const std::string uv = bspline(0, 1, 0, 1, false);
  // onFirst fills the first surface slot and onSecond the second; a case picks the one whose
  // pcurve type it uses.
  const std::string onFirst = plane + " null_surface", onSecond = "null_surface " + plane;
  struct Case {
    const char* name;
    std::string type, range, sense, subtype, partnerType, partnerRange;
    // True when the edge must keep the parameter-space curve on its surface; false when only the
    // model-space curve is available.
    bool curveOnSurface;  // else the intcurve's model-space curve
  } cases[] = {
      {"the first curve", "1", "0 1", "forward", exact(0, 1, 0, 1, onFirst, uv + " nullbs"), "",
       "", true},
      {"the second curve", "2", "0 1", "forward",
       exact(0, 1, 0, 1, onSecond, "nullbs " + uv), "", "", true},
      {"a curve beyond the edge, cut to the coedge's range", "1", "0 1", "forward",
       exact(-1, 2, -1, 2, onFirst, bspline(-1, 2, -1, 2, false) + " nullbs"), "", "", true},
      {"a curve that runs the other way, named reversed", "-1", "-1 0", "forward",
       exact(1, 0, 0, 1, onFirst, bspline(1, 0, 0, 1, false) + " nullbs"), "", "", true},
      {"a reversed intcurve", "1", "-1 0", "reversed",
       exact(1, 0, 0, 1, onFirst, bspline(1, 0, 0, 1, false) + " nullbs"), "", "", true},
      {"no surface: the face's", "1", "0 1", "forward",
       exact(0, 1, 0, 1, "null_surface null_surface", uv + " nullbs"), "", "", true},
      {"no parameter-space curve: the model-space curve", "1", "0 1", "forward",
       exact(0, 1, 0, 1, onFirst, "nullbs nullbs"), "", "", false},
      {"both faces on one intcurve", "1", "0 1", "forward",
       exact(0, 1, 0, 1, plane + " " + plane, uv + " " + uv), "-2", "-1 0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyRun run(TolerantSquareOnIntcurve(c.type, c.range, c.sense, c.subtype, c.partnerType,
                                         c.partnerRange));
    ASSERT_EQ(ZV_OK, run.rc) << run.Log();
    ASSERT_NE(nullptr, run.Solid()) << run.Log();
    EXPECT_FALSE(IsExploded(run.object.get())) << run.Log();
    EXPECT_FALSE(run.Logged("Unable to make face")) << run.Log();
    // Found as it runs: no fallback, no turn.
    EXPECT_FALSE(run.Logged("Problem processing TCOEDGE")) << run.Log();
    EXPECT_FALSE(run.Logged("Reversing curve to match vertex")) << run.Log();
    const ZvGexaSolidComponents& store = run.Solid()->GetComponents();
    // With a partner, both faces are built on the one intcurve.
    EXPECT_EQ(c.partnerType.empty() ? 1u : 2u, store.GetNumberFaces());
    const ZvGexaCurve* edge = store.GetEdge(0).p_curve;
    // The minor type reveals which of the intcurve's curves the edge took.
    EXPECT_EQ(c.curveOnSurface, edge->GetMinorType() == kZvGexaCurveOnSurface)
        << static_cast<int>(edge->GetMinorType());
    double t0 = 0, t1 = 0;
    ASSERT_EQ(ZV_OK, edge->GetParameterRange(t0, t1));
    // Nine samples from t0 to t1 must run from (0, 0, 0) to (1, 0, 0) in order, which checks both
    // position and direction.
    for (int k = 0; k <= 8; ++k) {
      point p;
      ASSERT_EQ(ZV_OK, edge->Evaluate(t0 + (t1 - t0) * k / 8, p));
      EXPECT_LT(Gap(p, ZvMakePoint(k / 8.0, 0, 0)), 1e-9) << k;
    }
  }
}

// What a pcurve record cannot name fails its face, which leaves the exploded B-rep of the others.
TEST(SatTolerantEdges, PcurveThatNamesNoParameterSpaceCurveFailsTheFace) {
  const std::string plane = "plane 0 0 0 0 0 1 1 0 0 forward_v I I I I";
  // No model-space curve and no parameter-space curve, so no pcurve type can name anything.
  const std::string noCurves = "exactcur none F 0 F 1 none " + plane +
                               " null_surface nullbs nullbs I I 0 0 0 I I";
  // This curve is valid and has a first parameter-space curve. The failure comes from the type
  // number alone: 3 and -3 name neither slot.
  const std::string line = "exactcur full nubs 1 open 2 0 1 1 1 0 0 0 1 0 0 0 " + plane +
                           " null_surface nubs 1 open 2 0 1 1 1 0 0 1 0 nullbs I I 0 0 0 I I";
  struct Case {
    const char* name;
    std::string type, subtype;
  } cases[] = {
      {"type 3", "3", line},
      {"type -3", "-3", line},
      {"neither curve", "1", noCurves},
      {"an unknown subtype", "1", "zz_fixture_cur 1 2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BodyRun run(TolerantSquareOnIntcurve(c.type, "0 1", "forward", c.subtype));
    ASSERT_EQ(ZV_OK, run.rc) << run.Log();
    // Face #3 is the face record of the tolerant square; the body still converts, so rc stays
    // ZV_OK.
    EXPECT_TRUE(run.Logged("Unable to make face #3")) << run.Log();
  }
  // A pcurve that names a record other than an intcurve.
  std::string text = TolerantSquareOnIntcurve("1", "0 1", "forward", line);
  // Pointer 19 names a point record, not an intcurve.
  text = ReplaceRecord(text, 11, "pcurve $-1 -1 $-1 1 $19 0 0 #");
  BodyRun run(text);
  ASSERT_EQ(ZV_OK, run.rc) << run.Log();
  EXPECT_TRUE(run.Logged("Unable to make face #3")) << run.Log();
}

// ---- Wires ----------------------------------------------------------------------------------

TEST(SatWires, WireOfOneEdgeIsItsCurveNamedByItsCoedge) {
  SatSolidText text;
  text.WireBody({{0, 0, 0}, {3, 4, 0}});
  BodyRun run(text.Text());
  ASSERT_EQ(ZV_OK, run.rc);
  // A wire of one edge becomes the edge's curve itself, with no assembly around it.
  ASSERT_NE(nullptr, run.object.get()) << run.Log();
  ASSERT_EQ(kZvGexaMajorCurve, run.object->GetMajorType());
  const ZvGexaCurve* curve = static_cast<const ZvGexaCurve*>(run.object.get());
  point s, t;
  ASSERT_EQ(ZV_OK, curve->GetEndPoints(s, t));
  EXPECT_LT(Gap(s, ZvMakePoint(0, 0, 0)), 1e-12);
  EXPECT_LT(Gap(t, ZvMakePoint(3, 4, 0)), 1e-12);
  // The coedge's index, owned by the body.
  EXPECT_EQ("2 (0)", Name(run.object.get()));
}

TEST(SatWires, ReversedWireCoedgeGivesTheReversedCurve) {
  SatSolidText text;
  text.WireBody({{0, 0, 0}, {3, 4, 0}});
  // In this wire body, record 2 is its only coedge.
  std::string& coedge = text.records[2];
  coedge.replace(coedge.find("forward"), 7, "reversed");
  BodyRun run(text.Text());
  ASSERT_NE(nullptr, run.object.get()) << run.Log();
  point s, t;
  ASSERT_EQ(ZV_OK, static_cast<const ZvGexaCurve*>(run.object.get())->GetEndPoints(s, t));
  EXPECT_LT(Gap(s, ZvMakePoint(3, 4, 0)), 1e-12);
  EXPECT_LT(Gap(t, ZvMakePoint(0, 0, 0)), 1e-12);
}

TEST(SatWires, WireWhoseCoedgesCloseIntoARingIsWalkedOnce) {
  // A triangle whose last coedge leads back to the first, and one that leads back to the
  // second: both walks end.
  for (int back : {0, 1}) {
    SatSolidText text;
    text.WireBody({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    // Record 4 is the last coedge, and pointer position 2 is its next pointer. It is sent back to
    // record 2, the first coedge, or record 3, the second.
    Repoint(text.records[4], 2, 2 + back);
    BodyRun run(text.Text());
    EXPECT_EQ(ZV_OK, run.rc) << run.Log();
    // Three curves: an assembly of three parts.
    ASSERT_NE(nullptr, run.object.get()) << run.Log();
    ASSERT_EQ(kZvGexaMajorAssemblyInstance, run.object->GetMajorType());
    const ZvGexaAssemblyInstance* instance =
        static_cast<const ZvGexaAssemblyInstance*>(run.object.get());
    // Each coedge is taken once, whichever coedge the ring returns to.
    EXPECT_EQ(3, instance->End() - instance->Begin());
  }
}

// A wire may name any of its coedges first: the coedges before it, reached along the previous
// pointers, come first (its next pointers alone once lost them), and every curve arrives in the
// chain's order, as the parts of its assembly.
TEST(SatWires, WireThatNamesAMiddleCoedgeGivesEveryCurveInItsOrder) {
  SatSolidText text;
  text.WireBody({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}});
  // Pointer position 3 of the wire record is its coedge.
  Repoint(text.records[1], 3, 3);  // the wire names its second coedge
  BodyRun run(text.Text());
  ASSERT_EQ(ZV_OK, run.rc) << run.Log();
  ASSERT_NE(nullptr, run.object.get()) << run.Log();
  ASSERT_EQ(kZvGexaMajorAssemblyInstance, run.object->GetMajorType());
  const ZvGexaAssemblyInstance* instance =
      static_cast<const ZvGexaAssemblyInstance*>(run.object.get());
  ASSERT_EQ(3, instance->End() - instance->Begin());
  const point ends[4] = {ZvMakePoint(0, 0, 0), ZvMakePoint(1, 0, 0), ZvMakePoint(1, 1, 0),
                         ZvMakePoint(2, 1, 0)};
  // Part k must run from ends[k] to ends[k + 1], so parts come in chain order and each one
  // forward.
  for (int k = 0; k < 3; ++k) {
    point s, t;
    ASSERT_EQ(ZV_OK, static_cast<const ZvGexaCurve*>(instance->Begin()[k])->GetEndPoints(s, t));
    EXPECT_LT(Gap(s, ends[k]), 1e-12) << k;
    EXPECT_LT(Gap(t, ends[k + 1]), 1e-12) << k;
  }
}

// ---- Failures and the exploded fallback -----------------------------------------------------

TEST(SatBodies, FaceThatCannotBeMadeLeavesTheExplodedBrepOfTheOthers) {
  struct Case {
    const char* name;
    // Each case points the first face at a record that is not a usable surface.
    std::function<int(const SatSolidText&)> surface;  // the index the first face's surface names
    const char* reason;
  } cases[] = {
      {"a straight curve", [](const SatSolidText& t) { return t.edges[0] + 1; }, ""},
      {"its own body", [](const SatSolidText&) { return 0; }, "Entity definition is recursive"},
      {"no record", [](const SatSolidText&) { return 100000; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatSolidText text;
    text.Body(CubePoints(), {{CubeFaces()}});
    const int face = text.faces[0];
    std::string& record = text.records[face];
    // The surface reference is located together with " forward", so that the same number elsewhere
    // in the record is not matched.
    const std::string old = SatSolidText::Ref(text.surfaceOf[face]) + " forward";
    record.replace(record.find(old), old.size(),
                   SatSolidText::Ref(c.surface(text)) + " forward");
    BodyRun run(text.Text());
    ASSERT_EQ(ZV_OK, run.rc) << run.Log();
    EXPECT_TRUE(run.Logged("5 Unable to make face #" + std::to_string(face))) << run.Log();
    if (*c.reason) {
      EXPECT_TRUE(run.Logged(c.reason)) << run.Log();
    }
    // The face says why, and so does the body that fails for it, naming the face.
    const std::string faceWhy =
        run.ReasonAfter("5 Unable to make face #" + std::to_string(face) + ":");
    EXPECT_FALSE(faceWhy.empty()) << run.Log();
    EXPECT_EQ(faceWhy.find("result code"), std::string::npos) << run.Log();
    if (*c.reason) {
      EXPECT_EQ(faceWhy, c.reason) << run.Log();
    }
    // The body's reason names the face and quotes the face's own reason in full.
    EXPECT_EQ(run.ReasonAfter("5 Unable to create brep:"),
              "face #" + std::to_string(face) + " cannot be made: " + faceWhy)
        << run.Log();
    EXPECT_TRUE(run.Logged("0 Creating exploded open shell B-rep from working faces"))
        << run.Log();
    const ZvGexaAbstractSolid* solid = run.Solid();
    ASSERT_NE(nullptr, solid);
    EXPECT_TRUE(IsExploded(run.object.get()));
    ZvStdVector<const ZvGexaShell*> shells;
    ASSERT_EQ(ZV_OK, solid->GetShells(shells));
    uint32_t faces = 0;
    for (uint32_t i = 0; i < shells.size(); ++i) faces += shells[i]->CountFaces();
    // Five faces are left, since only the one face fails.
    EXPECT_EQ(5u, faces);
    EXPECT_EQ("0", Name(run.object.get()));
  }
}

TEST(SatBodies, BodyThatYieldsNothingGivesNoObjectAndTheRunGoesOn) {
  // A body with no lump and no wire leads to nothing, yet Process still reports success.
  BodyRun run(Header700(1) + "body $-1 -1 $-1 $-1 $-1 $-1 #\nEnd-of-ACIS-data\n");
  EXPECT_EQ(ZV_OK, run.rc);
  EXPECT_EQ(nullptr, run.object.get());
  EXPECT_EQ(run.ReasonAfter("5 Unable to create brep:"), "the body holds nothing to make")
      << run.Log();
  EXPECT_TRUE(run.Logged("0 No faces successfully created")) << run.Log();
  // The record still counts as created even with no object.
  EXPECT_TRUE(run.Logged("Created")) << run.Log();
}

TEST(SatBodies, BodyOfTwoSolidLumpsIsAnAssemblyOfTwoBreps) {
  SatSolidText text;
  std::vector<Vec3> points = CubePoints();
  for (const Vec3& p : CubePoints(1.0, {5, 0, 0})) points.push_back(p);
  // Two lumps each hold one cube; the second cube's faces use points from index 8.
  text.Body(points, {{CubeFaces(0)}, {CubeFaces(8)}});
  BodyRun run(text.Text());
  ASSERT_EQ(ZV_OK, run.rc);
  ASSERT_NE(nullptr, run.object.get()) << run.Log();
  ASSERT_EQ(kZvGexaMajorAssemblyInstance, run.object->GetMajorType());
  const ZvGexaAssemblyInstance* instance =
      static_cast<const ZvGexaAssemblyInstance*>(run.object.get());
  EXPECT_EQ("0", Name(instance));
  ASSERT_EQ(2, instance->End() - instance->Begin());
  for (int part = 0; part < 2; ++part) {
    const ZvGexaObject* brep = instance->Begin()[part];
    ASSERT_EQ(kZvGexaMajorBrep, brep->GetMajorType());
    EXPECT_FALSE(static_cast<const ZvGexaBrep*>(brep)->IsOpenShell());
    EXPECT_EQ(6u, static_cast<const ZvGexaBrep*>(brep)->CountFaces());
    // Parts are named "1" and "2", the lump record indices, in lump order.
    EXPECT_EQ(std::to_string(part + 1), Name(brep));
  }
  // The processor keeps one copy of the instance.
  EXPECT_EQ(2u, instance->GetAssembly()->GetInstanceCount());
  EXPECT_FALSE(run.Logged("Unable")) << run.Log();
}

// ---- Hostile files --------------------------------------------------------------------------

TEST(SatHostile, BrokenRingsEndWithALogLine) {
  // Each case rewrites one pointer so that a ring runs back into a record that is not its first.
  struct Case {
    const char* name;
    std::function<void(SatSolidText&)> edit;
  } cases[] = {
      {"lump ring",
       [](SatSolidText& t) {
         // Lumps: first -> second -> second.
         int secondLump = -1;
         // The search starts at 2, which skips the body and the first lump, so the first lump
         // record found is the second lump. Its next pointer is aimed at itself.
         for (size_t i = 2; i < t.records.size(); ++i)
           if (t.records[i].rfind("lump ", 0) == 0) {
             secondLump = static_cast<int>(i);
             break;
           }
         Repoint(t.records[secondLump], 2, secondLump);
       }},
      {"shell ring",
       [](SatSolidText& t) {
         // The first lump's shells: outer -> void -> void.
         for (size_t i = 0; i < t.records.size(); ++i)
           if (t.records[i].rfind("shell ", 0) == 0 && i != 2) {
             Repoint(t.records[i], 2, static_cast<int>(i));
             break;
           }
       }},
      {"face ring", [](SatSolidText& t) { Repoint(t.records[t.faces[5]], 2, t.faces[3]); }},
      {"loop ring",
       [](SatSolidText& t) {
         // Loop 0 leads to loop 1, and loop 1 leads to itself, so the ring returns to its second
         // member.
         Repoint(t.records[t.loops[0]], 2, t.loops[1]);
         Repoint(t.records[t.loops[1]], 2, t.loops[1]);
       }},
      {"coedge ring",
       [](SatSolidText& t) {
         // The second coedge's next pointer is aimed at itself.
         const int first = t.loops[0] + 1;  // the first coedge follows its loop
         Repoint(t.records[first + 1], 2, first + 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatSolidText text;
    std::vector<Vec3> points = CubePoints(3.0);
    for (const Vec3& p : CubePoints(1.0, {1, 1, 1})) points.push_back(p);
    for (const Vec3& p : CubePoints(1.0, {5, 0, 0})) points.push_back(p);
    text.Body(points, {{CubeFaces(0), CubeFaces(8, true)}, {CubeFaces(16)}});
    c.edit(text);
    // The elapsed-time bound turns an endless walk into a failure, not a hang.
    const auto start = std::chrono::steady_clock::now();
    BodyRun run(text.Text());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(ZV_OK, run.rc) << run.Log();
    // Every case must log the ring being cut, with "runs back into".
    EXPECT_TRUE(run.Logged("runs back into")) << run.Log();
  }
}

TEST(SatHostile, WireRingThatRunsBackIntoItsSecondWire) {
  // Wire 1's next pointer names wire 2, and wire 2 names itself.
  const std::string text = Header700(1) +
                           "body $-1 -1 $-1 $-1 $1 $-1 #\n"
                           "wire $-1 -1 $-1 $2 $-1 $0 $-1 out #\n"
                           "wire $-1 -1 $-1 $2 $-1 $0 $-1 out #\n"
                           "End-of-ACIS-data\n";
  BodyRun run(text);
  EXPECT_EQ(ZV_OK, run.rc);
  EXPECT_EQ(nullptr, run.object.get());
  EXPECT_TRUE(run.Logged("5 The wire ring from #1 runs back into #2")) << run.Log();
}

// Each case points one pointer at a record of the wrong type. The face fails, then the B-rep, yet
// the run still returns ZV_OK.
TEST(SatHostile, WrongRecordTypesFailTheFace) {
  struct Case {
    const char* name;
    std::function<void(SatSolidText&)> edit;
  } cases[] = {
      {"coedge's edge is a vertex",
       [](SatSolidText& t) { Repoint(t.records[t.loops[0] + 1], 5, t.vertices[0]); }},
      {"loop's coedge is a point",
       [](SatSolidText& t) { Repoint(t.records[t.loops[0]], 3, t.vertices[0] + 1); }},
      {"edge's vertex is a face",
       [](SatSolidText& t) { Repoint(t.records[t.edges[0]], 2, t.faces[1]); }},
      {"edge's curve is a plane",
       [](SatSolidText& t) { Repoint(t.records[t.edges[0]], 5, t.surfaceOf[t.faces[0]]); }},
      {"vertex's point is an edge",
       [](SatSolidText& t) { Repoint(t.records[t.vertices[0]], 3, t.edges[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SatSolidText text;
    text.Body(CubePoints(), {{CubeFaces()}});
    c.edit(text);
    BodyRun run(text.Text());
    EXPECT_EQ(ZV_OK, run.rc) << run.Log();
    EXPECT_TRUE(run.Logged("5 Unable to make face #")) << run.Log();
    EXPECT_TRUE(run.Logged("5 Unable to create brep")) << run.Log();
  }
}

TEST(SatHostile, LumpPointerToAnotherRecordTypeEndsTheWalk) {
  SatSolidText text;
  text.Body(CubePoints(), {{CubeFaces()}});
  // Pointer position 2 of the body record, its lump pointer, names a face. The lump walk stops and
  // yields nothing.
  Repoint(text.records[0], 2, text.faces[0]);
  BodyRun run(text.Text());
  EXPECT_EQ(ZV_OK, run.rc);
  EXPECT_EQ(nullptr, run.object.get());
  EXPECT_TRUE(run.Logged("No faces successfully created")) << run.Log();
}

// ---- Abort ----------------------------------------------------------------------------------

// Answers the abort code from the given tick on.
class AbortingTracker : public ZvProgressTrackerInterface {
 public:
  explicit AbortingTracker(int abortAt) : m_abortAt(abortAt) {}
  ZvResultCode Heartbeat() override { return ZV_OK; }
  ZvResultCode StartCountdown(uint32_t) override { return ZV_OK; }
  ZvResultCode EndCountdown() override { return ZV_OK; }
  // Ticks are counted first, so the m_abortAt-th tick and every later one return the abort code.
  ZvResultCode Tick() override { return ++ticks >= m_abortAt ? 2319 : ZV_OK; }
  int ticks = 0;

 private:
  int m_abortAt;
};

// With the abort on the third tick, the processor returns the tracker's code unchanged and makes
// no object. It ticks no further and neither fails faces nor falls back to the exploded B-rep.
TEST(SatBodies, AbortFromATickStopsTheBodyWithoutAFallback) {
  ZvSatFile file;
  ASSERT_EQ(ZV_OK, ReadSatText(CubeText(), file));
  ZvGexaStack stack;
  RecordingLogger logger;
  AbortingTracker tracker(3);
  ZvGexaSatProcessor processor(file, stack(), logger, &tracker);
  ZvStdAutoPtr<ZvGexaObject> object;
  EXPECT_EQ(2319, processor.Process(0, object));
  EXPECT_EQ(nullptr, object.get());
  EXPECT_EQ(3, tracker.ticks);
  for (const std::string& line : logger.lines) {
    EXPECT_EQ(std::string::npos, line.find("exploded")) << line;
    EXPECT_EQ(std::string::npos, line.find("Unable to make face")) << line;
  }
}

// ---- Fit tolerances -------------------------------------------------------------------------

TEST(SatFitTolerances, SplineSurfacesByTheirSubtype) {
  ZvSatSubtypeSplsur splsur;
  splsur.m_fullTolerance = 0.01;
  ZvSatSubtypeExactsur exactsur;
  exactsur.m_fullTolerance = 0.03;
  ZvSatSubtypeRotsur rotsur;
  rotsur.m_approximation.m_fullTolerance = 0.02;
  ZvSatSubtypeSkinsur skinsur;
  skinsur.m_approximation.m_fullTolerance = 0.04;
  ZvSatSubtypeSweepsur sweepsur;
  ZvSatSubtypeOffsur offsur;
  ZvSatEntitySpline spline;
  ZvSatEntityPlane plane;
  struct Case {
    const char* name;
    ZvSatSubtype* subtype;
    const char* form;
    unsigned version;
    // Per the rows, splsur gives its full tolerance for "full" or an empty word and 0 for
    // "summary" or "none". Below version 500 the word is ignored, and below 103 the result is 0.
    // sweepsur gives 1e-6 × 100 = 1e-4.
    double expected;
  } cases[] = {
      {"splsur full", &splsur, "full", 700, 0.01},
      {"splsur empty form word", &splsur, "", 700, 0.01},
      {"splsur summary", &splsur, "summary", 700, 0.0},
      {"splsur none", &splsur, "none", 700, 0.0},
      {"splsur below 500 whatever the word", &splsur, "summary", 400, 0.01},
      {"splsur below 103", &splsur, "full", 102, 0.0},
      {"exactsur", &exactsur, "full", 700, 0.03},
      {"rotsur", &rotsur, "", 700, 0.02},
      {"skinsur", &skinsur, "", 700, 0.04},
      {"sweepsur: resabs x 100", &sweepsur, "", 700, 1e-4},
      {"offsur", &offsur, "", 700, 0.0},
      {"no subtype", nullptr, "", 700, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The splsur object is shared by the rows, so its form word is set afresh for each one.
    splsur.m_formWord = c.form;
    spline.m_definition.subtype = c.subtype;
    EXPECT_DOUBLE_EQ(c.expected, GetSplineSurfaceFitTolerance(c.version, &spline, 1e-6));
  }
  spline.m_definition.subtype = nullptr;
  // A plane is not a spline entity and yields 0.
  EXPECT_EQ(0.0, GetSplineSurfaceFitTolerance(700, &plane, 1e-6));
}

TEST(SatFitTolerances, IntcurvesByTheirSubtypeAndForm) {
  ZvSatSubtypeIntcur intcur;
  ZvSatSubtypeExactcur exactcur;
  ZvSatSubtypeParintcur parcur;
  ZvSatSubtypeOffSurfIntcur offsurf;
  const std::vector<ZvSatSubtypeIntcur*> all = {&intcur, &exactcur, &parcur, &offsurf};
  // Full and summary tolerances differ, so each result shows which one was picked.
  for (ZvSatSubtypeIntcur* s : all) {
    s->m_fullTolerance = 1e-3;
    s->m_summaryTolerance = 2e-3;
  }
  ZvSatCurveIntcurve curve;
  struct Case {
    const char* name;
    ZvSatSubtypeIntcur* subtype;
    const char* form;
    unsigned version;
    double expected;
  } cases[] = {
      {"int_cur full", &intcur, "full", 700, 1e-3},
      {"int_cur summary", &intcur, "summary", 700, 2e-3},
      {"int_cur none", &intcur, "none", 700, 0.0},
      {"int_cur below 500", &intcur, "summary", 400, 1e-3},
      {"exactcur", &exactcur, "full", 700, 1e-3},
      {"parcur", &parcur, "summary", 700, 2e-3},
      {"offsurfintcur has none", &offsurf, "full", 700, 0.0},
      {"no subtype", nullptr, "full", 700, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null subtype has no form word to set.
    if (c.subtype) c.subtype->m_formWord = c.form;
    curve.subtype = c.subtype;
    EXPECT_DOUBLE_EQ(c.expected, GetIntcurFitTolerance(c.version, &curve));
  }
  // The curve drops its pointer to the local subtypes before they go out of scope.
  curve.subtype = nullptr;
}

}  // namespace
}  // namespace satgexatest
