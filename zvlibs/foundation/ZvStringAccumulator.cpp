// The string accumulator's out-of-line members.
#include "ZvStringAccumulator.h"

ZvStringAccumulator::~ZvStringAccumulator() { ZvFree(m_buffer); }

const char* ZvStringAccumulator::c_str() const {
  // Nothing has been appended yet: there is no buffer to terminate.
  if (!m_buffer) return "";
  m_buffer[m_length] = 0;
  return m_buffer;
}
