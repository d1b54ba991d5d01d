// The page control and its tab sheets.
#include "components/controls/KWOPageControl.h"

#include "classlib/core/WinApi.h"
#include "components/runtime/KWOControlMessages.h"
#include "components/runtime/KWOUtilsWindows.h"

// ---------------------------------------------------------------------------------------------
// TKWOTabSheet
// ---------------------------------------------------------------------------------------------

void TKWOTabSheet::Publish(TPublisher<TKWOTabSheet>& p) {
  using S = TKWOTabSheet;
  p.Property("BorderWidth", &S::BorderWidth, &S::SetBorderWidth).Default(0);
  p.Property("TabEnabled", &S::TabEnabled, &S::SetTabEnabled).Default(true);
  p.Property("TabVisible", &S::TabVisible, &S::SetTabVisible).Default(true);
}

TKWOTabSheet::TKWOTabSheet(TComponent* owner) : TKWOCustomSheet(owner) {}

TKWOPageControl* TKWOTabSheet::PageControl() const { return dynamic_cast<TKWOPageControl*>(SheetControl()); }

void TKWOTabSheet::SetPageControl(TKWOPageControl* control) { SetSheetControl(control); }

void TKWOTabSheet::SetTabEnabled(bool value) {
  if (tabEnabled_ == value) return;
  tabEnabled_ = value;
  KWOSetEnabledState(this, value);
  if (SheetControl()) SheetControl()->DoChange();
}

void TKWOTabSheet::SetBorderWidth(int value) {
  value = std::max(value, 0);
  if (borderWidth_ == value) return;
  borderWidth_ = value;
  Realign();
}

void TKWOTabSheet::AdjustClientRect(TRect& rect) {
  TKWOCustomSheet::AdjustClientRect(rect);
  rect.Inflate(-borderWidth_, -borderWidth_);
}

void TKWOTabSheet::Paint() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading) || !Showing()) return;
  FillControl();
  GetBevel()->PaintBevel(Canvas(), ClientRect(), false);
}

void TKWOTabSheet::CMTextChanged(TMessage& message) {
  TKWOCustomSheet::CMTextChanged(message);
  if (TabVisible())
    if (TKWOPageControl* control = PageControl()) {
      // The tab's width follows the text: the whole strip again.
      control->Invalidate();
    }
}

void TKWOTabSheet::CMColorChanged(TMessage& message) {
  TKWOCustomSheet::CMColorChanged(message);
  TKWOPageControl* control = PageControl();
  if (!control) return;
  if (!(IsThemed() && IsNotOpaque())) NotifyControls(::CMKWOThemeChanged);
  if (TabVisible()) control->DoChange();
}

// ---------------------------------------------------------------------------------------------
// TKWOPageControl
// ---------------------------------------------------------------------------------------------

void TKWOPageControl::Publish(TPublisher<TKWOPageControl>& p) {
  using C = TKWOPageControl;
  p.Property("DockSite", &C::DockSite, &C::SetDockSite).Default(false);
  p.Property("DefaultPage", &C::DefaultPage, &C::SetDefaultPage);
  p.Property("ActivePage", &C::GetActivePage, &C::SetActivePage);
  p.Property("FreeClosedPages", &C::FreeClosedPages, &C::SetFreeClosedPages).Default(true);
  p.Property("OnChangingEx", &C::OnChangingEx);
  p.Property("OnPageClose", &C::OnPageClose);
}

TKWOPageControl::TKWOPageControl(TComponent* owner) : TKWOCustomTabControl(owner) {
  TControlStyle style = ControlStyle();
  style << csDoubleClicks;
  SetControlStyle(style);
  // Forms create the sheets by name.
  if (!GetClass("TKWOTabSheet")) RegisterClasses({TKWOTabSheet::StaticClass()});
}

void TKWOPageControl::Notification(TComponent* component, TOperation operation) {
  TKWOCustomTabControl::Notification(component, operation);
  if (operation == opRemove && component == defaultPage_) defaultPage_ = nullptr;
}

TColor TKWOPageControl::GetTabColor(int index) {
  TKWOTabSheet* page = GetPage(index);
  if (IsThemed() && page->ParentBackground()) return Color();
  return page->Color();
}

bool TKWOPageControl::moveTo(TKWOCustomSheet* page) {
  if (!page) return false;
  SetTabIndex(page->GetPageIndex());
  return ActiveSheet() == page;
}

bool TKWOPageControl::NextTab() { return moveTo(FindNextPage(ActiveSheet(), true, true)); }

bool TKWOPageControl::PrevTab() { return moveTo(FindNextPage(ActiveSheet(), false, true)); }

void TKWOPageControl::DoPageChange(TKWOCustomSheet* sheet, bool& cancel) {
  if (!Busy(this)) {
    auto* page = static_cast<TKWOTabSheet*>(sheet);
    if (OnChangingEx) {
      OnChangingEx(this, page, cancel);
    } else if (OnChanging) {
      bool allow = !cancel;
      OnChanging(this, allow);
      cancel = !allow;
    }
  }
  if (!cancel && !MultiLine()) MakeTabVisible(sheet->GetPageIndex());
}

void TKWOPageControl::DoPageClose(int index) {
  TKWOTabSheet* page = GetPage(index);
  bool cancel = false;
  if (OnPageClose) OnPageClose(this, page, cancel);
  if (cancel) return;
  if (freeClosedPages_) FreePage(page);
  else page->SetTabVisible(false);
}

TKWOTabSheet* TKWOPageControl::AddPage() {
  auto* page = static_cast<TKWOTabSheet*>(GetSheetClass()->Create(Owner()));
  page->SetPageControl(this);
  SetActiveSheet(page);
  return page;
}

void TKWOPageControl::RemovePage(int index) {
  TKWOTabSheet* page = GetPage(index);
  page->SetPageControl(nullptr);
  delete page;
}

void TKWOPageControl::MovePage(int curIndex, int newIndex) {
  TKWOCustomTabControl::MovePage(curIndex, newIndex);
  GetChange(nullptr);
}

TKWOTabSheet* TKWOPageControl::PageAt(int x, int y) const {
  const int index = IndexOfTabAt(x, y);
  return index >= 0 && index < GetCount() ? static_cast<TKWOTabSheet*>(GetSheet(index)) : nullptr;
}
