// Scrolling windows, the scroll box, frames, forms and the hint window.
#include "classlib/visual/Forms.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Menus.h"

#include <algorithm>
#include <string>
#include <string_view>

using namespace controls_detail;

// ---------------------------------------------------------------------------------------------
// TControlScrollBar
// ---------------------------------------------------------------------------------------------

void TControlScrollBar::Publish(TPublisher<TControlScrollBar>& p) {
  p.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement).Default(8);
  p.Property("Margin", &TControlScrollBar::Margin, &TControlScrollBar::SetMargin).Default(0);
  p.Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange)
      .Default(0)
      .Stored(&TControlScrollBar::IsRangeStored);
  p.Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition).Default(0);
  p.Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking).Default(false);
  p.Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible).Default(true);
}

// With AutoScroll on, calcAutoRange works the range out from the controls. Storing it would do
// harm as well, because SetRange switches AutoScroll off when the value is read back.
bool TControlScrollBar::IsRangeStored() const { return !control_->AutoScroll(); }

// Copies the fields directly instead of through SetRange and SetMargin, so the control's
// AutoScroll stays as it is. The position comes after the range because SetPosition clamps against
// it. kind_ and control_ belong to this bar and are not copied.
void TControlScrollBar::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TControlScrollBar*>(source)) {
    increment_ = s->increment_;
    margin_ = s->margin_;
    range_ = s->range_;
    tracking_ = s->tracking_;
    visible_ = s->visible_;
    SetPosition(s->position_);
    // SetPosition returns early when the position is unchanged, so the new range and visibility
    // still have to be sent to the window here.
    update();
    return;
  }
  TPersistent::Assign(source);
}

// The client area leaves out the bars now shown, so this value changes when the other bar appears
// or goes.
int TControlScrollBar::ControlSize() const {
  const TRect client = control_->ClientRect();
  return kind_ == sbHorizontal ? client.Width() : client.Height();
}

// A range equal to the client size needs no bar: with a client width of 200, a range of 200 shows
// none and 201 shows one.
bool TControlScrollBar::IsScrollBarVisible() const { return visible_ && range_ > ControlSize(); }

// The largest position still fills the client area: range 500 in a client width of 200 gives 300.
// Without a visible bar it is 0, so SetPosition can then only go back to the start.
int TControlScrollBar::maxPosition() const { return IsScrollBarVisible() ? std::max(0, range_ - ControlSize()) : 0; }

// Only calcAutoRange adds the margin, so a range set by hand is taken as it stands.
void TControlScrollBar::SetMargin(int value) {
  margin_ = std::max(value, 0);
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool value) {
  if (visible_ == value) return;
  visible_ = value;
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetRange(int value) {
  // Must come before UpdateScrollBars, where calcAutoRange would otherwise overwrite the range
  // given here. The field is set directly because SetAutoScroll(false) would clear the ranges of
  // both bars.
  control_->autoScroll_ = false;
  range_ = std::max(value, 0);
  control_->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int value) {
  // While loading, the range and the client size may not be final, so the position is kept without
  // an upper limit and without moving any control. A later update() cuts it to what the range
  // allows.
  if (control_->ComponentState().Contains(csLoading)) {
    position_ = std::max(value, 0);
    return;
  }
  value = std::clamp(value, 0, maxPosition());
  if (value == position_) return;
  // Old minus new, since the content moves against the scroll position: going from 0 to 30 gives
  // -30 and shifts the controls left or up by 30.
  const int delta = position_ - value;
  position_ = value;
  control_->ScrollBy(kind_ == sbHorizontal ? delta : 0, kind_ == sbVertical ? delta : 0);
  if (control_->HandleAllocated()) SetScrollPos(control_->Handle(), kind_ == sbHorizontal ? SB_HORZ : SB_VERT, value, TRUE);
}

// Brings the position back into range and then hands range, page and position to the window's own
// bar. It needs a window; CreateWnd calls UpdateScrollBars again once there is one.
void TControlScrollBar::update() {
  if (!control_->HandleAllocated()) return;
  const int page = ControlSize();
  const bool show = visible_ && range_ > page;
  const int maxPos = show ? range_ - page : 0;
  // The range may have shrunk or the client area grown. With page 200 and position 300, a range
  // cut from 500 to 400 gives maxPos 200, and the controls move back by 100.
  if (position_ > maxPos) {
    const int delta = position_ - maxPos;
    position_ = maxPos;
    control_->ScrollBy(kind_ == sbHorizontal ? delta : 0, kind_ == sbVertical ? delta : 0);
  }
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  // Windows counts nMax as the last position included, so a range of 500 is 0 to 499. With a page
  // of 200 the thumb then stops at 499 - 200 + 1 = 300, the same limit as maxPosition. The empty
  // range 0 to 0 hides the bar.
  info.nMax = show ? range_ - 1 : 0;
  info.nPage = show ? static_cast<UINT>(page) : 0;
  info.nPos = position_;
  SetScrollInfo(control_->Handle(), kind_ == sbHorizontal ? SB_HORZ : SB_VERT, &info, TRUE);
}

// Turns a scroll code into a new position and leaves all limits to SetPosition, so stepping past
// either end simply stops there.
void TControlScrollBar::scrollMessage(int code, int trackPos) {
  // At least 1, so that paging still moves when the client area has no size.
  const int page = std::max(ControlSize(), 1);
  switch (code) {
    case SB_LINEUP: SetPosition(position_ - increment_); break;
    case SB_LINEDOWN: SetPosition(position_ + increment_); break;
    case SB_PAGEUP: SetPosition(position_ - page); break;
    case SB_PAGEDOWN: SetPosition(position_ + page); break;
    case SB_THUMBTRACK:
      // Without Tracking the content stays put during the drag and jumps once, when
      // SB_THUMBPOSITION reports the final place.
      if (tracking_) SetPosition(trackPos);
      break;
    case SB_THUMBPOSITION: SetPosition(trackPos); break;
    case SB_TOP: SetPosition(0); break;
    // The range itself lies beyond the last valid position; SetPosition clamps it to maxPosition.
    case SB_BOTTOM: SetPosition(range_); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// TScrollingWinControl
// ---------------------------------------------------------------------------------------------

void TScrollingWinControl::Publish(TPublisher<TScrollingWinControl>& p) {
  p.Property("AutoScroll", &TScrollingWinControl::AutoScroll, &TScrollingWinControl::SetAutoScroll).Default(true);
  p.Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, &TScrollingWinControl::SetHorzScrollBar);
  p.Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, &TScrollingWinControl::SetVertScrollBar);
}

TScrollingWinControl::TScrollingWinControl(TComponent* owner)
    : TWinControl(owner),
      horz_(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      vert_(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

// Switching off clears both ranges, so the bars go and the content returns to position 0 until a
// Range is set. Switching on has the ranges worked out again by UpdateScrollBars.
void TScrollingWinControl::SetAutoScroll(bool value) {
  if (autoScroll_ == value) return;
  autoScroll_ = value;
  if (!value) {
    horz_->range_ = 0;
    vert_->range_ = 0;
  }
  UpdateScrollBars();
}

// Only the call that brings the level down to 0 recalculates, so nested blocks cost one update. A
// call without a matching level is ignored.
void TScrollingWinControl::EnableAutoRange() {
  if (autoRangeLevel_ > 0 && --autoRangeLevel_ == 0) UpdateScrollBars();
}

// Finds the right and bottom edges of the visible controls and makes them the ranges. Child
// positions are relative to the scrolled view, so the scroll position is added back: Left -50,
// Width 200 at position 150 gives a right edge of 300, the same as unscrolled.
void TScrollingWinControl::calcAutoRange() {
  if (!autoScroll_ || autoRangeLevel_ > 0) return;
  int right = 0, bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) continue;
    // Only controls that keep their own extent in a direction count for it. An alTop control takes
    // its width from the client area, so it counts for the height alone; alRight, alBottom and
    // alClient controls follow the client area and count for neither.
    if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alCustom)
      right = std::max(right, c->Left() + c->Width() + horz_->position_);
    if (c->Align() == alNone || c->Align() == alTop || c->Align() == alCustom)
      bottom = std::max(bottom, c->Top() + c->Height() + vert_->position_);
  }
  // With nothing to reach, the margin is left out too, so an empty control gets no bar because of
  // its margin.
  horz_->range_ = right > 0 ? right + horz_->margin_ : 0;
  vert_->range_ = bottom > 0 ? bottom + vert_->margin_ : 0;
}

