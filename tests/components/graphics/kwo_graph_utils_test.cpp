// The drawing toolbox's portable cores: frame widths, placement, tiles, the alpha and gray pixel
// formulas and the anti-aliased line's pixels.
#include "components/graphics/KWOColorUtils.h"
#include "components/graphics/KWOGraphUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

TEST(KWOGraphUtilsTest, FrameWidthsFollowTheStyle) {
  EXPECT_EQ(KWODrawStdFrameExt(lsNone), 0);
  for (TKWOBorderStyle s : {lsSingle, lsSingleRaised, lsSingleLowered}) EXPECT_EQ(KWODrawStdFrameExt(s), 1) << s;
  for (TKWOBorderStyle s : {lsLowered, lsRaised, lsRaisedspb, lsLoweredspb, lsRaisedExt, lsLoweredExt, lsFrameInset,
                            lsFrameOffset, lsWindowBorder, lsDoubleRaised, lsDoubleLowered})
    EXPECT_EQ(KWODrawStdFrameExt(s), 2) << s;
  EXPECT_EQ(KWODrawStdFrameExt(static_cast<TKWOBorderStyle>(15)), 0);
  EXPECT_FALSE(KWODrawBtnIsFlat(ubsWin40));
  EXPECT_TRUE(KWODrawBtnIsFlat(ubsStudioFlat));
  EXPECT_TRUE(KWODrawBtnIsFlat(ubsExplorerColored));
  EXPECT_FALSE(KWODrawBtnIsFlat(ubsIntegrated));
}

TEST(KWOGraphUtilsTest, PlacementByMode) {
  struct Case {
    TRect dest;
    int w, h;
    unsigned mode;
    TRect first, drawn;
    int cols, rows;
  };
  const TRect d(10, 20, 110, 70);  // 100 x 50
  const Case cases[] = {
      {d, 30, 20, 0, {10, 20, 40, 40}, d, 1, 1},                                 // plain: at the top-left
      {d, 30, 20, 8, {45, 35, 75, 55}, {45, 35, 75, 55}, 1, 1},                  // centred
      {d, 31, 21, 8, {44, 34, 75, 55}, {44, 34, 75, 55}, 1, 1},                  // odd remainders: div
      {d, 200, 80, 8, {-40, 5, 160, 85}, {-40, 5, 160, 85}, 1, 1},               // larger: negative offsets
      {d, 30, 20, 16, d, d, 1, 1},                                               // stretched
      {d, 30, 20, 16 + 512 + 1024, {10, 20, 85, 70}, {10, 20, 85, 70}, 1, 1},    // height limits: 75 x 50
      {d, 40, 10, 16 + 512 + 1024, {10, 20, 110, 45}, {10, 20, 110, 45}, 1, 1},  // width limits: 100 x 25
      {d, 30, 20, 16 + 1024, {10, 20, 85, 70}, {10, 20, 85, 70}, 1, 1},    // the height, width Round(30 x 50 / 20)
      {d, 30, 20, 16 + 512, {10, 20, 110, 87}, {10, 20, 110, 87}, 1, 1},   // the width, height Round(66.67)
      {d, 8, 20, 16 + 1024, {10, 20, 30, 70}, {10, 20, 30, 70}, 1, 1},     // 8 x 50 / 20 = 20
      {d, 40, 10, 16 + 1024, {10, 20, 210, 70}, {10, 20, 210, 70}, 1, 1},  // wider than dest: as computed
      {d, 30, 20, 32, {10, 20, 40, 40}, d, 4, 3},                          // tiles: 100 div 30 + 1, 50 div 20 + 1
      {d, 25, 25, 32, {10, 20, 35, 45}, d, 5, 3},
  };
  for (const Case& c : cases) {
    const TKWOBmpPlacement p = KWOBmpPlace(c.dest, c.w, c.h, c.mode);
    ASSERT_FALSE(p.Empty) << c.mode;
    EXPECT_EQ(p.First, c.first) << c.mode << " " << c.w << "x" << c.h;
    EXPECT_EQ(p.Drawn, c.drawn) << c.mode;
    EXPECT_EQ(p.Cols, c.cols) << c.mode;
    EXPECT_EQ(p.Rows, c.rows) << c.mode;
  }
  // Ties of the proportional stretch go to even: 5 x 10 into a height of 3 is 1.5 wide -> 2; 7
  // into 3 rows of 2 is 10.5 wide -> 10.
  EXPECT_EQ(KWOBmpPlace(TRect(0, 0, 100, 3), 5, 10, 16 + 1024).First, TRect(0, 0, 2, 3));
  EXPECT_EQ(KWOBmpPlace(TRect(0, 0, 100, 3), 7, 2, 16 + 1024).First, TRect(0, 0, 10, 3));
}

