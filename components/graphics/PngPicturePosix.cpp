// The held image of the PNG picture natively: plain memory, no palette device, no change events.
#if !defined(_WIN32)
#include "components/graphics/Png.h"

#include <cstdlib>

std::uint8_t* TKWOPNGObject::AllocateImageBits(const TKWOPNGBitmapInfo&, std::size_t size) {
  return static_cast<std::uint8_t*>(std::calloc(size, 1));
}

void TKWOPNGObject::FreeImageBits(std::uint8_t* bits) { std::free(bits); }

void TKWOPNGObject::ColorTableChanged(const TKWOPNGBitmapInfo&) {}

TKWOPNGPalette TKWOPNGObject::HalftonePalette(int count) { return TKWOPNGPalette(static_cast<std::size_t>(count)); }

void TKWOPNGObject::Changed() {}
#endif
