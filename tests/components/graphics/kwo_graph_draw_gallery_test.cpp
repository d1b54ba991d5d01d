// The reviewed gallery of the drawing routines: the 15 standard frames, 3D frames, the 14 button
// faces up, hot and down, arrows, smooth lines, the 10 gradients, backgrounds and transparent,
// masked, disabled, gray and alpha glyphs, in one window. Its pixels must match
// tests/components/graphics/kwo_graph_draw_gallery.png within the reviewed-image tolerance
// (ScreenshotPng.h); the image taken is written beside the test program.
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOGraphUtilsWindows.h"
#include "components/runtime/KWOUnits.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 16 x 16 glyph: a blue square with a black border and a red diagonal on magenta.
void MakeGlyph(TBitmap& b) {
  // Format and size come first, and the device context is taken from the finished bitmap.
  b.SetPixelFormat(pf32bit);
  b.SetSize(16, 16);
  HDC dc = b.Canvas()->Handle();
  KWOFillSolidRect(dc, TRect(0, 0, 16, 16), clFuchsia);
  // The order makes the border: blue covers all but one pixel of the black square on each side.
  // The outer two pixels remain magenta, the colour named as transparent below.
  KWOFillSolidRect(dc, TRect(2, 2, 14, 14), clBlack);
  KWOFillSolidRect(dc, TRect(3, 3, 13, 13), clBlue);
  for (int i = 3; i < 13; ++i) SetPixel(dc, i, i, RGB(255, 0, 0));
  b.SetTransparentColor(clFuchsia);
}

