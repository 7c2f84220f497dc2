// Matrix and transf data and the transform record.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ZvSatTopologyTestUtil.h"
#include "ZvFactory.h"
#include "ZvSatTransform.h"

using namespace topotest;

namespace {

// The raw text of a transf written at a version, blanks included.
std::string WriteTransf(const ZvSatTransf& transf, unsigned version, bool keelform,
                        ZvResultCode* code = nullptr) {
  TextSink sink;
  ZvResultCode rc;
  {
    // The output lives in its own block, so it is flushed and destroyed before the sink's text is
    // returned.
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    output.SetVersion(version);
    if (keelform) output.SetTarnwickKeelformFile();
    rc = transf.Write(output);
    output.Flush();
  }
  // The result code goes out only through the optional pointer; callers that compare the text
  // alone pass nothing.
  if (code) *code = rc;
  return sink.m_text;
}

ZvResultCode ReadTransf(ZvSatTransf& transf, const std::string& text, unsigned version,
                        bool keelform, bool* all = nullptr) {
  FieldInput in(text, version, keelform);
  ZvResultCode rc = transf.Read(in.input);
  // Reports whether the read used every token, so a read that stops early can be told apart from a
  // full one.
  if (all) *all = in.input.AtEndOfInput();
  return rc;
}

// The identity as written: nine matrix entries, three translation values, a scale of 1 and three
// flag words, each followed by one blank.
const char kIdentity[] = "1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect no_shear ";

}  // namespace

TEST(ZvSatTransf, TheIdentityIsWrittenAsItsTokens) {
  ZvSatTransf transf;
  // The rows are zeroed and the diagonal is then set to 1, which gives the identity matrix.
  for (int i = 0; i < 3; ++i) transf.m_matrix.m_rows[i] = ZvSatVector{};
  transf.m_matrix.m_rows[0].x = transf.m_matrix.m_rows[1].y = transf.m_matrix.m_rows[2].z = 1;
  transf.m_translation = ZvSatVector{};
  transf.m_scale = 1;
  transf.m_rotate = transf.m_reflect = transf.m_shear = false;
  EXPECT_EQ(WriteTransf(transf, 700, false), kIdentity);
}

TEST(ZvSatTransf, TheSameTokensAtEveryVersion) {
  const char* texts[] = {
      kIdentity,
      "0 -1 0 1 0 0 0 0 1 15 -223 7 2 rotate reflect shear ",
      "0.5000000000000000 0 0 0 0.5000000000000000 0 0 0 0.5000000000000000 1 2 3 2 no_rotate "
      "reflect no_shear ",
  };
  for (const char* text : texts) {
    // Each text is read and written back at an old, a middle and a late version, with and without
    // Keelform, and must come back unchanged.
    for (unsigned version : {106u, 700u, 1500u}) {
      for (bool keelform : {false, true}) {
        SCOPED_TRACE(std::string(text) + " at " + std::to_string(version) +
                     (keelform ? " Keelform" : ""));
        ZvSatTransf transf;
        bool all = false;
        ASSERT_EQ(ReadTransf(transf, text, version, keelform, &all), ZV_OK);
        // Every token must be used; a read that stops before the flags would still return ZV_OK.
        EXPECT_TRUE(all);
        EXPECT_EQ(WriteTransf(transf, version, keelform), text);
      }
    }
  }
}

TEST(ZvSatTransf, FlagsTakeDigitAndLetterForms) {
  ZvSatTransf transf;
  // Tokens: nine matrix entries, translation 4 5 6, scale 3, then the flags as 1, F and T, which
  // read as true, false and true.
  ASSERT_EQ(ReadTransf(transf, "1 0 0 0 1 0 0 0 1 4 5 6 3 1 F T", 700, false), ZV_OK);
  EXPECT_TRUE(transf.m_rotate);
  EXPECT_FALSE(transf.m_reflect);
  EXPECT_TRUE(transf.m_shear);
  EXPECT_EQ(transf.m_translation.x, 4);
  EXPECT_EQ(transf.m_translation.z, 6);
  EXPECT_EQ(transf.m_scale, 3);
  EXPECT_EQ(WriteTransf(transf, 700, false), "1 0 0 0 1 0 0 0 1 4 5 6 3 rotate no_reflect shear ");
  // The older form of files below version 200 reads the same way.
  ASSERT_EQ(ReadTransf(transf, "1 0 0 0 1 0 0 0 1 0 0 0 1 0 0 0", 105, false), ZV_OK);
  // The all-digit flags "0 0 0" read as false, and writing at 105 still gives the word form.
  EXPECT_FALSE(transf.m_rotate);
  EXPECT_EQ(WriteTransf(transf, 105, false), kIdentity);
}

