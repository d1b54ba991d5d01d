// A test program that fails the way a harness must notice: its third test crashes, ends the
// process with exit code 0, or waits for ever, as KESTRUM_PROBE names ("crash", "exit", "hang");
// on Windows, with "lock", its third test waits for ever on a critical section another thread
// holds, so that Wine reports the wait; with "early" it exits with code 3 before its main begins,
// printing nothing, as a program that Wine could not start does; any other value lets every test
// pass. The harness test (run_gtest_test.sh) runs it through tools/run-gtest and expects a failure
// every time; this program itself is never a test of its own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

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

#if defined(_WIN32)
// The critical section of "lock", held for ever by a thread of its own from the first test on.
// Wine reports a thread's wait on a critical section 5 s after it began and every 65 s after; so
// that its lines come more often than the harness test's limit (5 s), as one thread's come under
// the limit of 180 s, a thread joins the wait every three seconds.
CRITICAL_SECTION lockedSection;

void holdSection() {
  InitializeCriticalSection(&lockedSection);
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread([held] {
    EnterCriticalSection(&lockedSection);
    SetEvent(held);
    Sleep(INFINITE);
  }).detach();
  WaitForSingleObject(held, INFINITE);
  CloseHandle(held);
  std::thread([] {
    for (;;) {
      std::thread([] { EnterCriticalSection(&lockedSection); }).detach();
      Sleep(3000);
    }
  }).detach();
}
#endif

TEST(FailingProbe, First) {
#if defined(_WIN32)
  if (probeMode() == "lock") holdSection();
#endif
  EXPECT_EQ(1 + 1, 2);
}

TEST(FailingProbe, Second) {
#if defined(_WIN32)
  // Wine's first lines then come before the limit has passed since the third test began.
  if (probeMode() == "lock") Sleep(2000);
#endif
  EXPECT_EQ(2 * 2, 4);
}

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
#if defined(_WIN32)
  } else if (mode == "lock") {
    EnterCriticalSection(&lockedSection);
#endif
  }
  SUCCEED();
}

TEST(FailingProbe, Fourth) { EXPECT_TRUE(true); }

}  // namespace
