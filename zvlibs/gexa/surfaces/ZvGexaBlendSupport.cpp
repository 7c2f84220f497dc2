// The surface and curve supports of blend surfaces, and the clipping of a line to a box.
#include "ZvGexaBlendSupport.h"

#include <cmath>

#include "ZvGexaBlendPartRecord.h"
#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStraight.h"

namespace {

// The smallest distance between a line's end points, and the smallest movement along an axis, that
// ZvClipLineToBox accepts.
constexpr double kTinyLine = 1e-10;
// Stands for an unbounded line parameter in either direction.
constexpr double kNoLimit = 1e50;

// Wraps the geometry in a new support of the class, which replaces the content of `out`
// (1002, the geometry deleted, without memory).
template <class Support, class Object>
ZvResultCode MakeSupport(ZvStdAutoPtr<Object>& geometry,
                         ZvStdAutoPtr<ZvGexaBlendSupportBase>& out) {
  // The support's constructor takes the geometry out of `geometry`.
  Support* made = new Support(geometry);
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  out.reset(made);
  return ZV_OK;
}

// The empty support the reader makes for this tag; UnSerialize gives it its surface.
ZvGexaBlendSupportBase* MakeEmptySurfaceSupport() {
  ZvStdAutoPtr<ZvGexaSurface> none;
  return new ZvGexaBlendSupportSurface(none);
}

// Starts with no curve and so is not infinite, until UnSerialize sets a curve.
ZvGexaBlendSupportBase* MakeEmptyCurveSupport() {
  ZvStdAutoPtr<ZvGexaCurve> none;
  return new ZvGexaBlendSupportCurve(none);
}

const ZvBlendPartRow<ZvGexaBlendSupportBase> kSupportRows[] = {
    {"ZvGexaBlendSupportSurface", MakeEmptySurfaceSupport},
    {"ZvGexaBlendSupportCurve", MakeEmptyCurveSupport},
};

// The two-line record of a support: its tag, then its object's record.
ZvResultCode WriteSupportRecord(const char* tag, const ZvGexaObject* object,
                                ZvLowLevelAsciiOutput& output) {
  // A null object is written as the null record, so a support without geometry still gives its
  // two-line record.
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  ZV_CHECK(Serialize(object, output));
  return ZV_OK;
}

// Any axis other than 0 or 1 gives z.
double Coordinate(const point& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

}  // namespace

ZvGexaBlendSupportBase::~ZvGexaBlendSupportBase() {}

// ---- Surface support -------------------------------------------------------------------------

ZvGexaBlendSupportSurface::ZvGexaBlendSupportSurface(ZvStdAutoPtr<ZvGexaSurface>& surface)
    : m_surface(surface.release()) {}

ZvGexaBlendSupportSurface::~ZvGexaBlendSupportSurface() { delete m_surface; }

ZvResultCode ZvGexaBlendSupportSurface::GetTypeString(ZvStdString& text) const {
  if (!m_surface) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_surface->GetTypeString(text));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportSurface::MakeCopy(
    ZvStdAutoPtr<ZvGexaBlendSupportBase>& copy) const {
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(ZvGexaCopyInto<ZvGexaSurface>(m_surface, surface));
  ZV_CHECK((MakeSupport<ZvGexaBlendSupportSurface>(surface, copy)));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportSurface::Transform(const rmatrix* matrix) {
  if (m_surface) ZV_CHECK(m_surface->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteSupportRecord("ZvGexaBlendSupportSurface", m_surface, output));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportSurface::UnSerialize(ZvLowLevelAsciiReader& reader,
                                                    stacks* stack) {
  // Reads into a local holder, so the old surface stays if the read fails.
  ZvStdAutoPtr<ZvGexaSurface> surface;
  ZV_CHECK(::UnSerialize(reader, stack, surface));
  delete m_surface;
  m_surface = surface.release();
  return ZV_OK;
}

// False when there is no surface.
bool ZvGexaBlendSupportSurface::IsInfinite() const {
  return m_surface && m_surface->IsInfinite();
}

ZvResultCode ZvGexaBlendSupportSurface::BoundInfinite(const minmaxbox* box) {
  if (!m_surface) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_surface->BoundInfinite(box));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportSurface::GetMinMaxBox(minmaxbox& box) const {
  if (!m_surface) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_surface->GetMinMaxBox(box));
  return ZV_OK;
}

// ---- Curve support ---------------------------------------------------------------------------

ZvGexaBlendSupportCurve::ZvGexaBlendSupportCurve(ZvStdAutoPtr<ZvGexaCurve>& curve)
    : m_curve(nullptr), m_infinite(false) {
  // SetCurve sets m_infinite from the kind of curve taken.
  SetCurve(curve.release());
}

ZvGexaBlendSupportCurve::~ZvGexaBlendSupportCurve() { delete m_curve; }

void ZvGexaBlendSupportCurve::SetCurve(ZvGexaCurve* curve) {
  delete m_curve;
  m_curve = curve;
  // A null curve is never infinite, so BoundInfinite may dereference m_curve whenever m_infinite
  // is set.
  m_infinite = curve && curve->GetMinorType() == kZvGexaCurveStraight;
}

ZvResultCode ZvGexaBlendSupportCurve::GetTypeString(ZvStdString& text) const {
  if (!m_curve) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_curve->GetTypeString(text));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::MakeCopy(ZvStdAutoPtr<ZvGexaBlendSupportBase>& copy) const {
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(ZvGexaCopyInto<ZvGexaCurve>(m_curve, curve));
  ZV_CHECK((MakeSupport<ZvGexaBlendSupportCurve>(curve, copy)));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::Transform(const rmatrix* matrix) {
  // The infinite flag is not changed by a transform.
  if (m_curve) ZV_CHECK(m_curve->Transform(matrix));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteSupportRecord("ZvGexaBlendSupportCurve", m_curve, output));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaCurve> curve;
  ZV_CHECK(::UnSerialize(reader, stack, curve));
  // SetCurve recomputes m_infinite, so a straight read back from a record is unbounded again even
  // if it was clipped before it was written.
  SetCurve(curve.release());
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::BoundInfinite(const minmaxbox* box) {
  // A finite curve, including a line already clipped, is left as it is.
  if (!m_infinite) return ZV_OK;
  ZvStdAutoPtr<ZvGexaCurve> clipped;
  ZV_CHECK(ZvClipLineToBox(*m_curve, box, clipped));
  // The line is replaced only after the clip has succeeded.
  delete m_curve;
  m_curve = clipped.release();
  m_infinite = false;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSupportCurve::GetMinMaxBox(minmaxbox& box) const {
  if (!m_curve) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_curve->GetMinMaxBox(box));
  return ZV_OK;
}

// ---- Clipping --------------------------------------------------------------------------------

ZvResultCode ZvClipLineToBox(const ZvGexaCurve& line, const minmaxbox* box,
                             ZvStdAutoPtr<ZvGexaCurve>& clipped) {
  point p0, p1;
  ZV_CHECK(line.GetEndPoints(p0, p1));
  // End points this close give no usable direction.
  if (Distance(p0, p1) < kTinyLine) ZV_FAIL_WITH(ZV_FAIL);
  // With d = p1 - p0 the line is p0 + s*d: s = 0 at p0 and s = 1 at p1.
  const point d = ZvMakeVector(p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  double bounds[3][2];
  G_boxbre(box, &bounds[0][0], &bounds[0][1], &bounds[1][0], &bounds[1][1], &bounds[2][0],
           &bounds[2][1]);
  // [s0, s1] is narrowed axis by axis to the parameters at which the line is within the box's
  // bounds on every moving axis.
  double s0 = -kNoLimit, s1 = kNoLimit;
  for (int axis = 0; axis < 3; ++axis) {
    const double da = Coordinate(d, axis);
    const double pa = Coordinate(p0, axis);
    double lower = -kNoLimit, upper = kNoLimit;
    // Dividing by a negative da turns the box's max into the lower parameter, so the other branch
    // swaps the bounds. Example: p0 = (0,0,0), p1 = (1,0,0) and x bounds [-2, 3] give lower -2 and
    // upper 3. y and z do not move and set no limit, so the segment runs from (-2,0,0) to (3,0,0).
    if (da > kTinyLine) {
      lower = (bounds[axis][0] - pa) / da;
      upper = (bounds[axis][1] - pa) / da;
    } else if (da < -kTinyLine) {
      lower = (bounds[axis][1] - pa) / da;
      upper = (bounds[axis][0] - pa) / da;
    }
    s0 = std::fmax(s0, lower);
    s1 = std::fmin(s1, upper);
  }
  // A line that misses the box would give a segment running backwards.
  if (s0 > s1) ZV_FAIL_WITH(ZV_FAIL);
  // The new straight runs from entry to exit, in the same direction as p0 to p1.
  ZvGexaStraight* made = new ZvGexaStraight(
      ZvMakePoint(p0.x + s0 * d.x, p0.y + s0 * d.y, p0.z + s0 * d.z),
      ZvMakePoint(p0.x + s1 * d.x, p0.y + s1 * d.y, p0.z + s1 * d.z));
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  clipped.reset(made);
  return ZV_OK;
}

// ---- Free writer and reader ------------------------------------------------------------------

ZvResultCode Serialize(const ZvGexaBlendSupportBase* support, ZvLowLevelAsciiOutput& output) {
  ZV_CHECK(ZvWriteBlendPart(support, output));
  return ZV_OK;
}

ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack,
                         ZvStdAutoPtr<ZvGexaBlendSupportBase>& holder) {
  // kSupportRows decides which tags are accepted.
  ZV_CHECK(ZvReadBlendPart(reader, stack, kSupportRows, holder));
  return ZV_OK;
}
