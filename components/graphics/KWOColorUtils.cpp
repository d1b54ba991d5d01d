// The colour routines (portable).
//
// The HLS formulas are written with floating divisions; they are computed here as exact fractions
// instead, rounded with ties to even. Both give the same result for every colour: a floating quotient
// of these small integers lands on .5 only where the exact value is .5 (checked over all 2^24 colours
// in double and in 80-bit arithmetic), and integers are faster.
#include "components/graphics/KWOColorUtils.h"

#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// n / d rounded to the nearest integer with ties to even (d > 0, n of any sign).
constexpr std::int64_t roundedQuotient(std::int64_t n, std::int64_t d) {
  std::int64_t q = n / d;
  std::int64_t r = n % d;
  if (r < 0) {  // floor division
    --q;
    r += d;
  }
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

constexpr std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

int hueToRGB(int magic1, int magic2, int hue) {
  KWOCheckHLSRange(hue);
  if (hue < kKWOHLSMax / 6) return magic1 + ((magic2 - magic1) * hue + kKWOHLSMax / 12) / (kKWOHLSMax / 6);
  if (hue < kKWOHLSMax / 2) return magic2;
  if (hue < kKWOHLSMax * 2 / 3)
    return magic1 + ((magic2 - magic1) * (kKWOHLSMax * 2 / 3 - hue) + kKWOHLSMax / 12) / (kKWOHLSMax / 6);
  return magic1;
}

}  // namespace

int KWOMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const std::int64_t magnitude = (std::llabs(product) + std::llabs(static_cast<std::int64_t>(c)) / 2) /
                                 std::llabs(static_cast<std::int64_t>(c));
  const std::int64_t result = (product < 0) != (c < 0) ? -magnitude : magnitude;
  if (result > std::numeric_limits<int>::max() || result < std::numeric_limits<int>::min()) return -1;
  return static_cast<int>(result);
}

void KWOCheckHLSRange(int& hue) {
  if (hue < 0) hue += kKWOHLSMax;
  if (hue > kKWOHLSMax) hue -= kKWOHLSMax;
}

TColor KWORGBtoHLS(TColor value) {
  const int r = KWOGetRedValue(value), g = KWOGetGreenValue(value), b = KWOGetBlueValue(value);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  // L = Round(((cMax + cMin) * 252 + 255) / 510)
  const int l = static_cast<int>(roundedQuotient((cMax + cMin) * kKWOHLSMax + 255, 2 * 255));
  if (cMax == cMin) return KWOGetColor(kKWOHLSUndefinedHue, static_cast<std::uint8_t>(l), 0);

  const int sum = cMax + cMin, delta = cMax - cMin;
  // S = Round((delta * 252 + sum / 2) / sum), or with 510 - sum in place of sum above the middle.
  const int base = l <= kKWOHLSMax / 2 ? sum : 2 * 255 - sum;
  const int s = static_cast<int>(roundedQuotient(2 * delta * kKWOHLSMax + base, 2 * base));
  // The hue: (cMax - X) * 252 / 6 + delta / 2, over delta, for each channel X, combined so that the
  // halves cancel: 42 * (G - B) / delta from red, 84 + 42 * (B - R) / delta from green, 168 + 42 *
  // (R - G) / delta from blue.
  int start, difference;
  if (r == cMax) {
    start = 0;
    difference = g - b;
  } else if (g == cMax) {
    start = kKWOHLSMax / 3;
    difference = b - r;
  } else {
    start = kKWOHLSMax * 2 / 3;
    difference = r - g;
  }
  int h = static_cast<int>(roundedQuotient(start * delta + kKWOHLSMax / 6 * difference, delta));
  KWOCheckHLSRange(h);
  return KWOGetColor(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(s));
}

TColor KWOHLStoRGB(TColor hls) {
  const int h = KWOGetRedValue(hls), l = KWOGetGreenValue(hls), s = KWOGetBlueValue(hls);
  if (s == 0) {
    if (h != kKWOHLSUndefinedHue) throw Exception("HLS to RGB convert error");
    // Lightness above the scale (253..255) would carry into the next channel: kept at white.
    const std::uint8_t grey = clampByte(l * 255 / kKWOHLSMax);
    return KWOGetColor(grey, grey, grey);
  }
  const int magic2 = l <= kKWOHLSMax / 2 ? (l * (kKWOHLSMax + s) + kKWOHLSMax / 2) / kKWOHLSMax
                                         : l + s - (l * s + kKWOHLSMax / 2) / kKWOHLSMax;
  const int magic1 = 2 * l - magic2;
  const auto channel = [&](int hue) {
    return clampByte((hueToRGB(magic1, magic2, hue) * 255 + kKWOHLSMax / 2) / kKWOHLSMax);
  };
  return KWOGetColor(channel(h + kKWOHLSMax / 3), channel(h), channel(h - kKWOHLSMax / 3));
}

