// Random edit scripts over the memo's core against a reference model (a vector of strings that
// applies the splice rules): inserts with all four breaks and style codes, deletions, trailing
// blanks, restoring codes, paragraph and attribute blocks, folding, keywords, start/stop keys,
// reformatting at random widths, find, and a save and reload. After every step the store's text
// must equal the model's and the store's checker must pass. Shared by the edit-script test and
// its fuzzer.
#pragma once

#include "tests/components/memo/MemoTestSupport.h"

#include "components/memo/QuendaHighlighterU.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace editscript {

// The model: paragraphs as plain strings; positions count every break as two.
class TModel {
public:
  explicit TModel(bool staticFormat) : staticFormat_(staticFormat) {}

  // Holds at least one paragraph: Splice erases some but puts back one string or more, and Locate
  // relies on this to set its results. The edit script compares it whole with the store, and the
  // model script overwrites it with a snapshot on undo and redo.
  std::vector<std::u16string> Pars{u""};

  int CharCount() const {
    // Starting at -2 cancels the break counted after the last paragraph, so one empty paragraph
    // gives 0 and "ab", "c" give 5.
    int n = -2;
    for (const auto& p : Pars) n += static_cast<int>(p.size()) + 2;
    return n;
  }

  // The paragraph and offset of a position (between CR and LF: the paragraph's end).
  void Locate(int pos, int& par, int& off) const {
    int start = 0;
    for (par = 0; par < static_cast<int>(Pars.size()); ++par) {
      const int length = static_cast<int>(Pars[static_cast<std::size_t>(par)].size());
      // The + 1 takes in the position between CR and LF. With "ab", "c", position 3 gives
      // paragraph 0, offset 2, and position 4 gives paragraph 1, offset 0. The last paragraph
      // takes whatever lies beyond, which the clamp below turns into its end.
      if (pos <= start + length + 1 || par + 1 == static_cast<int>(Pars.size())) {
        off = std::min(std::max(pos - start, 0), length);
        return;
      }
      start += length + 2;
    }
  }

  TQuendaFontStyles StyleAt(int par, int off) const {
    if (!staticFormat_) return 0;
    TQuendaFontStyles style = 0;
    // Style runs on from one paragraph to the next, so the codes are applied from the start of the
    // text up to the offset.
    for (int p = 0; p < par; ++p) {
      const auto& t = Pars[static_cast<std::size_t>(p)];
      style = ApplyStyleCodes(style, t.data(), static_cast<int>(t.size()));
    }
    return ApplyStyleCodes(style, Pars[static_cast<std::size_t>(par)].data(), off);
  }

