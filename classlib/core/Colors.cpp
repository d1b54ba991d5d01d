/*
 * Turns colours into text and back by searching ColorIdents in order, with hexadecimal or numeric
 * text for values that have no name.
 */
#include "classlib/core/Colors.h"

bool ColorToIdent(TColor color, AnsiString& ident) {
  for (const TIdentMapEntry& c : ColorIdents) {
    if (c.Value == color) {
      ident = c.Name;
      return true;
    }
  }
  return false;
}

bool IdentToColor(const AnsiString& ident, TColor& color) {
  for (const TIdentMapEntry& c : ColorIdents) {
    if (SameText(ident, c.Name)) {
      color = static_cast<TColor>(c.Value);
      return true;
    }
  }
  return false;
}

AnsiString ColorToString(TColor color) {
  AnsiString ident;
  if (ColorToIdent(color, ident)) return ident;
  // The unsigned cast stops a negative system colour from being sign-extended to sixteen digits.
  return "$" + IntToHex(static_cast<std::uint32_t>(color), 8);
}

TColor StringToColor(const AnsiString& text) {
  TColor color = 0;
  if (IdentToColor(text, color)) return color;
  // Numbers as form files write them: decimal, or hexadecimal up to 0xFFFFFFFF.
  std::int64_t value = 0;
  // Signed and unsigned spellings both fit: -1 and 4294967295 give the same TColor.
  if (!TryStrToInt64(text, value) || value < INT32_MIN || value > UINT32_MAX) {
    throw EConvertError(Format("'%s' is not a valid colour", text));
  }
  return static_cast<TColor>(static_cast<std::uint32_t>(value));
}
