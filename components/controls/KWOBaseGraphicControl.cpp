// The windowless control base, the background and position routines.
#include "components/controls/KWOBaseGraphicControl.h"

#include "classlib/core/Streaming.h"
#include "classlib/core/WinApi.h"
#include "classlib/visual/Forms.h"
#include "components/graphics/KWOBitmapEffectObjectWindows.h"
#include "components/graphics/KWOContainerWindows.h"
#include "components/graphics/KWOThemeServicesWindows.h"

namespace {

// Callers test the returned pointer, since null stands for an object that does not offer the
// interface.
template <class I>
I* interfaceOf(TObject* object) {
  I* intf = nullptr;
  return KWOSupports(object, intf) ? intf : nullptr;
}

// The first component of the form, in component order, that is no control and provides a background.
IKWOBackground* formProvider(TCustomForm* form) {
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* c = form->Components(i);
    // Controls have to be skipped here: a TKWOBaseGraphicControl answers IKWOBackground too, and
    // its BackBitmap comes back to this search through KWOBackBitmap. Taken as the provider of the
    // form it sits on, it would ask itself without end.
    if (dynamic_cast<TControl*>(c)) continue;
    if (IKWOBackground* provider = interfaceOf<IKWOBackground>(c)) return provider;
  }
  return nullptr;
}

// The dashed frame a control shows at design time when it has nothing else to show.
void drawDashedFrame(TCanvas* canvas, int width, int height) {
  canvas->Pen()->SetColor(clBlack);
  // GDI draws the dashed pen style only at width 1; a wider pen would give a solid line.
  canvas->Pen()->SetWidth(1);
  canvas->Pen()->SetStyle(psDash);
  canvas->Pen()->SetMode(pmCopy);
  // Rectangle fills its interior with the current brush, so the clear style keeps what lies under
  // the frame visible.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(0, 0, width, height);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------------------------

TBitmap* KWOBackBitmap(TControl* control) {
  // A form does not have to be a provider itself: its background comes from a component found by
  // formProvider. Any other parent has to answer IKWOBackground itself, and a parent that is a
  // TKWOBaseGraphicControl-style provider may pass the question on to its own parent.
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!parent) return nullptr;
  if (auto* form = dynamic_cast<TCustomForm*>(parent)) {
    IKWOBackground* provider = formProvider(form);
    return provider ? provider->BackBitmap() : nullptr;
  }
  IKWOBackground* provider = interfaceOf<IKWOBackground>(parent);
  return provider ? provider->BackBitmap() : nullptr;
}

// True when a background can be taken from above. Both the control and the provider must answer
// IKWOBackground; under a parent that is no form, the control must also report itself transparent.
// On a form that last condition is not asked here, and CheckOptimized adds the control's own flag.
bool KWOBackBitmapCheck(TControl* control) {
  IKWOBackground* self = interfaceOf<IKWOBackground>(control);
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!self || !parent) return false;
  if (auto* form = dynamic_cast<TCustomForm*>(parent)) {
    IKWOBackground* provider = formProvider(form);
    return provider && provider->BackBitmapCheck();
  }
  IKWOBackground* provider = interfaceOf<IKWOBackground>(parent);
  return provider && self->isTransparentSet() && provider->BackBitmapCheck();
}

// Only the size of dest counts for the source: from is the top-left corner inside the bitmap and
// the pixels are copied one to one, without stretching.
void KWOCopyBackRect(TCanvas* canvas, const TRect& dest, TBitmap* back, const TPoint& from) {
  BitBlt(canvas->Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), back->Canvas()->Handle(), from.x, from.y,
         SRCCOPY);
}

bool KWOBackDrawArea(TControl*, TCanvas*, const TRect&, const TPoint&, std::uint16_t) { return false; }

// Translates a point of the control into the coordinates of the background bitmap. On a form with
// a provider, a control at (10, 20) maps (3, 4) to (13, 24). In a nested parent the parent first
// maps the control's corner; if it turns (10, 20) into (110, 70), the result is (113, 74). Without
// a provider the point comes back unchanged.
TPoint KWOBackMapPoint(TControl* control, const TPoint& p) {
  TWinControl* parent = control ? control->Parent() : nullptr;
  if (!parent) return p;
  if (auto* form = dynamic_cast<TCustomForm*>(parent)) {
    if (!formProvider(form)) return p;
    return TPoint(p.x + control->Left(), p.y + control->Top());
  }
  IKWOBackground* provider = interfaceOf<IKWOBackground>(parent);
  if (!provider) return p;
  const TPoint origin = provider->BackMapPoint(TPoint(control->Left(), control->Top()));
  return TPoint(p.x + origin.x, p.y + origin.y);
}

