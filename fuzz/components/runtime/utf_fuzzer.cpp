// UTF-8 and UTF-7 decoders on arbitrary bytes, and the 8-bit hint layouts. Each decode must stay
// inside the input; what decodes leniently must encode back to a text that decodes to itself,
// UTF-7 must keep every character that is not part of its runs, and any UTF-16 must survive
// UTF-7 and lenient UTF-8 both ways.
#include "components/runtime/KWOUnicode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (ConversionFlags flags : {strictConversion, lenientConversion}) {
    std::u16string text;
    const ConversionResult r = KWOConvertUTF8toUTF16(bytes.data(), bytes.size(), text, flags, false);
    if (r == targetExhausted) __builtin_trap();
    // What was decoded re-encodes to a prefix of the input that decodes to the same units.
    std::string again;
    if (KWOConvertUTF16toUTF8(text.data(), text.size(), again, lenientConversion, false) != conversionOK)
      __builtin_trap();
    std::u16string back;
    if (KWOConvertUTF8toUTF16(again.data(), again.size(), back, lenientConversion, false) != conversionOK ||
        back != text)
      __builtin_trap();
    if (flags == strictConversion && bytes.compare(0, again.size(), again) != 0) __builtin_trap();
  }
  const AnsiString ansi(bytes);
  const UnicodeString fromUtf7 = KWOConvertUTF7ToUTF16(ansi, size & 1);
  // UTF-7 drops nothing but base64 digits, '+' and the '-' that ends a run: every other byte
  // comes out as a unit of its value.
  std::size_t kept[256] = {};
  for (char16_t c : fromUtf7.Units())
    if (c < 256) ++kept[c];
  for (std::uint8_t b : bytes) {
    const bool base64 = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '+' ||
                        b == '/' || b == '-';
    if (!base64 && kept[b]-- == 0) __builtin_trap();
  }
  for (bool optional : {false, true}) {
    if (KWOConvertUTF7ToUTF16(KWOConvertUTF16ToUTF7(fromUtf7, optional, false), false) != fromUtf7) __builtin_trap();
  }
  // The bytes taken as UTF-16 units.
  std::u16string units(size / 2, 0);
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
  const UnicodeString wide(units);
  if (KWOConvertUTF7ToUTF16(KWOConvertUTF16ToUTF7(wide, true, true), true) != wide) __builtin_trap();
  std::string utf8;
  std::u16string back;
  KWOConvertUTF16toUTF8(units.data(), units.size(), utf8, lenientConversion, false);
  KWOConvertUTF8toUTF16(utf8.data(), utf8.size(), back, lenientConversion, false);
  if (back != units) __builtin_trap();
  KWOConvertUTF8String(ansi);
  KWOConvertUnicodeHint(ansi);
  KWOUnicodeUpper(wide);
  KWOUnicodeLower(wide);
  return 0;
}
