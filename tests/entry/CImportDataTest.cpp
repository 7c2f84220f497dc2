// The import entry as the host calls it: which names it takes, what a log that cannot be written
// and an abort at any point of the read do, and the blocks its log holds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "EntryTestSupport.h"
#include "qk/QkAssembly.h"
#include "qk/QkBrep.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"

namespace {

using zventrytest::EntryTest;
using zventrytest::ImportOutputs;

// Reads the text of the test data's block SAT file; each test here writes it into the test folder
// under the name it needs before importing.
std::string BlockText() {
  return zventrytest::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
}

// A tracker that writes the host's abort into its double just before its k-th call (0: never)
// and counts its calls.
class AbortingTracker : public CDecimalTrackerInterface {
 public:
  // m_host refers to the caller's double, the same one handed to the base tracker, so writing -1.0
  // into it is seen as the host's abort.
  AbortingTracker(double& host, uint32_t abortAt)
      : CDecimalTrackerInterface(0.0, 100.0, host), m_host(host), m_abortAt(abortAt) {}
  // Next always returns 0, so the `?:` always goes on to the base call, which runs after Next may
  // have written the abort.
  ZvResultCode Heartbeat() override { return Next() ?: CDecimalTrackerInterface::Heartbeat(); }
  ZvResultCode StartCountdown(uint32_t n) override {
    return Next() ?: CDecimalTrackerInterface::StartCountdown(n);
  }
  ZvResultCode Tick() override { return Next() ?: CDecimalTrackerInterface::Tick(); }
  ZvResultCode EndCountdown() override {
    return Next() ?: CDecimalTrackerInterface::EndCountdown();
  }
  uint32_t calls = 0;

