// The windowed control bases.
#include "components/controls/KWOBaseCustomControl.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOFaceController.h"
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

// Each branch casts to the exact interface before the pointer becomes a void*. With several bases
// the interface parts lie at different addresses, so handing out plain this would give the caller
// the wrong one. Unknown ids go on to the inherited class.
bool TKWOBaseCustomControl::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOUpdateBracket::IID) {
    object = static_cast<IKWOUpdateBracket*>(this);
    return true;
  }
  return TCustomControl::GetInterface(iid, object);
}

void TKWOBaseCustomControl::EndUpdate(bool repaint) {
  // The count stops at 0. With nested brackets at 2, the first EndUpdate(true) lowers it to 1 and
  // shows nothing; the second reaches 0 and reports the change through GetChange.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && repaint) GetChange(nullptr);
}

// The gate for change-driven repaints: false inside an update bracket and while the control is
// loaded, read or destroyed, when painting would show a half-built state.
bool TKWOBaseCustomControl::ChangesShow() const {
  const TComponentState state = ComponentState();
  return repaintOnChange_ && !IsUpdating() && !state.Contains(csLoading) && !state.Contains(csReading) &&
         !state.Contains(csDestroying);
}

// Serves both as the change handler of owned objects and as a direct call with nullptr; the sender
// is not looked at.
void TKWOBaseCustomControl::GetChange(TObject*) {
  if (ChangesShow()) Invalidate();
}

void TKWOBaseCustomControl::SetHint(const UnicodeString& value) {
  // The full text is kept here, while the inherited control gets the converted one, so the two may
  // differ.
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
  p.Property("ImageList", &TKWOCustomControl::ImageList, &TKWOCustomControl::SetImageList)
      .Stored(&TKWOCustomControl::isImageListStored);
  // ImageIndex and ListIndex share one getter and setter; the last argument tells them apart, 0
  // for imageIndex_ and 1 for listIndex_.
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
  p.Property("FaceController", &TKWOCustomControl::FaceController, &TKWOCustomControl::SetFaceController);
  p.Property("BackFX", &TKWOCustomControl::BackFX, &TKWOCustomControl::SetBackFXObject);
}

TKWOCustomControl::TKWOCustomControl(TComponent* owner)
    : TKWOBaseCustomControl(owner), imageList_(this, TNotifyEvent(this, &TKWOCustomControl::GetIMLChange)),
      backFX_(std::make_unique<TKWOBitmapEffectObject>(this)) {
  backFX_->OnChange = TNotifyEvent(this, &TKWOCustomControl::GetChange);
  // The bracket keeps the colour and size set here from causing repaints, and EndUpdate(false)
  // closes it without one.
  BeginUpdate();
  SetColor(clBtnFace);
  SetBounds(Left(), Top(), 100, 40);
  SetTabStop(false);
  EndUpdate(false);
  TControlStyle style = ControlStyle();
  style >> csOpaque;
  SetControlStyle(style);
}

TKWOCustomControl::~TKWOCustomControl() {
  // The handler is detached first, so that the effect object cannot call into a control that is
  // already being torn down. Unregistering then keeps the controller from holding a pointer to a
  // dead control.
  backFX_->OnChange = nullptr;
  if (faceController_) faceController_->UnregisterControl(this);
}

bool TKWOCustomControl::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOBackground::IID) {
    object = static_cast<IKWOBackground*>(this);
    return true;
  }
  if (iid == IKWOControlPosSize::IID) {
    object = static_cast<IKWOControlPosSize*>(this);
    return true;
  }
  if (iid == IKWOFaceController::IID) {
    object = static_cast<IKWOFaceController*>(this);
    return true;
  }
  return TKWOBaseCustomControl::GetInterface(iid, object);
}

// Writes *object only on success, so a caller has to go by the result code. No reference is
// counted here.
HResult TKWOCustomControl::QueryInterface(const TGUID& iid, void** object) {
  void* p = nullptr;
  if (!GetInterface(iid, p)) return KWO_E_NOINTERFACE;
  *object = p;
  return KWO_S_OK;
}

// Brings csOpaque into line with the properties and returns true only when the flag really
// changed, which callers use to decide whether the window must be rebuilt. Example: transparent_
// false, themed, parentBackground_ true gives opaque = true && !true = false, since the parent's
// background shows through.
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
  // The message arrives at CMTransparentChanged, which recreates a visible window.
  if (CheckOpaqueState()) Perform(::CMTRANSPARENTCHANGED);
}

