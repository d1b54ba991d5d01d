// The memo's wide-string routines: lengths, copies, comparison, upper-casing, search, style codes.
#include "components/memo/QdRoutines.h"

#include <gtest/gtest.h>

#include <string>

TEST(QdRoutines, AllocationRemembersItsCapacity) {
  // A capacity counts units with the terminator's place included, as the 1 for an empty string
  // below shows.
  char16_t* s = WideStrAlloc(10);
  EXPECT_EQ(WideStrBufSize(s), 10);
  WideStrDispose(s);
  EXPECT_EQ(WideStrBufSize(nullptr), 0);
  // A null source still yields an allocated string holding just the terminator, so it has a
  // capacity of 1 and needs its own dispose.
  char16_t* empty = WideStrNew(nullptr);
  EXPECT_EQ(empty[0], 0);
  EXPECT_EQ(WideStrBufSize(empty), 1);
  WideStrDispose(empty);
  char16_t* copy = WideStrNew(u"abc");
  EXPECT_EQ(std::u16string(copy), u"abc");
  WideStrDispose(copy);
}

TEST(QdRoutines, LengthScanAndCompare) {
  EXPECT_EQ(WideStrLen(nullptr), 0);
  EXPECT_EQ(WideStrLen(u"абв"), 3);
  const char16_t* s = u"abcb";
  EXPECT_EQ(WideStrScan(s, u'b'), s + 1);
  EXPECT_EQ(WideStrScan(s, u'z'), nullptr);
  // Searching for zero finds the terminator, here at index 4, instead of returning null.
  EXPECT_EQ(WideStrScan(s, 0), s + 4);
  EXPECT_EQ(qdStrScan(s, 4, u'b'), s + 1);
  // The count bounds the search: with 1 unit to look at, the b at index 1 is out of reach.
  EXPECT_EQ(qdStrScan(s, 1, u'b'), nullptr);
  // The word-at-a-time scan finds the first hit in every lane and past the whole words.
  const std::u16string long_ = u"0123456789abcdefghij";
  // The 20 units all differ, so the expected hit for long_[i] is exactly index i.
  for (std::size_t i = 0; i < long_.size(); ++i)
    EXPECT_EQ(qdStrScan(long_.data(), static_cast<int>(long_.size()), long_[i]), long_.data() + i) << i;
  // The scan for a character below a limit compares without sign: units from 0x8000 are not below.
  for (std::size_t i = 0; i < long_.size(); ++i) {
    // Read as a signed 16-bit value, 0xFFFE is -2 and would count as below 33, giving index 0 for
    // every i. The one space (32) is the true hit.
    std::u16string high(long_.size(), u'\xFFFE');
    high[i] = u' ';
    EXPECT_EQ(qdFirstBelow(high.data(), static_cast<int>(high.size()), 33), static_cast<int>(i)) << i;
  }
  // With no unit below the limit the result is the count, 20 here; the lowest unit, '0', is 48.
  EXPECT_EQ(qdFirstBelow(long_.data(), static_cast<int>(long_.size()), 33), static_cast<int>(long_.size()));
  EXPECT_EQ(WideStrComp(u"abc", u"abc"), 0);
  // The result tells equal from different and gives no order: both argument orders return 1. Null
  // compares equal to an empty string.
  EXPECT_EQ(WideStrComp(u"abc", u"abcd"), 1);
  EXPECT_EQ(WideStrComp(u"abcd", u"abc"), 1);
  EXPECT_EQ(WideStrComp(nullptr, u""), 0);
}

TEST(QdRoutines, UpperOnlyTouchesAsciiLetters) {
  std::u16string s = u"az AZ éÿ бя 19";
  WideStrUpper(s.data());
  EXPECT_EQ(s, u"AZ AZ éÿ бя 19");
}

TEST(QdRoutines, CharUpperCoversLatin1AndCyrillic) {
  std::u16string s = u"az éÿ бяё ß";
  qdCharUpper(s.data());
  // ÿ (U+00FF) becomes Ÿ (U+0178), which lies outside Latin-1, and ß stays as it is.
  EXPECT_EQ(s, u"AZ ÉŸ БЯЁ ß");
}

