// The library's scroll box.
#include "components/controls/KWOScrollBox.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOResWinControl.h"
#include "components/graphics/KWOThemeServicesWindows.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// TKWOScrollBoxBevel
// ---------------------------------------------------------------------------------------------

void TKWOScrollBoxBevel::Publish(TPublisher<TKWOScrollBoxBevel>& p) {
  // The default has to equal the mode set in the constructor: a value equal to its default is left
  // out of the form data, and the constructor must then supply it.
  p.Property("Mode", &TKWOScrollBoxBevel::Mode, &TKWOScrollBoxBevel::SetMode).Default(bmWindows);
}

TKWOScrollBoxBevel::TKWOScrollBoxBevel(TPersistent* owner) : TKWOBevel(owner) {
  SetNoFrame(true);
  SetMode(bmWindows);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomScrollBox
// ---------------------------------------------------------------------------------------------

void TKWOCustomScrollBox::Publish(TPublisher<TKWOCustomScrollBox>&) {}

TKWOCustomScrollBox::TKWOCustomScrollBox(TComponent* owner)
    : TScrollBox(owner), bevel_(std::make_unique<TKWOScrollBoxBevel>(this)),
      canvas_(std::make_unique<TControlCanvas>()) {
  SetControlStyle(TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csReplicatable});
  canvas_->SetControl(this);
  // The base class's own border stays off; the frame comes from the bevel and from the styles
  // chosen in CreateParams.
  TScrollBox::SetBorderStyle(bsNone);
  // Hooked up only after the bevel is built, so the settings made in its constructor do not reach
  // GetChange.
  bevel_->OnChange = TNotifyEvent(this, &TKWOCustomScrollBox::GetChange);
  SetCtl3D(true);
  SetBounds(Left(), Top(), 185, 41);
}

// The bevel is destroyed after this body has run, and by then it must no longer be able to call
// GetChange.
TKWOCustomScrollBox::~TKWOCustomScrollBox() { bevel_->OnChange = nullptr; }

bool TKWOCustomScrollBox::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOBackground::IID) {
    // The cast comes before the store in void* because the interface part can lie at another
    // address than the control itself; the receiver reads the pointer back as IKWOBackground.
    object = static_cast<IKWOBackground*>(this);
    return true;
  }
  return TScrollBox::GetInterface(iid, object);
}

void TKWOCustomScrollBox::DefineProperties(TFiler* filer) {
  TScrollBox::DefineProperties(filer);
  // Read but never written: old form data with CtlXP still loads.
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOCustomScrollBox::readCtlXP), nullptr, false);
}

void TKWOCustomScrollBox::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

void TKWOCustomScrollBox::SetBevel(TKWOBevel* value) {
  bevel_->Assign(value);
  Perform(::CMKWOBevelChanged);
}

void TKWOCustomScrollBox::SetTransparent(bool value) {
  // An unchanged value must stop here, since the rest destroys and remakes the window.
  if (transparent_ == value) return;
  transparent_ = value;
  TControlStyle style = ControlStyle();
  // csOpaque promises that the control fills its whole area, which a transparent one does not do.
  if (transparent_) style >> csOpaque;
  else style << csOpaque;
  SetControlStyle(style);
  RecreateWnd();
  Perform(::CMTRANSPARENTCHANGED);
}

void TKWOCustomScrollBox::SetDelta(int value) {
  if (value == 0) return;
  // The value is kept in a byte: 300 becomes 255 and -5 becomes 1, while 0 was refused above and
  // leaves the old step in place.
  throttle_.SetDelta(static_cast<std::uint8_t>(std::clamp(value, 1, 255)));
}

void TKWOCustomScrollBox::SetSaveResources(bool value) {
  saveResources_ = value;
  // Windows already out of view are freed at once, without waiting for the next scroll or first
  // paint.
  if (value) DestroyHandleForInvisibleControls();
}

void TKWOCustomScrollBox::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOCustomScrollBox::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  themeMode_ = value;
  // While the global mode is on, the new value is only stored and the window is left alone.
  if (!themeGlobalMode_) DoThemeChanged();
}

bool TKWOCustomScrollBox::ScrollBarsVisible() {
  if (!HandleAllocated()) return false;
  const LONG style = GetWindowLongW(Handle(), GWL_STYLE);
  // True only when both bars are shown; a single bar gives false. With both there is also a corner
  // square between them, which belongs to the non-client area.
  return (style & WS_HSCROLL) && (style & WS_VSCROLL);
}

