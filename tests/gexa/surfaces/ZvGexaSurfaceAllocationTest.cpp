// Allocation failures in the surfaces: reading, copying, converting, boxing and evaluating the
// fixture surfaces with the n-th allocation of each kind failing ends with 1002 and neither
// crashes nor leaks (the sanitizer build checks the leaks).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZvGexaAllocationSweep.h"
#include "ZvGexaSurfaceFixtures.h"

namespace {

using zvgexatest::GexaTest;
using zvgexatest::ReadFixture;
using zvgexatest::RecordOf;
using zvgexatest::Sweep;

// Owns the objects that are read back, so each run frees them.
typedef std::vector<std::unique_ptr<ZvGexaObject>> Objects;

class ZvGexaSurfaceAllocationTest : public GexaTest {};

TEST_F(ZvGexaSurfaceAllocationTest, ReadingTheSurfaces) {
  const std::string golden = ReadFixture("surfaces.gexa");
  ZvGexaStack stack;
  Objects objects;
  Sweep(
      [&] {
        // Clearing first makes each run start empty, so objects left by a failed run never reach
        // the comparison.
        objects.clear();
        return zvgexatest::ReadRecords(golden, stack(), &objects);
      },
      [&] { EXPECT_EQ(zvgexatest::RecordsOf(objects), golden); });
}

TEST_F(ZvGexaSurfaceAllocationTest, CopyingConvertingAndBoxingEverySurface) {
  ZvGexaStack stack;
  Objects objects = zvgexatest::SurfaceFixtureObjects(stack());
  for (const auto& object : objects) {
    const auto& s = static_cast<const ZvGexaSurface&>(*object);
    // An attribute is attached so that the copies must carry it as well.
    object->AddAttribute(zvgexatest::Named("surface"));
    std::unique_ptr<ZvGexaSurface> copy;
    Sweep(
        [&] {
          ZvGexaSurface* made = nullptr;
          ZvResultCode rc = s.MakeCopy(made);
          // reset takes whatever was made even when rc reports a failure, so a partial copy is
          // still freed.
          copy.reset(made);
          return rc;
        },
        [&] { EXPECT_EQ(RecordOf(copy.get()), RecordOf(&s)); });
    surface* record = nullptr;
    // A stack of its own for this surface's conversion records.
    ZvGexaStack conversions;
    Sweep([&] { return s.MakeNurbs(conversions(), 0.001, record); },
          [&] { EXPECT_GT(record->n, 0); });
    minmaxbox box;
    Sweep([&] { return s.GetMinMaxBox(box); }, [&] { EXPECT_LT(box.xmin, box.xmax); });
  }
}

TEST_F(ZvGexaSurfaceAllocationTest, EvaluatingTheNurbsSurface) {
  ZvGexaStack stack;
  // A NURBS surface object over the rational record from the fixtures, built on the same stack.
  ZvGexaSURFACE s(zvgexatest::RationalRecord(stack()), stack());
  point su, sv, suv;
  // The checks are empty: only the return codes under failing allocations matter here.
  Sweep([&] { return s.EvaluateDeriv(0.3, 0.4, su, sv, suv); }, [] {});
  point p;
  Sweep([&] { return s.ExtendedEvaluate(1.5, -0.5, p); }, [] {});
  Sweep([&] { return s.ExtendedEvaluateDeriv(1.5, -0.5, su, sv, suv); }, [] {});
}

}  // namespace
