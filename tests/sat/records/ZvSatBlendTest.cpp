// Blend data (variable radii, cross-sections, radius holders, supports) and blend surfaces.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ZvSatSurfaceSubtypesTestUtil.h"
#include "ZvSatBlend.h"
#include "ZvSatCurveDefs.h"
#include "ZvSatGeometry.h"
#include "ZvSatSurfaceDefs.h"
#include "ZvSatSurfaceSubtypes.h"

using namespace sattest;
using namespace surftest;

namespace {

// Reads one nested variable radius and gives what is left unread.
ZvResultCode ReadVarRadius(const std::string& text, unsigned version,
                           std::unique_ptr<ZvSatVarRadius>& radius, std::string& rest) {
  // The reader's result goes into the unique_ptr even on failure, so a null result clears it.
  // Every unread word is then gathered with a trailing space. A fully consumed text gives "", and
  // a text with words left gives, for example, "calibrated 0 1 5 ". Gathering stops at end of
  // input or at the first word that fails to read.
  Input in(text, version);
  ZvSatVarRadius* read = nullptr;
  ZvResultCode rc = in.input.ReadVarRadius(read);
  radius.reset(read);
  rest.clear();
  ZvStdString word;
  while (!in.input.AtEndOfInput() && in.input.ReadWord(word) == ZV_OK) rest += Str(word) + " ";
  return rc;
}

// Version 700 is the default. A failed write is flagged through EXPECT_EQ, but the text written so
// far is still returned, so the caller's comparison also reports the mismatch.
std::string WriteVarRadius(const ZvSatVarRadius* radius, unsigned version = 700) {
  TextOutput out(version);
  EXPECT_EQ(out.output.WriteVarRadius(radius), ZV_OK);
  return out.Text();
}

// Used for types written through their own Write member (the cross-section and the radius holder).
// The text is returned whatever Write reports, and the result comes back through rc, so failed
// writes can still be inspected.
template <class T>
std::string WriteInPlace(const T& object, unsigned version, ZvResultCode& rc) {
  TextOutput out(version);
  rc = object.Write(out.output);
  return out.Text();
}

// Each of the six radius forms is read at 700, must leave nothing unread, and must write back
// tokens equal to its text. SameTokens compares numbers by value, so "5" and a longer formatting
// of 5 both pass.
TEST(ZvSatVarRadius, EveryFormRoundTrips) {
  const char* const texts[] = {
      "fixed_width calibrated 0 1 5",
      "functional uncalibrated 0 1 nullbs",
      "functional calibrated 0 1 nubs 1 open 2 0 1 1 1 0 0 1 1",
      "two_ends calibrated 0 1 2 3",
      "elliptical uncalibrated 0 1 1 2 3 4 5 6 left",
      "elliptical calibrated 0 1 1 2 3 4 5 6 right",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    std::unique_ptr<ZvSatVarRadius> radius;
    std::string rest;
    // The version is passed explicitly here, while WriteVarRadius below relies on its default of
    // 700.
    ASSERT_EQ(ReadVarRadius(text, 700, radius, rest), ZV_OK);
    EXPECT_EQ(rest, "");
    EXPECT_TRUE(SameTokens(text, WriteVarRadius(radius.get())));
  }
}

TEST(ZvSatVarRadius, FieldsReadAsTheirWordsSay) {
  std::unique_ptr<ZvSatVarRadius> radius;
  std::string rest;
  // Traced: start parameter 0.5, end 1, six reals 1 to 6 so m_reals[5] is 6, then "left", which
  // sets m_left.
  ASSERT_EQ(ReadVarRadius("elliptical calibrated 0.5 1 1 2 3 4 5 6 left", 700, radius, rest),
            ZV_OK);
  ASSERT_EQ(radius->GetType(), kZvSatTagVarRadiusRotEllipse);
  // The fields of every form, through the root.
  const ZvSatVarRadius* root = radius.get();
  EXPECT_TRUE(root->m_calibrated);
  EXPECT_EQ(root->m_startParameter, 0.5);
  EXPECT_EQ(root->m_endParameter, 1.0);
  // The static_cast relies on the GetType check above having confirmed the elliptical tag.
  auto* ellipse = static_cast<ZvSatVarRadiusRotEllipse*>(radius.get());
  EXPECT_EQ(ellipse->m_reals[5], 6.0);
  EXPECT_TRUE(ellipse->m_left);
  // The cast check accepts the root tag but refuses a sibling form's tag.
  EXPECT_TRUE(radius->CanSafelyCastToType(kZvSatTagVarRadius));
  EXPECT_FALSE(radius->CanSafelyCastToType(kZvSatTagVarRadiusTwoEnds));

  // Reading into the same unique_ptr frees the ellipse read before. "nullbs" in place of a spline
  // leaves the function pointer null.
  ASSERT_EQ(ReadVarRadius("functional uncalibrated 0 1 nullbs", 700, radius, rest), ZV_OK);
  EXPECT_EQ(static_cast<ZvSatVarRadiusFunctional*>(radius.get())->m_function, nullptr);
}

TEST(ZvSatVarRadius, RootWordAndUnknownWordsFail) {
  for (const char* word : {"var_radius", "constant"}) {
    // The trace is cleared for each word, so TraceHas sees only the failure of this iteration.
    qkos_ClearTrace();
    std::unique_ptr<ZvSatVarRadius> radius;
    std::string rest;
    // Both the root word and an unregistered word fail.
    EXPECT_EQ(ReadVarRadius(std::string(word) + " calibrated 0 1 5", 700, radius, rest), ZV_FAIL);
    EXPECT_EQ(radius, nullptr);
    // Only the first word is taken, so the four fields after it are left as the unread rest.
    EXPECT_EQ(rest, "calibrated 0 1 5 ");  // the word itself is consumed
    EXPECT_TRUE(TraceHas(ZV_FAIL));
  }
}

// The kind word decides what follows. "circular" has nothing, "thumbweights" has two reals, and
// the chamfer kinds have "no_radius" or "radius" plus a nested var radius. Only the "radius" cases
// hold a radius object.
TEST(ZvSatVarCrossSection, KindDecidesTheFields) {
  struct Case {
    const char* text;
    bool hasRadius;
  };
  const Case cases[] = {
      {"circular", false},
      {"thumbweights 0.25 0.75", false},
      {"rounded_chamfer no_radius", false},
      {"rnd_chamfer radius two_ends calibrated 0 1 2 3", true},
      {"rounded_chamfer radius fixed_width uncalibrated 0 1 4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // " END" is appended so the next read proves Read stopped exactly at the end of the section.
    Input in(std::string(c.text) + " END", 700);
    ZvSatVarCrossSection section;
    ASSERT_EQ(section.Read(in.input), ZV_OK);
    ZvStdString next;
    ASSERT_EQ(in.input.ReadWord(next), ZV_OK);
    EXPECT_EQ(Str(next), "END");
    EXPECT_EQ(section.m_radius != nullptr, c.hasRadius);
    // rc starts at ZV_FAIL, so the later check shows that Write itself reported success.
    ZvResultCode rc = ZV_FAIL;
    EXPECT_TRUE(SameTokens(c.text, WriteInPlace<ZvSatVarCrossSection>(
                                       section, 700, rc)));
    EXPECT_EQ(rc, ZV_OK);
  }
}

// An unknown kind consumes its word and fails, leaving "1" as the next word. Writing the failed
// section still emits that kind word, but reports ZV_FAIL.
TEST(ZvSatVarCrossSection, UnknownKindFailsAfterItsWord) {
  qkos_ClearTrace();
  Input in("square 1 2", 700);
  ZvSatVarCrossSection section;
  EXPECT_EQ(section.Read(in.input), ZV_FAIL);
  ZvStdString next;
  ASSERT_EQ(in.input.ReadWord(next), ZV_OK);
  EXPECT_EQ(Str(next), "1");
  // rc starts at ZV_OK here, so the failure seen must come from Write.
  ZvResultCode rc = ZV_OK;
  std::string written = WriteInPlace<ZvSatVarCrossSection>(section, 700, rc);
  EXPECT_EQ(rc, ZV_FAIL);
  EXPECT_EQ(Tokens(written), std::vector<std::string>{"square"});
}

TEST(ZvSatRadius, RefusesVersionsBelow200WithoutConsumingAnything) {
  qkos_ClearTrace();
  // Version 106 is below 200: Read fails and leaves "fixed_width" as the next word, and the write
  // at 106 produces no text.
  Input in("fixed_width calibrated 0 1 5", 106);
  ZvSatRadius radius;
  EXPECT_EQ(radius.Read(in.input), ZV_FAIL);
  ZvStdString next;
  ASSERT_EQ(in.input.ReadWord(next), ZV_OK);
  EXPECT_EQ(Str(next), "fixed_width");
  ZvResultCode rc = ZV_OK;
  EXPECT_EQ(WriteInPlace<ZvSatRadius>(radius, 106, rc), "");
  EXPECT_EQ(rc, ZV_FAIL);

  // The same holder then reads at version 200, so the refused read left it usable.
  Input at200("fixed_width calibrated 0 1 5", 200);
  ASSERT_EQ(radius.Read(at200.input), ZV_OK);
  ASSERT_NE(radius.m_radius, nullptr);
  EXPECT_EQ(radius.m_radius->GetType(), kZvSatTagVarRadiusFixedWidth);
}

// The type word of a nested blend support is read as a word or as a counted string; the
// system writes the word.
TEST(ZvSatBlendSupport, ReadsBothFormsOfItsTypeWord) {
  // The fields are a surface, a curve, a parameter curve and the position 1 2 3, so the position's
  // z is 3.
  const std::string fields =
      " " + SurfaceText() + " " + CurveText() + " " + ParameterCurveText() + " 1 2 3";
  // The type word is given plain, as a counted string with "@" and as a counted string without it.
  // The count 11 is the length of "blendsupsur".
  const char* const words[] = {"blendsupsur", "@11 blendsupsur", "11 blendsupsur"};
  for (const char* word : words) {
    SCOPED_TRACE(word);
    Input in(word + fields, 700);
    ZvSatBlendSupportBase* read = nullptr;
    ASSERT_EQ(in.input.ReadBlendSupport(read), ZV_OK);
    std::unique_ptr<ZvSatBlendSupportBase> support(read);
    ASSERT_EQ(support->GetType(), kZvSatTagBlendSupportSurface);
    // The fields of every support, through the root.
    const ZvSatBlendSupportBase* fieldsRead = support.get();
    EXPECT_NE(fieldsRead->m_surface, nullptr);
    EXPECT_NE(fieldsRead->m_curve, nullptr);
    EXPECT_NE(fieldsRead->m_pcurve, nullptr);
    EXPECT_EQ(fieldsRead->m_position.z, 3.0);
    TextOutput out(700);
    ASSERT_EQ(out.output.WriteBlendSupport(support.get()), ZV_OK);
    // The written text is compared with the plain-word form whichever form was read.
    EXPECT_TRUE(SameTokens(std::string("blendsupsur") + fields, out.Text()));
  }
}

TEST(ZvSatBlendSupport, EachWordHasItsClassAndEmptySupportsStillRoundTrip) {
  struct Case {
    const char* word;
    ZvSatTypeTag tag;
  };
  const Case cases[] = {{"blendsupsur", kZvSatTagBlendSupportSurface},
                        {"blendsupcur", kZvSatTagBlendSupportCurve},
                        {"blendsupzro", kZvSatTagBlendSupportZRO}};
  for (const Case& c : cases) {
    // The empty support has a null surface, a null curve, "nullbs" for its parameter curve and the
    // position 0 0 0.
    std::string text = std::string(c.word) + " null_surface null_curve nullbs 0 0 0";
    Input in(text, 700);
    ZvSatBlendSupportBase* read = nullptr;
    ASSERT_EQ(in.input.ReadBlendSupport(read), ZV_OK);
    std::unique_ptr<ZvSatBlendSupportBase> support(read);
    EXPECT_EQ(support->GetType(), c.tag);
    EXPECT_TRUE(support->CanSafelyCastToType(kZvSatTagBlendSupportBase));
    // No case carries the base tag, so this always checks that the unrelated var radius tag is
    // refused.
    EXPECT_FALSE(support->CanSafelyCastToType(kZvSatTagBlendSupportBase == c.tag
                                                  ? kZvSatTagSubtype
                                                  : kZvSatTagVarRadius));
    TextOutput out(700);
    ASSERT_EQ(out.output.WriteBlendSupport(support.get()), ZV_OK);
    EXPECT_TRUE(SameTokens(text, out.Text()));
  }
  qkos_ClearTrace();
  // The root support word is not accepted as a support type: the read fails and the output stays
  // null.
  Input root("zv-blendsup null_surface null_curve nullbs 0 0 0", 700);
  ZvSatBlendSupportBase* none = nullptr;
  EXPECT_EQ(root.input.ReadBlendSupport(none), ZV_FAIL);
  EXPECT_EQ(none, nullptr);
}

// Copies of blend data own their nested objects: the copy writes the same text after the source
// is gone.
TEST(ZvSatBlendData, CopiesOutliveTheirSources) {
  {
    auto section = std::make_unique<ZvSatVarCrossSection>();
    Input in("rnd_chamfer radius functional calibrated 0 1 nubs 1 open 2 0 1 1 1 0 0 1 1", 700);
    ASSERT_EQ(section->Read(in.input), ZV_OK);
    ZvResultCode rc = ZV_FAIL;
    std::string expected =
        WriteInPlace<ZvSatVarCrossSection>(*section, 700, rc);
    // rc is reused only to receive the results of the writes; the comparisons rest on the texts.
    ZvSatVarCrossSection* made = nullptr;
    ASSERT_EQ(section->MakeCopy(made), ZV_OK);
    std::unique_ptr<ZvSatVarCrossSection> copy(made);
    // The copy holds its own nested radius, not the source's pointer.
    EXPECT_NE(copy->m_radius, section->m_radius);
    // The source is freed before the copy is written, so any pointer the two shared would be
    // dangling by now.
    section.reset();
    EXPECT_EQ(WriteInPlace<ZvSatVarCrossSection>(*copy, 700, rc), expected);
  }
  {
    auto radius = std::make_unique<ZvSatRadius>();
    Input in("two_ends calibrated 0 1 2 3", 700);
    ASSERT_EQ(radius->Read(in.input), ZV_OK);
    ZvResultCode rc = ZV_FAIL;
    std::string expected = WriteInPlace<ZvSatRadius>(*radius, 700, rc);
    ZvSatRadius* made = nullptr;
    ASSERT_EQ(radius->MakeCopy(made), ZV_OK);
    std::unique_ptr<ZvSatRadius> copy(made);
    radius.reset();
    EXPECT_EQ(WriteInPlace<ZvSatRadius>(*copy, 700, rc), expected);
  }
  {
    Input in("blendsupcur " + SurfaceText() + " " + CurveText() + " " + ParameterCurveText() +
                     " 1 2 3",
                 700);
    ZvSatBlendSupportBase* read = nullptr;
    ASSERT_EQ(in.input.ReadBlendSupport(read), ZV_OK);
    std::unique_ptr<ZvSatBlendSupportBase> support(read);
    // The source is written before copying and freed before the copy is written, and the two texts
    // must match.
    TextOutput first(700);
    ASSERT_EQ(first.output.WriteBlendSupport(support.get()), ZV_OK);
    ZvSatBlendSupportBase* made = nullptr;
    ASSERT_EQ(support->MakeCopy(made), ZV_OK);
    std::unique_ptr<ZvSatBlendSupportBase> copy(made);
    support.reset();
    TextOutput second(700);
    ASSERT_EQ(second.output.WriteBlendSupport(copy.get()), ZV_OK);
    EXPECT_EQ(second.Text(), first.Text());
  }
}

// ---- Blend surfaces ------------------------------------------------------------------------------

std::string Support(const char* word) {
  // The support word, then a surface, a curve, "nullbs" for the parameter curve and the position 0
  // 0 0.
  return std::string(word) + " " + SurfaceText() + " " + CurveText() + " nullbs 0 0 0";
}

TEST(ZvSatSubtypeBlendsur, FieldsFollowVersionAndRadiusForm) {
  // The left support is a surface support and the right one a zero-radius support.
  const std::string sup = Support("blendsupsur") + " " + Support("blendsupzro") + " ";
  const std::string c = CurveText();
  struct Case {
    unsigned version;
    std::string text;
  };
  // The cases are indexed: 0 is 400, 1 is 200, 2 to 5 are 700 forms, 6 is 1400, 7 is 1500 and 8 is
  // the varblendsur case read below.
  const Case cases[] = {
      // 400: three intervals and two integers, the version-201 group and the last integer,
      // no block.
      {400, "{ blendsur " + sup + c + " 1 2 no_radius F 0 F 1 I I F 2 F 3 4 5 I I 6 0 7 8 }"},
      // 200: no version-201 group.
      {200, "{ blendsur " + sup + c + " 1 2 no_radius I I I I I I 4 5 8 }"},
      // 700: one interval, the 201 group, the last integer, the block.
      {700, "{ blendsur " + sup + c + " 1 2 single_radius fixed_width calibrated 0 1 5 circular I I "
                "I I 6 0 7 8 " + FullBlockText() + " }"},
      {700, "{ rbblnsur " + sup + c + " 1 2 one_radius fixed_width calibrated 0 1 5 "
                "thumbweights 1 2 I I I I 6 0 7 8 " + FullBlockText() + " }"},
      {700, "{ blendsur " + sup + c + " 1 2 two_radii two_ends calibrated 0 1 2 3 "
                "fixed_width calibrated 0 1 5 rounded_chamfer no_radius I I I I 6 0 7 8 " +
                FullBlockText() + " }"},
      // A form word of its own reads no holder but the cross-section.
      {700, "{ blendsur " + sup + c + " 1 2 chamfer circular I I I I 6 0 7 8 " + FullBlockText() +
                " }"},
      // 1400 has nothing of 1500; 1500 has two leading reals, four added curves and the flag.
      {1400, "{ blendsur " + sup + c + " 1 2 no_radius I I I I 6 0 7 8 " + FullBlockText() + " }"},
      {1500, "{ blendsur " + sup + "1 2 " + c + " " + c + " null_curve " + c + " " + c +
                 " 1 2 no_radius I I I I 6 0 7 T 8 " + FullBlockText() + " }"},
      {700, "{ varblendsur " + sup + c + " 1 2 no_radius I I I I 6 0 7 8 " + FullBlockText() +
                " " + c + " convex rb_envelope }"},
      {700, "{ srfsrfblndsur " + sup + c + " 1 2 no_radius I I I I 6 0 7 8 " + FullBlockText() +
                " null_curve concave rb_snapshot }"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.version) + ": " + k.text);
    // Each text must read and write back unchanged at its version.
    EXPECT_TRUE(RoundTrips(k.text, k.version));
  }

  SubtypeReader reader;
  // cases[8] is the varblendsur text, which ends with the var curve, "convex" and "rb_envelope".
  ASSERT_EQ(reader.Read(cases[8].text, 700), ZV_OK);
  auto* var = static_cast<ZvSatSubtypeVarBlendsur*>(reader.subtype);
  EXPECT_TRUE(var->m_convex);
  EXPECT_TRUE(var->m_envelope);
  EXPECT_EQ(var->m_lastInt, 8);
  // The right support comes from the second Support in sup, the "blendsupzro" one.
  EXPECT_EQ(var->m_rightSupport->GetType(), kZvSatTagBlendSupportZRO);
}

// At version 150 a radius-holder form word makes the whole subtype read fail and leaves no
// subtype.
TEST(ZvSatSubtypeBlendsur, RadiusHolderBelow200Fails) {
  qkos_ClearTrace();
  SubtypeReader reader;
  EXPECT_EQ(reader.Read("{ blendsur " + Support("blendsupsur") + " " + Support("blendsupsur") +
                            " null_curve 1 2 single_radius fixed_width calibrated 0 1 5 circular }",
                        150),
            ZV_FAIL);
  EXPECT_EQ(reader.subtype, nullptr);
  EXPECT_TRUE(TraceHas(ZV_FAIL));
}

// A blend surface made in memory, written by the system, reads back to the same blend.
TEST(ZvSatSubtypeBlendsur, BlendWrittenByTheSystemReadsBack) {
  for (unsigned version : {400u, 700u, 1500u}) {
    SCOPED_TRACE(version);
    ZvSatFile file;
    // The header version is set before anything is added or written, so the write uses the version
    // of this iteration.
    file.GetHeader().m_version = static_cast<int32_t>(version);
    auto* blend = new ZvSatSubtypeVarBlendsur();
    unsigned number = 0;
    // The blend is registered in the file's subtype table. The number filled in here is not
    // checked further.
    ASSERT_EQ(file.AddSubtype(blend, number), ZV_OK);
    auto* left = new ZvSatBlendSupportSurface();
    left->m_surface = new ZvSatSurfacePlane();
    left->m_position = {1, 2, 3};
    blend->m_leftSupport = left;
    auto* right = new ZvSatBlendSupportCurve();
    right->m_curve = new ZvSatCurveStraight();
    blend->m_rightSupport = right;
    blend->m_spine = new ZvSatCurveStraight();
    // Only slot 1 of the added curves is set. Version 1500 is the first that writes added curves,
    // so it reads back only there.
    blend->m_addedCurves[1] = new ZvSatCurveStraight();
    blend->m_leftOffset = 2.5;
    blend->m_rightOffset = -2.5;
    blend->m_radiusForm = "two_radii";
    // The form word is checked for validity before it is relied on in writing.
    ASSERT_EQ(blend->m_radiusForm.IsOkay(), ZV_OK);
    auto* fixed = new ZvSatVarRadiusFixedWidth();
    fixed->m_width = 2.5;
    blend->m_leftRadius.m_radius = fixed;
    auto* ends = new ZvSatVarRadiusTwoEnds();
    ends->m_startRadius = 1;
    ends->m_endRadius = 3;
    blend->m_rightRadius.m_radius = ends;
    blend->m_crossSection.m_kind = "circular";
    ASSERT_EQ(blend->m_crossSection.m_kind.IsOkay(), ZV_OK);
    blend->m_lastInt = 4;
    blend->m_convex = true;
    auto* spline = new ZvSatEntitySpline();
    // The spline entity is what refers to the blend; the blend is reached through it after reading
    // back.
    spline->m_definition.subtype = blend;
    int index = -1;
    ASSERT_EQ(file.AddEntity(spline, index), ZV_OK);

    std::string written;
    ASSERT_EQ(WriteText(file, written), ZV_OK);
    EXPECT_NE(written.find("blendsupsur"), std::string::npos);
    ZvSatFile back;
    // On failure the written text is printed to show where reading stopped.
    ASSERT_EQ(ReadText(written, back), ZV_OK) << written;
    const ZvSatEntitySpline* record = ZvSatEntitySpline::Get(back, index);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->m_definition.subtype, nullptr);
    ASSERT_EQ(record->m_definition.subtype->GetType(), kZvSatTagSubtypeVarBlendsur);
    auto* read = static_cast<const ZvSatSubtypeVarBlendsur*>(record->m_definition.subtype);
    ASSERT_NE(read->m_leftSupport, nullptr);
    EXPECT_EQ(read->m_leftSupport->GetType(), kZvSatTagBlendSupportSurface);
    EXPECT_EQ(static_cast<const ZvSatBlendSupportSurface*>(read->m_leftSupport)->m_position.y, 2.0);
    EXPECT_EQ(read->m_rightSupport->GetType(), kZvSatTagBlendSupportCurve);
    EXPECT_EQ(read->m_leftOffset, 2.5);
    EXPECT_EQ(Str(read->m_radiusForm), "two_radii");
    ASSERT_NE(read->m_rightRadius.m_radius, nullptr);
    EXPECT_EQ(static_cast<const ZvSatVarRadiusTwoEnds*>(read->m_rightRadius.m_radius)->m_endRadius,
              3.0);
    EXPECT_TRUE(read->m_convex);
    // For 400 and 700 the added curve is not written, so it reads back null.
    EXPECT_EQ(read->m_addedCurves[1] != nullptr, version >= 1500);
    std::string again;
    ASSERT_EQ(WriteText(back, again), ZV_OK);
    // A second write of the read-back file must match the first byte for byte.
    EXPECT_EQ(again, written);
  }
}

