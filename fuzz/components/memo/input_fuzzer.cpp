// Random sequences of key downs and presses, mouse presses, moves, releases, double clicks and wheel
// steps through the memo's keyboard and mouse logic (random shift states, options, ReadOnly,
// DisplayOnly, word wrap, column blocks): the store's checker after every event, and undoing to
// the start must give back the first text.
#include "tests/components/memo/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Starting texts, one picked per run: mixed breaks, tabs and blanks with the keyword НОРМА that
// run registers, a short indented one, and an empty one for edits that start from nothing.
const char16_t* const texts[] = {
    u"one two three\r\n\tfour  five\r\n\r\nНОРМА six !!! ОШИБКА !!! seven eight nine ten eleven twelve",
    u"  indented\r\n    more\r\nx",
    u"",
};

// Plays the bytes as a script and returns an empty string on success, otherwise a message naming
// what failed.
std::string run(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  // Past the end of the data this yields zeros, so a step cut short still runs with complete
  // arguments.
  auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
  const unsigned flags = next() | next() << 8;
  TInputTest t;
  TQuendaMemoModel& memo = t.Memo;
  memo.SetOptimizeCodes(false);
  memo.SetStaticFormat(flags & 1);
  memo.SetWordWrapR(flags & 2);
  static const TQuendaMemoOption options[] = {qdoKeepColumnPos,     qdoBlockSelection, qdoPersistentBlocks,
                                              qdoDiscardTrailingSpaces, qdoAutoIndent, qdoSmartTabs,
                                              qdoLargeWordSelect,  qdoNoOverwriteBlocks, qdoBackIndent};
  TQuendaMemoOptions set = memo.Options();
  // Bits 2 to 10 of flags switch on options[0] to options[8]; flags 0x400, for instance, adds
  // qdoBackIndent.
  for (unsigned i = 0; i < std::size(options); ++i)
    if (flags & (4u << i)) set << options[i];
  if (flags & 0x2000) set >> qdoWrapCaret;
  memo.SetOptions(set);
  memo.Keywords()->AddKeyWord(UnicodeString(u"НОРМА"), TWordOptions{woMatchCase}, qfsBold, 7, 3, -1, -1);
  memo.SetMouseWheelFactor(static_cast<int>(next() % 5) - 1);
  t.Model.Load(texts[next() % std::size(texts)]);
  memo.ReApplyKeywords();
  // History is cleared after the load, so the undo loop at the end stops at the text captured
  // next.
  memo.ClearUndo();
  const std::u16string first = t.Model.Text();
  static const std::uint16_t keys[] = {qvkLeft, qvkRight, qvkUp,  qvkDown,   qvkHome,   qvkEnd, qvkPrior, qvkNext,
                                       qvkBack, qvkDelete, qvkInsert, qvkReturn, qvkTab, qvkApps, 'Z',      'B',
                                       'T',     'P',       'U',    0x11,      qvkEscape};
  static const char16_t chars[] = {u'a', u' ', u'\t', 13, 3, 22, 24, 9, u'Ж', 1, 2, 127, u'.', u'b', 8, 0x2028};
  // Each step takes at least four bytes; the cap of 400 bounds the time spent on long inputs.
  for (int step = 0; at < size && step < 400; ++step) {
    const unsigned op = next();
    const TqdShift shift = next() & 0x7F;
    // x runs from -60 to 705 and y from -40 to 470, so points left of and above the origin occur
    // too.
    const int x = static_cast<int>(next()) * 3 - 60, y = static_cast<int>(next()) * 2 - 40;
    try {
      // Higher bits of op still vary within a case: 10 and 22 both give case 10, but only 22 has
      // bit 0x10 set and toggles ReadOnly.
      switch (op % 12) {
        case 0:
        case 1: {
          std::uint16_t key = keys[next() % std::size(keys)];
          t.Input.KeyDown(key, shift & (qksShift | qksAlt | qksCtrl));
          break;
        }
        case 2:
        case 3: t.Input.KeyPress(chars[next() % std::size(chars)]); break;
        case 4: t.Input.KeyUp(qvkLeft, 0); break;
        case 5: t.Input.MouseMove(shift, x, y); break;
        case 6:
          t.Host.ButtonSteps = static_cast<int>(next() % 4);
          t.Input.MouseDown(!(op & 0x80), shift, x, y);
          break;
        case 7: t.Input.MouseUp(!(op & 0x80), shift, x, y); break;
        case 8: t.Input.DblClick(); break;
        case 9: t.Input.MouseWheel(static_cast<int>(next()) - 128, static_cast<int>(next() % 5) - 1); break;
        case 10:
          if (op & 0x10) memo.SetReadOnly(!memo.ReadOnly());
          else memo.SetDisplayOnly(!memo.DisplayOnly());
          break;
        // Remainder 11 types a character from U+0400 to U+04FF, the Cyrillic block.
        default: t.Input.WideChar(static_cast<char16_t>(0x400 + next())); break;
      }
    } catch (const Exception& e) {
      return "step " + std::to_string(step) + " op " + std::to_string(op % 12) + ": " + e.what();
    }
    // Checking after each event ties a broken store to the step that caused it.
    const std::string fault = StoreFault(*t.Model.List());
    if (!fault.empty()) return "step " + std::to_string(step) + " op " + std::to_string(op % 12) + ": " + fault;
  }
  while (memo.CanUndo()) memo.Undo();
  if (t.Model.Text() != first) return "undoing to the start did not give back the first text";
  return std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string error = run(data, size);
  if (!error.empty()) {
    // Printed before the trap, which ends the process.
    std::fprintf(stderr, "%s\n", error.c_str());
    __builtin_trap();
  }
  return 0;
}
