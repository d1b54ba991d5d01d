// The stored form of an image-list item (TKWOImageListItem), read and checked without the
// platform, so that an item of a hostile file is refused before any strip is built from it.
//
//   var  the common item header (KWOListItem.h), with the pixel format's bits
//   4    Height        4    Width        4    AllocBy        1    Masked (0 or 1)
//   4    image count C
//   var  when C > 0: the image strip, trimmed to C x Width pixels, as stWriteBitmap writes it
//        (compressed as the item is, at the pixel format's colour count)
//   var  when C > 0 and Masked: the mask strip at its own width, the same way at 2 colours
//
// Reading checks the fields against each other and against the strips: Width, Height and AllocBy
// at least 1; C x Width at most the strip's 32768 pixels; the strip at least C x Width wide and
// Height high, at most 32768 wide; the mask likewise. Anything else raises EReadError.
#pragma once

#include "classlib/core/BmpFormat.h"
#include "components/graphics/KWOListItem.h"

#include <cstdint>

// The widest strip an image-list item keeps.
inline constexpr int kKWOImageListMaxStrip = 32768;

struct TKWOImageListItemData {
  TKWOListItemHeader Header;
  std::int32_t Height = 16;
  std::int32_t Width = 16;
  std::int32_t AllocBy = 4;
  bool Masked = false;
  std::int32_t Count = 0;
  TDibImage Strip;  // when Count > 0
  TDibImage Mask;   // when Count > 0 and Masked
};

// Reads and checks an item; nothing is kept of a bad one.
TKWOImageListItemData KWOReadImageListItemData(TStream* stream);
// Writes the fields after the common header (which the item writes), then the strips: strip
// trimmed to Count x Width, mask as it is.
void KWOWriteImageListItemFields(TStream* stream, const TKWOImageListItemData& data);
// The whole item of data in memory: its header (Header.Flags' compressed and pixel-format bits, its
// description and ident), the fields and the strips.
void KWOWriteImageListItemData(TStream* stream, const TKWOImageListItemData& data);