// Recomputes the ranges and updates both bars. Showing or hiding a bar resizes the client area,
// and the WM_SIZE that follows leads back here through WMSize; updatingBars_ cuts off that
// recursion.
void TScrollingWinControl::UpdateScrollBars() {
  if (updatingBars_ || ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  updatingBars_ = true;
  // Clears the flag on an exception too; left set, it would stop every later update.
  const TScopeExit restore([&] { updatingBars_ = false; });
  calcAutoRange();
  // Twice: one bar showing narrows the client area the other one depends on.
  for (int pass = 0; pass < 2; ++pass) {
    horz_->update();
    vert_->update();
  }
}

// Scrolls just far enough to bring a direct or nested child into the client area. Null, the
// control itself and controls that are not inside it are ignored.
void TScrollingWinControl::ScrollInView(TControl* control) {
  if (!control || !ContainsControl(control) || control == this) return;
  TRect r = control->BoundsRect();
  // BoundsRect is relative to the control's own parent, so a nested control's rectangle is first
  // converted to this control's client coordinates.
  if (control->Parent() != this) {
    const TPoint topLeft = control->Parent()->ClientToParent(TPoint(r.Left, r.Top), this);
    r = Bounds(topLeft.x, topLeft.y, r.Width(), r.Height());
  }
  const TRect client = ClientRect();
  // A control cut off on the right moves by the overhang, but never so far that its left edge
  // leaves the view. With a client width of 200, a control from 150 to 250 scrolls by 50; one from
  // 20 to 320 scrolls by 20, not 120. The vertical case below works the same way.
  if (r.Left < 0) horz_->SetPosition(horz_->position_ + r.Left);
  else if (r.Right > client.Width()) horz_->SetPosition(horz_->position_ + std::min(r.Right - client.Width(), r.Left));
  if (r.Top < 0) vert_->SetPosition(vert_->position_ + r.Top);
  else if (r.Bottom > client.Height()) vert_->SetPosition(vert_->position_ + std::min(r.Bottom - client.Height(), r.Top));
}

// Aligning can move and resize the children, which changes the extents the ranges are computed
// from.
void TScrollingWinControl::AlignControls(TControl* control, TRect& rect) {
  TWinControl::AlignControls(control, rect);
  UpdateScrollBars();
}

// Updates made before the window existed reached no bar, so the ranges are applied here, also
// after the window has been recreated.
void TScrollingWinControl::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateScrollBars();
}

// A scroll bar control's message is the child's (the inherited handler passes it on).
void TScrollingWinControl::WMHScroll(TWMScroll& message) {
  if (message.ScrollBar) TWinControl::WMHScroll(message);
  else scrollBarMessage(message, horz_.get());
}

void TScrollingWinControl::WMVScroll(TWMScroll& message) {
  if (message.ScrollBar) TWinControl::WMVScroll(message);
  else scrollBarMessage(message, vert_.get());
}

void TScrollingWinControl::scrollBarMessage(TWMScroll& message, TControlScrollBar* bar) {
  // The message's position has 16 bits; the bar's own track position has them all.
  int track = message.Pos;
  // Only the two thumb codes carry a position. One of 70000 would arrive in the message as 4464
  // (70000 - 65536). If GetScrollInfo fails, the message's value is used.
  if (message.ScrollCode == SB_THUMBTRACK || message.ScrollCode == SB_THUMBPOSITION) {
    SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
    if (GetScrollInfo(Handle(), bar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT, &info)) track = info.nTrackPos;
  }
  bar->scrollMessage(message.ScrollCode, track);
  message.Result = 0;
}

// The page size is the client size, so each resize can change the bars and the largest position.
void TScrollingWinControl::WMSize(TWMSize& message) {
  TWinControl::WMSize(message);
  UpdateScrollBars();
}

// ---------------------------------------------------------------------------------------------
// TScrollBox
// ---------------------------------------------------------------------------------------------

