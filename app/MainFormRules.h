// What the main window decides without a window: the screen check of the program's entry, the
// start-up states, the Esc key, hint placement, the window's layout arithmetic, the channel rows'
// names and places, dialog centring and the module choice. The window's handlers call these with
// the values they read from the system and their controls, and apply the results.
#pragma once

#include <cstdint>
#include <optional>

#include "classlib/core/SysUtils.h"
#include "classlib/core/Types.h"

// ---------------------------------------------------------------------------------------------
// Program entry
// ---------------------------------------------------------------------------------------------

inline constexpr char ApplicationTitle[] = "Q717_Tolv";
inline constexpr int MinScreenWidth = 1280;
inline constexpr int MinScreenHeight = 768;
inline constexpr char8_t ScreenTooSmallText[] = u8"Разрешение монитора должно быть не ниже 1280x768!";
inline constexpr char8_t ScreenTooSmallCaption[] = u8"Ошибка!!!";

// The program starts on a screen of at least 1280 x 768 (SM_CXSCREEN, SM_CYSCREEN).
constexpr bool ScreenLargeEnough(int width, int height) {
  return width >= MinScreenWidth && height >= MinScreenHeight;
}

// The window's own messages (WM_USER + 100, + 101).
inline constexpr unsigned WM_START_INIT_DEVICES_THREAD = 0x0400 + 100;  // wParam StartMode, lParam FirstStart
inline constexpr unsigned WM_START_MAIN_THREAD = 0x0400 + 101;

// ---------------------------------------------------------------------------------------------
// Start-up states: 0 being built, 1 built, 2 shown, 3 centred and the start-up thread posted
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint8_t StartupBuilding = 0;
inline constexpr std::uint8_t StartupBuilt = 1;
inline constexpr std::uint8_t StartupShown = 2;
inline constexpr std::uint8_t StartupPosted = 3;

// FormShow: built becomes shown; any other state stays.
constexpr std::uint8_t StartupStateAfterShow(std::uint8_t state) {
  return state == StartupBuilt ? StartupShown : state;
}
// FormResize: only the first resize after the window was shown centres it vertically and posts
// the start-up thread's message (StartMode 1, FirstStart true).
struct TStartupResize {
  std::uint8_t State;
  bool CentreAndPost;
};
constexpr TStartupResize StartupStateAfterResize(std::uint8_t state) {
  return state == StartupShown ? TStartupResize{StartupPosted, true} : TStartupResize{state, false};
}
// The top that centres a window of that height in the work area (whose top may lie below 0).
constexpr int CentredTop(const TRect& workArea, int windowHeight) {
  return workArea.Top + (workArea.Height() - windowHeight) / 2;
}
// Where a window goes that is restored at a saved place (window: its rectangle there): the
// top-left corner that keeps it on the work area of the monitor nearest to that place. A window
// that lies on the work area stays where it is; one that passes an edge comes back in by as much;
// one larger than the work area starts at its top or left edge, where its caption and its system
// menu are. A place saved on a larger screen, or edited, would otherwise leave the window out of
// sight, or cut off.
TPoint KeptOnWorkArea(const TRect& window, const TRect& workArea);

// ---------------------------------------------------------------------------------------------
// The Esc key (the application's short-cut handler)
// ---------------------------------------------------------------------------------------------

inline constexpr int EscapeKey = 0x1B;  // VK_ESCAPE

struct TEscapeState {
  bool UpdatingControls = false;
  bool InitThreadRunning = false;
  bool WaitActive = false;  // a handler is inside its 50 ms message-pumping wait
  int ActivePageIndex = 0;
  bool MeasurementIdle = true;
};
struct TEscapeAction {
  bool Handled = false;
  bool ClearGuard = false;       // UpdatingControls = 0
  bool CloseWindow = false;
  bool StopMeasurement = false;  // StopMainThread
};
// Only Esc acts. While the guard is set or the start-up thread runs, Esc clears the guard (never
// while a handler waits: that handler holds it) and is handled; on a page other than the first
// it closes the window; on the first page it stops a running measurement (not handled).
TEscapeAction EscapeAction(int key, const TEscapeState& state);

