// The format thread and the update modes over a recording memo: this thread plays the
// user-interface thread and serves the Synchronize queue as its message loop would.
#include "components/memo/QdFormatThread.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// Serves the Synchronize queue until done() holds; false when it does not within about ten
// seconds (a hang, not a speed limit).
bool ServeUntil(const std::function<bool()>& done) {
  for (int waits = 0; waits < 2000; ++waits) {
    if (done()) return true;
    CheckSynchronize(5);
  }
  return done();
}

bool AllThreadsGone() {
  return ServeUntil([] { return TqdFormatThread::LiveCount() == 0; });
}

// A memo whose work is a number of slices: each format message does one and asks for the next
// while some remain, as the memo's handler does.
class TRecordingMemo : public IqdFormatClient {
public:
  TRecordingMemo() : scheduler(std::make_unique<TqdFormatScheduler>(*this)) {}

  bool ApplicationTerminating() const override { return terminating; }
  void ProcessMessages() override {
    ++processed;
    if (onProcessMessages) onProcessMessages();
  }
  bool WindowExists() const override { return window; }
  void PerformFormatMessage() override {
    ++performed;
    if (onPerform) onPerform();
    if (slicesLeft > 0 && --slicesLeft > 0 && scheduler) scheduler->Wake();
  }
  void HandleFormatException() override { ++exceptions; }
  TqdUpdateMode UpdateMode() const override { return mode; }
  void StoreUpdateMode(TqdUpdateMode value) override { mode = value; }
  bool Designing() const override { return designing; }
  bool FormatPending() const override { return slicesLeft > 0; }
  void FormatPendingNow() override {
    ++formattedNow;
    slicesLeft = 0;
  }

  // The memo is destroyed: its scheduler ends the thread.
  void Destroy() { scheduler.reset(); }

  std::unique_ptr<TqdFormatScheduler> scheduler;
  TqdUpdateMode mode = umBackground;
  bool terminating = false;
  bool window = true;
  bool designing = false;
  int slicesLeft = 0;
  int processed = 0;
  int performed = 0;
  int exceptions = 0;
  int formattedNow = 0;
  std::function<void()> onProcessMessages;
  std::function<void()> onPerform;
};

class FormatThreadTest : public testing::Test {
protected:
  void SetUp() override { SetMainThread(); }
  void TearDown() override { EXPECT_TRUE(AllThreadsGone()); }
};

