// Per-thread locale switch and number text.
#include "ZvTempLocale.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The newest switch of this thread.
thread_local ZvTempLocale* t_top = nullptr;

}  // namespace

ZvTempLocale::ZvTempLocale(const char* name)
    : m_locale(static_cast<locale_t>(0)),
      m_previous(static_cast<locale_t>(0)),
      m_below(nullptr),
      m_above(nullptr) {
  if (!name) return;
  locale_t wanted = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (wanted == static_cast<locale_t>(0)) return;
  locale_t previous = uselocale(wanted);
  if (previous == static_cast<locale_t>(0)) {
    freelocale(wanted);
    return;
  }
  m_locale = wanted;
  m_previous = previous;
  m_below = t_top;
  if (m_below) m_below->m_above = this;
  t_top = this;
}

ZvTempLocale::~ZvTempLocale() {
  if (m_locale == static_cast<locale_t>(0)) return;
  if (m_above) {
    // Ended before a newer switch: that one restores what this one found.
    m_above->m_previous = m_previous;
    m_above->m_below = m_below;
  } else {
    uselocale(m_previous);
    t_top = m_below;
  }
  if (m_below) m_below->m_above = m_above;
  freelocale(m_locale);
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
  return ZV_OK;
}

double ZvStringToDouble(const char* text) { return text ? std::strtod(text, nullptr) : 0.0; }