void TScrollBox::Publish(TPublisher<TScrollBox>& p) {
  p.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle).Default(bsSingle);
  p.Property("Color", &TScrollBox::Color, &TScrollBox::SetColor)
      .Default(clBtnFace)
      .Idents(ColorIdents)
      .TypeName("TColor")
      .Stored(&TScrollBox::IsColorStored);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TScrollBox::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  // The border is a window style that CreateParams sets, so an existing window has to be made anew
  // to show it.
  RecreateWnd();
}

void TScrollBox::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  if (borderStyle_ != bsNone) {
    if (Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------

void TCustomFrame::Publish(TPublisher<TCustomFrame>&) {}

TCustomFrame::TCustomFrame(TComponent* owner) : TScrollingWinControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetBounds(0, 0, 320, 240);
  SetColor(clBtnFace);
  SetParentColor(true);
}

void TCustomFrame::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // As the root, the frame also passes on the components it owns that have no parent, which the
  // walk over child controls would miss. Under another root they are left out here.
  if (root == this) {
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) proc(Components(i));
  }
  TScrollingWinControl::GetChildren(proc, root);
}

// ---------------------------------------------------------------------------------------------
// TCustomForm
// ---------------------------------------------------------------------------------------------

void TCustomForm::Publish(TPublisher<TCustomForm>&) {}