void TKWOCustomScrollBox::GetChange(TObject* sender) {
  const TComponentState state = ComponentState();
  // While loading or reading, the settings are still incomplete, and during destruction a window
  // must not be made again.
  if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying)) return;
  if (sender == bevel_.get()) {
    bevel_->SetNoFrame(true);
    // The bevel's mode decides the window styles in CreateParams and its extents decide the client
    // area, so a repaint alone would not be enough.
    RecreateWnd();
    return;
  }
  if (!HandleAllocated()) return;
  // A wParam of 1 asks for the whole non-client area. Invalidate covers only the client area, so
  // the frame needs this message of its own.
  SendMessageW(Handle(), WM_NCPAINT, 1, 0);
  Invalidate();
}

// ---- the background ----

bool TKWOCustomScrollBox::withBack() { return transparent_ && BackBitmapCheck(); }

bool TKWOCustomScrollBox::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

TBitmap* TKWOCustomScrollBox::BackBitmap() { return KWOBackBitmap(this); }

HPALETTE TKWOCustomScrollBox::BackBitmapPalette() { return KWOBackBitmapPalette(this); }

void TKWOCustomScrollBox::BackUpdate() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csDestroying)) return;
  Repaint();
  KWOBackUpdate(this);
}

// Maps a client point to the background bitmap. The client area starts inside the frame, so the
// frame's width is added to what KWOBackMapPoint gives.
TPoint TKWOCustomScrollBox::BackMapPoint(const TPoint& point) {
  if (!BackBitmapCheck()) return point;
  TPoint p = KWOBackMapPoint(this, point);
  int frame = bevel_->Extent();
  // In bmWindows the system draws the frame and the bevel's extent can be 0. The client edge is
  // taken as 2 pixels, the themed ring or plain border as 1: a mapped point (10, 20) becomes (12,
  // 22) with a client edge and (11, 21) when themed.
  if (frame == 0 && bevel_->Mode() == bmWindows) frame = IsThemed() || !Ctl3D() ? 1 : 2;
  p.x += frame;
  p.y += frame;
  return p;
}

// False means that nothing was drawn, either because of the control's state or because there is no
// bitmap.
bool TKWOCustomScrollBox::BackDrawArea(TCanvas* canvas, const TRect& rect, const TPoint& point, std::uint16_t) {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csDestroying)) return false;
  TBitmap* back = BackBitmap();
  if (!back) return false;
  KWOCopyBackRect(canvas, rect, back, BackMapPoint(point));
  return true;
}

// ---- the window ----