void TKWOCustomControl::SetParentBackground(bool value) {
  if (parentBackground_ == value) return;
  parentBackground_ = value;
  // CheckOpaqueState stands first so that the style flag is corrected even inside an update
  // bracket; only the rebuilding of the window is left out then.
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
  // In global mode the control's own mode is stored without a redraw.
  if (!themeGlobalMode_) DoThemeChanged();
}

void TKWOCustomControl::SetFlat(bool value) {
  if (flat_ == value) return;
  flat_ = value;
  DoFlatChanged();
  // flat_ must already hold the new value here, because RestoreBorderBack returns at once when it
  // is false.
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

// Index 0 selects the image index, any other the list index. Negative values are ignored and leave
// the field as it was; without a list there is no picture to update, so nothing is reported.
void TKWOCustomControl::SetIndex(int index, int value) {
  int& field = index == 0 ? imageIndex_ : listIndex_;
  if (value == field || value < 0) return;
  field = value;
  if (imageList_.List()) GetIMLChange(nullptr);
}

bool TKWOCustomControl::IMLEmpty() { return imageList_.IsEmpty(listIndex_, imageIndex_); }

bool TKWOCustomControl::CheckCont() const { return KWOIsGlobalImageList(imageList_.List()); }

bool TKWOCustomControl::HasControl() const { return imageList_.List() && !CheckCont(); }

// Leaves the old controller completely before joining the new one; nullptr just detaches. The free
// notification matters: through it Notification clears the pointer when the controller is
// destroyed first.
void TKWOCustomControl::SetFaceController(TKWOFaceController* value) {
  if (faceController_ == value) return;
  if (faceController_) {
    faceController_->UnregisterControl(this);
    faceController_->RemoveFreeNotification(this);
  }
  faceController_ = value;
  if (faceController_) {
    faceController_->FreeNotification(this);
    faceController_->RegisterControl(this);
  }
  const TComponentState state = ComponentState();
  // Unlike ChangesShow, this test does not look at the update count or repaintOnChange_.
  if (!state.Contains(csLoading) && !state.Contains(csReading) && !state.Contains(csDestroying)) Invalidate();
}

void TKWOCustomControl::SetBackFXObject(TKWOBitmapEffectObject* value) { backFX_->Assign(value); }

void TKWOCustomControl::faceStateChanged() {
  if (faceController_) faceController_->StateChanged(this);
}

TRect TKWOCustomControl::GetMoveRect() { return ClientRect(); }

TRect TKWOCustomControl::GetSizeRect() { return ClientRect(); }

void TKWOCustomControl::DoMove() {
  if (OnMove) OnMove(this);
}

TRect TKWOCustomControl::GetScreenRect(const TRect& r) {
  return TRect(ClientToScreen(r.TopLeft()), ClientToScreen(r.BottomRight()));
}

// Invalidates the control's whole rectangle in the parent, frame included, in the parent's client
// coordinates. A control of 100 by 40 at (10, 20) gives {10, 20, 110, 60}. The handle is tested
// first so that asking for it does not create the parent's window.
void TKWOCustomControl::InvalidateFrame() {
  if (!Parent() || !Parent()->HandleAllocated()) return;
  const RECT r{Left(), Top(), Left() + Width(), Top() + Height()};
  InvalidateRect(Parent()->Handle(), &r, TRUE);
}

// ---- appearance queries ----

TFont* TKWOCustomControl::GetFont() {
  TFont* font = faceController_ ? faceController_->GetFont(this) : nullptr;
  return font ? font : Font();
}

// There is no fallback here, nor in GetFillObject and GetBevel: null is a normal result and
// callers must expect it.
TKWO3DCaption* TKWOCustomControl::GetFont3D() { return faceController_ ? faceController_->GetFont3D(this) : nullptr; }

TKWOFillObject* TKWOCustomControl::GetFillObject() {
  return faceController_ ? faceController_->GetFillObject(this) : nullptr;
}

TKWOBevel* TKWOCustomControl::GetBevel() { return faceController_ ? faceController_->GetBevel(this) : nullptr; }

TKWOBitmapEffectObject* TKWOCustomControl::GetBackFX() {
  TKWOBitmapEffectObject* backFX = faceController_ ? faceController_->GetBackFX(this) : nullptr;
  // Falling back to the object made in the constructor gives a usable result even without a
  // controller; BackUpdate, WMMove and WMSize use it with no null test.
  return backFX ? backFX : backFX_.get();
}

bool TKWOCustomControl::GetTransparent() {
  // With a controller its answer replaces transparent_ for painting. CheckOpaqueState goes by
  // transparent_ itself.
  return faceController_ ? faceController_->GetTransparent(this) : transparent_;
}

bool TKWOCustomControl::GetCtlXP() { return faceController_ ? faceController_->GetBorderCtlXP(this) : CtlXP(); }

TColor TKWOCustomControl::GetBackColor() { return faceController_ ? faceController_->GetBackColor(this) : Color(); }

bool TKWOCustomControl::GetBorderCtl3D() { return faceController_ ? faceController_->GetBorderCtl3D(this) : Ctl3D(); }

// ---- background provider ----

bool TKWOCustomControl::CheckOptimized() { return GetTransparent() && BackBitmapCheck(); }

TBitmap* TKWOCustomControl::BackBitmap() { return BackBitmapCheck() ? KWOBackBitmap(this) : nullptr; }

bool TKWOCustomControl::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

HPALETTE TKWOCustomControl::BackBitmapPalette() { return KWOBackBitmapPalette(this); }

// The buffer goes first, so that the repaint cannot reuse a picture of the old background;
// KWOBackUpdate follows once this control shows the new one.
void TKWOCustomControl::BackUpdate() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  GetBackFX()->DestroyBuffer();
  Repaint();
  KWOBackUpdate(this);
}