 private:
  // Counts every call of the four overrides and, at call number m_abortAt, writes -1.0. With
  // m_abortAt 0 the pre-incremented count does not equal it, so the run is never aborted.
  ZvResultCode Next() {
    if (++calls == m_abortAt) m_host = -1.0;
    return 0;
  }
  double& m_host;
  uint32_t m_abortAt;
};

using CImportDataFileTest = EntryTest;

// A name is taken when it holds ".sat" or ".SAT" anywhere, as in "part.sat.old"; a mixed case such
// as ".Sat" is refused. The outputs are seeded with a point, a null layer and a null B-rep to show
// they are emptied before the import.
TEST_F(CImportDataFileTest, NamesHoldingDotSatInEitherCaseAreTaken) {
  struct Case {
    const char* name;
    int32_t code;
  };
  const std::string text = BlockText();
  for (const Case& c : {Case{"block.sat", 1000}, Case{"BLOCK.SAT", 1000},
                        Case{"part.sat.old", 1000}, Case{"block.Sat", 1001},
                        Case{"block.txt", 1001}}) {
    SCOPED_TRACE(c.name);
    // Removes the previous case's log so that the existence check for a refused name sees only
    // this case.
    std::remove(kZvImportLogName);
    Write(c.name, text);
    ImportOutputs out(context);
    out.points.Add(QkVector3d(1, 2, 3));
    out.layers.Add(nullptr);
    out.breps.Add(nullptr);
    double host = 0.0;
    CDecimalTrackerInterface tracker(0.0, 1.0, host);
    CImportData request;
    EXPECT_EQ(out.Import(request, c.name, tracker), c.code);
    EXPECT_EQ(out.points.GetSize(), 0u) << "the outputs are emptied first";
    EXPECT_EQ(out.layers.GetSize(), 0u);
    if (c.code != 1000) {
      EXPECT_EQ(out.breps.GetSize(), 0u);
      EXPECT_EQ(out.scale, -5.0) << "a refused name writes no scale";
      EXPECT_FALSE(std::filesystem::exists(kZvImportLogName)) << "a refused name opens no log";
    } else {
      EXPECT_EQ(out.scale, 1.0);
      EXPECT_EQ(request.fileUnits, 1);
    }
    qkos_ClearTrace();
  }
}

TEST_F(CImportDataFileTest, ANullNameIsRefused) {
  ImportOutputs out(context);
  double host = 0.0;
  CDecimalTrackerInterface tracker(0.0, 1.0, host);
  CImportData request;
  EXPECT_EQ(out.Import(request, nullptr, tracker), 1001);
  qkos_ClearTrace();
}

// A folder under the log's name makes creating the log fail, which fails the whole import.
TEST_F(CImportDataFileTest, ALogThatCannotBeCreatedFailsTheImport) {
  Write("block.sat", BlockText());
  ASSERT_TRUE(std::filesystem::create_directory(kZvImportLogName));
  ImportOutputs out(context);
  double host = 0.0;
  CDecimalTrackerInterface tracker(0.0, 1.0, host);
  CImportData request;
  EXPECT_EQ(out.Import(request, "block.sat", tracker), 1001);
  EXPECT_EQ(out.breps.GetSize(), 0u);
  qkos_ClearTrace();
}

// A first run with no abort counts the tracker calls of a full import; then each call k from 1 to
// that total is aborted in turn. With a total of 5, five imports run, aborted at calls 1 through
// 5.
TEST_F(CImportDataFileTest, AnAbortAtEveryPublicationFailsAndLeavesNothing) {
  Write("block.sat", BlockText());
  uint32_t total = 0;
  {
    ImportOutputs out(context);
    double host = 0.0;
    AbortingTracker tracker(host, 0);
    CImportData request;
    ASSERT_EQ(out.Import(request, "block.sat", tracker), 1000);
    total = tracker.calls;
  }
  ASSERT_GT(total, 2u) << "the read publishes its progress";
  for (uint32_t k = 1; k <= total; ++k) {
    SCOPED_TRACE("abort at " + std::to_string(k));
    {
      ImportOutputs out(context);
      double host = 0.0;
      AbortingTracker tracker(host, k);
      CImportData request;
      EXPECT_EQ(out.Import(request, "block.sat", tracker), 1001);
      EXPECT_EQ(out.breps.GetSize(), 0u);
      // The host's -1.0 shows that the k-th call was reached and the abort was written.
      EXPECT_EQ(host, -1.0);
    }
    EXPECT_EQ(InUse(), startInUse) << "no kernel object is left";
    qkos_ClearTrace();
  }
}

TEST_F(CImportDataFileTest, TheLogHoldsTheOptionAndCountBlocks) {
  Write("block.sat", BlockText());
  ImportOutputs out(context);
  double host = 0.0;
  CDecimalTrackerInterface tracker(0.0, 1.0, host);
  CImportData request;
  ASSERT_EQ(out.Import(request, "block.sat", tracker), 1000);
  const std::string log = Read(folder + "/" + kZvImportLogName);
  const std::string uv = "Info:    Using UV tolerance 1e-06\n";
  const size_t first = log.find(uv);
  ASSERT_NE(first, std::string::npos) << log;
  // The second match must start where the first one ends, so the two lines are adjacent.
  EXPECT_EQ(log.find(uv, first + uv.size()), first + uv.size()) << "logged twice in a row";
  const char* block =
      "Info:    ZvGexaToRuvo options selected:\n"
      "Info:        Points: On\n"
      "Info:        Curves: On\n"
      "Info:        Surfaces: On\n"
      "Info:        BReps: On\n"
      "Info:        Create QkAssembly/QkAssemblyInstance objects\n"
      "Info:        Making untrimmed surfaces into BReps\n"
      "Info:        Making solids into single BReps\n"
      "Info:        Make components of failed trims\n"
      "Info:        Make faces of failed B-reps\n";
  EXPECT_NE(log.find(block), std::string::npos) << log;
  for (const char* kind : {"Points:", "Coordinate Systems", "Curves:", "Surfaces:",
                           "Trimmed Surfaces:", "Breps:"})
    EXPECT_NE(log.find(std::string("Info:    ") + kind), std::string::npos) << kind;
  // rfind from position 0 returns 0 only when the log begins with this text.
  EXPECT_EQ(log.rfind("Started logging messages at ", 0), 0u);
}

}  // namespace
