// The numeric fields' key filter, limits and texts.
#include "app/NumericEntry.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts between the numeric fields' texts and values, limiting each value on the way in and
// formatting it on the way out. The two commit functions share limitAmplitude, whose limit depends
// on the frequency, so each needs both generator texts. Nothing is stored between calls, and a
// failed StrToFloat leaves by exception before a result exists.
constexpr double kGeneratorFrequencyOn = 0.001;  // above it the generator makes a sine
// Slightly above MaxGeneratorFrequency: 4900.0005 is kept and still shows as 4900.00, while
// 4900.01 becomes 4900.
constexpr double kGeneratorFrequencyCap = 4900.001;
constexpr double kMaxGeneratorVolts = 10.0;

double numberOrZero(const AnsiString& text) { return text.IsEmpty() ? 0.0 : StrToFloat(text); }

// At 50 Hz the limit is about 7.071, the RMS value of a sine with a peak of 10; at 0 it is 10.
double amplitudeLimit(double frequency) {
  return frequency > kGeneratorFrequencyOn ? kMaxGeneratorVolts / std::sqrt(2.0) : kMaxGeneratorVolts;
}

// The amplitude taken positive for a sine and limited; whether it had to be limited.
bool limitAmplitude(double frequency, double& amplitude) {
  if (frequency > kGeneratorFrequencyOn) amplitude = std::fabs(amplitude);
  const double limit = amplitudeLimit(frequency);
  if (std::fabs(amplitude) <= limit) return false;
  // Keeps the sign, which matters without a sine: at frequency 0, -12 becomes -10.
  amplitude = std::copysign(limit, amplitude);
  return true;
}

}  // namespace

char FilterEntryKey(char Key) {
  const bool passes = (Key >= '0' && Key <= '9') || Key == '-' || Key == '.' || Key == BackspaceKey || Key == EnterKey;
  return passes ? Key : '\0';
}

bool StartButtonEnabled(bool RateCommitted, bool AmplitudeCommitted, bool FrequencyCommitted) {
  return RateCommitted && AmplitudeCommitted && FrequencyCommitted;
}

double AdcRateFromEntry(const AnsiString& Text) {
  // Kilohertz to hertz before limiting: "48" gives 48000, "0.5" gives 500 and is raised to 1000.
  return std::clamp(StrToFloat(Text) * 1000.0, MinAdcRateHz, MaxAdcRateHz);
}

AnsiString AdcRateText(double AdcRateHz) { return FormatFloat("0.0", AdcRateHz / 1000.0); }
AnsiString KadrRateText(double KadrRateHz) { return FormatFloat("0.00", KadrRateHz / 1000.0); }

std::array<double, 2> DacVoltsFromEntries(const AnsiString& Dac1Text, const AnsiString& Dac2Text) {
  const double dac1 = StrToFloat(Dac1Text), dac2 = StrToFloat(Dac2Text);
  return {std::clamp(dac1 * 0.001, -10.0, 10.0), std::clamp(dac2 * 0.001, -10.0, 10.0)};
}

AnsiString DacEntryText(double Volts) { return FormatFloat("0.", 1000.0 * Volts); }

double DacMillivoltsToSave(const AnsiString& Text, bool Committed, double LastMillivolts) {
  double millivolts = 0.0;
  // An uncommitted text is not even parsed, and TryStrToFloat reports a bad one by its result
  // instead of raising.
  if (!Committed || !TryStrToFloat(Text, millivolts)) return LastMillivolts;
  return std::clamp(millivolts, -10000.0, 10000.0);
}

TGeneratorTexts CommitGeneratorFrequency(const AnsiString& FrequencyText, const AnsiString& AmplitudeText) {
  double frequency = numberOrZero(FrequencyText);
  double amplitude = StrToFloat(AmplitudeText);
  TGeneratorTexts texts;
  texts.AmplitudeLabel = frequency > kGeneratorFrequencyOn ? "Напряжение (скз), В"_a : "Напряжение, В"_a;
  if (frequency > kGeneratorFrequencyCap) frequency = MaxGeneratorFrequency;
  texts.Frequency = FormatFloat("0.00", frequency);
  // Left unset when within the limit, so the field keeps the user's own text.
  if (limitAmplitude(frequency, amplitude)) texts.Amplitude = FormatFloat("0.000", amplitude);
  return texts;
}

TGeneratorTexts CommitGeneratorAmplitude(const AnsiString& FrequencyText, const AnsiString& AmplitudeText) {
  const double frequency = StrToFloat(FrequencyText);
  double amplitude = numberOrZero(AmplitudeText);
  // The result is ignored because the text is rewritten either way.
  limitAmplitude(frequency, amplitude);
  TGeneratorTexts texts;
  texts.Amplitude = FormatFloat("0.000", amplitude);
  return texts;
}
