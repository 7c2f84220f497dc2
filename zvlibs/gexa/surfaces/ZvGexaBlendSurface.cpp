// The blend surface, its classification and the supports of its oldest record.
#include "ZvGexaBlendSurface.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaNurbsSurface.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaTabulatedCylinder.h"

namespace {

// The only tag Serialize writes: records are always written in the version-4 layout.
const char kTag[] = "ZvGexaBlendSurface_v4";
// The spine flag words of the record line.
const char kInfinite[] = "inf";
const char kFinite[] = "fin";
// A direction whose part along the plane's normal is below this counts as parallel to the plane.
constexpr double kParallel = 1e-12;

// Deletes what `member` held and takes the holder's content.
template <class Part>
void Take(Part*& member, ZvStdAutoPtr<Part>& holder) {
  // Deleting first and releasing after leaves the member owning exactly the holder's old content
  // and the holder empty.
  delete member;
  member = holder.release();
}

// The flag word and the integer after it: "inf" or "fin" and an integer, or a word that is
// itself the integer (its leading number, else 0) with a finite spine.
ZvResultCode ReadSpineFlags(ZvGexaRecordReader& fields, bool& infinite, bool& reversed) {
  ZvStdString word;
  ZV_CHECK(fields.Word(word));
  long long value = 0;
  // A record has "inf" or "fin" and then an integer; otherwise the word is the integer itself and
  // the spine is finite.
  if (word == kInfinite || word == kFinite) {
    int32_t number = 0;
    ZV_CHECK(fields.Int(number));
    value = number;
    infinite = word == kInfinite;
  } else {
    // strtoll takes the leading digits: "1" gives 1, "0" gives 0, and a word without a leading
    // number gives 0.
    value = std::strtoll(word.c_str(), nullptr, 10);
    infinite = false;
  }
  // Only exactly 1 counts as reversed; 0, 2 or -1 do not.
  reversed = value == 1;
  return ZV_OK;
}

bool IsAnalytic(ZvGexaSurfaceMinorType type) {
  // Counts every minor type from plane to torus in the enum's order as analytic.
  return type >= kZvGexaSurfacePlane && type <= kZvGexaSurfaceTorus;
}

// Whether one support is analytic or a blend; 1001 for a support of an unknown kind or a
// surface support without its surface.
ZvResultCode ClassifySupport(const ZvGexaBlendSupportBase* support, bool& analytic,
                             bool& blend) {
  // Both flags start false, so the curve and other cases report neither.
  analytic = false;
  blend = false;
  if (!support) ZV_FAIL_WITH(ZV_FAIL);
  switch (support->GetType()) {
    case kZvGexaBlendSupportSurface: {
      const ZvGexaSurface* surface =
          static_cast<const ZvGexaBlendSupportSurface*>(support)->GetSurface();
      if (!surface) ZV_FAIL_WITH(ZV_FAIL);
      // The kind comes from GetBaseType, not from the surface's own minor type.
      const ZvGexaSurfaceMinorType type = GetBaseType(surface);
      analytic = IsAnalytic(type);
      blend = type == kZvGexaSurfaceBlend;
      return ZV_OK;
    }
    case kZvGexaBlendSupportCurve:
    case kZvGexaBlendSupportOther:
      return ZV_OK;
  }
  // Reached by a GetType value outside the enum.
  ZV_FAIL_WITH(ZV_FAIL);
}

// The surface of a surface support, else null.
const ZvGexaSurface* SupportSurface(const ZvGexaBlendSupportBase* support) {
  // The support must not be null.
  return support->GetType() == kZvGexaBlendSupportSurface
             ? static_cast<const ZvGexaBlendSupportSurface*>(support)->GetSurface()
             : nullptr;
}

// A support must exist and hold its surface or curve.
bool Usable(const ZvStdAutoPtr<ZvGexaBlendSupportBase>& support) {
  return support.get() && support->HasGeometry();
}

}  // namespace

// All parts start absent; GetTypeString, MakeCopy and BoundInfinite give 1001 until Create has set
// both supports.
ZvGexaBlendSurface::ZvGexaBlendSurface()
    : m_left(nullptr),
      m_right(nullptr),
      m_spine(nullptr),
      m_infiniteSpine(false),
      m_spineReversed(false),
      m_leftOffset(0),
      m_rightOffset(0),
      m_leftRadius(nullptr),
      m_rightRadius(nullptr),
      m_crossSection(nullptr),
      m_fitTolerance(0),
      m_origSurface(nullptr) {}

