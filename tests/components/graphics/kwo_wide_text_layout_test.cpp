// The work-alike's layout on a fixed-pitch device (8 pixels a character, 16 high, ascent 13): lines,
// breaks, placement, prefixes, tabs, ellipses, the measured rectangle, the bottom cut-off, failures,
// and the sound forms of the 32767 rule, the short-line ellipsis and DT_MODIFYSTRING.
#include "components/graphics/KWOWideTextLayout.h"

#include "tests/components/graphics/FixedPitchTextDevice.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using TTexts = std::vector<std::u16string>;

struct TLaidOut {
  int Result;
  TRect Rect;
  TFixedPitchTextDevice Device;
};

TLaidOut Lay(const std::u16string& text, TRect rect, std::uint32_t flags) {
  TLaidOut out{0, rect, {}};
  out.Result = KWODrawTextLayout(out.Device, text.c_str(), static_cast<int>(text.size()), out.Rect, flags);
  return out;
}

TEST(KWOWideTextLayoutTest, NullAndEmptyTexts) {
  TFixedPitchTextDevice device;
  TRect rect(10, 20, 110, 60);
  EXPECT_EQ(KWODrawTextLayout(device, nullptr, -1, rect, 0), 0);
  EXPECT_TRUE(rect == TRect(10, 20, 110, 60));
  for (const std::uint32_t flags : {0u, kDTCalcRect}) {
    rect = TRect(10, 20, 110, 60);
    EXPECT_EQ(KWODrawTextLayout(device, u"", -1, rect, flags), 0);
    EXPECT_TRUE(rect == TRect(10, 20, 10, 20));  // collapsed to the top-left corner
  }
  EXPECT_TRUE(device.Lines.empty());
  // count -1 reads up to the zero; a count takes that many.
  rect = TRect(0, 0, 0, 0);
  EXPECT_EQ(KWODrawTextLayout(device, u"abc\0def", -1, rect, kDTCalcRect), 16);
  EXPECT_EQ(rect.Right, 24);
  rect = TRect(0, 0, 0, 0);
  KWODrawTextLayout(device, u"abc\0def", 7, rect, kDTCalcRect | kDTSingleLine);
  EXPECT_EQ(rect.Right, 56);
}

TEST(KWOWideTextLayoutTest, CalcRectMeasuresAgainst32767WithoutAWidthOrHeight) {
  // Right 0, and (the sound reading) any right at or left of the left: 32767 is the right.
  for (const TRect rect : {TRect(10, 20, 0, 0), TRect(50, 20, 50, 20), TRect(50, 20, 40, 10)}) {
    const TLaidOut out = Lay(u"aaa bbb ccc", rect, kDTCalcRect | kDTWordBreak);
    EXPECT_EQ(out.Result, 16);
    EXPECT_EQ(out.Rect.Right, rect.Left + 88);  // one line
    EXPECT_EQ(out.Rect.Bottom, rect.Top + 16);
    EXPECT_TRUE(out.Device.Lines.empty());  // nothing drawn
  }
  // With a width, the lines break in it; the widest is kept.
  const TLaidOut out = Lay(u"aaa bbb ccc", TRect(0, 0, 50, 0), kDTCalcRect | kDTWordBreak);
  EXPECT_EQ(out.Result, 48);
  EXPECT_TRUE(out.Rect == TRect(0, 0, 32, 48));  // "aaa " with its space
}

