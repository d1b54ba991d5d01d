// TControl, its size constraints, its canvas, and the routines of Controls.h.
#include "classlib/visual/Controls.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace controls_detail;

// The size is written out: one entry too many does not compile, while one too few leaves a zeroed
// entry at the end, so change the number with the list.
const TIdentMapEntry CursorIdents[22] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},       {crCross, "crCross"},
    {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"},
    {crSizeWE, "crSizeWE"},     {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},     {crMultiDrag, "crMultiDrag"},
    {crSQLWait, "crSQLWait"},   {crNo, "crNo"},             {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
    {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
};

// ---------------------------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------------------------

TShiftState KeyboardStateToShiftState() {
  TShiftState s;
  // GetKeyState returns a negative value while the key is down. Its low bit is the toggle state,
  // so a test for non-zero would also report a key that is up.
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) s << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) s << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) s << ssMiddle;
  return s;
}

TShiftState KeysToShiftState(unsigned keys) {
  TShiftState s;
  if (keys & MK_SHIFT) s << ssShift;
  if (keys & MK_CONTROL) s << ssCtrl;
  if (keys & MK_LBUTTON) s << ssLeft;
  if (keys & MK_RBUTTON) s << ssRight;
  if (keys & MK_MBUTTON) s << ssMiddle;
  // The MK_ bits of a mouse message carry no Alt, so that one key is read from the keyboard state.
  if (GetKeyState(VK_MENU) < 0) s << ssAlt;
  return s;
}

TShiftState KeyDataToShiftState(std::int32_t keyData) {
  TShiftState s;
  if (GetKeyState(VK_SHIFT) < 0) s << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) s << ssCtrl;
  // Bit 29 of a key message's lParam is set while Alt is held, so Alt comes from the message
  // itself and not from GetKeyState.
  if (keyData & 0x20000000) s << ssAlt;
  return s;
}

AnsiString GetShortHint(const AnsiString& hint) {
  const int bar = hint.Pos("|");
  // For "Save|Saves the file" Pos gives 5 and the short part is characters 1 to 4, "Save". Without
  // a bar the whole hint serves as both the short and the long one.
  return bar == 0 ? hint : hint.SubString(1, bar - 1);
}

AnsiString GetLongHint(const AnsiString& hint) {
  const int bar = hint.Pos("|");
  return bar == 0 ? hint : hint.SubString(bar + 1, hint.Length());
}

bool IsAccel(std::uint16_t key, const AnsiString& caption) {
  const std::u16string text = Cp1251ToUtf16(caption.View());
  // Stops one short of the end, so a trailing '&' with nothing after it marks no key. In "A&&B&C"
  // the pair at 1 and 2 is skipped and the '&' at 4 makes C the accelerator.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] == u'&') {  // "&&" is a plain '&'
      ++i;
      continue;
    }
    // The first single '&' decides, and later ones are not looked at. Both sides are put in upper
    // case, so the key matches whatever the case of the caption.
    return Utf16Upper(text[i + 1]) == Utf16Upper(static_cast<char16_t>(key));
  }
  return false;
}

bool NewStyleControls = true;

TCustomForm* GetParentForm(TControl* control) { return control ? control->GetParentForm() : nullptr; }

TControl* GetCaptureControl() {
  if (CaptureControl) {
    // The capture may have been taken by another window meanwhile.
    HWND capture = GetCapture();
    // A control without a window captures through its parent's window, so that is the window
    // compared with the system's capture. If they differ, the record is stale and is dropped.
    TWinControl* owner = dynamic_cast<TWinControl*>(CaptureControl);
    if (!owner) owner = CaptureControl->Parent();
    if (!owner || !owner->HandleAllocated() || owner->Handle() != capture) CaptureControl = nullptr;
  }
  if (!CaptureControl) {
    // With no record, the capture may still be held by a window that took it by itself, as the
    // system classes do. The control of that window is reported without being recorded.
    if (HWND capture = GetCapture()) return ControlOf(capture);
  }
  return CaptureControl;
}

void SetCaptureControl(TControl* control) {
  // ReleaseCapture sends WM_CAPTURECHANGED to the losing window before it returns, while
  // CaptureControl still names the old control. Code that gives up the capture must therefore have
  // its own state settled first, as EndDrag does.
  ReleaseCapture();
  CaptureControl = nullptr;
  if (!control) return;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    if (win->HandleAllocated() || win->Parent() || win->ParentWindow()) SetCapture(win->Handle());
    CaptureControl = control;
    return;
  }
  // A control without a window borrows its parent's: the system sends the mouse there, and
  // CaptureControl tells which child it is meant for. Without a parent nothing is captured.
  if (TWinControl* parent = control->Parent()) {
    SetCapture(parent->Handle());
    CaptureControl = control;
  }
}

namespace {

// The deepest window at a screen point, disabled ones included.
HWND deepestWindowAt(POINT p) {
  // WindowFromPoint passes over disabled windows and yields what lies behind them, so the loop
  // goes down again from there with a call that does not skip them.
  HWND window = WindowFromPoint(p);
  if (!window) return nullptr;
  for (;;) {
    // Converted afresh from the screen point in each round, since the client coordinates differ
    // from window to window. The descent ends when no child, or the window itself, is returned.
    POINT client = p;
    ScreenToClient(window, &client);
    HWND child = ChildWindowFromPointEx(window, client, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!child || child == window) return window;
    window = child;
  }
}

}  // namespace

TWinControl* FindWindowControl(TPoint pos) {
  HWND window = deepestWindowAt(POINT{pos.x, pos.y});
  // A window that belongs to no control, such as an inner window of a system control, is passed
  // over in favour of its nearest ancestor that does.
  while (window) {
    if (TWinControl* c = ControlOf(window)) return c;
    window = GetParent(window);
  }
  return nullptr;
}

TControl* FindDragTarget(TPoint pos, bool allowDisabled) {
  TWinControl* window = FindWindowControl(pos);
  if (!window) return nullptr;
  if (!allowDisabled && !window->Enabled()) return nullptr;
  // The window is asked for a child at the point, in its own client coordinates. If it has none
  // there, the window itself is the target.
  if (TControl* c = window->ControlAtPos(window->ScreenToClient(pos), allowDisabled)) return c;
  return window;
}

namespace {

// The dock drag running (one at a time, on the UI thread).
struct TDockDrag {
  TControl* Control = nullptr;
  TDragDockObject* Source = nullptr;  // Own, or the one OnStartDock handed in
  std::unique_ptr<TDragDockObject> Own;
  // BeginDrag takes the cursor's position, and an automatic drag replaces it by the point of the
  // press message. The threshold is measured from here.
  TPoint Start;  // screen point of the press
  int Threshold = 5;
  bool Started = false;  // the threshold was passed
};
// Owns the drag: BeginDrag sets it, and EndDrag or the destructor of the dragged control frees it.
// Null means that no drag runs, and code that dereferences it checks that first.
TDockDrag* ActiveDrag = nullptr;

// The dock site at a screen point that takes control: the nearest dock site up from the control
// there, not the control itself nor inside it, whose influence area holds the point.
TWinControl* dockSiteAt(TControl* control, TPoint pos) {
  // Disabled windows are not allowed here, so a point over one finds no dock site.
  TControl* at = FindDragTarget(pos, false);
  for (TControl* c = at; c; c = c->Parent()) {
    auto* site = dynamic_cast<TWinControl*>(c);
    if (!site || !site->DockSite() || !site->Showing() || site->ComponentState().Contains(csDestroying)) continue;
    auto* self = dynamic_cast<TWinControl*>(control);
    // Reaching the control itself as a site, or a site inside it, ends the search with no result
    // instead of going on to an outer site.
    if (site == control || (self && self->ContainsControl(site))) return nullptr;
    TRect influence;
    bool canDock = true;
    // The site may veto through canDock or change the influence rectangle, which is in screen
    // coordinates like pos. A site that does not take the control leaves the turn to the next one
    // outwards.
    site->GetSiteInfo(control, influence, pos, canDock);
    if (canDock && influence.Contains(pos)) return site;
  }
  return nullptr;
}

}  // namespace

bool controls_detail::EndDockDragOnEscape(const tagMSG& msg) {
  if (!ActiveDrag || msg.message != WM_KEYDOWN || msg.wParam != VK_ESCAPE) return false;
  // The test is made on the raw message, whatever window it is addressed to, so Escape cancels the
  // drag even when the dragged control has no keyboard focus. True tells the caller that the key
  // is used up.
  ActiveDrag->Control->EndDrag(false);
  return true;
}

void controls_detail::ForgetDockSite(TWinControl* site) {
  // Without this the next dragMove or EndDrag would call DockOver or ScreenToClient through a
  // pointer to a site that is gone.
  if (ActiveDrag && ActiveDrag->Source->DragTarget == site) ActiveDrag->Source->DragTarget = nullptr;
}

