// The zvsat gexa probe, run as a program on the record fixtures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ZvGexaFixtures.h"

namespace {

using zvgexatest::FixturePath;
using zvgexatest::ReadFixture;

// The driver beside this test program in the build tree, or "" when it is not there.
std::string DriverPath() {
  // readlink does not terminate what it writes, so one byte of the buffer is held back for the
  // terminator set below; a failure (-1) or an empty link gives "".
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = 0;
  std::string dir(self);
  // Dropping everything from the last slash removes the program's own name, so a test at
  // /b/tests/gexa/T looks for /b/tests/gexa/../tools/zvsat/zvsat, that is
  // /b/tests/tools/zvsat/zvsat.
  std::string path = dir.substr(0, dir.rfind('/')) + "/../tools/zvsat/zvsat";
  // X_OK asks whether this process may execute the file, so a missing file and a file that cannot
  // be executed both count as not built.
  return access(path.c_str(), X_OK) == 0 ? path : "";
}

// Outcome of one driver run: status is the exit code, or -1 when the shell could not be started or
// the driver did not exit normally.
struct ProbeRun {
  int status;
  std::string out;
  std::string err;
};

// Runs `zvsat gexa ARGUMENTS`, keeping standard output and standard error apart.
ProbeRun Probe(const std::string& arguments) {
  // popen captures only standard output, so standard error is redirected to a scratch file named
  // by the process id; each call reads and removes it, so the name is reused by every Probe call
  // in the process.
  const std::string err = ::testing::TempDir() + "zvgexa_probe_" + std::to_string(getpid());
  // ARGUMENTS reaches the shell as written, so its blank-separated words become separate
  // arguments, and the redirection applies to the driver's standard error only.
  const std::string command = DriverPath() + " gexa " + arguments + " 2>" + err;
  // The run starts out as failed, so when popen fails the caller gets status -1 and any expected
  // exit code fails to match.
  ProbeRun run{-1, "", ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  // pclose waits for the driver and gives its wait status; a driver ended by a signal is not
  // WIFEXITED and maps to -1.
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // The error file is read only after pclose, when the driver has finished writing it.
  std::ifstream in(err);
  run.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  std::remove(err.c_str());
  return run;
}

// Base for every probe test: GexaTest's own setup runs first, then the test is skipped when
// DriverPath finds no driver.
class ZvGexaProbeTest : public zvgexatest::GexaTest {
 protected:
  void SetUp() override {
    GexaTest::SetUp();
    // GTEST_SKIP in SetUp marks the test skipped and its body is not run.
    if (DriverPath().empty()) GTEST_SKIP() << "zvsat is not built beside the tests";
  }
};

TEST_F(ZvGexaProbeTest, CatReproducesTheFixtureByteForByte) {
  // With one path, cat writes the records to standard output; the comparison is exact, so any
  // change in spacing or number text fails it.
  ProbeRun run = Probe("cat " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("records.gexa"));

  // With a second path, cat writes the records to that file and prints only "<path>: 8 records" on
  // standard output.
  const std::string out = ::testing::TempDir() + "zvgexa_cat_" + std::to_string(getpid());
  run = Probe("cat " + FixturePath("records.gexa") + " " + out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, out + ": 8 records\n");
  // Binary mode keeps the bytes as written, so the comparison with the fixture is byte for byte.
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            ReadFixture("records.gexa"));
  std::remove(out.c_str());
}

TEST_F(ZvGexaProbeTest, InfoMatchesTheGoldenListing) {
  ProbeRun run = Probe("info " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("records.info"));
}

TEST_F(ZvGexaProbeTest, ABrokenFileNamesTheRecordAndTheCode) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each case pairs a file text with the start of the expected message, %s standing for the file's
  // path; records count from 0, so the second ZvGexaPoint, which lacks its third coordinate, is
  // record 1, and a tag with the wrong letter case fails as record 0.
  const Case cases[] = {
      {"ZvGexaPoint\n1 2 3\nZvGexaPoint\n1 2\n",
       "reading record 1 (ZvGexaPoint) of %s failed: result 1001: "},
      {"ZvGexaObjectNull\nZvGexaCoordinateSystem\n0 0 0\n0 0 0\n0 1 0\n0 0 1\n",
       "reading record 1 (ZvGexaCoordinateSystem) of %s failed: result 2161: "
       "Numerical failure (e.g. zero division)"},
      {"zvgexapoint\n", "reading record 0 (zvgexapoint) of %s failed: result 1001: "},
  };
  // One scratch file serves every case and is rewritten before each run.
  const std::string path = ::testing::TempDir() + "zvgexa_broken_" + std::to_string(getpid());
  for (const Case& c : cases) {
    // The unnamed ofstream is destroyed at the end of the statement, which flushes and closes the
    // file before the driver opens it.
    std::ofstream(path, std::ios::binary) << c.text;
    ProbeRun run = Probe("info " + path);
    EXPECT_EQ(run.status, 1) << c.text;
    char expected[512];
    // snprintf puts the path in place of %s; a path too long for 512 bytes would be cut short,
    // making the find below fail.
    std::snprintf(expected, sizeof expected, c.message, path.c_str());
    // find rather than equality, since the message may go on after the expected part; for the
    // first and third cases the text after "result 1001: " is left open.
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    // cat must refuse the same broken file as info does.
    run = Probe("cat " + path);
    EXPECT_EQ(run.status, 1) << c.text;
  }
  std::remove(path.c_str());
  // With the file removed, a path that does not exist is a read failure (1), not a usage error.
  EXPECT_EQ(Probe("info " + path).status, 1);
  // Status 2 is a usage error: an unknown subcommand, info without a path, and cat with three
  // operands.
  EXPECT_EQ(Probe("nonsense " + path).status, 2);
  EXPECT_EQ(Probe("info").status, 2);
  EXPECT_EQ(Probe("cat a b c").status, 2);
}

