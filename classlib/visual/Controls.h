// Controls of the class library: TControl (windowless or windowed), TWinControl (a real window),
// TGraphicControl and TCustomControl (controls that paint themselves), and the messages they
// exchange.
//
// Messages. Every control handles messages through one path:
//   Perform(msg, wParam, lParam) -> WindowProc (a replaceable closure, WndProc by default)
//   -> WndProc (virtual: mouse, keyboard and focus pre-processing) -> Dispatch (the routing)
//   -> the message's handler -> DefaultHandler (virtual: the window's default procedure,
//   DefWndProc, for windowed controls).
// A window's messages enter through the class library's window procedure, which calls the
// control's MainWndProc: WindowProc inside a handler that hands exceptions to
// Application->HandleException, so that no exception crosses the system's code. Once a control's
// destruction has begun (csDestroying), its messages, sent or performed, get DefaultHandler only:
// its derived parts and the objects its events point at may be gone.
//
// Handlers. Dispatch routes each message to a virtual handler named after it that takes the
// message's record: WM_NCHITTEST to WMNCHitTest(TWMNCHitTest&), CN_COMMAND to
// CNCommand(TWMCommand&), CM_TEXTCHANGED to CMTextChanged(TMessage&) (TMessage where the message
// has no record of its own). TControl routes what any control may get (the mouse, painting, the
// texts, the CM_ notifications, CM_DIALOGCHAR); TWinControl adds the window's own (focus, keys,
// the non-client area, the edit commands, the CN_ reflections, a top-level window's). A handler's
// body in the class library is the platform's handling; a control overrides the handlers its
// messages need, and "the platform's handling, then X" is the inherited handler, then X:
//   class TKWOCustomGroupBox : public TKWOCustomParentPanel {
//   protected:
//     void CMDialogChar(TWMKey& message) override;     // its accelerator focuses the first child
//     void CMTextChanged(TMessage& message) override;  // inherited, then Invalidate and Realign
//   };
//   void TKWOCustomGroupBox::CMTextChanged(TMessage& message) {
//     TKWOCustomParentPanel::CMTextChanged(message);
//     Invalidate();
//     Realign();
//   }
//   void TKWOCustomGroupBox::CMDialogChar(TWMKey& message) {
//     if (!IsCaptionAccel(message, this)) {
//       TKWOCustomParentPanel::CMDialogChar(message);
//       return;
//     }
//     SelectFirst();
//     message.Result = 1;
//   }
// Only the routing casts a TMessage to a record, and no class overrides Dispatch.
//
// Message maps. A class that introduces messages of its own (the component library's CMKWO
// messages, components/runtime/KWOControlMessages.h; a form's WM_USER messages; a message a control
// posts to itself) routes them once, in its message map: a table of (message, handler) that
// Dispatch consults, most derived class first, for each message its switches do not route. The
// handlers are virtual and follow the pattern above, so that descendants override them as any other:
//   class TKWOCustomControl : public TCustomControl {
//     KESTRUM_CLASS(TKWOCustomControl, TCustomControl)
//     KESTRUM_MESSAGE_MAP(TKWOCustomControl, TCustomControl,
//                         {CMKWOThemeChanged, &TKWOCustomControl::CMKWOThemeChanged},
//                         {CMKWOBackChanged, &TKWOCustomControl::CMKWOBackChanged})
//   protected:
//     virtual void CMKWOThemeChanged(TMessage& message);
//     virtual void CMKWOBackChanged(TMessage& message);
//   };
//
// Windowless controls get messages only through Perform: their parent passes on the mouse
// messages over them (and the capture), paints them (WM_PAINT with the parent's DC, origin moved
// to the control, clipped to it) and broadcasts notifications to them.
//
// Texts. Windows are Unicode (the W functions); WM_GETTEXT and WM_SETTEXT carry UTF-16 (wchar_t)
// buffers, also through Perform. AnsiString texts (Caption, Text, Hint) are Windows-1251 and
// converted with that code page explicitly.
//
// Notifications. Each change of an inherited property tells the control and its children:
//   Enabled CM_ENABLEDCHANGED, Visible CM_VISIBLECHANGED, Font CM_FONTCHANGED (children with
//   ParentFont get CM_PARENTFONTCHANGED), Color CM_COLORCHANGED (CM_PARENTCOLORCHANGED),
//   Ctl3D CM_CTL3DCHANGED (CM_PARENTCTL3DCHANGED), BiDiMode CM_BIDIMODECHANGED
//   (CM_PARENTBIDIMODECHANGED), ShowHint CM_SHOWHINTCHANGED (CM_PARENTSHOWHINTCHANGED), the text
//   CM_TEXTCHANGED, Cursor CM_CURSORCHANGED, TabStop CM_TABSTOPCHANGED; system colours
//   CM_SYSCOLORCHANGE (broadcast from WM_SYSCOLORCHANGE).
//
// Focus. A focus change sends WM_KILLFOCUS to the old window, then WM_SETFOCUS to the new one.
// The new control's WM_SETFOCUS handling first makes it its form's active control: DoExit runs on
// the old control and on each of its parents that does not contain the new one (innermost first),
// then DoEnter on each parent of the new control that did not contain the old one (outermost
// first) and on the new control; the control's own WM_SETFOCUS code comes after.
//
// Keyboard. For a key press the application first offers the key to OnShortCut and to the
// shortcuts of the menus (the pop-up menus of the focused control and of its parents, then the
// form's main menu); then Tab, the arrows, Enter and Escape go to the form as CM_DIALOGKEY unless
// the control asks for them in WM_GETDLGCODE (DLGC_WANTTAB, DLGC_WANTARROWS, DLGC_WANTALLKEYS);
// otherwise WM_KEYDOWN reaches the control: the form's KeyDown first when KeyPreview is set, then
// the control's (OnKeyDown may zero the key). WM_CHAR goes through KeyPress the same way; a
// character the control does not want (no DLGC_WANTCHARS) or typed with Alt is offered to the
// form's controls as CM_DIALOGCHAR (accelerators, '&' in captions).
//
// Mouse. With csCaptureMouse a press captures the mouse until the release; csClickEvents makes a
// press and release inside the control a Click; without csDoubleClicks a double click is a second
// press. A press sends CM_CANCELMODE to the form's active control when it is another one. The
// application tracks the control under the mouse, windowless and disabled ones included, and sends
// CM_MOUSELEAVE to the old one and CM_MOUSEENTER to the new one (LParam = the control).
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Colors.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"
#include "classlib/core/UITypes.h"
#include "classlib/visual/ActnList.h"
#include "classlib/visual/Graphics.h"
#include "classlib/visual/WinTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class TControl;
class TWinControl;
class TCustomForm;
namespace controls_detail {
struct WindowAccess;
}
class TPopupMenu;
class TSizeConstraints;

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

// A message as a window procedure gets it. The halves of the parameters are named too, since many
// messages pack two values into one parameter.
struct __attribute__((__may_alias__)) TMessage {
  UINT Msg = 0;
  union {
    struct {
      WPARAM WParam;
      LPARAM LParam;
      LRESULT Result;
    };
    struct {
      std::uint16_t WParamLo, WParamHi;
      std::uint32_t WParamTop;
      std::uint16_t LParamLo, LParamHi;
      std::uint32_t LParamTop;
      std::uint16_t ResultLo, ResultHi;
      std::uint32_t ResultTop;
    };
  };
  TMessage() : WParam(0), LParam(0), Result(0) {}
  TMessage(UINT msg, WPARAM wParam, LPARAM lParam) : Msg(msg), WParam(wParam), LParam(lParam), Result(0) {}
};