TEST(QdRoutines, UpperCaseByType) {
  std::u16string s = u"ab бв";
  qdUpperCase(qduAscii, s.data(), static_cast<int>(s.size()));
  EXPECT_EQ(s, u"AB бв");
  qdUpperCase(qduAnsi, s.data(), static_cast<int>(s.size()));
  EXPECT_EQ(s, u"AB БВ");
  // Without an installed routine, qduUserDefined is the ASCII rule.
  std::u16string t = u"xб";
  qdUpperCase(qduUserDefined, t.data(), 2);
  EXPECT_EQ(t, u"Xб");
  SetQdUserUpperCase([](char16_t* text, int count) {
    for (int i = 0; i < count; ++i) text[i] = u'*';
  });
  qdUpperCase(qduUserDefined, t.data(), 2);
  // The setter takes no object, so the routine would stay installed after this test; passing null
  // brings back the ASCII rule.
  SetQdUserUpperCase(nullptr);
  EXPECT_EQ(t, u"**");
}

TEST(QdRoutines, Pos) {
  const char16_t* s = u"abcabd";
  EXPECT_EQ(WideStrPos(s, u"abd"), s + 3);
  EXPECT_EQ(WideStrPos(s, u"abc"), s);
  EXPECT_EQ(WideStrPos(s, u"abe"), nullptr);
  // An empty pattern counts as not found, not as a match at the start.
  EXPECT_EQ(WideStrPos(s, u""), nullptr);
  EXPECT_EQ(WideStrPos(s, u"abcabdx"), nullptr);
  EXPECT_EQ(qdStrPos(s, 5, u"abd", 3), nullptr);  // the match would pass the count
}

TEST(QdRoutines, SmallValues) {
  EXPECT_EQ(qdChar(u'a'), 'a');
  EXPECT_EQ(qdChar(254), 254);
  EXPECT_EQ(qdChar(255), 255);
  // я is 1103 and saturates to 255; cutting it to its low byte would give 79, the letter O.
  EXPECT_EQ(qdChar(u'я'), 255);
  EXPECT_EQ(qdMaxOf(3, -4), 3);
  EXPECT_EQ(qdMinOf(3, -4), -4);
  // Each coordinate is clamped to the signed 16-bit range on its own, so 5 and 6 pass unchanged.
  EXPECT_EQ(qdRect16(TRect(-40000, 5, 40000, 6)), TRect(-32768, 5, 32767, 6));
  EXPECT_EQ(WideStringOfChar(u'x', 3), UnicodeString(u"xxx"));
  EXPECT_EQ(WideStringOfChar(u'x', -1), UnicodeString());
}

TEST(QdRoutines, StyleCodes) {
  // The literal is split because a hex escape takes every hex digit that follows: \x02 joined to
  // "ab" would read as one unit.
  EXPECT_EQ(StripCodes(UnicodeString(u"\x02"
                                     u"ab\x15"
                                     u"c\x01")),
            UnicodeString(u"abc"));
  EXPECT_EQ(StripCodes(UnicodeString(u"abc")), UnicodeString(u"abc"));
  struct Case {
    char16_t code;
    TQuendaFontStyles bit;
  };
  // Applying a code twice must return the style to 0, since the first call sets the bit and the
  // second clears it.
  for (const Case& c :
       {Case{1, qfsItalic}, Case{2, qfsBold}, Case{3, qfsHighlight}, Case{4, qfsAltFont}, Case{21, qfsUnderline}}) {
    TQuendaFontStyles style = 0;
    EXPECT_TRUE(XORStyleCode(style, c.code));
    EXPECT_EQ(style, c.bit);
    EXPECT_TRUE(XORStyleCode(style, c.code));
    EXPECT_EQ(style, 0);
  }
  TQuendaFontStyles style = qfsBold;
  // A unit that is no style code returns false and leaves the style alone, so a caller can treat
  // it as text.
  EXPECT_FALSE(XORStyleCode(style, 9));
  EXPECT_FALSE(XORStyleCode(style, u'a'));
  EXPECT_EQ(style, qfsBold);
}
