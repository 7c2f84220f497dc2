// Attributes: element views and identities, attaching, sharing and detaching, the behaviours
// on copies, splits and merges, CopyAttributesTo, and the guard that deletes what an array
// points to.
#include <vector>

#include "KernelTestSupport.h"
#include "QkBrepTestSupport.h"
#include "qk/QkAObject.h"
#include "qk/QkAttribute.h"
#include "qk/QkBrep.h"
#include "qk/QkContext.h"
#include "qk/QkLine.h"
#include "qk/QkMemPool.h"
#include "qk/QkPlane.h"
#include "qk/ZvArrayElementsDeleter.h"

namespace {

// Keeps one context per test and records its pool level at start. There is no teardown check: each
// test compares InUse with startInUse itself, after freeing what it made.
class QkAttributeTest : public KernelTest {
 protected:
  QkContext context;
  uint32_t startInUse = 0;
  void SetUp() override {
    KernelTest::SetUp();
    startInUse = context.GetMemPool()->GetMemoryInUse();
  }
  uint32_t InUse() const { return context.GetMemPool()->GetMemoryInUse(); }

  // Makes a colour attribute in the fixture's context with QK_ATTRIBUTE_COPY_AND_SPLIT. An
  // attribute added to an object is freed with its last user, and the tests rely on this.
  QkVector3dAttribute* Colour(double r, double g, double b) {
    return new (context) QkVector3dAttribute(QK_COLOR_ATTRIBUTE_ID, QkVector3d(r, g, b),
                                             QK_ATTRIBUTE_COPY_AND_SPLIT);
  }
};

// Expects status 1000, the success code in these tests, and returns the attributes in the object's
// order.
std::vector<QkAttribute*> AttributesOf(const QkAObject& object) {
  QkTA<QkAttribute*> list;
  EXPECT_EQ(object.GetAttributes(list), 1000);
  return Elements(list);
}

// Lists the objects carrying the attribute, in the order they added it.
std::vector<QkAObject*> UsersOf(const QkAttribute& attribute) {
  QkTA<QkAObject*> users;
  EXPECT_EQ(attribute.GetUsers(users), 1000);
  return Elements(users);
}

// Runs each attribute class through one table of expectations. The table covers its type, the
// common kinds, and its element counts and addresses. The base class, the pointer attribute and
// the empty cases must give null addresses.
TEST_F(QkAttributeTest, ElementViewsAndIdentities) {
  const int32_t tags[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  QkLongAttribute longA(9509, -4, QK_ATTRIBUTE_COPY_ONLY);
  QkPointerAttribute pointerA(7, &longA, QK_ATTRIBUTE_NO_COPY);
  QkVector3dAttribute vectorA(QK_COLOR_ATTRIBUTE_ID, QkVector3d(0.1, 0.2, 0.3),
                              QK_ATTRIBUTE_COPY_AND_SPLIT);
  QkDrawingAttribute drawing(8, QkVector3d(0.25, 0.5, 0.75), QK_ATTRIBUTE_COPY_AND_SPLIT);
  QkTagAttribute tag(5, tags, QK_ATTRIBUTE_NO_COPY);
  QkTagAttribute defaultTag;
  QkAttribute base;
  struct Case {
    const QkAttribute* a;
    int32_t type;
    uint32_t longs, doubles, characters;
    const void* longAddress;
    const void* doubleAddress;
  };
  // Element counts per class: the long attribute has one long, the vector three doubles, the
  // drawing attribute fourteen doubles, and the tag eight longs. The pointer attribute exposes no
  // elements.
  const Case cases[] = {
      {&base, 12070, 0, 0, 0, nullptr, nullptr},
      {&longA, 12071, 1, 0, 0, longA.GetLongElementsAddress(), nullptr},
      {&pointerA, 12074, 0, 0, 0, nullptr, nullptr},
      {&vectorA, 12072, 0, 3, 0, nullptr, vectorA.GetDoubleElementsAddress()},
      {&drawing, 12077, 0, 14, 0, nullptr, drawing.GetDoubleElementsAddress()},
      {&tag, 12076, 8, 0, 0, tag.GetLongElementsAddress(), nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a->GetType(), c.type);
    EXPECT_TRUE(c.a->IsKindOf(c.type));
    EXPECT_TRUE(c.a->IsKindOf(12070));
    EXPECT_TRUE(c.a->IsKindOf(11001));
    EXPECT_FALSE(c.a->IsKindOf(12060));  // attributes are not attributed objects
    EXPECT_EQ(c.a->GetNumLongElements(), c.longs);
    EXPECT_EQ(c.a->GetNumDoubleElements(), c.doubles);
    EXPECT_EQ(c.a->GetNumCharacterElements(), c.characters);
    EXPECT_EQ(static_cast<const void*>(c.a->GetLongElementsAddress()), c.longAddress);
    EXPECT_EQ(static_cast<const void*>(c.a->GetDoubleElementsAddress()), c.doubleAddress);
    EXPECT_EQ(c.a->GetCharacterElementsAddress(), nullptr);
  }
  EXPECT_EQ(*longA.GetLongElementsAddress(), -4);
  EXPECT_EQ(longA.GetBehavior(), QK_ATTRIBUTE_COPY_ONLY);
  EXPECT_EQ(pointerA.GetValue(), &longA);
  // All fourteen doubles come from the single colour argument: the triple appears at indices 0, 6
  // and 9, mixed with ones and a final zero.
  const double expected[14] = {0.25, 0.5, 0.75, 1, 1, 1, 0.25, 0.5, 0.75, 0.25, 0.5, 0.75, 1, 0};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(drawing.GetDoubleElementsAddress()[i], expected[i]);
  EXPECT_EQ(tag.GetLongElementsAddress()[7], 8);
  // A default tag attribute has id 106, behaviour 0 and eight zero longs.
  EXPECT_EQ(defaultTag.GetAttributeID(), 106u);
  EXPECT_EQ(defaultTag.GetBehavior(), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(defaultTag.GetLongElementsAddress()[i], 0);
  EXPECT_EQ(base.GetAttributeID(), 0u);
  EXPECT_EQ(base.GetBehavior(), 0);

  // A generic attribute shows its arrays; emptied ones keep their storage.
  QkTA<int32_t> longs;
  longs.Add(3);
  QkTA<double> doubles;
  doubles.Add(1.5);
  doubles.Add(2.5);
  QkTA<char> characters;
  for (char ch : {'a', 'b', 'c'}) characters.Add(ch);
  QkGenericAttribute generic(12, QK_ATTRIBUTE_COPY_ONLY, longs, doubles, characters);
  EXPECT_EQ(generic.GetType(), 12073);
  EXPECT_EQ(generic.GetNumLongElements(), 1u);
  EXPECT_EQ(generic.GetNumDoubleElements(), 2u);
  EXPECT_EQ(generic.GetNumCharacterElements(), 3u);
  EXPECT_EQ(generic.GetDoubleElementsAddress()[1], 2.5);
  EXPECT_EQ(generic.GetCharacterElementsAddress()[2], 'c');
  // A generic attribute that was never filled gives a null double address. After ReSet, generic
  // keeps its storage, so its count drops to 0 while the address stays non-null.
  QkGenericAttribute emptyGeneric;
  EXPECT_EQ(emptyGeneric.GetNumDoubleElements(), 0u);
  EXPECT_EQ(emptyGeneric.GetDoubleElementsAddress(), nullptr);
  generic.GetDoubles().ReSet();
  EXPECT_EQ(generic.GetNumDoubleElements(), 0u);
  EXPECT_NE(generic.GetDoubleElementsAddress(), nullptr);
  ExpectNoTrace();
}

// The cube's first face carries the red colour (1,0,0), and that face is its only user. Deleting
// the B-rep therefore frees the colour as well, which the pool check confirms.
TEST_F(QkAttributeTest, CubeColourReadsBack) {
  QkBrepData* data = nullptr;
  QkBrep* brep = cube::BuildCube(context, data);
  ASSERT_NE(brep, nullptr);
  QkTA<QkFace*> faces;
  brep->GetFaces(faces);
  QkAttribute* found = faces[0]->FindAttribute(QK_COLOR_ATTRIBUTE_ID);
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->GetType(), 12072);
  ExpectVec(static_cast<QkVector3dAttribute*>(found)->GetValue(), 1, 0, 0);
  ASSERT_EQ(found->GetNumDoubleElements(), 3u);
  EXPECT_EQ(found->GetDoubleElementsAddress()[0], 1.0);
  EXPECT_EQ(found->GetDoubleElementsAddress()[2], 0.0);
  EXPECT_EQ(UsersOf(*found), (std::vector<QkAObject*>{faces[0]}));
  delete brep;  // the colours go with their only users
  delete data;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

// QK_ATTRIBUTE_COPY_AND_SPLIT and QK_ATTRIBUTE_COPY_ONLY are copied, and QK_ATTRIBUTE_NO_COPY is
// not. A copied attribute replaces the target's attribute of the same id.
TEST_F(QkAttributeTest, CopyAttributesToReplacesSameIdentifiersFollowingBehaviours) {
  QkLine* source = new (context) QkLine(QkVector3d(0, 0, 0), QkVector3d(1, 0, 0));
  QkVector3dAttribute* red = Colour(1, 0, 0);
  QkLongAttribute* number = new (context) QkLongAttribute(9515, 4, QK_ATTRIBUTE_COPY_ONLY);
  const int32_t tags[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  QkTagAttribute* tag = new (context) QkTagAttribute(106, tags, QK_ATTRIBUTE_NO_COPY);
  for (QkAttribute* a : {static_cast<QkAttribute*>(red), static_cast<QkAttribute*>(number),
                         static_cast<QkAttribute*>(tag)})
    ASSERT_EQ(source->AddAttribute(a), 1000);
  QkPlane* target = new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkVector3dAttribute* blue = Colour(0, 0, 1);
  target->AddAttribute(blue);

  // The source carries three attributes and the target one, so the target ends with two. The red
  // copy takes the blue one's place first, and the long copy follows. The source keeps its own
  // three.
  source->CopyAttributesTo(target);
  std::vector<QkAttribute*> onTarget = AttributesOf(*target);
  ASSERT_EQ(onTarget.size(), 2u);
  EXPECT_EQ(onTarget[0]->GetType(), 12072);
  EXPECT_NE(onTarget[0], red);  // a copy
  ExpectVec(static_cast<QkVector3dAttribute*>(onTarget[0])->GetValue(), 1, 0, 0);
  EXPECT_EQ(onTarget[1]->GetType(), 12071);
  EXPECT_NE(onTarget[1], number);
  EXPECT_EQ(static_cast<QkLongAttribute*>(onTarget[1])->GetValue(), 4);
  EXPECT_EQ(target->FindAttribute(106), nullptr);  // behaviour 1 is never copied
  EXPECT_EQ(AttributesOf(*source).size(), 3u);

  // A copy of the curve carries behaviours 0 and 2.
  QkLine* copy = new (context) QkLine(*source);
  std::vector<QkAttribute*> onCopy = AttributesOf(*copy);
  ASSERT_EQ(onCopy.size(), 2u);
  EXPECT_EQ(onCopy[0]->GetAttributeID(), QK_COLOR_ATTRIBUTE_ID);
  EXPECT_EQ(onCopy[1]->GetAttributeID(), 9515u);
  EXPECT_EQ(copy->GetContext(), &context);

  // An object without attributes changes nothing.
  QkLine bare(QkVector3d(0, 0, 0), QkVector3d(0, 1, 0));
  bare.CopyAttributesTo(target);
  EXPECT_EQ(AttributesOf(*target).size(), 2u);

  delete copy;
  delete target;
  delete source;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

// One colour is shared by a plane and a B-rep. It survives the B-rep's deletion and stays on the
// plane.
TEST_F(QkAttributeTest, SharedAttributeOutlivesOneUserAndDiesWithTheLast) {
  QkPlane* surface = new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkBrep* brep = new (context) QkBrep();
  QkVector3dAttribute* colour = Colour(0, 1, 0);
  ASSERT_EQ(surface->AddAttribute(colour), 1000);
  ASSERT_EQ(brep->AddAttribute(colour), 1000);
  // Adding an attribute an object already carries still returns 1000 but adds no second entry.
  EXPECT_EQ(brep->AddAttribute(colour), 1000);  // once only
  EXPECT_EQ(UsersOf(*colour), (std::vector<QkAObject*>{surface, brep}));
  delete brep;
  EXPECT_EQ(surface->FindAttribute(QK_COLOR_ATTRIBUTE_ID), colour);
  EXPECT_EQ(UsersOf(*colour), (std::vector<QkAObject*>{surface}));
  const uint32_t beforeRemove = InUse();
  // With 0 as the second argument, removing the last user frees the attribute, so the pool
  // shrinks. With 1, the attribute is kept alive with no users, and the test later deletes it
  // itself.
  EXPECT_EQ(surface->RemoveAttribute(colour, 0), 1000);
  EXPECT_LT(InUse(), beforeRemove);
  EXPECT_EQ(surface->GetNumberAttributes(), 0u);

  // Kept with 1; removing what an object does not carry is reported.
  QkVector3dAttribute* kept = Colour(1, 1, 1);
  surface->AddAttribute(kept);
  EXPECT_EQ(surface->RemoveAttribute(kept, 1), 1000);
  EXPECT_EQ(UsersOf(*kept).size(), 0u);
  // The attribute was already removed, so a second removal fails with 1001 and a trace from
  // QkAttribute.cpp.
  EXPECT_EQ(surface->RemoveAttribute(kept, 0), 1001);
  ExpectTrace({{1001, "QkAttribute.cpp", "the object does not carry the attribute"}});
  EXPECT_EQ(surface->AddAttribute(nullptr), 1001);
  ExpectTrace({{1001, "QkAttribute.cpp", "null attribute"}});

  // Deleting the attribute takes it off its users.
  surface->AddAttribute(kept);
  // Deleting an attribute directly takes it off its users first, leaving the plane with none.
  delete kept;
  EXPECT_EQ(surface->GetNumberAttributes(), 0u);
  delete surface;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

TEST_F(QkAttributeTest, CopiesAssignmentsSplitsAndMerges) {
  QkVector3dAttribute* colour = Colour(0.5, 0.5, 0.5);
  QkPlane* a = new (context) QkPlane(QkVector3d(0, 0, 0), QkVector3d(0, 0, 1));
  QkPlane* b = new (context) QkPlane(QkVector3d(0, 0, 1), QkVector3d(0, 0, 1));
  a->AddAttribute(colour);

  QkVector3dAttribute copied(*colour);
  EXPECT_EQ(copied.GetAttributeID(), QK_COLOR_ATTRIBUTE_ID);
  EXPECT_EQ(copied.GetBehavior(), QK_ATTRIBUTE_COPY_AND_SPLIT);
  EXPECT_EQ(UsersOf(copied).size(), 0u);
  // Assignment takes the value, not the users.
  QkVector3dAttribute assigned(5, QkVector3d(0, 0, 0), QK_ATTRIBUTE_NO_COPY);
  // Assignment takes the id, value and behaviour, but not the users. The source stays on a, and
  // the assigned copy has none.
  assigned = *colour;
  EXPECT_EQ(assigned.GetAttributeID(), QK_COLOR_ATTRIBUTE_ID);
  ExpectVec(assigned.GetValue(), 0.5, 0.5, 0.5);
  EXPECT_EQ(UsersOf(assigned).size(), 0u);
  EXPECT_EQ(UsersOf(*colour), (std::vector<QkAObject*>{a}));

  // The same for the offset-map attribute.
  QkOffsetMapAttribute map(7, -1, 2, 3, 4, 5);
  a->AddAttribute(&map);
  QkOffsetMapAttribute mapCopy(map);
  EXPECT_EQ(UsersOf(mapCopy).size(), 0u);
  EXPECT_EQ(mapCopy.GetOtherCurve(), 5u);
  QkOffsetMapAttribute mapAssigned(1, 0, 0, 0, 0, 0);
  mapAssigned = map;
  EXPECT_EQ(mapAssigned.GetCornerOffset(), -1);
  EXPECT_EQ(UsersOf(mapAssigned).size(), 0u);
  EXPECT_EQ(map.GetType(), 14200);
  EXPECT_TRUE(map.IsKindOf(12070));
  // Detaching with 1 keeps the stack-allocated map alive, so it is destroyed normally at scope
  // end.
  a->RemoveAttribute(&map, 1);

  // Split copies behaviour 0 to the pieces; merge keeps the survivor's.
  QkLongAttribute* onlyCopy = new (context) QkLongAttribute(1, 1, QK_ATTRIBUTE_COPY_ONLY);
  a->AddAttribute(onlyCopy);
  // A split copies only the colour, with QK_ATTRIBUTE_COPY_AND_SPLIT, onto the new piece b. The
  // QK_ATTRIBUTE_COPY_ONLY long stays on a alone.
  EXPECT_EQ(colour->Split(a, a, b), 1000);
  EXPECT_EQ(onlyCopy->Split(a, a, b), 1000);
  std::vector<QkAttribute*> onB = AttributesOf(*b);
  ASSERT_EQ(onB.size(), 1u);
  EXPECT_EQ(onB[0]->GetAttributeID(), QK_COLOR_ATTRIBUTE_ID);
  // Merging into a keeps a's two attributes: the colour and the long.
  EXPECT_EQ(colour->Merge(a, b, a), 1000);
  EXPECT_EQ(AttributesOf(*a).size(), 2u);
  EXPECT_EQ(colour->Edit(a), 1000);

  // MakeCopy allocates in the context it is given and returns an attribute the caller must delete.
  QkAttribute* made = colour->MakeCopy(context);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), 12072);
  EXPECT_EQ(made->GetContext(), &context);
  delete made;
  delete a;
  delete b;
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

// A guard built from a null array pointer does nothing. A guard over a real array deletes each
// non-null element, skips the null one, and empties the array.
TEST_F(QkAttributeTest, ElementsDeleterDeletesWhatTheArrayPointsTo) {
  { ZvArrayElementsDeleter<QkAttribute> nothing(static_cast<QkTA<QkAttribute*>*>(nullptr)); }
  QkTA<QkAttribute*> list(context);
  list.Add(Colour(1, 0, 0));
  list.Add(nullptr);
  list.Add(new (context) QkLongAttribute(3, 3, QK_ATTRIBUTE_COPY_AND_SPLIT));
  {
    ZvArrayElementsDeleter<QkAttribute> guard(list);
  }
  EXPECT_EQ(list.GetSize(), 0u);
  // The guard leaves the array's storage in place. RemoveAll frees it, and only then is the pool
  // back at its start.
  EXPECT_GT(list.GetDataSize(), 0u);  // the storage stays
  list.RemoveAll();
  EXPECT_EQ(InUse(), startInUse);
  ExpectNoTrace();
}

}  // namespace
