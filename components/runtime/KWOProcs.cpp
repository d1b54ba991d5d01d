/*
 * Supplies stateless helpers for rectangles, points, numbers and text, and a typed window on raw
 * memory. Proportional splits go through part, which multiplies in 64 bits, and rotations through
 * radians and roundEven. Several array routines take the highest index and not a count, so a high
 * of -1 means an empty array. KWODataToStr writes the tagged hex text that KWOStrToData parses
 * with readHex. The TKWORawMemory accessors test Memory first, then let at compute the address.
 */
#include "components/runtime/KWOProcs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

namespace {

// The platform's Round: to nearest, ties to even.
int roundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

double radians(int degrees) { return degrees * std::numbers::pi / 180.0; }

// size * percent / 100 without overflow, truncated towards zero.
int part(int size, int percent) { return static_cast<int>(static_cast<std::int64_t>(size) * percent / 100); }

}  // namespace

// ---- Rectangles and points ---------------------------------------------------------------------

int KWORectWidth(const TRect& r) { return r.Right - r.Left; }
int KWORectHeight(const TRect& r) { return r.Bottom - r.Top; }

void KWOGetRectWH(const TRect& r, int& width, int& height) {
  width = r.Right - r.Left;
  height = r.Bottom - r.Top;
}

bool KWORectEquals(const TRect& a, const TRect& b) { return a == b; }

TRect KWOExpandRect(const TRect& r, int n) { return TRect(r.Left - n, r.Top - n, r.Right + n, r.Bottom + n); }

void KWOAdjustRect(TRect& r, int dx, int dy) {
  r.Right += dx;
  r.Bottom += dy;
}

void KWOAdjustRectExt(TRect& r, int dLeft, int dTop, int dRight, int dBottom) {
  r.Left += dLeft;
  r.Top += dTop;
  r.Right += dRight;
  r.Bottom += dBottom;
}

void KWOAdjustRectExt(TRect& r, const TRect& deltas) { KWOAdjustRectExt(r, deltas.Left, deltas.Top, deltas.Right, deltas.Bottom); }

TRect KWOAffineRect(const TRect& src, const TRect& dest) {
  const int sw = src.Width();
  const int sh = src.Height();
  // Also keeps the divisions below from dividing by zero.
  if (sw <= 0 || sh <= 0) return TRect(dest.Left, dest.Top, dest.Left, dest.Top);
  // The smaller ratio keeps the proportions and fits both sides: 200 x 100 into 50 x 50 gives
  // min(0.25, 0.5), so 50 x 25.
  const double scale = std::min(static_cast<double>(dest.Width()) / sw, static_cast<double>(dest.Height()) / sh);
  return TRect(dest.Left, dest.Top, dest.Left + static_cast<int>(std::trunc(sw * scale)),
               dest.Top + static_cast<int>(std::trunc(sh * scale)));
}

bool KWORectinRect(const TRect& inner, const TRect& outer) {
  return outer.Contains(inner.TopLeft()) && outer.Contains(inner.BottomRight());
}

bool KWOPointInRect(const TPoint& p, const TRect& r) {
  return p.x >= r.Left && p.x <= r.Right && p.y >= r.Top && p.y <= r.Bottom;
}

// The result is relative to an area starting at (0, 0). A width of 40 in 100 gives 30..70; a width
// of 120 would start at -10, so it is moved to 0 and cut to 0..100.
void KWOCenterRects(int w, int areaW, int h, int areaH, TRect& r) {
  r.Left = std::max(areaW / 2 - w / 2, 0);
  r.Right = std::min(r.Left + w, r.Left + areaW);
  r.Top = std::max(areaH / 2 - h / 2, 0);
  r.Bottom = std::min(r.Top + h, r.Top + areaH);
}

TRect KWORectTopPart(const TRect& r, int percent) {
  TRect result = r;
  result.Bottom = r.Top + part(r.Height(), percent);
  return result;
}

TRect KWORectLeftPart(const TRect& r, int percent) {
  TRect result = r;
  result.Right = r.Left + part(r.Width(), percent);
  return result;
}

