// Parameter lists, loop ranges on spheres and tori, realigning them by their loops, and face
// tolerances raised to the loops' distance from their surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaAngles.h"
#include "ZvGexaAxialSurface.h"
#include "ZvGexaCircle.h"
#include "ZvGexaCone.h"
#include "ZvGexaCylinder.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSphere.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTorus.h"
#include "ZvGexaSurfaceRealign.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTopologyFixtures.h"
#include "ZvParameterList.h"

using zvgexatest::Near;
using zvgexatest::P;

namespace {

class ZvGexaSurfaceRealignTest : public zvgexatest::GexaTest {};

ZvParameterList List(std::initializer_list<double> values) {
  ZvParameterList list;
  for (double v : values) list.push_back(v);
  EXPECT_EQ(list.IsOkay(), ZV_OK);
  return list;
}

TEST_F(ZvGexaSurfaceRealignTest, ParameterListRanges) {
  struct Case {
    const char* what;
    std::vector<double> values;
    bool periodic;
    double low, high;
  } cases[] = {
      // The gap 6.0 after 0.2 beats the wrap-around gap of about 0.183.
      {"periodic, largest gap inside", {6.2, 0.1, 0.2}, true, 6.2, 6.2 + kZvTwoPi},
      {"periodic, wrap-around gap largest", {3, 1, 2}, true, 1, 3},
      {"periodic, empty", {}, true, kZvPi / 180, kZvPi / 180},
      {"range, more room above", {-1.2, -1.0}, false, -1.0, kZvHalfPi},
      {"range, more room below", {1.0, 0.5}, false, -kZvHalfPi, 0.5},
      {"range, a tie goes below", {-0.3, 0.3}, false, -kZvHalfPi, -0.3},
      {"range, empty", {}, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvParameterList list;
    for (double v : c.values) list.push_back(v);
    ASSERT_EQ(list.IsOkay(), ZV_OK);
    double low = -9, high = -9;
    if (c.periodic)
      ASSERT_EQ(list.FindPeriodicRange(0, kZvTwoPi, low, high), ZV_OK);
    else
      ASSERT_EQ(list.FindRange(-kZvHalfPi, kZvHalfPi, low, high), ZV_OK);
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
  ZvParameterList sorted = List({3, -1, 2, 2, 0.5});
  sorted.SortValues();
  EXPECT_EQ(std::vector<double>(sorted.begin(), sorted.end()),
            (std::vector<double>{-1, 0.5, 2, 2, 3}));
}

point OnSphere(double lon, double lat) {
  return P(std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat));
}

// A face on the unit sphere bounded by one loop of straight chords through the corners
// (longitude, latitude), each use carrying the parameter-space straight between them.
uint32_t AddSphereFace(ZvGexaSolidComponents& store, const ZvGexaSphere& sphere,
                       const std::vector<std::pair<double, double>>& corners) {
  uint32_t loop = 0, face = 0;
  EXPECT_EQ(store.AddLoop(loop), ZV_OK);
  std::vector<uint32_t> v(corners.size());
  for (size_t i = 0; i < corners.size(); ++i)
    EXPECT_EQ(store.AddVertex(OnSphere(corners[i].first, corners[i].second), v[i]), ZV_OK);
  for (size_t i = 0; i < corners.size(); ++i) {
    uint32_t e = 0;
    EXPECT_EQ(store.AddStraightEdge(v[i], v[(i + 1) % v.size()], 0, e), ZV_OK);
    ZvStdVector<ZvGexaCurve*> uv;
    const auto& next = corners[(i + 1) % corners.size()];
    uv.push_back(new ZvGexaStraight(P(corners[i].first, corners[i].second, 0),
                                    P(next.first, next.second, 0)));
    EXPECT_EQ(uv.IsOkay(), ZV_OK);
    EXPECT_EQ(store.AddLoopEdge(loop, true, e, true, uv, true), ZV_OK);
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  EXPECT_EQ(store.AddNewFace(const_cast<ZvGexaSphere*>(&sphere), false, true, loops, 0, face),
            ZV_OK);
  return face;
}

// Whether the longitudes of the face's loop, measured again, run across the seam.
bool LoopCrossesSeam(const ZvGexaSolidComponents& store, const ZvGexaSphere& sphere,
                     uint32_t face) {
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  EXPECT_EQ(store.MakeLoop(nullptr, store.GetFace(face)->p_loop_indices[0], loop), ZV_OK);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  EXPECT_EQ(FindSphereLoopBox(&sphere, loop->GetModelSpaceLoop(), u0, u1, v0, v1), ZV_OK);
  // As measured, a loop clear of the seam spans less than a full turn.
  return u1 - u0 >= kZvTwoPi;
}

TEST_F(ZvGexaSurfaceRealignTest, ASphereLoopAcrossTheSeamIsTurnedAwayFromIt) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 1), ZV_OK);
  ZvGexaSolidComponents store;
  uint32_t face = AddSphereFace(store, sphere, {{-0.5, -0.3}, {0.5, -0.3}, {0.5, 0.3}, {-0.5, 0.3}});
  ZvGexaSphere* stored = static_cast<ZvGexaSphere*>(store.GetFace(face)->p_surface);
  ASSERT_TRUE(LoopCrossesSeam(store, *stored, face));

  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  ASSERT_EQ(store.MakeLoop(nullptr, 0, loop), ZV_OK);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(FindSphereLoopBox(stored, loop->GetModelSpaceLoop(), u0, u1, v0, v1), ZV_OK);
  EXPECT_NEAR(u0, kZvTwoPi - 0.5, 1e-9);
  EXPECT_NEAR(u1, 2 * kZvTwoPi - 0.5, 1e-9);
  EXPECT_NEAR(v0, -kZvHalfPi, 1e-12);

  ASSERT_EQ(store.GetInternal()->RealignSphere(store.GetFace(face), stored), ZV_OK);
  EXPECT_FALSE(LoopCrossesSeam(store, *stored, face));
  // The parameter-space curves no longer fit and are gone.
  EXPECT_EQ(store.GetLoop(0)->p_edge_uses[0]->p_uv_curves.size(), 0u);
}

