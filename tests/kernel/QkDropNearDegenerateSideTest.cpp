// Searches on surfaces with a side that collapses to a point, near that point: the point solves
// near the pole of a sphere given as a B-spline without a closed form.
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "QkGeometryCases.h"
#include "qk/QkSolutionArray.h"
#include "qk/Varnex_Gexa_Fenn.h"

namespace {

using namespace qkcases;

class QkDropNearDegenerateSideTest : public PooledKernelTest {};

// The record of a B-spline surface with its degree along u raised to 3: the same surface, which
// no longer reads as a surface of revolution (whose feet have a closed form).
Owned<QkSurface> RaisedDegree(const QkContext& context, const QkSurface& s) {
  const surface* rec = static_cast<const QkBSplineSurface&>(s).GetGwNurbPointer();
  stacks stk;
  N_inurbs(&stk);
  // Each row of poles along u raised as a curve (the rows share their knots, and the raising is
  // linear in the homogeneous poles).
  std::vector<curve> rows(static_cast<size_t>(rec->m) + 1);
  for (int32_t j = 0; j <= rec->m; ++j) {
    curve row;
    U_inicur(&row);
    std::vector<double> W;
    std::vector<point> P;
    for (int32_t i = 0; i <= rec->n; ++i) {
      const cpoint& q = rec->P[i][j];
      W.push_back(q.w == GX_NO_WEIGHT ? 1.0 : q.w);
      P.push_back(point{q.x, q.y, q.z});
    }
    const double* U = rec->U;
    EXPECT_EQ(N_igs126(rec->n, rec->p, U, W.data(), P.data(), U[0], U[rec->n + rec->p + 1], &row,
                       &stk),
              0);
    U_inicur(&rows[j]);
    EXPECT_EQ(N_curdel(&row, 3, &rows[j], &stk), 0);
  }
  const int32_t n = rows[0].n;
  std::vector<std::vector<double>> W(static_cast<size_t>(n) + 1);
  std::vector<std::vector<point>> P(static_cast<size_t>(n) + 1);
  std::vector<const double*> wRows;
  std::vector<const point*> pRows;
  for (int32_t i = 0; i <= n; ++i) {
    for (int32_t j = 0; j <= rec->m; ++j) {
      const cpoint& q = rows[j].P[i];
      W[i].push_back(q.w == GX_NO_WEIGHT ? 1.0 : q.w);
      P[i].push_back(point{q.x, q.y, q.z});
    }
    wRows.push_back(W[i].data());
    pRows.push_back(P[i].data());
  }
  const double* U = rows[0].U;
  const double* V = rec->V;
  surface raised;
  U_inisur(&raised);
  EXPECT_EQ(N_igs128(n, rec->m, 3, rec->q, U, V, wRows.data(), pRows.data(), U[0], U[n + 4], V[0],
                     V[rec->m + rec->q + 1], &raised, &stk),
            0);
  QkSurface* made = new (context) QkBSplineSurface(&raised);
  N_enurbs(&stk);
  return Owned<QkSurface>(made);
}

// The sphere r 3 of the test cases: its north pole at the centre + 3 z of the tilted frame.
constexpr double kRadius = 3.0;

// Points on the sphere without a closed form 1e-2 to 1e-7 from its pole, on the seam's meridian
// and about it: the point solve finds a foot within a thousandth of that of each point (near the
// seam the search may answer the end of a row of feet as near as the point's to a billionth of
// the sphere's size). Before, the search's starts on the pole's row stepped along it to the box's
// end (the derivatives along it are rounding there) and held the pole, answering a foot 1e-2 off
// for a point 1e-2 from it.
TEST_F(QkDropNearDegenerateSideTest, PointSolvesNearAPoleWithoutAClosedFormReachTheirFeet) {
  Owned<QkSurface> sphere = MakeCase(SurfaceCases()[1], context, false);
  Owned<QkSurface> raised = RaisedDegree(context, *sphere);
  const QkAxis2Placement f = Tilted();
  for (double gap : {1e-2, 1e-4, 1e-7})
    for (double longitude : {0.0, 0.01, 90.0, 200.0, 359.99}) {
      SCOPED_TRACE(::testing::Message() << gap << " from the pole at longitude " << longitude);
      const double a = longitude * kPi / 180.0, c = gap / kRadius;
      QkVector3d p;
      f.TransformPoint(QkVector3d(kRadius * std::sin(c) * std::cos(a),
                                  kRadius * std::sin(c) * std::sin(a), kRadius * std::cos(c)),
                       p);
      QkSolutionArray solutions;
      ASSERT_EQ(raised->GlobalPointSolve(raised->GetNaturalUVDomain(), 3, p, 1e-9, nullptr, 0,
                                         solutions),
                1000)
          << DescribeTrace();
      ASSERT_EQ(solutions.GetSize(), 1u);
      EXPECT_LE(solutions.GetDataArray()[0].m_ends[0][5], 1e-3 * gap);
    }
  ExpectNoTrace();
}

}  // namespace