void TKWOCustomScrollBox::CreateParams(TCreateParams& params) {
  TScrollBox::CreateParams(params);
  // Without these class styles a resize does not invalidate the whole client area by itself;
  // WMSize decides that from FullRepaint.
  params.WindowClass.style &= ~static_cast<unsigned>(CS_HREDRAW | CS_VREDRAW);
  // Keeps the box's own painting, the background included, from drawing over its child windows.
  params.Style |= WS_CLIPCHILDREN;
  if (bevel_->Mode() == bmWindows) {
    // The choice here fixes the frame width that BackMapPoint and WMNCCalcSize count on: change
    // them together.
    if (NewStyleControls && Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
}

void TKWOCustomScrollBox::CreateWnd() {
  TScrollBox::CreateWnd();
  // Each new window gets its own pass over the children after its first paint.
  firstPaintDone_ = false;
}

void TKWOCustomScrollBox::WMNCCalcSize(TWMNCCalcSize& message) {
  // The base goes first: it takes the system border and scroll bars off the rectangle, and the
  // code below corrects what is left.
  TScrollBox::WMNCCalcSize(message);
  auto* params = static_cast<NCCALCSIZE_PARAMS*>(message.CalcSizeParams);
  // Also right when wParam is FALSE: the message then carries a single RECT, which lies at the
  // same address as rgrc[0].
  RECT& r = params->rgrc[0];
  // The client edge took 2 pixels a side but the ring needs 1. In a window 100 wide without scroll
  // bars, the client area of 2 to 98 grows to 1 to 99.
  if (IsThemed() && Ctl3D() && bevel_->Mode() == bmWindows) {
    InflateRect(&r, 1, 1);  // the themed one-pixel ring stands for the client edge
  } else {
    r.left += bevel_->Extent();
    r.top += bevel_->Extent();
    r.right -= bevel_->ClientExtent();
    r.bottom -= bevel_->ClientExtent();
  }
}

void TKWOCustomScrollBox::WMNCPaint(TMessage& message) {
  // The base draws the system frame and scroll bars first; the bevel or themed ring then goes over
  // that frame.
  TScrollBox::WMNCPaint(message);
  const TComponentState state = ComponentState();
  if (state.Contains(csDestroying) || (state.Contains(csLoading) && !Visible())) return;
  PaintBevel();
}

void TKWOCustomScrollBox::PaintBevel() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying) || !HandleAllocated())
    return;
  HWND window = Handle();
  // This DC covers the whole window with its origin at the window's top left corner, not the
  // client's, which is why the rectangle below starts at 0, 0.
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  canvas_->Lock();
  canvas_->SetHandle(dc);
  // Runs on every way out, the early return of the themed branch included. The canvas lets go of
  // the DC before the DC is released.
  const TScopeExit release([&] {
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
    ReleaseDC(window, dc);
  });
  const TRect whole(0, 0, Width(), Height());
  const TKWOThemeMode mode = UseThemeMode();
  if (mode != ttmNone && Ctl3D() && bevel_->Mode() == bmWindows) {
    // Only the one-pixel ring between the window and its client area.
    HRGN ring = CreateRectRgn(0, 0, Width(), Height());
    // For a window of 185 by 41 the inner region runs from 1, 1 to 184, 40. Taking it away leaves
    // the outermost pixel on each side, so the theme drawing cannot cover the scroll bars or the
    // client area.
    HRGN inner = CreateRectRgn(1, 1, Width() - 1, Height() - 1);
    CombineRgn(ring, ring, inner, RGN_DIFF);
    SelectClipRgn(dc, ring);
    TThemedEdit edit = teEditTextNormal;
    if (Focused()) edit = teEditTextFocused;
    // Tested last, so a disabled box looks disabled even if it has the focus.
    if (!Enabled()) edit = teEditTextDisabled;
    if (mode == ttmNative) {
      // A renderer draws the edit's sunken edge (the client edge the themed ring replaces).
      KWOThemeServices()->DrawThemeEdge(mode, dc, ThemedElementDetails(edit), whole, EDGE_SUNKEN, BF_RECT, nullptr);
    } else {
      KWOThemeServices()->DrawElement(mode, dc, edit, whole);
    }
    // The clip is lifted before the DC goes back. Windows keeps its own copy of a selected clip
    // region, so both regions remain ours to delete.
    SelectClipRgn(dc, nullptr);
    DeleteObject(inner);
    DeleteObject(ring);
    return;
  }
  canvas_->Brush()->SetColor(Color());
  bevel_->PaintBevel(canvas_.get(), whole, false);
}

void TKWOCustomScrollBox::WMNCHitTest(TWMNCHitTest& message) {
  TScrollBox::WMNCHitTest(message);
  // In the designer, the corner between the scroll bars and spots that belong to nothing count as
  // client area, so a mouse click there reaches the control.
  if (ComponentState().Contains(csDesigning) && (message.Result == HTNOWHERE || message.Result == HTSIZE))
    message.Result = HTCLIENT;
}

void TKWOCustomScrollBox::PaintWindow(HDC dc) {
  if (ComponentState().Contains(csLoading) || !dc) return;
  TControlCanvas* canvas = canvas_.get();
  canvas->Lock();
  // The canvas borrows the caller's DC for the length of this call. OnPaint must draw within it,
  // because the handle is taken away again afterwards.
  canvas->SetHandle(dc);
  const TScopeExit release([&] {
    canvas->SetHandle(nullptr);
    canvas->Unlock();
  });
  Paint();
}

void TKWOCustomScrollBox::Paint() {
  // The background goes first so that OnPaint draws on top of it.
  if (withBack()) BackDrawArea(canvas_.get(), ClientRect(), TPoint(0, 0), 0);
  if (OnPaint) OnPaint(this);
}

