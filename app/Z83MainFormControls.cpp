// TMainForm: the channel rows and group controls, the module configuration, the numeric fields
// and the settings file, as the window's handlers apply them.
#include "app/Z83MainForm.h"

#include "app/ChannelDisplay.h"
#include "app/DeviceApi.h"

#include "app/ModuleConfig.h"
#include "app/NumericEntry.h"
#include "app/Z83AdcChannelPanel.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOCheckBox.h"
#include "components/controls/KWOComboBox.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOGroupBox.h"
#include "components/controls/KWOLabel.h"
#include "components/controls/KWOSimplePanel.h"
#include "components/controls/KWOSpeedButton.h"

namespace {

// Holds the window's guard for a handler: unless it was already held, in which case the handler
// does nothing.
class TGuard {
public:
  // The body sets the flag only after entered_ has recorded that it was clear. A second guard on
  // the same flag reads true, gets entered_ == false and so tests false.
  explicit TGuard(bool& flag) : flag_(flag), entered_(!flag) {
    if (entered_) flag_ = true;
  }
  // A guard that did not enter leaves the flag alone, so a nested handler that returns early
  // cannot open the outer handler's bracket.
  ~TGuard() {
    if (entered_) flag_ = false;
  }
  // A copy would clear the flag in its own destructor while the first guard still counts on it.
  TGuard(const TGuard&) = delete;
  TGuard& operator=(const TGuard&) = delete;
  explicit operator bool() const { return entered_; }

private:
  // Must refer to a flag that outlives the guard; here that is the window's UpdatingControls.
  bool& flag_;
  bool entered_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows and group controls
// ---------------------------------------------------------------------------------------------

void TMainForm::ResetChannelFrame(int index) {
  // The index is not checked: callers pass 0 to ChannelRows - 1. The row's enabled state stays as
  // it is; only its tick, choices and texts are cleared, with -1 meaning no item selected.
  TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(index)];
  row->ChannelNumberKWOCheckBox->SetChecked(false);
  row->InputRangeKWOComboBox->SetItemIndex(-1);
  row->ComputationMethodKWOComboBox->SetItemIndex(-1);
  row->Value1KWOEdit->pSetText(AnsiString(NoValueText));
  row->Value2KWOEdit->pSetText(AnsiString(NoValueText));
  row->Value1LabKWOLabel->SetCaption("");
  row->Value2LabKWOLabel->SetCaption("");
}

// Derives both value fields of a row from its tick, its panel and its computation method, so it
// has to run after any of these change, and after the row has been enabled or disabled.
void TMainForm::UpdateChannelCaptions(int index) {
  TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(index)];
  // The tick alone does not make a row take part: AllChannelsKWOCheckBoxChange also ticks rows
  // beyond the count of the connection mode. The panel has to be enabled as well.
  const bool taking = row->Z83AdcChannelKWOSimplePanel->Enabled() && row->ChannelNumberKWOCheckBox->Checked();
  const TChannelCaptions captions =
      ChannelCaptions(taking, row->ComputationMethodKWOComboBox->ItemIndex(), AmplitudeKind, ComputationMode);
  // With Changed false both fields keep their present text, unit and enabled state.
  if (!captions.Changed) return;
  const auto apply = [](TKWOEdit* edit, TKWOLabel* label, const TValueField& field) {
    edit->SetEnabled(field.Enabled);
    edit->pSetText(field.Text);
    label->SetEnabled(field.LabelEnabled);
    label->SetCaption(field.Unit);
  };
  apply(row->Value1KWOEdit, row->Value1LabKWOLabel, captions.Field1);
  apply(row->Value2KWOEdit, row->Value2LabKWOLabel, captions.Field2);
}

