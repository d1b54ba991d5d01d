// Message boxes, message dialogs and the modal hook.
#include "classlib/visual/Dialogs.h"

#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"

#include <algorithm>

using namespace controls_detail;

// ---------------------------------------------------------------------------------------------
// The modal hook
// ---------------------------------------------------------------------------------------------

namespace {

TModalHook& hook() {
  static auto* h = new TModalHook();
  return *h;
}

}  // namespace

TModalHook SetModalHook(TModalHook newHook) {
  TModalHook previous = std::move(hook());
  hook() = std::move(newHook);
  return previous;
}

bool ModalHookSet() { return static_cast<bool>(hook()); }

bool CallModalHook(TModalRequest& request, int& result) {
  if (!hook()) return false;
  TModalHook current = hook();  // the hook may replace itself
  result = current(request);
  return true;
}

TModalScript::TModalScript() {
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

int TModalScript::answer(TModalRequest& request) {
  int result = 0;
  if (answers_.empty()) {
    result = request.Kind == TModalKind::MessageBox || request.Kind == TModalKind::MessageDialog ? IDCANCEL : 0;
  } else {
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
  if (title.IsEmpty() && Application) title = ChangeFileExt(ExtractFileName(Application->ExeName()), "");
  return title;
}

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

// A push button of the dialog (the system's BUTTON class); pressing it ends the dialog with its
// result.
class TDialogButton : public TWinControl {
public:
  TDialogButton(TComponent* owner, TModalResult result, bool isDefault, bool isCancel)
      : TWinControl(owner), result_(result), default_(isDefault), cancel_(isCancel) {
    SetTabStop(true);
  }

protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"BUTTON");
    params.Style |= default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  }
  void Dispatch(void* message) override {
    TMessage& m = *static_cast<TMessage*>(message);
    if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
      press();
      return;
    }
    if (m.Msg == CM_DIALOGKEY && ((m.WParam == VK_RETURN && (default_ || Focused())) || (m.WParam == VK_ESCAPE && cancel_))) {
      press();
      m.Result = 1;
      return;
    }
    TWinControl::Dispatch(message);
  }

private:
  void press() {
    if (auto* form = GetParentForm()) form->SetModalResult(result_);
  }
  TModalResult result_;
  bool default_;
  bool cancel_;
};

// The text and the icon of the dialog.
class TDialogText : public TGraphicControl {
public:
  TDialogText(TComponent* owner, const AnsiString& text, HICON icon) : TGraphicControl(owner), text_(Wide(text)), icon_(icon) {}
  int iconSize() const { return icon_ ? GetSystemMetrics(SM_CXICON) : 0; }

protected:
  void Paint() override {
    HDC dc = Canvas()->Handle();
    int x = 0;
    if (icon_) {
      DrawIcon(dc, 0, 0, icon_);
      x = iconSize() + 12;
    }
    Canvas()->Font()->Assign(Font());
    Canvas()->Brush()->SetStyle(bsClear);
    TRect r(x, 0, Width(), Height());
    UnicodeString text{std::u16string(text_)};
    Canvas()->TextRect(r, text, TTextFormat{tfWordBreak, tfNoPrefix, tfLeft});
  }

private:
  std::u16string text_;
  HICON icon_;
};

int customMessageDialog(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  TForm form(nullptr);
  form.SetBorderStyle(bsDialog);
  form.SetPosition(poMainFormCenter);
  form.SetCaption(captionOf(type));
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    if (font) form.Font()->SetHandle(font);
  }
  HICON icon = iconOf(type) ? LoadIconW(nullptr, iconOf(type)) : nullptr;
  auto* label = new TDialogText(&form, text, icon);
  label->SetParent(&form);
  label->SetParentFont(true);

  // Measure the text wrapped at a comfortable width.
  HDC dc = graphics_detail::ScreenDC();
  HGDIOBJ oldFont = SelectObject(dc, form.Font()->Handle());
  const std::u16string wide = Wide(text);
  RECT measure{0, 0, 420, 0};
  DrawTextW(dc, W(wide), static_cast<int>(wide.size()), &measure, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SIZE average{};
  GetTextExtentPoint32W(dc, L"W", 1, &average);
  std::vector<std::pair<TMsgDlgBtn, int>> list;
  int buttonWidth = 75;
  for (int b = mbYes; b <= mbHelp; ++b) {
    const auto button = static_cast<TMsgDlgBtn>(b);
    if (!buttons.Contains(button)) continue;
    const std::u16string caption = Wide(StripHotkey(buttonCaption(button)));
    SIZE size{};
    GetTextExtentPoint32W(dc, W(caption), static_cast<int>(caption.size()), &size);
    buttonWidth = std::max(buttonWidth, static_cast<int>(size.cx) + 20);
    list.emplace_back(button, 0);
  }
  SelectObject(dc, oldFont);

  constexpr int kMargin = 12, kGap = 8, kButtonHeight = 25;
  const int iconSpace = icon ? label->iconSize() + 12 : 0;
  const int textWidth = iconSpace + measure.right;
  const int textHeight = std::max(static_cast<int>(measure.bottom), label->iconSize());
  const int buttonsWidth = static_cast<int>(list.size()) * buttonWidth + (static_cast<int>(list.size()) - 1) * kGap;
  const int clientWidth = std::max(textWidth, buttonsWidth) + 2 * kMargin;
  label->SetBounds(kMargin, kMargin, clientWidth - 2 * kMargin, textHeight);
  const bool hasCancel = buttons.Contains(mbCancel);
  int x = (clientWidth - buttonsWidth) / 2;
  const int y = kMargin + textHeight + kMargin;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TMsgDlgBtn b = list[i].first;
    const bool isCancel = hasCancel ? b == mbCancel : (b == mbNo || b == mbOK) && i + 1 == list.size();
    auto* button = new TDialogButton(&form, resultOf(b), i == 0, isCancel);
    button->SetParent(&form);
    button->SetBounds(x, y, buttonWidth, kButtonHeight);
    button->SetCaption(buttonCaption(b));
    if (i == 0) form.SetActiveControl(button);
    x += buttonWidth + kGap;
  }
  form.SetClientSize(clientWidth, y + kButtonHeight + kMargin);
  const TModalResult result = form.ShowModal();
  return result == mrNone ? mrCancel : result;
}

}  // namespace

void ShowMessage(const AnsiString& text) { MessageDlg(text, mtCustom, TMsgDlgButtons{mbOK}, 0); }

int MessageDlg(const AnsiString& text, TMsgDlgType type, TMsgDlgButtons buttons, int) {
  TModalRequest request;
  request.Kind = TModalKind::MessageDialog;
  request.Caption = captionOf(type);
  request.Text = text;
  request.DlgType = type;
  request.Buttons = buttons;
  int result = 0;
  if (CallModalHook(request, result)) return result;
  UINT style = 0;
  if (!messageBoxButtons(buttons, style)) return customMessageDialog(text, type, buttons);
  const std::u16string wideText = Wide(text), wideCaption = Wide(request.Caption);
  HWND owner = Application ? Application->ActiveWindowHandle() : nullptr;
  if (Application) Application->ModalStarted();
  const int answer = ::MessageBoxW(owner, W(wideText), W(wideCaption), style | iconFlagOf(type));
  if (Application) Application->ModalFinished();
  return answer;  // the message box's IDs are the modal results
}