TEST(KWOGraphUtilsTest, EmptyDestinationsAndSourcesPlaceNothing) {
  for (unsigned mode : {0u, 8u, 16u, 16u + 512u, 16u + 1024u, 16u + 1536u, 32u}) {
    EXPECT_TRUE(KWOBmpPlace(TRect(0, 0, 10, 10), 0, 5, mode).Empty) << mode;
    EXPECT_TRUE(KWOBmpPlace(TRect(0, 0, 10, 10), 5, 0, mode).Empty) << mode;
    EXPECT_TRUE(KWOBmpPlace(TRect(0, 0, 10, 10), -3, 5, mode).Empty) << mode;
    EXPECT_TRUE(KWOBmpPlace(TRect(10, 0, 0, 10), 5, 5, mode).Empty) << mode;  // inverted
    EXPECT_TRUE(KWOBmpPlace(TRect(0, 0, 10, 0), 5, 5, mode).Empty) << mode;
  }
  // Extreme rectangles neither overflow nor wrap.
  const TKWOBmpPlacement p = KWOBmpPlace(TRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 1, 1, 32);
  EXPECT_EQ(p.Cols, INT32_MAX);
  EXPECT_EQ(p.Rows, INT32_MAX);
}

std::vector<std::tuple<TRect, int, int>> tiles(const TRect& area, TPoint anchor, int w, int h) {
  std::vector<std::tuple<TRect, int, int>> out;
  KWOForEachTile(area, anchor, w, h, [&](const TKWOTile& t) { out.emplace_back(t.Dest, t.SourceX, t.SourceY); });
  return out;
}

TEST(KWOGraphUtilsTest, TilesAreCutToTheAreaWithTheirSourceOffsets) {
  // From the area's top-left: the last column and row cut.
  using T = std::tuple<TRect, int, int>;
  EXPECT_EQ(tiles(TRect(0, 0, 25, 15), TPoint(0, 0), 10, 10), (std::vector<T>{{{0, 0, 10, 10}, 0, 0},
                                                                              {{10, 0, 20, 10}, 0, 0},
                                                                              {{20, 0, 25, 10}, 0, 0},
                                                                              {{0, 10, 10, 15}, 0, 0},
                                                                              {{10, 10, 20, 15}, 0, 0},
                                                                              {{20, 10, 25, 15}, 0, 0}}));
  // An anchor left of and above the area (also negative): the first tiles start inside their bitmap.
  EXPECT_EQ(
      tiles(TRect(5, 5, 15, 12), TPoint(-13, 1), 8, 8),
      (std::vector<T>{{{5, 5, 11, 9}, 2, 4}, {{11, 5, 15, 9}, 0, 4}, {{5, 9, 11, 12}, 2, 0}, {{11, 9, 15, 12}, 0, 0}}));
  // An anchor inside the area: the grid runs both ways from it.
  EXPECT_EQ(tiles(TRect(0, 0, 6, 3), TPoint(4, 0), 3, 3),
            (std::vector<T>{{{0, 0, 1, 3}, 2, 0}, {{1, 0, 4, 3}, 0, 0}, {{4, 0, 6, 3}, 0, 0}}));
  EXPECT_TRUE(tiles(TRect(0, 0, 10, 10), TPoint(0, 0), 0, 5).empty());
  EXPECT_TRUE(tiles(TRect(0, 0, 10, 10), TPoint(0, 0), 5, -1).empty());
  EXPECT_TRUE(tiles(TRect(10, 0, 0, 10), TPoint(0, 0), 5, 5).empty());
}

// Pixels as memory order B, G, R, A.
std::uint32_t px(int r, int g, int b, int a = 0) { return static_cast<std::uint32_t>(b | g << 8 | r << 16 | a << 24); }

