// Whole files holding attribute records and curve and surface definitions: the real files of
// the corpus and the geometry fixtures, read, written at other versions and read back.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ZvSatDefsAttributesTestUtil.h"
#include "ZvSatAttributes.h"
#include "ZvSatSurfaceDefs.h"

namespace {

using defsattr::Tokens;

// Type words of the attribute records checked below; IsAttributeWord matches a whole word against
// each entry in turn.
const char* const kAttributeWords[] = {
    "attrib", "st-attrib", "rgb_color-st-attrib", "display_attribute-st-attrib",
    "attrib_gssl_iges-attrib", "attrib_gssl_iges_color-attrib_gssl_iges-attrib",
    "attrib_gssl_iges_layer-attrib_gssl_iges-attrib", "rvo-attrib", "colour-rvo-attrib",
    "sg-attrib", "sti_colour_lwattr-sg-attrib", "lorandel-attrib", "comment-lorandel-attrib",
    "face_number-lorandel-attrib", "twick-attrib", "color-twick-attrib",
    "truecolor-twick-attrib", "gen-attrib", "name_attrib-gen-attrib",
    "string_attrib-name_attrib-gen-attrib", "integer_attrib-name_attrib-gen-attrib"};

bool IsAttributeWord(const std::string& word) {
  for (const char* w : kAttributeWords)
    if (word == w) return true;
  return false;
}

// Lists the .sat files of the corpus directory as full paths, sorted so the order does not depend
// on readdir; a directory that cannot be opened gives an empty list, which makes the tests skip.
std::vector<std::string> CorpusFiles() {
  std::vector<std::string> files;
  DIR* dir = opendir(ZV_CORPUS_DIR);
  if (!dir) return files;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    // The length must exceed 4, so a name that is only ".sat" is not taken.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".sat") == 0)
      files.push_back(std::string(ZV_CORPUS_DIR) + "/" + name);
  }
  closedir(dir);
  std::sort(files.begin(), files.end());
  return files;
}

// Every record of an attribute word is an object of its class, found by the typed lookup.
void CheckAttributesTyped(const ZvSatFile& file, int& typed) {
  // Each data entry pairs a record index (first) with its record (second).
  for (const auto* e = file.BeginData(); e != file.EndData(); ++e) {
    std::string word = e->second->GetTypeName();
    if (!IsAttributeWord(word)) continue;
    EXPECT_NE(e->second->GetType(), kZvSatTagEntityUnknown) << word << " at " << e->first;
    // The lookup by the attribute base class gives null unless the record at that index casts to
    // that class.
    const ZvSatEntityAttribBase* a = ZvSatEntityAttribBase::Get(file, static_cast<int>(e->first));
    EXPECT_NE(a, nullptr) << word << " at " << e->first;
    if (a) {
      // The owner named by the attribute is a record of the file.
      EXPECT_TRUE(a->owner == -1 || file.EntityPresent(a->owner)) << e->first;
      // Counts across every file of the corpus; the test only asks that the total be above zero.
      ++typed;
    }
  }
}

TEST(ZvSatDefsAttributesFiles, CorpusReadsWithAttributesTypedAndRoundTrips) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  int typed = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    ZvSatFile first;
    ASSERT_EQ(defsattr::ReadFileText(defsattr::ReadWholeFile(path), first), ZV_OK);
    CheckAttributesTyped(first, typed);
    std::string written;
    // The first writing, not the corpus text, is the reference: the second read and write must
    // keep the record count and reproduce it token for token.
    ASSERT_EQ(defsattr::WriteFileText(first, written), ZV_OK);
    ZvSatFile second;
    ASSERT_EQ(defsattr::ReadFileText(written, second), ZV_OK);
    EXPECT_EQ(second.GetNumberEntities(), first.GetNumberEntities());
    std::string again;
    ASSERT_EQ(defsattr::WriteFileText(second, again), ZV_OK);
    EXPECT_EQ(Tokens(again), Tokens(written));
  }
  EXPECT_GT(typed, 0);
}

