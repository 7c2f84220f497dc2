// Swept, pipe and sum surfaces.
#include "ZvGexaSweptSurface.h"

#include <cfloat>
#include <cmath>

#include "ZvGexaCircle.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaParameterWrappers.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"

namespace {

// A curve record that must be there (the null record gives 1001).
ZvResultCode ReadCurve(ZvLowLevelAsciiReader& reader, stacks* stack,
                       ZvStdAutoPtr<ZvGexaCurve>& curve) {
  ZV_CHECK(UnSerialize(reader, stack, curve));
  if (!curve.get()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

}  // namespace

// ---- Swept surface ---------------------------------------------------------------------------

ZvGexaSweptSurface::~ZvGexaSweptSurface() {
  delete m_path;
  delete m_profile;
}

ZvResultCode ZvGexaSweptSurface::Create(const ZvGexaCurve* profile, const ZvGexaCurve* path,
                                        const ZvCoordinateSystem& frame) {
  ZV_CHECK(ZvGexaCopyMember(profile, m_profile));
  ZV_CHECK(ZvGexaCopyMember(path, m_path));
  m_frame = frame;
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::Transform(const rmatrix* matrix) {
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_path->Transform(matrix));
  ZV_CHECK(m_profile->Transform(matrix));
  double sx = 1, sy = 1, sz = 1;
  ZV_CHECK(m_frame.Transform(matrix, sx, sy, sz));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaSweptSurface"));
  ZV_CHECK(::Serialize(m_path, output));
  ZV_CHECK(::Serialize(m_profile, output));
  ZV_CHECK(ZvGexaWriteFrame(writer, m_frame));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> path, profile;
  ZV_CHECK(ReadCurve(reader, stack, path));
  ZV_CHECK(ReadCurve(reader, stack, profile));
  ZvGexaRecordReader fields(reader);
  ZvCoordinateSystem frame;
  ZV_CHECK(ZvGexaReadFrame(fields, frame));
  ZV_CHECK(Create(profile.get(), path.get(), frame));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "swept surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaSweptSurface* made = new ZvGexaSweptSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Create(m_profile, m_path, m_frame);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                   double& vmax) const {
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(m_profile->GetParameterRange(u0, u1));
  ZV_CHECK(m_path->GetParameterRange(v0, v1));
  umin = u0;
  umax = u1;
  vmin = v0;
  vmax = v1;
  return ZV_OK;
}

ZvResultCode ZvGexaSweptSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                           surface*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSweptSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  if (!m_profile || !m_path) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve *profile = nullptr, *path = nullptr;
  ZV_CHECK(m_profile->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, profile));
  ZV_CHECK(m_path->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, path));
  // The frame's z axis onto the world x axis, its XY plane onto the world YZ plane.
  ZvCoordinateSystem sweepFrame;
  ZV_CHECK(sweepFrame.SetSystem(ZvMakePoint(0, 0, 0), ZvMakeVector(0, 1, 0),
                                ZvMakeVector(0, 0, 1), ZvMakeVector(1, 0, 0)));
  rmatrix* there = nullptr;
  ZV_CHECK(m_frame.MakeTransformTo(local(), sweepFrame, there));
  ZV_CHECK(ZvNurbsResult(N_curtra(profile, there)));
  ZV_CHECK(ZvNurbsResult(N_curtra(path, there)));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  const point up = ZvMakeVector(0, 0, 1);
  ZV_CHECK(ZvNurbsResult(
      N_ascsws(path, profile, &up, nullptr, nullptr, 0, 0.0, 3, 1, 100 * tol, made, stack)));
  rmatrix* back = nullptr;
  ZV_CHECK(m_frame.MakeTransformFrom(local(), sweepFrame, back));
  ZV_CHECK(ZvNurbsResult(N_surtra(made, back)));
  record = made;
  return ZV_OK;
}

// ---- Pipe ------------------------------------------------------------------------------------

ZvGexaPipeSurface::~ZvGexaPipeSurface() { delete m_spine; }

ZvResultCode ZvGexaPipeSurface::Create(const ZvGexaCurve* spine, double radius) {
  ZV_CHECK(ZvGexaCopyMember(spine, m_spine));
  m_radius = radius;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::Transform(const rmatrix* matrix) {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_spine->Transform(matrix));
  const double third = 1 / std::sqrt(3.0);
  point diagonal = ZvMakeVector(third, third, third);
  double length = 1;
  TransformVector(matrix, diagonal, length);
  m_radius *= length;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaPipeSurface"));
  ZV_CHECK(::Serialize(m_spine, output));
  ZV_CHECK(writer.Real(m_radius));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> spine;
  ZV_CHECK(ReadCurve(reader, stack, spine));
  ZvGexaRecordReader fields(reader);
  double radius = 0;
  ZV_CHECK(fields.Real(radius));
  ZV_CHECK(Create(spine.get(), radius));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "pipe surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaPipeSurface* made = new ZvGexaPipeSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvResultCode rc = made->Create(m_spine, m_radius);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                  double& vmax) const {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  double t0 = 0, t1 = 0;
  ZV_CHECK(m_spine->GetParameterRange(t0, t1));
  umin = t0;
  umax = t1;
  vmin = 0;
  vmax = kZvTwoPi;
  return ZV_OK;
}

