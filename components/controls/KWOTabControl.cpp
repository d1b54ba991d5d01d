// The tab strip: properties, sizes and places, the layout pass; and the page-less tab control.
#include "components/controls/KWOTabControl.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOLabelRules.h"
#include "components/controls/KWOShadowWindows.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <algorithm>

namespace {

// Button styles exist for the top and bottom edges only. Both setters ask this with the new value
// against the other property's present one, so going from tsButtons on top to tsTabs on the left
// means changing the style first.
bool incompatible(TTabPosition position, TKWOTabStyle style) {
  return KWOTabsVertical(position) && (style == tsButtons || style == tsFlatButtons);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TKWOCustomTabControl: properties
// ---------------------------------------------------------------------------------------------

void TKWOCustomTabControl::Publish(TPublisher<TKWOCustomTabControl>& p) {
  using C = TKWOCustomTabControl;
  p.Property("AutoFocus", &C::AutoFocus, &C::SetAutoFocus).Default(false);
  p.Property("BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
  // The trailing number is the index that GetBoolean and SetBoolean (and, for the sizes,
  // GetDimensions and SetDimensions) switch on, so it must stay in step with those switches.
  p.Property("HotTrack", &C::GetBoolean, &C::SetBoolean, 5).Default(false);
  p.Property("HotColor", &C::HotColor, &C::SetHotColor).Default(clHighlight).Idents(ColorIdents).TypeName("TColor");
  p.Property("ParentBackground", &C::ParentBackground, &C::SetParentBackground).Default(false);
  p.Property("TabMenu", &C::TabMenu, &C::SetTabMenu);
  p.Property("MinTabWidth", &C::GetDimensions, &C::SetDimensions, 4).Default(40);
  p.Property("MultiLine", &C::GetBoolean, &C::SetBoolean, 3).Default(false);
  p.Property("OffsetX", &C::GetDimensions, &C::SetDimensions, 2).Default(0);
  p.Property("OffsetY", &C::GetDimensions, &C::SetDimensions, 3).Default(0);
  // This set repeats the initial value of options_ in the header, and the two must stay equal for
  // the stated default to be true.
  p.Property("Options", &C::Options, &C::SetOptions)
      .Default(TKWOTabOptions{toCloseButton, toNoTabIfEmpty, toShowBorder, toShowFocusRect, toShowAccelChar});
  p.Property("OwnerDraw", &C::GetBoolean, &C::SetBoolean, 1).Default(false);
  p.Property("RaggedRight", &C::GetBoolean, &C::SetBoolean, 4).Default(true);
  p.Property("ScrollOpposite", &C::GetBoolean, &C::SetBoolean, 2).Default(false);
  p.Property("ShowTabs", &C::GetBoolean, &C::SetBoolean, 0).Default(true);
  p.Property("TabAlignment", &C::TabAlignment, &C::SetTabAlignment).Default(agCenterLeft);
  p.Property("TabBkColor", &C::TabBkColor, &C::SetTabBkColor).Default(clBtnFace).Idents(ColorIdents).TypeName("TColor");
  p.Property("TabHeight", &C::GetDimensions, &C::SetDimensions, 1).Default(0);
  p.Property("TabPosition", &C::TabPosition, &C::SetTabPosition).Default(tpTop);
  p.Property("TabStyle", &C::TabStyle, &C::SetTabStyle).Default(tsTabs);
  p.Property("TabWidth", &C::GetDimensions, &C::SetDimensions, 0).Default(0);
  p.Property("TabStop", &C::TabStop, &C::SetTabStop).Default(true);
  p.Property("ThemeMode", &C::ThemeMode, &C::SetThemeMode).Default(ttmPlatform);
  p.Property("OnChanging", &C::OnChanging);
  p.Property("OnDrawTab", &C::OnDrawTab);
  p.Property("OnGetImageIndex", &C::OnGetImageIndex);
}

TKWOCustomTabControl::TKWOCustomTabControl(TComponent* owner)
    : TKWOCustomSheetControl(owner),
      tabCaption_(std::make_unique<TKWOFxCaption>(this)),
      closeGlyph_(std::make_unique<TBitmap>()) {
  // The style is read, extended and written back, so that flags set by the base constructor
  // survive.
  TControlStyle style = ControlStyle();
  style << csAcceptsControls << csOpaque;
  SetControlStyle(style);
  SetParentBackground(false);
  SetAutoFocus(false);
  SetTabStop(true);
  SetDoubleBuffered(true);
  SetThemeMode(ttmPlatform);
  KWOGetSysButton(closeGlyph_.get());
}

// The scroll timer is removed first, while the members its handler works with still exist.
TKWOCustomTabControl::~TKWOCustomTabControl() { removeTimer(); }

bool TKWOCustomTabControl::GetBoolean(int index) const {
  switch (index) {
    case 0: return showTabs_;
    case 1: return ownerDraw_;
    case 2: return scrollOpposite_;
    case 3: return multiLine_;
    case 4: return raggedRight_;
    // Any index outside 0 to 4 lands on hotTrack_; there is no range check here or in the setter.
    default: return hotTrack_;
  }
}

void TKWOCustomTabControl::SetBoolean(int index, bool value) {
  bool* field = nullptr;
  switch (index) {
    case 0: field = &showTabs_; break;
    case 1: field = &ownerDraw_; break;
    case 2: field = &scrollOpposite_; break;
    case 3: field = &multiLine_; break;
    case 4: field = &raggedRight_; break;
    default: field = &hotTrack_; break;
  }
  if (*field == value) return;
  *field = value;
  // Both flags matter only when there are rows. The value is already stored, so turning MultiLine
  // on later lays the tabs out with it.
  if ((index == 2 || index == 4) && !multiLine_) return;
  updateRealign();
}

int TKWOCustomTabControl::GetDimensions(int index) const {
  switch (index) {
    case 0: return tabWidth_;
    case 1: return tabHeight_;
    case 2: return offsetX_;
    case 3: return offsetY_;
    default: return minTabWidth_;
  }
}

void TKWOCustomTabControl::SetDimensions(int index, int value) {
  // Sizes below 0 mean nothing: 0. Offsets may be negative.
  if (index == 0 || index == 1 || index == 4) value = std::max(value, 0);
  // The fields are 16 bits wide, so the value is limited before the cast: 40000 becomes 32767
  // instead of wrapping to -25536. Limiting before the comparison also makes a second assignment
  // of 40000 count as no change.
  value = std::clamp(value, -32768, 32767);
  std::int16_t* field = nullptr;
  switch (index) {
    case 0: field = &tabWidth_; break;
    case 1: field = &tabHeight_; break;
    case 2: field = &offsetX_; break;
    case 3: field = &offsetY_; break;
    default: field = &minTabWidth_; break;
  }
  if (*field == value) return;
  *field = static_cast<std::int16_t>(value);
  updateRealign();
}

// GetChange comes first because with rows it sets firstTab_ back to 0, and the realign then
// measures from that start. The null sender means the image size is not read again.
void TKWOCustomTabControl::updateRealign() {
  GetChange(nullptr);
  Realign();
}

void TKWOCustomTabControl::SetTabPosition(TTabPosition value) {
  if (tabPosition_ == value) return;
  // Thrown before anything is stored, so the control keeps its old position and layout.
  if (incompatible(value, tabStyle_)) throw EInvalidOperation("Tab position incompatible with current tab style");
  tabPosition_ = value;
  Realign();
  GetChange(nullptr);
}

void TKWOCustomTabControl::SetTabStyle(TKWOTabStyle value) {
  if (tabStyle_ == value) return;
  if (incompatible(tabPosition_, value)) throw EInvalidOperation("Tab position incompatible with current tab style");
  tabStyle_ = value;
  Realign();
  GetChange(nullptr);
}

void TKWOCustomTabControl::SetOptions(TKWOTabOptions value) {
  if (options_ == value) return;
  options_ = value;
  GetChange(nullptr);
}

void TKWOCustomTabControl::SetTabAlignment(TKWOAlignment value) {
  if (tabAlignment_ == value) return;
  tabAlignment_ = value;
  // The alignment enters none of the tab sizes computed here, so nothing has to be placed anew.
  Repaint();
}

void TKWOCustomTabControl::SetTabBkColor(TColor value) {
  if (tabBkColor_ == value) return;
  tabBkColor_ = value;
  GetChange(nullptr);
}

void TKWOCustomTabControl::SetBorderWidth(int value) {
  value = std::max(value, 0);
  if (borderWidth_ == value) return;
  borderWidth_ = value;
  // AdjustClientRect takes the border off the page area, so the pages have to be placed again.
  Realign();
}

void TKWOCustomTabControl::SetTabMenu(TPopupMenu* value) {
  if (tabMenu_ == value) return;
  // The old menu's notification is withdrawn and one is asked of the new menu. Notification relies
  // on it to clear tabMenu_ when the menu is destroyed first.
  if (tabMenu_) tabMenu_->RemoveFreeNotification(this);
  tabMenu_ = value;
  if (tabMenu_) tabMenu_->FreeNotification(this);
}

void TKWOCustomTabControl::Notification(TComponent* component, TOperation operation) {
  TKWOCustomSheetControl::Notification(component, operation);
  if (operation == opRemove && component == tabMenu_) tabMenu_ = nullptr;
}

void TKWOCustomTabControl::GetChange(TObject* sender) {
  // With rows, the measuring pass chooses the first tab from the current tab's row, so an earlier
  // choice must not carry over into the new layout.
  if (multiLine_) firstTab_ = 0;
  if (sender && sender == ImageList()) updateImageValues();
  TKWOCustomSheetControl::GetChange(sender);
}

void TKWOCustomTabControl::GetIMLChange(TObject* sender) {
  // Setting a list that already holds images, or another ListIndex, tells no change of the list
  // itself: without reading the size here, the tabs would keep no room for the images and the text
  // would run over them until the list next changed.
  updateImageValues();
  TKWOCustomSheetControl::GetIMLChange(sender);
  // Loaded realigns once at the end, so doing it for each change during loading would be wasted
  // work.
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDestroying)) Realign();
}

void TKWOCustomTabControl::DoThemeChanged() {
  TKWOCustomSheetControl::DoThemeChanged();
  GetChange(nullptr);
  // IsThemed decides the strip's height, the tab widths and the gap, so a repaint alone would
  // leave the pages placed for the old sizes.
  Realign();
}

void TKWOCustomTabControl::Loaded() {
  TKWOCustomSheetControl::Loaded();
  // The image size must be known before MakeTabVisible, which measures every tab.
  updateImageValues();
  const int current = GetTabIndex();
  // TabShowing answers from the last paint. Before the first one it is false for every tab, so the
  // current tab is scrolled into view unless StartFirstPage returns true.
  if (!StartFirstPage() && current != -1 && !TabShowing(current)) MakeTabVisible(current);
  Realign();
}

bool TKWOCustomTabControl::IMLEmpty() { return !ImageList() || KWOIMLCount(ImageList(), ListIndex()) < 1; }

void TKWOCustomTabControl::updateImageValues() {
  if (IMLEmpty()) {
    // With -1 the image height always loses to the text height in GetIntTabHeight. GetTabWidth
    // asks IMLEmpty before it adds the width, so -1 never enters the sum.
    imageWidth_ = imageHeight_ = -1;
    return;
  }
  imageWidth_ = KWOIMLItemWidth(ImageList(), ListIndex());
  imageHeight_ = KWOIMLItemHeight(ImageList(), ListIndex());
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomTabControl: sizes and places
// ---------------------------------------------------------------------------------------------

void TKWOCustomTabControl::selectTabFont(TCanvas* canvas) {
  // The whole font is copied first and only its name replaced, so size and style still count in
  // the measurement.
  canvas->Font()->Assign(Font());
  if (!KWOIsTrueTypeFont(Font())) canvas->Font()->SetName(kKWORotationFont);
}

int TKWOCustomTabControl::GetIntTabHeight() {
  if (tabHeight_ != 0) return tabHeight_;
  TBitmap measure;
  selectTabFont(measure.Canvas());
  // With text 13 high and images 16 high this gives 8 + 16 = 24, or 36 for an unthemed button
  // style. An image height of -1 leaves the text to decide.
  int h = 8 + std::max(measure.Canvas()->TextHeight("Wq"), imageHeight_);
  if (!IsThemed() && buttonStyle()) h += 12;
  return h;
}

// Returns the tab's extent along the strip, which is its height on a side strip. A fixed TabWidth
// is returned as it stands, without the MinTabWidth floor.
int TKWOCustomTabControl::GetTabWidth(int index) {
  if (tabWidth_ != 0) return tabWidth_;
  const bool vertical = KWOTabsVertical(tabPosition_);
  std::uint32_t flags = DrawTextBiDiModeFlags(DT_SINGLELINE);
  if (!options_.Contains(toShowAccelChar)) flags |= DT_NOPREFIX;
  if (!vertical) flags |= DT_VCENTER;
  TFont font;
  font.Assign(Font());
  if (!KWOIsTrueTypeFont(Font())) font.SetName(kKWORotationFont);
  {
    // The caption's angle only while measuring.
    const TKWOAngle angle = tabCaption_->Angle();
    const TNotifyEvent change = tabCaption_->OnChange;
    // Measuring borrows the caption object that painting uses. Its change event is silenced so
    // that turning it here does not report a change from inside a measurement.
    tabCaption_->OnChange = nullptr;
    tabCaption_->SetAngle(vertical ? 90 : 0);
    // Runs on every way out, exceptions included. The angle goes back before the handler does, so
    // restoring it is silent too.
    const TScopeExit restore([&] {
      tabCaption_->SetAngle(angle);
      tabCaption_->OnChange = change;
    });
    TRect text(0, 0, 0, 0);
    KWODrawTextCalc(UnicodeString(GetTabText(index)), tabCaption_.get(), text, &font, false,
                    options_.Contains(toShowAccelChar), TKWOTextMargin(-1), flags);
    // The caption is turned by 90 degrees on side strips, so the text's length is then the height
    // of the measured rectangle.
    int w = vertical ? 9 + text.Height() : 8 + text.Width();
    // For text 60 wide and images 16 wide: 8 + 60 + 2 * 5 + 16 = 94, and 98 with unthemed
    // tsButtons.
    if (!IMLEmpty()) w += 2 * imageSpacing_ + imageWidth_;
    if (!IsThemed()) {
      if (tabStyle_ == tsButtons) w += 4;
      if (tabStyle_ == tsFlatButtons) w += 8;
    }
    return std::max(w, static_cast<int>(minTabWidth_));
  }
}

int TKWOCustomTabControl::GetTabGap() { return !IsThemed() && tabStyle_ == tsButtons ? 3 : 0; }

// A control without a sheet class has no pages to hide, so each of its tabs counts. Otherwise a
// page that is not visible takes no room.
bool TKWOCustomTabControl::countsTab(int index) { return !GetSheetClass() || GetVisible(index); }

std::vector<int> TKWOCustomTabControl::tabWidths() {
  const int n = GetTabCount();
  // Tabs that take no part keep their place as -1 instead of being left out, so a position in this
  // list is always a tab index.
  std::vector<int> widths(static_cast<std::size_t>(std::max(n, 0)), -1);
  for (int i = 0; i < n; ++i)
    if (countsTab(i)) widths[static_cast<std::size_t>(i)] = GetTabWidth(i);
  return widths;
}

int TKWOCustomTabControl::GetTabsWidth() { return KWOTabsWidth(tabWidths(), GetTabGap()); }

int TKWOCustomTabControl::GetButtonAreaStart() {
  const int length = KWOTabsVertical(tabPosition_) ? ClientHeight() : ClientWidth();
  // Rows have no close or scroll buttons, so the tabs may use the whole length.
  if (multiLine_) return length;
  return KWOButtonAreaStart(length, false, options_.Contains(toCloseButton), GetTabsWidth());
}

TRect TKWOCustomTabControl::GetTabAreaRect() {
  if (!showTabs_) return TRect();
  TRect r = KWOTabAreaRect(tabPosition_, ClientWidth(), ClientHeight(), GetIntTabHeight(), offsetX_, offsetY_);
  // The rectangle starts one row deep and the measuring pass moves its far edge to fit the rows.
  // That pass can also change firstTab_, so asking for the rectangle is not a pure query.
  if (multiLine_) drawTabs(nullptr, r, true);
  return r;
}

TRect TKWOCustomTabControl::GetDisplayRect() {
  return KWOTabDisplayRect(tabPosition_, ClientRect(), IsThemed(), showTabs_,
                           showTabs_ ? GetTabAreaRect() : TRect());
}

void TKWOCustomTabControl::AdjustClientRect(TRect& rect) {
  // The incoming rectangle is replaced, not narrowed. A border of 4 then makes the page area 8
  // smaller each way.
  rect = GetDisplayRect();
  const int border = BorderWidth();
  rect.Inflate(-border, -border);
}

TRect TKWOCustomTabControl::GetButtonRect(TKWOTabButtonKind kind) {
  // For tbkTab the answer is the hot tab's rectangle, or an empty one while no tab is hot.
  if (kind == tbkTab) return hot_ == tbkTab ? TabRect(hotTab_) : TRect();
  return KWOTabButtonRect(kind, tabPosition_, ClientWidth(), ClientHeight(), options_.Contains(toCloseButton),
                          buttonStyle(), tabArea_);
}

TKWOTabButtonKind TKWOCustomTabControl::KindOfButtonAt(int x, int y) {
  if (multiLine_) return tbkNone;
  const TPoint point(x, y);
  // The enabled flags are those DrawButton refreshed, so a button answers the mouse only after it
  // has been painted as enabled.
  if (options_.Contains(toCloseButton) && buttonEnabled_[tbkClose] && GetButtonRect(tbkClose).Contains(point))
    return tbkClose;
  if (CanScroll(tbkNone)) {
    for (TKWOTabButtonKind kind : {tbkScrollBack, tbkScrollForward})
      if (buttonEnabled_[kind] && GetButtonRect(kind).Contains(point)) return kind;
  }
  return tbkNone;
}

bool TKWOCustomTabControl::CanScroll(TKWOTabButtonKind kind) {
  // The empty case must be settled here, because front and back below need at least one laid-out
  // tab.
  if (multiLine_ || tabList_.empty()) return false;
  switch (kind) {
    case tbkNone: return GetTabsWidth() > GetButtonAreaStart();
    // The laid-out tabs come from the last paint and the outermost visible ones from the present
    // state. If they differ, there is something to scroll to on that side.
    case tbkScrollBack: return tabList_.front().TabIndex != GetVisibleFirstIndex();
    case tbkScrollForward: return tabList_.back().TabIndex != GetVisibleLastIndex();
    default: return false;
  }
}

int TKWOCustomTabControl::GetVisibleFirstIndex() {
  const int n = GetTabCount();
  for (int i = 0; i < n; ++i)
    if (GetVisible(i)) return i;
  return -1;
}

int TKWOCustomTabControl::GetVisibleLastIndex() {
  for (int i = GetTabCount() - 1; i >= 0; --i)
    if (GetVisible(i)) return i;
  return -1;
}

TRect TKWOCustomTabControl::TabRect(int index) const {
  // A tab scrolled out of view is not in the list and gets an empty rectangle.
  for (const TKWOTabItem& item : tabList_)
    if (item.TabIndex == index) return item.Rect;
  return TRect();
}

bool TKWOCustomTabControl::TabShowing(int index) const {
  return std::any_of(tabList_.begin(), tabList_.end(), [&](const TKWOTabItem& item) { return item.TabIndex == index; });
}

int TKWOCustomTabControl::IndexOfTabAt(int x, int y) const { return KWOTabIndexAt(tabList_, tabArea_, TPoint(x, y)); }

THitTests TKWOCustomTabControl::GetHitTestInfoAt(int x, int y) {
  if (!ClientRect().Contains(TPoint(x, y))) return THitTests{};
  // Anything inside the control that is not a tab, including the page area and the buttons, is
  // htNowhere; a point outside gives the empty set.
  return IndexOfTabAt(x, y) >= 0 ? THitTests{htOnItem} : THitTests{htNowhere};
}

int TKWOCustomTabControl::IndexOfTabByCaption(const AnsiString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetSheet(i)->Caption() == text) return i;
  return -1;
}

int TKWOCustomTabControl::IndexOfTabByName(const AnsiString& text) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetSheet(i)->Name() == text) return i;
  return -1;
}

