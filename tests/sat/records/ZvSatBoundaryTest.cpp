// Boundary geometries of vertex blends and their holder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZvSatSurfaceSubtypesTestUtil.h"
#include "ZvSatBoundary.h"
#include "ZvSatSurfaceSubtypes.h"

using namespace sattest;
using namespace surftest;

namespace {

// One nested boundary read from a text; `rest` is what stays unread.
struct BoundaryRead {
  // The holder reads first. Whatever words remain are gathered into rest, each with a trailing
  // space.
  BoundaryRead(const std::string& text, unsigned version) : in(text, version) {
    rc = holder.Read(in.input);
    ZvStdString word;
    while (!in.input.AtEndOfInput() && in.input.ReadWord(word) == ZV_OK) rest += Str(word) + " ";
  }
  // The holder frees whatever it holds, including a boundary left partly read after a failure.
  ~BoundaryRead() { holder.Destory(); }
  Input in;
  ZvSatBoundaryGeomWrapper holder;
  ZvResultCode rc = ZV_OK;
  std::string rest;
};

// The text is returned even when the write fails, so partial output can be compared.
std::string WriteBoundary(const ZvSatBoundaryGeomBase* geom, unsigned version,
                          ZvResultCode& rc) {
  TextOutput out(version);
  rc = out.output.WriteBoundaryGeom(geom);
  return out.Text();
}

// From the field checks below: the cross flag, three reals, the first smooth flag (true), the
// second (false), then the real 4.
const char kBase[] = "cross 1 2 3 smooth non_smooth 4 ";

TEST(ZvSatBoundaryGeom, EveryKindRoundTrips) {
  struct Case {
    unsigned version;
    std::string text;
  };
  const std::string c = CurveText();
  // Each kind reads its base fields, then its own. A circle adds a curve and a cylinder, torus,
  // pipe or given_twist part. A pcurve adds a surface, a parameter curve, a sense and a real. A
  // plane adds reals and a curve, and a degenerate adds nine reals.
  const Case cases[] = {
      {700, "circle " + std::string(kBase) + c + " cylinder 0 1 forward"},
      {700, "circle " + std::string(kBase) + c + " torus 1 2 3 0 1 reversed"},
      {700, "circle " + std::string(kBase) + c + " pipe " + ParameterCurveText() + " forward 2 0 1 forward"},
      {700, "circle " + std::string(kBase) + "null_curve given_twist 1 0 0 0 1 0 0 1 forward"},
      {700, "pcurve " + std::string(kBase) + SurfaceText() + " " + ParameterCurveText() + " reversed 3"},
      {700, "plane " + std::string(kBase) + "0 0 1 1 2 " + c},
      {700, "deg " + std::string(kBase) + "1 2 3 0 0 1 0 1 0"},
      // Version 105: the legacy real first; when it is not 0 it stands alone for the base.
      {105, "circle 2.5"},
      {105, "circle 0 " + std::string(kBase)},
      {105, "pcurve 2.5 7 null_surface nullbs forward 3"},
      {105, "pcurve 0 " + std::string(kBase) + "7 null_surface nullbs forward 3"},
      {105, "plane 2.5 0 0 1 1 2 null_curve"},
      {105, "deg 2.5 1 2 3 0 0 1 0 1 0"},
  };
  // Every case must consume its whole text and write back equal tokens, with rc showing that the
  // write succeeded.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.version) + ": " + k.text);
    BoundaryRead read(k.text, k.version);
    ASSERT_EQ(read.rc, ZV_OK);
    EXPECT_EQ(read.rest, "");
    ZvResultCode rc = ZV_FAIL;
    EXPECT_TRUE(SameTokens(k.text, WriteBoundary(read.holder.Get(), k.version, rc)));
    EXPECT_EQ(rc, ZV_OK);
  }
}

