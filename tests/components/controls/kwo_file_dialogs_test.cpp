// The open and save dialogs with wide texts: the wide splitting of the dialog's answer as a table,
// answers through the class library's modal hook and cancelling, once for real (a name code page
// 1251 cannot hold, OnCanClose refusing, the wide path while open), a name longer than the buffer,
// and form data placing the scroll box with rows and both dialogs, handlers bound by name.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOFileDialogs.h"
#include "components/controls/KWOScrollBox.h"

#include <commdlg.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Tests the dialogs at three depths: the static functions that split and build wide strings,
// Execute answered by a scripted modal hook, and Execute on the real common dialog. Execute blocks
// until the dialog closes, so the real runs act from OnShow and OnCanClose, which post the next
// button press themselves. Answers are read back through FileName and through FilesOf, which
// copies the dialog's list into a vector so that one comparison covers both count and order.
std::vector<UnicodeString> FilesOf(TKWOOpenDialog& d) {
  std::vector<UnicodeString> v;
  for (int i = 0; i < d.Files()->Count(); ++i) v.push_back(d.Files()->Get(i));
  return v;
}

// The buffers are written as s-suffixed literals, which keep their embedded zeros in the string
// and in its size; a plain pointer would end at the first zero.
struct SplitCase {
  std::u16string buffer;  // with its zeros
  // Decides whether the first of several strings may be a folder for the rest.
  bool multi;
  std::vector<std::u16string> names;
};

TEST(KWOFileDialogNames, AreSplitAsWideNames) {
  // With several strings the first is the folder: "C:\Данные", "а.txt" gives "C:\Данные\а.txt",
  // while "C:\" already ends in a backslash and gets no second one. A single string is a whole
  // path even when multi is true. In the last row a name with a leading backslash and the full
  // path "D:\x.txt" stay as they are, but the bare root "e:\" is joined to the folder like a plain
  // name.
  for (const SplitCase& c : std::vector<SplitCase>{
           {u"C:\\Данные\\✓.txt\0\0"s, false, {u"C:\\Данные\\✓.txt"}},
           {u"C:\\Данные\\один.txt\0\0"s, true, {u"C:\\Данные\\один.txt"}},
           {u"C:\\Данные\0а.txt\0б ✓.txt\0\0"s, true, {u"C:\\Данные\\а.txt", u"C:\\Данные\\б ✓.txt"}},
           {u"C:\\\0а.txt\0\0"s, true, {u"C:\\а.txt"}},
           {u"C:\\d\0\\корень.txt\0D:\\x.txt\0e:\\\0\0"s, true, {u"\\корень.txt", u"D:\\x.txt", u"C:\\d\\e:\\"}},
       }) {
    EXPECT_EQ(TOpenDialog::SplitWideFileNames(c.buffer.data(), static_cast<int>(c.buffer.size()), c.multi, false),
              c.names);
  }
  EXPECT_TRUE(TOpenDialog::WideFilterList(UnicodeString()).empty());
  // The length must be given because the text has inner zeros: 5 characters of caption, a zero, 3
  // of pattern and two closing zeros make 11.
  EXPECT_EQ(TOpenDialog::WideFilterList(UnicodeString(u"Все ✓|*.*")), std::u16string(u"Все ✓\0*.*\0\0", 11));
}

class FileDialogsTest : public ControlsTest {};

TEST_F(FileDialogsTest, TheModalHookChoosesAndCancellingChangesNothing) {
  TKWOSaveDialog dialog(form_);
  dialog.SetFileName(u"старый.txt");
  dialog.SetTitle(u"Сохранить");
  TModalScript script;
  // Queues the answer before Execute asks for it. The hook side speaks UTF-8, as the recorded
  // caption below does too, while the dialog's own properties are wide.
  script.ChooseFile(u8"C:\\Данные\\новый.csv");
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), UnicodeString(u"C:\\Данные\\новый.csv"));
  EXPECT_EQ(FilesOf(dialog), std::vector<UnicodeString>{UnicodeString(u"C:\\Данные\\новый.csv")});
  EXPECT_EQ(script.Shown().at(0).Caption, AnsiString(u8"Сохранить"));

  // Taken after the successful run, so the comparison covers just what the cancelled run does to
  // the options.
  const TOpenOptions options = dialog.Options();
  script.Answer(0);
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), UnicodeString(u"C:\\Данные\\новый.csv"));
  EXPECT_EQ(FilesOf(dialog).size(), 1u);
  EXPECT_EQ(dialog.Options(), options);
}

