// The store's invariant checker: one walk over all paragraphs against running counts.
#include "components/memo/ParagraphsList.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Fills the fault and returns false, so each check in CheckStore can report and leave in one
// statement. The detail starts with the paragraph index, counted from 0.
bool fail(TqdStoreFault& fault, const char* message, int par, const AnsiString& what) {
  fault.Message = message;
  fault.Detail = Format("paragraph %d: ", par) + what;
  return false;
}

// Tests the levels up to the start level only, so a block's first paragraph stays shown. With
// level 2 and start level 1, block 2 begins here: its collapsed bit is ignored and only bit 1 can
// hide the paragraph.
bool hiddenByParagraphBlocks(const ParInfo* par) {
  const int startLevel = qdsGetParBlockStartLevel(par);
  for (int level = 1; level <= startLevel; ++level)
    if (qdsGetParCollapsed(par, level)) return true;
  return false;
}

}  // namespace

// Stops at the first fault, so later checks may rely on earlier ones; the totals are compared only
// after every paragraph has passed. On success the fault is left as it came.
bool TParagraphsList::CheckStore(TqdStoreFault& fault) const {
  int chars = 0, visible = 0, lines = 0;
  int prevEnd = 0;
  TQuendaFontStyles style = 0;
  TqdFoldState fold;  // the collapsed attribute blocks in force
  std::unordered_map<const DynInfoRec*, int> references;
  const int count = Count();
  if (count < 1) return fail(fault, "Error 13 in ", 0, "no paragraph");
  for (int p = 0; p < count; ++p) {
    const ParInfo* par = ParAt(p);
    const int length = GetParLength(par);
    if (ParFirstLine(p) != visible)
      return fail(fault, "Error 1", p, Format("first line %d, visible lines before %d", ParFirstLine(p), visible));
    // Each paragraph counts its length plus 2 for the break, so lengths 3 and 5 must start at 0
    // and 5.
    if (ParStartPos(p) != chars)
      return fail(fault, "Error 2 in ", p, Format("start %d, characters before %d", ParStartPos(p), chars));

    // The text: a 0 after the characters, none of 0, 10 and 13 before it, a buffer big enough.
    if (length < 0 || (length > 0 && !par->Text)) return fail(fault, "Error 14 in ", p, Format("length %d", length));
    if (par->Text) {
      if (par->Text[length] != 0) return fail(fault, "Error 14 in ", p, "no terminator");
      for (int i = 0; i < length; ++i)
        if (par->Text[i] == 0 || par->Text[i] == 10 || par->Text[i] == 13)
          return fail(fault, "Error 14 in ", p, Format("character %d at %d", int(par->Text[i]), i));
      // Only an own buffer is asked for its size; it needs one unit beyond the text for the
      // closing 0.
      if ((par->States & qdpOwnTextBuffer) && WideStrBufSize(par->Text) < length + 1)
        return fail(fault, "Error 14 in ", p, "buffer too small");
    }

    // Blocks.
    const int level = qdsGetParLevel(par);
    const int startLevel = qdsGetParBlockStartLevel(par);
    const int endLevel = qdsGetParBlockEndLevel(par);
    // The first paragraph is compared with 0, so no block can be open before the text.
    if (startLevel != prevEnd)
      return fail(fault, "Error 7 in ", p, Format("start level %d, end level before %d", startLevel, prevEnd));
    if (startLevel < 0 || endLevel < 0 || level > qdMaxBlockLevel)
      return fail(fault, "Error 10 in ", p, Format("level %d, start %d, end %d", level, startLevel, endLevel));
    // Without an extra record a mark alone stands for one block, as setBlockStart and setBlockEnd
    // store it, so there is no count to compare.
    if (par->HasExtra() && (((par->Blocks & qdbStartBlock) != 0) != (par->Extra->StartLevelDiff > 0) ||
                            ((par->Blocks & qdbEndBlock) != 0) != (par->Extra->EndLevelDiff > 0)))
      return fail(fault, "Error 10 in ", p, "block marks and counts differ");
    prevEnd = endLevel;

    // Lines cover the paragraph.
    const int lineCount = GetLineCount(par);
    LineInfo scratch;
    int stop = 0;
    for (int i = 0; i < lineCount; ++i) {
      const LineInfo& line = GetParLine(par, i, scratch);
      // A line may be empty but may not leave a gap or overlap: 0 to 4 must be followed by a line
      // starting at 4.
      if (line.Start != stop || line.Stop < line.Start)
        return fail(fault, "Error 3 in ", p,
                    Format("line %d starts at %d, the one before stops at %d", i, line.Start, stop));
      stop = line.Stop;
    }
    if (stop != length) return fail(fault, "Error 4 in ", p, Format("last line stops at %d, length %d", stop, length));

    // Attributes sorted within the paragraph; start records counted.
    const DynInfoRec* dyns = GetDynArray(par);
    const int dynCount = GetDynCount(par);
    for (int i = 0; i < dynCount; ++i)
      if (dyns[i].Offset < 0 || dyns[i].Offset > length || (i > 0 && dyns[i].Offset < dyns[i - 1].Offset))
        return fail(fault, "Error 8 in ", p, Format("attribute %d at %d", i, dyns[i].Offset));
    const DynInfoRec* start = GetStartDynAttrib(par);
    if (!start) return fail(fault, "Error 9 in ", p, "no start attribute");
    // In a start record Offset holds the number of paragraphs sharing it, not a position. The
    // shared default record is left out, as its Offset must stay 0.
    if (start != &qdDefaultDyn) ++references[start];

    // Hidden exactly where a collapsed block hides it.
    const bool byBlocks = hiddenByParagraphBlocks(par);
    const bool hidden = (par->States & qdpHidden) != 0;
    if (byBlocks && !hidden) return fail(fault, "Error 11 in ", p, "inside a collapsed block but shown");
    // The fold state here is still the one before this paragraph's own attributes, so applying
    // them must come after this test.
    if (hidden && !byBlocks && !fold.Hides(par))
      return fail(fault, "Error 11 in ", p, "hidden outside collapsed blocks");
    fold.ApplyParagraph(par);

    // The cached start style is the style the codes before it give.
    if (staticFormat_) {
      // The first paragraph must have style 0; after that the codes of each paragraph give the
      // start style of the next.
      if (GetStartAttrib(par) != style)
        return fail(fault, "Error 12 in ", p,
                    Format("start style %d, codes give %d", int(GetStartAttrib(par)), int(style)));
      style = ApplyStyleCodes(style, par->Text, length);
    }

    visible += VisibleLinesOf(p);
    lines += lineCount;
    chars += length + 2;
  }
  if (prevEnd != 0) return fail(fault, "Error 10 in ", count - 1, Format("blocks open at the end: %d", prevEnd));
  // The sum counts a break after the last paragraph too: lengths 3 and 5 add up to 12, and
  // CharCount must be 10.
  if (charCount_ + 2 != chars)
    return fail(fault, "Error 5 in ", count - 1, Format("CharCount %d, counted %d", charCount_, chars - 2));
  if (visibleLineCount_ != visible)
    return fail(fault, "Error 6 in ", count - 1, Format("VisibleLineCount %d, counted %d", visibleLineCount_, visible));
  if (lineCount_ != lines)
    return fail(fault, "Error 6.01 in ", count - 1, Format("LineCount %d, counted %d", lineCount_, lines));
  for (const auto& [record, n] : references)
    if (record->Offset != n)
      return fail(fault, "Error 9 in ", 0,
                  Format("a start record counts %d references, %d hold it", record->Offset, n));
  DynInfoRec zero;
  if (qdDefaultDyn.Offset != 0 || !SameDyn(qdDefaultDyn, zero))
    return fail(fault, "Error 9 in ", 0, "the default attribute changed");
  // These are paragraph indexes, so an edit that removes paragraphs has to pull them back within
  // the new count.
  if (unformattedTo_ > count - 1 || unformattedFrom_ < 0 || lastOkPar_ > count - 1)
    return fail(
        fault, "Error 13 in ", 0,
        Format("unformatted %d..%d, last parsed %d of %d", unformattedFrom_, unformattedTo_, lastOkPar_, count));
  return true;
}
