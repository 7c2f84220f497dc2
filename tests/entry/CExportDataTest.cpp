// The export entry as the host calls it: the file types it takes, the header it writes for each
// host unit, what it leaves out, and a target that a failed export leaves as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "CExportData.h"
#include "EntryTestSupport.h"
#include "ZvGexaCommaLocale.h"
#include "QkSolidFixtures.h"
#include "ZvWriteBlocker.h"
#include "qk/QkBrep.h"
#include "qk/QkLine.h"

namespace {

using zventrytest::EntryTest;

// The names in a folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const std::filesystem::directory_entry& entry :
       std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The third line of a SAT text: units, tolerance, normal tolerance.
std::string UnitsLine(const std::string& text) {
  size_t a = text.find('\n');
  if (a == std::string::npos) return "";
  a = text.find('\n', a + 1);
  if (a == std::string::npos) return "";
  const size_t b = text.find('\n', a + 1);
  return text.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

using CExportDataTest = EntryTest;

TEST_F(CExportDataTest, OnlyTheSatFileTypeIsWritten) {
  QkTA<QkBrep*> breps;
  for (int32_t type : {0, 1, 2, 4, 5, 6}) {
    CExportData request;
    request.fileType = type;
    EXPECT_EQ(request.ExportFile("out.sat", nullptr, nullptr, nullptr, nullptr, breps), 1001);
    EXPECT_TRUE(Names(folder).empty()) << type;
  }
  qkos_ClearTrace();
}

TEST_F(CExportDataTest, NoBrepsGiveTheHeaderWithEachHostUnit) {
  struct Case {
    int32_t hostUnits;
    double scale;
    double millimetres;  // per unit, as the header writes them (-1: none)
  };
  const Case cases[] = {{0, 1, 25.4},      {1, 1, 304.8},     {2, 1, 1609344},
                        {3, 1, 1},         {4, 1, 10},        {5, 1, 1000},
                        {6, 1, 1000000},   {9, 1, -1},        {-4, 1, -1}};
  QkTA<QkVector3d> points;
  points.Add(QkVector3d(1, 2, 3));
  QkTA<QkCurve*> curves;
  curves.Add(new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0)));
  const QkTA<QkBrep*> breps;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostUnits);
    CExportData request;
    request.fileType = 3;
    request.hostUnits = c.hostUnits;
    request.scale = c.scale;
    ASSERT_EQ(request.ExportFile("out.sat", &points, &curves, nullptr, nullptr, breps), 1000);
    const std::string text = Read(folder + "/out.sat");
    EXPECT_NEAR(std::strtod(UnitsLine(text).c_str(), nullptr), c.millimetres,
                1e-12 * std::fabs(c.millimetres))
        << text;
    EXPECT_NE(text.find("Corvantic, Inc."), std::string::npos) << text;
    // Points and curves are not written: the header and the end marker only.
    EXPECT_EQ(text.find("point"), std::string::npos) << text;
    EXPECT_EQ(text.find("straight"), std::string::npos) << text;
    EXPECT_NE(text.find("End-of-ACIS-data"), std::string::npos) << text;
    EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
  }
  delete curves[0];
}

// A failed export leaves an existing target byte for byte, with nothing beside it, and the
// caller's array as it was.
TEST_F(CExportDataTest, AFailedExportLeavesTheTarget) {
  const std::string old = "the old file\n";
  Write("out.sat", old);
  QkBrep* sheet = solid::Build(context, solid::TwoSquares());
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  QkBrep* square = solid::Build(context, solid::Square(2.0));
  ASSERT_TRUE(sheet && cube && square);
  QkTA<QkBrep*> breps;
  breps.Add(sheet);
  breps.Add(square);
  breps.Add(cube);
  CExportData request;
  request.fileType = 3;
  // A write that runs into the file-size limit fails; so does every conversion that fails.
  const int32_t rc = request.ExportFile("out.sat", nullptr, nullptr, nullptr, nullptr, breps);
  if (rc == 1000) {
    SUCCEED() << "the conversion succeeds: the write is failed below";
  } else {
    EXPECT_EQ(Read(folder + "/out.sat"), old);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
  }
  ASSERT_EQ(breps.GetSize(), 3u);
  EXPECT_EQ(breps[0], sheet);
  EXPECT_EQ(breps[1], square);
  EXPECT_EQ(breps[2], cube);
  delete sheet;
  delete cube;
  delete square;
  qkos_ClearTrace();
}

