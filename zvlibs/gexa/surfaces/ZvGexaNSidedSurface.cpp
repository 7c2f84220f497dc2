// The N-sided surface and its sides.
#include "ZvGexaNSidedSurface.h"

#include <memory>
#include <new>

#include "ZvGexaBoxKnotWeight.h"
#include "ZvGexaCopyInto.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"

namespace {

// The tag written at the start of each N-sided surface record.
const char kTag[] = "ZvGexaNSidedSurface";

// Copies the source into the member, deleting what it held.
template <class Object>
ZvResultCode CopyMember(const Object* source, Object*& member) {
  // A null source empties the holder instead of failing; Fill refuses nulls before it gets here.
  ZvStdAutoPtr<Object> copy;
  ZV_CHECK(ZvGexaCopyInto(source, copy));
  delete member;
  member = copy.release();
  return ZV_OK;
}

}  // namespace

// ---- Side ------------------------------------------------------------------------------------

ZvGexaPatchSide::~ZvGexaPatchSide() {
  // Each member is an owned copy, so the side deletes all three.
  delete m_surface;
  delete m_uvCurve;
  delete m_curve;
}

ZvResultCode ZvGexaPatchSide::Fill(const ZvGexaCurve* curve, const ZvGexaCurve* uvCurve,
                                   const ZvGexaSurface* surface) {
  // The check comes before any copy, so a refused call changes nothing.
  if (!curve || !uvCurve || !surface) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(CopyMember(curve, m_curve));
  ZV_CHECK(CopyMember(uvCurve, m_uvCurve));
  ZV_CHECK(CopyMember(surface, m_surface));
  return ZV_OK;
}

// ---- Surface ---------------------------------------------------------------------------------

ZvGexaNSidedSurface::~ZvGexaNSidedSurface() {
  for (ZvGexaPatchSide* side : m_sides) delete side;
}

ZvResultCode ZvGexaNSidedSurface::AppendSide(const ZvGexaCurve* curve,
                                             const ZvGexaCurve* uvCurve,
                                             const ZvGexaSurface* surface) {
  // The unique_ptr owns the new side until the list takes it, so every early return below deletes
  // it.
  std::unique_ptr<ZvGexaPatchSide> side(new (std::nothrow) ZvGexaPatchSide);
  if (!side) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(side->Fill(curve, uvCurve, surface));
  // A vector that cannot grow forgets its elements: the longer list is built beside the sides
  // held, which stay owned and listed when memory runs out.
  ZvStdVector<ZvGexaPatchSide*> grown(m_sides);
  grown.push_back(side.get());
  // Both the vector's state and the new size are checked, so an append that silently failed is
  // caught before the swap.
  if (grown.IsOkay() != ZV_OK || grown.size() != m_sides.size() + 1)
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // After the swap the old list's storage goes away with the local, while the sides themselves are
  // now listed in m_sides.
  m_sides.swap(grown);
  // Ownership has passed to m_sides, so the guard must stop owning the side here, or the side
  // would be deleted while still listed.
  side.release();
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::Create(const ZvStdVector<ZvGexaPatchSide*>& sides) {
  // By index over the count at the start: `sides` may be this surface's own list.
  const uint32_t count = sides.size();
  for (uint32_t i = 0; i < count; ++i) {
    const ZvGexaPatchSide* side = sides[i];
    // AppendSide copies the side's three objects, so the new sides never share objects with the
    // given ones.
    ZV_CHECK(AppendSide(side->GetCurve(), side->GetUVCurve(), side->GetSurface()));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::AddSide(const ZvGexaCurve* curve, const ZvGexaCurve* uvCurve,
                                          const ZvGexaSurface* surface) {
  ZV_CHECK(AppendSide(curve, uvCurve, surface));
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::GetMinMaxBox(minmaxbox& box) const {
  // With no sides there is no first curve to start the box from, so the assertion's code is
  // returned.
  ZV_CHECK(zv_assert2(m_sides.size() > 0, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  minmaxbox made;
  // The box starts from the first curve's box, and each later curve's box is added to it.
  ZV_CHECK(m_sides[0]->GetCurve()->GetMinMaxBox(made));
  for (uint32_t i = 1; i < m_sides.size(); ++i) {
    minmaxbox other;
    ZV_CHECK(m_sides[i]->GetCurve()->GetMinMaxBox(other));
    AccumlateBoxes(made, other);
  }
  box = made;
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::Transform(const rmatrix* matrix) {
  // On a failure, sides earlier in the list stay transformed and later ones do not.
  for (ZvGexaPatchSide* side : m_sides) {
    ZV_CHECK(side->GetCurve()->Transform(matrix));
    ZV_CHECK(side->GetSurface()->Transform(matrix));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(kTag));
  // The side count goes on its own line, followed by three object records per side.
  ZV_CHECK(writer.Int(static_cast<int32_t>(m_sides.size())));
  ZV_CHECK(writer.EndLine());
  for (const ZvGexaPatchSide* side : m_sides) {
    // Curve, parameter-plane curve, then surface: the same order in which Fill takes them.
    ZV_CHECK(::Serialize(side->GetCurve(), output));
    ZV_CHECK(::Serialize(side->GetUVCurve(), output));
    ZV_CHECK(::Serialize(side->GetSurface(), output));
  }
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::UnSerialize(ZvLowLevelAsciiReader&, stacks*) {
  // Always fails, whatever the record holds.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaNSidedSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "N-sided surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::MakeCopy(ZvGexaSurface*& copy) const {
  // The auto pointer deletes the partly built copy if Create fails.
  ZvStdAutoPtr<ZvGexaNSidedSurface> made(new ZvGexaNSidedSurface);
  if (!made.get()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Create copies every side's objects into the new surface.
  ZV_CHECK(made->Create(m_sides));
  // The surface is released into ZvGexaHandOverCopy, which produces the result for the caller.
  ZV_CHECK(ZvGexaHandOverCopy<ZvGexaSurface>(made.release(), *this, copy));
  return ZV_OK;
}

ZvResultCode ZvGexaNSidedSurface::GetParameterRange(double&, double&, double&, double&) const {
  // There is no parameter range; this always fails.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaNSidedSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                            surface*&) const {
  // There is no NURBS form, for any range.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaNSidedSurface::MakeNurbs(stacks*, double, surface*&) const {
  // The same refusal for the form without a range.
  ZV_FAIL_WITH(ZV_FAIL);
}
