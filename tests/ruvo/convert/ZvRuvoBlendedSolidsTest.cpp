// Solids with blends on import: a block with one edge rounded, written as SAT text (six planes
// and a rolling-ball blend between two of them, bounded by straight and circular edges), arrives
// as one closed valid kernel B-rep with the volume of the rounded block, its blend face on the
// ball's path; the blend map is empty afterwards, on every road the driver takes. Blocks whose
// corners are vertex blends between rounded edges arrive whole as well, their corner patches
// tangent to the edges' blends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "QkBrepCheck.h"
#include "qk/QkBrep.h"
#include "qk/QkSurface.h"
#include "ZvGexaImporterToRuvoReceptacle.h"
#include "ZvGexaImporters.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaStack.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvOptions.h"
#include "ZvRuvoBlendConversion.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvSatTestUtil.h"
#include "ZvShieldVector.h"
#include "ZvTestPaths.h"
#include "ZvTestBuild.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::RecordingReceptacle;

struct Vec {
  double x, y, z;
};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The block [0, 10]^3 with its edge x = 10, z = 10 rounded at radius r, as a SAT 700 text: seven
// faces given by their loops of vertices (counter-clockwise seen from outside), edges between
// consecutive vertices, straight or (the blend's ends) quarter circles.
std::string RoundedBlock(double r) {
  const double c = 10 - r;
  const std::map<int, Vec> v = {{1, {0, 0, 0}},   {2, {10, 0, 0}}, {3, {10, 10, 0}},
                                {4, {0, 10, 0}},  {5, {0, 0, 10}}, {6, {0, 10, 10}},
                                {7, {c, 0, 10}},  {8, {c, 10, 10}}, {9, {10, 0, c}},
                                {10, {10, 10, c}}};
  struct Edge {
    int a, b;
    bool arc;
    Vec centre;
  };
  const std::vector<Edge> edges = {
      {1, 2, false, {}}, {2, 3, false, {}}, {3, 4, false, {}}, {4, 1, false, {}},
      {1, 5, false, {}}, {4, 6, false, {}}, {5, 6, false, {}}, {5, 7, false, {}},
      {6, 8, false, {}}, {7, 8, false, {}}, {2, 9, false, {}}, {3, 10, false, {}},
      {9, 10, false, {}}, {9, 7, true, {c, 0, c}}, {10, 8, true, {c, 10, c}}};
  auto plane = [](Vec o, Vec n, Vec u) {
    return Format("plane-surface $-1 -1 $-1 %g %g %g %g %g %g %g %g %g forward_v I I I I #", o.x,
                  o.y, o.z, n.x, n.y, n.z, u.x, u.y, u.z);
  };
  const std::string blend = Format(
      "spline-surface $-1 -1 $-1 forward { rbblnsur "
      "blendsupsur plane 0 0 10 0 0 1 1 0 0 forward_v I I I I null_curve nullbs 1 2 3 "
      "blendsupsur plane 10 0 0 1 0 0 0 1 0 forward_v I I I I null_curve nullbs 1 2 3 "
      "straight %.17g 0 %.17g 0 10 0 I I %.17g %.17g no_radius F 0 F 10 F 0 F 1 0 1e-06 0 0 "
      "none F 0 F 1 F 0 F 1 open open none none 1 0.5 0 0 1 0.5 0 0 } I I I I #",
      c, c, -r, -r);
  struct Face {
    std::vector<int> loop;
    std::string surface;
  };
  const std::vector<Face> faces = {
      {{1, 4, 3, 2}, plane({0, 0, 0}, {0, 0, -1}, {1, 0, 0})},
      {{1, 5, 6, 4}, plane({0, 0, 0}, {-1, 0, 0}, {0, 1, 0})},
      {{5, 7, 8, 6}, plane({0, 0, 10}, {0, 0, 1}, {1, 0, 0})},
      {{2, 3, 10, 9}, plane({10, 0, 0}, {1, 0, 0}, {0, 1, 0})},
      {{1, 2, 9, 7, 5}, plane({0, 0, 0}, {0, -1, 0}, {1, 0, 0})},
      {{4, 6, 8, 10, 3}, plane({0, 10, 0}, {0, 1, 0}, {1, 0, 0})},
      {{7, 9, 10, 8}, blend},
  };

  // Record numbers: body, lump, shell; per face the face, its loop and its surface; per vertex
  // the vertex and its point; per edge the edge and its curve; then the coedges.
  std::vector<std::string> records(3);
  auto add = [&records](const std::string& text) {
    records.push_back(text);
    return static_cast<int>(records.size()) - 1;
  };
  std::vector<int> faceIds, loopIds, surfaceIds;
  for (const Face& f : faces) {
    faceIds.push_back(add(""));
    loopIds.push_back(add(""));
    surfaceIds.push_back(add(f.surface));
  }
  std::map<int, int> vertexIds;
  for (const auto& [k, p] : v) {
    vertexIds[k] = add("");
    add(Format("point $-1 -1 $-1 %.17g %.17g %.17g #", p.x, p.y, p.z));
  }
  std::vector<int> edgeIds;
  std::vector<double> ends;
  for (const Edge& e : edges) {
    edgeIds.push_back(add(""));
    const Vec a = v.at(e.a), b = v.at(e.b);
    if (!e.arc) {
      const double length = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) +
                                      (b.z - a.z) * (b.z - a.z));
      add(Format("straight-curve $-1 -1 $-1 %.17g %.17g %.17g %.17g %.17g %.17g I I #", a.x, a.y,
                 a.z, (b.x - a.x) / length, (b.y - a.y) / length, (b.z - a.z) / length));
      ends.push_back(length);
    } else {
      const Vec m = {a.x - e.centre.x, a.y - e.centre.y, a.z - e.centre.z};
      const Vec q = {b.x - e.centre.x, b.y - e.centre.y, b.z - e.centre.z};
      Vec n = {m.y * q.z - m.z * q.y, m.z * q.x - m.x * q.z, m.x * q.y - m.y * q.x};
      const double nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
      n = {n.x / nl, n.y / nl, n.z / nl};
      add(Format("ellipse-curve $-1 -1 $-1 %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g "
                 "1 I I #",
                 e.centre.x, e.centre.y, e.centre.z, n.x, n.y, n.z, m.x, m.y, m.z));
      ends.push_back(M_PI / 2);
    }
  }
  // Coedges of each loop, with their edge and sense, and each edge's two coedges.
  struct Use {
    int id, edge;
    bool forward;
  };
  std::vector<std::vector<Use>> uses(faces.size());
  std::map<int, std::vector<int>> partners;
  for (size_t f = 0; f < faces.size(); ++f) {
    const std::vector<int>& loop = faces[f].loop;
    for (size_t j = 0; j < loop.size(); ++j) {
      const int a = loop[j], b = loop[(j + 1) % loop.size()];
      for (size_t e = 0; e < edges.size(); ++e) {
        if ((edges[e].a == a && edges[e].b == b) || (edges[e].a == b && edges[e].b == a)) {
          uses[f].push_back({add(""), static_cast<int>(e), edges[e].a == a});
          partners[static_cast<int>(e)].push_back(uses[f].back().id);
        }
      }
    }
  }
  records[0] = "body $-1 -1 $-1 $1 $-1 $-1 #";
  records[1] = "lump $-1 -1 $-1 $-1 $2 $0 #";
  records[2] = Format("shell $-1 -1 $-1 $-1 $-1 $%d $-1 $1 #", faceIds[0]);
  for (size_t f = 0; f < faces.size(); ++f) {
    const int next = f + 1 < faces.size() ? faceIds[f + 1] : -1;
    records[faceIds[f]] = Format("face $-1 -1 $-1 $%d $%d $2 $-1 $%d forward single #", next,
                                 loopIds[f], surfaceIds[f]);
    records[loopIds[f]] = Format("loop $-1 -1 $-1 $-1 $%d $%d #", uses[f][0].id, faceIds[f]);
    const size_t n = uses[f].size();
    for (size_t j = 0; j < n; ++j) {
      const Use& u = uses[f][j];
      const std::vector<int>& pair = partners[u.edge];
      const int partner = pair[0] == u.id ? pair[1] : pair[0];
      records[u.id] = Format("coedge $-1 -1 $-1 $%d $%d $%d $%d %s $%d $-1 #",
                             uses[f][(j + 1) % n].id, uses[f][(j + n - 1) % n].id, partner,
                             edgeIds[u.edge], u.forward ? "forward" : "reversed", loopIds[f]);
    }
  }
  for (size_t e = 0; e < edges.size(); ++e) {
    records[edgeIds[e]] =
        Format("edge $-1 -1 $-1 $%d 0 $%d %.17g $%d $%d forward 7 unknown #",
               vertexIds[edges[e].a], vertexIds[edges[e].b], ends[e],
               partners[static_cast<int>(e)][0], edgeIds[e] + 1);
  }
  for (const auto& [k, id] : vertexIds) {
    size_t e = 0;
    while (edges[e].a != k && edges[e].b != k) ++e;
    records[id] = Format("vertex $-1 -1 $-1 $%d $%d #", edgeIds[e], id + 1);
  }
  std::string text = Format("700 %zu 1 0\n", records.size()) +
                     "14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
                     "1 9.9999999999999995e-07 1e-10\n";
  for (size_t i = 0; i < records.size(); ++i) text += Format("-%zu ", i) + records[i] + "\n";
  return text + "End-of-ACIS-data\n";
}

