// The undo stream: the first byte's low bits give the length of a text loaded first (bytes taken
// as Windows-1251 characters), the rest is the history. A broken history raises EReadError and
// keeps the old (empty) one; a loaded history is undone and redone to both ends twice, the store
// sound after every step, and the second pass gives the texts of the first.
#include "tests/components/memo/RecordingServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(TTestModel& t) {
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
}

std::u16string ToEnd(TTestModel& t, bool undo) {
  const int limit = t.Memo.UndoList().Count() + 1;
  for (int i = 0; i < limit && (undo ? t.Memo.CanUndo() : t.Memo.CanRedo()); ++i) {
    undo ? t.Memo.Undo() : t.Memo.Redo();
    Check(t);
  }
  if (undo ? t.Memo.CanUndo() : t.Memo.CanRedo()) __builtin_trap();
  return t.Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t textLength = std::min<std::size_t>(data[0] & 0x3F, size - 1);
  TTestModel t;
  t.Memo.SetStaticFormat(data[0] & 0x40);
  t.Load(Cp1251ToUtf16(std::string(reinterpret_cast<const char*>(data) + 1, textLength)));
  TStringStream stream{AnsiString(std::string(reinterpret_cast<const char*>(data) + 1 + textLength,
                                              size - 1 - textLength))};
  try {
    t.Memo.LoadUndo(&stream);
  } catch (const EReadError&) {
    if (t.Memo.UndoList().Count() != 0) __builtin_trap();
    return 0;
  }
  ToEnd(t, true);
  ToEnd(t, false);
  const std::u16string bottom = ToEnd(t, true);
  const std::u16string top = ToEnd(t, false);
  if (ToEnd(t, true) != bottom || ToEnd(t, false) != top) __builtin_trap();
  return 0;
}