// The copy must hold its own supports, var curve, radii, cross-section radius and approximation
// surface. The reader, with its subtype, is freed before the copy is written.
TEST(ZvSatSubtypeBlendsur, CopyOwnsSupportsCurvesRadiiSectionAndBlock) {
  const std::string text = "{ varblendsur " + Support("blendsupsur") + " " + Support("blendsupcur") +
                           " " + CurveText() + " 1 2 two_radii two_ends calibrated 0 1 2 3 "
                           "fixed_width calibrated 0 1 5 rnd_chamfer radius fixed_width "
                           "calibrated 0 1 1 I I I I 6 0 7 8 " + FullBlockText() + " " +
                           CurveText() + " convex rb_envelope }";
  auto reader = std::make_unique<SubtypeReader>();
  ASSERT_EQ(reader->Read(text, 700), ZV_OK);
  std::string expected = WriteSubtypeText(reader->subtype, 700);
  ZvSatSubtype* made = nullptr;
  ASSERT_EQ(reader->subtype->MakeCopy(made), ZV_OK);
  std::unique_ptr<ZvSatSubtype> copy(made);
  auto* a = static_cast<ZvSatSubtypeVarBlendsur*>(reader->subtype);
  auto* b = static_cast<ZvSatSubtypeVarBlendsur*>(copy.get());
  EXPECT_NE(a->m_leftSupport, b->m_leftSupport);
  EXPECT_NE(a->m_varCurve, b->m_varCurve);
  EXPECT_NE(a->m_leftRadius.m_radius, b->m_leftRadius.m_radius);
  EXPECT_NE(a->m_crossSection.m_radius, b->m_crossSection.m_radius);
  EXPECT_NE(a->m_approximation.m_fullSurface, b->m_approximation.m_fullSurface);
  reader.reset();
  EXPECT_EQ(WriteSubtypeText(copy.get(), 700), expected);
}

}  // namespace
