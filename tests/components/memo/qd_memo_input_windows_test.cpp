// The window side of the memo's input under Wine: the dialog code, input-method characters and the
// composition window read back through imm32, the wheel lines, and the built-in menu's items, states
// and commands answered through the modal hook.
#include "components/memo/QdMemoInputWindows.h"

#include "classlib/visual/Dialogs.h"
#include "tests/components/memo/InputScript.h"

#include <gtest/gtest.h>

namespace {

TEST(QdMemoInputWindows, DialogCodeImeCharsAndWheelLines) {
  EXPECT_EQ(qdDlgCode(false, false), 0x85);
  EXPECT_EQ(qdDlgCode(true, false), 0x85 | DLGC_WANTTAB);
  EXPECT_EQ(qdDlgCode(true, true), 0x85);
  EXPECT_EQ(qdImeCharText(0x0416, true).Units(), u"Ж");
  EXPECT_EQ(qdImeCharText('a', false).Units(), u"a");
  EXPECT_EQ(qdSystemWheelLines(), 3);
  EXPECT_EQ(qdShift(TShiftState{ssShift, ssLeft, ssDouble}), qksShift | qksLeft | qksDouble);
  // The IME text goes in as typed text.
  TInputTest t;
  t.Load(u"a|b");
  t.Input.WideChar(qdImeCharText(0x0416, true).Units()[0]);
  EXPECT_EQ(t.Marked(), u"aЖ|b");
}

TEST(QdMemoInputWindows, CompositionWindowSitsAtTheCaret) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  HFONT font = CreateFontW(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  ASSERT_TRUE(TqdImm::Instance().Present());
  EXPECT_TRUE(TqdImm::Instance().PlaceComposition(window, 17, 23, font));
  HIMC context = ImmGetContext(window);
  ASSERT_NE(context, nullptr);
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImmGetCompositionWindow(context, &form));
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
  EXPECT_EQ(form.ptCurrentPos.x, 17);
  EXPECT_EQ(form.ptCurrentPos.y, 23);
  LOGFONTA logFont{};
  ASSERT_TRUE(ImmGetCompositionFontA(context, &logFont));
  EXPECT_EQ(logFont.lfWeight, FW_BOLD);
  ImmReleaseContext(window, context);
  DeleteObject(font);
  DestroyWindow(window);
}

TEST(QdMemoInputWindows, BuiltInMenuStatesAndCommands) {
  TInputTest t;
  TComponent owner(nullptr);
  TqdMemoMenu menu(&owner, t.Input);
  TPopupMenu* popup = menu.Menu();
  ASSERT_EQ(popup->Items()->Count(), 8);
  const char* captions[] = {"&Undo", "&Redo", "-", "Cu&t", "&Copy", "&Paste", "-", "&Select all"};
  const int tags[] = {100, 101, 0, 102, 103, 104, 0, 105};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(popup->Items()->Items(i)->Caption(), AnsiString(captions[i]));
    EXPECT_EQ(popup->Items()->Items(i)->Tag(), tags[i]);
  }
  int internal = 0;
  struct TCount {
    int* n;
    void Popup(TObject*) { ++*n; }
  } count{&internal};
  menu.OnInternalPopup = TNotifyEvent(&count, &TCount::Popup);
  t.Load(u"|ab^c");
  t.Memo.SetReadOnly(true);
  // The hook sees the states as the menu opens and chooses Copy.
  std::vector<bool> enabled;
  TModalScript script;
  script.AnswerWith([&](TModalRequest& request) {
    for (int i = 0; i < 8; ++i) enabled.push_back(popup->Items()->Items(i)->Enabled());
    request.MenuChoice = popup->Items()->Items(4);
    return 0;
  });
  popup->Popup(10, 10);
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, true, false, true, false, true, true}));
  EXPECT_EQ(internal, 1);
  EXPECT_EQ(t.Model.Window.ClipText.Units(), u"ab");
  // Editable, with history: Undo on, Cut on; Select all and Undo run.
  t.Memo.SetReadOnly(false);
  t.Keys("'x'");
  menu.PopupClickHandler(popup);
  EXPECT_TRUE(popup->Items()->Items(0)->Enabled());
  EXPECT_FALSE(popup->Items()->Items(3)->Enabled());
  menu.Run(100);
  EXPECT_EQ(t.Model.Text(), u"abc");
  menu.Run(105);
  EXPECT_EQ(t.Memo.getSelText().Units(), u"abc");
}

}  // namespace
