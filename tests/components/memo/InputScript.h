// The memo's keyboard and mouse logic (TqdMemoInput) on a test model: a host that records what the
// logic asks of the window, texts with a caret mark, and key scripts ("S-Right 'ab' Back C-Z").
#pragma once

#include "tests/components/memo/RecordingServices.h"

#include "components/memo/QdMemoInput.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

class TRecordingHost final : public IqdInputHost {
public:
  std::vector<TqdCursor> Cursors;
  int Menus = 0;
  int Focus = 0;
  int KeysBack = 0;
  struct Ctx {
    int Context, Start, Stop;
  };
  std::vector<Ctx> Contexts;
  // Steps of the auto-scroll loop the left button stays down for, and whether the memo "dies"
  // during the wait after that many.
  int ButtonSteps = 0;
  int DieAfter = -1;
  std::vector<int> Waits;
  // Run on each context click (an OnContext handler).
  std::function<void()> OnContext;

  void ShowCursor(TqdCursor cursor, int) override { Cursors.push_back(cursor); }
  void OpenContextMenu(int, int) override { ++Menus; }
  void TakeFocus() override { ++Focus; }
  void KeyNotUsed(std::uint16_t, TqdShift) override { ++KeysBack; }
  void Context(int context, int start, int stop) override {
    Contexts.push_back({context, start, stop});
    if (OnContext) OnContext();
  }
  bool LeftButtonDown() const override { return ButtonSteps > 0; }
  bool WaitForScroll(int ms) override {
    Waits.push_back(ms);
    if (DieAfter >= 0 && static_cast<int>(Waits.size()) > DieAfter) return false;
    if (ButtonSteps > 0) --ButtonSteps;
    return true;
  }
};

struct TInputTest {
  TTestModel Model;
  TRecordingHost Host;
  TqdMemoInput Input{Model.Memo, &Host};
  TQuendaMemoModel& Memo = Model.Memo;

  // Loads text in which "|" marks the caret and "^" the selection's other end.
  void Load(std::u16string marked) {
    int caret = -1, anchor = -1;
    std::u16string text;
    for (char16_t c : marked) {
      if (c == u'|') caret = static_cast<int>(text.size());
      else if (c == u'^') anchor = static_cast<int>(text.size());
      else text += c;
    }
    if (caret < 0) caret = 0;
    if (anchor < 0) anchor = caret;
    Model.Load(text);
    Memo.Select(anchor, caret);
    Memo.UpdateCaret();
  }
  // The text with "|" at the caret and "^" at the selection's other end (when there is one).
  std::u16string Marked() {
    std::u16string text = Model.Text();
    const int caret = Memo.getSelStart();
    const int other = caret + Memo.getSelLength();
    if (other != caret) text.insert(static_cast<std::size_t>(std::max(caret, other)), caret > other ? u"|" : u"^");
    if (other != caret) text.insert(static_cast<std::size_t>(std::min(caret, other)), caret > other ? u"^" : u"|");
    else text.insert(static_cast<std::size_t>(caret), u"|");
    return text;
  }

  // Tokens: 'text' typed (_ for a blank); ^X a control character; [S-][C-][A-]Name a key down (Left Right Up Down
  // Home End PgUp PgDn Back Del Ins Enter Tab, or a letter), followed by its character for Enter,
  // Tab and letters without Ctrl.
  void Keys(const std::string& script) {
    std::istringstream in(script);
    std::string token;
    while (in >> token) {
      if (token.front() == '\'') {
        const UnicodeString text(reinterpret_cast<const char8_t*>(token.substr(1, token.size() - 2).c_str()));
        for (char16_t c : text.Units()) Input.KeyPress(c == u'_' ? u' ' : c);
        continue;
      }
      if (token.size() == 2 && token[0] == '^') {
        Input.KeyPress(static_cast<char16_t>(token[1] - '@'));
        continue;
      }
      TqdShift shift = 0;
      while (token.size() > 2 && token[1] == '-') {
        shift |= token[0] == 'S' ? qksShift : token[0] == 'C' ? qksCtrl : qksAlt;
        token.erase(0, 2);
      }
      static const std::pair<const char*, std::uint16_t> names[] = {
          {"Left", qvkLeft}, {"Right", qvkRight}, {"Up", qvkUp},       {"Down", qvkDown},
          {"Home", qvkHome}, {"End", qvkEnd},     {"PgUp", qvkPrior},  {"PgDn", qvkNext},
          {"Back", qvkBack}, {"Del", qvkDelete},  {"Ins", qvkInsert},  {"Enter", qvkReturn},
          {"Tab", qvkTab}};
      std::uint16_t key = static_cast<std::uint16_t>(token[0]);
      for (const auto& [name, code] : names)
        if (token == name) key = code;
      const std::uint16_t original = key;
      Input.KeyDown(key, shift);
      if (key != 0 && (original == qvkReturn || original == qvkTab)) Input.KeyPress(static_cast<char16_t>(original));
      Input.KeyUp(original, shift);
    }
  }

  // Client x of column col on the fixed font (7 pixels a character, margin 8), a pixel inside.
  static int X(int col) { return 8 + 7 * col + 1; }
  static int Y(int line) { return 16 * line + 8; }
  void Click(int col, int line, TqdShift shift = 0) {
    Input.MouseMove(shift, X(col), Y(line));
    Input.MouseDown(true, shift | qksLeft, X(col), Y(line));
    Input.MouseUp(true, shift, X(col), Y(line));
  }
};
