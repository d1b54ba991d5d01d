// The page control and its tab sheets.
#include "components/controls/KWOPageControl.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/runtime/KWOControlMessages.h"
#include "components/runtime/KWOUtilsWindows.h"

#include <cmath>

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

// The new state is stored before the strip is told, and a sheet without a page control has no
// strip to tell.
void TKWOTabSheet::SetTabEnabled(bool value) {
  if (tabEnabled_ == value) return;
  tabEnabled_ = value;
  KWOSetEnabledState(this, value);
  if (SheetControl()) SheetControl()->DoChange();
}

void TKWOTabSheet::SetBorderWidth(int value) {
  // Clamped before the comparison, so a negative width on a sheet without a border changes nothing
  // and causes no realignment.
  value = std::max(value, 0);
  if (borderWidth_ == value) return;
  borderWidth_ = value;
  Realign();
}

void TKWOTabSheet::AdjustClientRect(TRect& rect) {
  TKWOCustomSheet::AdjustClientRect(rect);
  // Taken off all four sides after the base class's own reductions: a width of 3 makes the area 6
  // pixels narrower and lower.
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
  p.Property("DockOrientation", &C::DockOrientation, &C::SetDockOrientation).Default(doNoOrient);
  p.Property("OnDblClick", &C::OnDblClick);
  p.Property("OnDockOver", &C::OnDockOver);
  p.Property("OnDockDrop", &C::OnDockDrop);
  p.Property("OnGetSiteInfo", &C::OnGetSiteInfo);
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

// Sheets can be destroyed while the fields still point to them. Clearing the marks here means that
// DoRemoveDockClient and RestoreDockClient find null instead of a dead sheet.
void TKWOPageControl::Notification(TComponent* component, TOperation operation) {
  TKWOCustomTabControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == defaultPage_) defaultPage_ = nullptr;
  if (component == newDockSheet_) newDockSheet_ = nullptr;
  if (component == undockSheet_) undockSheet_ = nullptr;
}

TColor TKWOPageControl::GetTabColor(int index) {
  TKWOTabSheet* page = GetPage(index);
  // A themed page that shows its parent's background has its tab drawn in the page control's
  // colour, not its own.
  if (IsThemed() && page->ParentBackground()) return Color();
  return page->Color();
}

bool TKWOPageControl::moveTo(TKWOCustomSheet* page) {
  if (!page) return false;
  SetTabIndex(page->GetPageIndex());
  // The change can be vetoed on the way, so success is read from the sheet that is active
  // afterwards.
  return ActiveSheet() == page;
}

bool TKWOPageControl::NextTab() { return moveTo(FindNextPage(ActiveSheet(), true, true)); }

bool TKWOPageControl::PrevTab() { return moveTo(FindNextPage(ActiveSheet(), false, true)); }

// Asks at most one event: OnChanging is consulted only when OnChangingEx has no handler, and
// neither is while the control is busy. A cancel that is already set on entry still reaches the
// handler.
void TKWOPageControl::DoPageChange(TKWOCustomSheet* sheet, bool& cancel) {
  if (!Busy(this)) {
    auto* page = static_cast<TKWOTabSheet*>(sheet);
    if (OnChangingEx) {
      OnChangingEx(this, page, cancel);
    } else if (OnChanging) {
      // OnChanging speaks of allowing where cancel speaks of refusing, so the value is inverted on
      // the way in and again on the way out.
      bool allow = !cancel;
      OnChanging(this, allow);
      cancel = !allow;
    }
  }
  // A refused change must not scroll the strip, and with several lines of tabs no scrolling is
  // done.
  if (!cancel && !MultiLine()) MakeTabVisible(sheet->GetPageIndex());
}

// The page stays untouched when the handler sets cancel. Without a handler the close goes ahead.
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
  // The page has to be attached before it can be activated. A veto can leave another page active,
  // and the new page is returned all the same.
  SetActiveSheet(page);
  return page;
}

