// Topology walks: counts of the real files against their manifest, the same counts after
// writing at other versions, the printed tree, and walks over broken pointers.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ZvSatTopologyTestUtil.h"
#include "ZvSatGeometry.h"
#include "ZvSatTopology.h"
#include "ZvSatTopologyTree.h"
#include "ZvSatUnknown.h"
#include "ZvTestHooks.h"

using namespace topotest;

namespace {

// The type words of the topology, transform and geometry records.
const std::set<std::string> kOwnWords = {
    "geomentity",     "transform",     "body",           "lump",           "wire",
    "shell",          "face",          "loop",           "coedge",         "tcoedge-coedge",
    "edge",           "tedge-edge",    "vertex",         "tvertex-vertex", "point",
    "surface",        "plane-surface", "sphere-surface", "cone-surface",   "torus-surface",
    "spline-surface", "curve",         "straight-curve", "ellipse-curve",  "intcurve-curve",
    "pcurve"};

// Per corpus file, the record counts of the manifest's top_level_counts column.
std::map<std::string, std::map<std::string, int>> ReadManifest() {
  // The result maps each file name to its counts, keyed by type word. If a file appears on several
  // rows, their items merge, and a later count for the same word replaces the earlier one.
  std::map<std::string, std::map<std::string, int>> manifest;
  std::istringstream lines(ReadWholeFile(std::string(ZV_CORPUS_DIR) + "/MANIFEST.tsv"));
  std::string line;
  // The column positions stay -1 until the header row names them. If either name is missing, the
  // check below drops every data row and the map stays empty.
  int fileColumn = -1, countsColumn = -1;
  bool header = true;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    size_t start = 0;
    // Splits on each tab and keeps empty cells between adjacent tabs so that positions line up.
    // For example, "a\t\tb" gives "a", "", "b", and the last cell runs to the end of the line.
    for (;;) {
      size_t tab = line.find('\t', start);
      cells.push_back(
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    // The first line is taken as the header, whatever it holds.
    if (header) {
      for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] == "file") fileColumn = static_cast<int>(i);
        if (cells[i] == "top_level_counts") countsColumn = static_cast<int>(i);
      }
      header = false;
      continue;
    }
    // A row too short to reach the counts column adds no entry for its file.
    if (fileColumn < 0 || countsColumn < 0 || static_cast<int>(cells.size()) <= countsColumn)
      continue;
    std::map<std::string, int>& counts = manifest[cells[fileColumn]];
    std::istringstream items(cells[countsColumn]);
    std::string item;
    // Items are comma-separated "word:count" pairs. Leading blanks are trimmed, so " edge:12"
    // becomes "edge:12". An item that is all blanks ends up empty, has no colon and is skipped.
    while (std::getline(items, item, ',')) {
      item.erase(0, item.find_first_not_of(' '));
      // Splitting at the last colon lets a word itself contain colons. std::stoi throws if the
      // text after the colon does not start with a number.
      const size_t colon = item.rfind(':');
      if (colon != std::string::npos)
        counts[item.substr(0, colon)] = std::stoi(item.substr(colon + 1));
    }
  }
  return manifest;
}

// Numbers of the records of the file that stand as their own classes, by type word.
std::map<std::string, int> TypedWordCounts(const ZvSatFile& file) {
  std::map<std::string, int> counts;
  // Walks the file's entries as a range of index/record pairs. Records carrying the unknown tag
  // are left out, so only words the reader turned into their own classes are counted.
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second->GetType() != kZvSatTagEntityUnknown) ++counts[e->second->GetTypeName()];
  return counts;
}

// Numbers of the records of the text by type word (header lines skipped; index words dropped).
std::map<std::string, int> TextWordCounts(const std::string& text) {
  std::string t = text;
  // The version comes from the leading digits of the text, and values above 20000 lose 20000
  // (21600 becomes 1600). From version 200 up, three header lines are skipped; below that, one is,
  // so 106 skips one line and 700 skips three.
  int version = std::atoi(t.c_str());
  if (version > 20000) version -= 20000;
  size_t at = 0;
  for (int line = 0; line < (version >= 200 ? 3 : 1); ++line) at = t.find('\n', at) + 1;
  std::map<std::string, int> counts;
  bool recordStart = true;
  // recordStart is true at the beginning and after every "#" token, so only the first word of each
  // record is counted. "-3 face $-1 … #" adds one to "face".
  for (const std::string& token : Tokens(t.substr(at))) {
    // Counting stops at the first token that begins with "End-of-", wherever it falls.
    if (token.rfind("End-of-", 0) == 0) break;
    // An index word such as "-12" is skipped only at a record start, so negative numbers inside
    // fields are never mistaken for index words.
    if (recordStart && token.size() >= 2 && token[0] == '-' && isdigit(token[1])) continue;
    if (recordStart) ++counts[token];
    recordStart = token == "#";
  }
  return counts;
}

