// The memo's format thread and the switching of its update modes.
#include "components/memo/QdFormatThread.h"

#include <atomic>

namespace {
std::atomic<int> liveThreads{0};
}  // namespace

// ---- TqdFormatThread ----------------------------------------------------------------------------

TqdFormatThread::TqdFormatThread(IqdFormatClient* memo)
    : TThread(true), memo_(memo), wake_(std::make_unique<TEvent>(false, false)) {
  ++liveThreads;
  Start();
}

TqdFormatThread::~TqdFormatThread() { --liveThreads; }

int TqdFormatThread::LiveCount() { return liveThreads.load(); }

void TqdFormatThread::Execute() {
  while (!Terminated()) {
    if (wake_->WaitFor(InfiniteTimeout) != wrSignaled || Terminated()) break;
    Synchronize(TThreadMethod(this, &TqdFormatThread::UpdateChunck));
  }
}

void TqdFormatThread::UpdateChunck() {
  inChunk_ = true;
  try {
    // Each check reads memo_ again: handling the pending messages may destroy the memo, which
    // ends this thread (PutToEnd) and clears it.
    if (memo_ && !memo_->ApplicationTerminating()) memo_->ProcessMessages();
    if (memo_ && memo_->WindowExists()) memo_->PerformFormatMessage();
  } catch (...) {
    // An exception passed on to the thread would end its loop while the memo still counts on it.
    if (memo_) memo_->HandleFormatException();
  }
  inChunk_ = false;
}

void TqdFormatThread::PutToEnd() {
  const bool terminating = memo_ && memo_->ApplicationTerminating();
  memo_ = nullptr;
  // Inside one of its own slices the thread waits for this call to return: waiting for it here
  // would never end.
  const bool waitHere = terminating && !inChunk_;
  if (!waitHere) SetFreeOnTerminate(true);
  // Set before the wake-up, so that the woken thread leaves its loop. The thread cannot free
  // itself (and its event) before this returns: it needs this thread to serve its last
  // Synchronize call first.
  Terminate();
  wake_->SetEvent();
  if (waitHere) {
    WaitFor();
    delete this;
  }
}

// ---- TqdFormatScheduler -------------------------------------------------------------------------

void TqdFormatScheduler::SetMode(TqdUpdateMode mode) {
  if (mode == memo_.UpdateMode()) return;
  EndThread();
  memo_.StoreUpdateMode(mode);
  if (memo_.Designing() || !memo_.WindowExists()) return;
  if (mode == umImmediate) memo_.FormatPendingNow();
  else if (mode == umBackground) startThread();
}

void TqdFormatScheduler::WindowCreated() {
  if (memo_.UpdateMode() == umBackground && !thread_ && !memo_.Designing() && memo_.WindowExists()) startThread();
}

void TqdFormatScheduler::EndThread() {
  if (!thread_) return;
  TqdFormatThread* thread = thread_;
  thread_ = nullptr;  // forgotten first: ending may run messages that ask for slices
  thread->PutToEnd();
}

void TqdFormatScheduler::startThread() {
  thread_ = new TqdFormatThread(&memo_);
  if (memo_.FormatPending()) thread_->Wake();
}
