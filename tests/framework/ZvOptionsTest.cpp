/*
 * Checks that the import and export option records start with every field absent, and that copying
 * or assigning a record carries each field's presence over together with its value. IsDataPresent
 * reports presence and Get reports the stored value.
 */
#include <gtest/gtest.h>

#include "ZvOptions.h"

namespace {

// Only the fields listed here are checked, so a new field needs its own line.
TEST(ZvOptionsTest, NewRecordsHaveNothingSet) {
  ZvImportOptions in;
  EXPECT_FALSE(in.OpenInput.IsDataPresent());
  EXPECT_FALSE(in.Override3DTolerance.IsDataPresent());
  EXPECT_FALSE(in.Scale3DTolerance.IsDataPresent());
  EXPECT_FALSE(in.AllSurfacesBeBreps.IsDataPresent());
  EXPECT_FALSE(in.ExplodeSolids.IsDataPresent());
  EXPECT_FALSE(in.SortTrimmedSurfaces.IsDataPresent());
  EXPECT_FALSE(in.SortBreps.IsDataPresent());
  EXPECT_FALSE(in.FaceSorter.IsDataPresent());
  EXPECT_FALSE(in.MakeComponentsOfFailedTrim.IsDataPresent());
  EXPECT_FALSE(in.MakeFacesOfFailedBrep.IsDataPresent());
  EXPECT_FALSE(in.PreserveSingleCurves.IsDataPresent());
  ZvExportOptions out;
  EXPECT_FALSE(out.OpenOutput.IsDataPresent());
  EXPECT_FALSE(out.ModelSpaceLoopsOnly.IsDataPresent());
  EXPECT_FALSE(out.ParameterSpaceLoopsOnly.IsDataPresent());
  EXPECT_FALSE(out.FileVersion.IsDataPresent());
  EXPECT_FALSE(out.Tolerance.IsDataPresent());
  EXPECT_FALSE(out.AnalyticCurves.IsDataPresent());
  EXPECT_FALSE(out.AnalyticSurfaces.IsDataPresent());
}

TEST(ZvOptionsTest, CopiesCarryValuesAndBorrowedPointers) {
  ZvImportOptions in;
  // The test only compares this pointer value with the copy's; it is never dereferenced.
  ZvLowLevelAsciiInput* source = reinterpret_cast<ZvLowLevelAsciiInput*>(0x1000);
  in.OpenInput = source;
  in.Scale3DTolerance = 0.5;
  // Storing false still marks the field present, so the checks below look at presence and value
  // separately.
  in.PreserveSingleCurves = false;
  ZvImportOptions copy(in);
  EXPECT_TRUE(copy.OpenInput.IsDataPresent());
  EXPECT_EQ(copy.OpenInput.Get(), source);
  EXPECT_EQ(copy.Scale3DTolerance.Get(), 0.5);
  EXPECT_TRUE(copy.PreserveSingleCurves.IsDataPresent());
  EXPECT_FALSE(copy.PreserveSingleCurves.Get());
  // A field never set in the source stays absent in the copy.
  EXPECT_FALSE(copy.ExplodeSolids.IsDataPresent());

  // Assigning a record makes absent whatever is absent in it.
  ZvImportOptions empty;
  copy = empty;
  EXPECT_FALSE(copy.OpenInput.IsDataPresent());
  EXPECT_FALSE(copy.Scale3DTolerance.IsDataPresent());

  ZvExportOptions out;
  out.FileVersion = 700;
  out.AnalyticCurves = true;
  ZvExportOptions assigned;
  // Copy assignment is checked on the export record as well, and Tolerance, never set, stays
  // absent.
  assigned = out;
  EXPECT_EQ(assigned.FileVersion.Get(), 700);
  EXPECT_TRUE(assigned.AnalyticCurves.Get());
  EXPECT_FALSE(assigned.Tolerance.IsDataPresent());
}

}  // namespace
