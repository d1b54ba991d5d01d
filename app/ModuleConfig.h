// Module configuration from the window: the logical-channel table, the ADC rate with its
// reference divider, the calibration block and the DAC outputs, sent through the device table
// (DeviceApi.h).
//
// Each routine runs its device calls in order and stops at the first failure, which it reports
// (Report.h) with the failed step's text and its routine's caption, and returns false; what the
// module took before stays. A null handle is safe: its calls fail and are reported.
//
//   table = BuildChannelTable(mode, allChannels, checked, ranges, codes);
//   SetControlTable(handle, table, report)      Q717_SetLChannelCount, Q717_SetLChannel per entry
//   SetAdcRate(handle, adcRate, kadrRate, report)
//       Q717_GetRefFreqValue, Q717_SetAdcFreqDivider(ref / rate + 0.5), Q717_SetAdcInterframeDelay(0),
//       Q717_GetAdcFreq into both rates
//   ComputeScaleFactors(devInfo, block)         the 194-byte block from the device information
//   SetDacOutputs(handle, volts, report)        Q717_AsyncOutDac(h, c, v, 3) for c = 0, 1
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "app/ModuleTypes.h"
#include "app/Report.h"
#include "classlib/core/IniFiles.h"
#include "devices/q717api/q717api.h"

// ---------------------------------------------------------------------------------------------
// The logical-channel table
// ---------------------------------------------------------------------------------------------

struct TLogicalChannel {
  std::uint32_t Physical = 0;  // the row index
  std::uint32_t Mode = 0;      // the code of the connection mode
  std::uint32_t Range = 0;     // the code of the row's input range
};

struct TChannelTable {
  std::uint32_t Count = 0;  // 0: no row taking part
  std::array<TLogicalChannel, ChannelRows> Entries{};  // logical index -> entry
};

// The table the module is to take: with the group check box on, every row taking part (32, or
// the first 16 in differential mode) in order; otherwise the checked rows among those, in
// increasing row order. Every lookup checks its index: a connection mode other than 0 is
// differential (-1 included); a row's range outside 0-3 counts as range 0.
TChannelTable BuildChannelTable(int ConnectionMode, bool AllChannels, const std::array<bool, ChannelRows>& Checked,
                                const std::array<int, ChannelRows>& Ranges, const TChannelCodes& Codes = {});

inline constexpr char8_t SetControlTableCaption[] = u8"Ошибка SetControlTable()!";
inline constexpr char8_t SetAdcRateCaption[] = u8"Ошибка SetAdcRate()!";

// Sends the table. An empty table gives false with no report and no device call. A refused
// entry is reported with its 1-based physical channel ("Не могу установить параметры 5
// логического канала!" for row index 4).
bool SetControlTable(Q717HANDLE Handle, const TChannelTable& Table, const TReportProc& Report);

// ---------------------------------------------------------------------------------------------
// The ADC rate
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint32_t MaxAdcFreqDivider = 8388608;  // 0x800000

// The divider for a rate: reference / rate + 0.5, truncated. 0 when there is none to send: a
// rate that is not positive or not a number, or a divider below 1 or above MaxAdcFreqDivider.
std::uint32_t AdcFreqDivider(double ReferenceHz, double AdcRateHz);

// Sets the ADC to AdcRate (Hz) and reads back the rates the module runs at into AdcRate and
// KadrRate. A divider above MaxAdcFreqDivider is refused with "Делитель опорной частоты превылил
// максимально допустимиое значение!"; a rate that gives no divider at all (0 is never sent) with
// the divider step's message. After a failure AdcRate may still hold the requested rate.
bool SetAdcRate(Q717HANDLE Handle, double& AdcRate, double& KadrRate, const TReportProc& Report);

// ---------------------------------------------------------------------------------------------
// The calibration block
// ---------------------------------------------------------------------------------------------

// A scale and the offset beside it.
struct TCoefScale {
  double Scale;
  double Second;
};

// The calibration block as the measurement thread copies it, byte for byte: little-endian IEEE
// doubles at fixed offsets, 194 bytes.
#pragma pack(push, 1)
struct TCalibrationBlock {
  TCoefPair AdcPairs[InputRangeCount];    // the device information's pairs per input range
  TCoefScale AdcScales[InputRangeCount];  // 1000 First range / 4194176, Second
  TCoefPair DacPairs[2];                  // per DAC output
  TCoefScale DacScales[2];                // 1000 First 10 / 32767, Second
  std::uint8_t Reserved[2];               // zero
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little, "the block holds little-endian doubles");
static_assert(sizeof(TCalibrationBlock) == 194);
static_assert(offsetof(TCalibrationBlock, AdcPairs) == 0);
static_assert(offsetof(TCalibrationBlock, AdcScales) == 64);
static_assert(offsetof(TCalibrationBlock, DacPairs) == 128);
static_assert(offsetof(TCalibrationBlock, DacScales) == 160);
static_assert(offsetof(TCalibrationBlock, Reserved) == 192);

// Codes per full range (32767 x 128, not 2^22) and per DAC full scale.
inline constexpr double AdcCodesPerRange = 4194176.0;
inline constexpr double DacCodesPerRange = 32767.0;

// Fills Block (zeroed first) from the device information.
void ComputeScaleFactors(const TDeviceInfo& DevInfo, TCalibrationBlock& Block);
// False without a settings object; else both blocks zeroed, Calibration computed and copied whole
// into MeasureCalibration.
bool TakeModuleInfo(const TCustomIniFile* Settings, const TDeviceInfo& DevInfo, TCalibrationBlock& Calibration,
                    TCalibrationBlock& MeasureCalibration);

// ---------------------------------------------------------------------------------------------
// DAC outputs
// ---------------------------------------------------------------------------------------------

inline constexpr double MaxDacVolts = 10.0;
inline constexpr std::uint32_t DacOutputFlags = 3;
inline constexpr char8_t CommonEditKeyPressCaption[] = u8"Ошибка CommonKWOEditKeyPress()!!!";

// Sets DAC output 0, then 1, each to its volts (-10 to 10). A refusal is reported ("Не могу
// установить канал 0 ЦАП!", the 0-based channel) and the other output is not set.
bool SetDacOutputs(Q717HANDLE Handle, const std::array<double, 2>& Volts, const TReportProc& Report);
