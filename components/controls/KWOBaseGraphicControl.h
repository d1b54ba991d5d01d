// The windowless control base of the component library and what windowless and windowed controls
// share: the background interface through which a transparent control finds the bitmap behind it,
// the interface of controls the user moves and sizes, and the routines over both.
//
// Backgrounds. A back-bitmap provider is a control (or, on a form, a non-visual component of the
// form) that implements IKWOBackground. A transparent child asks its parent for the bitmap and for
// the offset of its own origin in it (BackMapPoint), and copies its part (BackDrawArea). On a form
// the provider is the first component of the form, in component order, that is no control and
// implements the interface.
//
// TKWOBaseControl adds mouse enter and exit events to TGraphicControl. TKWOBaseGraphicControl adds
// transparency over the parent's back bitmap, nested updates (GetChange repaints only outside them
// and never while loading, reading or being destroyed), theming, an image-list reference and a
// bounds-change event. Labels and graphic buttons derive from it.
//
// Messages introduced here (components/runtime/KWOControlMessages.h) are routed to virtual
// handlers of the same names: CMTRANSPARENTCHANGED, CMKWOThemeChanged, CMKWOBackChanged.
#pragma once

#include "classlib/visual/Controls.h"
#include "classlib/visual/ImgList.h"
#include "components/controls/KWOControlRules.h"
#include "components/graphics/KWOFaceControllerIntf.h"
#include "components/graphics/KWOUpdateBracket.h"
#include "components/runtime/KWOApplication.h"
#include "components/runtime/KWOControlMessages.h"
#include "components/runtime/KWOObject.h"

#include <cstdint>
#include <memory>

class TCustomForm;
class TKWOBitmapEffectObject;

// ---------------------------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------------------------

// A provider of the background behind its transparent children.
class IKWOBackground {
public:
  static constexpr TGUID IID{0x0068598D, 0xC5C6, 0x488F, {0x8E, 0x00, 0xD8, 0x13, 0x52, 0x5C, 0x91, 0x63}};
  // The bitmap behind the provider's children (none while there is none to give).
  virtual TBitmap* BackBitmap() = 0;
  // Whether BackBitmap may be used.
  virtual bool BackBitmapCheck() = 0;
  // Paints the part dest of a child whose origin lies at point in the provider onto canvas; false
  // when the caller must paint the background itself.
  virtual bool BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) = 0;
  virtual bool isTransparentSet() = 0;
  // A point of the provider's client area in BackBitmap's coordinates.
  virtual TPoint BackMapPoint(const TPoint& point) = 0;
  virtual HPALETTE BackBitmapPalette() = 0;
  // The background changed: the provider and its providing children paint again.
  virtual void BackUpdate() = 0;
  virtual TControl* BackControl(int index) = 0;
  virtual int BackControlCount() = 0;

protected:
  ~IKWOBackground() = default;
};

// A control the user may move and size at run time.
class IKWOControlPosSize {
public:
  static constexpr TGUID IID{0xEE3AFF62, 0xE73A, 0x41F2, {0xB0, 0x4D, 0xD2, 0x47, 0x10, 0x37, 0x7E, 0xBD}};
  virtual bool GetAllowMoving() = 0;
  virtual void SetAllowMoving(bool value) = 0;
  virtual bool GetAllowSizing() = 0;
  virtual void SetAllowSizing(bool value) = 0;
  virtual bool GetControlLocked() = 0;
  virtual void SetControlLocked(bool value) = 0;
  virtual TRect GetMoveRect() = 0;
  virtual void SetOnMove(const TNotifyEvent& value) = 0;
  virtual TNotifyEvent GetOnMove() = 0;

protected:
  ~IKWOControlPosSize() = default;
};

// ---------------------------------------------------------------------------------------------
// Background and position routines
// ---------------------------------------------------------------------------------------------

// The bitmap behind control: its parent's BackBitmap when the parent is a provider and no form; on
// a form, the form-level provider's; otherwise none.
TBitmap* KWOBackBitmap(TControl* control);
// Whether control may use that bitmap: control must be a provider itself. Under a parent provider,
// control's isTransparentSet and the parent's BackBitmapCheck; on a form, the form-level provider's
// BackBitmapCheck. Without a parent, false.
bool KWOBackBitmapCheck(TControl* control);
// Copies the part of back at from, of dest's size, into dest on canvas: the pixels only (a plain
// block transfer, without the canvases' fonts and brushes, which a copy does not use).
void KWOCopyBackRect(TCanvas* canvas, const TRect& dest, TBitmap* back, const TPoint& from);
// Always false: a control without its own way of drawing the background paints it itself.
bool KWOBackDrawArea(TControl* control, TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags);
// p shifted by control's origin in the provider's bitmap: by the parent's BackMapPoint of
// (Left, Top) under a parent provider, by (Left, Top) under a form-level one, else unchanged.
TPoint KWOBackMapPoint(TControl* control, const TPoint& p);
// The palette of KWOBackBitmap while KWOBackBitmapCheck, else none.
HPALETTE KWOBackBitmapPalette(TControl* control);
// Tells the providing children of the provider (control, else component) that the background
// changed: each child that is a provider and is not component gets BackUpdate.
void KWOBackUpdate(TComponent* component, TControl* control);
void KWOBackUpdate(TControl* control);

