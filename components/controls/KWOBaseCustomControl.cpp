// The windowed control bases.
#include "components/controls/KWOBaseCustomControl.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOThemeServicesWindows.h"
#include "components/graphics/ThemeServicesWindows.h"
#include "components/runtime/KWOUnicode.h"

// ---------------------------------------------------------------------------------------------
// TKWOBaseCustomControl
// ---------------------------------------------------------------------------------------------

void TKWOBaseCustomControl::Publish(TPublisher<TKWOBaseCustomControl>& p) {
  p.Property("Hint", &TKWOBaseCustomControl::Hint, &TKWOBaseCustomControl::SetHint);
  p.Property("OnMouseEnter", &TKWOBaseCustomControl::OnMouseEnter);
  p.Property("OnMouseExit", &TKWOBaseCustomControl::OnMouseExit);
}

void TKWOBaseCustomControl::EndUpdate(bool repaint) {
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && repaint) GetChange(nullptr);
}

bool TKWOBaseCustomControl::ChangesShow() const {
  const TComponentState state = ComponentState();
  return repaintOnChange_ && !IsUpdating() && !state.Contains(csLoading) && !state.Contains(csReading) &&
         !state.Contains(csDestroying);
}

void TKWOBaseCustomControl::GetChange(TObject*) {
  if (ChangesShow()) Invalidate();
}

void TKWOBaseCustomControl::SetHint(const UnicodeString& value) {
  hint_ = value;
  TControl::SetHint(KWOConvertPlatformHint(value));
}

void TKWOBaseCustomControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}

void TKWOBaseCustomControl::MouseExit() {
  if (OnMouseExit) OnMouseExit(this);
}

void TKWOBaseCustomControl::CMMouseEnter(TMessage& message) {
  TCustomControl::CMMouseEnter(message);
  MouseEnter();
}

void TKWOBaseCustomControl::CMMouseLeave(TMessage& message) {
  TCustomControl::CMMouseLeave(message);
  MouseExit();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: construction, properties
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::Publish(TPublisher<TKWOCustomControl>& p) {
  p.Property("Color", &TKWOCustomControl::Color, &TKWOCustomControl::SetColor)
      .Default(clBtnFace)
      .Idents(ColorIdents)
      .Stored(&TKWOCustomControl::IsColorStored);
  p.Property("Transparent", &TKWOCustomControl::Transparent, &TKWOCustomControl::SetTransparent).Default(false);
  p.Property("ImageList", &TKWOCustomControl::ImageList, &TKWOCustomControl::SetImageList);
  p.Property("ImageIndex", &TKWOCustomControl::GetIndex, &TKWOCustomControl::SetIndex, 0).Default(0);
  p.Property("ListIndex", &TKWOCustomControl::GetIndex, &TKWOCustomControl::SetIndex, 1).Default(0);
  p.Property("OnAfterEnter", &TKWOCustomControl::OnAfterEnter);
  p.Property("OnAfterExit", &TKWOCustomControl::OnAfterExit);
  p.Property("ParentBackground", &TKWOCustomControl::ParentBackground, &TKWOCustomControl::SetParentBackground)
      .Default(true);
  p.Property("AllowMoving", &TKWOCustomControl::AllowMoving, &TKWOCustomControl::SetAllowMoving).Default(false);
  p.Property("AllowSizing", &TKWOCustomControl::AllowSizing, &TKWOCustomControl::SetAllowSizing).Default(false);
  p.Property("SizeGrip", &TKWOCustomControl::SizeGrip, &TKWOCustomControl::SetShowGrip).Default(false);
  p.Property("ControlLocked", &TKWOCustomControl::ControlLocked, &TKWOCustomControl::SetControlLocked)
      .Default(false);
  p.Property("OnMove", &TKWOCustomControl::OnMove);
  p.Property("ThemeGlobalMode", &TKWOCustomControl::ThemeGlobalMode, &TKWOCustomControl::SetThemeGlobalMode)
      .Default(false);
  p.Property("ThemeMode", &TKWOCustomControl::ThemeMode, &TKWOCustomControl::SetThemeMode).Default(ttmPlatform);
}

TKWOCustomControl::TKWOCustomControl(TComponent* owner)
    : TKWOBaseCustomControl(owner), imageList_(this, TNotifyEvent(this, &TKWOCustomControl::GetIMLChange)) {
  BeginUpdate();
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 100, 40);
  SetTabStop(false);
  EndUpdate(false);
  TControlStyle style = ControlStyle();
  style >> csOpaque;
  SetControlStyle(style);
}

