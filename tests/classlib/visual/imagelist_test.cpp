// Image lists over the common controls' lists: masks, draw styles, overlays, order, change links
// and form data.
#include "classlib/visual/ImgList.h"

#include "GraphicsTestUtil.h"

#include <gtest/gtest.h>

namespace {

// A 4 x 4 image: colour `color` with a `key`-coloured ring around a 2 x 2 middle.
void Cell(TBitmap& bitmap, TColor color, TColor key = clFuchsia) {
  MakeSurface(bitmap, 4, 4, key);
  bitmap.Canvas()->Brush()->SetColor(color);
  bitmap.Canvas()->FillRect(TRect(1, 1, 3, 3));
}

// The middle pixel's colour of image index as GetBitmap gives it.
TColor MiddleOf(TCustomImageList& list, int index) {
  TBitmap b;
  list.GetBitmap(index, &b);
  b.SetPixelFormat(pf32bit);
  return PixelAt(b, 1, 1);
}

}  // namespace

TEST(ImageListTest, AddMaskedDrawsThroughTheMaskAndLeavesTheSourceAlone) {
  TImageList list(nullptr, 4, 4);
  TBitmap image;
  Cell(image, clRed);
  EXPECT_EQ(list.AddMasked(&image, clFuchsia), 0);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(PixelAt(image, 0, 0), clFuchsia);  // not blackened

  TBitmap dest;
  MakeSurface(dest, 6, 6, clWhite);
  list.Draw(dest.Canvas(), 1, 1, 0);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 6, 6), clRed), 4);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 6, 6), clWhite), 32);

  // The mask itself, and a background colour under the transparent pixels.
  MakeSurface(dest, 6, 6, clGreen);
  list.Draw(dest.Canvas(), 1, 1, 0, dsNormal, itMask);
  EXPECT_EQ(CountColor(dest, TRect(1, 1, 5, 5), clGreen), 12);
  EXPECT_EQ(CountColor(dest, TRect(1, 1, 5, 5), clBlack), 4);
  list.SetBkColor(clBlue);
  list.Draw(dest.Canvas(), 1, 1, 0);
  EXPECT_EQ(CountColor(dest, TRect(1, 1, 5, 5), clBlue), 12);
  list.Draw(dest.Canvas(), 1, 1, 0, dsTransparent, itImage);
  EXPECT_EQ(CountColor(dest, TRect(1, 1, 5, 5), clBlue), 12);  // transparent leaves the blue
}

TEST(ImageListTest, AddWithAMaskBitmapAndWithoutOne) {
  TImageList list(nullptr, 4, 4);
  TBitmap image, mask;
  Cell(image, clRed, clBlack);
  Cell(mask, clBlack, clWhite);  // white: transparent
  mask.SetMonochrome(true);
  list.Add(&image, &mask);
  list.Add(&image, nullptr);  // no mask: opaque
  TBitmap dest;
  MakeSurface(dest, 8, 4, clGreen);
  list.Draw(dest.Canvas(), 0, 0, 0);
  list.Draw(dest.Canvas(), 4, 0, 1);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 4, 4), clGreen), 12);
  EXPECT_EQ(CountColor(dest, TRect(4, 0, 8, 4), clBlack), 12);
  EXPECT_EQ(list.Add(nullptr, nullptr), -1);
}

