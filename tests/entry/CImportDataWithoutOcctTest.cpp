// A corpus import with the kernel stand-ins built without OCCT (KERNEL_WITH_OCCT off): the
// operations that need OCCT answer 1001 "not available in this build", the import still ends
// with its code, leaves nothing in the pool, and its log counts the bodies it could not make as
// failed; none arrives as if it had been made. The case runs in the ctest test
// test_entry.WithoutOcct, which points the program at the stand-ins without OCCT (the normal
// program, with OCCT, skips it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "EntryTestSupport.h"
#include "QkBrepCheck.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

using CImportDataWithoutOcctTest = zventrytest::EntryTest;

TEST_F(CImportDataWithoutOcctTest, CorpusSolidsFailHonestly) {
  const char* expected = std::getenv("ZV_EXPECT_KERNEL_WITHOUT_OCCT");
  if (qkcheck::OcctAvailable()) {
    ASSERT_EQ(expected, nullptr) << "the stand-ins without OCCT were asked for and not loaded";
    GTEST_SKIP() << "runs with the stand-ins without OCCT only";
  }
  struct Case {
    const char* name;
    uint32_t bodies;
  };
  const Case cases[] = {{"vijaysm__MOAB2__cube.sat", 1}, {"svalinn__DAGMC__cylinder.sat", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = std::string(zvtest::CorpusDir()) + "/" + c.name;
    if (zventrytest::ReadFile(path).empty()) GTEST_SKIP() << "no corpus beside the checkout";
    qkos_ClearTrace();
    zventrytest::ImportOutputs out(context);
    CImportData request;
    const int32_t rc = out.Import(request, path.c_str());
    EXPECT_EQ(rc, 1000);
    bool unavailable = false;
    for (const QkosTraceEntry& entry : qkos_GetTrace())
      if (entry.code == 1001 && entry.text == "not available in this build") unavailable = true;
    EXPECT_TRUE(unavailable) << "no operation said that it is not available";
    // A body that arrives whole (with its major type, 9515) is one the kernel could make
    // without OCCT; the log counts the others as failed, whatever faces of them were rescued,
    // and says why each failed.
    uint32_t whole = 0;
    for (uint32_t i = 0; i < out.breps.GetSize(); ++i)
      if (out.breps[i]->FindAttribute(9515) != nullptr) ++whole;
    const std::string log = Read(folder + "/" + kZvImportLogName);
    const std::string counts = "Breps:                  " + std::to_string(c.bodies) +
                               " found       " + std::to_string(whole) + " created       " +
                               std::to_string(c.bodies - whole) + " failed";
    EXPECT_NE(log.find(counts), std::string::npos) << log;
    EXPECT_LT(whole, c.bodies) << "a solid arrived although nothing could trim it";
    EXPECT_NE(log.find("Unable to create BRep:\nReason:          "), std::string::npos) << log;
    EXPECT_NE(log.find("not available in this build"), std::string::npos) << log;
  }
  qkos_ClearTrace();
}

}  // namespace