// Locks or unlocks moving and sizing: on every component the form owns, or on every direct child
// control of control, that implements IKWOControlPosSize. Nothing for null.
void KWOSetCtlLocked(TCustomForm* form, bool locked);
void KWOSetCtlLocked(TWinControl* control, bool locked);

// The published "CtlXP" of older form data as a theme mode: true ttmPlatform, false ttmNone.
inline TKWOThemeMode KWOThemeModeOfCtlXP(bool ctlXP) { return KWOCtlXP[ctlXP ? 1 : 0]; }

// The image list a control's "Internal" form data names: one of the library's two global lists (by
// their identifiers); the reader reports any other identifier as EReadError.
TCustomImageList* KWOReadInternalImageList(TReader* reader);
// Whether list is one of the library's two global lists (which form data names by "Internal").
bool KWOIsGlobalImageList(TCustomImageList* list);

// The theme mode in effect for a control: the application's global mode when globalMode is set
// (the control's own without an application object), else mode, reduced by the theme services to
// what the system can draw.
TKWOThemeMode KWOUseThemeMode(bool globalMode, TKWOThemeMode mode);

// A control's image list: the list, the change link that tells the control of its changes, and the
// free notification that forgets it when it goes.
class TKWOImageListRef {
public:
  TKWOImageListRef(TComponent* holder, const TNotifyEvent& onChange);
  ~TKWOImageListRef();
  TCustomImageList* List() const { return list_; }
  // Moves the link and the notification to list; whether the list changed.
  bool SetList(TCustomImageList* list);
  // The component being removed: forgets it when it is the list; whether it was.
  bool Removed(TComponent* component);
  // No list, or (listIndex, imageIndex) no item of it.
  bool IsEmpty(int listIndex, int imageIndex) const;

private:
  TComponent* holder_;
  TCustomImageList* list_ = nullptr;
  std::unique_ptr<TChangeLink> link_;
};

using TKWOOnBoundsChangeEvent = TClosure<void(TObject* Sender, TKWOBoundsChangeStates State)>;

// ---------------------------------------------------------------------------------------------
// TKWOBaseControl
// ---------------------------------------------------------------------------------------------

class TKWOBaseControl : public TGraphicControl {
  KESTRUM_CLASS(TKWOBaseControl, TGraphicControl)

public:
  explicit TKWOBaseControl(TComponent* owner) : TGraphicControl(owner) {}

  // Fired by MouseEnter and MouseExit while the control is enabled.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseExit;

protected:
  // Whether the control has nothing of its own to show (design time draws a dashed frame then).
  virtual bool GetEmpty() { return true; }
  virtual void MouseEnter();
  virtual void MouseExit();
  // Fills the client area with Color.
  void FillControl();
  // At design time, the dashed frame.
  void Paint() override;

  // The platform's handling, then (not while designing) MouseEnter / MouseExit.
  void CMMouseEnter(TMessage& message) override;
  void CMMouseLeave(TMessage& message) override;
};

// ---------------------------------------------------------------------------------------------
// TKWOBaseGraphicControl
// ---------------------------------------------------------------------------------------------

class TKWOBaseGraphicControl : public TKWOBaseControl, public IKWOBackground, public IKWOUpdateBracket {
  KESTRUM_CLASS(TKWOBaseGraphicControl, TKWOBaseControl)
  KESTRUM_MESSAGE_MAP(TKWOBaseGraphicControl, TKWOBaseControl,
                      {::CMTRANSPARENTCHANGED, &TKWOBaseGraphicControl::CMTransparentChanged},
                      {::CMKWOThemeChanged, &TKWOBaseGraphicControl::CMKWOThemeChanged},
                      {::CMKWOBackChanged, &TKWOBaseGraphicControl::CMKWOBackChanged})

public:
  // 30 x 30, transparent (not opaque), replicatable, ttmNone.
  explicit TKWOBaseGraphicControl(TComponent* owner);
  ~TKWOBaseGraphicControl() override;

  bool GetInterface(const TGUID& iid, void*& object) override;

