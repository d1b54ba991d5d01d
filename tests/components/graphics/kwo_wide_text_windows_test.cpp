// The wide-text primitives under Wine: the work-alike against the platform's DrawTextW (equal measured
// rectangles, equal pixels) over a table of flags, the differences the work-alike has by design as
// cases of their own, the device's advances, the canvas forms, metrics and the average character size.
// Text is Tahoma at 11 and 12 pixels without anti-aliasing.
#include "components/graphics/KWOWideTextWindows.h"

#include "components/runtime/KWOSysInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A 32-bit surface with Tahoma selected, black text on white, transparent background. The bitmap's
// canvas is locked, so that its context stays while the tests draw on it directly.
class TSurface {
public:
  TSurface(int width = 220, int height = 90, const wchar_t* face = L"Tahoma", int fontHeight = -11, int weight = 400)
      : width_(width), height_(height) {
    bitmap_.SetPixelFormat(pf32bit);
    bitmap_.SetSize(width, height);
    bitmap_.Canvas()->Lock();
    dc_ = bitmap_.Canvas()->Handle();
    for (int y = 0; y < height; ++y) rows_.push_back(static_cast<std::uint32_t*>(bitmap_.ScanLine(y)));
    LOGFONTW font{};
    font.lfHeight = fontHeight;
    font.lfWeight = weight;
    font.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy(font.lfFaceName, face);
    font_ = CreateFontIndirectW(&font);
    oldFont_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, RGB(0, 0, 0));
    Clear();
  }
  ~TSurface() {
    SelectObject(dc_, oldFont_);
    DeleteObject(font_);
    bitmap_.Canvas()->Unlock();
  }
  HDC Dc() const { return dc_; }
  void Clear() {
    GdiFlush();
    for (int y = 0; y < height_; ++y) std::fill_n(row(y), width_, 0xFFFFFFu);
  }
  std::vector<std::uint32_t> Pixels() {
    GdiFlush();
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) pixels.push_back(row(y)[x] & 0xFFFFFF);
    return pixels;
  }
  // The first and last columns with ink in rows top..bottom-1 (-1 when none).
  std::pair<int, int> InkColumns(int top, int bottom) {
    GdiFlush();
    int first = -1, last = -1;
    for (int y = top; y < bottom; ++y) {
      const std::uint32_t* pixels = row(y);
      for (int x = 0; x < width_; ++x)
        if ((pixels[x] & 0xFFFFFF) != 0xFFFFFF) {
          first = first < 0 ? x : std::min(first, x);
          last = std::max(last, x);
        }
    }
    return {first, last};
  }
  int Width() const { return width_; }
  int Height() const { return height_; }
  TEXTMETRICW Metrics() const {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc_, &tm);
    return tm;
  }
  int TextWidth(const std::wstring& text) const {
    SIZE size{};
    GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
  }

private:
  std::uint32_t* row(int y) { return rows_[static_cast<std::size_t>(y)]; }

  int width_, height_;
  TBitmap bitmap_;
  std::vector<std::uint32_t*> rows_;  // the pixels, asked once (ScanLine is slow)
  HDC dc_;
  HFONT font_;
  HGDIOBJ oldFont_;
};

class KWOWideTextTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    TKWOOSVersion version;
    KWOGetOSVersionInfoEx(version);
    KWOSIApplyClassification(KWOClassifySystem(version));
  }
};

struct TOutcome {
  int Result;
  TRect Rect;
  std::vector<std::uint32_t> Pixels;
};

// Draws (or measures) with the platform's DrawTextW or with the work-alike.
TOutcome Draw(TSurface& surface, const std::wstring& text, TRect rect, std::uint32_t flags, bool workAlike) {
  surface.Clear();
  TOutcome out{0, rect, {}};
  if (workAlike)
    out.Result =
        KWODrawTextW(surface.Dc(), text.c_str(), static_cast<int>(text.size()), out.Rect, flags | kKWODTWorkAlike);
  else
    out.Result =
        DrawTextW(surface.Dc(), text.c_str(), static_cast<int>(text.size()), reinterpret_cast<RECT*>(&out.Rect), flags);
  out.Pixels = surface.Pixels();
  return out;
}