ZvGexaBlendSurface::~ZvGexaBlendSurface() {
  delete m_crossSection;
  delete m_rightRadius;
  delete m_leftRadius;
  delete m_spine;
  delete m_right;
  delete m_left;
}

// ---- Creation and bounding -------------------------------------------------------------------

ZvResultCode ZvGexaBlendSurface::Create(ZvStdAutoPtr<ZvGexaBlendSupportBase>& left,
                                        ZvStdAutoPtr<ZvGexaBlendSupportBase>& right,
                                        const ZvGexaCurve* spine, bool infiniteSpine,
                                        bool spineReversed, double leftOffset,
                                        double rightOffset,
                                        ZvStdAutoPtr<ZvGexaBlendRadiusBase>& leftRadius,
                                        ZvStdAutoPtr<ZvGexaBlendRadiusBase>& rightRadius,
                                        ZvStdAutoPtr<ZvGexaBlendCrossSection>& crossSection,
                                        double fitTolerance) {
  // A blend is defined by both of its supports.
  if (!Usable(left) || !Usable(right)) ZV_FAIL_WITH(ZV_FAIL);
  // Create clears the original-surface link; MakeCopy sets it again afterwards.
  m_origSurface = nullptr;
  // The usability check comes before anything is taken, so a failed check leaves the holders and
  // this surface as they were. From here the members take over the holders' contents and delete
  // what they held, and an empty radius or cross section holder leaves that member null.
  Take(m_left, left);
  Take(m_right, right);
  Take(m_leftRadius, leftRadius);
  Take(m_rightRadius, rightRadius);
  Take(m_crossSection, crossSection);
  // The spine is copied, not taken, so the caller keeps its curve.
  if (spine) {
    ZvStdAutoPtr<ZvGexaCurve> copy;
    ZV_CHECK(ZvGexaCopyInto(spine, copy));
    Take(m_spine, copy);
  }
  m_infiniteSpine = infiniteSpine;
  m_spineReversed = spineReversed;
  m_leftOffset = leftOffset;
  m_rightOffset = rightOffset;
  m_fitTolerance = fitTolerance;
  // Bounding is needed only when a support is unbounded.
  if (!m_left->IsInfinite() && !m_right->IsInfinite()) return ZV_OK;
  minmaxbox box;
  if (m_spine) {
    ZV_CHECK(m_spine->GetMinMaxBox(box));
    // The spine box grows by |leftOffset| here, and BoundInfinite grows it by both offsets for the
    // supports.
    ExpandBoxAbsolute(box, std::fabs(m_leftOffset));
  } else {
    bool found = false;
    ZV_CHECK(SupportPairBox(box, found));
    // With no box both supports stay unbounded, and Create still succeeds.
    if (!found) return ZV_OK;
  }
  ZV_CHECK(BoundInfinite(&box));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::SupportPairBox(minmaxbox& box, bool& found) const {
  // found tells the caller whether box was set; box stays untouched while found is false.
  found = false;
  // The first finite support's box is enough, and left is tried before right.
  for (const ZvGexaBlendSupportBase* support : {m_left, m_right})
    if (!support->IsInfinite()) {
      ZV_CHECK(support->GetMinMaxBox(box));
      found = true;
      return ZV_OK;
    }
  const ZvGexaSurface* leftSurface = SupportSurface(m_left);
  const ZvGexaSurface* rightSurface = SupportSurface(m_right);
  if (!leftSurface || !rightSurface) return ZV_OK;
  const ZvGexaSurface* plane = leftSurface;
  const ZvGexaSurface* other = rightSurface;
  // Either order is accepted: after the swap, `plane` is whichever of the two surfaces is a plane.
  if (plane->GetMinorType() != kZvGexaSurfacePlane) std::swap(plane, other);
  if (plane->GetMinorType() != kZvGexaSurfacePlane ||
      other->GetMinorType() != kZvGexaSurfaceTabulatedCylinder)
    return ZV_OK;
  // The box of a plane and a tabulated cylinder is that cylinder's directrix box moved along
  // its direction onto the plane; a direction parallel to the plane gives none.
  const auto* extrusion = static_cast<const ZvGexaTabulatedCylinder*>(other);
  if (!extrusion->GetDirectrix()) return ZV_OK;
  minmaxbox directrixBox;
  ZV_CHECK(extrusion->GetDirectrix()->GetMinMaxBox(directrixBox));
  ZV_CHECK(ZvBoxAlongDirectionOntoPlane(static_cast<const ZvGexaPlane&>(*plane), directrixBox,
                                        extrusion->GetDirection(), box, found));
  return ZV_OK;
}

ZvResultCode ZvBoxAlongDirectionOntoPlane(const ZvGexaPlane& plane, const minmaxbox& directrixBox,
                                          const point& direction, minmaxbox& box, bool& found) {
  found = false;
  const ZvCoordinateSystem& frame = plane.GetSystem();
  double dx = 0, dy = 0, dz = 0;
  ZV_CHECK(frame.GlobalVectorToLocal(direction, dx, dy, dz));
  // dz is the direction's part along the plane's local z; the corners are moved onto local z = 0,
  // which a direction this flat would not reach.
  if (std::fabs(dz) < kParallel) return ZV_OK;
  double x[2], y[2], z[2];
  G_boxbre(&directrixBox, &x[0], &x[1], &y[0], &y[1], &z[0], &z[1]);
  minmaxbox made;
  // The bits of `corner` pick the eight corners: bit 0 picks min or max x, bit 1 y and bit 2 z.
  for (int corner = 0; corner < 8; ++corner) {
    double a = 0, b = 0, c = 0;
    ZV_CHECK(frame.GlobalToLocal(
        ZvMakePoint(x[corner & 1], y[(corner >> 1) & 1], z[(corner >> 2) & 1]), a, b, c));
    // t moves the corner along the direction until its local z is 0. Example: corner (1, 2, 4) and
    // direction (0, 1, 2) in local coordinates give t = -2 and the point (1, 0, 0).
    const double t = -c / dz;
    point onPlane;
    frame.LocalToGlobal(a + t * dx, b + t * dy, c + t * dz, onPlane);
    // The first corner starts the box, so `made`'s earlier content never counts.
    if (corner == 0)
      SetBoxToPoint(onPlane, made);
    else
      AddPointToBox(onPlane, made);
  }
  // box is written only after all eight corners succeeded.
  box = made;
  found = true;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::BoundInfinite(const minmaxbox* box) {
  // A surface that Create has not set up has no supports to bound.
  if (!m_left || !m_right) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox wide = *box;
  // Supports are clipped to the box grown by both offsets, so they reach past it; the spine is
  // clipped to the box as given.
  ExpandBoxAbsolute(wide, std::fabs(m_leftOffset) + std::fabs(m_rightOffset));
  for (ZvGexaBlendSupportBase* support : {m_left, m_right})
    if (support->IsInfinite()) ZV_CHECK(support->BoundInfinite(&wide));
  if (m_infiniteSpine) {
    if (!m_spine) ZV_FAIL_WITH(ZV_FAIL);
    ZvStdAutoPtr<ZvGexaCurve> clipped;
    ZV_CHECK(ZvClipLineToBox(*m_spine, box, clipped));
    Take(m_spine, clipped);
    // Cleared only after the clipped segment has replaced the line.
    m_infiniteSpine = false;
  }
  return ZV_OK;
}

bool ZvGexaBlendSurface::IsInfinite() const {
  // True while any of the three parts is unbounded.
  return (m_left && m_left->IsInfinite()) || (m_right && m_right->IsInfinite()) ||
         m_infiniteSpine;
}

ZvResultCode ZvGexaBlendSurface::GetMinMaxBox(minmaxbox& box) const {
  // A single finite support gives the box, the left one when both are finite.
  const ZvGexaBlendSupportBase* finite = nullptr;
  if (m_left && !m_left->IsInfinite())
    finite = m_left;
  else if (m_right && !m_right->IsInfinite())
    finite = m_right;
  if (!finite) ZV_FAIL_WITH(ZV_FAIL);
  minmaxbox made;
  ZV_CHECK(finite->GetMinMaxBox(made));
  // Grown by both offsets: offsets 2 and -3 grow the box by 5.
  ExpandBoxAbsolute(made, std::fabs(m_leftOffset) + std::fabs(m_rightOffset));
  box = made;
  return ZV_OK;
}

// ---- Object operations -----------------------------------------------------------------------

ZvResultCode ZvGexaBlendSurface::Transform(const rmatrix* matrix) {
  // Absent parts are skipped.
  if (m_left) ZV_CHECK(m_left->Transform(matrix));
  if (m_right) ZV_CHECK(m_right->Transform(matrix));
  if (m_spine) ZV_CHECK(m_spine->Transform(matrix));
  point unit = ZvMakeVector(1, 0, 0);
  double s = 0;
  // s is what TransformVector gives for the x unit vector; it scales the tolerance and both
  // offsets.
  TransformVector(matrix, unit, s);
  m_fitTolerance *= s;
  m_leftOffset *= s;
  m_rightOffset *= s;
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::GetTypeString(ZvStdString& text) const {
  // Both supports' type strings are needed, giving "blend surface supported by A and B".
  if (!m_left || !m_right) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString leftText, rightText;
  ZV_CHECK(m_left->GetTypeString(leftText));
  ZV_CHECK(m_right->GetTypeString(rightText));
  text = "blend surface supported by ";
  text += leftText;
  text += " and ";
  text += rightText;
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::MakeCopy(ZvGexaSurface*& copy) const {
  // Each part is copied into a local holder first, and any copy already made is deleted if a later
  // step fails.
  if (!m_left || !m_right) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdAutoPtr<ZvGexaBlendSupportBase> left, right;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> leftRadius, rightRadius;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> crossSection;
  ZV_CHECK(m_left->MakeCopy(left));
  ZV_CHECK(m_right->MakeCopy(right));
  if (m_leftRadius) ZV_CHECK(m_leftRadius->MakeCopy(leftRadius));
  if (m_rightRadius) ZV_CHECK(m_rightRadius->MakeCopy(rightRadius));
  if (m_crossSection) ZV_CHECK(m_crossSection->MakeCopy(crossSection));
  ZvStdAutoPtr<ZvGexaBlendSurface> made(new ZvGexaBlendSurface);
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Create copies the spine again and takes the other copies. A clipped line support counts as
  // infinite again once copied, so Create bounds the copy again.
  ZV_CHECK(made->Create(left, right, m_spine, m_infiniteSpine, m_spineReversed, m_leftOffset,
                        m_rightOffset, leftRadius, rightRadius, crossSection, m_fitTolerance));
  // Set after Create, which clears it.
  made->m_origSurface = m_origSurface;
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::GetParameterRange(double&, double&, double&, double&) const {
  // No parameter range is given for a blend surface; every call gives 1001.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                           surface*&) const {
  // No NURBS form is made; every call gives 1001.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendSurface::MakeNurbs(stacks*, double, surface*&) const {
  // Every call gives 1001, as for the other MakeNurbs.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaBlendSurface::IsClosed(bool& inU, bool& inV) const {
  // Never reported as closed in either direction.
  inU = false;
  inV = false;
  return ZV_OK;
}

// ---- Records ---------------------------------------------------------------------------------

ZvResultCode ZvGexaBlendSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  // The layout is the one ReadVersion reads for version 4: the six part records, then one line
  // with the flag word, the reversed integer, both offsets and the tolerance.
  ZV_CHECK(writer.Tag(kTag));
  ZV_CHECK(::Serialize(m_left, output));
  ZV_CHECK(::Serialize(m_right, output));
  // The cast sends the spine through the general object writer, which writes the null record when
  // there is no spine.
  ZV_CHECK(::Serialize(static_cast<const ZvGexaObject*>(m_spine), output));
  ZV_CHECK(::Serialize(m_leftRadius, output));
  ZV_CHECK(::Serialize(m_rightRadius, output));
  ZV_CHECK(::Serialize(m_crossSection, output));
  ZV_CHECK(writer.Word(m_infiniteSpine ? kInfinite : kFinite));
  // Written as 1 or 0, which ReadSpineFlags maps back.
  ZV_CHECK(writer.Int(m_spineReversed ? 1 : 0));
  ZV_CHECK(writer.Real(m_leftOffset));
  ZV_CHECK(writer.Real(m_rightOffset));
  ZV_CHECK(writer.Real(m_fitTolerance));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::ReadVersion(ZvLowLevelAsciiReader& reader, stacks* stack,
                                             int version) {
  // Everything is read into local holders and the surface changes only in the final Create, so a
  // failed read leaves it as it was.
  ZvStdAutoPtr<ZvGexaBlendSupportBase> left, right;
  ZvStdAutoPtr<ZvGexaSurface> leftSurface, rightSurface;
  ZvStdAutoPtr<ZvGexaCurve> spine, dropped;
  ZvStdAutoPtr<ZvGexaBlendRadiusBase> leftRadius, rightRadius;
  ZvStdAutoPtr<ZvGexaBlendCrossSection> crossSection;
  if (version == 1) {
    // Two surfaces, each followed by a curve that is not used.
    ZV_CHECK(::UnSerialize(reader, stack, leftSurface));
    // The same holder is reused, so the first unused curve is deleted when the second is read.
    ZV_CHECK(::UnSerialize(reader, stack, dropped));
    ZV_CHECK(::UnSerialize(reader, stack, rightSurface));
    ZV_CHECK(::UnSerialize(reader, stack, dropped));
  } else {
    ZV_CHECK(::UnSerialize(reader, stack, left));
    ZV_CHECK(::UnSerialize(reader, stack, right));
  }
  // Versions 1 to 3 have no radius laws or cross section, and those stay empty.
  ZV_CHECK(::UnSerialize(reader, stack, spine));
  if (version == 4) {
    ZV_CHECK(::UnSerialize(reader, stack, leftRadius));
    ZV_CHECK(::UnSerialize(reader, stack, rightRadius));
    ZV_CHECK(::UnSerialize(reader, stack, crossSection));
  }
  ZvGexaRecordReader fields(reader);
  bool infinite = false, reversed = false;
  double leftOffset = 0, rightOffset = 0, fitTolerance = 0;
  ZV_CHECK(ReadSpineFlags(fields, infinite, reversed));
  ZV_CHECK(fields.Real(leftOffset));
  ZV_CHECK(fields.Real(rightOffset));
  // Before version 3 the fit tolerance stays 0.
  if (version >= 3) ZV_CHECK(fields.Real(fitTolerance));
  if (version == 1) {
    // Only version 1 has this integer; 1 turns a blend surface support into a curve support over
    // its spine.
    int32_t parasolid = 0;
    ZV_CHECK(fields.Int(parasolid));
    ZV_CHECK(MakeParasolidSupport(leftSurface, parasolid == 1, left));
    ZV_CHECK(MakeParasolidSupport(rightSurface, parasolid == 1, right));
  }
  // Create gives 1001 when a support is missing or lacks its geometry, for example when a null
  // record stands in a support's place.
  ZV_CHECK(Create(left, right, spine.get(), infinite, reversed, leftOffset, rightOffset,
                  leftRadius, rightRadius, crossSection, fitTolerance));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  // Current records; the _v1 to _v3 readers below go through the same ReadVersion for the older
  // layouts.
  ZV_CHECK(ReadVersion(reader, stack, 4));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::UnSerialize_v1(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZV_CHECK(ReadVersion(reader, stack, 1));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::UnSerialize_v2(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZV_CHECK(ReadVersion(reader, stack, 2));
  return ZV_OK;
}

ZvResultCode ZvGexaBlendSurface::UnSerialize_v3(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZV_CHECK(ReadVersion(reader, stack, 3));
  return ZV_OK;
}

// ---- Free functions --------------------------------------------------------------------------

ZvResultCode GetBlendClass(const ZvGexaBlendSurface* blend, ZvGexaBlendClass& blendClass) {
  if (!blend) ZV_FAIL_WITH(ZV_FAIL);
  bool leftAnalytic = false, leftBlend = false, rightAnalytic = false, rightBlend = false;
  ZV_CHECK(ClassifySupport(blend->GetLeftSupport(), leftAnalytic, leftBlend));
  ZV_CHECK(ClassifySupport(blend->GetRightSupport(), rightAnalytic, rightBlend));
  // Blend beats analytic. A plane and a blend surface give kZvGexaBlendOnBlend, and two analytic
  // supports give kZvGexaBlendAnalytic. A curve support gives kZvGexaBlendOther unless the other
  // side is a blend.
  ZvGexaBlendClass made = kZvGexaBlendOther;
  if (leftAnalytic && rightAnalytic) made = kZvGexaBlendAnalytic;
  if (leftBlend || rightBlend) made = kZvGexaBlendOnBlend;
  blendClass = made;
  return ZV_OK;
}

ZvResultCode MakeParasolidSupport(ZvStdAutoPtr<ZvGexaSurface>& surface, bool parasolidMode,
                                  ZvStdAutoPtr<ZvGexaBlendSupportBase>& support) {
  ZvGexaBlendSupportBase* made = nullptr;
  // When parasolidMode is set, a blend surface becomes a curve support over a copy of its spine;
  // `surface` keeps owning the blend surface.
  if (parasolidMode && surface.get() && surface->GetMinorType() == kZvGexaSurfaceBlend) {
    ZvStdAutoPtr<ZvGexaCurve> spine;
    ZV_CHECK(ZvGexaCopyInto(static_cast<const ZvGexaBlendSurface*>(surface.get())->GetSpine(),
                            spine));
    made = new ZvGexaBlendSupportCurve(spine);
  } else {
    // Otherwise the support takes the surface and empties `surface`; a null surface gives a
    // support without geometry, which Create rejects.
    made = new ZvGexaBlendSupportSurface(surface);
  }
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // `support` is replaced only once the new support exists.
  support.reset(made);
  return ZV_OK;
}