  // ---- updates ----
  void BeginUpdate() override { ++updateCount_; }
  // One level less; at level 0 with repaint, GetChange (nil). Callers keep the pairs balanced.
  void EndUpdate(bool repaint);
  // The style manager's bracket: its end shows what it collected (EndUpdate(true)).
  void EndUpdate() override { EndUpdate(true); }
  bool IsUpdating() const { return updateCount_ > 0; }
  // A sub-object or the image list changed: InvalidateControl, unless updating, loading, reading
  // or being destroyed.
  virtual void GetChange(TObject* sender);
  // Nothing while updating, without a parent or when the parent has no window; a transparent
  // control is invalidated, an opaque one painted at once.
  void InvalidateControl();
  using TControl::InvalidateControl;

  // ---- transparency ----
  bool Transparent() const { return transparent_; }
  // On a change: the opaque style follows, and CMTRANSPARENTCHANGED goes to the control.
  void SetTransparent(bool value);
  // Opaque, without a message.
  void DisableTransMode();

  // ---- theme ----
  bool ThemeGlobalMode() const { return themeGlobalMode_; }
  void SetThemeGlobalMode(bool value);
  TKWOThemeMode ThemeMode() const { return themeMode_; }
  void SetThemeMode(TKWOThemeMode value);
  bool CtlXP() const { return themeMode_ == ttmPlatform; }
  void SetCtlXP(bool value) { SetThemeMode(KWOThemeModeOfCtlXP(value)); }
  TKWOThemeMode UseThemeMode() const { return KWOUseThemeMode(themeGlobalMode_, themeMode_); }
  bool IsThemed() const { return UseThemeMode() != ttmNone; }

  // ---- image list ----
  TCustomImageList* ImageList() const { return imageList_.List(); }
  void SetImageList(TCustomImageList* value);
  // Index 0 ImageIndex (-1 and above), 1 ListIndex (0 and above); other values, and equal ones,
  // are ignored.
  int GetIndex(int index) const { return index == 0 ? imageIndex_ : listIndex_; }
  void SetIndex(int index, int value);
  int ImageIndex() const { return imageIndex_; }
  int ListIndex() const { return listIndex_; }
  // Stores without checks.
  void SetImageIndex(int value) { imageIndex_ = value; }
  // No image list, or (ListIndex, ImageIndex) no item of it.
  bool IMLEmpty();
  // The image list is one of the library's global lists (form data names it by "Internal") / set and
  // not one of them.
  bool CheckCont() const;
  bool HasControl() const;

  // r's corners in screen coordinates.
  TRect GetScreenRect(const TRect& r);

  // The effects applied to the background; its changes come to GetChange.
  TKWOBitmapEffectObject* BackFX() const { return backFX_.get(); }
  void SetBackFX(TKWOBitmapEffectObject* value);

  // ---- background provider ----
  virtual bool CheckOptimized();
  TBitmap* BackBitmap() override;
  bool BackBitmapCheck() override;
  bool BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t flags) override;
  bool isTransparentSet() override { return transparent_; }
  TPoint BackMapPoint(const TPoint& point) override;
  HPALETTE BackBitmapPalette() override { return nullptr; }
  void BackUpdate() override;
  TControl* BackControl(int) override { return nullptr; }
  int BackControlCount() override { return 0; }

  void SetBounds(int left, int top, int width, int height) override;

  TKWOOnBoundsChangeEvent OnBoundsChange;

protected:
  void DefineProperties(TFiler* filer) override;
  void Loaded() override;
  // The image list freed: GetIMLChange, as when it is set to none.
  void Notification(TComponent* component, TOperation operation) override;

  // Whether a published ImageList is written: not for a global list, which "Internal" names.
  bool ImageListStored() const { return !CheckCont(); }
  // Invalidate when the control's own ThemeMode is not ttmNone.
  virtual void DoThemeChanged();
  // Fires OnBoundsChange.
  virtual void BoundsChange(TKWOBoundsChangeStates state);
  virtual void GetIMLChange(TObject* sender);

  // CMTRANSPARENTCHANGED: InvalidateControl when visible.
  virtual void CMTransparentChanged(TMessage& message);
  virtual void CMKWOThemeChanged(TMessage& message);
  // The platform's handling (descendants that show the background copy it again).
  virtual void CMKWOBackChanged(TMessage& message);
  // DoThemeChanged; result 1.
  void WMThemeChanged(TMessage& message) override;

private:
  void readCtlXP(TReader* reader);
  void readInternal(TReader* reader);
  void writeInternal(TWriter* writer);

  int updateCount_ = 0;
  bool transparent_ = true;
  TKWOImageListRef imageList_;
  int imageIndex_ = 0;
  int listIndex_ = 0;
  std::unique_ptr<TKWOBitmapEffectObject> backFX_;
  bool themeGlobalMode_ = false;
  TKWOThemeMode themeMode_ = ttmNone;
};
