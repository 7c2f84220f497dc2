// Topology records: fields at the versions where they change, the version gates, cross-version
// writes, copies, renumbering, typed lookups and hostile record texts.
#include "ZvTestPaths.h"
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZvSatTopologyTestUtil.h"
#include "ZvSatGeometry.h"
#include "ZvSatRecord.h"
#include "ZvSatTopology.h"
#include "ZvSatTransform.h"
#include "ZvSatUnknown.h"
#include "ZvTestHooks.h"

using namespace topotest;

namespace {

// A record's type word, the file version and Keelform flag it is read at, and the field text that
// follows the type word in such a file.
struct FieldCase {
  const char* word;
  unsigned version;
  bool keelform;
  const char* text;
};

// Record texts as files of each version hold them.
const FieldCase kFieldCases[] = {
    {"geomentity", 106, false, "$-1"},
    {"geomentity", 1100, false, "$3 5 7 $9"},
    {"body", 106, false, "$-1 $1 $-1 $2"},
    {"body", 700, false, "$3 -1 $-1 $1 $-1 $2"},
    {"body", 800, false, "$3 5 $-1 $1 $-1 $2 F"},
    {"body", 800, false, "$3 5 $-1 $1 $-1 $2 T -1 -2 -3 1 2 3"},
    {"body", 1100, false, "$3 5 7 $9 $1 $-1 $2 T -1 -2 -3 1 2 3"},
    {"body", 1100, true, "$3 5 $9 $1 $-1 $2"},
    {"body", 3000, false, "$1 -1 -1 $-1 0 $2 $-1 $3 F"},
    {"body", 3100, false, "$1 -1 -1 $-1 7 $2 $-1 $3 F"},
    {"lump", 106, false, "$-1 $-1 $3 $0"},
    {"lump", 1600, false, "$-1 -1 -1 $-1 $-1 $5 $0 T -10 -10 -10 10 10 10"},
    {"wire", 106, false, "$-1 $-1 $5 $0"},
    {"wire", 107, false, "$-1 $-1 $5 $0 $-1 out"},
    {"wire", 800, false, "$-1 -1 $-1 $-1 $5 $0 $4 in F"},
    {"shell", 106, false, "$-1 $-1 $-1 $4 $1"},
    {"shell", 107, false, "$-1 $-1 $-1 $4 $7 $1"},
    {"shell", 1900, false, "$-1 -1 -1 $-1 $-1 $-1 $7 $-1 $2 T -10 -10 -10 10 10 10"},
    {"face", 104, false, "$5 $6 $7 $3 $-1 $8 forward"},
    {"face", 105, false, "$5 $6 $7 $3 $-1 $8 forward single"},
    {"face", 105, false, "$5 $6 $7 $3 $-1 $8 reversed double in"},
    {"face", 400, false, "$-1 $-1 $5 $3 $-1 $6 forward double out"},
    {"face", 1900, false, "$8 -1 -1 $-1 $9 $10 $5 $-1 $11 forward single T -10 -10 -10 10 10 10 F"},
    {"face", 1900, false, "$8 -1 -1 $-1 $9 $10 $5 $-1 $11 forward single F T 0 1 2 3"},
    {"face", 1500, true, "$-1 -1 $-1 $-1 $6 $4 $-1 $7 forward double out"},
    {"loop", 106, false, "$13 $-1 $14 $4"},
    {"loop", 1000, false, "$-1 -1 $-1 $-1 $17 $18 F unknown"},
    {"loop", 1900, false, "$-1 -1 -1 $-1 $-1 $17 $18 T -1 -1 -1 1 1 1 hole $3148 T"},
    {"loop", 1100, false, "$-1 -1 -1 $-1 $-1 $17 $18 F u_sep $-1 F"},
    {"loop", 1500, true, "$-1 -1 $-1 $-1 $8 $5"},
    {"coedge", 105, false, "$-1 $23 $24 $25 $26 0 $7 $-1"},
    {"coedge", 201, false, "$-1 $23 $24 $25 $26 1 $7 $-1"},
    {"coedge", 202, false, "$-1 $23 $24 $25 $26 reversed $7 $-1"},
    {"coedge", 700, false, "$-1 -1 $-1 $15 $16 $17 $18 reversed $5 $-1"},
    {"coedge", 2700, true, "$-1 -1 $-1 $17 $17 $25 $26 forward $10 0 $-1"},
    {"coedge", 2700, true, "$-1 -1 $-1 $17 $17 $25 $26 forward $10 $-1"},
    {"tcoedge-coedge", 2700, true, "$-1 -1 $-1 $1 $2 $3 $4 forward $5 3 $-1 0 1"},
    {"tcoedge-coedge", 700, false, "$-1 -1 $-1 $1 $2 $3 $4 forward $5 $-1 0 1"},
    {"tcoedge-coedge", 1600, false, "$-1 -1 -1 $-1 $1 $2 $3 $4 forward $5 $-1 0 1 T 0 0 0 1 1 1"},
    {"edge", 100, false, "$-1 $1 0 $2 1 $3 $4 forward"},
    {"edge", 300, false, "$46 $47 $48 $25 $49 forward"},
    {"edge", 401, false, "$46 $47 -2 $48 2 $25 $49 forward 7 unknown"},
    {"edge", 1900, false,
     "$31 -1 -1 $-1 $32 0 $32 6 $24 $33 forward @7 unknown T -10 -10 -10 10 10 -10"},
    {"tedge-edge", 700, false, "$-1 -1 $-1 $1 0 $2 1 $3 $4 forward @7 unknown 3"},
    {"vertex", 106, false, "$-1 $26 $82"},
    {"vertex", 700, false, "$-1 -1 $-1 $21 $27"},
    {"vertex", 800, true, "$-1 -1 $-1 $11 $27"},
    {"vertex", 1500, true, "$-1 -1 $-1 $11 1 $27"},
    {"vertex", 2700, true, "$-1 -1 $-1 $11 $27"},
    {"tvertex-vertex", 700, false, "$-1 -1 $-1 $21 $27 2"},
    {"transform", 105, false, "$-1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear"},
    {"transform", 1500, true, "$-1 -1 1 0 0 0 1 0 0 0 1 15 -223 0 1 no_rotate no_reflect no_shear"},
};

// Builds the trace label, e.g. "body at 800: $3 5 $-1 $1 $-1 $2 F", so a failing row can be found
// in the table.
std::string CaseName(const FieldCase& c) {
  return std::string(c.word) + " at " + std::to_string(c.version) +
         (c.keelform ? " Keelform" : "") + ": " + c.text;
}

}  // namespace

