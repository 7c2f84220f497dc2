// The shared part of the wrapper surfaces.
#include "ZvGexaWrapperSurface.h"

#include "ZvGexaStack.h"

#include "ZvGexaNurbsSurface.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"

// The wrapper owns its base surface and deletes it along with itself.
ZvGexaWrapperSurface::~ZvGexaWrapperSurface() { delete m_base; }

ZvResultCode ZvGexaWrapperSurface::Transform(const rmatrix* matrix) {
  // Without a base there is nothing to move, so this fails instead of forwarding.
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return m_base->Transform(matrix);
}

ZvResultCode ZvGexaWrapperSurface::IsOkay() const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::CopyBase(const ZvGexaSurface* base) {
  if (!base) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaSurface* copy = nullptr;
  // The copy is made before the current base is touched, so a failing copy keeps the old base, and
  // any partial copy that came back is deleted.
  const ZvResultCode rc = base->MakeCopy(copy);
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  // The old base is released and replaced only after the copy succeeded.
  delete m_base;
  m_base = copy;
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::PrefixTypeString(const char* words, ZvStdString& text) const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString base;
  ZV_CHECK(m_base->GetTypeString(base));
  // The words go directly in front of the base's text with no separator added, so any space has to
  // be part of words.
  text = words;
  text += base;
  // Checked once after both assignments, since the string reports an allocation failure through
  // IsOkay.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::WriteTagAndBase(ZvLowLevelAsciiOutput& output,
                                                   const char* tag) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  // The base's own record follows the tag directly in the same output, and ReadBase reads it back
  // in the same way.
  ZV_CHECK(::Serialize(m_base, output));
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::ReadBase(ZvLowLevelAsciiReader& reader, stacks* stack,
                                            ZvStdAutoPtr<ZvGexaSurface>& base) {
  ZV_CHECK(::UnSerialize(reader, stack, base));
  // A read that succeeds but yields no surface is still refused, so a successful ReadBase always
  // hands back a base.
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

// ---- Forwarding ----------------------------------------------------------------------------

ZvResultCode ZvGexaForwardingSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                        double& vmax) const {
  // Each forwarding method calls the base directly and needs a base to be set, which IsOkay
  // checks.
  return m_base->GetParameterRange(umin, umax, vmin, vmax);
}

bool ZvGexaForwardingSurface::CanEvaluate() const { return m_base->CanEvaluate(); }

ZvResultCode ZvGexaForwardingSurface::Evaluate(double u, double v, point& p) const {
  return m_base->Evaluate(u, v, p);
}

bool ZvGexaForwardingSurface::CanEvaluateDeriv() const { return m_base->CanEvaluateDeriv(); }

ZvResultCode ZvGexaForwardingSurface::EvaluateDeriv(double u, double v, point& su, point& sv,
                                                    point& suv) const {
  return m_base->EvaluateDeriv(u, v, su, sv, suv);
}

bool ZvGexaForwardingSurface::CanDropPoint() const { return m_base->CanDropPoint(); }

ZvResultCode ZvGexaForwardingSurface::DropPoint(const point& p, double& u, double& v) const {
  return m_base->DropPoint(p, u, v);
}

bool ZvGexaForwardingSurface::NurbsParameterizationCorrect() const {
  return m_base->NurbsParameterizationCorrect();
}

bool ZvGexaForwardingSurface::CanCorrectForNurbsParameterization() const {
  return m_base->CanCorrectForNurbsParameterization();
}

ZvResultCode ZvGexaForwardingSurface::CorrectForNurbsParameterization(double u, double v,
                                                                      double& nu,
                                                                      double& nv) const {
  return m_base->CorrectForNurbsParameterization(u, v, nu, nv);
}

bool ZvGexaForwardingSurface::IsInfinite() const { return m_base->IsInfinite(); }

ZvResultCode ZvGexaForwardingSurface::BoundInfinite(double umin, double umax, double vmin,
                                                    double vmax) {
  return m_base->BoundInfinite(umin, umax, vmin, vmax);
}

ZvResultCode ZvGexaForwardingSurface::BoundInfinite(const minmaxbox* box,
                                                    const ZvStdVector<point>& points) {
  return m_base->BoundInfinite(box, points);
}

ZvResultCode ZvGexaForwardingSurface::BoundInfinite(const minmaxbox* box) {
  return m_base->BoundInfinite(box);
}

ZvResultCode ZvGexaForwardingSurface::MakeNurbs(stacks* stack, double tol, double umin,
                                                double umax, double vmin, double vmax,
                                                surface*& record) const {
  return m_base->MakeNurbs(stack, tol, umin, umax, vmin, vmax, record);
}

ZvResultCode ZvGexaForwardingSurface::MakeNurbs(stacks* stack, double tol,
                                                surface*& record) const {
  return m_base->MakeNurbs(stack, tol, record);
}

ZvResultCode ZvGexaForwardingSurface::MakeMeasuredNurbs(stacks* stack, double tol,
                                                        surface*& record,
                                                        double& deviation) const {
  double measured = 0;
  {
    // The base's measured form is built on a scratch stack that is released at the end of this
    // block; only its deviation is kept.
    ZvGexaStack scratch;
    surface* base = nullptr;
    ZV_CHECK(m_base->MakeMeasuredNurbs(scratch(), tol, base, measured));
  }
  // The record comes from this object's own MakeNurbs on the caller's stack, so a derived
  // wrapper's override decides the form handed out, while the deviation reported is that of the
  // base's form.
  ZV_CHECK(MakeNurbs(stack, tol, record));
  // deviation changes only when both the measurement and the form succeeded.
  deviation = measured;
  return ZV_OK;
}

ZvResultCode ZvGexaForwardingSurface::IsClosed(bool& inU, bool& inV) const {
  return m_base->IsClosed(inU, inV);
}

void ZvGexaForwardingSurface::CanOnlyEvaluateInParameterRange(bool& inU, bool& inV) const {
  m_base->CanOnlyEvaluateInParameterRange(inU, inV);
}

uint32_t ZvGexaForwardingSurface::CanFindDistanceToSurface() const {
  return m_base->CanFindDistanceToSurface();
}

ZvResultCode ZvGexaForwardingSurface::FindDistanceToSurface(point p, double& distance) const {
  return m_base->FindDistanceToSurface(p, distance);
}
