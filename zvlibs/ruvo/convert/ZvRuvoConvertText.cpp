/*
 * Formats into a 512-byte stack buffer while a ZvTempLocale lives, then copies the text into the
 * caller's string.
 */
#include "ZvRuvoConvertText.h"

#include <cstdarg>
#include <cstdio>

#include "ZvRuvoConvertTrace.h"
#include "ZvTempLocale.h"

ZvResultCode ZvRuvoFormatText(ZvStdString& text, const char* format, ...) {
  char buffer[512];
  int written;
  {
    ZvTempLocale cLocale;
    va_list arguments;
    va_start(arguments, format);
    written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
  }
  // vsnprintf returns the length it needed, so 512 or more means the text was cut.
  if (written < 0 || written >= static_cast<int>(sizeof buffer)) ZV_RGO_FAIL_WITH(ZV_FAIL);
  text = buffer;
  if (text.IsOkay() != ZV_OK) ZV_RGO_FAIL_WITH(ZV_OUT_OF_MEMORY);
  return ZV_OK;
}
