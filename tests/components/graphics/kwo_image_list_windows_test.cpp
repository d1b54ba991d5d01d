// Image lists over GDI (KWOImageListItemWindows.h, KWOCustomImageListWindows.h): images added, moved
// and deleted with their pixels, the masked transfer and the dithered looks, the limits, the stores'
// neutral values and the bridges over a class-library image list.
#include "components/graphics/KWOCustomImageListWindows.h"
#include "tests/classlib/visual/GraphicsTestUtil.h"
#include "tests/components/graphics/RectPrinting.h"

#include <gtest/gtest.h>

namespace {

// Green at 0xC0 is none of the colours used in the cells, clLime included, so a pixel of this
// colour can only be background showing through.
constexpr TColor kBack = 0x00C000;

// A w x 16 strip whose 16 x 16 cells are filled with the colours, each with a white 4 x 4 square at
// (6, 6) and a magenta bottom-left pixel.
void Strip(TBitmap& bitmap, std::initializer_list<TColor> colours) {
  // The surface starts out magenta and the cell fills stop at y = 15, so the whole bottom row
  // stays magenta. That row later serves as the transparent colour.
  MakeSurface(bitmap, 16 * static_cast<int>(colours.size()), 16, clFuchsia);
  int x = 0;
  for (TColor c : colours) {
    bitmap.Canvas()->Brush()->SetColor(c);
    bitmap.Canvas()->FillRect(TRect(x, 0, x + 16, 15));
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect(x + 6, 6, x + 10, 10));
    x += 16;
  }
}

// The point (1, 1) lies outside both the white square (6 to 9) and the magenta bottom row, so it
// gives the cell's own colour.
TColor CellColour(TKWOImageListItem& item, int index) {
  TBitmap cell;
  item.GetBitmap(index, &cell);
  cell.SetPixelFormat(pf32bit);
  return PixelAt(cell, 1, 1);
}

TEST(KWOImageListItemTest, AWideBitmapAddsItsFirstCell) {
  TKWOImageListItem item(nullptr);
  TBitmap wide;
  Strip(wide, {clRed, clBlue, clYellow});
  EXPECT_EQ(item.Add(&wide, nullptr), 0);
  EXPECT_EQ(item.GetCount(), 1);
  EXPECT_EQ(CellColour(item, 0), clRed);
  TBitmap wrong;
  // 20 is not a multiple of the 16-pixel image width, and below, 15 is not the image height. Both
  // are refused and the count stays at 1.
  MakeSurface(wrong, 20, 16);
  EXPECT_THROW(item.Add(&wrong, nullptr), EInvalidGraphicOperation);
  MakeSurface(wrong, 16, 15);
  EXPECT_THROW(item.Add(&wrong, nullptr), EInvalidGraphicOperation);
  EXPECT_EQ(item.GetCount(), 1);
  EXPECT_THROW(TKWOImageListItem(nullptr, 0, 16), EInvalidGraphicOperation);
}

TEST(KWOImageListItemTest, DeleteMoveAndInsertKeepEveryImagesPixels) {
  TKWOImageListItem item(nullptr);
  item.SetMaskedState(true);
  // Each image is masked by magenta, which makes its bottom row transparent and leaves the rest
  // opaque.
  for (TColor c : {clRed, clBlue, clYellow}) {
    TBitmap cell;
    Strip(cell, {c});
    item.AddMasked(&cell, clFuchsia);
  }
  item.Delete(1);
  EXPECT_EQ(item.GetImageRect(1), TRect(16, 0, 32, 16)) << "the third image moves from 32 to 16";
  EXPECT_EQ(CellColour(item, 1), clYellow);
  // Deleting an index that does not exist is ignored, on either side of the range.
  item.Delete(5);
  item.Delete(-1);
  EXPECT_EQ(item.GetCount(), 2);
  TBitmap cell;
  Strip(cell, {clLime});
  item.Insert(0, &cell, nullptr);
  // An index past the end appends, while a negative one raises. The two images left after the
  // delete plus the two inserts make four.
  item.Insert(99, &cell, nullptr);
  EXPECT_THROW(item.Insert(-1, &cell, nullptr), EInvalidGraphicOperation);
  EXPECT_EQ(item.GetCount(), 4);
  item.Move(0, 2);  // lime, red, yellow, lime -> red, yellow, lime, lime
  // Moves from or to an index outside the item change nothing, so the order checked below is the
  // one the first move left.
  item.Move(7, 0);
  item.Move(1, -3);
  EXPECT_EQ(CellColour(item, 0), clRed);
  EXPECT_EQ(CellColour(item, 1), clYellow);
  EXPECT_EQ(CellColour(item, 2), clLime);
  EXPECT_TRUE(item.Strip().CheckInvariants());
}

