// The import's sewing sequence, as the kernel tests drive it on a B-rep of loose faces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "qk/QkBrep.h"
#include "qk/QkSew.h"

namespace kerneltest {

// Edge-length sewing at the box diagonal / 1000 (once more with word 1 when it sews nothing),
// then passes from a tenth of the tolerance, four times larger each, while below ten times the
// tolerance and while a pass sews something; re-oriented when the last pass sewed.
// `reorient` false stops at the first empty pass whatever came before, without re-orienting.
inline int32_t SewLikeTheImport(QkBrep& brep, bool reorient = true) {
  QkExtent3d box;
  EXPECT_EQ(brep.CalculateBoundingBox(box, 1), 1000);
  const double diagonal = box.GetSize().Length();
  QkSewCallBack callBack;
  QkSew first(callBack, diagonal / 1000, 0, 0);
  first.m_word3 = 1;
  uint32_t a = 0, b = 0;
  int32_t rc = first.EdgeLengthSewing(&brep, 20, a, b);
  if (rc != 1000) return rc;
  if (b == 0) {
    first.m_word1 = 1;
    if ((rc = first.EdgeLengthSewing(&brep, 20, a, b)) != 1000) return rc;
  }
  double t = brep.GetTolerance() / 10;
  uint32_t sewn = 0;
  for (int k = 1; t < 10 * brep.GetTolerance(); ++k, t *= 4) {
    QkSew pass(callBack, t, 0, 0);
    pass.m_word4 = 1;
    pass.m_word6 = k > 2 ? 1 : 0;
    double low = 0, high = 0;
    sewn = 0;
    if (pass.DoSewing(&brep, nullptr, nullptr, a, sewn, low, high) != 1000) return 1001;
    if (sewn == 0) break;
  }
  if (sewn != 0 && reorient) {
    int flipped = 0;
    return brep.OrientTrimmedSurfaces(1, flipped, 1, nullptr);
  }
  return 1000;
}

}  // namespace kerneltest
