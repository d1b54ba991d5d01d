// The memo control with its gutter under Wine, driven by real input (SendInput): selection and copy
// of Cyrillic text, word growth after a double click, a text drag undone in one step, the wheel,
// typing and undo keys, a persistent block kept while typing beside it, WM_CHAR beyond ASCII, a
// seeded session of real events, and the reviewed image of a memo with its gutter.
#include "components/memo/QuendaGutterU.h"
#include "components/memo/QuendaMemoU.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A shown form with a gutter and a memo beside it, in Tahoma, formatting at once.
struct TMemoWindow {
  TestForm form{520, 320};
  TQuendaMemoU* memo;
  TQuendaGutterU* gutter;

  explicit TMemoWindow(std::u16string_view text) {
    gutter = new TQuendaGutterU(form);
    gutter->SetParent(form);
    gutter->SetBounds(8, 8, 32, 260);
    gutter->SetColor(clInfoBk);
    memo = new TQuendaMemoU(form);
    memo->SetParent(form);
    memo->SetBounds(40, 8, 460, 260);
    memo->Font()->SetName("Tahoma");
    memo->Font()->SetHeight(-13);
    memo->SetUpdateMode(umImmediate);
    memo->SetWordWrapR(false);
    gutter->SetQuendaMemoU(memo);
    form->Show();
    SetForegroundWindow(form->Handle());
    memo->SetFocus();
    memo->setTextContent(UnicodeString(std::u16string(text).c_str()));
    Pump(50);
  }
  // The screen point of a text position's left edge, in the middle of its line.
  TPoint At(int pos) {
    TQuendaNavigatorU nav(memo);
    nav.SetPos(pos);
    return memo->ClientToScreen(TPoint(nav.GetDisplayX() + 1, nav.GetDisplayY() + memo->LineHeight() / 2));
  }
};

void MouseTo(TPoint p, DWORD flags = 0, int wheel = 0) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = p.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = p.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | flags;
  in.mi.mouseData = static_cast<DWORD>(wheel);
  SendInput(1, &in, sizeof in);
  Pump();
}

void Press(WORD vk, WORD modifier = 0) {
  if (modifier) SendKey(modifier);
  SendKey(vk);
  SendKey(vk, true);
  if (modifier) SendKey(modifier, true);
  Pump();
}

std::u16string Clipboard() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    text = static_cast<const char16_t*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

const char16_t* const kText = u"Канал 1:\tНОРМА\r\nКанал 2:\t!!! ОШИБКА !!!\r\nКанал 3:\tНОРМА";

