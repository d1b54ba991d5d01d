// The panel and the bevel panel.
#include "components/controls/KWOPanel.h"

#include "classlib/core/WinApi.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"

// ---------------------------------------------------------------------------------------------
// TKWOCustomPanel
// ---------------------------------------------------------------------------------------------

void TKWOCustomPanel::Publish(TPublisher<TKWOCustomPanel>&) {}

// The style set is read, extended and written back, so whatever the base constructor put in it is
// kept.
TKWOCustomPanel::TKWOCustomPanel(TComponent* owner) : TKWOCustomControl(owner) {
  TControlStyle style = ControlStyle();
  style << csAcceptsControls << csReplicatable;
  SetControlStyle(style);
}

bool TKWOCustomPanel::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

TBitmap* TKWOCustomPanel::BackBitmap() {
  // The format is changed on the very bitmap the base returns, not on a copy, and only when there
  // is one and the effects are on.
  TBitmap* back = TKWOCustomControl::BackBitmap();
  // The effects work on 24-bit pixels.
  if (back && GetBackFX()->Enabled()) back->SetPixelFormat(pf24bit);
  return back;
}

TPoint TKWOCustomPanel::BackMapPoint(const TPoint& point) {
  if (!BackBitmapCheck()) return point;
  TPoint q = KWOBackMapPoint(this, point);
  // The client area lies inside the window's border.
  const int width = Width(), height = Height(), clientWidth = ClientWidth(), clientHeight = ClientHeight();
  // Half the difference is the border on one side, which takes the frame to be equally thick on
  // both. With Width 104 and ClientWidth 100, q.x grows by 2; with 103 and 100 the integer
  // division gives 1.
  if (clientWidth != width) q.x += (width - clientWidth) / 2;
  if (clientHeight != height) q.y += (height - clientHeight) / 2;
  return q;
}

bool TKWOCustomPanel::BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return false;
  TBitmap* back = BackBitmap();
  if (!back) return false;
  // The panel's client origin in the back bitmap. Without effects the source is dest plus point
  // plus origin: with dest.Left 5, point.x 10 and origin.x 100, copying starts at column 115 of
  // the back bitmap.
  const TPoint origin = BackMapPoint(TPoint(0, 0));
  TKWOBitmapEffectObject* backFX = GetBackFX();
  if (!backFX->Enabled() || PassBackFX()) {
    KWOCopyBackRect(canvas, dest, back, TPoint(dest.Left + point.x + origin.x, dest.Top + point.y + origin.y));
    return true;
  }
  // The effects apply to the panel's whole background, so that every child's part matches its
  // neighbours'; a buffered result is kept for the children's next parts.
  const TPoint from(dest.Left + point.x, dest.Top + point.y);
  if (backFX->Buffered() && backFX->BufferValid()) {
    KWOCopyBackRect(canvas, dest, backFX->Buffer(), from);
    return true;
  }
  const TRect area(origin.x, origin.y, origin.x + ClientWidth(), origin.y + ClientHeight());
  TBitmap withEffects;
  withEffects.SetPixelFormat(pf24bit);
  withEffects.SetSize(area.Width(), area.Height());
  // The chain runs over exactly the panel's part: a flip mirrors it within the panel.
  backFX->DrawCutRect2(back, area, &withEffects, TRect(0, 0, area.Width(), area.Height()));
  KWOCopyBackRect(canvas, dest, &withEffects, from);
  return true;
}

void TKWOCustomPanel::WMSize(TWMSize& message) {
  TKWOCustomControl::WMSize(message);
  // BackDrawArea tests only BufferValid and does not compare sizes, so a buffer made for the old
  // client area has to go whenever the size changes.
  GetBackFX()->DestroyBuffer();
}

void TKWOCustomPanel::WMMove(TWMMove& message) {
  TKWOCustomControl::WMMove(message);
  // What lies behind the panel changes with its position, so whoever shows that background has to
  // be refreshed after the base has dealt with the move.
  if (CheckOptimized()) BackUpdate();
}

// ---------------------------------------------------------------------------------------------
// TKWOCustomBevelPanel
// ---------------------------------------------------------------------------------------------

