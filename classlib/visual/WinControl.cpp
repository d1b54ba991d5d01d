// TWinControl and TCustomControl: windows, their classes and procedure, children, alignment,
// focus, keys, painting and the notifications reflected from a parent to its children.
#include "classlib/visual/Controls.h"

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/ControlsInternal.h"
#include "classlib/visual/Forms.h"
#include "classlib/visual/Menus.h"

#include <algorithm>
#include <climits>
#include <map>
#include <typeindex>
#include <unordered_map>

using namespace controls_detail;

namespace controls_detail {

// Counts the StdWndProc calls now nested on the stack. Only the outermost call, on bringing it
// back to zero, frees the cached device contexts, so a message sent from inside a handler cannot
// release a context that handler is still drawing with.
int MessageDepth = 0;
TControl* CaptureControl = nullptr;

HINSTANCE Instance() {
  static const HINSTANCE instance = GetModuleHandleW(nullptr);
  return instance;
}

namespace {

// The table is allocated once and not deleted, so a message or lookup that comes while static
// objects are being destroyed still finds a valid map.
std::unordered_map<HWND, TWinControl*>& windowTable() {
  static auto* table = new std::unordered_map<HWND, TWinControl*>();
  return *table;
}

// The control whose CreateWindowExW call is under way. StdWndProc gives it the first window that
// has no entry in the table, then clears this at once.
TWinControl* creating = nullptr;

}  // namespace

// Null for a null handle and for windows that belong to no control here. Callers such as
// ReflectToChild depend on that to tell foreign windows apart.
TWinControl* ControlOf(HWND window) {
  if (!window) return nullptr;
  auto& table = windowTable();
  auto it = table.find(window);
  return it == table.end() ? nullptr : it->second;
}

// An existing entry for the handle is overwritten. Entries have to be erased when a window goes,
// because the system may give the same handle value to a later window.
void Bind(HWND window, TWinControl* control) { windowTable()[window] = control; }
void Unbind(HWND window) { windowTable().erase(window); }

// Creations nest: a handler running inside one CreateWindowExW may create another control's
// window. Each scope therefore restores what it found, and does so also when the creation failed
// before any message arrived.
CreatingScope::CreatingScope(TWinControl* control) : previous(creating) { creating = control; }
CreatingScope::~CreatingScope() { creating = previous; }

// What the window procedure needs of a control's protected parts.
struct WindowAccess {
  // The handle field and the table entry are set together here and cleared together in windowGone.
  // Code that changes only one of them would leave messages going to the wrong control or to none.
  static void bind(TWinControl* control, HWND window) {
    control->handle_ = window;
    Bind(window, control);
  }
  static void call(TWinControl* control, TMessage& message) { control->MainWndProc(message); }
};

LRESULT CALLBACK StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = ControlOf(window);
  if (!control) {
    // The first messages of a window come before CreateWindowExW has returned its handle, so the
    // table cannot know it yet. The control announced by CreatingScope is bound here and sees even
    // those messages.
    control = creating;
    if (!control) return DefWindowProcW(window, msg, wParam, lParam);
    // Cleared before the control handles anything, so that another unknown window created by its
    // handlers is not bound to the same control.
    creating = nullptr;
    WindowAccess::bind(control, window);
  }
  ++MessageDepth;
  TMessage message(msg, wParam, lParam);
  WindowAccess::call(control, message);
  if (--MessageDepth == 0) TControlCanvas::FreeDeviceContexts();
  return message.Result;
}

namespace {

// What must agree for two controls to share a registered class. The default procedure is part of
// it although StdWndProc is what gets registered, so controls resting on different system classes
// do not share a name.
struct ClassRecord {
  UINT style;
  void* defProc;
  int clsExtra;
  int wndExtra;
  HICON icon;
  HCURSOR cursor;
  HBRUSH brush;
  bool operator==(const ClassRecord&) const = default;
};

}  // namespace

// Finds or registers a class for the parameters and returns the name to create the window with. If
// "TPanel" is registered and a control of that name asks for another style, the loop goes on to
// "TPanel.1", then "TPanel.2", until a record matches or a name is free.
std::u16string RegisterWindowClass(const TCreateParams& params) {
  static auto* registry = new std::map<std::u16string, ClassRecord>();
  const TWndClassInfo& c = params.WindowClass;
  const ClassRecord record{c.style, c.lpfnWndProc, c.cbClsExtra, c.cbWndExtra, c.hIcon, c.hCursor, c.hbrBackground};
  std::u16string base = params.WinClassName.Units();
  if (base.empty()) base = u"TWinControl";
  for (int variant = 0;; ++variant) {
    std::u16string name = base;
    if (variant > 0) {
      const std::string suffix = "." + std::to_string(variant);
      name += std::u16string(suffix.begin(), suffix.end());
    }
    auto it = registry->find(name);
    if (it != registry->end()) {
      // An equal record means the class can be used again. A differing one moves on to the next
      // suffix, since the attributes of a registered class are shared by the windows made from it.
      if (it->second == record) return name;
      continue;
    }
    WNDCLASSW wc{};
    wc.style = c.style;
    // Our procedure goes in regardless of what c.lpfnWndProc holds. That original is kept by
    // CreateWnd in defWndProc_ and reached through CallDefWndProc.
    wc.lpfnWndProc = StdWndProc;
    wc.cbClsExtra = c.cbClsExtra;
    wc.cbWndExtra = c.cbWndExtra;
    wc.hInstance = Instance();
    wc.hIcon = c.hIcon;
    wc.hCursor = c.hCursor;
    wc.hbrBackground = c.hbrBackground;
    wc.lpszClassName = W(name);
    if (!RegisterClassW(&wc)) {
      if (GetLastError() == ERROR_CLASS_ALREADY_EXISTS) continue;  // another module's class of that name
      throw EOutOfResources("Cannot register the window class " + AnsiString(UnicodeString(name)) + ": " +
                            SysErrorMessage(static_cast<int>(GetLastError())));
    }
    (*registry)[name] = record;
    return name;
  }
}

// The name is converted once for each dynamic type and then taken from the cache. The object must
// not be null, and it must be fully constructed, or typeid would yield a base class.
std::u16string WindowClassNameOf(const TObject* object) {
  static auto* names = new std::unordered_map<std::type_index, std::u16string>();
  const std::type_index key(typeid(*object));
  auto it = names->find(key);
  if (it != names->end()) return it->second;
  std::u16string name = Cp1251ToUtf16(object->ClassName().View());
  names->emplace(key, name);
  return name;
}

}  // namespace controls_detail