void PaintGallery(TCanvas* canvas) {
  // The canvas and its device context share one surface, so later calls may use either. The
  // background must come first because the alpha routines at the end blend with what is already
  // there.
  HDC dc = canvas->Handle();
  KWOFillSolidRect(dc, TRect(0, 0, 700, 460), clBtnFace);

  // Standard frames.
  for (int i = 0; i <= lsDoubleLowered; ++i) {
    // Frames are 40 wide at a step of 45; the fifteenth ends at 8 + 14 * 45 + 40 = 678, within the
    // 700 filled above. The loop needs the border styles to be numbered from 0 without gaps.
    TRect r(8 + i * 45, 8, 8 + i * 45 + 40, 32);
    KWODrawStdFrame(canvas, r, static_cast<TKWOBorderStyle>(i), 0);
  }
  // 3D frames, widths 1 and 2; button frames; a shadow frame.
  const TKWOBevelStyle bevels[] = {bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvFlat};
  for (int i = 0; i < 12; ++i) {
    TRect r(8 + i * 45, 40, 8 + i * 45 + 40, 64);
    // The remainder picks the bevel and the quotient the width: i = 7 gives bvRaised with width 2.
    // The twelfth frame ends at 543, so the button frames can start at 548.
    KWODrawFrame3D(canvas, r, bevels[i % 6], clBtnHighlight, clBtnShadow, 1 + i / 6);
  }
  KWODrawButtonFrame(dc, TRect(548, 40, 588, 64), true, false, clBtnFace, false, kKWOAllBorderSides);
  KWODrawButtonFrame(dc, TRect(593, 40, 633, 64), false, true, static_cast<TColor>(RGB(90, 140, 200)), false,
                     kKWOAllBorderSides);
  TRect shadow(638, 40, 684, 68);
  KWODrawFrameShadow(canvas, shadow, clBlack, clGray, clBtnFace, 3, 1, false, 0);

  // Faces: the 14 styles up, hot and down.
  for (int s = 0; s <= ubsWin40Ext; ++s) {
    const auto style = static_cast<TKWOUserButtonStyle>(s);
    const TKWOButtonState states[] = {bsUp, bsMouseOver, bsDown};
    for (int k = 0; k < 3; ++k) {
      TRect r(8 + s * 48, 74 + k * 28, 8 + s * 48 + 44, 74 + k * 28 + 24);
      // The middle row is the hot one, and it is passed both as an argument and as an option bit.
      // The 3D bit goes to ubsWin40 alone.
      const std::uint16_t options = (s == ubsWin40 ? kKWOFace3D : 0) | (k == 1 ? kKWOFaceHot : 0);
      KWODrawBtnFaceExt(nullptr, canvas, k == 1, r, style, states[k], options, clBtnFace, ttmNone);
    }
  }

  // Arrows, enabled and disabled; smooth lines.
  for (int d = 0; d < 4; ++d) {
    KWODrawArrow(canvas, static_cast<TKWOArrowDir>(d), TRect(8 + d * 20, 164, 24 + d * 20, 180), clBlack, true);
    // The disabled arrows are the same four moved 80 to the right, past the last enabled one,
    // which ends at 84.
    KWODrawArrow(canvas, static_cast<TKWOArrowDir>(d), TRect(88 + d * 20, 164, 104 + d * 20, 180), clBlack, false);
  }
  // KWODrawSmoothLine takes a bitmap, so the lines are drawn aside and copied over. The first
  // three join end to end at (60, 3) and (100, 21); the fourth crosses them, which shows smoothing
  // over pixels already drawn.
  TBitmap lines;
  lines.SetPixelFormat(pf32bit);
  lines.SetSize(160, 24);
  KWOFillSolidRect(lines.Canvas()->Handle(), TRect(0, 0, 160, 24), clWindow);
  KWODrawSmoothLine(&lines, 2, 20, 60, 3, clNavy);
  KWODrawSmoothLine(&lines, 60, 3, 100, 21, clMaroon);
  KWODrawSmoothLine(&lines, 100, 21, 158, 12, clGreen);
  KWODrawSmoothLine(&lines, 5, 2, 150, 22, clBlack);
  canvas->Draw(176, 160, &lines);

  // The ten gradients.
  for (int g = 0; g <= gstTopRightDiagonal; ++g)
    KWOGradientPaint(canvas, TRect(8 + g * 66, 192, 8 + g * 66 + 60, 242), clNavy, clAqua, 24,
                     static_cast<TKWOGradientStyle>(g), kKWOGradientClip, 0);
  const TColor stops[] = {clRed, clYellow, clLime, clBlue};
  // The 4 is the number of stops in the array and must change with it; 32 is the number of colours
  // asked for.
  KWOSuperGradientPaint(canvas, TRect(8, 248, 658, 258), stops, 4, 32, gstHorizontal, 0, 0);

  // Backgrounds.
  TBitmap glyph, image, mask;
  MakeGlyph(glyph);
  const TKWOBackgroundType kinds[] = {bgtTileBitmap, bgtStretchBitmap, bgtCenterBitmap, bgtTopLeftBitmap, bgtColorFill};
  for (int k = 0; k < 5; ++k) {
    const TRect r(8 + k * 70, 266, 8 + k * 70 + 64, 306);
    // Each cell is 64 x 40, four glyphs wide but two and a half high, so its height is no whole
    // number of tiles.
    KWOExtDrawBkgnd(dc, TRect(4, 4, 0, 0), r, r, r, false, clCream, clNone, &glyph, kinds[k]);
  }
  KWOExtDrawBkgnd2(dc, TRect(358, 266, 422, 306), TRect(358, 266, 422, 306), TPoint(5, 3), clCream, &glyph,
                   bgtTileBitmap);
  KWOFillSolidRect(dc, TRect(428, 266, 492, 306), clWhite);
  KWOFillPattern(dc, TRect(428, 266, 492, 306), &glyph);
  KWOFillTexture(dc, TRect(498, 266, 562, 306), &glyph, TPoint(8, 8));

  // Glyphs: transparent, masked, brush copy, tiled transparent, stretched; disabled, embossed,
  // gray and four-level gray; alpha copies and an alpha fill.
  KWOBmpCreateMasks(&glyph, &image, &mask, clFuchsia);
  TRect drawn;
  // The three modes take their source differently: transparent uses the glyph's canvas and a key
  // colour, masked uses the prepared image with the mask's canvas, and brush copy has no source
  // canvas but the bitmap itself.
  KWOBmpDrawExt(canvas, TRect(8, 316, 24, 332), glyph.Canvas(), TRect(0, 0, 16, 16), kKWOBmpTransparent, clFuchsia,
                nullptr, nullptr, drawn);
  KWOBmpDrawExt(canvas, TRect(32, 316, 48, 332), image.Canvas(), TRect(0, 0, 16, 16), kKWOBmpMasked, clNone, nullptr,
                mask.Canvas(), drawn);
  KWOBmpDrawExt(canvas, TRect(56, 316, 72, 332), nullptr, TRect(0, 0, 16, 16), kKWOBmpBrushCopy, clYellow, nullptr,
                &glyph, drawn);
  KWOBmpDraw(canvas, TRect(80, 316, 136, 348), &glyph, kKWOBmpTile | kKWOBmpTransparent, clFuchsia);
  // A 48 x 48 target enlarges the glyph three times in both directions.
  KWOBmpDraw(canvas, TRect(144, 316, 192, 364), &glyph, kKWOBmpStretch | kKWOBmpTransparent, clFuchsia);
  KWOBmpDrawTransparent(canvas, 200, 316, &glyph, clFuchsia);
  TBitmap disabled, embossed, gray, fourLevel;
  // KWOBmpDrawDisabledState draws onto a surface it is given, so one in the face colour is
  // prepared, two pixels larger than the glyph.
  KWOBmpCreateFromRect(&disabled, TRect(0, 0, 18, 18), clBtnFace);
  KWOBmpDrawDisabledState(&glyph, &disabled, 0, 0);
  canvas->Draw(224, 316, &disabled);
  // KWOSetDisabled and KWOSetGrayscaleDisabled change the bitmap they get, so they work on copies;
  // the glyph itself is needed again for the alpha copy below.
  embossed.Assign(&glyph);
  KWOSetDisabled(&embossed);
  canvas->Draw(248, 316, &embossed);
  gray.Assign(&glyph);
  KWOSetGrayscaleDisabled(&gray);
  canvas->Draw(272, 316, &gray);
  KWOBmpCreateGrayscale(&fourLevel, &glyph);
  canvas->Draw(296, 316, &fourLevel);
  TBitmap solid;
  KWOBmpCreateFromRect(&solid, TRect(0, 0, 48, 32), clRed);
  KWOAlphaCopyRect(dc, TRect(320, 316, 368, 348), solid.Canvas()->Handle(), TRect(0, 0, 48, 32), 128, true);
  // Source and target sizes differ here, so this copy also scales: 16 x 16 becomes 48 x 32, three
  // times across and twice down.
  KWOAlphaCopyRect(dc, TRect(376, 316, 424, 348), glyph.Canvas()->Handle(), TRect(0, 0, 16, 16), 192, true);
  KWOAlphaFillRect(canvas, TRect(432, 316, 480, 348), clNavy, 96);
}

