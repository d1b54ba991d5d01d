// The window's vocabulary of the module: its state, the channel rows, the connection modes and
// the input ranges. Item indices of the window's combo boxes are plain ints, -1 meaning none
// selected (a common combo box whose rows differ, or a row just reset).
#pragma once

#include <array>
#include <cstdint>

// The state of the module the window holds; settings reach the module only in msConfigured.
enum TModuleStatus : std::uint8_t { msNone = 0, msOpened = 1, msConfigured = 2 };

// The channel rows, one per physical channel: index = column x 16 + row.
inline constexpr int ChannelRows = 32;
inline constexpr int RowsPerColumn = 16;

// The connection mode: the item index of the connection-mode combo box.
enum TConnectionMode { cnCommonGround = 0, cnDifferential = 1 };
// Every index other than cnCommonGround counts as cnDifferential (-1, no selection, included).
constexpr TConnectionMode ConnectionModeOf(int itemIndex) {
  return itemIndex == cnCommonGround ? cnCommonGround : cnDifferential;
}
// Rows taking part: 32 with a common ground, 16 in differential mode.
constexpr int TakingRows(int connectionModeIndex) {
  return ConnectionModeOf(connectionModeIndex) == cnCommonGround ? ChannelRows : RowsPerColumn;
}

// The input ranges (TInputRange, the item index of a range combo box) and their volts:
// 10.0 x 1, 0.25, 0.0625 and 0.015625.
inline constexpr int InputRangeCount = 4;
inline constexpr std::array<double, InputRangeCount> AdcRangeValues = {10.0 * 1.0, 10.0 * 0.25, 10.0 * 0.0625,
                                                                        10.0 * 0.015625};
constexpr bool IsInputRange(int index) { return index >= 0 && index < InputRangeCount; }

// The measurements of a row (TComputationMethod: cmDc, cmAc, cmAcDc).
inline constexpr int ComputationMethodCount = 3;
constexpr bool IsComputationMethod(int index) { return index >= 0 && index < ComputationMethodCount; }

// The codes that Q717_SetLChannel takes, by connection mode and by input range.
struct TChannelCodes {
  std::array<std::uint32_t, 3> Mode = {0, 1, 2};
  std::array<std::uint32_t, InputRangeCount> Range = {0, 1, 2, 3};
};
