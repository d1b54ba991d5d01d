// Random edit scripts over the memo model against a reference (a vector of paragraph strings that
// applies the splice rules, editscript::TModel) that keeps a snapshot of the text before every
// undoable step: selections and replacements, column blocks, styled ranges, folding, nested update
// brackets, undo and redo, and stream round trips of the text and of the undo history. After every
// step the text must equal the reference's and the store's checker must pass; an undo must give
// back the snapshot taken before its step, a redo the text after it. Shared by the model test and
// its fuzzer.
#pragma once

#include "tests/components/memo/EditScript.h"
#include "tests/components/memo/RecordingServices.h"

#include "components/memo/ParagraphFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace modelscript {

using Pars = std::vector<std::u16string>;

// The first formatted paragraph whose lines differ from those a whole format gives (-1: none).
// A paragraph formatted in part (from an edited line, with the early stop) must equal it. The
// width with trailing blanks is left out: a one-line paragraph's compact record does not keep it,
// and nothing reads it.
inline int LinesUnlikeWholeFormat(TQuendaMemoModel& memo) {
  TParagraphsList* list = memo.Paragraphs();
  for (int p = 0; p < list->Count(); ++p) {
    ParInfo* par = list->ParAt(p);
    if ((par->States & (qdpFormatted | qdpKeywDone)) != (qdpFormatted | qdpKeywDone)) continue;
    auto linesOf = [&] {
      std::vector<LineInfo> lines;
      LineInfo scratch;
      for (int i = 0; i < GetLineCount(par); ++i) lines.push_back(GetParLine(par, i, scratch));
      return lines;
    };
    const std::vector<LineInfo> before = linesOf();
    int firstLine = 0, lastLine = 0, lineDelta = 0, lineCount = 0, spaceWidth = 1, overhang = 0;
    unsigned reserved = 0;
    ReformatParP(&memo, memo.Measure(), true, memo.ClientWidth(), par, p, firstLine, lastLine, true, reserved,
                 spaceWidth, overhang, lineDelta, lineCount);
    const std::vector<LineInfo> after = linesOf();
    const bool same = before.size() == after.size() &&
                      std::equal(before.begin(), before.end(), after.begin(), [](const LineInfo& a, const LineInfo& b) {
                        return a.Start == b.Start && a.Stop == b.Stop && a.Width == b.Width &&
                               a.SpaceCount == b.SpaceCount &&
                               a.JustifyFrom == b.JustifyFrom && a.Style == b.Style && a.DynIndex == b.DynIndex;
                      });
    if (!same) return p;
  }
  return -1;
}