TRect KWORectBottomPart(const TRect& r, int percent) {
  TRect result = r;
  // The + 1 starts this part just past the Bottom of KWORectTopPart: for a height of 100 from 0 at
  // 30 percent, the top part ends at 30 and this one starts at 31.
  result.Top = r.Top + part(r.Height(), percent) + 1;
  return result;
}

TRect KWORectRightPart(const TRect& r, int percent) {
  TRect result = r;
  result.Left = r.Left + part(r.Width(), percent) + 1;
  return result;
}

// The percentages are measured from the left and top edges, for Right and Bottom too: 25 and 75
// across 10..210 give 60 and 160.
TRect KWORelativeRect(const TRect& r, const TRect& percents) {
  return TRect(r.Left + part(r.Width(), percents.Left), r.Top + part(r.Height(), percents.Top),
               r.Left + part(r.Width(), percents.Right), r.Top + part(r.Height(), percents.Bottom));
}

TPoint KWORelativePoint(const TRect& r, const TPoint& percents) {
  return TPoint(r.Left + part(r.Width(), percents.x), r.Top + part(r.Height(), percents.y));
}

TPoint KWOMiddlePoint(const TPoint& a, const TPoint& b) {
  // The sum is formed in 64 bits, as two large coordinates could overflow an int.
  return TPoint(static_cast<int>((static_cast<std::int64_t>(a.x) + b.x) / 2),
                static_cast<int>((static_cast<std::int64_t>(a.y) + b.y) / 2));
}

void KWOMidpoint(const TPoint* points, int count, TPoint& p) {
  if (count <= 0) return;
  std::int64_t x = 0;
  std::int64_t y = 0;
  for (int i = 0; i < count; ++i) {
    x += points[i].x;
    y += points[i].y;
  }
  p = TPoint(static_cast<int>(x / count), static_cast<int>(y / count));
}

