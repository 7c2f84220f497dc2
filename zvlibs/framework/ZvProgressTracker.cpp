// Progress trackers and the persistent counter.
#include "ZvProgressTracker.h"

#include <cstdio>

#include "ZvLowLevelAscii.h"

// ---- ZvProgressTrackerInterface --------------------------------------------------------------

ZvResultCode ZvProgressTrackerInterface::Heartbeat() {
  // Heartbeat is pure virtual, so this body runs only through an explicitly qualified call from a
  // derived class.
  ZV_FAILURE("Pure virtual function ZvProgressTrackerInterface::Heartbeat called");
}

// The count is ignored, so a tracker that overrides only Heartbeat sees each phase start as
// another sign of life.
ZvResultCode ZvProgressTrackerInterface::StartCountdown(uint32_t) {
  ZvResultCode rc = Heartbeat();
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvProgressTrackerInterface::Tick() {
  ZvResultCode rc = Heartbeat();
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

ZvResultCode ZvProgressTrackerInterface::EndCountdown() {
  ZvResultCode rc = Heartbeat();
  if (rc != ZV_OK) ZV_FAIL_WITH(rc);
  return ZV_OK;
}

// ---- ZvVerboseTracker ------------------------------------------------------------------------

namespace {

// Flushing makes each line appear at once even when the standard output is buffered.
void PrintLine(const char* text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

ZvResultCode ZvVerboseTracker::Heartbeat() {
  PrintLine("Heartbeat");
  // Printed before forwarding, so the line shows even when the wrapped tracker fails; its code is
  // returned unchanged.
  return m_tracker.Heartbeat();
}

ZvResultCode ZvVerboseTracker::StartCountdown(uint32_t count) {
  char line[48];
  std::snprintf(line, sizeof line, "StartCountdown: %u", count);
  PrintLine(line);
  return m_tracker.StartCountdown(count);
}

ZvResultCode ZvVerboseTracker::Tick() {
  PrintLine("Tick");
  return m_tracker.Tick();
}

ZvResultCode ZvVerboseTracker::EndCountdown() {
  PrintLine("EndCountdown");
  return m_tracker.EndCountdown();
}

// ---- ZvProgressTrackerCountdownWrapper -------------------------------------------------------

ZvProgressTrackerCountdownWrapper::~ZvProgressTrackerCountdownWrapper() {
  // A destructor cannot return a code, so this closing call's result is dropped.
  if (m_tracker && !m_finished) (void)m_tracker->EndCountdown();
}

ZvResultCode ZvProgressTrackerCountdownWrapper::StartCountdown(uint32_t count) {
  return m_tracker ? m_tracker->StartCountdown(count) : ZV_OK;
}

ZvResultCode ZvProgressTrackerCountdownWrapper::Tick() {
  return m_tracker ? m_tracker->Tick() : ZV_OK;
}

ZvResultCode ZvProgressTrackerCountdownWrapper::EndCountdown() {
  // Set before forwarding, so the destructor sends no second EndCountdown even when this call
  // fails.
  m_finished = true;
  return m_tracker ? m_tracker->EndCountdown() : ZV_OK;
}

// ---- ZvPersistentCounter ---------------------------------------------------------------------

ZvResultCode ZvPersistentCounter::Open(const ZvStdString& fileName) {
  if (fileName.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);
  // Cleared first so that a failed Open makes the destructor write nothing, even after an earlier
  // Open succeeded.
  m_opened = false;
  m_fileName = fileName;
  if (m_fileName.IsOkay() != ZV_OK) ZV_FAIL_WITH(ZV_OUT_OF_MEMORY);

  // Any fopen failure here, not only a missing file, starts a new counter.
  std::FILE* probe = std::fopen(m_fileName.c_str(), "r");
  if (!probe) {
    // A new counter starts at 1.
    m_counter = 1;
    m_opened = true;
    return ZV_OK;
  }
  std::fclose(probe);

  ZvLowLevelAsciiReader reader;
  ZV_CHECK(reader.Open(m_fileName));
  int value = 0;
  ZV_CHECK(reader.ReadInt(value));
  // A negative number in the file wraps: -1 becomes 4294967295.
  m_counter = static_cast<uint32_t>(value);
  m_opened = true;
  return ZV_OK;
}

ZvPersistentCounter::~ZvPersistentCounter() {
  if (!m_opened || m_fileName.IsOkay() != ZV_OK) return;
  ZvLowLevelAsciiWriter writer;
  if (writer.Open(m_fileName) != ZV_OK) return;
  char text[16];
  // Written as signed: 4294967295 is stored as -1, which Open reads back as 4294967295; 16 bytes
  // fit "-2147483648\n" and its terminator.
  std::snprintf(text, sizeof text, "%d\n", static_cast<int32_t>(m_counter));
  ZvStdString line(text);
  if (line.IsOkay() != ZV_OK) {
    ZV_REPORT(ZV_OUT_OF_MEMORY);
    return;
  }
  ZvResultCode rc = writer.GetOutput()->PutString(line);
  if (rc != ZV_OK) ZV_REPORT(rc);
}