// Views of a message with its parameters by meaning; each has TMessage's layout, and the routing
// (Dispatch) casts a TMessage to the record its handler takes. Writing a field writes the parameter.
#define KESTRUM_MESSAGE_RECORD struct __attribute__((__may_alias__))

// WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR, CN_KEYDOWN, CM_DIALOGKEY,
// CM_DIALOGCHAR: CharCode is the key or the (UTF-16) character; Unused the high word of WParam,
// free for the control's use.
KESTRUM_MESSAGE_RECORD TWMKey {
  UINT Msg;
  std::uint32_t MsgFiller;
  std::uint16_t CharCode;
  std::uint16_t Unused;
  std::uint32_t WParamFiller;
  std::int32_t KeyData;
  std::uint32_t LParamFiller;
  LRESULT Result;
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;

// Mouse messages in client coordinates: Keys are the MK_ flags.
KESTRUM_MESSAGE_RECORD TWMMouse {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM Keys;
  std::int16_t XPos;
  std::int16_t YPos;
  std::uint32_t LParamFiller;
  LRESULT Result;
};
using TWMLButtonDown = TWMMouse;
using TWMMouseMove = TWMMouse;

// WM_MOUSEWHEEL: screen coordinates; WheelDelta in multiples of 120.
KESTRUM_MESSAGE_RECORD TWMMouseWheel {
  UINT Msg;
  std::uint32_t MsgFiller;
  std::uint16_t Keys;
  std::int16_t WheelDelta;
  std::uint32_t WParamFiller;
  std::int16_t XPos;
  std::int16_t YPos;
  std::uint32_t LParamFiller;
  LRESULT Result;
};

// WM_NCHITTEST (screen coordinates), WM_CONTEXTMENU (screen; -1, -1 from the keyboard), WM_MOVE.
KESTRUM_MESSAGE_RECORD TWMNCHitTest {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM Unused;
  std::int16_t XPos;
  std::int16_t YPos;
  std::uint32_t LParamFiller;
  LRESULT Result;
};
KESTRUM_MESSAGE_RECORD TWMContextMenu {
  UINT Msg;
  std::uint32_t MsgFiller;
  HWND hWnd;
  std::int16_t XPos;
  std::int16_t YPos;
  std::uint32_t LParamFiller;
  LRESULT Result;
};
using TWMMove = TWMNCHitTest;

// WM_PAINT, WM_ERASEBKGND, WM_PRINTCLIENT: the device context (null for an ordinary WM_PAINT).
KESTRUM_MESSAGE_RECORD TWMPaint {
  UINT Msg;
  std::uint32_t MsgFiller;
  HDC DC;
  LPARAM Unused;
  LRESULT Result;
};
using TWMEraseBkgnd = TWMPaint;

// WM_SETFOCUS and WM_KILLFOCUS: the window that loses or gets the focus.
KESTRUM_MESSAGE_RECORD TWMSetFocus {
  UINT Msg;
  std::uint32_t MsgFiller;
  HWND FocusedWnd;
  LPARAM Unused;
  LRESULT Result;
};
using TWMKillFocus = TWMSetFocus;

// WM_SIZE.
KESTRUM_MESSAGE_RECORD TWMSize {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM SizeType;
  std::uint16_t Width;
  std::uint16_t Height;
  std::uint32_t LParamFiller;
  LRESULT Result;
};

// WM_COMMAND and CN_COMMAND: the control's ID, its notification code, its window.
KESTRUM_MESSAGE_RECORD TWMCommand {
  UINT Msg;
  std::uint32_t MsgFiller;
  std::uint16_t ItemID;
  std::uint16_t NotifyCode;
  std::uint32_t WParamFiller;
  HWND Ctl;
  LRESULT Result;
};

// WM_NOTIFY and CN_NOTIFY: LParam points at an NMHDR.
KESTRUM_MESSAGE_RECORD TWMNotify {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM IDCtrl;
  void* NMHdr;
  LRESULT Result;
};

// WM_DRAWITEM, WM_MEASUREITEM and their CN_ reflections: LParam points at the DRAWITEMSTRUCT or
// MEASUREITEMSTRUCT.
KESTRUM_MESSAGE_RECORD TWMDrawItem {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM Ctl;
  void* DrawItemStruct;
  LRESULT Result;
};
KESTRUM_MESSAGE_RECORD TWMMeasureItem {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM IDCtl;
  void* MeasureItemStruct;
  LRESULT Result;
};

// WM_CTLCOLOR* and CN_CTLCOLOR*: the child's DC and window; Result is the brush.
KESTRUM_MESSAGE_RECORD TWMCtlColor {
  UINT Msg;
  std::uint32_t MsgFiller;
  HDC ChildDC;
  HWND ChildWnd;
  LRESULT Result;
};

// WM_NCCALCSIZE: CalcSizeParams points at an NCCALCSIZE_PARAMS when CalcValidRects is set, else
// at the window's RECT; either way the handler leaves the client area in the first rectangle.
KESTRUM_MESSAGE_RECORD TWMNCCalcSize {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM CalcValidRects;
  void* CalcSizeParams;
  LRESULT Result;
};

// WM_HSCROLL and WM_VSCROLL.
KESTRUM_MESSAGE_RECORD TWMScroll {
  UINT Msg;
  std::uint32_t MsgFiller;
  std::int16_t ScrollCode;
  std::int16_t Pos;
  std::uint32_t WParamFiller;
  HWND ScrollBar;
  LRESULT Result;
};

// WM_SETCURSOR: the window under the cursor, the hit-test code, the mouse message.
KESTRUM_MESSAGE_RECORD TWMSetCursor {
  UINT Msg;
  std::uint32_t MsgFiller;
  HWND CursorWnd;
  std::int16_t HitTest;
  std::uint16_t MouseMsg;
  std::uint32_t LParamFiller;
  LRESULT Result;
};

// WM_TIMER.
KESTRUM_MESSAGE_RECORD TWMTimer {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM TimerID;
  void* TimerProc;
  LRESULT Result;
};

// CM_HINTSHOW: HintInfo may be changed; a non-zero Result shows no hint.
struct THintInfo;
KESTRUM_MESSAGE_RECORD TCMHintShow {
  UINT Msg;
  std::uint32_t MsgFiller;
  WPARAM Reserved;
  THintInfo* HintInfo;
  LRESULT Result;
};

#undef KESTRUM_MESSAGE_RECORD

// The class library's control messages (CM_) and the reflected notifications (CN_).
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr UINT CM_DOCKCLIENT = CM_BASE + 62;        // WParam: the TDragDockObject*, LParam: the drop point
inline constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 63;      // WParam: the new site (or null), LParam: the client
inline constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;  // WParam: the client, LParam: its TMessage*
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;

inline constexpr UINT CN_BASE = 0xBC00;
// The notifications a parent window receives about a child, passed back to the child control.
inline constexpr UINT CN_CHARTOITEM = CN_BASE + 0x002F;     // WM_CHARTOITEM
inline constexpr UINT CN_COMMAND = CN_BASE + 0x0111;        // WM_COMMAND
inline constexpr UINT CN_COMPAREITEM = CN_BASE + 0x0039;    // WM_COMPAREITEM
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + 0x0135;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + 0x0136;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + 0x0133;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + 0x0134;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + 0x0132;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + 0x0137;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + 0x0138;
inline constexpr UINT CN_DELETEITEM = CN_BASE + 0x002D;     // WM_DELETEITEM
inline constexpr UINT CN_DRAWITEM = CN_BASE + 0x002B;       // WM_DRAWITEM
inline constexpr UINT CN_HSCROLL = CN_BASE + 0x0114;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + 0x002C;    // WM_MEASUREITEM
inline constexpr UINT CN_NOTIFY = CN_BASE + 0x004E;         // WM_NOTIFY
inline constexpr UINT CN_VKEYTOITEM = CN_BASE + 0x002E;     // WM_VKEYTOITEM
inline constexpr UINT CN_VSCROLL = CN_BASE + 0x0115;
// The key messages the application pre-processes for the focused control.
inline constexpr UINT CN_KEYDOWN = CN_BASE + 0x0100;
inline constexpr UINT CN_KEYUP = CN_BASE + 0x0101;
inline constexpr UINT CN_CHAR = CN_BASE + 0x0102;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + 0x0104;
inline constexpr UINT CN_SYSCHAR = CN_BASE + 0x0106;

// ---------------------------------------------------------------------------------------------
// Types
// ---------------------------------------------------------------------------------------------

KESTRUM_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
KESTRUM_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
inline constexpr TAnchors AnchorsDefault{akLeft, akTop};
KESTRUM_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
KESTRUM_ENUM(TDragMode, dmManual, dmAutomatic)
KESTRUM_ENUM(TDragKind, dkDrag, dkDock)
KESTRUM_ENUM(TDockOrientation, doNoOrient, doHorizontal, doVertical)
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };
// Window borders; a control's BorderStyle takes bsNone or bsSingle.
KESTRUM_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateFlag>;

