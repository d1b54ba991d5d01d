// The strip bookkeeping of image-list items (KWOImageStrip.h): where images go as they are added,
// inserted and deleted, the 32768-pixel limit, and what the item is told to do with its pixels.
#include "components/graphics/KWOImageStrip.h"

#include "tests/components/graphics/StripModel.h"

#include <gtest/gtest.h>

namespace {

TEST(KWOImageStripTest, ImagesLieSideBySideAndTheStripGrowsByAllocBy) {
  TStripModel pixels;
  TKWOImageStrip strip(16, 16, 4);
  EXPECT_EQ(strip.Reserve(pixels), 0);
  EXPECT_EQ(strip.StripWidth(), 64);
  EXPECT_EQ(pixels.Columns.size(), 64u);
  for (int i = 1; i < 5; ++i) EXPECT_EQ(strip.Reserve(pixels), i);
  EXPECT_EQ(strip.StripWidth(), 128);
  EXPECT_EQ(strip.UsedWidth(), 80);
  EXPECT_EQ(strip.ImageRect(3), TRect(48, 0, 64, 16));
  EXPECT_TRUE(strip.CheckInvariants());
}

TEST(KWOImageStripTest, DeletingTheMiddleOfThreeMovesTheThirdFrom32To16) {
  TStripModel pixels;
  TKWOImageStrip strip(16, 16, 4);
  for (int id = 1; id <= 3; ++id) pixels.Fill(strip, strip.Reserve(pixels), id);
  EXPECT_TRUE(strip.Delete(1, pixels));
  EXPECT_EQ(strip.Count(), 2);
  EXPECT_EQ(strip.Info(1).X, 16);
  EXPECT_EQ(pixels.CellIds(strip), (std::vector<int>{1, 3}));
  EXPECT_FALSE(strip.Delete(2, pixels));
  EXPECT_FALSE(strip.Delete(-1, pixels));
  EXPECT_EQ(strip.Count(), 2);
}

TEST(KWOImageStripTest, InsertMovesTheImagesBehindAndPastTheEndAppends) {
  TStripModel pixels;
  TKWOImageStrip strip(8, 4, 1);
  for (int id = 1; id <= 3; ++id) pixels.Fill(strip, strip.Reserve(pixels), id);
  strip.InsertSlot(1, pixels);
  pixels.Fill(strip, 1, 9);
  EXPECT_EQ(pixels.CellIds(strip), (std::vector<int>{1, 9, 2, 3}));
  strip.InsertSlot(10, pixels);
  pixels.Fill(strip, 4, 7);
  EXPECT_EQ(pixels.CellIds(strip), (std::vector<int>{1, 9, 2, 3, 7}));
  EXPECT_TRUE(strip.CheckInvariants());
}

// The limit is inclusive: 2048 images of 16 pixels make exactly 32768 and fit; the 2049th fails
// and leaves everything as it was.
TEST(KWOImageStripTest, The2049thImageOf16PixelsIsTooMany) {
  TStripModel pixels;
  TKWOImageStrip strip(16, 16, 4);
  for (int i = 0; i < 2048; ++i) strip.Reserve(pixels);
  EXPECT_EQ(strip.StripWidth(), kKWOMaxStripWidth);
  EXPECT_EQ(strip.Info(2047).X, 32752);
  try {
    strip.Reserve(pixels);
    FAIL() << "no error";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_STREQ(e.what(), "Too many images");
  }
  EXPECT_EQ(strip.Count(), 2048);
  EXPECT_EQ(strip.UsedWidth(), kKWOMaxStripWidth);
  EXPECT_THROW(strip.InsertSlot(0, pixels), EInvalidGraphicOperation);
  EXPECT_THROW(strip.ReserveMany(1, pixels), EInvalidGraphicOperation);
  EXPECT_TRUE(strip.CheckInvariants());
  // Deleting from the full strip does not grow it past the limit, and one image fits again.
  EXPECT_TRUE(strip.Delete(0, pixels));
  EXPECT_EQ(strip.StripWidth(), kKWOMaxStripWidth);
  EXPECT_EQ(strip.Reserve(pixels), 2047);
  EXPECT_TRUE(strip.CheckInvariants());
}

TEST(KWOImageStripTest, ReserveManyGrowsOnceAsSingleReservesWould) {
  TStripModel pixels;
  TKWOImageStrip strip(10, 10, 3);
  strip.Reserve(pixels);
  const int calls = pixels.WidthChanges;
  EXPECT_EQ(strip.ReserveMany(7, pixels), 1);
  EXPECT_EQ(pixels.WidthChanges, calls + 1);
  EXPECT_EQ(strip.StripWidth(), 90);  // 30 -> 60 -> 90, as seven single reserves
  EXPECT_THROW(strip.ReserveMany(3270, pixels), EInvalidGraphicOperation);
  EXPECT_EQ(strip.Count(), 8);
}

TEST(KWOImageStripTest, SizesAndAllocByAreChecked) {
  EXPECT_THROW(TKWOImageStrip(0, 16, 4), EInvalidGraphicOperation);
  EXPECT_THROW(TKWOImageStrip(16, -1, 4), EInvalidGraphicOperation);
  TStripModel pixels;
  TKWOImageStrip strip(16, 16, 0);
  EXPECT_EQ(strip.AllocBy(), 1);
  strip.Reserve(pixels);
  EXPECT_EQ(strip.StripWidth(), 16);
  // A single image wider than the limit never fits.
  TKWOImageStrip wide(40000, 1, 1);
  EXPECT_THROW(wide.Reserve(pixels), EInvalidGraphicOperation);
}

}  // namespace