// Each row must make a record whose type name is its own word. The row's text must be read with no
// text left over and written back at the same version as the identical string. An exact string
// match also checks spacing and the spelling of numbers such as "-1".
TEST(ZvSatTopologyRecords, EachKindReadsAndWritesBackAtItsVersion) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(CaseName(c));
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    ASSERT_TRUE(record);
    EXPECT_STREQ(record->GetTypeName(), c.word);
    bool all = false;
    ASSERT_EQ(ReadFields(*record, c.text, c.version, c.keelform, &all), ZV_OK);
    EXPECT_TRUE(all) << "text left over";
    EXPECT_EQ(WriteFields(*record, c.version, c.keelform), c.text);
  }
}

// Every proper prefix of a row's tokens is read: for "$-1 $1 $-1 $2" these are "", "$-1 ", "$-1 $1
// " and "$-1 $1 $-1 ". Each must fail with ZV_FAIL and leave a trace entry rather than take
// defaults for the missing fields.
TEST(ZvSatTopologyRecords, EveryTruncationFailsWithACode) {
  for (const FieldCase& c : kFieldCases) {
    std::vector<std::string> tokens = Tokens(c.text);
    for (size_t n = 0; n < tokens.size(); ++n) {
      std::string prefix;
      // Each kept token is followed by a blank, so the prefix looks like a record cut between
      // tokens.
      for (size_t i = 0; i < n; ++i) prefix += tokens[i] + " ";
      SCOPED_TRACE(CaseName(c) + " cut to '" + prefix + "'");
      std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
      qkos_ClearTrace();
      EXPECT_EQ(ReadFields(*record, prefix, c.version, c.keelform), ZV_FAIL);
      EXPECT_TRUE(TraceHas(ZV_FAIL));
    }
  }
}