TKWOCustomControl::~TKWOCustomControl() = default;

bool TKWOCustomControl::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOBackground::IID) {
    object = static_cast<IKWOBackground*>(this);
    return true;
  }
  if (iid == IKWOControlPosSize::IID) {
    object = static_cast<IKWOControlPosSize*>(this);
    return true;
  }
  return TKWOBaseCustomControl::GetInterface(iid, object);
}

bool TKWOCustomControl::CheckOpaqueState() {
  const bool opaque = !transparent_ && !(IsThemed() && parentBackground_);
  TControlStyle style = ControlStyle();
  if (style.Contains(csOpaque) == opaque) return false;
  if (opaque) style << csOpaque;
  else style >> csOpaque;
  SetControlStyle(style);
  return true;
}

void TKWOCustomControl::SetTransparent(bool value) {
  if (transparent_ == value) return;
  transparent_ = value;
  if (CheckOpaqueState()) Perform(::CMTRANSPARENTCHANGED);
}

void TKWOCustomControl::SetParentBackground(bool value) {
  if (parentBackground_ == value) return;
  parentBackground_ = value;
  if (CheckOpaqueState() && !IsUpdating()) Perform(::CMTRANSPARENTCHANGED);
}

void TKWOCustomControl::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOCustomControl::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  themeMode_ = value;
  if (!themeGlobalMode_) DoThemeChanged();
}

void TKWOCustomControl::SetFlat(bool value) {
  if (flat_ == value) return;
  flat_ = value;
  DoFlatChanged();
  if (flat_) RestoreBorderBack();
  else RestoreBorderFront();
}

void TKWOCustomControl::SetFocusBorder(bool value) {
  focusBorder_ = value;
  if (!value && flat_) RestoreBorderBack();
}

void TKWOCustomControl::SetPassBackFX(bool value) {
  if (passBackFX_ == value) return;
  passBackFX_ = value;
  DoForwardBackFX();
}

void TKWOCustomControl::SetShowGrip(bool value) {
  if (sizeGrip_ == value) return;
  sizeGrip_ = value;
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TKWOCustomControl::SetImageList(TCustomImageList* value) {
  if (imageList_.SetList(value)) GetIMLChange(nullptr);
}

void TKWOCustomControl::SetIndex(int index, int value) {
  int& field = index == 0 ? imageIndex_ : listIndex_;
  if (value == field || value < 0) return;
  field = value;
  if (imageList_.List()) GetIMLChange(nullptr);
}

bool TKWOCustomControl::IMLEmpty() { return imageList_.IsEmpty(listIndex_, imageIndex_); }

bool TKWOCustomControl::CheckCont() const { return false; }

bool TKWOCustomControl::HasControl() const { return imageList_.List() != nullptr; }

TRect TKWOCustomControl::GetMoveRect() { return ClientRect(); }

TRect TKWOCustomControl::GetSizeRect() { return ClientRect(); }

void TKWOCustomControl::DoMove() {
  if (OnMove) OnMove(this);
}

TRect TKWOCustomControl::GetScreenRect(const TRect& r) {
  return TRect(ClientToScreen(r.TopLeft()), ClientToScreen(r.BottomRight()));
}

void TKWOCustomControl::InvalidateFrame() {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  const RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
  InvalidateRect(Parent()->Handle(), &r, TRUE);
}

// ---- appearance queries ----

TFont* TKWOCustomControl::GetFont() { return Font(); }
bool TKWOCustomControl::GetTransparent() { return transparent_; }
bool TKWOCustomControl::GetCtlXP() { return CtlXP(); }
TColor TKWOCustomControl::GetBackColor() { return Color(); }
bool TKWOCustomControl::GetBorderCtl3D() { return Ctl3D(); }

// ---- background provider ----

bool TKWOCustomControl::CheckOptimized() { return GetTransparent() && BackBitmapCheck(); }

TBitmap* TKWOCustomControl::BackBitmap() { return BackBitmapCheck() ? KWOBackBitmap(this) : nullptr; }

bool TKWOCustomControl::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

HPALETTE TKWOCustomControl::BackBitmapPalette() { return KWOBackBitmapPalette(this); }

void TKWOCustomControl::BackUpdate() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  Repaint();
  KWOBackUpdate(this);
}

TControl* TKWOCustomControl::BackControl(int index) { return Controls(index); }

int TKWOCustomControl::BackControlCount() { return ControlCount(); }

// ---- streaming ----

