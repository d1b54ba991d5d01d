// The windowed control bases of the component library: TKWOBaseCustomControl (nested updates,
// change notification, mouse enter and exit events, a wide hint) and TKWOCustomControl
// (transparency over the parent's back bitmap, theming per control or globally, flat borders, an
// image-list reference, and moving, sizing and locking by the user). Panels, group boxes, edits,
// button controls, sheets and the status bar derive from them; neither is placed on a form itself.
// TKWOBasePopupMenu, the library's pop-up menu base, and TKWOBaseTreeView, its tree view base, add
// nothing to the class library's; TKWOBaseListView, its list view base, adds the theme modes.
//
// Updates. BeginUpdate and EndUpdate nest (a 16-bit count). Inside a bracket GetChange does
// nothing: the changes of appearance objects and setters are held back, and the outermost
// EndUpdate(true) repaints once (EndUpdate(true) with the count already 0 repaints too;
// EndUpdate(false) never does). GetChange also does nothing while loading, reading or destroying.
//
// Opaque state. A control is opaque (csOpaque) when it is not Transparent and not themed with
// ParentBackground; a change of that state sends CMTRANSPARENTCHANGED, on which a visible control
// recreates its window.
//
// Flat borders. A Flat control shows a border of the button face colour at rest (RestoreBorderBack)
// and its 3D or themed border when focused (RestoreBorderFront), drawn into the window's frame
// through the window device context.
//
// Face controller. A control handed a face controller registers with it, tells it of each change of
// its state (focus, mouse above, enabled) and asks it first, when painting, for the font, colours,
// fill, bevel and back effects of that state (the Get... queries); it answers the controller's
// questions about itself through IKWOFaceController.
//
// Moving and sizing. With AllowSizing the control answers WM_NCHITTEST with sizing codes within
// SizingBorder pixels of its edges (or only in the grip square with SizeGrip); with AllowMoving, with
// HTCAPTION inside GetMoveRect, unless aligned or ControlLocked. The system then moves or sizes the
// window; the next WM_MOVE fires OnMove.
//
// Messages introduced here (components/runtime/KWOControlMessages.h) are routed to virtual
// handlers of the same names: CMKWOAfterEnter and CMKWOAfterExit (posted to itself from the focus
// messages), CMKWOThemeChanged, CMTRANSPARENTCHANGED, CMKWOSCROLLBOXSCROLLEVENT, CMKWOBackChanged.
#pragma once

#include "classlib/visual/ComCtrls.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/ImgList.h"
#include "classlib/visual/Menus.h"
#include "components/controls/KWOBaseGraphicControl.h"
#include "components/graphics/KWOFaceControllerIntf.h"
#include "components/graphics/ThemedElements.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOControlMessages.h"

#include <cstdint>
#include <memory>

class TKWOBevel;
class TKWO3DCaption;
class TKWOFillObject;

// ---------------------------------------------------------------------------------------------
// TKWOBaseCustomControl
// ---------------------------------------------------------------------------------------------

class TKWOBaseCustomControl : public TCustomControl, public IKWOUpdateBracket {
  KESTRUM_CLASS(TKWOBaseCustomControl, TCustomControl)

public:
  explicit TKWOBaseCustomControl(TComponent* owner) : TCustomControl(owner) {}

  bool GetInterface(const TGUID& iid, void*& object) override;

  // ---- updates ----
  void BeginUpdate() override { ++updateCount_; }
  // One level less (never below 0); at level 0 with repaint, GetChange (nil).
  virtual void EndUpdate(bool repaint);
  // The style manager's bracket: its end shows what it collected (EndUpdate(true)).
  void EndUpdate() override { EndUpdate(true); }
  bool IsUpdating() const { return updateCount_ > 0; }
  std::uint16_t UpdateCount() const { return updateCount_; }
  // What the appearance objects call on each change: Invalidate while the repaint-on-change flag
  // is set, unless updating, loading, reading or being destroyed.
  virtual void GetChange(TObject* sender);

  // ---- the wide hint; the class library's Hint holds its platform form ----
  const UnicodeString& Hint() const { return hint_; }
  void SetHint(const UnicodeString& value);

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

protected:
  // Fire OnMouseEnter / OnMouseExit when assigned (enabled or not).
  virtual void MouseEnter();
  virtual void MouseExit();
  bool RepaintOnChange() const { return repaintOnChange_; }
  void SetRepaintOnChange(bool value) { repaintOnChange_ = value; }
  // Whether GetChange repaints now.
  bool ChangesShow() const;