// Keeps the one B-rep it is given.
class KeepingReceptacle : public RecordingReceptacle {
 public:
  std::vector<QkBrep*> breps;
  ~KeepingReceptacle() override {
    for (QkBrep* b : breps) delete b;
  }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    breps.push_back(brep);
    return ZV_OK;
  }
};

class ZvRuvoBlendedSolidsTest : public zvruvotest::RuvoTest {
 protected:
  ZvResultCode Read(const std::string& text, KeepingReceptacle& receptacle) {
    const std::string path = ::testing::TempDir() + "zv-rounded-block.sat";
    {
      std::ofstream out(path, std::ios::binary);
      out << text;
    }
    LineLogger logger;
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaImporterToRuvoReceptacle importer(context, logger, receptacle, nullptr);
    const ZvResultCode rc = ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer,
                                          logger, options, nullptr);
    std::remove(path.c_str());
    return rc;
  }

  // Reads the SAT text, which must arrive as one valid solid of `faces` faces whose native and
  // OCCT volumes lie within `relative` of `volume`, the blend map empty after it. Answers that
  // B-rep (the receptacle keeps it), or null when the text did not arrive as one B-rep.
  const QkBrep* ReadSolid(const std::string& text, KeepingReceptacle& receptacle,
                          uint32_t faces, double volume, double relative) {
    const ZvResultCode rc = Read(text, receptacle);
    EXPECT_EQ(rc, ZV_OK);
    EXPECT_EQ(ZvBlendMapCount(), 0u);
    if (rc != ZV_OK || receptacle.breps.size() != 1) {
      ADD_FAILURE() << "code " << rc << ", " << receptacle.breps.size() << " B-reps";
      return nullptr;
    }
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(*receptacle.breps[0]);
    EXPECT_TRUE(check.valid) << check.problem;
    EXPECT_TRUE(check.solid);
    EXPECT_EQ(check.faces, faces);
    EXPECT_NEAR(check.nativeVolume, volume, relative * volume);
    EXPECT_NEAR(check.occtVolume, volume, relative * volume);
    return receptacle.breps[0];
  }
};