// Corpus files written at other versions keep their attribute fields.
TEST(ZvSatDefsAttributesFiles, CorpusAttributesSurviveCrossVersionWrites) {
  std::vector<std::string> files = CorpusFiles();
  if (files.empty()) GTEST_SKIP() << "no SAT corpus at " << ZV_CORPUS_DIR;
  for (const std::string& path : files) {
    ZvSatFile file;
    ASSERT_EQ(defsattr::ReadFileText(defsattr::ReadWholeFile(path), file), ZV_OK) << path;
    // Files with no attribute record are skipped; the search stops at the first one found.
    bool any = false;
    for (const auto* e = file.BeginData(); e != file.EndData() && !any; ++e)
      any = IsAttributeWord(e->second->GetTypeName());
    if (!any) continue;
    for (int version : {700, 1501, 1600}) {
      SCOPED_TRACE(path + " at " + std::to_string(version));
      std::string written;
      // WriteFileTextAt sets the version and Keelform flag on the file's header for this writing
      // and restores the saved header afterwards, so each version starts from the file as read.
      ASSERT_EQ(defsattr::WriteFileTextAt(file, version, false, written), ZV_OK);
      ZvSatFile back;
      ASSERT_EQ(defsattr::ReadFileText(written, back), ZV_OK);
      // Indices come from the original file; the same index in the read-back file must hold a
      // record of the same class with the same fields.
      for (const auto* e = file.BeginData(); e != file.EndData(); ++e) {
        int index = static_cast<int>(e->first);
        const auto* a = ZvSatEntityIntegerGenAttrib::Get(file, index);
        if (a) {
          const auto* b = ZvSatEntityIntegerGenAttrib::Get(back, index);
          ASSERT_NE(b, nullptr) << index;
          EXPECT_EQ(defsattr::Str(b->name), defsattr::Str(a->name));
          EXPECT_EQ(b->value, a->value);
          EXPECT_EQ(b->owner, a->owner);
          EXPECT_EQ(b->next, a->next);
        }
        // String attributes are checked by their value alone.
        const auto* s = ZvSatEntityStringGenAttrib::Get(file, index);
        if (s) {
          const auto* b = ZvSatEntityStringGenAttrib::Get(back, index);
          ASSERT_NE(b, nullptr) << index;
          EXPECT_EQ(defsattr::Str(b->value), defsattr::Str(s->value));
        }
      }
    }
  }
}

// The geometry fixtures: the records that hold curve and surface definitions read, write back
// token for token, and written at every version read back and write the same again.
TEST(ZvSatDefsAttributesFiles, GeometryFixturesRoundTripAcrossVersions) {
  const char* const fixtures[] = {"defs/geometry_v400.sat", "defs/geometry_v700.sat",
                                  "defs/geometry_v1600.sat"};
  const int versions[] = {106, 400, 700, 1100, 1501, 1600};
  for (const char* name : fixtures) {
    SCOPED_TRACE(name);
    std::string text = defsattr::Fixture(name);
    ASSERT_FALSE(text.empty());
    ZvSatFile file;
    ASSERT_EQ(defsattr::ReadFileText(text, file), ZV_OK);
    // Each fixture holds 11 records, a count every writing below must keep.
    EXPECT_EQ(file.GetNumberEntities(), 11u);
    std::string written;
    ASSERT_EQ(defsattr::WriteFileText(file, written), ZV_OK);
    // Written at its own version, a fixture reproduces its text token for token.
    EXPECT_EQ(Tokens(written), Tokens(text));
    // Records whose classes are known carry their definitions to every version.
    bool typed = file.GetEntity(0)->GetType() != kZvSatTagEntityUnknown;
    if (!typed) continue;
    for (int version : versions) {
      // Each version is written both with and without the Keelform flag.
      for (bool keelform : {false, true}) {
        SCOPED_TRACE(std::to_string(version) + (keelform ? " keelform" : ""));
        std::string out;
        ASSERT_EQ(defsattr::WriteFileTextAt(file, version, keelform, out), ZV_OK);
        ZvSatFile back;
        ASSERT_EQ(defsattr::ReadFileText(out, back), ZV_OK);
        EXPECT_EQ(back.GetNumberEntities(), 11u);
        // No record read back may come out as a bare base record.
        for (const auto* e = back.BeginData(); e != back.EndData(); ++e)
          EXPECT_NE(e->second->GetType(), kZvSatTagEntityBase) << out;
        std::string again;
        ASSERT_EQ(defsattr::WriteFileText(back, again), ZV_OK);
        // Written again at the version read from its header, the text must match what was read.
        EXPECT_EQ(Tokens(again), Tokens(out));
      }
    }
  }
}

}  // namespace
