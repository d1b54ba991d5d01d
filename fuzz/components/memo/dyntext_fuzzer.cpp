// Styled-text blocks: the first byte's low bits give the length of a text loaded first, the next
// two bytes the range replaced, the rest (16-bit units) the block. The store stays sound; a
// refused block changes nothing; a block taken back with DynText and laid again elsewhere brings
// exactly its text (when the range holds whole breaks).
#include "tests/components/memo/RecordingServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t textLength = std::min<std::size_t>(data[0] & 0x3F, size - 3);
  TTestModel t;
  t.Memo.SetWordWrapR(data[0] & 0x40);
  t.Load(Cp1251ToUtf16(std::string(reinterpret_cast<const char*>(data) + 3, textLength)));
  const int count = t.Memo.CharCount();
  const int from = data[1] % (count + 2), to = data[2] % (count + 2);
  std::u16string block;
  for (std::size_t i = 3 + textLength; i + 1 < size; i += 2)
    block += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::u16string before = t.Text();
  if (!t.Memo.SetDynText(from, to, UnicodeString(block)) && t.Text() != before) __builtin_trap();
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  const int a = from % (t.Memo.CharCount() + 1), b = to % (t.Memo.CharCount() + 1);
  const std::u16string piece = t.Memo.GetTextPart(std::min(a, b), std::max(a, b)).Units();
  const UnicodeString styled = t.Memo.DynText(a, b);
  // A range starting or ending between the CR and the LF of a break holds half a break, which the
  // splice reads as a whole one.
  if (a == b || piece.front() == 10 || piece.back() == 13) return 0;
  t.Memo.SetDynText(0, 0, styled);
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  if (t.Memo.GetTextPart(0, static_cast<int>(piece.size())).Units() != piece) __builtin_trap();
  return 0;
}