TEST_F(ZvGexaSurfaceRealignTest, ALoopClearOfTheSeamStaysClearOfIt) {
  // Measured as the loop box does, this loop spans longitudes 1 to 2; turning that span's
  // middle onto longitude 0 would put the seam through the loop.
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 1), ZV_OK);
  ZvGexaSolidComponents store;
  uint32_t face = AddSphereFace(store, sphere, {{1, -0.3}, {2, -0.3}, {2, 0.3}, {1, 0.3}});
  ZvGexaSphere* stored = static_cast<ZvGexaSphere*>(store.GetFace(face)->p_surface);
  ASSERT_FALSE(LoopCrossesSeam(store, *stored, face));
  ASSERT_EQ(store.GetInternal()->RealignSphere(store.GetFace(face), stored), ZV_OK);
  EXPECT_FALSE(LoopCrossesSeam(store, *stored, face));
  // The seam runs opposite the loop: its middle lies far from longitude 0 (near pi, moved some
  // by the tilt that the latitude margin gives the new frame).
  double u = 0, v = 0;
  ASSERT_EQ(stored->ProjectToSphere(OnSphere(1.5, 0), u, v), ZV_OK);
  EXPECT_NEAR(u, kZvPi, 1.0);
}

// ---- The sphere's own frame for a face whose pole the file puts on an edge -----------------

// A 3 by 3 linear map (rows), applied to column vectors.
struct Map {
  double m[3][3];
  point operator()(const point& v) const {
    return P(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
             m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
             m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
  }
};

Map Rotation(point axis, double angle) {
  const double n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  const double a = axis.x / n, b = axis.y / n, c = axis.z / n;
  const double co = std::cos(angle), si = std::sin(angle), t = 1 - co;
  return {{{t * a * a + co, t * a * b - si * c, t * a * c + si * b},
           {t * a * b + si * c, t * b * b + co, t * b * c - si * a},
           {t * a * c - si * b, t * b * c + si * a, t * c * c + co}}};
}

Map Mirror(point normal) {
  const double n = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
  const double v[3] = {normal.x / n, normal.y / n, normal.z / n};
  Map r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = (i == j ? 1.0 : 0.0) - 2 * v[i] * v[j];
  return r;
}

double DotOf(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// How far, as an angle seen from the centre, the line along the unit axis keeps from the unit
// directions: measured here on its own, every direction counted.
double Clearance(const point& axis, const std::vector<point>& directions) {
  double nearest = 0;
  for (const point& d : directions) nearest = std::fmax(nearest, std::fabs(DotOf(axis, d)));
  return std::acos(std::fmin(1.0, nearest));
}

// A face on the unit sphere: its edges as unit directions along them (t from 0 to 1), and the
// clearance its best axis reaches (degrees), in closed form.
struct PoleShape {
  const char* name;
  std::vector<std::function<point(double)>> edges;
  double figure;
};

// A circle of the unit sphere at `polar` degrees from the axis z, from longitude 0 round.
std::function<point(double)> Parallel(double polar) {
  const double p = polar * kZvRadiansPerDegree;
  return [p](double t) {
    return P(std::sin(p) * std::cos(kZvTwoPi * t), std::sin(p) * std::sin(kZvTwoPi * t),
             std::cos(p));
  };
}

// A quarter of the great circle from the unit a to the unit b at right angles.
std::function<point(double)> Quarter(point a, point b) {
  return [a, b](double t) {
    const double c = std::cos(kZvHalfPi * t), s = std::sin(kZvHalfPi * t);
    return P(c * a.x + s * b.x, c * a.y + s * b.y, c * a.z + s * b.z);
  };
}

const std::vector<PoleShape>& PoleShapes() {
  static const std::vector<PoleShape> shapes = {
      // Bounded by three quarter circles: its best axes keep 45 degrees from them.
      {"an eighth of a sphere",
       {Quarter(P(1, 0, 0), P(0, 1, 0)), Quarter(P(0, 1, 0), P(0, 0, 1)),
        Quarter(P(0, 0, 1), P(1, 0, 0))},
       45},
      // A cap of 30 degrees: an axis across its own keeps 60 degrees from its circle.
      {"a cap", {Parallel(30)}, 60},
      // Between 60 and 100 degrees from z: its own axis keeps 60 degrees from both.
      {"a zone between two parallels", {Parallel(60), Parallel(100)}, 60},
      // A cap of 50 degrees with a hole of 20: an axis across keeps 40 degrees from both.
      {"a face with a hole", {Parallel(50), Parallel(20)}, 40},
      // A great circle: its normal keeps 90 degrees from it.
      {"a half sphere", {Parallel(90)}, 90},
  };
  return shapes;
}

// The frame the choice gives the sphere of radius 4 about (3, -2, 5) for the shape moved by the
// map, its file's pole on the shape's first point: the chosen axis and seam direction, the
// shape's directions and the candidate axes.
struct Chosen {
  point axis, seam;
  std::vector<point> directions, candidates;
};

Chosen ChooseFrame(const PoleShape& shape, const Map& map) {
  Chosen out;
  const point centre = P(3, -2, 5);
  const double radius = 4;
  ZvStdVector<point> points, corners, unitPoints, unitCorners;
  ZvStdVector<uint32_t> firsts;
  for (const auto& edge : shape.edges) {
    firsts.push_back(static_cast<uint32_t>(out.directions.size()));
    for (int k = 0; k <= 64; ++k) {
      const point d = map(edge(k / 64.0));
      points.push_back(
          P(centre.x + radius * d.x, centre.y + radius * d.y, centre.z + radius * d.z));
      unitPoints.push_back(d);
      out.directions.push_back(d);
    }
    const point c = map(edge(0));
    corners.push_back(P(centre.x + radius * c.x, centre.y + radius * c.y, centre.z + radius * c.z));
    unitCorners.push_back(c);
  }
  firsts.push_back(static_cast<uint32_t>(out.directions.size()));
  EXPECT_EQ(firsts.IsOkay(), ZV_OK);
  for (ZvStdVector<point>* list : {&points, &corners, &unitPoints, &unitCorners})
    EXPECT_EQ(list->IsOkay(), ZV_OK);
  const point pole = map(shape.edges[0](0));
  const point quarter = map(shape.edges[0](0.25));
  const double along = DotOf(quarter, pole);
  const point across =
      P(quarter.x - along * pole.x, quarter.y - along * pole.y, quarter.z - along * pole.z);
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystemNormal(centre, pole, across), ZV_OK);
  ZvGexaSphere sphere;
  EXPECT_EQ(sphere.SetSphere(frame, radius), ZV_OK);
  bool turned = false;
  EXPECT_EQ(ClearSpherePoles(&sphere, points, firsts, corners, turned), ZV_OK);
  EXPECT_TRUE(turned) << "a pole on an edge is turned away from it";
  out.axis = sphere.GetSystem().GetZAxis();
  out.seam = sphere.GetSystem().GetXAxis();
  ZvStdVector<point> candidates;
  EXPECT_EQ(SpherePoleCandidates(unitPoints, firsts, unitCorners, candidates), ZV_OK);
  EXPECT_EQ(candidates.IsOkay(), ZV_OK);
  for (uint32_t i = 0; i < candidates.size(); ++i) out.candidates.push_back(candidates[i]);
  return out;
}

// The same direction, or (for an axis, whose poles are both its own) its opposite, to 1e-9.
bool SameDirection(const point& a, const point& b, bool eitherWay) {
  const double along = DotOf(a, b);
  return std::fabs((eitherWay ? std::fabs(along) : along) - 1) <= 1e-9 &&
         std::fabs(a.x * b.y - a.y * b.x) + std::fabs(a.y * b.z - a.z * b.y) +
                 std::fabs(a.z * b.x - a.x * b.z) <=
             3e-9;
}

TEST_F(ZvGexaSurfaceRealignTest, TheSphereFrameOfAPoleOnAnEdgeClearsItAndTurnsWithTheFace) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<std::pair<std::string, Map>> placements;
  for (int k = 0; k < 12; ++k) {
    const point axis = P(unit(random), unit(random), unit(random) + 1e-3);
    placements.push_back({"turned " + std::to_string(k), Rotation(axis, kZvPi * unit(random))});
  }
  placements.push_back({"mirrored", Mirror(P(2, -1, 3))});
  const Map identity = Rotation(P(0, 0, 1), 0);
  for (const PoleShape& shape : PoleShapes()) {
    SCOPED_TRACE(shape.name);
    const Chosen own = ChooseFrame(shape, identity);
    for (const auto& [name, map] : placements) {
      SCOPED_TRACE(name);
      const Chosen moved = ChooseFrame(shape, map);
      const double clearance = Clearance(moved.axis, moved.directions);
      EXPECT_GE(clearance, shape.figure * kZvRadiansPerDegree - 1e-9);
      double best = 0;
      for (const point& c : moved.candidates)
        best = std::fmax(best, Clearance(c, moved.directions));
      EXPECT_GE(clearance, best - 1e-9) << "a candidate clears the edges farther";
      // The frame follows the face: its poles, and its seam's half meridian.
      EXPECT_TRUE(SameDirection(moved.axis, map(own.axis), true));
      EXPECT_TRUE(SameDirection(moved.seam, map(own.seam), false));
    }
  }
}

