/*
 * Checks that ZvScopedObjectDelete deletes the object it was given when its scope ends, accepts
 * null, and leaves the object to the caller after Release. KernelSurface counts live instances in
 * its constructor and destructor, so each test resets the count and reads it on both sides of the
 * guard's scope.
 */
#include "ZvScopedObjectDelete.h"

#include <gtest/gtest.h>

#include "qk/QkContext.h"

namespace {

struct KernelSurface : QkObject {
  static int live;
  KernelSurface() { ++live; }
  ~KernelSurface() override { --live; }
};
int KernelSurface::live = 0;

KernelSurface* MakeSurface(const QkContext& context) { return new (context) KernelSurface; }

TEST(ZvScopedObjectDeleteTest, DeletesTheObjectAtScopeEnd) {
  KernelSurface::live = 0;
  QkContext context;
  {
    ZvScopedObjectDelete guard(MakeSurface(context));
    EXPECT_EQ(KernelSurface::live, 1);
  }
  EXPECT_EQ(KernelSurface::live, 0);
}

TEST(ZvScopedObjectDeleteTest, NullDeletesNothing) {
  // The test passes only if the guard's destructor handles a null pointer without dereferencing
  // it.
  ZvScopedObjectDelete guard(nullptr);
}

TEST(ZvScopedObjectDeleteTest, ReleasedObjectOutlivesTheScope) {
  KernelSurface::live = 0;
  QkContext context;
  KernelSurface* result = MakeSurface(context);
  {
    ZvScopedObjectDelete guard(result);
    guard.Release();
  }
  EXPECT_EQ(KernelSurface::live, 1);
  delete result;
  EXPECT_EQ(KernelSurface::live, 0);
}

}  // namespace
