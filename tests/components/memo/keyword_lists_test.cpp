// The keyword and start/stop key lists: preparation, the form properties "Strings" and "Keys" in
// both layouts, and the ini-string forms.
#include "tests/components/memo/KeyListsHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Builds a holder from form text: with no root passed in, the component is created from the class
// named in the text, and the caller owns the result. The cast holds just as long as the text
// declares a TKeyListsHolder.
std::unique_ptr<TKeyListsHolder> ReadHolder(std::string_view text) {
  // The comma expression makes the static's initializer do the registration, so it runs once, on
  // the first call, and before any form text names the class.
  static const bool registered = (RegisterClass(TKeyListsHolder::StaticClass()), true);
  (void)registered;
  return std::unique_ptr<TKeyListsHolder>(static_cast<TKeyListsHolder*>(ReadComponentText(text, nullptr)));
}

// ASSERT_EQ leaves this helper only, not the calling test, and keeps the loop from indexing past
// the shorter list. Extra1 to Extra3 are not compared, so a caller that cares about them must
// check them itself.
void ExpectSameKeywords(const TKeywordList& a, const TKeywordList& b) {
  ASSERT_EQ(a.Count(), b.Count());
  for (int i = 0; i < a.Count(); ++i) {
    const TKeywordInfo& x = a.getKeyList()[static_cast<std::size_t>(i)];
    const TKeywordInfo& y = b.getKeyList()[static_cast<std::size_t>(i)];
    EXPECT_EQ(x.Keyword, y.Keyword) << i;
    EXPECT_EQ(x.Options, y.Options) << i;
    EXPECT_EQ(x.Style, y.Style) << i;
    EXPECT_EQ(x.Context, y.Context) << i;
    EXPECT_EQ(x.Cursor, y.Cursor) << i;
    EXPECT_EQ(x.Backgnd, y.Backgnd) << i;
    EXPECT_EQ(x.Foregnd, y.Foregnd) << i;
  }
}

}  // namespace

TEST(KeywordList, PreparesMatchTexts) {
  TKeywordList list;
  list.setUpperCaseType(qduAnsi);
  list.AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase, woWholeWordsOnly}, qfsBold | qfsUnderline, 1, 0,
                  -1, clGreen);
  EXPECT_EQ(list.Summary() & qdSummaryAllMatchCase, qdSummaryAllMatchCase);
  list.AddKeyWord(UnicodeString(u"ошибка"), TWordOptions{woFirstParWord}, qfsBold, 2, 0, -1, clRed);
  // The whole summary is compared here, not one masked bit as above, because the second keyword
  // lacks woMatchCase and so changes what holds for the list.
  EXPECT_EQ(list.Summary(), 4);
  // The longest keyword counts: "ошибка" has 6 characters, "НОРМА" 5.
  EXPECT_EQ(list.MaxLength(), 6);
  // Without woMatchCase the match text is the keyword in capitals; Keyword itself keeps its
  // spelling, as Get(1) shows below.
  EXPECT_EQ(list.getKeyList()[1].MatchText, UnicodeString(u"ОШИБКА"));
  EXPECT_EQ(list.getKeyList()[0].MatchText, UnicodeString(u"НОРМА"));
  // Inside an update nothing is prepared until it ends.
  list.BeginUpdate();
  list.AddKeyWord(UnicodeString(u"abcdefgh"), TWordOptions{}, 0, 3, 0, -1, -1);
  EXPECT_EQ(list.MaxLength(), 6);
  list.EndUpdate();
  EXPECT_EQ(list.MaxLength(), 8);
  // The string-list interface: texts in 1251, inserted items with clNone colours.
  EXPECT_EQ(list.Get(1), "ошибка"_a);
  list.Insert(0, "x");
  EXPECT_EQ(list.getKeyInfo(0).Backgnd, clNone);
  EXPECT_EQ(list.getKeyInfo(0).Context, 0);
  // The list holds four items after the insertion, so index 9 is out of range and raises instead
  // of returning an empty text.
  EXPECT_THROW(list.Get(9), EStringListError);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 3);
}

