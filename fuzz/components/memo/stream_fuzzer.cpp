// The memo's stream format: the first byte chooses StaticFormat, NUL handling, trailing blanks, the
// line break and code optimisation; the rest is the stream. A load gives a sound store; saving and
// loading again gives the same paragraphs; optimised saving is the same when done twice.
#include "tests/components/memo/MemoTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

std::string SaveText(TParagraphsList* list, bool optimize, TQuendaLineBreak brk) {
  TStringStream out;
  list->SaveToStream(&out, optimize, brk, nullptr, 300, false);
  return out.DataString().Bytes();
}

void Load(TParagraphsList* list, const std::string& bytes, bool replaceNulls, bool discard, char16_t nul) {
  TStringStream in{AnsiString(bytes)};
  TqdBreakKind kind;
  list->LoadFromStream(&in, replaceNulls, kind, nullptr, 300, discard, nul);
  if (!StoreFault(*list).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned options = data[0];
  const std::string stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const char16_t nuls[4] = {0, u'?', 13, 0x2022};
  TTestMemo t;
  TParagraphsList* list = t.List();
  list->SetStaticFormat(options & 1);
  Load(list, stream, options & 2, options & 4, nuls[(options >> 3) & 3]);
  const auto first = Paragraphs(*list);
  const auto brk = static_cast<TQuendaLineBreak>((options >> 5) & 3);
  Load(list, SaveText(list, false, brk), false, false, 0);
  if (Paragraphs(*list) != first) __builtin_trap();
  const std::string optimized = SaveText(list, true, brk);
  Load(list, optimized, false, false, 0);
  if (SaveText(list, true, brk) != optimized) __builtin_trap();
  return 0;
}
