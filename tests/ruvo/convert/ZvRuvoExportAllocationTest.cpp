// Memory running out at every allocation of ConvertQkBrep, in the kernel, the translator, the
// Gexa attributes and the NURBS stacks: every run ends with a code, frees what it made (the
// sanitizer build checks the heap, the pool check the kernel's blocks), and a walk that fails
// after the faces were converted hands out the exploded body with the warning 2352.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ZvGexaAttribute.h"
#include "ZvRuvoExportFixtures.h"
#include "ZvRuvoExportTestSupport.h"
#include "ZvTestHooks.h"

namespace {

using namespace zvexporttest;

using ZvRuvoExportAllocationTest = ExportTest;

TEST_F(ZvRuvoExportAllocationTest, EveryAllocationFailingEndsWithACode) {
  for (const zvconverttest::AllocationInjection& injection :
       zvconverttest::ConversionAllocationInjections()) {
    uint32_t exploded = 0, failed = 0;
    for (uint32_t n = 1; n < 20000; ++n) {
      SCOPED_TRACE(std::string(injection.name) + " allocation " + std::to_string(n));
      QkBrep* brep = BlockWithCavity(context);
      ASSERT_NE(brep, nullptr);
      // Colours on the faces and the body, so that attributes are converted too.
      QkTA<QkFace*> faces;
      brep->GetFaces(faces);
      for (uint32_t f = 0; f < faces.GetSize(); f += 2)
        faces[f]->AddAttribute(new (context) QkVector3dAttribute(
            100, QkVector3d(1, 0, 0), QK_ATTRIBUTE_COPY_AND_SPLIT));
      brep->AddAttribute(new (context) QkVector3dAttribute(100, QkVector3d(0, 1, 0),
                                                           QK_ATTRIBUTE_COPY_AND_SPLIT));
      ZvGexaAbstractSolid* solid = nullptr;
      ZvResultCode rc = 0;
      {
        ZvRuvoToGexaObject converter(stack(), 1e-6);
        injection.inject(n);
        rc = converter.ConvertQkBrep(brep, solid);
      }
      const bool done = injection.unused ? injection.unused() : rc == ZV_OK;
      zvruvotest::StopInjecting();
      ZvGexaFailAttributeAllocationAfter(0);
      delete brep;
      if (rc == ZV_OK || rc == kZvExportedWithProblems) {
        ASSERT_NE(solid, nullptr) << rc;
        if (rc == kZvExportedWithProblems) {
          // The exploded body: every face in an open shell of its own.
          ASSERT_EQ(solid->GetMajorType(), kZvGexaMajorBrep);
          EXPECT_EQ(static_cast<const ZvGexaBrep*>(solid)->CountFaces(), 12u);
          ++exploded;
        }
        delete solid;
      } else {
        EXPECT_EQ(solid, nullptr);
        ++failed;
      }
      if (done) break;
    }
    EXPECT_GT(failed + exploded, 0u) << injection.name;
    std::printf("%s: %u runs failed, %u exploded\n", injection.name, failed, exploded);
  }
}

}  // namespace