// The bitmap is tested again after the check, because a provider may pass the check and still hand
// out no bitmap.
HPALETTE KWOBackBitmapPalette(TControl* control) {
  if (!KWOBackBitmapCheck(control)) return nullptr;
  TBitmap* bitmap = KWOBackBitmap(control);
  return bitmap ? bitmap->Palette() : nullptr;
}

// Tells the controls lying on a provider that their background changed. The control is asked for
// the interface first and the component only if it has none; children that are no providers are
// left out.
void KWOBackUpdate(TComponent* component, TControl* control) {
  IKWOBackground* provider = interfaceOf<IKWOBackground>(control);
  if (!provider) provider = interfaceOf<IKWOBackground>(component);
  if (!provider) return;
  for (int i = 0; i < provider->BackControlCount(); ++i) {
    TControl* child = provider->BackControl(i);
    // The component that set off the update is not notified again through its own provider's list.
    if (child == component) continue;
    if (IKWOBackground* childProvider = interfaceOf<IKWOBackground>(child)) childProvider->BackUpdate();
  }
}

void KWOBackUpdate(TControl* control) { KWOBackUpdate(control, control); }

// This overload walks the components owned by the form, at whatever depth they are placed, while
// the one for TWinControl walks direct children only. The static type of the argument selects
// between them, so a form passed as TWinControl* gets the narrower walk.
void KWOSetCtlLocked(TCustomForm* form, bool locked) {
  if (!form) return;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* posSize = interfaceOf<IKWOControlPosSize>(form->Components(i))) posSize->SetControlLocked(locked);
}

void KWOSetCtlLocked(TWinControl* control, bool locked) {
  if (!control) return;
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* posSize = interfaceOf<IKWOControlPosSize>(control->Controls(i))) posSize->SetControlLocked(locked);
}

TCustomImageList* KWOReadInternalImageList(TReader* reader) {
  TCustomImageList* list = KWOReadGlobalIdent(reader);
  // The reader reports it with the property's line (the identifier is read already).
  if (!list) throw Exception("Invalid property value: the identifier of a global list is expected");
  return list;
}

bool KWOIsGlobalImageList(TCustomImageList* list) {
  return KWOIsGlobalIdent(dynamic_cast<TKWOCustomImageList*>(list));
}

// The application's mode replaces the caller's only while KWOApplication exists; otherwise the
// caller's own mode goes to the theme services, which have the last word.
TKWOThemeMode KWOUseThemeMode(bool globalMode, TKWOThemeMode mode) {
  if (globalMode && KWOApplication) mode = KWOApplication->GlobalThemeMode();
  return KWOThemeServices()->UseTheme(mode);
}

// ---------------------------------------------------------------------------------------------
// TKWOImageListRef
// ---------------------------------------------------------------------------------------------

TKWOImageListRef::TKWOImageListRef(TComponent* holder, const TNotifyEvent& onChange)
    : holder_(holder), link_(std::make_unique<TChangeLink>()) {
  link_->OnChange = onChange;
}

// The link is destroyed with this object, so the list must let go of it first or it would keep a
// dangling pointer.
TKWOImageListRef::~TKWOImageListRef() {
  if (list_) list_->UnRegisterChanges(link_.get());
}

// The old list is detached completely before the new one is stored and attached. The result is
// true only for a real change, which lets SetImageList skip the redraw when the same list is set
// again.
bool TKWOImageListRef::SetList(TCustomImageList* list) {
  if (list_ == list) return false;
  if (list_) {
    list_->UnRegisterChanges(link_.get());
    holder_->RemoveFreeNotification(list_);
  }
  list_ = list;
  if (list_) {
    list_->RegisterChanges(link_.get());
    list_->FreeNotification(holder_);
  }
  return true;
}