TEST_F(ZvRuvoBlendedSolidsTest, ABlockWithOneRoundedEdgeKeepsItsVolume) {
  for (double r : {1.0, 2.5}) {
    SCOPED_TRACE(r);
    KeepingReceptacle receptacle;
    const QkBrep* solid =
        ReadSolid(RoundedBlock(r), receptacle, 7, 1000 - (1 - M_PI / 4) * r * r * 10, 1e-5);
    ASSERT_NE(solid, nullptr);
    const QkBrep& brep = *solid;

    // The blend face: every point at the radius from the ball's path, inside the quarter.
    QkTA<QkFace*> faces;
    ASSERT_EQ(brep.GetFaces(faces), 1000);
    int blends = 0;
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      const QkSurface* s = faces[f]->GetSurface();
      const QkExtent2d d = s->GetNaturalUVDomain();
      double off = 0.0, flat = 1e300;
      for (int i = 0; i <= 10; ++i) {
        for (int j = 0; j <= 10; ++j) {
          QkVector3d p;
          ASSERT_EQ(s->EvaluatePoint(QkVector2d(d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / 10,
                                                d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / 10),
                                     p),
                    1000);
          off = std::max(off, std::fabs(std::hypot(p.x - (10 - r), p.z - (10 - r)) - r));
          flat = std::min(flat, std::fabs(std::hypot(p.x - (10 - r), p.z - (10 - r)) - r));
        }
      }
      if (off < 0.1 * r) {
        ++blends;
        EXPECT_LT(off, 1e-6);
      }
      (void)flat;
    }
    EXPECT_EQ(blends, 1);
  }
}

