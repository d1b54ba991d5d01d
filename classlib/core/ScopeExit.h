// TScopeExit: runs an action when the scope that holds it ends, by return or by exception. It is
// the way to restore state set for the duration of a call, in place of catch-and-rethrow:
//   updating_ = true;
//   const TScopeExit done([&] { updating_ = false; });
// The action must not throw.
#pragma once

#include <utility>

template <typename Action>
class TScopeExit {
public:
  explicit TScopeExit(Action action) : action_(std::move(action)) {}
  ~TScopeExit() { action_(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

private:
  Action action_;
};
