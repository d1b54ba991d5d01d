// The filled panel.
#include "components/controls/KWOPanelFill.h"

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOLabelRules.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOCaptionLayout.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

void TKWOCustomPanelFill::Publish(TPublisher<TKWOCustomPanelFill>& p) {
  using P = TKWOCustomPanelFill;
  // The defaults given here and for TransparentBorder equal the fields' initial values in the
  // header; change them together.
  p.Property("Alignment", &P::Alignment, &P::SetAlignment).Default(agCenter);
  p.Property("CaptionFx", &P::CaptionFx, &P::SetCaptionFx);
  p.Property("FillObject", &P::FillObject, &P::SetFillObject);
  p.Property("TransparentBorder", &P::TransparentBorder, &P::SetTransparentBorder).Default(false);
}

TKWOCustomPanelFill::TKWOCustomPanelFill(TComponent* owner)
    : TKWOCustomParentPanel(owner),
      captionFx_(std::make_unique<TKWOFxCaption>(this)),
      fillObject_(std::make_unique<TKWOFillObject>(this)) {
  TControlStyle style = ControlStyle();
  style << csSetCaption;
  SetControlStyle(style);
  // Both parts report through partChange, which hands the part itself on as sender. GetChange
  // compares that pointer with its members to choose what to do.
  captionFx_->OnChange = TNotifyEvent(this, &TKWOCustomPanelFill::partChange);
  fillObject_->OnChange = TNotifyEvent(this, &TKWOCustomPanelFill::partChange);
}

TKWOCustomPanelFill::~TKWOCustomPanelFill() {
  // Detached first, so neither part can notify the panel while the members are being destroyed.
  captionFx_->OnChange = nullptr;
  fillObject_->OnChange = nullptr;
}

void TKWOCustomPanelFill::SetAlignment(TKWOAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  // The font is none of the senders GetChange singles out, so this takes its general path: the
  // bitmap is rebuilt and the panel invalidated, without a BackUpdate.
  GetChange(Font());
}

void TKWOCustomPanelFill::SetTransparentBorder(bool value) {
  if (transparentBorder_ == value) return;
  transparentBorder_ = value;
  Invalidate();
}

TKWO3DCaption* TKWOCustomPanelFill::GetFont3D() {
  // The qualified call asks for the controller's caption style without recursing; null falls back
  // to the panel's own, so the result can be used directly.
  if (TKWO3DCaption* controller = TKWOCustomParentPanel::GetFont3D()) return controller;
  return captionFx_.get();
}

TKWOFillObject* TKWOCustomPanelFill::GetFillObject() {
  if (TKWOFillObject* controller = TKWOCustomParentPanel::GetFillObject()) return controller;
  return fillObject_.get();
}

bool TKWOCustomPanelFill::GetEmpty() {
  return TKWOCustomParentPanel::GetEmpty() && Caption().IsEmpty() && GetFillObject()->GetEmpty();
}

HPALETTE TKWOCustomPanelFill::GetPalette() { return GetFillObject()->GetPalette(); }

void TKWOCustomPanelFill::CreateBack(bool force) {
  if (!HandleAllocated()) return;
  if (GetTransparent()) {
    // What lies behind the panel, kept only to pass the effects on to the children, which apply them:
    // the parent panel's rule.
    TKWOCustomParentPanel::CreateBack(force);
    return;
  }
  TKWOFillObject* fill = GetFillObject();
  if (fill->GetEmpty()) {
    FreeOwnBack();
    return;
  }
  // Read before MakeOwnBack, which creates a missing bitmap; afterwards a new one could not be
  // told from an old one.
  const bool fresh = OwnBackBitmap() == nullptr;
  TBitmap* back = MakeOwnBack();
  const TRect client = ClientRect();
  // A gradient stretches over the whole panel, so it is drawn again at every size.
  if (!fresh && !force && fill->Style() != sfGradient && client.Right <= back->Width() &&
      client.Bottom <= back->Height())
    return;
  back->SetSize(Width(), Height());
  fill->FillCanvas(back->Canvas(), TRect(0, 0, back->Width(), back->Height()), Color());
  back->SetPixelFormat(pf24bit);
  // The effects come last, on 24-bit pixels, and become part of the stored face. Each rebuild
  // starts by drawing the fill again, so they do not pile up.
  if (TKWOBitmapEffectObject* effects = GetBackFX()) effects->Draw(back);
}

