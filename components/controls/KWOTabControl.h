// The tab strip over the sheet container: TKWOCustomTabControl, one tab per page (or per string)
// along one edge, in one scrolling row or in several rows, with a close button and two scroll
// buttons; and TKWOTabControl, the strip over a list of strings without pages.
//
// Sources by concern: KWOTabControl.cpp (properties, sizes, the layout pass; the arithmetic is
// KWOTabControlRules), KWOTabControlPaint.cpp (the border, the strip, each tab in its style, the
// buttons), KWOTabControlInput.cpp (mouse, keys, wheel, accelerators, focus, the scroll timer).
//
// The layout is made by the paint: the tab list and the strip's rectangle are those of the last
// paint, and hit tests and scrolling answer from them.
//
// Tab styles: tsTabs, tsSquareTabs and tsNetTabs draw tabs open toward the page (tsNetTabs frames
// only the selected tab and separates the others by thin lines); tsButtons and tsFlatButtons draw
// button faces and are allowed on the top and bottom only. Under a visual style every style is drawn
// with the theme's top tabs (flipped or turned off screen for the other edges).
//
// Captions of the side tabs (tpLeft, tpRight) read upward and downward; with toShowAccelChar they are
// drawn level and turned off screen, so that the accelerator is underlined as on the top and bottom.
#pragma once

#include "classlib/visual/Menus.h"
#include "classlib/visual/Timers.h"
#include "components/controls/KWOSheetControl.h"
#include "components/controls/KWOTabControlRules.h"
#include "components/graphics/KWOGraph.h"

#include <memory>
#include <span>
#include <vector>

KESTRUM_ENUM(THitTest, htAbove, htBelow, htNowhere, htOnItem, htOnButton, htOnIcon, htOnIndent, htOnLabel,
             htOnRight, htOnStateIcon, htToLeft, htToRight)
using THitTests = TSet<THitTest>;

// Draws tab TabIndex in Rect itself (OwnerDraw).
using TKWODrawTabEvent = TClosure<void(TObject* Control, int TabIndex, const TRect& Rect, bool Active)>;
using TTabGetImageEvent = TClosure<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

// ---------------------------------------------------------------------------------------------
// TKWOCustomTabControl
// ---------------------------------------------------------------------------------------------

class TKWOCustomTabControl : public TKWOCustomSheetControl {
  KESTRUM_CLASS(TKWOCustomTabControl, TKWOCustomSheetControl)

public:
  // Accepts controls, opaque, double-buffered, a tab stop, ttmPlatform, AutoFocus off; tsTabs on
  // top, MinTabWidth 40, the close button and every option but the wheel.
  explicit TKWOCustomTabControl(TComponent* owner);
  ~TKWOCustomTabControl() override;

