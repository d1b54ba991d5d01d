// The picture dialogs: the selection's detail as a table (a picture file with a Cyrillic name, a
// name that is no file, a file no picture format reads, a custom loader), the preview window's
// geometry, and for real: the preview area placed in the open dialog, a selection shown, the
// dialog confirmed (with a reviewed screenshot); the save dialog cancelled; form data.
#include "tests/components/controls/ControlsTestSupport.h"

#include "classlib/core/Streaming.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOPictureDialogs.h"
#include "components/runtime/KWOFileStream.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <commdlg.h>

#include <string>

namespace {

// The selection handling, reachable from the test.
class TTestPictureDialog : public TKWOOpenPictureDialog {
public:
  using TKWOOpenPictureDialog::DoSelectionChange;
  using TKWOOpenPictureDialog::TKWOOpenPictureDialog;
};

// Strips the trailing backslash that GetTempPathW leaves, so callers join names with their own
// separator and none is doubled. The zeroed buffer reads as an empty string when nothing was
// written to it, and the empty check keeps back() off such a string.
std::u16string TempFolder() {
  wchar_t path[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, path);
  std::u16string s(reinterpret_cast<const char16_t*>(path));
  if (!s.empty() && s.back() == u'\\') s.pop_back();
  return s;
}

// A bitmap of width x height saved under name (wide) in the temporary folder; its path.
UnicodeString SaveBitmap(const std::u16string& name, int width, int height) {
  // The name may carry a subfolder, as the real dialog's test passes it; that test creates the
  // folder before calling here.
  const UnicodeString path(TempFolder() + u"\\" + name);
  TBitmap bitmap;
  bitmap.SetSize(width, height);
  bitmap.Canvas()->Brush()->SetColor(clRed);
  bitmap.Canvas()->FillRect(TRect(0, 0, width, height));
  TMemoryStream stream;
  bitmap.SaveToStream(&stream);
  // The view borrows the stream's memory without copying it, so the stream has to stay alive and
  // unchanged until the write returns.
  KWOWriteFileAtomically(path, std::string_view(static_cast<const char*>(stream.Memory()),
                                                static_cast<std::size_t>(stream.Size())));
  return path;
}

// The content is the same plain text whatever the extension, which is how a .bmp name gets a file
// that is no bitmap.
UnicodeString SaveText(const std::u16string& name) {
  const UnicodeString path(TempFolder() + u"\\" + name);
  KWOWriteFileAtomically(path, "text");
  return path;
}

class PictureDialogsTest : public ControlsTest {};

TEST_F(PictureDialogsTest, TheSelectionShowsThePictureAndItsSizeOrNone) {
  // The check mark lies outside the Cyrillic ANSI code page, so a path narrowed on its way to the
  // loader would no longer find the file.
  const UnicodeString picture = SaveBitmap(u"Картинка ✓.bmp", 30, 20);
  const UnicodeString text = SaveText(u"заметка.txt");
  const UnicodeString fakePicture = SaveText(u"не картинка.bmp");
  struct Case {
    UnicodeString file;
    bool customLoader;
    const char16_t* label;
  };
  for (const Case& c : {
           Case{picture, false, u"Picture: (30x20)"},
           Case{UnicodeString(TempFolder()), false, u"Picture: (None)"},  // a folder
           Case{UnicodeString(TempFolder() + u"\\нет.bmp"), false, u"Picture: (None)"},
           Case{text, false, u"Picture: (None)"},         // no picture format
           Case{fakePicture, false, u"Picture: (None)"},  // not a bitmap inside
           Case{text, true, u"Picture: (7x5)"},
       }) {
    // A new dialog for each case, so a picture left from the previous row cannot satisfy this one.
    TTestPictureDialog dialog(form_);
    UnicodeString loaded;
    if (c.customLoader) {
      // The loader never opens the file; it only sizes the bitmap. A label of 7x5 for a text file
      // can therefore come from nowhere but this handler.
      dialog.OnCustomPictureLoad =
          TKWOPictureLoadEvent::FromFunction([&](TObject*, TPicture* p, const UnicodeString& name) {
            loaded = name;
            p->Bitmap()->SetSize(7, 5);
          });
    }
    // The dialog is never executed here: the name is set and the selection handler called
    // directly, so no window is needed.
    dialog.SetFileName(c.file);
    dialog.DoSelectionChange();
    EXPECT_EQ(AnsiString(dialog.PictureLabel()->WideText()), AnsiString(UnicodeString(c.label))) << AnsiString(c.file).c_str();
    // The label decides the other expectations: a size means a graphic is held and the preview
    // button is enabled, "(None)" means neither.
    const bool shown = std::u16string(c.label) != u"Picture: (None)";
    EXPECT_EQ(dialog.Picture()->Graphic() != nullptr, shown);
    EXPECT_EQ(dialog.PreviewButton()->Enabled(), shown);
    if (c.customLoader) {
      EXPECT_EQ(loaded, c.file);
    }
  }
  for (const UnicodeString& f : {picture, text, fakePicture}) KWODeleteFile(f);
}

TEST_F(PictureDialogsTest, ThePreviewIsACentredDialogWindowOfThePictureWithAMargin) {
  TTestPictureDialog dialog(form_);
  const UnicodeString file = SaveBitmap(u"превью.bmp", 120, 80);
  dialog.SetFileName(file);
  dialog.DoSelectionChange();
  TModalScript script;
  // The click further down opens the preview modally and returns only when it is answered, so the
  // checks are installed first and run from inside the callback.
  script.AnswerWith([&](TModalRequest& request) {
    auto* preview = dynamic_cast<TForm*>(request.Source);
    EXPECT_TRUE(preview);
    // A plain return stands in for ASSERT_TRUE, whose bare return does not compile in a lambda
    // that returns a modal result.
    if (!preview) return mrCancel;
    EXPECT_EQ(preview->BorderStyle(), bsDialog);
    // The picture's 120 x 80 plus a margin of 5 on each side: 120 + 2 * 5 = 130 and 80 + 2 * 5 =
    // 90.
    EXPECT_EQ(preview->ClientWidth(), 130);
    EXPECT_EQ(preview->ClientHeight(), 90);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // One pixel of tolerance covers the rounding when the space left over is odd.
    EXPECT_NEAR(preview->Left(), (screenWidth - preview->Width()) / 2, 1);
    EXPECT_NEAR(preview->Top(), (screenHeight - preview->Height()) / 2, 1);
    auto* panel = dynamic_cast<TPanel*>(preview->Controls(0));
    EXPECT_TRUE(panel);
    if (!panel) return mrCancel;
    EXPECT_EQ(panel->BorderWidth(), 5);
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvNone);
    auto* image = dynamic_cast<TImage*>(panel->Controls(0));
    EXPECT_TRUE(image && image->Stretch() && image->Center() && image->Proportional());
    if (image) {
      EXPECT_EQ(image->DestRect(), TRect(0, 0, 120, 80)) << "the picture fills the inside of the margin";
    }
    return mrOk;
  });
  dialog.PreviewButton()->Click();
  // Without this count a click that opened no preview would pass, since the checks above would
  // never have run.
  EXPECT_EQ(script.Shown().size(), 1u);
  KWODeleteFile(file);
}

