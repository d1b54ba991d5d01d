// Stream utilities of the list items: the stored forms of bytes, words, integers, short strings,
// string lists and bitmaps, each optionally through the runtime's block-compressed stream
// (method ctLZRW), and the writer of a bitmap as a DIB file at a chosen colour depth.
//
// Stored forms (integers little-endian):
//   byte, word, integer   1, 2, 4 bytes
//   string                a length byte n (the string cut to its first 255 characters), n bytes
//   string list           plain: a 4-byte length L, then L bytes of the list's text (lines ended by
//                         CR LF); compressed: the text as one compressed stream (its own length)
//   bitmap                plain: a 4-byte length L, then L bytes of bitmap file; compressed: the
//                         file as one compressed stream, without the length
//
// The bitmap file is the image's own BMP form (colours -1) or the DIB file below. Reading is
// confined to the value's bytes: a length that is negative or beyond the bytes left raises
// EReadError, and the stream goes on right after the value whatever its content, so that a bad
// value cannot shift what follows it. A stream that ends inside a value raises EReadError too.
//
// The DIB file (KWOBmpSaveDIBStream) at bit count B, byte for byte:
//   "BM", file size 14 + H + S, 0, bits offset 14 + H; a 40-byte BITMAPINFOHEADER (width, height,
//   1 plane, B bits, no compression, S = ((width x B + 31) / 32) x 4 x height, the rest 0); a
//   colour table of 4 x 2^B bytes unless B is 24; the rows bottom-up. H = 40 + the table.
// B comes from the colour count: 2 gives 1, 16 gives 4, 256 gives 8, anything else the image's
// own depth, where 16 and 32 bits give 24. A monochrome image is always written at 1 bit.
//
// This file is portable and works on images in memory (TDibImage); KWOStreamUtilsWindows.h has
// the same forms for the class library's bitmaps, whose DIB bits GDI delivers.
#pragma once

#include "classlib/core/BmpFormat.h"
#include "classlib/core/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

void stWriteByte(TStream* stream, std::uint8_t value);
std::uint8_t stReadByte(TStream* stream);
void stWriteWord(TStream* stream, std::uint16_t value);
std::uint16_t stReadWord(TStream* stream);
void stWriteInteger(TStream* stream, std::int32_t value);
std::int32_t stReadInteger(TStream* stream);
void stWriteString(TStream* stream, const AnsiString& value);
AnsiString stReadString(TStream* stream);

void stWriteStringList(TStream* stream, TStrings* strings, bool compressed);
// Replaces the strings by those read.
void stReadStringList(TStream* stream, TStrings* strings, bool compressed);

// A value's bytes in its plain form (4-byte length, bytes) or compressed (ctLZRW).
void stWriteBlock(TStream* stream, const std::string& bytes, bool compressed);
// The bytes of a value written by stWriteBlock, in a memory stream at position 0.
std::unique_ptr<TMemoryStream> stReadBlock(TStream* stream, bool compressed);
// Reads a value written by stWriteBlock through read, which gets a stream of exactly the value's
// bytes (a window on stream for the plain form, the decompressed bytes for the other); the stream
// goes on after the value whatever read consumed.
void stReadBlockWith(TStream* stream, bool compressed, const std::function<void(TStream*)>& read);
// A 4-byte length prefix written after its content: stBeginSized reserves the 4 bytes and
// returns where they are; stEndSized writes the length of what followed them there and returns to
// the end.
std::int64_t stBeginSized(TStream* stream);
void stEndSized(TStream* stream, std::int64_t start);
// The 4-byte length of a plain value, checked against the bytes left.
std::int32_t stReadLength(TStream* stream);

void stWriteBitmap(TStream* stream, const TDibImage& bitmap, bool compressed, int colors);
// Replaces bitmap by the image read (any BMP form ReadBmp takes).
void stReadBitmap(TStream* stream, TDibImage& bitmap, bool compressed);

// The bit count of the DIB file for a colour count and an image of ownBitCount bits.
int KWODIBBitCount(int colors, int ownBitCount, bool monochrome);
// The size of the header with its colour table (H), and of the bits (S).
int KWODIBHeaderSize(int bitCount);
std::int64_t KWODIBImageSize(int width, int height, int bitCount);
// The whole DIB file, built in one zero-filled buffer from rows of bitCount bits (bottom-up,
// padded to four bytes; S bytes) and, below 24 bits, the 2^bitCount colours (0x00RRGGBB).
std::string KWODIBFile(int width, int height, int bitCount, const std::uint32_t* colors, const std::uint8_t* bits);
// The image at the bit count the colour count asks for. In memory the colours are not reduced: an
// image is written at its own depth, wider when its colour table fits, or at 24 bits; another
// reduction raises EInvalidGraphicOperation.
std::string KWODIBFileOf(const TDibImage& image, int colors);
// Writes KWODIBFileOf at the stream's position and goes back to where it began.
void KWOBmpSaveDIBStream(TStream* stream, const TDibImage& image, int colors);
