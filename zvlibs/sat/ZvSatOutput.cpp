// The SAT token writer.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include "ZvSatBlend.h"
#include "ZvSatBoundary.h"
#include "ZvOptions.h"
#include "ZvSatStream.h"

namespace {

// A write with no character sink behind it.
constexpr ZvResultCode kWriteFailure = 2004;

// "%.<precision>g" without the locale.
uint32_t FormatGeneral(double value, char* buffer, int precision) {
  std::to_chars_result r =
      std::to_chars(buffer, buffer + 48, value, std::chars_format::general, precision);
  return r.ec == std::errc() ? static_cast<uint32_t>(r.ptr - buffer) : 0;
}

// "%#.<precision>g": as "%.<precision>g", with the trailing zeros kept and a decimal point
// always present.
uint32_t FormatAlternate(double value, char* buffer, int precision) {
  char plain[48];
  uint32_t n = FormatGeneral(value, plain, precision);
  if (n == 0) return 0;
  const char* exponent = static_cast<const char*>(std::memchr(plain, 'e', n));
  uint32_t mantissaEnd = exponent ? static_cast<uint32_t>(exponent - plain) : n;
  // Significant digits shown: from the first non-zero digit on (all digits for a zero).
  uint32_t significant = 0;
  uint32_t digits = 0;
  bool started = false;
  bool point = false;
  for (uint32_t i = 0; i < mantissaEnd; ++i) {
    char c = plain[i];
    if (c == '.') {
      point = true;
    } else if (c >= '0' && c <= '9') {
      ++digits;
      if (c != '0') started = true;
      if (started) ++significant;
    }
  }
  if (!started) significant = digits;
  uint32_t out = 0;
  std::memcpy(buffer, plain, mantissaEnd);
  out = mantissaEnd;
  if (!point) buffer[out++] = '.';
  for (uint32_t k = significant; k < static_cast<uint32_t>(precision); ++k) buffer[out++] = '0';
  std::memcpy(buffer + out, plain + mantissaEnd, n - mantissaEnd);
  return out + (n - mantissaEnd);
}

bool ReadsBack(const char* text, uint32_t length, double value) {
  double back = 0.0;
  std::from_chars_result r = std::from_chars(text, text + length, back);
  return r.ec == std::errc() && r.ptr == text + length && back == value &&
         std::signbit(back) == std::signbit(value);
}

// Lays out `count` significant digits (no more than `precision`) with the decimal exponent of
// the first as "%.<precision>g" does (`alternate`: "%#.<precision>g", trailing zeros and the
// point kept). Answers the length.
uint32_t LayOut(bool negative, const char* digits, uint32_t count, int exponent, int precision,
                bool alternate, char* buffer) {
  char padded[24];
  std::memcpy(padded, digits, count);
  uint32_t shown = count;
  if (alternate) {
    while (shown < static_cast<uint32_t>(precision)) padded[shown++] = '0';
  }
  uint32_t out = 0;
  if (negative) buffer[out++] = '-';
  if (exponent < -4 || exponent >= precision) {
    buffer[out++] = padded[0];
    if (shown > 1 || alternate) buffer[out++] = '.';
    std::memcpy(buffer + out, padded + 1, shown - 1);
    out += shown - 1;
    buffer[out++] = 'e';
    buffer[out++] = exponent < 0 ? '-' : '+';
    uint32_t magnitude = static_cast<uint32_t>(exponent < 0 ? -exponent : exponent);
    if (magnitude >= 100) buffer[out++] = static_cast<char>('0' + magnitude / 100);
    buffer[out++] = static_cast<char>('0' + magnitude / 10 % 10);
    buffer[out++] = static_cast<char>('0' + magnitude % 10);
    return out;
  }
  if (exponent < 0) {
    buffer[out++] = '0';
    buffer[out++] = '.';
    for (int i = -1; i > exponent; --i) buffer[out++] = '0';
    std::memcpy(buffer + out, padded, shown);
    return out + shown;
  }
  const uint32_t whole = static_cast<uint32_t>(exponent) + 1;
  for (uint32_t i = 0; i < whole; ++i) buffer[out++] = i < shown ? padded[i] : '0';
  if (shown > whole || alternate) buffer[out++] = '.';
  if (shown > whole) {
    std::memcpy(buffer + out, padded + whole, shown - whole);
    out += shown - whole;
  }
  return out;
}

// The text of the value under the writer's rule, the long way: format, and take 17 digits when
// the text does not read back.
uint32_t FormatChecked(double value, bool integral, char* buffer) {
  uint32_t n = integral ? FormatGeneral(value, buffer, 6) : FormatAlternate(value, buffer, 16);
  if (n != 0 && ReadsBack(buffer, n, value)) return n;
  return integral ? FormatGeneral(value, buffer, 17) : FormatAlternate(value, buffer, 17);
}

}  // namespace

