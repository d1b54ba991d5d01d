// The program's images, drawn here: the LED lamps (twelve bitmap resources) and the application
// icon (APPL_ICON). The files under app/resources/ are these drawings as written by WriteBmp and
// WriteIco; tests/app/program_images_test.cpp keeps them in step and writes them anew on request.
//
// An LED image is the lamp's face in pure lime (clLime, 0x00FF00), which the LED paints over with
// its lit or dark colour by a surface flood fill from the image's centre. A bordered image fills
// its whole square with a bezel; an unbordered one stands on a silver ground (clSilver, 0xC0C0C0)
// that reaches (0, 0), which the LED paints over with its border colour. Neither colour occurs
// anywhere else in an image, and the face's outline keeps the two surfaces apart.
#pragma once

#include <cstdint>

#include "classlib/core/BmpFormat.h"

// The lamp's shapes (the LED's LEDStyle property).
enum TLEDStyle { LEDSmall = 0, LEDLarge = 1, LEDSqSmall = 2, LEDSqLarge = 3, LEDVertical = 4, LEDHorizontal = 5 };
inline constexpr int LedStyleCount = 6;

struct TLedBitmap {
  const char* Bordered;    // resource name of the bordered image
  const char* Borderless;  // ... of the image on the silver ground
  int Width;
  int Height;
};
// The resources and the control's size of a style (LEDSmall for a style outside the table).
const TLedBitmap& LedBitmap(int style);

inline constexpr std::uint32_t LedFaceColor = 0x00FF00;    // RGB
inline constexpr std::uint32_t LedGroundColor = 0xC0C0C0;  // RGB

// The 24-bit image of a style.
TDibImage DrawLedBitmap(int style, bool bordered);

// The application icon's images: 32 x 32 and 16 x 16, 32 bits with alpha.
std::vector<TIconImage> DrawApplicationIcon();