TEST(KWOImageListItemTest, TooManyImagesLeavesTheItemAsItWas) {
  TKWOImageListItem item(nullptr, 16, 16);
  item.SetAllocBy(64);  // 32768 is a whole number of steps of 64 images too
  // A null bitmap still adds an image, which makes the limit cheap to reach: 2048 images x 16
  // pixels = 32768. One step of 64 images is 1024 pixels, so 32 steps land exactly on the limit
  // and the next image has no room.
  for (int i = 0; i < 2048; ++i) item.Add(nullptr, nullptr);
  EXPECT_EQ(item.GetImageBitmap()->Width(), 32768);
  EXPECT_THROW(item.Add(nullptr, nullptr), EInvalidGraphicOperation);
  EXPECT_EQ(item.GetCount(), 2048);
  EXPECT_EQ(item.GetImageBitmap()->Width(), 32768);
}

TEST(KWOImageListItemTest, PixelsOfTheCell) {
  TKWOImageListItem item(nullptr);
  TBitmap cell;
  Strip(cell, {clRed});
  item.Add(&cell, nullptr);
  // Magenta occurs only in the cell's bottom row, so the answer comes from there and not from the
  // red top left. Image 3 does not exist and answers white.
  EXPECT_EQ(item.TransparentColor(0), clFuchsia);
  EXPECT_EQ(item.TransparentColor(3), 0xFFFFFF);
  // (7, 7) is inside the white square, which covers 6 to 9 both ways.
  EXPECT_EQ(item.GetColorAtPoint(TPoint(7, 7), 0), clWhite);
  EXPECT_EQ(item.GetColorAtPoint(TPoint(16, 0), 0), 0xFFFFFF) << "outside the cell";
  EXPECT_EQ(item.GetColorAtPoint(TPoint(-1, 0), 0), 0xFFFFFF);
}

// Drawing a masked item in each style over a green background.
TEST(KWOImageListItemTest, DrawingStyles) {
  TKWOImageListItem item(nullptr);
  item.SetMaskedState(true);
  TBitmap cell;
  Strip(cell, {clRed});
  item.AddMasked(&cell, clWhite);  // the white square is transparent
  // Each call starts from a fresh green surface and draws at (2, 2), leaving a green border; the
  // checks therefore add 2 to the cell's coordinates. Settings made on the item stay in force for
  // later calls, so the order of the steps below matters.
  const auto draw = [&](TKWODrawingStyle style, TBitmap& surface) {
    MakeSurface(surface, 20, 20, kBack);
    item.SetDrawingStyle(style);
    item.Draw(surface.Canvas(), 2, 2, 0);
  };
  TBitmap s;
  draw(dsTransparent, s);
  EXPECT_EQ(PixelAt(s, 2 + 7, 2 + 7), kBack) << "through the mask";
  EXPECT_EQ(PixelAt(s, 2 + 1, 2 + 1), clRed);
  draw(dsNormal, s);
  EXPECT_EQ(PixelAt(s, 2 + 7, 2 + 7), kBack) << "no background colour: through the mask";
  // With a background colour set, dsNormal fills the transparent pixels with it instead of letting
  // the surface show.
  item.SetBkColor(clBlue);
  draw(dsNormal, s);
  EXPECT_EQ(PixelAt(s, 2 + 7, 2 + 7), clBlue);
  item.SetBlendColor(clYellow);
  draw(dsSelected, s);
  EXPECT_EQ(PixelAt(s, 2 + 0, 2 + 0), clRed);
  EXPECT_EQ(PixelAt(s, 2 + 1, 2 + 0), clYellow) << "a checkerboard of the blend colour";
  EXPECT_EQ(PixelAt(s, 2 + 1, 2 + 1), clRed);
  // Half of the cell's 16 x 16 = 256 pixels. The pattern also covers the 16 transparent pixels of
  // the square: skipping them would give 120.
  EXPECT_EQ(CountColor(s, TRect(2, 2, 18, 18), clYellow), 128);
  draw(dsFocus, s);
  // 256 x 3 / 4 = 192; the pixel at (1, 1) is one of those that keep the image's colour.
  EXPECT_EQ(CountColor(s, TRect(2, 2, 18, 18), clYellow), 192) << "three of every four";
  EXPECT_EQ(PixelAt(s, 2 + 1, 2 + 1), clRed);
  EXPECT_EQ(PixelAt(s, 0, 0), kBack);
  // The mask is white where the image is transparent and black where it is opaque, so the square
  // comes out white and the red area black.
  item.SetImageType(itMask);
  draw(dsTransparent, s);
  EXPECT_EQ(PixelAt(s, 2 + 7, 2 + 7), clWhite) << "the mask itself";
  EXPECT_EQ(PixelAt(s, 2 + 1, 2 + 1), clBlack);
}

