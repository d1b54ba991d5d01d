// Small shared routines of the component libraries: rectangle and point arithmetic, numbers
// and bits, binary data as text, and a typed view of raw memory.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/Types.h"

#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Rectangles and points
// ---------------------------------------------------------------------------------------------

int KWORectWidth(const TRect& r);
int KWORectHeight(const TRect& r);
void KWOGetRectWH(const TRect& r, int& width, int& height);
bool KWORectEquals(const TRect& a, const TRect& b);
// A copy of r grown by n on every side.
TRect KWOExpandRect(const TRect& r, int n);
// Right += dx, Bottom += dy.
void KWOAdjustRect(TRect& r, int dx, int dy);
void KWOAdjustRectExt(TRect& r, int dLeft, int dTop, int dRight, int dBottom);
void KWOAdjustRectExt(TRect& r, const TRect& deltas);
// src scaled by min(dest width / src width, dest height / src height), truncated, at dest's
// top-left. An empty src gives an empty rectangle at dest's top-left.
TRect KWOAffineRect(const TRect& src, const TRect& dest);
// Both corners of inner lie in outer (right and bottom edges excluded).
bool KWORectinRect(const TRect& inner, const TRect& outer);
// Left <= x <= Right and Top <= y <= Bottom (edges included).
bool KWOPointInRect(const TPoint& p, const TRect& r);
// Left = max(areaW / 2 - w / 2, 0), Right = min(Left + w, Left + areaW); the same vertically.
void KWOCenterRects(int w, int areaW, int h, int areaH, TRect& r);
// r with Bottom (Right) := Top (Left) + size * percent / 100.
TRect KWORectTopPart(const TRect& r, int percent);
TRect KWORectLeftPart(const TRect& r, int percent);
// r with Top (Left) := Top (Left) + size * percent / 100 + 1.
TRect KWORectBottomPart(const TRect& r, int percent);
TRect KWORectRightPart(const TRect& r, int percent);
// Each coordinate of percents (0..100) placed proportionally between r's edges.
TRect KWORelativeRect(const TRect& r, const TRect& percents);
TPoint KWORelativePoint(const TRect& r, const TPoint& percents);
// Halves of the sums, truncated towards zero.
TPoint KWOMiddlePoint(const TPoint& a, const TPoint& b);
// The integer average of count points; p is left alone when count is 0.
void KWOMidpoint(const TPoint* points, int count, TPoint& p);
// Shift / zero points 0..high.
void KWOOffsetPoints(TPoint* points, int high, int dx, int dy);
void KWONullPoints(TPoint* points, int high);
// The bounds of r rotated by angle degrees about its centre, moved to (0, 0); 0 does nothing.
void KWOCalcRotRect(TRect& r, int angle);
// Positions of rotated text (angle 0..359).
int KWORotatedXPos(int angle, int height, int width);
int KWORotatedYPos(int angle, int width, int height);

enum TKWORectAlignment { raLeft, raCenter, raRight };
struct TKWOAlignRect {
  TKWORectAlignment Alignment = raLeft;
  int Order = 0;  // the position within its alignment group
  TRect Rect;
};
// Lays rects 0..high out side by side, keeping their widths and vertical positions: the left
// group from bounds.Left, the right group ending at bounds.Right, the centre group centred on
// bounds, each group in Order (equal keys in array order).
void KWOAlignRects(const TRect& bounds, TKWOAlignRect* rects, int high);
// Replaces every empty rectangle of rects 0..high by (0, 0, 1, 1).
void KWOCheckRects(TRect* rects, int high);
void KWOPtrToRect(const void* p, TRect& r);
void* KWORectToPtr(TRect& r);

// ---------------------------------------------------------------------------------------------
// Numbers and values
// ---------------------------------------------------------------------------------------------

