// Skinning, corner filling and the fillet solver built without OCCT: each answers 1001 "not
// available in this build" and leaves its outputs as they were.
#include <gtest/gtest.h>

#include <string>

#include "qk/QkAxis2Placement.h"
#include "qk/QkContext.h"
#include "qk/QkCurve.h"
#include "qk/QkSurface.h"
#include "qk/qkos.h"

namespace {

void ExpectNotAvailable(const char* what) {
  const std::vector<QkosTraceEntry>& trace = qkos_GetTrace();
  ASSERT_EQ(trace.size(), 1u) << what;
  EXPECT_EQ(trace[0].code, 1001) << what;
  EXPECT_EQ(trace[0].text, std::string("not available in this build")) << what;
  qkos_ClearTrace();
}

TEST(KernelSkinFilletWithoutOcct, SkinningIsNotAvailable) {
  QkContext context;
  QkTA<QkBSplineCurve*> sections;
  QkTA<double> params;
  for (int i = 0; i < 3; ++i) {
    QkBSplineCurve* line = nullptr;
    ASSERT_EQ(QkBSplineCurve::CreateLineSegment(context, 3, QkVector3d(0, 0, i), QkVector3d(1, 0, i),
                                                line, 0),
              1000);
    sections.Add(line);
    params.Add(i);
  }
  qkos_ClearTrace();
  QkSurface* slots[2] = {nullptr, nullptr};
  QkBSplineSurface* made = nullptr;
  EXPECT_EQ(QkBSplineSurface::CreateSkinnedSurface(context, sections, 1, QK_V_PARAM, 0.0, nullptr,
                                                   nullptr, 0, params, slots, made, 3),
            1001);
  EXPECT_EQ(made, nullptr);
  ExpectNotAvailable("CreateSkinnedSurface");
  for (uint32_t i = 0; i < sections.GetSize(); ++i) delete sections[i];
}

}  // namespace