void TKWOCustomPanelFill::GetChange(TObject* sender) {
  if (IsUpdating()) return;
  // This branch stands before the loading test, so a font rule set off while the panel is being
  // read is still applied. If renaming the font leads back here through CMFontChanged, the second
  // pass renames nothing once the font counts as TrueType.
  if (sender == captionFx_.get()) {
    Canvas()->Font()->Assign(Font());
    if (captionFx_->Angle() != 0 && !KWOIsTrueTypeFont(Font())) Font()->SetName(kKWORotationFont);
    BackUpdate();
    return;
  }
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying)) return;
  if (sender == Bevel()) {
    // The parent panel rebuilds the bitmap and shows the bevel's change.
    TKWOCustomParentPanel::GetChange(sender);
    NotifyControls(CM_COLORCHANGED);
    return;
  }
  CreateBack(true);
  Invalidate();
  // The test for a null sender matters: CMTextChanged and CMEnabledChanged pass nullptr, which
  // would otherwise match a null BackFX() and refresh the background for a mere caption change.
  if (sender == fillObject_.get() || (sender && sender == BackFX())) BackUpdate();
}

void TKWOCustomPanelFill::Loaded() {
  TKWOCustomParentPanel::Loaded();
  // GetChange, which DoForwardBackFX calls, returns early while csLoading is set, so the effects
  // are passed on only after the inherited Loaded.
  if (PassBackFX()) DoForwardBackFX();
}

void TKWOCustomPanelFill::Paint() {
  const TComponentState state = ComponentState();
  if (state.Contains(csLoading)) return;
  if (!Showing() && dynamic_cast<TCustomForm*>(Owner())) return;
  FillControl();
  if (GetEmpty()) {
    if (!state.Contains(csDesigning)) return;
    Canvas()->Pen()->SetColor(clBlack);
    PaintDesignFrame();
    return;
  }
  // The two pointers differ only when a controller supplies the bevel. A flat panel without one
  // paints no frame, so its caption gets the whole client area.
  const bool controllerBevel = GetBevel() != Bevel();
  if (Flat() && !FocusBorder() && !controllerBevel) {
    DrawCaption(ClientRect(), alignment_);
    return;
  }
  const TRect inner = GetBevel()->PaintBevel(Canvas(), ClientRect(), transparentBorder_);
  DrawCaption(inner, alignment_);
}

void TKWOCustomPanelFill::DrawCaption(const TRect& rect, TKWOAlignment alignment) {
  const AnsiString text = Caption();
  if (text.IsEmpty()) return;
  TCanvas* canvas = Canvas();
  // The clear brush keeps the text from painting a box over the fill.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Brush()->SetColor(Color());
  canvas->Font()->Assign(GetFont());
  TKWO3DCaption* caption = GetFont3D();
  TRect r = rect;
  auto* fx = dynamic_cast<TKWOFxCaption*>(caption);
  // A turned caption no longer fits the plain DrawText alignment, so the rectangle of the rotated
  // text is worked out first. The clip passed at the end is still the full rect.
  if (fx && fx->Angle() > 0 && alignment_ != agTopLeft) {
    TRect aligned;
    KWOAlignTextRect(alignment_, text, caption, rect, GetFont(), false, false, 0, aligned);
    r = aligned;
  }
  const std::uint32_t flags = DrawTextBiDiModeFlags(KWOAlignmentTextFormat(alignment)) | DT_EXPANDTABS |
                              DT_SINGLELINE | DT_NOPREFIX;
  TKWODrawTextStyles styles{Enabled() ? dtEnabled : dtDisabled, dtClip};
  KWODrawTextExt(canvas, UnicodeString(text), caption, r, flags, styles, &rect);
}

// This replaces the parent panel's handling: the image reaches the face through the fill, not by
// being drawn directly. Naming the fill as sender makes GetChange rebuild the bitmap and also call
// BackUpdate.
void TKWOCustomPanelFill::GetIMLChange(TObject*) {
  if (IMLEmpty()) {
    TBitmap none;
    fillObject_->SetListBitmap(&none);
  } else {
    TBitmap item;
    KWOIMLItemBitmap(ImageList(), ListIndex(), ImageIndex(), &item);
    fillObject_->SetListBitmap(&item);
  }
  GetChange(fillObject_.get());
}

void TKWOCustomPanelFill::Resize() {
  TKWOCustomParentPanel::Resize();
  // CreateBack draws a gradient anew at every size, so even children that did not move have
  // different colours behind them.
  if (fillObject_->Style() == sfGradient) NotifyControls(CM_COLORCHANGED);
}

void TKWOCustomPanelFill::CMEnabledChanged(TMessage& message) {
  TKWOCustomParentPanel::CMEnabledChanged(message);
  // A null sender takes the general path of GetChange, so the caption is painted again in its
  // enabled or disabled style.
  GetChange(nullptr);
}

void TKWOCustomPanelFill::CMFontChanged(TMessage& message) {
  // The class library has already turned ParentFont off for a font of the panel's own.
  TKWOCustomParentPanel::CMFontChanged(message);
  // Posing as a change of the caption style runs the TrueType rule, which a new font may need if
  // the caption is rotated.
  GetChange(captionFx_.get());
}

void TKWOCustomPanelFill::CMTextChanged(TMessage& message) {
  TKWOCustomParentPanel::CMTextChanged(message);
  GetChange(nullptr);
}