  // The platform's handling, then MouseEnter / MouseExit.
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;

private:
  UnicodeString hint_;
  bool repaintOnChange_ = true;
  std::uint16_t updateCount_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TKWOCustomControl
// ---------------------------------------------------------------------------------------------

class TKWOCustomControl : public TKWOBaseCustomControl,
                          public IKWOBackground,
                          public IKWOControlPosSize,
                          public IKWOFaceController {
  KESTRUM_CLASS(TKWOCustomControl, TKWOBaseCustomControl)
  KESTRUM_MESSAGE_MAP(TKWOCustomControl, TKWOBaseCustomControl,
                      {::CMKWOAfterEnter, &TKWOCustomControl::CMKWOAfterEnter},
                      {::CMKWOAfterExit, &TKWOCustomControl::CMKWOAfterExit},
                      {::CMKWOThemeChanged, &TKWOCustomControl::CMKWOThemeChanged},
                      {::CMTRANSPARENTCHANGED, &TKWOCustomControl::CMTransparentChanged},
                      {::CMKWOSCROLLBOXSCROLLEVENT, &TKWOCustomControl::CMKWOScrollBoxScrollEvent},
                      {::CMKWOBackChanged, &TKWOCustomControl::CMKWOBackChanged})

public:
  // clBtnFace, 100 x 40, no tab stop, not opaque, ttmPlatform.
  explicit TKWOCustomControl(TComponent* owner);
  ~TKWOCustomControl() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  // ---- theme and opaque state ----
  // The application's global mode with ThemeGlobalMode, else ThemeMode, as the theme services can
  // draw it.
  TKWOThemeMode UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }
  bool IsThemed() const { return UseThemeMode() != ttmNone; }
  // Sets or clears csOpaque as the rule says (the top of this file); whether it changed.
  bool CheckOpaqueState();
  bool IsNotOpaque() const { return !ControlStyle().Contains(csOpaque); }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool ParentBackground() const { return parentBackground_; }
  virtual void SetParentBackground(bool value);
  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  // DoThemeChanged only while ThemeGlobalMode is off.
  void SetThemeMode(TKWOThemeMode value);
  bool CtlXP() const { return themeMode_ == ttmPlatform; }
  void SetCtlXP(bool value) { SetThemeMode(KWOThemeModeOfCtlXP(value)); }

  // ---- flat borders and focus ----
  bool Flat() const { return flat_; }
  void SetFlat(bool value);
  bool MouseAbove() const { return mouseAbove_; }
  void ForceMouseAbove() { mouseAbove_ = true; }
  void SetMouseAbove() { mouseAbove_ = true; }
  void ForceMouseNotAbove() { mouseAbove_ = false; }
  bool FocusBorder() const { return focusBorder_; }
  // Stores it; when it goes off on a Flat control, RestoreBorderBack.
  void SetFocusBorder(bool value);
  bool PassBackFX() const { return passBackFX_; }
  void SetPassBackFX(bool value);

