// The writer's real texts against their definition: "%g" for integral values and "%#.16g" for
// the others, each kept only when it reads back to the same value, else 17 digits ("%.17g",
// "%#.17g"), over values of every kind. Reading back is the correctly rounded conversion
// (std::from_chars), which the reader uses too: the C library's strtod of some platforms is not
// correctly rounded.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ZvSatStream.h"

namespace {

std::string Reference(double value) {
  const bool integral = value == std::ceil(value);
  char text[64];
  std::snprintf(text, sizeof text, integral ? "%g" : "%#.16g", value);
  const bool negative = text[0] == '-';
  double back = 0;
  std::from_chars(text + negative, text + std::strlen(text), back);
  if (negative) back = -back;
  if (back == value && std::signbit(back) == std::signbit(value)) return text;
  std::snprintf(text, sizeof text, integral ? "%.17g" : "%#.17g", value);
  return text;
}

std::string Formatted(double value) {
  char text[64];
  uint32_t n = ZvSatFormatReal(value, text);
  return std::string(text, n);
}

TEST(ZvSatRealText, MatchesItsDefinition) {
  std::vector<double> values = {0.0,    -0.0,   1.0,     -3.0,   0.5,    0.1,     2.5,
                                12.0,   1e300,  1234567, 1e23,   -1e-300, 9.1,    8.1,
                                1e-5,   1e-4,   123456,  999999.5, 1e16,  1e15,  0.3,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max()};
  std::mt19937_64 random(7);
  for (int i = 0; i < 40000; ++i) {
    // Any bit pattern that is a finite value.
    uint64_t bits = random();
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
    // Short decimals and integers, as real files hold them.
    double scale = std::pow(10.0, static_cast<int>(random() % 40) - 20);
    values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) *
                     scale);
    values.push_back(static_cast<double>(random() % 100000) / 1000.0);
    values.push_back(std::ldexp(1.0, static_cast<int>(random() % 2000) - 1000));
    values.push_back(std::uniform_real_distribution<double>(-100.0, 100.0)(random));
    values.push_back(static_cast<double>(random() >> (random() % 64)));
  }
  for (double v : values) ASSERT_EQ(Formatted(v), Reference(v)) << std::hexfloat << v;
}

}  // namespace
