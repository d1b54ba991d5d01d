// The numeric fields without their edits: the key filter, the texts that are no number, the
// limits and texts of each field, what a save takes from a DAC field, and which fields gate START.
#include <gtest/gtest.h>

#include "app/NumericEntry.h"

namespace {

// Pins down how typed text becomes a setting: a key passes the filter one at a time, the finished
// text is parsed and limited, and the result is formatted back for display. The functions are
// called directly with strings and flags, so no window is needed. Since the filter judges single
// keys, a wrong sequence of allowed ones must be caught by the parsing.
TEST(NumericEntryTest, OnlyDigitsSignPointBackspaceAndEnterReachAField) {
  for (const char key : {'0', '5', '9', '-', '.', '\b', '\r'}) EXPECT_EQ(FilterEntryKey(key), key) << int(key);
  // Letters (Latin and, in Windows-1251, Cyrillic), the digits' neighbours, other signs and keys.
  for (const char key : {'a', 'E', '/', ':', ',', '+', ' ', '\t', '\x1B', '\0', '\x7F', '\xC0', '\xFF'})
    EXPECT_EQ(FilterEntryKey(key), '\0') << int(key);
}

TEST(NumericEntryTest, TextsThatAreNoNumberChangeNothing) {
  // "1-2", "1.2.3" and "--1" consist only of keys the filter lets through, so the parser has to
  // refuse them.
  for (const char* text : {"", "-", ".", "1-2", "1.2.3", "--1", "1e", "abc", " "}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(AdcRateFromEntry(text), EConvertError);
    EXPECT_THROW(DacVoltsFromEntries(text, "0"), EConvertError);
    EXPECT_THROW(DacVoltsFromEntries("0", text), EConvertError);  // both parsed before either is applied
    // The empty text throws here as the frequency, yet CommitGeneratorFrequency takes an empty
    // frequency as 0.
    EXPECT_THROW(CommitGeneratorAmplitude(text, "1"), EConvertError);
  }
}

TEST(NumericEntryTest, TheRateIsLimitedTo1To500KilohertzAndShownInKilohertz) {
  // Entries are in kHz and results in Hz: 0.5 means 500 Hz and is raised to 1000. Out-of-range
  // numbers, even negative ones, are limited and do not throw.
  EXPECT_EQ(AdcRateFromEntry("0.5"), 1000.0);
  EXPECT_EQ(AdcRateFromEntry("600"), 500000.0);
  EXPECT_EQ(AdcRateFromEntry("-20"), 1000.0);
  EXPECT_EQ(AdcRateFromEntry("123.4"), 123400.0);
  EXPECT_EQ(AdcRateText(500000.0), "500.0");
  EXPECT_EQ(AdcRateText(48e6 / 144), "333.3");
  EXPECT_EQ(KadrRateText(500000.0 / 16), "31.25");
  // 48e6 / 144 / 3 is 111111.1 Hz; this text keeps two decimals where AdcRateText keeps one.
  EXPECT_EQ(KadrRateText(48e6 / 144 / 3), "111.11");
}

TEST(NumericEntryTest, DacFieldsAreMillivoltsLimitedTo10Volts) {
  // 12000 mV is 12 V, cut to 10; -250 mV is within the limits and only changes unit.
  EXPECT_EQ(DacVoltsFromEntries("12000", "-250"), (std::array<double, 2>{10.0, -0.25}));
  EXPECT_EQ(DacVoltsFromEntries("-10001", "0"), (std::array<double, 2>{-10.0, 0.0}));
  EXPECT_EQ(DacEntryText(10.0), "10000");
  EXPECT_EQ(DacEntryText(-0.25), "-250");
  EXPECT_EQ(DacEntryText(0.0012), "1");

  // A save takes a committed number; else what was last applied or read.
  EXPECT_EQ(DacMillivoltsToSave("750", true, 1000.0), 750.0);
  // With the flag false even a valid 750 is ignored and the last value, 1000, is kept.
  EXPECT_EQ(DacMillivoltsToSave("750", false, 1000.0), 1000.0);
  // Unlike DacVoltsFromEntries, an unreadable text falls back to the last value instead of
  // throwing.
  for (const char* text : {"", "-", ".", "1-2"}) EXPECT_EQ(DacMillivoltsToSave(text, true, 1000.0), 1000.0) << text;
}

TEST(NumericEntryTest, GeneratorFieldsLimitTheFrequencyAndTheAmplitude) {
  struct Case {
    const char* name;
    bool frequencyField;
    const char* frequency;
    const char* amplitude;
    // nullopt means the commit supplies no new text for that control, which differs from an empty
    // string.
    std::optional<std::string> frequencyText, amplitudeText, label;
  };
  // With a frequency the limit is 10 / sqrt(2) = 7.071 and an excessive -9 comes back positive; at
  // zero frequency the limit is 10 and the sign stays, so -12 gives -10.000.
  const Case cases[] = {
      {"a frequency above the cap", true, "5000", "1", "4900.00", std::nullopt, "Напряжение (скз), В"},
      {"an amplitude above the RMS limit", true, "50", "-9", "50.00", "7.071", "Напряжение (скз), В"},
      {"an amplitude within the limit is left", true, "50", "-5", "50.00", std::nullopt, "Напряжение (скз), В"},
      {"no frequency: the limit is 10", true, "", "-12", "0.00", "-10.000", "Напряжение, В"},
      {"the amplitude field with a frequency", false, "50", "-9", std::nullopt, "7.071", std::nullopt},
      {"the amplitude field without a frequency", false, "0", "-9", std::nullopt, "-9.000", std::nullopt},
      {"an empty amplitude field", false, "0", "", std::nullopt, "0.000", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TGeneratorTexts texts = c.frequencyField ? CommitGeneratorFrequency(c.frequency, c.amplitude)
                                                   : CommitGeneratorAmplitude(c.frequency, c.amplitude);
    // Keeps nullopt apart from a text while converting to the encoding of the expected strings.
    const auto utf8 = [](const std::optional<AnsiString>& s) {
      return s ? std::optional<std::string>(s->ToUtf8()) : std::nullopt;
    };
    EXPECT_EQ(utf8(texts.Frequency), c.frequencyText);
    EXPECT_EQ(utf8(texts.Amplitude), c.amplitudeText);
    EXPECT_EQ(utf8(texts.AmplitudeLabel), c.label);
  }
}

TEST(NumericEntryTest, StartFollowsTheRateAndGeneratorFieldsOnly) {
  EXPECT_TRUE(StartButtonEnabled(true, true, true));
  // Each flag is false alone once, so a condition dropped from the function fails one of these
  // lines.
  EXPECT_FALSE(StartButtonEnabled(false, true, true));
  EXPECT_FALSE(StartButtonEnabled(true, false, true));
  EXPECT_FALSE(StartButtonEnabled(true, true, false));
}

}  // namespace
