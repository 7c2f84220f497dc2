// The zvsat driver, run as a program.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ZvSatDriverSupport.h"
#include "ZvSatTestUtil.h"

using namespace sattest;

namespace {

// Builds the path of a fixture under the test data folder's sat subfolder, so Data("block.sat")
// names that folder's block.sat.
std::string Data(const char* name) { return std::string(ZV_TEST_DATA_DIR) + "/sat/" + name; }

// Every driver test uses this fixture, so each one skips when DriverPath finds no zvsat executable
// beside the tests; on Windows DriverPath always returns "", so all of them skip there.
class ZvSatDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvSatDriver, InfoOnTheSampleBlock) {
  DriverRun run = RunDriver("info " + Data("block.sat"));
  ASSERT_EQ(run.status, 0) << run.out;
  // The driver pads each label to one column, so these searches include the exact run of spaces
  // after each colon.
  EXPECT_NE(run.out.find("Version:            700"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Records:            85"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Product:            \"Varnex zvsat sample block\""),
            std::string::npos);
  EXPECT_NE(run.out.find("Records per type word:\n"), std::string::npos);
  EXPECT_NE(run.out.find("  coedge "), std::string::npos);
  EXPECT_NE(run.out.find("  face "), std::string::npos);
}

// The tree is printed with two spaces of indent per level under each body, and a totals line
// follows it.
TEST_F(ZvSatDriver, InfoTreeShowsEachBodyWithItsCounts) {
  DriverRun run = RunDriver("info --tree " + Data("block.sat"));
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Topology:\nbody $0\n  lump $1\n    shell $2\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("total: bodies 1, lumps 1, shells 1, wires 0, faces 6, loops 6, "
                         "coedges 24, edges 12, vertices 8"),
            std::string::npos)
      << run.out;

  // A body whose lump pointer leads nowhere: the walk fails and the driver says so.
  std::string broken = TempPath("zvsat_driver_broken_tree.sat");
  {
    std::ofstream f(broken, std::ios::binary);
    // Three header lines, then a single body record whose lump field is $7, although the file
    // holds only record 0, followed by the end marker.
    f << "700 0 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n-0 body $-1 -1 $-1 $7 $-1 $-1 #\n"
         "End-of-ACIS-data \n";
  }
  run = RunDriver("info --tree " + broken);
  // Failures in reading or walking exit with 1 and print the numeric result; usage errors such as
  // the unknown option below exit with 2.
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_NE(run.out.find("result 1001"), std::string::npos) << run.out;
  EXPECT_EQ(RunDriver("info --forest " + Data("block.sat")).status, 2);
  std::remove(broken.c_str());
}

// The first round trip must reproduce the input byte for byte; the second writes at 21600, which
// the writer takes as version 1600 with the Keelform flag set, as the reread header shows.
TEST_F(ZvSatDriver, RoundTripAtTheFilesVersionAndAtAnother) {
  std::string out = TempPath("zvsat_driver_out.sat");
  DriverRun run = RunDriver("roundtrip " + Data("subtypes.sat") + " " + out);
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(Data("subtypes.sat")));

  run = RunDriver("roundtrip " + Data("v700.sat") + " " + out + " --version 21600");
  ASSERT_EQ(run.status, 0) << run.out;
  ZvSatFile file;
  ASSERT_EQ(ReadText(ReadWholeFile(out), file), ZV_OK);
  EXPECT_EQ(file.GetHeader().m_version, 1600);
  EXPECT_TRUE(file.GetHeader().m_keelform);
  std::remove(out.c_str());
}

// How to run the driver as a user who may not read or write what root may: as the user itself
// when it is not root, through setpriv as "nobody" when it is; "" when neither is possible.
std::string UnprivilegedPrefix() {
  // A single space rather than "" keeps the prefix non-empty for a non-root user, because the case
  // loop reads an empty prefix as "cannot drop privileges" and skips.
  if (geteuid() != 0) return " ";
  if (access("/usr/bin/setpriv", X_OK) == 0)
    return "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups ";
  return "";
}

// A new folder for one test's files that every user may use.
std::string ScratchFolder(const char* name) {
  std::string folder = TempPath(name);
  // Removing the folder first clears files left by an earlier run, and mode 777 lets the
  // unprivileged user create files inside it.
  std::string command = "rm -rf '" + folder + "' && mkdir -p '" + folder + "' && chmod 777 '" +
                        folder + "'";
  // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_EQ(std::system(command.c_str()), 0);
  return folder;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// The names in a folder, but "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list.
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
        names.push_back(e->d_name);
    closedir(dir);
  }
  // Sorting makes the before and after snapshots comparable, whatever order readdir returns.
  std::sort(names.begin(), names.end());
  return names;
}

