// Threads: TThread with Synchronize onto the main (user-interface) thread, TEvent and
// TCriticalSection.
//
// The main thread is the one that loaded the class library. Synchronize queues a call for it and
// waits until it has run there; the main thread runs the queued calls in CheckSynchronize, which
// the visual class library's message loop calls when the wake hook has told it that a call is
// waiting. TThread::WaitFor called on the main thread keeps running the queued calls, so a thread
// that synchronises while it is being stopped cannot deadlock.
#pragma once

#include "classlib/core/Classes.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// Runs every queued Synchronize call; when none is queued, waits up to timeoutMs for one first.
// Returns whether it ran any. Only the main thread may call it (EThread otherwise).
bool CheckSynchronize(int timeoutMs = 0);
// The hook a worker calls after queueing a call, so that the main thread's message loop wakes
// and calls CheckSynchronize. Without one, queued calls wait for CheckSynchronize or WaitFor.
void SetWakeMainThreadHook(void (*hook)());
bool IsMainThread();
// Makes the calling thread the main thread (tests).
void SetMainThread();

class TThread : public TObject {
public:
  // C++ builds a derived class after its bases, so no thread runs inside the constructors:
  // Execute would see a half-built object. The thread runs once Start (or Resume) is called; a
  // derived class whose constructor takes CreateSuspended ends that constructor with
  //   if (!CreateSuspended) Start();
  explicit TThread(bool CreateSuspended);
  // A thread still running is terminated and waited for. Its derived parts are gone by then, so
  // the owner stops a running thread (Terminate, WaitFor) before deleting it.
  ~TThread() override;

  // Starts the thread; a thread starts once (EThread otherwise; also when the system cannot
  // create one).
  void Start();
  // Starts a thread that has not started; nothing for one that has.
  void Resume();
  // Asks Execute to end: it sets Terminated, which Execute polls.
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // Waits until the thread has ended (OnTerminate included) and returns its ReturnValue. On the
  // main thread the wait keeps running queued Synchronize calls. Raises EThread for a thread
  // that frees itself, that has not started, or when called by the thread itself.
  int WaitFor();
  // Execute has returned and OnTerminate has run.
  bool Finished() const;

  // The thread deletes itself once it has ended. Set it before the thread ends.
  bool FreeOnTerminate() const { return freeOnTerminate_.load(std::memory_order_acquire); }
  void SetFreeOnTerminate(bool value) { freeOnTerminate_.store(value, std::memory_order_release); }
  // Called with the thread as Sender on the main thread after Execute has returned.
  TNotifyEvent OnTerminate;

  int ReturnValue() const { return returnValue_; }
  // The exception that escaped Execute, kept instead of ending the process; null when none did.
  // An exception of another kind than Exception is kept as an Exception with its text. Read it
  // once the thread has ended.
  Exception* FatalException() const { return fatalObject_; }

  // Runs method on the main thread and waits until it has run there (at once when called on the
  // main thread). An exception raised by method is raised again in the calling thread.
  static void Synchronize(TThread* thread, TThreadMethod method);

protected:
  // The thread's work; it returns when Terminated is set (or its work is done).
  virtual void Execute() = 0;
  // Runs OnTerminate on the main thread.
  virtual void DoTerminate();
  void Synchronize(TThreadMethod method) { Synchronize(this, method); }
  void SetReturnValue(int value) { returnValue_ = value; }
  // The flag that Terminate sets, for work of Execute that polls a flag of its own type (a
  // transform that a stop request cancels).
  const std::atomic<bool>& TerminatedFlag() const { return terminated_; }

private:
  void run();
  void waitEnded();
  void callOnTerminate();
  void keepFatal();  // inside a handler: keeps the exception being handled, unless one is kept

  std::thread thread_;
  std::atomic<bool> started_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> freeOnTerminate_{false};
  bool finished_ = false;  // guarded by the synchronisation queue's lock
  int returnValue_ = 0;
  std::exception_ptr fatal_;
  std::unique_ptr<Exception> ownFatal_;
  Exception* fatalObject_ = nullptr;
};

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// A time-out that never ends (the value of Windows' INFINITE).
inline constexpr unsigned InfiniteTimeout = 0xFFFFFFFFu;

// An event that threads wait for. A manual-reset event stays signalled until ResetEvent; an
// automatic-reset one lets one waiter through and resets itself.
class TEvent : public TObject {
public:
  explicit TEvent(bool ManualReset = true, bool InitialState = false)
      : manualReset_(ManualReset), signaled_(InitialState) {}

  void SetEvent();
  void ResetEvent();
  // Waits up to Timeout milliseconds (0: only looks): wrSignaled or wrTimeout.
  TWaitResult WaitFor(unsigned Timeout = InfiniteTimeout);

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool signaled_;
};

// A lock that the thread holding it may take again (each Enter needs its Leave).
class TCriticalSection : public TObject {
public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }
  void Acquire() { Enter(); }
  void Release() { Leave(); }

private:
  std::recursive_mutex mutex_;
};
