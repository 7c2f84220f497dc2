// The import entry's log against a golden copy and its counts of a wire body, and the sewing of
// open B-reps as the host asks for it through ImportFile: a block of six loose faces arrives open
// by default and as one closed solid with sewOpenBreps.
#include <gtest/gtest.h>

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

using zventrytest::EntryTest;
using zventrytest::ImportOutputs;

// The log with its two times masked and its line ends made "\n".
std::string Masked(std::string log) {
  std::string out;
  for (size_t i = 0; i < log.size(); ++i)
    if (!(log[i] == '\r' && i + 1 < log.size() && log[i + 1] == '\n')) out += log[i];
  for (const char* start : {"Started logging messages at ", "Finished logging messages at "}) {
    const size_t at = out.find(start);
    if (at == std::string::npos) continue;
    const size_t from = at + std::string(start).size();
    const size_t end = out.find('\n', from);
    out.replace(from, end == std::string::npos ? std::string::npos : end - from, "<time>");
  }
  return out;
}

std::string Data(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/" + name; }

class CImportDataLogTest : public EntryTest {};

// The whole log of a small block: the UV tolerance line twice, the option block of ImportFile's
// options, the reader's counts, one entity block per object and the closing count block.
TEST_F(CImportDataLogTest, TheLogOfABlockIsTheGoldenOne) {
  Write("block.sat", zventrytest::ReadFile(Data("sat/block.sat")));
  {
    ImportOutputs out(context);
    CImportData request;
    ASSERT_EQ(out.Import(request, "block.sat"), 1000);
    EXPECT_EQ(out.brepCount, 1u);
  }
  const std::string golden = zventrytest::ReadFile(Data("entry/block-import.log"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Masked(Read(folder + "/" + kZvImportLogName)), golden);
  qkos_ClearTrace();
}

// A body of three wires of two straight edges each (beams): every edge reaches the host as a
// curve, and the count block counts each one created.
TEST_F(CImportDataLogTest, TheCurvesOfAWireBodyAreCountedCreated) {
  Write("beams.sat", zventrytest::ReadFile(Data("entry/wire-beams.sat")));
  {
    ImportOutputs out(context);
    CImportData request;
    ASSERT_EQ(out.Import(request, "beams.sat"), 1000);
    EXPECT_EQ(out.curves.GetSize(), 6u);
    EXPECT_EQ(out.breps.GetSize(), 0u);
  }
  const std::string log = Read(folder + "/" + kZvImportLogName);
  EXPECT_NE(log.find("Curves:                 6 found       6 created       0 failed"),
            std::string::npos)
      << log;
  qkos_ClearTrace();
}

class CImportDataSewingTest : public EntryTest {};

TEST_F(CImportDataSewingTest, LooseFacesArriveOpenOrSewnIntoOneSolid) {
  Write("loose.sat", zventrytest::ReadFile(Data("entry/loose-faces-block.sat")));
  struct Case {
    const char* what;
    int32_t sew;
  };
  for (const Case& c : {Case{"by default", 0}, Case{"with sewOpenBreps", 1}}) {
    SCOPED_TRACE(c.what);
    ImportOutputs out(context);
    CImportData request;
    request.sewOpenBreps = c.sew;
    ASSERT_EQ(out.Import(request, "loose.sat"), 1000);
    ASSERT_EQ(out.brepCount, 1u);
    ASSERT_EQ(out.breps.GetSize(), 1u);
    const QkBrep& brep = *out.breps[0];
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), 6u);
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    if (c.sew == 0) {
      EXPECT_EQ(brep.IsManifoldSolid(), 0) << "an open B-rep is not sewn unless asked";
    } else {
      EXPECT_EQ(brep.IsManifoldSolid(), 1);
      EXPECT_TRUE(check.valid) << check.problem;
      // The faces lie 1e-5 outside the unit cube; the sewn solid's volume is the block's.
      EXPECT_NEAR(check.occtVolume, 1.0, 1e-4) << check.problem;
    }
    qkos_ClearTrace();
  }
}

}  // namespace