// Goes from the rows to the group box, the reverse of AllChannelsKWOCheckBoxChange. Callers hold
// UpdatingControls, so that a change event raised here cannot copy the group's state back over the
// rows.
void TMainForm::UpdateAllChannelsCheckBox() {
  std::array<bool, ChannelRows> enabled{};
  for (int i = 0; i < ChannelRows; ++i)
    enabled[static_cast<std::size_t>(i)] =
        AdcChannelFrames[static_cast<std::size_t>(i)]->ChannelNumberKWOCheckBox->Checked();
  const TGroupCheckState state = AllChannelsState(CommonInputConnectionModeKWOComboBox->ItemIndex(), enabled);
  // The cast relies on TGroupCheckState and TCheckBoxState giving their states the same numeric
  // values; keep the two enumerations in step.
  AllChannelsKWOCheckBox->SetState(static_cast<TCheckBoxState>(state));
}

// Called once after a whole batch of row changes. The table goes first, and if it is refused the
// && skips the rate, so showRates gets false and shows the placeholder. Without a configured
// module nothing changes.
void TMainForm::updateModuleRate() {
  if (!configured()) return;
  showRates(SetControlTable() && SetAdcRate());
}

// Shows AdcRate and KadrRate as the last SetAdcRate left them. Callers hold UpdatingControls;
// otherwise CommonKWOEditChange would take the text written here for a user's entry and mark it
// red.
void TMainForm::showRates(bool ok) {
  AdcRateKWOEdit->SetEnabled(ok);
  AdcRateKWOEdit->pSetText(ok ? AdcRateText(AdcRate) : AnsiString(NoRateText));
  KadrRateKWOLabel->SetCaption(ok ? KadrRateText(KadrRate) : AnsiString(NoRateText));
}

void TMainForm::AllChannelsKWOCheckBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  const bool all = AllChannelsKWOCheckBox->Checked();
  // How many rows, counted from row 0, take part in the chosen connection mode.
  const int taking = TakingRows(CommonInputConnectionModeKWOComboBox->ItemIndex());
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(i)];
    row->ChannelNumberKWOCheckBox->SetChecked(all);
    // Every row gets the tick, but only the rows taking part get the matching state. If taking is
    // 16, rows 0 to 15 follow the box and rows 16 to 31 are switched off even when ticked.
    row->SetRowState(i < taking ? all : false);
    UpdateChannelCaptions(i);
  }
  // Left until all the rows are set, so the module gets one complete table instead of one for each
  // row.
  updateModuleRate();
}

// Finds the row by comparing pointers, not by a tag or name; -1 means that the sender belongs to
// no row.
int TMainForm::rowOfCheckBox(TObject* sender) const {
  for (int i = 0; i < ChannelRows; ++i)
    if (AdcChannelFrames[static_cast<std::size_t>(i)]->ChannelNumberKWOCheckBox == sender) return i;
  return -1;
}

// The counterpart of rowOfCheckBox for the method combo boxes, with the same -1 result.
int TMainForm::rowOfMethodCombo(TObject* sender) const {
  for (int i = 0; i < ChannelRows; ++i)
    if (AdcChannelFrames[static_cast<std::size_t>(i)]->ComputationMethodKWOComboBox == sender) return i;
  return -1;
}

void TMainForm::EnaChannelKWOCheckBoxChange(TObject* sender) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  // The handler is shared by all the rows, so the sender is the only clue to which row changed.
  // The measurement is already stopped by now, even if the sender turns out to be unknown.
  auto* box = dynamic_cast<TKWOCheckBox*>(sender);
  if (box == nullptr) {
    Application->MessageBox(AnsiString(u8"Не могу привести тип!"),
                            AnsiString(u8"Ошибка EnaChannelKWOCheckBoxChange()!!!"), MB_ICONINFORMATION);
    return;
  }
  const int index = rowOfCheckBox(box);
  if (index < 0) {
    Application->MessageBox(AnsiString(u8"Не могу опознать управляюшщий элемент типа TKWOCheckBox!"),
                            AnsiString(u8"Ошибка EnaChannelKWOCheckBoxChange()!"), MB_OK);
    return;
  }
  // The row's state is set first because UpdateChannelCaptions reads it; the module is updated
  // last, from the finished controls, since SetControlTable reads the group box too.
  AdcChannelFrames[static_cast<std::size_t>(index)]->SetRowState(box->Checked());
  UpdateAllChannelsCheckBox();
  UpdateChannelCaptions(index);
  updateModuleRate();
}

void TMainForm::CommonInputRangeKWOComboBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  const int range = CommonInputRangeKWOComboBox->ItemIndex();
  // Overwrites the range in every row, including those not taking part. The held guard keeps
  // InputRangeKWOComboBoxChange from recalculating the group choice after each row.
  for (TZ83AdcChannelFrame* row : AdcChannelFrames) row->InputRangeKWOComboBox->SetItemIndex(range);
}

void TMainForm::InputRangeKWOComboBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  std::array<int, ChannelRows> ranges{};
  for (int i = 0; i < ChannelRows; ++i)
    ranges[static_cast<std::size_t>(i)] =
        AdcChannelFrames[static_cast<std::size_t>(i)]->InputRangeKWOComboBox->ItemIndex();
  // Derives the group choice from the rows. The guard matters here: if
  // CommonInputRangeKWOComboBoxChange ran in answer, it would copy this one value over all the
  // rows and wipe out their individual ranges.
  CommonInputRangeKWOComboBox->SetItemIndex(CommonItemIndex(CommonInputConnectionModeKWOComboBox->ItemIndex(), ranges));
}

void TMainForm::CommonComputationMethodKWOComboBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  const int method = CommonComputationMethodKWOComboBox->ItemIndex();
  for (int i = 0; i < ChannelRows; ++i) {
    AdcChannelFrames[static_cast<std::size_t>(i)]->ComputationMethodKWOComboBox->SetItemIndex(method);
    // The method decides the units and the enabled state of the value fields, so each row's
    // captions are refreshed along with its choice.
    UpdateChannelCaptions(i);
  }
}

void TMainForm::ComputationMethodKWOComboBoxChange(TObject* sender) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  std::array<int, ChannelRows> methods{};
  for (int i = 0; i < ChannelRows; ++i)
    methods[static_cast<std::size_t>(i)] =
        AdcChannelFrames[static_cast<std::size_t>(i)]->ComputationMethodKWOComboBox->ItemIndex();
  // The group choice is derived from all the rows and needs no sender, so it is brought up to date
  // even when the sender checks below fail.
  CommonComputationMethodKWOComboBox->SetItemIndex(
      CommonItemIndex(CommonInputConnectionModeKWOComboBox->ItemIndex(), methods));
  if (dynamic_cast<TKWOComboBox*>(sender) == nullptr) {
    Application->MessageBox(AnsiString(u8"Не могу привести тип!"),
                            AnsiString(u8"Ошибка ComputationMethodKWOComboBoxChange()!!!"), MB_ICONINFORMATION);
    return;
  }
  const int index = rowOfMethodCombo(sender);
  if (index < 0) {
    Application->MessageBox(AnsiString(u8"Не могу опознать управляюшщий элемент типа TKWOComboBox!"),
                            AnsiString(u8"Ошибка ComputationMethodKWOComboBoxChange()!"), MB_OK);
    return;
  }
  UpdateChannelCaptions(index);
}

void TMainForm::CommonInputConnectionModeKWOComboBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  const int taking = TakingRows(CommonInputConnectionModeKWOComboBox->ItemIndex());
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(i)];
    if (i < taking) {
      // The panel and the check box are enabled before SetRowState, which then restores the row
      // from its own tick. Ticks survive a change of mode: a row that drops out and comes back is
      // as it was.
      row->Z83AdcChannelKWOSimplePanel->SetEnabled(true);
      row->ChannelNumberKWOCheckBox->SetEnabled(true);
      row->SetRowState(row->ChannelNumberKWOCheckBox->Checked());
    } else {
      row->DisableRow();
    }
    // Rows that dropped out need this as well, since their value fields must stop showing a unit
    // and a reading.
    UpdateChannelCaptions(i);
  }
  // The group check box follows the rows that now take part: checked over 32 channels only when
  // the second column is checked too (else a run would acquire rows that are off).
  UpdateAllChannelsCheckBox();
  // The module takes the new channel table and its rates as after a change of the rows: the frame
  // rate follows the channel count, and a run asks the module for the one the label shows (a
  // stale one would make it measure at another rate, or with an inter-frame delay).
  updateModuleRate();
}

