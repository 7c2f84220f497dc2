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

  // One trial of the exploded roads, by the option or by the exploded property (on the B-rep
  // for the trial's time), without the rescue.
  class ExplodedTrial {
   public:
    ExplodedTrial(ZvGexaToRuvoSolidsTest& test, ZvGexaBrep& brep, bool byProperty)
        : m_brep(brep) {
      test.receptacle.calls.clear();
      test.logger.lines.clear();
      test.receptacle.exploded = !byProperty;
      test.receptacle.rescue = false;
      if (byProperty) {
        m_property = new ZvGexaExplodedProperty;
        brep.AddAttribute(m_property);
      }
    }
    ~ExplodedTrial() {
      if (m_property == nullptr) return;
      m_brep.RemoveAttribute(m_property);
      delete m_property;
    }
    ExplodedTrial(const ExplodedTrial&) = delete;
    ExplodedTrial& operator=(const ExplodedTrial&) = delete;

   private:
    ZvGexaBrep& m_brep;
    ZvGexaExplodedProperty* m_property = nullptr;
  };

  // The first reason line's text, or "".
  std::string FirstReason() const {
    for (const std::string& line : logger.lines)
      if (line.rfind("6 ", 0) == 0) return line.substr(2);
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
    ZvGexaBrep* brep = block.breps[0];
    ExplodedTrial trial(*this, *brep, byProperty);
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-6);
    ASSERT_EQ(driver.CreateSolid(id, brep), ZV_OK);
    const std::string prefix = byProperty ? "In fallback path: " : "";
    EXPECT_EQ(CountLines("0 " + prefix + "Trying to create B-rep face"), 6u);
    const size_t failedFaces = CountLines("5 " + prefix + "Unable to create B-rep face:");
    if (receptacle.calls.empty() || receptacle.calls[0].rfind("PassException", 0) == 0) {
      // No face converted: the solid failed on either road (AnExplodedSolidWithoutFacesSaysWhy).
      EXPECT_EQ(failedFaces, 6u);
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       0 created       1 failed");
      EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassException 7 1001"});
    } else {
      EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassBrep 9 0"});
      EXPECT_EQ(BrepCounts(driver),
                "7 Breps:                  1 found       1 created       0 failed");
    }
  }
}

// A B-rep whose connected conversion fails is passed as exception kind 7, its not-created line
// says why (the kernel's reason for refusing it) and it counts failed; with the rescue it is
// then tried face by face on the fallback road, each face that fails with its own reason, and a
// face named Lid is named in its lines. What the rescue hands on does not make the solid count
// created: the solid failed.
TEST_F(ZvGexaToRuvoSolidsTest, AFailedSolidSaysWhyIsRescuedFaceByFaceAndCountsFailed) {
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
    // The reason line (this logger's not-created line is silent): the kernel's own words.
    const std::string reason = FirstReason();
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(reason.find("result code"), std::string::npos) << reason;
    EXPECT_EQ(BrepCounts(driver),
              "7 Breps:                  1 found       0 created       1 failed");
    if (!rescue) {
      EXPECT_EQ(receptacle.calls.size(), 1u);
      EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face (Lid)"), 0u);
      continue;
    }
    EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face"), 1u);
    EXPECT_EQ(CountLines("0 In fallback path: Trying to create B-rep face (Lid)"), 1u);
    if (receptacle.calls.size() == 1) {
      // Neither face converted: the lid's failure is named with its reason.
      const auto lid = std::find(logger.lines.begin(), logger.lines.end(),
                                 "5 In fallback path: Unable to create B-rep face (Lid):");
      ASSERT_NE(lid, logger.lines.end());
      ASSERT_NE(lid + 1, logger.lines.end());
      EXPECT_EQ((lid + 1)->rfind("6 ", 0), 0u);
    } else {
      // Rescued faces carry the exploded mark but not the major type.
      EXPECT_EQ(receptacle.calls[1], "PassBrep -1 0");
    }
  }
}

// A solid that gives nothing on the exploded roads fails as any other, by the option as through
// the exploded property: the exception (kind 7), a reason line (none of its faces could be made)
// and a failed count. Each face that fails says why.
TEST_F(ZvGexaToRuvoSolidsTest, AnExplodedSolidWithoutFacesSaysWhy) {
  // Both squares on a cylinder that their edges miss: no face can be made.
  ZvGexaSolidComponents store;
  ZvGexaBrep brep(store);
  zvconverttest::MakeRefusedSolid(store, brep, zvconverttest::LidCylinder(),
                                  zvconverttest::LidCylinder());
  for (bool byProperty : {false, true}) {
    SCOPED_TRACE(byProperty);
    ExplodedTrial trial(*this, brep, byProperty);
    ZvGexaToRuvo driver(context, logger, receptacle, nullptr);
    driver.Set3DTolerance(1e-6);
    ASSERT_EQ(driver.CreateSolid(id, &brep), ZV_OK);
    EXPECT_EQ(receptacle.calls, std::vector<std::string>{"PassException 7 1001"});
    EXPECT_EQ(BrepCounts(driver),
              "7 Breps:                  1 found       0 created       1 failed");
    EXPECT_EQ(CountLines("6 none of its 2 faces could be made"), 1u);
    // Each face's failure line is followed by its own reason, which is never the bare code.
    const std::string prefix = byProperty ? "In fallback path: " : "";
    for (const std::string& failed : {"5 " + prefix + "Unable to create B-rep face:",
                                     "5 " + prefix + "Unable to create B-rep face (Lid):"}) {
      SCOPED_TRACE(failed);
      const auto at = std::find(logger.lines.begin(), logger.lines.end(), failed);
      ASSERT_NE(at, logger.lines.end());
      ASSERT_NE(at + 1, logger.lines.end());
      EXPECT_EQ((at + 1)->rfind("6 ", 0), 0u) << *(at + 1);
      EXPECT_EQ((at + 1)->find("result code"), std::string::npos) << *(at + 1);
    }
  }
}

}  // namespace
