// Timed report (not a test) of the library's controls beside what they stand in for, each row the
// best of several runs with the ratio printed:
//   - 200 transparent windowless children over a provider's back bitmap, repainted, against the
//     same children opaque (each filling itself);
//   - 1,000 setter calls in one update bracket: the time, and the repaints they cost (one);
//   - 500 bevel panels (bmEdge, then bmWindows) against 500 of the class library's TPanel: made,
//     shown and first painted, then painted again;
//   - the controls gallery made, shown and freed 100 times, with the window and GDI object counts;
//   - a scroll box of 32 channel rows scrolled one line until repainted, against the class library's
//     TScrollBox with the same rows; the scroll-box gallery made, used and freed 20 times;
//   - buttons: 100 speed buttons, 200 push buttons and 200 check boxes against 300 of the class
//     library's TButton and 200 TCheckBox, made, shown and first painted; SetState on a row's 32
//     check boxes, painted, against TCheckBox::SetState; the START road (press and release until
//     repainted, SetPressed(false) until repainted);
//   - panels and groups: 50 simple panels, each with 4 labels, 2 group boxes and a radio group of 3
//     (550 controls with the groups' buttons), against the same of the class library's TPanel, TLabel
//     and TRadioButton, made, shown and first painted; 23 transparent labels over a parent panel's
//     back bitmap repainted, against the same labels opaque; ArrangeButtons of 32 items in 4 columns
//     and a caption-font change of 12 group boxes, timed;
//   - combo boxes: 200 TKWOComboBox (csDropDownList, 6 items, ItemHeight 18) against 200 of the class
//     library's TComboBox, made, shown and first painted; a drop-down opened until its list is painted;
//   - pages: switching between two of 4 sheets (the first holding 32 rows of 10 controls) until
//     repainted, against the same pages as the class library's TPanel switched by Visible; a tab
//     click (real mouse messages) until the new page is painted; the 4-tab tsNetTabs strip laid out
//     and painted; a 50-tab single line scrolled by one;
//   - edits: one key into a focused TKWOEdit of 30 and of 300 characters until painted, pSetText of
//     new numbers into 64 read-only value edits, painted, and 500 edits made, shown and first
//     painted, each against the class library's TEdit.
//   wine build/windows/tests/components/controls/components_controls_report.exe
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/TimedReport.h"
#include "tests/components/controls/ControlsGallery.h"
#include "tests/components/controls/ScrollBoxGallery.h"

#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOPanel.h"
#include "tests/components/controls/ButtonsGallery.h"
#include "tests/components/controls/PanelsGallery.h"
#include "tests/components/controls/ComboGallery.h"
#include "components/controls/KWOPageControl.h"
#include "components/controls/KWOEdit.h"

#include "classlib/visual/StdCtrls.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Handles messages until none is left (painting included).
void Settle() {
  Application->ProcessMessages();
  GdiFlush();
}

void Repaint(TWinControl* control) {
  RedrawWindow(control->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Settle();
}

// A windowless child that copies the background behind it when transparent, else fills itself.
class TReportChild : public TKWOBaseGraphicControl {
public:
  explicit TReportChild(TComponent* owner) : TKWOBaseGraphicControl(owner) {}
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    if (!CheckOptimized() || !BackDrawArea(Canvas(), ClientRect(), TPoint(0, 0), 0)) FillControl();
  }
};

// A form of 200 children, 20 x 10 of 30 x 30 pixels, over a provider of the form's size.
TForm* makeChildrenForm(bool transparent) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 640, 360);
  new TGalleryBackProvider(form, 640, 360);
  for (int i = 0; i < 200; ++i) {
    auto* c = new TReportChild(form);
    c->SetParent(form);
    c->SetBounds((i % 20) * 31, (i / 20) * 31, 30, 30);
    c->SetColor(clSkyBlue);
    c->SetTransparent(transparent);
  }
  form->Show();
  Settle();
  return form;
}