// ---------------------------------------------------------------------------------------------
// Module configuration
// ---------------------------------------------------------------------------------------------

bool TMainForm::SetControlTable() {
  std::array<bool, ChannelRows> checked{};
  std::array<int, ChannelRows> ranges{};
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(i)];
    checked[static_cast<std::size_t>(i)] = row->ChannelNumberKWOCheckBox->Checked();
    ranges[static_cast<std::size_t>(i)] = row->InputRangeKWOComboBox->ItemIndex();
  }
  // Unticked rows and ranges of -1 are handed over as they are; BuildChannelTable gets the raw
  // state of all the rows together with the mode and the group tick.
  const TChannelTable table = BuildChannelTable(CommonInputConnectionModeKWOComboBox->ItemIndex(),
                                                AllChannelsKWOCheckBox->Checked(), checked, ranges, ChannelCodes);
  // The leading :: picks the free function of the same name; without it the name would resolve to
  // this method. Failures come back through the callback as message boxes, and through the result.
  return ::SetControlTable(ModuleState.ModuleHandle, table,
                           [this](const AnsiString& text, const AnsiString& caption) { reportBox(text, caption); });
}

bool TMainForm::SetAdcRate() {
  // Callers send the channel table first when the rows have changed, and read AdcRate and KadrRate
  // afterwards through showRates, so both members must be current on return.
  return ::SetAdcRate(ModuleState.ModuleHandle, AdcRate, KadrRate,
                      [this](const AnsiString& text, const AnsiString& caption) { reportBox(text, caption); });
}

// Walks the control tree depth first. Disabling reaches every descendant, while enabling stops at
// the row panel.
void TMainForm::EnableChildControls(TControl* control, bool enable) {
  control->SetEnabled(enable);
  // Enabling everything below this panel would switch on rows that are unticked or outside the
  // connection mode.
  if (enable && control == AdcIndividualParsKWOSimplePanel) return;  // the rows keep their own states
  auto* parent = dynamic_cast<TWinControl*>(control);
  if (parent == nullptr) return;
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* child = parent->Controls(i);
    // Only a TWinControl can have children. Other controls, such as graphic labels, are just
    // switched by the line after this.
    if (dynamic_cast<TWinControl*>(child) != nullptr) EnableChildControls(child, enable);
    child->SetEnabled(enable);
  }
}

// The two directions are not mirror images. Disabling greys both group boxes with all they
// contain; enabling rebuilds each row from the mode and its tick, and leaves the state of the
// group boxes themselves alone.
void TMainForm::SetModuleControlsState(bool enable) {
  if (!enable) {
    EnableChildControls(AdcGroupParsKWOGroupBox, false);
    EnableChildControls(AdcIndividualParsKWOGroupBox, false);
    return;
  }
  const int taking = TakingRows(CommonInputConnectionModeKWOComboBox->ItemIndex());
  for (int i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[static_cast<std::size_t>(i)];
    row->SetEnabled(true);
    row->Z83AdcChannelKWOSimplePanel->SetEnabled(true);
    // The same rule as in CommonInputConnectionModeKWOComboBoxChange; a change to how rows take
    // part has to be made in both places.
    if (i < taking) {
      row->ChannelNumberKWOCheckBox->SetEnabled(true);
      row->SetRowState(row->ChannelNumberKWOCheckBox->Checked());
    } else {
      row->DisableRow();
    }
    UpdateChannelCaptions(i);
  }
  // Pos returns 0 when the text has no dash. A field showing "100" is therefore enabled, while one
  // showing a dashed placeholder stays disabled because there is no rate to edit.
  AdcRateKWOEdit->SetEnabled(AnsiString(AdcRateKWOEdit->GetText()).Pos("-") == 0);
}

