// Shared between the sources of the control framework: the window table, the window procedure,
// the registered window classes, conversions. Not for use outside classlib/visual.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/GraphicsInternal.h"

#include <string>

namespace controls_detail {

static_assert(sizeof(WPARAM) == sizeof(::WPARAM) && sizeof(LPARAM) == sizeof(::LPARAM));

// The module the window classes are registered for.
HINSTANCE Instance();

// The window procedure of every window of the class library's control classes: finds the
// control of the window (binding the window being made to its control on its first message) and
// calls its MainWndProc.
LRESULT CALLBACK StdWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);

// The control a window belongs to, or null.
TWinControl* ControlOf(HWND window);
void Bind(HWND window, TWinControl* control);
void Unbind(HWND window);

// The control whose window CreateWindowEx is making (bound on the window's first message).
struct CreatingScope {
  explicit CreatingScope(TWinControl* control);
  ~CreatingScope();
  TWinControl* previous;
};

// Registers the window class of params (our window procedure, its class settings) once, and
// returns the name it is registered under.
std::u16string RegisterWindowClass(const TCreateParams& params);

// The class name of an object as a window class name.
std::u16string WindowClassNameOf(const TObject* object);

// The conversions the graphics side uses too (GraphicsInternal.h).
using graphics_detail::FromRECT;
using graphics_detail::ToRECT;
using graphics_detail::W;
inline std::u16string Wide(const AnsiString& s) { return Cp1251ToUtf16(s.View()); }
inline TPoint PointOfLParam(LPARAM l) {
  return TPoint(static_cast<std::int16_t>(l & 0xFFFF), static_cast<std::int16_t>((l >> 16) & 0xFFFF));
}
inline LPARAM LParamOfPoint(TPoint p) {
  return static_cast<LPARAM>(static_cast<std::uint16_t>(p.x)) |
         (static_cast<LPARAM>(static_cast<std::uint16_t>(p.y)) << 16);
}

// The depth of window procedures running on the stack; the device contexts taken for drawing
// outside painting are given back when it returns to 0.
extern int MessageDepth;

// The control that has the mouse captured.
extern TControl* CaptureControl;

// Escape pressed while a dock drag runs, in whichever window has the focus: the drag ends without
// a dock and the key goes no further (true).
bool EndDockDragOnEscape(const tagMSG& msg);

// A dock site being destroyed: a running dock drag over it forgets it (its next move asks what is
// under the mouse then; a release docks nowhere).
void ForgetDockSite(TWinControl* site);

// Private message of the application's window: run the queued Synchronize calls.
inline constexpr UINT WM_KESTRUM_SYNC = WM_APP + 1;

// Makes sure the application's window exists (it wakes the loop for Synchronize).
void EnsureApplicationWindow();

}  // namespace controls_detail