TEST(ZvSatTransf, BadOrMissingTokensFail) {
  // A wrong flag word or a letter among the numbers each fails the read.
  const char* bad[] = {
      "1 0 0 0 1 0 0 0 1 0 0 0 1 no_rotate no_reflect sheared",
      "1 0 0 0 1 0 0 0 1 0 0 0 1 rotated no_reflect no_shear",
      "1 0 0 0 1 0 0 0 x 0 0 0 1 no_rotate no_reflect no_shear",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    ZvSatTransf transf;
    // Clearing the trace first means TraceHas sees only what this read recorded.
    qkos_ClearTrace();
    EXPECT_EQ(ReadTransf(transf, text, 700, false), ZV_FAIL);
    EXPECT_TRUE(TraceHas(ZV_FAIL));
  }
  const std::vector<std::string> tokens = Tokens(kIdentity);
  // Every shorter prefix of the identity, from no tokens up to all but the last, fails.
  for (size_t n = 0; n < tokens.size(); ++n) {
    std::string prefix;
    for (size_t i = 0; i < n; ++i) prefix += tokens[i] + " ";
    SCOPED_TRACE(prefix);
    ZvSatTransf transf;
    EXPECT_EQ(ReadTransf(transf, prefix, 700, false), ZV_FAIL);
  }
  // A real that cannot be written fails the write.
  ZvSatTransf transf;
  ASSERT_EQ(ReadTransf(transf, kIdentity, 700, false), ZV_OK);
  // An infinite scale cannot be written as a real.
  transf.m_scale = std::numeric_limits<double>::infinity();
  ZvResultCode rc = ZV_OK;
  WriteTransf(transf, 700, false, &rc);
  EXPECT_EQ(rc, ZV_FAIL);
}

TEST(ZvSatTransf, CopiesAreIndependent) {
  ZvSatTransf source;
  ASSERT_EQ(ReadTransf(source, "0 -1 0 1 0 0 0 0 1 15 -223 7 2 rotate reflect shear", 700, false),
            ZV_OK);
  ZvSatTransf* copy = nullptr;
  ASSERT_EQ(source.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvSatTransf> owned(copy);
  // Changing the source after the copy leaves the copy's written text as it was read.
  source.m_matrix.m_rows[0].y = 9;
  source.m_rotate = false;
  EXPECT_EQ(WriteTransf(*copy, 700, false), "0 -1 0 1 0 0 0 0 1 15 -223 7 2 rotate reflect shear ");

  ZvSatMatrix matrix;
  matrix.m_rows[1].y = 4;
  ZvSatMatrix* matrixCopy = nullptr;
  ASSERT_EQ(matrix.MakeCopy(matrixCopy), ZV_OK);
  std::unique_ptr<ZvSatMatrix> ownedMatrix(matrixCopy);
  // Changing the copy of the matrix leaves the original's entry at 4.
  matrixCopy->m_rows[1].y = 5;
  EXPECT_EQ(matrix.m_rows[1].y, 4);
  ZvSatMatrix target;
  // CopyTo fills an existing matrix instead of allocating a new one.
  EXPECT_EQ(matrix.CopyTo(&target), ZV_OK);
  EXPECT_EQ(target.m_rows[1].y, 4);
}

TEST(ZvSatTransf, Protocol) {
  ZvSatMatrix matrix;
  ZvSatTransf transf;
  EXPECT_EQ(matrix.GetType(), kZvSatTagMatrix);
  EXPECT_STREQ(matrix.GetTypeName(), "matrix");
  EXPECT_EQ(transf.GetType(), kZvSatTagTransf);
  EXPECT_STREQ(transf.GetTypeName(), "transf");
  // Checked over every tag: the matrix answers true only for tag 0 and the transf only for tag 1.
  for (int32_t tag = 0; tag < kZvSatTypeTagCount; ++tag) {
    EXPECT_EQ(matrix.CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), tag == 0);
    EXPECT_EQ(transf.CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), tag == 1);
  }
  ZvSatMatrix* newMatrix = nullptr;
  ASSERT_EQ(matrix.Create(newMatrix), ZV_OK);
  delete newMatrix;
  ZvSatTransf* newTransf = nullptr;
  ASSERT_EQ(transf.Create(newTransf), ZV_OK);
  delete newTransf;
  ZvFactory<ZvSatMatrix> matrices;
  // Neither type adds anything to its factory, so both stay empty.
  EXPECT_EQ(ZvSatMatrix::BuildObjectFactory(matrices), ZV_OK);
  EXPECT_TRUE(matrices.IsEmpty());
  ZvFactory<ZvSatTransf> transfs;
  EXPECT_EQ(ZvSatTransf::BuildObjectFactory(transfs), ZV_OK);
  EXPECT_TRUE(transfs.IsEmpty());
}

TEST(ZvSatEntityTransform, CarriesTheRootFieldsAndItsTransf) {
  ZvSatEntityTransform record;
  // The field text is "$4" for the attribute pointer, 9 for the history number, then the transf
  // tokens.
  ASSERT_EQ(
      ReadFields(record, "$4 9 0 -1 0 1 0 0 0 0 1 15 -223 7 2 rotate reflect shear", 700, false),
      ZV_OK);
  EXPECT_EQ(record.GetAttributePointer(), 4);
  EXPECT_EQ(record.GetHistoryNumber(), 9);
  EXPECT_EQ(record.m_transf.m_scale, 2);
  EXPECT_TRUE(record.m_transf.m_reflect);
  // At version 600 the history number 9 is not written, while $4 and the transf are.
  EXPECT_EQ(WriteFields(record, 600, false),
            "$4 0 -1 0 1 0 0 0 0 1 15 -223 7 2 rotate reflect shear");
  ZvSatRenumberer map;
  // Mapping record 4 to 1 makes renumbering change the attribute pointer from 4 to 1.
  ASSERT_EQ(map.EstablishMap(4, 1), ZV_OK);
  ASSERT_EQ(record.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(record.GetAttributePointer(), 1);
}
