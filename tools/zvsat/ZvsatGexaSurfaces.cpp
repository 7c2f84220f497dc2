// The surface side of the zvsat gexa probe: description, conversion and sampling of surfaces.
#include "ZvsatGexaSurfaces.h"

#include <cmath>

#include "ZvGexaNurbsSurface.h"
#include "ZvGexaStack.h"
#include "ZvsatGexaBlend.h"

namespace {

constexpr double kConversionTolerance = 0.001;

// The record's point at (s, t), each side taken from within the knot box.
ZvResultCode NurbsPoint(const surface* record, double s, double t, double u1, double v1,
                        point& p) {
  ZV_CHECK(ZvNurbsResult(N_surevn(record, s, t, s < u1 ? 1 : 2, t < v1 ? 1 : 2, &p)));
  return ZV_OK;
}

// The surface can measure a point's distance: by its own distance or by its projection.
bool CanMeasure(const ZvGexaSurface& s) {
  return s.CanFindDistanceToSurface() || (s.CanDropPoint() && s.CanEvaluate());
}

ZvResultCode DistanceFromSurface(const ZvGexaSurface& s, const point& p, double& distance) {
  if (s.CanFindDistanceToSurface()) {
    ZV_CHECK(s.FindDistanceToSurface(p, distance));
    return ZV_OK;
  }
  double u = 0, v = 0;
  ZV_CHECK(s.DropPoint(p, u, v));
  point foot;
  ZV_CHECK(s.Evaluate(u, v, foot));
  distance = Distance(p, foot);
  return ZV_OK;
}

// The grid's parameter at index i of n over [a, b].
double At(double a, double b, unsigned i, unsigned n) {
  return n > 1 ? a + (b - a) * i / (n - 1) : a;
}

}  // namespace

void ZvsatDescribeSurface(const ZvGexaSurface& surface, std::string& minor,
                          std::string& typeString) {
  minor = std::to_string(surface.GetMinorType());
  ZvStdString words;
  typeString = surface.GetTypeString(words) == ZV_OK ? words.c_str() : "-";
  if (surface.GetMinorType() == kZvGexaSurfaceBlend)
    ZvsatDescribeBlend(static_cast<const ZvGexaBlendSurface&>(surface), typeString);
}

ZvResultCode ZvsatConvertSurface(const ZvGexaSurface& surface, ZvLowLevelAsciiOutput& output) {
  ZvGexaStack stack;
  struct surface* record = nullptr;
  ZV_CHECK(surface.MakeNurbs(stack(), kConversionTolerance, record));
  ZV_CHECK(Serialize(record, output));
  return ZV_OK;
}

ZvResultCode ZvsatSampleSurface(const ZvGexaSurface& s, ZvsatSurfaceSamples& samples) {
  ZvGexaStack stack;
  surface* record = nullptr;
  ZV_CHECK(s.MakeNurbs(stack(), kConversionTolerance, record));
  minmaxbox box;
  ZV_CHECK(ZvNurbsResult(N_surbox(record, &box)));
  G_boxdia(&box, &samples.size);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(record, &u0, &u1, &v0, &v1)));
  const unsigned n = samples.grid;
  samples.distanceChecked = CanMeasure(s);
  for (unsigned i = 0; samples.distanceChecked && i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      point p;
      ZV_CHECK(NurbsPoint(record, At(u0, u1, i, n), At(v0, v1, j, n), u1, v1, p));
      double d = 0;
      ZV_CHECK(DistanceFromSurface(s, p, d));
      samples.largestDistance = std::fmax(samples.largestDistance, d);
    }
  // At the same parameters: the form's own, or the surface's corrected to the form's.
  const bool same = s.NurbsParameterizationCorrect();
  if (!s.CanEvaluate() || (!same && !s.CanCorrectForNurbsParameterization())) return ZV_OK;
  samples.parametersChecked = true;
  double a0 = u0, a1 = u1, b0 = v0, b1 = v1;
  if (!same) ZV_CHECK(s.GetParameterRange(a0, a1, b0, b1));
  for (unsigned i = 0; i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      const double u = At(a0, a1, i, n), v = At(b0, b1, j, n);
      double nu = u, nv = v;
      if (!same) ZV_CHECK(s.CorrectForNurbsParameterization(u, v, nu, nv));
      point p, q;
      ZV_CHECK(NurbsPoint(record, nu, nv, u1, v1, p));
      ZV_CHECK(s.Evaluate(u, v, q));
      samples.largestParameterDistance =
          std::fmax(samples.largestParameterDistance, Distance(p, q));
    }
  return ZV_OK;
}