// The largest / smallest of values 0..high; 0 for an empty array (high < 0).
int KWOMax(const int* values, int high);
int KWOMin(const int* values, int high);
double KWOMaxR(const double* values, int high);
double KWOMinR(const double* values, int high);
// (a + b) / 2 truncated towards zero.
int KWOMidI(int a, int b);
bool KWOInRange(int v, int lo, int hi);
bool KWOInRangeF(double v, double lo, double hi);
// max(min(v, hi), lo).
int KWOMinMax(int v, int lo, int hi);
int KWOSign(int v);
int KWOSign(double v);
// base to the power exponent by repeated multiplication (wrapping at 64 bits); 1 for an
// exponent below 1.
std::int64_t KWOExp(std::int64_t base, int exponent);
// round((value - min) / (max - min) * 100) clamped to 0..100 (ties to even); 0 when min = max.
int KWOGetPercentValue(std::int64_t min, std::int64_t max, std::int64_t value);
void KWOSwapInt(int& a, int& b);
void KWOSwapString(AnsiString& a, AnsiString& b);
void KWOSwapString(UnicodeString& a, UnicodeString& b);
std::uint16_t KWOSwapInt16(std::uint16_t v);
std::uint32_t KWOSwapInt32(std::uint32_t v);
// state true sets the bit; false inverts it.
template <class T>
void KWOSetBit(T& b, int bit, bool state) {
  if (state) {
    b = static_cast<T>(b | (T{1} << bit));
  } else {
    b = static_cast<T>(b ^ (T{1} << bit));
  }
}
// Sets bits 0..bit.
template <class T>
void KWOSetBitUpTo(T& b, int bit) {
  for (int i = 0; i <= bit; ++i) b = static_cast<T>(b | (T{1} << i));
}
template <class T>
bool KWOGetBit(T b, int bit) {
  return (b >> bit) & 1;
}
inline void KWOInc(int& i) { ++i; }
inline void KWODec(int& i) { --i; }
// The names of the members of a set (its enumeration's names of the bits set, lowest first),
// joined by ", ", in "[" ... "]" with brackets.
AnsiString KWOSetToString(const TTypeInfo* setType, std::uint64_t value, bool brackets);
// Whether the text starts with "<html>", in any letter case.
bool KWOIsHTMLText(const UnicodeString& s);
// The zero-terminated text at p, trimmed; empty for null.
AnsiString KWOPtrToText(const char* p);
// count bytes from buffer + offset; empty for null.
AnsiString KWOWebBufToStr(const void* buffer, int count, int offset);
// A string's text, or null for an empty string.
const char16_t* int_Ref(const UnicodeString& s);
const char* int_RefA(const AnsiString& s);
const char16_t* int_RefW(const UnicodeString& s);
const char16_t* int_RefWI(const UnicodeString& s);
// Waits (busy, processing nothing) for the given milliseconds.
void KWODelay(int milliseconds);

// ---------------------------------------------------------------------------------------------
// Binary data as text: "7D3B <size in hex> " and each byte as two hex digits and a blank
// ---------------------------------------------------------------------------------------------

UnicodeString KWODataToStr(const void* data, int size);
// Reads the text form back. Without the tag: false, size -1 and data empty. A size that the
// text cannot hold, or that is not a hex number: the same. Otherwise size is the declared size
// and the result is true when every byte was read (each a hex number up to FF).
bool KWOStrToData(const UnicodeString& s, std::vector<std::uint8_t>& data, int& size);

// ---------------------------------------------------------------------------------------------
// TKWORawMemory: element i lives at Memory + (BaseOffset + i) * OffsetSize
// ---------------------------------------------------------------------------------------------

class TKWORawMemory : public TObject {
public:
  TKWORawMemory() = default;
  explicit TKWORawMemory(void* memory) : Memory(memory) {}

  int OffsetSize() const { return offsetSize_; }
  void SetOffsetSize(int n) {
    if (n != 0) offsetSize_ = n;
  }
  int BaseOffset() const { return baseOffset_; }
  void SetBaseOffset(int n) { baseOffset_ = n; }

  // Without memory, reads give 0 and writes do nothing.
  std::uint8_t GetBytes(int index) const;
  void SetBytes(int index, std::uint8_t value);
  std::uint16_t GetWords(int index) const;
  void SetWords(int index, std::uint16_t value);
  std::uint32_t GetDWords(int index) const;
  void SetDWords(int index, std::uint32_t value);
  std::int64_t GetInt64(int index) const;
  void SetInt64(int index, std::int64_t value);

  void* Memory = nullptr;

private:
  std::uint8_t* at(int index) const;
  int offsetSize_ = 1;
  int baseOffset_ = 0;
};
