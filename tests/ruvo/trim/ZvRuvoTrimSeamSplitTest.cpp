// Our own cut of faces at the seams of their closed surfaces, face by face, and the B-rep form
// through the kernel's: curved solids whose side faces wrap a closed direction come out cut,
// with UV curves, valid and of their closed-form volumes, the B-rep's switches as they were.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "QkBrepCheck.h"
#include "ZvRuvoTrimCurvedBodies.h"
#include "ZvRuvoTrimTestSupport.h"

namespace zvtrimtest {
namespace {

using Tools = ZvRuvoTrimmingTools;
using curved::Body;
using namespace zvtrimbodies;

struct SolidCase {
  const char* name;
  std::function<Body(const QkContext&)> make;
  double volume;
  uint32_t faces;  // after the seams are cut
  bool ownCut;     // our face form cuts it into a measurable solid (not a cap about a pole)
};

const SolidCase kSolids[] = {
    {"block with a round hole", BlockWithRoundHole, 1000 - 40 * M_PI, 7, true},
    {"frustum", [](const QkContext& c) { return Frustum(c, 2, 1, 3); }, 7 * M_PI, 3, true},
    {"hemispheres", [](const QkContext& c) { return Hemispheres(c, 3); }, 36 * M_PI, 2, false},
};

class TrimSeamSplitTest : public RuvoTest {
 protected:
  void ExpectSolid(QkBrep& brep, const SolidCase& k) {
    QkTA<QkFace*> faces;
    brep.GetFaces(faces);
    EXPECT_EQ(faces.GetSize(), k.faces);
    EXPECT_EQ(Tools::CreateUVTrimCurves(&brep), 1000) << DescribeTrace();
    EXPECT_EQ(brep.ValidatePointers(), 1000) << DescribeTrace();
    const qkcheck::BrepCheck check = qkcheck::CheckBrep(brep);
    EXPECT_EQ(check.nativeCode, 1000) << check.problem;
    EXPECT_NEAR(check.nativeVolume, k.volume, 1e-6 * k.volume) << check.problem;
    if (qkcheck::OcctAvailable()) {
      EXPECT_TRUE(check.valid) << check.problem;
      EXPECT_NEAR(check.occtVolume, k.volume, 1e-6 * k.volume);
    }
  }
};

// Each face cut by our face form, in the order of the B-rep's faces: bands of cylinders and
// cones are joined through a seam edge.
TEST_F(TrimSeamSplitTest, FaceFormCutsCurvedSolids) {
  for (const SolidCase& k : kSolids) {
    if (!k.ownCut) continue;
    for (uint32_t word : {0u, 3u}) {
      SCOPED_TRACE(std::string(k.name) + " word " + std::to_string(word));
      std::unique_ptr<QkBrep> brep(curved::Build(context, k.make(context)));
      ASSERT_TRUE(brep) << DescribeTrace();
      brep->SetEditingWord(word);
      QkTA<QkFace*> faces;
      brep->GetFaces(faces);
      QkTA<QkFace*> made;
      for (uint32_t i = 0; i < faces.GetSize(); ++i)
        ASSERT_EQ(Tools::SplitAtSeams(context, 1e-6, faces[i], made, 0), 1000)
            << DescribeTrace();
      EXPECT_EQ(brep->GetEditingWord(), word);
      EXPECT_EQ(faces.GetSize() + made.GetSize(), k.faces);
      ExpectSolid(*brep, k);
      qkos_ClearTrace();
    }
  }
}

// The B-rep form hands each face to the kernel's cut; a face whose surface has no owner stops
// it before anything is cut.
TEST_F(TrimSeamSplitTest, BrepFormCutsThroughTheKernel) {
  for (const SolidCase& k : kSolids) {
    SCOPED_TRACE(k.name);
    std::unique_ptr<QkBrep> brep(curved::Build(context, k.make(context)));
    ASSERT_TRUE(brep) << DescribeTrace();
    QkTA<QkFace*> made;
    ASSERT_EQ(Tools::SplitAtSeams(context, 1e-6, brep.get(), made, 0), 1000) << DescribeTrace();
    ExpectSolid(*brep, k);
  }
}

// Split at the middle as well, by the face form and by the B-rep form (through the kernel): a
// cylinder's side, a band between two circles, becomes two faces, a whole torus four, and the
// solids keep their volumes.
TEST_F(TrimSeamSplitTest, SplitAtTheMiddleHalvesTheClosedDirections) {
  const SolidCase cases[] = {
      {"cylinder", [](const QkContext& c) { return Frustum(c, 2, 2, 3); }, 12 * M_PI, 4, true},
      {"whole torus", [](const QkContext& c) { return curved::WholeTorus(c, 5, 1); },
       10 * M_PI * M_PI, 4, true},
  };
  for (const SolidCase& k : cases)
    for (bool faceForm : {true, false}) {
      SCOPED_TRACE(std::string(k.name) + (faceForm ? " face by face" : " whole B-rep"));
      std::unique_ptr<QkBrep> brep(curved::Build(context, k.make(context)));
      ASSERT_TRUE(brep) << DescribeTrace();
      QkTA<QkFace*> made;
      if (faceForm) {
        QkTA<QkFace*> faces;
        brep->GetFaces(faces);
        for (uint32_t i = 0; i < faces.GetSize(); ++i)
          ASSERT_EQ(Tools::SplitAtSeams(context, 1e-6, faces[i], made, 1), 1000)
              << DescribeTrace();
      } else {
        ASSERT_EQ(Tools::SplitAtSeams(context, 1e-6, brep.get(), made, 1), 1000)
            << DescribeTrace();
      }
      ExpectSolid(*brep, k);
      qkos_ClearTrace();
    }
}

// A face on a surface closed in no direction is left as it was, without UV curves.
TEST_F(TrimSeamSplitTest, FlatFaceIsNotCut) {
  std::unique_ptr<QkBrep> brep(BuildWithUV(context, SquareWithHole(10, 3, 7)));
  ASSERT_TRUE(brep);
  QkFace* face = FaceOf(*brep, 0);
  QkTA<QkFace*> made;
  EXPECT_EQ(Tools::SplitAtSeams(context, 1e-6, face, made, 0), 1000) << DescribeTrace();
  EXPECT_EQ(made.GetSize(), 0u);
  EXPECT_EQ(Tools::AreUVCurvesPresent(face), 0);
  EXPECT_EQ(Tools::CreateUVTrimCurves(face), 1000);
  EXPECT_EQ(Orientations(face), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace zvtrimtest
