// Wide-list streams in every encoding: the first byte picks Unicode and the format, the rest is
// the stream. Loading must raise nothing (any bytes are some text); a list saved in a Unicode
// format with its mark loads back to the same items.
#include "components/runtime/KWOWideStrings.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TKWOWideStringList list;
  list.Unicode = data[0] & 1;
  list.UnicodeFormat = static_cast<TKWOStringsUnicodeFormat>((data[0] >> 1) & 3);
  TStringStream in(AnsiString(std::string(reinterpret_cast<const char*>(data + 1), size - 1)));
  list.LoadFromStream(&in);
  // Items that hold no line break and no unit 0 survive every Unicode format.
  TKWOWideStringList clean;
  for (int i = 0; i < list.Count(); ++i) {
    std::u16string s = list.Get(i).Units();
    for (char16_t& c : s)
      if (c == 0 || c == 10 || c == 13 || (c >= 0xD800 && c <= 0xDFFF)) c = u'?';
    // A text that starts with U+FEFF starts with a byte-order mark.
    if (i == 0 && !s.empty() && s[0] == 0xFEFF) s[0] = u'?';
    clean.Add(UnicodeString(s));
  }
  // A final empty item has no line of its own in the text.
  while (clean.Count() > 0 && clean.Get(clean.Count() - 1).IsEmpty()) clean.Delete(clean.Count() - 1);
  for (int format = 0; format < 4; ++format) {
    clean.Unicode = true;
    clean.UnicodeFormat = static_cast<TKWOStringsUnicodeFormat>(format);
    clean.SaveBOM = true;  // without a mark, a text may begin with the bytes of one
    TMemoryStream out;
    clean.SaveToStream(&out);
    out.SetPosition(0);
    TKWOWideStringList back;
    back.Unicode = true;
    back.UnicodeFormat = clean.UnicodeFormat;
    back.LoadFromStream(&out);
    if (!back.Equals(&clean)) __builtin_trap();
  }
  return 0;
}
