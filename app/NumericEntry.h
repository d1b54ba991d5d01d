// The rules of the window's five numeric fields (the ADC rate in kHz, the two DAC outputs in
// millivolts, the generator's amplitude and frequency), without the edit controls.
//
// A field takes only digits, '-', '.', Backspace and ENTER. Its text turns red at its first change
// and black when ENTER commits it; START is enabled only while the rate and both generator fields
// are committed (the DAC fields do not count). ENTER in a field:
//   rate       AdcRate = AdcRateFromEntry(text); SetAdcRate (ModuleConfig.h); the field shows
//              AdcRateText(AdcRate) and the frame-rate label KadrRateText(KadrRate), or both
//              NoRateText after a failure (the field then disabled)
//   DAC 1 or 2 volts = DacVoltsFromEntries(text 1, text 2) (both fields parsed before either is
//              applied); each field shows DacEntryText(volts[c]); SetDacOutputs (ModuleConfig.h)
//   generator  CommitGeneratorFrequency / CommitGeneratorAmplitude give the fields' new texts
// Texts are read with the class library's StrToFloat ('.' as decimal separator): a text that is
// no number ("", "-", ".", "1-2") raises EConvertError before anything changes; the window reports
// ConversionErrorText (any other exception: UnexpectedErrorText) captioned
// CommonEditKeyPressCaption (ModuleConfig.h) and the field stays red.
#pragma once

#include <array>
#include <optional>

#include "classlib/core/SysUtils.h"

// ---------------------------------------------------------------------------------------------
// Keys and commitment
// ---------------------------------------------------------------------------------------------

inline constexpr char BackspaceKey = 8;
inline constexpr char EnterKey = 13;

// The key a field takes: digits, '-', '.', Backspace and ENTER as they are; 0 (swallowed) for
// every other key.
char FilterEntryKey(char Key);

// START: enabled exactly when the rate field and both generator fields are committed.
bool StartButtonEnabled(bool RateCommitted, bool AmplitudeCommitted, bool FrequencyCommitted);

inline constexpr char8_t ConversionErrorText[] = u8"Обнаружена ошибка преобразования строки в число.";
inline constexpr char8_t UnexpectedErrorText[] = u8"Обнаружена неустранимая ошибка!";

// ---------------------------------------------------------------------------------------------
// The ADC rate
// ---------------------------------------------------------------------------------------------

inline constexpr double MinAdcRateHz = 1000.0;
inline constexpr double MaxAdcRateHz = 500000.0;
inline constexpr char NoRateText[] = "------";

// The field's kHz as Hz, limited to 1000-500000.
double AdcRateFromEntry(const AnsiString& Text);
// The rates as the window shows them, in kHz: "0.0" for the ADC rate, "0.00" for the frame rate.
AnsiString AdcRateText(double AdcRateHz);
AnsiString KadrRateText(double KadrRateHz);

// ---------------------------------------------------------------------------------------------
// DAC outputs
// ---------------------------------------------------------------------------------------------

// Both fields' millivolts as volts, each limited to -10..10.
std::array<double, 2> DacVoltsFromEntries(const AnsiString& Dac1Text, const AnsiString& Dac2Text);
// Volts as the field shows them: millivolts, "0.".
AnsiString DacEntryText(double Volts);
// What a save writes for a DAC field: its millivolts when it is committed and a number, else the
// value last applied or read from the file (an uncommitted text was never applied, and one that
// is no number must not stop the save).
double DacMillivoltsToSave(const AnsiString& Text, bool Committed, double LastMillivolts);

// ---------------------------------------------------------------------------------------------
// The generator fields (their values drive nothing outside the window)
// ---------------------------------------------------------------------------------------------

inline constexpr double MaxGeneratorFrequency = 4900.0;
// The texts that change when a generator field is committed; unset ones stay.
struct TGeneratorTexts {
  std::optional<AnsiString> Frequency;       // "0.00"
  std::optional<AnsiString> Amplitude;       // "0.000"
  std::optional<AnsiString> AmplitudeLabel;  // "Напряжение (скз), В" with a frequency, else "Напряжение, В"
};
// ENTER in the frequency field (its text empty: 0): the frequency limited to 4900; the amplitude
// limit 10, or 10 / sqrt(2) (RMS) above 0.001 Hz, where the amplitude is taken positive; the
// amplitude field shows the amplitude only when it had to be limited.
TGeneratorTexts CommitGeneratorFrequency(const AnsiString& FrequencyText, const AnsiString& AmplitudeText);
// ENTER in the amplitude field (its text empty: 0): the amplitude limited as above, always shown.
TGeneratorTexts CommitGeneratorAmplitude(const AnsiString& FrequencyText, const AnsiString& AmplitudeText);
