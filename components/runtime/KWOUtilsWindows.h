// The Windows side of the platform utilities: blending with its fallbacks, utility windows, the
// triangle painter, fonts, enabling, placement and foreground, clipboard text and hints.
#pragma once

#include "classlib/core/ScopeExit.h"
#include "classlib/visual/Forms.h"
#include "components/runtime/KWOUtils.h"

// A system library loaded by its full path in the system folder (null when absent).
HMODULE KWOLoadSystemLibrary(const wchar_t* name);
// A system call's wide text as 8-bit text: up to its first zero, never past length characters.
AnsiString KWOWideText(const wchar_t* text, std::size_t length = static_cast<std::size_t>(-1));

// ---- msimg32, bound by the runtime's start step (null entries when absent) ----
struct TKWOBlendFunction {
  std::uint8_t BlendOp = 0;
  std::uint8_t BlendFlags = 0;
  std::uint8_t SourceConstantAlpha = 255;
  std::uint8_t AlphaFormat = 0;
};
void KWOBindMsimg32();
void KWOUnbindMsimg32();
bool KWOMsimg32Bound();
// AlphaBlend when bound; otherwise a plain copy of the destination's size from the source
// position (no blending, no stretching).
bool KWOAlphaBlend(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                   TKWOBlendFunction blend);
// TransparentBlt when bound on the NT family; otherwise the mask blit (source size, no stretching).
bool KWOTransparentBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                       unsigned transparent);
// The mask blit itself (tests compare it with the bound function).
bool KWOMaskBlit(HDC dest, int x, int y, HDC src, int sx, int sy, int sw, int sh, unsigned transparent);

// ---- utility windows ----
using TKWOWndMethod = TClosure<void(TMessage& Message)>;
// A hidden tool window whose messages go to method (without one: the default procedure).
HWND KWOAllocateHWND(const TKWOWndMethod& method, const char* className = "KWOXUtilWindow",
                     const char* windowName = "");
// Detaches the method, then destroys the window: no message reaches the method afterwards.
void KWODeallocateHWND(HWND window);

// ---- drawing and fonts ----
enum class TKWOTriangleState { Enabled, Disabled };
// A triangle of size 2..15 (other sizes draw nothing): enabled in colour; disabled as an etched
// copy (highlight text one pixel right and down, then grey text).
void KWODrawTriangle(TCanvas* canvas, int x, int y, int size, TColor color, TKWOTriangleKind kind,
                     TKWOTriangleState state);
bool KWOIsTrueTypeFont(TFont* font);
bool KWOIsTrueTypeFontCheck(TCanvas* canvas);
// The height of "Wq" in the font; 0 on failure.
int KWOGetFontHeight(TFont* font);
void KWOInvalidateRect(HWND window, const TRect* rect, bool erase);

// ---- controls and forms ----
bool KWOIsChild(TControl* control, TControl* parent);
void KWOSetEnabledState(TWinControl* control, bool enabled);
TCustomForm* KWOGetOwnerForm(TComponent* component);
TComponent* KWOGetOwnerFrameForm(TComponent* component);
bool KWOSetForegroundWindow(HWND window);
void KWOActivatePrevInstance();
// Processes the application's messages until the time has passed or the application ends.
void KWOWait(unsigned milliseconds);
void KWOCenterWindow(HWND window, int n);
void KWOCenterChildWindow(HWND parent, HWND child);
void KWOCenterChild(TControl* parent, TControl* child);
void KWOCenterForm(TCustomForm* form);
TRect KWODlgGetTargetRect(TKWODlgPosRel relation);
void KWOPositionWindow(HWND window, const TRect& target, TKWODlgPosition position);
// Shows a new form of class F modally and frees it, also when showing raises.
template <class F>
TModalResult KWOShowModal(TComponent* owner) {
  F* form = new F(owner);
  const TScopeExit freeForm([&] { form->Free(); });
  return form->ShowModal();
}
void KWOExplodeFormExt(TCustomForm* form, int x, int y, int delay, int steps);
void KWOExplodeForm(TCustomForm* form);
void KWOExplodeFormExt2(TCustomForm* form, int x, int y, bool twoPhases, int delay, int width, int height, int steps);
void KWOExplodeForm2(TCustomForm* form);

// ---- clipboard ----
bool KWOHasClipboardFormat(HWND window, unsigned format);
AnsiString KWOGetClipboardFormatName(unsigned format);
unsigned KWOGetClipboardFormatIndex(const AnsiString& name);
// The Unicode text of the clipboard (up to its first zero and never past its block), or its ANSI
// text widened; empty without text.
UnicodeString KWOGetTextFromClipBoard();
// The text as Unicode text and its ANSI form, both with their terminator, in one opening.
void KWOCopyTextToClipboard(const UnicodeString& text);

// ---- hints ----
// The hint text of a hint-show's info in the 8-bit layout of a Unicode hint.
void KWOConvertPlatformHintShow(const AnsiString& ansiHint, const UnicodeString& wideHint, THintInfo& info);