enum TControlStyleFlag {
  csAcceptsControls,  // may be the parent of controls placed in form files
  csCaptureMouse,     // captures the mouse from a press to the release
  csDesignInteractive,
  csClickEvents,      // a press and release inside make a Click
  csFramed,
  csSetCaption,       // the caption follows the name while they are equal
  csOpaque,           // paints its whole client area (the parent need not erase under it)
  csDoubleClicks,     // gets double clicks (DblClick); without it a double click is a second press
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,      // no mouse events (OnMouseDown ...) and no clicks
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents
};
using TControlStyle = TSet<TControlStyleFlag>;

enum TControlStateFlag {
  csLButtonDown,   // the left button was pressed over the control and is held
  csClicked,       // a press with csClickEvents waits for its release
  csPalette,
  csReadingState,
  csAlignmentNeeded,  // an alignment was asked for while alignment was disabled
  csFocusing,
  csCreating,         // the window is being made
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking
};
using TControlState = TSet<TControlStateFlag>;

// Cursors (TCursor and the standard crXxx values): classlib/core/UITypes.h.
// The cursors' names in form files (crDefault, crIBeam, ...).
extern const TIdentMapEntry CursorIdents[22];

// The result of a modal form or dialog.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

using TNotifyEvent = TClosure<void(TObject* Sender)>;
using TMouseEvent = TClosure<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TClosure<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TClosure<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = TClosure<void(TObject* Sender, char& Key)>;
using TContextPopupEvent = TClosure<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TMouseWheelEvent =
    TClosure<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TClosure<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TClosure<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TWndMethod = TClosure<void(TMessage& Message)>;

// What a dock drag carries: the control, where it would go (DockRect, screen coordinates: the site
// under the mouse sets it when it accepts), the mouse (DragPos, screen) and the site it is over.
class TDragDockObject : public TObject {
public:
  explicit TDragDockObject(TControl* control) : control_(control) {}
  TControl* Control() const { return control_; }
  TRect DockRect;
  TPoint DragPos;
  TWinControl* DragTarget = nullptr;
  TAlign DropAlign = alNone;
  TControl* DropOnControl = nullptr;

private:
  TControl* control_;
};
using TDockOverEvent =
    TClosure<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = TClosure<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TGetSiteInfoEvent =
    TClosure<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
// A dock drag begins: the handler may hand in a drag object of its own (it keeps owning it).
using TStartDockEvent = TClosure<void(TObject* Sender, TDragDockObject*& DragObject)>;
// A dock drag ended: Target is the site the control went into (null when it docked nowhere), X and
// Y the drop point in the target's client coordinates.
using TEndDragEvent = TClosure<void(TObject* Sender, TObject* Target, int X, int Y)>;
// A docked client is about to leave its site for NewTarget (null: no site); Allow false keeps it.
using TUnDockEvent = TClosure<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

// The shift state of the key-state table (GetKeyState) and of the MK_ flags of a mouse message.
TShiftState KeyboardStateToShiftState();
TShiftState KeysToShiftState(unsigned keys);
// Shift, Ctrl and the Alt bit (29) of a key message's KeyData.
TShiftState KeyDataToShiftState(std::int32_t keyData);

// What CM_HINTSHOW carries (LParam points at it); a handler may change it, or set the
// message's Result non-zero to show no hint.
class THintWindow;
struct THintInfo {
  TControl* HintControl = nullptr;
  TClass HintWindowClass = nullptr;
  TPoint HintPos;        // screen position of the hint window's top-left corner
  int HintMaxWidth = 0;  // the text wraps at this width
  TColor HintColor = clInfoBk;
  TRect CursorRect;      // client coordinates of HintControl: the hint goes when the mouse leaves it
  TPoint CursorPos;      // client coordinates of HintControl
  int ReshowTimeout = 0;
  int HideTimeout = 0;   // milliseconds; 0: Application->HintHidePause
  AnsiString HintStr;
  void* HintData = nullptr;
};

// The parts of a hint "short|long": the short one before the bar, the long one after it (the
// whole text when there is no bar).
AnsiString GetShortHint(const AnsiString& hint);
AnsiString GetLongHint(const AnsiString& hint);

// Whether key (a character) is the accelerator of caption: the character after a single '&',
// compared case-insensitively (1251 Latin and Cyrillic). A control's CM_DIALOGCHAR handler asks
// TControl::IsCaptionAccel.
bool IsAccel(std::uint16_t key, const AnsiString& caption);

// ---------------------------------------------------------------------------------------------
// TSizeConstraints
// ---------------------------------------------------------------------------------------------

// Minimum and maximum width and height of a control (0: no limit); a change re-applies them.
class TSizeConstraints : public TPersistent {
  KESTRUM_CLASS(TSizeConstraints, TPersistent)

public:
  explicit TSizeConstraints(TControl* control) : control_(control) {}
  void Assign(TPersistent* source) override;

