// Number text under the C locale: a scoped locale switch and the two conversions between
// doubles and text used by the text readers and writers.
#pragma once
#include <locale.h>

#include <cstddef>

#include "ZvCommon.h"

// Switches the locale of the calling thread for its lifetime (default "C", so that numbers are
// written and read with a decimal point). The process locale and other threads are not
// touched. An unknown name, or null, leaves the locale as it is. The objects alive on a thread
// form a stack: the newest one is in force, and when all are gone the thread's earlier locale
// is back, in whatever order they end. An object ends on the thread that made it.
//
// Windows: its C runtime (msvcrt) has one locale for the whole process and none per thread, so
// there the switch takes the names "C" and "POSIX" only, and what it puts in force is the C
// convention of the two conversions below (ZvDoubleToString, ZvStringToDouble) on this thread;
// the runtime's own printf and strtod keep following the process locale.
class ZvTempLocale {
 public:
  explicit ZvTempLocale(const char* name = "C");
  ~ZvTempLocale();
  ZvTempLocale(const ZvTempLocale&) = delete;
  ZvTempLocale& operator=(const ZvTempLocale&) = delete;

  // True when the switch took place.
  bool IsSwitched() const { return m_locale != Handle(0); }

 private:
#if defined(_WIN32)
  using Handle = int;  // 1: the C convention; 0: nothing
#else
  using Handle = locale_t;
#endif
  Handle m_locale;        // the locale this object put in force, or 0
  Handle m_previous;      // the locale in force before it, handed on when it ends
  ZvTempLocale* m_below;  // the switch that was in force before this one
  ZvTempLocale* m_above;  // the switch made while this one was in force
};

// Formats `value` with the printf `format` (one double conversion) into `buffer` of `size`
// bytes, using the calling thread's locale. Returns 1000, or 1001 with a trace entry and an
// empty text when the result does not fit or the format is refused.
ZvResultCode ZvDoubleToString(char* buffer, size_t size, const char* format, double value);
template <size_t N>
inline ZvResultCode ZvDoubleToString(char (&buffer)[N], const char* format, double value) {
  return ZvDoubleToString(buffer, N, format, value);
}

// The number at the start of `text` (white space skipped, longest numeric prefix, like atof),
// using the calling thread's locale; 0.0 when there is none.
double ZvStringToDouble(const char* text);

// The same in the C convention whatever the thread's locale, with no switch made.
double ZvCStringToDouble(const char* text);