// The text and flags of a case, for failure messages.
std::string Describe(const std::wstring& text, std::uint32_t flags) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, " flags 0x%X", flags);
  return AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(text.c_str()))).ToUtf8() + buffer;
}

// Two drawings side by side, for failure messages: '#' ink in both, 'o' only in ours, 'w' only in
// DrawTextW's, over the box that holds all ink.
std::string Art(const std::vector<std::uint32_t>& ours, const std::vector<std::uint32_t>& platform, int width) {
  const int height = static_cast<int>(ours.size()) / width;
  const auto ink = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
    return pixels[y * width + x] != 0xFFFFFF;
  };
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (ink(ours, x, y) || ink(platform, x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  std::string out = "\nink from (" + std::to_string(left) + ", " + std::to_string(top) + ")\n";
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool o = ink(ours, x, y), w = ink(platform, x, y);
      out += o && w ? '#' : o ? 'o' : w ? 'w' : '.';
    }
    out += '\n';
  }
  return out;
}

// The shown text of DrawTextW (or the work-alike) with DT_MODIFYSTRING, in a buffer with room to spare.
std::wstring Shown(HDC dc, const std::wstring& text, TRect rect, std::uint32_t flags, bool workAlike) {
  std::vector<wchar_t> buffer(text.begin(), text.end());
  buffer.resize(text.size() + 8, 0);
  if (workAlike)
    KWODrawTextW(dc, buffer.data(), static_cast<int>(text.size()), rect, flags | DT_MODIFYSTRING | kKWODTWorkAlike);
  else
    DrawTextW(dc, buffer.data(), static_cast<int>(text.size()), reinterpret_cast<RECT*>(&rect),
              flags | DT_MODIFYSTRING);
  return std::wstring(buffer.data());
}

TRect Calc(HDC dc, const std::wstring& text, TRect rect, std::uint32_t flags, bool workAlike) {
  if (workAlike)
    KWODrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, flags | DT_CALCRECT | kKWODTWorkAlike);
  else
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), reinterpret_cast<RECT*>(&rect), flags | DT_CALCRECT);
  return rect;
}

// The same pixels, results and measured rectangles. Tahoma at 12 pixels: a line 14 high, so that
// vertical centring has no half pixel (see OddLineHeightsCentreHalfAPixelHigher).
TEST_F(KWOWideTextTest, WorkAlikeMeasuresAndDrawsAsDrawTextW) {
  TSurface surface(220, 90, L"Tahoma", -12);
  const std::wstring caption = L"Hello, world";
  const std::wstring lines = L"Line one\r\nLine two\nLine three";
  const std::wstring russian = L"Канал 1: 1.250 В";
  const std::wstring paragraph = L"The quick brown fox jumps over the lazy dog";
  const TRect box(10, 4, 160, 80);
  const struct {
    std::wstring text;
    std::uint32_t flags;
    TRect rect;
  } cases[] = {
      {caption, 0, box},
      {caption, DT_CENTER, box},
      {caption, DT_RIGHT, box},
      {caption, DT_SINGLELINE | DT_VCENTER, box},
      {caption, DT_SINGLELINE | DT_VCENTER | DT_CENTER, TRect(10, 4, 160, 81)},
      {caption, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, box},
      {caption, DT_SINGLELINE | DT_NOCLIP, TRect(10, 4, 40, 80)},
      {caption, DT_SINGLELINE | DT_END_ELLIPSIS, box},  // fits: no ellipsis
      {caption, DT_EXPANDTABS | DT_WORDBREAK, box},     // no tab, no break
      {lines, 0, box},
      {lines, DT_CENTER, box},
      {lines, DT_RIGHT | DT_EXTERNALLEADING, box},
      {lines, DT_SINGLELINE, TRect(10, 4, 210, 80)},
      {lines, DT_NOCLIP, TRect(10, 4, 160, 20)},
      {russian, DT_SINGLELINE | DT_VCENTER | DT_CENTER, box},
      {russian, DT_RTLREADING, box},
      {paragraph, DT_WORDBREAK, TRect(10, 4, 127, 80)},
      {L"a&&b", 0, box},
      {L"&File", DT_NOPREFIX, box},
  };
  for (const auto& c : cases) {
    const TOutcome platform = Draw(surface, c.text, c.rect, c.flags, false);
    const TOutcome ours = Draw(surface, c.text, c.rect, c.flags, true);
    EXPECT_EQ(ours.Result, platform.Result) << Describe(c.text, c.flags);
    EXPECT_TRUE(ours.Pixels == platform.Pixels)
        << Describe(c.text, c.flags) << Art(ours.Pixels, platform.Pixels, surface.Width());
    const TOutcome platformCalc = Draw(surface, c.text, c.rect, c.flags | DT_CALCRECT, false);
    const TOutcome oursCalc = Draw(surface, c.text, c.rect, c.flags | DT_CALCRECT, true);
    EXPECT_EQ(oursCalc.Result, platformCalc.Result) << Describe(c.text, c.flags | DT_CALCRECT);
    EXPECT_EQ(oursCalc.Rect.Right, platformCalc.Rect.Right) << Describe(c.text, c.flags | DT_CALCRECT);
    EXPECT_EQ(oursCalc.Rect.Bottom, platformCalc.Rect.Bottom) << Describe(c.text, c.flags | DT_CALCRECT);
  }
}