  // InsertBuf's rules.
  void Splice(int from, int to, const std::u16string& buffer, bool discard, bool restore) {
    // The ends may come in either order; the rest needs the start paragraph at or before the stop
    // paragraph.
    if (to < from) std::swap(from, to);
    int sp, so, ep, eo;
    Locate(from, sp, so);
    Locate(to, ep, eo);
    std::vector<std::u16string> pieces;
    std::u16string piece;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
      const char16_t c = buffer[i];
      if (c != 13 && c != 10) {
        piece += c;
        continue;
      }
      pieces.push_back(piece);
      piece.clear();
      // CR LF and LF CR each make one break, while two equal characters make two. CR LF CR thus
      // gives two breaks and three empty pieces.
      if (i + 1 < buffer.size() && (buffer[i + 1] == 13 || buffer[i + 1] == 10) && buffer[i + 1] != c) ++i;
    }
    // The tail is pushed even when it is empty, so there is at least one piece, and a buffer
    // ending in a break opens a new paragraph.
    pieces.push_back(piece);
    // A reference into Pars, valid until the erase below; the text after the stop is copied out
    // before that.
    const std::u16string& stopPar = Pars[static_cast<std::size_t>(ep)];
    const bool textFollows = eo < static_cast<int>(stopPar.size());
    if (discard) {
      const bool blank = pieces[0].find_first_not_of(u" \t") == std::u16string::npos;
      // When the first piece adds nothing visible and its line ends there, blanks already standing
      // before the start become trailing ones and go too. A break inserted at the end of "ab  "
      // leaves "ab"; a blank put before kept text removes nothing.
      if (blank && (pieces.size() > 1 || !textFollows)) {
        const std::u16string& startPar = Pars[static_cast<std::size_t>(sp)];
        while (so > 0 &&
               (startPar[static_cast<std::size_t>(so) - 1] == u' ' || startPar[static_cast<std::size_t>(so) - 1] == 9))
          --so;
      }
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        // The last piece joins the text after the stop, so its blanks are not trailing and stay.
        if (i + 1 == pieces.size() && textFollows) break;
        while (!pieces[i].empty() && (pieces[i].back() == u' ' || pieces[i].back() == 9)) pieces[i].pop_back();
      }
    }
    std::u16string codes;
    if (restore && staticFormat_) {
      // The codes toggle, so the difference between the two old styles is what must be put back
      // for the kept text to look as before. Removing a range with one bold code in it puts one
      // bold code back. Codes within the inserted buffer are not counted here. The order of the
      // tests below matters, because the result is compared with the store character by character.
      const TQuendaFontStyles diff = StyleAt(sp, so) ^ StyleAt(ep, eo);
      if (diff & qfsUnderline) codes += qdcUnderline;
      if (diff & qfsItalic) codes += qdcItalic;
      if (diff & qfsBold) codes += qdcBold;
      if (diff & qfsHighlight) codes += qdcHighlight;
      if (diff & qfsAltFont) codes += qdcAltFont;
    }
    // Both halves are copied before Pars changes. Replacing 1 to 6 in "abc", "def" with "X",
    // break, "Y" keeps "a" and "ef" and gives "aX", "Yef".
    const std::u16string before = Pars[static_cast<std::size_t>(sp)].substr(0, static_cast<std::size_t>(so));
    const std::u16string after = stopPar.substr(static_cast<std::size_t>(eo));
    std::vector<std::u16string> fresh;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::u16string t = pieces[i];
      if (i == 0) t = before + t;
      // With a single piece this also applies to the first one, giving before, piece, codes, after
      // in one paragraph. The codes stand after the inserted text so that they act on what follows
      // it.
      if (i + 1 == pieces.size()) t += codes + after;
      fresh.push_back(t);
    }
    Pars.erase(Pars.begin() + sp, Pars.begin() + ep + 1);
    Pars.insert(Pars.begin() + sp, fresh.begin(), fresh.end());
  }

  // The first match of pattern at or after position 0 (case-sensitive), as a position; -1 if none.
  int Find(const std::u16string& pattern) const {
    // Paragraphs are searched one at a time, so a match cannot span a break. An empty pattern
    // would match at 0, which is why Run handles that case itself.
    int start = 0;
    for (const auto& p : Pars) {
      const std::size_t at = p.find(pattern);
      if (at != std::u16string::npos) return start + static_cast<int>(at);
      start += static_cast<int>(p.size()) + 2;
    }
    return -1;
  }

private:
  // When off, StyleAt gives 0 and Splice restores no codes.
  bool staticFormat_;
};

