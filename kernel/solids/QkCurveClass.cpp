// Stand-in for the kernel's curve classification: its own copy of the intervals.
#include "qk/QkCurveClass.h"

#include <new>

QkCurveClass::QkCurveClass(const QkCurve* curve, const QkExtent1d& interval,
                           const QkCurve* second, double tolerance, uint32_t count,
                           const QkCurveInterval* intervals)
    : m_curve(curve), m_second(second), m_tolerance(tolerance), m_interval(interval),
      m_value(0), m_intervals(nullptr), m_count(0), m_value2(0), m_ignoreTangency(0),
      m_rayFire(0), m_refine3D(0) {
  if (!TakeIntervals(intervals ? count : 0, intervals))
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

QkCurveClass::QkCurveClass(const QkCurveClass& other)
    : QkObject(other), m_curve(other.m_curve), m_second(other.m_second),
      m_tolerance(other.m_tolerance), m_interval(other.m_interval), m_value(other.m_value),
      m_intervals(nullptr), m_count(0), m_value2(other.m_value2),
      m_ignoreTangency(other.m_ignoreTangency), m_rayFire(other.m_rayFire),
      m_refine3D(other.m_refine3D) {
  if (!TakeIntervals(other.m_count, other.m_intervals))
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
}

QkCurveClass& QkCurveClass::operator=(const QkCurveClass& other) {
  if (&other == this) return *this;
  QkCurveInterval* keptIntervals = m_intervals;
  uint32_t keptCount = m_count;
  const QkContext* keptContext = m_context;
  QkObject::operator=(other);
  m_intervals = nullptr;
  m_count = 0;
  if (!TakeIntervals(other.m_count, other.m_intervals)) {
    m_context = keptContext;
    m_intervals = keptIntervals;
    m_count = keptCount;
    qkos_ErrorMessage(1002, __FILE__, __LINE__, nullptr);
    return *this;
  }
  qkos_Free(keptIntervals, nullptr);
  m_curve = other.m_curve;
  m_second = other.m_second;
  m_tolerance = other.m_tolerance;
  m_interval = other.m_interval;
  m_value = other.m_value;
  m_value2 = other.m_value2;
  m_ignoreTangency = other.m_ignoreTangency;
  m_rayFire = other.m_rayFire;
  m_refine3D = other.m_refine3D;
  return *this;
}

QkCurveClass::~QkCurveClass() { FreeIntervals(); }

bool QkCurveClass::TakeIntervals(uint32_t count, const QkCurveInterval* intervals) {
  if (count == 0) return true;
  void* block = qkos_Calloc(count, sizeof(QkCurveInterval), GetMemPool());
  if (!block) return false;
  m_intervals = static_cast<QkCurveInterval*>(block);
  for (uint32_t i = 0; i < count; ++i) new (&m_intervals[i]) QkCurveInterval(intervals[i]);
  m_count = count;
  return true;
}

void QkCurveClass::FreeIntervals() {
  qkos_Free(m_intervals, nullptr);
  m_intervals = nullptr;
  m_count = 0;
}
