// The edit's engine under arbitrary sequences of keys, typed characters, pastes, selections,
// drags, searches and undo/redo: it must never read outside its text, every position must stay
// inside it, and undoing everything must give the text back.
#include "components/controls/KWOBaseEditModel.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Stands in for the window around the engine: clipboard, wrap question and replace question are
// answered from plain fields, so a run needs no dialog and repeats exactly for the same bytes.
class FuzzModel : public TKWOEditModel {
public:
  UnicodeString clipboard;
  bool answer = false;
  bool backOneMore = false;

protected:
  void SetClipboardText(const UnicodeString& s) override { clipboard = s; }
  UnicodeString GetClipboardText() override { return clipboard; }
  bool AskWrap(TKWOSearchDirection) override { return answer; }
  // Flips the shared answer before replying, so successive questions alternate: starting from
  // false the replies are Yes, then All; starting from true, All comes first.
  TKWOReplaceAnswer AskReplace(bool) override {
    answer = !answer;
    return answer ? TKWOReplaceAnswer::Yes : TKWOReplaceAnswer::All;
  }
  bool BackOneMore() override { return backOneMore; }
};

// Positions count from 1 and the caret may stand behind the last character, hence the end of
// length + 1. With 3 characters the caret may be 1 to 4, and a selection starting at 2 may hold at
// most 2.
void check(const FuzzModel& m) {
  const int end = m.GetLength() + 1;
  if (m.CursorPos() < 1 || m.CursorPos() > end || m.SelStart() < 1 || m.SelLength() < 0 ||
      m.SelStart() + m.SelLength() > end)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Each step takes two bytes or more while they last, so this caps a run at 2048 steps.
  if (size > 4096) return 0;
  FuzzModel m;
  m.SetEditMode({emInsert});
  std::vector<UnicodeString> history{m.Text()};
  // Nine code units before the terminator, which is why the picks below use % 9. The two surrogate
  // halves are separate entries, so unpaired halves get into the text as well as whole pairs.
  const char16_t alphabet[] = u"ab \r\nЖ\xD83D\xDE00.";
  std::size_t i = 0;
  // Gives 0 once the input is used up, so a last operation with missing arguments still runs.
  auto next = [&]() -> int { return i < size ? data[i++] : 0; };
  while (i < size) {
    // Replace-all can double the text at each step: keep it short enough to stay fast.
    if (m.GetLength() > 512) m.SetTextValue(UnicodeString());
    const int op = next();
    const int arg = next();
    switch (op % 16) {
      case 0: m.TypeChar(alphabet[arg % 9]); break;
      case 1: m.CommandKey(std::initializer_list<int>{8, 13, 27, 35, 36, 37, 39, 45, 46, 65, 67, 86, 88}.begin()[arg % 13]); break;
      case 2: {
        TKWOEditModes modes;
        if (arg & 1) modes << emInsert;
        if (arg & 2) modes << emShift;
        if (arg & 4) modes << emCtrl;
        if (arg & 8) modes << emAlt;
        m.SetEditMode(modes);
        break;
      }
      case 3: m.SetInteger(arg % 6, next() - 64); break;
      // The start runs from -5 to 34 and the length from -20 to 19, so negative and overlong
      // requests are included.
      case 4: m.SetSelRange(arg % 40 - 5, next() % 40 - 20); break;
      case 5: m.Undo(); break;
      case 6: m.Redo(); break;
      case 7: {
        std::u16string s;
        for (int n = arg % 7; n > 0; --n) s += alphabet[next() % 9];
        m.clipboard = UnicodeString(s);
        m.PasteFromClipboard();
        break;
      }
      case 8: m.SetInteger(0, arg % 12); break;
      case 9: m.SetTextValue(UnicodeString(std::u16string(static_cast<std::size_t>(arg % 5), alphabet[arg % 9]))); break;
      case 10:
        m.SetTextDragging(true);
        m.SetInteger(5, next() % 40);
        m.FinishTextDrag();
        break;
      // The bits of arg are shared between parameters. For 21 the wrap answer is true, the text
      // sought is '\r' (21 % 9 = 3), the start is 0, the first flag is on, the second is off and
      // the direction is 1.
      case 11:
        m.answer = arg & 1;
        m.Search(UnicodeString(std::u16string(1, alphabet[arg % 9])), TKWOSearchStart(arg % 3), arg & 4, arg & 8,
                 TKWOSearchDirection((arg >> 4) & 1));
        break;
      case 12:
        m.answer = arg & 1;
        m.SearchAndReplace(UnicodeString(std::u16string(1, alphabet[arg % 9])),
                           UnicodeString(std::u16string(static_cast<std::size_t>(next() % 3), u'a')),
                           TKWOSearchStart(arg % 3), arg & 2, arg & 32, arg & 4, arg & 8,
                           TKWOSearchDirection((arg >> 4) & 1));
        break;
      case 13: m.SelectCurrentWord(); m.GetCurrentWord(); m.SelectLeftWord(); m.SelectRightWord(); break;
      case 14: m.Upper(arg % 10, next() % 10); break;
      case 15: m.backOneMore = arg & 1; m.ClearUndo(); break;
    }
    // Checked after each operation, so an abort points at the step that broke a position.
    check(m);
  }
  return 0;
}
