// Progress trackers, the countdown scope and the persistent counter file.
#pragma once
#include <cstdint>

#include "ZvCommon.h"
#include "ZvStdString.h"

// Progress callback: phases (countdowns), their steps (ticks) and plain signs of life. Any answer
// other than 1000 asks the caller to stop.
class ZvProgressTrackerInterface {
 public:
  ZvProgressTrackerInterface() = default;
  ZvProgressTrackerInterface(const ZvProgressTrackerInterface&) = default;
  ZvProgressTrackerInterface& operator=(const ZvProgressTrackerInterface&) = default;
  virtual ~ZvProgressTrackerInterface() {}

  // A sign of life without a measure of progress. The base body ends the process.
  virtual ZvResultCode Heartbeat() = 0;
  // The defaults below answer Heartbeat.
  virtual ZvResultCode StartCountdown(uint32_t count);
  virtual ZvResultCode Tick();
  virtual ZvResultCode EndCountdown();
};

// Prints every call on the standard output and passes it on to the wrapped tracker.
class ZvVerboseTracker : public ZvProgressTrackerInterface {
 public:
  explicit ZvVerboseTracker(ZvProgressTrackerInterface& tracker) : m_tracker(tracker) {}
  ZvVerboseTracker(const ZvVerboseTracker& other)
      : ZvProgressTrackerInterface(other), m_tracker(other.m_tracker) {}
  ZvVerboseTracker& operator=(const ZvVerboseTracker&) = delete;
  ~ZvVerboseTracker() override {}

  ZvResultCode Heartbeat() override;
  ZvResultCode StartCountdown(uint32_t count) override;
  ZvResultCode Tick() override;
  ZvResultCode EndCountdown() override;

 private:
  ZvProgressTrackerInterface& m_tracker;
};

// A scope for one countdown on a tracker that may be null: a countdown left early is still
// ended when the scope ends.
class ZvProgressTrackerCountdownWrapper {
 public:
  explicit ZvProgressTrackerCountdownWrapper(ZvProgressTrackerInterface* tracker)
      : m_tracker(tracker), m_finished(false) {}
  ZvProgressTrackerCountdownWrapper(const ZvProgressTrackerCountdownWrapper&) = default;
  ZvProgressTrackerCountdownWrapper& operator=(const ZvProgressTrackerCountdownWrapper&) = default;
  ~ZvProgressTrackerCountdownWrapper();

  ZvResultCode StartCountdown(uint32_t count);
  ZvResultCode Tick();
  ZvResultCode EndCountdown();

 private:
  ZvProgressTrackerInterface* m_tracker;
  bool m_finished;
};

// A number kept in a text file from one run to the next: Open reads it (a missing file starts
// at 1), Next hands numbers out, and destruction writes the next number back.
class ZvPersistentCounter {
 public:
  ZvPersistentCounter() : m_counter(0), m_opened(false) {}
  ZvPersistentCounter(const ZvPersistentCounter&) = default;
  ZvPersistentCounter& operator=(const ZvPersistentCounter&) = default;
  // Writes the counter back, but only for a counter whose Open succeeded, so that a file that
  // held no readable number is left as it was.
  ~ZvPersistentCounter();

  ZvResultCode Open(const ZvStdString& fileName);
  // The current number; the counter then moves on by one.
  uint32_t Next() { return m_counter++; }

 private:
  ZvStdString m_fileName;
  uint32_t m_counter;
  bool m_opened;
};
