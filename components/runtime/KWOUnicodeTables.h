// The generated Unicode tables of KWOUnicode (KWOUnicodeTables.py writes KWOUnicodeTables.cpp).
#pragma once

#include <cstdint>

namespace kwo_unicode_tables {

// Category of code unit c: CategoryBlocks[CategoryIndex[c >> 8]][c & 255], a TKWOUnicodeCategory.
extern const std::uint8_t CategoryIndex[256];
extern const std::uint8_t CategoryBlocks[][256];

// Case entries: flags, upper-case unit, lower-case unit, further lower-case units (0: none).
extern const int CaseTableCount;
extern const std::uint16_t CaseTable[][5];

}  // namespace kwo_unicode_tables