TEST_F(ZvGexaProbeTest, SampleFindsEveryCurveOnItsNurbsForm) {
  // Each output line starts with the record index and tag, then the kind, then either a deviation
  // or "unchecked", and a summary line ends the listing.
  ProbeRun run = Probe("sample " + FixturePath("curves.gexa") + " --max-dev 1e-9");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("3 ZvGexaCircle circle deviation"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("6 ZvGexaEllipse ellipse unchecked"), std::string::npos);
  EXPECT_NE(run.out.find("8 checked, 6 unchecked"), std::string::npos) << run.out;
  // Deviations beyond the limit fail the run.
  run = Probe("sample " + FixturePath("curves.gexa") + " --max-dev 0 --count 7");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("beyond 0"), std::string::npos) << run.err;
  // Objects that are no curves are passed over.
  run = Probe("sample " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "0 checked, 0 unchecked, largest deviation 0\n");
}

TEST_F(ZvGexaProbeTest, DumpMatchesTheGoldenListing) {
  ProbeRun run = Probe("dump " + FixturePath("curves.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("curves.dump"));
}

TEST_F(ZvGexaProbeTest, ConvertWritesTheNurbsPiecesAsRecords) {
  // Modes 0 and 1 both succeed at tolerance 1e-5 and write their pieces as records on standard
  // output.
  for (int mode : {0, 1}) {
    ProbeRun run = Probe("convert " + FixturePath("curves.gexa") + " --mode " +
                         std::to_string(mode) + " --tol 1e-5");
    ASSERT_EQ(run.status, 0) << run.err;
    ZvGexaStack stack;
    std::vector<std::unique_ptr<ZvGexaObject>> pieces;
    // Reading the output back with the test reader proves it is well-formed records; curves.gexa
    // yields 14 pieces in either mode.
    ASSERT_EQ(zvgexatest::ReadRecords(run.out, stack(), &pieces), ZV_OK);
    EXPECT_EQ(pieces.size(), 14u);
    // rfind with start 0 can only match at position 0, so this checks that each record begins with
    // the ZvGexaCURVE tag.
    for (const auto& piece : pieces)
      EXPECT_EQ(zvgexatest::RecordOf(piece.get()).rfind("ZvGexaCURVE\n", 0), 0u);
  }
  // Kinds without a polynomial form fail the run, naming the record.
  ProbeRun run = Probe("convert " + FixturePath("curves.gexa") + " --mode 2");
  EXPECT_EQ(run.status, 1);
  // The first refused record is 6, the ellipse, which sample also leaves unchecked.
  EXPECT_NE(run.err.find("converting record 6 (ZvGexaEllipse)"), std::string::npos) << run.err;
}

TEST_F(ZvGexaProbeTest, OptionsAreCheckedBeforeAnythingIsRead) {
  // Every case names the file X, which does not exist; since a missing file gives status 1, status
  // 2 with a message shows the options are refused before any file is opened.
  const char* refused[] = {"convert X --mode 4", "convert X --mode 1.5", "convert X --tol 0",
                           "sample X --count 1", "sample X --max-dev -1", "sample X --mode 1",
                           "dump X --count 3",   "info X --tol 1"};
  for (const char* arguments : refused) {
    ProbeRun run = Probe(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_FALSE(run.err.empty()) << arguments;
  }
}

}  // namespace

// ---- Surfaces ----------------------------------------------------------------------------------

namespace {

// Splits at each '\n'; text after the last newline is dropped, so "a\nb" gives only "a", while
// output ending in a newline gives one entry per line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// surfaces.gexa with an unbounded plane appended, in a temporary file.
std::string WithUnboundedPlane() {
  const std::string path = ::testing::TempDir() + "zvgexa_unbounded_" + std::to_string(getpid());
  // surfaces.gexa holds records 0 to 12, so the appended plane becomes record 13; the caller
  // removes the file.
  std::ofstream(path, std::ios::binary)
      << ReadFixture("surfaces.gexa")
      << "ZvGexaPlane\n1 -2 0.5\n0.6 0.8 0\n-0.48 0.36 0.8\n0.64 -0.48 0.6\n0 0 0 0 1\n";
  return path;
}

TEST_F(ZvGexaProbeTest, SampleChecksEveryNurbsFormAgainstItsSurface) {
  ProbeRun run = Probe("sample " + FixturePath("surfaces.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  // 13 record lines plus the summary line.
  ASSERT_EQ(lines.size(), 14u) << run.out;
  for (size_t i = 0; i < 13; ++i) {
    const bool torus = lines[i].find("ZvGexaTorus") != std::string::npos;
    // find(...) == 0 requires each line to start with its own index followed by a blank, so
    // records appear in order.
    EXPECT_EQ(lines[i].find(std::to_string(i) + " "), 0u) << lines[i];
    // Only torus lines, the plain and the degenerate ones, are unchecked; every other line shows a
    // largest distance, giving the 9 checked and 4 unchecked of the summary.
    EXPECT_EQ(lines[i].find(" unchecked") != std::string::npos, torus) << lines[i];
    EXPECT_EQ(lines[i].find(" largest distance ") != std::string::npos, !torus) << lines[i];
  }
  const std::string summary = "9 checked, 4 unchecked, largest deviation ";
  ASSERT_EQ(lines[13].find(summary), 0u) << lines[13];
  // stod reads the number after the summary prefix; all nine checked forms lie within 1e-9 of
  // their surfaces.
  EXPECT_LT(std::stod(lines[13].substr(summary.size())), 1e-9);
}

TEST_F(ZvGexaProbeTest, SampleMeasuresPipesByTheirSpineAndOrthoSurfacesByTheirPoints) {
  ProbeRun run = Probe("sample " + FixturePath("sweep-samples.gexa") + " --max-dev 1e-3");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u) << run.out;
  const char* const kinds[] = {"0 ZvGexaPipeSurface pipe surface ",
                               "1 ZvGexaSweptSurface swept surface ",
                               "2 ZvGexaOrthoSurface ortho surface "};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].find(kinds[i]), 0u) << lines[i];
    // Only the swept surface (i == 1) lacks a largest distance, matching the 2 checked and 1
    // unchecked below.
    EXPECT_EQ(lines[i].find(" largest distance ") != std::string::npos, i != 1) << lines[i];
  }
  const std::string summary = "2 checked, 1 unchecked, largest deviation ";
  ASSERT_EQ(lines[3].find(summary), 0u) << lines[3];
  // The pipe around a straight is exact; the ortho form is within the conversion tolerance.
  EXPECT_LT(std::stod(lines[3].substr(summary.size())), 1e-4);
  // The swept taper has no NURBS form: sampling a file that holds one fails.
  run = Probe("sample " + FixturePath("swept-surfaces.gexa"));
  // Only a failure is required here, not a particular exit code.
  EXPECT_NE(run.status, 0);
}

// A pipe around an arc converts (at the probe's tolerance 0.001) to a form some 15 times farther
// from the tube: the listing shows the deviation the conversion measured, and the probe checks
// that what it finds on the form stays within it (a conversion that reported the tolerance asked
// would fail the sample).
TEST_F(ZvGexaProbeTest, SampleShowsTheDeviationTheConversionMeasuredAndHoldsItToIt) {
  ProbeRun run = Probe("sample " + FixturePath("pipe-around-an-arc.gexa") + " --max-dev 1e-2");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  const std::string measured = " conversion measured ";
  const size_t at = lines[0].find(measured);
  ASSERT_NE(at, std::string::npos) << lines[0];
  // stod reads the leading number after the marker and stops at the blank that follows it.
  const double reported = std::stod(lines[0].substr(at + measured.size()));
  const std::string largest = " largest distance ";
  const size_t found = lines[0].find(largest);
  ASSERT_NE(found, std::string::npos) << lines[0];
  const double distance = std::stod(lines[0].substr(found + largest.size()));
  // The distance found exceeds the 1e-2 limit and the run still succeeds, so the limit applied is
  // the reported deviation.
  EXPECT_GT(distance, 0.01);
  EXPECT_GE(reported, distance);
  // The report must cover the distance but stay within twice it: a distance of 0.015 allows
  // reports from 0.015 to 0.03.
  EXPECT_LE(reported, 2 * distance);
}

TEST_F(ZvGexaProbeTest, AnUnboundedPlaneFailsTheSampleAndTheConversion) {
  const std::string path = WithUnboundedPlane();
  for (const char* sub : {"sample", "convert"}) {
    ProbeRun run = Probe(std::string(sub) + " " + path);
    EXPECT_EQ(run.status, 1) << sub;
    // sample and convert both fail on the appended plane and name record 13, the file path and
    // result 2326.
    EXPECT_NE(run.err.find("record 13 (ZvGexaPlane) of " + path), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("failed: result 2326: Cannot create infinite surface"),
              std::string::npos)
        << run.err;
  }
  std::remove(path.c_str());
}

TEST_F(ZvGexaProbeTest, ConvertWritesSurfacesAsNurbsAndOtherObjectsAsTheyAre) {
  // records.gexa holds no surfaces, so convert reproduces it exactly, as cat does.
  ProbeRun run = Probe("convert " + FixturePath("records.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("records.gexa"));

  const std::string out = ::testing::TempDir() + "zvgexa_convert_" + std::to_string(getpid());
  run = Probe("convert " + FixturePath("surfaces.gexa") + " " + out);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, out + ": 13 records\n");
  // The NURBS forms read back and sample onto themselves.
  run = Probe("info " + out);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 14u);
  for (size_t i = 0; i < 13; ++i)
    EXPECT_NE(lines[i].find("ZvGexaSURFACE major 5 minor 0 type NURBS surface okay 1000 box "),
              std::string::npos)
        << lines[i];
  // Sampling the converted forms against themselves must succeed too.
  run = Probe("sample " + out);
  EXPECT_EQ(run.status, 0) << run.err;
  std::remove(out.c_str());
}

TEST_F(ZvGexaProbeTest, InfoNamesTheSurfaceKinds) {
  ProbeRun run = Probe("info " + FixturePath("surfaces.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  // Expected kinds in record order; the four torus entries are the four records that sample leaves
  // unchecked.
  const char* const kinds[] = {"minor 1 type plane",    "minor 2 type cylinder",
                               "minor 2 type cylinder", "minor 3 type cone",
                               "minor 3 type cone",     "minor 3 type cone",
                               "minor 4 type sphere",   "minor 5 type torus",
                               "minor 5 type torus",    "minor 5 type degenerate torus",
                               "minor 5 type degenerate torus",
                               "minor 0 type NURBS surface", "minor 0 type NURBS surface"};
  const std::vector<std::string> lines = Lines(run.out);
  // One line per record plus a final line.
  ASSERT_EQ(lines.size(), std::size(kinds) + 1);
  for (size_t i = 0; i < std::size(kinds); ++i)
    EXPECT_NE(lines[i].find(std::string(kinds[i]) + " okay 1000 box "), std::string::npos)
        << lines[i];
}

TEST_F(ZvGexaProbeTest, CatWritesOlderBlendRecordsAsVersionFour) {
  std::string all;
  // Each older blend version is written out as version four; the three outputs joined must equal
  // the one fixture.
  for (const char* name : {"blend-v1.gexa", "blend-v2.gexa", "blend-v3.gexa"}) {
    ProbeRun run = Probe(std::string("cat ") + FixturePath(name));
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    all += run.out;
  }
  EXPECT_EQ(all, ReadFixture("blend-as-v4.gexa"));
}

TEST_F(ZvGexaProbeTest, InfoGivesABlendsClassVariabilityAndSupports) {
  ProbeRun run = Probe("info " + FixturePath("blend-v4.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  for (const std::string& line : lines) {
    // Stops before the final line, which is not a record line.
    if (line == lines.back()) break;
    EXPECT_NE(line.find("minor 11 type blend surface supported by plane and cylinder class 0 "
                        "variable 1 left plane right cylinder okay 1000 box "),
              std::string::npos)
        << line;
  }
}

}  // namespace

TEST_F(ZvGexaProbeTest, TheSecondShareOfCurvesRoundTripsConvertsAndSamples) {
  const std::string file = FixturePath("curves-second.gexa");
  ProbeRun run = Probe("cat " + file);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("curves-second.gexa"));
  // Both conversion modes fail at record 2, the offset curve.
  for (const char* mode : {"0", "1"}) {
    run = Probe("convert " + file + " --mode " + mode);
    EXPECT_EQ(run.status, 1) << run.err;  // the offset curve read from its tag alone has no base
    EXPECT_NE(run.err.find("record 2 (ZvGexaOffsetCurve)"), std::string::npos) << run.err;
  }
  // The composite is checked member by member against its joined form; the curves approximated
  // over their own range at the same parameter.
  run = Probe("sample " + file + " --max-dev 1e-6");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("composite curve (circle, straight, circle) deviation"),
            std::string::npos)
      << run.out;
  // Four curves are checked against their forms and four left unchecked.
  EXPECT_NE(run.out.find("4 checked, 4 unchecked"), std::string::npos) << run.out;
}

TEST_F(ZvGexaProbeTest, TheRevolvedAndExtrudedKindsRoundTripAndSampleOntoTheirForms) {
  const std::string file = FixturePath("revolved-extruded.gexa");
  ProbeRun run = Probe("cat " + file);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("revolved-extruded.gexa"));
  // The revolved line corrects no parameters and measures no distance: it is left unchecked.
  run = Probe("sample " + file + " --max-dev 1e-9");
  ASSERT_EQ(run.status, 0) << run.err << run.out;
  // Of the four records, one is left unchecked and three are checked within 1e-9.
  EXPECT_NE(run.out.find("3 checked, 1 unchecked"), std::string::npos) << run.out;
}