  // ---- properties ----
  // Index 0 ShowTabs, 1 OwnerDraw, 2 ScrollOpposite, 3 MultiLine, 4 RaggedRight, 5 HotTrack. A change
  // repaints and realigns (ScrollOpposite and RaggedRight only with MultiLine).
  bool GetBoolean(int index) const;
  void SetBoolean(int index, bool value);
  bool ShowTabs() const { return showTabs_; }
  bool OwnerDraw() const { return ownerDraw_; }
  bool MultiLine() const { return multiLine_; }
  bool RaggedRight() const { return raggedRight_; }
  bool HotTrack() const { return hotTrack_; }
  // Index 0 TabWidth, 1 TabHeight, 2 OffsetX, 3 OffsetY, 4 MinTabWidth; negative sizes are 0.
  int GetDimensions(int index) const;
  void SetDimensions(int index, int value);
  int TabWidth() const { return tabWidth_; }
  int TabHeight() const { return tabHeight_; }
  int OffsetX() const { return offsetX_; }
  int OffsetY() const { return offsetY_; }
  int MinTabWidth() const { return minTabWidth_; }
  TTabPosition TabPosition() const { return tabPosition_; }
  // tpLeft and tpRight with a button style raise EInvalidOperation "Tab position incompatible with
  // current tab style" and change nothing.
  void SetTabPosition(TTabPosition value);
  TKWOTabStyle TabStyle() const { return tabStyle_; }
  void SetTabStyle(TKWOTabStyle value);
  TKWOTabOptions Options() const { return options_; }
  void SetOptions(TKWOTabOptions value);
  TKWOAlignment TabAlignment() const { return tabAlignment_; }
  void SetTabAlignment(TKWOAlignment value);
  TColor TabBkColor() const { return tabBkColor_; }
  void SetTabBkColor(TColor value);
  TColor HotColor() const { return hotColor_; }
  void SetHotColor(TColor value) { hotColor_ = value; }
  TPopupMenu* TabMenu() const { return tabMenu_; }
  void SetTabMenu(TPopupMenu* value);
  TKWOFxCaption* TabCaption() const { return tabCaption_.get(); }
  // Room kept clear inside the page area.
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);

  TKWODrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;
  TTabChangingEvent OnChanging;

  // ---- the tabs, as the descendant sees them ----
  virtual int GetTabCount() = 0;
  virtual int GetTabIndex() = 0;
  virtual AnsiString GetTabText(int index) = 0;
  virtual bool GetTabEnabled(int index) = 0;
  virtual TColor GetTabColor(int index) = 0;
  virtual TComponent* GetTabMenuPopupComponent() = 0;
  virtual void SetTabIndex(int index) = 0;
  // Whether the tab changed.
  virtual bool NextTab() = 0;
  virtual bool PrevTab() = 0;
  // The close button of the current tab.
  virtual void DoPageClose(int index) = 0;

  // ---- sizes and places ----
  // TabHeight, else 8 + the larger of the height of "Wq" (a non-TrueType font measured as "Arial")
  // and the images', 12 more for unthemed button styles.
  int GetIntTabHeight();
  // TabWidth, else the text's length across the tab (turned for side strips) + 8 (9 sideways), the
  // image and its spacing, 4 / 8 more for unthemed button styles; at least MinTabWidth.
  virtual int GetTabWidth(int index);
  // 3 between unthemed tsButtons tabs, else 0.
  int GetTabGap();
  int GetTabsWidth();
  int GetButtonAreaStart();
  TRect GetTabAreaRect();
  TRect GetDisplayRect();
  TRect GetButtonRect(TKWOTabButtonKind kind);
  TKWOTabButtonKind KindOfButtonAt(int x, int y);
  // tbkNone: the tabs do not fit; back / forward: a shown tab lies before / after the laid-out ones.
  bool CanScroll(TKWOTabButtonKind kind);
  int GetVisibleFirstIndex();
  int GetVisibleLastIndex();
  bool HasVisibleTabs() { return GetVisibleFirstIndex() >= 0; }
  TRect TabRect(int index) const;
  int GetShownTabIndex(int index) const { return TabShowing(index) ? index : -1; }
  bool TabShowing(int index) const;
  int IndexOfTabAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y);
  // The first page (in page order, included or not) of that caption / name; -1 when none.
  int IndexOfTabByCaption(const AnsiString& text) const;
  int IndexOfTabByName(const AnsiString& text) const;
  int RowCount() const { return rowCount_; }
  int FirstTab() const { return firstTab_; }
  // Scrolls the single line so that the tab is laid out.
  void MakeTabVisible(int index);
  // By delta shown tabs, when the scroll button that way is usable; then a repaint.
  void ScrollTabs(int delta);
  // The tabs of the last paint, in drawing order.
  const std::vector<TKWOTabItem>& TabItems() const { return tabList_; }

  // ---- input state ----
  TKWOTabButtonKind PressedButton() const { return pressed_; }
  TKWOTabButtonKind HotButton() const { return hot_; }
  int HotTab() const { return hotTab_; }
  // The scroll timer while a scroll button is held.
  TTimer* ScrollTimer() const { return scrollTimer_.get(); }

  // The first tab reset with rows; the image size read again for the image list; then repaint.
  void GetChange(TObject* sender) override;