void TKWOCustomTabControl::MakeTabVisible(int index) {
  const std::vector<int> widths = tabWidths();
  const int areaStart = GetButtonAreaStart();
  // When all tabs fit, the strip goes back to its start, so that no earlier scrolling leaves tabs
  // hidden before the first one.
  if (KWOTabsWidth(widths, GetTabGap()) < areaStart) {
    firstTab_ = 0;
    return;
  }
  // A tab already laid out leaves the scroll position alone, so selecting it does not make the
  // strip jump.
  if (index == -1 || TabShowing(index)) return;
  firstTab_ = KWOTabFirstShowing(widths, GetTabGap(), areaStart, index);
}

void TKWOCustomTabControl::ScrollTabs(int delta) {
  if (multiLine_ || delta == 0) return;
  if ((delta < 0 && CanScroll(tbkScrollBack)) || (delta > 0 && CanScroll(tbkScrollForward)))
    firstTab_ = KWOTabScrolledFirst(tabWidths(), firstTab_, delta);
  // The paint rebuilds tabList_, from which the next CanScroll answers; without it, repeated
  // scrolling would be judged by old ends.
  Repaint();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomTabControl: the layout pass
// ---------------------------------------------------------------------------------------------

TKWOTabStrip TKWOCustomTabControl::strip(const TRect& area, std::span<const int> widths) {
  TKWOTabStrip s;
  s.Position = tabPosition_;
  s.MultiLine = multiLine_;
  s.RaggedRight = raggedRight_;
  s.OffsetX = offsetX_;
  s.OffsetY = offsetY_;
  s.TabHeight = GetIntTabHeight();
  s.Gap = GetTabGap();
  const bool vertical = KWOTabsVertical(tabPosition_);
  const int length = vertical ? ClientHeight() : ClientWidth();
  // Rows break at the far edge of the area, while a single row ends where the buttons begin. The
  // widths already measured are passed on, since GetButtonAreaStart would measure every tab again.
  s.Limit = multiLine_ ? (vertical ? area.Bottom : area.Right)
                       : KWOButtonAreaStart(length, false, options_.Contains(toCloseButton), KWOTabsWidth(widths, s.Gap));
  s.FirstTab = firstTab_;
  s.CurrentTab = GetTabIndex();
  return s;
}

// Measuring and painting share this one pass so that both lay the tabs out by the same rules.
// Measuring only adjusts area and perhaps firstTab_, and needs no canvas.
void TKWOCustomTabControl::drawTabs(TCanvas* canvas, TRect& area, bool measure) {
  // Each tab measured once for the whole pass.
  const std::vector<int> widths = tabWidths();
  const TKWOTabStrip s = strip(area, widths);
  if (!measure && canvas && !Transparent() && !(IsThemed() && IsNotOpaque())) {
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(GetTabAreaColor());
    canvas->FillRect(area);
  }
  TKWOTabLayout layout = KWOLayoutTabs(s, widths, area, measure);
  if (measure) {
    area = layout.Area;
    // Rows turn so that the current tab's row lies next to the page.
    const bool rotates = tabStyle_ == tsTabs || tabStyle_ == tsSquareTabs || tabStyle_ == tsNetTabs || IsThemed();
    // If the current tab's row begins at tab 4, the next layout starts from tab 4. The strip data
    // in s was copied earlier and still holds the old first tab.
    if (multiLine_ && s.CurrentTab != -1 && rotates && layout.CurrentRowStart >= 0)
      firstTab_ = layout.CurrentRowStart;
    // Leaves before the tab list and rectangle are replaced, so hit tests go on matching what is
    // on the screen.
    return;
  }
  tabList_ = std::move(layout.Items);
  // Rows counts from 0, so a single row gives 1; without any tab the count is 0.
  rowCount_ = tabList_.empty() ? 0 : layout.Rows + 1;
  tabArea_ = area;
  const int current = s.CurrentTab;
  // Points into tabList_, so nothing may refill the list before the selected tab is drawn.
  const TRect* selected = nullptr;
  for (const TKWOTabItem& item : tabList_) {
    if (item.TabIndex == current) selected = &item.Rect;
    else DrawTab(item.TabIndex, item.Rect, false);
  }
  // Drawn last, so that the parts reaching beyond its own rectangle lie over its neighbours.
  if (selected) DrawTab(current, *selected, true);
  // The buttons follow the tabs, to lie on top of them, and come after tabList_ and tabArea_ are
  // set, because their state and places are taken from these.
  if (!multiLine_) {
    if (options_.Contains(toCloseButton)) DrawButton(tbkClose);
    // The same test as CanScroll(tbkNone), made with the widths at hand.
    if (!tabList_.empty() && KWOTabsWidth(widths, s.Gap) > s.Limit) {
      DrawButton(tbkScrollBack);
      DrawButton(tbkScrollForward);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TKWOTabControl
// ---------------------------------------------------------------------------------------------

void TKWOTabControl::Publish(TPublisher<TKWOTabControl>& p) {
  using C = TKWOTabControl;
  p.Property("Tabs", &C::Tabs, &C::SetTabs);
  // SetTabIndex limits the index to the strings present, so the strings must be in place before a
  // stored index is applied: 2 set on an empty list becomes -1.
  p.Property("TabIndex", &C::TabIndex, &C::setTabIndexStored).Default(-1);
  p.Property("OnCloseClick", &C::OnCloseClick);
  p.Property("OnGetColorEvent", &C::OnGetColorEvent);
  p.Property("OnGetEnabledEvent", &C::OnGetEnabledEvent);
}

TKWOTabControl::TKWOTabControl(TComponent* owner)
    : TKWOCustomTabControl(owner), tabs_(std::make_unique<TStringList>()) {
  tabs_->OnChange = TNotifyEvent(this, &TKWOTabControl::tabsChanged);
}

// The list is destroyed after this body, so its handler is detached first and cannot call into a
// control that is being taken down.
TKWOTabControl::~TKWOTabControl() { tabs_->OnChange = nullptr; }

int TKWOTabControl::GetTabCount() { return tabs_->Count(); }
int TKWOTabControl::GetVisibleCount() const { return tabs_->Count(); }

AnsiString TKWOTabControl::GetTabText(int index) { return tabs_->Strings(index); }

TColor TKWOTabControl::GetTabColor(int index) {
  // The control's own colour is the starting value, and it stands when there is no handler or the
  // handler leaves it alone.
  TColor color = Color();
  if (OnGetColorEvent) OnGetColorEvent(this, index, color);
  return color;
}

bool TKWOTabControl::GetTabEnabled(int index) {
  bool enabled = true;
  if (OnGetEnabledEvent) OnGetEnabledEvent(this, index, enabled);
  return enabled;
}

void TKWOTabControl::SetTabIndex(int index) {
  // Within the strings, or -1 for none.
  index = std::clamp(index, -1, tabs_->Count() - 1);
  if (index == tabIndex_) return;
  const bool quiet = Busy(this);
  if (!quiet && OnChanging) {
    bool allow = true;
    OnChanging(this, allow);
    // A veto leaves before anything is stored, which is how NextTab and PrevTab can tell that the
    // tab did not change.
    if (!allow) return;
  }
  tabIndex_ = index;
  // Done even when the events are held back, so a tab set during loading is also scrolled to.
  if (!MultiLine() && index != -1) MakeTabVisible(index);
  if (quiet) return;
  // The handler runs before the repaint, so what it changes is already shown by it.
  if (OnChange) OnChange(this);
  GetChange(nullptr);
}

bool TKWOTabControl::NextTab() {
  // From -1 this selects the first string, if there is one; there is no wrapping round at the end.
  if (tabIndex_ + 1 >= tabs_->Count()) return false;
  const int before = tabIndex_;
  SetTabIndex(tabIndex_ + 1);
  // Compared afterwards because OnChanging may have refused the step.
  return tabIndex_ != before;
}

bool TKWOTabControl::PrevTab() {
  // Both the first tab and no tab at all have nothing before them.
  if (tabIndex_ <= 0) return false;
  const int before = tabIndex_;
  SetTabIndex(tabIndex_ - 1);
  return tabIndex_ != before;
}

void TKWOTabControl::FirstPage() {
  // On an empty list this does nothing.
  if (tabs_->Count() > 0) SetTabIndex(0);
}

void TKWOTabControl::DoPageClose(int index) {
  if (index < 0 || index >= tabs_->Count()) return;
  if (OnCloseClick) OnCloseClick(this, index);
  // The handler may have changed the strings.
  if (index < tabs_->Count()) tabs_->Delete(index);
  // The same index now names the tab that followed the closed one. Closing the last of three
  // strings gives 1, and closing the only one gives -1. Set directly, so this step raises neither
  // OnChanging nor OnChange.
  tabIndex_ = std::min(index, tabs_->Count() - 1);
  GetChange(nullptr);
}

void TKWOTabControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Only controls owned by root are reported; those owned by another component are passed over.
  for (int i = 0; i < ControlCount(); ++i)
    if (Controls(i)->Owner() == root) proc(Controls(i));
}