inline std::string Run(const std::uint8_t* data, std::size_t size, bool trace = false) {
  editscript::TBytes in(data, size);
  const unsigned flags = in.Next();
  const bool staticFormat = flags & 1;
  const bool discard = flags & 2;
  TTestModel t(flags & 4 ? umImmediate : umOnNeed);
  TQuendaMemoModel& memo = t.Memo;
  TParagraphsList* list = t.List();
  memo.SetOptimizeCodes(false);
  memo.SetStaticFormat(staticFormat);
  memo.SetWordWrapR(flags & 8);
  if (discard) memo.SetOptions(memo.Options() + TQuendaMemoOptions{qdoDiscardTrailingSpaces});
  memo.Keywords()->AddKeyWord(UnicodeString(u"ab"), TWordOptions{woMatchCase}, qfsBold, 1, 0, -1, -1);
  editscript::TModel model(staticFormat);
  std::vector<Pars> undoSnaps, redoSnaps;
  int depth = 0;
  Pars bracketSnap;
  int bracketLevel = 0;

  auto fail = [&](int step, unsigned op, const std::string& what) {
    return "step " + std::to_string(step) + " op " + std::to_string(op) + ": " + what;
  };
  // An edit outside a bracket: a new undo record means a new snapshot; a merged one none.
  auto edited = [&](const Pars& before, int levelBefore) {
    if (depth > 0) return;
    if (memo.UndoList().Level() > levelBefore) {
      undoSnaps.push_back(before);
      redoSnaps.clear();
    } else if (memo.UndoList().Count() == memo.UndoList().Level()) {
      redoSnaps.clear();
    }
  };

  for (int step = 0; in.More() && step < 300; ++step) {
    const unsigned op = in.Next() % 14;
    const int count = memo.CharCount();
    const Pars before = model.Pars;
    const int levelBefore = memo.UndoList().Level();
    switch (op) {
      case 0:
      case 1:
      case 2: {  // replace a selection (a typed character when it is empty)
        const int from = editscript::PosIn(in, count), to = op == 0 ? from : editscript::PosIn(in, count);
        const std::u16string buffer = op == 0 ? std::u16string(1, u"ab x"[in.Next() % 4]) : editscript::Buffer(in);
        memo.Select(from, to);
        const int a = memo.SelFrom(), b = memo.SelTo();
        memo.SetSelTextBuf(buffer.c_str());
        model.Splice(a, b, buffer, discard, true);
        edited(before, levelBefore);
        break;
      }
      case 3: {  // type at the caret (merges with the record before)
        const std::u16string c(1, u"xy "[in.Next() % 3]);
        const int a = memo.SelFrom(), b = memo.SelTo();
        memo.SetSelTextBuf(c.c_str());
        model.Splice(a, b, c, discard, true);
        edited(before, levelBefore);
        break;
      }
      case 4: {  // a column block deleted
        if (memo.WordWrap()) break;
        const int par1 = static_cast<int>(in.Next() % static_cast<unsigned>(memo.ParCount()));
        const int par2 = static_cast<int>(in.Next() % static_cast<unsigned>(memo.ParCount()));
        const int col1 = static_cast<int>(in.Next() % 8), col2 = static_cast<int>(in.Next() % 8);
        memo.SelectBlock(col1, par1, par2, col2);
        const TRect block = memo.GetColumnBlockXY();
        std::vector<std::pair<int, int>> cuts;
        for (int p = block.Top; p <= block.Bottom; ++p) {
          const ParInfo* par = list->getParPointers(p);
          const int start = list->ParStartPos(p);
          cuts.emplace_back(start + ColToOffset(par, block.Left, memo.TabStops(), staticFormat),
                            start + ColToOffset(par, block.Right, memo.TabStops(), staticFormat));
        }
        if (memo.SelFrom() == memo.SelTo() && cuts.size() == 1) {
          memo.setSelStart(0);
          break;
        }
        memo.SetSelTextBuf(nullptr);
        int shift = 0;
        for (auto [a, b] : cuts) {
          if (b <= a) continue;
          const int chars = model.CharCount();
          model.Splice(a - shift, b - shift, std::u16string(), discard, true);
          shift += chars - model.CharCount();
        }
        edited(before, levelBefore);
        break;
      }
      case 5: {  // a styled range, maybe collapsible
        const int from = editscript::PosIn(in, count), to = editscript::PosIn(in, count);
        const unsigned f = in.Next();
        memo.SetDynStyle(from, to, static_cast<TQuendaFontStyles>(f & 7), false, 3, 0, clRed, clBlue, f & 8);
        if (f & 16) memo.ClearStyle(from);
        break;
      }
      case 6: {  // paragraph blocks, folding
        const unsigned f = in.Next();
        const int p = static_cast<int>(in.Next() % static_cast<unsigned>(memo.ParCount()));
        if (f & 1) memo.MakeCollapsibleBlock(p, p + static_cast<int>(f >> 4));
        if (f & 2) memo.CollapseAll(f & 4, true, f & 8);
        else memo.ExpandAll(true, true, f & 8);
        break;
      }
      case 7:  // open a bracket
        if (depth == 0) {
          bracketSnap = model.Pars;
          bracketLevel = memo.UndoList().Level();
        }
        ++depth;
        memo.BeginUpdate();
        break;
      case 8:  // close one
        if (depth == 0) break;
        memo.EndUpdate();
        if (--depth == 0 && memo.UndoList().Level() > bracketLevel) {
          undoSnaps.push_back(bracketSnap);
          redoSnaps.clear();
        }
        break;
      case 9:
      case 10: {  // undo or redo, outside brackets
        if (depth > 0) break;
        const bool undo = op == 9;
        if (undo ? !memo.CanUndo() : !memo.CanRedo()) {
          if ((undo ? undoSnaps : redoSnaps).size() != 0) return fail(step, op, "the history lost a step");
          break;
        }
        auto& from = undo ? undoSnaps : redoSnaps;
        auto& to = undo ? redoSnaps : undoSnaps;
        if (from.empty()) return fail(step, op, "the history has a step more than was made");
        undo ? memo.Undo() : memo.Redo();
        to.push_back(model.Pars);
        model.Pars = from.back();
        from.pop_back();
        break;
      }
      case 11: {  // the text saved and loaded again: the history starts afresh
        if (depth > 0) break;
        TMemoryStream stream;
        memo.SaveToStream(&stream);
        stream.SetPosition(0);
        memo.LoadFromStream(&stream);
        undoSnaps.clear();
        redoSnaps.clear();
        if (memo.getSelStart() != 0 || memo.CanUndo()) return fail(step, op, "a load kept the caret or history");
        break;
      }
      case 12: {  // the history saved and loaded again
        TMemoryStream stream;
        memo.SaveUndo(&stream);
        stream.SetPosition(0);
        const int level = memo.UndoList().Level(), records = memo.UndoList().Count();
        memo.LoadUndo(&stream);
        if (memo.UndoList().Level() != level || memo.UndoList().Count() != records)
          return fail(step, op, "the history changed through its stream");
        break;
      }
      default: {  // the selection moved
        memo.setSelStart(editscript::PosIn(in, count));
        memo.setSelLength(static_cast<int>(in.Next() % 9) - 4);
        break;
      }
    }
    if (trace)
      std::fprintf(stderr, "step %d op %u caret %d sel %d..%d level %d/%d\n%s", step, op, memo.getSelStart(), memo.SelFrom(),
                  memo.SelTo(), memo.UndoList().Level(), memo.UndoList().Count(), editscript::Dump(list).c_str());
    if (trace) {
      for (int i = 0; i < memo.UndoList().Count(); ++i) std::fprintf(stderr, " g%d", memo.UndoList().Get(i).Group);
      std::fprintf(stderr, " depth %d\n", depth);
    }
    const std::string fault = StoreFault(*list);
    if (!fault.empty()) return fail(step, op, fault + "\n" + editscript::Dump(list));
    const int unlike = LinesUnlikeWholeFormat(memo);
    if (unlike >= 0)
      return fail(step, op, "paragraph " + std::to_string(unlike) + " is formatted unlike a whole format");
    if (Paragraphs(*list) != model.Pars) {
      std::string detail;
      for (const auto& p : model.Pars) detail += "  model \"" + editscript::Printable(p) + "\"\n";
      return fail(step, op, "the text differs from the reference\n" + detail + editscript::Dump(list));
    }
    if (memo.getSelStart() < 0 || memo.getSelStart() > memo.CharCount()) return fail(step, op, "caret outside");
  }
  while (depth-- > 0) memo.EndUpdate();
  const std::string fault = StoreFault(*list);
  return fault.empty() ? std::string() : "after the last bracket: " + fault;
}

}  // namespace modelscript