TEST_F(ZvGexaProbeTest, ColouredCollectionsCatByteForByteAndListTheirBoxes) {
  ProbeRun run = Probe("cat " + FixturePath("colored.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  // cat must reproduce the coloured collections byte for byte, and info must match colored.info
  // exactly.
  EXPECT_EQ(run.out, ReadFixture("colored.gexa"));
  run = Probe("info " + FixturePath("colored.gexa"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, ReadFixture("colored.info"));
}

TEST_F(ZvGexaProbeTest, InfoOnASatFileListsWhatTheReaderHandsOver) {
  // A small SAT text file with a header, a tolerance line, a straight, an ellipse and the end
  // marker; the log file sits beside it.
  const std::string sat = ::testing::TempDir() + "zvgexa_probe_" + std::to_string(getpid()) + ".sat";
  const std::string log = sat + ".msg";
  std::ofstream(sat) << "700 0 2 0\n14 Lorandel Tests 12 Lorandel 7.0 24 Sun Dec 13 00:00:00 2026\n"
                        "1 0 1e-10\n"
                        "straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
                        "ellipse-curve $-1 -1 $-1 0 0 0 0 0 1 1 0 0 1 I I #\n"
                        "End-of-ACIS-data\n";
  ProbeRun run = Probe("info " + sat + " --log " + log);
  EXPECT_EQ(run.status, 0) << run.err;
  // The listing includes the reader's warning about the tolerance taken as 1e-5, and "failed 0".
  EXPECT_EQ(run.out,
            "counts bodies 0 faces 0\n"
            "header software \"Lorandel Tests\" preprocessor \"Lorandel 7.0\" units millimeters x 1\n"
            "counts bodies 0 faces 0\n"
            "tolerance 1e-05\n"
            "summary exploded 0\n"
            "log Warning: Unable to find tolerance in file.  Using 1e-5.\n"
            "failed 0\n");
  std::remove(sat.c_str());
  // After the SAT file is removed, the same command fails with status 1 and result 1001.
  run = Probe("info " + sat + " --log " + log);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("result 1001"), std::string::npos) << run.err;
  // The log file is removed last, after both runs have used its path.
  std::remove(log.c_str());
}
