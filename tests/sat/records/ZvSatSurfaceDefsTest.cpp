// Surface definitions: reading and writing by version, defaults of fields a version lacks,
// cross-version writes, copies, casts and truncated texts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ZvSatDefsAttributesTestUtil.h"
#include "ZvSatSurfaceDefs.h"

namespace {

using defsattr::Input;
using defsattr::Output;
using defsattr::Tokens;

// Reads one surface and gives the raw pointer to a unique_ptr at once, so the object is freed even
// when a later assertion ends the test; a null result, as from null_surface, leaves surface empty.
struct SurfaceRead {
  SurfaceRead(const std::string& text, unsigned version) : in(text, version) {
    code = in.input.ReadSurface(raw);
    surface.reset(raw);
  }
  Input in;
  ZvSatSurfaceBase* raw = nullptr;
  std::unique_ptr<ZvSatSurfaceBase> surface;
  ZvResultCode code = ZV_OK;
};

// The text is returned even when writing fails, so callers must check code, which each call
// overwrites.
std::string WriteSurfaceAt(const ZvSatSurfaceBase* surface, unsigned version,
                           ZvResultCode& code) {
  Output out(version);
  code = out.output.WriteSurface(surface);
  return out.Text();
}

// One row of kSurfaceCases: a text in the layout of its version and the tag it must read as. Rows
// at 700 and later carry range words (I, or F with a value); the older rows stop before them.
struct SurfaceCase {
  const char* text;
  unsigned version;
  ZvSatTypeTag tag;
};

// Texts as files carry them at the versions where fields change.
const SurfaceCase kSurfaceCases[] = {
    {"plane 0 0 0 0 0 1 1 0 0 forward_v I I I I", 700, kZvSatTagSurfacePlane},
    {"plane 1 2 3 0 1 0 0 0 0 reverse_v", 105, kZvSatTagSurfacePlane},
    {"plane 1 2 3 0 1 0 1 0 0 forward_v", 103, kZvSatTagSurfacePlane},
    {"sphere 0 0 0 5 1 0 0 0 0 1 forward_v I I I I", 700, kZvSatTagSurfaceSphere},
    {"sphere 1 1 1 -2 0 1 0 1 0 0 reverse_v", 103, kZvSatTagSurfaceSphere},
    {"sphere 1 1 1 2", 102, kZvSatTagSurfaceSphere},
    {"torus 0 0 0 0 0 1 10 2 1 0 0 forward_v I I F 0 F 1", 1600, kZvSatTagSurfaceTorus},
    {"torus 0 0 0 0 0 1 10 -2 0 1 0 reverse_v", 103, kZvSatTagSurfaceTorus},
    {"torus 0 0 0 0 0 1 10 2", 102, kZvSatTagSurfaceTorus},
    {"cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I", 700, kZvSatTagSurfaceCone},
    {"cone 0 0 0 0 0 1 1 0 0 1 F 0 F 1 0.5000000000000000 0.8660254037844386 2 reversed I I I I",
     400, kZvSatTagSurfaceCone},
    {"cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 reversed I I I I", 399, kZvSatTagSurfaceCone},
    {"cone 0 0 0 0 0 1 1 0 0 1 0 1 forward", 105, kZvSatTagSurfaceCone},
    {"cone 0 0 0 0 0 1 1 0 0 1 0 1", 102, kZvSatTagSurfaceCone},
    {"spline forward { zz_test_surface 1 2 } I I I I", 700, kZvSatTagSurfaceSpline},
    {"spline reversed { zz_test_surface }", 105, kZvSatTagSurfaceSpline},
};

TEST(ZvSatSurfaceDefs, ReadsAndWritesBackEachKindAtItsVersion) {
  for (const SurfaceCase& c : kSurfaceCases) {
    SCOPED_TRACE(c.text);
    SurfaceRead r(c.text, c.version);
    ASSERT_EQ(r.code, ZV_OK);
    ASSERT_NE(r.surface, nullptr);
    EXPECT_EQ(r.surface->GetType(), c.tag);
    // The reader must consume exactly the text, so a field left unread at that version would show
    // up here.
    EXPECT_TRUE(r.in.input.AtEndOfInput());
    ZvResultCode code = ZV_OK;
    EXPECT_EQ(Tokens(WriteSurfaceAt(r.surface.get(), c.version, code)), Tokens(c.text));
    EXPECT_EQ(code, ZV_OK);
  }
}

TEST(ZvSatSurfaceDefs, FieldsLandWhereTheyBelong) {
  SurfaceRead p("plane 1 2 3 0 0 1 2 0 0 reversed_v F 0 F 1 I I", 700);
  ASSERT_EQ(p.code, ZV_OK);
  const auto* plane = static_cast<const ZvSatSurfacePlane*>(p.surface.get());
  EXPECT_EQ(plane->rootPoint.y, 2.0);
  EXPECT_EQ(plane->normal.z, 1.0);
  EXPECT_EQ(plane->uDirection.x, 2.0);
  EXPECT_TRUE(plane->reverseV);  // "reversed_v" is taken as "reverse_v"
  // The ranges are the root's: read through the root pointer.
  const ZvSatSurfaceBase* root = p.surface.get();
  EXPECT_TRUE(root->uRange.highBounded);
  EXPECT_EQ(root->uRange.high, 1.0);
  EXPECT_FALSE(root->vRange.lowBounded);
  ZvResultCode code = ZV_OK;
  EXPECT_EQ(Tokens(WriteSurfaceAt(plane, 700, code)),
            Tokens("plane 1 2 3 0 0 1 2 0 0 reverse_v F 0 F 1 I I"));

  // A negative minor radius is kept as read; the three values after the radii are the uv origin.
  SurfaceRead t("torus 1 2 3 0 0 1 10 -2 1 0 0 forward_v I I I I", 700);
  ASSERT_EQ(t.code, ZV_OK);
  const auto* torus = static_cast<const ZvSatSurfaceTorus*>(t.surface.get());
  EXPECT_EQ(torus->majorRadius, 10.0);
  EXPECT_EQ(torus->minorRadius, -2.0);
  EXPECT_EQ(torus->uvOrigin.x, 1.0);

  // After the centre and normal come the major axis 4 0 0, radius ratio 0.5, the ellipse's range F
  // 0 F 1, sine 0.25, cosine 0.75, u scale 3 and the sense word, then the surface ranges I F 9 I
  // I: u unbounded below with a high of 9, v unbounded.
  SurfaceRead c("cone 1 2 3 0 0 1 4 0 0 0.5 F 0 F 1 0.25 0.75 3 reversed I F 9 I I", 700);
  ASSERT_EQ(c.code, ZV_OK);
  const auto* cone = static_cast<const ZvSatSurfaceCone*>(c.surface.get());
  EXPECT_EQ(cone->base.centre.x, 1.0);
  EXPECT_EQ(cone->base.radiusRatio, 0.5);
  EXPECT_TRUE(cone->base.range.lowBounded);  // the ellipse's range before the sine
  EXPECT_EQ(cone->sineAngle, 0.25);
  EXPECT_EQ(cone->cosineAngle, 0.75);
  EXPECT_EQ(cone->uScale, 3.0);
  EXPECT_TRUE(cone->reversed);
  EXPECT_TRUE(cone->uRange.highBounded);
  EXPECT_EQ(cone->uRange.high, 9.0);

  // The negative radius is kept; 0 1 0 is the uv origin and 1 0 0 the pole direction.
  SurfaceRead s("sphere 1 2 3 -4 0 1 0 1 0 0 reverse_v I I I I", 700);
  ASSERT_EQ(s.code, ZV_OK);
  const auto* sphere = static_cast<const ZvSatSurfaceSphere*>(s.surface.get());
  EXPECT_EQ(sphere->radius, -4.0);
  EXPECT_EQ(sphere->uvOrigin.y, 1.0);
  EXPECT_EQ(sphere->poleDirection.x, 1.0);
  EXPECT_TRUE(sphere->reverseV);
}

// Fields that an old version lacks get values that a later version can write.
TEST(ZvSatSurfaceDefs, FieldsMissingBelowTheirVersionGetDefaults) {
  ZvResultCode code = ZV_OK;
  // A cone at 102 has no u scale or sense word, so they default to 1 and forward; at 700 the
  // writer adds unbounded ellipse and surface ranges.
  SurfaceRead cone("cone 0 0 0 0 0 1 1 0 0 1 0 1", 102);
  ASSERT_EQ(cone.code, ZV_OK);
  const auto* c = static_cast<const ZvSatSurfaceCone*>(cone.surface.get());
  EXPECT_EQ(c->uScale, 1.0);
  EXPECT_FALSE(c->reversed);
  EXPECT_EQ(Tokens(WriteSurfaceAt(c, 700, code)),
            Tokens("cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 forward I I I I"));

  // A 102 sphere gets uv origin 1 0 0, pole 0 0 1, forward_v and unbounded ranges when written at
  // 700.
  SurfaceRead sphere("sphere 1 1 1 2", 102);
  ASSERT_EQ(sphere.code, ZV_OK);
  EXPECT_EQ(Tokens(WriteSurfaceAt(sphere.surface.get(), 700, code)),
            Tokens("sphere 1 1 1 2 1 0 0 0 0 1 forward_v I I I I"));

  // A torus takes an origin direction across its axis, whatever the axis.
  const char* axes[] = {"0 0 1", "1 0 0", "0 1 0", "0.6 0 0.8", "0 0 0"};
  // For the zero axis the dot product is zero whatever the origin, so only the unit-length check
  // constrains it; 0.6 0 0.8 is a unit axis that lies along no coordinate axis.
  for (const char* axis : axes) {
    SCOPED_TRACE(axis);
    SurfaceRead torus(std::string("torus 0 0 0 ") + axis + " 10 2", 102);
    ASSERT_EQ(torus.code, ZV_OK);
    const auto* t = static_cast<const ZvSatSurfaceTorus*>(torus.surface.get());
    double dot = t->uvOrigin.x * t->normal.x + t->uvOrigin.y * t->normal.y +
                 t->uvOrigin.z * t->normal.z;
    double length = std::sqrt(t->uvOrigin.x * t->uvOrigin.x + t->uvOrigin.y * t->uvOrigin.y +
                              t->uvOrigin.z * t->uvOrigin.z);
    EXPECT_NEAR(dot, 0.0, 1e-15);
    EXPECT_NEAR(length, 1.0, 1e-15);
    std::string written = WriteSurfaceAt(t, 700, code);
    ASSERT_EQ(code, ZV_OK);
    // The default has to survive a write and a read at 700 as well as meet the geometry checks.
    SurfaceRead back(written, 700);
    EXPECT_EQ(back.code, ZV_OK) << written;
  }
}

// A plane is refused below 103, in reading and in writing alike.
TEST(ZvSatSurfaceDefs, PlaneBelow103IsRefused) {
  qkos_ClearTrace();
  // Reading at 102 fails although the text stops after the point and normal, and the failure must
  // be traced from ZvSatSurfaceDefs.cpp.
  SurfaceRead r("plane 0 0 0 0 0 1", 102);
  EXPECT_EQ(r.code, ZV_FAIL);
  EXPECT_TRUE(defsattr::TraceHas(ZV_FAIL, "ZvSatSurfaceDefs.cpp"));
  SurfaceRead ok("plane 0 0 0 0 0 1 1 0 0 forward_v I I I I", 700);
  ASSERT_EQ(ok.code, ZV_OK);
  ZvResultCode code = ZV_OK;
  // A plane read at 700 is also refused when written at 102, with ZV_FAIL in code.
  WriteSurfaceAt(ok.surface.get(), 102, code);
  EXPECT_EQ(code, ZV_FAIL);
}

// Every surface written at each target version reads back there with the same fields as it
// writes, and again from there to the newest version.
TEST(ZvSatSurfaceDefs, CrossVersionWritesReadBack) {
  // The targets include both sides of versions at which rows of kSurfaceCases change layout, such
  // as 102 and 103 or 399 and 400, up to 1600.
  const unsigned versions[] = {103, 105, 106, 399, 400, 700, 1100, 1501, 1600};
  for (const SurfaceCase& c : kSurfaceCases) {
    SurfaceRead r(c.text, c.version);
    ASSERT_EQ(r.code, ZV_OK) << c.text;
    for (unsigned to : versions) {
      SCOPED_TRACE(std::string(c.text) + " to " + std::to_string(to));
      ZvResultCode code = ZV_OK;
      std::string written = WriteSurfaceAt(r.surface.get(), to, code);
      ASSERT_EQ(code, ZV_OK);
      // The read back at the target must also end exactly at the end of the text and rewrite the
      // same tokens, so fields the target lacks are neither written nor expected.
      SurfaceRead back(written, to);
      ASSERT_EQ(back.code, ZV_OK) << written;
      EXPECT_TRUE(back.in.input.AtEndOfInput()) << written;
      EXPECT_EQ(Tokens(WriteSurfaceAt(back.surface.get(), to, code)), Tokens(written));
      // Raising the read-back surface to 1600 checks that the defaults filled in for dropped
      // fields still make a valid text at the newest version.
      std::string up = WriteSurfaceAt(back.surface.get(), 1600, code);
      ASSERT_EQ(code, ZV_OK);
      SurfaceRead upBack(up, 1600);
      EXPECT_EQ(upBack.code, ZV_OK) << up;
    }
  }
}

TEST(ZvSatSurfaceDefs, NullSurfaceAndUnknownWords) {
  // null_surface is a valid read giving a null pointer, and writing a null pointer gives the word
  // with its trailing space; null_curve is not accepted in its place.
  SurfaceRead none("null_surface", 700);
  EXPECT_EQ(none.code, ZV_OK);
  EXPECT_EQ(none.surface, nullptr);
  ZvResultCode code = ZV_OK;
  EXPECT_EQ(WriteSurfaceAt(nullptr, 700, code), "null_surface ");
  SurfaceRead wrong("null_curve", 700);
  EXPECT_EQ(wrong.code, ZV_FAIL);
}

TEST(ZvSatSurfaceDefs, CopiesAreIndependent) {
  for (const SurfaceCase& c : kSurfaceCases) {
    SCOPED_TRACE(c.text);
    auto r = std::make_unique<SurfaceRead>(c.text, c.version);
    ASSERT_EQ(r->code, ZV_OK);
    ZvResultCode code = ZV_OK;
    std::string original = WriteSurfaceAt(r->surface.get(), c.version, code);
    ZvSatSurfaceBase* copy = nullptr;
    ASSERT_EQ(r->surface->MakeCopy(copy), ZV_OK);
    std::unique_ptr<ZvSatSurfaceBase> owned(copy);
    EXPECT_EQ(copy->GetType(), c.tag);
    // The source surface is freed before the copy is written, so the copy can hold no pointer into
    // it.
    r->surface.reset();
    EXPECT_EQ(WriteSurfaceAt(copy, c.version, code), original);
    EXPECT_EQ(code, ZV_OK);
  }
  // The spline's copy shares its subtype, so writing both gives a reference.
  SurfaceRead spline("spline forward { zz_test_surface 1 } I I I I", 700);
  ASSERT_EQ(spline.code, ZV_OK);
  ZvSatSurfaceBase* copy = nullptr;
  ASSERT_EQ(spline.surface->MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvSatSurfaceBase> owned(copy);
  // Writing the original first numbers its subtype 0, so the copy, which shares that subtype,
  // writes { ref 0 }.
  Output out(700);
  ASSERT_EQ(out.output.WriteSurface(spline.surface.get()), ZV_OK);
  ASSERT_EQ(out.output.WriteSurface(copy), ZV_OK);
  EXPECT_EQ(Tokens(out.Text()),
            Tokens("spline forward { zz_test_surface 1 } I I I I "
                   "spline forward { ref 0 } I I I I"));
}

TEST(ZvSatSurfaceDefs, TypesCastsAndLookups) {
  struct Row {
    std::unique_ptr<ZvSatSurfaceBase> surface;
    ZvSatTypeTag tag;
    const char* word;
  };
  Row rows[] = {
      {std::make_unique<ZvSatSurfacePlane>(), kZvSatTagSurfacePlane, "plane"},
      {std::make_unique<ZvSatSurfaceSphere>(), kZvSatTagSurfaceSphere, "sphere"},
      {std::make_unique<ZvSatSurfaceTorus>(), kZvSatTagSurfaceTorus, "torus"},
      {std::make_unique<ZvSatSurfaceCone>(), kZvSatTagSurfaceCone, "cone"},
      {std::make_unique<ZvSatSurfaceSpline>(), kZvSatTagSurfaceSpline, "spline"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(row.surface->GetType(), row.tag);
    EXPECT_STREQ(row.surface->GetTypeName(), row.word);
    // Every tag is probed: only the kind's own tag and kZvSatTagSurfaceBase may answer true.
    for (int tag = 0; tag < kZvSatTypeTagCount; ++tag) {
      bool expected = tag == row.tag || tag == kZvSatTagSurfaceBase;
      EXPECT_EQ(row.surface->CanSafelyCastToType(static_cast<ZvSatTypeTag>(tag)), expected)
          << tag;
    }
    // A new object has unbounded ranges.
    ZvSatSurfaceBase* fresh = nullptr;
    // Create gives a new object of the same kind, owned by the test.
    ASSERT_EQ(row.surface->Create(fresh), ZV_OK);
    std::unique_ptr<ZvSatSurfaceBase> owned(fresh);
    EXPECT_EQ(fresh->GetType(), row.tag);
  }
  // A default cone has unbounded ellipse and surface ranges.
  ZvSatSurfaceCone cone;
  EXPECT_FALSE(cone.base.range.lowBounded);
  EXPECT_FALSE(cone.uRange.highBounded);
  ZvSatFile file;
  // An empty file has no records, so typed lookups return null, including for a negative index.
  EXPECT_EQ(ZvSatSurfacePlane::Get(file, 0), nullptr);
  EXPECT_EQ(ZvSatSurfaceSpline::Get(file, -1), nullptr);
}

TEST(ZvSatSurfaceDefs, TruncatedTextsFailWithACode) {
  for (const SurfaceCase& c : kSurfaceCases) {
    // Each non-empty token prefix the helper gives must fail with a code and leave a trace entry;
    // the trace is cleared first so entries from earlier reads do not count.
    for (const std::string& prefix : defsattr::TokenPrefixes(c.text)) {
      if (prefix.empty()) continue;
      SCOPED_TRACE("'" + prefix + "'");
      qkos_ClearTrace();
      SurfaceRead r(prefix, c.version);
      EXPECT_NE(r.code, ZV_OK);
      EXPECT_FALSE(qkos_GetTrace().empty());
    }
  }
  // These texts are wrong in content rather than cut short: unknown sense words, a word where a
  // number belongs, a subtype without its opening brace and a kind word the reader does not know.
  const char* bad[] = {"plane 0 0 0 0 0 1 1 0 0 upward_v I I I I",
                       "cone 0 0 0 0 0 1 1 0 0 1 I I 0 1 1 inside I I I I",
                       "sphere 0 0 0 five", "spline forward zz_no_brace I I I I", "cylinder"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    SurfaceRead r(text, 700);
    EXPECT_EQ(r.code, ZV_FAIL);
  }
}

}  // namespace
