// The host's progress object: the translator's countdowns, ticks and heartbeats mapped onto one
// number in a double that the host owns, which the host also uses to ask for an abort by writing
// -1.0 into it. The range [start, end] is split into `phaseCount` equal parts, one per
// countdown; negative values other than -1.0 are heartbeats (busy, no measure of how far).
//
// The host double is read with a relaxed atomic load and written with a relaxed atomic store,
// so a host that writes -1.0 from another thread is well defined; no lock is taken.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvProgressTracker.h"

class CDecimalTrackerInterface : public ZvProgressTrackerInterface {
 public:
  CDecimalTrackerInterface(double start, double end, double& progress);
  // Copies every member: the copy publishes into the same host double.
  CDecimalTrackerInterface(const CDecimalTrackerInterface& other) = default;
  CDecimalTrackerInterface& operator=(const CDecimalTrackerInterface&) = default;
  ~CDecimalTrackerInterface() override {}

  // Current below 0: one further down; then, at the start of the range, the next phase begins
  // with the heartbeat value -2. Publishes.
  ZvResultCode Heartbeat() override;
  // The next phase: its share of the range divided into `count` steps; past the last phase the
  // end at once with no step. Publishes.
  ZvResultCode StartCountdown(uint32_t count) override;
  // One step on, never past the end. Publishes.
  ZvResultCode Tick() override;
  // Publishes the current value again.
  ZvResultCode EndCountdown() override;
  virtual void SetNumberPhases(uint32_t count);

  double GetCurrent() const { return m_current; }
  uint32_t GetPhase() const { return m_phase; }
  uint32_t GetNumberPhases() const { return m_phaseCount; }

 protected:
  // 2319 (traced, nothing written) when the host double holds -1.0, else writes the current
  // value into it and answers 1000.
  ZvResultCode SyncCounter();

 private:
  double m_start;
  double m_end;
  double* m_progress;
  double m_current;
  uint32_t m_phase;
  uint32_t m_phaseCount;
  double m_step;
};
