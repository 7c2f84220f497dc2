// Writing and reading the fields of Gexa records.
#include "ZvGexaRecordText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace {

constexpr unsigned kNurbsWidth = 18;
constexpr int kNurbsDecimals = 16;
constexpr int kRealDigits = 15;

// Lowercase digits indexed by a 4-bit value; the reader's HexValue accepts either case.
const char kHexDigits[] = "0123456789abcdef";

// Value of one hex digit, or -1 for any other character, which makes the reader fail.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A count word: decimal digits only, below 2^31.
bool ParseCount(const ZvStdString& word, uint32_t& count) {
  const char* p = word.begin();
  const char* e = word.end();
  if (p == e) return false;
  // Every character is checked first, so a sign, blank or letter anywhere in the word fails before
  // from_chars runs; from_chars alone would stop at the first non-digit. Example: "12a" fails
  // here.
  for (const char* q = p; q != e; ++q)
    if (*q < '0' || *q > '9') return false;
  std::from_chars_result r = std::from_chars(p, e, count);
  // An overflowing word gives result_out_of_range; the bound below 0x7FFFFFFF is the same limit
  // the writer's HexText keeps, so every count written reads back.
  return r.ec == std::errc() && r.ptr == e && count < 0x7FFFFFFFu;
}

}  // namespace

uint64_t zv_wstrlen(const char16_t* text) {
  uint64_t n = 0;
  // A null text counts as empty: 0.
  if (text)
    while (text[n] != 0) ++n;
  return n;
}

// ---- ZvGexaRecordWriter ----------------------------------------------------------------------

