#include "ZvRuvoContext.h"

#include <cstdarg>
#include <cstdio>

#include "ZvRuvoTrimTrace.h"
#include "ZvTempLocale.h"

namespace {

// Sends the filled `format` (numbers in the C convention) at `severity`; with a `traced` code
// other than 1000 the words go to the failure trace with it too, and that code is the answer.
ZvResultCode SendFormatted(ZvRuvoContext& context, ZvMessageSeverityClass severity,
                           ZvResultCode traced, const char* format, va_list arguments) {
  char buffer[512];
  int written;
  {
    ZvTempLocale cLocale;
    written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  }
  if (written < 0 || written >= static_cast<int>(sizeof buffer)) ZV_RTR_FAIL_WITH(ZV_FAIL);
  ZV_RTR_CHECK(context.Send(severity, buffer));
  if (traced == ZV_OK) return ZV_OK;
  qkos_ErrorMessage(traced, ZV_RUVO_TRIM, static_cast<uint32_t>(__LINE__), buffer);
  return traced;
}

}  // namespace

ZvResultCode ZvRuvoSendFormatted(ZvRuvoContext& context, ZvMessageSeverityClass severity,
                                 const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZvResultCode rc = SendFormatted(context, severity, ZV_OK, format, arguments);
  va_end(arguments);
  return rc;
}

ZvResultCode ZvRuvoFailFormatted(ZvRuvoContext& context, ZvResultCode code, const char* format,
                                 ...) {
  va_list arguments;
  va_start(arguments, format);
  const ZvResultCode rc = SendFormatted(context, kZvRuvoWarning, code, format, arguments);
  va_end(arguments);
  return rc;
}
