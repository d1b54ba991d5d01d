// The drawing routines on a memory device context under Wine: measuring in chunks, drawing that
// skips far-left pieces and shows blanks as dots, the wavy underline.
#include "components/memo/QdRoutinesWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

// A white 32-bit DIB section selected into a memory DC, with Tahoma at 13 pixels.
class TSurface {
public:
  TSurface(int width, int height) : width_(width), height_(height) {
    dc_ = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    for (int i = 0; i < width * height; ++i) bits_[i] = 0xFFFFFF;
    LOGFONTW lf{};
    lf.lfHeight = -13;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Tahoma");
    font_ = CreateFontIndirectW(&lf);
    oldFont_ = SelectObject(dc_, font_);
    SetBkMode(dc_, TRANSPARENT);
  }
  ~TSurface() {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBitmap_);
    DeleteObject(font_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC Dc() const { return dc_; }
  bool Ink(int x, int y) const { return (bits_[y * width_ + x] & 0xFFFFFF) != 0xFFFFFF; }
  // Whether any pixel of columns x0 .. x1 - 1 is inked.
  bool InkIn(int x0, int x1) const {
    for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x)
      for (int y = 0; y < height_; ++y)
        if (Ink(x, y)) return true;
    return false;
  }

private:
  int width_, height_;
  HDC dc_;
  HBITMAP bitmap_;
  HFONT font_;
  HGDIOBJ oldBitmap_, oldFont_;
  std::uint32_t* bits_ = nullptr;
};

int Extent(HDC dc, const char16_t* text, int count) {
  SIZE size{};
  GetTextExtentPoint32W(dc, reinterpret_cast<const wchar_t*>(text), count, &size);
  return size.cx;
}

}  // namespace

TEST(QdRoutinesWindows, GetTextWidthSumsChunks) {
  TSurface s(10, 10);
  const char16_t* text = u"Wolfram Эхо";
  EXPECT_EQ(GetTextWidth(s.Dc(), text, 11, 100), Extent(s.Dc(), text, 11));
  EXPECT_EQ(GetTextWidth(s.Dc(), text, 11, 4),
            Extent(s.Dc(), text, 4) + Extent(s.Dc(), text + 4, 4) + Extent(s.Dc(), text + 8, 3));
  EXPECT_EQ(GetTextWidth(s.Dc(), text, 0, 4), 0);
}

TEST(QdRoutinesWindows, PutTextSkipsShowsAndClips) {
  TSurface s(200, 20);
  const char16_t* text = u"ab cd";
  const int full = Extent(s.Dc(), text, 5);
  EXPECT_EQ(PutText(s.Dc(), TPoint(10, 2), text, 0, false, 1000, 2, 5),
            10 + Extent(s.Dc(), text, 2) + Extent(s.Dc(), text + 2, 2) + Extent(s.Dc(), text + 4, 1));
  EXPECT_TRUE(s.InkIn(10, 10 + full));
  // The blank shows as a dot and advances by the dot width.
  TSurface dots(200, 20);
  const int ab = Extent(dots.Dc(), text, 2);
  const int x = PutText(dots.Dc(), TPoint(0, 2), text, 9, true, 1000, 16, 5);
  EXPECT_EQ(x, ab + 9 + Extent(dots.Dc(), text + 3, 2));
  EXPECT_TRUE(dots.InkIn(ab, ab + 9));
  TSurface blank(200, 20);
  PutText(blank.Dc(), TPoint(0, 2), text, 9, false, 1000, 16, 5);
  EXPECT_FALSE(blank.InkIn(Extent(blank.Dc(), text, 2) + 1, Extent(blank.Dc(), text, 3) - 1));
  // Far to the left whole pieces are measured, not drawn; the last piece lands on the surface.
  TSurface distant(200, 20);
  const std::u16string many(3000, u'W');
  const int w = Extent(distant.Dc(), u"W", 1);
  const int start = 40 - 2999 * w;
  EXPECT_EQ(PutText(distant.Dc(), TPoint(start, 2), many.c_str(), 0, false, 1000, 1, 3000), start + 3000 * w);
  EXPECT_TRUE(distant.InkIn(40, 40 + w));
  // Drawing stops once x reaches the clip.
  TSurface clipped(200, 20);
  PutText(clipped.Dc(), TPoint(0, 2), many.c_str(), 0, false, 3 * w, 1, 30);
  EXPECT_TRUE(clipped.InkIn(2 * w, 3 * w));
  EXPECT_FALSE(clipped.InkIn(4 * w, 200));
}

TEST(QdRoutinesWindows, WavyLine) {
  TSurface s(40, 20);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(s.Dc(), pen);
  WavyLine(s.Dc(), 0, 9, 5, 2);
  // From y + step down to y and back, 45 degrees; the last segment cut at x2.
  EXPECT_TRUE(s.Ink(0, 7));
  EXPECT_TRUE(s.Ink(1, 6));
  EXPECT_TRUE(s.Ink(2, 5));
  EXPECT_TRUE(s.Ink(3, 6));
  EXPECT_TRUE(s.Ink(4, 7));
  EXPECT_TRUE(s.Ink(8, 7));
  EXPECT_FALSE(s.Ink(0, 5));
  EXPECT_FALSE(s.InkIn(9, 40));
  // Far ends are clamped to 16 bits; a step below 1 draws nothing.
  WavyLine(s.Dc(), -100000, 100000, 15, 2);
  EXPECT_TRUE(s.InkIn(20, 40));
  TSurface none(40, 20);
  SelectObject(none.Dc(), pen);
  WavyLine(none.Dc(), 0, 30, 5, 0);
  EXPECT_FALSE(none.InkIn(0, 40));
  SelectObject(s.Dc(), old);
  DeleteObject(pen);
}