// A windowed control whose index setter tells GetChange, and that counts its paints.
class TReportControl : public TKWOCustomControl {
public:
  explicit TReportControl(TComponent* owner) : TKWOCustomControl(owner) {}
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    TKWOCustomControl::Paint();
  }
};

// A form of 500 panels, 25 x 20 of 38 x 28 pixels, made by make (which sets the panel up).
TForm* makePanelsForm(const std::function<TWinControl*(TForm*)>& make) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 640);
  for (int i = 0; i < 500; ++i) {
    TWinControl* panel = make(form);
    panel->SetParent(form);
    panel->SetBounds((i % 25) * 40, (i / 25) * 30, 38, 28);
  }
  form->Show();
  Settle();
  return form;
}

// Prints the rows of one kind of panel against the class library's TPanel: the form of 500 made,
// shown and first painted (best of 10, freeing outside the time), then repainted (best of 25).
void comparePanels(const char* name, const std::function<TWinControl*(TForm*)>& make) {
  const auto makeTPanel = [](TForm* form) -> TWinControl* { return new TPanel(form); };
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int run = 0; run < 10; ++run) {
    TForm* ours = nullptr;
    TForm* theirs = nullptr;
    bestOurs = std::min(bestOurs, TimeOnce([&] { ours = makePanelsForm(make); }));
    bestTheirs = std::min(bestTheirs, TimeOnce([&] { theirs = makePanelsForm(makeTPanel); }));
    delete ours;
    delete theirs;
    Settle();
  }
  const std::string made = std::string(name) + "Made";
  std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/TPanel %.3f\n", ("BM_" + made + "_ours/500").c_str(),
              bestOurs * 1e3, ("BM_" + made + "_TPanel/500").c_str(), bestTheirs * 1e3, bestOurs / bestTheirs);
  TForm* ours = makePanelsForm(make);
  TForm* theirs = makePanelsForm(makeTPanel);
  CompareTimes((std::string(name) + "Repainted").c_str(), "TPanel", "/500", [&] { Repaint(ours); },
               [&] { Repaint(theirs); });
  delete ours;
  delete theirs;
  Settle();
}

// A form with one scroll box (made by make) of 32 rows of 24 pixels, 300 x 200, shown.
TForm* makeRowsForm(const std::function<TScrollBox*(TForm*)>& make, TScrollBox*& box) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 360, 260);
  box = make(form);
  box->SetParent(form);
  box->SetBounds(10, 10, 300, 200);
  box->VertScrollBar()->SetIncrement(24);
  for (int i = 0; i < 32; ++i) MakeGalleryRow(form, box, i, 270);
  form->Show();
  Settle();
  return form;
}

// One line down (or back up at the end), until the box has repainted.
void scrollOneLine(TScrollBox* box, int& step) {
  const bool down = (step++ / 8) % 2 == 0;
  SendMessageW(box->Handle(), WM_VSCROLL, down ? SB_LINEDOWN : SB_LINEUP, 0);
  SendMessageW(box->Handle(), WM_VSCROLL, SB_ENDSCROLL, 0);
  RedrawWindow(box->Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Settle();
}

// ---- buttons ----

// A form of 500 buttons in a grid of 25 columns, 38 x 24 pixels each, made by make(form, i).
TForm* makeButtonsForm(const std::function<TControl*(TForm*, int)>& make) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 560);
  for (int i = 0; i < 500; ++i) {
    TControl* c = make(form, i);
    c->SetParent(form);
    c->SetBounds((i % 25) * 40, (i / 25) * 26, 38, 24);
    c->SetCaption("Go");
  }
  form->Show();
  Settle();
  return form;
}