TEST(QuendaMemoUInput, ReadOnlySelectionByMouseIsCopied) {
  TMemoWindow w(kText);
  w.memo->SetReadOnly(true);
  MouseTo(w.At(0));
  MouseTo(w.At(0), MOUSEEVENTF_LEFTDOWN);
  MouseTo(w.At(19));
  MouseTo(w.At(19), MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(w.memo->getSelText().Units(), u"Канал 1:\tНОРМА\r\nКан");
  Press('C', VK_CONTROL);
  EXPECT_EQ(Clipboard(), u"Канал 1:\tНОРМА\r\nКан");
  Press('X', VK_CONTROL);
  Press('V', VK_CONTROL);
  EXPECT_EQ(w.memo->GetTextContent().Units(), kText);
  w.memo->CheckIntegrity();
}

TEST(QuendaMemoUInput, DoubleClickGrowsByWordsAndDragMovesInOneUndo) {
  TMemoWindow w(u"one two three four");
  const TPoint two = w.At(5);
  for (DWORD f : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN}) MouseTo(two, f);
  EXPECT_EQ(w.memo->getSelText().Units(), u"two");
  MouseTo(w.At(10));
  MouseTo(w.At(10), MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(w.memo->getSelText().Units(), u"two three");
  // Dragged behind "four": moved, then back in one undo.
  MouseTo(w.At(5));
  MouseTo(w.At(5), MOUSEEVENTF_LEFTDOWN);
  MouseTo(w.At(18));
  MouseTo(w.At(18), MOUSEEVENTF_LEFTUP);
  EXPECT_EQ(w.memo->GetTextContent().Units(), u"one  fourtwo three");
  w.memo->Undo();
  EXPECT_EQ(w.memo->GetTextContent().Units(), u"one two three four");
}

TEST(QuendaMemoUInput, WheelTypingAndUndoKeys) {
  std::u16string text;
  for (int i = 0; i < 100; ++i) text += u"строка\r\n";
  TMemoWindow w(text);
  w.memo->SetMouseWheelFactor(1);
  MouseTo(w.memo->ClientToScreen(TPoint(100, 100)), MOUSEEVENTF_WHEEL, -WHEEL_DELTA);
  EXPECT_EQ(w.memo->getTopLine(), 1);
  SendMessageW(w.memo->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(w.memo->getTopLine(), 2);
  w.memo->setSelStart(0);
  Press('A');
  Press('B');
  Press(VK_BACK);
  SendMessageW(w.memo->Handle(), WM_CHAR, 0x0416, 0);  // beyond ASCII: in as it is
  EXPECT_EQ(w.memo->getParString(0).Units(), u"aЖстрока");
  Press('Z', VK_CONTROL);
  EXPECT_NE(w.memo->getParString(0).Units(), u"aЖстрока");
  EXPECT_EQ(SendMessageW(w.memo->Handle(), WM_GETDLGCODE, 0, 0), 0x85 | DLGC_WANTTAB);
}

TEST(QuendaMemoUInput, PersistentBlockStaysWhileTheCaretMovesAndTypes) {
  TMemoWindow w(u"one two three");
  w.memo->SetOptions(w.memo->Options() + TQuendaMemoOptions{qdoPersistentBlocks, qdoNoOverwriteBlocks});
  w.memo->Select(4, 7);
  Press(VK_END);
  Press('X');
  Press(VK_HOME);
  Press(VK_DELETE);
  EXPECT_EQ(w.memo->GetTextContent().Units(), u"ne two threex");
  EXPECT_EQ(w.memo->getSelText().Units(), u"two");
  EXPECT_EQ(w.memo->getSelStart(), 0);
  w.memo->CheckIntegrity();
}

TEST(QuendaMemoUInput, SeededSessionOfRealEventsKeepsTheStore) {
  TMemoWindow w(kText);
  std::mt19937 random(2026);
  const WORD keys[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END, VK_BACK, VK_DELETE, VK_RETURN, 'A', 'B', ' '};
  const TRect r = w.memo->ClientRect();
  for (int i = 0; i < 2000; ++i) {
    const unsigned kind = random() % 4;
    if (kind == 0) {
      Press(keys[random() % std::size(keys)], random() % 4 == 0 ? VK_SHIFT : 0);
    } else {
      // Inside the client area: outside it a held button would start the auto-scroll loop, which
      // waits for a release this thread cannot send while it waits.
      const TPoint p = w.memo->ClientToScreen(
          TPoint(static_cast<int>(random() % static_cast<unsigned>(r.Right)), static_cast<int>(random() % static_cast<unsigned>(r.Bottom))));
      MouseTo(p, kind == 1 ? MOUSEEVENTF_LEFTDOWN : kind == 2 ? MOUSEEVENTF_LEFTUP : 0);
    }
  }
  MouseTo(w.memo->ClientToScreen(TPoint(10, 10)), MOUSEEVENTF_LEFTUP);
  EXPECT_NO_THROW(w.memo->CheckIntegrity());
}

TEST(QuendaMemoUInput, MemoWithGutterMatchesTheReviewedImage) {
  TMemoWindow w(kText);
  w.memo->Keywords()->AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase}, qfsBold | qfsUnderline, 1, 0, -1,
                                 clGreen);
  w.memo->Keywords()->AddKeyWord(UnicodeString(u"!!! ОШИБКА !!!"), TWordOptions{woMatchCase}, 0, 2, 0, -1, clRed);
  w.memo->ReApplyKeywords();
  w.memo->SetRightLinePos(40);
  w.memo->setParBackgnd(1, clYellow);
  w.memo->Select(3, 30);
  w.gutter->BookmarkLine(2, 1);
  w.memo->Invalidate();
  Pump(50);
  HideCaret(nullptr);
  const RgbImage actual = CaptureClientOnceShown(w.form->Handle());
  EXPECT_EQ(CompareWithReviewedImage(actual, std::string(KESTRUM_TOP) + "/tests/components/memo/memo_with_gutter.png",
                                     BesideTheProgram("memo_with_gutter.actual.png")),
            "");
}

}  // namespace