// Returns the folder without its closing backslash, so that callers can add exactly one. If the
// call fails the zeroed buffer gives an empty string, and the empty check keeps back() from being
// used on it.
std::u16string TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  std::u16string s(reinterpret_cast<const char16_t*>(path));
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

// Types name into the shown dialog and confirms it.
void TypeAndConfirm(HWND hookDialog, const std::u16string& name) {
  // The handle a dialog reports is the hook's child window; the controls and the OK button belong
  // to its parent.
  HWND box = GetParent(hookDialog);
  const auto* text = reinterpret_cast<const wchar_t*>(name.c_str());
  // The name field is a combo box or an edit depending on the dialog's style, so both ids are
  // tried. Sending is synchronous, so the text need only live through the call.
  for (int id : {0x047C /* cmb13 */, 0x0480 /* edt1 */})
    SendMessageW(box, CDM_SETCONTROLTEXT, id, reinterpret_cast<LPARAM>(text));
  // Posted rather than sent, so the confirmation is handled after OnShow has returned.
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(FileDialogsTest, TheRealDialogReturnsAWideNameAfterOnCanCloseRefusedOnce) {
  Show();
  TKWOSaveDialog dialog(form_);
  const std::u16string folder = TempFolder();
  const std::u16string name = u"Проба ✓.csv";
  dialog.SetInitialDir(UnicodeString(folder));
  dialog.SetFilter(u"Таблицы (*.csv)|*.csv|Все|*.*");
  dialog.SetDefaultExt(u"csv");
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) { TypeAndConfirm(dialog.Handle(), name); });
  std::vector<UnicodeString> seenWhileOpen, filesWhileOpen;
  // The first call records one name, finds 1 > 1 false, refuses and posts another OK; without that
  // post the dialog would stay open for good. The second call records the second name and lets it
  // close.
  dialog.OnCanClose = TCloseQueryEvent::FromFunction([&](TObject*, bool& canClose) {
    seenWhileOpen.push_back(dialog.FileName());
    filesWhileOpen = FilesOf(dialog);
    canClose = seenWhileOpen.size() > 1;
    if (!canClose) PostMessageW(GetParent(dialog.Handle()), WM_COMMAND, IDOK, 0);
  });
  ASSERT_TRUE(dialog.Execute());
  const UnicodeString expected(folder + u"\\" + name);
  // Stops the test here on a wrong count, before the first element is read below.
  ASSERT_EQ(seenWhileOpen.size(), 2u);
  EXPECT_EQ(seenWhileOpen[0], expected) << "the wide path while the dialog is open";
  EXPECT_EQ(filesWhileOpen, std::vector<UnicodeString>{expected});
  EXPECT_EQ(dialog.FileName(), expected);
  EXPECT_EQ(FilesOf(dialog), std::vector<UnicodeString>{expected});
  EXPECT_EQ(dialog.FilterIndex(), 1);
}

TEST_F(FileDialogsTest, ANameLongerThanTheBufferIsCutSafely) {
  Show();
  TKWOOpenDialog dialog(form_);
  // Parentheses select the count-and-character constructor: 40000 letters, where braces would make
  // a list of two characters.
  const UnicodeString longName(std::u16string(40000, u'д'));
  dialog.SetFileName(longName);
  // Cancels from inside the modal loop, since Execute does not return before the dialog closes.
  dialog.OnShow =
      TNotifyEvent::FromFunction([&](TObject*) { PostMessageW(GetParent(dialog.Handle()), WM_COMMAND, IDCANCEL, 0); });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), longName) << "a cancelled dialog changes nothing";
}

// A form placing the scroll box with rows and both dialogs, with handlers bound by name.
class TDialogsForm : public TForm {
  // Publish is defined below without a visible declaration in the class; the macro supplies it.
  KESTRUM_CLASS(TDialogsForm, TForm)

public:
  explicit TDialogsForm(TComponent* owner) : TForm(owner) {}
  // The three pointers stay null until the form data is read, which finds them by the names given
  // in Publish.
  TKWOScrollBox* Rows = nullptr;
  TKWOOpenDialog* OpenDialog = nullptr;
  TKWOSaveDialog* SaveDialog = nullptr;
  std::vector<std::string> Events;