// Forgets a list that is going away. The pointer is dropped without calling into the list, and the
// destructor then finds nothing to unregister.
bool TKWOImageListRef::Removed(TComponent* component) {
  if (!list_ || component != list_) return false;
  list_ = nullptr;
  return true;
}

bool TKWOImageListRef::IsEmpty(int listIndex, int imageIndex) const {
  // The library's stores hold several lists; a class-library list is one.
  return !KWOIMLIsValidItem(list_, listIndex, imageIndex);
}

// ---------------------------------------------------------------------------------------------
// TKWOBaseControl
// ---------------------------------------------------------------------------------------------

void TKWOBaseControl::Publish(TPublisher<TKWOBaseControl>& p) {
  p.Property("OnMouseEnter", &TKWOBaseControl::OnMouseEnter);
  p.Property("OnMouseExit", &TKWOBaseControl::OnMouseExit);
}

// Only the event depends on Enabled; the method itself also runs for a disabled control, so an
// override has to test that for itself.
void TKWOBaseControl::MouseEnter() {
  if (Enabled() && OnMouseEnter) OnMouseEnter(this);
}

void TKWOBaseControl::MouseExit() {
  if (Enabled() && OnMouseExit) OnMouseExit(this);
}

void TKWOBaseControl::CMMouseEnter(TMessage& message) {
  TGraphicControl::CMMouseEnter(message);
  // The inherited handling runs at design time as well, but the control's own reaction and its
  // event are kept for the running program.
  if (!ComponentState().Contains(csDesigning)) MouseEnter();
}

void TKWOBaseControl::CMMouseLeave(TMessage& message) {
  TGraphicControl::CMMouseLeave(message);
  if (!ComponentState().Contains(csDesigning)) MouseExit();
}

// Leaves the canvas with a solid brush and an invisible pen, so drawing that follows must set its
// own pen.
void TKWOBaseControl::FillControl() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Pen()->SetStyle(psClear);
  Canvas()->FillRect(ClientRect());
}

void TKWOBaseControl::Paint() {
  if (ComponentState().Contains(csDesigning)) drawDashedFrame(Canvas(), Width(), Height());
}

// ---------------------------------------------------------------------------------------------
// TKWOBaseGraphicControl
// ---------------------------------------------------------------------------------------------

void TKWOBaseGraphicControl::Publish(TPublisher<TKWOBaseGraphicControl>&) {}

TKWOBaseGraphicControl::TKWOBaseGraphicControl(TComponent* owner)
    : TKWOBaseControl(owner), imageList_(this, TNotifyEvent(this, &TKWOBaseGraphicControl::GetIMLChange)),
      backFX_(std::make_unique<TKWOBitmapEffectObject>(this)) {
  // Connected only after the effect object is built, so its construction cannot report changes
  // into a control that is still being set up.
  backFX_->OnChange = TNotifyEvent(this, &TKWOBaseGraphicControl::GetChange);
  TControlStyle style = ControlStyle();
  style >> csOpaque;
  style << csReplicatable;
  SetControlStyle(style);
  SetBounds(Left(), Top(), 30, 30);
}

// The effect object is freed after this body, and without the reset a change reported while it
// goes down would reach a control already being destroyed.
TKWOBaseGraphicControl::~TKWOBaseGraphicControl() { backFX_->OnChange = nullptr; }

bool TKWOBaseGraphicControl::GetInterface(const TGUID& iid, void*& object) {
  if (iid == IKWOBackground::IID) {
    // The cast moves the pointer to the interface's own part of the object. Since object is an
    // untyped pointer, storing plain this would make callers use the wrong method table.
    object = static_cast<IKWOBackground*>(this);
    return true;
  }
  if (iid == IKWOUpdateBracket::IID) {
    object = static_cast<IKWOUpdateBracket*>(this);
    return true;
  }
  return TKWOBaseControl::GetInterface(iid, object);
}

void TKWOBaseGraphicControl::EndUpdate(bool repaint) {
  // The count stops at zero, so a surplus call does no harm to later brackets. From a count of 2,
  // the first EndUpdate(true) leaves 1 and does nothing; the second reaches 0 and reports a single
  // change.
  if (updateCount_ > 0) --updateCount_;
  if (updateCount_ == 0 && repaint) GetChange(nullptr);
}