// ---- The seam of a periodic face whose file's seam passes beside a vertex ------------------

// A band of a periodic surface between two of its circles about the axis, at v0 and v1, each
// one edge from its vertex: the first at the face's own x (bearing 0), the second at bearing 2.
struct SeamShape {
  const char* name;
  std::function<ZvGexaSurface*(const ZvCoordinateSystem&)> make;  // the surface in a frame
  double v0, v1;
  bool tube;  // whether the seam round a torus's tube turns too
};

const std::vector<SeamShape>& SeamShapes() {
  static const std::vector<SeamShape> shapes = {
      {"a cylinder band",
       [](const ZvCoordinateSystem& f) {
         ZvGexaCylinder* c = new ZvGexaCylinder;
         EXPECT_EQ(c->SetCylinder(f, 2), ZV_OK);
         return c;
       },
       0, 3, false},
      {"a cone frustum",
       [](const ZvCoordinateSystem& f) {
         ZvGexaCone* c = new ZvGexaCone;
         EXPECT_EQ(c->SetCone(f, 2, 0.3), ZV_OK);
         return c;
       },
       0, 1.5, false},
      // Its poles keep 60 degrees from the edges: only the seam turns.
      {"a sphere zone",
       [](const ZvCoordinateSystem& f) {
         ZvGexaSphere* s = new ZvGexaSphere;
         EXPECT_EQ(s->SetSphere(f, 2), ZV_OK);
         return s;
       },
       -0.3, 0.5, false},
      // Its first circle runs 2e-4 above the outer equator, where the seam round the tube lies:
      // that seam turns too.
      {"a torus band",
       [](const ZvCoordinateSystem& f) {
         ZvGexaTorus* t = new ZvGexaTorus;
         EXPECT_EQ(t->SetTorus(f, 3, 1), ZV_OK);
         return t;
       },
       2e-4, 2, true},
  };
  return shapes;
}

// The frame moved by the map and then by (3, -2, 5): its x and z mapped, its y across them (a
// mirror leaves it right-handed, its u running the other way round the same points).
ZvCoordinateSystem Moved(const Map& map, const point& origin, const point& x, const point& z) {
  const point o = map(origin);
  ZvCoordinateSystem f;
  const point mx = map(x), mz = map(z);
  EXPECT_EQ(f.SetSystem(P(o.x + 3, o.y - 2, o.z + 5), mx,
                        P(mz.y * mx.z - mz.z * mx.y, mz.z * mx.x - mz.x * mx.z,
                          mz.x * mx.y - mz.y * mx.x),
                        mz),
            ZV_OK);
  return f;
}

