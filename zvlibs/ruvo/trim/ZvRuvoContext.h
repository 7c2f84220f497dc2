// The working context of the trimming layer while one trimmed surface becomes a kernel face: the
// kernel context, the message logger and the tolerances in force for that surface. The import
// makes a fresh context for every trimmed surface, so every tolerance change made while trimming
// lasts for that one surface; each change is announced through the logger.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvMessageLogger.h"
#include "ZvRounding.h"

class QkContext;
class QkCurve;
class QkSurface;

class ZvRuvoContext {
 public:
  ZvRuvoContext(const QkContext& context, ZvAbstractMessageLogger& logger, double tolerance3d,
                double tolerance2d)
      : m_context(&context),
        m_logger(&logger),
        m_tolerance3d(tolerance3d),
        m_tolerance2d(tolerance2d),
        m_singularityWidth(0.0),
        m_magnitude(0.0) {}

  // The logger's Send with the same severity and text; its result.
  ZvResultCode Send(ZvMessageSeverityClass severity, const char* text) {
    return m_logger->Send(severity, text);
  }
  void OverrideTolerance3d(double tolerance) { m_tolerance3d = tolerance; }
  void SetSingularityWidth(double width) { m_singularityWidth = width; }
  // Widens the magnitude of the coordinates that the trimmed surface is worked in (its surface's
  // and its loops' points), which sets the rounding of every length measured from them.
  void NoteMagnitude(double magnitude) {
    if (magnitude > m_magnitude) m_magnitude = magnitude;
  }

  const QkContext& GetContext() const { return *m_context; }
  ZvAbstractMessageLogger& GetLogger() const { return *m_logger; }
  double GetTolerance3d() const { return m_tolerance3d; }
  double GetTolerance2d() const { return m_tolerance2d; }
  double GetSingularityWidth() const { return m_singularityWidth; }
  double GetMagnitude() const { return m_magnitude; }
  // Lengths within this are the coordinates' rounding, not lengths (ZvRounding.h).
  double GetRounding() const { return ZvRoundingOf(m_magnitude); }
  // The 3D tolerance is never shrunk below this: the coordinates cannot hold less.
  double GetToleranceFloor() const { return ZvToleranceFloorOf(m_magnitude); }

 private:
  const QkContext* m_context;
  ZvAbstractMessageLogger* m_logger;
  double m_tolerance3d;
  double m_tolerance2d;
  double m_singularityWidth;
  double m_magnitude;  // the largest coordinate noted so far, in absolute value
};

// The largest coordinate, in absolute value, of the curve's ends and middle over its natural
// interval, or of the surface's corners and middle over its natural domain (points that cannot
// be evaluated count for nothing): the magnitude that its lengths are rounded at.
double ZvRuvoMagnitudeOf(const QkCurve& curve);
double ZvRuvoMagnitudeOf(const QkSurface& surface);

// Whether the 3D curve is degenerate within `tolerance`, or within the rounding of its own
// coordinates where that is larger: a pole's side a few thousand units out has a length of
// rounding.
bool ZvRuvoIsDegenerate3d(const QkCurve& curve, double tolerance);

// Sends the printf `format` filled with the arguments (doubles and integers only), numbers in
// the C convention whatever the thread's locale, through the context's logger; the logger's
// result, 1001 when the text does not fit in 511 characters.
ZvResultCode ZvRuvoSendFormatted(ZvRuvoContext& context, ZvMessageSeverityClass severity,
                                 const char* format, ...);
// A failure with `code` that says why: the filled `format` is logged as a warning and given to
// the failure trace with the code, so that the failure names its reason (ZvFailureReason).
// Returns `code`, or the logger's failure.
ZvResultCode ZvRuvoFailFormatted(ZvRuvoContext& context, ZvResultCode code, const char* format,
                                 ...);

// The two severities the trimming layer logs at.
constexpr ZvMessageSeverityClass kZvRuvoNote = ZvMessageSeverityClass(0);
constexpr ZvMessageSeverityClass kZvRuvoWarning = ZvMessageSeverityClass(1);
