// The bound label and the piece of its control that places it.
#include "components/controls/KWOBoundLabel.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/runtime/KWOControlMessages.h"

void TKWOBoundLabel::Publish(TPublisher<TKWOBoundLabel>& p) {
  using L = TKWOBoundLabel;
  p.Property("Alignment", &L::Alignment, &L::SetAlignment).Default(agCenterLeft);
  p.Property("Left", &L::Left).Stored(false);
  p.Property("Top", &L::Top).Stored(false);
  p.Property("Anchors", &L::Anchors).Stored(false);
  p.Property("Constraints", &L::Constraints);
  p.Property("FocusControl", &L::FocusControl, &L::SetControl).Stored(&L::isNotParent);
}

TKWOBoundLabel::TKWOBoundLabel(TComponent* owner) : TKWOCustomSimpleLabel(owner) {
  SetName("SubLabel");
  SetAlignment(agCenterLeft);
  SetSubComponent(true);
  if (owner) SetCaption(owner->Name());
}

void TKWOBoundLabel::SetBounds(int left, int top, int width, int height) {
  const bool resized = width != Width() || height != Height();
  TKWOCustomSimpleLabel::SetBounds(left, top, width, height);
  const TComponentState state = ComponentState();
  if (resized && !AutoSize() && !state.Contains(csLoading) && !state.Contains(csReading)) tellOwner();
}

void TKWOBoundLabel::CorrectBounds() {
  TKWOCustomSimpleLabel::CorrectBounds();
  tellOwner();
}

// The control places the label also before it has a window: a caption set in code before the
// control is shown would otherwise leave the label where its old size put it, over the control.
void TKWOBoundLabel::tellOwner() {
  auto* owner = dynamic_cast<TWinControl*>(Owner());
  if (owner) owner->Perform(CMKWOBOUNDLABELCHANGE, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// TKWOBoundLabelHost
// ---------------------------------------------------------------------------------------------

void TKWOBoundLabelHost::SetHasLabel(bool value) {
  if (value == HasLabel()) return;
  if (!value) {
    TKWOBoundLabel* label = label_;
    label_ = nullptr;
    delete label;
    return;
  }
  label_ = new TKWOBoundLabel(host_);
  label_->FreeNotification(host_);
  label_->SetControl(host_);
  if (host_->Parent()) HostParentChanged();
  placeLabel();
}

void TKWOBoundLabelHost::SetLabelPosition(TLabelPosition value) {
  if (!label_) return;
  position_ = value;
  placeLabel();
}

void TKWOBoundLabelHost::SetLabelSpacing(int value) {
  spacing_ = value;
  placeLabel();
}

void TKWOBoundLabelHost::SetLabelSync(bool value) {
  if (sync_ == value) return;
  sync_ = value;
  if (value && label_ && label_->AutoSize()) label_->SetBool(0, false);
  placeLabel();
}

void TKWOBoundLabelHost::placeLabel() {
  if (!label_ || placing_) return;
  const TComponentState state = host_->ComponentState();
  if (state.Contains(csLoading) || state.Contains(csReading)) return;
  placing_ = true;
  const TScopeExit done([&] { placing_ = false; });
  label_->SetBoundsRect(KWOBoundLabelBounds(position_, spacing_, sync_, host_->BoundsRect(),
                                            TSize(label_->Width(), label_->Height())));
}

void TKWOBoundLabelHost::HostParentChanged() {
  if (!label_) return;
  label_->SetParent(host_->Parent());
  label_->SetVisible(true);
}

void TKWOBoundLabelHost::HostVisibleChanged() {
  if (label_) label_->SetVisible(host_->Visible());
}

void TKWOBoundLabelHost::HostEnabledChanged() {
  if (label_) label_->SetEnabled(host_->Enabled());
}

void TKWOBoundLabelHost::HostBiDiModeChanged() {
  if (label_) label_->SetBiDiMode(host_->BiDiMode());
}

void TKWOBoundLabelHost::HostRenaming(const AnsiString& newName) {
  if (!label_ || !host_->ComponentState().Contains(csDesigning)) return;
  const AnsiString caption = label_->Caption();
  if (caption.IsEmpty() || SameText(caption, host_->Name())) label_->SetCaption(newName);
}

void TKWOBoundLabelHost::HostNotification(TComponent* component, TOperation operation) {
  if (operation == opRemove && component == label_) label_ = nullptr;
}

void TKWOBoundLabelHost::HostDefineProperties(TFiler* filer) {
  filer->DefineProperty("SubLabel", TReaderProc(this, &TKWOBoundLabelHost::readLabel),
                        TWriterProc(this, &TKWOBoundLabelHost::writeLabel), label_ != nullptr);
}

void TKWOBoundLabelHost::readLabel(TReader* reader) {
  // Data for a label the control does not have is refused rather than dropped unread.
  if (!label_) reader->Error("SubLabel without a label");
  // Read as the label was written: a caption read after the size must not size the label to its
  // text again (it has a focus control), or a synchronised width would come back as the text's.
  TKWOBoundLabel* label = label_;
  label->SetReading(true);
  const TScopeExit done([label] { label->SetReading(false); });
  reader->ReadPropertyList(label);
}

void TKWOBoundLabelHost::writeLabel(TWriter* writer) { writer->WritePropertyList(label_); }
