// The reviewed gallery of captions, bevels, glyphs, image lists and bitmap effects: the eleven 3D
// styles, Fx captions at 0, 45, 90 and 270 degrees, the eight glyph-and-text arrangements, the four
// bevel modes, an image list in each drawing style, a glyph's states and the pixel routines' effects.
// Its pixels must match tests/components/graphics/kwo_images_gallery.png within the reviewed-image
// tolerance (ScreenshotPng.h); the image taken is written beside the test program.
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/KWOBmpWindows.h"
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOGlyphWindows.h"
#include "components/graphics/KWOImageListItemWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace {

// Paints the whole gallery into one shown form, captures the client area and compares it with the
// stored picture. The section painters run from top to bottom: each takes the y where it starts
// and returns the y where the next one starts, so a change of height in one moves everything below
// it. They share the canvas, and each relies on the font and brush its predecessors left, which is
// why they put them back before returning. The test builds the pictures, the image list and the
// glyph once, and the form's paint handler only borrows them, so painting again gives the same
// result.
constexpr int kLeft = 8;

// The clear brush keeps the text from painting a box behind itself. Afterwards the brush is solid
// and the font has the window text colour whatever they were before, so callers set their own
// colours after this call.
void Label(TCanvas* canvas, int x, int y, const char* text) {
  canvas->Font()->SetColor(clGray);
  canvas->Brush()->SetStyle(bsClear);
  canvas->TextOut(x, y, AnsiString(text));
  canvas->Brush()->SetStyle(bsSolid);
  canvas->Font()->SetColor(clWindowText);
}

// A 16 x 16 picture on magenta (its transparent colour): a coloured disc with a dark ring.
void Picture(TBitmap& bitmap, TColor color) {
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(16, 16);
  TCanvas* c = bitmap.Canvas();
  c->Brush()->SetColor(clFuchsia);
  c->FillRect(TRect(0, 0, 16, 16));
  c->Brush()->SetColor(color);
  c->Pen()->SetColor(clNavy);
  // The disc stops one pixel short of the edges, so the corners and a thin margin stay magenta and
  // later count as transparent.
  c->Ellipse(TRect(1, 1, 15, 15));
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(clWhite);
  c->Ellipse(TRect(5, 4, 9, 8));
}

// Lays the eleven styles out in rows of four. Style 10 falls in column 2 of row 2, at x = 8 + 2 *
// 160 = 328 and y = top + 16 + 2 * 28. The three rows and the gaps make the section 106 pixels
// high.
int PaintStyles(TCanvas* canvas, int top) {
  Label(canvas, kLeft, top, "3D styles (LightDepth 1, ShadowDepth 2, red light, navy shadow)");
  static const char16_t* const names[] = {u"tdNone",         u"tdSunken",       u"tdRaised",
                                          u"tdSunkenShadow", u"tdRaisedShadow", u"tdPColorSunken",
                                          u"tdPColorRaised", u"tdShadow",       u"tdOutline",
                                          u"tdExtrude",      u"tdExtrudeEnh"};
  canvas->Font()->SetHeight(-16);
  canvas->Font()->SetStyle({fsBold});
  // The index is cast straight to the style, so the names must stand in the order in which
  // TKWOThreeDStyle declares its values; otherwise a sample shows a style under another one's
  // name.
  for (int i = 0; i < 11; ++i) {
    TKWO3DCaption caption(nullptr);
    caption.SetStyle(static_cast<TKWOThreeDStyle>(i));
    // Index 0 is the light and index 1 the shadow, for the depths as well as for the colours set
    // below.
    caption.SetDepth(0, 1);
    caption.SetDepth(1, 2);
    caption.SetColor(0, clRed);
    caption.SetColor(1, clNavy);
    caption.SetOrientation(toBottomRight);
    const int x = kLeft + (i % 4) * 160, y = top + 16 + (i / 4) * 28;
    canvas->Brush()->SetColor(clSilver);
    KWODrawTextExt(canvas, names[i], &caption, TRect(x, y, x + 156, y + 26), DT_SINGLELINE | DT_VCENTER,
                   TKWODrawTextStyles{dtEnabled}, nullptr);
  }
  // Back to the plain 11-pixel font the form was given; the following sections draw and measure
  // with the canvas font and would otherwise come out bold and larger.
  canvas->Font()->SetStyle({});
  canvas->Font()->SetHeight(-11);
  canvas->Brush()->SetColor(clWindow);
  return top + 16 + 3 * 28 + 6;
}

