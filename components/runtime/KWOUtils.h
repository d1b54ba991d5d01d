// Small platform services of the libraries: the msimg32 blending functions with their fallbacks,
// hidden utility windows that route messages to a method, window placement, foreground
// activation, clipboard format names and Unicode clipboard text, hints, TrueType and font-height
// tests, a triangle painter, custom colours in INI sections, and TKWOMargins.
//
// The geometry, names and texts are portable (KWOUtils.cpp); what draws or asks Windows is
// declared in KWOUtilsWindows.h and built in KWOUtilsWindows.cpp.
#pragma once

#include "classlib/core/IniFiles.h"
#include "classlib/core/Types.h"
#include "components/runtime/KWOApplication.h"

#include <vector>

// ---------------------------------------------------------------------------------------------
// Clipboard format names
// ---------------------------------------------------------------------------------------------

// The names of the standard formats 1..16 (TEXT .. LOCALE); "" for others.
AnsiString KWOStandardClipboardFormatName(unsigned format);
// The standard format of a name (any letter case), 0 when it names none.
unsigned KWOStandardClipboardFormat(const AnsiString& name);

// ---------------------------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------------------------

// Every lone CR and lone LF becomes CR LF; CR LF pairs stay as they are.
UnicodeString KWOConvertBreaksFormat(const UnicodeString& text);

// ---------------------------------------------------------------------------------------------
// The triangle painter's lines
// ---------------------------------------------------------------------------------------------

enum class TKWOTriangleKind { Up, Down };

// The lines of a triangle of size 2..15 at (x, y), each drawn with the line-to rule (the end
// point is not painted); a single-pixel "line" is (x, y, x + 1, y). Other sizes give none.
std::vector<TRect> KWOTriangleLines(int x, int y, int size, TKWOTriangleKind kind);

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

// The top-left of a window of size (w, h) on a monitor: centred horizontally, at
// (monitor height - h) / (n + 2) vertically (n 0 centres, 1 puts it a third down; n below -1
// counts as 0), kept on the monitor.
TPoint KWOCenterWindowPos(const TRect& monitor, int w, int h, int n);
// The top-left of a child of size (w, h) centred on the parent's rectangle, moved left or up so as
// not to pass the screen's right or bottom edge, and not above the screen's top.
TPoint KWOCenterChildPos(const TRect& parent, int w, int h, const TRect& screen);
// The rectangle of a window of size (w, h) placed in target as position says, then moved back into
// the desktop (bottom and right edges first, then left and top).
TRect KWOPlaceRect(int w, int h, const TRect& target, TKWODlgPosition position, const TRect& desktop);

// ---------------------------------------------------------------------------------------------
// Custom colours: name=value lines of an INI section
// ---------------------------------------------------------------------------------------------

void KWOLoadCustomColorList(TCustomIniFile* ini, const AnsiString& section, TStrings* list);
void KWOSaveCustomColorList(TCustomIniFile* ini, const AnsiString& section, TStrings* list);
void KWOLoadCustomColorFromIniFile(const AnsiString& fileName, const AnsiString& section, TStrings* list);
void KWOSaveCustomColorToIniFile(const AnsiString& fileName, const AnsiString& section, TStrings* list);

// ---------------------------------------------------------------------------------------------
// TKWOMargins
// ---------------------------------------------------------------------------------------------

class TKWOMargins : public TPersistent {
public:
  TKWOMargins() = default;
  TKWOMargins(int left, int top, int right, int bottom) : left_(left), top_(top), right_(right), bottom_(bottom) {}
  explicit TKWOMargins(const TRect& r) : TKWOMargins(r.Left, r.Top, r.Right, r.Bottom) {}

  void Assign(TPersistent* source) override;
  TRect AsRect() const { return TRect(left_, top_, right_, bottom_); }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }
  // index 0 left, 1 top, 2 right, 3 bottom; Change only when the value differs.
  void SetMargins(int index, int value);
  void SetLeft(int v) { SetMargins(0, v); }
  void SetTop(int v) { SetMargins(1, v); }
  void SetRight(int v) { SetMargins(2, v); }
  void SetBottom(int v) { SetMargins(3, v); }
  virtual void Change();

  TNotifyEvent OnChange;

private:
  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};
