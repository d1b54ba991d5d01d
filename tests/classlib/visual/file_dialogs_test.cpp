// TOpenDialog and TSaveDialog: the filter list, the returned names, and dialogs answered by a test.
#include "classlib/core/WinApi.h"
#include "classlib/visual/FileDialogs.h"
#include "classlib/visual/Dialogs.h"

#include "StdCtrlsTestUtil.h"

#include <commdlg.h>
#include <dlgs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FileDialogsTest, FilterListEndsWithTwoZeros) {
  // An empty filter yields a wholly empty list, without even the closing zeros.
  EXPECT_EQ(TOpenDialog::FilterList(""), std::u16string());
  // The explicit length is needed because a string built from the bare literal would stop at its
  // first zero: 24 characters of text, 3 separators and 2 closing zeros make 29.
  EXPECT_EQ(TOpenDialog::FilterList(u8"Текст (*.txt)|*.txt|Все|*.*"),
            std::u16string(u"Текст (*.txt)\0*.txt\0Все\0*.*\0\0", 29));
}

TEST(FileDialogsTest, ReturnedNamesSplitIntoFullPaths) {
  struct Case {
    const char* what;
    std::u16string buffer;
    bool multi;
    // With this set, spaces separate the folder and the names instead of zeros.
    bool oldStyle;
    const char* files;  // comma text
  };
  // With multi set, the first piece is a folder if more pieces follow, so "C:\data", "a.cfg" gives
  // "C:\data\a.cfg"; a lone piece is already the full path. Pieces with their own drive or server
  // are kept as they are, and a root such as "C:\" gets no second backslash. Whatever follows the
  // closing zeros is ignored.
  const Case cases[] = {
      {"single", std::u16string(u"C:\\data\\a.cfg\0junk", 18), false, false, "C:\\data\\a.cfg"},
      {"empty", std::u16string(u"\0\0", 2), false, false, ""},
      {"multi with one file", std::u16string(u"C:\\data\\a.cfg\0\0", 15), true, false, "C:\\data\\a.cfg"},
      {"multi", std::u16string(u"C:\\data\0a.cfg\0b c.cfg\0\0junk\0", 28), true, false,
       "C:\\data\\a.cfg,\"C:\\data\\b c.cfg\""},
      {"multi in a root", std::u16string(u"C:\\\0a.cfg\0b.cfg\0\0", 18), true, false, "C:\\a.cfg,C:\\b.cfg"},
      {"full paths kept", std::u16string(u"C:\\data\0D:\\x.cfg\0\\\\srv\\y.cfg\0z.cfg\0\0", 37), true, false,
       "D:\\x.cfg,\\\\srv\\y.cfg,C:\\data\\z.cfg"},
      {"old style", std::u16string(u"C:\\DATA A.CFG B.CFG\0", 20), true, true, "C:\\DATA\\A.CFG,C:\\DATA\\B.CFG"},
      {"unterminated", std::u16string(u"C:\\d\0e", 6), true, false, "C:\\d\\e"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TStringList files;
    // The split must replace the list's old content; otherwise "stale" would show up in every
    // case, even the empty one.
    files.Add("stale");
    // The size bounds the scan, which the unterminated case relies on: its 6 characters end right
    // after "e".
    TOpenDialog::SplitFileNames(c.buffer.data(), static_cast<int>(c.buffer.size()), c.multi, c.oldStyle, &files);
    EXPECT_EQ(files.CommaText(), AnsiString(c.files));
  }
}

}  // namespace

namespace {

// Types name into the shown dialog and presses OK (or Cancel), as a user would.
void answer(TOpenDialog* dialog, const wchar_t* name, int button) {
  // The dialog's Handle is a child window inside the system's box; the name field and the buttons
  // belong to its parent.
  const HWND box = GetParent(dialog->Handle());
  // The name field is cmb13 where the box has a combo and edt1 where it has a plain edit, so both
  // are set.
  if (name) SendMessageW(box, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(name));
  if (name) SendMessageW(box, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(name));
  // Posted, not sent, so that the press is handled only after the calling event handler has
  // returned.
  PostMessageW(box, WM_COMMAND, button, 0);
}

TEST(FileDialogsTest, ScriptedOpenDialogReturnsTheTypedFile) {
  TOpenDialog dialog(nullptr);
  dialog.SetFilter("Config|*.cfg|All|*.*");
  dialog.SetFilterIndex(2);
  dialog.SetInitialDir("C:\\windows");
  dialog.SetTitle(u8"Открыть настройки");
  std::vector<std::string> log;
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) {
    wchar_t title[64] = {};
    GetWindowTextW(GetParent(dialog.Handle()), title, 64);
    log.push_back("show " + AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(title))).ToUtf8());
    answer(&dialog, L"win.ini", IDOK);
  });
  dialog.OnClose = TNotifyEvent::FromFunction([&](TObject*) { log.push_back("close"); });
  // FileName already holds the full path of the candidate here, before the dialog has closed.
  dialog.OnCanClose = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) {
    log.push_back("can close " + dialog.FileName().ToUtf8());
    canClose = true;
  });
  ASSERT_TRUE(dialog.Execute(nullptr));
  EXPECT_EQ(log, (std::vector<std::string>{"show Открыть настройки", "can close C:\\windows\\win.ini", "close"}));
  EXPECT_EQ(dialog.FileName(), AnsiString("C:\\windows\\win.ini"));
  EXPECT_EQ(dialog.Files()->CommaText(), AnsiString("C:\\windows\\win.ini"));
  EXPECT_EQ(dialog.FilterIndex(), 2);
  // The handle is valid only while the box is open, so handlers may use it but code after Execute
  // may not.
  EXPECT_EQ(dialog.Handle(), nullptr);
}

}  // namespace