// ---- The work-alike's own rules where Wine's DrawTextW differs -------------------------------------

TEST_F(KWOWideTextTest, TabStopsComeFromTheWidthOfO) {
  TSurface surface;
  const int a = surface.TextWidth(L"a"), b = surface.TextWidth(L"b"), o = surface.TextWidth(L"o"),
            space = surface.TextWidth(L" ");
  const int average = surface.Metrics().tmAveCharWidth;
  ASSERT_NE(o, average);  // else the case shows nothing
  // Whole spaces up to 8 widths of "o"; DrawTextW stops at 8 average widths.
  EXPECT_EQ(Calc(surface.Dc(), L"a\tb", TRect(0, 0, 300, 0), DT_EXPANDTABS, true).Right,
            a + (8 * o - a) / space * space + b);
  EXPECT_EQ(Calc(surface.Dc(), L"a\tb", TRect(0, 0, 300, 0), DT_EXPANDTABS, false).Right, 8 * average + b);
  // Two characters a stop: DT_TABSTOP with the count in bits 8-15 (which cannot measure: DT_CALCRECT is
  // one of those bits), DrawTextExW with iTabLength.
  const std::wstring expanded = L"a" + std::wstring((2 * o - a) / space, L' ') + L"b";
  EXPECT_TRUE(Draw(surface, L"a\tb", TRect(10, 4, 300, 80), DT_EXPANDTABS | DT_TABSTOP | (2 << 8), true).Pixels ==
              Draw(surface, expanded, TRect(10, 4, 300, 80), 0, false).Pixels);
  DRAWTEXTPARAMS params{sizeof params, 2, 0, 0, 0};
  RECT r{0, 0, 300, 0};
  DrawTextExW(surface.Dc(), const_cast<wchar_t*>(L"a\tb"), -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_TABSTOP, &params);
  EXPECT_EQ(r.right, 2 * average + b);
}

TEST_F(KWOWideTextTest, MeasuringWithoutAWidthUses32767) {
  TSurface surface;
  const std::wstring text = L"one two three four";
  const TRect ours = Calc(surface.Dc(), text, TRect(0, 0, 0, 0), DT_WORDBREAK, true);
  EXPECT_EQ(ours.Right, surface.TextWidth(text));  // one line
  EXPECT_EQ(ours.Bottom, surface.Metrics().tmHeight);
  EXPECT_EQ(Calc(surface.Dc(), text, TRect(0, 0, 0, 0), DT_WORDBREAK, false).Bottom,
            4 * surface.Metrics().tmHeight);  // a word a line
}