TEST(KWOWideTextLayoutTest, HorizontalAndVerticalPlacement) {
  const struct {
    TRect rect;
    std::uint32_t flags;
    int x, y;
  } cases[] = {
      {TRect(0, 0, 100, 51), 0, 0, 0},
      {TRect(0, 0, 100, 51), kDTCenter, 38, 0},  // (0 + 100 - 24) / 2
      {TRect(0, 0, 100, 51), kDTRight, 76, 0},
      {TRect(-101, 0, 0, 51), kDTCenter, -62, 0},  // -125 / 2 truncates toward zero
      {TRect(0, 0, 10, 51), kDTCenter, 0, 0},      // never left of the rectangle
      {TRect(0, 0, 10, 51), kDTRight, 0, 0},
      {TRect(0, 0, 100, 51), kDTSingleLine | kDTVCenter, 0, 17},  // 25 - ceil(16 / 2)
      {TRect(0, 0, 100, 51), kDTSingleLine | kDTBottom, 0, 35},
      {TRect(0, 0, 100, 51), kDTVCenter, 0, 0},  // only for a single line
      {TRect(0, 10, 100, 10), kDTSingleLine | kDTVCenter | kDTNoClip, 0, 2},
  };
  for (const auto& c : cases) {
    const TLaidOut out = Lay(u"abc", c.rect, c.flags);
    ASSERT_EQ(out.Device.Lines.size(), 1u);
    EXPECT_EQ(out.Device.Lines[0].X, c.x) << std::hex << c.flags;
    EXPECT_EQ(out.Device.Lines[0].Y, c.y) << std::hex << c.flags;
  }
  // An odd height: ceil(15 / 2) = 8.
  TFixedPitchTextDevice device;
  device.FontHeight = 15;
  TRect rect(0, 0, 100, 51);
  EXPECT_EQ(KWODrawTextLayout(device, u"abc", 3, rect, kDTSingleLine | kDTVCenter), 32);  // bottom 17 + 15
  EXPECT_EQ(device.Lines[0].Y, 17);
}

TEST(KWOWideTextLayoutTest, LineEnds) {
  const TLaidOut out = Lay(u"ab\r\ncd\ref\ngh\n\rij\r\n", TRect(0, 0, 100, 200), 0);
  EXPECT_EQ(out.Device.Texts(), (TTexts{u"ab", u"cd", u"ef", u"gh", u"", u"ij"}));  // LF CR is two ends
  EXPECT_EQ(out.Device.Lines[5].Y, 80);
  EXPECT_EQ(out.Result, 96);
  const TLaidOut single = Lay(u"ab\r\ncd", TRect(0, 0, 100, 200), kDTSingleLine);
  EXPECT_EQ(single.Device.Texts(), (TTexts{u"ab\r\ncd"}));
  // The widest line and the last bottom.
  const TLaidOut calc = Lay(u"a\r\nabc\r\nab", TRect(5, 5, 6, 6), kDTCalcRect);
  EXPECT_TRUE(calc.Rect == TRect(5, 5, 29, 53));
  EXPECT_EQ(calc.Result, 48);
}

TEST(KWOWideTextLayoutTest, WordBreak) {
  const struct {
    std::u16string text;
    int width;
    TTexts lines;
  } cases[] = {
      {u"aaa bbb ccc", 50, {u"aaa ", u"bbb ", u"ccc"}},  // after the last space, the space kept
      {u"abcdefgh", 50, {u"abcdef", u"gh"}},             // no space: before the last character
      {u"ab", 5, {u"a", u"b"}},                          // at least one character a line
      {u"aaa  bb", 34, {u"aaa  ", u"bb"}},               // the overflowing space stays
      {u"a&bcdefgh", 50, {u"abcdef", u"gh"}},            // "&" takes no place
      {u"ab\r\ncdefghij", 50, {u"ab", u"cdefgh", u"ij"}},
  };
  for (const auto& c : cases) {
    const TLaidOut out = Lay(c.text, TRect(0, 0, c.width, 200), kDTWordBreak);
    EXPECT_EQ(out.Device.Texts(), c.lines) << c.width;
  }
  // A prefix character carried to the next line keeps its underline.
  const TLaidOut out = Lay(u"abcdef&gh", TRect(0, 0, 50, 200), kDTWordBreak);
  EXPECT_EQ(out.Device.Texts(), (TTexts{u"abcdef", u"gh"}));
  ASSERT_EQ(out.Device.Underlines.size(), 1u);
  EXPECT_EQ(out.Device.Underlines[0].Y, 16 + 14);
  // The centre of a broken line counts its space: (50 - 32) / 2.
  EXPECT_EQ(Lay(u"aaa bbb", TRect(0, 0, 50, 200), kDTWordBreak | kDTCenter).Device.Lines[0].X, 9);
}

