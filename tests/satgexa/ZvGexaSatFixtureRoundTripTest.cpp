// Bodies of other programs' SAT files that once went missing or came back wrong between SAT and
// Gexa: tolerant coedges whose pcurve names an intcurve, faces that touch only at a vertex,
// whole spheres and tori written without loops, lemons and apples, and a double-sided sheet of
// revolution (a ring torus band, an apple band and a cap of a sphere of negative radius). Each
// fixture goes round through zvsat gexa roundtrip with every body and face, and its vertices,
// edges and surfaces within 1e-9; the closed faces also through the SAT creator, keeping the
// volume they enclose.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ZvGexaBrep.h"
#include "ZvGexaSatCreator.h"
#include "ZvSatDriverSupport.h"
#include "ZvSatGexaRecordTestSupport.h"
#include "ZvSatGexaVolumeSupport.h"

namespace {

using satgexatest::ProcessorFixture;

std::string Fixture(const std::string& name) {
  return std::string(ZV_TEST_DATA_DIR) + "/satgexa/" + name;
}

std::string ReadFixture(const std::string& name) {
  std::ifstream in(Fixture(name));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FixtureRoundTrip : public satgexatest::ScratchFolderTest {};

TEST_F(FixtureRoundTrip, EveryBodyAndFaceComesBackThroughTheDriver) {
  if (sattest::DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  const struct {
    const char* file;
    int bodies;  // as the round trip counts them: a non-manifold shell by its faces
    double edges;  // how far the edges may come back: an approximated edge within resabs
  } cases[] = {
      {"tolerant-intcurve-pcurve-700.sat", 1, 1e-9},
      {"vertex-contact-700.sat", 12, 1e-9},
      {"whole-sphere-torus-700.sat", 3, 1e-9},
      {"lemon-apple-700.sat", 3, 1e-9},
      {"tolerant-cylinder-700.sat", 1, 1e-6},
      {"sheet-of-revolution-20800.sat", 1, 1e-9},
  };
  const std::regex body("^body .* faces (\\d+)/(\\d+) .*vertex-dev (\\S+) edge-dev (\\S+) "
                        "face-dev (\\S+) ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto run = sattest::RunDriver("gexa roundtrip '" + Fixture(c.file) + "' out.sat");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find(" left out: "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    int bodies = 0;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, body)) continue;
      ++bodies;
      EXPECT_EQ(m[1].str(), m[2].str()) << line;
      for (int k = 3; k <= 5; ++k)
        EXPECT_LE(std::atof(m[k].str().c_str()), k == 4 ? c.edges : 1e-9) << line;
    }
    EXPECT_EQ(bodies, c.bodies) << run.out;
  }
}

// The faces of each body's store, by body record, with the volume each encloses.
std::vector<double> FaceVolumes(ProcessorFixture& fixture, int bodies,
                                std::vector<const ZvGexaBrep*>* breps,
                                std::vector<std::unique_ptr<ZvGexaObject>>& objects) {
  std::vector<double> volumes;
  for (int b = 0; b < bodies; ++b) {
    ZvStdAutoPtr<ZvGexaObject> made;
    EXPECT_EQ(fixture.processor->Process(b, made), ZV_OK);
    objects.emplace_back(made.release());
    const ZvGexaObject* object = objects.back().get();
    if (!object || object->GetMajorType() != kZvGexaMajorBrep) {
      ADD_FAILURE() << "body " << b << " is no B-rep";
      continue;
    }
    const ZvGexaBrep* brep = static_cast<const ZvGexaBrep*>(object);
    if (breps) breps->push_back(brep);
    const ZvGexaSolidComponents& store = brep->GetComponents();
    for (uint32_t f = 0; f < store.GetNumberFaces(); ++f)
      volumes.push_back(satgexatest::EnclosedVolume(store.GetFace(f)->p_surface));
  }
  return volumes;
}

// Closed faces without loops, read, written by the SAT creator and read again: each encloses the
// closed-form volume both times, negative where its normals point in.
TEST(FixtureRoundTripThroughTheCreator, ClosedFacesKeepTheirVolumes) {
  const double pi = std::acos(-1.0);
  using satgexatest::TurnedDiscVolume;
  const struct {
    const char* file;
    std::vector<double> volumes;
  } cases[] = {
      {"whole-sphere-torus-700.sat",
       {4.0 / 3.0 * pi * 27, TurnedDiscVolume(5, 1), -TurnedDiscVolume(5, 2)}},
      {"lemon-apple-700.sat",
       {TurnedDiscVolume(-1, 2), TurnedDiscVolume(1, 2), -TurnedDiscVolume(-1, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const int bodies = static_cast<int>(c.volumes.size());
    ProcessorFixture source(ReadFixture(c.file));
    ASSERT_EQ(source.readResult, ZV_OK);
    std::vector<std::unique_ptr<ZvGexaObject>> read;
    std::vector<const ZvGexaBrep*> breps;
    const std::vector<double> before = FaceVolumes(source, bodies, &breps, read);

    ZvSatFile file;
    ZvGexaSatCreator creator(file, 1e-6, 700u);
    ASSERT_EQ(creator.Prelude(ZvStdString("fixture.sat")), ZV_OK);
    for (const ZvGexaBrep* brep : breps) ASSERT_EQ(creator.WriteBrep(brep), ZV_OK);
    ASSERT_EQ(creator.Postlude(), ZV_OK);
    std::string text;
    ASSERT_EQ(sattest::WriteText(file, text), ZV_OK);
    ProcessorFixture again(text);
    ASSERT_EQ(again.readResult, ZV_OK);
    std::vector<std::unique_ptr<ZvGexaObject>> reread;
    const std::vector<double> after = FaceVolumes(again, bodies, nullptr, reread);

    ASSERT_EQ(before.size(), c.volumes.size());
    ASSERT_EQ(after.size(), c.volumes.size());
    for (size_t k = 0; k < c.volumes.size(); ++k) {
      EXPECT_NEAR(before[k], c.volumes[k], 1e-9 * std::fabs(c.volumes[k])) << k;
      EXPECT_NEAR(after[k], c.volumes[k], 1e-9 * std::fabs(c.volumes[k])) << k;
    }
  }
}

}  // namespace
