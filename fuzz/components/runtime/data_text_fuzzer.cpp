// The "7D3B" data text reader on arbitrary UTF-16 text: a bounded result, and what it reads
// completely writes back to text that reads the same.
#include "components/runtime/KWOProcs.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  // Most inputs start with the tag, so that the rest is exercised.
  if (size % 2) text = u"7D3B " + text;
  std::vector<std::uint8_t> bytes;
  int count = 0;
  const bool ok = KWOStrToData(UnicodeString(text), bytes, count);
  if (count < -1 || static_cast<std::size_t>(count + 1) > text.size()) __builtin_trap();
  if (count >= 0 && bytes.size() != static_cast<std::size_t>(count)) __builtin_trap();
  if (ok) {
    std::vector<std::uint8_t> back;
    int backCount = 0;
    if (!KWOStrToData(KWODataToStr(bytes.data(), count), back, backCount) || back != bytes) __builtin_trap();
  }
  return 0;
}