// Checks that every record of the own words stands typed: none became an unknown or a plain
// record.
void ExpectOwnWordsTyped(const ZvSatFile& file, const std::map<std::string, int>& fromText) {
  // The typed counts come from the parsed file, while fromText comes from the source text.
  // operator[] yields 0 for a word the file never typed, so a missing record shows as a count of
  // 0.
  std::map<std::string, int> typed = TypedWordCounts(file);
  for (const auto& [word, count] : fromText)
    if (kOwnWords.count(word)) {
      EXPECT_EQ(typed[word], count) << word;
    }
  // The second pass makes sure no unknown record carries one of the own words.
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
    if (e->second->GetType() == kZvSatTagEntityUnknown) {
      EXPECT_EQ(kOwnWords.count(e->second->GetTypeName()), 0u) << e->second->GetTypeName();
    }
}

// Records that no other record of the topology points to, found by scanning every record
// (independently of the walk): faces outside every shell's face chain, edges without a
// coedge, and vertices of no such edge.
struct FreeRecords {
  // The three counters filled by CountFreeRecords, each starting at zero.
  int faces = 0, edges = 0, vertices = 0;
};

FreeRecords CountFreeRecords(const ZvSatFile& file) {
  // Uses three passes. The first collects the faces reached from a shell's first face or from
  // another face's next pointer, plus every edge named by a coedge. The second counts unchained
  // faces and unused edges, and gathers vertices only from used edges. The third counts vertices
  // outside that set. Vertices must wait until the used-edge set is complete.
  std::set<int> chainedFaces, usedEdges, usedVertices;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    // Get gives a null result when the index is not a record of that type, and a null result skips
    // the branch.
    if (const ZvSatEntityShell* shell = ZvSatEntityShell::Get(file, index))
      chainedFaces.insert(shell->m_face);
    if (const ZvSatEntityFace* face = ZvSatEntityFace::Get(file, index))
      chainedFaces.insert(face->m_next);
    if (const ZvSatEntityCoedge* coedge = ZvSatEntityCoedge::Get(file, index))
      usedEdges.insert(coedge->m_edge);
  }
  FreeRecords free;
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    if (ZvSatEntityFace::Get(file, index) && !chainedFaces.count(index)) ++free.faces;
    if (const ZvSatEntityEdge* edge = ZvSatEntityEdge::Get(file, index)) {
      if (!usedEdges.count(index)) {
        ++free.edges;
      } else {
        // Both ends of every used edge are marked. A vertex that appears only on free edges stays
        // free.
        usedVertices.insert(edge->m_startVertex);
        usedVertices.insert(edge->m_endVertex);
      }
    }
  }
  for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e) {
    const int index = static_cast<int>(e->first);
    if (ZvSatEntityVertex::Get(file, index) && !usedVertices.count(index)) ++free.vertices;
  }
  return free;
}

// The records of a text by index: type word and fields (header lines skipped).
std::map<int, std::vector<std::string>> RecordsByIndex(const std::string& text) {
  // Skips the header lines the same way as TextWordCounts. Here "End-of-" ends the scan only at a
  // record start, so a field that happens to begin with it is kept.
  int version = std::atoi(text.c_str());
  if (version > 20000) version -= 20000;
  size_t at = 0;
  for (int line = 0; line < (version >= 200 ? 3 : 1); ++line) at = text.find('\n', at) + 1;
  std::map<int, std::vector<std::string>> records;
  int index = 0;
  bool recordStart = true;
  std::vector<std::string>* current = nullptr;
  for (const std::string& token : Tokens(text.substr(at))) {
    if (recordStart && token.rfind("End-of-", 0) == 0) break;
    // An index word sets the number of the record that follows. Without one, numbering continues
    // from the previous record, so a record after "-5" that has no index word gets 6.
    if (recordStart && token.size() >= 2 && token[0] == '-' && isdigit(token[1])) {
      index = std::atoi(token.c_str() + 1);
      continue;
    }
    // Each record's vector holds its type word, its fields and the closing "#". A repeated index
    // appends to the same vector.
    if (recordStart) current = &records[index++];
    current->push_back(token);
    recordStart = token == "#";
  }
  return records;
}

