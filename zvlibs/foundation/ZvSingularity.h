// A singularity record of the trimming layer, as the containers keep it: seven 64-bit words,
// the last two a parameter interval. Plain copies, no destructor.
#pragma once
#include <cstdint>

struct ZvSingularity {
  // The interval starts empty (minimum 1e20, maximum -1e20); the other words are left unset
  // for their owner to fill.
  ZvSingularity() : m_min(1e20), m_max(-1e20) {}

  uint64_t m_words[5];
  double m_min;
  double m_max;
};
