// Coloured collections: entries, box, transform, copy, and the text record with its hostile
// forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaBoxTestSupport.h"
#include "ZvGexaColoredCollection.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaSerialize.h"
#include "ZvGexaStack.h"
#include "ZvGexaTestSupport.h"

using zvgexatest::Near;
using zvgexatest::BoxValues;
using zvgexatest::P;
using zvgexatest::ValuesOf;

namespace {

class ZvGexaColoredCollectionTest : public zvgexatest::GexaTest {};

// AddObject takes ownership out of an auto-pointer holder, so the raw pointer is wrapped first. A
// null object adds an entry without an object.
ZvResultCode Add(ZvGexaColoredCollection& collection, unsigned colour, ZvGexaObject* object) {
  ZvStdAutoPtr<ZvGexaObject> holder(object);
  return collection.AddObject(colour, holder);
}

// A plain static cast with no type check: callers must pass a point.
const point& PointOf(const ZvGexaObject* object) {
  return static_cast<const ZvGexaPoint*>(object)->GetPoint();
}

// Reads one record of the text into a coloured collection (null when the record is another).
ZvResultCode ReadOne(const std::string& text, stacks* stack,
                     std::unique_ptr<ZvGexaObject>& object) {
  // Only the first object read is kept. The code returned is that of the whole read, so a failure
  // in a later record still shows.
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ZvResultCode rc = zvgexatest::ReadRecords(text, stack, &objects);
  if (!objects.empty()) object = std::move(objects[0]);
  return rc;
}

}  // namespace

TEST_F(ZvGexaColoredCollectionTest, EntriesKeepTheirOrderAndColours) {
  ZvGexaColoredCollection collection;
  EXPECT_EQ(collection.GetMajorType(), kZvGexaMajorColoredCollection);
  ZvStdAutoPtr<ZvGexaObject> point(new ZvGexaPoint(1, 2, 3));
  ASSERT_EQ(collection.AddObject(3, point), ZV_OK);
  // AddObject empties the holder: the collection now owns the point.
  EXPECT_EQ(point.get(), nullptr);
  ASSERT_EQ(Add(collection, 1, nullptr), ZV_OK);
  ZvGexaPoint other(0, -1, 7);
  // AddCopyOfObject stores a copy, which is why no entry below compares equal to &other.
  ASSERT_EQ(collection.AddCopyOfObject(2, &other), ZV_OK);
  ASSERT_EQ(collection.GetNumberObjects(), 3u);

  const unsigned colours[] = {3, 1, 2};
  for (unsigned i = 0; i < 3; ++i) {
    // colour and object are preset so the out-of-range call further down can be shown to leave
    // both as they were.
    unsigned colour = 99;
    ZvGexaObject* object = &other;
    ASSERT_EQ(collection.GetObject(i, colour, object), ZV_OK);
    EXPECT_EQ(colour, colours[i]);
    EXPECT_EQ(object == nullptr, i == 1);
    EXPECT_NE(object, &other);
  }
  unsigned colour = 99;
  ZvGexaObject* object = &other;
  // Index 3 is one past the last entry and is refused with ZV_ASSERT_FAILURE.
  EXPECT_EQ(collection.GetObject(3, colour, object), ZV_ASSERT_FAILURE);
  EXPECT_EQ(colour, 99u);
  EXPECT_EQ(object, &other);

  // The box and the transform pass over the empty entry.
  minmaxbox box;
  ASSERT_EQ(collection.GetMinMaxBox(box), ZV_OK);
  // The box covers both points in xmin, xmax, ymin, ymax, zmin, zmax order: x from 0 to 1, y from
  // -1 to 2, z from 3 to 7.
  EXPECT_EQ(ValuesOf(box), (BoxValues{0, 1, -1, 2, 3, 7}));
  ZvGexaStack stack;
  ASSERT_EQ(collection.Transform(zvgexatest::Translation(stack(), 1, 0, 0)), ZV_OK);
  ASSERT_EQ(collection.GetObject(0, colour, object), ZV_OK);
  EXPECT_TRUE(Near(PointOf(object), P(2, 2, 3)));
  // Only the collection's copy moved; the point it was copied from did not.
  EXPECT_TRUE(Near(other.GetPoint(), P(0, -1, 7)));

  ZvGexaColoredCollection* copy = nullptr;
  // The copy gets its own copies of the objects, keeps the null entry null, and keeps each colour.
  ASSERT_EQ(collection.MakeCopy(copy), ZV_OK);
  std::unique_ptr<ZvGexaColoredCollection> owned(copy);
  ASSERT_EQ(copy->GetNumberObjects(), 3u);
  ZvGexaObject* copied = nullptr;
  ASSERT_EQ(copy->GetObject(1, colour, copied), ZV_OK);
  EXPECT_EQ(colour, 1u);
  EXPECT_EQ(copied, nullptr);
  ASSERT_EQ(copy->GetObject(2, colour, copied), ZV_OK);
  ASSERT_EQ(collection.GetObject(2, colour, object), ZV_OK);
  EXPECT_NE(copied, object);
  EXPECT_TRUE(Near(PointOf(copied), PointOf(object)));
}