  void RowsScroll(TObject*) { Events.push_back("scroll"); }
  void SaveDialogShow(TObject*) { Events.push_back("show"); }
  void OpenDialogCanClose(TObject*, bool&) { Events.push_back("canclose"); }
};
// These strings must match the object and handler names in the form data exactly as written there,
// since binding goes by name and not by the C++ identifier.
void TDialogsForm::Publish(TPublisher<TDialogsForm>& p) {
  p.Handler("RowsScroll", &TDialogsForm::RowsScroll);
  p.Handler("SaveDialogShow", &TDialogsForm::SaveDialogShow);
  p.Handler("OpenDialogCanClose", &TDialogsForm::OpenDialogCanClose);
  p.Field("Rows", &TDialogsForm::Rows);
  p.Field("OpenDialog", &TDialogsForm::OpenDialog);
  p.Field("SaveDialog", &TDialogsForm::SaveDialog);
}

TEST_F(FileDialogsTest, FormDataPlacesTheScrollBoxAndBothDialogs) {
  RegisterClasses({TDialogsForm::StaticClass(), TPanel::StaticClass()});
  // The two rows reach down to 60 + 60 = 120 in a box 100 high, which leaves something to scroll.
  // The UTF7 properties carry Cyrillic text in plain ASCII, between a plus and a minus sign, with
  // ".txt" left readable.
  const char* text =
      "object DialogsForm: TDialogsForm\n"
      "  Left = 50\n  Top = 50\n  ClientWidth = 300\n  ClientHeight = 200\n"
      "  object Rows: TKWOScrollBox\n"
      "    Left = 8\n    Top = 8\n    Width = 200\n    Height = 100\n"
      "    CtlXP = False\n    Bevel.Mode = bmWindows\n    BorderStyle = bsSingle\n"
      "    OnScroll = RowsScroll\n"
      "    object Row0: TPanel\n      Left = 0\n      Top = 0\n      Width = 180\n      Height = 60\n    end\n"
      "    object Row1: TPanel\n      Left = 0\n      Top = 60\n      Width = 180\n      Height = 60\n    end\n"
      "  end\n"
      "  object OpenDialog: TKWOOpenDialog\n"
      "    FileNameUTF7 = '+BBQEMAQ9BD0ESwQ1-.txt'\n    FilterUTF7 = '+BCQEMAQ5BDs *.txt|*.txt'\n"
      "    Options = [ofHideReadOnly, ofAllowMultiSelect]\n    OnCanClose = OpenDialogCanClose\n"
      "  end\n"
      "  object SaveDialog: TKWOSaveDialog\n"
      "    DefaultExt = 'ini'\n    TitleUTF7 = '+BCEEPgRFBEAEMAQ9BDgEQgRM-'\n    OnShow = SaveDialogShow\n"
      "  end\n"
      "end\n";
  auto* form = new TDialogsForm(nullptr);
  ReadComponentText(text, form);
  ASSERT_TRUE(form->Rows && form->OpenDialog && form->SaveDialog);
  EXPECT_EQ(form->Rows->ControlCount(), 2);
  // The data asks for bsSingle together with bmWindows, yet the border style is expected to read
  // back as bsNone.
  EXPECT_EQ(form->Rows->BorderStyle(), bsNone);
  EXPECT_EQ(form->Rows->ThemeMode(), ttmNone) << "CtlXP = False";
  EXPECT_EQ(form->OpenDialog->FileName(), UnicodeString(u"Данные.txt"));
  EXPECT_EQ(form->OpenDialog->Filter(), UnicodeString(u"Файл *.txt|*.txt"));
  EXPECT_TRUE(form->OpenDialog->Options().Contains(ofAllowMultiSelect));
  EXPECT_EQ(form->SaveDialog->DefaultExt(), UnicodeString(u"ini"));
  EXPECT_EQ(form->SaveDialog->Title(), UnicodeString(u"Сохранить"));

  TModalScript script;
  // Answers are used in the order queued: the file goes to the open dialog, the cancel to the save
  // dialog. OnCanClose therefore fires for the scripted choice, and OnShow even for a dialog that
  // is cancelled.
  script.ChooseFile("C:\\a.txt");
  script.Answer(0);
  form->OpenDialog->Execute();
  form->SaveDialog->Execute();
  form->Show();
  form->Rows->VertScrollBar()->SetIncrement(10);
  SendMessageW(form->Rows->Handle(), WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(form->Events, (std::vector<std::string>{"canclose", "show", "scroll"}));

  // Written back with the companions, which read into a new form alone.
  const std::string written = WriteComponentText(form);
  // A plain ASCII path is expected unencoded in the UTF-7 companion, its single backslash
  // included.
  EXPECT_NE(written.find("FileNameUTF7 = 'C:\\a.txt'"), std::string::npos) << written;
  delete form;
}

}  // namespace