  int MinWidth() const { return minWidth_; }
  int MinHeight() const { return minHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MaxHeight() const { return maxHeight_; }
  void SetMinWidth(int value);
  void SetMinHeight(int value);
  void SetMaxWidth(int value);
  void SetMaxHeight(int value);
  // width and height within the limits (a maximum below the minimum gives the minimum).
  void Apply(int& width, int& height) const;
  TControl* Control() const { return control_; }

  TNotifyEvent OnChange;

protected:
  virtual void Change();

private:
  TControl* control_;
  int minWidth_ = 0;
  int minHeight_ = 0;
  int maxWidth_ = 0;
  int maxHeight_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TControlCanvas
// ---------------------------------------------------------------------------------------------

// The canvas of a control. Inside painting it draws on the paint DC; at any other time it takes
// the control's device context (a windowless control: its parent's, with the origin moved to the
// control and clipped to it), which the class library gives back after the message being
// handled, when the window goes, or on FreeHandle.
class TControlCanvas : public TCanvas {
public:
  TControlCanvas() = default;
  ~TControlCanvas() override;

  TControl* Control() const { return control_; }
  void SetControl(TControl* control);
  // Gives back the device context taken for drawing outside painting.
  void FreeHandle();
  // The text flags follow the control's reading order (ETO_RTLREADING).
  void UpdateTextFlags();

  // Draws on a paint device context for the length of a scope: the canvas is locked, gives back
  // the device context it held outside painting, takes dc (text flags of the control's reading
  // order) and lets go of it when the scope ends, by an exception too.
  class PaintScope {
  public:
    PaintScope(TControlCanvas* canvas, HDC dc);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

  private:
    TControlCanvas* canvas_;
  };

  // Gives back every device context the control canvases hold.
  static void FreeDeviceContexts();
  // Gives back the device contexts held for control's window (and its windowless children).
  static void FreeDeviceContext(TControl* control);

protected:
  void CreateHandle() override;

private:
  TControl* control_ = nullptr;
  HDC ownDC_ = nullptr;       // taken with GetDC, given back by FreeHandle
  HWND ownWindow_ = nullptr;  // the window ownDC_ belongs to
};

// ---------------------------------------------------------------------------------------------
// Action links
// ---------------------------------------------------------------------------------------------

// The link of a control to its action (TControl::Action): the control's Caption, Enabled, Hint,
// Visible and OnClick follow the action's while they are equal to them (linked).
class TControlActionLink : public TActionLink {
public:
  explicit TControlActionLink(TControl* client) : client_(client) {}
  TControl* Client() const { return client_; }

  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetCaption(const AnsiString& value) override;
  void SetEnabled(bool value) override;
  void SetHint(const AnsiString& value) override;
  void SetVisible(bool value) override;
  void SetOnExecute(const TNotifyEvent& value) override;

private:
  TControl* client_;
};

// The link of a windowed control.
class TWinControlActionLink : public TControlActionLink {
public:
  using TControlActionLink::TControlActionLink;
};

// What GetActionLinkClass answers: makes the link of a client (ActionLinkClass<TLink>).
using TControlActionLinkClass = TControlActionLink* (*)(TControl* client);
template <class TLink>
TControlActionLink* ActionLinkClass(TControl* client) {
  return new TLink(client);
}

// ---------------------------------------------------------------------------------------------
// TControl
// ---------------------------------------------------------------------------------------------

// A message map (see the head of this file): the handlers of the messages a class introduces, and
// the map of its base.
struct TMessageMapEntry {
  using THandler = void (TControl::*)(TMessage&);
  template <class Class>
  TMessageMapEntry(UINT msg, void (Class::*handler)(TMessage&))
      : Msg(msg), Handler(static_cast<THandler>(handler)) {}
  UINT Msg;
  THandler Handler;
};
struct TMessageMap {
  const TMessageMap* Base;
  std::vector<TMessageMapEntry> Entries;
};

// Declares the message map of Class, whose base is Base, with its entries {message, &Class::Handler}.
#define KESTRUM_MESSAGE_MAP(Class, Base, ...)                                               \
public:                                                                                     \
  static const TMessageMap* ClassMessageMap() {                                             \
    static const TMessageMap map{Base::ClassMessageMap(), std::vector<TMessageMapEntry>{__VA_ARGS__}}; \
    return &map;                                                                            \
  }                                                                                         \
                                                                                            \
protected:                                                                                  \
  const TMessageMap* MessageMap() const override { return ClassMessageMap(); }              \
                                                                                            \
private:

class TControl : public TComponent {
  KESTRUM_CLASS(TControl, TComponent)

public:
  explicit TControl(TComponent* owner);
  // Leaves its parent (which realigns) and drops every reference the class library keeps to it
  // (the control under the mouse, the capture, hints, the form's active control).
  ~TControl() override;

  // The caption follows the name while the two are equal (not while a form file is read).
  void SetName(const AnsiString& newName) override;

  // ---- the tree ----
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;
  // The form of the control's top-level window (null when it has none).
  TCustomForm* GetParentForm() const;

  // ---- position and size (relative to the parent's client area; of a form: the screen) ----
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // Applies Constraints and OnCanResize, moves the window, realigns the parent (and, after a
  // change of size, this control's children) and fires OnResize once the size changed.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return Bounds(left_, top_, width_, height_); }
  void SetBoundsRect(const TRect& rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }
  // The client area: the whole control for a windowless one; a window's without its border,
  // caption, menu and scroll bars.
  TRect ClientRect() { return GetClientRect(); }
  int ClientWidth() { return ClientRect().Width(); }
  int ClientHeight() { return ClientRect().Height(); }
  void SetClientWidth(int value);
  void SetClientHeight(int value);
  void SetClientSize(int width, int height) { DoSetClientSize(width, height); }
  // The screen position of the client area's top-left corner.
  TPoint ClientOrigin() { return GetClientOrigin(); }
  TPoint ClientToScreen(TPoint point);
  TPoint ScreenToClient(TPoint point);
  // A point of this control's client area in the parent's client coordinates, and back.
  TPoint ClientToParent(TPoint point, TWinControl* parent = nullptr);
  TPoint ParentToClient(TPoint point, TWinControl* parent = nullptr);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors value);
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* value);

