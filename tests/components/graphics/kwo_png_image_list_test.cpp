// The PNG image list's form data and DrawExt placement (portable parts).
#include "components/graphics/KWOPNGImageListData.h"

#include "components/graphics/KWOStreamUtils.h"

#include "tests/components/graphics/PngTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Checks how a PNG image list is stored in a form and where DrawExt places a picture. The stored
// data is a four-byte mark, a four-byte count and then the pictures one after another, each as its
// own save would write it. The tests write such data, patch bytes at known offsets and read it
// back. Placement is a plain calculation on rectangles, so it is checked from a table without
// drawing.
Bytes bytesOf(TMemoryStream& s) {
  return Bytes(static_cast<const std::uint8_t*>(s.Memory()), static_cast<const std::uint8_t*>(s.Memory()) + s.Size());
}

TEST(KWOPNGImageListData, Bytes) {
  TKWOPNGObject a, b;
  Load(a, SuiteBytes("basn6a08"));
  Load(b, SuiteBytes("basn0g01"));
  TMemoryStream s;
  KWOPNGWriteImageListData(&s, {&a, &b});
  const Bytes data = bytesOf(s);
  const Bytes first = Save(a), second = Save(b);
  // Nothing lies between the pictures, not even a length, so the reader has to find the end of
  // each from the PNG data itself.
  ASSERT_EQ(data.size(), 8 + first.size() + second.size());
  EXPECT_EQ(Bytes(data.begin(), data.begin() + 8), (Bytes{0xFB, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0}));
  EXPECT_EQ(Bytes(data.begin() + 8, data.begin() + 8 + static_cast<std::ptrdiff_t>(first.size())), first);

  s.SetPosition(0);
  std::vector<std::unique_ptr<TKWOPNGObject>> read;
  ASSERT_TRUE(KWOPNGReadImageListData(&s, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(HeldRgba(*read[1]), HeldRgba(b));
}

TEST(KWOPNGImageListData, BadData) {
  // Another mark: nothing read past it, nothing raised.
  TMemoryStream s;
  s.WriteBuffer("\xFA\xFF\xFF\xFF\x01\x00\x00\x00", 8);
  s.SetPosition(0);
  std::vector<std::unique_ptr<TKWOPNGObject>> read;
  EXPECT_FALSE(KWOPNGReadImageListData(&s, read));
  // Only the mark has been consumed; the count behind it is still unread.
  EXPECT_EQ(s.Position(), 4);
  // More pictures claimed than the data holds.
  TKWOPNGObject a;
  Load(a, SuiteBytes("basn0g01"));
  TMemoryStream t;
  KWOPNGWriteImageListData(&t, {&a});
  // The count starts at offset 4, behind the mark, so this claims two pictures where one is
  // stored.
  t.SetPosition(4);
  stWriteInteger(&t, 2);
  t.SetPosition(0);
  EXPECT_THROW(KWOPNGReadImageListData(&t, read), EReadError);
  t.SetPosition(4);
  // The largest positive count must end in the same read error, not in an attempt to make room for
  // that many pictures.
  stWriteInteger(&t, 0x7FFFFFFF);
  t.SetPosition(0);
  EXPECT_THROW(KWOPNGReadImageListData(&t, read), EReadError);
  // A damaged picture raises its own error.
  t.SetPosition(4);
  stWriteInteger(&t, 1);
  // Offset 9 is the second byte of the first picture, the P of the PNG signature. The count is put
  // back to 1 first, so the error can only come from the picture.
  t.SetPosition(9);
  t.WriteBuffer("X", 1);
  t.SetPosition(0);
  EXPECT_THROW(KWOPNGReadImageListData(&t, read), EKWOPNGInvalidFileHeader);
}

TEST(KWOPNGImageListData, DrawExtRectangles) {
  const TRect r(10, 20, 110, 70);  // 100 x 50
  // The picture is 30 x 20 throughout. Fitting both sides takes the smaller of 100 / 30 and 50 /
  // 20, so nothing sticks out, while fitting the width alone lets the bottom reach 87, past the
  // rectangle's 70.
  const struct {
    unsigned mode;
    TRect expected;
  } cases[] = {
      {0, TRect(10, 20, 40, 40)},                                                                // own size, top-left
      {kKWODrawExtCenter, TRect(45, 35, 75, 55)},                                                // half of 70 x 30
      {kKWODrawExtStretch, TRect(10, 20, 110, 70)},                                              // fills
      {kKWODrawExtStretch | kKWODrawExtFitWidth | kKWODrawExtFitHeight, TRect(10, 20, 85, 70)},  // 30 x 20 by 2.5
      {kKWODrawExtStretch | kKWODrawExtFitWidth, TRect(10, 20, 110, 87)},                        // 100 / 30 x 20 = 66.7
      {kKWODrawExtStretch | kKWODrawExtFitHeight, TRect(10, 20, 85, 70)},                        // 50 / 20 x 30 = 75
      {kKWODrawExtTile, r},
  };
  for (const auto& c : cases) {
    const TRect got = KWOPNGDrawExtRect(r, 30, 20, c.mode);
    EXPECT_EQ(got.Left, c.expected.Left) << c.mode;
    EXPECT_EQ(got.Top, c.expected.Top) << c.mode;
    EXPECT_EQ(got.Right, c.expected.Right) << c.mode;
    EXPECT_EQ(got.Bottom, c.expected.Bottom) << c.mode;
  }
  // An empty picture or rectangle: nothing, no division by zero.
  for (unsigned mode :
       {0u, kKWODrawExtStretch | kKWODrawExtFitWidth, kKWODrawExtStretch | kKWODrawExtFitHeight, kKWODrawExtTile}) {
    const TRect none = KWOPNGDrawExtRect(r, 0, 0, mode);
    EXPECT_EQ(none.Right - none.Left, 0);
    // Here the picture has a size but the rectangle has no width, so the division at risk is the
    // other one.
    const TRect flat = KWOPNGDrawExtRect(TRect(5, 5, 5, 9), 3, 3, mode);
    EXPECT_EQ(flat.Right - flat.Left, 0);
  }
}

}  // namespace