TEST(ZvSatBoundaryGeom, FieldsReadAsTheirWordsSay) {
  // In the pipe form, the sense inside the pipe ("forward") and the final sense ("reversed") set
  // different flags.
  BoundaryRead pipe("circle " + std::string(kBase) + CurveText() + " pipe " + ParameterCurveText() +
                        " forward 2 0 1 reversed",
                    700);
  ASSERT_EQ(pipe.rc, ZV_OK);
  ASSERT_EQ(pipe.holder.Get()->GetType(), kZvSatTagBoundaryGeomCircle);
  // The fields of every boundary, through the root.
  const ZvSatBoundaryGeomBase* root = pipe.holder.Get();
  EXPECT_TRUE(root->m_cross);
  EXPECT_TRUE(root->m_smooth1);
  EXPECT_FALSE(root->m_smooth2);
  EXPECT_EQ(root->m_real, 4.0);
  auto* circle = static_cast<ZvSatBoundaryGeomCircle*>(pipe.holder.Get());
  EXPECT_TRUE(circle->m_pipeForward);
  EXPECT_FALSE(circle->m_forward);
  ASSERT_NE(circle->m_pipeCurve, nullptr);
  // The parameter curve reads back with dimension 2.
  EXPECT_EQ(circle->m_pipeCurve->m_dimension, 2u);
  EXPECT_TRUE(circle->CanSafelyCastToType(kZvSatTagBoundaryGeomBase));
  EXPECT_FALSE(circle->CanSafelyCastToType(kZvSatTagBoundaryGeomPlane));

  // A version-700 pcurve has no legacy integer.
  BoundaryRead pcurve("pcurve " + std::string(kBase) + "null_surface nullbs forward 3", 700);
  ASSERT_EQ(pcurve.rc, ZV_OK);
  EXPECT_EQ(static_cast<ZvSatBoundaryGeomPcurve*>(pcurve.holder.Get())->m_real, 3.0);

  // Version 105 with legacy real 0: every base field, then the pcurve's own.
  BoundaryRead legacy("pcurve 0 " + std::string(kBase) + "7 null_surface nullbs forward 3", 105);
  ASSERT_EQ(legacy.rc, ZV_OK);
  auto* old = static_cast<ZvSatBoundaryGeomPcurve*>(legacy.holder.Get());
  EXPECT_EQ(old->m_legacyInt, 7);
  EXPECT_TRUE(old->m_cross);
}

// At version 150 a circle reads its base fields and curve, then fails, leaving the cylinder words
// unread. Writing that partial circle gives only the base and the curve, and reports failure.
TEST(ZvSatBoundaryGeom, CircleBetween106And199FailsAfterItsCurve) {
  qkos_ClearTrace();
  BoundaryRead read("circle " + std::string(kBase) + CurveText() + " cylinder 0 1 forward", 150);
  EXPECT_EQ(read.rc, ZV_FAIL);
  EXPECT_EQ(read.rest, "cylinder 0 1 forward ");
  // The partly read circle stays in the holder, which frees it.
  ASSERT_NE(read.holder.Get(), nullptr);
  ZvResultCode rc = ZV_OK;
  std::string written = WriteBoundary(read.holder.Get(), 150, rc);
  EXPECT_EQ(rc, ZV_FAIL);
  EXPECT_TRUE(SameTokens("circle " + std::string(kBase) + CurveText(), written));
}

// The written text breaks lines after the base fields and after the plane's reals, before the
// curve, and ends with a newline.
TEST(ZvSatBoundaryGeom, LineBreaksFallBetweenGroups) {
  BoundaryRead plane("plane " + std::string(kBase) + "0 0 1 1 2 " + CurveText(), 700);
  ASSERT_EQ(plane.rc, ZV_OK);
  ZvResultCode rc = ZV_FAIL;
  std::string text = WriteBoundary(plane.holder.Get(), 700, rc);
  // After the base fields, before and after the curve.
  EXPECT_NE(text.find("4 \n"), std::string::npos) << text;
  EXPECT_NE(text.find("2 \nstraight"), std::string::npos) << text;
  EXPECT_EQ(text.back(), '\n');
}

TEST(ZvSatBoundaryGeomWrapper, ReadReplacesAndEmptyHolderIsRefused) {
  // The first Read takes the circle. The words "boundary_geom 1" are left for the second Read.
  Input in("circle " + std::string(kBase) + CurveText() + " cylinder 0 1 forward boundary_geom 1",
           700);
  ZvSatBoundaryGeomWrapper holder;
  ASSERT_EQ(holder.Read(in.input), ZV_OK);
  ASSERT_NE(holder.Get(), nullptr);
  qkos_ClearTrace();
  // The root word is not registered: the held circle is gone and the holder stays empty.
  EXPECT_EQ(holder.Read(in.input), ZV_FAIL);
  EXPECT_EQ(holder.Get(), nullptr);
  TextOutput out(700);
  // An empty holder refuses to write and emits nothing.
  EXPECT_EQ(holder.Write(out.output), ZV_FAIL);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(TraceHas(ZV_FAIL));
}