void TMainForm::FindDeviceKWOButtonClick(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  StopMainThread();
  // Everything is cleared under the guard, so none of these changes runs its own handler and sends
  // a half-cleared table to the module.
  CommonInputConnectionModeKWOComboBox->SetItemIndex(-1);
  AllChannelsKWOCheckBox->SetState(cbUnchecked);
  CommonInputRangeKWOComboBox->SetItemIndex(-1);
  CommonComputationMethodKWOComboBox->SetItemIndex(-1);
  AdcRateKWOEdit->pSetText(AnsiString(NoRateText));
  KadrRateKWOLabel->SetCaption(NoRateText);
  AcquisitionTimeKWOLabel->SetCaption("----");
  for (int i = 0; i < ChannelRows; ++i) ResetChannelFrame(i);
  Dac1ValueKWOEdit->pSetText(UnicodeString());
  Dac2ValueKWOEdit->pSetText(UnicodeString());
  // This only posts the request. The start-up thread is made when the window handles the message,
  // by which time the controls are already blank.
  PostStartInitMessage(1, false);
}

void TMainForm::ModulesComboBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  const int index = ModulesComboBox->ItemIndex();
  // No selection (-1) or an index past the serial list gives an empty serial instead of reading
  // outside the array.
  const AnsiString serial = index >= 0 && index < MaxModules ? AnsiString(ModuleState.SerialList[index]) : AnsiString();
  // Choosing the module already named in the caption ends here, before StopMainThread, so a
  // running measurement goes on undisturbed.
  if (!ModuleChoiceChanged(Caption(), serial)) return;
  StopMainThread();
  PostStartInitMessage(1, false);
}

// ---------------------------------------------------------------------------------------------
// Numeric fields
// ---------------------------------------------------------------------------------------------

void TMainForm::updateStartButtonState() {
  // The font colour is the state itself: red is an entry not yet confirmed with ENTER, black a
  // committed one. Recolouring these fields for looks would change when START is available.
  const auto committed = [](const TKWOEdit* edit) { return edit->Font()->Color() == clBlack; };
  StartMultimeterKWOSpeedButton->SetEnabled(StartButtonEnabled(committed(AdcRateKWOEdit),
                                                               committed(SignalAmpltudeGeneratorKWOEdit),
                                                               committed(SignalFrequencyGeneratorKWOEdit)));
}

void TMainForm::CommonKWOEditChange(TObject* sender) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  auto* edit = dynamic_cast<TKWOEdit*>(sender);
  // Marks the field at its first change; further typing finds it red already. Texts written by the
  // program under the guard never get this far.
  if (edit != nullptr && edit->Font()->Color() != clRed) {
    edit->Font()->SetColor(clRed);
    edit->SetParentFont(false);
  }
  updateStartButtonState();
}

void TMainForm::CommonKWOEditKeyPress(TObject* sender, char& key) {
  // Once closed, the module is freed: a key queued behind the close commits nothing.
  if (closing_) {
    key = 0;
    return;
  }
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  // The key is a reference, so the filtered value is what the edit receives. Only ENTER goes on to
  // commit.
  key = FilterEntryKey(key);
  if (key != EnterKey) return;
  auto* edit = dynamic_cast<TKWOEdit*>(sender);
  if (edit == nullptr) return;
  // On an exception the handler returns before the font turns black, so the entry stays marked as
  // uncommitted. EConvertError has to be caught before its base class Exception, or its own
  // message would never show.
  try {
    StopMainThread();
    commitEntry(edit);
  } catch (const EConvertError&) {
    reportBox(AnsiString(ConversionErrorText), AnsiString(CommonEditKeyPressCaption));
    return;
  } catch (const Exception&) {
    reportBox(AnsiString(UnexpectedErrorText), AnsiString(CommonEditKeyPressCaption));
    return;
  }
  // Reached only when commitEntry did not throw; this is what lets updateStartButtonState enable
  // START again.
  edit->Font()->SetColor(clBlack);
  edit->SetParentFont(false);
  updateStartButtonState();
}

