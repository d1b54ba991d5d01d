// The layout of the DrawTextW work-alike (portable): line breaking, tabs, "&" prefixes, ellipses,
// alignment and the rectangle it measures, over a text device that measures and draws. KWODrawTextW
// (KWOWideText.h) runs it on a device context; tests and the fuzzer run it on a fixed-pitch fake.
//
// What it does with a text (count < 0: up to the terminating zero) in a rectangle:
// - A null text gives 0. An empty text collapses the rectangle to its top-left corner and gives 0.
// - With kDTCalcRect a rectangle without width (right 0, or right <= left) is measured against a right
//   of 32767, and one without height likewise against a bottom of 32767. kDTCalcRect with kDTSingleLine,
//   or without kDTWordBreak, adds kDTNoClip.
// - Lines end at CR, LF or CR LF (unless kDTSingleLine). "&" makes the next character the prefix
//   character, underlined (the last one of a line, when there are several) from its left edge up to
//   its advance at ascent + 1 below the line's top, and "&&" gives one "&" (unless kDTNoPrefix);
//   kDTHidePrefix removes the "&" without underlining, kDTPrefixOnly draws the underline alone.
// - Character widths are the device's advances, summed per line, unless kDTNoClip is set, or
//   kDTNoPrefix without kDTWordBreak: then a line is measured whole (Extent) and not broken by width.
//   With kDTWordBreak a line wider than the rectangle breaks after its last space, or, without one,
//   before its last character (keeping at least one); a space at the break stays on its line.
// - kDTExpandTabs: a tab pads the text since the previous tab (or the line's start) with whole spaces
//   up to the next tab stop, a stop every n widths of "o" (n = bits 8-15 of the flags with kDTTabStop,
//   else 8). With kDTTabStop those bits are the tab's width only, not flags (as the platform has it).
// - Ellipses: with kDTSingleLine and any ellipsis flag, or without it on the last line with
//   kDTEndEllipsis or on any line with kDTWordEllipsis, a line wider than the rectangle is built again
//   with widths summed (word-broken for kDTWordEllipsis), cut from its end while it is wider and longer
//   than 3 characters, and its last 3 places (or all of them, when it has fewer) become "...".
//   kDTPathEllipsis keeps the part from the last "\" or "/" whole after the dots when the cut line has
//   room for it. The line with the ellipsis is the last one. With kDTModifyString it is written back
//   into the caller's text at the line's place, never past the text's count.
// - Placement: kDTCenter and kDTRight within the rectangle (never left of it); with kDTSingleLine,
//   kDTVCenter puts the line at top + (bottom - top) / 2 - ceil(height / 2), kDTBottom at
//   bottom - height. A line is the font's height high (plus its external leading with
//   kDTExternalLeading).
// - Drawing stops at the end of the text or, unless kDTCalcRect or kDTNoClip, before a line that would
//   pass the rectangle's bottom (the first line is always drawn). Lines are clipped to the rectangle
//   grown by one pixel unless kDTNoClip.
// - kDTCalcRect draws nothing: the rectangle's right becomes left + the widest line, its bottom the
//   last line's bottom. The result is the last line's bottom - the rectangle's top; 0 when the device
//   fails.
#pragma once

#include "classlib/core/Types.h"

#include <cstdint>

// The text-format flags: the platform's DT_ values.
inline constexpr std::uint32_t kDTTop = 0x0;
inline constexpr std::uint32_t kDTLeft = 0x0;
inline constexpr std::uint32_t kDTCenter = 0x1;
inline constexpr std::uint32_t kDTRight = 0x2;
inline constexpr std::uint32_t kDTVCenter = 0x4;
inline constexpr std::uint32_t kDTBottom = 0x8;
inline constexpr std::uint32_t kDTWordBreak = 0x10;
inline constexpr std::uint32_t kDTSingleLine = 0x20;
inline constexpr std::uint32_t kDTExpandTabs = 0x40;
inline constexpr std::uint32_t kDTTabStop = 0x80;
inline constexpr std::uint32_t kDTNoClip = 0x100;
inline constexpr std::uint32_t kDTExternalLeading = 0x200;
inline constexpr std::uint32_t kDTCalcRect = 0x400;
inline constexpr std::uint32_t kDTNoPrefix = 0x800;
inline constexpr std::uint32_t kDTPathEllipsis = 0x4000;
inline constexpr std::uint32_t kDTEndEllipsis = 0x8000;
inline constexpr std::uint32_t kDTModifyString = 0x10000;
inline constexpr std::uint32_t kDTRtlReading = 0x20000;
inline constexpr std::uint32_t kDTWordEllipsis = 0x40000;
inline constexpr std::uint32_t kDTHidePrefix = 0x100000;
inline constexpr std::uint32_t kDTPrefixOnly = 0x200000;
// Our own flag: KWODrawTextW takes the work-alike even where the platform has DrawTextW.
inline constexpr std::uint32_t kKWODTWorkAlike = 0x10000000;

struct TKWOTextMetrics {
  int Height = 0;
  int Ascent = 0;
  int ExternalLeading = 0;
};

// What the layout needs of a device: measuring with its current font, and drawing. Each call but
// Underline reports failure with false.
class TKWOTextDevice {
public:
  virtual ~TKWOTextDevice() = default;

  // The font's height, ascent and external leading.
  virtual bool Metrics(TKWOTextMetrics& metrics) = 0;
  // The font's height alone. A device that learns it while measuring (a platform extent is as high as
  // the font) answers without asking for the metrics.
  virtual bool Height(int& height);
  // The width of count characters (count > 0) measured as one string.
  virtual bool Extent(const char16_t* text, int count, int& width) = 0;
  // The advance of each of count characters: the width of the character alone less the font's overhang.
  virtual bool Advances(const char16_t* text, int count, int* advances) = 0;
  // Draws count characters with the top-left of the first at (x, y), clipped to *clip unless it is null.
  virtual bool DrawLine(int x, int y, const TRect* clip, bool rtlReading, const char16_t* text, int count) = 0;
  // A one-pixel line in the text colour from x1 up to, not including, x2.
  virtual void Underline(int x1, int x2, int y) = 0;
};

// Lays out (and, without kDTCalcRect, draws) the text as the header says. writable: the caller's text
// when kDTModifyString may write into it, else null.
int KWODrawTextLayout(TKWOTextDevice& device, const char16_t* text, int count, TRect& rect, std::uint32_t flags,
                      char16_t* writable = nullptr);
