// Per-thread locale switch and number text.
#include "ZvTempLocale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The newest switch of this thread.
thread_local ZvTempLocale* t_top = nullptr;

#if defined(_WIN32)
// Windows (see the header): a switch alive on this thread puts the C convention in force.
bool CConventionInForce() { return t_top != nullptr; }

// The process locale's decimal point when it is not ".", else null.
const char* OtherRadix() {
  const lconv* conventions = localeconv();
  const char* radix = conventions ? conventions->decimal_point : nullptr;
  return radix && radix[0] && std::strcmp(radix, ".") != 0 ? radix : nullptr;
}

// Turns `radix` back into a point within the number that `format` (one double conversion) wrote
// into `buffer` for `value`: the number starts where the text of the format's part before its
// conversion ends, so that a radix among the format's own characters stays as it is.
void RadixToPoint(char* buffer, const char* format, double value, const char* radix) {
  size_t start = 0;
  while (format[start] && !(format[start] == '%' && format[start + 1] != '%'))
    start += format[start] == '%' ? 2 : 1;
  if (!format[start]) return;
  size_t end = start + 1;
  while (format[end] && !std::strchr("aAeEfFgG", format[end])) ++end;
  if (!format[end]) return;
  ++end;
  char head[256];
  char conversion[64];
  if (start >= sizeof head || end - start >= sizeof conversion) return;
  std::memcpy(head, format, start);
  head[start] = 0;
  std::memcpy(conversion, format + start, end - start);
  conversion[end - start] = 0;
  const int before = std::snprintf(nullptr, 0, head);
  const int length = std::snprintf(nullptr, 0, conversion, value);
  if (before < 0 || length <= 0) return;
  char* number = buffer + before;
  char* found = std::strstr(number, radix);
  const size_t width = std::strlen(radix);
  if (!found || found + width > number + length) return;
  *found = '.';
  std::memmove(found + 1, found + width, std::strlen(found + width) + 1);
}

// The characters that can belong to a number strtod reads (hexadecimal, exponents, inf and nan
// with its parenthesised tail), white space before it included.
bool MayBelongToNumber(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         std::strchr(" \t\n\v\f\r+-.()_", c) != nullptr;
}

// strtod in the C convention under a process locale whose decimal point is `radix`: the text
// up to the first character of that radix (which a C number never holds), each point turned
// into the radix.
double CStrtod(const char* text, const char* radix) {
  const size_t width = std::strlen(radix);
  size_t length = 0;
  size_t points = 0;
  while (text[length] && text[length] != radix[0] && MayBelongToNumber(text[length])) {
    if (text[length] == '.') ++points;
    ++length;
  }
  char local[512];
  const size_t size = length + points * (width - 1) + 1;
  char* copy = size <= sizeof local ? local : static_cast<char*>(std::malloc(size));
  if (!copy) return 0.0;
  char* out = copy;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '.') {
      std::memcpy(out, radix, width);
      out += width;
    } else {
      *out++ = text[i];
    }
  }
  *out = 0;
  const double value = std::strtod(copy, nullptr);
  if (copy != local) std::free(copy);
  return value;
}
#endif

}  // namespace

ZvTempLocale::ZvTempLocale(const char* name)
    : m_locale(Handle(0)), m_previous(Handle(0)), m_below(nullptr), m_above(nullptr) {
  if (!name) return;
#if defined(_WIN32)
  if (std::strcmp(name, "C") != 0 && std::strcmp(name, "POSIX") != 0) return;
  m_locale = 1;
#else
  locale_t wanted = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (wanted == static_cast<locale_t>(0)) return;
  locale_t previous = uselocale(wanted);
  if (previous == static_cast<locale_t>(0)) {
    freelocale(wanted);
    return;
  }
  m_locale = wanted;
  m_previous = previous;
#endif
  m_below = t_top;
  if (m_below) m_below->m_above = this;
  t_top = this;
}

ZvTempLocale::~ZvTempLocale() {
  if (m_locale == Handle(0)) return;
  if (m_above) {
    // Ended before a newer switch: that one restores what this one found.
    m_above->m_previous = m_previous;
    m_above->m_below = m_below;
  } else {
#if !defined(_WIN32)
    uselocale(m_previous);
#endif
    t_top = m_below;
  }
  if (m_below) m_below->m_above = m_above;
#if !defined(_WIN32)
  freelocale(m_locale);
#endif
}

ZvResultCode ZvDoubleToString(char* buffer, size_t size, const char* format, double value) {
  if (!buffer || size == 0 || !format) {
    ZV_REPORT(ZV_FAIL);
    return ZV_FAIL;
  }
  int written = std::snprintf(buffer, size, format, value);
  if (written < 0 || static_cast<size_t>(written) >= size) {
    buffer[0] = 0;
    ZV_REPORT(ZV_FAIL);
    return ZV_FAIL;
  }
#if defined(_WIN32)
  if (CConventionInForce())
    if (const char* radix = OtherRadix()) RadixToPoint(buffer, format, value, radix);
#endif
  return ZV_OK;
}

double ZvStringToDouble(const char* text) {
  if (!text) return 0.0;
#if defined(_WIN32)
  if (CConventionInForce())
    if (const char* radix = OtherRadix()) return CStrtod(text, radix);
#endif
  return std::strtod(text, nullptr);
}

double ZvCStringToDouble(const char* text) {
  if (!text) return 0.0;
#if defined(_WIN32)
  ZvTempLocale numbers;
  return ZvStringToDouble(text);
#else
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return cLocale ? strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
#endif
}
