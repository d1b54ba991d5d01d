// Module configuration against the simulated module: the channel table for both connection
// modes, the rate and its divider limits, the calibration block's bytes and the DAC outputs, with
// the device calls each makes and the report of each failed step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/ModuleConfig.h"
#include "tests/app/RecordedReports.h"
#include "tests/app/SimDevice.h"

namespace {

// The text starts with the simulated module's own line, and the argument adds settings below it.
// In "fail Q717_SetLChannel 5 -3" the first number picks which call of that function fails, here
// the fifth.
std::string settingsWith(const char* lines) { return std::string("module Z83 Z83-000117\n") + lines; }

// Row numbers are zero-based and must stay within 0 to 31, because the array's operator[] does not
// check its index.
std::array<bool, 32> checkedRows(std::initializer_list<int> rows) {
  std::array<bool, 32> checked{};
  for (int r : rows) checked[static_cast<std::size_t>(r)] = true;
  return checked;
}

// The array has no initial values, so fill must run before it is returned.
std::array<int, 32> rangesOf(int value) {
  std::array<int, 32> ranges;
  ranges.fill(value);
  return ranges;
}

// The loop stops at Count, so entries past the end of the table are not compared.
std::vector<std::uint32_t> physicalChannels(const TChannelTable& table) {
  std::vector<std::uint32_t> out;
  for (std::uint32_t k = 0; k < table.Count; ++k) out.push_back(table.Entries[k].Physical);
  return out;
}

TEST(ChannelTableTest, BothConnectionModesWithAndWithoutTheGroupCheckBox) {
  std::array<int, 32> ranges = rangesOf(1);
  ranges[2] = 3;
  // A negative range must come out as range 0, so row 5 is expected to carry code 20 and row 2,
  // with range 3, code 23.
  ranges[5] = -1;  // a row just reset
  // Row 20 tells the two modes apart: common ground takes it and gives 3 entries, while
  // differential has 16 rows and drops it, which leaves 2.
  const auto some = checkedRows({2, 5, 20});
  // The codes differ from the mode and range numbers on purpose. A table that stored mode 0
  // itself, instead of its code 10, would fail.
  const TChannelCodes codes{.Mode = {10, 11, 12}, .Range = {20, 21, 22, 23}};
  struct Case {
    const char* name;
    int mode;
    bool all;
    std::size_t count;
    std::uint32_t modeCode;
  };
  const Case cases[] = {
      {"group, common ground: 32 rows", 0, true, 32, 10},
      {"group, differential: 16 rows", 1, true, 16, 11},
      {"group, no mode chosen: differential", -1, true, 16, 11},
      {"checked rows, common ground", 0, false, 3, 10},
      {"checked rows, differential: only the first 16", 1, false, 2, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TChannelTable table = BuildChannelTable(c.mode, c.all, some, ranges, codes);
    ASSERT_EQ(table.Count, c.count);
    for (std::uint32_t k = 0; k < table.Count; ++k) {
      const TLogicalChannel& e = table.Entries[k];
      EXPECT_EQ(e.Mode, c.modeCode);
      const int range = ranges[e.Physical] < 0 ? 0 : ranges[e.Physical];
      EXPECT_EQ(e.Range, 20u + static_cast<std::uint32_t>(range));
    }
    // With the group box set, the checked rows no longer matter: the last entry is row 31 or row
    // 15, not row 20.
    if (c.all) {
      EXPECT_EQ(table.Entries[c.count - 1].Physical, c.count - 1);
    }
  }
  // Without the codes argument the default codes apply. The entries keep ascending row order,
  // which fixes the logical number each channel gets.
  EXPECT_EQ(physicalChannels(BuildChannelTable(0, false, some, ranges)), (std::vector<std::uint32_t>{2, 5, 20}));
  // Both rows lie above the 16 that differential mode has, so the table is empty although rows are
  // checked.
  EXPECT_EQ(BuildChannelTable(1, false, checkedRows({16, 31}), ranges).Count, 0u);
}

TEST(ChannelTableTest, TheTableReachesTheModuleInOrder) {
  TSimDevice device;
  const Q717HANDLE h = device.Open();
  TRecordedReports reports;
  auto ranges = rangesOf(0);
  ranges[7] = 2;
  // The first argument of Q717_SetLChannel is the logical number and the second the physical row.
  // Row 7 is the second checked row, so its range 2 must appear in the call for logical channel 1.
  ASSERT_TRUE(SetControlTable(h, BuildChannelTable(0, false, checkedRows({3, 7, 30}), ranges), reports.proc()));
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Q717_SetLChannelCount(3)", "Q717_SetLChannel(0, 3, 0, 0, 0)",
                                                     "Q717_SetLChannel(1, 7, 0, 2, 0)",
                                                     "Q717_SetLChannel(2, 30, 0, 0, 0)"}));
  // The log keeps growing until it is cleared. Without this the next table's calls would start at
  // index 4.
  device.ClearCalls();
  ASSERT_TRUE(SetControlTable(h, BuildChannelTable(1, true, {}, ranges), reports.proc()));
  const std::vector<std::string> calls = device.Calls();
  // One call for the count and 16 for the channels.
  ASSERT_EQ(calls.size(), 17u);
  EXPECT_EQ(calls[0], "Q717_SetLChannelCount(16)");
  EXPECT_EQ(calls[16], "Q717_SetLChannel(15, 15, 1, 0, 0)");
  // Reading the count back from the device shows that the second table replaced the first table's
  // 3 channels.
  uint32_t count = 0;
  EXPECT_EQ(DeviceApi().Q717_GetLChannelCount(h, &count), 0);
  EXPECT_EQ(count, 16u);
  EXPECT_TRUE(reports.texts.empty());
}

