// Geometry records: point, surface and curve records with their definitions, and pcurves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvSatTopologyTestUtil.h"
#include "ZvSatGeometry.h"

using namespace topotest;

namespace {

// The record's type word, the version of the text, and the record's fields after the word, exactly
// as they are written back.
struct GeometryCase {
  const char* word;
  unsigned version;
  const char* text;
};

// Record texts as files of each version hold them; the subtype words are unknown ones, which
// are kept whole.
const GeometryCase kCases[] = {
    {"point", 106, "$-1 1 2 3"},
    {"point", 1900, "$5 -1 -1 $-1 4 4 14"},
    {"plane-surface", 700, "$-1 -1 $-1 0 0 0 0 0 1 1 0 0 forward_v I I I I"},
    {"plane-surface", 105, "$15 0 0 1 0 0 1 1 0 0 reverse_v"},
    {"sphere-surface", 102, "$-1 0 0 0 5"},
    {"sphere-surface", 106, "$-1 0 0 0 -5 1 0 0 0 0 1 reverse_v I I F -1 F 1"},
    {"cone-surface", 700, "$-1 -1 $-1 0 0 0 0 0 1 10 0 0 1 I I 0 1 1 forward I I I I"},
    {"cone-surface", 300, "$-1 0 0 0 0 0 1 10 0 0 1 I I 0 1 reversed I I I I"},
    {"cone-surface", 102, "$-1 0 0 0 0 0 1 10 0 0 1 0 1"},
    {"torus-surface", 1900, "$-1 -1 -1 $-1 0 0 0 0 0 1 10 2 1 0 0 forward_v I I I I"},
    {"spline-surface", 700, "$-1 -1 $-1 reversed { some_sur 1 2 } I I I I"},
    {"straight-curve", 105, "$-1 0 0 0 1 0 0"},
    {"straight-curve", 400, "$-1 8 4 0 -1 -2 0 F 0 F 3"},
    {"ellipse-curve", 1600, "$-1 -1 -1 $-1 4 4 14 1 0 0 0 0 -10 1 I I"},
    {"intcurve-curve", 1900, "$-1 -1 -1 $-1 forward { some_cur 3 } F 0 F 1"},
    {"pcurve", 700, "$-1 -1 $-1 0 forward { some_pc 4 } 0 0"},
    {"pcurve", 104, "$-1 0 reversed { some_pc 4 }"},
    {"pcurve", 700, "$-1 -1 $-1 2 $7 1 2"},
    {"pcurve", 104, "$-1 -3 $7"},
    {"surface", 700, "$-1 -1 $-1"},
    {"curve", 1100, "$-1 -1 -1 $-1"},
};

std::string CaseName(const GeometryCase& c) {
  return std::string(c.word) + " at " + std::to_string(c.version) + ": " + c.text;
}

// Reads a record with an input whose subtype table stays alive as long as the reader.
struct KeptRead {
  // The FieldInput is a member, so its subtype table outlives the read; code and all are set in
  // the body, after the read.
  KeptRead(ZvSatEntityBase& record, const std::string& text, unsigned version)
      : in(text, version, false) {
    code = record.Read(in.input);
    // True only when no text is left after the record's fields.
    all = in.input.AtEndOfInput();
  }
  FieldInput in;
  ZvResultCode code;
  bool all;
};

}  // namespace

