// Block-compressed streams and the LZRW1 block codec.
//
// A compressed stream is Total (u32: the bytes that follow), then blocks of (length u32, bytes),
// all integers little-endian. Each block is one slice of the input compressed on its own:
// 32781-byte slices with ctLZRW, 32767-byte slices with ctZLib (a complete zlib stream at level
// 9). The method is not stored: a reader must be told the method the writer used.
//
// An LZRW block starts with a flag: 0x80 (stored: the slice follows unchanged) or 0x40
// (compressed: groups of a 16-bit control word, high byte first, whose bits from bit 15 down
// tell whether each of up to 16 items is a literal byte (0) or a reference (1)). A reference is
// a copy, 2 bytes holding distance * 16 + (length - 3) high byte first (distance 1..4095,
// length 3..18), or a run, 4 bytes: 00, count - 16 as 16 bits high byte first, the byte
// (count 16..4095 when written).
#pragma once

#include "classlib/core/Classes.h"

#include <cstdint>
#include <vector>

enum TKWOCompressionType : std::uint8_t { ctLZRW, ctZLib };

// Input bytes per block.
inline constexpr int KWOLZRWSliceSize = 32781;
inline constexpr int KWOZLibSliceSize = 32767;
// The longest LZRW block (a stored full slice).
inline constexpr int KWOLZRWMaxBlockSize = KWOLZRWSliceSize + 1;
// The encoder writes up to this many bytes past sourceSize before it falls back to storing.
inline constexpr int KWOLZRWOutputSlack = 8;

// Writes count bytes from source's position to dest's position as a compressed stream; dest is
// left after the last block. Count 0 (or less) writes only Total 0. A source that ends before
// count bytes raises EReadError.
void KWOSaveCompressedStream(TStream* source, TStream* dest, int count, TKWOCompressionType method);
// Reads one compressed stream from source's position and writes the decompressed bytes to
// dest. Corrupt or truncated data raises EReadError (what was decoded before stays written).
void KWOLoadCompressedStream(TStream* source, TStream* dest, TKWOCompressionType method);

// Encodes sourceSize (0..65535) bytes into dest, which must hold sourceSize +
// KWOLZRWOutputSlack bytes; returns the block length (at most sourceSize + 1).
int KWOLZRWCompress(const std::uint8_t* source, std::uint8_t* dest, int sourceSize);
// Decodes a block of sourceSize bytes into dest (destCapacity bytes; bytes past the result may
// be overwritten) and returns the output length. A block that is empty, truncated, refers
// before the start of its output or decodes to more than destCapacity bytes raises EReadError.
int KWOLZRWDecompress(const std::uint8_t* source, std::uint8_t* dest, int sourceSize,
                      int destCapacity = KWOLZRWSliceSize);

// One complete zlib stream (level 9) of sourceSize bytes; dest is resized to it. Returns its
// length.
int KWOZLibCompress(const void* source, std::vector<std::uint8_t>& dest, std::uint32_t sourceSize);
// Inflates one zlib stream (bytes after its end are ignored) into dest, resized to the output.
// Corrupt or truncated data, a preset dictionary, or more than maxSize bytes of output raise
// EReadError. Returns the output length.
int KWOZLibDecompress(const void* source, std::vector<std::uint8_t>& dest, std::uint32_t sourceSize,
                      std::uint32_t maxSize);