TEST(KWOGraphUtilsTest, AlphaBlendFollowsTheShiftFormula) {
  // Odd widths reach both the four-pixel path and the rest, at a stride larger than the row.
  for (int width : {1, 4, 7, 13}) {
    const int stride = width + 3;
    std::vector<std::uint32_t> d(static_cast<std::size_t>(stride) * 2), s(d.size());
    std::mt19937 random(width);
    for (auto& v : d) v = random();
    for (auto& v : s) v = random();
    const std::vector<std::uint32_t> d0 = d;
    for (bool constant : {true, false}) {
      for (int alpha : {0, 1, 128, 255}) {
        d = d0;
        const TKWOPixels dest{reinterpret_cast<std::uint8_t*>(d.data()), stride * 4, width, 2};
        const TKWOPixels src{reinterpret_cast<std::uint8_t*>(s.data()), stride * 4, width, 2};
        KWOAlphaBlendPixels(dest, src, static_cast<std::uint8_t>(alpha), constant);
        for (int y = 0; y < 2; ++y) {
          for (int x = 0; x < stride; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * stride + x);
            if (x >= width) {
              EXPECT_EQ(d[i], d0[i]) << "beyond the row";
              continue;
            }
            const std::uint32_t a = constant ? static_cast<std::uint32_t>(alpha) : s[i] >> 24;
            for (int shift = 0; shift < 24; shift += 8) {
              const std::uint32_t sc = (s[i] >> shift) & 0xFF, dc = (d0[i] >> shift) & 0xFF;
              EXPECT_EQ((d[i] >> shift) & 0xFF, (sc * a + (256 - a) * dc) >> 8) << width << " " << alpha;
            }
            EXPECT_EQ(d[i] >> 24, 0u);
          }
        }
      }
    }
  }
  // The worked cases: alpha 0 keeps the destination's colours; 255 of white over black is 254.
  std::uint32_t dest = px(0, 0, 0, 77), white = px(255, 255, 255, 255);
  KWOAlphaBlendPixels({reinterpret_cast<std::uint8_t*>(&dest), 4, 1, 1},
                      {reinterpret_cast<std::uint8_t*>(&white), 4, 1, 1}, 255, true);
  EXPECT_EQ(dest, px(254, 254, 254));
  dest = px(10, 20, 30, 40);
  KWOAlphaBlendPixels({reinterpret_cast<std::uint8_t*>(&dest), 4, 1, 1},
                      {reinterpret_cast<std::uint8_t*>(&white), 4, 1, 1}, 0, true);
  EXPECT_EQ(dest, px(10, 20, 30));
}

TEST(KWOGraphUtilsTest, MaskAlphaScalesByAlphaPlusOne) {
  // Mask blue 255 and alpha 255: k = 256, the source replaces the destination, alpha 255.
  std::uint32_t d = px(0, 0, 255, 0), s = px(200, 100, 50), m = px(0, 0, 255);
  auto run = [&](std::uint8_t alpha) {
    KWOAlphaBlendMaskPixels({reinterpret_cast<std::uint8_t*>(&d), 4, 1, 1},
                            {reinterpret_cast<std::uint8_t*>(&s), 4, 1, 1},
                            {reinterpret_cast<std::uint8_t*>(&m), 4, 1, 1}, alpha);
  };
  run(255);
  EXPECT_EQ(d, px(200, 100, 50, 255));
  // alpha 127: k = 128; source alpha 127, a = 127 / 255; source colours halved.
  d = px(0, 0, 255, 100);
  run(127);
  const double a = 127 / 255.0;
  EXPECT_EQ(d >> 24, static_cast<std::uint32_t>((1 - a) * 100 + 127));
  EXPECT_EQ((d >> 16) & 0xFF, static_cast<std::uint32_t>(100 * a));
  EXPECT_EQ(d & 0xFF, static_cast<std::uint32_t>(25 * a + (1 - a) * 255));
  // A mask of 0 keeps the destination.
  d = px(1, 2, 3, 4);
  m = 0;
  run(255);
  EXPECT_EQ(d, px(1, 2, 3, 4));
}

TEST(KWOGraphUtilsTest, AlphaEmptyLooksAtEveryPixel) {
  std::vector<std::uint32_t> p(12, px(255, 255, 255, 0));
  const TKWOPixels pixels{reinterpret_cast<std::uint8_t*>(p.data()), 16, 4, 3};
  EXPECT_TRUE(KWOPixelsAlphaEmpty(pixels));
  p[11] = px(0, 0, 0, 1);
  EXPECT_FALSE(KWOPixelsAlphaEmpty(pixels));
  EXPECT_TRUE(KWOPixelsAlphaEmpty(TKWOPixels{}));
}