// Every way a user meets the driver: the exit code and a fragment of what it prints. Cases that
// write onto an existing target also check that a failure leaves it as it was and nothing beside
// it.
TEST_F(ZvSatDriver, EveryCaseExitsWithItsCodeAndMessage) {
  const std::string folder = ScratchFolder("zvsat_driver_cases");
  const std::string truncated = folder + "/truncated.sat";
  // The last record has no terminator and the end marker is missing, so reading stops at record 1.
  WriteFile(truncated, "700 5 1 0 \n@1 x @1 y @1 z \n1 1e-06 1e-10 \n-0 point $-1 -1 $-1 0 0 0 #\n"
                       "-1 body $-1 -1 $-1 $1");
  const std::string unreadable = folder + "/unreadable.sat";
  WriteFile(unreadable, ReadWholeFile(Data("v700.sat")));
  // Mode 0 stops only an ordinary user from reading the file, so the case that uses it runs under
  // the unprivileged prefix.
  chmod(unreadable.c_str(), 0);
  const std::string readOnly = folder + "/read-only.sat";
  WriteFile(readOnly, "kept as it is\n");
  chmod(readOnly.c_str(), 0444);
  const std::string existing = folder + "/existing.sat";
  WriteFile(existing, "kept as it is\n");
  const std::string out = folder + "/out.sat";
  const std::string block = Data("block.sat");
  const std::string user = UnprivilegedPrefix();

  struct Case {
    std::string name;
    std::string prefix;  // before the driver: a shell command, or a user to run it as
    std::string arguments;
    int status;
    std::string fragment;
    std::string unchanged;  // a target whose content must stay "kept as it is\n"
  };
  // Each bad version case names an input file that does not exist, yet still expects exit 2 and
  // the version message, so the version is checked before any file is read.
  const Case cases[] = {
      {"--help", "", "--help", 0,
       "--version N            write at version N: 101 to 3100, or 20101 to 23100 for a "
       "Keelform file",
       ""},
      {"help", "", "help", 0, "  info           header, record counts per type word", ""},
      {"no arguments", "", "", 2, "usage: zvsat COMMAND", ""},
      {"unknown command", "", "frobnicate x", 2, "zvsat: unknown command 'frobnicate'\nusage:",
       ""},
      {"unknown option", "", "info --forest " + block, 2, "unknown option '--forest'", ""},
      {"too few files", "", "roundtrip a.sat", 2, "usage: zvsat", ""},
      {"options after the file", "", "info " + block + " --tree", 0, "Topology:\nbody $0", ""},
      {"options between the files", "", "roundtrip " + block + " --version 1600 " + out, 0,
       "records written at version 1600", ""},
      {"missing file", "", "info " + folder + "/missing.sat", 1,
       "failed: No such file or directory: result 1001", ""},
      {"directory", "", "info " + folder, 1, "failed: Is a directory: result 1001", ""},
      {"unreadable file", user, "info " + unreadable, 1, "failed: Permission denied: result 1001",
       ""},
      {"truncated file", "", "info " + truncated, 1,
       "result 1001: the text is malformed or incomplete (reading stopped at record 1)", ""},
      {"missing output folder", "", "roundtrip " + block + " " + folder + "/none/out.sat", 1,
       "failed: no new file can be made beside it: No such file or directory: result 2004: Error "
       "writing file to disk",
       ""},
      {"read-only output", user, "roundtrip " + block + " " + readOnly, 1,
       "failed: the file is read-only: result 2004", readOnly},
      // Read-only to everyone, even to a process that could write it anyway.
      {"read-only output, as root", "", "roundtrip " + block + " " + readOnly, 1,
       "failed: the file is read-only: result 2004", readOnly},
      {"a folder as output", "", "roundtrip " + block + " " + folder, 1,
       "failed: it is a folder: result 2004", ""},
      {"failing write onto an existing file", "ulimit -f 1; ",
       "roundtrip " + block + " " + existing, 1, "failed: File too large: result 2004", existing},
      {"bad version: a word", "", "roundtrip " + folder + "/missing.sat " + out + " --version x", 2,
       "bad version 'x': the writer writes versions 101 to 3100", ""},
      {"bad version: too old", "", "roundtrip " + folder + "/missing.sat " + out + " --version 100",
       2, "bad version '100'", ""},
      {"bad version: too new", "",
       "roundtrip " + folder + "/missing.sat " + out + " --version 3101", 2, "bad version '3101'", ""},
      {"bad version: Keelform too new", "",
       "roundtrip " + folder + "/missing.sat " + out + " --version 23101", 2, "bad version", ""},
      {"bad version: 20000", "", "roundtrip " + folder + "/missing.sat " + out + " --version 20000",
       2, "bad version", ""},
      {"bad version: negative", "", "roundtrip " + folder + "/missing.sat " + out + " --version -5",
       2, "bad version", ""},
      {"good version: 106", "", "roundtrip " + block + " " + out + " --version 106", 0,
       "records written at version 106", ""},
      {"good version: 3100", "", "roundtrip " + block + " " + out + " --version 3100", 0,
       "records written at version 3100", ""},
      {"good version: Keelform 23100", "", "roundtrip " + block + " " + out + " --version 23100",
       0, "records written at version 3100 (Keelform)", ""},
      {"fourth header line", "",
       "info --tree " + std::string(ZV_TEST_DATA_DIR) + "/sat/eras/body_integer_v3000.sat", 0,
       "Topology:\nbody $0\n  lump $1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + ": " + c.arguments);
    // An empty prefix on these two cases means UnprivilegedPrefix found root without setpriv;
    // running as root would open the file anyway, so the case cannot show a failure.
    if (c.prefix.empty() && (c.name == "unreadable file" || c.name == "read-only output")) {
      std::printf("skipped '%s': running as root without setpriv\n", c.name.c_str());
      continue;
    }
    // The snapshot taken before the run lets the test catch a temporary file the driver leaves
    // behind after a failed write.
    const std::vector<std::string> before = FolderNames(folder);
    // The prefix is pasted in front of the driver path; "ulimit -f 1; " caps the size of files the
    // shell may write, so writing block.sat fails with File too large.
    DriverRun run = RunDriver(c.arguments, c.prefix);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(run.out.find(c.fragment), std::string::npos) << run.out;
    if (!c.unchanged.empty()) {
      EXPECT_EQ(ReadWholeFile(c.unchanged), "kept as it is\n");
      EXPECT_EQ(FolderNames(folder), before) << "a file was left beside the target";
    }
  }
  // A good write replaces an existing target whole and leaves nothing beside it.
  DriverRun replaced = RunDriver("roundtrip " + Data("subtypes.sat") + " " + existing);
  ASSERT_EQ(replaced.status, 0) << replaced.out;
  EXPECT_EQ(ReadWholeFile(existing), ReadWholeFile(Data("subtypes.sat")));
  std::vector<std::string> names = FolderNames(folder);
  // out.sat is present because the table cases that succeeded wrote it, and no temporary file may
  // remain beside any target.
  EXPECT_EQ(names, (std::vector<std::string>{"existing.sat", "out.sat", "read-only.sat",
                                             "truncated.sat", "unreadable.sat"}));
  // Owner permissions are restored before removal, since the table set some files to modes 0 and
  // 0444.
  std::system(("chmod -R u+rwx '" + folder + "' && rm -rf '" + folder + "'").c_str());
}

// Only these three corpus files are used; any that is absent or unreadable is passed over, and
// each one that is present must pass info, a round trip and a reread of the output.
TEST_F(ZvSatDriver, CorpusFiles) {
  const char* names[] = {"vibraphone__cgma__huge.sat", "svalinn__DAGMC__cones.sat",
                         "DomCR__ACadSharp__sample_AC1024_0_3DSOLID_from-dxf.sat"};
  std::string out = TempPath("zvsat_driver_corpus.sat");
  int ran = 0;
  for (const char* name : names) {
    std::string path = std::string(ZV_CORPUS_DIR) + "/" + name;
    if (access(path.c_str(), R_OK) != 0) continue;
    DriverRun info = RunDriver("info " + path);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_NE(info.out.find("Records per type word:"), std::string::npos);
    DriverRun trip = RunDriver("roundtrip " + path + " " + out);
    EXPECT_EQ(trip.status, 0) << trip.out;
    ZvSatFile file;
    EXPECT_EQ(ReadText(ReadWholeFile(out), file), ZV_OK);
    ++ran;
  }
  std::remove(out.c_str());
  // The skip comes after the loop, so files that did run still have their expectations counted;
  // the test skips only when none ran.
  if (ran == 0) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
}

TEST_F(ZvSatDriver, NurbsBuildsTheBlocksOfEveryCorpusFile) {
  // The fixture holds every surface subtype at version 700, and every curve and surface in it must
  // be built with none refused.
  DriverRun fixture = RunDriver("nurbs " + Data("records/surfaces/all_subtypes_700.sat"));
  ASSERT_EQ(fixture.status, 0) << fixture.out;
  EXPECT_NE(fixture.out.find("curves: 17 built, 0 refused; surfaces: 15 built, 0 refused"),
            std::string::npos)
      << fixture.out;
  EXPECT_NE(fixture.out.find("lawsur approximation: degrees 1 x 1, 2 x 2 poles"),
            std::string::npos);
  DIR* dir = opendir(ZV_CORPUS_DIR);
  // The fixture checks above run whether or not the corpus exists; only the corpus part skips.
  if (!dir) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  int ran = 0;
  // Unlike CorpusFiles, this walks the corpus in readdir order, and every .sat file must exit with
  // 0.
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 4 || name.substr(name.size() - 4) != ".sat") continue;
    DriverRun run = RunDriver("nurbs " + std::string(ZV_CORPUS_DIR) + "/" + name);
    EXPECT_EQ(run.status, 0) << name << "\n" << run.out;
    // For this one file the exact number of curves built is also pinned.
    if (name == "svalinn__DAGMC__cones.sat") {
      EXPECT_NE(run.out.find("curves: 12 built, 0 refused"), std::string::npos) << run.out;
    }
    ++ran;
  }
  closedir(dir);
  EXPECT_GT(ran, 0);
}

}  // namespace