TEST(ZvSatGeometryRecords, EachKindReadsAndWritesBackAtItsVersion) {
  for (const GeometryCase& c : kCases) {
    SCOPED_TRACE(CaseName(c));
    // NewRecord builds an empty record of the class the word names.
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    ASSERT_TRUE(record);
    ASSERT_EQ(record->GetType() == kZvSatTagEntityUnknown, false);
    EXPECT_STREQ(record->GetTypeName(), c.word);
    KeptRead read(*record, c.text, c.version);
    ASSERT_EQ(read.code, ZV_OK);
    EXPECT_TRUE(read.all) << "text left over";
    // Written back at the same version and compared as an exact string, not by tokens.
    EXPECT_EQ(WriteFields(*record, c.version, false), c.text);
    // A copy writes the same, also once the source is gone.
    ZvSatEntityBase* copy = nullptr;
    ASSERT_EQ(record->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvSatEntityBase> owned(copy);
    // The source is deleted before the copy is written, so the copy's writing cannot rest on the
    // source's storage.
    record.reset();
    EXPECT_EQ(WriteFields(*copy, c.version, false), c.text);
  }
}

// Cuts at every token count from none up to one short of the whole: "$-1 0 0 0 5" gives five
// prefixes, from "" to "$-1 0 0 0 "; unlike the curve test, the empty text is tried too.
TEST(ZvSatGeometryRecords, EveryTruncationFailsWithACode) {
  for (const GeometryCase& c : kCases) {
    const std::vector<std::string> tokens = Tokens(c.text);
    for (size_t n = 0; n < tokens.size(); ++n) {
      std::string prefix;
      for (size_t i = 0; i < n; ++i) prefix += tokens[i] + " ";
      SCOPED_TRACE(CaseName(c) + " cut to '" + prefix + "'");
      std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
      // Cleared before each read so only this read's entries count.
      qkos_ClearTrace();
      KeptRead read(*record, prefix, c.version);
      EXPECT_NE(read.code, ZV_OK);
      EXPECT_FALSE(qkos_GetTrace().empty());
    }
  }
}

TEST(ZvSatGeometryRecords, FieldsAndReadDefaults) {
  ZvSatEntityPoint point;
  // At 1900, $5 is the attribute pointer and the last three numbers, 4 5 14, the position.
  ASSERT_EQ(ReadFields(point, "$5 -1 -1 $-1 4 5 14", 1900, false), ZV_OK);
  EXPECT_EQ(point.GetAttributePointer(), 5);
  EXPECT_EQ(point.m_position.x, 4);
  EXPECT_EQ(point.m_position.y, 5);
  EXPECT_EQ(point.m_position.z, 14);

  // Below 400 a cone has u scale 1; below 103 its sense is forward.
  ZvSatEntityCone cone;
  // A 102 cone has no u scale and no sense; written at 700 the defaults show up as the 1 before
  // forward, after the 0 1 read from the text.
  ASSERT_EQ(ReadFields(cone, "$-1 0 0 0 0 0 1 10 0 0 1 0 1", 102, false), ZV_OK);
  EXPECT_EQ(cone.m_definition.uScale, 1.0);
  EXPECT_FALSE(cone.m_definition.reversed);
  EXPECT_EQ(cone.m_definition.base.majorAxis.x, 10);
  EXPECT_EQ(WriteFields(cone, 700, false),
            "$-1 -1 $-1 0 0 0 0 0 1 10 0 0 1 I I 0 1 1 forward I I I I");

  // The v sense takes "reversed_v" too; written back as "reverse_v".
  ZvSatEntityPlane plane;
  ASSERT_EQ(ReadFields(plane, "$-1 -1 $-1 0 0 0 0 0 1 1 0 0 reversed_v I I I I", 700, false),
            ZV_OK);
  EXPECT_TRUE(plane.m_definition.reverseV);
  EXPECT_EQ(WriteFields(plane, 700, false), "$-1 -1 $-1 0 0 0 0 0 1 1 0 0 reverse_v I I I I");

  // A pcurve of the reference form below 105 has both reals 0; form 0 keeps no reference.
  ZvSatEntityPcurve pcurve;
  // Set beforehand so the check below shows the read resetting it to 0.
  pcurve.m_firstReal = 5;
  // At 104: attribute $-1, form -3, reference $7, and no reals.
  ASSERT_EQ(ReadFields(pcurve, "$-1 -3 $7", 104, false), ZV_OK);
  EXPECT_EQ(pcurve.m_form, -3);
  EXPECT_EQ(pcurve.m_reference, 7);
  EXPECT_EQ(pcurve.m_firstReal, 0.0);
  EXPECT_EQ(pcurve.m_secondReal, 0.0);
  // Written at 700, the reals appear as 0 0 after the reference.
  EXPECT_EQ(WriteFields(pcurve, 700, false), "$-1 -1 $-1 -3 $7 0 0");
  ZvSatEntityPcurve own;
  // Form 0 carries its own definition in braces and leaves the reference at -1.
  KeptRead read(own, "$-1 -1 $-1 0 reversed { some_pc 4 } 1 2", 700);
  ASSERT_EQ(read.code, ZV_OK);
  EXPECT_EQ(own.m_form, 0);
  EXPECT_EQ(own.m_reference, -1);
  EXPECT_TRUE(own.m_definition.reversed);
  EXPECT_NE(own.m_definition.subtype, nullptr);
  EXPECT_EQ(own.m_definition.firstReal, 1);
  EXPECT_EQ(own.m_definition.secondReal, 2);
}

TEST(ZvSatGeometryRecords, PlanesBelowVersion103AreRefused) {
  ZvSatEntityPlane plane;
  qkos_ClearTrace();
  // The read fails only after the normal is stored, as the check of normal.z shows.
  EXPECT_EQ(ReadFields(plane, "$-1 0 0 0 0 0 1 1 0 0 forward_v", 102, false), ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
  EXPECT_EQ(plane.m_definition.normal.z, 1);
  ZvResultCode rc = ZV_OK;
  // Writing at 102 fails too, reporting through rc, and stops after the attribute and the first
  // six numbers.
  EXPECT_EQ(WriteFields(plane, 102, false, &rc), "$-1 0 0 0 0 0 1");
  EXPECT_EQ(rc, ZV_FAIL);
}

// A record and its copy share their subtype: the second one written refers to the first.
TEST(ZvSatGeometryRecords, CopiesShareTheirSubtype) {
  ZvSatEntityIntcurve curve;
  KeptRead read(curve, "$-1 -1 $-1 forward { some_cur 3 } I I", 700);
  ASSERT_EQ(read.code, ZV_OK);
  ZvSatEntityBase* copy = nullptr;
  ASSERT_EQ(curve.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvSatEntityBase> owned(copy);
  EXPECT_EQ(static_cast<ZvSatEntityIntcurve*>(copy)->m_definition.subtype,
            curve.m_definition.subtype);
  // One output writes both records, so the copy's shared subtype comes out as { ref 0 } instead of
  // in full.
  TextSink sink;
  {
    ZvSatStandardASCIIOutput output;
    output.AttachOutput(sink);
    output.SetVersion(700);
    ASSERT_EQ(curve.Write(output), ZV_OK);
    ASSERT_EQ(copy->Write(output), ZV_OK);
    // Flushed before the sink's text is read below.
    output.Flush();
  }
  EXPECT_EQ(Tokens(sink.m_text),
            Tokens("$-1 -1 $-1 forward { some_cur 3 } I I $-1 -1 $-1 forward { ref 0 } I I"));
}

TEST(ZvSatGeometryRecords, PcurveRenumbersItsReferenceWhateverTheForm) {
  // Maps old index 7 to 2, and 3 to 1.
  ZvSatRenumberer map;
  ASSERT_EQ(map.EstablishMap(7, 2), ZV_OK);
  ASSERT_EQ(map.EstablishMap(3, 1), ZV_OK);
  ZvSatEntityPcurve pcurve;
  // $3 is the attribute pointer and $7 the reference of this form-2 pcurve; both are renumbered,
  // giving $1 and $2.
  ASSERT_EQ(ReadFields(pcurve, "$3 -1 $-1 2 $7 1 2", 700, false), ZV_OK);
  ASSERT_EQ(pcurve.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(WriteFields(pcurve, 700, false), "$1 -1 $-1 2 $2 1 2");
  // With form 0 the reference is still renumbered: 7 becomes 2.
  pcurve.m_form = 0;
  pcurve.SetAttributePointer(-1);
  pcurve.m_reference = 7;
  ASSERT_EQ(pcurve.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(pcurve.m_reference, 2);
  // 9 has no entry in the map, so renumbering fails with ZV_FAIL and a trace entry.
  pcurve.m_reference = 9;
  qkos_ClearTrace();
  EXPECT_EQ(pcurve.RenumberSatPointers(map), ZV_FAIL);
  EXPECT_TRUE(TraceHas(ZV_FAIL));

  ZvSatEntityPoint point;
  // Both pointers of the point, $3 and $7, go through the map, giving $1 and $2.
  ASSERT_EQ(ReadFields(point, "$3 -1 $7 0 0 0", 700, false), ZV_OK);
  ASSERT_EQ(point.RenumberSatPointers(map), ZV_OK);
  EXPECT_EQ(WriteFields(point, 700, false), "$1 -1 $2 0 0 0");
}

TEST(ZvSatGeometryRecords, TypesCastsAndLookups) {
  struct Cast {
    const char* word;
    ZvSatTypeTag tag;
    int32_t family;  // 87 for surfaces, 93 for curves, else 0
  };
  const Cast casts[] = {
      {"point", kZvSatTagEntityPoint, 0},
      {"surface", kZvSatTagEntitySurface, 0},
      {"plane-surface", kZvSatTagEntityPlane, 87},
      {"sphere-surface", kZvSatTagEntitySphere, 87},
      {"cone-surface", kZvSatTagEntityCone, 87},
      {"torus-surface", kZvSatTagEntityTorus, 87},
      {"spline-surface", kZvSatTagEntitySpline, 87},
      {"curve", kZvSatTagEntityCurve, 0},
      {"straight-curve", kZvSatTagEntityStraight, 93},
      {"ellipse-curve", kZvSatTagEntityEllipse, 93},
      {"intcurve-curve", kZvSatTagEntityIntcurve, 93},
      {"pcurve", kZvSatTagEntityPcurve, 0},
  };
  for (const Cast& c : casts) {
    SCOPED_TRACE(c.word);
    std::unique_ptr<ZvSatEntityBase> record = NewRecord(c.word);
    EXPECT_EQ(record->GetType(), c.tag);
    for (int32_t tag = 0; tag < kZvSatTypeTagCount; ++tag) {
      // Tags 71 and 72 are expected to cast for every record in the table, beside the record's own
      // tag and its family tag.
      const bool expected =
          tag == 71 || tag == 72 || tag == c.tag || (c.family != 0 && tag == c.family);
      EXPECT_EQ(record->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), expected) << tag;
    }
  }

  // Three records: a sphere at index 0, a straight curve at 1, a point at 2.
  const std::string text =
      "700 0 1 0\n0 0 0\n1 1e-06 1e-10\n"
      "-0 sphere-surface $-1 -1 $-1 0 0 0 5 1 0 0 0 0 1 forward_v I I I I #\n"
      "-1 straight-curve $-1 -1 $-1 0 0 0 1 0 0 I I #\n"
      "-2 point $-1 -1 $-1 0 0 0 #\n"
      "End-of-ACIS-data\n";
  ZvSatFile file;
  ASSERT_EQ(ReadFile(text, file), ZV_OK);
  // Get returns the record only when it casts to the class asked for: the sphere is found as a
  // sphere and as a surface, not as a plane or a curve.
  EXPECT_EQ(ZvSatEntityPlane::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatEntitySphere::Get(file, 0), file.GetEntity(0));
  EXPECT_EQ(ZvSatEntitySurface::Get(file, 0), file.GetEntity(0));
  EXPECT_EQ(ZvSatEntityCurve::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatEntityCurve::Get(file, 1), file.GetEntity(1));
  EXPECT_EQ(ZvSatEntityStraight::Get(file, 1), file.GetEntity(1));
  EXPECT_EQ(ZvSatEntityEllipse::Get(file, 1), nullptr);
  EXPECT_EQ(ZvSatEntityPoint::Get(file, 2), file.GetEntity(2));
  // A point is not a pcurve, so the pcurve lookup gives null.
  EXPECT_EQ(ZvSatEntityPcurve::Get(file, 2), nullptr);
}