void TKWOCustomControl::DefineProperties(TFiler* filer) {
  TKWOBaseCustomControl::DefineProperties(filer);
  // Older form data says whether the control is themed; it is read, never written.
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOCustomControl::readCtlXP), nullptr, false);
}

void TKWOCustomControl::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

void TKWOCustomControl::Loaded() { TKWOBaseCustomControl::Loaded(); }

void TKWOCustomControl::Notification(TComponent* component, TOperation operation) {
  TKWOBaseCustomControl::Notification(component, operation);
  if (operation == opRemove) imageList_.Removed(component);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: painting and borders
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::CreateParams(TCreateParams& params) {
  TKWOBaseCustomControl::CreateParams(params);
  params.Style |= WS_CLIPCHILDREN;
  params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

void TKWOCustomControl::Paint() {
  if (ComponentState().Contains(csLoading)) return;
  FillControl();
  if (!ComponentState().Contains(csDesigning)) {
    RestoreBorderBack();
  } else if (GetEmpty()) {
    TCanvas* canvas = Canvas();
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psDash);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, Width(), Height());
  }
}

void TKWOCustomControl::FillControl() {
  if (IsThemed() && parentBackground_) return;
  const TRect client = ClientRect();
  if (CheckOptimized() && BackDrawArea(Canvas(), client, TPoint(0, 0), 0)) return;
  Canvas()->Brush()->SetColor(GetBackColor());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(client);
}

void TKWOCustomControl::RepBack(const TRect& r) {
  if (IsThemed()) return;
  if (CheckOptimized() && BackDrawArea(Canvas(), r, TPoint(0, 0), 0)) return;
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(r);
}

void TKWOCustomControl::DrawThemeBevel(TKWOThemeMode mode, TCanvas* canvas, const TRect& r) {
  TThemedEdit state = teEditTextNormal;
  if (Focused()) state = teEditTextFocused;
  if (mouseAbove_) state = teEditTextHot;
  if (GetReadOnly()) state = teEditTextReadOnly;
  if (!Enabled()) state = teEditTextDisabled;
  KWOThemeServices()->DrawElement(mode, canvas->Handle(), state, r);
}

void TKWOCustomControl::frameWindow(bool ctl3D, bool front) {
  HWND window = Handle();
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  RECT r;
  GetWindowRect(window, &r);
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (front) {
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    if (ctl3D) {
      // The sunken client edge: the window frame inside on the top and left, the face inside on
      // the right and bottom, and the outer sunken ring around both.
      const LONG w = r.right, h = r.bottom;
      r = RECT{1, 1, w, h};
      FrameRect(dc, &r, frame);
      r = RECT{0, 0, w - 1, h - 1};
      FrameRect(dc, &r, face);
      r = RECT{0, 0, w, h};
      DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    } else {
      FrameRect(dc, &r, frame);
    }
  } else {
    FrameRect(dc, &r, face);
    if (ctl3D) {
      InflateRect(&r, -1, -1);
      FrameRect(dc, &r, face);
    }
  }
  ReleaseDC(window, dc);
}

void TKWOCustomControl::RestoreBorderFront() {
  if (!HandleAllocated()) return;
  const TKWOThemeMode mode = UseThemeMode();
  if (mode != ttmNone) DrawThemeBevel(mode, Canvas(), ClientRect());
  else frameWindow(Ctl3D(), true);
}

void TKWOCustomControl::RestoreBorderBack() {
  if (!HandleAllocated() || Focused() || !flat_ || mouseAbove_) return;
  const TKWOThemeMode mode = UseThemeMode();
  if (mode != ttmNone) DrawThemeBevel(mode, Canvas(), ClientRect());
  else frameWindow(GetBorderCtl3D(), false);
}

void TKWOCustomControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  if (IsThemed() && IsNotOpaque()) {
    TWinControl* parent = Parent();
    if (parent && parent->DoubleBuffered()) {
      // The parent paints into its buffer: it erases its own background under this control.
      POINT origin;
      OffsetWindowOrgEx(message.DC, Left(), Top(), &origin);
      parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(message.DC), reinterpret_cast<LPARAM>(message.DC));
      SetWindowOrgEx(message.DC, origin.x, origin.y, nullptr);
    } else {
      const TRect client = ClientRect();
      if (UseThemeMode() != ttmPlatform)
        KWOThemeServices()->DrawThemeParentBackground(ttmNative, Handle(), message.DC, &client);
      else
        ThemeServices()->DrawParentBackground(Handle(), message.DC, nullptr, false, &client);
    }
    message.Result = 1;
    return;
  }
  if (CheckOptimized()) {
    message.Result = 1;  // the painting covers everything
    return;
  }
  TKWOBaseCustomControl::WMEraseBkgnd(message);
}