void TForm::Publish(TPublisher<TForm>& p) {
  p.Property("Caption", &TForm::Caption, &TForm::SetCaption);
  // Width and Height are not stored; ClientWidth and ClientHeight carry the size instead, because
  // the frame around the client area depends on the border style and the menu. Loaded relies on
  // this.
  p.Property("Width", &TForm::Width, &TForm::SetWidth).Stored(false);
  p.Property("Height", &TForm::Height, &TForm::SetHeight).Stored(false);
  p.Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth);
  p.Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight);
  p.Property("Color", &TForm::Color, &TForm::SetColor).Default(clBtnFace).Idents(ColorIdents).TypeName("TColor").Stored(&TForm::IsColorStored);
  p.Property("Visible", &TForm::Visible, &TForm::SetVisible).Default(false);
  p.Property("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl);
  p.Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle).Default(bsSizeable);
  p.Property("BorderIcons", &TForm::BorderIcons, &TForm::SetBorderIcons)
      .Default(TBorderIcons{biSystemMenu, biMinimize, biMaximize})
      .TypeName("TBorderIcons");
  p.Property("FormStyle", &TForm::FormStyle, &TForm::SetFormStyle).Default(fsNormal);
  p.Property("Position", &TForm::Position, &TForm::SetPosition).Default(poDesigned);
  p.Property("WindowState", &TForm::WindowState, &TForm::SetWindowState).Default(wsNormal);
  p.Property("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview).Default(false);
  p.Property("Menu", &TForm::Menu, &TForm::SetMenu);
  p.Property("Icon", &TForm::Icon, &TForm::SetIcon);
  p.Property("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch);
  p.Property("TextHeight", &TForm::TextHeight, &TForm::SetTextHeight).Default(13);
  p.Property("OnCreate", &TForm::OnCreate);
  p.Property("OnDestroy", &TForm::OnDestroy);
  p.Property("OnShow", &TForm::OnShow);
  p.Property("OnHide", &TForm::OnHide);
  p.Property("OnActivate", &TForm::OnActivate);
  p.Property("OnDeactivate", &TForm::OnDeactivate);
  p.Property("OnPaint", &TForm::OnPaint);
  p.Property("OnClose", &TForm::OnClose);
  p.Property("OnCloseQuery", &TForm::OnCloseQuery);
}

TCustomForm::TCustomForm(TComponent* owner)
    : TScrollingWinControl(owner),
      icon_(std::make_unique<TIcon>()),
      canvas_(std::make_unique<TControlCanvas>()),
      pixelsPerInch_(ScreenPixelsPerInch()) {
  // Replaces the inherited style set instead of adding to it, unlike the scroll box and the frame.
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  // With false, SetVisible does not call AfterConstruction, so OnCreate does not fire while the
  // form is still under construction.
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  SetColor(clBtnFace);
  SetParentFont(false);
  canvas_->SetControl(this);
  canvas_->Font()->Assign(Font());
  // Paired with removeForm in the destructor. Screen may be null, here and in the other methods
  // that use it.
  if (Screen) Screen->addForm(this);
}

// Tears the form down in a fixed order: canvas handle, window, owned components, then the entries
// in Screen and Application. The window has to go here and not in a base destructor, where the
// virtual call would no longer reach TCustomForm::DestroyWindowHandle and its handling of the menu
// and the MDI client.
TCustomForm::~TCustomForm() {
  // True only when the form was deleted without Free or BeforeDestruction; otherwise OnDestroy has
  // already fired.
  if (!destroyed_) {
    destroyed_ = true;
    // The form's own parts are gone by now: only a handler of another object may run.
    if (OnDestroy && OnDestroy.Data() != static_cast<void*>(this)) {
      try {
        // An exception leaving a destructor would end the program, so it goes to the application's
        // handler, or is dropped when there is no Application.
        OnDestroy(this);
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
    }
  }
  Destroying();
  canvas_->FreeHandle();
  if (HandleAllocated()) {
    TControlCanvas::FreeDeviceContext(this);
    DestroyWindowHandle();
  }
  DestroyComponents();
  if (Screen) Screen->removeForm(this);
  if (Application && Application->mainForm_ == this) Application->mainForm_ = nullptr;
}

// Fires OnCreate exactly once. created_ is set before DoCreate because a handler that shows the
// form comes back here through SetVisible.
void TCustomForm::AfterConstruction() {
  if (created_) return;
  created_ = true;
  DoCreate();
  // A form file's Visible = True shows the form now, after OnCreate.
  if (Visible() && !Showing()) UpdateControlState();
}

// Fires OnDestroy while the whole object still exists; destroyed_ keeps the destructor from firing
// it again.
void TCustomForm::BeforeDestruction() {
  if (destroyed_) return;
  destroyed_ = true;
  DoDestroy();
  // Owned forms are deleted later by DestroyComponents, when it is too late for their own
  // handlers, so they get their OnDestroy now.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* form = dynamic_cast<TCustomForm*>(Components(i))) form->BeforeDestruction();
}

// OnDestroy has to run before delete, since by the time ~TCustomForm runs the members of a derived
// form are gone. The form must have been created with new.
void TCustomForm::Free() {
  BeforeDestruction();
  delete this;
}

// An exception in OnCreate is reported and goes no further, so the form is still created and can
// still be shown.
void TCustomForm::DoCreate() {
  if (!OnCreate) return;
  try {
    OnCreate(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoDestroy() {
  if (!OnDestroy) return;
  try {
    OnDestroy(this);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

void TCustomForm::PaintWindow(HDC dc) {
  // Without a handler the canvas is not bound to the device context and Paint is not called.
  if (!OnPaint) return;
  TControlCanvas::PaintScope painting(canvas_.get(), dc);
  Paint();
}

// ---- window ----

void TCustomForm::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  // Removes the child window styles set by the inherited method. WS_VISIBLE goes as well: a
  // top-level form is shown by CMShowingChanged, after OnShow and placing.
  params.Style &= ~static_cast<std::uint32_t>(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS);
  params.Style |= WS_CLIPCHILDREN;
  params.ExStyle &= ~static_cast<std::uint32_t>(WS_EX_CONTROLPARENT);
  if (Parent()) {
    // A form placed inside another control is a child window.
    params.Style |= WS_CHILD | WS_CLIPSIBLINGS;
    // CMShowingChanged makes no ShowWindow call for a form with a parent, so its window has to be
    // created visible.
    if (Visible()) params.Style |= WS_VISIBLE;
  } else {
    // For a window that is not a child this is the owner, which it stays in front of. An explicit
    // ParentWindow wins over the application's window.
    params.WndParent = ParentWindow() ? ParentWindow() : (Application ? Application->Handle() : nullptr);
    if (position_ == poDefault || position_ == poDefaultPosOnly) params.X = params.Y = CW_USEDEFAULT;
    if (position_ == poDefault || position_ == poDefaultSizeOnly) params.Width = params.Height = CW_USEDEFAULT;
  }
  // A working copy: each border style takes away the icons it cannot show, while the BorderIcons
  // property keeps its value for a later style.
  TBorderIcons icons = borderIcons_;
  switch (borderStyle_) {
    case bsNone:
      if (!Parent()) params.Style |= WS_POPUP;
      icons = {};
      break;
    case bsSingle: params.Style |= WS_CAPTION; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
      params.Style |= WS_POPUP | WS_CAPTION;
      params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      // The product is the intersection of the sets: the default icons {biSystemMenu, biMinimize,
      // biMaximize} leave just biSystemMenu, so a dialog has no minimize or maximize box.
      icons = icons * TBorderIcons{biSystemMenu, biHelp};
      break;
    case bsToolWindow:
      params.Style |= WS_CAPTION;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
    case bsSizeToolWin:
      params.Style |= WS_CAPTION | WS_THICKFRAME;
      params.ExStyle |= WS_EX_TOOLWINDOW;
      icons = icons * TBorderIcons{biSystemMenu};
      break;
  }
  // The caption buttons need WS_SYSMENU, so without biSystemMenu the other icons have no effect.
  // Windows does not show the help button together with a minimize or maximize box, hence the
  // extra test for biHelp.
  if (icons.Contains(biSystemMenu)) {
    params.Style |= WS_SYSMENU;
    if (icons.Contains(biMinimize)) params.Style |= WS_MINIMIZEBOX;
    if (icons.Contains(biMaximize)) params.Style |= WS_MAXIMIZEBOX;
    if (icons.Contains(biHelp) && !icons.Contains(biMinimize) && !icons.Contains(biMaximize))
      params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (formStyle_ == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  // An MDI child lives inside the main form's MDI client window and needs the default procedure
  // for MDI children. Without a main form that has such a client the parent stays null, and
  // CreateWindowHandle throws.
  if (formStyle_ == fsMDIChild && !Parent()) {
    params.Style &= ~static_cast<std::uint32_t>(WS_POPUP);
    params.WindowClass.lpfnWndProc = reinterpret_cast<void*>(&DefMDIChildProcW);
    TCustomForm* main = Application ? Application->MainForm() : nullptr;
    params.WndParent = main && main != this ? main->ClientHandle() : nullptr;
  }
  if (windowState_ == wsMaximized) params.Style |= WS_MAXIMIZE;
  else if (windowState_ == wsMinimized) params.Style |= WS_MINIMIZE;
  // An assignment, so class styles set by the inherited method are dropped. CS_DBLCLKS is what
  // makes Windows send double-click messages.
  params.WindowClass.style = CS_DBLCLKS;
}

// Completes a new window: the MDI client, the menu and the icons. All of these are lost with the
// old window, so this runs again after each RecreateWnd.
void TCustomForm::CreateWnd() {
  TScrollingWinControl::CreateWnd();
  if (formStyle_ == fsMDIForm && !Parent()) {
    // The null menu handle means that Windows keeps no list of open children in a menu. The second
    // value is the id of the first MDI child; later children count up from it.
    CLIENTCREATESTRUCT client{nullptr, 0xFF00};
    const TRect area = ClientRect();
    clientHandle_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                                    WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL,
                                    0, 0, area.Width(), area.Height(), Handle(), nullptr, Instance(), &client);
    if (!clientHandle_)
      throw EOutOfResources("Cannot create the MDI client: " + SysErrorMessage(static_cast<int>(GetLastError())));
  }
  if (menu_) {
    ::SetMenu(Handle(), menu_->Handle());
  }
  // The form's own icon comes first, then the application's. The window only borrows the handle,
  // which stays with the TIcon object.
  HICON icon = !icon_->Empty() ? icon_->Handle() : (Application && !Application->Icon()->Empty() ? Application->Icon()->Handle() : nullptr);
  if (icon) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
}

// An MDI child is created through CreateMDIWindowW so that the MDI client enters it in its list of
// children. A form with a Parent is an ordinary child window even with fsMDIChild.
void TCustomForm::CreateWindowHandle(const TCreateParams& params) {
  if (formStyle_ != fsMDIChild || Parent()) {
    TScrollingWinControl::CreateWindowHandle(params);
    return;
  }
  if (!params.WndParent) throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  // The class library binds the window to this form on its first message.
  CreateMDIWindowW(W(params.WinClassName), W(params.Caption), params.Style, params.X, params.Y, params.Width,
                   params.Height, params.WndParent, Instance(), reinterpret_cast<LPARAM>(params.Param));
}

void TCustomForm::DestroyWindowHandle() {
  // The menu's handle is the menu's: the window must not take it along.
  if (menu_ && HandleAllocated() && formStyle_ != fsMDIChild) ::SetMenu(Handle(), nullptr);
  clientHandle_ = nullptr;  // a child of the window: it goes with it
  // An MDI child leaves through its client, which keeps the list of its children.
  if (formStyle_ == fsMDIChild && HandleAllocated() && !Parent()) {
    HWND client = GetParent(Handle());
    if (client) SendMessageW(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(Handle()), 0);
    // WM_MDIDESTROY normally destroys the window, and then nothing is left to do. If the handle is
    // still there, the inherited method destroys it.
    if (!HandleAllocated()) return;
  }
  TScrollingWinControl::DestroyWindowHandle();
}

// The frame of an MDI client must use DefFrameProcW, which keeps the client sized to the frame and
// passes on the commands for its children. The pointer must refer to a message laid out as
// TMessage.
void TCustomForm::DefaultHandler(void* message) {
  if (!clientHandle_ || !HandleAllocated()) {
    TScrollingWinControl::DefaultHandler(message);
    return;
  }
  TMessage& m = *static_cast<TMessage*>(message);
  m.Result = DefFrameProcW(Handle(), clientHandle_, m.Msg, m.WParam, m.LParam);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  if (borderIcons_ == value) return;
  borderIcons_ = value;
  RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (formStyle_ == value) return;
  formStyle_ = value;
  // An existing window takes the topmost state from SetWindowPos at once, while its place, size
  // and activation stay unchanged. For windows created later, CreateParams sets WS_EX_TOPMOST.
  if (HandleAllocated())
    SetWindowPos(Handle(), value == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

TWindowState TCustomForm::WindowState() const { return windowState_; }

void TCustomForm::SetWindowState(TWindowState value) {
  if (windowState_ == value) return;
  windowState_ = value;
  // A hidden form only remembers the state, since ShowWindow would make it visible.
  // CMShowingChanged applies it when the form is shown.
  if (HandleAllocated() && Showing()) applyWindowState();
}

void TCustomForm::applyWindowState() {
  int command = SW_SHOWNORMAL;
  if (windowState_ == wsMaximized) command = SW_SHOWMAXIMIZED;
  else if (windowState_ == wsMinimized) command = SW_SHOWMINIMIZED;
  ShowWindow(Handle(), command);
}

void TCustomForm::SetMenu(TMainMenu* value) {
  if (menu_ == value) return;
  // The form asks to be told when the menu is destroyed, so that Notification can clear menu_; the
  // request to the old menu is withdrawn first.
  if (menu_) menu_->RemoveFreeNotification(this);
  menu_ = value;
  if (value) value->FreeNotification(this);
  metricsChanged();
  if (HandleAllocated()) {
    ::SetMenu(Handle(), value ? value->Handle() : nullptr);
    DrawMenuBar(Handle());
  }
}

void TCustomForm::SetIcon(TIcon* value) {
  // The form fills its own TIcon from value and keeps no pointer to the caller's object.
  icon_->Assign(value);
  if (HandleAllocated() && !icon_->Empty()) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_->Handle()));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_->Handle()));
  }
}

bool TCustomForm::Showing() const { return TScrollingWinControl::Showing(); }

void TCustomForm::DoSetClientSize(int width, int height) {
  // Keeps the size for Loaded, which applies it again. -1 in designClientWidth_ means that none
  // was read.
  if (ComponentState().Contains(csLoading)) {
    designClientWidth_ = width;
    designClientHeight_ = height;
  }
  TScrollingWinControl::DoSetClientSize(width, height);
}

void TCustomForm::Loaded() {
  // The frame may have changed after the client size was read (BorderStyle, Menu): the client
  // area keeps the size the form file gave.
  if (designClientWidth_ >= 0) TScrollingWinControl::DoSetClientSize(designClientWidth_, designClientHeight_);
  designClientWidth_ = designClientHeight_ = -1;
  TScrollingWinControl::Loaded();
  // SetActiveControl makes no checks during loading, so a control that turns out unable to take
  // the focus is dropped here. On a hidden form the question is left until it is shown.
  if (activeControl_ && !activeControl_->CanFocus() && Showing()) activeControl_ = nullptr;
}

void TCustomForm::AlignControls(TControl* control, TRect& rect) { TScrollingWinControl::AlignControls(control, rect); }

// Clears the form's pointers to a component that is being removed, so that neither the menu nor
// the active or focused control is left dangling.
void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == menu_) {
    menu_ = nullptr;
    metricsChanged();
    if (HandleAllocated()) ::SetMenu(Handle(), nullptr);
  }
  if (auto* control = dynamic_cast<TControl*>(component)) controlGoing(control);
}

void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root) {
  if (root == this) {
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) proc(Components(i));
  }
  TScrollingWinControl::GetChildren(proc, root);
}