// Four framed cells of 90 x 70 pixels stand 100 apart, so x has reached 408 when the samples
// without a frame follow in a fifth column.
int PaintRotations(TCanvas* canvas, int top) {
  Label(canvas, kLeft, top, "Fx captions at 0, 45, 90 and 270 degrees, placed by measuring");
  int x = kLeft;
  for (int angle : {0, 45, 90, 270}) {
    TKWOFxCaption caption(nullptr);
    caption.SetAngle(angle);
    TRect bounds(0, 0, 0, 0);
    KWODrawTextCalc(u"Канал 1", &caption, bounds, canvas->Font(), false, false, TKWOTextMargin(-1), 0);
    const TRect cell(x, top + 16, x + 90, top + 16 + 70);
    canvas->Brush()->SetColor(clSilver);
    canvas->FrameRect(cell);
    canvas->Brush()->SetColor(clWindow);
    KWODrawTextExt(canvas, u"Канал 1", &caption, TRect(cell.Left + 4, cell.Top + 4, cell.Right, cell.Bottom),
                   DT_SINGLELINE, TKWODrawTextStyles{dtEnabled}, nullptr);
    x += 100;
  }
  // Disabled looks beside them.
  TKWO3DCaption caption(nullptr);
  // These two calls pass style sets without dtEnabled, which gives the disabled looks. They share
  // one caption object, so tracing is switched on only after both are drawn.
  KWODrawTextExt(canvas, u"dsAuto, 3D", &caption, TRect(x, top + 20, x + 140, top + 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dt3DDisabled}, nullptr);
  KWODrawTextExt(canvas, u"dsStandard", &caption, TRect(x, top + 44, x + 140, top + 64), DT_SINGLELINE,
                 TKWODrawTextStyles{}, nullptr);
  caption.SetTracing(3);
  KWODrawTextExt(canvas, u"Tracing 3", &caption, TRect(x, top + 68, x + 140, top + 88), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  // The last sample of the fifth column ends at top + 88, still above the top + 94 returned here.
  return top + 16 + 70 + 8;
}

// Draws two rows of four cells, the arrangement again being the index cast to the enum.
// Arrangement 5 lies at x = 8 + 160 and y = top + 16 + 50. Only 6 and 7 get an arrow, one beside
// the text and one beside the glyph.
int PaintArrangements(TCanvas* canvas, int top, TBitmap& glyph) {
  Label(canvas, kLeft, top, "Glyph and text: the eight arrangements (centred; arrows on the last two)");
  for (int i = 0; i < 8; ++i) {
    TKWOButtonLayout layout(nullptr);
    layout.SetAlignText2Glyph(static_cast<TKWOTextArrange>(i));
    if (i >= 6) {
      layout.SetArrow(true);
      layout.SetArrowPosition(i == 6 ? apRightText : apLeftGlyph);
    }
    const int x = kLeft + (i % 4) * 160, y = top + 16 + (i / 4) * 50;
    const TRect cell(x, y, x + 150, y + 46);
    canvas->Brush()->SetColor(clSilver);
    canvas->FrameRect(cell);
    canvas->Brush()->SetStyle(bsClear);
    static const char16_t* const names[] = {u"taLeft", u"taLeftTop", u"taRight", u"taRightTop",
                                            u"taTop",  u"taTopLeft", u"taBottom", u"taBottomLeft"};
    KWODrawTextAndGlyph(canvas, names[i], nullptr, cell, &glyph, nullptr, &layout, false, true, true,
                        TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE);
    // FrameRect draws with the brush, so the clear style needed for the text must not reach the
    // next cell or the next section.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWindow);
  }
  return top + 16 + 2 * 50 + 6;
}

// Each bevel is a fresh object, so a mode shows its own settings over the defaults and nothing
// carries over from the one before.
int PaintBevels(TCanvas* canvas, int top) {
  Label(canvas, kLeft, top, "Bevels: custom, standard, edge (top and bottom), windows");
  for (int i = 0; i < 4; ++i) {
    TKWOBevel bevel(nullptr);
    switch (i) {
      case 0:
        bevel.SetStyleOuter(bvRaised);
        bevel.SetWidth(1, 2);
        bevel.SetStyleInner(bvFrameLowered);
        bevel.SetBorderWidth(2);
        bevel.SetColor(0, clTeal);
        break;
      case 1:
        bevel.SetMode(bmStandard);
        bevel.SetStyle(lsRaised);
        break;
      case 2:
        bevel.SetMode(bmEdge);
        bevel.SetBorderSides({fsTop, fsBottom});
        bevel.SetEdgeStyle(etBump);
        break;
      default:
        bevel.SetMode(bmWindows);
        bevel.SetBorderSpace(2);
        bevel.SetColor(0, clYellow);
        break;
    }
    const int x = kLeft + i * 160;
    canvas->Brush()->SetColor(clBtnFace);
    // PaintBevel returns the rectangle left inside the bevel. Filling it with white makes a wrong
    // inner size visible in the picture as well as a wrong edge.
    const TRect inner = bevel.PaintBevel(canvas, TRect(x, top + 16, x + 150, top + 16 + 44), false);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(inner);
  }
  canvas->Brush()->SetColor(clWindow);
  return top + 16 + 44 + 8;
}

// Draws the images of the list once per look, then the glyph's states. With three images a look
// takes 3 * 22 + 10 = 76 pixels, so the five looks end at x = 388 and the states start at 398. The
// item keeps the last look set, which does no harm because every draw sets style and type first.
int PaintImageList(TCanvas* canvas, int top, TKWOImageListItem& item, TKWOGlyph& glyph) {
  Label(canvas, kLeft, top, "Image list: normal on silver, transparent, selected, focus, mask; glyph states");
  static const struct {
    TKWODrawingStyle style;
    TKWOImageType type;
  } looks[] = {{dsNormal, itImage}, {dsTransparent, itImage}, {dsSelected, itImage}, {dsFocus, itImage},
               {dsTransparent, itMask}};
  int x = kLeft;
  for (const auto& look : looks) {
    for (int i = 0; i < item.GetCount(); ++i) {
      item.SetDrawingStyle(look.style);
      item.SetImageType(look.type);
      // The green ground reaches two pixels beyond the 16 x 16 image on each side, so it shows
      // which pixels the look leaves unpainted.
      canvas->Brush()->SetColor(clMoneyGreen);
      canvas->FillRect(TRect(x, top + 16, x + 20, top + 36));
      item.Draw(canvas, x + 2, top + 18, i);
      x += 22;
    }
    x += 10;
  }
  canvas->Brush()->SetColor(clWindow);
  // The states of a five-cell glyph, and of a one-cell glyph in the explorer style.
  x += 10;
  for (TKWOButtonState state : {bsUp, bsDisabledUp, bsMouseOver, bsOptionSet, bsDown}) {
    TBitmap image;
    glyph.GetStateBitmap(state, &image);
    // A state without an image leaves a gap, since x advances anyway and the other states keep
    // their places.
    if (!image.Empty()) canvas->Draw(x, top + 18, &image);
    x += 20;
  }
  return top + 16 + 24;
}

// Runs each pixel routine on the same source and draws the results in a row. Seven pictures of 48
// pixels with gaps of 8 put the turned one at x = 8 + 7 * 56 = 400.
int PaintEffects(TCanvas* canvas, int top) {
  Label(canvas, kLeft, top, "Bitmap routines: source, blend 0.5, gray, invert, brightness +80, flips, turn 30 degrees");
  TBitmap source;
  source.SetPixelFormat(pf24bit);
  source.SetSize(48, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x)
      source.Canvas()->SetPixels(x, y, KWOGetColor(static_cast<std::uint8_t>(x * 5), static_cast<std::uint8_t>(y * 8),
                                                   static_cast<std::uint8_t>(x < 24 ? 200 : 40)));
  TBitmap other;
  other.SetPixelFormat(pf24bit);
  other.SetSize(48, 32);
  other.Canvas()->Brush()->SetColor(clYellow);
  other.Canvas()->FillRect(TRect(0, 0, 48, 32));
  other.Canvas()->Brush()->SetColor(clPurple);
  other.Canvas()->FillRect(TRect(8, 8, 40, 24));
  const TRect all(0, 0, 48, 32);
  int x = kLeft;
  const auto show = [&](TBitmap& b) {
    canvas->Draw(x, top + 16, &b);
    x += b.Width() + 8;
  };
  show(source);
  // One target serves six routines, so each result must be shown before the next call overwrites
  // it.
  TBitmap t;
  t.SetPixelFormat(pf24bit);
  t.SetSize(48, 32);
  KWOBmpAlphaBlend(&source, &other, all, TPoint(0, 0), &t, 0.5f, TPoint(0, 0));
  show(t);
  KWOBmpGrayScale(&source, all, &t, TPoint(0, 0));
  show(t);
  KWOBmpInvert(&source, all, &t, TPoint(0, 0));
  show(t);
  KWOBMPBrightness(&source, all, &t, TPoint(0, 0), 80);
  show(t);
  KWOBmpFlipHorizontal(&source, &t);
  show(t);
  KWOBmpFlipVertical(&source, &t);
  show(t);
  TBitmap turned;
  // The angle is in radians. The target gets no size here; its width and height are read only
  // after the call.
  KWOBmpRotate(&source, &turned, std::numbers::pi / 6);
  show(turned);
  return top + 16 + turned.Height() + 8;
}

// With the fixed section heights the tops are 6, 112, 206, 328, 396 and 436.
void PaintGallery(TCanvas* canvas, TKWOImageListItem& item, TKWOGlyph& glyph, TBitmap& picture) {
  int top = 6;
  top = PaintStyles(canvas, top);
  top = PaintRotations(canvas, top);
  top = PaintArrangements(canvas, top, picture);
  top = PaintBevels(canvas, top);
  top = PaintImageList(canvas, top, item, glyph);
  PaintEffects(canvas, top);
}

TEST(KWOImagesGalleryTest, MatchesTheReviewedImage) {
  TBitmap picture;
  Picture(picture, clLime);
  TKWOImageListItem item(nullptr);
  item.SetMaskedState(true);
  item.SetBkColor(clSilver);
  item.SetBlendColor(clBlue);
  for (TColor color : {clLime, clRed, clAqua}) {
    TBitmap b;
    Picture(b, color);
    item.AddMasked(&b, clFuchsia);
  }
  // Five cells of 16 pixels lie side by side at 0, 16, 32, 48 and 64, each with the magenta ground
  // of its picture.
  TBitmap strip;
  strip.SetPixelFormat(pf24bit);
  strip.SetSize(80, 16);
  int cell = 0;
  for (TColor color : {clLime, clGray, clYellow, clBlue, clRed}) {
    TBitmap b;
    Picture(b, color);
    strip.Canvas()->Draw(cell, 0, &b);
    cell += 16;
  }
  TKWOGlyph glyph;
  glyph.SetGlyph(&strip);

  auto* form = new TForm(nullptr);
  form->SetBorderStyle(bsDialog);
  form->SetCaption(u8"Подписи, рамки, значки, списки изображений");
  form->SetBounds(40, 40, 660, 600);
  form->SetColor(clWindow);
  form->Font()->SetName("Tahoma");
  form->Font()->SetHeight(-11);
  // The handler captures by reference, so the form has to be deleted before the locals it paints
  // go out of scope.
  form->OnPaint = TNotifyEvent::FromFunction([&](TObject*) { PaintGallery(form->Canvas(), item, glyph, picture); });
  form->Show();
  SetForegroundWindow(form->Handle());
  Pump(200);
  // The capture needs the window's handle, so it comes before the form is deleted; the comparison
  // then works on the copied pixels alone.
  const RgbImage actual = CaptureClientOnceShown(form->Handle());
  delete form;

  EXPECT_EQ(CompareWithReviewedImage(actual,
                                     std::string(KESTRUM_TOP) + "/tests/components/graphics/kwo_images_gallery.png",
                                     BesideTheProgram("kwo_images_gallery.actual.png")),
            "");
}

}  // namespace
