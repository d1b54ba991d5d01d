// Message boxes, message dialogs and the modal hook.
#include "classlib/visual/Dialogs.h"

#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/ExtCtrls.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"

#include <algorithm>
#include <memory>

using namespace controls_detail;

// ---------------------------------------------------------------------------------------------
// The modal hook
// ---------------------------------------------------------------------------------------------

namespace {

// The hook is allocated on first use and not deleted, so it can still be called while static
// objects are being destroyed. An empty function stands for no hook.
TModalHook& hook() {
  static auto* h = new TModalHook();
  return *h;
}

}  // namespace

// Moves the old hook out before storing the new one, so the caller ends up holding the previous
// hook and can put it back later, as TModalScript does.
TModalHook SetModalHook(TModalHook newHook) {
  TModalHook previous = std::move(hook());
  hook() = std::move(newHook);
  return previous;
}

bool ModalHookSet() { return static_cast<bool>(hook()); }

// Without a hook, result is left untouched and the caller goes on to show the real box.
bool CallModalHook(TModalRequest& request, int& result) {
  if (!hook()) return false;
  // Calling hook() directly would let a SetModalHook made from inside the hook destroy the
  // function object that is still running.
  TModalHook current = hook();  // the hook may replace itself
  result = current(request);
  return true;
}

TModalScript::TModalScript() {
  // The lambda holds this, so the script must stay at one address while it is installed; the
  // deleted copy operations see to that. Nested scripts must end in reverse order, because each
  // puts back the hook it found.
  previous_ = SetModalHook([this](TModalRequest& request) { return answer(request); });
}

TModalScript::~TModalScript() { SetModalHook(std::move(previous_)); }

void TModalScript::Answer(int result) {
  Step s;
  s.result = result;
  answers_.push_back(s);
}

void TModalScript::ChooseMenuItem(TMenuItem* item) {
  Step s;
  s.item = item;
  answers_.push_back(s);
}

// Queues result 1 (chosen). hasFile marks that a name was given, so even an empty fileName is
// copied into the request.
void TModalScript::ChooseFile(const AnsiString& fileName) {
  Step s;
  s.result = 1;
  s.hasFile = true;
  s.fileName = fileName;
  answers_.push_back(s);
}

void TModalScript::AnswerWith(TModalHook code) {
  Step s;
  s.code = std::move(code);
  answers_.push_back(s);
}

// Uses up one queued step per request: a step with code decides by itself, any other supplies its
// stored result and fills in the menu item or file name it carries.
int TModalScript::answer(TModalRequest& request) {
  int result = 0;
  if (answers_.empty()) {
    // A form answered 0 would run its modal loop for real: in a test, until the process is killed.
    const bool box = request.Kind == TModalKind::MessageBox || request.Kind == TModalKind::MessageDialog;
    result = box ? IDCANCEL : request.Kind == TModalKind::Form ? static_cast<int>(mrCancel) : 0;
  } else {
    // The step is copied and removed before its code runs. That code may open another dialog,
    // which comes back into answer() and must get the step after this one.
    Step s = answers_.front();
    answers_.pop_front();
    if (s.code) {
      result = s.code(request);
    } else {
      result = s.result;
      if (s.item) request.MenuChoice = s.item;
      if (s.hasFile) request.FileName = s.fileName;
    }
  }
  // Recorded after answering, so Shown() includes the MenuChoice and FileName that were set. A
  // dialog opened by a step's code is therefore listed before the one that opened it.
  shown_.push_back(request);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Message dialogs
// ---------------------------------------------------------------------------------------------

namespace {

AnsiString captionOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return u8"Предупреждение";
    case mtError: return u8"Ошибка";
    case mtInformation: return u8"Информация";
    case mtConfirmation: return u8"Подтверждение";
    default: break;
  }
  AnsiString title = Application ? Application->Title() : AnsiString();
  // An application without a title falls back to its program name: a path ending in Demo.exe gives
  // "Demo".
  if (title.IsEmpty() && Application) title = ChangeFileExt(ExtractFileName(Application->ExeName()), "");
  return title;
}

// The IDI_ values are resource numbers cast to pointers, not strings that can be read; addIcon
// passes them to LoadIconW. Null (mtCustom) means no icon.
const wchar_t* iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return IDI_WARNING;
    case mtError: return IDI_ERROR;
    case mtInformation: return IDI_INFORMATION;
    case mtConfirmation: return IDI_QUESTION;
    default: return nullptr;
  }
}

