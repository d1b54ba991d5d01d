// The element tables: class names, the element values' (element, part, state) triples, and the
// renderers' ordinals.
#include "components/graphics/ThemedElements.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the run table below, pairing what the lookup returned for an enumerator with the
// triple written by hand for it. Both are plain values, so the test itself only has to walk the
// rows and compare.
struct TDetailsRow {
  // The enumerator's own spelling, made by the macro's # operator, so a failing row can be found
  // by searching for its name.
  const char* Name;
  // Filled while the table is being built: the macro hands the enumerator itself to
  // ThemedElementDetails without naming an element, so the element in the result has to come from
  // the enumerator's type.
  TThemedElementDetails Got;
  // Part and state count from 1 for real parts. Part 0 is kept for the two leading values, with
  // state 1 for the first and state 2 for the second.
  TThemedElementDetails Want;
};

// The first and last value of every part's run of the 24 enumerations, after the two leading
// values: the names (from the platform's schema) against the run tables.
#define ROW(value, element, part, state) {#value, ThemedElementDetails(value), {element, part, state}}
// Checking both ends of a run pins its start and its length. Take tbCheckBoxMixedDisabled: two
// leading values, five push button and eight radio button values come before the check boxes, so
// they start at ordinal 15, and state 12 is ordinal 26. A run that is one too long or too short
// also shifts each later part of the same element, so one mistake shows up as a series of failing
// rows. A part with a single value has one row, as its first and last value are the same.
const TDetailsRow kDetailsRows[] = {
      ROW(tbButtonDontCare, teButton, 0, 1), ROW(tbButtonRoot, teButton, 0, 2), ROW(tbPushButtonNormal, teButton, 1, 1),
      ROW(tbPushButtonDefaulted, teButton, 1, 5), ROW(tbRadioButtonUncheckedNormal, teButton, 2, 1),
      ROW(tbRadioButtonCheckedDisabled, teButton, 2, 8), ROW(tbCheckBoxUncheckedNormal, teButton, 3, 1),
      ROW(tbCheckBoxMixedDisabled, teButton, 3, 12), ROW(tbGroupBoxNormal, teButton, 4, 1),
      ROW(tbGroupBoxDisabled, teButton, 4, 2), ROW(tbUserButton, teButton, 5, 1),
      ROW(tcClockDontCare, teClock, 0, 1), ROW(tcClockRoot, teClock, 0, 2), ROW(tcTimeNormal, teClock, 1, 1),
      ROW(tcComboBoxDontCare, teComboBox, 0, 1), ROW(tcComboBoxRoot, teComboBox, 0, 2),
      ROW(tcDropDownButtonNormal, teComboBox, 1, 1), ROW(tcDropDownButtonDisabled, teComboBox, 1, 4),
      ROW(teEditDontCare, teEdit, 0, 1), ROW(teEditRoot, teEdit, 0, 2), ROW(teEditTextNormal, teEdit, 1, 1),
      ROW(teEditTextAssist, teEdit, 1, 7), ROW(teEditCaret, teEdit, 2, 1),
      ROW(tebExplorerBarDontCare, teExplorerBar, 0, 1), ROW(tebExplorerBarRoot, teExplorerBar, 0, 2),
      ROW(tebHeaderBackgroundNormal, teExplorerBar, 1, 1), ROW(tebHeaderBackgroundPressed, teExplorerBar, 1, 3),
      ROW(tebHeaderCloseNormal, teExplorerBar, 2, 1), ROW(tebHeaderCloseSelectedPressed, teExplorerBar, 2, 6),
      ROW(tebHeaderPinNormal, teExplorerBar, 3, 1), ROW(tebHeaderPinPressed, teExplorerBar, 3, 3),
      ROW(tebIEBarMenuNormal, teExplorerBar, 4, 1), ROW(tebIEBarMenuPressed, teExplorerBar, 4, 3),
      ROW(tebNormalGroupBackground, teExplorerBar, 5, 1), ROW(tebNormalGroupCollapseNormal, teExplorerBar, 6, 1),
      ROW(tebNormalGroupCollapsePressed, teExplorerBar, 6, 3), ROW(tebNormalGroupExpandNormal, teExplorerBar, 7, 1),
      ROW(tebNormalGroupExpandPressed, teExplorerBar, 7, 3), ROW(tebNormalGroupHead, teExplorerBar, 8, 1),
      ROW(tebSpecialGroupBackground, teExplorerBar, 9, 1), ROW(tebSpecialGroupCollapseNormal, teExplorerBar, 10, 1),
      ROW(tebSpecialGroupCollapsePressed, teExplorerBar, 10, 3), ROW(tebSpecialGroupExpandNormal, teExplorerBar, 11, 1),
      ROW(tebSpecialGroupExpandPressed, teExplorerBar, 11, 3), ROW(tebSpecialGroupHead, teExplorerBar, 12, 1),
      ROW(thHeaderDontCare, teHeader, 0, 1), ROW(thHeaderRoot, teHeader, 0, 2), ROW(thHeaderItemNormal, teHeader, 1, 1),
      ROW(thHeaderItemPressed, teHeader, 1, 3), ROW(thHeaderItemLeftNormal, teHeader, 2, 1),
      ROW(thHeaderItemLeftPressed, teHeader, 2, 3), ROW(thHeaderItemRightNormal, teHeader, 3, 1),
      ROW(thHeaderItemRightPressed, teHeader, 3, 3), ROW(thHeaderSortArrowSortedUp, teHeader, 4, 1),
      ROW(thHeaderSortArrowSortedDown, teHeader, 4, 2),
      ROW(tlvListViewDontCare, teListView, 0, 1), ROW(tlvListViewRoot, teListView, 0, 2),
      ROW(tlvListItemNormal, teListView, 1, 1), ROW(tlvListItemSelectedNotFocus, teListView, 1, 5),
      ROW(tlvListGroup, teListView, 2, 1), ROW(tlvListDetail, teListView, 3, 1),
      ROW(tlvListSortedDetail, teListView, 4, 1), ROW(tlvEmptyText, teListView, 5, 1),
      ROW(tmMenuDontCare, teMenu, 0, 1), ROW(tmMenuRoot, teMenu, 0, 2), ROW(tmMenuItemNormal, teMenu, 1, 1),
      ROW(tmMenuItemDemoted, teMenu, 1, 3), ROW(tmMenuDropDown, teMenu, 2, 1), ROW(tmMenuBarItem, teMenu, 3, 1),
      ROW(tmMenuBarDropDown, teMenu, 4, 1), ROW(tmChevron, teMenu, 5, 1), ROW(tmSeparator, teMenu, 6, 1),
      ROW(tpPageDontCare, tePage, 0, 1), ROW(tpPageRoot, tePage, 0, 2), ROW(tpUpNormal, tePage, 1, 1),
      ROW(tpUpDisabled, tePage, 1, 4), ROW(tpDownNormal, tePage, 2, 1), ROW(tpDownDisabled, tePage, 2, 4),
      ROW(tpUpHorzNormal, tePage, 3, 1), ROW(tpUpHorzDisabled, tePage, 3, 4), ROW(tpDownHorzNormal, tePage, 4, 1),
      ROW(tpDownHorzDisabled, tePage, 4, 4),
      ROW(tpProgressDontCare, teProgress, 0, 1), ROW(tpProgressRoot, teProgress, 0, 2), ROW(tpBar, teProgress, 1, 1),
      ROW(tpBarVert, teProgress, 2, 1), ROW(tpChunk, teProgress, 3, 1), ROW(tpChunkVert, teProgress, 4, 1),
      ROW(trRebarDontCare, teRebar, 0, 1), ROW(trRebarRoot, teRebar, 0, 2), ROW(trGripper, teRebar, 1, 1),
      ROW(trGripperVert, teRebar, 2, 1), ROW(trBandNormal, teRebar, 3, 1), ROW(trBandHotChecked, teRebar, 3, 6),
      ROW(trChevronNormal, teRebar, 4, 1), ROW(trChevronDisabled, teRebar, 4, 4),
      ROW(trChevronVertNormal, teRebar, 5, 1), ROW(trChevronVertDisabled, teRebar, 5, 4),
      ROW(tsbScrollBarDontCare, teScrollBar, 0, 1), ROW(tsbScrollBarRoot, teScrollBar, 0, 2),
      ROW(tsbArrowBtnUpNormal, teScrollBar, 1, 1), ROW(tsbArrowBtnRightDisabled, teScrollBar, 1, 16),
      ROW(tsbThumbBtnHorzNormal, teScrollBar, 2, 1), ROW(tsbThumbBtnHorzDisabled, teScrollBar, 2, 4),
      ROW(tsbThumbBtnVertNormal, teScrollBar, 3, 1), ROW(tsbThumbBtnVertDisabled, teScrollBar, 3, 4),
      ROW(tsbLowerTrackHorzNormal, teScrollBar, 4, 1), ROW(tsbLowerTrackHorzDisabled, teScrollBar, 4, 4),
      ROW(tsbUpperTrackHorzNormal, teScrollBar, 5, 1), ROW(tsbUpperTrackHorzDisabled, teScrollBar, 5, 4),
      ROW(tsbLowerTrackVertNormal, teScrollBar, 6, 1), ROW(tsbLowerTrackVertDisabled, teScrollBar, 6, 4),
      ROW(tsbUpperTrackVertNormal, teScrollBar, 7, 1), ROW(tsbUpperTrackVertDisabled, teScrollBar, 7, 4),
      ROW(tsbGripperHorzNormal, teScrollBar, 8, 1), ROW(tsbGripperHorzDisabled, teScrollBar, 8, 4),
      ROW(tsbGripperVertNormal, teScrollBar, 9, 1), ROW(tsbGripperVertDisabled, teScrollBar, 9, 4),
      ROW(tsbSizeBoxRightAlign, teScrollBar, 10, 1), ROW(tsbSizeBoxLeftAlign, teScrollBar, 10, 2),
      ROW(tsSpinDontCare, teSpin, 0, 1), ROW(tsSpinRoot, teSpin, 0, 2), ROW(tsUpNormal, teSpin, 1, 1),
      ROW(tsUpDisabled, teSpin, 1, 4), ROW(tsDownNormal, teSpin, 2, 1), ROW(tsDownDisabled, teSpin, 2, 4),
      ROW(tsUpHorzNormal, teSpin, 3, 1), ROW(tsUpHorzDisabled, teSpin, 3, 4), ROW(tsDownHorzNormal, teSpin, 4, 1),
      ROW(tsDownHorzDisabled, teSpin, 4, 4),
      ROW(tspStartPanelDontCare, teStartPanel, 0, 1), ROW(tspStartPanelRoot, teStartPanel, 0, 2),
      ROW(tspUserPane, teStartPanel, 1, 1), ROW(tspMorePrograms, teStartPanel, 2, 1),
      ROW(tspMoreProgramsArrowNormal, teStartPanel, 3, 1), ROW(tspMoreProgramsArrowPressed, teStartPanel, 3, 3),
      ROW(tspProgList, teStartPanel, 4, 1), ROW(tspProgListSeparator, teStartPanel, 5, 1),
      ROW(tspPlacesList, teStartPanel, 6, 1), ROW(tspPlacesListSeparator, teStartPanel, 7, 1),
      ROW(tspLogOff, teStartPanel, 8, 1), ROW(tspLogOffButtonsNormal, teStartPanel, 9, 1),
      ROW(tspLogOffButtonsPressed, teStartPanel, 9, 3), ROW(tspUserPicture, teStartPanel, 10, 1),
      ROW(tspPreview, teStartPanel, 11, 1),
      ROW(tsStatusDontCare, teStatus, 0, 1), ROW(tsStatusRoot, teStatus, 0, 2), ROW(tsPane, teStatus, 1, 1),
      ROW(tsGripperPane, teStatus, 2, 1), ROW(tsGripper, teStatus, 3, 1),
      ROW(ttabTabDontCare, teTab, 0, 1), ROW(ttabTabRoot, teTab, 0, 2), ROW(ttabTabItemNormal, teTab, 1, 1),
      ROW(ttabTabItemFocused, teTab, 1, 5), ROW(ttabTabItemLeftEdgeNormal, teTab, 2, 1),
      ROW(ttabTabItemLeftEdgeFocused, teTab, 2, 5), ROW(ttabTabItemRightEdgeNormal, teTab, 3, 1),
      ROW(ttabTabItemRightEdgeFocused, teTab, 3, 5), ROW(ttabTabItemBothEdgeNormal, teTab, 4, 1),
      ROW(ttabTabItemBothEdgeFocused, teTab, 4, 5), ROW(ttabTopTabItemNormal, teTab, 5, 1),
      ROW(ttabTopTabItemFocused, teTab, 5, 5), ROW(ttabTopTabItemLeftEdgeNormal, teTab, 6, 1),
      ROW(ttabTopTabItemLeftEdgeFocused, teTab, 6, 5), ROW(ttabTopTabItemRightEdgeNormal, teTab, 7, 1),
      ROW(ttabTopTabItemRightEdgeFocused, teTab, 7, 5), ROW(ttabTopTabItemBothEdgeNormal, teTab, 8, 1),
      ROW(ttabTopTabItemBothEdgeFocused, teTab, 8, 5), ROW(ttabPane, teTab, 9, 1), ROW(ttabBody, teTab, 10, 1),
      ROW(ttdTaskBandDontCare, teTaskBand, 0, 1), ROW(ttdTaskBandRoot, teTaskBand, 0, 2),
      ROW(ttdGroupCount, teTaskBand, 1, 1), ROW(ttdFlashButton, teTaskBand, 2, 1),
      ROW(ttdFlashButtonGroupMenu, teTaskBand, 3, 1),
      ROW(ttbTaskBarDontCare, teTaskBar, 0, 1), ROW(ttbTaskBarRoot, teTaskBar, 0, 2),
      ROW(ttbBackgroundBottom, teTaskBar, 1, 1),
      ROW(ttToolBarDontCare, teToolBar, 0, 1), ROW(ttToolBarRoot, teToolBar, 0, 2),
      ROW(ttButtonNormal, teToolBar, 1, 1), ROW(ttButtonHotChecked, teToolBar, 1, 6),
      ROW(ttDropDownButtonNormal, teToolBar, 2, 1), ROW(ttDropDownButtonHotChecked, teToolBar, 2, 6),
      ROW(ttSplitButtonNormal, teToolBar, 3, 1), ROW(ttSplitButtonHotChecked, teToolBar, 3, 6),
      ROW(ttSplitButtonDropDownNormal, teToolBar, 4, 1), ROW(ttSplitButtonDropDownHotChecked, teToolBar, 4, 6),
      ROW(ttSeparatorNormal, teToolBar, 5, 1), ROW(ttSeparatorHotChecked, teToolBar, 5, 6),
      ROW(ttSeparatorVertNormal, teToolBar, 6, 1), ROW(ttSeparatorVertHotChecked, teToolBar, 6, 6),
      ROW(tttToolTipDontCare, teToolTip, 0, 1), ROW(tttToolTipRoot, teToolTip, 0, 2),
      ROW(tttStandardNormal, teToolTip, 1, 1), ROW(tttStandardLink, teToolTip, 1, 2),
      ROW(tttStandardTitleNormal, teToolTip, 2, 1), ROW(tttStandardTitleLink, teToolTip, 2, 2),
      ROW(tttBalloonNormal, teToolTip, 3, 1), ROW(tttBalloonLink, teToolTip, 3, 2),
      ROW(tttBalloonTitleNormal, teToolTip, 4, 1), ROW(tttBalloonTitleLink, teToolTip, 4, 2),
      ROW(tttCloseNormal, teToolTip, 5, 1), ROW(tttClosePressed, teToolTip, 5, 3),
      ROW(ttkTrackBarDontCare, teTrackBar, 0, 1), ROW(ttkTrackBarRoot, teTrackBar, 0, 2),
      ROW(ttkTrackNormal, teTrackBar, 1, 1), ROW(ttkTrackVertNormal, teTrackBar, 2, 1),
      ROW(ttkThumbNormal, teTrackBar, 3, 1), ROW(ttkThumbDisabled, teTrackBar, 3, 5),
      ROW(ttkThumbBottomNormal, teTrackBar, 4, 1), ROW(ttkThumbBottomDisabled, teTrackBar, 4, 5),
      ROW(ttkThumbTopNormal, teTrackBar, 5, 1), ROW(ttkThumbTopDisabled, teTrackBar, 5, 5),
      ROW(ttkThumbVertNormal, teTrackBar, 6, 1), ROW(ttkThumbVertDisabled, teTrackBar, 6, 5),
      ROW(ttkThumbLeftNormal, teTrackBar, 7, 1), ROW(ttkThumbLeftDisabled, teTrackBar, 7, 5),
      ROW(ttkThumbRightNormal, teTrackBar, 8, 1), ROW(ttkThumbRightDisabled, teTrackBar, 8, 5),
      ROW(ttkTicsNormal, teTrackBar, 9, 1), ROW(ttkTicsVertNormal, teTrackBar, 10, 1),
      ROW(ttnTrayNotifyDontCare, teTrayNotify, 0, 1), ROW(ttnTrayNotifyRoot, teTrayNotify, 0, 2),
      ROW(ttnBackground, teTrayNotify, 1, 1), ROW(ttnAnimBackground, teTrayNotify, 2, 1),
      ROW(ttvTreeViewDontCare, teTreeview, 0, 1), ROW(ttvTreeViewRoot, teTreeview, 0, 2),
      ROW(ttvTreeItemNormal, teTreeview, 1, 1), ROW(ttvTreeItemSelectedNotFocus, teTreeview, 1, 5),
      ROW(ttvGlyphClosed, teTreeview, 2, 1), ROW(ttvGlyphOpened, teTreeview, 2, 2), ROW(ttvBranch, teTreeview, 3, 1),
      ROW(twWindowDontCare, teWindow, 0, 1), ROW(twWindowRoot, teWindow, 0, 2), ROW(twCaptionActive, teWindow, 1, 1),
      ROW(twCaptionDisabled, teWindow, 1, 3), ROW(twSmallCaptionActive, teWindow, 2, 1),
      ROW(twSmallCaptionDisabled, teWindow, 2, 3), ROW(twMinCaptionActive, teWindow, 3, 1),
      ROW(twMinCaptionDisabled, teWindow, 3, 3), ROW(twSmallMinCaptionActive, teWindow, 4, 1),
      ROW(twSmallMinCaptionDisabled, teWindow, 4, 3), ROW(twMaxCaptionActive, teWindow, 5, 1),
      ROW(twMaxCaptionDisabled, teWindow, 5, 3), ROW(twSmallMaxCaptionActive, teWindow, 6, 1),
      ROW(twSmallMaxCaptionDisabled, teWindow, 6, 3), ROW(twFrameLeftActive, teWindow, 7, 1),
      ROW(twFrameLeftInactive, teWindow, 7, 2), ROW(twFrameRightActive, teWindow, 8, 1),
      ROW(twFrameRightInactive, teWindow, 8, 2), ROW(twFrameBottomActive, teWindow, 9, 1),
      ROW(twFrameBottomInactive, teWindow, 9, 2), ROW(twSmallFrameLeftActive, teWindow, 10, 1),
      ROW(twSmallFrameLeftInactive, teWindow, 10, 2), ROW(twSmallFrameRightActive, teWindow, 11, 1),
      ROW(twSmallFrameRightInactive, teWindow, 11, 2), ROW(twSmallFrameBottomActive, teWindow, 12, 1),
      ROW(twSmallFrameBottomInactive, teWindow, 12, 2), ROW(twSysButtonNormal, teWindow, 13, 1),
      ROW(twSysButtonInactive, teWindow, 13, 5), ROW(twMDISysButtonNormal, teWindow, 14, 1),
      ROW(twMDISysButtonInactive, teWindow, 14, 5), ROW(twMinButtonNormal, teWindow, 15, 1),
      ROW(twMinButtonInactive, teWindow, 15, 5), ROW(twMDIMinButtonNormal, teWindow, 16, 1),
      ROW(twMDIMinButtonInactive, teWindow, 16, 5), ROW(twMaxButtonNormal, teWindow, 17, 1),
      ROW(twMaxButtonInactive, teWindow, 17, 5), ROW(twCloseButtonNormal, teWindow, 18, 1),
      ROW(twCloseButtonInactive, teWindow, 18, 5), ROW(twSmallCloseButtonNormal, teWindow, 19, 1),
      ROW(twSmallCloseButtonInactive, teWindow, 19, 5), ROW(twMDICloseButtonNormal, teWindow, 20, 1),
      ROW(twMDICloseButtonInactive, teWindow, 20, 5), ROW(twRestoreButtonNormal, teWindow, 21, 1),
      ROW(twRestoreButtonInactive, teWindow, 21, 5), ROW(twMDIRestoreButtonNormal, teWindow, 22, 1),
      ROW(twMDIRestoreButtonInactive, teWindow, 22, 5), ROW(twHelpButtonNormal, teWindow, 23, 1),
      ROW(twHelpButtonInactive, teWindow, 23, 5), ROW(twMDIHelpButtonNormal, teWindow, 24, 1),
      ROW(twMDIHelpButtonInactive, teWindow, 24, 5), ROW(twHorzScrollNormal, teWindow, 25, 1),
      ROW(twHorzScrollDisabled, teWindow, 25, 4), ROW(twHorzThumbNormal, teWindow, 26, 1),
      ROW(twHorzThumbDisabled, teWindow, 26, 4), ROW(twVertScrollNormal, teWindow, 27, 1),
      ROW(twVertScrollDisabled, teWindow, 27, 4), ROW(twVertThumbNormal, teWindow, 28, 1),
      ROW(twVertThumbDisabled, teWindow, 28, 4), ROW(twDialog, teWindow, 29, 1),
      ROW(twCaptionSizingTemplate, teWindow, 30, 1), ROW(twSmallCaptionSizingTemplate, teWindow, 31, 1),
      ROW(twFrameLeftSizingTemplate, teWindow, 32, 1), ROW(twSmallFrameLeftSizingTemplate, teWindow, 33, 1),
      ROW(twFrameRightSizingTemplate, teWindow, 34, 1), ROW(twSmallFrameRightSizingTemplate, teWindow, 35, 1),
      ROW(twFrameBottomSizingTemplate, teWindow, 36, 1), ROW(twSmallFrameBottomSizingTemplate, teWindow, 37, 1),
};
#undef ROW

