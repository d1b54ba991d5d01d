// TQuendaNavigatorU: a position in a memo's text that lazily derives the paragraph, the offset in
// it, the display line and the dynamic attribute there; word moves, attribute walks, conversions
// between positions and pixels, and folding of attribute blocks.
//
// A navigator keeps its paragraph by index and takes the record from the list each time (an O(1)
// look-up in the fixed blocks), so records moved by an edit never leave it on another paragraph.
// Derived values are computed when asked for and forgotten, not updated, after edits.
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/Types.h"
#include "components/memo/ParagraphsList.h"

#include <memory>

class TQuendaMemoCore;

class TQuendaNavigatorU : public TObject {
public:
  // memo may be null (a work navigator until SetMemo). A navigator made on a memo stands in its
  // list of registered navigators until it is destroyed or the memo ends (the memo then frees the
  // navigators still registered).
  explicit TQuendaNavigatorU(TQuendaMemoCore* memo);
  ~TQuendaNavigatorU() override;

  // Set by an owner (the gutter) when the navigator sits at a paragraph start.
  bool AtParStart = false;
  // Called with the navigator when it is destroyed.
  TClosure<void(TQuendaNavigatorU* Navigator)> OnFree;
  // Set by an owner: the memo's editing frees the navigator when the text at its position goes.
  bool FreeWithText = false;

  TQuendaMemoCore* Memo() const { return memo_; }
  // Binds a work navigator (not registered) to a memo; its position is forgotten.
  void SetMemo(TQuendaMemoCore* memo);
  // Copies the position and everything derived from it (not the memo).
  void Assign(const TQuendaNavigatorU& other);
  // Forgets everything derived from the position.
  void Invalidate();
  // Forgets the display line and attribute index (InvalidateNavs).
  void ForgetLineAndDyn() { parLine_ = dynNb_ = -1; }
  // Whether the paragraph is derived.
  bool ParKnown() const { return parNb_ >= 0; }

  // ---- Paragraph level ----
  int Pos() const { return pos_; }
  void SetPos(int pos);
  int GetParNb();
  // The start of paragraph index (clamped to the paragraphs).
  void setParNb(int index);
  ParInfo* GetPar();
  int GetOffset();
  // Clamped to 0 .. the paragraph length; a known attribute index and line are recomputed.
  void setParOffset(int offset);
  TLinesList* GetNavLines();
  bool getIsVisible();

  // ---- Line level ----
  int GetParLine();
  // The start of line l of the paragraph (clamped to its lines).
  void SetParLine(int line);
  // The display line: FirstLine + ParLine with word wrap, else the paragraph index.
  int GetLineNb();
  void SetLineNb(int line);
  int getVisibleLineNumber();
  void setVisibleLineNumber(int line);
  int GetColNb();
  void SetColNb(int col);
  UnicodeString GetLine();

  // ---- Text at the position ----
  // The character at the offset; 13 at the paragraph end and 10 just after it.
  char16_t GetText();
  unsigned char GetAnsiText() { return qdChar(GetText()); }
  // The run of non-separators around the position.
  UnicodeString GetWord();
  // count characters from the position into buffer (breaks as 13 10), then a 0.
  void GetTextBuf(char16_t* buffer, int count);
  // The running style at the position (empty while the memo's StaticFormat is off).
  TQuendaFontStyles GetStyle();

  // ---- Word moves over the memo's separators ----
  void ToPreviousWord();
  void ToNextWord();
  void ToEndOfWord();
  void ToStartOfWord();

  // ---- Dynamic attributes ----
  // The number of the paragraph's attributes starting before the offset (those starting exactly
  // here are passed by RightOfDyn).
  int GetDynNb();
  void setDynNb(int n);
  // The attribute in force: attribute DynNb - 1, or the paragraph's start attribute.
  DynInfoRec* GetpDynInfo();
  DynInfoRec GetDynInfo() { return *GetpDynInfo(); }
  int GetContext() { return DynToContext(*GetpDynInfo()); }
  // Inserts a copy of rec at index DynNb starting at the offset; DynNb then counts it.
  void AddDyn(const DynInfoRec& rec);
  // Removes attribute DynNb, which must start exactly at the offset ("Internal QuendaMemoU error").
  void RemoveDyn();
  void RightOfDyn();
  bool AdvanceDyn();
  // The next attribute start in this or a later paragraph, passing it (it is then in force); false
  // and unmoved when there is none.
  bool NextDyn() { return ForwardToDyn(0x7FFFFFFF); }
  // Back to the start of the attribute in force, or of the one before when already at a start.
  bool PreviousDyn() { return BackToDyn(0); }
  bool ForwardToDyn(int limitPos);
  bool BackToDyn(int limitPos);

  // ---- Display ----
  int GetDisplayX();
  void SetDisplayX(int x);
  int GetDisplayY();
  void setDisplayY(int y);
  TPoint GetDisplayPos() { return TPoint(GetDisplayX(), GetDisplayY()); }
  void SetDisplayPos(TPoint point);
  // The width of the character at the position in its style; 0 at a paragraph end.
  int getDisplayWidth();

  // ---- Folding attribute blocks (word wrap off, left alignment) ----
  bool Collapse();
  bool Expand();
  bool ExpandAllLevels();

private:
  TParagraphsList* list() const;
  void resolve();
  void deriveDyn();
  void deriveLine();
  // Walks the current line from its start to a limit: the x reached, for GetDisplayX and
  // SetDisplayX (which stops before the first character whose middle lies beyond stopX).
  int walkLine(int stopOffset, int stopX, int* column);
  int justifyWidening(const LineInfo& line, int offsetBefore);

  TQuendaMemoCore* memo_ = nullptr;
  bool registered_ = false;
  int pos_ = 0;
  int parNb_ = -1;
  int offset_ = -1;
  int dynNb_ = -1;
  int parLine_ = -1;
  std::unique_ptr<TLinesList> navLines_;
};