// The common gate for changes of the image list and the background effect. A change arriving
// during an update or while loading is dropped, not queued; EndUpdate and Loaded make up for it
// with a call of their own.
void TKWOBaseGraphicControl::GetChange(TObject*) {
  if (IsUpdating()) return;
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading) ||
      ComponentState().Contains(csDestroying))
    return;
  InvalidateControl();
}

void TKWOBaseGraphicControl::InvalidateControl() {
  // A windowless control draws on its parent's window, so without that window there is nothing to
  // paint.
  if (IsUpdating() || !Parent() || !Parent()->HandleAllocated()) return;
  // A transparent control needs what lies beneath painted first, which a deferred Invalidate
  // allows; an opaque one covers its rectangle and can be redrawn at once.
  if (transparent_) Invalidate();
  else Repaint();
}

void TKWOBaseGraphicControl::SetTransparent(bool value) {
  if (transparent_ == value) return;
  TControlStyle style = ControlStyle();
  // csOpaque is kept as the opposite of transparent_. Both are set before the message goes out,
  // because its handler chooses the kind of redraw by transparent_.
  if (value) style >> csOpaque;
  else style << csOpaque;
  SetControlStyle(style);
  transparent_ = value;
  Perform(::CMTRANSPARENTCHANGED);
}

// Makes the same switch as SetTransparent(false), but sends no message and therefore causes no
// redraw.
void TKWOBaseGraphicControl::DisableTransMode() {
  transparent_ = false;
  TControlStyle style = ControlStyle();
  style << csOpaque;
  SetControlStyle(style);
}

void TKWOBaseGraphicControl::CMTransparentChanged(TMessage&) {
  if (Visible()) InvalidateControl();
}

void TKWOBaseGraphicControl::SetThemeGlobalMode(bool value) {
  if (themeGlobalMode_ == value) return;
  themeGlobalMode_ = value;
  DoThemeChanged();
}

void TKWOBaseGraphicControl::SetThemeMode(TKWOThemeMode value) {
  if (themeMode_ == value) return;
  themeMode_ = value;
  // With the global mode on, the new value is only stored and nothing is redrawn.
  if (!themeGlobalMode_) DoThemeChanged();
}

void TKWOBaseGraphicControl::DoThemeChanged() {
  if (themeMode_ != ttmNone) Invalidate();
}

void TKWOBaseGraphicControl::CMKWOThemeChanged(TMessage&) { DoThemeChanged(); }

void TKWOBaseGraphicControl::CMKWOBackChanged(TMessage& message) { DefaultHandler(&message); }

void TKWOBaseGraphicControl::WMThemeChanged(TMessage& message) {
  DoThemeChanged();
  message.Result = 1;
}

void TKWOBaseGraphicControl::SetImageList(TCustomImageList* value) {
  if (imageList_.SetList(value)) GetIMLChange(nullptr);
}

// Index 0 addresses the image index, any other value the list index. The image index may be -1,
// the list index not below 0; a lower value is ignored rather than clamped, so SetIndex(1, -1)
// keeps the old list index. No upper bound is tested here, and IMLEmpty tells whether the pair
// names a valid image.
void TKWOBaseGraphicControl::SetIndex(int index, int value) {
  int& field = index == 0 ? imageIndex_ : listIndex_;
  const int floor = index == 0 ? -1 : 0;
  if (value == field || value < floor) return;
  field = value;
  if (imageList_.List()) GetIMLChange(nullptr);
}

bool TKWOBaseGraphicControl::IMLEmpty() { return imageList_.IsEmpty(listIndex_, imageIndex_); }

bool TKWOBaseGraphicControl::CheckCont() const { return KWOIsGlobalImageList(imageList_.List()); }

bool TKWOBaseGraphicControl::HasControl() const { return imageList_.List() && !CheckCont(); }

void TKWOBaseGraphicControl::GetIMLChange(TObject* sender) { GetChange(sender); }

TRect TKWOBaseGraphicControl::GetScreenRect(const TRect& r) {
  return TRect(ClientToScreen(r.TopLeft()), ClientToScreen(r.BottomRight()));
}

void TKWOBaseGraphicControl::SetBackFX(TKWOBitmapEffectObject* value) { backFX_->Assign(value); }

