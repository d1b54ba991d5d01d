// The library's scroll box: TKWOCustomScrollBox over the class library's TScrollBox, with a bevel
// painted in the window's frame (TKWOScrollBoxBevel), a one-pixel themed border, transparency
// towards its parent with throttled repainting while scrolling, OnScroll, and SaveResources, which
// frees the windows of children scrolled out of view; TKWOScrollBox publishes it. The main window's
// 32 channel rows live in one.
//
// Frame. In bevel mode bmWindows the window's border is the frame (a client edge with new-style
// controls and Ctl3D, else a plain border); themed with Ctl3D it is a one-pixel ring of the theme's
// edit border (under ttmNative the renderer's sunken edit edge); otherwise the bevel's extents
// narrow the client area and the bevel is painted in the frame. BorderStyle is always bsNone.
//
// Transparency. A transparent box whose parent chain provides a background fills its client area
// from it, and repaints on scrolling as TKWOScrollThrottle says (KWOScrollBoxRules.h), telling its
// children CMKWOSCROLLBOXSCROLLEVENT; it answers IKWOBackground for its transparent children.
//
// SaveResources. After a scroll and on the first paint, the windowed children that lie wholly out
// of the client area lose their windows (KWOFreeResources) and those in view without one get it
// back; the box's own window is then made again once the message being handled is done (posted),
// never inside its own paint or scroll message.
#pragma once

#include "classlib/visual/Forms.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/controls/KWOScrollBoxRules.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/ThemedElements.h"
#include "components/runtime/KWOControlMessages.h"

#include <memory>

// The bevel of a scroll box: bmWindows, the window's border standing for the frame.
class TKWOScrollBoxBevel : public TKWOBevel {
  KESTRUM_CLASS(TKWOScrollBoxBevel, TKWOBevel)

public:
  explicit TKWOScrollBoxBevel(TPersistent* owner);
};

class TKWOCustomScrollBox : public TScrollBox, public IKWOBackground {
  KESTRUM_CLASS(TKWOCustomScrollBox, TScrollBox)
  KESTRUM_MESSAGE_MAP(TKWOCustomScrollBox, TScrollBox, {::CMKWOThemeChanged, &TKWOCustomScrollBox::CMKWOThemeChanged},
                      {kRecreateMessage, &TKWOCustomScrollBox::WMKWORecreate})

public:
  // Accepts controls, 185 x 41, Ctl3D, ttmPlatform.
  explicit TKWOCustomScrollBox(TComponent* owner);
  ~TKWOCustomScrollBox() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  TKWOScrollBoxBevel* Bevel() const { return bevel_.get(); }
  // Assigns, then CMKWOBevelChanged.
  void SetBevel(TKWOBevel* value);
  TBorderStyle BorderStyle() const { return bsNone; }
  void SetBorderStyle(TBorderStyle) {}
  bool Transparent() const { return transparent_; }
  // Opaque or not, the window made again, CMTRANSPARENTCHANGED.
  void SetTransparent(bool value);
  bool InstantUpdate() const { return instantUpdate_; }
  void SetInstantUpdate(bool value) { instantUpdate_ = value; }
  bool FullRepaint() const { return fullRepaint_; }
  void SetFullRepaint(bool value) { fullRepaint_ = value; }
  int Delta() const { return throttle_.Delta(); }
  // 0 changes nothing; values above 255 are 255.
  void SetDelta(int value);
  bool SaveResources() const { return saveResources_; }
  // Stores it; true frees the windows out of view at once.
  void SetSaveResources(bool value);
  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  void SetThemeMode(TKWOThemeMode value);
  bool CtlXP() const { return themeMode_ == ttmPlatform; }
  void SetCtlXP(bool value) { SetThemeMode(KWOThemeModeOfCtlXP(value)); }
  TKWOThemeMode UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }
  bool IsThemed() const { return UseThemeMode() != ttmNone; }
  // Whether the window exists and shows both scroll bars.
  bool ScrollBarsVisible();

  // The bevel: the window made again; anything else: the frame and the client repainted.
  virtual void GetChange(TObject* sender);

  // IKWOBackground: the parent chain's background, with the box's offset in it.
  bool BackBitmapCheck() override;
  TBitmap* BackBitmap() override;
  HPALETTE BackBitmapPalette() override;
  // Repaints the box, then its providing children.
  void BackUpdate() override;
  bool isTransparentSet() override { return transparent_; }
  // point mapped by the parent chain, then moved inside the frame (the bevel's extent; in bmWindows
  // without one, 1 themed or without Ctl3D, else 2); unchanged without a background.
  TPoint BackMapPoint(const TPoint& point) override;
  bool BackDrawArea(TCanvas* canvas, const TRect& rect, const TPoint& point, std::uint16_t flags) override;
  TControl* BackControl(int index) override { return Controls(index); }
  int BackControlCount() override { return ControlCount(); }

  TNotifyEvent OnPaint;
  // After a scroll message that moved its bar.
  TNotifyEvent OnScroll;

protected:
  static constexpr unsigned kRecreateMessage = 0x0400 + 0x2F01;  // WM_USER-based, posted to itself

  void DefineProperties(TFiler* filer) override;
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void PaintWindow(HDC dc) override;
  virtual void Paint();
  // Recreates the window and tells the children CMKWOThemeChanged (not while loading or reading).
  virtual void DoThemeChanged();
  // The frame: the theme's edit border in a one-pixel ring, or the bevel.
  virtual void PaintBevel();
  // Frees the windows of the children out of view and gives windows back to those in view.
  void DestroyHandleForInvisibleControls();

  void WMNCCalcSize(TWMNCCalcSize& message) override;
  void WMNCPaint(TMessage& message) override;
  void WMNCHitTest(TWMNCHitTest& message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  void WMPaint(TWMPaint& message) override;
  void WMSize(TWMSize& message) override;
  void WMMove(TWMMove& message) override;
  void WMHScroll(TWMScroll& message) override;
  void WMVScroll(TWMScroll& message) override;
  void WMThemeChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMParentColorChanged(TMessage& message) override;
  void CMCtl3DChanged(TMessage& message) override;
  virtual void CMKWOThemeChanged(TMessage& message);
  // The recreation SaveResources posted.
  virtual void WMKWORecreate(TMessage& message);

private:
  void readCtlXP(TReader* reader);
  void scrolled(TWMScroll& message, TControlScrollBar* bar, bool vertical);
  bool withBack();
  void colorChanged();

  std::unique_ptr<TKWOScrollBoxBevel> bevel_;
  std::unique_ptr<TControlCanvas> canvas_;
  bool transparent_ = false;
  bool instantUpdate_ = true;
  bool fullRepaint_ = false;
  TKWOScrollThrottle throttle_;
  bool saveResources_ = false;
  bool firstPaintDone_ = false;
  bool recreatePosted_ = false;
  bool themeGlobalMode_ = false;
  TKWOThemeMode themeMode_ = ttmPlatform;
};

class TKWOScrollBox : public TKWOCustomScrollBox {
  KESTRUM_CLASS(TKWOScrollBox, TKWOCustomScrollBox)

public:
  explicit TKWOScrollBox(TComponent* owner) : TKWOCustomScrollBox(owner) {}
};
