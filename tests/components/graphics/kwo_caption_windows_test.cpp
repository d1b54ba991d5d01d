// The caption routines over GDI (KWOCaptionWindows.h), on memory bitmaps with Tahoma drawn without
// antialiasing: where each style's copies land and in which colours, the disabled looks, tracing,
// rotation, clipping within the caller's clip, measuring, and glyphs and arrows beside captions.
// Text is checked by the extents of its ink, not by glyph shapes.
#include "components/graphics/KWOCaptionWindows.h"
#include "components/graphics/KWOGraphicsUnits.h"
#include "components/runtime/KWOApplication.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/ClipTestSupport.h"
#include "tests/components/graphics/RectPrinting.h"

#include <gtest/gtest.h>

namespace {

// Draws captions onto white memory bitmaps and judges the result by the position and colour of the
// pixels. TSurface supplies the bitmap and finds the bounding box of one exact colour; Caption
// sets a style, two depths and two copy colours, so that text, light copy and shadow copy can be
// told apart. The tests draw through the KWO routines and compare boxes, or compare measured
// rectangles with extents asked of GDI itself. Graphics start before the first test and end after
// the last, through an environment registered during static initialisation.
class GraphicsEnvironment : public testing::Environment {
public:
  void SetUp() override { KWOStartGraphics(); }
  void TearDown() override { KWOEndGraphics(); }
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// to make the registration run as a static initialiser, ahead of the tests.
const auto* const environment = testing::AddGlobalTestEnvironment(new GraphicsEnvironment);

// The three colours must differ from one another and from the white ground, because Ink matches by
// equality: a copy in the text's own colour would merge into the text's box.
constexpr TColor kLight = 0x0000FF;   // red
constexpr TColor kShadow = 0xFF0000;  // blue
constexpr TColor kText = 0x000000;

// A white 32-bit surface with Tahoma 11 pixels high, drawn without antialiasing, black.
struct TSurface {
  // Without antialiasing there are no blended edge pixels, so a search for the exact font colour
  // finds the whole of the text. The negative height asks for the height of the characters rather
  // than of the line cell.
  explicit TSurface(int w = 160, int h = 60) {
    MakeSurface(bitmap, w, h, clWhite);
    TFont* font = bitmap.Canvas()->Font();
    font->SetName("Tahoma");
    font->SetHeight(-11);
    font->SetQuality(fqNonAntialiased);
    font->SetColor(kText);
  }
  TCanvas* Canvas() { return bitmap.Canvas(); }
  // The bounds of the pixels of a colour (empty when there is none).
  TRect Ink(TColor color) {
    // The box starts inside out, so the first matching pixel sets all four sides. Right and Bottom
    // are exclusive: a single pixel at (20, 10) gives (20, 10, 21, 11).
    TRect box(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (PixelAt(bitmap, x, y) == color) {
          box.Left = std::min(box.Left, x);
          box.Top = std::min(box.Top, y);
          box.Right = std::max(box.Right, x + 1);
          box.Bottom = std::max(box.Bottom, y + 1);
        }
    // Left still at its starting value means that no pixel matched; the inside-out box must not
    // leave this method, since its width and height would be meaningless.
    return box.Left == INT32_MAX ? TRect() : box;
  }
  TBitmap bitmap;
};

// Index 0 is the light copy and index 1 the shadow copy, for depths and colours alike. Depths are
// cut to eight bits, so pass 0 to 255. The pointer returned is the caller's own caption, which
// lets the call stand inside a drawing call's arguments.
TKWO3DCaption* Caption(TKWO3DCaption& caption, TKWOThreeDStyle style, int ld, int sd) {
  caption.SetStyle(style);
  caption.SetDepth(0, static_cast<std::uint8_t>(ld));
  caption.SetDepth(1, static_cast<std::uint8_t>(sd));
  caption.SetColor(0, kLight);
  caption.SetColor(1, kShadow);
  return &caption;
}

// Each style's copies relative to the text: "I" is one pixel wide, so that copies two pixels apart
// do not cover each other.
TEST(KWOCaptionWindowsTest, EachStylesCopiesAndColours) {
  // The drawing below uses a light depth of 2 and a shadow depth of 3, so the differing offsets
  // show which depth moved which copy. In tdSunkenShadow the light copy goes 2 right and down and
  // the shadow 3 left and up.
  const struct {
    TKWOThreeDStyle style;
    TPoint light, shadow;  // offsets from the text's ink; (99, 99): none
  } cases[] = {
      {tdSunken, {2, 2}, {99, 99}},     {tdRaised, {-2, -2}, {99, 99}},    {tdSunkenShadow, {2, 2}, {-3, -3}},
      {tdRaisedShadow, {-2, -2}, {3, 3}}, {tdShadow, {99, 99}, {3, 3}},
  };
  for (const auto& c : cases) {
    // A new surface for each style keeps the ink of the previous one out of the boxes.
    TSurface s;
    TKWO3DCaption caption(nullptr);
    KWODrawTextExt(s.Canvas(), u"I", Caption(caption, c.style, 2, 3), TRect(20, 10, 150, 50), DT_SINGLELINE,
                   TKWODrawTextStyles{dtEnabled}, nullptr);
    const TRect text = s.Ink(kText), light = s.Ink(kLight), shadow = s.Ink(kShadow);
    // An empty text box would have its corner at (0, 0), and the offsets below would be measured
    // from there; the test stops instead.
    ASSERT_FALSE(text.IsEmpty()) << c.style;
    if (c.light.x == 99) {
      EXPECT_TRUE(light.IsEmpty()) << c.style;
    } else {
      EXPECT_EQ(light.TopLeft(), TPoint(text.Left + c.light.x, text.Top + c.light.y)) << c.style;
    }
    if (c.shadow.x == 99) {
      EXPECT_TRUE(shadow.IsEmpty()) << c.style;
    } else {
      EXPECT_EQ(shadow.TopLeft(), TPoint(text.Left + c.shadow.x, text.Top + c.shadow.y)) << c.style;
    }
  }
}

// With depth 2 the rectangle's right edge of 120 becomes 118 for the highlight, and the text moved
// two pixels right ends at 120 again. Horizontally it therefore matches the plain caption, while
// vertically it is two pixels lower.
TEST(KWOCaptionWindowsTest, RaisedMovesTheTextInARectangleNarrowerByTheDepth) {
  TSurface plain, raised;
  KWODrawTextExt(plain.Canvas(), u"Канал", nullptr, TRect(10, 10, 120, 40), DT_SINGLELINE | DT_RIGHT,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  TKWO3DCaption caption(nullptr);
  KWODrawTextExt(raised.Canvas(), u"Канал", Caption(caption, tdRaised, 2, 1), TRect(10, 10, 120, 40),
                 DT_SINGLELINE | DT_RIGHT, TKWODrawTextStyles{dtEnabled}, nullptr);
  // The highlight copy right-aligned two pixels in from the right edge, the text two right and down of it.
  const TRect text = raised.Ink(kText), light = raised.Ink(kLight);
  // Not const, because Offset changes the rectangle in place.
  TRect reference = plain.Ink(kText);
  EXPECT_EQ(text, reference.Offset(0, 2)) << "as far right as without the style, two pixels lower";
  // Left and top are the sides to compare: the highlight's first two columns and rows lie outside
  // the text's box, so the text cannot cover them. Its right and bottom sides may be hidden.
  EXPECT_EQ(light.Left, text.Left - 2);
  EXPECT_EQ(light.Top, text.Top - 2);
}

// AnsiDrawing takes the 8-bit calls with the text in Windows-1251: the same Cyrillic caption.
TEST(KWOCaptionWindowsTest, EightBitCallsDrawTheSameCaption) {
  ASSERT_NE(KWOApplication, nullptr);
  TSurface wide, narrow;
  TKWOFxCaption caption(nullptr);
  // Extra spacing makes the comparison cover the placing of letters in both kinds of call, not
  // just their shapes.
  caption.SetTracing(1);
  KWODrawTextExt(wide.Canvas(), u"Канал", &caption, TRect(10, 10, 150, 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  // The flag belongs to the shared application object and affects drawing beyond this test, so it
  // is on for one call and turned off before any check.
  KWOApplication->AnsiDrawing = true;
  KWODrawTextExt(narrow.Canvas(), u"Канал", &caption, TRect(10, 10, 150, 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  KWOApplication->AnsiDrawing = false;
  // Two empty boxes would compare equal, so the wide drawing must first be shown to have left ink.
  EXPECT_FALSE(wide.Ink(kText).IsEmpty());
  EXPECT_EQ(narrow.Ink(kText), wide.Ink(kText));
}

TEST(KWOCaptionWindowsTest, DisabledCaptions) {
  const TColor gray = static_cast<TColor>(GetSysColor(COLOR_GRAYTEXT));
  TSurface sunken, plain;
  TKWO3DCaption caption(nullptr);
  // The style is tdNone, yet a light copy is expected below: it comes from the disabled look, at
  // the light depth of 1, and not from the caption's style.
  Caption(caption, tdNone, 1, 1);
  KWODrawTextExt(sunken.Canvas(), u"I", &caption, TRect(20, 10, 150, 50), DT_SINGLELINE, TKWODrawTextStyles{dt3DDisabled},
                 nullptr);
  EXPECT_FALSE(sunken.Ink(gray).IsEmpty());
  EXPECT_TRUE(sunken.Ink(kText).IsEmpty());
  EXPECT_EQ(sunken.Ink(kLight).TopLeft(), TPoint(sunken.Ink(gray).Left + 1, sunken.Ink(gray).Top + 1));
  // The same caption object is used again, so the second drawing differs from the first in the
  // disabled style alone.
  caption.SetDisabledStyle(dsNone);
  KWODrawTextExt(plain.Canvas(), u"I", &caption, TRect(20, 10, 150, 50), DT_SINGLELINE, TKWODrawTextStyles{dt3DDisabled},
                 nullptr);
  EXPECT_FALSE(plain.Ink(kText).IsEmpty()) << "dsNone draws as enabled";
  EXPECT_TRUE(plain.Ink(gray).IsEmpty());
  EXPECT_TRUE(plain.Ink(kLight).IsEmpty());
}

TEST(KWOCaptionWindowsTest, TracingWidensByTheExtraTimesTheGaps) {
  TSurface narrow, wide;
  TKWO3DCaption caption(nullptr);
  KWODrawTextExt(narrow.Canvas(), u"IIII", &caption, TRect(10, 10, 150, 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  caption.SetTracing(3);
  KWODrawTextExt(wide.Canvas(), u"IIII", &caption, TRect(10, 10, 150, 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  // Four letters have three gaps, and three extra pixels in each make 9. The spacing after the
  // last letter adds no ink, so the box does not grow by 12.
  EXPECT_EQ(wide.Ink(kText).Width(), narrow.Ink(kText).Width() + 3 * 3);
  EXPECT_EQ(wide.Ink(kText).Left, narrow.Ink(kText).Left);
  // Character spacing is state of the device context; left at 3, it would spread later text drawn
  // on the same canvas.
  EXPECT_EQ(GetTextCharacterExtra(wide.Canvas()->Handle()), 0) << "the spacing is put back";
}

TEST(KWOCaptionWindowsTest, TurnedCaptionsRunFromTheReferencePoint) {
  // The reference point (50, 50) is the middle of the surface, which leaves room for ink in
  // whichever direction the text runs.
  TSurface up(100, 100), down(100, 100);
  TKWOFxCaption caption(nullptr);
  caption.SetAngle(90);
  KWODrawTextExt(up.Canvas(), u"Text", &caption, TRect(50, 50, 100, 100), DT_SINGLELINE, TKWODrawTextStyles{dtEnabled},
                 nullptr);
  const TRect ink = up.Ink(kText);
  EXPECT_GE(ink.Left, 50) << "to the right of the point";
  // Bottom is exclusive, so 51 allows ink in row 50, the row of the point itself, and none below.
  // The text thus lies above its rectangle, which is possible because dtClip is not given.
  EXPECT_LE(ink.Bottom, 51) << "upward";
  EXPECT_GT(ink.Height(), ink.Width());
  caption.SetAngle(270);
  KWODrawTextExt(down.Canvas(), u"Text", &caption, TRect(50, 50, 100, 100), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  const TRect turned = down.Ink(kText);
  EXPECT_LE(turned.Right, 51) << "to the left of the point";
  EXPECT_GE(turned.Top, 50) << "downward";
  // The offsets measuring sets bring a quarter turn inside its bounds.
  TRect bounds(0, 0, 0, 0);
  // Measuring has to come before drawing and with the same caption, since it leaves the offsets
  // there. Without them a caption at 90 degrees would run upward from row 10 and out of the
  // rectangle.
  caption.SetAngle(90);
  KWODrawTextCalc(u"Text", &caption, bounds, up.Canvas()->Font(), false, false, TKWOTextMargin(-1), 0);
  TSurface placed(100, 100);
  KWODrawTextExt(placed.Canvas(), u"Text", &caption, TRect(10, 10, 100, 100), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled}, nullptr);
  const TRect inside = placed.Ink(kText);
  EXPECT_GE(inside.Top, 10);
  EXPECT_GE(inside.Left, 10);
  // The extra pixel is for the exclusive edge: with bounds 20 high, the ink may end at 31 at most.
  EXPECT_LE(inside.Bottom, 10 + bounds.Height() + 1);
}

TEST(KWOCaptionWindowsTest, ClipIsWithinTheCallersClipAndPutBack) {
  TSurface s;
  const HDC dc = s.Canvas()->Handle();
  // The caller's clip covers columns 0 to 39 and the caption's starts at 30, so ink may appear in
  // columns 30 to 39 alone. SelectClipRgn copies the region, which leaves this handle usable for
  // the comparison afterwards.
  HRGN callers = CreateRectRgn(0, 0, 40, 60);
  SelectClipRgn(dc, callers);
  const TRect clip(30, 0, 160, 60);
  TKWO3DCaption caption(nullptr);
  KWODrawTextExt(s.Canvas(), u"WWWWWWWW", &caption, TRect(10, 10, 160, 40), DT_SINGLELINE,
                 TKWODrawTextStyles{dtEnabled, dtClip}, &clip);
  // A fatal failure inside the helper returns from the helper alone; this macro ends the test as
  // well.
  ASSERT_NO_FATAL_FAILURE(ExpectCallersClipBack(dc, callers));
  const TRect ink = s.Ink(kText);
  // An empty box has Left 0 and fails here, so drawing nothing does not pass for clipping.
  EXPECT_GE(ink.Left, 30) << "not left of the caption's clip";
  EXPECT_LE(ink.Right, 40) << "not right of the caller's clip";
}

TEST(KWOCaptionWindowsTest, MeasuredSizes) {
  TSurface s;
  TFont* font = s.Canvas()->Font();
  SIZE space{}, word{};
  const HDC dc = s.Canvas()->Handle();
  // Expected sizes come from GDI with the same font selected, so the table holds differences and
  // not pixel counts tied to one set of font metrics.
  SelectObject(dc, font->Handle());
  GetTextExtentPoint32W(dc, L" ", 1, &space);
  GetTextExtentPoint32W(dc, L"Канал", 5, &word);
  // An empty text, or a lone accelerator mark, measures as one space. Margin -1 adds nothing,
  // while a margin m of 0 or more adds 2m + 2: 2 for 0 and 6 for 2. With depths 1 and 2,
  // tdRaisedShadow adds their sum, 3, and tdExtrude adds 2.
  const struct {
    const char16_t* text;
    bool accelerators;
    TKWOThreeDStyle style;
    int margin;
    TSize size;
  } cases[] = {
      {u"", false, tdNone, -1, {space.cx, space.cy}},
      {u"&", true, tdNone, -1, {space.cx, space.cy}},
      {u"Канал", false, tdNone, 0, {word.cx + 2, word.cy + 2}},
      {u"Канал", false, tdNone, 2, {word.cx + 6, word.cy + 6}},
      {u"Канал", false, tdRaisedShadow, -1, {word.cx + 3, word.cy + 3}},
      {u"Канал", false, tdExtrude, -1, {word.cx + 2, word.cy + 2}},
  };
  for (const auto& c : cases) {
    TKWO3DCaption caption(nullptr);
    Caption(caption, c.style, 1, 2);
    // The rectangle goes in 500 wide and without height, and comes back with both sides fitted to
    // the text.
    TRect r(0, 0, 500, 0);
    KWODrawTextCalc(c.text, &caption, r, font, false, c.accelerators, TKWOTextMargin(c.margin), 0);
    EXPECT_EQ(TSize(r.Width(), r.Height()), c.size) << c.style << " margin " << c.margin;
  }
  TKWO3DCaption shadowed(nullptr);
  Caption(shadowed, tdRaisedShadow, 1, 2);
  EXPECT_EQ(KWOGet3DTextHeight(nullptr, font) + 3, KWOGet3DTextHeight(&shadowed, font))
      << "a missing caption measures without a style";
  // Unlike the height, the width of a missing caption is 0 and not that of plain text.
  EXPECT_EQ(KWOGet3DTextWidth(u8"Канал", nullptr, font), 0);
  EXPECT_EQ(KWOGet3DTextWidth(u8"Канал", &shadowed, font), word.cx + 3);
  shadowed.SetTracing(2);
  // Tracing is counted for all five letters, the last included, which gives 10; the inked width in
  // the tracing test grows by the gaps alone. Letters count here, not the ten bytes of the UTF-8
  // text.
  EXPECT_EQ(KWOGet3DTextWidth(u8"Канал", &shadowed, font), word.cx + 3 + 2 * 5);
  TRect aligned;
  KWOAlignTextRect(agBottomRight, u8"Канал", nullptr, TRect(0, 0, 100, 50), font, false, false, 0, aligned);
  EXPECT_EQ(aligned, TRect(100 - word.cx, 50 - word.cy, 100, 50));
}

// A 16 x 16 glyph: a green square on magenta (its bottom-left pixel), and its mask.
struct TGlyph {
  // In the mask black marks what is drawn and white what is left out. Its black square has the
  // same bounds as the green one, so both ways to transparency must give the same picture.
  TGlyph() {
    MakeSurface(bitmap, 16, 16, clFuchsia);
    bitmap.Canvas()->Brush()->SetColor(clLime);
    bitmap.Canvas()->FillRect(TRect(4, 4, 12, 12));
    mask.SetMonochrome(true);
    mask.SetSize(16, 16);
    mask.Canvas()->Brush()->SetColor(clWhite);
    mask.Canvas()->FillRect(TRect(0, 0, 16, 16));
    mask.Canvas()->Brush()->SetColor(clBlack);
    mask.Canvas()->FillRect(TRect(4, 4, 12, 12));
  }
  TBitmap bitmap, mask;
};

TEST(KWOCaptionWindowsTest, GlyphTransparentByColourOrThroughTheMask) {
  for (bool throughMask : {false, true}) {
    TSurface s;
    TGlyph glyph;
    TKWOGlyphTextLayout layout(nullptr);
    const TRect focus = KWODrawTextAndGlyph(s.Canvas(), u"OK", nullptr, TRect(0, 0, 160, 60), &glyph.bitmap,
                                            throughMask ? &glyph.mask : nullptr, &layout, false, true, true,
                                            TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE);
    // The green square keeps its bitmap coordinates, so this layout puts the glyph's corner at the
    // rectangle's corner.
    EXPECT_EQ(s.Ink(clLime), TRect(4, 4, 12, 12)) << throughMask;
    EXPECT_TRUE(s.Ink(clFuchsia).IsEmpty()) << throughMask;
    EXPECT_EQ(focus, TRect(1, 1, 159, 59));
    // Without the transparent-glyph flag the cell is copied as it is.
    TSurface copied;
    KWODrawTextAndGlyph(copied.Canvas(), u"OK", nullptr, TRect(0, 0, 160, 60), &glyph.bitmap, nullptr, &layout, false,
                        true, false, TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE);
    EXPECT_FALSE(copied.Ink(clFuchsia).IsEmpty());
  }
}

TEST(KWOCaptionWindowsTest, CalculatingReportsTheRectanglesAndDrawsNothing) {
  TSurface s;
  TGlyph glyph;
  TKWOButtonLayout layout(nullptr);  // centred
  // Goes in as the glyph's 16 x 16 area and comes back as the bounds of text and glyph together,
  // two pixels larger on each side.
  TRect glyphRect(0, 0, 16, 16);
  TKWOTextGlyphRects result;
  // Filled beforehand to show what the call does with these two entries: the first is left alone,
  // the fourth is emptied.
  result.Rects[0] = TRect(1, 2, 3, 4);
  result.Rects[3] = TRect(5, 6, 7, 8);
  KWODrawTextAndGlyphExt(s.Canvas(), u"Пуск", nullptr, TRect(0, 0, 160, 60), glyph.bitmap.Canvas(), glyphRect, nullptr,
                         clFuchsia, &layout, false, true, true, TKWODrawTextStyles{dtCalculate}, DT_SINGLELINE, result);
  EXPECT_TRUE(s.Ink(kText).IsEmpty());
  EXPECT_TRUE(s.Ink(clLime).IsEmpty());
  EXPECT_EQ(result.Rects[0], TRect(1, 2, 3, 4));
  EXPECT_TRUE(result.Rects[3].IsEmpty());
  const TRect text = result.Rects[1], place = result.Rects[2];
  EXPECT_EQ(place.Width(), 16);
  EXPECT_EQ(text.Left, place.Right + 2) << "taRight: the text right of the glyph, spacing 2";
  // Halving drops the remainder when the sum is odd, hence the tolerance of one around 80, the
  // middle of 160.
  EXPECT_NEAR((place.Left + text.Right) / 2, 80, 1) << "the block centred";
  EXPECT_EQ(glyphRect, TRect(std::min(text.Left, place.Left) - 2, std::min(text.Top, place.Top) - 2,
                             std::max(text.Right, place.Right) + 2, std::max(text.Bottom, place.Bottom) + 2));
}

TEST(KWOCaptionWindowsTest, ArrowBesideTheText) {
  TSurface s;
  TKWOButtonLayout layout(nullptr);
  layout.SetArrow(true);
  // A colour other than the text's lets Ink find the arrow by itself.
  layout.SetArrowColor(kShadow);
  TKWOTextGlyphRects result;
  // With no glyph the rectangle is empty, but it must be a variable because the call writes to it.
  TRect none;
  KWODrawTextAndGlyphExt(s.Canvas(), u"Меню", nullptr, TRect(0, 0, 160, 60), nullptr, none, nullptr, clNone, &layout,
                         false, true, false, TKWODrawTextStyles{dtEnabled}, DT_SINGLELINE, result);
  const TRect arrow = s.Ink(kShadow);
  EXPECT_EQ(arrow.Width(), 5);
  EXPECT_EQ(arrow.Height(), 3);
  EXPECT_EQ(arrow.Left, result.Rects[1].Right + 3) << "at the indent right of the text";
}

// The typed text: once, over a shadow copy two pixels right and down in the button shadow colour,
// or over a highlight copy one pixel left and up in the button highlight colour; the canvas's font
// colour is the text's again afterwards. Both forms, on a green ground that shows the highlight.
TEST(KWOCaptionWindowsTest, TypedTextCopiesAndTheFontColourKept) {
  // Pixels read back hold plain RGB values, so the system colours are resolved before they are
  // compared.
  const TColor shadow = ColorToRGB(clBtnShadow), highlight = ColorToRGB(clBtnHighlight);
  const struct {
    TKWOTextDrawType type;
    TColor copy;
    TPoint offset;
  } cases[] = {{tdtNormal, clNone, {}}, {tdtShadowed, shadow, {2, 2}}, {tdtRaised, highlight, {-1, -1}}};
  for (bool wide : {true, false}) {
    for (const auto& c : cases) {
      TSurface s;
      s.Canvas()->Brush()->SetColor(clGreen);
      s.Canvas()->FillRect(TRect(0, 0, 160, 60));
      // The brush is cleared once the ground is painted, so that the text drawn last brings no
      // background of its own to cover the copy beneath it.
      s.Canvas()->Brush()->SetStyle(bsClear);
      const TRect rect(20, 10, 150, 50);
      if (wide) KWODrawTypedTextW(s.Canvas(), rect, u"I", DT_SINGLELINE, c.type);
      else KWODrawTypedText(s.Canvas(), rect, "I", DT_SINGLELINE, c.type);
      const TRect text = s.Ink(kText);
      ASSERT_FALSE(text.IsEmpty()) << c.type;
      EXPECT_EQ(s.Canvas()->Font()->Color(), kText) << c.type;
      if (c.copy == clNone) {
        EXPECT_EQ(s.Ink(shadow), TRect()) << "wide " << wide;
        EXPECT_EQ(s.Ink(highlight), TRect()) << "wide " << wide;
        continue;
      }
      TRect expected = text;
      // For text ink starting at (24, 13), the shadow's box must start at (26, 15) and the
      // highlight's at (23, 12), with the text's size.
      expected.Offset(c.offset.x, c.offset.y);
      EXPECT_EQ(s.Ink(c.copy), expected) << c.type << " wide " << wide;
    }
  }
}

}  // namespace
