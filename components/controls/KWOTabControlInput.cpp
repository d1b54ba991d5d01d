// The tab strip's input: selecting tabs by mouse, keys, wheel and accelerators, the close button,
// the scroll buttons repeating on a timer, hot tracking, the tab menu, and the partial repaints.
//
// A release over the close button closes only when the close button was the one pressed: a press on
// a tab or a scroll button dragged onto it closes nothing.
#include "components/controls/KWOTabControl.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"

namespace {

// The first delay of a held scroll button beyond the repeat interval.
constexpr unsigned kFirstRepeatExtra = 200;

}  // namespace

// Marks only the rectangle of one button or tab for repainting. For tbkTab an index of -1 means
// the tab in hotTab_; for the other kinds the index is ignored. An empty rectangle ends the call,
// so something that has no place on the strip costs no repaint.
void TKWOCustomTabControl::UpdateButton(TKWOTabButtonKind kind, int index) {
  if (!HandleAllocated() || kind == tbkNone) return;
  TRect r;
  if (kind == tbkTab) r = TabRect(index == -1 ? hotTab_ : index);
  else r = GetButtonRect(kind);
  if (r.IsEmpty()) return;
  RECT box{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(Handle(), &box, FALSE);
}

// An index of -2 stands for the whole strip as last kept in tabArea_. Any other index must be a
// showing tab, and its rectangle grows by 2 pixels on the side facing the pages, where DrawTab
// paints a selected tab past its own bounds.
void TKWOCustomTabControl::UpdateTab(int index) {
  if (!HandleAllocated()) return;
  TRect r;
  if (index == -2) {
    r = tabArea_;
  } else {
    if (!TabShowing(index)) return;
    r = TabRect(index);
    switch (tabPosition_) {
      case tpTop: r.Bottom += 2; break;
      case tpBottom: r.Top -= 2; break;
      case tpLeft: r.Right += 2; break;
      case tpRight: r.Left -= 2; break;
    }
  }
  RECT box{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(Handle(), &box, FALSE);
}

void TKWOCustomTabControl::ShowPageChange() {
  // Rows may turn, and a strip not yet laid out has no rectangle: the whole control then.
  if (multiLine_ || tabArea_.IsEmpty() || !HandleAllocated()) {
    TKWOCustomSheetControl::ShowPageChange();
    return;
  }
  if (!ChangesShow()) return;
  TRect r = tabArea_;
  // DrawTab inflates the selected tab by 2 pixels, so the strip's rectangle grows by as much;
  // otherwise traces of the old selection could stay at the edges.
  r.Inflate(2, 2);
  RECT box{r.Left, r.Top, r.Right, r.Bottom};
  InvalidateRect(Handle(), &box, FALSE);
}

// Creates the timer disabled and at most once. The caller sets the interval and enables it, so no
// tick can come before MouseDown has chosen the longer first delay.
void TKWOCustomTabControl::addTimer() {
  if (scrollTimer_) return;
  scrollTimer_ = std::make_unique<TTimer>(nullptr);
  scrollTimer_->SetEnabled(false);
  scrollTimer_->OnTimer = TNotifyEvent(this, &TKWOCustomTabControl::timerExpired);
}

void TKWOCustomTabControl::removeTimer() { scrollTimer_.reset(); }

void TKWOCustomTabControl::timerExpired(TObject*) {
  if (!scrollTimer_) return;
  // Each tick puts back the plain interval, which ends the longer first delay: with
  // scrollInterval_ at 100, the first repeat comes after 300 and the next ones after 100.
  scrollTimer_->SetInterval(scrollInterval_);
  try {
    if (pressed_ == tbkScrollBack) ScrollTabs(-1);
    else if (pressed_ == tbkScrollForward) ScrollTabs(1);
  } catch (...) {
    // The timer is freed after its handler returns: the class library's timer allows that.
    removeTimer();
    throw;
  }
}

// Invalidates the old hot place before the fields change and the new one afterwards, so the old
// highlight is painted away as the new one appears.
void TKWOCustomTabControl::setHot(TKWOTabButtonKind kind, int tab) {
  UpdateButton(hot_, hotTab_);
  hot_ = kind;
  hotTab_ = tab;
  UpdateButton(hot_, hotTab_);
}

void TKWOCustomTabControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomSheetControl::MouseDown(button, shift, x, y);
  const bool designing = ComponentState().Contains(csDesigning);
  if (button == mbLeft) {
    const TKWOTabButtonKind kind = KindOfButtonAt(x, y);
    if (kind == tbkNone) {
      const int index = IndexOfTabAt(x, y);
      // A press on the tab that is already current does nothing here, and tabs can be chosen at
      // design time too, unlike the buttons below.
      if (index >= 0 && index != GetTabIndex()) {
        SetTabIndex(index);
        pressed_ = tbkTab;
      }
    } else if (!designing && buttonEnabled_[kind]) {
      pressed_ = kind;
      if (kind == tbkClose) {
        UpdateButton(kind, -1);
      } else {
        // The first scroll happens at once on the press; the timer only adds the repeats while the
        // button is held.
        ScrollTabs(kind == tbkScrollBack ? -1 : 1);
        addTimer();
        scrollTimer_->SetInterval(scrollInterval_ + kFirstRepeatExtra);
        scrollTimer_->SetEnabled(true);
      }
    }
  } else if (button == mbRight && tabMenu_) {
    // A right press on the close or a scroll button gives -1, so the tab menu opens only over a
    // tab, which is selected first if it is not current.
    const int index = KindOfButtonAt(x, y) == tbkNone ? IndexOfTabAt(x, y) : -1;
    if (index >= 0) {
      if (index != GetTabIndex()) SetTabIndex(index);
      tabMenu_->SetPopupComponent(GetTabMenuPopupComponent());
      const TPoint screen = ClientToScreen(TPoint(x, y));
      tabMenu_->Popup(screen.x, screen.y);
    }
  }
  if (!designing && TabStop() && CanFocus() && !Focused()) SetFocus();
}

void TKWOCustomTabControl::MouseMove(TShiftState shift, int x, int y) {
  TKWOCustomSheetControl::MouseMove(shift, x, y);
  if (ComponentState().Contains(csDesigning)) return;
  const TKWOTabButtonKind kind = KindOfButtonAt(x, y);
  if (kind == tbkNone) {
    // Leaving a pressed button releases it without action.
    if (pressed_ == tbkClose || pressed_ == tbkScrollBack || pressed_ == tbkScrollForward) {
      // The kind is kept before pressed_ is cleared, because the repaint still needs to know which
      // button to draw released.
      const TKWOTabButtonKind was = pressed_;
      pressed_ = tbkNone;
      removeTimer();
      UpdateButton(was, -1);
    }
    if (!hotTrack_) return;
    const int index = IndexOfTabAt(x, y);
    if (index < 0) {
      if (hot_ != tbkNone) setHot(tbkNone, -1);
    } else if (!(hot_ == tbkTab && hotTab_ == index)) {
      setHot(tbkTab, index);
    }
    return;
  }
  // A button that was painted disabled never becomes hot.
  if (hotTrack_ && buttonEnabled_[kind] && hot_ != kind) setHot(kind, -1);
}

void TKWOCustomTabControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TKWOCustomSheetControl::MouseUp(button, shift, x, y);
  if (pressed_ != tbkNone) {
    const TKWOTabButtonKind was = pressed_;
    // The press is cleared and the timer freed before the page is closed, so code run by the
    // closing finds no button held.
    pressed_ = tbkNone;
    removeTimer();
    if (!ComponentState().Contains(csDesigning) && was == tbkClose && KindOfButtonAt(x, y) == tbkClose &&
        GetTabIndex() != -1)
      DoPageClose(GetTabIndex());
    // A scroll button can reach the end of its range while held and be painted disabled; its hot
    // mark is dropped then.
    if (hot_ == was && was != tbkTab && !buttonEnabled_[was]) hot_ = tbkNone;
    UpdateButton(was, -1);
  }
  pressed_ = tbkNone;
  removeTimer();
}