TEST(KWOWideTextLayoutTest, NoClipNeitherBreaksNorClips) {
  const TLaidOut out = Lay(u"aaa bbb ccc", TRect(0, 0, 50, 10), kDTWordBreak | kDTNoClip);
  ASSERT_EQ(out.Device.Texts(), (TTexts{u"aaa bbb ccc"}));
  EXPECT_FALSE(out.Device.Lines[0].Clipped);
  // Clipped lines: to the rectangle grown by one pixel.
  const TLaidOut clipped = Lay(u"abc", TRect(10, 20, 30, 40), kDTRtlReading);
  EXPECT_TRUE(clipped.Device.Lines[0].Clipped);
  EXPECT_TRUE(clipped.Device.Lines[0].Clip == TRect(9, 19, 31, 41));
  EXPECT_TRUE(clipped.Device.Lines[0].RtlReading);
}

TEST(KWOWideTextLayoutTest, BottomCutOff) {
  const std::u16string text = u"1\r\n2\r\n3\r\n4\r\n5";
  // The first line always; then each line whose bottom stays within the rectangle.
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 40), 0).Device.Texts(), (TTexts{u"1", u"2"}));
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 48), 0).Device.Texts(), (TTexts{u"1", u"2", u"3"}));
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 5), 0).Device.Texts(), (TTexts{u"1"}));
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 40), 0).Result, 32);
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 40), kDTNoClip).Device.Lines.size(), 5u);
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 40), kDTCalcRect).Rect.Bottom, 80);
  // External leading lowers each line by its amount.
  EXPECT_EQ(Lay(text, TRect(0, 0, 100, 100), kDTExternalLeading).Device.Lines[2].Y, 36);
}

TEST(KWOWideTextLayoutTest, Prefixes) {
  const struct {
    std::u16string text;
    std::uint32_t flags;
    TTexts lines;
    int underlineFrom;  // -1: none
  } cases[] = {
      {u"&File", 0, {u"File"}, 0},
      {u"Fi&le", 0, {u"File"}, 16},
      {u"a&&b", 0, {u"a&b"}, -1},
      {u"&&&x", 0, {u"&x"}, 8},
      {u"abc&", 0, {u"abc"}, -1},
      {u"&File", kDTNoPrefix, {u"&File"}, -1},
      {u"&File", kDTHidePrefix, {u"File"}, -1},
      {u"&File", kDTPrefixOnly, {}, 0},
      {u"&a&b", 0, {u"ab"}, 8},  // the last prefix of a line is underlined
  };
  for (const auto& c : cases) {
    const TLaidOut out = Lay(c.text, TRect(0, 0, 100, 20), c.flags);
    EXPECT_EQ(out.Device.Texts(), c.lines);
    if (c.underlineFrom < 0) {
      EXPECT_TRUE(out.Device.Underlines.empty());
    } else {
      ASSERT_EQ(out.Device.Underlines.size(), 1u);
      EXPECT_EQ(out.Device.Underlines[0].X1, c.underlineFrom);
      EXPECT_EQ(out.Device.Underlines[0].X2, c.underlineFrom + 8);
      EXPECT_EQ(out.Device.Underlines[0].Y, 14);  // ascent + 1
    }
  }
  // "&" is not measured.
  EXPECT_EQ(Lay(u"&File", TRect(), kDTCalcRect).Rect.Right, 32);
  EXPECT_EQ(Lay(u"&File", TRect(), kDTCalcRect | kDTNoPrefix).Rect.Right, 40);
}