TEST_F(KWOWideTextTest, EllipsisTakesTheLastThreePlacesOfTheCutLine) {
  TSurface surface;
  const std::wstring text = L"This text is long";
  // Cut while wider than 50, then the last three places become dots; DrawTextW fits the dots after
  // as much text as leaves room for them.
  std::size_t fits = text.size();
  while (fits > 3 && surface.TextWidth(text.substr(0, fits)) > 50) --fits;
  EXPECT_EQ(Shown(surface.Dc(), text, TRect(0, 0, 50, 20), DT_SINGLELINE | DT_END_ELLIPSIS, true),
            text.substr(0, fits - 3) + L"...");
  EXPECT_EQ(Shown(surface.Dc(), text, TRect(0, 0, 50, 20), DT_SINGLELINE | DT_END_ELLIPSIS, false), L"This tex...");
  // A path keeps its last part whole after the dots.
  const std::wstring path = L"C:\\Program Files\\Kestrum\\config.ini", last = L"\\config.ini";
  fits = path.size();
  while (fits > 3 && surface.TextWidth(path.substr(0, fits)) > 120) --fits;
  ASSERT_GT(fits, last.size() + 3);
  EXPECT_EQ(Shown(surface.Dc(), path, TRect(0, 0, 120, 20), DT_SINGLELINE | DT_PATH_ELLIPSIS, true),
            path.substr(0, fits - 3 - last.size()) + L"..." + last);
}

TEST_F(KWOWideTextTest, AShortLineTakesOnlyAsManyDotsAsItHasPlaces) {
  TSurface surface;
  EXPECT_EQ(Shown(surface.Dc(), L"ab", TRect(0, 0, 5, 20), DT_SINGLELINE | DT_END_ELLIPSIS, true), L"..");
  EXPECT_EQ(Shown(surface.Dc(), L"W", TRect(0, 0, 5, 20), DT_SINGLELINE | DT_END_ELLIPSIS, true), L".");
  EXPECT_EQ(Shown(surface.Dc(), L"ab", TRect(0, 0, 5, 20), DT_SINGLELINE | DT_END_ELLIPSIS, false), L"...");
  // Through KWODrawTextW, DT_MODIFYSTRING writes no further than the count, however far tabs expand.
  wchar_t buffer[] = L"\t\t\t#";
  TRect rect(0, 0, 50, 20);
  KWODrawTextW(surface.Dc(), buffer, 3, rect,
               DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS | DT_MODIFYSTRING | kKWODTWorkAlike);
  EXPECT_STREQ(buffer, L"   #");
}

TEST_F(KWOWideTextTest, AWordWiderThanTheLineBreaksBeforeItsLastCharacter) {
  TSurface surface;
  const TRect ours = Calc(surface.Dc(), L"abcdefghijkl", TRect(0, 0, 30, 0), DT_WORDBREAK, true);
  EXPECT_LE(ours.Right, 30);
  EXPECT_GT(ours.Bottom, surface.Metrics().tmHeight);
  EXPECT_EQ(Calc(surface.Dc(), L"abcdefghijkl", TRect(0, 0, 30, 0), DT_WORDBREAK, false).Right,
            surface.TextWidth(L"abcdefghijkl"));  // DrawTextW keeps the word whole
}

TEST_F(KWOWideTextTest, AnOverflowingSpaceStaysOnItsLine) {
  TSurface surface;
  const std::wstring paragraph = L"The quick brown fox jumps over the lazy dog";
  ASSERT_EQ(surface.TextWidth(L"The quick brown fox jumps"), 138);
  // "jumps" fits in 140, its space does not: the line ends after the space, which is measured with
  // it; DrawTextW moves "jumps" to the next line.
  EXPECT_EQ(Calc(surface.Dc(), paragraph, TRect(0, 0, 140, 0), DT_WORDBREAK, true).Right, 141);
  EXPECT_LT(Calc(surface.Dc(), paragraph, TRect(0, 0, 140, 0), DT_WORDBREAK, false).Right, 138);
}

TEST_F(KWOWideTextTest, NoClipBreaksNoLine) {
  TSurface surface;
  const std::wstring paragraph = L"The quick brown fox jumps over the lazy dog";
  EXPECT_EQ(Draw(surface, paragraph, TRect(10, 4, 100, 80), DT_WORDBREAK | DT_NOCLIP, true).Result, 13);
  EXPECT_GT(Draw(surface, paragraph, TRect(10, 4, 100, 80), DT_WORDBREAK | DT_NOCLIP, false).Result, 13);
}