TEST_F(ZvGexaColoredCollectionTest, AnEmptyCollection) {
  ZvGexaColoredCollection collection;
  // The box is preset to non-zero values. An empty collection must reset it to the empty values,
  // not leave it as it was.
  minmaxbox box = {1, 2, 3, 4, 5, 6};
  ASSERT_EQ(collection.GetMinMaxBox(box), ZV_OK);
  EXPECT_EQ(ValuesOf(box), BoxValues{});
  // An empty collection's record is its type name and a count of 0, each on its own line.
  EXPECT_EQ(zvgexatest::RecordOf(&collection), "ZvGexaColoredCollection\n0\n");
}

TEST_F(ZvGexaColoredCollectionTest, TheRecordsOfTheFixtureReadAndWriteBackExactly) {
  const std::string fixture = zvgexatest::ReadFixture("colored.gexa");
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  ASSERT_EQ(zvgexatest::ReadRecords(fixture, stack(), &objects), ZV_OK);
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(zvgexatest::RecordsOf(objects), fixture);

  EXPECT_EQ(zvgexatest::RecordOf(objects[0].get()), "ZvGexaColoredCollection\n0\n");
  const auto& pair = static_cast<const ZvGexaColoredCollection&>(*objects[1]);
  // After the type name and the count, each entry gives its colour on one line and then its
  // object's own record. The empty entry is written as ZvGexaObjectNull.
  EXPECT_EQ(zvgexatest::RecordOf(&pair),
            "ZvGexaColoredCollection\n2\n2\nZvGexaPoint\n1 2 3\n0\nZvGexaObjectNull\n");
  unsigned colour = 0;
  ZvGexaObject* object = nullptr;
  ASSERT_EQ(pair.GetObject(0, colour, object), ZV_OK);
  EXPECT_EQ(colour, 2u);
  EXPECT_TRUE(Near(PointOf(object), P(1, 2, 3)));
  ASSERT_EQ(pair.GetObject(1, colour, object), ZV_OK);
  EXPECT_EQ(colour, 0u);
  EXPECT_EQ(object, nullptr);

  // The nested record, and a colour written as -1 read back as the largest index.
  const auto& nested = static_cast<const ZvGexaColoredCollection&>(*objects[2]);
  ASSERT_EQ(nested.GetObject(0, colour, object), ZV_OK);
  ASSERT_EQ(object->GetMajorType(), kZvGexaMajorColoredCollection);
  ASSERT_EQ(nested.GetObject(1, colour, object), ZV_OK);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
}

TEST_F(ZvGexaColoredCollectionTest, CountsOfZeroOrLessReadNothing) {
  ZvGexaStack stack;
  // Zero, minus one and the smallest 32-bit value all read as an empty collection without failing.
  for (const char* count : {"0", "-1", "-2147483648"}) {
    std::unique_ptr<ZvGexaObject> object;
    ASSERT_EQ(ReadOne(std::string("ZvGexaColoredCollection\n") + count + "\n", stack(), object),
              ZV_OK)
        << count;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<ZvGexaColoredCollection&>(*object).GetNumberObjects(), 0u);
  }
  // A huge count costs only the entries that are there.
  std::unique_ptr<ZvGexaObject> object;
  // The count claims 2147483647 entries but only one follows. The read must therefore fail when
  // the text runs out.
  EXPECT_NE(ReadOne("ZvGexaColoredCollection\n2147483647\n1\nZvGexaObjectNull\n", stack(),
                    object),
            ZV_OK);
}

TEST_F(ZvGexaColoredCollectionTest, ARecordCutAtEveryTokenEndsWithACode) {
  const std::string fixture = zvgexatest::ReadFixture("colored.gexa");
  ZvGexaStack stack;
  // Every cut at a token boundary (the fixture's lines and blanks) but the record ends.
  for (size_t cut = 0; cut < fixture.size(); ++cut) {
    // Only cuts just after a newline or a space are tried, and the separator stays in the cut
    // text.
    if (fixture[cut] != '\n' && fixture[cut] != ' ') continue;
    const std::string text = fixture.substr(0, cut + 1);
    std::vector<std::unique_ptr<ZvGexaObject>> objects;
    ZvResultCode rc = zvgexatest::ReadRecords(text, stack(), &objects);
    // The text ends at a whole record in exactly three places: after the empty first record, just
    // before the nested third record's header (the end of the second record), and at the end of
    // the fixture. Every other cut lands inside a record and must fail.
    const bool atRecordEnd = text == "ZvGexaColoredCollection\n0\n" ||
                             text.size() == fixture.find("ZvGexaColoredCollection\n3") ||
                             text.size() == fixture.size();
    if (atRecordEnd)
      EXPECT_EQ(rc, ZV_OK) << text.size();
    else
      EXPECT_NE(rc, ZV_OK) << text.size();
  }
}
