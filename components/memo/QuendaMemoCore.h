// TQuendaMemoCore: what the memo's engine reads from "the memo", without a window. It owns the text
// store, the key lists and the registered navigators, holds the settings the formatter, navigator
// and highlighter read (margins, tabs, wrapping, alignment, separators, keyword switches), the
// view values (client width, line height, origins, font measures) and the widest-line record, and
// offers the hooks the control fills in: the update bracket, the upper-cased text cache, parsing
// on demand and the selection a find makes.
//
// The control (TQuendaMemoU) builds on it: its setters add the effects the control needs
// (reformatting, repainting) around the plain setters here, and it measures through the text
// measure it installs (a GDI one; tests install TqdFixedMetrics). The core watches its own store:
// after every splice it follows the changed paragraphs with its caches (ParagraphsReplaced).
#pragma once

#include "classlib/core/UITypes.h"
#include "components/memo/FontMetrics.h"
#include "components/memo/KeywordLists.h"
#include "components/memo/ParagraphsList.h"
#include "components/memo/QuendaTypes.h"

#include <bitset>
#include <memory>
#include <string>
#include <vector>

class TQuendaHighlighterU;
class TQuendaNavigatorU;

class TQuendaMemoCore : public IqdStoreWatcher {
public:
  TQuendaMemoCore();
  virtual ~TQuendaMemoCore();
  TQuendaMemoCore(const TQuendaMemoCore&) = delete;
  TQuendaMemoCore& operator=(const TQuendaMemoCore&) = delete;

  // ---- The text ----
  TParagraphsList* Paragraphs() const { return paragraphs_.get(); }
  int ParCount() const { return paragraphs_->Count(); }
  int CharCount() const { return paragraphs_->CharCount(); }
  bool StaticFormat() const { return paragraphs_->StaticFormat(); }

  // ---- Settings the engine reads (plain values; the control adds reformatting) ----
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value) { wordWrap_ = value; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value) { alignment_ = value; }
  bool Justified() const { return justified_; }
  void SetJustified(bool value) { justified_ = value; }
  int LeftMargin() const { return leftMargin_; }
  void SetLeftMargin(int value) { leftMargin_ = value; }
  int RightMargin() const { return rightMargin_; }
  void SetRightMargin(int value) { rightMargin_ = value; }
  // Above 0: characters (times the average character width); below 0: pixels; 0: tabs take no
  // width.
  int TabStops() const { return tabStops_; }
  void SetTabStops(int value) { tabStops_ = value; }
  // The tab step in pixels (0 when tabs take no width).
  int TabStepPixels() const;
  // Above 0: lines break after that many characters; below 0: at that many pixels.
  int ColumnWrap() const { return columnWrap_; }
  void SetColumnWrap(int value) { columnWrap_ = value; }
  const UnicodeString& WordWrapChars() const { return wordWrapChars_; }
  void SetWordWrapChars(const UnicodeString& value) { wordWrapChars_ = value; }
  // The delimiter set (8-bit, characters tested through qdChar); CR and LF are always in it.
  bool IsSeparator(char16_t c) const { return separators_[qdChar(c)]; }
  // Its characters in ascending order.
  UnicodeString Separators() const;
  // Makes the set of the text's characters (plus CR and LF) and resets the start/stop keys'
  // prepared state.
  void SetSeparators(const UnicodeString& value);
  bool ApplyKeyWords() const { return applyKeyWords_; }
  void SetApplyKeyWords(bool value) { applyKeyWords_ = value; }
  bool ApplyStartStopKeys() const { return applyStartStopKeys_; }
  void SetApplyStartStopKeys(bool value) { applyStartStopKeys_ = value; }
  TqdUpperCase UpperCaseType() const { return upperCaseType_; }
  // Passes the routine on to both key lists and drops the upper-cased text cache.
  void SetUpperCaseType(TqdUpperCase value);
  TKeywordList* Keywords() const { return keywords_.get(); }
  TStartStopKeyList* StartStopKeys() const { return startStopKeys_.get(); }
  TQuendaHighlighterU* Highlighter() const { return highlighter_; }
  // Unregisters from the old highlighter and registers with the new one.
  virtual void SetHighlighter(TQuendaHighlighterU* highlighter);

  // ---- View values ----
  int ClientWidth() const { return clientWidth_; }
  void SetClientWidth(int value) { clientWidth_ = value; }
  int LineHeight() const { return lineHeight_; }
  void SetLineHeight(int value) { lineHeight_ = value < 1 ? 1 : value; }
  // Pixels scrolled horizontally and vertically, and the offset of the first line from the top.
  int LeftOrigin() const { return leftOrigin_; }
  void SetLeftOrigin(int value) { leftOrigin_ = value; }
  int TopOrigin() const { return topOrigin_; }
  void SetTopOrigin(int value) { topOrigin_ = value; }
  int TopOffset() const { return topOffset_; }
  void SetTopOffset(int value) { topOffset_ = value; }
  // The average character width: at least 1.
  int AveCharWidth() const { return aveCharWidth_; }
  void SetAveCharWidth(int value) { aveCharWidth_ = value < 1 ? 1 : value; }
  // Characters per measuring call: within 1 .. 16384.
  int MeasureChunk() const { return measureChunk_; }
  void SetMeasureChunk(int value) { measureChunk_ = value < 1 ? 1 : value > 16384 ? 16384 : value; }
  // The chunk for a font whose widest character is maxCharWidth pixels: 16384 div it (16384 for
  // a width below 1), within 1 .. 16384.
  static int MeasureChunkFor(int maxCharWidth);
  // Where text is measured (not owned; null: formatting without a canvas).
  IqdTextMeasure* Measure() const { return measure_; }
  void SetMeasure(IqdTextMeasure* measure) { measure_ = measure; }
  // Takes the average character width (the width of " ") and the measuring chunk from the
  // measure's memo font.
  void UpdateFontMeasures();
  // The memo font's own styles (bits 0-3), which code styles toggle.
  TQuendaFontStyles FontStyles() const { return fontStyles_; }
  void SetFontStyles(TQuendaFontStyles value) { fontStyles_ = static_cast<TQuendaFontStyles>(value & 0x0F); }
  // The font style of a run: an active attribute's own style (bits 0-5, or bits 0-2 and 5 with
  // bit 7 for the special underline when bits 3 and 4 are both set); otherwise the code style
  // toggling the memo font's styles.
  TQuendaFontStyles AttrToExtFontStyles(TQuendaFontStyles style, const DynInfoRec& attr) const;

  // ---- The widest line ----
  int WidestWidth() const { return widestWidth_; }
  void SetWidestWidth(int value) { widestWidth_ = value; }
  // The line number (a paragraph's FirstLine) holding the widest line, -1 when unknown.
  int WidestPar() const { return widestPar_; }
  void SetWidestPar(int value) { widestPar_ = value; }

  // ---- Registered navigators ----
  const std::vector<TQuendaNavigatorU*>& Navigators() const { return navigators_; }
  // Work navigators of the engine (not registered), each bound to this memo: 0 and 1 carry a
  // formatting run, 2 and 3 parsing on demand, 4 folding, 5 and 6 the highlighter's matches.
  TQuendaNavigatorU* ScratchNav(int index) const { return scratch_[static_cast<std::size_t>(index)].get(); }

  // ---- Hooks the control fills in ----
  // The update bracket: nestable; EndUpdate never goes below 0 and runs EndModifications when the
  // count reaches 0.
  virtual void BeginUpdate() { ++updateCount_; }
  virtual void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  // Brings the display up to date after changes (the control's pipeline); nothing here.
  virtual void EndModifications() {}
  // The upper-cased copy (by UpperCaseType) of length characters of paragraph par from start,
  // kept in one cache that grows while requests stay in one paragraph. Valid until the next call
  // or the next change of that paragraph.
  virtual const char16_t* GetUpText(int par, int start, int length);
  // Parses start/stop keys up to toPar and applies keywords to the paragraphs from fromPar (or the
  // first unformatted one) up to toPar that lack them.
  virtual void DoDynParse(int fromPar, int toPar, bool skipKeywords);
  // Applies start/stop keys to the paragraphs after LastOkPar up to par that lack them. Outside a
  // modification, the paragraphs whose start state changed go to the pending range only (no
  // modification stays open), and PendingWidened is called.
  void ParseStartStopNow(int par);
  // The caret position a find starts from, and the selection a successful find makes (the caret
  // at caretPos, selLength signed as the control's selection length).
  virtual int GetCaretPos() const { return caretPos_; }
  virtual void SelectFound(int caretPos, int selLength);
  int FoundSelLength() const { return selLength_; }

  // ---- Time ----
  // The tick source of progress and time slices (the system clock by default).
  const TqdTickSource& TickSource() const { return ticks_; }
  void SetTickSource(TqdTickSource source);

  // IqdStoreWatcher: the upper-cased text follows its paragraph or is dropped.
  void ParagraphsReplaced(int firstPar, int oldLastPar, int newLastPar) override;
  void StoreCleared() override;