// The dialog shown: its screenshot, then confirmed (a timer of the dialog's window).
RgbImage shownDialog;
// SetTimer repeats, so the timer is killed before anything else. The confirmation is posted, not
// sent, so this callback returns before the dialog handles it and closes.
void CALLBACK CaptureAndConfirm(HWND box, UINT, UINT_PTR id, DWORD) {
  KillTimer(box, id);
  shownDialog = CaptureClientOnceShown(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST_F(PictureDialogsTest, TheRealDialogPlacesThePreviewAndShowsTheSelection) {
  Show();
  TKWOOpenPictureDialog dialog(form_);
  // A folder of its own, so that the dialog lists one file.
  const std::u16string folder = TempFolder() + u"\\kwo_picture_dialog";
  CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr);
  const UnicodeString file = SaveBitmap(u"kwo_picture_dialog\\Снимок.bmp", 40, 30);
  dialog.SetInitialDir(UnicodeString(folder));
  dialog.SetFilter(u"Картинки (*.bmp)|*.bmp");
  bool placed = false;
  UnicodeString label;
  // Execute blocks until the dialog closes, so whatever depends on the live window is gathered
  // here and checked afterwards.
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) {
    // The component's handle is the hook's child dialog; the dialog the user sees, with the file
    // list and the name field, is its parent.
    const HWND hookDialog = dialog.Handle(), box = GetParent(hookDialog);
    // HandleAllocated comes first because asking for Handle would itself create a missing window.
    // The style bit is read because IsWindowVisible would also depend on the parents being visible
    // already.
    placed = dialog.PicturePanel()->HandleAllocated() && GetParent(dialog.PicturePanel()->Handle()) == hookDialog &&
             (GetWindowLongW(dialog.PicturePanel()->Handle(), GWL_STYLE) & WS_VISIBLE);
    // The file list stays left of the preview area.
    RECT list{}, panel{};
    GetWindowRect(GetDlgItem(box, 0x0461 /* lst2 */), &list);
    GetWindowRect(dialog.PicturePanel()->Handle(), &panel);
    placed = placed && panel.left >= list.right;
    // The name typed, and the selection announced as the dialog does.
    for (int id : {0x047C /* cmb13 */, 0x0480 /* edt1 */})
      SendMessageW(box, CDM_SETCONTROLTEXT, id, reinterpret_cast<LPARAM>(L"Снимок.bmp"));
    // Sent to the hook dialog, which is where the common dialog delivers its notifications.
    // SendMessageW returns only after handling, so the label can be read straight away.
    OFNOTIFYW notify{};
    notify.hdr.hwndFrom = box;
    notify.hdr.code = CDN_SELCHANGE;
    SendMessageW(hookDialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
    label = dialog.PictureLabel()->WideText();
    // The timer fires from the dialog's own message loop, after this handler has returned.
    SetTimer(box, 1, 100, &CaptureAndConfirm);
  });
  ASSERT_TRUE(dialog.Execute());
  EXPECT_TRUE(placed);
  EXPECT_EQ(AnsiString(label), AnsiString("Picture: (40x30)"));
  // Only the bare name was typed; the full path comes back, resolved against the initial folder.
  EXPECT_EQ(dialog.FileName(), file);
  EXPECT_TRUE(dialog.Template().IsEmpty()) << "the dialog's own template is not left behind";
  EXPECT_FALSE(dialog.PicturePanel()->HandleAllocated()) << "the preview area left the dialog";
  // The file goes first, since RemoveDirectoryW removes only an empty folder.
  KWODeleteFile(file);
  RemoveDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()));
  // An empty string means the images match; otherwise the text returned appears in the failure
  // message.
  EXPECT_EQ(CompareWithReviewedImage(shownDialog, KESTRUM_TOP "/tests/components/controls/picture_dialog.png",
                                     BesideTheProgram("picture_dialog.png")),
            "");
}

