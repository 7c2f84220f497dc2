// A failed import says why. The host learns only 1001; the failure trace says which file failed
// and why, and so does the log, with an error line that names the file and a reason line, when
// the log could be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CDecimalTrackerInterface.h"
#include "CImportData.h"
#include "EntryTestSupport.h"

namespace {

using zventrytest::EntryTest;
using zventrytest::ImportOutputs;

std::string BlockText() {
  return zventrytest::ReadFile(std::string(ZV_TEST_DATA_DIR) + "/sat/block.sat");
}

// The text of the trace's entry for the failed import (code 1001 from the host interface), or
// "" when there is none.
std::string ImportTrace() {
  std::string text;
  for (const QkosTraceEntry& e : qkos_GetTrace())
    if (e.code == 1001 && e.file == "QkInterfaceZVLibsSAT" && !e.text.empty()) text = e.text;
  return text;
}

using CImportDataFailureTest = EntryTest;

TEST_F(CImportDataFailureTest, EveryFailedReadSaysWhichFileAndWhy) {
  enum Kind { kFile, kMissing, kFolder, kUnwritableLog, kAbort };
  struct Case {
    const char* what;
    Kind kind;
    const char* name;
    std::string text;    // the file's content
    std::string reason;  // what the reason says (its start)
    bool logged;         // the log holds the error line
  };
  const std::string block = BlockText();
  ASSERT_GT(block.size(), 3000u);
  // The block with its 85 records announced in its header, which a cut-short copy falls short of.
  std::string counted = block;
  ASSERT_EQ(counted.rfind("700 0 1 0", 0), 0u);
  counted.replace(0, 9, "700 85 1 0");
  const Case cases[] = {
      {"an empty file", kFile, "empty.sat", "", "the file is empty", true},
      {"a file of blanks", kFile, "blank.sat", " \n\n  \n", "the file is empty", true},
      {"a file cut short in its records", kFile, "cut.sat", counted.substr(0, block.size() / 2),
       "the file ends at record ", true},
      {"a file cut short in its header", kFile, "header.sat", "700 0 1",
       "the file ends inside its header: it is cut short", true},
      {"a binary file", kFile, "binary.sat",
       std::string("ACIS BinaryFile\0\x07\x02\xff\xfe", 20),
       "it does not begin with a SAT header: it is not a SAT text file", true},
      {"a missing file", kMissing, "missing.sat", "", "the file cannot be opened: ", true},
      {"a folder", kFolder, "folder.sat", "", "the file cannot be ", true},
      {"a name without .sat", kFile, "block.txt", block,
       "its name holds neither \".sat\" nor \".SAT\"", false},
      {"a log that cannot be created", kUnwritableLog, "block.sat", block,
       "Error writing file to disk - Try Removing (ReadOnly) protection in Current Folder: the "
       "file \"VintrelTrans_SAT_Log.msg\" cannot be created: ",
       false},
      {"an abort by the host", kAbort, "block.sat", block, "User signaled an abort", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    std::filesystem::remove_all(kZvImportLogName, ec);
    const std::string name = c.name;
    if (c.kind == kFolder) {
      ASSERT_TRUE(std::filesystem::create_directory(name));
    } else if (c.kind != kMissing) {
      Write(name, c.text);
    }
    if (c.kind == kUnwritableLog) {
      ASSERT_TRUE(std::filesystem::create_directory(kZvImportLogName));
    }
    ImportOutputs out(context);
    double host = c.kind == kAbort ? -1.0 : 0.0;
    CDecimalTrackerInterface tracker(0.0, 1.0, host);
    CImportData request;
    qkos_ClearTrace();
    EXPECT_EQ(out.Import(request, name.c_str(), tracker), 1001);
    EXPECT_EQ(out.breps.GetSize(), 0u);

    // The trace: the file's name and why.
    const std::string traced = ImportTrace();
    const std::string head = "Unable to import \"" + name + "\": ";
    EXPECT_EQ(traced.rfind(head + c.reason, 0), 0u) << traced;

    // The log: the error line names the file, the reason line says why.
    const std::string log =
        c.kind == kUnwritableLog ? "" : Read(folder + "/" + kZvImportLogName);
    const std::string line =
        "Error:   Unable to read the SAT file \"" + name + "\":\nReason:      ";
    if (c.logged) {
      const size_t at = log.find(line);
      ASSERT_NE(at, std::string::npos) << log;
      EXPECT_EQ(log.compare(at + line.size(), c.reason.size(), c.reason), 0) << log;
      EXPECT_EQ(traced.substr(head.size()),
                log.substr(at + line.size(), log.find('\n', at + line.size()) - at - line.size()))
          << "the trace and the log give the same reason";
    } else {
      EXPECT_EQ(log.find("Unable to read"), std::string::npos) << log;
    }
    std::filesystem::remove_all(name, ec);
  }
  std::error_code ec;
  std::filesystem::remove_all(kZvImportLogName, ec);
  qkos_ClearTrace();
}

// A solid that the kernel cannot build (one face's plane lies 2 away from its edges) is
// rescued face by face, says why in the log, and counts failed: the import succeeds with what
// it has, and the log does not count the solid as made.
TEST_F(CImportDataFailureTest, ASolidThatFailsSaysWhyAndCountsFailed) {
  std::string text = BlockText();
  const std::string plane = "plane-surface $-1 -1 $-1 0 0 30 -1 0 0 ";
  const size_t at = text.find(plane);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, plane.size(), "plane-surface $-1 -1 $-1 2 0 30 -1 0 0 ");
  Write("off.sat", text);
  ImportOutputs out(context);
  CImportData request;
  ASSERT_EQ(out.Import(request, "off.sat"), 1000);
  const std::string log = Read(folder + "/" + kZvImportLogName);
  const std::string line = "Error:       Unable to create BRep:\nReason:          ";
  const size_t failed = log.find(line);
  ASSERT_NE(failed, std::string::npos) << log;
  const std::string reason =
      log.substr(failed + line.size(), log.find('\n', failed + line.size()) - failed - line.size());
  EXPECT_FALSE(reason.empty()) << log;
  EXPECT_EQ(reason.find("result code"), std::string::npos) << "the reason is the failure's own";
  EXPECT_NE(log.find("Breps:                  1 found       0 created       1 failed"),
            std::string::npos)
      << log;
  // The rescue hands on the faces it could make, in an open B-rep.
  ASSERT_EQ(out.breps.GetSize(), 1u);
  EXPECT_EQ(out.breps[0]->IsManifoldSolid(), 0);
  qkos_ClearTrace();
}

}  // namespace
