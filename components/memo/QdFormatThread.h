// The memo's update modes and its format thread: TqdFormatThread wakes the user-interface thread to
// format the next slice of the text, and TqdFormatScheduler keeps the one thread a memo has in
// umBackground (the mode switch, the window's life, the memo's destruction).
//
// The thread never touches the text. Woken through its event, it has the user-interface thread
// (through Synchronize) first handle every pending message, so that typing and painting go first,
// then send the memo its format message, whose handler formats one slice and, while work remains,
// wakes the thread again. Everything but the wait runs on the user-interface thread; the event is
// the only object the two threads share.
#pragma once

#include "classlib/core/Threads.h"
#include "components/memo/QuendaTypes.h"

#include <memory>

// What the format thread and the mode switch need of their memo. Called on the user-interface
// thread only.
class IqdFormatClient {
public:
  // The application is ending: a slice leaves pending messages alone, and ending the thread waits
  // for it instead of leaving it to free itself.
  virtual bool ApplicationTerminating() const = 0;
  // Lets the application handle every pending message.
  virtual void ProcessMessages() = 0;
  // The memo's window exists.
  virtual bool WindowExists() const = 0;
  // Sends the memo its format message (WM_USER+1, both parameters 0): its handler formats one slice
  // and wakes the thread again (TqdFormatScheduler::Wake) while work remains.
  virtual void PerformFormatMessage() = 0;
  // Called inside the handler of an exception that a slice raised (the application reports it);
  // must not raise. The thread goes on waiting.
  virtual void HandleFormatException() = 0;
  // The memo's update mode, as the memo stores it.
  virtual TqdUpdateMode UpdateMode() const = 0;
  virtual void StoreUpdateMode(TqdUpdateMode mode) = 0;
  // The memo is being designed (no thread then, and no formatting on a mode switch).
  virtual bool Designing() const = 0;
  // Paragraphs remain to be formatted (the pending format range is not empty).
  virtual bool FormatPending() const = 0;
  // Formats the pending range at once.
  virtual void FormatPendingNow() = 0;

protected:
  ~IqdFormatClient() = default;
};

class TqdFormatThread : public TThread {
public:
  // Made suspended, with its wake-up event (automatic reset, not signalled) and its memo, then
  // started. Only PutToEnd ends it.
  explicit TqdFormatThread(IqdFormatClient* memo);
  ~TqdFormatThread() override;

  // Asks for one slice.
  void Wake() { wake_->SetEvent(); }
  // Ends the thread, on the user-interface thread; the caller forgets the pointer. The memo is
  // forgotten at once (a slice already asked for sends no message). Normally the thread frees
  // itself once it has left its loop, which needs the user-interface thread to serve one more
  // Synchronize call; while the application ends, PutToEnd waits for it and frees it at once,
  // unless it is called from inside one of this thread's own slices (which the thread waits on):
  // then the thread frees itself as usual.
  void PutToEnd();

  // Format threads in the process: one per memo in umBackground whose window exists, plus those
  // still ending.
  static int LiveCount();

protected:
  void Execute() override;

private:
  // One slice, on the user-interface thread.
  void UpdateChunck();

  IqdFormatClient* memo_;  // user-interface thread only; cleared by PutToEnd
  std::unique_ptr<TEvent> wake_;
  bool inChunk_ = false;  // user-interface thread only: UpdateChunck is running
};

// A memo's format thread: at most one, only in umBackground, only while the window exists and the
// memo is not being designed.
class TqdFormatScheduler {
public:
  explicit TqdFormatScheduler(IqdFormatClient& memo) : memo_(memo) {}
  // Ends the thread first.
  ~TqdFormatScheduler() { EndThread(); }
  TqdFormatScheduler(const TqdFormatScheduler&) = delete;
  TqdFormatScheduler& operator=(const TqdFormatScheduler&) = delete;

  // The UpdateMode setter. When the mode changes: a running thread is ended, the mode stored and,
  // when not designing and the window exists, umImmediate formats the pending range at once and
  // umBackground starts a thread, woken when paragraphs are pending; umOnNeed starts nothing.
  void SetMode(TqdUpdateMode mode);
  // The window has been made: in umBackground (not designing) the thread starts, woken when
  // paragraphs are pending; nothing while there is no window or already a thread.
  void WindowCreated();
  // Ends the thread and forgets it (the window goes, the memo is destroyed); nothing without one.
  void EndThread();
  // Asks the thread for a slice; nothing without one.
  void Wake() {
    if (thread_) thread_->Wake();
  }
  TqdFormatThread* Thread() const { return thread_; }

private:
  void startThread();

  IqdFormatClient& memo_;
  TqdFormatThread* thread_ = nullptr;  // frees itself once ended
};