// The number after the text carries the options, and 128 in it goes with the new layout: 130 is
// 128 + 2 and reads as woWholeWordsOnly alone. Such entries have nine numbers, the last three
// being Extra1 to Extra3. Entries without 128 have six, or eight with Extra1 and Extra2.
TEST(KeywordList, FormStringsBothLayouts) {
  const std::u8string form =
      u8R"(object Holder: TKeyListsHolder
  Keywords.Strings = (
    'Итого' 130 3 1 0 -1 33023 0 0 0
    'old' 1 2 3 4 5 6 7 8
    'older' 0 0 1 0 -1 -1
    'last' 128 0 1 0 -1 -1 9 10 11)
end
)";
  // The u8 literal keeps the Cyrillic text in UTF-8 whatever the compiler's execution character
  // set; the cast only views the same bytes as char.
  auto holder = ReadHolder(std::string_view(reinterpret_cast<const char*>(form.data()), form.size()));
  const auto& keys = holder->Keywords()->getKeyList();
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].Keyword, UnicodeString(u"Итого"));
  EXPECT_EQ(keys[0].Options, TWordOptions{woWholeWordsOnly});
  EXPECT_EQ(keys[0].Style, qfsBold | qfsItalic);
  EXPECT_EQ(keys[0].Context, 1);
  EXPECT_EQ(keys[0].Cursor, crDefault);
  EXPECT_EQ(keys[0].Backgnd, -1);
  EXPECT_EQ(keys[0].Foregnd, 33023);
  EXPECT_EQ(keys[1].Options, TWordOptions{woMatchCase});
  EXPECT_EQ(keys[1].Foregnd, 6);
  EXPECT_EQ(keys[1].Extra1, 7);
  EXPECT_EQ(keys[1].Extra2, 8);
  EXPECT_EQ(keys[2].Extra1, 0);
  EXPECT_EQ(keys[3].Extra3, 11);
  // Written back (always the new layout) it reads the same.
  const std::string written = WriteComponentText(holder.get());
  auto again = ReadHolder(written);
  // The helper skips the extra numbers, so the two checks after it cover them: 8 came from an
  // old-layout entry, 11 from a new-layout one.
  ExpectSameKeywords(*holder->Keywords(), *again->Keywords());
  EXPECT_EQ(again->Keywords()->getKeyList()[1].Extra2, 8);
  EXPECT_EQ(again->Keywords()->getKeyList()[3].Extra3, 11);
}

// The place of the paragraph-stop flag tells the layouts apart: with 128 in the options it stands
// before the three extra numbers, without it the flag comes last, after two.
TEST(StartStopKeyList, FormKeysBothLayouts) {
  auto holder = ReadHolder(R"(object Holder: TKeyListsHolder
  StartStopKeys.Keys = (
    '/*' '*/' 130 1 2 -21 -1 255 False 5 6 116
    '(*' '*)' 2 0 3 0 -1 -1 7 8 True
    '/*' 'x' 130 0 4 0 -1 -1 True 0 0 0)
end
)");
  TStartStopKeyList* keys = holder->StartStopKeys();
  ASSERT_EQ(keys->Count(), 3);
  const StartStopInfo* a = keys->Item(0);
  EXPECT_EQ(a->StartKeyText(), UnicodeString(u"/*"));
  EXPECT_EQ(a->StopKeyText(), UnicodeString(u"*/"));
  EXPECT_EQ(a->Options, 2);
  EXPECT_EQ(a->Cursor, -21);
  EXPECT_EQ(a->Extra1, 5);
  // The last number packs two fields: 116 is 7 * 16 + 4, so the low four bits give SsOptions 4 and
  // the rest gives Extra3 7.
  EXPECT_EQ(a->SsOptions, 116 & 15);
  EXPECT_EQ(a->Extra3, 116 >> 4);
  EXPECT_FALSE(a->ParStop());
  const StartStopInfo* b = keys->Item(1);
  EXPECT_EQ(b->Extra1, 7);
  EXPECT_EQ(b->Extra2, 8);
  EXPECT_TRUE(b->ParStop());
  EXPECT_EQ(keys->Item(2)->SameStart, 0);  // the same options and start key as pair 0
  EXPECT_EQ(keys->MaxStopLen(), 2);
  // Reading the form stores the pairs but leaves the list unprepared, and the getters used above
  // do not prepare it either.
  EXPECT_FALSE(keys->Prepared());
  auto again = ReadHolder(WriteComponentText(holder.get()));
  ASSERT_EQ(again->StartStopKeys()->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const StartStopInfo* x = keys->Item(i);
    const StartStopInfo* y = again->StartStopKeys()->Item(i);
    EXPECT_EQ(x->StartKeyText(), y->StartKeyText());
    EXPECT_EQ(x->StopKeyText(), y->StopKeyText());
    EXPECT_EQ(x->Options, y->Options);
    EXPECT_EQ(x->Extra3, y->Extra3);
    EXPECT_EQ(x->SsOptions, y->SsOptions);
    EXPECT_EQ(x->Extra1, y->Extra1);
  }
}