TEST(ZvSatBoundaryGeom, CopiesOwnTheirCurvesAndSurfaces) {
  const std::string texts[] = {
      "circle " + std::string(kBase) + CurveText() + " pipe " + ParameterCurveText() +
          " forward 2 0 1 forward",
      "pcurve " + std::string(kBase) + SurfaceText() + " " + ParameterCurveText() + " reversed 3",
      "plane " + std::string(kBase) + "0 0 1 1 2 " + CurveText(),
      "deg " + std::string(kBase) + "1 2 3 0 0 1 0 1 0",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    // Each read is heap-held so it can be freed before the copy is written; the copy must still
    // write the same text.
    auto read = std::make_unique<BoundaryRead>(text, 700);
    ASSERT_EQ(read->rc, ZV_OK);
    ZvResultCode rc = ZV_FAIL;
    std::string expected = WriteBoundary(read->holder.Get(), 700, rc);
    ZvSatBoundaryGeomBase* made = nullptr;
    ASSERT_EQ(read->holder.Get()->MakeCopy(made), ZV_OK);
    std::unique_ptr<ZvSatBoundaryGeomBase> copy(made);
    read.reset();
    EXPECT_EQ(WriteBoundary(copy.get(), 700, rc), expected);
  }
}

TEST(ZvSatSubtypeVertexBlendsur, BoundaryListRoundTripsAndCopies) {
  // A count of 3 followed by a circle, a degenerate and a plane boundary. "0" in the first round
  // trip is the empty list.
  const std::string boundaries = "3 circle " + std::string(kBase) + CurveText() +
                                 " cylinder 0 1 forward deg " + std::string(kBase) +
                                 "1 2 3 0 0 1 0 1 0 plane " + std::string(kBase) + "0 0 1 1 2 " +
                                 CurveText();
  EXPECT_TRUE(RoundTrips("{ vertexblendsur 0 5 6 }", 700));
  EXPECT_TRUE(RoundTrips("{ vertexblendsur " + boundaries + " 5 6 }", 700));
  EXPECT_TRUE(RoundTrips("{ offsetvbsur " + boundaries + " 5 6 7 }", 700));

  auto reader = std::make_unique<SubtypeReader>();
  // offsetvbsur carries one more real than vertexblendsur, the 7 that becomes m_offset.
  ASSERT_EQ(reader->Read("{ offsetvbsur " + boundaries + " 5 6 7 }", 700), ZV_OK);
  auto* source = static_cast<ZvSatSubtypeOffsetVertexBlendsur*>(reader->subtype);
  EXPECT_EQ(source->GetBoundaryCount(), 3u);
  EXPECT_EQ(source->m_offset, 7.0);
  std::string expected = WriteSubtypeText(source, 700);
  ZvSatSubtype* made = nullptr;
  ASSERT_EQ(source->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> copy(made);
  // The source is freed first, so the copy's boundary count and text show it owns its boundaries.
  reader.reset();
  EXPECT_EQ(static_cast<ZvSatSubtypeOffsetVertexBlendsur*>(copy.get())->GetBoundaryCount(), 3u);
  EXPECT_EQ(WriteSubtypeText(copy.get(), 700), expected);
}

}  // namespace

namespace {

// Blend data and boundaries never stand in the record table: their typed lookups find nothing.
TEST(ZvSatBoundaryGeom, TypedLookupsFindNothingInTheRecordTable) {
  ZvSatFile file;
  // A whole fixture file is read so that the record table is full.
  ASSERT_EQ(ReadText(ReadWholeFile(FixturePath("all_subtypes_700.sat")), file), ZV_OK);
  // Indexes from -1 through 24 are probed, and every typed lookup of these nested types must
  // return null.
  for (int index = -1; index < 25; ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(ZvSatBoundaryGeomCircle::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatBoundaryGeomDegenerate::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatBlendSupportSurface::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatVarRadiusFixedWidth::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatVarCrossSection::Get(file, index), nullptr);
    EXPECT_EQ(ZvSatRadius::Get(file, index), nullptr);
  }
}

}  // namespace