TEST_F(KWOWideTextTest, OddLineHeightsCentreHalfAPixelHigher) {
  TSurface surface;  // a line 13 high
  ASSERT_EQ(surface.Metrics().tmHeight % 2, 1);
  // top + (bottom - top) div 2 - ceil(13 / 2) = 4 + 38 - 7; DrawTextW takes 6 off.
  const TRect box(10, 4, 160, 80);
  EXPECT_EQ(Draw(surface, L"Hello", box, DT_SINGLELINE | DT_VCENTER, true).Result, 35 + 13 - 4);
  EXPECT_EQ(Draw(surface, L"Hello", box, DT_SINGLELINE | DT_VCENTER, false).Result, 36 + 13 - 4);
}

TEST_F(KWOWideTextTest, PrefixUnderline) {
  TSurface surface;
  const TEXTMETRICW tm = surface.Metrics();
  const int row = 4 + tm.tmAscent + 1, f = surface.TextWidth(L"F");
  // From the character's left edge up to its advance, at ascent + 1; DrawTextW stops a pixel short.
  Draw(surface, L"&File", TRect(10, 4, 160, 80), 0, true);
  EXPECT_EQ(surface.InkColumns(row, row + 1), std::make_pair(10, 10 + f - 1));
  EXPECT_EQ(surface.InkColumns(row + 1, 80).first, -1);
  Draw(surface, L"&File", TRect(10, 4, 160, 80), 0, false);
  EXPECT_EQ(surface.InkColumns(row, row + 1), std::make_pair(10, 10 + f - 2));
  // The last prefix of a line, as DrawTextW.
  Draw(surface, L"&a&b", TRect(10, 4, 160, 80), 0, true);
  EXPECT_EQ(surface.InkColumns(row, row + 1).first, 10 + surface.TextWidth(L"a"));
  // DT_HIDEPREFIX draws no underline and DT_PREFIXONLY nothing but it; Wine's DrawTextW ignores both.
  Draw(surface, L"&File", TRect(10, 4, 160, 80), DT_HIDEPREFIX, true);
  EXPECT_EQ(surface.InkColumns(row, row + 1).first, -1);
  EXPECT_NE(surface.InkColumns(4, row).first, -1);
  Draw(surface, L"&File", TRect(10, 4, 160, 80), DT_PREFIXONLY, true);
  EXPECT_EQ(surface.InkColumns(4, row).first, -1);
  EXPECT_EQ(surface.InkColumns(row, row + 1), std::make_pair(10, 10 + f - 1));
  Draw(surface, L"&File", TRect(10, 4, 160, 80), DT_HIDEPREFIX, false);
  EXPECT_NE(surface.InkColumns(row, row + 1).first, -1);
  Draw(surface, L"&File", TRect(10, 4, 160, 80), DT_PREFIXONLY, false);
  EXPECT_NE(surface.InkColumns(4, row).first, -1);
}

TEST_F(KWOWideTextTest, LinesStopAboveTheBottom) {
  TSurface surface;  // lines 13 high
  const std::wstring text = L"one\r\ntwo\r\nthree";
  // A line that would pass the bottom is not drawn; DrawTextW draws it clipped.
  EXPECT_EQ(Draw(surface, text, TRect(10, 4, 150, 24), 0, true).Result, 13);
  EXPECT_EQ(surface.InkColumns(17, 24).first, -1);
  EXPECT_EQ(Draw(surface, text, TRect(10, 4, 150, 24), 0, false).Result, 26);
  EXPECT_NE(surface.InkColumns(17, 24).first, -1);
  EXPECT_EQ(Draw(surface, text, TRect(10, 4, 150, 24), DT_NOCLIP, true).Result, 39);
}