protected:
  // A parse outside a modification put paragraphs into the pending range (the control asks for
  // the background slices); nothing here.
  virtual void PendingWidened() {}
  // Drops the upper-cased text cache.
  void clearUpText() { upPar_ = -1; }
  // The update count raised and lowered around a step that must not end the modification.
  void raiseUpdateCount() { ++updateCount_; }
  void lowerUpdateCount() {
    if (updateCount_ > 0) --updateCount_;
  }

private:
  friend class TQuendaNavigatorU;
  friend class TQuendaHighlighterU;
  void registerNav(TQuendaNavigatorU* nav) { navigators_.push_back(nav); }
  void unregisterNav(TQuendaNavigatorU* nav);
  void dropHighlighter() { highlighter_ = nullptr; }

  std::unique_ptr<TParagraphsList> paragraphs_;
  std::unique_ptr<TKeywordList> keywords_;
  std::unique_ptr<TStartStopKeyList> startStopKeys_;
  TQuendaHighlighterU* highlighter_ = nullptr;
  std::vector<TQuendaNavigatorU*> navigators_;
  std::unique_ptr<TQuendaNavigatorU> scratch_[7];

  bool wordWrap_ = true;
  TAlignment alignment_ = taLeftJustify;
  bool justified_ = false;
  int leftMargin_ = 8;
  int rightMargin_ = 8;
  int tabStops_ = 8;
  int columnWrap_ = 0;
  UnicodeString wordWrapChars_;
  std::bitset<256> separators_;
  bool applyKeyWords_ = true;
  bool applyStartStopKeys_ = true;
  TqdUpperCase upperCaseType_ = qduAscii;

  int clientWidth_ = 100;
  int lineHeight_ = 1;
  int leftOrigin_ = 0;
  int topOrigin_ = 0;
  int topOffset_ = 0;
  int aveCharWidth_ = 1;
  int measureChunk_ = 4096;
  IqdTextMeasure* measure_ = nullptr;
  TQuendaFontStyles fontStyles_ = 0;

  int widestWidth_ = 0;
  int widestPar_ = -1;

  int updateCount_ = 0;
  int caretPos_ = 0;
  int selLength_ = 0;

  std::u16string upText_;
  int upPar_ = -1;
  int upStart_ = 0;

  TqdTickSource ticks_;
};
