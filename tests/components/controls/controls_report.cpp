// Timed report (not a test) of the library's controls beside what they stand in for, each row the
// best of several runs with the ratio printed:
//   - 200 transparent windowless children over a provider's back bitmap, repainted, against the
//     same children opaque (each filling itself);
//   - 1,000 setter calls in one update bracket: the time, and the repaints they cost (one);
//   - 500 bevel panels (bmEdge, then bmWindows) against 500 of the class library's TPanel: made,
//     shown and first painted, then painted again;
//   - the controls gallery made, shown and freed 100 times, with the window and GDI object counts.
//   wine build/windows/tests/components/controls/components_controls_report.exe
#include "tests/classlib/visual/ControlsTestUtil.h"
#include "tests/classlib/visual/TimedReport.h"
#include "tests/components/controls/ControlsGallery.h"

#include "classlib/visual/ExtCtrls.h"
#include "components/controls/KWOControlsUnits.h"
#include "components/controls/KWOPanel.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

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

}  // namespace

int main() {
  Application->Initialize();
  KWOStartControls();

  // ---- transparent children ----
  {
    TForm* transparent = makeChildrenForm(true);
    TForm* opaque = makeChildrenForm(false);
    CompareTimes("TransparentChildren", "opaque", "/200", [&] { Repaint(transparent); }, [&] { Repaint(opaque); });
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
  KWOEndControls();
  return 0;
}
