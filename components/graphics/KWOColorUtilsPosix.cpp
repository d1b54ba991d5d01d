// ColorToRGB natively, where there is no running system to ask: system colours resolve to the classic
// scheme the project's Wine prefix sets (tools/wine-prefix.reg), so that the portable tests see what the
// windows build sees there. The windows build takes the class library's ColorToRGB (GetSysColor).
#if !defined(_WIN32)

#include "components/graphics/KWOColorUtils.h"

#include <array>

namespace {

// By GetSysColor index (COLOR_SCROLLBAR 0 .. COLOR_MENUBAR 30), as RGB triples.
constexpr std::array<TColor, 31> kClassicColors = {
    KWOGetColor(212, 208, 200),  // scroll bar
    KWOGetColor(58, 110, 165),   // background
    KWOGetColor(10, 36, 106),    // active caption
    KWOGetColor(128, 128, 128),  // inactive caption
    KWOGetColor(212, 208, 200),  // menu
    KWOGetColor(255, 255, 255),  // window
    KWOGetColor(0, 0, 0),        // window frame
    KWOGetColor(0, 0, 0),        // menu text
    KWOGetColor(0, 0, 0),        // window text
    KWOGetColor(255, 255, 255),  // caption text
    KWOGetColor(212, 208, 200),  // active border
    KWOGetColor(212, 208, 200),  // inactive border
    KWOGetColor(128, 128, 128),  // application work space
    KWOGetColor(10, 36, 106),    // highlight
    KWOGetColor(255, 255, 255),  // highlight text
    KWOGetColor(212, 208, 200),  // button face
    KWOGetColor(128, 128, 128),  // button shadow
    KWOGetColor(128, 128, 128),  // grey text
    KWOGetColor(0, 0, 0),        // button text
    KWOGetColor(212, 208, 200),  // inactive caption text
    KWOGetColor(255, 255, 255),  // button highlight
    KWOGetColor(64, 64, 64),     // 3D dark shadow
    KWOGetColor(212, 208, 200),  // 3D light
    KWOGetColor(0, 0, 0),        // info text
    KWOGetColor(255, 255, 225),  // info background
    KWOGetColor(181, 181, 181),  // button alternate face
    KWOGetColor(0, 0, 200),      // hot light
    KWOGetColor(166, 202, 240),  // gradient active caption
    KWOGetColor(192, 192, 192),  // gradient inactive caption
    KWOGetColor(10, 36, 106),    // menu highlight
    KWOGetColor(212, 208, 200),  // menu bar
};

}  // namespace

TColor ColorToRGB(TColor color) {
  if (!IsSystemColor(color)) return color;
  const unsigned index = static_cast<unsigned>(color) & 0xFF;
  return index < kClassicColors.size() ? kClassicColors[index] : clBlack;  // GetSysColor gives 0 beyond its table
}

#endif
