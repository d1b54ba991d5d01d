// The completion rules: the matching entry (prefix or exact, with and without case) and the
// entries of the drop-down list.
#include "components/controls/KWOEditAutoCompleteRules.h"

#include <gtest/gtest.h>

namespace {

std::vector<UnicodeString> list(std::initializer_list<const char16_t*> items) {
  std::vector<UnicodeString> result;
  for (const char16_t* s : items) result.push_back(UnicodeString(s));
  return result;
}

// The caseless rows reach beyond ASCII: "ЖЁ" finds "Жёлудь", and the digraph "Ǆ" finds its small
// form. With exact set the whole entry must be equal, so "Al" no longer finds Alpha. An empty text
// matches nothing, though it is a prefix of each entry.
TEST(AutoCompleteRules, FindMatchAsATable) {
  const auto entries = list({u"Alpha", u"beta", u"Жёлудь", u"ǆungla"});
  const struct {
    const char16_t* typed;
    bool caseSensitive, exact;
    int found;
  } cases[] = {
      {u"Al", true, false, 0},  {u"al", true, false, -1}, {u"al", false, false, 0}, {u"BE", false, false, 1},
      {u"ЖЁ", false, false, 2}, {u"Ж", true, false, 2},   {u"Alpha", true, true, 0}, {u"Al", true, true, -1},
      {u"", true, false, -1},   {u"Ǆ", false, false, 3},  {u"zz", false, false, -1},
  };
  for (const auto& k : cases)
    EXPECT_EQ(KWOAutoCompleteFindMatch(entries, UnicodeString(k.typed), k.caseSensitive, k.exact), k.found)
        << UnicodeString(k.typed).ToUtf8();
  // An empty list gives -1 as well, not an index.
  EXPECT_EQ(KWOAutoCompleteFindMatch({}, UnicodeString(u"a"), true, false), -1);
}

TEST(AutoCompleteRules, PopupItemsAreTheSortedRunOfMatches) {
  // Sorting takes no notice of case when matching ignores it: Cab, carrot, cat. In the input,
  // carrot came before Cab, and apple and dog drop out.
  const auto items = KWOAutoCompletePopupItems(list({u"carrot", u"Cab", u"apple", u"cat", u"dog"}), UnicodeString(u"ca"),
                                               false);
  EXPECT_EQ(items, list({u"Cab", u"carrot", u"cat"}));
  EXPECT_TRUE(KWOAutoCompletePopupItems(list({u"dog"}), UnicodeString(u"ca"), false).empty());
}

}  // namespace