void TKWOCustomScrollBox::WMEraseBkgnd(TWMEraseBkgnd& message) {
  if (!withBack()) {
    TScrollBox::WMEraseBkgnd(message);
    return;
  }
  // Reporting the background as erased keeps the system from filling it with the brush first,
  // which would flicker under the bitmap.
  message.Result = 1;
  // With no more than one child the box paints already at this point, so OnPaint can run here and
  // again for the paint message.
  if (ControlCount() < 2 && message.DC) PaintWindow(message.DC);
}

void TKWOCustomScrollBox::WMPaint(TWMPaint& message) {
  // Our own paint (the background and OnPaint) runs through PaintWindow.
  PaintHandler(message);
  if (!firstPaintDone_ && saveResources_) {
    // Set before the pass, so that a paint arriving while child windows are made does not start a
    // second one.
    firstPaintDone_ = true;
    DestroyHandleForInvisibleControls();
  }
}

void TKWOCustomScrollBox::WMSize(TWMSize& message) {
  TScrollBox::WMSize(message);
  // GetChange with a null sender repaints frame and client area; otherwise only the frame is
  // redrawn, since its edges have moved.
  if (fullRepaint_) GetChange(nullptr);
  else if (HandleAllocated()) SendMessageW(Handle(), WM_NCPAINT, 1, 0);
}

void TKWOCustomScrollBox::WMMove(TWMMove& message) {
  TScrollBox::WMMove(message);
  // A moved box lies over another part of the background, so what it shows is out of date even
  // though its size is the same.
  if (withBack()) BackUpdate();
}

void TKWOCustomScrollBox::scrolled(TWMScroll& message, TControlScrollBar* bar, bool vertical) {
  // Taken before the base handles the message, because OnScroll is to fire only when the position
  // really changes; the closing SB_ENDSCROLL usually changes nothing.
  const int old = bar->Position();
  if (vertical) TScrollBox::WMVScroll(message);
  else TScrollBox::WMHScroll(message);
  // The throttle is stepped only when a background is shown. It is told of the end of the scroll,
  // so it can treat the last step differently from those during a drag.
  if (withBack() && throttle_.Step(instantUpdate_, message.ScrollCode == SB_ENDSCROLL)) {
    // The bitmap stays in place while the contents scroll, so the pixels the system moved are
    // wrong and everything is redrawn, without erasing first.
    InvalidateRect(Handle(), nullptr, FALSE);
    BroadcastMessage(::CMKWOSCROLLBOXSCROLLEVENT);
  }
  // Comes after the base has moved the children, since the pass goes by their new bounds.
  if (saveResources_) DestroyHandleForInvisibleControls();
  if (OnScroll && bar->Position() != old) OnScroll(this);
}

void TKWOCustomScrollBox::WMHScroll(TWMScroll& message) { scrolled(message, HorzScrollBar(), false); }

void TKWOCustomScrollBox::WMVScroll(TWMScroll& message) { scrolled(message, VertScrollBar(), true); }

// Matches child windows to what is in view: makes the missing ones for visible children inside the
// client area and frees those outside it. The control objects stay; only their windows go.
void TKWOCustomScrollBox::DestroyHandleForInvisibleControls() {
  if (!HandleAllocated() || ComponentState().Contains(csDestroying)) return;
  // Making and freeing child windows can shift the scroll bars, so both positions are noted here
  // and put back at the end.
  const int h = HorzScrollBar()->Position(), v = VertScrollBar()->Position();
  const TRect client = ClientRect();
  bool made = false;
  for (int i = 0; i < ControlCount(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(Controls(i));
    if (!child) continue;
    // At least one pixel must overlap. With a client height of 100, a child from 99 to 119 is in
    // view and one from 100 to 120 is not.
    const bool inView = !TRect::Intersect(child->BoundsRect(), client).IsEmpty();
    // A hidden child inside the view is left as it is: no window is made for it, and one it
    // already has is not freed.
    if (inView && !child->HandleAllocated() && child->Visible()) {
      child->HandleNeeded();
      made = true;
    } else if (!inView && child->HandleAllocated()) {
      KWOFreeResources(child);
    }
  }
  if (made && !recreatePosted_) {
    // Never inside this window's own paint or scroll message: once they are done.
    recreatePosted_ = true;
    // The flag set above lets several passes share one message until WMKWORecreate has run.
    PostMessageW(Handle(), kRecreateMessage, 0, 0);
  }
  if (HorzScrollBar()->Position() != h) HorzScrollBar()->SetPosition(h);
  if (VertScrollBar()->Position() != v) VertScrollBar()->SetPosition(v);
}

void TKWOCustomScrollBox::WMKWORecreate(TMessage&) {
  // Cleared before the window is remade, so a pass set off by that can post a new request.
  recreatePosted_ = false;
  if (ComponentState().Contains(csDestroying)) return;
  // The new window may start with other scroll positions, so the user's place is saved across
  // RecreateWnd.
  const int h = HorzScrollBar()->Position(), v = VertScrollBar()->Position();
  RecreateWnd();
  if (HorzScrollBar()->Position() != h) HorzScrollBar()->SetPosition(h);
  if (VertScrollBar()->Position() != v) VertScrollBar()->SetPosition(v);
}

void TKWOCustomScrollBox::DoThemeChanged() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading)) return;
  // The theme changes the width of the non-client frame, so the window is remade to have its
  // client area worked out again; the children are told afterwards.
  RecreateWnd();
  BroadcastMessage(::CMKWOThemeChanged);
}

