/*
 * Tests the unit functions: meters per unit and the name of each code, which units are metric,
 * conversion factors between two units, and SimplifyUnits, which looks for a unit matching a unit
 * scaled by a factor. LengthInMeters, IsMetric and ConversionFactor end the process with code 1 on
 * codes they do not know. UnitsName instead names any unknown code "no units specified".
 */
#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cmath>
#include <limits>

#include "ZvStdString.h"
#include "ZvUnits.h"

namespace {

struct UnitRow {
  ZvUnits units;
  const char* word;
  double meters;
};

// Lengths are compared with EXPECT_EQ, so each entry is the exact double the code returns; "no
// units specified" counts as one meter.
const UnitRow kUnits[] = {
    {ZvUnitsInches, "inches", 0.0254},
    {ZvUnitsMillimeters, "millimeters", 0.001},
    {ZvUnitsFeet, "feet", 0.30479999999999996},
    {ZvUnitsMiles, "miles", 1609.3439999999998},
    {ZvUnitsMeters, "meters", 1.0},
    {ZvUnitsKilometers, "kilometers", 1000.0},
    {ZvUnitsMils, "mils", 2.54e-5},
    {ZvUnitsMicrons, "microns", 1e-6},
    {ZvUnitsCentimeters, "centimeters", 0.01},
    {ZvUnitsMicroinches, "microinches", 2.54e-8},
    {ZvUnitsNoUnitsSpecified, "no units specified", 1.0},
};

TEST(ZvUnitsTest, LengthsAndWordsOfEveryCode) {
  for (const UnitRow& row : kUnits) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(LengthInMeters(row.units), row.meters);
    ZvStdString name;
    EXPECT_EQ(UnitsName(row.units, name), 1000);
    EXPECT_STREQ(name.c_str(), row.word);
  }
  // Feet and miles are the double products, one unit in the last place below 0.3048 and
  // 1609.344.
  EXPECT_LT(LengthInMeters(ZvUnitsFeet), 0.3048);
  EXPECT_LT(LengthInMeters(ZvUnitsMiles), 1609.344);
}

// The name is overwritten even when it already held text, and codes far outside the enumeration,
// down to the smallest int32_t, get the same name.
TEST(ZvUnitsTest, NamesOfValuesOutsideTheEnumeration) {
  for (int32_t code : {10, 11, 256, -1, std::numeric_limits<int32_t>::min()}) {
    ZvStdString name("old");
    EXPECT_EQ(UnitsName(static_cast<ZvUnits>(code), name), 1000) << code;
    EXPECT_STREQ(name.c_str(), "no units specified") << code;
  }
}

TEST(ZvUnitsTest, MetricUnits) {
  const struct {
    ZvUnits units;
    bool metric;
  } rows[] = {{ZvUnitsInches, false},     {ZvUnitsMillimeters, true}, {ZvUnitsFeet, false},
              {ZvUnitsMiles, false},      {ZvUnitsMeters, true},      {ZvUnitsKilometers, true},
              {ZvUnitsMils, false},       {ZvUnitsMicrons, true},     {ZvUnitsCentimeters, true},
              {ZvUnitsMicroinches, false}};
  // ZvUnitsNoUnitsSpecified is left out because IsMetric ends the process on it.
  for (const auto& row : rows) EXPECT_EQ(IsMetric(row.units), row.metric) << row.units;
}

TEST(ZvUnitsTest, ConversionFactors) {
  const struct {
    ZvUnits first, second;
    double factor;
  } rows[] = {
      {ZvUnitsMillimeters, ZvUnitsInches, 25.4},
      {ZvUnitsMillimeters, ZvUnitsFeet, 304.79999999999995},
      {ZvUnitsMillimeters, ZvUnitsMiles, 1609343.9999999998},
      {ZvUnitsInches, ZvUnitsFeet, 11.999999999999998},
      {ZvUnitsFeet, ZvUnitsInches, 0.08333333333333334},
      {ZvUnitsMeters, ZvUnitsMillimeters, 0.001},
      {ZvUnitsMillimeters, ZvUnitsMeters, 1000.0},
  };
  // Each factor matches the second unit's meters divided by the first's. For example, 0.0254 /
  // 0.001 gives 25.4 millimeters per inch, and 0.30479999999999996 / 0.0254 gives
  // 11.999999999999998 inches per foot.
  for (const auto& row : rows) {
    EXPECT_EQ(ConversionFactor(row.first, row.second), row.factor)
        << row.first << " " << row.second;
  }
  // Equal codes and "no units specified" on either side give exactly 1.
  for (int32_t a = 0; a <= 10; ++a) {
    ZvUnits x = static_cast<ZvUnits>(a);
    EXPECT_EQ(ConversionFactor(x, x), 1.0);
    EXPECT_EQ(ConversionFactor(x, ZvUnitsNoUnitsSpecified), 1.0);
    EXPECT_EQ(ConversionFactor(ZvUnitsNoUnitsSpecified, x), 1.0);
  }
}

TEST(ZvUnitsTest, SimplifyUnits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    ZvUnits units;
    double factor;
    bool found;
    ZvUnits result;
  } rows[] = {
      {ZvUnitsMillimeters, 25.4, true, ZvUnitsInches},
      {ZvUnitsMillimeters, 25.5, true, ZvUnitsInches},
      {ZvUnitsMillimeters, 26.0, false, ZvUnitsMicroinches},
      {ZvUnitsMillimeters, 1000.0, true, ZvUnitsMeters},
      {ZvUnitsInches, 12.0, true, ZvUnitsFeet},
      {ZvUnitsNoUnitsSpecified, 0.001, true, ZvUnitsMillimeters},
      {ZvUnitsFeet, 1 + 5e-9, true, ZvUnitsFeet},
      {ZvUnitsFeet, 1 + 2e-8, true, ZvUnitsFeet},
      {ZvUnitsNoUnitsSpecified, 1.0, true, ZvUnitsNoUnitsSpecified},
      {ZvUnitsMillimeters, 0.0, false, ZvUnitsMicroinches},
      {ZvUnitsMillimeters, -25.4, false, ZvUnitsMicroinches},
      {ZvUnitsMillimeters, nan, false, ZvUnitsMicroinches},
      {ZvUnitsMillimeters, inf, false, ZvUnitsMicroinches},
      {ZvUnitsMillimeters, -inf, false, ZvUnitsMicroinches},
  };
  for (const auto& row : rows) {
    ZvUnits result = ZvUnitsMicroinches;  // left untouched when nothing is found
    EXPECT_EQ(SimplifyUnits(row.units, row.factor, result), row.found)
        << row.units << " " << row.factor;
    EXPECT_EQ(result, row.result) << row.units << " " << row.factor;
  }
}

using ZvUnitsDeathTest = ::testing::Test;

// Codes 11 and -1 have no length, IsMetric has no answer for "no units specified", and a bad
// second code stops ConversionFactor.
TEST_F(ZvUnitsDeathTest, UnknownUnitCodesEndTheProcess) {
  EXPECT_EXIT(LengthInMeters(static_cast<ZvUnits>(11)), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Unknown unit type"));
  EXPECT_EXIT(LengthInMeters(static_cast<ZvUnits>(-1)), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Unknown unit type"));
  EXPECT_EXIT(IsMetric(ZvUnitsNoUnitsSpecified), ::testing::ExitedWithCode(1),
              ZV_DEATH_RE("Unknown unit type"));
  EXPECT_EXIT(ConversionFactor(ZvUnitsInches, static_cast<ZvUnits>(12)),
              ::testing::ExitedWithCode(1), ZV_DEATH_RE("Unknown unit type"));
}

}  // namespace
