// Threads, the queue of Synchronize calls, events and critical sections.
#include "classlib/core/Threads.h"

#include <chrono>
#include <deque>
#include <system_error>

namespace {

struct SyncCall {
  TThreadMethod method;
  bool done = false;
  std::exception_ptr error;
};

// Calls queued for the main thread. Its lock also guards the threads' finished flags, so that the
// main thread waits for "a call was queued or a thread ended" on one condition.
struct SyncQueue {
  std::mutex mutex;
  std::condition_variable mainWake;  // a call was queued, or a thread ended
  std::condition_variable callDone;  // a queued call has run, or a thread ended
  std::deque<SyncCall*> calls;
  // The thread that builds the queue: the main one, while the class library loads (below).
  std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
  std::atomic<void (*)()> wakeHook{nullptr};
};

// Never destroyed: threads still running when the program ends may be waiting on it.
SyncQueue& syncQueue() {
  static SyncQueue* const queue = new SyncQueue;
  return *queue;
}

// Builds the queue while the class library loads, on the main thread.
[[maybe_unused]] const SyncQueue& loadedQueue = syncQueue();

// Runs the queued calls in order; lock is held on entry and on return.
bool runQueued(std::unique_lock<std::mutex>& lock) {
  SyncQueue& q = syncQueue();
  bool ran = false;
  while (!q.calls.empty()) {
    SyncCall* call = q.calls.front();
    q.calls.pop_front();
    lock.unlock();
    try {
      call->method();
    } catch (...) {
      call->error = std::current_exception();
    }
    lock.lock();
    call->done = true;  // the caller may go on (and its call record go) once the lock is free
    ran = true;
    q.callDone.notify_all();
  }
  return ran;
}

}  // namespace

void SetMainThread() { syncQueue().mainThread.store(std::this_thread::get_id()); }
bool IsMainThread() { return syncQueue().mainThread.load() == std::this_thread::get_id(); }
void SetWakeMainThreadHook(void (*hook)()) { syncQueue().wakeHook.store(hook); }

bool CheckSynchronize(int timeoutMs) {
  if (!IsMainThread()) throw EThread("CheckSynchronize called from a thread that is not the main thread");
  SyncQueue& q = syncQueue();
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.calls.empty() && timeoutMs > 0)
    q.mainWake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !q.calls.empty(); });
  return runQueued(lock);
}

// ---- TThread -----------------------------------------------------------------------------------

TThread::TThread(bool) {}

TThread::~TThread() {
  if (!thread_.joinable()) return;
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();  // a thread that frees itself, at its very end
    return;
  }
  Terminate();
  waitEnded();
  thread_.join();
}

void TThread::Start() {
  if (started_.exchange(true)) throw EThread("Cannot start a thread that has already started");
  // The new thread waits for this lock before it runs, so that thread_ is in place when it ends.
  std::lock_guard<std::mutex> lock(syncQueue().mutex);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error& e) {
    started_ = false;
    throw EThread("Cannot create a thread. " + AnsiString::FromUtf8(e.what()));
  }
}

void TThread::Resume() {
  if (!started_) Start();
}

void TThread::Terminate() { terminated_.store(true, std::memory_order_release); }

bool TThread::Finished() const {
  std::lock_guard<std::mutex> lock(syncQueue().mutex);
  return finished_;
}

int TThread::WaitFor() {
  if (FreeOnTerminate()) throw EThread("Cannot wait for a thread that frees itself");
  if (!started_) throw EThread("Cannot wait for a thread that has not started");
  if (thread_.get_id() == std::this_thread::get_id()) throw EThread("A thread cannot wait for itself");
  waitEnded();
  return returnValue_;
}

void TThread::waitEnded() {
  SyncQueue& q = syncQueue();
  std::unique_lock<std::mutex> lock(q.mutex);
  if (IsMainThread()) {
    // Keep running the queued calls: the thread may be waiting in Synchronize.
    while (!finished_)
      if (!runQueued(lock)) q.mainWake.wait(lock, [&] { return finished_ || !q.calls.empty(); });
  } else {
    q.callDone.wait(lock, [&] { return finished_; });
  }
}

void TThread::Synchronize(TThread*, TThreadMethod method) {
  if (IsMainThread()) {
    method();
    return;
  }
  SyncQueue& q = syncQueue();
  SyncCall call;
  call.method = method;
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.calls.push_back(&call);
  }
  q.mainWake.notify_all();
  if (void (*hook)() = q.wakeHook.load()) hook();
  {
    std::unique_lock<std::mutex> lock(q.mutex);
    q.callDone.wait(lock, [&] { return call.done; });
  }
  if (call.error) std::rethrow_exception(call.error);
}

void TThread::DoTerminate() { Synchronize(TThreadMethod(this, &TThread::callOnTerminate)); }

// On the main thread, which is also where OnTerminate is set: no race with its assignment.
void TThread::callOnTerminate() {
  if (OnTerminate) OnTerminate(this);
}

void TThread::keepFatal() {
  if (fatalObject_) return;
  try {
    throw;
  } catch (Exception& e) {
    fatal_ = std::current_exception();  // holds the object e refers to
    fatalObject_ = &e;
  } catch (const std::exception& e) {
    ownFatal_ = std::make_unique<Exception>(AnsiString::FromUtf8(e.what()));
    fatalObject_ = ownFatal_.get();
  } catch (...) {
    ownFatal_ = std::make_unique<Exception>("Unknown exception");
    fatalObject_ = ownFatal_.get();
  }
}

void TThread::run() {
  SyncQueue& q = syncQueue();
  { std::lock_guard<std::mutex> lock(q.mutex); }  // Start has stored thread_
  try {
    if (!Terminated()) Execute();
  } catch (...) {
    keepFatal();
  }
  try {
    DoTerminate();
  } catch (...) {
    keepFatal();
  }
  // Read before finishing: once finished_ is set, the owner may delete this object.
  const bool freeItself = FreeOnTerminate();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    finished_ = true;
  }
  q.mainWake.notify_all();
  q.callDone.notify_all();
  if (freeItself) delete this;
}

// ---- TEvent ------------------------------------------------------------------------------------

void TEvent::SetEvent() {
  // Notified under the lock: a waiter may delete the event as soon as its wait returns.
  std::lock_guard<std::mutex> lock(mutex_);
  signaled_ = true;
  if (manualReset_) changed_.notify_all();
  else changed_.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(mutex_);
  signaled_ = false;
}

TWaitResult TEvent::WaitFor(unsigned Timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto signaled = [&] { return signaled_; };
  if (Timeout == InfiniteTimeout) changed_.wait(lock, signaled);
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(Timeout), signaled)) return wrTimeout;
  if (!manualReset_) signaled_ = false;
  return wrSignaled;
}