TEST(KWOGraphUtilsTest, GrayIsTheRoundedWeightedSumWithTiesToEven) {
  // The exact rule: q = 30 R + 59 G + 11 B, q / 100 to the nearest, ties to even.
  for (int r = 0; r < 256; ++r) {
    for (int g = 0; g < 256; ++g) {
      for (int b : {0, 1, 7, 50, 128, 255}) {
        const int q = 30 * r + 59 * g + 11 * b, floor = q / 100, rest = q % 100;
        const int expected = rest > 50 || (rest == 50 && floor % 2 == 1) ? floor + 1 : floor;
        ASSERT_EQ(
            KWOGrayLevel(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)),
            expected)
            << r << "," << g << "," << b;
      }
    }
  }
  // The image pass (eight pixels at a time, then the rest) gives each pixel that level and keeps
  // its alpha: every red and green, with varied blue, in rows of an odd width.
  std::vector<std::uint32_t> image(256 * 256);
  for (std::size_t i = 0; i < image.size(); ++i)
    image[i] = px(static_cast<int>(i >> 8), static_cast<int>(i & 0xFF), static_cast<int>((i * 7) & 0xFF),
                  static_cast<int>((i * 13) & 0xFF));
  const std::vector<std::uint32_t> before = image;
  KWOGrayscalePixels({reinterpret_cast<std::uint8_t*>(image.data()), 257 * 4, 257, 255});
  for (std::size_t i = 0; i < 257 * 255; ++i) {
    const std::uint32_t p = before[i];
    const std::uint32_t g = KWOGrayLevel(static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                         static_cast<std::uint8_t>(p));
    ASSERT_EQ(image[i], (p & 0xFF000000u) | g | g << 8 | g << 16) << i;
  }
  EXPECT_EQ(KWOGrayLevel(5, 0, 0), 2);   // 1.5 -> 2
  EXPECT_EQ(KWOGrayLevel(15, 0, 0), 4);  // 4.5 -> 4
  // White, greys and the alpha byte stay.
  std::vector<std::uint32_t> p = {px(255, 255, 255, 9), px(77, 77, 77, 200), px(255, 0, 0, 1), px(0, 0, 255)};
  KWOGrayscalePixels({reinterpret_cast<std::uint8_t*>(p.data()), 16, 4, 1});
  EXPECT_EQ(p[0], px(255, 255, 255, 9));
  EXPECT_EQ(p[1], px(77, 77, 77, 200));
  EXPECT_EQ(p[2], px(76, 76, 76, 1));  // 76.5 -> 76
  EXPECT_EQ(p[3], px(28, 28, 28));     // 28.05
}

TEST(KWOGraphUtilsTest, FourLevelGrayThresholdsFollowTheMean) {
  const TColor white = 0xFFFFFF, highlight = 0x00EEEE, shadow = 0x808080, black = 0;
  auto rgb = [](int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); };
  // Background (top-left) magenta; the others sum to 150 and 450 and 750: mean 450, offset -Round(200
  // - 450) = 250. s > 800 white, > 500 highlight, > 300 shadow, else black.
  std::vector<std::uint32_t> p = {px(255, 0, 255), px(50, 50, 50), px(150, 150, 150), px(250, 250, 250),
                                  px(255, 0, 255, 7)};
  KWOFourLevelGrayPixels({reinterpret_cast<std::uint8_t*>(p.data()), 20, 5, 1}, rgb(255, 0, 255), white, highlight,
                         shadow, black);
  EXPECT_EQ(p[0], px(255, 0, 255));
  EXPECT_EQ(p[1], px(0, 0, 0));
  EXPECT_EQ(p[2], px(128, 128, 128));   // 450 > 300
  EXPECT_EQ(p[3], px(0xEE, 0xEE, 0));   // 750 > 500 (highlight 0x00EEEE is R 0xEE, G 0xEE)
  EXPECT_EQ(p[4], px(255, 0, 255, 7));  // background, alpha and all
  // No other colour: offset 0, nothing changes.
  std::vector<std::uint32_t> q = {px(1, 2, 3), px(1, 2, 3)};
  KWOFourLevelGrayPixels({reinterpret_cast<std::uint8_t*>(q.data()), 8, 2, 1}, rgb(1, 2, 3), white, highlight, shadow,
                         black);
  EXPECT_EQ(q[1], px(1, 2, 3));
}

