/*
 * Checks the KWOProcs helpers against fixed expected values: number and bit functions, rectangle
 * and point arithmetic, rotation, and the text forms of raw bytes and sets. Much of it is driven
 * by tables, and the loops stream part of the row into the assertion so that a failing row can be
 * recognised. Other checks run in sequence instead: the bit, rectangle, point and memory
 * assertions reuse a variable that earlier lines changed, so their order matters.
 */
#include "components/runtime/KWOProcs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

KESTRUM_ENUM(TProcsTestState, stOne, stTwo, stThree);

namespace {

TEST(KWOProcsTest, PercentMinMaxAndBits) {
  // Values outside the range clamp to 0 or 100, and a range of no width gives 0 instead of
  // dividing by zero. 3 of 200 is 1.5 percent and goes to the even 2. The width of the last range
  // does not fit a signed 64-bit integer.
  const struct {
    std::int64_t min, max, value;
    int percent;
  } percents[] = {
      {0, 200, 250, 100}, {0, 200, -5, 0}, {0, 200, 50, 25}, {0, 200, 1, 0},  // 0.5: ties to even
      {0, 200, 3, 2},     {5, 5, 7, 0},    {5, 5, 5, 0},     {INT64_MIN, INT64_MAX, 0, 50},
  };
  for (const auto& p : percents) EXPECT_EQ(KWOGetPercentValue(p.min, p.max, p.value), p.percent) << p.value;
  EXPECT_EQ(KWOMinMax(15, 0, 10), 10);
  EXPECT_EQ(KWOMinMax(-3, 0, 10), 0);
  EXPECT_EQ(KWOMinMax(4, 0, 10), 4);
  const int values[] = {3, -7, 12, 0};
  // The second argument is the highest index, not the count: 3 covers all four values and 0 only
  // the first.
  EXPECT_EQ(KWOMax(values, 3), 12);
  EXPECT_EQ(KWOMin(values, 3), -7);
  EXPECT_EQ(KWOMax(values, 0), 3);
  EXPECT_EQ(KWOMax(values, -1), 0);  // empty
  EXPECT_EQ(KWOMin(nullptr, -1), 0);
  const double reals[] = {1.5, -2.25};
  EXPECT_EQ(KWOMaxR(reals, 1), 1.5);
  EXPECT_EQ(KWOMinR(reals, -1), 0.0);
  // (-7 + 2) / 2 is -2.5, cut toward zero.
  EXPECT_EQ(KWOMidI(-7, 2), -2);
  EXPECT_EQ(KWOExp(3, 4), 81);
  EXPECT_EQ(KWOExp(3, 0), 1);
  EXPECT_EQ(KWOExp(2, 64), 0);  // wraps
  EXPECT_EQ(KWOSwapInt16(0x1234), 0x3412);
  EXPECT_EQ(KWOSwapInt32(0x12345678u), 0x78563412u);
  std::uint8_t b = 0;
  KWOSetBit(b, 2, false);  // false inverts: a clear bit gets set
  EXPECT_EQ(b, 4);
  KWOSetBit(b, 2, false);
  EXPECT_EQ(b, 0);
  KWOSetBit(b, 7, true);
  KWOSetBit(b, 7, true);
  EXPECT_EQ(b, 0x80);
  // Sets bits 0 to 3 and keeps the others: 0x80 | 0x0F = 0x8F.
  KWOSetBitUpTo(b, 3);
  EXPECT_EQ(b, 0x8F);
  EXPECT_TRUE(KWOGetBit(b, 3));
  EXPECT_FALSE(KWOGetBit(b, 4));
  EXPECT_EQ(KWOSign(-4), -1);
  EXPECT_EQ(KWOSign(0.0), 0);
  EXPECT_TRUE(KWOInRange(10, 0, 10));
  EXPECT_FALSE(KWOInRangeF(10.5, 0, 10));
}

TEST(KWOProcsTest, Rectangles) {
  // Centring: a part wider than its area starts at 0 and is cut to the area.
  TRect r;
  KWOCenterRects(40, 100, 300, 200, r);
  EXPECT_EQ(r, TRect(30, 0, 70, 200));
  EXPECT_EQ(KWOMiddlePoint(TPoint(-3, 4), TPoint(0, -9)), TPoint(-1, -2));
  // The 40 x 20 source grows by 2.5, the largest factor that fits 100 x 100, and lands in the
  // target's top left corner.
  EXPECT_EQ(KWOAffineRect(TRect(0, 0, 40, 20), TRect(10, 10, 110, 110)), TRect(10, 10, 110, 60));
  EXPECT_EQ(KWOAffineRect(TRect(5, 5, 5, 20), TRect(10, 10, 110, 110)), TRect(10, 10, 10, 10));  // empty source
  EXPECT_TRUE(KWORectinRect(TRect(0, 0, 9, 9), TRect(0, 0, 10, 10)));
  EXPECT_FALSE(KWORectinRect(TRect(0, 0, 10, 10), TRect(0, 0, 10, 10)));
  // A point on the right and bottom edges counts as inside.
  EXPECT_TRUE(KWOPointInRect(TPoint(10, 10), TRect(0, 0, 10, 10)));
  EXPECT_EQ(KWOExpandRect(TRect(5, 5, 10, 10), 2), TRect(3, 3, 12, 12));
  r = TRect(1, 1, 5, 5);
  KWOAdjustRectExt(r, TRect(-1, -1, 1, 2));
  EXPECT_EQ(r, TRect(0, 0, 6, 7));
  EXPECT_EQ(KWORectTopPart(TRect(0, 10, 50, 110), 25), TRect(0, 10, 50, 35));
  // The percentage is measured from the top, and the lower part starts one past the cut: 10 + 25 =
  // 35, so 36.
  EXPECT_EQ(KWORectBottomPart(TRect(0, 10, 50, 110), 25), TRect(0, 36, 50, 110));
  EXPECT_EQ(KWORectRightPart(TRect(0, 0, 50, 10), 50), TRect(26, 0, 50, 10));
  EXPECT_EQ(KWORelativeRect(TRect(100, 0, 200, 50), TRect(10, 20, 50, 100)), TRect(110, 10, 150, 50));
  EXPECT_EQ(KWORelativePoint(TRect(100, 0, 200, 50), TPoint(50, 50)), TPoint(150, 25));
  TPoint points[] = {{0, 0}, {3, 6}, {-9, 1}};
  TPoint mid(7, 7);
  KWOMidpoint(points, 0, mid);
  EXPECT_EQ(mid, TPoint(7, 7));
  // Here the second argument is a count: x is (0 + 3 - 9) / 3 = -2, and y is 7 / 3, cut to 2.
  KWOMidpoint(points, 3, mid);
  EXPECT_EQ(mid, TPoint(-2, 2));
  KWOOffsetPoints(points, 1, 1, 1);
  EXPECT_EQ(points[1], TPoint(4, 7));
  EXPECT_EQ(points[2], TPoint(-9, 1));
  TRect rects[] = {{0, 0, 0, 5}, {1, 1, 3, 3}};
  // A rectangle without width is replaced by a 1 x 1 one, so its height of 5 is lost too.
  KWOCheckRects(rects, 1);
  EXPECT_EQ(rects[0], TRect(0, 0, 1, 1));
  EXPECT_EQ(rects[1], TRect(1, 1, 3, 3));
  TKWOAlignRect aligned[] = {
      {raRight, 2, TRect(0, 5, 10, 9)}, {raLeft, 1, TRect(0, 0, 20, 4)}, {raRight, 1, TRect(0, 0, 30, 4)},
      {raCenter, 0, TRect(0, 0, 40, 4)}, {raLeft, 0, TRect(0, 0, 5, 4)},
  };
  // The second field orders the items of a side, whatever their place in the array. On the right
  // the higher number is outermost: item 0 ends at 300 and item 2 at 290. The centred item uses
  // the middle of the whole area, 200, not of the gap that is left.
  KWOAlignRects(TRect(100, 0, 300, 10), aligned, 4);
  EXPECT_EQ(aligned[4].Rect, TRect(100, 0, 105, 4));
  EXPECT_EQ(aligned[1].Rect, TRect(105, 0, 125, 4));
  EXPECT_EQ(aligned[3].Rect, TRect(180, 0, 220, 4));
  EXPECT_EQ(aligned[2].Rect, TRect(260, 0, 290, 4));
  EXPECT_EQ(aligned[0].Rect, TRect(290, 5, 300, 9));
}

TEST(KWOProcsTest, Rotation) {
  // Angle 0 keeps the position; the other rows give a box at the origin. At 45 degrees both sides
  // are (100 + 50) * 0.7071, about 106.
  const struct {
    int angle;
    TRect bounds;
  } rows[] = {{0, TRect(3, 4, 103, 54)}, {45, TRect(0, 0, 106, 106)}, {90, TRect(0, 0, 50, 100)}, {180, TRect(0, 0, 100, 50)}};
  for (const auto& row : rows) {
    TRect r(3, 4, 103, 54);
    KWOCalcRotRect(r, row.angle);
    EXPECT_EQ(r, row.bounds) << row.angle;
  }
  const struct {
    int angle, x, y;
  } positions[] = {{0, 0, 10}, {90, 40, 10}, {180, 10, 0}, {270, -30, 0}, {359, -1, 10}};
  for (const auto& p : positions) {
    EXPECT_EQ(KWORotatedXPos(p.angle, 10, 40), p.x) << p.angle;
    EXPECT_EQ(KWORotatedYPos(p.angle, 40, 10), p.y) << p.angle;
  }
}

TEST(KWOProcsTest, DataText) {
  const std::uint8_t two[] = {0x01, 0xAB};
  EXPECT_EQ(KWODataToStr(two, 2), UnicodeString(u"7D3B 2 01 AB "));
  std::vector<std::uint8_t> big(300, 0x5A);
  const UnicodeString bigText = KWODataToStr(big.data(), 300);
  EXPECT_EQ(bigText.SubString(1, 9), UnicodeString(u"7D3B 12C "));
  std::vector<std::uint8_t> data;
  int size = 0;
  EXPECT_TRUE(KWOStrToData(bigText, data, size));
  EXPECT_EQ(size, 300);
  EXPECT_EQ(data, big);
  // A refused header gives size -1 and no data. When a byte is bad or absent, the declared size
  // stays and the unread bytes are zero.
  const struct {
    const char16_t* text;
    bool ok;
    int size;
    std::vector<std::uint8_t> data;
  } rows[] = {
      {u"7D3B 2 01 AB ", true, 2, {0x01, 0xAB}},
      {u"7D3B 2 1 ab", true, 2, {0x01, 0xAB}},
      {u"7D3B 0 ", true, 0, {}},
      {u"7D3B 3 01 AB ", false, 3, {0x01, 0xAB, 0}},  // too few bytes
      {u"7D3B 2 01 XY ", false, 2, {0x01, 0}},        // not hex
      {u"7D3B 2 01 1AB ", false, 2, {0x01, 0}},       // over FF
      {u"7D3B FFFFFFFF 00 ", false, -1, {}},          // negative size
      {u"7D3B 7FFFFFFF 00 ", false, -1, {}},          // more than the text holds
      {u"7D3B 123456789 00 ", false, -1, {}},
      {u"7D3B  2 01 AB ", false, -1, {}},
      {u"7D3B", false, -1, {}},
      {u"7D3X 2 01 AB ", false, -1, {}},
      {u"", false, -1, {}},
  };
  for (const auto& r : rows) {
    // Old content is put in first, so a result that was not reset would show.
    data.assign(5, 9);
    EXPECT_EQ(KWOStrToData(UnicodeString(r.text), data, size), r.ok) << UnicodeString(r.text).ToUtf8();
    EXPECT_EQ(size, r.size) << UnicodeString(r.text).ToUtf8();
    EXPECT_EQ(data, r.data) << UnicodeString(r.text).ToUtf8();
  }
}

TEST(KWOProcsTest, RawMemoryAndTexts) {
  std::uint8_t block[16] = {};
  TKWORawMemory memory(block);
  memory.SetOffsetSize(4);
  memory.SetOffsetSize(0);  // ignored
  memory.SetBaseOffset(1);
  // The byte address is (base 1 + index 1) * offset size 4 = 8, and the low byte 0x44 is stored
  // first.
  memory.SetDWords(1, 0x11223344u);
  EXPECT_EQ(block[8], 0x44);
  EXPECT_EQ(memory.GetWords(1), 0x3344);
  memory.SetOffsetSize(1);
  memory.SetBaseOffset(0);
  memory.SetInt64(3, -2);
  EXPECT_EQ(memory.GetInt64(3), -2);
  EXPECT_EQ(memory.GetBytes(10), 0xFF);
  TKWORawMemory none;
  none.SetBytes(1, 5);
  EXPECT_EQ(none.GetDWords(3), 0u);

  EXPECT_TRUE(KWOIsHTMLText(u"<HTML><b>x"));
  EXPECT_FALSE(KWOIsHTMLText(u"<htm"));
  EXPECT_EQ(KWOPtrToText("  text \t"), "text");
  EXPECT_EQ(KWOPtrToText(nullptr), "");
  EXPECT_EQ(KWOWebBufToStr("abcdef", 3, 2), "cde");
  EXPECT_EQ(KWOWebBufToStr(nullptr, 3, 2), "");
  EXPECT_EQ(int_RefA(AnsiString()), nullptr);
  const TTypeInfo* states = typinfo_detail::TypeOf<TSet<TProcsTestState>>();
  // 5 is binary 101: bits 0 and 2, hence the first and third names.
  EXPECT_EQ(KWOSetToString(states, 5, true), "[stOne, stThree]");
  EXPECT_EQ(KWOSetToString(states, 0, false), "");
}

}  // namespace
