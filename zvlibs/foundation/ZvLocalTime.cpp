// The local time as text.
#include "ZvLocalTime.h"

#include <cstdio>

bool ZvLocalTimeText(std::time_t when, char* text, size_t size) {
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!text || size == 0) return false;
  text[0] = 0;
  std::tm parts{};
  // Each thread its own broken-down time: localtime_r, or localtime_s on Windows (arguments
  // the other way round, 0 on success).
#if defined(_WIN32)
  if (localtime_s(&parts, &when) != 0) return false;
#else
  if (!localtime_r(&when, &parts)) return false;
#endif
  if (parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11)
    return false;
  const int written = std::snprintf(text, size, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n",
                                    kDays[parts.tm_wday], kMonths[parts.tm_mon], parts.tm_mday,
                                    parts.tm_hour, parts.tm_min, parts.tm_sec,
                                    parts.tm_year + 1900);
  if (written < 0 || static_cast<size_t>(written) >= size) {
    text[0] = 0;
    return false;
  }
  return true;
}
