// The blend surface (minor type 11): the definition of a blend between a left and a right
// support along a spine curve, with two signed offsets, optional radius laws for each side, an
// optional cross section and a fit tolerance. It is a carrier of the definition for the kernel
// conversion, not a geometric surface: it cannot be evaluated and has no parameter range and no
// NURBS form. It bounds its infinite parts inside a box, transforms, copies and writes itself.
//
// Record "ZvGexaBlendSurface_v4": the left and right support, the spine, the left and right
// radius and the cross section (each a record, the null record when absent), then the line
// "inf|fin reversed left-offset right-offset fit-tolerance". The older versions
// "ZvGexaBlendSurface" (1), "_v2" and "_v3" are read and written back as version 4. In every
// version the word before the integer may be missing: a word other than "inf" or "fin" is read
// as the integer itself (its leading number, else 0), with a finite spine; the spine counts as
// reversed when the integer is exactly 1.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvGexaBlendCrossSection.h"
#include "ZvGexaBlendRadius.h"
#include "ZvGexaBlendSupport.h"
#include "ZvGexaCurve.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSurface.h"

// What the supports of a blend are (GetBlendClass).
enum ZvGexaBlendClass : int32_t {
  kZvGexaBlendAnalytic = 0,  // both supports are planes, cylinders, cones, spheres or tori
  kZvGexaBlendOnBlend = 1,   // at least one support is itself a blend surface
  kZvGexaBlendOther = 2,     // any other combination
};

class ZvGexaBlendSurface : public ZvGexaSurface {
 public:
  // No supports, spine, radii or cross section; the flags, offsets and fit tolerance come with
  // Create.
  ZvGexaBlendSurface();
  ~ZvGexaBlendSurface() override;

  // Takes the supports, the radius laws and the cross section out of their holders (an empty
  // radius or cross-section holder leaves that part absent), copies the spine (when null the
  // spine held so far stays), and bounds the blend when a support is infinite: inside the
  // spine's box widened by |left offset|, or without a spine inside the box that the supports
  // give. When no box can be found the blend stays infinite (1000). A missing support, or one
  // without its surface or curve, gives 1001 with nothing changed. On a later failure the parts
  // already taken stay.
  ZvResultCode Create(ZvStdAutoPtr<ZvGexaBlendSupportBase>& left,
                      ZvStdAutoPtr<ZvGexaBlendSupportBase>& right, const ZvGexaCurve* spine,
                      bool infiniteSpine, bool spineReversed, double leftOffset,
                      double rightOffset, ZvStdAutoPtr<ZvGexaBlendRadiusBase>& leftRadius,
                      ZvStdAutoPtr<ZvGexaBlendRadiusBase>& rightRadius,
                      ZvStdAutoPtr<ZvGexaBlendCrossSection>& crossSection, double fitTolerance);

  const ZvGexaBlendSupportBase* GetLeftSupport() const { return m_left; }
  const ZvGexaBlendSupportBase* GetRightSupport() const { return m_right; }
  const ZvGexaCurve* GetSpine() const { return m_spine; }
  const ZvGexaBlendRadiusBase* GetLeftRadius() const { return m_leftRadius; }
  const ZvGexaBlendRadiusBase* GetRightRadius() const { return m_rightRadius; }
  // Null only when there is no cross section (a circular one is not null).
  const ZvGexaBlendCrossSection* GetCrossSection() const { return m_crossSection; }
  double GetLeftOffset() const { return m_leftOffset; }
  double GetRightOffset() const { return m_rightOffset; }
  double GetFitTolerance() const { return m_fitTolerance; }
  bool WasSpineReversed() const { return m_spineReversed; }
  // A radius law on either side or a cross section.
  bool IsVariable() const { return m_leftRadius || m_rightRadius || m_crossSection; }
  // The opaque handle of the record the blend was made from (never dereferenced here).
  const void* GetOrigSurface() const { return m_origSurface; }
  void SetOrigSurface(const void* handle) { m_origSurface = handle; }

  using ZvGexaSurface::BoundInfinite;
  using ZvGexaSurface::MakeCopy;
  using ZvGexaSurface::MakeNurbs;