void TKWOCustomControl::CMSysColorChange(TMessage& message) {
  TKWOBaseCustomControl::CMSysColorChange(message);
  if (!transparent_) Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: theme, transparency and the library's messages
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::DoThemeChanged() {
  CheckOpaqueState();
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(::CMKWOThemeChanged);
}

void TKWOCustomControl::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }

void TKWOCustomControl::WMThemeChanged(TMessage& message) {
  TKWOBaseCustomControl::WMThemeChanged(message);
  DoThemeChanged();
}

void TKWOCustomControl::CMTransparentChanged(TMessage&) {
  if (Visible() && HandleAllocated()) RecreateWnd();
}

void TKWOCustomControl::CMKWOScrollBoxScrollEvent(TMessage&) {
  if (!CheckOptimized()) return;
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(::CMKWOBackChanged);
}

void TKWOCustomControl::CMKWOBackChanged(TMessage& message) { DefaultHandler(&message); }

void TKWOCustomControl::CMKWOAfterEnter(TMessage&) {
  if (OnAfterEnter) OnAfterEnter(this);
}

void TKWOCustomControl::CMKWOAfterExit(TMessage&) {
  if (OnAfterExit) OnAfterExit(this);
}

void TKWOCustomControl::CMEnabledChanged(TMessage& message) { TKWOBaseCustomControl::CMEnabledChanged(message); }

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: focus and the mouse
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::WMSetFocus(TWMSetFocus& message) {
  TKWOBaseCustomControl::WMSetFocus(message);
  if (HandleAllocated()) PostMessageW(Handle(), ::CMKWOAfterEnter, 0, 0);
}

void TKWOCustomControl::WMKillFocus(TWMKillFocus& message) {
  TKWOBaseCustomControl::WMKillFocus(message);
  if (HandleAllocated()) PostMessageW(Handle(), ::CMKWOAfterExit, 0, 0);
}

void TKWOCustomControl::DoEnter() {
  TKWOBaseCustomControl::DoEnter();
  focusBorder_ = true;
  if (flat_) RestoreBorderFront();
}

void TKWOCustomControl::DoExit() {
  focusBorder_ = false;
  RestoreBorderBack();
  TKWOBaseCustomControl::DoExit();
}

void TKWOCustomControl::MouseEnter() {
  TKWOBaseCustomControl::MouseEnter();
  mouseAbove_ = true;
}

void TKWOCustomControl::MouseExit() {
  mouseAbove_ = false;
  if (!focusBorder_ && flat_ && !faceState_) RestoreBorderBack();
  TKWOBaseCustomControl::MouseExit();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: moving and sizing
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::WMNCHitTest(TWMNCHitTest& message) {
  TKWOBaseCustomControl::WMNCHitTest(message);
  if (controlLocked_ || ComponentState().Contains(csDesigning)) return;
  const TPoint p = ScreenToClient(TPoint(message.XPos, message.YPos));
  auto raise = [this] {
    if (raiseOnMove_) SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  };
  if (allowSizing_ && message.Result == HTCLIENT) {
    int code = 0;
    if (sizeGrip_) {
      const TRect r = GetSizeRect();
      if (p.x >= r.Left && p.y >= r.Top) code = HTBOTTOMRIGHT;
    } else {
      code = KWOControlSizingHitTest(Handle(), p, ClientRect(), sizingBorder_);
    }
    if (code != 0) {
      raise();
      message.Result = code;
      return;
    }
  }
  if (Align() != alNone) return;
  if (!allowMoving_ || !GetMoveRect().Contains(p) || message.Result != HTCLIENT) return;
  // With the free area, a press on an enabled windowless child belongs to the child.
  if (freeArea_ && ControlAtPos(p, false, false)) return;
  moving_ = true;
  // The system moves the window now; the control sees no more mouse moves until it is done.
  MouseMove(TShiftState(), p.x, p.y);
  message.Result = HTCAPTION;
  raise();
}

void TKWOCustomControl::WMMove(TWMMove& message) {
  TKWOBaseCustomControl::WMMove(message);
  if (CheckOptimized()) {
    Repaint();
    PaintControls(Canvas()->Handle(), nullptr);
  }
  if (moving_) {
    moving_ = false;
    DoMove();
  }
}

void TKWOCustomControl::WMSize(TWMSize& message) {
  TKWOBaseCustomControl::WMSize(message);
  if (CheckOptimized()) BackUpdate();
  else Invalidate();
}