TEST_F(KWOWideTextTest, TextWiderThanTheRectangleStartsAtItsLeft) {
  TSurface surface;
  const std::wstring text = L"Hello, world";  // wider than 40
  for (const std::uint32_t flags : {DT_CENTER | DT_SINGLELINE | DT_NOCLIP, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP}) {
    Draw(surface, text, TRect(10, 4, 50, 24), flags, true);
    EXPECT_EQ(surface.InkColumns(0, 24).first, 10) << flags;
    Draw(surface, text, TRect(10, 4, 50, 24), flags, false);
    EXPECT_LT(surface.InkColumns(0, 24).first, 10) << flags;  // DrawTextW centres past the left edge
  }
  // Clipped to the rectangle grown by a pixel: ink at x = right.
  Draw(surface, text, TRect(10, 4, 50, 24), DT_SINGLELINE, true);
  EXPECT_EQ(surface.InkColumns(0, 24).second, 50);
  Draw(surface, text, TRect(10, 4, 50, 24), DT_SINGLELINE, false);
  EXPECT_EQ(surface.InkColumns(0, 24).second, 49);
}

// ---- KWODrawTextW, the device and the canvas forms ------------------------------------------------

TEST_F(KWOWideTextTest, DrawTextWTakesThePlatformOnTheNTFamily) {
  TSurface surface;
  ASSERT_TRUE(KWOSIWindowsNT);        // Wine reports the NT family
  const std::wstring text = L"a\tb";  // where the two differ
  const TRect platform = Calc(surface.Dc(), text, TRect(0, 0, 300, 0), DT_EXPANDTABS, false);
  const TRect workAlike = Calc(surface.Dc(), text, TRect(0, 0, 300, 0), DT_EXPANDTABS, true);
  ASSERT_NE(platform.Right, workAlike.Right);
  TRect rect(0, 0, 300, 0);
  KWODrawTextW(surface.Dc(), text.c_str(), -1, rect, DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(rect.Right, platform.Right);
  KWOSIWindowsNT = false;
  rect = TRect(0, 0, 300, 0);
  KWODrawTextW(surface.Dc(), text.c_str(), -1, rect, DT_EXPANDTABS | DT_CALCRECT);
  KWOSIWindowsNT = true;
  EXPECT_EQ(rect.Right, workAlike.Right);
  // KWODrawText forwards a string, whole for count -1 or beyond it.
  rect = TRect(0, 0, 300, 0);
  EXPECT_EQ(KWODrawText(surface.Dc(), UnicodeString(u"a\tb"), 99, rect, DT_EXPANDTABS | DT_CALCRECT | kKWODTWorkAlike),
            surface.Metrics().tmHeight);
  EXPECT_EQ(rect.Right, workAlike.Right);
}

TEST_F(KWOWideTextTest, NullAndEmptyTexts) {
  TSurface surface;
  for (const std::uint32_t force : {0u, kKWODTWorkAlike}) {
    TRect rect(10, 20, 110, 60);
    EXPECT_EQ(KWODrawTextW(surface.Dc(), nullptr, -1, rect, force), 0);
    EXPECT_EQ(rect, TRect(10, 20, 110, 60));
  }
  TRect rect(10, 20, 110, 60);
  EXPECT_EQ(KWODrawTextW(surface.Dc(), L"", -1, rect, kKWODTWorkAlike), 0);
  EXPECT_EQ(rect, TRect(10, 20, 10, 20));
  EXPECT_EQ(surface.InkColumns(0, surface.Height()).first, -1);
}

TEST_F(KWOWideTextTest, DeviceAdvancesAreCharacterWidthsLessTheOverhang) {
  // Tahoma (no overhang) and bold MS Sans Serif, a bitmap font whose synthesised bold has one.
  for (const auto& [face, weight] : {std::pair{L"Tahoma", 400}, std::pair{L"MS Sans Serif", 700}}) {
    TSurface surface(220, 90, face, -11, weight);
    const std::wstring text = L"Wiggly Канал Ё\U0001F600 Wiggly";
    TKWODCTextDevice device(surface.Dc());
    std::vector<int> advances(text.size());
    ASSERT_TRUE(device.Advances(reinterpret_cast<const char16_t*>(text.c_str()), static_cast<int>(text.size()),
                                advances.data()));
    const int overhang = surface.Metrics().tmOverhang;
    for (std::size_t i = 0; i < text.size(); ++i) {
      SIZE size{};
      GetTextExtentPoint32W(surface.Dc(), &text[i], 1, &size);
      EXPECT_EQ(advances[i], size.cx - overhang) << i;
    }
    int height = 0;
    ASSERT_TRUE(device.Height(height));
    EXPECT_EQ(height, surface.Metrics().tmHeight);
  }
}

TEST_F(KWOWideTextTest, CanvasForms) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf32bit);
  bitmap.SetSize(200, 40);
  TCanvas* canvas = bitmap.Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(TRect(0, 0, 200, 40));
  canvas->Font()->SetName("Tahoma");
  canvas->Font()->SetHeight(-12);
  canvas->Font()->SetColor(clRed);
  const UnicodeString text(u"Канал 12");

  // Measured with the canvas's font, whatever the context held before.
  TSurface reference(220, 90, L"Tahoma", -12);
  TSize size;
  KWOGetTextExtent(canvas, text, size);
  EXPECT_EQ(size.cx, reference.TextWidth(L"Канал 12"));
  EXPECT_EQ(size.cy, reference.Metrics().tmHeight);
  EXPECT_EQ(KWOGetTextWidth(canvas, text), size.cx);
  EXPECT_EQ(KWOGetTextHeight(canvas, text), size.cy);
  // And with the canvas's character spacing.
  SetTextCharacterExtra(canvas->Handle(), 2);
  EXPECT_EQ(KWOGetTextWidth(canvas, text), size.cx + 2 * text.Length());
  SetTextCharacterExtra(canvas->Handle(), 0);

  // ExtTextOutW in the font's colour, clipped.
  const TRect clip(5, 5, 30, 30);
  EXPECT_TRUE(KWOExtTextOut(canvas, 5, 5, ETO_CLIPPED, &clip, text));
  int red = 0, outside = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      const TColor c = canvas->Pixels(x, y);
      if (c == clWhite) continue;
      red += c == clRed;
      outside += !clip.Contains(TPoint(x, y));
    }
  EXPECT_GT(red, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_TRUE(KWOExtTextOut(canvas, 5, 5, 0, nullptr, text, 2));  // the first two characters
}