TControl* TKWOCustomControl::BackControl(int index) { return Controls(index); }

int TKWOCustomControl::BackControlCount() { return ControlCount(); }

// ---- streaming ----

void TKWOCustomControl::DefineProperties(TFiler* filer) {
  TKWOBaseCustomControl::DefineProperties(filer);
  // Older form data says whether the control is themed; it is read, never written.
  // A global list is named by its identifier (its own name is no form's).
  filer->DefineProperty("Internal", TReaderProc(this, &TKWOCustomControl::readInternal),
                        TWriterProc(this, &TKWOCustomControl::writeInternal), CheckCont());
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOCustomControl::readCtlXP), nullptr, false);
}

void TKWOCustomControl::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

void TKWOCustomControl::readInternal(TReader* reader) { SetImageList(KWOReadInternalImageList(reader)); }

void TKWOCustomControl::writeInternal(TWriter* writer) {
  // Reached when CheckCont() holds, the condition given in DefineProperties.
  KWOWriteGlobalIdent(writer, dynamic_cast<TKWOCustomImageList*>(ImageList()));
}

void TKWOCustomControl::Loaded() {
  TKWOBaseCustomControl::Loaded();
  if (KWOIsCollectionImageList(ImageList()) || CheckCont()) GetIMLChange(nullptr);
}