// ---- showing ----

void TCustomForm::Show() {
  SetVisible(true);
  // SetVisible does nothing to raise a form that is already showing, so the window is also moved
  // to the top here, which activates it too.
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TCustomForm::Hide() { SetVisible(false); }

// Makes sure that OnCreate has run before the form first appears. During loading only the value is
// taken over, and AfterConstruction shows the form later.
void TCustomForm::SetVisible(bool value) {
  const bool loading = ComponentState().Contains(csLoading);
  if (value && !loading) AfterConstruction();
  TScrollingWinControl::SetVisible(value);
  if (value && !loading && !Showing()) UpdateControlState();
}

// Centers the form as Position asks; the other positions return and leave the bounds alone. A
// center form that is missing, has no window or is this form itself is replaced by the work area.
void TCustomForm::placeOnFirstShow() {
  if (Parent()) return;
  TRect area;
  TCustomForm* center = nullptr;
  switch (position_) {
    case poScreenCenter: area = Screen ? Screen->WorkAreaRect() : TRect(); break;
    case poDesktopCenter: area = Screen ? Screen->DesktopRect() : TRect(); break;
    case poMainFormCenter:
      center = Application ? Application->MainForm() : nullptr;
      break;
    case poOwnerFormCenter:
      center = dynamic_cast<TCustomForm*>(Owner());
      if (!center && Application) center = Application->MainForm();
      break;
    default: return;
  }
  if (center == this) center = nullptr;
  if (position_ == poMainFormCenter || position_ == poOwnerFormCenter) {
    if (center && center->HandleAllocated()) area = center->BoundsRect();
    else area = Screen ? Screen->WorkAreaRect() : TRect();
  }
  // Without a Screen there is no area to center in, and the form stays where it is.
  if (area.IsEmpty()) return;
  // On an area of 1920 by 1080 from (0, 0), a form of 320 by 240 is placed at (800, 420). A form
  // larger than the area overhangs equally on both sides.
  SetBounds(area.Left + (area.Width() - Width()) / 2, area.Top + (area.Height() - Height()) / 2, Width(), Height());
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (Parent()) {
    // A child form shows with its parent, as any child window.
    if (Showing()) DoShow();
    else DoHide();
    return;
  }
  if (Showing()) {
    // OnShow runs before placing and before the window appears, so a size the handler sets is used
    // for the centering and the user does not see the change.
    DoShow();
    // Placed only once: when the form is hidden and shown again, it stays where it was last.
    if (!shownOnce_) {
      shownOnce_ = true;
      placeOnFirstShow();
    }
    applyWindowState();
    if (formStyle_ == fsStayOnTop) SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  } else {
    DoHide();
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
    active_ = false;
  }
}

// Shows the form and handles messages until modalResult_ is set and closeModal lets it stand.
// Windows disabled at the start are enabled again on both ways out, normal and by exception.
TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || modal_ || formStyle_ == fsMDIChild)
    throw EInvalidOperation("Cannot make a visible window modal");
  // A window that holds the mouse capture would go on taking the mouse input meant for the modal
  // form.
  if (GetCapture()) SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  if (Screen && Screen->ActiveForm()) Screen->ActiveForm()->SendCancelMode(nullptr);
  HWND activeBefore = GetActiveWindow();
  modal_ = true;
  modalResult_ = mrNone;
  if (Application) Application->ModalStarted();
  std::vector<HWND> disabled;
  try {
    disabled = Application ? Application->DisableTaskWindows(nullptr) : std::vector<HWND>();
    Show();
    // A test's hook sees the form shown and may answer at once.
    TModalRequest request;
    request.Kind = TModalKind::Form;
    request.Caption = Caption();
    request.Source = this;
    int answer = 0;
    // An answer other than mrNone ends the wait before any message is handled, but it still passes
    // through closeModal and can be refused.
    if (CallModalHook(request, answer) && answer != mrNone) modalResult_ = answer;
    for (;;) {
      // With a result already set the loop does not wait for another message.
      if (modalResult_ == mrNone && Application) Application->HandleMessage();
      if (Application && Application->Terminated()) modalResult_ = mrCancel;
      if (modalResult_ != mrNone) {
        if (releaseAfterModal_) break;  // released: it goes without asking
        closeModal();
        // closeModal puts modalResult_ back to mrNone when CloseQuery or OnClose refuses, and the
        // loop then goes on.
        if (modalResult_ != mrNone) break;
      }
    }
  } catch (...) {
    // Undoes the modal state before passing the exception on; otherwise the program's other
    // windows would stay disabled.
    if (Application) {
      Application->EnableTaskWindows(disabled);
      Application->ModalFinished();
    }
    modal_ = false;
    Hide();
    releaseDeferred();
    throw;
  }
  // Must come before Hide: if the active window disappears while the program's other windows are
  // disabled, Windows activates a window of another program.
  if (Application) Application->EnableTaskWindows(disabled);
  Hide();
  if (activeBefore && IsWindow(activeBefore)) SetActiveWindow(activeBefore);
  modal_ = false;
  if (Application) Application->ModalFinished();
  // Only posts a message, so the form still exists when modalResult_ is returned below.
  releaseDeferred();
  return modalResult_;
}