namespace {

TEST(FileDialogsTest, SaveDialogVetoAddsTheDefaultExtension) {
  TSaveDialog dialog(nullptr);
  dialog.SetInitialDir("C:\\users");
  dialog.SetDefaultExt("z83tolvcfg");
  dialog.SetFileName("old.z83tolvcfg");
  int asked = 0;
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) { answer(&dialog, L"first", IDOK); });
  dialog.OnCanClose = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) {
    ++asked;
    // The first call refuses "first" and the box stays open; the second call, for "second",
    // accepts.
    canClose = asked > 1;
    if (!canClose) answer(&dialog, L"second", IDOK);  // refused: the user types another name
  });
  ASSERT_TRUE(dialog.Execute(nullptr));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(dialog.FileName(), AnsiString("C:\\users\\second.z83tolvcfg"));

  // Cancelled: nothing changes.
  dialog.OnCanClose = nullptr;
  // The typed "third" must not reach FileName, since Cancel ends the dialog.
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) { answer(&dialog, L"third", IDCANCEL); });
  EXPECT_FALSE(dialog.Execute(nullptr));
  EXPECT_EQ(dialog.FileName(), AnsiString("C:\\users\\second.z83tolvcfg"));

  // An event handler's exception closes the dialog and comes out of Execute.
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) { throw EInvalidOperation("broken handler"); });
  EXPECT_THROW(dialog.Execute(nullptr), EInvalidOperation);
  EXPECT_EQ(dialog.Handle(), nullptr);
}

}  // namespace

namespace {

TEST(FileDialogsTest, ModalHookAnswersWithoutShowingADialog) {
  TOpenDialog dialog(nullptr);
  dialog.SetTitle(u8"Открыть");
  dialog.SetFilter("Config|*.k7736tolvcfg");
  dialog.SetOptions(TOpenOptions{ofFileMustExist, ofHideReadOnly});
  dialog.SetFileName("old.cfg");
  TEventLog log;
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) { log.Add("show"); });
  dialog.OnClose = TNotifyEvent::FromFunction([&](TObject*) { log.Add("close"); });
  bool allow = true;
  dialog.OnCanClose = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) {
    log.Add("can close " + dialog.FileName().ToUtf8());
    canClose = allow;
  });

  TModalScript script;
  AnsiString offered;
  script.AnswerWith([&](TModalRequest& request) {
    // Copied before the next line overwrites the request's name with the answer.
    offered = request.FileName;
    request.FileName = u8"C:\\Данные\\a.k7736tolvcfg";
    // Nonzero accepts the name; the 0 queued further down cancels.
    return 1;
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), AnsiString(u8"C:\\Данные\\a.k7736tolvcfg"));
  EXPECT_EQ(dialog.Files()->Count(), 1);
  ASSERT_EQ(script.Shown().size(), 1u);
  const TModalRequest& shown = script.Shown()[0];
  EXPECT_EQ(shown.Kind, TModalKind::FileDialog);
  EXPECT_EQ(shown.Caption, AnsiString(u8"Открыть"));
  EXPECT_EQ(shown.Text, AnsiString("Config|*.k7736tolvcfg"));
  EXPECT_EQ(shown.Source, &dialog);
  EXPECT_EQ(offered, AnsiString("old.cfg"));
  EXPECT_NE(shown.Flags & OFN_FILEMUSTEXIST, 0u);
  // The scripted path raises the same events in the same order as a real dialog.
  EXPECT_EQ(log.Joined(), "show can close C:\\Данные\\a.k7736tolvcfg close");

  // Refused by OnCanClose, or cancelled: nothing changes.
  allow = false;
  // Unlike a real box, which stays open after a refusal, the scripted Execute returns false at
  // once and FileName goes back to its former value.
  script.ChooseFile("C:\\b.cfg");
  EXPECT_FALSE(dialog.Execute());
  script.Answer(0);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), AnsiString(u8"C:\\Данные\\a.k7736tolvcfg"));
  // Each Execute used up exactly one queued answer.
  EXPECT_EQ(script.Pending(), 0);
}

}  // namespace
