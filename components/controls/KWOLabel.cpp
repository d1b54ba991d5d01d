// The label.
#include "components/controls/KWOLabel.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOStatusBar.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/runtime/KWOUtilsWindows.h"

void TKWOCustomLabel::Publish(TPublisher<TKWOCustomLabel>& p) {
  using L = TKWOCustomLabel;
  p.Property("Bevel", &L::Bevel, &L::SetBevel);
  p.Property("FontFX", &L::FontFX, &L::SetFontFX);
  p.Property("Color", &L::Color, &L::SetColor).Default(clWindow).Idents(ColorIdents).Stored(&L::IsColorStored);
  p.Property("ParentColor", &L::ParentColor, &L::SetParentColor).Default(true);
}

TKWOCustomLabel::TKWOCustomLabel(TComponent* owner)
    : TKWOBaseLabel(owner), bevel_(std::make_unique<TKWOBevel>(this)), fontFX_(std::make_unique<TKWOFxCaption>(this)) {
  SetColor(clWindow);
  SetParentColor(true);
  bevel_->OnChange = TNotifyEvent(static_cast<TKWOBaseLabel*>(this), &TKWOBaseLabel::GetChange);
  fontFX_->OnChange = TNotifyEvent(this, &TKWOCustomLabel::fontFXChange);
}

TKWOCustomLabel::~TKWOCustomLabel() {
  bevel_->OnChange = nullptr;
  fontFX_->OnChange = nullptr;
}

bool TKWOCustomLabel::GetEmpty() { return Transparent() && GetLabelText().IsEmpty() && bevel_->Extent() == 0; }

void TKWOCustomLabel::Paint() {
  if (painting_ || ComponentState().Contains(csLoading)) return;
  if (GetEmpty()) {
    TKWOBaseGraphicControl::Paint();
    return;
  }
  const AnsiString text = GetLabelText();
  painting_ = true;
  const TScopeExit done([&] { painting_ = false; });
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  if (!Transparent()) FillControl();
  TRect r = ClientRect();
  r.Left += statusBarGap();
  TKWODrawTextStyles styles{Enabled() ? dtEnabled : dtDisabled};
  TRect clip;
  if (bevel_->Extent() != 0) {
    // The bevel shows the label's colour through it when they are the same, and the parent's
    // background when the label is transparent.
    const bool sameColor = bevel_->BorderColor() == Color();
    r = bevel_->PaintBevel(canvas, r, sameColor || Transparent());
    // The text stays inside the bevel (the drawing routine maps the rectangle to the device).
    clip = r;
    styles << dtClip;
  }
  std::uint32_t flags = TextFlags();
  if (!AutoSize() && KWOLabelAlignsTextRect(fontFX_->Angle(), fontFX_->Tracing(), Alignment())) {
    TRect aligned;
    KWOAlignTextRect(Alignment(), text, fontFX_.get(), r, Font(), MultiLine(), ShowAccelChar(), flags, aligned);
    r = aligned;
  }
  if (!PrepareTextOut(canvas, flags)) return;
  KWODrawTextExt(canvas, UnicodeString(text), fontFX_.get(), r, flags, styles,
                 styles.Contains(dtClip) ? &clip : nullptr);
}

void TKWOCustomLabel::CorrectBounds() {
  if (Align() != alNone || !AutoSize() || ComponentState().Contains(csLoading)) return;
  TRect r = ClientRect();
  // The bevel's extent on every side: the margin grows right and bottom by twice it.
  KWODrawTextCalcExt(Canvas(), UnicodeString(GetLabelText()), fontFX_.get(), r, Font(), MultiLine(), ShowAccelChar(),
                     TKWOTextMargin(bevel_->Extent() - 1), TextFlags());
  // The text is painted the bar's gap further right (Paint).
  SetBounds(Left(), Top(), r.Width() + statusBarGap(), r.Height());
}

int TKWOCustomLabel::statusBarGap() {
  auto* bar = dynamic_cast<TKWOCustomStatusBar*>(Parent());
  return bar ? bar->GetControlGap() : 0;
}

void TKWOCustomLabel::FontChange(TObject* sender) {
  if (ComponentState().Contains(csLoading)) return;
  Canvas()->Font()->Assign(Font());
  switch (KWORotationFontFix(fontFX_->Angle() != 0, KWOIsTrueTypeFont(Font()), sender != fontFX_.get())) {
    case TKWORotationFontFix::CancelRotation:
      // The caption's notification brings the label up to date.
      fontFX_->SetAngle(0);
      return;
    case TKWORotationFontFix::UseArial:
      Font()->SetName(kKWORotationFont);
      return;
    case TKWORotationFontFix::None: break;
  }
  GetChange(sender);
}
