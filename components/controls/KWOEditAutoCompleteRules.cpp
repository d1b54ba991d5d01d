// The window-free rules of the edit's auto-completion.
#include "components/controls/KWOEditAutoCompleteRules.h"

#include "components/runtime/KWOStrings.h"

#include <algorithm>

namespace {

// Decides, without any window, which entry completes a typed text and which entries the list
// shows. Both searches compare strings already turned into keys by KWOAutoCompleteKey, so case is
// settled before the prefix test.
bool startsWith(const UnicodeString& s, const UnicodeString& prefix) { return s.View().starts_with(prefix.View()); }

}  // namespace

UnicodeString KWOAutoCompleteKey(const UnicodeString& s, bool caseSensitive) {
  return caseSensitive ? s : KWOWideUpperCase(s);
}

int KWOAutoCompleteFindMatch(const std::vector<UnicodeString>& entries, const UnicodeString& typed, bool caseSensitive,
                             bool exact) {
  const UnicodeString key = KWOAutoCompleteKey(typed, caseSensitive);
  // Each string starts with the empty one, so an empty text would otherwise complete to the first
  // entry.
  if (key.IsEmpty() && !exact) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const UnicodeString entry = KWOAutoCompleteKey(entries[i], caseSensitive);
    if (exact ? entry == key : startsWith(entry, key)) return static_cast<int>(i);
  }
  return -1;
}

std::vector<UnicodeString> KWOAutoCompletePopupItems(std::vector<UnicodeString> entries, const UnicodeString& typed,
                                                     bool caseSensitive) {
  std::stable_sort(entries.begin(), entries.end(), [](const UnicodeString& a, const UnicodeString& b) {
    return KWOWideUpperCase(a) < KWOWideUpperCase(b);
  });
  const UnicodeString key = KWOAutoCompleteKey(typed, caseSensitive);
  auto matches = [&](const UnicodeString& e) { return startsWith(KWOAutoCompleteKey(e, caseSensitive), key); };
  const auto first = std::find_if(entries.begin(), entries.end(), matches);
  // Sorting by upper case brings matches together: "abd", "b", "ABC" with "ab" typed and case
  // ignored give "ABC", "abd". Without a match both iterators are the end and the result is empty.
  const auto last = std::find_if_not(first, entries.end(), matches);
  return std::vector<UnicodeString>(first, last);
}