TEST(ImageListTest, InsertMoveDeleteKeepTheOrder) {
  TImageList list(nullptr, 4, 4);
  const TColor colors[] = {clRed, clLime, clBlue};
  for (TColor c : colors) {
    TBitmap b;
    Cell(b, c);
    list.AddMasked(&b, clFuchsia);
  }
  TBitmap yellow;
  Cell(yellow, clYellow);
  list.InsertMasked(1, &yellow, clFuchsia);  // red yellow lime blue
  EXPECT_EQ(MiddleOf(list, 1), clYellow);
  EXPECT_EQ(MiddleOf(list, 2), clLime);
  list.Move(0, 3);  // yellow lime blue red
  EXPECT_EQ(MiddleOf(list, 0), clYellow);
  EXPECT_EQ(MiddleOf(list, 3), clRed);
  list.Delete(1);  // yellow blue red
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(MiddleOf(list, 1), clBlue);
  TBitmap aqua;
  Cell(aqua, clAqua);
  list.ReplaceMasked(2, &aqua, clFuchsia);
  EXPECT_EQ(MiddleOf(list, 2), clAqua);
  EXPECT_THROW(list.Delete(3), EInvalidOperation);
  EXPECT_FALSE(list.GetBitmap(3, &aqua));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(ImageListTest, OverlaysAndTheDisabledLook) {
  TImageList list(nullptr, 4, 4);
  TBitmap base, badge;
  MakeSurface(base, 4, 4, clRed);
  MakeSurface(badge, 4, 4, clFuchsia);
  SetPixelAt(badge, 0, 0, clBlue);
  list.AddMasked(&base, clFuchsia);
  list.AddMasked(&badge, clFuchsia);
  ASSERT_TRUE(list.Overlay(1, 0));
  EXPECT_FALSE(list.Overlay(1, 4));
  TBitmap dest;
  MakeSurface(dest, 4, 4, clWhite);
  list.DrawOverlay(dest.Canvas(), 0, 0, 0, 0);
  EXPECT_EQ(PixelAt(dest, 0, 0), clBlue);
  EXPECT_EQ(PixelAt(dest, 2, 2), clRed);

  // Disabled: the shape in the shadow colour, its highlight one pixel right and down.
  MakeSurface(dest, 8, 8, clWhite);
  list.Draw(dest.Canvas(), 2, 2, 0, false);
  const TColor shadow = ColorToRGB(clBtnShadow);
  const TColor highlight = ColorToRGB(clBtnHighlight);
  EXPECT_EQ(CountColor(dest, TRect(2, 2, 6, 6), shadow), 16);
  EXPECT_EQ(PixelAt(dest, 6, 6), highlight);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 8, 8), clRed), 0);
}

TEST(ImageListTest, ChangeLinksHearEveryChangeOnceAndUnlinkEitherWay) {
  auto* list = new TImageList(nullptr, 4, 4);
  int heard = 0;
  TObject* sender = nullptr;
  TChangeLink link;
  link.OnChange = TNotifyEvent::FromFunction([&](TObject* s) {
    ++heard;
    sender = s;
  });
  list->RegisterChanges(&link);
  TBitmap b;
  Cell(b, clRed);
  list->AddMasked(&b, clFuchsia);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(sender, list);
  list->BeginUpdate();
  list->AddMasked(&b, clFuchsia);
  list->AddMasked(&b, clFuchsia);
  list->Delete(0);
  EXPECT_EQ(heard, 1);
  list->EndUpdate();
  EXPECT_EQ(heard, 2);
  list->SetWidth(8);  // a new size empties the list
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(heard, 3);
  delete list;
  EXPECT_EQ(link.Sender(), nullptr);
  {
    TImageList other(nullptr);
    auto* shortLived = new TChangeLink;
    other.RegisterChanges(shortLived);
    delete shortLived;  // unregisters itself
    other.AddMasked(&b, clFuchsia);
  }
}

TEST(ImageListTest, FormDataKeepsImagesAndMasks) {
  TImageList list(nullptr, 4, 4);
  TBitmap red, lime;
  Cell(red, clRed);
  Cell(lime, clLime);
  list.AddMasked(&red, clFuchsia);
  list.AddMasked(&lime, clFuchsia);
  TStringStream data;
  list.WriteData(&data);

  TImageList back(nullptr, 4, 4);
  data.SetPosition(0);
  back.ReadData(&data);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(MiddleOf(back, 1), clLime);
  TBitmap dest;
  MakeSurface(dest, 4, 4, clWhite);
  back.Draw(dest.Canvas(), 0, 0, 0);
  EXPECT_EQ(CountColor(dest, TRect(0, 0, 4, 4), clWhite), 12);  // the mask came back

  TImageList copy(nullptr);
  copy.Assign(&back);
  EXPECT_EQ(copy.Width(), 4);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_EQ(MiddleOf(copy, 0), clRed);

  // Data of another image size, or cut short, is refused and leaves the list empty.
  TImageList wrongSize(nullptr, 8, 4);
  data.SetPosition(0);
  EXPECT_THROW(wrongSize.ReadData(&data), EReadError);
  EXPECT_EQ(wrongSize.Count(), 0);
  TStringStream cut{data.DataString().SubString(1, 60)};
  EXPECT_THROW(back.ReadData(&cut), EInvalidGraphic);
  EXPECT_EQ(back.Count(), 0);

  TImageList empty(nullptr);
  TStringStream nothing;
  empty.WriteData(&nothing);
  EXPECT_EQ(nothing.Size(), 4);
}