// Compares field by field instead of whole triples, so a failure tells a wrong element, a wrong
// part and a wrong state apart. A wrong part usually points at the length of an earlier run, a
// wrong state alone at the length of this one or at the order of the names.
TEST(ThemedElements, EveryRunStartsAndEndsWhereItsNamesSay) {
  for (const TDetailsRow& row : kDetailsRows) {
    // The trace lives until the end of the loop body, so each failure carries just its own row's
    // name.
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Got.Element, row.Want.Element);
    EXPECT_EQ(row.Got.Part, row.Want.Part);
    EXPECT_EQ(row.Got.State, row.Want.State);
  }
}

// Covers the edges of the lookup by element and plain ordinal: the last valid ordinal, the first
// one past the end, one far past it, and an element that is not in the table. None of these fails
// or throws; the answer is a triple with part 0 that still carries the element asked for.
TEST(ThemedElements, OrdinalsOutsideTheRunsArePartZero) {
  // The enumeration's count is where its last run ends.
  EXPECT_EQ(ThemedElementValueCount(teButton), 30);
  // The sum of the run lengths: 2 leading values, 6 caption parts of 3 states (18), 6 frame parts
  // of 2 (12), 12 button parts of 5 (60), 4 scroll parts of 4 (16) and 9 parts of 1 give 117.
  // Adding a state to any window part changes this number.
  EXPECT_EQ(ThemedElementValueCount(teWindow), 117);
  // Valid button ordinals are 0 to 29, so 30 is the first one outside. It gets part 0 and state
  // ordinal + 1, the same rule that turns the leading values 0 and 1 into states 1 and 2. The
  // extra parentheses are needed because the preprocessor would otherwise split the braced triple
  // into several macro arguments at its commas.
  EXPECT_EQ(ThemedElementDetails(teButton, 30), (TThemedElementDetails{teButton, 0, 31}));
  // The state follows ordinal + 1 here too, and 256 no longer fits in a byte, so this also shows
  // that State does not wrap to 0.
  EXPECT_EQ(ThemedElementDetails(teWindow, 255), (TThemedElementDetails{teWindow, 0, 256}));
  // The other side of the edge: with 117 values, 116 is the last valid ordinal and still belongs
  // to a real part, the one with the highest number.
  EXPECT_EQ(ThemedElementDetails(teWindow, 116), (TThemedElementDetails{teWindow, 37, 1}));
  // An element value outside the 24 kinds has no runs at all.
  const auto stray = static_cast<TThemedElement>(24);
  // A count of 0 means that no ordinal is valid for this element, so a loop up to the count does
  // nothing.
  EXPECT_EQ(ThemedElementValueCount(stray), 0);
  // The state is 0 here, not 5 + 1 = 6: the ordinal + 1 rule holds for the known elements only.
  // State 0 therefore tells an unknown element from a known one with an ordinal out of range.
  EXPECT_EQ(ThemedElementDetails(stray, 5), (TThemedElementDetails{stray, 0, 0}));
}

