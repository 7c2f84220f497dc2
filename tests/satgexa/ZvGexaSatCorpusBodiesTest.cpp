// The bodies of the real SAT files: each becomes a B-rep, a non-manifold B-rep, a curve or an
// assembly instance without the exploded fallback, of the kind the file holds, with every edge
// curve ending on its vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ZvGexaAttributeList.h"
#include "ZvGexaBrep.h"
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

TEST(SatCorpusBodies, EveryBodyBecomesAnObjectOfItsKind) {
  const std::vector<std::string> names = CorpusNames();
  if (names.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  uint32_t bodies = 0, whole = 0, twoShellSolids = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(ZV_CORPUS_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    ProcessorFixture fixture(text.str());
    ASSERT_EQ(ZV_OK, fixture.readResult);
    for (const ZvSatData::Entry* e = fixture.file.BeginData(); e != fixture.file.EndData(); ++e) {
      if (e->second->GetType() != kZvSatTagEntityBody) continue;
      ++bodies;
      ZvStdAutoPtr<ZvGexaObject> object;
      ASSERT_EQ(ZV_OK, fixture.processor->Process(static_cast<int>(e->first), object));
      ASSERT_NE(nullptr, object.get()) << "body #" << e->first;
      const ZvGexaAttribute* chain = object->GetFirstAttribute();
      if (ZvFindAttribute<ZvGexaExplodedProperty, kZvGexaAttrExploded>(chain)) continue;
      ++whole;
      const ZvGexaObjectMajorType major = object->GetMajorType();
      if (Contains(name, "huge")) EXPECT_EQ(kZvGexaMajorNMTBrep, major);
      if (major != kZvGexaMajorBrep && major != kZvGexaMajorNMTBrep) continue;
      const ZvGexaAbstractSolid* solid = static_cast<const ZvGexaAbstractSolid*>(object.get());
      EXPECT_LT(WorstEdgeGap(solid->GetComponents()), 1e-6) << "body #" << e->first;
      if (major != kZvGexaMajorBrep) continue;
      const ZvGexaBrep* brep = static_cast<const ZvGexaBrep*>(solid);
      const bool open = Contains(name, "REGION") || Contains(name, "holysurf");
      if (open) EXPECT_TRUE(brep->IsOpenShell()) << "body #" << e->first;
      if (!brep->IsOpenShell()) {
        for (const auto& entry : brep->GetClosedShells()) {
          EXPECT_TRUE(entry.first->IsClosed());
          EXPECT_TRUE(entry.first->IsManifold());
        }
        if (Contains(name, "DAGMC__geom") && brep->GetClosedShells().size() == 2) ++twoShellSolids;
      }
    }
  }
  EXPECT_EQ(78u, bodies);
  EXPECT_GE(whole, 75u);
  // Among them the lump of six planes and a sphere in two shells.
  EXPECT_GE(twoShellSolids, 1u);
}

}  // namespace
}  // namespace satgexatest
