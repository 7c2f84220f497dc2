// Byte sources and the binary scalar reader.
#include <bit>
#include <cstring>

#include "ZvLowLevelBinary.h"
#include "ZvStdAutoPtr.h"

// ---- Byte sources ----------------------------------------------------------------------------

ZvResultCode ZvLowLevelBinaryFileInput::Open(const ZvStdString& name) {
  // A failure from the buffer's Open is handed back by ZV_CHECK, so a failed open returns the
  // buffer's own code; the header names 1002 for a name in the error state and 1001 for a file
  // that cannot be opened.
  ZV_CHECK(m_file.Open(name));
  return ZV_OK;
}

ZvResultCode ZvLowLevelBinaryConversionInput::GetChar(unsigned char& byte) {
  char c = 0;
  ZV_CHECK(m_source.GetChar(c));
  // The byte is stored only when the source is not yet at its end, so a read at the end leaves the
  // caller's byte unchanged. This relies on EndOfFile() turning true on the very read that ran
  // out.
  if (!m_source.EndOfFile()) byte = static_cast<unsigned char>(c);
  return ZV_OK;
}

// ---- ZvLowLevelBinaryReader ------------------------------------------------------------------

ZvLowLevelBinaryReader::~ZvLowLevelBinaryReader() { ReleaseInput(); }

void ZvLowLevelBinaryReader::ReleaseInput() {
  if (m_ownsInput) delete m_input;
  m_input = nullptr;
  m_ownsInput = false;
}

ZvResultCode ZvLowLevelBinaryReader::AttachInput(ZvLowLevelBinaryInput& input) {
  // The same source attached again is not released. Releasing it would delete an owned source that
  // m_input then still points at. In that case ownership stays as it was; any other source is
  // attached as borrowed, because ReleaseInput cleared m_ownsInput.
  if (&input != m_input) ReleaseInput();
  m_input = &input;
  return ZV_OK;
}

ZvResultCode ZvLowLevelBinaryReader::Open(const ZvStdString& name) {
  ZvStdAutoPtr<ZvLowLevelBinaryFileInput> file(new ZvLowLevelBinaryFileInput);
  if (file.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // The new source is opened before the current one is released, so a failed Open leaves the old
  // source attached and the auto pointer deletes the new object.
  ZV_CHECK(file->Open(name));
  ReleaseInput();
  m_input = file.release();
  m_ownsInput = true;
  return ZV_OK;
}

// A reader with no source reports end of file.
bool ZvLowLevelBinaryReader::EndOfFile() { return m_input ? m_input->EndOfFile() : true; }

ZvResultCode ZvLowLevelBinaryReader::GetChar(unsigned char& byte) {
  if (!m_input) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_input->GetChar(byte));
  return ZV_OK;
}

ZvResultCode ZvLowLevelBinaryReader::ReadChar(char& c) {
  // The byte is seeded with c, so a read at the end of input hands c back unchanged.
  unsigned char byte = static_cast<unsigned char>(c);
  ZV_CHECK(GetChar(byte));
  c = static_cast<char>(byte);
  return ZV_OK;
}

// Stores the bytes read into the value's bytes by significance: least significant first
// without flip, most significant first with it. Bytes not read keep their contents.
ZvResultCode ZvLowLevelBinaryReader::ReadBytes(unsigned char* bytes, uint32_t count) {
  if (!m_input) ZV_FAIL_WITH(ZV_FAIL);
  for (uint32_t i = 0; i < count; ++i) {
    // Example for a 4-byte value on a little-endian machine: without flip, i=0 gives significance
    // 0 and slot 0; with flip, i=0 gives significance 3 and slot 3. On a big-endian machine
    // without flip, i=0 goes to slot 3.
    uint32_t significance = m_flip ? count - 1 - i : i;
    uint32_t slot = std::endian::native == std::endian::little ? significance : count - 1 - significance;
    // A failed read stops the loop, leaving the slots already read written and the rest untouched.
    ZV_CHECK(m_input->GetChar(bytes[slot]));
  }
  return ZV_OK;
}

// The bytes are read straight into the value's representation.
ZvResultCode ZvLowLevelBinaryReader::ReadShortInt(short& value) {
  static_assert(sizeof(short) == 2);
  ZV_CHECK(ReadBytes(reinterpret_cast<unsigned char*>(&value), sizeof value));
  return ZV_OK;
}

ZvResultCode ZvLowLevelBinaryReader::ReadInt(int& value) {
  static_assert(sizeof(int) == 4);
  ZV_CHECK(ReadBytes(reinterpret_cast<unsigned char*>(&value), sizeof value));
  return ZV_OK;
}

ZvResultCode ZvLowLevelBinaryReader::ReadDouble(double& value) {
  static_assert(sizeof(double) == 8);
  ZV_CHECK(ReadBytes(reinterpret_cast<unsigned char*>(&value), sizeof value));
  return ZV_OK;
}