namespace {

int distance(TPoint a, TPoint b) {
  // Straight-line distance, rounded: 3 across and 4 down give 5, which reaches the default
  // threshold, while 3 and 3 give 4.24, so 4, which does not.
  return static_cast<int>(std::lround(std::hypot(static_cast<double>(a.x - b.x), static_cast<double>(a.y - b.y))));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------------------------

void TSizeConstraints::Publish(TPublisher<TSizeConstraints>& p) {
  p.Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight).Default(0);
  p.Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth).Default(0);
  p.Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight).Default(0);
  p.Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth).Default(0);
}

void TSizeConstraints::Assign(TPersistent* source) {
  if (auto* s = dynamic_cast<TSizeConstraints*>(source)) {
    // The fields are copied directly and Change is called once, so the control is not resized to a
    // mixture of old and new limits on the way.
    minWidth_ = s->minWidth_;
    minHeight_ = s->minHeight_;
    maxWidth_ = s->maxWidth_;
    maxHeight_ = s->maxHeight_;
    Change();
    return;
  }
  TPersistent::Assign(source);
}

// The four setters share one rule: a negative value becomes 0, an unchanged value does nothing,
// and a real change is reported through Change.
#define KESTRUM_CONSTRAINT_SETTER(Name, field)       \
  void TSizeConstraints::Set##Name(int value) {      \
    if (value < 0) value = 0;                        \
    if (field == value) return;                      \
    field = value;                                   \
    Change();                                        \
  }
KESTRUM_CONSTRAINT_SETTER(MinWidth, minWidth_)
KESTRUM_CONSTRAINT_SETTER(MinHeight, minHeight_)
KESTRUM_CONSTRAINT_SETTER(MaxWidth, maxWidth_)
KESTRUM_CONSTRAINT_SETTER(MaxHeight, maxHeight_)
#undef KESTRUM_CONSTRAINT_SETTER

void TSizeConstraints::Apply(int& width, int& height) const {
  // A maximum of 0 means no limit. The minimum is tested after the maximum and so wins when they
  // conflict: with a maximum of 100 and a minimum of 150, a width of 120 goes to 100 and then to
  // 150.
  if (maxWidth_ > 0 && width > maxWidth_) width = maxWidth_;
  if (width < minWidth_) width = minWidth_;
  if (maxHeight_ > 0 && height > maxHeight_) height = maxHeight_;
  if (height < minHeight_) height = minHeight_;
}

void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}

// ---------------------------------------------------------------------------------------------
// TControlCanvas
// ---------------------------------------------------------------------------------------------

namespace {

// The canvases holding a device context taken outside painting.
std::vector<TControlCanvas*>& heldCanvases() {
  // The vector is not destroyed at program exit, so a canvas that goes during static destruction
  // can still take itself off the list.
  static auto* list = new std::vector<TControlCanvas*>();
  return *list;
}

}  // namespace

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* control) {
  if (control_ == control) return;
  // The device context was prepared for the old control, with its origin and clipping, so it is
  // given back before the canvas changes control.
  FreeHandle();
  control_ = control;
}

void TControlCanvas::CreateHandle() {
  // With a context already taken there is nothing to do. A second one would overwrite ownDC_ and
  // the first could no longer be released.
  if (!control_ || ownDC_) return;
  HWND window = nullptr;
  HDC dc = control_->GetDeviceContext(window);
  if (!dc) return;
  ownDC_ = dc;
  ownWindow_ = window;
  // Listed from here until FreeHandle, so FreeDeviceContexts and FreeDeviceContext can find the
  // contexts that are held between paintings.
  heldCanvases().push_back(this);
  UpdateTextFlags();
  SetHandle(dc);
}

void TControlCanvas::FreeHandle() {
  // A handle that came from PaintScope is not in ownDC_, so this leaves it alone: it belongs to
  // whoever supplied it.
  if (!ownDC_) return;
  Lock();
  // The canvas lets go of the context before it is released, so it does not keep a handle that is
  // no longer valid.
  SetHandle(nullptr);
  ReleaseDC(ownWindow_, ownDC_);
  ownDC_ = nullptr;
  ownWindow_ = nullptr;
  auto& held = heldCanvases();
  held.erase(std::remove(held.begin(), held.end(), this), held.end());
  Unlock();
}

TControlCanvas::PaintScope::PaintScope(TControlCanvas* canvas, HDC dc) : canvas_(canvas) {
  // Locked for the whole painting, which makes FreeDeviceContexts pass this canvas over. A context
  // of its own is released before the supplied one is put in, otherwise the canvas would lose
  // track of which one it draws on.
  canvas_->Lock();
  canvas_->FreeHandle();
  canvas_->SetHandle(dc);
  canvas_->UpdateTextFlags();
}

TControlCanvas::PaintScope::~PaintScope() {
  // The supplied context is taken out but not released here, since the caller of the painting owns
  // it.
  canvas_->SetHandle(nullptr);
  canvas_->Unlock();
}

void TControlCanvas::UpdateTextFlags() {
  if (!control_) return;
  // Just this one bit is changed, so other text flags set on the canvas survive.
  if (control_->UseRightToLeftReading()) SetTextFlags(TextFlags() | ETO_RTLREADING);
  else SetTextFlags(TextFlags() & ~ETO_RTLREADING);
}

void TControlCanvas::FreeDeviceContexts() {
  auto& held = heldCanvases();
  // Works from the back of the list. A locked canvas is moved to the front, and the loop ends when
  // the list is empty or holds locked canvases alone. With A locked, B free and C locked, C moves
  // to the front, B is freed, A moves, and then all that remain are locked.
  while (!held.empty()) {
    TControlCanvas* canvas = held.back();
    if (canvas->LockCount() > 0) {  // in use by a drawing operation: keep it
      held.pop_back();
      held.insert(held.begin(), canvas);
      if (std::all_of(held.begin(), held.end(), [](TControlCanvas* c) { return c->LockCount() > 0; })) return;
      continue;
    }
    // FreeHandle takes the canvas off the list, which is what makes the loop advance.
    canvas->FreeHandle();
  }
}

void TControlCanvas::FreeDeviceContext(TControl* control) {
  // Children are included because a control without a window draws on a context of its parent's
  // window, so that context has to go with the parent's.
  auto held = heldCanvases();  // FreeHandle changes the list
  for (TControlCanvas* canvas : held)
    if (canvas->control_ == control || (canvas->control_ && canvas->control_->Parent() == control))
      canvas->FreeHandle();
}

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------

void TControl::Publish(TPublisher<TControl>& p) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft).Default(0);
  p.Property("Top", &TControl::Top, &TControl::SetTop).Default(0);
  p.Property("Width", &TControl::Width, &TControl::SetWidth).Default(0);
  p.Property("Height", &TControl::Height, &TControl::SetHeight).Default(0);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(alNone);
  p.Property("Anchors", &TControl::Anchors, &TControl::SetAnchors).Default(AnchorsDefault).TypeName("TAnchors");
  p.Property("Constraints", &TControl::Constraints, &TControl::SetConstraints);
  // The Stored predicates keep back values that are not the control's own: here one that still
  // follows the action, and below those taken over from the parent.
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true).Stored(&TControl::IsVisibleStored);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true).Stored(&TControl::IsEnabledStored);
  p.Property("Color", &TControl::Color, &TControl::SetColor)
      .Default(clWindow)
      .Idents(ColorIdents)
      .TypeName("TColor")
      .Stored(&TControl::IsColorStored);
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(false);
  p.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  p.Property("Ctl3D", &TControl::Ctl3D, &TControl::SetCtl3D).Default(true).Stored(&TControl::IsCtl3DStored);
  p.Property("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D).Default(true);
  p.Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode)
      .Default(bdLeftToRight)
      .Stored(&TControl::IsBiDiModeStored);
  p.Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode).Default(true);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint).Stored(&TControl::IsHintStored);
  p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Default(false)
      .Stored(&TControl::IsShowHintStored);
  p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  p.Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Property("Cursor", &TControl::Cursor, &TControl::SetCursor).Default(crDefault).Idents(CursorIdents);
  p.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode).Default(dmManual);
  p.Property("DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  p.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor).Default(crDrag).Idents(CursorIdents);
  p.Property("OnStartDock", &TControl::OnStartDock);
  p.Property("OnEndDock", &TControl::OnEndDock);
  p.Property("Action", &TControl::Action, &TControl::SetAction);
  p.Property("OnClick", &TControl::OnClick).Stored(&TControl::IsOnClickStored);
  p.Property("OnDblClick", &TControl::OnDblClick);
  p.Property("OnMouseDown", &TControl::OnMouseDown);
  p.Property("OnMouseUp", &TControl::OnMouseUp);
  p.Property("OnMouseMove", &TControl::OnMouseMove);
  p.Property("OnMouseWheel", &TControl::OnMouseWheel);
  p.Property("OnMouseWheelDown", &TControl::OnMouseWheelDown);
  p.Property("OnMouseWheelUp", &TControl::OnMouseWheelUp);
  p.Property("OnResize", &TControl::OnResize);
  p.Property("OnCanResize", &TControl::OnCanResize);
  p.Property("OnContextPopup", &TControl::OnContextPopup);
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), constraints_(std::make_unique<TSizeConstraints>(this)), font_(std::make_unique<TFont>()) {
  // Messages go through this replaceable method pointer, with WndProc as its starting value.
  // ResetWindowProc puts it back.
  WindowProc = TWndMethod(this, &TControl::WndProc);
  // The font and the constraints are objects with their own setters, so a change made directly on
  // them reaches the control through these two handlers.
  font_->OnChange = TNotifyEvent(this, &TControl::fontChanged);
  constraints_->OnChange = TNotifyEvent(this, &TControl::constraintsChanged);
}