TEST(ZvSatTopologyRecords, CopiesAreIndependentOfTheirSource) {
  for (const FieldCase& c : kFieldCases) {
    SCOPED_TRACE(CaseName(c));
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    ASSERT_EQ(ReadFields(*record, c.text, c.version, c.keelform), ZV_OK);
    ZvSatEntityBase* copy = nullptr;
    ASSERT_EQ(record->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvSatEntityBase> owned(copy);
    EXPECT_EQ(copy->GetType(), record->GetType());
    // The source is destroyed before the copy is written, so a copy that shared any of the
    // source's storage would show it here.
    record.reset();
    EXPECT_EQ(WriteFields(*copy, c.version, c.keelform), c.text);
    // A new record from the copy is a default one.
    ZvSatEntityBase* fresh = nullptr;
    // Create on the copy must make a record of the same type; the copy's fields are not checked
    // against it.
    ASSERT_EQ(copy->Create(fresh), ZV_OK);
    std::unique_ptr<ZvSatEntityBase> ownedFresh(fresh);
    EXPECT_EQ(fresh->GetType(), copy->GetType());
  }
}

// For each version gate: the full record written at the gate and one version below holds
// exactly the fields present there; read back and written with every field present, the
// absent ones come out with their defaults.
TEST(ZvSatTopologyRecords, VersionGatesWriteAndReadBackExactlyTheirFields) {
  // A full record read at 1100 is written at a gate version, then read back there and written
  // again at 1100. Fields dropped at the gate come back with their defaults.
  struct Gate {
    const char* word;
    const char* full;  // read at 1100
    unsigned version;
    bool keelform;
    const char* expected;  // empty: the write fails with 1001
    const char* backAt1100;
  };
  // For example, geomentity "$3 5 7 $9" written at 699 is "$3", and read back and written at 1100
  // it is "$3 -1 -1 $-1". At 700 the 7 is still absent until 1100, and Keelform at 1100 drops it
  // too.
  const Gate gates[] = {
      {"geomentity", "$3 5 7 $9", 699, false, "$3", "$3 -1 -1 $-1"},
      {"geomentity", "$3 5 7 $9", 700, false, "$3 5 $9", "$3 5 -1 $9"},
      {"geomentity", "$3 5 7 $9", 1099, false, "$3 5 $9", "$3 5 -1 $9"},
      {"geomentity", "$3 5 7 $9", 1100, false, "$3 5 7 $9", "$3 5 7 $9"},
      {"geomentity", "$3 5 7 $9", 1100, true, "$3 5 $9", "$3 5 -1 $9"},
      {"body", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 100, false, "", ""},
      {"body", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 101, false, "$3 $1 $4 $2",
       "$3 -1 -1 $-1 $1 $4 $2 F"},
      {"body", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 799, false, "$3 5 $9 $1 $4 $2",
       "$3 5 -1 $9 $1 $4 $2 F"},
      {"body", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 $4 $2 T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $4 $2 T -1 -2 -3 1 2 3"},
      {"body", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 800, true, "$3 5 $9 $1 $4 $2",
       "$3 5 -1 $9 $1 $4 $2 F"},
      {"lump", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 799, false, "$3 5 $9 $1 $4 $2",
       "$3 5 -1 $9 $1 $4 $2 F"},
      {"lump", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 $4 $2 T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $4 $2 T -1 -2 -3 1 2 3"},
      {"wire", "$3 5 7 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3", 106, false, "$3 $1 $2 $0",
       "$3 -1 -1 $-1 $1 $2 $0 $-1 out F"},
      {"wire", "$3 5 7 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3", 107, false, "$3 $1 $2 $0 $6 in",
       "$3 -1 -1 $-1 $1 $2 $0 $6 in F"},
      {"wire", "$3 5 7 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3", 799, false, "$3 5 $9 $1 $2 $0 $6 in",
       "$3 5 -1 $9 $1 $2 $0 $6 in F"},
      {"wire", "$3 5 7 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $2 $0 $6 in T -1 -2 -3 1 2 3"},
      {"shell", "$3 5 7 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3", 106, false, "$3 $1 $6 $4 $2",
       "$3 -1 -1 $-1 $1 $6 $4 $-1 $2 F"},
      {"shell", "$3 5 7 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3", 107, false, "$3 $1 $6 $4 $8 $2",
       "$3 -1 -1 $-1 $1 $6 $4 $8 $2 F"},
      {"shell", "$3 5 7 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3", 799, false, "$3 5 $9 $1 $6 $4 $8 $2",
       "$3 5 -1 $9 $1 $6 $4 $8 $2 F"},
      {"shell", "$3 5 7 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $6 $4 $8 $2 T -1 -2 -3 1 2 3"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 104, false,
       "$3 $1 $4 $2 $6 $8 reversed", "$3 -1 -1 $-1 $1 $4 $2 $6 $8 reversed single F F"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 105, false,
       "$3 $1 $4 $2 $6 $8 reversed double in",
       "$3 -1 -1 $-1 $1 $4 $2 $6 $8 reversed double in F F"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 799, false,
       "$3 5 $9 $1 $4 $2 $6 $8 reversed double in",
       "$3 5 -1 $9 $1 $4 $2 $6 $8 reversed double in F F"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 800, false,
       "$3 5 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3",
       "$3 5 -1 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 F"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 999, false,
       "$3 5 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3",
       "$3 5 -1 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 F"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 1000,
       false, "$3 5 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7",
       "$3 5 -1 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7"},
      {"face", "$3 5 7 $9 $1 $4 $2 $6 $8 reversed double in T -1 -2 -3 1 2 3 T 4 5 6 7", 1000, true,
       "$3 5 $9 $1 $4 $2 $6 $8 reversed double in",
       "$3 5 -1 $9 $1 $4 $2 $6 $8 reversed double in F F"},
      {"loop", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T", 799, false, "$3 5 $9 $1 $4 $2",
       "$3 5 -1 $9 $1 $4 $2 F unknown"},
      {"loop", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T", 800, false,
       "$3 5 $9 $1 $4 $2 T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $4 $2 T -1 -2 -3 1 2 3 unknown"},
      {"loop", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T", 999, false,
       "$3 5 $9 $1 $4 $2 T -1 -2 -3 1 2 3", "$3 5 -1 $9 $1 $4 $2 T -1 -2 -3 1 2 3 unknown"},
      {"loop", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T", 1000, false,
       "$3 5 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T",
       "$3 5 -1 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T"},
      {"loop", "$3 5 7 $9 $1 $4 $2 T -1 -2 -3 1 2 3 periphery $6 T", 1000, true, "$3 5 $9 $1 $4 $2",
       "$3 5 -1 $9 $1 $4 $2 F unknown"},
      {"coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10", 201, false, "$3 $1 $2 $4 $6 1 $8 $10",
       "$3 -1 -1 $-1 $1 $2 $4 $6 reversed $8 $10"},
      {"coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10", 202, false,
       "$3 $1 $2 $4 $6 reversed $8 $10", "$3 -1 -1 $-1 $1 $2 $4 $6 reversed $8 $10"},
      {"coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10", 699, false,
       "$3 $1 $2 $4 $6 reversed $8 $10", "$3 -1 -1 $-1 $1 $2 $4 $6 reversed $8 $10"},
      {"coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10", 700, false,
       "$3 5 $9 $1 $2 $4 $6 reversed $8 $10", "$3 5 -1 $9 $1 $2 $4 $6 reversed $8 $10"},
      {"tcoedge-coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10 2 3 T -1 -2 -3 1 2 3", 799, false,
       "$3 5 $9 $1 $2 $4 $6 reversed $8 $10 2 3", "$3 5 -1 $9 $1 $2 $4 $6 reversed $8 $10 2 3 F"},
      {"tcoedge-coedge", "$3 5 7 $9 $1 $2 $4 $6 reversed $8 $10 2 3 T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 $2 $4 $6 reversed $8 $10 2 3 T -1 -2 -3 1 2 3",
       "$3 5 -1 $9 $1 $2 $4 $6 reversed $8 $10 2 3 T -1 -2 -3 1 2 3"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 100, false,
       "$3 $1 2 $4 3 $6 $8 reversed", "$3 -1 -1 $-1 $1 2 $4 3 $6 $8 reversed 7 unknown F"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 101, false,
       "$3 $1 $4 $6 $8 reversed", "$3 -1 -1 $-1 $1 0 $4 0 $6 $8 reversed 7 unknown F"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 400, false,
       "$3 $1 $4 $6 $8 reversed", "$3 -1 -1 $-1 $1 0 $4 0 $6 $8 reversed 7 unknown F"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 401, false,
       "$3 $1 2 $4 3 $6 $8 reversed @7 unknown",
       "$3 -1 -1 $-1 $1 2 $4 3 $6 $8 reversed @7 unknown F"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 799, false,
       "$3 5 $9 $1 2 $4 3 $6 $8 reversed @7 unknown",
       "$3 5 -1 $9 $1 2 $4 3 $6 $8 reversed @7 unknown F"},
      {"edge", "$3 5 7 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3", 800, false,
       "$3 5 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3",
       "$3 5 -1 $9 $1 2 $4 3 $6 $8 reversed @7 unknown T -1 -2 -3 1 2 3"},
      {"vertex", "$3 5 7 $9 $1 $2", 699, false, "$3 $1 $2", "$3 -1 -1 $-1 $1 $2"},
      {"vertex", "$3 5 7 $9 $1 $2", 700, false, "$3 5 $9 $1 $2", "$3 5 -1 $9 $1 $2"},
      {"vertex", "$3 5 7 $9 $1 $2", 1499, true, "$3 5 $9 $1 $2", "$3 5 -1 $9 $1 $2"},
      {"vertex", "$3 5 7 $9 $1 $2", 1500, true, "$3 5 $9 $1 $2", "$3 5 -1 $9 $1 $2"},
      {"body", "$3 5 7 $9 $1 $-1 $2 F", 2999, false, "$3 5 7 $9 $1 $-1 $2 F",
       "$3 5 7 $9 $1 $-1 $2 F"},
      {"body", "$3 5 7 $9 $1 $-1 $2 F", 3000, false, "$3 5 7 $9 0 $1 $-1 $2 F",
       "$3 5 7 $9 $1 $-1 $2 F"},
  };
  // Body at 3000 shows a gate that adds a field: a 0 appears after the four leading fields, and it
  // is absent again when written at 1100.
  for (const Gate& g : gates) {
    SCOPED_TRACE(std::string(g.word) + " at " + std::to_string(g.version) +
                 (g.keelform ? " Keelform" : ""));
    std::unique_ptr<ZvSatEntityBase> full = NewRecord(g.word);
    bool all = false;
    // Read at 1100, the full text holds every field these records have below 3000, so `all` proves
    // none was skipped.
    ASSERT_EQ(ReadFields(*full, g.full, 1100, false, &all), ZV_OK);
    ASSERT_TRUE(all);
    ZvResultCode rc = ZV_OK;
    std::string written = WriteFields(*full, g.version, g.keelform, &rc);
    // An empty expected text marks a version where the record cannot be written at all (body at
    // 100). The write must report ZV_FAIL, and whatever partial text it left must not read back.
    if (g.expected[0] == '\0') {
      EXPECT_EQ(rc, ZV_FAIL);
      std::unique_ptr<ZvSatEntityBase> back = NewRecord(g.word);
      EXPECT_EQ(ReadFields(*back, written, g.version, g.keelform), ZV_FAIL);
      continue;
    }
    ASSERT_EQ(rc, ZV_OK);
    EXPECT_EQ(written, g.expected);
    std::unique_ptr<ZvSatEntityBase> back = NewRecord(g.word);
    ASSERT_EQ(ReadFields(*back, written, g.version, g.keelform, &all), ZV_OK);
    EXPECT_TRUE(all) << "text left over";
    // Writing the read-back record at the gate version must give the same text again, so reading
    // and writing agree on which fields exist there.
    EXPECT_EQ(WriteFields(*back, g.version, g.keelform), g.expected);
    // Written at 1100, the dropped fields show their defaults. For example, face at 104 gains
    // "single F F", and edge at 101 gets parameters 0 and "7 unknown".
    EXPECT_EQ(WriteFields(*back, 1100, false), g.backAt1100);
  }
}

TEST(ZvSatTopologyRecords, FieldsLandWhereTheyBelong) {
  ZvSatEntityFace face;
  // At 105 a face reads attribute, next, loop, shell, subshell and surface pointers, then the
  // words for sense, sidedness and containment.
  ASSERT_EQ(ReadFields(face, "$5 $6 $7 $3 $-1 $8 reversed double in", 105, false), ZV_OK);
  EXPECT_EQ(face.GetAttributePointer(), 5);
  EXPECT_EQ(face.m_next, 6);
  EXPECT_EQ(face.m_loop, 7);
  EXPECT_EQ(face.m_shell, 3);
  EXPECT_EQ(face.m_subshell, -1);
  EXPECT_EQ(face.m_surface, 8);
  EXPECT_TRUE(face.m_reversed);
  EXPECT_TRUE(face.m_doubleSided);
  EXPECT_TRUE(face.m_containmentIn);
  // A single-sided face has containment out, also when it held "in" before.
  ASSERT_EQ(ReadFields(face, "$5 $6 $7 $3 $-1 $8 0 single", 105, false), ZV_OK);
  EXPECT_FALSE(face.m_reversed);
  EXPECT_FALSE(face.m_doubleSided);
  EXPECT_FALSE(face.m_containmentIn);

  // A shell below 107 has no wire pointer, whatever it held before.
  ZvSatEntityShell shell;
  // The preset value shows that the read at 106 writes the missing wire field rather than leaving
  // it alone.
  shell.m_wire = 12;
  ASSERT_EQ(ReadFields(shell, "$-1 $-1 $-1 $4 $1", 106, false), ZV_OK);
  EXPECT_EQ(shell.m_wire, -1);
  EXPECT_EQ(shell.m_lump, 1);

  ZvSatEntityEdge edge;
  // At 700 an edge's sense is given here as "1", which reads as reversed. The counted convexity
  // keeps its "@7" length token apart from the word.
  ASSERT_EQ(ReadFields(edge, "$-1 -1 $-1 $1 -2 $2 2 $3 $4 1 @7 unknown", 700, false), ZV_OK);
  EXPECT_EQ(edge.m_startVertex, 1);
  EXPECT_EQ(edge.m_startParameter, -2.0);
  EXPECT_EQ(edge.m_endVertex, 2);
  EXPECT_EQ(edge.m_endParameter, 2.0);
  EXPECT_EQ(edge.m_coedge, 3);
  EXPECT_EQ(edge.m_curve, 4);
  EXPECT_TRUE(edge.m_reversed);
  EXPECT_EQ(Str(edge.m_convexityLength), "@7");
  EXPECT_EQ(Str(edge.m_convexity), "unknown");

  ZvSatEntityLoop loop;
  ASSERT_EQ(ReadFields(loop, "$-1 -1 -1 $-1 $-1 $17 $18 F hole $31 T", 1900, false), ZV_OK);
  EXPECT_EQ(Str(loop.m_loopType), "hole");
  EXPECT_EQ(loop.m_loopTypePointer, 31);
  EXPECT_TRUE(loop.m_loopTypeFlag);
  // Another type word ends the record; the reference fields keep their values.
  ASSERT_EQ(ReadFields(loop, "$-1 -1 -1 $-1 $-1 $17 $18 F unknown", 1900, false), ZV_OK);
  EXPECT_EQ(Str(loop.m_loopType), "unknown");
  EXPECT_EQ(loop.m_loopTypePointer, 31);

  ZvSatEntityTVertex vertex;
  // The tvertex adds one number, its tolerance, after the vertex fields.
  ASSERT_EQ(ReadFields(vertex, "$-1 -1 $-1 $21 $27 0.5", 700, false), ZV_OK);
  EXPECT_EQ(vertex.m_edge, 21);
  EXPECT_EQ(vertex.m_point, 27);
  EXPECT_EQ(vertex.m_tolerance, 0.5);
}

// A field read at one version and written at another comes out with a value or not at all.
TEST(ZvSatTopologyRecords, CrossVersionWritesKeepTheirMeaning) {
  // The coedge's sense survives the change between number and word in both directions.
  ZvSatEntityCoedge coedge;
  ASSERT_EQ(ReadFields(coedge, "$-1 -1 $-1 $1 $2 $3 $4 reversed $5 $-1", 700, false), ZV_OK);
  // At 106 the sense is a number, so "reversed" read at 700 is written as 1.
  EXPECT_EQ(WriteFields(coedge, 106, false), "$-1 $1 $2 $3 $4 1 $5 $-1");
  ZvSatEntityCoedge old;
  // Any nonzero number (here 3) reads as reversed when written as a word at 700. Written at 106,
  // the number is kept as it was read.
  ASSERT_EQ(ReadFields(old, "$-1 $1 $2 $3 $4 3 $5 $-1", 106, false), ZV_OK);
  EXPECT_EQ(WriteFields(old, 700, false), "$-1 -1 $-1 $1 $2 $3 $4 reversed $5 $-1");
  EXPECT_EQ(WriteFields(old, 106, false), "$-1 $1 $2 $3 $4 3 $5 $-1");
  ASSERT_EQ(ReadFields(old, "$-1 $1 $2 $3 $4 0 $5 $-1", 106, false), ZV_OK);
  EXPECT_EQ(WriteFields(old, 700, false), "$-1 -1 $-1 $1 $2 $3 $4 forward $5 $-1");
  ZvSatEntityCoedge built;
  // A record built in code, with only its sense set, writes every pointer as $-1 at both versions.
  built.SetReversed(true);
  EXPECT_EQ(WriteFields(built, 106, false), "$-1 $-1 $-1 $-1 $-1 1 $-1 $-1");
  EXPECT_EQ(WriteFields(built, 700, false), "$-1 -1 $-1 $-1 $-1 $-1 $-1 reversed $-1 $-1");

  // Words that records built empty or read below their version lack are written as their
  // defaults, never empty.
  ZvSatEntityWire wire;
  // A wire never read writes its default containment "out" at 107, where that field first appears.
  EXPECT_EQ(WriteFields(wire, 107, false), "$-1 $-1 $-1 $-1 $-1 out");
  ZvSatEntityLoop loop;
  EXPECT_EQ(WriteFields(loop, 1000, false), "$-1 -1 $-1 $-1 $-1 $-1 F unknown");
  ZvSatEntityEdge edge;
  // At 401 an edge never read writes parameters 0 and the counted word "7 unknown". The 7 is the
  // letter count of "unknown".
  EXPECT_EQ(WriteFields(edge, 401, false), "$-1 $-1 0 $-1 0 $-1 $-1 forward 7 unknown");
  // A word held on only one side of the counted text is not written half.
  edge.m_convexity = "convex";
  edge.m_convexity.IsOkay();
  EXPECT_EQ(WriteFields(edge, 401, false), "$-1 $-1 0 $-1 0 $-1 $-1 forward 7 unknown");
}

// Bodies exist only from 101. The read fails with a trace entry and leaves m_lump at -1, and the
// write reports ZV_FAIL after only the first field.
TEST(ZvSatTopologyRecords, BodiesBelowVersion101AreRefused) {
  ZvSatEntityBody body;
  qkos_ClearTrace();
  EXPECT_EQ(ReadFields(body, "$-1 $1 $-1 $2", 100, false), ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
  EXPECT_EQ(body.m_lump, -1);
  ZvResultCode rc = ZV_OK;
  EXPECT_EQ(WriteFields(body, 100, false, &rc), "$-1");
  EXPECT_EQ(rc, ZV_FAIL);
}

TEST(ZvSatTopologyRecords, BadWordsFail) {
  // Each row differs from a readable text in one token: an unknown sense, sidedness, containment
  // or box flag word; a word where 106 wants a number or a number where 700 wants a word; or a
  // pointer written without its "$".
  const FieldCase bad[] = {
      {"face", 105, false, "$5 $6 $7 $3 $-1 $8 backward single"},
      {"face", 105, false, "$5 $6 $7 $3 $-1 $8 forward triple"},
      {"face", 105, false, "$5 $6 $7 $3 $-1 $8 forward double sideways"},
      {"body", 800, false, "$3 5 $-1 $1 $-1 $2 maybe"},
      {"coedge", 106, false, "$-1 $23 $24 $25 $26 reversed $7 $-1"},
      {"coedge", 700, false, "$-1 -1 $-1 $15 $16 $17 $18 2 $5 $-1"},
      {"loop", 1900, false, "$-1 -1 -1 $-1 $-1 $17 $18 F hole 31 T"},
      {"vertex", 106, false, "$-1 26 $82"},
  };
  for (const FieldCase& c : bad) {
    SCOPED_TRACE(CaseName(c));
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    qkos_ClearTrace();
    EXPECT_EQ(ReadFields(*record, c.text, c.version, c.keelform), ZV_FAIL);
    EXPECT_TRUE(TraceHas(ZV_FAIL));
  }
}

TEST(ZvSatTopologyRecords, RenumberingMapsEveryPointer) {
  ZvSatRenumberer map;
  // Maps each index k from 0 to 39 to 100 + k, covering every pointer in the rows below.
  for (int i = 0; i < 40; ++i) ASSERT_EQ(map.EstablishMap(i, 100 + i), ZV_OK);
  const FieldCase cases[] = {
      {"coedge", 1100, false, "$1 5 7 $2 $3 $4 $5 $6 forward $7 $8"},
      {"tvertex-vertex", 1100, false, "$1 5 7 $2 $3 $4 0"},
      {"body", 1100, false, "$1 5 7 $2 $3 $4 $5 F"},
      {"lump", 1100, false, "$1 5 7 $2 $3 $4 $5 F"},
      {"wire", 1100, false, "$1 5 7 $2 $3 $4 $5 $6 out F"},
      {"shell", 1100, false, "$1 5 7 $2 $3 $4 $5 $6 $7 F"},
      {"face", 1100, false, "$1 5 7 $2 $3 $4 $5 $6 $7 forward single F F"},
      {"loop", 1100, false, "$1 5 7 $2 $3 $4 $5 F hole $6 F"},
      {"edge", 1100, false, "$1 5 7 $2 $3 0 $4 1 $5 $6 forward @7 unknown F"},
      {"tedge-edge", 1100, false, "$1 5 7 $2 $3 0 $4 1 $5 $6 forward @7 unknown F 0"},
      {"tcoedge-coedge", 1100, false, "$1 5 7 $2 $3 $4 $5 $6 forward $7 $8 0 1 F"},
      {"transform", 1100, false, "$1 5 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(CaseName(c));
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    ASSERT_EQ(ReadFields(*record, c.text, c.version, c.keelform), ZV_OK);
    ASSERT_EQ(record->RenumberSatPointers(map), ZV_OK);
    std::string expected;
    // The expected text replaces each "$k" by "$(100+k)", e.g. "$1 5 7 $2" becomes "$101 5 7
    // $102". "$-1" and plain numbers stay unchanged.
    for (const std::string& t : Tokens(c.text)) {
      if (t[0] == '$' && t != "$-1")
        expected += "$" + std::to_string(100 + std::stoi(t.substr(1)));
      else
        expected += t;
      expected += " ";
    }
    // Drops the blank left after the last token.
    expected.pop_back();
    EXPECT_EQ(WriteFields(*record, c.version, c.keelform), expected);
  }
  // Null pointers stay; an unmapped pointer fails with the renumberer's code.
  ZvSatEntityVertex vertex;
  // A default vertex holds only -1 pointers, which renumber without a map entry.
  EXPECT_EQ(vertex.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(vertex.m_edge, -1);
  vertex.m_point = 77;
  qkos_ClearTrace();
  // 77 is outside the mapped 0 to 39, so renumbering fails with a trace entry and the field keeps
  // 77.
  EXPECT_EQ(vertex.RenumberSatPointers(map), ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
  EXPECT_EQ(vertex.m_point, 77);
}

TEST(ZvSatTopologyRecords, TypesAndCasts) {
  struct Cast {
    const char* word;
    ZvSatTypeTag tag;
    std::vector<int32_t> castsTo;
  };
  // Each record must cast to exactly the listed tags and to no other tag below kZvSatTypeTagCount.
  // The t-records add their own tag to those of the record they extend.
  const Cast casts[] = {
      {"geomentity", kZvSatTagGeomEntityBase, {kZvSatTagEntityBase, kZvSatTagGeomEntityBase}},
      {"transform", kZvSatTagEntityTransform, {kZvSatTagEntityBase, kZvSatTagEntityTransform}},
      {"body", kZvSatTagEntityBody, {71, 72, 74}},
      {"lump", kZvSatTagEntityLump, {71, 72, 75}},
      {"wire", kZvSatTagEntityWire, {71, 72, 76}},
      {"shell", kZvSatTagEntityShell, {71, 72, 77}},
      {"face", kZvSatTagEntityFace, {71, 72, 78}},
      {"loop", kZvSatTagEntityLoop, {71, 72, 79}},
      {"coedge", kZvSatTagEntityCoedge, {71, 72, 80}},
      {"tcoedge-coedge", kZvSatTagEntityTCoedge, {71, 72, 80, 81}},
      {"edge", kZvSatTagEntityEdge, {71, 72, 82}},
      {"tedge-edge", kZvSatTagEntityTEdge, {71, 72, 82, 83}},
      {"vertex", kZvSatTagEntityVertex, {71, 72, 84}},
      {"tvertex-vertex", kZvSatTagEntityTVertex, {71, 72, 84, 85}},
  };
  for (const Cast& c : casts) {
    SCOPED_TRACE(c.word);
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    EXPECT_EQ(record->GetType(), c.tag);
    EXPECT_STREQ(record->GetTypeName(), c.word);
    for (int32_t tag = 0; tag < kZvSatTypeTagCount; ++tag) {
      bool expected = false;
      // True only when this tag is one of the listed ones.
      for (int32_t t : c.castsTo) expected = expected || t == tag;
      EXPECT_EQ(record->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), expected) << tag;
    }
  }
}

TEST(ZvSatTopologyRecords, TypedLookupsFindTheirClassOnly) {
  // A version-700 file of six records, indexed 0 to 5. Record 4 has a type word that is not known
  // and ends in "-face", and record 5 has one with no known part.
  const std::string text =
      "700 0 1 0\n0 0 0\n1 1e-06 1e-10\n"
      "-0 coedge $-1 -1 $-1 $-1 $-1 $-1 $-1 forward $-1 $-1 #\n"
      "-1 tcoedge-coedge $-1 -1 $-1 $-1 $-1 $-1 $-1 forward $-1 $-1 0 1 #\n"
      "-2 face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single #\n"
      "-3 transform $-1 -1 1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear #\n"
      "-4 my_face-face $-1 -1 $-1 $-1 $-1 $-1 $-1 $-1 forward single extra 1 2 #\n"
      "-5 odd_thing $-1 -1 #\n"
      "End-of-ACIS-data\n";
  ZvSatFile file;
  ASSERT_EQ(ReadFile(text, file), ZV_OK);
  // A coedge lookup also finds the tcoedge record, but a tcoedge lookup does not find the plain
  // coedge.
  EXPECT_EQ(ZvSatEntityCoedge::Get(file, 0), file.GetEntity(0));
  EXPECT_EQ(ZvSatEntityCoedge::Get(file, 1), file.GetEntity(1));
  EXPECT_EQ(ZvSatEntityTCoedge::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatEntityTCoedge::Get(file, 1), file.GetEntity(1));
  EXPECT_EQ(ZvSatEntityLump::Get(file, 2), nullptr);
  EXPECT_EQ(ZvSatEntityFace::Get(file, 2), file.GetEntity(2));
  EXPECT_EQ(ZvSatGeomEntityBase::Get(file, 2), file.GetEntity(2));
  // The transform record is not found by the geometric-entity lookup, though the face record is.
  EXPECT_EQ(ZvSatGeomEntityBase::Get(file, 3), nullptr);
  EXPECT_EQ(ZvSatEntityTransform::Get(file, 3), file.GetEntity(3));
  // An unknown record is seen as its nearest known class.
  ASSERT_EQ(file.GetEntity(4)->GetType(), kZvSatTagEntityUnknown);
  // The unknown record at 4 is found by the face lookup through its inner face record, not as the
  // unknown wrapper itself.
  const ZvSatEntityFace* inner = ZvSatEntityFace::Get(file, 4);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner, static_cast<const ZvSatEntityUnknown*>(file.GetEntity(4))->GetInner());
  // A record with no known class is found only by the base lookup.
  EXPECT_EQ(ZvSatGeomEntityBase::Get(file, 5), nullptr);
  EXPECT_NE(ZvSatEntityBase::Get(file, 5), nullptr);
  // Missing and negative indices.
  EXPECT_EQ(ZvSatEntityFace::Get(file, 6), nullptr);
  EXPECT_EQ(ZvSatEntityFace::Get(file, -1), nullptr);
  // The lookups of ZvSatMatrix and ZvSatTransf also return null for the transform record.
  EXPECT_EQ(ZvSatMatrix::Get(file, 3), nullptr);
  EXPECT_EQ(ZvSatTransf::Get(file, 3), nullptr);
}

// A whole file of the topology records written back at its own version gives the same text.
TEST(ZvSatTopologyRecords, FixtureFilesRoundTrip) {
  for (const char* name : {"wire_body_v1100.sat", "square_v106.sat", "square_v700.sat"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(ZV_TEST_DATA_DIR) + "/sat/records/topology/" + name;
    const std::string text = ReadWholeFile(path);
    ASSERT_FALSE(text.empty()) << path;
    ZvSatFile file;
    ASSERT_EQ(ReadFile(text, file), ZV_OK);
    // Every record in these fixtures must resolve to a known class, so the round trip exercises
    // the topology records themselves.
    for (const ZvSatData::Entry* e = file.BeginData(); e != file.EndData(); ++e)
      EXPECT_NE(e->second->GetType(), kZvSatTagEntityUnknown) << e->first;
    std::string out;
    ASSERT_EQ(WriteFile(file, out), ZV_OK);
    // Whole files are compared token by token, so line breaks and spacing in the fixtures need not
    // match the writer's.
    EXPECT_EQ(Tokens(out), Tokens(text));
  }
}

// A word that cannot be copied makes the copy fail with 1002 and hand out nothing.
TEST(ZvSatTopologyRecords, CopiesThatRunOutOfMemoryFail) {
  for (const char* word : {"loop", "wire", "edge"}) {
    SCOPED_TRACE(word);
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(word);
    // Each text holds a word field: "hole" for the loop, "out" for the wire and "unknown" for the
    // edge.
    const char* text = std::string(word) == "loop"   ? "$-1 -1 $-1 $-1 $17 $18 F hole $3 T"
                       : std::string(word) == "wire" ? "$-1 $-1 $5 $0 $-1 out"
                                                     : "$46 $47 -2 $48 2 $25 $49 forward 7 unknown";
    const unsigned version = std::string(word) == "loop" ? 1000 : 401;
    ASSERT_EQ(ReadFields(*record, text, version, false), ZV_OK);
    ZvSatEntityBase* copy = nullptr;
    qkos_ClearTrace();
    // The allocation hook is armed with 1 only around MakeCopy and disarmed with 0 right after, so
    // later allocations in the test are unaffected.
    ZvFailAllocationAfter(1);
    const ZvResultCode rc = record->MakeCopy(copy);
    ZvFailAllocationAfter(0);
    EXPECT_EQ(rc, ZV_OUT_OF_MEMORY);
    // A failed copy hands out no record, so nothing is left for the caller to free.
    EXPECT_EQ(copy, nullptr);
    EXPECT_TRUE(TraceHas(ZV_OUT_OF_MEMORY));
  }
}
