// The label base.
#include "components/controls/KWOBaseLabel.h"

#include "classlib/core/WinApi.h"
#include "components/graphics/KWOCaptionLayout.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOSysInfo.h"

// The trailing number in a registration is the index its shared accessor switches on, so
// renumbering one here means changing the cases of GetBool and SetBool too. A Default must equal
// the value a new label starts with, because form data leaves out properties that hold their
// default.
void TKWOBaseLabel::Publish(TPublisher<TKWOBaseLabel>& p) {
  using L = TKWOBaseLabel;
  p.Property("Alignment", &L::Alignment, &L::SetAlignment).Default(agTopLeft);
  p.Property("AutoSize", &L::GetBool, &L::SetBool, 0).Default(true);
  p.Property("Caption", &L::Caption, &L::SetCaption);
  p.Property("FocusControl", &L::FocusControl, &L::SetControl);
  p.Property("MultiLine", &L::GetBool, &L::SetBool, 1).Default(false);
  p.Property("Options", &L::Options, &L::SetOptions);
  p.Property("ShowAccelChar", &L::GetBool, &L::SetBool, 2).Default(true);
  p.Property("Transparent", &L::Transparent, &L::SetTransparent).Default(true);
  p.Property("Twinkle", &L::GetBool, &L::SetBool, 3).Default(false);
  p.Property("TwinkleVisible", &L::GetInteger, &L::SetInteger, 0).Default(700);
  p.Property("TwinkleInVisible", &L::GetInteger, &L::SetInteger, 1).Default(700);
  p.Property("TwinkleColor", &L::TwinkleColor, &L::SetTwinkleColor).Default(clNone).Idents(ColorIdents);
}

TKWOBaseLabel::TKWOBaseLabel(TComponent* owner) : TKWOBaseGraphicControl(owner) {}

TKWOBaseLabel::~TKWOBaseLabel() = default;

// Answers for the interface the label adds and leaves every other identifier to the base. The cast
// matters: object is untyped, and with several base classes the interface part can lie at another
// address than the label itself.
bool TKWOBaseLabel::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOValidatingMsgControl::IID) {
    object = static_cast<IKWOValidatingMsgControl*>(this);
    return true;
  }
  return TKWOBaseGraphicControl::GetInterface(iid, object);
}

bool TKWOBaseLabel::GetBool(int index) const {
  switch (index) {
    case 0: return autoSize_;
    case 1: return multiLine_;
    case 2: return showAccelChar_;
    // Index 3, and also any other index, reads twinkle_; SetBool by contrast ignores an unknown
    // index.
    default: return twinkle_;
  }
}

void TKWOBaseLabel::SetBool(int index, bool value) {
  switch (index) {
    case 0:
      if (autoSize_ == value) return;
      autoSize_ = value;
      CorrectBounds();
      return;
    case 1:
      if (multiLine_ == value) return;
      multiLine_ = value;
      GetChange(nullptr);
      return;
    case 2:
      if (showAccelChar_ == value) return;
      showAccelChar_ = value;
      InvalidateControl();
      return;
    case 3:
      if (twinkle_ == value) return;
      twinkle_ = value;
      // At design time twinkling is stored but no timer starts: control falls through to the lines
      // that also serve switching off, so the designer shows the text steadily.
      if (twinkle_ && !ComponentState().Contains(csDesigning)) {
        startTwinkling();
        return;
      }
      timer_.reset();
      // Back to the visible phase, or a label switched off in mid-blink would stay hidden or in
      // TwinkleColor.
      twinklePhase_ = true;
      InvalidateControl();
      return;
    default: return;
  }
}

void TKWOBaseLabel::startTwinkling() {
  timer_.reset();
  timer_ = std::make_unique<TKWOTimer>(static_cast<TKWOTimerInterval>(KWOTwinkleInterval(twinkleVisible_)),
                                       TNotifyEvent(this, &TKWOBaseLabel::twinkleTimer), Enabled(),
                                       useGlobalTimer_ ? tmGlobalTimer : tmNormal);
}

// A running timer is left alone; twinkleTimer picks up the new length when it next enters that
// phase.
void TKWOBaseLabel::SetInteger(int index, int value) {
  (index == 0 ? twinkleVisible_ : twinkleInVisible_) = KWOTwinkleInterval(value);
}

void TKWOBaseLabel::SetTwinkleColor(TColor value) {
  if (twinkleColor_ == value) return;
  twinkleColor_ = value;
  // TwinkleColor shows only in the off phase, so a change during the visible phase needs no
  // repaint.
  if (!twinklePhase_) InvalidateControl();
}

// Flips the phase, then sets how long the new one lasts. With 700 visible and 300 invisible, the
// tick that ends the visible phase sets 300 and the next one sets 700 again.
void TKWOBaseLabel::twinkleTimer(TObject*) {
  if (!timer_) return;
  twinklePhase_ = !twinklePhase_;
  timer_->SetInterval(static_cast<TKWOTimerInterval>(twinklePhase_ ? twinkleVisible_ : twinkleInVisible_));
  if (Visible()) InvalidateControl();
}