void reportButtons() {
  const auto ours = [](TForm* form, int i) -> TControl* {
    if (i < 100) return new TKWOSpeedButton(form);
    if (i < 300) return new TKWOButton(form);
    return new TKWOCheckBox(form);
  };
  const auto theirs = [](TForm* form, int i) -> TControl* {
    if (i < 300) return new TButton(form);
    return new TCheckBox(form);
  };
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int run = 0; run < 10; ++run) {
    TForm* a = nullptr;
    TForm* b = nullptr;
    bestOurs = std::min(bestOurs, TimeOnce([&] { a = makeButtonsForm(ours); }));
    bestTheirs = std::min(bestTheirs, TimeOnce([&] { b = makeButtonsForm(theirs); }));
    delete a;
    delete b;
    Settle();
  }
  std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/TButton+TCheckBox %.3f\n", "BM_ButtonsMade_ours/500",
              bestOurs * 1e3, "BM_ButtonsMade_TButton/500", bestTheirs * 1e3, bestOurs / bestTheirs);

  // A row's 32 check boxes switched and painted.
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 400, 700);
  std::vector<TKWOCheckBox*> rows;
  std::vector<TCheckBox*> plain;
  for (int i = 0; i < 32; ++i) {
    auto* box = new TKWOCheckBox(form);
    box->SetParent(form);
    box->SetBounds(10, i * 20, 120, 18);
    box->SetCaption("Channel");
    box->SetBool(2, true);
    box->SetGlyphSize(15);
    rows.push_back(box);
    auto* other = new TCheckBox(form);
    other->SetParent(form);
    other->SetBounds(200, i * 20, 120, 18);
    other->SetCaption("Channel");
    plain.push_back(other);
  }
  form->Show();
  Settle();
  bool on = false;
  CompareTimes(
      "RowCheckBoxesSetState", "TCheckBox", "/32",
      [&] {
        on = !on;
        for (TKWOCheckBox* box : rows) box->SetState(on ? cbChecked : cbUnchecked);
        Settle();
      },
      [&] {
        for (TCheckBox* box : plain) box->SetState(on ? cbChecked : cbUnchecked);
        Settle();
      });
  delete form;
  Settle();

  // The START road.
  TButtonsGallery g = MakeButtonsGallery();
  TGallerySpeedButton* start = g.Speed.back();
  start->SetGroupIndex(2);
  start->SetAllowAllUp(true);
  HWND window = g.Form->Handle();
  const LPARAM at = MAKELPARAM(start->Left() + 10, start->Top() + 10);
  double press = 1e9, release = 1e9;
  for (int run = 0; run < 25; ++run) {
    press = std::min(press, TimeOnce([&] {
                       SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
                       SendMessageW(window, WM_LBUTTONUP, 0, at);
                       UpdateWindow(window);
                     }));
    release = std::min(release, TimeOnce([&] {
                         start->SetPressed(false);
                         UpdateWindow(window);
                       }));
  }
  std::printf("START pressed and released, repainted: %.3f ms; SetPressed(false), repainted: %.3f ms (goal < 1 ms)\n",
              press * 1e3, release * 1e3);
  FreeButtonsGallery(g);
  Settle();
}

// ---- panels, group boxes, radio groups and labels ----

// 50 panels of 98 x 64 in 10 columns, each with 4 labels, 2 group boxes and a radio group of 3:
// ours (simple panels, labels, group boxes, radio groups) or the class library's (TPanel, TLabel,
// TPanel for a group box, a TPanel of 3 TRadioButton for a radio group).
TForm* makeGroupsForm(bool ours) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 360);
  for (int i = 0; i < 50; ++i) {
    TWinControl* panel = ours ? static_cast<TWinControl*>(new TKWOSimplePanel(form)) : new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds((i % 10) * 100, (i / 10) * 66, 98, 64);
    for (int l = 0; l < 4; ++l) {
      TControl* label = nullptr;
      if (ours) {
        auto* k = new TKWOLabel(form);
        k->SetBool(0, false);
        label = k;
      } else {
        label = new TLabel(form);
      }
      label->SetParent(panel);
      label->SetBounds(2, 2 + l * 15, 40, 14);
      label->SetText("Label");
    }
    for (int b = 0; b < 2; ++b) {
      TWinControl* box = ours ? static_cast<TWinControl*>(new TKWOGroupBox(form)) : new TPanel(form);
      box->SetParent(panel);
      box->SetBounds(44 + b * 26, 2, 25, 28);
      box->SetText("G");
    }
    if (ours) {
      auto* radio = new TKWORadioGroup(form);
      radio->SetParent(panel);
      radio->SetBounds(44, 31, 52, 31);
      for (const char* item : {"a", "b", "c"}) radio->Items()->Add(item);
      radio->SetItemIndex(0);
    } else {
      auto* radio = new TPanel(form);
      radio->SetParent(panel);
      radio->SetBounds(44, 31, 52, 31);
      for (int r = 0; r < 3; ++r) {
        auto* button = new TRadioButton(form);
        button->SetParent(radio);
        button->SetBounds(2, 1 + r * 10, 48, 10);
        button->SetText(r == 0 ? "a" : r == 1 ? "b" : "c");
      }
    }
  }
  form->Show();
  Settle();
  return form;
}

