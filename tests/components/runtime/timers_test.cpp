/*
 * Runs timer pools without a clock: a global factory hands every pool in the fixtures a fake base
 * timer, and the tests call TimerMessage themselves, one call per tick. The pool tests check which
 * items fire and in what order, and what happens when a handler removes items, frees the pool or
 * re-enters it. The application tests add a global KWOApplication, whose own pool serves the
 * TKWOTimer objects. The last tests need no fake timer and cover the stopwatch, the text form of a
 * pool and small helpers.
 */
#include "components/runtime/KWOApplication.h"

#include "classlib/core/Streaming.h"
#include "components/runtime/KWOIniCtrl.h"
#include "components/runtime/KWOTimerPool.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

namespace {

// A base timer that only records what the pool asked of it.
struct FakeBase : IKWOBaseTimer {
  // Static because the pool gets its base timer from the factory, so a test never holds the
  // instance and sets refuse on the class instead.
  static inline int starts = 0;
  static inline bool refuse = false;
  bool Start(unsigned) override {
    ++starts;
    return !refuse;
  }
  void Stop() override {}
};

// The factory is global state: it is installed before each test and reset with nullptr afterwards,
// and the fake's statics go back to the same start values whichever test ran before.
class PoolFixture : public ::testing::Test {
protected:
  void SetUp() override {
    FakeBase::starts = 0;
    FakeBase::refuse = false;
    KWOSetBaseTimerFactory([](TKWOTimerPool*) -> std::unique_ptr<IKWOBaseTimer> { return std::make_unique<FakeBase>(); });
  }
  void TearDown() override { KWOSetBaseTimerFactory(nullptr); }

  // Which ids fired on each of n base ticks.
  static std::vector<std::vector<int>> run(TKWOTimerPool& pool, int ticks, std::vector<int>& fired) {
    std::vector<std::vector<int>> perTick;
    for (int t = 0; t < ticks; ++t) {
      fired.clear();
      pool.TimerMessage();
      perTick.push_back(fired);
    }
    return perTick;
  }
};

TEST_F(PoolFixture, ItemsFireOnTheTicksTheirIntervalDivides) {
  TKWOTimerPool pool(nullptr, 50);
  std::vector<int> fired;
  pool.OnTimer = TKWOTimerPoolEvent::FromFunction([&](TObject*, std::uint16_t id, int) { fired.push_back(id); });
  pool.AddTimer(1, 100, nullptr);
  pool.AddTimer(2, 150, nullptr);
  EXPECT_TRUE(pool.Active());
  // A new pool stands at tick 1, and a pass handles the current tick before moving on. Item 1
  // needs 100 / 50 = 2 ticks and fires on 2, 4 and 6; item 2 needs 3 and fires on 3 and 6. On tick
  // 6 both fire, in the order they were added.
  EXPECT_EQ(pool.Tick(), 1);
  const auto perTick = run(pool, 6, fired);  // ticks 1..6
  const std::vector<std::vector<int>> expected = {{}, {1}, {2}, {1}, {}, {1, 2}};
  EXPECT_EQ(perTick, expected);
}

TEST_F(PoolFixture, CallCountDisablesAndReEnablingStartsAgain) {
  TKWOTimerPool pool(nullptr, 50);
  int calls = 0;
  std::vector<int> counters;
  pool.OnTimer = TKWOTimerPoolEvent::FromFunction([&](TObject*, std::uint16_t, int counter) {
    ++calls;
    counters.push_back(counter);
  });
  // The item has no handler, so its calls reach the pool's OnTimer along with the running call
  // number. After the third call the item is switched off, and seven of the ten ticks pass without
  // one.
  pool.AddTimerExt(7, 50, true, 3, nullptr);
  std::vector<int> unused;
  run(pool, 10, unused);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(counters, (std::vector<int>{1, 2, 3}));
  TKWOTimerItem* item = pool.GetTimer(7);
  EXPECT_FALSE(item->Enabled());
  item->SetEnabled(true);
  run(pool, 10, unused);
  EXPECT_EQ(calls, 6);

  item->SetCallCount(0);
  item->SetEnabled(true);
  EXPECT_FALSE(item->Enabled());
  item->SetCallCount(-5);
  EXPECT_EQ(item->CallCount(), -1);
}

TEST_F(PoolFixture, BadIntervalsAndDuplicateIdsRaise) {
  TKWOTimerPool pool(nullptr, 50);
  EXPECT_THROW(pool.AddTimer(1, 75, nullptr), EInvalidOperation);
  EXPECT_THROW(pool.AddTimer(1, 25, nullptr), EInvalidOperation);
  pool.AddTimer(1, 100, nullptr);
  try {
    pool.AddTimer(1, 100, nullptr);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), "List index out of bounds (1)");
  }
  TKWOTimerItem* item = pool.GetTimer(1);
  item->SetInterval(120);  // not a multiple: ignored
  EXPECT_EQ(item->Interval(), 100);
  item->SetInterval(0);
  EXPECT_EQ(item->Interval(), 50);
  EXPECT_EQ(item->Ticks(), 1);
}

