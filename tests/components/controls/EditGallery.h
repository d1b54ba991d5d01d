// The gallery of the library's edits, shared by the reviewed screenshots and the leak test: plain,
// with a selection, read-only, disabled, password, cue banner, right-aligned and centred, raised 3D
// text, two custom buttons, flat, a labeled edit with its label on the left. UseEditGallery exercises
// it (typing, a mouse drag with the repeat timer, a text drag, the context menu answered through the
// modal hook, the auto-complete list, the bound label synchronised, freed and made again).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOEdit.h"
#include "components/controls/KWOEditAutoComplete.h"
#include "components/graphics/KWOStringList.h"

#include <string>
#include <vector>

struct TEditGallery {
  TForm* Form = nullptr;
  std::vector<TKWOEdit*> Edits;
  TKWOEditAutoComplete* Complete = nullptr;
  TKWOLabeledEdit* Labeled = nullptr;
};

inline TKWOEdit* EditGalleryPlace(TEditGallery& g, int left, int top, const char16_t* text) {
  auto* e = new TKWOEdit(g.Form);
  e->SetName(("Edit" + std::to_string(g.Edits.size())).c_str());
  e->SetParent(g.Form);
  e->SetBounds(left, top, 150, 21);
  e->pSetText(UnicodeString(text));
  g.Edits.push_back(e);
  return e;
}

inline TEditGallery MakeEditGallery() {
  TEditGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Поля ввода");
  g.Form->SetBounds(80, 80, 360, 230);
  g.Form->SetColor(clBtnFace);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);
  auto* strings = new TKWOStringList(g.Form);
  strings->Add();
  for (const char* s : {"12.500", "12.625", "13.000"}) strings->GetArrayItem(0)->List()->Add(s);
  g.Complete = new TKWOEditAutoComplete(g.Form);
  g.Complete->SetStringList(strings);
  g.Complete->SetMode({amText, amPopup});
  TKWOEdit* plain = EditGalleryPlace(g, 10, 10, u"Значение 12.345");
  plain->SetAutoComplete(g.Complete);
  TKWOEdit* selected = EditGalleryPlace(g, 10, 40, u"выделено");
  selected->SetBoolean(0, false);  // the selection shows without the focus
  selected->SetFocus();
  EditGalleryPlace(g, 10, 70, u"-0.0123")->SetBoolean(1, true);
  EditGalleryPlace(g, 10, 100, u"disabled")->SetEnabled(false);
  EditGalleryPlace(g, 10, 130, u"secret")->SetPasswordChar('*');
  EditGalleryPlace(g, 10, 160, u"")->SetCueBanner(UnicodeString(u"Поиск"));
  EditGalleryPlace(g, 190, 10, u"right")->SetAlignment(taRightJustify);
  EditGalleryPlace(g, 190, 40, u"centred")->SetAlignment(taCenter);
  TKWOEdit* raised = EditGalleryPlace(g, 190, 70, u"Raised 3D");
  raised->Font3D()->SetStyle(tdRaised);
  TKWOEdit* buttons = EditGalleryPlace(g, 190, 100, u"buttons");
  buttons->CustomButtons()->Add()->SetString(0, "...");
  buttons->CustomButtons()->Add()->SetString(0, "X");
  EditGalleryPlace(g, 190, 130, u"flat")->SetFlat(true);
  g.Labeled = new TKWOLabeledEdit(g.Form);
  g.Labeled->SetParent(g.Form);
  g.Labeled->SetLabelPosition(lpLeft);
  g.Labeled->SetBounds(250, 160, 90, 21);
  g.Labeled->EditLabel()->SetCaption(u8"Частота");
  g.Labeled->pSetText(UnicodeString(u"1000"));
  g.Form->Show();
  selected->SetFocus();
  selected->SelectAll();
  Application->ProcessMessages();
  // The focus leaves for a button-less edit, so that no caret shows in the picture.
  g.Edits[0]->SetFocus();
  selected->SetInteger(1, 1);
  selected->SetInteger(2, 8);
  Application->ProcessMessages();
  return g;
}

inline void UseEditGallery(TEditGallery& g) {
  TKWOEdit* e = g.Edits[0];
  e->SetFocus();
  for (const wchar_t c : std::wstring(L"12.6")) SendMessageW(e->Handle(), WM_CHAR, c, 0);
  SendMessageW(e->Handle(), WM_CHAR, VK_ESCAPE, 0);
  // A drag beyond the edge, the repeat timer running, then a text drag.
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(e->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(400, 5));
  const DWORD until = GetTickCount() + 250;
  while (GetTickCount() < until) {
    Application->ProcessMessages();
    Sleep(10);
  }
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(400, 5));
  e->SetInteger(5, 1);
  e->Model()->SetSelRange(1, 3);
  SendMessageW(e->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 5));
  SendMessageW(e->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(60, 5));
  // The context menu, its Undo chosen.
  {
    TModalScript script;
    script.AnswerWith([](TModalRequest& request) {
      auto* menu = static_cast<TPopupMenu*>(request.Source);
      request.MenuChoice = menu->Items()->Items(0);
      return 0;
    });
    SendMessageW(e->Handle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(e->Handle()), MAKELPARAM(100, 100));
  }
  g.Labeled->SetLabelSync(true);
  g.Labeled->SetLeft(240);
  g.Labeled->SetHasLabel(false);
  g.Labeled->SetHasLabel(true);
  Application->ProcessMessages();
}

inline void FreeEditGallery(TEditGallery& g) {
  delete g.Form;
  g = TEditGallery{};
}