UINT iconFlagOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return MB_ICONWARNING;
    case mtError: return MB_ICONERROR;
    case mtInformation: return MB_ICONINFORMATION;
    case mtConfirmation: return MB_ICONQUESTION;
    default: return 0;
  }
}

// The message box style of a set of buttons, or false when no message box has that set.
bool messageBoxButtons(TMsgDlgButtons buttons, UINT& style) {
  // Help does not count in the match: Yes, No and Help together give MB_YESNO, a box without a
  // Help button. Help alone leaves an empty set, which matches nothing and sends MessageDlg to the
  // form.
  buttons = buttons - TMsgDlgButtons{mbHelp};
  if (buttons == TMsgDlgButtons{mbOK}) style = MB_OK;
  else if (buttons == mbOKCancel) style = MB_OKCANCEL;
  else if (buttons == TMsgDlgButtons{mbYes, mbNo}) style = MB_YESNO;
  else if (buttons == mbYesNoCancel) style = MB_YESNOCANCEL;
  else if (buttons == mbAbortRetryIgnore) style = MB_ABORTRETRYIGNORE;
  else if (buttons == TMsgDlgButtons{mbRetry, mbCancel}) style = MB_RETRYCANCEL;
  else return false;
  return true;
}

AnsiString buttonCaption(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return u8"&Да";
    case mbNo: return u8"&Нет";
    case mbOK: return "OK";
    case mbCancel: return u8"Отмена";
    case mbAbort: return u8"&Прервать";
    case mbRetry: return u8"П&овторить";
    case mbIgnore: return u8"П&ропустить";
    case mbAll: return u8"&Все";
    case mbNoToAll: return u8"Н&ет для всех";
    case mbYesToAll: return u8"Д&а для всех";
    case mbHelp: return u8"&Справка";
  }
  return AnsiString();
}

TModalResult resultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

// The component names of the buttons (the set's order).
const char* buttonName(TMsgDlgBtn button) {
  static const char* const kNames[] = {"Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll",
                                       "YesToAll", "Help"};
  // Indexed by the enum's value, so kNames must keep the order of TMsgDlgBtn and grow with it.
  return kNames[button];
}

// The font of message boxes, as the system describes it.
void setMessageFont(TFont* font) {
  NONCLIENTMETRICSW metrics{};
  // Windows checks the structure's size, so cbSize must be set before the call. If the call fails,
  // the font stays as it was.
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return;
  if (HFONT handle = CreateFontIndirectW(&metrics.lfMessageFont)) font->SetHandle(handle);
}

