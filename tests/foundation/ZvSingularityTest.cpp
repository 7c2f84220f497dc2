// Singularity records kept by value in the translator's vectors.
#include "ZvSingularity.h"

#include <gtest/gtest.h>

#include "ZvStdVector.h"

namespace {

TEST(ZvSingularityTest, DefaultIntervalIsEmpty) {
  ZvSingularity s;
  // A default interval has its minimum above its maximum, 1e20 against -1e20, so it holds no
  // value.
  EXPECT_EQ(s.m_min, 1e20);
  EXPECT_EQ(s.m_max, -1e20);
}

TEST(ZvSingularityTest, EveryNewSlotOfAGrownVectorHasTheEmptyInterval) {
  ZvStdVector<ZvSingularity> singularities;
  ZvSingularity first;
  first.m_words[0] = 7;
  first.m_min = 0.25;
  first.m_max = 0.75;
  singularities.push_back(first);
  // Growing from 1 to 20 default-constructs slots 1 to 19 and keeps the values in slot 0.
  singularities.resize(20);
  ASSERT_EQ(singularities.IsOkay(), ZV_OK);
  EXPECT_EQ(singularities[0].m_words[0], 7u);
  EXPECT_EQ(singularities[0].m_min, 0.25);
  EXPECT_EQ(singularities[0].m_max, 0.75);
  for (uint32_t k = 1; k < 20; ++k) {
    EXPECT_EQ(singularities[k].m_min, 1e20);
    EXPECT_EQ(singularities[k].m_max, -1e20);
  }
}

}  // namespace
