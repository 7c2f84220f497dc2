// QkDisplayParameters: the settings the kernel's display code builds graphics with.
#pragma once
#include <cstdint>

// How objects are drawn; the values are the kernel's (0 by default).
enum QkGraphicsModeType : int32_t {
  QK_GRAPHICS_MODE_NONE = 0,
};

class QkDisplayParameters {
 public:
  // Graphics mode 0. The kernel leaves the other members unset; here they are 0.
  QkDisplayParameters()
      : m_mode(QK_GRAPHICS_MODE_NONE), m_count(0), m_a(0.0), m_b(0.0), m_word(0), m_values{0, 0},
        m_c(0.0), m_d(0.0) {}
  // The four given, then 0, 4, 4, 1.0 and 2.0.
  QkDisplayParameters(QkGraphicsModeType mode, int n, double a, double b)
      : m_mode(mode), m_count(n), m_a(a), m_b(b), m_word(0), m_values{4, 4}, m_c(1.0), m_d(2.0) {}
  QkDisplayParameters(const QkDisplayParameters&) = default;
  QkDisplayParameters& operator=(const QkDisplayParameters&) = default;

  QkGraphicsModeType GetGraphicsMode() const { return m_mode; }

 protected:
  QkGraphicsModeType m_mode;
  int32_t m_count;
  double m_a;
  double m_b;
  uint64_t m_word;
  int32_t m_values[2];
  double m_c;
  double m_d;
};
