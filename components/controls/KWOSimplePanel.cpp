// The simple panel.
#include "components/controls/KWOSimplePanel.h"

#include "classlib/core/WinApi.h"

void TKWOSimplePanel::Publish(TPublisher<TKWOSimplePanel>& p) {
  p.Property("ParentBackground", &TKWOSimplePanel::ParentBackground, &TKWOSimplePanel::SetParentBackground)
      .Default(false);
  p.Property("UseDockManager", &TKWOSimplePanel::UseDockManager, &TKWOSimplePanel::SetUseDockManager).Default(false);
  p.Property("DockSite", &TKWOSimplePanel::DockSite, &TKWOSimplePanel::SetDockSite).Default(false);
  p.Property("OnDockDrop", &TKWOSimplePanel::OnDockDrop);
  p.Property("OnDockOver", &TKWOSimplePanel::OnDockOver);
  p.Property("OnGetSiteInfo", &TKWOSimplePanel::OnGetSiteInfo);
  p.Property("OnUnDock", &TKWOSimplePanel::OnUnDock);
}

TKWOSimplePanel::TKWOSimplePanel(TComponent* owner) : TKWOCustomBevelPanel(owner) {
  TControlStyle style = ControlStyle();
  style << csOpaque;
  SetControlStyle(style);
  BeginUpdate();
  SetParentBackground(false);
  EndUpdate(false);
}

void TKWOSimplePanel::AlignControls(TControl* control, TRect& rect) {
  if (SizeGrip()) rect.Bottom -= GripRoom;
  TKWOCustomBevelPanel::AlignControls(control, rect);
}

void TKWOSimplePanel::CMCtl3DChanged(TMessage& message) {
  if (NewStyleControls && GetBevel()->Mode() == bmWindows) {
    RecreateWnd();
    return;
  }
  TKWOCustomBevelPanel::CMCtl3DChanged(message);
}

void TKWOSimplePanel::WMNCCalcSize(TWMNCCalcSize& message) {
  TKWOCustomBevelPanel::WMNCCalcSize(message);
  if (!themedRing()) return;
  // Either form of the message leaves the client area in its first rectangle.
  RECT* client = static_cast<RECT*>(message.CalcSizeParams);
  InflateRect(client, -1, -1);
}

void TKWOSimplePanel::WMNCPaint(TMessage& message) {
  TKWOCustomBevelPanel::WMNCPaint(message);
  if (!themedRing() || ComponentState().Contains(csLoading) || !IsWindowVisible(Handle())) return;
  HDC dc = GetWindowDC(Handle());
  if (!dc) return;
  TCanvas ring;
  ring.SetHandle(dc);
  const int width = Width(), height = Height();
  HRGN outer = CreateRectRgn(0, 0, width, height);
  HRGN inner = CreateRectRgn(1, 1, width - 1, height - 1);
  CombineRgn(outer, outer, inner, RGN_DIFF);
  SelectClipRgn(dc, outer);
  DrawThemeBevel(UseThemeMode(), &ring, TRect(0, 0, width, height));
  SelectClipRgn(dc, nullptr);
  DeleteObject(inner);
  DeleteObject(outer);
  ring.SetHandle(nullptr);
  ReleaseDC(Handle(), dc);
}

void TKWOSimplePanel::WMSize(TWMSize& message) {
  TKWOCustomBevelPanel::WMSize(message);
  if (themedRing() && HandleAllocated()) Perform(WM_NCPAINT, 1, 0);
}
