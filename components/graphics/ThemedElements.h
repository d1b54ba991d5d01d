// The visual-styles element kinds with their class names, the 24 element enumerations, and the
// conversions between an element value and the platform's (element, part, state) triple.
//
// Each enumeration is built the same way: value 0 is the element's don't-care value, value 1 its
// root value, then, part by part in the order of the platform's part numbers, one value per state
// of the part in state-number order (a part without states has one value). A value's name is the
// element's prefix, the part and the state. The number of values of each part comes from the
// element's run table (ThemedElements.cpp); where the platform's schema lists fewer states than
// the run holds, the missing state words are those of a sibling part: the explorer bar's header
// close button takes the header pin's six, the rebar's band the tool bar's six, the rebar's
// chevrons the four of the spin buttons, the tool tip's titles the standard tip's two, the page
// buttons the spin buttons' four, and the window's caption buttons add "Inactive" after the
// schema's four.
#pragma once

#include <cstdint>
#include <type_traits>

// The element kinds, one byte.
enum TThemedElement : std::uint8_t {
  teButton, teClock, teComboBox, teEdit, teExplorerBar, teHeader, teListView, teMenu, tePage, teProgress, teRebar,
  teScrollBar, teSpin, teStartPanel, teStatus, teTab, teTaskBand, teTaskBar, teToolBar, teToolTip, teTrackBar,
  teTrayNotify, teTreeview, teWindow
};
inline constexpr int kThemedElementCount = 24;

// The visual-styles class name of each element kind, as OpenThemeData takes it ("button" ...).
extern const char16_t* const ThemedElementClassNames[kThemedElementCount];

// A themed part: the element kind with the platform's part and state numbers.
struct TThemedElementDetails {
  TThemedElement Element = teButton;
  int Part = 0;
  int State = 0;
  friend constexpr bool operator==(const TThemedElementDetails&, const TThemedElementDetails&) = default;
};

// ---------------------------------------------------------------------------------------------
// The element enumerations
// ---------------------------------------------------------------------------------------------