void TKWOPageControl::RemovePage(int index) {
  TKWOTabSheet* page = GetPage(index);
  // Detached first, so that the page control lets go of the sheet while it is still a whole
  // object. OnPageClose is not asked on this path.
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

// ---- docking ----

TControl* TKWOPageControl::DockedClientOf(TKWOTabSheet* page) const {
  if (!page || page->PageControl() != this || page->ControlCount() == 0) return nullptr;
  TControl* client = page->Controls(0);
  // Only the first control on the sheet is looked at, and it counts only if this page control is
  // its dock site; an ordinary control placed on a page gives null.
  return client->HostDockSite() == this ? client : nullptr;
}

void TKWOPageControl::DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept) {
  TKWOCustomTabControl::DockOver(source, x, y, state, accept);
  // The base class decides on acceptance first. A drag that is leaving needs no rectangle, and
  // without a window handle there is none to measure.
  if (!accept || state == dsDragLeave || !HandleAllocated()) return;
  RECT r{};
  GetWindowRect(Handle(), &r);
  source->DockRect = TRect(r.left, r.top, r.right, r.bottom);
}

void TKWOPageControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) {
  // Set before the base call, which takes canDock by reference and so has the last word.
  canDock = client && client->HostDockSite() != this;
  TKWOCustomTabControl::GetSiteInfo(client, influenceRect, mousePos, canDock);
}

void TKWOPageControl::CMDockClient(TMessage& message) {
  message.Result = 0;
  dragPending_ = false;
  auto* source = reinterpret_cast<TDragDockObject*>(message.WParam);
  if (!source || !source->Control() || ComponentState().Contains(csDestroying)) return;
  TControl* client = source->Control();
  auto* sheet = new TKWOTabSheet(this);
  sheet->FreeNotification(this);
  // DoAddDockClient reads this field to learn which sheet the control belongs on, so it must be
  // set before the base class handles the message.
  newDockSheet_ = sheet;
  const TScopeExit clear([&] {
    if (newDockSheet_ == sheet) newDockSheet_ = nullptr;
    sheet->RemoveFreeNotification(this);
  });
  try {
    // The sheet joins the page control before the docking itself, so the client gets a parent that
    // already has its place among the pages.
    sheet->SetPageControl(this);
    TKWOCustomTabControl::CMDockClient(message);
  } catch (...) {
    delete sheet;
    throw;
  }
  sheet->SetTabVisible(client->Visible());
  sheet->SetCaption(client->Name());
  // A hidden client gets a hidden tab and must not take over the active page.
  if (client->Visible()) SetActivePage(sheet);
  client->SetAlign(alClient);
}

void TKWOPageControl::DoAddDockClient(TControl* client, const TRect& rect) {
  // Outside CMDockClient no sheet is marked, and the base class places the client.
  if (newDockSheet_) client->SetParent(newDockSheet_);
  else TKWOCustomTabControl::DoAddDockClient(client, rect);
}

void TKWOPageControl::forgetUndock() {
  // The notification is withdrawn while the pointer is still known. The four fields describe one
  // undocking and are reset together.
  if (undockSheet_) undockSheet_->RemoveFreeNotification(this);
  undockSheet_ = nullptr;
  undockClient_ = nullptr;
  undockAlign_ = alNone;
}

void TKWOPageControl::CMUnDockClient(TMessage& message) {
  TKWOCustomTabControl::CMUnDockClient(message);
  if (message.Result != 0) return;  // OnUnDock keeps it
  auto* client = reinterpret_cast<TControl*>(message.LParam);
  if (!client) return;
  // Marks left by an earlier undocking are dropped before new ones are set, otherwise the former
  // sheet would keep its notification.
  forgetUndock();
  auto* page = dynamic_cast<TKWOTabSheet*>(client->Parent());
  // Stays null when the client does not stand directly on one of this control's sheets; then no
  // page is freed later.
  undockSheet_ = page && page->PageControl() == this ? page : nullptr;
  if (undockSheet_) undockSheet_->FreeNotification(this);
  undockClient_ = client;
  // Remembered before it is reset below, so that RestoreDockClient can put it back if the dock
  // elsewhere fails.
  undockAlign_ = client->Align();
  client->SetAlign(alNone);
}

