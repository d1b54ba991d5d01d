// What a channel row shows, without the row: the state, texts and units of its two value fields
// by its measurement (the window's UpdateChannelCaptions), and the texts of measured values (the
// measurement thread's ShowResults).
//
// A row's value fields by measurement ("мВ" with the amplitude kind "volt", else "код"):
//   DC      field 1 the DC;  field 2 none ("--------", no unit)
//   AC      field 1 the AC;  field 2 the frequency in "кГц" with the method "fft", else none
//   AC+DC   field 1 the AC;  field 2 the DC
#pragma once

#include <array>

#include "app/ModuleTypes.h"
#include "classlib/core/SysUtils.h"

inline constexpr char NoValueText[] = "--------";

// One value field and its unit label.
struct TValueField {
  bool Enabled = false;
  AnsiString Text;  // "" (a value will come) or NoValueText
  bool LabelEnabled = false;
  AnsiString Unit;
};

struct TChannelCaptions {
  bool Changed = false;  // false: a row taking part with a measurement outside the table keeps its fields
  TValueField Field1, Field2;
};

// The fields of a row: Taking when its inner panel is enabled and its check box checked (its
// fields then wait for values), else both show NoValueText, disabled, with the units they would
// have.
TChannelCaptions ChannelCaptions(bool Taking, int Method, const AnsiString& AmplitudeKind,
                                 const AnsiString& ComputationMode);

// The display pattern of a row's input range (range 0's for an index outside the table).
const AnsiString& PatternOfRange(const std::array<AnsiString, InputRangeCount>& Patterns, int Range);

// A DC or AC value as a row shows it: volts as millivolts with the pattern, or (another amplitude
// kind) codes as display codes (x 1/128) with the pattern cut at its point ("0.00" becomes "0").
AnsiString AmplitudeText(double Value, const AnsiString& Pattern, bool Volts);
// A frequency in Hz as kilohertz with the pattern.
AnsiString FrequencyText(double Hz, const AnsiString& Pattern);
