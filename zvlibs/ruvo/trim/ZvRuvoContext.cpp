#include "ZvRuvoContext.h"

#include <cstdarg>
#include <cstdio>

#include "ZvRuvoTrimTrace.h"
#include "ZvTempLocale.h"

ZvResultCode ZvRuvoSendFormatted(ZvRuvoContext& context, ZvMessageSeverityClass severity,
                                 const char* format, ...) {
  char buffer[512];
  int written;
  {
    ZvTempLocale cLocale;
    va_list arguments;
    va_start(arguments, format);
    written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
  }
  if (written < 0 || written >= static_cast<int>(sizeof buffer)) ZV_RTR_FAIL_WITH(ZV_FAIL);
  return context.Send(severity, buffer);
}
