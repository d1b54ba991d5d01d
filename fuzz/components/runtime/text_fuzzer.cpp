// Texts the library reads back from settings and forms: each parser either reads a value or
// raises EConvertError, and its own output reads back to the same value.
#include "components/runtime/KWOStrings.h"
#include "components/runtime/KWOWideStrings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AnsiString text(std::string(reinterpret_cast<const char*>(data), size));
  const UnicodeString wide(text);

  AnsiString decoded;
  if (KWOAnsiTryDecode64(text, decoded) && KWOAnsiDecode64(KWOAnsiEncode64(decoded)) != decoded) __builtin_trap();
  if (KWOAnsiDecode(KWOAnsiEncode(text, size), size) != text) __builtin_trap();

  try {
    const int v = KWOAnsiH2D(text);
    if (KWOAnsiH2D(IntToHex(static_cast<std::uint32_t>(v), 8)) != v) __builtin_trap();
  } catch (const EConvertError&) {
  }

  const TPoint p = KWOAnsiStringToPoint(text);
  if (KWOAnsiStringToPoint(KWOAnsiPointToString(p)) != p) __builtin_trap();
  const TRect r = KWOAnsiStringToRect(text);
  if (KWOAnsiStringToRect(KWOAnsiRectToString(r)) != r) __builtin_trap();
  TKWOFontText font;
  try {
    // (a name that holds a separator has no text form that reads back)
    if (KWOAnsiStringToFont(text, font) && !font.Name.Pos(AnsiString(";")) && !font.Name.Pos(AnsiString(","))) {
      TKWOFontText back;
      if (!KWOAnsiStringToFont(KWOAnsiFontToString(font), back)) __builtin_trap();
    }
  } catch (const EConvertError&) {
  }
  try {
    KWOPrettyStrToCurr(wide);
  } catch (const EConvertError&) {
  }
  KWOCheckWildCardMask(wide, wide);
  for (int n = 0; n < 4; ++n) {
    try {
      KWOAnsiGetCodedInt(text, ';', n);
    } catch (const EConvertError&) {
    }
    AnsiString s = text;
    KWOAnsiSetCodedString(s, AnsiString("x"), ';', n);
    if (KWOAnsiGetCodedString(s, ';', n) != AnsiString("x")) __builtin_trap();
  }

  TKWOWideStringList list;
  list.SetCommaText(wide);
  TKWOWideStringList again;
  again.SetCommaText(list.GetCommaText());
  if (!again.Equals(&list)) __builtin_trap();
  list.Delimiter = size ? static_cast<char>(data[0]) : ',';
  list.QuoteChar = size > 1 ? static_cast<char>(data[1]) : '"';
  list.StrictDelimiter = size > 2 && (data[2] & 1);
  list.SetDelimitedText(text);
  return 0;
}
