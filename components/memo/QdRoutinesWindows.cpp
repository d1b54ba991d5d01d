// The memo's drawing routines over GDI, and upper-casing through CharUpperW.
#include "components/memo/QdRoutinesWindows.h"

#include "components/memo/QdRoutines.h"

#include <algorithm>

namespace {

// On Windows wchar_t is 16 bits wide, so the text is passed on without conversion.
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// A failed measurement counts as width 0, so callers simply do not advance.
int extent(HDC dc, const char16_t* text, int count) {
  SIZE size{};
  return GetTextExtentPoint32W(dc, wide(text), count, &size) ? size.cx : 0;
}

}  // namespace

void qdCharUpperBuff(char16_t* s, int count) {
  // A negative count would turn into a huge DWORD, hence the test before the cast.
  if (count > 0) CharUpperBuffW(reinterpret_cast<wchar_t*>(s), static_cast<DWORD>(count));
}

int GetTextWidth(HDC dc, const char16_t* text, int count, int chunk) {
  if (count < 1) return 0;
  if (chunk < 1) chunk = 1;
  int total = 0;
  // The last piece takes what is left: 10 characters with chunk 4 are measured as 4, 4 and 2.
  for (int at = 0; at < count; at += chunk) total += extent(dc, text + at, std::min(chunk, count - at));
  return total;
}

int PutText(HDC dc, TPoint point, const char16_t* text, int dotWidth, bool showSpaces, int clipRight, int chunk,
            int count) {
  if (chunk < 1) chunk = 1;
  int x = point.x;
  int at = 0;
  // Far to the left: whole pieces only measured.
  while (at < count && x <= -16384) {
    const int n = std::min(chunk, count - at);
    x += extent(dc, text + at, n);
    at += n;
  }
  static const wchar_t dot = 0x00B7;
  // clipRight is tested only between pieces, so a piece that starts left of it is drawn to its
  // end.
  while (at < count && x < clipRight) {
    const int n = std::min(chunk, count - at);
    if (!showSpaces) {
      ExtTextOutW(dc, x, point.y, 0, nullptr, wide(text + at), static_cast<UINT>(n), nullptr);
      x += extent(dc, text + at, n);
    } else {
      // Runs between blanks as they stand, each blank as a dot.
      for (int i = at; i < at + n;) {
        if (text[i] == u' ') {
          ExtTextOutW(dc, x, point.y, 0, nullptr, &dot, 1, nullptr);
          x += dotWidth;
          ++i;
          continue;
        }
        // The run [i, j) ends at the next space or at the end of the piece. It holds at least one
        // character, because text[i] is not a space here, so the loop advances.
        int j = i;
        while (j < at + n && text[j] != u' ') ++j;
        ExtTextOutW(dc, x, point.y, 0, nullptr, wide(text + i), static_cast<UINT>(j - i), nullptr);
        x += extent(dc, text + i, j - i);
        i = j;
      }
    }
    at += n;
  }
  return x;
}

void WavyLine(HDC dc, int x1, int x2, int y, int step) {
  if (step < 1) return;
  x1 = std::max(x1, -32768);
  x2 = std::min(x2, 32767);
  if (x2 <= x1) return;
  bool down = true;  // the pen stands at y + step: the next segment rises to y
  MoveToEx(dc, x1, y + step, nullptr);
  for (int x = x1; x < x2;) {
    const int next = std::min(x + step, x2);
    const int rise = next - x;
    // With x1 = 0, x2 = 5, y = 10 and step = 2 the line runs (0,12), (2,10), (4,12), (5,11). The
    // cut last segment moves by rise, not by step, and so keeps its 45 degrees.
    LineTo(dc, next, down ? y + step - rise : y + rise);
    down = !down;
    x = next;
  }
}