TEST(KWOImageListTest, StoresAnswerOutOfRangeWithTheirNeutralValues) {
  TKWOImageList images(nullptr);
  TKWOBitmapList bitmaps(nullptr);
  TKWOGraphicList graphics(nullptr);
  TKWOImageListConnector connector(nullptr);
  TKWOCustomImageList* stores[] = {&images, &bitmaps, &graphics, &connector};
  // All four stores are empty, so item 3 exists in none. The image list and the connector answer
  // -1 for a missing item, the bitmap and graphic lists 0; callers cannot test for one value
  // alone.
  const int itemCounts[] = {-1, 0, 0, -1};
  for (int i = 0; i < 4; ++i) {
    TKWOCustomImageList* store = stores[i];
    EXPECT_EQ(store->ItemCount(3), itemCounts[i]) << i;
    EXPECT_EQ(store->Dimensions(3, 0), 0) << i;
    EXPECT_FALSE(store->IsValidItem(3, 0)) << i;
    EXPECT_EQ(store->GetColorAtPoint(TPoint(0, 0), 3, 0), 0xFFFFFF) << i;
    EXPECT_EQ(store->Palette(3), nullptr) << i;
    EXPECT_TRUE(store->ItemRect(3, 0).IsEmpty()) << i;
  }
  EXPECT_EQ(images.TransparentColor(3, 0), 0xFFFFFF);
  EXPECT_EQ(bitmaps.TransparentColor(3, 0), 0xFFFFFF);
  EXPECT_EQ(graphics.TransparentColor(3, 0), clNone);
  images.SetIndex(0);  // the index it has: nothing to check
  EXPECT_THROW(images.SetIndex(1), EInvalidGraphicOperation);
  EXPECT_THROW(images.SetIndex(-1), EInvalidGraphicOperation) << "a negative index as one past the end";
}

