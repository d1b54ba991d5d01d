// A row's value fields by measurement, method and amplitude kind, and the texts of values.
#include <gtest/gtest.h>

#include "app/ChannelDisplay.h"

namespace {

// "E:text|L:unit" per field, lower case for disabled: "E:|L:мВ", "e:--------|l:".
std::string fieldText(const TValueField& f) {
  return std::string(f.Enabled ? "E:" : "e:") + f.Text.ToUtf8() + (f.LabelEnabled ? "|L:" : "|l:") + f.Unit.ToUtf8();
}

TEST(ChannelDisplayTest, TheFieldsFollowTheMeasurement) {
  struct Case {
    bool taking;
    int method;
    const char* kind;
    const char* mode;
    const char* field1;
    const char* field2;
  };
  // The kind picks the unit, мВ or код. The second field is in use for method 1 with "fft", in
  // кГц, and for method 2, in the first field's unit. A row that isn't taking shows dashes and
  // disabled labels but keeps its units, and method -1 is accepted there.
  const Case cases[] = {
      {true, 0, "volt", "sum", "E:|L:мВ", "e:--------|l:"},
      {true, 1, "volt", "sum", "E:|L:мВ", "e:--------|l:"},
      {true, 1, "code", "fft", "E:|L:код", "E:|L:кГц"},
      {true, 1, "volt", "other", "E:|L:мВ", "e:--------|l:"},
      {true, 2, "code", "sum", "E:|L:код", "E:|L:код"},
      {false, 0, "volt", "fft", "e:--------|l:мВ", "e:--------|l:"},
      {false, 1, "volt", "fft", "e:--------|l:мВ", "e:--------|l:кГц"},
      {false, 2, "volt", "sum", "e:--------|l:мВ", "e:--------|l:мВ"},
      {false, -1, "volt", "sum", "e:--------|l:мВ", "e:--------|l:"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its inputs, as all rows share the same checks.
    SCOPED_TRACE(std::to_string(c.taking) + " " + std::to_string(c.method) + " " + c.kind + " " + c.mode);
    const TChannelCaptions captions = ChannelCaptions(c.taking, c.method, c.kind, c.mode);
    EXPECT_TRUE(captions.Changed);
    EXPECT_EQ(fieldText(captions.Field1), c.field1);
    EXPECT_EQ(fieldText(captions.Field2), c.field2);
  }
  EXPECT_FALSE(ChannelCaptions(true, 3, "volt", "sum").Changed);  // a taking row keeps its fields
}

TEST(ChannelDisplayTest, ValuesShowInMillivoltsCodesOrKilohertz) {
  // Volts are shown times 1000, so 1.25 becomes 1250.00.
  EXPECT_EQ(AmplitudeText(1.25, "0.00", true), "1250.00");
  EXPECT_EQ(AmplitudeText(-0.0000001, "0.00", true), "0.00");  // no sign on a zero shown
  // 156.25 mV is rounded to a whole number, and the pattern's bare point isn't shown.
  EXPECT_EQ(AmplitudeText(0.15625, "0.", true), "156");
  EXPECT_EQ(AmplitudeText(524288.0, "0.00", false), "4096");  // 1.25 V on the 10 V range
  // Codes are divided by 128, as 524288 / 128 = 4096 above; 100 / 128 = 0.78 rounds to 1.
  EXPECT_EQ(AmplitudeText(100.0, "0", false), "1");
  EXPECT_EQ(FrequencyText(1000.0, "0.00000"), "1.00000");
  // 49.99 Hz is 0.04999 kHz, rounded up to 0.05.
  EXPECT_EQ(FrequencyText(49.99, "0.00"), "0.05");
  const std::array<AnsiString, 4> patterns = {"0.0", "0.00", "0.000", "0."};
  EXPECT_EQ(PatternOfRange(patterns, 2), "0.000");
  // An index outside the four patterns, below or above, falls back to the first.
  EXPECT_EQ(PatternOfRange(patterns, -1), "0.0");
  EXPECT_EQ(PatternOfRange(patterns, 4), "0.0");
}

}  // namespace
