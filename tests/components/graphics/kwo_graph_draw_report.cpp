// Timed report (not a test): the drawing toolbox's gradients, alpha copies, transparent glyphs,
// button faces, frames and tiled backgrounds against the platform's own calls, each the best of 25
// runs with the ratio ours / platform (TimedReport.h), on 32-bit bitmaps.
//   BM_GradientRect_<impl>/<v|h><16|256>   100 KWOGradientPaintExt over 400 x 300; msimg32: GradientFill
//   BM_GradientOffscreen_<impl>/v256        option 4 against painting in place (impl inplace)
//   BM_AlphaCopyRect_<impl>/<const|pixel>   10 KWOAlphaCopyRect of 400 x 300; msimg32: AlphaBlend
//   BM_GlyphTransparent_<impl>/<64|256>     10,000 glyphs of 16 x 16 by KWOBmpDrawExt mode 64 (masks made
//                                           each time) or 256 (masks ready); msimg32: TransparentBlt
//   BM_BtnFace_<impl>/<up|down>             1,000 ubsWin40 faces of 75 x 25; gdi: DrawFrameControl
//   BM_StdFrame_<impl>                      1,000 lsRaisedspb frames; gdi: its two DrawEdge calls
//   BM_BkgndTile_<impl>                     KWOExtDrawBkgnd, 32 x 32 tiles over 800 x 600, clipped; gdi:
//                                           a pattern brush and PatBlt
//   wine build/windows/tests/components/graphics/kwo_graph_draw_report.exe
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOUnits.h"
#include "tests/classlib/visual/TimedReport.h"

#include <vector>

