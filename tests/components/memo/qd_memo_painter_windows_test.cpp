// The memo's painting under Wine on a 32-bit bitmap: selection extents, the tab grid, the end-of-text
// mark, nothing painted inside an update, only the painted lines formatted, the background tile
// anchored to the text, and a reviewed image of a highlighted memo.
#include "components/memo/QdMemoPainterWindows.h"

#include "classlib/visual/Graphics.h"
#include "tests/classlib/visual/ScreenshotPng.h"
#include "tests/components/memo/RecordingServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

constexpr int W = 400, H = 200;

// A model measuring with Tahoma (never anti-aliased) on a memory device context, painted into a
// 32-bit bitmap of W x H.
struct TPainted {
  HDC Measure = CreateCompatibleDC(nullptr);
  HDC Dc = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = nullptr;
  std::uint32_t* Bits = nullptr;
  HGDIOBJ Old = nullptr;
  LOGFONTW Font{};
  std::unique_ptr<TqdGdiMetrics> Metrics;
  TRecordingServices Window;
  TQuendaMemoModel Memo;
  TqdMemoPainter Painter{Memo};
  TqdPaintStyle Style;

  explicit TPainted(TqdUpdateMode mode = umImmediate) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Bitmap = CreateDIBSection(Dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    Bits = static_cast<std::uint32_t*>(bits);
    Old = SelectObject(Dc, Bitmap);
    Font.lfHeight = -13;
    Font.lfCharSet = DEFAULT_CHARSET;
    Font.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyW(Font.lfFaceName, L"Tahoma");
    Metrics = std::make_unique<TqdGdiMetrics>(Measure, Font, Font);
    Window.Client = TRect(0, 0, W, H);
    Memo.SetServices(&Window);
    Memo.SetMeasure(Metrics.get());
    Memo.SetClientWidth(W);
    Memo.SetUpdateMode(mode);
    Memo.FontChanged();
    Painter.SetFonts(Font, Font);
    Style.Color = clWhite;
    Style.FontColor = clBlack;
    Memo.SetSelBackColor(clNavy);
    Memo.SetSelTextColor(clWhite);
  }
  ~TPainted() {
    Memo.SetMeasure(nullptr);
    Metrics.reset();
    DeleteDC(Measure);
    SelectObject(Dc, Old);
    DeleteObject(Bitmap);
    DeleteDC(Dc);
  }
  void Load(std::u16string_view text) {
    TStringStream stream(AnsiString(Utf16Bytes(text)));
    Memo.LoadFromStream(&stream);
  }
  bool Paint(TRect rect = TRect(0, 0, W, H)) { return Painter.Paint(Dc, rect, Style); }
  std::uint32_t Pixel(int x, int y) const { return Bits[y * W + x] & 0xFFFFFF; }
  void Clear(std::uint32_t rgb) {
    for (int i = 0; i < W * H; ++i) Bits[i] = rgb;
  }
  int Height() const { return Memo.LineHeight(); }
  // The first column of a row band (lines' y from..to) where a pixel differs from the background.
  int FirstInk(int y0, int y1, std::uint32_t background = 0xFFFFFF) const {
    for (int x = 0; x < W; ++x)
      for (int y = y0; y < y1; ++y)
        if (Pixel(x, y) != background) return x;
    return -1;
  }
  RgbImage Image() const {
    RgbImage image;
    image.width = W;
    image.height = H;
    for (int i = 0; i < W * H; ++i) {
      image.rgb.push_back(static_cast<std::uint8_t>(Bits[i] >> 16));
      image.rgb.push_back(static_cast<std::uint8_t>(Bits[i] >> 8));
      image.rgb.push_back(static_cast<std::uint8_t>(Bits[i]));
    }
    return image;
  }
};