  // ---- image list ----
  TCustomImageList* ImageList() const { return imageList_.List(); }
  void SetImageList(TCustomImageList* value);
  // Index 0 ImageIndex, 1 ListIndex; values below 0 and equal ones are ignored.
  int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
  void SetIndex(int index, int value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  virtual bool IMLEmpty();
  // The image list is one of the library's global lists (form data names it by "Internal") / set
  // and not one of them.
  bool CheckCont() const;
  bool HasControl() const;

  // ---- moving and sizing ----
  bool AllowMoving() const { return allowMoving_; }
  bool AllowSizing() const { return allowSizing_; }
  bool ControlLocked() const { return controlLocked_; }
  bool SizeGrip() const { return sizeGrip_; }
  // Recreates the window (not while loading).
  void SetShowGrip(bool value);
  int SizingBorder() const { return sizingBorder_; }
  void SetSizingBorder(int value) { sizingBorder_ = static_cast<std::uint8_t>(value); }
  // A move does not start while an enabled windowless child lies under the cursor.
  bool FreeArea() const { return freeArea_; }
  void SetFreeArea(bool value) { freeArea_ = value; }
  // A control the user starts to move or size is first raised above its siblings.
  bool RaiseOnMove() const { return raiseOnMove_; }
  void SetRaiseOnMove(bool value) { raiseOnMove_ = value; }
  bool Moving() const { return moving_; }
  TNotifyEvent OnMove;

  // IKWOControlPosSize.
  bool GetAllowMoving() override { return allowMoving_; }
  void SetAllowMoving(bool value) override { allowMoving_ = value; }
  bool GetAllowSizing() override { return allowSizing_; }
  void SetAllowSizing(bool value) override { allowSizing_ = value; }
  bool GetControlLocked() override { return controlLocked_; }
  void SetControlLocked(bool value) override { controlLocked_ = value; }
  // The client rectangle; descendants narrow it.
  TRect GetMoveRect() override;
  void SetOnMove(const TNotifyEvent& value) override { OnMove = value; }
  TNotifyEvent GetOnMove() override { return OnMove; }
  virtual TRect GetSizeRect();

  // ---- face controller and back effects ----
  TKWOFaceController* FaceController() const { return faceController_; }
  // Leaves the old controller, registers with the new one; repaints unless loading, reading or
  // being destroyed.
  void SetFaceController(TKWOFaceController* value);
  // The effects applied to the background this control gives its children; its changes come to
  // GetChange.
  TKWOBitmapEffectObject* BackFX() const { return backFX_.get(); }
  void SetBackFXObject(TKWOBitmapEffectObject* value);

  // IKWOFaceController: the control's own state and settings.
  bool fcGetFocused() override { return Focused(); }
  bool fcGetMouseAbove() override { return mouseAbove_; }
  bool fcGetTransparent() override { return transparent_; }
  bool fcGetCtlXP() override { return CtlXP(); }
  bool fcGetBorderCtl3D() override { return Ctl3D(); }
  bool fcGetEnabled() override { return Enabled(); }
  TColor fcGetBackColor() override { return Color(); }
  void fcSetFaceController(TKWOFaceController* controller) override { SetFaceController(controller); }
  // IInterface, asked by KWOSupports: answers from GetInterface; no reference counting.
  HResult QueryInterface(const TGUID& iid, void** object) override;
  int _AddRef() override { return -1; }
  int _Release() override { return -1; }

  // ---- appearance queries (the face controller's for the control's state first, when one is set) ----
  virtual TFont* GetFont();
  // The controller's 3D caption, fill and bevel; none without one.
  virtual TKWO3DCaption* GetFont3D();
  virtual TKWOFillObject* GetFillObject();
  virtual TKWOBevel* GetBevel();
  // The controller's effects, else the own BackFX.
  virtual TKWOBitmapEffectObject* GetBackFX();
  virtual bool GetTransparent();
  virtual bool GetCtlXP();
  virtual TColor GetBackColor();
  virtual bool GetBorderCtl3D();
  virtual bool GetEmpty() { return true; }
  virtual bool GetReadOnly() { return false; }

  // ---- background provider (IKWOBackground) ----
  // GetTransparent and BackBitmapCheck.
  virtual bool CheckOptimized();
  TBitmap* BackBitmap() override;
  bool BackBitmapCheck() override;
  bool BackDrawArea(TCanvas*, const TRect&, const TPoint&, std::uint16_t) override { return false; }
  bool isTransparentSet() override { return transparent_; }
  TPoint BackMapPoint(const TPoint& point) override { return point; }
  HPALETTE BackBitmapPalette() override;
  // Unless loading or destroying: the effects' kept result dropped, Repaint, then the providing
  // children.
  void BackUpdate() override;
  TControl* BackControl(int index) override;
  int BackControlCount() override;

  // Fills the background: nothing when themed with ParentBackground; the parent's back bitmap when
  // CheckOptimized and BackDrawArea succeeds; else GetBackColor.
  virtual void FillControl();
  // Fills r with the background when not themed.
  void RepBack(const TRect& r);
  // The themed edit border in the state of the control (disabled, read-only, hot, focused or
  // normal, the later of these winning), over r of canvas.
  virtual void DrawThemeBevel(TKWOThemeMode mode, TCanvas* canvas, const TRect& r);
  // r's corners in screen coordinates.
  TRect GetScreenRect(const TRect& r);
  // Invalidates the control's bounds on the parent's window, with erase.
  void InvalidateFrame();

  TNotifyEvent OnAfterEnter;
  TNotifyEvent OnAfterExit;

protected:
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  // The image list freed: GetIMLChange, as when it is set to none.
  void Notification(TComponent* component, TOperation operation) override;
  // The class library's, with WS_CLIPCHILDREN, without CS_HREDRAW and CS_VREDRAW.
  void CreateParams(TCreateParams& params) override;
  // FillControl, then RestoreBorderBack (at design time the dashed frame of an empty control).
  void Paint() override;
  void MouseEnter() override;
  void MouseExit() override;
  void DoEnter() override;
  void DoExit() override;

  // CheckOpaqueState, Invalidate, and CMKWOThemeChanged to every child.
  virtual void DoThemeChanged();
  // Fires OnMove.
  virtual void DoMove();
  virtual void DoForwardBackFX() {}
  virtual void DoFlatChanged() {}
  virtual void GetIMLChange(TObject* sender) { GetChange(sender); }
  // The focused or hot border: themed, or the 3D client edge drawn into the window's frame.
  virtual void RestoreBorderFront();
  // The flat border at rest, when not focused, Flat and the mouse is not above.
  virtual void RestoreBorderBack();

  // The handlers of the messages of the top of this file, and of the class library's.
  virtual void CMKWOAfterEnter(TMessage& message);
  virtual void CMKWOAfterExit(TMessage& message);
  virtual void CMKWOThemeChanged(TMessage& message);
  virtual void CMTransparentChanged(TMessage& message);
  virtual void CMKWOScrollBoxScrollEvent(TMessage& message);
  virtual void CMKWOBackChanged(TMessage& message);
  void WMThemeChanged(TMessage& message) override;
  void WMNCHitTest(TWMNCHitTest& message) override;
  void WMEraseBkgnd(TWMEraseBkgnd& message) override;
  void WMSetFocus(TWMSetFocus& message) override;
  void WMKillFocus(TWMKillFocus& message) override;
  void WMMove(TWMMove& message) override;
  void WMSize(TWMSize& message) override;
  void CMEnabledChanged(TMessage& message) override;
  void CMSysColorChange(TMessage& message) override;

private:
  void readCtlXP(TReader* reader);
  void readInternal(TReader* reader);
  void writeInternal(TWriter* writer);
  bool isImageListStored() const { return !CheckCont(); }
  // The controller learns of a change of the control's state (nothing without one).
  void faceStateChanged();
  // Frames the window's rectangle (at 0, 0) through the window device context.
  void frameWindow(bool ctl3D, bool front);

  bool raiseOnMove_ = true;
  bool faceState_ = false;
  bool passBackFX_ = false;
  bool mouseAbove_ = false;
  bool focusBorder_ = false;
  bool flat_ = false;
  bool transparent_ = false;
  TKWOImageListRef imageList_;
  int imageIndex_ = 0;
  int listIndex_ = 0;
  bool parentBackground_ = true;
  bool allowMoving_ = false;
  bool allowSizing_ = false;
  bool sizeGrip_ = false;
  bool moving_ = false;
  bool freeArea_ = false;
  bool controlLocked_ = false;
  std::uint8_t sizingBorder_ = 4;
  TKWOFaceController* faceController_ = nullptr;
  std::unique_ptr<TKWOBitmapEffectObject> backFX_;
  bool themeGlobalMode_ = false;
  TKWOThemeMode themeMode_ = ttmPlatform;
};

// ---------------------------------------------------------------------------------------------
// TKWOBasePopupMenu
// ---------------------------------------------------------------------------------------------

KESTRUM_PUBLISHED_CLASS(TKWOBasePopupMenu, TPopupMenu)

// ---------------------------------------------------------------------------------------------
// TKWOBaseListView, TKWOBaseTreeView
// ---------------------------------------------------------------------------------------------

// The library's list view base: the class library's list view with the theme modes of
// TKWOCustomControl. A change of the mode in effect (and CMKWOThemeChanged) runs DoThemeChanged,
// which invalidates the control and passes CMKWOThemeChanged on to its child controls.
class TKWOBaseListView : public TCustomListView {
  KESTRUM_CLASS(TKWOBaseListView, TCustomListView)
  KESTRUM_MESSAGE_MAP(TKWOBaseListView, TCustomListView, {::CMKWOThemeChanged, &TKWOBaseListView::CMKWOThemeChanged})

public:
  explicit TKWOBaseListView(TComponent* owner) : TCustomListView(owner) {}

  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  // DoThemeChanged only while ThemeGlobalMode is off.
  void SetThemeMode(TKWOThemeMode value);
  TKWOThemeMode UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }
  bool IsThemed() const { return UseThemeMode() != ttmNone; }

protected:
  virtual void DoThemeChanged();
  virtual void CMKWOThemeChanged(TMessage& message);

private:
  bool themeGlobalMode_ = false;
  TKWOThemeMode themeMode_ = ttmPlatform;
};

KESTRUM_PUBLISHED_CLASS(TKWOBaseTreeView, TCustomTreeView)