namespace {

// Format and size are set before the canvas handle is taken, so the fill covers the bitmap in its
// final form. The alpha section relies on the 32-bit format when it writes whole uint32 pixels
// through ScanLine.
void MakeSurface(TBitmap& b, int w, int h, TColor color = clWhite) {
  b.SetPixelFormat(pf32bit);
  b.SetSize(w, h);
  KWOFillSolidRect(b.Canvas()->Handle(), TRect(0, 0, w, h), color);
}

// Each 8-bit channel becomes the high byte of a COLOR16: red moves up 8 bits, green already sits
// there, blue moves down 8. So 0xFFFF00 gives red 0, green 0xFF00, blue 0xFF00. The bytes are read
// directly, so pass plain RGB values, not system colour indices.
void GradientFill2(HDC dc, const TRect& r, TColor from, TColor to, bool vertical) {
  TRIVERTEX v[2] = {{r.Left, r.Top, static_cast<COLOR16>((from & 0xFF) << 8), static_cast<COLOR16>(from & 0xFF00),
                     static_cast<COLOR16>((from >> 8) & 0xFF00), 0},
                    {r.Right, r.Bottom, static_cast<COLOR16>((to & 0xFF) << 8), static_cast<COLOR16>(to & 0xFF00),
                     static_cast<COLOR16>((to >> 8) & 0xFF00), 0}};
  // Indices into v: vertex 0 is the upper left corner, vertex 1 the lower right.
  GRADIENT_RECT g{0, 1};
  GradientFill(dc, v, 2, &g, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

}  // namespace

int main() {
  KWOStartRuntime();
  TBitmap target;
  MakeSurface(target, 800, 600);
  // dc is taken under this lock and used raw by every section below, so the Unlock has to stay
  // after the last of them.
  target.Canvas()->Lock();
  HDC dc = target.Canvas()->Handle();
  // Lies at the origin and matches the size of the alpha source, so the same rectangle serves
  // there as both source and destination.
  const TRect area(0, 0, 400, 300);

  // ---- gradients ----
  for (bool vertical : {true, false}) {
    // The count changes only our side. GradientFill2 takes just the two end colours, so the
    // platform does the same work for 16 and 256.
    for (int count : {16, 256}) {
      // Built once outside both lambdas, which keeps the cost of making the colours out of the
      // times.
      TKWOColorList colors;
      KWOGradientCreateColorList(clNavy, clAqua, static_cast<std::uint16_t>(count), true, &colors);
      const std::string args = std::string("/") + (vertical ? "v" : "h") + std::to_string(count);
      CompareTimes(
          "GradientRect", "msimg32", args.c_str(),
          [&] {
            for (int i = 0; i < 100; ++i)
              KWOGradientPaintExt(dc, area, vertical ? gstVertical : gstHorizontal, &colors, nullptr, 0, 0);
          },
          [&] {
            for (int i = 0; i < 100; ++i) GradientFill2(dc, area, clNavy, clAqua, vertical);
          });
    }
  }
  {
    TKWOColorList colors;
    KWOGradientCreateColorList(clNavy, clAqua, 256, true, &colors);
    // Both sides run our own painter and differ only in the option, so a ratio above 1 is the
    // price of the offscreen route.
    CompareTimes(
        "GradientOffscreen", "inplace", "/v256",
        [&] {
          for (int i = 0; i < 100; ++i)
            KWOGradientPaintExt(dc, area, gstVertical, &colors, nullptr, kKWOGradientOffscreen, 0);
        },
        [&] {
          for (int i = 0; i < 100; ++i) KWOGradientPaintExt(dc, area, gstVertical, &colors, nullptr, 0, 0);
        });
  }

  // ---- alpha copies ----
  {
    TBitmap source;
    MakeSurface(source, 400, 300, clRed);
    // Replaces the red fill with diagonal alpha bands over a constant red of 0x40. At x = 200, y =
    // 100 the sum 300 wraps to 44, giving 0x2C400000; every alpha from 0 to 255 occurs.
    for (int y = 0; y < 300; ++y) {
      auto* row = static_cast<std::uint32_t*>(source.ScanLine(y));
      for (int x = 0; x < 400; ++x) row[x] = static_cast<std::uint32_t>(((x + y) & 0xFF) << 24) | 0x00400000;
    }
    source.Canvas()->Lock();
    HDC src = source.Canvas()->Handle();
    for (bool constant : {true, false}) {
      TKWOBlendFunction blend;
      // With per-pixel alpha the constant factor is 255, which leaves the pixels' own alpha to
      // decide alone; the constant case uses 128 and ignores the alpha bytes.
      blend.SourceConstantAlpha = constant ? 128 : 255;
      blend.AlphaFormat = constant ? 0 : AC_SRC_ALPHA;
      CompareTimes(
          "AlphaCopyRect", "msimg32", constant ? "/const" : "/pixel",
          [&] {
            for (int i = 0; i < 10; ++i) KWOAlphaCopyRect(dc, area, src, area, 128, constant);
          },
          [&] {
            for (int i = 0; i < 10; ++i) KWOAlphaBlend(dc, 0, 0, 400, 300, src, 0, 0, 400, 300, blend);
          });
    }
    source.Canvas()->Unlock();
  }

  // ---- transparent glyphs ----
  {
    TBitmap glyph, image, mask;
    // A 10 x 10 blue square inside a transparent border 3 pixels wide: 156 of the 256 pixels must
    // let the target show.
    MakeSurface(glyph, 16, 16, clFuchsia);
    KWOFillSolidRect(glyph.Canvas()->Handle(), TRect(3, 3, 13, 13), clBlue);
    // Done once, before the timing and before the canvases are locked, so the masked run measures
    // only drawing.
    KWOBmpCreateMasks(&glyph, &image, &mask, clFuchsia);
    glyph.Canvas()->Lock();
    image.Canvas()->Lock();
    mask.Canvas()->Lock();
    TCanvas* canvas = target.Canvas();
    // Spreads the glyphs without leaving the 800 x 600 target: left is at most 779 and top at most
    // 579, so the far edges reach 795 and 595. For i = 100 the glyph lands at (580, 140).
    auto at = [](int i) { return TRect((i * 37) % 780, (i * 13) % 580, (i * 37) % 780 + 16, (i * 13) % 580 + 16); };
    // Shared by both comparisons below, so the two ratios rest on the same platform work.
    const auto transparentBlt = [&] {
      for (int i = 0; i < 10000; ++i) {
        const TRect r = at(i);
        KWOTransparentBlt(dc, r.Left, r.Top, 16, 16, glyph.Canvas()->Handle(), 0, 0, 16, 16, ColorToRGB(clFuchsia));
      }
    };
    TRect drawn;
    CompareTimes(
        "GlyphTransparent", "msimg32", "/64",
        [&] {
          for (int i = 0; i < 10000; ++i)
            KWOBmpDrawExt(canvas, at(i), glyph.Canvas(), TRect(0, 0, 16, 16), kKWOBmpTransparent, clFuchsia, nullptr,
                          nullptr, drawn);
        },
        transparentBlt);
    CompareTimes(
        "GlyphTransparent", "msimg32", "/256",
        [&] {
          // The source is image, not glyph, and mask goes in as the object. The mask already tells
          // which pixels are transparent, hence clNone for the colour.
          for (int i = 0; i < 10000; ++i)
            KWOBmpDrawExt(canvas, at(i), image.Canvas(), TRect(0, 0, 16, 16), kKWOBmpMasked, clNone, nullptr,
                          mask.Canvas(), drawn);
        },
        transparentBlt);
    mask.Canvas()->Unlock();
    image.Canvas()->Unlock();
    glyph.Canvas()->Unlock();
  }

  // ---- button faces and frames ----
  {
    TCanvas* canvas = target.Canvas();
    // The same spreading for 75 x 25 faces: the far edges reach at most 774 and 584, inside the
    // target. For i = 20 the face starts at (40, 260).
    auto at = [](int i) { return TRect((i * 37) % 700, (i * 13) % 560, (i * 37) % 700 + 75, (i * 13) % 560 + 25); };
    for (bool down : {false, true}) {
      CompareTimes(
          "BtnFace", "gdi", down ? "/down" : "/up",
          [&] {
            for (int i = 0; i < 1000; ++i) {
              TRect r = at(i);
              KWODrawBtnFace(canvas, false, r, ubsWin40, down ? bsDown : bsUp, kKWOFace3D, clBtnFace);
            }
          },
          [&] {
            for (int i = 0; i < 1000; ++i) {
              RECT r = {at(i).Left, at(i).Top, at(i).Right, at(i).Bottom};
              DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
            }
          });
    }
    CompareTimes(
        "StdFrame", "gdi", "",
        [&] {
          for (int i = 0; i < 1000; ++i) {
            TRect r = at(i);
            KWODrawStdFrame(dc, r, lsRaisedspb, 0);
          }
        },
        [&] {
          for (int i = 0; i < 1000; ++i) {
            RECT r = {at(i).Left, at(i).Top, at(i).Right, at(i).Bottom};
            // BF_ADJUST shrinks r to the inside of the edge just drawn, so the order matters: (0,
            // 0, 75, 25) becomes (1, 1, 74, 24), and the second call draws its right and bottom
            // lines within that.
            DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT | BF_SOFT | BF_ADJUST);
            DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_ADJUST);
          }
        });
  }