ZvResultCode ZvGexaPipeSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                          surface*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaPipeSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve* spine = nullptr;
  ZV_CHECK(m_spine->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, spine));
  double t0 = 0, t1 = 0;
  ZV_CHECK(ZvNurbsResult(U_curpar(spine, &t0, &t1)));
  point start, derivatives[2];
  ZV_CHECK(ZvNurbsResult(N_curevn(spine, t0, 1, &start)));
  ZV_CHECK(ZvNurbsResult(N_curder(spine, t0, 1, 1, derivatives)));
  ZvCoordinateSystem frame;
  ZV_CHECK(frame.SetSystemNormal(start, derivatives[1]));
  ZvGexaCircle section;
  ZV_CHECK(section.SetCircle(frame, m_radius, 0, kZvTwoPi));
  ZvGexaSweptSurface swept;
  ZV_CHECK(swept.Create(&section, m_spine, frame));
  ZvStdAutoPtr<ZvGexaSurface> inverted;
  ZV_CHECK(ZvGexaInvertedSurface::MakeInvertedSurface(&swept, inverted));
  ZV_CHECK(inverted->MakeNurbs(stack, tol, record));
  return ZV_OK;
}

// ---- Sum surface -----------------------------------------------------------------------------

namespace {

// One curve's NURBS form broken up for the sum.
struct SumFactor {
  int16_t degree = 0;
  int32_t last = 0;  // the last pole's index
  cpoint* poles = nullptr;
  int32_t lastKnot = 0;
  double* knots = nullptr;
};

ZvResultCode BreakUpFactor(const curve* c, SumFactor& f) {
  ZV_CHECK(ZvNurbsResult(U_curdeg(c, &f.degree)));
  ZV_CHECK(ZvNurbsResult(U_curpol(c, &f.last, &f.poles)));
  ZV_CHECK(ZvNurbsResult(U_curknt(c, &f.lastKnot, &f.knots)));
  if (f.last < f.degree || f.lastKnot < f.last + 1) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// The Euclidean point and the weight of a pole, the library's unset marks read as 0 and 1.
void PoleOf(const cpoint& c, point& e, double& w) {
  A_euccpt(&c, &e, &w);
  if (e.z == DBL_MAX) e.z = 0;
  if (w == -DBL_MAX) w = 1;
}

}  // namespace

ZvResultCode MakeSumSurface(stacks* stack, const ZvGexaCurve* c1, const ZvGexaCurve* c2,
                            double tol, ZvStdAutoPtr<ZvGexaSurface>& out) {
  if (!c1 || !c2 || !c1->NurbsParameterizationCorrect() || !c2->NurbsParameterizationCorrect())
    ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve *n1 = nullptr, *n2 = nullptr;
  ZV_CHECK(c1->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, n1));
  ZV_CHECK(c2->MakeSingleNurbs(local(), kZvGexaNurbsExact, tol, n2));
  SumFactor f1, f2;
  ZV_CHECK(BreakUpFactor(n1, f1));
  ZV_CHECK(BreakUpFactor(n2, f2));
  point** net = S_getp2d(f1.last, f2.last, local());
  double** weights = S_getr2d(f1.last, f2.last, local());
  if (!net || !weights) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  point s2, e2;
  ZV_CHECK(c2->GetEndPoints(s2, e2));
  for (int32_t i = 0; i <= f1.last; ++i) {
    point a;
    double wa = 1;
    PoleOf(f1.poles[i], a, wa);
    for (int32_t j = 0; j <= f2.last; ++j) {
      point b;
      double wb = 1;
      PoleOf(f2.poles[j], b, wb);
      net[i][j] = ZvMakePoint(a.x + b.x - s2.x, a.y + b.y - s2.y, a.z + b.z - s2.z);
      weights[i][j] = wa * wb;
    }
  }
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs128(f1.last, f2.last, f1.degree, f2.degree, f1.knots, f2.knots,
                                  weights, net, f1.knots[f1.degree], f1.knots[f1.last + 1],
                                  f2.knots[f2.degree], f2.knots[f2.last + 1], made, stack)));
  ZvGexaSURFACE* wrapped = new ZvGexaSURFACE(made, stack);
  if (!wrapped) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out.reset(wrapped);
  return ZV_OK;
}