void TKWOCustomTabControl::MouseExit() {
  TKWOCustomSheetControl::MouseExit();
  if (hotTrack_ && hot_ != tbkNone) setHot(tbkNone, -1);
}

bool TKWOCustomTabControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  const bool handled = TKWOCustomSheetControl::DoMouseWheelDown(shift, mousePos);
  // The inherited handler runs in either case, but once the strip itself takes the wheel, the
  // result is that of the tab step.
  if (options_.Contains(toMouseWheelSupport) && Focused() && TabStop()) return PrevTab();
  return handled;
}

bool TKWOCustomTabControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  const bool handled = TKWOCustomSheetControl::DoMouseWheelUp(shift, mousePos);
  if (options_.Contains(toMouseWheelSupport) && Focused() && TabStop()) return NextTab();
  return handled;
}

// The key is read after the inherited call, so a handler that sets it to 0 there stops the tab
// from changing.
void TKWOCustomTabControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  TKWOCustomSheetControl::KeyDown(key, shift);
  switch (key) {
    case VK_LEFT:
    case VK_UP: PrevTab(); break;
    case VK_RIGHT:
    case VK_DOWN: NextTab(); break;
    default: break;
  }
}

void TKWOCustomTabControl::WMGetDlgCode(TMessage& message) {
  TKWOCustomSheetControl::WMGetDlgCode(message);
  // Without this flag a dialog would use the arrow keys to move the focus, and KeyDown would not
  // see them. The flag is added to the inherited answer, which stays intact.
  message.Result |= DLGC_WANTARROWS;
}

void TKWOCustomTabControl::CMDialogChar(TWMKey& message) {
  TKWOCustomSheetControl::CMDialogChar(message);
  if (message.Result != 0 || !options_.Contains(toShowAccelChar)) return;
  const int current = GetTabIndex();
  for (int i = 0; i < GetTabCount(); ++i) {
    // The current tab is passed over, so a letter shared by two tabs leads to the other one: with
    // "&File" current, Alt+F selects "&Find". Among several others the lowest index that is
    // visible and enabled wins.
    if (i == current || !IsAccel(message.CharCode, GetTabText(i))) continue;
    if (!CanFocus() || !GetVisible(i) || !GetTabEnabled(i)) continue;
    SetTabIndex(i);
    message.Result = 1;
    return;
  }
}

void TKWOCustomTabControl::WMSetFocus(TWMSetFocus& message) {
  TKWOCustomSheetControl::WMSetFocus(message);
  if (!TabStop()) return;
  if (AutoFocus() && ActiveSheet() && ActiveSheet()->CanFocus()) ActiveSheet()->SetFocus();
  // The focus rectangle depends on Focused(), so the strip is repainted when focus arrives, and
  // again in WMKillFocus when it goes.
  UpdateTab(-2);
}

void TKWOCustomTabControl::WMKillFocus(TWMKillFocus& message) {
  TKWOCustomSheetControl::WMKillFocus(message);
  if (TabStop()) UpdateTab(-2);
}