enum TThemedButton : std::uint8_t {
  tbButtonDontCare, tbButtonRoot, tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed, tbPushButtonDisabled,
  tbPushButtonDefaulted, tbRadioButtonUncheckedNormal, tbRadioButtonUncheckedHot, tbRadioButtonUncheckedPressed,
  tbRadioButtonUncheckedDisabled, tbRadioButtonCheckedNormal, tbRadioButtonCheckedHot, tbRadioButtonCheckedPressed,
  tbRadioButtonCheckedDisabled, tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot, tbCheckBoxUncheckedPressed,
  tbCheckBoxUncheckedDisabled, tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed,
  tbCheckBoxCheckedDisabled, tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed,
  tbCheckBoxMixedDisabled, tbGroupBoxNormal, tbGroupBoxDisabled, tbUserButton
};
enum TThemedClock : std::uint8_t {
  tcClockDontCare, tcClockRoot, tcTimeNormal
};
enum TThemedComboBox : std::uint8_t {
  tcComboBoxDontCare, tcComboBoxRoot, tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed,
  tcDropDownButtonDisabled
};
enum TThemedEdit : std::uint8_t {
  teEditDontCare, teEditRoot, teEditTextNormal, teEditTextHot, teEditTextSelected, teEditTextDisabled,
  teEditTextFocused, teEditTextReadOnly, teEditTextAssist, teEditCaret
};
enum TThemedExplorerBar : std::uint8_t {
  tebExplorerBarDontCare, tebExplorerBarRoot, tebHeaderBackgroundNormal, tebHeaderBackgroundHot,
  tebHeaderBackgroundPressed, tebHeaderCloseNormal, tebHeaderCloseHot, tebHeaderClosePressed,
  tebHeaderCloseSelectedNormal, tebHeaderCloseSelectedHot, tebHeaderCloseSelectedPressed, tebHeaderPinNormal,
  tebHeaderPinHot, tebHeaderPinPressed, tebIEBarMenuNormal, tebIEBarMenuHot, tebIEBarMenuPressed,
  tebNormalGroupBackground, tebNormalGroupCollapseNormal, tebNormalGroupCollapseHot, tebNormalGroupCollapsePressed,
  tebNormalGroupExpandNormal, tebNormalGroupExpandHot, tebNormalGroupExpandPressed, tebNormalGroupHead,
  tebSpecialGroupBackground, tebSpecialGroupCollapseNormal, tebSpecialGroupCollapseHot,
  tebSpecialGroupCollapsePressed, tebSpecialGroupExpandNormal, tebSpecialGroupExpandHot, tebSpecialGroupExpandPressed,
  tebSpecialGroupHead
};
enum TThemedHeader : std::uint8_t {
  thHeaderDontCare, thHeaderRoot, thHeaderItemNormal, thHeaderItemHot, thHeaderItemPressed, thHeaderItemLeftNormal,
  thHeaderItemLeftHot, thHeaderItemLeftPressed, thHeaderItemRightNormal, thHeaderItemRightHot,
  thHeaderItemRightPressed, thHeaderSortArrowSortedUp, thHeaderSortArrowSortedDown
};
enum TThemedListview : std::uint8_t {
  tlvListViewDontCare, tlvListViewRoot, tlvListItemNormal, tlvListItemHot, tlvListItemSelected, tlvListItemDisabled,
  tlvListItemSelectedNotFocus, tlvListGroup, tlvListDetail, tlvListSortedDetail, tlvEmptyText
};
enum TThemedMenu : std::uint8_t {
  tmMenuDontCare, tmMenuRoot, tmMenuItemNormal, tmMenuItemSelected, tmMenuItemDemoted, tmMenuDropDown, tmMenuBarItem,
  tmMenuBarDropDown, tmChevron, tmSeparator
};
enum TThemedPage : std::uint8_t {
  tpPageDontCare, tpPageRoot, tpUpNormal, tpUpHot, tpUpPressed, tpUpDisabled, tpDownNormal, tpDownHot, tpDownPressed,
  tpDownDisabled, tpUpHorzNormal, tpUpHorzHot, tpUpHorzPressed, tpUpHorzDisabled, tpDownHorzNormal, tpDownHorzHot,
  tpDownHorzPressed, tpDownHorzDisabled
};
enum TThemedProgress : std::uint8_t {
  tpProgressDontCare, tpProgressRoot, tpBar, tpBarVert, tpChunk, tpChunkVert
};
enum TThemedRebar : std::uint8_t {
  trRebarDontCare, trRebarRoot, trGripper, trGripperVert, trBandNormal, trBandHot, trBandPressed, trBandDisabled,
  trBandChecked, trBandHotChecked, trChevronNormal, trChevronHot, trChevronPressed, trChevronDisabled,
  trChevronVertNormal, trChevronVertHot, trChevronVertPressed, trChevronVertDisabled
};
enum TThemedScrollBar : std::uint8_t {
  tsbScrollBarDontCare, tsbScrollBarRoot, tsbArrowBtnUpNormal, tsbArrowBtnUpHot, tsbArrowBtnUpPressed,
  tsbArrowBtnUpDisabled, tsbArrowBtnDownNormal, tsbArrowBtnDownHot, tsbArrowBtnDownPressed, tsbArrowBtnDownDisabled,
  tsbArrowBtnLeftNormal, tsbArrowBtnLeftHot, tsbArrowBtnLeftPressed, tsbArrowBtnLeftDisabled, tsbArrowBtnRightNormal,
  tsbArrowBtnRightHot, tsbArrowBtnRightPressed, tsbArrowBtnRightDisabled, tsbThumbBtnHorzNormal, tsbThumbBtnHorzHot,
  tsbThumbBtnHorzPressed, tsbThumbBtnHorzDisabled, tsbThumbBtnVertNormal, tsbThumbBtnVertHot, tsbThumbBtnVertPressed,
  tsbThumbBtnVertDisabled, tsbLowerTrackHorzNormal, tsbLowerTrackHorzHot, tsbLowerTrackHorzPressed,
  tsbLowerTrackHorzDisabled, tsbUpperTrackHorzNormal, tsbUpperTrackHorzHot, tsbUpperTrackHorzPressed,
  tsbUpperTrackHorzDisabled, tsbLowerTrackVertNormal, tsbLowerTrackVertHot, tsbLowerTrackVertPressed,
  tsbLowerTrackVertDisabled, tsbUpperTrackVertNormal, tsbUpperTrackVertHot, tsbUpperTrackVertPressed,
  tsbUpperTrackVertDisabled, tsbGripperHorzNormal, tsbGripperHorzHot, tsbGripperHorzPressed, tsbGripperHorzDisabled,
  tsbGripperVertNormal, tsbGripperVertHot, tsbGripperVertPressed, tsbGripperVertDisabled, tsbSizeBoxRightAlign,
  tsbSizeBoxLeftAlign
};
enum TThemedSpin : std::uint8_t {
  tsSpinDontCare, tsSpinRoot, tsUpNormal, tsUpHot, tsUpPressed, tsUpDisabled, tsDownNormal, tsDownHot, tsDownPressed,
  tsDownDisabled, tsUpHorzNormal, tsUpHorzHot, tsUpHorzPressed, tsUpHorzDisabled, tsDownHorzNormal, tsDownHorzHot,
  tsDownHorzPressed, tsDownHorzDisabled
};
enum TThemedStartPanel : std::uint8_t {
  tspStartPanelDontCare, tspStartPanelRoot, tspUserPane, tspMorePrograms, tspMoreProgramsArrowNormal,
  tspMoreProgramsArrowHot, tspMoreProgramsArrowPressed, tspProgList, tspProgListSeparator, tspPlacesList,
  tspPlacesListSeparator, tspLogOff, tspLogOffButtonsNormal, tspLogOffButtonsHot, tspLogOffButtonsPressed,
  tspUserPicture, tspPreview
};
enum TThemedStatus : std::uint8_t {
  tsStatusDontCare, tsStatusRoot, tsPane, tsGripperPane, tsGripper
};
enum TThemedTab : std::uint8_t {
  ttabTabDontCare, ttabTabRoot, ttabTabItemNormal, ttabTabItemHot, ttabTabItemSelected, ttabTabItemDisabled,
  ttabTabItemFocused, ttabTabItemLeftEdgeNormal, ttabTabItemLeftEdgeHot, ttabTabItemLeftEdgeSelected,
  ttabTabItemLeftEdgeDisabled, ttabTabItemLeftEdgeFocused, ttabTabItemRightEdgeNormal, ttabTabItemRightEdgeHot,
  ttabTabItemRightEdgeSelected, ttabTabItemRightEdgeDisabled, ttabTabItemRightEdgeFocused, ttabTabItemBothEdgeNormal,
  ttabTabItemBothEdgeHot, ttabTabItemBothEdgeSelected, ttabTabItemBothEdgeDisabled, ttabTabItemBothEdgeFocused,
  ttabTopTabItemNormal, ttabTopTabItemHot, ttabTopTabItemSelected, ttabTopTabItemDisabled, ttabTopTabItemFocused,
  ttabTopTabItemLeftEdgeNormal, ttabTopTabItemLeftEdgeHot, ttabTopTabItemLeftEdgeSelected,
  ttabTopTabItemLeftEdgeDisabled, ttabTopTabItemLeftEdgeFocused, ttabTopTabItemRightEdgeNormal,
  ttabTopTabItemRightEdgeHot, ttabTopTabItemRightEdgeSelected, ttabTopTabItemRightEdgeDisabled,
  ttabTopTabItemRightEdgeFocused, ttabTopTabItemBothEdgeNormal, ttabTopTabItemBothEdgeHot,
  ttabTopTabItemBothEdgeSelected, ttabTopTabItemBothEdgeDisabled, ttabTopTabItemBothEdgeFocused, ttabPane, ttabBody
};
enum TThemedTaskBand : std::uint8_t {
  ttdTaskBandDontCare, ttdTaskBandRoot, ttdGroupCount, ttdFlashButton, ttdFlashButtonGroupMenu
};
enum TThemedTaskBar : std::uint8_t {
  ttbTaskBarDontCare, ttbTaskBarRoot, ttbBackgroundBottom
};
enum TThemedToolBar : std::uint8_t {
  ttToolBarDontCare, ttToolBarRoot, ttButtonNormal, ttButtonHot, ttButtonPressed, ttButtonDisabled, ttButtonChecked,
  ttButtonHotChecked, ttDropDownButtonNormal, ttDropDownButtonHot, ttDropDownButtonPressed, ttDropDownButtonDisabled,
  ttDropDownButtonChecked, ttDropDownButtonHotChecked, ttSplitButtonNormal, ttSplitButtonHot, ttSplitButtonPressed,
  ttSplitButtonDisabled, ttSplitButtonChecked, ttSplitButtonHotChecked, ttSplitButtonDropDownNormal,
  ttSplitButtonDropDownHot, ttSplitButtonDropDownPressed, ttSplitButtonDropDownDisabled, ttSplitButtonDropDownChecked,
  ttSplitButtonDropDownHotChecked, ttSeparatorNormal, ttSeparatorHot, ttSeparatorPressed, ttSeparatorDisabled,
  ttSeparatorChecked, ttSeparatorHotChecked, ttSeparatorVertNormal, ttSeparatorVertHot, ttSeparatorVertPressed,
  ttSeparatorVertDisabled, ttSeparatorVertChecked, ttSeparatorVertHotChecked
};
enum TThemedToolTip : std::uint8_t {
  tttToolTipDontCare, tttToolTipRoot, tttStandardNormal, tttStandardLink, tttStandardTitleNormal,
  tttStandardTitleLink, tttBalloonNormal, tttBalloonLink, tttBalloonTitleNormal, tttBalloonTitleLink, tttCloseNormal,
  tttCloseHot, tttClosePressed
};
enum TThemedTrackBar : std::uint8_t {
  ttkTrackBarDontCare, ttkTrackBarRoot, ttkTrackNormal, ttkTrackVertNormal, ttkThumbNormal, ttkThumbHot,
  ttkThumbPressed, ttkThumbFocused, ttkThumbDisabled, ttkThumbBottomNormal, ttkThumbBottomHot, ttkThumbBottomPressed,
  ttkThumbBottomFocused, ttkThumbBottomDisabled, ttkThumbTopNormal, ttkThumbTopHot, ttkThumbTopPressed,
  ttkThumbTopFocused, ttkThumbTopDisabled, ttkThumbVertNormal, ttkThumbVertHot, ttkThumbVertPressed,
  ttkThumbVertFocused, ttkThumbVertDisabled, ttkThumbLeftNormal, ttkThumbLeftHot, ttkThumbLeftPressed,
  ttkThumbLeftFocused, ttkThumbLeftDisabled, ttkThumbRightNormal, ttkThumbRightHot, ttkThumbRightPressed,
  ttkThumbRightFocused, ttkThumbRightDisabled, ttkTicsNormal, ttkTicsVertNormal
};
enum TThemedTrayNotify : std::uint8_t {
  ttnTrayNotifyDontCare, ttnTrayNotifyRoot, ttnBackground, ttnAnimBackground
};
enum TThemedTreeview : std::uint8_t {
  ttvTreeViewDontCare, ttvTreeViewRoot, ttvTreeItemNormal, ttvTreeItemHot, ttvTreeItemSelected, ttvTreeItemDisabled,
  ttvTreeItemSelectedNotFocus, ttvGlyphClosed, ttvGlyphOpened, ttvBranch
};
enum TThemedWindow : std::uint8_t {
  twWindowDontCare, twWindowRoot, twCaptionActive, twCaptionInactive, twCaptionDisabled, twSmallCaptionActive,
  twSmallCaptionInactive, twSmallCaptionDisabled, twMinCaptionActive, twMinCaptionInactive, twMinCaptionDisabled,
  twSmallMinCaptionActive, twSmallMinCaptionInactive, twSmallMinCaptionDisabled, twMaxCaptionActive,
  twMaxCaptionInactive, twMaxCaptionDisabled, twSmallMaxCaptionActive, twSmallMaxCaptionInactive,
  twSmallMaxCaptionDisabled, twFrameLeftActive, twFrameLeftInactive, twFrameRightActive, twFrameRightInactive,
  twFrameBottomActive, twFrameBottomInactive, twSmallFrameLeftActive, twSmallFrameLeftInactive,
  twSmallFrameRightActive, twSmallFrameRightInactive, twSmallFrameBottomActive, twSmallFrameBottomInactive,
  twSysButtonNormal, twSysButtonHot, twSysButtonPushed, twSysButtonDisabled, twSysButtonInactive,
  twMDISysButtonNormal, twMDISysButtonHot, twMDISysButtonPushed, twMDISysButtonDisabled, twMDISysButtonInactive,
  twMinButtonNormal, twMinButtonHot, twMinButtonPushed, twMinButtonDisabled, twMinButtonInactive,
  twMDIMinButtonNormal, twMDIMinButtonHot, twMDIMinButtonPushed, twMDIMinButtonDisabled, twMDIMinButtonInactive,
  twMaxButtonNormal, twMaxButtonHot, twMaxButtonPushed, twMaxButtonDisabled, twMaxButtonInactive, twCloseButtonNormal,
  twCloseButtonHot, twCloseButtonPushed, twCloseButtonDisabled, twCloseButtonInactive, twSmallCloseButtonNormal,
  twSmallCloseButtonHot, twSmallCloseButtonPushed, twSmallCloseButtonDisabled, twSmallCloseButtonInactive,
  twMDICloseButtonNormal, twMDICloseButtonHot, twMDICloseButtonPushed, twMDICloseButtonDisabled,
  twMDICloseButtonInactive, twRestoreButtonNormal, twRestoreButtonHot, twRestoreButtonPushed, twRestoreButtonDisabled,
  twRestoreButtonInactive, twMDIRestoreButtonNormal, twMDIRestoreButtonHot, twMDIRestoreButtonPushed,
  twMDIRestoreButtonDisabled, twMDIRestoreButtonInactive, twHelpButtonNormal, twHelpButtonHot, twHelpButtonPushed,
  twHelpButtonDisabled, twHelpButtonInactive, twMDIHelpButtonNormal, twMDIHelpButtonHot, twMDIHelpButtonPushed,
  twMDIHelpButtonDisabled, twMDIHelpButtonInactive, twHorzScrollNormal, twHorzScrollHot, twHorzScrollPushed,
  twHorzScrollDisabled, twHorzThumbNormal, twHorzThumbHot, twHorzThumbPushed, twHorzThumbDisabled, twVertScrollNormal,
  twVertScrollHot, twVertScrollPushed, twVertScrollDisabled, twVertThumbNormal, twVertThumbHot, twVertThumbPushed,
  twVertThumbDisabled, twDialog, twCaptionSizingTemplate, twSmallCaptionSizingTemplate, twFrameLeftSizingTemplate,
  twSmallFrameLeftSizingTemplate, twFrameRightSizingTemplate, twSmallFrameRightSizingTemplate,
  twFrameBottomSizingTemplate, twSmallFrameBottomSizingTemplate
};

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

