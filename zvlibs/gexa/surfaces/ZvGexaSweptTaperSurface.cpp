// The swept taper surface.
#include "ZvGexaSweptTaperSurface.h"

#include "ZvGexaRecordText.h"
#include "ZvGexaRecords.h"

// The draft starts as the origin point and the sine/cosine pair as (0, 1), the values for a zero
// angle; the scale and the v range are left to the base class.
ZvGexaSweptTaperSurface::ZvGexaSweptTaperSurface()
    : m_draft(ZvMakePoint(0, 0, 0)), m_sine(0), m_cosine(1) {}

ZvResultCode ZvGexaSweptTaperSurface::Set(const ZvGexaSurface* base,
                                          const ZvGexaCurve* interpolated, const ZvGexaCurve* uv,
                                          const point& draft, double sine, double cosine,
                                          double scale, double vmin, double vmax) {
  // ZV_CHECK returns at the first curve copy that fails, before any number is stored, so the
  // draft, sine and cosine keep their old values.
  ZV_CHECK(CopyMembers(base, interpolated, uv));
  m_draft = draft;
  m_sine = sine;
  m_cosine = cosine;
  SetScaleAndRange(scale, vmin, vmax);
  return ZV_OK;
}

ZvResultCode ZvGexaSweptTaperSurface::Serialize(ZvLowLevelAsciiOutput& output) const {
  ZV_CHECK(WriteMembers(output, "ZvGexaSweptTaperSurface"));
  ZvGexaRecordWriter writer(output);
  // The field order here (draft point, then sine, cosine, scale, v start, v end on one line) is
  // the order UnSerialize reads back.
  ZV_CHECK(ZvGexaWalkPoint(writer, m_draft));
  for (double value : {m_sine, m_cosine, GetScale(), GetVStart(), GetVEnd()})
    ZV_CHECK(writer.Real(value));
  ZV_CHECK(writer.EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaSweptTaperSurface::UnSerialize(ZvLowLevelAsciiReader& reader, stacks* stack) {
  ZvStdAutoPtr<ZvGexaSurface> base;
  ZvStdAutoPtr<ZvGexaCurve> curve, uvCurve;
  ZV_CHECK(ReadMembers(reader, stack, base, curve, uvCurve));
  ZvGexaRecordReader fields(reader);
  point draft;
  ZV_CHECK(ZvGexaWalkPoint(fields, draft));
  // The five numbers arrive in Serialize's order, so numbers[0..4] are sine, cosine, scale, vmin,
  // vmax; Set copies the read curves, and the auto pointers delete them on return.
  double numbers[5] = {};
  for (double& value : numbers) ZV_CHECK(fields.Real(value));
  ZV_CHECK(Set(base.get(), curve.get(), uvCurve.get(), draft, numbers[0], numbers[1], numbers[2],
               numbers[3], numbers[4]));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptTaperSurface::GetTypeString(ZvStdString& text) const {
  ZV_CHECK(ZvGexaSetTypeString(text, "swept_taper surface"));
  return ZV_OK;
}

ZvResultCode ZvGexaSweptTaperSurface::MakeCopy(ZvGexaSurface*& copy) const {
  ZvGexaSweptTaperSurface* made = new ZvGexaSweptTaperSurface;
  if (!made) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The copy is built from this surface's own getters; if Set fails, the half-built copy is
  // deleted and the error is returned.
  const ZvResultCode rc = made->Set(GetBaseSurface(), GetInterpolatedCurve(), GetUVCurve(),
                                    m_draft, m_sine, m_cosine, GetScale(), GetVStart(), GetVEnd());
  if (rc != ZV_OK) {
    delete made;
    ZV_FAIL_WITH(rc);
  }
  copy = made;
  return ZV_OK;
}

ZvResultCode ZvGexaSweptTaperSurface::MakeNurbs(stacks*, double, double, double, double, double,
                                                surface*&) const {
  // Neither overload builds anything; each fails with ZV_FAIL for any range and tolerance.
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvGexaSweptTaperSurface::MakeNurbs(stacks*, double, surface*&) const {
  ZV_FAIL_WITH(ZV_FAIL);
}