// The seam the import gives the shape moved by the map, its file's seam turned `offset` radians
// from the first vertex: whether it turned, the seam's direction about the axis and (a torus's)
// the tube seam's angle.
struct SeamChosen {
  bool turned = false;
  point seam;
  double tube = 0;
};

SeamChosen ChooseSeam(const SeamShape& shape, const Map& map, double offset) {
  const point origin = P(0, 0, 0), z = P(0, 0, 1);
  ZvStdAutoPtr<ZvGexaSurface> own(shape.make(Moved(Rotation(z, 0), origin, P(1, 0, 0), z)));
  ZvGexaSolidComponents store;
  ZvStdVector<uint32_t> loops;
  const double bearings[2] = {0, 2};
  for (int k = 0; k < 2; ++k) {
    // The circle through the surface's point (0, v) about the axis, from the vertex round (the
    // surface made as it stands, then moved by (3, -2, 5)).
    point p;
    EXPECT_EQ(own->Evaluate(0, k == 0 ? shape.v0 : shape.v1, p), ZV_OK);
    const double radius = std::hypot(p.x - 3, p.y + 2);
    const point x = P(std::cos(bearings[k]), std::sin(bearings[k]), 0);
    ZvGexaCircle* circle = new ZvGexaCircle;
    EXPECT_EQ(circle->SetCircle(Moved(map, P(0, 0, p.z - 5), x, z), radius, 0, kZvTwoPi), ZV_OK);
    const ZvCoordinateSystem& f = circle->GetSystem();
    const point& c = f.GetOrigin();
    const point& cx = f.GetXAxis();
    uint32_t vertex = 0, edge = 0, loop = 0;
    EXPECT_EQ(store.AddVertex(P(c.x + radius * cx.x, c.y + radius * cx.y, c.z + radius * cx.z),
                              vertex),
              ZV_OK);
    EXPECT_EQ(store.AddEdge(vertex, circle, true, vertex, 0, edge), ZV_OK);
    EXPECT_EQ(store.AddLoop(loop), ZV_OK);
    EXPECT_EQ(store.AddLoopEdge(loop, true, edge, true), ZV_OK);
    loops.push_back(loop);
  }
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  const point file = P(std::cos(offset), std::sin(offset), 0);
  uint32_t face = 0;
  EXPECT_EQ(store.AddNewFace(shape.make(Moved(map, origin, file, z)), true, true, loops, 0, face),
            ZV_OK);
  ZvGexaSurface* copy = nullptr;
  EXPECT_EQ(store.GetFace(face)->p_surface->MakeCopy(copy), ZV_OK);
  ZvStdAutoPtr<ZvGexaSurface> held(copy);
  SeamChosen out;
  EXPECT_EQ(ClearPolesAndSeam(store, *store.GetFace(face), copy, 1e-3, out.turned), ZV_OK);
  switch (copy->GetMinorType()) {
    case kZvGexaSurfaceCylinder:
    case kZvGexaSurfaceCone:
      out.seam = static_cast<ZvGexaAxialSurface*>(copy)->GetSystem().GetXAxis();
      break;
    case kZvGexaSurfaceSphere:
      out.seam = static_cast<ZvGexaSphere*>(copy)->GetSystem().GetXAxis();
      break;
    default:
      out.seam = static_cast<ZvGexaTorus*>(copy)->GetSystem().GetXAxis();
      out.tube = static_cast<ZvGexaTorus*>(copy)->GetTubeSeam();
  }
  return out;
}

// A seam within five tolerances (here 1e-3) of a vertex, not through it, turns: onto the vertex
// within the writer's rounding, else to a place of the face's own, the same wherever the file
// put its seam, and turning and mirroring with the face. A seam through the vertex, or clear of
// it, stays.
TEST_F(ZvGexaSurfaceRealignTest, TheSeamBesideAVertexDependsOnTheFaceAlone) {
  std::mt19937 random(20261216);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<std::pair<std::string, Map>> placements = {{"as made", Rotation(P(0, 0, 1), 0)}};
  for (int k = 0; k < 3; ++k) {
    const point axis = P(unit(random), unit(random), unit(random) + 1e-3);
    placements.push_back({"turned " + std::to_string(k), Rotation(axis, kZvPi * unit(random))});
  }
  placements.push_back({"mirrored", Mirror(P(2, -1, 3))});
  for (const SeamShape& shape : SeamShapes()) {
    SCOPED_TRACE(shape.name);
    const SeamChosen own = ChooseSeam(shape, placements[0].second, 1e-4);
    ASSERT_TRUE(own.turned);
    // Off the vertices: half way round the widest gap between their bearings (2 and 2 pi).
    EXPECT_TRUE(SameDirection(own.seam, P(std::cos(kZvPi + 1), std::sin(kZvPi + 1), 0), false));
    if (shape.tube) {
      EXPECT_NEAR(own.tube, kZvPi + 1 + 1e-4, 1e-9);
    }
    for (const auto& [name, map] : placements) {
      SCOPED_TRACE(name);
      for (const double offset : {0.0, 1e-7, -1e-7, 1e-5, -1e-5, 1e-4, -1e-4, 1e-3, -1e-3, 0.1}) {
        SCOPED_TRACE(offset);
        const SeamChosen moved = ChooseSeam(shape, map, offset);
        const bool stays = offset == 0.0 || offset == 0.1;
        EXPECT_EQ(moved.turned, !stays || shape.tube);
        // The file's seam where it passes through the vertex or clear of it, through the
        // vertex within the rounding of the writer's numbers, else the face's own.
        const point file = map(P(std::cos(offset), std::sin(offset), 0));
        const point expected = stays                      ? file
                               : std::fabs(offset) < 1e-6 ? map(P(1, 0, 0))
                                                          : map(own.seam);
        EXPECT_TRUE(SameDirection(moved.seam, expected, false));
        EXPECT_NEAR(moved.tube, own.tube, 1e-9);
      }
    }
  }
}