protected:
  void Loaded() override;
  // A list set, changed or looked at by another ListIndex: the image size is read again (every tab's
  // width and the strip's height take it) and the pages are placed anew.
  void GetIMLChange(TObject* sender) override;
  void AdjustClientRect(TRect& rect) override;
  void Paint() override;
  void DoThemeChanged() override;
  bool IMLEmpty() override;
  void Notification(TComponent* component, TOperation operation) override;

  // Only the strip (with the selected tab's overhang): the new page covers the rest.
  void ShowPageChange() override;
  // The colour of the strip behind the tabs.
  TColor GetTabAreaColor();
  // One tab (the top of KWOTabControlPaint.cpp).
  virtual void DrawTab(int index, const TRect& rect, bool selected);
  // The close or a scroll button, with its enabled flag refreshed.
  virtual void DrawButton(TKWOTabButtonKind kind);

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseExit() override;
  bool DoMouseWheelDown(TShiftState shift, TPoint mousePos) override;
  bool DoMouseWheelUp(TShiftState shift, TPoint mousePos) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void WMGetDlgCode(TMessage& message) override;
  void CMDialogChar(TWMKey& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;

  // Invalidates a button's square, or for tbkTab the tab index (the hot tab for -1).
  void UpdateButton(TKWOTabButtonKind kind, int index);
  // -2: the whole strip; else the tab's rectangle grown by 2 toward the page.
  void UpdateTab(int index);

private:
  // The widths of all tabs for the layout, -1 for those that take no part.
  std::vector<int> tabWidths();
  bool countsTab(int index);
  TKWOTabStrip strip(const TRect& area, std::span<const int> widths);
  // The layout pass over area: measuring moves its far edge for rows; painting lays out, fills the
  // tab list and draws tabs and buttons.
  void drawTabs(TCanvas* canvas, TRect& area, bool measure);
  void updateImageValues();
  void updateRealign();
  bool buttonStyle() const { return tabStyle_ == tsButtons || tabStyle_ == tsFlatButtons; }
  // Measuring text in the tab font ("Arial" for a font that is not TrueType).
  void selectTabFont(TCanvas* canvas);

  // Painting.
  void drawBorder(const TRect& pages);
  void drawTabEdges(const TRect& r);
  void drawThemedTab(const TRect& r, const TRect& themeRect, int state);
  void drawTabText(int index, TRect text, const TRect& frame, bool selected);
  // A side tab's caption with its accelerator underlined, turned into place (in clip).
  void drawTurnedAccelText(const AnsiString& caption, const TRect& place, std::uint32_t flags,
                           TKWODrawTextStyles styles, const TRect& clip);

  // Input.
  void addTimer();
  void removeTimer();
  void timerExpired(TObject* sender);
  void setHot(TKWOTabButtonKind kind, int tab);

  // State of the last paint and of the mouse.
  TKWOTabButtonKind pressed_ = tbkNone;
  TKWOTabButtonKind hot_ = tbkNone;
  int hotTab_ = -1;
  bool buttonEnabled_[4] = {false, false, false, false};
  std::unique_ptr<TTimer> scrollTimer_;
  std::uint16_t scrollInterval_ = 100;
  std::vector<TKWOTabItem> tabList_;
  TRect tabArea_;
  int firstTab_ = 0;
  int rowCount_ = 0;
  std::uint8_t imageSpacing_ = 5;
  int imageHeight_ = -1;
  int imageWidth_ = -1;
  std::unique_ptr<TKWOFxCaption> tabCaption_;
  std::unique_ptr<TBitmap> closeGlyph_;

  // Properties.
  TColor tabBkColor_ = clBtnFace;
  bool hotTrack_ = false;
  bool raggedRight_ = true;
  bool multiLine_ = false;
  bool ownerDraw_ = false;
  bool scrollOpposite_ = false;
  bool showTabs_ = true;
  TTabPosition tabPosition_ = tpTop;
  std::int16_t offsetX_ = 0;
  std::int16_t offsetY_ = 0;
  std::int16_t tabWidth_ = 0;
  std::int16_t tabHeight_ = 0;
  std::int16_t minTabWidth_ = 40;
  TKWOTabStyle tabStyle_ = tsTabs;
  TKWOTabOptions options_{toCloseButton, toNoTabIfEmpty, toShowBorder, toShowFocusRect, toShowAccelChar};
  TColor hotColor_ = clHighlight;
  TPopupMenu* tabMenu_ = nullptr;
  TKWOAlignment tabAlignment_ = agCenterLeft;
  int borderWidth_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TKWOTabControl
// ---------------------------------------------------------------------------------------------

using TKWOIndexEvent = TClosure<void(TObject* Sender, int Index)>;
using TKWOTabGetColorEvent = TClosure<void(TObject* Sender, int TabIndex, TColor& iColor)>;
using TKWOTabGetEnabledEvent = TClosure<void(TObject* Sender, int TabIndex, bool& iEnabled)>;

// A strip over Tabs without pages. TabIndex stays within -1 .. the number of strings - 1.
class TKWOTabControl : public TKWOCustomTabControl {
  KESTRUM_CLASS(TKWOTabControl, TKWOCustomTabControl)

public:
  explicit TKWOTabControl(TComponent* owner);
  ~TKWOTabControl() override;

  TStrings* Tabs() const { return tabs_.get(); }
  void SetTabs(TStrings* value) { tabs_->Assign(value); }
  int TabIndex() const { return tabIndex_; }

  TKWOIndexEvent OnCloseClick;
  TKWOTabGetColorEvent OnGetColorEvent;
  TKWOTabGetEnabledEvent OnGetEnabledEvent;

  int GetTabCount() override;
  int GetTabIndex() override { return tabIndex_; }
  AnsiString GetTabText(int index) override;
  bool GetTabEnabled(int index) override;
  TColor GetTabColor(int index) override;
  TComponent* GetTabMenuPopupComponent() override { return this; }
  // OnChanging may veto (not while loading, reading or destroying); the index clamped; the tab
  // scrolled into view; OnChange and a repaint.
  void SetTabIndex(int index) override;
  bool NextTab() override;
  bool PrevTab() override;
  void DoPageClose(int index) override;
  bool GetVisible(int) const override { return true; }
  int GetVisibleCount() const override;
  void FirstPage() override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

protected:
  void DoPageChange(TKWOCustomSheet*, bool&) override {}
  TKWOSheetClass GetSheetClass() const override { return nullptr; }

private:
  void tabsChanged(TObject*) { GetChange(nullptr); }
  void setTabIndexStored(int index) { SetTabIndex(index); }

  int tabIndex_ = -1;
  std::unique_ptr<TStringList> tabs_;
};