TEST(KWOImageListTest, ImageListItemsAndTheBridges) {
  TKWOImageList images(nullptr);
  int changes = 0;
  struct TCount : TObject {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter;
  counter.n = &changes;
  images.OnChange = TNotifyEvent(&counter, &TCount::Changed);
  // The defaults are set before Add because a new item takes them when it is created.
  images.SetDefaultPixelFormat(spf8bit);
  images.SetDefaultCompressed(true);
  EXPECT_EQ(images.Add(nullptr), 0);
  EXPECT_EQ(changes, 1);
  TKWOImageListItem* item = images.GetArrayItem(0);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->PixelFormat(), spf8bit) << "a new item takes the list's defaults";
  EXPECT_TRUE(item->Compressed());
  TBitmap strip;
  Strip(strip, {clRed});
  item->Add(&strip, nullptr);
  item->Add(&strip, nullptr);
  // The list's own Add raised the count to 1; adding images to the item has to raise it further.
  // The exact number of notifications is left open.
  EXPECT_GE(changes, 2) << "an item's change is the list's";
  // This second item stays empty: it counts as a list item, but it has no valid image 0.
  images.Add(nullptr);
  EXPECT_EQ(KWOIMLCount(&images, -1), 2) << "-1: the number of list items";
  EXPECT_EQ(KWOIMLCount(&images, 0), 2);
  EXPECT_EQ(KWOIMLItemWidth(&images, 0), 16);
  EXPECT_TRUE(KWOIMLIsValidItem(&images, 0, 1));
  EXPECT_FALSE(KWOIMLIsValidItem(&images, 1, 0));
  // Image 1 starts one image width to the right: 1 x 16 = 16.
  EXPECT_EQ(KWOIMLItemRect(&images, 0, 1), TRect(16, 0, 32, 16));
  EXPECT_FALSE(KWOIsSingleItemImageList(&images));
  TBitmap copy;
  KWOIMLItemBitmap(&images, 0, 1, &copy);
  EXPECT_EQ(copy.Width(), 16);
  TBitmap surface;
  MakeSurface(surface, 40, 40, kBack);
  // The target is 35 x 35 but the image is drawn unstretched, covering 5 to 20. Pixel 21 is the
  // first one past it, and (6, 6) is the cell's (1, 1).
  const TRect drawn = KWOIMLDrawExt(surface.Canvas(), TRect(5, 5, 40, 40), 0, &images, 0, 0);
  EXPECT_EQ(drawn, TRect(5, 5, 40, 40)) << "a plain copy reports the rectangle";
  EXPECT_EQ(PixelAt(surface, 21, 21), kBack) << "at the image's size";
  EXPECT_EQ(PixelAt(surface, 6, 6), clRed);
  item->SetDescription(u8"Кнопки");
  EXPECT_EQ(images.GetArrayNameItem(u8"Кнопки"), item);
  // GetList follows the current index.
  images.SetIndex(1);
  EXPECT_EQ(images.GetList(), images.GetArrayItem(1));

  // Assign copies the items with their images.
  TKWOImageList other(nullptr);
  other.Assign(&images);
  EXPECT_EQ(other.GetCount(), 2);
  EXPECT_EQ(other.ItemCount(0), 2);
  // The current index is not copied: the source stands at 1, the copy at 0. The defaults for new
  // items are.
  EXPECT_EQ(other.Index(), 0);
  EXPECT_EQ(other.DefaultPixelFormat(), spf8bit);
}

// An item as an icon: its transparent pixels (the magenta bottom row) show what it is drawn over;
// an item that is not there gives no icon.
TEST(KWOImageListTest, ItemIconIsTransparentWhereTheItemIs) {
  TKWOImageList images(nullptr);
  TBitmap strip;
  Strip(strip, {clBlue});
  // No mask bitmap is passed here, so the icon's transparency has to come from the magenta colour.
  images.GetArrayItem(images.Add(nullptr))->Add(&strip, nullptr);
  TIcon icon;
  KWOIMLItemIcon(&images, 0, 0, &icon);
  ASSERT_FALSE(icon.GetEmpty());
  EXPECT_EQ(icon.GetWidth(), 16);
  TBitmap surface;
  MakeSurface(surface, 16, 16, kBack);
  surface.Canvas()->Draw(0, 0, &icon);
  EXPECT_EQ(PixelAt(surface, 1, 1), clBlue);
  EXPECT_EQ(PixelAt(surface, 7, 7), clWhite);
  EXPECT_EQ(PixelAt(surface, 3, 15), kBack) << "transparent";
  TIcon none;
  // First an image missing from an existing item, then a missing item; either leaves the icon
  // empty.
  KWOIMLItemIcon(&images, 0, 1, &none);
  EXPECT_TRUE(none.GetEmpty());
  KWOIMLItemIcon(&images, 3, 0, &none);
  EXPECT_TRUE(none.GetEmpty());
}

