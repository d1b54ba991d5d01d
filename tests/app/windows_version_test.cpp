// The version class of the running system: Wine's default prefix reports Windows 7 SP1 (6.1),
// class 9, which switches the captions' tracing off.
#include <gtest/gtest.h>

#include "app/WindowsVersion.h"

namespace {

TEST(WindowsVersionTest, TheRunningSystemIsClassified) {
  const int versionClass = WindowsVersionClass();
  EXPECT_EQ(versionClass, 9);
  EXPECT_GT(versionClass, TracingOffAboveClass);
}

}  // namespace