// The faces whose seam the review of the seam choice found wrongly turned. The seam (the frame's x
// about z) of each face as the import leaves it.
struct SeamCase {
  const char* name;
  // Makes the face in the store; its surface (the file's) has its seam at bearing 0.
  std::function<uint32_t(ZvGexaSolidComponents&)> make;
  bool turned;       // whether the import turns the file's seam
  double from, to;   // where it may turn to: bearings (radians) from `from` round to `to`,
  double margin;     // keeping this far inside them (below 0: on them or inside)
};

// A circle about the z axis at height h, from the vertex at bearing `vertex`, its curve starting
// `past` radians farther round (a tolerant edge's curve ends that far off its vertex), one edge of
// tolerance `tolerance`.
uint32_t AddCircleEdge(ZvGexaSolidComponents& store, double radius, double h, double vertex,
                       double past, double tolerance) {
  uint32_t v = 0, edge = 0;
  EXPECT_EQ(store.AddVertex(P(radius * std::cos(vertex), radius * std::sin(vertex), h), v), ZV_OK);
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(P(0, 0, h), P(std::cos(vertex + past), std::sin(vertex + past), 0),
                            P(-std::sin(vertex + past), std::cos(vertex + past), 0), P(0, 0, 1)),
            ZV_OK);
  ZvGexaCircle* circle = new ZvGexaCircle;
  EXPECT_EQ(circle->SetCircle(frame, radius, 0, kZvTwoPi), ZV_OK);
  EXPECT_EQ(store.AddEdge(v, circle, true, v, tolerance, edge), ZV_OK);
  return edge;
}

// An arc about the z axis at height h from bearing a to bearing b (counter-clockwise), between
// the two vertices given.
uint32_t AddArcEdge(ZvGexaSolidComponents& store, double radius, double h, double a, double b,
                    uint32_t from, uint32_t to) {
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(P(0, 0, h), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
  ZvGexaCircle* arc = new ZvGexaCircle;
  EXPECT_EQ(arc->SetCircle(frame, radius, a, b), ZV_OK);
  uint32_t edge = 0;
  EXPECT_EQ(store.AddEdge(from, arc, true, to, 0, edge), ZV_OK);
  return edge;
}

ZvCoordinateSystem FileFrame(double seam) {
  ZvCoordinateSystem frame;
  EXPECT_EQ(frame.SetSystem(P(0, 0, 0), P(std::cos(seam), std::sin(seam), 0),
                            P(-std::sin(seam), std::cos(seam), 0), P(0, 0, 1)),
            ZV_OK);
  return frame;
}

uint32_t AddFaceOfLoops(ZvGexaSolidComponents& store, ZvGexaSurface* surface,
                        const std::vector<std::vector<std::pair<bool, uint32_t>>>& uses) {
  ZvStdVector<uint32_t> loops;
  for (const auto& loopUses : uses) {
    uint32_t loop = 0;
    EXPECT_EQ(store.AddLoop(loop), ZV_OK);
    for (const auto& [isEdge, index] : loopUses)
      EXPECT_EQ(store.AddLoopEdge(loop, isEdge, index, true), ZV_OK);
    loops.push_back(loop);
  }
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  uint32_t face = 0;
  EXPECT_EQ(store.AddNewFace(surface, true, true, loops, 0, face), ZV_OK);
  return face;
}

// A face of the cylinder of radius 2 about z, its file's seam at bearing `seam`, between heights
// 0 and 3 from bearing a round to b (counter-clockwise, short of a full turn): its bottom arc
// split at the bearing `split` where that lies between a and b, and a window from bearing w0
// round to w1 between heights 1 and 2 where w1 > w0. Each edge curve is one arc or straight
// line; the arcs run `overrun` radians past the vertices at a and b (a tolerant edge's curve
// ends that far off its vertex).
uint32_t AddCylinderSector(ZvGexaSolidComponents& store, double seam, double a, double b,
                           double split = -1, double w0 = 0, double w1 = 0, double overrun = 0) {
  ZvGexaCylinder* cylinder = new ZvGexaCylinder;
  EXPECT_EQ(cylinder->SetCylinder(FileFrame(seam), 2), ZV_OK);
  auto vertex = [&store](double bearing, double h) {
    uint32_t v = 0;
    EXPECT_EQ(store.AddVertex(P(2 * std::cos(bearing), 2 * std::sin(bearing), h), v), ZV_OK);
    return v;
  };
  auto line = [&store](uint32_t from, uint32_t to) {
    uint32_t e = 0;
    EXPECT_EQ(store.AddStraightEdge(from, to, 0, e), ZV_OK);
    return e;
  };
  auto loop = [&store](const std::vector<std::pair<uint32_t, bool>>& uses) {
    uint32_t l = 0;
    EXPECT_EQ(store.AddLoop(l), ZV_OK);
    for (const auto& [edge, forward] : uses)
      EXPECT_EQ(store.AddLoopEdge(l, true, edge, forward), ZV_OK);
    return l;
  };
  const uint32_t v0 = vertex(a, 0), v1 = vertex(b, 0), v2 = vertex(b, 3), v3 = vertex(a, 3);
  // Round the face from the split's vertex where there is one, which the face then lists first.
  const bool splits = split > a && split < b;
  const uint32_t m = splits ? vertex(split, 0) : v0;
  std::vector<std::pair<uint32_t, bool>> outer = {
      {AddArcEdge(store, 2, 0, splits ? split : a - overrun, b + overrun, m, v1), true},
      {line(v1, v2), true},
      {AddArcEdge(store, 2, 3, a - overrun, b + overrun, v3, v2), false},
      {line(v3, v0), true}};
  if (splits) outer.push_back({AddArcEdge(store, 2, 0, a - overrun, split, v0, m), true});
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop(outer));
  if (w1 > w0) {
    const uint32_t h0 = vertex(w0, 1), h1 = vertex(w1, 1), h2 = vertex(w1, 2), h3 = vertex(w0, 2);
    loops.push_back(loop({{line(h0, h3), true},
                          {AddArcEdge(store, 2, 2, w0, w1, h3, h2), true},
                          {line(h2, h1), true},
                          {AddArcEdge(store, 2, 1, w0, w1, h0, h1), false}}));
  }
  EXPECT_EQ(loops.IsOkay(), ZV_OK);
  uint32_t face = 0;
  EXPECT_EQ(store.AddNewFace(cylinder, true, true, loops, 0, face), ZV_OK);
  return face;
}

