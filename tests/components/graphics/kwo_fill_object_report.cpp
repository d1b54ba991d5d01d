// Timed report (not a test): the fill object and the bitmap-effect object against the routines they
// call, each the best of 25 runs with the ratio (TimedReport.h), on 32-bit bitmaps.
//   BM_FillCanvas_<impl>/<style>     100 fills of 400 x 300: gradient (16 colours) against
//                                    KWOGradientPaintExt, tile (a 32 x 32 bitmap) against KWOBmpDraw mode
//                                    32, stretch against mode 16, brush against FillRect (impl routine)
//   BM_FillAlpha_<impl>/128          100 tiled fills of 400 x 300 at AlphaLevel 128 against the
//                                    platform's AlphaBlend of the same fill prepared once (msimg32)
//   BM_EffectDraw_<impl>/buffered    1,000 second Draws of a buffered chain on 200 x 150 against a
//                                    BitBlt of the buffer (gdi)
//   BM_EffectChain_<impl>/unbuffered 100 Draws of every effect on 200 x 150 against the same routines
//                                    called one after the other (impl routines)
//   wine build/windows/tests/components/graphics/kwo_fill_object_report.exe
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "tests/classlib/visual/TimedReport.h"

namespace {

void MakeSurface(TBitmap& b, int w, int h, TColor color = clWhite) {
  b.SetPixelFormat(pf32bit);
  b.SetSize(w, h);
  KWOFillSolidRect(b.Canvas()->Handle(), TRect(0, 0, w, h), color);
}

}  // namespace

int main() {
  KWOStartGraphics();
  TBitmap target;
  MakeSurface(target, 800, 600);
  TCanvas* canvas = target.Canvas();
  canvas->Lock();
  const TRect area(0, 0, 400, 300);
  TBitmap tile;
  MakeSurface(tile, 32, 32, clNavy);
  KWOFillSolidRect(tile.Canvas()->Handle(), TRect(0, 0, 16, 16), clYellow);

  // ---- FillCanvas against the routine it calls ----
  TKWOFillObject fill(nullptr);
  fill.SetOptions(TKWOFillOptions{});
  fill.SetStyle(sfGradient);
  fill.Gradient()->SetColor(clNavy);
  fill.Gradient()->SetEndColor(clAqua);
  CompareTimes("FillCanvas", "routine", "/gradient",
               [&] {
                 for (int i = 0; i < 100; ++i) fill.FillCanvas(canvas, area, clWhite);
               },
               [&] {
                 for (int i = 0; i < 100; ++i)
                   KWOGradientPaintExt(canvas, area, gstVertical, &fill.Gradient()->ColorList(), nullptr, 0, 0);
               });
  fill.SetStyle(sfBitmap);
  fill.SetBitmap(&tile);
  fill.SetOptions(TKWOFillOptions{foQuickDraw});
  for (const TKWOTileMode mode : {tmTile, tmStretch}) {
    fill.SetTileMode(mode);
    const unsigned routineMode = mode == tmTile ? kKWOBmpTile : kKWOBmpStretch;
    CompareTimes("FillCanvas", "routine", mode == tmTile ? "/tile" : "/stretch",
                 [&] {
                   for (int i = 0; i < 100; ++i) fill.FillCanvas(canvas, area, clWhite);
                 },
                 [&] {
                   for (int i = 0; i < 100; ++i) KWOBmpDraw(canvas, area, &tile, routineMode, 0);
                 });
  }
  fill.SetStyle(sfBrush);
  fill.Brush()->SetColor(clTeal);
  CompareTimes("FillCanvas", "routine", "/brush",
               [&] {
                 for (int i = 0; i < 100; ++i) fill.FillCanvas(canvas, area, clWhite);
               },
               [&] {
                 canvas->Brush()->SetColor(clTeal);
                 for (int i = 0; i < 100; ++i) canvas->FillRect(area);
               });

  // ---- AlphaLevel 128 against a blend of the fill prepared once ----
  fill.SetStyle(sfBitmap);
  fill.SetTileMode(tmTile);
  fill.SetAlphaLevel(128);
  TBitmap prepared;
  MakeSurface(prepared, 400, 300);
  KWOBmpDraw(prepared.Canvas(), area, &tile, kKWOBmpTile, 0);
  HDC preparedDC = prepared.Canvas()->Handle();
  const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  CompareTimes("FillAlpha", "msimg32", "/128",
               [&] {
                 for (int i = 0; i < 100; ++i) fill.FillCanvas(canvas, area, clWhite);
               },
               [&] {
                 for (int i = 0; i < 100; ++i)
                   AlphaBlend(canvas->Handle(), 0, 0, 400, 300, preparedDC, 0, 0, 400, 300, half);
               });

  // ---- effects ----
  TBitmap picture;
  MakeSurface(picture, 200, 150, clMaroon);
  KWOBmpDraw(picture.Canvas(), TRect(0, 0, 200, 150), &tile, kKWOBmpTile, 0);
  TKWOBitmapEffectObject buffered(nullptr);
  buffered.SetSwitch(3, true);
  buffered.SetSwitch(4, true);
  TBitmap drawn;
  MakeSurface(drawn, 200, 150);
  buffered.Draw(&drawn);  // the first Draw fills the buffer
  CompareTimes("EffectDraw", "gdi", "/buffered",
               [&] {
                 for (int i = 0; i < 1000; ++i) buffered.Draw(&drawn);
               },
               [&] {
                 for (int i = 0; i < 1000; ++i)
                   BitBlt(drawn.Canvas()->Handle(), 0, 0, 200, 150, buffered.Buffer()->Canvas()->Handle(), 0, 0, SRCCOPY);
               });

  TKWOBitmapEffectObject chain(nullptr);
  for (int i = 0; i < 4; ++i) chain.SetSwitch(i, true);
  chain.SetBrightness(20);
  chain.AlphaBlend()->FillObject()->SetStyle(sfBrush);
  chain.AlphaBlend()->FillObject()->Brush()->SetColor(clBlack);
  chain.AlphaBlend()->SetStrength(0.3f);
  const TRect all(0, 0, 200, 150);
  const TPoint origin(0, 0);
  CompareTimes("EffectChain", "routines", "/unbuffered",
               [&] {
                 for (int i = 0; i < 100; ++i) chain.Draw(&picture);
               },
               [&] {
                 for (int i = 0; i < 100; ++i) {
                   KWOBmpFlipVertical(&picture, TRect(0, 0, 200, 151), &picture, origin);
                   KWOBmpFlipHorizontal(&picture, all, &picture, origin);
                   KWOBmpGrayScale(&picture, all, &picture, origin);
                   KWOBmpInvert(&picture, all, &picture, origin);
                   KWOBMPBrightness(&picture, all, &picture, origin, 20);
                   chain.AlphaBlend()->AlphaBlend(&picture);
                 }
               });
  canvas->Unlock();
  KWOEndGraphics();
  return 0;
}
