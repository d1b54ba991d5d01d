// The state table and its resolution, and the state entries: adding settings, synchronising with the
// pool, and the "Kind" list of form text.
#include "components/graphics/KWOCFCStateObject.h"

#include "classlib/core/Streaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every combination of the seven flags against the priorities stated once more in plain words: a
// control that is down is Pressed whether the mouse is over it or not.
TEST(CFCStateTest, All128FlagCombinationsResolveByPriority) {
  for (int bits = 0; bits < 128; ++bits) {
    auto on = [&](int flag) { return (bits >> flag & 1) != 0; };
    const bool focused = on(0), mouse = on(1), down = on(2), modified = on(3), readOnly = on(4), wrong = on(5),
               disabled = on(6);
    const char* expected = disabled ? "Disabled"
                           : wrong     ? "Error"
                           : focused   ? "Focused"
                           : readOnly  ? "ReadOnly"
                           : down      ? "Pressed"
                           : mouse     ? "Hot"
                           : modified  ? "Modified"
                                       : "Normal";
    TKWOCFCStateKey flags;
    for (int f = 0; f < 7; ++f) flags[static_cast<std::size_t>(f)] = on(f) ? kwoStateSet : kwoStateClear;
    const TKWOCFCStateKey state = KWOCFCResolveState(flags);
    EXPECT_EQ(KWOCFCGetStateDescription(state), expected) << "flags " << bits;
    EXPECT_EQ(state, KWOCFCGetStateByDescription(expected));  // always a key of the table
  }
}

TEST(CFCStateTest, TheTableKeepsItsKeysAndDescriptions) {
  ASSERT_EQ(KWOCFCGetAvailableStatesCount(), 8);
  const char* descriptions[] = {"Disabled", "Error", "Focused", "ReadOnly", "Hot", "Pressed", "Modified", "Normal"};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(KWOCFCGetStateDescription(i), descriptions[i]);
    EXPECT_EQ(KWOCFCGetStateDescription(KWOCFCGetAvailableState(i)), descriptions[i]);
  }
  // The stored keys as state files hold them: Hot leaves Down open, Pressed wants the mouse away.
  EXPECT_EQ(KWOCFCGetAvailableState(4), (TKWOCFCStateKey{2, 1, 0, 0, 2, 2, 2}));
  EXPECT_EQ(KWOCFCGetAvailableState(5), (TKWOCFCStateKey{2, 2, 1, 0, 2, 2, 2}));
  EXPECT_EQ(KWOCFCGetAvailableState(7), KWOCFCNormalState);
  EXPECT_THROW(KWOCFCGetAvailableState(8), EListError);
  EXPECT_EQ(KWOCFCGetStateDescription(TKWOCFCStateKey{1, 1, 1, 1, 1, 1, 1}), "");
  EXPECT_EQ(KWOCFCGetStateByDescription("hot"), KWOCFCNormalState);  // case counts
  EXPECT_TRUE(KWOCFCCompareStates(KWOCFCGetStateByDescription("Hot"), KWOCFCGetAvailableState(4)));
  EXPECT_FALSE(KWOCFCCompareStates(KWOCFCGetAvailableState(4), KWOCFCGetAvailableState(5)));
}

class CFCStateEntries : public ::testing::Test {
protected:
  TKWOCFCSettingObjects pool{nullptr};
  TKWOCFCStateObjects states{nullptr, &pool};
};

TEST_F(CFCStateEntries, AddTakesOnlyThePoolsObjectsOnePerClass) {
  auto* hot = new TKWOColorObject(nullptr);
  auto* other = new TKWOColorObject(nullptr);
  auto* style = new TKWOStyleObject(nullptr);
  pool.Add(hot, "Hot");
  pool.Add(other, "Other");
  pool.Add(style, "");
  TKWOColorObject stranger(nullptr);
  TKWOCFCStateObject* entry = states.Add();

  EXPECT_FALSE(entry->Add(&stranger, true));
  EXPECT_TRUE(entry->Add(hot, false));
  EXPECT_TRUE(entry->Add(style, false));
  EXPECT_FALSE(entry->Add(other, false));  // a second colour without replace
  EXPECT_EQ(entry->Settings()->Text(), "Hot\r\nTKWOStyleObject0\r\n");
  EXPECT_TRUE(entry->Add(other, true));  // with replace it takes the first one's place
  EXPECT_EQ(entry->Settings()->Text(), "Other\r\nTKWOStyleObject0\r\n");
  EXPECT_EQ(entry->Settings()->GetObject(0), other);
  EXPECT_EQ(entry->IndexOfSetting(cfcStyle), 1);
  EXPECT_EQ(entry->IndexOfSetting(cfcCtlSettings), -1);
  EXPECT_EQ(entry->IndexOfSetting(cfcUnknown), -1);
  EXPECT_FALSE(entry->Paint());
}