void TCustomForm::releaseDeferred() {
  if (!releaseAfterModal_) return;
  releaseAfterModal_ = false;
  // Posted directly, because Release returns at once when releasing_ was already set by the
  // earlier request. modal_ is false by now, so CMRelease frees the form this time.
  PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

// Submits the modal result to OnCloseQuery and OnClose. Either can refuse, which resets the result
// to mrNone. caHide needs no action here because ShowModal hides the form itself.
void TCustomForm::closeModal() {
  TCloseAction action = caHide;
  if (!CloseQuery()) {
    modalResult_ = mrNone;
    return;
  }
  DoClose(action);
  if (action == caNone) modalResult_ = mrNone;
  else if (action == caFree) Release();
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  // Only sets the result: the modal loop then calls closeModal, so OnCloseQuery and OnClose are
  // not asked twice.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  const bool isMain = Application && Application->MainForm() == this;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action other than caNone ends the application, even caHide or
  // caMinimize.
  if (isMain) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Posts the request instead of deleting, so an event handler of the form may call this and still
// return into a living object. Repeated calls post nothing more.
void TCustomForm::Release() {
  if (releasing_) return;
  releasing_ = true;
  PostMessageW(Handle(), CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) {
  if (modal_) {
    // Freed now, the form would vanish under its own ShowModal: the modal loop ends first, and
    // the form goes once ShowModal has returned.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    releaseAfterModal_ = true;
    return;
  }
  // The object is gone after this call; nothing may use the form afterwards.
  Free();
}

// ---- focus ----

bool TCustomForm::CanFocus() {
  if (Parent()) return TScrollingWinControl::CanFocus();
  return Visible() && Enabled();
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  if (Parent()) {
    TScrollingWinControl::SetFocus();
    return;
  }
  SetForegroundWindow(Handle());
  SetActiveWindow(Handle());
  // Activating the window already hands the focus to a control through WMActivate. The form takes
  // it itself only when there is no active control and the focus is not somewhere inside.
  if (!activeControl_ && GetFocus() != Handle() && !IsChild(Handle(), GetFocus())) ::SetFocus(Handle());
}

// Sets the control that gets the focus when the form is active. A form that is not showing just
// remembers it for WMActivate. The form itself counts as no control, and the checks wait while
// loading because parents and visibility may not be set yet.
void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == this) control = nullptr;
  if (control && !ComponentState().Contains(csLoading)) {
    if (control->GetParentForm() != this) throw EInvalidOperation("Invalid active control: it is not on this form");
    if (Showing() && !control->CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  }
  activeControl_ = control;
  if (control && !ComponentState().Contains(csLoading) && Showing() && HandleAllocated() && !control->Focused())
    ::SetFocus(control->Handle());
}

void TCustomForm::FocusControl(TWinControl* control) {
  if (!control || control == this) {
    SetFocus();
    return;
  }
  SetActiveControl(control);
}

// Moves the focus record from one control to another, with CM_EXIT and CM_ENTER for the containers
// in between. Going from an edit in one panel to an edit in another leaves the first edit and its
// panel, then enters the second panel and its edit; within one panel, the panel gets neither
// message. Returns false when a handler moved the focus elsewhere.
bool TCustomForm::SetFocusedControl(TWinControl* control) {
  if (ComponentState().Contains(csDestroying)) return true;
  // Numbers this call. A handler that changes the focus raises the counter in a nested call, and
  // the outer call then stops, so that it does not overwrite the newer state.
  const unsigned call = ++focusChanges_;
  if (control == focusedControl_) return true;
  TWinControl* old = focusedControl_;
  // Leave the controls that do not contain the new one, innermost first (the old one stays the
  // focused control meanwhile, so that a handler may keep the focus)...
  std::vector<TWinControl*> exits;
  for (TWinControl* c = old; c && c != this && !(control && c->ContainsControl(control)); c = c->Parent())
    exits.push_back(c);
  // ...then enter those that did not contain the old one, outermost first.
  std::vector<TWinControl*> enters;
  for (TWinControl* c = control; c && c != this && !(old && c->ContainsControl(old)); c = c->Parent())
    enters.push_back(c);
  // The loop collected them from the inside out, but a container is to be entered before what it
  // holds.
  std::reverse(enters.begin(), enters.end());
  for (TWinControl* c : exits) {
    c->Perform(CM_EXIT);
    if (focusChanges_ != call) return false;
  }
  focusedControl_ = control;
  // The form can itself be the focused control, but then activeControl_ is kept, so that the focus
  // can return to it later.
  if (control != this) activeControl_ = control;
  if (Screen) {
    Screen->setActiveForm(this);
    Screen->setActiveControl(control);
  }
  for (TWinControl* c : enters) {
    c->Perform(CM_ENTER);
    if (focusChanges_ != call) return false;
  }
  return true;
}

// Clears each reference to the control or to anything inside it: removing a panel also covers the
// edit on it that has the focus. The fields are set directly, so no enter or exit messages go to
// controls that are on their way out.
void TCustomForm::controlGoing(TControl* control) {
  auto* win = dynamic_cast<TWinControl*>(control);
  auto inside = [&](TWinControl* c) { return c && (c == control || (win && win->ContainsControl(c))); };
  if (inside(activeControl_)) activeControl_ = nullptr;
  if (inside(focusedControl_)) focusedControl_ = nullptr;
  if (Screen && inside(Screen->activeControl_)) Screen->setActiveControl(nullptr);
}

void TCustomForm::WMSetFocus(TWMSetFocus& message) {
  // Focus that reaches the form's own window is passed on to the active control; the form keeps it
  // only when that control is missing or cannot take it.
  if (activeControl_ && activeControl_->CanFocus()) {
    ::SetFocus(activeControl_->Handle());
    return;
  }
  SetFocusedControl(this);
  DefaultHandler(&message);
}

void TCustomForm::SendCancelMode(TControl* sender) {
  if (activeControl_ && activeControl_ != sender)
    activeControl_->Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(sender));
}

void TCustomForm::WMActivate(TMessage& message) {
  // The low word is the activation state; the high word tells whether the window is minimized and
  // must not enter the comparison.
  const WORD state = LOWORD(message.WParam);
  if (state != WA_INACTIVE) {
    active_ = true;
    if (Screen) Screen->setActiveForm(this);
    Perform(CM_ACTIVATE);
    // A minimized window gets no focus. Otherwise the active control has first claim, then the
    // first control in tab order, then the form. The default handler is not called, since it would
    // put the focus on the form's window.
    if (HandleAllocated() && !IsIconic(Handle())) {
      TWinControl* target = activeControl_;
      if (!target || !target->CanFocus()) target = FindNextControl(nullptr, true, true, false);
      if (target && target->CanFocus()) ::SetFocus(target->Handle());
      else ::SetFocus(Handle());
    }
    message.Result = 0;
  } else {
    active_ = false;
    SendCancelMode(nullptr);
    Perform(CM_DEACTIVATE);
    message.Result = 0;
  }
}

void TCustomForm::WMNextDlgCtl(TMessage& message) {
  // A nonzero LParam means that WParam is the window to focus. Otherwise WParam gives the
  // direction: 0 for the next control, anything else for the previous one.
  if (message.LParam) {
    if (TWinControl* c = ControlOf(reinterpret_cast<HWND>(message.WParam)); c && c->CanFocus()) c->SetFocus();
  } else {
    SelectNext(activeControl_, message.WParam == 0, true);
  }
  message.Result = 0;
}

void TCustomForm::CMDialogKey(TWMKey& message) {
  const TShiftState shift = KeyDataToShiftState(message.KeyData);
  switch (message.CharCode) {
    case VK_TAB:
      // Tab with Ctrl or Alt is not navigation between controls and goes to the inherited handler.
      // Shift reverses the direction.
      if (!shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) {
        SelectNext(activeControl_, !shift.Contains(ssShift), true);
        message.Result = 1;
        return;
      }
      break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // Arrow keys move among the controls of the same parent and do not require a tab stop. The
      // key counts as handled even when there is no other control to go to.
      if (activeControl_ && activeControl_->Parent()) {
        const bool forward = message.CharCode == VK_RIGHT || message.CharCode == VK_DOWN;
        if (TWinControl* next = activeControl_->Parent()->FindNextControl(activeControl_, forward, false, true))
          next->SetFocus();
        message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TScrollingWinControl::CMDialogKey(message);
}

bool TCustomForm::IsShortCut(TWMKey& message) { return menu_ && menu_->IsShortCut(message); }

// ---- messages ----

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMGetMinMaxInfo(TMessage& message) {
  // Comes first so that the system's values are in place; only constraints above 0 then replace
  // them. With just MinWidth set to 200, the other three limits stay as Windows gave them.
  DefaultHandler(&message);
  auto* info = reinterpret_cast<MINMAXINFO*>(message.LParam);
  if (!info) return;
  const TSizeConstraints* c = Constraints();
  if (c->MinWidth() > 0) info->ptMinTrackSize.x = c->MinWidth();
  if (c->MinHeight() > 0) info->ptMinTrackSize.y = c->MinHeight();
  if (c->MaxWidth() > 0) info->ptMaxTrackSize.x = c->MaxWidth();
  if (c->MaxHeight() > 0) info->ptMaxTrackSize.y = c->MaxHeight();
  message.Result = 0;
}

void TCustomForm::WMSize(TWMSize& message) {
  // The window has already changed, so the field is set directly; SetWindowState would call
  // ShowWindow again.
  switch (message.SizeType) {
    case SIZE_MAXIMIZED: windowState_ = wsMaximized; break;
    case SIZE_MINIMIZED: windowState_ = wsMinimized; break;
    case SIZE_RESTORED: windowState_ = wsNormal; break;
    default: break;
  }
  TScrollingWinControl::WMSize(message);
}

void TCustomForm::WMActivateApp(TMessage& message) {
  if (Application) Application->SetActive(message.WParam != 0);
  DefaultHandler(&message);
}

// Only asks whether the session may end. OnClose does not fire, and the form stays open.
void TCustomForm::WMQueryEndSession(TMessage& message) { message.Result = CloseQuery() ? 1 : 0; }

void TCustomForm::WMCommand(TWMCommand& message) {
  // A command of the main menu (not of a control, not an accelerator's).
  if (!message.Ctl && message.NotifyCode == 0 && menu_ && menu_->DispatchCommand(message.ItemID)) return;
  TScrollingWinControl::WMCommand(message);
}

void TCustomForm::CMFontChanged(TMessage& message) {
  TScrollingWinControl::CMFontChanged(message);
  canvas_->Font()->Assign(Font());  // the canvas draws and measures in the form's font
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

// ---------------------------------------------------------------------------------------------
// THintWindow
// ---------------------------------------------------------------------------------------------

void THintWindow::Publish(TPublisher<THintWindow>&) {}

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
  SetVisible(false);
  SetColor(clInfoBk);
  if (Screen) Canvas()->Font()->Assign(Screen->HintFont());
}

void THintWindow::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Assigned, not added: the inherited child window styles must go, because a hint is a popup that
  // may reach beyond any form.
  params.Style = WS_POPUP | WS_BORDER;
  params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  // Windows keeps the picture under the hint and can restore it without having the windows below
  // repaint.
  params.WindowClass.style |= CS_SAVEBITS;
  params.WndParent = Application ? Application->Handle() : nullptr;
}

namespace {

// A hint is zero-terminated text: what follows its first 0 byte is not shown (the component
// library carries the wide form of its controls' hints there).
AnsiString shownHint(const AnsiString& hint) {
  // A hint of "Open", a zero byte and more text gives "Open". Without a zero byte the hint is
  // returned unchanged.
  const std::string_view text = hint.View();
  const std::size_t end = text.find('\0');
  return end == std::string_view::npos ? hint : AnsiString(std::string(text.substr(0, end)));
}

}  // namespace

// Measures the text with the hint's font, wrapped at maxWidth. The result starts at (0, 0), and
// the caller has to move it into place for ActivateHint.
TRect THintWindow::CalcHintRect(int maxWidth, const AnsiString& hint, void*) {
  HDC dc = graphics_detail::ScreenDC();
  HGDIOBJ old = SelectObject(dc, Canvas()->Font()->Handle());
  const std::u16string text = Wide(shownHint(hint));
  // DT_CALCRECT draws nothing: it takes the width as the limit for wrapping and writes back the
  // size the text needs.
  RECT r{0, 0, maxWidth, 0};
  DrawTextW(dc, W(text), static_cast<int>(text.size()), &r,
            DrawTextBiDiModeFlags(DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX));
  // The device context is not this window's own, so its previous font is put back.
  SelectObject(dc, old);
  // The border and a margin on each side.
  return TRect(0, 0, r.right + 6, r.bottom + 4);
}

void THintWindow::ActivateHint(TRect rect, const AnsiString& hint) { ActivateHintData(rect, hint, nullptr); }

// Shows the hint at rect, moved onto the desktop where needed, without taking the activation from
// the current window. The Visible property is not touched; HintVisible asks the window itself.
void THintWindow::ActivateHintData(TRect rect, const AnsiString& hint, void*) {
  SetCaption(shownHint(hint));
  const TRect desktop = Screen ? Screen->DesktopRect() : TRect(0, 0, 1 << 15, 1 << 15);
  // On a desktop ending at 1920, a hint from 1900 to 2000 moves by -80 to 1820 to 1920. The left
  // and top edges are checked after their opposites, so a hint too large for the desktop shows its
  // beginning.
  if (rect.Right > desktop.Right) rect.Offset(desktop.Right - rect.Right, 0);
  if (rect.Left < desktop.Left) rect.Offset(desktop.Left - rect.Left, 0);
  if (rect.Bottom > desktop.Bottom) rect.Offset(0, desktop.Bottom - rect.Bottom);
  if (rect.Top < desktop.Top) rect.Offset(0, desktop.Top - rect.Top);
  SetWindowPos(Handle(), HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // A hint window that is already up may keep its size and place, so new text needs a repaint of
  // its own; Update paints it now instead of waiting for the message loop.
  Invalidate();
  Update();
}

void THintWindow::Paint() {
  TCanvas* canvas = Canvas();
  // The text is drawn over the background already painted, without filling its own rectangle.
  canvas->Brush()->SetStyle(bsClear);
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 1;
  UnicodeString text = WideText();
  canvas->TextRect(r, text, TTextFormat{tfLeft, tfWordBreak, tfNoPrefix});
}

// Only tells whether a message should end a hint: a key or button press, the wheel, or a change of
// activation. Mouse movement is not among them, and hiding is left to the caller.
bool THintWindow::IsHintMsg(tagMSG& message) {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      return true;
    default: return false;
  }
}

// Hides the window but keeps it, so the next ActivateHint can show it again.
void THintWindow::ReleaseHandle() {
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

bool THintWindow::HintVisible() const {
  // Handle is not a const method, hence the cast; it is called only once a window is known to
  // exist.
  return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->Handle());
}

// The mouse passes through to the window below.
void THintWindow::WMNCHitTest(TWMNCHitTest& message) { message.Result = HTTRANSPARENT; }
