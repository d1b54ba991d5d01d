// The parent panel.
#include "components/controls/KWOParentPanel.h"

#include "classlib/core/WinApi.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOCustomImageListWindows.h"
#include "components/runtime/KWOSysInfo.h"

namespace {

// Image-list drawing: clipped to the rectangle, with the palette realised.
constexpr unsigned kDrawClipped = 0x20;
constexpr unsigned kDrawRealisePalette = 0x1000;

}  // namespace

void TKWOCustomParentPanel::Publish(TPublisher<TKWOCustomParentPanel>&) {}

TKWOCustomParentPanel::TKWOCustomParentPanel(TComponent* owner) : TKWOCustomBevelPanel(owner) {}

TKWOCustomParentPanel::~TKWOCustomParentPanel() = default;

// True while changes must not be acted on, because the properties are still being read or the
// panel is going away.
bool TKWOCustomParentPanel::quiet() const {
  const TComponentState state = ComponentState();
  return state.Contains(csLoading) || state.Contains(csReading) || state.Contains(csDestroying);
}

void TKWOCustomParentPanel::SetFDSupport(bool value) {
  if (fdSupport_ == value) return;
  fdSupport_ = value;
  // The switch decides whether the background comes from the form host or the parent chain, so
  // everything showing it must be refreshed.
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning)) BackUpdate();
}

// The host is looked for exactly two levels up, at the parent's parent. GetInterface fills an
// untyped pointer, so it has to be cast to the same interface whose IID was asked for. Null when
// either level is absent or the interface is not offered.
IKWOBackground* TKWOCustomParentPanel::formHost() {
  TWinControl* parent = Parent();
  TWinControl* host = parent ? parent->Parent() : nullptr;
  void* object = nullptr;
  if (!host || !host->GetInterface(IKWOFormHost::IID, object)) return nullptr;
  return static_cast<IKWOFormHost*>(object)->FormHostBackground();
}

// Unlike formBack, this does not ask whether the host has a bitmap yet, so CMKWOBackChanged also
// reacts when the host has just lost its bitmap.
bool TKWOCustomParentPanel::FormDispSupport() { return fdSupport_ && Transparent() && formHost(); }

IKWOBackground* TKWOCustomParentPanel::formBack() {
  if (!fdSupport_ || !Transparent()) return nullptr;
  IKWOBackground* host = formHost();
  return host && host->BackBitmap() ? host : nullptr;
}

void TKWOCustomParentPanel::CreateBack(bool force) {
  // Nothing to hold: an opaque panel without an image, or a transparent one that does not pass its
  // bitmap effects on (its children then copy the parent chain's bitmap themselves).
  const bool transparent = GetTransparent();
  // The condition reads differently for the two kinds: transparent needs effects that are both
  // passed on and enabled, opaque needs an image. Dropping back_ matters, since the background
  // methods take its presence as the sign that the panel has its own picture.
  if (transparent ? !(PassBackFX() && GetBackFX()->Enabled()) : IMLEmpty()) {
    back_.reset();
    return;
  }
  if (!back_) back_ = std::make_unique<TBitmap>();
  const TRect client = ClientRect();
  // The bitmap does not shrink with the panel: one of 200 by 100 is kept for a client area of 150
  // by 80, but 220 by 80 has it drawn again.
  if (!force && client.Right <= back_->Width() && client.Bottom <= back_->Height()) return;
  if (transparent) {
    createBackBehind();
    return;
  }
  back_->SetSize(Width(), Height());
  unsigned mode = kDrawClipped;
  const bool autoRealize = KWOApplication && KWOApplication->Options.Contains(aoAutoRealizePalette);
  // The palette flag is left out only when the application realises palettes itself and the depth
  // is at most 8 bits. At 24 bits, or without that option, it is set.
  if (!(autoRealize && KWOSIColorDepth() < 9)) mode |= kDrawRealisePalette;
  KWOIMLClipDraw(back_->Canvas(), TRect(0, 0, back_->Width(), back_->Height()), mode, 0, clNone, ImageList(),
                 ListIndex(), ImageIndex());
}

void TKWOCustomParentPanel::createBackBehind() {
  // The background behind the panel as the form host or the parent chain gives it, unaltered: the
  // children take it with the effects passed on to them.
  back_.reset();
  // With back_ gone, BackBitmap and BackDrawArea reach past the panel to the host or parent chain;
  // otherwise the old picture would be copied into the new one. If either finds nothing, back_
  // stays null.
  if (!BackBitmap()) return;
  TBitmap behind;
  behind.SetSize(Width() + 1, Height() + 1);
  if (!BackDrawArea(behind.Canvas(), ClientRect(), TPoint(0, 0), 0)) return;
  back_ = std::make_unique<TBitmap>();
  back_->Assign(&behind);
}

TBitmap* TKWOCustomParentPanel::BackBitmap() {
  // Host first, then the own bitmap, then the parent chain. BackMapPoint must keep the same order,
  // or a point would be mapped for one bitmap and used on another.
  if (IKWOBackground* host = formBack()) return host->BackBitmap();
  if (back_) return back_.get();
  return TKWOCustomBevelPanel::BackBitmap();
}