TControl::~TControl() {
  // Marks the control as being destroyed before anything is taken apart, so that Perform, from
  // here on, hands messages to DefaultHandler and no longer to WindowProc.
  Destroying();
  // Freed directly and not through EndDrag, so neither OnEndDock nor a dock site is called for a
  // control that is going.
  if (ActiveDrag && ActiveDrag->Control == this) {
    delete ActiveDrag;
    ActiveDrag = nullptr;
  }
  // The site's list holds plain pointers, so the entry must go or it would dangle.
  if (hostDockSite_) std::erase(hostDockSite_->dockClients_, this);
  if (Application) Application->ControlDestroyed(this);
  if (CaptureControl == this) SetCaptureControl(nullptr);
  if (parent_) {
    // The form is told before the removal, because GetParentForm finds it by climbing parent_.
    if (TCustomForm* form = GetParentForm()) form->controlGoing(this);
    // The parent realigns: a handler that raises must not escape a destructor.
    try {
      parent_->RemoveControl(this);
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
}

// ---- the tree ----

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  // A parent that is not a windowed control is ignored, since nothing else can hold controls.
  if (auto* p = dynamic_cast<TWinControl*>(parent)) SetParent(p);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent_ == parent) return;
  if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
  // Climbs from the new parent to the root. Meeting this control there would close a loop, and
  // walks up the tree, such as the one in GetParentForm, would not end. The checks come before any
  // change, so a refusal leaves the control where it was.
  for (TWinControl* p = parent; p; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot be placed inside itself");
  if (parent_) {
    // The old form hears of it while the control can still be traced to it through parent_. After
    // the removal the way up is cut.
    if (TCustomForm* form = GetParentForm()) form->controlGoing(this);
    parent_->RemoveControl(this);
  }
  if (parent) parent->InsertControl(this);
}

TCustomForm* TControl::GetParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  // The topmost ancestor counts if it is a form. A tree whose root is something else has no parent
  // form, and the result is null.
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}

// ---- geometry ----