// The extent of text drawn in font, wrapped at maxWidth (0: on one line).
TSize textExtent(TFont* font, const AnsiString& text, int maxWidth) {
  HDC dc = graphics_detail::ScreenDC();
  // The previous font is selected back below, because a font must not be deleted while a device
  // context still has it selected.
  HGDIOBJ old = SelectObject(dc, font->Handle());
  const std::u16string wide = Wide(text);
  RECT r{0, 0, maxWidth, 0};
  // DT_CALCRECT draws nothing and only adjusts r. With word breaks a short text narrows r below
  // maxWidth, and a single word that is too long widens it. DT_NOPREFIX measures "&" as an
  // ordinary character.
  DrawTextW(dc, W(wide), static_cast<int>(wide.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (maxWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  return TSize(r.right, r.bottom);
}

}  // namespace

namespace {

constexpr int kMargin = 12;  // around the contents and between the text and the buttons

// The type's icon at the top left; its width (0 for none).
int addIcon(TForm* form, TMsgDlgType type) {
  const wchar_t* id = iconOf(type);
  if (!id) return 0;
  const int size = GetSystemMetrics(SM_CXICON);
  auto* image = new TImage(form);
  image->SetName("Image");
  image->SetParent(form);
  // LoadIconW returns a shared system icon that must not be destroyed, so the picture gets a copy.
  image->Picture()->Icon()->SetHandle(CopyIcon(LoadIconW(nullptr, id)));
  image->SetBounds(kMargin, kMargin, size, size);
  return size;
}

// The text wrapped at a comfortable width, at left: the label keeps that width and its height
// follows the text (AutoSize with WordWrap).
TLabel* addText(TForm* form, const AnsiString& text, int left) {
  constexpr int kTextWidth = 420;
  const TSize extent = textExtent(form->Font(), text, kTextWidth);
  auto* label = new TLabel(form);
  label->SetName("Message");
  label->SetParent(form);
  // Shows "&" in the message literally, which agrees with the DT_NOPREFIX used in measuring.
  label->SetShowAccelChar(false);
  label->SetWordWrap(true);
  label->SetBounds(left, kMargin, std::max(extent.cx, 1), extent.cy);
  label->SetCaption(text);
  return label;
}

// The buttons of the set in a row of equal widths at top, centred in a client area as wide as
// the text needs (wider when the row needs it), which the form takes.
void addButtons(TForm* form, TMsgDlgButtons buttons, int top, int textRight) {
  constexpr int kGap = 8, kButtonHeight = 25, kMinButtonWidth = 75;
  std::vector<TMsgDlgBtn> list;
  int width = kMinButtonWidth;
  // Walks the enum from first to last value, so buttons appear in enum order whatever order the
  // set was written in.
  for (int b = mbYes; b <= mbHelp; ++b) {
    const auto button = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(button)) continue;
    list.push_back(button);
    // The "&" is stripped because textExtent would count it as a visible character. The widest
    // caption plus 20 pixels sets the width of the whole row, but not below 75.
    width = std::max(width, textExtent(form->Font(), StripHotkey(buttonCaption(button)), 0).cx + 20);
  }
  const int count = static_cast<int>(list.size());
  const int rowWidth = count * width + std::max(count - 1, 0) * kGap;
  // With two buttons of 75 the row takes 2 * 75 + 8 = 158. If the text ends at 200, the client
  // width is max(200, 170) + 12 = 212 and the row starts at (212 - 158) / 2 = 27.
  const int clientWidth = std::max(textRight, kMargin + rowWidth) + kMargin;
  // Esc presses Cancel; without one, the last button when it is No or OK.
  const bool hasCancel = buttons.Contains(mbCancel);
  int x = (clientWidth - rowWidth) / 2;
  for (int i = 0; i < count; ++i) {
    const TMsgDlgBtn b = list[static_cast<std::size_t>(i)];
    auto* button = new TButton(form);
    button->SetName(buttonName(b));
    button->SetParent(form);
    button->SetCaption(buttonCaption(b));
    button->SetModalResult(resultOf(b));
    button->SetDefault(i == 0);
    // For Yes and No, Esc presses No. For Abort, Retry and Ignore no button gets it.
    button->SetCancel(hasCancel ? b == mbCancel : (b == mbNo || b == mbOK) && i + 1 == count);
    button->SetBounds(x, top, width, kButtonHeight);
    if (i == 0) form->SetActiveControl(button);
    x += width + kGap;
  }
  form->SetClientSize(clientWidth, top + (count > 0 ? kButtonHeight + kMargin : 0));
}

}  // namespace

// The order of steps matters: the font is set before the text and buttons are measured with it,
// and the row's top needs the label's final height. The unique_ptr frees the half-built form if a
// step throws.
TForm* CreateMessageDialog(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  auto form = std::make_unique<TForm>(Application);
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poMainFormCenter);
  form->SetCaption(captionOf(type));
  setMessageFont(form->Font());
  const int iconSize = addIcon(form.get(), type);
  // With a 32-pixel icon the text starts at 2 * 12 + 32 = 56; without one, at the margin.
  TLabel* label = addText(form.get(), text, iconSize ? 2 * kMargin + iconSize : kMargin);
  addButtons(form.get(), buttons, kMargin + std::max(label->Height(), iconSize) + kMargin,
             label->Left() + label->Width());
  return form.release();
}

void ShowMessage(const AnsiString& text) { MessageDlg(text, mtCustom, TMsgDlgButtons{mbOK}, 0); }

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  TModalRequest request;
  request.Kind = TModalKind::MessageDialog;
  request.Caption = captionOf(type);
  request.Text = text;
  request.DlgType = type;
  request.Buttons = buttons;
  int result = 0;
  // The hook is asked before any window exists, so an answered request shows neither the message
  // box nor the form.
  if (CallModalHook(request, result)) return result;
  UINT style = 0;
  if (!messageBoxButtons(buttons, style)) {
    std::unique_ptr<TForm> dialog(CreateMessageDialog(text, type, buttons));
    const TModalResult result = dialog->ShowModal();
    // A dialog that ends without a button's result counts as cancelled.
    return result == mrNone ? mrCancel : result;
  }
  const std::u16string wideText = Wide(text), wideCaption = Wide(request.Caption);
  HWND owner = Application ? Application->ActiveWindowHandle() : nullptr;
  // ModalStarted and ModalFinished must stay paired around the system's box, which runs its own
  // message loop. The owner is read before that.
  if (Application) Application->ModalStarted();
  const int answer = ::MessageBoxW(owner, W(wideText), W(wideCaption), style | iconFlagOf(type));
  if (Application) Application->ModalFinished();
  return answer;  // the message box's IDs are the modal results
}