// Chooses the action by which field was confirmed; an edit that is none of these is ignored. It
// may throw on bad text, which CommonKWOEditKeyPress handles, and needs UpdatingControls held
// because it rewrites fields.
void TMainForm::commitEntry(TKWOEdit* edit) {
  if (edit == AdcRateKWOEdit) {
    // If the conversion throws, the assignment does not happen and AdcRate keeps the last good
    // rate.
    AdcRate = AdcRateFromEntry(AnsiString(AdcRateKWOEdit->GetText()));
    showRates(SetAdcRate());
  } else if (edit == SignalFrequencyGeneratorKWOEdit || edit == SignalAmpltudeGeneratorKWOEdit) {
    // Both texts are read because either commit works from the pair: confirming one field can
    // change the other or the amplitude label. Only the results that are set get written back.
    const AnsiString f = AnsiString(SignalFrequencyGeneratorKWOEdit->GetText()),
                     a = AnsiString(SignalAmpltudeGeneratorKWOEdit->GetText());
    const TGeneratorTexts texts =
        edit == SignalFrequencyGeneratorKWOEdit ? CommitGeneratorFrequency(f, a) : CommitGeneratorAmplitude(f, a);
    if (texts.Frequency) SignalFrequencyGeneratorKWOEdit->pSetText(*texts.Frequency);
    if (texts.Amplitude) SignalAmpltudeGeneratorKWOEdit->pSetText(*texts.Amplitude);
    if (texts.AmplitudeLabel) SignalAmpltudeGeneratorLabKWOLabel->SetCaption(*texts.AmplitudeLabel);
  } else if (edit == Dac1ValueKWOEdit || edit == Dac2ValueKWOEdit) {
    // Both fields parsed before either output is set.
    const std::array<double, 2> volts =
        DacVoltsFromEntries(AnsiString(Dac1ValueKWOEdit->GetText()), AnsiString(Dac2ValueKWOEdit->GetText()));
    // Both fields are rewritten in the standard format, even though only one was confirmed.
    for (std::size_t c = 0; c < 2; ++c) DacValueEdits[c]->pSetText(DacEntryText(volts[c]));
    // The values are remembered only if the module took them, in millivolts: 1.5 V is kept as
    // 1500. settingsFromControls falls back on them for a field with an unconfirmed entry.
    if (SetDacOutputs(ModuleState.ModuleHandle, volts,
                      [this](const AnsiString& text, const AnsiString& caption) { reportBox(text, caption); }))
      for (std::size_t c = 0; c < 2; ++c) lastDacMillivolts_[c] = volts[c] * 1000.0;
  }
}

// ---------------------------------------------------------------------------------------------
// Settings file
// ---------------------------------------------------------------------------------------------

AnsiString TMainForm::SettingsFilePath() const {
  // Built from the program's own path, so the current directory has no influence; the delimiter is
  // added only if it is absent.
  return IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName())) + SettingsFileName;
}

bool TMainForm::CreateDefaultIniFile(const AnsiString& fileName) {
  return ::CreateDefaultIniFile(
      IniFile, fileName, [this](const AnsiString& text, const AnsiString& caption) { reportBox(text, caption); });
}

// Fills in only what the controls and the committed rate hold; other members keep the defaults of
// TModuleSettings. A new setting with a control needs a line here and one in applyModuleSettings.
TModuleSettings TMainForm::settingsFromControls() {
  TModuleSettings s;
  // Taken from the member in Hz, not from the field, so half-typed text is never saved: 400000
  // becomes 400 kHz.
  s.AdcRateKHz = AdcRate * 0.001;
  s.ConnectionMode = CommonInputConnectionModeKWOComboBox->ItemIndex();
  s.AllChannels = AllChannelsKWOCheckBox->Checked();
  s.CommonRange = CommonInputRangeKWOComboBox->ItemIndex();
  s.CommonMethod = CommonComputationMethodKWOComboBox->ItemIndex();
  for (std::size_t i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[i];
    s.ChannelEnabled[i] = row->ChannelNumberKWOCheckBox->Checked();
    s.ChannelRange[i] = row->InputRangeKWOComboBox->ItemIndex();
    s.ChannelMethod[i] = row->ComputationMethodKWOComboBox->ItemIndex();
  }
  for (std::size_t c = 0; c < 2; ++c) {
    TKWOEdit* edit = DacValueEdits[c];
    // A red field holds an unconfirmed entry, so its last applied or loaded value is passed along
    // as the alternative.
    s.DacMillivolts[c] =
        DacMillivoltsToSave(AnsiString(edit->GetText()), edit->Font()->Color() != clRed, lastDacMillivolts_[c]);
  }
  return s;
}