TEST(KWOWideTextLayoutTest, Tabs) {
  // A stop every 8 widths of "o" (64 pixels), counted from the previous tab; whole spaces of 8.
  EXPECT_EQ(Lay(u"a\tb", TRect(0, 0, 200, 20), kDTExpandTabs).Device.Texts(),
            (TTexts{u"a" + std::u16string(7, u' ') + u"b"}));
  EXPECT_EQ(Lay(u"abcdefghi\tb\tc", TRect(0, 0, 300, 20), kDTExpandTabs).Device.Texts(),
            (TTexts{u"abcdefghi" + std::u16string(7, u' ') + u"b" + std::u16string(7, u' ') + u"c"}));
  // DT_TABSTOP: bits 8-15 give the stop in characters, and are no flags then (0x200 is not
  // DT_EXTERNALLEADING here).
  const std::uint32_t twoChars = kDTExpandTabs | kDTTabStop | (2u << 8);
  const TLaidOut two = Lay(u"abc\tb\r\nx", TRect(0, 0, 200, 100), twoChars | kKWODTWorkAlike);
  EXPECT_EQ(two.Device.Texts(), (TTexts{u"abc b", u"x"}));
  EXPECT_EQ(two.Device.Lines[1].Y, 16);
  EXPECT_EQ(Lay(u"a\tb", TRect(0, 0, 200, 20), kDTExpandTabs | kDTTabStop).Device.Texts(), (TTexts{u"ab"}));
  // Without DT_EXPANDTABS a tab is a character like any other.
  EXPECT_EQ(Lay(u"a\tb", TRect(0, 0, 200, 20), 0).Device.Texts(), (TTexts{u"a\tb"}));
  // The spaces of a tab break like spaces.
  EXPECT_EQ(Lay(u"abc\tdef", TRect(0, 0, 60, 100), kDTExpandTabs | kDTWordBreak).Device.Texts(),
            (TTexts{u"abc     ", u"def"}));
}

TEST(KWOWideTextLayoutTest, Ellipses) {
  const struct {
    std::u16string text;
    int width;
    std::uint32_t flags;
    TTexts lines;
  } cases[] = {
      {u"abcdefghij", 50, kDTSingleLine | kDTEndEllipsis, {u"abc..."}},
      {u"abcdef", 50, kDTSingleLine | kDTEndEllipsis, {u"abcdef"}},  // fits: untouched
      {u"C:\\dir\\file.txt", 110, kDTSingleLine | kDTPathEllipsis, {u"C...\\file.txt"}},
      {u"C:\\dir\\file.txt", 100, kDTSingleLine | kDTPathEllipsis, {u"C:\\dir\\fi..."}},  // no room for the part
      {u"aaa bbbbbbb", 50, kDTWordEllipsis, {u"a..."}},
      {u"aaaaaaaaaa\r\nbb", 50, kDTEndEllipsis, {u"aaaaaaaaaa", u"bb"}},  // only on the last line
      {u"bb\r\naaaaaaaaaa\r\ncc", 50, kDTEndEllipsis, {u"bb", u"aaaaaaaaaa", u"cc"}},
      {u"aaaaaaaaaa\r\nbb", 50, kDTWordEllipsis, {u"aaa..."}},  // the line with the ellipsis is the last
      // Fewer than three places: only as many dots as the line has.
      {u"ab", 5, kDTSingleLine | kDTEndEllipsis, {u".."}},
      {u"a", 5, kDTSingleLine | kDTEndEllipsis, {u"."}},
      {u"abc", 5, kDTSingleLine | kDTEndEllipsis, {u"..."}},
  };
  for (const auto& c : cases) {
    const TLaidOut out = Lay(c.text, TRect(0, 0, c.width, 100), c.flags);
    EXPECT_EQ(out.Device.Texts(), c.lines) << std::hex << c.flags;
  }
  // The last line that fits above the bottom is the last line.
  EXPECT_EQ(Lay(u"aaaaaaaaaa\r\nbb", TRect(0, 0, 50, 20), kDTEndEllipsis).Device.Texts(), (TTexts{u"aaa..."}));
  // Measuring: the ellipsis line's width.
  EXPECT_EQ(Lay(u"abcdefghij", TRect(0, 0, 50, 0), kDTCalcRect | kDTSingleLine | kDTEndEllipsis).Rect.Right, 48);
}

