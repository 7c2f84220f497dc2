// IGES and VDAFS collections: key order, typed getters, owning and borrowing, box, transform and
// copy, and entries that hold no object.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZvGexaBoxTestSupport.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaTestSupport.h"
#include "ZvGexaVdafsCollection.h"
#include "ZvGexaNurbsTestSupport.h"

using zvgexatest::BoxValues;
using zvgexatest::P;
using zvgexatest::ValuesOf;
using zvgexatest::Str;

namespace {

class ZvGexaKeyedCollectionTest : public zvgexatest::GexaTest {};

// Counts the deletions of its objects.
class CountedPoint : public ZvGexaPoint {
 public:
  // The counter is borrowed and must outlive every point that refers to it.
  CountedPoint(double x, int* deletions) : ZvGexaPoint(x, 0, 0), m_deletions(deletions) {}
  ~CountedPoint() override { ++*m_deletions; }

 private:
  int* m_deletions;
};

// Collects the keys in iteration order. Each entry is a pair: the key in first, the object in
// second.
std::vector<uint32_t> Keys(const ZvGexaIgesCollection& collection) {
  std::vector<uint32_t> keys;
  for (const auto* e = collection.Begin(); e != collection.End(); ++e) keys.push_back(e->first);
  return keys;
}

}  // namespace

TEST_F(ZvGexaKeyedCollectionTest, IgesEntriesAreVisitedInNumberOrder) {
  ZvGexaIgesCollection collection(true);
  EXPECT_EQ(collection.GetMajorType(), kZvGexaMajorIgesCollection);
  for (uint32_t key : {30u, 10u, 20u})
    ASSERT_EQ(collection.AddObject(key, new ZvGexaPoint(key, 0, 0)), ZV_OK);
  EXPECT_EQ(Keys(collection), (std::vector<uint32_t>{10, 20, 30}));
  for (const auto* e = collection.Begin(); e != collection.End(); ++e) {
    minmaxbox box;
    ASSERT_EQ(e->second->GetMinMaxBox(box), ZV_OK);
    // Each point was built with x equal to its key, so a matching xmin shows every key still holds
    // its own object.
    EXPECT_EQ(box.xmin, e->first);
  }
  // Many numbers in falling order stay sorted.
  for (uint32_t key = 1000; key > 100; key -= 7)
    ASSERT_EQ(collection.AddObject(key, new ZvGexaPoint(key, 0, 0)), ZV_OK);
  std::vector<uint32_t> keys = Keys(collection);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), 3u + 129u);
}

TEST_F(ZvGexaKeyedCollectionTest, VdafsNamesSortByteWiseShorterFirst) {
  ZvGexaVdafsCollection collection;
  EXPECT_EQ(collection.GetMajorType(), kZvGexaMajorVdafsCollection);
  ZvGexaPoint point(1, 2, 3);
  for (const char* name : {"CURVE2", "B", "CURVE", "A10", "A9"})
    ASSERT_EQ(collection.AddObject(Str(name), &point), ZV_OK);
  std::vector<std::string> names;
  for (const auto* e = collection.Begin(); e != collection.End(); ++e)
    names.push_back(zvgexatest::Std(e->first));
  // Byte-wise order puts A10 before A9 because '1' < '9', and CURVE before CURVE2 because a prefix
  // sorts first.
  EXPECT_EQ(names, (std::vector<std::string>{"A10", "A9", "B", "CURVE", "CURVE2"}));
}

