// The component library's control messages, every one with its value: the messages its controls
// send one another and themselves, numbered in the class library's control-message range (CM_BASE
// 0xB000 + n, classlib/visual/Controls.h) above the class library's own. The library's base
// classes route them to handlers as Controls.h describes (Handlers); the header declares nothing of
// Windows, so that the portable parts of the graphics and the controls may include it too.
#pragma once

// To a control itself when Transparent or ParentBackground changed whether it is opaque.
inline constexpr unsigned CMTRANSPARENTCHANGED = 0xB0CD;
// To the child controls when the background behind them changed (transparent ones copy it again).
inline constexpr unsigned CMKWOBackChanged = 0xB0CE;
// Posted by a control to itself on WM_SETFOCUS and WM_KILLFOCUS, so that OnAfterEnter and
// OnAfterExit come after both focus messages.
inline constexpr unsigned CMKWOAfterEnter = 0xB0CF;
inline constexpr unsigned CMKWOAfterExit = 0xB0D0;
// To a control itself when its bevel changed.
inline constexpr unsigned CMKWOBevelChanged = 0xB0D1;
// To a scroll box whose contents scrolled.
inline constexpr unsigned CMKWOSCROLLBOXSCROLLEVENT = 0xB0D4;
// The theme changed: sent to every form and broadcast to the children of the visible ones; a
// container passes it on to its children.
inline constexpr unsigned CMKWOThemeChanged = 0xB0D6;
// To the owner's window when a bound label was resized or moved: the owner places it again.
inline constexpr unsigned CMKWOBOUNDLABELCHANGE = 0xB0D9;
