// Pasting: the first byte chooses options, the second the caret, the third the length of the
// column-block format's data that follows; the rest (16-bit units) is the clipboard text. The
// store stays sound, and one undo gives back the text before the paste.
#include "tests/components/memo/RecordingServices.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned flags = data[0];
  TTestModel t;
  TQuendaMemoOptions options = t.Memo.Options();
  if (flags & 1) options << qdoBlockSelection;
  if (flags & 2) options << qdoNoOverwriteBlocks;
  if (flags & 4) options << qdoPlainClipboard;
  t.Memo.SetOptions(options);
  t.Memo.SetWordWrapR(flags & 8);
  t.Memo.SetStaticFormat(flags & 16);
  t.Memo.SetOptimizeCodes(false);
  t.Load(u"first line\r\n\tsecond\r\n\r\nfourth, the longest of them all\r\nend");
  t.Memo.Select(data[1] % (t.Memo.CharCount() + 1), (data[1] * 7 + (flags >> 5)) % (t.Memo.CharCount() + 1));
  const std::size_t blockLength = std::min<std::size_t>(data[2], size - 3);
  t.Window.BlockData.assign(reinterpret_cast<const char*>(data) + 3, blockLength);
  std::u16string text;
  for (std::size_t i = 3 + blockLength; i + 1 < size; i += 2)
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  t.Window.HasText = !(flags & 32) || !text.empty();
  t.Window.ClipText = UnicodeString(text);
  const std::u16string before = t.Text();
  const int records = t.Memo.UndoList().Level();
  t.Memo.PasteFromClipboard();
  if (!StoreFault(*t.List()).empty()) __builtin_trap();
  if (t.Memo.UndoList().Level() > records) {
    t.Memo.Undo();
    if (t.Text() != before) __builtin_trap();
    if (!StoreFault(*t.List()).empty()) __builtin_trap();
  }
  return 0;
}
