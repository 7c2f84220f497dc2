// Every kernel-pool and library allocation of the face repairs failed in turn: each run ends
// with a code, leaks nothing and leaves the B-rep sound with its switches as they were.
#include <memory>

#include "ZvRuvoMathTestSupport.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;

class TrimAllocationTest : public RuvoTest {};

// Runs `step` on fresh B-reps with the k-th kernel-pool allocation failing, k = 1, 2, ...,
// until the failure is no longer reached.
template <class Make, class Step>
void Sweep(const char* name, Make make, Step step) {
  for (uint32_t k = 1;; ++k) {
    std::unique_ptr<QkBrep> brep(make());
    ASSERT_TRUE(brep) << name;
    qkos_ClearTrace();
    brep->SetEditingWord(2);
    QkFace* face = FaceOf(*brep, 0);
    qkos_FailAllocationAfter(k);
    const int32_t rc = step(brep.get(), face);
    const bool reached = qkos_AllocationFailurePending() == 0;
    qkos_FailAllocationAfter(0);
    EXPECT_TRUE(rc == 1000 || rc == 1002 || rc == 1001) << name << " " << k << ": " << rc
                                                        << DescribeTrace();
    EXPECT_EQ(brep->GetEditingWord(), 2u) << name << " " << k;
    EXPECT_EQ(brep->ValidatePointers(), 1000) << name << " " << k << DescribeTrace();
    qkos_ClearTrace();
    if (!reached) {
      EXPECT_EQ(rc, 1000) << name;
      EXPECT_GT(k, 1u) << name << ": no allocation met a failure";
      break;
    }
    ASSERT_LT(k, 2000u) << name;
  }
}

TEST_F(TrimAllocationTest, LoopOrderAndPoleSplits) {
  {
    Sweep(
        "extra outer loop",
        [&] {
          solid::BodySpec body = SquareWithHole(10, 3, 7);
          body.faces[0].loops[1] = {{4, 1}, {5, 1}, {6, 1}, {7, 1}};
          return BuildWithUV(context, body);
        },
        [&](QkBrep*, QkFace* face) {
          int changed = 0;
          return Tools::FixTrimLoopOrder(face, changed);
        });
    Sweep(
        "hole first", [&] { return BuildWithUV(context, SquareWithHole(10, 3, 7, true)); },
        [&](QkBrep*, QkFace* face) {
          int changed = 0;
          return Tools::FixTrimLoopOrder(face, changed);
        });
    Sweep(
        "poles", [&] { return HalfSpheres(context, 3.0).release(); },
        [&](QkBrep* brep, QkFace*) { return Tools::SplitAtPoles(context, 1e-7, brep); });
  }
}

}  // namespace
}  // namespace zvtrimtest
