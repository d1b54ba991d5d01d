#include "classlib/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

// A thread whose Execute is given by the test.
class TTestThread : public TThread {
public:
  explicit TTestThread(std::function<void(TTestThread&)> body, bool createSuspended = false)
      : TThread(createSuspended), body_(std::move(body)) {
    if (!createSuspended) Start();
  }
  ~TTestThread() override {
    if (destroyed) destroyed->SetEvent();
  }
  using TThread::SetReturnValue;
  using TThread::Synchronize;
  TEvent* destroyed = nullptr;

protected:
  void Execute() override { body_(*this); }

private:
  std::function<void(TTestThread&)> body_;
};

TEST(ThreadTest, SynchronizeWhileTheMainThreadIsInWaitForFinishes) {
  // The measurement thread's pattern: it shows results through Synchronize until it is told to
  // stop, then restores the window through Synchronize once more, while the window waits for it.
  int shown = 0;  // touched on the main thread only
  bool restored = false;
  TTestThread thread([&](TTestThread& self) {
    while (!self.Terminated()) self.Synchronize(TThreadMethod::FromFunction([&] { ++shown; }));
    self.Synchronize(TThreadMethod::FromFunction([&] {
      EXPECT_TRUE(IsMainThread());
      restored = true;
    }));
    self.SetReturnValue(42);
  });
  std::string terminatedOn;
  thread.OnTerminate = TNotifyEvent::FromFunction([&](TObject* sender) {
    EXPECT_EQ(sender, &thread);
    terminatedOn = IsMainThread() ? "main" : "worker";
  });
  while (shown < 3) CheckSynchronize(1000);
  thread.Terminate();
  EXPECT_EQ(thread.WaitFor(), 42);
  EXPECT_TRUE(restored);
  EXPECT_EQ(terminatedOn, "main");
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(ThreadTest, DeletingARunningThreadStopsItWhileItSynchronizes) {
  std::atomic<bool> running{false};
  auto* thread = new TTestThread([&](TTestThread& self) {
    running = true;
    while (!self.Terminated()) self.Synchronize(TThreadMethod::FromFunction([] {}));
    self.Synchronize(TThreadMethod::FromFunction([] {}));
  });
  while (!running) CheckSynchronize(10);
  delete thread;  // terminates, serves the queue while it waits, joins
}

TEST(ThreadTest, ThreadThatFreesItselfReportsThroughTheMessageLoop) {
  // The start-up thread's pattern: created running, FreeOnTerminate, its OnTerminate clears the
  // window's running flag; the window passes over its message queue until then.
  static TEvent wake(false, false);
  SetWakeMainThreadHook([] { wake.SetEvent(); });
  TEvent destroyed;
  std::atomic<bool> started{false};
  bool running = true;
  auto* thread = new TTestThread(
      [&](TTestThread& self) {
        started = true;
        self.Synchronize(TThreadMethod::FromFunction([] {}));
      },
      true);
  thread->SetFreeOnTerminate(true);
  thread->destroyed = &destroyed;
  thread->OnTerminate = TNotifyEvent::FromFunction([&](TObject*) { running = false; });
  EXPECT_THROW(thread->WaitFor(), EThread);  // it may be gone at any time
  thread->Start();
  int passes = 0;
  while (running) {  // the message loop: woken by the hook, it serves the queue
    wake.WaitFor(50);
    if (CheckSynchronize()) ++passes;
  }
  SetWakeMainThreadHook(nullptr);
  EXPECT_TRUE(started);
  EXPECT_GE(passes, 1);
  EXPECT_EQ(destroyed.WaitFor(), wrSignaled);
}

TEST(ThreadTest, ExceptionsThatEscapeExecuteAreKept) {
  struct Case {
    std::function<void()> raise;
    const char* message;
    bool convertError;
  } cases[] = {
      {[] { StrToInt("12a"); }, "12a", true},
      {[] { throw std::runtime_error("disk on fire"); }, "disk on fire", false},
      {[] { throw 7; }, "Unknown exception", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TTestThread thread([&](TTestThread&) { c.raise(); });
    thread.WaitFor();
    ASSERT_NE(thread.FatalException(), nullptr);
    EXPECT_GT(thread.FatalException()->Message().Pos(c.message), 0);
    EXPECT_EQ(dynamic_cast<EConvertError*>(thread.FatalException()) != nullptr, c.convertError);
  }
}

TEST(ThreadTest, ExceptionOfASynchronizedCallIsRaisedInTheThread) {
  AnsiString caught;
  TTestThread thread([&](TTestThread& self) {
    try {
      self.Synchronize(TThreadMethod::FromFunction([] { throw EInvalidOperation("on the main thread"); }));
    } catch (const EInvalidOperation& e) {
      caught = e.Message();
    }
  });
  thread.WaitFor();
  EXPECT_EQ(caught, "on the main thread");
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(ThreadTest, MisuseRaises) {
  bool ran = false;
  TTestThread thread([&](TTestThread&) { ran = true; }, true);
  EXPECT_THROW(thread.WaitFor(), EThread);  // not started: it would never end
  thread.Terminate();
  thread.Resume();
  EXPECT_THROW(thread.Start(), EThread);
  thread.WaitFor();
  EXPECT_FALSE(ran);  // terminated before it started: Execute is skipped

  bool onMain = false;
  TThread::Synchronize(nullptr, TThreadMethod::FromFunction([&] { onMain = IsMainThread(); }));
  EXPECT_TRUE(onMain);  // on the main thread the call runs at once
  TTestThread worker([](TTestThread& self) {
    EXPECT_FALSE(IsMainThread());
    EXPECT_THROW(CheckSynchronize(), EThread);
    EXPECT_THROW(self.WaitFor(), EThread);
  });
  worker.WaitFor();
  EXPECT_EQ(worker.FatalException(), nullptr);
}

TEST(EventTest, ManualAndAutomaticReset) {
  TEvent manual(true, true);
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);
  EXPECT_EQ(manual.WaitFor(0), wrSignaled);  // stays signalled
  manual.ResetEvent();
  EXPECT_EQ(manual.WaitFor(10), wrTimeout);

  TEvent automatic(false, false);
  EXPECT_EQ(automatic.WaitFor(0), wrTimeout);
  automatic.SetEvent();
  EXPECT_EQ(automatic.WaitFor(0), wrSignaled);
  EXPECT_EQ(automatic.WaitFor(0), wrTimeout);  // one waiter took it

  // Hand-over between threads: each side waits without a time limit.
  TEvent ping(false, false), pong(false, false);
  TTestThread echo([&](TTestThread&) {
    for (int i = 0; i < 100; ++i) {
      ping.WaitFor();
      pong.SetEvent();
    }
  });
  for (int i = 0; i < 100; ++i) {
    ping.SetEvent();
    ASSERT_EQ(pong.WaitFor(), wrSignaled);
  }
  echo.WaitFor();
}

TEST(CriticalSectionTest, GuardsAndMayBeEnteredAgain) {
  TCriticalSection lock;
  long counter = 0;  // guarded by lock
  auto add = [&](TTestThread&) {
    for (int i = 0; i < 10000; ++i) {
      lock.Enter();
      lock.Acquire();  // the holder may enter again
      ++counter;
      lock.Release();
      lock.Leave();
    }
  };
  TTestThread first(add), second(add);
  first.WaitFor();
  second.WaitFor();
  EXPECT_EQ(counter, 20000);
  ASSERT_TRUE(lock.TryEnter());
  lock.Leave();
}

}  // namespace