TEST(KWOImageListTest, BridgesOverAClassLibraryImageList) {
  TImageList list(nullptr);
  TBitmap strip;
  Strip(strip, {clRed, clBlue});
  // A class-library list cuts the 32-pixel strip into two images, where TKWOImageListItem::Add
  // takes just the first cell.
  list.Add(&strip, nullptr);
  EXPECT_EQ(KWOIMLCount(&list, 5), 2);
  // An item is valid when its image is there; the list index of a one-list store is not looked at.
  const struct {
    // The pair {5, 1} is valid because image 1 exists, although there is no list 5; {0, 2} is one
    // past the last image.
    int listIndex, itemIndex;
    bool valid;
  } items[] = {{0, 0, true}, {0, 1, true}, {5, 1, true}, {0, 2, false}, {0, -1, false}, {1, 5, false}};
  for (const auto& c : items)
    EXPECT_EQ(KWOIMLIsValidItem(&list, c.listIndex, c.itemIndex), c.valid) << c.listIndex << ", " << c.itemIndex;
  EXPECT_EQ(KWOIMLItemWidth(&list, 0), 16);
  EXPECT_EQ(KWOIMLItemRect(&list, 0, 0), TRect(0, 0, 16, 16));
  // A class-library list answers clNone for both colours, where the image list item above answers
  // white for a missing image or point.
  EXPECT_EQ(KWOIMLTransparentColor(&list, 0, 0), clNone);
  EXPECT_EQ(KWOIMLGetColorAtPoint(&list, TPoint(0, 0), 0, 0), clNone);
  EXPECT_TRUE(KWOIMLMasked(&list, 0));
  EXPECT_TRUE(KWOIsSingleItemImageList(&list));
  TBitmap copy;
  KWOIMLItemBitmap(&list, 0, 1, &copy);
  copy.SetPixelFormat(pf32bit);
  EXPECT_EQ(PixelAt(copy, 1, 1), clBlue);
  // The bridges accept a null list: no images, no valid item, and a draw that returns an empty
  // rectangle.
  EXPECT_EQ(KWOIMLCount(nullptr, 0), 0);
  EXPECT_FALSE(KWOIMLIsValidItem(nullptr, 0, 0));
  TBitmap surface;
  MakeSurface(surface, 20, 20, kBack);
  EXPECT_TRUE(KWOIMLDrawExt(surface.Canvas(), TRect(0, 0, 20, 20), 0, nullptr, 0, 0).IsEmpty());

  // The connector reaches the same list and forgets it when it goes.
  TKWOImageListConnector connector(nullptr);
  {
    // The inner block ends the list's life while the connector still refers to it.
    TImageList temporary(nullptr);
    temporary.Add(&strip, nullptr);
    auto* reference = static_cast<TKWOBorImageListItem*>(connector.ImageLists()->Add());
    reference->SetImageList(&temporary);
    EXPECT_EQ(KWOIMLCount(&connector, 0), 2);
    EXPECT_TRUE(KWOIsCollectionImageList(&connector));
  }
  // The entry stays in the collection with its reference cleared, so the count falls back to the
  // -1 of a missing list.
  EXPECT_EQ(connector.ImageLists()->Items(0)->ImageList(), nullptr);
  EXPECT_EQ(connector.ItemCount(0), -1);
}

TEST(KWOImageListTest, BitmapAndGraphicStores) {
  TKWOBitmapList bitmaps(nullptr);
  bitmaps.Add(nullptr);
  EXPECT_EQ(bitmaps.ItemCount(0), 0) << "an empty bitmap";
  TBitmap picture;
  Strip(picture, {clRed, clBlue});
  // The 32 x 16 picture is kept whole as one image, not cut into cells.
  bitmaps.GetArrayItem(0)->SetBitmap(&picture);
  EXPECT_EQ(bitmaps.ItemCount(0), 1);
  // The image index is not looked at: 5 still gives the whole picture.
  EXPECT_EQ(bitmaps.ItemRect(0, 5), TRect(0, 0, 32, 16));
  EXPECT_EQ(bitmaps.TransparentColor(0, 0), clFuchsia);
  EXPECT_FALSE(bitmaps.Masked(0));
  EXPECT_EQ(KWOIMLCount(&bitmaps, 0), 1) << "a single-item store counts its items";

  TKWOGraphicList graphics(nullptr);
  auto* named = static_cast<TKWOGraphicListItem*>(graphics.Graphics()->Add());
  named->SetName(u8"Лампа");
  // The entry exists, but without a graphic it holds no image, so it becomes valid only once the
  // picture is set.
  EXPECT_FALSE(graphics.IsValidItem(0, 0)) << "no graphic yet";
  named->Picture()->SetBitmap(&picture);
  EXPECT_TRUE(graphics.IsValidItem(0, 0));
  EXPECT_EQ(graphics.ItemCount(0), 1);
  EXPECT_EQ(graphics.GetItem(0)->Description(), AnsiString(u8"Лампа"));
  // Dimension 1 is the height, 16; the width of this picture is 32.
  EXPECT_EQ(graphics.Dimensions(0, 1), 16);
  TBitmap copy;
  graphics.GetBitmapItem(0, 0, &copy);
  EXPECT_EQ(copy.Width(), 32);
}

}  // namespace
