// Platform utilities: names, texts and geometry.
#include "components/runtime/KWOUtils.h"

#include <algorithm>
#include <iterator>

namespace {

// The position is the format number minus one: TEXT is format 1 at index 0, LOCALE is format 16 at
// index 15. Both lookups below depend on this order.
constexpr const char* kFormatNames[] = {"TEXT",    "BITMAP", "METAFILEPICT", "SYLK",        "DIF",         "TIFF",
                                        "OEMTEXT", "DIB",    "PALETTE",      "PENDATA",     "RIFF",        "WAVE",
                                        "UNICODETEXT", "ENHMETAFILE", "HDROP", "LOCALE"};

}  // namespace

AnsiString KWOStandardClipboardFormatName(unsigned format) {
  return format >= 1 && format <= std::size(kFormatNames) ? kFormatNames[format - 1] : "";
}

unsigned KWOStandardClipboardFormat(const AnsiString& name) {
  // A whole name of the table: "TEXT:BITMAP" or "T" name nothing.
  const AnsiString upper = name.UpperCase();
  for (unsigned i = 0; i < std::size(kFormatNames); ++i)
    if (upper == kFormatNames[i]) return i + 1;
  return 0;
}

UnicodeString KWOConvertBreaksFormat(const UnicodeString& text) {
  std::u16string out;
  const std::u16string_view s = text.View();
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'\r') {
      out += u"\r\n";
      // The break is already written, so the LF of a pair is skipped here; otherwise CR LF would
      // come out as two breaks.
      if (i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    } else if (s[i] == u'\n') {
      out += u"\r\n";
    } else {
      out += s[i];
    }
  }
  return UnicodeString(std::move(out));
}

std::vector<TRect> KWOTriangleLines(int x, int y, int size, TKWOTriangleKind kind) {
  std::vector<TRect> lines;
  if (size < 2 || size > 15) return lines;
  if (kind == TKWOTriangleKind::Down) {
    // Row i is 2 * (size - i) - 1 pixels wide. For size 3 at x 0 the rows cover 0..4 and 1..3, and
    // the tip is pixel 2.
    for (int i = 0; i < size - 1; ++i) lines.emplace_back(x + i, y + i, x + i + 2 * (size - i) - 1, y + i);
    lines.emplace_back(x + size - 1, y + size - 1, x + size, y + size - 1);  // the tip
  } else {
    // The apex sits at x + size / 2 and row i reaches i pixels to either side. For size 3 at x 0
    // the rows cover 1, then 0..2, then -1..3.
    const int middle = x + size / 2;
    for (int i = 0; i < size; ++i) lines.emplace_back(middle - i, y + i, middle + i + 1, y + i);
  }
  return lines;
}

TPoint KWOCenterWindowPos(const TRect& monitor, int w, int h, int n) {
  // An n of -1 divides by 1, which puts the window at the monitor's bottom edge. Anything lower
  // would give a divisor of zero or less, hence the fallback to 2.
  const int parts = n < -1 ? 2 : n + 2;
  int x = monitor.Left + (monitor.Width() - w) / 2;
  int y = monitor.Top + (monitor.Height() - h) / parts;
  // The left and top limits are applied last, so a window larger than the monitor keeps its
  // top-left corner in view.
  x = std::max(std::min(x, monitor.Right - w), monitor.Left);
  y = std::max(std::min(y, monitor.Bottom - h), monitor.Top);
  return {x, y};
}

TPoint KWOCenterChildPos(const TRect& parent, int w, int h, const TRect& screen) {
  int x = parent.Left + (parent.Width() - w) / 2;
  int y = parent.Top + (parent.Height() - h) / 2;
  if (x + w > screen.Right) x = screen.Right - w;
  if (y + h > screen.Bottom) y = screen.Bottom - h;
  if (y < screen.Top) y = screen.Top;
  return {x, y};
}

TRect KWOPlaceRect(int w, int h, const TRect& target, TKWODlgPosition position, const TRect& desktop) {
  int x = target.Left;
  int y = target.Top;
  const int cx = target.Left + (target.Width() - w) / 2;
  const int cy = target.Top + (target.Height() - h) / 2;
  const int rx = target.Right - w;
  const int by = target.Bottom - h;
  switch (position) {
    case bpCustom:
    case bpTopLeft: break;
    case bpTopCenter: x = cx; break;
    case bpTopRight: x = rx; break;
    case bpCenterLeft: y = cy; break;
    case bpCenter: x = cx; y = cy; break;
    case bpCenterRight: x = rx; y = cy; break;
    case bpBottomLeft: y = by; break;
    case bpBottomCenter: x = cx; y = by; break;
    case bpBottomRight: x = rx; y = by; break;
  }
  // The left and top tests must come last: with a desktop of 0..1000 and a width of 1200, x first
  // becomes -200 and then 0.
  if (y + h > desktop.Bottom) y = desktop.Bottom - h;
  if (x + w > desktop.Right) x = desktop.Right - w;
  if (x < desktop.Left) x = desktop.Left;
  if (y < desktop.Top) y = desktop.Top;
  return TRect(x, y, x + w, y + h);
}

void KWOLoadCustomColorList(TCustomIniFile* ini, const AnsiString& section, TStrings* list) {
  // Without an INI file the list keeps its contents instead of being emptied.
  if (!ini) return;
  list->Clear();
  ini->ReadSectionValues(section, list);
}

void KWOSaveCustomColorList(TCustomIniFile* ini, const AnsiString& section, TStrings* list) {
  if (!ini) return;
  for (int i = 0; i < list->Count(); ++i) {
    const AnsiString line = list->Get(i);
    const int eq = line.Pos("=");
    // Pos counts from 1 and gives 0 when there is no "=", so such lines are not written. For
    // "A=12" eq is 2, the name "A" and the value "12".
    if (eq > 0) ini->WriteString(section, line.SubString(1, eq - 1), line.SubString(eq + 1, line.Length()));
  }
  ini->UpdateFile();
}

void KWOLoadCustomColorFromIniFile(const AnsiString& fileName, const AnsiString& section, TStrings* list) {
  TIniFile ini(fileName);
  KWOLoadCustomColorList(&ini, section, list);
}

void KWOSaveCustomColorToIniFile(const AnsiString& fileName, const AnsiString& section, TStrings* list) {
  TIniFile ini(fileName);
  KWOSaveCustomColorList(&ini, section, list);
}

void TKWOMargins::Assign(TPersistent* source) {
  // The fields are copied directly rather than through SetMargins, so Change runs once for all
  // four, even when the values are equal.
  if (auto* other = dynamic_cast<TKWOMargins*>(source)) {
    left_ = other->left_;
    top_ = other->top_;
    right_ = other->right_;
    bottom_ = other->bottom_;
    Change();
    return;
  }
  TPersistent::Assign(source);
}

void TKWOMargins::SetMargins(int index, int value) {
  int* fields[] = {&left_, &top_, &right_, &bottom_};
  // The range test must stay ahead of the comparison, which would otherwise read outside the
  // array.
  if (index < 0 || index > 3 || *fields[index] == value) return;
  *fields[index] = value;
  Change();
}

void TKWOMargins::Change() {
  if (OnChange.Assigned()) OnChange(this);
}