TEST_F(ZvGexaKeyedCollectionTest, TypedGetters) {
  ZvGexaStraight line(P(0, 0, 0), P(1, 0, 0));
  ZvGexaPoint point(1, 2, 3);
  ZvGexaIgesCollection iges;
  ASSERT_EQ(iges.AddObject(1, &point), ZV_OK);
  ASSERT_EQ(iges.AddObject(2, &line), ZV_OK);
  ASSERT_EQ(iges.AddObject(3, nullptr), ZV_OK);

  // curve is preset to the line so the checks show whether each call writes it.
  ZvGexaCurve* curve = &line;
  bool isPoint = false;
  // For a point entry, the three-argument GetCurve succeeds, sets curve to null and sets isPoint.
  // The two-argument form fails and leaves curve untouched.
  EXPECT_EQ(iges.GetCurve(1, curve, isPoint), ZV_OK);
  EXPECT_EQ(curve, nullptr);
  EXPECT_TRUE(isPoint);
  curve = &line;
  EXPECT_EQ(iges.GetCurve(1, curve), ZV_FAIL);
  EXPECT_EQ(curve, &line);
  curve = nullptr;
  EXPECT_EQ(iges.GetCurve(2, curve, isPoint), ZV_OK);
  EXPECT_EQ(curve, &line);
  EXPECT_FALSE(isPoint);
  ZvGexaPoint* gotPoint = nullptr;
  EXPECT_EQ(iges.GetPoint(1, gotPoint), ZV_OK);
  EXPECT_EQ(gotPoint, &point);
  ZvGexaSurface* surface = nullptr;
  // The line is not a surface, so GetSurface fails.
  EXPECT_EQ(iges.GetSurface(2, surface), ZV_FAIL);
  EXPECT_EQ(surface, nullptr);

  // An entry without an object counts as absent for IGES.
  ZvGexaObject* object = &point;
  // The empty key 3 fails just like the missing key 4, and object keeps its preset value.
  EXPECT_EQ(iges.GetObject(3, object), ZV_FAIL);
  EXPECT_EQ(iges.GetObject(4, object), ZV_FAIL);
  EXPECT_EQ(object, &point);
  EXPECT_FALSE(iges.IsObjectPresent(3));
  EXPECT_FALSE(iges.IsObjectPresent(4));
  EXPECT_TRUE(iges.IsObjectPresent(2));
  EXPECT_EQ(iges.GetObjectMajorType(2), kZvGexaMajorCurve);
  // An entry without an object reports -1 cast to the major-type enum.
  EXPECT_EQ(iges.GetObjectMajorType(3), static_cast<ZvGexaObjectMajorType>(-1));

  // VDAFS answers the stored pointer, null included, but its typed getters refuse the null.
  ZvGexaVdafsCollection vdafs;
  ASSERT_EQ(vdafs.AddObject(Str("EMPTY"), nullptr), ZV_OK);
  ASSERT_EQ(vdafs.AddObject(Str("P"), &point), ZV_OK);
  ASSERT_EQ(vdafs.AddObject(Str("IGES"), &iges), ZV_OK);
  object = &point;
  EXPECT_EQ(vdafs.GetObject(Str("EMPTY"), object), ZV_OK);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(vdafs.GetObject(Str("NONE"), object), ZV_FAIL);
  curve = &line;
  // The null entry is found, but the typed getter refuses it and leaves curve untouched.
  EXPECT_EQ(vdafs.GetCurve(Str("EMPTY"), curve, isPoint), ZV_FAIL);
  EXPECT_EQ(curve, &line);
  EXPECT_EQ(vdafs.GetCurve(Str("P"), curve, isPoint), ZV_OK);
  EXPECT_TRUE(isPoint);
  ZvGexaVdafsCollection* nested = nullptr;
  // The IGES collection stored under IGES is not handed out as a VDAFS collection.
  EXPECT_EQ(vdafs.GetCollection(Str("IGES"), nested), ZV_FAIL);
  EXPECT_EQ(nested, nullptr);
  ZvGexaIgesCollection* igesNested = nullptr;
  ZvGexaIgesCollection outer;
  ASSERT_EQ(outer.AddObject(5, &iges), ZV_OK);
  EXPECT_EQ(outer.GetCollection(5, igesNested), ZV_OK);
  EXPECT_EQ(igesNested, &iges);
}

TEST_F(ZvGexaKeyedCollectionTest, ReplacingAnOwnedObject) {
  int deletions = 0;
  {
    ZvGexaIgesCollection iges(true);
    CountedPoint* first = new CountedPoint(1, &deletions);
    ASSERT_EQ(iges.AddObject(7, first), ZV_OK);
    // The held object stored again is kept.
    ASSERT_EQ(iges.AddObject(7, first), ZV_OK);
    EXPECT_EQ(deletions, 0);
    ZvGexaPoint* held = nullptr;
    ASSERT_EQ(iges.GetPoint(7, held), ZV_OK);
    EXPECT_EQ(held, first);
    // A different object stored under key 7 deletes the owned one it replaces. The new point goes
    // when the collection goes out of scope, which makes two deletions.
    ASSERT_EQ(iges.AddObject(7, new CountedPoint(2, &deletions)), ZV_OK);
    EXPECT_EQ(deletions, 1);
  }
  EXPECT_EQ(deletions, 2);

  deletions = 0;
  CountedPoint* replaced = new CountedPoint(1, &deletions);
  {
    ZvGexaVdafsCollection vdafs(true);
    ASSERT_EQ(vdafs.AddObject(Str("X"), replaced), ZV_OK);
    // The owning VDAFS collection does not delete the object it replaces. Only the new one is
    // deleted at scope end, so the test frees the first itself.
    ASSERT_EQ(vdafs.AddObject(Str("X"), new CountedPoint(2, &deletions)), ZV_OK);
    EXPECT_EQ(deletions, 0);
  }
  EXPECT_EQ(deletions, 1);
  delete replaced;
}