bool TControl::DoCanResize(int& newWidth, int& newHeight) {
  // The virtual CanResize decides first, and the event is raised if it agrees. Both may change the
  // size through the references, and either can refuse.
  bool resize = CanResize(newWidth, newHeight);
  if (resize && OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

bool TControl::CanResize(int&, int&) { return true; }

void TControl::ConstrainedResize(int&, int&, int&, int&) {}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  // The veto is asked for when the size changes, and a plain move skips it. A refusal keeps the
  // old size but still lets the new position through.
  if (width != width_ || height != height_) {
    if (!DoCanResize(width, height)) {
      width = width_;
      height = height_;
    }
    // Applied after OnCanResize, so a size chosen by a handler is held within the constraints too.
    constraints_->Apply(width, height);
  }
  if (left == left_ && top == top_ && width == width_ && height == height_) {
    // Setting the same bounds again still records them with the parent's present size, which makes
    // them the new base for anchoring. A call made by the alignment does not.
    if (!boundsFromAlign_) updateAnchorRules();
    return;
  }
  const bool sized = width != width_ || height != height_;
  // Invalidates the old area while the fields still hold it, with erasing, so that the parent
  // repaints what the control uncovers. The call further down does the same for the new area.
  InvalidateControl(visible_, false);
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  InvalidateControl(visible_, controlStyle_.Contains(csOpaque));
  // Bounds set by alignment or anchoring are results, not a new base. Recording them would make
  // rounding and clamping pile up with each resize of the parent.
  if (!boundsFromAlign_) updateAnchorRules();
  RequestAlign();
  // While the control is being loaded its bounds are not final, so Resize and its event are held
  // back. A pure move does not raise it either.
  if (sized && !ComponentState().Contains(csLoading)) Resize();
}

void TControl::SetClientWidth(int value) { DoSetClientSize(value, ClientHeight()); }
void TControl::SetClientHeight(int value) { DoSetClientSize(ClientWidth(), value); }
void TControl::DoSetClientSize(int width, int height) { SetBounds(left_, top_, width, height); }

TRect TControl::GetClientRect() { return TRect(0, 0, width_, height_); }

TPoint TControl::GetClientOrigin() {
  if (!parent_) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint origin = parent_->ClientOrigin();
  // Each level adds its own offset to the parent's origin, until a windowed ancestor supplies its
  // origin itself.
  return TPoint(origin.x + left_, origin.y + top_);
}

TPoint TControl::ClientToScreen(TPoint point) {
  const TPoint origin = ClientOrigin();
  return TPoint(point.x + origin.x, point.y + origin.y);
}

TPoint TControl::ScreenToClient(TPoint point) {
  const TPoint origin = ClientOrigin();
  return TPoint(point.x - origin.x, point.y - origin.y);
}

TPoint TControl::ClientToParent(TPoint point, TWinControl* parent) {
  if (!parent) parent = parent_;
  if (!parent) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  TPoint p = point;
  // Goes up one parent at a time, turning p into that parent's client coordinates. Running out of
  // parents before reaching the one asked for means that it is no ancestor, which raises.
  for (TControl* c = this; c != parent; c = c->parent_) {
    if (!c->parent_) throw EInvalidOperation("Control '" + parent->Name() + "' is not a parent of '" + Name() + "'");
    if (auto* win = dynamic_cast<TWinControl*>(c); win && win->HandleAllocated()) {
      // A window's client area may lie inside its border.
      const TPoint screen = win->ClientToScreen(p);
      p = c->parent_->ScreenToClient(screen);
    } else {
      // Without a window of its own, the control's client area begins at its top left corner, so
      // adding the position is enough. At (10, 20), the point (5, 5) becomes (15, 25).
      p.x += c->left_;
      p.y += c->top_;
    }
  }
  return p;
}

TPoint TControl::ParentToClient(TPoint point, TWinControl* parent) {
  // Maps the control's own origin upwards and subtracts it. With the origin at (10, 20), the
  // parent's point (15, 25) gives (5, 5).
  const TPoint origin = ClientToParent(TPoint(0, 0), parent);
  return TPoint(point.x - origin.x, point.y - origin.y);
}

void TControl::SetAlign(TAlign value) {
  if (align_ == value) return;
  const TAlign old = align_;
  align_ = value;
  // Each alignment brings the anchors of the edges it holds: alTop follows the left, top and right
  // sides. This replaces anchors set earlier, so a caller that wants others must set them after
  // the alignment.
  switch (value) {
    case alTop: anchors_ = TAnchors{akLeft, akTop, akRight}; break;
    case alBottom: anchors_ = TAnchors{akLeft, akRight, akBottom}; break;
    case alLeft: anchors_ = TAnchors{akLeft, akTop, akBottom}; break;
    case alRight: anchors_ = TAnchors{akRight, akTop, akBottom}; break;
    case alClient: anchors_ = TAnchors{akLeft, akTop, akRight, akBottom}; break;
    default:
      // Going back from an alignment restores the default anchors.
      if (old != alNone) anchors_ = AnchorsDefault;
  }
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  if (anchors_ == value) return;
  anchors_ = value;
  updateAnchorRules();
}

// Copies the values and keeps the control's own object, so a caller's object stays the caller's.
// The copy reports back through constraintsChanged.
void TControl::SetConstraints(TSizeConstraints* value) { constraints_->Assign(value); }

void TControl::constraintsChanged(TObject*) {
  // While loading, limits may arrive before the bounds they apply to, so nothing is resized yet.
  if (ComponentState().Contains(csLoading)) return;
  int width = width_, height = height_;
  constraints_->Apply(width, height);
  SetBounds(left_, top_, width, height);
}

void TControl::updateAnchorRules() {
  // Anchors left and top need no work when the parent resizes, and an aligned control is placed by
  // its alignment. The size of -1 marks that there is no rule, and applyAnchorRules tests for it.
  if (anchors_ == AnchorsDefault || align_ != alNone || !parent_) {
    anchorParentSize_ = TSize(-1, -1);
    return;
  }
  const TRect client = parent_->ClientRect();
  // The bounds and the parent's client size are recorded as a pair, and later sizes of the parent
  // are measured against it.
  anchorBounds_ = BoundsRect();
  anchorParentSize_ = TSize(client.Width(), client.Height());
}

void TControl::applyAnchorRules(int parentWidth, int parentHeight) {
  if (anchorParentSize_.cx < 0 || align_ != alNone || anchors_ == AnchorsDefault) return;
  const int dx = parentWidth - anchorParentSize_.cx;
  const int dy = parentHeight - anchorParentSize_.cy;
  // Starts from the recorded bounds, not the present ones, so the result does not depend on the
  // sizes in between. Anchored left and right, a width of 100 in a parent of 300 is cut to 0 when
  // the parent shrinks to 150, and is 100 again when it returns to 300.
  TRect r = anchorBounds_;
  int left = r.Left, top = r.Top, width = r.Width(), height = r.Height();
  if (anchors_.Contains(akRight)) {
    // Held on both sides, the control stretches by the parent's change. Held on the right alone,
    // it moves by that change and keeps its width.
    if (anchors_.Contains(akLeft)) width += dx;
    else left += dx;
  } else if (!anchors_.Contains(akLeft) && anchorParentSize_.cx > 0) {
    // Neither side: the centre keeps its proportion.
    const int centre = (r.Left + r.Width() / 2) * parentWidth / anchorParentSize_.cx;
    // With left 50 and width 100 in a parent of 200, the centre is 100. In a parent of 300 it
    // becomes 100 * 300 / 200 = 150, and left is 150 - 50 = 100.
    left = centre - width / 2;
  }
  if (anchors_.Contains(akBottom)) {
    if (anchors_.Contains(akTop)) height += dy;
    else top += dy;
  } else if (!anchors_.Contains(akTop) && anchorParentSize_.cy > 0) {
    const int centre = (r.Top + r.Height() / 2) * parentHeight / anchorParentSize_.cy;
    top = centre - height / 2;
  }
  setBoundsFromAlign(left, top, width, height);
}

void TControl::setBoundsFromAlign(int left, int top, int width, int height) {
  // While this is set, SetBounds leaves the anchor record alone. The guard clears it even when a
  // resize handler raises.
  boundsFromAlign_ = true;
  const TScopeExit restore([&] { boundsFromAlign_ = false; });
  // A parent made small enough can drive a stretched size below zero, so it is cut to 0 here.
  SetBounds(left, top, std::max(width, 0), std::max(height, 0));
}

void TControl::RequestAlign() {
  if (parent_) parent_->alignAll(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::Changed() { Perform(CM_CHANGED, 0, reinterpret_cast<LPARAM>(this)); }

// ---- inherited appearance ----

void TControl::SetVisible(bool value) {
  if (visible_ == value) return;
  // Runs while visible_ still has its old value, so an override that raises leaves the control as
  // it was.
  VisibleChanging();
  visible_ = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  // The parent aligns again after the change has been announced, since a control that appears or
  // goes can affect the place of the others.
  RequestAlign();
}

void TControl::Show() {
  if (parent_) parent_->ShowControl(this);
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// Visible itself is not enough: every ancestor must be showing as well, and a control without a
// parent is not.
bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  Perform(CM_ENABLEDCHANGED);
}

void TControl::SetColor(TColor value) {
  if (color_ == value) {
    // Setting the present colour still counts as a choice of the control's own, so it stops
    // following the parent.
    parentColor_ = false;
    return;
  }
  color_ = value;
  parentColor_ = false;
  Perform(CM_COLORCHANGED);
}

void TControl::SetParentColor(bool value) {
  if (parentColor_ == value) return;
  parentColor_ = value;
  // The message makes CMParentColorChanged fetch the parent's colour. Without a parent just the
  // flag is kept.
  if (value && parent_) Perform(CM_PARENTCOLORCHANGED);
}

void TControl::SetFont(TFont* value) { font_->Assign(value); }

void TControl::fontChanged(TObject*) {
  // A change made on the font by anyone else ends the following of the parent's font. settingFont_
  // marks the copy made by AssignParentFont, which must not.
  if (!settingFont_) parentFont_ = false;
  Perform(CM_FONTCHANGED);
}

void TControl::AssignParentFont() {
  if (!parent_) return;
  // The assignment reports back through fontChanged before it returns, so the flag is set ahead of
  // it, and cleared on every way out.
  settingFont_ = true;
  const TScopeExit restore([&] { settingFont_ = false; });
  font_->Assign(parent_->Font());
}

void TControl::SetParentFont(bool value) {
  if (parentFont_ == value) return;
  parentFont_ = value;
  if (value && parent_) Perform(CM_PARENTFONTCHANGED);
}

void TControl::SetCtl3D(bool value) {
  // Cleared before the comparison, so assigning the value already in force still detaches the
  // control from its parent. The other setters of inherited properties keep the same order.
  parentCtl3D_ = false;
  if (ctl3D_ == value) return;
  ctl3D_ = value;
  Perform(CM_CTL3DCHANGED);
}

void TControl::SetParentCtl3D(bool value) {
  if (parentCtl3D_ == value) return;
  parentCtl3D_ = value;
  if (value && parent_) Perform(CM_PARENTCTL3DCHANGED);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  parentBiDiMode_ = false;
  if (bidiMode_ == value) return;
  bidiMode_ = value;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentBiDiMode(bool value) {
  if (parentBiDiMode_ == value) return;
  parentBiDiMode_ = value;
  if (value && parent_) Perform(CM_PARENTBIDIMODECHANGED);
}

bool TControl::UseRightToLeftReading() const { return bidiMode_ != bdLeftToRight; }
bool TControl::UseRightToLeftAlignment() const { return bidiMode_ == bdRightToLeft; }

unsigned TControl::DrawTextBiDiModeFlags(unsigned flags) const {
  if (UseRightToLeftAlignment()) {
    // Mirrors the horizontal alignment: DT_RIGHT alone becomes left, and no flag, which means
    // left, becomes DT_RIGHT. Centred text stays as it is.
    if ((flags & (DT_CENTER | DT_RIGHT)) == DT_RIGHT) flags &= ~static_cast<unsigned>(DT_RIGHT);
    else if ((flags & (DT_CENTER | DT_RIGHT)) == 0) flags |= DT_RIGHT;
  }
  if (UseRightToLeftReading()) flags |= DT_RTLREADING;
  return flags;
}

void TControl::SetShowHint(bool value) {
  parentShowHint_ = false;
  if (showHint_ == value) return;
  showHint_ = value;
  Perform(CM_SHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value) {
  if (parentShowHint_ == value) return;
  parentShowHint_ = value;
  if (value && parent_) Perform(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetPopupMenu(TPopupMenu* value) {
  if (popupMenu_ == value) return;
  // The old menu's notification is withdrawn and the new one's requested, so that Notification can
  // clear popupMenu_ when the menu is destroyed.
  if (popupMenu_) popupMenu_->RemoveFreeNotification(this);
  popupMenu_ = value;
  if (value) value->FreeNotification(this);
}

void TControl::SetCursor(TCursor value) {
  if (cursor_ == value) return;
  cursor_ = value;
  Perform(CM_CURSORCHANGED);
}

bool TControl::IsColorStored() const { return !parentColor_; }
bool TControl::IsFontStored() const { return !parentFont_; }
bool TControl::IsCtl3DStored() const { return !parentCtl3D_; }
bool TControl::IsBiDiModeStored() const { return !parentBiDiMode_; }
bool TControl::IsShowHintStored() const { return !parentShowHint_; }

// ---- text ----

UnicodeString TControl::WideText() const {
  auto* self = const_cast<TControl*>(this);
  // The text is asked for by message and not read from text_, because a windowed control's text
  // may be held by its window.
  const int length = static_cast<int>(self->Perform(WM_GETTEXTLENGTH));
  if (length <= 0) return UnicodeString();
  std::u16string buffer(static_cast<std::size_t>(length) + 1, u'\0');
  const int got = static_cast<int>(
      self->Perform(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data())));
  // The buffer has one unit more than the reported length, for the zero. The text is then cut to
  // the count really copied, which may be smaller than the length announced.
  buffer.resize(static_cast<std::size_t>(std::clamp(got, 0, length)));
  return UnicodeString(std::move(buffer));
}

void TControl::SetWideText(const UnicodeString& value) {
  // An equal text sends no message, so CM_TEXTCHANGED, which repaints, comes with real changes.
  if (WideText() == value) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
  Perform(CM_TEXTCHANGED);
}

AnsiString TControl::GetText() const { return AnsiString(WideText()); }

void TControl::SetText(const AnsiString& value) { SetWideText(UnicodeString(value)); }

int TControl::GetTextLen() const { return static_cast<int>(const_cast<TControl*>(this)->Perform(WM_GETTEXTLENGTH)); }

void TControl::SetName(const AnsiString& newName) {
  // Both the old name and the comparison with the text must be taken before SetName changes the
  // name. A control named Label1 with the text "Label1" takes the new name as its text, while one
  // whose text reads "Total" keeps it.
  const AnsiString oldName = Name();
  // The caption follows the name while they are equal (not while a form file is read).
  const bool follow = controlStyle_.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                      !ComponentState().Contains(csReading) &&
                      !(Owner() && (Owner()->ComponentState().Contains(csLoading) ||
                                    Owner()->ComponentState().Contains(csReading))) &&
                      GetText() == oldName;
  TComponent::SetName(newName);
  if (follow) SetText(newName);
}

// ---- state ----

bool TControl::MouseCapture() const { return GetCaptureControl() == this; }

void TControl::SetMouseCapture(bool value) {
  // Asking to release when another control has the capture does nothing, so a control cannot take
  // it away from someone else this way.
  if (MouseCapture() == value) return;
  SetCaptureControl(value ? this : nullptr);
}

// ---- messages ----

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message(msg, wParam, lParam);
  // Being destroyed, the control may have lost its derived parts (handlers, a WindowProc of its
  // own): the default handling only.
  if (ComponentState().Contains(csDestroying)) DefaultHandler(&message);
  else WindowProc(message);
  return message.Result;
}

void TControl::ResetWindowProc() { WindowProc = TWndMethod(this, &TControl::WndProc); }

void TControl::WndProc(TMessage& message) {
  // A dock drag of this control has the mouse.
  if (Dragging()) {
    switch (message.Msg) {
      // The message's own point: the cursor may have gone on since the message was queued.
      case WM_MOUSEMOVE: dragMove(ClientToScreenSafe(message)); return;
      case WM_LBUTTONUP: {
        // The drop is where the button came up, whether or not a move reported that point.
        const TPoint at = ClientToScreenSafe(message);
        // The sites have already been told of a move to the same point, so a repeated one is left
        // out.
        if (at != ActiveDrag->Source->DragPos) dragMove(at);
        EndDrag(true);
        return;
      }
      case WM_RBUTTONDOWN:
      case WM_CANCELMODE:
      case CM_CANCELMODE:
      // Losing the capture to another window cancels the drag. When EndDrag itself gives the
      // capture up, ActiveDrag is already null, Dragging is false, and the message does not come
      // to this switch.
      case WM_CAPTURECHANGED: EndDrag(false); return;
      case WM_KEYDOWN:
        if (message.WParam == VK_ESCAPE) {
          EndDrag(false);
          return;
        }
        // Other keys go on to the ordinary handling while the drag continues.
        break;
      default: break;
    }
  }
  // A press on a control dragged automatically starts its drag (past the threshold).
  if (message.Msg == WM_LBUTTONDOWN && dragMode_ == dmAutomatic && dragKind_ == dkDock &&
      !ComponentState().Contains(csDesigning)) {
    BeginDrag(false);
    // BeginDrag may have started nothing, for instance because another drag is running. The press
    // is then handled like any other.
    if (Dragging()) {
      ActiveDrag->Start = ClientToScreenSafe(message);  // the press, not where the cursor is by now
      ActiveDrag->Source->DragPos = ActiveDrag->Start;
      // The press now belongs to the drag: it does not reach WndProcBody, so it sets no click
      // state and raises no OnMouseDown.
      return;
    }
  }
  WndProcBody(message);
  // A docked control tells its site of its text and visibility.
  if (hostDockSite_ && (message.Msg == WM_SETTEXT || message.Msg == CM_VISIBLECHANGED))
    hostDockSite_->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&message));
}

void TControl::dragMove(TPoint pos) {
  TDockDrag* drag = ActiveDrag;
  if (!drag->Started) {
    // Below the threshold no site hears of the drag and DragPos stays as it was. Once passed, the
    // threshold is not tested again, even if the mouse comes back to its start.
    if (distance(pos, drag->Start) < drag->Threshold) return;
    drag->Started = true;
  }
  TDragDockObject* source = drag->Source;
  source->DragPos = pos;
  TWinControl* site = dockSiteAt(this, pos);
  TWinControl* old = source->DragTarget;
  // The site being left is told first, with accept false, and forgotten. The new one is told
  // afterwards, so two sites do not both take themselves for the target.
  if (old && old != site) {
    bool accept = false;
    const TPoint p = old->ScreenToClient(pos);
    old->DockOver(source, p.x, p.y, dsDragLeave, accept);
    source->DragTarget = nullptr;
  }
  if (!site) return;
  bool accept = true;
  const TPoint p = site->ScreenToClient(pos);
  // old tells whether this site accepted at the previous move. A site that refused was not kept as
  // the target, so it gets dsDragEnter again with the next move and may change its mind.
  site->DockOver(source, p.x, p.y, old == site ? dsDragMove : dsDragEnter, accept);
  source->DragTarget = accept ? site : nullptr;
}

void TControl::WndProcBody(TMessage& message) {
  // A window of a system class (BUTTON, EDIT ...) manages the capture itself.
  auto* window = dynamic_cast<TWinControl*>(this);
  // True for controls without a window and for windows whose default procedure is DefWindowProcW.
  // For the others SetMouseCapture here would interfere with the capture that the system class
  // handles.
  const bool ownCapture = !window || window->defWndProc_ == reinterpret_cast<void*>(&DefWindowProcW);
  switch (message.Msg) {
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
      // Without csDoubleClicks the second press is treated as a plain one. The difference is 2 for
      // all three buttons: 0x203 becomes 0x201, 0x206 becomes 0x204 and 0x209 becomes 0x207.
      if (!controlStyle_.Contains(csDoubleClicks)) message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // Done before this control records the press, so that the states set below are not affected
      // by the cancelling.
      if (TCustomForm* form = GetParentForm()) form->SendCancelMode(this);
      if (message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK) {
        // With the capture, the release of the button arrives here even if the mouse has left the
        // control. Otherwise csLButtonDown could stay set.
        if (controlStyle_.Contains(csCaptureMouse) && ownCapture) SetMouseCapture(true);
        // Remembers that the press began here. doMouseUp turns it into a click if the button comes
        // up inside the control, and WMCancelMode clears it.
        if (controlStyle_.Contains(csClickEvents)) controlState_ << csClicked;
        controlState_ << csLButtonDown;
      }
      if (Application) Application->HintMouseMessage(this, ClientToScreenSafe(message));
      break;
    case WM_LBUTTONUP:
      controlState_ >> csLButtonDown;
      // Given up before Dispatch, so the click and mouse-up handlers run with the capture already
      // free for others, such as a dialog they open.
      if (controlStyle_.Contains(csCaptureMouse) && ownCapture && MouseCapture()) SetMouseCapture(false);
      break;
    case WM_MOUSEMOVE:
      if (Application) Application->HintMouseMessage(this, ClientToScreenSafe(message));
      break;
    default:
      break;
  }
  Dispatch(&message);
}

TPoint TControl::ClientToScreenSafe(const TMessage& message) {
  const TPoint p = PointOfLParam(message.LParam);
  // A control with no parent and no window has no screen position. Its client point is used then,
  // instead of letting a mouse message end in an exception.
  try {
    return ClientToScreen(p);
  } catch (const EInvalidOperation&) {
    return p;
  }
}

void TControl::Dispatch(void* message) {
  TMessage& m = *static_cast<TMessage*>(message);
  // The typed message structures are views of the same TMessage, so a handler that sets Result
  // through its own type sets it for the sender.
  switch (m.Msg) {
    case WM_PAINT: WMPaint(reinterpret_cast<TWMPaint&>(m)); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
      WMMouseButton(reinterpret_cast<TWMMouse&>(m));
      break;
    case WM_MOUSEMOVE: WMMouseMove(reinterpret_cast<TWMMouse&>(m)); break;
    case WM_MOUSEWHEEL: WMMouseWheel(reinterpret_cast<TWMMouseWheel&>(m)); break;
    case WM_CONTEXTMENU: WMContextMenu(reinterpret_cast<TWMContextMenu&>(m)); break;
    case WM_CANCELMODE: WMCancelMode(m); break;
    case WM_SETTEXT: WMSetText(m); break;
    case WM_GETTEXT: WMGetText(m); break;
    case WM_GETTEXTLENGTH: WMGetTextLength(m); break;
    case WM_THEMECHANGED: WMThemeChanged(m); break;
    case CM_DIALOGCHAR: CMDialogChar(reinterpret_cast<TWMKey&>(m)); break;
    case CM_DIALOGKEY: CMDialogKey(reinterpret_cast<TWMKey&>(m)); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_CTL3DCHANGED: CMCtl3DChanged(m); break;
    case CM_BIDIMODECHANGED: CMBiDiModeChanged(m); break;
    case CM_SHOWHINTCHANGED: CMShowHintChanged(m); break;
    case CM_CURSORCHANGED: CMCursorChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    case CM_PARENTCTL3DCHANGED: CMParentCtl3DChanged(m); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(m); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
    case CM_TEXTCHANGED: CMTextChanged(m); break;
    case CM_HINTSHOW: CMHintShow(reinterpret_cast<TCMHintShow&>(m)); break;
    case CM_MOUSEENTER: CMMouseEnter(m); break;
    case CM_MOUSELEAVE: CMMouseLeave(m); break;
    case CM_BUTTONPRESSED: CMButtonPressed(m); break;
    case CM_CHANGED: CMChanged(m); break;
    case CM_CANCELMODE: CMCancelMode(m); break;
    default:
      // Messages without a fixed handler are looked up in the class's message map and then in
      // those of its base classes. The first match ends the search, so a derived class's entry
      // hides one of its base.
      for (const TMessageMap* map = MessageMap(); map; map = map->Base)
        for (const TMessageMapEntry& entry : map->Entries)
          if (entry.Msg == m.Msg) {
            (this->*entry.Handler)(m);
            return;
          }
      DefaultHandler(message);
  }
}

void TControl::DefaultHandler(void* message) {
  TMessage& m = *static_cast<TMessage*>(message);
  switch (m.Msg) {
    // Here the control's own text_ answers the three text messages, which gives a control without
    // a window a caption that is used in the same way as a window's.
    case WM_GETTEXTLENGTH: m.Result = text_.Length(); break;
    case WM_GETTEXT: {
      if (m.WParam == 0 || m.LParam == 0) {
        m.Result = 0;
        break;
      }
      // WParam counts the buffer's units with the terminating zero: a buffer of 4 takes "Hel" of
      // "Hello" plus the zero, and the result is 3. The check above keeps WParam - 1 from wrapping
      // round at 0.
      const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(text_.Length()), m.WParam - 1);
      auto* buffer = reinterpret_cast<char16_t*>(m.LParam);
      std::copy_n(text_.c_str(), count, buffer);
      buffer[count] = u'\0';
      m.Result = static_cast<LRESULT>(count);
      break;
    }
    case WM_SETTEXT:
      // A null pointer clears the text.
      text_ = m.LParam ? UnicodeString(reinterpret_cast<const char16_t*>(m.LParam)) : UnicodeString();
      m.Result = 1;
      break;
    default: m.Result = 0;
  }
}

// ---- mouse ----

void TControl::doMouseDown(TWMMouse& message, TMouseButton button, TShiftState extra) {
  // With csNoStdEvents no standard mouse event is raised, but the caller still passes the message
  // on to DefaultHandler.
  if (controlStyle_.Contains(csNoStdEvents)) return;
  MouseDown(button, KeysToShiftState(static_cast<unsigned>(message.Keys)) + extra, message.XPos, message.YPos);
}

void TControl::doMouseUp(TWMMouse& message, TMouseButton button) {
  if (button == mbLeft && controlState_.Contains(csClicked)) {
    // Cleared before Click runs, so the state is already settled if the handler pumps messages, as
    // a modal dialog does.
    controlState_ >> csClicked;
    // A release outside the client area gives no click: that is how a user backs out of a press.
    // OnMouseUp is still raised, after the click.
    if (ClientRect().Contains(TPoint(message.XPos, message.YPos)) && !controlStyle_.Contains(csNoStdEvents)) Click();
  }
  if (controlStyle_.Contains(csNoStdEvents)) return;
  MouseUp(button, KeysToShiftState(static_cast<unsigned>(message.Keys)), message.XPos, message.YPos);
}

void TControl::WMMouseButton(TWMMouse& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN: doMouseDown(message, mbLeft, {}); break;
    case WM_RBUTTONDOWN: doMouseDown(message, mbRight, {}); break;
    case WM_MBUTTONDOWN: doMouseDown(message, mbMiddle, {}); break;
    case WM_LBUTTONDBLCLK:
      // A double click raises OnDblClick and then OnMouseDown with ssDouble added. The first press
      // has already raised its own OnMouseDown.
      if (!controlStyle_.Contains(csNoStdEvents)) DblClick();
      doMouseDown(message, mbLeft, {ssDouble});
      break;
    case WM_RBUTTONDBLCLK: doMouseDown(message, mbRight, {ssDouble}); break;
    case WM_MBUTTONDBLCLK: doMouseDown(message, mbMiddle, {ssDouble}); break;
    case WM_LBUTTONUP: doMouseUp(message, mbLeft); break;
    case WM_RBUTTONUP: doMouseUp(message, mbRight); break;
    case WM_MBUTTONUP: doMouseUp(message, mbMiddle); break;
    default: break;
  }
  DefaultHandler(&message);
}

void TControl::WMMouseMove(TWMMouse& message) {
  if (!controlStyle_.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(static_cast<unsigned>(message.Keys)), message.XPos, message.YPos);
  DefaultHandler(&message);
}

namespace {

// Set while a window's own procedure gets a wheel turn that every control up its parent chain has
// declined: the default procedure hands such a turn to the parent window, which must not offer it
// up the chain a second time.
int wheelDeclinedDepth = 0;

}  // namespace

void TControl::WMMouseWheel(TWMMouseWheel& message) {
  // An outer call is already handing this turn to a system window's procedure. Zero reports it as
  // unused, without raising the wheel events again.
  if (wheelDeclinedDepth > 0) {
    message.Result = 0;
    return;
  }
  if (DoMouseWheel(KeysToShiftState(message.Keys), message.WheelDelta, TPoint(message.XPos, message.YPos))) {
    message.Result = 1;
    return;
  }
  if (!parent_) {
    DefaultHandler(&message);
    return;
  }
  // Unhandled: the parent's turn, and so on up.
  TMessage& m = reinterpret_cast<TMessage&>(message);
  // The wheel message carries its point in screen coordinates, so it can go to the parent
  // unchanged.
  message.Result = parent_->Perform(WM_MOUSEWHEEL, m.WParam, m.LParam);
  if (message.Result) return;
  // Declined by all: a system control may still use it (a list box scrolls).
  auto* window = dynamic_cast<TWinControl*>(this);
  // DefWindowProcW would merely send the turn to the parent, which has just declined it. Just a
  // window of a system class can still make use of it.
  if (!window || window->DefWndProc() == reinterpret_cast<void*>(&DefWindowProcW)) return;
  // Raised for the time of the default handling, so that a turn which that procedure passes to the
  // parent ends at the check on top. The guard lowers it again even after an exception.
  ++wheelDeclinedDepth;
  const TScopeExit restore([&] { --wheelDeclinedDepth; });
  DefaultHandler(&message);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::Click() {
  TBasicAction* action = Action();
  // A handler of the control's own, different from the action's, goes first and replaces the
  // action. If the two are equal the action is executed through its link, not by calling the
  // handler directly. While designing, the last branch is what remains.
  if (OnClick && (!action || !(OnClick == action->OnExecute()))) OnClick(this);
  else if (action && !ComponentState().Contains(csDesigning)) actionLink_->Execute(this);
  else if (OnClick) OnClick(this);
}

// ---- drag and dock ----

void TControl::BeginDrag(bool immediate, int threshold) {
  // Only docking drags are run here, and one at a time. A control with another DragKind gets no
  // drag from this call.
  if (dragKind_ != dkDock || ComponentState().Contains(csDesigning) || ActiveDrag) return;
  auto drag = std::make_unique<TDockDrag>();
  drag->Control = this;
  drag->Own = std::make_unique<TDragDockObject>(this);
  drag->Source = drag->Own.get();
  // Heard before the drag takes the mouse: a handler that raises starts no drag.
  if (OnStartDock) {
    TDragDockObject* given = drag->Source;
    OnStartDock(this, given);
    // Own keeps the default object and frees it with the drag. One handed in by the handler is
    // used but not freed here, so it must live until the drag has ended.
    if (given) drag->Source = given;
  }
  if (ActiveDrag) return;  // the handler started another
  POINT cursor{};
  GetCursorPos(&cursor);
  drag->Start = TPoint(cursor.x, cursor.y);
  // A negative threshold stands for the default of 5 pixels, while 0 lets the first move start the
  // drag.
  drag->Threshold = threshold < 0 ? 5 : threshold;
  // An immediate drag counts as started, so it can drop on a site without first travelling the
  // threshold.
  drag->Started = immediate;
  drag->Source->DragPos = drag->Start;
  // Set before the capture is taken: from here on WndProc treats this control's mouse messages as
  // part of the drag.
  ActiveDrag = drag.release();
  SetCaptureControl(this);
}

bool TControl::Dragging() const { return ActiveDrag && ActiveDrag->Control == this; }

void TControl::EndDrag(bool drop) {
  if (!Dragging()) return;
  // Takes ownership, so the drag is freed on every way out, an exception included.
  std::unique_ptr<TDockDrag> drag(ActiveDrag);
  ActiveDrag = nullptr;  // before the capture goes: its loss must not end the drag twice
  if (GetCaptureControl() == this) SetCaptureControl(nullptr);
  TDragDockObject* source = drag->Source;
  TWinControl* target = source->DragTarget;
  // Worked out before any site is called, since DockDrop or the parent change it causes can move
  // the target.
  const TPoint p = target ? target->ScreenToClient(source->DragPos) : TPoint(0, 0);
  auto ended = [&](TWinControl* site) {
    if (OnEndDock) OnEndDock(this, site, site ? p.x : 0, site ? p.y : 0);
  };
  // A cancelled drag, one that stayed under the threshold and one over no accepting site all end
  // the same way: the site last entered is told that the drag leaves, and OnEndDock gets a null
  // site.
  if (!drop || !drag->Started || !target) {
    if (target) {
      bool accept = false;
      target->DockOver(source, p.x, p.y, dsDragLeave, accept);
    }
    ended(nullptr);
    return;
  }
  // OnEndDock hears last, where the control is then, whether the sites raised or not.
  const TScopeExit end([&] { ended(hostDockSite_ == target ? target : nullptr); });
  // Dropped on the site where it is already docked, the control stays there. The guard above still
  // reports that site to OnEndDock.
  if (hostDockSite_ == target) return;
  // The former site may refuse to let the control go by answering non-zero, and then nothing is
  // moved.
  TWinControl* previous = hostDockSite_;
  if (previous &&
      previous->Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(target), reinterpret_cast<LPARAM>(this)) != 0)
    return;
  // Declared after the guard for OnEndDock and therefore run before it: the former site first gets
  // back a control that was not taken, and then the event reports where it ended up.
  const TScopeExit giveBack([&] { giveBackTo(previous); });
  target->DockDrop(source, p.x, p.y);
}

void TControl::ManualDock(TWinControl* newDockSite, TControl* dropControl, TAlign controlSide) {
  // Docking again on the same site does nothing. A null site on an undocked control passes this
  // test, and Dock then takes the control out of its parent.
  if (newDockSite == hostDockSite_ && newDockSite) return;
  if (newDockSite && newDockSite->ComponentState().Contains(csDestroying)) return;
  TWinControl* previous = hostDockSite_;
  // Asked before anything changes, as in EndDrag: a non-zero answer leaves the control with its
  // former site.
  if (previous &&
      previous->Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(newDockSite), reinterpret_cast<LPARAM>(this)) != 0)
    return;
  const TScopeExit giveBack([&] { giveBackTo(previous); });
  if (!newDockSite) {
    Dock(nullptr, BoundsRect());
    return;
  }
  TDragDockObject source(this);
  source.DropOnControl = dropControl;
  source.DropAlign = controlSide;
  // Fills in by hand what a mouse drag would have gathered, so that DockDrop works the same way
  // for both.
  source.DragTarget = newDockSite;
  // A plain site places the control at its client origin in its own size.
  const TPoint origin = newDockSite->ClientToScreen(TPoint(0, 0));
  // In screen coordinates: with the site's client origin at (100, 50), a control of 80 x 20 gets
  // the rectangle from (100, 50) to (180, 70).
  source.DockRect = TRect(origin.x, origin.y, origin.x + Width(), origin.y + Height());
  source.DragPos = origin;
  newDockSite->DockDrop(&source, 0, 0);
}

