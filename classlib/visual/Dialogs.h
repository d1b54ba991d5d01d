// Message boxes and message dialogs, and the hook through which a test answers every modal box,
// dialog or pop-up menu of the class library.
//
// The modal hook. Without one, message boxes, dialogs and pop-up menus are the real ones. With
// one (SetModalHook, or a TModalScript for the length of a test), each of them describes itself
// in a TModalRequest and hands it to the hook instead of showing itself; the hook's answer is
// the box's result:
//   MessageBox      Application->MessageBox: the MB_ flags; answer an ID (IDOK, IDYES, ...).
//   MessageDialog   ShowMessage, MessageDlg: type and buttons; answer a modal result (mrYes ...).
//   PopupMenu       TPopupMenu::Popup: the menu and point; answer by setting MenuChoice (or
//                   leaving it null for none); the result is ignored.
//   FileDialog      open and save dialogs: the options in Flags, the file name in FileName; set
//                   FileName and answer 1 (chosen) or 0 (cancelled).
//   Form            TCustomForm::ShowModal (a CreateMessageDialog form too): the form is shown
//                   for real, and the hook is asked once it is; a non-zero answer becomes its
//                   ModalResult (0: let it run).
#pragma once

#include "classlib/visual/Controls.h"

#include <deque>
#include <functional>
#include <vector>

class TMenuItem;

KESTRUM_ENUM(TMsgDlgType, mtWarning, mtError, mtInformation, mtConfirmation, mtCustom)
KESTRUM_ENUM(TMsgDlgBtn, mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll,
             mbHelp)
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

class TForm;

// Shows text with an OK button; the caption is the application's title.
void ShowMessage(const AnsiString& text);
// A dialog with the type's icon and caption and the buttons; returns the modal result of the
// button pressed (mrCancel when closed otherwise). Sets that a message box can show go through
// MessageBoxW; others (with All, Yes to all ...) through the form of CreateMessageDialog.
int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
// The message dialog as a form, not yet shown, for the caller to change, ShowModal and free (the
// application owns it until then). Its controls, in this order: the type's icon (a TImage named
// "Image", none for mtCustom); the text (a TLabel named "Message", the form's only label, with
// WordWrap and AutoSize: its width is the text's, wrapped at about 420 pixels, and its height
// follows); one TButton per button of the set, in the set's order ("Yes", "No", "OK", "Cancel",
// ...), with the button's modal result, the first one Default and focused, and Cancel the one
// Esc presses (mbCancel, else a last mbNo or mbOK). The caption is the type's (mtCustom: the
// application's title), the font that of message boxes, the border bsDialog, and the form is
// centred over the main form when it is shown (poMainFormCenter).
TForm* CreateMessageDialog(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons);

// ---------------------------------------------------------------------------------------------
// The modal hook
// ---------------------------------------------------------------------------------------------

enum class TModalKind { MessageBox, MessageDialog, PopupMenu, FileDialog, Form };

struct TModalRequest {
  TModalKind Kind = TModalKind::MessageBox;
  AnsiString Caption;  // the box's or dialog's title (a pop-up menu: empty)
  AnsiString Text;     // the message (a file dialog: its filter)
  unsigned Flags = 0;  // MessageBox: MB_ flags; FileDialog: OFN_ options
  TMsgDlgType DlgType = mtCustom;
  TMsgDlgButtons Buttons;
  TObject* Source = nullptr;  // the pop-up menu, the dialog component, the form
  TPoint Point;               // PopupMenu: where, on the screen
  // Answers besides the result.
  TMenuItem* MenuChoice = nullptr;
  AnsiString FileName;
};

using TModalHook = std::function<int(TModalRequest& request)>;

// Sets the hook (empty: none) and returns the previous one.
TModalHook SetModalHook(TModalHook hook);
bool ModalHookSet();
// What the class library's boxes call: with a hook, asks it and returns true with its answer in
// result; without one, false.
bool CallModalHook(TModalRequest& request, int& result);

// A hook for one test: answers the requests in turn from a queue of answers, and keeps every
// request shown. A request with no answer queued is cancelled (a box or dialog IDCANCEL, a form
// mrCancel, a menu or file dialog 0), so that a dialog the test did not expect is recorded, never
// left waiting for a user. The previous hook comes back when it is destroyed.
class TModalScript {
public:
  TModalScript();
  ~TModalScript();
  TModalScript(const TModalScript&) = delete;
  TModalScript& operator=(const TModalScript&) = delete;

  // The next answer: a result; a menu item to choose (the result ignored); a file name with 1.
  void Answer(int result);
  void ChooseMenuItem(TMenuItem* item);
  void ChooseFile(const AnsiString& fileName);
  // Decides the next answer by code (it may look at the request and the form it shows).
  void AnswerWith(TModalHook hook);

  const std::vector<TModalRequest>& Shown() const { return shown_; }
  int Pending() const { return static_cast<int>(answers_.size()); }

private:
  struct Step {
    int result = 0;
    TMenuItem* item = nullptr;
    bool hasFile = false;
    AnsiString fileName;
    TModalHook code;
  };
  int answer(TModalRequest& request);

  std::deque<Step> answers_;
  std::vector<TModalRequest> shown_;
  TModalHook previous_;
};