bool TMainForm::SaveIniFile(const AnsiString& fileName) {
  TAppSettings app;
  app.AutoSave = AutoSaveSettingsKWOCheckBox->Checked();
  app.Top = Top();
  app.Left = Left();
  const int index = ModulesComboBox->ItemIndex();
  // The saved serial is that of the selected list item; with no valid selection it is left without
  // a value, which is distinct from an empty serial.
  if (index >= 0 && index < MaxModules) app.Serial = AnsiString(ModuleState.SerialList[index]);
  else app.Serial = std::nullopt;
  TModuleSaveFields fields;
  // Passes on which fields are in use. For example, showRates disables the rate field when the
  // module refuses a rate, and the field then holds no rate worth saving.
  fields.Rate = AdcRateKWOEdit->Enabled();
  fields.Dac = {Dac1ValueKWOEdit->Enabled(), Dac2ValueKWOEdit->Enabled()};
  return ::SaveIniFile(IniFile, fileName, app, settingsFromControls(), fields,
                       [this](const AnsiString& text, const AnsiString& caption) { reportBox(text, caption); });
}

// Copies loaded settings into the members and controls without touching the module. It does not
// refresh the rows' enabled state or captions either; SetModuleControlsState does that.
void TMainForm::applyModuleSettings(const TModuleSettings& s) {
  ComputationMode = s.ComputationMode;
  AmplitudeType = s.AmplitudeType;
  AmplitudeKind = s.AmplitudeKind;
  ComputationModeLabKWOLabel->SetCaption(ComputationMode);
  AmplitudeTypeLabKWOLabel->SetCaption(AmplitudeType);
  AmplitudeKindLabKWOLabel->SetCaption(AmplitudeKind);
  MaxAcquisitionTime = s.MaxAcquisitionTime;
  DcPrecision = s.DcPrecision;
  AcPrecision = s.AcPrecision;
  FrPrecision = s.FrPrecision;
  // The display formats are derived from the precisions, one per input range, and must be rebuilt
  // whenever those change.
  for (std::size_t r = 0; r < InputRangeCount; ++r) {
    DcFormats[r] = DisplayFormat(DcPrecision[r]);
    AcFormats[r] = DisplayFormat(AcPrecision[r]);
    FrFormats[r] = DisplayFormat(FrPrecision[r]);
  }
  // TGuard would not do here: it makes the work be skipped when the flag is already held, whereas
  // this has to run in both cases. The earlier value is put back on every way out, exceptions
  // included.
  const bool held = UpdatingControls;
  UpdatingControls = true;
  const TScopeExit restore([this, held] { UpdatingControls = held; });
  CommonInputConnectionModeKWOComboBox->SetItemIndex(s.ConnectionMode);
  AllChannelsKWOCheckBox->SetChecked(s.AllChannels);
  CommonInputRangeKWOComboBox->SetItemIndex(s.CommonRange);
  CommonComputationMethodKWOComboBox->SetItemIndex(s.CommonMethod);
  for (std::size_t i = 0; i < ChannelRows; ++i) {
    TZ83AdcChannelFrame* row = AdcChannelFrames[i];
    row->ChannelNumberKWOCheckBox->SetChecked(s.ChannelEnabled[i]);
    row->InputRangeKWOComboBox->SetItemIndex(s.ChannelRange[i]);
    row->ComputationMethodKWOComboBox->SetItemIndex(s.ChannelMethod[i]);
  }
  // The rows have the last word: the group state loaded above is replaced by the one that follows
  // from the mode and the ticks.
  UpdateAllChannelsCheckBox();
}