// The blend map holds the blend surfaces of one object only: it is empty after every top-level
// object, whichever road the driver takes: a connected, an exploded and a rescued solid, a solid
// made loose faces, a trimmed surface and a surface.
TEST_F(ZvRuvoBlendedSolidsTest, TheBlendMapIsEmptyAfterEveryRoad) {
  // The rounded block as a Gexa B-rep, and its faces as trimmed surfaces, the blend's among them.
  const std::string path = ::testing::TempDir() + "zv-rounded-block-gexa.sat";
  {
    std::ofstream out(path, std::ios::binary);
    out << RoundedBlock(2.0);
  }
  ZvStdVector<ZvGexaPoint*> points;
  ZvStdVector<ZvGexaCurve*> curves;
  ZvStdVector<ZvGexaSurface*> surfaces;
  ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
  ZvStdVector<ZvGexaBrep*> breps;
  ZvShieldVector<ZvGexaBrep> brepsShield(breps);
  {
    LineLogger logger;
    ZvGexaStack stack;
    ZvImportOptions options;
    ZvGexaSimpleImporter importer(points, curves, surfaces, trimmed, breps);
    ASSERT_EQ(ZvGexaSatRead(ZvStdString(path.c_str()), nullptr, stack(), importer, logger,
                            options, nullptr),
              ZV_OK);
  }
  std::remove(path.c_str());
  ASSERT_EQ(breps.size(), 1u);
  ZvStdVector<ZvGexaTrimmedSurface*> faces;
  ZvShieldVector<ZvGexaTrimmedSurface> facesShield(faces);
  ASSERT_EQ(breps[0]->MakeTrimmedSurfacesLog(faces, nullptr), ZV_OK);
  const ZvGexaTrimmedSurface* blend = nullptr;
  for (const ZvGexaTrimmedSurface* face : faces)
    if (GetBaseType(face->GetSurface()) == kZvGexaSurfaceBlend) blend = face;
  ASSERT_NE(blend, nullptr);

  // Each road through a driver that lives on after it (the driver's end empties the map too).
  struct Road {
    const char* name;
    bool allSolidsSolids, exploded;
  } roads[] = {
      {"a connected solid", true, false},
      {"an exploded solid", true, true},
      {"loose faces", false, false},
  };
  const ZvNoIdentifier id;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    KeepingReceptacle receptacle;
    receptacle.allSolidsSolids = road.allSolidsSolids;
    receptacle.exploded = road.exploded;
    LineLogger logger;
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-6);
    EXPECT_EQ(driver.CreateSolid(id, breps[0]), ZV_OK);
    EXPECT_FALSE(receptacle.breps.empty());
    EXPECT_EQ(ZvBlendMapCount(), 0u);
  }

  KeepingReceptacle receptacle;
  LineLogger logger;
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  driver.Set3DTolerance(1e-6);
  EXPECT_EQ(driver.CreateTrimmedSurface(id, blend), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 0u) << "a trimmed surface";
  EXPECT_EQ(driver.CreateSurface(id, blend->GetSurface()), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 0u) << "a surface";
  // A solid the kernel refuses, whose faces are rescued one by one: one of them on the blend.
  ZvGexaSurface* lid = nullptr;
  ASSERT_EQ(blend->GetSurface()->MakeCopy(lid), ZV_OK);
  ZvGexaSolidComponents store;
  ZvGexaBrep refused(store);
  zvconverttest::MakeRefusedSolid(store, refused, lid);
  EXPECT_EQ(driver.CreateSolid(id, &refused), ZV_OK);
  EXPECT_EQ(ZvBlendMapCount(), 0u) << "a rescued solid";
  EXPECT_EQ(receptacle.breps.size(), 2u);
  qkos_ClearTrace();
}

