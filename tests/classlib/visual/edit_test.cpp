// TEdit over the system's EDIT class.
#include "StdCtrlsTestUtil.h"

namespace {

using EditTest = ShownFormTest;

TEST_F(EditTest, CyrillicTextRoundTripsThroughTheWindow) {
  TEdit* edit = Make<TEdit>(10, 10, 200);
  edit->SetText(u8"Напряжение, мВ: 1.25");
  EXPECT_EQ(WindowTextOf(edit->Handle()), u"Напряжение, мВ: 1.25");
  EXPECT_EQ(edit->Text(), AnsiString(u8"Напряжение, мВ: 1.25"));

  // Typed characters arrive as UTF-16; OnKeyPress sees them in 1251 and may replace them.
  std::string seen;
  edit->OnKeyPress = TKeyPressEvent::FromFunction([&](TObject*, char& key) {
    seen += key;
    if (key == 'x') key = '\xC6';  // 'Ж'
  });
  edit->SetSelStart(edit->GetTextLen());
  for (wchar_t c : std::wstring(L" Жx")) SendMessageW(edit->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(seen, " \xC6x");
  EXPECT_EQ(edit->Text(), AnsiString(u8"Напряжение, мВ: 1.25 ЖЖ"));

  // The text survives a new window.
  edit->SetHideSelection(false);  // recreates the window
  EXPECT_EQ(WindowTextOf(edit->Handle()), u"Напряжение, мВ: 1.25 ЖЖ");

  // A change of CharCase keeps the characters that have no 1251 byte.
  edit->SetWideText(u"Щит café ω");
  edit->SetCharCase(ecUpperCase);
  EXPECT_EQ(WindowTextOf(edit->Handle()), u"ЩИТ CAFÉ Ω");
}

TEST_F(EditTest, ChangeFiresOnceForEveryChangeOfText) {
  TEdit* edit = new TEdit(form_);  // no window yet
  int changes = 0;
  edit->OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  edit->SetText("before");
  EXPECT_EQ(changes, 1);
  edit->SetParent(form_);
  edit->HandleNeeded();
  EXPECT_EQ(changes, 1);  // making the window is no change
  edit->SetText(u8"после");
  EXPECT_EQ(changes, 2);
  edit->SetSelStart(edit->GetTextLen());
  SendMessageW(edit->Handle(), WM_CHAR, L'!', 1);
  EXPECT_EQ(changes, 3);
  edit->SetSelStart(0);
  edit->SetSelLength(2);
  EXPECT_EQ(changes, 3);  // selecting changes nothing
  edit->SetSelText(u8"ДО");
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(edit->Text(), AnsiString(u8"ДОсле!"));
  edit->SetReadOnly(true);
  SendMessageW(edit->Handle(), WM_CHAR, L'?', 1);
  EXPECT_EQ(changes, 4);
  edit->RecreateWnd();
  edit->HandleNeeded();
  EXPECT_EQ(changes, 4);
}

TEST_F(EditTest, SelectionAndLimits) {
  TEdit* edit = Make<TEdit>(10, 10, 200);
  edit->SetText(u8"Канал 12");
  edit->SetSelStart(6);
  edit->SetSelLength(100);  // cut to the text
  EXPECT_EQ(edit->SelStart(), 6);
  EXPECT_EQ(edit->SelLength(), 2);
  EXPECT_EQ(edit->SelText(), AnsiString("12"));
  edit->SelectAll();
  EXPECT_EQ(edit->SelLength(), 8);
  edit->SetSelStart(50);
  EXPECT_EQ(edit->SelStart(), 8);

  // Selection and Modified survive a new window.
  edit->SetSelStart(1);
  edit->SetSelLength(3);
  edit->SetModified(true);
  edit->SetHideSelection(false);  // a new window
  EXPECT_EQ(edit->SelStart(), 1);
  EXPECT_EQ(edit->SelLength(), 3);
  EXPECT_TRUE(edit->Modified());
  edit->SetCharCase(ecUpperCase);  // converts the text
  EXPECT_EQ(edit->Text(), AnsiString(u8"КАНАЛ 12"));

  // MaxLength refuses what goes beyond it; ecUpperCase applies to typing.
  edit->SetText("");
  edit->SetMaxLength(3);
  for (wchar_t c : std::wstring(L"абвг")) SendMessageW(edit->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(edit->Text(), AnsiString(u8"АБВ"));

  // A password edit shows its character but keeps the text.
  edit->SetPasswordChar('*');
  EXPECT_EQ(static_cast<wchar_t>(SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0)), L'*');
  EXPECT_EQ(edit->Text(), AnsiString(u8"АБВ"));
}

TEST_F(EditTest, Ctl3DMakesOneNewWindowWithTheOtherBorder) {
  ExpectCtl3DChangeMakesOneWindow(Make<TWindowCounting<TEdit>>(10, 10));
}

TEST_F(EditTest, AutoSizeFollowsTheFont) {
  TEdit* edit = Make<TEdit>(10, 10, 200);
  edit->Font()->SetName("Tahoma");
  edit->Font()->SetHeight(-24);
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, edit->Font()->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(edit->Height(), tm.tmHeight + 4 + 2 * GetSystemMetrics(SM_CYEDGE));
  RECT client;
  GetClientRect(edit->Handle(), &client);
  EXPECT_GE(client.bottom, tm.tmHeight);  // the whole line fits
  edit->SetAutoSize(false);
  edit->SetHeight(60);
  EXPECT_EQ(edit->Height(), 60);
}

}  // namespace
