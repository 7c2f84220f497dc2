/*
 * Maps the translator's progress calls onto the host's double. StartCountdown sets the phase's
 * start value and step, Tick moves one step on, and Heartbeat moves into negative values. Each
 * call ends in SyncCounter, which looks for the host's abort value before it publishes m_current.
 * m_current, m_phase and m_step carry over between calls, so a countdown's ticks use the step its
 * StartCountdown set.
 */
#include "CDecimalTrackerInterface.h"

#include <atomic>

#include "ZvEntryTrace.h"

namespace {

constexpr ZvResultCode kUserAbort = 2319;

double LoadHost(double* value) {
  return std::atomic_ref<double>(*value).load(std::memory_order_relaxed);
}

void StoreHost(double* value, double v) {
  std::atomic_ref<double>(*value).store(v, std::memory_order_relaxed);
}

}  // namespace

CDecimalTrackerInterface::CDecimalTrackerInterface(double start, double end, double& progress)
    : m_start(start),
      m_end(end),
      m_progress(&progress),
      m_current(start),
      m_phase(0),
      m_phaseCount(3),
      m_step(0.0) {}

ZvResultCode CDecimalTrackerInterface::SyncCounter() {
  // The abort check comes before the store; storing first would overwrite the host's -1.0 and lose
  // the request.
  if (LoadHost(m_progress) == -1.0) ZV_ENTRY_FAIL_WITH(kUserAbort);
  StoreHost(m_progress, m_current);
  return ZV_OK;
}

ZvResultCode CDecimalTrackerInterface::Heartbeat() {
  if (m_current < 0.0) m_current -= 1.0;
  if (m_current == m_start) {
    ++m_phase;
    m_current = -2.0;
  }
  ZV_ENTRY_CHECK(SyncCounter());
  return ZV_OK;
}

ZvResultCode CDecimalTrackerInterface::StartCountdown(uint32_t count) {
  const uint32_t phase = ++m_phase;
  const uint32_t steps = count * m_phaseCount;  // as a 32-bit product, as the host expects
  m_step = (m_end - m_start) / static_cast<double>(steps);
  // With start 0, end 90, three phases and count 10, the step is 90 / 30 = 3 and phase 2 starts at
  // 90 / 3 * 1 = 30, so its ten ticks reach 60.
  m_current = (m_end - m_start) / m_phaseCount * (phase - 1) + m_start;
  if (phase > m_phaseCount) {
    m_current = m_end;
    m_step = 0.0;
  }
  ZV_ENTRY_CHECK(SyncCounter());
  return ZV_OK;
}

ZvResultCode CDecimalTrackerInterface::Tick() {
  if (m_current == -1.0) ZV_ENTRY_FAIL_WITH(kUserAbort);
  const double next = m_current + m_step;
  m_current = m_end < next ? m_end : next;
  ZV_ENTRY_CHECK(SyncCounter());
  return ZV_OK;
}

ZvResultCode CDecimalTrackerInterface::EndCountdown() {
  ZV_ENTRY_CHECK(SyncCounter());
  return ZV_OK;
}

void CDecimalTrackerInterface::SetNumberPhases(uint32_t count) { m_phaseCount = count; }
