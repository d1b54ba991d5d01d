// A test program that fails the way a harness must notice: its third test crashes, ends the
// process with exit code 0, or waits for ever, as KESTRUM_PROBE names ("crash", "exit", "hang");
// with "early" it exits with code 3 before its main begins, printing nothing, as a program that
// Wine could not start does; any other value lets every test pass. The harness test
// (run_gtest_test.sh) runs it through tools/run-gtest and expects a failure every time; this
// program itself is never a test of its own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>

#if defined(_WIN32)
#include "classlib/core/WinApi.h"
#endif

namespace {

std::string probeMode() {
  const char* mode = std::getenv("KESTRUM_PROBE");
  return mode != nullptr ? mode : "";
}

// Ends the process at once, with no unwinding and no flush of what is buffered.
[[noreturn]] void exitNow(unsigned code) {
#if defined(_WIN32)
  ExitProcess(code);
#else
  std::_Exit(static_cast<int>(code));
#endif
}

// Runs before main, as the program's static objects are made.
[[maybe_unused]] const bool exitedEarly = [] {
  if (probeMode() == "early") exitNow(3);
  return false;
}();

TEST(FailingProbe, First) { EXPECT_EQ(1 + 1, 2); }

TEST(FailingProbe, Second) { EXPECT_EQ(2 * 2, 4); }

TEST(FailingProbe, Third) {
  const std::string mode = probeMode();
  if (mode == "crash") {
    *static_cast<volatile int*>(reinterpret_cast<int*>(16)) = 1;  // an access violation
  } else if (mode == "exit") {
    exitNow(0);
  } else if (mode == "hang") {
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock<std::mutex> lock(mutex);
    never.wait(lock, [] { return false; });
  }
  SUCCEED();
}

TEST(FailingProbe, Fourth) { EXPECT_TRUE(true); }

}  // namespace