TEST(ChannelTableTest, NoRowMeansNoCallAndNoMessage) {
  TSimDevice device;
  TRecordedReports reports;
  // An empty table returns false just as a failure does, so a caller can tell the two apart only
  // by the missing report.
  EXPECT_FALSE(SetControlTable(device.Open(), BuildChannelTable(0, false, {}, rangesOf(0)), reports.proc()));
  EXPECT_TRUE(device.Calls().empty());
  EXPECT_TRUE(reports.texts.empty());
}

TEST(ChannelTableTest, AFailedStepNamesItsOneBasedChannelAndEndsTheTable) {
  struct Case {
    const char* faults;
    bool all;
    std::string report;
    std::size_t calls;
  };
  // The reported number is the physical row plus one, not the position in the table. With rows 2,
  // 9 and 11 the second entry fails and the text says 10. The count call and two channel calls
  // were made by then, and row 11 is not sent.
  const Case cases[] = {
      {"fail Q717_SetLChannelCount 1 -3\n", true,
       "Ошибка SetControlTable()!: Не могу установить кол-во логических каналов!", 1},
      {"fail Q717_SetLChannel 5 -3\n", true,
       "Ошибка SetControlTable()!: Не могу установить параметры 5 логического канала!", 6},
      {"fail Q717_SetLChannel 2 -3\n", false,
       "Ошибка SetControlTable()!: Не могу установить параметры 10 логического канала!", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    TSimDevice device(settingsWith(c.faults));
    TRecordedReports reports;
    EXPECT_FALSE(SetControlTable(device.Open(), BuildChannelTable(1, c.all, checkedRows({2, 9, 11}), rangesOf(0)),
                                 reports.proc()));
    EXPECT_EQ(reports.texts, std::vector<std::string>{c.report});
    EXPECT_EQ(device.Calls().size(), c.calls);
  }
}

TEST(AdcRateTest, TheDividerRoundsAndStaysWithinItsLimits) {
  struct Case {
    double reference, rate;
    std::uint32_t divider;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // A result of 0 stands for a refused rate. The quotient has to be checked while it is still a
  // double: 48e6 / 1e-300 is about 4.8e307, and converting that to a 32-bit integer is undefined
  // behaviour. At 1e12 the quotient is 0.000048, which rounds to 0.
  const Case cases[] = {
      {48e6, 500000.0, 96},
      {48e6, 48e6 / 999.5, 1000},           // x.5 rounds up
      {48e6, 48e6 / 999.49, 999},
      {48e6, 48e6 / 8388608.0, 8388608},    // the largest
      {48e6, 48e6 / 8388609.0, 0},          // one more: refused
      {48e6, 1e-300, 0},                    // far too large to truncate
      {48e6, 1e12, 0},                      // below 1
      {48e6, 0.0, 0}, {48e6, -1000.0, 0}, {48e6, nan, 0}, {48e6, inf, 0}, {nan, 1000.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    EXPECT_EQ(AdcFreqDivider(c.reference, c.rate), c.divider);
  }
}

TEST(AdcRateTest, TheRateIsSetAndReadBack) {
  TSimDevice device;
  const Q717HANDLE h = device.Open();
  TRecordedReports reports;
  // The table must be set before the rate, since kadr is expected to be the rate divided by the 16
  // channels: 500000 / 16 = 31250.
  ASSERT_TRUE(SetControlTable(h, BuildChannelTable(1, true, {}, rangesOf(0)), reports.proc()));
  device.ClearCalls();
  // The rate goes in as the request and comes back as what the module reports, so it is assigned
  // again before each later call.
  double rate = 500000.0, kadr = 0.0;
  ASSERT_TRUE(SetAdcRate(h, rate, kadr, reports.proc()));
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Q717_GetRefFreqValue()", "Q717_SetAdcFreqDivider(96)",
                                                     "Q717_SetAdcInterframeDelay(0)", "Q717_GetAdcFreq()"}));
  EXPECT_EQ(rate, 500000.0);
  EXPECT_EQ(kadr, 500000.0 / 16);

  rate = 48e6 / 8388608.0;
  ASSERT_TRUE(SetAdcRate(h, rate, kadr, reports.proc()));
  // The log was not cleared after the first rate. Its four calls take indexes 0 to 3, and the
  // second divider call is at 5.
  EXPECT_EQ(device.Calls()[5], "Q717_SetAdcFreqDivider(8388608)");
  rate = 333333.0;  // read back as the rate of the nearest divider, 144
  ASSERT_TRUE(SetAdcRate(h, rate, kadr, reports.proc()));
  EXPECT_DOUBLE_EQ(rate, 48e6 / 144);
  EXPECT_TRUE(reports.texts.empty());
}