// ---- combo boxes ----

// A form of 200 combo boxes, 10 x 20 of 96 x 24 pixels, as the rows place them, made by make.
TForm* makeCombosForm(const std::function<TCustomComboBox*(TForm*)>& make) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 560);
  for (int i = 0; i < 200; ++i) {
    TCustomComboBox* c = make(form);
    c->SetParent(form);
    c->SetBounds((i % 10) * 98, (i / 10) * 26, 96, 24);
    c->SetStyle(csDropDownList);
    c->SetItemHeight(18);
    for (const char* item : {" 10.0B ", "  2.5B", "0.625B", "0.156B", "DC", "AC"}) c->Items()->Add(item);
    c->SetItemIndex(i % 6);
  }
  form->Show();
  Settle();
  return form;
}

// A parent panel holding an image and 23 labels over it, transparent (copying the panel's back
// bitmap) or opaque.
TForm* makeLabelsForm(bool transparent) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 500, 400);
  auto* images = new TImageList(form);
  images->SetSize(16, 16);
  TBitmap image;
  image.SetSize(16, 16);
  image.Canvas()->Brush()->SetColor(clSkyBlue);
  image.Canvas()->FillRect(TRect(0, 0, 16, 16));
  images->Add(&image, nullptr);
  auto* panel = new TKWOCustomParentPanel(form);
  panel->SetParent(form);
  panel->SetBounds(0, 0, 480, 360);
  panel->SetImageList(images);
  for (int i = 0; i < 23; ++i) {
    auto* label = new TKWOLabel(form);
    label->SetBool(0, false);
    label->SetParent(panel);
    label->SetBounds(8 + (i % 2) * 230, 8 + (i / 2) * 28, 220, 24);
    label->SetCaption("Channel value 12.345");
    label->SetTransparent(transparent);
  }
  form->Show();
  Settle();
  return form;
}