void TControl::giveBackTo(TWinControl* previous) {
  // hostDockSite_ is changed by Dock. If it still names the former site, the new one did not take
  // the control, by choice or through an exception.
  if (previous && hostDockSite_ == previous) previous->RestoreDockClient(this);
}

void TControl::Dock(TWinControl* newDockSite, const TRect& rect) {
  TWinControl* previous = hostDockSite_;
  // The add may fail (a site inside the control): the lists change only once it is done.
  if (newDockSite) newDockSite->DoAddDockClient(this, rect);
  else SetParent(nullptr);
  // Taken off the old list before being added to the new one, so a control docked again on the
  // same site is listed once, at the end.
  if (previous) std::erase(previous->dockClients_, this);
  hostDockSite_ = newDockSite;
  if (newDockSite) newDockSite->dockClients_.push_back(this);
  // The client has its new place before the former site may free what held it.
  if (previous && previous != newDockSite) previous->DoRemoveDockClient(this);
}

// ---- action ----

void TControl::SetAction(TBasicAction* value) {
  if (!value) {
    // The notification is withdrawn while the link can still name the action. Resetting the link
    // first would lose it.
    if (TBasicAction* old = Action()) old->RemoveFreeNotification(this);
    actionLink_.reset();
    controlStyle_ >> csActionClient;
    return;
  }
  // The link is made once, of the class that GetActionLinkClass chooses, and reused when the
  // action is exchanged.
  if (!actionLink_) actionLink_.reset(GetActionLinkClass()(this));
  if (TBasicAction* old = Action(); old && old != value) old->RemoveFreeNotification(this);
  actionLink_->SetAction(value);
  actionLink_->OnChange = TNotifyEvent(this, &TControl::doActionChange);
  // While loading, the values already read are kept and the action fills in just those that still
  // look untouched. Otherwise it overrides them all.
  ActionChange(value, ComponentState().Contains(csLoading));
  // Lets Notification drop the link when the action is destroyed.
  value->FreeNotification(this);
  controlStyle_ << csActionClient;
}

