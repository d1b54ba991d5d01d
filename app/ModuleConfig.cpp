// Module configuration: the channel table, the ADC rate, the calibration block and the DAC outputs.
#include "app/ModuleConfig.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/DeviceApi.h"

// Turns the window's choices into device settings and sends them through the function table that
// DeviceApi() returns, where a result of 0 counts as success. BuildChannelTable makes the entries
// that SetControlTable sends; logical indices have no gaps, so checked rows 2 and 5 become entries
// 0 and 1. SetAdcRate gets its divider from AdcFreqDivider and replaces the requested rate with
// the one read back. TakeModuleInfo fills the calibration blocks through ComputeScaleFactors
// without a device call. No state is kept here: results leave through return values and reference
// parameters.
TChannelTable BuildChannelTable(int ConnectionMode, bool AllChannels, const std::array<bool, ChannelRows>& Checked,
                                const std::array<int, ChannelRows>& Ranges, const TChannelCodes& Codes) {
  const TConnectionMode mode = ConnectionModeOf(ConnectionMode);
  const std::uint32_t modeCode = Codes.Mode[static_cast<std::size_t>(mode)];
  TChannelTable table;
  for (int i = 0; i < TakingRows(mode); ++i) {
    const auto row = static_cast<std::size_t>(i);
    if (!AllChannels && !Checked[row]) continue;
    // Checked before it becomes an index: -1, meaning no selection, would turn into a huge size_t
    // and read outside Codes.Range.
    const int range = IsInputRange(Ranges[row]) ? Ranges[row] : 0;
    const std::uint32_t rangeCode = Codes.Range[static_cast<std::size_t>(range)];
    table.Entries[table.Count++] = {static_cast<std::uint32_t>(i), modeCode, rangeCode};
  }
  return table;
}

bool SetControlTable(Q717HANDLE Handle, const TChannelTable& Table, const TReportProc& Report) {
  if (Table.Count == 0) return false;
  const TDeviceApi& api = DeviceApi();
  const AnsiString caption(SetControlTableCaption);
  if (api.Q717_SetLChannelCount(Handle, Table.Count) != 0) {
    Report("Не могу установить кол-во логических каналов!"_a, caption);
    return false;
  }
  // k is the logical index and Physical the row behind it; the two differ as soon as a row is
  // skipped.
  for (std::uint32_t k = 0; k < Table.Count; ++k) {
    const TLogicalChannel& e = Table.Entries[k];
    if (api.Q717_SetLChannel(Handle, k, e.Physical, e.Mode, e.Range, 0) != 0) {
      Report("Не могу установить параметры "_a + IntToStr(static_cast<int>(e.Physical) + 1) + " логического канала!"_a,
             caption);
      return false;
    }
  }
  return true;
}

std::uint32_t AdcFreqDivider(double ReferenceHz, double AdcRateHz) {
  // Negated so that NaN, which fails every ordered comparison, also ends here.
  if (!(AdcRateHz > 0.0)) return 0;
  // The 0.5 makes the truncating cast round to nearest: a reference of 1000000 with a rate of
  // 300000 gives 3.83, so 3; with 400000 it gives exactly 3.0, also 3.
  const double divider = ReferenceHz / AdcRateHz + 0.5;
  // Compared before the truncation, which a number this large or not a number would overflow.
  if (!(divider >= 1.0) || !(divider < MaxAdcFreqDivider + 1.0)) return 0;
  return static_cast<std::uint32_t>(divider);
}