void TKWOCustomControl::Notification(TComponent* component, TOperation operation) {
  TKWOBaseCustomControl::Notification(component, operation);
  if (operation != opRemove) return;
  // A list freed leaves the control as a list set to none would.
  if (imageList_.Removed(component) && !ComponentState().Contains(csDestroying)) GetIMLChange(nullptr);
  // The controller is already being destroyed, so the pointer is just dropped; going through
  // SetFaceController would call back into it.
  if (component == faceController_) faceController_ = nullptr;
  TKWOAlphaObject* alpha = backFX_->AlphaBlend();
  if (component == alpha->ImageList() && !ComponentState().Contains(csDestroying)) alpha->SetImageList(nullptr);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: painting and borders
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::CreateParams(TCreateParams& params) {
  TKWOBaseCustomControl::CreateParams(params);
  // Keeps the control's own painting out of the areas of its child windows, which would flicker
  // otherwise.
  params.Style |= WS_CLIPCHILDREN;
  // Without these class styles Windows no longer invalidates the whole window on a size change;
  // WMSize asks for the redraw itself.
  params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// At run time the background is followed by the flat border, which RestoreBorderBack draws only if
// its own conditions hold. In the designer an empty control gets a dashed outline, so that it can
// be seen.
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
  // WMEraseBkgnd has drawn the parent's background already; a fill would cover it.
  if (IsThemed() && parentBackground_) return;
  const TRect client = ClientRect();
  // When BackDrawArea returns false the plain fill below takes over, so the area is still painted.
  if (CheckOptimized() && BackDrawArea(Canvas(), client, TPoint(0, 0), 0)) return;
  Canvas()->Brush()->SetColor(GetBackColor());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(client);
}

// Repaints one part of the background. It leaves themed controls alone whatever parentBackground_
// says, and fills with the control's own Color() where FillControl asks GetBackColor().
void TKWOCustomControl::RepBack(const TRect& r) {
  if (IsThemed()) return;
  if (CheckOptimized() && BackDrawArea(Canvas(), r, TPoint(0, 0), 0)) return;
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(r);
}

void TKWOCustomControl::DrawThemeBevel(TKWOThemeMode mode, TCanvas* canvas, const TRect& r) {
  // Later tests override earlier ones, so the order is the priority: disabled, read-only, hot,
  // focused, normal. A focused, hovered and disabled control passes through focused and hot and
  // ends as disabled.
  TThemedEdit state = teEditTextNormal;
  if (Focused()) state = teEditTextFocused;
  if (mouseAbove_) state = teEditTextHot;
  if (GetReadOnly()) state = teEditTextReadOnly;
  if (!Enabled()) state = teEditTextDisabled;
  KWOThemeServices()->DrawElement(mode, canvas->Handle(), state, r);
}

void TKWOCustomControl::frameWindow(bool ctl3D, bool front) {
  HWND window = Handle();
  // The window DC covers the frame as well as the client area, and its origin is the window's
  // corner. Hence the screen rectangle is shifted to start at 0: (300, 200)-(400, 240) becomes (0,
  // 0)-(100, 40).
  HDC dc = GetWindowDC(window);
  if (!dc) return;
  RECT r;
  GetWindowRect(window, &r);
  OffsetRect(&r, -r.left, -r.top);
  // System colour brushes belong to Windows and must not be deleted; the DC does have to be
  // released at the end.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  if (front) {
    HBRUSH frame = GetSysColorBrush(COLOR_WINDOWFRAME);
    if (ctl3D) {
      // The sunken client edge: the window frame inside on the top and left, the face inside on
      // the right and bottom, and the outer sunken ring around both.
      const LONG w = r.right, h = r.bottom;
      // The order of the three drawings matters, as each covers part of the one before. With w =
      // 100 and h = 40 the frame takes columns 1 and 99, the face columns 0 and 98, and the edge
      // then covers 0 and 99. Left over are the frame at column 1 and the face at column 98; rows
      // go the same way.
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
    // Hides the border by painting it in the face colour: one ring for a flat frame, a second one
    // a pixel further in for the two-pixel 3D edge.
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
  // Callers rely on these tests and call without checking: the border goes back only on a flat
  // control that has neither the focus nor the mouse. Testing the handle first avoids creating a
  // window just to draw on it.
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
      // Moves the origin so that the parent's point (Left, Top) lands on this control's (0, 0). At
      // (10, 20), what the parent draws at (15, 25) appears at (5, 5). The old origin is kept and
      // must be restored, or the later painting into this DC would be shifted.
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
    // A non-zero result tells Windows that the background is done.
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
  // Done before the repaint, since theming decides whether the control counts as opaque; the
  // result is not needed, as everything is invalidated anyway.
  CheckOpaqueState();
  Invalidate();
  // Children that handle the message the same way pass it on, so the change travels down the whole
  // tree.
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(::CMKWOThemeChanged);
}

void TKWOCustomControl::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }

void TKWOCustomControl::WMThemeChanged(TMessage& message) {
  TKWOBaseCustomControl::WMThemeChanged(message);
  DoThemeChanged();
}

void TKWOCustomControl::CMTransparentChanged(TMessage&) {
  // A control without a window, or a hidden one, is not rebuilt here.
  if (Visible() && HandleAllocated()) RecreateWnd();
}

void TKWOCustomControl::CMKWOScrollBoxScrollEvent(TMessage&) {
  // Scrolling matters to the children only when this control shows a background picture, as their
  // share of it has then moved.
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

void TKWOCustomControl::CMEnabledChanged(TMessage& message) {
  faceStateChanged();
  TKWOBaseCustomControl::CMEnabledChanged(message);
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: focus and the mouse
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::WMSetFocus(TWMSetFocus& message) {
  TKWOBaseCustomControl::WMSetFocus(message);
  // Posted, not sent: OnAfterEnter runs when the message queue is next served, after the focus
  // change has finished. WMKillFocus does the same for OnAfterExit.
  if (HandleAllocated()) PostMessageW(Handle(), ::CMKWOAfterEnter, 0, 0);
  if (faceController_) {
    faceStateChanged();
    GetChange(nullptr);
  }
}

void TKWOCustomControl::WMKillFocus(TWMKillFocus& message) {
  TKWOBaseCustomControl::WMKillFocus(message);
  if (HandleAllocated()) PostMessageW(Handle(), ::CMKWOAfterExit, 0, 0);
  if (faceController_) {
    faceStateChanged();
    GetChange(nullptr);
  }
}

void TKWOCustomControl::DoEnter() {
  TKWOBaseCustomControl::DoEnter();
  // Remembered for MouseExit, which keeps the border while this is set.
  focusBorder_ = true;
  faceStateChanged();
  if (flat_ || faceController_) RestoreBorderFront();
}

void TKWOCustomControl::DoExit() {
  // Cleared before the border is restored; RestoreBorderBack still checks Focused() itself.
  focusBorder_ = false;
  faceStateChanged();
  RestoreBorderBack();
  TKWOBaseCustomControl::DoExit();
}

void TKWOCustomControl::MouseEnter() {
  TKWOBaseCustomControl::MouseEnter();
  // Set before the controller asks: the state it works out is the hovered one.
  mouseAbove_ = true;
  // faceState_ makes the controller's hover work run once per visit: coming back from a child
  // finds it still set and skips the realigning and repainting.
  if (faceController_ && !faceState_) {
    faceStateChanged();
    faceState_ = true;
    Realign();
    GetChange(nullptr);
    BackUpdate();
  }
}

void TKWOCustomControl::MouseExit() {
  // Cleared first, because RestoreBorderBack does nothing while the mouse counts as above.
  mouseAbove_ = false;
  if (!focusBorder_ && flat_ && !faceState_) RestoreBorderBack();
  // The mouse may have gone onto a child: the control stays hovered for the controller then.
  POINT cursor{};
  GetCursorPos(&cursor);
  if (faceController_ && !ClientRect().Contains(ScreenToClient(TPoint(cursor.x, cursor.y)))) {
    faceStateChanged();
    faceState_ = false;
    Realign();
    GetChange(nullptr);
    BackUpdate();
  }
  TKWOBaseCustomControl::MouseExit();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl: moving and sizing
// ---------------------------------------------------------------------------------------------

void TKWOCustomControl::WMNCHitTest(TWMNCHitTest& message) {
  // The inherited handler classifies the point first; only what it calls client area is
  // reinterpreted below as a sizing edge or a caption.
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
      // Right and bottom need no test, as the point is known to lie in the client area. With a
      // grip rectangle starting at (84, 24), (90, 30) sizes and (50, 30) does not. The
      // ClientRect() that GetSizeRect returns here makes every client point a grip.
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
  // An aligned control has its place set by its parent, so it can be sized above but not dragged.
  if (Align() != alNone) return;
  if (!allowMoving_ || !GetMoveRect().Contains(p) || message.Result != HTCLIENT) return;
  // With the free area, a press on an enabled windowless child belongs to the child.
  if (freeArea_ && ControlAtPos(p, false, false)) return;
  // Read by WMMove, which then raises OnMove.
  moving_ = true;
  // The system moves the window now; the control sees no more mouse moves until it is done.
  MouseMove(TShiftState(), p.x, p.y);
  // Windows takes the point for a title bar and drags the window itself.
  message.Result = HTCAPTION;
  raise();
}

void TKWOCustomControl::WMMove(TWMMove& message) {
  TKWOBaseCustomControl::WMMove(message);
  // The part of the parent's picture behind the control changes with its position, so the buffered
  // background is stale after a move. PaintControls then redraws the windowless children over the
  // new one.
  if (CheckOptimized()) {
    GetBackFX()->DestroyBuffer();
    Repaint();
    PaintControls(Canvas()->Handle(), nullptr);
  }
  if (moving_) {
    // Cleared before the event, so that a handler which moves the control again does not raise
    // OnMove a second time.
    moving_ = false;
    DoMove();
  }
}

void TKWOCustomControl::WMSize(TWMSize& message) {
  TKWOBaseCustomControl::WMSize(message);
  // The buffer was made for the old size.
  GetBackFX()->DestroyBuffer();
  if (CheckOptimized()) BackUpdate();
  else Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TKWOBaseListView
// ---------------------------------------------------------------------------------------------

void TKWOBaseListView::Publish(TPublisher<TKWOBaseListView>& p) {
  p.Property("ThemeGlobalMode", &TKWOBaseListView::ThemeGlobalMode, &TKWOBaseListView::SetThemeGlobalMode)
      .Default(false);
  p.Property("ThemeMode", &TKWOBaseListView::ThemeMode, &TKWOBaseListView::SetThemeMode).Default(ttmPlatform);
}

void TKWOBaseListView::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOBaseListView::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  themeMode_ = value;
  // The same rule as in TKWOCustomControl: in global mode the own mode is only stored, and takes
  // effect when SetThemeGlobalMode switches back.
  if (!themeGlobalMode_) DoThemeChanged();
}

// The list view keeps no opaque flag for theming, so a repaint and the message to its children are
// enough.
void TKWOBaseListView::DoThemeChanged() {
  Invalidate();
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(::CMKWOThemeChanged);
}

void TKWOBaseListView::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }
