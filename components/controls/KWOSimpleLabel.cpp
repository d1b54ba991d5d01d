// The link label.
#include "components/controls/KWOSimpleLabel.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOControlsStrings.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/runtime/KWOShell.h"
#include "components/runtime/KWOUtilsWindows.h"

void TKWOCustomSimpleLabel::Publish(TPublisher<TKWOCustomSimpleLabel>& p) {
  using L = TKWOCustomSimpleLabel;
  p.Property("Color", &L::Color, &TControl::SetColor).Default(clWindow).Idents(ColorIdents).Stored(&L::IsColorStored);
  p.Property("Font3D", &L::Font3D, &L::SetFont3D);
  p.Property("JumpTarget", &L::JumpTarget, &L::SetJumpTarget);
  p.Property("JumpUnderLine", &L::JumpUnderLine, &L::SetJumpUnderLine).Default(true);
  p.Property("LinkColor", &L::GetColor, &L::SetColor, 1).Default(static_cast<TColor>(0xFF0000)).Idents(ColorIdents);
  p.Property("VisitedColor", &L::GetColor, &L::SetColor, 0).Default(static_cast<TColor>(0x800080)).Idents(ColorIdents);
  // After the colours: a link mode read from form data shows the link colour read before it.
  p.Property("JumpMode", &L::JumpMode, &L::SetJumpMode).Default(kKWOJumpNone);
  p.Property("ShowTargetHint", &L::ShowTargetHint, &L::SetShowTargetHint).Default(false);
  p.Property("ShowTargetMenu", &L::ShowTargetMenu, &L::SetShowTargetMenu).Default(false);
  p.Property("UseGlobalTimer", &L::UseGlobalTimer, &L::SetUseGlobalTimer).Default(false);
}

TKWOCustomSimpleLabel::TKWOCustomSimpleLabel(TComponent* owner)
    : TKWOBaseLabel(owner), font3D_(std::make_unique<TKWO3DCaption>(this)) {
  TControl::SetColor(clWindow);
  font3D_->OnChange = TNotifyEvent(this, &TKWOCustomSimpleLabel::font3DChange);
}

TKWOCustomSimpleLabel::~TKWOCustomSimpleLabel() { font3D_->OnChange = nullptr; }

void TKWOCustomSimpleLabel::SetJumpMode(int value) {
  if (value < kKWOJumpURL || value > kKWOJumpAction) throw ERangeError(Format("Jump mode out of range (%d)", value));
  if (jumpMode_ == value) return;
  jumpMode_ = value;
  const bool designing = ComponentState().Contains(csDesigning);
  if (value == kKWOJumpNone) {
    if (ComponentState().Contains(csLoading)) return;
    if (!designing) SetCursor(crDefault);
    Font()->SetColor(clBlack);
    if (jumpUnderLine_) setUnderline(false);
    return;
  }
  ResetCounter();
  if (!designing) SetCursor(crHandPoint);
}

void TKWOCustomSimpleLabel::ResetCounter() {
  counter_ = 0;
  Font()->SetColor(linkColor_);
  if (jumpUnderLine_) setUnderline(true);
}

void TKWOCustomSimpleLabel::setUnderline(bool on) {
  TFontStyles style = Font()->Style();
  if (on) style << fsUnderline;
  else style >> fsUnderline;
  Font()->SetStyle(style);
}

void TKWOCustomSimpleLabel::SetColor(int index, TColor value) {
  if (index == 0) {
    visitedColor_ = value;
    return;
  }
  linkColor_ = value;
  if (useAsJump_) Font()->SetColor(value);
}

void TKWOCustomSimpleLabel::SetJumpUnderLine(bool value) {
  if (jumpUnderLine_ == value) return;
  jumpUnderLine_ = value;
  // A link shows the flag at once; a plain label has no underline of the link's.
  if (IsLink() || useAsJump_) setUnderline(value);
}

UnicodeString TKWOCustomSimpleLabel::Target() {
  const AnsiString target = jumpTarget_.Trim();
  return UnicodeString(target.IsEmpty() ? GetLabelText() : target);
}

void TKWOCustomSimpleLabel::Execute() {
  if (IsLink()) {
    ++counter_;
    Font()->SetColor(visitedColor_);
  }
  Click();
}

void TKWOCustomSimpleLabel::ActionChange(TObject* sender, bool checkDefaults) {
  if (jumpMode_ == kKWOJumpAction) TKWOBaseLabel::ActionChange(sender, checkDefaults);
}

