// Button glyphs and the glyph cache over GDI (KWOGlyphWindows.h): cells of a strip, the images each
// state shows, sharing and freeing of glyph lists, full lists, and what a glyph hands the caption
// routine.
#include "components/graphics/KWOGlyphWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/RectPrinting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A strip of square cells of the colours on magenta (its bottom-left pixel).
void Strip(TBitmap& bitmap, int size, std::initializer_list<TColor> colours) {
  // The surface starts all magenta, and the squares drawn next leave a margin of two pixels in
  // each cell. For size 16 they cover pixels 2 to 13, so the centre has the cell's colour and the
  // corners stay transparent.
  MakeSurface(bitmap, size * static_cast<int>(colours.size()), size, clFuchsia);
  int x = 0;
  for (TColor c : colours) {
    bitmap.Canvas()->Brush()->SetColor(c);
    bitmap.Canvas()->FillRect(TRect(x + 2, 2, x + size - 2, size - 2));
    x += size;
  }
}

TColor ImageColour(TKWOGlyph& glyph, TKWOButtonState state) {
  TBitmap cell;
  glyph.GetStateBitmap(state, &cell);
  // A state without an image gives clNone, which equals none of the strip colours, instead of a
  // read from an empty bitmap.
  if (cell.Empty()) return clNone;
  cell.SetPixelFormat(pf32bit);
  return PixelAt(cell, cell.Width() / 2, cell.Height() / 2);
}

TEST(KWOGlyphWindowsTest, CellsOfStrips) {
  const struct {
    int width;
    int cells;
  } cases[] = {{64, 4}, {96, 1}, {80, 5}, {50, 3}, {0, 3}};
  for (const auto& c : cases) {
    TKWOGlyph glyph;
    // The count is set before the strip because SetGlyph works it out again. Widths 50 and 0 give
    // no whole cells and keep the 3; the other widths replace it.
    glyph.SetNumGlyphs(3);
    TBitmap strip;
    MakeSurface(strip, c.width, 16);
    glyph.SetGlyph(&strip);
    EXPECT_EQ(glyph.NumGlyphs(), c.cells) << c.width;
  }
  TKWOGlyph glyph;
  // A count below 1 is raised to 1, so a glyph has at least one cell.
  glyph.SetNumGlyphs(0);
  EXPECT_EQ(glyph.NumGlyphs(), 1);
}

TEST(KWOGlyphWindowsTest, StatesOfOneCell) {
  TBitmap strip;
  Strip(strip, 16, {clRed});
  TKWOGlyph glyph;
  glyph.SetGlyph(&strip);
  // GetButtonGlyph returns an index into the shared list, so equal indexes mean that two states
  // use the same image.
  EXPECT_EQ(glyph.GetButtonGlyph(bsMouseOver), glyph.GetButtonGlyph(bsUp)) << "the up cell";
  EXPECT_EQ(glyph.GetButtonGlyph(bsDown), glyph.GetButtonGlyph(bsUp));
  EXPECT_NE(glyph.GetButtonGlyph(bsDisabledUp), glyph.GetButtonGlyph(bsUp));
  EXPECT_EQ(glyph.GetButtonGlyph(bsDisabledDown), glyph.GetButtonGlyph(bsDisabledUp));
  EXPECT_EQ(ImageColour(glyph, bsUp), clRed);
  EXPECT_NE(ImageColour(glyph, bsDisabledUp), clRed) << "the disabled look";
  // Four states were asked for, but they need two images: the up cell and the disabled one made
  // from it. Asking again through ImageColour adds none.
  EXPECT_EQ(glyph.GlyphList()->UsedCount(), 2);

  glyph.SetStyle(gsExplorer);
  EXPECT_EQ(glyph.GlyphList(), nullptr) << "a new style gives the images back";
  const TColor up = ImageColour(glyph, bsUp);
  EXPECT_NE(up, clRed) << "the gray up look";
  // Pure red has 255 in one channel and 0 in the other, so equal values show that the colour has
  // gone.
  EXPECT_EQ(GetRValue(up), GetGValue(up));
  EXPECT_EQ(ImageColour(glyph, bsMouseOver), clRed) << "the coloured cell when hot";
}

TEST(KWOGlyphWindowsTest, FiveCellsInStateOrder) {
  TBitmap strip;
  // The cells follow the order of the state values, and the five colours differ, so a state that
  // reads a neighbouring cell is caught.
  Strip(strip, 16, {clRed, clGray, clLime, clBlue, clYellow});
  TKWOGlyph glyph;
  glyph.SetGlyph(&strip);
  EXPECT_EQ(ImageColour(glyph, bsUp), clRed);
  EXPECT_EQ(ImageColour(glyph, bsDisabledUp), clGray);
  EXPECT_EQ(ImageColour(glyph, bsMouseOver), clLime);
  EXPECT_EQ(ImageColour(glyph, bsOptionSet), clBlue);
  EXPECT_EQ(ImageColour(glyph, bsDown), clYellow);
  EXPECT_EQ(ImageColour(glyph, bsDragOver), clRed) << "beyond the cells: the up cell";
}

