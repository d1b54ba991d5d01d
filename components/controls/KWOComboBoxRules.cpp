// The combo box's window-free rules.
#include "components/controls/KWOComboBoxRules.h"

#include <algorithm>

// Works on a string list and a count that the caller keeps: the first mruCount items are the MRU
// copies, so an insertion or deletion there must move the count with it.
int KWOMRUMaxLimit(int value) { return std::max(value, 0); }

int KWOMRUChoose(TStrings* items, int& mruCount, int mruMax, int selected) {
  if (selected < 0 || selected >= items->Count() || mruMax <= 0) return selected;
  const AnsiString text = items->Get(selected);
  for (int i = 0; i < mruCount; ++i)
    if (items->Get(i) == text) return i;
  TObject* object = items->GetObject(selected);
  // At the limit the oldest copy goes first: with mruMax 3 and three entries, item 2 is deleted
  // and the insertion at 0 makes three again.
  if (mruCount < mruMax) ++mruCount;
  else items->Delete(mruMax - 1);
  items->InsertObject(0, text, object);
  return 0;
}

void KWOMRULimit(TStrings* items, int& mruCount, int mruMax) {
  mruMax = KWOMRUMaxLimit(mruMax);
  while (mruCount > mruMax) items->Delete(--mruCount);
}

void KWOMRUClear(TStrings* items, int& mruCount) {
  while (mruCount > 0) items->Delete(--mruCount);
}

int KWOSearchInterval(int milliseconds) { return std::clamp(milliseconds, 1, kKWOSearchIntervalMax); }

int KWOSearchDelay(int interval, bool deletion) { return KWOSearchInterval(interval) + (deletion ? 1000 : 0); }

int KWOSearchItem(const TStrings* items, const AnsiString& text) {
  if (text.IsEmpty()) return -1;
  // SubString counts from 1; an item shorter than the text cannot match.
  for (int i = 0; i < items->Count(); ++i)
    if (items->Get(i).SubString(1, text.Length()) == text) return i;
  return -1;
}
