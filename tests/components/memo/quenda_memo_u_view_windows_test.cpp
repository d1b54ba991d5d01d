// The memo joined to its window under Wine: the program's two memos read from a form (loaded,
// highlighted, formatted, scrolled by messages and by the scroll bar, caret and focus), background
// slices woken through the format thread, the display width following the window, fonts measured
// with GDI, formatting for an outside canvas, the real clipboard.
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Clipbrd.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Graphics.h"
#include "components/memo/QuendaMemoUnitWindows.h"
#include "tests/classlib/visual/ControlsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The program's page with its two read-only memos, as the form files place them: StaticFormat,
// formatted at once, text and keywords from the form. The first holds 60 paragraphs (a long one
// among them), the second two lines.
std::string ProgramsForm() {
  std::string lines;
  for (int i = 0; i < 60; ++i)
    lines += "      'Канал " + std::to_string(i) + ": Итого " + std::string(i == 7 ? 200 : 3, 'x') + "'\r\n";
  const std::string memo = R"(    ReadOnly = True
    ScrollBars = ssBoth
    StaticFormat = True
    UpdateMode = umImmediate
    Keywords.Strings = (
      'Итого' 130 3 1 0 -1 33023 0 0 0)
)";
  return "object Page: TForm\r\n"
         "  Left = 40\r\n  Top = 40\r\n  Width = 500\r\n  Height = 400\r\n"
         "  object TextBoxVerification: TQuendaMemoU\r\n"
         "    Left = 8\r\n    Top = 8\r\n    Width = 300\r\n    Height = 200\r\n" +
         memo + "    Lines.Strings = (\r\n" + lines.substr(0, lines.size() - 2) + ")\r\n  end\r\n" +
         "  object AutoCalibrationTextBox: TQuendaMemoU\r\n"
         "    Left = 8\r\n    Top = 216\r\n    Width = 300\r\n    Height = 100\r\n" +
         memo +
         "    Lines.Strings = (\r\n      'Калибровка: Итого'\r\n      #2'Жирный'#2' текст')\r\n  end\r\n"
         "end\r\n";
}

struct TProgramsPage {
  TestForm Form;
  TQuendaMemoU* Long = nullptr;
  TQuendaMemoU* Short = nullptr;

  TProgramsPage() {
    QdStartMemoUnit();
    ReadComponentText(ProgramsForm(), Form);
    Long = dynamic_cast<TQuendaMemoU*>(Form->FindComponent("TextBoxVerification"));
    Short = dynamic_cast<TQuendaMemoU*>(Form->FindComponent("AutoCalibrationTextBox"));
  }
};

// A memo formatting at once, of the given size, on the form, which is then shown.
TQuendaMemoU* ShownImmediateMemo(TForm* form, int width, int height) {
  auto* memo = new TQuendaMemoU(form);
  memo->SetUpdateMode(umImmediate);
  memo->SetParent(form);
  memo->SetBounds(0, 0, width, height);
  form->Show();
  return memo;
}

SCROLLINFO VertBar(TQuendaMemoU* memo) {
  SCROLLINFO info{};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(memo->Handle(), SB_VERT, &info);
  return info;
}