void KWOOffsetPoints(TPoint* points, int high, int dx, int dy) {
  for (int i = 0; i <= high; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
}

void KWONullPoints(TPoint* points, int high) {
  for (int i = 0; i <= high; ++i) points[i] = TPoint();
}

void KWOCalcRotRect(TRect& r, int angle) {
  if (angle == 0) return;
  // The half sizes are whole pixels, so a width of 41 is treated as 40.
  const double w = r.Width() / 2;
  const double h = r.Height() / 2;
  const double c = std::cos(radians(angle));
  const double s = std::sin(radians(angle));
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  // Turns the four corners about the centre and keeps the extremes. For 40 x 20 at 90 degrees,
  // corner (20, 10) goes to (-10, 20), and the bounds become 20 x 40.
  for (const auto& [x, y] : {std::pair{w, h}, std::pair{-w, h}, std::pair{w, -h}, std::pair{-w, -h}}) {
    const int rx = roundEven(x * c - y * s);
    const int ry = roundEven(x * s + y * c);
    minX = first ? rx : std::min(minX, rx);
    maxX = first ? rx : std::max(maxX, rx);
    minY = first ? ry : std::min(minY, ry);
    maxY = first ? ry : std::max(maxY, ry);
    first = false;
  }
  r = TRect(0, 0, maxX - minX, maxY - minY);
}

// Takes height before width, the reverse of KWORotatedYPos. The offset dx is 0 up to 90 degrees,
// climbs to height at 180, holds until 270 and then falls back towards 0. With height 10 and width
// 40, 90 degrees gives 40, 180 gives 10 and 270 gives 10 - 40 = -30.
int KWORotatedXPos(int angle, int height, int width) {
  int dx = 0;
  if (angle >= 91 && angle <= 180) {
    dx = roundEven(std::sin(radians(angle - 90)) * height);
  } else if (angle >= 181 && angle <= 270) {
    dx = height;
  } else if (angle >= 271 && angle <= 359) {
    dx = roundEven(std::sin(radians(angle - 90)) * height) + height;
  }
  return roundEven(width * std::sin(radians(angle)) + dx);
}

// The offset dy climbs to height at 90 degrees, holds until 180, falls to 0 at 270 and stays
// there. With height 10, the result is 10 at 0 and 90 degrees, 14 at 45, and 0 at 180 and 270.
int KWORotatedYPos(int angle, int width, int height) {
  (void)width;
  int dy = 0;
  if (angle >= 0 && angle <= 90) {
    dy = roundEven(std::sin(radians(angle)) * height);
  } else if (angle >= 91 && angle <= 180) {
    dy = height;
  } else if (angle >= 181 && angle <= 270) {
    dy = roundEven(std::sin(radians(angle)) * height) + height;
  }
  return roundEven(height * std::cos(radians(angle)) + dy);
}

void KWOAlignRects(const TRect& bounds, TKWOAlignRect* rects, int high) {
  for (TKWORectAlignment alignment : {raLeft, raCenter, raRight}) {
    // Holds pointers, so sorting a group leaves the caller's array in its own order.
    std::vector<TKWOAlignRect*> group;
    for (int i = 0; i <= high; ++i)
      if (rects[i].Alignment == alignment) group.push_back(&rects[i]);
    std::stable_sort(group.begin(), group.end(), [](const TKWOAlignRect* a, const TKWOAlignRect* b) { return a->Order < b->Order; });
    std::int64_t total = 0;
    for (const TKWOAlignRect* a : group) total += a->Rect.Width();
    // Widths 20 and 30 centred in 0..100 total 50, so x starts at 25 and the rectangles take
    // 25..45 and 45..75. Each group is placed without regard to the others, so groups overlap when
    // bounds is too narrow for them.
    std::int64_t x = alignment == raLeft     ? bounds.Left
                     : alignment == raRight ? bounds.Right - total
                                            : bounds.Left + (bounds.Width() - total) / 2;
    for (TKWOAlignRect* a : group) {
      const int width = a->Rect.Width();
      a->Rect.Left = static_cast<int>(x);
      a->Rect.Right = static_cast<int>(x + width);
      x += width;
    }
  }
}

void KWOCheckRects(TRect* rects, int high) {
  for (int i = 0; i <= high; ++i)
    if (rects[i].IsEmpty()) rects[i] = TRect(0, 0, 1, 1);
}

// Copies bytes, so p needs no particular alignment but must point to a whole TRect.
void KWOPtrToRect(const void* p, TRect& r) { std::memcpy(&r, p, sizeof r); }

// The pointer refers to r itself and is good only as long as r exists.
void* KWORectToPtr(TRect& r) { return &r; }

// ---- Numbers and values ------------------------------------------------------------------------

int KWOMax(const int* values, int high) {
  // For an empty range max_element returns the end pointer, which must not be read.
  if (high < 0) return 0;
  return *std::max_element(values, values + high + 1);
}

int KWOMin(const int* values, int high) {
  if (high < 0) return 0;
  return *std::min_element(values, values + high + 1);
}

double KWOMaxR(const double* values, int high) {
  if (high < 0) return 0;
  return *std::max_element(values, values + high + 1);
}

double KWOMinR(const double* values, int high) {
  if (high < 0) return 0;
  return *std::min_element(values, values + high + 1);
}

int KWOMidI(int a, int b) { return static_cast<int>((static_cast<std::int64_t>(a) + b) / 2); }

bool KWOInRange(int v, int lo, int hi) { return lo <= v && v <= hi; }
bool KWOInRangeF(double v, double lo, double hi) { return lo <= v && v <= hi; }

// When lo is above hi, lo wins: 5 with lo 10 and hi 3 gives max(3, 10) = 10.
int KWOMinMax(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }

int KWOSign(int v) { return (v > 0) - (v < 0); }
int KWOSign(double v) { return (v > 0) - (v < 0); }

std::int64_t KWOExp(std::int64_t base, int exponent) {
  // Unsigned multiplication wraps by definition, where signed overflow would be undefined.
  // Negative bases still come out right: -2 to the power 3 gives -8.
  std::uint64_t result = 1;
  for (int i = 0; i < exponent; ++i) result *= static_cast<std::uint64_t>(base);
  return static_cast<std::int64_t>(result);
}

int KWOGetPercentValue(std::int64_t min, std::int64_t max, std::int64_t value) {
  if (min == max) return 0;  // no range to place the value in
  // Converting before subtracting avoids overflow between far-apart 64-bit values. A reversed
  // range works as well: 25 between min 100 and max 0 gives -75 / -100, so 75.
  const long double percent = (static_cast<long double>(value) - min) / (static_cast<long double>(max) - min) * 100;
  // Written as a negation so that a NaN gives 0 too; it can arise where long double is too coarse
  // to tell min from max.
  if (!(percent > 0)) return 0;
  if (percent > 100) return 100;
  return static_cast<int>(std::nearbyint(static_cast<double>(percent)));
}

void KWOSwapInt(int& a, int& b) { std::swap(a, b); }
void KWOSwapString(AnsiString& a, AnsiString& b) { std::swap(a, b); }
void KWOSwapString(UnicodeString& a, UnicodeString& b) { std::swap(a, b); }

// The shift is done in int, and the cast drops the excess: 0x1234 becomes 0x123412, then 0x3412.
std::uint16_t KWOSwapInt16(std::uint16_t v) { return static_cast<std::uint16_t>(v << 8 | v >> 8); }

std::uint32_t KWOSwapInt32(std::uint32_t v) {
  return (v << 24) | ((v << 8) & 0x00FF0000u) | ((v >> 8) & 0x0000FF00u) | (v >> 24);
}

AnsiString KWOSetToString(const TTypeInfo* setType, std::uint64_t value, bool brackets) {
  AnsiString text;
  const TTypeInfo* elements = setType ? setType->CompType : nullptr;
  if (elements) {
    // Stops at 64 because a shift by the full width is undefined. Bits beyond the names are
    // ignored. With names A, B, C, a value of 5 gives "A, C".
    for (std::size_t i = 0; i < elements->Names.size() && i < 64; ++i) {
      if (!(value & (std::uint64_t{1} << i))) continue;
      if (!text.IsEmpty()) text += ", ";
      text += elements->Names[i];
    }
  }
  return brackets ? "[" + text + "]" : text;
}

bool KWOIsHTMLText(const UnicodeString& s) {
  static constexpr char16_t kTag[] = u"<html>";
  if (s.Length() < 6) return false;
  for (int i = 0; i < 6; ++i) {
    char16_t c = s.Units()[static_cast<std::size_t>(i)];
    // Folds ASCII capitals only, which is enough for the tag. Leading blanks are not skipped, so
    // text starting with one does not match.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    if (c != kTag[i]) return false;
  }
  return true;
}

AnsiString KWOPtrToText(const char* p) { return p ? Trim(AnsiString(p)) : AnsiString(); }

AnsiString KWOWebBufToStr(const void* buffer, int count, int offset) {
  if (!buffer || count <= 0) return AnsiString();
  // Nothing here knows the buffer's size: the caller must make sure that offset + count stays
  // inside it.
  return AnsiString(static_cast<const char*>(buffer) + offset, count);
}

// The pointer leads into the string's own storage, so s must outlive its use and stay unchanged
// meanwhile.
const char16_t* int_Ref(const UnicodeString& s) { return s.IsEmpty() ? nullptr : s.c_str(); }
const char* int_RefA(const AnsiString& s) { return s.IsEmpty() ? nullptr : s.c_str(); }
const char16_t* int_RefW(const UnicodeString& s) { return int_Ref(s); }
const char16_t* int_RefWI(const UnicodeString& s) { return int_Ref(s); }

void KWODelay(int milliseconds) {
  // A monotonic clock: no wrap, however long the system has run.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) std::this_thread::yield();
}

// ---- Binary data as text -----------------------------------------------------------------------

namespace {

constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

// Reads a hex number of at most maxDigits digits at s[at..] up to the next blank or the end;
// false for an empty, longer or non-hex field. at is left at the blank.
bool readHex(std::u16string_view s, std::size_t& at, int maxDigits, std::uint32_t& value) {
  value = 0;
  int digits = 0;
  for (; at < s.size() && s[at] != u' '; ++at) {
    const char16_t c = s[at];
    int d;
    if (c >= u'0' && c <= u'9') {
      d = c - u'0';
    } else if (c >= u'A' && c <= u'F') {
      d = c - u'A' + 10;
    } else if (c >= u'a' && c <= u'f') {
      d = c - u'a' + 10;
    } else {
      return false;
    }
    // Limits the digits, leading zeros included, so the shift below cannot push bits out of the
    // 32-bit value when maxDigits is 8.
    if (++digits > maxDigits) return false;
    // For "1F", value goes from 1 to 16 + 15 = 31.
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  return digits > 0;
}

}  // namespace

UnicodeString KWODataToStr(const void* data, int size) {
  // The bytes 0A FF become "7D3B 2 0A FF ", with a blank after the last byte too.
  std::u16string s = u"7D3B ";
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X ", static_cast<unsigned>(size));
  for (const char* p = hex; *p; ++p) s += static_cast<char16_t>(*p);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (int i = 0; i < size; ++i) {
    s += kHexDigits[bytes[i] >> 4];
    s += kHexDigits[bytes[i] & 15];
    s += u' ';
  }
  return UnicodeString(std::move(s));
}

bool KWOStrToData(const UnicodeString& text, std::vector<std::uint8_t>& data, int& size) {
  data.clear();
  // Stays -1 until a declared size is accepted, which lets the caller tell a bad header from a bad
  // byte.
  size = -1;
  const std::u16string_view s = text.View();
  if (s.substr(0, 4) != u"7D3B") return false;
  std::size_t at = 5;  // past the tag and its blank
  if (s.size() < at || s[4] != u' ') return false;
  std::uint32_t declared;
  // The upper limit keeps the later cast to int from turning negative.
  if (!readHex(s, at, 8, declared) || declared > 0x7FFFFFFF) return false;
  // Each byte takes at least a digit and a blank: a larger size is not data of this text.
  if (declared > (s.size() - at + 1) / 2) return false;
  size = static_cast<int>(declared);
  // New bytes start at 0, so when a later field fails, size and the bytes read so far remain and
  // the rest are 0.
  data.resize(declared);
  for (std::uint32_t i = 0; i < declared; ++i) {
    while (at < s.size() && s[at] == u' ') ++at;
    std::uint32_t byte;
    // A field may have one digit or two, and text after the last declared byte is not looked at.
    if (at >= s.size() || !readHex(s, at, 2, byte)) return false;
    data[i] = static_cast<std::uint8_t>(byte);
  }
  return true;
}

// ---- TKWORawMemory -----------------------------------------------------------------------------

std::uint8_t* TKWORawMemory::at(int index) const {
  // Widened before adding, so the sum is not limited to int. BaseOffset 2, index 3 and OffsetSize
  // 4 give (2 + 3) * 4 = 20 bytes. Nothing checks the result against the size of the block.
  const std::ptrdiff_t offset = (static_cast<std::ptrdiff_t>(baseOffset_) + index) * offsetSize_;
  return static_cast<std::uint8_t*>(Memory) + offset;
}

namespace {

// Copies the bytes because the address may be unaligned for T; the value is in the machine's own
// byte order.
template <class T>
T readAt(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
void writeAt(std::uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

}  // namespace

std::uint8_t TKWORawMemory::GetBytes(int index) const { return Memory ? *at(index) : 0; }
void TKWORawMemory::SetBytes(int index, std::uint8_t value) {
  if (Memory) *at(index) = value;
}
// The index steps by OffsetSize, not by the width of the type. At the default of 1, words 0 and 1
// share a byte; adjoining words need an OffsetSize of 2.
std::uint16_t TKWORawMemory::GetWords(int index) const { return Memory ? readAt<std::uint16_t>(at(index)) : 0; }
void TKWORawMemory::SetWords(int index, std::uint16_t value) {
  if (Memory) writeAt(at(index), value);
}
std::uint32_t TKWORawMemory::GetDWords(int index) const { return Memory ? readAt<std::uint32_t>(at(index)) : 0; }
void TKWORawMemory::SetDWords(int index, std::uint32_t value) {
  if (Memory) writeAt(at(index), value);
}
// Eight bytes are read from the element's start whatever OffsetSize is, so all eight must lie
// inside the block.
std::int64_t TKWORawMemory::GetInt64(int index) const { return Memory ? readAt<std::int64_t>(at(index)) : 0; }
void TKWORawMemory::SetInt64(int index, std::int64_t value) {
  if (Memory) writeAt(at(index), value);
}
