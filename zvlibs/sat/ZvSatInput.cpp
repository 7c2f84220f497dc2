// The SAT token reader.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvSatFactories.h"
#include "ZvSatKeptText.h"
#include "ZvSatStream.h"
#include "ZvTempLocale.h"

namespace {

// Character classes of the "C" locale.
inline bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsRealChar(char c) {
  return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

// Longest counted-string length taken from raw text; longer counts still end at the end of the
// input, which comes first.
constexpr uint64_t kRawCountLimit = 0xFFFFFFFFull;

// The value of a real token as the runtime's atof gives it: the longest prefix that forms a
// number. False when no prefix does (a sign or a point alone, "-e5", "+-5"): such a token starts
// a word ("-spline"), and taking it for 0 would lose the word. Converted without the locale.
bool ConvertReal(const char* p, uint32_t n, double& value) {
  const char* s = p;
  const char* e = p + n;
  bool negative = false;
  if (s < e && (*s == '+' || *s == '-')) {
    negative = *s == '-';
    ++s;
  }
  if (s == e || *s == '+' || *s == '-') return false;
  double v = 0.0;
  std::from_chars_result r = std::from_chars(s, e, v, std::chars_format::general);
  if (r.ec == std::errc()) {
    value = negative ? -v : v;
    return true;
  }
  if (r.ec != std::errc::result_out_of_range) return false;
  // Overflow or underflow: the runtime's conversion under the "C" locale gives infinity or the
  // nearest tiny value, as atof does.
  char text[512];
  uint32_t len = static_cast<uint32_t>(e - p);
  if (len >= sizeof text) len = sizeof text - 1;
  std::memcpy(text, p, len);
  text[len] = 0;
  value = ZvCStringToDouble(text);
  return true;
}

// Stores the buffer's characters in the string (NUL bytes included).
ZvResultCode StoreBuffer(ZvStdString& target, ZvSatCharBuffer& buffer) {
  uint32_t n = buffer.Size();
  if (n == 0) {
    target = "";
  } else if (std::memchr(buffer.Data(), 0, n) == nullptr && buffer.CStr() != nullptr) {
    target = buffer.CStr();
  } else {
    target = ZvStdString(buffer.Data(), n);
  }
  if (target.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

}  // namespace

bool ZvSatStringNeedsCountMark(const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (text[i] != '#') continue;
    if (i + 1 == length || text[i + 1] == '\n' || text[i + 1] == '\r') return true;
  }
  return false;
}

// ---- Character buffer ------------------------------------------------------------------------

ZvSatCharBuffer::~ZvSatCharBuffer() { std::free(m_data); }

bool ZvSatCharBuffer::Grow(uint64_t needed) {
  if (needed >= 0x7FFFFFFFull) return false;
  uint64_t capacity = m_capacity ? m_capacity : 64;
  while (capacity < needed) capacity *= 2;
  if (capacity > 0x7FFFFFFFull) capacity = 0x7FFFFFFFull;
  char* grown = static_cast<char*>(std::realloc(m_data, static_cast<size_t>(capacity)));
  if (!grown) return false;
  m_data = grown;
  m_capacity = static_cast<uint32_t>(capacity);
  return true;
}

bool ZvSatCharBuffer::Append(const char* text, uint32_t length) {
  if (length == 0) return true;
  if (static_cast<uint64_t>(m_size) + length > m_capacity &&
      !Grow(static_cast<uint64_t>(m_size) + length))
    return false;
  std::memcpy(m_data + m_size, text, length);
  m_size += length;
  return true;
}

const char* ZvSatCharBuffer::CStr() {
  if (m_size == m_capacity && !Grow(static_cast<uint64_t>(m_size) + 1)) return nullptr;
  m_data[m_size] = 0;
  return m_data;
}

// ---- Abstract input --------------------------------------------------------------------------

ZvSatAbstractInput::~ZvSatAbstractInput() { delete m_factories; }

ZvResultCode ZvSatAbstractInput::PushMark() { return ZV_OK; }

ZvResultCode ZvSatAbstractInput::RewindToMark() { ZV_FAIL_WITH(ZV_FAIL); }

void ZvSatAbstractInput::PopMark() {}

void ZvSatAbstractInput::SetRefusal(const char* before, const char* token, uint32_t length,
                                    const char* after) {
  constexpr uint32_t kShown = 40;
  const uint32_t shown = length > kShown ? kShown : length;
  char text[kShown + 1];
  for (uint32_t i = 0; i < shown; ++i) {
    // The token is shown as it stood, but for bytes that would not print.
    const unsigned char c = static_cast<unsigned char>(token[i]);
    text[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  text[shown] = 0;
  std::snprintf(m_refusal, sizeof m_refusal, "%s \"%s%s\"%s", before, text,
                length > kShown ? "..." : "", after);
}

ZvResultCode ZvSatAbstractInput::ReadInt(unsigned int& value) {
  int v = 0;
  ZV_CHECK(ReadInt(v));
  if (v < 0) ZV_FAIL_WITH(ZV_FAIL);
  value = static_cast<unsigned int>(v);
  return ZV_OK;
}

// A field word never is the record terminator: a record short of fields fails here instead of
// taking the terminator, and then the next record, as its fields.
ZvResultCode ZvSatAbstractInput::ReadId(ZvStdString& word) {
  ZV_CHECK(ReadWord(word));
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (word == "#") ZV_FAIL_WITH(ZV_FAIL);
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadEnum(ZvStdString& word) {
  ZV_CHECK(ReadId(word));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::EnsureFactories() {
  ZV_CHECK(ZvSatObjectFactories::EnsureCreated(m_factories));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateEntityObjectFromName(const ZvStdString& word,
                                                            ZvSatEntityBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateEntity(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateSubtypeObjectFromName(const ZvStdString& word,
                                                             ZvSatSubtype*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateSubtype(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateCurveObjectFromName(const ZvStdString& word,
                                                           ZvSatCurveBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateCurve(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreatePcurveObjectFromName(const ZvStdString& word,
                                                            ZvSatPcurveBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreatePcurve(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateSurfaceObjectFromName(const ZvStdString& word,
                                                             ZvSatSurfaceBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateSurface(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateBlendSupportObjectFromName(const ZvStdString& word,
                                                                  ZvSatBlendSupportBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateBlendSupport(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateBoundaryGeomObjectFromName(const ZvStdString& word,
                                                                  ZvSatBoundaryGeomBase*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateBoundaryGeom(word, out));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::CreateVarRadiusObjectFromName(const ZvStdString& word,
                                                               ZvSatVarRadius*& out) {
  out = nullptr;
  ZV_CHECK(EnsureFactories());
  ZV_CHECK(m_factories->CreateVarRadius(word, out));
  return ZV_OK;
}

template <class T, class Lookup>
ZvResultCode ZvSatAbstractInput::ReadNested(T*& object, Lookup lookup) {
  object = nullptr;
  // The word is done with before the definition reads its own fields, so one string serves
  // every level of nesting.
  ZV_CHECK(ReadWord(m_nestedWord));
  ZV_CHECK((this->*lookup)(m_nestedWord, object));
  if (object) ZV_CHECK(object->Read(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadCurve(ZvSatCurveBase*& curve) {
  ZV_CHECK(ReadNested(curve, &ZvSatAbstractInput::CreateCurveObjectFromName));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadPcurve(ZvSatPcurveBase*& pcurve) {
  ZV_CHECK(ReadNested(pcurve, &ZvSatAbstractInput::CreatePcurveObjectFromName));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadSurface(ZvSatSurfaceBase*& surface) {
  ZV_CHECK(ReadNested(surface, &ZvSatAbstractInput::CreateSurfaceObjectFromName));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadBlendSupport(ZvSatBlendSupportBase*& support) {
  // Both forms of the type word are read: a counted string ("@" or a digit first) or a word.
  support = nullptr;
  char c = 0;
  ZV_CHECK(PeekChar(c));
  if (c == '@' || IsDigit(c)) {
    ZV_CHECK(ReadString(m_nestedWord));
  } else {
    ZV_CHECK(ReadWord(m_nestedWord));
  }
  ZV_CHECK(CreateBlendSupportObjectFromName(m_nestedWord, support));
  if (support) ZV_CHECK(support->Read(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadBoundaryGeom(ZvSatBoundaryGeomBase*& geom) {
  ZV_CHECK(ReadNested(geom, &ZvSatAbstractInput::CreateBoundaryGeomObjectFromName));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadVarRadius(ZvSatVarRadius*& radius) {
  ZV_CHECK(ReadNested(radius, &ZvSatAbstractInput::CreateVarRadiusObjectFromName));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractInput::ReadSubtype(ZvSatSubtype*& subtype) {
  subtype = nullptr;
  if (!m_subtypes) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(m_subtypes->ReadSubtype(*this, subtype));
  return ZV_OK;
}

// ---- Text input ------------------------------------------------------------------------------

ZvSatStandardASCIIInput::ZvSatStandardASCIIInput() : m_reader(false) {}

ZvSatStandardASCIIInput::~ZvSatStandardASCIIInput() { std::free(m_data); }

void ZvSatStandardASCIIInput::Restart() {
  m_sourceFailure = ZV_OK;
  m_sourceAtEnd = false;
  m_pos = m_end = 0;
  m_markCount = m_lostMarks = 0;
}

ZvResultCode ZvSatStandardASCIIInput::Open(const ZvStdString& path) {
  if (path.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(m_reader.Open(path));
  m_source = m_reader.GetInput();
  Restart();
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::AttachInput(ZvLowLevelAsciiInput& input) {
  ZV_CHECK(m_reader.AttachInput(input));
  m_source = &input;
  Restart();
  return ZV_OK;
}

// Called when everything in the window has been read: drops what no mark needs any longer and
// appends the next block of the source.
bool ZvSatStandardASCIIInput::Refill() {
  if (!m_source || m_sourceAtEnd || m_sourceFailure != ZV_OK) return false;
  // Text before the oldest mark that can still be returned to is no longer needed.
  uint32_t keepFrom = m_lostMarks < m_markCount ? m_marks[m_lostMarks] : m_end;
  if (m_end - keepFrom + static_cast<uint64_t>(kBlockSize) > kZvSatMaxKeptLength) {
    // A stretch too long to read again: its marks are given up.
    m_lostMarks = m_markCount;
    keepFrom = m_end;
  }
  if (keepFrom != 0) {
    const uint32_t kept = m_end - keepFrom;
    if (kept != 0) std::memmove(m_data, m_data + keepFrom, kept);
    for (uint32_t i = m_lostMarks; i < m_markCount; ++i) m_marks[i] -= keepFrom;
    m_pos -= keepFrom;
    m_end = kept;
  }
  if (m_capacity - m_end < kBlockSize) {
    uint64_t capacity = m_capacity ? m_capacity : kBlockSize;
    while (capacity - m_end < kBlockSize) capacity *= 2;
    char* grown = static_cast<char*>(std::realloc(m_data, static_cast<size_t>(capacity)));
    if (!grown) {
      ZV_REPORT(ZV_OUT_OF_MEMORY);
      m_sourceFailure = ZV_OUT_OF_MEMORY;
      return false;
    }
    m_data = grown;
    m_capacity = static_cast<uint32_t>(capacity);
  }
  uint32_t got = 0;
  ZvResultCode rc = m_source->GetChars(m_data + m_end, kBlockSize, got);
  if (rc != ZV_OK) {
    ZV_REPORT(rc);
    m_sourceFailure = rc;
  } else if (got < kBlockSize) {
    m_sourceAtEnd = true;
  }
  m_end += got;
  return got != 0;
}

ZvResultCode ZvSatStandardASCIIInput::PushMark() {
  if (m_markCount == kMaxMarks) ZV_FAIL_WITH(ZV_FAIL);
  m_marks[m_markCount++] = m_pos;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::RewindToMark() {
  if (m_markCount == 0 || m_markCount <= m_lostMarks) ZV_FAIL_WITH(ZV_FAIL);
  m_pos = m_marks[m_markCount - 1];
  return ZV_OK;
}

void ZvSatStandardASCIIInput::PopMark() {
  if (m_markCount == 0) return;
  --m_markCount;
  if (m_lostMarks > m_markCount) m_lostMarks = m_markCount;
}

void ZvSatStandardASCIIInput::SkipWhitespace() {
  while (More() && IsSpace(m_data[m_pos])) ++m_pos;
}

bool ZvSatStandardASCIIInput::AtEndOfInput() {
  SkipWhitespace();
  return !More();
}

ZvResultCode ZvSatStandardASCIIInput::PeekChar(char& c) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  c = m_data[m_pos];
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ExpectChar(char expected) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  if (m_data[m_pos] != expected) ZV_FAIL_WITH(ZV_FAIL);
  ++m_pos;
  return ZV_OK;
}

bool ZvSatStandardASCIIInput::TokenIs(const char* text) const {
  size_t n = std::strlen(text);
  return n == m_token.Size() && (n == 0 || std::memcmp(m_token.Data(), text, n) == 0);
}

// A word ends at whitespace, and at a "#" that does not follow a "." (a terminator, as text read
// whole sees it: "2#" is the word "2" and the terminator); a "#" at the start is the word "#".
ZvResultCode ZvSatStandardASCIIInput::ScanWord() {
  m_token.Clear();
  SkipWhitespace();
  if (More() && m_data[m_pos] == '#') {
    ++m_pos;
    if (!m_token.Append('#')) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    return ZV_OK;
  }
  char prev = ' ';
  for (;;) {
    if (!More()) ZV_FAIL_WITH(EndCode());
    const uint32_t from = m_pos;
    while (m_pos < m_end && !IsSpace(m_data[m_pos]) && (m_data[m_pos] != '#' || prev == '.')) {
      prev = m_data[m_pos];
      ++m_pos;
    }
    const uint32_t n = m_pos - from;
    if (m_token.Size() + static_cast<uint64_t>(n) > kZvSatMaxTokenLength) ZV_FAIL_WITH(ZV_FAIL);
    if (!m_token.Append(m_data + from, n)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (m_pos < m_end) return ZV_OK;
  }
}

ZvResultCode ZvSatStandardASCIIInput::ScanInt(int32_t& value) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  char c = m_data[m_pos];
  if (!IsDigit(c) && c != '+' && c != '-') ZV_FAIL_WITH(ZV_FAIL);
  ++m_pos;
  bool negative = c == '-';
  uint64_t v = IsDigit(c) ? static_cast<uint64_t>(c - '0') : 0;
  uint32_t length = 1;
  for (;;) {
    // A number needs a character after it.
    if (!More()) ZV_FAIL_WITH(EndCode());
    c = m_data[m_pos];
    if (!IsDigit(c)) break;
    ++m_pos;
    if (++length > kZvSatMaxTokenLength) ZV_FAIL_WITH(ZV_FAIL);
    if (v <= 0xFFFFFFFFull) v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // A value outside the 32-bit range is refused.
  if (v > (negative ? 0x80000000ull : 0x7FFFFFFFull)) ZV_FAIL_WITH(ZV_FAIL);
  value = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ScanReal(double& value) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  char c = m_data[m_pos];
  if (c == 'l') c = '1';
  m_token.Clear();
  if (!IsDigit(c) && c != '+' && c != '-' && c != '.') {
    NoteNonFiniteWord();
    ZV_FAIL_WITH(ZV_FAIL);
  }
  ++m_pos;
  if (!m_token.Append(c)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  for (;;) {
    if (!More()) ZV_FAIL_WITH(EndCode());
    const uint32_t from = m_pos;
    while (m_pos < m_end && IsRealChar(m_data[m_pos])) ++m_pos;
    const uint32_t n = m_pos - from;
    if (m_token.Size() + static_cast<uint64_t>(n) > kZvSatMaxTokenLength) ZV_FAIL_WITH(ZV_FAIL);
    if (!m_token.Append(m_data + from, n)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (m_pos < m_end) break;
  }
  const char* token = m_token.Data();
  const uint32_t length = m_token.Size();
  double read = 0.0;
  if (!ConvertReal(token, length, read)) {
    if (length == 1 && (token[0] == '-' || token[0] == '+')) NoteNonFiniteWord();
    ZV_FAIL_WITH(ZV_FAIL);
  }
  if (token[length - 1] == '.' && m_data[m_pos] == '#') {
    // "1.#INF", "-1.#IND", "1.#QNAN": an infinity or a not-a-number as some runtimes write it.
    while (More() && !IsSpace(m_data[m_pos]) && m_data[m_pos] != '}' &&
           m_token.Size() < 64) {
      if (!m_token.Append(m_data[m_pos])) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      ++m_pos;
    }
    SetRefusal("the number", m_token.Data(), m_token.Size(), " is not finite");
    ZV_FAIL_WITH(ZV_FAIL);
  }
  if (!std::isfinite(read)) {
    SetRefusal("the number", token, length, " is not finite");
    ZV_FAIL_WITH(ZV_FAIL);
  }
  value = read;
  return ZV_OK;
}

// Where a number was expected: a word that names an infinity or a not-a-number ("inf", "NaN",
// "infinity", after the sign in the token buffer) is refused as not finite, with its reason.
// Nothing is read.
void ZvSatStandardASCIIInput::NoteNonFiniteWord() {
  char word[24];
  uint32_t n = 0;
  for (uint32_t i = 0; i < m_token.Size() && n < sizeof word; ++i) word[n++] = m_token.Data()[i];
  const uint32_t sign = n;
  uint32_t at = m_pos;
  while (n < sizeof word && at < m_end && IsLetter(m_data[at])) word[n++] = m_data[at++];
  char lower[sizeof word];
  for (uint32_t i = sign; i < n; ++i) lower[i - sign] = static_cast<char>(word[i] | 0x20);
  const uint32_t letters = n - sign;
  for (const char* name : {"inf", "infinity", "nan"}) {
    if (std::strlen(name) == letters && std::memcmp(lower, name, letters) == 0) {
      SetRefusal("the number", word, n, " is not finite");
      return;
    }
  }
}

ZvResultCode ZvSatStandardASCIIInput::ReadInt(int& value) {
  int32_t v = 0;
  ZV_CHECK(ScanInt(v));
  value = v;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadLong(int32_t& value) {
  int32_t v = 0;
  ZV_CHECK(ScanInt(v));
  value = v;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadReal(double& value) {
  ZV_CHECK(ScanReal(value));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadString(ZvStdString& value) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  // "@" marks the length as text read whole sees it: after whitespace, before a digit.
  bool marked = false;
  if (m_data[m_pos] == '@') {
    if (m_pos != 0 && !IsSpace(m_data[m_pos - 1])) ZV_FAIL_WITH(ZV_FAIL);
    ++m_pos;
    if (!More()) ZV_FAIL_WITH(EndCode());
    if (!IsDigit(m_data[m_pos])) ZV_FAIL_WITH(ZV_FAIL);
    marked = true;
  }
  int32_t length = 0;
  ZV_CHECK(ScanInt(length));
  // A length beyond any string that a file may hold is refused before anything is read.
  if (length > 0 && static_cast<uint32_t>(length) > kZvSatMaxTokenLength) ZV_FAIL_WITH(ZV_FAIL);
  if (!More()) ZV_FAIL_WITH(EndCode());
  if (!IsSpace(m_data[m_pos])) ZV_FAIL_WITH(ZV_FAIL);
  ++m_pos;
  m_token.Clear();
  if (length > 0) {
    // Line ends before the first character of the text are not part of it.
    for (;;) {
      if (!More()) ZV_FAIL_WITH(EndCode());
      char c = m_data[m_pos];
      if (c != '\n' && c != '\r') break;
      ++m_pos;
    }
    uint32_t remaining = static_cast<uint32_t>(length);
    while (remaining != 0) {
      if (!More()) ZV_FAIL_WITH(EndCode());
      uint32_t chunk = m_end - m_pos;
      if (chunk > remaining) chunk = remaining;
      if (!m_token.Append(m_data + m_pos, chunk)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      m_pos += chunk;
      remaining -= chunk;
    }
  }
  // Unmarked, it could run past the end of its record (see ZvSatStringNeedsCountMark).
  if (!marked && ZvSatStringNeedsCountMark(m_token.Data(), m_token.Size())) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(StoreBuffer(value, m_token));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadWord(ZvStdString& word) {
  ZvResultCode rc = ScanWord();
  // The characters gathered stay in the word, also when the input ends inside it.
  ZV_CHECK(StoreBuffer(word, m_token));
  ZV_CHECK(rc);
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadPointer(int& index) {
  SkipWhitespace();
  if (!More()) ZV_FAIL_WITH(EndCode());
  if (m_data[m_pos] != '$') ZV_FAIL_WITH(ZV_FAIL);
  ++m_pos;
  int32_t v = 0;
  ZV_CHECK(ScanInt(v));
  index = v;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadBool(bool& value) {
  if (GetVersion() < 200) {
    int32_t v = 0;
    ZV_CHECK(ScanInt(v));
    value = v != 0;
    return ZV_OK;
  }
  ZV_CHECK(ScanWord());
  if (TokenIs("no_rotate") || TokenIs("no_reflect") || TokenIs("no_shear")) {
    value = false;
    return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatStandardASCIIInput::ReadLogical(bool& value, const ZvStdString& falseWord,
                                                  const ZvStdString& trueWord) {
  if (falseWord.IsOkay() != ZV_OK || trueWord.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(ReadLogical(value, falseWord.c_str(), trueWord.c_str()));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadLogical(bool& value, const char* falseWord,
                                                  const char* trueWord) {
  if (!falseWord || !trueWord) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(ScanWord());
  if (TokenIs(falseWord) || TokenIs("0") || TokenIs("F")) {
    value = false;
    return ZV_OK;
  }
  if (TokenIs(trueWord) || TokenIs("1") || TokenIs("T") ||
      (std::strcmp(trueWord, "reverse_v") == 0 && TokenIs("reversed_v"))) {
    value = true;
    return ZV_OK;
  }
  ZV_FAIL_WITH(ZV_FAIL);
}

ZvResultCode ZvSatStandardASCIIInput::ReadInterval(ZvSatInterval& value) {
  for (int end = 0; end < 2; ++end) {
    ZV_CHECK(ScanWord());
    bool& bounded = end == 0 ? value.lowBounded : value.highBounded;
    double& bound = end == 0 ? value.low : value.high;
    // Files of the oldest versions (106) write an end as a logical, as they write every
    // logical: "0" for an unbounded end, and so "1" and its bound for a bounded one.
    if (TokenIs("I") || TokenIs("0")) {
      bounded = false;
    } else if (TokenIs("F") || TokenIs("1")) {
      bounded = true;
      ZV_CHECK(ReadReal(bound));
    } else {
      ZV_FAIL_WITH(ZV_FAIL);
    }
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadPosition(ZvSatPosition& value) {
  ZV_CHECK(ScanReal(value.x));
  ZV_CHECK(ScanReal(value.y));
  ZV_CHECK(ScanReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadVector(ZvSatVector& value) {
  ZV_CHECK(ScanReal(value.x));
  ZV_CHECK(ScanReal(value.y));
  ZV_CHECK(ScanReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadUnitVector(ZvSatUnitVector& value) {
  ZV_CHECK(ScanReal(value.x));
  ZV_CHECK(ScanReal(value.y));
  ZV_CHECK(ScanReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadSubtypeStart() {
  ZV_CHECK(ExpectChar('{'));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadSubtypeEnd() {
  ZV_CHECK(ExpectChar('}'));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadTerminator() {
  ZV_CHECK(ExpectChar('#'));
  return ZV_OK;
}

// Raw text of a record (up to a "#" not preceded by ".") or of a subtype body (up to "}"); the
// end mark stays unread. Counted strings with an "@" are taken whole, so a "#" or a brace inside
// them is text. A "{" starts a subtype, read through the subtype table so that it takes its
// number: with `kept` it is recorded there (and whitespace at the start, after each subtype and
// at the end is dropped); without, the text holds "{" in its place.
ZvResultCode ZvSatStandardASCIIInput::ScanRaw(bool subtypeBody, ZvSatCharBuffer& text,
                                             ZvSatKeptText* kept) {
  text.Clear();
  if (kept) kept->Clear();
  const bool trim = kept != nullptr;
  bool skipBlanks = trim;
  uint32_t keepFrom = 0;  // trailing blanks are dropped down to here
  char prev = ' ';
  for (;;) {
    if (!More()) ZV_FAIL_WITH(EndCode());
    if (text.Size() >= kZvSatMaxKeptLength) ZV_FAIL_WITH(ZV_FAIL);
    char c = m_data[m_pos];
    if (subtypeBody ? c == '}' : (c == '#' && prev != '.')) break;
    if (c == '{' && GetSubtypeData()) {
      uint32_t at = text.Size();
      ZvSatSubtype* subtype = nullptr;
      ZV_CHECK(ReadSubtype(subtype));
      if (kept) {
        ZV_CHECK(kept->AddSubtype(at, subtype));
        skipBlanks = true;
        keepFrom = at;
      } else if (!text.Append('{')) {
        ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
      }
      // What follows a subtype starts a new token, as it does once written back.
      prev = ' ';
      continue;
    }
    ++m_pos;
    if (skipBlanks && IsSpace(c)) {
      prev = c;
      continue;
    }
    skipBlanks = false;
    if (!text.Append(c)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (c == '@' && IsSpace(prev)) {
      // "@", the length, one whitespace character, then the characters as they stand.
      uint64_t count = 0;
      uint32_t digits = 0;
      for (;;) {
        if (!More()) ZV_FAIL_WITH(EndCode());
        c = m_data[m_pos];
        if (!IsDigit(c)) break;
        ++m_pos;
        ++digits;
        if (!text.Append(c)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        count = count * 10 + static_cast<uint64_t>(c - '0');
        if (count > kRawCountLimit) count = kRawCountLimit;
      }
      if (digits != 0 && IsSpace(c)) {
        ++m_pos;
        if (!text.Append(c)) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
        if (count > kZvSatMaxKeptLength) ZV_FAIL_WITH(ZV_FAIL);
        while (count != 0) {
          if (!More()) ZV_FAIL_WITH(EndCode());
          if (text.Size() >= kZvSatMaxKeptLength) ZV_FAIL_WITH(ZV_FAIL);
          uint64_t chunk = m_end - m_pos;
          if (chunk > count) chunk = count;
          if (!text.Append(m_data + m_pos, static_cast<uint32_t>(chunk)))
            ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
          m_pos += static_cast<uint32_t>(chunk);
          count -= chunk;
        }
        prev = 'x';
        continue;
      }
      prev = digits != 0 ? '0' : '@';
      continue;
    }
    prev = c;
  }
  if (trim && !kept->HasExactEnd()) {
    uint32_t n = text.Size();
    while (n > keepFrom && IsSpace(text.Data()[n - 1])) --n;
    text.Truncate(n);
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ScanRawToString(bool subtypeBody, ZvStdString& text) {
  ZvSatCharBuffer raw;
  ZV_CHECK(ScanRaw(subtypeBody, raw, nullptr));
  ZV_CHECK(StoreBuffer(text, raw));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ScanRawToKept(bool subtypeBody, ZvSatKeptText& kept) {
  ZvSatCharBuffer raw;
  ZV_CHECK(ScanRaw(subtypeBody, raw, &kept));
  ZV_CHECK(kept.SetText(raw.Data(), raw.Size()));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadUnknownData(ZvStdString& text) {
  ZV_CHECK(ScanRawToString(false, text));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadUnknownSubtypeData(ZvStdString& text) {
  ZV_CHECK(ScanRawToString(true, text));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadUnknownData(ZvSatKeptText& kept) {
  ZV_CHECK(ScanRawToKept(false, kept));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIInput::ReadUnknownSubtypeData(ZvSatKeptText& kept) {
  ZV_CHECK(ScanRawToKept(true, kept));
  return ZV_OK;
}
