// The colour routines (portable).
//
// The HLS and HSB formulas are written with floating divisions; they are computed here as exact
// fractions instead, rounded with ties to even. For HLS both give the same result for every colour: a
// floating quotient of these small integers lands on .5 only where the exact value is .5 (checked over
// all 2^24 colours in double and in 80-bit arithmetic), and integers are faster. HSB's saturation,
// 1 - cMin / cMax, is the one formula whose floating forms miss exact ties (200, 199, 199 gives 0.5):
// the exact value decides there, as the worked cases of lightness and saturation round theirs.
#include "components/graphics/KWOColorUtils.h"

#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

// Division by multiplication: floor(n / d) = n * kReciprocals.Of[d] >> 40 for 0 <= n < 2^18 and
// 0 < d <= 1020 (the reciprocal, rounded up, errs by less than d / 2^40 a unit of n, which keeps n / d
// below the next integer; checked for every such n and d). Every numerator and divisor here is in that
// range, and a multiplication is several times faster than a division.
struct TReciprocals {
  std::uint64_t Of[1021];
  constexpr TReciprocals() : Of() {
    for (int d = 1; d <= 1020; ++d) Of[d] = (std::uint64_t{1} << 40) / static_cast<std::uint64_t>(d) + 1;
  }
};
constexpr TReciprocals kReciprocals;

// n / d rounded to the nearest integer with ties to even (n >= 0, d > 0), by division.
constexpr int exactRound(int n, int d) {
  const int q = n / d, r = n % d;
  return q + (2 * r + (q & 1) > d ? 1 : 0);  // above the half, or on it with q odd
}

// The same for 0 <= n < 2^18 and 0 < d <= 1020, by multiplication.
int roundedQuotient(int n, int d) {
  const int q = static_cast<int>(static_cast<std::uint64_t>(n) * kReciprocals.Of[d] >> 40), r = n - q * d;
  return q + (2 * r + (q & 1) > d ? 1 : 0);  // above the half, or on it with q odd
}

constexpr std::uint8_t clampByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

// Two tables in place of arithmetic that every conversion repeats: the lightness of each cMax + cMin,
// and each channel's (v * 255 + 126) / 252 held to a byte, for every v that hueToRGB gives (0 up to
// 258; below 0 reads as 0). They make the round trip about a third faster.
struct TLightness {
  std::uint8_t Of[2 * 255 + 1];
  constexpr TLightness() : Of() {
    for (int sum = 0; sum <= 2 * 255; ++sum)
      Of[sum] = static_cast<std::uint8_t>(exactRound(sum * kKWOHLSMax + 255, 2 * 255));
  }
};
constexpr TLightness kLightness;

struct TChannelScale {
  std::uint8_t Of[260];
  constexpr TChannelScale() : Of() {
    for (int v = 0; v < 260; ++v)
      Of[v] = static_cast<std::uint8_t>(std::min((v * 255 + kKWOHLSMax / 2) / kKWOHLSMax, 255));
  }
};
constexpr TChannelScale kChannelScale;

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
  const std::int64_t magnitude =
      (std::llabs(product) + std::llabs(static_cast<std::int64_t>(c)) / 2) / std::llabs(static_cast<std::int64_t>(c));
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
  const int l = kLightness.Of[cMax + cMin];  // Round(((cMax + cMin) * 252 + 255) / 510)
  if (cMax == cMin) return KWOGetColor(kKWOHLSUndefinedHue, static_cast<std::uint8_t>(l), 0);

  const int sum = cMax + cMin, delta = cMax - cMin;
  // S = Round((delta * 252 + sum / 2) / sum), or with 510 - sum in place of sum above the middle.
  const int base = l <= kKWOHLSMax / 2 ? sum : 2 * 255 - sum;
  const int s = roundedQuotient(2 * delta * kKWOHLSMax + base, 2 * base);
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
  // A whole turn (252) added keeps the numerator positive for the division, and comes off after.
  int h = roundedQuotient((start + kKWOHLSMax) * delta + kKWOHLSMax / 6 * difference, delta) - kKWOHLSMax;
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
    return kChannelScale.Of[std::clamp(hueToRGB(magic1, magic2, hue), 0, 259)];  // each clamped to 0..255
  };
  return KWOGetColor(channel(h + kKWOHLSMax / 3), channel(h), channel(h - kKWOHLSMax / 3));
}

TColor KWORGBToHSB(TColor value) {
  const int r = KWOGetRedValue(value), g = KWOGetGreenValue(value), b = KWOGetBlueValue(value);
  const int cMax = std::max({r, g, b}), cMin = std::min({r, g, b});
  // Brightness = Round(0.392 * cMax) = Round(49 * cMax / 125).
  const int brightness = roundedQuotient(49 * cMax, 125);
  // Saturation = Round((1 - cMin / cMax) * 100).
  const int saturation = cMax == 0 ? 0 : roundedQuotient(100 * (cMax - cMin), cMax);
  int hue = 0;
  if (saturation != 0) {
    const int delta = cMax - cMin;
    if (r == cMax)
      hue = roundedQuotient((g - b) * 60 + 360 * delta, delta) - 360;  // kept positive for the division
    else if (g == cMax)
      hue = roundedQuotient((b - r) * 60 + 120 * delta, delta);
    else
      hue = roundedQuotient((r - g) * 60 + 240 * delta, delta);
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
