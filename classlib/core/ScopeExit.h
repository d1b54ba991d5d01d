// TScopeExit: runs an action when the scope that holds it ends, by return or by exception. It is
// the way to restore state set for the duration of a call, in place of catch-and-rethrow:
//   updating_ = true;
//   const TScopeExit done([&] { updating_ = false; });
//   BeginUpdate();
//   const TScopeExit endUpdate([&] { EndUpdate(); });  // EndUpdate's OnChange may raise
// An action may raise (a change event it fires, say): on a normal end of the scope its exception
// goes on to the caller, as it would from a statement at the end of the scope. While the scope is
// left by an exception, an exception of the action is dropped and the first one goes on (two at
// once would end the program).
#pragma once

#include <exception>
#include <utility>

template <typename Action>
class TScopeExit {
public:
  explicit TScopeExit(Action action) : action_(std::move(action)), exceptions_(std::uncaught_exceptions()) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == exceptions_) {
      action_();
      return;
    }
    try {
      action_();
    } catch (...) {
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  Action action_;
  int exceptions_;  // the exceptions in flight when the scope began
};