TEST(QdMemoPainter, StreamSelectionReachesTheRightEdgeOnlyWithFullLineSelect) {
  for (bool full : {false, true}) {
    TPainted t;
    t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoWindowsSelColors} +
                      (full ? TQuendaMemoOptions{qdoFullLineSelect} : TQuendaMemoOptions{}));
    t.Memo.SetHideSelection(false);
    t.Load(u"abc\r\nabcdef\r\nab\r\nxyz");
    t.Memo.Select(1, 12);  // from "b" of the first line into the third
    ASSERT_TRUE(t.Paint());
    const int h = t.Height();
    const std::uint32_t navy = 0x000080;  // clNavy as a DIB pixel (0xRRGGBB)
    EXPECT_EQ(t.Pixel(W - 3, h / 2) == navy, full) << full;
    EXPECT_EQ(t.Pixel(W - 3, h + h / 2) == navy, full) << full;
    EXPECT_NE(t.Pixel(W - 3, 2 * h + h / 2), navy) << full;  // the selection ends inside the third line
    EXPECT_NE(t.Pixel(W - 3, 3 * h + h / 2), navy) << full;
    // Without the option the second line's selection ends at its text (after "abcdef" and the
    // selected break's box).
    if (!full) {
      EXPECT_EQ(t.Pixel(8 + 2, h + h / 2), navy);
    }
  }
}

TEST(QdMemoPainter, TabStopsInPixelsAndCharacters) {
  for (int tabs : {-40, 4}) {
    TPainted t;
    t.Memo.SetTabStopsR(tabs);
    t.Load(u"\tX");
    ASSERT_TRUE(t.Paint());
    const int step = tabs < 0 ? -tabs : tabs * t.Memo.AveCharWidth();
    const int ink = t.FirstInk(0, t.Height());
    EXPECT_GE(ink, 8 + step) << tabs;
    EXPECT_LT(ink, 8 + step + 3) << tabs;
  }
  // No tab grid: a tab takes no width.
  TPainted t;
  t.Memo.SetTabStopsR(0);
  t.Load(u"\tX");
  ASSERT_TRUE(t.Paint());
  EXPECT_LT(t.FirstInk(0, t.Height()), 8 + 3);
}

TEST(QdMemoPainter, EndOfTextMarkAndRightLine) {
  TPainted t;
  t.Load(u"ab\r\ncd");
  ASSERT_TRUE(t.Paint());
  const int y = 2 * t.Height();
  EXPECT_EQ(t.Pixel(W / 2, y), 0xFF0000u);  // red
  t.Style.EndOfTextColor = -1;
  t.Memo.SetRightLinePos(-100);  // 100 pixels from the left margin
  t.Style.RightLineStyle = PS_SOLID;
  ASSERT_TRUE(t.Paint());
  EXPECT_EQ(t.Pixel(W / 2, y), 0xFFFFFFu);
  EXPECT_NE(t.Pixel(108, y + 20), 0xFFFFFFu);
  EXPECT_EQ(t.Pixel(110, y + 20), 0xFFFFFFu);
}

TEST(QdMemoPainter, NothingInsideAnUpdateAndOnlyThePaintedLinesFormatted) {
  TPainted t(umOnNeed);
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"a line of text\r\n";
  t.Load(text);
  t.Clear(0x123456);
  t.Memo.BeginUpdate();
  EXPECT_FALSE(t.Paint());
  EXPECT_EQ(t.Pixel(20, 5), 0x123456u);
  t.Memo.EndUpdate();
  const int h = t.Height();
  t.Memo.SetTopLeft(50 * h, 0, 0);
  ASSERT_TRUE(t.Paint(TRect(0, 2 * h, W, 4 * h)));
  EXPECT_EQ(t.Painter.LinesDrawn(), 2);
  TParagraphsList* list = t.Memo.Paragraphs();
  EXPECT_TRUE(list->ParAt(52)->States & qdpFormatted);
  EXPECT_TRUE(list->ParAt(53)->States & qdpFormatted);
  EXPECT_FALSE(list->ParAt(150)->States & qdpFormatted);
  EXPECT_EQ(t.Pixel(20, 5), 0x123456u);  // outside the rectangle: untouched
}