  // ---- appearance and behaviour inherited from the parent ----
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show();
  void Hide();
  // Visible here and up the parent chain (and the top window shown).
  virtual bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool value);
  TBiDiMode BiDiMode() const { return bidiMode_; }
  void SetBiDiMode(TBiDiMode value);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool value);
  // Right-to-left reading (any right-to-left mode but bdRightToLeftNoAlign ... as the modes say).
  bool UseRightToLeftReading() const;
  bool UseRightToLeftAlignment() const;
  // flags (DT_ flags) with DT_RTLREADING added for right-to-left reading.
  unsigned DrawTextBiDiModeFlags(unsigned flags) const;
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& value) { hint_ = value; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* value);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor value);
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode value) { dragMode_ = value; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind value) { dragKind_ = value; }
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor value) { dragCursor_ = value; }

  // ---- drag and dock ----
  // Starts a drag of the control (DragKind dkDock: to dock it into a site; a dkDrag drag of data is
  // not built and nothing happens) at once, or once the mouse has moved threshold pixels (-1: 5).
  // While it lasts the control has the mouse: a move asks the dock site under the mouse
  // (GetSiteInfo, DockOver), the release docks the control there (nothing without a site that
  // accepts), a right press, Escape (pressed in whichever window has the focus) or a loss of the
  // capture cancels it. OnStartDock hears the start.
  void BeginDrag(bool immediate, int threshold = -1);
  // Whether a drag of this control runs (started, or waiting for its threshold).
  bool Dragging() const;
  // Ends the drag, docking the control where the drag is (drop) or nowhere; OnEndDock hears it.
  // A site the control left for a dock that did not take it (refused, or raised) takes it back.
  void EndDrag(bool drop);
  // The dock site the control is docked into (null: none).
  TWinControl* HostDockSite() const { return hostDockSite_; }
  // Docks the control into newDockSite (DockDrop: CM_DOCKCLIENT), after its present site let it go
  // (CM_UNDOCKCLIENT answered 0); null takes it out of its site and its parent. When newDockSite
  // does not take it (refused, or raised), the present site takes it back (RestoreDockClient).
  void ManualDock(TWinControl* newDockSite, TControl* dropControl = nullptr, TAlign controlSide = alNone);
  // The control takes its place in newDockSite (DoAddDockClient: a rectangle in its client
  // coordinates), then leaves its former site (DoRemoveDockClient). The sites' client lists and
  // HostDockSite change only once the new site took it: a failed add leaves them as they were.
  void Dock(TWinControl* newDockSite, const TRect& rect);
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;

  // ---- text (Caption and Text are one text: a window's text while it has a window) ----
  AnsiString Caption() const { return GetText(); }
  void SetCaption(const AnsiString& value) { SetText(value); }
  AnsiString Text() const { return GetText(); }
  void SetText(const AnsiString& value);
  UnicodeString WideText() const;
  void SetWideText(const UnicodeString& value);
  int GetTextLen() const;

  // ---- state ----
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle value) { controlStyle_ = value; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState value) { controlState_ = value; }
  bool MouseCapture() const;
  void SetMouseCapture(bool value);
  bool IsRightToLeft() const { return UseRightToLeftAlignment(); }

  // ---- messages ----
  // Sends the message to the control (not through the system): WindowProc, and its Result. A
  // control whose destruction has begun answers with DefaultHandler only.
  LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // The control's message routine; WndProc unless replaced (restore it with ResetWindowProc).
  TWndMethod WindowProc;
  void ResetWindowProc();
  virtual void WndProc(TMessage& message);
  // Calls the handler of the message (message points at a TMessage): the one its switch names,
  // else the one of the message maps, else DefaultHandler.
  virtual void Dispatch(void* message);
  virtual void DefaultHandler(void* message);
  // The class's message map and its bases' (TControl has none).
  static const TMessageMap* ClassMessageMap() { return nullptr; }
  virtual const TMessageMap* MessageMap() const { return nullptr; }

  // ---- painting ----
  // Invalidate: the control's area is painted again at the next paint (a windowless control's
  // over its parent's window, with erase unless the control is opaque); Update: pending painting
  // now; Repaint: both (an opaque windowless control is painted at once).
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  // Moves the control to the top (BringToFront) or bottom of its siblings.
  void BringToFront() { SetZOrder(true); }
  void SendToBack() { SetZOrder(false); }

  // ---- actions ----
  // OnClick, unless it is the action's OnExecute: then the action runs (its link's Execute).
  virtual void Click();
  // The linked action (null: none). Setting one makes the link (GetActionLinkClass), runs
  // ActionChange (keeping what the control has already while loading) and free-notifies the action;
  // null drops the link.
  TBasicAction* Action() const { return actionLink_ ? actionLink_->Action() : nullptr; }
  void SetAction(TBasicAction* value);
  TControlActionLink* ActionLink() const { return actionLink_.get(); }
  // Form files store a property that the action gives only when it is not linked to it.
  bool IsCaptionStored() const;
  bool IsEnabledStored() const;
  bool IsHintStored() const;
  bool IsVisibleStored() const;
  bool IsOnClickStored() const;

  // The help topic of the control (0: none).
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int value) { helpContext_ = value; }

  // ---- events ----
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TContextPopupEvent OnContextPopup;

protected:
  friend class TWinControl;
  friend class TApplication;
  friend class TControlCanvas;

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  void ReadState(TReader* reader) override;

  // The action (sender) changed, or was just linked: the control takes its Caption, Enabled,
  // Hint, Visible and OnExecute (as OnClick); with checkDefaults only where the control still has
  // its default (an empty or name caption, enabled, no hint, visible, no OnClick).
  virtual void ActionChange(TObject* sender, bool checkDefaults);
  // The class of the control's action link.
  virtual TControlActionLinkClass GetActionLinkClass();

  virtual TRect GetClientRect();
  virtual TPoint GetClientOrigin();
  virtual void DoSetClientSize(int width, int height);
  virtual AnsiString GetText() const;
  virtual void SetZOrder(bool topMost);
  virtual HPALETTE GetPalette() { return nullptr; }
  // Whether a pixel of the control's client area belongs to the control (mouse routing).
  virtual bool HitTest(int x, int y);
  // The device context for drawing outside painting; window receives the window it belongs to.
  virtual HDC GetDeviceContext(HWND& window);

  // Asks the parent to realign (nothing while alignment is off or loading).
  virtual void RequestAlign();
  virtual void Resize();
  virtual bool CanResize(int& newWidth, int& newHeight);
  virtual void ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight);
  bool DoCanResize(int& newWidth, int& newHeight);
  virtual void VisibleChanging() {}
  virtual void Changed();

  // Mouse and context events.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void DblClick();
  virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
  virtual bool DoMouseWheelDown(TShiftState shift, TPoint mousePos);
  virtual bool DoMouseWheelUp(TShiftState shift, TPoint mousePos);
  virtual void DoContextPopup(TPoint mousePos, bool& handled);
  // The pop-up menu the control shows (its own PopupMenu).
  virtual TPopupMenu* GetPopupMenu() { return popupMenu_; }

  // The text as the control keeps it without a window.
  const UnicodeString& StoredText() const { return text_; }
  void SetStoredText(const UnicodeString& text) { text_ = text; }
  // The parent's client area covered by the control, for a windowless one (InvalidateControl).
  void InvalidateControl(bool isVisible, bool isOpaque);

  // The handlers of the messages any control may get (the top of this file: Handlers). Without
  // a comment the platform's handling is DefaultHandler.
  virtual void WMPaint(TWMPaint& message);
  virtual void WMMouseButton(TWMMouse& message);  // presses, releases and double clicks
  virtual void WMMouseMove(TWMMouse& message);
  virtual void WMMouseWheel(TWMMouseWheel& message);
  virtual void WMContextMenu(TWMContextMenu& message);
  virtual void WMCancelMode(TMessage& message);
  virtual void WMSetText(TMessage& message);
  virtual void WMGetText(TMessage& message);
  virtual void WMGetTextLength(TMessage& message);
  virtual void WMThemeChanged(TMessage& message);
  virtual void CMDialogChar(TWMKey& message);
  virtual void CMDialogKey(TWMKey& message);
  virtual void CMEnabledChanged(TMessage& message);
  virtual void CMVisibleChanged(TMessage& message);
  virtual void CMFontChanged(TMessage& message);
  virtual void CMColorChanged(TMessage& message);
  virtual void CMCtl3DChanged(TMessage&) {}     // nothing for a windowless control
  virtual void CMBiDiModeChanged(TMessage&) {}  // nothing for a windowless control
  virtual void CMShowHintChanged(TMessage&) {}  // nothing for a windowless control
  virtual void CMCursorChanged(TMessage&) {}
  virtual void CMParentFontChanged(TMessage& message);
  virtual void CMParentColorChanged(TMessage& message);
  virtual void CMParentCtl3DChanged(TMessage& message);
  virtual void CMParentShowHintChanged(TMessage& message);
  virtual void CMParentBiDiModeChanged(TMessage& message);
  virtual void CMSysColorChange(TMessage& message);
  virtual void CMTextChanged(TMessage& message);
  virtual void CMHintShow(TCMHintShow& message);
  virtual void CMMouseEnter(TMessage& message);
  virtual void CMMouseLeave(TMessage& message);
  virtual void CMButtonPressed(TMessage& message);
  virtual void CMChanged(TMessage& message);
  virtual void CMCancelMode(TMessage& message);

  // For a CM_DIALOGCHAR handler: whether the key is the accelerator of this control's Caption and
  // target (the control the accelerator focuses; null: none) can take the focus.
  bool IsCaptionAccel(const TWMKey& message, TWinControl* target) const;

  // Changes the font without turning ParentFont off (the parent's font was taken).
  void AssignParentFont();
  // Whether form files store the properties that follow the parent's.
  bool IsColorStored() const;
  bool IsFontStored() const;
  bool IsCtl3DStored() const;
  bool IsBiDiModeStored() const;
  bool IsShowHintStored() const;
  // The screen point of a mouse message's client point (the point itself without a parent).
  TPoint ClientToScreenSafe(const TMessage& message);