// Two field tokens stand for the same value: the same text, the same real, or the same
// logical (a digit or letter form read as the word written back).
bool SameToken(const std::string& read, const std::string& written) {
  // Tokens count as the same in three cases. They can have equal text. They can both parse
  // completely as reals with equal values, such as "1" and "1.0" or "1e-3" and "0.001". Or a read
  // "0"/"F" can pair with a word from falseWords, and "1"/"T" with a word from trueWords; for
  // example, read "0" matches written "forward".
  if (read == written) return true;
  char* end1 = nullptr;
  char* end2 = nullptr;
  const double a = std::strtod(read.c_str(), &end1);
  const double b = std::strtod(written.c_str(), &end2);
  if (*end1 == '\0' && *end2 == '\0' && !read.empty() && !written.empty()) return a == b;
  static const std::set<std::string> falseWords = {"forward",   "forward_v",  "single",  "out", "F",
                                                   "no_rotate", "no_reflect", "no_shear"};
  static const std::set<std::string> trueWords = {"reversed", "reverse_v", "double",  "in",
                                                  "T",        "rotate",    "reflect", "shear"};
  if ((read == "0" || read == "F") && falseWords.count(written)) return true;
  if ((read == "1" || read == "T") && trueWords.count(written)) return true;
  return false;
}

bool SameCounts(const ZvSatTopologyCounts& a, const ZvSatTopologyCounts& b) {
  // Compares every byte of the two count structs, so all nine counts must agree.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string Describe(const ZvSatTopologyCounts& c) {
  // The nine counts are formatted on one line for failure messages; snprintf cuts the text at 199
  // characters.
  char text[200];
  std::snprintf(text, sizeof text,
                "bodies %u lumps %u shells %u wires %u faces %u loops %u "
                "coedges %u edges %u vertices %u",
                c.bodies, c.lumps, c.shells, c.wires, c.faces, c.loops, c.coedges, c.edges,
                c.vertices);
  return text;
}

// Writes the file at a version (and Keelform flag), reads it back and returns its counts.
void WriteAtAndReadBack(ZvSatFile& file, int version, bool keelform, ZvSatFile& back) {
  // The version and Keelform flag are changed on the caller's header only for the write. They are
  // restored before any assertion, so a failed ASSERT still leaves the file as it was.
  const int oldVersion = file.GetHeader().m_version;
  const bool oldKeelform = file.GetHeader().m_keelform;
  file.GetHeader().m_version = version;
  file.GetHeader().m_keelform = keelform;
  std::string text;
  ZvResultCode rc = WriteFile(file, text);
  file.GetHeader().m_version = oldVersion;
  file.GetHeader().m_keelform = oldKeelform;
  ASSERT_EQ(rc, ZV_OK);
  ASSERT_EQ(ReadFile(text, back), ZV_OK);
  // The read-back must report the requested version and flag and hold the same number of records.
  EXPECT_EQ(back.GetVersion(), static_cast<unsigned>(version));
  EXPECT_EQ(back.GetHeader().m_keelform, keelform);
  EXPECT_EQ(back.GetNumberEntities(), file.GetNumberEntities());
}

std::string FixturePath(const char* name) {
  // Fixtures live under the test data directory, beside the other record-test data.
  return std::string(ZV_TEST_DATA_DIR) + "/sat/records/topology/" + name;
}

std::string PrintTree(const ZvSatFile& file, ZvResultCode& rc) {
#if defined(_WIN32)
  // No memory streams there: a scratch file, read back.
  const std::string path = ::testing::TempDir() + "zv_topology_tree.txt";
  // If the scratch file cannot be opened, rc becomes ZV_FAIL and the text is empty.
  FILE* out = std::fopen(path.c_str(), "w+b");
  if (!out) {
    rc = ZV_FAIL;
    return "";
  }
  rc = ZvSatPrintTopologyTree(file, out);
  std::string text;
  // rewind puts the read position back at the start of what was printed, which is then read in
  // 4096-byte chunks.
  std::rewind(out);
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, out)) > 0) text.append(chunk, n);
  std::fclose(out);
  std::remove(path.c_str());
  return text;
#else
  char* buffer = nullptr;
  size_t size = 0;
  // open_memstream sets buffer and size on flush or close. That is why fclose comes before the
  // string is built from them, and the buffer is released with free.
  FILE* out = open_memstream(&buffer, &size);
  rc = ZvSatPrintTopologyTree(file, out);
  std::fclose(out);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
