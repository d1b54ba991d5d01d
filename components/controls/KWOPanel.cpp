// The panel and the bevel panel.
#include "components/controls/KWOPanel.h"

#include "classlib/core/WinApi.h"

// ---------------------------------------------------------------------------------------------
// TKWOCustomPanel
// ---------------------------------------------------------------------------------------------

void TKWOCustomPanel::Publish(TPublisher<TKWOCustomPanel>&) {}

TKWOCustomPanel::TKWOCustomPanel(TComponent* owner) : TKWOCustomControl(owner) {
  TControlStyle style = ControlStyle();
  style << csAcceptsControls << csReplicatable;
  SetControlStyle(style);
}

bool TKWOCustomPanel::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

TBitmap* TKWOCustomPanel::BackBitmap() { return TKWOCustomControl::BackBitmap(); }

TPoint TKWOCustomPanel::BackMapPoint(const TPoint& point) {
  if (!BackBitmapCheck()) return point;
  TPoint q = KWOBackMapPoint(this, point);
  // The client area lies inside the window's border.
  const int width = Width(), height = Height(), clientWidth = ClientWidth(), clientHeight = ClientHeight();
  if (clientWidth != width) q.x += (width - clientWidth) / 2;
  if (clientHeight != height) q.y += (height - clientHeight) / 2;
  return q;
}

bool TKWOCustomPanel::BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return false;
  TBitmap* back = BackBitmap();
  if (!back) return false;
  const TPoint origin = BackMapPoint(TPoint(0, 0));
  KWOCopyBackRect(canvas, dest, back, TPoint(dest.Left + point.x + origin.x, dest.Top + point.y + origin.y));
  return true;
}

void TKWOCustomPanel::WMSize(TWMSize& message) { TKWOCustomControl::WMSize(message); }

void TKWOCustomPanel::WMMove(TWMMove& message) {
  TKWOCustomControl::WMMove(message);
  if (CheckOptimized()) BackUpdate();
}
