// The import driver's solids: what the receptacle's options make of a Gexa B-rep (nothing, one
// connected B-rep, one exploded B-rep), how a failed solid is reported, rescued and counted,
// and the face lines of the exploded and fallback roads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "ZvGexaAttribute.h"
#include "ZvGexaBrep.h"
#include "ZvGexaPlane.h"
#include "ZvGexaSatRead.h"
#include "ZvGexaShell.h"
#include "ZvGexaStack.h"
#include "ZvGexaToRuvo.h"
#include "ZvGexaTrimmedSurface.h"
#include "ZvIdentifier.h"
#include "ZvOptions.h"
#include "ZvRuvoAttributes.h"
#include "ZvRuvoConvertTestSupport.h"
#include "ZvTestPaths.h"

namespace {

using zvconverttest::LineLogger;
using zvconverttest::P;
using zvconverttest::RecordingReceptacle;

// Records each B-rep with its tags (9515, 9513: -1 when absent), then deletes it.
class SolidReceptacle : public RecordingReceptacle {
 public:
  bool exploded = false, rescue = true;
  bool ShouldAllSolidsBeExploded() const override { return exploded; }
  bool ShouldMakeFacesOfFailedBrep() const override { return rescue; }
  ZvResultCode PassBrep(const ZvAbstractIdentifier&, QkBrep* brep) override {
    auto tag = [&](uint32_t id) {
      const QkAttribute* a = brep->FindAttribute(id);
      return a ? a->GetLongElementsAddress()[0] : -1;
    };
    calls.push_back("PassBrep " + std::to_string(tag(ZV_ATTRIBUTE_GEXA_TYPE)) + " " +
                    std::to_string(tag(ZV_ATTRIBUTE_EXPLODED)));
    delete brep;
    return ZV_OK;
  }
};

struct SatBrep {
  ZvStdVector<ZvGexaBrep*> breps;
  ~SatBrep() {
    for (ZvGexaBrep* b : breps) delete b;
  }
};

class ZvGexaToRuvoSolidsTest : public zvruvotest::RuvoTest {
 protected:
  LineLogger logger;
  SolidReceptacle receptacle;
  ZvNoIdentifier id;
  SatBrep block;

  void SetUp() override {
    zvruvotest::RuvoTest::SetUp();
    ZvGexaStack stack;
    ZvImportOptions options;
    double tolerance = 0;
    ZvStdVector<ZvGexaPoint*> points;
    ZvStdVector<ZvGexaCurve*> curves;
    ZvStdVector<ZvGexaSurface*> surfaces;
    ZvStdVector<ZvGexaTrimmedSurface*> trimmed;
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat";
    ASSERT_EQ(ZvGexaSatRead(path.c_str(), stack(), options, tolerance, points, curves, surfaces,
                            trimmed, block.breps, nullptr),
              ZV_OK);
    ASSERT_EQ(block.breps.size(), 1u);
  }

  // The "Breps:" line of the count block.
  std::string BrepCounts(ZvGexaToRuvo& driver) {
    const size_t first = logger.lines.size();
    EXPECT_EQ(driver.ReportCounts(), ZV_OK);
    for (size_t i = first; i < logger.lines.size(); ++i)
      if (logger.lines[i].find("Breps:") != std::string::npos) return logger.lines[i];
    return "";
  }

