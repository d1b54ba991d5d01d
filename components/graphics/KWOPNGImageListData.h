// What the PNG image list keeps and computes without the platform: its form data and where its
// DrawExt puts a picture.
//
// Form data ("Bitmap"): the mark -5 (32-bit little-endian, bytes FB FF FF FF), an image count
// (32-bit little-endian), then that many complete PNG streams one after another.
#pragma once

#include "components/graphics/Png.h"

#include <cstdint>
#include <memory>
#include <vector>

inline constexpr std::int32_t kKWOPNGImageListMark = -5;

void KWOPNGWriteImageListData(TStream* stream, const std::vector<TKWOPNGObject*>& pictures);
// Reads form data: false (and nothing past the 4 bytes of the mark) when the data does not start
// with the mark; otherwise pictures receives the pictures read and the result is true. A count
// beyond the pictures the data holds raises EReadError; a damaged picture raises its PNG error.
bool KWOPNGReadImageListData(TStream* stream, std::vector<std::unique_ptr<TKWOPNGObject>>& pictures);

// Placement bits of DrawExt. With stretching, both fit bits keep the picture's proportions; the
// width bit alone gives the rectangle's width and the height that keeps them, the height bit
// alone the reverse.
inline constexpr unsigned kKWODrawExtCenter = 8;
inline constexpr unsigned kKWODrawExtStretch = 16;
inline constexpr unsigned kKWODrawExtTile = 32;
inline constexpr unsigned kKWODrawExtFitHeight = 0x200;
inline constexpr unsigned kKWODrawExtFitWidth = 0x400;

// Where DrawExt draws a picture of imageWidth x imageHeight into rect: an empty rectangle when
// rect or the picture is empty; for tiling, rect itself (the tiles fill it from its top-left).
TRect KWOPNGDrawExtRect(const TRect& rect, int imageWidth, int imageHeight, unsigned mode);