#endif
}

}  // namespace

TEST(ZvSatTopologyTree, CorpusWalksMatchTheManifest) {
  // With no corpus, the test is skipped rather than failed. A corpus with an empty manifest fails.
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  const auto manifest = ReadManifest();
  ASSERT_FALSE(manifest.empty());
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string text = ReadWholeFile(std::string(ZV_CORPUS_DIR) + "/" + name);
    ZvSatFile file;
    ASSERT_EQ(ReadFile(text, file), ZV_OK);
    const std::map<std::string, int> words = TextWordCounts(text);
    ExpectOwnWordsTyped(file, words);

    ZvSatTopologyCounts total;
    ASSERT_EQ(ZvSatCountTopology(file, total), ZV_OK);
    ASSERT_TRUE(manifest.count(name)) << "not in the manifest";
    const std::map<std::string, int>& listed = manifest.at(name);
    // The column lists the most frequent words only; a word it leaves out is checked against
    // the records of the file. Records that no topology record points to (free edges and
    // their vertices, found in some files) belong to no body.
    // A tolerant edge or vertex is an edge or vertex under its own word.
    const FreeRecords free = CountFreeRecords(file);
    const struct {
      const char* word;
      const char* tolerantWord;
      uint32_t walked;
      int free;
    } checks[] = {{"face", nullptr, total.faces, free.faces},
                  {"edge", "tedge-edge", total.edges, free.edges},
                  {"vertex", "tvertex-vertex", total.vertices, free.vertices},
                  {"body", nullptr, total.bodies, 0}};
    // Takes the manifest's count for a word first, then the count from the text, otherwise 0. A
    // null tolerant word adds nothing, as for face and body.
    const auto count = [&](const char* word) {
      if (!word) return 0;
      auto found = listed.find(word);
      return found != listed.end() ? found->second : words.count(word) ? words.at(word) : 0;
    };
    for (const auto& check : checks) {
      // For example, with the manifest at edge:12, two tedge-edge records in the text (not listed)
      // and one free edge, the walk must find 12 + 2 − 1 = 13 edges.
      const int expected = count(check.word) + count(check.tolerantWord);
      EXPECT_EQ(check.walked, static_cast<uint32_t>(expected - check.free)) << check.word;
    }
    // Every corpus file must yield at least one body.
    EXPECT_GT(total.bodies, 0u);
  }
}

// Every record of the own words comes back out with the values it was read with, and a second
// round trip gives the same text.
TEST(ZvSatTopologyTree, CorpusRecordsRoundTripTyped) {
  // Checks a first write against a second one made from its read-back, and each own record of the
  // source against the first write.
  const std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string text = ReadWholeFile(std::string(ZV_CORPUS_DIR) + "/" + name);
    ZvSatFile file;
    ASSERT_EQ(ReadFile(text, file), ZV_OK);
    std::string once;
    ASSERT_EQ(WriteFile(file, once), ZV_OK);
    ZvSatFile again;
    ASSERT_EQ(ReadFile(once, again), ZV_OK);
    std::string twice;
    ASSERT_EQ(WriteFile(again, twice), ZV_OK);
    EXPECT_TRUE(once == twice) << "second write differs";

    const auto before = RecordsByIndex(text);
    const auto after = RecordsByIndex(once);
    int compared = 0;
    // Records are paired by index, so the write must keep each record's index. Size and
    // token-by-token SameToken must both hold.
    for (const auto& [index, tokens] : before) {
      if (!kOwnWords.count(tokens[0])) continue;
      auto found = after.find(index);
      ASSERT_NE(found, after.end()) << index;
      const std::vector<std::string>& written = found->second;
      bool same = tokens.size() == written.size();
      for (size_t i = 0; same && i < tokens.size(); ++i) same = SameToken(tokens[i], written[i]);
      EXPECT_TRUE(same) << "record " << index << " " << tokens[0] << " changed";
      ++compared;
    }
    // Every corpus file needs at least one own record; otherwise the check above proves nothing.
    EXPECT_GT(compared, 0);
  }
}