private:
  void fontChanged(TObject* sender);
  void constraintsChanged(TObject* sender);
  void doMouseDown(TWMMouse& message, TMouseButton button, TShiftState extra);
  void doMouseUp(TWMMouse& message, TMouseButton button);
  void updateAnchorRules();
  void applyAnchorRules(int parentWidth, int parentHeight);
  // SetBounds by the parent's alignment or anchoring (the anchor rules stay as they are).
  void setBoundsFromAlign(int left, int top, int width, int height);
  void doActionChange(TObject* sender);
  // The common WndProc, after the drag's own messages.
  void WndProcBody(TMessage& message);
  // The mouse of a dock drag at a screen point.
  void dragMove(TPoint pos);
  // After previous let the control go (CM_UNDOCKCLIENT): gives it back when it is docked there still.
  void giveBackTo(TWinControl* previous);

  std::unique_ptr<TControlActionLink> actionLink_;
  int helpContext_ = 0;
  TWinControl* hostDockSite_ = nullptr;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = alNone;
  TAnchors anchors_ = AnchorsDefault;
  // Anchoring: the bounds and the parent's client size when the control was last placed.
  TRect anchorBounds_;
  TSize anchorParentSize_{-1, -1};
  std::unique_ptr<TSizeConstraints> constraints_;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_ = clWindow;
  bool parentColor_ = false;
  std::unique_ptr<TFont> font_;
  bool parentFont_ = true;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  TBiDiMode bidiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  AnsiString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TPopupMenu* popupMenu_ = nullptr;
  TCursor cursor_ = crDefault;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TCursor dragCursor_ = crDrag;
  UnicodeString text_;
  TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  TControlState controlState_;
  bool settingFont_ = false;  // the font is being set from the parent's
  bool boundsFromAlign_ = false;  // SetBounds called by the parent's alignment
};

// ---------------------------------------------------------------------------------------------
// TWinControl
// ---------------------------------------------------------------------------------------------

// The window class a control registers (WNDCLASSW's fields).
struct TWndClassInfo {
  UINT style = 0;
  void* lpfnWndProc = nullptr;  // WNDPROC
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
};

// What CreateWnd passes to CreateWindowEx; CreateParams fills it.
struct TCreateParams {
  UnicodeString Caption;
  std::uint32_t Style = 0;
  std::uint32_t ExStyle = 0;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  TWndClassInfo WindowClass;
  // The name the window class is registered under (the control's class name by default).
  UnicodeString WinClassName;
};

class TWinControl : public TControl {
  KESTRUM_CLASS(TWinControl, TControl)

public:
  explicit TWinControl(TComponent* owner);
  // Destroys the window and the child controls (whoever owns them).
  ~TWinControl() override;