void TKWOPageControl::DoRemoveDockClient(TControl* client) {
  TKWOCustomTabControl::DoRemoveDockClient(client);
  // Only the sheet of the client that leaves: another's mark is not this one's to free.
  if (client != undockClient_) return;
  // Copied out because forgetUndock clears the field. Forgetting before FreePage also means that
  // nothing run by the freeing sees a stale mark.
  TKWOTabSheet* sheet = undockSheet_;
  forgetUndock();
  if (!sheet || ComponentState().Contains(csDestroying)) return;
  // The sheet leaves the list first: when it was the active one, the page after it (else before
  // it) takes over, never a page that is going.
  FreePage(sheet);
}

void TKWOPageControl::RestoreDockClient(TControl* client) {
  TKWOCustomTabControl::RestoreDockClient(client);
  // A client other than the marked one leaves the marks alone, as in DoRemoveDockClient.
  if (client != undockClient_) return;
  TKWOTabSheet* sheet = undockSheet_;
  const TAlign align = undockAlign_;
  forgetUndock();
  if (ComponentState().Contains(csDestroying)) return;
  // The parent comes before the alignment, so that the client aligns within its old sheet and not
  // wherever the failed dock left it.
  if (sheet && client->Parent() != sheet) client->SetParent(sheet);
  client->SetAlign(align);
}

void TKWOPageControl::CMDockNotification(TMessage& message) {
  auto* client = reinterpret_cast<TControl*>(message.WParam);
  auto* notified = reinterpret_cast<TMessage*>(message.LParam);
  if (client && notified && client->HostDockSite() == this) {
    auto* page = dynamic_cast<TKWOTabSheet*>(client->Parent());
    if (page && page->PageControl() == this) {
      if (notified->Msg == WM_SETTEXT) {
        const UnicodeString text = client->WideText();
        const std::u16string& units = text.Units();
        const std::size_t end = units.find_first_of(u"\r\n");
        // Text of "Report\r\nDraft" gives the tab "Report". Without a line break, end is npos and
        // substr takes the whole text.
        page->SetWideText(UnicodeString(units.substr(0, end)));
      } else if (notified->Msg == CM_VISIBLECHANGED) {
        page->SetTabVisible(client->Visible());
      }
    }
  }
  // Passed on in every case, also when the client is not docked here or the notification was not
  // one of the two handled above.
  TKWOCustomTabControl::CMDockNotification(message);
}

void TKWOPageControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomTabControl::MouseDown(button, shift, x, y);
  if (button != mbLeft || !DockSite()) return;
  TControl* client = DockedClientOf(PageAt(x, y));
  if (!client) return;
  // A double click starts the drag at once, whereas a single press only notes its position and
  // leaves the decision to MouseMove, so a plain click still just selects the tab.
  if (shift.Contains(ssDouble)) {
    client->BeginDrag(true);
  } else {
    dragPending_ = true;
    dragStart_ = TPoint(x, y);
  }
}

void TKWOPageControl::MouseMove(TShiftState shift, int x, int y) {
  TKWOCustomTabControl::MouseMove(shift, x, y);
  if (!dragPending_) return;
  const double dx = x - dragStart_.x;
  const double dy = y - dragStart_.y;
  // The straight-line distance counts: a move of 3 across and 4 down is 5 and goes on, while 3 and
  // 3 is about 4.24, rounds to 4 and waits.
  if (std::lround(std::hypot(dx, dy)) < 5) return;
  // Looked up at the pointer's present position, not at the press. Off a docked control's tab the
  // press stays pending, and a later move can still start the drag.
  TControl* client = DockedClientOf(PageAt(x, y));
  if (!client) return;
  // Cleared before the drag begins, so that further moves cannot start a second one.
  dragPending_ = false;
  client->BeginDrag(true);
}

void TKWOPageControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomTabControl::MouseUp(button, shift, x, y);
  dragPending_ = false;
}

void TKWOPageControl::MouseExit() {
  TKWOCustomTabControl::MouseExit();
  // A pointer that leaves ends the pending press, so coming back cannot start a drag from the old
  // position.
  dragPending_ = false;
}