TEST(StartStopKeyList, PrepareAndLimit) {
  TStartStopKeyList keys;
  keys.setUpperCaseType(qduAnsi);
  keys.AddStartStopKey(UnicodeString(u"начало"), UnicodeString(u"конец"), TWordOptions{}, 0, 1, 0, -1, -1, true);
  EXPECT_EQ(std::u16string(keys.Item(0)->StartMatch()), u"НАЧАЛО");
  EXPECT_EQ(keys.Summary() & qdSummaryAllMatchCase, 0);
  keys.setUpperCaseType(qduAscii);
  // Changing the case type rebuilds the match text from the key itself, not from the earlier
  // capitals; ASCII upper-casing leaves Cyrillic letters as they are.
  EXPECT_EQ(std::u16string(keys.Item(0)->StartMatch()), u"начало");
  keys.Clear();
  // An empty list counts as all match-case, since no pair says otherwise.
  EXPECT_EQ(keys.Summary(), qdSummaryAllMatchCase);
  // At most 32767 pairs: pair 32767 would read as "no key" in an attribute.
  for (int i = 0; i < TStartStopKeyList::MaxPairs; ++i)
    keys.AddStartStopKey(UnicodeString(u"<"), UnicodeString(u">"), TWordOptions{woMatchCase}, 0, 1, 0, -1, -1, false);
  EXPECT_EQ(keys.Count(), 32767);
  // SameStart names the first pair with the same start, 0, not the nearest one, 32765.
  EXPECT_EQ(keys.Item(32766)->SameStart, 0);
  EXPECT_THROW(keys.AddStartStopKey(UnicodeString(u"<"), UnicodeString(u">"), TWordOptions{}, 0, 1, 0, -1, -1, false),
               EListError);
}