// The face spans all but 0.02 radians (from kWindowedEnd round to kWindowedStart): 64 steps of
// its arcs' samples, 5.6 degrees each, of which one runs from -0.03 radians over the file's seam
// to 0.068. A window 1e-3 radians past the seam (2e-3 from it, within its five tolerances), 0.01
// wide, is the first thing past the seam: the reach of the walk round the face's arcs must start
// past that step, or the 0.057 radians between the window and the step's end look like the
// widest gap outside the face.
constexpr double kWindowedStep = (kZvTwoPi - 0.02) / 64;
constexpr double kWindowedStart = kZvTwoPi - 0.03 - 32 * kWindowedStep;
constexpr double kWindowedEnd = kWindowedStart - 0.02;

// A face 4e-3 radians short of a full turn, from bearing 0 round, its bottom arc split at a vertex
// at bearing 1, the first the face lists: the vertices' widest gap starts at that vertex, inside
// the face, and the middle of the gap the face leaves keeps within five tolerances (1e-3) of both
// its ends. The file's seam runs `beside` radians from the inner vertex; the arcs run `overrun`
// past the end vertices.
std::function<uint32_t(ZvGexaSolidComponents&)> NearlyFullTurn(double beside,
                                                                double overrun = 0) {
  return [beside, overrun](ZvGexaSolidComponents& store) {
    return AddCylinderSector(store, 1 + beside, 0, kZvTwoPi - 4e-3, 1, 0, 0, overrun);
  };
}

const std::vector<SeamCase>& SeamCases() {
  constexpr double kCorner = 1.5 * kZvPi;  // the 270-degree face's second corner
  static const std::vector<SeamCase> cases = {
      // The loops' vertex use (the apex) comes first in the face's vertices: the edge's own
      // vertex, through which the file's seam passes, must still be the one read.
      {"a cone whose apex is a vertex use, its seam through the base circle's vertex",
       [](ZvGexaSolidComponents& store) {
         ZvGexaCone* cone = new ZvGexaCone;
         EXPECT_EQ(cone->SetCone(FileFrame(0), 2, 0.3), ZV_OK);
         point apex;
         EXPECT_EQ(cone->Evaluate(0, cone->GetApexV(), apex), ZV_OK);
         uint32_t top = 0;
         EXPECT_EQ(store.AddVertex(apex, top), ZV_OK);
         point base;
         EXPECT_EQ(cone->Evaluate(0, 0, base), ZV_OK);
         const uint32_t circle = AddCircleEdge(store, base.x, base.z, 0, 1e-7, 1e-4);
         return AddFaceOfLoops(store, cone, {{{false, top}}, {{true, circle}}});
       },
       false, 0, 0, 0},
      {"a sphere cap whose pole is a vertex use, its seam through its circle's vertex",
       [](ZvGexaSolidComponents& store) {
         ZvGexaSphere* sphere = new ZvGexaSphere;
         EXPECT_EQ(sphere->SetSphere(FileFrame(0), 2), ZV_OK);
         uint32_t pole = 0;
         EXPECT_EQ(store.AddVertex(P(0, 0, 2), pole), ZV_OK);
         const uint32_t circle = AddCircleEdge(store, std::sqrt(3.0), 1, 0, 1e-7, 1e-4);
         return AddFaceOfLoops(store, sphere, {{{false, pole}}, {{true, circle}}});
       },
       false, 0, 0, 0},
      // The face spans 270 degrees; the file's seam lies outside it 1e-4 radians past its
      // corner. The middle of the vertices' widest gap lies inside the face: the seam goes
      // outside it, clear of the corners, and cuts nothing.
      {"a cylinder face of 270 degrees, its seam just outside a corner",
       [](ZvGexaSolidComponents& store) {
         ZvGexaCylinder* cylinder = new ZvGexaCylinder;
         EXPECT_EQ(cylinder->SetCylinder(FileFrame(kCorner + 1e-4), 2), ZV_OK);
         uint32_t v[4];
         const double at[4][2] = {{0, 0}, {kCorner, 0}, {kCorner, 3}, {0, 3}};
         for (int k = 0; k < 4; ++k)
           EXPECT_EQ(store.AddVertex(P(2 * std::cos(at[k][0]), 2 * std::sin(at[k][0]), at[k][1]),
                                     v[k]),
                     ZV_OK);
         const uint32_t bottom = AddArcEdge(store, 2, 0, 0, kCorner, v[0], v[1]);
         uint32_t side = 0, back = 0;
         EXPECT_EQ(store.AddStraightEdge(v[1], v[2], 0, side), ZV_OK);
         const uint32_t top = AddArcEdge(store, 2, 3, 0, kCorner, v[3], v[2]);
         EXPECT_EQ(store.AddStraightEdge(v[3], v[0], 0, back), ZV_OK);
         ZvStdVector<uint32_t> loops;
         uint32_t loop = 0;
         EXPECT_EQ(store.AddLoop(loop), ZV_OK);
         const std::pair<uint32_t, bool> uses[4] = {{bottom, true}, {side, true}, {top, false},
                                                    {back, true}};
         for (const auto& [edge, forward] : uses)
           EXPECT_EQ(store.AddLoopEdge(loop, true, edge, forward), ZV_OK);
         loops.push_back(loop);
         uint32_t face = 0;
         EXPECT_EQ(store.AddNewFace(cylinder, true, true, loops, 0, face), ZV_OK);
         return face;
       },
       true, kCorner, kZvTwoPi, 5e-3 / 2},  // clear of the corner by five tolerances
      // Past the seam, the window's reach ends before the step of the face's arcs over the seam:
      // that step covers the rest up to 0.068. The seam goes to the middle of the gap outside
      // the face, not between the window and the step's end.
      {"a cylinder face of nearly a full turn with a window beside its seam, its arcs' samples "
       "stepping over the seam",
       [](ZvGexaSolidComponents& store) {
         return AddCylinderSector(store, 0, kWindowedStart, kWindowedStart + kZvTwoPi - 0.02, -1,
                                  1e-3, 0.011);
       },
       true, kWindowedEnd, kWindowedStart, 5e-3 / 2},
      // Nothing inside the gap the face leaves keeps clear of both its ends: the seam goes
      // through a vertex at the face's edge round the axis (bearing 0 or 2 pi - 4e-3), not
      // through the vertex inside the face.
      {"a cylinder face 4e-3 short of a full turn, its seam just after an inner vertex",
       NearlyFullTurn(1e-4), true, kZvTwoPi - 4e-3, kZvTwoPi, -1e-9},
      {"a cylinder face 4e-3 short of a full turn, its seam just before an inner vertex",
       NearlyFullTurn(-1e-4), true, kZvTwoPi - 4e-3, kZvTwoPi, -1e-9},
      // The end vertices lie 2e-4 radians (4e-4 of a tolerance 1e-3) inside the face's arcs: a
      // seam through one still cuts no more than a sliver within the tolerance.
      {"a cylinder face 4e-3 short of a full turn, its arcs running on past its end vertices",
       NearlyFullTurn(1e-4, 2e-4), true, kZvTwoPi - 4e-3, kZvTwoPi, -1e-9},
  };
  return cases;
}

