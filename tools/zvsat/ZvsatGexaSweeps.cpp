// zvsat gexa sample: pipe and ortho surfaces measured by their own geometry.
#include "ZvsatGexaSweeps.h"

#include <cmath>

#include "ZvGexaOrthoSurface.h"
#include "ZvGexaSweptSurface.h"

ZvResultCode ZvsatSweepMeasure::Prepare(const ZvGexaSurface& s, const surface* form) {
  m_surface = nullptr;
  if (s.GetMinorType() == kZvGexaSurfacePipe) {
    const auto& pipe = static_cast<const ZvGexaPipeSurface&>(s);
    if (!pipe.GetSpine()) ZV_FAIL_WITH(ZV_FAIL);
    ZV_CHECK(pipe.GetSpine()->MakeSingleNurbs(m_stack(), kZvGexaNurbsExact, 1e-9, m_spine));
  } else if (s.GetMinorType() == kZvGexaSurfaceOrtho) {
    if (!s.CanEvaluate()) return ZV_OK;
    double u0 = 0, u1 = 0;
    ZV_CHECK(ZvNurbsResult(U_surpar(form, &u0, &u1, &m_v0, &m_v1)));
  } else {
    return ZV_OK;
  }
  m_surface = &s;
  return ZV_OK;
}

ZvResultCode ZvsatSweepMeasure::Distance(double u, double v, const point& p,
                                         double& distance) const {
  if (m_surface->GetMinorType() == kZvGexaSurfacePipe) {
    point nearest;
    double t = 0;
    short found = 0;
    ZV_CHECK(ZvNurbsResult(
        N_gprgcp(m_spine, &p, -1, 1e-9, 1e-12, nullptr, &t, &nearest, &found, m_stack())));
    if (!found) ZV_FAIL_WITH(ZV_FAIL);
    distance = std::fabs(::Distance(p, nearest) -
                         static_cast<const ZvGexaPipeSurface*>(m_surface)->GetRadius());
    return ZV_OK;
  }
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  ZV_CHECK(m_surface->GetParameterRange(umin, umax, vmin, vmax));
  const double relative = m_v1 > m_v0 ? (v - m_v0) / (m_v1 - m_v0) : 0;
  point q;
  ZV_CHECK(m_surface->Evaluate(u, vmin + relative * (vmax - vmin), q));
  distance = ::Distance(p, q);
  return ZV_OK;
}
