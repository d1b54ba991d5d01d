// The memo's string views natively: paragraph and line items, the form property "Strings" through
// the form reader and writer, and text files with and without signature.
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QuendaMemoUStrings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Reads through Count and GetItemsW alone, so a test compares what the view reports, not the text
// in the memo.
std::vector<std::u16string> Items(const TQuendaMemoUStrings& strings) {
  std::vector<std::u16string> out;
  for (int i = 0; i < strings.Count(); ++i) out.push_back(strings.GetItemsW(i).Units());
  return out;
}

TEST(QuendaMemoUStrings, ParagraphItems) {
  TTestModel t;
  TQuendaParaStrings pars(&t.Memo);
  EXPECT_EQ(pars.Count(), 0);
  // AddW returns the new item's index and closes the item with a break. The empty paragraph behind
  // that break is not counted as an item, so the next AddW returns 1.
  EXPECT_EQ(pars.AddW(UnicodeString(u"x")), 0);
  EXPECT_EQ(t.Text(), u"x\r\n");
  EXPECT_EQ(pars.AddW(UnicodeString(u"y")), 1);
  EXPECT_EQ(Items(pars), (std::vector<std::u16string>{u"x", u"y"}));
  pars.InsertW(0, UnicodeString(u"w"));
  // Index 9 is past the end: the text gets one more break before "z". The empty paragraph behind
  // "y" thus becomes item 3, removed by the Delete below, and "z" is item 4.
  pars.InsertW(9, UnicodeString(u"z"));
  EXPECT_EQ(t.Text(), u"w\r\nx\r\ny\r\n\r\nz");
  pars.Delete(3);
  pars.SetItemsW(1, UnicodeString(u"X"));
  EXPECT_EQ(Items(pars), (std::vector<std::u16string>{u"w", u"X", u"y", u"z"}));
  pars.Delete(3);  // the last paragraph has no break after it
  EXPECT_EQ(t.Text(), u"w\r\nX\r\ny\r\n");
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(QuendaMemoUStrings, DisplayLineItems) {
  TTestModel t;
  t.Window.Client.Right = 16 + 7 * 10;  // ten characters a line
  t.Memo.SetClientWidth(t.Window.Client.Right);
  TQuendaLinesStrings lines(&t.Memo);
  t.Load(u"aaaa bbbb cccc dddd\r\neeee");
  // The space at a wrap stays with the line it ends: "aaaa bbbb " fills all ten columns.
  EXPECT_EQ(Items(lines), (std::vector<std::u16string>{u"aaaa bbbb ", u"cccc dddd", u"eeee"}));
  // There are three lines, so index 7 is out of range; this call and the next must leave the text
  // alone.
  lines.SetItemsW(7, UnicodeString(u"ignored"));
  lines.Delete(7);
  lines.Delete(1);  // the line that ends its paragraph takes the break
  EXPECT_EQ(t.Text(), u"aaaa bbbb eeee");
  // After the deletion the 14 characters wrap again into "aaaa bbbb " and "eeee", so item 0
  // includes the trailing space and the new text must bring its own.
  lines.SetItemsW(0, UnicodeString(u"q "));
  EXPECT_EQ(t.Text(), u"q eeee");
  EXPECT_EQ(StoreFault(*t.List()), "");
}

TEST(QuendaMemoUStrings, FormPropertyRoundTrips) {
  // In the form a 5 at the end of an item means that the next item continues the same paragraph. A
  // paragraph whose own text ends in 5 must not be joined to its neighbour on the way back.
  const std::u16string cases[] = {
      u"\r\n\r\nx",                     // leading empty paragraphs
      u"abc\x05\r\ndef",                // an 8-bit paragraph ending in 5
      u"\x05",                          // only a 5
      u"Привет\x02жирный\x02\r\nend",   // Cyrillic with codes
      u"wide \u4E2D\x05\r\nnext",       // a wide paragraph ending in 5
      u"a\r\n",
  };
  for (const std::u16string& text : cases) {
    TTestModel t;
    t.Load(text);
    EXPECT_EQ(StringsRoundTrip(t.Memo), text);
  }
}

TEST(QuendaMemoUStrings, FormPropertyReadsContinuedItems) {
  TTestModel t;
  TQuendaParaStrings strings(&t.Memo);
  // 'abc'#5 and 'def' make one paragraph and '' an empty one. The 5 after 'x' has no item to join,
  // so it is dropped and no break follows.
  TReader reader("(\n'abc'#5\n'def'\n''\n'x'#5)");
  strings.ReadData(&reader);
  EXPECT_EQ(t.Text(), u"abcdef\r\n\r\nx");
}

TEST(QuendaMemoUStrings, FormPropertyStoredOnlyWithText) {
  // The base needs its "::", since the plain name already means this local struct. It only records
  // hasData and runs neither callback.
  struct TFiler : ::TFiler {
    bool stored = false;
    void DefineProperty(const AnsiString&, const TReaderProc&, const TWriterProc&, bool hasData) override {
      stored = hasData;
    }
    void DefineBinaryProperty(const AnsiString&, const TStreamProc&, const TStreamProc&, bool) override {}
  } filer;
  TTestModel t;
  TQuendaParaStrings strings(&t.Memo);
  t.Load(u"\r\n");
  strings.DefineProperties(&filer);
  EXPECT_TRUE(filer.stored);
  t.Load(u"");
  // The flag is still true from the first call, so this passes only if DefineProperty is called
  // again with false.
  strings.DefineProperties(&filer);
  EXPECT_FALSE(filer.stored);
}

class QuendaMemoUStringsFiles : public ::testing::Test {
protected:
  std::filesystem::path dir_ = std::filesystem::temp_directory_path() /
                               ("memo_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Each call overwrites the same f.txt. The stream is a temporary, closed at the end of its
  // statement, so the file is complete before its name is returned; binary mode keeps the bytes as
  // given.
  AnsiString File(const std::string& bytes) {
    const auto path = dir_ / "f.txt";
    std::ofstream(path, std::ios::binary) << bytes;
    return AnsiString(path.string().c_str());
  }
};

TEST_F(QuendaMemoUStringsFiles, LoadFromFileAutoTable) {
  // Bytes with zeros inside need an explicit length, or the string would end at the first zero: 6
  // is the signature and two 2-byte units. The literals are split after the signature because
  // "\xFEa" would read as one hex escape.
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {std::string("\xFF\xFE" "a\0\x36\x04", 6), u"aж"},  // little-endian after FF FE
      {std::string("\xFE\xFF" "\0a\x04\x36", 6), u"aж"},  // big-endian after FE FF
      {"\xFF\xFE", u""},                        // only the signature: empty
      {std::string("\xFF\xFE" "a\0b", 5), u"a"},  // an odd last byte is ignored
      {"\xE0\xE1\r\nz", u"аб\r\nz"},            // 8-bit Windows-1251
      {"ab", u"ab"},
      {"", u""},
  };
  for (const Case& c : cases) {
    TTestModel t;
    TQuendaParaStrings strings(&t.Memo);
    strings.LoadFromFileAuto(File(c.bytes));
    EXPECT_EQ(t.Text(), c.text);
    EXPECT_EQ(StoreFault(*t.List()), "");
  }
}

TEST_F(QuendaMemoUStringsFiles, SaveToFileWithSigRoundTrip) {
  for (std::u16string text : {std::u16string(u"Строка\x02\r\n\r\nlast"), std::u16string()}) {
    TTestModel t;
    t.Load(text);
    TQuendaParaStrings strings(&t.Memo);
    const AnsiString name = File("");
    strings.SaveToFileWithSig(name);
    // A second model does the reading, so its text can come only from the file.
    TTestModel u;
    TQuendaParaStrings read(&u.Memo);
    read.LoadFromFileAuto(name);
    EXPECT_EQ(u.Text(), text);
  }
  TTestModel t;
  TQuendaParaStrings strings(&t.Memo);
  EXPECT_THROW(strings.LoadFromFileAuto(AnsiString((dir_ / "missing").string().c_str())), EFOpenError);
}

}  // namespace