void reportPanels() {
  {
    double bestOurs = 1e9, bestTheirs = 1e9;
    for (int run = 0; run < 10; ++run) {
      TForm* ours = nullptr;
      TForm* theirs = nullptr;
      bestOurs = std::min(bestOurs, TimeOnce([&] { ours = makeGroupsForm(true); }));
      bestTheirs = std::min(bestTheirs, TimeOnce([&] { theirs = makeGroupsForm(false); }));
      delete ours;
      delete theirs;
      Settle();
    }
    std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/TPanel %.3f\n", "BM_PanelsAndGroupsMade_ours/550",
                bestOurs * 1e3, "BM_PanelsAndGroupsMade_TPanel/550", bestTheirs * 1e3, bestOurs / bestTheirs);
  }
  {
    TForm* transparent = makeLabelsForm(true);
    TForm* opaque = makeLabelsForm(false);
    CompareTimes(
        "TransparentLabels", "opaque", "/23", [&] { Repaint(transparent); }, [&] { Repaint(opaque); });
    delete transparent;
    delete opaque;
    Settle();
  }
  {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 700, 500);
    auto* radio = new TKWORadioGroup(form);
    radio->SetParent(form);
    radio->SetBounds(0, 0, 680, 480);
    radio->SetColumns(4);
    for (int i = 0; i < 32; ++i) radio->Items()->Add(("Item " + std::to_string(i)).c_str());
    std::vector<TKWOGroupBox*> boxes;
    for (int i = 0; i < 12; ++i) {
      auto* box = new TKWOGroupBox(form);
      box->SetParent(form);
      box->SetBounds((i % 6) * 110, 300 + (i / 6) * 90, 100, 80);
      box->SetCaption("Group");
      boxes.push_back(box);
    }
    form->Show();
    Settle();
    const double arrange = TimeOnce([&] {
      for (int i = 0; i < 100; ++i) radio->ArrangeButtons();
    });
    std::printf("BM_ArrangeButtons_ours/32x4       %9.3f ms each\n", arrange * 1e3 / 100);
    int size = 9;
    const double fontChange = TimeOnce([&] {
      for (int i = 0; i < 10; ++i) {
        form->Font()->SetSize(size = size == 9 ? 12 : 9);
        Settle();
      }
    });
    std::printf("BM_CaptionFontChange_ours/12      %9.3f ms each (12 group boxes, painted)\n", fontChange * 1e3 / 10);
    delete form;
    Settle();
  }
  {
    FreePanelsGallery(MakePanelsGallery());
    Settle();
    const int windowsBefore = CountThreadWindows(), gdiBefore = CountGdiObjects();
    const double seconds = TimeOnce([&] {
      for (int i = 0; i < 20; ++i) {
        TPanelsGallery g = MakePanelsGallery();
        UsePanelsGallery(g);
        FreePanelsGallery(g);
        Settle();
      }
    });
    std::printf("20 panels galleries made, used and freed in %.0f ms: windows %d -> %d, GDI objects %d -> %d\n",
                seconds * 1e3, windowsBefore, CountThreadWindows(), gdiBefore, CountGdiObjects());
  }
}

void reportCombos() {
  const auto ours = [](TForm* form) -> TCustomComboBox* { return new TKWOComboBox(form); };
  const auto theirs = [](TForm* form) -> TCustomComboBox* { return new TComboBox(form); };
  double bestOurs = 1e9, bestTheirs = 1e9;
  for (int run = 0; run < 10; ++run) {
    TForm* a = nullptr;
    TForm* b = nullptr;
    bestOurs = std::min(bestOurs, TimeOnce([&] { a = makeCombosForm(ours); }));
    bestTheirs = std::min(bestTheirs, TimeOnce([&] { b = makeCombosForm(theirs); }));
    delete a;
    delete b;
    Settle();
  }
  std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/TComboBox %.3f\n", "BM_ComboBoxesMade_ours/200",
              bestOurs * 1e3, "BM_ComboBoxesMade_TComboBox/200", bestTheirs * 1e3, bestOurs / bestTheirs);

  // One drop-down opened until its list is painted, then closed.
  TComboGallery g = MakeComboGallery();
  TKWOCustomComboBox* combo = g.Combos[0];
  double open = 1e9;
  for (int run = 0; run < 25; ++run) {
    open = std::min(open, TimeOnce([&] {
                      combo->SetDroppedDown(true);
                      UpdateWindow(combo->ListHandle());
                      Settle();
                    }));
    combo->SetDroppedDown(false);
    Settle();
  }
  std::printf("A drop-down opened until its list is painted: %.3f ms\n", open * 1e3);
  FreeComboGallery(g);
  Settle();
}

// ---- pages ----

// 32 rows of 10 controls (5 labels, 5 edits) on parent.
void fillRows(TForm* form, TWinControl* parent) {
  for (int r = 0; r < 32; ++r) {
    auto* row = new TPanel(form);
    row->SetParent(parent);
    row->SetBounds(0, r * 22, 760, 22);
    for (int c = 0; c < 10; ++c) {
      TControl* control = c % 2 ? static_cast<TControl*>(new TEdit(form)) : new TLabel(form);
      control->SetParent(row);
      control->SetBounds(4 + c * 75, 2, 70, 18);
    }
  }
}

