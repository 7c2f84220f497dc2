// The spline patch and hyperboloid builders.
#include "ZvGexaSurfaceBuilders.h"

#include <cmath>

#include "ZvCoordinateSystem.h"
#include "ZvGexaStack.h"

namespace {

// The code of a built surface that fails its own check.
constexpr ZvResultCode kFailsCheck = 2329;

// A library call's answer as a result code (a failure whose code is 1000 counts as success).
ZvResultCode LibraryResult(short status) {
  if (status == 0) return ZV_OK;
  return ConvertGexaErrorToQkStatus();
}

// The inner points of one edge of the net, a third of the way from each end, with the heights
// raised by a third of the given increments.
void ThirdPoints(const point& A, const point& B, double a, double b, point& A1, point& B1) {
  const double t = 1.0 / 3.0;
  A1.x = A.x + t * (B.x - A.x);
  A1.y = A.y + t * (B.y - A.y);
  A1.z = A.z + t * a;
  B1.x = B.x - t * (B.x - A.x);
  B1.y = B.y - t * (B.y - A.y);
  B1.z = B.z - t * b;
}

short Side(double parameter) { return parameter < 0.5 ? 1 : 2; }

// The patch at corner (i, j) reproduces the position exactly and the derivatives within 1e-6.
ZvResultCode CheckPatchCorner(const surface* patch, double u, double v, int i, int j,
                              const double* x, const double* y, double (*z)[2], double (*zx)[2],
                              double (*zy)[2], double (*zxy)[2]) {
  point at{};
  ZV_CHECK(LibraryResult(N_surevn(patch, u, v, Side(u), Side(v), &at)));
  ZV_CHECK(zv_assert2(at.x == x[i], __FILE__, __LINE__, kFailsCheck));
  ZV_CHECK(zv_assert2(at.y == y[j], __FILE__, __LINE__, kFailsCheck));
  ZV_CHECK(zv_assert2(at.z == z[i][j], __FILE__, __LINE__, kFailsCheck));

  ZvGexaStack work;
  point** d = S_getp2d(2, 2, work());
  if (!d) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(LibraryResult(N_surder(patch, u, v, Side(u), Side(v), 1, 2, 2, d)));
  const double dx = x[1] - x[0];
  const double dy = y[1] - y[0];
  const double differences[] = {
      d[1][0].x - dx, d[1][0].y,      d[1][0].z - zx[i][j] * dx,
      d[0][1].x,      d[0][1].y - dy, d[0][1].z - zy[i][j] * dy,
      d[1][1].x,      d[1][1].y,      d[1][1].z - zxy[i][j] * dx * dy,
  };
  for (double difference : differences)
    ZV_CHECK(zv_assert2(std::fabs(difference) < 1e-6, __FILE__, __LINE__, kFailsCheck));
  return ZV_OK;
}

// One point of the sheet: its height from its x and y within the allowed deviation.
ZvResultCode CheckHyperboloidPoint(double a, double b, double c, const surface* sheet, double u,
                                   double v, double tolerance) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(LibraryResult(U_surpar(sheet, &u0, &u1, &v0, &v1)));
  point at{};
  ZV_CHECK(LibraryResult(N_surevn(sheet, u, v, u < u1 ? 1 : 2, v < v1 ? 1 : 2, &at)));
  const double expected = std::sqrt(c * c * (1 + at.x * at.x / (a * a) + at.y * at.y / (b * b)));
  const double scaled = tolerance * (std::fabs(a) + std::fabs(b) + std::fabs(c));
  const double allowed = scaled > tolerance ? scaled : tolerance;
  if (std::fabs(at.z - expected) > allowed) ZV_FAIL_WITH(kFailsCheck);
  return ZV_OK;
}

