// The memo's small shared types: style bytes, upper-casing choice, update modes, line breaks, the
// notification set and interface, the tick source and the progress callback.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Sets.h"
#include "classlib/core/TypInfo.h"
#include "classlib/core/UITypes.h"

#include <cstdint>
#include <functional>

// A run's style, one byte (TQuendaFontStyles): bits 0-3 the font styles of TFontStyle (bold,
// italic, underline, strike-out), bit 4 highlight, bit 5 the alternate font. The style codes in
// the text toggle them (see XORStyleCode). Attribute flags and the effective styles of
// AttrToExtFontStyles use bit 7 as well (special underline).
using TQuendaFontStyles = std::uint8_t;
inline constexpr TQuendaFontStyles qfsBold = 0x01;
inline constexpr TQuendaFontStyles qfsItalic = 0x02;
inline constexpr TQuendaFontStyles qfsUnderline = 0x04;
inline constexpr TQuendaFontStyles qfsStrikeOut = 0x08;
inline constexpr TQuendaFontStyles qfsHighlight = 0x10;
inline constexpr TQuendaFontStyles qfsAltFont = 0x20;

// The style codes: zero-width characters of the text that toggle a style bit.
inline constexpr char16_t qdcItalic = 1;
inline constexpr char16_t qdcBold = 2;
inline constexpr char16_t qdcHighlight = 3;
inline constexpr char16_t qdcAltFont = 4;
inline constexpr char16_t qdcUnderline = 21;
// The character that masks text the highlighter must not match (never a key character).
inline constexpr char16_t qdcMask = 5;

// Which routine upper-cases text for case-insensitive matching.
KESTRUM_ENUM(TqdUpperCase, qduAscii, qduAnsi, qduUserDefined)

// How the memo reformats changed paragraphs: at once after every change, only when a part of the
// text is needed (painting, line queries), or in slices driven by the format thread.
KESTRUM_ENUM(TqdUpdateMode, umImmediate, umOnNeed, umBackground)

// The line break written between paragraphs.
KESTRUM_ENUM(TQuendaLineBreak, pbCRLF, pbLFCR, pbCR, pbLF)
// The break a load found (the last one seen; CR LF when the text has none), in the same order.
enum TqdBreakKind { psbCRLF, psbLFCR, psbCR, psbLF };

// Notifications a memo sends to its subscribers (bit order as listed).
enum TqdEvent {
  qdeChange,
  qdeSelMove,
  qdeStyleChange,
  qdeContext,
  qdeRightContext,
  qdeMessage,
  qdeAfterMessage,
  qdeVScroll,
  qdeHScroll,
  qdeFontChanged,
  qdeBeforeChange
};
using TqdEvents = TSet<TqdEvent>;

// A subscriber of a memo's notifications (the gutter, a highlighter). sender is the memo control.
class IqdsNotify {
public:
  static constexpr TGUID IID{0x5D1C3A40, 0x7E21, 0x4B8F, {0x9A, 0x10, 0x3C, 0x44, 0x51, 0x6E, 0x02, 0x71}};
  virtual void Notify(TObject* sender, TqdEvents events) = 0;

protected:
  ~IqdsNotify() = default;
};

// Milliseconds from a fixed start; every time-dependent rule of the memo reads one such source,
// so that tests can drive time.
using TqdTickSource = std::function<std::uint32_t()>;
// The system's monotonic clock in milliseconds (the default tick source).
std::uint32_t qdSystemTickCount();

// Progress of a long operation (loading, saving, formatting), in percent.
using TqdProgressProc = TClosure<void(int Percent)>;