bool SetAdcRate(Q717HANDLE Handle, double& AdcRate, double& KadrRate, const TReportProc& Report) {
  const TDeviceApi& api = DeviceApi();
  const AnsiString caption(SetAdcRateCaption);
  double reference = 0.0;
  if (api.Q717_GetRefFreqValue(Handle, &reference) != 0) {
    Report("Не могу получить значения опорной частоты!"_a, caption);
    return false;
  }
  const std::uint32_t divider = AdcFreqDivider(reference, AdcRate);
  if (divider == 0) {
    // Too large a divider (a rate of 0 included) has its own message; a rate that gives none at
    // all (negative, not a number, a divider below 1) is a divider the module cannot be set to.
    const bool tooLarge = AdcRate >= 0.0 && reference > 0.0 &&
                          (AdcRate == 0.0 || reference / AdcRate + 0.5 >= MaxAdcFreqDivider + 1.0);
    Report(tooLarge ? "Делитель опорной частоты превылил максимально допустимиое значение!"_a
                    : "Не могу установить требуемый делитель опорной частоты!"_a,
           caption);
    return false;
  }
  if (api.Q717_SetAdcFreqDivider(Handle, divider) != 0) {
    Report("Не могу установить требуемый делитель опорной частоты!"_a, caption);
    return false;
  }
  if (api.Q717_SetAdcInterframeDelay(Handle, 0) != 0) {
    Report("Не могу установить значения межкадровой задержки!"_a, caption);
    return false;
  }
  // Read into locals, so a failed call leaves the caller's rates alone even though the divider and
  // delay are already set.
  double adc = 0.0, frame = 0.0;
  if (api.Q717_GetAdcFreq(Handle, &adc, &frame) != 0) {
    Report("Не могу прочитаем реально установленные параметры работы АЦП!"_a, caption);
    return false;
  }
  AdcRate = adc;
  KadrRate = frame;
  return true;
}

void ComputeScaleFactors(const TDeviceInfo& DevInfo, TCalibrationBlock& Block) {
  // Also clears Reserved, which neither loop writes.
  std::memset(&Block, 0, sizeof Block);
  for (int r = 0; r < InputRangeCount; ++r) {
    const TCoefPair pair = DevInfo.AdcCoefs[r];
    Block.AdcPairs[r] = pair;
    // With First equal to 1, range 1 (2.5 V) gives 1000 x 2.5 / 4194176, about 0.000596 per code;
    // the 1000 turns volts into millivolts.
    Block.AdcScales[r] = {1000.0 * pair.First * AdcRangeValues[static_cast<std::size_t>(r)] / AdcCodesPerRange,
                          pair.Second};
  }
  for (int c = 0; c < 2; ++c) {
    const TCoefPair pair = DevInfo.DacCoefs[c];
    Block.DacPairs[c] = pair;
    Block.DacScales[c] = {1000.0 * pair.First * MaxDacVolts / DacCodesPerRange, pair.Second};
  }
}

bool TakeModuleInfo(const TCustomIniFile* Settings, const TDeviceInfo& DevInfo, TCalibrationBlock& Calibration,
                    TCalibrationBlock& MeasureCalibration) {
  // Settings is only tested for null, since the numbers come from DevInfo alone. On false both
  // blocks keep their earlier contents.
  if (Settings == nullptr) return false;
  std::memset(&MeasureCalibration, 0, sizeof MeasureCalibration);
  ComputeScaleFactors(DevInfo, Calibration);
  std::memcpy(&MeasureCalibration, &Calibration, sizeof Calibration);
  return true;
}

bool SetDacOutputs(Q717HANDLE Handle, const std::array<double, 2>& Volts, const TReportProc& Report) {
  const TDeviceApi& api = DeviceApi();
  for (std::uint32_t c = 0; c < 2; ++c) {
    // Limited again here, whatever the caller did: 12.5 goes out as 10. If output 1 is refused,
    // output 0 already has its new voltage.
    const double volts = std::clamp(Volts[c], -MaxDacVolts, MaxDacVolts);
    if (api.Q717_AsyncOutDac(Handle, c, volts, DacOutputFlags) != 0) {
      Report("Не могу установить канал "_a + IntToStr(static_cast<int>(c)) + " ЦАП!"_a,
             AnsiString(CommonEditKeyPressCaption));
      return false;
    }
  }
  return true;
}
