// The thread error dialog over the class library's message dialog.
#include "app/ThreadErrorDialog.h"

#include <algorithm>
#include <memory>

#include "app/MainFormRules.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/StdCtrls.h"

namespace {

// The set of count buttons: OK alone, else the first count buttons of the set's order.
TMsgDlgButtons buttonsFor(std::size_t count) {
  // No captions still gives one button, since OK serves for counts 0 and 1; its own caption then
  // stays.
  if (count <= 1) return TMsgDlgButtons{mbOK};
  TMsgDlgButtons buttons;
  // The buttons' identities only supply enough buttons and their modal results, as the captions
  // are replaced later. A count of 3 takes mbYes and the two after it; a count beyond mbHelp
  // yields fewer buttons than captions.
  for (int b = mbYes; b <= mbHelp && static_cast<std::size_t>(b - mbYes) < count; ++b)
    buttons << static_cast<TMsgDlgBtn>(b);
  return buttons;
}

// Collects the direct children that are a T or derive from it, in the parent's control order;
// nested controls are not searched.
template <class T>
std::vector<T*> controlsOf(TWinControl* parent) {
  std::vector<T*> found;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* control = dynamic_cast<T*>(parent->Controls(i))) found.push_back(control);
  return found;
}

}  // namespace

int BuildMessageDialog(const TThreadDialogRequest& Request, TCustomForm* MainWindow) {
  // Esc pressed in the dialog must close the dialog only, not reach the main window's handler.
  const TShortCutEvent shortCut = Application->OnShortCut;
  Application->OnShortCut = TShortCutEvent();
  // Declared before the dialog, so it runs after the dialog is destroyed, on either return and on
  // an exception.
  const TScopeExit restore([&] { Application->OnShortCut = shortCut; });

  const auto type = Request.DlgType <= mtCustom ? static_cast<TMsgDlgType>(Request.DlgType) : mtCustom;
  std::unique_ptr<TForm> dialog(CreateMessageDialog(Request.Text, type, buttonsFor(Request.ButtonCaptions.size())));
  dialog->SetCaption(Request.Caption);
  // Taken before the resize, because the label must grow by exactly what the dialog gains: from
  // 300 to 570 the label gets 270 more.
  const int width0 = dialog->Width();
  dialog->SetWidth(ThreadDialogWidth);
  dialog->SetHeight(ThreadDialogInitialHeight);
  dialog->Font()->SetSize(ThreadDialogFontSize);
  if (Request.DlgType == ErrorDialogType) {
    dialog->Font()->SetColor(ThreadDialogErrorFontColor);
    dialog->SetColor(ThreadDialogErrorColor);
  }

  // The text wraps across the width the dialog gained, and its height follows.
  const std::vector<TLabel*> labels = controlsOf<TLabel>(dialog.get());
  // The layout below starts from the label's bottom, so without a label it is skipped.
  if (labels.empty()) return dialog->ShowModal();
  TLabel* label = labels.front();
  // Auto-sizing is off while the width changes, so that the label keeps the width given; turning
  // it on again fits the height to the wrapped text.
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  label->SetWidth(label->Width() + dialog->Width() - width0);
  label->SetAutoSize(true);

  const std::vector<TButton*> buttons = controlsOf<TButton>(dialog.get());
  const std::size_t count = std::min(buttons.size(), Request.ButtonCaptions.size());
  int widest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    buttons[i]->SetCaption(Request.ButtonCaptions[i]);
    widest = std::max(widest, dialog->Canvas()->TextWidth(Request.ButtonCaptions[i]));
  }
  const int buttonWidth = ThreadDialogButtonWidth(widest);
  const int top = ThreadDialogButtonTop(label->Top(), label->Height());
  // Two buttons of 100 in a width of 570 get lefts 370 * 1 / 3 = 123 and 370 * 2 / 3 + 100 = 346.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    buttons[i]->SetBounds(
        ThreadDialogButtonLeft(dialog->Width(), static_cast<int>(buttons.size()), buttonWidth, static_cast<int>(i)),
        top, buttonWidth, buttons[i]->Height());
  if (!buttons.empty()) {
    const TButton* last = buttons.back();
    dialog->SetHeight(ThreadDialogHeight(GetSystemMetrics(SM_CYCAPTION), last->Top() + last->Height(),
                                         GetSystemMetrics(SM_CYDLGFRAME)));
  }
  if (MainWindow != nullptr) {
    // Centring needs the final height, so it comes last; poDesigned keeps the class library from
    // placing the form itself when it shows.
    const TPoint at = CentreOver(MainWindow->BoundsRect(), TSize(dialog->Width(), dialog->Height()));
    dialog->SetPosition(poDesigned);
    dialog->SetBounds(at.x, at.y, dialog->Width(), dialog->Height());
  }
  return dialog->ShowModal();
}
