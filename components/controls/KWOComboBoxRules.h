// The combo box's rules that need no window, so that they run natively too: the most-recently-used
// (MRU) section at the top of its items, the incremental search, and the limits of its settings.
#pragma once

#include "classlib/core/Classes.h"

// ---- the MRU section: the first mruCount items, copies of items chosen from the rest ----

// A limit below 0 is 0, which keeps no entry.
int KWOMRUMaxLimit(int value);

// The user chose item selected (an MRU entry or a regular item). Its text is looked up among the
// MRU entries; a found entry is the one to select. Otherwise the text (with its object) becomes the
// first entry: the section grows while below mruMax, else its last entry goes. With mruMax 0
// nothing is kept. Returns the index to select and updates mruCount.
int KWOMRUChoose(TStrings* items, int& mruCount, int mruMax, int selected);

// Removes the newest entries beyond mruMax (the section keeps its first mruMax).
void KWOMRULimit(TStrings* items, int& mruCount, int mruMax);

// Removes the whole section.
void KWOMRUClear(TStrings* items, int& mruCount);

// ---- incremental search ----

// The search interval as its timer takes it: 1 .. 64535 ms, so that the 1000 ms added after a
// deletion still fits the timer's 16 bits.
inline constexpr int kKWOSearchIntervalMax = 64535;
int KWOSearchInterval(int milliseconds);
// How long the search waits after a key: the interval, 1000 ms more after Backspace or Delete.
int KWOSearchDelay(int interval, bool deletion);

// The first item that starts with text (case-sensitive, in the 8-bit text); -1 for none and for an
// empty text, which names no item.
int KWOSearchItem(const TStrings* items, const AnsiString& text);