TEST(KWOWideTextLayoutTest, ModifyStringWritesNoFurtherThanTheText) {
  TFixedPitchTextDevice device;
  std::u16string buffer = u"abcdefghij#";
  TRect rect(0, 0, 50, 20);
  KWODrawTextLayout(device, buffer.data(), 10, rect, kDTSingleLine | kDTEndEllipsis | kDTModifyString, buffer.data());
  EXPECT_EQ(buffer, std::u16string(u"abc...\0hij#", 11));
  // Without a writable text nothing is written.
  buffer = u"abcdefghij#";
  KWODrawTextLayout(device, buffer.data(), 10, rect, kDTSingleLine | kDTEndEllipsis | kDTModifyString);
  EXPECT_EQ(buffer, u"abcdefghij#");
  // Tabs make the shown line longer than the text: it is cut at the text's count.
  buffer = u"\t\t\t#";
  KWODrawTextLayout(device, buffer.data(), 3, rect, kDTSingleLine | kDTExpandTabs | kDTEndEllipsis | kDTModifyString,
                    buffer.data());
  EXPECT_EQ(buffer, u"   #");
  // On the last of several lines: at that line's place.
  buffer = u"ab\r\nabcdefghij#";
  rect = TRect(0, 0, 50, 100);
  KWODrawTextLayout(device, buffer.data(), 14, rect, kDTEndEllipsis | kDTModifyString, buffer.data());
  EXPECT_EQ(buffer, std::u16string(u"ab\r\nabc...\0hij#", 15));
}

TEST(KWOWideTextLayoutTest, AFailingDeviceGivesZero) {
  using TFail = TFixedPitchTextDevice::TFail;
  const struct {
    TFail fail;
    std::uint32_t flags;
  } cases[] = {
      {TFail::Advances, 0},
      {TFail::DrawLine, 0},
      {TFail::Extent, kDTCalcRect | kDTSingleLine},
      {TFail::Metrics, kDTExternalLeading},
      {TFail::Metrics, 0},  // the height
  };
  for (const auto& c : cases) {
    TFixedPitchTextDevice device;
    device.Fail = c.fail;
    TRect rect(0, 0, 100, 100);
    EXPECT_EQ(KWODrawTextLayout(device, u"&abc\r\ndef", -1, rect, c.flags), 0) << static_cast<int>(c.fail);
  }
}

TEST(KWOWideTextLayoutTest, ExtremeRectanglesStayInRange) {
  // Positions are computed in 64 bits: no overflow (the sanitizers would stop), and what lands outside
  // the integers is held at their ends.
  const TRect whole(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  TLaidOut out = Lay(u"abc", whole, kDTCenter | kDTSingleLine | kDTVCenter);
  EXPECT_EQ(out.Device.Lines[0].X, -12);  // (-1 - 24) / 2
  EXPECT_EQ(out.Device.Lines[0].Y, -9);   // INT_MIN + (2^32 - 1) / 2 - 8
  EXPECT_EQ(out.Result, INT_MAX);
  out = Lay(u"abc", whole, kDTRight | kDTSingleLine | kDTBottom);
  EXPECT_EQ(out.Device.Lines[0].X, INT_MAX - 24);
  EXPECT_EQ(out.Device.Lines[0].Y, INT_MAX - 16);
  out = Lay(u"abc", TRect(INT_MAX - 4, 0, 0, 0), kDTCalcRect);  // measured against 32767, left of it
  EXPECT_EQ(out.Rect.Right, INT_MAX);
  for (const std::uint32_t f : {kDTCalcRect | kDTWordBreak, kDTWordBreak | kDTEndEllipsis, kDTBottom | kDTSingleLine})
    Lay(u"aaa bbb\r\nccc", TRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN), f);
}

}  // namespace