TEST(KWOGraphDrawGalleryTest, MatchesTheReviewedImage) {
  // The runtime is started before the form exists and ended after the form is deleted, so the
  // drawing routines run inside that span.
  KWOStartRuntime();
  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(u8"Рамки, кнопки, градиенты");
  // The lowest drawing ends at y = 364. A further row needs a taller form, because the capture
  // takes the client area.
  form->SetBounds(30, 30, 706, 400);
  // Drawing happens in the paint event, so a repaint produces the whole picture again. The handler
  // keeps the form's pointer and is used while the form lives.
  form->OnPaint = TNotifyEvent::FromFunction([form](TObject*) { PaintGallery(form->Canvas()); });
  form->Show();
  SetForegroundWindow(form->Handle());
  // Messages are let through before the capture, so that the window gets the chance to paint
  // itself.
  Pump(200);
  // The image is taken while the window exists and outlives it, so the comparison can wait until
  // form and runtime are gone.
  const RgbImage actual = CaptureClientOnceShown(form->Handle());
  delete form;
  KWOEndRuntime();

  EXPECT_EQ(CompareWithReviewedImage(actual,
                                     std::string(KESTRUM_TOP) + "/tests/components/graphics/kwo_graph_draw_gallery.png",
                                     BesideTheProgram("kwo_graph_draw_gallery.actual.png")),
            "");
}

}  // namespace
