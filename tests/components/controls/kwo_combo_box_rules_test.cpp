// The combo box's window-free rules: the MRU section, the search's match and its intervals.
#include "components/controls/KWOComboBoxRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> texts(const TStrings& items) {
  std::vector<std::string> out;
  for (int i = 0; i < items.Count(); ++i) out.push_back(items.Get(i).c_str());
  return out;
}

TEST(ComboBoxRules, MRUChoicesLimitsAndClearing) {
  TStringList items;
  for (const char* s : {"a", "b", "c"}) items.Add(s);
  TObject tagged;
  // PutObject ties the object to c, so the entry that the first choice puts at index 0 can be told
  // from a bare copy of the text.
  items.PutObject(2, &tagged);
  int count = 0;
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, 2), 0);
  EXPECT_EQ(items.GetObject(0), &tagged) << "the entry keeps the item's object";
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, 3), 0) << "the same text again: its entry";
  EXPECT_EQ(count, 1);
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, 1), 0);  // a
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, 3), 0);  // b: the oldest entry (c) goes
  // From a b c, choosing c gives c a b c. Index 1 then gives a c a b c, and index 3 is b, which
  // goes in front while c leaves the section of two.
  EXPECT_EQ(texts(items), (std::vector<std::string>{"b", "a", "a", "b", "c"}));
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, 1), 1) << "an entry chosen is selected as it is";

  int none = 0;
  EXPECT_EQ(KWOMRUChoose(&items, none, 0, 3), 3) << "a limit of 0 keeps nothing";
  EXPECT_EQ(KWOMRUChoose(&items, none, -3, 3), 3);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(KWOMRUChoose(&items, count, 2, -1), -1);

  KWOMRULimit(&items, count, 1);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"b", "a", "b", "c"}));
  // A negative limit works as 0: the last entry goes and the three regular items remain.
  KWOMRULimit(&items, count, -1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(texts(items), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(KWOMRUMaxLimit(-5), 0);
}

TEST(ComboBoxRules, SearchMatchesAPrefixAndNeverAnEmptyText) {
  TStringList items;
  for (const char* s : {"abc", "abd", "Abx"}) items.Add(s);
  const struct {
    const char* text;
    int found;
  } cases[] = {{"ab", 0}, {"abd", 1}, {"A", 2}, {"abcd", -1}, {"", -1}, {"z", -1}};
  // The first item in list order wins, and case counts: "ab" finds abc at 0, while "A" passes both
  // and finds Abx at 2.
  for (const auto& k : cases) EXPECT_EQ(KWOSearchItem(&items, k.text), k.found) << k.text;

  const struct {
    int interval;
    bool deletion;
    int delay;
  } delays[] = {{1500, false, 1500}, {1500, true, 2500}, {70000, true, 65535}, {0, false, 1}, {-4, true, 1001}};
  // The interval is raised to 1 before the second for a deletion is added, so -4 gives 1 + 1000 =
  // 1001. The cap comes last: 70000 + 1000 ends at 65535.
  for (const auto& k : delays) EXPECT_EQ(KWOSearchDelay(k.interval, k.deletion), k.delay) << k.interval;
}

}  // namespace