  // The box of the left support, or of the right when the left is infinite, widened by
  // |left offset| + |right offset|; 1001 when both supports are infinite.
  ZvResultCode GetMinMaxBox(minmaxbox& box) const override;
  // The supports and the spine; the offsets and the fit tolerance are scaled by the length of
  // the image of (1, 0, 0). The radius laws and the cross section stay.
  ZvResultCode Transform(const rmatrix* matrix) override;
  ZvResultCode Serialize(ZvLowLevelAsciiOutput& output) const override;
  // The version-4 record; what was read is discarded on failure.
  ZvResultCode UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) override;
  ZvGexaSurfaceMinorType GetMinorType() const override { return kZvGexaSurfaceBlend; }
  // "blend surface supported by " + left support's + " and " + right support's type string.
  ZvResultCode GetTypeString(ZvStdString& text) const override;
  // A deep copy, bounded again by Create (a clipped straight-line support is infinite again
  // in its copy and clipped anew).
  ZvResultCode MakeCopy(ZvGexaSurface*& copy) const override;
  ZvResultCode GetParameterRange(double& umin, double& umax, double& vmin,
                                 double& vmax) const override;
  bool NurbsParameterizationCorrect() const override { return false; }
  // Either support infinite, or the spine still an unbounded line.
  bool IsInfinite() const override;
  // Bounds the infinite supports inside the box widened by |left offset| + |right offset|, and
  // an infinite spine inside the box itself; a spine line that misses the box gives 1001 with
  // the spine and its flag unchanged.
  ZvResultCode BoundInfinite(const minmaxbox* box) override;
  // No NURBS form: 1001.
  ZvResultCode MakeNurbs(stacks* stack, double tol, double umin, double umax, double vmin,
                         double vmax, surface*& record) const override;
  ZvResultCode MakeNurbs(stacks* stack, double tol, surface*& record) const override;
  // Open in both directions.
  ZvResultCode IsClosed(bool& inU, bool& inV) const override;

  // The older record versions (the fields after the tag line).
  virtual ZvResultCode UnSerialize_v1(ZvLowLevelAsciiReader& reader, stacks* stack);
  virtual ZvResultCode UnSerialize_v2(ZvLowLevelAsciiReader& reader, stacks* stack);
  virtual ZvResultCode UnSerialize_v3(ZvLowLevelAsciiReader& reader, stacks* stack);

  // The object reader's entry for an older version read by `Read`: a new blend read whole into
  // the holder, which takes it only on success.
  template <ZvResultCode (ZvGexaBlendSurface::*Read)(ZvLowLevelAsciiReader&, stacks*)>
  static ZvResultCode ReadEarlierVersion(ZvLowLevelAsciiReader& reader, stacks* stack,
                                         ZvStdAutoPtr<ZvGexaObject>& holder) {
    ZvStdAutoPtr<ZvGexaBlendSurface> made(new ZvGexaBlendSurface);
    if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    ZV_CHECK((made.get()->*Read)(reader, stack));
    holder.reset(made.release());
    return ZV_OK;
  }

 private:
  // The fields of record version 1 to 4 after the tag line, then Create.
  ZvResultCode ReadVersion(ZvLowLevelAsciiReader& reader, stacks* stack, int version);
  // The box of the supports when there is no spine; `found` is false when they give none.
  ZvResultCode SupportPairBox(minmaxbox& box, bool& found) const;

  ZvGexaBlendSupportBase* m_left;
  ZvGexaBlendSupportBase* m_right;
  ZvGexaCurve* m_spine;
  bool m_infiniteSpine;
  bool m_spineReversed;
  double m_leftOffset;
  double m_rightOffset;
  ZvGexaBlendRadiusBase* m_leftRadius;
  ZvGexaBlendRadiusBase* m_rightRadius;
  ZvGexaBlendCrossSection* m_crossSection;
  double m_fitTolerance;
  const void* m_origSurface;
};

ZvResultCode GetBlendClass(const ZvGexaBlendSurface* blend, ZvGexaBlendClass& blendClass);

// The box that an extrusion along `direction` of the directrix box casts on the plane: the eight
// corners moved along the direction onto the plane. `found` is false, with the box untouched,
// when the direction is parallel to the plane (its normal part below 1e-12).
ZvResultCode ZvBoxAlongDirectionOntoPlane(const ZvGexaPlane& plane, const minmaxbox& directrixBox,
                                          const point& direction, minmaxbox& box, bool& found);

// The support for a surface of a version-1 record: with `parasolidMode` and a blend surface, a
// curve support over a copy of that blend's spine (the surface stays in its holder); otherwise
// a surface support that takes the surface out of its holder. The support replaces the content
// of `support`.
ZvResultCode MakeParasolidSupport(ZvStdAutoPtr<ZvGexaSurface>& surface, bool parasolidMode,
                                  ZvStdAutoPtr<ZvGexaBlendSupportBase>& support);