void TControl::doActionChange(TObject* sender) {
  // A notification from an action that is no longer linked is ignored.
  if (sender && sender == Action()) ActionChange(sender, false);
}

void TControl::ActionChange(TObject* sender, bool checkDefaults) {
  auto* action = dynamic_cast<TCustomAction*>(sender);
  if (!action) return;
  // With checkDefaults an empty caption, or one equal to the name, counts as untouched. Button1
  // captioned "Button1" takes the action's caption, while one that reads "Send" keeps its own.
  if (!checkDefaults || Caption().IsEmpty() || Caption() == Name()) SetCaption(action->Caption());
  // True is the untouched state, so a control that was switched off stays off, whatever the action
  // says. Visible follows the same rule.
  if (!checkDefaults || Enabled()) SetEnabled(action->Enabled());
  if (!checkDefaults || Hint().IsEmpty()) SetHint(action->Hint());
  if (!checkDefaults || Visible()) SetVisible(action->Visible());
  if (!checkDefaults || !OnClick) OnClick = action->OnExecute();
}

TControlActionLinkClass TControl::GetActionLinkClass() { return &ActionLinkClass<TControlActionLink>; }

// A value that still follows the action need not be stored, since the action supplies it again.
// Without a link the control's value is its own.
bool TControl::IsCaptionStored() const { return !actionLink_ || !actionLink_->IsCaptionLinked(); }
bool TControl::IsEnabledStored() const { return !actionLink_ || !actionLink_->IsEnabledLinked(); }
bool TControl::IsHintStored() const { return !actionLink_ || !actionLink_->IsHintLinked(); }
bool TControl::IsVisibleStored() const { return !actionLink_ || !actionLink_->IsVisibleLinked(); }
bool TControl::IsOnClickStored() const { return !actionLink_ || !actionLink_->IsOnExecuteLinked(); }