// The last column of a row band where a pixel differs from white (-1: none).
int LastInk(const TPainted& t, int y0, int y1) {
  for (int x = W - 1; x >= 0; --x)
    for (int y = y0; y < y1; ++y)
      if (t.Pixel(x, y) != 0xFFFFFF) return x;
  return -1;
}

// Right and centred lines stand against the right margin and around the middle; a justified line
// spreads its free width over its blanks and reaches the right margin, its paragraph's last line
// is not widened.
TEST(QdMemoPainter, AlignmentsAndJustifiedLines) {
  const int right = W - 8;  // the right margin's edge
  for (TAlignment alignment : {taRightJustify, taCenter}) {
    TPainted t;
    t.Memo.SetWordWrapR(true);
    t.Memo.SetAlignmentR(alignment);
    t.Load(u"middle");
    ASSERT_TRUE(t.Paint());
    const int first = t.FirstInk(0, t.Height()), last = LastInk(t, 0, t.Height());
    ASSERT_GT(first, 8) << alignment;
    if (alignment == taRightJustify) {
      EXPECT_GE(last, right - 8);  // the last glyph's own right bearing
      EXPECT_LT(last, right + 1);
    } else {
      EXPECT_NEAR((first + last) / 2, (8 + right) / 2, 3);
    }
  }
  TPainted t;
  t.Memo.SetWordWrapR(true);
  t.Memo.SetJustifiedR(true);
  std::u16string words;
  for (int i = 0; i < 40; ++i) words += u"word ";
  t.Load(words + u"end");
  ASSERT_GT(t.Memo.getTotalLineCount(), 1);
  ASSERT_TRUE(t.Paint());
  const int h = t.Height();
  EXPECT_GE(LastInk(t, 0, h), right - 8);  // widened to the margin
  EXPECT_LT(LastInk(t, 0, h), right + 1);
  const int lastLine = t.Memo.getTotalLineCount() - 1;
  EXPECT_LT(LastInk(t, lastLine * h, (lastLine + 1) * h), right - 40);  // the last line is not widened
}

// Visible blanks: a space shows a dot where it stands; without the option it stays empty.
TEST(QdMemoPainter, VisibleBlanksShowDots) {
  for (bool shown : {false, true}) {
    TPainted t;
    if (shown) t.Memo.SetShowNonPrintChars(TqdNonPrintChars{qdNPSpace});
    t.Load(u"W           W");
    ASSERT_TRUE(t.Paint());
    const int h = t.Height();
    const int a = t.FirstInk(0, h);
    int inkBetween = 0;
    for (int x = a + 16; x < a + 50; ++x)
      for (int y = 0; y < h; ++y) inkBetween += t.Pixel(x, y) != 0xFFFFFF;
    EXPECT_EQ(inkBetween > 0, shown);
  }
}

// A column block is filled in the selection colour on each of its rows between its columns only.
TEST(QdMemoPainter, ColumnBlockRows) {
  TPainted t;
  t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoWindowsSelColors});
  t.Memo.SetHideSelection(false);
  t.Memo.SetWordWrapR(false);
  t.Load(u"abcdefghij\r\nabcdefghij\r\nabcdefghij");
  t.Memo.SelectBlock(2, 0, 1, 6);
  ASSERT_TRUE(t.Paint());
  const int h = t.Height();
  const std::uint32_t navy = 0x000080;
  auto navyIn = [&](int line) {
    int first = -1, last = -1;
    for (int x = 0; x < W; ++x)
      if (t.Pixel(x, line * h + h / 2) == navy || t.Pixel(x, line * h + 1) == navy) {
        if (first < 0) first = x;
        last = x;
      }
    return std::pair<int, int>(first, last);
  };
  const auto row0 = navyIn(0), row1 = navyIn(1), row2 = navyIn(2);
  EXPECT_GT(row0.first, 8);
  EXPECT_EQ(row0, row1);  // the same columns on both rows
  EXPECT_LT(row0.second, W / 2);
  EXPECT_EQ(row2.first, -1);  // the third row is outside the block
}