void TKWOCustomBevelPanel::Publish(TPublisher<TKWOCustomBevelPanel>& p) {
  p.Property("Bevel", &TKWOCustomBevelPanel::Bevel, &TKWOCustomBevelPanel::SetBevel);
  // The default equals the initial value of noHandleUpdate_; change the two together.
  p.Property("NoHandleUpdate", &TKWOCustomBevelPanel::NoHandleUpdate, &TKWOCustomBevelPanel::SetNoHandleUpdate)
      .Default(false);
}

// CreateBevel is virtual, but during construction this class's version runs, not an override in a
// derived class. OnChange is attached last, so setting NoFrame does not reach GetChange while the
// panel is still being built.
TKWOCustomBevelPanel::TKWOCustomBevelPanel(TComponent* owner) : TKWOCustomPanel(owner) {
  CreateBevel();
  bevel_->SetNoFrame(true);
  bevel_->OnChange = TNotifyEvent(this, &TKWOCustomBevelPanel::GetChange);
}

// The handler is detached before the members are destroyed, so a late notification from the bevel
// cannot call into a panel that is half gone.
TKWOCustomBevelPanel::~TKWOCustomBevelPanel() { bevel_->OnChange = nullptr; }

void TKWOCustomBevelPanel::CreateBevel() { bevel_ = std::make_unique<TKWOBevel>(this); }

TKWOBevel* TKWOCustomBevelPanel::GetBevel() {
  // The qualified call goes straight to the base; an unqualified one would recurse. A null result
  // means that no controller supplies a bevel, and the own one is then used, so callers here need
  // no null test.
  if (TKWOBevel* controllers = TKWOCustomPanel::GetBevel()) return controllers;
  return bevel_.get();
}

int TKWOCustomBevelPanel::BevelExt() { return GetBevel()->Extent(); }

TRect TKWOCustomBevelPanel::BeveledRect() { return GetBevel()->ClientRect(ClientRect()); }

TRect TKWOCustomBevelPanel::GetSizeRect() {
  TRect r = BeveledRect();
  // Measured back from the lower right corner: if BeveledRect ends at (198, 98) and both metrics
  // are 17, the grip's upper left corner is (181, 81).
  r.Left = r.Right - GetSystemMetrics(SM_CXHSCROLL);
  r.Top = r.Bottom - GetSystemMetrics(SM_CYVSCROLL);
  return r;
}

// Extent 0 alone is not enough: in bmWindows the window's border is the frame, so the panel still
// counts as having one.
bool TKWOCustomBevelPanel::GetEmpty() { return GetBevel()->Extent() == 0 && GetBevel()->Mode() != bmWindows; }

// Inside an update bracket the request is only noted. Several requests collapse into the one flag,
// and EndUpdate makes the window again once.
void TKWOCustomBevelPanel::recreate() {
  if (IsUpdating()) recreatePending_ = true;
  else RecreateWnd();
}

void TKWOCustomBevelPanel::GetChange(TObject* sender) {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying)) return;
  // The identity of the sender decides: anything but the own bevel is left to the base, which is
  // given nullptr instead of the sender.
  if (sender != bevel_.get()) {
    TKWOCustomPanel::GetChange(nullptr);
    return;
  }
  // A new mode may change the window styles chosen in CreateParams, and a repaint would not apply
  // those. NoHandleUpdate sends even this case on to the plain repaint.
  if (!noHandleUpdate_ && bevel_->ModeChanging()) {
    recreate();
    return;
  }
  // A change of appearance shows at the end of the bracket (EndUpdate repaints).
  if (!IsUpdating()) Repaint();
}

void TKWOCustomBevelPanel::EndUpdate(bool repaint) {
  TKWOCustomPanel::EndUpdate(repaint);
  // The base has closed its level by now, so with nested brackets only the outermost one gets past
  // this test. The flag is cleared before the window is made again, so a bracket closed during
  // that work does not start a second recreation.
  if (!IsUpdating() && recreatePending_) {
    recreatePending_ = false;
    RecreateWnd();
  }
}

void TKWOCustomBevelPanel::AlignControls(TControl* control, TRect& rect) {
  // The rectangle is narrowed before the base aligns anything, which keeps aligned children off
  // the bevel. It is a reference, so the caller sees the narrowed area too.
  rect = GetBevel()->ClientRect(rect);
  TKWOCustomPanel::AlignControls(control, rect);
}

