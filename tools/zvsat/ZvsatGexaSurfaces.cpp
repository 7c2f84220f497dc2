// zvsat gexa: the surface side of convert and sample, and the surfaces' kind in info.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ZvGexaNurbsSurface.h"
#include "ZvGexaStack.h"
#include "ZvGexaSurface.h"
#include "ZvsatCommand.h"
#include "ZvsatGexa.h"
#include "ZvsatGexaBlend.h"
#include "ZvsatGexaSweeps.h"

namespace {

// Surfaces are converted at this tolerance whatever --tol says: their forms are exact where the
// kind allows, and the tolerance only bounds the approximated ones.
constexpr double kConversionTolerance = 0.001;

const ZvGexaSurface& AsSurface(const ZvGexaObject& object) {
  return static_cast<const ZvGexaSurface&>(object);
}

// What sample measures of one surface: its NURBS form evaluated on a grid x grid net of its knot
// box; each point's distance from the surface (by the surface's own distance, else by the point
// of its projection) and, where the parameters are those of the NURBS form or can be corrected
// to them, from the surface's point at the same parameters. Distances are relative to the size
// (the diagonal of the form's pole box).
struct SurfaceSamples {
  unsigned grid = 20;
  double size = 0;
  bool distanceChecked = false;
  double largestDistance = 0;
  bool parametersChecked = false;
  double largestParameterDistance = 0;
  double reported = 0;  // the deviation the conversion measured on its own form
};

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


void Describe(const ZvGexaObject& object, std::string& minor, std::string& typeString) {
  const ZvGexaSurface& surface = AsSurface(object);
  minor = std::to_string(surface.GetMinorType());
  ZvStdString words;
  typeString = surface.GetTypeString(words) == ZV_OK ? words.c_str() : "-";
  if (surface.GetMinorType() == kZvGexaSurfaceBlend)
    ZvsatDescribeBlend(static_cast<const ZvGexaBlendSurface&>(surface), typeString);
}

int Convert(const ZvGexaObject& object, const ZvsatGexaOptions&, ZvLowLevelAsciiOutput& output,
            const std::string& where) {
  ZvGexaStack stack;
  surface* record = nullptr;
  ZvResultCode rc = AsSurface(object).MakeNurbs(stack(), kConversionTolerance, record);
  if (rc != ZV_OK) return ZvsatFailure("converting", where.c_str(), rc);
  rc = Serialize(record, output);
  if (rc != ZV_OK) return ZvsatFailure("writing the NURBS surface of", where.c_str(), rc);
  return 0;
}

ZvResultCode SampleSurface(const ZvGexaSurface& s, SurfaceSamples& samples) {
  ZvGexaStack stack;
  surface* record = nullptr;
  ZV_CHECK(s.MakeMeasuredNurbs(stack(), kConversionTolerance, record, samples.reported));
  minmaxbox box;
  ZV_CHECK(ZvNurbsResult(N_surbox(record, &box)));
  G_boxdia(&box, &samples.size);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  ZV_CHECK(ZvNurbsResult(U_surpar(record, &u0, &u1, &v0, &v1)));
  const unsigned n = samples.grid;
  ZvsatSweepMeasure sweep;
  ZV_CHECK(sweep.Prepare(s, record));
  samples.distanceChecked = CanMeasure(s) || sweep.Applies();
  for (unsigned i = 0; samples.distanceChecked && i < n; ++i)
    for (unsigned j = 0; j < n; ++j) {
      point p;
      const double u = At(u0, u1, i, n), v = At(v0, v1, j, n);
      ZV_CHECK(NurbsPoint(record, u, v, u1, v1, p));
      double d = 0;
      if (sweep.Applies())
        ZV_CHECK(sweep.Distance(u, v, p, d));
      else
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

std::string Relative(double distance, double size) {
  return ZvsatGexaNumber(distance) + " (relative " +
         ZvsatGexaNumber(size > 0 ? distance / size : distance) + ")";
}

int Sample(const ZvGexaObject& object, const ZvsatGexaOptions&, ZvsatGexaSample& result,
           const std::string& where) {
  std::string minor;
  Describe(object, minor, result.text);
  SurfaceSamples samples;
  ZvResultCode rc = SampleSurface(AsSurface(object), samples);
  if (rc != ZV_OK) return ZvsatFailure("sampling", where.c_str(), rc);
  const double size = samples.size > 0 ? samples.size : 1;
  result.size = size;
  result.text += " grid " + std::to_string(samples.grid) + " x " + std::to_string(samples.grid) +
                 " size " + ZvsatGexaNumber(samples.size);
  if (samples.distanceChecked) {
    result.text += " largest distance " + Relative(samples.largestDistance, samples.size);
    result.deviation = std::max(result.deviation, samples.largestDistance / size);
  }
  if (samples.parametersChecked) {
    result.text +=
        " at equal parameters " + Relative(samples.largestParameterDistance, samples.size);
    result.deviation = std::max(result.deviation, samples.largestParameterDistance / size);
  }
  result.checked = samples.distanceChecked || samples.parametersChecked;
  if (!result.checked) result.text += " unchecked";
  result.text += " conversion measured " + Relative(samples.reported, samples.size);
  // The deviation the conversion reports must hold what this probe finds on its form (twice
  // over, since the two sample different points).
  const double found = std::fmax(samples.distanceChecked ? samples.largestDistance : 0,
                                 samples.parametersChecked ? samples.largestParameterDistance : 0);
  if (found > 2 * samples.reported + 1e-12 * size) {
    std::fprintf(stderr,
                 "zvsat gexa sample: %s: the NURBS form lies %s from the surface, beyond the "
                 "deviation its conversion measured (%s)\n",
                 where.c_str(), ZvsatGexaNumber(found).c_str(),
                 ZvsatGexaNumber(samples.reported).c_str());
    return 1;
  }
  return 0;
}

}  // namespace

const ZvsatGexaFamily& ZvsatGexaSurfaceFamily() {
  static const ZvsatGexaFamily family = {kZvGexaMajorSurface, Describe, Convert, Sample, nullptr};
  return family;
}
