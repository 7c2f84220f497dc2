// Frames, and the records and matrices that the geometry code makes and combines.
#include "ZvCoordinateSystem.h"

#include "ZvGexaAngles.h"

#include <cmath>

#include "qk/QkAxis2Placement.h"

#include "ZvGexaStack.h"

namespace {

// The bounds used below: kOrthogonal limits axis dot products in AxesMakeSystem, and kSignificant
// is the component size for the sign test. kTolerantOrthogonal is the stricter x·y bound of
// SetSystemTolerantly, and kRigidScale and kUniformScale are the scale bounds of the Transform
// overloads. kNormalComponent decides which helper axis SetSystemNormal crosses with, and
// kUnitScale snaps a near-1 scale to an exact weight of 1.
constexpr double kOrthogonal = 1e-6;
constexpr double kSignificant = 1e-8;
constexpr double kTolerantOrthogonal = 1e-8;
constexpr double kRigidScale = 1e-6;
constexpr double kUniformScale = 1e-4;
constexpr double kNormalComponent = 1e-10;
constexpr double kUnitScale = 1e-12;

double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

point Cross(const point& a, const point& b) {
  point c;
  G_veccro(&a, &b, &c);
  return c;
}

point Negated(const point& a) { return ZvMakeVector(-a.x, -a.y, -a.z); }

// The sign test: the first component significant in both decides.
bool PointSameWay(const point& a, const point& b) {
  const double pa[3] = {a.x, a.y, a.z};
  const double pb[3] = {b.x, b.y, b.z};
  // Components that are tiny in either vector are skipped. For example, a = (0, 2, -1) and b =
  // (1e-9, 3, 5) skip x, and y decides: 2·3 > 0, so true.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(pa[i]) > kSignificant && std::fabs(pb[i]) > kSignificant)
      return pa[i] * pb[i] > 0;
  }
  // A zero or near-zero vector points no way at all, so a degenerate axis always fails the
  // handedness test in AxesMakeSystem.
  return false;
}

// An axis whose squared length lies this close to 1 is unit already: normalising it again would
// only move its last digits, so that a frame written with fifteen digits and read back would not
// write the same text again.
constexpr double kUnitSquared = 1e-13;

ZvResultCode Normalise(point& v) {
  if (std::fabs(v.x * v.x + v.y * v.y + v.z * v.z - 1) <= kUnitSquared) return ZV_OK;
  // The library's own failure code passes through ZvNurbsResult unchanged.
  ZV_CHECK(ZvNurbsResult(G_vecnip(&v)));
  return ZV_OK;
}

// A point moved by the matrix; a matrix that cannot move it (not 4 x 4, or a zero weight for
// this point) gives 1001.
ZvResultCode MovePoint(const rmatrix* matrix, point& p) {
  if (A_trapoi(&p, matrix, &p) != 0) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// Sizes are stored as the highest index, as the inclusive loops below show, so (3, 3) is a 4 x 4
// matrix.
bool HasSize(const rmatrix& m, int32_t nr, int32_t nc) { return m.nr == nr && m.nc == nc; }

// Element by element: both have storage of the same size.
void CopyElements(rmatrix& to, const rmatrix& from) {
  // The bounds are inclusive and taken from `from`, so `to` must have at least that much storage.
  for (int32_t i = 0; i <= from.nr; ++i)
    for (int32_t j = 0; j <= from.nc; ++j) to.rows[i][j] = from.rows[i][j];
}

}  // namespace

point ZvMakePoint(double x, double y, double z) {
  point p;
  p.x = x;
  p.y = y;
  p.z = z;
  return p;
}

// Points and vectors share one record type.
point ZvMakeVector(double x, double y, double z) { return ZvMakePoint(x, y, z); }

double Distance(const point& p, const point& q) {
  double d = 0;
  G_dispop(&p, &q, &d);
  return d;
}

bool ZvPointsSameWay(const point& a, const point& b) { return PointSameWay(a, b); }

// ---- ZvCoordinateSystem ----------------------------------------------------------------------

ZvCoordinateSystem::ZvCoordinateSystem() { SetStandardGlobalSystem(); }

// Unit length is not tested here; callers normalise first, so the 1e-6 bounds apply to unit axes.
bool ZvCoordinateSystem::AxesMakeSystem() const {
  if (std::fabs(Dot(m_x, m_y)) > kOrthogonal) return false;
  if (std::fabs(Dot(m_x, m_z)) > kOrthogonal) return false;
  if (std::fabs(Dot(m_y, m_z)) > kOrthogonal) return false;
  return PointSameWay(m_z, Cross(m_x, m_y));
}

