// The shared part of the wrapper surfaces.
#include "ZvGexaWrapperSurface.h"

#include "ZvGexaNurbsSurface.h"
#include "ZvGexaRecordText.h"
#include "ZvGexaSerialize.h"

ZvGexaWrapperSurface::~ZvGexaWrapperSurface() { delete m_base; }

ZvResultCode ZvGexaWrapperSurface::Transform(const rmatrix* matrix) {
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
  const ZvResultCode rc = base->MakeCopy(copy);
  if (rc != ZV_OK) {
    delete copy;
    ZV_FAIL_WITH(rc);
  }
  delete m_base;
  m_base = copy;
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::PrefixTypeString(const char* words, ZvStdString& text) const {
  if (!m_base) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString base;
  ZV_CHECK(m_base->GetTypeString(base));
  text = words;
  text += base;
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::WriteTagAndBase(ZvLowLevelAsciiOutput& output,
                                                   const char* tag) const {
  ZvGexaRecordWriter writer(output);
  ZV_CHECK(writer.Tag(tag));
  ZV_CHECK(::Serialize(m_base, output));
  return ZV_OK;
}

ZvResultCode ZvGexaWrapperSurface::ReadBase(ZvLowLevelAsciiReader& reader, stacks* stack,
                                            ZvStdAutoPtr<ZvGexaSurface>& base) {
  ZV_CHECK(::UnSerialize(reader, stack, base));
  if (!base.get()) ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}