TEST_F(FormatThreadTest, ModeSwitches) {
  struct Case {
    const char* name;
    TqdUpdateMode from, to;
    bool window, designing;
    // expected after the switch
    bool thread;
    int formattedNow;
  } cases[] = {
      {"background to immediate formats the rest at once", umBackground, umImmediate, true, false, false, 1},
      {"immediate to background starts the thread", umImmediate, umBackground, true, false, true, 0},
      {"background to on-need ends the thread", umBackground, umOnNeed, true, false, false, 0},
      {"on-need to immediate formats at once", umOnNeed, umImmediate, true, false, false, 1},
      {"no window: the mode is only stored", umImmediate, umBackground, false, false, false, 0},
      {"no window: no formatting either", umBackground, umImmediate, false, false, false, 0},
      {"designing: no thread", umImmediate, umBackground, true, true, false, 0},
      {"designing: no formatting", umBackground, umImmediate, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingMemo memo;
    memo.window = c.window;
    memo.designing = c.designing;
    memo.scheduler->SetMode(c.from);
    memo.scheduler->WindowCreated();
    EXPECT_EQ(memo.scheduler->Thread() != nullptr, c.from == umBackground && c.window && !c.designing);
    memo.formattedNow = 0;
    memo.slicesLeft = 3;  // edits left paragraphs to format
    memo.scheduler->SetMode(c.to);
    EXPECT_EQ(memo.mode, c.to);
    EXPECT_EQ(memo.scheduler->Thread() != nullptr, c.thread);
    EXPECT_EQ(memo.formattedNow, c.formattedNow);
    if (c.thread) {
      EXPECT_EQ(TqdFormatThread::LiveCount(), 1);
      // Woken because paragraphs were pending: slice after slice until none is left, each after
      // the pending messages.
      EXPECT_TRUE(ServeUntil([&] { return memo.slicesLeft == 0; }));
      EXPECT_EQ(memo.performed, 3);
      EXPECT_EQ(memo.processed, 3);
    }
    TqdFormatThread* before = memo.scheduler->Thread();
    memo.scheduler->SetMode(c.to);  // the same mode again changes nothing
    EXPECT_EQ(memo.scheduler->Thread(), before);
    memo.Destroy();
    EXPECT_TRUE(AllThreadsGone());
  }
}

TEST_F(FormatThreadTest, TheProgramsMemoNeverStartsAThread) {
  // The form sets umImmediate before the window exists.
  TRecordingMemo memo;
  memo.window = false;
  memo.scheduler->SetMode(umImmediate);
  memo.window = true;
  memo.scheduler->WindowCreated();
  EXPECT_EQ(memo.scheduler->Thread(), nullptr);
  EXPECT_EQ(TqdFormatThread::LiveCount(), 0);
}

TEST_F(FormatThreadTest, TheThreadStartsWithTheWindowAndEndsWithIt) {
  TRecordingMemo memo;
  memo.window = false;
  memo.slicesLeft = 2;  // loaded before the window was made
  memo.scheduler->WindowCreated();
  EXPECT_EQ(memo.scheduler->Thread(), nullptr);
  memo.window = true;
  memo.scheduler->WindowCreated();
  ASSERT_NE(memo.scheduler->Thread(), nullptr);
  memo.scheduler->WindowCreated();  // one thread per memo
  EXPECT_EQ(TqdFormatThread::LiveCount(), 1);
  EXPECT_TRUE(ServeUntil([&] { return memo.slicesLeft == 0; }));
  EXPECT_EQ(memo.performed, 2);
  memo.scheduler->EndThread();  // the window goes
  EXPECT_EQ(memo.scheduler->Thread(), nullptr);
  memo.scheduler->Wake();  // nothing to wake
  EXPECT_TRUE(AllThreadsGone());
  EXPECT_EQ(memo.performed, 2);
}

TEST_F(FormatThreadTest, DestroyingTheMemoWhileItsThreadWaitsLeavesNoThread) {
  TRecordingMemo memo;
  memo.scheduler->WindowCreated();
  ASSERT_EQ(TqdFormatThread::LiveCount(), 1);
  memo.Destroy();
  EXPECT_TRUE(AllThreadsGone());  // woken, it saw that it was terminated and freed itself
  EXPECT_EQ(memo.performed, 0);
}

TEST_F(FormatThreadTest, ASliceAskedForBeforeTheMemoWentSendsNothing) {
  // Woken, then destroyed before the user-interface thread served the slice; and destroyed while
  // the slice let the pending messages run.
  for (bool insideTheSlice : {false, true}) {
    SCOPED_TRACE(insideTheSlice);
    TRecordingMemo memo;
    memo.scheduler->WindowCreated();
    memo.slicesLeft = 5;
    if (insideTheSlice) memo.onProcessMessages = [&] { memo.Destroy(); };
    memo.scheduler->Wake();
    if (insideTheSlice) EXPECT_TRUE(ServeUntil([&] { return memo.processed == 1; }));
    else memo.Destroy();
    EXPECT_TRUE(AllThreadsGone());
    EXPECT_EQ(memo.performed, 0);
  }
}

TEST_F(FormatThreadTest, DuringShutdownEndingWaitsForTheThreadAndFreesItAtOnce) {
  TRecordingMemo memo;
  memo.scheduler->WindowCreated();
  memo.slicesLeft = 1;
  memo.scheduler->Wake();
  EXPECT_TRUE(ServeUntil([&] { return memo.slicesLeft == 0; }));
  memo.terminating = true;
  memo.Destroy();
  EXPECT_EQ(TqdFormatThread::LiveCount(), 0);  // no serving needed: gone when Destroy returns
  EXPECT_EQ(memo.processed, 1);
}

TEST_F(FormatThreadTest, ShutdownReachedInsideASliceDoesNotWaitForItself) {
  // The slice's handler ends the application and destroys the memo: waiting there for the thread,
  // which waits for the slice, would never end.
  TRecordingMemo memo;
  memo.scheduler->WindowCreated();
  memo.slicesLeft = 3;
  memo.onPerform = [&] {
    memo.terminating = true;
    memo.Destroy();
  };
  memo.scheduler->Wake();
  EXPECT_TRUE(ServeUntil([&] { return memo.performed == 1; }));
  EXPECT_TRUE(AllThreadsGone());
  EXPECT_EQ(memo.performed, 1);
}

TEST_F(FormatThreadTest, AnExceptionOfASliceIsReportedAndTheThreadGoesOn) {
  TRecordingMemo memo;
  memo.scheduler->WindowCreated();
  memo.onPerform = [&] {
    if (memo.performed == 1) throw std::runtime_error("slice failed");
  };
  memo.slicesLeft = 1;
  memo.scheduler->Wake();
  EXPECT_TRUE(ServeUntil([&] { return memo.exceptions == 1; }));
  memo.slicesLeft = 1;
  memo.scheduler->Wake();
  EXPECT_TRUE(ServeUntil([&] { return memo.performed == 2; }));
  EXPECT_EQ(memo.exceptions, 1);
}

}  // namespace
