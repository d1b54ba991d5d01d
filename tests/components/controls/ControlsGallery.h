// The gallery of the library's control bases, shared by the reviewed screenshots, the leak test and
// the timed report: bevel panels in their modes, flat frames at rest, hovered and focused, a size
// grip, and transparent windowless children over a panel that passes on a form-level provider's
// background. UseGallery exercises it (hover, focus, caret, flat frames, recreated windows).
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOCaret.h"
#include "components/controls/KWOPanel.h"

#include <memory>
#include <vector>

// A non-visual component that provides a background: a bitmap (24 or 32 bits a pixel) whose
// pixel (x, y) is RGB(x, y, 77) (each part modulo 256), as a form-level provider.
class TGalleryBackProvider : public TComponent, public IKWOBackground {
public:
  explicit TGalleryBackProvider(TComponent* owner, int width = 400, int height = 300, TPixelFormat format = pf24bit)
      : TComponent(owner) {
    bitmap_->SetPixelFormat(format);
    bitmap_->SetSize(width, height);
    const int bytes = format == pf32bit ? 4 : 3;
    for (int y = 0; y < height; ++y) {
      auto* row = static_cast<unsigned char*>(bitmap_->ScanLine(y));
      for (int x = 0; x < width; ++x) {
        row[bytes * x] = 77;  // blue, green, red
        row[bytes * x + 1] = static_cast<unsigned char>(y);
        row[bytes * x + 2] = static_cast<unsigned char>(x);
      }
    }
  }
  bool Check = true;
  int Updates = 0;

  bool GetInterface(const TGUID& iid, void*& object) override {
    if (iid == IKWOBackground::IID) {
      object = static_cast<IKWOBackground*>(this);
      return true;
    }
    return TComponent::GetInterface(iid, object);
  }
  TBitmap* BackBitmap() override { return bitmap_.get(); }
  bool BackBitmapCheck() override { return Check; }
  bool BackDrawArea(TCanvas*, const TRect&, const TPoint&, std::uint16_t) override { return false; }
  bool isTransparentSet() override { return true; }
  TPoint BackMapPoint(const TPoint& p) override { return p; }
  HPALETTE BackBitmapPalette() override { return nullptr; }
  void BackUpdate() override { ++Updates; }
  TControl* BackControl(int) override { return nullptr; }
  int BackControlCount() override { return 0; }

private:
  std::unique_ptr<TBitmap> bitmap_ = std::make_unique<TBitmap>();
};

// The colour the provider's bitmap has at (x, y).
inline COLORREF ProviderPixel(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 77); }

// A windowless child that copies the background behind it when transparent, else fills itself
// with its Color; with Frame, a dark frame shows where it lies.
class TGalleryDot : public TKWOBaseGraphicControl {
public:
  explicit TGalleryDot(TComponent* owner) : TKWOBaseGraphicControl(owner) {}
  bool Frame = true;

protected:
  void Paint() override {
    if (!CheckOptimized() || !BackDrawArea(Canvas(), ClientRect(), TPoint(0, 0), 0)) FillControl();
    if (!Frame) return;
    Canvas()->Brush()->SetColor(clNavy);
    Canvas()->FrameRect(ClientRect());
  }
};

// A windowed control of the windowed base with a client edge, the frame its flat border takes over.
class TGalleryBox : public TKWOCustomControl {
public:
  explicit TGalleryBox(TComponent* owner) : TKWOCustomControl(owner) { SetTabStop(true); }

protected:
  void CreateParams(TCreateParams& params) override {
    TKWOCustomControl::CreateParams(params);
    params.ExStyle |= WS_EX_CLIENTEDGE;
  }
};

// A panel that passes its background on.
class TGalleryPanel : public TKWOCustomPanel {
public:
  explicit TGalleryPanel(TComponent* owner) : TKWOCustomPanel(owner) {}
};

// A bevel panel of the gallery.
class TGalleryBevelPanel : public TKWOCustomBevelPanel {
public:
  explicit TGalleryBevelPanel(TComponent* owner) : TKWOCustomBevelPanel(owner) { SetTabStop(true); }
};

struct TGallery {
  TForm* Form = nullptr;
  std::vector<TGalleryBevelPanel*> Bevels;  // one per mode, then one with a grip
  TGalleryBevelPanel* FlatBevelRest = nullptr;
  TGalleryBevelPanel* FlatBevelHovered = nullptr;
  TGalleryBackProvider* Provider = nullptr;
  TGalleryPanel* Glass = nullptr;
  std::vector<TGalleryDot*> Dots;
  TGalleryBox* FlatRest = nullptr;
  TGalleryBox* FlatFocused = nullptr;
  TGalleryBox* Plain = nullptr;
};

template <class T>
T* GalleryPlace(TGallery& g, TWinControl* parent, int left, int top, int width, int height, const char* name) {
  auto* c = new T(g.Form);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height);
  return c;
}