// The array of class names is indexed by the element's value, so its order must match the
// enumeration. A name inserted, dropped or swapped in one of the two shifts the entries after it;
// the samples at the start, in the middle and at the end are there to catch that.
TEST(ThemedElements, ClassNamesFollowTheElementOrder) {
  // Wrapping the entry in a string makes the comparison one of text. Two bare character pointers
  // would be compared by address.
  EXPECT_EQ(std::u16string(ThemedElementClassNames[teButton]), u"button");
  EXPECT_EQ(std::u16string(ThemedElementClassNames[teExplorerBar]), u"explorerbar");
  EXPECT_EQ(std::u16string(ThemedElementClassNames[teTrayNotify]), u"traynotify");
  // The last element, so an entry too many or too few anywhere before it shows here.
  EXPECT_EQ(std::u16string(ThemedElementClassNames[teWindow]), u"window");
}

// The ordinal the renderers use comes from a table of its own, not from the run table. For parts
// it knows the two agree, but for the others it falls back to a small number, and the special
// cases are not the same from element to element. The rows fix those answers as they are, so that
// a tidier formula cannot replace the table unnoticed.
TEST(ThemedElements, RendererOrdinalsFollowTheirOwnTable) {
  struct Row {
    // The input triple. It need not come from an enumerator: some rows use state 0 or a part and
    // state pair that the run table does not produce.
    TThemedElementDetails Details;
    // The expected result. Several triples may share one, as with combo box (1, 4) and (0, 4),
    // which both give 5, so the mapping cannot be reversed in general.
    int Ordinal;
  };
  // For a known part the result is the part's base plus the state. Push buttons have base 1, so
  // state 1 gives 2 and the unused state 0 gives 1. Window part 19 gives 62 to 66 for states 1 to
  // 5, exactly its place in the runs, while part 18 state 2 gives 1 although its run ordinal is
  // 58. Group boxes and the clock give 0. Part 0 has no common rule: header (0, 0) gives 2 and (0,
  // 1) gives 0, while tree view (0, 1) gives 1.
  const Row rows[] = {
      {{teButton, 1, 1}, 2},   {{teTab, 10, 1}, 43},    {{teButton, 3, 12}, 26},  {{teButton, 4, 1}, 0},
      {{teButton, 0, 2}, 1},   {{teButton, 1, 0}, 1},   {{teEdit, 0, 0}, 0},      {{teEdit, 2, 1}, 9},
      {{teComboBox, 1, 4}, 5}, {{teComboBox, 0, 4}, 5}, {{teComboBox, 0, 2}, 1},  {{teComboBox, 2, 3}, 2},
      {{teWindow, 19, 1}, 62}, {{teWindow, 19, 5}, 66}, {{teWindow, 18, 2}, 1},   {{teHeader, 0, 0}, 2},
      {{teHeader, 0, 1}, 0},   {{teHeader, 4, 2}, 12},  {{teTreeview, 0, 1}, 1},  {{teTreeview, 3, 1}, 9},
      {{teTrackBar, 0, 1}, 0}, {{teTrackBar, 10, 1}, 35}, {{teScrollBar, 10, 2}, 51}, {{teToolBar, 6, 6}, 37},
      {{teProgress, 4, 1}, 5}, {{teSpin, 4, 4}, 17},    {{teStatus, 3, 1}, 4},    {{teClock, 1, 1}, 0},
  };
  for (const Row& row : rows) {
    // The rows have no names, so the trace is put together from the triple itself. The cast prints
    // the element as its number.
    SCOPED_TRACE(testing::Message() << int(row.Details.Element) << " " << row.Details.Part << " "
                                    << row.Details.State);
    EXPECT_EQ(ThemedDetailOrdinal(row.Details), row.Ordinal);
  }
}