TEST_F(ZvGexaSurfaceRealignTest, TheSeamStaysThroughAVertexAndTurnsOutsideTheFace) {
  for (const SeamCase& c : SeamCases()) {
    SCOPED_TRACE(c.name);
    ZvGexaSolidComponents store;
    const uint32_t face = c.make(store);
    ZvGexaSurface* copy = nullptr;
    ASSERT_EQ(store.GetFace(face)->p_surface->MakeCopy(copy), ZV_OK);
    ZvStdAutoPtr<ZvGexaSurface> held(copy);
    bool turned = false;
    ASSERT_EQ(ClearPolesAndSeam(store, *store.GetFace(face), copy, 1e-3, turned), ZV_OK);
    EXPECT_EQ(turned, c.turned);
    if (!c.turned || !turned) continue;
    const point x = static_cast<ZvGexaAxialSurface*>(copy)->GetSystem().GetXAxis();
    // How far round from `from` the seam lies.
    const double past = std::remainder(std::atan2(x.y, x.x) - c.from, kZvTwoPi);
    EXPECT_GE(past, c.margin);
    EXPECT_LE(past, std::remainder(c.to - c.from, kZvTwoPi) - c.margin);
  }
}

TEST_F(ZvGexaSurfaceRealignTest, ATorusLoopAcrossTheSeamIsTurnedAwayFromIt) {
  // Longitudes of the torus run over (-pi, pi]: a loop round longitude pi crosses its seam.
  ZvGexaTorus torus;
  ASSERT_EQ(torus.SetTorus(ZvCoordinateSystem(), 3, 1), ZV_OK);
  auto at = [](double u, double v) {
    return P((3 + std::cos(v)) * std::cos(u), (3 + std::cos(v)) * std::sin(u), std::sin(v));
  };
  ZvGexaSolidComponents store;
  uint32_t loop = 0, face = 0;
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  const double us[] = {kZvPi - 0.4, kZvPi + 0.4, kZvPi + 0.4, kZvPi - 0.4};
  const double vs[] = {-0.3, -0.3, 0.3, 0.3};
  uint32_t v[4];
  for (int i = 0; i < 4; ++i) ASSERT_EQ(store.AddVertex(at(us[i], vs[i]), v[i]), ZV_OK);
  for (int i = 0; i < 4; ++i) {
    uint32_t e = 0;
    ASSERT_EQ(store.AddStraightEdge(v[i], v[(i + 1) % 4], 0, e), ZV_OK);
    ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
  }
  ZvStdVector<uint32_t> loops;
  loops.push_back(loop);
  ASSERT_EQ(loops.IsOkay(), ZV_OK);
  ASSERT_EQ(store.AddNewFace(&torus, false, true, loops, 0, face), ZV_OK);
  ZvGexaTorus* stored = static_cast<ZvGexaTorus*>(GetBaseSurface(store.GetFace(face)->p_surface));
  ASSERT_EQ(store.GetInternal()->RealignTorus(store.GetFace(face), stored), ZV_OK);
  for (int i = 0; i < 4; ++i) {
    double u = 0, w = 0;
    ASSERT_EQ(stored->ProjectToTorus(at(us[i], vs[i]), u, w), ZV_OK);
    EXPECT_LT(std::fabs(u), 0.5) << i;
  }
}

TEST_F(ZvGexaSurfaceRealignTest, ALoopWhoseRangeCannotBeFoundChangesNothing) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 1), ZV_OK);
  ZvGexaSolidComponents store;
  uint32_t face = AddSphereFace(store, sphere, {{0.2, 0.1}, {0.8, 0.1}, {0.5, 0.6}});
  // A second loop, a closed edge at the sphere's centre: a point without a direction from the
  // centre cannot be projected, so that loop has no range.
  uint32_t centre = 0, e = 0, loop = 0;
  ASSERT_EQ(store.AddVertex(P(0, 0, 0), centre), ZV_OK);
  ASSERT_EQ(store.AddStraightEdge(centre, centre, 0, e), ZV_OK);
  ASSERT_EQ(store.AddLoop(loop), ZV_OK);
  ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
  ASSERT_EQ(store.AddInnerLoopToFace(face, loop), ZV_OK);
  ZvGexaSphere* stored = static_cast<ZvGexaSphere*>(store.GetFace(face)->p_surface);
  ZvCoordinateSystem before = stored->GetSystem();
  ASSERT_EQ(store.GetInternal()->RealignSphere(store.GetFace(face), stored), ZV_OK);
  EXPECT_TRUE(Near(stored->GetSystem().GetXAxis(), before.GetXAxis(), 0));
  EXPECT_EQ(store.GetLoop(0)->p_edge_uses[0]->p_uv_curves.size(), 1u);
}