  // ---- the window ----
  // The window, made (with the parent's) when asked for.
  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  // Destroys the window and makes it again when the control is showing; the children and the
  // text survive.
  void RecreateWnd();
  // The window a parentless control lives in (a control placed on a foreign window).
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND value);
  // The window procedure the messages the control does not handle go to (DefWindowProcW, or the
  // system class's for a control over a system class). Replaceable.
  void* DefWndProc() const { return defWndProc_; }
  void SetDefWndProc(void* proc) { defWndProc_ = proc; }
  // Calls DefWndProc with the message.
  void CallDefWndProc(TMessage& message);

  // ---- children ----
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // Windowless and windowed children in Z order (the last is on top); a bad index raises
  // EListError.
  TControl* Controls(int index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  // Whether control is this control or lies inside it.
  bool ContainsControl(TControl* control) const;
  // The topmost visible child (enabled unless allowDisabled; windowed ones only with
  // allowWinControls) at the client point.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = false);
  // The children listed by TabOrder, then theirs, depth first.
  void GetTabOrderList(std::vector<TWinControl*>& list);
  // The control after (or before) current in the tab order that can take the focus, with TabStop
  // when checkTabStop, a direct child when checkParent; wraps around. Null when there is none.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent);
  // Focuses the next control (FindNextControl without checkParent).
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // Focuses the first control of the tab order.
  void SelectFirst();

  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);

  // ---- focus ----
  // Whether the control can take the focus: visible and enabled, up to its form, which is
  // visible and enabled.
  virtual bool CanFocus();
  bool Focused() const;
  virtual void SetFocus();

  // ---- alignment ----
  void DisableAlign();
  // Realigns when alignment was asked for while it was off.
  void EnableAlign();
  bool AlignDisabled() const { return alignLevel_ > 0; }
  void Realign();

  // ---- messages to children ----
  // Sends the message to every child (windowless ones included) until one sets Result.
  void Broadcast(void* message);
  // Perform of the message on every child; the first non-zero result, or 0.
  LRESULT BroadcastMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  void NotifyControls(UINT msg);

  // ---- painting ----
  // Paints the windowless children (from first, or all) on dc, each with the origin moved to it
  // and clipped to it, those outside the clip box skipped.
  void PaintControls(HDC dc, TControl* first);
  // Draws the control and its children onto dc at (x, y) (WM_PRINT of the window and its children).
  void PaintTo(HDC dc, int x, int y);
  void PaintTo(TCanvas* canvas, int x, int y);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool value) { doubleBuffered_ = value; }

  // ---- docking ----
  // A dock site takes controls dragged or docked into it (TControl::ManualDock, BeginDrag).
  bool DockSite() const { return dockSite_; }
  void SetDockSite(bool value) { dockSite_ = value; }
  TDockOrientation DockOrientation() const { return dockOrientation_; }
  void SetDockOrientation(TDockOrientation value) { dockOrientation_ = value; }
  int DockClientCount() const { return static_cast<int>(dockClients_.size()); }
  TControl* DockClients(int index) const;
  // A dock drag over the site (x, y: client coordinates): OnDockOver may refuse; when accepted the
  // DockRect is the dragged control's own size at the mouse, on the screen.
  virtual void DockOver(TDragDockObject* source, int x, int y, TDragState state, bool& accept);
  // Whether client may dock here from mousePos (screen), and the screen area that counts as over
  // the site (the window's, 10 pixels wider on each side); OnGetSiteInfo has the last word.
  virtual void GetSiteInfo(TControl* client, TRect& influenceRect, TPoint mousePos, bool& canDock);
  // Takes the dragged control (CM_DOCKCLIENT), then OnDockDrop.
  virtual void DockDrop(TDragDockObject* source, int x, int y);
  // Kept for form files: no docking manager lays out the site's clients.
  bool UseDockManager() const { return useDockManager_; }
  void SetUseDockManager(bool value) { useDockManager_ = value; }
  TDockOverEvent OnDockOver;
  TDockDropEvent OnDockDrop;
  TGetSiteInfoEvent OnGetSiteInfo;
  // Asked by CM_UNDOCKCLIENT before a client leaves the site.
  TUnDockEvent OnUnDock;

  // ---- input method (kept for form files; the system's input method is left as it is) ----
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode value) { imeMode_ = value; }
  const AnsiString& ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& value) { imeName_ = value; }
  // The background: Color, erased with WM_ERASEBKGND and given for WM_CTLCOLOR*.
  TBrush* Brush() const { return brush_.get(); }
  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  // Moves the client contents (the children too) by dx, dy.
  void ScrollBy(int dx, int dy);

  bool Showing() const override { return showing_; }
  void SetParent(TWinControl* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void WndProc(TMessage& message) override;
  void Dispatch(void* message) override;
  void DefaultHandler(void* message) override;
  void GetChildren(const TGetChildProc& proc, TComponent* root) override;

  // The control of a window of the class library (null for another window).
  static TWinControl* FindControl(HWND window);

  // ---- events ----
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

protected:
  friend class TControl;
  friend class TCustomForm;
  friend class TApplication;
  friend struct controls_detail::WindowAccess;

  // The window's parameters: a child window (WS_CHILD | WS_CLIPSIBLINGS) of the parent's, visible
  // when Visible and disabled when not Enabled, WS_EX_CONTROLPARENT with csAcceptsControls, the
  // class styles CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, the arrow cursor, and the class name.
  virtual void CreateParams(TCreateParams& params);
  // Makes the window: CreateParams, registers the class, CreateWindowHandle.
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& params);
  // Keeps the text (and what a subclass keeps) and destroys the window: DestroyWindowHandle.
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  // The window and the windows of the children that are showing; DestroyHandle the reverse.
  virtual void CreateHandle();
  virtual void DestroyHandle();
  // Over a system window class (BUTTON, msctls_statusbar32 ...): the class's procedure becomes
  // DefWndProc and its class settings those of the control's own class.
  void CreateSubClass(TCreateParams& params, const wchar_t* systemClassName);
  // The entry of a window's messages: WindowProc inside the exception handler. Once the
  // control's destruction has begun, the window's default procedure only.
  void MainWndProc(TMessage& message);

  void Loaded() override;
  void Notification(TComponent* component, TOperation operation) override;
  TControlActionLinkClass GetActionLinkClass() override { return &ActionLinkClass<TWinControlActionLink>; }
  TRect GetClientRect() override;
  TPoint GetClientOrigin() override;
  void DoSetClientSize(int width, int height) override;
  AnsiString GetText() const override;
  void SetZOrder(bool topMost) override;
  HDC GetDeviceContext(HWND& window) override;

  // Docking: the client's place (its parent becomes this control, its bounds the rectangle), the
  // client gone; the messages: CM_DOCKCLIENT docks the source's control (Result 0), CM_UNDOCKCLIENT
  // lets a client go (Result 0, unless OnUnDock refused; non-zero keeps it), CM_DOCKNOTIFICATION
  // tells of a client's text (WM_SETTEXT) and visibility (CM_VISIBLECHANGED).
  virtual void DoAddDockClient(TControl* client, const TRect& rect);
  virtual void DoRemoveDockClient(TControl*) {}
  // A client this site let go (CM_UNDOCKCLIENT answered 0) whose dock elsewhere did not take it: the
  // site undoes what it did as it let it go. Nothing here.
  virtual void RestoreDockClient(TControl*) {}
  virtual void CMDockClient(TMessage& message);
  virtual void CMUnDockClient(TMessage& message);
  virtual void CMDockNotification(TMessage&) {}

  // Alignment: the client area the children are aligned in, and the placing itself.
  virtual void AdjustClientRect(TRect& rect);
  virtual void AlignControls(TControl* control, TRect& rect);
  // A windowless child of this control was shown, moved or changed.
  virtual void ShowControl(TControl*) {}
  virtual void ControlsAligned() {}
  virtual void ChangeScale(int, int) {}

  // Focus and keys.
  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(std::uint16_t& key, TShiftState shift);
  virtual void KeyUp(std::uint16_t& key, TShiftState shift);
  virtual void KeyPress(char& key);
  // The form's key events first (KeyPreview), then the control's; true when the key was taken
  // (zeroed).
  bool DoKeyDown(TWMKey& message);
  bool DoKeyUp(TWMKey& message);
  bool DoKeyPress(TWMKey& message);
  // Whether the key is a shortcut of a menu: the pop-up menus of this control and its parents,
  // then the form's main menu.
  bool IsMenuKey(TWMKey& message);

  // Painting: PaintWindow paints the control itself (the default procedure's painting for a
  // windowed control); PaintHandler does a whole WM_PAINT (double buffering, PaintWindow,
  // PaintControls).
  virtual void PaintWindow(HDC dc);
  void PaintHandler(TWMPaint& message);
  // The mouse message goes to the windowless child under it (or the one that has the capture).
  bool IsControlMouseMsg(TWMMouse& message);

  // The handlers of a window's messages (the top of this file: Handlers). Without a comment the
  // platform's handling is DefaultHandler.
  void WMPaint(TWMPaint& message) override;  // PaintHandler where the class library paints
  virtual void WMEraseBkgnd(TWMEraseBkgnd& message);
  virtual void WMPrintClient(TWMPaint& message);
  virtual void WMPrint(TMessage& message);
  virtual void WMNCPaint(TMessage& message);  // nothing where there is no frame, caption or scroll bar
  virtual void WMNCCalcSize(TWMNCCalcSize& message);
  virtual void WMNCHitTest(TWMNCHitTest& message);
  virtual void WMSetFocus(TWMSetFocus& message);
  virtual void WMKillFocus(TWMKillFocus& message);
  virtual void WMKeyDown(TWMKey& message);  // WM_KEYDOWN and WM_SYSKEYDOWN
  virtual void WMKeyUp(TWMKey& message);    // WM_KEYUP and WM_SYSKEYUP
  virtual void WMChar(TWMKey& message);
  virtual void WMSysChar(TWMKey& message);
  virtual void WMGetDlgCode(TMessage& message);
  virtual void WMIMEStartComposition(TMessage& message);
  virtual void WMIMEComposition(TMessage& message);
  virtual void WMIMEChar(TMessage& message);
  virtual void WMCut(TMessage& message);
  virtual void WMCopy(TMessage& message);
  virtual void WMPaste(TMessage& message);
  virtual void WMClear(TMessage& message);
  virtual void WMUndo(TMessage& message);
  virtual void WMSize(TWMSize& message);
  virtual void WMMove(TWMMove& message);
  virtual void WMWindowPosChanged(TMessage& message);
  virtual void WMSetCursor(TWMSetCursor& message);
  virtual void WMMouseActivate(TMessage& message);
  void WMContextMenu(TWMContextMenu& message) override;  // the windowless child under the point first
  virtual void WMMouseLeave(TMessage& message);
  virtual void WMTimer(TWMTimer& message);
  virtual void WMDestroy(TMessage& message);
  virtual void WMNCDestroy(TMessage& message);
  virtual void WMNextDlgCtl(TMessage& message);
  virtual void WMSysColorChange(TMessage& message);
  // A top-level window's (TCustomForm's handlers).
  virtual void WMActivate(TMessage& message);
  virtual void WMActivateApp(TMessage& message);
  virtual void WMClose(TMessage& message);
  virtual void WMQueryEndSession(TMessage& message);
  virtual void WMGetMinMaxInfo(TMessage& message);
  virtual void WMSysCommand(TMessage& message);
  // A child window's notifications: each goes back to the child's control (ReflectToChild).
  virtual void WMCommand(TWMCommand& message);
  virtual void WMNotify(TWMNotify& message);
  virtual void WMDrawItem(TWMDrawItem& message);
  virtual void WMMeasureItem(TWMMeasureItem& message);
  virtual void WMDeleteItem(TMessage& message);
  virtual void WMCompareItem(TMessage& message);
  virtual void WMVKeyToItem(TMessage& message);
  virtual void WMCharToItem(TMessage& message);
  virtual void WMCtlColor(TWMCtlColor& message);  // the seven WM_CTLCOLOR messages
  virtual void WMHScroll(TWMScroll& message);
  virtual void WMVScroll(TWMScroll& message);
  // A notification from the child window childWindow goes back to its control as CN_BASE + Msg;
  // false when the window is no child control of ours (or one being destroyed).
  bool ReflectToChild(HWND childWindow, TMessage& message);
  // The reflected notifications, as the control of the child window gets them.
  virtual void CNCommand(TWMCommand& message);
  virtual void CNNotify(TWMNotify& message);
  virtual void CNDrawItem(TWMDrawItem& message);
  virtual void CNMeasureItem(TWMMeasureItem& message);
  virtual void CNCtlColor(TWMCtlColor& message);  // the control's font colour and brush
  virtual void CNKeyDown(TWMKey& message);        // CN_KEYDOWN and CN_SYSKEYDOWN
  virtual void CNChar(TWMKey& message);           // CN_CHAR and CN_SYSCHAR
  void CMDialogChar(TWMKey& message) override;    // offered to the children
  void CMDialogKey(TWMKey& message) override;     // offered to the children
  virtual void CMEnter(TMessage& message);
  virtual void CMExit(TMessage& message);
  virtual void CMRecreateWnd(TMessage& message);
  virtual void CMShowingChanged(TMessage& message);
  virtual void CMActivate(TMessage& message);
  virtual void CMDeactivate(TMessage& message);
  virtual void CMRelease(TMessage& message);
  void CMEnabledChanged(TMessage& message) override;
  void CMVisibleChanged(TMessage& message) override;
  void CMFontChanged(TMessage& message) override;
  void CMColorChanged(TMessage& message) override;
  void CMTextChanged(TMessage& message) override;
  void CMCtl3DChanged(TMessage& message) override;
  void CMBiDiModeChanged(TMessage& message) override;
  void CMShowHintChanged(TMessage& message) override;
  void CMSysColorChange(TMessage& message) override;

  // Showing follows Visible and the parent's showing; the window is made when needed.
  void UpdateShowing();
  void UpdateControlState();
  // The window's position and size as the window has them now.
  void UpdateBounds();