void TKWOBaseGraphicControl::Loaded() {
  TKWOBaseControl::Loaded();
  // The inherited Loaded ends the loading state, so GetChange, which dropped earlier reports, now
  // lets this one through.
  if (KWOIsCollectionImageList(ImageList()) || CheckCont()) GetIMLChange(nullptr);
}

void TKWOBaseGraphicControl::Notification(TComponent* component, TOperation operation) {
  TKWOBaseControl::Notification(component, operation);
  if (operation != opRemove) return;
  // A list freed leaves the control as a list set to none would.
  if (imageList_.Removed(component) && !ComponentState().Contains(csDestroying)) GetIMLChange(nullptr);
  // The alpha part of the effect may use an image list of its own, and its removal is handled here
  // as well.
  TKWOAlphaObject* alpha = backFX_->AlphaBlend();
  if (component == alpha->ImageList() && !ComponentState().Contains(csDestroying)) alpha->SetImageList(nullptr);
}

void TKWOBaseGraphicControl::DefineProperties(TFiler* filer) {
  TKWOBaseControl::DefineProperties(filer);
  // Written only for a global list, which is stored by its identifier; reading it back goes
  // through SetImageList.
  filer->DefineProperty("Internal", TReaderProc(this, &TKWOBaseGraphicControl::readInternal),
                        TWriterProc(this, &TKWOBaseGraphicControl::writeInternal), CheckCont());
  // Accepted when reading but never written, as it has no writer and its data flag is false.
  filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOBaseGraphicControl::readCtlXP), nullptr, false);
}

void TKWOBaseGraphicControl::readCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }

void TKWOBaseGraphicControl::readInternal(TReader* reader) { SetImageList(KWOReadInternalImageList(reader)); }

void TKWOBaseGraphicControl::writeInternal(TWriter* writer) {
  KWOWriteGlobalIdent(writer, dynamic_cast<TKWOCustomImageList*>(ImageList()));
}

void TKWOBaseGraphicControl::SetBounds(int left, int top, int width, int height) {
  // The old values are compared with what the inherited method really set, not with the arguments,
  // which it may adjust. Going from (10, 10, 30, 30) to (10, 20, 30, 40) gives one BoundsChange
  // call with both bcPos and bcSize.
  const int oldLeft = Left(), oldTop = Top(), oldWidth = Width(), oldHeight = Height();
  TKWOBaseControl::SetBounds(left, top, width, height);
  TKWOBoundsChangeStates state;
  if (Left() != oldLeft || Top() != oldTop) state << bcPos;
  if (Width() != oldWidth || Height() != oldHeight) state << bcSize;
  if (!state.Empty() && !ComponentState().Contains(csLoading)) BoundsChange(state);
}

void TKWOBaseGraphicControl::BoundsChange(TKWOBoundsChangeStates state) {
  if (OnBoundsChange) OnBoundsChange(this, state);
}

// ---- background provider ----

bool TKWOBaseGraphicControl::CheckOptimized() { return transparent_ && KWOBackBitmapCheck(this); }

TBitmap* TKWOBaseGraphicControl::BackBitmap() { return KWOBackBitmap(this); }

bool TKWOBaseGraphicControl::BackBitmapCheck() { return KWOBackBitmapCheck(this); }

TPoint TKWOBaseGraphicControl::BackMapPoint(const TPoint& point) {
  // Without a usable background the point stays in the control's own coordinates.
  return BackBitmapCheck() ? KWOBackMapPoint(this, point) : point;
}

bool TKWOBaseGraphicControl::BackDrawArea(TCanvas* canvas, const TRect& dest, const TPoint& point, std::uint16_t) {
  if (TBitmap* back = BackBitmap()) {
    KWOCopyBackRect(canvas, dest, back, BackMapPoint(point));
  }
  return true;
}

void TKWOBaseGraphicControl::BackUpdate() {
  if (!Visible()) return;
  // CheckOptimized requires transparent_, so this ends in a deferred Invalidate. The effect's
  // buffer is therefore gone before the control is painted again, and the old background cannot
  // show through it.
  if (!ComponentState().Contains(csLoading) && CheckOptimized()) GetChange(nullptr);
  backFX_->DestroyBuffer();
}