std::string DataFile(const std::string& name) {
  const std::string text =
      sattest::ReadWholeFile(std::string(ZV_TEST_DATA_DIR) + "/ruvo/" + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

// Solids whose corners are three-sided vertex blends between rounded edges (rolling-ball blends
// between the block's planes, bounded by the blends' end circles): each arrives whole with the
// volume of its rounded block, every corner face near its sphere and meeting the edges' blends
// within two degrees of tangency.
struct CornerCase {
  const char* file;
  uint32_t faces;
  std::vector<QkVector3d> centres;  // of the corners' spheres, radius 1
  double volume;
  double relative;  // volume tolerance
  bool slow;        // left out of the sanitizer build
};

std::vector<QkVector3d> BoxCorners() {
  std::vector<QkVector3d> centres;
  for (double x : {1.0, 9.0})
    for (double y : {1.0, 9.0})
      for (double z : {1.0, 9.0}) centres.emplace_back(x, y, z);
  return centres;
}

TEST_F(ZvRuvoBlendedSolidsTest, SolidsWithVertexBlendsAtTheirCornersArriveWhole) {
  const CornerCase cases[] = {
      // [0, 10]^3 with the three edges at (10, 10, 10) rounded: three edges of length 9, and the
      // corner cube less its sphere octant.
      {"corner-blend-block.sat", 10, {QkVector3d(9, 9, 9)},
       1000 - 27 * (1 - M_PI / 4) - (1 - M_PI / 6), 5e-5, false},
      // [0, 10]^3 with all twelve edges rounded: the inner box of side 8 grown by the ball.
      {"rounded-box.sat", 26, BoxCorners(), 512 + 6 * 64 + 3 * M_PI * 8 + 4 * M_PI / 3, 1e-3,
       true},
  };
  for (const CornerCase& k : cases) {
    SCOPED_TRACE(k.file);
    if (zvtest::Sanitized() && k.slow) continue;
    KeepingReceptacle receptacle;
    const QkBrep* solid = ReadSolid(DataFile(k.file), receptacle, k.faces, k.volume, k.relative);
    ASSERT_NE(solid, nullptr);
    const QkBrep& brep = *solid;

    // The corner faces: near a sphere, their normals along its radius on their boundaries (the
    // end circles, where the radius is the edge blends' normal).
    QkTA<QkFace*> faces;
    ASSERT_EQ(brep.GetFaces(faces), 1000);
    std::vector<int> corners(k.centres.size(), 0);
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      const QkSurface* s = faces[f]->GetSurface();
      const QkExtent2d d = s->GetNaturalUVDomain();
      for (size_t c = 0; c < k.centres.size(); ++c) {
        const QkVector3d& centre = k.centres[c];
        double off = 0.0, angle = 0.0;
        for (int i = 0; i <= 8; ++i) {
          for (int j = 0; j <= 8; ++j) {
            const QkVector2d uv(d.GetMin().x + (d.GetMax().x - d.GetMin().x) * i / 8,
                                d.GetMin().y + (d.GetMax().y - d.GetMin().y) * j / 8);
            QkVector3d p, n;
            ASSERT_EQ(s->EvaluatePoint(uv, p), 1000);
            off = std::max(off, std::fabs((p - centre).Length() - 1));
            const bool boundary = i == 0 || i == 8 || j == 0 || j == 8;
            if (boundary && s->EvaluateNormal(uv, 0, 0, n) == 1000) {
              const double cosine =
                  std::fabs(n.Dot(p - centre) / (n.Length() * (p - centre).Length()));
              angle = std::max(angle, std::acos(std::min(1.0, cosine)));
            }
          }
        }
        if (off > 0.1) continue;
        ++corners[c];
        EXPECT_LT(off, 0.05);
        EXPECT_LT(angle, 2.0 * M_PI / 180);
      }
    }
    for (size_t c = 0; c < corners.size(); ++c) EXPECT_EQ(corners[c], 1) << c;
  }
}

// Pyramids over a regular pentagon and hexagon (circumradius 4, height 5) grown by a ball of
// radius 1: every edge a rolling-ball blend between two planes, each base corner a three-sided
// vertex blend and the apex a five- or six-sided one (written by tests/data/ruvo/
// rounded-polyhedron.py). Each arrives as one valid solid with one face per face of the file and
// the volume of the grown pyramid by Steiner's formula; the apex face holds its edges, is tangent
// to the edges' blends along them within two degrees and lies near its sphere inside.
double GrownPyramidVolume(int sides, double radius, double height) {
  const double apothem = radius * std::cos(M_PI / sides);
  const double edge = 2 * radius * std::sin(M_PI / sides);
  const double slant = std::hypot(height, apothem);
  const double base = 0.5 * sides * edge * apothem;
  const double volume = base * height / 3;
  const double area = base + sides * edge * slant / 2;
  // Exterior angles: base with a side face, and two side faces (normals (h cos a, h sin a, r)/l).
  const double atBase = std::acos(-apothem / slant);
  const double atSide =
      std::acos((height * height * std::cos(2 * M_PI / sides) + apothem * apothem) / (slant * slant));
  const double bend = sides * edge * atBase + sides * std::hypot(radius, height) * atSide;
  return volume + area + bend / 2 + 4 * M_PI / 3;
}

struct ApexCase {
  const char* file;
  int sides;
  uint32_t faces;  // the file's: faces, edge blends, vertex blends
};

class ZvRuvoApexBlendTest : public ZvRuvoBlendedSolidsTest,
                            public ::testing::WithParamInterface<ApexCase> {};

TEST_P(ZvRuvoApexBlendTest, APyramidWhoseApexIsAVertexBlendOfManySidesArrivesWhole) {
  // Each import takes seconds of the kernel's trimming: left out of the sanitizer build.
  if (zvtest::Sanitized()) GTEST_SKIP() << "slow under the sanitizers";
  const ApexCase& k = GetParam();
  const QkVector3d apex(0, 0, 5);
  {
    SCOPED_TRACE(k.file);
    KeepingReceptacle receptacle;
    const QkBrep* solid = ReadSolid(DataFile(k.file), receptacle, k.faces,
                                    GrownPyramidVolume(k.sides, 4, 5), 1e-3);
    ASSERT_NE(solid, nullptr);
    const QkBrep& brep = *solid;

    // The apex face: the one face whose edges all lie on the apex's sphere.
    QkTA<QkFace*> faces;
    ASSERT_EQ(brep.GetFaces(faces), 1000);
    int found = 0;
    for (uint32_t f = 0; f < faces.GetSize(); ++f) {
      QkTA<QkLoop*> loops;
      ASSERT_EQ(faces[f]->GetLoops(loops), 1000);
      std::vector<QkVector3d> points;
      for (uint32_t l = 0; l < loops.GetSize(); ++l) {
        QkTA<QkEdge*> edges;
        ASSERT_EQ(loops[l]->GetEdges(edges), 1000);
        for (uint32_t e = 0; e < edges.GetSize(); ++e) {
          const QkExtent1d range = edges[e]->GetInterval();
          for (int i = 0; i <= 8; ++i) {
            QkVector3d p;
            ASSERT_EQ(edges[e]->GetCurve()->EvaluatePoint(range.Evaluate(i / 8.0), p), 1000);
            points.push_back(p);
          }
        }
      }
      bool onSphere = !points.empty();
      for (const QkVector3d& p : points) onSphere = onSphere && std::fabs((p - apex).Length() - 1) < 1e-6;
      if (!onSphere || points.size() < 9u * k.sides) continue;
      ++found;
      const QkSurface* s = faces[f]->GetSurface();
      double off = 0.0, angle = 0.0;
      for (const QkVector3d& p : points) {
        int hit = 0;
        QkVector2d uv;
        QkVector3d foot, n;
        double distance = 0.0;
        ASSERT_EQ(s->ClosestPoint(p, hit, uv, foot, distance), 1000);
        ASSERT_EQ(hit, 1);
        ASSERT_EQ(s->EvaluateNormal(uv, 0, 0, n), 1000);
        off = std::max(off, distance);
        angle = std::max(angle, std::acos(std::min(1.0, std::fabs(n.Dot(p - apex)) / n.Length())));
      }
      EXPECT_LT(off, 1e-3);
      EXPECT_LT(angle, 2.0 * M_PI / 180);
      // The top of the sphere, inside the face.
      int hit = 0;
      QkVector2d uv;
      QkVector3d foot;
      double distance = 0.0;
      ASSERT_EQ(s->ClosestPoint(apex + QkVector3d(0, 0, 1), hit, uv, foot, distance), 1000);
      EXPECT_LT(distance, 0.05);
    }
    EXPECT_EQ(found, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(FiveAndSixSides, ZvRuvoApexBlendTest,
                         ::testing::Values(ApexCase{"pentagonal-pyramid-rounded.sat", 5, 6 + 10 + 6},
                                           ApexCase{"hexagonal-pyramid-rounded.sat", 6, 7 + 12 + 7}),
                         [](const ::testing::TestParamInfo<ApexCase>& info) {
                           return info.param.sides == 5 ? std::string("Pentagonal")
                                                        : std::string("Hexagonal");
                         });

}  // namespace

// ---- Allocation failures on the way back ----------------------------------------------------

#include <functional>

#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvRuvoToGexaObject.h"
#include "ZvTestHooks.h"

namespace {

// The rounded block as it arrived, converted back to Gexa with each allocation failing in turn,
// in the kernel, the translator, the Gexa attributes and the NURBS stacks: every run ends with
// a code and frees what it made (the sanitizer build checks the heap, the fixture the kernel's
// blocks); a run that ends well gives the whole body.
TEST_F(ZvRuvoBlendedSolidsTest, EveryAllocationFailingOnTheWayBackEndsWithACode) {
  KeepingReceptacle receptacle;
  ASSERT_EQ(Read(RoundedBlock(1.0), receptacle), ZV_OK);
  ASSERT_EQ(receptacle.breps.size(), 1u);
  const QkBrep* brep = receptacle.breps[0];
  for (const bool analytic : {false, true}) {
    for (const zvconverttest::AllocationInjection& injection :
         zvconverttest::ConversionAllocationInjections()) {
      uint32_t failed = 0, exploded = 0, n = 1;
      for (;; ++n) {
        SCOPED_TRACE(std::string(analytic ? "analytic, " : "") + injection.name +
                     " allocation " + std::to_string(n));
        ZvGexaStack stack;
        ZvGexaAbstractSolid* solid = nullptr;
        ZvResultCode rc = 0;
        {
          ZvRuvoToGexaObject converter(stack(), 1e-6);
          if (analytic) {
            converter.SetOutputAnalyticCurves();
            converter.SetOutputAnalyticSurfaces();
          }
          injection.inject(n);
          rc = converter.ConvertQkBrep(brep, solid);
        }
        const bool done = injection.unused ? injection.unused() : rc == ZV_OK;
        zvruvotest::StopInjecting();
        ZvGexaFailAttributeAllocationAfter(0);
        if (rc == ZV_OK || rc == kZvExportedWithProblems) {
          ASSERT_NE(solid, nullptr) << rc;
          ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
          // A walk that fails after the faces were converted gives the exploded body.
          EXPECT_EQ(static_cast<const ZvGexaBrep*>(solid)->CountFaces(), 7u) << rc;
          if (rc != ZV_OK) ++exploded;
          delete solid;
        } else {
          EXPECT_EQ(solid, nullptr) << rc;
          ++failed;
        }
        EXPECT_EQ(ZvBlendMapCount(), 0u);
        if (done) break;
        ASSERT_LT(n, 20000u);
      }
      EXPECT_GT(failed + exploded, 0u) << injection.name;
      std::printf("%s%s: %u runs, %u failed, %u exploded\n", analytic ? "analytic, " : "",
                  injection.name, n, failed, exploded);
    }
  }
}

}  // namespace