void TKWOCustomBevelPanel::CreateParams(TCreateParams& params) {
  TKWOCustomPanel::CreateParams(params);
  if (GetBevel()->Mode() == bmWindows) {
    if (NewStyleControls && Ctl3D()) params.ExStyle |= WS_EX_CLIENTEDGE;
    else params.Style |= WS_BORDER;
  }
  // This comes after the base and the bmWindows choice because it strips both border bits, whoever
  // set them.
  if (IsThemed()) {
    params.ExStyle &= ~static_cast<std::uint32_t>(WS_EX_CLIENTEDGE);
    params.Style &= ~static_cast<std::uint32_t>(WS_BORDER);
  }
}

void TKWOCustomBevelPanel::CMCtl3DChanged(TMessage& message) {
  // CreateParams reads Ctl3D only for this combination; in the other cases the border bits do not
  // depend on it and the window can stay.
  if (NewStyleControls && GetBevel()->Mode() == bmWindows && !IsThemed()) recreate();
  TKWOCustomPanel::CMCtl3DChanged(message);
}

void TKWOCustomBevelPanel::CMKWOBevelChanged(TMessage&) {
  if (bevel_->NoFrame()) recreate();
}

void TKWOCustomBevelPanel::DoThemeChanged() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(WM_THEMECHANGED);
  recreate();
}

void TKWOCustomBevelPanel::DoEnter() {
  // With a face controller the frame is drawn even if the panel is not flat, since the
  // controller's bevel goes by the control's state.
  if ((!Focused() && Flat()) || FaceController()) RestoreBorderFront();
  TKWOCustomPanel::DoEnter();
}

void TKWOCustomBevelPanel::MouseEnter() {
  // The mark is set first because Paint and RestoreBorderBack both test MouseAbove; a repaint that
  // came before it would hide the frame again.
  SetMouseAbove();
  if (!Focused() && Flat() && !FocusBorder()) RestoreBorderFront();
  TKWOCustomPanel::MouseEnter();
}

void TKWOCustomPanel::PaintDesignFrame() {
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetStyle(psDash);
  // With a clear brush Rectangle draws the outline only and leaves the face already painted inside
  // it.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(0, 0, Width(), Height());
}

void TKWOCustomBevelPanel::Paint() {
  if (ComponentState().Contains(csLoading)) return;
  FillControl();
  const bool designing = ComponentState().Contains(csDesigning);
  if (designing && GetEmpty() && !SizeGrip()) {
    Canvas()->Pen()->SetColor(clBlack);
    PaintDesignFrame();
    return;
  }
  // A flat panel under the mouse keeps its frame when it repaints; only the rest look hides it.
  if (!Focused() && Flat() && !MouseAbove() && !designing && !controllerBevel()) RestoreBorderBack();
  else GetBevel()->PaintBevel(Canvas(), ClientRect(), Transparent());
  if (!SizeGrip()) return;
  const TRect grip = GetSizeRect();
  if (IsThemed()) {
    KWOThemeServices()->DrawElement(UseThemeMode(), Canvas()->Handle(), tsGripper, grip);
  } else {
    RECT r{grip.Left, grip.Top, grip.Right, grip.Bottom};
    DrawFrameControl(Canvas()->Handle(), &r, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  }
}

void TKWOCustomBevelPanel::RestoreBorderFront() {
  if (!HandleAllocated()) return;
  if (GetBevel()->Mode() != bmWindows) GetBevel()->PaintBevel(Canvas(), ClientRect(), true);
  else TKWOCustomPanel::RestoreBorderFront();
}

void TKWOCustomBevelPanel::RestoreBorderBack() {
  if (!HandleAllocated()) return;
  // A controller has a bevel for the resting state as well, so that one is painted instead of
  // wiping the strips.
  if (TKWOBevel* bevel = controllerBevel()) {
    bevel->PaintBevel(Canvas(), ClientRect(), true);
    return;
  }
  if (Focused() || !Flat() || MouseAbove()) return;
  TKWOBevel* bevel = GetBevel();
  if (bevel->Mode() == bmWindows) {
    TKWOCustomPanel::RestoreBorderBack();
    return;
  }
  // Only the strips covered by the bevel are restored, so the interior is not painted again when
  // the mouse leaves.
  for (const TRect& strip : KWOFlatBevelStrips(Width(), Height(), bevel->Extent(), bevel->ClientExtent())) RepBack(strip);
}
