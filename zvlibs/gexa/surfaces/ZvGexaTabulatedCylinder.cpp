// Tabulated cylinders and extruded line surfaces.
#include "ZvGexaTabulatedCylinder.h"

#include <cmath>

#include "ZvGexaCopyInto.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"

namespace {

// A directrix that starts this close to v = 0 is not moved before it is extruded.
constexpr double kUnmovedStart = 1e-6;
// The smallest size the local x part of L and the local y part of E may have in
// ZvGexaExtrudedLineSurface::BoundInfinite; below it, u or v cannot be solved from a corner.
constexpr double kAlongLine = 1e-12;

// a + s * d.
point Along(const point& a, double s, const point& d) {
  point out;
  // With s = -1 this gives a difference, e.g. Along(end, -1, start) = end - start.
  A_compoi(1, &a, s, &d, &out);
  return out;
}

// The eight corners of a box, x bound first, then y, then z (minimum first).
template <class Visit>
ZvResultCode ForEachCorner(const minmaxbox* box, Visit visit) {
  // A null box fails; the first corner whose visit fails stops the walk and its code is returned.
  if (!box) ZV_FAIL_WITH(ZV_FAIL);
  double x[2], y[2], z[2];
  G_boxbre(box, &x[0], &x[1], &y[0], &y[1], &z[0], &z[1]);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      for (int k = 0; k < 2; ++k) ZV_CHECK(visit(ZvMakePoint(x[i], y[j], z[k])));
  return ZV_OK;
}

}  // namespace

// ---- Tabulated cylinder ----------------------------------------------------------------------

ZvGexaTabulatedCylinder::ZvGexaTabulatedCylinder()
    : m_directrix(nullptr), m_direction(), m_vmin(0), m_vmax(0) {}

// The surface owns m_directrix, which is always a copy made by CreateVector.
ZvGexaTabulatedCylinder::~ZvGexaTabulatedCylinder() { delete m_directrix; }

ZvResultCode ZvGexaTabulatedCylinder::CreateVector(const ZvGexaCurve* directrix, const point& D,
                                                   double vmin, double vmax) {
  // Every tabulated cylinder moves a curve.
  if (!directrix) ZV_FAIL_WITH(ZV_FAIL);
  // The copy is made before the old directrix is deleted, so a failed copy leaves the surface
  // unchanged, and passing the surface's own m_directrix in still works.
  ZvStdAutoPtr<ZvGexaCurve> copy;
  ZV_CHECK(ZvGexaCopyInto(directrix, copy));
  delete m_directrix;
  m_directrix = copy.release();
  m_direction = D;
  m_vmin = vmin;
  m_vmax = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::CreatePoint(const ZvGexaCurve* directrix, const point& end) {
  if (!directrix) ZV_FAIL_WITH(ZV_FAIL);
  point start, last;
  ZV_CHECK(directrix->GetEndPoints(start, last));
  // D = end - start with v in [0, 1], so v = 1 carries the directrix's start onto `end`; e.g.
  // start (1, 0, 0) and end (1, 0, 5) give D = (0, 0, 5).
  ZV_CHECK(CreateVector(directrix, Along(end, -1, start), 0, 1));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::CreateInfinite(const ZvGexaCurve* directrix,
                                                     const point& D) {
  // Both v bounds are 0 until a BoundInfinite call sets them.
  ZV_CHECK(CreateVector(directrix, D, 0, 0));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::Transform(const rmatrix* matrix) {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_directrix->Transform(matrix));
  // The v range is kept unchanged: v counts multiples of D, so transforming D moves the far edge
  // along with it.
  TransformVector(matrix, m_direction);
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaTabulatedCylinder"));
  // The record is the tag, the directrix as a complete object record, D, vmin and vmax;
  // UnSerialize reads them back in that order.
  ZV_CHECK(::Serialize(m_directrix, output));
  ZV_CHECK(ZvGexaWalkPoint(writer, m_direction));
  ZV_CHECK(writer.Real(m_vmin));
  ZV_CHECK(writer.Real(m_vmax));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> directrix;
  ZV_CHECK(::UnSerialize(reader, stack, directrix));
  // A null curve record is refused, because CreateVector needs a directrix.
  if (!directrix.get()) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaRecordReader fields(reader);
  point D;
  double vmin = 0, vmax = 0;
  ZV_CHECK(ZvGexaWalkPoint(fields, D));
  ZV_CHECK(fields.Real(vmin));
  ZV_CHECK(fields.Real(vmax));
  ZV_CHECK(CreateVector(directrix.get(), D, vmin, vmax));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "tabulated cylinder"));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaTabulatedCylinder* made = new ZvGexaTabulatedCylinder;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->CreateVector(m_directrix, m_direction, m_vmin, m_vmax);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  // The copy is made through CreateVector, so it holds its own copy of the directrix.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::GetParameterRange(double& umin, double& umax, double& vmin,
                                                        double& vmax) const {
  // u is relative, 0 to 1 across the directrix's parameter range; v counts multiples of D.
  umin = 0;
  umax = 1;
  vmin = m_vmin;
  vmax = m_vmax;
  return ZV_OK;
}

bool ZvGexaTabulatedCylinder::CanEvaluate() const {
  return m_directrix && m_directrix->CanEvaluate();
}

ZvResultCode ZvGexaTabulatedCylinder::Evaluate(double u, double v, point& p) const {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_directrix->GetParameterRange(t0, t1));
  point c;
  // u maps to t = t0 + u (t1 - t0), and S = C(t) + v D; e.g. a range [2, 6] with u = 0.25 gives t
  // = 3, and v = 2 with D = (0, 0, 5) gives C(3) + (0, 0, 10).
  ZV_CHECK(m_directrix->Evaluate(t0 + u * (t1 - t0), c));
  p = Along(c, v, m_direction);
  return ZV_OK;
}

bool ZvGexaTabulatedCylinder::CanEvaluateDeriv() const {
  return m_directrix && m_directrix->CanEvaluate() && m_directrix->CanEvaluateDeriv();
}

ZvResultCode ZvGexaTabulatedCylinder::EvaluateDeriv(double u, double, point& su, point& sv,
                                                    point& suv) const {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_directrix->GetParameterRange(t0, t1));
  point d;
  ZV_CHECK(m_directrix->EvaluateDeriv(t0 + u * (t1 - t0), d));
  // By the chain rule Su = C'(t) (t1 - t0); Sv is D everywhere, and the mixed derivative is zero
  // because D does not depend on u.
  G_vecscp(&d, t1 - t0, &su);
  sv = m_direction;
  suv = ZvMakeVector(0, 0, 0);
  return ZV_OK;
}

bool ZvGexaTabulatedCylinder::NurbsParameterizationCorrect() const {
  return m_directrix && m_directrix->NurbsParameterizationCorrect();
}

bool ZvGexaTabulatedCylinder::CanCorrectForNurbsParameterization() const {
  return m_directrix && m_directrix->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexaTabulatedCylinder::CorrectForNurbsParameterization(double u, double v,
                                                                      double& nu,
                                                                      double& nv) const {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(zv_assert2(m_directrix->CanCorrectForNurbsParameterization(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  double t0 = 0, t1 = 0, t = 0;
  ZV_CHECK(m_directrix->GetParameterRange(t0, t1));
  // A directrix without length along its parameter has no relative parameter.
  if (!(t1 != t0)) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_directrix->CorrectForNurbsParameterization(t0 + u * (t1 - t0), t));
  // The corrected parameter is mapped back into the relative [0, 1] u; v is untouched.
  nu = (t - t0) / (t1 - t0);
  nv = v;
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::BoundInfinite(double, double, double vmin, double vmax) {
  m_vmin = vmin;
  m_vmax = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::BoundInfinite(const minmaxbox* box) {
  if (!m_directrix || !box) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox own;
  // Each corner of `box` is projected, from the directrix's start, onto the unit direction, and
  // dividing by |D| gives its v. The range is then padded by the value G_boxdia gives for the
  // directrix's own box, over |D|, so points of the curve away from its start are covered. For
  // example, with D = (0, 0, 2), the start at the origin, a corner at z = 10 and g = 4, c = 5 and
  // vmax becomes at least 7.
  ZV_CHECK(m_directrix->GetMinMaxBox(own));
  double g = 0, length = 0;
  G_boxdia(&own, &g);
  point unit = m_direction;
  ZV_CHECK(ZvNurbsResult(G_vecnip(&unit)));
  G_vecmag(&m_direction, &length);
  point start, end;
  ZV_CHECK(m_directrix->GetEndPoints(start, end));
  // fmin and fmax start from the stored bounds, so this call only ever widens the v range, never
  // shrinks it.
  double vmin = m_vmin, vmax = m_vmax;
  ZV_CHECK(ForEachCorner(box, [&](const point& corner) -> ZvResultCode {
    const point w = Along(corner, -1, start);
    double dot = 0;
    G_vecdot(&unit, &w, &dot);
    const double c = dot / length;
    vmin = std::fmin(vmin, c - g / length);
    vmax = std::fmax(vmax, c + g / length);
    return ZV_OK;
  }));
  m_vmin = vmin;
  m_vmax = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::Extrude(stacks* stack, curve* directrix, double umin,
                                              double umax, double vmin, double vmax,
                                              surface*& record) const {
  ZvGexaStack local;
  double a0 = 0, a1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(directrix, &a0, &a1)));
  point p0;
  // p0, the directrix's point at its start parameter, anchors both v offsets.
  ZV_CHECK(ZvNurbsResult(N_curevn(directrix, a0, 2, &p0)));
  // The far point is taken before the directrix is moved, so it stays at p0 + vmax D.
  const point far = Along(p0, vmax, m_direction);
  // When vmin is not near zero, the directrix is translated in place by vmin D so that the surface
  // starts at v = vmin; the callers pass a temporary NURBS curve, so the stored directrix is never
  // changed.
  if (std::fabs(vmin) > kUnmovedStart) {
    rmatrix move;
    M_inirma(&move);
    const point to = Along(p0, vmin, m_direction);
    ZV_CHECK(ZvNurbsResult(G_tratrl(&p0, &to, &move, local())));
    ZV_CHECK(ZvNurbsResult(N_curtra(directrix, &move)));
  }
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs122(directrix, &far, made, stack)));
  const double box[4] = {umin, umax, vmin, vmax};
  // The new surface's knot range is set to the requested u and v bounds.
  ZV_CHECK(ZvNurbsResult(U_surkts(made, box, 3)));
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::MakeNurbs(stacks* stack, double tol, double umin,
                                                double umax, double vmin, double vmax,
                                                surface*& record) const {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_directrix->GetParameterRange(t0, t1));
  ZvGexaStack local;
  curve* directrix = nullptr;
  // Only the directrix piece between the parameters that umin and umax map to is converted; it is
  // built on the local stack, and only the surface is made on `stack`.
  ZV_CHECK(m_directrix->MakeSingleNurbs(local(), kZvGexaNurbsExact, t0 + umin * (t1 - t0),
                                        t0 + umax * (t1 - t0), tol, directrix));
  ZV_CHECK(Extrude(stack, directrix, umin, umax, vmin, vmax, record));
  return ZV_OK;
}

ZvResultCode ZvGexaTabulatedCylinder::MakeNurbs(stacks* stack, double tol,
                                                surface*& record) const {
  if (!m_directrix) ZV_FAIL_WITH(ZV_FAIL);
  // A surface without v bounds has no finite NURBS form, so it is refused before anything is
  // converted.
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  ZvGexaStack local;
  curve* directrix = nullptr;
  ZV_CHECK(m_directrix->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, directrix));
  ZV_CHECK(Extrude(stack, directrix, 0, 1, m_vmin, m_vmax, record));
  return ZV_OK;
}

// ---- Extruded line surface -------------------------------------------------------------------

ZvGexaExtrudedLineSurface::ZvGexaExtrudedLineSurface()
    : m_origin(), m_line(), m_extrusion(), m_umin(0), m_umax(0), m_vmin(0), m_vmax(0),
      m_scale(1) {}

ZvResultCode ZvGexaExtrudedLineSurface::Create(const point& P, const point& L, const point& E,
                                               double umin, double umax, double vmin, double vmax,
                                               double s) {
  // The values are stored without checks, so Create always returns ZV_OK.
  m_origin = P;
  m_line = L;
  m_extrusion = E;
  m_umin = umin;
  m_umax = umax;
  m_vmin = vmin;
  m_vmax = vmax;
  m_scale = s;
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::Transform(const rmatrix* matrix) {
  point moved;
  if (A_trapoi(&m_origin, matrix, &moved) != 0) ZV_FAIL_WITH(ZV_FAIL);
  m_origin = moved;
  double stretch = 0, unused = 0;
  // The factor TransformVector reports for L is multiplied into the scale; the factor for E is
  // dropped.
  TransformVector(matrix, m_line, stretch);
  TransformVector(matrix, m_extrusion, unused);
  m_scale *= stretch;
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaExtrudedLineSurface"));
  // The record is P, L, E, then umin, umax, vmin, vmax, scale on one line, which UnSerialize reads
  // back in the same order.
  for (const point* p : {&m_origin, &m_line, &m_extrusion}) ZV_CHECK(ZvGexaWalkPoint(writer, *p));
  for (double value : {m_umin, m_umax, m_vmin, m_vmax, m_scale}) ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks*) {
  ZvGexaRecordReader fields(reader);
  point P, L, E;
  for (point* p : {&P, &L, &E}) ZV_CHECK(ZvGexaWalkPoint(fields, *p));
  double v[5] = {0, 0, 0, 0, 0};
  for (double& value : v) ZV_CHECK(fields.Real(value));
  ZV_CHECK(Create(P, L, E, v[0], v[1], v[2], v[3], v[4]));
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "extruded line surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaExtrudedLineSurface* made = new ZvGexaExtrudedLineSurface;
  if (made)
    made->Create(m_origin, m_line, m_extrusion, m_umin, m_umax, m_vmin, m_vmax, m_scale);
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::GetParameterRange(double& umin, double& umax,
                                                          double& vmin, double& vmax) const {
  umin = m_umin;
  umax = m_umax;
  vmin = m_vmin;
  vmax = m_vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::Evaluate(double u, double v, point& p) const {
  // S(u, v) = P + s u L + s v E; e.g. P at the origin, L = (1, 0, 0), E = (0, 1, 0), s = 2, u = 1
  // and v = 3 give (2, 6, 0).
  p = Along(Along(m_origin, m_scale * u, m_line), m_scale * v, m_extrusion);
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::EvaluateDeriv(double, double, point& su, point& sv,
                                                      point& suv) const {
  // The surface is linear in u and v, so both first derivatives are constant and the mixed
  // derivative is zero.
  G_vecscp(&m_line, m_scale, &su);
  G_vecscp(&m_extrusion, m_scale, &sv);
  suv = ZvMakeVector(0, 0, 0);
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::BoundInfinite(double umin, double umax, double vmin,
                                                      double vmax) {
  m_umin = umin;
  m_umax = umax;
  m_vmin = vmin;
  m_vmax = vmax;
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::BoundInfinite(const minmaxbox* box) {
  if (!box) ZV_FAIL_WITH(ZV_FAIL);
  point normal;
  // The frame's normal is L × E, so in its local coordinates a surface point has a = s (u lx + v
  // ex) and b = s v ey.
  G_veccro(&m_line, &m_extrusion, &normal);
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemNormal(m_origin, normal, m_line));
  double lx = 0, ly = 0, lz = 0, ex = 0, ey = 0, ez = 0;
  ZV_CHECK(frame.GlobalVectorToLocal(m_line, lx, ly, lz));
  ZV_CHECK(frame.GlobalVectorToLocal(m_extrusion, ex, ey, ez));
  // In the frame L runs along x and E has a y part unless it runs along L; a zero scale maps
  // the whole strip onto P.
  if (!(std::fabs(ey) >= kAlongLine) || !(std::fabs(lx) >= kAlongLine) ||
      !(std::fabs(m_scale) > 0))
    ZV_FAIL_WITH(ZV_FAIL);
  // The sentinels are replaced by the first corner. Unlike the tabulated cylinder, the range is
  // set to the corners' extent and not merged with the old one.
  double uMin = 1e50, uMax = -1e50, vMin = 1e50, vMax = -1e50;
  ZV_CHECK(ForEachCorner(box, [&](const point& corner) -> ZvResultCode {
    double a = 0, b = 0, c = 0;
    ZV_CHECK(frame.GlobalToLocal(corner, a, b, c));
    // These solve the two local equations: with lx = 1, ex = 0, ey = 1, s = 2 and a corner at
    // local (4, 6), v = 3 and u = 2.
    const double v = b / (m_scale * ey);
    const double u = (a - m_scale * v * ex) / (m_scale * lx);
    uMin = std::fmin(uMin, u);
    uMax = std::fmax(uMax, u);
    vMin = std::fmin(vMin, v);
    vMax = std::fmax(vMax, v);
    return ZV_OK;
  }));
  ZV_CHECK(BoundInfinite(uMin, uMax, vMin, vMax));
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::MakeNurbs(stacks* stack, double, double umin, double umax,
                                                  double vmin, double vmax,
                                                  surface*& record) const {
  // A patch needs a rising knot vector in each direction.
  if (!(umin < umax) || !(vmin < vmax)) ZV_FAIL_WITH(ZV_FAIL);
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(U_surchk(made, 1, 1, 1, 1, 3, 3, "ZvGexaExtrudedLineSurface::MakeNurbs",
                                  stack)));
  ZvSurfaceNet net;
  ZV_CHECK(ZvBreakUpSurface(made, net));
  const double u[2] = {umin, umax}, v[2] = {vmin, vmax};
  // Each knot vector holds each bound twice, which makes a bilinear patch; since S is linear in u
  // and v, the four corner points reproduce it exactly.
  for (int i = 0; i < 2; ++i) {
    net.U[2 * i] = net.U[2 * i + 1] = u[i];
    net.V[2 * i] = net.V[2 * i + 1] = v[i];
  }
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      point p;
      ZV_CHECK(Evaluate(u[i], v[j], p));
      // The control point P[i][j] is S(u[i], v[j]).
      A_poicpt(&p, &net.P[i][j]);
    }
  record = made;
  return ZV_OK;
}

ZvResultCode ZvGexaExtrudedLineSurface::MakeNurbs(stacks* stack, double tol,
                                                  surface*& record) const {
  // An unbounded surface is refused; a bounded one is built over its stored range.
  if (IsInfinite()) ZV_FAIL_WITH(kZvInfiniteSurface);
  ZV_CHECK(MakeNurbs(stack, tol, m_umin, m_umax, m_vmin, m_vmax, record));
  return ZV_OK;
}
