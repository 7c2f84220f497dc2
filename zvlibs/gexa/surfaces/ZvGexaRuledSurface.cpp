// The ruled surface.
#include "ZvGexaRuledSurface.h"

#include <cmath>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCircle.h"
#include "ZvGexaPlane.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"

namespace {

// Compared against gaps between parameter range ends and between axis vectors of two circles in
// IsAlmostSimpleCone, both as absolute values.
constexpr double kSameRange = 1e-10;
constexpr double kSameAxis = 1e-10;
// How far the second circle's centre, dropped onto the first circle's plane, may lie from the
// first centre.
constexpr double kOnAxis = 1e-9;
// Conversion tolerance used only when testing both curves' polynomial forms in
// NurbsParameterizationCorrect.
constexpr double kCheckTolerance = 0.001;
// IsPlane takes this many evenly spaced points per curve, ends included: t0 + i (t1 - t0) / 9 for
// i = 0..9, so samples 0..9 come from the first curve and 10..19 from the second.
constexpr int kSamplesPerCurve = 10;

// A copy of the curve (reversed when asked) into `slot`, replacing what it held.
ZvResultCode CopyInto(const ZvGexaCurve* curve, bool reversed, ZvGexaCurve*& slot) {
  // A null curve fails before `slot` is touched, so the slot keeps its old curve.
  if (!curve) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaCurve* copy = nullptr;
  const ZvResultCode rc = reversed ? curve->MakeReversedCopy(copy) : curve->MakeCopy(copy);
  // Whatever the failed copy call left in `copy` is deleted and the slot keeps its old curve.
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  // The old curve is deleted only once the new copy exists, so the slot never ends up empty after
  // a success.
  delete slot;
  slot = copy;
  return ZV_OK;
}

// The curve's point at the relative parameter u of its range.
ZvResultCode EvaluateRelative(const ZvGexaCurve* curve, double u, point& p) {
  // Maps the relative u linearly onto the curve's range without clamping: for a range [2, 6], u =
  // 0.25 gives t = 3 and u = 1.5 gives t = 8.
  double t0 = 0, t1 = 0;
  ZV_CHECK(curve->GetParameterRange(t0, t1));
  ZV_CHECK(curve->Evaluate(t0 + u * (t1 - t0), p));
  return ZV_OK;
}

}  // namespace

// Both curves are owned copies made by CopyInto or read by UnSerialize.
ZvGexaRuledSurface::~ZvGexaRuledSurface() {
  delete m_second;
  delete m_first;
}

