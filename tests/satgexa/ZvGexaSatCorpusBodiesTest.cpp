// The bodies of the real SAT files: each becomes a B-rep, a non-manifold B-rep, a curve or an
// assembly instance without the exploded fallback, of the kind the file holds, with every edge
// curve ending on its vertices. The closed shells of convex planar faces, cut into triangles,
// come back through the facet tools as closed manifold shells.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <cmath>
#include <fstream>
#include <map>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ZvFacetTools.h"
#include "ZvGexaAttributeList.h"
#include "ZvGexaBoxTestSupport.h"
#include "ZvGexaTopologySupport.h"
#include "ZvGexaBrep.h"
#include "ZvGexaMesh.h"
#include "ZvGexaPlane.h"
#include "ZvSatGexaTestSupport.h"
#include "ZvSatTypeTag.h"

namespace satgexatest {
namespace {

std::vector<std::string> CorpusNames() {
  std::vector<std::string> names;
  DIR* dir = opendir(ZV_CORPUS_DIR);
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The largest distance between an edge curve's ends and its vertices, beyond the edge's own
// tolerance.
double WorstEdgeGap(const ZvGexaSolidComponents& store) {
  double worst = 0.0;
  for (uint32_t e = 0; e < store.GetNumberEdges(); ++e) {
    const ZvGexaSolidEdge& edge = store.GetEdge(e);
    point s, t;
    if (!edge.p_curve || edge.p_curve->GetEndPoints(s, t) != ZV_OK) return 1e300;
    const double gap = std::max(Distance(s, store.GetVertex(edge.p_start_vertex)),
                                Distance(t, store.GetVertex(edge.p_end_vertex)));
    worst = std::max(worst, gap - edge.p_tolerance);
  }
  return worst;
}

// Converts every body record of the files and hands each resulting object to `each` with the
// file name and the record index.
void ForEachCorpusBody(
    const std::vector<std::string>& names,
    const std::function<void(const std::string&, uint32_t, const ZvGexaObject&)>& each) {
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(ZV_CORPUS_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    ProcessorFixture fixture(text.str());
    ASSERT_EQ(ZV_OK, fixture.readResult);
    for (const ZvSatData::Entry* e = fixture.file.BeginData(); e != fixture.file.EndData(); ++e) {
      if (e->second->GetType() != kZvSatTagEntityBody) continue;
      ZvStdAutoPtr<ZvGexaObject> object;
      ASSERT_EQ(ZV_OK, fixture.processor->Process(static_cast<int>(e->first), object));
      ASSERT_NE(nullptr, object.get()) << "body #" << e->first;
      each(name, e->first, *object.get());
    }
  }
}

TEST(SatCorpusBodies, EveryBodyBecomesAnObjectOfItsKind) {
  const std::vector<std::string> names = CorpusNames();
  if (names.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  uint32_t bodies = 0, whole = 0, twoShellSolids = 0;
  ForEachCorpusBody(names, [&](const std::string& name, uint32_t record,
                                const ZvGexaObject& object) {
    ++bodies;
    const ZvGexaAttribute* chain = object.GetFirstAttribute();
    if (ZvFindAttribute<ZvGexaExplodedProperty, kZvGexaAttrExploded>(chain)) return;
    ++whole;
    const ZvGexaObjectMajorType major = object.GetMajorType();
    if (Contains(name, "huge")) {
      EXPECT_EQ(kZvGexaMajorNMTBrep, major);
    }
    if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) return;
    const ZvGexaAbstractSolid& solid = static_cast<const ZvGexaAbstractSolid&>(object);
    EXPECT_LT(WorstEdgeGap(solid.GetComponents()), 1e-6) << "body #" << record;
    if (major != kZvGexaMajorBrep) return;
    const ZvGexaBrep& brep = static_cast<const ZvGexaBrep&>(solid);
    const bool open = Contains(name, "REGION") || Contains(name, "holysurf");
    if (open) {
      EXPECT_TRUE(brep.IsOpenShell()) << "body #" << record;
    }
    if (!brep.IsOpenShell()) {
      for (const auto& entry : brep.GetClosedShells()) {
        EXPECT_TRUE(entry.first->IsClosed());
        EXPECT_TRUE(entry.first->IsManifold());
      }
      if (Contains(name, "DAGMC__geom") && brep.GetClosedShells().size() == 2) ++twoShellSolids;
    }
  });
  EXPECT_EQ(82u, bodies);
  EXPECT_GE(whole, 75u);
  // Among them the lump of six planes and a sphere in two shells.
  EXPECT_GE(twoShellSolids, 1u);
}


point Minus(const point& a, const point& b) { return ZvMakePoint(a.x - b.x, a.y - b.y, a.z - b.z); }
point Cross(const point& a, const point& b) {
  return ZvMakePoint(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The corners, in loop order, of a face bounded by one loop of straight edges that form a
// strictly convex plane polygon; false for any other face.
bool ConvexPolygon(const ZvGexaSolidComponents& store, uint32_t face,
                   std::vector<uint32_t>& corners) {
  const ZvGexaSolidFace* record = store.GetFace(face);
  if (record->p_loop_indices.size() != 1) return false;
  const ZvStdVector<ZvGexaSolidEdgeUse*>& uses = store.GetLoop(record->p_loop_indices[0])->p_edge_uses;
  if (uses.size() < 3) return false;
  corners.clear();
  for (const ZvGexaSolidEdgeUse* use : uses) {
    if (!use->p_is_edge) return false;
    const ZvGexaSolidEdge& edge = store.GetEdge(use->p_index);
    if (!edge.p_curve || edge.p_curve->GetMinorType() != kZvGexaCurveStraight) return false;
    corners.push_back(use->p_forward ? edge.p_start_vertex : edge.p_end_vertex);
  }
  const size_t n = corners.size();
  point normal = ZvMakePoint(0, 0, 0);  // Newell's normal of the polygon
  for (size_t i = 0; i < n; ++i) {
    const point p = store.GetVertex(corners[i]), q = store.GetVertex(corners[(i + 1) % n]);
    normal.x += (p.y - q.y) * (p.z + q.z);
    normal.y += (p.z - q.z) * (p.x + q.x);
    normal.z += (p.x - q.x) * (p.y + q.y);
  }
  const double length = std::sqrt(Dot(normal, normal));
  if (length == 0) return false;
  const point origin = store.GetVertex(corners[0]);
  for (size_t i = 0; i < n; ++i) {
    const point a = store.GetVertex(corners[i]), b = store.GetVertex(corners[(i + 1) % n]),
                c = store.GetVertex(corners[(i + 2) % n]);
    const point ab = Minus(b, a), bc = Minus(c, b);
    // Every corner turns the same way, clearly.
    const double turn = Dot(Cross(ab, bc), normal) / length;
    if (!(turn > 1e-6 * std::sqrt(Dot(ab, ab) * Dot(bc, bc)))) return false;
    if (std::fabs(Dot(Minus(a, origin), normal)) / length > 1e-6) return false;
  }
  return true;
}

// A closed shell of the body whose faces are all convex plane polygons is cut into fan
// triangles, every other one switched; the facet tools orient them alike and outward and make
// one closed manifold shell of them over a store of the body's vertices, with one face per
// triangle carrying the number of the face it came from. A mesh of the triangles spans the
// shell's vertices. Answers whether the shell qualified.
bool FanShellComesBackWhole(const ZvGexaSolidComponents& source, const ZvGexaShell& shell) {
  std::vector<std::vector<uint32_t>> polygons;
  for (uint32_t i = 0; i < shell.GetFaces().size(); ++i) {
    polygons.emplace_back();
    if (!ConvexPolygon(source, shell.GetFaces()[i].first, polygons.back())) return false;
  }
  ZvGexaSolidComponents fan;
  std::map<uint32_t, uint32_t> vertex;  // source vertex -> fan vertex
  ZvGrowingBox vertexBox;
  std::vector<std::unique_ptr<ZvFacet>> owned;
  ZvStdVector<ZvFacet*> triangles;
  for (uint32_t i = 0; i < polygons.size(); ++i) {
    std::vector<uint32_t>& corners = polygons[i];
    for (uint32_t& c : corners) {
      if (!vertex.count(c)) {
        uint32_t index = 0;
        EXPECT_EQ(ZV_OK, fan.AddVertex(source.GetVertex(c), index));
        vertexBox.Add(source.GetVertex(c));
        vertex[c] = index;
      }
      c = vertex[c];
    }
    for (size_t k = 1; k + 1 < corners.size(); ++k) {
      owned.push_back(std::make_unique<ZvFacet>(corners[0], corners[k], corners[k + 1]));
      owned.back()->SetFaceNumber(shell.GetFaces()[i].first);
      if (owned.size() % 2 == 0) owned.back()->SwitchOrientation();
      triangles.push_back(owned.back().get());
      EXPECT_EQ(ZV_OK, triangles.IsOkay());
    }
  }
  EXPECT_EQ(ZV_OK, ZvFacetTools::MakeOrientationsAgree(triangles));
  bool correct = false;
  EXPECT_EQ(ZV_OK, ZvFacetTools::IsOrientationCorrect(fan, triangles, correct));
  if (!correct)
    for (auto& triangle : owned) triangle->SwitchOrientation();
  ZvGexaShell* made = nullptr;
  EXPECT_EQ(ZV_OK, ZvFacetTools::MakeShell(fan, triangles, 0, triangles.size(), made));
  ZvStdAutoPtr<ZvGexaShell> result(made);
  if (!made) return true;
  EXPECT_TRUE(result->IsClosed());
  EXPECT_TRUE(result->IsManifold());
  EXPECT_EQ(result->CountFaces(), owned.size());
  EXPECT_EQ(fan.GetNumberFaces(), owned.size());
  double volume = 0;  // six times the enclosed volume, positive when the triangles face out
  for (uint32_t f = 0; f < fan.GetNumberFaces() && f < owned.size(); ++f) {
    const ZvGexaSolidFace* face = fan.GetFace(f);
    const ZvGexaAttribute* number = face->p_attribute;
    EXPECT_TRUE(number && number->GetType() == kZvGexaAttrFaceNumber) << "face " << f;
    if (!number || number->GetType() != kZvGexaAttrFaceNumber) continue;
    const int32_t named = static_cast<const ZvGexaFaceNumberProperty*>(number)->GetFaceNumber();
    EXPECT_EQ(named, static_cast<int32_t>(owned[f]->GetFaceNumber()));
    // The face lies in the plane of the face it names.
    const ZvGexaPlane* plane = static_cast<const ZvGexaPlane*>(face->p_surface);
    EXPECT_EQ(plane->GetMinorType(), kZvGexaSurfacePlane);
    std::vector<uint32_t> corners;
    ConvexPolygon(source, static_cast<uint32_t>(named), corners);
    for (uint32_t c : corners) EXPECT_LT(plane->DistanceToPlane(source.GetVertex(c)), 1e-6);
    const point p0 = fan.GetVertex(owned[f]->GetVertex(0)), p1 = fan.GetVertex(owned[f]->GetVertex(1)),
                p2 = fan.GetVertex(owned[f]->GetVertex(2));
    volume += Dot(p0, Cross(p1, p2));
  }
  EXPECT_GT(volume, 0);

  ZvGexaMesh mesh(fan);
  for (const auto& triangle : owned) {
    ZvStdVector<unsigned> corners;
    for (unsigned k = 0; k < 3; ++k) corners.push_back(triangle->GetVertex(k));
    EXPECT_EQ(ZV_OK, mesh.AddFacet(corners));
  }
  minmaxbox box;
  EXPECT_EQ(ZV_OK, mesh.GetMinMaxBox(box));
  EXPECT_EQ(zvgexatest::ValuesOf(box), zvgexatest::ValuesOf(vertexBox.Get()));
  return true;
}

TEST(SatCorpusBodies, ClosedShellsOfConvexPlaneFacesComeBackThroughTheFacetTools) {
  const std::vector<std::string> names = CorpusNames();
  if (names.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  uint32_t shells = 0;
  ForEachCorpusBody(names, [&](const std::string&, uint32_t record,
                                const ZvGexaObject& object) {
    if (object.GetMajorType() != kZvGexaMajorBrep) return;
    const ZvGexaBrep& brep = static_cast<const ZvGexaBrep&>(object);
    if (brep.IsOpenShell()) return;
    for (const auto& entry : brep.GetClosedShells()) {
      SCOPED_TRACE("body #" + std::to_string(record));
      if (!FanShellComesBackWhole(brep.GetComponents(), *entry.first)) continue;
      ++shells;
    }
  });
  // The boxes, prisms and stepped blocks of the corpus: 50 shells, voids among them.
  EXPECT_GE(shells, 50u);
}

}  // namespace
}  // namespace satgexatest