using TLine = std::map<std::pair<int, int>, double>;

// The weight given to (x, y); -1 for a pixel the line does not reach.
double W(const TLine& line, int x, int y) {
  const auto it = line.find({x, y});
  return it == line.end() ? -1.0 : it->second;
}

std::map<std::pair<int, int>, double> linePixels(int x1, int y1, int x2, int y2) {
  std::map<std::pair<int, int>, double> out;
  KWOSmoothLinePixels(x1, y1, x2, y2, TRect(-100, -100, 100, 100), [&](int x, int y, double w) { out[{x, y}] += w; });
  return out;
}

TEST(KWOGraphUtilsTest, SmoothLineWeights) {
  EXPECT_TRUE(linePixels(3, 3, 3, 3).empty());
  // Horizontal: the ends half, the inside whole.
  auto h = linePixels(0, 2, 4, 2);
  EXPECT_DOUBLE_EQ(W(h, 0, 2), 0.5);
  EXPECT_DOUBLE_EQ(W(h, 4, 2), 0.5);
  for (int x = 1; x < 4; ++x) EXPECT_DOUBLE_EQ(W(h, x, 2), 1.0);
  for (int x = 0; x <= 4; ++x) EXPECT_DOUBLE_EQ(W(h, x, 3), 0.0);
  // Reversed and vertical lines give the same pixels.
  EXPECT_EQ(linePixels(4, 2, 0, 2), h);
  auto v = linePixels(2, 4, 2, 0);
  EXPECT_DOUBLE_EQ(W(v, 2, 0), 0.5);
  EXPECT_DOUBLE_EQ(W(v, 2, 2), 1.0);
  // Diagonal: |dx| = |dy| swaps the roles; every inner pixel is whole.
  auto d = linePixels(0, 0, 3, 3);
  EXPECT_DOUBLE_EQ(W(d, 1, 1), 1.0);
  EXPECT_DOUBLE_EQ(W(d, 2, 2), 1.0);
  EXPECT_DOUBLE_EQ(W(d, 0, 0), 0.5);
  // A shallow line splits its weight between two rows: at x = 1 the line is at y = 0.5.
  auto s = linePixels(0, 0, 4, 2);
  EXPECT_DOUBLE_EQ(W(s, 1, 0), 0.5);
  EXPECT_DOUBLE_EQ(W(s, 1, 1), 0.5);
  EXPECT_DOUBLE_EQ(W(s, 2, 1), 1.0);
  EXPECT_DOUBLE_EQ(W(s, 3, 1), 0.5);
  EXPECT_DOUBLE_EQ(W(s, 3, 2), 0.5);
  // Only what lies in the bounds, however far the ends are: a line across the whole coordinate
  // range gives the few pixels of a small area.
  int count = 0;
  KWOSmoothLinePixels(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, TRect(0, 0, 4, 4), [&](int x, int y, double) {
    EXPECT_TRUE(x >= 0 && x < 4 && y >= 0 && y < 4);
    ++count;
  });
  EXPECT_EQ(count, 7);  // (x, x) and (x, x + 1) for x = 0..3, less (3, 4)
}

}  // namespace

