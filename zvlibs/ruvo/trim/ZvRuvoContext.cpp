/*
 * Formats trimming messages and measures geometry for ZvRuvoContext. Both send functions hand
 * their argument list to one formatter. It fills a 512-byte buffer and logs the text, and for a
 * failure it also traces the text with its code. The magnitude functions keep the largest
 * coordinate over a few sampled parameters, and the degeneracy test uses that magnitude to choose
 * its tolerance.
 */
#include "ZvRuvoContext.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "ZvRuvoTrimTrace.h"
#include "ZvTempLocale.h"
#include "qk/QkCurve.h"
#include "qk/QkExtent1d.h"
#include "qk/QkExtent2d.h"
#include "qk/QkSurface.h"

namespace {

// Sends the filled `format` (numbers in the C convention) at `severity`; with a `traced` code
// other than 1000 the words go to the failure trace with it too, and that code is the answer.
ZvResultCode SendFormatted(ZvRuvoContext& context, ZvMessageSeverityClass severity,
                           ZvResultCode traced, const char* format, va_list arguments) {
  char buffer[512];
  int written;
  {
    // The block ends cLocale before Send, so only the formatting runs under it.
    ZvTempLocale cLocale;
    written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  }
  // vsnprintf returns the full length it wanted, so a 600-character text gives 600 and fails here
  // before anything is sent.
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
  // ZV_OK as the traced code makes this a plain log with no trace entry.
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

namespace {

double MagnitudeOf(const QkVector3d& p) { return ZvMagnitudeOf(p.x, p.y, p.z); }

}  // namespace

double ZvRuvoMagnitudeOf(const QkCurve& curve) {
  const QkExtent1d interval = curve.GetNaturalInterval();
  double magnitude = 0.0;
  for (const double f : {0.0, 0.5, 1.0}) {
    QkVector3d p;
    // Fractions 0, 0.5 and 1 of [2, 6] give t = 2, 4, 6. An unbounded interval gives a non-finite
    // t, which is skipped.
    const double t = interval.GetMin() + f * (interval.GetMax() - interval.GetMin());
    if (std::isfinite(t) && curve.EvaluatePoint(t, p) == ZV_OK)
      magnitude = std::fmax(magnitude, MagnitudeOf(p));
  }
  // fmax drops a NaN operand, but an infinite coordinate survives the loop, so it is reported as
  // 0.
  return std::isfinite(magnitude) ? magnitude : 0.0;
}

double ZvRuvoMagnitudeOf(const QkSurface& surface) {
  const QkExtent2d domain = surface.GetNaturalUVDomain();
  double magnitude = 0.0;
  for (const double fu : {0.0, 0.5, 1.0})
    for (const double fv : {0.0, 0.5, 1.0}) {
      QkVector3d p;
      const QkVector2d uv = domain.Evaluate(fu, fv);
      if (std::isfinite(uv.x) && std::isfinite(uv.y) && surface.EvaluatePoint(uv, p) == ZV_OK)
        magnitude = std::fmax(magnitude, MagnitudeOf(p));
    }
  return std::isfinite(magnitude) ? magnitude : 0.0;
}

bool ZvRuvoIsDegenerate3d(const QkCurve& curve, double tolerance) {
  // The rounding comes from this curve's own sampled magnitude, not from the context's.
  return curve.IsDegenerate(ZvAtLeastRounding(tolerance, ZvRuvoMagnitudeOf(curve))) != 0;
}
