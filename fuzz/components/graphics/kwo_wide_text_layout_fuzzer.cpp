// The work-alike's layout on any text (tabs, "&", lone CR and LF, surrogates, lines of tens of
// thousands of characters), any flags with any tab width, any rectangle, measured by a fixed-pitch
// fake of any pitch and height. No access may leave a buffer (the text and the writable copy are heap
// blocks of their exact size), every loop must end, and what is drawn must come from the text.
//
// Input: 4 bytes of flags, 16 of rectangle, then a byte each of pitch, line height, text form and
// repeat; the rest is the text: UTF-16LE units, or (text form bit 0) one byte a character picked from
// an alphabet rich in the characters the layout treats specially. Text form bit 1: the count is -1
// (the text ends with a zero). The text is repeated 1 + repeat % 64 times, up to 40,000 characters.
#include "components/graphics/KWOWideTextLayout.h"

#include "tests/components/graphics/FixedPitchTextDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kHeader = 24;
constexpr std::size_t kMaxCharacters = 40000;
constexpr char16_t kAlphabet[] = {u'a',  u'W', u' ',  u' ', u'\t', u'&', u'&',   u'\r',
                                  u'\n', u'.', u'\\', u'/', u'x',  u'Я', 0xD83D, 0xDE00};

std::uint32_t read32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const std::uint32_t flags = read32(data);
  TRect rect(static_cast<int>(read32(data + 4)), static_cast<int>(read32(data + 8)),
             static_cast<int>(read32(data + 12)), static_cast<int>(read32(data + 16)));
  const int pitch = data[20] % 16, height = data[21] % 32;
  const bool alphabet = data[22] & 1, terminated = data[22] & 2;
  const std::size_t repeat = 1 + data[23] % 64;

  std::vector<char16_t> unit;
  for (std::size_t i = kHeader; i < size; i += alphabet ? 1 : 2) {
    if (alphabet)
      unit.push_back(kAlphabet[data[i] % std::size(kAlphabet)]);
    else if (i + 1 < size)
      unit.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
  }
  std::vector<char16_t> text;
  for (std::size_t r = 0; r < repeat && text.size() + unit.size() <= kMaxCharacters; ++r)
    text.insert(text.end(), unit.begin(), unit.end());
  if (terminated) {
    // Up to the first zero, which the heap block ends with.
    for (char16_t& c : text)
      if (c == 0) c = u'0';
    text.push_back(0);
  }
  const int count = terminated ? -1 : static_cast<int>(text.size());
  // Exact heap blocks: the text read, and the caller's text that DT_MODIFYSTRING may write.
  const std::size_t units = text.size();
  std::unique_ptr<char16_t[]> source(new char16_t[units ? units : 1]);
  std::unique_ptr<char16_t[]> writable(new char16_t[units ? units : 1]);
  if (units) {
    std::memcpy(source.get(), text.data(), units * sizeof(char16_t));
    std::memcpy(writable.get(), text.data(), units * sizeof(char16_t));
  }

  TFixedPitchTextDevice device;
  device.Advance = pitch;
  device.FontHeight = height;
  device.Ascent = height * 3 / 4;
  device.Record = false;
  const int lengthBefore = units ? static_cast<int>(units) - (terminated ? 1 : 0) : 0;
  KWODrawTextLayout(device, units ? source.get() : nullptr, count, rect, flags, writable.get());
  // A line is drawn at most once per character of the text, and once for an empty text's line.
  if (device.DrawCount > lengthBefore + 1) std::abort();
  // The writable text's terminating zero (when it has one) is never overwritten by a character.
  if (terminated && writable[units - 1] != 0) std::abort();
  return 0;
}