bool TKWOCustomParentPanel::BackBitmapCheck() {
  // An opaque panel hides what is behind it, so only a bitmap of its own counts.
  if (!Transparent()) return back_ != nullptr;
  if (formBack()) return true;
  return TKWOCustomBevelPanel::BackBitmapCheck();
}

TPoint TKWOCustomParentPanel::BackMapPoint(const TPoint& point) {
  if (formBack()) return KWOBackMapPoint(Parent(), point);
  // The own bitmap begins at the panel's corner, so panel coordinates already fit it.
  if (back_) return point;
  return TKWOCustomBevelPanel::BackMapPoint(point);
}

bool TKWOCustomParentPanel::BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) {
  if (ComponentState().Contains(csLoading)) return false;
  if (IKWOBackground* host = formBack()) {
    // A host that declines is not the end: the panel's own bitmap or the inherited drawing is
    // tried next.
    if (host->BackDrawArea(canvas, dest, BackMapPoint(point), 0)) return true;
  }
  if (!back_) return TKWOCustomBevelPanel::BackDrawArea(canvas, dest, point, flags);
  TRect to = dest;
  TPoint from(dest.Left + point.x, dest.Top + point.y);
  // An empty dest stands for whatever the canvas is clipped to, copied from the same coordinates
  // in the bitmap.
  if (dest.IsEmpty()) {
    to = canvas->ClipRect();
    from = TPoint(to.Left, to.Top);
  }
  // The palette has to be in the device context before the copy for the colours to be matched
  // against it.
  if (HPALETTE palette = BackBitmapPalette()) {
    SelectPalette(canvas->Handle(), palette, FALSE);
    RealizePalette(canvas->Handle());
  }
  KWOCopyBackRect(canvas, to, BackBitmap(), from);
  return true;
}

void TKWOCustomParentPanel::BackUpdate() {
  // The stored copy is rebuilt before the base refreshes the children, who would otherwise take
  // the old background from it.
  if (PassBackFX()) CreateBack(true);
  TKWOCustomBevelPanel::BackUpdate();
}

bool TKWOCustomParentPanel::CheckOptimized() { return back_ || BackBitmapCheck(); }

bool TKWOCustomParentPanel::GetEmpty() { return TKWOCustomBevelPanel::GetEmpty() && IMLEmpty(); }

HPALETTE TKWOCustomParentPanel::GetPalette() {
  if (IMLEmpty()) return nullptr;
  return KWOIMLPalette(ImageList(), ListIndex());
}

void TKWOCustomParentPanel::GetChange(TObject* sender) {
  if (quiet()) return;
  // CreateBack is virtual, so a derived panel redraws its own kind of face here. It runs before
  // either way of repainting, which then shows the new bitmap.
  CreateBack(true);
  // The bevel panel shows a bevel's change: a new mode makes the window again (CMKWOBevelChanged,
  // held back by an update bracket), anything else repaints.
  if (sender == Bevel()) {
    TKWOCustomBevelPanel::GetChange(sender);
    return;
  }
  if (ChangesShow()) Invalidate();
}

void TKWOCustomParentPanel::Loaded() {
  TKWOCustomBevelPanel::Loaded();
  // GetChange and WMSize skip the bitmap during loading, so it is made here. The inherited Loaded
  // goes first because BackDrawArea refuses while csLoading is set.
  CreateBack(true);
}

void TKWOCustomParentPanel::FillControl() {
  // If no background can be copied, the base fills the panel, so the face is never left unpainted.
  if (CheckOptimized() && BackDrawArea(Canvas(), ClientRect(), TPoint(0, 0), 0)) return;
  TKWOCustomBevelPanel::FillControl();
}

void TKWOCustomParentPanel::Paint() {
  if (ComponentState().Contains(csLoading)) return;
  FillControl();
  if (!GetEmpty()) {
    GetBevel()->PaintBevel(Canvas(), ClientRect(), true);
    return;
  }
  if (!ComponentState().Contains(csDesigning)) return;
  TCanvas* canvas = Canvas();
  canvas->Pen()->SetColor(clBlack);
  canvas->Pen()->SetStyle(psDash);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(0, 0, Width(), Height());
}

void TKWOCustomParentPanel::GetIMLChange(TObject* sender) {
  GetChange(sender);
  BackUpdate();
}

void TKWOCustomParentPanel::DoForwardBackFX() { GetChange(nullptr); }

void TKWOCustomParentPanel::WMSize(TWMSize& message) {
  // Without force, a bitmap that is still large enough is kept. It is brought up to size before
  // the base handles the message, so painting set off there finds it ready.
  if (!ComponentState().Contains(csLoading)) CreateBack(false);
  TKWOCustomBevelPanel::WMSize(message);
}

void TKWOCustomParentPanel::CMKWOBackChanged(TMessage& message) {
  if (quiet()) return;
  if (FormDispSupport()) BackUpdate();
  else TKWOCustomBevelPanel::CMKWOBackChanged(message);
}

// Gives derived panels the bitmap to draw on, created if needed. back_ keeps ownership, so the
// pointer must not be deleted or held across a call that may drop the bitmap, such as CreateBack.
TBitmap* TKWOCustomParentPanel::MakeOwnBack() {
  if (!back_) back_ = std::make_unique<TBitmap>();
  return back_.get();
}