ZvResultCode ZvGexaRecordWriter::Item(const char* text, uint32_t length) {
  // The blank goes only between items, so a line never starts with one: Int(1) then Int(2) makes
  // "1 2".
  if (m_line.Length() != 0) ZV_CHECK(m_line += ' ');
  for (uint32_t i = 0; i < length; ++i) ZV_CHECK(m_line += text[i]);
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Tag(const char* tag) {
  ZV_CHECK(Word(tag));
  ZV_CHECK(EndLine());
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Int(int32_t value) {
  // 16 characters hold any int32_t, which needs at most 11, as in "-2147483648".
  char text[16];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
  ZV_CHECK(Item(text, static_cast<uint32_t>(r.ptr - text)));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Real(double value) {
  // Only finite numbers read back; near the largest double the 15 digits round beyond it.
  if (!std::isfinite(value)) ZV_FAIL_WITH(ZV_FAIL);
  char text[48];
  std::to_chars_result r =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, kRealDigits);
  // The general form with precision 15 is the "%.15g" text: 0.1 becomes "0.1" and 1e20 becomes
  // "1e+20".
  if (r.ec != std::errc()) ZV_FAIL_WITH(ZV_FAIL);
  if (std::fabs(value) > 1e308) {
    double back = 0;
    // Example: the largest double prints as 1.79769313486232e+308, which lies above the largest
    // double, so from_chars reports result_out_of_range and the value is refused before anything
    // reaches the line.
    if (std::from_chars(text, r.ptr, back).ec != std::errc()) ZV_FAIL_WITH(ZV_FAIL);
  }
  ZV_CHECK(Item(text, static_cast<uint32_t>(r.ptr - text)));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::NurbsReal(double value) {
  if (!std::isfinite(value)) ZV_FAIL_WITH(ZV_FAIL);
  // The fixed form of the largest double has 309 integer digits, plus sign, point and 16 decimals,
  // so 400 characters hold every finite value.
  char digits[400];
  std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value,
                                         std::chars_format::fixed, kNurbsDecimals);
  if (r.ec != std::errc()) ZV_FAIL_WITH(ZV_FAIL);
  uint32_t length = static_cast<uint32_t>(r.ptr - digits);
  // Right-aligned in a field of at least 18 characters.
  char text[400 + kNurbsWidth];
  uint32_t pad = length < kNurbsWidth ? kNurbsWidth - length : 0;
  std::memset(text, ' ', pad);
  std::memcpy(text + pad, digits, length);
  ZV_CHECK(Item(text, pad + length));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Word(const char* word) {
  ZV_CHECK(Item(word, static_cast<uint32_t>(std::strlen(word))));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::HexText(uint64_t count, const void* units,
                                         unsigned bytesPerUnit) {
  if (count >= 0x7FFFFFFFu) ZV_FAIL_WITH(ZV_FAIL);
  char number[24];
  std::to_chars_result r = std::to_chars(number, number + sizeof number, count);
  ZV_CHECK(Item(number, static_cast<uint32_t>(r.ptr - number)));
  // An empty text is the count word alone; the reader reads no hex word after a count of 0.
  if (count == 0) return ZV_OK;
  // The blank and the digits are appended straight to the line, not through Item, so all digits
  // form one word after the count: "ab" becomes "2 6162".
  ZV_CHECK(m_line += ' ');
  for (uint64_t i = 0; i < count; ++i) {
    uint32_t unit = bytesPerUnit == 1 ? static_cast<const unsigned char*>(units)[i]
                                      : static_cast<const char16_t*>(units)[i];
    // Most significant digit first: four digits per 16-bit unit (shifts 12, 8, 4, 0) and two per
    // byte (shifts 4, 0). For example, u"A" gives "1 0041".
    for (int shift = 8 * static_cast<int>(bytesPerUnit) - 4; shift >= 0; shift -= 4)
      ZV_CHECK(m_line += kHexDigits[(unit >> shift) & 0xF]);
  }
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Text(const char* text) {
  if (!text) {
    ZV_CHECK(Word("-"));
    return ZV_OK;
  }
  ZV_CHECK(HexText(std::strlen(text), text, 1));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Text(const char16_t* text) {
  if (!text) {
    ZV_CHECK(Word("-"));
    return ZV_OK;
  }
  ZV_CHECK(HexText(zv_wstrlen(text), text, 2));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::Text(const ZvStdString& text) {
  // A string whose storage failed is reported as out of memory instead of being written as a
  // shorter text.
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  ZV_CHECK(HexText(text.length(), text.begin(), 1));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::EndLine() {
  ZV_CHECK(m_line += '\n');
  ZvResultCode rc = m_output.PutChars(m_line.c_str(), m_line.Length());
  // The line is cleared before the result is checked, so after a failed output the next line
  // starts empty.
  m_line.Clear();
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvGexaRecordWriter::EndLineAfterBlank() {
  // Appended directly, so the blank follows the row's last entry instead of opening an empty item.
  ZV_CHECK(m_line += ' ');
  ZV_CHECK(EndLine());
  return ZV_OK;
}

// ---- ZvGexaRecordReader ----------------------------------------------------------------------

ZvResultCode ZvGexaRecordReader::Int(int32_t& value) {
  int v = 0;
  ZV_CHECK(m_reader.ReadInt(v));
  value = v;
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Count(int32_t& value) {
  int32_t v = 0;
  ZV_CHECK(Int(v));
  // A negative count fails with value left as it was.
  if (v < 0) ZV_FAIL_WITH(ZV_FAIL);
  value = v;
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Real(double& value) {
  double v = 0;
  ZV_CHECK(m_reader.ReadDouble(v));
  // A value that is not finite fails and value keeps its old content.
  if (!std::isfinite(v)) ZV_FAIL_WITH(ZV_FAIL);
  value = v;
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Word(ZvStdString& word) {
  ZV_CHECK(m_reader.ReadWord(word));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::HexText(unsigned bytesPerUnit, void*& units, uint32_t& count,
                                         bool& missing) {
  // Outputs are reset first, so every failure leaves units null, count 0 and missing false, with
  // nothing for the caller to free.
  units = nullptr;
  count = 0;
  missing = false;
  ZvStdString word;
  ZV_CHECK(m_reader.ReadWord(word));
  if (word == "-") {
    missing = true;
    return ZV_OK;
  }
  if (!ParseCount(word, count)) ZV_FAIL_WITH(ZV_FAIL);
  ZvStdString hex;
  // A count of 0 has no hex word after it, so none is read. Otherwise the word must hold exactly 2
  // digits per byte: count 3 of 16-bit units needs 12 digits. The 64-bit product cannot overflow
  // for a count below 2^31.
  if (count != 0) {
    ZV_CHECK(m_reader.ReadWord(hex));
    // The units are all there before anything is allocated for them.
    if (uint64_t(hex.length()) != uint64_t(count) * 2 * bytesPerUnit) ZV_FAIL_WITH(ZV_FAIL);
  }
  // One unit more than count, zeroed by calloc, gives the terminating zero; a count of 0 still
  // gets one zero unit, an empty terminated text.
  unsigned char* block = static_cast<unsigned char*>(
      std::calloc(static_cast<size_t>(count) + 1, bytesPerUnit));
  if (!block) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // With count 0 no hex word was read and the loop below does not run.
  const char* digits = count ? hex.begin() : nullptr;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t unit = 0;
    // Each unit takes 2 * bytesPerUnit digits, most significant first: "0041" gives 4 * 16 + 1 =
    // 65.
    for (unsigned k = 0; k < 2 * bytesPerUnit; ++k) {
      int v = HexValue(*digits++);
      // A non-hex character frees the block before failing, so units stay null for the caller.
      if (v < 0) {
        std::free(block);
        ZV_FAIL_WITH(ZV_FAIL);
      }
      unit = (unit << 4) | static_cast<uint32_t>(v);
    }
    // The block is filled as bytes or as 16-bit units, matching the unit size given to calloc.
    if (bytesPerUnit == 1)
      block[i] = static_cast<unsigned char>(unit);
    else
      reinterpret_cast<char16_t*>(block)[i] = static_cast<char16_t>(unit);
  }
  units = block;
  return ZV_OK;
}

namespace {

// A NUL-terminated text read from its units: a zero unit inside it could not be kept.
template <class Unit>
ZvResultCode TakeTerminated(void* units, uint32_t count, Unit*& text) {
  Unit* typed = static_cast<Unit*>(units);
  for (uint32_t i = 0; i < count; ++i) {
    // A zero unit would end the text early for anyone reading it as terminated, so the text is
    // refused and the block freed.
    if (typed[i] == 0) {
      std::free(units);
      ZV_FAIL_WITH(ZV_FAIL);
    }
  }
  // The block now belongs to text; the caller frees it with std::free.
  text = typed;
  return ZV_OK;
}

}  // namespace

template <class Unit>
ZvResultCode ZvGexaRecordReader::TerminatedText(Unit*& text) {
  void* units = nullptr;
  uint32_t count = 0;
  bool missing = false;
  ZV_CHECK(HexText(sizeof(Unit), units, count, missing));
  // Set only after HexText succeeds: when HexText fails, text keeps its old value; for "-" it
  // becomes null.
  text = nullptr;
  if (missing) return ZV_OK;
  ZV_CHECK(TakeTerminated(units, count, text));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Text(char*& text) {
  ZV_CHECK(TerminatedText(text));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Text(char16_t*& text) {
  ZV_CHECK(TerminatedText(text));
  return ZV_OK;
}

ZvResultCode ZvGexaRecordReader::Text(ZvStdString& text) {
  void* units = nullptr;
  uint32_t count = 0;
  bool missing = false;
  ZV_CHECK(HexText(1, units, count, missing));
  // A ZvStdString has no missing state, so "-" fails here although the pointer overloads accept
  // it.
  if (missing) ZV_FAIL_WITH(ZV_FAIL);
  text = ZvStdString(static_cast<const char*>(units), count);
  // Freed before IsOkay is checked, so the block is released on both outcomes.
  std::free(units);
  if (text.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}
