// The swept taper surface (minor type 18): a tapered surface swept from a curve on a base
// surface, kept as its definition only: the base, the curve in model space and in the base's
// parameters, a draft value, a sine and a cosine, a scale and the v range along the base's
// normal. It is carried through copies, transforms and records and can bound its v range
// against a box; it cannot be evaluated and has no NURBS form (1001, and so no box).
//
// Record "ZvGexaSweptTaperSurface": the base, the interpolated curve and the UV curve as complete
// object records, the draft point on one line, then "sine cosine scale vmin vmax" ("%.15g").
#pragma once
#include "ZvGexaCurveNormalSurface.h"

class ZvGexaSweptTaperSurface : public ZvGexaCurveNormalSurface {
 public:
  ZvGexaSweptTaperSurface();

  // Copies the base, the interpolated curve and the UV curve (the caller keeps its own), then
  // keeps the numbers. A copy that fails is returned; those before it stay, the numbers do not
  // change.
  ZvResultCode Set(const ZvGexaSurface* base, const ZvGexaCurve* interpolated,
                   const ZvGexaCurve* uv, const point& draft, double sine, double cosine,
                   double scale, double vmin, double vmax);

  const point& GetDraftAngle() const { return m_draft; }
  double GetSineAngle() const { return m_sine; }
  double GetCosineAngle() const { return m_cosine; }

  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceSweptTaper; }
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // A copy with the same values and no attributes.
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  bool CanEvaluate() const override { return false; }
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;

 private:
  point m_draft;
  double m_sine;
  double m_cosine;
};
