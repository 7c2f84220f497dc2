// The 80-column record reader and the fixed-width field helpers.
#include "ZvLowLevelAscii80Reader.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <system_error>

#include "ZvStdAutoPtr.h"

namespace {

const uint32_t kColumns = 80;
// Preparation reads a sample of at most this many characters minus one (one line at most).
const uint64_t kSampleSize = 998;
// A sample shorter than this that ends before the end of input came from a line read that
// stopped early: the input has line ends.
const uint32_t kShortSample = 990;

inline bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends n bytes (NUL bytes included) to `s`; `bytes` has room for a terminator after them.
void AppendBytes(ZvStdString& s, char* bytes, uint32_t n) {
  if (n == 0) return;
  if (std::memchr(bytes, 0, n) == nullptr) {
    bytes[n] = 0;
    s += bytes;
  } else {
    s += ZvStdString(bytes, n);
  }
}

// An optional minus sign and the digits after it, up to the first other character or the end,
// as atoi reads them. False when the value lies outside the int range.
bool ParseSignedDigits(const char* p, const char* e, int& value) {
  const char* start = p;
  if (p != e && *p == '-') ++p;
  const char* digits = p;
  while (p != e && IsDigit(*p)) ++p;
  if (p == digits) {
    value = 0;
    return true;
  }
  int v = 0;
  std::from_chars_result r = std::from_chars(start, p, v);
  if (r.ec != std::errc()) return false;
  value = v;
  return true;
}

// The characters from the first digit or minus sign on, up to a NUL, as a decimal integer.
int ConvertFromFirstNumber(const char* p, const char* e) {
  const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(e - p)));
  if (nul) e = nul;
  while (p != e && !IsDigit(*p) && *p != '-') ++p;
  int value = 0;
  if (!ParseSignedDigits(p, e, value)) {
    ZV_REPORT(ZV_FAIL);
    return 0;
  }
  return value;
}

}  // namespace

// ---- ZvLowLevelAscii80Reader -----------------------------------------------------------------

ZvLowLevelAscii80Reader::ZvLowLevelAscii80Reader()
    : m_input(nullptr), m_ownsInput(false), m_keptSource(nullptr), m_noTerminators(false), m_twoCharTerminators(false) {}

ZvLowLevelAscii80Reader::~ZvLowLevelAscii80Reader() { ReleaseInput(); }

void ZvLowLevelAscii80Reader::ReleaseInput() {
  // The wrapper goes before the source it reads from.
  if (m_ownsInput) delete m_input;
  delete m_keptSource;
  m_input = nullptr;
  m_keptSource = nullptr;
  m_ownsInput = false;
  m_noTerminators = false;
  m_twoCharTerminators = false;
}

ZvResultCode ZvLowLevelAscii80Reader::AttachInput(ZvLowLevelAsciiInput& input) {
  ReleaseInput();
  m_input = &input;
  ZV_CHECK(PrepInputSource());
  return ZV_OK;
}