// ---------------------------------------------------------------------------------------------
// TControlActionLink
// ---------------------------------------------------------------------------------------------

bool TControlActionLink::IsCaptionLinked() {
  // Linked means that the two values are equal now. A control whose caption was changed to "Load"
  // while its action says "Open" has left the link for that property and no longer follows it.
  return TActionLink::IsCaptionLinked() && client_->Caption() == CustomAction()->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && client_->Enabled() == CustomAction()->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && client_->Hint() == CustomAction()->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && client_->Visible() == CustomAction()->Visible();
}
bool TControlActionLink::IsOnExecuteLinked() {
  return TActionLink::IsOnExecuteLinked() && Action() && client_->OnClick == Action()->OnExecute();
}
void TControlActionLink::SetCaption(const AnsiString& value) {
  // The test compares with the action's present caption, so this has to be called before the
  // action takes on the new one. Afterwards a following control would look like one with a caption
  // of its own. The setters below depend on the same order.
  if (IsCaptionLinked()) client_->SetCaption(value);
}
void TControlActionLink::SetEnabled(bool value) {
  if (IsEnabledLinked()) client_->SetEnabled(value);
}
void TControlActionLink::SetHint(const AnsiString& value) {
  if (IsHintLinked()) client_->SetHint(value);
}
void TControlActionLink::SetVisible(bool value) {
  if (IsVisibleLinked()) client_->SetVisible(value);
}
void TControlActionLink::SetOnExecute(const TNotifyEvent& value) {
  if (IsOnExecuteLinked()) client_->OnClick = value;
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  // The general event comes first. If it leaves the turn unhandled, the sign chooses the
  // direction, negative being down, and a delta of 0 calls neither.
  if (!handled) {
    if (wheelDelta < 0) handled = DoMouseWheelDown(shift, mousePos);
    else if (wheelDelta > 0) handled = DoMouseWheelUp(shift, mousePos);
  }
  return handled;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled) {
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::WMContextMenu(TWMContextMenu& message) {
  // A result already set means that someone has dealt with the request, so no second menu opens.
  if (message.Result) return;
  // Windows sends -1 for both coordinates when the menu is called by the keyboard. The point is
  // then no screen position and must not be converted, so the handler gets (-1, -1) too.
  const bool fromKeyboard = message.XPos == -1 && message.YPos == -1;
  TPoint screen(message.XPos, message.YPos);
  TPoint client(-1, -1);
  if (!fromKeyboard) client = ScreenToClient(screen);
  bool handled = false;
  DoContextPopup(client, handled);
  if (handled) {
    message.Result = 1;
    return;
  }
  TPopupMenu* menu = GetPopupMenu();
  if (menu && menu->AutoPopup()) {
    // With no mouse point to use, the menu opens at the middle of the control: for 100 x 40 at the
    // client point (50, 20).
    if (fromKeyboard) screen = ClientToScreen(TPoint(width_ / 2, height_ / 2));
    // Set before Popup, so the menu's handlers can find out which control it was opened for.
    menu->SetPopupComponent(this);
    menu->Popup(screen.x, screen.y);
    message.Result = 1;
    return;
  }
  DefaultHandler(&message);
}

void TControl::WMCancelMode(TMessage& message) {
  // Undoes all that a press has set up: the capture, the pending click and the button state. The
  // coming release then gives no click.
  if (MouseCapture()) SetMouseCapture(false);
  controlState_ >> csClicked;
  controlState_ >> csLButtonDown;
  DefaultHandler(&message);
}

// The base takes every point as part of the control; the two coordinates are ignored.
bool TControl::HitTest(int, int) { return true; }

// ---- notifications ----

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

// True is passed instead of visible_, because a control that has just been hidden must have its
// area repainted as well. It counts as opaque just while visible, so that hiding erases the
// background under it.
void TControl::CMVisibleChanged(TMessage&) { InvalidateControl(true, visible_ && controlStyle_.Contains(csOpaque)); }

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMColorChanged(TMessage&) { Invalidate(); }

void TControl::CMParentFontChanged(TMessage&) {
  if (parentFont_) AssignParentFont();
}

void TControl::CMParentColorChanged(TMessage&) {
  if (!parentColor_ || !parent_) return;
  // SetColor clears parentColor_, as for a colour of the control's own, so the flag is set again
  // afterwards. The three handlers below restore theirs for the same reason.
  SetColor(parent_->Color());
  parentColor_ = true;
}

void TControl::CMParentCtl3DChanged(TMessage&) {
  if (!parentCtl3D_ || !parent_) return;
  SetCtl3D(parent_->Ctl3D());
  parentCtl3D_ = true;
}

void TControl::CMParentShowHintChanged(TMessage&) {
  if (!parentShowHint_ || !parent_) return;
  SetShowHint(parent_->ShowHint());
  parentShowHint_ = true;
}

void TControl::CMParentBiDiModeChanged(TMessage&) {
  if (!parentBiDiMode_ || !parent_) return;
  SetBiDiMode(parent_->BiDiMode());
  parentBiDiMode_ = true;
}

void TControl::CMTextChanged(TMessage&) { Invalidate(); }
void TControl::CMHintShow(TCMHintShow&) {}
void TControl::CMMouseEnter(TMessage&) {}
void TControl::CMMouseLeave(TMessage&) {}

void TControl::WMPaint(TWMPaint& message) { DefaultHandler(&message); }
void TControl::WMSetText(TMessage& message) { DefaultHandler(&message); }
void TControl::WMGetText(TMessage& message) { DefaultHandler(&message); }
void TControl::WMGetTextLength(TMessage& message) { DefaultHandler(&message); }
void TControl::WMThemeChanged(TMessage& message) { DefaultHandler(&message); }
void TControl::CMDialogChar(TWMKey& message) { DefaultHandler(&message); }
void TControl::CMDialogKey(TWMKey& message) { DefaultHandler(&message); }
void TControl::CMSysColorChange(TMessage& message) { DefaultHandler(&message); }
void TControl::CMButtonPressed(TMessage& message) { DefaultHandler(&message); }
void TControl::CMChanged(TMessage& message) { DefaultHandler(&message); }
void TControl::CMCancelMode(TMessage& message) { DefaultHandler(&message); }

bool TControl::IsCaptionAccel(const TWMKey& message, TWinControl* target) const {
  return target && IsAccel(message.CharCode, Caption()) && target->CanFocus();
}

// ---- streaming ----

void TControl::Loaded() { TComponent::Loaded(); }

void TControl::ReadState(TReader* reader) {
  // Marks the control for as long as its state is being read. The guard removes the mark even if
  // the reader raises.
  controlState_ << csReadingState;
  const TScopeExit restore([&] { controlState_ >> csReadingState; });
  TComponent::ReadState(reader);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  // Popup menu and action are plain pointers to components that others may free, so they are let
  // go here before they dangle.
  if (component == popupMenu_) popupMenu_ = nullptr;
  // An action that goes has already left its link without an action.
  if (actionLink_ && (component == actionLink_->Action() || !actionLink_->Action())) SetAction(nullptr);
}

// ---- painting ----

void TControl::InvalidateControl(bool isVisible, bool isOpaque) {
  if (!isVisible || !parent_ || !parent_->HandleAllocated()) return;
  if (ComponentState().Contains(csDestroying)) return;
  // The rectangle is in the parent's client coordinates, because it is the parent's window that is
  // invalidated on behalf of a control without one.
  const RECT r = ToRECT(BoundsRect());
  // The last argument asks for the background to be erased. An opaque control covers all of its
  // area, so erasing would just make it flicker.
  InvalidateRect(parent_->Handle(), &r, !isOpaque);
}

void TControl::Invalidate() { InvalidateControl(visible_, controlStyle_.Contains(csOpaque)); }

void TControl::Update() {
  if (parent_) parent_->Update();
}

void TControl::Repaint() {
  if (!visible_ || !parent_ || !parent_->HandleAllocated()) return;
  Invalidate();
  // Invalidate merely marks the area, and the update makes the parent's window paint it at once.
  parent_->Update();
}

void TControl::SetZOrder(bool topMost) {
  if (!parent_) return;
  auto& list = parent_->controls_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The end of the parent's list is the top and its beginning the bottom. The control is taken out
  // first, so it is not listed twice.
  if (topMost) list.push_back(this);
  else list.insert(list.begin(), this);
  Invalidate();
}

HDC TControl::GetDeviceContext(HWND& window) {
  if (!parent_) throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  HDC dc = parent_->GetDeviceContext(window);
  // Moves the origin to the control's corner, so it draws from (0, 0) wherever it lies. The
  // clipping is set after that, as its rectangle is then read in the control's own coordinates,
  // and keeps the drawing off its neighbours.
  SetViewportOrgEx(dc, left_, top_, nullptr);
  IntersectClipRect(dc, 0, 0, width_, height_);
  return dc;
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl
// ---------------------------------------------------------------------------------------------

void TGraphicControl::Publish(TPublisher<TGraphicControl>&) {}

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

void TGraphicControl::WMPaint(TWMPaint& message) {
  // A control without a window cannot begin a painting of its own: it draws on the context that
  // comes with the message, and without one there is nothing to draw on.
  if (!message.DC) return;
  // The canvas draws on the supplied context during Paint and lets go of it when the scope ends,
  // also when Paint raises.
  TControlCanvas::PaintScope painting(canvas_.get(), message.DC);
  Paint();
}
