// Byte-order marks of text streams: detecting one at a stream's position and writing one.
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>

// Byte sequences: UTF-32 BE 00 00 FE FF; UTF-32 LE FF FE 00 00; UTF-16 BE FE FF; UTF-16 LE
// FF FE; UTF-8 EF BB BF; UTF-7 2B 2F 76 ("+/v").
enum TKWOBOM : std::uint8_t { bomNone, bomUTF32BE, bomUTF32LE, bomUTF16BE, bomUTF16LE, bomUTF8, bomUTF7 };

// The mark at the stream's position (bomNone and length 0 for a null stream or no mark). The
// marks are tried in the order of TKWOBOM and a later match wins, so FF FE 00 00 is bomUTF16LE
// with length 2. Only the bytes the stream holds are compared: a stream shorter than a mark
// never matches it. Afterwards the stream stands just after the mark, or, with keepPosition or
// for bomUTF7 (whose mark belongs to the text) or no mark, where it stood before the call.
TKWOBOM KWOReadBOMEx(TStream* stream, int& length, bool keepPosition);
TKWOBOM KWOReadBOM(TStream* stream, bool keepPosition);
// Writes the mark's bytes; nothing for bomNone, bomUTF7 or values above bomUTF7.
void KWOWriteBOM(TStream* stream, TKWOBOM bom);
