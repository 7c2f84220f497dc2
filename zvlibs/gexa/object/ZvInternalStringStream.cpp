// Character streams over a string.
#include "ZvInternalStringStream.h"

namespace {

ZvResultCode TargetStatus(const ZvStdString& target) {
  // Appending reports no failure of its own: the string's state afterwards is what tells that
  // memory ran out.
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

ZvResultCode ZvInternalStringOutput::PutChar(char c) {
  m_target += c;
  ZV_CHECK(TargetStatus(m_target));
  return ZV_OK;
}

ZvResultCode ZvInternalStringOutput::PutString(const ZvStdString& text) {
  m_target += text;
  ZV_CHECK(TargetStatus(m_target));
  return ZV_OK;
}

ZvResultCode ZvInternalStringOutput::PutChars(const char* text, uint32_t length) {
  // An empty block returns before a string is built, so a text pointer with length 0 is never
  // read.
  if (length == 0) return ZV_OK;
  ZvStdString block(text, length);
  if (block.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(PutString(block));
  return ZV_OK;
}

ZvResultCode ZvInternalStringInput::GetChar(char& c) {
  const uint32_t length = m_source.length();
  const uint32_t taken = m_position;
  // The position stops one past the end: that is what EndOfFile() looks for.
  if (m_position <= length) ++m_position;
  if (taken >= length) ZV_FAIL_WITH(ZV_FAIL);
  c = m_source[taken];
  return ZV_OK;
}

bool ZvInternalStringInput::EndOfFile() { return m_position > m_source.length(); }
