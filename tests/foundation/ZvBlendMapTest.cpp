#include "ZvBlendMap.h"

#include <gtest/gtest.h>

#include "ZvDeathRegex.h"

#include <cstdio>
#include <cstdlib>

#include "qk/QkMapPtrToPtr.h"

namespace {

TEST(ZvBlendMapTest, BuiltAtLoadWithHundredBucketsAndNoContext) {
  QkMapPtrToPtr& map = ZvGetBlendMap();
  EXPECT_EQ(&map, &ZvGetBlendMap());
  EXPECT_EQ(map.GetHashTableSize(), 100u);
  EXPECT_EQ(map.GetContext(), nullptr);
}

TEST(ZvBlendMapTest, StoresAndFindsByKey) {
  QkMapPtrToPtr& map = ZvGetBlendMap();
  int sourceSurface = 0;
  int kernelSurface = 0;
  EXPECT_EQ(map.GetValueAt(&sourceSurface), nullptr);
  map[&sourceSurface] = &kernelSurface;
  EXPECT_EQ(map.GetValueAt(&sourceSurface), &kernelSurface);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0u);
}

// ---- Unload order ----------------------------------------------------------------------------
// Run in a child process that ends through exit(), which unloads as the library's unload does.

struct StoredSurface {
  ~StoredSurface() { std::fputs("stored surface deleted\n", stderr); }
};
// A plain pointer keeps the stored object reachable for the leak checker: the map must not
// delete it, and nobody else does.
StoredSurface* g_stored = nullptr;
int g_key = 0;

struct LocalStatic {
  const char* name;
  explicit LocalStatic(const char* n) : name(n) {}
  ~LocalStatic() {
    // The blend map is still there while the statics made after it go.
    void* value = ZvGetBlendMap().GetValueAt(&g_key);
    std::fprintf(stderr, "%s destroyed, map %s\n", name, value == g_stored ? "intact" : "gone");
  }
};

LocalStatic& FirstToken() {
  static LocalStatic token("integer token");
  return token;
}
LocalStatic& SecondToken() {
  static LocalStatic token("real token");
  return token;
}
LocalStatic& NeverUsed() {
  static LocalStatic token("never used");
  return token;
}

TEST(ZvBlendMapTest, StaticsGoInReverseOrderOfFirstUseBeforeTheMap) {
  EXPECT_EXIT(
      {
        g_stored = new StoredSurface;
        ZvGetBlendMap()[&g_key] = g_stored;
        FirstToken();
        SecondToken();
        FirstToken();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      ZV_DEATH_RE("^real token destroyed, map intact\ninteger token destroyed, map intact\n$"));
  (void)&NeverUsed;
}

}  // namespace
