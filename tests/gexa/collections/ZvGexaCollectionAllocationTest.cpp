// Allocation failures in collection copies, transforms and additions and in reading coloured
// collections: each failing run ends with 1002 and leaks nothing (the sanitizer build checks
// the leaks).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaColoredCollection.h"
#include "ZvGexaFixtures.h"
#include "ZvGexaIgesCollection.h"
#include "ZvGexaNurbsTestSupport.h"
#include "ZvGexaPoint.h"
#include "ZvGexaStack.h"
#include "ZvGexaStraight.h"
#include "ZvGexaVdafsCollection.h"

using namespace zvgexatest;

namespace {

class ZvGexaCollectionAllocationTest : public GexaTest {};

// Sweeps a copy of the collection, then its transform (which makes a borrowing one own copies).
template <class Collection>
void SweepCopyAndTransform(Collection& collection, const rmatrix* matrix) {
  // The copy is deleted whatever MakeCopy returned, so a failing run also frees whatever it left
  // in copy.
  Sweep(
      [&]() {
        Collection* copy = nullptr;
        ZvResultCode rc = collection.MakeCopy(copy);
        delete copy;
        return rc;
      },
      [] {});
  // The second lambda checks a run that succeeds. After any successful transform the collection
  // must own its objects.
  Sweep([&]() { return collection.Transform(matrix); },
        [&]() { EXPECT_TRUE(collection.OwnsObjects()); });
}

}  // namespace

TEST_F(ZvGexaCollectionAllocationTest, IgesAndVdafsCopiesAndTransforms) {
  ZvGexaPoint point(1, 2, 3);
  ZvGexaStraight line(P(0, 0, 0), P(1, 1, 1));
  ZvGexaStack stack;
  // A translation by 1 along z.
  rmatrix* matrix = Translation(stack(), 0, 0, 1);

  std::unique_ptr<ZvGexaIgesCollection> iges;
  Sweep(
      [&]() -> ZvResultCode {
        iges.reset(new ZvGexaIgesCollection(false));
        if (!iges) return ZV_OUT_OF_MEMORY;
        // Keys count down from 40, so each entry goes in ahead of those already there. key % 3
        // cycles through null, the point and the line, so the borrowing collection (false) mixes
        // empty entries with two shared objects.
        for (uint32_t key = 40; key > 0; --key) {
          ZvGexaObject* object = key % 3 == 0 ? nullptr
                                 : key % 3 == 1 ? static_cast<ZvGexaObject*>(&point)
                                                : &line;
          ZV_CHECK(iges->AddObject(key, object));
        }
        return ZV_OK;
      },
      [&]() { EXPECT_EQ(iges->End() - iges->Begin(), 40); });
  SweepCopyAndTransform(*iges, matrix);
  // The transform works on the collection's own copies, so the borrowed point keeps its
  // coordinates.
  EXPECT_TRUE(Near(point.GetPoint(), P(1, 2, 3)));

  std::unique_ptr<ZvGexaVdafsCollection> vdafs;
  Sweep(
      [&]() -> ZvResultCode {
        vdafs.reset(new ZvGexaVdafsCollection(false));
        if (!vdafs) return ZV_OUT_OF_MEMORY;
        // Names of different lengths, some with digits, exercise the byte-wise ordering of VDAFS
        // keys.
        const char* names[] = {"S1", "A", "LONGER_ELEMENT_NAME", "B2", "B10"};
        for (const char* name : names) {
          ZvStdString key(name);
          // The key's own allocation can fail during the sweep. IsOkay reports that failure, and
          // the run then ends with out of memory.
          if (key.IsOkay() != ZV_OK) return ZV_OUT_OF_MEMORY;
          ZV_CHECK(vdafs->AddObject(key, &line));
        }
        return ZV_OK;
      },
      [&]() { EXPECT_EQ(vdafs->End() - vdafs->Begin(), 5); });
  SweepCopyAndTransform(*vdafs, matrix);
}

TEST_F(ZvGexaCollectionAllocationTest, ColouredCollectionsReadCopiedAndTransformed) {
  const std::string fixture = ReadFixture("colored.gexa");
  ZvGexaStack stack;
  std::vector<std::unique_ptr<ZvGexaObject>> objects;
  Sweep(
      [&]() -> ZvResultCode {
        // A failing run can leave the objects it had already read, so each run starts from an
        // empty vector.
        objects.clear();
        return ReadRecords(fixture, stack(), &objects);
      },
      [&]() { EXPECT_EQ(RecordsOf(objects), fixture); });
  // The fixture's third record is the nested coloured collection, so its copy and transform reach
  // into the nested entries.
  const ZvGexaObject* nested = objects[2].get();
  Sweep(
      [&]() -> ZvResultCode {
        ZvGexaObject* copy = nullptr;
        ZvResultCode rc = nested->MakeCopy(copy);
        delete copy;
        return rc;
      },
      [] {});
  rmatrix* matrix = RotationZ(stack(), 30);
  // A rotation of 30 degrees about z.
  Sweep([&]() { return objects[2]->Transform(matrix); }, [] {});
}