void reportPages() {
  // Our pages.
  auto* oursForm = new TForm(nullptr);
  oursForm->SetBounds(0, 0, 800, 800);
  auto* pages = new TKWOPageControl(oursForm);
  pages->SetParent(oursForm);
  pages->SetAlign(alClient);
  pages->SetTabStyle(tsNetTabs);
  for (int i = 0; i < 4; ++i) {
    auto* sheet = new TKWOTabSheet(oursForm);
    sheet->SetCaption(("Page " + std::to_string(i + 1)).c_str());
    sheet->SetPageControl(pages);
    if (i == 0) fillRows(oursForm, sheet);
  }
  pages->SetActivePageIndex(0);
  oursForm->Show();
  Settle();
  // The class library's panels switched by Visible.
  auto* theirsForm = new TForm(nullptr);
  theirsForm->SetBounds(0, 0, 800, 800);
  std::vector<TPanel*> panels;
  for (int i = 0; i < 4; ++i) {
    auto* panel = new TPanel(theirsForm);
    panel->SetParent(theirsForm);
    panel->SetAlign(alClient);
    panel->SetVisible(i == 0);
    if (i == 0) fillRows(theirsForm, panel);
    panels.push_back(panel);
  }
  theirsForm->Show();
  Settle();
  CompareTimes(
      "PageSwitch", "TPanel", "/32x10",
      [&] {
        pages->SetActivePageIndex(1);
        UpdateWindow(oursForm->Handle());
        Settle();
        pages->SetActivePageIndex(0);
        Settle();
      },
      [&] {
        panels[1]->SetVisible(true);
        panels[0]->SetVisible(false);
        Settle();
        panels[0]->SetVisible(true);
        panels[1]->SetVisible(false);
        Settle();
      });
  delete theirsForm;
  Settle();

  pages->Repaint();
  double click = 1e9, strip = 1e9;
  for (int run = 0; run < 25; ++run) {
    const int target = run % 2 ? 0 : 2;
    const TRect tab = pages->TabRect(target);
    const LPARAM at = MAKELPARAM(tab.Left + 5, tab.Top + 5);
    click = std::min(click, TimeOnce([&] {
                       SendMessageW(pages->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
                       SendMessageW(pages->Handle(), WM_LBUTTONUP, 0, at);
                       Settle();
                     }));
    strip = std::min(strip, TimeOnce([&] {
                       RedrawWindow(pages->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                     }));
  }
  std::printf("Tab click until the new page is painted: %.3f ms; 4-tab tsNetTabs strip laid out and painted: %.3f ms\n",
              click * 1e3, strip * 1e3);
  delete oursForm;
  Settle();

  auto* lineForm = new TForm(nullptr);
  lineForm->SetBounds(0, 0, 600, 200);
  auto* line = new TKWOPageControl(lineForm);
  line->SetParent(lineForm);
  line->SetAlign(alClient);
  for (int i = 0; i < 50; ++i) {
    auto* sheet = new TKWOTabSheet(lineForm);
    sheet->SetCaption(("Channel " + std::to_string(i + 1)).c_str());
    sheet->SetPageControl(line);
  }
  lineForm->Show();
  Settle();
  double scroll = 1e9;
  for (int run = 0; run < 25; ++run) {
    scroll = std::min(scroll, TimeOnce([&] { line->ScrollTabs(run % 2 ? -1 : 1); }));
  }
  std::printf("A 50-tab single line scrolled by one tab: %.3f ms\n", scroll * 1e3);
  delete lineForm;
  Settle();
}

// ---- the edit against the class library's TEdit ----

// A form of count edits made by make, placed in rows of 10 (96 x 21 pixels), shown.
TForm* makeEditsForm(int count, const std::function<TWinControl*(TForm*)>& make, std::vector<TWinControl*>* edits) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 1000, 740);
  for (int i = 0; i < count; ++i) {
    TWinControl* edit = make(form);
    edit->SetParent(form);
    edit->SetBounds((i % 10) * 98, (i / 10) * 14 % 720, 96, 21);
    if (edits) edits->push_back(edit);
  }
  form->Show();
  Settle();
  return form;
}