TEST_F(PictureDialogsTest, TheSaveDialogShowsThePreviewTooAndCancellingChangesNothing) {
  Show();
  TKWOSavePictureDialog dialog(form_);
  dialog.SetFileName(u"старое.bmp");
  bool placed = false;
  dialog.OnShow = TNotifyEvent::FromFunction([&](TObject*) {
    placed = dialog.PicturePanel()->HandleAllocated() && GetParent(dialog.PicturePanel()->Handle()) == dialog.Handle();
    // Posted so that the cancel is handled after OnShow has returned.
    PostMessageW(GetParent(dialog.Handle()), WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_TRUE(placed);
  // The name set before Execute must survive the cancel, and no files may be listed.
  EXPECT_EQ(dialog.FileName(), UnicodeString(u"старое.bmp"));
  EXPECT_EQ(dialog.Files()->Count(), 0);
}

// A form placing both picture dialogs, the loader bound by name.
class TPictureDialogsForm : public TForm {
  KESTRUM_CLASS(TPictureDialogsForm, TForm)

public:
  explicit TPictureDialogsForm(TComponent* owner) : TForm(owner) {}
  // Both pointers stay null until the form data is read, which fills them through the fields
  // published below.
  TKWOOpenPictureDialog* OpenPicture = nullptr;
  TKWOSavePictureDialog* SavePicture = nullptr;
  int Loads = 0;
  void LoadPicture(TObject*, TPicture*, const UnicodeString&) { ++Loads; }
};
// These strings are what the form data is matched against: object names for the fields, the
// event's value for the handler. Renaming one means changing the text in the test too.
void TPictureDialogsForm::Publish(TPublisher<TPictureDialogsForm>& p) {
  p.Handler("LoadPicture", &TPictureDialogsForm::LoadPicture);
  p.Field("OpenPicture", &TPictureDialogsForm::OpenPicture);
  p.Field("SavePicture", &TPictureDialogsForm::SavePicture);
}

TEST_F(PictureDialogsTest, FormDataPlacesBothDialogsWithTheLoaderBoundByName) {
  RegisterClasses({TPictureDialogsForm::StaticClass()});
  // FilterUTF7 carries the Cyrillic filter in plain 7-bit characters; the test reads it back
  // decoded through Filter.
  const char* text =
      "object PictureDialogsForm: TPictureDialogsForm\n"
      "  object OpenPicture: TKWOOpenPictureDialog\n"
      "    FilterUTF7 = '+BBoEMARABEIEOAQ9BDoEOA- *.bmp|*.bmp'\n    OnCustomPictureLoad = LoadPicture\n"
      "  end\n"
      "  object SavePicture: TKWOSavePictureDialog\n    DefaultExt = 'bmp'\n  end\n"
      "end\n";
  auto* form = new TPictureDialogsForm(nullptr);
  ReadComponentText(text, form);
  ASSERT_TRUE(form->OpenPicture && form->SavePicture);
  EXPECT_EQ(form->OpenPicture->Filter(), UnicodeString(u"Картинки *.bmp|*.bmp"));
  EXPECT_EQ(form->SavePicture->DefaultExt(), UnicodeString(u"bmp"));
  ASSERT_TRUE(form->OpenPicture->OnCustomPictureLoad);
  // Calling the event and seeing Loads go from 0 to 1 shows it is bound to this form's own method,
  // not merely set.
  form->OpenPicture->OnCustomPictureLoad(form->OpenPicture, form->OpenPicture->Picture(), UnicodeString());
  EXPECT_EQ(form->Loads, 1);
  // The form was created without an owner, so the test deletes it itself.
  delete form;
}

}  // namespace