// The element kind and the number of values of each enumeration.
template <class E>
struct TThemedEnum;
#define KESTRUM_THEMED_ENUM(Type, ElementKind, Last)                      \
  template <>                                                              \
  struct TThemedEnum<Type> {                                               \
    static constexpr TThemedElement Element = ElementKind;                 \
    static constexpr int Count = static_cast<int>(Last) + 1;               \
  };
KESTRUM_THEMED_ENUM(TThemedButton, teButton, tbUserButton)
KESTRUM_THEMED_ENUM(TThemedClock, teClock, tcTimeNormal)
KESTRUM_THEMED_ENUM(TThemedComboBox, teComboBox, tcDropDownButtonDisabled)
KESTRUM_THEMED_ENUM(TThemedEdit, teEdit, teEditCaret)
KESTRUM_THEMED_ENUM(TThemedExplorerBar, teExplorerBar, tebSpecialGroupHead)
KESTRUM_THEMED_ENUM(TThemedHeader, teHeader, thHeaderSortArrowSortedDown)
KESTRUM_THEMED_ENUM(TThemedListview, teListView, tlvEmptyText)
KESTRUM_THEMED_ENUM(TThemedMenu, teMenu, tmSeparator)
KESTRUM_THEMED_ENUM(TThemedPage, tePage, tpDownHorzDisabled)
KESTRUM_THEMED_ENUM(TThemedProgress, teProgress, tpChunkVert)
KESTRUM_THEMED_ENUM(TThemedRebar, teRebar, trChevronVertDisabled)
KESTRUM_THEMED_ENUM(TThemedScrollBar, teScrollBar, tsbSizeBoxLeftAlign)
KESTRUM_THEMED_ENUM(TThemedSpin, teSpin, tsDownHorzDisabled)
KESTRUM_THEMED_ENUM(TThemedStartPanel, teStartPanel, tspPreview)
KESTRUM_THEMED_ENUM(TThemedStatus, teStatus, tsGripper)
KESTRUM_THEMED_ENUM(TThemedTab, teTab, ttabBody)
KESTRUM_THEMED_ENUM(TThemedTaskBand, teTaskBand, ttdFlashButtonGroupMenu)
KESTRUM_THEMED_ENUM(TThemedTaskBar, teTaskBar, ttbBackgroundBottom)
KESTRUM_THEMED_ENUM(TThemedToolBar, teToolBar, ttSeparatorVertHotChecked)
KESTRUM_THEMED_ENUM(TThemedToolTip, teToolTip, tttClosePressed)
KESTRUM_THEMED_ENUM(TThemedTrackBar, teTrackBar, ttkTicsVertNormal)
KESTRUM_THEMED_ENUM(TThemedTrayNotify, teTrayNotify, ttnAnimBackground)
KESTRUM_THEMED_ENUM(TThemedTreeview, teTreeview, ttvBranch)
KESTRUM_THEMED_ENUM(TThemedWindow, teWindow, twSmallFrameBottomSizingTemplate)
#undef KESTRUM_THEMED_ENUM