ZvResultCode ZvLowLevelAscii80Reader::Open(const ZvStdString& name) {
  ZvStdAutoPtr<ZvLowLevelAsciiFileInput> file(new ZvLowLevelAsciiFileInput);
  if (file.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(file->Open(name));
  ReleaseInput();
  m_input = file.release();
  m_ownsInput = true;
  ZV_CHECK(PrepInputSource());
  return ZV_OK;
}

bool ZvLowLevelAscii80Reader::EndOfFile() { return m_input ? m_input->EndOfFile() : true; }

ZvResultCode ZvLowLevelAscii80Reader::PrepInputSource() {
  if (!m_input->IsGetStringAvailable() || !m_input->IsPutBackCharAvailable() || !m_input->IsRewindAvailable()) {
    ZvLowLevelAsciiInput* wrapper = new ZvSmarterLowLevelAsciiInput(*m_input);
    if (!wrapper) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
    if (m_ownsInput) {
      delete m_keptSource;
      m_keptSource = m_input;
    }
    m_input = wrapper;
    m_ownsInput = true;
  }
  if (m_input->EndOfFile()) ZV_FAIL_WITH(ZV_FAIL);

  ZvStdString sample;
  ZV_CHECK(m_input->GetString(kSampleSize, sample));
  if (sample.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);

  m_noTerminators = true;
  m_twoCharTerminators = false;
  uint32_t length = sample.length();
  uint32_t searched = length;
  for (uint32_t i = 0; i < length; ++i) {
    if (!IsLineEnd(sample[i])) continue;
    m_noTerminators = false;
    searched = i + 1;
    char next = 0;
    bool haveNext = false;
    if (i + 1 < length) {
      next = sample[i + 1];
      haveNext = true;
    } else {
      ZV_CHECK(m_input->GetChar(next));
      haveNext = !m_input->EndOfFile();
    }
    // Any pair counts, a line followed by an empty one included.
    if (haveNext && IsLineEnd(next)) m_twoCharTerminators = true;
    break;
  }
  if (searched < kShortSample && !m_input->EndOfFile()) m_noTerminators = false;

  ZV_CHECK(m_input->Rewind());
  return ZV_OK;
}

// One character; `atEnd` when the read met the end of input (no character).
inline ZvResultCode ZvLowLevelAscii80Reader::Read(char& c, bool& atEnd) {
  ZV_CHECK(m_input->GetChar(c));
  atEnd = m_input->EndOfFile();
  return ZV_OK;
}

ZvResultCode ZvLowLevelAscii80Reader::ReadLine(ZvStdString& record) {
  record = "";
  if (record.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  if (!m_input) ZV_FAIL_WITH(ZV_FAIL);
  if (m_input->EndOfFile()) return ZV_OK;

  char columns[kColumns + 1];
  uint32_t n = 0;
  char c = 0;
  bool atEnd = false;
  if (m_noTerminators) {
    while (n < kColumns) {
      ZV_CHECK(Read(c, atEnd));
      if (atEnd) break;
      columns[n++] = c;
    }
  } else {
    // Line ends left over from earlier lines, and empty lines, give no records.
    do {
      ZV_CHECK(Read(c, atEnd));
      if (atEnd) return ZV_OK;
    } while (IsLineEnd(c));
    bool terminated = false;
    for (;;) {
      if (n < kColumns) columns[n++] = c;  // columns past 80 are dropped
      ZV_CHECK(Read(c, atEnd));
      if (atEnd) break;  // a last line without terminator
      if (IsLineEnd(c)) {
        terminated = true;
        break;
      }
    }
    if (terminated && m_twoCharTerminators) {
      // The second character of the pair, and any empty lines after it.
      for (;;) {
        ZV_CHECK(Read(c, atEnd));
        if (atEnd) break;
        if (!IsLineEnd(c)) {
          ZV_CHECK(m_input->PutBackChar(c));
          break;
        }
      }
    }
  }
  AppendBytes(record, columns, n);
  if (record.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}

bool ZvLowLevelAscii80Reader::HasProperLineNumber(const ZvStdString& record, unsigned firstColumn, unsigned endColumn) {
  ZV_ASSERT(firstColumn < endColumn);
  if (endColumn > record.length()) return false;
  unsigned i = firstColumn;
  while (i < endColumn && record[i] == ' ') ++i;
  if (i == endColumn) return false;
  for (; i < endColumn; ++i) {
    if (!IsDigit(record[i])) return false;
  }
  return true;
}

// ---- Fixed-width fields ----------------------------------------------------------------------

int FixedStringToInt(const char* text) {
  if (!text) return 0;
  return ConvertFromFirstNumber(text, text + std::strlen(text));
}

int FixedStringToInt(const ZvStdString& text) {
  if (text.InError()) return 0;
  return ConvertFromFirstNumber(text.begin(), text.end());
}

bool FixedStringToInt(const ZvStdString& field, unsigned width, int& value) {
  if (field.InError() || field.length() != width) return false;
  const char* p = field.begin();
  const char* e = field.end();
  while (p != e && *p == ' ') ++p;
  const char* number = p;
  if (p != e && *p == '-') ++p;
  while (p != e && IsDigit(*p)) ++p;
  if (p != e) return false;
  int v = 0;
  if (!ParseSignedDigits(number, e, v)) return false;
  value = v;
  return true;
}

int FieldToInt(const ZvStdString& record, unsigned position, unsigned length) {
  ZV_ASSERT(length < 15);
  if (record.InError()) return 0;
  uint32_t size = record.length();
  if (position >= size) return 0;
  uint32_t n = size - position < length ? size - position : length;
  const char* p = record.begin() + position;
  return ConvertFromFirstNumber(p, p + n);
}

ZvStdString IntToFixedString(int value, unsigned width, bool zeroFill) {
  char digits[16];
  std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
  uint32_t length = static_cast<uint32_t>(r.ptr - digits);
  ZV_ASSERT(length <= width);
  ZvStdString text(width, zeroFill ? '0' : ' ');
  if (text.IsOkay() != ZV_OK) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return text;
  }
  if (width == 0) return text;
  char* out = text.begin();
  if (zeroFill && value < 0) {
    // The zeros go between the sign and the digits.
    out[0] = '-';
    std::memcpy(out + width - (length - 1), digits + 1, length - 1);
  } else {
    std::memcpy(out + width - length, digits, length);
  }
  return text;
}

namespace {

// The text placed left or right in a field of blanks of the given width; the text must fit
// unless `truncate` allows cutting it.
ZvStdString PlaceInField(const char* text, uint32_t length, unsigned width, bool right, bool truncate) {
  if (!truncate) ZV_ASSERT(length <= width);
  if (length > width) length = width;
  ZvStdString field(width, ' ');
  if (field.IsOkay() != ZV_OK) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return field;
  }
  if (length != 0) std::memcpy(field.begin() + (right ? width - length : 0), text, length);
  return field;
}

}  // namespace

ZvStdString PadString(const char* text, unsigned width) {
  if (!text) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return ZvStdString(static_cast<const char*>(nullptr));
  }
  return PlaceInField(text, static_cast<uint32_t>(std::strlen(text)), width, false, false);
}

ZvStdString PadString(const ZvStdString& text, unsigned width) {
  if (text.InError()) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return text;
  }
  return PlaceInField(text.begin(), text.length(), width, false, false);
}

ZvStdString PadStringRightJustified(const ZvStdString& text, unsigned width) {
  if (text.InError()) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return text;
  }
  return PlaceInField(text.begin(), text.length(), width, true, false);
}

ZvStdString PadTruncateString(const ZvStdString& text, unsigned width) {
  if (text.InError()) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return text;
  }
  return PlaceInField(text.begin(), text.length(), width, false, true);
}