TEST_F(KWOWideTextTest, AverageCharacterSize) {
  TBitmap bitmap;
  bitmap.SetSize(10, 10);
  TCanvas* canvas = bitmap.Canvas();
  for (const int height : {-11, -16}) {
    canvas->Font()->SetName("Tahoma");
    canvas->Font()->SetHeight(height);
    TSurface reference(220, 90, L"Tahoma", height);
    SIZE letters{};
    GetTextExtentPointA(reference.Dc(), "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    EXPECT_EQ(KWOGetAveCharSize(canvas), TPoint(letters.cx / 52, letters.cy)) << height;
  }
}

TEST_F(KWOWideTextTest, TextMetricsThroughThe8BitCall) {
  TSurface surface;
  TEXTMETRICW wide{}, widened{};
  ASSERT_TRUE(KWOGetTextMetrics(surface.Dc(), wide));
  TEXTMETRICA narrow{};
  GetTextMetricsA(surface.Dc(), &narrow);
  KWOSIWindowsNTUp = false;
  const bool ok = KWOGetTextMetrics(surface.Dc(), widened);
  KWOSIWindowsNTUp = true;
  ASSERT_TRUE(ok);
  // The integer fields as the wide call gives them; the characters widened from the 8-bit ones.
  EXPECT_EQ(std::memcmp(&widened, &wide, offsetof(TEXTMETRICW, tmFirstChar)), 0);
  EXPECT_EQ(widened.tmFirstChar, narrow.tmFirstChar);
  EXPECT_EQ(widened.tmLastChar, narrow.tmLastChar);
  EXPECT_EQ(widened.tmDefaultChar, narrow.tmDefaultChar);
  EXPECT_EQ(widened.tmBreakChar, narrow.tmBreakChar);
  EXPECT_EQ(widened.tmItalic, wide.tmItalic);
  EXPECT_EQ(widened.tmPitchAndFamily, wide.tmPitchAndFamily);
  EXPECT_EQ(widened.tmCharSet, wide.tmCharSet);
  EXPECT_FALSE(KWOGetTextMetrics(nullptr, widened));
}

}  // namespace
