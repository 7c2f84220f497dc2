// What the tests of small solid fixtures ask of an import: the file read through ImportFile
// arrives as one B-rep, a valid solid of at least `faces` faces whose volume OCCT and the native
// measure both give within `slack` of `volume` (1e-6 of it when `slack` is 0); the native one
// alone with `measures` kValidity.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../entry/EntryTestSupport.h"
#include "CImportData.h"
#include "QkBrepCheck.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/qkos.h"

namespace zvtest {

inline void ExpectOneValidSolid(const std::string& path, double volume, double slack = 0,
                                uint32_t faces = 0,
                                qkcheck::Measures measures = qkcheck::Measures::kSummary) {
  QkContext context;
  zventrytest::ImportOutputs outputs(context);
  CImportData request;
  ASSERT_EQ(outputs.Import(request, path.c_str()), 1000) << path;
  ASSERT_EQ(outputs.breps.GetSize(), 1u) << "the solid arrives as one B-rep";
  const qkcheck::BrepCheck c = qkcheck::CheckBrep(*outputs.breps[0], measures);
  qkos_ClearTrace();
  EXPECT_TRUE(c.solid) << c.problem;
  EXPECT_TRUE(c.valid) << c.problem;
  EXPECT_GE(c.faces, faces);
  const double within = slack > 0 ? slack : 1e-6 * volume;
  if (measures != qkcheck::Measures::kValidity) {
    EXPECT_NEAR(c.occtVolume, volume, within);
  }
  EXPECT_EQ(c.nativeCode, 1000) << c.problem;
  EXPECT_NEAR(c.nativeVolume, volume, within);
}

}  // namespace zvtest