  // ---- tiled background ----
  {
    TBitmap tile;
    MakeSurface(tile, 32, 32, clYellow);
    KWOFillSolidRect(tile.Canvas()->Handle(), TRect(0, 0, 16, 16), clGreen);
    TBitmap tileForBrush;
    tileForBrush.Assign(&tile);
    // Made outside the timed code; the platform's time covers selecting the brush and filling, not
    // creating it.
    HBRUSH pattern = CreatePatternBrush(tileForBrush.Handle());
    tile.Canvas()->Lock();
    // No side of the clip falls on a multiple of 32, so tiles are cut on all four sides. PatBlt
    // below fills exactly this 790 x 586 area.
    const TRect full(0, 0, 800, 600), clip(5, 7, 795, 593);
    CompareTimes(
        "BkgndTile", "gdi", "",
        [&] { KWOExtDrawBkgnd(dc, TRect(), full, full, clip, false, clWhite, clNone, &tile, bgtTileBitmap); },
        [&] {
          // The previous brush goes back in every run, because GDI does not delete a brush that is
          // still selected and DeleteObject follows below.
          HGDIOBJ old = SelectObject(dc, pattern);
          PatBlt(dc, clip.Left, clip.Top, clip.Width(), clip.Height(), PATCOPY);
          SelectObject(dc, old);
        });
    tile.Canvas()->Unlock();
    DeleteObject(pattern);
  }
  target.Canvas()->Unlock();
  KWOEndRuntime();
  return 0;
}
