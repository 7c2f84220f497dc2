// The NURBS library's surface derivatives come from tables sized for the request: low degrees
// with at most two derivatives each way run in small ones, anything else in tables for the
// largest degree. Both must give the very same numbers (the point solves and measures rely on
// evaluation being a function of its arguments alone), over degrees on either side of the
// small tables' limit, plain and rational, inside spans and on both sides of inner knots.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qk/Varnex_Gexa_Fenn.h"

namespace {

// A surface of degree p x q on clamped knots with two inner knots each way, poles on a wavy
// sheet, weights between 0.5 and 2 when rational.
struct Sheet {
  std::vector<double> U, V;
  std::vector<std::vector<cpoint>> rows;
  std::vector<cpoint*> rowPointers;
  surface record{};

  Sheet(int p, int q, bool rational) {
    const int n = p + 2, m = q + 2;  // highest pole indices: two inner knots
    auto knots = [](int degree, int highest) {
      std::vector<double> k;
      for (int i = 0; i <= degree; ++i) k.push_back(0.0);
      k.push_back(0.4);
      k.push_back(0.7);
      for (int i = 0; i <= degree; ++i) k.push_back(1.0);
      EXPECT_EQ(static_cast<int>(k.size()), highest + degree + 2);
      return k;
    };
    U = knots(p, n);
    V = knots(q, m);
    rows.assign(n + 1, std::vector<cpoint>(m + 1));
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= m; ++j) {
        const double w = rational ? 0.5 + 1.5 * ((i * 7 + j * 3) % 5) / 4.0 : GX_NO_WEIGHT;
        const double x = double(i) / n, y = double(j) / m;
        rows[i][j] = cpoint{x, y, 0.3 * std::sin(5 * x + 3 * y) + 0.1 * i * j, w};
      }
    for (auto& r : rows) rowPointers.push_back(r.data());
    record.n = n;
    record.m = m;
    record.p = static_cast<int16_t>(p);
    record.q = static_cast<int16_t>(q);
    record.U = U.data();
    record.V = V.data();
    record.P = rowPointers.data();
    record.stk = nullptr;
  }
};

bool Same(const point& a, const point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(QkSurfaceDerivativeTablesTest, SmallAndFullTablesGiveTheSameDerivatives) {
  const struct {
    int p, q;
  } degrees[] = {{1, 1}, {3, 2}, {5, 7}, {7, 7}, {7, 8}, {8, 3}, {9, 9}};
  for (const auto& d : degrees)
    for (bool rational : {false, true}) {
      SCOPED_TRACE("degrees " + std::to_string(d.p) + " x " + std::to_string(d.q) +
                   (rational ? " rational" : ""));
      Sheet sheet(d.p, d.q, rational);
      for (double u : {0.0, 0.23, 0.4, 0.7, 1.0})
        for (double v : {0.0, 0.4, 0.55, 0.7, 1.0})
          for (short side : {1, 2}) {
            // The full tables: three derivatives each way.
            point full[4][4];
            point* fullRows[4] = {full[0], full[1], full[2], full[3]};
            ASSERT_EQ(N_surder(&sheet.record, u, v, side, side, 0, 3, 3, fullRows), 0);
            // Each request within two derivatives each way against the full one's entries.
            for (short du = 0; du <= 2; ++du)
              for (short dv = 0; dv <= 2; ++dv) {
                point small[3][3];
                point* smallRows[3] = {small[0], small[1], small[2]};
                ASSERT_EQ(N_surder(&sheet.record, u, v, side, side, 0, du, dv, smallRows), 0);
                for (int a = 0; a <= du; ++a)
                  for (int b = 0; b <= dv; ++b)
                    EXPECT_TRUE(Same(small[a][b], full[a][b]))
                        << "at " << u << ", " << v << " side " << side << " request " << du
                        << dv << " entry " << a << b;
              }
            point at;
            ASSERT_EQ(N_surevn(&sheet.record, u, v, side, side, &at), 0);
            EXPECT_NEAR(at.x, full[0][0].x, 1e-14);
            EXPECT_NEAR(at.z, full[0][0].z, 1e-14);
          }
    }
}

}  // namespace