// One of the 24 element enumerations.
template <class E>
concept ThemedElementValue = requires { TThemedEnum<E>::Element; };

// The number of values of an element kind's enumeration; 0 outside the 24 kinds.
int ThemedElementValueCount(TThemedElement element);

// (element, part, state) of the value with this ordinal in the element's enumeration. The part is
// the one whose run of values holds the ordinal; the two leading values, and ordinals outside the
// runs, are part 0 of run base 0. The state is the ordinal minus the run's first ordinal, plus 1:
// tbButtonDontCare gives (teButton, 0, 1), tbButtonRoot (teButton, 0, 2), tbPushButtonNormal
// (teButton, 1, 1). An element outside the 24 kinds gives (element, 0, 0).
TThemedElementDetails ThemedElementDetails(TThemedElement element, int ordinal);

template <ThemedElementValue E>
TThemedElementDetails ThemedElementDetails(E value) {
  return ThemedElementDetails(TThemedEnum<E>::Element, static_cast<int>(value));
}

// The ordinal of a triple for the renderers' element slots, by the renderers' own table (which
// knows the kinds they draw): the first ordinal of the part's run plus the state, minus 1, and
// never below 0. (teButton, 1, 1) gives 2 and (teTab, 10, 1) gives 43.
int ThemedDetailOrdinal(const TThemedElementDetails& details);