void TKWOBaseLabel::SetAlignment(TKWOAlignment value) {
  if (alignment_ == value) return;
  alignment_ = value;
  GetChange(nullptr);
}

void TKWOBaseLabel::SetOptions(TKWOLabelOptions value) {
  if (options_ == value) return;
  options_ = value;
  GetChange(nullptr);
}

void TKWOBaseLabel::SetAntialised(bool value) {
  if (antialiased_ == value) return;
  antialiased_ = value;
  CheckAntiAliasedState();
}

bool TKWOBaseLabel::CheckAntiAliasedState() {
  // Only the antialiased quality counts: with antialiased_ false, any other quality is left as it
  // is. The result tells CMFontChanged whether the font was altered.
  if ((Font()->Quality() == fqAntialiased) == antialiased_) return false;
  Font()->SetQuality(antialiased_ ? fqAntialiased : fqDefault);
  return true;
}

bool TKWOBaseLabel::SystemFontSmoothingState() { return KWOSIFontSmoothing(); }

void TKWOBaseLabel::SetControl(TWinControl* value) {
  // The old control's notification is dropped before the new one is requested, so setting the same
  // control again still ends with one in place.
  if (focusControl_) focusControl_->RemoveFreeNotification(this);
  focusControl_ = value;
  if (value) value->FreeNotification(this);
}

void TKWOBaseLabel::Notification(TComponent* component, TOperation operation) {
  TKWOBaseGraphicControl::Notification(component, operation);
  // Without this, CMDialogChar would use a pointer to a destroyed control.
  if (operation == opRemove && component == focusControl_) focusControl_ = nullptr;
}

void TKWOBaseLabel::GetChange(TObject*) {
  CorrectBounds();
  InvalidateControl();
}

// An opaque label without text is not empty, as it still shows its background.
bool TKWOBaseLabel::GetEmpty() { return Transparent() && GetLabelText().IsEmpty(); }

void TKWOBaseLabel::FontChange(TObject*) {
  const TComponentState state = ComponentState();
  // Loaded copies the font and corrects the bounds once, when all properties have been read.
  if (state.Contains(csLoading)) return;
  // A font set on the label itself has already turned ParentFont off (the class library does, and
  // keeps it on for the parent's font, which reaches the label through the same notification).
  if (!state.Contains(csReading)) Canvas()->Font()->Assign(Font());
  GetChange(nullptr);
}

void TKWOBaseLabel::Loaded() {
  TKWOBaseGraphicControl::Loaded();
  Canvas()->Font()->Assign(Font());
  CorrectBounds();
}

void TKWOBaseLabel::SetErrorMessage(const UnicodeString& text, int) { SetCaption(AnsiString(text)); }

void TKWOBaseLabel::CMDialogChar(TWMKey& message) {
  if (showAccelChar_ && focusControl_ && Enabled() && IsCaptionAccel(message, focusControl_)) {
    focusControl_->SetFocus();
    // A nonzero result marks the key as handled, so the search for its accelerator ends here.
    message.Result = 1;
    return;
  }
  TKWOBaseGraphicControl::CMDialogChar(message);
}

void TKWOBaseLabel::CMFontChanged(TMessage& message) {
  // A quality brought in line changes the font again; that notification does the rest.
  if (CheckAntiAliasedState()) return;
  TKWOBaseGraphicControl::CMFontChanged(message);
  if (!fontChanging_) FontChange(Font());
}

void TKWOBaseLabel::CMHintShow(TCMHintShow& message) {
  TKWOBaseGraphicControl::CMHintShow(message);
  THintInfo* info = message.HintInfo;
  // The label's text stands in only when no Hint is set and the hint is for this very label.
  if (info && Hint().IsEmpty() && options_.Contains(loShowLabelHint) && info->HintControl == this)
    info->HintStr = GetLabelText();
}

void TKWOBaseLabel::CMTextChanged(TMessage&) {
  CorrectBounds();
  InvalidateControl();
}

std::uint32_t TKWOBaseLabel::TextFlags() const {
  std::uint32_t flags = KWOLabelOptionsFlags(Options());
  if (BiDiMode() != bdLeftToRight) flags |= DT_RTLREADING;
  if (!MultiLine()) flags |= DT_SINGLELINE;
  return flags;
}

// Completes the flags from TextFlags and sets the canvas colours for the current phase. False
// means there is no text to draw: the off phase with TwinkleColor clNone. The flags and brush are
// already set by then.
bool TKWOBaseLabel::PrepareTextOut(TCanvas* canvas, std::uint32_t& flags) const {
  flags |= KWOAlignmentTextFormat(Alignment()) | DT_EXPANDTABS | DT_WORDBREAK;
  if (!ShowAccelChar()) flags |= DT_NOPREFIX;
  canvas->Brush()->SetColor(Color());
  canvas->Font()->SetColor(Font()->Color());
  if (!TwinklePhase()) {
    if (TwinkleColor() == clNone) return false;
    canvas->Font()->SetColor(TwinkleColor());
  }
  return true;
}
