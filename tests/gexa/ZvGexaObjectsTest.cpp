// Points, frame objects, annotations and transformed objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ZvGexaAnnotation.h"
#include "ZvGexaCoordinateSystem.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaTransformedObject.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::Near;
using zvgexatest::P;
using zvgexatest::RecordOf;
using zvgexatest::Str;
using zvgexatest::Types;

ZvGexaAnnotationText* Item(const char* text, double x) {
  // A non-wide text item at (x, 0, 0) in the font "Arial". The other arguments are the same for
  // every item made here.
  return new ZvGexaAnnotationText(false, text, nullptr, 2.5, 1, 0, 0, P(x, 0, 0), 3, "Arial",
                                  nullptr, 7, 2, P(1, 0, 0));
}

std::unique_ptr<ZvGexaAnnotation> Annotation() { return zvgexatest::FixtureAnnotation(); }

class ZvGexaObjectsTest : public GexaTest {};

TEST_F(ZvGexaObjectsTest, EveryClassAnswersItsMajorType) {
  ZvGexaPoint point;
  ZvGexaCoordinateSystem frame;
  ZvGexaAnnotation annotation;
  ZvGexaTransformedObject transformed;
  EXPECT_EQ(point.GetMajorType(), 1);
  EXPECT_EQ(frame.GetMajorType(), 2);
  EXPECT_EQ(annotation.GetMajorType(), 3);
  // A transformed object answers 0, unlike the other three classes.
  EXPECT_EQ(transformed.GetMajorType(), 0);
}

TEST_F(ZvGexaObjectsTest, BoxesOfPointsFramesAndAnnotations) {
  minmaxbox box;
  // A point's box collapses to the point itself, so each min equals its max.
  ASSERT_EQ(ZvGexaPoint(1, 2, 3).GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, 1);
  EXPECT_EQ(box.xmax, 1);
  EXPECT_EQ(box.ymin, 2);
  EXPECT_EQ(box.ymax, 2);
  EXPECT_EQ(box.zmin, 3);
  EXPECT_EQ(box.zmax, 3);
  ZvGexaCoordinateSystem frame;
  ASSERT_EQ(frame.SetSystem(P(4, 5, 6), P(1, 0, 0), P(0, 1, 0), P(0, 0, 1)), ZV_OK);
  ASSERT_EQ(frame.GetMinMaxBox(box), ZV_OK);
  // Only the sum of three bounds is checked for a frame at (4, 5, 6).
  EXPECT_EQ(box.xmin + box.ymax + box.zmax, 15);
  ASSERT_EQ(Annotation()->GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmax, 1);
}