TEST(QuendaMemoUView, TheProgramsMemosLoadHighlightFormatAndScroll) {
  TProgramsPage page;
  ASSERT_NE(page.Long, nullptr);
  ASSERT_NE(page.Short, nullptr);
  TQuendaMemoU* memo = page.Long;
  EXPECT_TRUE(memo->ReadOnly());
  EXPECT_TRUE(memo->StaticFormat());
  EXPECT_EQ(memo->UpdateMode(), umImmediate);
  EXPECT_EQ(memo->ParCount(), 60);
  EXPECT_EQ(page.Short->GetTextContent().Units(), u"Калибровка: Итого\r\n\x02Жирный\x02 текст");
  EXPECT_FALSE(memo->CanUndo());
  page.Form->Show();
  Pump();
  // Formatted for the window's client width, with the font's line height.
  EXPECT_EQ(memo->TQuendaMemoModel::ClientWidth(), memo->ClientWidth());
  EXPECT_EQ(memo->getFormatCompleted(), 100);
  EXPECT_NO_THROW(memo->CheckIntegrity());
  EXPECT_GT(memo->getTotalLineCount(), 60);  // the long paragraph wraps
  TEXTMETRICW metrics{};
  HDC dc = GetDC(memo->Handle());
  HGDIOBJ old = SelectObject(dc, memo->Font()->Handle());
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(memo->Handle(), dc);
  EXPECT_EQ(memo->LineHeight(), metrics.tmHeight + 1);
  // The keyword is highlighted as a whole word.
  TQuendaNavigatorU nav(page.Short);
  nav.SetPos(14);
  EXPECT_EQ(nav.GetContext(), 1);
  // The long memo needs its vertical bar, the short one does not (automatic bars).
  const SCROLLINFO bar = VertBar(memo);
  EXPECT_EQ(bar.nMax, memo->getTotalLineCount() * memo->LineHeight());
  EXPECT_EQ(static_cast<int>(bar.nPage), memo->ClientHeight() - 3);
  EXPECT_NE(GetWindowLongW(memo->Handle(), GWL_STYLE) & WS_VSCROLL, 0);
  EXPECT_EQ(GetWindowLongW(page.Short->Handle(), GWL_STYLE) & WS_VSCROLL, 0);

  // Scrolling by messages: a line, a page, the thumb; the bar's thumb follows.
  memo->SetScrollTime(0);
  const int height = memo->LineHeight();
  SendMessageW(memo->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(memo->TopOrigin(), height);
  EXPECT_EQ(memo->getTopLine(), 1);
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), height);
  SendMessageW(memo->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(memo->getTopLine(), memo->VisibleLines());
  SendMessageW(memo->Handle(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 5 * height), 0);
  EXPECT_EQ(memo->TopOrigin(), 5 * height);
  SendMessageW(memo->Handle(), WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(memo->getTopLine(), 4);

  // Scrolling by the scroll bar: a click on its down arrow.
  SCROLLBARINFO barInfo{};
  barInfo.cbSize = sizeof(barInfo);
  ASSERT_TRUE(GetScrollBarInfo(memo->Handle(), OBJID_VSCROLL, &barInfo));
  const RECT& rect = barInfo.rcScrollBar;
  SetCursorPos((rect.left + rect.right) / 2, rect.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, clicks, sizeof(INPUT));
  EXPECT_TRUE(PumpUntil([&] { return memo->getTopLine() == 5; })) << memo->getTopLine();
  EXPECT_EQ(GetScrollPos(memo->Handle(), SB_VERT), 5 * height);

  // Focus brings the caret to the caret's place; losing it takes the caret away.
  memo->setSelStart(memo->getParsOffset(6));
  memo->SetFocus();
  Pump();
  ASSERT_TRUE(memo->Focused());
  POINT caret{};
  GetCaretPos(&caret);
  EXPECT_EQ(caret.x, memo->CaretX());
  EXPECT_EQ(caret.y, memo->CaretY());
  EXPECT_EQ(caret.y, (6 - memo->getTopLine()) * height);  // paragraph 6 is line 6
  page.Short->SetFocus();
  Pump();
  GetCaretPos(&caret);
  EXPECT_EQ(caret.y, page.Short->CaretY());
  EXPECT_NO_THROW(memo->CheckIntegrity());
}

TEST(QuendaMemoUView, BackgroundSlicesAreWokenThroughTheFormatThread) {
  TestForm form;
  auto* memo = new TQuendaMemoU(form);
  memo->SetParent(form);
  memo->SetBounds(0, 0, 200, 100);
  form->Show();
  ASSERT_NE(memo->FormatThread(), nullptr);
  std::u16string text;
  for (int i = 0; i < 3000; ++i) text += u"строка " + std::u16string(1, u'a' + i % 26) + u"\r\n";
  memo->setTextContent(UnicodeString(text));
  EXPECT_TRUE(PumpUntil([&] { return memo->getFormatCompleted() == 100; })) << memo->getFormatCompleted();
  EXPECT_EQ(memo->getTotalLineCount(), 3001);
  EXPECT_NO_THROW(memo->CheckIntegrity());
  const SCROLLINFO bar = VertBar(memo);
  EXPECT_EQ(bar.nMax, 3001 * memo->LineHeight() / memo->VertUnit());
}

TEST(QuendaMemoUView, TheDisplayWidthFollowsTheWindowAndTheFontItsMeasure) {
  TestForm form;
  auto* memo = ShownImmediateMemo(form, 240, 150);
  memo->setTextContent(UnicodeString(std::u16string(60, u'w') + u" " + std::u16string(60, u'w')));
  const int wide = memo->getTotalLineCount();
  memo->SetWidth(120);
  EXPECT_EQ(memo->TQuendaMemoModel::ClientWidth(), memo->ClientWidth());
  EXPECT_GT(memo->getTotalLineCount(), wide);
  EXPECT_NO_THROW(memo->CheckIntegrity());
  const int lineHeight = memo->LineHeight();
  memo->Font()->SetHeight(-30);
  EXPECT_GT(memo->LineHeight(), lineHeight);
  EXPECT_NO_THROW(memo->CheckIntegrity());
}

TEST(QuendaMemoUView, FormatTextFormatsForAnOutsideCanvasAndBack) {
  TestForm form;
  auto* memo = ShownImmediateMemo(form, 200, 100);
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"слово word ";
  memo->setTextContent(UnicodeString(text + u"\r\nend"));
  memo->SetScrollTime(0);
  SendMessageW(memo->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  const int onScreen = memo->getTotalLineCount();
  const int top = memo->TopOrigin();
  ASSERT_GT(top, 0);
  TBitmap page;
  page.SetWidth(10);
  page.SetHeight(10);
  memo->FormatText(page.Canvas(), 2000);
  EXPECT_EQ(memo->OutsideCanvas(), page.Canvas());
  EXPECT_EQ(memo->getFormatCompleted(), 100);
  EXPECT_LT(memo->getTotalLineCount(), onScreen);  // ten times wider
  EXPECT_EQ(memo->TopOrigin(), top);               // the window's view stays
  EXPECT_NO_THROW(memo->CheckIntegrity());
  memo->FormatText(nullptr, 0);
  EXPECT_EQ(memo->OutsideCanvas(), nullptr);
  EXPECT_EQ(memo->getTotalLineCount(), onScreen);
  EXPECT_NO_THROW(memo->CheckIntegrity());
}

// A load for an outside canvas into an empty shown memo in its default mode, tall enough for the
// vertical bar to appear with it: the text stays formatted for the canvas's width (the bar narrows
// the window, not the page), so that the lines drawn on the page keep within its margin; and the
// same with the bar already shown (a second load).
TEST(QuendaMemoUView, ALoadForAnOutsideCanvasKeepsItsWidthWhenTheBarAppears) {
  TestForm form;
  auto* memo = new TQuendaMemoU(form);
  memo->SetParent(form);
  memo->SetBounds(0, 0, 400, 200);
  form->Show();
  ASSERT_EQ(memo->UpdateMode(), umBackground);
  ASSERT_FALSE(GetWindowLongW(memo->Handle(), GWL_STYLE) & WS_VSCROLL);
  const int pageWidth = 300;
  TBitmap page;
  page.SetPixelFormat(pf32bit);
  page.SetSize(pageWidth + 100, 400);
  memo->FormatText(page.Canvas(), pageWidth);
  std::u16string text;
  for (int i = 0; i < 2000; ++i) text += u"слово word слово word слово word слово word слово word\r\n";
  for (int load = 0; load < 2; ++load) {
    TMemoryStream stream;
    stream.Write(text.data(), static_cast<int>(text.size() * sizeof(char16_t)));
    stream.Seek(0, soBeginning);
    memo->LoadFromStream(&stream);
    ASSERT_TRUE(GetWindowLongW(memo->Handle(), GWL_STYLE) & WS_VSCROLL) << load;
    EXPECT_EQ(memo->TQuendaMemoModel::ClientWidth(), pageWidth) << load;
    EXPECT_EQ(memo->getFormatCompleted(), 100) << load;
    int unformatted = 0;
    for (int p = 0; p < memo->ParCount(); ++p) unformatted += !(memo->Paragraphs()->ParAt(p)->States & qdpFormatted);
    EXPECT_EQ(unformatted, 0) << load;
    EXPECT_GT(memo->getTotalLineCount(), memo->ParCount()) << load;  // wrapped at the page's width
    // The first lines drawn on the page: ink only left of its margin.
    page.Canvas()->Brush()->SetColor(clWhite);
    page.Canvas()->FillRect(TRect(0, 0, pageWidth + 100, 400));
    memo->DrawLines(page.Canvas(), 0, 400 / memo->LineHeight() - 1, 0, 0);
    int inked = 0, beyond = 0;
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < pageWidth + 100; ++x) {
        if ((page.Canvas()->Pixels(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
        ++inked;
        beyond += x >= pageWidth;
      }
    EXPECT_GT(inked, 100) << load;
    EXPECT_EQ(beyond, 0) << load;
    EXPECT_NO_THROW(memo->CheckIntegrity());
  }
  memo->FormatText(nullptr, 0);
  EXPECT_EQ(memo->TQuendaMemoModel::ClientWidth(), memo->ClientWidth());
}

// A smaller alternate font shortens wrapped text in it: the lines are formatted again and the view,
// at the text's end before, comes back up so that the text ends at the client's bottom.
TEST(QuendaMemoUView, TheAlternateFontReformatsAndBringsTheViewBackToTheText) {
  TestForm form;
  auto* memo = ShownImmediateMemo(form, 300, 200);
  memo->SetStaticFormat(true);
  memo->SetScrollTime(0);
  memo->AltFont()->SetSize(24);
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"\x04words in the alternate font\x04\r\n";
  memo->setTextContent(UnicodeString(text));
  memo->setSelStart(memo->CharCount());
  memo->ScrollInView();
  const int linesBefore = memo->getTotalLineCount();
  ASSERT_GT(memo->getTopLine(), 0);
  memo->AltFont()->SetSize(6);
  ASSERT_LT(memo->getTotalLineCount() + memo->VisibleLines(), linesBefore);
  EXPECT_EQ(memo->getTopLine(), std::max(memo->getTotalLineCount() - memo->VisibleLines() + 1, 0));
  EXPECT_EQ(memo->TopOrigin(), memo->getTopLine() * memo->LineHeight());
  EXPECT_NO_THROW(memo->CheckIntegrity());
}

// Lines drawn on an outside canvas land at the place asked for, and the window's view stays.
TEST(QuendaMemoUView, DrawLinesInkOnlyInTheirBand) {
  TestForm form;
  auto* memo = ShownImmediateMemo(form, 200, 100);
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"line of words\r\n";
  memo->setTextContent(UnicodeString(text));
  memo->SetScrollTime(0);
  SendMessageW(memo->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  const int top = memo->TopOrigin();
  ASSERT_GT(top, 0);
  TBitmap page;
  page.SetPixelFormat(pf32bit);
  page.SetSize(300, 200);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(TRect(0, 0, 300, 200));
  memo->DrawLines(page.Canvas(), 1, 2, 30, 40);
  EXPECT_EQ(memo->TopOrigin(), top);
  EXPECT_EQ(memo->OutsideCanvas(), nullptr);
  const int bottom = 40 + 2 * memo->LineHeight();
  int inked = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      if ((page.Canvas()->Pixels(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
      ++inked;
      ASSERT_TRUE(x >= 30 && y >= 40 && y < bottom) << x << ", " << y;
    }
  EXPECT_GT(inked, 20);
}

TEST(QuendaMemoUView, TheRealClipboardCarriesCyrillicAndNoStaleBlockMarker) {
  TestForm form;
  auto* memo = new TQuendaMemoU(form);
  memo->SetParent(form);
  form->Show();
  const UINT blockFormat = RegisterClipboardFormatW(L"IDE Block Type");
  // Another program's column block: text with the block marker.
  TClipboard* clipboard = Clipboard();
  clipboard->Open();
  clipboard->Clear();
  clipboard->SetAsWideText(UnicodeString(u"ab\r\ncd"));
  const char marker = 2;
  clipboard->SetBuffer(blockFormat, &marker, 1);
  clipboard->Close();
  memo->setTextContent(UnicodeString(u"Привет мир"));
  memo->Select(0, 6);
  memo->CopyToClipboard();  // empties the clipboard first: the marker goes
  EXPECT_EQ(clipboard->AsWideText().Units(), u"Привет");
  EXPECT_FALSE(clipboard->HasFormat(blockFormat));
  memo->setSelStart(memo->CharCount());
  memo->PasteFromClipboard();
  EXPECT_EQ(memo->GetTextContent().Units(), u"Привет мирПривет");
  EXPECT_FALSE(memo->ColumnBlock());
}

}  // namespace