TEST(ZvSatTopologyTree, WritesAtOtherVersionsKeepTheCounts) {
  std::vector<std::string> paths;
  // Covers the corpus files plus three fixtures. Each is written at six versions, and with
  // Keelform at 700 and 1600 only, which makes eight writes per file.
  for (const std::string& name : CorpusFiles())
    paths.push_back(std::string(ZV_CORPUS_DIR) + "/" + name);
  for (const char* name : {"square_v106.sat", "square_v700.sat", "wire_body_v1100.sat"})
    paths.push_back(FixturePath(name));
  const int versions[] = {106, 400, 700, 1100, 1501, 1600};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const std::string text = ReadWholeFile(path);
    ZvSatFile file;
    ASSERT_EQ(ReadFile(text, file), ZV_OK);
    // The words come from the original text, so every read-back is checked against what the source
    // held.
    const std::map<std::string, int> words = TextWordCounts(text);
    ZvSatTopologyCounts counts;
    ASSERT_EQ(ZvSatCountTopology(file, counts), ZV_OK);
    for (int version : versions) {
      for (bool keelform : {false, true}) {
        if (keelform && version != 700 && version != 1600) continue;
        SCOPED_TRACE(std::to_string(version) + (keelform ? " Keelform" : ""));
        ZvSatFile back;
        WriteAtAndReadBack(file, version, keelform, back);
        // A failed ASSERT inside the helper returns only from the helper, so this check is what
        // stops the test.
        if (HasFatalFailure()) return;
        ExpectOwnWordsTyped(back, words);
        ZvSatTopologyCounts again;
        ASSERT_EQ(ZvSatCountTopology(back, again), ZV_OK);
        EXPECT_TRUE(SameCounts(again, counts)) << Describe(again) << " vs " << Describe(counts);
      }
    }
  }
}

TEST(ZvSatTopologyTree, PrintsEachBodyWithItsCounts) {
  ZvSatFile file;
  ASSERT_EQ(ReadFile(ReadWholeFile(FixturePath("square_v106.sat")), file), ZV_OK);
  // rc starts at ZV_FAIL, so the check below sees PrintTree really report ZV_OK.
  ZvResultCode rc = ZV_FAIL;
  EXPECT_EQ(PrintTree(file, rc),
            "body $0\n"
            "  lump $1\n"
            "    shell $2\n"
            "      face $3 forward plane-surface $5\n"
            "        loop $4 coedges 4\n"
            "  counts of body $0: bodies 1, lumps 1, shells 1, wires 0, faces 1, loops 1, "
            "coedges 4, edges 4, vertices 4\n"
            "total: bodies 1, lumps 1, shells 1, wires 0, faces 1, loops 1, coedges 4, edges 4, "
            "vertices 4\n");
  EXPECT_EQ(rc, ZV_OK);

  ZvSatFile wire;
  ASSERT_EQ(ReadFile(ReadWholeFile(FixturePath("wire_body_v1100.sat")), wire), ZV_OK);
  EXPECT_EQ(PrintTree(wire, rc),
            "body $0\n"
            "  wire $1 coedges 2\n"
            "  counts of body $0: bodies 1, lumps 0, shells 0, wires 1, faces 0, loops 0, "
            "coedges 2, edges 2, vertices 3\n"
            "total: bodies 1, lumps 0, shells 0, wires 1, faces 0, loops 0, coedges 2, edges 2, "
            "vertices 3\n");
  EXPECT_EQ(rc, ZV_OK);

  ZvSatTopologyCounts one;
  // Counting only the body at index 0 gives the same numbers as the whole-file total, because the
  // fixture has one body.
  ASSERT_EQ(ZvSatCountBodyTopology(file, 0, one), ZV_OK);
  EXPECT_EQ(one.bodies, 1u);
  EXPECT_EQ(one.faces, 1u);
  EXPECT_EQ(one.coedges, 4u);
  // A null output stream is refused with ZV_INVALID_INPUT.
  EXPECT_EQ(ZvSatPrintTopologyTree(file, nullptr), ZV_INVALID_INPUT);
}