TEST_F(CFCStateEntries, SynchronizingFollowsThePoolsNamesAndObjects) {
  auto* a = new TKWOColorObject(nullptr);
  auto* b = new TKWOCtlSettings(nullptr);
  pool.Add(a, "A");
  pool.Add(b, "B");
  TKWOCFCStateObject* entry = states.Add();
  entry->Add(a, false);
  entry->Add(b, false);

  // A renamed object: SynchronizeNames renames the entry; Synchronize alone would drop it.
  pool.SetObjName(pool.IndexOfObject(a), "A2");
  states.SynchronizeNames();
  EXPECT_EQ(entry->Settings()->Text(), "A2\r\nB\r\n");
  // A removed object goes with either.
  pool.Remove(b);
  states.Synchronize();
  EXPECT_EQ(entry->Settings()->Text(), "A2\r\n");
  // Names read from text are tied to the objects of those names.
  entry->Settings()->Clear();
  entry->Settings()->Add("A2");
  entry->Settings()->Add("Gone");
  states.Synchronize();
  EXPECT_EQ(entry->Settings()->Text(), "A2\r\n");
  EXPECT_EQ(entry->Settings()->GetObject(0), a);

  TKWOCFCStateObjects copy(nullptr, &pool);
  entry->setKind(KWOCFCGetAvailableState(2));
  copy.Assign(&states);
  EXPECT_EQ(copy.Items(0)->getKind(), KWOCFCGetAvailableState(2));
  EXPECT_EQ(copy.Items(0)->Settings()->GetObject(0), a);
  EXPECT_EQ(copy.ItemByKind(KWOCFCGetAvailableState(2)), 0);
  EXPECT_EQ(copy.ItemByKind(KWOCFCNormalState), -1);
}

TEST_F(CFCStateEntries, KindIsAListOfSevenIntegersAndOnlyATableKeyReads) {
  TKWOCFCStateObject* entry = states.Add();
  entry->setKind(KWOCFCGetAvailableState(4));
  entry->Settings()->Add("Hot colour");
  TWriter writer;
  writer.WriteCollection(&states);
  EXPECT_EQ(writer.Text(), "<\r\n  item\r\n    Settings.Strings = (\r\n      'Hot colour')\r\n    Kind = (\r\n"
                           "      2\r\n      1\r\n      0\r\n      0\r\n      2\r\n      2\r\n      2)\r\n  end>");

  const struct {
    const char* list;
    TKWOCFCStateKey kind;
  } cases[] = {
      {"(2 1 0 0 2 2 2)", KWOCFCGetAvailableState(4)},
      {"(0 0 0 0 0 0 1 9 'more' (1))", KWOCFCGetAvailableState(0)},  // the first seven
      {"(1 1 1 1 1 1 1)", KWOCFCNormalState},                        // no state of the table
      {"(0 0 0 0 0 0)", KWOCFCNormalState},                          // too short
      {"(258 0 0 0 0 0 1)", KWOCFCNormalState},                      // no byte of a key
      {"()", KWOCFCNormalState},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("<item Kind = ") + c.list + " end>";
    TReader reader(text);
    reader.ReadCollection(&states);
    ASSERT_EQ(states.Count(), 1);
    EXPECT_EQ(states.Items(0)->getKind(), c.kind) << c.list;
  }
  TReader bad("<item Kind = (2 'x' 0 0 2 2 2) end>");
  EXPECT_THROW(bad.ReadCollection(&states), EReadError);
}

}  // namespace