TEST_F(CExportDataTest, AFailedWriteLeavesTheTarget) {
  const std::string old = "the old file\n";
  Write("out.sat", old);
  const QkTA<QkBrep*> breps;
  CExportData request;
  request.fileType = 3;
  int32_t rc = 1000;
  {
    zvtest::WriteBlocker blocker(folder + "/out.sat");
    ASSERT_TRUE(blocker.Active());
    rc = request.ExportFile("out.sat", nullptr, nullptr, nullptr, nullptr, breps);
  }
  EXPECT_NE(rc, 1000);
  EXPECT_EQ(Read(folder + "/out.sat"), old);
  EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
  qkos_ClearTrace();
}

// A read-only target is refused with 2004 and left as it was, permissions and all, on every
// system; a target that may be written is replaced and keeps its permissions.
TEST_F(CExportDataTest, AReadOnlyTargetIsRefusedAndAReplacedOneKeepsItsPermissions) {
  namespace fs = std::filesystem;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read |
                             fs::perms::others_read;
  const fs::perms ownerWrites = fs::perms::owner_read | fs::perms::owner_write;
  const std::string old = "the old file\n";
  const QkTA<QkBrep*> breps;
  CExportData request;
  request.fileType = 3;
  for (const fs::perms mode : {readOnly, ownerWrites}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const std::string target = Write("out.sat", old);
    fs::permissions(target, mode);
    const int32_t rc = request.ExportFile("out.sat", nullptr, nullptr, nullptr, nullptr, breps);
    if (mode == readOnly) {
      EXPECT_EQ(rc, 2004);
      EXPECT_EQ(Read(target), old);
      bool said = false;
      for (const QkosTraceEntry& e : qkos_GetTrace()) {
        if (e.code == 2004 && e.text.find("the file is read-only") != std::string::npos)
          said = true;
      }
      EXPECT_TRUE(said) << "the trace says why";
    } else {
      EXPECT_EQ(rc, 1000);
      EXPECT_NE(Read(target), old);
    }
#if !defined(_WIN32)
    EXPECT_EQ(fs::status(target).permissions(), mode);
#endif
    // Windows shows a file's permissions as writable or read-only: that is kept.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::owner_write,
              mode & fs::perms::owner_write);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"out.sat"});
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(target);
    qkos_ClearTrace();
  }
}

// Two B-reps that are not manifold solids in a row both go face by face; the order holds.
TEST_F(CExportDataTest, SolidsAndOtherBrepsKeepTheirOrder) {
  QkBrep* sheet = solid::Build(context, solid::TwoSquares());
  QkBrep* square = solid::Build(context, solid::Square(2.0));
  QkBrep* cube = solid::Build(context, solid::UnitCube());
  QkBrep* holed = solid::Build(context, solid::BlockWithHole());
  ASSERT_TRUE(sheet && square && cube && holed);
  QkTA<QkBrep*> breps;
  for (QkBrep* b : {cube, sheet, square, holed}) breps.Add(b);
  QkTA<QkBrep*> solids, others;
  others.Add(cube);  // emptied first
  ZvSplitManifoldSolids(breps, solids, others);
  ASSERT_EQ(solids.GetSize(), 2u);
  EXPECT_EQ(solids[0], cube);
  EXPECT_EQ(solids[1], holed);
  ASSERT_EQ(others.GetSize(), 2u);
  EXPECT_EQ(others[0], sheet);
  EXPECT_EQ(others[1], square);
  EXPECT_EQ(breps.GetSize(), 4u);
  for (QkBrep* b : {cube, sheet, square, holed}) delete b;
}

// Numbers are written with a decimal point whatever the process locale, which is the same
// afterwards.
TEST_F(CExportDataTest, AHeaderUnderADecimalCommaLocale) {
  zvgexatest::CommaLocaleScope comma;
  if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma could be had";
  const std::string before = zvgexatest::ProcessLocale();
  const QkTA<QkBrep*> breps;
  CExportData request;
  request.fileType = 3;
  request.hostUnits = 0;
  ASSERT_EQ(request.ExportFile("comma.sat", nullptr, nullptr, nullptr, nullptr, breps), 1000);
  EXPECT_EQ(zvgexatest::ProcessLocale(), before);
  const std::string line = UnitsLine(Read(folder + "/comma.sat"));
  EXPECT_EQ(line.rfind("25.4", 0), 0u) << line;
  EXPECT_EQ(line.find(','), std::string::npos) << line;
}

TEST_F(CExportDataTest, AssignmentCopiesEveryMember) {
  CExportData a;
  a.fileType = 3;
  a.hostUnits = 5;
  a.scale = 2.5;
  a.hostData1 = 7;
  a.hostData2 = 9;
  CExportData b;
  b = a;
  EXPECT_EQ(b.fileType, 3);
  EXPECT_EQ(b.hostUnits, 5);
  EXPECT_EQ(b.scale, 2.5);
  EXPECT_EQ(b.hostData1, 7u);
  EXPECT_EQ(b.hostData2, 9u);
}

}  // namespace