TEST_F(PoolFixture, HandlersRemoveTheirOwnAndOtherTimersDuringATick) {
  TKWOTimerPool pool(nullptr, 50);
  std::vector<int> fired;
  auto handler = [&](int id) {
    return TNotifyEvent::FromFunction([&, id](TObject*) {
      fired.push_back(id);
      if (id == 2) {
        // Two more calls through the captured pool follow, so the closure has to outlive the item
        // removed here.
        pool.RemoveTimer(2);  // itself
        pool.RemoveTimer(3);  // the next one, not yet run in this pass
        pool.RemoveTimer(1);  // one already run
      }
    });
  };
  for (int id = 1; id <= 4; ++id) pool.AddTimer(static_cast<std::uint16_t>(id), 50, handler(id));
  pool.TimerMessage();
  // After item 2 the list has shrunk to just item 4. A plain index would move on to 2, past the
  // end of that list, and item 4 would miss its tick.
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(pool.GetCount(), 1);
  EXPECT_EQ(pool.IndexOf(4), 0);
  fired.clear();
  pool.TimerMessage();
  EXPECT_EQ(fired, (std::vector<int>{4}));
  // A handler that clears the whole pool.
  pool.AddTimer(9, 50, TNotifyEvent::FromFunction([&](TObject*) { pool.ClearTimers(); }));
  pool.TimerMessage();
  EXPECT_EQ(pool.GetCount(), 0);
  EXPECT_FALSE(pool.Active());
}

TEST_F(PoolFixture, AHandlerMayFreeThePoolItself) {
  // Directly, from a nested pass, and from a handler that raises after freeing it.
  for (int way = 0; way < 3; ++way) {
    auto* pool = new TKWOTimerPool(nullptr, 50);
    int later = 0;
    bool nested = false;
    pool->AddTimer(1, 50, TNotifyEvent::FromFunction([&, pool, way](TObject*) {
      if (way == 1 && !nested) {
        nested = true;
        // HandleTimers is called directly because a nested TimerMessage starts no second pass.
        // When it returns, the pool is gone while this handler and the outer pass are still on the
        // stack.
        pool->HandleTimers();  // runs this handler again, which frees the pool
        return;
      }
      delete pool;
      // way is a copy held in the closure and is read after the delete, so the closure has to
      // outlive the pool.
      if (way == 2) throw EInvalidOperation("after");
    }));
    pool->AddTimer(2, 50, TNotifyEvent::FromFunction([&](TObject*) { ++later; }));
    if (way == 2) EXPECT_THROW(pool->TimerMessage(), EInvalidOperation);
    else pool->TimerMessage();
    EXPECT_EQ(later, 0) << way;  // the pass ended with the pool
  }
}

TEST_F(PoolFixture, ANestedTimerMessageDoesNotRunThePassAgain) {
  TKWOTimerPool pool(nullptr, 50);
  int calls = 0;
  pool.AddTimer(1, 50, TNotifyEvent::FromFunction([&](TObject*) {
    ++calls;
    pool.TimerMessage();  // a handler that pumps messages
  }));
  pool.TimerMessage();
  EXPECT_EQ(calls, 1);
}

struct WrapPool : TKWOTimerPool {
  using TKWOTimerPool::SetTickForTest;
  using TKWOTimerPool::TKWOTimerPool;
};