// The wavy underline of a run with its own style bits 3 and 4 is drawn in the special-underline
// colour on the rows of its wave only, under the run (the end-of-text mark, red too, is off).
TEST(QdMemoPainter, WavyUnderlineRows) {
  TPainted t;
  t.Style.EndOfTextColor = -1;
  t.Load(u"plain wavy plain");
  t.Memo.SetDynStyle(6, 10, 0x18, false, 0, 0, clNone, clNone, false);
  ASSERT_TRUE(t.Paint());
  const int top = t.Memo.SpecUnderlineOffset(), bottom = top + t.Memo.WaveHeight();
  int red = 0, minX = W, maxX = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (t.Pixel(x, y) != 0xFF0000) continue;
      ++red;
      EXPECT_TRUE(y >= top && y <= bottom) << x << ", " << y;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
    }
  EXPECT_GT(red, 5);
  const int wavyStart = t.FirstInk(0, t.Height());
  EXPECT_GT(minX, wavyStart + 10);  // not under "plain "
  EXPECT_LT(maxX, W / 2);
}

// The pixels of colour rgb in columns x0 .. x1 - 1 and rows y0 .. y1 - 1.
int CountPixels(const TPainted& t, std::uint32_t rgb, int x0, int x1, int y0, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += t.Pixel(x, y) == rgb;
  return n;
}

// Three marks, each painted only with its setting: the highlight bit's colours (HighlightColor on
// HighlightBackgnd, only under the highlighted run); the paragraph's own background behind the runs
// with qdoKeepParBackgnd where no line fill lies under them (onto an outside canvas); the small box
// of a selected paragraph break with ShowEndParSelected, between a third and two thirds of the line.
TEST(QdMemoPainter, HighlightKeptParagraphBackgroundAndSelectedBreakBox) {
  struct Case {
    const char* Name;
    void (*Set)(TPainted&, bool on);
    bool (*Marked)(TPainted&);
  };
  const Case cases[] = {
      {"highlight",
       [](TPainted& t, bool on) {
         t.Memo.SetStaticFormat(true);
         t.Memo.SetHighlightColor(clRed);
         t.Memo.SetHighlightBackgnd(clLime);
         t.Load(on ? u"plain \x03LIGHT\x03 plain" : u"plain LIGHT plain");
         t.Paint();
       },
       [](TPainted& t) {
         // Lime under the highlighted word only, red ink on it; none of either elsewhere.
         const int h = t.Height();
         EXPECT_EQ(CountPixels(t, 0x00FF00, 0, t.FirstInk(0, h) + 20, 0, h), 0);  // not under "plain"
         return CountPixels(t, 0x00FF00, 0, W, 0, h) > 0 && CountPixels(t, 0xFF0000, 0, W, 0, h) > 0;
       }},
      {"kept paragraph background",
       [](TPainted& t, bool on) {
         if (on) t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoKeepParBackgnd});
         t.Load(u"coloured paragraph\r\nplain");
         t.Memo.setParBackgnd(0, clYellow);
         t.Clear(0xFFFFFF);
         t.Painter.PaintLines(t.Dc, 0, 1, 0, 0, t.Style);
       },
       [](TPainted& t) {
         const int h = t.Height();
         EXPECT_EQ(CountPixels(t, 0xFFFF00, 0, W, h, 2 * h), 0);  // the second paragraph has no colour
         return CountPixels(t, 0xFFFF00, 0, W, 0, h) > 0;
       }},
      {"selected break box",
       [](TPainted& t, bool on) {
         t.Memo.SetOptions(t.Memo.Options() + TQuendaMemoOptions{qdoWindowsSelColors});
         t.Memo.SetShowEndParSelected(on);
         t.Memo.SetHideSelection(false);
         t.Load(u"abc\r\nxyz");
         t.Memo.Select(1, 7);  // from "b" over the break into "x"
         t.Paint();
       },
       [](TPainted& t) {
         TQuendaNavigatorU nav(nullptr);
         nav.SetMemo(&t.Memo);
         nav.SetPos(3);
         const int end = nav.GetDisplayX(), h = t.Height();
         const int right = end + t.Memo.AveCharWidth() / 2 + 1;
         // Nothing selected right of the box, nor above or below it.
         EXPECT_EQ(CountPixels(t, 0x000080, right + 1, W, 0, h), 0);
         EXPECT_EQ(CountPixels(t, 0x000080, end, right, 0, h / 3), 0);
         EXPECT_EQ(CountPixels(t, 0x000080, end, right, 2 * (h / 3), h), 0);
         return CountPixels(t, 0x000080, end, right, h / 3, 2 * (h / 3)) == (right - end) * (2 * (h / 3) - h / 3);
       }},
  };
  for (const Case& c : cases)
    for (bool on : {false, true}) {
      TPainted t;
      c.Set(t, on);
      EXPECT_EQ(c.Marked(t), on) << c.Name << " " << on;
    }
}