TColor KWORGBToHSB(TColor value) {
  const int r = KWOGetRedValue(value), g = KWOGetGreenValue(value), b = KWOGetBlueValue(value);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  // Brightness = Round(0.392 * cMax) = Round(49 * cMax / 125).
  const int brightness = static_cast<int>(roundedQuotient(49 * cMax, 125));
  // Saturation = Round((1 - cMin / cMax) * 100).
  const int saturation = cMax == 0 ? 0 : static_cast<int>(roundedQuotient(100 * (cMax - cMin), cMax));
  int hue = 0;
  if (saturation != 0) {
    const int delta = cMax - cMin;
    if (r == cMax)
      hue = static_cast<int>(roundedQuotient((g - b) * 60, delta));
    else if (g == cMax)
      hue = static_cast<int>(roundedQuotient((b - r) * 60 + 120 * delta, delta));
    else
      hue = static_cast<int>(roundedQuotient((r - g) * 60 + 240 * delta, delta));
    if (hue < 0) hue += 360;
  }
  return static_cast<TColor>((hue & 0xFF) | saturation << 8 | brightness << 16);
}

TColor KWOColorLighter(TColor color, std::uint8_t percent) {
  const TColor rgb = ColorToRGB(color);
  // Above 100 percent the sum passes 255: held at 255 rather than wrapped into a dark byte.
  const auto lighter = [percent](int c) { return clampByte(c + KWOMulDiv(255 - c, percent, 100)); };
  return KWOGetColor(lighter(KWOGetRedValue(rgb)), lighter(KWOGetGreenValue(rgb)), lighter(KWOGetBlueValue(rgb)));
}

TColor KWOColorDarker(TColor color, std::uint8_t percent) {
  const TColor rgb = ColorToRGB(color);
  const float f = static_cast<float>(percent / 100.0);
  // The product of a byte and a single is exact in double, so only the rounding remains.
  const auto darker = [f](int c) {
    return clampByte(c - static_cast<int>(std::nearbyint(static_cast<double>(255 - c) * static_cast<double>(f))));
  };
  return KWOGetColor(darker(KWOGetRedValue(rgb)), darker(KWOGetGreenValue(rgb)), darker(KWOGetBlueValue(rgb)));
}

TColor KWOIncColor(TColor color, int redDelta, int greenDelta, int blueDelta) {
  const TColor rgb = ColorToRGB(color);
  // In 64 bits, so that no delta overflows.
  const auto add = [](int c, int delta) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(std::int64_t{c} + delta, 0, 255));
  };
  return KWOGetColor(add(KWOGetRedValue(rgb), redDelta), add(KWOGetGreenValue(rgb), greenDelta),
                     add(KWOGetBlueValue(rgb), blueDelta));
}

std::uint8_t KWOCalcProportion(std::uint8_t start, std::uint8_t end, int total, int position) {
  if (position < 0 || total == 0) return start;
  if (position >= total) return end;
  return static_cast<std::uint8_t>(start + KWOMulDiv(end - start, position, total));
}

TColor KWOCalcProportionColor(TColor start, TColor end, std::uint8_t total, std::uint8_t position) {
  return KWOGetColor(KWOCalcProportion(KWOGetRedValue(start), KWOGetRedValue(end), total, position),
                     KWOCalcProportion(KWOGetGreenValue(start), KWOGetGreenValue(end), total, position),
                     KWOCalcProportion(KWOGetBlueValue(start), KWOGetBlueValue(end), total, position));
}

TColor KWOAlphaPixel(TColor first, TColor second, double weight) {
  // A weight outside 0..1 (or not a number) would leave the byte's range: the channel is clamped.
  const auto mix = [weight](int a, int b) {
    const double v = std::nearbyint(a * (1 - weight) + b * weight);
    return static_cast<std::uint8_t>(v >= 0 ? std::min(v, 255.0) : 0.0);
  };
  return ColorToRGB(KWOGetColor(mix(KWOGetRedValue(first), KWOGetRedValue(second)),
                                mix(KWOGetGreenValue(first), KWOGetGreenValue(second)),
                                mix(KWOGetBlueValue(first), KWOGetBlueValue(second))));
}

int KWOFastIntDistance(int dx, int dy) {
  const unsigned ax = dx < 0 ? 0u - static_cast<unsigned>(dx) : static_cast<unsigned>(dx);
  const unsigned ay = dy < 0 ? 0u - static_cast<unsigned>(dy) : static_cast<unsigned>(dy);
  const unsigned m = std::min(ax, ay);
  return static_cast<int>(ax + ay - (m >> 1) - (m >> 2) + (m >> 3));
}