// The first failure stops, leaving the later axes unnormalised.
ZvResultCode ZvCoordinateSystem::NormaliseAxes() {
  ZV_CHECK(Normalise(m_x));
  ZV_CHECK(Normalise(m_y));
  ZV_CHECK(Normalise(m_z));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetSystem(const point& origin, const point& x, const point& y,
                                           const point& z) {
  m_origin = origin;
  m_x = x;
  m_y = y;
  m_z = z;
  // The axes are normalised before the check because the dot-product bounds only mean an angle for
  // unit vectors. The values are stored first, so a failing call still leaves them in the frame.
  ZV_CHECK(NormaliseAxes());
  if (!AxesMakeSystem()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetSystem(const point& origin, const point& x, const point& y) {
  // z is perpendicular to both axes even when x and y are not perpendicular to each other, but
  // then the x·y test fails with 1001.
  ZV_CHECK(SetSystem(origin, x, y, Cross(x, y)));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetSystemNormal(const point& origin, const point& normal) {
  point t;
  // The helper t must not be parallel to the normal. For example, a normal (0, 0, 1) gets t = (1,
  // 0, 0), then x = (0, 1, 0) and y = n × x = (-1, 0, 0), and x × y = (0, 0, 1) agrees with n.
  if (std::fabs(normal.x) > kNormalComponent)
    t = ZvMakeVector(0, 1, 0);
  else if (std::fabs(normal.y) > kNormalComponent || std::fabs(normal.z) > kNormalComponent)
    t = ZvMakeVector(1, 0, 0);
  else
    ZV_FAIL_WITH(ZV_FAIL);
  point x = Cross(normal, t);
  point y = Cross(normal, x);
  ZV_CHECK(Normalise(x));
  ZV_CHECK(Normalise(y));
  // Since x is perpendicular to n, x × (n × x) equals n·|x|², so the sign test normally passes and
  // y is kept.
  if (!PointSameWay(Cross(x, y), normal)) y = Negated(y);
  ZV_CHECK(SetSystem(origin, x, y, normal));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetSystemNormal(const point& origin, const point& normal,
                                                 const point& xDirection) {
  // A direction that is not perpendicular to the normal makes x·z exceed the bound, and SetSystem
  // gives 1001.
  ZV_CHECK(SetSystem(origin, xDirection, Cross(normal, xDirection), normal));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetSystemTolerantly(const point& origin, const point& x,
                                                     const point& y) {
  m_origin = origin;
  m_x = x;
  m_y = y;
  m_z = Cross(x, y);
  // The first test uses the given lengths. For example, x = (1, 0, 0) and y = (1, 1, 0) give z =
  // (0, 0, 1); x·y = 1, so y becomes z × x = (0, 1, 0).
  if (std::fabs(Dot(m_x, m_y)) > kTolerantOrthogonal) {
    m_y = Cross(m_z, m_x);
    ZV_CHECK(Normalise(m_y));
    if (std::fabs(Dot(m_x, m_y)) > kTolerantOrthogonal) ZV_FAIL_WITH(ZV_FAIL);
  }
  // m_y, already unit after a correction, is left alone by Normalise's near-unit shortcut.
  ZV_CHECK(NormaliseAxes());
  if (!AxesMakeSystem()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The standard axes satisfy the frame rule, so no check is needed.
ZvResultCode ZvCoordinateSystem::SetStandardSystem(const point& origin) {
  m_origin = origin;
  m_x = ZvMakeVector(1, 0, 0);
  m_y = ZvMakeVector(0, 1, 0);
  m_z = ZvMakeVector(0, 0, 1);
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::SetStandardGlobalSystem() {
  return SetStandardSystem(ZvMakePoint(0, 0, 0));
}

// Negating two axes keeps the frame right-handed: x × (-y) = -z.
ZvResultCode ZvCoordinateSystem::FlipSystem() {
  m_y = Negated(m_y);
  m_z = Negated(m_z);
  return ZV_OK;
}

void ZvCoordinateSystem::Combine(const point& base, double a, double b, double c,
                                 point& out) const {
  point p;
  // Two library steps build the point: first base + a·x + b·y, then c·z is added.
  A_cirpoi(&base, a, &m_x, b, &m_y, &p);
  A_updpoi(&p, c, &m_z);
  out = p;
}

void ZvCoordinateSystem::LocalToGlobal(double a, double b, double c, point& global) const {
  Combine(m_origin, a, b, c, global);
}

ZvResultCode ZvCoordinateSystem::GlobalToLocal(const point& global, double& a, double& b,
                                               double& c) const {
  // The kernel's placement over the frame (its refusal of degenerate axes is not looked at).
  QkAxis2Placement placement;
  // Only the origin, x and y are passed; m_z is not, so the result relies on the frame rule
  // holding.
  placement.SetCanonical(QkVector3d(m_origin.x, m_origin.y, m_origin.z),
                         QkVector3d(m_x.x, m_x.y, m_x.z), QkVector3d(m_y.x, m_y.y, m_y.z));
  const QkVector3d local = placement.InvertPoint3d(QkVector3d(global.x, global.y, global.z));
  a = local.x;
  b = local.y;
  c = local.z;
  return ZV_OK;
}

void ZvCoordinateSystem::LocalVectorToGlobal(double a, double b, double c, point& global) const {
  // A zero base leaves the origin out, which is what a direction needs.
  Combine(ZvMakePoint(0, 0, 0), a, b, c, global);
}

ZvResultCode ZvCoordinateSystem::GlobalVectorToLocal(const point& v, double& a, double& b,
                                                     double& c) const {
  // The point origin + v is used so that the origin's offset cancels and only the axis components
  // of v remain.
  ZV_CHECK(GlobalToLocal(ZvMakePoint(m_origin.x + v.x, m_origin.y + v.y, m_origin.z + v.z), a, b,
                         c));
  return ZV_OK;
}

void ZvCoordinateSystem::ProjectToXYPlane(const point& p, point& foot) const {
  // The step uses d = z·(origin − p), which needs a unit z. For example, the standard frame and p
  // = (1, 2, 5) give d = -5 and a foot of (1, 2, 0).
  const double d = Dot(m_z, ZvMakeVector(m_origin.x - p.x, m_origin.y - p.y, m_origin.z - p.z));
  foot = ZvMakePoint(p.x + d * m_z.x, p.y + d * m_z.y, p.z + d * m_z.z);
}

ZvResultCode ZvCoordinateSystem::ProjectToXYPlane(const point& p, double& a, double& b) const {
  double c = 0;
  // The local height c is computed and dropped.
  ZV_CHECK(GlobalToLocal(p, a, b, c));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::GlobalToLocalCylindrical(const point& p, double& angle,
                                                          double& radius, double& height) const {
  double a = 0, b = 0, c = 0;
  ZV_CHECK(GlobalToLocal(p, a, b, c));
  // atan2 gives (-π, π], so the angle lies in (-180, 180]. For example, local (0, -2, 3) gives an
  // angle of -90, a radius of 2 and a height of 3; a point on the z axis gives 0.
  angle = std::atan2(b, a) * kZvDegreesPerRadian;
  radius = std::sqrt(a * a + b * b);
  height = c;
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::GetXYCircleAngle(const point& p, double& angle) const {
  double radius = 0, height = 0;
  ZV_CHECK(GlobalToLocalCylindrical(p, angle, radius, height));
  return ZV_OK;
}

double ZvCoordinateSystem::DistanceAlongZAxis(const point& p) const {
  // Positive on the side z points to; the value is a true distance because z is unit.
  return Dot(m_z, ZvMakeVector(p.x - m_origin.x, p.y - m_origin.y, p.z - m_origin.z));
}

ZvResultCode ZvCoordinateSystem::Transform(const rmatrix* matrix, double& sx, double& sy,
                                           double& sz) {
  // The origin gets the full motion including translation, while the axes get only the linear
  // part. TransformVector reports each axis's new length as its scale and normalises it.
  ZV_CHECK(MovePoint(matrix, m_origin));
  TransformVector(matrix, m_x, sx);
  TransformVector(matrix, m_y, sy);
  TransformVector(matrix, m_z, sz);
  // A mirroring matrix leaves z against x × y. For example, diag(1, 1, -1) turns z into (0, 0,
  // -1), so z is set back to (0, 0, 1) and sz becomes -1.
  if (!PointSameWay(m_z, Cross(m_x, m_y))) {
    m_z = Negated(m_z);
    sz = -sz;
  }
  if (AxesMakeSystem()) return ZV_OK;
  // For a shearing matrix, x is kept and z and y are rebuilt from it, so the frame stays
  // orthogonal but y no longer follows the matrix.
  m_z = Cross(m_x, m_y);
  ZV_CHECK(Normalise(m_z));
  m_y = Cross(m_z, m_x);
  ZV_CHECK(Normalise(m_y));
  if (!AxesMakeSystem()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::Transform(const rmatrix* matrix, double& scale) {
  double sx = 0, sy = 0, sz = 0;
  ZV_CHECK(Transform(matrix, sx, sy, sz));
  // A mirroring matrix gives a negative sz and fails here.
  if (std::fabs(sx - sy) > kUniformScale || std::fabs(sx - sz) > kUniformScale)
    ZV_FAIL_WITH(ZV_FAIL);
  scale = sx;
  return ZV_OK;
}

ZvResultCode TransformFrameMirrorable(const rmatrix* matrix, ZvCoordinateSystem& frame,
                                      double& scale, bool* mirrored) {
  double sx = 0, sy = 0, sz = 0;
  ZV_CHECK(frame.Transform(matrix, sx, sy, sz));
  // |sz| is compared instead, so a uniform mirror passes, and the sign of sz reports it.
  if (std::fabs(sx - sy) > kUniformScale || std::fabs(sx - std::fabs(sz)) > kUniformScale)
    ZV_FAIL_WITH(ZV_FAIL);
  scale = sx;
  if (mirrored) *mirrored = sz < 0;
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::Transform(const rmatrix* matrix) {
  double sx = 0, sy = 0, sz = 0;
  ZV_CHECK(Transform(matrix, sx, sy, sz));
  // Each scale must be within 1e-6 of 1; a mirror's sz of -1 fails.
  if (std::fabs(sx - 1) > kRigidScale || std::fabs(sy - 1) > kRigidScale ||
      std::fabs(sz - 1) > kRigidScale)
    ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

namespace {

// A new matrix carrying frame `from` onto frame `to`.
ZvResultCode MakeMotion(stacks* stack, const ZvCoordinateSystem& from,
                        const ZvCoordinateSystem& to, rmatrix*& matrix) {
  // The output is set only after G_traort succeeds, so on failure `matrix` keeps its old value.
  rmatrix* made = nullptr;
  ZV_CHECK(MakeRawTransform(stack, made));
  ZV_CHECK(ZvNurbsResult(G_traort(&from.GetOrigin(), &from.GetXAxis(), &from.GetYAxis(),
                                   &from.GetZAxis(), &to.GetOrigin(), &to.GetXAxis(),
                                   &to.GetYAxis(), &to.GetZAxis(), made, stack)));
  matrix = made;
  return ZV_OK;
}

// A default-made frame is the standard global frame.
ZvCoordinateSystem StandardGlobal() { return ZvCoordinateSystem(); }

}  // namespace

ZvResultCode ZvCoordinateSystem::MakeTransformTo(stacks* stack, const ZvCoordinateSystem& other,
                                                 rmatrix*& matrix) const {
  // MakeTransformTo and MakeTransformFrom differ only in the order of the two frames.
  ZV_CHECK(MakeMotion(stack, *this, other, matrix));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::MakeTransformFrom(stacks* stack, const ZvCoordinateSystem& other,
                                                   rmatrix*& matrix) const {
  ZV_CHECK(MakeMotion(stack, other, *this, matrix));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::LocalToGlobalTransform(stacks* stack, rmatrix*& matrix) const {
  // This is the motion carrying the standard global frame onto this one.
  ZV_CHECK(MakeTransformFrom(stack, StandardGlobal(), matrix));
  return ZV_OK;
}

ZvResultCode ZvCoordinateSystem::GlobalToLocalTransform(stacks* stack, rmatrix*& matrix) const {
  ZV_CHECK(MakeTransformTo(stack, StandardGlobal(), matrix));
  return ZV_OK;
}

// ---- Records and matrices --------------------------------------------------------------------

namespace {

// An empty record taken from a stack (null: the stack is exhausted), readied by `init`.
template <class Record>
ZvResultCode ReadyRecord(Record* made, short (*init)(Record*), Record*& record) {
  // `record` is set only for a readied record.
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  init(made);
  record = made;
  return ZV_OK;
}

}  // namespace

ZvResultCode MakeRawTransform(stacks* stack, rmatrix*& matrix) {
  ZV_CHECK(ReadyRecord(S_getrma(3, 3, 0, 4, stack), M_inirma, matrix));
  return ZV_OK;
}

ZvResultCode MakeRawCurve(stacks* stack, curve*& record) {
  ZV_CHECK(ReadyRecord(S_getcus(stack), U_inicur, record));
  return ZV_OK;
}

ZvResultCode MakeRawSurface(stacks* stack, surface*& record) {
  ZV_CHECK(ReadyRecord(S_getsus(stack), U_inisur, record));
  return ZV_OK;
}

// The bounds are inclusive, so a size of 3 means 4 x 4.
void IdentityMatrix(rmatrix& matrix) {
  ZV_ASSERT(matrix.nr == matrix.nc && matrix.rows != nullptr);
  for (int32_t i = 0; i <= matrix.nr; ++i)
    for (int32_t j = 0; j <= matrix.nc; ++j) matrix.rows[i][j] = i == j ? 1.0 : 0.0;
}

ZvResultCode MakeScalingTransform(stacks* stack, double scale, rmatrix*& matrix) {
  rmatrix* made = nullptr;
  ZV_CHECK(MakeRawTransform(stack, made));
  // The storage for the raw record comes first; the identity then needs it.
  ZV_CHECK(ZvNurbsResult(M_getrma(made, 3, 3, 0, 4, stack)));
  IdentityMatrix(*made);
  ZV_CHECK(zv_assert2(scale != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // Coordinates are divided by the weight, so 1 / scale multiplies them. For example, scale 2
  // gives a weight of 0.5, and (1, 2, 3) becomes (2, 4, 6). A scale within 1e-12 of 1 gets an
  // exact identity.
  made->rows[3][3] = std::fabs(scale - 1) <= kUnitScale ? 1.0 : 1.0 / scale;
  matrix = made;
  return ZV_OK;
}

ZvResultCode TransformTransform(rmatrix& a, const rmatrix* b) {
  ZV_CHECK(zv_assert2(M_isrman(&a) == 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  // An unset b skips the size check.
  if (!M_isrman(b) && !HasSize(a, b->nr, b->nc)) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack temporary;
  rmatrix product;
  M_inirma(&product);
  // The product's storage belongs to `temporary`, an object local to this call, so its elements
  // are copied into a's own storage rather than a taking the product's.
  ZV_CHECK(ZvNurbsResult(M_rmamul(b, &a, &product, temporary())));
  if (M_isrman(&product) || !HasSize(product, a.nr, a.nc)) ZV_FAIL_WITH(ZV_FAIL);
  CopyElements(a, product);
  return ZV_OK;
}

ZvResultCode TransformTransform(rmatrix& a, const rmatrix* b, stacks* stack) {
  if (!M_isrman(&a)) {
    ZV_CHECK(TransformTransform(a, b));
    return ZV_OK;
  }
  // An unset a takes 4 x 4 storage from `stack` and becomes the identity when b is unset too.
  if (!M_isrman(b) && !HasSize(*b, 3, 3)) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(ZvNurbsResult(M_getrma(&a, 3, 3, 0, 4, stack)));
  if (M_isrman(b))
    IdentityMatrix(a);
  else
    CopyElements(a, *b);
  return ZV_OK;
}

void TransformVector(const rmatrix* matrix, point& v) {
  double** rows = M_rmarmp(matrix);
  // v is left unchanged here.
  if (!rows) return;  // an unset matrix is the identity
  ZV_ASSERT(matrix->nr == 3 && matrix->nc == 3);
  const double w = rows[3][3];
  // The input is copied because v is overwritten one component at a time.
  const point in = v;
  // The weight divides directions too. For example, scale 2 (weight 0.5) turns (1, 0, 0) into (2,
  // 0, 0), so Transform reads a scale of 2.
  v.x = (rows[0][0] * in.x + rows[0][1] * in.y + rows[0][2] * in.z) / w;
  v.y = (rows[1][0] * in.x + rows[1][1] * in.y + rows[1][2] * in.z) / w;
  v.z = (rows[2][0] * in.x + rows[2][1] * in.y + rows[2][2] * in.z) / w;
}

void TransformVector(const rmatrix* matrix, point& v, double& length) {
  TransformVector(matrix, v);
  length = 0;
  // The length is measured before normalising; this is how Transform gets each axis's scale.
  G_vecmag(&v, &length);
  G_vecnip(&v);
}
