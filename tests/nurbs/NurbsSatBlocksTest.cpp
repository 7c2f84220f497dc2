// The records that zvsat nurbs builds from the B-spline blocks of SAT files: each writes back to
// its block's own numbers exactly, and its samples match an evaluation of the block's numbers;
// each also goes through OCCT and back and cross-checks.
#include "ZvTestPaths.h"
#include <dirent.h>

#include <string>

#include "NurbsTestSupport.h"
#include "ZvSatBSpline.h"
#include "ZvSatFile.h"
#include "ZvSatStream.h"
#include "ZvsatNurbsBlocks.h"

using namespace nurbstest;

namespace {

// The block's control point i as (x, y, z, w) with z 0 for 2-D and w 1 for polynomial blocks.
void BlockPoint(const std::vector<double>& values, uint32_t per, uint32_t dimension, bool rational,
                size_t i, point& p, double& w) {
  // Each point takes per doubles, so point i starts at i * per; the weight follows the coordinates
  // at index dimension (2 for a rational 2-D block, 3 for a 3-D one).
  const double* v = values.data() + i * per;
  p = point{v[0], v[1], dimension == 3 ? v[2] : 0.0};
  w = rational ? v[dimension] : 1.0;
}

// The record's knots equal the block's expanded list; its poles its control values (weights
// compared when the record kept them; a polynomial record of a rational block means the
// block's weights are all equal).
void ExpectWritesBack(const std::vector<double>& expanded, const double* U, int32_t knotCount,
                      const cpoint* const* rows, size_t nu, size_t nv,
                      const std::vector<double>& values, uint32_t per, uint32_t dimension,
                      bool rational) {
  // A count mismatch stops here, before the loop could index past the end of expanded.
  ASSERT_EQ(size_t(knotCount), expanded.size());
  for (int32_t i = 0; i < knotCount; ++i) EXPECT_EQ(U[i], expanded[i]) << "knot " << i;
  // Holds the first pole's block weight when the record kept no weights, so that later poles can
  // be compared with it.
  double firstWeight = 0;
  for (size_t j = 0; j < nv; ++j)
    for (size_t i = 0; i < nu; ++i) {
      point p;
      double w;
      BlockPoint(values, per, dimension, rational, j * nu + i, p, w);
      // A curve passes its single pole row with nv 1. A surface is indexed rows[i][j] with i along
      // u, while the block's values run with i fastest (j * nu + i).
      const cpoint& c = nv == 1 ? rows[0][i] : rows[i][j];
      EXPECT_EQ(c.x, p.x);
      EXPECT_EQ(c.y, p.y);
      EXPECT_EQ(c.z, p.z);
      if (c.w != GX_NO_WEIGHT) {
        EXPECT_EQ(c.w, w);
      } else if (i + j == 0) {
        firstWeight = w;
      } else {
        EXPECT_EQ(w, firstWeight);
      }
    }
}

TEST(NurbsSatBlocks, RecordsWriteBackAndMatchTheirBlocks) {
  int curves = 0, surfaces = 0;
  for (const std::string& path : SatBlockFiles()) {
    SCOPED_TRACE(path);
    ZvSatFile file;
    std::vector<ZvsatBlock> blocks;
    ASSERT_TRUE(ReadBlocks(path, file, blocks));
    for (const ZvsatBlock& b : blocks) {
      SCOPED_TRACE(b.subtype);
      // The stack holds the built record, which lasts only for this block's pass.
      Stack s;
      if (b.curveBlock) {
        const ZvSatBSplineCurve& k = *b.curveBlock;
        curve* c = nullptr;
        ASSERT_EQ(ZvsatBuildCurve(k, s(), c), ZV_OK);
        ASSERT_TRUE(ValidRecord(c));
        const std::vector<double> values(k.m_controlValues.begin(), k.m_controlValues.end());
        const uint32_t per = k.GetValuesPerPoint();
        // n + 1 poles of degree p need n + p + 2 knots; degree 2 with 3 poles gives 6.
        ExpectWritesBack(ZvsatExpandKnots(k.m_knots), c->U, c->n + c->p + 2, &c->P, c->n + 1, 1,
                         values, per, k.m_dimension, k.m_rational);
        std::vector<point> P(c->n + 1);
        std::vector<double> W(c->n + 1);
        for (int32_t i = 0; i <= c->n; ++i)
          BlockPoint(values, per, k.m_dimension, k.m_rational, i, P[i], W[i]);
        const std::vector<double> U(c->U, c->U + c->n + c->p + 2);
        double a, e;
        Range(c, a, e);
        for (int i = 0; i < 200; ++i) {
          // Dividing by 199 makes the last of the 200 samples land exactly on e.
          const double t = a + (e - a) * i / 199;
          const point own = OwnEvalData(c->p, U, P, W, t);
          // The tolerance is relative to the point's size, and never less than 1e-12 near the
          // origin.
          EXPECT_LE(Dist(At(c, t), own), 1e-12 * std::max(1.0, Len(own))) << t;
        }
        ++curves;
      } else {
        const ZvSatBSplineSurface& k = *b.surfaceBlock;
        surface* f = nullptr;
        ASSERT_EQ(ZvsatBuildSurface(k, s(), f), ZV_OK);
        ASSERT_TRUE(ValidRecord(f));
        const std::vector<double> values(k.m_controlValues.begin(), k.m_controlValues.end());
        // Surface blocks are taken as always 3-D: 4 values per point when rational, 3 otherwise.
        const uint32_t per = k.m_rational ? 4 : 3;
        ExpectWritesBack(ZvsatExpandKnots(k.m_knotsU), f->U, f->n + f->p + 2, f->P, f->n + 1,
                         f->m + 1, values, per, 3, k.m_rational);
        // ExpectWritesBack compares one knot list, so the V knots are checked here.
        const std::vector<double> V = ZvsatExpandKnots(k.m_knotsV);
        ASSERT_EQ(V.size(), size_t(f->m + f->q + 2));
        for (size_t i = 0; i < V.size(); ++i) EXPECT_EQ(f->V[i], V[i]);
        for (int i = 0; i <= 10; ++i)
          for (int j = 0; j <= 10; ++j) {
            double u0, u1, v0, v1;
            U_surpar(f, &u0, &u1, &v0, &v1);
            const double u = u0 + (u1 - u0) * i / 10, v = v0 + (v1 - v0) * j / 10;
            const point own = OwnEvalSurface(f, u, v);
            EXPECT_LE(Dist(AtS(f, u, v), own), 1e-12 * std::max(1.0, Len(own)));
          }
        ++surfaces;
      }
    }
  }
  // The fixtures alone supply 47 curves, so these bounds hold with or without the corpus.
  EXPECT_GE(curves, 47);  // the fixtures' 13 + 17 + 17, and the corpus's
  EXPECT_GE(surfaces, 38);
}

TEST(NurbsSatBlocks, TheTwelveCurvesOfTheCones) {
  const std::string path = std::string(ZV_CORPUS_DIR) + "/svalinn__DAGMC__cones.sat";
  ZvSatFile file;
  // The test is skipped, not failed, when the corpus file cannot be read.
  if (!ReadSat(path, file)) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  std::vector<ZvsatBlock> blocks;
  ASSERT_EQ(ZvsatCollectBlocks(file, blocks), ZV_OK);
  ASSERT_EQ(blocks.size(), 12u);
  for (const ZvsatBlock& b : blocks) {
    ASSERT_NE(b.curveBlock, nullptr);
    EXPECT_TRUE(b.curveBlock->m_rational);  // "nurbs" blocks of degree 2
    EXPECT_EQ(b.curveBlock->m_degree, 2u);
    Stack s;
    curve* c = nullptr;
    ASSERT_EQ(ZvsatBuildCurve(*b.curveBlock, s(), c), ZV_OK);
    EXPECT_EQ(c->p, 2);
    // Four of them have equal weights (parabolic arcs): their records are polynomial.
    double a, e;
    Range(c, a, e);
    point start, end;
    // Side 2 is used at the start and side 1 at the end, as in At. Clamped knots make the ends
    // equal the first and last poles exactly.
    ASSERT_EQ(N_curevn(c, a, 2, &start), 0);
    ASSERT_EQ(N_curevn(c, e, 1, &end), 0);
    EXPECT_EQ(start.x, c->P[0].x);
    EXPECT_EQ(start.y, c->P[0].y);
    EXPECT_EQ(start.z, c->P[0].z);
    EXPECT_EQ(end.x, c->P[c->n].x);
    EXPECT_EQ(end.y, c->P[c->n].y);
    EXPECT_EQ(end.z, c->P[c->n].z);
    EXPECT_GE(b.record, 0);
  }
}

TEST(NurbsBridge, EveryBlockOfTheFixturesAndTheCorpusCrossChecks) {
  bool corpus = false;
  const std::vector<std::string> files = SatBlockFiles(&corpus);
  const std::string cones = std::string(ZV_CORPUS_DIR) + "/svalinn__DAGMC__cones.sat";
  int checked = 0, conesChecked = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ZvSatFile file;
    std::vector<ZvsatBlock> blocks;
    ASSERT_TRUE(ReadBlocks(path, file, blocks));
    for (const ZvsatBlock& b : blocks) {
      const ZvsatCrossCheck k = ZvsatCrossCheckBlock(b);
      // Blocks that did not build are neither checked nor counted.
      if (!k.built) continue;
      ++checked;
      // The comparison adds 1 only for blocks of the cones file.
      conesChecked += path == cones;
      EXPECT_TRUE(k.check.Passed()) << "record " << b.record << " " << b.place << ": type "
                                    << k.check.type << ", deviation " << k.check.deviation;
    }
  }
  EXPECT_GT(checked, 0);
  // The fixtures are checked first; only the cones count needs the corpus.
  if (!corpus) GTEST_SKIP() << "the corpus " << ZV_CORPUS_DIR << " is absent";
  EXPECT_EQ(conesChecked, 12);
}

}  // namespace