// Broken pointers and cycles end the walk with 1001 and a trace entry, never a hang.
TEST(ZvSatTopologyTree, BrokenPointersEndTheWalkWithACode) {
  const std::string square = ReadWholeFile(FixturePath("square_v106.sat"));
  struct Broken {
    const char* what;
    const char* line;         // the record line to replace
    const char* replacement;  // its new text
  };
  // Each case swaps one exact record line of the fixture. The ASSERT_NE below fails if the line is
  // absent, so a case never silently runs on the unchanged file.
  const Broken cases[] = {
      {"lump chain into itself", "-1 lump $-1 $-1 $2 $0 #", "-1 lump $-1 $1 $2 $0 #"},
      {"shell chain back to the first", "-2 shell $-1 $-1 $-1 $3 $1 #",
       "-2 shell $-1 $2 $-1 $3 $1 #"},
      {"coedge ring entered in its middle", "-9 coedge $-1 $6 $8 $-1 $13 0 $4 $-1 #",
       "-9 coedge $-1 $7 $8 $-1 $13 0 $4 $-1 #"},
      {"loop to a missing record", "-4 loop $-1 $-1 $6 $3 #", "-4 loop $-1 $-1 $99 $3 #"},
      {"face to a vertex as its loop", "-3 face $-1 $-1 $4 $2 $-1 $5 forward single #",
       "-3 face $-1 $-1 $14 $2 $-1 $5 forward single #"},
      {"edge to a point as its vertex", "-10 edge $-1 $14 $15 $6 $22 forward #",
       "-10 edge $-1 $18 $15 $6 $22 forward #"},
      {"vertex to an edge as its point", "-14 vertex $-1 $10 $18 #", "-14 vertex $-1 $10 $11 #"},
      {"loop of the face twice", "-4 loop $-1 $-1 $6 $3 #", "-4 loop $-1 $4 $6 $3 #"},
      {"face to a huge index", "-3 face $-1 $-1 $4 $2 $-1 $5 forward single #",
       "-3 face $-1 $-1 $2147483647 $2 $-1 $5 forward single #"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = square;
    const size_t at = text.find(c.line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.line), c.replacement);
    ZvSatFile file;
    // The reader still accepts every broken text; the pointers fail only when walked.
    ASSERT_EQ(ReadFile(text, file), ZV_OK);
    // The trace is cleared so that TraceHas sees only entries from this walk.
    qkos_ClearTrace();
    ZvSatTopologyCounts counts;
    EXPECT_EQ(ZvSatCountTopology(file, counts), ZV_FAIL);
    EXPECT_TRUE(TraceHas(ZV_FAIL));
    // rc starts at ZV_OK, so ZV_FAIL can only come from the print.
    ZvResultCode rc = ZV_OK;
    const std::string printed = PrintTree(file, rc);
    EXPECT_EQ(rc, ZV_FAIL);
    EXPECT_NE(printed.find("error: "), std::string::npos) << printed;
  }

  // A body shared by nothing else but asked for at an index that holds no body.
  ZvSatFile file;
  ASSERT_EQ(ReadFile(square, file), ZV_OK);
  ZvSatTopologyCounts counts;
  // In this fixture index 3 holds a face, and no record has index -1.
  EXPECT_EQ(ZvSatCountBodyTopology(file, 3, counts), ZV_FAIL);
  EXPECT_EQ(ZvSatCountBodyTopology(file, -1, counts), ZV_FAIL);
}

// Open coedge chains of wires end at a null pointer or at a coedge that points to itself.
TEST(ZvSatTopologyTree, OpenWireChainsEnd) {
  std::string text = ReadWholeFile(FixturePath("wire_body_v1100.sat"));
  const char* line = "-3 coedge $-1 -1 -1 $-1 $-1 $2 $-1 $5 reversed $1 $-1 #";
  const size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  // Only one field of coedge 3 changes, from $-1 to $3, pointing the coedge at itself. The counts
  // must stay those of the unchanged fixture, as printed in PrintsEachBodyWithItsCounts.
  text.replace(at, std::strlen(line), "-3 coedge $-1 -1 -1 $-1 $3 $2 $-1 $5 reversed $1 $-1 #");
  ZvSatFile file;
  ASSERT_EQ(ReadFile(text, file), ZV_OK);
  ZvSatTopologyCounts counts;
  ASSERT_EQ(ZvSatCountTopology(file, counts), ZV_OK);
  EXPECT_EQ(counts.wires, 1u);
  EXPECT_EQ(counts.coedges, 2u);
  EXPECT_EQ(counts.edges, 2u);
  EXPECT_EQ(counts.vertices, 3u);
}

TEST(ZvSatTopologyTree, RunningOutOfMemoryGivesACode) {
  ZvSatFile file;
  ASSERT_EQ(ReadFile(ReadWholeFile(FixturePath("square_v106.sat")), file), ZV_OK);
  ZvSatTopologyCounts counts;
  qkos_ClearTrace();
  // The failing-allocation hook is armed only around the single count call and set back to 0
  // before the checks run.
  ZvFailAllocationAfter(1);
  const ZvResultCode rc = ZvSatCountTopology(file, counts);
  ZvFailAllocationAfter(0);
  EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
  EXPECT_TRUE(TraceHas(ZV_OUT_OF_MEMORY));
}