// The gallery form, shown, with its focused flat box focused.
inline TGallery MakeGallery() {
  TGallery g;
  g.Form = new TForm(nullptr);
  g.Form->SetBorderStyle(bsDialog);
  g.Form->SetCaption(u8"Галерея");
  g.Form->SetBounds(80, 80, 600, 380);
  g.Form->Font()->SetName("Tahoma");
  g.Form->Font()->SetHeight(-11);
  g.Provider = new TGalleryBackProvider(g.Form, 600, 380);

  // The bevel modes: a custom pair of bevels, the standard frame, an edge, the window's border; then
  // an edge with the size grip.
  const auto bevel = [&](int left, int top, int width, const char* name) {
    auto* p = GalleryPlace<TGalleryBevelPanel>(g, g.Form, left, top, width, 60, name);
    g.Bevels.push_back(p);
    return p->Bevel();
  };
  TKWOBevel* custom = bevel(10, 10, 90, "BevelCustom");
  custom->SetStyleOuter(bvRaised);
  custom->SetWidth(1, 2);
  custom->SetStyleInner(bvFrameLowered);
  custom->SetBorderWidth(2);
  bevel(110, 10, 90, "BevelStandard")->SetMode(bmStandard);
  bevel(210, 10, 90, "BevelEdge")->SetMode(bmEdge);
  bevel(310, 10, 90, "BevelWindows")->SetMode(bmWindows);
  bevel(410, 10, 170, "BevelGrip")->SetMode(bmEdge);
  g.Bevels.back()->SetShowGrip(true);

  // Flat bevel panels: at rest, and hovered (HoverGallery).
  g.FlatBevelRest = GalleryPlace<TGalleryBevelPanel>(g, g.Form, 310, 190, 130, 60, "FlatBevelRest");
  g.FlatBevelHovered = GalleryPlace<TGalleryBevelPanel>(g, g.Form, 450, 190, 130, 60, "FlatBevelHovered");
  for (TGalleryBevelPanel* p : {g.FlatBevelRest, g.FlatBevelHovered}) {
    p->Bevel()->SetMode(bmEdge);
    p->Bevel()->SetEdgeStyle(etSunken);
    p->SetFlat(true);
  }

  // Flat frames at rest and focused, beside a plain client edge.
  g.FlatRest = GalleryPlace<TGalleryBox>(g, g.Form, 10, 80, 120, 40, "FlatRest");
  g.FlatRest->SetFlat(true);
  g.FlatFocused = GalleryPlace<TGalleryBox>(g, g.Form, 140, 80, 120, 40, "FlatFocused");
  g.FlatFocused->SetFlat(true);
  g.Plain = GalleryPlace<TGalleryBox>(g, g.Form, 270, 80, 120, 40, "Plain");

  // A transparent panel over the form-level provider, with transparent and opaque children.
  g.Glass = GalleryPlace<TGalleryPanel>(g, g.Form, 10, 190, 280, 140, "Glass");
  g.Glass->SetTransparent(true);
  for (int i = 0; i < 8; ++i) {
    auto* dot = GalleryPlace<TGalleryDot>(g, g.Glass, 10 + (i % 4) * 66, 15 + (i / 4) * 60, 50, 40,
                                          (std::string("Dot") + std::to_string(i)).c_str());
    dot->SetColor(i % 2 ? clMaroon : clTeal);
    dot->SetTransparent(i < 6);
    g.Dots.push_back(dot);
  }

  g.Form->Show();
  SetForegroundWindow(g.Form->Handle());
  g.FlatFocused->SetFocus();
  Application->ProcessMessages();
  return g;
}

inline void FreeGallery(const TGallery& g) { delete g.Form; }

// The mouse enters the gallery's hovered controls (as the application tells them).
inline void HoverGallery(TGallery& g) { g.FlatBevelHovered->Perform(CM_MOUSEENTER); }

// Uses every part once: hover, focus, the caret, flat frames switched, windows recreated, the
// transparent children repainted.
inline void UseGallery(TGallery& g) {
  for (TGalleryBox* box : {g.FlatRest, g.FlatFocused, g.Plain}) {
    box->Perform(CM_MOUSEENTER);
    box->Perform(CM_MOUSELEAVE);
    box->SetFocus();
    TKWOCaret caret(box);
    caret.SetBlinkRate(530);
    caret.BuildCaret();
    caret.Enable();
    caret.SetCaretPos(3, 3);
    caret.Disable();
    caret.DestroyCaret();
    box->SetFlat(!box->Flat());
    box->SetFlat(!box->Flat());
  }
  for (TGalleryBevelPanel* p : {g.FlatBevelRest, g.FlatBevelHovered}) {
    p->Perform(CM_MOUSEENTER);
    p->Perform(CM_MOUSELEAVE);
    p->SetFocus();
  }
  for (TGalleryBevelPanel* p : g.Bevels) {
    const TKWOBevelMode mode = p->Bevel()->Mode();
    p->Bevel()->SetMode(mode == bmWindows ? bmEdge : bmWindows);  // the window made again
    p->Bevel()->SetMode(mode);
  }
  for (TGalleryDot* dot : g.Dots) {
    dot->Perform(CM_MOUSEENTER);
    dot->Perform(CM_MOUSELEAVE);
  }
  g.Glass->SetTransparent(false);
  g.Glass->SetTransparent(true);
  RedrawWindow(g.Form->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  Application->ProcessMessages();
}