// ---------------------------------------------------------------------------------------------
// Hints
// ---------------------------------------------------------------------------------------------

inline constexpr int HintPause = 200;          // ms
inline constexpr int HintHidePause = 1500;     // ms
inline constexpr int HintHideTimeout = 2000;   // ms, of each hint shown
inline constexpr std::uint32_t HintColor = 0xA4FFFF;  // BGR: pale yellow
inline constexpr int HintMargin = 10;

// Where a hint of that size goes: moved up, or left, to 10 pixels inside the work area when it
// would pass its bottom or right edge.
TPoint PlaceHint(TPoint position, TSize hint, const TRect& workArea);

// ---------------------------------------------------------------------------------------------
// Channel rows: index i = column x 16 + row, named "Q717AdcChannel<i>Frame" from 0
// ---------------------------------------------------------------------------------------------

AnsiString ChannelRowName(int index);
// A row's size: its inner panel's left + width by top + height.
constexpr TSize ChannelRowSize(const TRect& innerPanel) { return TSize(innerPanel.Right, innerPanel.Bottom); }
// A row's place in its holder: left = width x column + 1, top = height x row + 2.
TRect ChannelRowBounds(int index, TSize rowSize);

// ---------------------------------------------------------------------------------------------
// The window's layout, from the design sizes (constructor, in this order)
// ---------------------------------------------------------------------------------------------

// Closing the gap of the hidden status LEDs in the top row: the selected-module panel shrinks by
// this much, the START panel and the save group move left by it.
constexpr int TopRowShift(int selectedModulePanelWidth, int bevel3Left) {
  return selectedModulePanelWidth - bevel3Left;
}
// The window's minimum height and height: caption + design minimum height + both frames, at most
// the work area's height.
int WindowHeight(int captionHeight, int designMinHeight, int frameHeight, int workAreaHeight);
// The window's minimum width (and width): design minimum width + frame allowance (2 x SM_CXDLGFRAME),
// and 20 more (up to the work area's width) when the multimeter panel is wider than its sheet - 20.
int WindowMinWidth(int designMinWidth, int frameAllowance, int panelWidth, int sheetWidth, int workAreaWidth);
// The multimeter panel in its sheet: 10 lower than the sheet when it is taller, then centred
// (top one pixel lower, halves truncated).
TRect PanelInSheet(TSize panel, TSize sheet);
// How far the channel and common panels move right once the time and computation panels are hidden.
constexpr int HiddenPanelsShift(int acquisitionTimePanelWidth, int computationInfoPanelWidth) {
  return (acquisitionTimePanelWidth + computationInfoPanelWidth) / 2;
}
// With a vertical scroll bar in the rows' box: the new minimum width when the current one leaves
// no room for the panel, the frames, the bar and 10 pixels; none when it does.
std::optional<int> MinWidthForScrollBar(int minWidth, int panelWidth, int frameAllowance, int scrollBarWidth,
                                        int designMinWidth, int topRowShift);

// ---------------------------------------------------------------------------------------------
// Dialogs and the module choice
// ---------------------------------------------------------------------------------------------

// The top-left that centres a window of that size over owner (halves truncated).
constexpr TPoint CentreOver(const TRect& owner, TSize size) {
  return TPoint(owner.Left + (owner.Width() - size.cx) / 2, owner.Top + (owner.Height() - size.cy) / 2);
}

// The serial the window caption names: the text after "(S/N " up to the next ",".
std::optional<AnsiString> CaptionSerial(const AnsiString& caption);
// Choosing a module restarts the start-up thread unless the caption already names its serial.
bool ModuleChoiceChanged(const AnsiString& caption, const AnsiString& selectedSerial);