TEST(QdMemoPainter, TiledBackgroundIsAnchoredToTheText) {
  TPainted t;
  // A 4 x 4 tile: its left column red, the rest white.
  HDC dc = CreateCompatibleDC(t.Dc);
  HBITMAP tile = CreateCompatibleBitmap(t.Dc, 4, 4);
  HGDIOBJ old = SelectObject(dc, tile);
  PatBlt(dc, 0, 0, 4, 4, WHITENESS);
  for (int y = 0; y < 4; ++y) SetPixel(dc, 0, y, RGB(255, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  TqdMemoPainter::BackgroundFill(t.Dc, TRect(0, 0, 8, 4), tile, 4, 4, 0, 0, clWhite);
  EXPECT_EQ(t.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(t.Pixel(4, 0), 0xFF0000u);
  TqdMemoPainter::BackgroundFill(t.Dc, TRect(0, 0, 8, 4), tile, 4, 4, 1, 0, clWhite);  // scrolled by 1
  EXPECT_EQ(t.Pixel(3, 0), 0xFF0000u);
  EXPECT_EQ(t.Pixel(0, 0), 0xFFFFFFu);
  DeleteObject(tile);
}

// The program's keywords, a selection over three lines, a tab, a paragraph colour, the end-of-text
// mark and the right line.
TEST(QdMemoPainter, HighlightedMemoMatchesTheReviewedImage) {
  TPainted t;
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase}, qfsBold | qfsUnderline, 1, 0,
                                -1, clGreen);
  t.Memo.Keywords()->AddKeyWord(UnicodeString(u"!!! ОШИБКА !!!"), TWordOptions{woMatchCase}, 0, 2, 0, -1, clRed);
  t.Memo.SetRightLinePos(40);
  t.Load(u"Канал 1:\tНОРМА\r\nКанал 2:\t!!! ОШИБКА !!!\r\nКанал 3:\tНОРМА\r\n"
         u"Замечание: строка с цветом абзаца\r\nКанал 4:\tНОРМА, всё в порядке");
  t.Memo.ReApplyKeywords();
  t.Memo.setParBackgnd(3, clYellow);
  t.Memo.SetHideSelection(false);
  t.Memo.Select(14, 60);
  ASSERT_TRUE(t.Paint());
  EXPECT_EQ(CompareWithReviewedImage(t.Image(), std::string(KESTRUM_TOP) + "/tests/components/memo/memo_painted.png",
                                     BesideTheProgram("memo_painted.actual.png")),
            "");
}

}  // namespace