void reportEdits() {
  const auto makeOurs = [](TForm* f) -> TWinControl* { return new TKWOEdit(f); };
  const auto makeTheirs = [](TForm* f) -> TWinControl* { return new TEdit(f); };
  // One key until painted, in a focused edit of 30 and of 300 characters.
  for (int length : {30, 300}) {
    std::vector<TWinControl*> ours, theirs;
    TForm* oursForm = makeEditsForm(1, makeOurs, &ours);
    TForm* theirsForm = makeEditsForm(1, makeTheirs, &theirs);
    const UnicodeString text(std::u16string(static_cast<std::size_t>(length), u'5'));
    static_cast<TKWOEdit*>(ours[0])->pSetText(text);
    theirs[0]->SetWideText(text);
    auto typeOne = [](TWinControl* edit, TForm* form) {
      if (GetFocus() != edit->Handle()) {
        SetForegroundWindow(form->Handle());
        edit->SetFocus();
        SendMessageW(edit->Handle(), WM_KEYDOWN, VK_END, 0);
        Settle();
      }
      SendMessageW(edit->Handle(), WM_CHAR, u'7', 0);
      SendMessageW(edit->Handle(), WM_KEYDOWN, VK_BACK, 0);
      UpdateWindow(edit->Handle());
      Settle();
    };
    CompareTimes("EditKeyToRepaint", "TEdit", length == 30 ? "/30" : "/300",
                 [&] { typeOne(ours[0], oursForm); }, [&] { typeOne(theirs[0], theirsForm); });
    delete oursForm;
    delete theirsForm;
    Settle();
  }
  // One block: new numbers into the 64 value fields of 32 channel rows, painted.
  {
    std::vector<TWinControl*> ours, theirs;
    TForm* oursForm = makeEditsForm(64, [](TForm* f) -> TWinControl* {
      auto* e = new TKWOEdit(f);
      e->SetBoolean(1, true);
      e->Caret()->SetCanEnable(false);
      return e;
    }, &ours);
    TForm* theirsForm = makeEditsForm(64, makeTheirs, &theirs);
    int block = 0;
    auto number = [](int block, int i) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.4f", (block * 64 + i) * 0.0137 - 3.0);
      return AnsiString(buffer);
    };
    int theirsBlock = 0;
    CompareTimes(
        "EditValueBlock", "TEdit", "/64",
        [&] {
          ++block;
          for (std::size_t i = 0; i < ours.size(); ++i)
            static_cast<TKWOEdit*>(ours[i])->pSetText(UnicodeString(number(block, static_cast<int>(i))));
          Settle();
        },
        [&] {
          ++theirsBlock;
          for (std::size_t i = 0; i < theirs.size(); ++i) theirs[i]->SetText(number(theirsBlock, static_cast<int>(i)));
          Settle();
        });
    delete oursForm;
    delete theirsForm;
    Settle();
  }
  // 500 edits made, shown and first painted.
  {
    double bestOurs = 1e9, bestTheirs = 1e9;
    for (int run = 0; run < 10; ++run) {
      TForm* ours = nullptr;
      TForm* theirs = nullptr;
      bestOurs = std::min(bestOurs, TimeOnce([&] { ours = makeEditsForm(500, makeOurs, nullptr); }));
      bestTheirs = std::min(bestTheirs, TimeOnce([&] { theirs = makeEditsForm(500, makeTheirs, nullptr); }));
      delete ours;
      delete theirs;
      Settle();
    }
    std::printf("%-32s %9.3f ms\n%-32s %9.3f ms\n  ratio ours/TEdit %.3f\n", "BM_EditsMade_ours/500", bestOurs * 1e3,
                "BM_EditsMade_TEdit/500", bestTheirs * 1e3, bestOurs / bestTheirs);
  }
}

}  // namespace