bool TMainForm::loadRateAndDacSettings(TCustomIniFile&, const TModuleSettings& s) {
  // The file holds kHz and the member Hz, so 400 becomes 400000. With no configured module the
  // rate is only remembered.
  AdcRate = s.AdcRateKHz * 1000.0;
  if (!configured()) return true;
  {
    // The inner block ends the hold before the DAC part, because the key handler called below does
    // nothing while UpdatingControls is set.
    const bool held = UpdatingControls;
    UpdatingControls = true;
    const TScopeExit restore([this, held] { UpdatingControls = held; });
    showRates(SetControlTable() && SetAdcRate());
  }
  DacAndEquipmentKWOSimplePanel->SetEnabled(true);
  // Bit 0 of DevFlags decides whether the DAC fields are enabled and the outputs set: flags of 3
  // pass the test, flags of 2 do not.
  if ((ModuleState.DevInfo.DevFlags & 1u) != 0) {
    EnableChildControls(DacSamplesKWOGroupBox, true);
    for (std::size_t c = 0; c < 2; ++c) {
      // Stored before the outputs are set, so the loaded value remains the one to save if the
      // module refuses it.
      lastDacMillivolts_[c] = s.DacMillivolts[c];
      const bool held = UpdatingControls;
      UpdatingControls = true;
      // Millivolts become volts for display, 1500 giving 1.5. Both texts must be in place before
      // the first ENTER, since each commit parses both fields.
      DacValueEdits[c]->pSetText(DacEntryText(s.DacMillivolts[c] * 0.001));
      UpdatingControls = held;
    }
    // ENTER in both fields sets both outputs.
    for (TKWOEdit* edit : DacValueEdits) {
      // The handler takes the key by reference and may change it, so each field gets a fresh
      // variable.
      char enter = EnterKey;
      CommonKWOEditKeyPress(edit, enter);
    }
  }
  return true;
}

bool TMainForm::ApplySettings(TCustomIniFile* ini, bool) {
  if (ini == nullptr) return false;
  // Set outside the hold in applyModuleSettings, so that, unless the caller holds the guard, the
  // change handler can bring the Save button into line.
  AutoSaveSettingsKWOCheckBox->SetChecked(LoadAppSettings(*ini).AutoSave);
  const TModuleSettings settings = LoadModuleSettings(*ini);
  applyModuleSettings(settings);
  bool ok = true;
  if (configured()) {
    // Each call stands to the left of && ok, so a failure here does not skip the rate and DAC
    // step; the result is true only if both succeed.
    ok = TakeModuleInfo(ini, ModuleState.DevInfo, CalibrationBlock, MeasureCalibrationBlock) && ok;
    ok = loadRateAndDacSettings(*ini, settings) && ok;
  } else {
    AdcRate = settings.AdcRateKHz * 1000.0;
  }
  return ok;
}

void TMainForm::AutoSaveSettingsKWOCheckBoxChange(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  // Saving by hand is offered only while automatic saving is off.
  SaveSettingsButton->SetEnabled(!AutoSaveSettingsKWOCheckBox->Checked());
}

void TMainForm::SaveSettingsButtonClick(TObject*) {
  const TGuard guard(UpdatingControls);
  if (!guard) return;
  // The button stays disabled, and the guard held, for the save and the pause after it, so a
  // second click cannot start another save meanwhile. SaveIniFile reports its own errors, hence
  // the unused result.
  SaveSettingsButton->SetEnabled(false);
  SaveIniFile(SettingsFilePath());
  Pause(500);
  SaveSettingsButton->SetEnabled(true);
}

// The menu item shares the button's whole path, including the guard and the pause.
void TMainForm::SaveCurrentSettingsClick(TObject* sender) { SaveSettingsButtonClick(sender); }

// Writes to the same path as the ordinary save. It changes no controls, so the window goes on
// showing the present settings until a file is applied again.
void TMainForm::SaveDefaultSettingsClick(TObject*) { CreateDefaultIniFile(SettingsFilePath()); }