TEST(AdcRateTest, EachFailedStepIsReportedAndNoDivider0IsEverSent) {
  struct Case {
    const char* faults;
    double rate;
    const char* report;
  };
  // A rate that is too low, 0 included, gets the message about the divider's maximum. NaN and a
  // rate that is too high get the message for a divider that cannot be set, the same text as when
  // the module itself refuses one.
  const Case cases[] = {
      {"fail Q717_GetRefFreqValue 1 -3\n", 100000.0, "Не могу получить значения опорной частоты!"},
      {"", 48e6 / 8388609.0, "Делитель опорной частоты превылил максимально допустимиое значение!"},
      {"", 0.0, "Делитель опорной частоты превылил максимально допустимиое значение!"},
      {"", std::numeric_limits<double>::quiet_NaN(), "Не могу установить требуемый делитель опорной частоты!"},
      {"", 1e12, "Не могу установить требуемый делитель опорной частоты!"},
      {"", 600000.0, "Не могу установить требуемый делитель опорной частоты!"},  // 80: the module refuses
      {"fail Q717_SetAdcFreqDivider 1 -3\n", 100000.0, "Не могу установить требуемый делитель опорной частоты!"},
      {"fail Q717_SetAdcInterframeDelay 1 -3\n", 100000.0, "Не могу установить значения межкадровой задержки!"},
      {"fail Q717_GetAdcFreq 1 -3\n", 100000.0, "Не могу прочитаем реально установленные параметры работы АЦП!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TSimDevice device(settingsWith(c.faults));
    TRecordedReports reports;
    double rate = c.rate, kadr = 7.0;
    EXPECT_FALSE(SetAdcRate(device.Open(), rate, kadr, reports.proc()));
    EXPECT_EQ(reports.texts, std::vector<std::string>{std::string("Ошибка SetAdcRate()!: ") + c.report});
    // The initial 7.0 must survive every failure, even one in the last step, when the divider and
    // the delay have already been set.
    EXPECT_EQ(kadr, 7.0);
    for (const std::string& call : device.Calls()) EXPECT_NE(call, "Q717_SetAdcFreqDivider(0)");
  }
}

TEST(AdcRateTest, WithoutADescriptorTheFirstStepFails) {
  TSimDevice device;
  TRecordedReports reports;
  double rate = 100000.0, kadr = 0.0;
  // The device is created but not opened. The failed call must leave the requested rate as it was.
  EXPECT_FALSE(SetAdcRate(nullptr, rate, kadr, reports.proc()));
  EXPECT_EQ(reports.texts,
            std::vector<std::string>{"Ошибка SetAdcRate()!: Не могу получить значения опорной частоты!"});
  EXPECT_EQ(rate, 100000.0);
}

TEST(CalibrationBlockTest, TheBlockHoldsThePairsAndTheirScalesAtTheirOffsets) {
  TDeviceInfo info{};
  // Every pair gets its own values, so a swapped range or a First stored in place of a Second
  // shows up.
  for (int r = 0; r < 4; ++r) info.AdcCoefs[r] = {1.0 + 0.001 * r, -37.5 + r};
  info.DacCoefs[0] = {0.998, 12.0};
  info.DacCoefs[1] = {1.002, -3.0};
  TCalibrationBlock block;
  // The fill pattern exposes bytes that ComputeScaleFactors does not write, above all the two at
  // the end that must become 0.
  std::memset(&block, 0xA5, sizeof block);
  ComputeScaleFactors(info, block);

  // 194 bytes are four ADC pairs and their four scale pairs (64 + 64), two DAC pairs and their two
  // scale pairs (32 + 32), and 2 trailing bytes. This is no multiple of 8, so the block must carry
  // no tail padding.
  unsigned char bytes[194];
  std::memcpy(bytes, &block, sizeof bytes);
  // Copying the bytes avoids reading a double through a pointer into a char array, which need not
  // be aligned for it.
  const auto at = [&](std::size_t offset) {
    double v;
    std::memcpy(&v, bytes + offset, sizeof v);
    return v;
  };
  const double volts[4] = {10.0, 2.5, 0.625, 0.15625};
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(at(16 * r), info.AdcCoefs[r].First);
    EXPECT_EQ(at(16 * r + 8), info.AdcCoefs[r].Second);
    // For range 0 this is 1000 x 1.0 x 10 / 4194176, about 0.002384. The comparison is exact, so a
    // change in the order of the operations may round differently and fail here.
    EXPECT_EQ(at(64 + 16 * r), 1000.0 * info.AdcCoefs[r].First * volts[r] / 4194176.0);
    // The second value of a pair is copied unscaled.
    EXPECT_EQ(at(64 + 16 * r + 8), info.AdcCoefs[r].Second);
  }
  for (int c = 0; c < 2; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(at(128 + 16 * c), info.DacCoefs[c].First);
    EXPECT_EQ(at(128 + 16 * c + 8), info.DacCoefs[c].Second);
    // For output 0 this is 1000 x 0.998 x 10 / 32767, about 0.3046.
    EXPECT_EQ(at(160 + 16 * c), 1000.0 * info.DacCoefs[c].First * 10.0 / 32767.0);
    EXPECT_EQ(at(160 + 16 * c + 8), info.DacCoefs[c].Second);
  }
  EXPECT_EQ(bytes[192], 0);
  EXPECT_EQ(bytes[193], 0);
  // 1 V on the 10 V range is 419417.6 codes: the scale gives millivolts per code.
  EXPECT_DOUBLE_EQ(at(64) / info.AdcCoefs[0].First * 419417.6, 1000.0);

  TCalibrationBlock measure;
  std::memset(&measure, 0xA5, sizeof measure);
  EXPECT_FALSE(TakeModuleInfo(nullptr, info, block, measure));
  TIniFile settings("unused.ini");
  // The same info must give the same bytes again, in both the block passed in and the
  // measurement's copy, whose fill pattern has to be fully overwritten.
  ASSERT_TRUE(TakeModuleInfo(&settings, info, block, measure));
  EXPECT_EQ(std::memcmp(&block, &measure, sizeof block), 0);
  EXPECT_EQ(std::memcmp(&block, bytes, sizeof block), 0);
}