TEST_F(PoolFixture, TheTickCounterWrapsToZero) {
  WrapPool pool(nullptr, 50);
  int calls = 0;
  pool.AddTimer(1, 100, TNotifyEvent::FromFunction([&](TObject*) { ++calls; }));
  pool.SetTickForTest(INT_MAX);
  pool.TimerMessage();  // INT_MAX is odd: no call
  // Going back to 0 avoids signed overflow, which C++ leaves undefined. 0 divides by any interval,
  // so the two-tick item fires on the next pass.
  EXPECT_EQ(pool.Tick(), 0);
  pool.TimerMessage();
  EXPECT_EQ(calls, 1);
}

TEST_F(PoolFixture, ARefusedBaseTimerRaises) {
  FakeBase::refuse = true;
  TKWOTimerPool pool(nullptr, 50);
  EXPECT_THROW(pool.AddTimer(1, 50, nullptr), EOutOfResources);
  // Nothing is left behind: once the base timer runs again, the same ID is free.
  EXPECT_EQ(pool.GetCount(), 0);
  FakeBase::refuse = false;
  EXPECT_EQ(pool.AddTimer(1, 50, nullptr), 0);
  EXPECT_TRUE(pool.Active());
}

// ---- the application's timers and TKWOTimer ----

class AppFixture : public PoolFixture {
protected:
  void SetUp() override {
    PoolFixture::SetUp();
    KWOApplication = new TKWOApplication(nullptr);
    KWOApplication->Initialize();
  }
  void TearDown() override {
    delete KWOApplication;
    KWOApplication = nullptr;
    PoolFixture::TearDown();
  }
};

TEST_F(AppFixture, GlobalTimersRoundUpToTheBase) {
  int a = 0, b = 0;
  TKWOTimer t120(120, TNotifyEvent::FromFunction([&](TObject*) { ++a; }), true, tmGlobalTimer);
  TKWOTimer t100(100, TNotifyEvent::FromFunction([&](TObject*) { ++b; }), true, tmGlobalTimer);
  // The application's pool has a base of 50. 120 is raised to 150, three ticks, and fires on 3 and
  // 6; 100 is kept, two ticks, and fires on 2, 4 and 6.
  EXPECT_EQ(KWOApplication->GetTimer(t120.ID())->Interval(), 150);
  for (int i = 0; i < 6; ++i) KWOApplication->TimerPool()->TimerMessage();  // ticks 1..6
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  t100.SetInterval(120);  // rounded as on creation
  EXPECT_EQ(KWOApplication->GetTimer(t100.ID())->Interval(), 150);
  // Rounding up would give 65550, more than 16 bits hold, so the multiple below it is taken: 1310
  // * 50 = 65500.
  EXPECT_EQ(TKWOTimer::GlobalInterval(65535), 65500);
  t120.SetEnabled(false);
  EXPECT_FALSE(KWOApplication->GetTimer(t120.ID())->Enabled());
}

TEST_F(AppFixture, SlotsRunOutAt250) {
  std::uint16_t last = 0;
  for (int i = 0; i < 250; ++i) last = KWOApplication->AddTimer(50, nullptr);
  // The 250 IDs run from 64769 to 64769 + 249 = 65018. With none left AddTimer returns 0, which
  // the TKWOTimer constructor turns into an exception.
  EXPECT_EQ(last, 65018);
  EXPECT_EQ(KWOApplication->AddTimer(50, nullptr), 0);
  EXPECT_THROW(TKWOTimer(50, nullptr, true, tmGlobalTimer), EOutOfResources);
  KWOApplication->RemoveTimer(64769 + 9);
  EXPECT_EQ(KWOApplication->GetTimerIdent(), 10);
}

TEST_F(AppFixture, ARefusedGlobalTimerKeepsItsSlotFree) {
  FakeBase::refuse = true;
  // An object whose constructor throws gets no destructor call, so the slot has to be given back
  // before the exception leaves.
  EXPECT_THROW(TKWOTimer(50, nullptr, true, tmGlobalTimer), EOutOfResources);
  EXPECT_EQ(KWOApplication->TimerPool()->GetCount(), 0);
  FakeBase::refuse = false;
  EXPECT_EQ(KWOApplication->AddTimer(50, nullptr), kKWOFirstAppTimerID);
}