void TKWOCustomScrollBox::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }

void TKWOCustomScrollBox::WMThemeChanged(TMessage& message) {
  TScrollBox::WMThemeChanged(message);
  DoThemeChanged();
}

void TKWOCustomScrollBox::colorChanged() {
  // A transparent box shows its background instead of its colour, so a new colour needs no
  // repaint.
  if (transparent_ || ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  Invalidate();
  // Invalidate does not reach the corner between two scroll bars, so the non-client area is
  // painted as well.
  if (ScrollBarsVisible()) SendMessageW(Handle(), WM_NCPAINT, 1, 0);
}

void TKWOCustomScrollBox::CMColorChanged(TMessage& message) {
  TScrollBox::CMColorChanged(message);
  colorChanged();
}

void TKWOCustomScrollBox::CMParentColorChanged(TMessage& message) {
  TScrollBox::CMParentColorChanged(message);
  colorChanged();
}

void TKWOCustomScrollBox::CMCtl3DChanged(TMessage& message) {
  // Only in bmWindows does Ctl3D choose between client edge and plain border in CreateParams; in
  // the other modes the window can stay.
  if (NewStyleControls && bevel_->Mode() == bmWindows) RecreateWnd();
  TScrollBox::CMCtl3DChanged(message);
}

// ---------------------------------------------------------------------------------------------
// TKWOScrollBox
// ---------------------------------------------------------------------------------------------

void TKWOScrollBox::Publish(TPublisher<TKWOScrollBox>& p) {
  p.Property("Bevel", &TKWOScrollBox::Bevel, &TKWOScrollBox::SetBevel);
  p.Property("BorderStyle", &TKWOScrollBox::BorderStyle, &TKWOScrollBox::SetBorderStyle).Default(bsNone);
  // The defaults of Ctl3D and BorderStyle must stay equal to what the constructor sets, or a box
  // saved with a default value would load with another one.
  p.Property("Ctl3D", &TKWOScrollBox::Ctl3D, &TKWOScrollBox::SetCtl3D).Default(true);
  p.Property("ParentCtl3D", &TKWOScrollBox::ParentCtl3D, &TKWOScrollBox::SetParentCtl3D).Default(false);
  p.Property("FullRepaint", &TKWOScrollBox::FullRepaint, &TKWOScrollBox::SetFullRepaint).Default(false);
  p.Property("InstantUpdate", &TKWOScrollBox::InstantUpdate, &TKWOScrollBox::SetInstantUpdate).Default(true);
  p.Property("Transparent", &TKWOScrollBox::Transparent, &TKWOScrollBox::SetTransparent).Default(false);
  p.Property("SaveResources", &TKWOScrollBox::SaveResources, &TKWOScrollBox::SetSaveResources).Default(false);
  p.Property("ThemeMode", &TKWOScrollBox::ThemeMode, &TKWOScrollBox::SetThemeMode).Default(ttmPlatform);
  p.Property("ThemeGlobalMode", &TKWOScrollBox::ThemeGlobalMode, &TKWOScrollBox::SetThemeGlobalMode).Default(false);
  p.Property("OnScroll", &TKWOScrollBox::OnScroll);
  p.Property("OnPaint", &TKWOScrollBox::OnPaint);
}
