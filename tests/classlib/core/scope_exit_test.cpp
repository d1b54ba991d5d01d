// TScopeExit: the action runs however the scope ends, and an action that raises (a change event
// fired by EndUpdate) reaches the caller without ending the program.
#include "classlib/core/Classes.h"
#include "classlib/core/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(ScopeExit, RunsTheActionOnReturnAndOnException) {
  int runs = 0;
  auto scope = [&](bool raise) {
    const TScopeExit done([&] { ++runs; });
    if (raise) throw std::runtime_error("body");
  };
  scope(false);
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(scope(true), std::runtime_error);
  EXPECT_EQ(runs, 2);
}

TEST(ScopeExit, AnExceptionOfTheActionOnANormalEndReachesTheCaller) {
  // TStrings::AddStrings ends its update with a guard; the list's OnChange raises there.
  TStringList source;
  source.Add("a");
  TStringList list;
  int changes = 0;
  list.OnChange = TNotifyEvent::FromFunction([&](TObject*) {
    ++changes;
    throw EStringListError("handler");
  });
  EXPECT_THROW(list.AddStrings(&source), EStringListError);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(list.UpdateCount(), 0);
  EXPECT_EQ(list.Count(), 1);
}

TEST(ScopeExit, WhileAnExceptionLeavesTheScopeTheFirstOneGoesOn) {
  auto scope = [] {
    const TScopeExit done([] { throw std::logic_error("action"); });
    throw std::runtime_error("body");
  };
  EXPECT_THROW(scope(), std::runtime_error);
}

}  // namespace
