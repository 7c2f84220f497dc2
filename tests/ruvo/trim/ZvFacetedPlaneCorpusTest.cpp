// Faceted planes from the corpus: the vertex loops of every planar, straight-edged face of the
// SAT files give one valid face whose area is the loops' polygon area.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "ZvFacetedPlane.h"
#include "ZvSatReferencePlanar.h"
#include "ZvRuvoTrimTestSupport.h"
#include "ZvSatTestUtil.h"
#include "ZvTestPaths.h"

namespace zvtrimtest {
namespace {

// Returns the paths ending in ".sat" directly inside ZV_CORPUS_DIR, sorted so that files, traces
// and failures always come in one order. A missing or unreadable directory sets `ec`, which ends
// the loop and gives an empty list.
std::vector<std::string> Corpus() {
  std::vector<std::string> files;
  std::error_code ec;
  for (std::filesystem::directory_iterator entry(ZV_CORPUS_DIR, ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string path = entry->path().string();
    if (path.size() > 4 && path.substr(path.size() - 4) == ".sat") files.push_back(path);
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FacetedPlaneCorpusTest : public RuvoTest {};

TEST_F(FacetedPlaneCorpusTest, PlanarFacesOfTheCorpus) {
  const std::vector<std::string> corpus = Corpus();
  if (corpus.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  uint32_t faces = 0;
  for (const std::string& path : corpus) {
    SCOPED_TRACE(path);
    ZvSatFile file;
    // A file the SAT reader refuses is passed over, not counted as a failure.
    if (sattest::ReadText(sattest::ReadWholeFile(path), file) != ZV_OK) continue;
    for (const zvoracle::Body& body : zvoracle::ReadBodies(file)) {
      for (size_t f = 0; f < body.faces.size(); ++f) {
        const zvoracle::Face& face = body.faces[f];
        if (!face.planarStraight) continue;
        SCOPED_TRACE("body " + std::to_string(body.record) + " face " + std::to_string(f));
        QkTA<QkVector3d> points;
        QkTA<uint32_t> sizes;
        // Each loop adds one size and its points in order, so the sizes sum to the point count as
        // CreateFacetedPlane requires; two loops of 4 and 3 points give sizes {4, 3} and 7 points.
        for (const auto& loop : face.loops) {
          sizes.Add(static_cast<uint32_t>(loop.size()));
          for (const zvoracle::Point& p : loop) points.Add(QkVector3d(p.x, p.y, p.z));
        }
        const double area = zvoracle::Area(face);
        QkBrep* made = nullptr;
        // Clearing here leaves DescribeTrace showing only this face's kernel entries.
        qkos_ClearTrace();
        ASSERT_EQ(CreateFacetedPlane(context, 1e-6, points, sizes, made), 1000) << DescribeTrace();
        // Owning the B-rep here deletes it even when a later ASSERT returns, so the fixture's pool
        // count stays balanced.
        std::unique_ptr<QkBrep> brep(made);
        QkTA<QkFace*> list;
        brep->GetFaces(list);
        ASSERT_EQ(list.GetSize(), 1u);
        const qkcheck::BrepCheck check = qkcheck::CheckFace(*list[0]);
        // The tolerance is relative to the area: a face of area 4 may differ by 4e-9.
        EXPECT_NEAR(check.nativeArea, area, 1e-9 * area) << check.problem;
        if (qkcheck::OcctAvailable()) {
          EXPECT_TRUE(check.valid) << check.problem;
          EXPECT_NEAR(check.occtArea, area, 1e-9 * area) << check.problem;
        }
        ++faces;
      }
    }
  }
  // Fails a corpus that is present but gives no planar faces.
  EXPECT_GT(faces, 0u);
  std::printf("%u planar faces\n", faces);
}

}  // namespace
}  // namespace zvtrimtest