  size_t CountLines(const std::string& text) const {
    return std::count(logger.lines.begin(), logger.lines.end(), text);
  }
};

TEST_F(ZvGexaToRuvoSolidsTest, ABrepArrivesWholeTaggedAndCounted) {
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  driver.Set3DTolerance(1e-6);
  ASSERT_EQ(driver.CreateSolid(id, block.breps[0]), ZV_OK);
  EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassBrep 9 -1"});
  EXPECT_EQ(BrepCounts(driver),
            "7 Breps:                  1 found       1 created       0 failed");
}

TEST_F(ZvGexaToRuvoSolidsTest, WithoutBrepsASolidMakesAndCountsNothing) {
  receptacle.breps = false;
  ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
  ASSERT_EQ(driver.CreateSolid(id, block.breps[0]), ZV_OK);
  EXPECT_TRUE(receptacle.calls.empty());
  EXPECT_EQ(BrepCounts(driver),
            "7 Breps:                  0 found       0 created       0 failed");
}

// Exploded by the option, or by the exploded property (then with the fallback prefix): a line
// per face before it is tried; a B-rep handed on carries 9515 and 9513 and counts as created,
// a solid none of whose faces converts counts as failed.
TEST_F(ZvGexaToRuvoSolidsTest, ExplodedSolidsTryEachFaceAndCountOnlyWhatArrives) {
  for (bool byProperty : {false, true}) {
    SCOPED_TRACE(byProperty);
    receptacle.calls.clear();
    logger.lines.clear();
    receptacle.exploded = !byProperty;
    receptacle.rescue = false;
    ZvGexaBrep* brep = block.breps[0];
    ZvGexaExplodedProperty* property = nullptr;
    if (byProperty) {
      property = new ZvGexaExplodedProperty;
      brep->AddAttribute(property);
    }
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-6);
    ASSERT_EQ(driver.CreateSolid(id, brep), ZV_OK);
    const std::string prefix = byProperty ? "In fallback path: " : "";
    EXPECT_EQ(CountLines("0 " + prefix + "Trying to create B-rep face"), 6u);
    const size_t failedFaces = CountLines("5 " + prefix + "Unable to create B-rep face");
    if (receptacle.calls.empty() || receptacle.calls[0].rfind("PassException", 0) == 0) {
      // No face converted.
      EXPECT_EQ(failedFaces, 6u);
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       0 created       1 failed");
      if (byProperty) {
        EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassException 7 1001"});
      } else {
        EXPECT_TRUE(receptacle.calls.empty());
      }
    } else {
      EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassBrep 9 0"});
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       1 created       0 failed");
    }
    if (property) {
      brep->RemoveAttribute(property);
      delete property;
    }
  }
}

// A B-rep whose connected conversion fails is passed as exception kind 7 and, with the rescue,
// tried face by face on the fallback road; a face named Lid is named in its lines. Counted
// created only when the rescue handed a B-rep on.
TEST_F(ZvGexaToRuvoSolidsTest, AFailedSolidIsReportedAndRescuedFaceByFace) {
  // Two squares sharing an edge, declared a closed shell: the kernel refuses the description.
  ZvGexaSolidComponents store;
  ZvGexaBrep brep(store);
  zvconverttest::MakeRefusedSolid(store, brep, nullptr);

  for (bool rescue : {true, false}) {
    SCOPED_TRACE(rescue);
    receptacle.calls.clear();
    logger.lines.clear();
    receptacle.rescue = rescue;
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-6);
    ASSERT_EQ(driver.CreateSolid(id, &brep), ZV_OK);
    ASSERT_FALSE(receptacle.calls.empty());
    EXPECT_EQ(receptacle.calls[0], "PassException 7 1001");
    if (!rescue) {
      EXPECT_EQ(receptacle.calls.size(), 1u);
      EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face (Lid)"), 0u);
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       0 created       1 failed");
      continue;
    }
    EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face"), 1u);
    EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face (Lid)"), 1u);
    if (receptacle.calls.size() == 1) {
      // Neither face converted: the lid's failure is named with its reason.
      EXPECT_EQ(CountLines("5 In fallback path: Unable to create B-rep face (Lid)"), 1u);
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       0 created       1 failed");
    } else {
      // Rescued faces carry the exploded mark but not the major type.
      EXPECT_EQ(receptacle.calls[1], "PassBrep -1 0");
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       1 created       0 failed");
    }
  }
}

}  // namespace
