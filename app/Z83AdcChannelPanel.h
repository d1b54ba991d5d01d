// TZ83AdcChannelFrame: one channel row of the main window, laid out by its form file
// (TZ83ADCCHANNELFRAME): the channel's check box, its measurement and input range, and two value
// fields with their units. The window owns the rows, binds their check box and combo boxes to its
// own handlers, and sets their states (Z83MainForm.h); the measurement thread writes the values.
//
// Windows build only.
#pragma once

#include <cstdint>

#include "classlib/visual/Forms.h"

class TKWOSimplePanel;
class TKWOCheckBox;
class TKWOComboBox;
class TKWOEdit;
class TKWOLabel;

// The edit's indexed properties that the window and its rows set (TKWOBaseEdit::SetBoolean and
// SetInteger).
inline constexpr int HideSelectionIndex = 0, SelLengthIndex = 2, FocusOnMouseAboveIndex = 6;

class TZ83AdcChannelFrame : public TFrame {
  KESTRUM_CLASS(TZ83AdcChannelFrame, TFrame)

public:
  // Reads the form file; the check box reads "Канал " + the number as "%2d".
  TZ83AdcChannelFrame(TComponent* owner, std::uint16_t channelNumber);
  // For the form reader: channel 0.
  explicit TZ83AdcChannelFrame(TComponent* owner) : TZ83AdcChannelFrame(owner, 0) {}

  // The components, in the form file's order.
  TKWOSimplePanel* Z83AdcChannelKWOSimplePanel = nullptr;
  TKWOCheckBox* ChannelNumberKWOCheckBox = nullptr;
  TKWOComboBox* ComputationMethodKWOComboBox = nullptr;
  TKWOComboBox* InputRangeKWOComboBox = nullptr;
  TKWOLabel* Value1LabKWOLabel = nullptr;
  TKWOLabel* Value2LabKWOLabel = nullptr;
  TKWOEdit* Value1KWOEdit = nullptr;
  TKWOEdit* Value2KWOEdit = nullptr;

  std::uint16_t ChannelNumber = 0;
  // 1 while the application is active: the value fields then select their text under the mouse.
  std::uint32_t EditsActive = 0;

  // The combo boxes, both value fields and both unit labels enabled or disabled (the check box
  // and the inner panel keep theirs).
  void SetRowState(bool enabled);
  // The inner panel and everything in it disabled, the check box included.
  void DisableRow();

  // The value fields' handlers (bound by the form file).
  void ValueKWOEditChange(TObject* sender);
  void ValueKWOEditMouseEnter(TObject* sender);
  void ValueKWOEditMouseExit(TObject* sender);

protected:
  // The row's controls are never painted over by the row.
  void CreateParams(TCreateParams& params) override;
};
