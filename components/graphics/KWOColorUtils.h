// The colour routines of the drawing toolbox: RGB <-> HLS on a scale of 252, RGB -> HSB, lighter and
// darker shades, clamped increments, channel packing, proportional and alpha mixing, a fast integer
// distance. They hold no state.
//
// Colours are TColor (classlib/core/Colors.h): red in bits 0-7, green 8-15, blue 16-23; a value with
// the top bit set is a system colour. A packed HLS value has the same three bytes: hue, lightness,
// saturation, each 0..252 (kKWOHLSMax); hue 168 (kKWOHLSUndefinedHue) means "no hue" (a grey). A packed
// HSB value: hue in bits 0-7, saturation 0..100 in bits 8-15, brightness 0..100 in bits 16-23.
//
// Rounding: "Round" is to the nearest integer with ties to even, taken of the exact value of each
// formula (the worked cases show that red's lightness 126.5 becomes 126); "MulDiv" is KWOMulDiv; integer
// divisions truncate toward zero.
#pragma once

#include "classlib/core/Colors.h"

#include <cstdint>

inline constexpr int kKWOHLSMax = 252;
inline constexpr int kKWOHLSUndefinedHue = 168;

// The RGB value of a colour: a system colour resolved to the running system's colour, any other value
// as it stands. It is the class library's: in the windows build classlib/visual/Graphics.h defines it
// through GetSysColor; natively (no system colours) KWOColorUtilsPosix.cpp gives the classic scheme the
// project's Wine prefix uses.
TColor ColorToRGB(TColor color);

// The Windows MulDiv, portable: a * b / c with a 64-bit product, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits.
int KWOMulDiv(int a, int b, int c);

// RGB -> packed HLS. The value is taken as RGB (its top byte ignored, no system-colour resolution).
TColor KWORGBtoHLS(TColor value);
// Packed HLS -> colour; each channel clamped to 0..255. A grey (saturation 0) whose hue is not 168
// raises Exception "HLS to RGB convert error".
TColor KWOHLStoRGB(TColor hls);
// A hue below 0 gets 252 added; then a hue above 252 gets 252 subtracted (one step each).
void KWOCheckHLSRange(int& hue);
// RGB -> packed HSB (the value taken as RGB). Hues run 0..359; the packed value keeps the hue's low
// 8 bits.
TColor KWORGBToHSB(TColor value);

// Each channel c of ColorToRGB(color) becomes c + MulDiv(255 - c, percent, 100), at most 255.
TColor KWOColorLighter(TColor color, std::uint8_t percent);
// Each channel c of ColorToRGB(color) becomes c - Round((255 - c) * f), at least 0, where f is
// percent / 100 as a single-precision value: the amount taken off grows with the distance from 255.
TColor KWOColorDarker(TColor color, std::uint8_t percent);
// ColorToRGB(color) with the deltas added to red, green and blue, each clamped to 0..255.
TColor KWOIncColor(TColor color, int redDelta, int greenDelta, int blueDelta);

constexpr std::uint8_t KWOGetRedValue(TColor color) { return static_cast<std::uint8_t>(color); }
constexpr std::uint8_t KWOGetGreenValue(TColor color) { return static_cast<std::uint8_t>(color >> 8); }
constexpr std::uint8_t KWOGetBlueValue(TColor color) { return static_cast<std::uint8_t>(color >> 16); }
constexpr std::uint8_t KWOGetAlphaValue(std::uint32_t argb) { return static_cast<std::uint8_t>(argb >> 24); }
constexpr TColor KWOGetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<TColor>(red | (green << 8) | (blue << 16));
}
constexpr std::uint32_t KWOGetARGBColor(std::uint8_t alpha, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<std::uint32_t>(red) | static_cast<std::uint32_t>(green) << 8 |
         static_cast<std::uint32_t>(blue) << 16 | static_cast<std::uint32_t>(alpha) << 24;
}

// start + MulDiv(end - start, position, total); start when the position is negative or the total 0,
// end when the position is at least the total.
std::uint8_t KWOCalcProportion(std::uint8_t start, std::uint8_t end, int total, int position);
// KWOCalcProportion per channel of two colours taken as RGB (no system-colour resolution).
TColor KWOCalcProportionColor(TColor start, TColor end, std::uint8_t total, std::uint8_t position);
// Per channel Round(first * (1 - weight) + second * weight) of two colours taken as RGB; the top byte
// of the result is 0.
TColor KWOAlphaPixel(TColor first, TColor second, double weight);
// |dx| + |dy| - m/2 - m/4 + m/8 with m = min(|dx|, |dy|) (shifts, unsigned): an approximation of the
// Euclidean length.
int KWOFastIntDistance(int dx, int dy);
