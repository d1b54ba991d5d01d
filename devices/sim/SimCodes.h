// Result codes of the simulated module library and their texts.
//
// Every call of the device libraries returns a signed 32-bit code: 0 is success, a negative
// value an error. The codes -4, -9 and -1000 are never used here: the programs give them
// meanings of their own (not a Z83 module, no samples, no version block).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrum::sim {

enum Code : std::int32_t {
  kOk = 0,
  kInvalidHandle = -1,     // null, freed or never created descriptor
  kNotOpen = -2,           // the descriptor is not connected to a module
  kInvalidArgument = -3,   // an argument out of range or a null pointer
  kNotFound = -5,          // no module with that serial
  kBusy = -6,              // the module is connected through another descriptor
  kNotConfigured = -7,     // streaming asked for before the configuration was written
  kTableIncomplete = -8,   // a logical channel of the table was never set
  kMisaligned = -10,       // raw words out of frame order
  kOverflow = -11,         // the receive buffer overflowed; data were lost
  kNotSupported = -12,     // the module has no such function (DAC outputs)
  kSettingsError = -13,    // the simulation's settings file was refused
  kNotStarted = -14,       // receive while the streams are stopped
  kOutOfMemory = -15,
};

// Library version: bytes 3, 2 and 1 are the major, minor and release numbers.
inline constexpr std::uint32_t kLibraryVersion = 0x01020300;

// The text of a code, UTF-8. Unknown codes get a generic text.
const char* codeText(std::int32_t code);

// Windows-1251 form of a UTF-8 text (Latin and Cyrillic; anything else becomes '?').
std::string toCp1251(std::string_view utf8);

}  // namespace kestrum::sim