// The four corners, then a grid of about 12 x 14 points; a range of zero length is checked at
// its one value.
ZvResultCode CheckHyperboloidSurface(double a, double b, double c, const surface* sheet,
                                     double tolerance) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(LibraryResult(U_surpar(sheet, &u0, &u1, &v0, &v1)));
  for (double u : {u0, u1})
    for (double v : {v0, v1}) ZV_CHECK(CheckHyperboloidPoint(a, b, c, sheet, u, v, tolerance));
  const double du = (u1 - u0) / 11;
  const double dv = (v1 - v0) / 13;
  for (double u = u0; u <= u1; u += du) {
    for (double v = v0; v <= v1; v += dv) {
      ZV_CHECK(CheckHyperboloidPoint(a, b, c, sheet, u, v, tolerance));
      if (!(dv > 0)) break;
    }
    if (!(du > 0)) break;
  }
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvMakeSplinePatch(stacks* stack, double* x, double* y, double (*z)[2], double (*zx)[2],
                               double (*zy)[2], double (*zxy)[2], surface*& out) {
  if (!x || !y || !z || !zx || !zy || !zxy) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack work;
  point** P = S_getp2d(3, 3, work());
  if (!P) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const double dx = x[1] - x[0];
  const double dy = y[1] - y[0];
  P[0][0] = point{x[0], y[0], z[0][0]};
  P[3][0] = point{x[1], y[0], z[1][0]};
  P[0][3] = point{x[0], y[1], z[0][1]};
  P[3][3] = point{x[1], y[1], z[1][1]};
  ThirdPoints(P[0][0], P[3][0], zx[0][0] * dx, zx[1][0] * dx, P[1][0], P[2][0]);
  ThirdPoints(P[0][3], P[3][3], zx[0][1] * dx, zx[1][1] * dx, P[1][3], P[2][3]);
  ThirdPoints(P[0][0], P[0][3], zy[0][0] * dy, zy[0][1] * dy, P[0][1], P[0][2]);
  ThirdPoints(P[3][0], P[3][3], zy[1][0] * dy, zy[1][1] * dy, P[3][1], P[3][2]);

  // The twist at each corner gives the inner point next to it.
  const double d = dx * dy / 9;
  P[1][1].x = (P[0][1].x + P[1][0].x) - P[0][0].x;
  P[1][1].y = (P[0][1].y + P[1][0].y) - P[0][0].y;
  P[1][1].z = (d * zxy[0][0] + P[0][1].z + P[1][0].z) - P[0][0].z;
  P[2][1].x = (P[3][1].x - P[3][0].x) + P[2][0].x;
  P[2][1].y = (P[3][1].y - P[3][0].y) + P[2][0].y;
  P[2][1].z = ((-d * zxy[1][0] + P[3][1].z) - P[3][0].z) + P[2][0].z;
  P[1][2].x = (P[1][3].x - P[0][3].x) + P[0][2].x;
  P[1][2].y = (P[1][3].y - P[0][3].y) + P[0][2].y;
  P[1][2].z = ((-d * zxy[0][1] + P[1][3].z) - P[0][3].z) + P[0][2].z;
  P[2][2].x = (P[2][3].x + P[3][2].x) - P[3][3].x;
  P[2][2].y = (P[2][3].y + P[3][2].y) - P[3][3].y;
  P[2][2].z = (d * zxy[1][1] + P[2][3].z + P[3][2].z) - P[3][3].z;

  double* knots = S_getr1d(7, work());
  if (!knots) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (int k = 0; k < 8; ++k) knots[k] = k < 4 ? 0.0 : 1.0;
  double** W = S_getr2d(3, 3, work());
  if (!W) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) W[i][j] = 1.0;

  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(LibraryResult(N_igs128(3, 3, 3, 3, knots, knots, W, P, 0, 1, 0, 1, made, stack)));
  out = made;
  const int corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (const auto& corner : corners)
    ZV_CHECK(
        CheckPatchCorner(made, corner[0], corner[1], corner[0], corner[1], x, y, z, zx, zy, zxy));
  return ZV_OK;
}

ZvResultCode ZvMakeUpperSheetOfHyperboloid(stacks* stack, double a, double b, double c, double h,
                                           double angle, short code, surface* out) {
  // The apex lies at |c|; a zero semi-axis has no hyperboloid (and would divide by zero).
  ZV_CHECK(zv_assert2(h > std::fabs(c) && a != 0 && b != 0 && c != 0, __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  if (!out) ZV_FAIL_WITH(ZV_FAIL);
  const double m = (h + std::fabs(c)) / 2;
  const point apex{0, 0, std::fabs(c)};
  const point startTangent{a, 0, 0};
  const point top{a * std::sqrt(h * h / (c * c) - 1), 0, h};
  const point endTangent{a * h / c, 0, c * top.x / a};
  const point shoulder{a * std::sqrt(m * m / (c * c) - 1), 0, m};

  ZvGexaStack work;
  curve* arc = nullptr;
  ZV_CHECK(MakeRawCurve(work(), arc));
  ZV_CHECK(
      LibraryResult(N_conarc(&apex, &startTangent, &top, &endTangent, &shoulder, arc, work())));
  const point origin{0, 0, 0};
  const point axis{0, 0, 1};
  ZV_CHECK(LibraryResult(N_cmsrev(arc, &origin, &axis, angle, code, out, stack)));
  if (std::fabs(a - b) > 1e-12) {
    point factors{};
    (void)G_vecmak(1.0, b / a, 1.0, &factors);
    (void)N_sursca(out, &factors);
  }
  ZV_CHECK(CheckHyperboloidSurface(a, b, c, out, 1e-7));
  return ZV_OK;
}