TEST(KWOGlyphWindowsTest, ListsAreSharedAndFreedWithTheirLastGlyph) {
  TBitmap strip;
  Strip(strip, 16, {clRed});
  // Held by pointer so that the test can destroy the two glyphs one at a time and watch the list
  // between.
  auto first = std::make_unique<TKWOGlyph>();
  auto second = std::make_unique<TKWOGlyph>();
  first->SetGlyph(&strip);
  second->SetGlyph(&strip);
  // Both glyphs ask for an image before the comparison, so that each of them holds a list.
  first->GetButtonGlyph(bsUp);
  second->GetButtonGlyph(bsUp);
  ASSERT_NE(first->GlyphList(), nullptr);
  EXPECT_EQ(first->GlyphList(), second->GlyphList());
  EXPECT_EQ(KWOGlyphCache->Count(), 1);
  TBitmap big;
  Strip(big, 24, {clBlue});
  TKWOGlyph other;
  other.SetGlyph(&big);
  other.GetButtonGlyph(bsUp);
  EXPECT_EQ(KWOGlyphCache->Count(), 2) << "another cell size, another list";
  first.reset();
  EXPECT_EQ(KWOGlyphCache->Count(), 2) << "the list stays while the second glyph holds it";
  EXPECT_EQ(ImageColour(*second, bsUp), clRed);
  second.reset();
  EXPECT_EQ(KWOGlyphCache->Count(), 1);
  // Init gives up the list of a glyph that lives on. The cache object can still be asked here
  // because this glyph exists; it goes when the last glyph is destroyed.
  other.Init();
  EXPECT_TRUE(KWOGlyphCache->Empty());
}

TEST(KWOGlyphWindowsTest, AFullListMakesTheCacheStartAnother) {
  // Cells 1024 wide (a 1024 x 2 strip is one cell): a list holds 32768 / 4096 x 4 = 32 images, room
  // for three glyphs of nine.
  TBitmap strip;
  MakeSurface(strip, 1024, 2, clRed);
  std::vector<std::unique_ptr<TKWOGlyph>> glyphs;
  for (int i = 0; i < 4; ++i) {
    glyphs.push_back(std::make_unique<TKWOGlyph>());
    glyphs.back()->SetGlyph(&strip);
    // Three glyphs store just six images in 32 slots, yet the fourth needs a new list: the
    // reservations count, and 4 x 9 = 36 is more than 32.
    for (TKWOButtonState state : {bsUp, bsDisabledUp}) EXPECT_GE(glyphs.back()->GetButtonGlyph(state), 0);
  }
  EXPECT_EQ(glyphs[0]->GlyphList(), glyphs[2]->GlyphList());
  EXPECT_NE(glyphs[0]->GlyphList(), glyphs[3]->GlyphList());
  glyphs.clear();
  // The global pointer becomes null again, so code that outlives the glyphs must not keep a copy
  // of it.
  EXPECT_EQ(KWOGlyphCache, nullptr) << "the last glyph takes the cache with it";
}

TEST(KWOGlyphWindowsTest, DrawingHandsTheCellMaskAndRectangles) {
  TBitmap strip;
  Strip(strip, 16, {clRed});
  TKWOGlyph glyph;
  glyph.SetGlyph(&strip);
  TBitmap surface;
  MakeSurface(surface, 100, 40, clWhite);
  TKWOButtonLayout layout(nullptr);
  // The call works out GlyphRect, TextRect and FocusRect while it draws, so they are read after
  // it.
  glyph.DrawButtonGlyphAndText(surface.Canvas(), u8"Пуск", nullptr, TRect(0, 0, 100, 40), bsUp, &layout,
                               TKWODrawTextStyles{dtEnabled, dtRectGlyph}, false, DT_SINGLELINE);
  EXPECT_EQ(glyph.FocusRect, glyph.GlyphRect) << "dtRectGlyph: the glyph's rectangle";
  EXPECT_EQ(glyph.GlyphRect.Width(), 16);
  EXPECT_EQ(glyph.TextRect.Left, glyph.GlyphRect.Right + 2);
  // Offset 8 is the middle of the 16-pixel cell, inside the red square. The bottom-left pixel
  // checked next is magenta in the strip, so the white surface must show there.
  EXPECT_EQ(PixelAt(surface, glyph.GlyphRect.Left + 8, glyph.GlyphRect.Top + 8), clRed);
  EXPECT_EQ(PixelAt(surface, glyph.GlyphRect.Left, glyph.GlyphRect.Bottom - 1), clWhite) << "transparent through the mask";
}

}  // namespace