// The shortest text that reads back (std::to_chars) settles most values at once. With k
// significant digits, a text of p digits reads back exactly when k <= p; and when k is 16 or
// 17, the shortest digits are the value rounded to k digits (the closest of that length), so
// they are the digits that "%#.16g" or "%#.17g" would show. Integral values of up to six
// digits are shown by "%g" as their shortest digits. The rest is formatted as before, without
// the check where its outcome is known. Powers of two, whose rounding interval is lopsided,
// and values below the normal range take the long way.
uint32_t ZvSatFormatReal(double value, char* buffer) {
  if (!std::isfinite(value)) return 0;
  const bool integral = value == std::ceil(value);
  if (value == 0.0) {
    uint32_t n = 0;
    if (std::signbit(value)) buffer[n++] = '-';
    buffer[n++] = '0';
    return n;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const uint64_t fraction = bits & ((1ull << 52) - 1);
  const uint64_t biased = (bits >> 52) & 0x7FF;
  if (fraction == 0 || biased == 0) return FormatChecked(value, integral, buffer);

  char shortest[40];
  std::to_chars_result r =
      std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
  if (r.ec != std::errc()) return FormatChecked(value, integral, buffer);
  const char* p = shortest;
  const bool negative = *p == '-';
  if (negative) ++p;
  char digits[24];
  uint32_t count = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[count++] = *p;
  }
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
  if (integral) {
    if (count <= 6) return LayOut(negative, digits, count, exponent, 6, false, buffer);
    return FormatGeneral(value, buffer, 17);
  }
  if (count >= 16) return LayOut(negative, digits, count, exponent, count, true, buffer);
  return FormatAlternate(value, buffer, 16);
}

// ---- Abstract output -------------------------------------------------------------------------

