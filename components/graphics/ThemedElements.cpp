// The element kinds' class names, their run tables, and the conversions between element values
// and (element, part, state) triples.
#include "components/graphics/ThemedElements.h"

#include <array>

// Translates between an element value's ordinal and the platform's (element, part, state) triple.
// Both directions rest on tables holding the first ordinal of each part's run:
// ThemedElementDetails searches kRuns for the run that holds an ordinal, while ThemedDetailOrdinal
// adds the state to a run start from firstOrdinal, which uses special cases and the smaller
// kOrdinalRuns. The two tables differ in coverage, so a round trip need not return the ordinal it
// began with. Compile-time checks tie kRuns to the order of the element kinds and to the size of
// each enumeration.
const char16_t* const ThemedElementClassNames[kThemedElementCount] = {
    u"button", u"clock", u"combobox", u"edit", u"explorerbar", u"header", u"listview", u"menu",
    u"page", u"progress", u"rebar", u"scrollbar", u"spin", u"startpanel", u"status", u"tab",
    u"taskband", u"taskbar", u"toolbar", u"tooltip", u"trackbar", u"traynotify", u"treeview", u"window"};

namespace {

// An element's enumeration: its number of values and, by part number from 1, the first ordinal
// of each part's run. A run ends where the next part's begins; the last one with the enumeration.
struct TRuns {
  TThemedElement Element;
  int Count;
  // Sized for teWindow, whose 37 parts fill it completely. Shorter lists are padded with zeros.
  std::array<std::uint8_t, 37> First;
  // Counts entries up to the first zero. Zero can mark the end because ordinals 0 and 1 are the
  // two leading values, so no run starts there; the size test is needed for teWindow, which has no
  // zero.
  int Parts() const {
    int n = 0;
    while (n < static_cast<int>(First.size()) && First[n] != 0) ++n;
    return n;
  }
};

// Indexed directly by element kind. In the teButton row part 3 starts at 15 and part 4 at 27, so
// part 3 has 12 states.
constexpr TRuns kRuns[kThemedElementCount] = {
    {teButton, 30, {2, 7, 15, 27, 29}},
    {teClock, 3, {2}},
    {teComboBox, 6, {2}},
    {teEdit, 10, {2, 9}},
    {teExplorerBar, 33, {2, 5, 11, 14, 17, 18, 21, 24, 25, 26, 29, 32}},
    {teHeader, 13, {2, 5, 8, 11}},
    {teListView, 11, {2, 7, 8, 9, 10}},
    {teMenu, 10, {2, 5, 6, 7, 8, 9}},
    {tePage, 18, {2, 6, 10, 14}},
    {teProgress, 6, {2, 3, 4, 5}},
    {teRebar, 18, {2, 3, 4, 10, 14}},
    {teScrollBar, 52, {2, 18, 22, 26, 30, 34, 38, 42, 46, 50}},
    {teSpin, 18, {2, 6, 10, 14}},
    {teStartPanel, 17, {2, 3, 4, 7, 8, 9, 10, 11, 12, 15, 16}},
    {teStatus, 5, {2, 3, 4}},
    {teTab, 44, {2, 7, 12, 17, 22, 27, 32, 37, 42, 43}},
    {teTaskBand, 5, {2, 3, 4}},
    {teTaskBar, 3, {2}},
    {teToolBar, 38, {2, 8, 14, 20, 26, 32}},
    {teToolTip, 13, {2, 4, 6, 8, 10}},
    {teTrackBar, 36, {2, 3, 4, 9, 14, 19, 24, 29, 34, 35}},
    {teTrayNotify, 4, {2, 3}},
    {teTreeview, 10, {2, 7, 9}},
    {teWindow, 117, {2, 5, 8, 11, 14, 17, 20,                                   // every 3
                     22, 24, 26, 28, 30, 32,                                    // every 2
                     37, 42, 47, 52, 57, 62, 67, 72, 77, 82, 87, 92,            // every 5
                     96, 100, 104, 108,                                         // every 4
                     109, 110, 111, 112, 113, 114, 115, 116}},
};

// A row out of place would give one element another's runs, so the order is proved at compile
// time.
constexpr bool runsInOrder() {
  for (int e = 0; e < kThemedElementCount; ++e)
    if (kRuns[e].Element != e) return false;
  return true;
}
static_assert(runsInOrder());
// The tables and the enumerations agree on the number of values.
static_assert(kRuns[teButton].Count == TThemedEnum<TThemedButton>::Count);
// Only totals are compared: a wrong run start inside a row would still compile. When a value is
// added in the middle of an enumeration, every later start in its row has to move too.
static_assert(kRuns[teClock].Count == TThemedEnum<TThemedClock>::Count);
static_assert(kRuns[teComboBox].Count == TThemedEnum<TThemedComboBox>::Count);
static_assert(kRuns[teEdit].Count == TThemedEnum<TThemedEdit>::Count);
static_assert(kRuns[teExplorerBar].Count == TThemedEnum<TThemedExplorerBar>::Count);
static_assert(kRuns[teHeader].Count == TThemedEnum<TThemedHeader>::Count);
static_assert(kRuns[teListView].Count == TThemedEnum<TThemedListview>::Count);
static_assert(kRuns[teMenu].Count == TThemedEnum<TThemedMenu>::Count);
static_assert(kRuns[tePage].Count == TThemedEnum<TThemedPage>::Count);
static_assert(kRuns[teProgress].Count == TThemedEnum<TThemedProgress>::Count);
static_assert(kRuns[teRebar].Count == TThemedEnum<TThemedRebar>::Count);
static_assert(kRuns[teScrollBar].Count == TThemedEnum<TThemedScrollBar>::Count);
static_assert(kRuns[teSpin].Count == TThemedEnum<TThemedSpin>::Count);
static_assert(kRuns[teStartPanel].Count == TThemedEnum<TThemedStartPanel>::Count);
static_assert(kRuns[teStatus].Count == TThemedEnum<TThemedStatus>::Count);
static_assert(kRuns[teTab].Count == TThemedEnum<TThemedTab>::Count);
static_assert(kRuns[teTaskBand].Count == TThemedEnum<TThemedTaskBand>::Count);
static_assert(kRuns[teTaskBar].Count == TThemedEnum<TThemedTaskBar>::Count);
static_assert(kRuns[teToolBar].Count == TThemedEnum<TThemedToolBar>::Count);
static_assert(kRuns[teToolTip].Count == TThemedEnum<TThemedToolTip>::Count);
static_assert(kRuns[teTrackBar].Count == TThemedEnum<TThemedTrackBar>::Count);
static_assert(kRuns[teTrayNotify].Count == TThemedEnum<TThemedTrayNotify>::Count);
static_assert(kRuns[teTreeview].Count == TThemedEnum<TThemedTreeview>::Count);
static_assert(kRuns[teWindow].Count == TThemedEnum<TThemedWindow>::Count);

// The renderers' table of first ordinals by part number (index 0 = part 0); 0 where a part is
// not listed. It follows the runs for the kinds the renderers draw, with its own entries for
// part 0 of the track bar and the tree view.
struct TOrdinalRuns {
  TThemedElement Element;
  // Eleven entries cover parts 0 to 10, which the scroll bar, tab and track bar rows use in full.
  std::array<std::uint8_t, 11> First;
};
constexpr TOrdinalRuns kOrdinalRuns[] = {
    {teButton, {0, 2, 7, 15}},
    {teEdit, {0, 2, 9}},
    {teHeader, {0, 2, 5, 8, 11}},
    {teProgress, {0, 2, 3, 4, 5}},
    {teScrollBar, {0, 2, 18, 22, 26, 30, 34, 38, 42, 46, 50}},
    {teSpin, {0, 2, 6, 10, 14}},
    {teStatus, {0, 2, 3, 4}},
    {teTab, {0, 2, 7, 12, 17, 22, 27, 32, 37, 42, 43}},
    {teToolBar, {0, 2, 8, 14, 20, 26, 32}},
    {teTrackBar, {0, 2, 3, 4, 9, 14, 19, 24, 29, 34, 35}},
    {teTreeview, {1, 2, 7, 9}},
};

// Returns the first ordinal of the triple's part, or 0 when the part is not covered. Special cases
// are settled before the table is searched.
int firstOrdinal(const TThemedElementDetails& d) {
  switch (d.Element) {
    case teComboBox:
      if (d.Part == 1) return 2;
      // Part 0 with state 4 is treated like part 1: 2 + 4 - 1 = 5, tcDropDownButtonDisabled.
      if (d.Part == 0 && d.State == 4) return 2;
      return 0;
    // Part 19 starts at 62, twSmallCloseButtonNormal, as in kRuns; other window parts give 0.
    case teWindow: return d.Part == 19 ? 62 : 0;
    case teHeader:
      // State 0 adds -1 in the caller, so 3 yields ordinal 2, thHeaderItemNormal.
      if (d.Part == 0 && d.State == 0) return 3;
      break;
    default: break;
  }
  for (const TOrdinalRuns& runs : kOrdinalRuns)
    if (runs.Element == d.Element)
      return d.Part >= 0 && d.Part < static_cast<int>(runs.First.size()) ? runs.First[d.Part] : 0;
  return 0;
}

}  // namespace

int ThemedElementValueCount(TThemedElement element) {
  return element < kThemedElementCount ? kRuns[element].Count : 0;
}

TThemedElementDetails ThemedElementDetails(TThemedElement element, int ordinal) {
  if (element >= kThemedElementCount) return {element, 0, 0};
  const TRuns& runs = kRuns[element];
  int part = 0;
  int base = 0;
  if (ordinal >= 2 && ordinal < runs.Count) {
    // Searches back from the last part to the first run that does not start after the ordinal. It
    // stops at part 1 at the latest, because each row starts with 2 and the ordinal is at least 2.
    // For teButton, ordinal 16 skips 29 and 27, stops at 15 and gives part 3, state 2.
    part = runs.Parts();
    while (runs.First[part - 1] > ordinal) --part;
    base = runs.First[part - 1];
  }
  return {element, part, ordinal - base + 1};
}

int ThemedDetailOrdinal(const TThemedElementDetails& details) {
  // An uncovered part has base 0, so only the state counts: (teButton, 4, 1) gives 0 + 1 - 1 = 0.
  // State 0 on such a part would give -1, hence the floor below.
  const int ordinal = firstOrdinal(details) + details.State - 1;
  return ordinal < 0 ? 0 : ordinal;
}