namespace {

bool isForm(const TWinControl* control) { return dynamic_cast<const TCustomForm*>(control) != nullptr; }

// An identifier for a new child window of parent (WM_MEASUREITEM finds the child by it): one no
// sibling has, also once the counter has gone round.
int newChildId(HWND parent) {
  // The counter is shared by all parents and runs from 1 to 0xFFF0: after 65520 the remainder is 0
  // and the next identifier is 1, so 0 is not handed out. Without a parent the first candidate is
  // taken unchecked.
  static int id = 0;
  for (int tries = 0; tries < 0xFFF0; ++tries) {
    id = id % 0xFFF0 + 1;
    if (!parent || !GetDlgItem(parent, id)) break;
  }
  return id;
}

// Also serves as a mark: a control whose defWndProc_ equals this has a window class of our own,
// while another value means it wraps a system class that paints and keeps state itself. Many
// methods below branch on this comparison.
void* defaultWindowProc() { return reinterpret_cast<void*>(&DefWindowProcW); }

// A message record as the TMessage it views (to pass the message on unchanged).
TMessage& raw(auto& message) { return reinterpret_cast<TMessage&>(message); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and destruction
// ---------------------------------------------------------------------------------------------

void TWinControl::Publish(TPublisher<TWinControl>& p) {
  // The default of -1 is what TabOrder() returns for a control without a parent. Positions inside
  // a parent start at 0.
  p.Property("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  p.Property("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered).Default(false);
  p.Property("ImeMode", &TWinControl::ImeMode, &TWinControl::SetImeMode).Default(imDontCare);
  p.Property("ImeName", &TWinControl::ImeName, &TWinControl::SetImeName);
  p.Property("OnEnter", &TWinControl::OnEnter);
  p.Property("OnExit", &TWinControl::OnExit);
  p.Property("OnKeyDown", &TWinControl::OnKeyDown);
  p.Property("OnKeyPress", &TWinControl::OnKeyPress);
  p.Property("OnKeyUp", &TWinControl::OnKeyUp);
}

TWinControl::TWinControl(TComponent* owner)
    : TControl(owner), defWndProc_(defaultWindowProc()), brush_(std::make_unique<TBrush>()) {
  // The brush has to follow Color from the start, because WMEraseBkgnd and CNCtlColor paint with
  // it. CMColorChanged keeps the two equal later.
  brush_->SetColor(Color());
}

TWinControl::~TWinControl() {
  // Comes first because the steps below, and the messages they cause, check csDestroying:
  // HandleNeeded then makes no new window, and MainWndProc stops calling handlers of derived parts
  // that no longer exist.
  Destroying();
  controls_detail::ForgetDockSite(this);
  // Its clients stay where they are, docked nowhere.
  for (TControl* client : dockClients_) client->hostDockSite_ = nullptr;
  dockClients_.clear();
  if (TCustomForm* form = GetParentForm()) form->controlGoing(this);
  // Leave the parent while still a windowed control (its tab order lists it).
  if (Parent()) {
    // Removal sends messages and realigns the parent, which can run user code that throws. An
    // exception leaving a destructor would end the program, so it is reported here instead.
    try {
      Parent()->RemoveControl(this);
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  }
  // Covers this control and its descendants, and runs before the children are deleted, so Screen
  // is not left pointing at a freed control.
  if (Screen && Screen->ActiveControl() && ContainsControl(Screen->ActiveControl())) Screen->setActiveControl(nullptr);
  // One DestroyWindow takes the children's windows with it; their controls forget them as their
  // WM_NCDESTROY comes.
  if (handle_) {
    TControlCanvas::FreeDeviceContext(this);
    DestroyWindowHandle();
  }
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    // Unlinked before the delete, so the child's destructor finds no parent and does not call
    // RemoveControl on this half-destroyed object. The loop looks at the list afresh each time, as
    // a destructor may take away other children too.
    removeControl(child);
    delete child;
  }
}

// ---------------------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------------------

HWND TWinControl::Handle() {
  // Asking for the handle creates the window, and through CreateHandle the parents' windows as
  // well. While the control is being destroyed nothing is created and the result may be null. Code
  // that only wants to know whether a window exists must test handle_.
  HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (!handle_ && !ComponentState().Contains(csDestroying)) CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& params) {
  // Resets the whole record, so an override has to call this method first and make its own
  // changes, including CreateSubClass, afterwards.
  params = TCreateParams();
  params.Caption = StoredText();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  // WS_EX_CONTROLPARENT lets the system's dialog navigation go down into this window's children.
  if (ControlStyle().Contains(csAcceptsControls)) params.ExStyle |= WS_EX_CONTROLPARENT;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (tabStop_) params.Style |= WS_TABSTOP;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // When GetClientRect calls only to measure the frame, the parent's handle is taken as it is.
  // Handle() would create the parent's window as a side effect of asking for a size.
  if (Parent()) params.WndParent = paramsForMetrics_ ? Parent()->handle_ : Parent()->Handle();
  else params.WndParent = parentWindow_;
  // The redraw flags repaint the whole window whenever its width or height changes, and CS_DBLCLKS
  // is needed for the window to receive double-click messages.
  params.WindowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  params.WindowClass.lpfnWndProc = defaultWindowProc();
  params.WindowClass.hInstance = Instance();
  // Loaded once. The cursor is part of ClassRecord, and a constant handle keeps the records of
  // like controls equal.
  static const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  params.WindowClass.hCursor = arrow;
  params.WinClassName = UnicodeString(WindowClassNameOf(this));
}

// Makes the class record a copy of a system class such as EDIT. The system procedure goes into
// lpfnWndProc, from where CreateWnd moves it to defWndProc_, so messages the control does not take
// itself reach the system's implementation.
void TWinControl::CreateSubClass(TCreateParams& params, const wchar_t* systemClassName) {
  WNDCLASSW wc{};
  // The module's own classes are asked first, then the system's. If neither knows the name, the
  // creation cannot go on.
  if (!GetClassInfoW(Instance(), systemClassName, &wc) && !GetClassInfoW(nullptr, systemClassName, &wc))
    throw EOutOfResources("Cannot find the window class " +
                          AnsiString(UnicodeString(reinterpret_cast<const char16_t*>(systemClassName))));
  params.WindowClass.lpfnWndProc = reinterpret_cast<void*>(wc.lpfnWndProc);
  // The copied class is registered for this module only, and its windows take ordinary device
  // contexts, so the global flag and the three flags for private or shared contexts are removed.
  params.WindowClass.style = wc.style & ~static_cast<UINT>(CS_GLOBALCLASS | CS_OWNDC | CS_CLASSDC | CS_PARENTDC);
  params.WindowClass.cbClsExtra = wc.cbClsExtra;
  params.WindowClass.cbWndExtra = wc.cbWndExtra;
  params.WindowClass.hIcon = wc.hIcon;
  params.WindowClass.hCursor = wc.hCursor;
  params.WindowClass.hbrBackground = wc.hbrBackground;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // A child style without a parent window would make CreateWindowExW fail. The check reports it
  // with the control's name before a class is registered.
  if ((params.Style & WS_CHILD) && !params.WndParent)
    throw EInvalidOperation("Control '" + Name() + "' has no parent window");
  if (!params.WindowClass.lpfnWndProc) params.WindowClass.lpfnWndProc = defaultWindowProc();
  // Must be set before the window is created: the first messages arrive inside CreateWindowExW and
  // may already go on to CallDefWndProc.
  defWndProc_ = params.WindowClass.lpfnWndProc;
  // From here the record holds the registered name, which may carry a suffix, not the name
  // CreateParams asked for.
  params.WinClassName = UnicodeString(RegisterWindowClass(params));
  controlState_ << csCreating;
  {
    // The guard clears csCreating also when the creation throws. The flag would otherwise stay set
    // on a control without a window.
    const TScopeExit created([&] { controlState_ >> csCreating; });
    CreatingScope scope(this);
    CreateWindowHandle(params);
  }
  if (!handle_)
    throw EOutOfResources("Error creating window '" + Name() + "': " + SysErrorMessage(static_cast<int>(GetLastError())));
  // A system control draws with the font it was last sent and starts with the system's default
  // one. Windows of our own class need no such message.
  if (defWndProc_ != defaultWindowProc()) Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 0);
}

void TWinControl::CreateWindowHandle(const TCreateParams& params) {
  // For a child window this argument of CreateWindowExW is its identifier, for others a menu.
  // WMMeasureItem finds the child by the identifier, so it has to differ between siblings.
  HMENU id = (params.Style & WS_CHILD)
                 ? reinterpret_cast<HMENU>(static_cast<std::intptr_t>(newChildId(params.WndParent)))
                 : nullptr;
  HWND window = CreateWindowExW(params.ExStyle, W(params.WinClassName), W(params.Caption), params.Style, params.X,
                                params.Y, params.Width, params.Height, params.WndParent, id, Instance(), params.Param);
  // As a rule StdWndProc has bound the window during the call above. This covers a window whose
  // messages did not come that way.
  if (window && !handle_) WindowAccess::bind(this, window);
}

void TWinControl::CreateHandle() {
  if (handle_ || ComponentState().Contains(csDestroying)) return;
  if (Parent()) Parent()->HandleNeeded();  // may make this window among the parent's children
  // Creating the parent's window ends in createChildHandles, which may have created this one.
  // Without the second test a second window would be made for the same control.
  if (handle_) return;
  EnsureApplicationWindow();
  CreateWnd();
  if (Parent()) {
    // The Z order follows the list (the last child on top): directly below the next sibling
    // that has a window, or on top.
    auto& list = Parent()->controls_;
    // Example: with children A, B and C in that order and windows for A and C, creating B finds C
    // as the next windowed sibling, so B's window has to lie directly below C. Had C no window, B
    // would go on top.
    auto it = std::find(list.begin(), list.end(), this);
    TWinControl* above = nullptr;
    for (++it; it != list.end() && !above; ++it) {
      auto* sibling = dynamic_cast<TWinControl*>(*it);
      if (sibling && sibling->handle_) above = sibling;
    }
    const HWND wanted = above ? above->handle_ : nullptr;
    // GW_HWNDPREV gives the window directly above, or null for the topmost, which is why null
    // stands for "on top" in the comparison. SetWindowPos is called only when the order really
    // differs.
    if (GetWindow(handle_, GW_HWNDPREV) != wanted)
      SetWindowPos(handle_, above ? above->handle_ : HWND_TOP, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  // A child window has the bounds it was made with; a top-level one may have been placed by the
  // system (CW_USEDEFAULT, the screen's limits).
  if (!Parent()) UpdateBounds();
  createChildHandles();
}

void TWinControl::createChildHandles() {
  // Last first: a new child window goes below its siblings, so the order comes out right.
  for (std::size_t i = controls_.size(); i-- > 0;) {
    // Creating a child can run handlers that shorten the list, so the index is checked against the
    // present size before use.
    if (i >= controls_.size()) continue;
    auto* child = dynamic_cast<TWinControl*>(controls_[i]);
    // Hidden children get no window here. UpdateShowing creates it when they are first shown.
    if (child && child->Visible() && !child->handle_) child->CreateHandle();
  }
}

// Children go first, each through its own DestroyHandle, so that each of them passes DestroyWnd
// and saves its text before the parent's window takes it away.
void TWinControl::DestroyHandle() {
  if (!handle_) return;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    auto* child = dynamic_cast<TWinControl*>(controls_[i]);
    if (child && child->handle_) child->DestroyHandle();
  }
  DestroyWnd();
}

void TWinControl::DestroyWnd() {
  // The text is put into the field while the window still holds it. CreateParams passes the stored
  // text as the caption, so a recreated window gets it back.
  SetStoredText(WideText());
  TControlCanvas::FreeDeviceContext(this);
  DestroyWindowHandle();
}

void TWinControl::DestroyWindowHandle() {
  if (!handle_) return;
  controlState_ << csDestroyingHandle;
  HWND window = handle_;
  // WM_NCDESTROY is delivered inside this call, and windowGone then clears handle_ and the table
  // entry. That is why the handle is kept in a local variable and compared afterwards.
  DestroyWindow(window);
  controlState_ >> csDestroyingHandle;
  if (handle_ == window) {  // the window was not ours to destroy: forget it anyway
    Unbind(window);
    handle_ = nullptr;
  }
}

// For settings that take effect only when a window is created. With no window there is nothing to
// rebuild, as the next CreateParams reads the new values. Going through Perform lets derived
// controls handle the message.
void TWinControl::RecreateWnd() {
  metricsChanged();
  if (handle_) Perform(CM_RECREATEWND);
}

void TWinControl::CMRecreateWnd(TMessage&) {
  // Focus and visibility have to be read before DestroyHandle, since both are lost with the
  // window.
  const bool focused = Focused();
  const bool topVisible = handle_ && !(GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) && IsWindowVisible(handle_);
  DestroyHandle();
  UpdateControlState();
  // UpdateControlState has already created the window of a control that shows. This creates it for
  // one that does not show but whose parent has a window, and for a top-level window that was
  // visible.
  if (!handle_ && (Parent() ? Parent()->handle_ != nullptr : topVisible)) CreateHandle();
  // SW_SHOWNA shows the window without activating it, so a rebuild does not take the activation
  // from another window.
  if (topVisible && handle_) ShowWindow(handle_, SW_SHOWNA);
  if (focused && handle_) ::SetFocus(handle_);
}

void TWinControl::SetParentWindow(HWND value) {
  if (parentWindow_ == value) return;
  // The parent window is passed when the window is created, so the old window goes and
  // UpdateControlState makes a new one if the control should show. A control with a Parent() is
  // not affected, since CreateParams prefers that.
  if (!Parent() && handle_) DestroyHandle();
  parentWindow_ = value;
  UpdateControlState();
}

// Wrapped system procedures go through CallWindowProcW, because the value GetClassInfoW returns
// may be a special handle, not a plain address, and must not be called directly.
void TWinControl::CallDefWndProc(TMessage& message) {
  if (defWndProc_ == defaultWindowProc())
    message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
  else
    message.Result = CallWindowProcW(reinterpret_cast<WNDPROC>(defWndProc_), handle_, message.Msg, message.WParam,
                                     message.LParam);
}

// The last barrier before system code: an exception must not unwind through the operating system's
// frames that called the window procedure, so it ends here and goes to the application's handler.
void TWinControl::MainWndProc(TMessage& message) {
  try {
    if (ComponentState().Contains(csDestroying)) {
      // The window goes with the control: the derived parts of the object (its handlers, a
      // WindowProc of its own) may be gone already, so the default procedure answers.
      CallDefWndProc(message);
      // WMNCDestroy is not dispatched on this path, so the handle and the table entry have to be
      // cleared here.
      if (message.Msg == WM_NCDESTROY) windowGone();
      return;
    }
    WindowProc(message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

TWinControl* TWinControl::FindControl(HWND window) { return ControlOf(window); }

// ---------------------------------------------------------------------------------------------
// Showing
// ---------------------------------------------------------------------------------------------

void TWinControl::UpdateShowing() {
  if (ComponentState().Contains(csLoading)) return;  // settled once the form file is read
  // A child shows only inside a parent that shows. Without a parent, the control needs a foreign
  // parent window or has to be a form.
  bool should = Visible() && (Parent() ? Parent()->showing_ : (parentWindow_ != nullptr || isForm(this)));
  if (ComponentState().Contains(csDestroying)) should = false;
  // Comes before the comparison below, so a control already counted as showing gets its window
  // back after it was destroyed.
  if (should && !handle_) CreateHandle();
  if (showing_ == should) return;
  // Set before the message, so handlers see the new state, and turned back if one of them throws.
  // The children follow only after success, with their parent's window already there.
  showing_ = should;
  try {
    Perform(CM_SHOWINGCHANGED);
  } catch (...) {
    showing_ = !should;
    throw;
  }
  for (std::size_t i = 0; i < controls_.size(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(controls_[i])) child->UpdateShowing();
}

// If an ancestor does not show, this control cannot either, so there is work only when it still
// counts as showing. Otherwise UpdateShowing decides for it and its descendants.
void TWinControl::UpdateControlState() {
  for (TWinControl* p = Parent(); p; p = p->Parent())
    if (!p->showing_) {
      if (showing_) UpdateShowing();
      return;
    }
  UpdateShowing();
}

void TWinControl::CMShowingChanged(TMessage&) {}

void TWinControl::CMVisibleChanged(TMessage& message) {
  if (handle_ && (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD)) {
    // The focus moves to the form before the window is hidden, so keys do not go on to a window
    // that can no longer be seen.
    if (!Visible() && Focused()) {
      if (TCustomForm* form = GetParentForm()) ::SetFocus(form->handle_);
    }
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | (Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  }
  UpdateControlState();
  (void)message;
}

// ---------------------------------------------------------------------------------------------
// Children
// ---------------------------------------------------------------------------------------------

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return controls_[static_cast<std::size_t>(index)];
}

// Only the bookkeeping; InsertControl adds the messages and alignment. controls_ holds both kinds
// of children from bottom to top, tabList_ just the windowed ones, so a new child starts on top
// and last in the tab order.
void TWinControl::insertControl(TControl* control) {
  control->parent_ = this;
  controls_.push_back(control);
  if (auto* win = dynamic_cast<TWinControl*>(control)) tabList_.push_back(win);
}

void TWinControl::removeControl(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  // The cast works only while the object is still a windowed control. In a later base destructor
  // it would fail and leave a dangling entry in tabList_.
  if (auto* win = dynamic_cast<TWinControl*>(control))
    tabList_.erase(std::remove(tabList_.begin(), tabList_.end(), win), tabList_.end());
  control->parent_ = nullptr;
}

// The order matters: the child is linked first so that it can read its parent's properties, then
// takes those it inherits, then gets its window, and only then is it announced and aligned. Null
// or a control already here is ignored.
void TWinControl::InsertControl(TControl* control) {
  if (!control || control->parent_ == this) return;
  insertControl(control);
  // The inherited properties follow the new parent.
  if (control->ParentFont()) control->Perform(CM_PARENTFONTCHANGED);
  if (control->ParentColor()) control->Perform(CM_PARENTCOLORCHANGED);
  if (control->ParentCtl3D()) control->Perform(CM_PARENTCTL3DCHANGED);
  if (control->ParentShowHint()) control->Perform(CM_PARENTSHOWHINTCHANGED);
  if (control->ParentBiDiMode()) control->Perform(CM_PARENTBIDIMODECHANGED);
  // Sets the anchor distances for the new parent, before the alignment at the end can apply them.
  control->updateAnchorRules();
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    if (handle_ && win->Visible()) win->CreateHandle();
    win->UpdateControlState();
  } else {
    control->Invalidate();
  }
  // The last argument is 1 for a child that came and 0, in RemoveControl, for one that went.
  Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 1);
  alignAll(control);
}

void TWinControl::RemoveControl(TControl* control) {
  if (!control || control->parent_ != this) return;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // A control under destruction takes its window down itself, later in its destructor. Others
    // lose it here, while they are still linked to their parent.
    if (win->handle_ && !win->ComponentState().Contains(csDestroying)) win->DestroyHandle();
    win->showing_ = false;
  } else {
    // A windowless control is painted by its parent, so its area must be invalidated while the
    // link to the parent still exists.
    control->Invalidate();
  }
  // Mouse messages would otherwise still be meant for a control that no longer belongs to this
  // window.
  if (CaptureControl == control) SetCaptureControl(nullptr);
  removeControl(control);
  if (!ComponentState().Contains(csDestroying)) {
    Perform(CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(control), 0);
    alignAll(nullptr);
  }
}

void TWinControl::SetParent(TWinControl* parent) {
  if (Parent() == parent) return;
  if (!parent && handle_ && !parentWindow_ && !ComponentState().Contains(csDestroying)) DestroyHandle();
  TControl::SetParent(parent);
  if (!ComponentState().Contains(csDestroying)) UpdateControlState();
}

// A control contains itself, and null gives false.
bool TWinControl::ContainsControl(TControl* control) const {
  for (TControl* c = control; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

// The position is in this control's client coordinates. Both searches run from the end of the
// list, so the topmost control wins, and windowed children come first because their windows lie
// over the windowless ones painted on the parent.
TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) {
  auto hit = [&](TControl* c) {
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) return false;
    if (!c->BoundsRect().Contains(pos)) return false;
    return c->HitTest(pos.x - c->Left(), pos.y - c->Top());
  };
  if (allowWinControls) {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
      if (dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (!dynamic_cast<TWinControl*>(*it) && hit(*it)) return *it;
  return nullptr;
}

void TWinControl::GetChildren(const TGetChildProc& proc, TComponent* root) {
  // Children with another owner are passed over, since they belong to a different root.
  for (TControl* c : controls_)
    if (c->Owner() == root) proc(c);
}

void TWinControl::SetZOrder(bool topMost) {
  TControl::SetZOrder(topMost);
  if (handle_)
    SetWindowPos(handle_, topMost ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// ---- tab order ----

int TWinControl::TabOrder() const {
  if (!Parent()) return -1;
  const auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int value) {
  // Read from a form file, the order is settled once all the siblings are there (a sibling read
  // later may come first).
  if (ComponentState().Contains(csLoading)) pendingTabOrder_ = value;
  if (!Parent()) return;
  auto& list = Parent()->tabList_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The clamp follows the erase, so the list is one shorter. With three siblings and a value of 7,
  // two remain and the control goes to position 2, the last; a negative value gives 0.
  value = std::clamp(value, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
  if (tabStop_ == value) return;
  tabStop_ = value;
  if (handle_) {
    LONG style = GetWindowLongW(handle_, GWL_STYLE);
    // The style bit is changed on the living window, so it need not be recreated. Without a window
    // CreateParams reads tabStop_ later.
    SetWindowLongW(handle_, GWL_STYLE, value ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
  Perform(CM_TABSTOPCHANGED);
}

// Appends depth first: each control is followed directly by its own descendants, which makes a
// panel's contents come between the panel and its next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) {
  for (TWinControl* c : tabList_) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int start = -1;
  if (current) {
    auto it = std::find(list.begin(), list.end(), current);
    if (it != list.end()) start = static_cast<int>(it - list.begin());
  }
  // With no current control the start is chosen so that the first step lands on the right end. For
  // three entries, forward starts at 2 and steps to 0, backward starts at 0 and steps to 2.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  do {
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    // Having come round to the current control, the search ends with null: there is no other
    // candidate. checkParent limits the answer to direct children, though the list holds all
    // descendants.
    if (c == current) break;
    if ((!checkTabStop || c->tabStop_) && (!checkParent || c->Parent() == this) && c->CanFocus()) return c;
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop, false)) next->SetFocus();
}

void TWinControl::SelectFirst() {
  if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Focus
// ---------------------------------------------------------------------------------------------

bool TWinControl::CanFocus() {
  // The whole chain counts, since a visible and enabled control inside a hidden or disabled parent
  // cannot take the focus either.
  for (TWinControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

void TWinControl::SetFocus() {
  // Inside a form the form decides, so it knows which of its controls is active. Only a control
  // without a form sets the system focus directly.
  if (TCustomForm* form = GetParentForm()) {
    form->FocusControl(this);
  } else {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
  }
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::CMEnter(TMessage&) { DoEnter(); }
void TWinControl::CMExit(TMessage&) { DoExit(); }

void TWinControl::WMSetFocus(TWMSetFocus& message) {
  if (TCustomForm* form = GetParentForm(); form && form != this) {
    // The form may refuse or redirect the focus. In that case the default handling is left out.
    if (!form->SetFocusedControl(this)) return;
  }
  DefaultHandler(&message);
}

void TWinControl::WMKillFocus(TWMKillFocus& message) { DefaultHandler(&message); }

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

void TWinControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

bool TWinControl::DoKeyDown(TWMKey& message) { return doKey(message, &TWinControl::KeyDown, &TWinControl::DoKeyDown); }

bool TWinControl::DoKeyUp(TWMKey& message) { return doKey(message, &TWinControl::KeyUp, &TWinControl::DoKeyUp); }

// The shared path of key down and key up; the two member pointers name the event and the method
// the form runs first. True means the key is used up, which a handler says by setting it to 0.
bool TWinControl::doKey(TWMKey& message, void (TWinControl::*event)(std::uint16_t&, TShiftState),
                        bool (TWinControl::*formFirst)(TWMKey&)) {
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->keyPreview_ && (form->*formFirst)(message)) return true;
  std::uint16_t key = message.CharCode;
  (this->*event)(key, KeyDataToShiftState(message.KeyData));
  // A handler may put another key in place of the first one. Writing it back makes the default
  // handling see the changed key.
  message.CharCode = key;
  return key == 0;
}

// Handlers take a single-byte character, so the UTF-16 unit is converted to code page 1251 and
// back: U+042F becomes the byte 0xDF for the handlers. True means a handler set the character to
// 0.
bool TWinControl::DoKeyPress(TWMKey& message) {
  const char16_t wide = message.CharCode;
  const std::string bytes = Utf16ToCp1251(std::u16string(1, wide));
  char key = bytes.empty() ? 0 : bytes[0];
  // A question mark that was not typed as one is the converter's replacement. Passing it on would
  // turn the user's character into "?", so the handlers are left out and the message stays
  // unchanged.
  if (key == '?' && wide != u'?') return false;  // a character without a 1251 byte passes as it is
  TCustomForm* form = GetParentForm();
  if (form && form != this && form->keyPreview_) {
    // With key preview the form sees the character first and may change it. The control's own
    // handler then gets what the form left.
    form->KeyPress(key);
    if (key == 0) {
      message.CharCode = 0;
      return true;
    }
  }
  KeyPress(key);
  if (key == 0) {
    message.CharCode = 0;
    return true;
  }
  message.CharCode = Cp1251ToUtf16(std::string_view(&key, 1))[0];
  return false;
}

void TWinControl::WMKeyDown(TWMKey& message) {
  if (!DoKeyDown(message)) DefaultHandler(&message);
}

void TWinControl::WMKeyUp(TWMKey& message) {
  if (!DoKeyUp(message)) DefaultHandler(&message);
}

void TWinControl::WMChar(TWMKey& message) {
  if (DoKeyPress(message)) return;
  // Printable characters that the control does not want as text are offered to the form, where a
  // child may take one as its accelerator. Codes below 32 are control characters and are not
  // offered.
  if (message.CharCode >= 32 && !(Perform(WM_GETDLGCODE) & DLGC_WANTCHARS)) {
    TCustomForm* form = GetParentForm();
    if (form && form->Perform(CM_DIALOGCHAR, message.CharCode, message.KeyData) != 0) return;
  }
  DefaultHandler(&message);
}

void TWinControl::WMSysChar(TWMKey& message) {
  TCustomForm* form = GetParentForm();
  // Here the control is not asked whether it wants characters: a system character, typed with Alt,
  // is meant as an accelerator. If nobody takes it, the default handling can use it for the
  // window's menu.
  if (form && message.CharCode >= 32 && form->Perform(CM_DIALOGCHAR, message.CharCode, message.KeyData) != 0) return;
  DefaultHandler(&message);
}

// Popup menus are asked from this control outwards, so the nearest one wins, and the form comes
// last.
bool TWinControl::IsMenuKey(TWMKey& message) {
  for (TControl* c = this; c; c = c->Parent())
    if (TPopupMenu* menu = c->GetPopupMenu(); menu && menu->IsShortCut(message)) return true;
  TCustomForm* form = GetParentForm();
  return form && form->IsShortCut(message);
}

void TWinControl::CNKeyDown(TWMKey& message) {
  // A result of 1 tells the sender that the key is used up. It is set in advance so the early
  // returns need nothing more; a key that falls through sets it to 0 and goes on as ordinary
  // input.
  message.Result = 1;
  if (IsMenuKey(message)) return;
  if (message.Msg == CN_KEYDOWN) {
    // The mask is the WM_GETDLGCODE flag by which a control claims the key. Tab, for instance,
    // becomes a dialog key only if the control neither accepts CM_WANTSPECIALKEY nor reports
    // DLGC_WANTTAB. Keys with a zero mask are not offered to the form.
    unsigned mask = 0;
    switch (message.CharCode) {
      case VK_TAB: mask = DLGC_WANTTAB; break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: mask = DLGC_WANTARROWS; break;
      case VK_RETURN:
      case VK_EXECUTE:
      case VK_ESCAPE:
      case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
      default: break;
    }
    if (mask && Perform(CM_WANTSPECIALKEY, message.CharCode, message.KeyData) == 0 &&
        (Perform(WM_GETDLGCODE) & mask) == 0) {
      TCustomForm* form = GetParentForm();
      if (form && form->Perform(CM_DIALOGKEY, message.CharCode, message.KeyData) != 0) return;
    }
  }
  message.Result = 0;
}

void TWinControl::CNChar(TWMKey& message) { message.Result = 0; }

// The children are asked in list order, and the first one that returns a nonzero result ends the
// search.
void TWinControl::CMDialogChar(TWMKey& message) { Broadcast(&message); }
void TWinControl::CMDialogKey(TWMKey& message) { Broadcast(&message); }

void TWinControl::WMNextDlgCtl(TMessage& message) {
  TCustomForm* form = GetParentForm();
  if (form && form != this) message.Result = form->Perform(WM_NEXTDLGCTL, message.WParam, message.LParam);
  else DefaultHandler(&message);
}

// ---------------------------------------------------------------------------------------------
// Alignment
// ---------------------------------------------------------------------------------------------

void TWinControl::DisableAlign() { ++alignLevel_; }

// Calls nest with DisableAlign, and an alignment asked for in between is made up once, when the
// count is back at zero. A surplus call does not take the count below zero.
void TWinControl::EnableAlign() {
  if (alignLevel_ > 0) --alignLevel_;
  if (alignLevel_ == 0 && controlState_.Contains(csAlignmentNeeded)) Realign();
}

void TWinControl::Realign() { alignAll(nullptr); }

// Aligns the children, with control as the one that moved, or null. If alignment is held back now,
// only csAlignmentNeeded is set, and EnableAlign or Loaded does the work later.
void TWinControl::alignAll(TControl* control) {
  if (alignLevel_ > 0 || realigning_ || ComponentState().Contains(csLoading) ||
      ComponentState().Contains(csDestroying) || (control && control->ComponentState().Contains(csLoading))) {
    controlState_ << csAlignmentNeeded;
    return;
  }
  {
    // Placing children changes bounds, and that asks for alignment again. The flag and the raised
    // level turn such requests into a mere note, which the guard clears because this pass has
    // dealt with it.
    realigning_ = true;
    ++alignLevel_;
    const TScopeExit done([&] {
      --alignLevel_;
      realigning_ = false;
      controlState_ >> csAlignmentNeeded;
    });
    TRect rect = ClientRect();
    AdjustClientRect(rect);
    AlignControls(control, rect);
  }
  // Called after the guard has released the level, so an override may itself change the layout.
  ControlsAligned();
}

void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  // The order decides who gets the corners. In a client area of 200 by 100, a top control 20 high
  // takes the full width, a left one 50 wide then gets height 80, and the client control gets the
  // remaining 150 by 80.
  static constexpr TAlign kOrder[] = {alTop, alBottom, alLeft, alRight, alClient};
  std::vector<TControl*> list;
  for (TAlign align : kOrder) {
    list.clear();
    for (TControl* c : controls_)
      if (c->align_ == align && c->Visible()) list.push_back(c);
    if (list.empty()) continue;
    // Nearest the side they align to first; among equal positions the control that moved.
    auto key = [align](const TControl* c) {
      switch (align) {
        case alTop: return c->top_;
        // Negated so that the lowest control sorts first: bottoms at 100 and 80 give -100 and -80,
        // and the one at 100 goes to the edge. alRight works alike with right sides.
        case alBottom: return -(c->top_ + c->height_);
        case alLeft: return c->left_;
        case alRight: return -(c->left_ + c->width_);
        default: return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
      if (key(a) != key(b)) return key(a) < key(b);
      // A control moved onto another's position is placed before it, which lets the user change
      // the order by dragging. The stable sort keeps the others as they were in the list.
      return a == control && b != control;
    });
    for (TControl* c : list) alignControl(c, rect);
  }
  bool anchored = false;
  // A negative anchorParentSize_.cx marks a control without a recorded parent size, for which
  // there is nothing to compute. With no anchored control the second pass is left out.
  for (TControl* c : controls_) anchored = anchored || (c->align_ == alNone && c->anchorParentSize_.cx >= 0);
  if (!anchored) return;
  const TRect client = ClientRect();
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->applyAnchorRules(client.Width(), client.Height());
}

void TWinControl::alignControl(TControl* c, TRect& rect) {
  switch (c->align_) {
    case alTop:
      c->setBoundsFromAlign(rect.Left, rect.Top, rect.Width(), c->height_);
      // Uses the height the control has after the call, which constraints may have made different
      // from the one asked for. The next control then follows without gap or overlap.
      rect.Top += c->height_;
      break;
    case alBottom:
      c->setBoundsFromAlign(rect.Left, rect.Bottom - c->height_, rect.Width(), c->height_);
      // A height the control would not take (constraints) moves it again, onto the bottom.
      if (c->top_ != rect.Bottom - c->height_)
        c->setBoundsFromAlign(rect.Left, rect.Bottom - c->height_, rect.Width(), c->height_);
      rect.Bottom -= c->height_;
      break;
    case alLeft:
      c->setBoundsFromAlign(rect.Left, rect.Top, c->width_, rect.Height());
      rect.Left += c->width_;
      break;
    case alRight:
      c->setBoundsFromAlign(rect.Right - c->width_, rect.Top, c->width_, rect.Height());
      if (c->left_ != rect.Right - c->width_)
        c->setBoundsFromAlign(rect.Right - c->width_, rect.Top, c->width_, rect.Height());
      rect.Right -= c->width_;
      break;
    // The rectangle is not reduced here, so several client-aligned controls all get the same area.
    default: c->setBoundsFromAlign(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------------------------

void TWinControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width != Width() || height != Height()) {
    // DoCanResize may change both numbers or refuse. A refusal keeps the old size, but the new
    // position still applies.
    if (!DoCanResize(width, height)) {
      width = Width();
      height = Height();
    }
    Constraints()->Apply(width, height);
  }
  if (left != Left() || top != Top() || width != Width() || height != Height()) {
    // With a window the fields are not written here: SetWindowPos causes the messages that do it.
    // A minimized window has the icon's place, so for it, and without a window, the fields are set
    // directly.
    if (handle_ && !IsIconic(handle_)) {
      // WM_WINDOWPOSCHANGED brings the fields up to date; WM_SIZE realigns and resizes.
      SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      const bool sized = width != Width() || height != Height();
      left_ = left;
      top_ = top;
      width_ = width;
      height_ = height;
      if (sized && !ComponentState().Contains(csLoading)) {
        Realign();
        Resize();
      }
    }
    RequestAlign();
  }
  // Bounds given by alignment must not become the new base of the anchors, or each resizing of the
  // parent would shift the distances the user set.
  if (!boundsFromAlign_) updateAnchorRules();
}

void TWinControl::UpdateBounds() {
  // A minimized window reports the place of its icon, which must not overwrite the real bounds.
  if (!handle_ || IsIconic(handle_)) return;
  RECT r;
  GetWindowRect(handle_, &r);
  if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) {
    // GetWindowRect gives screen coordinates, while a child's fields are relative to the parent's
    // client area. Mapping both corners in one call converts the whole rectangle.
    if (HWND parent = GetParent(handle_)) MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
}

TRect TWinControl::GetClientRect() {
  if (handle_) {
    RECT r;
    ::GetClientRect(handle_, &r);
    return FromRECT(r);
  }
  // No window yet: the bounds less the frame the window will have.
  if (!frameKnown_) {
    TCreateParams params;
    {
      paramsForMetrics_ = true;
      const TScopeExit done([&] { paramsForMetrics_ = false; });
      CreateParams(params);
    }
    RECT frame{0, 0, 0, 0};
    const bool hasMenu = isForm(this) && static_cast<TCustomForm*>(this)->Menu() != nullptr;
    // AdjustWindowRectEx does not count scroll bars, so their styles are left out and their sizes
    // added below. Starting from an empty rectangle, the result is the frame alone.
    AdjustWindowRectEx(&frame, params.Style & ~static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL), hasMenu, params.ExStyle);
    frame_ = TSize(frame.right - frame.left, frame.bottom - frame.top);
    if (params.Style & WS_VSCROLL) frame_.cx += GetSystemMetrics(SM_CXVSCROLL);
    if (params.Style & WS_HSCROLL) frame_.cy += GetSystemMetrics(SM_CYHSCROLL);
    // The frame is worked out once and kept. A frame 8 wide and 34 high makes a control of 300 by
    // 200 report a client area of 292 by 166; a frame larger than the control gives 0, not a
    // negative size.
    frameKnown_ = true;
  }
  return TRect(0, 0, std::max(Width() - frame_.cx, 0), std::max(Height() - frame_.cy, 0));
}

TPoint TWinControl::GetClientOrigin() {
  if (handle_) {
    POINT p{0, 0};
    ::ClientToScreen(handle_, &p);
    return TPoint(p.x, p.y);
  }
  // Without a window: the frame is assumed even on every side.
  const TRect client = GetClientRect();
  // Example: a width of 300 with a client width of 292 gives a border of 4. If the heights are 200
  // and 166, the 34 between them less the lower border of 4 leave 30 for caption and upper border.
  const int border = std::max(0, (Width() - client.Width()) / 2);
  const int captionAndBorder = std::max(0, Height() - client.Height() - border);
  TPoint origin = Parent() ? Parent()->ClientOrigin() : TPoint(0, 0);
  return TPoint(origin.x + Left() + border, origin.y + Top() + captionAndBorder);
}

void TWinControl::DoSetClientSize(int width, int height) {
  const TRect client = ClientRect();
  // The frame is the difference between the present outer and client sizes and is added to the
  // wish: with width 300 and client width 292, asking for 400 sets 408. Constraints in SetBounds
  // may still change it.
  SetBounds(Left(), Top(), width + Width() - client.Width(), height + Height() - client.Height());
}

AnsiString TWinControl::GetText() const { return TControl::GetText(); }

HDC TWinControl::GetDeviceContext(HWND& window) {
  // The caller gets the window along with the context because ReleaseDC needs both.
  window = Handle();
  return GetDC(window);
}

// ---------------------------------------------------------------------------------------------
// Painting
// ---------------------------------------------------------------------------------------------

void TWinControl::Invalidate() {
  // An opaque control covers all of its area, so its background is not erased first, which avoids
  // flicker.
  if (handle_) InvalidateRect(handle_, nullptr, !ControlStyle().Contains(csOpaque));
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

void TWinControl::Repaint() {
  Invalidate();
  Update();
}

void TWinControl::PaintControls(HDC dc, TControl* first) {
  if (controls_.empty()) return;
  std::size_t start = 0;
  // Painting starts at first and goes on to the end of the list, that is, with everything lying
  // above it. A control that is not in the list makes it start from the beginning.
  if (first) {
    auto it = std::find(controls_.begin(), controls_.end(), first);
    if (it != controls_.end()) start = static_cast<std::size_t>(it - controls_.begin());
  }
  RECT clip;
  if (GetClipBox(dc, &clip) == ERROR) return;
  for (std::size_t i = start; i < controls_.size(); ++i) {
    TControl* c = controls_[i];
    if (!c->Visible() || dynamic_cast<TWinControl*>(c)) continue;
    const TRect r = c->BoundsRect();
    // Right and bottom edges are exclusive, so a control that only touches the clip box is
    // skipped.
    if (r.Right <= clip.left || r.Left >= clip.right || r.Bottom <= clip.top || r.Top >= clip.bottom) continue;
    const int saved = SaveDC(dc);
    POINT origin;
    GetViewportOrgEx(dc, &origin);
    // Moves the origin to the child's corner, so it paints from (0, 0), and the clip below keeps
    // it inside its bounds. The guard undoes both before the next child, also after an exception.
    SetViewportOrgEx(dc, origin.x + c->Left(), origin.y + c->Top(), nullptr);
    IntersectClipRect(dc, 0, 0, c->Width(), c->Height());
    const TScopeExit restore([&] { RestoreDC(dc, saved); });
    c->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  }
}

void TWinControl::PaintWindow(HDC dc) {
  // What a system control shows comes from its own procedure, which is handed the context in
  // WParam.
  if (defWndProc_ == defaultWindowProc()) return;  // our own class: nothing to draw but the children
  TMessage message(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
  DefaultHandler(&message);
}

void TWinControl::PaintHandler(TWMPaint& message) {
  PAINTSTRUCT ps{};
  HDC dc = message.DC;
  // A context in the message means that the caller wants the picture there, so neither BeginPaint
  // nor the buffer is used. Only a context begun here may be ended here.
  const bool begun = dc == nullptr;
  if (begun) dc = BeginPaint(handle_, &ps);
  const TScopeExit restore([&] { if (begun) EndPaint(handle_, &ps); });
  if (doubleBuffered_ && begun) {
    const RECT& box = ps.rcPaint;
    const int w = box.right - box.left, h = box.bottom - box.top;
    if (w > 0 && h > 0) {
      HDC memory = CreateCompatibleDC(dc);
      // The buffer is only as large as the area to be repainted, not the whole window.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
      HGDIOBJ old = SelectObject(memory, bitmap);
      // The bitmap must be taken out of the context before it can be deleted. As the later guard,
      // this one runs before EndPaint.
      const TScopeExit release([&] {
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
      });
      // Lets all painting use ordinary client coordinates: with the area starting at x = 40, a
      // point drawn at 40 lands in column 0 of the bitmap. BitBlt below reads from the same
      // logical coordinates.
      SetWindowOrgEx(memory, box.left, box.top, nullptr);
      // WParam == LParam: the erase into the buffer (WM_ERASEBKGND skips the others).
      Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(memory));
      PaintWindow(memory);
      PaintControls(memory, nullptr);
      BitBlt(dc, box.left, box.top, w, h, memory, box.left, box.top, SRCCOPY);
    }
  } else {
    PaintWindow(dc);
    PaintControls(dc, nullptr);
  }
}

void TWinControl::WMPaint(TWMPaint& message) {
  // A system control with no visible windowless children may paint itself undisturbed. Otherwise
  // PaintHandler has to take over, as the system's procedure knows nothing of those children.
  bool ours = message.DC != nullptr || doubleBuffered_ || defWndProc_ == defaultWindowProc();
  for (std::size_t i = 0; !ours && i < controls_.size(); ++i)
    ours = controls_[i]->Visible() && !dynamic_cast<TWinControl*>(controls_[i]);
  if (ours) PaintHandler(message);
  else DefaultHandler(&message);
}

void TWinControl::WMNCPaint(TMessage& message) {
  // A window of our own class without a frame, caption or scroll bars has nothing outside its client area; the default
  // handler would still take and release a window DC for it, which is dear on Wine (a repaint of the main window
  // sends this to some 250 such children).
  if (defWndProc_ == defaultWindowProc() && handle_) {
    RECT window, client;
    GetWindowRect(handle_, &window);
    ::GetClientRect(handle_, &client);
    // A client rectangle starts at (0, 0), so its right and bottom are its size and can be
    // compared with the window's.
    if (window.right - window.left == client.right && window.bottom - window.top == client.bottom) {
      message.Result = 0;
      return;
    }
  }
  DefaultHandler(&message);
}

void TWinControl::WMEraseBkgnd(TWMEraseBkgnd& message) {
  const auto& raw = reinterpret_cast<const TMessage&>(message);
  if ((doubleBuffered_ && static_cast<LPARAM>(raw.WParam) != raw.LParam) ||
      (ControlStyle().Contains(csOpaque) && defWndProc_ == defaultWindowProc())) {
    // The double-buffered paint erases into its buffer; an opaque control paints all of itself.
    message.Result = 1;
    return;
  }
  RECT r;
  // Only the part to be drawn is filled. If the clip box is empty or cannot be read, the whole
  // client area is used.
  if (GetClipBox(message.DC, &r) == ERROR || IsRectEmpty(&r)) ::GetClientRect(handle_, &r);
  FillRect(message.DC, &r, brush_->Handle());
  message.Result = 1;
}

void TWinControl::WMPrintClient(TWMPaint& message) {
  // Such a control can print itself. In all other cases the picture is put together as in
  // PaintHandler, with the erase only if the sender asked for it.
  if (defWndProc_ != defaultWindowProc() && !doubleBuffered_ && controls_.empty()) {
    DefaultHandler(&message);
    return;
  }
  const auto& raw = reinterpret_cast<const TMessage&>(message);
  if (raw.LParam & PRF_ERASEBKGND)
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(message.DC), reinterpret_cast<LPARAM>(message.DC));
  PaintWindow(message.DC);
  PaintControls(message.DC, nullptr);
  message.Result = 0;
}

void TWinControl::PaintTo(HDC dc, int x, int y) {
  // The window is needed for its frame styles and client area, which are read from it below.
  HandleNeeded();
  const int saved = SaveDC(dc);
  POINT origin;
  GetViewportOrgEx(dc, &origin);
  SetViewportOrgEx(dc, origin.x + x, origin.y + y, nullptr);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  // The frame: what WM_PRINT leaves out under Wine.
  RECT window;
  GetWindowRect(handle_, &window);
  POINT clientOrigin{0, 0};
  ::ClientToScreen(handle_, &clientOrigin);
  // The distance from the window's corner to its client area, that is, the thickness of the frame
  // at the left and top.
  const int dx = clientOrigin.x - window.left, dy = clientOrigin.y - window.top;
  const LONG style = GetWindowLongW(handle_, GWL_STYLE), exStyle = GetWindowLongW(handle_, GWL_EXSTYLE);
  RECT frame{0, 0, Width(), Height()};
  // BF_ADJUST shrinks the rectangle by the edge just drawn, so a border, if there is one too,
  // comes inside it.
  if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  if (style & WS_BORDER) FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const int saved2 = SaveDC(dc);
  SetViewportOrgEx(dc, origin.x + x + dx, origin.y + y + dy, nullptr);
  RECT client;
  ::GetClientRect(handle_, &client);
  IntersectClipRect(dc, 0, 0, client.right, client.bottom);
  // The context is passed in both parameters, because a double-buffered control ignores an erase
  // where they differ. PRF_ERASEBKGND is then left out of the next message so the background is
  // not erased twice.
  Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(dc));
  Perform(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  for (TControl* c : controls_) {
    auto* win = dynamic_cast<TWinControl*>(c);
    // Recursion happens with the client origin and clip still in force, so a child's Left and Top
    // fit as they are and it cannot draw over this control's frame. List order puts upper windows
    // over lower ones.
    if (win && win->Visible() && win->handle_) win->PaintTo(dc, win->Left(), win->Top());
  }
  RestoreDC(dc, saved2);
  RestoreDC(dc, saved);
}

void TWinControl::PaintTo(TCanvas* canvas, int x, int y) {
  // The canvas stays locked for the whole drawing, and the guard unlocks it also when painting
  // throws.
  canvas->Lock();
  const TScopeExit restore([&] { canvas->Unlock(); });
  PaintTo(canvas->Handle(), x, y);
}

void TWinControl::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  std::vector<TRect> before;
  // The old bounds are noted first because scrolling the window already moves the child windows,
  // and their own messages may change the fields.
  for (TControl* c : controls_) before.push_back(c->BoundsRect());
  if (handle_) ScrollWindowEx(handle_, dx, dy, nullptr, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    TControl* c = controls_[i];
    const TRect expected = TRect(before[i]).Offset(dx, dy);
    auto* win = dynamic_cast<TWinControl*>(c);
    if (win && win->handle_) {
      win->UpdateBounds();
      // The system has normally moved the child window already, so only one that is not at its
      // expected place is moved again.
      if (win->BoundsRect() != expected)
        SetWindowPos(win->handle_, nullptr, expected.Left, expected.Top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      c->left_ = expected.Left;
      c->top_ = expected.Top;
    }
    // The anchor base moves along. Otherwise the next alignment would pull the control back to
    // where it was before the scrolling.
    c->anchorBounds_.Offset(dx, dy);
  }
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

bool TWinControl::IsControlMouseMsg(TWMMouse& message) {
  TControl* target = nullptr;
  TControl* capture = GetCaptureControl();
  const TPoint pos(message.XPos, message.YPos);
  if (capture) {
    // During a capture the position does not count: only a windowless child of this window gets
    // the message, even with the mouse outside it. A capture by another control leaves the message
    // to this window.
    if (capture != this && capture->Parent() == this && !dynamic_cast<TWinControl*>(capture)) target = capture;
  } else {
    target = ControlAtPos(pos, false);
  }
  if (!target) return false;
  // The child gets coordinates relative to its own corner: a click at (50, 30) on a child at (40,
  // 20) arrives as (10, 10). Working on a copy leaves the original for the caller.
  TMessage copy(message.Msg, message.Keys, LParamOfPoint(TPoint(pos.x - target->Left(), pos.y - target->Top())));
  target->WindowProc(copy);
  message.Result = copy.Result;
  return true;
}

void TWinControl::WndProc(TMessage& message) {
  if (message.Msg == WM_MOUSEMOVE && Application) {
    TControl* target = GetCaptureControl();
    // A capture by this control or one of its children fixes the control under the mouse.
    // Otherwise it is looked up by position, disabled ones included, and this control is the
    // answer where no child lies.
    if (!target || (target != this && target->Parent() != this)) {
      target = ControlAtPos(PointOfLParam(message.LParam), true);
      if (!target) target = this;
    }
    Application->SetMouseControl(target);
    // Windows reports WM_MOUSELEAVE once for each request. The flag avoids asking again on every
    // move, and WMMouseLeave clears it.
    if (!trackingMouse_ && handle_) {
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
      trackingMouse_ = TrackMouseEvent(&track) != 0;
    }
  }
  // The wheel messages carry screen coordinates and go to this window, so they are not handed to
  // the child at that point.
  if (message.Msg >= WM_MOUSEFIRST && message.Msg <= WM_MOUSELAST && message.Msg != WM_MOUSEWHEEL &&
      message.Msg != WM_MOUSEHWHEEL) {
    const TMessage original = message;
    if (IsControlMouseMsg(reinterpret_cast<TWMMouse&>(message))) {
      // The window's own default handling still makes WM_CONTEXTMENU of a right click.
      if (message.Msg == WM_RBUTTONUP && handle_) {
        TMessage copy = original;
        CallDefWndProc(copy);
      }
      return;
    }
  }
  TControl::WndProc(message);
}

// Calls the method for each message number. The typed records are views of the same TMessage, so a
// method that changes a field or the result changes the message itself; their layouts must
// therefore agree with it.
void TWinControl::Dispatch(void* message) {
  TMessage& m = *static_cast<TMessage*>(message);
  switch (m.Msg) {
    case CM_DOCKCLIENT: CMDockClient(m); break;
    case CM_UNDOCKCLIENT: CMUnDockClient(m); break;
    case CM_DOCKNOTIFICATION: CMDockNotification(m); break;
    case WM_ERASEBKGND: WMEraseBkgnd(reinterpret_cast<TWMEraseBkgnd&>(m)); break;
    case WM_PRINTCLIENT: WMPrintClient(reinterpret_cast<TWMPaint&>(m)); break;
    case WM_PRINT: WMPrint(m); break;
    case WM_NCPAINT: WMNCPaint(m); break;
    case WM_NCCALCSIZE: WMNCCalcSize(reinterpret_cast<TWMNCCalcSize&>(m)); break;
    case WM_NCHITTEST: WMNCHitTest(reinterpret_cast<TWMNCHitTest&>(m)); break;
    case WM_SETFOCUS: WMSetFocus(reinterpret_cast<TWMSetFocus&>(m)); break;
    case WM_KILLFOCUS: WMKillFocus(reinterpret_cast<TWMKillFocus&>(m)); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(reinterpret_cast<TWMKey&>(m)); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(reinterpret_cast<TWMKey&>(m)); break;
    case WM_CHAR: WMChar(reinterpret_cast<TWMKey&>(m)); break;
    case WM_SYSCHAR: WMSysChar(reinterpret_cast<TWMKey&>(m)); break;
    case WM_GETDLGCODE: WMGetDlgCode(m); break;
    case WM_IME_STARTCOMPOSITION: WMIMEStartComposition(m); break;
    case WM_IME_COMPOSITION: WMIMEComposition(m); break;
    case WM_IME_CHAR: WMIMEChar(m); break;
    case WM_CUT: WMCut(m); break;
    case WM_COPY: WMCopy(m); break;
    case WM_PASTE: WMPaste(m); break;
    case WM_CLEAR: WMClear(m); break;
    case WM_UNDO: WMUndo(m); break;
    case WM_SIZE: WMSize(reinterpret_cast<TWMSize&>(m)); break;
    case WM_MOVE: WMMove(reinterpret_cast<TWMMove&>(m)); break;
    case WM_WINDOWPOSCHANGED: WMWindowPosChanged(m); break;
    case WM_SETCURSOR: WMSetCursor(reinterpret_cast<TWMSetCursor&>(m)); break;
    case WM_MOUSEACTIVATE: WMMouseActivate(m); break;
    case WM_MOUSELEAVE: WMMouseLeave(m); break;
    case WM_TIMER: WMTimer(reinterpret_cast<TWMTimer&>(m)); break;
    case WM_DESTROY: WMDestroy(m); break;
    case WM_NCDESTROY: WMNCDestroy(m); break;
    case WM_NEXTDLGCTL: WMNextDlgCtl(m); break;
    case WM_SYSCOLORCHANGE: WMSysColorChange(m); break;
    case WM_ACTIVATE: WMActivate(m); break;
    case WM_ACTIVATEAPP: WMActivateApp(m); break;
    case WM_CLOSE: WMClose(m); break;
    case WM_QUERYENDSESSION: WMQueryEndSession(m); break;
    case WM_GETMINMAXINFO: WMGetMinMaxInfo(m); break;
    case WM_SYSCOMMAND: WMSysCommand(m); break;
    case WM_COMMAND: WMCommand(reinterpret_cast<TWMCommand&>(m)); break;
    case WM_NOTIFY: WMNotify(reinterpret_cast<TWMNotify&>(m)); break;
    case WM_DRAWITEM: WMDrawItem(reinterpret_cast<TWMDrawItem&>(m)); break;
    case WM_MEASUREITEM: WMMeasureItem(reinterpret_cast<TWMMeasureItem&>(m)); break;
    case WM_DELETEITEM: WMDeleteItem(m); break;
    case WM_COMPAREITEM: WMCompareItem(m); break;
    case WM_VKEYTOITEM: WMVKeyToItem(m); break;
    case WM_CHARTOITEM: WMCharToItem(m); break;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: WMCtlColor(reinterpret_cast<TWMCtlColor&>(m)); break;
    case WM_HSCROLL: WMHScroll(reinterpret_cast<TWMScroll&>(m)); break;
    case WM_VSCROLL: WMVScroll(reinterpret_cast<TWMScroll&>(m)); break;
    case CN_COMMAND: CNCommand(reinterpret_cast<TWMCommand&>(m)); break;
    case CN_NOTIFY: CNNotify(reinterpret_cast<TWMNotify&>(m)); break;
    case CN_DRAWITEM: CNDrawItem(reinterpret_cast<TWMDrawItem&>(m)); break;
    case CN_MEASUREITEM: CNMeasureItem(reinterpret_cast<TWMMeasureItem&>(m)); break;
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN: CNKeyDown(reinterpret_cast<TWMKey&>(m)); break;
    case CN_CHAR:
    case CN_SYSCHAR: CNChar(reinterpret_cast<TWMKey&>(m)); break;
    case CN_CTLCOLORMSGBOX:
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORBTN:
    case CN_CTLCOLORDLG:
    case CN_CTLCOLORSCROLLBAR:
    case CN_CTLCOLORSTATIC: CNCtlColor(reinterpret_cast<TWMCtlColor&>(m)); break;
    case CM_ENTER: CMEnter(m); break;
    case CM_EXIT: CMExit(m); break;
    case CM_RECREATEWND: CMRecreateWnd(m); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(m); break;
    case CM_ACTIVATE: CMActivate(m); break;
    case CM_DEACTIVATE: CMDeactivate(m); break;
    case CM_RELEASE: CMRelease(m); break;
    default: TControl::Dispatch(message);
  }
}

void TWinControl::DefaultHandler(void* message) {
  TMessage& m = *static_cast<TMessage*>(message);
  // Without a window there is no window procedure to call, so the message ends with TControl's
  // handling.
  if (!handle_) {
    TControl::DefaultHandler(message);
    return;
  }
  CallDefWndProc(m);
}

void TWinControl::WMSize(TWMSize& message) {
  // While a form is being read, its children may not all be there. Loaded realigns once at the end
  // instead.
  if (!ComponentState().Contains(csLoading)) {
    Realign();
    Resize();
  }
  DefaultHandler(&message);
}

void TWinControl::WMMove(TWMMove& message) { DefaultHandler(&message); }

void TWinControl::WMContextMenu(TWMContextMenu& message) {
  // The windowless child under the point first (not for the keyboard's -1, -1).
  if (!(message.XPos == -1 && message.YPos == -1) && handle_) {
    TControl* child = ControlAtPos(ScreenToClient(TPoint(message.XPos, message.YPos)), false);
    if (child) {
      // The child gets the original parameters, still in screen coordinates. A zero result means
      // that it showed no menu, and this control then tries its own.
      message.Result = child->Perform(WM_CONTEXTMENU, raw(message).WParam, raw(message).LParam);
      if (message.Result) return;
    }
  }
  TControl::WMContextMenu(message);
}

void TWinControl::WMMouseLeave(TMessage& message) {
  // The request to track the mouse is used up by this message, so the next mouse move has to make
  // a new one.
  trackingMouse_ = false;
  if (Application) {
    TControl* mouse = Application->MouseControl();
    // If another window has already reported the mouse, its answer stands. Only when the record
    // still names this control or a windowless child of it is the control under the pointer looked
    // up again.
    if (mouse == this || (mouse && mouse->Parent() == this && !dynamic_cast<TWinControl*>(mouse))) {
      POINT p;
      GetCursorPos(&p);
      Application->SetMouseControl(FindDragTarget(TPoint(p.x, p.y), true));
    }
  }
  DefaultHandler(&message);
}

// The messages the class library leaves to the platform; the controls that take them override these.
void TWinControl::WMPrint(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMNCCalcSize(TWMNCCalcSize& message) { DefaultHandler(&message); }
void TWinControl::WMNCHitTest(TWMNCHitTest& message) { DefaultHandler(&message); }
void TWinControl::WMGetDlgCode(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMIMEStartComposition(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMIMEComposition(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMIMEChar(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMCut(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMCopy(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMPaste(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMClear(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMUndo(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMMouseActivate(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMTimer(TWMTimer& message) { DefaultHandler(&message); }
void TWinControl::WMDestroy(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMActivate(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMActivateApp(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMClose(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMQueryEndSession(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMGetMinMaxInfo(TMessage& message) { DefaultHandler(&message); }
void TWinControl::WMSysCommand(TMessage& message) { DefaultHandler(&message); }
void TWinControl::CMActivate(TMessage& message) { DefaultHandler(&message); }
void TWinControl::CMDeactivate(TMessage& message) { DefaultHandler(&message); }
void TWinControl::CMRelease(TMessage& message) { DefaultHandler(&message); }

void TWinControl::WMWindowPosChanged(TMessage& message) {
  // The new place, in the parent's client coordinates (the screen's for a top-level window).
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
  if (pos && handle_ && !IsIconic(handle_)) {
    // Under these flags the system does not use the position or size in the record, so the fields
    // keep their values.
    if (!(pos->flags & SWP_NOMOVE)) {
      left_ = pos->x;
      top_ = pos->y;
    }
    if (!(pos->flags & SWP_NOSIZE)) {
      width_ = pos->cx;
      height_ = pos->cy;
    }
  }
  // The default procedure sends WM_SIZE and WM_MOVE from here. The fields have to be up to date by
  // then, because WMSize realigns the children with them.
  DefaultHandler(&message);
}

void TWinControl::WMSetCursor(TWMSetCursor& message) {
  if (message.HitTest == HTCLIENT) {
    // A cursor set for the whole screen comes before that of any control.
    TCursor cursor = Screen ? Screen->Cursor() : crDefault;
    // The default handling passes this message up through the parents. A control chooses a cursor
    // only for its own surface, not for that of a child window.
    if (cursor == crDefault && message.CursorWnd == handle_) {
      POINT p;
      GetCursorPos(&p);
      TControl* child = ControlAtPos(ScreenToClient(TPoint(p.x, p.y)), false);
      cursor = child ? child->Cursor() : Cursor();
    }
    // With crDefault the default handling follows, which shows the cursor of the window class.
    if (cursor != crDefault && Screen) {
      ::SetCursor(Screen->Cursors(cursor));
      message.Result = 1;
      return;
    }
  }
  DefaultHandler(&message);
}

void TWinControl::WMNCDestroy(TMessage& message) {
  // Must come before windowGone: once the handle is cleared, DefaultHandler no longer reaches the
  // window's procedure.
  DefaultHandler(&message);
  windowGone();
}

// May run more than once, as it does nothing with a handle that is already cleared. The child
// control itself lives on and can create a new window later.
void TWinControl::windowGone() {
  if (handle_) {
    TControlCanvas::FreeDeviceContext(this);
    Unbind(handle_);
    handle_ = nullptr;
  }
  trackingMouse_ = false;
}

// Windows tells the parent what happened in a child control; this hands it back to the child under
// the number raised by CN_BASE, so WM_COMMAND arrives as CN_COMMAND. True means that the child was
// asked, whatever its result.
bool TWinControl::ReflectToChild(HWND childWindow, TMessage& message) {
  TWinControl* child = ControlOf(childWindow);
  // A child whose destruction has begun takes no more notifications (see MainWndProc).
  if (!child || child == this || child->ComponentState().Contains(csDestroying)) return false;
  message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
  return true;
}

void TWinControl::WMCommand(TWMCommand& message) {
  if (!ReflectToChild(message.Ctl, raw(message))) DefaultHandler(&message);
}

void TWinControl::WMNotify(TWMNotify& message) {
  const auto* header = static_cast<const NMHDR*>(message.NMHdr);
  if (!header || !ReflectToChild(header->hwndFrom, raw(message))) DefaultHandler(&message);
}

void TWinControl::WMDrawItem(TWMDrawItem& message) {
  const auto* item = static_cast<const DRAWITEMSTRUCT*>(message.DrawItemStruct);
  // For a menu item hwndItem holds a menu, not a window, so such a message must not be looked up
  // among the controls.
  if (!item || item->CtlType == ODT_MENU || !ReflectToChild(item->hwndItem, raw(message))) DefaultHandler(&message);
}

void TWinControl::WMMeasureItem(TWMMeasureItem& message) {
  // The item's window is not told: the child is found by its identifier (the message may come
  // while the child's window is being made).
  const auto* item = static_cast<const MEASUREITEMSTRUCT*>(message.MeasureItemStruct);
  // A child that is not found gives a null handle, for which ReflectToChild returns false, and the
  // default handling follows.
  if (!item || item->CtlType == ODT_MENU || !handle_ ||
      !ReflectToChild(GetDlgItem(handle_, static_cast<int>(item->CtlID)), raw(message)))
    DefaultHandler(&message);
}

void TWinControl::WMCtlColor(TWMCtlColor& message) {
  if (!ReflectToChild(message.ChildWnd, raw(message))) DefaultHandler(&message);
}

void TWinControl::CNCtlColor(TWMCtlColor& message) {
  SetTextColor(message.ChildDC, graphics_detail::GdiColor(Font()->Color()));
  SetBkColor(message.ChildDC, graphics_detail::GdiColor(Color()));
  // The system paints the child's background with this brush but does not own it. It stays the
  // property of brush_ and has to outlive the painting.
  message.Result = reinterpret_cast<LRESULT>(brush_->Handle());
}

void TWinControl::WMDeleteItem(TMessage& message) {
  const auto* item = reinterpret_cast<const DELETEITEMSTRUCT*>(message.LParam);
  if (!item || !ReflectToChild(item->hwndItem, message)) DefaultHandler(&message);
}

void TWinControl::WMCompareItem(TMessage& message) {
  const auto* item = reinterpret_cast<const COMPAREITEMSTRUCT*>(message.LParam);
  if (!item || !ReflectToChild(item->hwndItem, message)) DefaultHandler(&message);
}

void TWinControl::WMVKeyToItem(TMessage& message) {
  // For this message LParam holds the handle of the list box that sent it.
  if (!ReflectToChild(reinterpret_cast<HWND>(message.LParam), message)) DefaultHandler(&message);
}

void TWinControl::WMCharToItem(TMessage& message) {
  if (!ReflectToChild(reinterpret_cast<HWND>(message.LParam), message)) DefaultHandler(&message);
}

void TWinControl::WMHScroll(TWMScroll& message) {
  // A window's own scroll bar sends no control handle, so nothing is reflected and the default
  // handling gets it. Only a separate scroll bar control has its message sent back.
  if (!ReflectToChild(message.ScrollBar, raw(message))) DefaultHandler(&message);
}

void TWinControl::WMVScroll(TWMScroll& message) {
  if (!ReflectToChild(message.ScrollBar, raw(message))) DefaultHandler(&message);
}

void TWinControl::CNCommand(TWMCommand& message) { DefaultHandler(&message); }
void TWinControl::CNNotify(TWMNotify& message) { DefaultHandler(&message); }
void TWinControl::CNDrawItem(TWMDrawItem& message) { DefaultHandler(&message); }
void TWinControl::CNMeasureItem(TWMMeasureItem& message) { DefaultHandler(&message); }

void TWinControl::WMSysColorChange(TMessage& message) {
  // The system tells only top-level windows of new colours. The internal message carries the news
  // down to all levels, windowless children included.
  Perform(CM_SYSCOLORCHANGE);
  DefaultHandler(&message);
}

// ---- notifications ----

void TWinControl::CMEnabledChanged(TMessage&) {
  // The focus leaves before the window is disabled, since a disabled window takes no keys and the
  // form's keyboard handling would stop.
  if (!Enabled() && Focused()) {
    if (TCustomForm* form = GetParentForm(); form && form != this) ::SetFocus(form->handle_);
  }
  if (handle_) EnableWindow(handle_, Enabled());
  Invalidate();
}

void TWinControl::CMFontChanged(TMessage&) {
  // Each child is told and decides for itself whether it follows its parent's font. The last
  // argument of WM_SETFONT below asks for an immediate redraw, unlike the 0 in CreateWnd.
  NotifyControls(CM_PARENTFONTCHANGED);
  if (handle_ && defWndProc_ != defaultWindowProc())
    Perform(WM_SETFONT, reinterpret_cast<WPARAM>(Font()->Handle()), 1);
  Invalidate();
}

void TWinControl::CMColorChanged(TMessage&) {
  // First of all, so the repaint below and the children already find the new colour.
  brush_->SetColor(Color());
  NotifyControls(CM_PARENTCOLORCHANGED);
  Invalidate();
}

void TWinControl::CMTextChanged(TMessage&) { Invalidate(); }

void TWinControl::CMCtl3DChanged(TMessage&) {
  NotifyControls(CM_PARENTCTL3DCHANGED);
  // A new window is made so that CreateParams is run again under the changed setting.
  RecreateWnd();
}

void TWinControl::CMBiDiModeChanged(TMessage&) {
  NotifyControls(CM_PARENTBIDIMODECHANGED);
  Invalidate();
}

void TWinControl::CMShowHintChanged(TMessage&) { NotifyControls(CM_PARENTSHOWHINTCHANGED); }

void TWinControl::CMSysColorChange(TMessage& message) {
  Broadcast(&message);
  message.Result = 0;
  if (handle_ && defWndProc_ != defaultWindowProc()) {
    // A system control keeps colours of its own and needs the original Windows message. It goes
    // straight to the default procedure, as WMSysColorChange would start the whole round again.
    TMessage copy(WM_SYSCOLORCHANGE, 0, 0);
    CallDefWndProc(copy);
  }
  Invalidate();
}

// ---- broadcasting ----

void TWinControl::Broadcast(void* message) {
  TMessage& m = *static_cast<TMessage*>(message);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    controls_[i]->WindowProc(m);
    // A nonzero result means that the message is taken, so the later children do not see it. The
    // caller has to start with a result of 0; NotifyControls is the variant that reaches every
    // child.
    if (m.Result != 0) return;
  }
}

LRESULT TWinControl::BroadcastMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m(msg, wParam, lParam);
  Broadcast(&m);
  return m.Result;
}

void TWinControl::NotifyControls(UINT msg) {
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->Perform(msg);
}

// ---- streaming ----

void TWinControl::Loaded() {
  TControl::Loaded();
  if (std::any_of(tabList_.begin(), tabList_.end(), [](TWinControl* c) { return c->pendingTabOrder_ >= 0; })) {
    std::stable_sort(tabList_.begin(), tabList_.end(), [](TWinControl* a, TWinControl* b) {
      // Controls without a value from the form file go last and, as the sort is stable, keep their
      // order. Values of 2, none and 0 give the order 0, 2, none.
      const int ka = a->pendingTabOrder_ >= 0 ? a->pendingTabOrder_ : INT_MAX;
      const int kb = b->pendingTabOrder_ >= 0 ? b->pendingTabOrder_ : INT_MAX;
      return ka < kb;
    });
    // The values hold for one loading only. Cleared, they cannot disturb the order when a later
    // loading sorts again.
    for (TWinControl* c : tabList_) c->pendingTabOrder_ = -1;
  }
  // Makes up for the alignments that were put off while csLoading was set.
  Realign();
  // A form shows once it is wholly made (TCustomForm::AfterConstruction).
  if (!isForm(this)) UpdateControlState();
}

void TWinControl::Notification(TComponent* component, TOperation operation) { TControl::Notification(component, operation); }

// ---------------------------------------------------------------------------------------------
// TCustomControl
// ---------------------------------------------------------------------------------------------

void TCustomControl::Publish(TPublisher<TCustomControl>&) {}

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>()) {
  canvas_->SetControl(this);
}

// Done here because the window still exists at this point: the base destructor, which runs next,
// destroys it.
TCustomControl::~TCustomControl() { canvas_->FreeHandle(); }

// Always our own painting, without the base class's question whether a system procedure could do
// it.
void TCustomControl::WMPaint(TWMPaint& message) { PaintHandler(message); }

void TCustomControl::PaintWindow(HDC dc) {
  // Lends the context to the canvas for the time of Paint, so drawing goes to the screen, to the
  // buffer or to a foreign context, whichever the caller passed.
  TControlCanvas::PaintScope painting(canvas_.get(), dc);
  Paint();
}

// ---------------------------------------------------------------------------------------------
// Docking
// ---------------------------------------------------------------------------------------------

TControl* TWinControl::DockClients(int index) const {
  if (index < 0 || index >= DockClientCount()) throw EListError(Format("List index out of bounds (%d)", index));
  return dockClients_[static_cast<std::size_t>(index)];
}

void TWinControl::DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept) {
  if (OnDockOver) OnDockOver(this, source, x, y, state, accept);
  if (!accept || state == dsDragLeave || !source->Control()) return;
  // A plain site lays out nothing: the control keeps its size, its corner at the mouse.
  const TPoint at = ClientToScreen(TPoint(x, y));
  const TControl* control = source->Control();
  source->DockRect = TRect(at.x, at.y, at.x + control->Width(), at.y + control->Height());
}

void TWinControl::GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock) {
  if (HandleAllocated()) {
    RECT r{};
    GetWindowRect(Handle(), &r);
    // The window widened by 10 pixels on every side, in screen coordinates, so a dragged control
    // is caught shortly before it is over the site. A handler may change the area.
    influenceRect = TRect(r.left - 10, r.top - 10, r.right + 10, r.bottom + 10);
  }
  if (OnGetSiteInfo) OnGetSiteInfo(this, client, influenceRect, mousePos, canDock);
}

void TWinControl::DockDrop(TDragDockObject* source, int x, int y) {
  if (ComponentState().Contains(csDestroying)) return;
  // The docking itself happens in this message, so OnDockDrop is called with the control already
  // in its new place.
  Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(source), MAKELPARAM(x, y));
  if (OnDockDrop) OnDockDrop(this, source, x, y);
}

void TWinControl::DoAddDockClient(TControl* client, const TRect& rect) {
  client->SetParent(this);
  // The bounds are set after the parent because they are relative to it. An empty rectangle leaves
  // the control's own size and place.
  if (!rect.IsEmpty()) client->SetBoundsRect(rect);
}

void TWinControl::CMDockClient(TMessage& message) {
  message.Result = 0;
  auto* source = reinterpret_cast<TDragDockObject*>(message.WParam);
  if (!source || !source->Control() || ComponentState().Contains(csDestroying)) return;
  TRect rect = source->DockRect;
  // DockRect is in screen coordinates and the new bounds are relative to this window. Only the
  // corner is converted; width and height stay.
  const TPoint topLeft = ScreenToClient(TPoint(rect.Left, rect.Top));
  rect = TRect(topLeft.x, topLeft.y, topLeft.x + rect.Width(), topLeft.y + rect.Height());
  // Changing the parent and the bounds would each realign the children. Held back, this happens
  // once at the end, also if Dock throws.
  DisableAlign();
  const TScopeExit enable([&] { EnableAlign(); });
  source->Control()->Dock(this, rect);
}

void TWinControl::CMUnDockClient(TMessage& message) {
  bool allow = true;
  auto* client = reinterpret_cast<TControl*>(message.LParam);
  if (client && OnUnDock) OnUnDock(this, client, reinterpret_cast<TWinControl*>(message.WParam), allow);
  // Zero permits the undocking and 1 refuses it. Without a handler it is permitted.
  message.Result = allow ? 0 : 1;
}
