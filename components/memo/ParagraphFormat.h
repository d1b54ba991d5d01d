// Paragraph formatting: ReformatParP breaks one paragraph into display lines (start, stop, widths,
// inner blanks, justification start, style and attribute at each line's start) against the
// memo's measure; SetDynStyleP lays a dynamic attribute over a range (or clears the range), keeping
// the attributes of each paragraph sorted and the text after the range as it was; FormatParsP
// formats a range of whole paragraphs and keeps the store's line counts in step.
#pragma once

#include "components/memo/FontMetrics.h"
#include "components/memo/ParagraphsList.h"

class TQuendaMemoCore;
class TQuendaNavigatorU;

// Formats paragraph parIndex (par: its record, or null to take it from the memo's list) for a
// client width, on canvas (null: every paragraph gets one empty line of width 0).
//   selectFont      select the font of the starting style first (else the caller's font and the
//                   caller's spaceWidth and overhang are used);
//   firstLine       in: the first line to redo (clamped to the last line); out: one less when the
//                   first word joined the line before it;
//   lastLine        out: the last old line the new lines replace;
//   wholePar        false: stop as soon as a new line ends where an old one ended, in the same style
//                   (and beyond earlyStopAfter, an offset);
//   reserved        not touched;
//   spaceWidth, overhang  in/out: the blank width and overhang of the last selected font;
//   lineDelta       out: new line count minus old; lineCount: out: the paragraph's line count.
// Keywords are applied first when the paragraph lacks them (ApplyKeyWords or a Highlighter). The
// widest-line record is updated. The caller adds lineDelta to the store's counts (FormatParsP
// does).
void ReformatParP(TQuendaMemoCore* memo, IqdTextMeasure* canvas, bool selectFont, int clientWidth, ParInfo* par,
                  int parIndex, int& firstLine, int& lastLine, bool wholePar, unsigned& reserved, int& spaceWidth,
                  int& overhang, int& lineDelta, int& lineCount, int earlyStopAfter = -1);

// Formats paragraphs first .. last whole (only the unformatted ones unless force) on the memo's
// measure at its client width, setting each one's first line from the running count and moving
// the later paragraphs' first lines, LineCount, VisibleLineCount and the visible-line counter by
// the change. Returns the number of paragraphs formatted.
int FormatParsP(TQuendaMemoCore* memo, int first, int last, bool force);

// Formats paragraph p after edits from its display line editLine up to the offset editEnd (its
// lines valid before the edits, those after them moved with them): from the line before, stopping
// at the first line after the edit line's start and after editEnd that ends where an old one ended
// (the lines after it stay), on the memo's measure at its client width, keeping the store's line
// counts in step as FormatParsP does.
void FormatParFromLineP(TQuendaMemoCore* memo, int p, int editLine, int editEnd);

// Lays attr between the two navigators (either order) when setIt, else removes every attribute
// there; with extendMods the paragraphs are marked changed in the store. The text after the range
// keeps the attribute it had.
void SetDynStyleP(TParagraphsList* list, TQuendaNavigatorU* nav1, TQuendaNavigatorU* nav2, const DynInfoRec& attr,
                  bool extendMods, bool setIt);