ZvResultCode ZvGexaRuledSurface::Create(const ZvGexaCurve* first, const ZvGexaCurve* second,
                                        uint32_t form, uint32_t reverse) {
  ZV_CHECK(CopyInto(first, false, m_first));
  // Only a value of exactly 1 reverses; 2 or any other value copies the curve as it is.
  ZV_CHECK(CopyInto(second, reverse == 1, m_second));
  m_form = form;
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::MakeNurbsMode(stacks* stack, double tol,
                                               ZvGexaCurveNurbsMode mode,
                                               surface*& record) const {
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  ZvGexaStack local;
  curve *a = nullptr, *b = nullptr;
  // Both curve records go on the local stack; only the surface record is made on the caller's
  // `stack` and handed back.
  ZV_CHECK(m_first->MakeSingleNurbs(local(), mode, tol, a));
  ZV_CHECK(m_second->MakeSingleNurbs(local(), mode, tol, b));
  surface* made = nullptr;
  ZV_CHECK(MakeRawSurface(stack, made));
  ZV_CHECK(ZvNurbsResult(N_igs118(a, b, made, local(), stack)));
  const double unit[4] = {0, 1, 0, 1};
  // Rescales the knots to the unit square so the NURBS parameters match GetParameterRange.
  ZV_CHECK(ZvNurbsResult(U_surkts(made, unit, 3)));
  record = made;
  return ZV_OK;
}

// Both curves must be circles whose ranges agree within 1e-10 at each end and whose X and Y axes
// agree within 1e-10, so the circles lie in parallel planes facing the same way.
bool ZvGexaRuledSurface::IsAlmostSimpleCone() const {
  if (!m_first || !m_second) return false;
  if (m_first->GetMinorType() != kZvGexaCurveCircle ||
      m_second->GetMinorType() != kZvGexaCurveCircle)
    return false;
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  if (m_first->GetParameterRange(a0, a1) != ZV_OK || m_second->GetParameterRange(b0, b1) != ZV_OK)
    return false;
  // Written as negated comparisons so a range end that is not a number also fails.
  if (!(std::fabs(a0 - b0) <= kSameRange) || !(std::fabs(a1 - b1) <= kSameRange)) return false;
  // The casts are justified by the minor-type check above.
  const ZvCoordinateSystem& f = static_cast<const ZvGexaCircle*>(m_first)->GetSystem();
  const ZvCoordinateSystem& g = static_cast<const ZvGexaCircle*>(m_second)->GetSystem();
  return Distance(f.GetXAxis(), g.GetXAxis()) <= kSameAxis &&
         Distance(f.GetYAxis(), g.GetYAxis()) <= kSameAxis;
}

bool ZvGexaRuledSurface::IsSimpleCone() const {
  if (!IsAlmostSimpleCone()) return false;
  const ZvCoordinateSystem& f = static_cast<const ZvGexaCircle*>(m_first)->GetSystem();
  ZvGexaPlane plane;
  const ZvResultCode rc = plane.SetPlane(f.GetOrigin(), f.GetXAxis(), f.GetYAxis());
  if (rc != ZV_OK) {
    ZV_REPORT(rc);
    return false;
  }
  point centre, foot;
  static_cast<const ZvGexaCircle*>(m_second)->GetCenter(centre);
  // A failed projection counts as not a cone rather than as an error.
  if (plane.ProjectToPlane(centre, foot) != ZV_OK) return false;
  return Distance(foot, f.GetOrigin()) <= kOnAxis;
}

ZvResultCode ZvGexaRuledSurface::IsPlane(double tol, ZvStdAutoPtr<ZvGexaSurface>& out) const {
  // Cleared first, so every early return, whether for a failed check or a non-planar sample,
  // leaves an empty holder.
  out.reset(nullptr);
  if (!m_first || !m_second || !m_first->CanEvaluate() || !m_second->CanEvaluate()) return ZV_OK;
  ZvStdVector<point> samples;
  for (const ZvGexaCurve* c : {m_first, m_second}) {
    double t0 = 0, t1 = 0;
    ZV_CHECK(c->GetParameterRange(t0, t1));
    for (int i = 0; i < kSamplesPerCurve; ++i) {
      point p;
      ZV_CHECK(c->Evaluate(t0 + i * (t1 - t0) / (kSamplesPerCurve - 1), p));
      samples.push_back(p);
      if (samples.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    }
  }
  ZvStdAutoPtr<ZvGexaPlane> plane(new ZvGexaPlane);
  if (!plane.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The plane is spanned by the first curve's start, its point at 5/9 of its range and the second
  // curve's point at 5/9 of its range.
  ZV_CHECK(plane->SetPlaneFromPoints(samples[0], samples[5], samples[15]));
  for (uint32_t i = 0; i < samples.size(); ++i) {
    point foot;
    ZV_CHECK(plane->ProjectToPlane(samples[i], foot));
    // One sample farther than tol from its foot means the curves are not coplanar; this is an
    // ordinary outcome, answered ZV_OK with the holder empty.
    if (Distance(foot, samples[i]) > tol) return ZV_OK;
  }
  minmaxbox box, second;
  ZV_CHECK(m_first->GetMinMaxBox(box));
  ZV_CHECK(m_second->GetMinMaxBox(second));
  // The joint box of both curves bounds the otherwise infinite plane.
  AccumlateBoxes(box, second);
  ZV_CHECK(plane->BoundInfinite(&box));
  // Ownership passes to `out` only after every check succeeded.
  out.reset(plane.release());
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::Transform(const rmatrix* matrix) {
  // If transforming the second curve fails, the first stays transformed.
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_first->Transform(matrix));
  ZV_CHECK(m_second->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag("ZvGexaRuledSurface"));
  // The order here, first curve, second curve, form, is the order UnSerialize reads.
  ZV_CHECK(::Serialize(m_first, output));
  ZV_CHECK(::Serialize(m_second, output));
  ZV_CHECK(writer.Int(static_cast<int32_t>(m_form)));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  for (ZvGexaCurve** slot : {&m_first, &m_second}) {
    ZvStdAutoPtr<ZvGexaCurve> curve;
    // Each slot is replaced only after its curve was read successfully.
    ZV_CHECK(::UnSerialize(reader, stack, curve));
    // Every ruled surface needs both curves.
    if (!curve.get()) ZV_FAIL_WITH(ZV_FAIL);
    delete *slot;
    *slot = curve.release();
  }
  ZvGexaRecordReader fields(reader);
  int32_t form = 0;
  ZV_CHECK(fields.Int(form));
  // A negative stored value turns into a large unsigned one, e.g. -1 into 4294967295, which like
  // any nonzero value acts as form 1.
  m_form = static_cast<uint32_t>(form);
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "ruled surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaRuledSurface* made = new ZvGexaRuledSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Reverse is 0 because m_second is already stored reversed; passing 1 would flip it a second
  // time.
  const ZvResultCode rc = made->Create(m_first, m_second, m_form, 0);
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made, *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::GetParameterRange(double& umin, double& umax, double& vmin,
                                                   double& vmax) const {
  umin = 0;
  umax = 1;
  vmin = 0;
  vmax = 1;
  return ZV_OK;
}

bool ZvGexaRuledSurface::CanEvaluate() const {
  // Form 0 is never evaluable; both curves must exist and be evaluable.
  return m_form != 0 && m_first && m_second && m_first->CanEvaluate() && m_second->CanEvaluate();
}

ZvResultCode ZvGexaRuledSurface::Evaluate(double u, double v, point& p) const {
  ZV_CHECK(zv_assert2(m_form != 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  point a, b;
  ZV_CHECK(EvaluateRelative(m_first, u, a));
  ZV_CHECK(EvaluateRelative(m_second, u, b));
  // Linear interpolation along the ruling: a = (0, 0, 0), b = (4, 0, 8), v = 0.25 gives (1, 0, 2).
  p = ZvMakePoint((1 - v) * a.x + v * b.x, (1 - v) * a.y + v * b.y, (1 - v) * a.z + v * b.z);
  return ZV_OK;
}

bool ZvGexaRuledSurface::NurbsParameterizationCorrect() const {
  if (!m_first || !m_second) return false;
  ZvGexaStack local;
  curve *a = nullptr, *b = nullptr;
  // Uses the same conversion mode as MakeNurbs; any conversion failure answers false.
  if (m_first->MakeSingleNurbs(local(), ConversionMode(), kCheckTolerance, a) != ZV_OK ||
      m_second->MakeSingleNurbs(local(), ConversionMode(), kCheckTolerance, b) != ZV_OK)
    return false;
  return U_iscurr(a) == 0 && U_iscurr(b) == 0;
}

ZvResultCode ZvGexaRuledSurface::CorrectForNurbsParameterization(double u, double v, double& nu,
                                                                 double& nv) const {
  // When the polynomial forms already match, the parameters pass through unchanged.
  if (NurbsParameterizationCorrect()) {
    nu = u;
    nv = v;
    return ZV_OK;
  }
  if (!m_first || !m_second) ZV_FAIL_WITH(ZV_FAIL);
  double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
  ZV_CHECK(m_first->GetParameterRange(a0, a1));
  ZV_CHECK(m_second->GetParameterRange(b0, b1));
  // Only simple cones are corrected; every other case fails.
  if (!IsSimpleCone()) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(zv_assert2(m_first->CanCorrectForNurbsParameterization(), __FILE__, __LINE__,
                      ZV_ASSERT_FAILURE));
  double t = 0;
  // u is mapped into the first circle's range, corrected there and mapped back: for a range [0,
  // pi] and u = 0.5 the circle gets pi/2 and nu = t / pi. v stays because the rulings are
  // straight.
  ZV_CHECK(m_first->CorrectForNurbsParameterization(a0 + u * (a1 - a0), t));
  nu = (t - a0) / (a1 - a0);
  nv = v;
  return ZV_OK;
}

ZvResultCode ZvGexaRuledSurface::MakeNurbs(stacks* stack, double tol, surface*& record) const {
  // ConversionMode picks arc length for form 0 and the polynomial mode otherwise.
  ZV_CHECK(MakeNurbsMode(stack, tol, ConversionMode(), record));
  return ZV_OK;
}
