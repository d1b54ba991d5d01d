// TZ83AdcChannelFrame: the row's form file, its states and its value fields' selection.
#include "app/Z83AdcChannelPanel.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOSimplePanel.h"

// Builds one channel's row from its form resource and handles its enabled states and the selection
// in its value fields. Loading fills the control fields through the names registered in Publish,
// so it must come before any use of them. The mouse and change handlers share EditsActive, which
// starts at 0 and keeps them idle until it is set to another value.
TZ83AdcChannelFrame::TZ83AdcChannelFrame(TComponent* owner, std::uint16_t channelNumber) : TFrame(owner) {
  InitInheritedComponent(this, TFrame::StaticClass());
  ChannelNumber = channelNumber;
  ChannelNumberKWOCheckBox->SetCaption(AnsiString(u8"Канал ") + Format("%2d", static_cast<int>(channelNumber)));
  Value1KWOEdit->SetBoolean(HideSelectionIndex, true);
  Value2KWOEdit->SetBoolean(HideSelectionIndex, true);
  EditsActive = 0;
}

void TZ83AdcChannelFrame::CreateParams(TCreateParams& params) {
  TFrame::CreateParams(params);
  // Keeps the frame's own painting out of the areas its child windows cover, which reduces
  // flicker.
  params.Style |= WS_CLIPCHILDREN;
}

// Leaves the channel's check box alone, unlike DisableRow, so the box can stay usable while the
// rest of the row is off.
void TZ83AdcChannelFrame::SetRowState(bool enabled) {
  ComputationMethodKWOComboBox->SetEnabled(enabled);
  InputRangeKWOComboBox->SetEnabled(enabled);
  Value1KWOEdit->SetEnabled(enabled);
  Value2KWOEdit->SetEnabled(enabled);
  Value1LabKWOLabel->SetEnabled(enabled);
  Value2LabKWOLabel->SetEnabled(enabled);
}

namespace {

// Goes depth first through windowed controls, which alone can hold children; other controls are
// just disabled.
void disableTree(TWinControl* control) {
  control->SetEnabled(false);
  for (int i = 0; i < control->ControlCount(); ++i) {
    TControl* child = control->Controls(i);
    if (auto* windowed = dynamic_cast<TWinControl*>(child)) disableTree(windowed);
    else child->SetEnabled(false);
  }
}

}  // namespace

void TZ83AdcChannelFrame::DisableRow() { disableTree(Z83AdcChannelKWOSimplePanel); }

void TZ83AdcChannelFrame::ValueKWOEditChange(TObject* sender) {
  auto* edit = dynamic_cast<TKWOEdit*>(sender);
  // New text replaces the selection made on entry, so it is selected again while the mouse is
  // still over the field.
  if (EditsActive != 0 && edit != nullptr && edit->MouseAbove()) edit->SelectAll();
}

void TZ83AdcChannelFrame::ValueKWOEditMouseEnter(TObject* sender) {
  auto* edit = dynamic_cast<TKWOEdit*>(sender);
  // Pos counts from 1 and gives 0 when nothing is found, so a text containing "--" is not
  // selected.
  if (EditsActive != 0 && edit != nullptr && AnsiString(edit->GetText()).Pos("--") == 0) edit->SelectAll();
}

void TZ83AdcChannelFrame::ValueKWOEditMouseExit(TObject* sender) {
  auto* edit = dynamic_cast<TKWOEdit*>(sender);
  if (EditsActive != 0 && edit != nullptr) edit->SetInteger(SelLengthIndex, 0);
}

// These names must match those in the form resource, by which its controls and events are bound.
void TZ83AdcChannelFrame::Publish(TPublisher<TZ83AdcChannelFrame>& p) {
  p.Field("Z83AdcChannelKWOSimplePanel", &TZ83AdcChannelFrame::Z83AdcChannelKWOSimplePanel);
  p.Field("ChannelNumberKWOCheckBox", &TZ83AdcChannelFrame::ChannelNumberKWOCheckBox);
  p.Field("ComputationMethodKWOComboBox", &TZ83AdcChannelFrame::ComputationMethodKWOComboBox);
  p.Field("InputRangeKWOComboBox", &TZ83AdcChannelFrame::InputRangeKWOComboBox);
  p.Field("Value1LabKWOLabel", &TZ83AdcChannelFrame::Value1LabKWOLabel);
  p.Field("Value2LabKWOLabel", &TZ83AdcChannelFrame::Value2LabKWOLabel);
  p.Field("Value1KWOEdit", &TZ83AdcChannelFrame::Value1KWOEdit);
  p.Field("Value2KWOEdit", &TZ83AdcChannelFrame::Value2KWOEdit);
  p.Handler("ValueKWOEditChange", &TZ83AdcChannelFrame::ValueKWOEditChange);
  p.Handler("ValueKWOEditMouseEnter", &TZ83AdcChannelFrame::ValueKWOEditMouseEnter);
  p.Handler("ValueKWOEditMouseExit", &TZ83AdcChannelFrame::ValueKWOEditMouseExit);
}