TEST(KeywordList, IniStrings) {
  TStringList lines;
  lines.Add("abc=1,2,3,4,5,6");
  lines.Add("no equals sign here");
  lines.Add("a=b=0,0,7,0,-1,-1,0,0,");
  TKeywordList list;
  list.LoadFromIniStrings(&lines);
  // Three lines give two keywords: the one without "=" is skipped. Six numbers are enough, and a
  // trailing comma does no harm.
  ASSERT_EQ(list.Count(), 2);
  const TKeywordInfo& abc = list.getKeyList()[0];
  EXPECT_EQ(abc.Keyword, UnicodeString(u"abc"));
  EXPECT_EQ(abc.Options, TWordOptions{woMatchCase});
  EXPECT_EQ(abc.Style, qfsItalic);
  EXPECT_EQ(abc.Context, 3);
  EXPECT_EQ(abc.Cursor, 4);
  EXPECT_EQ(abc.Backgnd, 5);
  EXPECT_EQ(abc.Foregnd, 6);
  EXPECT_EQ(list.getKeyList()[1].Keyword, UnicodeString(u"a=b"));  // split at the last "="
  // Written back and read again.
  list.AddKeyWord(UnicodeString(u"Итого, всего"), TWordOptions{woWholeWordsOnly}, qfsBold, 1, 0, -1, 33023);
  TStringList saved;
  saved.Add("stale");
  list.SaveToIniStrings(&saved);
  // Saving replaces the old contents, so "stale" is gone, and writes eight numbers with a closing
  // comma even for a keyword read from six.
  EXPECT_EQ(saved.Get(0), "abc=1,2,3,4,5,6,0,0,");
  TKeywordList back;
  back.LoadFromIniStrings(&saved);
  ExpectSameKeywords(list, back);
  // A bad number raises the conversion error; the keywords before it stay.
  TStringList bad;
  bad.Add("x=0,0,1,0,-1,-1");
  bad.Add("y=0,zero,1,0,-1,-1");
  bad.Add("z=0,0,1,0,-1,-1");
  EXPECT_THROW(back.LoadFromIniStrings(&bad), EConvertError);
  // Loading empties the list first: the three earlier keywords are gone, "x" was added, "y"
  // raised, and "z" was not reached.
  EXPECT_EQ(back.Count(), 1);
  TStringList shortLine;
  shortLine.Add("x=0,0");
  EXPECT_THROW(back.LoadFromIniStrings(&shortLine), EConvertError);
  // Keys an ini line cannot carry are refused when saving.
  TKeywordList odd;
  // A line break in the key would split the entry in two; the Greek letter below has no place in
  // code page 1251.
  odd.AddKeyWord(UnicodeString(u"a\r\nb"), TWordOptions{}, 0, 1, 0, -1, -1);
  EXPECT_THROW(odd.SaveToIniStrings(&saved), EConvertError);
  TKeywordList greek;
  greek.AddKeyWord(UnicodeString(u"λ"), TWordOptions{}, 0, 1, 0, -1, -1);
  EXPECT_THROW(greek.SaveToIniStrings(&saved), EConvertError);
}

// A line is split at its last "=", then the key part at its first "|". With no "|" the stop key is
// empty. The seventh number is SsOptions, where 1 sets the paragraph stop.
TEST(StartStopKeyList, IniStrings) {
  TStartStopKeyList keys;
  keys.LoadFromIniStrings(nullptr);
  EXPECT_EQ(keys.Count(), 0);
  TStringList lines;
  lines.Add("/*|*/=1,2,3,4,5,6,1,0,0,");
  lines.Add("begin=2,0,1,0,-1,-1,0,");
  lines.Add("a=b|c|d=0,0,1,0,-1,-1,4,");
  keys.LoadFromIniStrings(&lines);
  ASSERT_EQ(keys.Count(), 3);
  EXPECT_TRUE(keys.Item(0)->ParStop());
  EXPECT_EQ(keys.Item(0)->Foregnd, 6);
  EXPECT_EQ(keys.Item(1)->StopLen, 0);
  EXPECT_EQ(keys.Item(2)->StartKeyText(), UnicodeString(u"a=b"));
  EXPECT_EQ(keys.Item(2)->StopKeyText(), UnicodeString(u"c|d"));  // a stop key may hold "|"
  EXPECT_EQ(keys.Item(2)->SsOptions, 4);
  TStringList saved;
  keys.SaveToIniStrings(&saved);
  TStartStopKeyList back;
  back.LoadFromIniStrings(&saved);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(back.Item(i)->StartKeyText(), keys.Item(i)->StartKeyText());
    EXPECT_EQ(back.Item(i)->StopKeyText(), keys.Item(i)->StopKeyText());
    EXPECT_EQ(back.Item(i)->SsOptions, keys.Item(i)->SsOptions);
    EXPECT_EQ(back.Item(i)->Context, keys.Item(i)->Context);
  }
  // A start key with "|" could not be read back: refused.
  TStartStopKeyList bar;
  // Written out, this pair would be "a|b|c", which reads back as start "a" and stop "b|c".
  bar.AddStartStopKey(UnicodeString(u"a|b"), UnicodeString(u"c"), TWordOptions{}, 0, 1, 0, -1, -1, false);
  EXPECT_THROW(bar.SaveToIniStrings(&saved), EConvertError);
}