void TKWOCustomSimpleLabel::Click() {
  switch (jumpMode_) {
    case kKWOJumpURL:
      if (!KWOFireURL(Target())) {
        SetJumpMode(kKWOJumpNone);
        SetEnabled(false);
      }
      return;
    case kKWOJumpShell: {
      // Opened as it stands, but never a program: a label's text is not the program's choice.
      const UnicodeString target = Target();
      if (KWOIsSafeURL(target)) KWOExecute(target);
      return;
    }
    default: TKWOBaseLabel::Click();
  }
}

void TKWOCustomSimpleLabel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && IsLink()) {
    ++counter_;
    Font()->SetColor(visitedColor_);
  }
  TKWOBaseLabel::MouseDown(button, shift, x, y);
}

void TKWOCustomSimpleLabel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbLeft && useAsJump_) Font()->SetColor(linkColor_);
  TKWOBaseLabel::MouseUp(button, shift, x, y);
}

TPopupMenu* TKWOCustomSimpleLabel::GetPopupMenu() {
  if (TPopupMenu* own = TKWOBaseLabel::GetPopupMenu()) return own;
  if (!showTargetMenu_ || jumpMode_ != kKWOJumpURL || ComponentState().Contains(csDesigning)) return nullptr;
  if (!targetMenu_) {
    targetMenu_ = std::make_unique<TPopupMenu>(nullptr);
    auto add = [&](int caption, void (TKWOCustomSimpleLabel::*handler)(TObject*)) {
      auto* item = new TMenuItem(nullptr);
      item->SetCaption(LoadStr(caption));
      item->OnClick = TNotifyEvent(this, handler);
      targetMenu_->Items()->Add(item);
    };
    add(KWOControlsText::OpenURL, &TKWOCustomSimpleLabel::openClick);
    add(KWOControlsText::CopyURL, &TKWOCustomSimpleLabel::copyClick);
  }
  return targetMenu_.get();
}

void TKWOCustomSimpleLabel::openClick(TObject*) { Click(); }

void TKWOCustomSimpleLabel::copyClick(TObject*) { KWOCopyTextToClipboard(Target()); }

void TKWOCustomSimpleLabel::CMHintShow(TCMHintShow& message) {
  TKWOBaseLabel::CMHintShow(message);
  THintInfo* info = message.HintInfo;
  if (info && Hint().IsEmpty() && showTargetHint_ && jumpMode_ == kKWOJumpURL && info->HintControl == this)
    info->HintStr = AnsiString(Target());
}

void TKWOCustomSimpleLabel::DefineProperties(TFiler* filer) {
  TKWOBaseLabel::DefineProperties(filer);
  filer->DefineProperty("UseAsJump", TReaderProc(this, &TKWOCustomSimpleLabel::readUseAsJump), nullptr, false);
}

void TKWOCustomSimpleLabel::readUseAsJump(TReader* reader) { useAsJump_ = reader->ReadBoolean(); }

void TKWOCustomSimpleLabel::Loaded() {
  TKWOBaseLabel::Loaded();
  if (useAsJump_) SetJumpMode(kKWOJumpURL);
}

void TKWOCustomSimpleLabel::Paint() {
  if (painting_ || ComponentState().Contains(csLoading)) return;
  if (GetEmpty()) {
    TKWOBaseLabel::Paint();
    return;
  }
  const AnsiString text = GetLabelText();
  painting_ = true;
  const TScopeExit done([&] { painting_ = false; });
  TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  if (!Transparent()) FillControl();
  TRect r = ClientRect();
  std::uint32_t flags = TextFlags();
  if (MultiLine() && Alignment() >= agCenterLeft) {
    TRect aligned;
    KWOAlignTextRect(Alignment(), text, font3D_.get(), r, Font(), true, ShowAccelChar(), flags, aligned);
    r = aligned;
  }
  if (!PrepareTextOut(canvas, flags)) return;
  KWODrawTextExt(canvas, UnicodeString(text), font3D_.get(), r, flags, {Enabled() ? dtEnabled : dtDisabled}, nullptr);
}

void TKWOCustomSimpleLabel::CorrectBounds() {
  const TComponentState state = ComponentState();
  if (Align() != alNone || IsUpdating() || state.Contains(csLoading) || state.Contains(csReading)) return;
  if (!AutoSize() && !FocusControl()) return;
  TRect r = ClientRect();
  KWODrawTextCalcExt(Canvas(), UnicodeString(GetLabelText()), font3D_.get(), r, Font(), MultiLine(), ShowAccelChar(),
                     TKWOTextMargin(-1), TextFlags());
  SetBounds(Left(), Top(), r.Width(), r.Height());
}