private:
  // DoKeyDown and DoKeyUp: the form's formFirst with KeyPreview, then the control's event.
  bool doKey(TWMKey& message, void (TWinControl::*event)(std::uint16_t&, TShiftState),
             bool (TWinControl::*formFirst)(TWMKey&));
  void insertControl(TControl* control);
  void removeControl(TControl* control);
  void alignAll(TControl* control);
  // Places one aligned child in rect and takes its room from rect.
  void alignControl(TControl* control, TRect& rect);
  void createChildHandles();
  // The window has gone (WM_NCDESTROY): its device contexts are given back and it is forgotten.
  void windowGone();
  void setWindowBounds();

  HWND handle_ = nullptr;
  HWND parentWindow_ = nullptr;
  void* defWndProc_;
  bool paramsForMetrics_ = false;  // CreateParams asked for the metrics only (no parent window made)
  // The frame (bounds less client area) the window will have, computed once without a window;
  // frameKnown_ drops when the parameters may have changed (RecreateWnd, metricsChanged).
  TSize frame_;
  bool frameKnown_ = false;
  void metricsChanged() { frameKnown_ = false; }
  int pendingTabOrder_ = -1;       // the TabOrder a form file gave, applied once the parent is read
  bool trackingMouse_ = false;     // TrackMouseEvent asked for WM_MOUSELEAVE
  std::vector<TControl*> controls_;      // every child, in Z order
  std::vector<TWinControl*> tabList_;    // the windowed children in tab order
  bool tabStop_ = false;
  int alignLevel_ = 0;
  bool showing_ = false;
  bool doubleBuffered_ = false;
  bool realigning_ = false;
  TImeMode imeMode_ = imDontCare;
  AnsiString imeName_;
  bool dockSite_ = false;
  bool useDockManager_ = false;
  TDockOrientation dockOrientation_ = doNoOrient;
  std::vector<TControl*> dockClients_;
  std::unique_ptr<TBrush> brush_;
};

// ---------------------------------------------------------------------------------------------
// TGraphicControl and TCustomControl
// ---------------------------------------------------------------------------------------------

// A windowless control that paints itself on its parent: Paint draws on Canvas.
class TGraphicControl : public TControl {
  KESTRUM_CLASS(TGraphicControl, TControl)

public:
  explicit TGraphicControl(TComponent* owner);

  TControlCanvas* Canvas() const { return canvas_.get(); }

protected:
  virtual void Paint() {}
  // Paint on the canvas over the parent's DC (nothing without one).
  void WMPaint(TWMPaint& message) override;

private:
  std::unique_ptr<TControlCanvas> canvas_;
};

// A window that paints itself: Paint draws on Canvas, which during WM_PAINT draws on the paint
// DC and at any other time on the window's DC.
class TCustomControl : public TWinControl {
  KESTRUM_CLASS(TCustomControl, TWinControl)

public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;

  TControlCanvas* Canvas() const { return canvas_.get(); }

protected:
  virtual void Paint() {}
  // Paint on the canvas over dc.
  void PaintWindow(HDC dc) override;
  // Always painted by the class library (PaintHandler).
  void WMPaint(TWMPaint& message) override;

private:
  std::unique_ptr<TControlCanvas> canvas_;
};

// ---------------------------------------------------------------------------------------------
// Routines
// ---------------------------------------------------------------------------------------------

// Whether controls use the system's new-style look (3D client edges rather than plain borders): true.
extern bool NewStyleControls;

// The form of a control's top-level window (null for none).
TCustomForm* GetParentForm(TControl* control);
// The deepest control at a screen point (windowless ones included; disabled ones with
// allowDisabled).
TControl* FindDragTarget(TPoint pos, bool allowDisabled);
// The control of the window at a screen point, or of the nearest of its parents that has one.
TWinControl* FindWindowControl(TPoint pos);
// The control that has the mouse captured (a windowless one through its parent's window).
TControl* GetCaptureControl();
void SetCaptureControl(TControl* control);