namespace {

constexpr TColor Rgb3(int r, int g, int b) { return static_cast<TColor>(r | g << 8 | b << 16); }

TEST(KWOGradientCoreTest, ColorListsInterpolateByMulDiv) {
  TKWOColorList list;
  KWOGradientCreateColorList(clBlack, clWhite, 3, true, &list);
  EXPECT_EQ(list, (TKWOColorList{clBlack, Rgb3(128, 128, 128), clWhite}));  // 127.5 rounds away from zero
  KWOGradientCreateColorList(clBlack, clWhite, 3, false, &list);            // appended without its start
  EXPECT_EQ(list, (TKWOColorList{clBlack, Rgb3(128, 128, 128), clWhite, Rgb3(128, 128, 128), clWhite}));
  // One colour: the start colour; none: an empty segment; a null list: nothing.
  KWOGradientCreateColorList(Rgb3(0, 10, 200), clWhite, 1, true, &list);
  EXPECT_EQ(list, TKWOColorList{Rgb3(0, 10, 200)});
  KWOGradientCreateColorList(clRed, clWhite, 1, false, &list);
  EXPECT_EQ(list.size(), 1u);
  KWOGradientCreateColorList(clRed, clWhite, 0, true, &list);
  EXPECT_TRUE(list.empty());
  KWOGradientCreateColorList(clRed, clWhite, 5, true, nullptr);
  // System colours are resolved; falling channels too.
  KWOGradientCreateColorList(clBtnFace, clBlack, 2, true, &list);
  EXPECT_EQ(list, (TKWOColorList{ColorToRGB(clBtnFace), clBlack}));
  KWOGradientCreateColorList(Rgb3(255, 0, 9), Rgb3(0, 255, 0), 4, true, &list);
  EXPECT_EQ(list, (TKWOColorList{Rgb3(255, 0, 9), Rgb3(170, 85, 6), Rgb3(85, 170, 3), Rgb3(0, 255, 0)}));
  // The colour at a position truncates.
  EXPECT_EQ(KWOGradientGetColor(clBlack, clWhite, 1, 3), Rgb3(85, 85, 85));
  EXPECT_EQ(KWOGradientGetColor(clWhite, clBlack, 1, 3), Rgb3(170, 170, 170));
  EXPECT_EQ(KWOGradientGetColor(clRed, clBlue, 5, 0), clRed);
  EXPECT_TRUE(KWOBackgroundIsGradient(bgtHorzGradient));
  EXPECT_FALSE(KWOBackgroundIsGradient(bgtCenterBitmap));
  EXPECT_FALSE(KWOBackgroundIsGradient(bgtColorFill));
}

TEST(KWOGradientCoreTest, BandsOfTheStyles) {
  // 4 colours over 10 pixels: MulDiv rounds halves away from zero.
  const TRect horizontal[] = {{0, 0, 3, 7}, {3, 0, 5, 7}, {5, 0, 8, 7}, {8, 0, 10, 7}};
  const TRect vertical[] = {{0, 0, 7, 3}, {0, 3, 7, 5}, {0, 5, 7, 8}, {0, 8, 7, 10}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(KWOGradientBand(gstHorizontal, 10, 7, 4, i).Rect, horizontal[i]) << i;
    EXPECT_EQ(KWOGradientBand(gstVertical, 7, 10, 4, i).Rect, vertical[i]) << i;
  }
  // The corners: colour 0 in its corner, the last band over the whole rectangle; the two that start
  // inverted are normalised like the others.
  struct Corner {
    TKWOGradientStyle style;
    TRect first, last;
  };
  for (const Corner& c :
       {Corner{gstTopLeft, {0, 0, 4, 4}, {0, 0, 21, 21}}, Corner{gstTopRight, {17, 0, 21, 4}, {0, 0, 21, 21}},
        Corner{gstBottomLeft, {0, 17, 4, 21}, {0, 0, 21, 21}},
        Corner{gstBottomRight, {17, 17, 21, 21}, {0, 0, 21, 21}}}) {
    EXPECT_EQ(KWOGradientBand(c.style, 20, 20, 8, 0).Rect, c.first) << c.style;
    EXPECT_EQ(KWOGradientBand(c.style, 20, 20, 8, 7).Rect, c.last) << c.style;
  }
  // Square and ellipse around the centre; a = Round(dx / 1.4).
  EXPECT_EQ(KWOGradientBand(gstSquare, 20, 10, 4, 0).Rect, TRect(8, 4, 14, 8));
  const TKWOGradientBand e = KWOGradientBand(gstElliptic, 20, 10, 2, 1);
  EXPECT_EQ(e.Shape, TKWOBandShape::Ellipse);
  EXPECT_EQ(e.Rect, TRect(10 - 14, 5 - 7, 10 + 14, 5 + 7));
  const TKWOGradientBand d = KWOGradientBand(gstTopLeftDiagonal, 20, 10, 2, 0);
  EXPECT_EQ(d.Shape, TKWOBandShape::Polygon);
  EXPECT_EQ(d.Points[1], TPoint(20, 0));
  EXPECT_EQ(d.Points[2], TPoint(0, 11));
  // No count, or a huge one over a huge rectangle: no division by zero, no overflow.
  EXPECT_TRUE(KWOGradientBand(gstSquare, 20, 20, 0, 0).Rect.IsEmpty());
  const TKWOGradientBand big = KWOGradientBand(gstTopRightDiagonal, INT32_MAX, INT32_MAX, 65535, 65534);
  EXPECT_EQ(big.Points[3].x, INT32_MAX);
}

}  // namespace