int main() {
  Application->Initialize();
  KWOStartControls();

  // ---- transparent children ----
  {
    TForm* transparent = makeChildrenForm(true);
    TForm* opaque = makeChildrenForm(false);
    CompareTimes(
        "TransparentChildren", "opaque", "/200", [&] { Repaint(transparent); }, [&] { Repaint(opaque); });
    delete transparent;
    delete opaque;
    Settle();
  }

  // ---- bevel panels against the class library's panel ----
  for (TKWOBevelMode mode : {bmEdge, bmWindows}) {
    comparePanels(mode == bmEdge ? "BevelPanelEdge" : "BevelPanelWindows", [mode](TForm* form) -> TWinControl* {
      auto* panel = new TKWOCustomBevelPanel(form);
      panel->Bevel()->SetMode(mode);
      return panel;
    });
  }

  // ---- one update bracket ----
  {
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto* images = new TImageList(form);
    auto* control = new TReportControl(form);
    control->SetParent(form);
    control->SetImageList(images);
    form->Show();
    Settle();
    const int before = control->Paints;
    const double seconds = TimeOnce([&] {
      control->BeginUpdate();
      for (int i = 1; i <= 1000; ++i) control->SetIndex(0, i);
      control->EndUpdate(true);
      Settle();
    });
    std::printf("BM_UpdateBracket_ours/1000        %9.3f ms, %d repaint(s)\n", seconds * 1e3, control->Paints - before);
    delete form;
    Settle();
  }

  // ---- the gallery, made and freed ----
  {
    FreeGallery(MakeGallery());  // once for the window classes, fonts and code paths
    Settle();
    const int windowsBefore = CountThreadWindows(), gdiBefore = CountGdiObjects();
    const double seconds = TimeOnce([&] {
      for (int i = 0; i < 100; ++i) {
        FreeGallery(MakeGallery());
        Settle();
      }
    });
    std::printf("100 galleries made, shown and freed in %.0f ms: windows %d -> %d, GDI objects %d -> %d\n",
                seconds * 1e3, windowsBefore, CountThreadWindows(), gdiBefore, CountGdiObjects());
  }

  // ---- the scroll box against the class library's ----
  {
    TScrollBox* ours = nullptr;
    TScrollBox* theirs = nullptr;
    TForm* oursForm = makeRowsForm([](TForm* f) -> TScrollBox* { return new TKWOScrollBox(f); }, ours);
    TForm* theirsForm = makeRowsForm([](TForm* f) { return new TScrollBox(f); }, theirs);
    int oursStep = 0, theirsStep = 0;
    CompareTimes(
        "ScrollBoxLine", "TScrollBox", "/32", [&] { scrollOneLine(ours, oursStep); },
        [&] { scrollOneLine(theirs, theirsStep); });
    delete oursForm;
    delete theirsForm;
    Settle();
  }
  {
    {  // once for the window classes, fonts and code paths
      TScrollGallery g = MakeScrollGallery();
      UseScrollGallery(g);
      FreeScrollGallery(g);
      Settle();
    }
    const int windowsBefore = CountThreadWindows(), gdiBefore = CountGdiObjects();
    const double seconds = TimeOnce([&] {
      for (int i = 0; i < 20; ++i) {
        TScrollGallery g = MakeScrollGallery();
        UseScrollGallery(g);
        FreeScrollGallery(g);
        Settle();
      }
    });
    std::printf("20 scroll-box galleries made, used and freed in %.0f ms: windows %d -> %d, GDI objects %d -> %d\n",
                seconds * 1e3, windowsBefore, CountThreadWindows(), gdiBefore, CountGdiObjects());
  }
  reportButtons();
  reportPanels();
  reportCombos();
  reportPages();
  reportEdits();
  KWOEndControls();
  return 0;
}
