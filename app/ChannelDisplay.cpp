// A channel row's fields and the texts of measured values.
#include "app/ChannelDisplay.h"

namespace {

// These must match the measurement numbers cmAc and cmAcDc that callers pass as Method.
constexpr int kAc = 1, kAcDc = 2;  // cmAc, cmAcDc

}  // namespace

TChannelCaptions ChannelCaptions(bool Taking, int Method, const AnsiString& AmplitudeKind,
                                 const AnsiString& ComputationMode) {
  const AnsiString unit = AmplitudeKind == "volt" ? "мВ"_a : "код"_a;
  // The mode "fft" counts only with AC: with AC+DC the second field shows the DC in every mode.
  const bool frequency = Method == kAc && ComputationMode == "fft";
  // The second field's unit: the frequency's, the DC's, or none.
  const AnsiString unit2 = frequency ? "кГц"_a : Method == kAcDc ? unit : AnsiString();
  TChannelCaptions c;
  // Only a row taking part needs a known measurement; one that does not is still reset below.
  if (Taking && !IsComputationMethod(Method)) return c;
  c.Changed = true;
  c.Field1 = {false, NoValueText, false, unit};
  c.Field2 = {false, NoValueText, false, unit2};
  if (!Taking) return c;
  c.Field1 = {true, "", true, unit};
  // For DC, or AC without "fft", Field2 keeps the disabled NoValueText set above.
  if (Method == kAcDc || frequency) c.Field2 = {true, "", true, unit2};
  return c;
}

const AnsiString& PatternOfRange(const std::array<AnsiString, InputRangeCount>& Patterns, int Range) {
  return Patterns[static_cast<std::size_t>(IsInputRange(Range) ? Range : 0)];
}

AnsiString AmplitudeText(double Value, const AnsiString& Pattern, bool Volts) {
  if (Volts) return FormatFloat(Pattern, Value * 1000.0);
  const int point = Pattern.Pos(".");
  // For "0.00" the point is at 2, so SubString(1, 1) gives "0", and 256 codes show as "2".
  return FormatFloat(point > 0 ? Pattern.SubString(1, point - 1) : Pattern, Value * 0.0078125);
}

AnsiString FrequencyText(double Hz, const AnsiString& Pattern) { return FormatFloat(Pattern, Hz / 1000.0); }