TEST_F(ZvGexaSurfaceRealignTest, TheTrimmedSurfaceFormDropsItsParameterLoops) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 1), ZV_OK);
  ZvGexaSolidComponents store;
  uint32_t face = AddSphereFace(store, sphere, {{-0.5, -0.3}, {0.5, -0.3}, {0.5, 0.3}, {-0.5, 0.3}});
  ZvStdAutoPtr<ZvGexaTrimmedSurface> trimmed;
  ASSERT_EQ(store.MakeFace(face, trimmed), ZV_OK);
  ASSERT_TRUE(trimmed->GetTrimLoops()[0]->GetParameterSpaceLoop() != nullptr);
  ZvGexaSphere* surface = static_cast<ZvGexaSphere*>(trimmed->GetSurface());
  ASSERT_EQ(RealignSphere(trimmed.get(), surface), ZV_OK);
  EXPECT_EQ(trimmed->GetTrimLoops()[0]->GetParameterSpaceLoop(), nullptr);
  ZvStdAutoPtr<ZvGexaTrimLoop> loop;
  ASSERT_EQ(store.MakeLoop(nullptr, 0, loop), ZV_OK);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ASSERT_EQ(FindSphereLoopBox(surface, loop->GetModelSpaceLoop(), u0, u1, v0, v1), ZV_OK);
  EXPECT_LT(u1 - u0, kZvTwoPi);
}

TEST_F(ZvGexaSurfaceRealignTest, LoopsOffTheirPlaneRaiseTheFaceTolerance) {
  struct Case {
    const char* what;
    double offset;
    double tolerance;
    double expected;
  } cases[] = {
      {"1e-4 off", 1e-4, 1e-6, 2e-4},
      {"on the plane", 0, 1e-6, 1e-6},
      {"below the 1e-6 threshold", 4e-7, 0, 0},
      {"a larger tolerance stays", 1e-4, 1e-3, 1e-3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZvGexaSolidComponents store;
    uint32_t v[4], face = 0, loop = 0;
    const point corners[] = {P(0, 0, c.offset), P(1, 0, c.offset), P(1, 1, c.offset),
                             P(0, 1, c.offset)};
    for (int i = 0; i < 4; ++i) ASSERT_EQ(store.AddVertex(corners[i], v[i]), ZV_OK);
    ASSERT_EQ(store.AddLoop(loop), ZV_OK);
    for (int i = 0; i < 4; ++i) {
      uint32_t e = 0;
      ASSERT_EQ(store.AddStraightEdge(v[i], v[(i + 1) % 4], 0, e), ZV_OK);
      ASSERT_EQ(store.AddLoopEdge(loop, true, e, true), ZV_OK);
    }
    ZvGexaPlane plane;
    ASSERT_EQ(plane.SetPlane(ZvCoordinateSystem(), -1, 2, -1, 2, 1), ZV_OK);
    ZvStdVector<uint32_t> loops;
    loops.push_back(loop);
    ASSERT_EQ(loops.IsOkay(), ZV_OK);
    ASSERT_EQ(store.AddNewFace(&plane, false, true, loops, c.tolerance, face), ZV_OK);
    double distance = -1;
    ASSERT_EQ(FindMaxLoopDistanceToFace(store, distance), ZV_OK);
    EXPECT_EQ(distance, 0);
    EXPECT_NEAR(store.GetFace(face)->p_tolerance, c.expected, 1e-15);
  }
}

TEST_F(ZvGexaSurfaceRealignTest, RunningOutOfMemoryGivesTheCode) {
  ZvGexaSphere sphere;
  ASSERT_EQ(sphere.SetSphere(P(0, 0, 0), 1), ZV_OK);
  ZvGexaSolidComponents base;
  AddSphereFace(base, sphere, {{-0.5, -0.3}, {0.5, -0.3}, {0.5, 0.3}, {-0.5, 0.3}});
  zvgexatest::Sweep(
      [&] {
        ZvGexaSolidComponents store(base);
        ZV_CHECK(store.MakeOwnCopy());
        ZvGexaSphere* stored = static_cast<ZvGexaSphere*>(store.GetFace(0)->p_surface);
        ZV_CHECK(store.GetInternal()->RealignSphere(store.GetFace(0), stored));
        double distance = 0;
        return FindMaxLoopDistanceToFace(store, distance);
      },
      [] {});
}

// Running out of memory in the seam choice answers 1002, never a seam that no gap was found for.
TEST_F(ZvGexaSurfaceRealignTest, RunningOutOfMemoryInTheSeamChoiceGivesTheCode) {
  ZvGexaSolidComponents store;
  const uint32_t face = AddCylinderSector(store, 0, kWindowedStart,
                                          kWindowedStart + kZvTwoPi - 0.02, -1, 1e-3, 0.011);
  bool turned = false;
  point x;
  zvgexatest::Sweep(
      [&] {
        ZvGexaSurface* copy = nullptr;
        const ZvResultCode made = store.GetFace(face)->p_surface->MakeCopy(copy);
        ZvStdAutoPtr<ZvGexaSurface> held(copy);
        ZV_CHECK(made);
        ZV_CHECK(ClearPolesAndSeam(store, *store.GetFace(face), copy, 1e-3, turned));
        x = static_cast<ZvGexaAxialSurface*>(copy)->GetSystem().GetXAxis();
        return ZvResultCode(ZV_OK);
      },
      [&] {
        EXPECT_TRUE(turned);
        // In the middle of the gap outside the face, 0.02 radians wide.
        EXPECT_NEAR(std::remainder(std::atan2(x.y, x.x) - (kWindowedEnd + 0.01), kZvTwoPi), 0,
                    1e-9);
      });
}

}  // namespace
