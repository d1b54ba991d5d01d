// Unicode support of the library's controls: windows of a Unicode class of their own, wide texts of
// any control, wide characters of key messages, wide-string properties kept in form data as UTF-7
// companions, wide text output on a canvas, and TKWOHintWindow, the hint window with a wide caption.
//
// The class library's windows and texts are UTF-16 already and keep their text across RecreateWnd,
// so these routines keep the contract and leave the window procedures to the class library: a
// control made through KWOCreateControlHandle is an ordinary control of the class library whose
// window belongs to the class "<class name>_K_W_O_UNICODECLS".
#pragma once

#include "classlib/core/Streaming.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Forms.h"

#include <cstdint>

// The suffix of the Unicode window classes.
inline constexpr char16_t kKWOUnicodeClassSuffix[] = u"_K_W_O_UNICODECLS";

// Makes the window of control from params; called from the control's CreateWindowHandle (the class
// library's CreateWnd has registered params.WinClassName and binds the window being made). The
// window class is params.WinClassName cut to 64 characters followed by the suffix above: registered
// once with the class library's window procedure and reused; a class of that name with another
// procedure is registered again. With subclassName, that class's procedure (it must exist) becomes
// the control's default procedure, else DefWindowProcW. A child window made with identifier 0 gets
// its handle as identifier. The window text is params.Caption. Failures of the system raise EOSError.
void KWOCreateControlHandle(TWinControl* control, const TCreateParams& params, const UnicodeString& subclassName);
// The same for an MDI child window, made (CreateMDIWindowW) in the MDI client of the application's
// main form; DefMDIChildProcW is the default procedure without subclassName. Without a main form
// that has an MDI client it raises EInvalidOperation.
void KWOCreateMDIWindowHandle(TWinControl* control, const TCreateParams& params, const UnicodeString& subclassName);
// The full name of the Unicode class KWOCreateControlHandle uses for a class library's class name.
UnicodeString KWOUnicodeClassName(const UnicodeString& winClassName);

// The wide text of any control: the window's text while it has one, else the text it keeps.
UnicodeString KWOGetControlText(TControl* control);
// Sets it (a window's text through SetWindowTextW, failure raising EOSError; a control without a
// window keeps it itself), then sends the control CM_TEXTCHANGED.
void KWOSetControlText(TControl* control, const UnicodeString& text);

// The character of a key message. WM_CHAR carries a whole UTF-16 unit here, so nothing is ever
// moved into the message's spare field: U+00FF and the byte 0xFF come through as they are.
char16_t KWOGetCharFromMsg(const TWMKey& message);

// SendMessageW.
std::intptr_t KWOSendMessage(HWND window, unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

// text at (x, y) clipped to r with ExtTextOutW: the canvas's text flags with ETO_CLIPPED and, unless
// the brush is clear, ETO_OPAQUE; right-to-left reading on a right-to-left device context starts
// the text its width + 1 further right.
void KWOTextRect(TCanvas* canvas, const TRect& r, int x, int y, const UnicodeString& text);

// For every published wide-string property of instance, the form-data property "<Name>UTF7": read
// as a string, decoded from UTF-7 (a leading byte-order mark dropped) into the property; written
// whenever the property is stored, empty values included, as UTF-7 without optional encodings. A
// companion that is not a string raises EReadError.
void KWODefineUnicodeProperties(TFiler* filer, TPersistent* instance);

// ---------------------------------------------------------------------------------------------
// TKWOHintWindow
// ---------------------------------------------------------------------------------------------

// The hint window with a wide caption (the application takes it as its HintWindowClass): a
// bordered pop-up (WS_POPUP | WS_BORDER, a tool window, CS_SAVEBITS) of the Unicode class, in
// 0x0080FFFF with the screen's hint font, transparent to the mouse.
class TKWOHintWindow : public THintWindow {
  KESTRUM_CLASS(TKWOHintWindow, THintWindow)

public:
  explicit TKWOHintWindow(TComponent* owner);

  UnicodeString Caption() const;
  void SetCaption(const UnicodeString& value);

  // The 8-bit forms take the hint's wide text (KWOConvertUnicodeHint: the wide part that the library's
  // controls carry after a 0 byte, else the Windows-1251 text).
  //
  // Shows hint in r (screen), 4 pixels taller, kept on the desktop (moved up and left as needed, its
  // left never before the desktop's), topmost without taking the activation; animated as the
  // system's tooltip settings say when the last activation is more than 250 ms ago and the hint is
  // shorter than 100 characters.
  void ActivateHint(TRect r, const UnicodeString& hint);
  void ActivateHint(TRect r, const AnsiString& hint) override;
  void ActivateHintData(TRect r, const AnsiString& hint, void* data) override;
  // (0, 0, maxWidth, 0) measured with word breaks, then 6 wider and 2 taller.
  TRect CalcHintRect(int maxWidth, const UnicodeString& hint);
  TRect CalcHintRect(int maxWidth, const AnsiString& hint, void* data) override;
  // Keys (0x0100 to 0x0108), WM_COMMAND, the class library's activation, deactivation and
  // application key messages, the mouse buttons and wheel (0x0201 to 0x020A) and WM_NCMOUSEMOVE.
  bool IsHintMsg(tagMSG& message) override;

protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWindowHandle(const TCreateParams& params) override;
  void Paint() override;
  // The raised outer edge around the window: through the theme services in the application's theme
  // mode when themes are on (the tooltip's edge), else the system's.
  virtual void NCPaint(HDC dc);
  void WMNCHitTest(TWMNCHitTest& message) override;
  void WMNCPaint(TMessage& message) override;
  void WMPrint(TMessage& message) override;
  // Unless activating: the window sized to the caption, 6 wider and 4 taller.
  void CMTextChanged(TMessage& message) override;

private:
  bool activating_ = false;
  std::uint32_t lastActive_ = 0;
};
