// The gallery of the page controls, shared by the reviewed screenshots, the leak test and the timed
// report: tsNetTabs on top as in the main window (its second page filled with a gradient), tsTabs at the bottom, tsSquareTabs on the left, tsButtons, tsFlatButtons, several rows,
// and a scrolled single line with its scroll and close buttons. UsePagesGallery exercises the rest:
// pages switched, hidden and closed (freed or hidden), a held scroll button on its timer, the tab menu
// (answered through the class library's modal hook), SaveResources.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Dialogs.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"
#include "classlib/visual/StdCtrls.h"
#include "components/controls/KWOPageControl.h"
#include "tests/classlib/visual/ScreenshotPng.h"

#include <string>
#include <vector>

struct TPagesGallery {
  TForm* Form = nullptr;
  // Main window style, bottom, left, buttons, flat buttons, rows, scrolled line.
  std::vector<TKWOPageControl*> Controls;
};

inline TKWOPageControl* MakeGalleryPages(TForm* form, const TRect& bounds, TKWOTabStyle style, TTabPosition position,
                                         std::vector<std::u16string> captions) {
  auto* pc = new TKWOPageControl(form);
  pc->SetParent(form);
  pc->SetBoundsRect(bounds);
  pc->SetTabStyle(style);
  pc->SetTabPosition(position);
  for (const std::u16string& caption : captions) {
    auto* page = new TKWOTabSheet(form);
    page->SetWideText(UnicodeString(caption));
    page->SetPageControl(pc);
    auto* label = new TLabel(form);
    label->SetParent(page);
    label->SetBounds(8, 8, 120, 16);
    label->SetWideText(UnicodeString(caption));
  }
  pc->SetActivePageIndex(0);
  return pc;
}

inline TPagesGallery MakePagesGallery() {
  TPagesGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Страницы");
  g.Form->SetBounds(60, 60, 720, 460);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);

  TKWOPageControl* main = MakeGalleryPages(g.Form, TRect(10, 10, 350, 150), tsNetTabs, tpTop,
                                           {u"Мультиметр", u"Осциллограф", u"Спектр", u"Настройки"});
  main->SetOptions(TKWOTabOptions{toNoTabIfEmpty, toShowBorder, toShowFocusRect});
  main->SetStartFirstPage(false);
  main->SetFreeClosedPages(false);
  TKWOTabSheet* filled = main->GetPage(1);
  filled->FillObject()->SetStyle(sfGradient);
  filled->FillObject()->Gradient()->SetColor(TColor(RGB(40, 90, 160)));
  filled->FillObject()->Gradient()->SetEndColor(TColor(RGB(220, 230, 250)));
  main->SetActivePageIndex(1);
  g.Controls.push_back(main);

  g.Controls.push_back(MakeGalleryPages(g.Form, TRect(360, 10, 700, 150), tsTabs, tpBottom,
                                        {u"Первая", u"Вторая", u"Третья"}));
  TKWOPageControl* left = MakeGalleryPages(g.Form, TRect(10, 160, 230, 300), tsSquareTabs, tpLeft,
                                           {u"Лево", u"Право", u"Центр"});
  left->SetActivePageIndex(1);
  g.Controls.push_back(left);
  g.Controls.push_back(MakeGalleryPages(g.Form, TRect(240, 160, 470, 300), tsButtons, tpTop,
                                        {u"Кнопка", u"Вторая", u"Ещё"}));
  g.Controls.push_back(MakeGalleryPages(g.Form, TRect(480, 160, 700, 300), tsFlatButtons, tpTop,
                                        {u"Плоская", u"Вторая", u"Ещё"}));
  TKWOPageControl* rows = MakeGalleryPages(g.Form, TRect(10, 310, 250, 440), tsTabs, tpTop,
                                           {u"Один", u"Два", u"Три", u"Четыре", u"Пять", u"Шесть", u"Семь"});
  rows->SetBoolean(3, true);
  rows->SetBoolean(4, false);
  rows->SetActivePageIndex(5);
  g.Controls.push_back(rows);
  std::vector<std::u16string> many;
  for (int i = 1; i <= 12; ++i) {
    std::u16string caption = u"Канал ";
    for (char c : std::to_string(i)) caption += static_cast<char16_t>(c);
    many.push_back(caption);
  }
  TKWOPageControl* line = MakeGalleryPages(g.Form, TRect(260, 310, 700, 440), tsTabs, tpTop, many);
  g.Controls.push_back(line);

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  Application->ProcessMessages();
  line->ScrollTabs(1);
  line->SetActivePageIndex(2);
  Application->ProcessMessages();
  return g;
}

inline void FreePagesGallery(const TPagesGallery& g) { delete g.Form; }

// Uses every part once (see the top of this file).
inline void UsePagesGallery(TPagesGallery& g) {
  TKWOPageControl* main = g.Controls[0];
  for (int i = 0; i < 4; ++i) main->SetActivePageIndex(i);
  main->GetPage(2)->SetTabVisible(false);
  main->GetPage(2)->SetTabVisible(true);
  main->SetSaveResources(true);
  main->SetActivePageIndex(0);
  main->SetActivePageIndex(3);
  main->SetSaveResources(false);
  main->DoPageClose(3);  // hidden
  g.Controls[1]->DoPageClose(0);  // freed

  TKWOPageControl* line = g.Controls.back();
  line->Repaint();
  const TRect forward = line->GetButtonRect(tbkScrollForward);
  const LPARAM at = MAKELPARAM(forward.Left + 8, forward.Top + 8);
  // Held until the timer has scrolled twice after the press's own scroll: the image shows three
  // scrolls however busy the machine is. Meanwhile the control hears no mouse move: the desktop
  // sends some from wherever the real cursor is, and moving off the button releases it.
  line->WindowProc = TWndMethod::FromFunction([line](TMessage& m) {
    if (m.Msg != WM_MOUSEMOVE) line->WndProc(m);
  });
  const int firstTab = line->FirstTab();
  SendMessageW(line->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PumpUntil([&] {
    return line->FirstTab() >= firstTab + 3 || !line->CanScroll(tbkScrollForward) || line->ScrollTimer() == nullptr;
  });
  SendMessageW(line->Handle(), WM_LBUTTONUP, 0, at);
  line->ResetWindowProc();

  auto* menu = new TPopupMenu(g.Form);
  auto* item = new TMenuItem(menu);
  item->SetCaption("Закрыть");
  menu->Items()->Add(item);
  line->SetTabMenu(menu);
  line->Repaint();
  {
    TModalScript script;
    script.ChooseMenuItem(nullptr);
    const TRect tab = line->TabItems().front().Rect;
    const LPARAM on = MAKELPARAM(tab.Left + 5, tab.Top + 5);
    SendMessageW(line->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, on);
    SendMessageW(line->Handle(), WM_RBUTTONUP, 0, on);
  }
  for (TKWOPageControl* pc : g.Controls) pc->SetBoolean(5, true);
  RedrawWindow(g.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
}