// Where the renderers' table knows a kind, it is the inverse of the runs.
TEST(ThemedElements, RendererOrdinalsInvertTheRunsOfTheKindsTheyDraw) {
  // One element together with the range of ordinals for which the round trip must hold.
  struct Span {
    TThemedElement Element;
    int Last;  // the last ordinal the renderers' table covers
  };
  // Window and clock are left out because the previous test shows parts of them that fall back to
  // 0 or 1 and so cannot come back. The button range stops at 26, the last check box state, since
  // group boxes from 27 on give 0. For the other elements the number is the last value of the
  // enumeration, for example 43 for tabs: 2 leading values, 8 parts of 5 and 2 single ones make 44
  // values. A longer run must be followed by a larger number here.
  const Span spans[] = {{teButton, 26},    {teEdit, 9},      {teHeader, 12},   {teProgress, 5},
                        {teScrollBar, 51}, {teSpin, 17},     {teStatus, 4},    {teTab, 43},
                        {teToolBar, 37},   {teTrackBar, 35}, {teTreeview, 9}, {teComboBox, 5}};
  // Starts at 2 because ordinals 0 and 1 are the leading values with part 0, where the round trip
  // does not hold for every element: tree view ordinal 0 becomes (0, 1), which the renderers'
  // table turns into 1.
  for (const Span& span : spans)
    for (int ordinal = 2; ordinal <= span.Last; ++ordinal) {
      SCOPED_TRACE(testing::Message() << int(span.Element) << " " << ordinal);
      // Goes from ordinal to triple through the runs and back through the renderers' table. Button
      // ordinal 7 becomes (2, 1), the first radio button state, and must return as 7. This ties
      // the two tables together, so a change to the runs of these elements needs the same change
      // in the other table.
      EXPECT_EQ(ThemedDetailOrdinal(ThemedElementDetails(span.Element, ordinal)), ordinal);
    }
}

}  // namespace