// Bytes of the script, 0 once they run out.
class TBytes {
public:
  // Keeps the pointer without copying, so the bytes must outlive the reader.
  TBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  // Giving 0 after the end lets a step whose bytes are cut short still finish with valid operands.
  unsigned Next() { return at_ < size_ ? data_[at_++] : 0; }
  unsigned Next16() { return Next() | (Next() << 8); }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

inline std::u16string Buffer(TBytes& in) {
  // CR and LF are separate entries, so lone, paired and reversed breaks all come up by chance. The
  // letters and signs are those of the keywords and start/stop keys that Run registers, so random
  // text can match them. The blank is listed twice to come up more often.
  static const char16_t alphabet[] = {u'a', u'b', u' ', u' ', 9, 13, 10, u'ж', 2, 1, 21, 3, 4, u'<', u'>', u'/', u'x'};
  // Zero to 11 characters; an empty buffer turns a replacement into a plain deletion.
  const unsigned length = in.Next() % 12;
  std::u16string out;
  for (unsigned i = 0; i < length; ++i) out += alphabet[in.Next() % (sizeof alphabet / sizeof alphabet[0])];
  return out;
}

inline int PosIn(TBytes& in, int charCount) {
  // The result runs from 0 to charCount + 1, one past the end, so clamping is exercised too. The +
  // 2 also keeps the divisor above zero for an empty text.
  return static_cast<int>(in.Next16() % static_cast<unsigned>(charCount + 2));
}

// A paragraph's text with control characters as \n codes, for reading a failure.
inline std::string Printable(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 32 ? "\\" + std::to_string(int(c)) : Utf16ToUtf8(std::u16string(1, c));
  return out;
}

// The store's paragraphs with their states, blocks and attributes, for reading a failure.
inline std::string Dump(TParagraphsList* list) {
  std::string out;
  auto dyn = [](const DynInfoRec& d) {
    return "[" + std::to_string(d.Offset) + " f" + std::to_string(d.Flags) + " c" + std::to_string(d.Context) + " cl" +
           std::to_string(d.CollapseLevel) + " cs" + std::to_string(d.CollapseState) + "]";
  };
  for (int i = 0; i < list->Count(); ++i) {
    const ParInfo* p = list->ParAt(i);
    const std::string text = Printable(ParText(*list, i));
    out += std::to_string(i) + ": \"" + text + "\" st" + std::to_string(p->States) + " bl" + std::to_string(p->Blocks) +
           " first" + std::to_string(list->ParFirstLine(i)) + " start" + dyn(*GetStartDynAttrib(p));
    // The paragraph's starting attribute is printed before its array, so a wrong carry-over from
    // the paragraph above can be seen.
    for (int k = 0; k < GetDynCount(p); ++k) out += " " + dyn(GetDynArray(p)[k]);
    out += "\n";
  }
  return out;
}

// Runs the script; returns "" or what went wrong (the step and the difference).
inline std::string Run(const std::uint8_t* data, std::size_t size, bool trace = false) {
  TBytes in(data, size);
  // The first byte sets options for the whole run: bit 0 static format, bit 1 the upper-case type,
  // bit 2 applying keywords. The steps use the bytes after it.
  const unsigned flags = in.Next();
  const bool staticFormat = flags & 1;
  TTestMemo t;
  TQuendaMemoCore& memo = t.Memo;
  TParagraphsList* list = t.List();
  list->SetStaticFormat(staticFormat);
  memo.Keywords()->AddKeyWord(UnicodeString(u"ab"), TWordOptions{woMatchCase}, qfsBold, 1, 0, -1, -1);
  memo.Keywords()->AddKeyWord(UnicodeString(u"b a"), TWordOptions{woWholeWordsOnly}, qfsItalic, 2, 0, -1, -1);
  memo.Keywords()->AddKeyWord(UnicodeString(u"жж"), TWordOptions{}, 0, 3, 0, -1, -1);
  memo.Keywords()->AddKeyWord(UnicodeString(u"x"), TWordOptions{}, 0, 0, 0, -1, -1);
  memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"<"), UnicodeString(u">"), TWordOptions{woMatchCase}, 0, 4, 0,
                                        -1, -1, false);
  memo.StartStopKeys()->AddStartStopKey(UnicodeString(u"//"), UnicodeString(), TWordOptions{woMatchCase}, 0, 5, 0, -1,
                                        -1, true);
  memo.StartStopKeys()->Item(1)->SsOptions |= 4;  // collapsible
  memo.SetUpperCaseType(flags & 2 ? qduAnsi : qduAscii);
  memo.SetApplyKeyWords(flags & 4);
  TModel model(staticFormat);

  // Compares the store with the model after a step. CharCount is checked apart from the text
  // because the model derives its own from the strings.
  auto check = [&](int step, unsigned op) -> std::string {
    const std::string fault = StoreFault(*list);
    if (!fault.empty()) return "step " + std::to_string(step) + " op " + std::to_string(op) + ": " + fault;
    if (Paragraphs(*list) != model.Pars)
      return "step " + std::to_string(step) + " op " + std::to_string(op) + ": the text differs from the model";
    if (list->CharCount() != model.CharCount()) return "step " + std::to_string(step) + ": CharCount differs";
    return std::string();
  };

  // The script ends with its bytes or after 400 steps, which bounds the time of a long input.
  for (int step = 0; in.More() && step < 400; ++step) {
    const unsigned op = in.Next() % 12;
    // Taken before the step, so positions are drawn against the text as it stands now.
    const int count = list->CharCount();
    switch (op) {
      case 0:
      case 1: {  // replace a range
        // Case 0 is a pure insertion. In case 1 the ends are drawn separately and may be reversed.
        int from = PosIn(in, count), to = op == 0 ? from : PosIn(in, count);
        const std::u16string buffer = Buffer(in);
        const unsigned f = in.Next();
        Splice(memo, from, to, buffer, f & 1, !(f & 2));
        // Positions may be one past the end, so they are cut to the count for the model while the
        // store gets them as drawn. Bit 0 discards trailing blanks; bit 1 turns restoring off, so
        // f = 2 does neither.
        model.Splice(std::min(from, count), std::min(to, count), buffer, f & 1, !(f & 2));
        break;
      }
      case 2:
        // Folding must leave the text alone, so here and in the other cases without a model call
        // the check expects unchanged paragraphs.
        list->MakeCollapsibleBlock(static_cast<int>(in.Next() % static_cast<unsigned>(list->Count())),
                                   static_cast<int>(in.Next() % static_cast<unsigned>(list->Count())));
        break;
      case 3: list->RemoveCollapsibleBlock(static_cast<int>(in.Next() % static_cast<unsigned>(list->Count()))); break;
      case 4: {
        const int par = static_cast<int>(in.Next() % static_cast<unsigned>(list->Count()));
        const int from = static_cast<int>(in.Next() % 4);
        // The last number is drawn on top of the first, so it is never the smaller: from 2 it runs
        // from 2 to 5.
        list->CollapseExpandPar(par, from, in.Next() & 1, from + static_cast<int>(in.Next() % 4));
        break;
      }
      case 5: {  // keywords over a range
        TQuendaNavigatorU a(&memo), b(&memo);
        a.SetPos(PosIn(in, count));
        b.SetPos(PosIn(in, count));
        ApplyKeywordsListP(&a, &b);
        break;
      }
      case 6: {  // formatting at a random width and options
        // At most 199 pixels, against the test memo's 600, so short lines wrap as well. These
        // settings stay in force for later steps.
        memo.SetClientWidth(static_cast<int>(in.Next() % 200));
        // One byte drives all the options, and the lower bit wins where two compete. For 40, wrap
        // is off, alignment is 20 % 3 = 2, tab stops are -40 and column wrap is 5.
        const unsigned o = in.Next();
        memo.SetWordWrap(o & 1);
        memo.SetAlignment(static_cast<TAlignment>((o >> 1) % 3));
        memo.SetTabStops(o & 8 ? -40 : (o & 16 ? 0 : 4));
        memo.SetColumnWrap(o & 32 ? 5 : (o & 64 ? -30 : 0));
        memo.SetWordWrapChars(o & 128 ? UnicodeString(u"-b") : UnicodeString());
        const int first = static_cast<int>(in.Next() % static_cast<unsigned>(list->Count()));
        // The end may lie up to seven paragraphs past the first, and so beyond the last one in the
        // list.
        FormatParsP(&memo, first, first + static_cast<int>(in.Next() % 8), in.Next() & 1);
        break;
      }
      case 7: {  // find
        std::u16string pattern = Buffer(in);
        // Breaks are dropped because the model searches within single paragraphs.
        pattern.erase(std::remove_if(pattern.begin(), pattern.end(), [](char16_t c) { return c == 13 || c == 10; }),
                      pattern.end());
        // Puts the search at the start of the text, where the model's Find begins.
        memo.SelectFound(0, 0);
        const bool found = FindTextP(&memo, UnicodeString(pattern), true, true, false, true);
        const int expected = pattern.empty() ? -1 : model.Find(pattern);
        // A hit must leave the caret at the end of the match: "ab" found at 5 means caret 7.
        if (found != (expected >= 0) || (found && memo.GetCaretPos() != expected + static_cast<int>(pattern.size())))
          return "step " + std::to_string(step) + ": find differs from the model";
        break;
      }
      case 8: {  // an attribute block, folded or opened
        TQuendaNavigatorU a(&memo), b(&memo);
        a.SetPos(PosIn(in, count));
        b.SetPos(PosIn(in, count));
        const unsigned f = in.Next();
        if (trace)
          std::printf("fold %d %d flags %u: par %d off %d, par %d off %d; count %d chars %d\n", a.Pos(), b.Pos(), f,
                      a.GetParNb(), a.GetOffset(), b.GetParNb(), b.GetOffset(), list->Count(), list->CharCount());
        // Bit 0 lays the block, bit 1 collapses at a, bit 2 expands there and bit 3 opens all
        // levels at b, so folding also runs where no block was laid in this step.
        if (f & 1) {
          DynInfoRec attr;
          attr.CollapseState = qddCollapsible;
          attr.Context = 7;
          SetDynStyleP(list, &a, &b, attr, true, true);
          if (trace) std::printf("laid\n%s", Dump(list).c_str());
        }
        // Clears the wrap and alignment that an earlier formatting step may have left.
        memo.SetWordWrap(false);
        memo.SetAlignment(taLeftJustify);
        if (f & 2) a.Collapse();
        if (trace) std::printf("collapsed\n%s", Dump(list).c_str());
        if (f & 4) a.Expand();
        if (f & 8) b.ExpandAllLevels();
        break;
      }
      case 9:  // start/stop keys and keywords on demand
        memo.DoDynParse(static_cast<int>(in.Next() % static_cast<unsigned>(list->Count())),
                        static_cast<int>(in.Next() % static_cast<unsigned>(list->Count())), in.Next() & 1);
        break;
      case 10: {  // saved and loaded again
        TMemoryStream stream;
        list->SaveToStream(&stream, false, pbCRLF, nullptr, 300, false);
        // Saving leaves the stream at its end, so it must be rewound before loading.
        stream.SetPosition(0);
        TqdBreakKind kind;
        // Loaded without discarding trailing blanks, since the model still holds them.
        list->LoadFromStream(&stream, false, kind, nullptr, 300, false, 0);
        break;
      }
      default: {  // display conversions (no crash, positions in range)
        TQuendaNavigatorU nav(&memo);
        nav.SetPos(PosIn(in, count));
        const int x = nav.GetDisplayX();
        // Moves by -4 to +4, so the target may be negative near the left edge.
        nav.SetDisplayX(x + static_cast<int>(in.Next() % 9) - 4);
        nav.SetDisplayPos(TPoint(static_cast<int>(in.Next()), static_cast<int>(in.Next())));
        nav.ToNextWord();
        nav.ToPreviousWord();
        if (nav.Pos() < 0 || nav.Pos() > list->CharCount()) return "a navigator left the text";
        break;
      }
    }
    const std::string error = check(step, op);
    // Printed before the error is returned, so a trace includes the state of the failing step.
    if (trace)
      std::printf("step %d op %u chars %d lines %d/%d\n%s", step, op, list->CharCount(), list->LineCount(),
                  list->VisibleLineCount(), Dump(list).c_str());
    if (!error.empty()) return error;
  }
  return std::string();
}

}  // namespace editscript