TEST_F(ZvGexaKeyedCollectionTest, EmptyCollections) {
  ZvGexaIgesCollection iges;
  // Preset values that an empty collection must clear.
  minmaxbox box = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(iges.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(ValuesOf(box), BoxValues{});
  ZvGexaStack stack;
  EXPECT_FALSE(iges.OwnsObjects());
  // Even an empty borrowing collection turns into an owning one when transformed, and its copy
  // owns as well.
  ASSERT_EQ(iges.Transform(zvgexatest::Translation(stack(), 1, 1, 1)), ZV_OK);
  EXPECT_TRUE(iges.OwnsObjects());
  ZvGexaIgesCollection* copy = nullptr;
  ASSERT_EQ(iges.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaIgesCollection> owned(copy);
  EXPECT_TRUE(copy->OwnsObjects());
  EXPECT_EQ(copy->Begin(), copy->End());
}

TEST_F(ZvGexaKeyedCollectionTest, TransformingABorrowingCollectionCopiesFirst) {
  ZvGexaPoint a(1, 0, 0), b(-2, 5, 0);
  ZvGexaVdafsCollection vdafs;
  ASSERT_EQ(vdafs.AddObject(Str("A"), &a), ZV_OK);
  ASSERT_EQ(vdafs.AddObject(Str("B"), &b), ZV_OK);
  ASSERT_EQ(vdafs.AddObject(Str("C"), nullptr), ZV_OK);
  ZvGexaStack stack;
  ASSERT_EQ(vdafs.Transform(zvgexatest::Translation(stack(), 0, 0, 10)), ZV_OK);
  EXPECT_TRUE(vdafs.OwnsObjects());
  // The entries are copies translated by 10 along z, so the points they came from do not move.
  EXPECT_TRUE(zvgexatest::Near(a.GetPoint(), P(1, 0, 0)));
  EXPECT_TRUE(zvgexatest::Near(b.GetPoint(), P(-2, 5, 0)));
  ZvGexaObject* object = nullptr;
  ASSERT_EQ(vdafs.GetObject(Str("A"), object), ZV_OK);
  EXPECT_NE(object, &a);
  EXPECT_TRUE(zvgexatest::Near(static_cast<ZvGexaPoint*>(object)->GetPoint(), P(1, 0, 10)));
  ASSERT_EQ(vdafs.GetObject(Str("C"), object), ZV_OK);
  EXPECT_EQ(object, nullptr);
  minmaxbox box;
  ASSERT_EQ(vdafs.GetMinMaxBox(box), ZV_OK);
  // The box of the copies: x from -2 to 1, y from 0 to 5, and z fixed at 10.
  EXPECT_EQ(ValuesOf(box), (BoxValues{-2, 1, 0, 5, 10, 10}));
  // The collection deletes the copies at its end (the sanitizer build sees any leak).
}

TEST_F(ZvGexaKeyedCollectionTest, CopiesOwnCopiesAndKeepEmptyEntries) {
  ZvGexaPoint a(1, 0, 0);
  ZvGexaIgesCollection iges;
  // A name attribute lets the test check that the copy carries the attribute chain.
  iges.AddAttribute(zvgexatest::Named("set"));
  ASSERT_EQ(iges.AddObject(4, &a), ZV_OK);
  ASSERT_EQ(iges.AddObject(2, nullptr), ZV_OK);
  ZvGexaObject* copy = nullptr;
  // Called through the base class, MakeCopy still returns an IGES collection.
  ASSERT_EQ(static_cast<const ZvGexaObject&>(iges).MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaObject> owned(copy);
  ASSERT_EQ(copy->GetMajorType(), kZvGexaMajorIgesCollection);
  const ZvGexaIgesCollection& c = static_cast<const ZvGexaIgesCollection&>(*copy);
  EXPECT_TRUE(c.OwnsObjects());
  EXPECT_EQ(Keys(c), (std::vector<uint32_t>{2, 4}));
  // Key 2 sorts first, and it holds the entry without an object.
  EXPECT_EQ(c.Begin()->second, nullptr);
  ZvGexaPoint* point = nullptr;
  ASSERT_EQ(c.GetPoint(4, point), ZV_OK);
  EXPECT_NE(point, &a);
  EXPECT_TRUE(zvgexatest::Near(point->GetPoint(), P(1, 0, 0)));
  EXPECT_EQ(zvgexatest::Types(c.GetFirstAttribute()), zvgexatest::Types(iges.GetFirstAttribute()));
}