ZvResultCode ZvSatAbstractOutput::WriteId(const ZvStdString& word) {
  ZV_CHECK(WriteWord(word));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteEnum(const ZvStdString& word) {
  ZV_CHECK(WriteWord(word));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteNewLine() { return ZV_OK; }

ZvResultCode ZvSatAbstractOutput::Flush() { return ZV_OK; }

ZvResultCode ZvSatAbstractOutput::WriteSubtype(const ZvSatSubtype* subtype) {
  ZV_CHECK(m_exporter.WriteSubtype(*this, subtype));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteCurve(const ZvSatCurveBase* curve) {
  if (!curve) {
    ZV_CHECK(WriteWord("null_curve"));
    return ZV_OK;
  }
  ZV_CHECK(WriteWord(curve->GetTypeName()));
  ZV_CHECK(curve->Write(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteSurface(const ZvSatSurfaceBase* surface) {
  if (!surface) {
    ZV_CHECK(WriteWord("null_surface"));
    return ZV_OK;
  }
  ZV_CHECK(WriteWord(surface->GetTypeName()));
  ZV_CHECK(surface->Write(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WritePcurve(const ZvSatPcurveBase* pcurve) {
  ZV_CHECK(zv_assert2(pcurve != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(WriteWord(pcurve->GetTypeName()));
  ZV_CHECK(pcurve->Write(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteBlendSupport(const ZvSatBlendSupportBase* support) {
  ZV_CHECK(zv_assert2(support != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(WriteWord(support->GetTypeName()));
  ZV_CHECK(support->Write(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteBoundaryGeom(const ZvSatBoundaryGeomBase* geom) {
  ZV_CHECK(zv_assert2(geom != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(WriteWord(geom->GetTypeName()));
  ZV_CHECK(geom->Write(*this));
  return ZV_OK;
}

ZvResultCode ZvSatAbstractOutput::WriteVarRadius(const ZvSatVarRadius* radius) {
  ZV_CHECK(zv_assert2(radius != nullptr, __FILE__, __LINE__, ZV_ASSERT_FAILURE));
  ZV_CHECK(WriteWord(radius->GetTypeName()));
  ZV_CHECK(radius->Write(*this));
  return ZV_OK;
}

// ---- Text output -----------------------------------------------------------------------------

// The file a SAT text writer opens by name: block writes through stdio, whose own buffer is
// flushed and checked by the writer, so that no failed byte goes unnoticed.
class ZvSatFileSink : public ZvLowLevelAsciiOutput {
 public:
  ZvSatFileSink(std::FILE* file, const char* name) : m_file(file), m_name(name) {}
  ~ZvSatFileSink() override {
    if (m_file) std::fclose(m_file);
  }
  ZvSatFileSink(const ZvSatFileSink&) = delete;
  ZvSatFileSink& operator=(const ZvSatFileSink&) = delete;

  ZvResultCode PutChar(char c) override { return PutChars(&c, 1); }
  ZvResultCode PutChars(const char* text, uint32_t length) override {
    if (m_file == nullptr) {
      m_error = EBADF;
      return kWriteFailure;
    }
    if (length != 0 && std::fwrite(text, 1, length, m_file) != length) {
      m_error = errno != 0 ? errno : EIO;
      return kWriteFailure;
    }
    return ZV_OK;
  }
  // The stdio buffer to the system; the error number when that fails, else 0.
  int FlushToSystem() {
    if (m_file == nullptr) return EBADF;
    errno = 0;
    if (std::fflush(m_file) != 0 || std::ferror(m_file)) return errno != 0 ? errno : EIO;
    return 0;
  }
  // Flushed, synchronised with the disk and closed; the error number when any step fails.
  int Close() {
    if (m_file == nullptr) return 0;
    int error = FlushToSystem();
#if !defined(_WIN32)
    if (error == 0 && fsync(fileno(m_file)) != 0 && errno != EINVAL && errno != EROFS) error = errno;
#endif
    errno = 0;
    if (std::fclose(m_file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    m_file = nullptr;
    return error;
  }
  int Error() const { return m_error; }
  bool IsOpen() const { return m_file != nullptr; }
  const std::string& Name() const { return m_name; }

 private:
  std::FILE* m_file;
  std::string m_name;
  int m_error = 0;
};

ZvSatStandardASCIIOutput::~ZvSatStandardASCIIOutput() {
  // What is still buffered goes out before an owned file is closed; a failure here has no one
  // left to hear of it beyond the trace.
  if (m_file) {
    Close();
  } else {
    Flush();
  }
  delete m_file;
}

ZvResultCode ZvSatStandardASCIIOutput::Open(const ZvStdString& path) {
  if (path.IsOkay() != ZV_OK || path.InError()) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A file opened before is finished first (what it still buffers goes there); its failure
  // does not stop the new one.
  if (m_file) {
    Close();
    delete m_file;
    m_file = nullptr;
  }
  m_used = 0;
  m_depth = 0;
  // Binary: the characters as given, with no line-end translation on Windows.
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  if (file == nullptr) ZV_FAIL_WITH(kWriteFailure);
  ZvSatFileSink* sink = new (std::nothrow) ZvSatFileSink(file, path.c_str());
  if (sink == nullptr) {
    std::fclose(file);
    ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  }
  m_file = sink;
  ZV_CHECK(m_writer.AttachOutput(*sink));
  m_hasSink = true;
  m_failure = ZV_OK;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::FileFailure(int error, const char* what) {
  m_failure = kWriteFailure;
  const std::string text = "the SAT file \"" + (m_file ? m_file->Name() : std::string()) +
                           "\" " + what + ": " + std::strerror(error != 0 ? error : EIO);
  qkos_ErrorMessage(kWriteFailure, __FILE__, static_cast<uint32_t>(__LINE__), text.c_str());
  return kWriteFailure;
}

bool ZvSatStandardASCIIOutput::CloseFile() {
  if (m_file == nullptr || !m_file->IsOpen()) return true;
  const int error = m_file->Close();
  bool ok = true;
  if (error != 0) {
    FileFailure(error, "could not be completed");
    ok = false;
  }
  // The sink stays (closed, it refuses every write) as long as the writer points at it.
  return ok;
}

ZvResultCode ZvSatStandardASCIIOutput::Close() {
  ZvResultCode rc = Flush();
  if (m_file == nullptr || !m_file->IsOpen()) {
    if (rc != ZV_OK) ZV_FAIL_WITH(rc);
    return ZV_OK;
  }
  const bool closed = CloseFile();
  if (rc == ZV_OK && !closed) rc = kWriteFailure;
  if (rc != ZV_OK) {
    m_failure = rc;
    ZV_FAIL_WITH(rc);
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::Open(const ZvStdString& path,
                                            const ZvExportOptions& options) {
  if (options.OpenOutput.IsDataPresent() && options.OpenOutput.Get() != nullptr) {
    ZV_CHECK(AttachOutput(*options.OpenOutput.Get()));
    return ZV_OK;
  }
  ZV_CHECK(Open(path));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::AttachOutput(ZvLowLevelAsciiOutput& output) {
  ZV_CHECK(m_writer.AttachOutput(output));
  m_hasSink = true;
  m_failure = ZV_OK;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::Flush() {
  if (m_failure != ZV_OK) ZV_FAIL_WITH(m_failure);
  if (m_used == 0) return ZV_OK;
  if (!m_hasSink) {
    m_failure = kWriteFailure;
    ZV_FAIL_WITH(m_failure);
  }
  const uint32_t used = m_used;
  m_used = 0;
  ZvResultCode rc = m_writer.PutChars(m_buffer, used);
  if (rc != ZV_OK) {
    if (m_file) ZV_FAIL_WITH(FileFailure(m_file->Error(), "was cut short"));
    m_failure = rc;
    ZV_FAIL_WITH(rc);
  }
  if (m_file) {
    const int error = m_file->FlushToSystem();
    if (error != 0) ZV_FAIL_WITH(FileFailure(error, "was cut short"));
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::PutSlow(const char* text, uint32_t length) {
  if (m_failure != ZV_OK) ZV_FAIL_WITH(m_failure);
  while (length != 0) {
    if (m_used == kBufferSize) ZV_CHECK(Flush());
    uint32_t chunk = kBufferSize - m_used;
    if (chunk > length) chunk = length;
    std::memcpy(m_buffer + m_used, text, chunk);
    m_used += chunk;
    text += chunk;
    length -= chunk;
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::PutTextWord(const char* word, uint32_t length) {
  // An empty word would leave a bare blank that reads back as nothing.
  if (length == 0) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(Put(word, length));
  ZV_CHECK(Put(' '));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteInt(unsigned int value) {
  char text[16];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  *r.ptr++ = ' ';
  ZV_CHECK(Put(text, static_cast<uint32_t>(r.ptr - text)));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteInt(int value) {
  char text[16];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  *r.ptr++ = ' ';
  ZV_CHECK(Put(text, static_cast<uint32_t>(r.ptr - text)));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteLong(int32_t value) {
  ZV_CHECK(WriteInt(static_cast<int>(value)));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteReal(double value) {
  // Formatted in place when the buffer has room for the longest text.
  if (m_failure == ZV_OK && kBufferSize - m_used >= 64) {
    uint32_t n = ZvSatFormatReal(value, m_buffer + m_used);
    if (n == 0) ZV_FAIL_WITH(ZV_FAIL);
    m_used += n;
    m_buffer[m_used++] = ' ';
    return ZV_OK;
  }
  char text[64];
  uint32_t n = ZvSatFormatReal(value, text);
  // Infinite and not-a-number values have no text that reads back.
  if (n == 0) ZV_FAIL_WITH(ZV_FAIL);
  text[n++] = ' ';
  ZV_CHECK(Put(text, n));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteString(const ZvStdString& value) {
  if (value.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // A string that holds a line end is marked, so that it reads back (ZvSatStringNeedsCountMark).
  if (ZvSatStringNeedsCountMark(value.begin(), value.length())) ZV_CHECK(Put('@'));
  ZV_CHECK(WriteInt(value.length()));
  ZV_CHECK(Put(value.begin(), value.length()));
  ZV_CHECK(Put(' '));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteWord(const ZvStdString& word) {
  if (word.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(PutTextWord(word.begin(), word.length()));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteWord(const char* word) {
  ZV_CHECK(PutTextWord(word ? word : "", word ? static_cast<uint32_t>(std::strlen(word)) : 0));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WritePointer(const int& index) {
  ZV_CHECK(Put('$'));
  ZV_CHECK(WriteInt(index));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteBool(bool value) {
  if (GetVersion() >= 200) ZV_FAIL_WITH(ZV_FAIL);
  ZV_CHECK(WriteInt(value ? 1 : 0));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteLogical(bool value, const ZvStdString& falseWord,
                                                    const ZvStdString& trueWord) {
  if (falseWord.IsOkay() != ZV_OK || trueWord.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  const ZvStdString& word = value ? trueWord : falseWord;
  ZV_CHECK(PutTextWord(word.begin(), word.length()));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteLogical(bool value, const char* falseWord,
                                                    const char* trueWord) {
  if (!falseWord || !trueWord) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(WriteWord(value ? trueWord : falseWord));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteInterval(const ZvSatInterval& value) {
  if (value.lowBounded) {
    ZV_CHECK(Put("F ", 2));
    ZV_CHECK(WriteReal(value.low));
  } else {
    ZV_CHECK(Put("I ", 2));
  }
  if (value.highBounded) {
    ZV_CHECK(Put("F ", 2));
    ZV_CHECK(WriteReal(value.high));
  } else {
    ZV_CHECK(Put("I ", 2));
  }
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WritePosition(const ZvSatPosition& value) {
  ZV_CHECK(WriteReal(value.x));
  ZV_CHECK(WriteReal(value.y));
  ZV_CHECK(WriteReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteVector(const ZvSatVector& value) {
  ZV_CHECK(WriteReal(value.x));
  ZV_CHECK(WriteReal(value.y));
  ZV_CHECK(WriteReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteUnitVector(const ZvSatUnitVector& value) {
  ZV_CHECK(WriteReal(value.x));
  ZV_CHECK(WriteReal(value.y));
  ZV_CHECK(WriteReal(value.z));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteSubtypeStart() {
  ZV_CHECK(Put("{ ", 2));
  ++m_depth;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteSubtypeEnd() {
  ZV_CHECK(Put("} ", 2));
  if (m_depth != 0) --m_depth;
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteUnknownData(const ZvStdString& text) {
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(Put(text.begin(), text.length()));
  ZV_CHECK(Put(' '));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteUnknownSubtypeData(const ZvStdString& text) {
  ZV_CHECK(WriteUnknownData(text));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteRawText(const char* text, uint32_t length) {
  if (length != 0) ZV_CHECK(Put(text, length));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteTerminator() {
  ZV_CHECK(Put('#'));
  // The record is complete: the next one starts unindented.
  m_depth = 0;
  ZV_CHECK(WriteNewLine());
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteSequenceNumber(unsigned int index) {
  ZV_CHECK(Put('-'));
  ZV_CHECK(WriteInt(index));
  return ZV_OK;
}

ZvResultCode ZvSatStandardASCIIOutput::WriteNewLine() {
  ZV_CHECK(Put('\n'));
  if (m_depth > 0) ZV_CHECK(Put("    ", 4));
  return ZV_OK;
}