TEST(DacOutputsTest, BothOutputsAreSetWithFlags3) {
  TSimDevice device;
  const Q717HANDLE h = device.Open();
  TRecordedReports reports;
  ASSERT_TRUE(SetDacOutputs(h, {1.5, -2.0}, reports.proc()));
  EXPECT_EQ(device.Calls(), (std::vector<std::string>{"Q717_AsyncOutDac(0, 1.5, 3)", "Q717_AsyncOutDac(1, -2, 3)"}));
  // The log shows what was requested; these two lines check what the simulated outputs hold.
  EXPECT_EQ(device.DacOutput(h, 0), 1.5);
  EXPECT_EQ(device.DacOutput(h, 1), -2.0);
  EXPECT_TRUE(reports.texts.empty());
}

TEST(DacOutputsTest, ARefusalIsReportedWithTheZeroBasedChannelAndTheOtherIsNotSet) {
  struct Case {
    std::string settings;
    bool open;
    const char* report;
    std::size_t calls;
  };
  // Outputs are set in order and the first refusal ends the sequence, so a failure on channel 0
  // leaves one call in the log. Without a descriptor that call is still made, and the refusal
  // comes from its result.
  const Case cases[] = {
      {settingsWith("fail Q717_AsyncOutDac 2 -3\n"), true, "Не могу установить канал 1 ЦАП!", 2},
      {settingsWith("  flags 0\n"), true, "Не могу установить канал 0 ЦАП!", 1},  // a module without DACs
      {settingsWith(""), false, "Не могу установить канал 0 ЦАП!", 1},           // no descriptor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TSimDevice device(c.settings);
    TRecordedReports reports;
    EXPECT_FALSE(SetDacOutputs(c.open ? device.Open() : nullptr, {1.0, 2.0}, reports.proc()));
    // The prefix names CommonKWOEditKeyPress rather than SetDacOutputs and is matched word for
    // word.
    EXPECT_EQ(reports.texts, std::vector<std::string>{std::string("Ошибка CommonKWOEditKeyPress()!!!: ") + c.report});
    EXPECT_EQ(device.Calls().size(), c.calls);
  }
}

}  // namespace
