// The drawing routines built on the colour routines: the button frame's shades of a face colour and
// the anti-aliased line.
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOGraphUtilsDetailWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"

#include <algorithm>

using namespace kwo_graph_detail;

namespace {

// The colour of an HLS value with another lightness.
TColor withLightness(TColor hls, int lightness) {
  const auto v = static_cast<std::uint32_t>(hls);
  return KWOHLStoRGB(static_cast<TColor>((v & 0xFF00FF) | static_cast<std::uint32_t>(lightness) << 8));
}

}  // namespace

void KWODrawButtonFrame(HDC dc, const TRect& rect, bool raised, bool pressed, TColor color, bool single,
                        TKWOBorderSides sides) {
  TColor highlight = clBtnHighlight, darkShadow = cl3DDkShadow, face = clBtnFace, shadow = clBtnShadow;
  if (color != clBtnFace) {
    face = color;
    const TColor hls = KWORGBtoHLS(ColorToRGB(color));
    const int l = (static_cast<int>(hls) >> 8) & 0xFF;
    if (l != 0) {
      // The highlight's cap is the top of the HLS scale, so that a light face still gets a lighter
      // highlight.
      highlight = withLightness(hls, std::min(kKWOHLSMax, l + l / 3));
      darkShadow = withLightness(hls, std::min(239, l - l / 2));
      shadow = withLightness(hls, std::min(239, l - l / 3));
    }
  }
  KWODrawButtonFrame(dc, rect, raised, pressed, color, single, highlight, darkShadow, face, shadow, sides);
}

void KWODrawSmoothLine(TBitmap* bitmap, int x1, int y1, int x2, int y2, TColor color) {
  if (!bitmap || bitmap->Empty()) return;
  const TColor line = ColorToRGB(color);
  const int w = bitmap->Width(), h = bitmap->Height();
  HDC dc = bitmap->Canvas()->Handle();
  // Pixels outside the bitmap have nothing to mix with: they are left out.
  KWOSmoothLinePixels(x1, y1, x2, y2, TRect(0, 0, w, h), [&](int x, int y, double weight) {
    const COLORREF current = GetPixel(dc, x, y);
    SetPixel(dc, x, y, static_cast<COLORREF>(KWOAlphaPixel(static_cast<TColor>(current), line, weight)) & 0xFFFFFF);
  });
  bitmap->SetModified(true);
}