TEST_F(ZvGexaObjectsTest, CopiesCarryTheAttributes) {
  ZvGexaPoint point(1, 2, 3);
  point.AddAttribute(new ZvGexaColor(1, 2, 3));
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(point.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaObject> owned(copy);
  EXPECT_TRUE(Near(static_cast<ZvGexaPoint*>(copy)->GetPoint(), P(1, 2, 3)));
  EXPECT_EQ(Types(copy->GetFirstAttribute()), (std::vector<uint32_t>{1}));

  ZvGexaCoordinateSystem frame;
  frame.AddAttribute(new ZvGexaBlankedProperty);
  ASSERT_EQ(frame.MakeCopy(copy), ZV_OK);
  owned.reset(copy);
  // The blanked property is type 10 and the annotation property is type 14.
  EXPECT_EQ(Types(copy->GetFirstAttribute()), (std::vector<uint32_t>{10}));

  std::unique_ptr<ZvGexaAnnotation> annotation = Annotation();
  annotation->AddAttribute(new ZvGexaAnnotationProperty);
  ASSERT_EQ(annotation->MakeCopy(copy), ZV_OK);
  owned.reset(copy);
  EXPECT_EQ(RecordOf(copy), RecordOf(annotation.get()));
  EXPECT_EQ(Types(copy->GetFirstAttribute()), (std::vector<uint32_t>{14}));
  // The copy's text items are separate objects, so the first item pointer differs from the
  // source's.
  EXPECT_NE(static_cast<ZvGexaAnnotation*>(copy)->GetText()[0], annotation->GetText()[0]);
}

TEST_F(ZvGexaObjectsTest, AnnotationSetAppendsTextItems) {
  std::unique_ptr<ZvGexaAnnotationText> item(Item("x", 0));
  ZvStdVector<ZvGexaAnnotationText*> texts;
  texts.push_back(item.get());
  ZvStdVector<point> anchors;
  ZvStdVector<ZvStdString> fdts;
  ASSERT_EQ(texts.IsOkay(), ZV_OK);
  ZvGexaAnnotation a;
  ASSERT_EQ(a.Set(1, ZvCoordinateSystem(), texts, anchors, 0, fdts), ZV_OK);
  // A second Set appends to the first instead of replacing it, so two items result. Each is a
  // copy, not the caller's pointer.
  ASSERT_EQ(a.Set(1, ZvCoordinateSystem(), texts, anchors, 0, fdts), ZV_OK);
  EXPECT_EQ(a.GetText().size(), 2u);
  EXPECT_NE(a.GetText()[0], item.get());
}

TEST_F(ZvGexaObjectsTest, TextItemsHoldCopiesOfTheirStrings) {
  char16_t wide[] = u"wide";
  ZvGexaAnnotationText item(true, nullptr, wide, 1, 1, 0, 0, P(0, 0, 0), 0, "f", nullptr, 0, 0,
                            P(1, 0, 0));
  // Only wide text was given, so the narrow text reads null.
  EXPECT_EQ(item.GetText(), nullptr);
  ASSERT_NE(item.GetWText(), nullptr);
  EXPECT_NE(item.GetWText(), wide);
  // Changing the caller's buffer afterwards leaves the stored text as "wide", because the item
  // holds its own copy.
  wide[0] = u'W';
  EXPECT_EQ(std::u16string(item.GetWText()), u"wide");
  EXPECT_STREQ(item.GetFont(), "f");
  EXPECT_EQ(item.GetWFont(), nullptr);
  EXPECT_EQ(zv_wstrlen(u""), 0u);
  ZvGexaAnnotationText* copy = nullptr;
  ASSERT_EQ(item.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaAnnotationText> owned(copy);
  EXPECT_NE(copy->GetWText(), item.GetWText());
  EXPECT_EQ(std::u16string(copy->GetWText()), u"wide");
}

TEST_F(ZvGexaObjectsTest, AnnotationTransformMovesFrameAndAnchorsOnly) {
  ZvGexaStack stack;
  std::unique_ptr<ZvGexaAnnotation> a = Annotation();
  // A translation along z moves the frame origin and the anchors. Text locations keep their own
  // coordinates, shown by (2, 0, 0) staying put.
  ASSERT_EQ(a->Transform(zvgexatest::Translation(stack(), 0, 0, 10)), ZV_OK);
  EXPECT_TRUE(Near(a->GetSystem().GetOrigin(), P(1, 1, 10)));
  EXPECT_TRUE(Near(a->GetAnchorPoints()[1], P(6, 5, 10)));
  EXPECT_TRUE(Near(a->GetText()[0]->GetLocation(), P(2, 0, 0)));
}

TEST_F(ZvGexaObjectsTest, TransformedObjectsComposeAndBoxThroughTheirMatrix) {
  ZvGexaStack stack;
  ZvGexaPoint inner(1, 0, 0);
  ZvGexaTransformedObject t(&inner);
  minmaxbox box;
  ASSERT_EQ(t.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(box.xmin, 1);
  // A freshly wrapped object's matrix passes M_isrman before any transform is applied.
  EXPECT_NE(M_isrman(t.GetTransform()), 0);

  ASSERT_EQ(t.Transform(zvgexatest::Translation(stack(), 1, 0, 0)), ZV_OK);
  // Transforms compose in call order: (1, 0, 0) is first translated to (2, 0, 0), then rotated 90
  // degrees to (0, 2, 0). That gives xmin near 0 and ymin 2.
  ASSERT_EQ(t.Transform(zvgexatest::RotationZ(stack(), 90)), ZV_OK);
  ASSERT_EQ(t.GetMinMaxBox(box), ZV_OK);
  EXPECT_NEAR(box.xmin, 0, 1e-15);
  EXPECT_DOUBLE_EQ(box.ymin, 2);
  EXPECT_EQ(t.IsOkay(), ZV_OK);
  // Built from a raw pointer, the object refers to the inner point without owning it.
  EXPECT_FALSE(t.OwnsObject());

  ZvGexaTransformedObject empty;
  // Without an inner object, both IsOkay and the box report ZV_FAIL.
  EXPECT_EQ(empty.IsOkay(), ZV_FAIL);
  EXPECT_EQ(empty.GetMinMaxBox(box), ZV_FAIL);
}

TEST_F(ZvGexaObjectsTest, CopiesOfTransformedObjects) {
  ZvGexaStack stack;
  ZvGexaPoint inner(1, 2, 3);
  ZvGexaTransformedObject referring(&inner);
  referring.AddAttribute(new ZvGexaColor);
  ASSERT_EQ(referring.Transform(zvgexatest::Translation(stack(), 1, 1, 1)), ZV_OK);
  ZvGexaObject* copy = nullptr;
  ASSERT_EQ(referring.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaObject> owned(copy);
  auto* t = static_cast<ZvGexaTransformedObject*>(copy);
  // The copy of a referring object points at the same inner object, and its attribute chain is
  // empty.
  EXPECT_EQ(t->GetObject(), &inner);
  EXPECT_EQ(t->GetFirstAttribute(), nullptr);
  EXPECT_TRUE(zvgexatest::SameElements(*t->GetTransform(), *referring.GetTransform()));
  // The matrix elements are equal but stored in separate rows, so the copy can be transformed
  // without moving the source.
  EXPECT_NE(t->GetTransform()->rows, referring.GetTransform()->rows);

  // An owning object's copy owns a copy of the inner object: it outlives the source.
  ZvGexaTransformedObject* owning = new ZvGexaTransformedObject;
  ZvStdAutoPtr<ZvGexaObject> point(new ZvGexaPoint(4, 5, 6));
  // AssumeObject takes the point out of the auto pointer, which is left empty.
  owning->AssumeObject(point);
  EXPECT_EQ(point.get(), nullptr);
  ASSERT_EQ(owning->MakeCopy(copy), ZV_OK);
  owned.reset(copy);
  t = static_cast<ZvGexaTransformedObject*>(copy);
  EXPECT_TRUE(t->OwnsObject());
  EXPECT_NE(t->GetObject(), owning->GetObject());
  // No transform was applied to the owning object, so its copy's matrix also passes M_isrman.
  EXPECT_NE(M_isrman(t->GetTransform()), 0);
  delete owning;
  // Deleting the source leaves the copy's own inner point readable at (4, 5, 6).
  EXPECT_TRUE(Near(static_cast<const ZvGexaPoint*>(t->GetObject())->GetPoint(), P(4, 5, 6)));
}

}  // namespace