namespace {

// A component holding a memo model as the program's form places one: read-only, StaticFormat,
// formatted at once, its lines and keywords from the form.
class TMemoHolder : public TComponent {
  KESTRUM_CLASS(TMemoHolder, TComponent)

public:
  explicit TMemoHolder(TComponent* owner) : TComponent(owner) {
    memo_.SetServices(&window_);
    memo_.SetMeasure(&metrics_);
    memo_.UpdateFontMeasures();
    memo_.SetClientWidth(600);
    memo_.SetFontLineHeight(16);
    memo_.SetUpdateMode(umImmediate);
    memo_.SetReadOnly(true);
    memo_.SetStaticFormat(true);
    // The model counts as loading while the form reader fills the lines and keywords; Loaded()
    // below then passes the end of reading on to it.
    memo_.SetLoading(true);
  }
  TQuendaLinesStrings* Lines() const { return lines_.get(); }
  TKeywordList* Keywords() const { return memo_.Keywords(); }
  TQuendaMemoModel& Memo() { return memo_; }
  TRecordingServices& Window() { return window_; }
  void Loaded() override {
    TComponent::Loaded();
    memo_.Loaded();
  }

private:
  // Members are destroyed in reverse order: lines_ before the memo_ it was built on, and memo_
  // before the window_ and metrics_ whose addresses it was given. Keep this order.
  TqdFixedMetrics metrics_{7, 0};
  TRecordingServices window_;
  TQuendaMemoModel memo_;
  std::unique_ptr<TQuendaLinesStrings> lines_ = std::make_unique<TQuendaLinesStrings>(&memo_);
};

// Both properties have a getter and no setter: the reader fills the lists that already exist in
// the holder.
void TMemoHolder::Publish(TPublisher<TMemoHolder>& p) {
  p.Property("Lines", &TMemoHolder::Lines);
  p.Property("Keywords", &TMemoHolder::Keywords);
}

TEST(QuendaMemoUStrings, TheProgramsFormLoadsHighlightsAndScrolls) {
  // The reader finds the class by the name in the form text, so it must be registered before
  // reading; the static does this once even if the test is repeated.
  static const bool registered = (RegisterClass(TMemoHolder::StaticClass()), true);
  (void)registered;
  const std::u8string form = u8R"(object Holder: TMemoHolder
  Lines.Strings = (
    ''
    'Калибровка модуля: '#5
    'Итого по каналам'
    #2'Жирный'#2' текст и Итого')
  Keywords.Strings = (
    'Итого' 130 3 1 0 -1 33023 0 0 0)
end
)";
  std::unique_ptr<TMemoHolder> holder(static_cast<TMemoHolder*>(
      ReadComponentText(std::string_view(reinterpret_cast<const char*>(form.data()), form.size()), nullptr)));
  TQuendaMemoModel& memo = holder->Memo();
  // Four items give three paragraphs, because #5 joins the second to the third.
  EXPECT_EQ(memo.GetTextContent().Units(),
            u"\r\nКалибровка модуля: Итого по каналам\r\n\x02Жирный\x02 текст и Итого");
  EXPECT_EQ(StoreFault(*memo.Paragraphs()), "");
  EXPECT_EQ(memo.getFormatCompleted(), 100);
  EXPECT_FALSE(memo.CanUndo());
  // The keyword is highlighted where it stands as a whole word.
  TQuendaNavigatorU nav(&memo);
  // The empty first paragraph's break takes 2 positions and "Калибровка модуля: " takes 19, so the
  // keyword starts at 21 and 23 is two letters inside it. At 21 itself, its left edge, the context
  // is still 0.
  nav.SetPos(2 + 19 + 2);
  EXPECT_EQ(nav.GetContext(), 1);
  nav.SetPos(2 + 19);
  EXPECT_EQ(nav.GetContext(), 0);
  // Lines of 600 pixels less the margins: 83 characters of 7 pixels each; three lines and the
  // vertical range they need.
  EXPECT_EQ(memo.getTotalLineCount(), 3);
  memo.setVScrollParams();
  // Three lines need 48 pixels, less than 383, so here the second term sets the range.
  EXPECT_EQ(holder->Window().Bars[qsbVert].Max, std::max(3 * 16, 400 - 16 - 1));
}

}  // namespace