TEST_F(AppFixture, ATimerFreedFromItsOwnEventStopsCleanly) {
  TKWOTimer* timer = nullptr;
  int calls = 0;
  // timer is captured by reference because the pointer is assigned after construction. The second
  // pass below shows that the pool keeps no item of the deleted timer.
  timer = new TKWOTimer(50, TNotifyEvent::FromFunction([&](TObject*) {
                          ++calls;
                          delete timer;
                        }),
                        true, tmGlobalTimer);
  KWOApplication->TimerPool()->TimerMessage();
  KWOApplication->TimerPool()->TimerMessage();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(KWOApplication->TimerPool()->GetCount(), 0);
}

TEST_F(AppFixture, EditModeAndThemeMode) {
  int changes = 0;
  KWOApplication->OnEditModeChange = TNotifyEvent::FromFunction([&](TObject* s) {
    EXPECT_EQ(s, KWOApplication);
    ++changes;
  });
  EXPECT_EQ(KWOApplication->EditMode(), TKWOEditModes{emInsert});
  KWOApplication->SetEditMode({emInsert});
  KWOApplication->SetEditMode({emCaps});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(KWOApplication->Options.Bits(), 0x36u);
  EXPECT_TRUE(KWOApplication->GetThemeModeSupported(ttmNone));
  EXPECT_FALSE(KWOApplication->GetThemeModeSupported(ttmNative));
}

// An application whose performance counter the test sets: 4 counts a second.
class ClockApp : public TKWOApplication {
public:
  ClockApp() : TKWOApplication(nullptr) { Initialize(); }
  std::int64_t counter = 0;

protected:
  std::int64_t PerformanceCounter() override { return counter; }
  std::int64_t PerformanceFrequency() override { return 4; }
};

TEST(Application, StopwatchCountsSecondsAndRoundsMilliseconds) {
  ClockApp app;
  app.counter = 1000;
  EXPECT_EQ(app.STWStopExt(), 0);  // not started
  app.STWStart();
  app.counter = 1005;  // 5 counts: 1.25 s
  EXPECT_EQ(app.STWStopExt(), 1.25);
  // Stopping leaves the start value in place, so this call still measures from 1000, and so does
  // the one at 1001: 1 count of 4 a second is 250 ms.
  EXPECT_EQ(app.STWStop(), 1250);
  app.counter = 1001;  // 0.25 s
  EXPECT_EQ(app.STWStop(), 250);
}

TEST(TimerPoolForm, PublishesMinIntervalAndOnTimer) {
  RegisterClass(TKWOTimerPool::StaticClass());
  const char* text = "object Pool: TKWOTimerPool\r\n  MinInterval = 50\r\nend\r\n";
  std::unique_ptr<TComponent> root(ReadComponentText(text, nullptr));
  auto* pool = dynamic_cast<TKWOTimerPool*>(root.get());
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->MinInterval(), 50);
  EXPECT_EQ(WriteComponentText(pool), text);
  pool->SetInterval(100);  // only while loading
  EXPECT_EQ(pool->MinInterval(), 50);
  EXPECT_NE(TKWOTimerPool::StaticClass()->FindProperty("OnTimer"), nullptr);
  TKWOTimerPool plain(nullptr);
  plain.SetName("Plain");
  EXPECT_EQ(WriteComponentText(&plain), "object Plain: TKWOTimerPool\r\nend\r\n");
}

TEST(Application, CheckerPatternAndOneInstanceTexts) {
  const auto p = KWOCheckerPattern(clRed);
  // The index is row * 8 + column, and the colour stands where row + column is odd: 1 is (0, 1)
  // and 8 is (1, 0), while 9 is (1, 1) and white.
  EXPECT_EQ(p[0], clWhite);
  EXPECT_EQ(p[1], clRed);
  EXPECT_EQ(p[8], clRed);
  EXPECT_EQ(p[9], clWhite);
  EXPECT_EQ(EKWOOneInstError("TKWOX", 1).Message(), "TKWOX:\rAlready one TKWOX control in this project!");
  EXPECT_EQ(EKWOOneInstError("TKWOX", 0).Message(), "TKWOX:\rInvalid owner (<>TForm) or second instance on a form");
  EXPECT_EQ(EKWOOneInstError("TKWOX", 2).Message(), "");
  // Not on a form: refused, unless a data module is allowed and the owner is one (it is not).
  TComponent owner(nullptr);
  EXPECT_TRUE(KWOCheckForSameClass(&owner, ClassInfo<TComponent>(), true));
  EXPECT_TRUE(KWOCheckForSameClass(nullptr, nullptr, false));
}

}  // namespace
